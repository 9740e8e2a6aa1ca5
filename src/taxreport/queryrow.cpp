/*
 * Reads the columns of query rows by name and runs prepared statements that turn failures into
 * db::Error. A PreparedQuery owns one QSqlQuery and one QueryColumns cache, and each QueryRow it
 * hands out points at that cache, so the first row looks each column name up and later rows reuse
 * the position. A QueryRow without a cache looks the name up in its record on every read.
 */
#include "queryrow.h"

#include "db/connection.h"

#include <QSqlError>

namespace taxreport {

int QueryColumns::index(const QSqlRecord& record, const char* column) const
{
    // The cache is keyed by the name's pointer, not its text, so repeated use of the same literal
    // hits it. A name missing from the record is kept as -1, which reads as an empty value.
    const auto it = m_known.constFind(column);
    if (it != m_known.constEnd())
        return *it;
    const int i = record.indexOf(QLatin1String(column));
    m_known.insert(column, i);
    return i;
}

QVariant QueryRow::value(const char* column) const
{
    return m_columns ? m_record.value(m_columns->index(m_record, column)) : m_record.value(QLatin1String(column));
}

QString QueryRow::text(const char* column) const
{
    return value(column).toString();
}

double QueryRow::number(const char* column) const
{
    return value(column).toDouble();
}

QDate QueryRow::date(const char* column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // Only the first ten characters, the date part of a date-time text, are parsed: the ISO form
    // first, then the dotted form.
    const QString s = v.toString().trimmed().left(10);
    if (s.isEmpty())
        return {};
    const QDate d = QDate::fromString(s, Qt::ISODate);
    return d.isValid() ? d : QDate::fromString(s, QStringLiteral("yyyy.MM.dd"));
}

PreparedQuery::PreparedQuery(const QString& sql) : m_query(db::Connection::database())
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw db::Error(QStringLiteral("Hibás SQL utasítás: %1\n%2").arg(sql, m_query.lastError().text()));
}

QSqlQuery& PreparedQuery::run(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        throw db::Error(QStringLiteral("Adatbázis hiba: %1\n%2").arg(m_query.lastError().text(), m_query.lastQuery()));
    return m_query;
}

} // namespace taxreport
