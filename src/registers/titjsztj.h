#pragma once

#include "registerwindow.h"

#include <memory>

namespace Ui {
class Titjsztj;
}

// The classification-code list (Parts 2.109, 2.112): product classification codes in `itjsztj`,
// created at start-up and alive for the whole run; the product entry dialog and the invoice editors'
// item grids pick codes from it. New and edited rows are typed into the edit panel under the grid.
class Titjsztj : public registers::RegisterWindow {
    Q_OBJECT
public:
    static const QString kDeleteQuestion;

    explicit Titjsztj(QWidget* parent = nullptr);
    ~Titjsztj() override;

    Ui::Titjsztj* form() const { return ui.get(); }

    // Event handlers.
    void BitBtn1Click();                // "Új": an empty row, the focus on the code edit
    void BitBtn3Click();                // "Javítja": the current row in edit mode, the focus on the code edit
    void Button1Click() { exitClick(); }
    void button2Click() { cancelClick(); }  // reached through Esc in the grid (the button is hidden)
    void button22Click();               // "Listáz": the list "vtszlista.lrf" (not built yet)

private:
    void FormCreate();

    std::unique_ptr<Ui::Titjsztj> ui;
};

extern Titjsztj* itjsztj;
