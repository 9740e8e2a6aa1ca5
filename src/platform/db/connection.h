#pragma once

#include "error.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

struct sqlite3;

namespace db {

// How a column's declared type is read and written.
enum class ColumnType { Text, Memo, Integer, Boolean, Date, Float };

struct ColumnInfo {
    QString name;           // as declared
    ColumnType type = ColumnType::Text;
    int width = 0;          // declared width in characters, 0 when unbounded
    int maxBytes() const { return width > 0 ? 4 * width : 0; }
};

struct TableInfo {
    QString name;                   // the table's name as stored
    QVector<ColumnInfo> columns;
    QHash<QString, int> index;      // lower-case column name -> position

    int columnIndex(const QString& column) const { return index.value(column.toLower(), -1); }
    bool hasColumn(const QString& column) const { return columnIndex(column) >= 0; }
};

// The one connection to the program's SQLite file.
class Connection {
public:
    // Opens the database file; throws db::Error when the file does not exist or cannot be opened.
    static void open(const QString& path);
    static void close();
    static bool isOpen();
    static QString path();
    static QSqlDatabase database();
    // The open connection's SQLite handle; throws db::Error when none is open.
    static sqlite3* handle();

    // One statement, committed at once (unless a Transaction is open); throws db::Error.
    static void exec(const QString& sql);
    static void exec(const QString& sql, const QVariantList& values);
    // A prepared, executed, forward-only query; throws db::Error.
    static QSqlQuery query(const QString& sql, const QVariantList& values = {});

    // The columns of a table, looked up without regard to case; throws db::Error for an unknown table.
    // The layout stays where it is while it is cached (other tables looked up later do not move it).
    static const TableInfo& tableInfo(const QString& table);
    // The same layout, kept alive for a holder that outlives the cache (a dataset).
    static std::shared_ptr<const TableInfo> sharedTableInfo(const QString& table);
    // Forgets the cached table layouts (after ALTER TABLE, CREATE TABLE, DROP TABLE).
    static void clearSchemaCache();

    // Quotes an identifier that has been checked against the schema.
    static QString quoted(const QString& identifier);
};

// Groups several writes into one commit; rolls back in its destructor unless commit() was called.
// Nested transactions become save points of the outer one.
class Transaction {
public:
    Transaction();
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    int m_level;
    bool m_done = false;
};

// The message for a failure of the open connection with SQLite's result code `code` (primary or
// extended): the full-disk message when a full disk caused it, else `fallback`.
QString failureMessage(int code, const QString& fallback);

// Reads the column type and width from a declared SQL type such as "VARCHAR(40)".
ColumnInfo columnFromDeclaration(const QString& name, const QString& declaredType);

// Cuts a text so that its UTF-8 form has at most maxBytes bytes, never inside a character.
QString cutToBytes(const QString& text, int maxBytes);

} // namespace db
