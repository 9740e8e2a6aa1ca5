// exports DIR: the audit export of a year and the PTGSZLAH export of a month, each run through its
// window as the user starts it, against sqlite3 reading the same rows.

#include "commands.h"

#include "db/connection.h"
#include "shell/globals.h"
#include "shell/tfomenu.h"
#include "taxreport/ptgszlahexport.h"
#include "taxreport/tfnav_ptgszlah_export.h"
#include "taxreport/tnav_export.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

// Returns the first column of the first row as an int, or 0 when the query gives no row.
int scalar(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = db::Connection::query(sql, values);
    return q.next() ? q.value(0).toInt() : 0;
}

// The window's own messages; true when the last one is the expected completion message.
bool finishedWith(const QString& expected, const char* name)
{
    // The messages are cleared once read, so the next export is judged only by what it shows
    // itself.
    const QStringList shown = ui::Dialogs::shown();
    ui::Dialogs::clearShown();
    if (!shown.isEmpty() && shown.last() == expected)
        return true;
    std::fprintf(stderr, "%s did not finish: %s\n", name, qPrintable(shown.join(QStringLiteral(" | "))));
    return false;
}

void compare(const char* name, qint64 elapsed, const QString& sql)
{
    const qint64 reference = bench::timeSqlite3(QString::fromLatin1(bench::kDatabase), sql);
    // A negative reference means sqlite3 failed; the comparison is skipped and nothing is printed.
    if (reference < 0)
        return;
    std::printf("%s sqlite3 reference: %lld ms\n", name, reference);
    // The reference is raised to at least 1 ms so a 0 ms sqlite3 run gives no division by zero:
    // 300 ms against 0 ms prints 300.00.
    std::printf("%s ratio: %.2f\n", name, double(elapsed) / double(std::max<qint64>(reference, 1)));
}

int runExports(const QStringList& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: szamlazo-bench exports DIR\n");
        return 2;
    }
    if (!bench::enterWorkDir(args.at(0)))
        return 1;
    Tfomenu::ujmezokkesziteseClick();
    taxreport::ptgszlah::createTables();
    ui::Dialogs::script();              // messages are recorded, no dialog stops the timing

    // the middle year of the forint invoices, and its middle month
    QSqlQuery years = db::Connection::query(QStringLiteral("SELECT min(substr(DATUM,1,4)), max(substr(DATUM,1,4)) FROM mszkifej"));
    // min() over an empty table gives one row holding NULL, which is what the isNull test catches.
    if (!years.next() || years.value(0).isNull()) {
        std::fprintf(stderr, "exports: mszkifej is empty\n");
        return 1;
    }
    // Integer division picks the middle year: 2018 and 2023 give 4041 / 2 = 2020.
    const QString year = QString::number((years.value(0).toInt() + years.value(1).toInt()) / 2);
    shell::globals().current_year = year;
    const int month = 6;

    // the audit export of the year's forint invoices
    const QString from = year + QStringLiteral("-01-01");
    const QString to = year + QStringLiteral("-12-31");
    // The invoice and item counts are only printed beside the timing; they are taken before the
    // export starts.
    const int invoices = scalar(QStringLiteral("SELECT count(*) FROM mszkifej WHERE DATUM BETWEEN ? AND ?"), {from, to});
    const int items = scalar(QStringLiteral("SELECT count(*) FROM mktet t JOIN mszkifej h ON h.KOD = t.KOD "
                                            "WHERE h.DATUM BETWEEN ? AND ?"), {from, to});
    qint64 auditMs = 0;
    {
        Tnav_export window;
        QElapsedTimer timer;
        timer.start();
        // The click returns only when the export is done, so the elapsed time taken right after it
        // covers the whole export.
        window.findChild<QPushButton*>(QStringLiteral("Btn_datum"))->click();
        auditMs = timer.elapsed();
        if (!finishedWith(QStringLiteral("Az export file elkészült."), "audit export"))
            return 1;
        std::printf("audit export, year %s: %lld ms, %d invoices, %d items, %lld bytes\n", qPrintable(year), auditMs,
                    invoices, items, QFileInfo(window.exportPath()).size());
    }
    // sqlite3 takes the SQL as text, so the dates are written into it rather than bound.
    compare("audit export", auditMs,
            QStringLiteral("SELECT h.*, u.*, t.* FROM mszkifej h LEFT JOIN ugyfelek u ON u.KOD = h.AVKOD "
                           "JOIN mktet t ON t.KOD = h.KOD WHERE h.DATUM BETWEEN '%1' AND '%2' ORDER BY h.rowid, t.rowid")
                .arg(from, to));

    // the PTGSZLAH export of one month of both series, every payment mode
    const QString monthFrom = QStringLiteral("%1-%2-01").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    // The dates are compared as text, so day 31 bounds every month: "2020-06-31" sorts after
    // "2020-06-30" and before "2020-07-01".
    const QString monthTo = QStringLiteral("%1-%2-31").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    const int monthInvoices =
        scalar(QStringLiteral("SELECT (SELECT count(*) FROM mszkifej WHERE DATUM BETWEEN ? AND ?) + "
                              "(SELECT count(*) FROM mszkifej_deviza WHERE DATUM BETWEEN ? AND ?)"),
               {monthFrom, monthTo, monthFrom, monthTo});
    qint64 formMs = 0;
    {
        Tfnav_ptgszlah_export window;
        // The month list starts at index 0, so June, month 6, is index 5.
        window.findChild<QComboBox*>(QStringLiteral("honapok"))->setCurrentIndex(month - 1);
        window.findChild<QComboBox*>(QStringLiteral("fizmod"))->setCurrentIndex(0);
        // The output path is the folder field followed by the file-name field, read before the
        // click.
        const QString file = window.findChild<QLineEdit*>(QStringLiteral("ed_export_helye"))->text()
            + window.findChild<QLineEdit*>(QStringLiteral("Ed_xls_helye"))->text();
        QElapsedTimer timer;
        timer.start();
        window.findChild<QPushButton*>(QStringLiteral("Btn_datum"))->click();
        formMs = timer.elapsed();
        if (!finishedWith(QStringLiteral("Az PTGSZAH export file elkészült."), "PTGSZLAH export"))
            return 1;
        std::printf("PTGSZLAH export, %s.%02d: %lld ms, %d invoices, %lld bytes\n", qPrintable(year), month, formMs,
                    monthInvoices, QFileInfo(file).size());
    }
    compare("PTGSZLAH export", formMs,
            QStringLiteral("SELECT * FROM mszkifej WHERE DATUM BETWEEN '%1' AND '%2'; "
                           "SELECT * FROM mszkifej_deviza WHERE DATUM BETWEEN '%1' AND '%2';")
                .arg(monthFrom, monthTo));
    // Peak memory covers both exports and the windows built for them.
    std::printf("peak RSS %.0f MB\n", bench::peakRssMb());
    return 0;
}

const bool registered = bench::registerCommand("exports", "DIR", runExports);

} // namespace
