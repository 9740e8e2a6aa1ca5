/*
 * Inserts many rows into one table through a single prepared SQLite statement. The constructor
 * checks each column name against the table info and quotes the stored name. It then prepares an
 * INSERT with one ? per column. insert binds one row's values and steps the statement, reusing it
 * for every row, and the destructor finalizes it. Each failure throws Error with the table name in
 * the message.
 */
#include "bulkinsert.h"

#include "connection.h"

#include <sqlite3.h>

namespace db {

BulkInsert::BulkInsert(const QString& table, const QStringList& columns)
    : m_columns(int(columns.size()))
{
    const TableInfo& info = Connection::tableInfo(table);
    m_table = info.name;
    QStringList names, marks;
    for (const QString& c : columns) {
        const int i = info.columnIndex(c);
        if (i < 0)
            throw Error(QStringLiteral("A(z) %1 táblában nincs %2 oszlop.").arg(info.name, c));
        // The SQL uses the column name as the table info stores it, not as the caller spelled it.
        names << Connection::quoted(info.columns.at(i).name);
        marks << QStringLiteral("?");
    }
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Connection::quoted(info.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                               .toUtf8();
    sqlite3* db = Connection::handle();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        // Whatever prepare left is finalized and the pointer cleared, so the destructor does not
        // finalize it a second time.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw Error(QStringLiteral("%1: %2").arg(m_table, why));
    }
}

BulkInsert::~BulkInsert()
{
    sqlite3_finalize(m_statement);
}

void BulkInsert::insert(const QVariantList& values)
{
    // A reset lets the statement run again after the previous row, whether that row ended done or
    // failed; every column is rebound below.
    sqlite3_reset(m_statement);
    for (int i = 0; i < m_columns; ++i) {
        // Missing trailing values bind as NULL. With three columns and values {1, "a"}, the third
        // column gets NULL; SQLite parameters count from 1, hence i + 1.
        const QVariant v = i < values.size() ? values.at(i) : QVariant();
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_statement, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Bool:
                // A Bool binds as the integer 0 or 1.
                rc = sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float:
                rc = sqlite3_bind_double(m_statement, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since b lives only to the end of
                // this case.
                rc = sqlite3_bind_blob(m_statement, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString s = v.toString();
                // The length is in bytes, two per UTF-16 unit, so "abc" binds 6 bytes; the text is
                // copied for the same reason as the blob.
                rc = sqlite3_bind_text16(m_statement, i + 1, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw Error(QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE) {
        // The error message is read before the reset, so that the reset cannot replace it.
        const QString why = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
        sqlite3_reset(m_statement);
        throw Error(failureMessage(rc, QStringLiteral("%1: %2").arg(m_table, why)));
    }
}

} // namespace db
