/*
 * Drives the sales register Teladasok and its invoice editor Tszamlaimp1 through Qt Test against a
 * fresh WorkDir database, then checks what ends up in the mszkifej header table and the mktet item
 * table. Each test builds a register and installs a showEditor callback that acts as the user
 * inside the editor: it types rows into the editor's work file with typeItems and presses BitBtn1
 * to keep or BitBtn2 to cancel. The test then triggers a register button and inspects the stored
 * rows. init resets the shared globals and freezes ui::Clock at kToday before every test, so
 * numbering, dates and rounding settings start the same each time, and cleanup releases the clock.
 * Some tests show real windows and send keys and clicks, while others call the slots directly.
 */
#include "support/workdir.h"

#include "db/connection.h"
#include "invoicing/teladasok.h"
#include "invoicing/tszamlaimp1.h"
#include "invoicing/workfilemodel.h"
#include "report/report.h"
#include "reports/registerwindows.h"
#include "reports/tnyomtatasok.h"
#include "shell/registry.h"
#include "shell/globals.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QSqlQuery>
#include <QtTest>
#include <QtWidgets>

using shell::globals;
using invoicing::WorkFileModel;

namespace {

// Frozen "now" for every test: init fixes ui::Clock to this day at 10:00, so any date the code
// takes from the clock equals kToday, as paymentModeBoxKeepsDatesInModify checks.
const QDate kToday(2026, 3, 2);

// One invoice line. The field order matches the bind list in insertInvoice and the setValue calls
// in typeItems: product goes to CIKKSZAM, name to NEV, rate to AFA, quantity to KESZLET and price
// to EGYSEGAR. The brace lists in the tests rely on this order.
struct Item {
    QString product;
    QString name;
    double rate;
    double quantity;
    double price;
};

// A forint invoice with its items, stored directly.
void insertInvoice(const QString& kod, const QString& paymentMode, const QList<Item>& items, const QString& closed = {})
{
    // The header gets a fixed customer code and name, a fixed DATUM, and kod_hosszu as kod plus
    // "/BSZ". closed lands in LEZARVA, and the tests pass "L" for an invoice that BitBtn4Click
    // must refuse to modify. TELJESITVE is not set here, so tests that need a paid invoice update
    // it afterwards.
    db::Connection::exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVKOD, AVNEV1, FIZMOD, DATUM, LEZARVA, kod_hosszu) "
                                        "VALUES (?, '00001', 'Vevő Kft', ?, '2026-02-01', ?, ?)"),
                         {kod, paymentMode, closed, kod + QStringLiteral("/BSZ")});
    // One mktet row per item under the same KOD, each with unit 'db'. An empty list gives a header
    // with no items, as clearPaymentDate uses.
    for (const Item& i : items)
        db::Connection::exec(QStringLiteral("INSERT INTO mktet (KOD, CIKKSZAM, NEV, AFA, KESZLET, EGYSEGAR, MEGYSEG, DATUM) "
                                            "VALUES (?, ?, ?, ?, ?, ?, 'db', '2026-02-01')"),
                             {kod, i.product, i.name, i.rate, i.quantity, i.price});
}

// Returns the stored items of one invoice as "CIKKSZAMxKESZLET", in id (insertion) order.
// QString::number drops a zero fraction, so a quantity of 2.0 reads "A0001x2" and a negated one
// reads "A0001x-3".
QStringList items(const QString& kod)
{
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT CIKKSZAM, KESZLET FROM mktet WHERE KOD=? ORDER BY id"), {kod});
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('x') + QString::number(q.value(1).toDouble());
    return rows;
}

// The work file's rows that hold a product.
QStringList workRows(Tszamlaimp1& editor)
{
    // Reads the editor's work file directly rather than the grid. Rows with an empty CIKKSZAM are
    // free slots and are skipped, so the result lists only typed lines, in row order, in the same
    // format as items().
    dbf::Table& work = editor.table1.table();
    QStringList rows;
    for (int i = 0; i < work.recordCount(); ++i)
        if (!work.valueAt(i, QStringLiteral("CIKKSZAM")).toString().isEmpty())
            rows << work.valueAt(i, QStringLiteral("CIKKSZAM")).toString() + QLatin1Char('x')
                    + QString::number(work.valueAt(i, QStringLiteral("KESZLET")).toDouble());
    return rows;
}

// Writes the rows into the free rows of the work file, as the grid would.
void typeItems(Tszamlaimp1& editor, const QList<Item>& list)
{
    dbf::Table& work = editor.table1.table();
    // row starts at 0 on every call and is not reset between items. Each item therefore goes into
    // the next free row after the previous one, and lines from an earlier call are stepped over,
    // not overwritten.
    int row = 0;
    for (const Item& i : list) {
        // Skipping taken rows is what lets a second typeItems call append after earlier lines; the
        // gap setup in the barcode test depends on it.
        while (!work.valueAt(row, QStringLiteral("CIKKSZAM")).toString().isEmpty())
            ++row;
        work.moveTo(row);
        // Each row goes through edit, setValue and post, as the grid would do it. Posting commits
        // the row to the work file, so later reads and the editor's totals see it.
        work.edit();
        work.setValue(QStringLiteral("CIKKSZAM"), i.product);
        work.setValue(QStringLiteral("NEV"), i.name);
        work.setValue(QStringLiteral("AFA"), i.rate);
        work.setValue(QStringLiteral("KESZLET"), i.quantity);
        work.setValue(QStringLiteral("EGYSEGAR"), i.price);
        work.post();
    }
}

} // namespace

class TestForint : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. Assigning a default-constructed Globals
    // clears settings a previous test set, such as site_code or cash_rounding. current_year
    // matches the 2026- prefix the tests expect on new invoice numbers.
    void init()
    {
        globals() = shell::Globals{};
        globals().current_year = QStringLiteral("2026");
        globals().zero_vat_code = QStringLiteral("AM");
        ui::Clock::fix(QDateTime(kToday, QTime(10, 0)));
    }

    void cleanup()
    {
        // Releases the frozen clock so it does not outlive the test that fixed it.
        ui::Clock::unfix();
    }

    void newInvoiceConfirmedAndCancelled()
    {
        WorkDir dir;
        // Every test calls this right after creating its WorkDir and before building any register.
        Tfomenu::ujmezokkesziteseClick();
        // site_code shows up as the "/02" suffix of kod_hosszu below. Without it, as in
        // placeholderGetsItsLongNumber, the long number ends in "/BSZ".
        globals().site_code = QStringLiteral("02");
        Teladasok reg;
        reg.showEditor = [](Tszamlaimp1& editor) { editor.BitBtn2Click(); };   // "Mégsem"
        reg.BitBtn2Click();
        // Cancelling a new invoice removes its appended header entirely: the table is empty again
        // and edit_mode reads "xxx".
        QCOMPARE(dir.count(QStringLiteral("mszkifej")), 0);
        QCOMPARE(reg.edit_mode, QStringLiteral("xxx"));

        // The second run keeps the edit. No FIZMOD is set, yet Készpénz is stored. DATUM and
        // TELJESITVE both take the frozen day, with STELJESITVE in dotted form.
        reg.showEditor = [](Tszamlaimp1& editor) {
            typeItems(editor, {{"A0001", "Alma", 27, 2, 100}, {"A0002", "Körte", 5, 1, 50}});
            editor.BitBtn1Click();    // "Kész"
        };
        reg.BitBtn2Click();
        // the cancelled number is given again
        QCOMPARE(dir.scalar(QStringLiteral("SELECT KOD || '|' || kod_hosszu || '|' || FIZMOD || '|' || DATUM || '|' || "
                                           "TELJESITVE || '|' || STELJESITVE || '|' || EGYEDIVEVO FROM mszkifej")).toString(),
                 QStringLiteral("2026-00001|2026-00001/BSZ/02|Készpénz|2026-03-02|2026-03-02|2026.03.02|1"));
        QCOMPARE(items(QStringLiteral("2026-00001")), QStringList({"A0001x2", "A0002x1"}));
        // Worked numbers: net is 2×100 + 1×50 = 250. VAT is 200×0.27 + 50×0.05 = 54 + 2.5 = 56.5,
        // and gross is 306.5. ALAP27 is 200 with afa27 54, and ALAP5 is 50.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT SZAMLFT || '|' || AFA_ERTEK || '|' || MINDOSSZESEN || '|' || "
                                           "ALAP27 || '|' || ALAP5 || '|' || afa27 || '|' || CTELJESITVE FROM mszkifej")).toString(),
                 QStringLiteral("250.0|56.5|306.5|200.0|50.0|54.0|F"));
    }

    void totals_data()
    {
        QTest::addColumn<QList<Item>>("list");
        QTest::addColumn<QString>("paymentMode");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<QString>("expected");    // net|vat|gross|base0|base5|base18|base27
        // 150.5 at 27 % gives 40.635 VAT and 10 at 5 % gives 0.5, so VAT is 41.135 and gross
        // 201.635. These are the unrounded header values.
        QTest::newRow("mixed rates")
            << QList<Item>{{"A1", "a", 27, 1, 100}, {"A2", "b", 27, 1, 50.5}, {"A3", "c", 5, 1, 10}}
            << "Átutalás" << false << "160.5|41.135|201.635|0|10|0|150.5";
        // The 0 % line (2×10 = 20) is base0. VAT is 5 + 18 + 27 = 50 on three bases of 100, and
        // gross is 320 + 50 = 370.
        QTest::newRow("all four rates")
            << QList<Item>{{"A1", "a", 0, 2, 10}, {"A2", "b", 5, 1, 100}, {"A3", "c", 18, 1, 100}, {"A4", "d", 27, 1, 100}}
            << "Átutalás" << false << "320|50|370|20|100|100|100";
        // A 25 % line is taxed (VAT 25 + 27 = 52) and counted in net, but no base column receives
        // it: the bases sum to 100, not 200.
        QTest::newRow("25 % falls into no base")
            << QList<Item>{{"A1", "a", 25, 1, 100}, {"A2", "b", 27, 1, 100}}
            << "Átutalás" << false << "200|52|252|0|0|0|100";
        // With rounding on and Készpénz, only the gross moves. Here it goes to the nearest
        // multiple of 5: 1002.4 becomes 1000, and 1003 becomes 1005 in the next row. Net and base
        // keep the exact amount.
        QTest::newRow("cash rounding down") << QList<Item>{{"A1", "a", 0, 1, 1002.4}} << "Készpénz" << true << "1002.4|0|1000|1002.4|0|0|0";
        QTest::newRow("cash rounding up") << QList<Item>{{"A1", "a", 0, 1, 1003}} << "Készpénz" << true << "1003|0|1005|1003|0|0|0";
        // Transfer and card payments stay exact even with rounding on, and cash stays exact when
        // cash_rounding is off.
        QTest::newRow("transfer is not rounded") << QList<Item>{{"A1", "a", 0, 1, 1003}} << "Átutalás" << true << "1003|0|1003|1003|0|0|0";
        QTest::newRow("card is not rounded") << QList<Item>{{"A1", "a", 0, 1, 1002.4}} << "Bankkártya" << true << "1002.4|0|1002.4|1002.4|0|0|0";
        QTest::newRow("rounding switched off") << QList<Item>{{"A1", "a", 0, 1, 1003}} << "Készpénz" << false << "1003|0|1003|1003|0|0|0";
    }

    void totals()
    {
        QFETCH(QList<Item>, list);
        QFETCH(QString, paymentMode);
        QFETCH(bool, rounding);
        QFETCH(QString, expected);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        // A per-row switch, set after init has reset it to its default and before the register is
        // built.
        globals().cash_rounding = rounding;
        Teladasok reg;
        QString seen;
        reg.showEditor = [&](Tszamlaimp1& editor) {
            // FIZMOD is set on the register's header table before typing. BBTmennyiClick then
            // computes the totals into that same header, which is read back through reg.Table1.
            reg.Table1->setValue(QStringLiteral("FIZMOD"), paymentMode);
            typeItems(editor, list);
            editor.BBTmennyiClick();
            QStringList values;
            // 'g' with 12 significant digits prints 160.5 and 0 without trailing zeros, which
            // matches the expected strings.
            for (const char* c : {"SZAMLFT", "AFA_ERTEK", "MINDOSSZESEN", "ALAP0", "ALAP5", "ALAP18", "ALAP27"})
                values << QString::number(reg.Table1->number(QString::fromLatin1(c)), 'g', 12);
            seen = values.join(QLatin1Char('|'));
            // every row is stamped with this invoice's number
            QCOMPARE(editor.table1.table().valueAt(0, QStringLiteral("KOD")).toString(), QStringLiteral("2026-00001"));
            // Cancelling means this test stores nothing. seen carries the totals out of the
            // callback, and the comparison runs after BitBtn2Click returns.
            editor.BitBtn2Click();
        };
        reg.BitBtn2Click();
        QCOMPARE(seen, expected);
    }

    // The total boxes show the amounts to the fillér as the printed invoice does (halves away
    // from zero, digits grouped); the header keeps them as computed.
    void totalBoxes_data()
    {
        QTest::addColumn<QList<Item>>("list");
        QTest::addColumn<QStringList>("shown");     // "ÁFA alap", "ÁFA", "Összesen"
        QTest::addColumn<QString>("stored");
        // 41.135 shows as 41.14 and 201.635 as 201.64. The boxes round halves away from zero,
        // while the header keeps the six stored decimals.
        QTest::newRow("mixed rates") << QList<Item>{{"A1", "a", 27, 1, 100}, {"A2", "b", 27, 1, 50.5}, {"A3", "c", 5, 1, 10}}
                                     << QStringList{"160.50", "41.14", "201.64"} << "160.500000|41.135000|201.635000";
        // 5300.61 × 0.27 = 1431.1647 and gross is 6731.7747. The boxes group thousands with a
        // space.
        QTest::newRow("thousands") << QList<Item>{{"A1", "a", 27, 1, 5300.61}} << QStringList{"5 300.61", "1 431.16", "6 731.77"}
                                   << "5300.610000|1431.164700|6731.774700";
        // A 0 % line of 0.125 shows as 0.13 in both the base and total boxes.
        QTest::newRow("a half away from zero") << QList<Item>{{"A1", "a", 0, 1, 0.125}} << QStringList{"0.13", "0.00", "0.13"}
                                               << "0.125000|0.000000|0.125000";
        // -3 × 357.08 = -1071.24, VAT is -289.2348 and gross -1360.4748. The sign stands before
        // the grouped digits.
        QTest::newRow("storno") << QList<Item>{{"A1", "a", 27, -3, 357.08}} << QStringList{"-1 071.24", "-289.23", "-1 360.47"}
                                << "-1071.240000|-289.234800|-1360.474800";
    }

    void totalBoxes()
    {
        QFETCH(QList<Item>, list);
        QFETCH(QStringList, shown);
        QFETCH(QString, stored);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        Teladasok reg;
        QStringList seen;
        reg.showEditor = [&](Tszamlaimp1& editor) {
            // onNextModal queues this body to run once editor.exec has opened the modal editor, so
            // typing and button clicks happen inside the running exec. Clicking the widgets also
            // exercises their signal wiring, not just the slots.
            onNextModal([&](QWidget*) {
                typeItems(editor, list);
                QTest::mouseClick(child<QPushButton>(&editor, "BBTmennyi"), Qt::LeftButton);
                for (const char* box : {"edalap", "edafa", "edmindosszesen"})
                    seen << child<QLineEdit>(&editor, box)->text();
                QTest::mouseClick(child<QPushButton>(&editor, "BitBtn1"), Qt::LeftButton);
            });
            editor.exec();
        };
        reg.BitBtn2Click();
        QCOMPARE(seen, shown);
        // printf with six decimals shows the stored header values beside the rounded box texts.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT printf('%.6f|%.6f|%.6f', SZAMLFT, AFA_ERTEK, MINDOSSZESEN) FROM mszkifej")).toString(),
                 stored);
        // No message box may appear anywhere along the way.
        QCOMPARE(ui::Dialogs::shown(), QStringList());
    }

    void stornoAndCopy()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        // A closed ("L") transfer invoice with net 3×100 + 1×50 + 2×10 = 370.
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("Átutalás"),
                      {{"A0001", "Alma", 27, 3, 100}, {"A0002", "Körte", 5, 1, 50}, {"A0003", "Szilva", 0, 2, 10}}, QStringLiteral("L"));
        Teladasok reg;
        QStringList inEditor;
        reg.showEditor = [&](Tszamlaimp1& editor) {
            inEditor = workRows(editor);
            // BitBtn5Click opens the editor in INSST mode with every quantity already negated,
            // before the callback changes anything.
            QCOMPARE(reg.edit_mode, QStringLiteral("INSST"));
            editor.BitBtn1Click();
        };
        // The register acts on its current header, so locateExact must succeed first. The storno
        // then gets the next number, 2026-00002.
        QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00001")));
        reg.BitBtn5Click();
        QCOMPARE(inEditor, QStringList({"A0001x-3", "A0002x-1", "A0003x-2"}));
        QCOMPARE(items(QStringLiteral("2026-00002")), QStringList({"A0001x-3", "A0002x-1", "A0003x-2"}));
        // The storno's STORNO holds the cancelled number. Customer and payment mode are copied,
        // and the net is -370.0.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT STORNO || '|' || AVKOD || '|' || AVNEV1 || '|' || FIZMOD || '|' || SZAMLFT "
                                           "FROM mszkifej WHERE KOD='2026-00002'")).toString(),
                 QStringLiteral("2026-00001|00001|Vevő Kft|Átutalás|-370.0"));
        // the cancelled invoice keeps its items
        QCOMPARE(items(QStringLiteral("2026-00001")), QStringList({"A0001x3", "A0002x1", "A0003x2"}));

        // a storno of the storno gives positive quantities again
        QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00002")));
        // A storno of 2026-00002 negates -3 back to 3 and takes number 2026-00003.
        reg.BitBtn5Click();
        QCOMPARE(items(QStringLiteral("2026-00003")), QStringList({"A0001x3", "A0002x1", "A0003x2"}));

        // a copy of the storno: no STORNO, its negative quantities
        QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00002")));
        reg.showEditor = [&](Tszamlaimp1& editor) {
            QCOMPARE(reg.edit_mode, QStringLiteral("INS"));
            editor.BitBtn1Click();
        };
        // BitBtn_uj_masolvaClick opens in INS mode and copies the quantities as they are. A copy
        // of the storno therefore stays negative, with an empty STORNO and an empty LEZARVA.
        reg.BitBtn_uj_masolvaClick();
        QCOMPARE(items(QStringLiteral("2026-00004")), QStringList({"A0001x-3", "A0002x-1", "A0003x-2"}));
        QVERIFY(dir.scalar(QStringLiteral("SELECT STORNO FROM mszkifej WHERE KOD='2026-00004'")).toString().isEmpty());
        QCOMPARE(dir.scalar(QStringLiteral("SELECT LEZARVA FROM mszkifej WHERE KOD='2026-00004'")).toString(), QString());
    }

    void modify()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        // 2026-00001 is closed and must be refused; 2026-00002 is open with two lines.
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("Átutalás"), {{"A0001", "Alma", 27, 3, 100}}, QStringLiteral("L"));
        insertInvoice(QStringLiteral("2026-00002"), QStringLiteral("Átutalás"), {{"A0001", "Alma", 27, 1, 100}, {"A0002", "Körte", 5, 4, 50}});
        Teladasok reg;
        bool shown = false;
        reg.showEditor = [&](Tszamlaimp1&) { shown = true; };
        QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00001")));
        // The modify is refused before showEditor runs, and the only message is the closed-invoice
        // text.
        reg.BitBtn4Click();
        QVERIFY(!shown);
        QCOMPARE(ui::Dialogs::shown(), QStringList({"A számla lezárva, nem módosítható."}));

        // cancelled: header and items untouched
        QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00002")));
        reg.showEditor = [&](Tszamlaimp1& editor) {
            QCOMPARE(reg.edit_mode, QStringLiteral("MOD"));
            // Both a header field and a new item line are changed and then cancelled. RENDMOD must
            // read back NULL, and the items must stay as inserted.
            reg.Table1->setValue(QStringLiteral("RENDMOD"), QStringLiteral("módosítva"));
            typeItems(editor, {{"A0009", "Új", 27, 1, 1}});
            editor.BitBtn2Click();
        };
        reg.BitBtn4Click();
        QVERIFY(dir.scalar(QStringLiteral("SELECT RENDMOD FROM mszkifej WHERE KOD='2026-00002'")).isNull());
        QCOMPARE(items(QStringLiteral("2026-00002")), QStringList({"A0001x1", "A0002x4"}));

        // confirmed: a zero quantity row disappears, the rest is stored in work-file order
        reg.showEditor = [&](Tszamlaimp1& editor) {
            // Row 0 of the work file holds the A0001 line. Its KESZLET is set to 0 before keeping.
            dbf::Table& work = editor.table1.table();
            work.moveTo(0);
            work.edit();
            work.setValue(QStringLiteral("KESZLET"), 0);
            work.post();
            editor.BitBtn1Click();
            // Checked after BitBtn1Click, so the keep step itself has dropped the zero row from
            // the work file.
            QCOMPARE(workRows(editor), QStringList({"A0002x4"}));
        };
        reg.BitBtn4Click();
        QCOMPARE(items(QStringLiteral("2026-00002")), QStringList({"A0002x4"}));
        // Net is 4 × 50 = 200: the dropped line no longer counts.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT SZAMLFT FROM mszkifej WHERE KOD='2026-00002'")).toDouble(), 200.0);
    }

    // A placeholder made into an invoice gets its long number, whatever its payment mode.
    void placeholderGetsItsLongNumber_data()
    {
        QTest::addColumn<QString>("paymentMode");
        QTest::newRow("cash") << "Készpénz";
        QTest::newRow("transfer") << "Átutalás";
    }

    void placeholderGetsItsLongNumber()
    {
        QFETCH(QString, paymentMode);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        // A header with only KOD, no payment mode and no kod_hosszu. Table1->last() makes it the
        // current header for BitBtn4Click.
        dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD) VALUES ('2026-00123')"));
        Teladasok reg;
        reg.Table1->last();
        reg.showEditor = [&](Tszamlaimp1& editor) {
            reg.Table1->setValue(QStringLiteral("FIZMOD"), paymentMode);
            editor.BitBtn1Click();
        };
        reg.BitBtn4Click();
        // No site_code is set after init, so the long number is KOD plus "/BSZ" with no site
        // suffix.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT kod_hosszu FROM mszkifej")).toString(), QStringLiteral("2026-00123/BSZ"));
    }

    void failedHeaderPostWritesNoItems()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("Átutalás"), {{"A0001", "Alma", 27, 1, 100}});
        // The trigger makes every UPDATE of mszkifej abort, so keeping the modified invoice cannot
        // post its header.
        dir.exec(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON mszkifej BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
        Teladasok reg;
        reg.showEditor = [&](Tszamlaimp1& editor) {
            typeItems(editor, {{"A0002", "Körte", 5, 1, 50}});
            editor.BitBtn1Click();
        };
        reg.BitBtn4Click();
        // The failure is reported, the typed A0002 line is not written and the old item stays.
        // Items are stored only after the header post succeeds, and the register stays on the same
        // invoice.
        QCOMPARE(ui::Dialogs::shown().last(), QStringLiteral("table1.post hiba."));
        QCOMPARE(items(QStringLiteral("2026-00001")), QStringList({"A0001x1"}));
        QCOMPARE(reg.Table1->text(QStringLiteral("KOD")), QStringLiteral("2026-00001"));
    }

    void numberingRefusalAppendsNothing()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        // With 2026-99999 already present, starting a new invoice is refused: one message, no
        // editor, and no header appended beside the existing one.
        dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD) VALUES ('2026-99999')"));
        Teladasok reg;
        bool shown = false;
        reg.showEditor = [&](Tszamlaimp1&) { shown = true; };
        reg.BitBtn2Click();
        QVERIFY(!shown);
        QCOMPARE(dir.count(QStringLiteral("mszkifej")), 1);
        QCOMPARE(ui::Dialogs::shown().size(), 1);
    }

    // The window manager's close box keeps the edit, with totals that match the items.
    void closeBoxRecomputesTotals()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        Teladasok reg;
        reg.showEditor = [&](Tszamlaimp1& editor) {
            typeItems(editor, {{"A0001", "Alma", 27, 2, 100}});
            // close() stands for the window manager's close box. The edit is kept with fresh
            // totals, 2×100 = 200 net and 200 × 1.27 = 254 gross, even though BBTmennyiClick was
            // never called.
            editor.close();
        };
        reg.BitBtn2Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT SZAMLFT || '|' || MINDOSSZESEN FROM mszkifej")).toString(),
                 QStringLiteral("200.0|254.0"));
        QCOMPARE(items(QStringLiteral("2026-00001")), QStringList({"A0001x2"}));
    }

    void clearPaymentDate()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("Készpénz"), {});
        dir.exec(QStringLiteral("UPDATE mszkifej SET TELJESITVE='2026-02-01', STELJESITVE='2026.02.01'"));
        Teladasok reg;
        // BitBtn7Click acts on the current header. TELJESITVE becomes NULL (ifnull shows it as
        // empty), STELJESITVE keeps its dotted text, and CTELJESITVE reads F.
        reg.BitBtn7Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ifnull(TELJESITVE,'') || '|' || STELJESITVE || '|' || CTELJESITVE FROM mszkifej")).toString(),
                 QStringLiteral("|2026.02.01|F"));
    }

    // A payment date typed in the "Pénzügy" tab marks the invoice paid for the lists too: the
    // unpaid list leaves it out and the issued list prints the date; clearing it brings it back,
    // except for a cash invoice, which is paid by its mode.
    void paymentDateReachesTheLists_data()
    {
        QTest::addColumn<QString>("paymentMode");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<int>("confirm");
        QTest::addColumn<QStringList>("unpaid");
        QTest::addColumn<QString>("printed");
        // confirm is kept as an int column and cast back to Qt::Key when pressed in the date
        // field.
        QTest::newRow("transfer paid") << "Átutalás" << false << int(Qt::Key_Tab) << QStringList{"2026-00002"} << "2026.02.20";
        // Enter confirms the date: it must not press "Beérkezés törlése" beside it
        QTest::newRow("transfer paid by Enter")
            << "Átutalás" << false << int(Qt::Key_Return) << QStringList{"2026-00002"} << "2026.02.20";
        // Clearing the typed date puts the transfer invoice back on the unpaid list and leaves its
        // printed date empty.
        QTest::newRow("transfer cleared") << "Átutalás" << true << int(Qt::Key_Tab) << QStringList{"2026-00001", "2026-00002"} << "";
        // For cash, the date comes from the UPDATE below and no typing happens. After clearing,
        // the invoice stays off the unpaid list and the issued list still prints the old date.
        QTest::newRow("cash cleared") << "Készpénz" << true << int(Qt::Key_Tab) << QStringList{"2026-00002"} << "2026.02.01";
    }

    void paymentDateReachesTheLists()
    {
        QFETCH(QString, paymentMode);
        QFETCH(bool, clear);
        QFETCH(int, confirm);
        QFETCH(QStringList, unpaid);
        QFETCH(QString, printed);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        reports::registerWindows();
        insertInvoice(QStringLiteral("2026-00001"), paymentMode, {{"A0001", "Alma", 27, 1, 100}});
        insertInvoice(QStringLiteral("2026-00002"), QStringLiteral("Átutalás"), {{"A0001", "Alma", 27, 1, 100}});
        // Only the cash row's payment mode starts with K. That invoice alone gets a payment date,
        // in both the ISO and the dotted column.
        if (paymentMode.startsWith(QLatin1Char('K')))
            dir.exec(QStringLiteral("UPDATE mszkifej SET TELJESITVE='2026-02-01', STELJESITVE='2026.02.01' WHERE KOD='2026-00001'"));
        {
            // reg is destroyed at the end of this block, before either list is built.
            Teladasok reg;
            reg.show();
            reg.activateWindow();
            // Real key and mouse input needs an active window. Tab 1 is opened before DBGrid3 and
            // DBE_teljesitve are used.
            QVERIFY(QTest::qWaitForWindowActive(&reg));
            auto* finance = child<QTableView>(&reg, "DBGrid3");
            child<QTabWidget>(&reg, "PageControl1")->setCurrentIndex(1);
            // Clicks the centre of a row's first cell, so the grid's current row, and with it the
            // register's header, changes as a user's click would.
            const auto clickRow = [finance](int row) {
                const QRect cell = finance->visualRect(finance->model()->index(row, 0));
                QTest::mouseClick(finance->viewport(), Qt::LeftButton, {}, cell.center());
            };
            clickRow(0);
            auto* date = child<QLineEdit>(&reg, "DBE_teljesitve");
            if (!paymentMode.startsWith(QLatin1Char('K'))) {
                date->setFocus();
                date->selectAll();
                QTest::keyClicks(date, QStringLiteral("2026.02.20"));
                // Tab or Return, depending on the data row.
                QTest::keyClick(date, Qt::Key(confirm));
                clickRow(1);                        // leaving the row stores it
                clickRow(0);
            }
            if (clear)
                QTest::mouseClick(child<QPushButton>(&reg, "BitBtn7"), Qt::LeftButton);
            // Moves off row 0 again, so a cleared or typed date is posted before the register goes
            // away.
            clickRow(1);
        }

        // Runs one list window with a preview hook that walks the prepared pages instead of
        // showing them. codes collects every Kod text in page order. paid takes the Fizetve text
        // met while exactly one Kod has been seen, that is, before the second invoice's Kod.
        const auto listed = [](const QString& window) {
            QStringList codes;
            QString paid;
            reports::setListPreview([&](const report::Report& list, QWidget*) {
                for (const report::Page& page : list.prepare())
                    for (const report::Placed& item : page.items) {
                        if (item.view->name() == QLatin1String("Kod"))
                            codes << item.text;
                        if (item.view->name() == QLatin1String("Fizetve") && codes.size() == 1)
                            paid = item.text;
                    }
            });
            // shell::createWindow builds the window registered under that name by
            // reports::registerWindows, and exec prints through the hook set above. The hook is
            // then reset to an empty function so later code does not inherit it.
            std::unique_ptr<QWidget> module(shell::createWindow(window));
            qobject_cast<Tnyomtatasok*>(module.get())->exec();
            reports::setListPreview({});
            return std::make_pair(codes, paid);
        };
        // Only the unpaid codes and the first invoice's printed date on the issued list are
        // compared.
        QCOMPARE(listed(QStringLiteral("Tnyomtatasok_fizetetlen")).first, unpaid);
        QCOMPARE(listed(QStringLiteral("Tnyomtatasok")).second, printed);
    }

    // A payment date typed into the current header is stored when the window is left with
    // "Kilépés" (or Esc) right after, without moving to another invoice first.
    void paymentDateKeptOnExit_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Kilépés") << false;
        QTest::newRow("Esc") << true;
    }

    void paymentDateKeptOnExit()
    {
        QFETCH(bool, escape);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("Átutalás"), {{"A0001", "Alma", 27, 1, 100}});
        {
            Teladasok reg;
            reg.show();
            reg.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&reg));
            child<QTabWidget>(&reg, "PageControl1")->setCurrentIndex(1);
            auto* date = child<QLineEdit>(&reg, "DBE_teljesitve");
            date->setFocus();
            QTest::keyClicks(date, QStringLiteral("2026.02.20"));
            // Tab leaves the field, but no other row is visited, so the exit path itself must post
            // the date.
            QTest::keyClick(date, Qt::Key_Tab);
            if (escape)
                QTest::keyClick(&reg, Qt::Key_Escape);
            else
                QTest::mouseClick(child<QPushButton>(&reg, "BitBtn1"), Qt::LeftButton);
            // Both paths hide the window. The stored date is checked after reg is destroyed, in
            // both ISO and dotted form.
            QVERIFY(!reg.isVisible());
        }
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ifnull(TELJESITVE,'') || '|' || ifnull(STELJESITVE,'') FROM mszkifej")).toString(),
                 QStringLiteral("2026-02-20|2026.02.20"));
    }

    // A typed text that is not a date is refused with a message; the field shows the stored date
    // again and nothing is stored, in the register's payment date and in the editor's dates.
    void typedTextThatIsNotADate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("payment date, month 13") << "DBE_teljesitve" << "2026.13.45";
        QTest::newRow("payment date, words") << "DBE_teljesitve" << "holnap";
        QTest::newRow("invoice date, 30 February") << "dbe_szamlakelte" << "2026.02.30";
        QTest::newRow("fulfilment date, unfinished") << "dbe_teljdat" << "2026.02";
    }

    void typedTextThatIsNotADate()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("Átutalás"), {{"A0001", "Alma", 27, 1, 100}});
        // Every field under test starts on the same day, so one expected text, "2026.02.01",
        // serves all data rows, and the final query can show that a refused entry changed nothing.
        dir.exec(QStringLiteral("UPDATE mszkifej SET TELJESITVE='2026-02-01', STELJESITVE='2026.02.01', "
                                "TELJ_DAT='2026-02-01', FIZ_HAT='2026-02-09'"));
        const auto typeInto = [&](QWidget* window) {
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            // field comes from the data row. The widget is found by that object name in whichever
            // window is passed in.
            auto* date = child<QLineEdit>(window, field.toLatin1().constData());
            date->setFocus();
            date->selectAll();
            QTest::keyClicks(date, typed);
            QTest::keyClick(date, Qt::Key_Return);
            // The first message shown must quote the typed text. value(0) gives an empty string if
            // no message appeared, which fails the compare.
            QCOMPARE(ui::Dialogs::shown().value(0), QStringLiteral("\"%1\" nem érvényes dátum (éééé.hh.nn).").arg(typed));
            QCOMPARE(date->text(), QStringLiteral("2026.02.01"));
        };
        {
            Teladasok reg;
            // The payment date field is on the register's tab 1. The other two fields are in the
            // editor opened by BitBtn4Click, which is then kept with BitBtn1Click, so any accepted
            // bad value would reach the table.
            if (field == QLatin1String("DBE_teljesitve")) {
                child<QTabWidget>(&reg, "PageControl1")->setCurrentIndex(1);
                typeInto(&reg);
            } else {
                reg.showEditor = [&](Tszamlaimp1& editor) {
                    typeInto(&editor);
                    editor.BitBtn1Click();
                };
                reg.BitBtn4Click();
            }
        }
        QCOMPARE(dir.scalar(QStringLiteral("SELECT TELJESITVE || '|' || DATUM || '|' || TELJ_DAT FROM mszkifej")).toString(),
                 QStringLiteral("2026-02-01|2026-02-01|2026-02-01"));
    }

    void paymentModeBoxKeepsDatesInModify()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("Átutalás"), {{"A0001", "Alma", 27, 1, 100}});
        Teladasok reg;
        reg.showEditor = [&](Tszamlaimp1& editor) {
            auto* box = child<QComboBox>(&editor, "DBcfizmod");
            QCOMPARE(box->currentText(), QStringLiteral("Átutalás"));
            // A FocusIn followed by DBcfizmodExit with the same text is a visit without a change,
            // and DATUM keeps its stored day.
            QFocusEvent in(QEvent::FocusIn);
            QCoreApplication::sendEvent(box, &in);
            editor.DBcfizmodExit();
            QCOMPARE(reg.Table1->date(QStringLiteral("DATUM")), QDate(2026, 2, 1));
            // Switching to Készpénz and leaving the box sets DATUM to the frozen clock's day.
            box->setCurrentText(QStringLiteral("Készpénz"));
            editor.DBcfizmodExit();
            QCOMPARE(reg.Table1->date(QStringLiteral("DATUM")), kToday);
            // The editor is cancelled, so none of this is stored.
            editor.BitBtn2Click();
        };
        reg.BitBtn4Click();
    }

    void gridEnterChain()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        Teladasok reg;
        reg.showEditor = [&](Tszamlaimp1& editor) {
            // The editor is shown so the grid has a current index for setCurrentColumn and for key
            // events.
            editor.show();
            dbf::Table& work = editor.table1.table();
            work.moveTo(3);
            // Enter moves from KESZLET to EGYSEGAR, then from EGYSEGAR to CIKKSZAM on the next
            // row, here from row 3 to row 4. From Ssz it goes to CIKKSZAM on the same row.
            editor.setCurrentColumn(WorkFileModel::Keszlet);
            editor.gridEnter();
            QCOMPARE(editor.currentColumn(), int(WorkFileModel::Egysegar));
            editor.gridEnter();
            QCOMPARE(work.position(), 4);
            QCOMPARE(editor.currentColumn(), int(WorkFileModel::Cikkszam));
            editor.setCurrentColumn(WorkFileModel::Ssz);
            editor.gridEnter();
            QCOMPARE(editor.currentColumn(), int(WorkFileModel::Cikkszam));
            // on the last row the price leads back to its own product code
            work.moveTo(work.recordCount() - 1);
            editor.setCurrentColumn(WorkFileModel::Egysegar);
            editor.gridEnter();
            QCOMPARE(work.position(), work.recordCount() - 1);
            QCOMPARE(editor.currentColumn(), int(WorkFileModel::Cikkszam));
            // Tab is Enter
            editor.setCurrentColumn(WorkFileModel::Keszlet);
            QTest::keyClick(child<QTableView>(&editor, "DBGrid1"), Qt::Key_Tab);
            QCOMPARE(editor.currentColumn(), int(WorkFileModel::Egysegar));
            // The Ssz cell of row 0, read through the grid's model, holds 0.
            QCOMPARE(child<QTableView>(&editor, "DBGrid1")->model()->index(0, WorkFileModel::Ssz).data().toInt(), 0);
            editor.BitBtn2Click();
        };
        reg.BitBtn2Click();
    }

    void barcode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filled");       // rows taken before the scan
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("rowAfter"); // the product now in row 2, or empty
        // "123" matches no VONALKOD: the message is shown and the box is cleared.
        QTest::newRow("unknown") << "123" << 2 << "Ismeretlen vonalkód." << "";
        // "ö" typed in place of "0" still finds B0001, whose VONALKOD is "5990001".
        QTest::newRow("known, ö for 0") << "59900ö1" << 2 << "" << "B0001";
        QTest::newRow("known, gap above") << "5990001" << -1 << "" << "B0001";
        // With 80 rows taken, the scan adds nothing, shows no message and leaves the typed text in
        // the box.
        QTest::newRow("no free row") << "5990001" << 80 << "" << "";
    }

    void barcode()
    {
        QFETCH(QString, typed);
        QFETCH(int, filled);
        QFETCH(QString, message);
        QFETCH(QString, rowAfter);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        // A single product; its AFA text '5' and ELADAR 450 must reach the work row as the numbers
        // 5.0 and 450.0.
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, MEGYSEG, ELADAR, VONALKOD, ITJSZTJ) "
                                "VALUES ('B0001', 'Kenyér', '5', 'db', 450, '5990001', '1071')"));
        Teladasok reg;
        reg.showEditor = [&](Tszamlaimp1& editor) {
            QList<Item> list;
            // std::abs means a negative filled still types one row before the gap setup below.
            for (int i = 0; i < std::abs(filled); ++i)
                list << Item{QStringLiteral("X%1").arg(i), QStringLiteral("x"), 27, 1, 1};
            typeItems(editor, list);
            if (filled < 0) {
                // rows 0 and 1 free, row 2 taken: the first free row is used
                typeItems(editor, {{"X0", "x", 27, 1, 1}, {"X1", "x", 27, 1, 1}, {"X2", "x", 27, 1, 1}});
                // Each typeItems call starts from row 0. X0 from the first call holds row 0, so
                // this call's lines land in rows 1, 2 and 3, and clearing rows 0 and 1 makes row 0
                // the first free row.
                dbf::Table& work = editor.table1.table();
                for (int r : {0, 1}) {
                    work.moveTo(r);
                    work.edit();
                    work.setValue(QStringLiteral("CIKKSZAM"), QString());
                    work.post();
                }
            }
            auto* box = child<QLineEdit>(&editor, "ed_vonalkod");
            box->setText(typed);
            // Stands for the key press that submits the box. A found product goes into the first
            // free row, stamped with the invoice number, the box is emptied, and the grid moves to
            // KESZLET.
            editor.ed_vonalkodKeyPress();
            dbf::Table& work = editor.table1.table();
            // Row 0 after the gap setup; otherwise row 2, after two typed rows.
            const int row = filled < 0 ? 0 : 2;
            if (!rowAfter.isEmpty()) {
                QCOMPARE(work.valueAt(row, QStringLiteral("CIKKSZAM")).toString(), rowAfter);
                QCOMPARE(work.valueAt(row, QStringLiteral("AFA")).toDouble(), 5.0);
                QCOMPARE(work.valueAt(row, QStringLiteral("EGYSEGAR")).toDouble(), 450.0);
                QCOMPARE(work.valueAt(row, QStringLiteral("KOD")).toString(), QStringLiteral("2026-00001"));
                QVERIFY(box->text().isEmpty());
                QCOMPARE(editor.currentColumn(), int(WorkFileModel::Keszlet));
            } else if (message.isEmpty()) {
                QCOMPARE(box->text(), typed);      // nothing added, the text stays
            } else {
                QVERIFY(box->text().isEmpty());
            }
            editor.BitBtn2Click();
        };
        reg.BitBtn2Click();
        // Messages are collected over the whole run and compared only after the editor is gone.
        QCOMPARE(ui::Dialogs::shown(), message.isEmpty() ? QStringList() : QStringList({message}));
    }

    // Activation re-reads the tables, but never under a header that is being edited.
    void activationLeavesAnEditedHeaderAlone()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("Átutalás"), {});
        Teladasok reg;
        // The header is put into edit with a typed RENDMOD, and then a second header is inserted
        // straight into the database.
        reg.Table1->edit();
        reg.Table1->setValue(QStringLiteral("RENDMOD"), QStringLiteral("gépelés közben"));
        dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD) VALUES ('2026-00002')"));
        // Activation keeps the edit and its text. After cancel, the next activation re-reads the
        // table and sees both headers.
        reg.FormActivate();
        QVERIFY(reg.Table1->isEditing());
        QCOMPARE(reg.Table1->text(QStringLiteral("RENDMOD")), QStringLiteral("gépelés közben"));
        reg.Table1->cancel();
        reg.FormActivate();
        QCOMPARE(reg.Table1->recordCount(), 2);
    }
};

// QTEST_MAIN creates the application and runs each private slot, with init and cleanup around
// every test function and every data row.
QTEST_MAIN(TestForint)
#include "test_forint.moc"
