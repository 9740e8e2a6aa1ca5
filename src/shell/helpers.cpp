/*
 * Small helpers for window fonts, number, date and unit texts, logo sizes, month periods and
 * amounts in Hungarian words. Only applyFontSize, internetnet_check and chosenMonth touch the
 * shared Globals; the rest work on their arguments alone. Failures come back as an empty
 * std::optional, an error dialog from chosenMonth, or a std::runtime_error from copy_file.
 */
#include "helpers.h"

#include "globals.h"
#include "report/format.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>
#include <QHash>

#include <cmath>
#include <stdexcept>

namespace shell {

void applyFontSize(QWidget* window, int smaller)
{
    // Example: font_size 10 with smaller 2 gives 8 points; an unset font_size or a result of 0 or
    // less leaves the font alone.
    const int size = globals().font_size - smaller;
    if (globals().font_size <= 0 || size <= 0)
        return;
    QFont f = window->font();
    f.setPointSize(size);
    window->setFont(f);
}

QString programVersion()
{
    return QStringLiteral(SZAMLAZO_VERSION);
}

QString amountText(double value)
{
    return report::formatNumber(value, QStringLiteral("### ### ##0.00"));
}

QString Me_Nav_Konv(const QString& unitName)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("Darab"), QStringLiteral("PIECE")},
        {QStringLiteral("Kilogramm"), QStringLiteral("KILOGRAM")},
        {QStringLiteral("Tonna"), QStringLiteral("TON")},
        {QStringLiteral("Kilowatt óra"), QStringLiteral("KWH")},
        {QStringLiteral("Nap"), QStringLiteral("DAY")},
        {QStringLiteral("Óra"), QStringLiteral("HOUR")},
        {QStringLiteral("Perc"), QStringLiteral("MINUTE")},
        {QStringLiteral("Hónap"), QStringLiteral("MONTH")},
        {QStringLiteral("Liter"), QStringLiteral("LITER")},
        {QStringLiteral("Kilométer"), QStringLiteral("KILOMETER")},
        {QStringLiteral("Köbméter"), QStringLiteral("CUBIC_METER")},
        {QStringLiteral("Méter"), QStringLiteral("METER")},
        {QStringLiteral("Folyóméter"), QStringLiteral("LINEAR_METER")},
        {QStringLiteral("Karton"), QStringLiteral("CARTON")},
        {QStringLiteral("Csomag"), QStringLiteral("PACK")},
    };
    // The lookup is exact and case-sensitive, so "darab" or any unlisted unit falls back to "OWN".
    return codes.value(unitName, QStringLiteral("OWN"));
}

namespace {

std::optional<int> logoSizeInRange(double mm)
{
    if (mm < 1 || mm > kLogoSizeMax)
        return std::nullopt;
    return int(mm);
}

} // namespace

std::optional<int> typedLogoSize(const QString& text)
{
    const std::optional<double> mm = ui::parseNumberText(text);
    // A typed size must be whole: "12" gives 12, "12.5" gives nothing.
    if (!mm || *mm != std::floor(*mm))
        return std::nullopt;
    return logoSizeInRange(*mm);
}

std::optional<int> storedLogoSize(const QString& text)
{
    const std::optional<double> mm = ui::parseNumberText(text);
    if (!mm)
        return std::nullopt;
    // Unlike a typed size, a stored one is rounded before the range check, so a stored fraction is
    // still accepted.
    return logoSizeInRange(ui::roundHalfEven(*mm, 0));
}

QString NowStringbe()
{
    return ui::localTimeText(ui::Clock::now());
}

QString datetostr_hosszu(const QDateTime& local)
{
    // The text is in UTC: with a local offset of +1 hour, 10:00 local time is written as 09:00.
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool internetnet_check()
{
    globals().internet_available = true;
    QCoreApplication::processEvents();
    return true;
}

std::optional<std::pair<QDate, QDate>> monthPeriod(const QString& year, int month)
{
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    const QDate first(y, month, 1);
    // Example: "2024" and month 2 give 2024-02-01 to 2024-02-29, the day before the next month's
    // first; a year that is not exactly four characters gives nothing.
    if (!ok || year.trimmed().size() != 4 || !first.isValid())
        return std::nullopt;
    return std::make_pair(first, first.addMonths(1).addDays(-1));
}

std::optional<std::pair<QDate, QDate>> chosenMonth(int index)
{
    // The index is zero-based, so 0 is January; an index outside 0..11 returns nothing silently, a
    // bad business year with an error dialog.
    const int month = index + 1;
    if (month < 1 || month > 12)
        return std::nullopt;
    const QString year = globals().current_year;
    const auto period = monthPeriod(year, month);
    if (!period)
        ui::Dialogs::error(QStringLiteral("Hibás üzleti év: %1").arg(year));
    return period;
}

QString pad_with_zeros(qint32 value, int width)
{
    QString s = QString::number(value);
    // The width is a minimum: 7 with width 3 gives "007", while 1234 with width 2 stays "1234".
    while (s.size() < width)
        s.prepend(QLatin1Char('0'));
    return s;
}

namespace {

// Digit words, place words and the endings of TIZen and HUSZon.
const char* const kWords[31] = {
    "", "EGY", "KETTŐ", "HÁROM", "NÉGY", "ÖT", "HAT", "HÉT", "NYOLC", "KILENC",
    "", "TIZ", "HUSZ", "HARMINC", "NEGYVEN", "ÖTVEN", "HATVAN", "HETVEN", "NYOLCVAN", "KILENCVEN",
    "", "", "száz", "ezer", "", "száz", "millió", "", "száz", "en", "on",
};

QString word(int i)
{
    // Index layout: 0..9 are the digit words, 10+d the tens word of digit d, 20+p the place word
    // of position p, and 29 and 30 the endings.
    return QString::fromUtf8(kWords[i]);
}

// Below one billion, digit by digit.
QString wordsOf(qint64 n)
{
    if (n == 0)
        return {};
    // Example: 1234 gives "EGYezerKETTŐszázHARMINCNÉGY", with the words joined without spaces.
    const QString digits = QString::number(n);
    QString result;
    bool groupHasDigit = false;
    for (int i = 0; i < digits.size(); ++i) {
        const int d = digits.at(i).digitValue();
        const int p = digits.size() - 1 - i;
        const int r = p % 3;
        if (r == 2)
            groupHasDigit = false;
        if (d != 0)
            groupHasDigit = true;
        result += word(r == 1 ? 10 + d : d);
        // TIZ and HUSZ take their ending only before a further nonzero digit: 15 gives "TIZenÖT",
        // 10 gives "TIZ".
        if (r == 1 && (d == 1 || d == 2) && i + 1 < digits.size() && digits.at(i + 1) != QLatin1Char('0'))
            result += word(d == 1 ? 29 : 30);
        // groupHasDigit is reset at each hundreds place, so an all-zero group adds no place word:
        // 1000000 gives "EGYmillió" with no "ezer".
        if (groupHasDigit)
            result += word(20 + p);
    }
    return result;
}

} // namespace

QString amount_in_words(double amount)
{
    QString result;
    if (std::signbit(amount)) {     // -0: a total below one forint
        result = QStringLiteral("mínusz");
        amount = -amount;
    }
    // Zero gives an empty text; 2500000000 gives "KETTŐmilliárdÖTszázmillió".
    const qint64 n = qint64(ui::roundHalfEven(amount, 0));
    constexpr qint64 billion = 1000000000;
    // The word table ends at millions: billions are written as their own number.
    if (n >= billion)
        return result + wordsOf(n / billion) + QStringLiteral("milliárd") + wordsOf(n % billion);
    return result + wordsOf(n);
}

// Any failure to open, read or write throws std::runtime_error naming the file; the QFile objects
// close both files as the exception leaves.
void copy_file(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("A fájl nem olvasható: %1").arg(source).toStdString());
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("A fájl nem írható: %1").arg(destination).toStdString());
    char buffer[2048];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            throw std::runtime_error(QStringLiteral("Olvasási hiba: %1").arg(source).toStdString());
        if (got == 0)
            break;
        const qint64 written = out.write(buffer, got);
        // a short write would leave a cut copy behind: report it
        if (written != got)
            throw std::runtime_error(QStringLiteral("Írási hiba: %1").arg(destination).toStdString());
    }
}

} // namespace shell
