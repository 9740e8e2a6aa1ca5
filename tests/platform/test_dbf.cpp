/*
 * Exercises dbf::Table and dbf::File against real files in one temporary folder. Tables are built
 * with create, open, append, setValue and post, then either the bytes on disk are compared with
 * the expected dBase III layout or the values are read back, sometimes after the file has been
 * patched in place. Data-driven slots pair a _data function that adds rows with a test that
 * fetches them. initTestCase fixes ui::Clock so the header's last-update date is predictable, and
 * cleanupTestCase releases it. The two refused-write tests run inside a TroubledFolder that
 * refuses writes and skip when such a folder is not available.
 */
#include "support/troubledfolder.h"

#include "dbf/table.h"
#include "ui/texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using dbf::Field;
using dbf::Table;

// Registers Field with the meta-type system so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(dbf::Field)

class TestDbf : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole test case, so data rows that reuse a file name such as value.dbf
    // each create it again over the previous row's file.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A file that cannot be opened stops the whole run through qFatal instead of failing one test.
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file));
        return f.readAll();
    }

    // Opening in ReadWrite mode and seeking patches the bytes in place without truncating the
    // rest; a failed open, seek or short write stops the run.
    static void overwrite(const QString& file, qint64 offset, const QByteArray& bytes)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size())
            qFatal("cannot patch %s", qPrintable(file));
    }

    // Moves the table's cursor from first() with next() until next() returns false; an empty table
    // gives an empty list.
    static QStringList texts(Table& t, const QString& field)
    {
        QStringList seen;
        for (bool ok = t.first(); ok; ok = t.next())
            seen << t.text(field);
        return seen;
    }

    // Five rows A..E in a small table of every writable type.
    void makeTable(Table& t)
    {
        t.create({Field::text(QStringLiteral("KOD"), 5), Field::number(QStringLiteral("OSSZEG"), 7, 2),
                  Field::logical(QStringLiteral("JEL")), Field::date(QStringLiteral("NAP"))});
        t.open();
        // Row i gets KOD 'A'+i, OSSZEG i*1.25 (so C at i=2 holds 2.5), JEL true on even i and NAP
        // i days after the first date; recordsByIndex and rowsAddedAtOnce compare against exactly
        // these values. The table is left open after the last post.
        for (int i = 0; i < 5; ++i) {
            t.append();
            t.setValue(QStringLiteral("KOD"), QString(QChar('A' + i)));
            t.setValue(QStringLiteral("OSSZEG"), i * 1.25);
            t.setValue(QStringLiteral("JEL"), i % 2 == 0);
            t.setValue(QStringLiteral("NAP"), QDate(2019, 3, 10).addDays(i));
            t.post();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The expected header in writesTheDbase3Layout encodes this fixed date, so the test
        // depends on the clock being fixed first.
        ui::Clock::fix(QDateTime(QDate(2019, 3, 10), QTime(9, 30)));
    }

    // Releases the fixed clock so code run afterwards sees the real time.
    void cleanupTestCase() { ui::Clock::unfix(); }

    // The whole file of a small table, byte by byte, against the dBase III layout.
    void writesTheDbase3Layout()
    {
        const QString file = path(QStringLiteral("layout.dbf"));
        Table t(file);
        t.create({Field::text(QStringLiteral("KOD"), 5), Field::number(QStringLiteral("OSSZEG"), 7, 2),
                  Field::logical(QStringLiteral("JEL")), Field::date(QStringLiteral("NAP"))});
        t.open();
        t.append();
        // "á" takes two UTF-8 bytes, so the 5-byte field holds c3 a1, 'r' and two blanks, as the
        // first expected record shows after its flag byte.
        t.setValue(QStringLiteral("KOD"), QStringLiteral("ár"));
        t.setValue(QStringLiteral("OSSZEG"), 1234.5);
        t.setValue(QStringLiteral("JEL"), true);
        t.setValue(QStringLiteral("NAP"), QDate(2019, 3, 10));
        t.post();
        t.append();
        t.setValue(QStringLiteral("KOD"), QStringLiteral("ab"));
        // -3 in a number field of width 7 with 2 decimals is written right-aligned as "  -3.00";
        // NAP is never set on this row, so eight blanks are stored.
        t.setValue(QStringLiteral("OSSZEG"), -3);
        t.setValue(QStringLiteral("JEL"), false);
        t.post();
        // remove() acts on the row just posted, so the second record's flag byte becomes '*' while
        // the header still counts two records.
        t.remove();
        t.close();

        const QByteArray zeros14(14, '\0');
        QByteArray expected;
        expected += QByteArray::fromHex("03" "77030a"       // version, 2019-03-10 as YY-1900, MM, DD
                                        "02000000"          // two records
                                        "a100" "1600")      // header 32+4*32+1 = 161, record 1+5+7+1+8 = 22
                    + QByteArray(20, '\0');
        // Each descriptor is 32 bytes: an 11-byte zero-padded name, the type letter, 4 zero bytes,
        // length and decimal count, then 14 zeros (11+1+4+2+14).
        expected += QByteArray("KOD\0\0\0\0\0\0\0\0" "C", 12) + QByteArray(4, '\0') + QByteArray("\x05\x00", 2) + zeros14;
        expected += QByteArray("OSSZEG\0\0\0\0\0" "N", 12) + QByteArray(4, '\0') + QByteArray("\x07\x02", 2) + zeros14;
        expected += QByteArray("JEL\0\0\0\0\0\0\0\0" "L", 12) + QByteArray(4, '\0') + QByteArray("\x01\x00", 2) + zeros14;
        expected += QByteArray("NAP\0\0\0\0\0\0\0\0" "D", 12) + QByteArray(4, '\0') + QByteArray("\x08\x00", 2) + zeros14;
        // The 0x0d after the four descriptors sits at byte 160, so records start at 161 as the
        // header length says.
        expected += '\x0d';
        expected += QByteArray(" \xc3\xa1r  " "1234.50" "T" "20190310");
        expected += QByteArray("*ab   " "  -3.00" "F" "        ");
        // A single 0x1a byte ends the file after the last record.
        expected += '\x1a';
        // Comparing space-separated hex makes a failure show exactly which bytes differ.
        QCOMPARE(contents(file).toHex(' '), expected.toHex(' '));
    }

    void readsBackWhatItWrites_data()
    {
        // Each row gives the field under test, the value passed to setValue, the exact bytes
        // expected in the file, and the value expected back both before the post and after
        // reopening.
        QTest::addColumn<Field>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QVariant>("read");
        const Field c5 = Field::text(QStringLiteral("NEV"), 5);
        const Field n72 = Field::number(QStringLiteral("AR"), 7, 2);
        const Field n40 = Field::number(QStringLiteral("DB"), 4, 0);
        QTest::newRow("text padded") << c5 << QVariant("ab") << QByteArray("ab   ") << QVariant("ab");
        QTest::newRow("leading blanks kept") << c5 << QVariant(" ab") << QByteArray(" ab  ") << QVariant(" ab");
        QTest::newRow("two-byte character fits") << c5 << QVariant("árvz") << QByteArray("\xc3\xa1rvz") << QVariant("árvz");
        // "árvíz" needs 6 UTF-8 bytes in a 5-byte field: á (2), r and v make 4, and í would need 2
        // more, so the text is cut to "árv" plus one blank rather than splitting a character.
        QTest::newRow("cut before a two-byte character") << c5 << QVariant("árvíz")
                                                          << QByteArray("\xc3\xa1rv ") << QVariant("árv");
        // The emoji takes 4 bytes, so "ab" plus it makes 6, which is over 5; it is dropped whole
        // and three blanks follow.
        QTest::newRow("cut before a four-byte character") << c5 << QVariant("ab\U0001F600")
                                                           << QByteArray("ab   ") << QVariant("ab");
        QTest::newRow("four-byte character fits") << Field::text(QStringLiteral("NEV"), 6) << QVariant("ab\U0001F600")
                                                   << QByteArray("ab\xf0\x9f\x98\x80") << QVariant("ab\U0001F600");
        // A null and an all-blank text are stored alike as blanks, and both read back as null.
        QTest::newRow("null text") << c5 << QVariant() << QByteArray("     ") << QVariant();
        QTest::newRow("blank text") << c5 << QVariant("  ") << QByteArray("     ") << QVariant();
        QTest::newRow("number right-aligned") << n72 << QVariant(12.5) << QByteArray("  12.50") << QVariant(12.5);
        // Numbers come back as double even with zero decimals: -42 reads as -42.0.
        QTest::newRow("negative number") << n40 << QVariant(-42) << QByteArray(" -42") << QVariant(-42.0);
        QTest::newRow("number filling the width") << n72 << QVariant(-999.99) << QByteArray("-999.99") << QVariant(-999.99);
        // The value read back is the rounded one, 0.13, not the 0.126 that was written.
        QTest::newRow("rounded to the decimals") << n72 << QVariant(0.126) << QByteArray("   0.13") << QVariant(0.13);
        QTest::newRow("no negative zero") << n72 << QVariant(-0.001) << QByteArray("   0.00") << QVariant(0.0);
        // A text value is parsed as a number before it is formatted.
        QTest::newRow("number as text") << n72 << QVariant("3.5") << QByteArray("   3.50") << QVariant(3.5);
        QTest::newRow("null number") << n72 << QVariant() << QByteArray("       ") << QVariant();
        QTest::newRow("true") << Field::logical(QStringLiteral("JEL")) << QVariant(true) << QByteArray("T") << QVariant(true);
        QTest::newRow("false") << Field::logical(QStringLiteral("JEL")) << QVariant(false) << QByteArray("F") << QVariant(false);
        QTest::newRow("null logical") << Field::logical(QStringLiteral("JEL")) << QVariant() << QByteArray(" ") << QVariant();
        QTest::newRow("date") << Field::date(QStringLiteral("NAP")) << QVariant(QDate(2019, 3, 10))
                              << QByteArray("20190310") << QVariant(QDate(2019, 3, 10));
        // A date may be given as text in year.month.day form.
        QTest::newRow("date text") << Field::date(QStringLiteral("NAP")) << QVariant("2020.02.29")
                                   << QByteArray("20200229") << QVariant(QDate(2020, 2, 29));
        QTest::newRow("null date") << Field::date(QStringLiteral("NAP")) << QVariant() << QByteArray("        ") << QVariant();
    }

    void readsBackWhatItWrites()
    {
        QFETCH(Field, field);
        QFETCH(QVariant, written);
        QFETCH(QByteArray, stored);
        QFETCH(QVariant, read);
        const QString file = path(QStringLiteral("value.dbf"));
        {
            Table t(file);
            // ELSO (2 bytes) comes before the field under test, so that field starts at record
            // byte 1+2, after the deletion flag.
            t.create({Field::text(QStringLiteral("ELSO"), 2), field});
            t.open();
            t.append();
            t.setValue(QStringLiteral("ELSO"), QStringLiteral("x"));
            t.setValue(field.name, written);
            // The row already holds the converted (rounded or cut) value right after setValue,
            // before anything is written.
            QCOMPARE(t.value(field.name), read);    // what the row holds before the post
            t.post();
        }
        const QByteArray bytes = contents(file);
        // The header is 32 bytes, two 32-byte descriptors and the terminator: 97 bytes.
        const int headerLength = 32 + 2 * 32 + 1;
        QCOMPARE(bytes.mid(headerLength + 1 + 2, field.length), stored);
        // The file is the header, one record and the 0x1a byte; for the 5-byte text field that is
        // 97+1+2+5+1 = 106 bytes.
        QCOMPARE(bytes.size(), headerLength + 1 + 2 + field.length + 1);

        // The inner table was destroyed without close(), so these checks read what post() and its
        // destruction left on disk.
        Table again(file);
        again.open();
        QCOMPARE(again.recordCount(), 1);
        // The lower-case name still finds ELSO, so field lookup ignores case.
        QCOMPARE(again.text(QStringLiteral("elso")), QStringLiteral("x"));
        QCOMPARE(again.value(field.name), read);
    }

    void refusesValuesThatDoNotFit_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QVariant>("written");
        // 12345 needs five characters in a field of width 4.
        QTest::newRow("too wide a number") << Field::number(QStringLiteral("DB"), 4, 0) << QVariant(12345);
        // 1000.0 with two decimals is "1000.00", seven characters in a field of width 6.
        QTest::newRow("too wide with decimals") << Field::number(QStringLiteral("AR"), 6, 2) << QVariant(1000.0);
        QTest::newRow("not a number") << Field::number(QStringLiteral("AR"), 6, 2) << QVariant("12,5 Ft");
        QTest::newRow("not a date") << Field::date(QStringLiteral("NAP")) << QVariant("2019.13.45");
        QTest::newRow("not a logical") << Field::logical(QStringLiteral("JEL")) << QVariant("talán");
    }

    void refusesValuesThatDoNotFit()
    {
        QFETCH(Field, field);
        QFETCH(QVariant, written);
        const QString file = path(QStringLiteral("refuse.dbf"));
        Table t(file);
        t.create({field});
        t.open();
        t.append();
        // A posted blank row gives the file a record whose bytes can be compared after the
        // refusal.
        t.post();                                   // one blank row
        const QByteArray before = contents(file);
        t.edit();
        try {
            // setValue must throw a dbf::Error whose message names the field; reaching the next
            // line fails the test.
            t.setValue(field.name, written);
            QFAIL("the value was accepted");
        } catch (const dbf::Error& e) {
            QVERIFY2(e.message().contains(field.name), qPrintable(e.message()));
        }
        // Posting after the refusal writes nothing new and the field is still null, which shows
        // the refused value never reached the row.
        t.post();
        QCOMPARE(contents(file), before);
        QVERIFY(t.isNull(field.name));
    }

    void recordsByIndex()
    {
        // The Table is closed before dbf::File opens the same path and is opened again at the end
        // to see File's write.
        Table t(path(QStringLiteral("index.dbf")));
        makeTable(t);
        t.close();

        // dbf::File reads and writes whole records by zero-based index with no cursor, so read(2)
        // is the third row, C.
        dbf::File f;
        f.open(path(QStringLiteral("index.dbf")));
        QCOMPARE(f.recordCount(), 5);
        QCOMPARE(f.fields().size(), 4);
        // OSSZEG starts at byte 6: the deletion flag (1) plus KOD (5); offsets count the flag
        // byte.
        QCOMPARE(f.fields().at(1).offset, 6);
        QVariantList row = f.read(2);
        QCOMPARE(row, (QVariantList{QStringLiteral("C"), 2.5, true, QDate(2019, 3, 12)}));
        // "Cé" is three UTF-8 bytes and fits KOD's five; the null amount is written as blanks and
        // reads back as null.
        row[0] = QStringLiteral("Cé");
        row[1] = QVariant();
        f.write(2, row);
        QCOMPARE(f.read(2), row);
        // The rows on either side are unchanged, so write() touches only its own record.
        QCOMPARE(f.read(1), (QVariantList{QStringLiteral("B"), 1.25, false, QDate(2019, 3, 11)}));
        QCOMPARE(f.read(3), (QVariantList{QStringLiteral("D"), 3.75, false, QDate(2019, 3, 13)}));
        // Index 5 is one past the last of five records and must throw.
        QVERIFY_THROWS_EXCEPTION(dbf::Error, f.read(5));
        f.close();

        t.open();
        QCOMPARE(texts(t, QStringLiteral("KOD")), (QStringList{"A", "B", "Cé", "D", "E"}));
    }

    void deletedRowsAreSkipped()
    {
        const QString file = path(QStringLiteral("deleted.dbf"));
        Table t(file);
        makeTable(t);
        // moveTo takes a zero-based position, so 1 is row B.
        t.moveTo(1);
        // After remove() the cursor moves on to the next row that is not deleted, C.
        t.remove();                                 // B
        QCOMPARE(t.text(QStringLiteral("KOD")), QStringLiteral("C"));
        t.last();
        // Removing the last row moves the cursor back to the previous live row, D.
        t.remove();                                 // E
        QCOMPARE(t.text(QStringLiteral("KOD")), QStringLiteral("D"));
        // recordCount counts only rows not deleted: 3 of 5.
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(texts(t, QStringLiteral("KOD")), (QStringList{"A", "C", "D"}));
        // what a view reads by position, an unposted edit of the current row included
        t.moveTo(2);
        t.edit();
        t.setValue(QStringLiteral("KOD"), QStringLiteral("D2"));
        // valueAt counts positions among live rows (A, C, D): position 1 is C, and position 2
        // shows the unposted D2 of the row being edited.
        QCOMPARE(t.valueAt(1, QStringLiteral("KOD")), QVariant(QStringLiteral("C")));
        QCOMPARE(t.valueAt(2, QStringLiteral("KOD")), QVariant(QStringLiteral("D2")));
        // recNoAt gives the 1-based record number in the file: position 1 (C) is record 3, and
        // position 3 is past the three live rows, which gives 0.
        QCOMPARE(t.recNoAt(1), 3);
        QCOMPARE(t.recNoAt(3), 0);
        // cancel() drops the D2 edit, so D stays in the file.
        t.cancel();
        t.close();

        // the rows stay in the file, flagged
        const QByteArray bytes = contents(file);
        const int headerLength = 32 + 4 * 32 + 1;
        const int recordLength = 1 + 5 + 7 + 1 + 8;
        // Byte 4, the low byte of the record count, still holds 5: deleted rows stay counted in
        // the header.
        QCOMPARE(bytes.at(4), '\x05');
        QByteArray flags;
        for (int i = 0; i < 5; ++i)
            flags += bytes.at(headerLength + i * recordLength);
        // Records 2 and 5, B and E, carry '*'; the others stay blank.
        QCOMPARE(flags, QByteArray(" *  *"));

        t.open();
        QCOMPARE(t.recordCount(), 3);
        QList<int> numbers;
        for (bool ok = t.first(); ok; ok = t.next())
            numbers << t.recNo();
        // recNo reports file record numbers, so the walk over A, C and D gives 1, 3 and 4.
        QCOMPARE(numbers, (QList<int>{1, 3, 4}));
    }

    // Rows added at once make the file that adding them one by one makes; a row with a value that
    // does not fit stops them after the rows before it.
    void rowsAddedAtOnce_data()
    {
        QTest::addColumn<double>("thirdAmount");
        QTest::addColumn<int>("added");
        QTest::newRow("all fit") << 2.5 << 4;
        // 123456.0 with two decimals is "123456.00", nine characters in OSSZEG's width of 7, so
        // the third row fails and only the first two are kept.
        QTest::newRow("the third does not fit") << 123456.0 << 2;
    }

    void rowsAddedAtOnce()
    {
        QFETCH(double, thirdAmount);
        QFETCH(int, added);
        // Rows may be shorter than the field list; B has no NAP and D has only KOD, so the
        // remaining fields stay null.
        const QVector<QVariantList> rows{
            {QStringLiteral("A"), 1.25, true, QDate(2019, 3, 10)},
            {QStringLiteral("Bé"), QVariant(), false},
            {QStringLiteral("C"), thirdAmount, QVariant(), QDate(2019, 3, 12)},
            {QStringLiteral("D")},
        };
        const QString oneByOne = path(QStringLiteral("one-by-one.dbf"));
        {
            Table t(oneByOne);
            makeTable(t);
            // zap() removes makeTable's rows but keeps the layout, so both files start from the
            // same header.
            t.zap();
            const QStringList names{"KOD", "OSSZEG", "JEL", "NAP"};
            // Only as many rows as appendRows is expected to keep are added here, so the files
            // must match even when appendRows throws.
            for (int r = 0; r < added; ++r) {
                t.append();
                for (int i = 0; i < rows.at(r).size(); ++i)
                    t.setValue(names.at(i), rows.at(r).at(i));
                t.post();
            }
        }
        const QString atOnce = path(QStringLiteral("at-once.dbf"));
        Table t(atOnce);
        makeTable(t);
        t.zap();
        if (added == rows.size())
            t.appendRows(rows);
        else
            QVERIFY_THROWS_EXCEPTION(dbf::Error, t.appendRows(rows));
        QCOMPARE(t.recordCount(), added);
        // After appendRows the current row is the last one added: D, or B when the third row
        // fails.
        QCOMPARE(t.text(QStringLiteral("KOD")), rows.at(added - 1).at(0).toString());
        // Even after a failed appendRows the table is back in Browse and not left editing.
        QCOMPARE(t.state(), Table::State::Browse);
        t.close();
        // The two files must be byte for byte equal, the header's record count included.
        QCOMPARE(contents(atOnce), contents(oneByOne));
    }

    void zapLeavesTheHeaderOnly()
    {
        const QString file = path(QStringLiteral("zap.dbf"));
        Table t(file);
        makeTable(t);
        // Deleting row C first shows that zap() drops deleted rows as well.
        t.moveTo(2);
        t.remove();
        // The header is 161 bytes: 32, four 32-byte descriptors and the terminator.
        const QByteArray header = contents(file).left(32 + 4 * 32 + 1);
        t.zap();
        QVERIFY(t.isEmpty());
        QVERIFY(t.eof());
        QByteArray expected = header;
        // The other three count bytes are already zero for five records, so only byte 4 changes.
        expected[4] = '\0';                          // record count 0, the rest of the header unchanged
        expected += '\x1a';
        QCOMPARE(contents(file).toHex(' '), expected.toHex(' '));

        t.append();
        t.setValue(QStringLiteral("KOD"), QStringLiteral("új"));
        t.post();
        // Record numbers start over at 1 after zap().
        QCOMPARE(t.recNo(), 1);
        t.close();
        t.open();
        QCOMPARE(texts(t, QStringLiteral("KOD")), QStringList{"új"});
    }

    void refusesBadLayouts_data()
    {
        QTest::addColumn<QVector<Field>>("fields");
        // true expects dbf::NotSupported; false expects any other dbf::Error.
        QTest::addColumn<bool>("notSupported");
        QTest::newRow("no fields") << QVector<Field>{} << false;
        QTest::newRow("name of 11 characters") << QVector<Field>{Field::text(QStringLiteral("MEGNEVEZES1"), 5)} << false;
        QTest::newRow("accented name") << QVector<Field>{Field::text(QStringLiteral("ÁR"), 5)} << false;
        QTest::newRow("same name twice") << QVector<Field>{Field::text(QStringLiteral("KOD"), 5), Field::date(QStringLiteral("kod"))} << false;
        QTest::newRow("text of 255") << QVector<Field>{Field::text(QStringLiteral("NEV"), 255)} << false;
        QTest::newRow("number of 20") << QVector<Field>{Field::number(QStringLiteral("AR"), 20, 2)} << false;
        QTest::newRow("decimals without room") << QVector<Field>{Field::number(QStringLiteral("AR"), 3, 2)} << false;
        QTest::newRow("memo") << QVector<Field>{Field{QStringLiteral("MEGJ"), dbf::FieldType::Memo, 10, 0, 0}} << true;
    }

    void refusesBadLayouts()
    {
        QFETCH(QVector<Field>, fields);
        QFETCH(bool, notSupported);
        const QString file = path(QStringLiteral("bad-layout.dbf"));
        // The file is removed first, so the final check proves a refused create leaves no file
        // behind.
        QFile::remove(file);
        Table t(file);
        try {
            t.create(fields);
            QFAIL("the layout was accepted");
        } catch (const dbf::NotSupported&) {
            QVERIFY(notSupported);
        } catch (const dbf::Error&) {
            QVERIFY(!notSupported);
        }
        QVERIFY(!QFile::exists(file));
    }

    // The version byte decides how the header is read; what is not read yet says so.
    void opensByVersion_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<char>("fieldType");
        // "open, value not supported" means open() succeeds but reading the field throws
        // NotSupported; the checks match outcomes by their first word.
        QTest::addColumn<QString>("outcome");       // "read", "not supported" or "error"
        QTest::newRow("dBase III") << QByteArray("\x03") << 'C' << "read";
        QTest::newRow("dBase III with memo") << QByteArray("\x83") << 'C' << "not supported";
        QTest::newRow("dBase IV with memo") << QByteArray("\x8b") << 'C' << "not supported";
        QTest::newRow("dBase 7") << QByteArray("\x04") << 'C' << "not supported";
        QTest::newRow("dBase 7 with memo") << QByteArray("\x8c") << 'C' << "not supported";
        QTest::newRow("FoxPro") << QByteArray("\x30") << 'C' << "error";
        QTest::newRow("float field") << QByteArray("\x03") << 'F' << "open, value not supported";
        QTest::newRow("dBase 7 integer field") << QByteArray("\x03") << 'I' << "open, value not supported";
        QTest::newRow("unknown field type") << QByteArray("\x03") << 'X' << "error";
    }

    void opensByVersion()
    {
        QFETCH(QByteArray, version);
        QFETCH(char, fieldType);
        QFETCH(QString, outcome);
        const QString file = path(QStringLiteral("version.dbf"));
        {
            Table t(file);
            t.create({Field::text(QStringLiteral("NEV"), 4)});
            t.open();
            t.append();
            t.setValue(QStringLiteral("NEV"), QStringLiteral("abcd"));
            t.post();
        }
        // Byte 0 of the header is the version byte being patched.
        overwrite(file, 0, version);
        // 32+11 is the type letter of the first descriptor, after the 32-byte header and the
        // 11-byte name.
        overwrite(file, 32 + 11, QByteArray(1, fieldType));

        Table t(file);
        try {
            t.open();
        } catch (const dbf::NotSupported& e) {
            QCOMPARE(outcome, QStringLiteral("not supported"));
            QVERIFY(e.message().endsWith(QStringLiteral("not supported yet")));
            return;
        } catch (const dbf::Error& e) {
            QCOMPARE(outcome, QStringLiteral("error"));
            QVERIFY(e.message().contains(QStringLiteral("Hibás dBase fájl")));
            return;
        }
        // Reached only when open() threw nothing.
        QVERIFY(outcome.startsWith(QStringLiteral("read")) || outcome.startsWith(QStringLiteral("open")));
        QCOMPARE(t.recordCount(), 1);
        // The field keeps the type letter as stored, even 'F' or 'I', whose values cannot be read.
        QCOMPARE(int(t.fields().at(0).type), int(fieldType));
        if (outcome == QStringLiteral("read"))
            QCOMPARE(t.text(QStringLiteral("NEV")), QStringLiteral("abcd"));
        else
            QVERIFY_THROWS_EXCEPTION(dbf::NotSupported, t.value(QStringLiteral("NEV")));
    }

    void refusesADamagedFile_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("patch");
        // Offset 4 is the record count; 9 claims more records than the single one in the file.
        QTest::newRow("more records than the file holds") << 4 << QByteArray("\x09", 1);
        // Offset 10 is the low byte of the record length; the real length is 1+4 = 5.
        QTest::newRow("record length off") << 10 << QByteArray("\x09", 1);
        // 32+32 is where the terminator of a one-field header sits; a zero replaces it.
        QTest::newRow("no terminator") << 32 + 32 << QByteArray("\x00", 1);
    }

    void refusesADamagedFile()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, patch);
        const QString file = path(QStringLiteral("damaged.dbf"));
        {
            Table t(file);
            t.create({Field::text(QStringLiteral("NEV"), 4)});
            t.open();
            t.append();
            t.post();
        }
        overwrite(file, offset, patch);
        Table t(file);
        try {
            t.open();
            QFAIL("a damaged file was opened");
        } catch (const dbf::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Hibás dBase fájl")), qPrintable(e.message()));
        }
        // A failed open leaves the table closed.
        QVERIFY(!t.isOpen());
    }

    // A table that a full disk or a folder without the right to write refuses says why, and the
    // file that was there stays as it was.
    void createRefused_data()
    {
        // Adds one row per kind of trouble, with an int column "trouble" that createRefused
        // fetches.
        TroubledFolder::addRows();
    }
    void createRefused()
    {
        QFETCH(int, trouble);
        TroubledFolder folder{TroubledFolder::Trouble(trouble)};
        if (!folder.available())
            QSKIP("a file system of its own needs root or a user namespace");
        // The file exists before writes are refused, so the last check shows a refused create
        // leaves its contents as they were.
        folder.put(QStringLiteral("munka.dbf"), "the last table");
        folder.refuseWrites();
        const QString file = folder.file(QStringLiteral("munka.dbf"));
        try {
            Table(file).create({Field::text(QStringLiteral("NEV"), 4)});
            QFAIL("a refused table was created");
        } catch (const dbf::Error& e) {
            // The message is the fixed text with the path, a newline, then the reason the folder
            // reports.
            QCOMPARE(e.message(), QStringLiteral("A dBase fájl nem hozható létre: %1\n").arg(file) + folder.reason());
        }
        QCOMPARE(contents(file), QByteArray("the last table"));
    }

    // Rows that a full disk refuses, and a table that may not be written, say why; the file keeps
    // its rows and nothing more.
    void writeRefused_data()
    {
        QTest::addColumn<int>("trouble");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("failed");    // %1: the file
        const QString written = QStringLiteral("A dBase fájl hibája (írás): %1");
        QTest::newRow("rows appended at once") << int(TroubledFolder::FullDisk) << "appendRows" << written;
        QTest::newRow("row posted") << int(TroubledFolder::FullDisk) << "post" << written;
        QTest::newRow("opened for writing") << int(TroubledFolder::ReadOnly) << "open"
                                            << "A dBase fájl nem nyitható meg: %1";
    }
    void writeRefused()
    {
        QFETCH(int, trouble);
        QFETCH(QString, action);
        QFETCH(QString, failed);
        TroubledFolder folder{TroubledFolder::Trouble(trouble)};
        if (!folder.available())
            QSKIP("a file system of its own needs root or a user namespace");
        const QString file = folder.file(QStringLiteral("mktetwork.dbf"));
        // records of 2001 bytes: the file's first page has room for one only
        QVector<Field> fields;
        for (int i = 0; i < 8; ++i)
            fields << Field::text(QStringLiteral("M%1").arg(i), 250);
        Table t(file);
        t.create(fields);
        t.open();
        t.append();
        t.setValue(QStringLiteral("M0"), QStringLiteral("első"));
        t.post();
        // For "open" the table is closed before writes are refused, so it is reopening for writing
        // that fails.
        if (action == QLatin1String("open"))
            t.close();
        folder.refuseWrites();
        const QByteArray before = contents(file);
        // Hidden entries are listed too, so a leftover temporary file would show up in the final
        // comparison.
        const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        try {
            if (action == QLatin1String("appendRows")) {
                // Neither row may stay, even though the failure comes from the disk and not from a
                // value.
                t.appendRows({{QStringLiteral("második")}, {QStringLiteral("harmadik")}});
            } else if (action == QLatin1String("post")) {
                t.append();
                t.setValue(QStringLiteral("M0"), QStringLiteral("második"));
                t.post();
            } else {
                t.open();
            }
            QFAIL("a refused write was done");
        } catch (const dbf::Error& e) {
            QCOMPARE(e.message(), failed.arg(file) + QLatin1Char('\n') + folder.reason());
        }
        QCOMPARE(contents(file), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), files);
    }
};

TROUBLED_FOLDER_MAIN(TestDbf)
#include "test_dbf.moc"
