#include "teladasok.h"
#include "ui_teladasok.h"

#include "rules/invoicerules.h"

#include "shell/globals.h"

Teladasok* eladasok = nullptr;

Teladasok::Teladasok(QWidget* parent)
    : EditingRegister(shell::Series::Forint, parent), ui(std::make_unique<Ui::Teladasok>())
{
    ui->setupUi(this);
    eladasok = this;
    // the VAT label of an item is only shown here, never stored
    Table2->addCalculated(QStringLiteral("cafa"), [](const db::Dataset& d) -> QVariant {
        return invoicing::vatLabel(d.number(QStringLiteral("AFA")), shell::globals().zero_vat_code);
    });
    setUp(ui->DBE_teljesitve, ui->BitBtn7);
    setUpReporting(ui->BitBtn9, ui->BitBtn_onkent);
}

Teladasok::~Teladasok()
{
    if (eladasok == this)
        eladasok = nullptr;
}
