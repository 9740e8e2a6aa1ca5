// The product register and the product entry dialog.

#include "registertest.h"

#include "registers/codes.h"
#include "registers/tfcikkimp.h"
#include "registers/tfforaktar.h"
#include "registers/titjsztj.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {

// Zero-padded five-digit codes from "from" to "to" inclusive, e.g. numbered(1, 3) gives 00001,
// 00002, 00003; from greater than to gives an empty list.
QStringList numbered(int from, int to)
{
    QStringList codes;
    for (int i = from; i <= to; ++i)
        codes << QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
    return codes;
}

// Rows of cikktorzs with these codes, in this order; names "x".
void insertCodes(const WorkDir& dir, const QStringList& codes)
{
    // The table is emptied first so that only the given codes exist, which decides the greatest
    // code that nextProductCode works from.
    dir.exec(QStringLiteral("DELETE FROM cikktorzs"));
    db::Transaction t;
    for (const QString& code : codes)
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR) VALUES (?, 'x', '27', 100)"), {code});
    t.commit();
}

// Expected text of the message shown when the gap search starts; kNoRoomMessage follows it when
// the gap search finds nothing, in that order.
const QString kRangeMessage = QStringLiteral("Elérte a kódszámrendszer felső határát.\nLassú müködésű kódhézag keresés következik.");
const QString kNoRoomMessage = QStringLiteral("Nincs lehetőség uj tétel felvitelére.\nKérjen tanácsot a program szerzőjétől.");

} // namespace

class TestProducts : public QObject {
    Q_OBJECT

private slots:
    // Columns: whether the register is empty, the greatest code, the codes taken, the expected
    // next code (empty when none is free) and whether the gap search ran.
    void productCodes_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("greatest");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("code");      // empty: no code is free
        QTest::addColumn<bool>("gapSearch");
        // An empty register always starts at 00002, whatever greatest holds.
        QTest::newRow("empty register") << true << "" << QStringList() << "00002" << false;
        // The first character is kept and the rest counts up: A0012 gives A0013.
        QTest::newRow("A0012") << false << "A0012" << QStringList({"A0012"}) << "A0013" << false;
        // A0013 is taken as "a0013" because the check folds case, so the next one, A0014, is
        // returned.
        QTest::newRow("taken under another case") << false << "A0012" << QStringList({"A0012", "a0013"}) << "A0014" << false;
        // A short number part is padded: A12 gives A0013, five characters again.
        QTest::newRow("short code") << false << "A12" << QStringList({"A12"}) << "A0013" << false;
        // 9999 + 1 no longer fits four digits, so the code grows: prefix "0" and 10000 make
        // 010000.
        QTest::newRow("09999 grows to six characters") << false << "09999" << QStringList({"09999"}) << "010000" << false;
        QTest::newRow("six-character codes go on") << false << "09999" << QStringList({"09999", "010000"}) << "010001" << false;
        // With A9990 taken after A9989, the gap search runs from 00001 upward and returns the
        // first free code, here 00003.
        QTest::newRow("a gap after the range") << false << "A9989" << QStringList({"A9989", "A9990", "00001", "00002"}) << "00003" << true;
        QTest::newRow("the first gap") << false << "A9989" << QStringList({"A9989", "A9990", "00002"}) << "00001" << true;
        // The gap search reaches as far as 65000: with 00001 to 64999 taken it returns 65000; in
        // the next row 65000 is taken too and the code is empty.
        QTest::newRow("the last free code 65000") << false << "A9989" << QStringList({"A9989", "A9990"}) + numbered(1, 64999) << "65000" << true;
        QTest::newRow("exhausted") << false << "A9989" << QStringList({"A9989", "A9990"}) + numbered(1, 65000) << "" << true;
    }

    // The lambda is the "is this code taken" check; the set holds case-folded codes and each
    // lookup folds too, so taken codes match regardless of case.
    void productCodes()
    {
        QFETCH(bool, empty);
        QFETCH(QString, greatest);
        QFETCH(QStringList, taken);
        QFETCH(QString, code);
        QFETCH(bool, gapSearch);
        QSet<QString> set;
        for (const QString& t : taken)
            set.insert(t.toCaseFolded());
        const registers::ProductCode next =
            registers::nextProductCode(empty, greatest, [&set](const QString& c) { return set.contains(c.toCaseFolded()); });
        QCOMPARE(next.code, code);
        QCOMPARE(next.gapSearch, gapSearch);
    }

    void productCodeConversionError()
    {
        auto none = [](const QString&) { return false; };
        // The text after the first character must be a number: "ABCDE" gives "BCDE" and "A" gives
        // nothing, and both throw ConversionError.
        QVERIFY_THROWS_EXCEPTION(registers::ConversionError, registers::nextProductCode(false, QStringLiteral("ABCDE"), none));
        QVERIFY_THROWS_EXCEPTION(registers::ConversionError, registers::nextProductCode(false, QStringLiteral("A"), none));
    }

    // "Új" in the register: the code, the defaults, the dialog's "Kész" stores the row.
    void newProduct_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty register") << QStringList() << "00002" << QStringList();
        // A0012 is inserted between the others, so the greatest code is chosen by value, not by
        // insertion order.
        QTest::newRow("A0012") << QStringList({"A0001", "A0012", "A0005"}) << "A0013" << QStringList();
        QTest::newRow("09999") << QStringList({"09999", "00005"}) << "010000" << QStringList();
        // Ÿ folds to ÿ but sorts after it: the candidate after the greatest code exists under
        // another case once the number text has reached 9990, and the gap search runs
        QTest::newRow("gap search") << QStringList({"00001", "00002", "ÿ9991", "Ÿ9990"}) << "00003" << QStringList({kRangeMessage});
    }

    void newProduct()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, code);
        QFETCH(QStringList, messages);
        WorkDir dir;
        insertCodes(dir, codes);
        Tfforaktar products;
        // A filter is switched on before "Új"; after storing, the filter is off but its text "x"
        // stays in the box.
        auto* filterText = child<QLineEdit>(&products, "mszuro");
        filterText->setText(QStringLiteral("x"));
        products.mszuroKeyPress();
        // The handler is set up first because BitBtn1Click opens the dialog and only returns once
        // it has closed; the checks below run after that.
        inModal([](QWidget* shown) {
            auto* dialog = qobject_cast<Tfcikkimp*>(shown);
            QVERIFY(dialog);
            QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
            child<QLineEdit>(dialog, "EditNEV")->setText(QStringLiteral("Csavar"));
            emit child<QLineEdit>(dialog, "EditNEV")->textEdited(QStringLiteral("Csavar"));
            child<QPushButton>(dialog, "btenter")->click();
        });
        products.BitBtn1Click();
        QCOMPARE(ui::Dialogs::shown(), messages);
        // edit_mode reads "INS" after a new product, "MOD" after an edit (see editProduct).
        QCOMPARE(products.edit_mode, QStringLiteral("INS"));
        QCOMPARE(dir.count(QStringLiteral("cikktorzs")), codes.size() + 1);
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT NEV, AFA, KESZLET, MEGYSEG FROM cikktorzs WHERE KOD = ?"), {code});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Csavar"));
        // Only the name was typed; AFA 27, KESZLET 1 and MEGYSEG "Db" are the defaults the new row
        // gets.
        QCOMPARE(q.value(1).toString(), QStringLiteral("27"));
        QCOMPARE(q.value(2).toDouble(), 1.0);
        QCOMPARE(q.value(3).toString(), QStringLiteral("Db"));
        // the new row is current; the table is ordered by code and unfiltered, the filter text stays
        QCOMPARE(products.Table1->text(QStringLiteral("KOD")), code);
        QCOMPARE(products.Table1->order(), QStringLiteral("KOD"));
        QVERIFY(!products.filterOn());
        QCOMPARE(filterText->text(), QStringLiteral("x"));
        // and the search finds it
        products.Table1->first();
        typeInGrid(products, code);
        QCOMPARE(products.Table1->text(QStringLiteral("NEV")), QStringLiteral("Csavar"));
    }

    // No code is free: both messages, no row, and a chooser gets the cancel marker, not a row.
    void noCodeFree()
    {
        WorkDir dir;
        dir.exec(QStringLiteral("DELETE FROM cikktorzs"));
        // Fills every code from 00001 to 65000, so the gap search has no free code left.
        dir.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65000) "
                                "INSERT INTO cikktorzs (KOD, NEV) SELECT printf('%05d', i), 'x' FROM n"));
        // As in the gap-search row of newProduct_data, these two codes send the code search into
        // the gap search, which here finds nothing.
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV) VALUES ('ÿ9991', 'y'), ('Ÿ9990', 'z')"));
        Tfforaktar products;
        // choose() opens the register as a modal chooser; the handler runs inside it, finds the
        // search text empty and tries "Új" there.
        inModal([&products](QWidget*) {
            QCOMPARE(products.searchText(), QString());
            products.BitBtn1Click();
        });
        // With no code free the chooser returns no row, and both messages appear in order.
        QVERIFY(!products.choose(QString(), QStringLiteral("Kiválasztás")));
        QCOMPARE(products.searchText(), QStringLiteral("xxx"));
        QCOMPARE(ui::Dialogs::shown(), QStringList({kRangeMessage, kNoRoomMessage}));
        // 65000 numbered codes plus the two extra ones: no row was added.
        QCOMPARE(dir.count(QStringLiteral("cikktorzs")), 65002);
        QVERIFY(!products.Table1->isEditing());
    }

    void conversionErrorAddsNoRow()
    {
        WorkDir dir;
        insertCodes(dir, {"00001", "ABCDE"});
        Tfforaktar products;
        // "ABCDE" is the greatest code, so the exception comes out of BitBtn1Click; the table must
        // not be left in insert or edit state and no row may have been added.
        QVERIFY_THROWS_EXCEPTION(registers::ConversionError, products.BitBtn1Click());
        QVERIFY(!products.Table1->isEditing());
        QCOMPARE(dir.count(QStringLiteral("cikktorzs")), 2);
    }

    // "Mégsem" (or Esc) in the dialog: a new row leaves nothing behind, an edit is undone.
    void cancelledDialog_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QString>("how");
        QTest::newRow("new, Mégsem") << true << "button";
        QTest::newRow("new, Esc") << true << "esc";
        QTest::newRow("edit, Mégsem") << false << "button";
        QTest::newRow("edit, Esc") << false << "esc";
    }

    void cancelledDialog()
    {
        QFETCH(bool, newRow);
        QFETCH(QString, how);
        WorkDir dir;
        insertCodes(dir, {"A0001", "A0002"});
        Tfforaktar products;
        // The first row, A0001, is current, so an edit works on it.
        products.Table1->first();
        inModal([how](QWidget* shown) {
            auto* name = child<QLineEdit>(shown, "EditNEV");
            name->setText(QStringLiteral("átírva"));
            emit name->textEdited(QStringLiteral("átírva"));
            if (how == QLatin1String("esc"))
                pressKey(shown, Qt::Key_Escape);
            else
                child<QPushButton>(shown, "btmegszakitas")->click();
        });
        if (newRow)
            products.BitBtn1Click();
        else
            products.BitBtn2Click();
        // After a cancel edit_mode reads "xxx", the same for a new row and for an edit.
        QCOMPARE(products.edit_mode, QStringLiteral("xxx"));
        QCOMPARE(dir.count(QStringLiteral("cikktorzs")), 2);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT count(*) FROM cikktorzs WHERE NEV = 'átírva'")).toInt(), 0);
        QVERIFY(!products.Table1->isEditing());
        // Two rows remain and the current one still has the seeded name "x".
        QCOMPARE(products.Table1->recordCount(), 2);
        QCOMPARE(products.Table1->text(QStringLiteral("NEV")), QStringLiteral("x"));
        // the next new product gets the code the cancelled one had
        if (newRow) {
            // The dialog is accepted at once with its defaults; A0003 being stored shows the
            // cancelled new row did not use up its code.
            inModal([](QWidget* shown) { child<QPushButton>(shown, "btenter")->click(); });
            products.BitBtn1Click();
            QCOMPARE(dir.scalar(QStringLiteral("SELECT count(*) FROM cikktorzs WHERE KOD = 'A0003'")).toInt(), 1);
        }
    }

    // A decimal comma and a decimal point typed into the number boxes store the same value.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");     // the box after typing
        QTest::addColumn<QVariant>("stored");
        // The same seven rows are added for each box, mapping Editeladar to ELADAR and edkeszlet
        // to KESZLET, fourteen rows in all.
        for (const char* box : {"Editeladar", "edkeszlet"}) {
            const QString column = QLatin1String(box) == QLatin1String("Editeladar") ? QStringLiteral("ELADAR") : QStringLiteral("KESZLET");
            // The lambda returns the QTestData& of the new row so that the further << calls append
            // to that same row; its name is "box, case".
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", box, name) << QString::fromLatin1(box) << column;
            };
            row("comma") << "1234,5" << "1234,5" << QVariant(1234.5);
            row("point") << "1234.5" << "1234.5" << QVariant(1234.5);
            row("digit groups") << "1 234,5" << "1 234,5" << QVariant(1234.5);
            row("negative") << "-0,25" << "-0,25" << QVariant(-0.25);
            // The box refuses characters as they are typed: "12a,5x" shows "12,5" and stores 12.5,
            // and in the next row a second decimal mark is dropped, so "1,2.5" becomes "1,25",
            // i.e. 1.25.
            row("letters are refused") << "12a,5x" << "12,5" << QVariant(12.5);
            row("a second mark is refused") << "1,2.5" << "1,25" << QVariant(1.25);
            // An emptied box stores NULL, not zero.
            row("emptied") << "" << "" << QVariant();
        }
    }

    void typedNumbers()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        WorkDir dir;
        insertCodes(dir, {"A0001"});
        // Both columns start at 99, so an emptied box must really turn into NULL rather than leave
        // the old value.
        dir.exec(QStringLiteral("UPDATE cikktorzs SET ELADAR = 99, KESZLET = 99"));
        Tfforaktar products;
        products.Table1->first();
        QString seen;
        inModal([&](QWidget* dialog) {
            // Real key events go through the box's input checks, which setText would bypass;
            // select-all and Delete clear the old "99" first.
            auto* edit = child<QLineEdit>(dialog, box.toLatin1().constData());
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, typed);
            seen = edit->text();
            QTest::mouseClick(child<QPushButton>(dialog, "btenter"), Qt::LeftButton);
        });
        products.BitBtn2Click();
        QCOMPARE(seen, shown);
        const QVariant value = dir.scalar(QStringLiteral("SELECT %1 FROM cikktorzs WHERE KOD = 'A0001'").arg(column));
        // NULL is compared first; the number is compared only when a value is expected.
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(value.toDouble(), stored.toDouble());
    }

    void editProduct()
    {
        WorkDir dir;
        insertCodes(dir, {"A0001", "A0002"});
        Tfforaktar products;
        // The last row, A0002, is current, and the dialog must show its code.
        products.Table1->last();
        inModal([](QWidget* shown) {
            QCOMPARE(child<QLineEdit>(shown, "EditKOD")->text(), QStringLiteral("A0002"));
            auto* price = child<QLineEdit>(shown, "Editeladar");
            price->setText(QStringLiteral("250.5"));
            emit price->textEdited(QStringLiteral("250.5"));
            child<QPushButton>(shown, "btenter")->click();
        });
        products.BitBtn2Click();
        QCOMPARE(products.edit_mode, QStringLiteral("MOD"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ELADAR FROM cikktorzs WHERE KOD = 'A0002'")).toDouble(), 250.5);
        // The gross price follows the formula above: (27 + 100) × 250.5 / 100 = 318.135.
        QCOMPARE(products.Table1->value(QStringLiteral("brutto_egysegar1")).toDouble(), 318.135);
    }

    // The gross unit price: (AFA + 100) x ELADAR / 100; empty AFA nothing, letters 0.
    void grossUnitPrice_data()
    {
        QTest::addColumn<QString>("afa");
        QTest::addColumn<double>("net");
        QTest::addColumn<QVariant>("gross");
        QTest::addColumn<QString>("shown");
        // Example: 27 % of 1000 gives 127 × 1000 / 100 = 1270, shown with a space between
        // thousands and two decimals.
        QTest::newRow("27 %") << "27" << 1000.0 << QVariant(1270.0) << "1 270.00";
        QTest::newRow("5 %") << "5" << 100.0 << QVariant(105.0) << "105.00";
        QTest::newRow("0 %") << "0" << 99.99 << QVariant(99.99) << "99.99";
        // 118 × 1234567 / 100 = 1456789.06, grouped as "1 456 789.06".
        QTest::newRow("18 %, millions") << "18" << 1234567.0 << QVariant(1456789.06) << "1 456 789.06";
        QTest::newRow("letters") << "ab" << 100.0 << QVariant(0.0) << "0.00";
        // An empty AFA gives a null value and an empty cell, while letters count as 0 % and give
        // 0.
        QTest::newRow("empty") << "" << 100.0 << QVariant() << "";
    }

    // Checks the static calculation first, then the same value as shown in grid column 5 of a
    // register holding just that row.
    void grossUnitPrice()
    {
        QFETCH(QString, afa);
        QFETCH(double, net);
        QFETCH(QVariant, gross);
        QFETCH(QString, shown);
        QCOMPARE(Tfforaktar::grossUnitPrice(afa, net), gross);
        WorkDir dir;
        dir.exec(QStringLiteral("DELETE FROM cikktorzs"));
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR) VALUES ('A0001', 'x', ?, ?)"), {afa, net});
        Tfforaktar products;
        QAbstractItemModel* model = products.grid()->model();
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Bruttó eladási ár (Ft)"));
        QCOMPARE(model->data(model->index(0, 5)).toString(), shown);
    }

    // Spaces group thousands, a point separates the decimals, there are always two decimals, and
    // the minus sign comes before the groups.
    void amountFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0.00";
        QTest::newRow("999") << 999.0 << "999.00";
        QTest::newRow("1000") << 1000.0 << "1 000.00";
        // 0.125 is rounded up to 0.13.
        QTest::newRow("halves") << 0.125 << "0.13";
        QTest::newRow("nine digits") << 123456789.0 << "123 456 789.00";
        QTest::newRow("ten digits") << 1234567890.0 << "1 234 567 890.00";
        QTest::newRow("negative") << -1234.5 << "-1 234.50";
    }

    void amountFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(registers::formatAmount(value), text);
    }

    // Enter in a barcode edit cleans the first barcode, whichever edit it was.
    void barcodeCleanUp_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The seeded first barcode "59ö7" must come back as "5907" whichever edit gets the Enter;
        // the second barcode "1ö2" is never changed.
        QTest::newRow("first barcode") << "cvonalkod" << "5907" << "1ö2";
        QTest::newRow("second barcode: only the first is cleaned") << "cvonalkod1" << "5907" << "1ö2";
    }

    void barcodeCleanUp()
    {
        QFETCH(QString, edit);
        QFETCH(QString, first);
        QFETCH(QString, second);
        WorkDir dir;
        insertCodes(dir, {"A0001"});
        dir.exec(QStringLiteral("UPDATE cikktorzs SET VONALKOD = '59ö7', VONALKOD2 = '1ö2'"));
        Tfforaktar products;
        inModal([edit](QWidget* shown) {
            // Looked up by QString name with findChild and checked with QVERIFY, since the edit's
            // name comes from the data row.
            auto* box = shown->findChild<QLineEdit*>(edit);
            QVERIFY(box);
            pressKey(box, Qt::Key_Return);
            // Enter in either barcode edit moves on to the memo DBMemo1, and the first barcode
            // edit already shows the cleaned text.
            QCOMPARE(shown->focusWidget(), child<QPlainTextEdit>(shown, "DBMemo1"));
            QCOMPARE(child<QLineEdit>(shown, "cvonalkod")->text(), QStringLiteral("5907"));
            child<QPushButton>(shown, "btenter")->click();
        });
        products.BitBtn2Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT VONALKOD FROM cikktorzs")).toString(), first);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT VONALKOD2 FROM cikktorzs")).toString(), second);
    }

    // Only a VAT rate of the list closes the dialog; anything else gets the message and it stays open.
    void vatRate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        // The eight accepted rates; each is stored as typed.
        for (const char* rate : {"27", "25", "20", "18", "15", "7", "5", "0"})
            QTest::addRow("%s", rate) << QString::fromLatin1(rate) << true << QString::fromLatin1(rate);
        // Blanks around the rate are trimmed, so " 5" stores "5"; empty text, letters, 12, 5.5 and
        // -5 are all refused.
        QTest::newRow("blank around") << " 5" << true << "5";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("letters") << "ab" << false << "";
        QTest::newRow("not in the list") << "12" << false << "";
        QTest::newRow("decimal") << "5.5" << false << "";
        QTest::newRow("negative") << "-5" << false << "";
    }

    void vatRate()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        WorkDir dir;
        insertCodes(dir, {"A0001"});
        Tfforaktar products;
        bool stayedOpen = false;
        inModal([typed, &stayedOpen](QWidget* shown) {
            auto* vat = child<QComboBox>(shown, "DBCafa");
            vat->setCurrentText(typed);
            child<QPushButton>(shown, "btenter")->click();
            // Visibility is read right after "Kész"; if the dialog stayed open, "Mégsem" closes it
            // so that BitBtn2Click can return.
            stayedOpen = shown->isVisible();
            if (stayedOpen)
                child<QPushButton>(shown, "btmegszakitas")->click();
        });
        products.BitBtn2Click();
        QCOMPARE(stayedOpen, !accepted);
        QCOMPARE(ui::Dialogs::shown(), accepted ? QStringList() : QStringList({Tfcikkimp::kVatRequired}));
        // A refused rate leaves the seeded AFA of 27 in place.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT AFA FROM cikktorzs")).toString(), accepted ? stored : QStringLiteral("27"));
    }

    void requiredFields()
    {
        WorkDir dir;
        insertCodes(dir, {"A0001"});
        Tfforaktar products;
        inModal([](QWidget* shown) {
            auto* dialog = qobject_cast<Tfcikkimp*>(shown);
            auto* name = child<QLineEdit>(dialog, "EditNEV");
            name->setText(QString());
            emit name->textEdited(QString());
            // EditNEVExit and DBCafaExit return false for empty input, and each shows its own
            // message, in the order called.
            QVERIFY(!dialog->EditNEVExit());
            child<QComboBox>(dialog, "DBCafa")->setCurrentText(QString());
            QVERIFY(!dialog->DBCafaExit());
            QCOMPARE(ui::Dialogs::shown(), QStringList({Tfcikkimp::kNameRequired, Tfcikkimp::kVatRequired}));
            // The exact texts, trailing spaces included, are part of what is checked.
            QCOMPARE(Tfcikkimp::kNameRequired, QStringLiteral("A megnevezés kitöltése kötelező.  "));
            QCOMPARE(Tfcikkimp::kVatRequired, QStringLiteral("Az ÁFA kitöltése kötelező. [0,5,18,27] "));
            // "Mégsem" still leaves
            child<QPushButton>(dialog, "btmegszakitas")->click();
        });
        products.BitBtn2Click();
        // The name stays "x" because the dialog was left by "Mégsem".
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV FROM cikktorzs")).toString(), QStringLiteral("x"));
    }

    // Leaving the name edit empty by Enter shows the message and returns to it.
    void leavingAnEmptyName()
    {
        WorkDir dir;
        insertCodes(dir, {"A0001"});
        Tfforaktar products;
        inModal([](QWidget* shown) {
            auto* name = child<QLineEdit>(shown, "EditNEV");
            name->setFocus();
            name->setText(QString());
            emit name->textEdited(QString());
            pressKey(name, Qt::Key_Return);
            // QTRY_COMPARE keeps processing events until the value matches or it times out, so a
            // message or a refocus that happens later in the event loop still passes.
            QTRY_COMPARE(ui::Dialogs::shown(), QStringList({Tfcikkimp::kNameRequired}));
            QTRY_COMPARE(shown->focusWidget(), name);
            child<QPushButton>(shown, "btmegszakitas")->click();
        });
        products.BitBtn2Click();
    }

    // Enter moves through the controls in the designed order.
    void enterOrder()
    {
        WorkDir dir;
        insertCodes(dir, {"A0001"});
        Tfforaktar products;
        inModal([](QWidget* shown) {
            auto* dialog = qobject_cast<Tfcikkimp*>(shown);
            // The full Enter order of eleven controls, starting at the code edit and ending at the
            // two buttons.
            const QStringList names = {"EditKOD", "EditNEV", "DBCafa", "edmegyseg", "Bbtitj", "Edititjsztj",
                                       "Editeladar", "edkeszlet", "DBMemo1", "btenter", "btmegszakitas"};
            QStringList order;
            for (QWidget* w : dialog->enterOrder())
                order << w->objectName();
            QCOMPARE(order, names);
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, "EditKOD"));
            pressKey(child<QLineEdit>(dialog, "EditKOD"), Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, "EditNEV"));
            pressKey(child<QLineEdit>(dialog, "EditNEV"), Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), child<QComboBox>(dialog, "DBCafa"));
            pressKey(child<QComboBox>(dialog, "DBCafa"), Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, "edmegyseg"));
            child<QPushButton>(dialog, "btmegszakitas")->click();
        });
        products.BitBtn2Click();
        // No message appears, since the edited row already holds a name and a valid VAT rate.
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    // ">" picks a classification code from the list, preset with the product's code.
    void classificationPick_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("typed");     // in the list's grid
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("stored");
        // The grid search starts from the product's stored code: "01" plus typed "3" gives "013",
        // and Return picks it.
        QTest::newRow("preset and a typed digit") << "01" << "3" << false << "013";
        QTest::newRow("no preset") << "" << "02" << false << "02";
        // Escape keeps the stored code "01".
        QTest::newRow("cancelled") << "01" << "" << true << "01";
    }

    void classificationPick()
    {
        QFETCH(QString, preset);
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(QString, stored);
        WorkDir dir;
        insertCodes(dir, {"A0001"});
        dir.exec(QStringLiteral("UPDATE cikktorzs SET ITJSZTJ = ?"), {preset});
        insertRows(dir, QStringLiteral("itjsztj"), QStringLiteral("NEV"),
                   {{"01", "Első"}, {"011", "Tizenegy"}, {"013", "Tizenhárom"}, {"02", "Második"}});
        Tfforaktar products;
        Titjsztj codes;
        // The inner handler must be registered before Bbtitj opens the list; it checks that the
        // list shown is this very Titjsztj window.
        inModal([typed, cancel, &codes](QWidget* shown) {
            inModal([typed, cancel, &codes](QWidget* list) {
                QCOMPARE(list, static_cast<QWidget*>(&codes));
                typeInGrid(codes, typed);
                pressKey(codes.grid(), cancel ? Qt::Key_Escape : Qt::Key_Return);
            });
            child<QPushButton>(shown, "Bbtitj")->click();
            // After the pick the focus moves on to the price edit.
            QCOMPARE(shown->focusWidget(), child<QLineEdit>(shown, "Editeladar"));
            child<QPushButton>(shown, "btenter")->click();
        });
        products.BitBtn2Click();
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ITJSZTJ FROM cikktorzs")).toString(), stored);
        // the list's search field is not emptied afterwards
        QCOMPARE(codes.searchText(), cancel ? QStringLiteral("xxx") : preset + typed);
    }
};

QTEST_MAIN(TestProducts)
#include "test_products.moc"
