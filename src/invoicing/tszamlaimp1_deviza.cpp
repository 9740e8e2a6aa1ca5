#include "tszamlaimp1_deviza.h"
#include "ui_tszamlaimp1_deviza.h"

#include "choosers.h"
#include "workfilemodel.h"

#include "db/datasetmodel.h"
#include "report/format.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "ui/dialogs.h"
#include "ui/texts.h"


using shell::globals;
using invoicing::WorkFileModel;

namespace {

// A forint value in its box: the amount format, right-aligned in 12.
QString forintText(double value)
{
    return shell::amountText(value).rightJustified(12);
}

// To the fillér as the printed invoice rounds its forint values: halves away from zero.
double cents(double value)
{
    return report::roundNumber(value, 2);
}

} // namespace

Tszamlaimp1_deviza::Tszamlaimp1_deviza(invoicing::InvoiceRegister* owner)
    : InvoiceEditor(owner, shell::Series::Foreign), ui(std::make_unique<Ui::Tszamlaimp1_deviza>())
{
    ui->setupUi(this);
    Form form;
    form.dates = {ui->dbteljdat, ui->dbeszamlakelte, ui->dbefizhat};
    form.net = ui->edalap1;
    form.vat = ui->edafa1;
    form.moreHeader = {ui->ed_nyelv, ui->ed_arfolyam, ui->ed_devizakod, ui->ed_bank};
    form.bindings = {{ui->ed_nyelv, "NYELV"}, {ui->ed_devizakod, "DEVIZAKOD"}};
    form.totalsCaption = "Bizonylat értékének kiszámítása";
    setUp(form);
    bindRate();
    // the invoice's own account, or the issuer's foreign one
    fillBankBox({globals().issuer_foreign_bank_account});
}

Tszamlaimp1_deviza::~Tszamlaimp1_deviza() = default;

// The rate box shows the header's ARFOLYAM and writes what is typed, with a decimal point or comma.
void Tszamlaimp1_deviza::bindRate()
{
    QLineEdit* box = ui->ed_arfolyam;
    ui::acceptNumberInput(box);
    const auto show = [this, box] {
        if (!m_typingRate)
            box->setText(db::DatasetModel::defaultText(m_header->value(QStringLiteral("ARFOLYAM"))));
    };
    connect(m_header, &db::Dataset::changed, box, show);
    connect(m_header, &db::Dataset::scrolled, box, show);
    connect(m_header, &db::Dataset::stateChanged, box, show);
    connect(box, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_header->isEditing())
            return;
        const std::optional<double> rate = ui::parseNumberText(text);
        m_typingRate = true;
        m_header->setValue(QStringLiteral("ARFOLYAM"), rate ? QVariant(*rate) : QVariant());
        m_typingRate = false;
    });
    show();
}

void Tszamlaimp1_deviza::BBTmennyiClick()
{
    InvoiceEditor::BBTmennyiClick();
    // the forint values, from the header's stored totals
    const double rate = m_header->number(QStringLiteral("ARFOLYAM"));
    const double net = cents(rate * m_header->number(QStringLiteral("SZAMLFT")));
    const double vat = cents(rate * m_header->number(QStringLiteral("AFA_ERTEK")));
    ui->edSZAMLFT_ft->setText(forintText(net));
    ui->Ededafaertek_ft->setText(forintText(vat));
    ui->EdMINDOSSZESEN_ft->setText(forintText(cents(net + vat)));
}

// The product's forint price in the invoice's currency; without a rate the price stays.
std::optional<double> Tszamlaimp1_deviza::unitPrice(const db::Dataset& product) const
{
    const double rate = m_header->number(QStringLiteral("ARFOLYAM"));
    if (rate == 0)
        return std::nullopt;
    return product.number(QStringLiteral("ELADAR")) / rate;
}

// An invoice in forint has the rate 1; one in another currency needs its real rate, or it would
// escape the large-invoice check and the online reporting.
bool Tszamlaimp1_deviza::readyToFinish()
{
    if (!m_header->isEditing())
        return true;
    const QString currency = m_header->text(QStringLiteral("DEVIZAKOD"));
    const double rate = m_header->number(QStringLiteral("ARFOLYAM"));
    if (currency == QLatin1String("HUF") || currency == QLatin1String("Ft")) {
        if (m_header->isNull(QStringLiteral("ARFOLYAM")) || rate != 1) {
            ui::Dialogs::message(QStringLiteral("Forint alapon készül a számla. \r"
                                                "Ebben az esetben az árfolyam csak 1 (Ft,HUF) lehet."));
            m_header->setValue(QStringLiteral("ARFOLYAM"), 1.0);
        }
        return true;
    }
    if (rate == 0 || rate == 1) {
        ui::Dialogs::message(QStringLiteral("Devizában történik a fizetés. \r"
                                            "Ebben az esetben az árfolyam nem lehet 1 (Ft,HUF).Meg kell adni helyes árfolyamot. Pl: 200 Ft/EUR"));
        return false;
    }
    return true;
}

void Tszamlaimp1_deviza::cellClicked(int column)
{
    if (column == WorkFileModel::Itj) {
        classificationPick();
        return;
    }
    if (column != WorkFileModel::Cikkszam)
        return;
    // a pick by click offers the product register's cancel button for the time of the choice
    const invoicing::ChoiceButtons buttons(invoicing::chooser("Tfforaktar"), "button1", QStringLiteral("Kiválasztás"));
    productPick();
}
