#pragma once

#include "invoiceeditor.h"

#include <memory>

namespace Ui {
class Tszamlaimp1;
}

// The forint invoice editor: the register's current header row, edited in place, and the
// items in the work file.
class Tszamlaimp1 : public invoicing::InvoiceEditor {
    Q_OBJECT
public:
    explicit Tszamlaimp1(invoicing::InvoiceRegister* owner);
    ~Tszamlaimp1() override;

    void FormActivate() override;

private:
    std::unique_ptr<Ui::Tszamlaimp1> ui;
};
