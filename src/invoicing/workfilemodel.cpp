#include "workfilemodel.h"
#include "invoicerules/invoicerules.h"

#include "dbf/table.h"
#include "shell/helpers.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>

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

// A stored number as a cell editor offers it: every decimal the field keeps, without trailing
// zeros or digit groups, so that confirming it unchanged stores the same value.
QString plainNumber(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

WorkFileModel::WorkFileModel(dbf::Table* table, shell::Series series, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_series(series)
{
    connect(table, &dbf::Table::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // Putting a row into edit or posting it changes no row of the grid: a reset here would close
    // the cell editor that is storing its value and lose the grid's current cell.
    connect(table, &dbf::Table::stateChanged, this, [this] { rowChanged(m_table->position()); });
    connect(table, &dbf::Table::changed, this, [this] { rowChanged(m_table->position()); });
}

void WorkFileModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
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
    // asked at any time (views, accessibility clients): a cell that cannot be read is empty
    if (!index.isValid() || !m_table || !m_table->isOpen() || index.row() >= m_table->recordCount())
        return {};
    try {
        return cellData(index, role);
    } catch (const std::exception&) {
        return {};
    }
}

QVariant WorkFileModel::cellData(const QModelIndex& index, int role) const
{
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
        return shell::amountText(itemNet({m_table->valueAt(row, QStringLiteral("KESZLET")).toDouble(),
                                          m_table->valueAt(row, QStringLiteral("EGYSEGAR")).toDouble(), 0}));
    default: {
        const QVariant v = m_table->valueAt(row, field(column));
        // the price is shown as an amount and edited as it is stored
        if (column == Egysegar && role == Qt::DisplayRole)
            return shell::amountText(v.toDouble());
        if (v.typeId() == QMetaType::Double)
            return plainNumber(v.toDouble(), decimals(column));
        return v.toString();
    }
    }
}

int WorkFileModel::decimals(int column) const
{
    const int at = m_table->file().fieldIndex(field(column));
    return at < 0 ? 0 : m_table->fields().at(at).decimals;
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
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_table || m_storing
        || index.row() >= rowCount())
        return false;
    const auto refuse = [this](const QString& reason) {
        emit refused(reason);
        return false;
    };
    const int column = index.column();
    QVariant v = value;
    if (column == Afa || column == Keszlet || column == Egysegar) {
        const QString text = value.toString().trimmed();
        v = 0.0;
        if (!text.isEmpty()) {
            const std::optional<double> number = ui::parseNumberText(text);
            if (!number)
                return refuse(QStringLiteral("Hibás szám: \"%1\".").arg(text));
            if (const QString reason = numberRefusal(column, text, *number); !reason.isEmpty())
                return refuse(reason);
            v = *number;
        }
    }
    // The value goes into the row of the cell, whichever row the work file stands on; a pending
    // edit is posted first. A value the row cannot take leaves the row as it was stored.
    QString failure;
    {
        m_storing = true;
        const auto stored = qScopeGuard([this] { m_storing = false; });
        try {
            m_table->moveTo(index.row());
            m_table->edit();
            m_table->setValue(field(column), v);
            m_table->post();
        } catch (const dbf::Error& e) {
            failure = e.message();
            m_table->cancel();
        }
    }
    return failure.isEmpty() || refuse(failure);
}

// Why a number typed into a column cannot be stored as typed: more decimals or whole digits than
// its field keeps, or more digits than the number type holds exactly at the field's decimals
// (what is stored, written back at those decimals, must read as what was typed). Empty when it can.
QString WorkFileModel::numberRefusal(int column, const QString& typed, double value) const
{
    const int at = m_table->file().fieldIndex(field(column));
    if (at < 0)
        return {};
    const dbf::Field& f = m_table->fields().at(at);
    const QString heading = headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const QString plain = ui::plainNumberText(typed);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const qsizetype wholeDigits = (point < 0 ? plain.size() : point) - (negative ? 1 : 0);
    const qsizetype decimalDigits = point < 0 ? 0 : plain.size() - point - 1;
    if (decimalDigits > f.decimals)
        return f.decimals == 0
            ? QStringLiteral("A(z) \"%1\" oszlopba csak egész szám írható: %2").arg(heading, typed)
            : QStringLiteral("A(z) \"%1\" oszlopba legfeljebb %3 tizedes jegy írható: %2").arg(heading, typed).arg(f.decimals);
    const int room = f.length - (f.decimals > 0 ? f.decimals + 1 : 0) - (negative ? 1 : 0);
    if (wholeDigits > room)
        return QStringLiteral("A(z) \"%1\" oszlopba legfeljebb %3 egész jegy írható: %2").arg(heading, typed).arg(room);
    if (plainNumber(value, f.decimals) != plain)
        return QStringLiteral("A(z) \"%1\" oszlop értéke ennyi jeggyel nem tárolható pontosan: %2").arg(heading, typed);
    return {};
}

QWidget* ItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() == WorkFileModel::Afa) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(rateTexts());
        ui::acceptNumberInput(box->lineEdit());
        return box;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor);
        line && (index.column() == WorkFileModel::Keszlet || index.column() == WorkFileModel::Egysegar))
        ui::acceptNumberInput(line, true);
    return editor;
}

void ItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentText(index.data(Qt::EditRole).toString());
        box->lineEdit()->selectAll();       // a rate typed over the cell replaces the old one
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

namespace {

QString editorText(QWidget* editor)
{
    if (auto* box = qobject_cast<QComboBox*>(editor))
        return box->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    return {};
}

} // namespace

void ItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (qobject_cast<QComboBox*>(editor) || qobject_cast<QLineEdit*>(editor))
        model->setData(index, editorText(editor), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

bool ItemDelegate::store(QWidget* editor)
{
    // the open editor is always on the grid's current cell: moving it closes the editor
    auto* grid = qobject_cast<QAbstractItemView*>(parent());
    const QModelIndex cell = grid ? grid->currentIndex() : QModelIndex();
    return cell.isValid() && grid->model()->setData(cell, editorText(editor), Qt::EditRole);
}

// The pasted text replaces the selection as a whole: a number stays in the editor for the user
// to confirm, anything else is stored at once and so refused.
void ItemDelegate::paste(QLineEdit* editor)
{
    QString text = editor->text();
    const int from = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    const int length = editor->hasSelectedText() ? int(editor->selectedText().size()) : 0;
    const QString pasted = QGuiApplication::clipboard()->text();
    text.replace(from, length, pasted);
    if (ui::parseNumberText(text) || text.trimmed().isEmpty()) {
        editor->setText(text);
        editor->setCursorPosition(from + int(pasted.size()));
        return;
    }
    editor->setText(text);
    if (!store(editor))
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool ItemDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(watched);
    auto* numberEditor = qobject_cast<QLineEdit*>(watched);
    if (numberEditor && !numberEditor->validator())
        numberEditor = nullptr;
    if (editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (numberEditor && key->matches(QKeySequence::Paste)) {
            paste(numberEditor);
            return true;
        }
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab)
                           && modifiers == Qt::NoModifier;
        const bool back = key->key() == Qt::Key_Backtab && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier;
        if (enter || back) {
            // stored now, not after the grid has moved to another cell or row; a refused value
            // leaves the grid on its cell, which shows the stored value again
            if (!store(editor)) {
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            } else if (back) {
                emit closeEditor(editor, QAbstractItemDelegate::EditPreviousItem);
            } else {
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                emit entered();
            }
            return true;
        }
        // the editor passes these keys on to the grid, which moves, or stays on its first or last
        // row: a refused value closes the editor either way
        const bool move = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
                          || key->key() == Qt::Key_PageDown;
        if (move && !store(editor))
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    if (numberEditor && event->type() == QEvent::ContextMenu) {
        // the menu's paste judges the text as a whole too
        QMenu* menu = numberEditor->createStandardContextMenu();
        const QString pasteCaption = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction* action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) != pasteCaption)
                continue;
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this, numberEditor] { paste(numberEditor); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // losing the focus stores the value and closes the editor
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace invoicing
