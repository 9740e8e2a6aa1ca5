/*
 * Adapts two kinds of rows to DataSource: DatasetSource passes each call on to a borrowed
 * db::Dataset, while RowsSource walks a list of value rows by position and finds fields by
 * case-insensitive name.
 */
#include "datasource.h"

#include "db/dataset.h"

namespace report {

void DatasetSource::first()
{
    m_dataset.first();
}

void DatasetSource::next()
{
    m_dataset.next();
}

bool DatasetSource::eof() const
{
    // An empty dataset counts as at eof whatever its own flag says.
    return m_dataset.eof() || m_dataset.isEmpty();
}

bool DatasetSource::hasField(const QString& name) const
{
    return m_dataset.hasField(name);
}

QVariant DatasetSource::value(const QString& name) const
{
    return m_dataset.isEmpty() ? QVariant() : m_dataset.value(name);
}

RowsSource::RowsSource(const QStringList& columns, QList<QVariantList> rows)
    : m_rows(std::move(rows))
{
    for (const QString& c : columns)
        m_columns << c.toCaseFolded();
    m_eof = m_rows.isEmpty();
}

void RowsSource::first()
{
    m_pos = 0;
    m_eof = m_rows.isEmpty();
}

void RowsSource::next()
{
    // At the last row the position stays put and only eof is set, so value() still reads that row.
    if (m_pos + 1 < m_rows.size())
        ++m_pos;
    else
        m_eof = true;
}

// A report asks for a field by name for every row: the names are compared folded without a
// folded copy of each.
int RowsSource::column(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (name.compare(m_columns.at(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool RowsSource::hasField(const QString& name) const
{
    return column(name) >= 0;
}

QVariant RowsSource::value(const QString& name) const
{
    const int c = column(name);
    // With no rows m_pos 0 equals the size, so every field reads as an invalid QVariant.
    if (c < 0 || m_pos >= m_rows.size())
        return {};
    return m_rows.at(m_pos).value(c);
}

} // namespace report
