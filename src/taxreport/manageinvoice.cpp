// Submission: the encoded invoice signed with its checksum, sent with the decoded token.

#include "onlineengine.h"
#include "onlineframe.h"

#include "replyreader.h"

#include "db/dataset.h"

#include <QFile>
#include <QRegularExpression>

namespace taxreport {

using namespace frame;

// Builds the manageInvoice request: the first line of the base64 invoice file is the submitted
// data, and its CRC32 text is the checksum handed to the frame for the signature.
void OnlineEngine::ManageInvoice_rakdossze()
{
    QString line;
    QFile b64(workFile(QStringLiteral("szamla_base64_encode.txt")));
    // When the file does not open, the line stays empty and the checksum is that of no bytes.
    if (b64.open(QIODevice::ReadOnly))
        line = QString::fromLatin1(b64.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QString checksum = crc32Text(line.toLatin1());
    const Frame f = newFrame(QStringLiteral("RIB"), checksum);
    // the signing key stays out of the log
    M_futasido << f.requestId + f.shortStamp + QStringLiteral("<aláíró kulcs>") + checksum << f.signature;

    const QString name = QStringLiteral("manageinvoice.xml");
    QDomDocument doc = readTemplate(name);
    fillFrame(doc, name, f);
    // Runs before element 4 takes exchangeToken, so that element gets the token as it stands after
    // this step.
    BitBtn_aes128ecb_SyaAesClick();
    const QDomElement root = doc.documentElement();
    setPlaceholder(at(root, {4}, name), exchangeToken);
    // Element positions in the template: 5.1 and 5.2 take false, 5.3 holds the operation index,
    // the CREATE operation and the invoice data.
    setText(at(root, {5, 1}, name), QStringLiteral("false"));
    setText(at(root, {5, 2}, name), QStringLiteral("false"));
    setText(at(root, {5, 3, 1}, name), QStringLiteral("1"));
    setText(at(root, {5, 3, 2}, name), QStringLiteral("CREATE"));
    setText(at(root, {5, 3, 3}, name), line);
    QDomElement operations = at(root, {5}, name);
    // Appending an element that is already a child moves it, so the invoice operation ends up as
    // the last child of element 5.
    operations.appendChild(at(root, {5, 3}, name));
    writeRequest(doc, name);
    stateChanged();
}

void OnlineEngine::Png_ManageInvoice_to_memoClick(QObject*)
{
    // Cleared first, so a reply file that does not open leaves the pane empty; at most 1 MiB is
    // read.
    Mmanage_invoice_reply.clear();
    QFile file(workFile(QStringLiteral("manageinvoice_reply.xml")));
    if (file.open(QIODevice::ReadOnly))
        Mmanage_invoice_reply = paneLines(file.read(1024 * 1024));
    stateChanged();
}

void OnlineEngine::BitBtn_manageInvoiceClick(QObject*)
{
    // Reset first, so every path that returns early leaves the submission marked as not done.
    m_submitted = false;
    if (!setWorkFolder())
        return;
    // The invoice XML is built and the request written before the check, and the validation result
    // is read back from the row's szamla_valid column; any value other than kValid stops here
    // without sending.
    BitBtn_szamla_osszerakasa_xmlbeClick();
    ManageInvoice_rakdossze();
    if (Table1->text(QStringLiteral("szamla_valid")) != kValid)
        return;
    // the request would break the schema and be refused: it is not sent
    if (!m_tokenReady || decodedToken.isEmpty()) {
        fault(QStringLiteral("A számla nem küldhetõ be, mert nincs érvényes NAV cseretoken: elõbb a kapcsolatfelvételnek "
                             "(TokenExchange) kell sikerülnie.")
              + (m_lastProblem.isEmpty() ? QString() : QLatin1Char('\n') + m_lastProblem));
        stateChanged();
        return;
    }
    // one submission per token
    m_tokenReady = false;

    const QString replyFile = QStringLiteral("manageinvoice_reply.xml");
    ReplyReader r;
    // The exchange posts the request, keeps the reply in the reply file and refreshes the reply
    // pane through the callback before reading the reply.
    const Exchange sent = exchange(QStringLiteral("/invoiceService/manageInvoice"), replyFile, QStringLiteral("ManageInvoiceResponse"),
                                   r, [this] { Png_ManageInvoice_to_memoClick(); });
    if (!sent.problem.isEmpty()) {
        fault(sent.problem);
    } else if (r.value(QStringLiteral("result/funcCode")) != QLatin1String("OK") || r.root() != QLatin1String("ManageInvoiceResponse")) {
        fault(QStringLiteral("A NAV nem fogadta be a számlát: %1").arg(r.resultSummary()));
    } else {
        const QString id = r.value(QStringLiteral("transactionId"));
        // The transaction id must be 1 to 30 characters of plus sign, letters, digits or
        // underscore; any other id counts as a malformed reply and nothing is saved.
        static const QRegularExpression entityId(QStringLiteral("^[+a-zA-Z0-9_]{1,30}$"));
        if (!entityId.match(id).hasMatch()) {
            fault(QStringLiteral("A NAV válasza nem a várt szerkezetű (%1): nincs benne tranzakció azonosító.").arg(replyFile));
        } else {
            transactionId = id;
            m_submitted = true;
            // Stores the id and the submission start time in the report row; saveRow skips values
            // the row already holds.
            saveRow({{"tranzakction_id", id}, {"bekuldes_kezdete", NowStringbe()}});
        }
    }
    stateChanged();
}

} // namespace taxreport
