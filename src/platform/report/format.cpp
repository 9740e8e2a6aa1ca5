/*
 * Formats numbers by Delphi-style masks and dates by letter masks. A number mask is split at
 * unquoted semicolons into sections, each parsed into a NumberMask and cached per thread.
 * decimalDigits rounds the value's 15-significant-digit decimal form to a section's decimals, and
 * build joins sign, prefix, grouped integer digits, trimmed decimals and suffix. roundNumber
 * parses the same digits back into a double.
 */
#include "format.h"

#include <QHash>
#include <QVarLengthArray>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <string_view>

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
    // Starts with one empty section, so a mask without ';' gives one section and a trailing ';'
    // gives an empty one, which parsedMask treats as not given.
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
            // A '.' just before the first placeholder belongs to the number part, so ".00" keeps
            // its point.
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
        // Blanks join the number part only when a number character follows them: "### ##0" stays
        // whole, while the blank in "0.00 Ft" starts the suffix.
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
    // Integer digits are counted from the first '0' on, so "#,##0" gives intMin 1 and "00#" gives
    // 3. "0.0#" gives fracMin 1 and fracMax 2. Commas and blanks after the point do not turn on
    // grouping.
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

// |value| as decimal digits rounded to `decimals`, halves away from zero, from its value to 15
// significant digits: the integer digits (at least "0") and exactly `decimals` fraction digits.
struct Decimal {
    QVarLengthArray<char, 64> digits;
    qsizetype point = 0;     // where the fraction digits start

    std::string_view intPart() const { return {digits.constData(), size_t(point)}; }
    std::string_view fracPart() const { return {digits.constData() + point, size_t(digits.size() - point)}; }
    bool isZero() const { return std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c == '0'; }); }
};

// |value| to 15 significant digits in buf as d.dddddddddddddde[+-]xx (printf's "%.14e"); returns
// the decimal exponent.
int scientific(double value, char (&buf)[32])
{
    // With 14 fraction digits the text is d.dddddddddddddde±xx: the mantissa in buf[0..15], 'e' at
    // 16, the exponent's sign at 17 and its digits from 18.
    const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14).ptr;
    int exponent = 0;
    for (const char* p = buf + 18; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    return buf[17] == '-' ? -exponent : exponent;
}

Decimal decimalDigits(double value, int decimals)
{
    char buf[32];
    const int exponent = scientific(value, buf);

    Decimal out;
    QVarLengthArray<char, 64>& d = out.digits;
    d.append('0');      // room for a carry
    // point counts the digits before the decimal point. A negative exponent first lays down the
    // zeros after the point, a large one pads zeros after the 15 digits, and the final increment
    // takes in the carry slot. For 0.000123 this gives "0", "000", then its digits, with point 1.
    qsizetype point = exponent + 1;
    for (; point < 0; ++point)
        d.append('0');
    d.append(buf[0]);
    d.append(buf + 2, 14);
    while (d.size() - 1 < point)
        d.append('0');
    ++point;

    const qsizetype keep = point + decimals;
    if (keep < d.size()) {
        // Only the first dropped digit decides, and it is a digit of the 15-digit decimal form:
        // 1.005 reads 1.00500000000000, so 2 decimals give 1.01. A carry can reach the leading
        // '0', as when 9.996 becomes 10.00.
        const bool up = d[keep] >= '5';
        d.resize(keep);
        for (qsizetype i = keep - 1; up && i >= 0; --i) {
            if (d[i] != '9') {
                ++d[i];
                break;
            }
            d[i] = '0';
        }
    } else {
        d.insert(d.size(), keep - d.size(), '0');
    }
    qsizetype lead = 0;
    while (lead < point - 1 && d[lead] == '0')
        ++lead;
    d.remove(0, lead);
    out.point = point - lead;
    return out;
}

QString build(const NumberMask& m, bool minus, std::string_view intPart, std::string_view fracPart)
{
    if (!m.hasDigits)
        return m.prefix;
    // A lone zero counts as no integer digits, so intMin decides: 0.5 prints as ".50" with "#.00"
    // and as "0.50" with "0.00".
    if (intPart == "0")
        intPart = {};
    const qsizetype pad = std::max<qsizetype>(m.intMin - qsizetype(intPart.size()), 0);
    const qsizetype count = pad + qsizetype(intPart.size());
    // Decimals past fracMin are dropped only while they are zeros: "0.0#" prints 1.50 as "1.5" and
    // 1.00 as "1.0".
    while (qsizetype(fracPart.size()) > m.fracMin && fracPart.back() == '0')
        fracPart.remove_suffix(1);
    QString out;
    out.reserve(1 + m.prefix.size() + count * 4 / 3 + 1 + qsizetype(fracPart.size()) + m.suffix.size());
    if (minus)
        out += QLatin1Char('-');
    out += m.prefix;
    // With count 7, marks go before i = 1 and i = 4, giving 1 234 567.
    for (qsizetype i = 0; i < count; ++i) {
        // the group mark before each three digits from the right
        if (i > 0 && !m.group.isNull() && (count - i) % 3 == 0)
            out += m.group;
        out += QLatin1Char(i < pad ? '0' : intPart[size_t(i - pad)]);
    }
    if (!fracPart.empty()) {
        out += QLatin1Char('.');
        out += QLatin1StringView(fracPart.data(), qsizetype(fracPart.size()));
    }
    out += m.suffix;
    return out;
}

// The value's 15 significant digits in plain notation, without the trailing zeros of its decimals.
QString plainNumber(double value)
{
    char buf[32];
    // Taking 14 minus the exponent as the decimals keeps 15 significant digits: 1234.5 (exponent
    // 3) gets 11 and 0.000001 (exponent -6) gets 20. build then trims the trailing zeros, since
    // fracMin is 0.
    const Decimal digits = decimalDigits(value, std::max(0, 14 - scientific(value, buf)));
    NumberMask plain;
    plain.hasDigits = true;
    plain.intMin = 1;
    return build(plain, value < 0 && !digits.isZero(), digits.intPart(), digits.fracPart());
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
    // The cache is per thread and is cleared whole past 64 masks; the reference returned is used
    // before the next call can clear or grow it.
    thread_local QHash<QString, ParsedMask> cache;
    auto it = cache.constFind(mask);
    if (it == cache.constEnd()) {
        const QStringList parts = sections(mask);
        ParsedMask parsed;
        for (const QString& part : parts)
            parsed.sections << parseSection(part);
        // An empty second or third section counts as not given: "0;;-" has a zero section but no
        // negative one.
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
    if (!std::isfinite(value))
        return QString::number(value, 'g', 15);
    if (mask.isEmpty())
        return plainNumber(value);
    const ParsedMask& parsed = parsedMask(mask);
    // Without a negative section, a negative value uses the first section and build puts a '-' in
    // front, unless it rounds to zero: -0.004 with "0.00" prints "0.00".
    const bool negative = value < 0 && parsed.hasNegative;
    const NumberMask& m = parsed.sections.at(negative ? 1 : 0);
    const Decimal digits = decimalDigits(value, m.fracMax);
    const bool zero = digits.isZero();
    // The zero section is picked by the value after rounding to the chosen section's decimals, and
    // it is printed from 0 itself, with no sign.
    if (zero && parsed.hasZero) {
        const NumberMask& z = parsed.sections.at(2);
        const Decimal none = decimalDigits(0, z.fracMax);
        return build(z, false, none.intPart(), none.fracPart());
    }
    return build(m, value < 0 && !negative && !zero, digits.intPart(), digits.fracPart());
}

double roundNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // The rounded digits get their point back and from_chars parses them: 8830.125 with 2 decimals
    // gives "883013" with point 4, read as 8830.13. With 0 decimals no point is inserted.
    Decimal digits = decimalDigits(value, std::max(decimals, 0));
    if (digits.point < digits.digits.size())
        digits.digits.insert(digits.point, '.');
    double rounded = 0;
    // a value near the largest rounds beyond it
    if (std::from_chars(digits.digits.cbegin(), digits.digits.cend(), rounded).ec == std::errc::result_out_of_range)
        rounded = HUGE_VAL;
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
            // A quote without its closing mate makes the rest of the mask literal.
            const int close = mask.indexOf(c, i + 1);
            const int stop = close < 0 ? n : close;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        // Letters are taken in runs of one letter in any case: "yyy" or longer prints the
        // four-digit year, and "y" or "yy" prints its last two digits.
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
            // Any other run, separators and other letters included, is copied as it stands.
            out += mask.mid(i, run);
        }
        i += run;
    }
    return out;
}

} // namespace report
