#pragma once

#include "codepage.h"
#include "error.h"
#include "header.h"

#include <QFile>
#include <QString>
#include <QVariant>

#include <memory>

namespace dbf {

// A value of a record that cannot be read: names the file, the record and the field.
class RecordError : public Error {
public:
    RecordError(const QString& file, int record, const QString& reason)
        : Error(QStringLiteral("%1, %2. rekord: %3").arg(file).arg(record).arg(reason)),
          m_file(file), m_record(record), m_reason(reason) {}
    QString file() const { return m_file; }
    int record() const { return m_record; }
    QString reason() const { return m_reason; }

private:
    QString m_file;
    int m_record;
    QString m_reason;
};

// The file of that name in dir, whatever the case of its letters; empty when there is none.
QString findFile(const QString& dir, const QString& name);

// Reads a dBase III, IV or 7 table, with its memo file (.dbt), record by record in stored order.
// Opened read-only; every fault of the file is a dbf::Error naming it.
class Reader {
public:
    // Throws dbf::Error when the file or its memo file is missing or damaged.
    explicit Reader(const QString& path);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    QString path() const { return m_path; }
    const Header& header() const { return m_header; }
    const QVector<Field>& fields() const { return m_header.fields; }
    int fieldIndex(const QString& name) const;      // without regard to case; -1 when missing
    int recordCount() const { return int(m_header.recordCount); }   // deleted ones included

    // Moves to the next record not marked deleted; false after the last one.
    bool next();
    int recNo() const { return m_index + 1; }      // 1-based number of the current record

    // The current record's value: QString (C, M), double (N, F, O), qint64 (I, +), QDate (D),
    // bool (L) or QDateTime (@); blanks and level 7 null values read as an invalid QVariant.
    // Throws RecordError for a value that cannot be read, a text with a byte that its code page
    // does not define among them.
    QVariant value(int field) const;
    // Text of a C or M field as stored: trailing blanks cut, a memo read whole; empty when blank.
    QByteArray bytes(int field) const;
    // Text read in this code page instead of the table's; a byte it does not define throws RecordError.
    QString text(int field, const CodePage& codePage) const;

    // The code page of texts that are not UTF-8: the one the header names, else 852 for
    // dBase III/IV and 1250 for dBase 7.
    const CodePage& codePage() const { return *m_codePage; }

private:
    class Memo;

    QByteArrayView raw(int field) const;
    [[noreturn]] void fail(const QString& reason) const;
    [[noreturn]] void failField(int field, const QString& reason) const;
    QString decoded(int field, const QByteArray& text, const CodePage& codePage) const;
    void checkField(int field) const;

    QString m_path;
    QFile m_file;
    Header m_header;
    std::unique_ptr<Memo> m_memo;
    std::unique_ptr<CodePage> m_codePage;
    QByteArray m_block;             // records read ahead
    int m_blockFirst = 0;           // index of the block's first record
    int m_blockCount = 0;
    int m_index = -1;
    const char* m_record = nullptr;
};

} // namespace dbf
