/*
 * The foreign-currency register: it declares three calculated forint columns before setUp, since
 * the base requires every calculated value to be declared first. It also fills a new header's
 * language, rate, bank account and currency, and passes the rate, currency and bank on to a storno
 * or copy.
 */
#include "teladasok_deviza.h"
#include "ui_teladasok_deviza.h"


#include "shell/globals.h"

Teladasok_deviza* eladasok_deviza = nullptr;

using shell::globals;

Teladasok_deviza::Teladasok_deviza(QWidget* parent)
    : EditingRegister(shell::Series::Foreign, parent), ui(std::make_unique<Ui::Teladasok_deviza>())
{
    ui->setupUi(this);
    eladasok_deviza = this;
    // the forint values, shown only: the stored columns of these names are not written
    Table1->addCalculated(QStringLiteral("szamlft_ft"), [](const db::Dataset& d) {
        return d.number(QStringLiteral("SZAMLFT")) * d.number(QStringLiteral("ARFOLYAM"));
    });
    Table1->addCalculated(QStringLiteral("afa_ertek_ft"), [](const db::Dataset& d) {
        return d.number(QStringLiteral("AFA_ERTEK")) * d.number(QStringLiteral("ARFOLYAM"));
    });
    Table1->addCalculated(QStringLiteral("brutto_ertek_ft"), [](const db::Dataset& d) {
        // The gross value in forints: with SZAMLFT 100, AFA_ERTEK 27 and ARFOLYAM 400 this gives
        // (100 + 27) × 400 = 50800.
        return (d.number(QStringLiteral("SZAMLFT")) + d.number(QStringLiteral("AFA_ERTEK"))) * d.number(QStringLiteral("ARFOLYAM"));
    });
    setUp(ui->DBE_teljesitve1, ui->BitBtn9);
    setUpReporting(ui->BitBtn_lezaras, ui->BitBtn10_onkent);
}

Teladasok_deviza::~Teladasok_deviza()
{
    if (eladasok_deviza == this)
        eladasok_deviza = nullptr;
}

void Teladasok_deviza::fillNewHeader()
{
    Table1->setValue(QStringLiteral("NYELV"), QStringLiteral("Angol"));
    // A rate of 1.0 makes the forint columns equal the currency values until a real rate is
    // entered.
    Table1->setValue(QStringLiteral("ARFOLYAM"), 1.0);
    Table1->setValue(QStringLiteral("BANK"), globals().issuer_foreign_bank_account);
    Table1->setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("EUR"));
}

QStringList Teladasok_deviza::carriedColumns() const
{
    // These columns are added to the customer and payment mode that every storno or copy takes
    // from its source.
    return {QStringLiteral("ARFOLYAM"), QStringLiteral("DEVIZAKOD"), QStringLiteral("BANK")};
}
