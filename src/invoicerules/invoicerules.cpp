/*
 * Implements the invoice rules declared in the header as free functions over plain numbers and
 * strings. Totals::add takes each item's net and VAT from itemNet and itemVat into the running
 * sums, and into the per-rate slots that rateIndex finds. finish then forms the grand total,
 * passing it through otrekerekites only when the caller asks for cash rounding, which
 * cashRoundingApplies decides. Rates are matched by exact equality of doubles against the integer
 * rates.
 */
#include "invoicerules.h"

#include "report/format.h"
#include "ui/texts.h"

#include <cmath>

namespace invoicing {

int rateIndex(double rate)
{
    // Exact comparison: 27.0 finds index 3, while 27.5 or 26.9999 gives -1.
    for (int i = 0; i < int(kVatRates.size()); ++i)
        if (rate == kVatRates[i])
            return i;
    return -1;
}

QStringList rateTexts()
{
    QStringList texts;
    for (const int rate : kVatRates)
        texts << QString::number(rate);
    return texts;
}

QString baseColumn(int rate)
{
    return QStringLiteral("ALAP%1").arg(rate);
}

QString vatColumn(int rate)
{
    return QStringLiteral("afa%1").arg(rate);
}

QString grossColumn(int rate)
{
    return QStringLiteral("ossz%1").arg(rate);
}

QString vatLabel(double rate, const QString& zeroRateCode)
{
    if (rate == 0)
        return zeroRateCode;
    if (rateIndex(rate) < 0)
        return QString();
    // A field width of 2 pads with a space, so 5 becomes " 5%" and 27 becomes "27%"; the fraction
    // of the rate is dropped.
    return QStringLiteral("%1%").arg(int(rate), 2);
}

double itemNet(const Item& item)
{
    return item.unitPrice * item.quantity;
}

double itemVat(const Item& item)
{
    return item.rate * itemNet(item) / 100;
}

double itemGross(const Item& item)
{
    return itemNet(item) * (item.rate / 100 + 1);
}

double rateVat(int rate, double base)
{
    return rate == 0 ? 0.0 : base / 100 * rate;
}

double rateGross(int rate, double base)
{
    return rate == 0 ? base : base / 100 * (100 + rate);
}

void Totals::add(const Item& item)
{
    const double value = itemNet(item);
    const double tax = itemVat(item);
    // An item with an unlisted rate still counts in net and vat, so the per-rate bases may sum to
    // less than net.
    if (const int i = rateIndex(item.rate); i >= 0) {
        base[i] += value;
        vatByRate[i] += tax;
    }
    net += value;
    vat += tax;
}

void Totals::finish(bool cashRounding)
{
    const double gross = net + vat;
    grandTotal = cashRounding ? otrekerekites(gross) : gross;
}

double otrekerekites(double amount)
{
    if (amount == 0)
        return 0;
    // Works on the magnitude so negatives mirror positives: -1233.4 rounds to 1233, its last digit
    // 3 gives 1235, and -1235 is returned.
    const double whole = ui::roundHalfEven(std::fabs(amount), 0);
    const double tens = 10 * std::floor(whole / 10);
    const double last = whole - tens;
    double result = tens;
    // Last digits 8 and 9 go up to the next ten, 3 to 7 to the five, and 0 to 2 down: 1239 becomes
    // 1240 and 1237 becomes 1235.
    if (last >= 8)
        result = tens + 10;
    else if (last >= 3)
        result = tens + 5;
    return amount < 0 ? -result : result;
}

bool isCash(const QString& paymentMode)
{
    return paymentMode.startsWith(QLatin1Char('K'));
}

bool isPaid(const QDate& paymentDate, const QString& paymentMode)
{
    // Judged by the first character of the date's text; a cash payment mode counts as paid
    // whatever the date.
    return ui::dateText(paymentDate).startsWith(QLatin1Char('2')) || isCash(paymentMode);
}

bool cashRoundingApplies(shell::Series series, bool roundingOn, const QString& paymentMode)
{
    return series == shell::Series::Forint && roundingOn && isCash(paymentMode);
}

double roundingDifference(double net, double vat, double grandTotal)
{
    return ui::roundHalfEven(net + vat - grandTotal, 0);
}

PrintedAmount printedAmount(double total)
{
    // the figure's own rounding, read back from its digits
    const QString figure = report::formatNumber(total, QStringLiteral("0.00"));
    const bool negative = figure.startsWith(QLatin1Char('-'));
    const qsizetype point = figure.indexOf(QLatin1Char('.'));
    return {negative, figure.mid(negative ? 1 : 0, point - (negative ? 1 : 0)).toLongLong(), figure.mid(point + 1).toInt()};
}

double stornoQuantity(double quantity)
{
    return -quantity;
}

std::optional<QString> longNumberOnKeep(const QString& number, shell::Series series, const QString& siteCode,
                                        bool isNew, const QString& paymentMode, const QString& currentLongNumber)
{
    // nullopt tells the caller to keep the stored long number, which happens for a modified
    // non-cash invoice that already has one.
    if (!isNew && !isCash(paymentMode) && !currentLongNumber.isEmpty())
        return std::nullopt;
    return shell::longInvoiceNumber(number, series, siteCode);
}

} // namespace invoicing
