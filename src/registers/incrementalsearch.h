#pragma once

#include "db/dataset.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace registers {

// The incremental search of the register windows over a register's table.
//
// The search looks a typed text up first among the codes in code order, then among the names in
// name order, and leaves the table ordered by the register's sort mode. Ordering the dataset twice
// per keystroke would read every row id twice and drop the dataset's folded-text cache each time
// (hundreds of milliseconds on 100 000 rows), so the search keeps its own index instead: for the
// code and the name column, the ids of the visible rows in the order the dataset would have
// (ORDER BY column, rowid; the name by the names' alphabetical order, db/collation.h) and their
// case-folded texts sorted. Only the row found is made current in
// the dataset; the dataset's order is set to the sort mode, which costs nothing once it is set.
//
// The index follows the dataset: a posted row is moved to its place, a row removed through
// removeCurrent() is dropped, and any other change of the rows the dataset shows (a refresh, a
// filter) makes it stale, so that the next use builds it again.
class IncrementalSearch : public QObject {
    Q_OBJECT
public:
    IncrementalSearch(db::Dataset* table, QString codeColumn, QString nameColumn, QObject* parent = nullptr);

    QString codeColumn() const { return m_codeColumn; }
    QString nameColumn() const { return m_nameColumn; }

    // The rows a filtered table shows: only rows whose `column` text the function accepts are searched.
    // It must decide as the dataset's own filter does. An empty column searches every row.
    using TextFilter = std::function<bool(const QString&)>;
    void setRowFilter(const QString& column, TextFilter accept);

    // One character typed into the grid: appended to `betuk`, searched.
    // When nothing is found `betuk` is emptied and the sound effect "nincs" plays (when sounds are on).
    bool type(QString& betuk, const QString& typed, int sortMode);
    // The search once more on the text as it is, adding no character (Enter in the product register's field).
    bool repeat(QString& betuk, int sortMode);

    // The first row, in the dataset's current order, whose code begins with text ignoring case;
    // the current row stays when there is none. (The activation of the product and customer registers.)
    bool locateCode(const QString& text);

    // Orders the table by the code column (mode 1) or the name column (mode 2).
    void applySortMode(int sortMode);

    // Deletes the dataset's current row (Dataset::remove) and drops it from the index.
    void removeCurrent();
    // Refreshes the dataset (Dataset::refresh) keeping the index: for a refresh after a post.
    void refreshKeepingIndex();

    // The index is built on the first use after a change; build() builds it at once.
    void build();
    void invalidate() { m_built = false; }
    bool isBuilt() const { return m_built; }
    // The row ids of the code (false) or the name column (true) in their order, as the index holds them.
    std::vector<qint64> orderedIds(bool nameColumn) const;

private:
    // One column's visible rows in the column's order, and their case-folded texts in byte order
    // with the position of their row, so that the texts with a prefix lie together.
    struct Entry {
        qint64 id;
        bool null;
        QByteArray raw;     // the text as stored, for placing a posted row
    };
    struct Key {
        QByteArray fold;
        int position;
    };
    struct Column {
        std::vector<Entry> rows;
        std::vector<Key> byFold;
        bool exact = true;              // text values only: the order is reproduced here
    };

    bool run(QString& betuk, int sortMode);
    void ensureBuilt();
    // The first row of the column's order whose folded text begins with the folded text; made current.
    bool locate(const Column& column, const QString& text);
    void fill(Column& column, const QString& name, bool byName) const;
    QString quotedColumn(const QString& name) const;
    void setOrder(const QString& column);
    void onRowsChanged();
    void onPosted();
    void removeRow(qint64 id);
    void insertCurrentRow();
    static void removeAt(Column& column, int index);
    static void indexFolds(Column& column, std::vector<QByteArray> folds);

    db::Dataset* m_table;
    QString m_codeColumn;
    QString m_nameColumn;
    QString m_filterColumn;
    TextFilter m_filter;
    Column m_code;
    Column m_name;
    bool m_built = false;
    int m_keep = 0;                 // changes of the dataset's rows that the index already follows
    bool m_posting = false;
    db::Dataset::State m_postState = db::Dataset::State::Browse;
    qint64 m_postId = 0;
};

} // namespace registers
