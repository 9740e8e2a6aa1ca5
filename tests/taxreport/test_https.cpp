/*
 * Exercises net::post and net::effectiveUrl against one StandinAuthority TLS server, which is
 * started once for the whole run. Each test points the client at that server through the
 * SZAMLAZO_NAV_URL and SZAMLAZO_NAV_CAFILE environment variables. It then sets a fault, delay or
 * keep-alive on the server before posting. cleanup restores the time-out, unsets both variables
 * and resets the token-exchange fault and keep-alive, so every test starts from the same state.
 * Results are read from the Reply's outcome, status, body, error and tooLarge fields.
 */
#include "support/standin_authority.h"

#include "net/https.h"

#include <QtTest>

using Fault = StandinAuthority::Fault;
using Operation = StandinAuthority::Operation;

// The transport alone, against the stand-in over real TLS on 127.0.0.1.
class TestHttps : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinAuthority> authority;

private slots:
    void initTestCase()
    {
        // One server serves every test, so its connection count and any connection it keeps carry
        // over from test to test; keptConnections allows for that.
        authority = std::make_unique<StandinAuthority>();
        // If the server cannot start, its own error text becomes the failure message.
        QVERIFY2(authority->start(), qPrintable(authority->lastError()));
    }

    void cleanup()
    {
        // Reset after each test because post and bodyLimit change the module-wide time-out; rows
        // that need no time-out use the same 60000 ms.
        net::setTimeout(60000);
        // Unset after each test, so a row that sets no replacement or no CA file really runs
        // without one, as the empty-replacement and system-certificates rows need.
        qunsetenv("SZAMLAZO_NAV_URL");
        qunsetenv("SZAMLAZO_NAV_CAFILE");
        // Only the token-exchange operation is faulted in these tests, so resetting it and
        // keep-alive returns the server to plain answers.
        authority->setFault(Operation::TokenExchange, Fault::None);
        authority->setKeepAlive(true);
    }

    void cleanupTestCase()
    {
        authority.reset();
    }

    void authorityHosts_data()
    {
        // An empty replacement means the variable stays unset; the rows expect only the two
        // authority hosts to be swapped for the replacement with their paths kept, while any other
        // host is left as given.
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("effective");
        QTest::newRow("test host replaced") << "https://127.0.0.1:8443" << "https://api-test.onlineszamla.nav.gov.hu/invoiceService/tokenExchange"
                                            << "https://127.0.0.1:8443/invoiceService/tokenExchange";
        QTest::newRow("production host replaced") << "https://127.0.0.1:8443" << "https://api.onlineszamla.nav.gov.hu/invoiceService/manageInvoice"
                                                  << "https://127.0.0.1:8443/invoiceService/manageInvoice";
        QTest::newRow("no replacement") << "" << "https://api.onlineszamla.nav.gov.hu/invoiceService/manageInvoice"
                                        << "https://api.onlineszamla.nav.gov.hu/invoiceService/manageInvoice";
        QTest::newRow("other hosts stay") << "https://127.0.0.1:8443" << "https://example.org/x" << "https://example.org/x";
    }

    void authorityHosts()
    {
        QFETCH(QString, replacement);
        QFETCH(QString, url);
        QFETCH(QString, effective);
        // With no replacement the variable is still unset from cleanup, so effectiveUrl must
        // return the URL unchanged.
        if (!replacement.isEmpty())
            qputenv("SZAMLAZO_NAV_URL", replacement.toUtf8());
        QCOMPARE(net::effectiveUrl(QUrl(url)).toString(), effective);
    }

    // What comes back from a POST, by what the server does and whom the client trusts.
    void post_data()
    {
        // trust chooses the CA file the client gets: 'ca' is the server's own, 'other' is an
        // unrelated one, 'missing' is a path that does not exist, and empty sets none, so only
        // system certificates apply.
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("trust");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Outcomes travel through the table as ints and are compared by value against
        // int(reply.outcome).
        const int ok = int(net::Reply::Outcome::Ok);
        const int httpError = int(net::Reply::Outcome::HttpError);
        const int failed = int(net::Reply::Outcome::Failed);
        QTest::newRow("error status keeps its body") << int(Fault::None) << 0 << "ca" << 60000 << httpError << 400 << "SCHEMA_VIOLATION";
        QTest::newRow("HTML page") << int(Fault::HtmlPage) << 0 << "ca" << 60000 << httpError << 503 << "<html>";
        QTest::newRow("success status, any body") << int(Fault::NotXml) << 0 << "ca" << 60000 << ok << 200 << "maintenance";
        // A 300 ms delay under a 60000 ms time-out still yields the whole 503 page, while the
        // silent row's 700 ms time-out turns no answer into Failed with status 0.
        QTest::newRow("slow but within the time-out") << int(Fault::HtmlPage) << 300 << "ca" << 60000 << httpError << 503 << "<html>";
        QTest::newRow("silent: time-out") << int(Fault::Silent) << 0 << "ca" << 700 << failed << 0 << "Időtúllépés";
        // Both TLS rows expect status 0, because the handshake fails before any HTTP reply exists.
        QTest::newRow("certificate of an unknown CA") << int(Fault::None) << 0 << "other" << 60000 << failed << 0 << "TLS";
        QTest::newRow("system certificates only") << int(Fault::None) << 0 << "" << 60000 << failed << 0 << "TLS";
        QTest::newRow("CA file missing") << int(Fault::None) << 0 << "missing" << 60000 << failed << 0 << "tanúsítvány";
    }

    void post()
    {
        QFETCH(int, fault);
        QFETCH(int, delayMs);
        QFETCH(QString, trust);
        QFETCH(int, timeoutMs);
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(QString, text);
        // The fault is set before the request, so the server answers this very POST with it.
        authority->setFault(Operation::TokenExchange, Fault(fault), delayMs);
        // Every request names the test authority host, so this redirects it to the local server.
        qputenv("SZAMLAZO_NAV_URL", authority->url().toUtf8());
        if (trust == QLatin1String("ca"))
            qputenv("SZAMLAZO_NAV_CAFILE", authority->caFile().toUtf8());
        else if (trust == QLatin1String("other"))
            qputenv("SZAMLAZO_NAV_CAFILE", authority->otherCaFile().toUtf8());
        else if (trust == QLatin1String("missing"))
            qputenv("SZAMLAZO_NAV_CAFILE", "/nonexistent/ca.pem");
        net::setTimeout(timeoutMs);
        // The body is not a real request; the server's answer depends on the fault alone.
        const net::Reply reply = net::post(QUrl(QStringLiteral("https://api-test.onlineszamla.nav.gov.hu/invoiceService/tokenExchange")),
                                           "<not-a-request/>", {{"Content-Type", "application/xml;charset=UTF-8"}});
        QCOMPARE(int(reply.outcome), outcome);
        QCOMPARE(reply.status, status);
        // A Failed reply carries its text in error, and any other reply in body, so the expected
        // fragment is looked for in the matching place.
        const QString seen = reply.outcome == net::Reply::Outcome::Failed ? reply.error : QString::fromUtf8(reply.body);
        QVERIFY2(seen.contains(text), qPrintable(seen));
    }

    // Connections are kept from one request to the next only while the trusted certificates stay
    // the same: a CA file rewritten in place is trusted as it now reads.
    void trustFollowsTheCaFile()
    {
        QTemporaryDir dir;
        const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
        // Copies the given CA over caFile in place, then sets its modification time secondsLater
        // ahead, so every rewrite carries a different time even within one second.
        const auto writeCa = [&](const QString& from, int secondsLater) {
            QFile in(from);
            QFile out(caFile);
            QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(out.write(in.readAll()) > 0);
            out.close();
            // a time of its own, however fast the rewrite
            QVERIFY(out.open(QIODevice::ReadWrite));
            QVERIFY(out.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime));
        };
        authority->setFault(Operation::TokenExchange, Fault::NotXml);      // 200: a reply that keeps its connection
        qputenv("SZAMLAZO_NAV_URL", authority->url().toUtf8());
        qputenv("SZAMLAZO_NAV_CAFILE", caFile.toUtf8());
        const auto post = [] {
            return net::post(QUrl(QStringLiteral("https://api-test.onlineszamla.nav.gov.hu/invoiceService/tokenExchange")),
                             "<not-a-request/>", {{"Content-Type", "application/xml;charset=UTF-8"}});
        };
        // The steps are: trusted, trusted again on the kept connection, an unrelated CA that must
        // fail the handshake, then the first CA trusted once more, so the failed step is not
        // remembered either.
        const struct {
            const char* ca;
            bool trusted;
        } steps[] = {{"ca", true}, {"ca", true}, {"other", false}, {"ca", true}};
        int n = 0;
        for (const auto& step : steps) {
            // n runs from 1 to 4, giving times 10, 20, 30 and 40 seconds ahead, each one later
            // than the one before.
            writeCa(QLatin1String(step.ca) == QLatin1String("ca") ? authority->caFile() : authority->otherCaFile(), 10 * ++n);
            const net::Reply reply = post();
            // An untrusted step must give status 0, not a 200 sent over the connection the
            // previous step kept.
            QVERIFY2(reply.status == (step.trusted ? 200 : 0), qPrintable(QStringLiteral("step %1: %2").arg(n).arg(reply.error)));
            if (!step.trusted)
                QVERIFY2(reply.error.contains(QStringLiteral("TLS")), qPrintable(reply.error));
        }
    }

    // Requests in a row share a connection while the server keeps it open, and each takes a new
    // one when the server closes it after its answer.
    void keptConnections_data()
    {
        // fewest and most bound the new connections over three requests. With keep-alive the count
        // is 0 if a connection kept from an earlier test is reused, otherwise 1. Without
        // keep-alive it is 2 or 3.
        QTest::addColumn<bool>("keepAlive");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::newRow("kept by the server") << true << 0 << 1;
        QTest::newRow("closed after each answer") << false << 2 << 3;   // the first may go on one kept before
    }

    void keptConnections()
    {
        QFETCH(bool, keepAlive);
        QFETCH(int, fewest);
        QFETCH(int, most);
        authority->setKeepAlive(keepAlive);
        authority->setFault(Operation::TokenExchange, Fault::NotXml);      // 200 with a body
        qputenv("SZAMLAZO_NAV_URL", authority->url().toUtf8());
        qputenv("SZAMLAZO_NAV_CAFILE", authority->caFile().toUtf8());
        // Counted as a difference because the shared server's total includes the connections of
        // earlier tests.
        const int before = authority->connectionCount();
        for (int i = 0; i < 3; ++i) {
            const net::Reply reply = net::post(QUrl(QStringLiteral("https://api-test.onlineszamla.nav.gov.hu/invoiceService/tokenExchange")),
                                               "<not-a-request/>", {{"Content-Type", "application/xml;charset=UTF-8"}});
            QVERIFY2(reply.status == 200, qPrintable(QStringLiteral("request %1: %2").arg(i + 1).arg(reply.error)));
        }
        const int taken = authority->connectionCount() - before;
        QVERIFY2(taken >= fewest && taken <= most, qPrintable(QStringLiteral("%1 connections").arg(taken)));
    }

    // A body past the limit is not read on: announced by its length, or only counted as it comes.
    void bodyLimit_data()
    {
        // A limit of 0 selects the default limit.
        QTest::addColumn<int>("fault");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("announced length over the limit") << int(Fault::HtmlPage) << qint64(100) << true;
        QTest::newRow("announced length within the limit") << int(Fault::HtmlPage) << qint64(100000) << false;
        QTest::newRow("unannounced body over the default limit") << int(Fault::Oversized) << qint64(0) << true;
    }

    void bodyLimit()
    {
        QFETCH(int, fault);
        QFETCH(qint64, limit);
        QFETCH(bool, tooLarge);
        authority->setFault(Operation::TokenExchange, Fault(fault));
        qputenv("SZAMLAZO_NAV_URL", authority->url().toUtf8());
        qputenv("SZAMLAZO_NAV_CAFILE", authority->caFile().toUtf8());
        net::setTimeout(60000);
        // The limit is module-wide, so it is read back and reset to 0 straight after the request,
        // before any check that could end the test early.
        net::setBodyLimit(limit);
        const net::Reply reply = net::post(QUrl(QStringLiteral("https://api-test.onlineszamla.nav.gov.hu/invoiceService/tokenExchange")),
                                           "<not-a-request/>");
        const qint64 used = net::bodyLimit();
        net::setBodyLimit(0);
        // For example, limit 100 gives 100, and limit 0 gives the default of 4 * 1024 * 1024 =
        // 4194304 bytes.
        QCOMPARE(used, limit > 0 ? limit : qint64(4 * 1024 * 1024));
        QCOMPARE(reply.tooLarge, tooLarge);
        // Even when a body is cut off, no more than the limit is kept.
        QVERIFY(reply.body.size() <= used);
        if (tooLarge) {
            QCOMPARE(int(reply.outcome), int(net::Reply::Outcome::Failed));
            // The error names the host and the limit in use, which is 100 in the first row.
            QCOMPARE(reply.error, QStringLiteral("A szerver (127.0.0.1) válasza nagyobb, mint %1 bájt: az olvasása megszakadt.").arg(used));
        } else {
            // Within the limit, the HTML page arrives whole as an HTTP error.
            QCOMPARE(int(reply.outcome), int(net::Reply::Outcome::HttpError));
            QVERIFY(reply.body.contains("<html>"));
        }
    }

    void refusedConnection()
    {
        // A second server is started only to obtain a URL and CA file, then stopped, so nothing
        // listens on that port and the connection is refused.
        StandinAuthority closed;
        QVERIFY(closed.start());
        const QString url = closed.url();
        closed.stop();
        qputenv("SZAMLAZO_NAV_URL", url.toUtf8());
        qputenv("SZAMLAZO_NAV_CAFILE", closed.caFile().toUtf8());
        const net::Reply reply = net::post(QUrl(QStringLiteral("https://api.onlineszamla.nav.gov.hu/invoiceService/tokenExchange")), "x");
        QCOMPARE(int(reply.outcome), int(net::Reply::Outcome::Failed));
        QVERIFY2(reply.error.contains(QStringLiteral("elutasította")), qPrintable(reply.error));
    }

    void plainHttpIsRefused()
    {
        // The error must start with the fixed HTTPS-only text, so an http base is turned away for
        // its scheme and not for a failed connection.
        qputenv("SZAMLAZO_NAV_URL", "http://127.0.0.1:1");
        const net::Reply reply = net::post(QUrl(QStringLiteral("https://api.onlineszamla.nav.gov.hu/invoiceService/tokenExchange")), "x");
        QCOMPARE(int(reply.outcome), int(net::Reply::Outcome::Failed));
        QVERIFY(reply.error.startsWith(QStringLiteral("Csak HTTPS")));
    }
};

QTEST_MAIN(TestHttps)
#include "test_https.moc"
