#include "support/online_fixtures.h"
#include "support/standin_authority.h"
#include "support/workdir.h"

#include "net/https.h"
#include "shell/globals.h"
#include "shell/navonline.h"
#include "shell/onlineclient.h"
#include "shell/tdolgozom.h"
#include "taxreport/registerwindows.h"
#include "taxreport/tfnavonline_indy.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QDirIterator>
#include <QLabel>
#include <QtTest>

using Fault = StandinAuthority::Fault;
using Operation = StandinAuthority::Operation;
using Shape = StandinAuthority::ReplyShape;

namespace {

// Reads one column of the report row of the forint invoice, whose key is the number and the series
// joined by a slash; the column name is spliced into the SQL, so only the literal column names of
// these tests go in.
QString rowText(const WorkDir& dir, const QString& column)
{
    return dir.scalar(QStringLiteral("SELECT %1 FROM nav_online_szamlak WHERE szamlaszam = '2019-00001/BSZ'").arg(column)).toString();
}

// A file that cannot be opened reads as an empty array, so a content check on a missing file
// compares against nothing instead of failing to run.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The real client, with the working box's step label read at each call of the send operation.
class LabelRecorder final : public shell::OnlineClient {
public:
    // Takes ownership of the real client; the label list is only pointed to and must outlive the
    // recorder.
    LabelRecorder(std::unique_ptr<shell::OnlineClient> real, QStringList* labels) : m_real(std::move(real)), m_labels(labels) {}
    // Each of the five step calls, positionOn and the four clicks, records the label before
    // forwarding, so the label is the one the step starts under.
    bool positionOn(const QString& n, const QString& s) override { note(); return m_real->positionOn(n, s); }
    void BitBtn_szamla_osszerakasa_xmlbeClick() override { note(); m_real->BitBtn_szamla_osszerakasa_xmlbeClick(); }
    void PngBitBtn_tokenexchangeClick() override { note(); m_real->PngBitBtn_tokenexchangeClick(); }
    void BitBtn_manageInvoiceClick() override { note(); m_real->BitBtn_manageInvoiceClick(); }
    void BitBtn_QueryInvoiceStatusClick() override { note(); m_real->BitBtn_QueryInvoiceStatusClick(); }
    // Queries and holdMessages forward without recording, so only the five steps add entries to
    // the list.
    QString invoiceValidity() override { return m_real->invoiceValidity(); }
    void markClosed(const QString& t) override { m_real->markClosed(t); }
    QString statusWord() override { return m_real->statusWord(); }
    bool tokenReady() override { return m_real->tokenReady(); }
    bool submitted() override { return m_real->submitted(); }
    QString lastProblem() override { return m_real->lastProblem(); }
    void holdMessages(bool hold) override { m_real->holdMessages(hold); }

private:
    // Reads the QLabel named mitcsinalok inside the global dolgozom box; a step made while the box
    // is not visible gets " (hidden)" appended, which makes it differ from the expected labels.
    void note()
    {
        *m_labels << child<QLabel>(dolgozom, "mitcsinalok")->text() + (dolgozom->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    }
    std::unique_ptr<shell::OnlineClient> m_real;
    QStringList* m_labels;
};

} // namespace

class TestNavOnline : public fixtures::OnlineTest {
    Q_OBJECT

public:
    // The fixture's fixed local time is the closing time every report stores and the source of the
    // request stamps checked below.
    TestNavOnline() : OnlineTest(QDateTime(QDate(2019, 4, 29), QTime(10, 5, 9))) {}

private:
    void cleanupCase() override
    {
        taxreport::registerWindows();
    }

    // A working directory with the forint invoice and the technical user the stand-in knows.
    void prepare(const WorkDir& dir, const QString& credentials = QStringLiteral("right"))
    {
        // The invoice always goes in; the technical user differs by the credentials argument.
        fixtures::insertForintInvoice(dir);
        StandinAuthority::TechnicalUser user = authority->technicalUser();
        if (credentials == QLatin1String("wrong password"))
            user.password += QLatin1Char('x');
        else if (credentials == QLatin1String("wrong exchange key"))
            user.exchangeKey = QStringLiteral("0000000000000000");
        if (credentials != QLatin1String("none"))
            fixtures::insertTechnicalUser(dir, user);
    }

private slots:
    // One report from start to end, by what the authority answers and how the client is set up.
    // The failures of the token and the submission are not shown but kept for the caller's
    // message; without a token nothing more is sent.
    void send_data()
    {
        QTest::addColumn<QString>("credentials");
        QTest::addColumn<int>("faultAt");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<QString>("resultMessage");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("problem");
        // faultAt of -1 means no fault is set; otherwise it and fault are the integer values of an
        // Operation and a Fault.
        const int none = -1;
        const int token = int(Operation::TokenExchange);
        const int submit = int(Operation::ManageInvoice);
        const int query = int(Operation::QueryInvoiceStatus);
        // A full report makes three requests, token exchange, submission and status query, each
        // answered OK here.
        const QStringList ok3{"OK", "OK", "OK"};

        QTest::newRow("accepted: Rendben") << "right" << none << 0 << "" << "running" << false
            << "Rendben" << ok3 << true << "" << QStringList{} << "";
        QTest::newRow("accepted with a warning") << "right" << none << 0 << "DONE|WARN|A vevő címe hiányos" << "running" << false
            << "Rendben" << ok3 << true << "A vevő címe hiányos" << QStringList{} << "";
        QTest::newRow("ABORTED: Elutasítva") << "right" << none << 0 << "ABORTED|ERROR|Hibás adószám" << "running" << false
            << "Elutasítva" << ok3 << true << "Hibás adószám" << QStringList{} << "";
        QTest::newRow("ERROR: Hiba!") << "right" << none << 0 << "ERROR|ERROR|Feldolgozási hiba" << "running" << false
            << "Hiba!" << ok3 << true << "Feldolgozási hiba" << QStringList{} << "";
        QTest::newRow("still processing") << "right" << none << 0 << "PROCESSING" << "running" << false
            << "Feldolgozás alatt" << ok3 << true << "" << QStringList{} << "";
        // The refused token exchange is the only request: no submission follows, the row gets no
        // transaction id, and the message names the handshake.xml file that keeps the whole reply.
        QTest::newRow("token exchange refused: wrong password") << "wrong password" << none << 0 << "" << "running" << false
            << "" << QStringList{"INVALID_SECURITY_USER"} << false << "" << QStringList{}
            << "Hibauzenet:400 Bad Request ERROR - INVALID_SECURITY_USER - Helytelen authentikációs adatok (a teljes válasz: xml_most/2019-00001BSZ/handshake.xml)";
        QTest::newRow("no technical user: nothing sent") << "none" << none << 0 << "" << "running" << false
            << "" << QStringList{} << false << "" << QStringList{}
            << "A NAV online kapcsolat technikai felhasználójának adatai nincsenek beállítva";
        QTest::newRow("token that the exchange key does not decode: no submission") << "wrong exchange key" << none << 0 << ""
            << "running" << false << "" << QStringList{"OK"} << false << "" << QStringList{}
            << "A NAV által küldött cseretoken nem fejthetõ vissza a tárolt XML cserekulccsal.";
        QTest::newRow("token exchange: error status with the XML answer") << "right" << token << int(Fault::ErrorStatus) << ""
            << "running" << false << "" << QStringList{"OPERATION_FAILED"} << false << "" << QStringList{}
            << "Hibauzenet:500 Internal Server Error ERROR - OPERATION_FAILED";
        QTest::newRow("token exchange: not XML") << "right" << token << int(Fault::NotXml) << "" << "running" << false
            << "" << QStringList{"NOTXML"} << false << "" << QStringList{} << "A NAV válasza nem XML";
        QTest::newRow("submission: not XML") << "right" << submit << int(Fault::NotXml) << "" << "running" << false
            << "" << QStringList{"OK", "NOTXML"} << false << "" << QStringList{} << "A NAV válasza nem XML";
        QTest::newRow("submission: HTML error page") << "right" << submit << int(Fault::HtmlPage) << "" << "running" << false
            << "" << QStringList{"OK", "HTML"} << false << "" << QStringList{} << "503 Service Unavailable <!DOCTYPE html>";
        // Once the submission is accepted, a failing status query is shown as a dialog instead of
        // being kept as the problem, and the transaction id stays stored.
        QTest::newRow("status query: HTML error page") << "right" << query << int(Fault::HtmlPage) << "" << "running" << false
            << "" << QStringList{"OK", "OK", "HTML"} << true << "" << QStringList{"503 Service Unavailable <!DOCTYPE html>"} << "";
        // Even in silent mode the time-out of the status query still shows one dialog.
        QTest::newRow("status query: silent server, silent mode") << "right" << query << int(Fault::Silent) << "" << "running"
            << true << "" << QStringList{"OK", "OK", "SILENT"} << true << "" << QStringList{"Időtúllépés"} << "";
        QTest::newRow("token exchange: silent server, one time-out") << "right" << token << int(Fault::Silent) << "" << "running"
            << false << "" << QStringList{"SILENT"} << false << "" << QStringList{} << "Időtúllépés";
        // With silent mode on, the refused token exchange is still kept as the problem, not shown.
        QTest::newRow("silent mode") << "wrong password" << none << 0 << "" << "running" << true
            << "" << QStringList{"INVALID_SECURITY_USER"} << false << "" << QStringList{} << "Hibauzenet:400 Bad Request";
        QTest::newRow("connection refused") << "right" << none << 0 << "" << "stopped" << false
            << "" << QStringList{} << false << "" << QStringList{} << "A kapcsolat nem jött létre";
        QTest::newRow("certificate not trusted") << "right" << none << 0 << "" << "untrusted" << false
            << "" << QStringList{} << false << "" << QStringList{} << "Biztonságos (TLS) kapcsolat nem jött létre";
    }

    void send()
    {
        QFETCH(QString, credentials);
        QFETCH(int, faultAt);
        QFETCH(int, fault);
        QFETCH(QString, status);
        QFETCH(QString, server);
        QFETCH(bool, silent);
        QFETCH(QString, result);
        QFETCH(QStringList, answers);
        QFETCH(bool, transaction);
        QFETCH(QString, resultMessage);
        QFETCH(QStringList, shown);
        QFETCH(QString, problem);
        // A fault applies only to the operation named by faultAt; Silent rows also call
        // shortTimeoutFor for that operation.
        if (faultAt >= 0)
            authority->setFault(Operation(faultAt), Fault(fault));
        if (fault == int(Fault::Silent))
            StandinAuthority::shortTimeoutFor(Operation(faultAt));
        // "DONE|WARN|A vevő címe hiányos" gives the three parts DONE, WARN and the text;
        // "PROCESSING" gives PROCESSING and two empty parts, since value() returns an empty string
        // past the end.
        const QStringList parts = status.split(QLatin1Char('|'));
        authority->setInvoiceStatus(parts.value(0), parts.value(1), parts.value(2));
        StandinAuthority closed;
        if (server == QLatin1String("stopped")) {
            QVERIFY(closed.start());
            closed.stop();
            qputenv("SZAMLAZO_NAV_URL", closed.url().toUtf8());
        } else if (server == QLatin1String("untrusted")) {
            qputenv("SZAMLAZO_NAV_CAFILE", authority->otherCaFile().toUtf8());
        }

        // the same with every optional element of the replies and without any
        for (const Shape shape : {Shape::Full, Shape::Minimal}) {
            const bool minimal = shape == Shape::Minimal;
            authority->setReplyShape(shape);
            ui::Dialogs::clearShown();
            WorkDir dir;
            prepare(dir, credentials);
            shell::globals().silent_mode = silent;
            // Counting from here keeps requests of the previous reply shape out of this pass's
            // verdicts.
            const int before = authority->received().size();

            // An empty third argument; acceptedReport passes a time instead.
            QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("BSZ"), QString()), result);

            // Waits for as many new requests as there are expected verdicts; rows with no verdicts
            // expect none to arrive.
            const QList<StandinAuthority::Received> got = authority->awaitReceived(before, answers.size());
            QStringList verdicts;
            for (const auto& r : got) {
                verdicts << r.verdict;
                // every request that went out passes the authority's schema
                QVERIFY2(r.schemaValid, qPrintable(r.path));
            }
            QCOMPARE(verdicts, answers);

            // Every row stores the invoice as valid and closed at the fixed time, even where
            // nothing is sent, so closing comes before any contact with the authority.
            QCOMPARE(rowText(dir, QStringLiteral("szamla_valid")), QStringLiteral("Valid"));
            QCOMPARE(rowText(dir, QStringLiteral("lezaras_idopontja")), QStringLiteral("2019.04.29. 10:05:09"));
            QCOMPARE(rowText(dir, QStringLiteral("result_kod")), result);
            QCOMPARE(rowText(dir, QStringLiteral("result_message")), resultMessage);
            QCOMPARE(!rowText(dir, QStringLiteral("tranzakction_id")).isEmpty(), transaction);
            if (transaction)
                QCOMPARE(rowText(dir, QStringLiteral("tranzakction_id")), authority->lastTransactionId());
            QCOMPARE(shell::lastSendReport().submitted, transaction);
            // an error answer without its optional code and message names only its result
            const QString expected = minimal ? problem.section(QStringLiteral(" - "), 0, 0) : problem;
            const QString told = shell::lastSendReport().problem;
            // startsWith lets the kept message carry more after the expected text, while an empty
            // expectation requires nothing to be kept.
            QVERIFY2(expected.isEmpty() ? told.isEmpty() : told.startsWith(expected), qPrintable(told));

            const QStringList seen = ui::Dialogs::shown();
            // Same count of dialogs and, in order, each starting with the expected text.
            QCOMPARE(seen.size(), shown.size());
            for (int i = 0; i < shown.size(); ++i)
                QVERIFY2(seen.at(i).startsWith(shown.at(i)), qPrintable(seen.at(i)));
            QVERIFY(!box()->isVisible());
        }
    }

    // The accepted report in detail: every step stored in the row, every file in the work folder,
    // and no secret anywhere but in the protocol's hashes.
    void acceptedReport()
    {
        WorkDir dir;
        prepare(dir);
        // The time passed in is not what the row stores as the start of the sending; that comes
        // from the fixed clock, as checked below.
        QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("BSZ"), QStringLiteral("2019.04.29 10:05:00")),
                 QStringLiteral("Rendben"));
        QCOMPARE(dir.count(QStringLiteral("nav_online_szamlak")), 1);
        // The fixed local time at UTC+2 is written in UTC with milliseconds: 10:05:09 local
        // becomes 08:05:09.000Z.
        QCOMPARE(rowText(dir, QStringLiteral("timestamp")), QStringLiteral("2019-04-29T08:05:09.000Z"));
        QCOMPARE(rowText(dir, QStringLiteral("requestid")), QStringLiteral("RIA902716908050"));
        // The encoded token as received: 64 bytes in base64 take 22 groups of four, 88 characters.
        QCOMPARE(rowText(dir, QStringLiteral("tokenexchange")).size(), 88);
        QCOMPARE(rowText(dir, QStringLiteral("live_connect_start")), QStringLiteral("2019-04-29T10:05:09.490+02:00"));
        QCOMPARE(rowText(dir, QStringLiteral("live_connect_end")), QStringLiteral("2019-04-29T10:10:09.490+02:00"));
        QCOMPARE(rowText(dir, QStringLiteral("bekuldes_kezdete")), QStringLiteral("2019.04.29. 10:05:09"));
        QCOMPARE(rowText(dir, QStringLiteral("last_result_time")), QStringLiteral("2019.04.29. 10:05:09"));
        QCOMPARE(rowText(dir, QStringLiteral("avkod")), QStringLiteral("00001"));

        // The work folder is named by the number and series with the slash dropped.
        const QString folder = dir.file(QStringLiteral("xml_most/2019-00001BSZ/"));
        // the authority received exactly the document in the work folder
        QCOMPARE(authority->lastInvoice(), readAll(folder + QStringLiteral("szamla.xml")));
        // Every work file must be closed to group and others, for reading as well as writing.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        const StandinAuthority::TechnicalUser user = authority->technicalUser();
        for (const char* name : {"szamla.xml", "szamla_base64_encode.txt", "tokenexchange.xml", "handshake.xml",
                                 "manageinvoice.xml", "manageinvoice_reply.xml", "queryinvoicestatus.xml",
                                 "queryinvoicestatus_reply.xml"}) {
            const QString path = folder + QString::fromLatin1(name);
            QVERIFY2(QFile::exists(path), name);
            QVERIFY2(!(QFile::permissions(path) & others), name);
            const QByteArray content = readAll(path);
            // The password and the signing key may appear in no work file in plain form, the
            // replies included.
            QVERIFY2(!content.contains(user.password.toUtf8()) && !content.contains(user.signKey.toUtf8()), name);
        }
        // the replies are kept as the authority sent them
        QVERIFY(readAll(folder + QStringLiteral("handshake.xml")).startsWith("<?xml"));
        // The status reply holds DONE, the status behind "Rendben".
        QVERIFY(readAll(folder + QStringLiteral("queryinvoicestatus_reply.xml")).contains("<invoiceStatus>DONE</invoiceStatus>"));
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    void workingBoxSteps()
    {
        WorkDir dir;
        prepare(dir);
        QStringList labels;
        // the real client behind a recorder
        taxreport::registerWindows();
        // The real client is created before the factory is replaced; the shared holder lets the
        // copyable lambda move it out on its first call, which is enough for the single report
        // made here.
        auto real = std::make_shared<std::unique_ptr<shell::OnlineClient>>(shell::createOnlineClient());
        shell::setOnlineClientFactory([&labels, real] { return std::make_unique<LabelRecorder>(std::move(*real), &labels); });
        QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("BSZ"), QString()), QStringLiteral("Rendben"));
        // Five labels, one per step call, in order, none marked hidden: the box is visible through
        // every step.
        QCOMPARE(labels, (QStringList{"1/5 Beküldés előkészítése...", "2/5 Számla tartalmi ellenőrzése( Validálás)...",
                                      "3/5 Kapcsolatfelvétel a NAV szerverével...", "4/5 Számla elektronikus beküldése..",
                                      "5/5 Várakozás a NAV feldolgozás eredményére..."}));
        // After the last step the box is hidden again.
        QVERIFY(!box()->isVisible());
    }

    // An invalid document stops the report before anything goes to the authority.
    void invalidDocument()
    {
        WorkDir dir;
        prepare(dir);
        // A blank postal code for every customer makes the invoice fail the schema check turned on
        // next.
        dir.exec(QStringLiteral("UPDATE ugyfelek SET IRSZAM = ''"));
        fixtures::enableSchemaCheck(dir.path());
        ui::ProcessRunner::record(false);
        const int before = authority->received().size();
        QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("BSZ"), QString()), QStringLiteral("Hibás"));
        const QStringList shown = ui::Dialogs::shown();
        QCOMPARE(shown.size(), 2);
        // The first dialog is the validator's output, which ends with "fails to validate" followed
        // by a line feed and a carriage return.
        QVERIFY(shown.at(0).endsWith(QStringLiteral("fails to validate\n\r")));
        QCOMPARE(shown.at(1), QStringLiteral("Lezárás, beküldés megszakítva mert a számla formailag hibás."));
        // The row is marked invalid and no closing time is stored.
        QCOMPARE(rowText(dir, QStringLiteral("szamla_valid")), QStringLiteral("Hibás!"));
        QVERIFY(rowText(dir, QStringLiteral("lezaras_idopontja")).isEmpty());

        // the submission of a document that is not valid writes its request and sends nothing
        TFnavonline_indy client;
        // Driving the submission step by hand on the same invoice.
        QVERIFY(client.locateInvoice(QStringLiteral("2019-00001"), QStringLiteral("BSZ")));
        client.BitBtn_manageInvoiceClick();
        QVERIFY(QFile::exists(dir.file(QStringLiteral("xml_most/2019-00001BSZ/manageinvoice.xml"))));
        // The request file is still written, but the received count is unchanged.
        QCOMPARE(authority->received().size(), before);
        QVERIFY(!box()->isVisible());
    }

    // A second report reuses the row; the foreign series has its own key, without the site code.
    void reportsAgain()
    {
        WorkDir dir;
        prepare(dir);
        fixtures::insertForeignInvoice(dir);
        // A site code is set so that the foreign row's key can be checked not to include it.
        shell::globals().site_code = QStringLiteral("02");
        QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("BSZ"), QString()), QStringLiteral("Rendben"));
        const QString first = rowText(dir, QStringLiteral("tranzakction_id"));
        QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("BSZ"), QString()), QStringLiteral("Rendben"));
        // The second report of the same invoice updates its row instead of adding one, and stores
        // a new transaction id.
        QCOMPARE(dir.count(QStringLiteral("nav_online_szamlak")), 1);
        QVERIFY(rowText(dir, QStringLiteral("tranzakction_id")) != first);
        // The foreign series gets a row of its own, keyed only by number and series.
        QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("DEV"), QString()), QStringLiteral("Rendben"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT group_concat(szamlaszam, ' ') FROM nav_online_szamlak")).toString(),
                 QStringLiteral("2019-00001/BSZ 2019-00001/DEV"));
        // The foreign invoice's document passes the invoice data schema.
        QCOMPARE(fixtures::schemaProblems(dir.file(QStringLiteral("xml_most/2019-00001DEV/szamla.xml")), QStringLiteral("invoiceData.xsd")),
                 QString());
    }
};

QTEST_MAIN(TestNavOnline)
#include "test_navonline.moc"
