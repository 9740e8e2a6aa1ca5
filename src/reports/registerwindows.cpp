/*
 * Registers one factory per window name with the shell's registry; each factory builds the
 * matching list or report dialog under the parent it is given. The two template lists share one
 * class, told apart by an InvoiceList value. Each banded invoice list has its own subclass, which
 * only picks its InvoiceListKind.
 */
#include "registerwindows.h"

#include "tfpszamlaknyom.h"
#include "tftermekek_forgalma.h"
#include "tfvevok_forgalma.h"
#include "tnyomtatasok.h"

#include "shell/registry.h"

namespace reports {

void registerWindows()
{
    // Both names build Tnyomtatasok. The InvoiceList argument alone picks the template file and
    // decides whether exec() keeps only the rows with an empty STELJESITVE.
    shell::registerWindow(QStringLiteral("Tnyomtatasok"),
                          [](QWidget* parent) { return new Tnyomtatasok(InvoiceList::Issued, parent); });
    shell::registerWindow(QStringLiteral("Tnyomtatasok_fizetetlen"),
                          [](QWidget* parent) { return new Tnyomtatasok(InvoiceList::Unpaid, parent); });
    // These six classes differ only in the InvoiceListKind constant that their constructor hands
    // to the Tfpszamlaknyom base.
    shell::registerWindow(QStringLiteral("Tfpszamlaknyom"), [](QWidget* parent) { return new Tfpszamlaknyom(parent); });
    shell::registerWindow(QStringLiteral("Tfpszamlaknyom_teljdat"), [](QWidget* parent) { return new Tfpszamlaknyom_teljdat(parent); });
    shell::registerWindow(QStringLiteral("Tfpszamlaknyom_kifizetetlen"),
                          [](QWidget* parent) { return new Tfpszamlaknyom_kifizetetlen(parent); });
    shell::registerWindow(QStringLiteral("Tfpszamlaknyom_dev"), [](QWidget* parent) { return new Tfpszamlaknyom_dev(parent); });
    shell::registerWindow(QStringLiteral("Tfpszamlaknyom_teljdat_dev"),
                          [](QWidget* parent) { return new Tfpszamlaknyom_teljdat_dev(parent); });
    shell::registerWindow(QStringLiteral("Tfpszamlaknyom_kifizetetlen_dev"),
                          [](QWidget* parent) { return new Tfpszamlaknyom_kifizetetlen_dev(parent); });
    shell::registerWindow(QStringLiteral("Tfvevok_forgalma"), [](QWidget* parent) { return new Tfvevok_forgalma(parent); });
    shell::registerWindow(QStringLiteral("Tftermekek_forgalma"), [](QWidget* parent) { return new Tftermekek_forgalma(parent); });
}

} // namespace reports
