#include "documenttexts.h"

namespace taxreport {

QString nck(double amount)
{
    QString text = QString::number(amount, 'f', 2);
    // what rounds to zero (-0.0, a sum's -2.8e-17, -0.004) has no sign
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0)
        text.remove(0, 1);
    return text.rightJustified(9, QLatin1Char(' '));
}

QString dtc(const QDate& date)
{
    return (date.isValid() ? date : QDate(1899, 12, 30)).toString(QStringLiteral("yyyy-MM-dd"));
}

QString xmlAllowed(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate()) {
            // a pair stays whole; a lone half is dropped
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                kept += c;
                kept += text.at(++i);
            }
            continue;
        }
        const char16_t u = c.unicode();
        if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xFFFD))
            kept += c;
    }
    return kept;
}

} // namespace taxreport
