// import DIR --rows N: the legacy import of a generated 1.0.4 customer table (dBase IV, code
// page 852, a memo field) and a 2.0.0 product table (dBase 7), with the working box and the
// message strip as the commands show them.

#include "commands.h"

#include "support/dbffixture.h"

#include "db/connection.h"
#include "shell/legacyimport.h"
#include "shell/tdolgozom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>

#include <cstdio>

namespace {

using dbffixture::Column;
using dbffixture::Level;

// The accented town and customer names are cycled by i % 8, so each table holds letters outside
// plain ASCII.
const char* const kTowns[] = {"Győr", "Pécs", "Szőreg", "Újszász", "Kiskőrös", "Érd", "Ózd", "Sárvár"};
const char* const kNames[] = {"Árvíztűrő", "Tükörfúrógép", "Kovács", "Szűcs", "Öreg", "Ürmös", "Bőrös", "Lőrinc"};

dbffixture::Table customers(int rows)
{
    dbffixture::Table t;
    t.columns = {{"KOD", 'C', 5}, {"NEV1", 'C', 40}, {"NEV2", 'C', 40}, {"IRSZAM", 'C', 4}, {"TAVOLSAG", 'N', 5},
                 {"VAROS", 'C', 20}, {"SZAMLASZAM", 'C', 30}, {"TELEFON", 'C', 15}, {"TELEFAX", 'C', 15},
                 {"INFORMACIO", 'M'}, {"FIZMOD", 'C', 10}, {"ATUT_HAT", 'N', 3}, {"KEDVEZMENY", 'N', 2}};
    t.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const QString name = QString::fromUtf8(kNames[i % 8]) + QStringLiteral(" és Társa %1 Kft.").arg(i);
        // KOD is i % 100000 padded to five digits (42 gives "00042"), so codes repeat once the
        // rows pass 100000; every tenth row has a memo, the rest a null one.
        t.rows.append({QString::number(i % 100000).rightJustified(5, QLatin1Char('0')), name,
                       QStringLiteral("Fő utca %1.").arg(i % 200), QString::number(1000 + i % 9000), i % 300,
                       QString::fromUtf8(kTowns[i % 8]), QStringLiteral("11700000-%1").arg(i, 8, 10, QLatin1Char('0')),
                       QStringLiteral("06-1-%1").arg(i % 1000000), QStringLiteral("06-1-%1").arg((i * 7) % 1000000),
                       i % 10 == 0 ? QVariant(QStringLiteral("Megjegyzés a(z) %1. ügyfélhez: határidőre fizet.").arg(i)) : QVariant(),
                       i % 2 ? QStringLiteral("átutalás") : QStringLiteral("készpénz"), i % 60, i % 20});
    }
    return t;
}

dbffixture::Table products(int rows)
{
    dbffixture::Table t;
    // The products are written at Level::Seven, while the customers keep the table's default
    // level.
    t.level = Level::Seven;
    t.columns = {{"KOD", 'C', 5}, {"NEV", 'C', 60}, {"INFORMACIO", 'M'}, {"AFA", 'I'}, {"KESZLET", 'N', 10, 2},
                 {"BESZAR", 'N', 12, 2}, {"ELADAR", 'N', 12, 2}, {"ITJSZTJ", 'C', 12}, {"MEGYSEG", 'C', 5},
                 {"OKESZLET", 'N', 10, 2}, {"SZAM", 'O'}, {"ERTEK", 'O'}, {"OERTEK", 'O'}, {"EGYSEGAR", 'O'},
                 {"MAXBESZAR", 'O'}, {"UTBESZAR", 'O'}};
    t.rows.reserve(rows);
    for (int i = 0; i < rows; ++i)
        t.rows.append({QString::number(i % 100000).rightJustified(5, QLatin1Char('0')),
                       QString::fromUtf8(kNames[i % 8]) + QStringLiteral(" termék %1").arg(i),
                       i % 20 == 0 ? QVariant(QStringLiteral("Leírás %1").arg(i)) : QVariant(), i % 3 ? 27 : 5,
                       (i % 40) / 4.0, 100.0 + i % 1000, 150.5 + i % 1000, QStringLiteral("8205"), QStringLiteral("db"),
                       (i % 30) / 2.0, double(i % 17), 1.0 * i, 2.0 * i, 10.0 + i % 100, 120.0, 110.0});
    return t;
}

bool prepareDir(const QString& dir)
{
    // The database is created only when the file is missing: directory, dist copy, schema, then
    // seed, in that order because the seed fills the schema's tables.
    const QString root = QDir(dir).absolutePath();
    const QString database = root + QLatin1Char('/') + QString::fromLatin1(bench::kDatabase);
    if (!QFileInfo::exists(database)) {
        if (!QDir().mkpath(root) || !bench::copyDist(root)
            || !bench::runSqlite(database, bench::distDir() + QStringLiteral("/schema.sql"))
            || !bench::runSqlite(database, bench::distDir() + QStringLiteral("/seed.sql")))
            return false;
    }
    return bench::enterWorkDir(root);
}

// Runs one command; prints and returns its rows per second (0 when it failed).
double timeImport(const char* what, shell::legacy::Command command, shell::legacy::Progress* progress,
                  const QString& table)
{
    QElapsedTimer timer;
    timer.start();
    // The rows come from the import's own count, the table count below from the database, so the
    // printed line shows both.
    const int rows = shell::legacy::run(command, QDir::currentPath(), progress);
    // At least 1 ms keeps the rate finite: 100000 rows in 1600 ms give 62500 rows/s.
    const qint64 ms = qMax<qint64>(1, timer.elapsed());
    QSqlQuery count = db::Connection::query(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    count.next();
    const double perSecond = rows * 1000.0 / ms;
    std::printf("import %s: %d rows in %lld ms, %.0f rows/s (%s now holds %d rows)\n", what, rows, ms, perSecond,
                qPrintable(table), count.value(0).toInt());
    return perSecond;
}

int runImport(const QStringList& args)
{
    QString dir;
    int rows = 100000;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows")) {
            bool ok = false;
            // A missing value leaves ok false; a value out of 1 to 2000000 is refused as well,
            // both with exit code 2.
            rows = i + 1 < args.size() ? args.at(++i).toInt(&ok) : 0;
            if (!ok || rows < 1 || rows > 2000000) {
                std::fprintf(stderr, "import: --rows needs a number from 1 to 2000000\n");
                return 2;
            }
        } else if (dir.isEmpty()) {
            dir = args.at(i);
        } else {
            std::fprintf(stderr, "import: unexpected argument %s\n", qPrintable(args.at(i)));
            return 2;
        }
    }
    if (dir.isEmpty()) {
        std::fprintf(stderr, "usage: szamlazo-bench import DIR [--rows 100000]\n");
        return 2;
    }
    if (!prepareDir(dir))
        return 1;

    // Five products for each customer: the default 100000 rows give 500000 products.
    const int items = rows * 5;
    QElapsedTimer timer;
    timer.start();
    // The paths are relative; prepareDir made the working directory current, so the source folders
    // are made inside it.
    QDir().mkpath(QStringLiteral("forras"));
    QDir().mkpath(QStringLiteral("forras_fp_szamla200"));
    dbffixture::write(QStringLiteral("forras/ugyfelek.dbf"), customers(rows));
    dbffixture::write(QStringLiteral("forras_fp_szamla200/cikktorzs.dbf"), products(items));
    std::printf("import: wrote %d customers (dBase IV) and %d products (dBase 7) in %lld ms\n", rows, items,
                timer.elapsed());

    Tdolgozom box;
    QLabel strip;
    // Customers report their progress through the working box, products through the message strip.
    const auto boxProgress = shell::legacy::workingBox();
    const auto stripProgress = shell::legacy::messageStrip(&strip);
    const double customerRate = timeImport("customers 1.0.4", shell::legacy::Command::Customers104, boxProgress.get(),
                                           QStringLiteral("ugyfelek"));
    const double productRate = timeImport("products 2.0.0", shell::legacy::Command::Products200, stripProgress.get(),
                                          QStringLiteral("cikktorzs"));
    // Both rates must reach 50000 rows/s; the exit code is 0 whether or not the target is met.
    std::printf("import: peak RSS %.0f MB; target 50000 rows/s each: %s\n", bench::peakRssMb(),
                customerRate >= 50000 && productRate >= 50000 ? "met" : "NOT MET");
    return 0;
}

const bool registered = bench::registerCommand("import", "DIR [--rows 100000]  (customers: N, products: 5N)", runImport);

} // namespace
