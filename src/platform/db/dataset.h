#pragma once

#include "connection.h"

#include <QBitArray>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace db {

class Statement;

// A table opened by name with a current row: what every window reads and writes through.
// It holds the ids of the visible rows in order and reads the rows themselves in blocks
// as they are needed, so a large table opens without loading every column of every row.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Predicate = std::function<bool(const Dataset&)>;
    using Compute = std::function<QVariant(const Dataset&)>;

    explicit Dataset(QString table, QObject* parent = nullptr);

    // A value in the form its column stores: texts cut to width, booleans 1/0, dates ISO; empty
    // numbers null. For writers that insert many rows at once with one prepared statement.
    static QVariant storeValue(const ColumnInfo& c, const QVariant& v);
    ~Dataset() override;

    QString tableName() const { return m_table; }
    const TableInfo& info() const;

    // Order by one or more columns ("NEV1" or "NEV1;KOD"); each is checked against the table. A column
    // followed by " COLLATE MAGYAR" is ordered by the names' alphabetical order (db/collation.h).
    void setOrder(const QString& columns);
    QString order() const { return m_order.join(QLatin1Char(';')); }
    // A row filter decided row by row; an empty function switches filtering off.
    void setFilter(Predicate accept);
    bool isFiltered() const { return bool(m_filter); }
    // Reads only the rows whose `column` equals the master's current `masterColumn`.
    void setMaster(Dataset* master, const QString& masterColumn, const QString& column);
    // A value computed from the row; it stands in for a stored column of the same name.
    void addCalculated(const QString& name, Compute compute);

    void open();
    void close();
    void refresh();                     // keeps the current row where it can
    bool isOpen() const { return m_state != State::Inactive; }

    bool first();
    bool last();
    bool next();                        // false (and eof) at the last row
    bool prior();                       // false (and bof) at the first row
    bool moveTo(int index);             // 0-based position among the visible rows
    bool moveToId(qint64 id);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    int position() const { return m_pos; }

    // Case-insensitive, partial: the first row in order whose column begins with text.
    bool locate(const QString& column, const QString& text);
    // The whole key, exactly: for keys the program already holds.
    bool locateExact(const QString& column, const QVariant& value);

    QVariant value(const QString& column) const;    // NULL reads as an invalid QVariant
    QString text(const QString& column) const;      // NULL reads as ""
    double number(const QString& column) const;     // NULL reads as 0
    qint64 integer(const QString& column) const;    // NULL reads as 0
    bool flag(const QString& column) const;         // 1, "True", "T", "Y" read as true
    QDate date(const QString& column) const;        // invalid when NULL or not a date
    bool isNull(const QString& column) const;
    void setValue(const QString& column, const QVariant& v);   // only in Edit or Insert
    void clearValue(const QString& column) { setValue(column, QVariant()); }

    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    // Posts a pending edit or insert (as a move to another row does).
    void checkBrowseMode();
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    qint64 id() const;                  // the current row's id, 0 without a current row

    // For views: a value of the row at a position, calculated fields included.
    QVariant valueAt(int index, const QString& column) const;
    bool hasField(const QString& column) const;

signals:
    void scrolled();                    // the current row changed
    void changed();                     // a value of the current row changed
    void stateChanged(db::Dataset::State state);
    void rowsReset();                   // the set or order of visible rows changed
    void rowUpdated(int index);         // the row at this position was rewritten
    void newRecord();                   // after append: set default values here
    void beforePost();                  // throw to refuse the post
    void afterPost();

private:
    using Row = QVector<QVariant>;

    int col(const QString& column) const;           // -1 for a calculated field; throws when unknown
    QString selectList() const;
    QString condition(QVariantList& values) const;  // the master's key, "" when there is none
    QString baseWhere(QVariantList& values) const;
    QString orderBy() const;
    void loadIds();
    bool reloadChangedRows();
    bool acceptRow(const Row& row) const;
    const Row* cachedRow(int index) const;
    void fetchBlock(int index) const;
    void loadBuffer();
    void setState(State s);
    void setPosition(int index);
    void invalidateCaches();
    void onMasterScrolled();
    static QVariant readValue(const ColumnInfo& c, const QVariant& raw);

    QString m_table;
    mutable std::shared_ptr<const TableInfo> m_info;   // kept while the dataset is open
    QStringList m_order;
    Predicate m_filter;
    QPointer<Dataset> m_master;
    QString m_masterColumn;
    QString m_detailColumn;
    QHash<QString, Compute> m_calculated;   // lower-case name -> computation

    State m_state = State::Inactive;
    QVector<qint64> m_ids;
    // what the ids were read from, so that a refresh re-reads only the rows written since
    bool m_idsCurrent = false;
    quint64 m_changeMark = 0;
    QString m_loadedWhere;
    QVariantList m_loadedValues;
    int m_appended = 0;             // ids at the end placed there by a post, not by the order
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    Row m_buffer;
    QBitArray m_modified;

    // what value() reads while a filter or a view looks at another row than the current one
    mutable const Row* m_peekRow = nullptr;
    mutable const Statement* m_peekQuery = nullptr;

    mutable QHash<qint64, Row> m_cache;
    mutable QHash<int, QVector<QString>> m_foldCache;   // column -> folded texts by position
};

// How a stored text reads as a boolean ("1", "true", "t", "y", "yes", any case) and as a date
// ("yyyy-MM-dd" or "yyyy.MM.dd", invalid otherwise).
bool textIsTrue(const QString& text);
QDate dateOfText(const QVariant& raw);

// A field's value as text, as every reader of rows gives it: a date as "yyyy.MM.dd", a boolean
// as "True"/"False", NULL as "".
QString fieldText(const QVariant& value);

} // namespace db
