/*
 * Reads and writes the table header that precedes the records. readHeader reads the 32-byte
 * prefix, picks the dBase III/IV or the dBase 7 layout by the low three bits of the version byte,
 * and hands the layout's sizes to readFields, which walks the descriptors up to the 0x0D
 * terminator and computes each field's offset. level3Header checks and lays out the fields of a
 * new table, encodeHeader turns that into bytes, and encodeHeaderStart gives the first eight bytes
 * that are rewritten after each change.
 */
#include "header.h"

#include "error.h"

#include <QIODevice>
#include <QSet>
#include <QtEndian>

namespace dbf {

namespace {

constexpr int kPrefixLength = 32;       // header bytes before the first field descriptor
constexpr int kDescriptorLength = 32;
constexpr char kTerminator = 0x0D;
constexpr int kMaxFields = 128;         // dBase III limits
constexpr int kMaxRecordLength = 4000;
constexpr int kMaxTextWidth = 254;
constexpr int kMaxNumberWidth = 19;
constexpr int kMaxReadNumberWidth = 20;     // dBase IV and 7 allow one digit more
constexpr int kLevel7PrefixLength = 68;
constexpr int kLevel7DescriptorLength = 48;

QString damaged(const QString& why)
{
    return QStringLiteral("Hibás dBase fájl (%1).").arg(why);
}

// An ASCII letter first, then ASCII letters, digits or '_', at most 10 in all: "ID_2" passes,
// while "_ID" and "ÁR" are refused.
bool validName(const QString& name)
{
    if (name.isEmpty() || name.size() > 10 || !name.at(0).isLetter() || name.at(0).unicode() > 0x7F)
        return false;
    for (QChar c : name)
        if (c.unicode() > 0x7F || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

// A stored 125 gives 2025 and 24 gives 2024; a bad month or day gives an invalid QDate instead of
// an error.
QDate decodeDate(const uchar* p)
{
    // Years are stored as year - 1900; early writers stored two digits.
    const int year = p[0] < 70 ? 2000 + p[0] : 1900 + p[0];
    return QDate(year, p[1], p[2]);
}

// The length a field of this type must have; 0 where the width is the writer's choice.
int fixedLength(FieldType type)
{
    switch (type) {
    case FieldType::Logical: return 1;
    case FieldType::Date: return 8;
    case FieldType::Integer: case FieldType::AutoIncrement: return 4;
    case FieldType::Timestamp: case FieldType::Double: return 8;
    default: return 0;
    }
}

// Number and Float need fewer decimals than width; N(20,2) is accepted on reading though
// level3Header allows at most 19 for new fields.
bool validLength(const Field& f)
{
    if (const int fixed = fixedLength(f.type))
        return f.length == fixed;
    switch (f.type) {
    case FieldType::Character:
        return f.length >= 1;
    case FieldType::Number:
    case FieldType::Float:
        return f.length >= 1 && f.length <= kMaxReadNumberWidth && f.decimals < f.length;
    case FieldType::Memo:
        return f.length == 10 || f.length == 4;     // block number as digits, or binary
    default:
        return false;
    }
}

// The fields of a dBase III/IV (32-byte) or dBase 7 (48-byte) descriptor list, up to the terminator.
Header readFields(QIODevice& device, Header h, int prefixLength, int descriptorLength, int nameLength,
                  int typeAt, int lengthAt)
{
    // There must be room for at least one descriptor and the terminator, and a record needs its
    // flag plus at least one byte.
    if (h.headerLength < prefixLength + descriptorLength + 1 || h.recordLength < 2)
        throw Error(damaged(QStringLiteral("fejléc")));
    const QByteArray rest = device.read(h.headerLength - prefixLength);
    if (rest.size() != h.headerLength - prefixLength)
        throw Error(damaged(QStringLiteral("rövid fejléc")));
    // Offsets start at 1 because byte 0 of each record is the deletion flag.
    int offset = 1;
    int pos = 0;
    QSet<QString> names;
    for (;;) {
        // The terminator is looked for only where a descriptor would start.
        if (pos < rest.size() && rest.at(pos) == kTerminator)
            break;
        if (pos + descriptorLength > rest.size())
            throw Error(damaged(QStringLiteral("nincs mezőlista vége jel")));
        const QByteArray d = rest.mid(pos, descriptorLength);
        Field f;
        // The name runs to its first NUL within the name bytes, read as Latin-1 and trimmed.
        const int nul = d.left(nameLength).indexOf('\0');
        f.name = QString::fromLatin1(d.left(nul < 0 ? nameLength : nul)).trimmed();
        const char code = d.at(typeAt);
        if (!isKnownFieldType(code))
            throw Error(damaged(QStringLiteral("ismeretlen mezőtípus '%1' a(z) %2 mezőben")
                                    .arg(QString::fromLatin1(&code, 1), f.name)));
        f.type = FieldType(code);
        f.length = uchar(d.at(lengthAt));
        f.decimals = uchar(d.at(lengthAt + 1));
        f.offset = offset;
        if (f.name.isEmpty())
            throw Error(damaged(QStringLiteral("mezőleíró név nélkül")));
        if (!validLength(f))
            throw Error(damaged(QStringLiteral("a(z) %1 mező hossza (%2,%3)").arg(f.name).arg(f.length).arg(f.decimals)));
        // Names are compared upper-cased, so "Name" and "NAME" count as duplicates.
        if (names.contains(f.name.toUpper()))
            throw Error(damaged(QStringLiteral("kétszer szereplő mezőnév: %1").arg(f.name)));
        names.insert(f.name.toUpper());
        offset += f.length;
        h.fields.push_back(f);
        pos += descriptorLength;
    }
    // The flag plus the field lengths must equal recordLength exactly: fields of 10 and 8 bytes
    // need a record length of 19.
    if (h.fields.isEmpty() || offset != h.recordLength)
        throw Error(damaged(QStringLiteral("rekordhossz")));
    return h;
}

Header readPrefix(const QByteArray& prefix)
{
    // Fixed little-endian positions: count at 4, header length at 8, record length at 10, language
    // driver at 29.
    const auto* p = reinterpret_cast<const uchar*>(prefix.constData());
    Header h;
    h.version = p[0];
    h.lastUpdate = decodeDate(p + 1);
    h.recordCount = qFromLittleEndian<quint32>(p + 4);
    h.headerLength = qFromLittleEndian<quint16>(p + 8);
    h.recordLength = qFromLittleEndian<quint16>(p + 10);
    h.languageDriver = p[29];
    return h;
}

// dBase III/IV: a 32-byte header and 32-byte descriptors (11-byte name, type at 11, length at 16).
Header readLevel3(QIODevice& device, const QByteArray& prefix)
{
    Header h = readPrefix(prefix);
    return readFields(device, h, kPrefixLength, kDescriptorLength, 11, 11, 16);
}

// dBase 7: a 68-byte header (the 32 bytes above, a 32-byte language driver name, 4 reserved)
// followed by 48-byte descriptors (32-byte name, type at 32, length at 33, decimals at 34 ...).
Header readLevel7(QIODevice& device, const QByteArray& prefix)
{
    Header h = readPrefix(prefix);
    const QByteArray driver = device.read(kLevel7PrefixLength - kPrefixLength);
    if (driver.size() != kLevel7PrefixLength - kPrefixLength)
        throw Error(damaged(QStringLiteral("rövid fejléc")));
    // The name is the first 32 bytes cut at a NUL; the 4 bytes after it are read but not kept.
    const int nul = driver.left(32).indexOf('\0');
    h.languageDriverName = QString::fromLatin1(driver.left(nul < 0 ? 32 : nul)).trimmed();
    return readFields(device, h, kLevel7PrefixLength, kLevel7DescriptorLength, 32, 32, 33);
}

} // namespace

bool isKnownFieldType(char code)
{
    switch (code) {
    case 'C': case 'N': case 'L': case 'D': case 'M': case 'F': case 'I': case '@': case '+': case 'O':
        return true;
    default:
        return false;
    }
}

Header level3Header(QVector<Field> fields, const QDate& lastUpdate)
{
    // A table holds 1 to 128 fields.
    if (fields.isEmpty() || fields.size() > kMaxFields)
        throw Error(QStringLiteral("A dBase tábla 1-%1 mezőből állhat.").arg(kMaxFields));
    QSet<QString> names;
    int offset = 1;
    for (Field& f : fields) {
        if (!validName(f.name))
            throw Error(QStringLiteral("Hibás dBase mezőnév: \"%1\".").arg(f.name));
        if (names.contains(f.name.toUpper()))
            throw Error(QStringLiteral("Kétszer szereplő dBase mezőnév: %1.").arg(f.name));
        names.insert(f.name.toUpper());
        bool ok = false;
        switch (f.type) {
        case FieldType::Character:
            ok = f.length >= 1 && f.length <= kMaxTextWidth && f.decimals == 0;
            break;
        case FieldType::Number:
            // Nonzero decimals leave room for a digit and the point: N(5,3) passes, N(5,4) is
            // refused.
            ok = f.length >= 1 && f.length <= kMaxNumberWidth && f.decimals >= 0
                && (f.decimals == 0 || f.decimals <= f.length - 2);
            break;
        case FieldType::Logical:
            ok = f.length == 1 && f.decimals == 0;
            break;
        case FieldType::Date:
            ok = f.length == 8 && f.decimals == 0;
            break;
        default:
            throw NotSupported(QStringLiteral("creating '%1' fields").arg(QLatin1Char(char(f.type))));
        }
        if (!ok)
            throw Error(QStringLiteral("Hibás dBase mezőméret: %1 (%2,%3).").arg(f.name).arg(f.length).arg(f.decimals));
        f.offset = offset;
        offset += f.length;
    }
    // The offset includes the deletion flag, so the fields themselves get at most 3999 bytes.
    if (offset > kMaxRecordLength)
        throw Error(QStringLiteral("A dBase rekord legfeljebb %1 bájt lehet.").arg(kMaxRecordLength));

    Header h;
    h.version = 0x03;
    h.lastUpdate = lastUpdate;
    // 32 bytes, 32 per field, one for the terminator: two fields give 97.
    h.headerLength = quint16(kPrefixLength + kDescriptorLength * fields.size() + 1);
    h.recordLength = quint16(offset);
    h.fields = fields;
    return h;
}

QByteArray encodeHeaderStart(const Header& header)
{
    QByteArray b(8, '\0');
    b[0] = char(header.version);
    // An invalid date is written as 1900-01-01; the year byte is year - 1900 held to 0-255, so
    // 2025 is stored as 125.
    const QDate d = header.lastUpdate.isValid() ? header.lastUpdate : QDate(1900, 1, 1);
    b[1] = char(qBound(0, d.year() - 1900, 255));
    b[2] = char(d.month());
    b[3] = char(d.day());
    qToLittleEndian<quint32>(header.recordCount, b.data() + 4);
    return b;
}

QByteArray encodeHeader(const Header& header)
{
    QByteArray b = encodeHeaderStart(header);
    // The prefix is padded to 32 zero bytes before the lengths and language driver are set.
    b.append(kPrefixLength - b.size(), '\0');
    qToLittleEndian<quint16>(header.headerLength, b.data() + 8);
    qToLittleEndian<quint16>(header.recordLength, b.data() + 10);
    b[29] = char(header.languageDriver);
    for (const Field& f : header.fields) {
        QByteArray d(kDescriptorLength, '\0');
        // Names are cut to 10 Latin-1 bytes, so the 11th name byte always stays NUL.
        const QByteArray name = f.name.toLatin1().left(10);
        std::copy(name.begin(), name.end(), d.begin());
        d[11] = char(f.type);
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        b.append(d);
    }
    b.append(kTerminator);
    return b;
}

Header readHeader(QIODevice& device)
{
    // Reading starts at offset 0 wherever the device stood before.
    device.seek(0);
    const QByteArray prefix = device.read(kPrefixLength);
    if (prefix.size() != kPrefixLength)
        throw Error(damaged(QStringLiteral("rövid fejléc")));
    const quint8 version = uchar(prefix.at(0));
    // Only the low three bits choose the layout: 0x03, 0x83 and 0x8B are level 3, 0x04 and 0x8C
    // level 4.
    switch (version & 0x07) {
    case 3:
        return readLevel3(device, prefix);
    case 4:
        return readLevel7(device, prefix);
    default:
        throw Error(damaged(QStringLiteral("ismeretlen változat 0x%1").arg(version, 2, 16, QLatin1Char('0'))));
    }
}

} // namespace dbf
