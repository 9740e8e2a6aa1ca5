#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

struct sqlite3;

// The rows written through the connection, followed so that a dataset can re-read only the rows
// that changed since it read its ids instead of all of them.
namespace db::changes {

// Follows the writes on a handle the connection has just opened; nullptr when it closes.
void follow(sqlite3* handle);
// Whatever was read before now may have changed in a way that was not followed.
void forgetAll();
// A mark of the data as it is now.
quint64 mark();
// The rowids of `table` (its name as stored) inserted, updated or deleted through the connection
// since `mark`, unordered and possibly repeated. Nothing when that cannot be told: too many writes
// since, a rollback, a change of the schema, a commit of another connection, or a write that SQLite
// does not report row by row (a DELETE of a whole table).
std::optional<std::vector<qint64>> rowsSince(const QString& table, quint64 mark);

} // namespace db::changes
