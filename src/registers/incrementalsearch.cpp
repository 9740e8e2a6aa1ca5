#include "incrementalsearch.h"

#include "db/collation.h"
#include "shell/tfomenu.h"

#include <QSqlQuery>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace registers {

namespace {

// A search reaches the codes only up to this many bytes of search text, the names up to the second.
constexpr int kCodeSearchBytes = 5;
constexpr int kNameSearchBytes = 10;
// The folded order is searched for its first position block by block.
constexpr int kBlock = 128;

// SQLite's BINARY collation: the UTF-8 bytes compared with memcmp, the shorter first on a tie.
int compareBytes(const QByteArray& a, const QByteArray& b)
{
    const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The text case-folded as QString::toCaseFolded folds it; ASCII is folded on the bytes.
QByteArray folded(const QString& text, const QByteArray& utf8)
{
    if (utf8.size() != text.size())      // not ASCII
        return text.toCaseFolded().toUtf8();
    QByteArray out = utf8;
    for (char* c = out.data(), *end = out.data() + out.size(); c != end; ++c)
        if (*c >= 'A' && *c <= 'Z')
            *c = char(*c - 'A' + 'a');
    return out;
}

// The first eight bytes as a number, so that most comparisons of the sort are one integer compare.
quint64 prefixKey(const QByteArray& utf8)
{
    quint64 key = 0;
    const int n = int(std::min<qsizetype>(utf8.size(), 8));
    for (int i = 0; i < 8; ++i)
        key = (key << 8) | (i < n ? uchar(utf8.at(i)) : 0u);
    return key;
}

// The name column in the names' alphabetical order, as the dataset's sort mode 2 orders it.
QString collated(const QString& quotedName)
{
    return quotedName + QLatin1String(" COLLATE ") + QLatin1String(db::kNameCollation);
}

} // namespace

IncrementalSearch::IncrementalSearch(db::Dataset* table, QString codeColumn, QString nameColumn, QObject* parent)
    : QObject(parent), m_table(table), m_codeColumn(std::move(codeColumn)), m_nameColumn(std::move(nameColumn))
{
    connect(table, &db::Dataset::rowsReset, this, &IncrementalSearch::onRowsChanged);
    connect(table, &db::Dataset::rowUpdated, this, &IncrementalSearch::onRowsChanged);
    connect(table, &db::Dataset::beforePost, this, [this] {
        m_posting = true;
        m_postState = m_table->state();
        m_postId = m_table->id();
    });
    connect(table, &db::Dataset::afterPost, this, &IncrementalSearch::onPosted);
}

void IncrementalSearch::onRowsChanged()
{
    // a change of order alone, or the steps of a post that onPosted follows, keep the index
    if (m_keep == 0 && !m_posting)
        invalidate();
}

void IncrementalSearch::setRowFilter(const QString& column, TextFilter accept)
{
    m_filterColumn = accept ? column : QString();
    m_filter = std::move(accept);
    invalidate();
}

QString IncrementalSearch::quotedColumn(const QString& name) const
{
    const int i = m_table->info().columnIndex(name);
    if (i < 0)
        throw db::Error(QStringLiteral("%1: nincs ilyen mező: %2").arg(m_table->tableName(), name));
    return db::Connection::quoted(m_table->info().columns.at(i).name);
}

void IncrementalSearch::removeAt(Column& column, int index)
{
    auto cut = [index](std::vector<int>& offsets, QByteArray& pool) {
        const int start = offsets[index];
        const int length = offsets[index + 1] - start;
        pool.remove(start, length);
        offsets.erase(offsets.begin() + index + 1);
        for (std::size_t j = index + 1; j < offsets.size(); ++j)
            offsets[j] -= length;
    };
    cut(column.foldOffsets, column.foldPool);
    cut(column.rawOffsets, column.rawPool);
    column.ids.erase(column.ids.begin() + index);
    column.nulls.erase(column.nulls.begin() + index);
    column.byFold.erase(std::find(column.byFold.begin(), column.byFold.end(), index));
    for (int& position : column.byFold)
        if (position > index)
            --position;
    updateBlocks(column);
}

namespace {

std::string_view foldAt(const std::vector<int>& offsets, const QByteArray& pool, int i)
{
    return std::string_view(pool.constData() + offsets[i], std::size_t(offsets[i + 1] - offsets[i]));
}

} // namespace

void IncrementalSearch::updateBlocks(Column& column)
{
    const int count = int(column.byFold.size());
    column.blockFirst.assign((count + kBlock - 1) / kBlock, INT_MAX);
    for (int i = 0; i < count; ++i)
        column.blockFirst[i / kBlock] = std::min(column.blockFirst[i / kBlock], column.byFold[i]);
}

void IncrementalSearch::indexFolds(Column& column)
{
    const int count = int(column.ids.size());
    column.byFold.resize(count);
    for (int i = 0; i < count; ++i)
        column.byFold[i] = i;
    // the byte order of the folded texts (as memcmp, the shorter first on a tie)
    std::stable_sort(column.byFold.begin(), column.byFold.end(), [&column](int a, int b) {
        return foldAt(column.foldOffsets, column.foldPool, a) < foldAt(column.foldOffsets, column.foldPool, b);
    });
    updateBlocks(column);
}

void IncrementalSearch::placeFold(Column& column, int index)
{
    // the entries from index on have moved one place down
    for (int& position : column.byFold)
        if (position >= index)
            ++position;
    const std::string_view text = foldAt(column.foldOffsets, column.foldPool, index);
    const auto at = std::lower_bound(column.byFold.begin(), column.byFold.end(), text, [&column](int i, std::string_view t) {
        return foldAt(column.foldOffsets, column.foldPool, i) < t;
    });
    column.byFold.insert(at, index);
    updateBlocks(column);
}

void IncrementalSearch::append(Column& column, qint64 id, bool null, const QByteArray& raw, const QByteArray& fold)
{
    column.ids.push_back(id);
    column.nulls.push_back(null);
    column.foldPool += fold;
    column.foldOffsets.push_back(int(column.foldPool.size()));
    column.rawPool += raw;
    column.rawOffsets.push_back(int(column.rawPool.size()));
}

void IncrementalSearch::fill(Column& column, const QString& name, bool byName) const
{
    // The fallback for a column holding other values than text: the order straight from SQLite.
    column = Column();
    column.exact = false;
    column.foldOffsets.assign(1, 0);
    column.rawOffsets.assign(1, 0);
    const QString quotedName = quotedColumn(name);
    const bool filtered = m_filter && !m_filterColumn.isEmpty();
    QString select = QStringLiteral("rowid,") + quotedName;
    if (filtered)
        select += QLatin1Char(',') + quotedColumn(m_filterColumn);
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3,rowid")
                                            .arg(select, db::Connection::quoted(m_table->info().name),
                                                 byName ? collated(quotedName) : quotedName));
    while (q.next()) {
        if (filtered && !m_filter(q.value(2).toString()))
            continue;
        const QString text = q.value(1).toString();
        const QByteArray raw = text.toUtf8();
        append(column, q.value(0).toLongLong(), q.value(1).isNull(), raw, folded(text, raw));
    }
}

void IncrementalSearch::build()
{
    m_posting = false;
    // One pass over the table reads both columns; each is then ordered as the dataset orders it, NULL
    // first: the code by SQLite's BINARY collation, the name by the names' alphabetical order; ties by rowid.
    const bool filtered = m_filter && !m_filterColumn.isEmpty();
    QString select = QStringLiteral("rowid,") + quotedColumn(m_codeColumn) + QLatin1Char(',') + quotedColumn(m_nameColumn);
    if (filtered)
        select += QLatin1Char(',') + quotedColumn(m_filterColumn);
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT %1 FROM %2").arg(select, db::Connection::quoted(m_table->info().name)));

    // the rows as read, each column's texts one after the other in pools
    Column read[2];
    for (Column& r : read) {
        r.foldOffsets.assign(1, 0);
        r.rawOffsets.assign(1, 0);
    }
    bool plainText[2] = {true, true};
    while (q.next()) {
        if (filtered && !m_filter(q.value(3).toString()))
            continue;
        const qint64 id = q.value(0).toLongLong();
        for (int c = 0; c < 2; ++c) {
            const QVariant v = q.value(c + 1);
            const bool isNull = v.isNull();
            if (!isNull && v.typeId() != QMetaType::QString)
                plainText[c] = false;
            const QString text = v.toString();
            Column& r = read[c];
            r.ids.push_back(id);
            r.nulls.push_back(isNull);
            const qsizetype rawStart = r.rawPool.size();
            r.rawPool += text.toUtf8();
            r.rawOffsets.push_back(int(r.rawPool.size()));
            const qsizetype rawLength = r.rawPool.size() - rawStart;
            if (rawLength == text.size()) {
                // ASCII: folded on the bytes
                const qsizetype foldStart = r.foldPool.size();
                r.foldPool.append(r.rawPool.constData() + rawStart, rawLength);
                for (char* ch = r.foldPool.data() + foldStart, *e = r.foldPool.data() + r.foldPool.size(); ch != e; ++ch)
                    if (*ch >= 'A' && *ch <= 'Z')
                        *ch = char(*ch - 'A' + 'a');
            } else {
                r.foldPool += text.toCaseFolded().toUtf8();
            }
            r.foldOffsets.push_back(int(r.foldPool.size()));
        }
    }
    Column* targets[2] = {&m_code, &m_name};
    const QString names[2] = {m_codeColumn, m_nameColumn};
    for (int c = 0; c < 2; ++c) {
        if (!plainText[c]) {
            fill(*targets[c], names[c], c == 1);
            continue;
        }
        const Column& r = read[c];
        auto raw = [&r](int i) {
            return QByteArray::fromRawData(r.rawPool.constData() + r.rawOffsets[i], r.rawOffsets[i + 1] - r.rawOffsets[i]);
        };
        struct Key {
            quint64 prefix;
            int row;
        };
        const int count = int(r.ids.size());
        std::vector<Key> order(count);
        if (c == 0) {
            for (int i = 0; i < count; ++i)
                order[i] = {prefixKey(raw(i)), i};
            std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
                if (r.nulls[a.row] != r.nulls[b.row])
                    return bool(r.nulls[a.row]);
                if (a.prefix != b.prefix)
                    return a.prefix < b.prefix;
                const int cmp = r.nulls[a.row] ? 0 : compareBytes(raw(a.row), raw(b.row));
                return cmp != 0 ? cmp < 0 : r.ids[a.row] < r.ids[b.row];
            });
        } else {
            std::vector<db::StoredName> stored;
            stored.reserve(count);
            for (int i = 0; i < count; ++i)
                stored.push_back({r.ids[i], bool(r.nulls[i]), raw(i)});
            const std::vector<int> byName = db::nameOrder(stored);
            for (int i = 0; i < count; ++i)
                order[i] = {0, byName[size_t(i)]};
        }
        Column& column = *targets[c];
        column = Column();
        column.ids.reserve(count);
        column.nulls.reserve(count);
        column.foldOffsets.reserve(count + 1);
        column.rawOffsets.reserve(count + 1);
        column.foldOffsets.push_back(0);
        column.rawOffsets.push_back(0);
        column.foldPool.reserve(r.foldPool.size());
        column.rawPool.reserve(r.rawPool.size());
        for (const Key& k : order) {
            const int i = k.row;
            column.ids.push_back(r.ids[i]);
            column.nulls.push_back(r.nulls[i]);
            column.rawPool.append(r.rawPool.constData() + r.rawOffsets[i], r.rawOffsets[i + 1] - r.rawOffsets[i]);
            column.rawOffsets.push_back(int(column.rawPool.size()));
            column.foldPool.append(r.foldPool.constData() + r.foldOffsets[i], r.foldOffsets[i + 1] - r.foldOffsets[i]);
            column.foldOffsets.push_back(int(column.foldPool.size()));
        }
    }
    indexFolds(m_code);
    indexFolds(m_name);
    m_built = true;
}

void IncrementalSearch::ensureBuilt()
{
    // a post that never reached its end (an error of the data layer) leaves the index unsure
    if (m_posting) {
        m_posting = false;
        invalidate();
    }
    if (!m_built)
        build();
}

void IncrementalSearch::removeRow(qint64 id)
{
    for (Column* column : {&m_code, &m_name}) {
        const auto it = std::find(column->ids.begin(), column->ids.end(), id);
        if (it != column->ids.end())
            removeAt(*column, int(it - column->ids.begin()));
    }
}

void IncrementalSearch::insertCurrentRow()
{
    const qint64 id = m_table->id();
    // the values as stored (NULL or text), read back by the row id
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT %1,%2 FROM %3 WHERE rowid=?")
                                            .arg(quotedColumn(m_codeColumn), quotedColumn(m_nameColumn),
                                                 db::Connection::quoted(m_table->info().name)),
                                        {id});
    if (!q.next()) {
        invalidate();
        return;
    }
    Column* columns[2] = {&m_code, &m_name};
    for (int c = 0; c < 2; ++c) {
        Column& column = *columns[c];
        const QVariant v = q.value(c);
        const bool null = v.isNull();
        if (!column.exact || (!null && v.typeId() != QMetaType::QString)) {
            invalidate();
            return;
        }
        const QString value = v.toString();
        const QByteArray raw = null ? QByteArray() : value.toUtf8();
        // the place of (value, id) in the order
        int lo = 0;
        int hi = int(column.ids.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            bool less;
            if (column.nulls[mid] != char(null)) {
                less = column.nulls[mid];
            } else {
                const int start = column.rawOffsets[mid];
                const QByteArray text = QByteArray::fromRawData(column.rawPool.constData() + start, column.rawOffsets[mid + 1] - start);
                const int cmp = null ? 0
                                : c == 0     ? compareBytes(text, raw)
                                             : db::compareNames(QString::fromUtf8(text), value);
                less = cmp != 0 ? cmp < 0 : column.ids[mid] < id;
            }
            if (less)
                lo = mid + 1;
            else
                hi = mid;
        }
        // append at the end, then rotate the new entry into its place
        append(column, id, null, raw, folded(value, raw));
        const int last = int(column.ids.size()) - 1;
        if (lo == last) {
            placeFold(column, last);
            continue;
        }
        auto rotateIn = [lo, last](std::vector<int>& offsets, QByteArray& pool) {
            const int start = offsets[last];
            const int length = offsets[last + 1] - start;
            const QByteArray entry = pool.mid(start, length);
            pool.chop(length);
            pool.insert(offsets[lo], entry);
            for (int j = last; j > lo; --j)
                offsets[j + 1] = offsets[j] + length;
            offsets[lo + 1] = offsets[lo] + length;
        };
        rotateIn(column.foldOffsets, column.foldPool);
        rotateIn(column.rawOffsets, column.rawPool);
        std::rotate(column.ids.begin() + lo, column.ids.begin() + last, column.ids.end());
        std::rotate(column.nulls.begin() + lo, column.nulls.begin() + last, column.nulls.end());
        placeFold(column, lo);
    }
}

void IncrementalSearch::onPosted()
{
    m_posting = false;
    if (!m_built)
        return;
    if (m_postState == db::Dataset::State::Insert) {
        // the dataset stands on the new row when its filter let it in
        const qint64 id = m_table->id();
        if (id != 0 && std::find(m_code.ids.begin(), m_code.ids.end(), id) == m_code.ids.end())
            insertCurrentRow();
        return;
    }
    removeRow(m_postId);
    // an edited row the filter now refuses has left the dataset, which stands on another row
    if (m_table->id() == m_postId)
        insertCurrentRow();
}

void IncrementalSearch::removeCurrent()
{
    const bool inserting = m_table->state() == db::Dataset::State::Insert;
    const qint64 id = m_table->id();
    ++m_keep;
    try {
        m_table->remove();
    } catch (...) {
        --m_keep;
        throw;
    }
    --m_keep;
    if (!inserting && m_built)
        removeRow(id);
}

void IncrementalSearch::refreshKeepingIndex()
{
    ++m_keep;
    try {
        m_table->refresh();
    } catch (...) {
        --m_keep;
        throw;
    }
    --m_keep;
}

bool IncrementalSearch::locate(const Column& column, const QString& text)
{
    const QByteArray wanted = text.toCaseFolded().toUtf8();
    const char* pool = column.foldPool.constData();
    const int length = int(wanted.size());
    const int count = int(column.ids.size());

    // the texts that begin with the text lie together in the folded order; the first of them in the
    // column's order is the smallest position among them
    const std::string_view prefix(wanted.constData(), std::size_t(length));
    const auto fold = [&column](int i) { return foldAt(column.foldOffsets, column.foldPool, i); };
    const auto from = std::lower_bound(column.byFold.begin(), column.byFold.end(), prefix,
                                       [&fold](int i, std::string_view t) { return fold(i) < t; });
    const auto to = std::partition_point(from, column.byFold.end(), [&fold, &prefix](int i) {
        return fold(i).substr(0, prefix.size()) == prefix;
    });
    int first = INT_MAX;
    for (int i = int(from - column.byFold.begin()), end = int(to - column.byFold.begin()); i < end;) {
        if (i % kBlock == 0 && i + kBlock <= end) {
            first = std::min(first, column.blockFirst[i / kBlock]);
            i += kBlock;
        } else {
            first = std::min(first, column.byFold[i++]);
        }
    }
    if (first == INT_MAX)
        return false;
    if (m_table->moveToId(column.ids[first]))
        return true;
    // a row the dataset does not hold (added elsewhere since it was read): the next ones in order
    for (int i = first + 1; i < count; ++i) {
        const int start = column.foldOffsets[i];
        if (column.foldOffsets[i + 1] - start < length || std::memcmp(pool + start, wanted.constData(), length) != 0)
            continue;
        // a row the dataset does not hold (added elsewhere since it was read) is passed over
        if (m_table->moveToId(column.ids[i]))
            return true;
    }
    return false;
}

void IncrementalSearch::setOrder(const QString& column)
{
    ++m_keep;
    try {
        m_table->setOrder(column);
    } catch (...) {
        --m_keep;
        throw;
    }
    --m_keep;
}

void IncrementalSearch::applySortMode(int sortMode)
{
    setOrder(sortMode == 2 ? collated(m_nameColumn) : m_codeColumn);
}

bool IncrementalSearch::run(QString& betuk, int sortMode)
{
    if (!m_table->isOpen())
        return false;
    m_table->checkBrowseMode();
    ensureBuilt();
    const QByteArray typed = betuk.toUtf8();
    const int n = int(typed.size());     // bytes: an accented letter counts two

    // the codes, in code order; then the exact, case-sensitive test of the row found
    bool found = n <= kCodeSearchBytes && locate(m_code, betuk);
    if (found && !m_table->text(m_codeColumn).toUtf8().startsWith(typed))
        found = false;
    // the names, in name order, the same way
    if (!found) {
        found = n <= kNameSearchBytes && locate(m_name, betuk);
        if (found && !m_table->text(m_nameColumn).toUtf8().startsWith(typed))
            found = false;
    }
    if (!found) {
        betuk.clear();
        Tfomenu::hang(QStringLiteral("nincs"));     // plays only when sounds are on
    }
    applySortMode(sortMode);
    return found;
}

bool IncrementalSearch::type(QString& betuk, const QString& typed, int sortMode)
{
    betuk += typed;
    return run(betuk, sortMode);
}

bool IncrementalSearch::repeat(QString& betuk, int sortMode)
{
    return run(betuk, sortMode);
}

bool IncrementalSearch::locateCode(const QString& text)
{
    if (!m_table->isOpen())
        return false;
    if (m_table->order().compare(m_codeColumn, Qt::CaseInsensitive) == 0) {
        m_table->checkBrowseMode();
        ensureBuilt();
        return locate(m_code, text);
    }
    return m_table->locate(m_codeColumn, text);
}

} // namespace registers
