// Every command of the main window, run on a 1366x768 screen with the toolkit's accessibility
// active: each window it opens must fit the screen with every button inside it, its grid headings
// must be readable, and every cell of every view, shown or hidden, must be readable by an
// accessibility client at any time, also while a message is up.

#include "support/workdir.h"

#include "db/connection.h"
#include "db/datasetmodel.h"
#include "invoicing/registerwindows.h"
#include "invoicing/teladasok.h"
#include "invoicing/teladasok_deviza.h"
#include "invoicing/tszamlaimp1.h"
#include "invoicing/tszamlaimp1_deviza.h"
#include "invoicing/workfilemodel.h"
#include "registers/tbevelaimp.h"
#include "registers/tfcikkimp.h"
#include "registers/tfforaktar.h"
#include "registers/tfugyfelek.h"
#include "shell/registry.h"
#include "registers/registerwindows.h"
#include "reports/registerwindows.h"
#include "shell/globals.h"
#include "shell/shellwindows.h"
#include "shell/startup.h"
#include "shell/tfomenu.h"
#include "taxreport/registerwindows.h"
#include "taxreport/tfnavonline_indy.h"
#include "taxreport/tnavonline_utemezo.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QAccessible>
#include <QtTest>
#include <QtWidgets>

namespace {

const QRect kScreen(0, 0, 1366, 768);

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Where a window breaks the rules: buttons outside the screen or cut by their parents, headings
// that do not fit their columns.
QStringList fitProblems(QWidget* window)
{
    QStringList problems;
    const QRect frame = window->frameGeometry();
    if (!kScreen.contains(frame))
        problems << QStringLiteral("%1: %2x%3 at %4,%5 is larger than the screen")
                        .arg(nameOf(window)).arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || qobject_cast<QAbstractItemView*>(button->parentWidget())
            || button->inherits("QTableCornerButton"))
            continue;
        // inside each parent up to the window, and the window inside the screen
        QRect r = button->rect();
        const QWidget* w = button;
        bool cut = false;
        while (w != window && w->parentWidget()) {
            r.translate(w->pos());
            w = w->parentWidget();
            if (!w->rect().contains(r) && !qobject_cast<const QAbstractScrollArea*>(w)
                && !(w->parentWidget() && qobject_cast<const QAbstractScrollArea*>(w->parentWidget())))
                cut = true;
        }
        const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (cut || !kScreen.contains(global))
            problems << QStringLiteral("%1: button %2 \"%3\" is cut or off the screen")
                            .arg(nameOf(window), nameOf(button), button->text());
    }
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal || !header->model() || !header->isVisibleTo(window))
            continue;
        const QFontMetrics fm(header->font());
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
            if (fm.horizontalAdvance(title) + margin > header->sectionSize(i))
                problems << QStringLiteral("%1: heading \"%2\" is clipped (%3 of %4 pixels)")
                                .arg(nameOf(window), title)
                                .arg(header->sectionSize(i))
                                .arg(fm.horizontalAdvance(title) + margin);
        }
    }
    return problems;
}

// The cells of a grid whose texts do not fit their columns, and headings that show a column's
// own name; `ownNames` lists the names a heading may show as they stand.
QStringList cellProblems(QTableView* view, const QStringList& ownNames = {})
{
    QStringList problems;
    const QString window = nameOf(view->window()) + QLatin1Char('.') + nameOf(view);
    QAbstractItemModel* model = view->model();
    const QFontMetrics fm(view->font());
    // the item delegate's text margin on each side, and the grid line
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        if (auto* m = qobject_cast<db::DatasetModel*>(model); m && !ownNames.contains(heading)
            && heading.compare(m->columns().at(c).field, Qt::CaseInsensitive) == 0)
            problems << QStringLiteral("%1: heading \"%2\" is the column's name").arg(window, heading);
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            if (fm.horizontalAdvance(text) + margin > view->columnWidth(c))
                problems << QStringLiteral("%1: \"%2\" under \"%3\" is cut (%4 of %5 pixels)")
                                .arg(window, text, heading).arg(view->columnWidth(c)).arg(fm.horizontalAdvance(text) + margin);
        }
    }
    return problems;
}

// The tooltip that the mouse resting on the grid's cell shows, empty for none.
QString tooltipOver(QTableView* view, const QModelIndex& index)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }))
        return QStringLiteral("(an earlier tooltip stays)");
    const QPoint at = view->visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    return QToolTip::text();
}

// Brings the register's tab that holds the view to the front.
void showTabOf(QWidget* view)
{
    auto* tabs = child<QTabWidget>(view->window(), "PageControl1");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(view))
            tabs->setCurrentIndex(i);
}

// Shows the register's status tab, or the editor of its first invoice, and checks its grid.
template <class Register, class Editor>
void showGrid(bool editor, const std::function<void(QTableView*)>& check)
{
    Register reg;
    if (!editor) {
        reg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reg));
        auto* view = child<QTableView>(&reg, "DBGrid4");
        showTabOf(view);
        check(view);
        return;
    }
    bool shown = false;
    reg.showEditor = [&](Editor& e) {
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        check(child<QTableView>(&e, "DBGrid1"));
        shown = true;
        e.BitBtn2Click();
    };
    QVERIFY(reg.Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00001")));
    reg.BitBtn4Click();
    QVERIFY(shown);
}

// Whether an edit shows its whole text.
QStringList editProblems(QLineEdit* edit)
{
    const QFontMetrics fm(edit->font());
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const int needed = fm.horizontalAdvance(edit->text()) + 2 * 2 + edit->textMargins().left() + edit->textMargins().right();
    if (needed > room.width())
        return {QStringLiteral("%1.%2: \"%3\" is cut (%4 of %5 pixels)")
                    .arg(nameOf(edit->window()), nameOf(edit), edit->text()).arg(room.width()).arg(needed)};
    return {};
}

// What an accessibility client reads: every cell of every view of every window.
int readEveryCell()
{
    int cells = 0;
    for (QWidget* top : QApplication::allWidgets()) {
        auto* view = qobject_cast<QAbstractItemView*>(top);
        if (!view)
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
        if (!iface || !iface->tableInterface())
            continue;
        QAccessibleTableInterface* table = iface->tableInterface();
        const int rows = std::min(table->rowCount(), 30);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (QAccessibleInterface* cell = table->cellAt(r, c)) {
                    cell->text(QAccessible::Name);
                    ++cells;
                }
    }
    return cells;
}

// The commands of the main window: its menu items and buttons, by name, without the two exits.
QList<QPair<QString, std::function<void()>>> commands(Tfomenu& window)
{
    QList<QPair<QString, std::function<void()>>> list;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                walk(a->menu());
                continue;
            }
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->objectName() == QLatin1String("MenuItem23"))
                continue;
            list << qMakePair(a->objectName(), std::function<void()>([a] { a->trigger(); }));
        }
    };
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && a->isVisible())
            walk(a->menu());
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->objectName() != QLatin1String("btn_vege"))
            list << qMakePair(b->objectName(), std::function<void()>([b] { b->click(); }));
    return list;
}

} // namespace

class TestWindowWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registers::registerWindows();
        invoicing::registerWindows();
        reports::registerWindows();
        taxreport::registerWindows();
        shell::registerShellWindows();
        shell::registerBackupAndSettingsWindows();
        QAccessible::setActive(true);
        // the connection test must not leave the machine
        qputenv("SZAMLAZO_NAV_URL", "https://127.0.0.1:9");
    }

    void everyCommandFitsAndReads()
    {
        WorkDir dir(false);
        db::Connection::open(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        dir.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, kellsound) VALUES ('2026', 'Kiállító Kft', 0)"));
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, IRSZAM, VAROS, CIM) VALUES ('00001', 'Első Vevő', '1011', 'Budapest', 'Fő utca 1.')"));
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, MEGYSEG, ELADAR) VALUES ('A0001', 'Tölgyfa polc', '27', 'db', 64000)"));
        db::Connection::close();
        ui::Clock::fix(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // "Beállítások" ends the program through the daily backup, which would close the database
        // before the script; with today's archive made already it stays open for the walk
        QDir().mkdir(dir.file(QStringLiteral("mentes")));
        dir.write(QStringLiteral("mentes/backup-A260302_qdrv41x.tar.xz"), "x");
        ui::Dialogs::script();
        // every question of the walk is answered No
        ui::Dialogs::onUnanswered([](const QString&) {});
        ui::ProcessRunner::record(true);

        Tfomenu window;
        shell::createLongLivedWindows();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList problems = fitProblems(&window);
        const QSet<QWidget*> standing = [] {
            QSet<QWidget*> s;
            for (QWidget* w : QApplication::topLevelWidgets())
                s.insert(w);
            return s;
        }();

        // the PTGSZLA work tables first, as a user makes them before the monthly export
        window.findChild<QAction*>(QStringLiteral("MenuItem41"))->trigger();
        QStringList opened;
        for (const auto& [name, run] : commands(window)) {
            // each window the command opens: checked, read, then closed
            AnyModal closer([&, name](QWidget* modal) {
                opened << name + QLatin1Char('>') + nameOf(modal);
                problems << fitProblems(modal);
                readEveryCell();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->QDialog::done(QDialog::Rejected);
                else
                    modal->hide();
            });
            // from the event loop, so that an error is reported as the program reports it
            bool done = false;
            QTimer::singleShot(0, this, [&done, run] {
                struct Finally {
                    bool& flag;
                    ~Finally() { flag = true; }
                } finally{done};
                run();
            });
            QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
            readEveryCell();
            // windows left open without a modal loop (previews)
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || standing.contains(w) || qobject_cast<QMenu*>(w))
                    continue;
                opened << name + QLatin1Char('>') + nameOf(w);
                problems << fitProblems(w);
                readEveryCell();
                w->close();
            }
            QCoreApplication::processEvents();
            readEveryCell();
        }
        // the windows opened from those windows: the entry windows of products and customers, the editors
        auto check = [&](QWidget* w) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            opened << nameOf(w);
            problems << fitProblems(w);
            readEveryCell();
        };
        {
            Tfcikkimp entry(qobject_cast<Tfforaktar*>(shell::instance(QStringLiteral("Tfforaktar"))));
            check(&entry);
        }
        {
            Tbevelaimp entry(qobject_cast<Tfugyfelek*>(shell::instance(QStringLiteral("Tfugyfelek"))));
            check(&entry);
        }
        {
            Teladasok reg;
            reg.showEditor = [&](Tszamlaimp1& editor) { check(&editor); editor.BitBtn2Click(); };
            reg.BitBtn2Click();
        }
        {
            Teladasok_deviza reg;
            reg.showEditor = [&](Tszamlaimp1_deviza& editor) { check(&editor); editor.BitBtn2Click(); };
            reg.BitBtn2Click();
        }
        qInfo() << "opened" << opened;
        QVERIFY(opened.size() > 20);
        for (const QString& p : problems)
            qWarning("%s", qPrintable(p));
        QVERIFY(problems.isEmpty());

        ui::ProcessRunner::record(false);
        ui::Dialogs::unscript();
        modalguard::watchQuestions();
        ui::Clock::unfix();
    }

    // The longest texts the program writes in its reporting grids and a customer's bank account
    // are readable whole on the laptop screen, and no grid heads a column with its bare name
    // where the program has a text of its own.
    void longestTextsReadable()
    {
        WorkDir dir(false);
        db::Connection::open(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        dir.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, kellsound) VALUES ('2026', 'Kiállító Kft', 0)"));
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, BANK) VALUES ('00001', 'Első Vevő', "
                                "'OTP Bank Nyrt. 11773016-12345678-00000000')"));
        dir.exec(QStringLiteral(
            "INSERT INTO mszkifej (KOD, kod_hosszu, AVKOD, AVNEV1, DATUM, LEZARVA, lezar_dat, siker_bek, nav_status, MINDOSSZESEN, AFA_ERTEK) VALUES "
            "('2026-00001', '2026-00001/BSZ', '00001', 'Első Vevő', '2026-03-02', 'L', '2026.03.02 18:58:59', '2026.03.02 18:59:08', "
            "'Beküldve,OK (mfr)', 12700000, 2700000),"
            "('2026-00002', '2026-00002/BSZ', '00001', 'Első Vevő', '2026-03-02', 'L', '2026.03.02 18:58:59', NULL, 'Nyomtatható', 1270, 270)"));
        dir.exec(QStringLiteral(
            "INSERT INTO mszkifej_deviza (KOD, kod_hosszu, AVKOD, AVNEV1, DATUM, DEVIZAKOD, ARFOLYAM, LEZARVA, lezar_dat, siker_bek, nav_status, "
            "MINDOSSZESEN, AFA_ERTEK, brutto_ertek_ft, afa_ertek_ft) VALUES "
            "('2026-00001', '2026-00001/DEV', '00001', 'Első Vevő', '2026-03-02', 'EUR', 400, 'L', '2026.03.02 18:58:59', "
            "'2026.03.02 18:59:08', 'Beküldve,OK (mfr)', 31750, 6750, 12700000, 2700000)"));
        // the words and times the online client stores, at their longest
        for (const QString& result : {QStringLiteral("Feldolgozás alatt"), QStringLiteral("Befogadva"), QStringLiteral("Hiba!")})
            dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, szamla_valid, crcszam, avkod, avnev, afa_ertek_ft, "
                                    "lezaras_idopontja, requestid, tranzakction_id, bekuldes_kezdete, last_result_time, result_kod, szamlalo) "
                                    "VALUES ('2026-00001/BSZ', 'Valid', '4294967295', '00001', 'Első Vevő', 2700000, "
                                    "'2026.03.02 18:58:59', 'RID902716908050', '2OTKXOXXE2AB', '2026-03-02 18:59:01', "
                                    "'2026-03-02 18:59:58', ?, 9999)"),
                     {result});
        db::Connection::close();
        ui::Dialogs::script();
        ui::Dialogs::onUnanswered([](const QString&) {});
        Tfomenu window;
        shell::createLongLivedWindows();

        QStringList problems;
        auto check = [&](QWidget* w) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            problems << fitProblems(w);
        };
        {
            Tnavonline_utemezo w;
            check(&w);
            problems << cellProblems(child<QTableView>(&w, "DBGrid2"));
        }
        {
            TFnavonline_indy w;
            check(&w);
            // the log's headings that show column names are the program's own texts
            problems << cellProblems(child<QTableView>(&w, "DBGrid2"),
                                     {"crcszam", "lezaras_idopontja", "tranzakction_id", "last_result_time", "result_kod"});
        }
        auto registerGrids = [&](QDialog* w, const QStringList& ownNames) {
            check(w);
            for (const char* grid : {"DBGrid2", "DBGrid3", "DBGrid4"}) {
                auto* view = child<QTableView>(w, grid);
                showTabOf(view);
                QVERIFY(view->model()->rowCount() > 0);
                problems << cellProblems(view, ownNames);
                // the reporting state, the status tab's last column, shows without scrolling
                if (qstrcmp(grid, "DBGrid4") == 0) {
                    const int last = view->model()->columnCount() - 1;
                    if (view->columnViewportPosition(last) + view->columnWidth(last) > view->viewport()->width())
                        problems << QStringLiteral("%1: \"%2\" lies beyond the grid's right edge")
                                        .arg(nameOf(w), view->model()->headerData(last, Qt::Horizontal).toString());
                }
            }
        };
        {
            Teladasok w;
            registerGrids(&w, {});
        }
        {
            // the currency's heading is the program's own text
            Teladasok_deviza w;
            registerGrids(&w, {"devizakod"});
        }
        {
            Tbevelaimp entry(qobject_cast<Tfugyfelek*>(shell::instance(QStringLiteral("Tfugyfelek"))));
            check(&entry);
            QCOMPARE(child<QLineEdit>(&entry, "DBEbank")->text(), QStringLiteral("OTP Bank Nyrt. 11773016-12345678-00000000"));
            problems << editProblems(child<QLineEdit>(&entry, "DBEbank"));
        }
        for (const QString& p : problems)
            qWarning("%s", qPrintable(p));
        QVERIFY(problems.isEmpty());
        ui::Dialogs::unscript();
        modalguard::watchQuestions();
    }

    // A customer's name of 90 characters in the scheduler: the window stays where it is placed,
    // every column stays inside the grid on the laptop screen, and the name is elided there with
    // its whole text in a tooltip.
    void longNameInSchedulerElided()
    {
        const QString name = QStringLiteral("Első Magyarországi Gyapjúfeldolgozó és Papíripari Kereskedelmi Korlátolt Felelősségű Társ.");
        QCOMPARE(name.size(), 90);
        WorkDir dir(false);
        db::Connection::open(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        dir.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, kellsound) VALUES ('2026', 'Kiállító Kft', 0)"));
        dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, szamla_valid, crcszam, avkod, avnev, afa_ertek_ft, "
                                "lezaras_idopontja, requestid, tranzakction_id, bekuldes_kezdete, last_result_time, result_kod, szamlalo) "
                                "VALUES ('2026-00001/BSZ', 'Valid', '4294967295', '00001', ?, 2700000, '2026.03.02 18:58:59', "
                                "'RID902716908050', '2OTKXOXXE2AB', '2026-03-02 18:59:01', '2026-03-02 18:59:58', "
                                "'Feldolgozás alatt', 9999)"),
                 {name});
        db::Connection::close();
        ui::Dialogs::script();
        ui::Dialogs::onUnanswered([](const QString&) {});
        Tfomenu window;
        shell::createLongLivedWindows();

        Tnavonline_utemezo w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.pos(), QPoint(10, 10));
        QStringList problems = fitProblems(&w);
        auto* view = child<QTableView>(&w, "DBGrid2");
        QAbstractItemModel* model = view->model();
        QCOMPARE(model->rowCount(), 1);
        for (int c = 0; c < model->columnCount(); ++c)
            if (view->columnViewportPosition(c) + view->columnWidth(c) > view->viewport()->width())
                problems << QStringLiteral("\"%1\" ends at %2, beyond the grid's %3 pixels")
                                .arg(model->headerData(c, Qt::Horizontal).toString())
                                .arg(view->columnViewportPosition(c) + view->columnWidth(c))
                                .arg(view->viewport()->width());
        for (const QString& p : problems)
            qWarning("%s", qPrintable(p));
        QVERIFY(problems.isEmpty());

        // only the name is cut; the other cells are whole
        const int nameColumn = 3;
        QCOMPARE(model->headerData(nameColumn, Qt::Horizontal).toString(), QStringLiteral("és neve"));
        const QModelIndex cell = model->index(0, nameColumn);
        QCOMPARE(cell.data().toString(), name);
        QVERIFY(view->columnWidth(nameColumn) < QFontMetrics(view->font()).horizontalAdvance(name));
        QCOMPARE(view->textElideMode(), Qt::ElideRight);
        const QStringList cut = cellProblems(view);
        QCOMPARE(cut.size(), 1);
        QVERIFY(cut.first().contains(name));

        // a whole text has no tooltip; the cut name shows whole in one
        QCOMPARE(tooltipOver(view, model->index(0, 0)), QString());
        QCOMPARE(tooltipOver(view, cell), name);
        QToolTip::hideText();
        ui::Dialogs::unscript();
        modalguard::watchQuestions();
    }

    // A text that its column cuts in a register's grid or an editor's item grid shows whole in a
    // tooltip; a text that fits shows none.
    void cutCellShowsWholeTextInTooltip_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("editor");
        QTest::newRow("forint register, status tab") << false << false;
        QTest::newRow("foreign register, status tab") << true << false;
        QTest::newRow("forint editor, items") << false << true;
        QTest::newRow("foreign editor, items") << true << true;
    }

    void cutCellShowsWholeTextInTooltip()
    {
        QFETCH(bool, foreign);
        QFETCH(bool, editor);
        const QString name = QStringLiteral("Első Magyarországi Gyapjúfeldolgozó és Papíripari Kft.");
        const QString unit = QStringLiteral("Kilogramm");
        WorkDir dir(false);
        db::Connection::open(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        dir.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, kellsound) VALUES ('2026', 'Kiállító Kft', 0)"));
        const QString suffix = foreign ? QStringLiteral("_deviza") : QString();
        dir.exec(QStringLiteral("INSERT INTO mszkifej%1 (KOD, kod_hosszu, AVKOD, AVNEV1, DATUM, MINDOSSZESEN, AFA_ERTEK) "
                                "VALUES ('2026-00001', '2026-00001/BSZ', '00001', ?, '2026-03-02', 1270, 270)").arg(suffix),
                 {name});
        dir.exec(QStringLiteral("INSERT INTO mktet%1 (KOD, CIKKSZAM, NEV, AFA, KESZLET, EGYSEGAR, MEGYSEG, DATUM) "
                                "VALUES ('2026-00001', 'A0001', 'Tölgyfa polc', '27', 1, 1000, ?, '2026-03-02')").arg(suffix),
                 {unit});
        db::Connection::close();
        ui::Dialogs::script();
        ui::Dialogs::onUnanswered([](const QString&) {});
        Tfomenu window;
        shell::createLongLivedWindows();

        const auto check = [&](QTableView* view) {
            QAbstractItemModel* model = view->model();
            const QModelIndex cut = editor ? model->index(0, invoicing::WorkFileModel::Megyseg) : model->index(0, 2);
            const QModelIndex whole = editor ? model->index(0, invoicing::WorkFileModel::Nev) : model->index(0, 0);
            const QString text = editor ? unit : name;
            QCOMPARE(cut.data().toString(), text);
            const QString cutTexts = cellProblems(view).join(QLatin1Char('|'));
            QVERIFY(cutTexts.contains(text));
            QVERIFY(!cutTexts.contains(whole.data().toString()));
            QCOMPARE(tooltipOver(view, whole), QString());
            QCOMPARE(tooltipOver(view, cut), text);
            QToolTip::hideText();
        };
        if (foreign)
            showGrid<Teladasok_deviza, Tszamlaimp1_deviza>(editor, check);
        else
            showGrid<Teladasok, Tszamlaimp1>(editor, check);
        ui::Dialogs::unscript();
        modalguard::watchQuestions();
    }

    // A new product typed in and the register left, then the PTGSZLA work tables made: while the
    // message of that command is up, an accessibility client reads every view.
    void productThenWorkTablesWithAccessibility()
    {
        WorkDir dir(false);
        db::Connection::open(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        dir.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, kellsound) VALUES ('2026', 'Kiállító Kft', 0)"));
        db::Connection::close();
        ui::Dialogs::unscript();
        Tfomenu window;
        shell::createLongLivedWindows();

        bool entered = false;
        onNextModal([&entered](QWidget* products) {
            onNextModal([&entered](QWidget* entry) {
                readEveryCell();
                child<QLineEdit>(entry, "EditNEV")->selectAll();
                QTest::keyClicks(child<QLineEdit>(entry, "EditNEV"), QStringLiteral("Polc"));
                child<QComboBox>(entry, "DBCafa")->setCurrentText(QStringLiteral("27"));
                child<QLineEdit>(entry, "Editeladar")->selectAll();
                QTest::keyClicks(child<QLineEdit>(entry, "Editeladar"), QStringLiteral("64000"));
                child<QPushButton>(entry, "btenter")->click();
                entered = true;
            });
            child<QPushButton>(products, "BitBtn1")->click();
            readEveryCell();
            child<QPushButton>(products, "button1")->click();
        });
        window.findChild<QAction*>(QStringLiteral("MenuItem5"))->trigger();
        QVERIFY(entered);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV || '|' || ELADAR FROM cikktorzs")).toString(),
                 QStringLiteral("Polc|64000.0"));

        int cells = -1;
        onNextModal([&cells](QWidget* message) {
            cells = readEveryCell();
            message->close();
        });
        QTimer::singleShot(0, &window, [&window] { window.findChild<QAction*>(QStringLiteral("MenuItem41"))->trigger(); });
        QTRY_VERIFY(cells >= 0);
        QVERIFY(cells > 0);
        readEveryCell();
    }
};

int main(int argc, char** argv)
{
    // a laptop screen of 1366x768 at the default font
    QTemporaryDir config;
    QFile file(config.filePath(QStringLiteral("screen.json")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.fileName()).toLocal8Bit());
    ui::Application app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestWindowWalk test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowwalk.moc"
