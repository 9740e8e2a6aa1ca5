#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

namespace dbf {

// Field types by their code in the descriptor. Work files (dbf::File) read and write C, N, L and D;
// dbf::Reader reads them all.
enum class FieldType : char {
    Character = 'C',
    Number = 'N',
    Logical = 'L',
    Date = 'D',
    Memo = 'M',             // dBase III/IV memo (.dbt block number)
    Float = 'F',            // dBase IV
    Integer = 'I',          // dBase 7, binary
    Timestamp = '@',        // dBase 7
    AutoIncrement = '+',    // dBase 7
    Double = 'O',           // dBase 7, binary
};

// Whether code is one of the field types above.
bool isKnownFieldType(char code);

struct Field {
    QString name;               // at most 10 ASCII characters
    FieldType type = FieldType::Character;
    int length = 0;             // bytes in the record
    int decimals = 0;
    int offset = 0;             // from the start of the record, after the deletion flag

    static Field text(const QString& name, int width) { return {name, FieldType::Character, width, 0, 0}; }
    static Field number(const QString& name, int width, int decimals = 0) { return {name, FieldType::Number, width, decimals, 0}; }
    static Field logical(const QString& name) { return {name, FieldType::Logical, 1, 0, 0}; }
    static Field date(const QString& name) { return {name, FieldType::Date, 8, 0, 0}; }
};

// A value as it is stored in its field: texts UTF-8 cut at a character boundary and padded with
// blanks, numbers right-aligned, dates YYYYMMDD, logicals T/F; a null value is all blanks.
// Throws dbf::Error when the value cannot be stored (not a number, too wide, not a date).
QByteArray encodeValue(const Field& field, const QVariant& value);
// The value of a field's bytes: QString, double, bool or QDate; blanks read as a null QVariant.
QVariant decodeValue(const Field& field, QByteArrayView bytes);

} // namespace dbf
