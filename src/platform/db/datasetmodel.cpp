/*
 * Shows a Dataset's visible rows as a Qt table model with a chosen list of columns, and keeps a
 * QTableView and the dataset's current row in step. The constructor turns the dataset's signals
 * into model resets and per-row repaints. Cells are read by position through valueAt, so only the
 * rows a view actually shows are asked for. setData moves the dataset to the edited row, puts it
 * in Edit and writes the field. attach sets up a view and links row selection both ways, each side
 * skipping a move the other already matches.
 */
#include "datasetmodel.h"

#include "ui/views.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace db {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    // The ids or their order changed, so an empty reset makes views drop every index and ask
    // rowCount again.
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(dataset, &Dataset::rowUpdated, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // Only the current row's values change, so only that row repaints; with no columns, index(row,
    // -1) would be invalid.
    connect(dataset, &Dataset::changed, this, [this] {
        const int row = m_dataset->position();
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::addColumn(const QString& field, const QString& title, int width,
                             std::function<QString(const QVariant&)> format)
{
    // The column count changes, so views must re-read headers and cells.
    beginResetModel();
    m_columns.push_back({field, title, width, std::move(format)});
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

// The 15 significant digits keep 1234567.25 as "1234567.25" instead of the default 6-digit
// "1.23457e+06".
QString DatasetModel::defaultText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // Views, delegates and accessibility clients ask at any time, also after the dataset was
    // closed or its rows changed under a cached index: such a cell is empty, never an error.
    if (!index.isValid() || !m_dataset || !m_dataset->isOpen() || index.column() >= m_columns.size()
        || index.row() >= m_dataset->recordCount())
        return {};
    try {
        return cellData(index, role);
    } catch (const std::exception&) {
        return {};
    }
}

QVariant DatasetModel::cellData(const QModelIndex& index, int role) const
{
    const Column& c = m_columns.at(index.column());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant v = m_dataset->valueAt(index.row(), c.field);
        return c.format ? c.format(v) : defaultText(v);
    }
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = m_dataset->valueAt(index.row(), c.field);
        // Only Double and LongLong cells align right; every other type keeps the view's default
        // alignment.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section < m_columns.size())
        return m_columns.at(section).title;
    if (orientation == Qt::Vertical)
        return section + 1;
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A calculated field is not a column of the table, so its cells stay read-only.
    if (m_editable && index.isValid() && m_dataset && m_dataset->isOpen() && index.column() < m_columns.size()
        && m_dataset->info().hasColumn(m_columns.at(index.column()).field))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // setValue writes the current row, so the dataset must move first; a failed move writes
    // nothing.
    if (index.row() != m_dataset->position() && !m_dataset->moveTo(index.row()))
        return false;
    // An insert already in progress stays an insert.
    if (!m_dataset->isEditing())
        m_dataset->edit();
    m_dataset->setValue(m_columns.at(index.column()).field, value);
    return true;
}

void DatasetModel::attach(QTableView* view)
{
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).width > 0)
            view->setColumnWidth(i, m_columns.at(i).width);
    ui::fitColumnsToHeadings(view);
    ui::showCutTextsInTooltips(view);
    // Copies the dataset's current row into the view and keeps the column the user was in.
    auto select = [this, view] {
        if (!m_dataset)
            return;
        const int row = m_dataset->position();
        if (row < 0 || row >= rowCount())
            return;
        const QModelIndex current = view->currentIndex();
        // Setting the same row again would fire currentRowChanged back into the dataset.
        if (current.isValid() && current.row() == row)
            return;
        view->setCurrentIndex(index(row, current.isValid() ? current.column() : 0));
    };
    connect(m_dataset, &Dataset::scrolled, view, select);
    connect(this, &QAbstractItemModel::modelReset, view, select);
    // A row picked in the view becomes the dataset's current row; moving off a pending edit posts
    // it.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_dataset && current.isValid() && current.row() != m_dataset->position())
                    m_dataset->moveTo(current.row());
            });
    // Aligns the view with the current row at once, before any signal arrives.
    select();
}

} // namespace db
