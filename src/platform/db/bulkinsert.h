#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3_stmt;

namespace db {

// Many rows into one table with one prepared statement, bound straight on the connection's
// SQLite handle (Qt's per-value binding costs more than the insert itself). Values go in as
// Dataset::storeValue gives them; it runs inside the caller's Transaction.
class BulkInsert {
public:
    // columns are checked against the table's; throws db::Error
    BulkInsert(const QString& table, const QStringList& columns);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row, a value per column; throws db::Error with SQLite's message.
    void insert(const QVariantList& values);

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_columns = 0;
    QString m_table;
};

} // namespace db
