/*
 * Runs SQL through the SQLite C API on Connection's handle. Statement prepares, binds and takes
 * its first step in the constructor, throwing Error on any failure. It then hands out rows one at
 * a time through next() and reads a column of the current row only when asked. Command prepares
 * once, and on each exec it resets, binds and steps, so one statement serves many sets of values.
 * Both bind through bind(), so values are stored the same way.
 */
#include "statement.h"

#include "connection.h"

#include <QDateTime>

#include <sqlite3.h>

namespace db {

namespace {

QString message(sqlite3* handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

// A value bound as Qt's SQLite driver binds it (so as Connection::query and exec bind it): a null
// text, byte array or date is NULL.
int bind(sqlite3_stmt* stmt, int i, const QVariant& v)
{
    // A value counts as NULL when the QVariant is invalid or null, or when it holds a null string
    // or byte array or an invalid date, time or date-time.
    bool null = !v.isValid() || v.isNull();
    switch (v.typeId()) {
    case QMetaType::QString:
        null = null || v.toString().isNull();
        break;
    case QMetaType::QByteArray:
        null = null || v.toByteArray().isNull();
        break;
    case QMetaType::QDate:
        null = null || !v.toDate().isValid();
        break;
    case QMetaType::QTime:
        null = null || !v.toTime().isValid();
        break;
    case QMetaType::QDateTime:
        null = null || !v.toDateTime().isValid();
        break;
    default:
        break;
    }
    if (null)
        return sqlite3_bind_null(stmt, i);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, i, v.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, i, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, i, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because bytes and text are
        // locals freed on return.
        return sqlite3_bind_blob(stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime: {
        // Text lengths are given in bytes: a 23-character timestamp is passed as 46.
        const QString text = v.toDateTime().toString(Qt::ISODateWithMs);
        return sqlite3_bind_text16(stmt, i, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QString text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return sqlite3_bind_text16(stmt, i, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    // Any other type, a QDate among them, is bound as the text QVariant::toString gives.
    default: {
        const QString text = v.toString();
        return sqlite3_bind_text16(stmt, i, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// The values bound to places 1, 2, ...; SQLite's result for the first that fails, else SQLITE_OK.
int bindAll(sqlite3_stmt* stmt, const QVariantList& values)
{
    // SQLite numbers parameters from 1, so values.at(0) goes to place 1.
    for (int i = 0; i < values.size(); ++i) {
        const int rc = bind(stmt, i + 1, values.at(i));
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace

Statement::Statement(const QString& sql, const QVariantList& values)
{
    sqlite3* handle = Connection::handle();
    // The handle's message is read before finalizing, so the text thrown is that of this failure.
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_stmt, nullptr) != SQLITE_OK) {
        const QString text = message(handle);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw Error(QStringLiteral("Hibás SQL utasítás: %1\n%2").arg(sql, text));
    }
    if (run(values) != SQLITE_OK) {
        const QString text = message(handle);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw Error(QStringLiteral("Adatbázis hiba: %1\n%2").arg(text, sql));
    }
}

int Statement::run(const QVariantList& values)
{
    if (const int rc = bindAll(m_stmt, values); rc != SQLITE_OK)
        return rc;
    // the first step runs the query, so that its errors are those of running it
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return rc;
    // The first row, if any, is now current; m_pending keeps whether there was one for next() to
    // report.
    m_pending = rc == SQLITE_ROW;
    return SQLITE_OK;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

bool Statement::next()
{
    // Example with two rows: the constructor stepped to row 1, so the first next() returns true
    // without stepping. The second steps to row 2. The third gets SQLITE_DONE and returns false,
    // and later calls return false without stepping.
    if (!m_started) {
        m_started = true;
        return m_pending;
    }
    if (!m_pending)
        return false;
    // an error past the first row ends the rows, as it does for a QSqlQuery
    m_pending = sqlite3_step(m_stmt) == SQLITE_ROW;
    return m_pending;
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool Statement::isText(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_TEXT;
}

QByteArray Statement::bytes(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        // Every integer comes back as qint64, whatever its stored size.
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_NULL:
        // NULL is a null QVariant typed QString, not an invalid one.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)), sqlite3_column_bytes(m_stmt, column));
    default: {
        // through SQLite's own conversion, as the driver reads it: bytes that are no UTF-8 read
        // the same
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(m_stmt, column));
        // sqlite3_column_bytes16 counts bytes, so dividing by sizeof(QChar) gives the character
        // count.
        return QString(text, sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(QChar)));
    }
    }
}

Command::Command(const QString& sql)
    : m_sql(sql)
{
    sqlite3* handle = Connection::handle();
    const int rc = sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = message(handle);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw Error(failureMessage(rc, QStringLiteral("Hibás SQL utasítás: %1\n%2").arg(sql, text)));
    }
}

Command::~Command()
{
    sqlite3_finalize(m_stmt);
}

void Command::exec(const QVariantList& values)
{
    sqlite3* handle = sqlite3_db_handle(m_stmt);
    // Reset and cleared first, so an unfinished run or values bound by the previous exec do not
    // carry over.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // Example: a statement with two places given three values throws here, before anything is
    // bound.
    if (values.size() != sqlite3_bind_parameter_count(m_stmt))
        throw Error(QStringLiteral("Adatbázis hiba: Parameter count mismatch\n%1").arg(m_sql));
    if (const int rc = bindAll(m_stmt, values); rc != SQLITE_OK)
        throw Error(failureMessage(rc, QStringLiteral("Adatbázis hiba: %1\n%2").arg(message(handle), m_sql)));
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The message is taken before the reset, so it is the step's own.
        const QString text = message(handle);
        sqlite3_reset(m_stmt);
        throw Error(failureMessage(rc, QStringLiteral("Adatbázis hiba: %1\n%2").arg(text, m_sql)));
    }
    // Resetting after success ends this run, which leaves the statement ready for the next exec.
    sqlite3_reset(m_stmt);
}

} // namespace db
