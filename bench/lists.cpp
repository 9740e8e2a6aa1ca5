// lists DIR [--year YYYY]: the forint issued-invoice list and the customer and product turnover
// reports over one year, run through their windows as the main window runs them (period, rows,
// figures, pages) and written to PDF; each against sqlite3 summing the same rows.

#include "commands.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "report/report.h"
#include "reports/bandedreport.h"
#include "reports/tfpszamlaknyom.h"
#include "reports/tftermekek_forgalma.h"
#include "reports/tfvevok_forgalma.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/registry.h"
#include "shell/tdatumtolig.h"
#include "ui/application.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlQuery>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Pages per second that the issued-invoice list has to reach.
constexpr int kListPagesPerSecond = 100;   // the issued-invoice list
// Milliseconds within which each turnover report has to finish, counted from opening its window.
constexpr qint64 kReportMs = 2000;         // each turnover report, the whole run

struct Run {
    int pages = 0;
    qint64 ms = 0;
    // Measured when the report is handed to the preview, before its pages are prepared.
    qint64 rowsMs = 0;      // until the report was ready to prepare: period, rows, figures
    qint64 pdfMs = 0;
    // Set only when the preview was reached, so a window that closes without a report leaves it
    // false.
    bool ok = false;
};

// One list or report from its window to a PDF file.
Run runWindow(const std::function<QDialog*()>& create, const QString& pdf)
{
    Run run;
    QElapsedTimer timer;
    // The preview is replaced by a callback that prepares the pages and writes the PDF, timing
    // each step on the same timer the whole run uses.
    reports::setListPreview([&run, &timer, pdf](const report::Report& r, QWidget*) {
        run.rowsMs = timer.elapsed();
        const QList<report::Page> pages = r.prepare();
        const qint64 prepared = timer.elapsed();
        report::writePdf(pages, pdf);
        run.pdfMs = timer.elapsed() - prepared;
        run.pages = int(pages.size());
        run.ok = true;
    });
    // The timer starts before the window is built, so every figure includes building the window.
    timer.start();
    {
        // The window is destroyed at the end of this block, before the total is read, so its
        // teardown is counted too.
        std::unique_ptr<QDialog> window(create());
        window->exec();
    }
    run.ms = std::max<qint64>(timer.elapsed(), 1);
    // The callback holds references to run and timer, locals of this call, so it is removed before
    // they go away.
    reports::setListPreview({});
    return run;
}

int runLists(const QStringList& args)
{
    QString dir;
    QString year;
    // An argument that fits neither --year YYYY nor DIR clears dir, so for instance "DIR extra"
    // ends in the usage message.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--year") && i + 1 < args.size())
            year = args.at(++i);
        else if (dir.isEmpty() && !args.at(i).startsWith(QLatin1String("--")))
            dir = args.at(i);
        else
            dir.clear();
    }
    if (dir.isEmpty()) {
        std::fprintf(stderr, "usage: szamlazo-bench lists DIR [--year YYYY]\n");
        return 2;
    }
    if (!bench::enterWorkDir(dir))
        return 1;
    if (year.isEmpty()) {
        // Without --year, the year of the latest DATUM is taken.
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT substr(max(DATUM), 1, 4) FROM mszkifej"));
        year = q.next() ? q.value(0).toString() : QString();
    }
    // An empty table gives an empty or null year, which fails this length check.
    if (year.size() != 4) {
        std::fprintf(stderr, "lists: no year to list\n");
        return 1;
    }

    // Issuer and title values are set up for the printed pages; the footer line joins title and
    // version with a space.
    auto& g = shell::globals();
    db::Dataset settings(QStringLiteral("system"));
    settings.open();
    g.issuer_name = settings.text(QStringLiteral("TULAJDONOS"));
    g.issuer_street = settings.text(QStringLiteral("CIM"));
    g.program_title = QStringLiteral("Számlázó program");
    g.program_version_text = shell::programVersion() + QStringLiteral(" Online");
    g.print_footer_line = g.program_title + QStringLiteral(" ") + g.program_version_text;
    settings.close();
    // the columns start-up adds to the customers
    for (const char* column : {"ertek", "brutto_ertek"}) {
        try {
            db::Connection::exec(QStringLiteral("ALTER TABLE ugyfelek ADD COLUMN %1 decimal(10,2);").arg(QString::fromLatin1(column)));
        } catch (const std::exception&) {
            // there already
        }
    }
    // The schema cache is cleared after the columns are added, so later reads of ugyfelek see
    // them.
    db::Connection::clearSchemaCache();

    // the query-period dialog, holding the year
    Tdatumtolig period;
    // The period fields take dotted dates, e.g. "2023.01.01" to "2023.12.31"; the customer code
    // field is left empty.
    period.findChild<QLineEdit*>(QStringLiteral("Datumtol"))->setText(year + QStringLiteral(".01.01"));
    period.findChild<QLineEdit*>(QStringLiteral("Datumig"))->setText(year + QStringLiteral(".12.31"));
    period.findChild<QLineEdit*>(QStringLiteral("Ed_avkod"))->clear();
    // The windows find the period dialog under this name; it is unregistered again before the
    // dialog goes away.
    shell::setInstance(QStringLiteral("Tdatumtolig"), &period);

    const QString from = year + QStringLiteral("-01-01");
    const QString to = year + QStringLiteral("-12-31");
    const QString database = QFileInfo(QString::fromLatin1(bench::kDatabase)).absoluteFilePath();
    // The foreign-currency rows are compared with dotted dates as text, the forint rows through
    // date() against dashed dates.
    const QString foreignWhere = QStringLiteral(" WHERE DATUM BETWEEN '%1.01.01' AND '%1.12.31'").arg(year);
    const QString forintWhere = QStringLiteral(" WHERE date(DATUM) BETWEEN '%1' AND '%2'").arg(from, to);
    auto grouped = [&](const char* column) {
        const QString c = QString::fromLatin1(column);
        // The gross sum adds the VAT percentage to each line: AFA 27, price 100, quantity 2 give
        // 1.27 × 200 = 254.
        const QString sums = QStringLiteral("sum(KESZLET), sum(KESZLET * EGYSEGAR), sum((1 + ifnull(AFA, 0) / 100.0) * EGYSEGAR * KESZLET)");
        return QStringLiteral("SELECT %1, %2 FROM mktet%3 GROUP BY %1; SELECT %1, %2 FROM mktet_deviza%4 GROUP BY %1;")
            .arg(c, sums, forintWhere, foreignWhere);
    };

    struct Item {
        const char* name;
        std::function<QDialog*()> create;
        QString sql;
        bool list;
    };
    // list marks the one item judged in pages per second; the other two are judged on their total
    // time.
    const Item items[] = {
        {"issued forint invoices", [] { return new Tfpszamlaknyom; },
         QStringLiteral("SELECT count(*), sum(MINDOSSZESEN), sum(AFA_ERTEK), sum(SZAMLFT) FROM mszkifej WHERE DATUM BETWEEN '%1' AND '%2';")
             .arg(from, to),
         true},
        {"customer turnover", [] { return new Tfvevok_forgalma; }, grouped("AVKOD"), false},
        {"product turnover", [] { return new Tftermekek_forgalma; }, grouped("CIKKSZAM"), false},
    };
    int failed = 0;
    std::printf("lists: year %s\n", qPrintable(year));
    for (const Item& item : items) {
        // Spaces in the name become dashes: "customer turnover" writes lists-customer-turnover.pdf
        // in the working directory.
        const QString pdf = QFileInfo(QStringLiteral("lists-%1.pdf").arg(QString::fromLatin1(item.name).replace(QLatin1Char(' '), QLatin1Char('-'))))
                                .absoluteFilePath();
        const Run run = runWindow(item.create, pdf);
        // The sqlite3 timing runs even for a window that failed, before its failure is reported.
        const qint64 sqlite = bench::timeSqlite3(database, item.sql);
        if (!run.ok) {
            std::printf("  %-24s failed\n", item.name);
            ++failed;
            continue;
        }
        const double pagesPerSecond = run.pages * 1000.0 / run.ms;
        // A failed sqlite3 run (-1) or a 0 ms one gives a ratio of 0 rather than a division.
        const double ratio = sqlite > 0 ? double(run.ms) / std::max<qint64>(sqlite, 1) : 0;
        const bool met = item.list ? pagesPerSecond >= kListPagesPerSecond : run.ms < kReportMs;
        const double rowsRatio = sqlite > 0 ? double(run.rowsMs) / std::max<qint64>(sqlite, 1) : 0;
        std::printf("  %-24s %5d pages in %6lld ms (rows and figures %lld ms, PDF %lld ms), %.1f pages/s;\n"
                    "  %-24s sqlite3 %lld ms: the whole run %.1fx, rows and figures %.1fx  (target %s: %s)\n",
                    item.name, run.pages, run.ms, run.rowsMs, run.pdfMs, pagesPerSecond, "", sqlite, ratio, rowsRatio,
                    qPrintable(item.list ? QStringLiteral(">= %1 pages/s").arg(kListPagesPerSecond)
                                         : QStringLiteral("the whole run < %1 s").arg(kReportMs / 1000)),
                    met ? "met" : "missed");
    }
    shell::setInstance(QStringLiteral("Tdatumtolig"), nullptr);
    // The exit code is 1 when any window failed to reach its preview, whatever the targets show.
    return failed ? 1 : 0;
}

const bool registered = bench::registerCommand("lists", "DIR [--year YYYY]", runLists);

} // namespace
