#pragma once

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace taxreport {

// Where the columns stand in the rows of one query: found by name once, then kept.
class QueryColumns {
public:
    int index(const QSqlRecord& record, const char* column) const;

private:
    mutable QHash<const char*, int> m_known;
};

// One row read by a query: columns by name in any case; NULL reads as "", 0 or no date.
class QueryRow {
public:
    QueryRow() = default;
    QueryRow(QSqlRecord record, const QueryColumns* columns) : m_record(std::move(record)), m_columns(columns) {}
    QVariant value(const char* column) const;
    QString text(const char* column) const;
    double number(const char* column) const;
    QDate date(const char* column) const;     // "yyyy-mm-dd" or "yyyy.mm.dd" as stored

private:
    QSqlRecord m_record;
    const QueryColumns* m_columns = nullptr;
};

// A statement of the program's own text, prepared once and run for many values; throws
// db::Error when it fails.
class PreparedQuery {
public:
    explicit PreparedQuery(const QString& sql);
    QSqlQuery& run(const QVariantList& values);
    bool next() { return m_query.next(); }
    QueryRow row() const { return QueryRow(m_query.record(), &m_columns); }

private:
    QSqlQuery m_query;
    QueryColumns m_columns;
};

} // namespace taxreport
