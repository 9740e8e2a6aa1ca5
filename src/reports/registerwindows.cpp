#include "registerwindows.h"

#include "tnyomtatasok.h"

#include "shell/registry.h"

namespace reports {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Tnyomtatasok"),
                          [](QWidget* parent) { return new Tnyomtatasok(InvoiceList::Issued, parent); });
    shell::registerWindow(QStringLiteral("Tnyomtatasok_fizetetlen"),
                          [](QWidget* parent) { return new Tnyomtatasok(InvoiceList::Unpaid, parent); });
}

} // namespace reports
