#pragma once

#include "itemworkfile.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tszamlaimp1;
}

class QComboBox;
class Teladasok;

namespace invoicing {
class WorkFileModel;
}

// The forint invoice editor: the register's current header row, edited in place, and the
// items in the work file.
class Tszamlaimp1 : public QDialog {
    Q_OBJECT
public:
    explicit Tszamlaimp1(Teladasok* owner);
    ~Tszamlaimp1() override;

    invoicing::ItemWorkFile table1;     // the item work file

    void FormActivate();
    void BitBtn1Click();        // "Kész"
    void BitBtn2Click();        // "Mégsem"
    void BitBtn3Click();        // customer pick
    void BBTmennyiClick();      // totals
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
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void deleteEmptyRows();
    void dueDateFromCustomer();
    void copyCustomer(bool withAddressParts);
    void fillRowFromProduct(const db::Dataset& product);

    std::unique_ptr<Ui::Tszamlaimp1> ui;
    Teladasok* m_owner;
    db::Dataset* m_header;
    invoicing::WorkFileModel* m_model = nullptr;
    bool m_finishing = false;           // "Kész" or "Mégsem" is closing the window
    bool m_customerKnown = false;       // the customer register stands on this invoice's customer
    QString m_paymentModeOnEntry;
};
