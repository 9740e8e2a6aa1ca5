#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class Tfcikkimp;
}

class QWidget;
class Tfforaktar;

namespace db {
class Dataset;
}

// The product entry dialog: edits the product register's current row in place, in
// edit or insert mode; the register posts or cancels the row after it closes. "Mégsem" (and Esc)
// leaves the cancel marker in the register's edit_mode.
class Tfcikkimp : public QDialog {
    Q_OBJECT
public:
    static const QStringList kVatRates;     // "27", "25", "20", "18", "15", "7", "5", "0"
    static const QString kNameRequired;     // "A megnevezés kitöltése kötelező.  "
    static const QString kVatRequired;      // "Az ÁFA kitöltése kötelező. [0,5,18,27] "

    explicit Tfcikkimp(Tfforaktar* owner);
    ~Tfcikkimp() override;

    Ui::Tfcikkimp* form() const { return ui.get(); }

    // Event handlers.
    void FormActivate();
    // Enter: the focus moves to the next control of the dialog's order.
    void FormKeyDown(QWidget* control);
    bool EditNEVExit();                 // false (message, focus back) when the name is empty
    bool DBCafaExit();                  // false (message, focus back) unless the VAT rate is one of the list
    void BbtitjClick();                 // classification code from the list `itjsztj`
    void cvonalkodKeyPress();           // Enter in a barcode edit: "ö" -> "0" in VONALKOD
    void btenterClick();                // "Kész"
    void btmegszakitasClick();          // "Mégsem"

    // The controls in the order Enter moves through them.
    QList<QWidget*> enterOrder() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void checkLater(QWidget* control);

    std::unique_ptr<Ui::Tfcikkimp> ui;
    Tfforaktar* m_owner;
    db::Dataset* m_table;
};

extern Tfcikkimp* fcikkimp;
