/*
 * Converts field values to and from their fixed-width record bytes, and keeps an open dBase III
 * table on disk in step with each change. encodeValue dispatches by field type to the number,
 * logical and date encoders, and decodeValue reverses them; File reaches both through encodeRecord
 * and decodeRecord. Every record access seeks to an offset computed from the header (header length
 * plus record length times index), and every change then calls touchHeader so the first header
 * bytes carry the new record count and date. open must succeed before any record call, which
 * otherwise throws dbf::Error.
 */
#include "file.h"

#include "error.h"
#include "db/connection.h"
#include "ui/savefile.h"
#include "ui/texts.h"
#include "ui/writefailure.h"

#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cmath>

namespace dbf {

namespace {

// Ends the records: create, appendRecords and zap each write this byte right after the last
// record.
constexpr char kEndOfFile = 0x1A;
// The first byte of every record is its deletion flag: a blank for a live record, '*' for a
// deleted one.
constexpr char kActive = ' ';
constexpr char kDeleted = '*';

QString shown(const QVariant& value)
{
    return value.toString();
}

// Strings and byte arrays are parsed with the C locale, so "3.5" is accepted whatever the user's
// locale and "3,5" is refused; other variants use QVariant's own conversion. Infinite and NaN
// results are refused as well, since they cannot be written as digits.
double numberOf(const Field& field, const QVariant& value)
{
    bool ok = false;
    double d = 0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    else
        d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw Error(QStringLiteral("A(z) %1 mező értéke nem szám: %2").arg(field.name, shown(value)));
    return d;
}

QByteArray encodeNumber(const Field& field, const QVariant& value)
{
    // The 'f' format rounds to the field's decimals: 3.14159 in an N(6,2) field becomes "3.14" and
    // is padded on the left to "  3.14".
    QString s = QString::number(numberOf(field, value), 'f', field.decimals);
    // -0.004 with two decimals is written as 0.00, not -0.00
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        s.remove(0, 1);
    // The width counts the sign and the decimal point: -12.5 with one decimal is "-12.5", five
    // characters, so it does not fit a width-4 field.
    if (s.size() > field.length)
        throw Error(QStringLiteral("A(z) %1 mező értéke nem fér el %2 karakteren: %3")
                        .arg(field.name).arg(field.length).arg(shown(value)));
    return s.rightJustified(field.length, QLatin1Char(' ')).toLatin1();
}

QByteArray encodeLogical(const Field& field, const QVariant& value)
{
    // Only a string is judged by its text, trimmed and upper-cased, so " y " gives T; any other
    // variant, such as a bool or a number, is written T when QVariant::toBool gives true. A blank
    // text or "?" stays unknown as a single blank.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toUpper();
        if (s.isEmpty() || s == QLatin1String("?"))
            return QByteArray(1, ' ');
        if (s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("TRUE") || s == QLatin1String("1"))
            return QByteArray(1, 'T');
        if (s == QLatin1String("F") || s == QLatin1String("N") || s == QLatin1String("FALSE") || s == QLatin1String("0"))
            return QByteArray(1, 'F');
        throw Error(QStringLiteral("A(z) %1 mező értéke nem logikai érték: %2").arg(field.name, shown(value)));
    }
    return QByteArray(1, value.toBool() ? 'T' : 'F');
}

QByteArray encodeDate(const Field& field, const QVariant& value)
{
    // QDate is taken as is and QDateTime loses its time; other variants are turned into text and
    // parsed by ui::parseDateText, an empty text giving the blank date.
    QDate d;
    if (value.typeId() == QMetaType::QDate)
        d = value.toDate();
    else if (value.typeId() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return QByteArray(8, ' ');
        d = ui::parseDateText(s);
    }
    // The year must lie in 1 to 9999 so that yyyyMMdd always yields exactly eight digits.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        throw Error(QStringLiteral("A(z) %1 mező értéke nem dátum: %2").arg(field.name, shown(value)));
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Names the field in NotSupported messages: a memo field NOTES gives "'M' fields (NOTES)".
QString fieldTypeText(const Field& field)
{
    return QStringLiteral("'%1' fields (%2)").arg(QLatin1Char(char(field.type))).arg(field.name);
}

} // namespace

// A null or invalid QVariant becomes all blanks for each writable type; any other field type
// throws NotSupported, with "writing" in front of its description.
QByteArray encodeValue(const Field& field, const QVariant& value)
{
    const bool null = !value.isValid() || value.isNull();
    switch (field.type) {
    case FieldType::Character: {
        // The text is cut to the field's length in bytes before padding with blanks on the right,
        // so a longer value is shortened rather than refused.
        QByteArray b = null ? QByteArray() : db::cutToBytes(value.toString(), field.length).toUtf8();
        return b.leftJustified(field.length, ' ');
    }
    case FieldType::Number:
        // A whitespace-only string is also written as blanks instead of reaching numberOf, which
        // would refuse it as not a number.
        if (null || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return QByteArray(field.length, ' ');
        return encodeNumber(field, value);
    case FieldType::Logical:
        return null ? QByteArray(1, ' ') : encodeLogical(field, value);
    case FieldType::Date:
        return null ? QByteArray(8, ' ') : encodeDate(field, value);
    default:
        throw NotSupported(QStringLiteral("writing ") + fieldTypeText(field));
    }
}

// Each readable type reads all-blank bytes as a null QVariant, matching what encodeValue writes
// for null.
QVariant decodeValue(const Field& field, QByteArrayView bytes)
{
    switch (field.type) {
    case FieldType::Character: {
        qsizetype end = bytes.size();
        // Trailing blanks and NUL bytes are both dropped, so a field padded either way reads the
        // same, and one holding only those is null.
        while (end > 0 && (bytes.at(end - 1) == ' ' || bytes.at(end - 1) == '\0'))
            --end;
        if (end == 0)
            return {};
        return QString::fromUtf8(bytes.first(end));
    }
    case FieldType::Number: {
        const QByteArray s = bytes.toByteArray().trimmed();
        if (s.isEmpty())
            return {};
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("Hibás dBase fájl (a(z) %1 mezőben nem szám áll: %2).")
                            .arg(field.name, QString::fromLatin1(s)));
        return d;
    }
    case FieldType::Logical: {
        // Lower case and Y/N are accepted on reading though encodeLogical writes only T, F or a
        // blank; any other byte, such as '?', reads as null.
        const char c = bytes.isEmpty() ? ' ' : bytes.at(0);
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
            return true;
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
            return false;
        return {};
    }
    case FieldType::Date: {
        const QByteArray s = bytes.toByteArray().trimmed();
        // An all-zero date is read as empty too, like blanks.
        if (s.isEmpty() || s == "00000000")
            return {};
        const QDate d = QDate::fromString(QString::fromLatin1(s), QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            throw Error(QStringLiteral("Hibás dBase fájl (a(z) %1 mezőben nem dátum áll: %2).")
                            .arg(field.name, QString::fromLatin1(s)));
        return d;
    }
    default:
        throw NotSupported(QStringLiteral("reading ") + fieldTypeText(field));
    }
}

File::~File()
{
    close();
}

// level3Header checks the fields and throws before anything is opened; the write counts only when
// commit reports success, and either failure goes out through out.failure with the same message.
void File::create(const QString& path, const QVector<Field>& fields)
{
    const Header header = level3Header(fields, ui::Clock::today());
    ui::SaveFile out(path);
    const QString failed = QStringLiteral("A dBase fájl nem hozható létre: %1").arg(path);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(out.failure(failed));
    out.write(encodeHeader(header));
    out.write(QByteArray(1, kEndOfFile));
    if (!out.commit())
        throw Error(out.failure(failed));
}

void File::open(const QString& path)
{
    // Any earlier file is closed first, so its header and name map never mix with the new one.
    close();
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("A dBase fájl nem található: %1").arg(path));
    m_file.setFileName(path);
    // errno is cleared so failWith sees only a code this open set; with zero it falls back to Qt's
    // error string.
    errno = 0;
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        failWith(QStringLiteral("A dBase fájl nem nyitható meg: %1").arg(path), errno);
    try {
        // Work files are dBase III without memo; the earlier editions' tables are for dbf::Reader.
        char version = 0;
        // peek reads the version byte without moving the position. Level 4 is dBase 7, and bits
        // 0x08 and 0x80 mark memo files per Header: 0x83 has level 3 yet is refused for its 0x80
        // bit.
        if (m_file.peek(&version, 1) == 1) {
            if ((version & 0x07) == 4)
                throw NotSupported(QStringLiteral("writing dBase 7 tables"));
            if (version & 0x88)
                throw NotSupported(QStringLiteral("writing dBase tables with memo files (.dbt)"));
        }
        m_header = readHeader(m_file);
        m_names.clear();
        // readFields already refuses names equal apart from case, so every field ends up in the
        // map; the fieldIndex check keeps only the first of a spelling otherwise.
        for (int i = 0; i < m_header.fields.size(); ++i) {
            const QString& name = m_header.fields.at(i).name;
            if (fieldIndex(name) == i)
                m_names.insert(name, i);
        }
    } catch (const NotSupported& e) {
        m_file.close();
        throw NotSupported(path + QStringLiteral(": ") + e.feature());
    } catch (const Error& e) {
        m_file.close();
        throw Error(path + QStringLiteral(": ") + e.message());
    }
    // A file shorter than its header promises is refused, so later reads within recordCount stay
    // inside it. A 65-byte header with three 11-byte records needs at least 98 bytes; the
    // end-of-file byte is not required.
    if (m_file.size() < qint64(m_header.headerLength) + qint64(m_header.recordLength) * m_header.recordCount) {
        m_file.close();
        throw Error(QStringLiteral("%1: Hibás dBase fájl (rövidebb, mint a fejléc szerint).").arg(path));
    }
}

void File::flush()
{
    errno = 0;
    if (m_file.isOpen() && !m_file.flush())
        fail(QStringLiteral("írás"), errno);
}

// The flush result is not checked, so close never throws, which the destructor relies on; the
// reset header makes recordCount read 0 afterwards.
void File::close()
{
    if (!m_file.isOpen())
        return;
    m_file.flush();
    m_file.close();
    m_header = Header();
    m_names.clear();
}

int File::fieldIndex(const QString& name) const
{
    // a name as the file spells it is found at once; other spellings by comparison
    const auto it = m_names.constFind(name);
    if (it != m_names.constEnd())
        return *it;
    for (int i = 0; i < m_header.fields.size(); ++i)
        if (m_header.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void File::failWith(const QString& failed, int code) const
{
    // the system's reason where there is one; Qt keeps only an English text of it
    if (code != 0)
        throw Error(ui::writeFailure(failed, m_file.fileName(), code));
    throw Error(QStringLiteral("%1 (%2)").arg(failed, m_file.errorString()));
}

void File::fail(const QString& what, int code) const
{
    failWith(QStringLiteral("A dBase fájl hibája (%1): %2").arg(what, m_file.fileName()), code);
}

// The message counts records from 1: index 4 is reported as record 5.
void File::checkIndex(int index) const
{
    if (!m_file.isOpen())
        throw Error(QStringLiteral("A dBase fájl nincs megnyitva."));
    if (index < 0 || index >= recordCount())
        throw Error(QStringLiteral("%1: nincs %2. rekord.").arg(m_file.fileName()).arg(index + 1));
}

// The offset of the record's deletion flag: with a 65-byte header and 11-byte records, index 2
// starts at 87.
qint64 File::recordOffset(int index) const
{
    return qint64(m_header.headerLength) + qint64(m_header.recordLength) * index;
}

// A short read leaves no errno code, so fail reports Qt's error string.
QByteArray File::readBytes(qint64 offset, int length)
{
    if (!m_file.seek(offset))
        fail(QStringLiteral("olvasás"));
    QByteArray b = m_file.read(length);
    if (b.size() != length)
        fail(QStringLiteral("olvasás"));
    return b;
}

void File::writeBytes(qint64 offset, const QByteArray& bytes)
{
    errno = 0;
    if (!m_file.seek(offset) || m_file.write(bytes) != bytes.size())
        fail(QStringLiteral("írás"), errno);
}

// Only the first eight bytes (version, date, record count) are rewritten; the descriptors stay as
// they were at open.
void File::touchHeader()
{
    m_header.lastUpdate = ui::Clock::today();
    writeBytes(0, encodeHeaderStart(m_header));
}

QByteArray File::readRecord(int index)
{
    checkIndex(index);
    return readBytes(recordOffset(index), m_header.recordLength);
}

// Each field is sliced at its offset, which counts the deletion flag at byte 0.
QVariantList File::decodeRecord(const QByteArray& record) const
{
    const QByteArrayView view(record);
    QVariantList values;
    values.reserve(m_header.fields.size());
    for (const Field& f : m_header.fields)
        values << decodeValue(f, view.sliced(f.offset, f.length));
    return values;
}

QVariantList File::read(int index)
{
    return decodeRecord(readRecord(index));
}

bool File::isDeleted(int index)
{
    checkIndex(index);
    return readBytes(recordOffset(index), 1).at(0) == kDeleted;
}

QVector<int> File::liveRecords()
{
    QVector<int> live;
    if (!m_file.isOpen())
        throw Error(QStringLiteral("A dBase fájl nincs megnyitva."));
    const int length = m_header.recordLength;
    // With 100-byte records this reads 10485 records (1048576 / 100, rounded down) per block; each
    // record's flag then sits at a multiple of length in the block.
    const int perRead = qMax(1, (1 << 20) / qMax(1, length));     // about a megabyte at a time
    for (int first = 0; first < recordCount(); first += perRead) {
        const int count = qMin(perRead, recordCount() - first);
        const QByteArray block = readBytes(recordOffset(first), count * length);
        for (int i = 0; i < count; ++i)
            if (block.at(i * length) != kDeleted)
                live.push_back(first + i);
    }
    return live;
}

// The record starts as all blanks, so fields with no value come out blank; values beyond the field
// count are ignored.
QByteArray File::encodeRecord(const QVariantList& values, bool deleted) const
{
    QByteArray record(m_header.recordLength, ' ');
    record[0] = deleted ? kDeleted : kActive;
    for (int i = 0; i < m_header.fields.size() && i < values.size(); ++i) {
        const Field& f = m_header.fields.at(i);
        record.replace(f.offset, f.length, encodeValue(f, values.at(i)));
    }
    return record;
}

void File::writeRecord(int index, const QByteArray& record)
{
    checkIndex(index);
    // The length check keeps a record from spilling into the next one.
    if (record.size() != m_header.recordLength)
        throw Error(QStringLiteral("%1: hibás rekordhossz.").arg(m_file.fileName()));
    writeBytes(recordOffset(index), record);
    touchHeader();
}

void File::write(int index, const QVariantList& values)
{
    // The current flag is read first so that rewriting the values never undeletes a record.
    writeRecord(index, encodeRecord(values, isDeleted(index)));
}

int File::appendRecord(const QByteArray& record)
{
    return appendRecords({record});
}

int File::appendRecords(const QVector<QByteArray>& records)
{
    if (!m_file.isOpen())
        throw Error(QStringLiteral("A dBase fájl nincs megnyitva."));
    // All records are checked before anything is written. The write starts at the old end-of-file
    // byte, overwriting it, and ends with a new one.
    QByteArray bytes;
    bytes.reserve(records.size() * m_header.recordLength + 1);
    for (const QByteArray& record : records) {
        if (record.size() != m_header.recordLength)
            throw Error(QStringLiteral("%1: hibás rekordhossz.").arg(m_file.fileName()));
        bytes += record;
    }
    bytes += kEndOfFile;
    const int first = recordCount();
    try {
        writeBytes(recordOffset(first), bytes);
    } catch (const Error&) {
        // what was written of the new records goes: the file ends where it did
        if (m_file.resize(recordOffset(first)) && m_file.seek(recordOffset(first)))
            m_file.write(QByteArray(1, kEndOfFile));
        throw;
    }
    // The count rises only after a successful write, so a failed append leaves recordCount as it
    // was.
    m_header.recordCount += records.size();
    touchHeader();
    return first;
}

int File::append(const QVariantList& values)
{
    return appendRecord(encodeRecord(values));
}

// Only the flag byte is rewritten; the field bytes stay, so a record can be undeleted with its
// values.
void File::setDeleted(int index, bool deleted)
{
    checkIndex(index);
    writeBytes(recordOffset(index), QByteArray(1, deleted ? kDeleted : kActive));
    touchHeader();
}

void File::zap()
{
    if (!m_file.isOpen())
        throw Error(QStringLiteral("A dBase fájl nincs megnyitva."));
    // The zero count reaches the header before the file is cut back to headerLength, and the end
    // mark then goes right after the header.
    m_header.recordCount = 0;
    touchHeader();
    errno = 0;
    if (!m_file.resize(m_header.headerLength))
        fail(QStringLiteral("ürítés"), errno);
    writeBytes(m_header.headerLength, QByteArray(1, kEndOfFile));
}

} // namespace dbf
