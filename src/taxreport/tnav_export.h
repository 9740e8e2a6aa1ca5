#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class Tnav_export;
}

// The audit invoice data export: writes the invoices of one series, chosen by a range of dates or
// of invoice numbers, into the audit data file of the chosen folder.
class Tnav_export : public QDialog {
    Q_OBJECT
public:
    explicit Tnav_export(QWidget* parent = nullptr);
    ~Tnav_export() override;

    Ui::Tnav_export* form() const { return ui.get(); }
    QString seriesCode() const { return m_series; }
    QString exportPath() const { return m_exportPath; }

    void c_szamlatipusExit();
    void DirectoryEdit1Click();
    void DirectoryEdit1KeyPress(int key);
    void DirectoryEdit1BrowseClick();
    void honapokChange(int index);
    void Btn_datumClick();
    void Btn_sorszamClick();
    void btn_vegeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void openInvoiceTables(const QString& headerTable, const QString& itemTable);
    void formExportPath();
    int szamoldmeg();
    void runExport(const QString& mode);

    std::unique_ptr<Ui::Tnav_export> ui;
    QString m_mode;                     // "datum" or "sorszam"
    QString m_series;                   // empty until the type box is first left
    QString m_exportPath;
    QString m_headerTable;              // the header and item tables of the series
    QString m_itemTable;
    QList<qint64> m_selected;           // the selected invoices' rows, while an export runs
    int m_invoiceCount = 0;
    int m_progress = 0;
    QDate m_openedOn;
    bool m_smallTaxpayer = false;
    bool m_soleTrader = false;
    bool m_leavingBox = false;
};
