/*
 * Checks db::Dataset and the classes around it (DatasetModel, bound widgets, Command, Statement,
 * BulkInsert, Transaction, Connection) against the SQLite database a WorkDir provides. Each case
 * builds its own rows, mostly in the table makeTable creates. It then drives the dataset through
 * its calls and compares what the dataset reports with what plain SQL through WorkDir or
 * Connection reads back from the table. Every slot ending in _data feeds rows to the slot of the
 * same name, and QtTest runs that slot once per row.
 */
#include "support/workdir.h"

#include "db/bulkinsert.h"
#include "db/connection.h"
#include "db/bindings.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "db/statement.h"
#include "ui/nullabledateedit.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

using db::Dataset;

// QtTest case class: each private slot is one test, run in declaration order, and each case makes
// its own WorkDir so that no state carries over between cases.
class TestDataset : public QObject {
    Q_OBJECT

private:
    // A small table of our own, so that the cases do not depend on the shipped registers.
    static void makeTable(const WorkDir& dir, const QStringList& names)
    {
        // The column types drive what the cases check: DOUBLE for number parsing and stored sums,
        // DATE and BOOLEAN for typed values, ROVID's short width for cutting text, and id for the
        // row key that Dataset::id() must return.
        dir.exec(QStringLiteral("CREATE TABLE proba (KOD VARCHAR(6), NEV VARCHAR(20), ROVID VARCHAR(3), "
                                "DATUM DATE, JEL BOOLEAN, OSSZEG DOUBLE, MEGJ TEXT, id INTEGER PRIMARY KEY AUTOINCREMENT)"));
        // A braced list is evaluated left to right, so i is already incremented when i * 10.0 is
        // read: the first name gets KOD 'K001' and OSSZEG 10, the third 'K003' and 30; the other
        // columns stay NULL.
        int i = 0;
        for (const QString& n : names)
            dir.exec(QStringLiteral("INSERT INTO proba (KOD, NEV, OSSZEG) VALUES (?, ?, ?)"),
                     {QStringLiteral("K%1").arg(++i, 3, 10, QLatin1Char('0')), n, i * 10.0});
    }

    // Collects one column from every row, first to last; it moves the dataset's current row, so
    // callers position it again before relying on it.
    static QStringList walk(Dataset& ds, const QString& column)
    {
        QStringList seen;
        // first() returns false on an empty dataset, so an empty table gives an empty list.
        for (bool ok = ds.first(); ok; ok = ds.next())
            seen << ds.text(column);
        return seen;
    }

    // Every row of the dataset in its order: its id and the columns the refresh cases change.
    static QStringList rows(Dataset& ds)
    {
        QStringList seen;
        // The id comes first so that two rows with equal values but different identity still
        // compare unequal; a row reads like "4|K004|a|...", which is the form the rollback case
        // searches for as "K004|z".
        for (bool ok = ds.first(); ok; ok = ds.next())
            seen << QStringLiteral("%1|%2|%3|%4|%5").arg(ds.id()).arg(ds.text(QStringLiteral("KOD")), ds.text(QStringLiteral("NEV")),
                                                       ds.text(QStringLiteral("OSSZEG")), ds.text(QStringLiteral("MEGJ")));
        return seen;
    }

private slots:
    // A line edit bound to a number column reads the typed text as a number, a decimal comma or
    // point alike; a text column keeps the text as typed.
    void boundLineEdit_data()
    {
        // A null QVariant in "stored" means the column must be NULL after the post, not an empty
        // string.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("comma") << "OSSZEG" << "1234,5" << QVariant(1234.5);
        QTest::newRow("point") << "OSSZEG" << "1234.5" << QVariant(1234.5);
        QTest::newRow("digit groups and sign") << "OSSZEG" << "-1 234,25" << QVariant(-1234.25);
        // A lone sign is not yet a number, so nothing numeric can be stored and the column is
        // expected to stay NULL.
        QTest::newRow("unfinished number") << "OSSZEG" << "-" << QVariant();
        QTest::newRow("emptied") << "OSSZEG" << "" << QVariant();
        // NEV is VARCHAR, so the comma is not read as a decimal separator and the text is kept as
        // typed.
        QTest::newRow("text column") << "NEV" << "1234,5" << QVariant(QStringLiteral("1234,5"));
    }

    void boundLineEdit()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        WorkDir dir;
        makeTable(dir, {QStringLiteral("Alfa")});
        Dataset ds(QStringLiteral("proba"));
        ds.open();
        QLineEdit edit;
        db::bind(&edit, &ds, column);
        // QLineEdit::setText does not emit textEdited, which Qt sends only for user edits, so the
        // signal is emitted by hand to stand for typing.
        edit.setText(typed);
        emit edit.textEdited(typed);
        // The check reads the column straight from the table, so it sees what the post wrote and
        // not what the dataset holds in memory.
        ds.post();
        const QVariant value = dir.scalar(QStringLiteral("SELECT %1 FROM proba").arg(column));
        // Null-ness is compared first because a NULL and an empty string would both read back as
        // "" through toString.
        QCOMPARE(value.isNull(), stored.isNull());
        // Comparing as strings lets a stored double such as 1234.5 match the expected double and
        // the text case match its text, whatever QVariant type SQLite hands back.
        if (!stored.isNull())
            QCOMPARE(value.toString(), stored.toString());
    }

    // A date field bound to a date column shows the current row's date; what was typed there gives
    // way to the stored date when the row changes.
    void boundDateEdit_data()
    {
        QTest::addColumn<QString>("next");      // the next row's date, "" for none
        QTest::addColumn<QString>("typed");     // typed into the field before the move
        QTest::addColumn<QString>("shown");
        // The field shows dates with dots, while the table keeps them as ISO text with dashes.
        QTest::newRow("another date") << "2020-01-02" << "" << "2020.01.02";
        QTest::newRow("no date") << "" << "" << "";
        QTest::newRow("the same date") << "2019-03-10" << "" << "2019.03.10";
        // An unfinished date that the field cannot complete; it must still be replaced by the next
        // row's stored date.
        QTest::newRow("typed text gives way") << "2019-03-10" << "2019.0" << "2019.03.10";
        QTest::newRow("typed date gives way") << "2019-03-10" << "2019.03.10" << "2019.03.10";
    }

    void boundDateEdit()
    {
        QFETCH(QString, next);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        WorkDir dir;
        makeTable(dir, {QStringLiteral("Alfa"), QStringLiteral("Beta")});
        // Alfa always has a date; Beta gets the row's date or, through a null QVariant, a NULL.
        dir.exec(QStringLiteral("UPDATE proba SET DATUM = '2019-03-10' WHERE NEV = 'Alfa'"));
        dir.exec(QStringLiteral("UPDATE proba SET DATUM = ? WHERE NEV = 'Beta'"), {next.isEmpty() ? QVariant() : QVariant(next)});
        Dataset ds(QStringLiteral("proba"));
        // Ordering by KOD puts Alfa (K001) first and Beta (K002) second, so next() moves from Alfa
        // to Beta.
        ds.setOrder(QStringLiteral("KOD"));
        ds.open();
        ui::NullableDateEdit edit;
        db::bind(&edit, &ds, QStringLiteral("DATUM"));
        // Binding fills the field from the current row at once, before any move.
        QCOMPARE(edit.text(), QStringLiteral("2019.03.10"));
        if (!typed.isEmpty()) {
            // The shown date is cleared first, or keyClicks would append to it.
            edit.clear();
            QTest::keyClicks(&edit, typed);
            // The modified flag proves the keys reached the field as a user edit, so the later
            // check that it is cleared means something.
            QVERIFY(edit.isModified());
        }
        QVERIFY(ds.next());
        QCOMPARE(edit.text(), shown);
        // Loading the next row's value resets the flag, so no typed text is left marked as
        // pending.
        QVERIFY(!edit.isModified());
    }

    void locate_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");   // empty: not found
        // Lower-case accented letters must match their upper-case forms, not only ASCII letters.
        QTest::newRow("accented prefix, other case") << "NEV" << "árv" << "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP";
        QTest::newRow("upper finds lower") << "NEV" << "ÁRN" << "árnyék";
        // Both "Kiss Anna" and "Kovács Béla" start with k; in NEV byte order 'i' sorts before 'o',
        // so Kiss comes first.
        QTest::newRow("first in order wins") << "NEV" << "k" << "Kiss Anna";
        QTest::newRow("whole value") << "NEV" << "kovács béla" << "Kovács Béla";
        // The table also holds values a wildcard search would wrongly hit, so these rows check
        // that the typed text is compared literally.
        QTest::newRow("percent is a character") << "NEV" << "50%" << "50% kedvezmény";
        // "aXb kft" sorts before "a_b kft" in byte order ('X' precedes '_'), so if the underscore
        // acted as a one-character wildcard, locate would stop on "aXb kft" instead.
        QTest::newRow("underscore is a character") << "NEV" << "a_b" << "a_b kft";
        QTest::newRow("quote is a character") << "NEV" << "o'b" << "O'Brien";
        // Every code starts with K00 and case is ignored; in NEV byte order digits come before
        // letters, so the row found is "50% kedvezmény" (K005).
        QTest::newRow("code prefix, first in name order") << "KOD" << "k00" << "50% kedvezmény";
        // K007 is the seventh name given to makeTable.
        QTest::newRow("whole code") << "KOD" << "K007" << "O'Brien";
        QTest::newRow("miss") << "NEV" << "zzz" << "";
        // The typed text is longer than every stored value, so no value can have it as a prefix.
        QTest::newRow("longer than any value") << "NEV" << "Kovács Béla és társa" << "";
    }

    void locate()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        WorkDir dir;
        makeTable(dir, {"Kovács Béla", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "árnyék", "Kiss Anna", "50% kedvezmény",
                        "a_b kft", "O'Brien", "aXb kft"});
        Dataset ds(QStringLiteral("PROBA"));   // table names are matched without regard to case
        ds.setOrder(QStringLiteral("NEV"));
        ds.open();
        // Starting from the last row makes a hit a real move and lets a miss be checked to leave
        // the position unchanged.
        ds.last();
        const qint64 before = ds.id();
        // locate reports whether a row was found, and a miss must not move the dataset.
        QCOMPARE(ds.locate(column, typed), !found.isEmpty());
        if (found.isEmpty())
            QCOMPARE(ds.id(), before);
        else
            QCOMPARE(ds.text(QStringLiteral("NEV")), found);
    }

    void locateExactMatchesTheWholeKey()
    {
        WorkDir dir;
        // Codes follow insertion: K001 "2019-00012", K002 "2019-0001", K003 "2019-00011"; the
        // searched key is a prefix of both of the others.
        makeTable(dir, {"2019-00012", "2019-0001", "2019-00011"});
        Dataset ds(QStringLiteral("proba"));
        ds.open();
        // Without an order the rows are read in id order, so a prefix match would stop at K001;
        // the exact match has to go on to K002.
        QVERIFY(ds.locateExact(QStringLiteral("NEV"), QStringLiteral("2019-0001")));
        QCOMPARE(ds.text(QStringLiteral("KOD")), QStringLiteral("K002"));
        // A key that is a prefix of all three values finds none, and the failed search leaves the
        // row at K001.
        ds.first();
        QVERIFY(!ds.locateExact(QStringLiteral("NEV"), QStringLiteral("2019-000")));
        QCOMPARE(ds.text(QStringLiteral("KOD")), QStringLiteral("K001"));
        // A trailing space is not trimmed from the key, so it matches no value.
        QVERIFY(!ds.locateExact(QStringLiteral("NEV"), QStringLiteral("2019-00011 ")));
    }

    void filterWithOrder()
    {
        WorkDir dir;
        // OSSZEG follows insertion: cseresznye 10, alma 20, barack 30, dió 40, áfonya 50; the
        // filter below drops only cseresznye.
        makeTable(dir, {"cseresznye", "alma", "barack", "dió", "áfonya"});
        Dataset ds(QStringLiteral("proba"));
        ds.setOrder(QStringLiteral("OSSZEG"));
        ds.setFilter([](const Dataset& d) { return d.number(QStringLiteral("OSSZEG")) >= 20; });
        ds.open();
        QCOMPARE(ds.recordCount(), 4);
        // Rows come in OSSZEG order, which here is insertion order with cseresznye missing.
        QCOMPARE(walk(ds, QStringLiteral("NEV")), QStringList({"alma", "barack", "dió", "áfonya"}));
        // Changing the order of an open dataset keeps the filter; in NEV byte order "alma" comes
        // first and the multi-byte "áfonya" sorts after the ASCII names.
        ds.setOrder(QStringLiteral("NEV"));
        QCOMPARE(walk(ds, QStringLiteral("NEV")).first(), QStringLiteral("alma"));
        // a row edited so that the filter rejects it leaves the visible rows
        QVERIFY(ds.locate(QStringLiteral("NEV"), QStringLiteral("barack")));
        // Barack's new OSSZEG of 5 fails the filter, so after the post it drops out of the count.
        ds.edit();
        ds.setValue(QStringLiteral("OSSZEG"), 5);
        ds.post();
        QCOMPARE(ds.recordCount(), 3);
        // An empty function removes the filter, bringing back both cseresznye and the edited
        // barack.
        ds.setFilter({});
        QCOMPARE(ds.recordCount(), 5);
        // After the filter is dropped the dataset still stands on a row.
        QVERIFY(ds.eof() == false);
    }

    void appendPostCancelRemove()
    {
        WorkDir dir;
        makeTable(dir, {"egy", "kettő"});
        Dataset ds(QStringLiteral("proba"));
        ds.open();
        int newRecords = 0;
        // Counts newRecord signals across both appends, the cancelled one included.
        connect(&ds, &Dataset::newRecord, this, [&] { ++newRecords; });

        ds.append();
        ds.setValue(QStringLiteral("NEV"), QStringLiteral("elvetett"));
        // A cancelled append writes nothing and returns the dataset to browsing.
        ds.cancel();
        QCOMPARE(dir.count(QStringLiteral("proba")), 2);
        QCOMPARE(ds.state(), Dataset::State::Browse);

        ds.append();
        ds.setValue(QStringLiteral("NEV"), QStringLiteral("három"));
        ds.setValue(QStringLiteral("DATUM"), QDate(2019, 4, 29));
        ds.setValue(QStringLiteral("JEL"), true);
        ds.post();
        // Only one row was posted, yet the count is 2, so the cancelled append was counted as
        // well.
        QCOMPARE(newRecords, 2);
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.text(QStringLiteral("NEV")), QStringLiteral("három"));
        // After the post the dataset holds the key the table assigned, and reading the id column
        // gives the same number.
        QVERIFY(ds.id() > 0);
        QCOMPARE(ds.integer(QStringLiteral("id")), ds.id());
        // The table holds the date as ISO text and the flag as 1, while the dataset gives them
        // back as QDate and bool.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT DATUM||'/'||JEL FROM proba WHERE NEV='három'")).toString(),
                 QStringLiteral("2019-04-29/1"));
        QCOMPARE(ds.date(QStringLiteral("DATUM")), QDate(2019, 4, 29));
        QVERIFY(ds.flag(QStringLiteral("JEL")));

        // moving away posts a pending edit
        ds.first();
        // Without an order the first row is K001, "egy".
        ds.edit();
        ds.setValue(QStringLiteral("NEV"), QStringLiteral("első"));
        ds.last();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV FROM proba WHERE KOD='K001'")).toString(), QStringLiteral("első"));

        // Removing the first row deletes it from the table and makes the following row, "kettő",
        // current.
        ds.first();
        ds.remove();
        QCOMPARE(dir.count(QStringLiteral("proba")), 2);
        QCOMPARE(ds.text(QStringLiteral("NEV")), QStringLiteral("kettő"));

        // writing outside edit mode is refused
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setValue(QStringLiteral("NEV"), QStringLiteral("x")));
    }

    void refreshKeepsTheCurrentRow()
    {
        WorkDir dir;
        // K001 b, K002 d, K003 f, ordered by NEV.
        makeTable(dir, {"b", "d", "f"});
        Dataset ds(QStringLiteral("proba"));
        ds.setOrder(QStringLiteral("NEV"));
        ds.open();
        QVERIFY(ds.locate(QStringLiteral("NEV"), QStringLiteral("d")));
        const qint64 current = ds.id();
        // Both new names sort before "d", so after the refresh the order is a, b, c, d, f and d
        // sits at zero-based position 3.
        dir.exec(QStringLiteral("INSERT INTO proba (NEV) VALUES ('a'), ('c')"));
        ds.refresh();
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.id(), current);
        // Positions count from zero, as the model case also shows by reading position 0 on the
        // first row.
        QCOMPARE(ds.position(), 3);
    }

    void postWritesOnlyChangedColumns()
    {
        WorkDir dir;
        makeTable(dir, {"régi"});
        Dataset ds(QStringLiteral("proba"));
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("NEV"), QStringLiteral("új"));
        // another writer changes a column this row did not touch
        dir.exec(QStringLiteral("UPDATE proba SET MEGJ='kívülről', OSSZEG=99"));
        // Only NEV was changed in the dataset, so the post leaves the other writer's MEGJ and
        // OSSZEG in place; OSSZEG reads back as 99.0 because the DOUBLE column stores the 99 as a
        // real.
        ds.post();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV||'|'||MEGJ||'|'||OSSZEG FROM proba")).toString(),
                 QStringLiteral("új|kívülről|99.0"));
    }

    // ROVID holds at most 12 bytes of UTF-8, and a cut must never split a character.
    void textIsCutAtACharacterBoundary_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ascii within 12 bytes") << "ABCDE" << "ABCDE";
        QTest::newRow("ascii over 12 bytes") << "ABCDEFGHIJKLMNOP" << "ABCDEFGHIJKL";
        // Each Ő takes two bytes: seven make 14, so six (12 bytes) are kept.
        QTest::newRow("two-byte letters") << "ŐŐŐŐŐŐŐ" << "ŐŐŐŐŐŐ";
        // One byte for "a" plus three per euro sign: three signs make 10 bytes and a fourth would
        // make 13.
        QTest::newRow("three-byte sign at the edge") << "a€€€€" << "a€€€";
        // Two bytes for "xx" plus four per emoji: two emoji make 10 bytes and a third would make
        // 14.
        QTest::newRow("four-byte character") << "xx😀😀😀" << "xx😀😀";
    }

    void textIsCutAtACharacterBoundary()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        WorkDir dir;
        makeTable(dir, {"x"});
        Dataset ds(QStringLiteral("proba"));    // ROVID is VARCHAR(3): at most 12 bytes
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("ROVID"), given);
        ds.post();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ROVID FROM proba")).toString(), stored);
        // The dataset shows the cut value after the post, not the text it was given.
        QCOMPARE(ds.text(QStringLiteral("ROVID")), stored);
    }

    void masterDetailReadsOnlyTheMastersRows()
    {
        WorkDir dir;
        makeTable(dir, {"fej1", "fej2"});
        dir.exec(QStringLiteral("CREATE TABLE tetel (SZAMLA VARCHAR(6), NEV VARCHAR(20), id INTEGER PRIMARY KEY)"));
        // 'K0011' starts with 'K001', so the link must compare whole values or item d would appear
        // under the first master row.
        dir.exec(QStringLiteral("INSERT INTO tetel (SZAMLA, NEV) VALUES ('K001','a'),('K002','b'),('K001','c'),('K0011','d')"));
        Dataset master(QStringLiteral("proba"));
        Dataset detail(QStringLiteral("tetel"));
        // The detail's SZAMLA is tied to the master's KOD, so the detail shows only the rows of
        // the master's current row.
        detail.setMaster(&master, QStringLiteral("KOD"), QStringLiteral("SZAMLA"));
        master.open();
        detail.open();
        QCOMPARE(walk(detail, QStringLiteral("NEV")), QStringList({"a", "c"}));
        // Moving the master to K002 reloads the detail with that master's rows.
        master.next();
        QCOMPARE(walk(detail, QStringLiteral("NEV")), QStringList({"b"}));
        // An appended detail row gets the master's current KOD in SZAMLA without it being set
        // here.
        detail.append();
        detail.setValue(QStringLiteral("NEV"), QStringLiteral("e"));
        detail.post();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT SZAMLA FROM tetel WHERE NEV='e'")).toString(), QStringLiteral("K002"));
    }

    void transactionRollsBackUnlessCommitted()
    {
        WorkDir dir;
        makeTable(dir, {});
        {
            // The inner commit does not outlive the outer transaction: the outer one ends without
            // a commit, so both inserts are undone and the count is 0.
            db::Transaction t;
            dir.exec(QStringLiteral("INSERT INTO proba (NEV) VALUES ('a')"));
            {
                db::Transaction inner;
                dir.exec(QStringLiteral("INSERT INTO proba (NEV) VALUES ('b')"));
                inner.commit();
            }
        }
        QCOMPARE(dir.count(QStringLiteral("proba")), 0);
        {
            // Here the inner transaction ends without a commit and undoes only its own insert of
            // 'b', while the outer commit keeps 'a'.
            db::Transaction t;
            dir.exec(QStringLiteral("INSERT INTO proba (NEV) VALUES ('a')"));
            {
                db::Transaction inner;
                dir.exec(QStringLiteral("INSERT INTO proba (NEV) VALUES ('b')"));
            }
            t.commit();
        }
        QCOMPARE(dir.scalar(QStringLiteral("SELECT group_concat(NEV) FROM proba")).toString(), QStringLiteral("a"));
    }

    // A commit is whole in the database's log file when it returns: a copy of the database and
    // its log, as a crash of the program leaves them (without the shared index), holds it. Also
    // without a sync and when a small cache writes pages to the log
    // before the commit and again in it. The copy is read through SQLite's own file layer.
    void commitIsInTheLogFileAtOnce_data()
    {
        QTest::addColumn<QString>("synchronous");
        QTest::addColumn<int>("cachePages");
        // A cache of 2000 pages holds all of a round's writes until the commit, while 10 pages
        // forces pages out to the log before it.
        QTest::newRow("synced") << "FULL" << 2000;
        QTest::newRow("not synced") << "NORMAL" << 2000;
        QTest::newRow("synced, pages written twice") << "FULL" << 10;
        QTest::newRow("not synced, pages written twice") << "NORMAL" << 10;
    }

    void commitIsInTheLogFileAtOnce()
    {
        QFETCH(QString, synchronous);
        QFETCH(int, cachePages);
        WorkDir dir;
        makeTable(dir, {});
        db::Connection::exec(QStringLiteral("PRAGMA synchronous=%1").arg(synchronous));
        db::Connection::exec(QStringLiteral("PRAGMA cache_size=%1").arg(cachePages));
        const QString copy = dir.file(QStringLiteral("masolat.db"));
        // Copies the database file and its -wal log but not the shared index, opens the copy
        // through SQLite's "unix" file layer, and returns the first column of the first row of one
        // statement, or an empty string if any step fails.
        auto readCopy = [&copy](const char* sql) {
            // QFile::copy does not overwrite an existing file, so the previous copies are removed
            // first, or a later read would see stale files.
            QFile::remove(copy);
            QFile::remove(copy + QLatin1String("-wal"));
            QFile::copy(db::Connection::path(), copy);
            QFile::copy(db::Connection::path() + QLatin1String("-wal"), copy + QLatin1String("-wal"));
            sqlite3* handle = nullptr;
            sqlite3_stmt* stmt = nullptr;
            QString value;
            // The && chain stops at the first failing step and leaves value empty, which makes the
            // comparison that follows fail.
            if (sqlite3_open_v2(qPrintable(copy), &handle, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK
                && sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            // sqlite3_finalize and sqlite3_close accept null handles, so both run on every path,
            // whether open or prepare failed or not.
            sqlite3_finalize(stmt);
            sqlite3_close(handle);
            return value;
        };

        // The OSSZEG total expected after each round, kept alongside the rows written.
        qint64 sum = 0;
        for (int round = 1; round <= 3; ++round) {
            db::Transaction t;
            db::Command insert(QStringLiteral("INSERT INTO proba (NEV, MEGJ, OSSZEG) VALUES (?, ?, ?)"));
            for (int i = 0; i < 200; ++i)
                insert.exec({QStringLiteral("sor %1").arg(i), QString(1500, QChar(u'a' + round)), double(round)});
            // The update touches every id divisible by 7 written so far, including earlier rounds'
            // rows, so each round adds 1000 to all of them again.
            dir.exec(QStringLiteral("UPDATE proba SET OSSZEG = OSSZEG + 1000 WHERE id % 7 = 0"));
            t.commit();
            // Ids run 1 to 200*round; round 1 adds 200 + 1000*28 = 28200, and round 2 adds 400 +
            // 1000*57 = 57400, because 57 of the ids 1 to 400 are divisible by 7.
            sum += 200 * round + 1000 * (200 * round / 7);
            QCOMPARE(readCopy("SELECT CAST(sum(OSSZEG) AS INTEGER) FROM proba"), QString::number(sum));
            // OSSZEG % 1000 recovers the round, and 97 + round picks the letter that round wrote,
            // so every row counts only if its text and its number come from the same commit.
            QCOMPARE(readCopy("SELECT count(*) FROM proba WHERE MEGJ = printf('%.1500c', char(97 + OSSZEG % 1000))"),
                     QString::number(200 * round));
            // A page torn or missing from the copied log would show here even if the two sums
            // happened to agree.
            QCOMPARE(readCopy("PRAGMA integrity_check"), QStringLiteral("ok"));
        }
    }

    // An open dataset keeps reading its columns while other tables are looked up (the layout
    // cache grows) and after the cache is dropped by a change of the schema.
    void layoutOutlivesTheSchemaCache()
    {
        WorkDir dir;
        makeTable(dir, {QStringLiteral("Alma"), QStringLiteral("Körte")});
        Dataset ds(QStringLiteral("proba"));
        ds.setOrder(QStringLiteral("KOD"));
        ds.open();
        db::DatasetModel model(&ds);
        model.addColumn(QStringLiteral("NEV"), QStringLiteral("Név"));
        // Reading the layout of every table fills the layout cache while the dataset stays open.
        QSqlQuery tables = db::Connection::query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        while (tables.next())
            db::Connection::tableInfo(tables.value(0).toString());
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Körte"));
        // A new table changes the schema, then the cache is dropped and filled again, and the open
        // dataset and its model must still read their columns.
        dir.exec(QStringLiteral("CREATE TABLE uj_tabla (a INTEGER)"));
        db::Connection::clearSchemaCache();
        db::Connection::tableInfo(QStringLiteral("uj_tabla"));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Alma"));
        QCOMPARE(ds.valueAt(1, QStringLiteral("NEV")).toString(), QStringLiteral("Körte"));
        // a closed dataset's model answers nothing, also for an index it handed out before
        const QModelIndex kept = model.index(1, 0);
        ds.close();
        QVERIFY(!model.data(kept, Qt::DisplayRole).isValid());
    }

    // A name column ordered by the names' alphabet: accents after the letter, case ignored, ties
    // by insertion; a plain column keeps the byte order; no other collation is taken.
    void nameCollation()
    {
        WorkDir dir;
        makeTable(dir, {"Zala", "Ödön", "ács", "Ábel", "abc", "Abc", "Eger", "Érd", "orr", "Őr", "Ugod", "ürge"});
        Dataset ds(QStringLiteral("proba"));
        // The order is kept in upper case, as order() shows.
        ds.setOrder(QStringLiteral("nev collate magyar"));
        QCOMPARE(ds.order(), QStringLiteral("NEV COLLATE MAGYAR"));
        ds.open();
        QCOMPARE(walk(ds, QStringLiteral("NEV")), QStringList({"abc", "Abc", "Ábel", "ács", "Eger", "Érd", "orr", "Ödön",
                                                               "Őr", "Ugod", "ürge", "Zala"}));
        ds.setOrder(QStringLiteral("NEV"));
        // Plain byte order puts upper-case ASCII first, then lower case, then names starting with
        // multi-byte letters by their UTF-8 bytes, so "Ábel" precedes "ács" and "Őr" comes last.
        QCOMPARE(walk(ds, QStringLiteral("NEV")), QStringList({"Abc", "Eger", "Ugod", "Zala", "abc", "orr", "Ábel", "Érd",
                                                               "Ödön", "ács", "ürge", "Őr"}));
        // A bare COLLATE, any other collation and a direction are each refused.
        for (const char* refused : {"NEV COLLATE NOCASE", "NEV COLLATE", "NEV DESC", "NEV COLLATE MAGYAR DESC"})
            QVERIFY_THROWS_EXCEPTION(db::Error, ds.setOrder(QString::fromLatin1(refused)));
        // The refused calls leave the order set before them in place.
        QCOMPARE(ds.order(), QStringLiteral("NEV"));
    }

    void unknownColumnsAreRefused()
    {
        WorkDir dir;
        makeTable(dir, {"a"});
        Dataset ds(QStringLiteral("proba"));
        // The order text must consist of known column names, so it is refused even before the
        // dataset is opened.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setOrder(QStringLiteral("NEV; DROP TABLE proba")));
        ds.open();
        // A column the table lacks is refused, not quietly treated as matching nothing.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.locate(QStringLiteral("nincs"), QStringLiteral("a")));
        // Opening a table that does not exist throws instead of giving an empty dataset.
        QVERIFY_THROWS_EXCEPTION(db::Error, Dataset(QStringLiteral("nincs_ilyen")).open());
        // Opening a missing database file fails and, as the next line checks, creates no file.
        QVERIFY_THROWS_EXCEPTION(db::Error, db::Connection::open(dir.file(QStringLiteral("hianyzik.db"))));
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("hianyzik.db"))));
    }

    void modelShowsRowsAndCalculatedFields()
    {
        WorkDir dir;
        makeTable(dir, {"a", "b", "c"});
        Dataset ds(QStringLiteral("proba"));
        // The calculated field is worked out from whichever row it is asked about.
        ds.addCalculated(QStringLiteral("dupla"), [](const Dataset& d) { return d.number(QStringLiteral("OSSZEG")) * 2; });
        ds.open();
        db::DatasetModel model(&ds);
        model.addColumn(QStringLiteral("NEV"), QStringLiteral("Név"));
        model.addColumn(QStringLiteral("dupla"), QStringLiteral("Dupla"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("c"));
        // Row 1 is "b" with OSSZEG 20, so dupla shows 40.
        QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("40"));
        QCOMPARE(ds.position(), 0);     // reading other rows does not move the dataset
        // The current row is still "a", OSSZEG 10, so dupla is 20.
        QCOMPARE(ds.number(QStringLiteral("dupla")), 20.0);
    }

    // A refresh shows what is stored, whoever wrote it since the rows were read: the rows, their
    // order and their values are those of a dataset opened afresh.
    void refreshShowsWritesMadeElsewhere_data()
    {
        QTest::addColumn<QString>("order");     // empty: by id
        QTest::addColumn<QString>("write");
        QTest::newRow("update") << "" << "UPDATE proba SET NEV='új' WHERE KOD='K003'";
        QTest::newRow("update of the row posted") << "" << "UPDATE proba SET OSSZEG=7, MEGJ='kívül' WHERE KOD='K002'";
        QTest::newRow("insert") << "" << "INSERT INTO proba (KOD, NEV) VALUES ('K009', 'kilenc')";
        // An id of -5 puts the new row before every other row in id order.
        QTest::newRow("insert before the others") << "" << "INSERT INTO proba (id, KOD, NEV) VALUES (-5, 'K000', 'nulla')";
        QTest::newRow("delete") << "" << "DELETE FROM proba WHERE KOD IN ('K001', 'K003')";
        // K100 is the row the dataset appended itself just before.
        QTest::newRow("delete the row appended") << "" << "DELETE FROM proba WHERE KOD='K100'";
        QTest::newRow("delete all") << "" << "DELETE FROM proba";
        QTest::newRow("new column") << "" << "ALTER TABLE proba ADD COLUMN UJ INTEGER";
        // These three values are not SQL; the case picks them out below and makes the write in its
        // own way.
        QTest::newRow("rolled back") << "" << "rollback";
        QTest::newRow("save point rolled back") << "" << "savepoint";
        QTest::newRow("another connection") << "" << "other";
        QTest::newRow("ordered: update") << "NEV" << "UPDATE proba SET NEV='a' WHERE KOD='K003'";
        QTest::newRow("ordered: insert") << "NEV" << "INSERT INTO proba (KOD, NEV) VALUES ('K009', 'c')";
        // Two order columns are given separated by a semicolon.
        QTest::newRow("ordered by two columns: update") << "KOD;NEV" << "UPDATE proba SET NEV='b' WHERE KOD='K001'";
    }

    void refreshShowsWritesMadeElsewhere()
    {
        QFETCH(QString, order);
        QFETCH(QString, write);
        WorkDir dir;
        // K001 d, K002 b, K003 f, K004 a; OSSZEG 10 to 40.
        makeTable(dir, {"d", "b", "f", "a"});
        Dataset ds(QStringLiteral("proba"));
        ds.setOrder(order);
        ds.open();
        rows(ds);   // every row read into the dataset
        // the dataset's own writes: an edit and a new row
        QVERIFY(ds.locateExact(QStringLiteral("KOD"), QStringLiteral("K002")));
        ds.edit();
        ds.setValue(QStringLiteral("NEV"), QStringLiteral("e"));
        ds.post();
        ds.append();
        ds.setValue(QStringLiteral("KOD"), QStringLiteral("K100"));
        ds.setValue(QStringLiteral("NEV"), QStringLiteral("c"));
        ds.post();

        const QString update = QStringLiteral("UPDATE proba SET NEV='z', OSSZEG=1 WHERE KOD='K004'");
        // The refresh inside the transaction must show the uncommitted 'z'; the transaction then
        // ends without a commit, so the refresh after the branches must drop it again.
        if (write == QLatin1String("rollback")) {
            db::Transaction undone;
            dir.exec(update);
            ds.refresh();
            QVERIFY(rows(ds).join(QLatin1Char(' ')).contains(QStringLiteral("K004|z")));
        } else if (write == QLatin1String("savepoint")) {
            // The inner transaction is undone while the outer one commits, so the final rows must
            // not contain the update.
            db::Transaction outer;
            {
                db::Transaction undone;
                dir.exec(update);
                ds.refresh();
                rows(ds);
            }
            outer.commit();
        } else if (write == QLatin1String("other")) {
            {
                // A second named Qt connection to the same file writes the update, outside the
                // connection the dataset uses.
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("masik"));
                other.setDatabaseName(db::Connection::path());
                QVERIFY(other.open());
                QSqlQuery q(other);
                QVERIFY(q.exec(update));
                other.close();
            }
            // The braces above destroyed the QSqlDatabase and QSqlQuery first, because Qt warns
            // and keeps the connection if copies of it are still alive at removal.
            QSqlDatabase::removeDatabase(QStringLiteral("masik"));
        } else {
            dir.exec(write);
        }
        ds.refresh();

        // A dataset opened after every write is the reference that the refreshed one must equal
        // row for row.
        Dataset fresh(QStringLiteral("proba"));
        fresh.setOrder(order);
        fresh.open();
        QCOMPARE(rows(ds), rows(fresh));
        QCOMPARE(ds.recordCount(), fresh.recordCount());
    }

    // An edit of the current row of an ordered register, with or without writes made elsewhere,
    // leaves after a refresh the rows and order of a register opened afresh, the edited row current.
    void refreshOfAnOrderedRegister_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("name");      // K001's new NEV, from "d"
        QTest::addColumn<QString>("write");     // made elsewhere; empty: none
        // by NEV: a (K004), b (K002), d (K001), f (K003)
        QTest::newRow("key kept") << "KOD" << "x" << "";
        QTest::newRow("between its neighbours") << "NEV" << "c" << "";
        QTest::newRow("past its neighbour") << "NEV" << "z" << "";
        // The new "b" ties with K002's "b".
        QTest::newRow("equal to its neighbour") << "NEV" << "b" << "";
        // Under the collation "B" sorts with the lower-case b, while in byte order it would sort
        // before every name.
        QTest::newRow("names collated") << "NEV COLLATE MAGYAR" << "B" << "";
        QTest::newRow("names collated, kept") << "NEV COLLATE MAGYAR" << "C" << "";
        // Every ROVID starts NULL, so the write elsewhere changes the first order column only for
        // K004.
        QTest::newRow("second column") << "ROVID;NEV" << "e" << "UPDATE proba SET ROVID='x' WHERE KOD='K004'";
        QTest::newRow("neighbour moved elsewhere") << "NEV" << "c" << "UPDATE proba SET NEV='ca' WHERE KOD='K002'";
        QTest::newRow("other row kept elsewhere") << "NEV" << "c" << "UPDATE proba SET OSSZEG=5 WHERE KOD='K003'";
        QTest::newRow("other row deleted") << "NEV" << "c" << "DELETE FROM proba WHERE KOD='K002'";
        QTest::newRow("row inserted") << "NEV" << "c" << "INSERT INTO proba (KOD, NEV) VALUES ('K009', 'cc')";
    }

    void refreshOfAnOrderedRegister()
    {
        QFETCH(QString, order);
        QFETCH(QString, name);
        QFETCH(QString, write);
        WorkDir dir;
        makeTable(dir, {"d", "b", "f", "a"});
        Dataset ds(QStringLiteral("proba"));
        ds.setOrder(order);
        ds.open();
        rows(ds);
        // K001 holds "d", third in NEV order.
        QVERIFY(ds.locateExact(QStringLiteral("KOD"), QStringLiteral("K001")));
        ds.edit();
        ds.setValue(QStringLiteral("NEV"), name);
        ds.post();
        if (!write.isEmpty())
            dir.exec(write);
        ds.refresh();
        // The edited row stays current after the refresh, wherever the new order has put it.
        QCOMPARE(ds.text(QStringLiteral("KOD")), QStringLiteral("K001"));
        QCOMPARE(ds.text(QStringLiteral("NEV")), name);

        Dataset fresh(QStringLiteral("proba"));
        fresh.setOrder(order);
        fresh.open();
        QCOMPARE(rows(ds), rows(fresh));
    }

    // A jump to a far row (a search) reads only the rows around it; every row then reads right,
    // whichever way the reading goes from there.
    void rowsAroundAJumpReadRight_data()
    {
        QTest::addColumn<int>("jump");
        QTest::addColumn<int>("step");      // +1: on towards the end, -1: back towards the start
        QTest::newRow("middle, on") << 500 << 1;
        QTest::newRow("middle, back") << 500 << -1;
        QTest::newRow("near the start, back") << 7 << -1;
        QTest::newRow("second row, on") << 1 << 1;
        QTest::newRow("last row, back") << 999 << -1;
        QTest::newRow("next to the last, on") << 998 << 1;
    }

    void rowsAroundAJumpReadRight()
    {
        QFETCH(int, jump);
        QFETCH(int, step);
        WorkDir dir;
        QStringList names;
        for (int i = 0; i < 1000; ++i)
            names << QStringLiteral("n%1").arg((i * 7919) % 1000, 4, 10, QLatin1Char('0'));    // not in id order
        makeTable(dir, names);
        QStringList expected;
        // The same order computed in SQL, with rowid breaking ties, gives the expected code for
        // each zero-based position.
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT KOD FROM proba ORDER BY NEV, rowid"));
        while (q.next())
            expected << q.value(0).toString();

        Dataset ds(QStringLiteral("proba"));
        ds.setOrder(QStringLiteral("NEV"));
        ds.open();
        // moveTo takes a zero-based position and reports whether it reached it.
        QVERIFY(ds.moveTo(jump));
        QCOMPARE(ds.text(QStringLiteral("KOD")), expected.at(jump));
        // the rows a grid shows around the row, then row by row to that end of the table
        for (int i = std::max(0, jump - 30); i <= std::min(999, jump + 30); ++i)
            QCOMPARE(ds.valueAt(i, QStringLiteral("KOD")).toString(), expected.at(i));
        // Row by row from the jump to position 0 or 999, depending on the direction of step.
        for (int i = jump; i >= 0 && i < 1000; i += step) {
            QVERIFY(ds.moveTo(i));
            QCOMPARE(ds.text(QStringLiteral("KOD")), expected.at(i));
        }
    }

    // Rows written in bulk read back through a Dataset as if it had posted them.
    void bulkInsertReadsBackLikeAPost()
    {
        WorkDir dir;
        // The ugyfelek table is not created here; it comes with the WorkDir's database, as does
        // its layout.
        const db::TableInfo& info = db::Connection::tableInfo(QStringLiteral("ugyfelek"));
        const QStringList columns{"KOD", "NEV1", "TAVOLSAG", "ATUT_HAT", "INFORMACIO"};
        // Each value is converted as Dataset::storeValue would store it for that column, so
        // BulkInsert receives what a post would write.
        auto stored = [&](const QVariantList& values) {
            QVariantList out;
            for (int i = 0; i < columns.size(); ++i)
                out << Dataset::storeValue(info.columns.at(info.columnIndex(columns.at(i))), values.at(i));
            return out;
        };
        {
            db::Transaction transaction;
            db::BulkInsert insert(QStringLiteral("UGYFELEK"), columns);
            // Eleven two-byte letters are 22 bytes; the read-back shows ten, cut at 20 bytes.
            // ATUT_HAT is given 8.0 and reads back as an integer 8.
            insert.insert(stored({QStringLiteral("ÁÁÁÁÁÁÁÁÁÁÁ"), QStringLiteral("Első"), 12.5, 8.0, QVariant()}));
            // A blank ATUT_HAT reads back as no value, like the NULL given for NEV1.
            insert.insert(stored({QStringLiteral("2"), QVariant(), QVariant(), QStringLiteral(" "), QStringLiteral("hosszú")}));
            transaction.commit();
        }
        {
            // No commit here, so the third row is undone and the dataset counts only two.
            db::Transaction undone;
            db::BulkInsert insert(QStringLiteral("ugyfelek"), columns);
            insert.insert(stored({QStringLiteral("3"), QVariant(), QVariant(), QVariant(), QVariant()}));
        }
        Dataset ds(QStringLiteral("ugyfelek"));
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.text(QStringLiteral("KOD")), QStringLiteral("ÁÁÁÁÁÁÁÁÁÁ"));   // cut to 20 bytes
        QCOMPARE(ds.text(QStringLiteral("NEV1")), QStringLiteral("Első"));
        QCOMPARE(ds.value(QStringLiteral("TAVOLSAG")), QVariant(12.5));
        QCOMPARE(ds.value(QStringLiteral("ATUT_HAT")), QVariant(qint64(8)));
        QVERIFY(!ds.value(QStringLiteral("INFORMACIO")).isValid());
        ds.next();
        QVERIFY(!ds.value(QStringLiteral("NEV1")).isValid());
        QVERIFY(!ds.value(QStringLiteral("ATUT_HAT")).isValid());
        QCOMPARE(ds.text(QStringLiteral("INFORMACIO")), QStringLiteral("hosszú"));
        // An unknown column is refused when the BulkInsert is made, before any row is written.
        QVERIFY_THROWS_EXCEPTION(db::Error, db::BulkInsert(QStringLiteral("ugyfelek"), {QStringLiteral("NINCS")}));
    }

    // A prepared command run again and again stores each value as a single statement does.
    void commandStoresLikeExec_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("Árvíztűrő"));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("no value") << QVariant();
        QTest::newRow("integer") << QVariant(42);
        QTest::newRow("large integer") << QVariant(qint64(1) << 40);
        QTest::newRow("number") << QVariant(12.5);
        QTest::newRow("flag") << QVariant(true);
        QTest::newRow("date") << QVariant(QDate(2019, 3, 10));
        QTest::newRow("no date") << QVariant(QDate());
        QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3));
    }

    void commandStoresLikeExec()
    {
        QFETCH(QVariant, value);
        WorkDir dir;
        // ertek has no declared type, so SQLite keeps each value in exactly the type it was bound
        // as, and typeof shows any difference in binding.
        dir.exec(QStringLiteral("CREATE TABLE proba (id INTEGER PRIMARY KEY, ertek)"));
        db::Connection::exec(QStringLiteral("INSERT INTO proba (id, ertek) VALUES (?, ?)"), {1, value});
        {
            db::Command insert(QStringLiteral("INSERT INTO proba (id, ertek) VALUES (?, ?)"));
            // A text row first, so the next run checks that the reused command keeps no type or
            // value from the previous binding.
            insert.exec({2, QStringLiteral("elõzõ")});
            insert.exec({3, value});
        }
        const QString sql = QStringLiteral("SELECT typeof(ertek) || ':' || quote(ertek) FROM proba WHERE id = ?");
        // typeof with quote gives strings such as "integer:42" or "null:NULL", so the rows must
        // agree in both type and value.
        QCOMPARE(dir.scalar(sql, {3}), dir.scalar(sql, {1}));
        QCOMPARE(dir.scalar(sql, {2}).toString(), QStringLiteral("text:'elõzõ'"));
        // as the driver's own query stores it
        db::Connection::query(QStringLiteral("INSERT INTO proba (id, ertek) VALUES (?, ?)"), {4, value});
        QCOMPARE(dir.scalar(sql, {4}), dir.scalar(sql, {1}));
        // a query binds the value as they do
        const QString match = QStringLiteral("SELECT count(*) FROM proba WHERE ertek IS ?");
        db::Statement found(match, {value});
        QVERIFY(found.next());
        QCOMPARE(found.integer(0), dir.scalar(match, {value}).toLongLong());
    }

    // A failing command says what a failing statement says, and the next run works.
    void commandFailsLikeExec()
    {
        WorkDir dir;
        dir.exec(QStringLiteral("CREATE TABLE proba (id INTEGER PRIMARY KEY, ertek NOT NULL)"));
        const QString sql = QStringLiteral("INSERT INTO proba (id, ertek) VALUES (?, ?)");
        QString expected;
        // The message of a plain failing statement is the reference the command's message must
        // equal.
        try {
            db::Connection::exec(sql, {1, QVariant()});
        } catch (const db::Error& e) {
            expected = e.message();
        }
        QVERIFY(!expected.isEmpty());
        db::Command insert(sql);
        try {
            insert.exec({1, QVariant()});
            QFAIL("the command stored a NULL");
        } catch (const db::Error& e) {
            QCOMPARE(e.message(), expected);
        }
        // The command still works after the failure; group_concat giving "2" shows the failed row
        // 1 was never stored.
        insert.exec({2, QStringLiteral("x")});
        QCOMPARE(dir.scalar(QStringLiteral("SELECT group_concat(id) FROM proba")).toString(), QStringLiteral("2"));
    }
};

// QTEST_MAIN provides main and the application object the widget cases need, and runs every
// private slot.
QTEST_MAIN(TestDataset)
#include "test_dataset.moc"
