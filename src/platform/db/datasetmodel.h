#pragma once

#include "dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

class QTableView;

namespace db {

// Shows a Dataset in a QTableView: columns with titles, widths and display formats.
// Rows are read from the dataset as the view asks for them.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width = 0;                                  // pixels, 0 for the view's default
        std::function<QString(const QVariant&)> format; // display text; empty for the default
    };

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    void addColumn(const QString& field, const QString& title, int width = 0,
                   std::function<QString(const QVariant&)> format = {});
    // Cells of stored columns can be edited: an edit moves the dataset there and writes the field.
    void setEditable(bool on) { m_editable = on; }
    const QVector<Column>& columns() const { return m_columns; }
    Dataset* dataset() const { return m_dataset; }

    // Ties a view to the dataset: clicking a row moves the dataset, a move selects the row.
    void attach(QTableView* view);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    static QString defaultText(const QVariant& v);

private:
    QVariant cellData(const QModelIndex& index, int role) const;

    QPointer<Dataset> m_dataset;
    QVector<Column> m_columns;
    bool m_editable = false;
};

} // namespace db
