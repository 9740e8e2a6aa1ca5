// The item grid of both invoice editors, driven as a user drives it: mouse clicks on the grid's
// cells, keys typed into whatever has the focus, the product register answering each pick, and
// "Kész" clicked. The stored items and the header totals must hold what was typed.

#include "support/workdir.h"

#include "invoicing/registerwindows.h"
#include "invoicing/teladasok.h"
#include "invoicing/teladasok_deviza.h"
#include "invoicing/tszamlaimp1.h"
#include "invoicing/tszamlaimp1_deviza.h"
#include "registers/registerwindow.h"
#include "registers/registerwindows.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "shell/tfomenu.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QClipboard>
#include <QSqlQuery>
#include <QtTest>
#include <QtWidgets>

using shell::globals;

namespace {

// The product register, once it is shown, chooses the product of this code (or cancels for an
// empty code).
void answerPick(const QString& code)
{
    onNextModal(
        [code](QWidget* shown) {
            auto* reg = static_cast<registers::RegisterWindow*>(shown);
            if (code.isEmpty()) {
                reg->cancelClick();
                return;
            }
            QVERIFY2(reg->Table1->locateExact(QStringLiteral("KOD"), code), qPrintable(QStringLiteral("no product ") + code));
            reg->exitClick();
        },
        "registers::RegisterWindow");
}

QPoint cellCentre(QTableView* grid, int row, int column)
{
    grid->scrollTo(grid->model()->index(row, column));
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// Runs the steps of a script on the editor:
//   "pick CODE"  the next product register shown chooses CODE ("pick" alone cancels)
//   "focus NAME" the focus put on the editor's widget of that name
//   "clickon NAME" a click on the editor's widget of that name
//   "heading C"  a click on the grid's heading of column C
//   "paste TEXT" TEXT put on the clipboard and pasted with Ctrl+V into the focus widget
//   "menupaste TEXT" the same pasted with the focus widget's context menu
//   "click R C"  a click on the grid's cell
//   "dclick R C" a double click on the grid's cell
//   "type TEXT"  the text typed into the focus widget
//   "enter", "kpenter", "tab", "backtab", "up", "down", "pgup", "pgdown", "esc", "alt+m", "alt+enter" that key (kpenter: the keypad's Enter) pressed in the focus widget
//                ("alt+enter" must close the editor, "alt+enter open" must leave it open)
//   "box", "box ok" the next modal window is a message box: its text is kept in `told`, Enter (or a
//                click on OK) closes it
//   "shows R C TEXT" the grid has the focus, no cell editor is open and the cell shows TEXT
void runScript(QDialog& editor, const QStringList& script, QStringList* told = nullptr)
{
    auto* grid = child<QTableView>(&editor, "DBGrid1");
    for (const QString& step : script) {
        // as a window manager does, a closed chooser gives the activation back to the editor
        if (QApplication::activeWindow() != &editor && QApplication::activeModalWidget() == &editor) {
            editor.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&editor));
        }
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("pick")) {
            answerPick(rest);
        } else if (verb == QLatin1String("box")) {
            QVERIFY(told);
            const bool ok = rest == QLatin1String("ok");
            onNextModal(
                [told, ok](QWidget* shown) {
                    auto* box = static_cast<QMessageBox*>(shown);
                    *told << box->text();
                    if (ok)
                        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                    else
                        QTest::keyClick(box, Qt::Key_Return);
                },
                "QMessageBox");
        } else if (verb == QLatin1String("shows")) {
            const QModelIndex cell = grid->model()->index(rest.section(QLatin1Char(' '), 0, 0).toInt(),
                                                          rest.section(QLatin1Char(' '), 1, 1).toInt());
            QCOMPARE(QApplication::focusWidget(), grid);
            for (const QWidget* cellEditor : grid->viewport()->findChildren<QWidget*>())
                QVERIFY(!cellEditor->isVisible());
            QCOMPARE(cell.data().toString(), rest.section(QLatin1Char(' '), 2));
        } else if (verb == QLatin1String("focus")) {
            QWidget* target = editor.findChild<QWidget*>(rest);
            QVERIFY2(target, qPrintable(rest));
            target->setFocus();
        } else if (verb == QLatin1String("clickon")) {
            QWidget* target = editor.findChild<QWidget*>(rest);
            QVERIFY2(target, qPrintable(rest));
            QTest::mouseClick(target, Qt::LeftButton);
        } else if (verb == QLatin1String("heading")) {
            QHeaderView* headings = grid->horizontalHeader();
            const int column = rest.toInt();
            const QPoint at(headings->sectionViewportPosition(column) + headings->sectionSize(column) / 2,
                            headings->height() / 2);
            QTest::mouseClick(headings->viewport(), Qt::LeftButton, {}, at);
        } else if (verb == QLatin1String("click") || verb == QLatin1String("dclick")) {
            const QPoint at = cellCentre(grid, rest.section(QLatin1Char(' '), 0, 0).toInt(),
                                         rest.section(QLatin1Char(' '), 1, 1).toInt());
            if (verb == QLatin1String("click")) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
        } else {
            // keys go to the editor's focus widget, never to a window that is still closing
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus, qPrintable(QStringLiteral("no focus before \"%1\"").arg(step)));
            QVERIFY2(focus->window() == &editor,
                     qPrintable(QStringLiteral("the focus is outside the editor before \"%1\"").arg(step)));
            static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
                {"enter", {Qt::Key_Return, {}}},         {"kpenter", {Qt::Key_Enter, Qt::KeypadModifier}},
                {"tab", {Qt::Key_Tab, {}}},              {"backtab", {Qt::Key_Backtab, Qt::ShiftModifier}},
                {"up", {Qt::Key_Up, {}}},                {"down", {Qt::Key_Down, {}}},
                {"pgup", {Qt::Key_PageUp, {}}},          {"pgdown", {Qt::Key_PageDown, {}}},
                {"alt+m", {Qt::Key_M, Qt::AltModifier}}, {"alt+enter", {Qt::Key_Return, Qt::AltModifier}},
                {"esc", {Qt::Key_Escape, {}}}};
            if (verb == QLatin1String("type")) {
                // each key goes where the focus is when it is pressed
                for (const QChar c : rest) {
                    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &editor);
                    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                }
            }
            else if (keys.contains(verb))
                QTest::keyClick(focus, keys.value(verb).first, keys.value(verb).second);
            else if (verb == QLatin1String("paste")) {
                QGuiApplication::clipboard()->setText(rest);
                QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
            } else if (verb == QLatin1String("menupaste")) {
                QGuiApplication::clipboard()->setText(rest);
                QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), focus->mapToGlobal(QPoint(2, 2)));
                QApplication::sendEvent(focus, &menuEvent);
                QMenu* menu = nullptr;
                QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
                QAction* pasteAction = nullptr;
                for (QAction* action : menu->actions())
                    if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                        pasteAction = action;
                QVERIFY(pasteAction);
                menu->close();
                pasteAction->trigger();
            }
            else
                QFAIL(qPrintable(QStringLiteral("unknown step \"%1\"").arg(step)));
        }
        QCoreApplication::processEvents();
        // an answer is taken by the step after it
        if (verb != QLatin1String("pick") && verb != QLatin1String("box"))
            QVERIFY2(modalguard::pending() == 0, qPrintable(QStringLiteral("no modal window at \"%1\"").arg(step)));
        if (verb == QLatin1String("alt+enter") && rest != QLatin1String("open")) {
            QVERIFY2(!editor.isVisible(), "Alt+Enter left the editor open");
            return;
        }
        QVERIFY2(editor.isVisible(), qPrintable(QStringLiteral("the editor closed at \"%1\"").arg(step)));
        QVERIFY2(ui::Dialogs::shown().isEmpty(),
                 qPrintable(QStringLiteral("at \"%1\": %2").arg(step, ui::Dialogs::shown().join(QLatin1Char('|')))));
    }
}

// Shows the editor modally, runs the script in it, then clicks "Kész".
template <class Editor>
void drive(Editor& editor, const QStringList& script, bool* ran, QStringList* told = nullptr)
{
    onNextModal([&editor, script, ran, told](QWidget*) {
        [&] { runScript(editor, script, told); }();
        *ran = !QTest::currentTestFailed();
        if (editor.isVisible())
            QTest::mouseClick(child<QPushButton>(&editor, "BitBtn1"), Qt::LeftButton);
        if (editor.isVisible())
            editor.BitBtn2Click();
    });
    editor.exec();
}

// The stored items of an invoice: product x quantity @ price.
QStringList storedItems(const QString& table, const QString& kod)
{
    QSqlQuery q = db::Connection::query(
        QStringLiteral("SELECT CIKKSZAM, KESZLET, EGYSEGAR FROM %1 WHERE KOD=? ORDER BY id").arg(table), {kod});
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1x%2@%3").arg(q.value(0).toString(), QString::number(q.value(1).toDouble(), 'g', 12),
                                               QString::number(q.value(2).toDouble(), 'g', 12));
    return rows;
}

QStringList storedNames(const QString& table, const QString& kod)
{
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT NEV FROM %1 WHERE KOD=? ORDER BY id").arg(table), {kod});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString storedTotals(const QString& table, const QString& kod)
{
    QSqlQuery q = db::Connection::query(
        QStringLiteral("SELECT SZAMLFT, AFA_ERTEK, MINDOSSZESEN FROM %1 WHERE KOD=?").arg(table), {kod});
    if (!q.next())
        return QStringLiteral("no header");
    return QStringLiteral("%1|%2|%3").arg(QString::number(q.value(0).toDouble(), 'g', 12),
                                          QString::number(q.value(1).toDouble(), 'g', 12),
                                          QString::number(q.value(2).toDouble(), 'g', 12));
}

// A working directory with an issuer, a customer and three products (A0001 27 % 64000 Ft,
// A0002 27 % 12.5 Ft, A0003 5 % 450 Ft), and the main window.
class Shop {
public:
    Shop()
    {
        db::Connection::open(m_dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        m_dir.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, kellsound) VALUES ('2026', 'Kiállító Kft', 0)"));
        m_dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, IRSZAM, VAROS, CIM, r_cimnev, FIZMOD, ATUT_HAT, ADOSZAM) "
                                  "VALUES ('00001', 'Első Vevő', '1011', 'Budapest', 'Fő utca 1.', 'Fő', 'Átutalás', 8, '')"));
        m_dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, MEGYSEG, ELADAR, ITJSZTJ) VALUES "
                                  "('A0001', 'Tölgyfa polc', '27', 'db', 64000, '31.09'), "
                                  "('A0002', 'Csavar', '27', 'db', 12.5, '25.94'), "
                                  "('A0003', 'Kenyér', '5', 'db', 450, '10.71')"));
        db::Connection::close();
        m_window = std::make_unique<Tfomenu>();
        shell::createLongLivedWindows();
    }

    // A new invoice (a foreign one at 400 Ft/EUR) with the script run in its editor, then, when
    // given, "Javítja" with the second script; the message boxes' texts go to `told`.
    void newInvoice(bool foreign, const QStringList& script, const QStringList& modify, QStringList* told = nullptr)
    {
        if (foreign)
            run<Teladasok_deviza, Tszamlaimp1_deviza>(
                [](Tszamlaimp1_deviza& editor) {
                    auto* rate = child<QLineEdit>(&editor, "ed_arfolyam");
                    rate->selectAll();
                    QTest::keyClicks(rate, QStringLiteral("400"));
                },
                script, modify, told);
        else
            run<Teladasok, Tszamlaimp1>([](Tszamlaimp1&) {}, script, modify, told);
    }

private:
    template <class Register, class Editor>
    static void run(const std::function<void(Editor&)>& prepare, const QStringList& script, const QStringList& modify,
                    QStringList* told)
    {
        bool ran = false;
        Register reg;
        reg.showEditor = [&](Editor& editor) {
            prepare(editor);
            drive(editor, script, &ran, told);
        };
        reg.BitBtn2Click();
        QVERIFY(ran);
        if (modify.isEmpty())
            return;
        ran = false;
        reg.showEditor = [&](Editor& editor) { drive(editor, modify, &ran, told); };
        QTest::mouseClick(child<QPushButton>(&reg, "BitBtn4"), Qt::LeftButton);
        QVERIFY(ran);
    }

    WorkDir m_dir{false};
    std::unique_ptr<Tfomenu> m_window;
};

const QString kKod = QStringLiteral("2026-00001");

} // namespace

class TestItemGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registers::registerWindows();
        invoicing::registerWindows();
    }

    void init()
    {
        ui::Clock::fix(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        ui::Dialogs::script();
    }

    void cleanup()
    {
        ui::Dialogs::unscript();
        ui::Clock::unfix();
    }

    void typedItemsAreStored_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("modify");      // a script run in "Javítja" afterwards, if any
        QTest::addColumn<QStringList>("items");       // the stored items: product x quantity @ price
        QTest::addColumn<QString>("totals");          // net | VAT | gross

        // A0001 27 % 64000 Ft, A0002 27 % 12.5 Ft, A0003 5 % 450 Ft; the foreign invoices are at 400 Ft/EUR
        const QStringList byEnter{
            "pick A0001", "click 0 1", "type 3", "enter", "type 1000", "enter",
            "pick A0002", "enter", "type 2", "enter", "type 20", "enter",
            "pick A0003", "enter", "type 4", "enter", "enter",
        };
        const QStringList byTab{
            "pick A0001", "click 0 1", "type 3", "tab", "type 1000", "tab",
            "pick A0002", "tab", "type 2", "tab", "type 20", "tab",
            "pick A0003", "tab", "type 4", "tab", "tab",
        };
        const QStringList byMouse{
            "pick A0001", "click 0 1", "type 3", "enter", "enter",
            "pick A0002", "click 1 1", "type 2", "enter", "enter",
            "pick A0003", "click 2 1", "type 4", "enter", "enter",
        };
        const QStringList threeItems{"A0001x3@1000", "A0002x2@20", "A0003x4@450"};
        QTest::newRow("forint, Enter") << false << byEnter << QStringList() << threeItems << "4840|910.8|5750.8";
        QTest::newRow("forint, Tab") << false << byTab << QStringList() << threeItems << "4840|910.8|5750.8";
        QTest::newRow("forint, picked by clicks")
            << false << byMouse << QStringList() << QStringList{"A0001x3@64000", "A0002x2@12.5", "A0003x4@450"}
            << "193825|51936.75|245761.75";
        QTest::newRow("forint, Enter where no field takes it")
            << false << QStringList{"pick A0001", "click 0 1", "type 3", "focus DBEvevonev", "enter", "kpenter",
                                    "focus DBGrid1", "enter"}
            << QStringList() << QStringList{"A0001x3@64000"} << "192000|51840|243840";
        QTest::newRow("forint, Alt+M and Alt+Enter with a cell open")
            << false << QStringList{"pick A0001", "click 0 1", "type 3", "enter", "type 10", "alt+m", "enter",
                                    "pick A0002", "enter", "type 4", "alt+enter"}
            << QStringList() << QStringList{"A0001x3@10", "A0002x4@12.5"} << "80|21.6|101.6";
        QTest::newRow("forint, rate typed into the pick list")
            << false << QStringList{"pick A0001", "click 0 1", "type 2", "enter", "type 1234,5", "enter", "click 0 3",
                                    "type 5", "enter", "tab"}
            << QStringList() << QStringList{"A0001x2@1234.5"} << "2469|123.45|2592.45";
        QTest::newRow("forint, decimal comma, keypad Enter")
            << false << QStringList{"pick A0001", "click 0 1", "type 2", "kpenter", "type 1234,5", "kpenter"} << QStringList()
            << QStringList{"A0001x2@1234.5"} << "2469|666.63|3135.63";
        QTest::newRow("forint, Javítja changes row 1")
            << false << byMouse << QStringList{"click 1 7", "type 5", "enter", "type 11,5", "enter", "click 0 7", "type 1", "enter", "enter"}
            << QStringList{"A0001x1@64000", "A0002x5@11.5", "A0003x4@450"} << "65857.5|17385.525|83243.025";
        QTest::newRow("forint, Javítja opens a grouped price and keeps it")
            << false << byMouse << QStringList{"dclick 0 9", "enter"}
            << QStringList{"A0001x3@64000", "A0002x2@12.5", "A0003x4@450"} << "193825|51936.75|245761.75";
        const QStringList foreignItems{"A0001x3@1000", "A0002x2@20", "A0003x4@1.125"};
        QTest::newRow("foreign, Enter") << true << byEnter << QStringList() << foreignItems << "3044.5|821.025|3865.525";
        QTest::newRow("foreign, Tab") << true << byTab << QStringList() << foreignItems << "3044.5|821.025|3865.525";
        QTest::newRow("foreign, Javítja changes row 1")
            << true << byMouse << QStringList{"click 1 7", "type 5", "enter", "type 0,5", "enter"}
            << QStringList{"A0001x3@160", "A0002x5@0.5", "A0003x4@1.125"} << "487|130.5|617.5";
        // cells opened with a double click and confirmed with Enter keep every decimal stored
        const QStringList decimals{
            "pick A0001", "click 0 1", "type 1,2345", "enter", "type 12,345", "enter",
            "pick A0002", "click 1 1", "type 2", "enter", "type 0.1234", "enter",
            "pick A0003", "click 2 1", "type 4", "enter", "enter",
        };
        const QStringList reopen{"dclick 0 9", "enter", "dclick 1 9", "enter", "dclick 2 9", "enter", "dclick 0 7", "enter"};
        QTest::newRow("forint, Javítja confirms prices and a quantity unchanged")
            << false << decimals << reopen << QStringList{"A0001x1.2345@12.345", "A0002x2@0.1234", "A0003x4@450"}
            << "1815.4867025|94.181409675|1909.66811218";
        QTest::newRow("foreign, Javítja confirms prices and a quantity unchanged")
            << true << decimals << reopen << QStringList{"A0001x1.2345@12.345", "A0002x2@0.1234", "A0003x4@1.125"}
            << "19.9867025|4.406409675|24.393112175";
    }

    void typedItemsAreStored()
    {
        QFETCH(bool, foreign);
        QFETCH(QStringList, script);
        QFETCH(QStringList, modify);
        QFETCH(QStringList, items);
        QFETCH(QString, totals);

        Shop shop;
        shop.newInvoice(foreign, script, modify);
        if (QTest::currentTestFailed())
            return;
        const QString itemTable = foreign ? QStringLiteral("mktet_deviza") : QStringLiteral("mktet");
        const QString headerTable = foreign ? QStringLiteral("mszkifej_deviza") : QStringLiteral("mszkifej");
        QCOMPARE(ui::Dialogs::shown(), QStringList());
        QCOMPARE(storedItems(itemTable, kKod), items);
        QCOMPARE(storedTotals(headerTable, kKod), totals);
    }

    // A price that does not fit the work file is refused with its reason; the cell shows the
    // stored price again and the grid goes on storing what is typed. The message is a real box.
    void refusedValueLeavesGridWorking_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("names");

        const QStringList threeRows{
            "pick A0001", "click 0 1", "type 3", "enter", "enter",
            "pick A0002", "click 1 1", "type 2", "enter", "enter",
            "pick A0003", "click 2 1", "type 4", "enter", "enter",
            "click 0 9", "type 5", "enter", "click 0 9", "type 12345678901234567890",
        };
        QTest::newRow("Enter, then more edits")
            << threeRows + QStringList{"box", "enter", "shows 0 9 5.00", "type 6", "enter", "click 2 2", "type Dio", "enter",
                                       "click 1 7", "type 3", "enter"}
            << QStringList{"A0001x3@6", "A0002x3@12.5", "A0003x4@450"}
            << QStringList{"Tölgyfa polc", "Csavar", "Dio"};
        QTest::newRow("arrow key") << threeRows + QStringList{"box", "down", "shows 0 9 5.00", "type 7", "enter"}
                                   << QStringList{"A0001x3@5", "A0002x2@7", "A0003x4@450"}
                                   << QStringList{"Tölgyfa polc", "Csavar", "Kenyér"};
        QTest::newRow("Alt+Enter") << threeRows + QStringList{"box", "alt+enter open", "shows 0 9 5.00", "type 8", "enter"}
                                   << QStringList{"A0001x3@8", "A0002x2@12.5", "A0003x4@450"}
                                   << QStringList{"Tölgyfa polc", "Csavar", "Kenyér"};
        // "Kész" clicked with the refused text still in the cell tells it and leaves the editor
        // open; clicked again, it finishes
        QTest::newRow("Kész") << threeRows + QStringList{"box ok", "clickon BitBtn1"}
                              << QStringList{"A0001x3@5", "A0002x2@12.5", "A0003x4@450"}
                              << QStringList{"Tölgyfa polc", "Csavar", "Kenyér"};
    }

    void refusedValueLeavesGridWorking()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, items);
        QFETCH(QStringList, names);

        Shop shop;
        ui::Dialogs::unscript();        // the working directory scripts them
        QStringList told;
        shop.newInvoice(false, script, {}, &told);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(told, QStringList{QStringLiteral("A(z) \"Eladási ár\" oszlopba legfeljebb 12 egész jegy írható: "
                                                  "12345678901234567890")});
        QCOMPARE(storedItems(QStringLiteral("mktet"), kKod), items);
        QCOMPARE(storedNames(QStringLiteral("mktet"), kKod), names);
    }

    // Whichever way a cell holding a refused value is left, the refusal is told once, the stored
    // value stays and the next edit is stored.
    void everyWayOutOfARefusedCell_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("told");

        const QString price = QStringLiteral("A(z) \"Eladási ár\" oszlopba legfeljebb 12 egész jegy írható: 12345678901234567890");
        const QString quantity = QStringLiteral("A(z) \"Eladott.me.\" oszlopba legfeljebb 12 egész jegy írható: 12345678901234567890");
        const QStringList ways{"enter", "kpenter", "tab", "backtab", "up", "down", "pgup", "pgdown", "click 1 2",
                               "heading 2", "clickon Dbe_rendmod", "clickon DBMemo1", "clickon BitBtn1", "alt+enter open"};
        const QStringList someWays{"enter", "backtab", "down", "clickon Dbe_rendmod"};
        for (const bool foreign : {false, true}) {
            const char* editor = foreign ? "foreign" : "forint";
            for (const QString& way : ways)
                QTest::addRow("%s, price, %s", editor, qPrintable(way)) << foreign << 9 << way << price;
            for (const QString& way : someWays)
                QTest::addRow("%s, quantity, %s", editor, qPrintable(way)) << foreign << 7 << way << quantity;
        }
    }

    void everyWayOutOfARefusedCell()
    {
        QFETCH(bool, foreign);
        QFETCH(int, column);
        QFETCH(QString, leave);
        QFETCH(QString, told);

        const QString cell = QStringLiteral("0 %1").arg(column);
        const QStringList script{
            "pick A0001", "click 0 1", "type 3", "enter", "type 5", "enter",
            "pick A0002", "click 1 1", "type 2", "enter", "enter",
            "click " + cell, "type 12345678901234567890", "box", leave,
            // later edits go through
            "click 1 7", "type 6", "enter", "type 7", "enter",
        };
        Shop shop;
        ui::Dialogs::unscript();
        QStringList shown;
        shop.newInvoice(foreign, script, {}, &shown);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown, QStringList{told});
        QCOMPARE(storedItems(foreign ? QStringLiteral("mktet_deviza") : QStringLiteral("mktet"), kKod),
                 (QStringList{"A0001x3@5", "A0002x6@7"}));
    }

    // A number is stored exactly as typed, or refused with the column's heading and the text as
    // typed: never rounded to what the number type or the field's decimals hold.
    void numbersAreStoredAsTypedOrRefused_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");      // quantity|price as stored, six decimals
        QTest::addColumn<QString>("told");

        const QString kept = QStringLiteral("3.000000|5.000000");
        const auto price = [](const char* typed, const char* why) {
            return QStringLiteral("A(z) \"Eladási ár\" %1: %2").arg(QString::fromUtf8(why), QString::fromLatin1(typed));
        };
        const char* inexact = "oszlop értéke ennyi jeggyel nem tárolható pontosan";
        QTest::newRow("12 digits and 2 decimals") << false << 9 << "999999999999,99" << kept << price("999999999999,99", inexact);
        QTest::newRow("12 digits and 4 decimals") << false << 9 << "999999999999,9999" << kept << price("999999999999,9999", inexact);
        QTest::newRow("11 digits and 6 decimals") << false << 9 << "99999999999,999999" << kept << price("99999999999,999999", inexact);
        QTest::newRow("19 characters") << false << 9 << "999999999999,999999" << kept << price("999999999999,999999", inexact);
        QTest::newRow("foreign, 12 digits and 2 decimals")
            << true << 9 << "999999999999.99" << kept << price("999999999999.99", inexact);
        QTest::newRow("13 digits") << false << 9 << "1234567890123" << kept
                                   << price("1234567890123", "oszlopba legfeljebb 12 egész jegy írható");
        QTest::newRow("negative, 12 digits") << false << 9 << "-123456789012" << kept
                                             << price("-123456789012", "oszlopba legfeljebb 11 egész jegy írható");
        QTest::newRow("7 decimals") << false << 9 << "0,1234567" << kept
                                    << price("0,1234567", "oszlopba legfeljebb 6 tizedes jegy írható");
        QTest::newRow("quantity, 20 digits")
            << false << 7 << "12345678901234567890" << kept
            << "A(z) \"Eladott.me.\" oszlopba legfeljebb 12 egész jegy írható: 12345678901234567890";
        QTest::newRow("rate with decimals") << false << 3 << "5,5" << kept << "A(z) \"AFA\" oszlopba csak egész szám írható: 5,5";
        // what the number type holds exactly at six decimals is stored
        QTest::newRow("12 digits and a half") << false << 9 << "999999999999,5" << "3.000000|999999999999.500000" << "";
        QTest::newRow("12 digits") << false << 9 << "999999999999" << "3.000000|999999999999.000000" << "";
        QTest::newRow("negative, 11 digits") << false << 9 << "-99999999999" << "3.000000|-99999999999.000000" << "";
        QTest::newRow("6 decimals") << false << 9 << "0,123456" << "3.000000|0.123456" << "";
        QTest::newRow("10 digits and 5 decimals") << false << 9 << "1234567890,12345" << "3.000000|1234567890.123450" << "";
        QTest::newRow("digit groups and trailing zeros") << false << 9 << "1 234,5000000" << "3.000000|1234.500000" << "";
        QTest::newRow("quantity, 6 decimals") << false << 7 << "12,345678" << "12.345678|5.000000" << "";
        QTest::newRow("foreign, 6 decimals") << true << 9 << "0.000001" << "3.000000|0.000001" << "";
    }

    void numbersAreStoredAsTypedOrRefused()
    {
        QFETCH(bool, foreign);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, told);

        QStringList script{"pick A0001", "click 0 1", "type 3", "enter", "type 5", "enter",
                           QStringLiteral("click 0 %1").arg(column), "type " + typed};
        if (!told.isEmpty())
            script << "box";
        script << "enter";
        if (told.isEmpty())     // opened again and confirmed, a value at the limit stays as stored
            script << QStringLiteral("dclick 0 %1").arg(column) << "enter";
        Shop shop;
        ui::Dialogs::unscript();
        QStringList shown;
        shop.newInvoice(foreign, script, {}, &shown);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown, told.isEmpty() ? QStringList() : QStringList{told});
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT KESZLET, EGYSEGAR FROM %1 WHERE KOD=?")
                                                .arg(foreign ? QStringLiteral("mktet_deviza") : QStringLiteral("mktet")),
                                            {kKod});
        QVERIFY(q.next());
        QCOMPARE(QStringLiteral("%1|%2").arg(QString::number(q.value(0).toDouble(), 'f', 6),
                                             QString::number(q.value(1).toDouble(), 'f', 6)),
                 stored);
        QVERIFY(!q.next());
    }

    // A text pasted into a number cell is judged as a whole: one that is not a number is refused
    // and the cell keeps its stored value (a quantity of 0 would delete the row at "Kész").
    void pastedTextIsJudgedWhole_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("told");

        for (const bool foreign : {false, true}) {
            const char* editor = foreign ? "foreign" : "forint";
            for (const char* text : {"abc", "1,2,3", "x15", "2 db"}) {
                QTest::addRow("%s, quantity, %s", editor, text)
                    << foreign << QStringList{"dclick 0 7", "box", QStringLiteral("paste ") + text, "shows 0 7 3"}
                    << QStringList{"A0001x3@5"} << QStringLiteral("Hibás szám: \"%1\".").arg(QString::fromLatin1(text));
                QTest::addRow("%s, price, %s", editor, text)
                    << foreign << QStringList{"dclick 0 9", "box", QStringLiteral("paste ") + text, "shows 0 9 5.00"}
                    << QStringList{"A0001x3@5"} << QStringLiteral("Hibás szám: \"%1\".").arg(QString::fromLatin1(text));
            }
            QTest::addRow("%s, a number with digit groups", editor)
                << foreign << QStringList{"dclick 0 9", "paste 1 234,5", "enter"} << QStringList{"A0001x3@1234.5"} << QString();
        }
        QTest::newRow("with the context menu")
            << false << QStringList{"dclick 0 7", "box", "menupaste 1,2,3", "shows 0 7 3"} << QStringList{"A0001x3@5"}
            << "Hibás szám: \"1,2,3\".";
        QTest::newRow("into an open cell")
            << false << QStringList{"click 0 7", "type 4", "box", "paste x", "shows 0 7 3"} << QStringList{"A0001x3@5"}
            << "Hibás szám: \"4x\".";
    }

    void pastedTextIsJudgedWhole()
    {
        QFETCH(bool, foreign);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, items);
        QFETCH(QString, told);

        Shop shop;
        ui::Dialogs::unscript();
        QStringList shown;
        shop.newInvoice(foreign, QStringList{"pick A0001", "click 0 1", "type 3", "enter", "type 5", "enter"} + steps, {},
                        &shown);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown, told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(storedItems(foreign ? QStringLiteral("mktet_deviza") : QStringLiteral("mktet"), kKod), items);
    }
};

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestItemGrid test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_itemgrid.moc"
