#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tbevelaimp;
}

class Tfugyfelek;

namespace db {
class Dataset;
}

// The customer entry dialog: edits the customer register's current row in place, in
// edit or insert mode; the register posts or cancels the row after it closes. "Mégsem" (and Esc or
// the close box) leaves the cancel marker in the register's edit_mode.
class Tbevelaimp : public QDialog {
    Q_OBJECT
public:
    static const QString kIncompleteAddress;    // the four-line message of "Rendben"

    explicit Tbevelaimp(Tfugyfelek* owner);
    ~Tbevelaimp() override;

    Ui::Tbevelaimp* form() const { return ui.get(); }

    // Event handlers.
    void FormKeyDown(QWidget* control);         // Enter: the next control of the order
    void Button1Click();                        // "Rendben": warns on an incomplete address, closes
    void btmegseClick();                        // "Mégsem"
    void BitBtn_cimegybenClick();               // CIM composed from the address parts
    void btirszamClick();                       // postcode and town from the town list

    // The address in one line from its parts (district, street name, kind of place, house number,
    // building, staircase, floor, door), each with its suffix; no blank at either end.
    static QString composeAddress(const QString& district, const QString& streetName, const QString& kind,
                                  const QString& houseNumber, const QString& building, const QString& staircase,
                                  const QString& floor, const QString& door);

    // The controls in the order Enter moves through them (the cancel button stands before them).
    QList<QWidget*> enterOrder() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::Tbevelaimp> ui;
    Tfugyfelek* m_owner;
    db::Dataset* m_table;
};

extern Tbevelaimp* bevelaimp;
