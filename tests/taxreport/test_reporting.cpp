#include "support/online_fixtures.h"
#include "support/standin_authority.h"
#include "support/workdir.h"

#include "db/dataset.h"
#include "invoicing/teladasok.h"
#include "net/https.h"
#include "shell/globals.h"
#include "shell/navonline.h"
#include "shell/tdolgozom.h"
#include "taxreport/registerwindows.h"
#include "taxreport/replyreader.h"
#include "taxreport/tnavonline_utemezo.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

using Fault = StandinAuthority::Fault;
using Operation = StandinAuthority::Operation;
using Shape = StandinAuthority::ReplyShape;

namespace {

// Key of the report row in nav_online_szamlak; the kept replies of the same invoice go to the
// folder xml_most/2019-00001BSZ.
const QString kKey = QStringLiteral("2019-00001/BSZ");
// Expected text after a finished immediate submission; it is also shown after a failed status
// query, since the submission itself went through.
const QString kFinished = QStringLiteral("Az azonnali elektronikus beküldés befejezõdött.");
// Ending that every "not reached" message must carry; report() checks it for each expected message
// starting with either notReached or voluntaryNotReached text.
const QString kRetry = QStringLiteral("\nAz \"Online beküldés ütemezõ\" késõbb újra beküldi.");

// Expected start of the dialog after a close whose report failed; the kRetry ending is left out
// because messages are compared by prefix.
QString notReached(const QString& reason)
{
    return QStringLiteral("A számla lezárva, de az online beküldése nem jutott el az adóhatósághoz.\nOka: ") + reason;
}

// Same as notReached but for the voluntary report, where the invoice is not closed by the command.
QString voluntaryNotReached(const QString& reason)
{
    return QStringLiteral("A számla online beküldése nem jutott el az adóhatósághoz.\nOka: ") + reason;
}

// Maps an Operation to the word used in the "requests" column, so received requests compare as
// plain strings; any value not listed gives an empty string.
QString operationName(Operation op)
{
    switch (op) {
    case Operation::TokenExchange:
        return QStringLiteral("token");
    case Operation::ManageInvoice:
        return QStringLiteral("submit");
    case Operation::QueryInvoiceStatus:
        return QStringLiteral("query");
    case Operation::QueryTaxpayer:
        return QStringLiteral("taxpayer");
    }
    return {};
}

} // namespace

// The authority's behaviours, through the commands that report: closing an invoice and the voluntary
// report by the register's buttons, and the scheduler's visit (the connection test has its own table).
class TestReporting : public fixtures::OnlineTest {
    Q_OBJECT

public:
    // The fixed clock here is the 2019.05.06 10:05:09 that closedOk expects in siker_bek.
    TestReporting() : OnlineTest(QDateTime(QDate(2019, 5, 6), QTime(10, 5, 9))) {}

private:
    // report() gives the invoice an AFA_ERTEK of 200000 and a DATUM of 2019-04-29, above this
    // threshold and after this start date.
    void initCase() override
    {
        shell::globals().online_vat_threshold = 100000;
        shell::globals().online_reporting_start = QDate(2018, 7, 1);
    }


    // "LEZARVA|nav_status|siker_bek" with NULLs read as empty, so "L||" and "L|Nyomtatható|" can
    // be compared directly; it reads all of mszkifej and relies on the single invoice each row
    // inserts.
    QString header(const WorkDir& dir)
    {
        return dir.scalar(QStringLiteral("SELECT ifnull(LEZARVA,'') || '|' || ifnull(nav_status,'') || '|' || "
                                         "ifnull(siker_bek,'') FROM mszkifej")).toString();
    }

    // "id|result_kod": whether the report row holds the authority's transaction id
    QString row(const WorkDir& dir)
    {
        // The id is checked against the authority's last transaction id, so a stale or foreign id
        // shows as "unknown id" instead of passing as "id".
        const QString id = dir.scalar(QStringLiteral("SELECT ifnull(tranzakction_id,'') FROM nav_online_szamlak WHERE szamlaszam=?"),
                                      {kKey}).toString();
        const QString word = dir.scalar(QStringLiteral("SELECT ifnull(result_kod,'') FROM nav_online_szamlak WHERE szamlaszam=?"),
                                        {kKey}).toString();
        if (!id.isEmpty() && id != authority->lastTransactionId())
            return QStringLiteral("unknown id|") + word;
        return (id.isEmpty() ? QString() : QStringLiteral("id")) + QLatin1Char('|') + word;
    }

private Q_SLOTS:
    // Rows follow three groups: "close" and "voluntary" press the register's buttons, "visit" runs
    // the scheduler on a never submitted row, and "query visit" runs it on a row submitted before.
    void report_data()
    {
        QTest::addColumn<QString>("command");       // close, voluntary, visit (never submitted), query visit (submitted)
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("setup");         // "op:fault", "wrong password", "stopped", "untrusted" or ""
        QTest::addColumn<QString>("status");        // what the status query answers
        QTest::addColumn<QStringList>("requests");  // "op:verdict" as the authority received them
        QTest::addColumn<QString>("after");         // LEZARVA|nav_status|siker_bek, or "unchanged"
        QTest::addColumn<QString>("report");        // id|result_kod
        QTest::addColumn<QStringList>("messages");  // each shown, by its beginning

        // Shapes are stored as int because the column is int; report() casts them back to Shape.
        const int full = int(Shape::Full);
        const int minimal = int(Shape::Minimal);
        const int prefixed = int(Shape::Prefixed);
        // The full successful sequence: token exchange, submission, then status query, all
        // answered OK.
        const QStringList sent{"token:OK", "submit:OK", "query:OK"};
        // Closed, reported with OK, and stamped with the fixed clock's time.
        const QString closedOk = QStringLiteral("L|Beküldve,OK|2019.05.06 10:05:09");
        // Closed but not reported: nav_status stays Nyomtatható and siker_bek empty.
        const QString printable = QStringLiteral("L|Nyomtatható|");

        QTest::newRow("close, full replies: DONE") << "close" << full << "" << "DONE" << sent << closedOk << "id|Rendben"
            << QStringList{kFinished};
        QTest::newRow("close, no optional blocks: DONE") << "close" << minimal << "" << "DONE" << sent << closedOk << "id|Rendben"
            << QStringList{kFinished};
        QTest::newRow("close, prefixed replies: DONE") << "close" << prefixed << "" << "DONE" << sent << closedOk << "id|Rendben"
            << QStringList{kFinished};
        QTest::newRow("close, no optional blocks: RECEIVED") << "close" << minimal << "" << "RECEIVED" << sent << printable
            << "id|Befogadva" << QStringList{kFinished};
        QTest::newRow("close, prefixed: ABORTED") << "close" << prefixed << "" << "ABORTED|ERROR|Hibás adószám" << sent << printable
            << "id|Elutasítva" << QStringList{"Az azonnali elektronikus beküldés befejezõdött, az eredmény: Elutasítva"};
        // When only the status query fails, the invoice is printable, the row holds the
        // transaction id but no result_kod, and the error points to the kept reply file before
        // kFinished is shown.
        QTest::newRow("close, status query: ERROR answer") << "close" << minimal << "query:ErrorStatus" << ""
            << QStringList{"token:OK", "submit:OK", "query:OPERATION_FAILED"} << printable << "id|"
            << QStringList{"500 Internal Server Error ERROR (a teljes válasz: xml_most/2019-00001BSZ/queryinvoicestatus_reply.xml)",
                           kFinished};
        // A wrong password stops at the token exchange, so the report row stays empty on both
        // sides of "|".
        QTest::newRow("close, token refused") << "close" << full << "wrong password" << "" << QStringList{"token:INVALID_SECURITY_USER"}
            << printable << "|"
            << QStringList{notReached("Hibauzenet:400 Bad Request ERROR - INVALID_SECURITY_USER - Helytelen authentikációs adatok")};
        // Without the optional blocks the error text is missing from the reply, so the message
        // names the kept handshake.xml instead.
        QTest::newRow("close, token refused without optional blocks") << "close" << minimal << "wrong password" << ""
            << QStringList{"token:INVALID_SECURITY_USER"} << printable << "|"
            << QStringList{notReached("Hibauzenet:400 Bad Request ERROR (a teljes válasz: xml_most/2019-00001BSZ/handshake.xml)")};
        QTest::newRow("close, token: HTTP 500 with an XML error") << "close" << full << "token:ErrorStatus" << ""
            << QStringList{"token:OPERATION_FAILED"} << printable << "|"
            << QStringList{notReached("Hibauzenet:500 Internal Server Error ERROR - OPERATION_FAILED")};
        QTest::newRow("close, token: HTML page") << "close" << full << "token:HtmlPage" << "" << QStringList{"token:HTML"}
            << printable << "|" << QStringList{notReached("Hibauzenet:503 Service Unavailable <!DOCTYPE html> <html><head>")};
        QTest::newRow("close, token: not XML") << "close" << full << "token:NotXml" << "" << QStringList{"token:NOTXML"}
            << printable << "|" << QStringList{notReached("A NAV válasza nem XML")};
        QTest::newRow("close, token: silent server") << "close" << full << "token:Silent" << "" << QStringList{"token:SILENT"}
            << printable << "|" << QStringList{notReached("Időtúllépés")};
        // With nothing listening no request arrives; "untrusted" below likewise fails before any
        // request is read.
        QTest::newRow("close, refused connection") << "close" << full << "stopped" << "" << QStringList{} << printable << "|"
            << QStringList{notReached("A kapcsolat nem jött létre")};
        QTest::newRow("close, untrusted certificate") << "close" << full << "untrusted" << "" << QStringList{} << printable << "|"
            << QStringList{notReached("Biztonságos (TLS) kapcsolat nem jött létre")};
        // Depth and attribute limits of 32 reject the reply before it is used; each is tried on
        // token, submit and query replies.
        QTest::newRow("close, token nested 100 000 deep") << "close" << full << "token:DeepNesting" << "" << QStringList{"token:DEEP"}
            << printable << "|"
            << QStringList{notReached("A NAV válasza nem a várt szerkezetű: 32 szintnél mélyebben egymásba ágyazott.")};
        // The size limit of 4194304 bytes; report() also checks that no kept file exceeds
        // net::bodyLimit().
        QTest::newRow("close, token past the size limit") << "close" << full << "token:Oversized" << ""
            << QStringList{"token:OVERSIZED"} << printable << "|"
            << QStringList{notReached("A szerver (127.0.0.1) válasza nagyobb, mint 4194304 bájt")};
        QTest::newRow("close, token with 200 000 attributes") << "close" << full << "token:ManyAttributes" << ""
            << QStringList{"token:ATTRIBUTES"} << printable << "|"
            << QStringList{notReached("A NAV válasza nem a várt szerkezetű: egyik eleme több, mint 32 attribútumot tartalmaz.")};
        QTest::newRow("close, submission with 200 000 attributes") << "close" << full << "submit:ManyAttributes" << ""
            << QStringList{"token:OK", "submit:ATTRIBUTES"} << printable << "|"
            << QStringList{notReached("A NAV válasza nem a várt szerkezetű: egyik eleme több, mint 32 attribútumot")};
        QTest::newRow("close, submission: HTTP 500 with an XML error") << "close" << full << "submit:ErrorStatus" << ""
            << QStringList{"token:OK", "submit:OPERATION_FAILED"} << printable << "|"
            << QStringList{notReached("500 Internal Server Error ERROR - OPERATION_FAILED")};
        QTest::newRow("close, submission nested 100 000 deep") << "close" << full << "submit:DeepNesting" << ""
            << QStringList{"token:OK", "submit:DEEP"} << printable << "|"
            << QStringList{notReached("A NAV válasza nem a várt szerkezetű: 32 szintnél")};
        // An HTML page on the query still leaves the transaction id stored from the successful
        // submission.
        QTest::newRow("close, status query: HTML page") << "close" << full << "query:HtmlPage" << ""
            << QStringList{"token:OK", "submit:OK", "query:HTML"} << printable << "id|"
            << QStringList{"503 Service Unavailable <!DOCTYPE html>", kFinished};

        QTest::newRow("voluntary, no optional blocks: DONE") << "voluntary" << minimal << "" << "DONE" << sent << closedOk
            << "id|Rendben" << QStringList{"Az elektronikus beküldés befejezõdött."};
        // A voluntary report that stays PROCESSING leaves nav_status empty, unlike a close, which
        // sets Nyomtatható.
        QTest::newRow("voluntary, prefixed: PROCESSING") << "voluntary" << prefixed << "" << "PROCESSING" << sent << "L||"
            << "id|Feldolgozás alatt"
            << QStringList{"Az elektronikus beküldés nem fejezõdött be rendben, az eredmény: Feldolgozás alatt"};
        QTest::newRow("voluntary, token: silent server") << "voluntary" << full << "token:Silent" << "" << QStringList{"token:SILENT"}
            << "L||" << "|" << QStringList{voluntaryNotReached("Időtúllépés")};

        // A scheduler visit never touches the header ("unchanged"); on success it stores the
        // transaction id but no result_kod, and shows nothing.
        QTest::newRow("visit, no optional blocks: submitted") << "visit" << minimal << "" << "" << QStringList{"token:OK", "submit:OK"}
            << "unchanged" << "id|" << QStringList{};
        QTest::newRow("visit, prefixed: submitted") << "visit" << prefixed << "" << "" << QStringList{"token:OK", "submit:OK"}
            << "unchanged" << "id|" << QStringList{};
        // The failing visit rows expect one message, although report() runs a second visit that
        // repeats the same failure.
        QTest::newRow("visit, token refused: shown once, nothing submitted") << "visit" << full << "wrong password" << ""
            << QStringList{"token:INVALID_SECURITY_USER"} << "unchanged" << "|"
            << QStringList{"Hibauzenet:400 Bad Request ERROR - INVALID_SECURITY_USER"};
        QTest::newRow("visit, token nested 100 000 deep") << "visit" << full << "token:DeepNesting" << ""
            << QStringList{"token:DEEP"} << "unchanged" << "|"
            << QStringList{"A NAV válasza nem a várt szerkezetű: 32 szintnél"};
        QTest::newRow("visit, token past the size limit") << "visit" << full << "token:Oversized" << ""
            << QStringList{"token:OVERSIZED"} << "unchanged" << "|" << QStringList{"A szerver (127.0.0.1) válasza nagyobb"};
        // A query visit sends only the status query, since the row already holds a transaction id.
        QTest::newRow("query visit, no optional blocks: DONE") << "query visit" << minimal << "" << "DONE" << QStringList{"query:OK"}
            << "unchanged" << "id|Rendben" << QStringList{};
        QTest::newRow("query visit, prefixed: ABORTED") << "query visit" << prefixed << "" << "ABORTED|ERROR|Hibás adószám"
            << QStringList{"query:OK"} << "unchanged" << "id|Elutasítva" << QStringList{};
        // A failed query keeps the Befogadva result stored by the earlier submission.
        QTest::newRow("query visit: ERROR answer") << "query visit" << full << "query:ErrorStatus" << ""
            << QStringList{"query:OPERATION_FAILED"} << "unchanged" << "id|Befogadva"
            << QStringList{"500 Internal Server Error ERROR - OPERATION_FAILED - Átmeneti hiba a feldolgozásban"};
        QTest::newRow("query visit: HTML page") << "query visit" << full << "query:HtmlPage" << "" << QStringList{"query:HTML"}
            << "unchanged" << "id|Befogadva" << QStringList{"503 Service Unavailable <!DOCTYPE html>"};
        QTest::newRow("query visit: nested 100 000 deep") << "query visit" << full << "query:DeepNesting" << ""
            << QStringList{"query:DEEP"} << "unchanged" << "id|Befogadva"
            << QStringList{"A NAV válasza nem a várt szerkezetű: 32 szintnél"};
        QTest::newRow("query visit: 200 000 attributes") << "query visit" << full << "query:ManyAttributes" << ""
            << QStringList{"query:ATTRIBUTES"} << "unchanged" << "id|Befogadva"
            << QStringList{"A NAV válasza nem a várt szerkezetű: egyik eleme több, mint 32 attribútumot"};
    }

    // Each row runs in its own work directory and compares requests, header, report row, dialogs
    // and kept files.
    void report()
    {
        QFETCH(QString, command);
        QFETCH(int, shape);
        QFETCH(QString, setup);
        QFETCH(QString, status);
        QFETCH(QStringList, requests);
        QFETCH(QString, after);
        QFETCH(QString, report);
        QFETCH(QStringList, messages);

        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        // Reopens the invoice with a value above the threshold and an empty status, so the close
        // command has something to close and report.
        dir.exec(QStringLiteral("UPDATE mszkifej SET AFA_ERTEK=200000, DATUM='2019-04-29', LEZARVA='', nav_status=''"));
        StandinAuthority::TechnicalUser user = authority->technicalUser();
        // Spoiling the password makes the authority answer INVALID_SECURITY_USER to the token
        // exchange.
        if (setup == QLatin1String("wrong password"))
            user.password += QLatin1Char('x');
        fixtures::insertTechnicalUser(dir, user);

        // A counter of 9 makes the visit the tenth, on which a never submitted row is submitted.
        if (command == QLatin1String("visit")) {
            dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, szamla_valid, szamlalo) VALUES (?, 'Valid', 9)"), {kKey});
        } else if (command == QLatin1String("query visit")) {
            // submitted before, received by the authority
            authority->setInvoiceStatus(QStringLiteral("RECEIVED"));
            // A real submission first, so the row holds the authority's transaction id and
            // Befogadva; then the counter goes to 9 so the visit queries, and dialogs of this step
            // are cleared so they are not counted.
            QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("BSZ"), QString()),
                     QStringLiteral("Befogadva"));
            dir.exec(QStringLiteral("UPDATE nav_online_szamlak SET szamlalo = 9"));
            ui::Dialogs::clearShown();
        }

        authority->setReplyShape(Shape(shape));
        // "ABORTED|ERROR|Hibás adószám" gives three parts; value() yields an empty string for
        // missing parts, so "DONE" gives empty second and third parts and "" gives three empties.
        const QStringList parts = status.split(QLatin1Char('|'));
        authority->setInvoiceStatus(parts.value(0), parts.value(1), parts.value(2));
        static const QHash<QString, Operation> ops{{"token", Operation::TokenExchange},
                                                   {"submit", Operation::ManageInvoice},
                                                   {"query", Operation::QueryInvoiceStatus}};
        static const QHash<QString, Fault> faults{{"ErrorStatus", Fault::ErrorStatus}, {"HtmlPage", Fault::HtmlPage},
                                                  {"NotXml", Fault::NotXml},           {"Silent", Fault::Silent},
                                                  {"DeepNesting", Fault::DeepNesting}, {"Oversized", Fault::Oversized},
                                                  {"ManyAttributes", Fault::ManyAttributes}};
        // Only "op:fault" setups contain a colon; "wrong password", "stopped" and "untrusted" are
        // handled elsewhere.
        if (setup.contains(QLatin1Char(':'))) {
            authority->setFault(ops.value(setup.section(QLatin1Char(':'), 0, 0)), faults.value(setup.section(QLatin1Char(':'), 1)));
            // A silent server is paired with shortTimeoutFor on the same operation, which this row
            // passes before running the command.
            if (setup.endsWith(QLatin1String("Silent")))
                StandinAuthority::shortTimeoutFor(ops.value(setup.section(QLatin1Char(':'), 0, 0)));
        }
        // Started and stopped at once, this authority leaves a URL where nothing listens, which
        // gives a refused connection.
        StandinAuthority closed;
        if (setup == QLatin1String("stopped")) {
            QVERIFY(closed.start());
            closed.stop();
            qputenv("SZAMLAZO_NAV_URL", closed.url().toUtf8());
        } else if (setup == QLatin1String("untrusted")) {
            // A CA file that did not sign the authority's certificate makes the TLS handshake
            // fail.
            qputenv("SZAMLAZO_NAV_CAFILE", authority->otherCaFile().toUtf8());
        }
        const QString headerBefore = header(dir);
        // Requests are counted from here, so earlier rows' requests to the shared authority are
        // not compared.
        const int before = authority->received().size();

        if (command == QLatin1String("close") || command == QLatin1String("voluntary")) {
            // the register's own buttons
            Teladasok reg;
            // The button acts on the current record, so the invoice must be selected first.
            QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2019-00001")));
            // One scripted "yes" answers the question asked before reporting; pendingAfter zero
            // proves it was asked and used.
            ui::Dialogs::script({true});
            QTest::mouseClick(child<QPushButton>(&reg, command == QLatin1String("close") ? "BitBtn9" : "BitBtn_onkent"),
                              Qt::LeftButton);
            QCOMPARE(ui::Dialogs::pendingAnswers(), 0);
        } else {
            // The scheduler runs in silent mode, and its timer must stay active after every visit,
            // even a failing one.
            shell::globals().silent_mode = true;
            Tnavonline_utemezo w;
            w.exchangePauseMs = 0;
            w.Timer1Timer();
            QVERIFY(w.Timer1->isActive());
            if (!messages.isEmpty())
                QVERIFY(w.lastError().contains(messages.last()));
            // the same failure at the next try is not shown again
            dir.exec(QStringLiteral("UPDATE nav_online_szamlak SET szamlalo = 9"));
            const int shownBefore = ui::Dialogs::shown().size();
            // Skipped for a silent server, which would cost a second time-out; when run, the
            // expected requests double because the second visit sends the same ones.
            if (!messages.isEmpty() && !setup.endsWith(QLatin1String("Silent"))) {
                w.Timer1Timer();
                QCOMPARE(ui::Dialogs::shown().size(), shownBefore);
                requests += requests;
            }
        }
        QStringList got;
        // Waits until the expected number of requests has arrived; each request must have passed
        // the authority's schema check, and its path is printed if not.
        for (const auto& r : authority->awaitReceived(before, requests.size())) {
            got << operationName(r.operation) + QLatin1Char(':') + r.verdict;
            QVERIFY2(r.schemaValid, qPrintable(r.path));
        }
        QCOMPARE(got, requests);
        // with a silent server the user waits for one time-out, not two
        if (setup.endsWith(QLatin1String("Silent")))
            QCOMPARE(got.filter(QStringLiteral(":SILENT")).size(), 1);
        // "unchanged" means the header read before the command.
        QCOMPARE(header(dir), after == QLatin1String("unchanged") ? headerBefore : after);
        QCOMPARE(row(dir), report);

        QStringList shown = ui::Dialogs::shown();
        // The first dialog of a button command is the scripted question, not a result.
        if (command == QLatin1String("close") || command == QLatin1String("voluntary"))
            shown.removeFirst();    // the question asked before
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            // Each message is compared by its start; its length stays under 700, so a long server
            // reply is cut.
            QVERIFY2(shown.at(i).startsWith(messages.at(i)), qPrintable(shown.at(i)));
            // a server's reply is never shown whole
            QVERIFY2(shown.at(i).size() < 700, qPrintable(shown.at(i).left(700)));
            if (messages.at(i).startsWith(QLatin1String("A számla lezárva")) || messages.at(i).startsWith(QLatin1String("A számla online")))
                QVERIFY(shown.at(i).endsWith(kRetry));
        }

        // the replies are kept as received; those of a working authority are valid in every shape
        const QString folder = dir.file(QStringLiteral("xml_most/2019-00001BSZ/"));
        // The xml_most folder must have no group or other permission bits, since 0x0077 covers
        // exactly those.
        QCOMPARE(QFile::permissions(dir.file(QStringLiteral("xml_most"))) & 0x0077, QFileDevice::Permissions());
        // Only rows without a fault validate the kept replies against invoiceApi.xsd; a file the
        // command never wrote is skipped.
        if (setup.isEmpty()) {
            for (const char* name : {"handshake.xml", "manageinvoice_reply.xml", "queryinvoicestatus_reply.xml"}) {
                const QString file = folder + QString::fromLatin1(name);
                if (QFile::exists(file))
                    QCOMPARE(fixtures::schemaProblems(file, QStringLiteral("invoiceApi.xsd")), QString());
            }
        }
        // Every kept file, faulty or not, stays within the body limit.
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            QVERIFY2(file.size() <= net::bodyLimit(), qPrintable(file.fileName()));
    }
};

QTEST_MAIN(TestReporting)
#include "test_reporting.moc"
