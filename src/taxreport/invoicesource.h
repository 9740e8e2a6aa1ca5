#pragma once

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

struct sqlite3;

namespace db {
struct ColumnInfo;
}

namespace taxreport {

// The rows of one table whose key column equals a value, read by a query that stays prepared from
// one invoice to the next, and their values as a dataset reads them. The invoice document needs a
// header, its items and its customer: a few columns each, never the whole table.
class SourceRows {
public:
    // order: the columns after the key's match ("KOD" or empty), rowid always last.
    SourceRows(QString table, QStringList columns, QStringList order = {});
    ~SourceRows();
    SourceRows(const SourceRows&) = delete;
    SourceRows& operator=(const SourceRows&) = delete;

    // Reads the rows whose key column equals key, as the key column stores it; none when the key
    // is null.
    void read(const QString& keyColumn, const QVariant& key);

    bool isEmpty() const { return m_rows.isEmpty(); }
    bool first();
    bool next();

    // Of the current row; NULL reads as an invalid value, "", 0 and an invalid date.
    QVariant value(const QString& column) const;
    QString text(const QString& column) const;
    double number(const QString& column) const;
    QDate date(const QString& column) const;

private:
    void prepare(const QString& keyColumn);
    int index(const QString& column) const;

    QString m_table;
    QStringList m_columns;
    QStringList m_order;
    QString m_keyColumn;
    sqlite3* m_handle = nullptr;        // the connection the query was prepared on
    std::unique_ptr<QSqlQuery> m_query;
    QVector<int> m_types;               // db::ColumnType of each column
    int m_keyType = 0;
    int m_keyWidth = 0;
    QHash<QString, int> m_index;        // lower-case column name -> position
    QVector<QVector<QVariant>> m_rows;
    int m_pos = 0;
};

// The columns the invoice document is built of: the header by the report row's invoice number, its
// items and its customer by the header, all by whole keys.
struct InvoiceSource {
    explicit InvoiceSource(bool foreign);
    SourceRows header;
    SourceRows items;
    SourceRows customer;
};

} // namespace taxreport
