#pragma once

#include <QDate>
#include <QLineEdit>

namespace ui {

// A date entry that may be left empty: shows "yyyy.MM.dd" or nothing; a button picks a date.
// A typed text that is not a date is refused with a message and the last text the program put
// there (by setDate or setText) comes back; Enter on such a text goes no further.
class NullableDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget* parent = nullptr);

    QDate date() const;                 // invalid when empty or not a date
    void setDate(const QDate& date);    // an invalid date empties the edit
    bool isEmpty() const { return text().trimmed().isEmpty(); }

signals:
    void dateEdited(const QDate& date); // by the user: typed or picked (invalid when cleared)

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick();
    void finishTyping();

    QString m_lastGood;       // the last text set by the program or accepted
    bool m_refusing = false;
};

} // namespace ui
