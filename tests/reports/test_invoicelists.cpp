// The template lists of the forint invoices: which headers each list shows, the footer line,
// the columns a template may read, a missing template.
#include "support/workdir.h"

#include "db/dataset.h"
#include "reports/registerwindows.h"
#include "reports/tnyomtatasok.h"
#include "shell/globals.h"
#include "shell/registry.h"
#include "shell/tfomenu.h"
#include "report/report.h"
#include "ui/dialogs.h"

#include <QDialog>
#include <QtTest>

using shell::globals;

namespace {

// What the list preview received, filled in by the hook that watchPreview installs; each test
// reads it only after the hook has been reset.
struct Preview {
    // The number of preview calls: the lists expect exactly one, and a missing template expects
    // none.
    int shown = 0;
    QStringList codes;          // the "Kod" views of the rows
    QStringList texts;          // every text placed, in order
    // Each match overwrites it, so it keeps only the last text placed in a "labsor" view.
    QString footer;             // the texts of the views named "labsor"
};

// Records what the list previews get into p.
void watchPreview(Preview& p)
{
    // The hook holds p by reference, so p must stay alive until the hook is replaced by
    // setListPreview({}).
    reports::setListPreview([&p](const report::Report& list, QWidget*) {
        ++p.shown;
        // prepare() lays out all pages, and every placed item of every page is recorded in order,
        // so texts holds the whole list's printed text.
        for (const report::Page& page : list.prepare())
            for (const report::Placed& item : page.items) {
                p.texts << item.text;
                // "Kod" must match exactly, while "labsor" is compared without letter case, as the
                // "labsor" and "LABSOR" rows of templateViews require.
                if (item.view->name() == QLatin1String("Kod"))
                    p.codes << item.text;
                if (item.view->name().compare(QLatin1String("labsor"), Qt::CaseInsensitive) == 0)
                    p.footer = item.text;
            }
    });
}

// Opens the list as the main window does and reads back what its preview got.
Preview runList(const QString& className)
{
    Preview p;
    watchPreview(p);
    // The window is made by class name through the registry filled in initTestCase, and unique_ptr
    // deletes it when runList returns.
    std::unique_ptr<QWidget> window(shell::createWindow(className));
    // qobject_cast gives null when the created widget is not a Tnyomtatasok, which is turned into
    // an exception that fails the test.
    auto* module = qobject_cast<Tnyomtatasok*>(window.get());
    if (!module)
        throw std::runtime_error("no list window");
    // The preview hook is called inside exec, so p is complete once exec returns.
    module->exec();
    // The list must close its header table tmszkifej when it is done; one left open fails the
    // test.
    if (module->tmszkifej->isOpen())
        throw std::runtime_error("the header table stays open");
    reports::setListPreview({});
    return p;
}

// The unpaid rows that lists_data expects, 2024-00002 and 2024-00003, are exactly the two whose
// STELJESITVE is NULL or empty. Row one also fills kod_hosszu and nav_status, which templateViews
// checks the template cannot read.
void addInvoices(const WorkDir& dir)
{
    dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVNEV1, FIZMOD, STELJESITVE, MINDOSSZESEN, DATUM, kod_hosszu, nav_status) VALUES "
                            "('2024-00001', 'Kovács Bt', 'Készpénz', '2024.03.01', 12700, '2024-03-01', '2024-00001/BSZ', 'Beküldve,OK'),"
                            "('2024-00002', 'Szabó Kft', 'Átutalás', NULL, 25400, '2024-03-02', '2024-00002/BSZ', ''),"
                            "('2024-00003', 'Nagy és Tsa', 'Átutalás', '', 1000, '2024-03-03', '2024-00003/BSZ', '')"));
}

} // namespace

class TestInvoiceLists : public QObject {
    Q_OBJECT

private slots:
    // The list windows are registered once, before any createWindow call looks them up by name.
    void initTestCase() { reports::registerWindows(); }

    void init()
    {
        // Globals are reset before each test, then given the footer line that lists expects in the
        // "labsor" view.
        globals() = shell::Globals{};
        globals().print_footer_line = QStringLiteral("Számlázó program 4.1.8 Online");
    }

    void lists_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("invoices");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("count");
        // With invoices the issued list counts all 3 and the unpaid list counts 2; without
        // invoices both show no codes and a count of 0.
        QTest::newRow("issued") << "Tnyomtatasok" << true << QStringList{"2024-00001", "2024-00002", "2024-00003"}
                                << "Kiállított belföldi számlák" << "Számlák száma: 3";
        QTest::newRow("unpaid") << "Tnyomtatasok_fizetetlen" << true << QStringList{"2024-00002", "2024-00003"}
                                << "Kifizetetlen belföldi számlák" << "Kifizetetlen számlák száma: 2";
        QTest::newRow("issued, no invoice") << "Tnyomtatasok" << false << QStringList{}
                                            << "Kiállított belföldi számlák" << "Számlák száma: 0";
        QTest::newRow("unpaid, no invoice") << "Tnyomtatasok_fizetetlen" << false << QStringList{}
                                            << "Kifizetetlen belföldi számlák" << "Kifizetetlen számlák száma: 0";
    }

    void lists()
    {
        QFETCH(QString, window);
        QFETCH(bool, invoices);
        QFETCH(QStringList, codes);
        QFETCH(QString, title);
        QFETCH(QString, count);
        WorkDir dir;
        if (invoices)
            addInvoices(dir);
        const Preview p = runList(window);
        QCOMPARE(p.shown, 1);
        QCOMPARE(p.codes, codes);
        // The title and the count are checked as whole placed texts, so "Számlák száma: 3" must be
        // one text.
        QVERIFY(p.texts.contains(title));
        QVERIFY2(p.texts.contains(count), qPrintable(p.texts.join('|')));
        QCOMPARE(p.footer, globals().print_footer_line);
        // "[?" marks a column the template could not read, as the hidden-columns row of
        // templateViews prints it, so none may appear here.
        QVERIFY(!p.texts.join('|').contains(QStringLiteral("[?")));
        // A list run without a problem shows no dialog at all.
        QCOMPARE(ui::Dialogs::shown(), QStringList());
    }

    void cutName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << "Kovács és Társa Bt" << false;
        QTest::newRow("80 characters")
            << "Magyar Bankkártyaés Szolgáltató Korlátolt Felelősségű Társaság Budapesti Telephely" << true;
    }

    // A customer name wider than its column ends in "…" where it is cut, and the PDF holds only
    // what is drawn; a name that fits prints as it stands.
    void cutName()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        WorkDir dir;
        dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVNEV1, FIZMOD, MINDOSSZESEN, DATUM, kod_hosszu) VALUES "
                                "('2024-00001', ?, 'Átutalás', 12700, '2024-03-01', '2024-00001/BSZ')"),
                 {name});
        const QString pdf = dir.file(QStringLiteral("lista.pdf"));
        QString placed;
        // The hook keeps the last text placed in the "Vevo" view and writes the PDF while the list
        // it receives is available.
        reports::setListPreview([&](const report::Report& list, QWidget*) {
            for (const report::Page& page : list.prepare())
                for (const report::Placed& item : page.items)
                    if (item.view->name() == QLatin1String("Vevo"))
                        placed = item.text;
            list.writePdf(pdf);
        });
        std::unique_ptr<QWidget> window(shell::createWindow(QStringLiteral("Tnyomtatasok")));
        qobject_cast<Tnyomtatasok*>(window.get())->exec();
        reports::setListPreview({});
        // With "-" as its output, pdftotext writes the text to standard output, which is compared
        // here.
        const QString text = runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!cut) {
            QCOMPARE(placed, name);
            QVERIFY(text.contains(name));
            return;
        }
        // A cut name ends in U+2026, the text before it is a prefix of the name, and more than 20
        // characters are kept.
        QVERIFY2(placed.endsWith(QChar(0x2026)) && name.startsWith(placed.chopped(1)) && placed.size() > 20, qPrintable(placed));
        QVERIFY(text.contains(placed));
        // placed includes the ellipsis, so placed.size() - 1 is the number of characters kept. For
        // example, with 30 characters placed, the hidden part starts at index 29. Words of up to 3
        // letters are skipped, since they may also appear in other text.
        const QStringList hidden = name.mid(placed.size() - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : hidden)
            if (word.size() > 3 && text.contains(word))
                QFAIL(qPrintable(word + QStringLiteral(" is in the PDF's text")));
    }

    // The empty header that the year change leaves for the new year's numbering is no invoice:
    // neither list shows it or counts it, until it is filled in.
    void yearChangeSeed_data()
    {
        QTest::addColumn<bool>("unpaid");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("count");
        QTest::newRow("issued") << false << false << QStringList{"2024-00001", "2024-00002", "2024-00003"} << "Számlák száma: 3";
        QTest::newRow("unpaid") << true << false << QStringList{"2024-00002", "2024-00003"} << "Kifizetetlen számlák száma: 2";
        // The filled seed 2025-00001 joins both lists: 4 issued, and 3 unpaid because its
        // STELJESITVE stays unset.
        QTest::newRow("issued, seed filled") << false << true << QStringList{"2024-00001", "2024-00002", "2024-00003", "2025-00001"}
                                             << "Számlák száma: 4";
        QTest::newRow("unpaid, seed filled") << true << true << QStringList{"2024-00002", "2024-00003", "2025-00001"}
                                             << "Kifizetetlen számlák száma: 3";
    }

    void yearChangeSeed()
    {
        QFETCH(bool, unpaid);
        QFETCH(bool, filled);
        QFETCH(QStringList, codes);
        QFETCH(QString, count);
        WorkDir dir(false);
        Tfomenu window;
        addInvoices(dir);
        // The year is set to 2024 both in the table and in globals, so that the change opens 2025.
        dir.exec(QStringLiteral("UPDATE system SET AKTEV='2024'"));
        globals().current_year = QStringLiteral("2024");
        // A single true answers the question "Valóban váltja az évet ?" with yes.
        ui::Dialogs::script({true});
        window.MenuItem55Click();
        QCOMPARE(ui::Dialogs::shown(), (QStringList{"Valóban váltja az évet ?", "A következő év megnyitása befejeződött."}));
        // After the year change, the seed is the only header without a DATUM.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT group_concat(KOD, '|') FROM mszkifej WHERE DATUM IS NULL")).toString(),
                 QStringLiteral("2025-00001"));
        if (filled)
            dir.exec(QStringLiteral("UPDATE mszkifej SET AVKOD='00001', DATUM='2025-01-02' WHERE KOD='2025-00001'"));
        Preview p;
        watchPreview(p);
        // MenuItem54Click opens the unpaid list and MenuItem53Click the issued one, as the
        // expected codes of each row show.
        if (unpaid)
            window.MenuItem54Click();
        else
            window.MenuItem53Click();
        reports::setListPreview({});
        QCOMPARE(p.shown, 1);
        QCOMPARE(p.codes, codes);
        QVERIFY2(p.texts.contains(count), qPrintable(p.texts.join('|')));
    }

    // The footer line goes only into a view named "labsor" (in any letter case); the templates see
    // only the header columns of the list, not the long number or the reporting state.
    void templateViews_data()
    {
        QTest::addColumn<QString>("view");      // a view of the template's row band
        QTest::addColumn<QString>("printed");
        // A view named "labsor" in any case prints the footer line instead of its own text
        // "saját". Any other name keeps its own text, unreadable columns print as "[?name]", and
        // listed columns come from the first invoice.
        QTest::newRow("labsor") << "<text name=\"labsor\" x=\"30\" y=\"0\" w=\"100\" h=\"5\">saját</text>"
                                << "Számlázó program 4.1.8 Online";
        QTest::newRow("LABSOR") << "<text name=\"LABSOR\" x=\"30\" y=\"0\" w=\"100\" h=\"5\">saját</text>"
                                << "Számlázó program 4.1.8 Online";
        QTest::newRow("other name") << "<text name=\"Lab\" x=\"30\" y=\"0\" w=\"100\" h=\"5\">saját lábléc</text>"
                                    << "saját lábléc";
        QTest::newRow("hidden columns") << "<text name=\"Lab\" x=\"30\" y=\"0\" w=\"100\" h=\"5\">[kod_hosszu] [nav_status]</text>"
                                        << "[?kod_hosszu] [?nav_status]";
        QTest::newRow("listed columns") << "<text name=\"Lab\" x=\"30\" y=\"0\" w=\"100\" h=\"5\">[AVNEV1] [STELJESITVE]</text>"
                                        << "Kovács Bt 2024.03.01";
    }

    void templateViews()
    {
        QFETCH(QString, view);
        QFETCH(QString, printed);
        WorkDir dir;
        addInvoices(dir);
        // The template replaces szamlak.lrf with one masterdata band over tmszkifej. Its "Kod"
        // view is what watchPreview collects as codes.
        dir.write(QStringLiteral("szamlak.lrf"),
                  (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><report>"
                                  "<band type=\"masterdata\" name=\"Sorok\" height=\"5\" source=\"tmszkifej\">"
                                  "<text name=\"Kod\" x=\"0\" y=\"0\" w=\"30\" h=\"5\">[KOD]</text>")
                   + view + QStringLiteral("</band></report>")).toUtf8());
        const Preview p = runList(QStringLiteral("Tnyomtatasok"));
        QVERIFY2(p.texts.contains(printed), qPrintable(p.texts.join('|')));
    }

    void missingTemplate_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::newRow("issued") << "Tnyomtatasok" << "szamlak.lrf";
        QTest::newRow("unpaid") << "Tnyomtatasok_fizetetlen" << "szamlak_fizetetlen.lrf";
    }

    void missingTemplate()
    {
        QFETCH(QString, window);
        QFETCH(QString, file);
        WorkDir dir;
        addInvoices(dir);
        // The removal must succeed, so that the test does not pass just because the file was never
        // there.
        QVERIFY(QFile::remove(dir.file(file)));
        const Preview p = runList(window);
        // Without its template, a list shows no preview and one dialog that names the file.
        QCOMPARE(p.shown, 0);
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        QVERIFY(ui::Dialogs::shown().first().startsWith(QStringLiteral("A jelentés sablon nem olvasható")));
        QVERIFY(ui::Dialogs::shown().first().contains(file));
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with its _data rows, in
// order.
QTEST_MAIN(TestInvoiceLists)
#include "test_invoicelists.moc"
