/*
 * Unit tests of the pieces one report is built from: OnlineEngine, which builds each request into
 * the invoice's work folder and stamps the report row, its static helpers for hashing, amounts,
 * payment codes, text cleaning and exchange-token decoding, and taxreport::ReplyReader, which
 * reads and bounds the authority's replies. The Client helper prepares an engine the way a report
 * does, with FormCreate, then locateInvoice, then setWorkFolder, and the tests read the written
 * XML back with QDom. init resets the globals and the issuer before every test and cleanup
 * releases a fixed clock, so no test's settings leak into the next. Data-driven slots pair each
 * function with its table of inputs and expected results.
 */
#include "support/online_fixtures.h"
#include "support/standin_authority.h"
#include "support/workdir.h"

#include "db/dataset.h"
#include "shell/globals.h"
#include "taxreport/onlineengine.h"
#include "taxreport/onlineframe.h"
#include "taxreport/replyreader.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QDomDocument>
#include <QtTest>

using taxreport::OnlineEngine;

namespace {

// A fixed technical user: the requests are compared to its login and password hash, and its
// password and signing key must never appear in plain form.
const StandinAuthority::TechnicalUser kUser{QStringLiteral("tesztfelh01"), QStringLiteral("Jelszó-2019"),
                                            QStringLiteral("ab12-cd34-ef56-gh78-ij90"),
                                            QStringLiteral("1234567890ABCDEF"), QStringLiteral("12345678")};

// Parses with namespace processing and returns the first element of that local name in the API
// namespace; a missing file, bad XML or absent element gives a null element, whose text is empty.
QDomElement requestElement(const QString& file, const QString& name)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(&f, true);
    const QDomNodeList list = doc.elementsByTagNameNS(QStringLiteral("http://schemas.nav.gov.hu/OSA/1.0/api"), name);
    return list.isEmpty() ? QDomElement() : list.at(0).toElement();
}

QString requestText(const QString& file, const QString& name)
{
    return requestElement(file, name).text();
}

// The n-th element child of the request's root, from 1.
QString rootChildText(const QString& file, int n)
{
    // Parsed without namespace processing, so tagName keeps any prefix; when the root has fewer
    // than n element children the result is just "=".
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(&f);
    QDomElement e = doc.documentElement().firstChildElement();
    for (int i = 1; i < n && !e.isNull(); ++i)
        e = e.nextSiblingElement();
    return e.tagName() + QLatin1Char('=') + e.text();
}

// An engine on the report row of the forint invoice 2019-00001, its work folder set.
struct Client {
    // dir is not read here; each test creates its WorkDir before the Client, in the order
    // invoiceKeys also uses for the three engine calls.
    explicit Client(const WorkDir& dir)
    {
        Q_UNUSED(dir);
        engine.FormCreate();
        engine.locateInvoice(QStringLiteral("2019-00001"), QStringLiteral("BSZ"));
        engine.setWorkFolder();
    }
    // workFolder ends with a slash, so names are appended directly.
    QString file(const QString& name) const { return engine.workFolder + name; }
    OnlineEngine engine;
};

} // namespace

class TestOnlineFrame : public QObject {
    Q_OBJECT

private slots:
    // Resets every global to its default, silent mode and site code included, and sets the issuer
    // that supplies the user block's tax number.
    void init()
    {
        shell::globals() = shell::Globals{};
        fixtures::setIssuer();
    }

    // Tests that fix the clock leave it fixed; unfixing here keeps later tests on the real clock.
    void cleanup()
    {
        ui::Clock::unfix();
    }

    // Each fixed local time is written as UTC with the offset in force on that day: +2 in summer
    // and +1 in winter, so local 10:20:30 in winter becomes 09:20:30Z, and a time just after
    // midnight lands on the previous UTC day.
    void requestStamps_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QString>("longStamp");
        QTest::addColumn<QString>("requestId");
        QTest::newRow("summer, UTC+2") << QDateTime(QDate(2019, 4, 29), QTime(10, 5, 9))
                                       << "2019-04-29T08:05:09.000Z" << "RIA902716908050";
        QTest::newRow("winter, UTC+1") << QDateTime(QDate(2019, 1, 15), QTime(10, 20, 30))
                                       << "2019-01-15T09:20:30.000Z" << "RIA902716509203";
        QTest::newRow("just after midnight in summer") << QDateTime(QDate(2019, 7, 1), QTime(0, 30, 15))
                                                       << "2019-06-30T22:30:15.000Z" << "RIA902716022301";
        QTest::newRow("just after midnight on new year") << QDateTime(QDate(2019, 1, 1), QTime(0, 5, 0))
                                                         << "2018-12-31T23:05:00.000Z" << "RIA902716123050";
    }

    // The long stamp is written in three places that must agree: the request, the engine's Table1
    // row and the database column beside the request id.
    void requestStamps()
    {
        QFETCH(QDateTime, local);
        QFETCH(QString, longStamp);
        QFETCH(QString, requestId);
        WorkDir dir;
        fixtures::insertTechnicalUser(dir, kUser);
        ui::Clock::fix(local);
        Client c(dir);
        c.engine.tokenexchange_rakdossze();
        const QString file = c.file(QStringLiteral("tokenexchange.xml"));
        QCOMPARE(requestText(file, QStringLiteral("requestId")), requestId);
        QCOMPARE(requestText(file, QStringLiteral("timestamp")), longStamp);
        QCOMPARE(c.engine.Table1->text(QStringLiteral("timestamp")), longStamp);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT requestid FROM nav_online_szamlak")).toString(), requestId);
        QCOMPARE(fixtures::schemaProblems(file, QStringLiteral("invoiceApi.xsd")), QString());
    }

    // Client is built before the clock is fixed, so only the request builders read the fixed
    // times.
    void requestIdsWithinTenSeconds()
    {
        WorkDir dir;
        fixtures::insertTechnicalUser(dir, kUser);
        Client c(dir);
        ui::Clock::fix(QDateTime(QDate(2019, 4, 29), QTime(10, 5, 1)));
        c.engine.tokenexchange_rakdossze();
        const QString first = c.engine.requestId;
        ui::Clock::fix(QDateTime(QDate(2019, 4, 29), QTime(10, 5, 9)));
        c.engine.tokenexchange_rakdossze();
        // Two builds in the same ten-second span, at :01 and :09, reuse the first id.
        QCOMPARE(c.engine.requestId, first);
        c.engine.queryTaxpayer_rakdossze(QStringLiteral("11223344"));
        // The taxpayer query in that span gets the same id with the three-letter prefix RIT in
        // place of RIA.
        QCOMPARE(c.engine.requestId, QStringLiteral("RIT") + first.mid(3));
        ui::Clock::fix(QDateTime(QDate(2019, 4, 29), QTime(10, 5, 10)));
        c.engine.tokenexchange_rakdossze();
        // At :10 a new span starts and the id changes.
        QVERIFY(c.engine.requestId != first);
    }

    // The hash is expected as 128 upper-case hex characters; the accented row checks that the text
    // is hashed as its UTF-8 bytes.
    void passwordHash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hash");
        QTest::newRow("abc") << "abc"
                             << "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD"
                                "454D4423643CE80E2A9AC94FA54CA49F";
        QTest::newRow("accented, as UTF-8") << "Jelszó-2019"
                                            << "9FF72A9074A73CB820E08785A7C8A7B1B5AAF9E2903BD4E25D2616C1FD80759C627C4EE40C5"
                                               "3D2FBF76B28DB0FE38C029435E19272ADBF1BAF118DFB48A97E9F";
    }

    void passwordHash()
    {
        QFETCH(QString, text);
        QFETCH(QString, hash);
        QCOMPARE(OnlineEngine::nav_HashSHA512_b(text), hash);
    }

    // The signature of the token exchange has no checksum; the submission's ends in the CRC-32 of
    // the invoice line it carries (checked against values computed elsewhere).
    void requestSignature_data()
    {
        QTest::addColumn<bool>("submission");
        QTest::addColumn<QString>("signature");
        QTest::newRow("token exchange, without the CRC")
            << false
            << "B967BD952728359D0A2EB1683053A7DEBC1C3CD2694986B488C7FB806E993EF696E7E0877BB64ED5C43D63D57427F239535893137A"
               "9F0F980B874FEFF3BE1614";
        QTest::newRow("submission, with the CRC of the invoice line")
            << true
            << "92537677B814F12636C3AE1464B7E93123CD6042885FC5ACDFE1B37E8F38BB036270FDD333584D04F0CB7415FCD4FC0933DE4DAE05"
               "4C1FE85DCC4D43C577804A";
    }

    // The fixed clock fixes the request id and timestamp that go into the signature, so the
    // expected signatures cannot change from run to run.
    void requestSignature()
    {
        QFETCH(bool, submission);
        QFETCH(QString, signature);
        WorkDir dir;
        fixtures::insertTechnicalUser(dir, kUser);
        ui::Clock::fix(QDateTime(QDate(2019, 4, 29), QTime(10, 5, 9)));
        Client c(dir);
        QString file;
        if (submission) {
            // The encoded invoice file is written with a CRLF line end; the request must carry the
            // line without it.
            const QByteArray line = "PD94bWwgdmVyc2lvbj0iMS4wIj8+PEludm9pY2UvPg==";
            dir.write(QStringLiteral("xml_most/2019-00001BSZ/szamla_base64_encode.txt"), line + "\r\n");
            c.engine.ManageInvoice_rakdossze();
            file = c.file(QStringLiteral("manageinvoice.xml"));
            QCOMPARE(requestText(file, QStringLiteral("invoice")), QString::fromLatin1(line));
        } else {
            c.engine.tokenexchange_rakdossze();
            file = c.file(QStringLiteral("tokenexchange.xml"));
        }
        QCOMPARE(requestText(file, QStringLiteral("requestSignature")), signature);
        // The password goes out only as its hash, the same as nav_HashSHA512_b gives.
        QCOMPARE(requestText(file, QStringLiteral("passwordHash")), OnlineEngine::nav_HashSHA512_b(kUser.password));
        QCOMPARE(requestText(file, QStringLiteral("login")), kUser.login);
        // the signing key and the password appear nowhere but as their hashes
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains(kUser.signKey.toUtf8()));
        QVERIFY(!bytes.contains(kUser.password.toUtf8()));
        // M_futasido, the engine's run log, must not hold the signing key either.
        QVERIFY(!c.engine.M_futasido.join(QLatin1Char('\n')).contains(kUser.signKey));
    }

    // With several users the one with the highest id is sent; with none the login is empty and no
    // default user is filled in.
    void technicalUser_data()
    {
        QTest::addColumn<QStringList>("logins");
        QTest::addColumn<QString>("sent");
        QTest::newRow("several rows: the highest id") << QStringList{"elsofelh01", "masodikfelh2"} << "masodikfelh2";
        QTest::newRow("no row: empty credentials, none built in") << QStringList{} << "";
    }

    void technicalUser()
    {
        QFETCH(QStringList, logins);
        QFETCH(QString, sent);
        WorkDir dir;
        for (const QString& login : logins)
            fixtures::insertTechnicalUser(dir, {login, QStringLiteral("jelszo"), QStringLiteral("kulcs"), QString(), QString()});
        Client c(dir);
        c.engine.tokenexchange_rakdossze();
        const QString file = c.file(QStringLiteral("tokenexchange.xml"));
        QCOMPARE(requestText(file, QStringLiteral("login")), sent);
        // The user block's tax number comes from the issuer set in init, with or without a stored
        // user.
        QCOMPARE(requestText(file, QStringLiteral("taxNumber")), QStringLiteral("12345678"));
    }

    void taxpayerQuery()
    {
        WorkDir dir;
        fixtures::insertTechnicalUser(dir, kUser);
        // The user block takes only the first eight digits: "12345678-1-11" becomes "12345678".
        shell::globals().issuer_tax_number = QStringLiteral("12345678-1-11");
        Client c(dir);
        c.engine.queryTaxpayer_rakdossze(QStringLiteral("11223344"));
        const QString file = c.file(QStringLiteral("querytaxpayer.xml"));
        QCOMPARE(c.engine.requestFile, file);
        // The fourth child of the root holds the queried number, after the user block, which
        // carries the issuer's own number.
        QCOMPARE(rootChildText(file, 4), QStringLiteral("taxNumber=11223344"));
        QCOMPARE(requestText(file, QStringLiteral("taxNumber")), QStringLiteral("12345678"));     // the user block's
        QCOMPARE(fixtures::schemaProblems(file, QStringLiteral("invoiceApi.xsd")), QString());
        // The status query is built by the same engine and also checked against the API schema.
        c.engine.queryInvoiceStatus_rakdossze(QStringLiteral("2QF3NJ7PRKB1"));
        QCOMPARE(fixtures::schemaProblems(c.file(QStringLiteral("queryinvoicestatus.xml")), QStringLiteral("invoiceApi.xsd")),
                 QString());
        QCOMPARE(rootChildText(c.file(QStringLiteral("queryinvoicestatus.xml")), 4), QStringLiteral("transactionId=2QF3NJ7PRKB1"));
    }

    // An empty folder marks a key that must be refused: a path in the number, a slash in the
    // series, an unknown series or an empty number.
    void invoiceKeys_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("folder");
        QTest::newRow("forint") << "2019-00001" << "BSZ" << "xml_most/2019-00001BSZ";
        QTest::newRow("foreign currency") << "2019-00042" << "DEV" << "xml_most/2019-00042DEV";
        QTest::newRow("a path in the number") << "../../etc" << "BSZ" << "";
        QTest::newRow("a site code in the series") << "2019-00001" << "BSZ/02" << "";
        QTest::newRow("unknown series") << "2019-00001" << "XYZ" << "";
        QTest::newRow("no number") << "" << "BSZ" << "";
    }

    void invoiceKeys()
    {
        QFETCH(QString, number);
        QFETCH(QString, series);
        QFETCH(QString, folder);
        WorkDir dir;
        OnlineEngine engine;
        engine.FormCreate();
        // Refused keys show one dialog and create no report row.
        const bool ok = engine.locateInvoice(number, series);
        QCOMPARE(ok, !folder.isEmpty());
        if (!ok) {
            QCOMPARE(ui::Dialogs::shown().size(), 1);
            QVERIFY(ui::Dialogs::shown().first().startsWith(QStringLiteral("Hibás számlaszám vagy számlasorozat")));
            QCOMPARE(dir.count(QStringLiteral("nav_online_szamlak")), 0);
            return;
        }
        // The folder is created on disk as well as named.
        QVERIFY(engine.setWorkFolder());
        QCOMPARE(engine.workFolder, dir.file(folder) + QLatin1Char('/'));
        QVERIFY(QFileInfo(dir.file(folder)).isDir());
        QCOMPARE(dir.scalar(QStringLiteral("SELECT szamlaszam FROM nav_online_szamlak")).toString(), number + '/' + series);
        // a second report of the same invoice reuses its row
        OnlineEngine again;
        again.FormCreate();
        QVERIFY(again.locateInvoice(number, series));
        QCOMPARE(dir.count(QStringLiteral("nav_online_szamlak")), 1);
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    // nck prints two decimals, right-aligned in nine characters, and never cuts a wider number.
    void amountText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("1234.5") << 1234.5 << "  1234.50";
        // Halves round to the even cent of the decimal as written: 0.125 gives 0.12 and 0.135
        // gives 0.14.
        QTest::newRow("0.125 halves to even") << 0.125 << "     0.12";
        QTest::newRow("0.135 halves to even") << 0.135 << "     0.14";
        // The double nearest 2.675 lies just below it, yet the decimal 2.675 is rounded, giving
        // 2.68.
        QTest::newRow("2.675 as the decimal it stands for") << 2.675 << "     2.68";
        QTest::newRow("-3") << -3.0 << "    -3.00";
        QTest::newRow("a rate") << 0.27 << "     0.27";
        // -0.001 rounds to zero and prints without a sign.
        QTest::newRow("no negative zero") << -0.001 << "     0.00";
        QTest::newRow("nine characters exactly") << 123456.78 << "123456.78";
        // Eleven characters are printed in full; the width is only a minimum.
        QTest::newRow("wider than nine characters") << 123456789.5 << "123456789.50";
        QTest::newRow("less than one, negative") << -0.05 << "    -0.05";
        // Even where a double cannot hold every cent exactly, the printed digits are those of the
        // decimal written.
        QTest::newRow("beyond whole cents in a double") << 12345678901234.5 << "12345678901234.50";
    }

    void amountText()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(OnlineEngine::nck(amount), text);
    }

    void paymentMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("code");
        QTest::newRow("Átutalás") << "Átutalás" << "TRANSFER";
        QTest::newRow("Készpénz") << "Készpénz" << "CASH";
        QTest::newRow("Bankkártya") << "Bankkártya" << "CARD";
        // Per the row name, when more than one test holds for a method, the last one decides.
        QTest::newRow("Utalvány: the last test that holds wins") << "Utalvány" << "VOUCHER";
        // Matching is case-sensitive, and anything unmatched, empty included, becomes OTHER.
        QTest::newRow("upper case is not matched") << "KÉSZPÉNZ" << "OTHER";
        QTest::newRow("Csekk") << "Csekk" << "OTHER";
        QTest::newRow("empty") << "" << "OTHER";
    }

    void paymentMethod()
    {
        QFETCH(QString, method);
        QFETCH(QString, code);
        QCOMPARE(OnlineEngine::fizmod_fordito(method), code);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        // Tabs, spaces and line ends are trimmed at both ends, while inner blanks and the
        // ampersand stay.
        QTest::newRow("blanks and controls at both ends") << " \t Kis & Társa\r\n" << "Kis & Társa";
        // Control characters XML 1.0 forbids, U+FFFE included, are dropped wherever they stand,
        // leaving "Farag".
        QTest::newRow("characters XML 1.0 does not allow") << QString::fromUtf8("Fa\x01r\x0b" "ag\x1f\xef\xbf\xbe") << "Farag";
        QTest::newRow("inner blanks stay") << "Fő  utca" << "Fő  utca";
        // A character outside the basic plane, stored as a valid surrogate pair, is kept.
        QTest::newRow("a character beyond the basic plane stays") << QString::fromUtf8("Kft. \xf0\x9f\x98\x80") << QString::fromUtf8("Kft. \xf0\x9f\x98\x80");
        // A high surrogate with no low one is not a character and is dropped.
        QTest::newRow("a lone surrogate goes") << QString(QChar(0xD800)) + "x" << "x";
    }

    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(OnlineEngine::SChk1(text), cleaned);
    }

    void tokenDecoding_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("same");
        QTest::newRow("the exchange key") << QByteArray("1234567890ABCDEF") << true;
        QTest::newRow("another key") << QByteArray("FEDCBA0987654321") << false;
    }

    void tokenDecoding()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, same);
        const QByteArray plain = "0f3a9c21-7KQ2M9XH4PZ8WN6RT3VB5LC7DJ2FG9HS4AE6TUY";
        // 48 bytes grow by one 16-byte padding block to 64 when encrypted, and 64 bytes base64 to
        // 88 characters.
        QCOMPARE(plain.size(), 48);
        const QByteArray encrypted = standinEncryptToken(plain, "1234567890ABCDEF");
        QCOMPARE(encrypted.size(), 64);
        const QString encoded = QString::fromLatin1(encrypted.toBase64());
        QCOMPARE(encoded.size(), 88);
        const QByteArray decoded = OnlineEngine::decodeToken(encoded, key);
        // The wrong key still yields 48 bytes, but they differ from the plain token.
        QCOMPARE(decoded.size(), 48);           // the padding block is not decrypted
        QCOMPARE(decoded == plain, same);
        // A second decode gives the same bytes, so decoding keeps no state between calls.
        QCOMPARE(OnlineEngine::decodeToken(encoded, key), decoded);
    }

    // What the authority's token must be before a submission may carry it.
    void tokenCheck_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("problem");       // empty: decodes to the plain token
        const QByteArray plain = "0f3a9c21-7KQ2M9XH4PZ8WN6RT3VB5LC7DJ2FG9HS4AE6TUY";
        const QByteArray key = "1234567890ABCDEF";
        const QString good = QString::fromLatin1(standinEncryptToken(plain, key).toBase64());
        QTest::newRow("the authority's token") << good << key << "";
        // Line breaks and indentation inside the base64 text are ignored.
        QTest::newRow("folded over lines") << good.left(40) + QStringLiteral("\n  ") + good.mid(40) << key << "";
        QTest::newRow("another exchange key") << good << QByteArray("FEDCBA0987654321")
                                              << "A NAV által küldött cseretoken nem fejthetõ vissza a tárolt XML cserekulccsal.";
        // A key of the wrong length is reported as such before decoding is attempted.
        QTest::newRow("exchange key of 15 characters") << good << QByteArray("1234567890ABCDE")
            << "Az XML cserekulcs 15 karakter hosszú, nem 16: a cseretoken nem fejthetõ vissza.";
        QTest::newRow("not base64") << good.left(80) + QStringLiteral("!*?#====") << key
                                    << "A NAV által küldött cseretoken nem base64 kódolású.";
        // Without the padding block the length check fails first.
        QTest::newRow("48 bytes, no padding block") << QString::fromLatin1(standinEncryptToken(plain, key).left(48).toBase64()) << key
            << "A NAV által küldött cseretoken hossza 48 bájt, nem a várt 64.";
        QTest::newRow("empty") << QString() << key << "A NAV válaszában nincs cseretoken.";
        // A decoded token with a non-printable byte gets the same message as a wrong key.
        QTest::newRow("not printable inside") << QString::fromLatin1(standinEncryptToken(QByteArray(47, 'a') + '\x01', key).toBase64())
            << key << "A NAV által küldött cseretoken nem fejthetõ vissza a tárolt XML cserekulccsal.";
    }

    void tokenCheck()
    {
        QFETCH(QString, encoded);
        QFETCH(QByteArray, key);
        QFETCH(QString, problem);
        QByteArray plain;
        QString why;
        // decodeExchangeToken returns true only with an empty reason, and fills plain only on
        // success.
        QCOMPARE(OnlineEngine::decodeExchangeToken(encoded, key, &plain, &why), problem.isEmpty());
        QCOMPARE(why, problem);
        QCOMPARE(plain.isEmpty(), !problem.isEmpty());
        if (problem.isEmpty())
            QCOMPARE(plain, QByteArray("0f3a9c21-7KQ2M9XH4PZ8WN6RT3VB5LC7DJ2FG9HS4AE6TUY"));
    }

    // A reply reads the same in any prefix, with or without the optional blocks and with any
    // indentation; what no reply of the authority can be is refused before it costs anything.
    void replyReading_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("token");         // encodedExchangeToken, or the problem
        const QByteArray ns = "http://schemas.nav.gov.hu/OSA/1.0/api";
        const QByteArray head = "<header><requestId>RIA902716908050</requestId><timestamp>2019-04-29T08:05:09.000Z</timestamp>"
                                "<requestVersion>1.1</requestVersion></header><result><funcCode>OK</funcCode></result>";
        const QByteArray tail = "<encodedExchangeToken>QUJD</encodedExchangeToken>"
                                "<tokenValidityFrom>2019-04-29T10:05:09.490+02:00</tokenValidityFrom>"
                                "<tokenValidityTo>2019-04-29T10:10:09.490+02:00</tokenValidityTo>";
        const QByteArray software = "<software><softwareId>STANDIN-AUTHORITY1</softwareId></software>";
        // The software block is optional, and the token reads the same with or without it.
        QTest::newRow("with the software block") << "<TokenExchangeResponse xmlns=\"" + ns + "\">" + head + software + tail
                + "</TokenExchangeResponse>" << true << "QUJD";
        QTest::newRow("without the software block") << "<TokenExchangeResponse xmlns=\"" + ns + "\">" + head + tail
                + "</TokenExchangeResponse>" << true << "QUJD";
        // Every element gets the ns2 prefix through the loop below, and the token text is then
        // wrapped in line breaks and indentation, which the reader must trim.
        QByteArray prefixed = "<?xml version=\"1.0\"?>\n<ns2:TokenExchangeResponse xmlns:ns2=\"" + ns + "\">\n  " + head + "\n  "
            + software + "\n  " + tail + "\n</ns2:TokenExchangeResponse>\n";
        for (const char* name : {"header", "requestId", "timestamp", "requestVersion", "result", "funcCode", "software",
                                 "softwareId", "encodedExchangeToken", "tokenValidityFrom", "tokenValidityTo"}) {
            prefixed.replace("<" + QByteArray(name) + ">", "<ns2:" + QByteArray(name) + ">");
            prefixed.replace("</" + QByteArray(name) + ">", "</ns2:" + QByteArray(name) + ">");
        }
        prefixed.replace(">QUJD<", ">\n    QUJD\n  <");
        QTest::newRow("prefixed, indented") << prefixed << true << "QUJD";
        // An element of the same local name in another namespace is skipped, so the real token is
        // read.
        QTest::newRow("an element of another namespace is not the token")
            << "<TokenExchangeResponse xmlns=\"" + ns + "\" xmlns:x=\"urn:other\">" + head
                   + "<x:encodedExchangeToken>WFla</x:encodedExchangeToken>" + tail + "</TokenExchangeResponse>"
            << true << "QUJD";
        QTest::newRow("root outside the namespace") << "<TokenExchangeResponse>" + head + tail + "</TokenExchangeResponse>" << false
            << "A NAV válasza nem a várt szerkezetű: a gyökérelem (TokenExchangeResponse) nem a NAV névterében van.";
        QTest::newRow("another reply") << "<ManageInvoiceResponse xmlns=\"" + ns + "\">" + head + "</ManageInvoiceResponse>" << false
            << "A NAV válasza nem a várt szerkezetű: a gyökérelem ManageInvoiceResponse, nem TokenExchangeResponse.";
        // 200 000 unclosed elements; the reader stops at depth 32 instead of reaching the end of
        // the input.
        QByteArray deep = "<TokenExchangeResponse xmlns=\"" + ns + "\">";
        for (int i = 0; i < 200000; ++i)
            deep += "<a>";
        QTest::newRow("nested 200 000 deep, unclosed") << deep << false
            << "A NAV válasza nem a várt szerkezetű: 32 szintnél mélyebben egymásba ágyazott.";
        // Builds a root with n extra attributes from a pattern in which # becomes the attribute's
        // index.
        const auto attributes = [&](int n, const QByteArray& pattern) {
            QByteArray wide = "<TokenExchangeResponse xmlns=\"" + ns + "\"";
            for (int i = 0; i < n; ++i)
                wide += QByteArray(pattern).replace("#", QByteArray::number(i));
            return wide + ">" + head + tail + "</TokenExchangeResponse>";
        };
        const QString wide = QStringLiteral("A NAV válasza nem a várt szerkezetű: egyik eleme több, mint 32 attribútumot tartalmaz.");
        QTest::newRow("200 000 attributes on the root") << attributes(200000, " a#=\"\"") << false << wide;
        // 32 prefixed declarations plus the default namespace make 33 attributes, one over the
        // limit.
        QTest::newRow("33 namespace declarations") << attributes(32, " xmlns:p#='urn:p#'") << false << wide;
        // 31 attributes plus the default namespace make 32, which is allowed; the = and > inside
        // the values show that attributes are counted as parsed, not by scanning characters.
        QTest::newRow("32 attributes whose values hold = and >") << attributes(31, " a#=\"x=1>'\"") << true << "QUJD";
        // Any document type is refused before its entities are expanded.
        QTest::newRow("a document type with entities")
            << "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
               "<TokenExchangeResponse xmlns=\"" + ns + "\">&b;</TokenExchangeResponse>"
            << false << "A NAV válasza nem a várt szerkezetű: dokumentumtípus-deklarációt tartalmaz.";
        // A 5 MiB reply is over the 4194304-byte (4 MiB) limit and is refused by size.
        QTest::newRow("larger than the limit") << "<TokenExchangeResponse xmlns=\"" + ns + "\">" + QByteArray(5 * 1024 * 1024, ' ')
                + "</TokenExchangeResponse>" << false << "A NAV válasza nem a várt szerkezetű: nagyobb, mint 4194304 bájt.";
        QTest::newRow("not XML") << QByteArray("Service temporarily unavailable") << false
                                 << "A NAV válasza nem XML (1. sor, 1. oszlop): Start tag expected.";
        QTest::newRow("empty") << QByteArray() << false << "A NAV válasza nem XML (1. sor, 0. oszlop): Premature end of document.";
    }

    // What a message shows of a server's text: one line of plain text, readable in length.
    void excerpt_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short, lines joined") << QByteArray("<h1>Hiba</h1>\r\n\t<p>Próbálja\n újra</p>\n")
                                            << "<h1>Hiba</h1> <p>Próbálja újra</p>";
        // Text longer than 300 characters is cut to 300 and followed by " ...".
        QTest::newRow("long, cut") << QByteArray(1000, 'x') << QString(300, QLatin1Char('x')) + QStringLiteral(" ...");
        // A run of control characters becomes one space, and a trailing one is dropped.
        QTest::newRow("control characters") << QByteArray("a\x01\x02" "b\x7f") << "a b";
        // The emoji takes two UTF-16 units from position 300, so the cut falls before it and no
        // half surrogate is left.
        QTest::newRow("not cut inside a character") << QByteArray(299, 'x') + QByteArray("\xF0\x9F\x98\x80") + QByteArray(10, 'y')
            << QString(299, QLatin1Char('x')) + QStringLiteral(" ...");
        // Eight MiB of text still gives only the 300-character excerpt.
        QTest::newRow("huge") << QByteArray(8 * 1024 * 1024, 'z') << QString(300, QLatin1Char('z')) + QStringLiteral(" ...");
    }

    void excerpt()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QCOMPARE(taxreport::ReplyReader::excerpt(body), shown);
    }

    void replyReading()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, read);
        QFETCH(QString, token);
        taxreport::ReplyReader r;
        // The second argument lists the root names the reply may have; any other root is refused
        // with a message naming both.
        QCOMPARE(r.read(reply, {QStringLiteral("TokenExchangeResponse")}), read);
        if (!read) {
            QCOMPARE(r.problem(), token);
            return;
        }
        // Values are found by local-name paths below the root, with a slash between levels.
        QCOMPARE(r.value(QStringLiteral("result/funcCode")), QStringLiteral("OK"));
        QCOMPARE(r.value(QStringLiteral("encodedExchangeToken")), token);
        QCOMPARE(r.value(QStringLiteral("tokenValidityFrom")), QStringLiteral("2019-04-29T10:05:09.490+02:00"));
        QCOMPARE(r.value(QStringLiteral("tokenValidityTo")), QStringLiteral("2019-04-29T10:10:09.490+02:00"));
        // The summary of a successful reply is its funcCode alone.
        QCOMPARE(r.resultSummary(), QStringLiteral("OK"));
    }
};

QTEST_MAIN(TestOnlineFrame)
#include "test_onlineframe.moc"
