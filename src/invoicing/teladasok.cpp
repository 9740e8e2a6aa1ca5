#include "teladasok.h"
#include "ui_teladasok.h"

#include "itemworkfile.h"

Teladasok* eladasok = nullptr;

Teladasok::Teladasok(QWidget* parent)
    : EditingRegister(shell::Series::Forint, parent), ui(std::make_unique<Ui::Teladasok>())
{
    ui->setupUi(this);
    eladasok = this;
    // the VAT label of an item is only shown here, never stored
    Table2->addCalculated(QStringLiteral("cafa"), [](const db::Dataset& d) -> QVariant {
        return invoicing::vatLabel(d.number(QStringLiteral("AFA")));
    });
    setUp(ui->DBE_teljesitve, ui->BitBtn7);
    setUpReporting(ui->BitBtn9, ui->BitBtn_onkent);
}

Teladasok::~Teladasok()
{
    if (eladasok == this)
        eladasok = nullptr;
}
