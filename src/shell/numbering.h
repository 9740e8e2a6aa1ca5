#pragma once

#include <QDate>
#include <QString>

#include <stdexcept>

namespace shell {

// The two invoice series: forint invoices and foreign-currency invoices.
enum class Series { Forint, Foreign };

QString seriesCode(Series series);          // "BSZ" or "DEV"
QString headerTable(Series series);         // mszkifej or mszkifej_deviza
QString itemTable(Series series);           // mktet or mktet_deviza

// Invoice number + "/" + series, and "/" + site code when there is one.
QString longInvoiceNumber(const QString& invoiceNumber, Series series, const QString& siteCode);
// Invoice number + "/" + series, never with the site code: the key of the online reports.
QString invoiceKey(const QString& invoiceNumber, Series series);

// A new invoice number that cannot be given: the message says why.
class NumberingError : public std::runtime_error {
public:
    explicit NumberingError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The number that follows the last one of a series, under the business year.
// Throws NumberingError when the last number's sequence is not a number or the series is full.
QString numberAfter(const QString& lastNumber, const QString& year);
// The next number of a series: after its last header (the forint series in the order the rows
// were stored, the foreign series in the order of the numbers); refused when already taken.
QString nextInvoiceNumber(Series series, const QString& year);

// The header the year change (or the start dialog) leaves for the numbering to continue from,
// as long as nobody has filled it: no invoice date and no customer. It is not an issued invoice,
// so lists, reports, counts and exports pass over it.
bool isUnfilledSeed(const QDate& invoiceDate, const QString& customerCode);

// Status words of the online reports.
bool reportFinished(const QString& statusWord);
bool reportPending(const QString& statusWord, const QString& validity);

} // namespace shell
