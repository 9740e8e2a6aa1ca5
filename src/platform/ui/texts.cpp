/*
 * Formats and parses the dates and numbers the user sees and types, with a clock tests can pin.
 * Clock::now returns the fixed moment when one is set, else the system time, and today follows it.
 * plainNumberText checks the shape and normalises a typed number, parseNumberText converts that
 * plain text, and acceptNumberInput lets an edit hold only such texts or the prefixes leading to
 * them.
 */
#include "texts.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <optional>

namespace ui {

namespace {

std::optional<QDateTime>& fixed()
{
    static std::optional<QDateTime> value;
    return value;
}

} // namespace

QDateTime Clock::now()
{
    return fixed() ? *fixed() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::fix(const QDateTime& localNow)
{
    fixed() = localNow;
}

void Clock::unfix()
{
    fixed().reset();
}

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

QString dateTimeText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    const QTime t = moment.time();
    // Only an exact midnight, milliseconds included, drops the time; one millisecond past it shows
    // "00:00:00".
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0 && t.msec() == 0)
        return dateText(moment.date());
    return dateText(moment.date()) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
}

QString localTimeText(const QDateTime& moment)
{
    const QTime t = moment.time();
    return dateText(moment.date()) + QStringLiteral(". ") + QString::number(t.hour()) + QLatin1Char(':')
        + QStringLiteral("%1:%2").arg(t.minute(), 2, 10, QLatin1Char('0')).arg(t.second(), 2, 10, QLatin1Char('0'));
}

QDate parseDateText(const QString& text)
{
    const QString s = text.trimmed();
    // Tried in order, the first valid parse wins; the last format takes a date written with a
    // closing point.
    for (const char* format : {"yyyy.MM.dd", "yyyy.M.d", "yyyy-MM-dd", "yyyy.MM.dd."}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

double roundHalfEven(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    // Amounts come from decimal texts: treat what is within rounding noise of a half as a half.
    const double floorPart = std::floor(scaled);
    const double diff = scaled - floorPart;
    // The tolerance grows with the magnitude of scaled and never falls below 1e-9. Example: 0.125
    // with 2 decimals gives scaled 12.5, floor 12 is even, so 0.12; 3.5 with 0 decimals has odd
    // floor 3, so 4.
    const double eps = std::max(1e-9, std::fabs(scaled) * 8 * std::numeric_limits<double>::epsilon());
    double result;
    if (std::fabs(diff - 0.5) <= eps)
        result = std::fmod(floorPart, 2.0) == 0.0 ? floorPart : floorPart + 1.0;
    else
        result = std::round(scaled);
    return result / scale;
}

QString plainNumberText(const QString& text)
{
    QString s = text.trimmed();
    // Ordinary and no-break blanks are removed anywhere, so "1 234,5" becomes "1234.5".
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    // Takes "5", "5." and ".5"; a lone point or a lone sign fails.
    static const QRegularExpression shape(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!shape.match(s).hasMatch())
        return {};
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative || s.startsWith(QLatin1Char('+')))
        s.remove(0, 1);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? s : s.left(point);
    QString fraction = point < 0 ? QString() : s.mid(point + 1);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString plain = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        plain += QLatin1Char('.') + fraction;
    // No minus on zero: "-0,00" leaves whole and fraction empty, so "0" without a sign.
    return negative && plain != QLatin1String("0") ? QLatin1Char('-') + plain : plain;
}

std::optional<double> parseNumberText(const QString& text)
{
    const QString plain = plainNumberText(text);
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale always reads the point as the decimal separator, whatever the user's locale.
    const double value = QLocale::c().toDouble(plain, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

void acceptNumberInput(QLineEdit* edit, bool allowNegative)
{
    const QString sign = allowNegative ? QStringLiteral("[+-]?") : QString();
    // Blanks may appear only before the separator. An empty text, a lone sign or a lone separator
    // pass so typing can go on, though parseNumberText gives no value for them.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^") + sign + QStringLiteral("[0-9 ]*[.,]?[0-9]*$")), edit));
}

} // namespace ui
