#pragma once

#include "header.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

namespace dbf {

// A dBase file on disk, record by record. Every change is written at once and the header's
// record count and last-update date follow it, so the file is whole after each call.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Writes a new, empty dBase III table (replacing any file of that name); leaves it closed.
    static void create(const QString& path, const QVector<Field>& fields);

    // Opens for reading and writing; throws dbf::Error (NotSupported for formats not read yet).
    void open(const QString& path);
    void flush();
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }

    const Header& header() const { return m_header; }
    const QVector<Field>& fields() const { return m_header.fields; }
    int fieldIndex(const QString& name) const;      // without regard to case; -1 when missing
    int recordCount() const { return int(m_header.recordCount); }

    // Records by 0-based index, deleted ones included.
    QVariantList read(int index);
    bool isDeleted(int index);
    // The indexes of the records not deleted, read a block at a time.
    QVector<int> liveRecords();
    void write(int index, const QVariantList& values);     // keeps the deletion flag
    int append(const QVariantList& values);                // returns the new record's index
    void setDeleted(int index, bool deleted);
    // Removes every record: the file is cut back to its header and the record count set to 0.
    void zap();

    // The same as raw records: the deletion flag and the fields' bytes, recordLength long.
    QByteArray readRecord(int index);
    void writeRecord(int index, const QByteArray& record);
    int appendRecord(const QByteArray& record);
    int appendRecords(const QVector<QByteArray>& records);    // in one write; the first one's index

    // The record's bytes from values (missing values are blank); throws dbf::Error for a bad value.
    QByteArray encodeRecord(const QVariantList& values, bool deleted = false) const;
    // The values of a record's bytes; throws NotSupported for a field type not read yet.
    QVariantList decodeRecord(const QByteArray& record) const;

private:
    void checkIndex(int index) const;
    qint64 recordOffset(int index) const;
    QByteArray readBytes(qint64 offset, int length);
    void writeBytes(qint64 offset, const QByteArray& bytes);
    void touchHeader();
    // `failed` with the reason of the system's error code `code` (errno) of a write, or with Qt's
    // text where there is no code.
    [[noreturn]] void failWith(const QString& failed, int code) const;
    // The same for "A dBase fájl hibája (what): file".
    [[noreturn]] void fail(const QString& what, int code = 0) const;

    QFile m_file;
    Header m_header;
    QHash<QString, int> m_names;    // each field by its name as stored (the first of one spelling)
};

} // namespace dbf
