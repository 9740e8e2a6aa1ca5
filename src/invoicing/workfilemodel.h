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

signals:
    // setData stored nothing: the reason, naming the column and quoting the text as typed.
    void refused(const QString& reason);

private:
    QVariant cellData(const QModelIndex& index, int role) const;
    int decimals(int column) const;
    QString numberRefusal(int column, const QString& typed, double value) const;
    void rowChanged(int row);

    QPointer<dbf::Table> m_table;
    shell::Series m_series;
    bool m_storing = false;                 // setData is writing a row
};

// The cell editors of the item grid (the grid is their parent): the VAT rate is a pick list of
// the rates (typing allowed), the numbers take a decimal comma or point. Enter, Tab or Shift+Tab
// in a cell editor stores what was typed at once and closes the editor before the grid moves on
// (entered() for Enter and Tab). A value the model refuses closes the editor and leaves the grid
// where it is: the cell shows its stored value again. A text pasted into a number cell is
// judged as a whole: one that is not a number is handed to the model at once, which refuses it.
class ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void entered();                         // Enter or Tab ended an edit that was stored

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool store(QWidget* editor);            // false when the model refused the editor's text
    void paste(QLineEdit* editor);
};

} // namespace invoicing
