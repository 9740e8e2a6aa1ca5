#pragma once

#include "registerwindow.h"

#include <memory>

namespace Ui {
class Tvarosok;
}

// The town list (Parts 2.109, 2.112): postcodes and towns in `varosok`, created at start-up and
// alive for the whole run; the customer entry dialog picks postcode and town from it. New and edited
// rows are typed into the edit panel under the grid.
class Tvarosok : public registers::RegisterWindow {
    Q_OBJECT
public:
    static const QString kDeleteQuestion;

    explicit Tvarosok(QWidget* parent = nullptr);
    ~Tvarosok() override;

    Ui::Tvarosok* form() const { return ui.get(); }

    // Event handlers.
    void BitBtn1Click();                // "Új": an empty row, the focus on the code edit
    void BitBtn3Click();                // "Javít": the current row in edit mode, the focus on the code edit
    void Button1Click() { exitClick(); }
    void Button2Click() { cancelClick(); }  // reached through Esc in the grid (the button is hidden)

private:
    void FormCreate();

    std::unique_ptr<Ui::Tvarosok> ui;
};

extern Tvarosok* varosok;
