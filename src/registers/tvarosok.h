#pragma once

#include "codelistwindow.h"

#include <memory>

namespace Ui {
class Tvarosok;
}

// The town list: postcodes and towns in `varosok`, created at start-up and
// alive for the whole run; the customer entry dialog picks postcode and town from it. New and edited
// rows are typed into the edit panel under the grid.
class Tvarosok : public registers::CodeListWindow {
    Q_OBJECT
public:
    explicit Tvarosok(QWidget* parent = nullptr);
    ~Tvarosok() override;

    Ui::Tvarosok* form() const { return ui.get(); }

    // Event handlers.
    void Button1Click() { exitClick(); }
    void Button2Click() { cancelClick(); }  // reached through Esc in the grid (the button is hidden)

private:
    void FormCreate();

    std::unique_ptr<Ui::Tvarosok> ui;
};

extern Tvarosok* varosok;
