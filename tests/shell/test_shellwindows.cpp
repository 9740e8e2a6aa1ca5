// The program-wide colours and their settings window; the about box and the change log as the
// main window opens them.
#include "support/workdir.h"

#include "shell/colours.h"
#include "shell/globals.h"
#include "shell/shellwindows.h"
#include "shell/tfomenu.h"
#include "shell/tszinbeallitas.h"
#include "db/connection.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QColorDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using shell::globals;

namespace {

// Reads every szinek row through the program's connection, not through dir, as its nine columns
// joined by single spaces, one string per row. A test therefore sees both the values and the
// number of rows.
QStringList storedColours(const WorkDir& dir)
{
    QStringList rows;
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT SZIN01,SZIN02,SZIN03,SZIN04,SZIN05,SZIN06,SZIN07,SZIN08,SZIN09 FROM szinek"));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 9; ++i)
            row << q.value(i).toString();
        rows << row.join(' ');
    }
    Q_UNUSED(dir);
    return rows;
}

// Reads only entries 1 to 9 of globals().colour, each in colourText's normal form, so entry 0
// never takes part in a comparison.
QStringList globalColours()
{
    QStringList list;
    for (int i = 1; i <= 9; ++i)
        list << shell::colourText(globals().colour[i]);
    return list;
}

// Defaults for SZIN01 to SZIN09 in order, already in colourText's normal form, so they compare
// directly with both storedColours and globalColours.
const QString kDefaults = QStringLiteral("#3d5e81 #3e6894 silver white black #cfcfcf white black blue");

} // namespace

class TestShellWindows : public QObject {
    Q_OBJECT

private slots:
    void init() { globals() = shell::Globals{}; }

    // Normal form, as these rows show: basic colours keep or take their lowercase name (#ff0000
    // becomes red), other named colours become lowercase hex (orange becomes #ffa500), and blanks
    // are trimmed. Five hex digits, an empty text or an unknown word give no colour at all.
    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal");    // empty: not a colour
        QTest::newRow("basic name") << "silver" << "silver";
        QTest::newRow("name in capitals") << "Blue" << "blue";
        QTest::newRow("hex of a basic colour") << "#ff0000" << "red";
        QTest::newRow("hex") << "#3D5E81" << "#3d5e81";
        QTest::newRow("blanks around") << " #102030 " << "#102030";
        QTest::newRow("other named colour") << "orange" << "#ffa500";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("not a colour") << "kékes" << "";
        QTest::newRow("short hex") << "#12345" << "";
    }

    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        const QColor c = shell::colourFromText(text);
        QCOMPARE(c.isValid(), !normal.isEmpty());
        if (c.isValid())
            QCOMPARE(shell::colourText(c), normal);
    }

    // The start-up fills the nine colours from the first szinek row, or the defaults.
    void startUpLoad_data()
    {
        QTest::addColumn<QString>("row");       // empty: no row
        QTest::addColumn<QString>("colours");
        QTest::newRow("no row") << "" << kDefaults;
        QTest::newRow("stored row") << "red,#102030,lime,navy,teal,olive,maroon,purple,gray"
                                    << "red #102030 lime navy teal olive maroon purple gray";
        QTest::newRow("bad and empty texts") << "zöld,,aqua,white,black,silver,white,black,blue"
                                             << "#3d5e81 #3e6894 aqua white black silver white black blue";
    }

    // Building Tfomenu performs the load. An unknown or empty text falls back to the default at
    // that position alone: in "bad and empty texts", "zöld" and the empty second text become the
    // first two defaults, while aqua and the rest are kept.
    void startUpLoad()
    {
        QFETCH(QString, row);
        QFETCH(QString, colours);
        WorkDir dir;
        if (!row.isEmpty()) {
            QVariantList values;
            for (const QString& v : row.split(','))
                values << v;
            dir.exec(QStringLiteral("INSERT INTO szinek (SZIN01,SZIN02,SZIN03,SZIN04,SZIN05,SZIN06,SZIN07,SZIN08,SZIN09) VALUES (?,?,?,?,?,?,?,?,?)"), values);
            dir.exec(QStringLiteral("INSERT INTO szinek (SZIN01) VALUES ('white')"));   // only the first row counts
        }
        Tfomenu window;
        QCOMPARE(globalColours().join(' '), colours);
    }

    // Fields are numbered from 1. The base colour of field 1 is the default #3d5e81, which is
    // 0x3d=61, 0x5e=94, 0x81=129. "#000080" is stored as navy and "Red" as red, both normalised,
    // and the single stored row matches the globals.
    void saveAndLeave()
    {
        WorkDir dir;
        shell::loadColours();
        Tszinbeallitas w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Színek beállítása"));
        QCOMPARE(w.field(3)->text(), QStringLiteral("silver"));
        QCOMPARE(w.field(1)->palette().color(QPalette::Base), QColor(61, 94, 129));
        w.field(1)->setText(QStringLiteral("#000080"));
        w.field(9)->setText(QStringLiteral("Red"));
        w.Button1Click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const QString expected = QStringLiteral("navy #3e6894 silver white black #cfcfcf white black red");
        QCOMPARE(storedColours(dir), QStringList{expected});
        QCOMPARE(globalColours().join(' '), expected);
    }

    // A text that is no colour is reported; nothing is taken or stored and the window stays.
    void badColourChangesNothing()
    {
        WorkDir dir;
        dir.exec(QStringLiteral("INSERT INTO szinek (SZIN01,SZIN02,SZIN03,SZIN04,SZIN05,SZIN06,SZIN07,SZIN08,SZIN09) VALUES ('red','red','red','red','red','red','red','red','red')"));
        shell::loadColours();
        Tszinbeallitas w;
        w.field(1)->setText(QStringLiteral("blue"));
        w.field(5)->setText(QStringLiteral("pirosas"));
        w.Button1Click();
        QCOMPARE(w.result(), 0);
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        QVERIFY(ui::Dialogs::shown().first().startsWith(QStringLiteral("Hibás szín: \"pirosas\".")));
        QCOMPARE(storedColours(dir), QStringList{QStringLiteral("red red red red red red red red red")});
        QCOMPARE(globals().colour[1], QColor(Qt::red));
    }

    // The reset applies the defaults even with an invalid text in field 2. The two rows present
    // before are replaced by exactly one row of defaults.
    void defaults()
    {
        WorkDir dir;
        dir.exec(QStringLiteral("INSERT INTO szinek (SZIN01) VALUES ('red'), ('lime')"));
        shell::loadColours();
        Tszinbeallitas w;
        w.field(2)->setText(QStringLiteral("nem szín"));
        w.Button3Click();
        QCOMPARE(storedColours(dir), QStringList{kDefaults});
        QCOMPARE(globalColours().join(' '), kDefaults);
    }

    // Leaving without saving creates no row and leaves the globals at the defaults loaded from the
    // empty table.
    void leaveWithoutSaving()
    {
        WorkDir dir;
        shell::loadColours();
        Tszinbeallitas w;
        w.field(1)->setText(QStringLiteral("red"));
        w.Button2Click();
        QCOMPARE(dir.count(QStringLiteral("szinek")), 0);
        QCOMPARE(globalColours().join(' '), kDefaults);
    }

    void colourDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("text");
        QTest::newRow("colour chosen") << true << "#804020";
        QTest::newRow("dialog cancelled") << false << "black";
    }

    // Clicking Button45 opens the colour dialog, offering field 5's current colour, which is black
    // by default. Accepting writes 0x80,0x40,0x20 back as "#804020", while cancelling leaves
    // "black" in the field.
    void colourDialog()
    {
        QFETCH(bool, accept);
        QFETCH(QString, text);
        WorkDir dir;
        shell::loadColours();
        Tszinbeallitas w;
        QColor offered;
        onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            offered = dialog->currentColor();
            dialog->setCurrentColor(QColor(0x80, 0x40, 0x20));
            accept ? dialog->accept() : dialog->reject();
        });
        child<QPushButton>(&w, "Button45")->click();
        QCOMPARE(offered, QColor(Qt::black));
        QCOMPARE(w.field(5)->text(), text);
    }

    // The main window enables and opens the about box and the change log.
    void aboutAndChangeLog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("close");
        QTest::newRow("about box") << "Button5" << "Impresszum" << "Button1";
        QTest::newRow("change log") << "SpeedButton_naplo" << "Program módosítások időrendi sorrendben" << "button1";
    }

    // The two windows name their close buttons with different case ("Button1" and "button1"), so
    // the close button is a data column. The log is checked only for the window that has a Memo1.
    // Registration comes before the main window is built.
    void aboutAndChangeLog()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, close);
        WorkDir dir;
        shell::registerShellWindows();
        Tfomenu window;
        auto* command = window.findChild<QPushButton*>(button);
        QVERIFY(command->isEnabled());
        QString shown;
        QString log;
        onNextModal([&](QWidget* modal) {
            shown = modal->windowTitle();
            if (auto* memo = modal->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
                log = memo->toPlainText();
            modal->findChild<QPushButton*>(close)->click();
        });
        command->click();
        QCOMPARE(shown, caption);
        if (!log.isEmpty())
            QVERIFY(log.startsWith(QStringLiteral("V 4.1.8 Online (2019.04.29)\n- ")));
        // The two menu actions are checked as well, so the menu must be enabled alongside the
        // buttons; QVERIFY2 names the failing action.
        for (const char* action : {"MenuItem4", "MenuItem57"})
            QVERIFY2(window.findChild<QAction*>(QString::fromLatin1(action))->isEnabled(), action);
    }
};

QTEST_MAIN(TestShellWindows)
#include "test_shellwindows.moc"
