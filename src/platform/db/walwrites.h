#pragma once

namespace db {

// Makes SQLite's default file layer one that gathers the frames a commit appends to the
// write-ahead log and hands them to the system in one write, instead of two writes for each
// page. They reach the file before the log is synced and before the commit is made visible to
// other connections, so a commit is as durable and as visible as before. Idempotent; to be
// called before the connection opens its file.
void useBatchedLogWrites();

} // namespace db
