#include "workfilemodel.h"

#include "dbf/table.h"
#include "ui/dialogs.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>

namespace invoicing {

namespace {

struct ColumnDef {
    const char* title;
    const char* field;
    int width;
    bool editable;
};

const ColumnDef kColumns[WorkFileModel::ColumnCount] = {
    {"Ssz", "", 30, false},
    {"Cikk kiv.", "CIKKSZAM", 48, false},
    {"Megnevezése", "NEV", 350, true},
    {"AFA", "AFA", 40, true},
    {"0 é.", "", 30, false},
    {">", "", 30, false},
    {"TEAOR", "ITJ", 60, true},
    {"Eladott.me.", "KESZLET", 60, true},
    {"M.e.", "MEGYSEG", 60, true},
    {"Eladási ár", "EGYSEGAR", 100, true},
    {"Nettó értéke", "", 100, false},
};

// The foreign-currency grid titles and sizes a few columns differently.
const char* foreignTitle(int column)
{
    switch (column) {
    case WorkFileModel::Cikkszam:
        return "Cikk.kiv.";
    case WorkFileModel::Itj:
        return "ITJ";
    default:
        return kColumns[column].title;
    }
}

int foreignWidth(int column)
{
    switch (column) {
    case WorkFileModel::Cikkszam:
        return 60;
    case WorkFileModel::Afa:
        return 30;
    case WorkFileModel::Afa0:
        return 40;
    default:
        return kColumns[column].width;
    }
}

QString money(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

WorkFileModel::WorkFileModel(dbf::Table* table, shell::Series series, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_series(series)
{
    connect(table, &dbf::Table::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(table, &dbf::Table::stateChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(table, &dbf::Table::changed, this, [this] {
        const int row = m_table->position();
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    });
}

QString WorkFileModel::field(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumns[column].field) : QString();
}

int WorkFileModel::width(int column) const
{
    if (column < 0 || column >= ColumnCount)
        return 0;
    return m_series == shell::Series::Foreign ? foreignWidth(column) : kColumns[column].width;
}

int WorkFileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table || !m_table->isOpen() ? 0 : m_table->recordCount();
}

int WorkFileModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WorkFileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_table)
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::BackgroundRole && column == Itjugrato)
        return QBrush(QColor(0x80, 0x80, 0x80));
    if (role == Qt::TextAlignmentRole && (column == Keszlet || column == Egysegar || column == Szertek || column == Afa))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case Ssz:
        return m_table->recNoAt(row) - 1;
    case Afa0:
        return QString();
    case Itjugrato:
        return QStringLiteral(">");
    case Szertek:
        return money(m_table->valueAt(row, QStringLiteral("EGYSEGAR")).toDouble()
                     * m_table->valueAt(row, QStringLiteral("KESZLET")).toDouble());
    case Egysegar:
        return money(m_table->valueAt(row, QStringLiteral("EGYSEGAR")).toDouble());
    default: {
        const QVariant v = m_table->valueAt(row, field(column));
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }
    }
}

QVariant WorkFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(m_series == shell::Series::Foreign ? foreignTitle(section) : kColumns[section].title);
}

Qt::ItemFlags WorkFileModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && kColumns[index.column()].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool WorkFileModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_table)
        return false;
    const int column = index.column();
    QVariant v = value;
    if (column == Afa || column == Keszlet || column == Egysegar) {
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = text.isEmpty();
        const double number = text.isEmpty() ? 0 : text.toDouble(&ok);
        if (!ok) {
            ui::Dialogs::message(QStringLiteral("Hibás szám: \"%1\".").arg(value.toString()));
            return false;
        }
        v = number;
    }
    if (m_table->position() != index.row())
        m_table->moveTo(index.row());
    m_table->edit();
    m_table->setValue(field(column), v);
    m_table->post();
    return true;
}

QStringList RatePickList::rates()
{
    return {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("18"), QStringLiteral("27")};
}

QWidget* RatePickList::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(rates());
    return box;
}

void RatePickList::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentText(index.data(Qt::EditRole).toString());
}

void RatePickList::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
}

} // namespace invoicing
