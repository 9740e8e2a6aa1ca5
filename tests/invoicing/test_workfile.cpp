/*
 * Tests the invoice item work file by seeding a header row and item rows for one or more invoice
 * numbers in a series' SQL item table. Each case loads one invoice's items into the dBase work
 * file through ItemWorkFile::load with that invoice's header dataset, edits the work table as the
 * editor would, then saves through ItemWorkFile::save. The item table is then compared with
 * snapshots that include row ids, so deleted and re-inserted rows show up as differences. The last
 * two cases attach a WorkFileModel to the work table before loading and check what the grid
 * reports.
 */
#include "support/workdir.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "invoicing/itemworkfile.h"
#include "invoicing/workfilemodel.h"

#include <QFile>
#include <memory>
#include <QSqlQuery>
#include <QtTest>

using invoicing::ItemWorkFile;
using shell::Series;

// Needed so Series can be a QTest data column type and be read back with QFETCH.
Q_DECLARE_METATYPE(shell::Series)

namespace {

// The header's date; the load test expects every item's DATUM to take this date, not the
// 2000-01-01 that insertItems writes on the item rows.
const QDate kInvoiceDate(2019, 3, 10);

// The invoice numbers around the one under test: a prefix of it, one it is a prefix of, a neighbour.
const QStringList kOtherInvoices{"2019-0001", "2019-000120", "2019-00013", "2019-00012\""};

// Writes a header row with AVKOD 'V02'; the saved items are expected to carry this V02, not the
// V01 written on the item rows.
void insertHeader(Series series, const QString& kod)
{
    // The table name is formatted in, while the invoice number and date are bound values, so
    // quotes in a number need no escaping.
    db::Connection::exec(QStringLiteral("INSERT INTO %1 (KOD, AVKOD, DATUM) VALUES (?, 'V02', ?)").arg(shell::headerTable(series)),
                         {kod, kInvoiceDate.toString(Qt::ISODate)});
}

// Items named "<kod> tétel i", quantity i, the rates cycling through 27, 4.5 and 17.5.
void insertItems(Series series, const QString& kod, int count)
{
    // Indexed by (i - 1) % 3, so items 1, 2, 3, 4 get 27, 4.5, 17.5, 27.
    const double rates[] = {27, 4.5, 17.5};
    // A count of 0 inserts nothing. CIKKSZAM is "0100" plus i % 100 in two digits, so item 3 gets
    // "010003" and item 100 gets "010000".
    for (int i = 1; i <= count; ++i)
        db::Connection::exec(QStringLiteral("INSERT INTO %1 (KOD, NEV, ITJ, AVKOD, SORSZAM, CIKKSZAM, EGYSEGAR, MEGYSEG, "
                                            "KESZLET, AFA, BESZAR, DATUM) VALUES (?, ?, '8471', 'V01', ?, ?, ?, 'db', ?, ?, 99, ?)")
                                 .arg(shell::itemTable(series)),
                             {kod, QStringLiteral("%1 tétel %2").arg(kod).arg(i), QString::number(i),
                              QStringLiteral("0100%1").arg(i % 100, 2, 10, QLatin1Char('0')), 100.5 * i, double(i),
                              rates[(i - 1) % 3], QStringLiteral("2000-01-01")});
}

// Every item row of the table as text, in id order, optionally only those of one invoice.
QStringList snapshot(Series series, const QString& kod = QString())
{
    // The 13 columns listed here are exactly the ones the reading loop below walks by index.
    QString sql = QStringLiteral("SELECT id, KOD, NEV, ITJ, AFA, AVKOD, CIKKSZAM, EGYSEGAR, MEGYSEG, KESZLET, DATUM, "
                                 "SORSZAM, BESZAR FROM %1").arg(shell::itemTable(series));
    QVariantList values;
    // The default null QString selects every row of the table.
    if (!kod.isNull()) {
        sql += QStringLiteral(" WHERE KOD = ?");
        values << kod;
    }
    // Ordering by id makes two snapshots comparable entry by entry, in insertion order.
    QSqlQuery q = db::Connection::query(sql + QStringLiteral(" ORDER BY id"), values);
    QStringList rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < 13; ++c)
            row << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

// The rows of every other invoice, in id order. Since each row text includes its unique id,
// removeOne drops exactly the matching row of this invoice.
QStringList othersSnapshot(Series series, const QString& kod)
{
    QStringList rows = snapshot(series);
    const QStringList mine = snapshot(series, kod);
    for (const QString& r : mine)
        rows.removeOne(r);
    return rows;
}

// The register's current header row.
std::unique_ptr<db::Dataset> header(Series series, const QString& kod)
{
    // The dataset is returned positioned on the found row, which is the state load and save are
    // given it in.
    auto ds = std::make_unique<db::Dataset>(shell::headerTable(series));
    ds->open();
    // qFatal ends the whole test run, not just this case, when a seeded header is missing.
    if (!ds->locateExact(QStringLiteral("KOD"), kod))
        qFatal("no header %s", qPrintable(kod));
    return ds;
}

// What the editor does on "Kész": rows whose quantity is 0 (or empty) go.
void dropEmptyRows(dbf::Table& work)
{
    // i advances only past a kept row; after remove, the loop moves to index i again for the
    // following row. It ends when moveTo fails past the last row, so padding rows with an empty
    // quantity are dropped too.
    int i = 0;
    while (work.moveTo(i)) {
        if (work.number(QStringLiteral("KESZLET")) == 0)
            work.remove();
        else
            ++i;
    }
}

// Walks from the first row to the end, so the cursor is left past the last row.
QStringList workTexts(dbf::Table& work, const QString& field)
{
    QStringList seen;
    for (bool ok = work.first(); ok; ok = work.next())
        seen << work.text(field);
    return seen;
}

} // namespace

class TestWorkfile : public QObject {
    Q_OBJECT

private slots:
    // rows is the expected record count: 3 or 0 items are padded to 80 rows, while 85 items give
    // 85 rows with no padding.
    void load_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("rows");
        QTest::newRow("3 items") << Series::Forint << 3 << 80;
        QTest::newRow("no items") << Series::Forint << 0 << 80;
        QTest::newRow("85 items") << Series::Forint << 85 << 85;
        QTest::newRow("foreign, 3 items") << Series::Foreign << 3 << 80;
    }

    void load()
    {
        QFETCH(Series, series);
        QFETCH(int, items);
        QFETCH(int, rows);
        WorkDir dir;
        // kOtherInvoices holds a prefix of this number, two extensions of it and the number
        // followed by a quote. A load that matched by anything but the whole number would pull
        // their rows in and break the count and name checks.
        const QString kod = QStringLiteral("2019-00012");
        insertHeader(series, kod);
        for (const QString& other : kOtherInvoices)
            insertItems(series, other, 2);
        // This invoice's items are inserted last, after the neighbours' items.
        insertItems(series, kod, items);

        ItemWorkFile file(series);
        file.load(*header(series, kod));
        dbf::Table& work = file.table();
        QVERIFY(work.isOpen());
        // After a load the cursor is expected on the first row.
        QCOMPARE(work.position(), 0);
        QCOMPARE(work.recordCount(), rows);

        const int expectedRates[] = {27, 4, 18};    // 4.5 and 17.5 rounded halves to even
        int i = 0;
        // i is advanced together with next(), so it counts the rows visited.
        for (bool ok = work.first(); ok; ok = work.next(), ++i) {
            // Padding rows carry the invoice number too.
            QCOMPARE(work.text(QStringLiteral("KOD")), kod);
            if (i < items) {
                QCOMPARE(work.text(QStringLiteral("NEV")), QStringLiteral("%1 tétel %2").arg(kod).arg(i + 1));
                QCOMPARE(work.text(QStringLiteral("CIKKSZAM")), QStringLiteral("0100%1").arg((i + 1) % 100, 2, 10, QLatin1Char('0')));
                QCOMPARE(work.text(QStringLiteral("ITJ")), QStringLiteral("8471"));
                QCOMPARE(work.text(QStringLiteral("AVKOD")), QStringLiteral("V01"));
                QCOMPARE(work.text(QStringLiteral("SORSZAM")), QString::number(i + 1));
                QCOMPARE(work.text(QStringLiteral("MEGYSEG")), QStringLiteral("db"));
                QCOMPARE(work.number(QStringLiteral("KESZLET")), double(i + 1));
                QCOMPARE(work.number(QStringLiteral("EGYSEGAR")), 100.5 * (i + 1));
                // expectedRates is indexed from 0 here, while insertItems indexed its rates from
                // 1, so both give the same rate for each item.
                QCOMPARE(work.number(QStringLiteral("AFA")), double(expectedRates[i % 3]));
                // The item rows were seeded with 2000-01-01, so this shows the work file takes the
                // header's date.
                QCOMPARE(work.date(QStringLiteral("DATUM")), kInvoiceDate);
                // The seeded rows hold 99 in BESZAR, but the work file is expected to leave it
                // empty.
                QVERIFY(work.isNull(QStringLiteral("BESZAR")));
            } else {
                // Padding rows must have every field except KOD null.
                for (const dbf::Field& f : work.fields())
                    if (f.name != QLatin1String("KOD"))
                        QVERIFY2(work.isNull(f.name), qPrintable(QStringLiteral("row %1, %2").arg(i).arg(f.name)));
            }
        }
        // Together with the count above, this shows the traversal saw exactly recordCount rows.
        QCOMPARE(i, rows);

        // the same on disk
        dbf::File onDisk;
        // Opening the file separately shows the rows reached the file on disk, not just the open
        // table.
        onDisk.open(dir.file(ItemWorkFile::fileName()));
        QCOMPARE(onDisk.recordCount(), rows);
    }

    // The file is ours: whatever lies under its name is replaced by an empty file of our layout.
    void loadMakesTheFileReady_data()
    {
        // before names what lies under the work file's name when the load starts.
        QTest::addColumn<QString>("before");
        QTest::newRow("missing") << "missing";
        QTest::newRow("rows of the last invoice") << "last invoice";
        QTest::newRow("narrow fields of an earlier edition") << "narrow";
        QTest::newRow("not a dBase file") << "damaged";
    }

    void loadMakesTheFileReady()
    {
        QFETCH(QString, before);
        WorkDir dir;
        // The work file's path inside this case's WorkDir.
        const QString path = dir.file(ItemWorkFile::fileName());
        insertHeader(Series::Forint, QStringLiteral("2019-00001"));
        insertHeader(Series::Forint, QStringLiteral("2019-00002"));
        insertItems(Series::Forint, QStringLiteral("2019-00001"), 4);
        insertItems(Series::Forint, QStringLiteral("2019-00002"), 2);
        if (before == QLatin1String("last invoice")) {
            // A previous load of the other invoice leaves its 4 items plus padding in the file.
            // The temporary ItemWorkFile is gone at the end of this statement.
            ItemWorkFile(Series::Forint).load(*header(Series::Forint, QStringLiteral("2019-00001")));
        } else if (before == QLatin1String("narrow")) {
            // A copy of the layout with every character field capped at 5, plus one row, so a load
            // that kept the old file would show narrower fields.
            QVector<dbf::Field> narrow = ItemWorkFile::layout();
            for (dbf::Field& f : narrow)
                if (f.type == dbf::FieldType::Character)
                    f.length = qMin(f.length, 5);
            dbf::Table old(path);
            old.create(narrow);
            old.open();
            old.append();
            old.setValue(QStringLiteral("KOD"), QStringLiteral("régi"));
            old.post();
        } else if (before == QLatin1String("damaged")) {
            // Bytes that are not a dBase table, under the work file's name.
            dir.write(ItemWorkFile::fileName(), "not a dBase file");
        }
        // A precondition: in every case but "missing" something is already under the name.
        QCOMPARE(QFile::exists(path), before != QLatin1String("missing"));

        ItemWorkFile file(Series::Forint);
        file.load(*header(Series::Forint, QStringLiteral("2019-00002")));
        // Closed so the separate dbf::Table below can open the same file.
        file.table().close();

        dbf::Table work(path);
        work.open();
        // The same field count, names and lengths as the layout show that the narrow file was
        // replaced rather than reused.
        QCOMPARE(work.fields().size(), ItemWorkFile::layout().size());
        for (int i = 0; i < work.fields().size(); ++i) {
            QCOMPARE(work.fields().at(i).name, ItemWorkFile::layout().at(i).name);
            QCOMPARE(work.fields().at(i).length, ItemWorkFile::layout().at(i).length);
        }
        // 2 items plus 78 padding rows; none of the other invoice's 4 items may remain.
        QCOMPARE(work.recordCount(), 80);
        // The first two names are the items, and the third is a blank padding row.
        QCOMPARE(workTexts(work, QStringLiteral("NEV")).mid(0, 3),
                 (QStringList{"2019-00002 tétel 1", "2019-00002 tétel 2", ""}));
        QCOMPARE(workTexts(work, QStringLiteral("KOD")).count(QStringLiteral("2019-00002")), 80);
    }

    // Saving replaces exactly this invoice's items: the number is a bound value, matched whole.
    void saveReplacesOnlyThisInvoice_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("kod");
        QTest::newRow("neighbours by prefix") << Series::Forint << "2019-00012";
        // A number with quotes that would change a query built as text; bound as a value, it only
        // matches itself.
        QTest::newRow("quote that would end the text") << Series::Forint << "2019-00012\" OR \"1\"=\"1";
        QTest::newRow("foreign, quote") << Series::Foreign << "2019-\"00012";
    }

    void saveReplacesOnlyThisInvoice()
    {
        QFETCH(Series, series);
        QFETCH(QString, kod);
        WorkDir dir;
        insertHeader(series, kod);
        // The comparison keeps every other invoice's items apart from this invoice's, even if one
        // of the listed numbers equals kod.
        for (const QString& other : kOtherInvoices)
            if (other != kod)
                insertItems(series, other, 2);
        insertItems(series, kod, 3);
        const QStringList others = othersSnapshot(series, kod);
        // 4 other invoices with 2 items each give 8 rows.
        QCOMPARE(others.size(), 2 * kOtherInvoices.size());

        // The same header dataset is used for load and save.
        auto h = header(series, kod);
        ItemWorkFile file(series);
        file.load(*h);
        dbf::Table& work = file.table();
        // Removes the padding, leaving only the 3 loaded items.
        dropEmptyRows(work);
        work.first();
        work.edit();
        work.setValue(QStringLiteral("NEV"), QStringLiteral("átírt név"));
        work.post();
        // A new row appended after the loaded items, with its own code, quantity and rate.
        work.append();
        work.setValue(QStringLiteral("KOD"), kod);
        work.setValue(QStringLiteral("NEV"), QStringLiteral("új tétel"));
        work.setValue(QStringLiteral("CIKKSZAM"), QStringLiteral("010000"));
        work.setValue(QStringLiteral("KESZLET"), 2);
        work.setValue(QStringLiteral("AFA"), 5);
        work.post();
        file.save(*h);

        // The other invoices' rows must be identical, ids included, so save did not delete and
        // re-insert them.
        QCOMPARE(othersSnapshot(series, kod), others);
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT NEV, CIKKSZAM, KESZLET FROM %1 WHERE KOD = ? ORDER BY id")
                                                .arg(shell::itemTable(series)),
                                            {kod});
        QStringList mine;
        while (q.next())
            mine << QStringLiteral("%1/%2/%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        // In id order: the renamed first item, the two untouched items, then the appended row
        // last.
        QCOMPARE(mine, (QStringList{"átírt név/010001/1", kod + " tétel 2/010002/2", kod + " tétel 3/010003/3",
                                    "új tétel/010000/2"}));
        // After a successful save the work table is closed; compare the failed save below, where
        // it stays open.
        QVERIFY(!work.isOpen());
    }

    // Rows loaded from a storno's or copy's source invoice are stored under the new invoice's number.
    void saveStoresUnderTheHeadersNumber()
    {
        WorkDir dir;
        insertHeader(Series::Forint, QStringLiteral("2019-00001"));
        insertHeader(Series::Forint, QStringLiteral("2019-00002"));
        insertItems(Series::Forint, QStringLiteral("2019-00001"), 3);
        // The source invoice's rows with their ids, to show the save leaves them untouched.
        const QStringList source = snapshot(Series::Forint, QStringLiteral("2019-00001"));

        ItemWorkFile file(Series::Forint);
        file.load(*header(Series::Forint, QStringLiteral("2019-00001")));
        dropEmptyRows(file.table());
        // The work rows still carry 2019-00001 in KOD, but they are saved with the header of
        // 2019-00002.
        file.save(*header(Series::Forint, QStringLiteral("2019-00002")));

        QCOMPARE(snapshot(Series::Forint, QStringLiteral("2019-00001")), source);
        QCOMPARE(snapshot(Series::Forint, QStringLiteral("2019-00002")).size(), 3);
    }

    // Two of five rows set to quantity 0 and removed, as the editor does: three items in work-file order,
    // with the header's customer and date, in the series' own date form.
    void saveWritesTheWorkFileRows_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("datum");
        // The forint series stores no labels (NULL). In the foreign one the labels follow each
        // row's rate.
        QTest::addColumn<QStringList>("cafa");     // the VAT labels the foreign series stores
        QTest::newRow("forint") << Series::Forint << "2019-03-10" << QStringList{"NULL", "NULL", "NULL"};
        QTest::newRow("foreign currency") << Series::Foreign << "2019.03.10" << QStringList{"27%", "18%", "27%"};
    }

    void saveWritesTheWorkFileRows()
    {
        QFETCH(Series, series);
        QFETCH(QString, datum);
        QFETCH(QStringList, cafa);
        WorkDir dir;
        const QString kod = QStringLiteral("2019-00007");
        insertHeader(series, kod);
        insertItems(series, kod, 5);

        auto h = header(series, kod);
        ItemWorkFile file(series);
        file.load(*h);
        dbf::Table& work = file.table();
        // Rows 1 and 3 counted from 0 are items 2 and 4, whose quantities become 0.
        for (int row : {1, 3}) {
            work.moveTo(row);
            work.edit();
            work.setValue(QStringLiteral("KESZLET"), 0);
            work.post();
        }
        // Row 4 is item 5, loaded with 4.5 rounded to 4; its rate is changed to 27.
        work.moveTo(4);
        work.edit();
        work.setValue(QStringLiteral("AFA"), 27);   // the rate the row holds is written
        work.post();
        dropEmptyRows(work);
        // The 2 zeroed items and the 75 empty padding rows are dropped, so 80 − 77 = 3 rows
        // remain.
        QCOMPARE(work.recordCount(), 3);
        file.save(*h);

        // The query reads nine columns over the whole table; only this invoice has items, so every
        // saved row is checked.
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT KOD, NEV, KESZLET, AFA, AVKOD, DATUM, SORSZAM, BESZAR, cafa "
                                                           "FROM %1 ORDER BY id").arg(shell::itemTable(series)));
        QStringList saved;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < 9; ++c)
                row << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
            saved << row.join(QLatin1Char('|'));
        }
        // After the rate come AVKOD V02 from the header, the date in the series' form, then
        // SORSZAM and BESZAR both NULL although the seeded items held 1..5 and 99.
        const QString tail = QStringLiteral("|V02|%1|NULL|NULL|").arg(datum);
        // Items 1, 3 and 5 remain: item 3 keeps 17.5 rounded to 18, and item 5 carries the 27 set
        // above.
        QCOMPARE(saved, (QStringList{kod + "|" + kod + " tétel 1|1|27" + tail + cafa.at(0),
                                     kod + "|" + kod + " tétel 3|3|18" + tail + cafa.at(1),
                                     kod + "|" + kod + " tétel 5|5|27" + tail + cafa.at(2)}));
    }

    // The work file holds every code and name the item tables can hold; texts are cut only at characters.
    void saveKeepsTextsWhole_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // A character outside the basic plane, two UTF-16 units in a QString.
        const QString smiley = QStringLiteral("\U0001F600");
        QTest::newRow("six-character product code") << Series::Forint << "CIKKSZAM" << "010000" << "010000";
        QTest::newRow("name of 50 accented letters") << Series::Forint << "NEV" << QString(50, QChar(0x151)) << QString(50, QChar(0x151));
        QTest::newRow("name of 50 four-byte characters") << Series::Forint << "NEV" << smiley.repeated(50) << smiley.repeated(50);
        // 101 characters come back as 100, cut at a whole character.
        QTest::newRow("name over the width cut at a character")
            << Series::Forint << "NEV" << QStringLiteral("a") + QString(100, QChar(0x151))
            << QStringLiteral("a") + QString(99, QChar(0x151));
        QTest::newRow("foreign classification code of 20") << Series::Foreign << "ITJ" << QString(20, QChar(0x171)) << QString(20, QChar(0x171));
        QTest::newRow("foreign unit of 20 four-byte characters") << Series::Foreign << "MEGYSEG" << smiley.repeated(20) << smiley.repeated(20);
        // 20 four-byte characters come back as 15, the forint ITJ width these rows imply.
        QTest::newRow("forint classification code to the forint width")
            << Series::Forint << "ITJ" << smiley.repeated(20) << smiley.repeated(15);
    }

    void saveKeepsTextsWhole()
    {
        QFETCH(Series, series);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        WorkDir dir;
        const QString kod = QStringLiteral("2019-00003");
        insertHeader(series, kod);
        insertItems(series, kod, 1);
        const QString table = shell::itemTable(series);
        // There is no WHERE clause, because the table holds only the one seeded item.
        db::Connection::exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column), {stored});

        auto h = header(series, kod);
        ItemWorkFile file(series);
        file.load(*h);
        dropEmptyRows(file.table());
        file.save(*h);
        // After the load and save round trip, the single row's column must hold the expected text.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT %1 FROM %2").arg(column, table)).toString(), expected);
    }

    // A save that fails half-way leaves the old items whole and the edited rows in the work file.
    void failedSaveKeepsTheOldItems_data()
    {
        QTest::addColumn<Series>("series");
        QTest::newRow("forint") << Series::Forint;
        QTest::newRow("foreign currency") << Series::Foreign;
    }

    void failedSaveKeepsTheOldItems()
    {
        QFETCH(Series, series);
        WorkDir dir;
        const QString kod = QStringLiteral("2019-00005");
        const QString table = shell::itemTable(series);
        insertHeader(series, kod);
        insertItems(series, kod, 3);
        // A second invoice whose rows must also survive the failed save.
        insertItems(series, QStringLiteral("2019-00004"), 2);
        // An SQLite trigger aborts any insert of an item named 'rossz', so the save fails after it
        // has started writing this invoice's items.
        dir.exec(QStringLiteral("CREATE TRIGGER rossz_tetel BEFORE INSERT ON %1 WHEN NEW.NEV = 'rossz' "
                                "BEGIN SELECT RAISE(ABORT, 'rossz tétel'); END").arg(table));
        // The whole table, ids included, taken before the save.
        const QStringList before = snapshot(series);

        auto h = header(series, kod);
        ItemWorkFile file(series);
        file.load(*h);
        dbf::Table& work = file.table();
        dropEmptyRows(work);
        // Row 1 is item 2, so item 1 comes before the failing row.
        work.moveTo(1);
        work.edit();
        work.setValue(QStringLiteral("NEV"), QStringLiteral("rossz"));
        work.post();
        // db::Error is expected to come out of save.
        QVERIFY_THROWS_EXCEPTION(db::Error, file.save(*h));

        // The table must be the same as before, so nothing the save did before the failing row may
        // remain.
        QCOMPARE(snapshot(series), before);
        QVERIFY(work.isOpen());
        // The work file still holds the three edited rows for another try.
        QCOMPARE(workTexts(work, QStringLiteral("NEV")), (QStringList{kod + " tétel 1", "rossz", kod + " tétel 3"}));
    }

    // The grid is told of the rows of the work file after a load, also of one that stopped at an
    // item that does not fit the file (a price too wide for its field).
    void gridIsToldOfTheLoad_data()
    {
        QTest::addColumn<double>("secondPrice");
        QTest::addColumn<int>("rows");
        QTest::newRow("loaded") << 201.0 << 80;
        // A price of 1e13 is too wide for its field, so the load stops after the first item with
        // one row and no padding.
        QTest::newRow("stopped at the second item") << 1e13 << 1;
    }

    void gridIsToldOfTheLoad()
    {
        QFETCH(double, secondPrice);
        QFETCH(int, rows);
        WorkDir dir;
        const QString kod = QStringLiteral("2019-00001");
        insertHeader(Series::Forint, kod);
        insertItems(Series::Forint, kod, 3);
        // The second item's price is set to the row's value.
        dir.exec(QStringLiteral("UPDATE mktet SET EGYSEGAR = ? WHERE NEV = ?"), {secondPrice, kod + " tétel 2"});
        ItemWorkFile file(Series::Forint);
        // The grid is attached before the load, so it can learn of the rows only through a model
        // reset.
        invoicing::WorkFileModel grid(&file.table(), Series::Forint);
        QList<int> toldRows;    // the rows the grid saw at each reset
        // Records the grid's row count at each reset.
        connect(&grid, &QAbstractItemModel::modelReset, this, [&] { toldRows << grid.rowCount(); });
        // The stopped load throws dbf::Error and the full load does not; both then go on to the
        // same checks.
        try {
            file.load(*header(Series::Forint, kod));
        } catch (const dbf::Error&) {
        }
        QCOMPARE(file.table().recordCount(), rows);
        QVERIFY(!toldRows.isEmpty());
        // The last reset must report the final count, also after a load that stopped part way.
        QCOMPARE(toldRows.last(), rows);
        QCOMPARE(grid.index(0, invoicing::WorkFileModel::Nev).data().toString(), kod + " tétel 1");
    }

    // The grid shows an item's price and its value (price times quantity) in the windows' amount
    // format, rounded as the totals round them.
    void gridShowsAmounts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("shownPrice");
        QTest::addColumn<QString>("shownValue");
        // Thousands are grouped with a space and the decimal mark is a dot.
        QTest::newRow("thousands grouped") << 1234.5 << 2.0 << "1 234.50" << "2 469.00";
        // As a double, 1.005 is stored a little below 1.005, so showing 1.01 means the rounding is
        // decimal half-up.
        QTest::newRow("a decimal half up") << 1.005 << 1.0 << "1.01" << "1.01";
        QTest::newRow("negative quantity") << 12.5 << -3.0 << "12.50" << "-37.50";
        // −0.001 rounds to zero and is shown without a minus sign.
        QTest::newRow("a negative value rounding to zero") << 0.001 << -1.0 << "0.00" << "0.00";
    }

    void gridShowsAmounts()
    {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(QString, shownPrice);
        QFETCH(QString, shownValue);
        WorkDir dir;
        const QString kod = QStringLiteral("2019-00001");
        insertHeader(Series::Forint, kod);
        insertItems(Series::Forint, kod, 1);
        // Sets the price and quantity of the single seeded item.
        dir.exec(QStringLiteral("UPDATE mktet SET EGYSEGAR = ?, KESZLET = ?"), {price, quantity});
        ItemWorkFile file(Series::Forint);
        // Attached before the load, like the grid above.
        invoicing::WorkFileModel grid(&file.table(), Series::Forint);
        file.load(*header(Series::Forint, kod));
        QCOMPARE(grid.index(0, invoicing::WorkFileModel::Egysegar).data().toString(), shownPrice);
        QCOMPARE(grid.index(0, invoicing::WorkFileModel::Szertek).data().toString(), shownValue);
    }
};

// Builds the application and runs each private slot, once per data row. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestWorkfile)
#include "test_workfile.moc"
