#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfnav_ptgszlah_export;
}
namespace db {
class Dataset;
class DatasetModel;
}

// The monthly form file of cash invoices: period, payment filter, the taxpayer's addresses
// and the place where cash is received; writes the file into the chosen folder.
class Tfnav_ptgszlah_export : public QDialog {
    Q_OBJECT
public:
    explicit Tfnav_ptgszlah_export(QWidget* parent = nullptr);
    ~Tfnav_ptgszlah_export() override;

    void honapokChange(int index);
    void Btn_datumClick();
    void button1Click();
    // Esc, the close box and "Kilépés": the addresses typed and not yet posted are stored first.
    void reject() override;

    db::Dataset* tsystem = nullptr;
    db::Dataset* tptgszla = nullptr;
    db::Dataset* tpenzatv = nullptr;

private:
    void FormCreate();
    // Posts what is typed into the mailing address and the cash place.
    void storeAddresses();

    std::unique_ptr<Ui::Tfnav_ptgszlah_export> ui;
    db::DatasetModel* m_cashGrid = nullptr;
};

// The export window, or nothing after a message when the table-creation command has not been run.
Tfnav_ptgszlah_export* openPtgszlahExport(QWidget* parent);

// The table-creation command: makes the form's work table afresh and its address tables when missing.
// Returns false (after showing the error) when the database refused.
bool createPtgszlahTables();
