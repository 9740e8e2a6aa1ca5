#pragma once

#include "db/dataset.h"
#include "db/datasetmodel.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Teladasok;
}

class Tszamlaimp1;

// The forint invoice register: the invoices of the series "BSZ" with the items of the current
// one; new, modify, storno and copy through the editor, and the payment date.
class Teladasok : public QDialog {
    Q_OBJECT
public:
    explicit Teladasok(QWidget* parent = nullptr);
    ~Teladasok() override;

    db::Dataset* Table1;        // mszkifej
    db::Dataset* Table2;        // mktet, the items of the current header
    // The edit marker shared with the editor: "INS", "MOD", "INSST"; "xxx" when cancelled.
    QString edit_mode;
    Tszamlaimp1* szamlaimp1 = nullptr;      // the editor while it is open

    void BitBtn2Click();            // new invoice
    void BitBtn4Click();            // modify
    void BitBtn5Click();            // storno
    void BitBtn_uj_masolvaClick();  // copy
    void BitBtn7Click();            // clear the payment date
    void FormActivate();

    // Items between the item table and the editor's work file.
    void tetelbeolv();
    void tetelki();

    // Runs the editor on the header that is in insert or edit state; false when cancelled.
    // The test seam: by default the editor is shown modally.
    std::function<void(Tszamlaimp1&)> showEditor;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void buildGrids();
    // Computes the stored per-rate values of the header being posted.
    void table1BeforePost();
    // A new header from the next number of the series; the caller fills the rest.
    void appendHeader(const QString& number);
    bool runEditor();
    void cashCompletion();
    void finishEditing(bool modify);

    std::unique_ptr<Ui::Teladasok> ui;
    db::DatasetModel* m_headers = nullptr;
    db::DatasetModel* m_finance = nullptr;
    db::DatasetModel* m_status = nullptr;
    db::DatasetModel* m_items = nullptr;
};

extern Teladasok* eladasok;
