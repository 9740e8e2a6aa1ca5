/*
 * Drives the main window Tfomenu through its slots and widgets against a scratch database from
 * WorkDir, checking its menus, the year change, the deletions, the address fill, the
 * pending-report count, the scheduler flags, the background pictures and the printer choice. Each
 * test starts from default globals() set in init, builds a fresh WorkDir and window, and seeds
 * tables with dir.exec. Confirmation prompts are answered in advance through ui::Dialogs::script,
 * and modal dialogs are driven by an onNextModal handler registered before the call that opens
 * them. Results are read back through dir.scalar, dir.count, globals() and the messages recorded
 * by ui::Dialogs::shown.
 */
#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "shell/tfomenu.h"
#include "registers/registerwindows.h"
#include "registers/tfugyfelek.h"
#include "db/connection.h"
#include "ui/dialogs.h"
#include "ui/printers.h"
#include "ui/processrunner.h"

#include <QtTest>
#include <QtWidgets>
#include <QPrintDialog>

using shell::globals;

namespace {

// Removes every '&' mnemonic marker, so "&Listák" compares as "Listák"; an escaped "&&" loses both
// characters. The caption is taken by value, so the caller's string is left as it is.
QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Turns a menu's actions, in menu order, into comparable strings: a separator becomes a dash, and
// a hidden action gets a " (hidden)" suffix, so visibility is checked in the same comparison as
// the text.
QStringList captions(const QMenu* menu)
{
    QStringList list;
    for (const QAction* a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("—") : plain(a->text()) + (a->isVisible() ? QString() : QStringLiteral(" (hidden)")));
    return list;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Every test starts from default-constructed globals, so the year, site code, printer
        // index and scheduler flags set by one test do not carry over into the next.
        globals() = shell::Globals{};
    }

    void menuTree()
    {
        WorkDir dir(false);
        Tfomenu window;
        const QMenuBar* bar = window.menuBar();
        QStringList top;
        // The top level is built inline rather than with captions because the bar is a QMenuBar,
        // not a QMenu.
        for (const QAction* a : bar->actions())
            top << plain(a->text()) + (a->isVisible() ? QString() : QStringLiteral(" (hidden)"));
        // Konverzió is the only hidden top-level entry; every other entry must be visible and in
        // this order.
        QCOMPARE(top, QStringList({"NAV export", "Alapadatok", "Forgalmazás", "Listák", "Special", "Konverzió (hidden)",
                                   "Adatmentések", "Befejezés"}));
        QCOMPARE(captions(window.findChild<QMenu*>("MenuAlapadatok")),
                 QStringList({"Naptár", "Cikktörzs", "Ügyfelek", "Irányítószámok - települések", "TEAOR számok",
                              "Dátum intervallum, szűrő beálítás"}));
        QCOMPARE(captions(window.findChild<QMenu*>("MenuForgalmazas")),
                 QStringList({"Számlázás", "Devizás számlázás", "—", "Tárgyév lezárása, következő megnyitása"}));
        // The list menu begins with a separator and ends with four hidden entries, which the
        // suffix shows in the expected list.
        QCOMPARE(captions(window.findChild<QMenu*>("MenuListak")),
                 QStringList({"—", "Kiállított belföldi számlák", "Kifizetetlen belföldi számlák", "Belföldi számlák.. (hidden)",
                              "Devizás számlák.. (hidden)", "Termékek forgalma (hidden)", "Ügyfelek vásárlásainak értéke (hidden)"}));
        QCOMPARE(captions(window.findChild<QMenu*>("MenuUzembehelyezes")),
                 QStringList({"Cikktörzs,ügyféltörzs törlése", "Bizonylatok törlése"}));
        // The MenuItem9 action must carry Ctrl+S as its shortcut.
        QCOMPARE(window.findChild<QAction*>("MenuItem9")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QVERIFY(child<QPushButton>(&window, "BitBtn5")->isEnabled());
        QVERIFY(child<QPushButton>(&window, "BitBtn3")->isEnabled());  // the year change
        QVERIFY(window.findChild<QAction*>("MenuItem55")->isEnabled());
    }

    void yearChange_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("newYear");       // empty: nothing changes
        QTest::addColumn<QString>("longForint");
        // Worked case: with year 2019 and site A1, the stored year becomes 2020 and the forint
        // seed gets the long number 2020-00001/BSZ/A1. The foreign seed's long number is derived
        // in the test by swapping BSZ for DEV.
        QTest::newRow("no site code") << "2019" << "" << true << "2020" << "2020-00001/BSZ";
        QTest::newRow("site code A1") << "2019" << "A1" << true << "2020" << "2020-00001/BSZ/A1";
        // Answering No to the prompt must leave the year as it is and write no seed rows.
        QTest::newRow("answered No") << "2019" << "" << false << "" << "";
        // A year such as "20x9" cannot be advanced, so nothing changes even though the prompt is
        // answered Yes.
        QTest::newRow("year not a number") << "20x9" << "" << true << "" << "";
    }

    void yearChange()
    {
        QFETCH(QString, year);
        QFETCH(QString, site);
        QFETCH(bool, yes);
        QFETCH(QString, newYear);
        QFETCH(QString, longForint);
        WorkDir dir(false);
        Tfomenu window;
        // The year and site code are set both in the system row and in globals(), so the stored
        // and in-memory states start out equal; the checks below compare both of them.
        dir.exec(QStringLiteral("UPDATE system SET AKTEV=?, telephelykod=?"), {year, site});
        globals().current_year = year;
        globals().site_code = site;
        // Queues the answer to the confirmation prompt before the click that raises it.
        ui::Dialogs::script({yes});
        window.MenuItem55Click();
        // An empty newYear marks the rows that must be refused: both years stay as they were, and
        // neither header table gets a seed row.
        if (newYear.isEmpty()) {
            QCOMPARE(dir.scalar(QStringLiteral("SELECT AKTEV FROM system")).toString(), year);
            QCOMPARE(globals().current_year, year);
            QCOMPARE(dir.count(QStringLiteral("mszkifej")) + dir.count(QStringLiteral("mszkifej_deviza")), 0);
            return;
        }
        QCOMPARE(dir.scalar(QStringLiteral("SELECT AKTEV FROM system")).toString(), newYear);
        QCOMPARE(globals().current_year, newYear);
        // The forint seed row joins its short code and long number, for example "2020-00001
        // 2020-00001/BSZ/A1".
        QCOMPARE(dir.scalar(QStringLiteral("SELECT KOD || ' ' || kod_hosszu FROM mszkifej")).toString(),
                 newYear + QStringLiteral("-00001 ") + longForint);
        // The foreign series keeps the same layout with DEV in place of BSZ, so
        // "2020-00001/BSZ/A1" becomes "2020-00001/DEV/A1".
        QString longForeign = longForint;
        longForeign.replace(QStringLiteral("BSZ"), QStringLiteral("DEV"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT KOD || ' ' || kod_hosszu FROM mszkifej_deviza")).toString(),
                 newYear + QStringLiteral("-00001 ") + longForeign);
        // The completion message must be the last one shown.
        QCOMPARE(ui::Dialogs::shown().last(), QStringLiteral("A következő év megnyitása befejeződött."));
    }

    void yearChangeFailureLeavesEverything()
    {
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("UPDATE system SET AKTEV='2019'"));
        globals().current_year = QStringLiteral("2019");
        // the foreign seed cannot be written: the whole change is undone
        dir.exec(QStringLiteral("CREATE TRIGGER no_foreign BEFORE INSERT ON mszkifej_deviza BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
        ui::Dialogs::script({true});
        // The trigger's abort reaches the caller as a db::Error thrown out of MenuItem55Click.
        QVERIFY_THROWS_EXCEPTION(db::Error, window.MenuItem55Click());
        QCOMPARE(dir.scalar(QStringLiteral("SELECT AKTEV FROM system")).toString(), QStringLiteral("2019"));
        // The forint header table stays empty as well, so the year change is undone as one unit,
        // not table by table.
        QCOMPARE(dir.count(QStringLiteral("mszkifej")), 0);
        // The in-memory year must not advance either when the database change fails.
        QCOMPARE(globals().current_year, QStringLiteral("2019"));
    }

    void deletingTheInvoices()
    {
        WorkDir dir(false);
        Tfomenu window;
        globals().current_year = QStringLiteral("2026");
        for (const char* table : {"mszkifej", "mktet", "mszkifej_deviza", "mktet_deviza"})
            dir.exec(QStringLiteral("INSERT INTO %1 (KOD) VALUES ('2026-00001'), ('2026-00002')").arg(QString::fromLatin1(table)));
        // A valid report row with an empty status counts as pending, so its removal can be checked
        // below through van_dolga_az_utemezonek.
        dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, szamla_valid) VALUES ('2026-00001/BSZ', 'Valid')"));
        ui::Dialogs::script({true});
        bool dialogShown = false;
        // The deletion opens the start-number dialog. The handler sets the forint start to
        // 2026-00010 and confirms with button1, leaving the foreign field at its default.
        onNextModal([&](QWidget* modal) {
            dialogShown = modal->windowTitle() == QStringLiteral("Kezdősorszámok beállitása");
            child<QLineEdit>(modal, "Ed_bsz")->setText(QStringLiteral("2026-00010"));
            child<QPushButton>(modal, "button1")->click();
        });
        window.MenuItem18Click();
        QVERIFY(dialogShown);
        // Only the new placeholder row remains, so group_concat yields exactly the typed start
        // code.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT group_concat(KOD) FROM mszkifej")).toString(), QStringLiteral("2026-00010"));
        // The foreign header table stays empty because its field was left at the default, which
        // stores no row; the report table is emptied too.
        for (const char* table : {"mktet", "mszkifej_deviza", "mktet_deviza", "nav_online_szamlak"})
            QCOMPARE(dir.count(QString::fromLatin1(table)), 0);
        QCOMPARE(ui::Dialogs::shown().last(), QStringLiteral("A törlés befejeződött."));
        // no pending report remains
        ui::Dialogs::clearShown();
        window.van_dolga_az_utemezonek();
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    void deletingTheInvoicesFailsWhole()
    {
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD) VALUES ('2026-00001')"));
        dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam) VALUES ('2026-00001/BSZ')"));
        // The trigger makes every delete on the report table fail, so the deletion fails partway.
        dir.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON nav_online_szamlak BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
        ui::Dialogs::script({true});
        QVERIFY_THROWS_EXCEPTION(db::Error, window.MenuItem18Click());
        // The invoice header row survives along with the report row, so a failure keeps every
        // table as it was.
        QCOMPARE(dir.count(QStringLiteral("mszkifej")), 1);
        QCOMPARE(dir.count(QStringLiteral("nav_online_szamlak")), 1);
    }

    void deletingTheRegisters()
    {
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD) VALUES ('A0001')"));
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD) VALUES ('00001')"));
        // Answered No, the first call must delete nothing; answered Yes, the second call empties
        // both tables.
        ui::Dialogs::script({false});
        window.MenuItem35Click();
        QCOMPARE(dir.count(QStringLiteral("cikktorzs")) + dir.count(QStringLiteral("ugyfelek")), 2);
        ui::Dialogs::script({true});
        window.MenuItem35Click();
        QCOMPARE(dir.count(QStringLiteral("cikktorzs")) + dir.count(QStringLiteral("ugyfelek")), 0);
        QCOMPARE(ui::Dialogs::shown().last(), QStringLiteral("A törlés befejeződött."));
    }

    void addressFill()
    {
        WorkDir dir(false);
        Tfomenu window;
        // The long-lived windows exist before the fill, as they do when the program is running.
        shell::createLongLivedWindows();
        // Both customers start with the stale value 'régi'; the second has an empty address.
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, CIM, r_cimnev) VALUES "
                                "('00001', 'Első', 'Fő utca 1.', 'régi'), ('00002', 'Második', '', 'régi')"));
        ui::Dialogs::script({true});
        window.MenuItem24Click();
        // r_cimnev is overwritten from CIM on every row, including with an empty address: the
        // expected "Fő utca 1.|" ends with an empty second value.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT group_concat(r_cimnev, '|') FROM ugyfelek ORDER BY KOD")).toString(),
                 QStringLiteral("Fő utca 1.|"));
        // The expected message starts with a space, and the comparison is exact.
        QCOMPARE(ui::Dialogs::shown().last(), QStringLiteral(" A címmezők feltöltése befejeződött."));
    }

    // The customer register, open since start-up, shows the filled address name in its entry dialog.
    void addressFillReachesTheRegister()
    {
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, CIM, r_cimnev) VALUES ('00001', 'Első', 'Fő utca 1.', 'Fő')"));
        // The register windows are registered before the long-lived windows are created, so
        // shell::instance can return the customer register below.
        registers::registerWindows();
        shell::createLongLivedWindows();
        auto* customers = qobject_cast<Tfugyfelek*>(shell::instance(QStringLiteral("Tfugyfelek")));
        QVERIFY(customers);
        // Showing and closing the register once before the fill means it has already been used
        // with the old 'Fő' value. The later check therefore shows that reopening picks up the
        // change.
        customers->show();
        customers->close();
        ui::Dialogs::script({true});
        window.MenuItem24Click();
        customers->show();
        QString shown;
        // The entry dialog opened by BitBtn3Click is read through DBE_cimnev and confirmed with
        // btrendben.
        onNextModal([&](QWidget* modal) {
            shown = modal->findChild<QLineEdit*>(QStringLiteral("DBE_cimnev"))->text();
            modal->findChild<QPushButton*>(QStringLiteral("btrendben"))->click();
        });
        customers->BitBtn3Click();
        customers->close();
        QCOMPARE(shown, QStringLiteral("Fő utca 1."));
        // Confirming the entry dialog must write the filled value back unchanged.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT r_cimnev FROM ugyfelek")).toString(), QStringLiteral("Fő utca 1."));
    }

    void pendingReportCount()
    {
        WorkDir dir(false);
        Tfomenu window;
        // Each pair is a status and a validity. By the reportPending rules, only an empty status,
        // "Hiba!" and "Befogadva" with "Valid" are pending, which gives the 3 in the expected
        // message.
        const char* rows[][2] = {{"", "Valid"}, {"Hiba!", "Valid"}, {"Befogadva", "Valid"}, {"Rendben", "Valid"},
                                 {"Rendben (mfr)", "Valid"}, {"Elutasítva", "Valid"}, {"", "Hibás!"}, {"", ""}};
        int i = 0;
        // ++i padded to five digits numbers the rows 2026-00001/BSZ to 2026-00008/BSZ, so each has
        // its own invoice number.
        for (const auto& row : rows)
            dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, result_kod, szamla_valid) VALUES (?, ?, ?)"),
                     {QStringLiteral("2026-%1/BSZ").arg(++i, 5, 10, QLatin1Char('0')), QString::fromUtf8(row[0]), QString::fromUtf8(row[1])});
        // The first activation counts the pending reports and shows exactly one message.
        window.FormActivate();
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        const QString message = ui::Dialogs::shown().first();
        // The message begins with the count in parentheses followed by a carriage return.
        QVERIFY(message.startsWith(QStringLiteral("A program talált olyan nagy értékû számlát (3 Db.)\r")));
        QVERIFY(message.contains(QStringLiteral("kötelezõ az adóhatóság")));
        // closing the message re-activates the window: no second count
        window.FormActivate();
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        // a later activation counts again
        window.FormActivate();
        QCOMPARE(ui::Dialogs::shown().size(), 2);
        // The dataset used for counting must be closed again once the count is done.
        QVERIFY(!window.findChild<db::Dataset*>(QStringLiteral("tonline_szamlak"))->isOpen());
    }

    // The invoice registers run with the scheduler paused; closing them resumes it and counts.
    void schedulerPauseAndResume()
    {
        WorkDir dir(false);
        Tfomenu window;
        // After init both flags are clear.
        QVERIFY(!globals().send_semaphore && !globals().silent_mode);
        bool pausedInside = false;
        // Replaces the Teladasok window with a plain dialog. While the dialog is modal, the
        // handler records the flags and then accepts it.
        shell::registerWindow(QStringLiteral("Teladasok"), [&](QWidget* parent) {
            auto* dialog = new QDialog(parent);
            onNextModal([&, dialog](QWidget*) {
                pausedInside = globals().send_semaphore && !globals().silent_mode;
                dialog->accept();
            });
            return dialog;
        });
        dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, szamla_valid) VALUES ('2026-00001/BSZ', 'Valid')"));
        // Button5Click opens the Teladasok window registered above.
        window.Button5Click();
        QVERIFY(pausedInside);
        // After the window closes, the flags are the reverse of those seen inside it.
        QVERIFY(!globals().send_semaphore && globals().silent_mode);
        // The single valid report row with an empty status is pending, so closing the window shows
        // the count message once.
        QCOMPARE(ui::Dialogs::shown().size(), 1);   // the count ran at once
        // utemezo_stop flips both flags back to their state inside the window.
        window.utemezo_stop();
        QVERIFY(globals().send_semaphore && !globals().silent_mode);
    }

    void backgroundPictures()
    {
        WorkDir dir(false);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // Only the third picture file exists, and it is written before the window is built.
        picture.save(dir.file(QStringLiteral("hatterkep3.jpg")));
        Tfomenu window;
        auto* background = child<QLabel>(&window, "Image12");
        // Ten double-clicks step background_index through 1 to 9 and then back to 0, since 10 % 10
        // wraps around.
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseDClick(background, Qt::LeftButton);
            QCOMPARE(globals().background_index, i % 10);
            // At index 3 the saved file exists, so the label must hold a picture.
            if (i == 3)
                QVERIFY(!background->pixmap().isNull());
        }
        // the switch stores logika5 and changes the caption
        auto* button = child<QPushButton>(&window, "btn_grafika");
        // The button first reads "Grafika (be)". The first click stores 1 in logika5 and turns
        // background_on on; the second click stores 0.
        QCOMPARE(button->text(), QStringLiteral("Grafika (be)"));
        button->click();
        QCOMPARE(button->text(), QStringLiteral("Grafika (ki)"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT logika5 FROM system")).toInt(), 1);
        QVERIFY(globals().background_on);
        button->click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT logika5 FROM system")).toInt(), 0);
    }

    // The toolkit's print dialog offers its PDF file output as a printer, also where none is
    // installed; choosing it shows it on the panel and makes it the invoices' printer.
    void printerChoice()
    {
        WorkDir dir(false);
        Tfomenu window;
        auto* panel = child<QLabel>(&window, "p_nyomtato");
        // The panel shows seven spaces, the printer index and the printer name; the starting index
        // is 0.
        QCOMPARE(panel->text(), QStringLiteral("       0 ") + ui::printerName(0));
        // Scripted answers are switched off, so the print dialog itself opens and the handler
        // below drives it.
        ui::Dialogs::unscript();
        int offered = 0;
        onNextModal([&](QWidget* modal) {
            auto* printers = modal->findChild<QComboBox*>(QStringLiteral("printers"));
            QVERIFY(qobject_cast<QPrintDialog*>(modal) && printers);
            offered = printers->count();
            // The last entry in the list is taken; the next check proves it is the PDF output.
            printers->setCurrentIndex(printers->count() - 1);
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        child<QPushButton>(&window, "Btn_nyomtatokiv")->click();
        // The list holds pdfPrinterIndex()+1 entries, so the PDF output is always the last one
        // offered.
        QCOMPARE(offered, ui::pdfPrinterIndex() + 1);
        QCOMPARE(globals().printer_index, ui::pdfPrinterIndex());
        // The panel then reads the PDF index followed by "PDF fájl".
        QCOMPARE(panel->text(), QStringLiteral("       %1 PDF fájl").arg(ui::pdfPrinterIndex()));
    }

    void printerChoiceCancelled()
    {
        WorkDir dir(false);
        Tfomenu window;
        globals().printer_index = 0;
        // A null QVariant answer cancels the printer choice.
        ui::Dialogs::script({QVariant()});
        window.Btn_nyomtatokivClick();
        // A cancelled choice leaves both the index and the panel at printer 0.
        QCOMPARE(globals().printer_index, 0);
        QVERIFY(child<QLabel>(&window, "p_nyomtato")->text().startsWith(QStringLiteral("       0 ")));
    }
};

// QTEST_MAIN supplies main with an application object and runs every private slot in turn.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
