/*
 * Reads, for one key value, a fixed set of columns of one table into memory, each stored value
 * converted by its column's type as a dataset would read it. The SELECT is built and prepared
 * lazily against the connection's table info, then reused until the key column or the connection
 * handle changes. After read() the rows are walked with first()/next(), and the value accessors
 * find columns by case-insensitive name in the current row. InvoiceSource holds three such readers
 * (header, items, customer), with the series choosing the header and item tables.
 */
#include "invoicesource.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "shell/numbering.h"

#include <QSqlError>

namespace taxreport {

namespace {

using db::dateOfText;
using db::textIsTrue;

// A stored value as a dataset reads it from a column of this type.
QVariant readValue(db::ColumnType type, const QVariant& raw)
{
    // An invalid or NULL stored value reads as an invalid QVariant for every column type.
    if (!raw.isValid() || raw.isNull())
        return {};
    switch (type) {
    case db::ColumnType::Text:
    case db::ColumnType::Memo:
        return raw.toString();
    case db::ColumnType::Integer:
        return raw.toLongLong();
    case db::ColumnType::Float:
        return raw.toDouble();
    case db::ColumnType::Boolean:
        // Text-stored booleans go through textIsTrue; anything else counts as true when nonzero,
        // so a stored 2 reads as true.
        if (raw.typeId() == QMetaType::QString)
            return textIsTrue(raw.toString());
        return raw.toLongLong() != 0;
    case db::ColumnType::Date: {
        // Dates may be stored as text; one that does not parse reads as NULL, not as an invalid
        // QDate.
        const QDate d = dateOfText(raw);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    }
    // Reached only for a type value outside the listed cases; the raw value passes through
    // unchanged.
    return raw;
}

} // namespace

SourceRows::SourceRows(QString table, QStringList columns, QStringList order)
    : m_table(std::move(table)), m_columns(std::move(columns)), m_order(std::move(order))
{
    // Keys are lower-cased so later lookups ignore case; with a duplicate name, insert keeps the
    // later position.
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns.at(i).toLower(), i);
}

SourceRows::~SourceRows() = default;

void SourceRows::prepare(const QString& keyColumn)
{
    // checked against the table's columns, as a dataset checks them
    const db::TableInfo& info = db::Connection::tableInfo(m_table);
    // Throws db::Error naming the table and the column when the column is not in the table;
    // otherwise returns the stored column, whose own name spelling is what goes into the SQL.
    const auto column = [&](const QString& name) -> const db::ColumnInfo& {
        const int i = info.columnIndex(name);
        if (i < 0)
            throw db::Error(QStringLiteral("%1: nincs ilyen mező: %2").arg(m_table, name));
        return info.columns.at(i);
    };
    QStringList select, order;
    m_types.clear();
    // m_types is filled in m_columns order, so query column c and row position c share one type.
    for (const QString& c : m_columns) {
        const db::ColumnInfo& ci = column(c);
        select << db::Connection::quoted(ci.name);
        m_types << int(ci.type);
    }
    for (const QString& c : m_order)
        order << db::Connection::quoted(column(c).name);
    // rowid breaks ties after the order columns, so rows with equal order values still come back
    // in a fixed order.
    order << QStringLiteral("rowid");
    const db::ColumnInfo& key = column(keyColumn);
    m_keyType = int(key.type);
    m_keyWidth = key.width;
    // With columns KOD, NEV, order KOD and key column KOD this selects the two quoted columns
    // WHERE the quoted KOD = ? ORDER BY KOD, rowid.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=? ORDER BY %4")
                            .arg(select.join(QLatin1Char(',')), db::Connection::quoted(info.name), db::Connection::quoted(key.name),
                                 order.join(QLatin1Char(',')));
    auto q = std::make_unique<QSqlQuery>(db::Connection::database());
    // Forward-only, since each row is copied out exactly once.
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw db::Error(QStringLiteral("Hibás SQL utasítás: %1\n%2").arg(sql, q->lastError().text()));
    // Query, key column and handle are stored only after a successful prepare, so after a throw
    // the next read() prepares again.
    m_query = std::move(q);
    m_keyColumn = keyColumn;
    m_handle = db::Connection::handle();
}

void SourceRows::read(const QString& keyColumn, const QVariant& key)
{
    // Cleared before anything can fail or return, so a NULL key or a thrown error leaves no rows
    // from the previous key.
    m_rows.clear();
    m_pos = 0;
    if (!key.isValid() || key.isNull())
        return;
    // prepared again on another connection (a restored database is opened anew)
    if (!m_query || m_keyColumn != keyColumn || m_handle != db::Connection::handle())
        prepare(keyColumn);
    const db::ColumnInfo keyInfo{m_keyColumn, db::ColumnType(m_keyType), m_keyWidth};
    // The key is bound as the key column stores it (type and width), so the equality matches the
    // stored form.
    m_query->bindValue(0, db::Dataset::storeValue(keyInfo, key));
    if (!m_query->exec())
        throw db::Error(QStringLiteral("Adatbázis hiba: %1\n%2").arg(m_query->lastError().text(), m_query->lastQuery()));
    const int n = int(m_columns.size());
    while (m_query->next()) {
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c)
            row[c] = readValue(db::ColumnType(m_types.at(c)), m_query->value(c));
        m_rows.push_back(std::move(row));
    }
    // Releases the result set so the prepared statement can be executed again for the next key.
    m_query->finish();
}

bool SourceRows::first()
{
    m_pos = 0;
    return !m_rows.isEmpty();
}

bool SourceRows::next()
{
    // Stays on the last row and returns false there; on an empty set it returns false at once.
    if (m_pos + 1 >= m_rows.size())
        return false;
    ++m_pos;
    return true;
}

int SourceRows::index(const QString& column) const
{
    // An unknown column throws even when there are no rows.
    const int i = m_index.value(column.toLower(), -1);
    if (i < 0)
        throw db::Error(QStringLiteral("%1: nincs ilyen mező: %2").arg(m_table, column));
    return i;
}

QVariant SourceRows::value(const QString& column) const
{
    const int i = index(column);
    // With no rows (m_pos 0 of 0) every column reads as an invalid value.
    return m_pos < m_rows.size() ? m_rows.at(m_pos).at(i) : QVariant();
}

QString SourceRows::text(const QString& column) const
{
    return db::fieldText(value(column));
}

double SourceRows::number(const QString& column) const
{
    return value(column).toDouble();
}

QDate SourceRows::date(const QString& column) const
{
    const QVariant v = value(column);
    // Accepts a value already read as a QDate or falls back to parsing text.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return dateOfText(v);
}

InvoiceSource::InvoiceSource(bool foreign)
    : header(shell::headerTable(foreign ? shell::Series::Foreign : shell::Series::Forint),
             {QStringLiteral("KOD"), QStringLiteral("AVKOD"), QStringLiteral("kod_hosszu"), QStringLiteral("DATUM"),
              QStringLiteral("TELJ_DAT"), QStringLiteral("FIZ_HAT"), QStringLiteral("arfolyam"), QStringLiteral("devizakod"),
              QStringLiteral("FIZMOD"), QStringLiteral("SZAMLFT"), QStringLiteral("AFA_ERTEK")}),
      items(shell::itemTable(foreign ? shell::Series::Foreign : shell::Series::Forint),
            {QStringLiteral("KOD"), QStringLiteral("MEGYSEG"), QStringLiteral("KESZLET"), QStringLiteral("EGYSEGAR"),
             QStringLiteral("AFA"), QStringLiteral("NEV")},
            {QStringLiteral("KOD")}),
      customer(QStringLiteral("ugyfelek"),
               {QStringLiteral("KOD"), QStringLiteral("NEV1"), QStringLiteral("NEV2"), QStringLiteral("IRSZAM"),
                QStringLiteral("VAROS"), QStringLiteral("CIM"), QStringLiteral("ADOSZAM"), QStringLiteral("orszagkod")})
{
}

} // namespace taxreport
