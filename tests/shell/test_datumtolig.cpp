// The query-period dialog: the period from the year, month and quarter boxes, OK and Cancel,
// the customer and product picks.
#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/registry.h"
#include "shell/shellwindows.h"
#include "shell/tdatumtolig.h"
#include "db/dataset.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using shell::globals;

namespace {

// A register as the dialog sees one: its table `Table1` and its search field `betuk`.
class RegisterFixture : public QDialog {
public:
    RegisterFixture(const QString& table, const QString& className)
    {
        Table1 = new db::Dataset(table, this);
        Table1->setObjectName(QStringLiteral("Table1"));
        Table1->open();
        betuk = new QLineEdit(this);
        betuk->setObjectName(QStringLiteral("betuk"));
        shell::setInstance(className, this);
    }
    db::Dataset* Table1;
    QLineEdit* betuk;
};

QString text(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name)->text();
}

// Sets the index and then emits activated by hand, because setCurrentIndex only fires
// currentIndexChanged, while activated is the signal a user's pick sends.
void choose(QWidget* w, const char* box, int index)
{
    auto* combo = child<QComboBox>(w, box);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

class TestDatumtolig : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from default globals and a clock fixed at 2026-05-20 10:00, so 2026 is the
    // "current year" the expectations below rely on.
    void init()
    {
        globals() = shell::Globals{};
        ui::Clock::fix(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    }

    // Unfixes the clock so a fixed time never leaks into the next test.
    void cleanup() { ui::Clock::unfix(); }

    // The four window names must be registered, and creating "Tdatumtolig" must give that exact
    // type; the unique_ptr deletes the window at the end.
    void registeredForTheStartUp()
    {
        WorkDir dir;
        shell::registerShellWindows();
        for (const char* name : {"Tdatumtolig", "Tnaptar", "Tabout_bp", "Tfnaplo"})
            QVERIFY2(shell::hasWindow(QString::fromLatin1(name)), name);
        std::unique_ptr<QWidget> window(shell::createWindow(QStringLiteral("Tdatumtolig")));
        QVERIFY(qobject_cast<Tdatumtolig*>(window.get()));
    }

    void freshDialog_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::newRow("first day") << QDate(2026, 1, 1);
        QTest::newRow("leap day") << QDate(2028, 2, 29);
        QTest::newRow("last day") << QDate(2031, 12, 31);
    }

    // Each row fixes the clock at 23:59 on its day, so the first day, a leap day and the last day
    // must all give the whole year of that date as the period.
    void freshDialog()
    {
        QFETCH(QDate, today);
        WorkDir dir;
        ui::Clock::fix(QDateTime(today, QTime(23, 59)));
        globals().issuer_bank_account = QStringLiteral("11111111-22222222");
        globals().issuer_foreign_bank_account = QStringLiteral("HU-33333333");
        Tdatumtolig w;
        const QString year = QString::number(today.year());
        // The year box follows the fixed clock, e.g. 2028 for the leap-day row, and the period
        // runs from 2028.01.01 to 2028.12.31.
        QCOMPARE(child<QComboBox>(&w, "ev")->currentText(), year);
        QCOMPARE(text(&w, "Datumtol"), year + ".01.01");
        QCOMPARE(text(&w, "Datumig"), year + ".12.31");
        auto* bank = child<QComboBox>(&w, "ed_bank");
        // Both bank accounts are listed in the order they were set in the globals, but neither is
        // selected yet.
        QCOMPARE(bank->count(), 2);
        QCOMPARE(bank->itemText(0), QStringLiteral("11111111-22222222"));
        QCOMPARE(bank->itemText(1), QStringLiteral("HU-33333333"));
        QCOMPARE(bank->currentText(), QString());
        QCOMPARE(child<QComboBox>(&w, "fizmod")->currentText(), QStringLiteral("Nem érdekes"));
        QVERIFY(child<QPushButton>(&w, "BitBtn_avkod")->isEnabled());
    }

    // A month or a quarter of the year in the year box; a bad year or the empty month item
    // leaves the period as it was.
    void period_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("message");
        QTest::newRow("February of a leap year") << "2024" << "honapok" << 1 << "2024.02.01" << "2024.02.29" << false;
        QTest::newRow("February") << "2023" << "honapok" << 1 << "2023.02.01" << "2023.02.28" << false;
        QTest::newRow("January") << "2023" << "honapok" << 0 << "2023.01.01" << "2023.01.31" << false;
        QTest::newRow("November") << "2023" << "honapok" << 10 << "2023.11.01" << "2023.11.30" << false;
        QTest::newRow("December") << "2023" << "honapok" << 11 << "2023.12.01" << "2023.12.31" << false;
        // 2031 is typed as edit text, so it works even if the box does not list that year.
        QTest::newRow("unlisted year") << "2031" << "honapok" << 3 << "2031.04.01" << "2031.04.30" << false;
        QTest::newRow("quarter I") << "2024" << "negyedev" << 0 << "2024.01.01" << "2024.03.31" << false;
        QTest::newRow("quarter II") << "2024" << "negyedev" << 1 << "2024.04.01" << "2024.06.30" << false;
        QTest::newRow("quarter III") << "2024" << "negyedev" << 2 << "2024.07.01" << "2024.09.30" << false;
        QTest::newRow("quarter IV") << "2024" << "negyedev" << 3 << "2024.10.01" << "2024.12.31" << false;
        // Index 12 is the empty item after the twelve months, so the whole year stays.
        QTest::newRow("empty month item") << "2024" << "honapok" << 12 << "2024.01.01" << "2024.12.31" << false;
        // A year that is not a number leaves the whole-year text and shows one "not a valid date"
        // message.
        QTest::newRow("year not a number, month") << "20x4" << "honapok" << 4 << "20x4.01.01" << "20x4.12.31" << true;
        QTest::newRow("year not a number, quarter") << "20x4" << "negyedev" << 1 << "20x4.01.01" << "20x4.12.31" << true;
    }

    void period()
    {
        QFETCH(QString, year);
        QFETCH(QString, box);
        QFETCH(int, index);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, message);
        WorkDir dir;
        Tdatumtolig w;
        child<QComboBox>(&w, "ev")->setEditText(year);
        QCOMPARE(text(&w, "Datumtol"), year + ".01.01");    // the year box sets the whole year
        // child takes a const char*, so the box name is turned into Latin-1 bytes; the temporary
        // lives until the end of the statement.
        choose(&w, box.toLatin1().constData(), index);
        QCOMPARE(text(&w, "Datumtol"), from);
        QCOMPARE(text(&w, "Datumig"), to);
        QCOMPARE(ui::Dialogs::shown().size(), message ? 1 : 0);
        if (message)
            QVERIFY(ui::Dialogs::shown().first().contains(QStringLiteral("nem érvényes dátum")));
    }

    void yearBoxReplacesTheMonth()
    {
        WorkDir dir;
        Tdatumtolig w;
        auto* ev = child<QComboBox>(&w, "ev");
        ev->setEditText(QStringLiteral("2024"));
        choose(&w, "honapok", 5);
        QCOMPARE(text(&w, "Datumig"), QStringLiteral("2024.06.30"));
        // A new year replaces the June period set before with the whole of 2025.
        ev->setEditText(QStringLiteral("2025"));
        QCOMPARE(text(&w, "Datumtol"), QStringLiteral("2025.01.01"));
        QCOMPARE(text(&w, "Datumig"), QStringLiteral("2025.12.31"));
        choose(&w, "negyedev", 2);
        w.evEnter();    // entering the box: back to the whole current year
        // Entering the box goes back to 2026, the year of the fixed clock, not to the 2025 typed
        // before.
        QCOMPARE(ev->currentText(), QStringLiteral("2026"));
        QCOMPARE(text(&w, "Datumtol"), QStringLiteral("2026.01.01"));
        QCOMPARE(text(&w, "Datumig"), QStringLiteral("2026.12.31"));
    }

    void focusOnTheYearBoxResets()
    {
        WorkDir dir;
        Tdatumtolig w;
        choose(&w, "honapok", 2);
        bool kept = false;
        onNextModal([&](QWidget* modal) {
            // a showing keeps the period; entering the year box resets it
            kept = text(modal, "Datumtol") == QStringLiteral("2026.03.01");
            // Focus with TabFocusReason counts as entering the box, and that happens before OK is
            // pressed.
            child<QComboBox>(modal, "ev")->setFocus(Qt::TabFocusReason);
            child<QPushButton>(modal, "BitBtn3")->click();
        });
        // exec blocks; the onNextModal callback runs while the dialog is shown and ends it with
        // OK.
        w.exec();
        QVERIFY(kept);
        // The globals get the reset whole year, not the March that was shown when the dialog
        // opened.
        QCOMPARE(globals().period_from, QStringLiteral("2026.01.01"));
        QCOMPARE(globals().period_to, QStringLiteral("2026.12.31"));
    }

    // OK hands the dates over, Cancel the cancel marker, the close box nothing; the controls keep
    // what was set in every case.
    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("OK") << "BitBtn3" << "2026.04.01" << "2026.04.30";
        // Cancel hands "xxx" over as the cancel marker for both dates.
        QTest::newRow("Mégse") << "BitBtn2" << "xxx" << "xxx";
        // The close box leaves the globals as they were set before exec.
        QTest::newRow("close box") << "close" << "elõzõ" << "elõzõ";
    }

    void closing()
    {
        QFETCH(QString, how);
        QFETCH(QString, from);
        QFETCH(QString, to);
        WorkDir dir;
        // Both globals are preset so the close-box row can show that nothing was handed over.
        globals().period_from = globals().period_to = QStringLiteral("elõzõ");
        Tdatumtolig w;
        // Index 3 is April, so the dialog holds 2026.04.01 to 2026.04.30 before it is shown.
        choose(&w, "honapok", 3);
        onNextModal([how](QWidget* modal) {
            if (how == QLatin1String("close"))
                modal->close();
            else
                modal->findChild<QPushButton*>(how)->click();
        });
        w.exec();
        QCOMPARE(globals().period_from, from);
        QCOMPARE(globals().period_to, to);
        // Whichever way the dialog closed, the fields still show April.
        QCOMPARE(text(&w, "Datumtol"), QStringLiteral("2026.04.01"));
        QCOMPARE(text(&w, "Datumig"), QStringLiteral("2026.04.30"));
    }

    // A typed text that is not a date is refused as in every date field: a message, the date the
    // dialog held shows again and keeps the focus; OK hands that date over, and Enter on the
    // refused text does not press OK. A date typed right is taken.
    void typedDate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");     // "tab", "return" or "ok" (a click on OK)
        QTest::addColumn<QString>("shown");     // in the field afterwards
        QTest::addColumn<bool>("refused");
        QTest::newRow("words, Tab") << "Datumtol" << "abc" << "tab" << "2026.03.01" << true;
        // 30 February is not a real date, so it is refused and the field shows March's last day
        // again.
        QTest::newRow("30 February, Enter") << "Datumig" << "2024.02.30" << "return" << "2026.03.31" << true;
        QTest::newRow("words, OK clicked") << "Datumtol" << "abc" << "ok" << "2026.03.01" << true;
        // An unfinished date is refused just like words.
        QTest::newRow("unfinished, OK clicked") << "Datumig" << "2026.04" << "ok" << "2026.03.31" << true;
        // A month written without its leading zero is taken and shown padded, as 2026.03.15.
        QTest::newRow("a date, OK clicked") << "Datumtol" << "2026.3.15" << "ok" << "2026.03.15" << false;
    }

    void typedDate()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        WorkDir dir;
        Tdatumtolig w;
        choose(&w, "honapok", 2);       // March: the period set before the typing
        // The window must be shown and active before focus and key events can reach the field.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* edit = child<QLineEdit>(&w, field.toLatin1().constData());
        edit->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        // Selecting all makes the typed text replace the date instead of adding to it.
        edit->selectAll();
        typeText(edit, typed);
        if (leave == QLatin1String("tab"))
            QTest::keyClick(edit, Qt::Key_Tab);
        else if (leave == QLatin1String("return"))
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(child<QPushButton>(&w, "BitBtn3"), Qt::LeftButton);

        // The message quotes the refused text, e.g. "abc" followed by the expected date format.
        QCOMPARE(ui::Dialogs::shown(),
                 refused ? QStringList{QStringLiteral("\"%1\" nem érvényes dátum (éééé.hh.nn).").arg(typed)} : QStringList{});
        QCOMPARE(edit->text(), shown);
        if (leave == QLatin1String("ok")) {
            // Even after a refusal, the OK click accepts the dialog with the date the field kept,
            // e.g. "abc" in Datumtol gives 2026.03.01-2026.03.31.
            QCOMPARE(w.result(), int(QDialog::Accepted));
            const QString period = globals().period_from + QLatin1Char('-') + globals().period_to;
            QCOMPARE(period, field == QLatin1String("Datumtol") ? shown + QStringLiteral("-2026.03.31")
                                                                : QStringLiteral("2026.03.01-") + shown);
        } else {
            QVERIFY(w.isVisible());     // still open for the correction
            QCOMPARE(QApplication::focusWidget(), edit);
        }
    }

    void customerPick_data()
    {
        QTest::addColumn<QString>("code");      // the row chosen; empty: cancelled
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen") << "00002" << "00002 Kovács és Társa Kft";
        // A customer with an empty name gives the code followed by one space.
        QTest::newRow("empty name line") << "00003" << "00003 ";
        // A cancelled pick keeps the text the field held before.
        QTest::newRow("cancelled") << "" << "elõzõ szûrõ";
    }

    void customerPick()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        WorkDir dir;
        // Three customers are added; 00003 has an empty name.
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('00001', 'Első Bt'), ('00002', 'Kovács és Társa Kft'), ('00003', '')"));
        RegisterFixture customers(QStringLiteral("ugyfelek"), QStringLiteral("Tfugyfelek"));
        // The search field is preset to show that the dialog clears it before the register is
        // shown.
        customers.betuk->setText(QStringLiteral("xxx"));    // left by an earlier cancel
        Tdatumtolig w;
        child<QLineEdit>(&w, "Ed_avkod")->setText(QStringLiteral("elõzõ szûrõ"));
        QString searchText = QStringLiteral("?");
        // The callback records the search text as it was when shown, then either leaves "xxx" as a
        // cancel would or moves the table to the chosen code.
        onNextModal([&](QWidget* modal) {
            searchText = customers.betuk->text();
            if (code.isEmpty())
                customers.betuk->setText(QStringLiteral("xxx"));
            else
                customers.Table1->locateExact(QStringLiteral("KOD"), code);
            modal->close();
        });
        child<QPushButton>(&w, "BitBtn_avkod")->click();
        QCOMPARE(searchText, QString());        // shown without a preset search text
        QCOMPARE(text(&w, "Ed_avkod"), expected);
        // Picking a customer leaves the product field empty.
        QCOMPARE(text(&w, "Ed_cikkszamnev"), QString());
    }

    void productPick()
    {
        WorkDir dir;
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV) VALUES ('0007', 'Csavar M6')"));
        RegisterFixture products(QStringLiteral("cikktorzs"), QStringLiteral("Tfforaktar"));
        Tdatumtolig w;
        onNextModal([&](QWidget* modal) {
            products.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("0007"));
            modal->close();
        });
        child<QPushButton>(&w, "BitBtn_cikknev")->click();
        // The product field gets the code, a space and the name, while the customer field stays
        // empty.
        QCOMPARE(text(&w, "Ed_cikkszamnev"), QStringLiteral("0007 Csavar M6"));
        QCOMPARE(text(&w, "Ed_avkod"), QString());
    }
};

QTEST_MAIN(TestDatumtolig)
#include "test_datumtolig.moc"
