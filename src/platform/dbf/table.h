#pragma once

#include "error.h"
#include "file.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

namespace dbf {

// A dBase table with a current row, read and written like a db::Dataset: rows in file order,
// rows marked deleted skipped, every post written to the file at once.
class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Table(QString path = QString(), QObject* parent = nullptr);
    ~Table() override;

    QString path() const { return m_path; }
    void setPath(const QString& path);          // closes the table first
    bool exists() const;

    // A new, empty dBase III table at path() with these fields, replacing any file there; left closed.
    void create(const QVector<Field>& fields);

    void open();
    void close();                               // an unposted edit is dropped
    void flush();
    bool isOpen() const { return m_state != State::Inactive; }
    const File& file() const { return m_file; }
    const QVector<Field>& fields() const { return m_file.fields(); }
    bool hasField(const QString& name) const { return m_file.fieldIndex(name) >= 0; }

    bool first();
    bool last();
    bool next();                                // false (and eof) at the last row
    bool prior();                               // false (and bof) at the first row
    bool moveTo(int index);                     // 0-based among the rows not deleted
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const { return m_rows.size(); }   // rows not deleted
    bool isEmpty() const { return m_rows.isEmpty(); }
    int position() const { return m_pos; }
    int recNo() const;                          // 1-based record number in the file, 0 without a row

    QVariant value(const QString& field) const; // blanks read as an invalid QVariant
    QString text(const QString& field) const;
    double number(const QString& field) const;  // blank reads as 0
    QDate date(const QString& field) const;
    bool flag(const QString& field) const;
    bool isNull(const QString& field) const;
    // For views: a field of the row at a position (the current row as edited), without moving to it.
    QVariant valueAt(int index, const QString& field) const;
    int recNoAt(int index) const;               // 0 when there is no such row
    // Only in Edit or Insert; a text is cut to its field's width at a character boundary.
    // Throws dbf::Error, leaving the row as it was, when the value cannot be stored.
    void setValue(const QString& field, const QVariant& value);

    void append();
    // Rows added at the end in one write, their values in field order (missing ones blank); ends
    // on the last row. A value that cannot be stored throws after the rows before its row are added.
    void appendRows(const QVector<QVariantList>& rows);
    void edit();
    void post();
    void cancel();
    void remove();                              // marks the current row deleted
    void zap();                                 // removes every row from the file
    void checkBrowseMode();                     // posts a pending edit or insert
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

signals:
    void scrolled();                            // the current row changed
    void changed();                             // a value of the current row changed
    void stateChanged(dbf::Table::State state);
    void rowsReset();                           // rows were added, removed or reread

private:
    int col(const QString& field) const;
    void requireOpen() const;
    void setState(State state);
    void setPosition(int index);
    void loadBuffer();
    QByteArray recordAt(int index) const;

    QString m_path;
    mutable File m_file;
    mutable QHash<int, QByteArray> m_cache;     // records read, by record index
    State m_state = State::Inactive;
    QVector<int> m_rows;                        // record indexes of the rows not deleted
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    QByteArray m_record;                        // the current row's bytes, as in the file
};

} // namespace dbf
