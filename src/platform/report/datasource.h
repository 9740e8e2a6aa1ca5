#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace db {
class Dataset;
}

namespace report {

// Rows a band reads its [fields] from. The master data band walks its source
// with first/next until eof; other bands read the current row as it stands.
// Field names are matched without regard to case.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual bool hasField(const QString& name) const = 0;
    virtual QVariant value(const QString& name) const = 0;    // NULL as an invalid QVariant
};

// An open db::Dataset, with its filter and order as they stand. Walking it moves
// the dataset's current row.
class DatasetSource : public DataSource {
public:
    explicit DatasetSource(db::Dataset& dataset) : m_dataset(dataset) {}
    void first() override;
    void next() override;
    bool eof() const override;
    bool hasField(const QString& name) const override;
    QVariant value(const QString& name) const override;

private:
    db::Dataset& m_dataset;
};

// Rows held in memory: one value per column, in the order of the column names.
// After the last row the source is at eof and still reads the last row, as a
// dataset does.
class RowsSource : public DataSource {
public:
    RowsSource(const QStringList& columns, QList<QVariantList> rows);
    void first() override;
    void next() override;
    bool eof() const override { return m_eof; }
    bool hasField(const QString& name) const override;
    QVariant value(const QString& name) const override;
    int rowCount() const { return m_rows.size(); }

private:
    int column(const QString& name) const;     // -1 when none
    QStringList m_columns;      // case-folded
    QList<QVariantList> m_rows;
    int m_pos = 0;
    bool m_eof = true;
};

} // namespace report
