#pragma once

#include "codelistwindow.h"

#include <memory>

namespace Ui {
class Titjsztj;
}

// The classification-code list: product classification codes in `itjsztj`,
// created at start-up and alive for the whole run; the product entry dialog and the invoice editors'
// item grids pick codes from it. New and edited rows are typed into the edit panel under the grid.
class Titjsztj : public registers::CodeListWindow {
    Q_OBJECT
public:
    explicit Titjsztj(QWidget* parent = nullptr);
    ~Titjsztj() override;

    Ui::Titjsztj* form() const { return ui.get(); }

    // Event handlers.
    void Button1Click() { exitClick(); }
    void button2Click() { cancelClick(); }  // reached through Esc in the grid (the button is hidden)
    void button22Click();               // "Listáz": the list "vtszlista.lrf"

private:
    void FormCreate();

    std::unique_ptr<Ui::Titjsztj> ui;
};

extern Titjsztj* itjsztj;
