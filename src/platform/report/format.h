#pragma once

#include <QDate>
#include <QString>

namespace report {

// Formats a number with a Delphi-style mask:
//   0  a digit, printed even when it is a leading or trailing zero
//   #  a digit, left out when it is a leading zero or a trailing decimal zero
//   .  the decimal point (printed as "."; left out when no decimals remain)
//   ,  anywhere in the integer part, or a blank between integer placeholders: digits
//      grouped by three with a blank ("### ### ##0.00 Ft" and "###,###,##0.00 Ft" both give
//      "1 234 567.89 Ft"); the decimal mark is always the point
//   "..." or '...'  literal text; other characters before the first placeholder
//      or after the last one are printed as they stand
//   ;  separates the sections for positive;negative;zero values; an empty or
//      missing section falls back to the first, which then gets a "-" in front
// The value is rounded to the mask's decimals, halves away from zero, on its
// 15-digit decimal form (so 1.005 with "0.00" gives "1.01"). Integer digits
// beyond the mask's placeholders are all printed. An empty mask prints the
// value's 15 significant digits without trailing decimal zeros ("1234.5",
// "0.000001"). No exponent forms.
QString formatNumber(double value, const QString& mask);

// The value rounded to `decimals` as formatNumber rounds it (halves away from zero, on its
// 15-digit decimal form): 22.5 x 392.45 = 8830.125 gives 8830.13, as the printed amount reads.
double roundNumber(double value, int decimals);

// Formats a date with yyyy, yy, mm, m, dd, d (any letter case); quoted text and
// other characters as they stand: "yyyy.mm.dd" -> "2019.04.05". An invalid
// date gives "".
QString formatDate(const QDate& date, const QString& mask);

} // namespace report
