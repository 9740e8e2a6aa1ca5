#pragma once

#include "field.h"

#include <QByteArray>
#include <QDate>
#include <QVector>

class QIODevice;

namespace dbf {

// The table header: what precedes the records.
struct Header {
    quint8 version = 0x03;          // level in bits 0-2; bit 3 dBase IV memo; bit 7 memo file
    QDate lastUpdate;
    quint32 recordCount = 0;
    quint16 headerLength = 0;       // bytes before the first record
    quint16 recordLength = 0;       // deletion flag + fields
    quint8 languageDriver = 0;      // code page id, 0 when not given
    QString languageDriverName;     // dBase 7 only
    QVector<Field> fields;          // offsets filled in

    int level() const { return version & 0x07; }        // 3: dBase III and IV, 4: dBase 7
    bool isLevel7() const { return level() == 4; }
    // dBase III memo files end a text with 0x1A; dBase IV and 7 ones give its length.
    bool hasLevel3Memo() const { return version == 0x83; }
};

// The layout of a new dBase III table: checks the fields (names, types, widths) and fills in
// their offsets, the header and record lengths. Throws dbf::Error for a field dBase III cannot hold.
Header level3Header(QVector<Field> fields, const QDate& lastUpdate);

// The bytes of a dBase III header: 32 bytes, 32 per field, the 0x0D terminator.
QByteArray encodeHeader(const Header& header);
// The first eight bytes (version, last-update date, record count), rewritten after each change.
QByteArray encodeHeaderStart(const Header& header);

// Reads the header at the device's start, by the level in its version byte: dBase III/IV
// (32-byte header and descriptors) or dBase 7 (68-byte header, 48-byte descriptors).
// Throws dbf::Error for a damaged or unknown header.
Header readHeader(QIODevice& device);

} // namespace dbf
