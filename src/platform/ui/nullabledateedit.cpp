#include "nullabledateedit.h"

#include "dialogs.h"
#include "texts.h"

#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>

namespace ui {

namespace {

// The calendar button's icon, read from its pictures once for the style in use: reading them
// cost more than the rest of a window with three date fields.
QIcon calendarIcon(QStyle* style)
{
    static QPointer<QStyle> readFor;
    static QIcon icon;
    if (readFor != style || icon.isNull()) {
        icon = style->standardIcon(QStyle::SP_FileDialogDetailedView);
        readFor = style;
    }
    return icon;
}

} // namespace

NullableDateEdit::NullableDateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("éééé.hh.nn"));
    QAction* calendar = addAction(calendarIcon(style()), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("pickDate"));
    connect(calendar, &QAction::triggered, this, &NullableDateEdit::pick);
    connect(this, &QLineEdit::editingFinished, this, &NullableDateEdit::finishTyping);
    // a text set by the program (not typed) is what a refused text gives way to
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isModified())
            m_lastGood = text();
    });
}

void NullableDateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isEmpty() && !parseDateText(text()).isValid()) {
        // refused here, so that Enter does not press the window's default button as well
        finishTyping();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NullableDateEdit::finishTyping()
{
    if (m_refusing)
        return;
    if (isEmpty()) {
        m_lastGood.clear();
        emit dateEdited(QDate());
        return;
    }
    const QDate d = parseDateText(text());
    if (d.isValid()) {
        setDate(d);
        emit dateEdited(d);
        return;
    }
    // the stored date stays: show it again and say why the text was not taken
    const QString typed = text().trimmed();
    m_refusing = true;
    setText(m_lastGood);
    Dialogs::error(QStringLiteral("\"%1\" nem érvényes dátum (éééé.hh.nn).").arg(typed));
    m_refusing = false;
    setFocus();
    selectAll();
}

QDate NullableDateEdit::date() const
{
    return parseDateText(text());
}

void NullableDateEdit::setDate(const QDate& date)
{
    m_lastGood = date.isValid() ? dateText(date) : QString();
    setText(m_lastGood);
}

void NullableDateEdit::pick()
{
    const auto picked = Dialogs::pickDate(date().isValid() ? date() : Clock::today());
    if (!picked)
        return;
    setDate(*picked);
    emit dateEdited(*picked);
}

} // namespace ui
