#pragma once

#include "invoiceregister.h"
#include "tszamlaimp1.h"

#include <memory>

namespace Ui {
class Teladasok;
}

// The forint invoice register: the invoices of the series "BSZ" with the items of the current
// one; new, modify, storno and copy through the editor, and the payment date.
class Teladasok : public invoicing::EditingRegister<Tszamlaimp1> {
    Q_OBJECT
public:
    explicit Teladasok(QWidget* parent = nullptr);
    ~Teladasok() override;

private:
    std::unique_ptr<Ui::Teladasok> ui;
};

extern Teladasok* eladasok;
