#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

// Writes small dBase IV and dBase 7 tables (with a .dbt memo file where they have memo fields)
// for the tests of the reader and the legacy import.
namespace dbffixture {

enum class Level { Four, Seven };

struct Column {
    QString name;
    char type;          // C N F L D M I + O @
    int length = 0;     // 0: the type's usual width (C 20, N 10, F 12, memo 10)
    int decimals = 0;
};

struct Table {
    Level level = Level::Four;
    QVector<Column> columns;
    QList<QVariantList> rows;       // one value per column: an invalid QVariant is blank (null)
    QList<int> deleted;             // 0-based rows marked deleted
    // Texts are written in this code page ("CP852", "CP1250" or "UTF-8"); a QByteArray value
    // is written as it stands. Empty: CP852 for dBase IV, CP1250 for dBase 7.
    QString codePage;
};

// Writes path and, when the table has memo fields, the .dbt beside it (same base name).
// A QString value of an N, F or D field is written as it stands (for damaged values).
void write(const QString& path, const Table& table);

// The bytes of a value as dBase 7 keeps a number or timestamp (big-endian, sign flipped).
QByteArray level7Integer(qint32 value);
QByteArray level7Double(double value);

// Overwrites bytes of a file at an offset.
void patch(const QString& path, qint64 offset, const QByteArray& bytes);

} // namespace dbffixture
