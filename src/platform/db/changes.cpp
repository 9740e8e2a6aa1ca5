#include "changes.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace db::changes {

namespace {

// Past this many rows written to one table its older entries are dropped.
constexpr std::size_t kLogLimit = 4096;

struct TableLog {
    std::vector<std::pair<quint64, qint64>> entries;    // sequence number, rowid
    quint64 lostUpTo = 0;                               // entries up to here were dropped
};

struct State {
    sqlite3* handle = nullptr;
    quint64 sequence = 0;           // one per row written
    quint64 unsureUpTo = 0;         // marks before this cannot be followed
    std::unordered_map<std::string, TableLog> tables;
    TableLog* lastLog = nullptr;    // the table written last, found without a lookup
    const std::string* lastName = nullptr;
    qint64 followed = 0;            // rows reported by the update hook
    qint64 followedAtSync = 0;
    qint64 totalAtSync = 0;
    int dataVersion = -1;
    int schemaVersion = -1;
};

State& state()
{
    static State s;
    return s;
}

void unsure()
{
    State& s = state();
    s.unsureUpTo = ++s.sequence;
    s.tables.clear();
    s.lastLog = nullptr;
    s.lastName = nullptr;
}

void onUpdate(void*, int, const char*, const char* table, sqlite3_int64 rowid)
{
    State& s = state();
    ++s.followed;
    if (!s.lastLog || std::strcmp(s.lastName->c_str(), table) != 0) {
        auto it = s.tables.try_emplace(std::string(table)).first;
        s.lastLog = &it->second;
        s.lastName = &it->first;
    }
    TableLog& log = *s.lastLog;
    if (log.entries.size() >= kLogLimit) {
        log.lostUpTo = s.sequence;
        log.entries.clear();
    }
    log.entries.emplace_back(++s.sequence, rowid);
}

void onRollback(void*)
{
    unsure();
}

int pragma(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

// Notices what the update hook does not report: commits of other connections, schema changes,
// and rows counted by SQLite but not reported one by one.
void sync()
{
    State& s = state();
    if (!s.handle)
        return;
    const qint64 total = sqlite3_total_changes64(s.handle);
    const int dataVersion = pragma(s.handle, "PRAGMA data_version");
    const int schemaVersion = pragma(s.handle, "PRAGMA schema_version");
    if (total - s.totalAtSync != s.followed - s.followedAtSync || dataVersion != s.dataVersion || dataVersion < 0
        || schemaVersion != s.schemaVersion || schemaVersion < 0)
        unsure();
    s.totalAtSync = total;
    s.followedAtSync = s.followed;
    s.dataVersion = dataVersion;
    s.schemaVersion = schemaVersion;
}

} // namespace

void follow(sqlite3* handle)
{
    State& s = state();
    s.handle = handle;
    unsure();
    s.dataVersion = s.schemaVersion = -1;
    if (!handle)
        return;
    sqlite3_update_hook(handle, onUpdate, nullptr);
    sqlite3_rollback_hook(handle, onRollback, nullptr);
    s.followed = s.followedAtSync = 0;
    s.totalAtSync = sqlite3_total_changes64(handle);
}

void forgetAll()
{
    unsure();
}

quint64 mark()
{
    sync();
    return state().sequence;
}

std::optional<std::vector<qint64>> rowsSince(const QString& table, quint64 mark)
{
    sync();
    State& s = state();
    if (!s.handle || mark < s.unsureUpTo)
        return std::nullopt;
    std::vector<qint64> rows;
    const auto it = s.tables.find(table.toStdString());
    if (it == s.tables.end())
        return rows;
    const TableLog& log = it->second;
    if (mark < log.lostUpTo)
        return std::nullopt;
    for (auto e = log.entries.rbegin(); e != log.entries.rend() && e->first > mark; ++e)
        rows.push_back(e->second);
    return rows;
}

} // namespace db::changes
