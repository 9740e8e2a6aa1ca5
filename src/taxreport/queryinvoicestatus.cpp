// Status query: the processing result of the last submission, stored in the report row.

#include "onlineengine.h"
#include "onlineframe.h"

#include "replyreader.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "ui/dialogs.h"

namespace taxreport {

using namespace frame;

void OnlineEngine::queryInvoiceStatus_rakdossze(const QString& id)
{
    writeQuery(QStringLiteral("LSQ"), QStringLiteral("queryinvoicestatus.xml"), id);
}

void OnlineEngine::BitBtn_QueryInvoiceStatusClick(QObject*)
{
    if (!setWorkFolder())
        return;
    const QString id = Table1->text(QStringLiteral("tranzakction_id"));
    if (id.isEmpty())
        return;
    queryInvoiceStatus_rakdossze(id);
    // this step's errors are shown also in silent mode
    const auto failed = [this](const QString& text) {
        m_lastProblem = text;
        if (!m_hold)
            ui::Dialogs::message(text);
        stateChanged();
    };
    ReplyReader r;
    const Exchange sent = exchange(QStringLiteral("/invoiceService/queryInvoiceStatus"), QStringLiteral("queryinvoicestatus_reply.xml"),
                                   QStringLiteral("QueryInvoiceStatusResponse"), r);
    if (!sent.problem.isEmpty())
        return failed(sent.problem);
    M_transaction_result = paneLines(lastReply);
    Png_ManageInvoice_to_memoClick();
    // the time of the reply and the status it brings go in one commit, made before any message
    db::Transaction writes;
    try {
        saveRow({{"last_result_time", NowStringbe()}});
        if (r.value(QStringLiteral("result/funcCode")) != QLatin1String("OK") || r.root() != QLatin1String("QueryInvoiceStatusResponse")) {
            writes.commit();
            return failed(QStringLiteral("A NAV nem adta meg a feldolgozás eredményét: %1").arg(r.resultSummary()));
        }

        // one invoice per submission: the first processing result is this invoice's
        const QString result = QStringLiteral("processingResults/processingResult");
        const QString status = r.value(result + QStringLiteral("/invoiceStatus"));
        const QString message = r.firstUnder(result, QStringLiteral("message"));
        const bool warned = r.values(result + QStringLiteral("/businessValidationMessages/validationResultCode")).contains(QStringLiteral("WARN"));
        if (status == QLatin1String("RECEIVED"))
            saveRow({{"result_kod", QStringLiteral("Befogadva")}});
        else if (status == QLatin1String("PROCESSING"))
            saveRow({{"result_kod", QStringLiteral("Feldolgozás alatt")}});
        else if (status == QLatin1String("DONE") && warned)
            saveRow({{"result_kod", QStringLiteral("Rendben")}, {"result_message", message}});
        else if (status == QLatin1String("DONE"))
            saveRow({{"result_kod", QStringLiteral("Rendben")}});
        else if (status == QLatin1String("ABORTED"))
            saveRow({{"result_kod", QStringLiteral("Elutasítva")}, {"result_message", message}});
        else if (status == QLatin1String("ERROR"))
            saveRow({{"result_kod", QStringLiteral("Hiba!")}, {"result_message", message}});
    } catch (...) {
        // what was stored before the failure stays stored
        writes.commit();
        throw;
    }
    writes.commit();
    stateChanged();
}

} // namespace taxreport
