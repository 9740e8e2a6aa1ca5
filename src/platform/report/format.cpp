#include "format.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace report {

namespace {

struct NumberMask {
    QString prefix;
    QString suffix;
    bool hasDigits = false;
    int intMin = 0;         // integer digits always printed
    int fracMin = 0;        // decimals always printed
    int fracMax = 0;        // decimals printed at most
    QChar group;            // null: no grouping
};

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

bool isNumberChar(QChar c)
{
    return isPlaceholder(c) || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Sections split at ';' outside quotes.
QStringList sections(const QString& mask)
{
    QStringList out{QString()};
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << QString();
            continue;
        }
        out.last() += c;
    }
    return out;
}

// Literal text of a mask piece: quotes removed, everything else as it stands.
QString literal(QStringView piece)
{
    QString out;
    QChar quote;
    for (QChar c : piece) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

NumberMask parseSection(const QString& s)
{
    NumberMask m;
    const int n = s.size();
    int start = -1;
    QChar quote;
    for (int i = 0; i < n && start < 0; ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (isPlaceholder(c)) {
            start = (i > 0 && s.at(i - 1) == QLatin1Char('.')) ? i - 1 : i;
        }
    }
    if (start < 0) {
        m.prefix = literal(s);
        return m;
    }
    int end = start;
    while (end < n) {
        if (isNumberChar(s.at(end))) {
            ++end;
            continue;
        }
        if (s.at(end) != QLatin1Char(' '))
            break;
        int k = end;
        while (k < n && s.at(k) == QLatin1Char(' '))
            ++k;
        if (k == n || !isNumberChar(s.at(k)))
            break;
        end = k;
    }
    m.hasDigits = true;
    m.prefix = literal(QStringView(s).left(start));
    m.suffix = literal(QStringView(s).mid(end));

    bool point = false;
    bool comma = false;
    bool blank = false;
    bool zeroSeen = false;
    for (int i = start; i < end; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('.')) {
            point = true;
        } else if (c == QLatin1Char(',')) {
            comma = comma || !point;
        } else if (c == QLatin1Char(' ')) {
            blank = blank || !point;
        } else if (!point) {
            zeroSeen = zeroSeen || c == QLatin1Char('0');
            if (zeroSeen)
                ++m.intMin;
        } else {
            ++m.fracMax;
            if (c == QLatin1Char('0'))
                m.fracMin = m.fracMax;
        }
    }
    // Hungarian readers take a comma for the decimal mark: every grouping prints a blank.
    if (blank || comma)
        m.group = QLatin1Char(' ');
    return m;
}

// |value| as decimal digits rounded to `decimals`, halves away from zero:
// the integer digits (at least "0") and exactly `decimals` fraction digits.
void decimalDigits(double value, int decimals, QString& intPart, QString& fracPart)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    QString digits = QString::fromLatin1(buf, 1) + QString::fromLatin1(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);
    int point = exponent + 1;
    if (point <= 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    digits.prepend(QLatin1Char('0'));     // room for a carry
    ++point;

    const int keep = point + decimals;
    if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        for (int i = keep - 1; up && i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
    } else {
        digits.append(QString(keep - digits.size(), QLatin1Char('0')));
    }
    intPart = digits.left(point);
    fracPart = digits.mid(point);
    int lead = 0;
    while (lead < intPart.size() - 1 && intPart.at(lead) == QLatin1Char('0'))
        ++lead;
    intPart.remove(0, lead);
}

bool allZero(const QString& a, const QString& b)
{
    for (QChar c : a + b)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

QString build(const NumberMask& m, bool minus, QString intPart, QString fracPart)
{
    if (!m.hasDigits)
        return m.prefix;
    if (intPart == QLatin1String("0"))
        intPart.clear();
    if (intPart.size() < m.intMin)
        intPart.prepend(QString(m.intMin - intPart.size(), QLatin1Char('0')));
    if (!m.group.isNull())
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, m.group);
    while (fracPart.size() > m.fracMin && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    QString out = minus ? QStringLiteral("-") : QString();
    out += m.prefix + intPart;
    if (!fracPart.isEmpty())
        out += QLatin1Char('.') + fracPart;
    return out + m.suffix;
}

} // namespace

namespace {

// A mask's sections parsed: positive, negative (when given), zero (when given).
struct ParsedMask {
    QList<NumberMask> sections;
    bool hasNegative = false;
    bool hasZero = false;
};

// A report prints thousands of values through a few masks: each is parsed once.
const ParsedMask& parsedMask(const QString& mask)
{
    thread_local QHash<QString, ParsedMask> cache;
    auto it = cache.constFind(mask);
    if (it == cache.constEnd()) {
        const QStringList parts = sections(mask);
        ParsedMask parsed;
        for (const QString& part : parts)
            parsed.sections << parseSection(part);
        parsed.hasNegative = parts.size() > 1 && !parts.at(1).isEmpty();
        parsed.hasZero = parts.size() > 2 && !parts.at(2).isEmpty();
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(mask, parsed);
    }
    return *it;
}

} // namespace

QString formatNumber(double value, const QString& mask)
{
    if (!std::isfinite(value) || mask.isEmpty())
        return QString::number(value, 'g', 15);
    const ParsedMask& parsed = parsedMask(mask);
    const bool negative = value < 0 && parsed.hasNegative;
    const NumberMask& m = parsed.sections.at(negative ? 1 : 0);
    QString intPart;
    QString fracPart;
    decimalDigits(value, m.fracMax, intPart, fracPart);
    const bool zero = allZero(intPart, fracPart);
    if (zero && parsed.hasZero) {
        const NumberMask& z = parsed.sections.at(2);
        decimalDigits(0, z.fracMax, intPart, fracPart);
        return build(z, false, intPart, fracPart);
    }
    return build(m, value < 0 && !negative && !zero, intPart, fracPart);
}

double roundNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    QString intPart;
    QString fracPart;
    decimalDigits(value, std::max(decimals, 0), intPart, fracPart);
    const double rounded = (fracPart.isEmpty() ? intPart : intPart + QLatin1Char('.') + fracPart).toDouble();
    return value < 0 ? -rounded : rounded;
}

QString formatDate(const QDate& date, const QString& mask)
{
    if (!date.isValid())
        return {};
    QString out;
    const int n = mask.size();
    for (int i = 0; i < n;) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = mask.indexOf(c, i + 1);
            const int stop = close < 0 ? n : close;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        int run = 1;
        while (i + run < n && mask.at(i + run).toLower() == lower)
            ++run;
        if (lower == QLatin1Char('y')) {
            out += run >= 3 ? QString::number(date.year()).rightJustified(4, QLatin1Char('0'))
                            : QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'));
        } else if (lower == QLatin1Char('m') || lower == QLatin1Char('d')) {
            const int part = lower == QLatin1Char('m') ? date.month() : date.day();
            // more than two letters print as two; "ddd" names are not supported
            out += run >= 2 ? QString::number(part).rightJustified(2, QLatin1Char('0')) : QString::number(part);
        } else {
            out += mask.mid(i, run);
        }
        i += run;
    }
    return out;
}

} // namespace report
