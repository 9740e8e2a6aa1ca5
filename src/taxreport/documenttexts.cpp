#include "documenttexts.h"

namespace taxreport {

QString nck(double amount)
{
    return QString::number(amount + 0.0, 'f', 2).rightJustified(9, QLatin1Char(' '));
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
