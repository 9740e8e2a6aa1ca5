#pragma once

#include <QByteArray>
#include <QtEndian>

// One fuzz input holds a table and its memo file: the table's length (4 bytes, little-endian),
// the table, then the memo file.
namespace fuzzinput {

inline QByteArray pack(const QByteArray& table, const QByteArray& memo)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(quint32(table.size()), b.data());
    return b + table + memo;
}

inline void unpack(const QByteArray& input, QByteArray& table, QByteArray& memo)
{
    if (input.size() < 4) {
        table = input;
        memo.clear();
        return;
    }
    const quint32 length = qMin<quint32>(qFromLittleEndian<quint32>(input.constData()), quint32(input.size() - 4));
    table = input.mid(4, length);
    memo = input.mid(4 + length);
}

} // namespace fuzzinput
