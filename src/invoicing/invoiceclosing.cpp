/*
 * Closes invoices and reports them online through Tfomenu::nav_online_bekuldes, keeping the result
 * in the header row's LEZARVA, lezar_dat, nav_status and siker_bek columns. closeInvoice reports
 * only the invoices that mustReport selects by their forint VAT, the global threshold and the
 * start date. reportVoluntarily sends whenever the user asks, and markReportedByHand only marks
 * the invoice. Each sending path stores lezar_dat before it sends, then reads
 * shell::lastSendReport to learn whether the send reached the authority. A "Hibás" result reopens
 * the invoice through markFaulty.
 */
#include "invoiceclosing.h"

#include "db/dataset.h"
#include "shell/globals.h"
#include "shell/navonline.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <cmath>

namespace invoicing {

namespace {

QString nowText()
{
    return ui::dateTimeText(ui::Clock::now());
}

QString send(const db::Dataset& header, shell::Series series, const QString& closingTime)
{
    // The invoice is sent by its KOD and the series code, together with the closing time that was
    // just stored in lezar_dat.
    return Tfomenu::nav_online_bekuldes(header.text(QStringLiteral("KOD")), shell::seriesCode(series), closingTime);
}

// The report did not reach the authority: what the user should know about it.
QString notReachedText(const QString& opening)
{
    // Reads the report of the latest send, so it is only meaningful after send; an empty problem
    // falls back to a fixed reason text.
    const shell::SendReport report = shell::lastSendReport();
    return opening + QStringLiteral("\nOka: ")
        + (report.problem.isEmpty() ? QStringLiteral("a NAV nem adott tranzakció azonosítót.") : report.problem)
        + QStringLiteral("\nAz \"Online beküldés ütemezõ\" késõbb újra beküldi.");
}

// Reopens an invoice whose XML was invalid and says so.
void markFaulty(db::Dataset& header, const QString& result)
{
    header.edit();
    // With LEZARVA cleared, closeInvoice no longer returns early on this invoice, so it can be
    // closed again; nav_status keeps the result.
    header.setValue(QStringLiteral("LEZARVA"), QString());
    header.setValue(QStringLiteral("nav_status"), result);
    header.post();
    ui::Dialogs::message(result);
}

} // namespace

double vatInForint(const db::Dataset& header, shell::Series series)
{
    const double vat = header.number(QStringLiteral("AFA_ERTEK"));
    // Example: AFA_ERTEK 10 at ARFOLYAM 390 gives 3900 for the foreign series; every other series
    // returns AFA_ERTEK unchanged.
    return series == shell::Series::Foreign ? vat * header.number(QStringLiteral("ARFOLYAM")) : vat;
}

bool mustReport(const db::Dataset& header, shell::Series series)
{
    const auto& g = shell::globals();
    const QDate date = header.date(QStringLiteral("DATUM"));
    // fabs lets a negative VAT reach the threshold too; an invalid or missing DATUM is never
    // reported.
    return std::fabs(vatInForint(header, series)) >= g.online_vat_threshold && date.isValid()
        && date >= g.online_reporting_start;
}

void closeInvoice(db::Dataset& header, shell::Series series)
{
    // An empty register or an invoice already closed with "L" is left as it is, without asking.
    if (header.isEmpty() || header.text(QStringLiteral("LEZARVA")) == QLatin1String("L"))
        return;
    if (!ui::Dialogs::ask(QStringLiteral("Biztos hogy a számla lezárható ?")))
        return;
    const QString closingTime = nowText();
    // lezar_dat is posted before the threshold check and the send, so it stays stored whatever the
    // send does.
    header.edit();
    header.setValue(QStringLiteral("lezar_dat"), closingTime);
    header.post();
    if (!mustReport(header, series)) {
        header.edit();
        header.setValue(QStringLiteral("LEZARVA"), QStringLiteral("L"));
        header.post();
        header.refresh();
        return;
    }
    const QString result = send(header, series, closingTime);
    // Whether the send got through comes from the send report, apart from the result text.
    const bool reached = shell::lastSendReport().submitted;
    // A "Hibás" result reopens the invoice instead of closing it.
    if (result == QStringLiteral("Hibás")) {
        markFaulty(header, result);
    } else {
        header.edit();
        header.setValue(QStringLiteral("LEZARVA"), QStringLiteral("L"));
        header.setValue(QStringLiteral("nav_status"), QStringLiteral("Nyomtatható"));
        // Only a send that got through with the exact result "Rendben" gets the OK status and a
        // success time; otherwise the invoice is still closed, with "Nyomtatható".
        if (reached && result == QLatin1String("Rendben")) {
            header.setValue(QStringLiteral("siker_bek"), nowText());
            header.setValue(QStringLiteral("nav_status"), QStringLiteral("Beküldve,OK"));
        }
        header.post();
        // The message that fits comes first: not reached, then a rejected or failed result with
        // its text, else plain completion.
        if (!reached)
            ui::Dialogs::message(notReachedText(
                QStringLiteral("A számla lezárva, de az online beküldése nem jutott el az adóhatósághoz.")));
        else if (result == QStringLiteral("Elutasítva") || result == QLatin1String("Hiba!"))
            ui::Dialogs::message(QStringLiteral("Az azonnali elektronikus beküldés befejezõdött, az eredmény: %1").arg(result));
        else
            ui::Dialogs::message(QStringLiteral("Az azonnali elektronikus beküldés befejezõdött."));
    }
    header.refresh();
}

void reportVoluntarily(db::Dataset& header, shell::Series series)
{
    if (header.isEmpty())
        return;
    auto& g = shell::globals();
    QString refusal;
    const QDate date = header.date(QStringLiteral("DATUM"));
    // The refusal texts are joined, so the user can see both reasons at once.
    if (!date.isValid() || date < g.online_reporting_start)
        refusal = QStringLiteral("A számla kelte kisebb mint az online kötelezettség kezdõ dátuma (2018.07.01)");
    if (header.text(QStringLiteral("nav_status")) == QStringLiteral("Beküldve,OK"))
        refusal += QStringLiteral("\rEz az számla már korábban beküldésre került.") + header.text(QStringLiteral("siker_bek"));
    if (!refusal.isEmpty()) {
        ui::Dialogs::message(refusal);
        return;
    }
    if (!ui::Dialogs::ask(QStringLiteral("\rValóban akarja továbbítani az adóhatóság felé ?")))
        return;
    const QString closingTime = nowText();
    header.edit();
    header.setValue(QStringLiteral("lezar_dat"), closingTime);
    header.post();
    // The Resume guard's destructor lowers send_semaphore on every way out below, the "Hibás"
    // return and an exception included.
    g.send_semaphore = true;
    struct Resume {
        ~Resume() { shell::globals().send_semaphore = false; }
    } resume;
    const QString result = send(header, series, closingTime);
    if (result == QStringLiteral("Hibás")) {
        markFaulty(header, result);
        return;
    }
    header.edit();
    // Unlike closeInvoice's threshold check, every result other than "Hibás" closes the invoice
    // here.
    header.setValue(QStringLiteral("LEZARVA"), QStringLiteral("L"));
    if (!shell::lastSendReport().submitted) {
        header.post();
        ui::Dialogs::message(notReachedText(QStringLiteral("A számla online beküldése nem jutott el az adóhatósághoz.")));
    } else if (result.startsWith(QLatin1String("Rendben"))) {
        header.setValue(QStringLiteral("nav_status"), QStringLiteral("Beküldve,OK"));
        header.setValue(QStringLiteral("siker_bek"), nowText());
        header.post();
        ui::Dialogs::message(QStringLiteral("Az elektronikus beküldés befejezõdött."));
    } else {
        // not (yet) accepted: the reporting state stays as it was, the scheduler follows it up
        header.post();
        ui::Dialogs::message(QStringLiteral("Az elektronikus beküldés nem fejezõdött be rendben, az eredmény: %1")
                                 .arg(result.isEmpty() ? QStringLiteral("nincs válasz") : result));
    }
}

void markReportedByHand(db::Dataset& header, shell::Series series)
{
    if (header.isEmpty())
        return;
    // The substring matches both "Beküldve,OK" and the "(mfr)" variant.
    if (header.text(QStringLiteral("nav_status")).contains(QLatin1String("ldve,OK"))) {
        ui::Dialogs::message(QStringLiteral("Ez a számla eletronikus beküldése már korábban rendben megtörtént."));
        return;
    }
    db::Dataset local(QStringLiteral("nav_online_szamlak"));
    // Uses the menu's shared dataset when fomenu exists, else a local one over nav_online_szamlak;
    // either way it is filtered, opened and closed here.
    db::Dataset& reports = fomenu ? *fomenu->tonline_szamlak : local;
    reports.setFilter(&Tfomenu::tonline_szamlakFilterRecord);
    reports.setOrder(QStringLiteral("id"));
    reports.open();
    reports.refresh();
    // Both rows are marked only when a report row for this invoice key exists; with no such row
    // nothing changes and nothing is shown.
    if (reports.locateExact(QStringLiteral("szamlaszam"), shell::invoiceKey(header.text(QStringLiteral("KOD")), series))) {
        header.edit();
        header.setValue(QStringLiteral("nav_status"), QStringLiteral("Beküldve,OK (mfr)"));
        header.post();
        reports.edit();
        reports.setValue(QStringLiteral("result_kod"), QStringLiteral("Rendben (mfr)"));
        reports.post();
    }
    reports.close();
}

} // namespace invoicing
