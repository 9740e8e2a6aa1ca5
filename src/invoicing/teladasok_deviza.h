#pragma once

#include "invoiceregister.h"
#include "tszamlaimp1_deviza.h"

#include <memory>

namespace Ui {
class Teladasok_deviza;
}

// The foreign-currency invoice register: the invoices of the series "DEV" in the order of their
// numbers, with their forint values; new, modify, storno and copy through the editor.
class Teladasok_deviza : public invoicing::EditingRegister<Tszamlaimp1_deviza> {
    Q_OBJECT
public:
    explicit Teladasok_deviza(QWidget* parent = nullptr);
    ~Teladasok_deviza() override;

protected:
    void fillNewHeader() override;
    QStringList carriedColumns() const override;

private:
    std::unique_ptr<Ui::Teladasok_deviza> ui;
};

extern Teladasok_deviza* eladasok_deviza;
