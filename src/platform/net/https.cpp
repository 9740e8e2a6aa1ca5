/*
 * Sends HTTPS POST requests and waits for each in a local event loop, returning a Reply rather
 * than throwing. Process-wide settings hold a default timeout, timeouts by path ending and a body
 * size limit, and effectiveUrl can move the two known hosts to a base URL from the environment.
 * Each post trusts the system certificates plus an optional PEM file and reuses one network
 * manager on the application's thread while that trust stays the same. It reads the body as it
 * arrives, within the limit, and sorts the result into too large, timed out, HTTP error, network
 * failure or success.
 */
#include "https.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <QHash>

#include <atomic>
#include <memory>

namespace net {

namespace {

// The default timeout in milliseconds is atomic and needs no lock; g_operationMutex guards only
// the table of timeouts by path ending.
std::atomic<int> g_timeoutMs{60000};
QMutex g_operationMutex;
QHash<QString, int>& operationTimeouts()
{
    static QHash<QString, int> timeouts;
    return timeouts;
}
// 4 MiB, used again whenever a limit of zero or less is set.
constexpr qint64 kDefaultBodyLimit = 4 * 1024 * 1024;
std::atomic<qint64> g_bodyLimit{kDefaultBodyLimit};

QString failureText(QNetworkReply::NetworkError code, const QString& host, const QString& detail)
{
    QString text;
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        text = QStringLiteral("A kapcsolat nem jött létre: a szerver (%1) elutasította.").arg(host);
        break;
    case QNetworkReply::HostNotFoundError:
        text = QStringLiteral("A szerver nem található: %1.").arg(host);
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = QStringLiteral("A szerver (%1) válasz nélkül bontotta a kapcsolatot.").arg(host);
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = QStringLiteral("Biztonságos (TLS) kapcsolat nem jött létre a szerverrel (%1).").arg(host);
        break;
    default:
        text = QStringLiteral("Hálózati hiba a szerverrel (%1) folytatott kapcsolatban.").arg(host);
        break;
    }
    // A detail such as Qt's error text or the TLS problems is appended in parentheses when
    // present.
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
}

// The system's trusted certificates, read once: reading them costs more than a whole request.
// The folder holds most of them twice (under their names and under their hashes); each request's
// TLS set-up adds every one of them to its store, so each is kept once.
QList<QSslCertificate> systemCertificates()
{
    static const QList<QSslCertificate> list = [] {
        QList<QSslCertificate> unique;
        QSet<QSslCertificate> seen;
        // The set drops duplicates, while the list keeps the order in which certificates were
        // first seen.
        for (const QSslCertificate& c : QSslConfiguration::systemCaCertificates())
            if (!seen.contains(c)) {
                seen.insert(c);
                unique << c;
            }
        return unique;
    }();
    return list;
}

// The certificates of a PEM file, read again only when the file changes.
QList<QSslCertificate> certificatesOf(const QString& path)
{
    static QMutex mutex;
    static QString cachedPath;
    static QDateTime cachedTime;
    static qint64 cachedSize = -1;
    static QList<QSslCertificate> cached;
    const QFileInfo info(path);
    QMutexLocker lock(&mutex);
    // Only one file is cached. A change of path, modification time or size rereads it, and an
    // empty result is reread on every call, so a file that could not be read is tried again.
    if (path != cachedPath || info.lastModified() != cachedTime || info.size() != cachedSize || cached.isEmpty()) {
        cached = QSslCertificate::fromPath(path, QSsl::Pem);
        cachedPath = path;
        cachedTime = info.lastModified();
        cachedSize = info.size();
    }
    return cached;
}

} // namespace

void setTimeout(int ms)
{
    // Setting the default also drops every per-path timeout; zero or a negative value means 60000.
    g_timeoutMs = ms > 0 ? ms : 60000;
    QMutexLocker lock(&g_operationMutex);
    operationTimeouts().clear();
}

int timeout()
{
    return g_timeoutMs;
}

void setTimeout(const QString& pathEnding, int ms)
{
    QMutexLocker lock(&g_operationMutex);
    operationTimeouts().insert(pathEnding, ms > 0 ? ms : 60000);
}

int timeout(const QUrl& url)
{
    const QString path = url.path();
    QMutexLocker lock(&g_operationMutex);
    // The first ending, in the hash's iteration order, that the URL path ends with decides; with
    // none, the default applies.
    for (auto it = operationTimeouts().cbegin(); it != operationTimeouts().cend(); ++it)
        if (path.endsWith(it.key()))
            return it.value();
    return g_timeoutMs;
}

void setBodyLimit(qint64 bytes)
{
    g_bodyLimit = bytes > 0 ? bytes : kDefaultBodyLimit;
}

qint64 bodyLimit()
{
    return g_bodyLimit;
}

QUrl effectiveUrl(const QUrl& url)
{
    const QString host = url.host().toLower();
    // Only the two known hosts are redirected. Scheme, host and port come from the base, while
    // path, query and the other parts of the URL are kept.
    if (host != QLatin1String(kTestHost) && host != QLatin1String(kProductionHost))
        return url;
    const QString replacement = qEnvironmentVariable("SZAMLAZO_NAV_URL").trimmed();
    if (replacement.isEmpty())
        return url;
    const QUrl base(replacement);
    QUrl result = url;
    result.setScheme(base.scheme());
    result.setHost(base.host());
    result.setPort(base.port());
    return result;
}

Reply post(const QUrl& url, const QByteArray& body, const Headers& headers)
{
    Reply reply;
    const QUrl target = effectiveUrl(url);
    // The check runs on the target after redirection, so a replacement base must itself be https.
    if (target.scheme().toLower() != QLatin1String("https") || target.host().isEmpty()) {
        reply.error = QStringLiteral("Csak HTTPS kapcsolat engedélyezett: %1").arg(target.toString());
        return reply;
    }

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QList<QSslCertificate> trusted = systemCertificates();
    const QString caFile = qEnvironmentVariable("SZAMLAZO_NAV_CAFILE").trimmed();
    // Holds the SHA-256 digests of the extra certificates, concatenated, and stays empty without a
    // CA file. It serves only as the key compared with sharedTrust.
    QByteArray trust;       // the certificates trusted beside the system's
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = certificatesOf(caFile);
        if (extra.isEmpty()) {
            reply.error = QStringLiteral("A megbízható tanúsítványok fájlja nem olvasható: %1").arg(caFile);
            return reply;
        }
        trusted += extra;
        for (const QSslCertificate& c : extra)
            trust += c.digest(QCryptographicHash::Sha256);
    }
    tls.setCaCertificates(trusted);

    QNetworkRequest request(target);
    request.setSslConfiguration(tls);
    // Redirects are not followed, HTTP/2 is off and the cache is bypassed, so every answer comes
    // from the server named in the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // no cookie goes from one request to the next
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    // One manager for the program's thread. A connection takes its TLS set-up from the request that
    // opened it, so the connections (and their TLS set-up, which costs more than a whole request) are
    // kept for the next request only while the trusted certificates stay the same; a request that
    // fails drops them, so that the next one starts afresh.
    static thread_local QPointer<QNetworkAccessManager> shared;
    static thread_local QByteArray sharedTrust;
    std::unique_ptr<QNetworkAccessManager> local;
    // The shared manager is created only on the application's thread and is parented to the
    // application object. On another thread, or before an application exists, a manager is made
    // for this call and destroyed when it returns.
    if (!shared && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        shared = new QNetworkAccessManager(QCoreApplication::instance());
    if (shared && sharedTrust != trust) {
        shared->clearConnectionCache();
        sharedTrust = trust;
    }
    QNetworkAccessManager* manager = shared;
    if (!manager) {
        local = std::make_unique<QNetworkAccessManager>();
        manager = local.get();
    }
    QNetworkReply* pending = manager->post(request, body);
    // nothing much past the limit is buffered while it is read
    pending->setReadBufferSize(bodyLimit() + 1);
    QStringList tlsProblems;
    QObject::connect(pending, &QNetworkReply::sslErrors, pending, [&tlsProblems](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            tlsProblems << e.errorString();
    });

    // the body is taken as it arrives, and no further than the limit
    const qint64 limit = bodyLimit();
    bool tooLarge = false;
    QByteArray received;
    // A Content-Length above the limit aborts without reading; otherwise at most limit + 1 -
    // received bytes are read. With a limit of 4194304 and 4194000 received, up to 305 bytes are
    // read. If all arrive the size is 4194305, so the body is cut to 4194304 and the reply
    // aborted.
    const auto take = [&] {
        if (tooLarge)
            return;
        const QVariant announced = pending->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limit)
            tooLarge = true;
        else
            received += pending->read(limit + 1 - received.size());
        if (received.size() > limit)
            tooLarge = true;
        if (tooLarge) {
            received.truncate(limit);
            pending->abort();
        }
    };
    QObject::connect(pending, &QNetworkReply::metaDataChanged, pending, take);
    QObject::connect(pending, &QNetworkReply::readyRead, pending, take);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(pending, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // On timeout the reply is aborted, which makes it emit finished and so ends the loop.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        pending->abort();
    });
    const int timeoutMs = timeout(target);
    timer.start(timeoutMs);
    // The loop runs only while the reply is unfinished, and user input waits until it ends.
    if (!pending->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // Data still buffered when finished arrived is taken here; after a timeout nothing more is
    // read.
    if (!timedOut)
        take();

    const QString host = target.host();
    reply.status = pending->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The checks run in order: too large, timed out, a non-2xx status with its body, a network
    // error or no status, then success. The timeout is shown in seconds rounded up, so 1500 ms
    // reads as 2.
    if (tooLarge) {
        reply.tooLarge = true;
        reply.body = received;
        reply.error = QStringLiteral("A szerver (%1) válasza nagyobb, mint %2 bájt: az olvasása megszakadt.").arg(host).arg(limit);
    } else if (timedOut) {
        reply.error = QStringLiteral("Időtúllépés: a szerver (%1) %2 másodpercen belül nem válaszolt.")
                          .arg(host)
                          .arg((timeoutMs + 999) / 1000);
        reply.status = 0;
    } else if (reply.status > 0 && (reply.status < 200 || reply.status >= 300)) {
        reply.outcome = Reply::Outcome::HttpError;
        reply.statusText = QStringLiteral("%1 %2").arg(reply.status).arg(
            pending->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        reply.body = received;
    } else if (pending->error() != QNetworkReply::NoError || reply.status == 0) {
        const QString detail = tlsProblems.isEmpty() ? pending->errorString() : tlsProblems.join(QStringLiteral("; "));
        reply.error = failureText(pending->error(), host, detail);
        reply.status = 0;
    } else {
        reply.outcome = Reply::Outcome::Ok;
        reply.statusText = QStringLiteral("%1 %2").arg(reply.status).arg(
            pending->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        reply.body = received;
    }
    // Deleting the reply also removes its connections to the loop, the timer and the lambdas that
    // refer to locals of this call.
    delete pending;
    // Any outcome other than Ok clears the connection cache, so the next request opens a new
    // connection.
    if (reply.outcome != Reply::Outcome::Ok)
        manager->clearConnectionCache();
    return reply;
}

} // namespace net
