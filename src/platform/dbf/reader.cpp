/*
 * Reads dBase III, IV and 7 tables record by record and turns field bytes into Qt values. The
 * constructor checks the header against the file size, picks a code page and, when any field is a
 * memo, opens the .dbt beside the table through findFile. next() walks the records through a
 * read-ahead block and points m_record at the current one. raw(), bytes(), value() and text() read
 * only that record, so each needs a successful next() first. Faults are thrown as Error, or as
 * RecordError carrying the path and the 1-based record number.
 */
#include "reader.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <cmath>

namespace dbf {

namespace {

constexpr int kReadAhead = 256 * 1024;          // bytes of records read at once
constexpr char kDeleted = '*';
constexpr qint64 kMsPerDay = 86400000;

// Picks the code page from the header's language driver byte. Any byte not listed falls back by
// level: CP1250 for dBase 7 and CP852 otherwise.
const char* codePageOf(const Header& h)
{
    switch (h.languageDriver) {
    case 0x01: return "CP437";
    case 0x02: return "CP850";
    case 0x64: return "CP852";
    case 0x03: case 0x57: return "CP1252";
    case 0xC8: return "CP1250";
    default: return h.isLevel7() ? "CP1250" : "CP852";
    }
}

// dBase 7 keeps numbers big-endian with the sign bit flipped, so that the bytes sort like the
// values; a negative double has all its bits flipped. All zero bytes mean null.
quint64 level7Bits(quint64 stored)
{
    constexpr quint64 sign = quint64(1) << 63;
    // Example: stored 0xC000000000000000 has the sign bit set, so only that bit flips, giving
    // 0x4000000000000000, the bits of 2.0. Stored 0x3FFFFFFFFFFFFFFF has it clear, so every bit
    // flips, giving 0xC000000000000000, the bits of -2.0.
    return (stored & sign) ? stored ^ sign : ~stored;
}

} // namespace

QString findFile(const QString& dir, const QString& name)
{
    const QDir d(dir);
    if (name.isEmpty() || !d.exists())
        return {};
    // An exact match is tried first, so the usual case needs no directory listing. Only then are
    // all entries, hidden ones included, compared without case, and the first in the listing's
    // order wins.
    if (QFileInfo::exists(d.filePath(name)))
        return d.filePath(name);
    for (const QString& entry : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(entry);
    return {};
}

// The .dbt file beside a table. dBase III ends a text with 0x1A in 512-byte blocks; dBase IV
// and 7 start each text with FF FF 08 00 and its length (the 8 bytes included), in blocks of
// the size at offset 20 of the file's header.
class Reader::Memo {
public:
    // A file that cannot be opened throws an Error naming the path. For dBase IV and 7 the first
    // 22 bytes are read to take the block size at offset 20, and a zero there falls back to 512.
    // dBase III keeps 512 without reading a header.
    Memo(const QString& path, bool level3) : m_file(path), m_level3(level3)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("A memófájl nem nyitható meg: %1 (%2)").arg(path, m_file.errorString()));
        m_size = m_file.size();
        if (!m_level3) {
            const QByteArray head = m_file.read(22);
            if (head.size() != 22)
                throw Error(QStringLiteral("%1: Hibás memófájl (rövid fejléc).").arg(path));
            m_blockSize = qFromLittleEndian<quint16>(head.constData() + 20);
            if (m_blockSize == 0)
                m_blockSize = 512;
        }
    }

    QString path() const { return m_file.fileName(); }

    // The text at a block; throws with the reason when the block is not in the file.
    QByteArray read(quint64 block, QString& error)
    {
        // Block 3 with 512-byte blocks starts at offset 1536. A block at or past the end of the
        // file sets error and returns empty instead of throwing, and bytes() turns that into a
        // RecordError.
        const qint64 offset = qint64(block) * m_blockSize;
        if (block > quint64(m_size) || offset >= m_size) {
            error = QStringLiteral("a(z) %1. memóblokk a memófájlon kívül esik").arg(block);
            return {};
        }
        m_file.seek(offset);
        // Only a non-level-3 memo with at least 8 bytes left at the offset is checked for the
        // mark. The stored length counts those 8 bytes, so a length of 20 yields 12 bytes of text;
        // a length below 8 or one reaching past the end of the file is an error.
        if (!m_level3 && offset + 8 <= m_size) {
            const QByteArray head = m_file.read(8);
            if (head.startsWith(QByteArrayView("\xFF\xFF\x08\x00", 4))) {
                const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
                if (length < 8 || offset + qint64(length) > m_size) {
                    error = QStringLiteral("a(z) %1. memóblokk hossza hibás (%2)").arg(block).arg(length);
                    return {};
                }
                const QByteArray text = m_file.read(length - 8);
                if (text.size() != qsizetype(length - 8)) {
                    error = QStringLiteral("a(z) %1. memóblokk nem olvasható").arg(block);
                    return {};
                }
                return text;
            }
            // Without the mark the 8 bytes are text, so the position is rewound and the block is
            // read as a terminated text.
            m_file.seek(offset);
        }
        // a text ended by 0x1A, or by the end of the file
        QByteArray text;
        // Reads at least 512 bytes at a time and stops at the first 0x1A. If the file ends first,
        // whatever was read is returned; a 0x1A at the very start gives an empty text.
        for (;;) {
            const QByteArray chunk = m_file.read(qMax(512, m_blockSize));
            if (chunk.isEmpty())
                return text;
            const qsizetype end = chunk.indexOf('\x1A');
            if (end >= 0)
                return text + chunk.left(end);
            text += chunk;
        }
    }

private:
    QFile m_file;
    bool m_level3;
    qint64 m_size = 0;
    int m_blockSize = 512;
};

Reader::Reader(const QString& path)
    : m_path(path), m_file(path)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("A dBase fájl nem található: %1").arg(path));
    if (!m_file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("A dBase fájl nem nyitható meg: %1 (%2)").arg(path, m_file.errorString()));
    try {
        // readHeader's message is prefixed with the path, so the caller sees which file failed.
        m_header = readHeader(m_file);
    } catch (const Error& e) {
        throw Error(path + QStringLiteral(": ") + e.message());
    }
    // Every record the header claims must fit in the file. The count must also fit in an int,
    // because recordCount() and the indexes are ints. Example: a 97-byte header with 10 records of
    // 50 bytes needs at least 597 bytes.
    if (m_file.size() < qint64(m_header.headerLength) + qint64(m_header.recordLength) * m_header.recordCount
        || m_header.recordCount > quint32(std::numeric_limits<int>::max()))
        throw Error(QStringLiteral("%1: Hibás dBase fájl (rövidebb, mint a fejléc szerint).").arg(path));
    m_codePage = std::make_unique<CodePage>(codePageOf(m_header));

    bool memoFields = false;
    for (const Field& f : m_header.fields)
        memoFields = memoFields || f.type == FieldType::Memo;
    // The memo file is the table's complete base name plus .dbt, found without regard to case. A
    // table with memo fields but no such file cannot be opened.
    if (memoFields) {
        const QFileInfo info(path);
        const QString name = info.completeBaseName() + QStringLiteral(".dbt");
        const QString memo = findFile(info.absolutePath(), name);
        if (memo.isEmpty())
            throw Error(QStringLiteral("%1: hiányzik a memófájl (%2).").arg(path, name));
        m_memo = std::make_unique<Memo>(memo, m_header.hasLevel3Memo());
    }
}

Reader::~Reader() = default;

int Reader::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_header.fields.size(); ++i)
        if (m_header.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Reader::fail(const QString& reason) const
{
    throw RecordError(m_path, recNo(), reason);
}

void Reader::failField(int field, const QString& reason) const
{
    fail(QStringLiteral("a(z) %1 mezőben %2").arg(m_header.fields.at(field).name, reason));
}

bool Reader::next()
{
    const int count = recordCount();
    // Records whose first byte is the deletion mark are skipped. When the index leaves the
    // buffered block, a new block is read starting at that record. With 100-byte records it holds
    // 262144 / 100 = 2621 records. A record longer than the read-ahead still gets a block of one,
    // and the last block holds only what remains.
    while (m_index + 1 < count) {
        ++m_index;
        if (m_index >= m_blockFirst + m_blockCount) {
            const int length = m_header.recordLength;
            m_blockFirst = m_index;
            m_blockCount = int(qMin<qint64>(qMax(1, kReadAhead / length), count - m_index));
            const qint64 offset = qint64(m_header.headerLength) + qint64(length) * m_index;
            if (!m_file.seek(offset))
                fail(QStringLiteral("nem olvasható (%1)").arg(m_file.errorString()));
            m_block = m_file.read(qint64(length) * m_blockCount);
            if (m_block.size() != qsizetype(length) * m_blockCount)
                fail(QStringLiteral("nem olvasható (%1)").arg(m_file.errorString()));
        }
        // m_record points into m_block, so it stays valid only until the next block is read.
        m_record = m_block.constData() + qsizetype(m_index - m_blockFirst) * m_header.recordLength;
        if (m_record[0] != kDeleted)
            return true;
    }
    // Past the last record the index sits at count and m_record is null. recNo() then gives count
    // + 1, and field reads throw the no-current-record Error.
    m_index = count;
    m_record = nullptr;
    return false;
}

void Reader::checkField(int field) const
{
    if (!m_record)
        throw Error(QStringLiteral("%1: nincs aktuális rekord.").arg(m_path));
    if (field < 0 || field >= m_header.fields.size())
        throw Error(QStringLiteral("%1: nincs %2. mező.").arg(m_path).arg(field + 1));
}

QByteArrayView Reader::raw(int field) const
{
    checkField(field);
    const Field& f = m_header.fields.at(field);
    // The view points into the buffered block, so it is valid only until next() reads a new one.
    return QByteArrayView(m_record + f.offset, f.length);
}

QByteArray Reader::bytes(int field) const
{
    const QByteArrayView b = raw(field);
    const Field& f = m_header.fields.at(field);
    if (f.type == FieldType::Memo) {
        // A memo field of width 4 holds the block number as binary little-endian; wider ones hold
        // decimal digits padded with blanks. Any other character throws, and a blank field or
        // block 0 means no text.
        quint64 block = 0;
        if (f.length == 4) {
            block = qFromLittleEndian<quint32>(b.data());
        } else {
            const QByteArray digits = b.toByteArray().trimmed();
            for (char c : digits)
                if (c < '0' || c > '9')
                    failField(field, QStringLiteral("hibás a memóblokk száma: %1").arg(QString::fromLatin1(digits)));
            block = digits.isEmpty() ? 0 : digits.toULongLong();
        }
        if (block == 0)
            return {};
        QString error;
        const QByteArray text = m_memo->read(block, error);
        if (!error.isEmpty())
            failField(field, error + QStringLiteral(" (") + m_memo->path() + QStringLiteral(")"));
        return text;
    }
    if (f.type != FieldType::Character)
        failField(field, QStringLiteral("nem szöveg áll"));
    // Trailing blanks and NUL bytes are cut from Character fields: "AB  " gives "AB", and an
    // all-blank field gives an empty array.
    qsizetype end = b.size();
    while (end > 0 && (b.at(end - 1) == ' ' || b.at(end - 1) == '\0'))
        --end;
    return b.first(end).toByteArray();
}

QString Reader::decoded(int field, const QByteArray& text, const CodePage& codePage) const
{
    // undefinedAt gives the index of the first byte the code page does not define, or a negative
    // value. The message shows it 1-based with its hex value, e.g. a bad first byte 0x81 as "1."
    // and "81".
    const qsizetype bad = codePage.undefinedAt(text);
    if (bad >= 0)
        failField(field, QStringLiteral("a szöveg %1. bájtja (0x%2) a(z) %3 kódlapban nem jelöl karaktert")
                             .arg(bad + 1)
                             .arg(uchar(text.at(bad)), 2, 16, QLatin1Char('0'))
                             .arg(codePage.name()));
    return codePage.decode(text);
}

QString Reader::text(int field, const CodePage& codePage) const
{
    return decoded(field, bytes(field), codePage);
}

QVariant Reader::value(int field) const
{
    const QByteArrayView b = raw(field);
    const Field& f = m_header.fields.at(field);
    const bool level7 = m_header.isLevel7();
    switch (f.type) {
    case FieldType::Character:
    case FieldType::Memo: {
        const QByteArray text = bytes(field);
        if (text.isEmpty())
            return {};
        // Empty text reads as an invalid QVariant. Text that is valid UTF-8 is decoded as UTF-8,
        // and only other text goes through the table's code page, where an undefined byte throws.
        return isUtf8(text) ? QString::fromUtf8(text) : decoded(field, text, *m_codePage);
    }
    case FieldType::Number:
    case FieldType::Float:
    case FieldType::Logical:
    case FieldType::Date: {
        // Float is read with the Number rules on a copy of the field, so the header is left
        // untouched.
        Field ascii = f;
        if (f.type == FieldType::Float)
            ascii.type = FieldType::Number;
        try {
            const QVariant v = decodeValue(ascii, b);
            if (v.typeId() == QMetaType::Double && !std::isfinite(v.toDouble()))
                failField(field, QStringLiteral("nem szám áll"));
            return v;
        } catch (const RecordError&) {
            throw;
        } catch (const Error&) {
            failField(field, f.type == FieldType::Date ? QStringLiteral("nem dátum áll: %1").arg(QString::fromLatin1(b))
                                                       : QStringLiteral("nem szám áll: %1").arg(QString::fromLatin1(b).trimmed()));
        }
    }
    case FieldType::Integer:
    case FieldType::AutoIncrement: {
        // Before dBase 7 the integer is plain little-endian. In dBase 7 it is big-endian with the
        // sign bit flipped: stored 0x80000005 gives 5, stored 0x7FFFFFFF gives -1, and stored 0 is
        // null.
        if (!level7)
            return qint64(qFromLittleEndian<qint32>(b.data()));
        const quint32 stored = qFromBigEndian<quint32>(b.data());
        if (stored == 0)
            return {};
        return qint64(qint32(stored ^ 0x80000000u));
    }
    case FieldType::Double:
    case FieldType::Timestamp: {
        double d = 0;
        // In dBase 7, all-zero bytes are null and read as an invalid QVariant. Older levels read
        // the 8 bytes as a little-endian double.
        if (level7) {
            const quint64 stored = qFromBigEndian<quint64>(b.data());
            if (stored == 0)
                return {};
            d = std::bit_cast<double>(level7Bits(stored));
        } else {
            d = std::bit_cast<double>(qFromLittleEndian<quint64>(b.data()));
        }
        if (!std::isfinite(d))
            failField(field, QStringLiteral("nem szám áll"));
        if (f.type == FieldType::Double)
            return d;
        // milliseconds since the day before 0001-01-01
        const double days = std::floor(d / kMsPerDay);
        if (days < 1 || days > 3652059)
            failField(field, QStringLiteral("nem időpont áll"));
        const QDate date = QDate(1, 1, 1).addDays(qint64(days) - 1);
        const int ms = int(d - days * kMsPerDay);
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
    }
    }
    // Reached only for a field type that the switch does not handle.
    failField(field, QStringLiteral("ismeretlen a mezőtípus"));
}

} // namespace dbf
