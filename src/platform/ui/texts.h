#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace ui {

// Now, today and UTC, fixable in tests.
class Clock {
public:
    static QDateTime now();         // local time
    static QDate today();
    static QDateTime nowUtc();
    static void fix(const QDateTime& localNow);
    static void unfix();
};

QString dateText(const QDate& date);                // "yyyy.MM.dd"
QString dateTimeText(const QDateTime& moment);      // date text, blank, "hh:mm:ss"; the date text alone at midnight
QString localTimeText(const QDateTime& moment);     // date text, ".", blank, hour without leading zero, ":mm:ss"
QDate parseDateText(const QString& text);           // "yyyy.MM.dd" (also "yyyy.M.d" and ISO); invalid otherwise
double roundHalfEven(double value, int decimals = 0);

} // namespace ui
