#pragma once

#include <QDate>
#include <QString>

// The texts that every document written for the authority shares.
namespace taxreport {

// An amount with two decimals after a point, right-aligned in nine characters (a longer one takes
// the room it needs); an amount that rounds to zero is written as zero, without a sign.
QString nck(double amount);
// "yyyy-mm-dd"; a date without a value counts as day zero, 1899-12-30.
QString dtc(const QDate& date);
// The text without the characters XML 1.0 does not allow (a lone surrogate half included).
QString xmlAllowed(const QString& text);

} // namespace taxreport
