#pragma once

#include "shell/numbering.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>

namespace dbf {
class Table;
}

namespace invoicing {

// The editor's item grid over the item work file: the stored fields, the row number "Ssz",
// the ">" marker of the classification pick and the net value of the row. The foreign-currency
// editor titles and sizes a few columns differently.
class WorkFileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Ssz, Cikkszam, Nev, Afa, Afa0, Itjugrato, Itj, Keszlet, Megyseg, Egysegar, Szertek, ColumnCount };

    WorkFileModel(dbf::Table* table, shell::Series series, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    static QString field(int column);       // the stored field of a column, empty for the others
    int width(int column) const;
    // Why the last setData stored nothing (a number that is not one or does not fit its field),
    // empty when it stored; cleared by reading it.
    QString takeRefusal();

private:
    QVariant cellData(const QModelIndex& index, int role) const;
    int decimals(int column) const;
    void rowChanged(int row);

    QPointer<dbf::Table> m_table;
    shell::Series m_series;
    bool m_storing = false;                 // setData is writing a row
    QString m_refusal;
};

// The cell editors of the item grid: the VAT rate is a pick list of the rates (typing allowed),
// the numbers take a decimal comma or point. Enter or Tab in a cell editor stores what was typed
// at once and closes the editor before the grid moves on (entered()). A value the row cannot take
// closes the editor too: the cell shows its stored value again and the reason is shown.
class ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Whether a value was refused since the last call.
    bool takeRefused();

signals:
    void entered();                         // Enter or Tab ended an edit that was stored

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tellRefusal();

    mutable bool m_stored = false;
    mutable bool m_refused = false;
    mutable QString m_refusal;              // not told yet
};

} // namespace invoicing
