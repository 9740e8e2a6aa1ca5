#include "nullabledateedit.h"

#include "dialogs.h"
#include "texts.h"

#include <QAction>
#include <QStyle>

namespace ui {

NullableDateEdit::NullableDateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("éééé.hh.nn"));
    QAction* calendar = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("pickDate"));
    connect(calendar, &QAction::triggered, this, &NullableDateEdit::pick);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (isEmpty()) {
            emit dateEdited(QDate());
            return;
        }
        const QDate d = parseDateText(text());
        if (d.isValid()) {
            setText(dateText(d));
            emit dateEdited(d);
        }
    });
}

QDate NullableDateEdit::date() const
{
    return parseDateText(text());
}

void NullableDateEdit::setDate(const QDate& date)
{
    setText(date.isValid() ? dateText(date) : QString());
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
