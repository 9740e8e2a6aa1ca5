/*
 * Tests the PTGSZLAH export: the command that makes its tables, the loader that copies one
 * period's invoices into the work table, the gross-amount text, the page layout of the form file,
 * and the export window from its month box to the finished file. Most tests put invoices into
 * mszkifej and mszkifej_deviza and call ptgszlah::createTables. Then either beolvasas fills
 * bizfej_work, or the window's Btn_datum button loads the work table and writes the XML under its
 * export folder. init resets the year, the quick-backup flag and the record of shown dialogs
 * before each test, so every message check sees only that test's messages.
 */
#include "support/troubledfolder.h"
#include "support/workdir.h"

#include "db/connection.h"
#include "shell/globals.h"
#include "shell/registry.h"
#include "taxreport/exportrun.h"
#include "taxreport/ptgszlahexport.h"
#include "taxreport/registerwindows.h"
#include "taxreport/tfnav_ptgszlah_export.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace taxreport;

namespace {

// Gives an empty array when the file cannot be opened, so a missing output still compares unequal
// to any non-empty expectation.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row gets the same customer postal code, town and street, so the address line on the form
// is "6720 Szeged Kárász utca 5." unless a test changes it. kod_hosszu is the code plus "/BSZ" for
// mszkifej and "/DEV" for any other table: "2019-00001" into mszkifej_deviza gives
// "2019-00001/DEV".
void insertInvoice(const WorkDir& dir, const QString& table, const QString& kod, const QString& date,
                   const QString& fizmod, double net, double vat, const QString& currency = {}, double rate = 0,
                   const QString& storno = {}, const QString& name1 = QStringLiteral("Kis"),
                   const QString& name2 = QStringLiteral("Bolt"))
{
    // The table name goes in with arg because a placeholder cannot stand for an identifier; the
    // values list binds to the question marks in order.
    dir.exec(QStringLiteral("INSERT INTO %1 (KOD, AVKOD, kod_hosszu, DATUM, FIZMOD, SZAMLFT, AFA_ERTEK, devizakod, "
                            "arfolyam, STORNO, AVNEV1, AVNEV2, AVIRSZAM, r_varos, AVCIM) "
                            "VALUES (?, '00001', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '6720', 'Szeged', 'Kárász utca 5.')")
                 .arg(table),
             {kod, kod + (table == QLatin1String("mszkifej") ? QStringLiteral("/BSZ") : QStringLiteral("/DEV")), date,
              fizmod, net, vat, currency, rate, storno, name1, name2});
}

// One month of forint and foreign invoices, with neighbours outside the month.
void insertMarch(const WorkDir& dir)
{
    // Four invoices fall in March: two forint invoices on the 5th, a transfer on the 20th and a
    // euro invoice on the 20th. The rows dated 2019-02-28 and 2019-04-01 sit one day outside each
    // bound and must never be loaded.
    const QString bsz = QStringLiteral("mszkifej");
    const QString dev = QStringLiteral("mszkifej_deviza");
    // The 33-character first name tests the cut to 30 characters in the loaded avnev, and its
    // ampersands must be escaped in the XML.
    insertInvoice(dir, bsz, QStringLiteral("2019-00002"), QStringLiteral("2019-03-05"), QStringLiteral("Készpénz"),
                  1000, 270, {}, 0, {}, QStringLiteral("Kovács & Fia & Társa Kereskedelmi"), QStringLiteral("Kft."));
    // A storno invoice with negative net and VAT, pointing at code 2019-00000.
    insertInvoice(dir, bsz, QStringLiteral("2019-00001"), QStringLiteral("2019-03-05"), QStringLiteral("Készpénz"),
                  -972.2, -262.5, {}, 0, QStringLiteral("2019-00000"));
    insertInvoice(dir, bsz, QStringLiteral("2019-00003"), QStringLiteral("2019-03-20"), QStringLiteral("Átutalás"), 5000,
                  1350);
    insertInvoice(dir, bsz, QStringLiteral("2019-00004"), QStringLiteral("2019-02-28"), QStringLiteral("Készpénz"), 1, 0);
    insertInvoice(dir, bsz, QStringLiteral("2019-00005"), QStringLiteral("2019-04-01"), QStringLiteral("Készpénz"), 1, 0);
    // Euro amounts at rate 400: the loader is expected to store them in forint, so 100 becomes
    // 40000 and 27 becomes 10800.
    insertInvoice(dir, dev, QStringLiteral("2019-00001"), QStringLiteral("2019-03-20"), QStringLiteral("Készpénz"), 100,
                  27, QStringLiteral("EUR"), 400);
}

// Builds a bare work row for the page tests, where only the date and the count of rows decide the
// layout.
ptgszlah::WorkRow row(const QString& date, double net = 100, const QString& storno = {})
{
    ptgszlah::WorkRow r;
    r.date = date;
    r.kodHosszu = QStringLiteral("X/BSZ");
    r.storno = storno;
    r.avnev = QStringLiteral("Vevő");
    r.szamlft = net;
    return r;
}

// Splits on '\n' and returns each whole line that the unanchored pattern matches anywhere, so it
// relies on the form file holding one field per line.
QStringList fieldsLike(const QByteArray& file, const QString& pattern)
{
    QStringList found;
    const QRegularExpression re(pattern);
    for (const QByteArray& line : file.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (re.match(text).hasMatch())
            found << text;
    }
    return found;
}

} // namespace

class TestPtgszlah : public QObject {
    Q_OBJECT

private slots:
    // Registers the window names so shell::hasWindow and shell::createWindow can find both
    // PTGSZLAH commands.
    void initTestCase() { taxreport::registerWindows(); }

    void init()
    {
        auto& g = shell::globals();
        // The month box builds its dates from this year, so month_data expects 2019 dates.
        g.current_year = QStringLiteral("2019");
        g.quick_backup_running = false;
        // shown() collects every message box text, so it must start empty for the exact list
        // comparisons.
        ui::Dialogs::clearShown();
    }

    // The command makes the work table afresh; the address tables are made only when missing, so a
    // second run keeps the user's addresses.
    void createTables_data()
    {
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("quickBackup");
        QTest::addColumn<QStringList>("shown");
        const QStringList done{QStringLiteral("Az adatbázis kiegészítés megtörtént.")};
        QTest::newRow("once") << 1 << false << done;
        QTest::newRow("twice") << 2 << false << (done + done);
        // While a quick backup runs, no message is expected; the counts checked below are the same
        // as for one run.
        QTest::newRow("during quick backup") << 1 << true << QStringList();
    }
    void createTables()
    {
        QFETCH(int, runs);
        QFETCH(bool, quickBackup);
        QFETCH(QStringList, shown);
        WorkDir dir;
        shell::globals().quick_backup_running = quickBackup;
        for (int i = 0; i < runs; ++i) {
            QVERIFY(shell::hasWindow(QStringLiteral("Tfnav_ptgszlah_tablak")));
            // The table command does its work inside createWindow and returns no window.
            QCOMPARE(shell::createWindow(QStringLiteral("Tfnav_ptgszlah_tablak")), nullptr);
            // These rows go in after each run, so the next run shows which tables it rebuilt and
            // which it left alone.
            dir.exec(QStringLiteral("INSERT INTO system_ptgszla (irszam, r_lepcsoha) VALUES ('1011', 'A')"));
            dir.exec(QStringLiteral("INSERT INTO system_penzatv (tulajdonos) VALUES ('Pénztár')"));
            dir.exec(QStringLiteral("INSERT INTO bizfej_work (kod, egyedivevo) VALUES ('x', 1)"));
        }
        QCOMPARE(ui::Dialogs::shown(), shown);
        // the addresses of every run are kept; the work table holds only what came after the last run
        QCOMPARE(dir.count(QStringLiteral("system_ptgszla")), runs);
        QCOMPARE(dir.count(QStringLiteral("system_penzatv")), runs);
        // One row, the one inserted after the last run: each run makes bizfej_work afresh, while
        // the address tables keep a row from every run.
        QCOMPARE(dir.count(QStringLiteral("bizfej_work")), 1);
        // The id column fills itself with a positive value when the insert gives none.
        QVERIFY(dir.scalar(QStringLiteral("SELECT id FROM bizfej_work")).toInt() > 0);
        const auto& work = db::Connection::tableInfo(QStringLiteral("bizfej_work"));
        // These column counts pin the schema of both tables; a change to either table's layout
        // must change these numbers too.
        QCOMPARE(work.columns.size(), 45);
        QCOMPARE(db::Connection::tableInfo(QStringLiteral("system_penzatv")).columns.size(), 91);
    }

    // The loader over one month of forint and foreign invoices, per payment filter.
    void loader_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("rows");   // datumkod|devizakod|szamlft|afa_ertek|avnev
        // datumkod is the dotted date followed directly by the invoice code, so ORDER BY datumkod
        // sorts by date and then by code. That is why the euro 2019-00001 on 03.20 comes before
        // the forint transfer 2019-00003.
        const QString cash1 = QStringLiteral("2019.03.052019-00001|HUF|-972.2|-262.5|Kis Bolt");
        // The name is AVNEV1 and AVNEV2 joined by a space and cut to 30 characters: "Kovács & Fia
        // & Társa Kereskedelmi Kft." becomes "Kovács & Fia & Társa Kereskede".
        const QString cash2 = QStringLiteral("2019.03.052019-00002|HUF|1000|270|Kovács & Fia & Társa Kereskede");
        const QString transfer = QStringLiteral("2019.03.202019-00003|HUF|5000|1350|Kis Bolt");
        // The euro invoice is paid in cash, so it appears under the cash filter as well as under
        // "Nem érdekes".
        const QString foreign = QStringLiteral("2019.03.202019-00001|EUR|40000|10800|Kis Bolt");
        QTest::newRow("any") << QStringLiteral("Nem érdekes") << QStringList{cash1, cash2, foreign, transfer};
        QTest::newRow("cash") << QStringLiteral("Készpénz") << QStringList{cash1, cash2, foreign};
        QTest::newRow("transfer") << QStringLiteral("Átutalás") << QStringList{transfer};
    }
    void loader()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, rows);
        WorkDir dir;
        ptgszlah::createTables();
        insertMarch(dir);
        // A stale row from an earlier load; the expected list leaves it out, so beolvasas must
        // clear the work table before filling it.
        dir.exec(QStringLiteral("INSERT INTO bizfej_work (kod) VALUES ('régi')"));
        QStringList progress;
        const int n = ptgszlah::beolvasas(QStringLiteral("2019.03.01"), QStringLiteral("2019.03.31"),
                                          ptgszlah::paymentFilterFromChoice(choice),
                                          [&progress](const QString& p) { progress << p; });
        QCOMPARE(n, rows.size());
        QCOMPARE(progress.size(), rows.size());
        QStringList got;
        QSqlQuery q = db::Connection::query(
            QStringLiteral("SELECT datumkod, devizakod, szamlft, afa_ertek, avnev, egyedivevo + potl_nkell + f_kod + szuro "
                           "FROM bizfej_work ORDER BY datumkod"));
        while (q.next()) {
            // egyedivevo, potl_nkell, f_kod and szuro are summed in SQL; a zero sum means each
            // freshly loaded row starts with them at zero.
            QCOMPARE(q.value(5).toInt(), 0);
            // QString::number prints the shortest form of a double, so 1000.0 gives "1000" and
            // -972.2 gives "-972.2", as written in the expected rows.
            got << QStringList{q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toDouble()),
                               QString::number(q.value(3).toDouble()), q.value(4).toString()}
                       .join(QLatin1Char('|'));
        }
        QCOMPARE(got, rows);
    }

    // The period takes a date stored either way the tables hold one, its last day included.
    void loaderDateForms()
    {
        WorkDir dir;
        ptgszlah::createTables();
        const QString dev = QStringLiteral("mszkifej_deviza");
        // Dates are stored both as "2019.03.25" and "2019-03-31", and the period must match either
        // form.
        insertInvoice(dir, dev, QStringLiteral("2019-00001"), QStringLiteral("2019.03.25"), QStringLiteral("Készpénz"), 1, 0);
        insertInvoice(dir, dev, QStringLiteral("2019-00002"), QStringLiteral("2019-03-31"), QStringLiteral("Készpénz"), 1, 0);
        // The last day of the period must be included in the dotted form as well as the dashed
        // one.
        insertInvoice(dir, dev, QStringLiteral("2019-00003"), QStringLiteral("2019.03.31"), QStringLiteral("Készpénz"), 1, 0);
        insertInvoice(dir, dev, QStringLiteral("2019-00004"), QStringLiteral("2019.04.01"), QStringLiteral("Készpénz"), 1, 0);
        insertInvoice(dir, dev, QStringLiteral("2019-00005"), QStringLiteral("2019-02-28"), QStringLiteral("Készpénz"), 1, 0);
        // A date column holding text that is no date must be skipped, not loaded.
        insertInvoice(dir, dev, QStringLiteral("2019-00006"), QStringLiteral("március"), QStringLiteral("Készpénz"), 1, 0);
        QCOMPARE(ptgszlah::beolvasas(QStringLiteral("2019.03.01"), QStringLiteral("2019.03.31"), ptgszlah::PaymentFilter::Any), 3);
        QStringList got;
        for (const ptgszlah::WorkRow& r : ptgszlah::workRows())
            got << r.date + QLatin1Char(' ') + r.kodHosszu;
        // The loaded date is always in dotted form, whatever form the table held, and the rows
        // come out in date order and then code order.
        QCOMPARE(got, (QStringList{"2019.03.25 2019-00001/DEV", "2019.03.31 2019-00002/DEV", "2019.03.31 2019-00003/DEV"}));
    }

    void gross_data()
    {
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("vat");
        QTest::addColumn<QString>("gross");
        // The gross is net plus VAT cut towards zero, not rounded: -1000 + -234.7 = -1234.7 gives
        // "-1234", and 1270.99 gives "1270".
        QTest::newRow("negative cut towards zero") << -1000.0 << -234.7 << QStringLiteral("-1234");
        QTest::newRow("positive fraction") << 1000.0 << 270.99 << QStringLiteral("1270");
        // A converted euro invoice: 40000 + 10800 = 50800.
        QTest::newRow("foreign at rate 400") << 100.0 * 400 << 27.0 * 400 << QStringLiteral("50800");
        // The expected text is "1": a sum whose binary value lands on or a hair under a whole
        // number must not drop to "0".
        QTest::newRow("binary sum just below") << 0.1 * 3 << 0.7 << QStringLiteral("1");
        QTest::newRow("zero") << 0.0 << 0.0 << QStringLiteral("0");
    }
    void gross()
    {
        QFETCH(double, net);
        QFETCH(double, vat);
        QFETCH(QString, gross);
        QCOMPARE(ptgszlah::grossText(net, vat), gross);
    }

    // Pages: one date per page, at most 30 invoices; the cover counts one more.
    void pages_data()
    {
        QTest::addColumn<QVector<ptgszlah::WorkRow>>("rows");
        QTest::addColumn<int>("count");
        // B001A holds the page's date as yyyyMMdd; it is read back from every page in file order.
        QTest::addColumn<QStringList>("pageDates");     // B001A of every page, in order
        // The AA field's identifier numbers the page after B and the invoice on that page after C.
        QTest::addColumn<QString>("lastLine");          // identifier of the last invoice's AA field

        QVector<ptgszlah::WorkRow> one(31, row(QStringLiteral("2019.03.05")));
        // 31 invoices on one date need two pages, 30 and then 1, plus the cover: 3. The last
        // invoice is first on page 2, hence B0002C0001.
        QTest::newRow("31 on one date") << one << 3 << QStringList{QStringLiteral("20190305"), QStringLiteral("20190305")}
                                        << QStringLiteral("0B0002C0001AA");
        QVector<ptgszlah::WorkRow> thirty(30, row(QStringLiteral("2019.03.05")));
        // Exactly 30 fit on one page, so the count is 2 and the last invoice is the 30th on page
        // 1.
        QTest::newRow("30 on one date") << thirty << 2 << QStringList{QStringLiteral("20190305")}
                                        << QStringLiteral("0B0001C0030AA");
        QVector<ptgszlah::WorkRow> three{row(QStringLiteral("2019.03.01")), row(QStringLiteral("2019.03.02")),
                                         row(QStringLiteral("2019.03.03"))};
        // Each new date starts a page even with one invoice: three dates give three pages plus the
        // cover.
        QTest::newRow("three dates") << three << 4
                                     << QStringList{QStringLiteral("20190301"), QStringLiteral("20190302"),
                                                    QStringLiteral("20190303")}
                                     << QStringLiteral("0B0003C0001AA");
        // With no invoices only the cover is counted, yet one page still carries the period's
        // first day and no AA field appears.
        QTest::newRow("none") << QVector<ptgszlah::WorkRow>() << 1 << QStringList{QStringLiteral("20190301")} << QString();
    }
    void pages()
    {
        QFETCH(QVector<ptgszlah::WorkRow>, rows);
        QFETCH(int, count);
        QFETCH(QStringList, pageDates);
        QFETCH(QString, lastLine);
        QCOMPARE(ptgszlah::szamoldmeg(rows), count);
        // The three leading arguments are left empty; only the period and the rows matter for the
        // layout checked here.
        const QByteArray file = ptgszlah::formFile({}, {}, {}, QStringLiteral("2019.03.01"), QStringLiteral("2019.03.31"), rows);
        // The cover's 0A0001D005A field appears exactly once and holds the page count.
        QCOMPARE(fieldsLike(file, QStringLiteral("eazon=\"0A0001D005A\"")),
                 QStringList{QStringLiteral("<mezo eazon=\"0A0001D005A\">%1</mezo>").arg(count)});
        QStringList dates;
        for (const QString& line : fieldsLike(file, QStringLiteral("B001A")))
            dates << line.section(QLatin1Char('>'), 1).section(QLatin1Char('<'), 0, 0);
        QCOMPARE(dates, pageDates);
        // One AA field is expected per invoice.
        const QStringList aa = fieldsLike(file, QStringLiteral("C\\d{4}AA\""));
        QCOMPARE(aa.size(), rows.size());
        if (!aa.isEmpty())
            QVERIFY2(aa.last().contains(lastLine), qPrintable(aa.last()));
    }

    // The month box sets the period and the file name.
    void month_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("file");
        // The item index is zero-based in months, so 1 is February; the file name carries year and
        // month.
        QTest::newRow("february") << 1 << QStringLiteral("2019.02.01") << QStringLiteral("2019.02.28")
                                  << QStringLiteral("ptgszlah201902.xml");
        QTest::newRow("december") << 11 << QStringLiteral("2019.12.01") << QStringLiteral("2019.12.31")
                                  << QStringLiteral("ptgszlah201912.xml");
        // Item 12 is past December and sets the whole year, with no month in the file name.
        QTest::newRow("empty item keeps the year") << 12 << QStringLiteral("2019.01.01") << QStringLiteral("2019.12.31")
                                                   << QStringLiteral("ptgszlah.xml");
    }
    void month()
    {
        QFETCH(int, item);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, file);
        WorkDir dir;
        ptgszlah::createTables();
        Tfnav_ptgszlah_export w;
        // Changing the index alone must update the period and file name fields; no button is
        // pressed.
        child<QComboBox>(&w, "honapok")->setCurrentIndex(item);
        QCOMPARE(child<QLineEdit>(&w, "edk_datum")->text(), start);
        QCOMPARE(child<QLineEdit>(&w, "edv_datum")->text(), end);
        QCOMPARE(child<QLineEdit>(&w, "Ed_xls_helye")->text(), file);
        // The default export folder is relative, and tests read the file back through dir.file.
        QCOMPARE(child<QLineEdit>(&w, "ed_export_helye")->text(), QStringLiteral("nav_export/"));
    }

    // The whole file for March, written by the window, against the golden copy.
    void golden()
    {
        WorkDir dir;
        ptgszlah::createTables();
        insertMarch(dir);
        // The single system row is replaced so that the owner data in the file is fixed. The
        // name's spaces and angle brackets then reach the comparison.
        dir.exec(QStringLiteral("DELETE FROM system"));
        dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS, TULAJDON1, ADOSZAM, IRSZAM, VAROS, r_kerulet, r_cimnev, "
                                "r_jelleg, r_hazszam, r_epulet, r_lepcsohaz, r_szint, r_ajto) "
                                "VALUES (' Minta <Bolt> ', ' Kft. ', '12345678-2-41', '1011', 'Budapest', 'I.', 'Fő', "
                                "'utca', '12.', 'B', 'C', '2', '4')"));
        dir.exec(QStringLiteral("INSERT INTO system_ptgszla (irszam, varos, r_cimnev, r_jelleg, r_hazszam, r_lepcsoha, "
                                "ugyintezo, telefon) VALUES ('1012', 'Budapest', 'Posta', 'köz', '3.', 'A', "
                                "'Nagy Éva', '+36 1 234 5678')"));
        dir.exec(QStringLiteral("INSERT INTO system_penzatv (tulajdonos, irszam, varos, r_cimnev, r_jelleg, r_hazszam) "
                                "VALUES ('Pénztár', '1011', 'Budapest', 'Fő', 'utca', '12.')"));
        Tfnav_ptgszlah_export w;
        child<QComboBox>(&w, "honapok")->setCurrentIndex(2);
        // Index 0 of the payment box takes every March invoice; actionsDuringExport counts four
        // rows with the same choice.
        child<QComboBox>(&w, "fizmod")->setCurrentIndex(0);
        child<QPushButton>(&w, "Btn_datum")->click();
        // The success message is expected as soon as click returns, so the export runs to its end
        // inside the button's handler.
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az PTGSZAH export file elkészült.")});

        const QByteArray written = readAll(dir.file(QStringLiteral("nav_export/ptgszlah201903.xml")));
        const QString goldenPath = WorkDir::sourceDir() + QStringLiteral("/tests/taxreport/ptgszlah_golden/ptgszlah201903.xml");
        // On a mismatch the written bytes are saved to the temp folder and the test fails with
        // that path. The two files can then be compared, and the golden copy replaced if the
        // change is meant.
        if (written != readAll(goldenPath)) {
            const QString actual = QDir::tempPath() + QStringLiteral("/actual_ptgszlah201903.xml");
            QFile f(actual);
            if (f.open(QIODevice::WriteOnly))
                f.write(written);
            QFAIL(qPrintable(QStringLiteral("differs from the golden file; written to ") + actual));
        }
    }

    // Control characters that legacy data may hold in a customer's name or address are left out,
    // so the file stays well-formed.
    void controlCharacters()
    {
        WorkDir dir;
        ptgszlah::createTables();
        insertInvoice(dir, QStringLiteral("mszkifej"), QStringLiteral("2019-00002"), QStringLiteral("2019-03-05"),
                      QStringLiteral("Készpénz"), 1000, 270, {}, 0, {}, QStringLiteral("Kis\x01 Bolt"), QStringLiteral("K\x0B" "ft."));
        dir.exec(QStringLiteral("UPDATE mszkifej SET AVCIM = ?"), {QStringLiteral("Kárász\x01 utca 5.")});
        Tfnav_ptgszlah_export w;
        child<QComboBox>(&w, "honapok")->setCurrentIndex(2);
        child<QPushButton>(&w, "Btn_datum")->click();
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az PTGSZAH export file elkészült.")});

        const QString path = dir.file(QStringLiteral("nav_export/ptgszlah201903.xml"));
        const QByteArray written = readAll(path);
        // The control characters are dropped, not turned into spaces: "Kis\x01 Bolt" and
        // "K\x0Bft." become "Kis Bolt Kft.".
        QCOMPARE(fieldsLike(written, QStringLiteral("C0001[DE]A")),
                 (QStringList{QStringLiteral("<mezo eazon=\"0B0001C0001DA\">Kis Bolt Kft.</mezo>"),
                              QStringLiteral("<mezo eazon=\"0B0001C0001EA\">6720 Szeged Kárász utca 5.</mezo>")}));
        // xmllint with --noout prints nothing for a well-formed file; any output is its complaint
        // and is shown on failure.
        const QString check = runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        QVERIFY2(check.isEmpty(), qPrintable(check));
    }

    // The mailing address and the cash place typed into the window are kept however the window is
    // left, also without the navigators' post button.
    void addressesKeptOnLeaving_data()
    {
        QTest::addColumn<QString>("leave");
        // Leaving by the exit button or by Escape must both keep the typed addresses.
        QTest::newRow("Kilépés") << "button1";
        QTest::newRow("Esc") << "escape";
    }

    void addressesKeptOnLeaving()
    {
        QFETCH(QString, leave);
        WorkDir dir;
        ptgszlah::createTables();
        Tfnav_ptgszlah_export w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The insert button of the first navigator starts a new mailing address record; it is
        // never posted through the navigator.
        QTest::mouseClick(child<QToolButton>(child<QWidget>(&w, "DBNavigator1"), "insert"), Qt::LeftButton);
        typeText(child<QLineEdit>(&w, "lev_irszam"), QStringLiteral("6720"));
        typeText(child<QLineEdit>(&w, "lev_varos"), QStringLiteral("Szeged"));
        typeText(child<QLineEdit>(&w, "lev_ugyintezo"), QStringLiteral("Kiss Ágnes"));
        QTest::mouseClick(child<QToolButton>(child<QWidget>(&w, "DBNavigator2"), "insert"), Qt::LeftButton);
        typeText(child<QLineEdit>(&w, "penz_tulajdonos"), QStringLiteral("Főpénztár"));
        // The window is left with the records still being edited, so leaving itself must store
        // them.
        if (leave == QLatin1String("escape"))
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(&w, "button1"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(dir.scalar(QStringLiteral("SELECT irszam || '|' || varos || '|' || ugyintezo FROM system_ptgszla")).toString(),
                 QStringLiteral("6720|Szeged|Kiss Ágnes"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT tulajdonos FROM system_penzatv")).toString(), QStringLiteral("Főpénztár"));
    }

    // The customer's town on the form: an invoice typed in this program holds it in AVVAROS (its
    // customer was entered without the structured town); imported invoices hold it in r_varos.
    void customerTown_data()
    {
        QTest::addColumn<QString>("structured");
        QTest::addColumn<QString>("invoiceTown");
        QTest::addColumn<QString>("line");
        // An empty r_varos falls back to AVVAROS.
        QTest::newRow("typed invoice") << "" << "Szeged" << "6720 Szeged Kárász utca 5.";
        QTest::newRow("imported invoice") << "Szeged" << "" << "6720 Szeged Kárász utca 5.";
        // When both hold a town, r_varos wins, so "Szőreg" never reaches the form.
        QTest::newRow("both: the structured town") << "Szeged" << "Szőreg" << "6720 Szeged Kárász utca 5.";
    }

    void customerTown()
    {
        QFETCH(QString, structured);
        QFETCH(QString, invoiceTown);
        QFETCH(QString, line);
        WorkDir dir;
        ptgszlah::createTables();
        insertInvoice(dir, QStringLiteral("mszkifej"), QStringLiteral("2019-00002"), QStringLiteral("2019-03-05"),
                      QStringLiteral("Készpénz"), 1000, 270);
        // Overwrites the r_varos value that insertInvoice always sets, so each row controls both
        // columns.
        dir.exec(QStringLiteral("UPDATE mszkifej SET r_varos = ?, AVVAROS = ?"), {structured, invoiceTown});
        Tfnav_ptgszlah_export w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QComboBox>(&w, "honapok")->setCurrentIndex(2);
        QTest::mouseClick(child<QPushButton>(&w, "Btn_datum"), Qt::LeftButton);
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az PTGSZAH export file elkészült.")});
        const QByteArray written = readAll(dir.file(QStringLiteral("nav_export/ptgszlah201903.xml")));
        QCOMPARE(fieldsLike(written, QStringLiteral("C0001EA")),
                 QStringList{QStringLiteral("<mezo eazon=\"0B0001C0001EA\">") + line + QStringLiteral("</mezo>")});
    }

    // While an export runs, a second press, the exit button, Esc and the close box do nothing:
    // the work table and the file hold each invoice once, and the window stays.
    void actionsDuringExport_data()
    {
        // Each pair names a row and an action key that the map below binds to a widget and its
        // handler.
        addActionsDuringRun({{"second press", "press"}, {"exit button", "exit"}});
    }
    void actionsDuringExport()
    {
        QFETCH(QString, action);
        WorkDir dir;
        ptgszlah::createTables();
        insertMarch(dir);
        Tfnav_ptgszlah_export w;
        w.show();
        child<QComboBox>(&w, "honapok")->setCurrentIndex(2);
        child<QComboBox>(&w, "fizmod")->setCurrentIndex(0);
        auto* start = child<QPushButton>(&w, "Btn_datum");
        // Fires the chosen action while the export started from the button is running and reports
        // whether the run finished.
        QVERIFY(actDuringRun(w, start, action,
                             {{"press", {start, [&] { w.Btn_datumClick(); }}},
                              {"exit", {child<QPushButton>(&w, "button1"), [&] { w.button1Click(); }}}}));
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az PTGSZAH export file elkészült.")});
        QVERIFY(w.isVisible());
        // Four rows, each March invoice once: a second press must not load again or append.
        QCOMPARE(dir.count(QStringLiteral("bizfej_work")), 4);
        const QByteArray file = readAll(dir.file(QStringLiteral("nav_export/ptgszlah201903.xml")));
        QCOMPARE(fieldsLike(file, QStringLiteral("C\\d{4}AA\"")).size(), 4);
        // The finished file is readable and writable by its owner only.
        QCOMPARE(QFileInfo(dir.file(QStringLiteral("nav_export/ptgszlah201903.xml"))).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        // The exit button is enabled again after the run and then closes the window normally.
        QVERIFY(child<QPushButton>(&w, "button1")->isEnabled());
        QTest::mouseClick(child<QPushButton>(&w, "button1"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    // A folder that cannot be made: an error, no file, no success message.
    void unwritableFolder()
    {
        WorkDir dir;
        ptgszlah::createTables();
        insertMarch(dir);
        Tfnav_ptgszlah_export w;
        // A nested relative folder that does not exist; the export must fail rather than write
        // elsewhere.
        child<QLineEdit>(&w, "ed_export_helye")->setText(QStringLiteral("nincs/ilyen/"));
        child<QPushButton>(&w, "Btn_datum")->click();
        // Only the error appears; no success message follows it.
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        QVERIFY(ui::Dialogs::shown().first().startsWith(QStringLiteral("Az export fájl nem hozható létre")));
        // The month box is untouched here, so the expected name carries no month.
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("nincs/ilyen/ptgszlah.xml"))));
    }

    // A file that a full disk or a folder without the right to write refuses: the message says
    // why, and the last export stays as it was.
    void refusedWrite_data()
    {
        // Adds one data row per kind of trouble, read back below as the int column trouble.
        TroubledFolder::addRows();
    }
    void refusedWrite()
    {
        QFETCH(int, trouble);
        WorkDir dir;
        TroubledFolder folder{TroubledFolder::Trouble(trouble)};
        // Making the troubled folder needs root or a user namespace; without it the row is
        // skipped, not failed.
        if (!folder.available())
            QSKIP("a file system of its own needs root or a user namespace");
        ptgszlah::createTables();
        insertMarch(dir);
        const QString path = folder.file(QStringLiteral("ptgszlah201903.xml"));
        // The file from an earlier export, written before writes are refused.
        folder.put(QStringLiteral("ptgszlah201903.xml"), "the last export");
        // Must come after put, otherwise the earlier file could not be written.
        folder.refuseWrites();

        Tfnav_ptgszlah_export w;
        child<QComboBox>(&w, "honapok")->setCurrentIndex(2);
        child<QLineEdit>(&w, "ed_export_helye")->setText(folder.path() + QLatin1Char('/'));
        child<QPushButton>(&w, "Btn_datum")->click();
        // a full folder takes no more bytes, a read-only one not even the new file
        const QString failed = trouble == TroubledFolder::FullDisk ? QStringLiteral("Az export fájl nem írható: %1")
                                                                   : QStringLiteral("Az export fájl nem hozható létre: %1");
        // The message names the full path and adds the system's reason on a second line.
        QCOMPARE(ui::Dialogs::shown(), QStringList{failed.arg(path) + QLatin1Char('\n') + folder.reason()});
        // The failed run must leave the earlier file's bytes unchanged.
        QCOMPARE(readAll(path), QByteArray("the last export"));
        // Hidden files are listed too, so no partly written or temporary ptgszlah file may remain
        // next to the old one.
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("ptgszlah*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("ptgszlah201903.xml")});
    }

    // On a fresh installation, or with a table gone, the menu command says which command makes the
    // tables and opens no window; after that command the window opens.
    void missingTables_data()
    {
        // An empty value makes no tables at all; otherwise all are made and this one is dropped.
        QTest::addColumn<QString>("drop");      // empty: the tables were never made
        QTest::newRow("fresh installation") << "";
        QTest::newRow("mailing address table gone") << "system_ptgszla";
        QTest::newRow("work table gone") << "bizfej_work";
    }
    void missingTables()
    {
        QFETCH(QString, drop);
        WorkDir dir;
        if (!drop.isEmpty()) {
            ptgszlah::createTables();
            dir.exec(QStringLiteral("DROP TABLE %1").arg(drop));
            // Table info is cached, and without clearing it the connection would still see the
            // dropped table.
            db::Connection::clearSchemaCache();
        }
        QVERIFY(shell::hasWindow(QStringLiteral("Tfnav_ptgszlah_export")));
        // The export command shows the message and returns no window while any of its tables is
        // missing.
        QCOMPARE(shell::createWindow(QStringLiteral("Tfnav_ptgszlah_export")), nullptr);
        QCOMPARE(ui::Dialogs::shown(),
                 QStringList{QStringLiteral("A PTGSZLAH adatszolgáltatás táblái még nem készültek el.\n"
                                            "Először futtassa a Special menü \"PTGSZLA adatbázis előállitása\" pontját.")});
        // Cleared so the last check sees only the table command's message.
        ui::Dialogs::clearShown();
        QCOMPARE(shell::createWindow(QStringLiteral("Tfnav_ptgszlah_tablak")), nullptr);
        // The unique_ptr owns the created window, so it is deleted when the test ends.
        std::unique_ptr<QWidget> window(shell::createWindow(QStringLiteral("Tfnav_ptgszlah_export")));
        QVERIFY(qobject_cast<Tfnav_ptgszlah_export*>(window.get()));
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az adatbázis kiegészítés megtörtént.")});
    }
};

TROUBLED_FOLDER_MAIN(TestPtgszlah)
#include "test_ptgszlah.moc"
