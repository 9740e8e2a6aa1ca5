/*
 * Names the tables and codes of the two invoice series, builds invoice numbers and keys, hands out
 * the next number of a series and reads the status words of online reports. nextInvoiceNumber
 * reads the series' last header, passes its number to numberAfter and refuses a result that is
 * already stored.
 */
#include "numbering.h"

#include "helpers.h"
#include "db/connection.h"

#include <QSqlQuery>

namespace shell {

QString seriesCode(Series series)
{
    return series == Series::Forint ? QStringLiteral("BSZ") : QStringLiteral("DEV");
}

QString headerTable(Series series)
{
    return series == Series::Forint ? QStringLiteral("mszkifej") : QStringLiteral("mszkifej_deviza");
}

QString itemTable(Series series)
{
    return series == Series::Forint ? QStringLiteral("mktet") : QStringLiteral("mktet_deviza");
}

QString longInvoiceNumber(const QString& invoiceNumber, Series series, const QString& siteCode)
{
    // For example, "2019-00001" in the forint series with site code "K2" gives
    // "2019-00001/BSZ/K2".
    QString result = invoiceNumber + QLatin1Char('/') + seriesCode(series);
    if (!siteCode.isEmpty())
        result += QLatin1Char('/') + siteCode;
    return result;
}

QString invoiceKey(const QString& invoiceNumber, Series series)
{
    return invoiceNumber + QLatin1Char('/') + seriesCode(series);
}

QString numberAfter(const QString& lastNumber, const QString& year)
{
    // characters 6 to 10 hold the sequence
    QString sequence = lastNumber.isEmpty() ? QStringLiteral("00000") : lastNumber.mid(5, 5);
    // A blank where the sequence starts counts as 00000, so the next number is 00001. The sequence
    // continues whatever the last number's year: last "2019-00041" with year "2020" gives
    // "2020-00042".
    if (lastNumber.size() > 5 && lastNumber.at(5) == QLatin1Char(' '))
        sequence = QStringLiteral("00000");
    // A last number of five characters or fewer leaves an empty sequence and throws.
    bool ok = !sequence.isEmpty();
    for (const QChar c : sequence)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        throw NumberingError(QStringLiteral("Az utolsó számla sorszáma (%1) nem szám, ezért új számlaszám nem képezhető.\n"
                                            "Javítsa az utolsó számla sorszámát.").arg(lastNumber));
    const int next = sequence.toInt() + 1;
    // 99999 is the last sequence, so 99999 plus one is refused.
    if (next > 99999)
        throw NumberingError(QStringLiteral("Elfogyott a számlák sorszáma (%1): új számla nem készíthető.").arg(lastNumber));
    return year + QLatin1Char('-') + pad_with_zeros(next, 5);
}

QString nextInvoiceNumber(Series series, const QString& year)
{
    const QString table = db::Connection::quoted(headerTable(series));
    // Forint takes the last row stored; foreign takes the highest number, with ties going to the
    // last stored.
    const QString order = series == Series::Forint ? QStringLiteral("rowid DESC") : QStringLiteral("KOD DESC, rowid DESC");
    QSqlQuery last = db::Connection::query(QStringLiteral("SELECT KOD FROM %1 ORDER BY %2 LIMIT 1").arg(table, order));
    const QString lastNumber = last.next() ? last.value(0).toString() : QString();
    const QString number = numberAfter(lastNumber, year);
    QSqlQuery taken = db::Connection::query(QStringLiteral("SELECT 1 FROM %1 WHERE KOD=? LIMIT 1").arg(table), {number});
    if (taken.next())
        throw NumberingError(QStringLiteral("A(z) %1 számlaszám már foglalt: új számla nem készíthető.").arg(number));
    return number;
}

bool isUnfilledSeed(const QDate& invoiceDate, const QString& customerCode)
{
    return !invoiceDate.isValid() && customerCode.trimmed().isEmpty();
}

bool reportFinished(const QString& statusWord)
{
    // Any word beginning with Rendben counts as finished, but Elutasítva only when it matches
    // exactly.
    return statusWord.left(7) == QLatin1String("Rendben") || statusWord == QStringLiteral("Elutasítva");
}

bool reportPending(const QString& statusWord, const QString& validity)
{
    return !reportFinished(statusWord) && validity == QLatin1String("Valid");
}

} // namespace shell
