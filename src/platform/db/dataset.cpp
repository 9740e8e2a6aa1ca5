/*
 * Presents one table as a navigable cursor: the rowids of its rows, in the register's order, are
 * read whole by loadIds, while the rows themselves are read in blocks on demand into a cache keyed
 * by rowid. Edits go into a buffer for the current row, and post writes only the modified columns,
 * then patches the id list and cache in place instead of reading them again. refresh first tries
 * reloadChangedRows, which uses changes marks to fix only the rows written since, and reads all
 * ids again when it cannot. A filter or a calculated field reads the row under test through
 * m_peekRow or m_peekQuery, which value() consults before the buffer.
 */
#include "dataset.h"

#include "changes.h"
#include "collation.h"
#include "statement.h"

#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>

namespace db {

namespace {

// Rows a fetchBlock reads forward from the requested index, when the reading continues from a
// neighbour already cached.
constexpr int kBlockSize = 200;
// A jump to a row whose neighbours are not read yet (a search, a locate) reads this many rows around
// it: the rows a grid shows around its current row, not a whole block.
constexpr int kJumpBlockSize = 50;
// When the cache holds more rows than this, fetchBlock drops all of it before reading, so memory
// stays near this limit plus one block.
constexpr int kCacheLimit = 20000;
// A refresh re-reads up to this many written rows one by one; past it, all the ids.
constexpr std::size_t kChangedRowsLimit = 500;

// An ordered register's rows written since stay where they stand when each still stands between
// its neighbours in the order; a row that no longer belongs goes. False, the ids to be read again,
// when a row joined the register or one moved.
bool keepOrderedRows(QVector<qint64>& ids, int pos, const QString& table, const QString& orderBy,
                     const std::vector<qint64>& changed, const QSet<qint64>& shown)
{
    // where the written rows stand: most often the current row alone
    std::vector<int> held;
    // `changed` must be sorted and free of repeats, because the loop below looks rows up in it
    // with binary_search.
    if (changed.size() == 1 && pos >= 0 && pos < ids.size() && ids.at(pos) == changed.front()) {
        held.push_back(pos);
    } else {
        for (int i = 0; i < ids.size(); ++i)
            if (std::binary_search(changed.begin(), changed.end(), ids.at(i)))
                held.push_back(i);
    }
    // Every shown row must already be in `ids`. Fewer held positions than shown rows means a row
    // joined the register, and this function cannot place it.
    if (qsizetype(held.size()) < shown.size())
        return false;
    std::vector<int> kept;
    // The positions are walked from the highest down. Each removal shifts every later position by
    // one, and every position already kept is later, so each of them is decremented.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        if (shown.contains(ids.at(*it))) {
            kept.push_back(*it);
            continue;
        }
        ids.remove(*it);
        for (int& k : kept)
            --k;
    }
    // The counts can match while the rows differ: a held row was dropped and a shown row that is
    // not in `ids` was counted. Either way the ids must be read again.
    if (qsizetype(kept.size()) != shown.size())
        return false;

    // Each kept row is checked together with the rows on either side of it. Example: ids [5,9,3]
    // with row 9 kept at position 1 gives the probe [0,1,2].
    std::vector<int> probe;
    for (int i : kept)
        for (int j = i - 1; j <= i + 1; ++j)
            if (j >= 0 && j < ids.size())
                probe.push_back(j);
    std::sort(probe.begin(), probe.end());
    probe.erase(std::unique(probe.begin(), probe.end()), probe.end());
    // With one row or none, there is no order to check.
    if (probe.size() < 2)
        return true;
    // the same rows in the register's order, as SQLite sorts them
    try {
        QStringList marks;
        QVariantList args;
        for (int i : probe) {
            marks << QStringLiteral("?");
            args << ids.at(i);
        }
        Statement q(QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (%2)%3")
                        .arg(Connection::quoted(table), marks.join(QLatin1Char(',')), orderBy),
                    args);
        std::size_t n = 0;
        while (q.next()) {
            // SQLite must give the probed rows back in the sequence they hold in `ids`. In the
            // example, the order 5,3,9 fails at the second row, because row 9 moved past row 3.
            if (n >= probe.size() || q.integer(0) != ids.at(probe.at(n)))
                return false;
            ++n;
        }
        return n == probe.size();
    } catch (const Error&) {
        return false;
    }
}

} // namespace

// The table's layout is not fetched here. info() and open() fetch it the first time it is needed.
Dataset::Dataset(QString table, QObject* parent)
    : QObject(parent), m_table(std::move(table))
{
}

Dataset::~Dataset() = default;

// Fetches the layout lazily, and keeps it alive through the shared pointer even after the
// connection's cache is cleared.
const TableInfo& Dataset::info() const
{
    if (!m_info)
        m_info = Connection::sharedTableInfo(m_table);
    return *m_info;
}

// Returns -1 for a calculated field, and callers then evaluate the field instead of reading a
// stored value. Throws for any other unknown name.
int Dataset::col(const QString& column) const
{
    // a calculated field may stand in for a stored column of the same name
    if (!m_calculated.isEmpty() && m_calculated.contains(column.toLower()))
        return -1;
    const int i = info().columnIndex(column);
    if (i >= 0)
        return i;
    throw Error(QStringLiteral("%1: nincs ilyen mező: %2").arg(m_table, column));
}

bool Dataset::hasField(const QString& column) const
{
    return info().hasColumn(column) || m_calculated.contains(column.toLower());
}

// Reads a list such as "Name COLLATE MAGYAR; Code", separated by semicolons. Each column is stored
// with its declared spelling, and an unknown column or any other collation throws before m_order
// changes.
void Dataset::setOrder(const QString& columns)
{
    QStringList list;
    for (const QString& part : columns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString name = words.first();
        const int i = info().columnIndex(name);
        if (i < 0)
            throw Error(QStringLiteral("%1: nincs ilyen mező: %2").arg(m_table, name));
        // "column COLLATE MAGYAR": the names' alphabetical order, the only collation besides the bytes
        const bool collated = words.size() == 3 && words.at(1).compare(QLatin1String("COLLATE"), Qt::CaseInsensitive) == 0
                              && words.at(2).compare(QLatin1String(kNameCollation), Qt::CaseInsensitive) == 0;
        if (words.size() != 1 && !collated)
            throw Error(QStringLiteral("%1: hibás rendezés: %2").arg(m_table, part.trimmed()));
        list << (collated ? info().columns.at(i).name + QLatin1String(" COLLATE ") + QLatin1String(kNameCollation)
                          : info().columns.at(i).name);
    }
    // The same order leaves the ids as they are, so no re-read takes place.
    if (list == m_order)
        return;
    m_order = list;
    m_idsCurrent = false;
    if (isOpen())
        refresh();
}

void Dataset::setFilter(Predicate accept)
{
    m_filter = std::move(accept);
    m_idsCurrent = false;
    if (isOpen())
        refresh();
}

// The detail column is checked by col() before the master's signals are connected, so an unknown
// column throws without a connection being made.
void Dataset::setMaster(Dataset* master, const QString& masterColumn, const QString& column)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterColumn = masterColumn;
    m_detailColumn = column;
    m_idsCurrent = false;
    if (master) {
        col(column);
        connect(master, &Dataset::scrolled, this, &Dataset::onMasterScrolled);
        connect(master, &Dataset::afterPost, this, &Dataset::onMasterScrolled);
    }
    if (isOpen())
        refresh();
}

// A pending edit is posted first, because refresh and first would otherwise post it against the
// new master row.
void Dataset::onMasterScrolled()
{
    if (!isOpen())
        return;
    if (isEditing())
        post();
    refresh();
    first();
}

void Dataset::addCalculated(const QString& name, Compute compute)
{
    m_calculated.insert(name.toLower(), std::move(compute));
}

// The rowid always comes first, so every column c of the layout is read as query column c+1.
QString Dataset::selectList() const
{
    QStringList cols{QStringLiteral("rowid")};
    for (const auto& c : info().columns)
        cols << Connection::quoted(c.name);
    return cols.join(QLatin1Char(','));
}

// A closed or empty master, or a null key, gives the condition "0", which matches no rows. The key
// is bound in the form the detail column stores it, so that it compares equal to what post writes.
QString Dataset::condition(QVariantList& values) const
{
    if (!m_master)
        return {};
    const QVariant key = m_master->isOpen() && !m_master->isEmpty() ? m_master->value(m_masterColumn) : QVariant();
    if (!key.isValid() || key.isNull())
        return QStringLiteral("0");
    const ColumnInfo& c = info().columns.at(col(m_detailColumn));
    values << storeValue(c, key);
    return QStringLiteral("%1=?").arg(Connection::quoted(c.name));
}

QString Dataset::baseWhere(QVariantList& values) const
{
    const QString c = condition(values);
    return c.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c;
}

// The rowid is added last as a tiebreaker, so the order is total. The split at the first space
// quotes only the column name and keeps any " COLLATE MAGYAR" after it as it stands.
QString Dataset::orderBy() const
{
    QStringList parts;
    for (const QString& c : m_order) {
        const qsizetype space = c.indexOf(QLatin1Char(' '));
        parts << (space < 0 ? Connection::quoted(c) : Connection::quoted(c.left(space)) + c.mid(space));
    }
    parts << QStringLiteral("rowid");
    return QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(','));
}

// The rows it reads have nothing appended by post, so m_appended starts again at zero.
void Dataset::loadIds()
{
    invalidateCaches();
    m_ids.clear();
    m_idsCurrent = false;
    m_appended = 0;
    QVariantList values;
    const QString where = baseWhere(values);
    const QString table = Connection::quoted(info().name);
    // Only an unfiltered read records the condition and the change mark. A filtered read leaves
    // m_idsCurrent false, so its refreshes always read everything again.
    if (!m_filter) {
        m_loadedWhere = where;
        m_loadedValues = values;
        // The mark is taken before the ids are read, so a later rowsSince reports every write that
        // the ids do not reflect.
        const quint64 mark = changes::mark();
        // Without an order of its own, "+rowid" lets SQLite read the rowids from the table's smallest
        // index and sort them, instead of reading every page of the table (the forint register of
        // 300 000 invoices opened in 0.41 s with the table read, under 0.2 s with the index).
        const QString order = m_order.isEmpty() ? QStringLiteral(" ORDER BY +rowid") : orderBy();
        // Without an order of its own, the ids come out in ascending rowid order, and
        // reloadChangedRows relies on this when it places rows with lower_bound.
        Statement q(QStringLiteral("SELECT rowid FROM %1%2%3").arg(table, where, order), values);
        while (q.next())
            m_ids.push_back(q.integer(0));
        m_changeMark = mark;
        m_idsCurrent = true;
        return;
    }
    // A filter reads only the columns it asks for, straight from the query.
    Statement q(QStringLiteral("SELECT %1 FROM %2%3%4").arg(selectList(), table, where, orderBy()), values);
    // While the filter runs, value() reads the candidate row straight from this statement. The
    // pointer is cleared on every exit, because it points at a local object.
    m_peekQuery = &q;
    try {
        while (q.next()) {
            if (m_filter(*this))
                m_ids.push_back(q.integer(0));
        }
    } catch (...) {
        m_peekQuery = nullptr;
        throw;
    }
    m_peekQuery = nullptr;
}

bool Dataset::reloadChangedRows()
{
    // Returns false whenever the ids must be read whole again; the caller then runs loadIds.
    if (!m_idsCurrent || m_filter)
        return false;
    QVariantList values;
    const QString where = condition(values);
    // A different master key, or a changed condition, means other rows belong in the register, so
    // the written rows alone cannot tell what changed.
    if ((where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) != m_loadedWhere || values != m_loadedValues)
        return false;
    const quint64 mark = changes::mark();
    std::optional<std::vector<qint64>> changed = changes::rowsSince(info().name, m_changeMark);
    // Too many written rows make one-by-one patching cost more than reading all the ids.
    if (!changed || changed->size() > kChangedRowsLimit)
        return false;
    // Nothing was written, so only the mark advances.
    if (changed->empty()) {
        m_changeMark = mark;
        return true;
    }
    // Rows a post appended stand at the end, out of the register's order: all ids are read.
    const bool ordered = !m_order.isEmpty();
    if (ordered && m_appended > 0)
        return false;
    std::sort(changed->begin(), changed->end());
    changed->erase(std::unique(changed->begin(), changed->end()), changed->end());
    // Each row appended by post since the ids were read must be among the written rows. The tail
    // is rebuilt from those rows below, so one missing from them would be lost.
    for (int i = int(m_ids.size()) - m_appended; i < m_ids.size(); ++i)
        if (!std::binary_search(changed->begin(), changed->end(), m_ids.at(i)))
            return false;

    // which of them the dataset shows now; an error leaves it to the reading of all ids
    QSet<qint64> shown;
    try {
        QStringList marks;
        QVariantList args;
        for (qint64 rowId : *changed) {
            marks << QStringLiteral("?");
            args << rowId;
        }
        // The condition's own values come after the rowids, matching the placeholder order of "IN
        // (...) AND (condition)".
        args += values;
        Statement q(QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (%2)%3")
                        .arg(Connection::quoted(info().name), marks.join(QLatin1Char(',')),
                             where.isEmpty() ? QString() : QStringLiteral(" AND (") + where + QLatin1Char(')')),
                        args);
        while (q.next())
            shown.insert(q.integer(0));
    } catch (const Error&) {
        return false;
    }

    if (ordered) {
        if (!keepOrderedRows(m_ids, m_pos, info().name, orderBy(), *changed, shown))
            return false;
        // The written rows are dropped from the cache so that their new contents are read. The
        // fold cache is cleared because positions or values may have moved.
        for (qint64 rowId : *changed)
            m_cache.remove(rowId);
        m_foldCache.clear();
        m_changeMark = mark;
        return true;
    }

    // rows appended by posts are placed among the others by their ids
    m_ids.resize(m_ids.size() - m_appended);
    m_appended = 0;
    // In rowid order, a written row that is no longer shown is removed and a newly shown one is
    // inserted at its sorted place. Rows appended by post come back through this path, because
    // they are among the written rows.
    for (qint64 rowId : *changed) {
        m_cache.remove(rowId);
        const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), rowId);
        const bool held = at != m_ids.end() && *at == rowId;
        if (held && !shown.contains(rowId))
            m_ids.erase(at);
        else if (!held && shown.contains(rowId))
            m_ids.insert(at, rowId);
    }
    m_foldCache.clear();
    m_changeMark = mark;
    return true;
}

// Saves and restores m_peekRow, so the filter can run while another row is already being peeked.
bool Dataset::acceptRow(const Row& row) const
{
    if (!m_filter)
        return true;
    const Row* saved = m_peekRow;
    m_peekRow = &row;
    bool ok = false;
    try {
        ok = m_filter(*this);
    } catch (...) {
        m_peekRow = saved;
        throw;
    }
    m_peekRow = saved;
    return ok;
}

void Dataset::invalidateCaches()
{
    m_cache.clear();
    m_foldCache.clear();
}

// Reads the rows around `index` that are not cached yet. Rows that no longer exist are simply left
// out, and the caller sees them as missing.
void Dataset::fetchBlock(int index) const
{
    const auto cached = [this](int i) { return i >= 0 && i < m_ids.size() && m_cache.contains(m_ids.at(i)); };
    int start = index;
    int end = std::min<int>(m_ids.size(), index + kBlockSize);
    // A jump (neither neighbour cached) reads a window centred on the row instead. Example: index
    // 1000 reads rows 975 to 1024.
    if (index > 0 && !cached(index - 1) && !cached(index + 1)) {
        start = std::max(0, index - kJumpBlockSize / 2);
        end = std::min<int>(m_ids.size(), start + kJumpBlockSize);
    }
    if (m_cache.size() > kCacheLimit)
        m_cache.clear();
    // the ids as one JSON array, so that the statement is short whatever their number
    QByteArray list;
    for (int i = start; i < end; ++i) {
        if (m_cache.contains(m_ids.at(i)))
            continue;
        list += list.isEmpty() ? '[' : ',';
        list += QByteArray::number(m_ids.at(i));
    }
    if (list.isEmpty())
        return;
    list += ']';
    // One JSON text is bound through json_each, so the statement has one parameter however many
    // ids it carries.
    Statement q(QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (SELECT value FROM json_each(?))")
                    .arg(selectList(), Connection::quoted(info().name)),
                {QString::fromLatin1(list)});
    const auto& cols = info().columns;
    while (q.next()) {
        Row row(cols.size());
        for (int c = 0; c < cols.size(); ++c)
            row[c] = readValue(cols.at(c), q.value(c + 1));
        m_cache.insert(q.integer(0), row);
    }
}

// The pointer points into m_cache, and a later fetchBlock or insert may move or drop that row, so
// callers copy the row or use it at once.
const Dataset::Row* Dataset::cachedRow(int index) const
{
    if (index < 0 || index >= m_ids.size())
        return nullptr;
    auto it = m_cache.constFind(m_ids.at(index));
    if (it == m_cache.constEnd()) {
        fetchBlock(index);
        it = m_cache.constFind(m_ids.at(index));
        if (it == m_cache.constEnd())
            return nullptr;     // deleted behind our back
    }
    return &*it;
}

// With no current row, the buffer becomes a row of empty values, and any pending modifications are
// forgotten.
void Dataset::loadBuffer()
{
    const Row* row = cachedRow(m_pos);
    if (row)
        m_buffer = *row;
    else
        m_buffer = Row(info().columns.size());
    m_modified = QBitArray(info().columns.size());
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// Clamps `index` to the rows (-1 when there are none) and loads the buffer. scrolled is also what
// makes a detail dataset refresh.
void Dataset::setPosition(int index)
{
    m_pos = m_ids.isEmpty() ? -1 : std::clamp(index, 0, int(m_ids.size()) - 1);
    loadBuffer();
    emit scrolled();
    emit changed();
}

void Dataset::open()
{
    if (isOpen())
        return;
    // The layout is fetched again on each open, so a table altered while the dataset was closed
    // shows its new columns.
    m_info = Connection::sharedTableInfo(m_table);
    loadIds();
    m_state = State::Browse;
    m_eof = m_bof = m_ids.isEmpty();
    emit stateChanged(m_state);
    emit rowsReset();
    setPosition(0);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    m_ids.clear();
    m_idsCurrent = false;
    m_appended = 0;
    m_pos = -1;
    m_buffer.clear();
    invalidateCaches();
    m_info.reset();
    m_eof = m_bof = true;
    setState(State::Inactive);
    emit rowsReset();
}

// Posts any pending edit, then keeps the same row current by its id. The old position is tried
// first to avoid a linear search. If the row is gone, the old position, clamped to the rows, stays
// current.
void Dataset::refresh()
{
    if (!isOpen())
        return;
    checkBrowseMode();
    const qint64 current = id();
    const int oldPos = m_pos;
    if (!reloadChangedRows())
        loadIds();
    emit rowsReset();
    // id() gives 0 when there is no current row, and then no search is made.
    int found = -1;
    if (current)
        found = oldPos >= 0 && oldPos < m_ids.size() && m_ids.at(oldPos) == current ? oldPos : int(m_ids.indexOf(current));
    m_eof = m_bof = m_ids.isEmpty();
    setPosition(found >= 0 ? found : oldPos);
}

void Dataset::checkBrowseMode()
{
    if (isEditing())
        post();
}

bool Dataset::first()
{
    checkBrowseMode();
    m_bof = true;
    m_eof = m_ids.isEmpty();
    setPosition(0);
    return !m_ids.isEmpty();
}

bool Dataset::last()
{
    checkBrowseMode();
    m_eof = true;
    m_bof = m_ids.isEmpty();
    setPosition(m_ids.size() - 1);
    return !m_ids.isEmpty();
}

bool Dataset::next()
{
    checkBrowseMode();
    // At the last row, or with no rows, only m_eof is set, and the position stays where it was.
    if (m_pos < 0 || m_pos >= m_ids.size() - 1) {
        m_eof = true;
        return false;
    }
    m_bof = false;
    m_eof = false;
    setPosition(m_pos + 1);
    return true;
}

bool Dataset::prior()
{
    checkBrowseMode();
    if (m_pos <= 0) {
        m_bof = true;
        return false;
    }
    m_bof = false;
    m_eof = false;
    setPosition(m_pos - 1);
    return true;
}

bool Dataset::moveTo(int index)
{
    // The range is checked before checkBrowseMode, so an index outside the rows leaves a pending
    // edit unposted.
    if (index < 0 || index >= m_ids.size())
        return false;
    checkBrowseMode();
    m_bof = m_eof = false;
    setPosition(index);
    return true;
}

bool Dataset::moveToId(qint64 rowId)
{
    const int i = int(m_ids.indexOf(rowId));
    return i >= 0 && moveTo(i);
}

// Moves to the first row, in the register's order, whose value starts with `text`, with case
// folded on both sides.
bool Dataset::locate(const QString& column, const QString& text)
{
    const int c = col(column);
    const QString wanted = text.toCaseFolded();
    // A calculated field has no stored column to query, so each row is evaluated in turn through
    // the cache.
    if (c < 0) {
        for (int i = 0; i < m_ids.size(); ++i)
            if (valueAt(i, column).toString().toCaseFolded().startsWith(wanted))
                return moveTo(i);
        return false;
    }
    checkBrowseMode();
    auto it = m_foldCache.find(c);
    if (it == m_foldCache.end()) {
        // One pass over the column, kept until the rows change.
        QHash<qint64, QString> byId;
        QVariantList values;
        const QString where = baseWhere(values);
        // The query uses only the base condition, not the filter. Mapping its result through m_ids
        // keeps only the rows the dataset shows, and a row the query missed folds to an empty
        // text.
        QSqlQuery q = Connection::query(QStringLiteral("SELECT rowid,%1 FROM %2%3")
                                            .arg(Connection::quoted(info().columns.at(c).name),
                                                 Connection::quoted(info().name), where),
                                        values);
        byId.reserve(m_ids.size());
        while (q.next())
            byId.insert(q.value(0).toLongLong(), readValue(info().columns.at(c), q.value(1)).toString().toCaseFolded());
        QVector<QString> folded;
        folded.reserve(m_ids.size());
        for (qint64 rowId : m_ids)
            folded.push_back(byId.value(rowId));
        it = m_foldCache.insert(c, folded);
    }
    const QVector<QString>& folded = *it;
    for (int i = 0; i < folded.size(); ++i)
        if (folded.at(i).startsWith(wanted))
            return moveTo(i);
    return false;
}

// Matches the value in its stored form, so that it compares as SQLite compares it, then picks the
// first hit in the register's order. Hits the filter hides are never chosen.
bool Dataset::locateExact(const QString& column, const QVariant& value)
{
    const int c = col(column);
    if (c < 0) {
        for (int i = 0; i < m_ids.size(); ++i)
            if (valueAt(i, column) == value)
                return moveTo(i);
        return false;
    }
    const ColumnInfo& ci = info().columns.at(c);
    QVariantList values;
    QString where = baseWhere(values);
    where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    where += Connection::quoted(ci.name) + QStringLiteral("=?");
    values << storeValue(ci, value);
    Statement q(QStringLiteral("SELECT rowid FROM %1%2").arg(Connection::quoted(info().name), where), values);
    QSet<qint64> hits;
    while (q.next())
        hits.insert(q.integer(0));
    if (hits.isEmpty())
        return false;
    // A single hit is looked up directly, instead of being tested against every id.
    if (hits.size() == 1) {
        const qsizetype i = m_ids.indexOf(*hits.cbegin());
        return i >= 0 && moveTo(int(i));
    }
    for (int i = 0; i < m_ids.size(); ++i)
        if (hits.contains(m_ids.at(i)))
            return moveTo(i);
    return false;
}

// Turns a stored value into its column's in-memory type. NULL gives an invalid QVariant, and so
// does a date text that cannot be read.
QVariant Dataset::readValue(const ColumnInfo& c, const QVariant& raw)
{
    if (!raw.isValid() || raw.isNull())
        return {};
    switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        return raw.toString();
    case ColumnType::Integer:
        return raw.toLongLong();
    case ColumnType::Float:
        return raw.toDouble();
    case ColumnType::Boolean:
        if (raw.typeId() == QMetaType::QString)
            return textIsTrue(raw.toString());
        return raw.toLongLong() != 0;
    case ColumnType::Date: {
        const QDate d = dateOfText(raw);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    }
    return raw;
}

// The inverse of readValue. A blank text in a number column becomes NULL rather than 0, a text is
// cut to its width's bytes (4 per character), and a date is stored as ISO text when it reads as
// "yyyy.MM.dd" or ISO, NULL otherwise.
QVariant Dataset::storeValue(const ColumnInfo& c, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (c.type) {
    case ColumnType::Text:
        return cutToBytes(v.toString(), c.maxBytes());
    case ColumnType::Memo:
        return v.toString();
    case ColumnType::Integer:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return {};
        return v.toLongLong();
    case ColumnType::Float:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return {};
        return v.toDouble();
    case ColumnType::Boolean:
        if (v.typeId() == QMetaType::QString)
            return textIsTrue(v.toString()) ? 1 : 0;
        return v.toBool() ? 1 : 0;
    case ColumnType::Date: {
        QDate d;
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else {
            const QString s = v.toString().trimmed();
            d = QDate::fromString(s, QStringLiteral("yyyy.MM.dd"));
            if (!d.isValid())
                d = QDate::fromString(s, Qt::ISODate);
        }
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    }
    return v;
}

// Reads from the peeked row first, then the peeked query, then the edit buffer, so a filter or a
// calculated field sees the row under test. An empty buffer (closed dataset) gives an invalid
// QVariant.
QVariant Dataset::value(const QString& column) const
{
    const int c = col(column);
    if (c < 0)
        return m_calculated.value(column.toLower())(*this);
    if (m_peekRow)
        return m_peekRow->at(c);
    if (m_peekQuery)
        return readValue(info().columns.at(c), m_peekQuery->value(c + 1));
    if (c >= m_buffer.size())
        return {};
    return m_buffer.at(c);
}

// Only "1", "true", "t", "y" and "yes" are true, in any case and with surrounding spaces ignored.
// Any other text is false.
bool textIsTrue(const QString& s)
{
    const QString t = s.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t")
        || t == QLatin1String("y") || t == QLatin1String("yes");
}

QDate dateOfText(const QVariant& raw)
{
    const QString s = raw.toString().trimmed();
    if (s.isEmpty())
        return {};
    // Only the first ten characters are read, so a time that follows the date is ignored. ISO is
    // tried before the dotted form.
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(s.left(10), QStringLiteral("yyyy.MM.dd"));
    return d;
}

// Dates show in the dotted form, and booleans as "True" or "False".
QString fieldText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

QString Dataset::text(const QString& column) const
{
    return fieldText(value(column));
}

double Dataset::number(const QString& column) const
{
    return value(column).toDouble();
}

qint64 Dataset::integer(const QString& column) const
{
    const QVariant v = value(column);
    // A double is rounded, not truncated: 2.6 gives 3.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

bool Dataset::flag(const QString& column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QString)
        return textIsTrue(v.toString());
    return v.toBool();
}

QDate Dataset::date(const QString& column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // A text or other value goes through the Date branch of readValue, so an unreadable one gives
    // an invalid QDate.
    return readValue(ColumnInfo{QString(), ColumnType::Date, 0}, v).toDate();
}

bool Dataset::isNull(const QString& column) const
{
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

void Dataset::setValue(const QString& column, const QVariant& v)
{
    if (!isEditing())
        throw Error(QStringLiteral("%1: az adat nem szerkeszthető állapotban van.").arg(m_table));
    const int c = col(column);
    if (c < 0)
        throw Error(QStringLiteral("%1: a számított mező nem írható: %2").arg(m_table, column));
    const ColumnInfo& ci = info().columns.at(c);
    // The value goes through storeValue and back through readValue, so the buffer already shows
    // what post will write (a text cut to width, a blank number as NULL).
    const QVariant stored = storeValue(ci, v);
    m_buffer[c] = readValue(ci, stored);
    m_modified.setBit(c);
    emit changed();
}

void Dataset::append()
{
    if (!isOpen())
        throw Error(QStringLiteral("%1: a tábla nincs megnyitva.").arg(m_table));
    checkBrowseMode();
    m_buffer = Row(info().columns.size());
    m_modified = QBitArray(info().columns.size());
    setState(State::Insert);
    // A detail row gets its master's key at once, marked as modified, so that post writes it.
    if (m_master && !m_master->isEmpty())
        setValue(m_detailColumn, m_master->value(m_masterColumn));
    emit newRecord();
    emit changed();
}

void Dataset::edit()
{
    if (!isOpen())
        throw Error(QStringLiteral("%1: a tábla nincs megnyitva.").arg(m_table));
    if (isEditing())
        return;
    if (m_pos < 0)
        throw Error(QStringLiteral("%1: nincs szerkeszthető sor.").arg(m_table));
    // The buffer is reloaded from the cache, so an edit starts from the row as it was last read.
    loadBuffer();
    setState(State::Edit);
}

void Dataset::post()
{
    if (!isEditing())
        return;
    // beforePost is emitted while the dataset is still editing, so handlers can still set values
    // before the modified columns are gathered.
    emit beforePost();
    const auto& cols = info().columns;
    QStringList names;
    QVariantList values;
    for (int c = 0; c < cols.size(); ++c) {
        if (!m_modified.testBit(c))
            continue;
        names << Connection::quoted(cols.at(c).name);
        values << storeValue(cols.at(c), m_buffer.at(c));
    }
    const QString table = Connection::quoted(info().name);
    if (m_state == State::Insert) {
        // Nothing modified still inserts a row, one made entirely of the table's defaults.
        if (names.isEmpty()) {
            Connection::exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            Connection::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                             values);
        }
        // When the INSERT throws, control never reaches here: the state stays Insert and the
        // buffer intact, so the caller can correct the row and post again.
        const qint64 newId = sqlite3_last_insert_rowid(Connection::handle());
        // Read the row back, so that defaults and the id column show as stored.
        m_cache.remove(newId);
        m_foldCache.clear();
        Statement back(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(selectList(), table), {newId});
        Row row(cols.size());
        if (back.next())
            for (int c = 0; c < cols.size(); ++c)
                row[c] = readValue(cols.at(c), back.value(c + 1));
        setState(State::Browse);
        if (acceptRow(row)) {
            m_cache.insert(newId, row);
            // The new row goes to the end of the ids and is counted in m_appended, out of the
            // register's order until a refresh places it.
            m_ids.push_back(newId);
            ++m_appended;
            emit rowsReset();
            m_eof = m_bof = false;
            setPosition(m_ids.size() - 1);
        } else {
            emit rowsReset();
            // A row the filter rejects is not shown, and the row that was current before the
            // append stays current.
            setPosition(m_pos);
        }
    } else {
        const qint64 rowId = id();
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral("=?");
            values << rowId;
            Connection::exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(table, sets.join(QLatin1Char(','))), values);
        }
        // The cache takes the buffer as written, without reading the row back, so column defaults
        // or triggers on UPDATE do not show until the row is read again.
        m_cache.insert(rowId, m_buffer);
        m_foldCache.clear();
        setState(State::Browse);
        if (acceptRow(m_buffer)) {
            emit rowUpdated(m_pos);
        } else {
            // A row in the appended tail takes its count with it, so m_appended keeps naming only
            // the tail.
            if (m_pos >= m_ids.size() - m_appended)
                --m_appended;
            m_ids.remove(m_pos);
            emit rowsReset();
            setPosition(m_pos);
        }
    }
    m_modified = QBitArray(cols.size());
    emit afterPost();
}

// Discards the edits by reloading the buffer from the current row. In Insert state, the row
// current before the append becomes current again.
void Dataset::cancel()
{
    if (!isEditing())
        return;
    setState(State::Browse);
    loadBuffer();
    emit changed();
}

void Dataset::remove()
{
    // An unposted new row has nothing stored, so removing it only cancels the insert.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_pos < 0)
        throw Error(QStringLiteral("%1: nincs törölhető sor.").arg(m_table));
    const qint64 rowId = id();
    Connection::exec(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(Connection::quoted(info().name)), {rowId});
    setState(State::Browse);
    m_cache.remove(rowId);
    m_foldCache.clear();
    if (m_pos >= m_ids.size() - m_appended)
        --m_appended;
    m_ids.remove(m_pos);
    emit rowsReset();
    m_eof = m_bof = m_ids.isEmpty();
    // The clamp makes the next row current, or the previous one when the last row was deleted.
    setPosition(m_pos);
}

// 0 stands for no stored current row: none at all, or a new row not posted yet.
qint64 Dataset::id() const
{
    if (m_state == State::Insert || m_pos < 0 || m_pos >= m_ids.size())
        return 0;
    return m_ids.at(m_pos);
}

QVariant Dataset::valueAt(int index, const QString& column) const
{
    // For the current row outside Insert state, the edit buffer is read, so unposted changes show.
    // Every other row comes from the cache.
    if (index == m_pos && m_state != State::Insert && m_peekRow == nullptr && m_peekQuery == nullptr)
        return value(column);
    const Row* row = cachedRow(index);
    if (!row)
        return {};
    const int c = col(column);
    if (c >= 0)
        return row->at(c);
    // A calculated field is evaluated against row `index` by peeking it. The previous peek is
    // restored even when the computation throws.
    const Row* saved = m_peekRow;
    m_peekRow = row;
    QVariant v;
    try {
        v = m_calculated.value(column.toLower())(*this);
    } catch (...) {
        m_peekRow = saved;
        throw;
    }
    m_peekRow = saved;
    return v;
}

} // namespace db
