// Token exchange: the request, the reply read by name and the token decoded with the exchange key.

#include "onlineengine.h"
#include "onlineframe.h"

#include "replyreader.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <algorithm>

namespace taxreport {

using namespace frame;

// Builds a new frame with the given prefix, fills the tokenexchange.xml template with it, and
// writes the request to fileName.
void OnlineEngine::writeTokenExchange(const QString& prefix, const QString& fileName)
{
    const Frame f = newFrame(prefix);
    const QString name = QStringLiteral("tokenexchange.xml");
    QDomDocument doc = readTemplate(name);
    fillFrame(doc, name, f);
    writeRequest(doc, fileName);
}

void OnlineEngine::tokenexchange_rakdossze()
{
    writeTokenExchange(QStringLiteral("RIA"), QStringLiteral("tokenexchange.xml"));
    // Stores the request's timestamp and request id in the current row.
    saveRow({{"timestamp", longStamp}, {"requestid", requestId}});
    stateChanged();
}

// Runs in order: reset, work folder, credentials check, building the request and loading it into
// the pane, posting, keeping the reply as handshake.xml, then reading it. tokenReady ends true
// only when readHandshake accepts a decodable token.
void OnlineEngine::PngBitBtn_tokenexchangeClick(QObject*)
{
    // no token of an earlier exchange outlives a new one
    m_tokenReady = false;
    // act reads lastProblem after this call, so a failure left from an earlier operation must not
    // survive into this one.
    m_lastProblem.clear();
    encodedToken.clear();
    decodedToken.clear();
    exchangeToken.clear();
    if (!setWorkFolder())
        return;
    // empty credentials break the request's schema: nothing is sent
    if (m_login.isEmpty() || m_password.isEmpty() || m_signKey.isEmpty() || m_exchangeKey.isEmpty()) {
        fault(QStringLiteral("A NAV online kapcsolat technikai felhasználójának adatai nincsenek beállítva "
                             "(Online teszt ablak)."));
        stateChanged();
        return;
    }
    m_tokenexchange.clear();
    tokenexchange_rakdossze();
    Png_tokenexchange_to_memo();

    const net::Reply reply = postRequest(QStringLiteral("/invoiceService/tokenExchange"));
    // Only a transport failure with no usable body ends here. HTTP errors and oversized replies
    // still go through keeping and reading, so the pane shows them and readHandshake empties the
    // row's token columns.
    if (reply.outcome == net::Reply::Outcome::Failed && !reply.tooLarge) {
        fault(reply.error);
        stateChanged();
        return;
    }
    lastReply = reply.body;
    Btn_handshake_xmlbe_es_memobaClick();
    const QString problem = readHandshake();
    // Precedence of the reported fault: HTTP status first, then an oversized body, then what
    // readHandshake found.
    if (reply.outcome == net::Reply::Outcome::HttpError)
        fault(QStringLiteral("Hibauzenet:") + reply.statusText + QLatin1Char(' ') + describeReply(reply, QStringLiteral("handshake.xml")));
    else if (reply.tooLarge)
        fault(reply.error);
    else if (!problem.isEmpty())
        fault(problem);
    stateChanged();
}

// Reads "handshake.xml" by its elements' names: the token, checked and decoded, and its validity,
// or the refusal. Anything but a token that decodes empties the row's token columns; the problem
// is returned.
QString OnlineEngine::readHandshake()
{
    mhandshake.clear();
    const QString path = workFile(QStringLiteral("handshake.xml"));
    // A missing reply file counts as no problem; tokenReady stays false, and nothing is reported
    // or saved.
    if (!QFileInfo::exists(path))
        return {};
    QString problem;
    QFile file(path);
    TokenReply t;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > net::bodyLimit()) {
        problem = QStringLiteral("A NAV válasza nem a várt szerkezetű: nagyobb, mint %1 bájt.").arg(net::bodyLimit());
    } else if (!file.open(QIODevice::ReadOnly)) {
        mhandshake << QStringLiteral("Hibás a forrás xml");
        problem = QStringLiteral("A NAV válasza nem olvasható: %1").arg(path);
    } else {
        const QByteArray bytes = file.readAll();
        file.close();
        mhandshake = paneLines(bytes);
        // readTokenReply decodes the token only to find problems. decodedToken itself is set below
        // by BitBtn_aes128ecb_SyaAesClick from encodedToken.
        t = readTokenReply(bytes, m_exchangeKey.toUtf8());
        if (!t.problem.isEmpty())
            problem = t.problem + QStringLiteral(" (handshake.xml)");
        else if (!t.funcCode.isEmpty())
            mhandshake = QStringList{t.funcCode};
    }
    if (problem.isEmpty()) {
        encodedToken = t.encodedToken;
        exchangeToken = encodedToken;
        BitBtn_aes128ecb_SyaAesClick();
        if (decodedToken.isEmpty())
            problem = m_tokenProblem;
    }
    if (problem.isEmpty()) {
        mhandshake = QStringList{t.funcCode, t.encodedToken, t.validFrom, t.validTo};
        // tokenReady becomes true only on this path: a well-formed OK reply whose token decoded to
        // a non-empty value.
        m_tokenReady = true;
        saveRow({{"live_connect_start", t.validFrom},
                 {"live_connect_end", t.validTo},
                 {"tokenexchange", t.encodedToken},
                 {"requestid", requestId}});
    } else {
        // A non-OK function code replaces the pane lines. With OK but a bad token, the pane keeps
        // the reply lines set above.
        if (!t.funcCode.isEmpty() && t.funcCode != QLatin1String("OK"))
            mhandshake = QStringList{t.funcCode};
        encodedToken.clear();
        decodedToken.clear();
        exchangeToken.clear();
        // The token columns are blanked so that no token from an earlier exchange stays in the row
        // after a failed one.
        saveRow({{"live_connect_start", QString()}, {"live_connect_end", QString()}, {"tokenexchange", QString()}});
    }
    stateChanged();
    return problem;
}

void OnlineEngine::Btn_handshake_xmlbe_es_memobaClick(QObject*)
{
    keepReply(QStringLiteral("handshake.xml"), lastReply);
}

void OnlineEngine::Png_HandShake_to_memo(QObject*)
{
    const QString problem = readHandshake();
    if (!problem.isEmpty())
        fault(problem);
}

void OnlineEngine::Png_tokenexchange_to_memo(QObject*)
{
    m_tokenexchange.clear();
    QFile file(workFile(QStringLiteral("tokenexchange.xml")));
    if (file.open(QIODevice::ReadOnly))
        m_tokenexchange = fileLines(file.readAll());
    else
        m_tokenexchange << QStringLiteral("Hibás a forrás xml");
    stateChanged();
}

void OnlineEngine::BitBtn_aes128ecb_SyaAesClick(QObject*)
{
    QByteArray plain;
    m_tokenProblem.clear();
    // On failure the plain bytes are emptied, so decodedToken ends empty and m_tokenProblem holds
    // the reason. exchangeToken, set to the encoded form by readHandshake, is overwritten with the
    // decoded one.
    if (!decodeExchangeToken(encodedToken, m_exchangeKey.toUtf8(), &plain, &m_tokenProblem))
        plain.clear();
    decodedToken = QString::fromLatin1(plain);
    exchangeToken = decodedToken;
    M_futasido << encodedToken << decodedToken;
    stateChanged();
}

// Lenient decoding: a bad base64 token is not rejected, padding is off, and at most three 16-byte
// blocks are used. For example, 64 decoded bytes give min(3, 4) = 3 blocks, so 48 bytes; 20 bytes
// give 1 block; under 16 bytes, or a key that is not 16 bytes long, give an empty result.
QByteArray OnlineEngine::decodeToken(const QString& encodedToken, const QByteArray& key)
{
    const QByteArray data = QByteArray::fromBase64(encodedToken.toLatin1());
    const int blocks = int(std::min<qsizetype>(3, data.size() / 16));
    if (key.size() != 16 || blocks == 0)
        return {};
    QByteArray out(blocks * 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                                              reinterpret_cast<const unsigned char*>(key.constData()), nullptr) == 1
        && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                             reinterpret_cast<const unsigned char*>(data.constData()), blocks * 16) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? out.left(len) : QByteArray();
}

bool OnlineEngine::decodeExchangeToken(const QString& encodedToken, const QByteArray& key, QByteArray* plain, QString* problem)
{
    plain->clear();
    QByteArray text = encodedToken.toLatin1();
    // Whitespace is stripped first, because the strict base64 decoding below would reject it.
    text.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    if (text.isEmpty()) {
        *problem = QStringLiteral("A NAV válaszában nincs cseretoken.");
        return false;
    }
    const auto decoding = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoding) {
        *problem = QStringLiteral("A NAV által küldött cseretoken nem base64 kódolású.");
        return false;
    }
    const QByteArray data = *decoding;
    // 64 bytes means four AES blocks; with the padding block removed, the 48 bytes checked below
    // remain.
    if (data.size() != 64) {
        *problem = QStringLiteral("A NAV által küldött cseretoken hossza %1 bájt, nem a várt 64.").arg(data.size());
        return false;
    }
    if (key.size() != 16) {
        *problem = QStringLiteral("Az XML cserekulcs %1 karakter hosszú, nem 16: a cseretoken nem fejthetõ vissza.").arg(key.size());
        return false;
    }
    // the whole token, padding block included: only the right key leaves a whole block of padding
    QByteArray out(data.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, last = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                                              reinterpret_cast<const unsigned char*>(key.constData()), nullptr) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                             reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(len + last);
    // Allows only bytes 0x21 to 0x7e, so spaces, control bytes and bytes of 0x80 and above fail,
    // whether char is signed or not.
    const bool printable = std::all_of(out.cbegin(), out.cend(), [](char c) { return c > 0x20 && c < 0x7f; });
    // A wrong key usually fails the padding check in EVP_DecryptFinal_ex. When the padding happens
    // to pass, the length or printable check still rejects the result.
    if (!ok || out.size() != 48 || !printable) {
        *problem = QStringLiteral("A NAV által küldött cseretoken nem fejthetõ vissza a tárolt XML cserekulccsal.");
        return false;
    }
    *plain = out;
    return true;
}

// Accepts only the three named root elements. A token is read only from a TokenExchangeResponse
// whose result/funcCode is OK; a GeneralErrorResponse is refused even with OK.
OnlineEngine::TokenReply OnlineEngine::readTokenReply(const QByteArray& bytes, const QByteArray& exchangeKey)
{
    TokenReply t;
    ReplyReader r;
    if (!r.read(bytes, {QStringLiteral("TokenExchangeResponse"), QStringLiteral("GeneralErrorResponse"),
                        QStringLiteral("GeneralExceptionResponse")})) {
        t.problem = r.problem();
        return t;
    }
    t.funcCode = r.value(QStringLiteral("result/funcCode"));
    if (t.funcCode != QLatin1String("OK") || r.root() != QLatin1String("TokenExchangeResponse")) {
        const QString summary = r.resultSummary();
        t.problem = QStringLiteral("A NAV elutasította a kapcsolatfelvételt: %1")
                        .arg(summary.isEmpty() ? QStringLiteral("nincs eredménykód a válaszban") : summary);
        return t;
    }
    t.encodedToken = r.value(QStringLiteral("encodedExchangeToken"));
    t.validFrom = r.value(QStringLiteral("tokenValidityFrom"));
    t.validTo = r.value(QStringLiteral("tokenValidityTo"));
    // All three values are required before decoding. The decode fills plainToken and, on failure,
    // problem.
    if (t.encodedToken.isEmpty() || t.validFrom.isEmpty() || t.validTo.isEmpty())
        t.problem = QStringLiteral("A NAV válasza nem a várt szerkezetű: hiányzik belõle a cseretoken vagy az érvényessége.");
    else
        decodeExchangeToken(t.encodedToken, exchangeKey, &t.plainToken, &t.problem);
    return t;
}

} // namespace taxreport
