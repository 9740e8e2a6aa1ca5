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
    // Printing, preview, closing and the online reports come with the printing work.
    for (QPushButton* b : {ui->BitBtn3, ui->BitBtn6, ui->BitBtn9, ui->BitBtn_onkent, ui->BitBtn8})
        b->setEnabled(false);
}

Teladasok::~Teladasok()
{
    if (eladasok == this)
        eladasok = nullptr;
}
