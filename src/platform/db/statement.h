#pragma once

#include <QHash>
#include <QList>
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

    // A statement once run is kept prepared for the next query of the same text; these are
    // dropped before the connection closes or its tables change.
    static void forgetPrepared();

private:
    int run(const QVariantList& values);     // binds and takes the first step; SQLite's result

    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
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

    // Runs one statement kept prepared by its text from one call to the next (with the queries'
    // statements), as Connection::exec runs it. False, having run nothing, for what it leaves to
    // Connection::query: a text that does not prepare, holds more than one statement or does not
    // bind, and a kept statement that no longer fits its tables.
    static bool execKept(const QString& sql, const QVariantList& values);

private:
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// Figures held in memory by rowid, for a statement that writes many rows at once to read through
// the SQL function row_value(rowid, n, other): the row's n-th figure, or `other` for a row without
// figures. They are there while the object lives, one set at a time; a statement that calls the
// function at another time fails.
class RowValues {
public:
    explicit RowValues(const QHash<qint64, QList<double>>& figures);
    ~RowValues();
    RowValues(const RowValues&) = delete;
    RowValues& operator=(const RowValues&) = delete;

    // Makes the function known to an open SQLite handle.
    static void registerFunction(sqlite3* handle);

private:
    const RowValues* m_previous;
    const QHash<qint64, QList<double>>& m_figures;
    friend struct RowValuesCall;
};

} // namespace db
