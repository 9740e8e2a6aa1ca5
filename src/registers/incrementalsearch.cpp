#include "incrementalsearch.h"

#include "db/collation.h"
#include "shell/tfomenu.h"

#include <QSqlQuery>

#include <algorithm>
#include <cstring>

namespace registers {

namespace {

// A search reaches the codes only up to this many bytes of search text, the names up to the second.
constexpr int kCodeSearchBytes = 5;
constexpr int kNameSearchBytes = 10;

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

std::vector<qint64> IncrementalSearch::orderedIds(bool nameColumn) const
{
    std::vector<qint64> ids;
    for (const Entry& e : (nameColumn ? m_name : m_code).rows)
        ids.push_back(e.id);
    return ids;
}

void IncrementalSearch::removeAt(Column& column, int index)
{
    column.rows.erase(column.rows.begin() + index);
    column.byFold.erase(std::find_if(column.byFold.begin(), column.byFold.end(), [index](const Key& k) { return k.position == index; }));
    for (Key& k : column.byFold)
        if (k.position > index)
            --k.position;
}

void IncrementalSearch::indexFolds(Column& column, std::vector<QByteArray> folds)
{
    column.byFold.clear();
    column.byFold.reserve(folds.size());
    for (std::size_t i = 0; i < folds.size(); ++i)
        column.byFold.push_back({std::move(folds[i]), int(i)});
    // the byte order of the folded texts (the shorter first on a tie), then the column's order
    std::sort(column.byFold.begin(), column.byFold.end(), [](const Key& a, const Key& b) {
        const int c = compareBytes(a.fold, b.fold);
        return c != 0 ? c < 0 : a.position < b.position;
    });
}

void IncrementalSearch::fill(Column& column, const QString& name, bool byName) const
{
    // The fallback for a column holding other values than text: the order straight from SQLite.
    column = Column();
    column.exact = false;
    const QString quotedName = quotedColumn(name);
    const bool filtered = m_filter && !m_filterColumn.isEmpty();
    QString select = QStringLiteral("rowid,") + quotedName;
    if (filtered)
        select += QLatin1Char(',') + quotedColumn(m_filterColumn);
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3,rowid")
                                            .arg(select, db::Connection::quoted(m_table->info().name),
                                                 byName ? collated(quotedName) : quotedName));
    std::vector<QByteArray> folds;
    while (q.next()) {
        if (filtered && !m_filter(q.value(2).toString()))
            continue;
        const QString text = q.value(1).toString();
        const QByteArray raw = text.toUtf8();
        column.rows.push_back({q.value(0).toLongLong(), q.value(1).isNull(), raw});
        folds.push_back(folded(text, raw));
    }
    indexFolds(column, std::move(folds));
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

    // the rows as read
    std::vector<Entry> read[2];
    std::vector<QByteArray> folds[2];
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
            const QByteArray raw = text.toUtf8();
            read[c].push_back({id, isNull, raw});
            folds[c].push_back(folded(text, raw));
        }
    }
    Column* targets[2] = {&m_code, &m_name};
    const QString names[2] = {m_codeColumn, m_nameColumn};
    for (int c = 0; c < 2; ++c) {
        if (!plainText[c]) {
            fill(*targets[c], names[c], c == 1);
            continue;
        }
        const std::vector<Entry>& r = read[c];
        const int count = int(r.size());
        std::vector<int> order(count);
        if (c == 0) {
            for (int i = 0; i < count; ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&r](int a, int b) {
                if (r[a].null != r[b].null)
                    return r[a].null;
                const int cmp = r[a].null ? 0 : compareBytes(r[a].raw, r[b].raw);
                return cmp != 0 ? cmp < 0 : r[a].id < r[b].id;
            });
        } else {
            std::vector<db::StoredName> stored;
            stored.reserve(count);
            for (const Entry& e : r)
                stored.push_back({e.id, e.null, e.raw});
            order = db::nameOrder(stored);
        }
        Column& column = *targets[c];
        column = Column();
        column.rows.reserve(count);
        std::vector<QByteArray> ordered;
        ordered.reserve(count);
        for (const int i : order) {
            column.rows.push_back(r[i]);
            ordered.push_back(folds[c][i]);
        }
        indexFolds(column, std::move(ordered));
    }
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
        const auto it = std::find_if(column->rows.begin(), column->rows.end(), [id](const Entry& e) { return e.id == id; });
        if (it != column->rows.end())
            removeAt(*column, int(it - column->rows.begin()));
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
        int hi = int(column.rows.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const Entry& e = column.rows[mid];
            bool less;
            if (e.null != null) {
                less = e.null;
            } else {
                const int cmp = null ? 0
                                : c == 0     ? compareBytes(e.raw, raw)
                                             : db::compareNames(QString::fromUtf8(e.raw), value);
                less = cmp != 0 ? cmp < 0 : e.id < id;
            }
            if (less)
                lo = mid + 1;
            else
                hi = mid;
        }
        column.rows.insert(column.rows.begin() + lo, {id, null, raw});
        for (Key& k : column.byFold)
            if (k.position >= lo)
                ++k.position;
        Key key{folded(value, raw), lo};
        const auto at = std::lower_bound(column.byFold.begin(), column.byFold.end(), key, [](const Key& a, const Key& b) {
            const int cmp = compareBytes(a.fold, b.fold);
            return cmp != 0 ? cmp < 0 : a.position < b.position;
        });
        column.byFold.insert(at, std::move(key));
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
        if (id != 0 && std::none_of(m_code.rows.begin(), m_code.rows.end(), [id](const Entry& e) { return e.id == id; }))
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
    // the texts that begin with the text lie together in the folded order; the first of them in the
    // column's order is the smallest position among them
    auto it = std::lower_bound(column.byFold.begin(), column.byFold.end(), wanted,
                               [](const Key& k, const QByteArray& t) { return compareBytes(k.fold, t) < 0; });
    std::vector<int> positions;
    for (; it != column.byFold.end() && it->fold.startsWith(wanted); ++it)
        positions.push_back(it->position);
    if (positions.empty())
        return false;
    const auto first = std::min_element(positions.begin(), positions.end());
    if (m_table->moveToId(column.rows[*first].id))
        return true;
    // a row the dataset does not hold (added elsewhere since it was read): the next ones in order
    std::sort(positions.begin(), positions.end());
    for (std::size_t i = 1; i < positions.size(); ++i)
        if (m_table->moveToId(column.rows[positions[i]].id))
            return true;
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
