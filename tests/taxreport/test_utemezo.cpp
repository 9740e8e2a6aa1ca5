#include "support/online_fixtures.h"
#include "support/standin_authority.h"
#include "support/workdir.h"

#include "db/dataset.h"
#include "shell/globals.h"
#include "shell/navonline.h"
#include "shell/registry.h"
#include "taxreport/registerwindows.h"
#include "taxreport/tnavonline_utemezo.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QHeaderView>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using Operation = StandinAuthority::Operation;

namespace {

// The column name is spliced in with arg(), while the key is bound as a parameter.
QString rowText(const WorkDir& dir, const QString& key, const QString& column)
{
    return dir.scalar(QStringLiteral("SELECT %1 FROM nav_online_szamlak WHERE szamlaszam = ?").arg(column), {key}).toString();
}

// Operations received after index before, as ints so they compare with the QList<int> test
// columns.
QList<int> operationsSince(const StandinAuthority& authority, int before)
{
    QList<int> ops;
    for (const auto& r : authority.received().mid(before))
        ops << int(r.operation);
    return ops;
}

const QString kKey = QStringLiteral("2019-00001/BSZ");

} // namespace

// Holds its own authority rather than using the online fixture base, and resets shell::globals
// before each test.
class TestUtemezo : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinAuthority> authority;

    // The forint invoice's report row: "sent" goes through the send operation and is left
    // processing (it has a transaction id); "new" is a valid row that was never submitted.
    void prepare(const WorkDir& dir, const QString& row)
    {
        fixtures::insertForintInvoice(dir);
        fixtures::insertTechnicalUser(dir, authority->technicalUser());
        // A real submission answered PROCESSING, so the row holds a transaction id and
        // "Feldolgozás alatt"; the status is then cleared so the test sets its own.
        if (row == QLatin1String("sent")) {
            authority->setInvoiceStatus(QStringLiteral("PROCESSING"));
            QCOMPARE(shell::nav_online_bekuldes(QStringLiteral("2019-00001"), QStringLiteral("BSZ"), QString()),
                     QStringLiteral("Feldolgozás alatt"));
            authority->setInvoiceStatus(QString());
        } else {
            // The row a close would leave if it never reached the authority: valid, with no
            // counter or transaction id.
            dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, szamla_valid) VALUES (?, 'Valid')"), {kKey});
        }
        ui::Dialogs::clearShown();
    }

private slots:
    void initTestCase()
    {
        authority = std::make_unique<StandinAuthority>();
        QVERIFY2(authority->start(), qPrintable(authority->lastError()));
        taxreport::registerWindows();
        shell::setSendPause(20);
    }

    void init()
    {
        // Resets semaphore and silent mode, so a visit that cleared or kept them does not affect
        // the next test.
        shell::globals() = shell::Globals{};
        fixtures::setIssuer();
        // Errors kept in the window carry this time, as windowAndTimer checks.
        ui::Clock::fix(QDateTime(QDate(2019, 4, 29), QTime(10, 5, 9)));
        qputenv("SZAMLAZO_NAV_URL", authority->url().toUtf8());
        qputenv("SZAMLAZO_NAV_CAFILE", authority->caFile().toUtf8());
    }

    void cleanup()
    {
        ui::Clock::unfix();
        authority->setInvoiceStatus(QString());
    }

    void cleanupTestCase() { authority.reset(); }

    // One visit of the only pending report, by its state and its counter.
    void visit_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("resultKod");
        QTest::addColumn<QVariant>("counter");
        QTest::addColumn<bool>("semaphore");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("counterAfter");
        QTest::addColumn<QList<int>>("operations");
        QTest::addColumn<QString>("resultAfter");
        QTest::addColumn<bool>("pendingAfter");
        const int te = int(Operation::TokenExchange);
        const int mi = int(Operation::ManageInvoice);
        const int qs = int(Operation::QueryInvoiceStatus);
        // An empty QVariant binds NULL, which the visit counts as 0, giving 1.
        const QVariant empty;

        QTest::newRow("never submitted, 10th visit: submitted again") << "new" << "" << QVariant(9) << false << ""
            << 10 << QList<int>{te, mi} << "" << true;
        QTest::newRow("never submitted, 5th visit: only counted") << "new" << "" << QVariant(4) << false << ""
            << 5 << QList<int>{} << "" << true;
        QTest::newRow("empty counter counts as 0") << "new" << "" << empty << false << ""
            << 1 << QList<int>{} << "" << true;
        QTest::newRow("paused: counted, nothing sent") << "new" << "" << QVariant(9) << true << ""
            << 10 << QList<int>{} << "" << true;
        QTest::newRow("Hiba! without transaction id: submitted again") << "new" << "Hiba!" << QVariant(19) << false << ""
            << 20 << QList<int>{te, mi} << "Hiba!" << true;
        QTest::newRow("processing, 20th visit: queried, Rendben leaves the view") << "sent" << "Feldolgozás alatt" << QVariant(19)
            << false << "DONE" << 20 << QList<int>{qs} << "Rendben" << false;
        QTest::newRow("processing: ERROR becomes Hiba! and stays") << "sent" << "Feldolgozás alatt" << QVariant(9)
            << false << "ERROR|ERROR|Feldolgozási hiba" << 10 << QList<int>{qs} << "Hiba!" << true;
        QTest::newRow("processing, 11th visit: only counted") << "sent" << "Feldolgozás alatt" << QVariant(10)
            << false << "DONE" << 11 << QList<int>{} << "Feldolgozás alatt" << true;
        QTest::newRow("Hiba! with transaction id: never queried") << "sent" << "Hiba!" << QVariant(9) << false << "DONE"
            << 10 << QList<int>{} << "Hiba!" << true;
    }

    void visit()
    {
        QFETCH(QString, row);
        QFETCH(QString, resultKod);
        QFETCH(QVariant, counter);
        QFETCH(bool, semaphore);
        QFETCH(QString, status);
        QFETCH(int, counterAfter);
        QFETCH(QList<int>, operations);
        QFETCH(QString, resultAfter);
        QFETCH(bool, pendingAfter);
        WorkDir dir;
        prepare(dir, row);
        // Sets the state of the only row; there is no WHERE because prepare inserts just one.
        dir.exec(QStringLiteral("UPDATE nav_online_szamlak SET result_kod = ?, szamlalo = ?"), {resultKod, counter});
        const QStringList parts = status.split(QLatin1Char('|'));
        authority->setInvoiceStatus(parts.value(0), parts.value(1), parts.value(2));
        // Kept to prove that a visit without a submission leaves the transaction id as it was.
        const QString transaction = rowText(dir, kKey, QStringLiteral("tranzakction_id"));
        shell::globals().send_semaphore = semaphore;
        shell::globals().silent_mode = true;

        Tnavonline_utemezo w;
        w.exchangePauseMs = 0;
        // The window must list exactly the prepared row before the visit.
        QCOMPARE(w.Table1->recordCount(), 1);
        const int before = authority->received().size();
        w.Timer1Timer();

        QCOMPARE(rowText(dir, kKey, QStringLiteral("szamlalo")).toInt(), counterAfter);
        QCOMPARE(operationsSince(*authority, before), operations);
        // Every request the visit sent must have been accepted by the authority.
        for (const auto& r : authority->received().mid(before))
            QCOMPARE(r.verdict, QStringLiteral("OK"));
        QCOMPARE(rowText(dir, kKey, QStringLiteral("result_kod")), resultAfter);
        if (operations.contains(int(Operation::ManageInvoice)))
            QCOMPARE(rowText(dir, kKey, QStringLiteral("tranzakction_id")), authority->lastTransactionId());
        else
            QCOMPARE(rowText(dir, kKey, QStringLiteral("tranzakction_id")), transaction);
        // A report that reaches Rendben is settled and leaves the pending list; Hiba! and the
        // others stay.
        QCOMPARE(w.Table1->recordCount(), pendingAfter ? 1 : 0);
        QCOMPARE(dir.count(QStringLiteral("nav_online_szamlak")), 1);
        // a visit that acted clears both flags; a paused one leaves them
        const bool acted = counterAfter % 10 == 0 && !semaphore;
        QCOMPARE(shell::globals().send_semaphore, semaphore && !acted);
        QCOMPARE(shell::globals().silent_mode, !acted);
        QVERIFY(ui::Dialogs::shown().isEmpty());
        // The label must read the same after every visit row, acted or not.
        QCOMPARE(child<QLabel>(&w, "Lnav_szemafor")->text(), QStringLiteral("A funkció bekapcsolva."));
        QVERIFY(w.Timer1->isActive());
    }

    // Visits go through the pending reports in id order and wrap; settled and invalid rows are
    // not visited.
    void visitsInTurn()
    {
        WorkDir dir;
        const QStringList rows{"A|Valid|", "B|Valid|Rendben (figyelmeztetés)", "C|Valid|Befogadva", "D|Hibás!|",
                               "E|Valid|Elutasítva", "F|Valid|Hiba!"};
        for (const QString& r : rows) {
            const QStringList f = r.split(QLatin1Char('|'));
            dir.exec(QStringLiteral("INSERT INTO nav_online_szamlak (szamlaszam, szamla_valid, result_kod) VALUES (?, ?, ?)"),
                     {f.at(0), f.at(1), f.at(2)});
        }
        // With the semaphore set nothing is sent, so the visits only move and count.
        shell::globals().send_semaphore = true;
        Tnavonline_utemezo w;
        QCOMPARE(w.Table1->text(QStringLiteral("szamlaszam")), QStringLiteral("A"));
        QStringList visited;
        // Seven visits go A, C, F and wrap; A is counted three times, C and F twice, and unvisited
        // rows keep a NULL counter shown as "-".
        for (int i = 0; i < 7; ++i) {
            visited << w.Table1->text(QStringLiteral("szamlaszam"));
            w.Timer1Timer();
        }
        QCOMPARE(visited, (QStringList{"A", "C", "F", "A", "C", "F", "A"}));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT group_concat(szamlaszam || '=' || ifnull(szamlalo, '-'), ' ') FROM nav_online_szamlak")).toString(),
                 QStringLiteral("A=3 B=- C=2 D=- E=- F=2"));
    }

    // One report: the first online operation comes with its tenth visit.
    void tenthVisit()
    {
        WorkDir dir;
        prepare(dir, QStringLiteral("new"));
        Tnavonline_utemezo w;
        w.exchangePauseMs = 0;
        const int before = authority->received().size();
        // Visits one to nine only raise the counter from NULL to 9.
        for (int i = 1; i <= 9; ++i)
            w.Timer1Timer();
        QCOMPARE(authority->received().size(), before);
        w.Timer1Timer();
        QCOMPARE(operationsSince(*authority, before), (QList<int>{int(Operation::TokenExchange), int(Operation::ManageInvoice)}));
    }

    void windowAndTimer()
    {
        WorkDir dir;
        Tnavonline_utemezo w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Nem lezárult feladások az adóhatóság felé"));
        QCOMPARE(w.pos(), QPoint(10, 10));
        // After init reset the globals the label shows the blocked text, unlike after a visit in
        // the visit test.
        QCOMPARE(child<QLabel>(&w, "Lnav_szemafor")->text(), QStringLiteral("A funkció jelenleg blokkolva. "));
        QCOMPARE(child<QLabel>(&w, "L_processing")->text(), QStringLiteral("Jelenleg nincs beküldési tevékenység"));
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.Timer1->interval(), 5000);
        // Moving the slider to 60 must leave the interval at 5000.
        child<QSlider>(&w, "TrackBar1")->setValue(60);
        QCOMPARE(w.Timer1->interval(), 5000);

        // no pending report: the visit adds no row
        w.Timer1Timer();
        QCOMPARE(dir.count(QStringLiteral("nav_online_szamlak")), 0);
        QCOMPARE(child<QLabel>(&w, "L_processing")->text(), QStringLiteral("Jelenleg nincs beküldési tevékenység."));
        QVERIFY(w.Timer1->isActive());

        // an error ends the visit with the error dialog; the next visit comes as usual and the
        // same error is not shown again, only kept in the window with its time
        dir.exec(QStringLiteral("ALTER TABLE nav_online_szamlak RENAME TO elveszett"));
        w.Timer1Timer();
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        QVERIFY(w.Timer1->isActive());
        // The failed visit leaves the semaphore off, and the kept error starts with the fixed
        // clock's time.
        QVERIFY(!shell::globals().send_semaphore);
        QVERIFY(w.lastError().startsWith(QStringLiteral("Utolsó hiba (2019.04.29 10:05:09): ")));
        QVERIFY(w.lastError().contains(ui::Dialogs::shown().first()));
        ui::Dialogs::clearShown();
        // The same error on the next visit is not shown again.
        w.Timer1Timer();
        QVERIFY(ui::Dialogs::shown().isEmpty());
        QVERIFY(w.Timer1->isActive());
    }

    // A visit that fails, then one that succeeds: the report is retried and sent.
    void failedThenSent()
    {
        WorkDir dir;
        prepare(dir, QStringLiteral("new"));
        // A counter of 9 makes the locked visit the tenth.
        dir.exec(QStringLiteral("UPDATE nav_online_szamlak SET szamlalo = 9"));
        Tnavonline_utemezo w;
        w.exchangePauseMs = 0;
        // a locked moment: another connection holds the write lock
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(dir.file(QStringLiteral("szamla_fp_5_0_0_2018_utf8.db")));
        // A busy timeout of 0 on this connection keeps its own BEGIN EXCLUSIVE from waiting.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // The exclusive transaction holds the write lock, so the visit fails and shows one dialog.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        w.Timer1Timer();
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        QVERIFY(w.Timer1->isActive());
        QVERIFY(!w.lastError().isEmpty());
        // The query and database handle are dropped before removeDatabase, which otherwise warns
        // that the connection is still in use.
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        lock = QSqlQuery();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));

        // the counter was not raised by the failed visit: the next one is the tenth
        ui::Dialogs::clearShown();
        const int before = authority->received().size();
        // The failed visit did not raise the counter, so this one is the tenth and submits.
        w.Timer1Timer();
        QCOMPARE(operationsSince(*authority, before), (QList<int>{int(Operation::TokenExchange), int(Operation::ManageInvoice)}));
        QCOMPARE(rowText(dir, kKey, QStringLiteral("tranzakction_id")), authority->lastTransactionId());
        QVERIFY(ui::Dialogs::shown().isEmpty());
        QVERIFY(w.Timer1->isActive());
    }

    // A width the user drags on the grid's heading stays when a visit changes the cells; a column
    // the user left alone still widens to its new text.
    void draggedWidthKept_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width");
        QTest::newRow("invoice number narrower than its text") << 0 << 50;
        QTest::newRow("Valid wider than its text") << 1 << 70;
    }

    void draggedWidthKept()
    {
        QFETCH(int, column);
        QFETCH(int, width);
        WorkDir dir;
        prepare(dir, QStringLiteral("new"));
        Tnavonline_utemezo w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* view = child<QTableView>(&w, "DBGrid2");
        QHeaderView* header = view->horizontalHeader();
        // Widths before the drag, for comparing the columns not dragged.
        const QList<int> before = [&] {
            QList<int> widths;
            for (int c = 0; c < header->count(); ++c)
                widths << view->columnWidth(c);
            return widths;
        }();

        // the handle on the column's right edge dragged to the new width
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const QPoint from(edge, header->height() / 2);
        // Moves the edge by the difference between the target and current width.
        const QPoint to = from + QPoint(width - header->sectionSize(column), 0);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(header->viewport(), to);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(view->columnWidth(column), width);

        // Column 3 shows avnev; the longer name must widen it on refresh.
        const int nameColumn = 3;
        const QString name = QStringLiteral("Papíripari Kereskedelmi Kft.");
        dir.exec(QStringLiteral("UPDATE nav_online_szamlak SET avnev = ?"), {name});
        w.Timer1Timer();
        const QModelIndex cell = view->model()->index(0, nameColumn);
        QCOMPARE(cell.data().toString(), name);
        // Column 10 shows the counter, raised from NULL to 1 by this visit.
        QCOMPARE(view->model()->index(0, 10).data().toString(), QStringLiteral("1"));
        QCOMPARE(view->columnWidth(column), width);
        QVERIFY(view->columnWidth(nameColumn) > before.at(nameColumn));
        QVERIFY(view->columnWidth(nameColumn) > QFontMetrics(view->font()).horizontalAdvance(name));
        // Every other column keeps its width from before the drag.
        for (int c = 0; c < header->count(); ++c)
            if (c != column && c != nameColumn)
                QCOMPARE(view->columnWidth(c), before.at(c));
    }

    void registered()
    {
        WorkDir dir;
        // Each window name must give a QDialog through createWindow; the unique_ptr deletes it.
        for (const char* name : {"Tnavonline_utemezo", "Tfnavonline_indy_user_test", "TFnavonline_indy_diagnosztika"}) {
            std::unique_ptr<QWidget> w(shell::createWindow(QString::fromLatin1(name)));
            QVERIFY2(qobject_cast<QDialog*>(w.get()), name);
        }
    }
};

QTEST_MAIN(TestUtemezo)
#include "test_utemezo.moc"
