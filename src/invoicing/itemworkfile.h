#pragma once

#include "dbf/table.h"
#include "shell/numbering.h"

#include <QString>
#include <QVector>

namespace db {
class Dataset;
}

namespace invoicing {

// The item work file "mktetwork.dbf": while an invoice is open in an editor its items are edited
// here, loaded from and saved back to the series' item table (mktet or mktet_deviza).
class ItemWorkFile {
public:
    static constexpr int kMinimumRows = 80;

    static QString fileName();                  // "mktetwork.dbf", in the working directory
    // The fields of the file. Texts are as wide in bytes as the widest item table column can hold
    // (four bytes of UTF-8 per declared character), so nothing loaded from an item is cut.
    static QVector<dbf::Field> layout();

    explicit ItemWorkFile(shell::Series series, const QString& path = fileName());

    shell::Series series() const { return m_series; }
    dbf::Table& table() { return m_table; }     // what the editor's grid works on

    // Empties the work file (created when missing or not of this layout) and fills it with the
    // items of the header's invoice in the order they were written, each carrying the invoice date
    // and its VAT rate as a whole number, then pads it to 80 rows that hold only the invoice number.
    // Leaves the file open on its first row.
    void load(const db::Dataset& header);

    // Replaces the stored items of the header's invoice with every row left in the work file, in
    // file order, in one transaction: on any failure the old items stay whole and the work file
    // stays open as it was. Then closes the work file and rereads items, when given.
    void save(const db::Dataset& header, db::Dataset* items = nullptr);

private:
    void openEmpty();

    shell::Series m_series;
    dbf::Table m_table;
};

} // namespace invoicing
