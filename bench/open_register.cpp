// open-register DIR: the forint invoice register of one year, opened, searched and scrolled to its end.

#include "commands.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

namespace {

int runOpenRegister(const QStringList& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: szamlazo-bench open-register DIR\n");
        return 2;
    }
    if (!bench::enterWorkDir(args.at(0)))
        return 1;

    // the middle year of the data, and an invoice from the middle of that year
    QSqlQuery years = db::Connection::query(QStringLiteral("SELECT min(substr(KOD,1,4)), max(substr(KOD,1,4)) FROM mszkifej"));
    if (!years.next() || years.value(0).isNull()) {
        std::fprintf(stderr, "open-register: mszkifej is empty\n");
        return 1;
    }
    const QString year = QString::number((years.value(0).toInt() + years.value(1).toInt()) / 2);
    const QString prefix = year + QLatin1Char('-');
    QSqlQuery inYear = db::Connection::query(QStringLiteral("SELECT count(*) FROM mszkifej WHERE KOD LIKE ?"), {prefix + QLatin1Char('%')});
    inYear.next();
    QSqlQuery middle = db::Connection::query(QStringLiteral("SELECT KOD FROM mszkifej WHERE KOD LIKE ? ORDER BY KOD LIMIT 1 OFFSET ?"),
                                             {prefix + QLatin1Char('%'), inYear.value(0).toInt() / 2});
    const QString wanted = middle.next() ? middle.value(0).toString() : QString();

    QElapsedTimer timer;
    timer.start();
    db::Dataset register_(QStringLiteral("mszkifej"));
    register_.setOrder(QStringLiteral("KOD"));
    register_.setFilter([prefix](const db::Dataset& d) { return d.text(QStringLiteral("KOD")).startsWith(prefix); });
    register_.setPrefilter(QStringLiteral("KOD"), prefix);
    register_.open();
    const bool found = register_.locateExact(QStringLiteral("KOD"), wanted);
    const QString foundName = register_.text(QStringLiteral("AVNEV1"));
    register_.last();
    const QString lastKod = register_.text(QStringLiteral("KOD"));
    const QString lastName = register_.text(QStringLiteral("AVNEV1"));
    const QDate lastDate = register_.date(QStringLiteral("DATUM"));
    const double lastTotal = register_.number(QStringLiteral("MINDOSSZESEN"));
    const qint64 elapsed = timer.elapsed();
    const int rows = register_.recordCount();
    const double rss = bench::peakRssMb();

    std::printf("year %s: located %s %s (%s), last %s %s %s %.0f Ft\n", qPrintable(year), qPrintable(wanted),
                found ? "found" : "NOT FOUND", qPrintable(foundName), qPrintable(lastKod), qPrintable(lastName),
                qPrintable(lastDate.toString(Qt::ISODate)), lastTotal);
    std::printf("open-register: %lld ms, %d rows, peak RSS %.0f MB\n", elapsed, rows, rss);

    // the same year's rows in the same order, as sqlite3 reads them through the index of the numbers
    const QString yearQuery = QStringLiteral("select * from mszkifej where KOD glob '%1*' order by KOD").arg(prefix);
    const qint64 reference = bench::timeSqlite3(QString::fromLatin1(bench::kDatabase), yearQuery);
    if (reference < 0)
        return 0;
    std::printf("sqlite3 reference (%s): %lld ms\n", qPrintable(yearQuery), reference);
    std::printf("ratio: %.2f (target <= 1.3)\n", double(elapsed) / double(std::max<qint64>(reference, 1)));
    std::printf("peak RSS target: < 150 MB\n");
    return 0;
}

const bool registered = bench::registerCommand("open-register", "DIR", runOpenRegister);

} // namespace
