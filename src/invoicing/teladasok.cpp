/*
 * The forint register's form: setupUi must run before setUp, which needs the form's payment-date
 * picker and clear button.
 */
#include "teladasok.h"
#include "ui_teladasok.h"

Teladasok* eladasok = nullptr;

Teladasok::Teladasok(QWidget* parent)
    : EditingRegister(shell::Series::Forint, parent), ui(std::make_unique<Ui::Teladasok>())
{
    ui->setupUi(this);
    eladasok = this;
    setUp(ui->DBE_teljesitve, ui->BitBtn7);
    setUpReporting(ui->BitBtn9, ui->BitBtn_onkent);
}

Teladasok::~Teladasok()
{
    if (eladasok == this)
        eladasok = nullptr;
}
