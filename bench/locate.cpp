// locate DIR: the registers' incremental search, keystroke by keystroke, on the seeded
// customer and product registers: a code typed, a name typed, and a text that matches nothing.
// Each keystroke's time is printed as "N ms"; the target is under 16 ms for every keystroke.
// The floor of a keystroke that jumps to a row not read yet is SQLite reading the rows a grid shows around
// it; it is timed on its own, every column of 50 rows read through SQLite's C interface.
// For comparison the same keystrokes are timed once more step by step on the data layer, ordering the
// dataset by code and by name on every keystroke and locating with Dataset::locate: the search without
// its index, which the register windows do not use (not part of the target).

#include "commands.h"

#include "db/collation.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "registers/incrementalsearch.h"
#include "registers/tfugyfelek.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Register {
    const char* title;
    QString table;
    QString code;
    QString name;
    bool orderedAtCreation;     // both registers open ordered by code
};

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The text a user would type: the first characters of a value from the middle of the column's order.
QString middleValue(const Register& r, const QString& column, int maxBytes)
{
    QSqlQuery count = db::Connection::query(QStringLiteral("SELECT count(*) FROM ") + db::Connection::quoted(r.table));
    count.next();
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1 OFFSET ?")
                                            .arg(db::Connection::quoted(column), db::Connection::quoted(r.table)),
                                        {count.value(0).toInt() / 2});
    QString value = q.next() ? q.value(0).toString() : QString();
    while (value.toUtf8().size() > maxBytes)
        value.chop(1);
    return value;
}

// The keystroke steps done literally on the data layer: every keystroke orders the dataset by code, locates,
// orders by name, locates, and restores the sort mode.
bool literalSearch(db::Dataset& table, const Register& r, QString& betuk)
{
    const QByteArray typed = betuk.toUtf8();
    const int n = int(typed.size());
    table.setOrder(r.code);
    bool found = n <= 5 && table.locate(r.code, betuk);
    if (found && !table.text(r.code).toUtf8().startsWith(typed))
        found = false;
    if (!found) {
        table.setOrder(r.name + QLatin1String(" COLLATE ") + QLatin1String(db::kNameCollation));
        found = n <= 10 && table.locate(r.name, betuk);
        if (found && !table.text(r.name).toUtf8().startsWith(typed))
            found = false;
    }
    if (!found)
        betuk.clear();
    table.setOrder(r.code);
    return found;
}

// The first paint of a window: its time, and whether the window's search index existed by then.
class PaintWatch : public QObject {
public:
    PaintWatch(registers::RegisterWindow* window, const QElapsedTimer* timer) : m_window(window), m_timer(timer) {}
    bool painted = false;
    bool builtByThen = false;
    double paintMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !painted) {
            painted = true;
            paintMs = msSince(*m_timer);
            builtByThen = m_window->search()->isBuilt();
        }
        return false;
    }

private:
    registers::RegisterWindow* m_window;
    const QElapsedTimer* m_timer;
};

// The customer register window shown: the time to its first paint, and to its search index made
// after that paint.
void firstPaint()
{
    Tfugyfelek window;
    QElapsedTimer timer;
    PaintWatch watch(&window, &timer);
    window.installEventFilter(&watch);
    timer.start();
    window.show();
    while (!watch.painted && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    while (!window.search()->isBuilt() && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double readyMs = msSince(timer);
    if (!watch.painted)
        std::printf("customer register window: not painted within 10 s\n");
    else
        std::printf("customer register window: first paint %.1f ms after show (search index %s by then), index ready at %.1f ms; "
                    "target: painted before the index is made\n",
                    watch.paintMs, watch.builtByThen ? "MADE" : "not made", readyMs);
    window.hide();
}

// SQLite alone reading the 50 rows around the middle of the code order, every column as SQLite gives
// it: the best of a few runs, in ms.
double floorMs(const Register& r, const std::vector<qint64>& ordered)
{
    const std::size_t from = ordered.size() / 2 >= 25 ? ordered.size() / 2 - 25 : 0;
    QByteArray list = "[";
    for (std::size_t i = from; i < std::min(ordered.size(), from + 50); ++i)
        list += (list.size() > 1 ? "," : "") + QByteArray::number(ordered[i]);
    list += ']';
    const QByteArray sql = "SELECT rowid,* FROM " + r.table.toUtf8() + " WHERE rowid IN (SELECT value FROM json_each(?))";
    double best = -1;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db::Connection::handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return -1;
        sqlite3_bind_text(stmt, 1, list.constData(), int(list.size()), SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    sqlite3_column_int64(stmt, c);
                    break;
                case SQLITE_FLOAT:
                    sqlite3_column_double(stmt, c);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sqlite3_column_text(stmt, c);
                    sqlite3_column_bytes(stmt, c);
                }
            }
        }
        sqlite3_finalize(stmt);
        const double ms = msSince(timer);
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

struct Totals {
    double worst = 0;
    int keystrokes = 0;
    double floor = 0;
};

void typeText(const char* label, const QString& text, const std::function<bool(QString&, const QString&)>& key,
              const std::function<QString()>& current, Totals& totals)
{
    std::printf("  %s \"%s\":\n", label, qPrintable(text));
    QString betuk;
    for (const QChar c : text) {
        QElapsedTimer timer;
        timer.start();
        const bool found = key(betuk, QString(c));
        const double ms = msSince(timer);
        totals.worst = std::max(totals.worst, ms);
        ++totals.keystrokes;
        std::printf("    '%s' -> %-12s %s  %.2f ms\n", qPrintable(QString(c)), found ? "found" : "not found",
                    qPrintable(found ? current() : QStringLiteral("(emptied)")), ms);
    }
}

int runLocate(const QStringList& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: szamlazo-bench locate DIR\n");
        return 2;
    }
    if (!bench::enterWorkDir(args.at(0)))
        return 1;

    const Register registers[] = {
        {"customers (ugyfelek)", QStringLiteral("ugyfelek"), QStringLiteral("KOD"), QStringLiteral("NEV1"), true},
        {"products (cikktorzs)", QStringLiteral("cikktorzs"), QStringLiteral("KOD"), QStringLiteral("NEV"), true},
    };
    ui::Dialogs::script();              // no dialog may stop the timing
    firstPaint();
    Totals registerTotals, literalTotals;
    for (const Register& r : registers) {
        const QString code = middleValue(r, r.code, 5);
        const QString name = middleValue(r, r.name, 10);
        const QString miss = QStringLiteral("Qx");

        // the register window: the table opened at creation, the index built on activation
        db::Dataset table(r.table);
        QElapsedTimer timer;
        timer.start();
        table.open();
        if (r.orderedAtCreation)
            table.setOrder(r.code);
        const double openMs = msSince(timer);
        registers::IncrementalSearch search(&table, r.code, r.name);
        timer.start();
        search.build();
        const double buildMs = msSince(timer);
        std::printf("%s: %d rows; open %.1f ms, search index %.1f ms (on the window's activation)\n", r.title,
                    table.recordCount(), openMs, buildMs);

        auto key = [&search](QString& betuk, const QString& c) { return search.type(betuk, c, 1); };
        auto current = [&table, &r] { return table.text(r.code) + QLatin1Char(' ') + table.text(r.name); };
        // the index reproduces the order SQLite gives the dataset
        for (const bool byName : {false, true}) {
            QSqlQuery q = db::Connection::query(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2, rowid")
                                                    .arg(r.table, byName ? r.name + QLatin1String(" COLLATE ")
                                                                               + QLatin1String(db::kNameCollation)
                                                                         : r.code));
            std::vector<qint64> sqlOrder;
            while (q.next())
                sqlOrder.push_back(q.value(0).toLongLong());
            std::printf("  index in %s order = SQLite's ORDER BY: %s\n", byName ? "name" : "code",
                        sqlOrder == search.orderedIds(byName) ? "yes" : "NO");
        }
        typeText("by code", code, key, current, registerTotals);
        typeText("by name", name, key, current, registerTotals);
        typeText("no match", miss, key, current, registerTotals);

        // an edited row is posted (the index moves it to its place), then searched for; the
        // transaction is rolled back, so the bench leaves the database as it was
        {
            db::Transaction rollback;
            table.locateExact(r.code, code);
            timer.start();
            table.edit();
            table.setValue(r.name, QStringLiteral("Zz szerkesztett"));
            table.post();
            std::printf("  post of an edited name (in a transaction), index kept in place: %.2f ms\n", msSince(timer));
            typeText("after the post", QStringLiteral("Zz sz"), key, current, registerTotals);
        }

        // timed after the keystrokes, so that it does not read their rows ahead of them
        const double floor = floorMs(r, search.orderedIds(false));
        registerTotals.floor = std::max(registerTotals.floor, floor);
        std::printf("  floor of a jump: SQLite alone reading the 50 rows around a row, every column: %.2f ms\n", floor);

        // the same keystrokes on the data layer alone, done literally
        db::Dataset literal(r.table);
        literal.open();
        if (r.orderedAtCreation)
            literal.setOrder(r.code);
        std::printf("  the same on the data layer alone, without the search's index (Dataset::setOrder and Dataset::locate "
                    "per keystroke; not part of the target):\n");
        auto literalKey = [&literal, &r](QString& betuk, const QString& c) {
            betuk += c;
            return literalSearch(literal, r, betuk);
        };
        auto literalCurrent = [&literal, &r] { return literal.text(r.code) + QLatin1Char(' ') + literal.text(r.name); };
        typeText("by code", code, literalKey, literalCurrent, literalTotals);
        typeText("by name", name, literalKey, literalCurrent, literalTotals);
        typeText("no match", miss, literalKey, literalCurrent, literalTotals);
    }
    std::printf("register search: %d keystrokes, worst %.2f ms (target < 16 ms): %s; floor of a jump %.2f ms\n",
                registerTotals.keystrokes, registerTotals.worst, registerTotals.worst < 16.0 ? "met" : "NOT MET",
                registerTotals.floor);
    std::printf("data layer alone, without the index (not part of the target): %d keystrokes, worst %.2f ms\n",
                literalTotals.keystrokes, literalTotals.worst);
    std::printf("peak RSS %.0f MB\n", bench::peakRssMb());
    return 0;
}

const bool registered = bench::registerCommand("locate", "DIR", runLocate);

} // namespace
