/*
 * Tests dbf::Reader, dbf::CodePage, dbf::isUtf8 and dbf::findFile on tables that the dbffixture
 * helpers write byte by byte, covering dBase IV with memo files and dBase 7 field types. Each test
 * builds a fixture table (level, code page, columns, rows, deleted rows), writes it, sometimes
 * patches or truncates the .dbf or .dbt, and then reads it through Reader. Reader's next() steps
 * over records not deleted, and value(), text() and bytes() read fields of the current record by
 * zero-based index. Errors found while opening come as dbf::Error naming the file; errors in a
 * record's value come as dbf::RecordError carrying the file and the record number.
 */
#include "support/dbffixture.h"

#include "dbf/codepage.h"
#include "dbf/reader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using dbffixture::Column;
using dbffixture::Level;

namespace {

// "árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ" in code page 852, byte by byte.
const QByteArray kCp852("\xa0rv\xa1zt\xfbr\x8b t\x81k\x94rf\xa3r\xa2g\x82p \xb5RV\xd6ZT\xebR\x8a");
// The same text as kCp852, used to check decoding, encoding and UTF-8 reading against each other.
const QString kAccented = QStringLiteral("árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ");

// Reads the current record's fields in order; value() can throw, so one bad field stops the whole
// row.
QVariantList rowOf(const dbf::Reader& r)
{
    QVariantList values;
    for (int i = 0; i < r.fields().size(); ++i)
        values << r.value(i);
    return values;
}

} // namespace

class TestDbfReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // One table of every type the earlier editions use, with a memo field.
    dbffixture::Table everyType(Level level) const
    {
        dbffixture::Table t;
        t.level = level;
        t.columns = {{"KOD", 'C', 5}, {"NEV", 'C', 40}, {"AR", 'N', 12, 2}, {"SULY", 'F', 10, 3},
                     {"DATUM", 'D'}, {"JO", 'L'}, {"MEGJ", 'M'}};
        // dBase 7 adds four columns, so its rows carry eleven values instead of seven.
        if (level == Level::Seven)
            t.columns += QVector<Column>{{"DB", 'I'}, {"SOR", '+'}, {"ERTEK", 'O'}, {"IDO", '@'}};
        // 700 'x' plus 8 more characters, 708 in all, long enough to span two memo blocks.
        const QString longMemo = QString(700, QLatin1Char('x')) + QStringLiteral(" vége: ő");
        QVariantList first{"A1", kAccented, 1234.5, -0.125, QDate(2004, 2, 29), true, longMemo};
        QVariantList second{"B2", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
        QVariantList third{"C3", "törölt", 1, 1, QDate(2001, 1, 1), false, "törölt"};
        QVariantList fourth{"D4", "Őz", -7, 2, QDate(1999, 12, 31), false, "rövid"};
        if (level == Level::Seven) {
            first += QVariantList{-42, 1, -1.5e-3, QDateTime(QDate(2003, 5, 6), QTime(7, 8, 9, 10))};
            second += QVariantList{QVariant(), QVariant(), QVariant(), QVariant()};
            third += QVariantList{0, 2, 0.0, QDateTime(QDate(1, 1, 1), QTime(0, 0))};
            fourth += QVariantList{2147483647, 3, 1e300, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))};
        }
        t.rows = {first, second, third, fourth};
        // Index 2 marks the third row, C3, deleted, which is why record 3 is missing when reading.
        t.deleted = {2};
        return t;
    }

private slots:
    void readsEveryFieldType_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("dBase IV, code page 852") << int(Level::Four);
        QTest::newRow("dBase 7") << int(Level::Seven);
    }

    void readsEveryFieldType()
    {
        QFETCH(int, level);
        // The level is part of the file name, so the two data rows write separate files.
        const QString file = path(QStringLiteral("minden%1.dbf").arg(level));
        const dbffixture::Table table = everyType(Level(level));
        dbffixture::write(file, table);

        dbf::Reader r(file);
        QCOMPARE(r.header().isLevel7(), Level(level) == Level::Seven);
        QCOMPARE(r.recordCount(), 4);
        // Lookup ignores case and is zero-based; MEGJ is the seventh column.
        QCOMPARE(r.fieldIndex(QStringLiteral("megj")), 6);

        QStringList codes;
        QList<int> numbers;
        while (r.next()) {
            codes << r.value(0).toString();
            numbers << r.recNo();
        }
        QCOMPARE(codes, QStringList({"A1", "B2", "D4"}));       // the deleted row is skipped
        QCOMPARE(numbers, QList<int>({1, 2, 4}));

        // A second Reader starts again before the first record, since the first one has been read
        // to the end.
        dbf::Reader again(file);
        QVERIFY(again.next());
        QVariantList expected = table.rows.at(0);
        const QVariantList got = rowOf(again);
        // Only the first seven values are compared directly; the dBase 7 ones come back as other
        // types and are checked one by one below.
        QCOMPARE(got.mid(0, 7), expected.mid(0, 7));
        QCOMPARE(got.at(1).toString(), kAccented);
        QCOMPARE(got.at(6).toString().size(), 700 + 8);        // a memo over two blocks, whole
        if (Level(level) == Level::Seven) {
            // Integer and autoincrement fields read as qint64, not the int given to the fixture.
            QCOMPARE(got.at(7), QVariant(qint64(-42)));
            QCOMPARE(got.at(8), QVariant(qint64(1)));
            QCOMPARE(got.at(9).toDouble(), -1.5e-3);
            QCOMPARE(got.at(10).toDateTime(), QDateTime(QDate(2003, 5, 6), QTime(7, 8, 9, 10)));
        }
        // a blank or, in dBase 7, zero-filled field reads as null
        QVERIFY(again.next());
        // mid(1) skips KOD, which still holds "B2".
        for (const QVariant& v : rowOf(again).mid(1))
            QVERIFY(!v.isValid());
        QVERIFY(again.next());
        const QVariantList last = rowOf(again);
        QCOMPARE(last.at(1).toString(), QStringLiteral("Őz"));
        QCOMPARE(last.at(2).toDouble(), -7.0);
        if (Level(level) == Level::Seven) {
            QCOMPARE(last.at(7), QVariant(qint64(2147483647)));
            QCOMPARE(last.at(9).toDouble(), 1e300);
            QCOMPARE(last.at(10).toDateTime(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
        }
        // After the last record, next() keeps returning false.
        QVERIFY(!again.next());
        QVERIFY(!again.next());
    }

    // dBase 7 keeps integers and doubles big-endian with the sign bit flipped.
    void level7Bytes()
    {
        // 1 is 00000001 big-endian with its sign bit flipped, giving 80000001; -1 is ffffffff and
        // becomes 7fffffff.
        QCOMPARE(dbffixture::level7Integer(1).toHex(), QByteArray("80000001"));
        QCOMPARE(dbffixture::level7Integer(-1).toHex(), QByteArray("7fffffff"));
        QCOMPARE(dbffixture::level7Double(1.0).toHex(), QByteArray("bff0000000000000"));
        // 1.0 is 3ff0000000000000 and only its sign bit flips, but -1.0 (bff0000000000000) has
        // every bit inverted, giving 400fffffffffffff, so negative doubles are not just
        // sign-flipped.
        QCOMPARE(dbffixture::level7Double(-1.0).toHex(), QByteArray("400fffffffffffff"));
    }

    void codePage852()
    {
        const dbf::CodePage cp("CP852");
        QCOMPARE(cp.decode(kCp852), kAccented);
        QCOMPARE(cp.encode(kAccented), kCp852);
        // A character code page 852 cannot encode becomes '?'.
        QCOMPARE(cp.encode(QStringLiteral("€x")), QByteArray("?x"));
        QVERIFY(dbf::isUtf8(QByteArray("plain")));
        QVERIFY(!dbf::isUtf8(kCp852));

        // a table read byte for byte in 852 and as the table's text
        dbffixture::Table t;
        t.columns = {{"NEV", 'C', 40}};
        // The fixture stores these bytes as they are, with no conversion.
        t.rows = {{kCp852}};
        dbffixture::write(path(QStringLiteral("cp852.dbf")), t);
        dbf::Reader r(path(QStringLiteral("cp852.dbf")));
        QVERIFY(r.next());
        QCOMPARE(r.bytes(0), kCp852);
        QCOMPARE(r.text(0, cp), kAccented);
        // value() gives the same text without a code page being named.
        QCOMPARE(r.value(0).toString(), kAccented);
    }

    // A byte the table's code page leaves undefined is no text: reading it names the record and
    // the field; the bytes stay readable as they are.
    void undefinedBytes_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<int>("field");             // 1: NEV (C), 2: MEGJ (memo)
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");       // empty: read without an error
        const int iv = int(Level::Four), vii = int(Level::Seven);
        // The message counts bytes from 1: 0x81 is the 4th byte of "Kis\x81r".
        QTest::newRow("0x81 in a 1250 text") << vii << "CP1250" << 1 << QByteArray("Kis\x81r") << "NEV mezőben a szöveg 4. bájtja (0x81)";
        QTest::newRow("0x98 in a 1250 memo") << vii << "CP1250" << 2 << QByteArray("\x98") << "MEGJ mezőben a szöveg 1. bájtja (0x98)";
        QTest::newRow("1250 accents") << vii << "CP1250" << 1 << QByteArray("\xe1rv\xedzt\xfbr\xf5") << "";
        QTest::newRow("0x81 in 852 is ü") << iv << "CP852" << 1 << QByteArray("t\x81k\x94r") << "";
    }

    void undefinedBytes()
    {
        QFETCH(int, level);
        QFETCH(QString, codePage);
        QFETCH(int, field);
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        dbffixture::Table t;
        t.level = Level(level);
        t.codePage = codePage;
        t.columns = {{"KOD", 'C', 5}, {"NEV", 'C', 20}, {"MEGJ", 'M'}};
        t.rows = {{"A1", "Jó", "rendben"}, {"A2", "Jó", "rendben"}};
        // Only the second row gets the tested bytes; the first stays readable, so the error must
        // name record 2.
        t.rows[1][field] = text;
        const QString file = path(QStringLiteral("kodlap.dbf"));
        dbffixture::write(file, t);
        const dbf::CodePage cp(qPrintable(codePage));
        dbf::Reader r(file);
        QVERIFY(r.next());
        QCOMPARE(rowOf(r).at(field).toString(), field == 1 ? QStringLiteral("Jó") : QStringLiteral("rendben"));
        QVERIFY(r.next());
        // bytes() returns the stored bytes even when they cannot be decoded.
        QCOMPARE(r.bytes(field), text);
        if (message.isEmpty()) {
            // undefinedAt returns -1 when every byte is defined in the code page.
            QCOMPARE(cp.undefinedAt(text), qsizetype(-1));
            QCOMPARE(r.value(field).toString(), cp.decode(text));
            QCOMPARE(r.text(field, cp), cp.decode(text));
            return;
        }
        // value() and text() with an explicit code page must both throw; wrapping each in a lambda
        // lets one loop check both.
        for (const auto& read : {std::function<void()>([&] { r.value(field); }), std::function<void()>([&] { r.text(field, cp); })}) {
            try {
                read();
                QFAIL("the undefined byte was read as text");
            } catch (const dbf::RecordError& e) {
                QCOMPARE(e.file(), file);
                QCOMPARE(e.record(), 2);
                QVERIFY2(e.message().contains(message) && e.message().contains(codePage), qPrintable(e.message()));
            }
        }
    }

    void findsFilesWhateverTheirCase()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Forras"));
        QFile f(path(QStringLiteral("Forras/HANG.DBF")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // findFile matches names ignoring case and returns the path as it is on disk, for folders
        // as well as files.
        const QString folder = dbf::findFile(m_dir.path(), QStringLiteral("forras"));
        QCOMPARE(folder, path(QStringLiteral("Forras")));
        QCOMPARE(dbf::findFile(folder, QStringLiteral("hang.dbf")), path(QStringLiteral("Forras/HANG.DBF")));
        // An empty string means nothing matched or the folder does not exist.
        QVERIFY(dbf::findFile(folder, QStringLiteral("nincs.dbf")).isEmpty());
        QVERIFY(dbf::findFile(path(QStringLiteral("nincs")), QStringLiteral("hang.dbf")).isEmpty());
    }

    // Damaged headers, record lengths and memo pointers give an error naming the file.
    void refusesDamagedFiles_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("file");          // "dbf" or "dbt": which one is patched
        QTest::addColumn<qint64>("offset");         // negative: cut the file to that many bytes
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("onOpen");           // else when the first row is read
        QTest::addColumn<QString>("message");
        const int iv = int(Level::Four), vii = int(Level::Seven);
        // dBase IV layout: 32-byte header, 32-byte descriptors (KOD C5, AR N8.2, MEGJ M10, DATUM D),
        // terminator at 160, the first record at 161
        QTest::newRow("unknown version") << iv << "dbf" << 0LL << QByteArray("\x05") << true << "ismeretlen változat";
        QTest::newRow("more records than the file holds") << iv << "dbf" << 4LL << QByteArray("\x09") << true << "rövidebb";
        // A count that is negative as a signed 32-bit number must still be reported as more
        // records than the file holds.
        QTest::newRow("record count over 2^31") << iv << "dbf" << 4LL << QByteArray("\xff\xff\xff\xff") << true << "rövidebb";
        // The record length is 1+5+8+10+8 = 32 (0x20); 0x21 is one byte off.
        QTest::newRow("record length off") << iv << "dbf" << 10LL << QByteArray("\x21") << true << "rekordhossz";
        // Offset 8 is the header length; 33 is far below the 161 this layout needs.
        QTest::newRow("header length too short") << iv << "dbf" << 8LL << QByteArray("\x21\x00", 2) << true << "fejléc";
        QTest::newRow("header length past the file") << iv << "dbf" << 8LL << QByteArray("\xff\x7f") << true << "rövid fejléc";
        QTest::newRow("no terminator") << iv << "dbf" << 160LL << QByteArray("\x00", 1) << true << "mezőlista vége";
        QTest::newRow("unknown field type") << iv << "dbf" << 32LL + 11 << QByteArray("X") << true << "mezőtípus";
        // 64+16 is the length byte of the second descriptor, AR, set to 48.
        QTest::newRow("number too wide") << iv << "dbf" << 64LL + 16 << QByteArray("\x30") << true << "AR mező hossza";
        // 96+16 is the length byte of MEGJ, set to 3 instead of 10.
        QTest::newRow("memo field of 3 bytes") << iv << "dbf" << 96LL + 16 << QByteArray("\x03") << true << "MEGJ mező hossza";
        // Zeroing the first byte of the first descriptor leaves KOD with no name.
        QTest::newRow("nameless field") << iv << "dbf" << 32LL << QByteArray("\x00", 1) << true << "név nélkül";
        QTest::newRow("cut header") << iv << "dbf" << -20LL << QByteArray() << true << "rövid fejléc";
        QTest::newRow("memo file header cut") << iv << "dbt" << -10LL << QByteArray() << true << "memófájl";
        // 161+14 skips the flag (1), KOD (5) and AR (8) to MEGJ's 10-byte block number.
        QTest::newRow("memo pointer past the file") << iv << "dbf" << 161LL + 14 << QByteArray("      9999") << false << "memóblokk";
        QTest::newRow("memo pointer not a number") << iv << "dbf" << 161LL + 14 << QByteArray("     12x45") << false << "memóblokk száma";
        // The first memo block starts at byte 512 of the .dbt; its length bytes start 4 bytes into
        // it.
        QTest::newRow("memo length past the file") << iv << "dbt" << 512LL + 4 << QByteArray("\xff\xff\x00\x00") << false << "hossza hibás";
        QTest::newRow("memo length under 8") << iv << "dbt" << 512LL + 4 << QByteArray("\x03\x00\x00\x00", 4) << false << "hossza hibás";
        // AR starts at 161+6; 161+9 overwrites the last five of its eight bytes.
        QTest::newRow("not a number") << iv << "dbf" << 161LL + 9 << QByteArray("1x.00") << false << "AR mezőben nem szám";
        // 1+5+8+10 = 24 bytes into the record is where DATUM starts.
        QTest::newRow("not a date") << iv << "dbf" << 161LL + 24 << QByteArray("20041399") << false << "DATUM mezőben nem dátum";
        // dBase 7 layout: 68-byte header, 48-byte descriptors; the timestamp IDO is the fifth field
        QTest::newRow("dBase 7 integer of 5 bytes") << vii << "dbf" << 68LL + 48 * 3 + 33 << QByteArray("\x05") << true << "mező hossza";
        // After five descriptors come the terminator and the flag, then KOD 5, AR 8, MEGJ 10 and
        // DB 4 bytes, which reach IDO.
        QTest::newRow("dBase 7 double not a number") << vii << "dbf" << 68LL + 48 * 5 + 1 + 1 + 5 + 10 + 8 + 4
                                                     << QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff") << false << "IDO mezőben nem szám";
        // Cutting to 50 bytes leaves less than the 68-byte dBase 7 header.
        QTest::newRow("dBase 7 cut in the language driver") << vii << "dbf" << -50LL << QByteArray() << true << "rövid fejléc";
        QTest::newRow("dBase 7 timestamp out of range") << vii << "dbf" << 68LL + 48 * 5 + 1 + 1 + 5 + 10 + 8 + 4
                                                        << QByteArray("\xff\xef\xff\xff\xff\xff\xff\xff") << false << "időpont";
    }

    void refusesDamagedFiles()
    {
        QFETCH(int, level);
        QFETCH(QString, file);
        QFETCH(qint64, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, onOpen);
        QFETCH(QString, message);
        const QString table = path(QStringLiteral("hibas.dbf"));
        const QString memo = path(QStringLiteral("hibas.dbt"));
        // The old memo file is removed so a previous row's .dbt cannot be picked up.
        QFile::remove(memo);
        dbffixture::Table t;
        t.level = Level(level);
        if (t.level == Level::Four)
            t.columns = {{"KOD", 'C', 5}, {"AR", 'N', 8, 2}, {"MEGJ", 'M'}, {"DATUM", 'D'}};
        else
            t.columns = {{"KOD", 'C', 5}, {"AR", 'N', 8, 2}, {"MEGJ", 'M'}, {"DB", 'I'}, {"IDO", '@'}};
        // Index 3 is DATUM's date for dBase IV; for dBase 7 it is replaced by DB's integer, and
        // index 4 is IDO's timestamp.
        t.rows = {{"A", 1.5, "memo", QDate(2004, 1, 1), QDateTime(QDate(2004, 1, 1), QTime(1, 0))}};
        if (t.level == Level::Seven)
            t.rows[0][3] = 5;
        dbffixture::write(table, t);
        const QString target = file == QLatin1String("dbf") ? table : memo;
        // A negative offset truncates the target file to that many bytes instead of patching it.
        if (offset < 0) {
            QFile f(target);
            QVERIFY(f.resize(-offset));
        } else {
            dbffixture::patch(target, offset, bytes);
        }
        try {
            dbf::Reader r(table);
            QVERIFY2(!onOpen, "the damaged file was opened");
            QVERIFY(r.next());
            // Every field is read, so damage in any column surfaces.
            for (int i = 0; i < r.fields().size(); ++i)
                r.value(i);
            QFAIL("the damaged value was read");
        } catch (const dbf::RecordError& e) {
            QVERIFY(!onOpen);
            // The table has one row, so a record error must name record 1.
            QCOMPARE(e.record(), 1);
            QCOMPARE(e.file(), table);
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        } catch (const dbf::Error& e) {
            QVERIFY2(onOpen, qPrintable(e.message()));
            // "hibas." matches both hibas.dbf and hibas.dbt, whichever file was damaged.
            QVERIFY2(e.message().contains(QStringLiteral("hibas.")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void missingFiles()
    {
        // A missing table fails in the constructor.
        QVERIFY_THROWS_EXCEPTION(dbf::Error, dbf::Reader(path(QStringLiteral("nincs.dbf"))));
        dbffixture::Table t;
        t.columns = {{"MEGJ", 'M'}};
        t.rows = {{"x"}};
        dbffixture::write(path(QStringLiteral("memos.dbf")), t);
        // Renaming the memo file to upper case checks that it is found whatever its case.
        QVERIFY(QFile::rename(path(QStringLiteral("memos.dbt")), path(QStringLiteral("MEMOS.DBT"))));
        {
            dbf::Reader r(path(QStringLiteral("memos.dbf")));    // found whatever its case
            QVERIFY(r.next());
            QCOMPARE(r.value(0).toString(), QStringLiteral("x"));
        }
        QVERIFY(QFile::remove(path(QStringLiteral("MEMOS.DBT"))));
        // Without a memo file the Reader refuses to open, and its message names the memo file it
        // expected.
        try {
            dbf::Reader r(path(QStringLiteral("memos.dbf")));
            QFAIL("opened without its memo file");
        } catch (const dbf::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("memos.dbt")), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbfReader)
#include "test_dbfreader.moc"
