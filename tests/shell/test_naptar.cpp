// The name-day calendar: today's row, the weekdays of the chosen year, the incremental search
// in the grid, closing and cancelling.
#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/tnaptar.h"
#include "db/dataset.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <algorithm>

using shell::globals;

// Each test builds a Tnaptar over a fresh WorkDir. The clock is fixed and process launches are
// recorded, so a played sound shows up in ProcessRunner::recorded().
class TestNaptar : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        globals() = shell::Globals{};
        // Sounds are enabled so that a failed search plays its sound and the sound can be counted.
        globals().sounds_enabled = true;
        ui::ProcessRunner::record(true);
        // Launches recorded by an earlier test are discarded.
        ui::ProcessRunner::clearRecorded();
        // The fixed date of 15 March 2024 makes 03.15 the day the window opens on, which the later
        // tests rely on.
        ui::Clock::fix(QDateTime(QDate(2024, 3, 15), QTime(8, 0)));
    }

    void cleanup()
    {
        // Releases the clock and the recording so that no other suite inherits them.
        ui::Clock::unfix();
        ui::ProcessRunner::record(false);
    }

    void opensOnToday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("weekday");
        QTest::newRow("15 March 2024") << QDate(2024, 3, 15) << "03.15" << "Péntek";
        // The leap day has its own row, 02.29, but no weekday is shown for it.
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "02.29" << "";
        // On 31 December 2019 the year box holds 2019, following the fixed date rather than a
        // preset year.
        QTest::newRow("New Year's Eve") << QDate(2019, 12, 31) << "12.31" << "Kedd";
    }

    void opensOnToday()
    {
        QFETCH(QDate, today);
        QFETCH(QString, kod);
        QFETCH(QString, weekday);
        WorkDir dir;
        // The clock is fixed again before Tnaptar is built, since the checks look at the state
        // right after construction.
        ui::Clock::fix(QDateTime(today, QTime(8, 0)));
        Tnaptar w;
        QCOMPARE(w.Table1->text("KOD"), kod);
        QCOMPARE(w.Table1->text("milyennap"), weekday);
        QCOMPARE(child<QComboBox>(&w, "cmbaktev")->currentText(), QString::number(today.year()));
        // DBEdit2 shows the same MM.DD code as the current row.
        QCOMPARE(child<QLineEdit>(&w, "DBEdit2")->text(), kod);
    }

    // The grid reads the weekday of the year standing in the box when it draws the rows.
    void weekdays_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("weekday");
        QTest::newRow("2016 New Year") << "2016" << "01.01" << "Péntek";
        // The same code 01.01 gives Friday in 2016 and Sunday in 2017, so the weekday follows the
        // year in the box.
        QTest::newRow("2017 New Year") << "2017" << "01.01" << "Vasárnap";
        QTest::newRow("Monday") << "2024" << "03.18" << "Hétfő";
        QTest::newRow("Thursday") << "2020" << "12.31" << "Csütörtök";
        QTest::newRow("leap day in a leap year") << "2024" << "02.29" << "";
        // A year that is typed but not listed is still used; a non-numeric year gives an empty
        // weekday.
        QTest::newRow("year typed, not listed") << "2031" << "01.01" << "Szerda";
        QTest::newRow("not a year") << "20x6" << "01.01" << "";
    }

    void weekdays()
    {
        QFETCH(QString, year);
        QFETCH(QString, kod);
        QFETCH(QString, weekday);
        WorkDir dir;
        Tnaptar w;
        // setEditText is used instead of choosing an item, so unlisted and non-numeric years are
        // tested on the same path.
        child<QComboBox>(&w, "cmbaktev")->setEditText(year);
        QVERIFY(w.Table1->locateExact("KOD", kod));
        const QAbstractItemModel* grid = child<QTableView>(&w, "DBGrid1")->model();
        QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Hét melyik napja"));
        // Column 2 is read at the current row's position in the grid.
        QCOMPARE(grid->index(w.Table1->position(), 2).data().toString(), weekday);
    }

    // Keys typed into the grid one after the other: code first, then name; a miss empties the
    // search text and plays "nincs".
    void typing_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("betuk");
        QTest::addColumn<QString>("kod");       // the current row afterwards; empty: not checked
        QTest::addColumn<bool>("sound");
        // "03" matches the first code that starts with it, 03.01.
        QTest::newRow("month digits") << "03" << "03" << "03.01" << false;
        QTest::newRow("whole code") << "03.03" << "03.03" << "03.03" << false;
        // "03A" fails at the capital: the search text is emptied, one sound plays, and the row
        // stays at 03.01, where the digits left it.
        QTest::newRow("capital after the digits") << "03A" << "" << "03.01" << true;
        QTest::newRow("a name") << "Fruz" << "Fruz" << "01.01" << false;
        QTest::newRow("lower-case initial") << "f" << "" << "" << true;
        // "03.011" is longer than any code or name, so it misses after already reaching 03.01.
        QTest::newRow("longer than code and name") << "03.011" << "" << "03.01" << true;
    }

    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QString, betuk);
        QFETCH(QString, kod);
        QFETCH(bool, sound);
        WorkDir dir;
        Tnaptar w;
        // keyClicks sends the characters to the grid one by one, as typing would.
        QTest::keyClicks(child<QTableView>(&w, "DBGrid1"), keys);
        QCOMPARE(child<QLineEdit>(&w, "betuk")->text(), betuk);
        if (!kod.isEmpty())
            QCOMPARE(w.Table1->text("KOD"), kod);
        const auto played = ui::ProcessRunner::recorded();
        // Each missing search plays the sound exactly once.
        QCOMPARE(played.size(), sound ? 1 : 0);
        if (sound)
            QVERIFY(played.first().join(' ').contains(QStringLiteral("nincs.wav")));
    }

    // A search by name leaves the days in the Hungarian alphabetical order of their names:
    // "Ábel" stands among the names in A, not after those in Z.
    void namesInAlphabeticalOrder()
    {
        WorkDir dir;
        Tnaptar w;
        auto* grid = child<QTableView>(&w, "DBGrid1");
        // "Zs" moves the search to the names, which reorders the grid by name.
        QTest::keyClicks(grid, "Zs");
        QVERIFY(w.Table1->text("NEV").startsWith(QStringLiteral("Zs")));
        QStringList names;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            names << grid->model()->index(row, 1).data().toString();
        const qsizetype abel = names.indexOf(QStringLiteral("Ábel"));
        const auto firstB = std::find_if(names.cbegin(), names.cend(), [](const QString& n) { return n.startsWith(QLatin1Char('B')); });
        QVERIFY(abel >= 0 && firstB != names.cend());
        // With Ábel before the first B and Zita after it, an accented initial sorts with its base
        // letter.
        QVERIFY2(abel < firstB - names.cbegin(), qPrintable(names.join('|')));
        QVERIFY2(names.indexOf(QStringLiteral("Zita")) > firstB - names.cbegin(), qPrintable(names.join('|')));
    }

    void keysCloseTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("betuk");
        QTest::addColumn<int>("result");
        // Enter accepts and keeps the search text; Escape rejects and leaves "xxx" in it.
        QTest::newRow("Enter") << int(Qt::Key_Return) << "03.15" << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "xxx" << int(QDialog::Rejected);
    }

    void keysCloseTheWindow()
    {
        QFETCH(int, key);
        QFETCH(QString, betuk);
        QFETCH(int, result);
        WorkDir dir;
        Tnaptar w;
        // The preset text equals the fixed day, so the current row is 03.15 before the key is
        // pressed.
        child<QLineEdit>(&w, "betuk")->setText(QStringLiteral("03.15"));
        // The key is captured by value because the handler runs later, inside exec.
        onNextModal([key](QWidget* modal) { QTest::keyClick(child<QTableView>(modal, "DBGrid1"), Qt::Key(key)); });
        QCOMPARE(w.exec(), result);
        QCOMPARE(child<QLineEdit>(&w, "betuk")->text(), betuk);
        QCOMPARE(w.Table1->text("KOD"), QStringLiteral("03.15"));   // the chosen day stays current
    }

    void presetSearchPositions()
    {
        WorkDir dir;
        Tnaptar w;
        // Presetting "12.24" before exec must move the current row to that day by the time the
        // window is shown.
        child<QLineEdit>(&w, "betuk")->setText(QStringLiteral("12.24"));
        QString shownOn;
        onNextModal([&](QWidget* modal) {
            shownOn = w.Table1->text("KOD");
            // Closing the window inside the handler ends exec.
            modal->close();
        });
        w.exec();
        QCOMPARE(shownOn, QStringLiteral("12.24"));
    }

    // A name and a note typed on a day are stored however the user leaves the row or the window.
    void editsStored_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("betuk");
        QTest::newRow("moved to another row") << "down" << "";
        QTest::newRow("Kilépés on the row") << "button1" << "";
        QTest::newRow("Mégse on the row") << "button2" << "xxx";
        QTest::newRow("Enter in the grid") << "enter" << "";
    }

    void editsStored()
    {
        QFETCH(QString, leave);
        QFETCH(QString, betuk);
        WorkDir dir;
        Tnaptar w;
        w.show();
        // The window is shown and exposed so that the typed keys and focus changes reach the real
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* name = child<QLineEdit>(&w, "DBEdit1");
        // Selecting all first makes the typing replace the current name.
        name->selectAll();
        typeText(name, QStringLiteral("Kristóf, Zsolt"));
        typeText(child<QPlainTextEdit>(&w, "DBMemo1"), QStringLiteral("Nemzeti ünnep"));
        auto* grid = child<QTableView>(&w, "DBGrid1");
        if (leave == QLatin1String("down")) {
            QTest::keyClick(grid, Qt::Key_Down);
        } else if (leave == QLatin1String("enter")) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            // button1 and button2 are found by object name; either one must hide the window.
            QTest::mouseClick(child<QPushButton>(&w, leave.toLatin1().constData()), Qt::LeftButton);
            QVERIFY(!w.isVisible());
        }
        // Both fields of 03.15 are stored whichever way the row is left, including through
        // button2.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV || '|' || INFORMACIO FROM naptar1 WHERE KOD = '03.15'")).toString(),
                 QStringLiteral("Kristóf, Zsolt|Nemzeti ünnep"));
        QCOMPARE(child<QLineEdit>(&w, "betuk")->text(), betuk);
    }
};

QTEST_MAIN(TestNaptar)
#include "test_naptar.moc"
