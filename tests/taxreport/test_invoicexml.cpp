/*
 * Drives TFnavonline_indy over invoices that the fixtures put into a WorkDir. It checks the XML
 * written under xml_most, the row kept in nav_online_szamlak, and what is shown or run. init
 * resets the shell globals, sets the issuer and fixes the clock, so documents compare byte for
 * byte with golden files; cleanup releases the clock. Most tests insert an invoice and change a
 * table, template or file by SQL or direct writes. They then build through the helper build and
 * read back the document, its base64 copy and the row's columns. Messages are checked through
 * ui::Dialogs::shown and started scripts through ui::ProcessRunner::recorded.
 */
#include "support/online_fixtures.h"
#include "support/workdir.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "shell/globals.h"
#include "taxreport/tfnavonline_indy.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing document differs from any
// non-empty expectation.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The column name is pasted into the query text, so it must be a plain column name; the value
// comes from whatever row scalar returns.
QString rowText(const WorkDir& dir, const QString& column)
{
    return dir.scalar(QStringLiteral("SELECT %1 FROM nav_online_szamlak").arg(column)).toString();
}

// True only if the file exists and has no group or other read or write bit; execute bits are not
// checked.
bool ownerOnly(const QString& path)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    return QFileInfo::exists(path) && !(QFile::permissions(path) & others);
}

// Builds the invoice XML of one invoice with the online client, unseen.
void build(const QString& series)
{
    // A failed QVERIFY here returns only from this helper, so the calling test goes on to its own
    // checks.
    TFnavonline_indy client;
    QVERIFY(client.locateInvoice(QStringLiteral("2019-00001"), series));
    // Runs the build as the button handler would; callers that expect it to throw catch the
    // exception themselves.
    client.BitBtn_szamla_osszerakasa_xmlbeClick();
}

} // namespace

class TestInvoiceXml : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Reset before each test, because submissionSendsTheInvoiceAsItStands changes
        // issuer_street.
        shell::globals() = shell::Globals{};
        fixtures::setIssuer();
        // A fixed moment keeps every time-dependent value in the document the same between runs,
        // which the golden comparison needs.
        ui::Clock::fix(QDateTime(QDate(2019, 4, 29), QTime(10, 5, 9)));
    }

    void cleanup()
    {
        ui::Clock::unfix();
    }

    // The build's own commits are not waited for on the disk, but every commit after it is again,
    // however the build ended; inside a transaction nothing changes.
    void laterCommitsAreSynced_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("built") << "built";
        QTest::newRow("failed writing") << "failed";
        QTest::newRow("in a transaction") << "transaction";
    }

    void laterCommitsAreSynced()
    {
        QFETCH(QString, how);
        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        // SQLite's 2 is FULL; whichever way the build ends, the setting must be back to this value
        // afterwards.
        const QVariant before = dir.scalar(QStringLiteral("PRAGMA synchronous"));
        QCOMPARE(before.toInt(), 2);
        if (how == QLatin1String("failed")) {
            // A directory named work.xml makes writing the working file fail, so the build throws.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("work.xml")));
            TFnavonline_indy client;
            QVERIFY(client.locateInvoice(QStringLiteral("2019-00001"), QStringLiteral("BSZ")));
            QVERIFY_THROWS_EXCEPTION(std::exception, client.BitBtn_szamla_osszerakasa_xmlbeClick());
        } else if (how == QLatin1String("transaction")) {
            // Inside an open transaction the setting must stay unchanged, and this is checked
            // before the commit.
            db::Transaction transaction;
            build(QStringLiteral("BSZ"));
            QCOMPARE(dir.scalar(QStringLiteral("PRAGMA synchronous")), before);
            transaction.commit();
        } else {
            build(QStringLiteral("BSZ"));
            QCOMPARE(rowText(dir, QStringLiteral("szamla_valid")), QStringLiteral("Valid"));
        }
        QCOMPARE(dir.scalar(QStringLiteral("PRAGMA synchronous")), before);
    }

    // The whole document, after the marker removal, byte for byte, and valid by the authority's schema.
    void goldenDocument_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QString>("avkod");
        QTest::addColumn<QString>("avnev");
        QTest::addColumn<double>("grossHuf");
        QTest::addColumn<double>("vatHuf");
        QTest::addColumn<QString>("crc");
        // The forint row expects a gross of 6690 with 690 VAT, and a customer name that keeps its
        // trailing blank; the foreign row at rate 390.5 expects 461180.5 gross and 98015.5 VAT in
        // forint.
        QTest::newRow("forint: 27, 5 and 0 %, own and known units, no customer tax number, & in a name")
            << "BSZ" << "forint_invoice.xml" << "00001" << "Kis & Társa " << 6690.0 << 690.0 << "1703721319";
        QTest::newRow("foreign currency at 390.5")
            << "DEV" << "foreign_invoice.xml" << "00002" << "Minta Export Kft." << 461180.5 << 98015.5 << "917645471";
    }

    void goldenDocument()
    {
        QFETCH(QString, series);
        QFETCH(QString, golden);
        QFETCH(QString, avkod);
        QFETCH(QString, avnev);
        QFETCH(double, grossHuf);
        QFETCH(double, vatHuf);
        QFETCH(QString, crc);
        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        fixtures::insertForeignInvoice(dir);
        build(series);

        // The folder is named by the invoice number followed directly by the series, for example
        // 2019-00001BSZ.
        const QString folder = dir.file(QStringLiteral("xml_most/2019-00001") + series + QLatin1Char('/'));
        const QByteArray document = readAll(folder + QStringLiteral("szamla.xml"));
        const QString goldenPath = WorkDir::sourceDir() + QStringLiteral("/tests/taxreport/golden/") + golden;
        // On a mismatch the actual bytes are written to the temp folder, so they can be compared
        // with the golden file or copied over it.
        if (document != readAll(goldenPath)) {
            const QString actual = QDir::tempPath() + QStringLiteral("/actual_") + golden;
            QFile out(actual);
            out.open(QIODevice::WriteOnly);
            out.write(document);
            QFAIL(qPrintable(QStringLiteral("szamla.xml differs from %1; it is kept as %2").arg(goldenPath, actual)));
        }
        QCOMPARE(fixtures::schemaProblems(folder + QStringLiteral("szamla.xml"), QStringLiteral("invoiceData.xsd")), QString());

        QCOMPARE(rowText(dir, QStringLiteral("szamla_valid")), QStringLiteral("Valid"));
        QCOMPARE(rowText(dir, QStringLiteral("avkod")), avkod);
        QCOMPARE(rowText(dir, QStringLiteral("avnev")), avnev);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT mindosszesen_ft FROM nav_online_szamlak")).toDouble(), grossHuf);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT afa_ertek_ft FROM nav_online_szamlak")).toDouble(), vatHuf);
        // the base64 text is the document with CR LF after it; crcszam is the CRC-32 of that
        const QByteArray base64 = readAll(folder + QStringLiteral("szamla_base64_encode.txt"));
        QVERIFY(base64.endsWith("\r\n"));
        // trimmed strips the trailing CR LF before decoding, so the decoded bytes must equal the
        // document exactly.
        QCOMPARE(QByteArray::fromBase64(base64.trimmed()), document);
        QCOMPARE(rowText(dir, QStringLiteral("crcszam")), crc);
        QVERIFY(ownerOnly(folder + QStringLiteral("szamla.xml")));
        QVERIFY(ownerOnly(folder + QStringLiteral("szamla_base64_encode.txt")));
        // work.xml sits in the directory root and must also be readable and writable by its owner
        // only.
        QVERIFY(ownerOnly(dir.file(QStringLiteral("work.xml"))));
        // without the marker file no script runs and nothing is shown
        QVERIFY(ui::ProcessRunner::recorded().isEmpty());
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    // A document is built from its own header, items and customer, found by their whole keys, or not at all.
    void missingParts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Each row removes a part or changes its key so that it only begins like the right one;
        // every row must still fail with its own message, which shows that keys are matched whole.
        QTest::newRow("no header") << "DELETE FROM mszkifej" << "A(z) 2019-00001/BSZ számla nem található.";
        QTest::newRow("only a header whose number begins the same")
            << "UPDATE mszkifej SET KOD = '2019-000011'" << "A(z) 2019-00001/BSZ számla nem található.";
        QTest::newRow("no customer") << "DELETE FROM ugyfelek"
                                     << "A(z) 2019-00001/BSZ számla vevője (00001) nem található az ügyfelek között.";
        QTest::newRow("only a customer whose code begins the same")
            << "UPDATE ugyfelek SET KOD = '000012'" << "A(z) 2019-00001/BSZ számla vevője (00001) nem található az ügyfelek között.";
        QTest::newRow("no customer code on the header")
            << "UPDATE mszkifej SET AVKOD = ''" << "A(z) 2019-00001/BSZ számla vevője () nem található az ügyfelek között.";
        QTest::newRow("no items") << "DELETE FROM mktet" << "A(z) 2019-00001/BSZ számlának nincs tétele.";
        QTest::newRow("only items of a number that begins the same")
            << "UPDATE mktet SET KOD = '2019-000013'" << "A(z) 2019-00001/BSZ számlának nincs tétele.";
    }

    void missingParts()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        // A first good build leaves a document, a CRC and a customer code, and the failing build
        // below must not replace these with anything else.
        build(QStringLiteral("BSZ"));
        QCOMPARE(rowText(dir, QStringLiteral("szamla_valid")), QStringLiteral("Valid"));
        const QString crc = rowText(dir, QStringLiteral("crcszam"));

        dir.exec(change);
        build(QStringLiteral("BSZ"));
        // Exactly one message must appear, the one for the missing part.
        QCOMPARE(ui::Dialogs::shown(), QStringList{message});
        QCOMPARE(rowText(dir, QStringLiteral("szamla_valid")), QStringLiteral("Hibás!"));
        // no document of the earlier build is left to be sent in its place
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("xml_most/2019-00001BSZ/szamla.xml"))));
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("xml_most/2019-00001BSZ/szamla_base64_encode.txt"))));
        // The CRC and customer code keep the values of the good build; only szamla_valid records
        // the failure.
        QCOMPARE(rowText(dir, QStringLiteral("crcszam")), crc);
        QCOMPARE(rowText(dir, QStringLiteral("avkod")), QStringLiteral("00001"));
    }

    // Items and customers named like the deletion marker are data, not markers.
    void markerWordAsData()
    {
        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        // Only the item named Szeg is renamed, so the document must still hold all three lines.
        dir.exec(QStringLiteral("UPDATE mktet SET NEV = 'torolni', MEGYSEG = 'torolni' WHERE NEV = 'Szeg'"));
        dir.exec(QStringLiteral("UPDATE ugyfelek SET NEV1 = 'torolni'"));
        build(QStringLiteral("BSZ"));
        const QString file = dir.file(QStringLiteral("xml_most/2019-00001BSZ/szamla.xml"));
        const QByteArray document = readAll(file);
        QCOMPARE(document.count("<line>"), 3);
        QVERIFY(document.contains("<lineDescription>torolni</lineDescription>"));
        QVERIFY(document.contains("<unitOfMeasureOwn>torolni</unitOfMeasureOwn>"));
        QVERIFY(document.contains("<customerName>torolni</customerName>"));
        // No attribute carries the word's name, so the word was written as text and not treated as
        // a marker.
        QVERIFY(!document.contains("torolni=\""));
        QCOMPARE(fixtures::schemaProblems(file, QStringLiteral("invoiceData.xsd")), QString());
    }

    // Texts that a document's file holds otherwise than typed: the document holds them as its file
    // reads back (no empty or blank text, line ends as a parser gives them), markup escaped.
    void textsAsReadBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("expected");
        // Empty or blank text becomes an empty element, a tab stays as it is, and a CR LF keeps
        // its CR as a character reference before the LF. In the name, < and & are escaped, as is
        // the > of ]]>, while quotes and the > after b stay as typed.
        QTest::newRow("no customer name") << "UPDATE ugyfelek SET NEV1 = '', NEV2 = ''" << QByteArray("<customerName/>");
        QTest::newRow("blank invoice number") << "UPDATE mszkifej SET kod_hosszu = '   '" << QByteArray("<invoiceNumber/>");
        QTest::newRow("tab in the invoice number")
            << "UPDATE mszkifej SET kod_hosszu = 'A' || char(9) || 'B'" << QByteArray("<invoiceNumber>A\tB</invoiceNumber>");
        QTest::newRow("line break in the invoice number")
            << "UPDATE mszkifej SET kod_hosszu = 'A' || char(13) || char(10) || 'B'" << QByteArray("<invoiceNumber>A&#xd;\nB</invoiceNumber>");
        QTest::newRow("markup in the customer's name")
            << "UPDATE ugyfelek SET NEV1 = '<b> & \"c\" ]]>', NEV2 = ''" << QByteArray("<customerName>&lt;b> &amp; \"c\" ]]&gt;</customerName>");
    }

    void textsAsReadBack()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, expected);
        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        dir.exec(change);
        build(QStringLiteral("BSZ"));
        const QByteArray document = readAll(dir.file(QStringLiteral("xml_most/2019-00001BSZ/szamla.xml")));
        // The whole document becomes the failure text, so its actual form can be seen.
        if (!document.contains(expected))
            QFAIL(document.constData());
        QCOMPARE(rowText(dir, QStringLiteral("szamla_valid")), QStringLiteral("Valid"));
    }

    // A template changed between two builds is read again: one that lacks an element stops the
    // build with the element's place, the same again builds the same document.
    void changedTemplate()
    {
        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        build(QStringLiteral("BSZ"));
        const QString document = dir.file(QStringLiteral("xml_most/2019-00001BSZ/szamla.xml"));
        const QByteArray first = readAll(document);
        const QString path = dir.file(QStringLiteral("xml_minta/szamla.xml"));
        const QByteArray original = readAll(path);
        const auto writeTemplate = [&](const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        };

        // Dropping one element from the template must stop the build with an exception that gives
        // the element's place as a path of indexes.
        writeTemplate(QByteArray(original).replace("<invoiceAppearance>PAPER</invoiceAppearance>", ""));
        QString problem;
        try {
            build(QStringLiteral("BSZ"));
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
        QCOMPARE(problem, QStringLiteral("A minta (szamla.xml) szerkezete nem megfelelő: hiányzik a(z) 1/1/3/9 helyen álló elem."));

        writeTemplate(original);
        // The first build's document is removed, so the comparison below sees only what the new
        // build wrote.
        QFile::remove(document);
        build(QStringLiteral("BSZ"));
        QCOMPARE(readAll(document), first);
    }

    // The submission sends the invoice as it stands: a document built just before goes as it is
    // only while nothing it is made of has changed.
    void submissionSendsTheInvoiceAsItStands_data()
    {
        QTest::addColumn<QString>("change");
        // After the first build, each row changes one input: a table row, the issuer in the
        // globals, the template, or the built file itself; 'nothing' changes none.
        QTest::newRow("nothing") << "";
        QTest::newRow("an item's price") << "UPDATE mktet SET EGYSEGAR = EGYSEGAR + 1 WHERE NEV = 'Szeg'";
        QTest::newRow("the customer's name") << "UPDATE ugyfelek SET NEV1 = 'Másik Kft.'";
        QTest::newRow("the header's delivery date") << "UPDATE mszkifej SET TELJ_DAT = '2019-04-28'";
        QTest::newRow("the issuer's street") << "issuer";
        QTest::newRow("the template") << "template";
        QTest::newRow("the document's file") << "file";
    }

    void submissionSendsTheInvoiceAsItStands()
    {
        QFETCH(QString, change);
        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        const QString folder = dir.file(QStringLiteral("xml_most/2019-00001BSZ/"));
        TFnavonline_indy client;
        client.holdMessages(true);
        QVERIFY(client.locateInvoice(QStringLiteral("2019-00001"), QStringLiteral("BSZ")));
        client.BitBtn_szamla_osszerakasa_xmlbeClick();
        const QByteArray built = readAll(folder + QStringLiteral("szamla.xml"));
        const auto rewrite = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        if (change == QLatin1String("issuer")) {
            shell::globals().issuer_street = QStringLiteral("Új utca 1.");
        } else if (change == QLatin1String("template")) {
            const QString path = dir.file(QStringLiteral("xml_minta/szamla.xml"));
            // A comment added before invoiceLines counts as a template change, and the rewritten
            // document must follow it.
            rewrite(path, readAll(path).replace("<invoiceLines>", "<!-- tételek -->\n<invoiceLines>"));
        } else if (change == QLatin1String("file")) {
            rewrite(folder + QStringLiteral("szamla.xml"), "<Invoice/>");
        } else if (!change.isEmpty()) {
            dir.exec(change);
        }

        // For 'nothing' and 'file' the sent bytes must equal the first build, so an overwritten
        // document file is replaced by the build's own bytes. Any other change must produce a
        // different document.
        client.BitBtn_manageInvoiceClick();
        const QByteArray sent = readAll(folder + QStringLiteral("szamla.xml"));
        // manageinvoice.xml must carry the document's bytes as base64, so the file being checked
        // is what actually went out.
        QVERIFY(readAll(folder + QStringLiteral("manageinvoice.xml")).contains(sent.toBase64()));
        QCOMPARE(sent == built, change.isEmpty() || change == QLatin1String("file"));
        // what a build of the invoice as it stands gives
        build(QStringLiteral("BSZ"));
        // A fresh build from the current inputs must give the very bytes that were sent.
        QCOMPARE(readAll(folder + QStringLiteral("szamla.xml")), sent);
    }

    // The optional check, with the authority's schema and a script that runs xmllint, started
    // through sh with an argument list.
    void schemaCheck_data()
    {
        QTest::addColumn<QString>("change");
        // When subfolder is given it becomes the working directory, and its path contains a blank,
        // so the script must receive the path as one argument.
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QString>("valid");
        QTest::newRow("valid document") << "" << "" << "Valid";
        QTest::newRow("customer without postcode") << "UPDATE ugyfelek SET IRSZAM = ''" << "" << "Hibás!";
        QTest::newRow("blanks in the working directory's path") << "" << "munka mappa" << "Valid";
    }

    void schemaCheck()
    {
        QFETCH(QString, change);
        QFETCH(QString, subfolder);
        QFETCH(QString, valid);
        WorkDir dir;
        fixtures::insertForintInvoice(dir);
        if (!change.isEmpty())
            dir.exec(change);
        QString folder = dir.path();
        if (!subfolder.isEmpty()) {
            folder = dir.file(subfolder);
            // The build runs from the subfolder, so the templates are copied there first.
            QDir().mkpath(folder + QStringLiteral("/xml_minta"));
            for (const QString& name : QDir(dir.file(QStringLiteral("xml_minta"))).entryList(QDir::Files))
                QFile::copy(dir.file(QStringLiteral("xml_minta/") + name), folder + QStringLiteral("/xml_minta/") + name);
            QDir::setCurrent(folder);
        }
        fixtures::enableSchemaCheck(folder);
        // Recording is switched off only around the build and switched back on straight after it.
        ui::ProcessRunner::record(false);
        build(QStringLiteral("BSZ"));
        ui::ProcessRunner::record(true);

        QCOMPARE(rowText(dir, QStringLiteral("szamla_valid")), valid);
        // The document is written even when the schema check fails.
        QVERIFY(QFile::exists(folder + QStringLiteral("/xml_most/2019-00001BSZ/szamla.xml")));
        const QStringList shown = ui::Dialogs::shown();
        if (valid == QLatin1String("Valid")) {
            QVERIFY(shown.isEmpty());
            return;
        }
        // the script's report, every line ending in LF CR
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().contains(QStringLiteral("postalCode")));
        QVERIFY(shown.first().endsWith(QStringLiteral("fails to validate\n\r")));
        // No CR LF pair may appear, since every line ends in LF followed by CR.
        QVERIFY(!shown.first().contains(QStringLiteral("\r\n")));
    }
};

QTEST_MAIN(TestInvoiceXml)
#include "test_invoicexml.moc"
