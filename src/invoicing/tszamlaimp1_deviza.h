#pragma once

#include "invoiceeditor.h"

#include <memory>

namespace Ui {
class Tszamlaimp1_deviza;
}

// The foreign-currency invoice editor: the forint editor's work in the invoice's currency, with the
// exchange rate, the prices converted from forint, the forint values of the totals and the
// currency checks before the invoice is kept.
class Tszamlaimp1_deviza : public invoicing::InvoiceEditor {
    Q_OBJECT
public:
    explicit Tszamlaimp1_deviza(invoicing::InvoiceRegister* owner);
    ~Tszamlaimp1_deviza() override;

    void BBTmennyiClick() override;

protected:
    std::optional<double> unitPrice(const db::Dataset& product) const override;
    bool readyToFinish() override;
    void cellClicked(int column) override;

private:
    void bindRate();

    std::unique_ptr<Ui::Tszamlaimp1_deviza> ui;
    bool m_typingRate = false;
};
