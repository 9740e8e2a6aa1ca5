/*
 * Drives the foreign-currency invoice register and its editor, and for grid() the forint pair too,
 * through their buttons, widgets and the showEditor callback. The callback runs where the editor
 * opens and ends the edit with BitBtn1Click, which stores the invoice, or BitBtn2Click, which
 * stores nothing. Invoices and items are inserted directly with insertInvoice and read back from
 * the SQL tables with header(), items() and dump(). Choosers that the editor opens are replaced by
 * StandInRegister windows registered under a class name, which answer through onNextModal. init()
 * resets the globals and fixes the clock before each test.
 */
#include "support/workdir.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "invoicing/teladasok.h"
#include "invoicing/teladasok_deviza.h"
#include "invoicing/tszamlaimp1.h"
#include "invoicing/tszamlaimp1_deviza.h"
#include "invoicing/workfilemodel.h"
#include "shell/globals.h"
#include "shell/registry.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <QtWidgets>

using shell::globals;
using invoicing::WorkFileModel;

namespace {

// Every item date "2026.03.02" and completion date in the expectations comes from this day through
// init().
const QDate kToday(2026, 3, 2);
// A new invoice gets this issuer account as BANK, while a storno or copy keeps the source's bank.
const QString kForeignAccount = QStringLiteral("HU42 1177 3016 1111 1018 0000 0000");
// Compared verbatim with the shown dialogs in currencyCheck. The forint message comes with a HUF
// or Ft invoice whose rate is not 1, the foreign one with a foreign invoice at 0, 1 or no rate.
const QString kForintMessage = QStringLiteral("Forint alapon készül a számla. \rEbben az esetben az árfolyam csak 1 (Ft,HUF) lehet.");
const QString kForeignMessage = QStringLiteral("Devizában történik a fizetés. \rEbben az esetben az árfolyam nem lehet 1 (Ft,HUF)."
                                               "Meg kell adni helyes árfolyamot. Pl: 200 Ft/EUR");

// rate is the VAT rate in percent, and price is the unit price in the invoice's currency.
struct Item {
    QString product;
    double rate;
    double quantity;
    double price;
};

// A foreign-currency invoice with its items, stored directly; its bank account is named after the currency.
void insertInvoice(const QString& kod, const QString& currency, double rate, const QString& paymentMode,
                   const QList<Item>& items, const QString& closed = {})
{
    // The long number is the code plus "/DEV" with no site, the customer is 00001, and the date is
    // 2026-02-01. BANK is the currency plus "-BANK", so a kept bank can be told apart from the
    // issuer's account.
    db::Connection::exec(QStringLiteral("INSERT INTO mszkifej_deviza (KOD, AVKOD, AVNEV1, FIZMOD, DATUM, LEZARVA, kod_hosszu, "
                                        "DEVIZAKOD, ARFOLYAM, BANK, NYELV) "
                                        "VALUES (?, '00001', 'Customer Ltd', ?, '2026-02-01', ?, ?, ?, ?, ?, 'Angol')"),
                         {kod, paymentMode, closed, kod + QStringLiteral("/DEV"), currency, rate, currency + QStringLiteral("-BANK")});
    for (const Item& i : items)
        db::Connection::exec(QStringLiteral("INSERT INTO mktet_deviza (KOD, CIKKSZAM, NEV, AFA, KESZLET, EGYSEGAR, MEGYSEG, DATUM) "
                                            "VALUES (?, ?, 'x', ?, ?, ?, 'db', '2026.02.01')"),
                             {kod, i.product, i.rate, i.quantity, i.price});
}

QString header(const QString& kod)
{
    // In SQLite a NULL in a || chain makes the whole result NULL, hence the ifnull on nullable
    // columns. The unwrapped ones, rate, currency, bank and payment mode, must be set for any text
    // to come back. No matching row gives an empty string.
    QSqlQuery q = db::Connection::query(
        QStringLiteral("SELECT KOD || '|' || ifnull(kod_hosszu,'') || '|' || ifnull(NYELV,'') || '|' || ARFOLYAM || '|' || "
                       "DEVIZAKOD || '|' || BANK || '|' || FIZMOD || '|' || ifnull(EGYEDIVEVO,'') || '|' || "
                       "ifnull(TELJESITVE,'') || '|' || ifnull(STELJESITV,'') || '|' || ifnull(STORNO,'') "
                       "FROM mszkifej_deviza WHERE KOD=?"),
        {kod});
    return q.next() ? q.value(0).toString() : QString();
}

// The stored items of an invoice: product x quantity, the date text and the VAT label.
QStringList items(const QString& kod)
{
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT CIKKSZAM, KESZLET, DATUM, cafa FROM mktet_deviza WHERE KOD=? ORDER BY id"), {kod});
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1x%2 %3 %4").arg(q.value(0).toString(), QString::number(q.value(1).toDouble()),
                                                  q.value(2).toString(), q.value(3).toString());
    return rows;
}

// Every value of every row of a table.
QStringList dump(const QString& table)
{
    // Every column of every row, in id order, so two dumps differ on any change to the table.
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.record().count(); ++c)
            values << q.value(c).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Writes the items into the work file from its first row, as the grid would.
void typeItems(invoicing::InvoiceEditor& editor, const QList<Item>& list)
{
    // Each row is moved to, edited and posted before the next one, so the editor sees one finished
    // row at a time.
    dbf::Table& work = editor.table1.table();
    for (int row = 0; row < list.size(); ++row) {
        const Item& i = list.at(row);
        work.moveTo(row);
        work.edit();
        work.setValue(QStringLiteral("CIKKSZAM"), i.product);
        work.setValue(QStringLiteral("NEV"), QStringLiteral("x"));
        work.setValue(QStringLiteral("AFA"), i.rate);
        work.setValue(QStringLiteral("KESZLET"), i.quantity);
        work.setValue(QStringLiteral("EGYSEGAR"), i.price);
        work.post();
    }
}

// A register window serving as a chooser, found by its class name: its table, its search field,
// its exit and cancel buttons.
class StandInRegister {
public:
    StandInRegister(const char* className, const char* table, const char* exitButton)
        : m_className(QString::fromLatin1(className))
    {
        // Children carry the object names the code under test looks up. The search field is
        // "betuk", the cancel button "button3" and hidden at first, and the exit button's name is
        // per register.
        Table1 = new db::Dataset(QString::fromLatin1(table), &window);
        Table1->setObjectName(QStringLiteral("Table1"));
        betuk = new QLineEdit(&window);
        betuk->setObjectName(QStringLiteral("betuk"));
        exit = new QPushButton(QStringLiteral("Bezárás"), &window);
        exit->setObjectName(QString::fromLatin1(exitButton));
        cancel = new QPushButton(QStringLiteral("Mégse"), &window);
        cancel->setObjectName(QStringLiteral("button3"));
        cancel->setVisible(false);
        // The dataset is opened before the window is registered, so a chooser finds its rows at
        // once.
        Table1->open();
        // Registered under the class name, the window is what the editor shows in its place. The
        // destructor removes it, so a later test does not find a destroyed window.
        shell::setInstance(m_className, &window);
    }
    ~StandInRegister() { shell::setInstance(m_className, nullptr); }

    // What the user does at the next showing: chooses the row of this code, or cancels when it is empty.
    void answer(const QString& code)
    {
        onNextModal([this, code](QWidget*) {
            // The search text, exit caption and cancel visibility are captured at the moment of
            // showing, which is what the editor prepared before the modal run.
            presetSeen = betuk->text();
            captionSeen = exit->text();
            cancelSeen = cancel->isVisible();
            // Without a code, "xxx" is typed into the search field instead of locating a row.
            // classificationClick expects the row's code kept and the field cleared afterwards.
            if (code.isEmpty())
                betuk->setText(QStringLiteral("xxx"));
            else
                QVERIFY(Table1->locateExact(QStringLiteral("KOD"), code));
            window.accept();
        });
    }

    // All widgets and the dataset are children of this dialog and are deleted with it.
    QDialog window;
    db::Dataset* Table1;
    QLineEdit* betuk;
    QPushButton* exit;
    QPushButton* cancel;
    QString presetSeen;
    QString captionSeen;
    bool cancelSeen = false;

private:
    QString m_className;
};

// A command of the register by its name: "new", "storno", "copy" or "modify".
void run(Teladasok_deviza& reg, const QString& command)
{
    // Any text other than the first three, "modify" included, runs BitBtn4Click.
    if (command == QLatin1String("new"))
        reg.BitBtn2Click();
    else if (command == QLatin1String("storno"))
        reg.BitBtn5Click();
    else if (command == QLatin1String("copy"))
        reg.BitBtn_uj_masolvaClick();
    else
        reg.BitBtn4Click();
}

// A new invoice of the series in its editor; fn ends the edit.
void onNewInvoice(shell::Series series, const std::function<void(invoicing::InvoiceEditor&)>& fn)
{
    // Both registers pass their editor to fn through the InvoiceEditor base. The register lives on
    // the stack, so fn runs inside BitBtn2Click.
    if (series == shell::Series::Forint) {
        Teladasok reg;
        reg.showEditor = [&](Tszamlaimp1& editor) { fn(editor); };
        reg.BitBtn2Click();
    } else {
        Teladasok_deviza reg;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) { fn(editor); };
        reg.BitBtn2Click();
    }
}

} // namespace

class TestForeign : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh Globals per test, so a site code or cash rounding set by one test does not leak
        // into the next. The zero-rate code "AM" is the label expected for 0 % items.
        globals() = shell::Globals{};
        globals().current_year = QStringLiteral("2026");
        globals().zero_vat_code = QStringLiteral("AM");
        globals().issuer_foreign_bank_account = kForeignAccount;
        ui::Clock::fix(QDateTime(kToday, QTime(10, 0)));
    }

    void cleanup()
    {
        ui::Clock::unfix();
    }

    // Stored in this order: 2026-00007 (closed, CHF at 250, three items), then 2026-00003 (cash, EUR at 400).
    // The foreign series numbers after its highest number, not after its last stored row.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("mode");           // the edit marker the editor sees
        QTest::addColumn<QString>("result");         // the invoice written
        QTest::addColumn<QString>("expected");       // its header, see header()
        QTest::addColumn<QStringList>("expectedItems");
        QTest::addColumn<double>("forintVat");       // afa_ertek_ft of the register's row
        // The number is 00008 after the highest, 00007, although 00003 was stored last. The long
        // number ends in the site "02", and the typed rate is 380.5. 2 × 10 at 27 % gives a VAT of
        // 5.4, converted at 380.5.
        QTest::newRow("new") << "new" << "" << "INS" << "2026-00008"
                             << "2026-00008|2026-00008/DEV/02|Angol|380.5|EUR|" + kForeignAccount + "|Készpénz|1|2026-03-02|2026.03.02|"
                             << QStringList{"N1x2 2026.03.02 27%"} << 5.4 * 380.5;
        // A storno negates every quantity, dates the items today, gives 5 % the label " 5%", and
        // puts the source number in STORNO. VAT: 300 × 0.27 + 50 × 0.05 + 0 = 83.5, negated and
        // converted at the source's 250.
        QTest::newRow("storno") << "storno" << "2026-00007" << "INSST" << "2026-00008"
                                << "2026-00008|2026-00008/DEV/02||250.0|CHF|CHF-BANK|Átutalás|1|||2026-00007"
                                << QStringList{"A1x-3 2026.03.02 27%", "A2x-1 2026.03.02  5%", "A3x-2 2026.03.02 AM"} << -83.5 * 250;
        QTest::newRow("copy") << "copy" << "2026-00007" << "INS" << "2026-00008"
                              << "2026-00008|2026-00008/DEV/02||250.0|CHF|CHF-BANK|Átutalás|1|||"
                              << QStringList{"A1x3 2026.03.02 27%", "A2x1 2026.03.02  5%", "A3x2 2026.03.02 AM"} << 83.5 * 250;
        // Modifying keeps the number, the dates and the rate 400. 10 × 0.27 = 2.7 converted at
        // 400.
        QTest::newRow("modify") << "modify" << "2026-00003" << "MOD" << "2026-00003"
                                << "2026-00003|2026-00003/DEV/02|Angol|400.0|EUR|EUR-BANK|Készpénz||2026-02-01|2026.02.01|"
                                << QStringList{"B1x1 2026.02.01 27%"} << 2.7 * 400;
    }

    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, source);
        QFETCH(QString, mode);
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QFETCH(QStringList, expectedItems);
        QFETCH(double, forintVat);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        // Set after the menu command so the site code is in place when a long number is made.
        globals().site_code = QStringLiteral("02");
        insertInvoice(QStringLiteral("2026-00007"), QStringLiteral("CHF"), 250, QStringLiteral("Átutalás"),
                      {{"A1", 27, 3, 100}, {"A2", 5, 1, 50}, {"A3", 0, 2, 10}}, QStringLiteral("L"));
        insertInvoice(QStringLiteral("2026-00003"), QStringLiteral("EUR"), 400, QStringLiteral("Készpénz"), {{"B1", 27, 1, 10}});
        Teladasok_deviza reg;
        QCOMPARE(reg.Table1->text(QStringLiteral("KOD")), QStringLiteral("2026-00003"));   // in the order of the numbers
        QString seenMode;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            // edit_mode is read while the editor is open, because after the save the register
            // holds another value.
            seenMode = reg.edit_mode;
            if (command == QLatin1String("new")) {
                QCOMPARE(reg.Table1->number(QStringLiteral("ARFOLYAM")), 1.0);
                // the rate is typed with a decimal comma
                auto* rate = child<QLineEdit>(&editor, "ed_arfolyam");
                QCOMPARE(rate->text(), QStringLiteral("1"));
                rate->selectAll();
                // Typing over the selected "1" with a decimal comma checks that the box accepts
                // the comma.
                QTest::keyClicks(rate, QStringLiteral("380,5"));
                typeItems(editor, {{"N1", 27, 2, 10}});
            }
            editor.BitBtn1Click();
            QVERIFY(ui::Dialogs::shown().isEmpty());
        };
        // The source must be the current row, because storno, copy and modify act on the row the
        // register stands on.
        if (!source.isEmpty())
            QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), source));
        run(reg, command);
        QCOMPARE(seenMode, mode);
        QCOMPARE(header(result), expected);
        QCOMPARE(items(result), expectedItems);
        // After the save the register stands on the written invoice, and its forint VAT is the
        // rounded currency VAT times the rate.
        QCOMPARE(reg.Table1->text(QStringLiteral("KOD")), result);
        QCOMPARE(reg.Table1->number(QStringLiteral("afa_ertek_ft")), forintVat);
        // the source of a storno or a copy keeps its items
        QCOMPARE(items(QStringLiteral("2026-00007")),
                 QStringList({"A1x3 2026.02.01 ", "A2x1 2026.02.01 ", "A3x2 2026.02.01 "}));
    }

    // The exchange rate typed with a decimal comma or a decimal point is the same rate.
    void typedRate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("rate");
        QTest::newRow("comma") << "1234,5" << 1234.5;
        QTest::newRow("point") << "1234.5" << 1234.5;
        // A space between digit groups is accepted. A minus key is dropped, so "-390,25" stores
        // 390.25.
        QTest::newRow("digit groups") << "1 234,5" << 1234.5;
        QTest::newRow("a minus sign is refused") << "-390,25" << 390.25;
    }

    void typedRate()
    {
        QFETCH(QString, typed);
        QFETCH(double, rate);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        Teladasok_deviza reg;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            auto* box = child<QLineEdit>(&editor, "ed_arfolyam");
            // The box gets focus first so the key clicks reach it.
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, typed);
            typeItems(editor, {{"N1", 27, 2, 10}});
            editor.BitBtn1Click();
        };
        run(reg, QStringLiteral("new"));
        const QString kod = reg.Table1->text(QStringLiteral("KOD"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ARFOLYAM FROM mszkifej_deviza WHERE KOD = ?"), {kod}).toDouble(), rate);
    }

    // A cancelled edit writes nothing, so a cancelled new invoice leaves its number free.
    void cancelledCommandsStoreNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("new") << "new";
        QTest::newRow("storno") << "storno";
        QTest::newRow("copy") << "copy";
        QTest::newRow("modify") << "modify";
    }

    void cancelledCommandsStoreNothing()
    {
        QFETCH(QString, command);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("EUR"), 400, QStringLiteral("Átutalás"), {{"A1", 27, 3, 100}});
        const QStringList headersBefore = dump(QStringLiteral("mszkifej_deviza"));
        const QStringList itemsBefore = dump(QStringLiteral("mktet_deviza"));
        Teladasok_deviza reg;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            // The header and the work file are changed before cancelling, so the check covers
            // edits made in the editor, not only an untouched cancel.
            reg.Table1->setValue(QStringLiteral("RENDMOD"), QStringLiteral("módosítva"));
            reg.Table1->setValue(QStringLiteral("ARFOLYAM"), 123.0);
            typeItems(editor, {{"Z9", 5, 7, 7}});
            editor.BitBtn2Click();
        };
        run(reg, command);
        // "xxx" is the edit marker after a cancelled edit.
        QCOMPARE(reg.edit_mode, QStringLiteral("xxx"));
        QCOMPARE(dump(QStringLiteral("mszkifej_deviza")), headersBefore);
        QCOMPARE(dump(QStringLiteral("mktet_deviza")), itemsBefore);
        // The cancelled new invoice took no number: 00001 exists, so the next is still 00002.
        QCOMPARE(shell::nextInvoiceNumber(shell::Series::Foreign, QStringLiteral("2026")), QStringLiteral("2026-00002"));
    }

    // A failed save of a modified invoice that is not the first: the register stays on it, nothing is written.
    void failedModifyStoresNothing()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("EUR"), 400, QStringLiteral("Átutalás"), {{"A1", 27, 1, 100}});
        insertInvoice(QStringLiteral("2026-00002"), QStringLiteral("EUR"), 400, QStringLiteral("Átutalás"), {{"A2", 27, 1, 100}});
        // The trigger aborts every UPDATE of the header, so saving the modified invoice fails at
        // the post.
        dir.exec(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON mszkifej_deviza BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
        const QStringList itemsBefore = dump(QStringLiteral("mktet_deviza"));
        Teladasok_deviza reg;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            typeItems(editor, {{"B1", 5, 1, 50}});
            editor.BitBtn1Click();
        };
        // The second invoice is chosen so that a jump back to the first row would show in the
        // register's position.
        QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00002")));
        reg.BitBtn4Click();
        QCOMPARE(ui::Dialogs::shown(), QStringList({"table1.post hiba."}));
        QCOMPARE(dump(QStringLiteral("mktet_deviza")), itemsBefore);
        QCOMPARE(reg.Table1->text(QStringLiteral("KOD")), QStringLiteral("2026-00002"));
        QVERIFY(!reg.Table1->isEditing());
    }

    // The price of a picked product is its forint sale price of 10000 divided by the rate.
    void pickedProductPrice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QVariant>("before");       // the row's price before the pick
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("caption");       // the product register's exit button during the choice
        QTest::addColumn<bool>("cancelShown");
        // Enter shows the product register with its exit button titled "Bezárás" and no cancel. A
        // click shows "Kiválasztás" with cancel. A barcode opens no register, so nothing is seen.
        // 10000 / 400 gives 25. At the rate 0 nothing is divided: a free row stays null and a
        // priced one keeps 12.5.
        QTest::newRow("Enter, rate 400") << "enter" << 400.0 << QVariant() << QVariant(25.0) << "Bezárás" << false;
        QTest::newRow("click, rate 400") << "click" << 400.0 << QVariant() << QVariant(25.0) << "Kiválasztás" << true;
        QTest::newRow("barcode, rate 400") << "barcode" << 400.0 << QVariant() << QVariant(25.0) << "" << false;
        QTest::newRow("Enter, rate 0, free row") << "enter" << 0.0 << QVariant() << QVariant() << "Bezárás" << false;
        QTest::newRow("click, rate 0, priced row") << "click" << 0.0 << QVariant(12.5) << QVariant(12.5) << "Kiválasztás" << true;
        QTest::newRow("barcode, rate 0, priced row") << "barcode" << 0.0 << QVariant(12.5) << QVariant(12.5) << "" << false;
    }

    void pickedProductPrice()
    {
        QFETCH(QString, how);
        QFETCH(double, rate);
        QFETCH(QVariant, before);
        QFETCH(QVariant, expected);
        QFETCH(QString, caption);
        QFETCH(bool, cancelShown);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, MEGYSEG, ELADAR, VONALKOD, ITJSZTJ) "
                                "VALUES ('P0001', 'Tanácsadás', '27', 'óra', 10000, '5990001', '7022')"));
        // The product chooser stands in for class "Tfforaktar", with its exit button named
        // "button1".
        StandInRegister products("Tfforaktar", "cikktorzs", "button1");
        Teladasok_deviza reg;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            // The editor is shown so the grid has geometry for visualRect and the mouse click.
            editor.show();
            reg.Table1->setValue(QStringLiteral("ARFOLYAM"), rate);
            dbf::Table& work = editor.table1.table();
            work.moveTo(0);
            work.edit();
            // An invalid QVariant stores a null price, the "free row" of the data.
            work.setValue(QStringLiteral("EGYSEGAR"), before);
            work.post();
            auto* grid = child<QTableView>(&editor, "DBGrid1");
            if (how == QLatin1String("barcode")) {
                child<QLineEdit>(&editor, "ed_vonalkod")->setText(QStringLiteral("5990001"));
                editor.ed_vonalkodKeyPress();
            } else if (how == QLatin1String("click")) {
                products.answer(QStringLiteral("P0001"));
                const QRect cell = grid->visualRect(grid->model()->index(0, WorkFileModel::Cikkszam));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            } else {
                products.answer(QStringLiteral("P0001"));
                work.moveTo(0);
                // On the Enter path the current column is set to the product column first, as the
                // cell the Enter acts on.
                editor.setCurrentColumn(WorkFileModel::Cikkszam);
                editor.gridEnter();
            }
            QCOMPARE(work.valueAt(0, QStringLiteral("EGYSEGAR")), expected);
            QStringList filled;
            for (const char* field : {"CIKKSZAM", "NEV", "ITJ", "AFA", "KESZLET", "MEGYSEG", "KOD"})
                filled << work.valueAt(0, QString::fromLatin1(field)).toString();
            // KESZLET becomes 1, ITJ comes from the product's ITJSZTJ, and KOD is the new
            // invoice's number 2026-00001. The cursor then moves to the quantity column.
            QCOMPARE(filled.join(QLatin1Char('|')), QStringLiteral("P0001|Tanácsadás|7022|27|1|óra|2026-00001"));
            QCOMPARE(editor.currentColumn(), int(WorkFileModel::Keszlet));
            editor.BitBtn2Click();
        };
        reg.BitBtn2Click();
        QCOMPARE(products.captionSeen, caption);
        QCOMPARE(products.cancelSeen, cancelShown);
        // after the choice the register's buttons are back
        QCOMPARE(products.exit->text(), QStringLiteral("Bezárás"));
        QVERIFY(products.cancel->isHidden());
        QVERIFY(ui::Dialogs::shown().isEmpty());
    }

    // A click on a classification code opens the register on the row's code.
    void classificationClick_data()
    {
        QTest::addColumn<QString>("answer");        // empty: cancelled
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen") << "6202" << "6202";
        QTest::newRow("cancelled") << "" << "7022";
    }

    void classificationClick()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        dir.exec(QStringLiteral("INSERT INTO itjsztj (KOD, NEV) VALUES ('6202', 'Informatikai szaktanácsadás')"));
        StandInRegister codes("Titjsztj", "itjsztj", "button2");
        Teladasok_deviza reg;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            editor.show();
            dbf::Table& work = editor.table1.table();
            work.moveTo(0);
            work.edit();
            work.setValue(QStringLiteral("ITJ"), QStringLiteral("7022"));
            work.post();
            codes.answer(answer);
            auto* grid = child<QTableView>(&editor, "DBGrid1");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, WorkFileModel::Itj)).center());
            QCOMPARE(codes.presetSeen, QStringLiteral("7022"));
            // A chosen code replaces the row's code. A cancelled choice keeps 7022, which itjsztj
            // does not hold.
            QCOMPARE(work.valueAt(0, QStringLiteral("ITJ")).toString(), expected);
            QVERIFY(codes.betuk->text().isEmpty());
            editor.BitBtn2Click();
        };
        reg.BitBtn2Click();
    }

    // The forint values: each rounded to the fillér, halves away from zero as the printed invoice
    // rounds them, shown with "%12.2N"; the totals in the currency to the cent, stored unrounded.
    void forintBoxes_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<Item>>("list");
        QTest::addColumn<QString>("paymentMode");
        QTest::addColumn<QStringList>("expected");      // net, VAT, gross in forint
        QTest::addColumn<double>("gross");              // MINDOSSZESEN, in the currency
        QTest::addColumn<QString>("grossShown");
        QTest::newRow("310.12 EUR/Ft") << 310.12 << QList<Item>{{"A1", 27, 1, 100.5}} << "Átutalás"
                                       << QStringList{"   31 167.06", "    8 415.11", "   39 582.17"} << 127.635 << "127.64";
        QTest::newRow("storno") << 310.12 << QList<Item>{{"A1", 27, -1, 100.5}} << "Átutalás"
                                << QStringList{"  -31 167.06", "   -8 415.11", "  -39 582.17"} << -127.635 << "-127.64";
        // 22.5 × 392.45 = 8830.125, which rounds half away from zero to 8830.13. Its VAT
        // 2384.13375 gives 2384.13, and the two sum to 11214.26.
        QTest::newRow("22.5 at 392.45: 8830.125 as printed") << 392.45 << QList<Item>{{"A1", 27, 1, 22.5}} << "Átutalás"
                                                             << QStringList{"    8 830.13", "    2 384.13", "   11 214.26"} << 28.575
                                                             << "28.58";
        QTest::newRow("two halves") << 1.0 << QList<Item>{{"A1", 0, 1, 0.125}, {"A2", 0, 1, 0.25}} << "Átutalás"
                                    << QStringList{"        0.38", "        0.00", "        0.38"} << 0.375 << "0.38";
        QTest::newRow("a half away from zero") << 1.0 << QList<Item>{{"A1", 0, 1, 0.125}} << "Átutalás"
                                               << QStringList{"        0.13", "        0.00", "        0.13"} << 0.125 << "0.13";
        QTest::newRow("a negative half away from zero") << 1.0 << QList<Item>{{"A1", 0, -1, 0.125}} << "Átutalás"
                                                        << QStringList{"       -0.13", "        0.00", "       -0.13"} << -0.125 << "-0.13";
        // 2500000 × 400 = 1 000 000 000.00, 16 characters, which is longer than the 12 of the
        // format and is shown uncut.
        QTest::newRow("wider than the box") << 400.0 << QList<Item>{{"A1", 0, 1, 2500000}} << "Átutalás"
                                            << QStringList{"1 000 000 000.00", "        0.00", "1 000 000 000.00"} << 2500000.0
                                            << "2 500 000.00";
        // Cash rounding is switched on, yet 1002.4 × 300 = 300720 stays as it is, since a foreign
        // invoice is not cash-rounded.
        QTest::newRow("cash is not rounded") << 300.0 << QList<Item>{{"A1", 0, 1, 1002.4}} << "Készpénz"
                                             << QStringList{"  300 720.00", "        0.00", "  300 720.00"} << 1002.4 << "1 002.40";
    }

    void forintBoxes()
    {
        QFETCH(double, rate);
        QFETCH(QList<Item>, list);
        QFETCH(QString, paymentMode);
        QFETCH(QStringList, expected);
        QFETCH(double, gross);
        QFETCH(QString, grossShown);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        globals().cash_rounding = true;
        Teladasok_deviza reg;
        QStringList shown;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            // The work is queued for the next modal run and the editor is then run with exec().
            // BitBtn2Click inside the queued work ends that run.
            onNextModal([&](QWidget*) {
                reg.Table1->setValue(QStringLiteral("ARFOLYAM"), rate);
                reg.Table1->setValue(QStringLiteral("FIZMOD"), paymentMode);
                typeItems(editor, list);
                // The BBTmennyi button fills the boxes read next, so it is clicked after the items
                // are typed.
                QTest::mouseClick(child<QPushButton>(&editor, "BBTmennyi"), Qt::LeftButton);
                for (const char* box : {"edSZAMLFT_ft", "Ededafaertek_ft", "EdMINDOSSZESEN_ft", "edmindosszesen"})
                    shown << child<QLineEdit>(&editor, box)->text();
                QCOMPARE(reg.Table1->number(QStringLiteral("MINDOSSZESEN")), gross);
                editor.BitBtn2Click();
            });
            editor.exec();
        };
        reg.BitBtn2Click();
        QCOMPARE(shown, expected + QStringList{grossShown});
    }

    // An invoice in a foreign currency cannot be kept at the rate 0 or 1; one in forint gets the rate 1.
    void currencyCheck_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<bool>("closeBox");         // the window manager's close box instead of "Kész"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("stored");       // the stored rate; none when the editor stays open
        // An empty currency is treated as foreign. A refused invoice keeps the editor open and
        // nothing is written. The window's close box runs the same check as "Kész".
        QTest::newRow("EUR at 1") << "EUR" << QVariant(1.0) << false << kForeignMessage << QVariant();
        QTest::newRow("EUR at 0") << "EUR" << QVariant(0.0) << false << kForeignMessage << QVariant();
        QTest::newRow("EUR without a rate") << "EUR" << QVariant() << false << kForeignMessage << QVariant();
        QTest::newRow("no currency at 1") << "" << QVariant(1.0) << false << kForeignMessage << QVariant();
        QTest::newRow("CHF at 0, close box") << "CHF" << QVariant(0.0) << true << kForeignMessage << QVariant();
        QTest::newRow("EUR at 310.12") << "EUR" << QVariant(310.12) << false << "" << QVariant(310.12);
        QTest::newRow("CHF at 250, close box") << "CHF" << QVariant(250.0) << true << "" << QVariant(250.0);
        // HUF or Ft at a rate other than 1 shows the forint message, yet is stored with the rate
        // 1.
        QTest::newRow("HUF at 300") << "HUF" << QVariant(300.0) << false << kForintMessage << QVariant(1.0);
        QTest::newRow("HUF at 0") << "HUF" << QVariant(0.0) << false << kForintMessage << QVariant(1.0);
        QTest::newRow("Ft at 1") << "Ft" << QVariant(1.0) << false << "" << QVariant(1.0);
        QTest::newRow("Ft at 300, close box") << "Ft" << QVariant(300.0) << true << kForintMessage << QVariant(1.0);
    }

    void currencyCheck()
    {
        QFETCH(QString, currency);
        QFETCH(QVariant, rate);
        QFETCH(bool, closeBox);
        QFETCH(QString, message);
        QFETCH(QVariant, stored);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        Teladasok_deviza reg;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            editor.show();
            reg.Table1->setValue(QStringLiteral("DEVIZAKOD"), currency);
            reg.Table1->setValue(QStringLiteral("ARFOLYAM"), rate);
            typeItems(editor, {{"A1", 27, 1, 100}});
            if (closeBox)
                editor.close();
            else
                editor.BitBtn1Click();
            QCOMPARE(ui::Dialogs::shown(), message.isEmpty() ? QStringList() : QStringList({message}));
            // The editor stays visible exactly when the invoice was refused. It is then cancelled
            // so the register call returns.
            QCOMPARE(editor.isVisible(), !stored.isValid());
            if (editor.isVisible())
                editor.BitBtn2Click();
        };
        reg.BitBtn2Click();
        if (!stored.isValid()) {
            // A refused invoice leaves no header and no item row behind.
            QCOMPARE(dir.count(QStringLiteral("mszkifej_deviza")), 0);
            QCOMPARE(dir.count(QStringLiteral("mktet_deviza")), 0);
        } else {
            QCOMPARE(dir.scalar(QStringLiteral("SELECT ARFOLYAM FROM mszkifej_deviza")), stored);
            QCOMPARE(items(QStringLiteral("2026-00001")), QStringList({"A1x1 2026.03.02 27%"}));
        }
    }

    // Both editors' grids: the rate pick list and the column titles.
    void grid_data()
    {
        QTest::addColumn<shell::Series>("series");
        QTest::addColumn<QStringList>("titles");     // columns 1 and 6
        // The two editors title these columns differently: "Cikk kiv." and "TEAOR" in forint,
        // "Cikk.kiv." and "ITJ" in foreign currency.
        QTest::newRow("forint") << shell::Series::Forint << QStringList{"Cikk kiv.", "TEAOR"};
        QTest::newRow("foreign currency") << shell::Series::Foreign << QStringList{"Cikk.kiv.", "ITJ"};
    }

    void grid()
    {
        QFETCH(shell::Series, series);
        QFETCH(QStringList, titles);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        onNewInvoice(series, [&](invoicing::InvoiceEditor& editor) {
            auto* grid = child<QTableView>(&editor, "DBGrid1");
            QAbstractItemModel* model = grid->model();
            QCOMPARE(QStringList({model->headerData(WorkFileModel::Cikkszam, Qt::Horizontal).toString(),
                                  model->headerData(WorkFileModel::Itj, Qt::Horizontal).toString()}),
                     titles);
            const QModelIndex cell = model->index(0, WorkFileModel::Afa);
            QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(cell);
            // The delegate's editor is created on the grid's viewport and owned by the unique_ptr,
            // so it is deleted when the lambda ends.
            std::unique_ptr<QWidget> editorWidget(delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
            auto* box = qobject_cast<QComboBox*>(editorWidget.get());
            QVERIFY(box);
            QStringList rates;
            for (int i = 0; i < box->count(); ++i)
                rates << box->itemText(i);
            QCOMPARE(rates, QStringList({"0", "5", "18", "27"}));
            box->setCurrentText(QStringLiteral("18"));
            // The combo text "18" written back through the delegate must land as 18 in the work
            // file's AFA of the first row.
            delegate->setModelData(box, model, cell);
            QCOMPARE(editor.table1.table().valueAt(0, QStringLiteral("AFA")).toDouble(), 18.0);
            editor.BitBtn2Click();
        });
    }

    // "Kész" takes the customer the register stands on, with every address part; an invoice whose
    // customer is no longer in the register keeps its own customer data.
    void customerOnFinish_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("customerCode");  // of the register's customer
        QTest::addColumn<QString>("expected");
        // The new invoice and the storno both get the number 2026-00002, because 00001 exists. The
        // storno of an invoice whose customer 00001 is not in the register keeps its own name and
        // has no address parts.
        QTest::newRow("new invoice") << "new" << "00001"
                                     << "00001|Vevő Zrt.|HU12345678|1051|Budapest|V.|Nádor|utca|7|A|2|3|12";
        QTest::newRow("storno, customer in the register") << "storno" << "00001"
                                                          << "00001|Vevő Zrt.|HU12345678|1051|Budapest|V.|Nádor|utca|7|A|2|3|12";
        QTest::newRow("storno, customer gone") << "storno" << "00002" << "00001|Customer Ltd|||||||||||";
    }

    void customerOnFinish()
    {
        QFETCH(QString, command);
        QFETCH(QString, customerCode);
        QFETCH(QString, expected);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, ADOSZAM, IRSZAM, VAROS, CIM, r_irszam, r_varos, r_kerulet, "
                                "r_cimnev, r_jelleg, r_hazszam, r_epulet, r_lepcsohaz, r_szint, r_ajto) VALUES "
                                "(?, 'Vevő Zrt.', 'HU12345678', '1051', 'Budapest', 'Nádor utca 7', '1051', 'Budapest', 'V.', "
                                "'Nádor', 'utca', '7', 'A', '2', '3', '12')"),
                 {customerCode});
        insertInvoice(QStringLiteral("2026-00001"), QStringLiteral("EUR"), 400, QStringLiteral("Átutalás"), {{"A1", 27, 1, 100}});
        // The customer chooser stands in for "Tfugyfelek" on ugyfelek. answer() is never called,
        // so its dataset stays on the row it opened on, the one customer inserted above.
        StandInRegister customers("Tfugyfelek", "ugyfelek", "button2");
        Teladasok_deviza reg;
        reg.showEditor = [&](Tszamlaimp1_deviza& editor) {
            editor.show();
            reg.Table1->setValue(QStringLiteral("ARFOLYAM"), 400.0);
            typeItems(editor, {{"A1", 27, 1, 100}});
            editor.BitBtn1Click();
        };
        if (command == QLatin1String("new")) {
            reg.BitBtn2Click();
        } else {
            QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00001")));
            reg.BitBtn5Click();
        }
        QCOMPARE(dir.scalar(QStringLiteral("SELECT AVKOD || '|' || AVNEV1 || '|' || ifnull(AVADOSZAM,'') || '|' || ifnull(AVIRSZAM,'') "
                                           "|| '|' || ifnull(AVVAROS,'') || '|' || ifnull(r_kerulet,'') || '|' || ifnull(r_cimnev,'') "
                                           "|| '|' || ifnull(r_jelleg,'') || '|' || ifnull(r_hazszam,'') || '|' || ifnull(r_epulet,'') "
                                           "|| '|' || ifnull(r_lepcsohaz,'') || '|' || ifnull(r_szint,'') || '|' || ifnull(r_ajto,'') "
                                           "FROM mszkifej_deviza WHERE KOD='2026-00002'"))
                     .toString(),
                 expected);
    }
};

QTEST_MAIN(TestForeign)
#include "test_foreign.moc"
