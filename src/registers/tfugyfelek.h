#pragma once

#include "registerwindow.h"

#include <memory>

namespace Ui {
class Tfugyfelek;
}

// The customer register: the customers in `ugyfelek`, created at start-up and
// alive for the whole run; the chooser of the invoice editors' customer button. Its current row is
// the customer that the address check Tfomenu::nav_cim_ell reads.
class Tfugyfelek : public registers::RegisterWindow {
    Q_OBJECT
public:
    static const QString kDeleteQuestion;

    explicit Tfugyfelek(QWidget* parent = nullptr);
    ~Tfugyfelek() override;

    Ui::Tfugyfelek* form() const { return ui.get(); }

    // Event handlers.
    void BitBtn1Click();                // "Új": the next free code, the entry dialog
    void BitBtn3Click();                // "Javítja": the entry dialog on the current row
    void BitBtn2Click();                // "Nyomtatás": "Fejlesztés alatt."
    void Button2Click() { exitClick(); }
    void Button3Click() { cancelClick(); }

private:
    void FormCreate();
    // Shows the entry dialog on the row in edit or insert mode; posts it unless it was cancelled.
    void runEntryDialog();

    std::unique_ptr<Ui::Tfugyfelek> ui;
};

extern Tfugyfelek* fugyfelek;
