// print-invoices DIR --count N: N forint invoices prepared with the compiled-in layout, as a print
// prepares them, and written to one PDF file.

#include "commands.h"

#include "db/dataset.h"
#include "invoicing/invoiceprint.h"
#include "invoicing/invoiceregister.h"
#include "report/datasource.h"
#include "report/report.h"
#include "shell/globals.h"
#include "shell/helpers.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

// The throughput the run is judged against; missing it changes only the printed verdict, and the
// exit code stays 0.
constexpr int kTarget = 200;       // pages per second

int runPrintInvoices(const QStringList& args)
{
    const std::optional<bench::DirCount> given = bench::dirAndCount("print-invoices", args);
    if (!given)
        return 2;
    const int count = given->count;
    // drawing text needs the fonts of a GUI application
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "print-invoices: szamlazo-bench must run as a QGuiApplication to draw text\n");
        return 1;
    }
    if (!bench::enterWorkDir(given->dir))
        return 1;

    db::Dataset settings(QStringLiteral("system"));
    settings.open();
    auto& g = shell::globals();
    // The print settings are copied from the system table's current row into the shared globals
    // before any layout is built.
    g.copy_count = int(settings.integer(QStringLiteral("PELDANYSZ")));
    g.sheet_printing = settings.flag(QStringLiteral("leporello"));
    // An empty AKTHO falls back to "AM".
    g.zero_vat_code = settings.text(QStringLiteral("AKTHO")).isEmpty() ? QStringLiteral("AM") : settings.text(QStringLiteral("AKTHO"));
    g.print_footer_line = QStringLiteral("Számlázó program %1 Online").arg(shell::programVersion());

    db::Dataset headers(QStringLiteral("mszkifej"));
    db::Dataset items(QStringLiteral("mktet"));
    // Items are ordered by KOD then id and tied to the header dataset by KOD. The computed item
    // values are added before items.open().
    items.setOrder(QStringLiteral("KOD;id"));
    items.setMaster(&headers, QStringLiteral("KOD"), QStringLiteral("KOD"));
    // the item values the forint register computes for every row
    invoicing::addItemValues(items, shell::Series::Forint);
    headers.open();
    items.open();
    // Fewer forint invoices than requested is an error (exit 1); the run never prints fewer than
    // asked.
    if (headers.recordCount() < count) {
        std::fprintf(stderr, "print-invoices: the database holds %d forint invoices, fewer than %d\n", headers.recordCount(), count);
        return 1;
    }
    const QString pdf = QFileInfo(QStringLiteral("print-invoices.pdf")).absoluteFilePath();

    QElapsedTimer timer;
    // The clock starts before the layout is built, so building it and binding its sources count
    // toward the time.
    timer.start();
    report::Report layout = invoicing::invoiceLayout(shell::Series::Forint);
    report::DatasetSource headerSource(headers);
    report::DatasetSource itemSource(items);
    report::DatasetSource settingsSource(settings);
    layout.setSource(QString::fromLatin1(invoicing::kHeaderSource), &headerSource);
    layout.setSource(QString::fromLatin1(invoicing::kItemSource), &itemSource);
    layout.setSource(QString::fromLatin1(invoicing::kSettingsSource), &settingsSource);

    // the print parameter row as the print stores it, held in memory here
    QStringList parameterColumns;
    // Nine columns, SOR1 to SOR9; each invoice's values are taken from its parameter map in this
    // order.
    for (int n = 1; n <= 9; ++n)
        parameterColumns << QStringLiteral("SOR%1").arg(n);

    // the last N invoices, as a print of each would prepare them
    QList<report::Page> pages;
    // The last count rows in header order: with 1000 rows and --count 10, i runs from 990 to 999.
    for (int i = headers.recordCount() - count; i < headers.recordCount(); ++i) {
        headers.moveTo(i);
        const QVariantMap row = invoicing::printParameters(shell::Series::Forint, headers, invoicing::PrintMode::Print);
        QVariantList values;
        for (const QString& column : parameterColumns)
            values << row.value(column);
        // A fresh one-row source for each invoice. It lives only for this iteration, and the next
        // setSource replaces it.
        report::RowsSource parameters(parameterColumns, {values});
        layout.setSource(QString::fromLatin1(invoicing::kParameterSource), &parameters);
        invoicing::fillInvoiceViews(layout, shell::Series::Forint, headers, settings);
        pages += layout.prepare();
    }
    // After the loop the layout is left with no pointer to the last iteration's parameter source,
    // which is already out of scope.
    layout.setSource(QString::fromLatin1(invoicing::kParameterSource), nullptr);
    // Time up to here is preparation; what writePdf adds is reported as the PDF time.
    const qint64 prepared = timer.elapsed();
    report::writePdf(pages, pdf);
    const qint64 elapsed = timer.elapsed();

    // Clamped to at least 1 ms so that a very fast run cannot divide by zero. For example, 500
    // pages in 2000 ms give 250 pages/s, which meets the target.
    const double seconds = std::max<qint64>(elapsed, 1) / 1000.0;
    std::printf("print-invoices: %d invoices, %lld pages in %lld ms (prepared in %lld ms, PDF in %lld ms), %.1f MB PDF, peak RSS %.0f MB\n",
                count, qlonglong(pages.size()), elapsed, prepared, elapsed - prepared,
                QFileInfo(pdf).size() / 1048576.0, bench::peakRssMb());
    std::printf("%s\n", qPrintable(pdf));
    const double pagesPerSecond = pages.size() / seconds;
    std::printf("%.0f pages/s (target >= %d: %s)\n", pagesPerSecond, kTarget, pagesPerSecond >= kTarget ? "met" : "missed");
    return 0;
}

const bool registered = bench::registerCommand("print-invoices", "DIR --count N", runPrintInvoices);

} // namespace
