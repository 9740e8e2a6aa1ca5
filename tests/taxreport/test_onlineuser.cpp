/*
 * Tests the technical-user window, the diagnostic window and the taxpayer query against one
 * StandinAuthority, which is started once for the whole run. Each test checks the result picture,
 * the dialogs, the files and the table rows that its action leaves behind. Each test makes its own
 * WorkDir, so its table and xml_most folder are its own. init resets the globals, fixes the clock
 * and points the code under test at the authority through environment variables. cleanup clears
 * the authority's faults and reply shape and resets the network timeout. The data rows name their
 * cases by strings that the test bodies compare, so the rows and those comparisons must stay in
 * step.
 */
#include "support/online_fixtures.h"
#include "support/standin_authority.h"
#include "support/workdir.h"

#include "db/dataset.h"
#include "db/navigator.h"
#include "net/https.h"
#include "shell/globals.h"
#include "shell/navonline.h"
#include "shell/registry.h"
#include "taxreport/registerwindows.h"
#include "taxreport/tfnavonline_indy.h"
#include "taxreport/tfnavonline_indy_user_test.h"
#include "taxreport/tnavonline_utemezo.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using Fault = StandinAuthority::Fault;
using Operation = StandinAuthority::Operation;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty reply instead of stopping the test here.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the named edit's text by simulated key clicks, so the widget reacts as it would to a
// user; clearing first makes the typed text the whole content.
void type(QWidget* w, const char* name, const QString& text)
{
    auto* edit = child<QLineEdit>(w, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Yields each stored user as login|password|signkey|changekey, with rows joined by a space; on an
// empty table group_concat gives NULL, which reads as an empty string, the tests' sign for nothing
// stored.
QString techUser(const WorkDir& dir)
{
    return dir.scalar(QStringLiteral("SELECT group_concat(techn_user_name || '|' || techn_user_password || '|' || "
                                     "techn_user_signkey || '|' || techn_user_changekey, ' ') FROM nav_tech_user")).toString();
}

} // namespace

// The authority lives from initTestCase to cleanupTestCase, so its received log grows across
// tests; each test counts from the size it saw before acting.
class TestOnlineUser : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinAuthority> authority;

private slots:
    void initTestCase()
    {
        authority = std::make_unique<StandinAuthority>();
        // Stops the whole case with the authority's own error text if it cannot start, since every
        // test sends to it.
        QVERIFY2(authority->start(), qPrintable(authority->lastError()));
        // Registration lets shell::createWindow build a window from its class name, as diagnostics
        // does.
        taxreport::registerWindows();
        shell::setSendPause(20);
    }

    void init()
    {
        // A fresh Globals undoes the silent_mode that taxpayerQuery sets.
        shell::globals() = shell::Globals{};
        fixtures::setIssuer();
        ui::Clock::fix(QDateTime(QDate(2019, 4, 29), QTime(10, 5, 9)));
        // connectionTest overrides these two variables for its stopped and untrusted rows; setting
        // them here resets them before the next row.
        qputenv("SZAMLAZO_NAV_URL", authority->url().toUtf8());
        qputenv("SZAMLAZO_NAV_CAFILE", authority->caFile().toUtf8());
    }

    void cleanup()
    {
        ui::Clock::unfix();
        // Only these two operations get faults in this file, so clearing both leaves the authority
        // answering normally for the next test.
        for (Operation op : {Operation::TokenExchange, Operation::QueryTaxpayer})
            authority->setFault(op, Fault::None);
        authority->setInvoiceStatus(QString());
        authority->setReplyShape(StandinAuthority::ReplyShape::Full);
        net::setTimeout(60000);
    }

    void cleanupTestCase() { authority.reset(); }

    // The connection test, by what is stored, what is typed and how the authority answers: the
    // green tick only for an accepted exchange whose token decodes with the exchange key.
    void connectionTest_data()
    {
        // stored is "right", "wrong password", "wrong exchange key" or "none"; typed is "", "right
        // password" or "wrong password"; server is "running", "stopped", "untrusted" or "no
        // folder".
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("server");
        // picture is 0 in each OK row, 2 when the exchange is refused or its reply or the local
        // data is rejected, and 1 in the rows named "picture unchanged".
        QTest::addColumn<int>("picture");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("resultFile");
        // Enums go into the table as ints and are cast back to Fault and ReplyShape in the test
        // body.
        const int none = int(Fault::None);
        const int full = int(StandinAuthority::ReplyShape::Full);

        QTest::newRow("stored user: OK") << "right" << "" << none << full << "running" << 0 << "" << true;
        QTest::newRow("reply without any optional element: OK") << "right" << "" << none
            << int(StandinAuthority::ReplyShape::Minimal) << "running" << 0 << "" << true;
        QTest::newRow("reply with a prefix and extra whitespace: OK") << "right" << "" << none
            << int(StandinAuthority::ReplyShape::Prefixed) << "running" << 0 << "" << true;
        QTest::newRow("typed password, not saved: OK") << "wrong password" << "right password" << none << full << "running"
            << 0 << "" << true;
        QTest::newRow("typed wrong password over the stored one") << "right" << "wrong password" << none << full << "running"
            << 2 << "Sikertelen kapcsolódás: \r400 Bad Request ERROR - INVALID_SECURITY_USER" << true;
        QTest::newRow("stored exchange key does not decode the token") << "wrong exchange key" << "" << none << full << "running"
            << 2 << "A NAV által küldött cseretoken nem fejthetõ vissza a tárolt XML cserekulccsal." << true;
        QTest::newRow("error status") << "right" << "" << int(Fault::ErrorStatus) << full << "running"
            << 2 << "Sikertelen kapcsolódás: \r500 Internal Server Error ERROR - OPERATION_FAILED - Átmeneti hiba" << true;
        QTest::newRow("HTML page") << "right" << "" << int(Fault::HtmlPage) << full << "running"
            << 2 << "Sikertelen kapcsolódás: \r503 Service Unavailable <!DOCTYPE html> <html>" << true;
        QTest::newRow("reply not XML") << "right" << "" << int(Fault::NotXml) << full << "running"
            << 2 << "A NAV válasza nem XML" << true;
        QTest::newRow("reply nested 100 000 deep") << "right" << "" << int(Fault::DeepNesting) << full << "running"
            << 2 << "A NAV válasza nem a várt szerkezetű: 32 szintnél mélyebben egymásba ágyazott." << true;
        QTest::newRow("reply past the size limit") << "right" << "" << int(Fault::Oversized) << full << "running"
            << 2 << "A szerver (127.0.0.1) válasza nagyobb, mint 4194304 bájt: az olvasása megszakadt." << true;
        // When no answer comes, no result file is written, unlike the faults where the server does
        // answer.
        QTest::newRow("silent server: picture unchanged") << "right" << "" << int(Fault::Silent) << full << "running"
            << 1 << "Időtúllépés" << false;
        QTest::newRow("no connection: picture unchanged") << "right" << "" << none << full << "stopped"
            << 1 << "A kapcsolat nem jött létre" << false;
        QTest::newRow("certificate not trusted: picture unchanged") << "right" << "" << none << full << "untrusted"
            << 1 << "Biztonságos (TLS) kapcsolat nem jött létre" << false;
        // With no stored user the check stops before anything is sent, yet it shows picture 2 and
        // a message.
        QTest::newRow("no technical user: nothing sent") << "none" << "" << none << full << "running"
            << 2 << "A technikai felhasználó adatai hiányosak" << false;
        // Only this row makes no xml_most folder, so the window has to create it; below, "no
        // folder" counts as a running server.
        QTest::newRow("no xml_most folder yet: made, OK") << "right" << "" << none << full << "no folder" << 0 << "" << true;
    }

    void connectionTest()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, fault);
        QFETCH(int, shape);
        QFETCH(QString, server);
        QFETCH(int, picture);
        QFETCH(QString, shown);
        QFETCH(bool, resultFile);
        WorkDir dir;
        // The authority's own technical user is the right one; saved differs from it only where
        // the row asks.
        const StandinAuthority::TechnicalUser user = authority->technicalUser();
        StandinAuthority::TechnicalUser saved = user;
        if (stored == QLatin1String("wrong password"))
            saved.password = QStringLiteral("rossz-jelszo");
        else if (stored == QLatin1String("wrong exchange key"))
            saved.exchangeKey = QStringLiteral("0000000000000000");
        // "none" leaves nav_tech_user empty.
        if (stored != QLatin1String("none"))
            fixtures::insertTechnicalUser(dir, saved);
        // a folder made by anything else, readable by all: the test makes it owner-only
        if (server != QLatin1String("no folder"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("xml_most"), QFileDevice::Permissions(0x7755)));
        // Both settings apply to the token exchange only, and cleanup clears them.
        authority->setFault(Operation::TokenExchange, Fault(fault));
        authority->setReplyShape(StandinAuthority::ReplyShape(shape));
        if (fault == int(Fault::Silent))
            StandinAuthority::shortTimeoutFor(Operation::TokenExchange);
        // A second authority, started and stopped at once, supplies the address of a server that
        // no longer runs, for the "stopped" row.
        StandinAuthority closed;
        if (server == QLatin1String("stopped")) {
            QVERIFY(closed.start());
            closed.stop();
            qputenv("SZAMLAZO_NAV_URL", closed.url().toUtf8());
        } else if (server == QLatin1String("untrusted")) {
            // A CA file other than the authority's makes its certificate unverifiable, for the
            // "untrusted" row.
            qputenv("SZAMLAZO_NAV_CAFILE", authority->otherCaFile().toUtf8());
        }
        // A snapshot of the stored row, compared after the click to show that typing a password
        // stores nothing.
        const QString before = techUser(dir);

        Tfnavonline_indy_user_test w;
        if (typed == QLatin1String("right password"))
            type(&w, "Ed_tech_felh_jelszo", user.password);
        else if (typed == QLatin1String("wrong password"))
            type(&w, "Ed_tech_felh_jelszo", QStringLiteral("rossz-jelszo"));
        // Counting requests before the click lets awaitReceived wait only for what this row
        // causes.
        const int received = authority->received().size();
        // BitBtn4 runs the connection test with the typed values, or with the stored ones where
        // nothing was typed.
        child<QPushButton>(&w, "BitBtn4")->click();

        QCOMPARE(w.resultImage(), picture);
        const QStringList seen = ui::Dialogs::shown();
        // At most one dialog; only its start is compared, because error texts go on with server
        // details.
        QCOMPARE(seen.size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty())
            QVERIFY2(seen.first().startsWith(shown), qPrintable(seen.first()));
        const QString result = dir.file(QStringLiteral("xml_most/tokenexchane_test_result.xml"));
        QCOMPARE(QFile::exists(result), resultFile);
        // m_tokenexchange reads exactly OK in the picture-0 rows and something else in every other
        // row.
        QCOMPARE(child<QPlainTextEdit>(&w, "m_tokenexchange")->toPlainText() == QLatin1String("OK"), picture == 0);
        // the test never stores what was typed
        QCOMPARE(techUser(dir), before);
        if (stored != QLatin1String("none"))
            QCOMPARE(QFile::permissions(dir.file(QStringLiteral("xml_most"))) & 0x0777, QFileDevice::Permissions(0x0700));
        // the reply is kept as received, never more than the limit
        if (resultFile) {
            // The saved reply is cut at net::bodyLimit, the limit quoted in the oversized row's
            // message.
            QVERIFY(QFileInfo(result).size() <= net::bodyLimit());
            // 0x0077 covers the group and other bits, none of which may be set on the reply file.
            QVERIFY(!(QFile::permissions(result) & 0x0077));
        }

        // A request is received only with a stored user and a reachable, trusted server; in the
        // stopped and untrusted rows it never arrives.
        const bool sent = stored != QLatin1String("none")
            && (server == QLatin1String("running") || server == QLatin1String("no folder"));
        const auto got = authority->awaitReceived(received, sent ? 1 : 0);
        if (stored == QLatin1String("none")) {
            QVERIFY(got.isEmpty());
        } else if (server == QLatin1String("running") || server == QLatin1String("no folder")) {
            QCOMPARE(got.size(), 1);
            QVERIFY(got.first().schemaValid);
            QVERIFY(got.first().body.contains("<requestId>RID902716908050</requestId>"));
            // The request file on disk must be byte for byte what the authority received.
            const QByteArray request = readAll(dir.file(QStringLiteral("xml_most/tokenexchange_test.xml")));
            QCOMPARE(request, got.first().body);
            // Neither the request nor the saved reply may hold the password, signing key or
            // exchange key as plain text.
            for (const QByteArray& file : {request, readAll(result)})
                QVERIFY(!file.contains(user.password.toUtf8()) && !file.contains(user.signKey.toUtf8())
                        && !file.contains(user.exchangeKey.toUtf8()));
        } else {
            QVERIFY(got.isEmpty());
        }
    }

    void saveAndReload()
    {
        // Both windows below work on this one WorkDir, so the table persists from the first to the
        // second.
        WorkDir dir;
        {
            // an empty table: nothing built in, nothing to show
            Tfnavonline_indy_user_test w;
            // An empty table leaves every edit blank and without a placeholder.
            for (const char* name : {"Ed_tecnikai_felh", "Ed_tech_felh_jelszo", "Ed_xml_cserekulcs", "Ed_xml_alairo_kulcs"}) {
                QCOMPARE(child<QLineEdit>(&w, name)->text(), QString());
                QCOMPARE(child<QLineEdit>(&w, name)->placeholderText(), QString());
            }
            type(&w, "Ed_tecnikai_felh", QStringLiteral("elso01"));
            // closing without saving stores nothing
        }
        QCOMPARE(dir.count(QStringLiteral("nav_tech_user")), 0);

        Tfnavonline_indy_user_test w;
        type(&w, "Ed_tecnikai_felh", QStringLiteral("elso01"));
        // The spaces around the password are kept, as the stored row checked after the save shows.
        type(&w, "Ed_tech_felh_jelszo", QStringLiteral(" jelszo1 "));
        type(&w, "Ed_xml_cserekulcs", QStringLiteral("1111222233334444"));
        type(&w, "Ed_xml_alairo_kulcs", QStringLiteral("alairo-1"));
        // BitBtn3 saves; each save adds one dialog to the list checked at the end.
        child<QPushButton>(&w, "BitBtn3")->click();
        // Fields come back in column order (login, password, sign key, exchange key), so the sign
        // key typed last appears third.
        QCOMPARE(techUser(dir), QStringLiteral("elso01| jelszo1 |alairo-1|1111222233334444"));
        // the secrets are not shown again, only reported as set
        for (const char* name : {"Ed_tech_felh_jelszo", "Ed_xml_cserekulcs", "Ed_xml_alairo_kulcs"}) {
            QCOMPARE(child<QLineEdit>(&w, name)->text(), QString());
            QCOMPARE(child<QLineEdit>(&w, name)->placeholderText(), QStringLiteral("(beállítva)"));
            QCOMPARE(child<QLineEdit>(&w, name)->echoMode(), QLineEdit::Password);
        }

        // a second save leaves one row; an edit left empty keeps its stored secret
        type(&w, "Ed_tecnikai_felh", QStringLiteral("masodik02"));
        type(&w, "Ed_xml_alairo_kulcs", QStringLiteral("alairo-2"));
        child<QPushButton>(&w, "BitBtn3")->click();
        QCOMPARE(techUser(dir), QStringLiteral("masodik02| jelszo1 |alairo-2|1111222233334444"));

        // reload shows the stored user; from an empty table it empties the edits
        type(&w, "Ed_tecnikai_felh", QStringLiteral("valami"));
        // BitBtn2 reloads from the table and drops the unsaved "valami".
        child<QPushButton>(&w, "BitBtn2")->click();
        QCOMPARE(child<QLineEdit>(&w, "Ed_tecnikai_felh")->text(), QStringLiteral("masodik02"));
        dir.exec(QStringLiteral("DELETE FROM nav_tech_user"));
        // A reload from an empty table clears the edits and removes the "(beállítva)"
        // placeholders.
        child<QPushButton>(&w, "BitBtn2")->click();
        QCOMPARE(child<QLineEdit>(&w, "Ed_tecnikai_felh")->text(), QString());
        QCOMPARE(child<QLineEdit>(&w, "Ed_tech_felh_jelszo")->placeholderText(), QString());
        // Two save messages and then two reload messages, in click order; the reload over an empty
        // table reports as well.
        QCOMPARE(ui::Dialogs::shown(), (QStringList{"Adatok kiirása megtörtént.", "Adatok kiirása megtörtént.",
                                                    "Adatok beolvasás megtörtént.", "Adatok beolvasás megtörtént."}));
    }

    // Leaving the window with typed values that are not stored asks whether to save them: Yes
    // stores them as the save button does, No leaves the table as it was; by the close button,
    // the title bar's close and Esc alike. Nothing typed, or everything saved, asks nothing.
    void leaveWithUnsavedValues_data()
    {
        QTest::addColumn<QString>("before");    // "none" or "stored": the table at the start
        QTest::addColumn<QString>("edits");     // "all four", "login", "saved" or "none"
        QTest::addColumn<int>("way");           // 0 "Kilépés", 1 the title bar, 2 Esc
        QTest::addColumn<QVariant>("answer");   // Yes, No, or no question at all
        // after is "right" for the authority's full user, "stored" for the row inserted at the
        // start, another string for a changed login, and empty for an empty table.
        QTest::addColumn<QString>("after");

        const QString typed = QStringLiteral("right");
        // The all-four rows repeat for each way of leaving, so each way is tried with both
        // answers.
        for (int way : {0, 1, 2}) {
            const QByteArray by = QByteArray(" by ") + (way == 0 ? "Kilépés" : way == 1 ? "title bar" : "Esc");
            QTest::newRow("four typed, tested, Yes" + by) << "none" << "all four" << way << QVariant(true) << typed;
            QTest::newRow("four typed, tested, No" + by) << "none" << "all four" << way << QVariant(false) << QString();
        }
        QTest::newRow("stored, login changed, Yes") << "stored" << "login" << 0 << QVariant(true) << "uj-felhasznalo";
        QTest::newRow("stored, login changed, No") << "stored" << "login" << 1 << QVariant(false) << "stored";
        QTest::newRow("stored, nothing typed") << "stored" << "none" << 0 << QVariant() << "stored";
        QTest::newRow("empty table, nothing typed") << "none" << "none" << 1 << QVariant() << QString();
        QTest::newRow("typed and saved") << "none" << "saved" << 0 << QVariant() << typed;
    }

    void leaveWithUnsavedValues()
    {
        QFETCH(QString, before);
        QFETCH(QString, edits);
        QFETCH(int, way);
        QFETCH(QVariant, answer);
        QFETCH(QString, after);
        WorkDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("xml_most")));
        const StandinAuthority::TechnicalUser user = authority->technicalUser();
        // The authority's user in techUser's format, login|password|signkey|exchangekey.
        const QString right = user.login + '|' + user.password + '|' + user.signKey + '|' + user.exchangeKey;
        if (before == QLatin1String("stored"))
            fixtures::insertTechnicalUser(dir, user);

        Tfnavonline_indy_user_test w;
        // The window must be shown and exposed for the title-bar close and the Esc key to reach
        // it.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (edits == QLatin1String("all four") || edits == QLatin1String("saved")) {
            type(&w, "Ed_tecnikai_felh", user.login);
            type(&w, "Ed_tech_felh_jelszo", user.password);
            type(&w, "Ed_xml_cserekulcs", user.exchangeKey);
            type(&w, "Ed_xml_alairo_kulcs", user.signKey);
            // the typed user works before it is stored
            QTest::mouseClick(child<QPushButton>(&w, "BitBtn4"), Qt::LeftButton);
            QCOMPARE(w.resultImage(), 0);
            if (edits == QLatin1String("saved"))
                QTest::mouseClick(child<QPushButton>(&w, "BitBtn3"), Qt::LeftButton);
        } else if (edits == QLatin1String("login")) {
            type(&w, "Ed_tecnikai_felh", QStringLiteral("uj-felhasznalo"));
        }
        // Clears the dialogs left by the connection test and the save, so only those raised while
        // leaving are compared.
        ui::Dialogs::clearShown();
        // Scripts one answer where the question is expected and none otherwise; pendingAnswers of
        // 0 afterwards shows that the scripted answer was used.
        ui::Dialogs::script(answer.isValid() ? QList<QVariant>{answer} : QList<QVariant>{});

        if (way == 0)
            QTest::mouseClick(child<QPushButton>(&w, "BitBtn1"), Qt::LeftButton);
        else if (way == 1)
            w.windowHandle()->close();
        else
            QTest::keyClick(&w, Qt::Key_Escape);

        // QTRY keeps polling, because the window may hide only after the event loop has handled
        // the close.
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(ui::Dialogs::pendingAnswers(), 0);
        QStringList expected;
        // The question comes only in rows with a scripted answer; after Yes the save message
        // follows it.
        if (answer.isValid())
            expected << QStringLiteral("A technikai felhasználó beírt adatai nincsenek elmentve.\rElmenti őket kilépés előtt ?");
        if (answer.toBool())
            expected << QStringLiteral("Adatok kiirása megtörtént.");
        QCOMPARE(ui::Dialogs::shown(), expected);
        QString stored = after;
        // For example, after "uj-felhasznalo" with right "L|P|S|E": indexOf('|') finds the first
        // bar and mid keeps "|P|S|E", giving "uj-felhasznalo|P|S|E".
        if (after == QLatin1String("right") || after == QLatin1String("stored"))
            stored = right;
        else if (!after.isEmpty())
            stored = after + right.mid(right.indexOf('|'));
        QCOMPARE(techUser(dir), stored);
        // A Yes over a stored user updates that row, so at most one row remains.
        QCOMPARE(dir.count(QStringLiteral("nav_tech_user")), stored.isEmpty() ? 0 : 1);
    }

    // The diagnostic window: the log of every report, the operations on the chosen one.
    void diagnostics()
    {
        WorkDir dir;
        // Two report rows, one with a result code and one with an empty code.
        fixtures::insertForintInvoice(dir);
        fixtures::insertTechnicalUser(dir, authority->technicalUser());
        dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, szamla_valid, result_kod) VALUES "
                                "('2019-00009/BSZ', 'Valid', 'Rendben'), ('2019-00001/BSZ', 'Valid', '')"));
        // Built by its registered class name; the cast checks that this name yields a
        // TFnavonline_indy.
        std::unique_ptr<QWidget> w(shell::createWindow(QStringLiteral("TFnavonline_indy_diagnosztika")));
        auto* client = qobject_cast<TFnavonline_indy*>(w.get());
        QVERIFY(client);
        QCOMPARE(child<QTabWidget>(client, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabNaplo"));
        QCOMPARE(child<QTableView>(client, "DBGrid2")->model()->rowCount(), 2);
        // The table starts on 2019-00009/BSZ, the first row inserted.
        QCOMPARE(client->Table1->text(QStringLiteral("szamlaszam")), QStringLiteral("2019-00009/BSZ"));

        // activation prepares the example invoice's work folder
        client->show();
        client->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(client));
        // The folder name is the invoice number without its slash, as in taxpayerQuery.
        QVERIFY(QFileInfo(dir.file(QStringLiteral("xml_most/2018-00001BSZ"))).isDir());

        // the token exchange works on the chosen report only
        client->Table1->moveTo(1);
        child<QPushButton>(client, "PngBitBtn_tokenexchange")->click();
        QCOMPARE(authority->received().last().operation, Operation::TokenExchange);
        QCOMPARE(authority->received().last().verdict, QStringLiteral("OK"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT count(*) FROM nav_online_szamlak WHERE tokenexchange <> ''")).toInt(), 1);
        QVERIFY(!dir.scalar(QStringLiteral("SELECT tokenexchange FROM nav_online_szamlak WHERE szamlaszam = '2019-00001/BSZ'"))
                     .toString().isEmpty());
        QVERIFY(child<QPlainTextEdit>(client, "m_tokenexchange")->toPlainText().contains(QStringLiteral("RIA902716908050")));

        // a status word saved through the navigator takes the report out of the pending ones
        QCOMPARE(Tnavonline_utemezo().Table1->recordCount(), 1);
        type(client, "DBEdit_result_kod", QStringLiteral("Rendben, kezzel"));
        child<db::Navigator>(client, "DBNavigator1")->button(db::Navigator::Post)->click();
        QCOMPARE(Tnavonline_utemezo().Table1->recordCount(), 0);
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    void taxpayerQuery_data()
    {
        // shown is the start of the last dialog, empty for none; stored tells whether a reply file
        // is written.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("stored");
        QTest::newRow("answer shown and stored") << int(Fault::None) << false << "<?xml" << true;
        QTest::newRow("silent mode: stored only") << int(Fault::None) << true << "" << true;
        // An error status still leaves its reply on disk.
        QTest::newRow("error status: its reply kept") << int(Fault::ErrorStatus) << false
            << "500 Internal Server Error ERROR - OPERATION_FAILED" << true;
        QTest::newRow("not XML: written as received") << int(Fault::NotXml) << false << "A NAV válasza nem XML" << true;
    }

    void taxpayerQuery()
    {
        QFETCH(int, fault);
        QFETCH(bool, silent);
        QFETCH(QString, shown);
        QFETCH(bool, stored);
        WorkDir dir;
        fixtures::insertTechnicalUser(dir, authority->technicalUser());
        dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam) VALUES ('2019-00007/BSZ')"));
        // init resets this flag before the next test.
        shell::globals().silent_mode = silent;
        authority->setFault(Operation::QueryTaxpayer, Fault(fault));
        TFnavonline_indy client;
        const int before = authority->received().size();
        // Clicking sends a single taxpayer query for the table's only invoice, whose number names
        // the folder below.
        child<QPushButton>(&client, "BitBtn_vevoadoszam_ell")->click();

        const auto got = authority->received().mid(before);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().operation, Operation::QueryTaxpayer);
        QVERIFY(got.first().schemaValid);
        QVERIFY(got.first().body.contains(">15789934<"));
        const QString folder = dir.file(QStringLiteral("xml_most/2019-00007BSZ/"));
        QCOMPARE(readAll(folder + QStringLiteral("querytaxpayer.xml")), got.first().body);
        const QByteArray reply = readAll(folder + QStringLiteral("querytaxpayer_reply.xml"));
        // The reply file is non-empty exactly in the rows marked stored.
        QCOMPARE(!reply.isEmpty(), stored);
        // Only the no-fault reply is checked for an XML declaration and for the taxpayer name that
        // the authority returns.
        if (stored && fault == int(Fault::None))
            QVERIFY(reply.startsWith("<?xml") && reply.contains("Minta Adózó Kft."));
        const QStringList seen = ui::Dialogs::shown();
        // In silent mode no dialog may appear; otherwise only the start of the last dialog is
        // compared.
        if (shown.isEmpty()) {
            QVERIFY(seen.isEmpty());
        } else {
            QVERIFY(!seen.isEmpty());
            QVERIFY2(seen.last().startsWith(shown), qPrintable(seen.last()));
        }
    }
};

// QTEST_MAIN supplies a main that creates the application object the widget tests need.
QTEST_MAIN(TestOnlineUser)
#include "test_onlineuser.moc"
