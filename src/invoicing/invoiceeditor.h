#pragma once

#include "itemworkfile.h"

#include <QDialog>
#include <QList>

#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Dataset;
}

namespace invoicing {

class InvoiceRegister;
class ItemDelegate;
class WorkFileModel;

// What the two invoice editors share: the register's current header row, edited in place, and the
// items in the work file with their grid, picks and barcode box; the totals, the customer pick,
// the dates, and how an edit ends.
class InvoiceEditor : public QDialog {
    Q_OBJECT
public:
    ~InvoiceEditor() override;

    ItemWorkFile table1;        // the item work file

    virtual void FormActivate();
    void BitBtn1Click();        // "Kész"
    void BitBtn2Click();        // "Mégsem"
    void BitBtn3Click();        // customer pick
    virtual void BBTmennyiClick();  // totals
    void DBcfizmodExit();
    void calendar(const QString& column, QWidget* next);

    // The item grid.
    void productPick();                 // Enter or a click in the product-code column
    void classificationPick();          // Enter in the "0 é." column
    void gridEnter();                   // Enter or Tab in the grid
    void ed_vonalkodKeyPress();         // Enter in the barcode box
    int currentColumn() const;
    void setCurrentColumn(int column);

protected:
    InvoiceEditor(InvoiceRegister* owner, shell::Series series);

    // What the two forms name or add differently; the widgets they share are found by name.
    struct Form {
        QList<QWidget*> dates;          // fulfilment date, invoice date, due date
        QLineEdit* net = nullptr;       // the totals in the invoice's currency
        QLineEdit* vat = nullptr;
        QList<QWidget*> moreHeader;     // further header fields, in the order Enter moves on
        QList<std::pair<QWidget*, const char*>> bindings;  // further header fields and their columns
        const char* totalsCaption = ""; // the pop-up menu's item for the totals
    };
    // Binds the header fields, lays out the grid and wires the commands: called once the form is set up.
    void setUp(const Form& form);

    // The unit price of a picked product; none leaves the row's price as it was.
    virtual std::optional<double> unitPrice(const db::Dataset& product) const;
    // Whether the edit may end with the register keeping it ("Kész" and the close box).
    virtual bool readyToFinish() { return true; }
    // A click on a cell of the item grid.
    virtual void cellClicked(int column);

    // Fills the bank box with these accounts and shows the header's own.
    void fillBankBox(const QStringList& accounts);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    InvoiceRegister* m_owner;
    db::Dataset* m_header;

private:
    void deleteEmptyRows();
    bool storeOpenCell();               // false when the open cell's value was refused
    bool tellRefusal();                 // whether there was a refusal to tell
    void dueDateFromCustomer();
    void copyCustomer(bool withAddressParts);
    void fillRowFromProduct(const db::Dataset& product);
    void showTotal(QLineEdit* box, const QString& column);

    QList<QWidget*> m_headerChain;      // Enter moves along these, then to the grid
    QTableView* m_grid = nullptr;
    QLineEdit* m_barcode = nullptr;
    QComboBox* m_paymentMode = nullptr;
    QComboBox* m_bank = nullptr;
    WorkFileModel* m_model = nullptr;
    ItemDelegate* m_cells = nullptr;
    bool m_finishing = false;           // "Kész" or "Mégsem" is closing the window
    bool m_customerKnown = false;       // the customer register stands on this invoice's customer
    bool m_awayInOwnDialog = false;     // deactivated by a dialog opened from this window
    QString m_paymentModeOnEntry;
    QString m_untoldRefusal;            // the grid's model refused a value: told once its cell is closed
};

} // namespace invoicing
