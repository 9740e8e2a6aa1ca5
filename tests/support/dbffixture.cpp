/*
 * Builds dBase IV or dBase 7 tables for tests from a Table description, with a .dbt memo file when
 * any column has type M, and can overwrite bytes of a file afterwards. write sizes the columns
 * with widthOf, lays out the header and field descriptors, then encodes each row field by field
 * while appending memo entries to an in-memory memo image. It opens and writes the files only
 * after all of that. Text is encoded through a dbf::CodePage unless the code page is UTF-8.
 */
#include "dbffixture.h"

#include "dbf/codepage.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <memory>
#include <stdexcept>

namespace dbffixture {

namespace {

// Block 0 of the memo image is its header, so the first memo entry lands in block 1.
constexpr int kMemoBlock = 512;

// A positive length wins; otherwise the type decides, so an N column is 10 bytes wide with length
// 0 and 7 wide with length 7, and O or @ fall to 8.
int widthOf(const Column& c)
{
    if (c.length > 0)
        return c.length;
    switch (c.type) {
    case 'C': return 20;
    case 'N': return 10;
    case 'F': return 12;
    case 'L': return 1;
    case 'D': return 8;
    case 'M': return 10;
    case 'I': case '+': return 4;
    default: return 8;      // O @
    }
}

// cp: nullptr for UTF-8
QByteArray encodeText(const QVariant& v, const dbf::CodePage* cp)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return cp ? cp->encode(v.toString()) : v.toString().toUtf8();
}

quint64 level7Bits(double d)
{
    constexpr quint64 sign = quint64(1) << 63;
    const quint64 bits = std::bit_cast<quint64>(d);
    // Positives get the sign bit set and negatives get every bit inverted, so the bytes compare
    // unsigned like the numbers: 1.0 becomes 0xBFF0000000000000 and -1.0 becomes
    // 0x400FFFFFFFFFFFFF.
    return (bits & sign) ? ~bits : bits | sign;
}

QByteArray bigEndian64(quint64 v)
{
    QByteArray b(8, '\0');
    qToBigEndian(v, b.data());
    return b;
}

} // namespace

QByteArray level7Integer(qint32 value)
{
    QByteArray b(4, '\0');
    // Flipping the top bit makes unsigned byte order follow numeric order: 1 becomes 80 00 00 01
    // and -1 becomes 7F FF FF FF.
    qToBigEndian(quint32(value) ^ 0x80000000u, b.data());
    return b;
}

QByteArray level7Double(double value)
{
    return bigEndian64(level7Bits(value));
}

void write(const QString& path, const Table& table)
{
    const bool seven = table.level == Level::Seven;
    const QString codePage = !table.codePage.isEmpty() ? table.codePage : seven ? QStringLiteral("CP1250")
                                                                                : QStringLiteral("CP852");
    std::unique_ptr<dbf::CodePage> cp;
    if (codePage != QLatin1String("UTF-8"))
        cp = std::make_unique<dbf::CodePage>(codePage.toLatin1().constData());
    bool memo = false;
    // Starts at 1 for the deletion flag byte that leads each record.
    int recordLength = 1;
    for (const Column& c : table.columns) {
        memo = memo || c.type == 'M';
        recordLength += widthOf(c);
    }
    const int prefix = seven ? 68 : 32;
    const int descriptor = seven ? 48 : 32;
    // The extra 1 is the 0x0D terminator; three columns give 32 + 3 * 32 + 1 = 129 bytes for dBase
    // IV and 68 + 3 * 48 + 1 = 213 for dBase 7.
    const int headerLength = prefix + descriptor * table.columns.size() + 1;

    QByteArray head(prefix, '\0');
    head[0] = char(seven ? (memo ? 0x8C : 0x04) : (memo ? 0x8B : 0x03));
    head[1] = char(124);
    head[2] = char(1);
    head[3] = char(15);
    qToLittleEndian<quint32>(quint32(table.rows.size()), head.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), head.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), head.data() + 10);
    // Only CP852 and CP1250 get a code page mark; any other code page, UTF-8 included, leaves this
    // byte 0.
    head[29] = char(codePage == QLatin1String("CP852") ? 0x64 : codePage == QLatin1String("CP1250") ? 0xC8 : 0);
    if (seven)
        head.replace(32, 8, "DBWINWE0");
    for (const Column& c : table.columns) {
        QByteArray d(descriptor, '\0');
        const QByteArray name = c.name.toLatin1();
        d.replace(0, name.size(), name);
        // dBase 7 descriptors put type, width and decimals at 32, 33 and 34 rather than 11, 16 and
        // 17.
        const int at = seven ? 32 : 11;
        d[at] = c.type;
        d[seven ? 33 : 16] = char(widthOf(c));
        d[seven ? 34 : 17] = char(c.decimals);
        head.append(d);
    }
    head.append('\x0D');

    QByteArray memoFile(kMemoBlock, '\0');
    qToLittleEndian<quint16>(quint16(kMemoBlock), memoFile.data() + 20);

    QByteArray records;
    for (int r = 0; r < table.rows.size(); ++r) {
        const QVariantList& row = table.rows.at(r);
        QByteArray rec(1, table.deleted.contains(r) ? '*' : ' ');
        for (int i = 0; i < table.columns.size(); ++i) {
            const Column& c = table.columns.at(i);
            const int width = widthOf(c);
            const QVariant v = i < row.size() ? row.at(i) : QVariant();
            const bool null = !v.isValid() || v.isNull();
            QByteArray b;
            switch (c.type) {
            case 'C':
                // Cut to the width before padding, so long text loses its tail instead of spilling
                // into the next field.
                b = null ? QByteArray() : encodeText(v, cp.get()).left(width);
                b = b.leftJustified(width, ' ');
                break;
            case 'N': case 'F':
                // A string is kept verbatim so a test can plant malformed values; otherwise 3.5
                // with 2 decimals in width 10 becomes six spaces followed by 3.50.
                if (!null)
                    b = v.typeId() == QMetaType::QString ? v.toString().toLatin1()
                                                         : QByteArray::number(v.toDouble(), 'f', c.decimals);
                b = b.rightJustified(width, ' ');
                break;
            case 'D':
                if (!null)
                    b = v.typeId() == QMetaType::QString ? v.toString().toLatin1()
                                                         : v.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                b = b.leftJustified(width, ' ');
                break;
            case 'L':
                b = QByteArray(1, null ? ' ' : v.toBool() ? 'T' : 'F');
                break;
            case 'M': {
                if (null) {
                    b = QByteArray(width, ' ');
                    break;
                }
                // An entry is a 4-byte marker, a little-endian length counting its 8 header bytes
                // plus the text, then the text padded to whole blocks; the field holds its
                // starting block.
                const QByteArray text = encodeText(v, cp.get());
                const int block = int(memoFile.size() / kMemoBlock);
                QByteArray entry("\xFF\xFF\x08\x00", 4);
                QByteArray length(4, '\0');
                qToLittleEndian<quint32>(quint32(text.size() + 8), length.data());
                entry += length + text;
                // The outer modulo stops a full block from gaining an empty one: an 18-byte entry
                // gets 494 bytes of padding, a 512-byte entry gets none.
                entry.append((kMemoBlock - entry.size() % kMemoBlock) % kMemoBlock, '\0');
                memoFile += entry;
                b = QByteArray::number(block).rightJustified(width, ' ');
                break;
            }
            case 'I': case '+':
                if (seven)
                    b = null ? QByteArray(4, '\0') : level7Integer(v.toInt());
                else {
                    b = QByteArray(4, '\0');
                    qToLittleEndian<qint32>(v.toInt(), b.data());
                }
                break;
            case 'O': case '@': {
                double d = v.toDouble();
                if (c.type == '@' && !null) {
                    const QDateTime t = v.toDateTime();
                    // Milliseconds with 0001-01-01 as day 1, so 0001-01-02 at midnight gives 2 *
                    // 86400000 = 172800000.
                    d = double(t.date().toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1) * 86400000.0
                        + t.time().msecsSinceStartOfDay();
                }
                if (seven)
                    b = null ? QByteArray(8, '\0') : level7Double(d);
                else {
                    b = QByteArray(8, '\0');
                    qToLittleEndian<quint64>(std::bit_cast<quint64>(d), b.data());
                }
                break;
            }
            default:
                throw std::invalid_argument("unknown field type");
            }
            rec += b;
        }
        records += rec;
    }
    // Filled in last so this count, the next free block, covers every memo entry.
    qToLittleEndian<quint32>(quint32(memoFile.size() / kMemoBlock), memoFile.data());

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the fixture table");
    out.write(head + records + QByteArray(1, '\x1A'));
    out.close();
    if (memo) {
        const QFileInfo info(path);
        QFile m(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".dbt"));
        if (!m.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the fixture memo file");
        m.write(memoFile);
    }
}

void patch(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot patch the fixture file");
}

} // namespace dbffixture
