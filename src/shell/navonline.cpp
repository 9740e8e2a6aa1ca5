/*
 * Drives the online report of one invoice through an OnlineClient made by a registered factory. It
 * builds and checks the XML, closes the report row, exchanges a token, submits, waits and queries
 * the status. Each step updates the working box's caption. What the send achieved beyond the
 * returned status word is kept in a module-wide SendReport for lastSendReport, and the wait before
 * the query is a module-wide setting.
 */
#include "navonline.h"

#include "helpers.h"
#include "onlineclient.h"
#include "tdolgozom.h"
#include "tfomenu.h"
#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

namespace shell {

namespace {

OnlineClientFactory& factory()
{
    // A function-local static is created on first use; an empty factory makes createOnlineClient
    // return nullptr.
    static OnlineClientFactory f;
    return f;
}

int g_pauseMs = 2000;
SendReport g_lastReport;

// Without the working box, pending events are still processed so windows repaint between steps.
void step(const QString& caption)
{
    if (dolgozom)
        dolgozom->step(caption);
    else
        QCoreApplication::processEvents();
}

// Hides the working box however the operation ends.
struct WorkingBox {
    WorkingBox()
    {
        if (dolgozom)
            dolgozom->show();
    }
    ~WorkingBox()
    {
        if (dolgozom)
            dolgozom->hide();
    }
};

// Waits in a local event loop that leaves out user input, so windows repaint while clicks and keys
// wait.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void setOnlineClientFactory(OnlineClientFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<OnlineClient> createOnlineClient()
{
    return factory() ? factory()() : nullptr;
}

void setSendPause(int ms)
{
    g_pauseMs = ms < 0 ? 0 : ms;
}

SendReport lastSendReport()
{
    return g_lastReport;
}

QString nav_online_bekuldes(const QString& invoiceNumber, const QString& series, const QString& /*closingTime*/)
{
    QString result = QStringLiteral("Hibás");
    // Reset first, so a send that stops early reports not submitted and no problem.
    g_lastReport = {};
    WorkingBox box;
    step(QStringLiteral("1/5 Beküldés előkészítése..."));
    std::unique_ptr<OnlineClient> client = createOnlineClient();
    if (!client)
        throw std::runtime_error("Az online számla beküldés ebben a programváltozatban nem érhető el.");
    // When the invoice makes no key, "Hibás" is returned before any XML is built.
    if (!client->positionOn(invoiceNumber, series))
        return result;

    step(QStringLiteral("2/5 Számla tartalmi ellenőrzése( Validálás)..."));
    client->BitBtn_szamla_osszerakasa_xmlbeClick();
    if (client->invoiceValidity() == QLatin1String("Valid")) {
        client->markClosed(NowStringbe());
        internetnet_check();
        // the failures of the token and the submission are told once, by the caller's message
        client->holdMessages(true);
        step(QStringLiteral("3/5 Kapcsolatfelvétel a NAV szerverével..."));
        client->PngBitBtn_tokenexchangeClick();
        // without a token the submission would break the schema: the report stays pending
        if (client->tokenReady()) {
            step(QStringLiteral("4/5 Számla elektronikus beküldése.."));
            client->BitBtn_manageInvoiceClick();
        }
        client->holdMessages(false);
        g_lastReport.submitted = client->submitted();
        g_lastReport.problem = client->lastProblem();
        // Only a submitted invoice is queried; otherwise the result is the status word the row
        // already holds.
        if (g_lastReport.submitted) {
            step(QStringLiteral("5/5 Várakozás a NAV feldolgozás eredményére..."));
            pause(g_pauseMs);
            if (fomenu)
                fomenu->repaint();
            client->BitBtn_QueryInvoiceStatusClick();
        }
        result = client->statusWord();
    } else {
        ui::Dialogs::message(QStringLiteral("Lezárás, beküldés megszakítva mert a számla formailag hibás."));
    }
    return result;
}

} // namespace shell
