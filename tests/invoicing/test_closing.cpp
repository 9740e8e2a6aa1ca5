#include "support/online_fixtures.h"
#include "support/workdir.h"

#include "db/dataset.h"
#include "invoicing/invoiceclosing.h"
#include "net/https.h"
#include "shell/globals.h"
#include "shell/navonline.h"
#include "shell/tdolgozom.h"
#include "taxreport/registerwindows.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QtTest>

using shell::Series;
using Operation = StandinAuthority::Operation;

Q_DECLARE_METATYPE(shell::Series)

class TestClosing : public fixtures::OnlineTest {
    Q_OBJECT

public:
    TestClosing() : OnlineTest(QDateTime(QDate(2019, 5, 6), QTime(10, 5, 9))) {}

private:
    void initCase() override
    {
        // The rows of close_data sit on both sides of these two values: a VAT of 100000 and the
        // date 2018-07-01.
        shell::globals().online_vat_threshold = 100000;
        shell::globals().online_reporting_start = QDate(2018, 7, 1);
    }


    // The fixture invoice of the series with the VAT, rate and date of the case.
    std::unique_ptr<db::Dataset> invoice(const WorkDir& dir, Series series, double vat, const QString& date,
                                         double rate = 390.5, const QString& status = {})
    {
        // The fixture is stored first and then overwritten, so the case's VAT, date and status
        // win. LEZARVA is emptied so the invoice starts open. The Dataset is opened only after the
        // updates, so it reads the final values.
        if (series == Series::Forint)
            fixtures::insertForintInvoice(dir);
        else
            fixtures::insertForeignInvoice(dir);
        fixtures::insertTechnicalUser(dir, authority->technicalUser());
        const QString table = shell::headerTable(series);
        // With no WHERE clause every row of the header table gets these values.
        dir.exec(QStringLiteral("UPDATE %1 SET AFA_ERTEK=?, DATUM=?, LEZARVA='', nav_status=?").arg(table), {vat, date, status});
        if (series == Series::Foreign)
            dir.exec(QStringLiteral("UPDATE mszkifej_deviza SET ARFOLYAM=?"), {rate});
        auto header = std::make_unique<db::Dataset>(table);
        header->open();
        return header;
    }

    // "STATUS|CODE|MESSAGE" as the authority's status query will answer it
    void setStatus(const QString& status)
    {
        // Missing parts come back empty from value(), so "DONE" sets an empty code and message,
        // and an empty status sets all three empty.
        const QStringList parts = status.split(QLatin1Char('|'));
        authority->setInvoiceStatus(parts.value(0), parts.value(1), parts.value(2));
    }

    QString state(const WorkDir& dir, Series series)
    {
        // ifnull turns NULL and empty alike into "", so an invoice closed but never sent reads
        // "L||".
        return dir.scalar(QStringLiteral("SELECT ifnull(LEZARVA,'') || '|' || ifnull(nav_status,'') || '|' || "
                                         "ifnull(siker_bek,'') FROM %1").arg(shell::headerTable(series))).toString();
    }

private slots:
    void close_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<double>("vat");
        QTest::addColumn<QString>("date");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("status");      // what the authority's status query says
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("after");       // LEZARVA|nav_status|siker_bek
        QTest::addColumn<QString>("message");
        const QString ok = QStringLiteral("Az azonnali elektronikus beküldés befejezõdött.");
        // 99999.99 is closed but not sent, while exactly 100000 is sent, so the threshold itself
        // reaches online reporting.
        QTest::newRow("below the threshold") << Series::Forint << 99999.99 << "2019-04-29" << 1.0 << "" << false << "L||" << "";
        QTest::newRow("exactly the threshold, accepted") << Series::Forint << 100000.0 << "2019-04-29" << 1.0 << "DONE" << true
                                                          << "L|Beküldve,OK|2019.05.06 10:05:09" << ok;
        // A storno VAT of −150000 is sent, so its absolute value is compared with the threshold.
        QTest::newRow("storno: the absolute value counts") << Series::Forint << -150000.0 << "2019-04-29" << 1.0 << "DONE" << true
                                                            << "L|Beküldve,OK|2019.05.06 10:05:09" << ok;
        QTest::newRow("before online reporting") << Series::Forint << 200000.0 << "2018-06-30" << 1.0 << "" << false << "L||" << "";
        // An answer still PROCESSING leaves nav_status "Nyomtatható" and no siker_bek, yet shows
        // the same finished message as an accepted one.
        QTest::newRow("first day of online reporting") << Series::Forint << 200000.0 << "2018-07-01" << 1.0 << "PROCESSING" << true
                                                        << "L|Nyomtatható|" << ok;
        QTest::newRow("rejected") << Series::Forint << 200000.0 << "2019-04-29" << 1.0 << "ABORTED|ERROR|Hibás adószám" << true << "L|Nyomtatható|"
                                  << "Az azonnali elektronikus beküldés befejezõdött, az eredmény: Elutasítva";
        QTest::newRow("processing error") << Series::Forint << 200000.0 << "2019-04-29" << 1.0 << "ERROR" << true << "L|Nyomtatható|"
                                          << "Az azonnali elektronikus beküldés befejezõdött, az eredmény: Hiba!";
        // The foreign VAT is converted at the invoice's rate: 150000 at 1 reaches the threshold,
        // while at 0.5 it is 75000 and nothing is sent.
        QTest::newRow("foreign at rate 1") << Series::Foreign << 150000.0 << "2019-05-02" << 1.0 << "DONE" << true
                                           << "L|Beküldve,OK|2019.05.06 10:05:09" << ok;
        QTest::newRow("foreign at rate 0.5") << Series::Foreign << 150000.0 << "2019-05-02" << 0.5 << "" << false << "L||" << "";
    }

    void close()
    {
        QFETCH(Series, series);
        QFETCH(double, vat);
        QFETCH(QString, date);
        QFETCH(double, rate);
        QFETCH(QString, status);
        QFETCH(bool, sent);
        QFETCH(QString, after);
        QFETCH(QString, message);
        WorkDir dir;
        setStatus(status);
        auto header = invoice(dir, series, vat, date, rate);
        // The authority keeps every request it received, so the count is taken before and compared
        // after, keeping rows independent.
        const int before = authority->received(Operation::ManageInvoice).size();
        ui::Dialogs::script({true});
        invoicing::closeInvoice(*header, series);
        QCOMPARE(authority->received(Operation::ManageInvoice).size() > before, sent);
        QCOMPARE(state(dir, series), after);
        // lezar_dat is set in every row, whether the invoice was sent or not.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT lezar_dat FROM %1").arg(shell::headerTable(series))).toString(),
                 QStringLiteral("2019.05.06 10:05:09"));
        if (!message.isEmpty())
            QCOMPARE(ui::Dialogs::shown().last(), message);
        // closing a closed invoice does nothing
        ui::Dialogs::script({true});
        invoicing::closeInvoice(*header, series);
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    void closeWithInvalidInvoice()
    {
        WorkDir dir;
        auto header = invoice(dir, Series::Forint, 200000, QStringLiteral("2019-04-29"));
        // An invoice with no items stays open with nav_status "Hibás", and nothing reaches the
        // authority.
        dir.exec(QStringLiteral("DELETE FROM mktet"));      // no items: the document is not valid
        const int before = authority->received(Operation::ManageInvoice).size();
        ui::Dialogs::script({true});
        invoicing::closeInvoice(*header, Series::Forint);
        QCOMPARE(authority->received(Operation::ManageInvoice).size(), before);
        QCOMPARE(state(dir, Series::Forint), QStringLiteral("|Hibás|"));
        QCOMPARE(ui::Dialogs::shown().last(), QStringLiteral("Hibás"));
    }

    void closeAnsweredNo()
    {
        WorkDir dir;
        auto header = invoice(dir, Series::Forint, 200000, QStringLiteral("2019-04-29"));
        // Answering no to the confirmation leaves the header untouched: no LEZARVA, no status and
        // no closing date.
        ui::Dialogs::script({false});
        invoicing::closeInvoice(*header, Series::Forint);
        QCOMPARE(state(dir, Series::Forint), QStringLiteral("||"));
        QVERIFY(dir.scalar(QStringLiteral("SELECT lezar_dat FROM mszkifej")).isNull());
    }

    void voluntaryRefusals_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        // A 5000 VAT lies below the threshold, so these invoices are only reportable voluntarily.
        // A date before the start and an earlier successful report each give a message; with both,
        // the date message comes first and the two are joined.
        const QString early = QStringLiteral("A számla kelte kisebb mint az online kötelezettség kezdõ dátuma (2018.07.01)");
        const QString again = QStringLiteral("\rEz az számla már korábban beküldésre került.2019.05.01 08:00:00");
        QTest::newRow("dated before") << "2018-06-30" << "" << early;
        QTest::newRow("already reported") << "2019-04-29" << "Beküldve,OK" << again;
        QTest::newRow("both") << "2018-06-30" << "Beküldve,OK" << early + again;
    }

    void voluntaryRefusals()
    {
        QFETCH(QString, date);
        QFETCH(QString, status);
        QFETCH(QString, message);
        WorkDir dir;
        auto header = invoice(dir, Series::Forint, 5000, date, 1, status);
        dir.exec(QStringLiteral("UPDATE mszkifej SET siker_bek='2019.05.01 08:00:00'"));
        // siker_bek was changed after the Dataset opened, so it is refreshed to show the stored
        // date in the message.
        header->refresh();
        // No dialog answer is scripted, so both refusals must come before any question.
        invoicing::reportVoluntarily(*header, Series::Forint);
        QCOMPARE(ui::Dialogs::shown(), QStringList({message}));
        QVERIFY(dir.scalar(QStringLiteral("SELECT lezar_dat FROM mszkifej")).isNull());
    }

    void voluntaryReport_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("before");      // nav_status before
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        // An accepted voluntary report replaces the hand-marked "Beküldve,OK (mfr)" with
        // "Beküldve,OK" and the send time. Processing or rejection closes the invoice but keeps
        // its earlier nav_status.
        QTest::newRow("accepted, small and marked by hand before") << "DONE" << "Beküldve,OK (mfr)"
            << "L|Beküldve,OK|2019.05.06 10:05:09" << "Az elektronikus beküldés befejezõdött.";
        QTest::newRow("still processing: state kept") << "PROCESSING" << "Nyomtatható" << "L|Nyomtatható|"
            << "Az elektronikus beküldés nem fejezõdött be rendben, az eredmény: Feldolgozás alatt";
        QTest::newRow("rejected: state kept") << "ABORTED|ERROR|Hibás adószám" << "" << "L||"
            << "Az elektronikus beküldés nem fejezõdött be rendben, az eredmény: Elutasítva";
    }

    void voluntaryReport()
    {
        QFETCH(QString, status);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, message);
        WorkDir dir;
        setStatus(status);
        auto header = invoice(dir, Series::Forint, 5000, QStringLiteral("2018-07-01"), 1, before);
        ui::Dialogs::script({true});
        invoicing::reportVoluntarily(*header, Series::Forint);
        QCOMPARE(state(dir, Series::Forint), after);
        QCOMPARE(ui::Dialogs::shown().last(), message);
        // send_semaphore must be false after every outcome, so a later report is not blocked.
        QVERIFY(!shell::globals().send_semaphore);
    }

    void voluntaryReportReopensAFaultyInvoice()
    {
        WorkDir dir;
        auto header = invoice(dir, Series::Forint, 5000, QStringLiteral("2019-04-29"));
        // The invoice is already closed, with POTL_FT set and then its items deleted. A voluntary
        // report empties LEZARVA and marks it "Hibás".
        dir.exec(QStringLiteral("UPDATE mszkifej SET LEZARVA='L', POTL_FT=1"));
        dir.exec(QStringLiteral("DELETE FROM mktet"));
        header->refresh();
        ui::Dialogs::script({true});
        invoicing::reportVoluntarily(*header, Series::Forint);
        QCOMPARE(state(dir, Series::Forint), QStringLiteral("|Hibás|"));
        QVERIFY(!shell::globals().send_semaphore);
    }

    void markByHand_data()
    {
        QTest::addColumn<QString>("report");      // the report row's status word; "-" for no row
        QTest::addColumn<QString>("validity");
        QTest::addColumn<QString>("navStatus");
        QTest::addColumn<QString>("headerAfter");
        QTest::addColumn<QString>("reportAfter");
        QTest::addColumn<QString>("message");
        // A pending or failed report of a valid document becomes "(mfr)" in both tables. A
        // rejected report, an invalid document or a missing report row keeps the report's result.
        // An earlier "Rendben" report only shows a message.
        QTest::newRow("pending report") << "Befogadva" << "Valid" << "Nyomtatható" << "Beküldve,OK (mfr)" << "Rendben (mfr)" << "";
        QTest::newRow("failed report") << "Hiba!" << "Valid" << "" << "Beküldve,OK (mfr)" << "Rendben (mfr)" << "";
        QTest::newRow("rejected report") << "Elutasítva" << "Valid" << "Nyomtatható" << "Nyomtatható" << "Elutasítva" << "";
        QTest::newRow("invalid document") << "" << "Hibás!" << "Hibás" << "Hibás" << "" << "";
        QTest::newRow("never reported") << "-" << "" << "" << "" << "-" << "";
        QTest::newRow("already reported") << "Rendben" << "Valid" << "Beküldve,OK" << "Beküldve,OK" << "Rendben"
            << "Ez a számla eletronikus beküldése már korábban rendben megtörtént.";
    }

    void markByHand()
    {
        QFETCH(QString, report);
        QFETCH(QString, validity);
        QFETCH(QString, navStatus);
        QFETCH(QString, headerAfter);
        QFETCH(QString, reportAfter);
        QFETCH(QString, message);
        WorkDir dir;
        auto header = invoice(dir, Series::Forint, 5000, QStringLiteral("2019-04-29"), 1, navStatus);
        if (report != QLatin1String("-"))
            dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, result_kod, szamla_valid) VALUES "
                                    "('2019-00001/BSZ', ?, ?)"), {report, validity});
        invoicing::markReportedByHand(*header, Series::Forint);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ifnull(nav_status,'') FROM mszkifej")).toString(), headerAfter);
        // max() over no rows is NULL, so ifnull gives "-" when the table has no report.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ifnull(max(result_kod),'-') FROM nav_online_szamlak")).toString(), reportAfter);
        QCOMPARE(ui::Dialogs::shown(), message.isEmpty() ? QStringList() : QStringList({message}));
    }
};

QTEST_MAIN(TestClosing)
#include "test_closing.moc"
