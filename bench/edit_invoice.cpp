// edit-invoice DIR: an 80-item forint invoice loaded into the work file, totalled and saved back,
// through the register and its editor, as a modification of the invoice does it.

#include "commands.h"

#include "db/connection.h"
#include "db/statement.h"
#include "invoicing/teladasok.h"
#include "invoicing/tszamlaimp1.h"
#include "shell/globals.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// The invoice lies in the latest year of the data, far above its numbers.
QString kInvoice;

// An open invoice of 80 items, made once in the seeded database from its first products.
void ensureInvoice()
{
    // The year is the largest four-character prefix among the header codes that sort below '9';
    // 2024 stands in when mszkifej has no such row. With year "2023" the invoice becomes
    // "2023-99080".
    QSqlQuery years = db::Connection::query(QStringLiteral("SELECT max(substr(KOD,1,4)) FROM mszkifej WHERE KOD < '9'"));
    const QString year = years.next() && !years.value(0).isNull() ? years.value(0).toString() : QStringLiteral("2024");
    kInvoice = year + QStringLiteral("-99080");
    QSqlQuery have = db::Connection::query(QStringLiteral("SELECT count(*) FROM mktet WHERE KOD=?"), {kInvoice});
    have.next();
    // An invoice with exactly 80 items is kept from an earlier run; any other count, including 0,
    // means the header and items are deleted and made again.
    if (have.value(0).toInt() == 80)
        return;
    db::Transaction transaction;
    db::Connection::exec(QStringLiteral("DELETE FROM mktet WHERE KOD=?"), {kInvoice});
    db::Connection::exec(QStringLiteral("DELETE FROM mszkifej WHERE KOD=?"), {kInvoice});
    db::Connection::exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVKOD, FIZMOD, DATUM, TELJ_DAT, FIZ_HAT, kod_hosszu, LEZARVA) "
                                        "VALUES (?, '00001', 'Átutalás', ?, ?, ?, ?, '')"),
                         {kInvoice, year + QStringLiteral("-12-01"), year + QStringLiteral("-12-01"), year + QStringLiteral("-12-09"),
                          kInvoice + QStringLiteral("/BSZ")});
    // The first 80 products by id become the items, so the same seeded database gives the same
    // invoice each time.
    QSqlQuery products = db::Connection::query(QStringLiteral("SELECT KOD, NEV, AFA, MEGYSEG, ELADAR, ITJSZTJ FROM cikktorzs "
                                                              "ORDER BY id LIMIT 80"));
    int n = 0;
    while (products.next()) {
        db::Connection::exec(QStringLiteral("INSERT INTO mktet (KOD, CIKKSZAM, NEV, AFA, MEGYSEG, EGYSEGAR, ITJ, KESZLET, DATUM) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {kInvoice, products.value(0), products.value(1), products.value(2).toString().toInt(),
                              products.value(3), products.value(4), products.value(5), 1 + (n++ % 7),
                              year + QStringLiteral("-12-01")});
    }
    transaction.commit();
    // The check comes after the commit, so a short invoice stays in the database; its count is not
    // 80, so the next run deletes and rebuilds it.
    if (n != 80)
        throw std::runtime_error("the seeded database has fewer than 80 products");
}

// Takes microseconds and returns milliseconds: the two middle values of the sorted list are
// averaged, e.g. with 20 entries indexes 9 and 10, 4000 and 4200 µs give 8200 / 2000 = 4.1 ms.
double medianMs(QList<qint64> micros)
{
    std::sort(micros.begin(), micros.end());
    return (micros.at(micros.size() / 2 - 1) + micros.at(micros.size() / 2)) / 2000.0;
}

// The floor of one cycle: the same reads and writes straight through SQLite on the same connection
// (the items read, then in one transaction the header's totals updated and the items replaced
// through one prepared statement), with nothing of the windows or the work file.
qint64 floorCycle(qint64 headerId)
{
    QElapsedTimer timer;
    timer.start();
    // The rows are read in their own block, so the statement is done with before the writes begin.
    QVector<QVariantList> rows;
    {
        db::Statement items(QStringLiteral("SELECT KOD, NEV, ITJ, AFA, AVKOD, CIKKSZAM, EGYSEGAR, MEGYSEG, KESZLET, DATUM "
                                           "FROM mktet WHERE KOD = ? ORDER BY id"),
                            {kInvoice});
        while (items.next()) {
            QVariantList row;
            for (int c = 0; c < 10; ++c)
                row << items.value(c);
            rows << row;
        }
    }
    double net = 0;
    // Columns 6 and 8 are EGYSEGAR and KESZLET in the select above; net is their product summed
    // over the items.
    for (const QVariantList& row : rows)
        net += row.at(6).toDouble() * row.at(8).toDouble();
    db::Transaction transaction;
    db::Connection::exec(QStringLiteral("UPDATE mszkifej SET SZAMLFT = ? WHERE id = ?"), {net, headerId});
    db::Connection::exec(QStringLiteral("DELETE FROM mktet WHERE KOD = ?"), {kInvoice});
    db::Command insert(QStringLiteral("INSERT INTO mktet (KOD, NEV, ITJ, AFA, AVKOD, CIKKSZAM, EGYSEGAR, MEGYSEG, KESZLET, DATUM) "
                                      "VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (const QVariantList& row : rows)
        insert.exec(row);
    transaction.commit();
    // Returns microseconds, the same unit as the timed cycles, so medianMs treats both alike.
    return timer.nsecsElapsed() / 1000;
}

int runEditInvoice(const QStringList& args)
{
    // Exit code 2 marks a usage error and 1 a failed working directory, as in the other
    // subcommands.
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: szamlazo-bench edit-invoice DIR\n");
        return 2;
    }
    if (!bench::enterWorkDir(args.at(0)))
        return 1;
    Tfomenu::ujmezokkesziteseClick();
    ui::Dialogs::script();              // no dialog may stop the timing
    ensureInvoice();
    // The register works in the invoice's year, the first four characters of kInvoice.
    shell::globals().current_year = kInvoice.left(4);

    Teladasok reg;
    // In place of showing the editor, the register hands it to this callback, which totals the
    // items and then saves, so each cycle runs without a window waiting for input.
    reg.showEditor = [](Tszamlaimp1& editor) {
        editor.BBTmennyiClick();
        editor.BitBtn1Click();
    };
    QList<qint64> times;
    for (int cycle = 0; cycle < 20; ++cycle) {
        // The register's table is positioned on the invoice before each cycle, outside the timed
        // part.
        if (!reg.Table1->locateExact(QStringLiteral("KOD"), kInvoice))
            throw std::runtime_error("the 80-item invoice is missing");
        QElapsedTimer timer;
        timer.start();
        reg.BitBtn4Click();
        times << timer.nsecsElapsed() / 1000;
    }
    // The items are counted and summed after all 20 cycles, so the printed figures show what the
    // saves left behind.
    QSqlQuery items = db::Connection::query(QStringLiteral("SELECT count(*), sum(KESZLET*EGYSEGAR) FROM mktet WHERE KOD=?"), {kInvoice});
    items.next();
    const int count = items.value(0).toInt();
    const double net = items.value(1).toDouble();
    QSqlQuery header = db::Connection::query(QStringLiteral("SELECT id FROM mszkifej WHERE KOD=?"), {kInvoice});
    header.next();
    const qint64 headerId = header.value(0).toLongLong();
    // The floor runs after the real cycles, on the same invoice and header row.
    QList<qint64> floor;
    for (int cycle = 0; cycle < 20; ++cycle)
        floor << floorCycle(headerId);
    // times is sorted here for first and last, the fastest and slowest; medianMs sorts its own
    // copy.
    std::sort(times.begin(), times.end());
    const double median = medianMs(times);
    const double floorMedian = medianMs(floor);
    std::printf("edit-invoice: 20 cycles of load, totals and save of %d items (net %.2f)\n", count, net);
    std::printf("%.1f ms median (fastest %.1f ms, slowest %.1f ms)\n", median, times.first() / 1000.0, times.last() / 1000.0);
    std::printf("floor, the same reads and writes straight through SQLite: %.1f ms median; the path is %.1f ms (%.1fx) above it\n",
                floorMedian, median - floorMedian, median / floorMedian);
    std::printf("target: < 50 ms median: %s\n", median < 50 ? "met" : "NOT MET");
    return 0;
}

const bool registered = bench::registerCommand("edit-invoice", "DIR", runEditInvoice);

} // namespace
