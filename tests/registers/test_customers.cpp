// The customer register and the customer entry dialog.

#include "registertest.h"

#include "registers/codes.h"
#include "registers/tbevelaimp.h"
#include "registers/tfugyfelek.h"
#include "registers/tvarosok.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {

// Emitting textEdited by hand matters because setText alone does not emit it in Qt; handlers that
// react only to user edits would otherwise never run, and the dialog could store the old field
// value.
void setText(QWidget* dialog, const char* name, const QString& text)
{
    auto* edit = child<QLineEdit>(dialog, name);
    edit->setText(text);
    emit edit->textEdited(text);
}

// Fills the address so that "Rendben" does not warn.
void fillAddress(QWidget* dialog)
{
    // Fills the name and the four address parts that incompleteAddress clears one at a time
    // (street name, postcode, town, address), so a test that calls this and clicks "Rendben" gets
    // no warning.
    setText(dialog, "DBEnev", QStringLiteral("Vevő Kft."));
    setText(dialog, "DBEirszam", QStringLiteral("1011"));
    setText(dialog, "DBEvaros", QStringLiteral("Budapest"));
    setText(dialog, "DBE_cimnev", QStringLiteral("Fő"));
    setText(dialog, "DBEcim", QStringLiteral("Fő utca 1."));
}

} // namespace

// Each test builds a fresh WorkDir, puts rows in with insertRows, creates the register
// (Tfugyfelek) and presses its handlers directly. The dialog those handlers open is driven by an
// inModal action, which is registered before the call so that it is already waiting when the
// dialog appears.
class TestCustomers : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the codes already in the register and the code the next customer must get.
    // With "00007" and "9", "9" is the greatest in byte order and 9 + 1 gives "00010"; if "00010"
    // and "00011" are taken it moves on to "00012"; "99999" grows to six digits, "100000".
    void customerCodes_data()
    {
        QTest::addColumn<QStringList>("codes");     // the register's codes
        QTest::addColumn<QString>("code");
        QTest::newRow("empty register") << QStringList() << "00001";
        QTest::newRow("after 00041") << QStringList({"00041", "00003"}) << "00042";
        QTest::newRow("the greatest in text order") << QStringList({"00007", "9"}) << "00010";
        QTest::newRow("a taken code moves on") << QStringList({"00007", "9", "00010", "00011"}) << "00012";
        QTest::newRow("an empty greatest code") << QStringList({""}) << "00001";
        QTest::newRow("past 99999") << QStringList({"99999"}) << "100000";
    }

    void customerCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, code);
        // The greatest code is picked by comparing UTF-8 bytes, not numbers, so "9" beats "00007"
        // as '9' > '0'. With no codes it stays an empty QString, the case the "empty register" row
        // covers.
        QString greatest;
        for (const QString& c : codes)
            greatest = std::max(greatest, c, [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        // Every listed code counts as taken; nextCustomerCode asks the lambda about each candidate
        // and skips the ones that return true.
        const QSet<QString> taken(codes.cbegin(), codes.cend());
        QCOMPARE(registers::nextCustomerCode(greatest, [&taken](const QString& c) { return taken.contains(c); }), code);
    }

    void customerCodeConversionError()
    {
        // "12a" cannot be read as a number, so the code generator must throw instead of guessing a
        // next code.
        QVERIFY_THROWS_EXCEPTION(registers::ConversionError,
                                 registers::nextCustomerCode(QStringLiteral("12a"), [](const QString&) { return false; }));
    }

    // "Új" in the register: the code, the dialog, "Rendben" stores the row.
    void newCustomer_data()
    {
        // The codes are inserted as real rows, named "Régi <code>", and the dialog must show the
        // expected code already filled in.
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty register") << QStringList() << "00001";
        QTest::newRow("after 00041") << QStringList({"00041"}) << "00042";
        QTest::newRow("00007 and 9") << QStringList({"00007", "9"}) << "00010";
        QTest::newRow("00010 taken") << QStringList({"00007", "9", "00010"}) << "00011";
    }

    void newCustomer()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, code);
        WorkDir dir;
        QList<QStringList> rows;
        for (const QString& c : codes)
            rows << QStringList({c, QStringLiteral("Régi ") + c});
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), rows);
        Tfugyfelek customers;
        // Checks the dialog type, its title, the prefilled code and that focus starts on the code
        // edit, then stores with a complete address.
        inModal([code](QWidget* shown) {
            QVERIFY(qobject_cast<Tbevelaimp*>(shown));
            QCOMPARE(shown->windowTitle(), QStringLiteral("Vevő ügyfél adatainak karbantartása"));
            QCOMPARE(child<QLineEdit>(shown, "DBEkod")->text(), code);
            QCOMPARE(shown->focusWidget(), child<QLineEdit>(shown, "DBEkod"));
            fillAddress(shown);
            child<QPushButton>(shown, "btrendben")->click();
        });
        customers.BitBtn1Click();
        // After a stored new row, edit_mode reads "INS"; after a cancel it reads "xxx" (see
        // cancelledDialog).
        QCOMPARE(customers.edit_mode, QStringLiteral("INS"));
        // No message box may appear, since fillAddress gave a complete address.
        QVERIFY(ui::Dialogs::shown().isEmpty());
        QCOMPARE(dir.count(QStringLiteral("ugyfelek")), codes.size() + 1);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV1 FROM ugyfelek WHERE KOD = ?"), {code}).toString(), QStringLiteral("Vevő Kft."));
        // The register ends on the new row and is ordered by KOD.
        QCOMPARE(customers.Table1->text(QStringLiteral("KOD")), code);
        QCOMPARE(customers.Table1->order(), QStringLiteral("KOD"));
    }

    // A filter on the view does not hide a taken code.
    void newCustomerWithFilterOn()
    {
        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"),
                   {{"00001", "Alfa Kft."}, {"00002", "Béta Bt."}, {"00003", "Gamma Bt."}});
        Tfugyfelek customers;
        // The filter "kft" leaves one of the three rows visible, "Alfa Kft.", so the match ignores
        // case.
        child<QLineEdit>(&customers, "mszuro")->setText(QStringLiteral("kft"));
        customers.mszuroKeyPress();
        QCOMPARE(customers.Table1->recordCount(), 1);
        // The new code is 00004, not 00002, so the next code comes from every stored row and not
        // only the filtered view.
        inModal([](QWidget* shown) {
            QCOMPARE(child<QLineEdit>(shown, "DBEkod")->text(), QStringLiteral("00004"));
            fillAddress(shown);
            child<QPushButton>(shown, "btrendben")->click();
        });
        customers.BitBtn1Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT count(*) FROM ugyfelek WHERE KOD = '00004'")).toInt(), 1);
    }

    // "Rendben" warns once about an incomplete address and stores the row all the same.
    void incompleteAddress_data()
    {
        QTest::addColumn<QString>("empty");     // the edit left empty
        QTest::addColumn<bool>("warned");
        // For "complete" the empty name means no edit is cleared.
        QTest::newRow("complete") << "" << false;
        QTest::newRow("no street name") << "DBE_cimnev" << true;
        QTest::newRow("no postcode") << "DBEirszam" << true;
        QTest::newRow("no town") << "DBEvaros" << true;
        QTest::newRow("no address") << "DBEcim" << true;
    }

    void incompleteAddress()
    {
        QFETCH(QString, empty);
        QFETCH(bool, warned);
        WorkDir dir;
        dir.exec(QStringLiteral("DELETE FROM ugyfelek"));
        Tfugyfelek customers;
        inModal([empty](QWidget* shown) {
            fillAddress(shown);
            if (!empty.isEmpty())
                setText(shown, empty.toLatin1().constData(), QString());
            child<QPushButton>(shown, "btrendben")->click();
        });
        customers.BitBtn1Click();
        // Dialogs::shown lists the messages shown; an incomplete address yields exactly one
        // warning, and the row is still stored (next check).
        QCOMPARE(ui::Dialogs::shown(), warned ? QStringList({Tbevelaimp::kIncompleteAddress}) : QStringList());
        QCOMPARE(dir.count(QStringLiteral("ugyfelek")), 1);
        // Pins the full warning text, so a change to its wording shows up here.
        QCOMPARE(Tbevelaimp::kIncompleteAddress,
                 QStringLiteral("Hiányos az ügyfél címadata.\n"
                                "Kötelezően kitöltendő az irányítószám,a település neve és a címe.\n"
                                "Ha másképp nem megy, a cimnév mezőnek tartalmaznia kell a teljes cím tartalmat.\n"
                                "A NAV elfogadja, de kéri törekedjenek a korrekt bontásra."));
    }

    // "Mégsem", Esc or the close box: a new customer is not stored, an edit is undone; the next
    // new customer gets the same code, and the next "Rendben" stores.
    void cancelledDialog_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Mégsem") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }

    void cancelledDialog()
    {
        QFETCH(QString, how);
        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), {{"00001", "Alfa"}});
        Tfugyfelek customers;
        // The same cancel action serves a new row (BitBtn1Click) and an edit (BitBtn3Click). It
        // first changes the name so that a cancel has something to throw away.
        auto cancel = [how](QWidget* shown) {
            setText(shown, "DBEnev", QStringLiteral("átírva"));
            if (how == QLatin1String("esc"))
                pressKey(shown, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                shown->close();
            else
                child<QPushButton>(shown, "btmegse")->click();
        };
        inModal(cancel);
        customers.BitBtn1Click();
        QCOMPARE(customers.edit_mode, QStringLiteral("xxx"));
        QCOMPARE(dir.count(QStringLiteral("ugyfelek")), 1);
        // After the cancel the table is left out of edit state and still holds its one row.
        QVERIFY(!customers.Table1->isEditing());
        QCOMPARE(customers.Table1->recordCount(), 1);

        inModal(cancel);
        customers.BitBtn3Click();
        // A cancelled edit leaves "Alfa" both in the database and in the register's current row.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV1 FROM ugyfelek")).toString(), QStringLiteral("Alfa"));
        QCOMPARE(customers.Table1->text(QStringLiteral("NEV1")), QStringLiteral("Alfa"));

        // The cancelled new customer used no code, so the next one again gets 00002.
        inModal([](QWidget* shown) {
            QCOMPARE(child<QLineEdit>(shown, "DBEkod")->text(), QStringLiteral("00002"));
            fillAddress(shown);
            child<QPushButton>(shown, "btrendben")->click();
        });
        customers.BitBtn1Click();
        QCOMPARE(customers.edit_mode, QStringLiteral("INS"));
        QCOMPARE(dir.count(QStringLiteral("ugyfelek")), 2);

        inModal([](QWidget* shown) {
            setText(shown, "DBEnev", QStringLiteral("Alfa Kft."));
            child<QPushButton>(shown, "btrendben")->click();
        });
        // Goes back to the first row, 00001, before editing, since the insert above left the
        // register on 00002.
        customers.Table1->first();
        customers.BitBtn3Click();
        QCOMPARE(customers.edit_mode, QStringLiteral("MOD"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV1 FROM ugyfelek WHERE KOD = '00001'")).toString(), QStringLiteral("Alfa Kft."));
    }

    // The address in one line from its parts.
    void composedAddress_data()
    {
        // Each non-empty part is written with its suffix: "ker." after the district, "ép."
        // building, "lph." staircase, "em." floor, "aj." door. Empty parts drop out together with
        // their suffix, so an empty floor gives no "em.".
        QTest::addColumn<QStringList>("parts");  // district, street, kind, number, building, staircase, floor, door
        QTest::addColumn<QString>("address");
        QTest::newRow("a full address") << QStringList({"XI", "Fő", "utca", "12", "", "", "3", "4"})
                                            << "XI ker. Fő utca 12 3 em. 4 aj.";
        QTest::newRow("all parts") << QStringList({"II", "Rózsa", "tér", "5", "B", "2", "1", "6"})
                                   << "II ker. Rózsa tér 5 B ép. 2 lph. 1 em. 6 aj.";
        QTest::newRow("street only") << QStringList({"", "Fő", "", "", "", "", "", ""}) << "Fő";
        QTest::newRow("empty floor leaves no em.") << QStringList({"", "Kert", "köz", "1", "", "", "", "2"}) << "Kert köz 1 2 aj.";
        QTest::newRow("nothing") << QStringList({"", "", "", "", "", "", "", ""}) << "";
        QTest::newRow("door only") << QStringList({"", "", "", "", "", "", "", "3"}) << "3 aj.";
    }

    void composedAddress()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, address);
        QCOMPARE(Tbevelaimp::composeAddress(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]), address);

        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), {{"00001", "Alfa"}});
        // The old CIM is set so that the check below proves "BitBtn_cimegyben" overwrote it, even
        // with an empty result.
        dir.exec(QStringLiteral("UPDATE ugyfelek SET CIM = 'régi cím'"));
        Tfugyfelek customers;
        inModal([parts, address](QWidget* shown) {
            const char* edits[] = {"DBE_kerulet", "DBE_cimnev", "DBE_jelleg", "DBE_hazszam",
                                   "DBE_epulet", "DBE_lepcsohaz", "DBE_emelet", "DBE_ajto"};
            // edits[] follows the same order as the parts column, so index i fills the matching
            // edit.
            for (int i = 0; i < 8; ++i)
                setText(shown, edits[i], parts.at(i));
            child<QPushButton>(shown, "BitBtn_cimegyben")->click();
            QCOMPARE(child<QLineEdit>(shown, "DBEcim")->text(), address);
            child<QPushButton>(shown, "btrendben")->click();
        });
        customers.BitBtn3Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT CIM FROM ugyfelek")).toString(), address);
        // r_szint stores the floor, parts[6], as typed.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT r_szint FROM ugyfelek")).toString(), parts.at(6));
    }

    // ">" fills postcode and town from the town list in one step; a cancel leaves both.
    void townPick_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("town");
        QTest::newRow("by postcode") << "7621" << false << "7621" << "Pécs";
        QTest::newRow("by name") << "Sop" << false << "9400" << "Sopron";
        QTest::newRow("cancelled") << "7621" << true << "1011" << "Budapest";
    }

    void townPick()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(QString, postcode);
        QFETCH(QString, town);
        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), {{"00001", "Alfa"}});
        // IRSZAM and VAROS start as 1011 Budapest, the values a cancel must leave. The r_ columns
        // get marker values so that any write to them would show.
        dir.exec(QStringLiteral("UPDATE ugyfelek SET IRSZAM = '1011', VAROS = 'Budapest', r_irszam = '1111', r_varos = 'X'"));
        insertRows(dir, QStringLiteral("varosok"), QStringLiteral("NEV"),
                   {{"1011", "Budapest"}, {"7621", "Pécs"}, {"9400", "Sopron"}});
        Tfugyfelek customers;
        Tvarosok towns;
        inModal([&towns, typed, cancel](QWidget* shown) {
            // Registered inside the outer action, before the btirszam click, so it runs on the
            // town list that click opens. Return picks the row found by typing, Escape cancels.
            inModal([&towns, typed, cancel](QWidget* list) {
                // The list that opens must be the Tvarosok instance this test created.
                QCOMPARE(list, static_cast<QWidget*>(&towns));
                typeInGrid(towns, typed);
                pressKey(towns.grid(), cancel ? Qt::Key_Escape : Qt::Key_Return);
            });
            child<QPushButton>(shown, "btirszam")->click();
            // Whether or not a town was picked, focus must come back to the postcode edit.
            QCOMPARE(shown->focusWidget(), child<QLineEdit>(shown, "DBEirszam"));
            child<QPushButton>(shown, "btrendben")->click();
        });
        customers.BitBtn3Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT IRSZAM FROM ugyfelek")).toString(), postcode);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT VAROS FROM ugyfelek")).toString(), town);
        // the structured postcode and town are not touched
        QCOMPARE(dir.scalar(QStringLiteral("SELECT r_irszam FROM ugyfelek")).toString(), QStringLiteral("1111"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT r_varos FROM ugyfelek")).toString(), QStringLiteral("X"));
    }

    // Enter moves through the controls in the designed order; the cancel button stands before them.
    void enterOrder()
    {
        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), {{"00001", "Alfa"}});
        Tfugyfelek customers;
        inModal([](QWidget* shown) {
            auto* dialog = qobject_cast<Tbevelaimp*>(shown);
            QStringList order;
            // enterOrder is the dialog's own list of controls that Enter walks through.
            for (QWidget* w : dialog->enterOrder())
                order << w->objectName();
            QCOMPARE(order, QStringList({"DBEkod", "DBEnev", "DBEnev1", "btirszam", "DBEirszam", "DBEvaros",
                                         "DBE_kerulet", "DBE_cimnev", "DBE_jelleg", "DBE_hazszam", "DBE_epulet",
                                         "DBE_lepcsohaz", "DBE_emelet", "DBE_ajto", "DBEcim", "DBEtelefon",
                                         "DBEtelefax", "DBEadoszam", "DBCfizmod", "DBEbank", "DBEatutnap",
                                         "DBEkedvszazalek", "DBMemo1", "btrendben", "BitBtn_cimegyben"}));
            // the tab order: the cancel button, then the Enter order
            QStringList tabOrder;
            // Walks the focus chain once round, keeping only direct children that take Tab focus.
            for (QWidget* w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain())
                if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == dialog)
                    tabOrder << w->objectName();
            // The chain is a ring, so it is rotated to start at btmegse before it is compared with
            // the cancel button followed by the Enter order.
            const int start = int(tabOrder.indexOf(QStringLiteral("btmegse")));
            QVERIFY(start >= 0);
            QCOMPARE(tabOrder.mid(start) + tabOrder.mid(0, start), QStringList({"btmegse"}) + order);
            // Enter on a control moves focus to the next entry of enterOrder, even from a line
            // edit to a button or a combo box.
            pressKey(child<QLineEdit>(dialog, "DBEkod"), Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, "DBEnev"));
            pressKey(child<QLineEdit>(dialog, "DBEnev1"), Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), child<QPushButton>(dialog, "btirszam"));
            pressKey(child<QLineEdit>(dialog, "DBEadoszam"), Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), child<QComboBox>(dialog, "DBCfizmod"));
            // The payment mode combo offers four entries; "Átutalás" with 15 days is then stored
            // into FIZMOD and ATUT_HAT.
            QCOMPARE(child<QComboBox>(dialog, "DBCfizmod")->count(), 4);
            child<QComboBox>(dialog, "DBCfizmod")->setCurrentText(QStringLiteral("Átutalás"));
            setText(dialog, "DBEatutnap", QStringLiteral("15"));
            child<QPushButton>(dialog, "btrendben")->click();
        });
        customers.BitBtn3Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT FIZMOD FROM ugyfelek")).toString(), QStringLiteral("Átutalás"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ATUT_HAT FROM ugyfelek")).toInt(), 15);
    }

    // The payment term (days) and the discount (per cent, two characters) are whole numbers: a
    // decimal comma and a decimal point are both refused, so both typings store the same.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The rows expect the digits before a comma or point to be kept and what follows dropped.
        // A letter is dropped and the digits around it are kept ("3x0" gives 30), and the discount
        // keeps only its first two characters ("150" gives 15).
        QTest::newRow("days, comma") << "DBEatutnap" << "ATUT_HAT" << "1234,5" << "1234";
        QTest::newRow("days, point") << "DBEatutnap" << "ATUT_HAT" << "1234.5" << "1234";
        QTest::newRow("days, letters") << "DBEatutnap" << "ATUT_HAT" << "3x0" << "30";
        QTest::newRow("discount, comma") << "DBEkedvszazalek" << "KEDVEZMENY" << "12,5" << "12";
        QTest::newRow("discount, point") << "DBEkedvszazalek" << "KEDVEZMENY" << "12.5" << "12";
        QTest::newRow("discount, three digits") << "DBEkedvszazalek" << "KEDVEZMENY" << "150" << "15";
    }

    void typedNumbers()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), {{"00001", "Alfa"}});
        Tfugyfelek customers;
        inModal([&](QWidget* dialog) {
            fillAddress(dialog);
            // Real key clicks go through the edit's input handling, where setText would bypass it.
            auto* edit = child<QLineEdit>(dialog, box.toLatin1().constData());
            edit->setFocus();
            QTest::keyClicks(edit, typed);
            QTest::mouseClick(child<QPushButton>(dialog, "btrendben"), Qt::LeftButton);
        });
        customers.BitBtn3Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT %1 FROM ugyfelek").arg(column)).toString(), stored);
    }

    void printIsUnderDevelopment()
    {
        WorkDir dir;
        Tfugyfelek customers;
        // BitBtn2 (print) only shows a "Fejlesztés alatt." message.
        child<QPushButton>(&customers, "BitBtn2")->click();
        QCOMPARE(ui::Dialogs::shown(), QStringList({"Fejlesztés alatt."}));
    }

    void conversionErrorAddsNoRow()
    {
        WorkDir dir;
        // "abc" sorts after "00001" in byte order and cannot be read as a number, so "Új" must
        // throw ConversionError.
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), {{"00001", "Alfa"}, {"abc", "Béta"}});
        Tfugyfelek customers;
        QVERIFY_THROWS_EXCEPTION(registers::ConversionError, customers.BitBtn1Click());
        // The throw must leave the table out of edit state and add no row.
        QVERIFY(!customers.Table1->isEditing());
        QCOMPARE(dir.count(QStringLiteral("ugyfelek")), 2);
    }
};

// QTEST_MAIN supplies main with a QApplication and runs every private slot; the moc include is
// needed because Q_OBJECT sits in a .cpp file.
QTEST_MAIN(TestCustomers)
#include "test_customers.moc"
