// Taxpayer query: the authority asked about a tax number, its reply shown.

#include "onlineengine.h"
#include "onlineframe.h"

#include "replyreader.h"

namespace taxreport {

using namespace frame;

void OnlineEngine::queryTaxpayer_rakdossze(const QString& taxNumber)
{
    writeQuery(QStringLiteral("RIT"), QStringLiteral("querytaxpayer.xml"), taxNumber);
}

void OnlineEngine::BitBtn_vevoadoszam_ellClick(QObject*)
{
    if (!setWorkFolder())
        return;
    // The query is built for the constant kExampleTaxNumber, not for a number taken from the
    // current row.
    queryTaxpayer_rakdossze(QString::fromLatin1(kExampleTaxNumber));
    const QString replyFile = QStringLiteral("querytaxpayer_reply.xml");
    ReplyReader r;
    const Exchange sent = exchange(QStringLiteral("/invoiceService/queryTaxpayer"), replyFile, QStringLiteral("QueryTaxpayerResponse"), r);
    // An exchange that kept no reply shows its fault and returns before stateChanged. A kept reply
    // with a problem still reaches stateChanged.
    if (!sent.kept) {
        fault(sent.problem);
        return;
    }
    if (!sent.problem.isEmpty())
        fault(sent.problem);
    else
        say(ReplyReader::excerpt(lastReply) + wholeReply(replyFile));
    stateChanged();
}

} // namespace taxreport
