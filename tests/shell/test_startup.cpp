/*
 * Checks what building the main window `Tfomenu` does to the shared `globals()`, the settings
 * table and the window's own widgets, each time in a fresh work directory. A test may seed the
 * settings row through `prepare`, then constructs `Tfomenu` and compares globals, widget texts,
 * stored rows, recorded process runs and shown dialogs. `init` resets the globals and fixes the
 * clock at 2 March 2026 10:00, so that year-dependent values repeat; `cleanup` releases the clock.
 * `prepare` closes its connection before the window is built, and `toolkitDialogsSpeakHungarian`
 * is kept last because its translation stays installed.
 */
#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/startup.h"
#include "shell/tadat.h"
#include "shell/tdolgozom.h"
#include "shell/tfhang.h"
#include "shell/tfomenu.h"
#include "db/connection.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QtTest>
#include <QtWidgets>

using shell::globals;

class TestStartup : public QObject {
    Q_OBJECT

private:
    // Fills the settings row before start-up reads it (the database is opened only for this).
    static void prepare(const WorkDir& dir, const QString& sql, const QVariantList& values = {})
    {
        db::Connection::open(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        db::Connection::exec(sql, values);
        // The connection is closed again, so the window under test opens the database itself, as
        // it does at an ordinary start.
        db::Connection::close();
    }

private slots:
    void init()
    {
        // Default-constructed globals mean that every value a test asserts comes from that test's
        // own start-up.
        globals() = shell::Globals{};
        // With the clock fixed, start-up on an empty settings row yields `current_year` "2026".
        ui::Clock::fix(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
    }

    void cleanup()
    {
        ui::Clock::unfix();
    }

    // On an empty settings row, start-up leaves exactly one system row and fills the globals with
    // built-in demonstration values.
    void emptySettingsGetTheDemonstrationRow()
    {
        WorkDir dir(false);
        Tfomenu window;
        QCOMPARE(dir.count(QStringLiteral("system")), 1);
        const auto& g = globals();
        QCOMPARE(g.current_year, QStringLiteral("2026"));
        QCOMPARE(g.issuer_name, QStringLiteral("Demó KFT "));
        QCOMPARE(g.issuer_postcode_town, QStringLiteral("9999 9999 Üveghegy"));   // the postcode is repeated
        QCOMPARE(g.issuer_tax_number, QStringLiteral("12345678-1-11"));         // 13 characters in a width of 11
        QCOMPARE(g.copy_count, 2);
        QCOMPARE(g.zero_vat_code, QStringLiteral("AM"));
        // `zero_vat_code` is "AM" in the globals while the stored AKTHO stays empty, so this
        // default is not written back.
        QVERIFY(dir.scalar(QStringLiteral("SELECT AKTHO FROM system")).toString().isEmpty());
        QVERIFY(g.sounds_enabled && g.print_remark && g.print_late_payment_text && g.password_required);
        QVERIFY(!g.print_logo && !g.sheet_printing && !g.cash_rounding && !g.background_on);
        QCOMPARE(g.late_payment_text, QStringLiteral("A késedelmi kamat a jegybank alapkamat kétszerese. Ezt érvényesítjük."));
        // The owner label joins the issuer's name, the postcode-and-town line and the street into
        // one text.
        QCOMPARE(child<QLabel>(&window, "labtulajdonos")->text(), QStringLiteral("Demó KFT  9999 9999 Üveghegy seholsincs utca -3"));
        QCOMPARE(child<QPushButton>(&window, "btn_grafika")->text(), QStringLiteral("Grafika (be)"));
        // the constants of the online reporting
        QCOMPARE(g.online_vat_threshold, 100000);
        QCOMPARE(g.online_reporting_start, QDate(2018, 7, 1));
        QCOMPARE(g.software_main_version, QStringLiteral("4.1.0"));
        QCOMPARE(g.software_id, QStringLiteral("WEL90271664NT1SSQL"));
        QVERIFY(g.locate_partial_nocase && g.internet_available);
        QVERIFY(!g.send_semaphore && !g.silent_mode);
        QCOMPARE(g.font_size, 9);
        // the welcome sound, as one argument list
        QCOMPARE(ui::ProcessRunner::recorded(),
                 QList<QStringList>({{"hang.sh", dir.file("udv.wav"), ">", "hanghiba.txt"}}));
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    void filledSettingsAreCopied()
    {
        WorkDir dir(false);
        // The row has an empty AKTEV and sounds off (kellsound 0), and sets PELDANYSZ to 3; the
        // other columns are copied as checked below.
        prepare(dir, QStringLiteral("INSERT INTO system (AKTEV, AKTHO, TULAJDONOS, IRSZAM, VAROS, CIM, telephelykod, "
                                    "kellsound, leporello, logika4, PELDANYSZ) VALUES ('', 'TAM', 'Kft', '1011', 'Budapest', "
                                    "'Fő u. 1.', 'A1', 0, 1, 1, 3)"));
        Tfomenu window;
        const auto& g = globals();
        QCOMPARE(g.current_year, QStringLiteral("2019"));
        // Unlike the empty AKTHO of the first test, the empty year is replaced and also stored
        // back.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT AKTEV FROM system")).toString(), QStringLiteral("2019"));
        QCOMPARE(g.zero_vat_code, QStringLiteral("TAM"));
        QCOMPARE(g.site_code, QStringLiteral("A1"));
        QCOMPARE(g.copy_count, 3);
        QVERIFY(g.sheet_printing && g.cash_rounding && !g.sounds_enabled);
        QCOMPARE(child<QLabel>(&window, "Lfotelephely")->text(), QStringLiteral("Telephely azonosító: A1"));
        QVERIFY(ui::ProcessRunner::recorded().isEmpty());   // sounds are off
        QCOMPARE(dir.count(QStringLiteral("system")), 1);
    }

    void environment_data()
    {
        QTest::addColumn<bool>("production");
        QTest::addColumn<QString>("label");
        // Only the presence of online.conf decides the mode, so even an empty file selects the
        // production label.
        QTest::newRow("online.conf present") << true << "Online számla üzemmód:  ÉLES";
        QTest::newRow("no online.conf") << false << "Online számla üzemmód:  TESZT";
    }

    void environment()
    {
        QFETCH(bool, production);
        QFETCH(QString, label);
        WorkDir dir(false);
        if (production)
            dir.write(QStringLiteral("online.conf"), "");
        Tfomenu window;
        QCOMPARE(globals().test_environment, !production);
        QCOMPARE(child<QLabel>(&window, "Lonline_tesztuzem")->text(), label);
    }

    // Panel height is 111 for a 20 mm default and scales by height over width: 40×20 gives
    // 111·20/40 = 55.5, shown as 56; 20×40 gives 111·40/20 = 222.
    void logoPanel_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<bool>("printLogo");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("sizes");     // the sizes the invoices print with, mm
        QTest::addColumn<QStringList>("told");
        const auto unusable = [](const char* which, const char* value) {
            return QStringList{QStringLiteral("A logó beállított %1 (\"%2\") nem egész milliméter 1 és 999 között: a számlára 20 mm-es méretben kerül. A Beállításokban javítható.").arg(QString::fromUtf8(which), QString::fromUtf8(value))};
        };
        QTest::newRow("empty") << "" << "" << false << 111 << "20|20" << QStringList();
        QTest::newRow("40 x 20, 55.5 to even") << "40" << "20" << false << 56 << "40|20" << QStringList();
        QTest::newRow("20 x 40") << "20" << "40" << false << 222 << "20|40" << QStringList();
        QTest::newRow("zero width") << "0" << "20" << false << 111 << "20|20" << QStringList();
        QTest::newRow("not a number") << "széles" << "20" << false << 111 << "20|20" << QStringList();
        QTest::newRow("zero height") << "20" << "0" << false << 111 << "20|20" << QStringList();
        // Stored fractions are rounded: "40.5" gives 40, and with a comma "39,6" gives 40 and
        // "20,4" gives 20.
        QTest::newRow("a fraction of older data rounded") << "40.5" << "20" << true << 56 << "40|20" << QStringList();
        QTest::newRow("a fraction with a comma rounded") << "39,6" << "20,4" << true << 56 << "40|20" << QStringList();
        // A bad size is reported only when kelllogo is set; the same bad width with the logo off
        // falls back silently.
        QTest::newRow("zero width, logo printed: told") << "0" << "20" << true << 111 << "20|20" << unusable("szélessége", "0");
        // Only the unusable dimension falls back to 20 mm; the usable width 40 is kept, so the
        // panel is 56.
        QTest::newRow("height not a number, logo printed: told") << "40" << "magas" << true << 56 << "40|20"
                                                                  << unusable("magassága", "magas");
        QTest::newRow("too wide, logo printed: told") << "1000" << "20" << true << 111 << "20|20" << unusable("szélessége", "1000");
    }

    // A stored logo size is used, rounded to whole millimetres; one that cannot be used gives
    // way to 20 mm, and when the logo is printed the user is told which.
    void logoPanel()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(bool, printLogo);
        QFETCH(int, panel);
        QFETCH(QString, sizes);
        QFETCH(QStringList, told);
        WorkDir dir(false);
        // The three bound values fill BDENEV, BDEUTVONAL and kelllogo in that order.
        prepare(dir, QStringLiteral("INSERT INTO system (AKTEV, BDENEV, BDEUTVONAL, kelllogo) VALUES ('2020', ?, ?, ?)"),
                {width, height, printLogo});
        Tfomenu window;
        QCOMPARE(child<QFrame>(&window, "Pnl_ugyfellogo")->height(), panel);
        QCOMPARE(globals().logo_width_mm + QLatin1Char('|') + globals().logo_height_mm, sizes);
        QCOMPARE(ui::Dialogs::shown(), told);
        // The stored strings stay exactly as written; rounding and fallback affect only the
        // globals.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT BDENEV||'|'||BDEUTVONAL FROM system")).toString(), width + QLatin1Char('|') + height);
    }

    void secondStartKeepsTheUpgradedColumns()
    {
        WorkDir dir(false);
        {
            // The first window lives in its own scope and is destroyed before the second start.
            Tfomenu first;
        }
        // The connection is closed so that the second `Tfomenu` opens the existing database anew.
        db::Connection::close();
        Tfomenu second;
        // Columns added at the first start are still there after the second, with no dialog shown
        // and no second system row.
        QVERIFY(db::Connection::tableInfo(QStringLiteral("mszkifej")).hasColumn(QStringLiteral("bank")));
        for (const char* column : {"ertek", "keszlet", "brutto_ertek"})
            QVERIFY(db::Connection::tableInfo(QStringLiteral("ugyfelek")).hasColumn(QString::fromLatin1(column)));
        QVERIFY(ui::Dialogs::shown().isEmpty());
        QCOMPARE(dir.count(QStringLiteral("system")), 1);
    }

    void missingDatabaseIsReportedAndNotCreated()
    {
        WorkDir dir(false);
        // With the database file removed, constructing the window must throw `db::Error` and must
        // not create the file.
        QFile::remove(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        QVERIFY_THROWS_EXCEPTION(db::Error, Tfomenu());
        QVERIFY(!QFile::exists(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile))));
        QVERIFY(!fomenu);       // nothing points at the window that failed to start
    }

    void longLivedWindows()
    {
        WorkDir dir(false);
        Tfomenu window;
        // `createLongLivedWindows` sets the `adat` and `dolgozom` pointers checked next.
        shell::createLongLivedWindows();
        QVERIFY(adat && dolgozom);
        QCOMPARE(adat->tnaptar->tableName(), QStringLiteral("naptar1"));
        adat->tnaptar->open();
        QCOMPARE(adat->tnaptar->recordCount(), 366);
        QVERIFY(!dolgozom->isVisible());
        QCOMPARE(dolgozom->windowTitle(), QStringLiteral("Dolgozom"));
    }

    // The sounds window: the switch and a row's edit are stored by "Kilépés"; the test play runs with sounds off.
    void soundsWindow()
    {
        WorkDir dir(false);
        Tfomenu window;
        // Only the in-memory switch is turned off; the stored setting read by DBCheckBox2 is still
        // on.
        globals().sounds_enabled = false;
        // Clears the welcome sound recorded by `Tfomenu`, so that only the test play is left to
        // compare.
        ui::ProcessRunner::clearRecorded();
        Tfhang sounds;
        QVERIFY(child<QCheckBox>(&sounds, "DBCheckBox2")->isChecked());
        QCOMPARE(child<QTableView>(&sounds, "DBGrid2")->model()->rowCount(), 3);
        // The test play button plays the current row's sound, so the row with KOD "vege" is
        // selected first.
        sounds.thang->locateExact(QStringLiteral("KOD"), QStringLiteral("vege"));
        child<QPushButton>(&sounds, "BitBtn_hangproba1")->click();
        QCOMPARE(ui::ProcessRunner::recorded(),
                 QList<QStringList>({{"hang.sh", dir.file("vege.wav"), ">", "hanghiba.txt"}}));
        // The window must be shown and exposed for the simulated mouse clicks to reach its
        // widgets.
        sounds.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sounds));
        QTest::mouseClick(child<QCheckBox>(&sounds, "DBCheckBox2"), Qt::LeftButton);
        // a sound's name typed on its row, not left before "Kilépés", is stored too
        auto* name = child<QLineEdit>(&sounds, "DBEdit28");
        name->selectAll();
        // The name is typed but the row is not left, so "Kilépés" (button2) must post the pending
        // edit itself.
        typeText(name, QStringLiteral("átírva"));
        QTest::mouseClick(child<QPushButton>(&sounds, "button2"), Qt::LeftButton);
        // The unticked checkbox is stored as kellsound 0 when the window is left.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT kellsound FROM system")).toInt(), 0);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV FROM hang WHERE KOD='vege'")).toString(), QStringLiteral("átírva"));
    }

    // Last: the translation stays installed for the rest of the run.
    void toolkitDialogsSpeakHungarian()
    {
        // Installs the toolkit translation into the running application; the call must report
        // success.
        QVERIFY(shell::installToolkitTranslation(*qApp));
        for (const auto& [context, english] : {std::pair{"QPrintPreviewDialog", "Fit width"},
                                               std::pair{"QPrintDialog", "Print"},
                                               std::pair{"QFileDialog", "Look in:"}}) {
            const QString shown = QCoreApplication::translate(context, english);
            // A translation counts only if it is non-empty and differs from the English source
            // text.
            QVERIFY2(!shown.isEmpty() && shown != QLatin1String(english), context);
        }
        // the program's own texts stay as they are
        QStringList captions;
        // The handler collects the calendar's button captions and closes it without choosing a
        // date.
        onNextModal([&captions](QWidget* calendar) {
            for (QPushButton* b : calendar->findChildren<QPushButton*>())
                captions << b->text();
            calendar->close();
        });
        // Scripted dialogs are switched off, so `pickDate` really shows the calendar to the
        // handler.
        ui::Dialogs::unscript();
        // Closing the calendar without OK makes `pickDate` return a false value.
        QVERIFY(!ui::Dialogs::pickDate(QDate(2026, 3, 2)));
        captions.sort();
        // The calendar's own captions are still English, so the toolkit translation leaves them
        // alone.
        QCOMPARE(captions, QStringList({"&OK", "Cancel"}));
        WorkDir dir(false);
        Tfomenu window;
        // Accelerator ampersands are removed before comparing, so only the visible caption counts.
        QCOMPARE(window.findChild<QMenu*>(QStringLiteral("MenuAlapadatok"))->actions().at(1)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Cikktörzs"));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
