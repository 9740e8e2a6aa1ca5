#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace shell {

// What a chooser's search field `betuk`, a period or an edit marker holds after a cancel.
inline const QString kCancelMarker = QStringLiteral("xxx");

// The program's version as the build names it: "4.1.8".
QString programVersion();
// An amount as the windows show it ("### ### ##0.00"): two decimals, digits grouped by blanks.
QString amountText(double value);

// Sets a window's font to the program's `font_size`, less `smaller` points (the settings dialog,
// the invoice registers and the online client use one point less); nothing before start-up set it.
void applyFontSize(QWidget* window, int smaller = 0);

// The tax authority's code for a unit-of-measure name; "OWN" for any other name.
QString Me_Nav_Konv(const QString& unitName);
// The local time text of now: "2019.04.29. 9:05:03".
QString NowStringbe();
// A local date-time as UTC "yyyy-MM-dd hh:mm:ss".
QString datetostr_hosszu(const QDateTime& local);
// Marks the internet as available; no network access is made.
bool internetnet_check();

// The logo's size in the settings: whole millimetres from 1 to kLogoSizeMax.
constexpr int kLogoSizeMax = 999;
// A logo size as typed in the settings: a whole number of millimetres ("40", also "40,0"); nothing
// for a fraction or anything out of range.
std::optional<int> typedLogoSize(const QString& text);
// A stored logo size: a fraction kept by older data ("40.5") is rounded to the nearest whole
// millimetre, halves to even; nothing when it is empty, not a number or out of range.
std::optional<int> storedLogoSize(const QString& text);

// The first and last day of a month (1 to 12) of a business year; nothing when the year is not one.
std::optional<std::pair<QDate, QDate>> monthPeriod(const QString& year, int month);

// The period of the month chosen in a month box (items 0 to 11) of the business year `current_year`;
// nothing for any other item, and nothing after a message when the business year is not a year.
std::optional<std::pair<QDate, QDate>> chosenMonth(int index);

// Zero-padded decimal: pad_with_zeros(7, 5) = "00007", pad_with_zeros(-5, 3) = "0-5".
QString pad_with_zeros(qint32 value, int width);
// The amount in Hungarian words for the "azaz" line: 1234 -> "EGYezerKETTŐszázHARMINCNÉGY".
QString amount_in_words(double amount);
// Copies a file in blocks of 2048 bytes; throws std::runtime_error on an input/output error.
void copy_file(const QString& source, const QString& destination);

} // namespace shell
