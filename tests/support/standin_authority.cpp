#include "standin_authority.h"

#include "net/https.h"
#include "schemacheck.h"

#include "workdir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>
#include <optional>

#include <openssl/evp.h>
#include <zlib.h>

namespace {

// Namespace of every reply, whichever shape writes it.
const QString kApiNs = QStringLiteral("http://schemas.nav.gov.hu/OSA/1.0/api");

using Operation = StandinAuthority::Operation;
using Fault = StandinAuthority::Fault;

// Per operation: what goes wrong and how long a normal answer waits before it is written.
struct FaultSetting {
    Fault fault = Fault::None;
    int delayMs = 0;
};

// A status that queryInvoiceStatus reports for any transaction in place of the schema verdict.
struct StatusSetting {
    QString status;
    QString validationCode;
    QString message;
};

// One accepted submission: the invoice XML decoded from base64, whether it passed invoiceData.xsd,
// and the report if it did not.
struct Submission {
    QByteArray invoice;
    bool valid = false;
    QString problem;
};

// Fails when openssl is still running after 60 s, crashes, or exits non-zero. Only then is error
// filled, with the command line and openssl's stderr.
bool runOpenssl(const QString& dir, const QStringList& args, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool makeCertificates(const QString& dir, QString* error)
{
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QFile ext(dir + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    ext.close();
    return runOpenssl(dir, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                          + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                        QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                        QStringLiteral("-subj"), QStringLiteral("/CN=Standin authority CA")},
                      error)
        && runOpenssl(dir, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                          + QStringList{QStringLiteral("-keyout"), QStringLiteral("other.key"), QStringLiteral("-out"),
                                        QStringLiteral("other.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                        QStringLiteral("-subj"), QStringLiteral("/CN=Unrelated CA")},
                      error)
        && runOpenssl(dir, QStringList{QStringLiteral("req")} + ec
                          + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                        QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                      error)
        && runOpenssl(dir, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                            QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                            QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                      error);
}

// Uppercase hex of the SHA-512 of the UTF-8 text. Requests are compared with it as strings, so a
// lowercase hash does not match.
QString sha512Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha512).toHex().toUpper());
}

// Matches by local name, so any prefix or default namespace on the request's elements is ignored.
// It returns a null element when there is no match or when parent itself is null.
QDomElement childNamed(const QDomElement& parent, const QString& localName)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == localName)
            return e;
    return {};
}

// Walks the path one child at a time. Any missing step gives an empty string.
QString textAt(const QDomElement& root, const QStringList& path)
{
    QDomElement e = root;
    for (const QString& name : path) {
        e = childNamed(e, name);
        if (e.isNull())
            return {};
    }
    return e.text();
}

// The verdict on a document against a schema: empty when valid, else the report.
QString schemaProblems(const QByteArray& document, const QString& schema)
{
    return schemaCheck(document, schema);
}

// UTC with milliseconds, in the same form the requests' timestamps are parsed in.
QString utcStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
}

// Each character is drawn uniformly from alphabet.
QString randomText(const QString& alphabet, int length)
{
    QString s;
    for (int i = 0; i < length; ++i)
        s += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    return s;
}

using Shape = StandinAuthority::ReplyShape;

// The reply writer: the authority's answers in its namespace, in the shape asked for.
class Answer {
public:
    // The Prefixed shape binds the namespace to ns2 and qualifies every element. The other shapes
    // declare it as the default on the root. The root stays open until finish.
    explicit Answer(const QString& root, Shape shape = Shape::Full)
        : w(&bytes), m_shape(shape)
    {
        w.setAutoFormatting(true);
        w.writeStartDocument();
        if (shape == Shape::Prefixed) {
            w.writeNamespace(kApiNs, QStringLiteral("ns2"));
            w.writeStartElement(kApiNs, root);
        } else {
            w.writeStartElement(root);
            w.writeDefaultNamespace(kApiNs);
        }
    }

    // The minimal shape leaves out every optional element: headerVersion, errorCode, message,
    // software and the extras written by the query answers.
    bool minimal() const { return m_shape == Shape::Minimal; }

    void header(const QString& requestId, const QString& timestamp)
    {
        start(QStringLiteral("header"));
        // An empty request id or timestamp, as in an answer to a request that could not be read,
        // is replaced so that the header elements are never empty.
        text(QStringLiteral("requestId"), requestId.isEmpty() ? QStringLiteral("STANDIN") : requestId);
        text(QStringLiteral("timestamp"), timestamp.isEmpty() ? utcStamp() : timestamp);
        text(QStringLiteral("requestVersion"), QStringLiteral("1.1"));
        if (!minimal())
            text(QStringLiteral("headerVersion"), QStringLiteral("1.0"));
        end();
    }

    void result(const QString& funcCode, const QString& errorCode = {}, const QString& message = {})
    {
        start(QStringLiteral("result"));
        text(QStringLiteral("funcCode"), funcCode);
        if (!errorCode.isEmpty() && !minimal())
            text(QStringLiteral("errorCode"), errorCode);
        if (!message.isEmpty() && !minimal())
            text(QStringLiteral("message"), message);
        end();
    }

    void software()
    {
        if (minimal())
            return;
        start(QStringLiteral("software"));
        text(QStringLiteral("softwareId"), QStringLiteral("STANDIN-AUTHORITY1"));
        end();
    }

    void text(const QString& name, const QString& value)
    {
        if (m_shape == Shape::Prefixed)
            w.writeTextElement(kApiNs, name, value);
        else
            w.writeTextElement(name, value);
    }
    // A base64 value, whose type collapses whitespace: padded in the prefixed shape.
    void loose(const QString& name, const QString& value)
    {
        // A value "QUJD" becomes "\n      QUJD\n   " in the prefixed shape, and stays as it is
        // otherwise.
        text(name, m_shape == Shape::Prefixed ? QStringLiteral("\n      ") + value + QStringLiteral("\n   ") : value);
    }
    void start(const QString& name)
    {
        if (m_shape == Shape::Prefixed)
            w.writeStartElement(kApiNs, name);
        else
            w.writeStartElement(name);
    }
    void end() { w.writeEndElement(); }

    // writeEndDocument closes every element still open, root included, so the body is well-formed
    // even without a matching end.
    QByteArray finish()
    {
        w.writeEndDocument();
        return bytes;
    }

private:
    QByteArray bytes;
    QXmlStreamWriter w;
    Shape m_shape;
};

// The defaults describe a 200 XML answer. silent sends nothing at all, and delayMs holds the
// answer back on the connection.
struct Response {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray contentType = "application/xml;charset=UTF-8";
    QByteArray body;
    bool silent = false;
    int delayMs = 0;
    bool unannounced = false;     // no Content-Length: the body ends with the connection
};

Response errorAnswer(Shape shape, int status, const QByteArray& reason, const QString& requestId, const QString& timestamp,
                     const QString& code, const QString& message)
{
    Answer a(QStringLiteral("GeneralErrorResponse"), shape);
    a.header(requestId, timestamp);
    // The message is cut to 1000 characters.
    a.result(QStringLiteral("ERROR"), code, message.left(1000));
    a.software();
    Response r;
    r.status = status;
    r.reason = reason;
    r.body = a.finish();
    return r;
}

} // namespace

// AES-128 in ECB mode with OpenSSL's default PKCS padding, so only the first 16 bytes of key are
// used. The extra 32 bytes of out leave room for the padding block: a 48-byte plain text comes
// back as 64 bytes.
QByteArray standinEncryptToken(const QByteArray& plain, const QByteArray& key)
{
    QByteArray out(plain.size() + 32, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nullptr);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                      reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    total = len;
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len);
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(total);
    return out;
}

// The state shared by the test thread and the server thread. Everything above dir is guarded by
// mutex. dir, thread, context, server and port are driven by start, stop and the destructor.
struct StandinAuthority::Impl {
    mutable QMutex mutex;
    TechnicalUser user;
    QHash<int, FaultSetting> faults;
    std::optional<StatusSetting> status;
    QList<Received> received;
    QStringList tokens;
    QHash<QString, Submission> transactions;
    QString lastTransaction;
    QString error;
    Shape replyShape = Shape::Full;
    bool schemaCheck = true;
    bool keepAlive = true;
    int connections = 0;

    // QMutex is not recursive, so handlers take the shape before any block that already holds the
    // lock.
    Shape shape()
    {
        QMutexLocker lock(&mutex);
        return replyShape;
    }

    QTemporaryDir dir;
    QThread thread;
    QObject* context = nullptr;         // lives in the server's thread
    QPointer<QSslServer> server;
    quint16 port = 0;

    Response handle(const QByteArray& path, const QByteArray& body);
    Response tokenExchange(const QDomElement& root, const QString& requestId, const QString& timestamp);
    Response manageInvoice(const QDomElement& root, const QString& requestId, const QString& timestamp);
    Response queryInvoiceStatus(const QDomElement& root, const QString& requestId, const QString& timestamp);
    void serve(QSslSocket* socket);
};

QString StandinAuthority::schemaDir()
{
    return WorkDir::sourceDir() + QStringLiteral("/tests/schemas/online-invoice-1.1");
}

StandinAuthority::StandinAuthority()
    : d(std::make_unique<Impl>())
{
    // The default technical user, which tests can replace with setTechnicalUser.
    d->user = {QStringLiteral("tesztfelh01"), QStringLiteral("Jelszo-2019"), QStringLiteral("ab12-cd34-ef56-gh78-ij90"),
               QStringLiteral("1234567890ABCDEF"), QStringLiteral("12345678")};
}

StandinAuthority::~StandinAuthority()
{
    // Only a started authority has a context. The server is deleted in its own thread before that
    // thread stops, and the context after it.
    if (d->context) {
        QMetaObject::invokeMethod(
            d->context, [this] { delete d->server; }, Qt::BlockingQueuedConnection);
        d->thread.quit();
        d->thread.wait();
        delete d->context;
    }
}

bool StandinAuthority::start()
{
    if (!d->dir.isValid()) {
        d->error = QStringLiteral("no temporary directory");
        return false;
    }
    // Certificates already in the directory are reused, so a second start after stop skips
    // openssl.
    if (!QFile::exists(d->dir.filePath(QStringLiteral("server.pem"))) && !makeCertificates(d->dir.path(), &d->error))
        return false;

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QFile certFile(d->dir.filePath(QStringLiteral("server.pem")));
    QFile keyFile(d->dir.filePath(QStringLiteral("server.key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        d->error = QStringLiteral("certificate files missing");
        return false;
    }
    tls.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients present no certificate and none is asked for.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // it verifies no client: without the system's certificates each connection's set-up is cheaper
    tls.setCaCertificates({});

    // The thread and its context are made once and then survive stop, so later starts only replace
    // the server.
    if (!d->context) {
        d->context = new QObject;
        d->context->moveToThread(&d->thread);
        d->thread.start();
    }
    bool listening = false;
    // Blocks until the server thread has replaced the server and tried to listen, so listening and
    // port are set when this returns.
    QMetaObject::invokeMethod(
        d->context,
        [this, tls, &listening] {
            delete d->server;
            auto* server = new QSslServer(d->context);
            server->setSslConfiguration(tls);
            // Drains every pending connection, since one signal can stand for several.
            QObject::connect(server, &QSslServer::pendingConnectionAvailable, server, [this, server] {
                while (server->hasPendingConnections())
                    d->serve(static_cast<QSslSocket*>(server->nextPendingConnection()));
            });
            // The first listen, with port 0, takes any free port. Later starts ask for that same
            // port again, so url does not change across stop and start.
            listening = server->listen(QHostAddress::LocalHost, d->port);
            if (listening)
                d->port = server->serverPort();
            else
                d->error = server->errorString();
            d->server = server;
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

void StandinAuthority::stop()
{
    // Does nothing before the first start.
    if (!d->context)
        return;
    // Closing stops new connections. Deleting the server also ends the sockets it parents.
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            if (d->server)
                d->server->close();
            delete d->server;
        },
        Qt::BlockingQueuedConnection);
}

// Gives port 0 until a start has listened.
QString StandinAuthority::url() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(d->port);
}

QString StandinAuthority::caFile() const
{
    return d->dir.filePath(QStringLiteral("ca.pem"));
}

QString StandinAuthority::otherCaFile() const
{
    return d->dir.filePath(QStringLiteral("other.pem"));
}

QString StandinAuthority::lastError() const
{
    return d->error;
}

void StandinAuthority::setTechnicalUser(const TechnicalUser& user)
{
    QMutexLocker lock(&d->mutex);
    d->user = user;
}

StandinAuthority::TechnicalUser StandinAuthority::technicalUser() const
{
    QMutexLocker lock(&d->mutex);
    return d->user;
}

void StandinAuthority::setFault(Operation operation, Fault fault, int delayMs)
{
    QMutexLocker lock(&d->mutex);
    // Replaces any earlier setting for that operation. Fault::None with a delay only slows the
    // normal answers.
    d->faults[int(operation)] = {fault, delayMs};
}

void StandinAuthority::setReplyShape(ReplyShape shape)
{
    QMutexLocker lock(&d->mutex);
    d->replyShape = shape;
}

void StandinAuthority::setSchemaCheck(bool on)
{
    QMutexLocker lock(&d->mutex);
    d->schemaCheck = on;
}

void StandinAuthority::setKeepAlive(bool on)
{
    QMutexLocker lock(&d->mutex);
    d->keepAlive = on;
}

int StandinAuthority::connectionCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->connections;
}

void StandinAuthority::setInvoiceStatus(const QString& status, const QString& validationCode, const QString& message)
{
    QMutexLocker lock(&d->mutex);
    // An empty status removes the forced status again, so queryInvoiceStatus goes back to the
    // schema verdict.
    if (status.isEmpty())
        d->status.reset();
    else
        d->status = StatusSetting{status, validationCode, message};
}

QList<StandinAuthority::Received> StandinAuthority::received() const
{
    QMutexLocker lock(&d->mutex);
    return d->received;
}

QList<StandinAuthority::Received> StandinAuthority::received(Operation operation) const
{
    // Filters a copy taken under the lock, so the list does not change while it is being read.
    QList<Received> list;
    for (const Received& r : received())
        if (r.operation == operation)
            list << r;
    return list;
}

QStringList StandinAuthority::issuedTokens() const
{
    QMutexLocker lock(&d->mutex);
    return d->tokens;
}

QString StandinAuthority::lastTransactionId() const
{
    QMutexLocker lock(&d->mutex);
    return d->lastTransaction;
}

QByteArray StandinAuthority::lastInvoice() const
{
    QMutexLocker lock(&d->mutex);
    // An empty array before any submission, since the empty id finds a default Submission.
    return d->transactions.value(d->lastTransaction).invoice;
}

// One connection: its requests are answered one after the other, and it stays open between them as
// an HTTP/1.1 server keeps it, unless the client asks to close it or an answer's end is its close.
void StandinAuthority::Impl::serve(QSslSocket* socket)
{
    {
        QMutexLocker lock(&mutex);
        ++connections;
    }
    // Shared between the answer function, its send step and the readyRead handler, so they live as
    // long as the socket's connections.
    auto buffer = std::make_shared<QByteArray>();
    auto held = std::make_shared<bool>(false);     // an answer is on its way, or none will come
    // The send step holds this function only weakly, so the function does not own itself through
    // its own capture.
    auto answer = std::make_shared<std::function<void()>>();
    // The socket deletes itself once the client or a close below ends the connection.
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    *answer = [this, socket, buffer, held, weak = std::weak_ptr<std::function<void()>>(answer)] {
        // While an answer is pending, later requests stay in the buffer until send picks them up.
        if (*held)
            return;
        const int headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // A request without Content-Length is taken to have an empty body.
        qsizetype length = 0;
        bool closeAsked = false;
        for (const QByteArray& line : lines) {
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
            else if (name == "connection")
                closeAsked = line.mid(colon + 1).trimmed().toLower() == "close";
        }
        // For example, with headerEnd 120 and length 300, nothing is answered until 424 bytes have
        // arrived.
        if (buffer->size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buffer->mid(headerEnd + 4, length);
        // Only this request is removed, so bytes of a pipelined next request stay for the next
        // round.
        buffer->remove(0, headerEnd + 4 + length);
        *held = true;
        const Response r = requestLine.value(0) == "POST"
            ? handle(requestLine.value(1), body)
            : Response{405, "Method Not Allowed", "text/plain", "POST only\n"};
        // held stays set, so this connection never answers again, even to later requests.
        if (r.silent)
            return;
        // Closing is needed when the client asks for it, when the body's end is only marked by the
        // close, or when keep-alive is switched off.
        bool close = closeAsked || r.unannounced;
        {
            QMutexLocker lock(&mutex);
            close = close || !keepAlive;
        }
        // Without Content-Length, the client can only find the end of the body when the connection
        // closes.
        const QByteArray lengthHeader = r.unannounced ? QByteArray() : "\r\nContent-Length: " + QByteArray::number(r.body.size());
        const QByteArray bytes = QByteArray("HTTP/1.1 ") + QByteArray::number(r.status) + ' ' + r.reason
            + "\r\nContent-Type: " + r.contentType + lengthHeader + (close ? "\r\nConnection: close" : "")
            + "\r\n\r\n" + r.body;
        // The socket can be gone by the time a delayed answer is sent.
        QPointer<QSslSocket> guarded(socket);
        auto send = [guarded, bytes, close, held, weak] {
            if (!guarded)
                return;
            guarded->write(bytes);
            if (close) {
                guarded->disconnectFromHost();
                return;
            }
            *held = false;
            if (const auto next = weak.lock(); next && *next)
                (*next)();      // a request that came while this one was answered
        };
        // The timer is parented to the socket, so it is dropped with the socket if the connection
        // ends first.
        if (r.delayMs > 0)
            QTimer::singleShot(r.delayMs, socket, send);
        else
            send();
    };
    // Every chunk of data that arrives is appended to the buffer, and an attempt is made to answer
    // a complete request.
    QObject::connect(socket, &QSslSocket::readyRead, socket, [socket, buffer, answer] {
        *buffer += socket->readAll();
        if (*answer)
            (*answer)();
    });
}

// Checks come in a fixed order: path, fault, request schema, technical user, request signature,
// then the operation itself. Each routed request is recorded once, with the verdict of the step
// that answered it.
Response StandinAuthority::Impl::handle(const QByteArray& path, const QByteArray& body)
{
    // The path-to-operation map is built once from path().
    static const QHash<QByteArray, Operation> paths = [] {
        QHash<QByteArray, Operation> byPath;
        for (Operation op : {Operation::TokenExchange, Operation::ManageInvoice, Operation::QueryInvoiceStatus,
                             Operation::QueryTaxpayer})
            byPath.insert(StandinAuthority::path(op).toLatin1(), op);
        return byPath;
    }();
    // Unknown paths are answered with 404 and are not recorded.
    if (!paths.contains(path))
        return {404, "Not Found", "text/plain", "no such service\n"};
    const Operation op = paths.value(path);

    FaultSetting fault;
    {
        QMutexLocker lock(&mutex);
        fault = faults.value(int(op));
    }
    Received rec{op, QString::fromLatin1(path), body, false, {}};
    bool check = true;
    {
        QMutexLocker lock(&mutex);
        check = schemaCheck;
    }
    // The whole request is checked against invoiceApi.xsd before any fault is applied, so even a
    // faulted request is recorded with its schema verdict.
    const QString problems = check ? schemaProblems(body, StandinAuthority::schemaDir() + QStringLiteral("/invoiceApi.xsd")) : QString();
    rec.schemaValid = problems.isEmpty();

    auto record = [this, &rec](const QString& verdict) {
        rec.verdict = verdict;
        QMutexLocker lock(&mutex);
        received << rec;
    };

    static const QHash<int, QByteArray> roots{
        {int(Operation::TokenExchange), "TokenExchangeResponse"},
        {int(Operation::ManageInvoice), "ManageInvoiceResponse"},
        {int(Operation::QueryInvoiceStatus), "QueryInvoiceStatusResponse"},
        {int(Operation::QueryTaxpayer), "QueryTaxpayerResponse"},
    };
    const QByteArray rootName = roots.value(int(op));
    // Faults other than Slow answer without reading the request, and their answers are not
    // delayed. Slow and None go on to the normal checks, which apply delayMs.
    switch (fault.fault) {
    case Fault::Silent: {
        record(QStringLiteral("SILENT"));
        Response r;
        r.silent = true;
        return r;
    }
    case Fault::HtmlPage:
        record(QStringLiteral("HTML"));
        return {503, "Service Unavailable", "text/html;charset=UTF-8",
                "<!DOCTYPE html>\n<html><head><title>503 Service Unavailable</title></head>\n"
                "<body><h1>Service Unavailable</h1><p>The server is temporarily unable to service your request.<br>"
                "Please try again later.</p></body></html>\n"};
    case Fault::NotXml:
        record(QStringLiteral("NOTXML"));
        return {200, "OK", "text/plain;charset=UTF-8", "Service temporarily unavailable & under maintenance\n"};
    case Fault::ErrorStatus:
        record(QStringLiteral("OPERATION_FAILED"));
        return errorAnswer(shape(), 500, "Internal Server Error", {}, {}, QStringLiteral("OPERATION_FAILED"),
                           QStringLiteral("Átmeneti hiba a feldolgozásban"));
    case Fault::DeepNesting: {
        record(QStringLiteral("DEEP"));
        // The body is 100000 nested empty elements. Each level adds 7 bytes, "<a>" and "</a>",
        // which the reserve accounts for.
        constexpr int levels = 100000;
        QByteArray deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootName + " xmlns=\"" + kApiNs.toLatin1() + "\">";
        deep.reserve(deep.size() + levels * 7 + 64);
        for (int i = 0; i < levels; ++i)
            deep += "<a>";
        for (int i = 0; i < levels; ++i)
            deep += "</a>";
        deep += "</" + rootName + ">\n";
        return {200, "OK", "application/xml;charset=UTF-8", deep};
    }
    case Fault::ManyAttributes: {
        record(QStringLiteral("ATTRIBUTES"));
        // The body is one element with 200000 empty attributes, a0 to a199999, at up to about 12
        // bytes each.
        constexpr int attributes = 200000;
        Response wide{200, "OK", "application/xml;charset=UTF-8", {}};
        wide.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootName + " xmlns=\"" + kApiNs.toLatin1() + "\"";
        wide.body.reserve(wide.body.size() + attributes * 12 + 64);
        for (int i = 0; i < attributes; ++i)
            wide.body += " a" + QByteArray::number(i) + "=\"\"";
        wide.body += "/>\n";
        return wide;
    }
    case Fault::Oversized: {
        record(QStringLiteral("OVERSIZED"));
        Response big{200, "OK", "application/xml;charset=UTF-8", {}};
        big.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootName + " xmlns=\"" + kApiNs.toLatin1() + "\">";
        // The root carries 6 MiB of blanks. It is sent without Content-Length, so the client only
        // knows the size once the connection closes.
        big.body += QByteArray(6 * 1024 * 1024, ' ');
        big.body += "</" + rootName + ">\n";
        big.unannounced = true;
        return big;
    }
    case Fault::None:
    case Fault::Slow:
        break;
    }

    QDomDocument doc;
    // Namespace processing is on, so localName is set for the lookups below.
    const bool parsed = doc.setContent(body, true);
    const QDomElement root = doc.documentElement();
    const QString requestId = textAt(root, {QStringLiteral("header"), QStringLiteral("requestId")});
    const QString timestamp = textAt(root, {QStringLiteral("header"), QStringLiteral("timestamp")});
    Response r;
    // If the XML cannot be parsed or fails the schema, the answer is SCHEMA_VIOLATION. With the
    // check off, a request that cannot be parsed has no report, and "not well-formed" is sent
    // instead.
    if (!parsed || !rec.schemaValid) {
        record(QStringLiteral("SCHEMA_VIOLATION"));
        r = errorAnswer(shape(), 400, "Bad Request", requestId, timestamp, QStringLiteral("SCHEMA_VIOLATION"),
                        problems.isEmpty() ? QStringLiteral("not well-formed") : problems);
        r.delayMs = fault.delayMs;
        return r;
    }

    TechnicalUser u;
    {
        QMutexLocker lock(&mutex);
        u = user;
    }
    const QDomElement userBlock = childNamed(root, QStringLiteral("user"));
    // The login and tax number must match exactly, and the password is compared as the uppercase
    // SHA-512 hex of the configured one.
    if (childNamed(userBlock, QStringLiteral("login")).text() != u.login
        || childNamed(userBlock, QStringLiteral("passwordHash")).text() != sha512Hex(u.password)
        || childNamed(userBlock, QStringLiteral("taxNumber")).text() != u.taxNumber) {
        record(QStringLiteral("INVALID_SECURITY_USER"));
        r = errorAnswer(shape(), 400, "Bad Request", requestId, timestamp, QStringLiteral("INVALID_SECURITY_USER"),
                        QStringLiteral("Helytelen authentikációs adatok"));
        r.delayMs = fault.delayMs;
        return r;
    }
    // requestId + timestamp as yyyyMMddHHmmss + signing key (+ the CRC-32 of each invoice)
    QString source = requestId;
    // From a timestamp of the form yyyy-MM-ddThh:mm:ss.zzzZ only the first 19 characters count,
    // and their 14 digits are appended; milliseconds and zone fall away.
    for (const QChar c : timestamp.left(19))
        if (c.isDigit())
            source += c;
    source += u.signKey;
    if (op == Operation::ManageInvoice) {
        const QDomElement ops = childNamed(root, QStringLiteral("invoiceOperations"));
        for (QDomElement e = ops.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.localName() != QLatin1String("invoiceOperation"))
                continue;
            const QByteArray invoice = childNamed(e, QStringLiteral("invoice")).text().toLatin1();
            // The CRC-32 is taken over each invoice element's text as sent, still base64, and
            // appended as an unsigned decimal number.
            source += QString::number(quint32(crc32(0L, reinterpret_cast<const Bytef*>(invoice.constData()), uInt(invoice.size()))));
        }
    }
    if (childNamed(userBlock, QStringLiteral("requestSignature")).text() != sha512Hex(source)) {
        record(QStringLiteral("INVALID_REQUEST_SIGNATURE"));
        r = errorAnswer(shape(), 400, "Bad Request", requestId, timestamp, QStringLiteral("INVALID_REQUEST_SIGNATURE"),
                        QStringLiteral("Helytelen kérés aláírás"));
        r.delayMs = fault.delayMs;
        return r;
    }

    switch (op) {
    case Operation::TokenExchange:
        r = tokenExchange(root, requestId, timestamp);
        break;
    case Operation::ManageInvoice:
        r = manageInvoice(root, requestId, timestamp);
        break;
    case Operation::QueryInvoiceStatus:
        r = queryInvoiceStatus(root, requestId, timestamp);
        break;
    case Operation::QueryTaxpayer: {
        Answer a(QStringLiteral("QueryTaxpayerResponse"), shape());
        a.header(requestId, timestamp);
        a.result(QStringLiteral("OK"));
        a.software();
        if (!a.minimal()) {
            a.text(QStringLiteral("taxpayerValidity"), QStringLiteral("true"));
            a.start(QStringLiteral("taxpayerData"));
            a.text(QStringLiteral("taxpayerName"), QStringLiteral("Minta Adózó Kft."));
            a.end();
        }
        r.body = a.finish();
        break;
    }
    }
    // The verdict is OK for a 200 answer, and otherwise the reason phrase, such as "Bad Request"
    // for an unknown token or transaction.
    const QString verdict = r.status == 200 ? QStringLiteral("OK") : QString::fromLatin1(r.reason);
    record(verdict);
    r.delayMs = fault.delayMs;
    return r;
}

Response StandinAuthority::Impl::tokenExchange(const QDomElement&, const QString& requestId, const QString& timestamp)
{
    QByteArray key;
    {
        QMutexLocker lock(&mutex);
        key = user.exchangeKey.toUtf8();
    }
    // 48 characters of plain token; encrypted with its padding block it is 64 bytes, 88 in base64
    const QString plain = randomText(QStringLiteral("0123456789abcdef"), 8) + QLatin1Char('-')
        + randomText(QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"), 39);
    {
        QMutexLocker lock(&mutex);
        tokens << plain;
    }
    // Validity starts at the request's timestamp, or at the current time when that timestamp
    // cannot be read. It is written in local time with its offset, 490 ms later, and lasts 300
    // seconds.
    QDateTime from = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
    if (!from.isValid())
        from = QDateTime::currentDateTimeUtc();
    from = from.toOffsetFromUtc(from.toLocalTime().offsetFromUtc()).addMSecs(490);
    Answer a(QStringLiteral("TokenExchangeResponse"), shape());
    a.header(requestId, timestamp);
    a.result(QStringLiteral("OK"));
    a.software();
    // Encrypted with the user's exchange key and base64-encoded. tokens keeps the plain text,
    // which manageInvoice expects back as exchangeToken.
    a.loose(QStringLiteral("encodedExchangeToken"), QString::fromLatin1(standinEncryptToken(plain.toLatin1(), key).toBase64()));
    a.text(QStringLiteral("tokenValidityFrom"), from.toString(Qt::ISODateWithMs));
    a.text(QStringLiteral("tokenValidityTo"), from.addSecs(300).toString(Qt::ISODateWithMs));
    Response r;
    r.body = a.finish();
    return r;
}

Response StandinAuthority::Impl::manageInvoice(const QDomElement& root, const QString& requestId, const QString& timestamp)
{
    const QString token = childNamed(root, QStringLiteral("exchangeToken")).text();
    const Shape answerShape = shape();
    {
        QMutexLocker lock(&mutex);
        // Each issued token is accepted once: a second submission with it gets
        // INVALID_EXCHANGE_TOKEN.
        if (!tokens.contains(token))
            return errorAnswer(answerShape, 400, "Bad Request", requestId, timestamp, QStringLiteral("INVALID_EXCHANGE_TOKEN"),
                               QStringLiteral("Érvénytelen cseretoken"));
        tokens.removeAll(token);    // one submission per token
    }
    // Only the first invoiceOperation is stored, even though the signature covers every operation.
    const QDomElement operation =
        childNamed(childNamed(root, QStringLiteral("invoiceOperations")), QStringLiteral("invoiceOperation"));
    Submission s;
    s.invoice = QByteArray::fromBase64(childNamed(operation, QStringLiteral("invoice")).text().toLatin1());
    bool check = true;
    {
        QMutexLocker lock(&mutex);
        check = schemaCheck;
    }
    // The decoded invoice is checked against invoiceData.xsd. The verdict surfaces later, through
    // queryInvoiceStatus, not in this answer.
    s.problem = check ? schemaProblems(s.invoice, StandinAuthority::schemaDir() + QStringLiteral("/invoiceData.xsd")) : QString();
    s.valid = s.problem.isEmpty();
    // A fresh 12-character id from digits and capital letters; this submission becomes the last
    // one.
    const QString id = randomText(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 12);
    {
        QMutexLocker lock(&mutex);
        transactions.insert(id, s);
        lastTransaction = id;
    }
    Answer a(QStringLiteral("ManageInvoiceResponse"), shape());
    a.header(requestId, timestamp);
    a.result(QStringLiteral("OK"));
    a.software();
    a.text(QStringLiteral("transactionId"), id);
    Response r;
    r.body = a.finish();
    return r;
}

Response StandinAuthority::Impl::queryInvoiceStatus(const QDomElement& root, const QString& requestId, const QString& timestamp)
{
    const QString id = childNamed(root, QStringLiteral("transactionId")).text();
    Submission s;
    std::optional<StatusSetting> forced;
    const Shape answerShape = shape();
    {
        QMutexLocker lock(&mutex);
        // Ids never handed out by manageInvoice, including an empty id, get
        // INVALID_TRANSACTION_ID.
        if (!transactions.contains(id))
            return errorAnswer(answerShape, 400, "Bad Request", requestId, timestamp, QStringLiteral("INVALID_TRANSACTION_ID"),
                               QStringLiteral("Ismeretlen tranzakció"));
        s = transactions.value(id);
        forced = status;
    }
    // A forced status wins for every transaction. Without one, a valid invoice is DONE, and an
    // invalid one is ABORTED with code ERROR and the first 500 characters of its report.
    StatusSetting st = forced ? *forced
        : s.valid            ? StatusSetting{QStringLiteral("DONE"), {}, {}}
                             : StatusSetting{QStringLiteral("ABORTED"), QStringLiteral("ERROR"), s.problem.left(500)};
    Answer a(QStringLiteral("QueryInvoiceStatusResponse"), shape());
    a.header(requestId, timestamp);
    a.result(QStringLiteral("OK"));
    a.software();
    a.start(QStringLiteral("processingResults"));
    a.start(QStringLiteral("processingResult"));
    a.text(QStringLiteral("index"), QStringLiteral("1"));
    a.text(QStringLiteral("invoiceStatus"), st.status);
    if (!st.validationCode.isEmpty()) {
        a.start(QStringLiteral("businessValidationMessages"));
        a.text(QStringLiteral("validationResultCode"), st.validationCode);
        if (!a.minimal())
            a.text(QStringLiteral("validationErrorCode"), QStringLiteral("STANDIN_CHECK"));
        if (!st.message.isEmpty())
            a.text(QStringLiteral("message"), st.message);
        a.end();
    }
    a.text(QStringLiteral("compressedContentIndicator"), QStringLiteral("false"));
    a.end();
    a.text(QStringLiteral("originalRequestVersion"), QStringLiteral("1.1"));
    a.end();
    Response r;
    r.body = a.finish();
    return r;
}

QString StandinAuthority::path(Operation operation)
{
    switch (operation) {
    case Operation::TokenExchange:
        return QStringLiteral("/invoiceService/tokenExchange");
    case Operation::ManageInvoice:
        return QStringLiteral("/invoiceService/manageInvoice");
    case Operation::QueryInvoiceStatus:
        return QStringLiteral("/invoiceService/queryInvoiceStatus");
    case Operation::QueryTaxpayer:
        return QStringLiteral("/invoiceService/queryTaxpayer");
    }
    return {};
}

void StandinAuthority::shortTimeoutFor(Operation operation)
{
    // long enough for the request to reach the stand-in on a busy machine
    net::setTimeout(path(operation), 2000);
}

// Waits up to 30 s for count records beyond the first before. It returns everything from before
// onward, which may be fewer records if the wait ran out.
QList<StandinAuthority::Received> StandinAuthority::awaitReceived(int before, int count) const
{
    (void)QTest::qWaitFor([&] { return received().size() >= before + count; }, 30000);
    return received().mid(before);
}
