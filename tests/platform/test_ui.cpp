/*
 * Exercises the user-interface helpers under QtTest: date and number text formatting and parsing,
 * half-even rounding, write-failure messages built from errno codes, scripted and real modal
 * dialogs, the file choosers, and argument passing to external processes. Each data-driven test
 * pairs a _data slot, which declares columns and rows, with a slot of the same base name that
 * fetches each row by column name, so names and types must match between the two. Tests that need
 * a real dialog call ui::Dialogs::unscript and register a callback with onNextModal, which
 * inspects and closes the modal so that the blocking call can return.
 */
#include "support/workdir.h"

#include "db/connection.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/savefile.h"
#include "ui/texts.h"
#include "ui/writefailure.h"

#include <QtTest>
#include <QTableView>
#include <QCalendarWidget>
#include <QtWidgets>

#include <cerrno>
#include <type_traits>

class TestUi : public QObject {
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("localTime");
        QTest::newRow("afternoon") << QDateTime(QDate(2019, 4, 29), QTime(14, 5, 9)) << "2019.04.29 14:05:09" << "2019.04.29. 14:05:09";
        // dateTimeText pads the hour to two digits and localTimeText does not: 00:07:09 against
        // 0:07:09, and only localTimeText puts a dot after the day.
        QTest::newRow("one-digit hour") << QDateTime(QDate(2019, 4, 29), QTime(0, 7, 9)) << "2019.04.29 00:07:09" << "2019.04.29. 0:07:09";
        // At exactly midnight dateTimeText is expected to drop the time and give the date alone,
        // while localTimeText still writes 0:00:00.
        QTest::newRow("midnight") << QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0)) << "2020.01.01" << "2020.01.01. 0:00:00";
    }

    void texts()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, dateTime);
        QFETCH(QString, localTime);
        QCOMPARE(ui::dateTimeText(moment), dateTime);
        QCOMPARE(ui::localTimeText(moment), localTime);
        // Round trip: the text dateText writes must parse back to the same date; only the date
        // part of the moment is checked.
        QCOMPARE(ui::parseDateText(ui::dateText(moment.date())), moment.date());
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and -2.5 gives -2 rather
        // than -3.
        QTest::newRow("2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("3.5") << 3.5 << 0 << 4.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("55.5") << 55.5 << 0 << 56.0;
        QTest::newRow("2.6") << 2.6 << 0 << 3.0;
        // 0.125 is exactly one eighth in binary, so it is a true tie and goes to the even 0.12;
        // 0.135 goes to 0.14 and 1.005 to 1.0.
        QTest::newRow("0.125 to cents") << 0.125 << 2 << 0.12;
        QTest::newRow("0.135 to cents") << 0.135 << 2 << 0.14;
        QTest::newRow("1.005 to cents") << 1.005 << 2 << 1.0;
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        // QCOMPARE on doubles compares fuzzily, so a result such as 0.12 need not match the
        // expected value bit for bit.
        QCOMPARE(ui::roundHalfEven(value, decimals), expected);
    }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << "1234,5" << true << 1234.5;
        QTest::newRow("point") << "1234.5" << true << 1234.5;
        // Blanks around the number and between digit groups are accepted, and either a comma or a
        // point serves as the decimal separator.
        QTest::newRow("grouped") << " 12 345,25 " << true << 12345.25;
        QTest::newRow("negative") << "-3,5" << true << -3.5;
        QTest::newRow("leading separator") << ",5" << true << 0.5;
        // A point and a comma together are rejected, so the point is never read as thousands
        // grouping.
        QTest::newRow("two separators") << "1.234,5" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }

    void numberTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        const std::optional<double> value = ui::parseNumberText(text);
        QCOMPARE(value.has_value(), valid);
        // The expected value is only compared for valid rows; the 0.0 in the invalid rows is never
        // read.
        if (valid)
            QCOMPARE(*value, expected);
    }

    // Why a write failed, from the system's error code: the folder of the file for a full disk
    // or a refused write, the code itself otherwise.
    void writeFailureReasons_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");    // %1: the folder of the file
        const QString refused = QStringLiteral("Nincs írási jog: %1");
        // Only the full-disk and refusal rows carry %1, which the test replaces with the folder
        // before comparing.
        QTest::newRow("full disk") << ENOSPC
                                   << "Megtelt a lemez: nincs szabad hely a(z) %1 mappában.\n"
                                      "Szabadítson fel helyet a lemezen, és próbálja újra.";
        QTest::newRow("no right") << EACCES << refused;
        QTest::newRow("not permitted") << EPERM << refused;
        QTest::newRow("read-only file system") << EROFS << refused;
        // The expected text carries the errno value as a number, so these rows hard-code the
        // values these constants have on the test platform.
        QTest::newRow("file too large") << EFBIG << "rendszerhiba-kód: 27";
        QTest::newRow("no such folder") << ENOENT << "rendszerhiba-kód: 2";
        // A zero code gives an empty reason, and writeFailure then returns the headline alone.
        QTest::newRow("no system error") << 0 << "";
    }
    void writeFailureReasons()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        WorkDir dir(false);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ki")));
        // The folder comes from dir.file, so the expected reason names it by its path inside the
        // work directory even though the path passed below is relative.
        if (reason.contains(QLatin1String("%1")))
            reason = reason.arg(dir.file(QStringLiteral("ki")));
        // a path relative to the working directory names its folder in full
        const QString path = QStringLiteral("ki/lista.pdf");
        QCOMPARE(ui::writeFailureReason(path, code), reason);
        const QString failed = QStringLiteral("A PDF fájl nem írható: ki/lista.pdf");
        // writeFailure joins the headline and the reason with one newline, or returns the headline
        // unchanged when the reason is empty.
        QCOMPARE(ui::writeFailure(failed, path, code), reason.isEmpty() ? failed : failed + QLatin1Char('\n') + reason);
    }

    // A SaveFile replaces its file through its own commit only, with its checks: there is no
    // QSaveFile in it that a caller could commit past them.
    void saveFileIsCommittedThroughItsChecksOnly()
    {
        // Compile-time checks: a SaveFile that became a QSaveFile or QFileDevice would break the
        // build instead of failing at run time.
        static_assert(!std::is_base_of_v<QSaveFile, ui::SaveFile>);
        static_assert(!std::is_convertible_v<ui::SaveFile*, QSaveFile*>);
        static_assert(!std::is_convertible_v<ui::SaveFile*, QFileDevice*>);
    }

    void dialogsAreScripted()
    {
        // The scripted answers are used in order by ask only: the message in between takes none,
        // so the second question gets false.
        ui::Dialogs::script({true, false});
        QVERIFY(ui::Dialogs::ask(QStringLiteral("első?")));
        ui::Dialogs::message(QStringLiteral("közben"));
        QVERIFY(!ui::Dialogs::ask(QStringLiteral("második?")));
        // a question without an answer left is told, and answered No
        QString unanswered;
        ui::Dialogs::onUnanswered([&](const QString& text) { unanswered = text; });
        QVERIFY(!ui::Dialogs::ask(QStringLiteral("nincs több válasz")));
        modalguard::watchQuestions();
        QCOMPARE(unanswered, QStringLiteral("nincs több válasz"));
        // shown records every text in order, messages and questions alike, including the question
        // that had no answer left.
        QCOMPARE(ui::Dialogs::shown(), QStringList({"első?", "közben", "második?", "nincs több válasz"}));
        ui::Dialogs::unscript();
    }

    // The arguments reach the script one by one: blanks and a leading "-" change nothing.
    // A server's HTML error page or any other outside text is shown as it stands, never as markup.
    void messagesArePlainText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("message") << "message";
        QTest::newRow("error") << "error";
        QTest::newRow("question") << "ask";
    }

    void messagesArePlainText()
    {
        QFETCH(QString, kind);
        // Without a script the real QMessageBox opens and reaches the callback below.
        ui::Dialogs::unscript();
        const QString text = QStringLiteral("<html><body><h1>502 Bad Gateway</h1><p>nginx</p></body></html>");
        QString shown;
        // Starting at AutoText means that if the callback never runs, the comparison with
        // PlainText fails.
        Qt::TextFormat format = Qt::AutoText;
        onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            format = box->textFormat();
            // If the label is not found, shown stays empty and the comparison with the text fails.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                shown = label->text();
            // Rejecting the box makes ask return false, which the question row checks.
            box->reject();
        });
        if (kind == QLatin1String("message"))
            ui::Dialogs::message(text);
        else if (kind == QLatin1String("error"))
            ui::Dialogs::error(text);
        else
            QVERIFY(!ui::Dialogs::ask(text));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
    }

    // The calendar names its months and days in Hungarian whatever the process locale is.
    void calendarSpeaksHungarian()
    {
        ui::Dialogs::unscript();
        QString month;
        QString day;
        onNextModal([&](QWidget* modal) {
            auto* calendar = modal->findChild<QCalendarWidget*>();
            QVERIFY(calendar);
            month = calendar->locale().standaloneMonthName(12);
            // the grid's first row holds the day names, Monday first
            if (auto* view = calendar->findChild<QTableView*>())
                day = view->model()->data(view->model()->index(0, 1)).toString();
            modal->close();
        });
        // Closing the dialog without picking must give no date.
        QVERIFY(!ui::Dialogs::pickDate(QDate(2026, 12, 14)));
        QCOMPARE(month, QStringLiteral("december"));
        QCOMPARE(day, QStringLiteral("H"));
    }

    // A file chooser opened on the working directory leaves the database to SQLite: another
    // process (the backup's sqlite3) that opens and closes the database afterwards neither takes
    // it for unused nor removes the write-ahead log, and sees what the program writes next.
    void fileChooserLeavesTheDatabaseLocked_data()
    {
        QTest::addColumn<QString>("chooser");
        QTest::newRow("save") << "save";
        QTest::newRow("open") << "open";
    }

    void fileChooserLeavesTheDatabaseLocked()
    {
        QFETCH(QString, chooser);
        WorkDir dir;
        ui::Dialogs::unscript();
        // Only the file name is kept, because sqlite3 is started with the work directory as its
        // working directory.
        const QString database = QFileInfo(db::Connection::path()).fileName();
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('00001', 'Előtte Kft')"));
        // Precondition: after the insert the database has a write-ahead log, which the checks
        // after the chooser expect still to be there.
        QVERIFY(QFile::exists(dir.file(database + QStringLiteral("-wal"))));

        bool listed = false;
        onNextModal([&](QWidget* modal) {
            // The scope guard closes the dialog even when a QVERIFY returns early from the
            // callback.
            const auto closeAnyway = qScopeGuard([modal] { modal->close(); });
            auto* files = modal->findChild<QFileSystemModel*>();
            QVERIFY(files);
            // the chooser has listed the working directory with each file's type
            QTRY_VERIFY(files->index(dir.file(database + QStringLiteral("-wal"))).isValid());
            for (const QString& name : {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm")}) {
                const QModelIndex index = files->index(dir.file(name));
                QVERIFY2(index.isValid(), qPrintable(name));
                // The results are discarded; the calls make the model look up each file's type and
                // icon as the chooser does when it shows them.
                files->type(index);
                files->fileIcon(index);
            }
            listed = true;
        });
        if (chooser == QLatin1String("save"))
            QVERIFY(ui::Dialogs::saveFile(QStringLiteral("Mentés"), dir.path(), QStringLiteral("Minden (*)")).isEmpty());
        else
            QVERIFY(ui::Dialogs::openFile(QStringLiteral("Megnyitás"), dir.path(), QStringLiteral("Minden (*)")).isEmpty());
        // listed proves the callback ran to its end, not just that the chooser returned empty.
        QVERIFY(listed);

        const auto otherProcess = [&](const QString& sql) {
            QProcess sqlite;
            sqlite.setWorkingDirectory(dir.path());
            sqlite.start(QStringLiteral("sqlite3"), {database, sql});
            // On timeout a marker text is returned, so the comparison fails with a readable value
            // instead of hanging.
            if (!sqlite.waitForFinished(10000))
                return QStringLiteral("(sqlite3 did not finish)");
            // Standard error is appended so that an sqlite3 error message shows up in a failed
            // comparison.
            return QString::fromUtf8(sqlite.readAllStandardOutput() + sqlite.readAllStandardError()).trimmed();
        };
        QCOMPARE(otherProcess(QStringLiteral("SELECT group_concat(NEV1) FROM ugyfelek")), QStringLiteral("Előtte Kft"));
        // The log must survive the other process opening and closing the database.
        QVERIFY(QFile::exists(dir.file(database + QStringLiteral("-wal"))));
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('00002', 'Utána Bt')"));
        // The second row, written after sqlite3 last ran, must be visible to a new sqlite3 run.
        QCOMPARE(otherProcess(QStringLiteral("SELECT group_concat(NEV1) FROM ugyfelek")), QStringLiteral("Előtte Kft,Utána Bt"));
    }

    // A file name typed without its extension is saved with the filter's.
    void savedFileGetsTheFilterExtension()
    {
        WorkDir dir(false);
        ui::Dialogs::unscript();
        onNextModal([](QWidget* modal) {
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("szamla"));
            // Return accepts the dialog with the name typed without an extension.
            QTest::keyClick(name, Qt::Key_Return);
        });
        const QString chosen = ui::Dialogs::saveFile(QStringLiteral("Mentés PDF-be"), dir.path(), QStringLiteral("PDF (*.pdf)"));
        QCOMPARE(chosen, dir.file(QStringLiteral("szamla.pdf")));
    }

    void processArgumentsAreNotSplit()
    {
        WorkDir dir(false);
        ui::ProcessRunner::record(false);
        // The script writes each argument it receives in brackets on a line of its own into
        // args.txt.
        dir.write(QStringLiteral("args.sh"), "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.txt\n");
        // A shell would take the > as a redirection and the ; as a second command; the expected
        // output shows each arrived as one argument.
        const int code = ui::ProcessRunner::runAndWait(
            {QStringLiteral("args.sh"), QStringLiteral("-n két szó.wav"), QStringLiteral(">"), QStringLiteral("x; rm -rf y")},
            dir.path());
        QCOMPARE(code, 0);
        QFile out(dir.file(QStringLiteral("args.txt")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(out.readAll()), QStringLiteral("[-n két szó.wav]\n[>]\n[x; rm -rf y]\n"));
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs each private slot,
// feeding data-driven ones row by row from their _data slots.
QTEST_MAIN(TestUi)
#include "test_ui.moc"
