#pragma once

#include "registerwindow.h"

#include <memory>

namespace Ui {
class Tfforaktar;
}

// The product register: products and billable activities in `cikktorzs`,
// created at start-up and alive for the whole run; also the chooser of the invoice editors'
// product column and of the sales card.
class Tfforaktar : public registers::RegisterWindow {
    Q_OBJECT
public:
    static const QString kDeleteQuestion;

    explicit Tfforaktar(QWidget* parent = nullptr);
    ~Tfforaktar() override;

    Ui::Tfforaktar* form() const { return ui.get(); }

    // Event handlers.
    void BitBtn1Click();                // "Új": allocates a code, appends the row, runs the entry dialog
    void BitBtn2Click();                // "Javít": the entry dialog on the current row
    void BitBtn3Click();                // "Nyomtatás": the list "raklistakod.lrf"
    void Button1Click() { exitClick(); }
    void Button3Click() { cancelClick(); }
    void betukKeyPress();               // Enter in the search field: the search once more
    void formkeypress(const QString& typed) { DBGrid1KeyPress(typed); }

    // The calculated column brutto_egysegar1: the invoice rules' gross of one unit at ELADAR and
    // AFA, as a currency value; nothing for an empty AFA, 0 when AFA is not a whole number.
    static QVariant grossUnitPrice(const QString& afa, double netPrice);

private:
    void FormCreate();
    // Runs the entry dialog on the row in edit or insert mode; posts it unless it was cancelled.
    void runEntryDialog();

    std::unique_ptr<Ui::Tfforaktar> ui;
};

extern Tfforaktar* fforaktar;
