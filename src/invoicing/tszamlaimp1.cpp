/*
 * Sets up the forint invoice editor by handing its date, net and VAT boxes and its totals caption
 * to the shared editor setup.
 */
#include "tszamlaimp1.h"
#include "ui_tszamlaimp1.h"


#include "db/dataset.h"
#include "shell/globals.h"

using shell::globals;

Tszamlaimp1::Tszamlaimp1(invoicing::InvoiceRegister* owner)
    : InvoiceEditor(owner, shell::Series::Forint), ui(std::make_unique<Ui::Tszamlaimp1>())
{
    ui->setupUi(this);
    Form form;
    form.dates = {ui->dbe_teljdat, ui->dbe_szamlakelte, ui->dbe_fizhat};
    form.net = ui->edalap;
    form.vat = ui->edafa;
    form.totalsCaption = "Bizonylat értéknéke kiszámítása";
    setUp(form);
}

Tszamlaimp1::~Tszamlaimp1() = default;

void Tszamlaimp1::FormActivate()
{
    // Refilled on each activation with both issuer accounts, before the base activation runs.
    fillBankBox({globals().issuer_bank_account, globals().issuer_foreign_bank_account});
    InvoiceEditor::FormActivate();
}
