#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A forward-only query on the connection's handle whose columns are read only when asked for: for
// passes over many rows that need few of their columns. Errors are reported as Connection::query
// reports them.
class Statement {
public:
    Statement(const QString& sql, const QVariantList& values = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool next();
    qint64 integer(int column) const;
    // What the value is stored as.
    bool isNull(int column) const;
    bool isText(int column) const;
    // The stored bytes of a text or a BLOB; empty for NULL.
    QByteArray bytes(int column) const;
    // The value as Qt's SQLite driver reads it.
    QVariant value(int column) const;

private:
    int run(const QVariantList& values);     // binds and takes the first step; SQLite's result

    sqlite3_stmt* m_stmt = nullptr;
    bool m_started = false;
    bool m_pending = false;     // the first row, stepped to when the query ran
};

// A statement that writes, prepared once and run once for each set of values (the rows of a save).
// Values are stored, and failures reported, as Connection::exec stores and reports them.
class Command {
public:
    explicit Command(const QString& sql);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void exec(const QVariantList& values);

private:
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

} // namespace db
