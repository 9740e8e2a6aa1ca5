#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class QLineEdit;

namespace ui {

// Now and today, fixable in tests.
class Clock {
public:
    static QDateTime now();         // local time
    static QDate today();
    static void fix(const QDateTime& localNow);
    static void unfix();
};

QString dateText(const QDate& date);                // "yyyy.MM.dd"
QString dateTimeText(const QDateTime& moment);      // date text, blank, "hh:mm:ss"; the date text alone at midnight
QString localTimeText(const QDateTime& moment);     // date text, ".", blank, hour without leading zero, ":mm:ss"
QDate parseDateText(const QString& text);           // "yyyy.MM.dd" (also "yyyy.M.d" and ISO); invalid otherwise
double roundHalfEven(double value, int decimals = 0);

// A number as the user types it: a decimal comma or point, blanks between digit groups, an optional
// leading sign. Empty or anything else gives no value.
std::optional<double> parseNumberText(const QString& text);
// The same text written plainly: a point, no blanks, no sign for zero, no leading or trailing
// zeros ("+0012,50" gives "12.5"); empty when it is not a number.
QString plainNumberText(const QString& text);
// Lets a line edit take only what parseNumberText reads (and what leads to it while typing).
void acceptNumberInput(QLineEdit* edit, bool allowNegative = false);

} // namespace ui
