#pragma once

#include <QDate>
#include <QLineEdit>

namespace ui {

// A date entry that may be left empty: shows "yyyy.MM.dd" or nothing; a button picks a date.
// A typed text that is not a date is refused with a message and the last date comes back.
class NullableDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget* parent = nullptr);

    QDate date() const;                 // invalid when empty or not a date
    void setDate(const QDate& date);    // an invalid date empties the edit
    bool isEmpty() const { return text().trimmed().isEmpty(); }

signals:
    void dateEdited(const QDate& date); // by the user: typed or picked (invalid when cleared)

private:
    void pick();
    void finishTyping();

    QString m_lastGood;       // the text of the last date shown, set or accepted
    bool m_refusing = false;
};

} // namespace ui
