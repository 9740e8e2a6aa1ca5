/*
 * Tests for the Tregisztracio1 settings dialog: the row it creates in an empty system table, what
 * Rendben stores and passes on to the globals and the main window's label, input it refuses, how
 * it takes typed logo sizes, how the main window's command opens it and then ends the program, and
 * how it loads the logo. init clears the globals before each test and each data row, so values the
 * dialog writes cannot carry over. type and setBox act as a user would, so the dialog's own edit
 * and toggle slots run. Each test then checks the table through WorkDir and the messages through
 * ui::Dialogs::shown.
 */
#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/shellwindows.h"
#include "shell/tfomenu.h"
#include "shell/tregisztracio1.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QtTest>
#include <QtWidgets>

using shell::globals;

namespace {

// setText alone never emits textEdited, which Qt sends only for user edits, so the signal is
// emitted by hand to reach slots that listen only for typing.
void type(QWidget* dialog, const char* name, const QString& text)
{
    // as typed by the user (keyClicks cannot type accented letters)
    auto* edit = child<QLineEdit>(dialog, name);
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

// Clicks only when the box differs from the wanted state, so calling it again with the same value
// does nothing. The click goes through the widget's mouse handling, so the box's click and toggle
// signals fire as they do for a user.
void setBox(QWidget* dialog, const char* name, bool on)
{
    auto* box = child<QCheckBox>(dialog, name);
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row; the dialog and the main window write
    // these globals, and the tests compare them afterwards.
    void init()
    {
        globals() = shell::Globals{};
    }

    // Building the dialog on an empty system table is enough to insert its single row, and the
    // ADOSZAM stored there is the same value the field shows.
    void emptyTableGetsARow()
    {
        WorkDir dir;
        QCOMPARE(dir.count(QStringLiteral("system")), 0);
        Tregisztracio1 dialog;
        QCOMPARE(dir.count(QStringLiteral("system")), 1);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ADOSZAM FROM system")).toString(), QStringLiteral("12345678-9-01"));
        QCOMPARE(child<QLineEdit>(&dialog, "DBADOSZAM")->text(), QStringLiteral("12345678-9-01"));
    }

    void accept_data()
    {
        QTest::addColumn<bool>("logo");
        QTest::addColumn<bool>("barcode");
        QTest::addColumn<bool>("password");
        QTest::newRow("logo off, barcode on, password on") << false << true << true;
        QTest::newRow("logo on, barcode off, password off again") << true << false << false;
    }

    // Each row seeds the boxes with the opposite of the wanted value, so every setBox below has to
    // click. In the first row (logo off, barcode on, password on) the flag tail of the expected
    // text comes out as leporello 1, then 0, 1, 1, giving "1011".
    void accept()
    {
        QFETCH(bool, logo);
        QFETCH(bool, barcode);
        QFETCH(bool, password);
        WorkDir dir(false);
        Tfomenu window;     // writes the demo row: logo off, password on, barcode off
        // The bools are bound as the two placeholders, in order, to kelllogo and logika2.
        dir.exec(QStringLiteral("UPDATE system SET kelllogo=?, logika2=?"), {!logo, !barcode});
        globals().print_logo = !logo;
        globals().password_required = !password;
        Tregisztracio1 dialog(&window);
        dialog.show();
        QCOMPARE(child<QCheckBox>(&dialog, "kelllogo")->isChecked(), !logo);
        QCOMPARE(child<QCheckBox>(&dialog, "chkvonalkodolvaso")->isChecked(), !barcode);
        QCOMPARE(child<QCheckBox>(&dialog, "kelljelszo")->isChecked(), !password);
        type(&dialog, "DBTULAJDONOS", QStringLiteral("Kovács Bt"));
        type(&dialog, "DBIRSZAM", QStringLiteral("8200"));
        type(&dialog, "DBVAROS", QStringLiteral("Veszprém"));
        type(&dialog, "DBCIM", QStringLiteral("Fő utca 1."));
        type(&dialog, "DBtelephelykod", QStringLiteral("A1"));
        child<QPlainTextEdit>(&dialog, "DBSZ_SZOVEG")->setPlainText(QStringLiteral("Köszönjük!"));
        setBox(&dialog, "DBleporello", true);
        setBox(&dialog, "kelllogo", logo);
        setBox(&dialog, "chkvonalkodolvaso", barcode);
        setBox(&dialog, "kelljelszo", password);
        QTest::mouseClick(child<QPushButton>(&dialog, "button2"), Qt::LeftButton);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dir.count(QStringLiteral("system")), 1);
        const QVariant row = dir.scalar(QStringLiteral(
            "SELECT TULAJDONOS||'|'||IRSZAM||'|'||VAROS||'|'||CIM||'|'||telephelykod||'|'||SZ_SZOVEG||'|'||"
            "leporello||kelllogo||logika2||kelljelszo FROM system"));
        QCOMPARE(row.toString(), QStringLiteral("Kovács Bt|8200|Veszprém|Fő utca 1.|A1|Köszönjük!|1%1%2%3")
                                     .arg(int(logo)).arg(int(barcode)).arg(int(password)));
        QCOMPARE(globals().print_logo, logo);
        QCOMPARE(globals().password_required, password);
        QCOMPARE(globals().issuer_postcode_town, QStringLiteral("8200 Veszprém"));
        QCOMPARE(globals().site_code, QStringLiteral("A1"));
        QCOMPARE(globals().invoice_remark_text, QStringLiteral("Köszönjük!"));
        QVERIFY(!globals().barcode_reader_used);   // follows the column at the next start
        QCOMPARE(child<QLabel>(&window, "labtulajdonos")->text(), QStringLiteral("Kovács Bt 8200 Veszprém Fő utca 1."));
    }

    // Refused input keeps the dialog open and the row as it was; the close box drops every edit.
    void notStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");     // empty: leave by the close box
        QTest::newRow("close box") << "DBTULAJDONOS" << "Más Kft" << "";
        QTest::newRow("year not a number") << "DBAKTEV" << "20x9" << "Az aktuális év négy számjegy legyen (például 2019).";
        QTest::newRow("copies not a number") << "DBPELDANYSZ" << "két" << "A számla példányszáma egész szám legyen (például 2).";
        QTest::newRow("copies empty") << "DBPELDANYSZ" << "" << "A számla példányszáma egész szám legyen (például 2).";
        QTest::newRow("logo width zero") << "DBBDENEV" << "0,0" << "A logó mérete egész milliméter legyen, 1 és 999 között (például 40).";
        QTest::newRow("logo width a fraction") << "DBBDENEV" << "40,5" << "A logó mérete egész milliméter legyen, 1 és 999 között (például 40).";
        QTest::newRow("logo height a lone mark") << "DBBDEUTVONAL" << "," << "A logó mérete egész milliméter legyen, 1 és 999 között (például 40).";
    }

    // BDENEV and BDEUTVONAL are first set to valid sizes, so in each row only the field under test
    // can be refused. The logo box is switched on every time, yet the row and print_logo stay as
    // they were, which shows that neither a refusal nor the close box applies any edit.
    void notStored()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("UPDATE system SET BDENEV='35', BDEUTVONAL='18'"));
        const QString sql = QStringLiteral("SELECT AKTEV||'|'||PELDANYSZ||'|'||TULAJDONOS||'|'||kelllogo||'|'||BDENEV||'|'||BDEUTVONAL FROM system");
        const QString before = dir.scalar(sql).toString();
        // Clears messages from building the main window, so only what the dialog shows is
        // compared.
        ui::Dialogs::clearShown();
        Tregisztracio1 dialog(&window);
        dialog.show();
        // Field names are plain ASCII, so the Latin-1 conversion keeps them as they are.
        type(&dialog, field.toLatin1().constData(), text);
        setBox(&dialog, "kelllogo", true);
        if (message.isEmpty()) {
            dialog.close();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        } else {
            QTest::mouseClick(child<QPushButton>(&dialog, "button2"), Qt::LeftButton);
            QCOMPARE(ui::Dialogs::shown(), QStringList{message});
            QVERIFY(dialog.isVisible());
        }
        QCOMPARE(dir.scalar(sql).toString(), before);
        QVERIFY(!globals().print_logo);
    }

    // The logo sizes are whole millimetres: anything else is refused with the row kept as it was,
    // and a whole size typed next is stored.
    void typedLogoSize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");    // when taken
        QTest::newRow("decimal comma") << "40,5" << true << "";
        QTest::newRow("decimal point") << "40.5" << true << "";
        QTest::newRow("above the largest") << "1000" << true << "";
        QTest::newRow("whole") << "40" << false << "40";
        QTest::newRow("whole with a zero fraction") << "40,0" << false << "40";
        QTest::newRow("the largest") << "999" << false << "999";
        QTest::newRow("letters refused") << "4x0" << false << "40";
        QTest::newRow("empty") << "" << false << "";
    }

    // Typing through key events lets the edits' own input handling act before Rendben checks
    // anything. For example, "4x0" is stored as "40", so the letter is dropped while typing rather
    // than refused on Rendben. An empty entry compares as "|" because coalesce turns NULL and
    // empty text into the same ''.
    void typedLogoSize()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("UPDATE system SET BDENEV='35', BDEUTVONAL='18'"));
        const QString sql = QStringLiteral("SELECT coalesce(BDENEV, '')||'|'||coalesce(BDEUTVONAL, '') FROM system");
        ui::Dialogs::clearShown();
        Tregisztracio1 dialog(&window);
        dialog.show();
        // Select-all followed by Delete clears the old text through key events. Both size edits
        // always get the same text, which is why the expected row repeats one value on both sides
        // of the bar.
        const auto typeSizes = [&dialog](const QString& text) {
            for (const char* name : {"DBBDENEV", "DBBDEUTVONAL"}) {
                auto* edit = child<QLineEdit>(&dialog, name);
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, text);
            }
        };
        typeSizes(typed);
        QTest::mouseClick(child<QPushButton>(&dialog, "button2"), Qt::LeftButton);
        // After a refusal the same dialog must still take a valid size, so 40 is typed into both
        // edits and becomes the value expected in the row.
        if (refused) {
            QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("A logó mérete egész milliméter legyen, 1 és 999 között (például 40).")});
            QVERIFY(dialog.isVisible());
            QCOMPARE(dir.scalar(sql).toString(), QStringLiteral("35|18"));
            ui::Dialogs::clearShown();
            typeSizes(QStringLiteral("40"));
            stored = QStringLiteral("40");
            QTest::mouseClick(child<QPushButton>(&dialog, "button2"), Qt::LeftButton);
        }
        // Checks that the accepted click showed nothing, including the second click made after a
        // refusal.
        QVERIFY(ui::Dialogs::shown().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dir.scalar(sql).toString(), stored + QLatin1Char('|') + stored);
    }

    // The main window's "Beállítások": whichever way the dialog is left, the restart message
    // follows and the program ends through the daily backup.
    void mainWindowCommand_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Rendben") << true;
        QTest::newRow("close box") << false;
    }

    // Both ways of leaving the dialog must end the same way, with one message, a hidden main
    // window and exactly one recorded process: the daily backup command with its output sent to
    // hiba.txt.
    void mainWindowCommand()
    {
        QFETCH(bool, accept);
        // Registration comes before the main window is built.
        shell::registerBackupAndSettingsWindows();
        WorkDir dir(false);
        // The clock is fixed before the window exists and freed only after the command returns, so
        // anything the command takes from the time is the same on every run.
        ui::Clock::fix(QDateTime(QDate(2019, 3, 15), QTime(9, 42)));
        Tfomenu window;
        window.show();
        ui::ProcessRunner::clearRecorded();
        ui::Dialogs::clearShown();
        QVERIFY(child<QPushButton>(&window, "BitBtn2")->isEnabled());
        // Armed before the click, because the modal dialog keeps BitBtn2Click from returning until
        // it is closed.
        onNextModal([accept](QWidget* w) {
            QVERIFY(qobject_cast<Tregisztracio1*>(w));
            if (accept)
                QTest::mouseClick(child<QPushButton>(w, "button2"), Qt::LeftButton);
            else
                w->close();
        });
        window.BitBtn2Click();
        ui::Clock::unfix();
        QCOMPARE(ui::Dialogs::shown(),
                 QStringList{"Az esetleges változtatások érvényesítéséhez a programot ujra kell indítani."});
        QVERIFY(!window.isVisible());
        const QStringList daily{"./mentes.sh", "A190315_qdrv41x", "backup", ">", "hiba.txt"};
        QCOMPARE(ui::ProcessRunner::recorded(), QList<QStringList>{daily});
    }

    void logo_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("logo.jpg loads") << true;
        QTest::newRow("no logo.jpg") << false;
    }

    // A double click on the label tries to load logo.jpg from the working directory. Either way
    // exactly one message follows, and the label gets a pixmap only when the file exists.
    void logo()
    {
        QFETCH(bool, present);
        WorkDir dir;
        if (present) {
            QImage picture(20, 10, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(dir.file("logo.jpg"), "JPG"));
        }
        Tregisztracio1 dialog;
        auto* label = child<QLabel>(&dialog, "szamlalogo");
        QTest::mouseDClick(label, Qt::LeftButton);
        QCOMPARE(label->pixmap().isNull(), !present);
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        if (present)
            QCOMPARE(ui::Dialogs::shown().first(), QStringLiteral("A logó betöltve. "));
        else
            QVERIFY(ui::Dialogs::shown().first().startsWith(QStringLiteral("A logó nem tölthető be (logo.jpg)")));
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
