#pragma once

#include "db/dataset.h"
#include "shell/numbering.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace ui {
class NullableDateEdit;
}

namespace invoicing {

class InvoiceEditor;

// The values computed for every item row of a series' register and its printed invoice: ertek
// (the net), brutto_ertek (the gross) and, for forint items, the VAT label cafa.
void addItemValues(db::Dataset& items, shell::Series series);

// What the two invoice registers share: the headers of one series with the items of the current
// one, the values computed for them, and new, modify, storno, copy and the payment date through
// the edit protocol with the series' editor.
class InvoiceRegister : public QDialog {
    Q_OBJECT
public:
    ~InvoiceRegister() override;

    shell::Series series() const { return m_series; }

    db::Dataset* Table1;        // the invoice headers of the series
    db::Dataset* Table2;        // the items of the current header
    // The edit marker shared with the editor: "INS", "MOD", "INSST"; "xxx" when cancelled.
    QString edit_mode;

    void BitBtn2Click();            // new invoice
    void BitBtn4Click();            // modify
    void BitBtn5Click();            // storno
    void BitBtn_uj_masolvaClick();  // copy
    void BitBtn7Click();            // clear the payment date
    void BitBtn3Click();            // print
    void BitBtn6Click();            // preview
    void BitBtn8Click();            // mark as reported by hand
    void closeInvoiceClick();       // close the invoice, reporting it online when it must be
    void voluntaryReportClick();    // report the invoice online at the user's request
    void FormActivate();

    // Items between the item table and the editor's work file.
    void tetelbeolv();
    void tetelki();

    InvoiceEditor* editor() const { return m_editor; }     // the editor while it is open

protected:
    InvoiceRegister(shell::Series series, QWidget* parent);

    // Lays out the grids, wires the commands and opens the tables: called once the form is set up
    // and every calculated value is declared. The forms name alike all but the payment date's picker
    // and its clear button.
    void setUp(ui::NullableDateEdit* paymentDate, QPushButton* clearPayment);
    // Print, preview, close, voluntary report and mark by hand; the forms name the last two apart.
    void setUpReporting(QPushButton* closeInvoice, QPushButton* voluntaryReport);

    virtual std::unique_ptr<InvoiceEditor> createEditor() = 0;
    // Runs the editor on the header in insert or edit state (modally, unless a test says otherwise).
    virtual void runEditor(InvoiceEditor& editor) = 0;
    // Columns a new invoice gets beyond the common ones.
    virtual void fillNewHeader() {}
    // Columns a storno or a copy takes from its source beyond the customer and the payment mode.
    virtual QStringList carriedColumns() const { return {}; }

    void changeEvent(QEvent* event) override;
    // Closing the window stores what was typed into the current header (payment date, remark).
    void done(int result) override;

private:
    void buildGrids(ui::NullableDateEdit* paymentDate);
    void table1BeforePost();
    QString paymentText() const;
    bool nextNumber(QString& number);
    void appendHeader(const QString& number);
    std::unique_ptr<InvoiceEditor> openEditor();
    void newFromCurrent(bool storno);
    void modifyCurrent();
    void finishNew();
    void cashCompletion();
    void finishEditing(bool modify);

    shell::Series m_series;
    QTableView* m_invoices = nullptr;
    InvoiceEditor* m_editor = nullptr;
};

// A register with its own editor class, run through showEditor: by default modally, a test may
// drive the editor without a modal loop.
template <class Editor>
class EditingRegister : public InvoiceRegister {
public:
    std::function<void(Editor&)> showEditor = [](Editor& editor) { editor.exec(); };

protected:
    using InvoiceRegister::InvoiceRegister;

    std::unique_ptr<InvoiceEditor> createEditor() override { return std::make_unique<Editor>(this); }
    void runEditor(InvoiceEditor& editor) override { showEditor(static_cast<Editor&>(editor)); }
};

} // namespace invoicing
