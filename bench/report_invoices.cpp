// report-invoices DIR --count N: N forint invoices closed and reported online, each with its token
// exchange, submission and status query, against the stand-in authority on 127.0.0.1 (its own
// schema checks off, its connections kept open between requests), without the pause before the
// status query: the cost of the program's own work per report.

#include "commands.h"

#include "support/online_fixtures.h"
#include "support/standin_authority.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "invoicing/invoiceclosing.h"
#include "shell/globals.h"
#include "shell/navonline.h"
#include "taxreport/registerwindows.h"
#include "ui/dialogs.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

namespace {

int runReportInvoices(const QStringList& args)
{
    const std::optional<bench::DirCount> given = bench::dirAndCount("report-invoices", args);
    if (!given)
        return 2;
    const int count = given->count;
    if (!bench::enterXmlWorkDir("report-invoices", given->dir))
        return 1;

    StandinAuthority authority;
    authority.setSchemaCheck(false);
    if (!authority.start()) {
        std::fprintf(stderr, "report-invoices: the stand-in authority does not start: %s\n", qPrintable(authority.lastError()));
        return 1;
    }
    qputenv("SZAMLAZO_NAV_URL", authority.url().toUtf8());
    qputenv("SZAMLAZO_NAV_CAFILE", authority.caFile().toUtf8());
    fixtures::setIssuer();
    auto& g = shell::globals();
    // every chosen invoice is reported, whatever its VAT and date
    g.online_vat_threshold = 0;
    g.online_reporting_start = QDate(2000, 1, 1);
    taxreport::registerWindows();
    shell::setSendPause(0);

    // the latest N forint invoices with items, reopened; the stand-in's technical user stored
    QStringList numbers;
    QSqlQuery q = db::Connection::query(
        QStringLiteral("SELECT KOD FROM mszkifej WHERE KOD IN (SELECT KOD FROM mktet) ORDER BY KOD DESC LIMIT ?"), {count});
    while (q.next())
        numbers << q.value(0).toString();
    if (numbers.isEmpty()) {
        std::fprintf(stderr, "report-invoices: no forint invoice with items\n");
        return 1;
    }
    {
        db::Transaction transaction;
        for (const QString& number : numbers)
            db::Connection::exec(QStringLiteral("UPDATE mszkifej SET LEZARVA = '', nav_status = '', siker_bek = NULL WHERE KOD = ?"),
                                 {number});
        const StandinAuthority::TechnicalUser user = authority.technicalUser();
        db::Connection::exec(QStringLiteral("DELETE FROM nav_tech_user"));
        db::Connection::exec(QStringLiteral("INSERT INTO nav_tech_user (techn_user_name, techn_user_password, techn_user_signkey, "
                                            "techn_user_changekey) VALUES (?, ?, ?, ?)"),
                             {user.login, user.password, user.signKey, user.exchangeKey});
        transaction.commit();
    }

    db::Dataset header(QStringLiteral("mszkifej"));
    header.setOrder(QStringLiteral("KOD"));
    header.open();
    int reported = 0;
    // the close and the report timed; moving to the invoice in the register, as the user does
    // before closing it, apart
    QElapsedTimer timer;
    qint64 elapsed = 0;
    qint64 firstMs = 0;
    qint64 locateMs = 0;
    for (const QString& number : numbers) {
        timer.start();
        const bool found = header.locateExact(QStringLiteral("KOD"), number);
        locateMs += timer.elapsed();
        if (!found)
            continue;
        ui::Dialogs::script({true});        // "Biztos hogy a számla lezárható ?"
        timer.start();
        invoicing::closeInvoice(header, shell::Series::Forint);
        elapsed += timer.elapsed();
        if (firstMs == 0)
            firstMs = std::max<qint64>(elapsed, 1);
    }
    elapsed = std::max<qint64>(elapsed, 1);
    ui::Dialogs::unscript();
    for (const QString& number : numbers)
        if (db::Connection::query(QStringLiteral("SELECT 1 FROM mszkifej WHERE KOD = ? AND LEZARVA = 'L' AND nav_status = 'Beküldve,OK'"),
                                  {number}).next())
            ++reported;

    const int requests = int(authority.received().size());
    std::printf("report-invoices: %lld invoices closed and reported (%d requests to the stand-in on 127.0.0.1, over %d "
                "connection(s) kept open as an HTTP/1.1 server keeps them) in %lld ms; %d accepted as Beküldve,OK\n",
                qlonglong(numbers.size()), requests, authority.connectionCount(), elapsed, reported);
    const double rate = numbers.size() * 1000.0 / double(elapsed);
    std::printf("%.1f invoices/s\n", rate);
    std::printf("(moving to the %lld invoices in the register by KOD, apart: %lld ms)\n", qlonglong(numbers.size()), locateMs);
    // the first report also reads the system's trusted certificates, once for the program's run
    if (numbers.size() > 1)
        std::printf("(the first in %lld ms, reading the system's trusted certificates once; the other %lld at %.1f invoices/s)\n",
                    firstMs, qlonglong(numbers.size() - 1), (numbers.size() - 1) * 1000.0 / double(std::max<qint64>(elapsed - firstMs, 1)));
    std::printf("target: >= 20 invoices/s: %s\n", rate >= 20 ? "met" : "NOT MET");
    return reported == numbers.size() ? 0 : 1;
}

const bool registered = bench::registerCommand("report-invoices", "DIR --count N", runReportInvoices);

} // namespace
