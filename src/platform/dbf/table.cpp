/*
 * Gives a dBase file a current-row cursor with Browse, Edit and Insert states. m_rows lists the
 * record indexes not marked deleted, and m_pos indexes into it. The current row's bytes sit in
 * m_record: setValue edits them in place and post writes them to the file, while other rows are
 * read through a cache of raw records. Moving and appending first call checkBrowseMode, which
 * posts any pending edit, and listeners follow through scrolled, changed, stateChanged and
 * rowsReset.
 */
#include "table.h"

#include "error.h"

#include <QFileInfo>

#include <exception>

namespace dbf {

Table::Table(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path))
{
}

Table::~Table() = default;

void Table::setPath(const QString& path)
{
    close();
    m_path = path;
}

bool Table::exists() const
{
    return QFileInfo(m_path).isFile();
}

void Table::create(const QVector<Field>& fields)
{
    close();
    File::create(m_path, fields);
}

void Table::open()
{
    close();
    m_file.open(m_path);
    // If reading the live record list throws, the file is closed before the exception is rethrown.
    // The state stays Inactive, so the table is left closed.
    try {
        m_rows = m_file.liveRecords();
    } catch (...) {
        m_file.close();
        m_rows.clear();
        throw;
    }
    // The state turns Browse before rowsReset, so listeners see an open table when they reread.
    setState(State::Browse);
    m_eof = m_bof = m_rows.isEmpty();
    emit rowsReset();
    setPosition(m_rows.isEmpty() ? -1 : 0);
}

void Table::close()
{
    // On a closed table this does nothing, which lets open(), create() and setPath() call it
    // unconditionally.
    if (!isOpen())
        return;
    m_file.close();
    m_rows.clear();
    m_cache.clear();
    m_record.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    setState(State::Inactive);
    emit rowsReset();
}

void Table::flush()
{
    m_file.flush();
}

void Table::requireOpen() const
{
    if (!isOpen())
        throw Error(QStringLiteral("%1: a tábla nincs megnyitva.").arg(m_path));
}

int Table::col(const QString& field) const
{
    requireOpen();
    const int i = m_file.fieldIndex(field);
    if (i < 0)
        throw Error(QStringLiteral("%1: nincs ilyen mező: %2").arg(m_path, field));
    return i;
}

void Table::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QByteArray Table::recordAt(int index) const
{
    const int record = m_rows.at(index);
    auto it = m_cache.constFind(record);
    if (it == m_cache.constEnd()) {
        // At most 4096 records are cached, and the cache is emptied whole when full rather than
        // evicting one entry.
        if (m_cache.size() >= 4096)
            m_cache.clear();
        it = m_cache.insert(record, m_file.readRecord(record));
    }
    return *it;
}

void Table::loadBuffer()
{
    if (m_pos >= 0 && m_pos < m_rows.size())
        m_record = recordAt(m_pos);
    else
        m_record = m_file.encodeRecord({});
}

void Table::setPosition(int index)
{
    // The index is clamped: with 3 rows, 5 becomes 2 and -1 becomes 0. With no rows the position
    // is -1.
    m_pos = m_rows.isEmpty() ? -1 : qBound(0, index, int(m_rows.size()) - 1);
    loadBuffer();
    emit scrolled();
}

bool Table::first()
{
    checkBrowseMode();
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setPosition(0);
    return !m_rows.isEmpty();
}

bool Table::last()
{
    checkBrowseMode();
    m_eof = true;
    m_bof = m_rows.isEmpty();
    setPosition(m_rows.size() - 1);
    return !m_rows.isEmpty();
}

bool Table::next()
{
    checkBrowseMode();
    // At the last row this sets eof and keeps the position, without emitting scrolled.
    if (m_pos < 0 || m_pos >= m_rows.size() - 1) {
        m_eof = true;
        return false;
    }
    m_bof = m_eof = false;
    setPosition(m_pos + 1);
    return true;
}

bool Table::prior()
{
    checkBrowseMode();
    if (m_pos <= 0) {
        m_bof = true;
        return false;
    }
    m_bof = m_eof = false;
    setPosition(m_pos - 1);
    return true;
}

bool Table::moveTo(int index)
{
    // An out-of-range index returns false before checkBrowseMode, so a pending edit is not posted.
    if (index < 0 || index >= m_rows.size())
        return false;
    checkBrowseMode();
    m_bof = m_eof = false;
    setPosition(index);
    return true;
}

int Table::recNo() const
{
    // An inserted row has no record in the file yet, so it reports 0.
    if (m_state == State::Insert || m_pos < 0)
        return 0;
    return m_rows.at(m_pos) + 1;
}

int Table::recNoAt(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) + 1 : 0;
}

QVariant Table::valueAt(int index, const QString& field) const
{
    // The current row is read from the edit buffer, so views show unposted changes. An unknown
    // field throws even for an index with no row, because col() runs before the range test.
    if (index == m_pos && m_state != State::Insert)
        return value(field);
    const Field& f = m_file.fields().at(col(field));
    if (index < 0 || index >= m_rows.size())
        return {};
    return decodeValue(f, QByteArrayView(recordAt(index)).sliced(f.offset, f.length));
}

QVariant Table::value(const QString& field) const
{
    const Field& f = m_file.fields().at(col(field));
    return decodeValue(f, QByteArrayView(m_record).sliced(f.offset, f.length));
}

QString Table::text(const QString& field) const
{
    const QVariant v = value(field);
    return v.isValid() ? v.toString() : QString();
}

double Table::number(const QString& field) const
{
    return value(field).toDouble();
}

QDate Table::date(const QString& field) const
{
    return value(field).toDate();
}

bool Table::flag(const QString& field) const
{
    return value(field).toBool();
}

bool Table::isNull(const QString& field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

void Table::setValue(const QString& field, const QVariant& value)
{
    // col() runs first, so a closed table or an unknown field throws before the editing check.
    const int c = col(field);
    if (!isEditing())
        throw Error(QStringLiteral("%1: az adat nem szerkeszthető állapotban van.").arg(m_path));
    const Field& f = m_file.fields().at(c);
    // encodeValue runs before the buffer changes, so a value it rejects leaves the row as it was.
    m_record.replace(f.offset, f.length, encodeValue(f, value));
    emit changed();
}

void Table::append()
{
    requireOpen();
    checkBrowseMode();
    m_record = m_file.encodeRecord({});
    setState(State::Insert);
    emit changed();
}

void Table::appendRows(const QVector<QVariantList>& rows)
{
    requireOpen();
    checkBrowseMode();
    QVector<QByteArray> records;
    records.reserve(rows.size());
    // Encoding stops at the first row that throws. The rows encoded before it are still appended
    // in one write, and the exception is rethrown afterwards. With 5 rows and a bad third, 2 rows
    // are added and the table ends on the last of them.
    std::exception_ptr failure;
    try {
        for (const QVariantList& row : rows)
            records << m_file.encodeRecord(row);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!records.isEmpty()) {
        const int first = m_file.appendRecords(records);
        for (int i = 0; i < records.size(); ++i) {
            m_cache.insert(first + i, records.at(i));
            m_rows.push_back(first + i);
        }
        emit rowsReset();
        m_eof = m_bof = false;
        setPosition(m_rows.size() - 1);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void Table::edit()
{
    requireOpen();
    if (isEditing())
        return;
    if (m_pos < 0)
        throw Error(QStringLiteral("%1: nincs szerkeszthető sor.").arg(m_path));
    setState(State::Edit);
}

void Table::post()
{
    if (!isEditing())
        return;
    // An insert is appended, cached under its new record index and becomes the last row. An edit
    // overwrites its record in place and refreshes that cache entry.
    if (m_state == State::Insert) {
        const int index = m_file.appendRecord(m_record);
        m_cache.insert(index, m_record);
        m_rows.push_back(index);
        setState(State::Browse);
        emit rowsReset();
        m_eof = m_bof = false;
        setPosition(m_rows.size() - 1);
    } else {
        m_file.writeRecord(m_rows.at(m_pos), m_record);
        m_cache.insert(m_rows.at(m_pos), m_record);
        setState(State::Browse);
    }
}

void Table::cancel()
{
    if (!isEditing())
        return;
    setState(State::Browse);
    // The buffer is reloaded from the cache or the file, so the edits in m_record are dropped.
    // After an insert, the row at m_pos becomes current again.
    loadBuffer();
    emit changed();
}

void Table::checkBrowseMode()
{
    if (isEditing())
        post();
}

void Table::remove()
{
    requireOpen();
    // An unposted insert has no record to mark, so it is only cancelled.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_pos < 0)
        throw Error(QStringLiteral("%1: nincs törölhető sor.").arg(m_path));
    m_file.setDeleted(m_rows.at(m_pos), true);
    m_cache.remove(m_rows.at(m_pos));
    setState(State::Browse);
    m_rows.remove(m_pos);
    emit rowsReset();
    m_eof = m_bof = m_rows.isEmpty();
    // setPosition clamps, so the row after the removed one becomes current, or the new last row
    // when the last was removed: 4 rows at position 3 leave 3 rows at position 2.
    setPosition(m_pos);
}

void Table::zap()
{
    requireOpen();
    // A pending edit is dropped, not posted, since every record is about to be removed.
    if (isEditing())
        setState(State::Browse);
    m_file.zap();
    m_rows.clear();
    m_cache.clear();
    emit rowsReset();
    m_eof = m_bof = true;
    setPosition(-1);
}

} // namespace dbf
