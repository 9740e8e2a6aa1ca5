#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace dbf {
class Table;
}

namespace invoicing {

// The editor's item grid over the item work file: the stored fields, the row number "Ssz",
// the ">" marker of the classification pick and the net value of the row.
class WorkFileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Ssz, Cikkszam, Nev, Afa, Afa0, Itjugrato, Itj, Keszlet, Megyseg, Egysegar, Szertek, ColumnCount };

    explicit WorkFileModel(dbf::Table* table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    static QString field(int column);       // the stored field of a column, empty for the others
    static int width(int column);

private:
    QPointer<dbf::Table> m_table;
};

} // namespace invoicing
