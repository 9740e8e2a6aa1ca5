/*
 * Keeps a widget and one column of a dataset's current row in step, in both directions. A
 * FieldLink is a child of its widget, so it is deleted with it. It repaints the widget on every
 * scroll, change or state change of the dataset. It turns the widget's user-edit signal into a
 * write that first puts the dataset into edit mode. Two flags break the loop: a write does not
 * repaint, and a repaint does not write back.
 */
#include "bindings.h"

#include "datasetmodel.h"
#include "ui/nullabledateedit.h"
#include "ui/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace db {

namespace {

// Both targets are held through QPointer, so after either is deleted, show and write return at
// once.
class FieldLink : public QObject {
public:
    FieldLink(QWidget* widget, Dataset* dataset, QString column)
        : QObject(widget), m_widget(widget), m_dataset(dataset), m_column(std::move(column))
    {
        // All three dataset signals lead to the same repaint, since any of them can change what
        // the current row holds.
        connect(dataset, &Dataset::scrolled, this, &FieldLink::show);
        connect(dataset, &Dataset::changed, this, &FieldLink::show);
        connect(dataset, &Dataset::stateChanged, this, &FieldLink::show);

        if (auto* e = qobject_cast<ui::NullableDateEdit*>(widget)) {
            connect(e, &ui::NullableDateEdit::dateEdited, this, [this](const QDate& d) {
                // An invalid date from the date edit writes a null value, which clears the field.
                write(d.isValid() ? QVariant(d) : QVariant());
            });
        } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
            // textEdited fires only on user typing, not on setText, so showing a value never
            // writes it back.
            connect(e, &QLineEdit::textEdited, this, [this](const QString& t) { write(lineValue(t)); });
        } else if (auto* e = qobject_cast<QCheckBox*>(widget)) {
            connect(e, &QCheckBox::clicked, this, [this](bool on) { write(on); });
        } else if (auto* e = qobject_cast<QPlainTextEdit*>(widget)) {
            // textChanged also fires on setPlainText, and the m_showing flag drops that write.
            connect(e, &QPlainTextEdit::textChanged, this, [this, e] { write(e->toPlainText()); });
        } else if (auto* e = qobject_cast<QComboBox*>(widget)) {
            // currentTextChanged also fires when show sets the text or index, and the m_showing
            // flag drops that write.
            connect(e, &QComboBox::currentTextChanged, this, [this](const QString& t) { write(t); });
        }
        // The current value is shown at once, without waiting for the first dataset signal.
        show();
    }

private:
    // A number column takes what is typed with a decimal comma or point alike; an empty or
    // unfinished number ("-", ",") leaves it empty.
    QVariant lineValue(const QString& text) const
    {
        const TableInfo& info = m_dataset->info();
        const int c = info.columnIndex(m_column);
        // A column the table info does not know keeps the typed text as it is, and so does a
        // column that is not a number.
        if (c < 0)
            return text;
        const ColumnType type = info.columns.at(c).type;
        if (type != ColumnType::Float && type != ColumnType::Integer)
            return text;
        const std::optional<double> number = ui::parseNumberText(text);
        return number ? QVariant(*number) : QVariant();
    }

    void show()
    {
        if (m_writing || !m_widget || !m_dataset)
            return;
        // A closed dataset shows null, and so does an empty one that is not being edited, because
        // it has no current row; on an empty table, for example, a line edit is cleared.
        const bool active = m_dataset->isOpen() && (m_dataset->isEditing() || !m_dataset->isEmpty());
        const QVariant v = active ? m_dataset->value(m_column) : QVariant();
        m_showing = true;
        if (auto* e = qobject_cast<ui::NullableDateEdit*>(m_widget)) {
            // as a line edit: the date already shown is not set again
            const QDate d = v.toDate();
            // The date is set again only when the user has changed the box or its text differs
            // from the stored date.
            if (e->isModified() || e->text() != (d.isValid() ? ui::dateText(d) : QString()))
                e->setDate(d);
            // The flag is cleared on this early return too; otherwise later user edits would be
            // dropped.
            m_showing = false;
            return;
        }
        const QString text = DatasetModel::defaultText(v);
        if (auto* e = qobject_cast<QLineEdit*>(m_widget)) {
            // Unchanged text is not set again, since setText would move the cursor to the end.
            if (e->text() != text)
                e->setText(text);
        } else if (auto* e = qobject_cast<QCheckBox*>(m_widget)) {
            e->setChecked(v.toBool());
        } else if (auto* e = qobject_cast<QPlainTextEdit*>(m_widget)) {
            if (e->toPlainText() != text)
                e->setPlainText(text);
        } else if (auto* e = qobject_cast<QComboBox*>(m_widget)) {
            // An editable combo takes any text. A fixed list selects the matching item, or none
            // (index -1) when the text is not in the list.
            if (e->isEditable())
                e->setCurrentText(text);
            else
                e->setCurrentIndex(e->findText(text));
        } else if (auto* e = qobject_cast<QLabel*>(m_widget)) {
            e->setText(text);
        }
        m_showing = false;
    }

    void write(const QVariant& v)
    {
        if (m_showing || !m_dataset || !m_dataset->isOpen())
            return;
        // While the write runs, the dataset's change signals do not repaint this widget, so the
        // text being typed stays as it is.
        m_writing = true;
        try {
            if (!m_dataset->isEditing())
                m_dataset->edit();
            m_dataset->setValue(m_column, v);
        } catch (...) {
            // The flag is reset before the exception goes on, so a failed write does not stop
            // later repaints.
            m_writing = false;
            throw;
        }
        m_writing = false;
    }

    QPointer<QWidget> m_widget;
    QPointer<Dataset> m_dataset;
    QString m_column;
    bool m_showing = false;
    bool m_writing = false;
};

} // namespace

void bind(QWidget* widget, Dataset* dataset, const QString& column)
{
    // The link needs no owner here, because its parent is the widget.
    new FieldLink(widget, dataset, column);
}

} // namespace db
