/*
 * Tests the audit export window Tnav_export and the helpers behind it: number and rate texts,
 * dates, XML character filtering, which invoices are selected, the checks that stop an export,
 * refused writes, presses during a run, and the window's fields. Each test builds a fresh WorkDir,
 * fixes the globals and the clock, and fills the database through the insert helpers below. It
 * then drives the window through its handlers or real clicks, and reads the result three ways: the
 * messages collected by ui::Dialogs, the written file parsed line by line with leaves(), and
 * xmllint against the authority's schema. Golden files under tests/taxreport/audit_golden pin the
 * complete output of both series byte for byte.
 */
#include "support/online_fixtures.h"
#include "support/troubledfolder.h"
#include "support/workdir.h"

#include "db/connection.h"
#include "shell/globals.h"
#include "shell/registry.h"
#include "shell/tfomenu.h"
#include "taxreport/auditexport.h"
#include "taxreport/documenttexts.h"
#include "taxreport/exportrun.h"
#include "taxreport/registerwindows.h"
#include "taxreport/tnav_export.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>

namespace {

// The day the clock is fixed to (with 9:30) in setGlobals, so every test sees the same "now".
const QDate kToday(2019, 6, 3);

// An unreadable or missing file gives an empty array, so a comparison fails on content rather than
// throwing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString auditSchema()
{
    // The schema lives in the source tree, not in the working directory, so it is found through
    // sourceDir.
    return WorkDir::sourceDir() + QStringLiteral("/tests/schemas/audit-export-2013/szamlasema.xsd");
}

// xmllint's report on the file against the audit schema; empty when it validates.
QString schemaProblems(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), auditSchema(), file});
    // Waits at most 60 seconds; a hung or missing xmllint becomes a non-empty report, which fails
    // the caller's QVERIFY2.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    // Only a normal exit with code 0 counts as valid; a crash or any non-zero code is a problem.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    const QString report = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // A failure with nothing on standard error still gives a non-empty text, because callers treat
    // an empty text as valid.
    return report.isEmpty() ? QStringLiteral("invalid") : report;
}

// The texts between <tag> and </tag> on the lines of the file, in order.
QStringList leaves(const QByteArray& file, const QString& tag)
{
    // Only works because the export writes each leaf element alone on an unindented line; a tag
    // with attributes, indentation or content spread over several lines is not found. Nothing is
    // trimmed: "<nettoar>     0.30</nettoar>" yields "     0.30", padding included.
    QStringList found;
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    for (const QString& line : QString::fromUtf8(file).split(QLatin1Char('\n')))
        if (line.startsWith(open) && line.endsWith(close))
            found << line.mid(open.size(), line.size() - open.size() - close.size());
    return found;
}

// One issuer row in system. The two name parts carry leading and trailing spaces, and building,
// staircase and door are given as empty strings, so the golden files fix how the export treats
// them.
void insertIssuer(const WorkDir& dir)
{
    dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS, TULAJDON1, ADOSZAM, euadoszam, IRSZAM, VAROS, r_kerulet, "
                            "r_cimnev, r_jelleg, r_hazszam, r_epulet, r_lepcsohaz, r_szint, r_ajto) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("  Minta Kereskedelmi "), QStringLiteral(" és Szolgáltató Kft."), QStringLiteral("12345678-2-41"),
              QStringLiteral("HU12345678"), QStringLiteral("1011"), QStringLiteral("Budapest"), QStringLiteral("I."),
              QStringLiteral("Fő"), QStringLiteral("utca"), QStringLiteral("12."), QString(), QString(), QStringLiteral("2"),
              QString()});
}

// The address after the code, names and tax number is the same for every customer added here;
// tests that need a different address change the row afterwards.
void insertCustomer(const WorkDir& dir, const QString& code, const QString& name1, const QString& name2, const QString& taxNumber)
{
    dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, NEV2, IRSZAM, VAROS, r_cimnev, r_jelleg, r_hazszam, ADOSZAM) "
                            "VALUES (?, ?, ?, '9700', 'Szombathely', 'Kőszegi', 'utca', '3/B', ?)"),
             {code, name1, name2, taxNumber});
}

// All three dates (DATUM, TELJ_DAT, FIZ_HAT) get the same value and the payment mode is fixed.
// kod_hosszu is the number plus "/BSZ", which is the text the tests later find in szlasorszam. An
// empty storno gives a NULL STORNO; otherwise it holds the number of the invoice being cancelled.
void insertHeader(const WorkDir& dir, const QString& number, const QString& customer, const QString& date, const QString& storno = {})
{
    dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVKOD, kod_hosszu, DATUM, TELJ_DAT, FIZ_HAT, FIZMOD, STORNO) "
                            "VALUES (?, ?, ?, ?, ?, ?, 'Készpénz', ?)"),
             {number, customer, number + QStringLiteral("/BSZ"), date, date, date, storno.isEmpty() ? QVariant() : QVariant(storno)});
}

// An item is tied to its header only by KOD equal to the invoice number; a negative quantity marks
// a storno item.
void insertItem(const WorkDir& dir, const QString& number, const QString& name, double quantity, double price, double rate,
                const QString& unit = QStringLiteral("Darab"))
{
    dir.exec(QStringLiteral("INSERT INTO mktet (KOD, NEV, KESZLET, EGYSEGAR, AFA, MEGYSEG) VALUES (?, ?, ?, ?, ?, ?)"),
             {number, name, quantity, price, rate, unit});
}

// The shared fixture's customers get the street that the authority's schema wants in every address.
void giveStreets(const WorkDir& dir)
{
    // Both updates select by customer code, so running them again after another fixture has
    // touched the same customers changes nothing.
    dir.exec(QStringLiteral("UPDATE ugyfelek SET r_cimnev = 'Kárász', r_jelleg = 'utca', r_hazszam = '5.' WHERE KOD = '00001'"));
    dir.exec(QStringLiteral("UPDATE ugyfelek SET r_cimnev = 'Váci', r_jelleg = 'út', r_hazszam = '99.' WHERE KOD = '00002'"));
}

// Keeps only the nine owner, group and other bits. Qt's "User" bits depend on who runs the test,
// so without this mask the comparison with a fixed mode would change from machine to machine.
QFile::Permissions mode(const QString& path)
{
    return QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Forint invoices: 2019-00001 of the shared fixture (27, 5 and 0 %), its storno 2019-00002 with two
// items at 0 %, 2019-00003 with an item at 7 % and a unit price of 10.125 for a customer whose name
// holds markup and whose address has no street type or house number, and 2018-00001 of the year before.
void insertForintFixture(const WorkDir& dir)
{
    // Supplies invoice 2019-00001 and customers 00001 and 00002, which the rows below refer to.
    fixtures::insertForintInvoice(dir);
    insertHeader(dir, QStringLiteral("2019-00002"), QStringLiteral("00001"), QStringLiteral("2019-05-10"), QStringLiteral("2019-00001"));
    insertItem(dir, QStringLiteral("2019-00002"), QStringLiteral("Csavar M6"), -2, 1000, 27);
    insertItem(dir, QStringLiteral("2019-00002"), QStringLiteral("Oktatási anyag"), -4, 250, 0, QStringLiteral("Doboz"));
    insertItem(dir, QStringLiteral("2019-00002"), QStringLiteral("Füzet"), -1, 99.99, 0, QStringLiteral("Doboz"));
    insertCustomer(dir, QStringLiteral("00003"), QStringLiteral("Fekete & Fehér & Tsa"), QStringLiteral("<Bt>"),
                   QStringLiteral("11223344-1-05"));
    // Leaves customer 00003 without street type and house number, so optional address parts are
    // exercised.
    dir.exec(QStringLiteral("UPDATE ugyfelek SET r_cimnev = 'Fő tér', r_jelleg = NULL, r_hazszam = NULL WHERE KOD = '00003'"));
    insertHeader(dir, QStringLiteral("2019-00003"), QStringLiteral("00003"), QStringLiteral("2019-12-31"));
    // 3 × 10.125 gives a net of 30.375, which has to be rounded to two decimals; the quotes in the
    // name test escaping, as does the markup in the customer's name.
    insertItem(dir, QStringLiteral("2019-00003"), QStringLiteral("Kávé \"Extra\""), 3, 10.125, 27, QStringLiteral("Doboz"));
    // A 7 % rate is not among the other items' rates, so it gets a summary group of its own.
    insertItem(dir, QStringLiteral("2019-00003"), QStringLiteral("Régi kulcsú tétel"), 1, 100, 7);
    // Outside the business year; only selections that reach back into the year before include it.
    insertHeader(dir, QStringLiteral("2018-00001"), QStringLiteral("00001"), QStringLiteral("2018-12-31"));
    insertItem(dir, QStringLiteral("2018-00001"), QStringLiteral("Csavar M6"), 1, 1000, 27);
    // Called last because insertForintInvoice creates customers 00001 and 00002, whose streets are
    // updated here.
    giveStreets(dir);
}

} // namespace

class TestAuditExport : public QObject {
    Q_OBJECT

    void setGlobals(bool smallTaxpayer, bool soleTrader)
    {
        // The export reads these globals while it runs, so they have to be set before the window
        // is built or a handler is called.
        auto& g = shell::globals();
        g.current_year = QStringLiteral("2019");
        g.font_size = 10;
        g.small_taxpayer = smallTaxpayer;
        g.sole_trader = soleTrader;
        g.sole_trader_reg_number = QStringLiteral("EV-123456");
        // Fixed time for the window and the export; cleanup undoes it so the next test starts from
        // the real clock.
        ui::Clock::fix(QDateTime(kToday, QTime(9, 30)));
        // Empties the recorded message list, so each test compares only the messages it caused
        // itself.
        ui::Dialogs::clearShown();
    }

    void chooseSeries(Tnav_export& w, int item)
    {
        // Setting the index alone does not switch the series.
        child<QComboBox>(&w, "c_szamlatipus")->setCurrentIndex(item);
        // The handler that leaving the box calls applies the chosen series, its file name and its
        // tables.
        w.c_szamlatipusExit();
    }

private slots:
    void initTestCase()
    {
        // Must run before opening(), which looks the window up by name through shell::hasWindow
        // and createWindow.
        taxreport::registerWindows();
        // Fails once, up front, naming the missing path, instead of a schema failure in every test
        // that validates.
        QVERIFY2(QFile::exists(auditSchema()), qPrintable(auditSchema()));
    }

    void cleanup() { ui::Clock::unfix(); }

    void texts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // Numbers are right-aligned to nine characters with two decimals: 2.0 gives five spaces
        // and "2.00".
        QTest::newRow("quantity two") << "number" << 2.0 << "     2.00";
        QTest::newRow("negative") << "number" << -1234.5 << " -1234.50";
        // A value wider than nine characters is not cut: 2000000.00 comes out at its full ten
        // characters.
        QTest::newRow("two million takes ten characters") << "number" << 2000000.0 << "2000000.00";
        QTest::newRow("zero") << "number" << 0.0 << "     0.00";
        // Negative zero, and any value that rounds to zero from either side, prints without a
        // minus sign.
        QTest::newRow("negative zero") << "number" << -0.0 << "     0.00";
        QTest::newRow("sum of 0.3, -0.1 and -0.2") << "number" << 0.3 - 0.1 - 0.2 << "     0.00";
        QTest::newRow("rounds to zero from below") << "number" << -0.004 << "     0.00";
        QTest::newRow("rounds to zero from above") << "number" << 0.004 << "     0.00";
        // -0.006 rounds to -0.01, so the sign stays when the rounded value is not zero.
        QTest::newRow("rounds to a negative cent") << "number" << -0.006 << "    -0.01";
        QTest::newRow("negative cent") << "number" << -0.01 << "    -0.01";
        // Whole rates have no decimal part; a fractional rate such as 7.5 keeps only the digits it
        // needs.
        QTest::newRow("whole rate") << "rate" << 27.0 << "27";
        QTest::newRow("zero rate") << "rate" << 0.0 << "0";
        QTest::newRow("fractional rate") << "rate" << 7.5 << "7.5";
    }
    void texts()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // One table drives two functions: the kind column chooses between taxreport::nck and
        // AuditFile::rateText.
        const QString actual = kind == QLatin1String("number") ? taxreport::nck(value) : taxreport::AuditFile::rateText(value);
        QCOMPARE(actual, expected);
    }

    void dateAndEscaping()
    {
        // Dates come out as year-month-day; a leap day shows that the date is converted and not
        // rebuilt from parts.
        QCOMPARE(taxreport::dtc(QDate(2024, 2, 29)), QStringLiteral("2024-02-29"));
        // A null QDate still yields a fixed date text, never an empty one.
        QCOMPARE(taxreport::dtc(QDate()), QStringLiteral("1899-12-30"));
        // control characters that XML 1.0 forbids are dropped; tab and line feed stay
        QCOMPARE(taxreport::xmlAllowed(QString::fromUtf8("A\x01" "B\x1f\tC\nD")), QStringLiteral("AB\tC\nD"));
        // The non-character U+FFFE and a lone high surrogate are dropped as well, so only "x" is
        // left.
        QCOMPARE(taxreport::xmlAllowed(QString(QChar(0xFFFE)) + QStringLiteral("x") + QChar(0xD800)), QStringLiteral("x"));
    }

    // Items whose values cancel out leave sums within the noise of the doubles below zero
    // (0.3 - 0.1 - 0.2 is -2.8e-17): they are written as zero, without a sign.
    void zeroSums()
    {
        // Its own minimal data rather than the forint fixture, so the three items of one invoice
        // are the only ones at 27 %.
        WorkDir dir;
        setGlobals(false, false);
        insertIssuer(dir);
        insertCustomer(dir, QStringLiteral("00001"), QStringLiteral("Kis"), QStringLiteral("Bolt"), QStringLiteral("12345678-1-11"));
        insertHeader(dir, QStringLiteral("2019-00001"), QStringLiteral("00001"), QStringLiteral("2019-05-10"));
        for (const double price : {0.3, -0.1, -0.2})
            insertItem(dir, QStringLiteral("2019-00001"), QStringLiteral("Tétel"), 1, price, 27);

        Tnav_export w;
        // With no fields changed the default date range covers the current year, which includes
        // the invoice.
        w.Btn_datumClick();
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az export file elkészült.")});
        const QString path = dir.file(QStringLiteral("nav_export/nav_export_BSZ.xml"));
        const QByteArray file = readAll(path);
        // The minus-zero text must appear nowhere: not among the items, nor in any sum.
        QVERIFY2(!file.contains("-0.00"), file.constData());
        // the items, then the sums of the 27 % rate
        QCOMPARE(leaves(file, QStringLiteral("nettoar")), (QStringList{"     0.30", "    -0.10", "    -0.20", "     0.00"}));
        // The tax of each item is 27 % of its net, rounded: 0.081 becomes 0.08, -0.027 becomes
        // -0.03, -0.054 becomes -0.05.
        QCOMPARE(leaves(file, QStringLiteral("adoertek")), (QStringList{"     0.08", "    -0.03", "    -0.05", "     0.00"}));
        // Gross is net plus tax: 0.381 gives 0.38, -0.127 gives -0.13, -0.254 gives -0.25; the sum
        // again prints as zero.
        QCOMPARE(leaves(file, QStringLiteral("bruttoar")), (QStringList{"     0.38", "    -0.13", "    -0.25", "     0.00"}));
        // The grand total of all nets appears once.
        QCOMPARE(leaves(file, QStringLiteral("nettoarossz")), QStringList{"     0.00"});
        const QString problems = schemaProblems(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Both series against their golden files and the authority's schema.
    void golden_data()
    {
        QTest::addColumn<int>("seriesItem");
        QTest::addColumn<bool>("smallTaxpayer");
        QTest::addColumn<bool>("soleTrader");
        QTest::addColumn<QString>("golden");
        // The forint row also turns on both flags, so one golden file covers the small taxpayer
        // and sole trader parts, including the registration number set in setGlobals.
        QTest::newRow("forint, small taxpayer, sole trader") << 0 << true << true << "nav_export_BSZ.xml";
        QTest::newRow("foreign currency") << 1 << false << false << "nav_export_DEV.xml";
    }
    void golden()
    {
        QFETCH(int, seriesItem);
        QFETCH(bool, smallTaxpayer);
        QFETCH(bool, soleTrader);
        QFETCH(QString, golden);
        WorkDir dir;
        setGlobals(smallTaxpayer, soleTrader);
        insertIssuer(dir);
        insertForintFixture(dir);
        // Both series' data are present in every row, so each golden file also shows that the
        // other series' invoices stay out.
        fixtures::insertForeignInvoice(dir);
        // Run again after the foreign invoice; the updates select by code, so repeating them is
        // harmless.
        giveStreets(dir);

        Tnav_export w;
        chooseSeries(w, seriesItem);
        w.Btn_datumClick();
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az export file elkészült.")});
        const QString written = dir.file(QStringLiteral("nav_export/") + golden);
        const QByteArray document = readAll(written);
        const QString goldenPath = WorkDir::sourceDir() + QStringLiteral("/tests/taxreport/audit_golden/") + golden;
        // Byte comparison: whitespace, padding and line ends all count.
        if (document != readAll(goldenPath)) {
            // On a difference the actual output is copied to the temp directory, because the
            // WorkDir holding it is gone when the test ends.
            const QString actual = QDir::tempPath() + QStringLiteral("/actual_") + golden;
            // QFile::copy refuses to overwrite, so an earlier copy has to be removed first.
            QFile::remove(actual);
            QFile::copy(written, actual);
            QFAIL(qPrintable(QStringLiteral("%1 differs from %2; it is kept as %3").arg(golden, goldenPath, actual)));
        }
        // Validated even after matching, so the golden file itself cannot drift away from the
        // schema unnoticed.
        const QString problems = schemaProblems(written);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // Only the owner may read and write the file, and only the owner may use the folder.
        QCOMPARE(mode(written), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(mode(dir.file(QStringLiteral("nav_export"))), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void selection_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("invoices");
        QTest::addColumn<QStringList>("messages");
        const QString done = QStringLiteral("Az export file elkészült.");
        const QString none = QStringLiteral("Nincs egyetlen számla sem ami megfelene a paramétereknek");
        // The whole year takes all three 2019 invoices, storno included, and leaves out the one
        // from the year before.
        QTest::newRow("business year") << true << "2019.01.01" << "2019.12.31"
                                       << QStringList{"2019-00001/BSZ", "2019-00002/BSZ", "2019-00003/BSZ"} << QStringList{done};
        // A range from the last day of the year before up to the date of 2019-00001 takes both
        // invoices dated exactly on its ends. The expected order is the order the export writes
        // them, which here is not date order.
        QTest::newRow("both ends included") << true << "2018.12.31" << "2019.04.29"
                                            << QStringList{"2019-00001/BSZ", "2018-00001/BSZ"} << QStringList{done};
        // A start typed without leading zeros: as text, "2019.1.5" sorts after every month written
        // as "0x" and before "2019.12", so only the December invoice qualifies.
        QTest::newRow("dates compare as texts") << true << "2019.1.5" << "2019.12.31" << QStringList{"2019-00003/BSZ"}
                                                << QStringList{done};
        // A reversed range is not swapped; it finds nothing and writes no file.
        QTest::newRow("start after end") << true << "2019.12.31" << "2019.01.01" << QStringList{} << QStringList{none};
        QTest::newRow("dates without invoices") << true << "2017.01.01" << "2017.12.31" << QStringList{} << QStringList{none};
        // The number range compares KOD values, and the exported numbers are the long ones with
        // "/BSZ".
        QTest::newRow("number range") << false << "2019-00002" << "2019-00003"
                                      << QStringList{"2019-00002/BSZ", "2019-00003/BSZ"} << QStringList{done};
        QTest::newRow("number range without invoices") << false << "2016-00001" << "2016-00010" << QStringList{}
                                                       << QStringList{none};
    }
    void selection()
    {
        QFETCH(bool, byDate);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, invoices);
        QFETCH(QStringList, messages);
        WorkDir dir;
        setGlobals(false, false);
        insertIssuer(dir);
        insertForintFixture(dir);
        // an unclosed invoice is exported like a closed one
        dir.exec(QStringLiteral("UPDATE mszkifej SET LEZARVA = NULL WHERE KOD = '2019-00003'"));

        Tnav_export w;
        (byDate ? child<QLineEdit>(&w, "edk_datum") : child<QLineEdit>(&w, "edk_sorszam"))->setText(from);
        (byDate ? child<QLineEdit>(&w, "edv_datum") : child<QLineEdit>(&w, "edv_sorszam"))->setText(to);
        // Date and number ranges have separate buttons; only the handler that matches the filled
        // fields is called.
        byDate ? w.Btn_datumClick() : w.Btn_sorszamClick();

        QCOMPARE(ui::Dialogs::shown(), messages);
        // The progress bar is back at zero after a run, including one that found nothing.
        QCOMPARE(child<QProgressBar>(&w, "ProgressBar1")->value(), 0);
        const QString path = dir.file(QStringLiteral("nav_export/nav_export_BSZ.xml"));
        if (invoices.isEmpty()) {
            // a selection without invoices writes no file
            QVERIFY(!QFile::exists(path));
            return;
        }
        const QByteArray file = readAll(path);
        QCOMPARE(leaves(file, QStringLiteral("szlasorszam")), invoices);
        // The count, the first number and the last number in the header must agree with the
        // invoice list.
        QCOMPARE(leaves(file, QStringLiteral("export_szla_db")), QStringList{QString::number(invoices.size())});
        QCOMPARE(leaves(file, QStringLiteral("kezdo_szla_szam")), QStringList{invoices.first()});
        QCOMPARE(leaves(file, QStringLiteral("zaro_szla_szam")), QStringList{invoices.last()});
        const QString problems = schemaProblems(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // The year change leaves an empty seed header at the start of each series' numbering; until the
    // user fills it, it is no issued invoice, and a number range over it exports the invoices after it.
    void yearChangeSeedIsNoInvoice_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::newRow("seed left empty") << false;
        QTest::newRow("seed filled as an invoice") << true;
    }

    void yearChangeSeedIsNoInvoice()
    {
        QFETCH(bool, filled);
        // The directory is made without opening its database; the menu window is built before any
        // data are touched.
        WorkDir dir(false);
        Tfomenu window;
        setGlobals(false, false);
        // Exactly one system row is left, so the year set next applies to that one row.
        dir.exec(QStringLiteral("DELETE FROM system"));
        insertIssuer(dir);
        dir.exec(QStringLiteral("UPDATE system SET AKTEV = '2019'"));
        insertForintFixture(dir);
        // Answers yes to the question BitBtn3 asks before it starts the year change.
        ui::Dialogs::script({true});
        QTest::mouseClick(child<QPushButton>(&window, "BitBtn3"), Qt::LeftButton);
        // The year change has made the empty seed header 2020-00001.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT count(*) FROM mszkifej WHERE KOD = '2020-00001'")).toInt(), 1);
        if (filled) {
            // Filling the seed gives it what an issued invoice has: customer, dates, payment mode
            // and, below, an item.
            dir.exec(QStringLiteral("UPDATE mszkifej SET AVKOD = '00001', DATUM = '2020-01-02', TELJ_DAT = '2020-01-02', "
                                    "FIZ_HAT = '2020-01-02', FIZMOD = 'Készpénz' WHERE KOD = '2020-00001'"));
            insertItem(dir, QStringLiteral("2020-00001"), QStringLiteral("Csavar M6"), 2, 1000, 27);
        }
        // A real invoice after the seed, so that in both rows the range is not empty.
        insertHeader(dir, QStringLiteral("2020-00002"), QStringLiteral("00001"), QStringLiteral("2020-01-03"));
        insertItem(dir, QStringLiteral("2020-00002"), QStringLiteral("Csavar M6"), 1, 1000, 27);
        // Drops the messages of the year change, so only the export's message is compared.
        ui::Dialogs::clearShown();

        Tnav_export w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Typed through real key events; selectAll first, so the typed text replaces the window's
        // default range instead of being added to it.
        for (const auto& [name, text] : {std::pair{"edk_sorszam", "2020-00001"}, std::pair{"edv_sorszam", "2020-00010"}}) {
            auto* edit = child<QLineEdit>(&w, name);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(child<QPushButton>(&w, "Btn_sorszam"), Qt::LeftButton);

        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az export file elkészült.")});
        const QString path = dir.file(QStringLiteral("nav_export/nav_export_BSZ.xml"));
        // An untouched seed is skipped; a filled one is exported like any invoice.
        const QStringList invoices = filled ? QStringList{"2020-00001/BSZ", "2020-00002/BSZ"} : QStringList{"2020-00002/BSZ"};
        QCOMPARE(leaves(readAll(path), QStringLiteral("szlasorszam")), invoices);
        const QString problems = schemaProblems(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Data that cannot fill what the schema requires stops the export before anything is written:
    // the file of the last export stays as it was, and the message names the invoice, the
    // customer and the data.
    void badData_data()
    {
        // Several statements are separated by "; ", which is how badData splits them.
        QTest::addColumn<QString>("sql");       // run on the fixture before the export
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("problem");   // empty: the file is written and validates
        // The issuer's problems, too, are reported against 2019-00001 and this customer: they
        // surface at the first invoice exported.
        const QString kis = QStringLiteral("00001 Kis & Társa");
        // Each row breaks one thing; the expected message names the first invoice in export order
        // whose data fall short.
        QTest::newRow("customer without street name")
            << "UPDATE ugyfelek SET r_cimnev = '' WHERE KOD = '00001'" << "2019-00001/BSZ" << kis
            << "Hiányzik: a vevő címének közterület neve";
        // The header points to a customer code with no row in ugyfelek; the customer text is then
        // built from the header's own AVNEV1 and AVNEV2.
        QTest::newRow("customer not in the register")
            << "UPDATE mszkifej SET AVKOD = '00009', AVNEV1 = 'Eltűnt', AVNEV2 = 'Bt.' WHERE KOD = '2019-00002'"
            << "2019-00002/BSZ" << "00009 Eltűnt Bt."
            << "Hiányzik: a vevő adatai (a(z) 00009 kódú vevő nincs a nyilvántartásban)";
        QTest::newRow("customer without postcode")
            << "UPDATE ugyfelek SET IRSZAM = NULL WHERE KOD = '00003'" << "2019-00003/BSZ"
            << "00003 Fekete & Fehér & Tsa <Bt>" << "Hiányzik: a vevő irányítószáma";
        // A town of a single space counts as missing, so blank values are treated like empty ones.
        QTest::newRow("customer without town")
            << "UPDATE ugyfelek SET VAROS = ' ' WHERE KOD = '00001'" << "2019-00001/BSZ" << kis
            << "Hiányzik: a vevő települése";
        QTest::newRow("customer tax number too short")
            << "UPDATE ugyfelek SET ADOSZAM = '1234' WHERE KOD = '00001'" << "2019-00001/BSZ" << kis
            << "Hibás hosszúságú (8-20 karakter): a vevő adószáma";
        // Two 60-character parts joined by a space make 121 characters, over the 100 allowed.
        QTest::newRow("customer name over 100 characters")
            << QStringLiteral("UPDATE ugyfelek SET NEV1 = '%1', NEV2 = '%1' WHERE KOD = '00001'").arg(QString(60, QLatin1Char('x')))
            << "2019-00001/BSZ" << QStringLiteral("00001 %1 %1").arg(QString(60, QLatin1Char('x')))
            << "Hibás hosszúságú (legfeljebb 100 karakter): a vevő neve";
        QTest::newRow("issuer without tax number")
            << "UPDATE system SET ADOSZAM = ''" << "2019-00001/BSZ" << kis << "Hiányzik: a kibocsátó adószáma";
        QTest::newRow("issuer without street name")
            << "UPDATE system SET r_cimnev = NULL" << "2019-00001/BSZ" << kis
            << "Hiányzik: a kibocsátó címének közterület neve";
        QTest::newRow("invoice without items")
            << "DELETE FROM mktet WHERE KOD = '2019-00002'" << "2019-00002/BSZ" << kis
            << "Hiányzik: a számla tételei (a számlának nincs tétele)";
        // The unit is removed only from the 7 % item, which is the second item of 2019-00003, so
        // the message counts items from one.
        QTest::newRow("item without unit")
            << "UPDATE mktet SET MEGYSEG = '' WHERE KOD = '2019-00003' AND NEV LIKE 'Régi%'" << "2019-00003/BSZ"
            << "00003 Fekete & Fehér & Tsa <Bt>" << "Hiányzik: a(z) 2. tétel mennyiségi egysége";
        // Without a long number the message has to name the invoice by its short KOD.
        QTest::newRow("invoice without long number")
            << "UPDATE mszkifej SET kod_hosszu = NULL WHERE KOD = '2019-00002'" << "2019-00002" << kis
            << "Hiányzik: a számla sorszáma";
        // optional data left empty is left out
        QTest::newRow("no street type, payment mode or EU tax number")
            << "UPDATE ugyfelek SET r_jelleg = NULL, r_hazszam = NULL; UPDATE system SET r_jelleg = '', euadoszam = NULL; "
               "UPDATE mszkifej SET FIZMOD = NULL"
            << QString() << QString() << QString();
    }
    void badData()
    {
        QFETCH(QString, sql);
        QFETCH(QString, invoice);
        QFETCH(QString, customer);
        QFETCH(QString, problem);
        WorkDir dir;
        setGlobals(false, false);
        insertIssuer(dir);
        insertForintFixture(dir);
        // Splits at the separator used in badData_data; a single statement gives a list of one.
        for (const QString& statement : sql.split(QStringLiteral("; ")))
            dir.exec(statement);
        // An old file sits in the target folder, so the test can prove that a failed export does
        // not touch it.
        QDir().mkdir(dir.file(QStringLiteral("nav_export")));
        const QString path = dir.file(QStringLiteral("nav_export/nav_export_BSZ.xml"));
        dir.write(QStringLiteral("nav_export/nav_export_BSZ.xml"), "the last export");

        Tnav_export w;
        w.show();
        // A real click, so the failure is seen through the path a user takes.
        QTest::mouseClick(child<QPushButton>(&w, "Btn_datum"), Qt::LeftButton);
        if (problem.isEmpty()) {
            QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az export file elkészült.")});
            const QString problems = schemaProblems(path);
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
            QVERIFY(!readAll(path).contains("<kozterulet_jellege></kozterulet_jellege>"));
            QVERIFY(!readAll(path).contains("<fiz_mod>"));
            return;
        }
        QCOMPARE(ui::Dialogs::shown(),
                 QStringList{QStringLiteral("Az export file nem készült el: a(z) %1 számla adatai nem felelnek meg az "
                                            "adóhatóság előírásainak.\nVevő: %2\n%3").arg(invoice, customer, problem)});
        // The earlier export stays byte for byte.
        QCOMPARE(readAll(path), QByteArray("the last export"));
        // Hidden files are listed too, so a leftover temporary or partial file would also fail the
        // comparison.
        QCOMPARE(QDir(dir.file(QStringLiteral("nav_export"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("nav_export_BSZ.xml")});
        // After a refused export the window stays open and the button works again.
        QVERIFY(w.isVisible());
        QVERIFY(child<QPushButton>(&w, "Btn_datum")->isEnabled());
    }

    // A file that a full disk or a folder without the right to write refuses: the message says
    // why, and the last export stays as it was.
    void refusedWrite_data()
    {
        // TroubledFolder supplies the rows, one for each kind of trouble.
        TroubledFolder::addRows();
    }
    void refusedWrite()
    {
        QFETCH(int, trouble);
        WorkDir dir;
        TroubledFolder folder{TroubledFolder::Trouble(trouble)};
        // A folder with a real full disk or refused writes needs a file system of its own; without
        // one the row is skipped, not failed.
        if (!folder.available())
            QSKIP("a file system of its own needs root or a user namespace");
        setGlobals(false, false);
        insertIssuer(dir);
        insertForintFixture(dir);
        const QString path = folder.file(QStringLiteral("nav_export_BSZ.xml"));
        // The old export is put in place before writes are refused, so it can be checked
        // afterwards.
        folder.put(QStringLiteral("nav_export_BSZ.xml"), "the last export");
        folder.refuseWrites();

        Tnav_export w;
        // The trailing "/" makes the folder a directory; without it the text would become the
        // start of the file name (see folders).
        child<QLineEdit>(&w, "ed_export_helye")->setText(folder.path() + QLatin1Char('/'));
        w.Btn_datumClick();
        // a full folder takes no more bytes, a read-only one not even the new file
        const QString failed = trouble == TroubledFolder::FullDisk ? QStringLiteral("Az export fájl nem írható: %1")
                                                                   : QStringLiteral("Az export fájl nem hozható létre: %1");
        // The message names the path and then gives the folder's own reason on a new line.
        QCOMPARE(ui::Dialogs::shown(), QStringList{failed.arg(path) + QLatin1Char('\n') + folder.reason()});
        QCOMPARE(readAll(path), QByteArray("the last export"));
        // No file starting with nav_export was left behind beside the old one.
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("nav_export*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("nav_export_BSZ.xml")});
    }

    // While an export runs, a second press, the exit button, Esc and the close box do nothing:
    // each invoice is written once and the window stays.
    void actionsDuringExport_data()
    {
        // The rows' second texts are the keys of the presses given to actDuringRun below.
        addActionsDuringRun({{"second press", "press"}, {"press of the number range", "number"}, {"exit button", "exit"}});
    }
    void actionsDuringExport()
    {
        QFETCH(QString, action);
        WorkDir dir;
        setGlobals(false, false);
        insertIssuer(dir);
        insertForintFixture(dir);
        Tnav_export w;
        w.show();
        auto* start = child<QPushButton>(&w, "Btn_datum");
        // Must be true, or the action came after the run had already ended and would prove
        // nothing.
        QVERIFY(actDuringRun(w, start, action,
                             {{"press", {start, [&] { w.Btn_datumClick(); }}},
                              {"number", {child<QPushButton>(&w, "Btn_sorszam"), [&] { w.Btn_sorszamClick(); }}},
                              {"exit", {child<QPushButton>(&w, "btn_vege"), [&] { w.btn_vegeClick(); }}}}));
        // Exactly one completion message: a second press neither ran a second export nor reported
        // anything.
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Az export file elkészült.")});
        QVERIFY(w.isVisible());
        const QByteArray file = readAll(dir.file(QStringLiteral("nav_export/nav_export_BSZ.xml")));
        // Each invoice appears once, in the order of a single run.
        QCOMPARE(leaves(file, QStringLiteral("szlasorszam")), (QStringList{"2019-00001/BSZ", "2019-00002/BSZ", "2019-00003/BSZ"}));
        // after the run the window works and closes as before
        QVERIFY(child<QPushButton>(&w, "btn_vege")->isEnabled());
        // The exit button still closes the window once the run is over.
        QTest::mouseClick(child<QPushButton>(&w, "btn_vege"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    void opening()
    {
        WorkDir dir;
        setGlobals(false, false);
        QVERIFY(shell::hasWindow(QStringLiteral("Tnav_export")));
        // The window comes from the registry by name; the unique_ptr owns and deletes it.
        std::unique_ptr<QWidget> created(shell::createWindow(QStringLiteral("Tnav_export")));
        auto* w = qobject_cast<Tnav_export*>(created.get());
        QVERIFY(w);
        // The title keeps its trailing space; the comparison is exact.
        QCOMPARE(w->windowTitle(), QStringLiteral("Adóhatósági ellenőrzési adatszolgátatás "));
        QCOMPARE(child<QLineEdit>(w, "edk_datum")->text(), QStringLiteral("2019.01.01"));
        QCOMPARE(child<QLineEdit>(w, "edv_datum")->text(), QStringLiteral("2019.12.31"));
        // The default number range does not follow the current year, unlike the date range.
        QCOMPARE(child<QLineEdit>(w, "edk_sorszam")->text(), QStringLiteral("2016-00001"));
        QCOMPARE(child<QLineEdit>(w, "edv_sorszam")->text(), QStringLiteral("2016-00010"));
        QCOMPARE(child<QComboBox>(w, "c_szamlatipus")->currentText(), QStringLiteral("/BSZ Belföldi számla"));
        QCOMPARE(child<QLineEdit>(w, "DirectoryEdit1")->text(), QStringLiteral("nav_export"));
        // The export path joins the folder field and the file name of the current series.
        QCOMPARE(w->exportPath(), QStringLiteral("nav_export/nav_export_BSZ.xml"));
        // Twelve months plus an empty last item; none is chosen at first, so the placeholder
        // shows.
        QCOMPARE(child<QComboBox>(w, "honapok")->count(), 13);
        QCOMPARE(child<QComboBox>(w, "honapok")->itemText(3), QStringLiteral("04 Április "));
        QCOMPARE(child<QComboBox>(w, "honapok")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(w, "honapok")->placeholderText(), QStringLiteral("Válassza ki a tárgyhónapot"));
    }

    void month_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Ends are taken from the calendar of the current year: February 2024 ends on the 29th.
        QTest::newRow("February of a leap year") << "2024" << 1 << "2024.02.01" << "2024.02.29";
        QTest::newRow("January") << "2023" << 0 << "2023.01.01" << "2023.01.31";
        QTest::newRow("November") << "2023" << 10 << "2023.11.01" << "2023.11.30";
        QTest::newRow("December") << "2023" << 11 << "2023.12.01" << "2023.12.31";
        // Index 12 is the empty item; choosing it leaves the whole-year range set by the window.
        QTest::newRow("the empty item keeps the range") << "2023" << 12 << "2023.01.01" << "2023.12.31";
    }
    void month()
    {
        QFETCH(QString, year);
        QFETCH(int, item);
        QFETCH(QString, from);
        QFETCH(QString, to);
        WorkDir dir;
        setGlobals(false, false);
        // Changed after setGlobals and before the window exists, since the window reads the year
        // when built.
        shell::globals().current_year = year;
        Tnav_export w;
        // The date fields follow the month box at once, with no handler call and no message.
        child<QComboBox>(&w, "honapok")->setCurrentIndex(item);
        QCOMPARE(child<QLineEdit>(&w, "edk_datum")->text(), from);
        QCOMPARE(child<QLineEdit>(&w, "edv_datum")->text(), to);
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    // Leaving the type box switches the series, the file name and the tables; a typed file name is
    // used as typed; a series whose tables do not exist keeps the one in use.
    void typeBox()
    {
        WorkDir dir;
        setGlobals(false, false);
        insertIssuer(dir);
        insertForintFixture(dir);
        fixtures::insertForeignInvoice(dir);
        giveStreets(dir);
        Tnav_export w;
        w.show();
        // Focus changes only reach the widgets of an active window, and it is the box losing focus
        // that switches the series.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        child<QComboBox>(&w, "c_szamlatipus")->setFocus();
        child<QComboBox>(&w, "c_szamlatipus")->setCurrentIndex(1);
        // Moving focus away is what applies the choice; setCurrentIndex alone only changes the
        // box.
        child<QLineEdit>(&w, "Ed_xml_helye")->setFocus();
        QCOMPARE(w.seriesCode(), QStringLiteral("DEV"));
        QCOMPARE(child<QLineEdit>(&w, "Ed_xml_helye")->text(), QStringLiteral("nav_export_DEV.xml"));

        // A file name typed after the switch is used as it stands, in the same folder.
        child<QLineEdit>(&w, "Ed_xml_helye")->setText(QStringLiteral("sajat.xml"));
        w.Btn_datumClick();
        const QByteArray file = readAll(dir.file(QStringLiteral("nav_export/sajat.xml")));
        // Only the foreign series' invoice is in the file.
        QCOMPARE(leaves(file, QStringLiteral("szlasorszam")), QStringList{"2019-00001/DEV"});

        ui::Dialogs::clearShown();
        // Typed text naming a series whose tables are missing from the database.
        child<QComboBox>(&w, "c_szamlatipus")->setEditText(QStringLiteral("/FAD Fordított adózás"));
        w.c_szamlatipusExit();
        // The missing table is reported, and series and file name remain as they were before.
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Nincs ilyen tábla: mszkifej_fafa")});
        QCOMPARE(w.seriesCode(), QStringLiteral("DEV"));
        QCOMPARE(child<QLineEdit>(&w, "Ed_xml_helye")->text(), QStringLiteral("sajat.xml"));
    }

    // A typed series whose tables exist: every invoice carries the reverse-charge clause.
    void reverseChargeSeries()
    {
        WorkDir dir;
        setGlobals(false, false);
        insertIssuer(dir);
        fixtures::insertForintInvoice(dir);
        giveStreets(dir);
        // the series' tables, laid out as the forint ones and holding their rows
        for (const char* table : {"mszkifej", "mktet"}) {
            const QString name = QLatin1String(table);
            const QString create = dir.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {name}).toString();
            dir.exec(QString(create).replace(QStringLiteral("CREATE TABLE ") + name, QStringLiteral("CREATE TABLE ") + name + QStringLiteral("_fafa")));
            dir.exec(QStringLiteral("INSERT INTO %1_fafa SELECT * FROM %1").arg(name));
        }
        // Without this the connection would still report the new tables as missing.
        db::Connection::clearSchemaCache();
        Tnav_export w;
        child<QComboBox>(&w, "c_szamlatipus")->setEditText(QStringLiteral("/FAD Fordított adózás"));
        // Now the tables exist, so the switch succeeds without a message.
        w.c_szamlatipusExit();
        QVERIFY(ui::Dialogs::shown().isEmpty());
        w.Btn_datumClick();
        const QByteArray file = readAll(dir.file(QStringLiteral("nav_export/nav_export_FAD.xml")));
        // The rows were copied unchanged, so the long number still ends in "/BSZ" even in this
        // series.
        QCOMPARE(leaves(file, QStringLiteral("szlasorszam")), QStringList{"2019-00001/BSZ"});
        // Every invoice of this series carries the reverse-charge clause, written on lines of its
        // own.
        QVERIFY(file.contains("\n<zaradekok>\n<ford_ado>true</ford_ado>\n</zaradekok>\n"));
    }

    void folders()
    {
        WorkDir dir;
        setGlobals(false, false);
        insertIssuer(dir);
        insertForintFixture(dir);
        Tnav_export w;

        // without a final "/" the folder becomes the beginning of the file name
        child<QLineEdit>(&w, "ed_export_helye")->setText(QStringLiteral("export"));
        w.Btn_datumClick();
        QVERIFY(QFile::exists(dir.file(QStringLiteral("exportnav_export_BSZ.xml"))));
        QVERIFY(QDir(dir.file(QStringLiteral("export"))).isEmpty());

        // a chosen folder is a path, whatever characters it holds
        const QString odd = QStringLiteral("ki vitel;$(touch betort)");
        // The folder dialog is scripted to return a name holding a semicolon and a command
        // substitution.
        ui::Dialogs::script({dir.file(odd)});
        child<QToolButton>(&w, "DirectoryEdit1_tallozas")->click();
        // Browsing fills only the folder field; the export place stays until DirectoryEdit1Click
        // applies it.
        QCOMPARE(child<QLineEdit>(&w, "DirectoryEdit1")->text(), dir.file(odd));
        QCOMPARE(child<QLineEdit>(&w, "ed_export_helye")->text(), QStringLiteral("export"));
        // Applying the folder creates it, as the next check shows.
        w.DirectoryEdit1Click();
        QVERIFY(QDir(dir.file(odd)).exists());
        w.Btn_datumClick();
        QVERIFY(QFile::exists(dir.file(odd + QStringLiteral("/nav_export_BSZ.xml"))));
        // Had the name reached a shell, the touch would have created betort; its absence shows the
        // name was used only as a path.
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("betort"))));

        // Enter sets the folder without creating it; the export then cannot create its file
        ui::Dialogs::clearShown();
        QFile::remove(dir.file(QStringLiteral("nav_export/nav_export_BSZ.xml")));
        child<QLineEdit>(&w, "DirectoryEdit1")->setText(QStringLiteral("nincs/ilyen"));
        // Enter copies the folder into the export place with a "/" added but does not create it.
        w.DirectoryEdit1KeyPress(Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(&w, "ed_export_helye")->text(), QStringLiteral("nincs/ilyen/"));
        w.Btn_datumClick();
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        // The message names the full path that could not be created, and nothing was created along
        // the way.
        QVERIFY(ui::Dialogs::shown().first().startsWith(QStringLiteral("Az export fájl nem hozható létre: nincs/ilyen/nav_export_BSZ.xml")));
        QVERIFY(!QDir(dir.file(QStringLiteral("nincs"))).exists());
    }
};

TROUBLED_FOLDER_MAIN(TestAuditExport)
#include "test_auditexport.moc"
