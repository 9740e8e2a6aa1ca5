// The request frame and the transport that every operation of the online client goes through:
// header, user and software of a request, its signature, the templates, the POST and the kept reply.

#include "onlineengine.h"
#include "onlineframe.h"

#include "replyreader.h"

#include "db/connection.h"
#include "shell/globals.h"
#include "ui/texts.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDomAttr>
#include <QDomDocumentType>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomNode>
#include <QDomText>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include <stdexcept>
#include <utility>

namespace taxreport {

namespace frame {


[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QString workingDirectory()
{
    return QDir::currentPath();
}

void writeOwnerOnly(const QString& path, const QByteArray& bytes)
{
    // The new bytes go over the old ones and the file is cut to their length: a file emptied
    // first and written again is flushed to the disk as it is closed, which costs more than the
    // writing itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        fail(QStringLiteral("A fájl nem írható: %1").arg(path));
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // what was written stays, as with a short write
            (void)::ftruncate(fd, done);
            fail(QStringLiteral("Írási hiba: %1").arg(path));
        }
        done += n;
    }
    if (::ftruncate(fd, bytes.size()) != 0)
        fail(QStringLiteral("Írási hiba: %1").arg(path));
}

namespace {

// A text as the document writes it: in an element's content a carriage return becomes a reference;
// in an attribute's value quotes, tabs and line ends do too.
void appendEscaped(QString& out, const QString& text, bool attribute)
{
    const QChar* d = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        QLatin1StringView replacement;
        switch (d[i].unicode()) {
        case u'<':
            replacement = QLatin1StringView("&lt;");
            break;
        case u'&':
            replacement = QLatin1StringView("&amp;");
            break;
        case u'>':
            if (i >= 2 && d[i - 1] == u']' && d[i - 2] == u']')
                replacement = QLatin1StringView("&gt;");
            break;
        case u'"':
            if (attribute)
                replacement = QLatin1StringView("&quot;");
            break;
        case u'\r':
            replacement = QLatin1StringView("&#xd;");
            break;
        case u'\n':
            if (attribute)
                replacement = QLatin1StringView("&#xa;");
            break;
        case u'\t':
            if (attribute)
                replacement = QLatin1StringView("&#x9;");
            break;
        default:
            break;
        }
        if (!replacement.isNull()) {
            out.append(QStringView(d + start, i - start));
            out.append(replacement);
            start = i + 1;
        }
    }
    out.append(QStringView(d + start, size - start));
}

void appendIndent(QString& out, int depth)
{
    static const QString spaces(64, QLatin1Char(' '));
    const qsizetype width = qsizetype(depth) * 2;
    if (width <= spaces.size())
        out.append(QStringView(spaces).first(width));
    else
        out.append(QString(width, QLatin1Char(' ')));
}

// Writes `node` and the siblings after it as the document writes them with an indent of 2, into
// `out`; false, leaving `out` half written, for what it leaves to the document: a name in a
// namespace, more than one attribute (written in the order of a hash), CDATA, entities.
bool appendNodes(QString& out, QDomNode node, int depth)
{
    bool afterText = node.previousSibling().isText();
    for (QDomNode n = node; !n.isNull();) {
        const QDomNode next = n.nextSibling();
        const bool beforeText = next.isText();
        const QDomNode::NodeType type = n.nodeType();
        switch (type) {
        case QDomNode::ElementNode: {
            const QDomElement e = n.toElement();
            if (!e.namespaceURI().isNull())
                return false;
            if (!afterText)
                appendIndent(out, depth);
            const QString name = e.tagName();
            out.append(QLatin1Char('<'));
            out.append(name);
            const QDomNamedNodeMap attributes = e.hasAttributes() ? e.attributes() : QDomNamedNodeMap();
            if (attributes.count() > 1)
                return false;
            if (attributes.count() == 1) {
                const QDomAttr a = attributes.item(0).toAttr();
                if (!a.namespaceURI().isNull())
                    return false;
                out.append(QLatin1Char(' '));
                out.append(a.name());
                out.append(QLatin1StringView("=\""));
                appendEscaped(out, a.value(), true);
                out.append(QLatin1Char('"'));
            }
            const QDomNode first = e.firstChild();
            if (first.isNull()) {
                out.append(QLatin1StringView("/>"));
            } else {
                out.append(QLatin1Char('>'));
                if (!first.isText())
                    out.append(QLatin1Char('\n'));
                if (!appendNodes(out, first, depth + 1))
                    return false;
                if (!e.lastChild().isText())
                    appendIndent(out, depth);
                out.append(QLatin1StringView("</"));
                out.append(name);
                out.append(QLatin1Char('>'));
            }
            if (!beforeText)
                out.append(QLatin1Char('\n'));
            break;
        }
        case QDomNode::TextNode:
            appendEscaped(out, n.nodeValue(), false);
            break;
        case QDomNode::CommentNode: {
            const QString value = n.nodeValue();
            if (!afterText)
                appendIndent(out, depth);
            out.append(QLatin1StringView("<!--"));
            out.append(value);
            if (value.endsWith(QLatin1Char('-')))
                out.append(QLatin1Char(' '));
            out.append(QLatin1StringView("-->"));
            if (!beforeText)
                out.append(QLatin1Char('\n'));
            break;
        }
        case QDomNode::ProcessingInstructionNode:
            out.append(QLatin1StringView("<?"));
            out.append(n.nodeName());
            out.append(QLatin1Char(' '));
            out.append(n.nodeValue());
            out.append(QLatin1StringView("?>\n"));
            break;
        default:
            return false;
        }
        afterText = type == QDomNode::TextNode;
        n = next;
    }
    return true;
}

} // namespace

QByteArray withDeclaration(const QDomDocument& doc)
{
    const QDomNode first = doc.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml") && doc.doctype().name().isEmpty()) {
        // The declaration written here as the document writes it, the rest as the document writes
        // it without the declaration (which would have it compile a pattern to read the encoding
        // from it on every call); the usual shapes are written here directly, far faster than the
        // document's own stream of small writes.
        QString text = QStringLiteral("<?xml ") + first.nodeValue() + QStringLiteral("?>\n");
        if (appendNodes(text, first.nextSibling(), 0))
            return text.toUtf8();
        QDomDocument d = doc;
        QDomNode declaration = first;
        d.removeChild(declaration);
        const QByteArray rest = d.toByteArray(2);
        d.insertBefore(declaration, d.firstChild());
        return "<?xml " + declaration.nodeValue().toUtf8() + "?>\n" + rest;
    }
    QByteArray bytes = doc.toByteArray(2);
    if (!bytes.startsWith("<?xml"))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    return bytes;
}

QString base64Line(const QByteArray& bytes)
{
    static constexpr char16_t kDigits[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    QString out((size + 2) / 3 * 4 + 2, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *o++ = kDigits[v >> 18];
        *o++ = kDigits[(v >> 12) & 63];
        *o++ = kDigits[(v >> 6) & 63];
        *o++ = kDigits[v & 63];
    }
    if (i < size) {
        const unsigned v = unsigned(in[i]) << 16 | (i + 1 < size ? unsigned(in[i + 1]) << 8 : 0u);
        *o++ = kDigits[v >> 18];
        *o++ = kDigits[(v >> 12) & 63];
        *o++ = i + 1 < size ? kDigits[(v >> 6) & 63] : u'=';
        *o++ = u'=';
    }
    *o++ = u'\r';
    *o++ = u'\n';
    return out;
}

QDomElement childElement(const QDomElement& parent, int n)
{
    int i = 0;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (++i == n)
            return e;
    return {};
}

QDomElement at(const QDomElement& root, std::initializer_list<int> path, const QString& templateName)
{
    QDomElement e = root;
    qsizetype depth = 0;
    for (int n : path) {
        ++depth;
        e = childElement(e, n);
        if (e.isNull()) {
            // the path walked so far, for the message only
            QStringList walked;
            for (int m : path) {
                if (walked.size() == depth)
                    break;
                walked << QString::number(m);
            }
            fail(QStringLiteral("A minta (%1) szerkezete nem megfelelő: hiányzik a(z) %2 helyen álló elem.")
                     .arg(templateName, walked.join(QLatin1Char('/'))));
        }
    }
    return e;
}

void setText(QDomElement e, const QString& text)
{
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    e.appendChild(e.ownerDocument().createTextNode(text));
}

void setPlaceholder(QDomElement e, const QString& text)
{
    QDomNode first = e.firstChild();
    if (first.isText()) {
        first.setNodeValue(text);
        return;
    }
    e.insertBefore(e.ownerDocument().createTextNode(text), first);
}

void mark(QDomElement e)
{
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    e.setAttribute(QString::fromLatin1(OnlineEngine::kDeletionMarker), QStringLiteral("1"));
}

void unmark(QDomElement e)
{
    e.removeAttribute(QString::fromLatin1(OnlineEngine::kDeletionMarker));
}

QStringList fileLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

QStringList paneLines(const QByteArray& bytes)
{
    constexpr qsizetype kPaneBytes = 64 * 1024;
    constexpr qsizetype kLineChars = 2000;
    QStringList lines = fileLines(bytes.left(kPaneBytes));
    for (QString& l : lines)
        if (l.size() > kLineChars)
            l = l.left(kLineChars) + QStringLiteral(" ...");
    if (bytes.size() > kPaneBytes)
        lines << QStringLiteral("...");
    return lines;
}

double whole(double value)
{
    return ui::roundHalfEven(value, 0);
}

} // namespace frame

using namespace frame;

namespace {

const QString kMinta = QStringLiteral("xml_minta/");
const QString kDeveloperName = QStringLiteral("Számlázó program fejlesztője");
const QString kDeveloperContact = QStringLiteral("fejlesztes@szamlazo.example");
const QString kDeveloperTaxNumber = QStringLiteral("90271664");

} // namespace

QString OnlineEngine::datetostr_hosszu(const QDateTime& local)
{
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")) + QStringLiteral(".000Z");
}

QString OnlineEngine::datetostr_rovid(const QDateTime& local)
{
    return local.toUTC().toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString OnlineEngine::requestIdentifier(const QString& prefix, const QString& shortStamp)
{
    return prefix + QStringLiteral("902716") + shortStamp.mid(7, 6);
}

QString OnlineEngine::nav_HashSHA512_b(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha512).toHex().toUpper());
}

QString OnlineEngine::crc32Text(const QByteArray& bytes)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    return QString::number(quint32(crc));
}

OnlineEngine::Frame OnlineEngine::newFrame(const QString& prefix, const QString& checksum)
{
    const QDateTime now = ui::Clock::now();
    Frame f;
    f.longStamp = datetostr_hosszu(now);
    f.shortStamp = datetostr_rovid(now);
    f.requestId = requestIdentifier(prefix, f.shortStamp);
    f.passwordHash = nav_HashSHA512_b(m_password);
    f.signature = nav_HashSHA512_b(f.requestId + f.shortStamp + m_signKey + checksum);
    requestId = f.requestId;
    longStamp = f.longStamp;
    shortStamp = f.shortStamp;
    return f;
}

QDomDocument OnlineEngine::readTemplate(const QString& name, QByteArray* read) const
{
    QFile f(kMinta + name);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Hiányzik a minta: %1").arg(kMinta + name));
    QByteArray bytes = f.readAll();
    f.close();
    if (read)
        *read = bytes;
    // parsed again only when the file holds other bytes; each request fills a copy of its own
    static QMutex mutex;
    static QHash<QString, std::pair<QByteArray, QDomDocument>> parsed;
    QMutexLocker lock(&mutex);
    const auto known = parsed.constFind(name);
    if (known != parsed.constEnd() && known->first == bytes)
        return known->second.cloneNode(true).toDocument();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(&buffer, &error, &line, &column))
        fail(QStringLiteral("A minta (%1) nem olvasható: %2 (%3. sor, %4. oszlop)").arg(kMinta + name, error).arg(line).arg(column));
    parsed.insert(name, {bytes, doc.cloneNode(true).toDocument()});
    return doc;
}

void OnlineEngine::fillFrame(QDomDocument& doc, const QString& name, const Frame& f) const
{
    const auto& g = shell::globals();
    const QDomElement root = doc.documentElement();
    setText(at(root, {1, 1}, name), f.requestId);
    setText(at(root, {1, 2}, name), f.longStamp);
    setText(at(root, {1, 3}, name), QStringLiteral("1.1"));
    setText(at(root, {1, 4}, name), QStringLiteral("1.0"));
    setText(at(root, {2, 1}, name), m_login);
    setText(at(root, {2, 2}, name), f.passwordHash);
    setText(at(root, {2, 3}, name), g.issuer_tax_number.left(8));
    setText(at(root, {2, 4}, name), f.signature);
    setText(at(root, {3, 1}, name), QString::fromLatin1(kSoftwareId));
    setText(at(root, {3, 2}, name), g.software_name);
    setText(at(root, {3, 3}, name), QStringLiteral("LOCAL_SOFTWARE"));
    setText(at(root, {3, 4}, name), g.software_main_version);
    setText(at(root, {3, 5}, name), kDeveloperName);
    setText(at(root, {3, 6}, name), kDeveloperContact);
    setText(at(root, {3, 7}, name), QStringLiteral("HU"));
    setText(at(root, {3, 8}, name), kDeveloperTaxNumber);
}

void OnlineEngine::writeQuery(const QString& prefix, const QString& fileName, const QString& value)
{
    const Frame f = newFrame(prefix);
    QDomDocument doc = readTemplate(fileName);
    fillFrame(doc, fileName, f);
    frame::setPlaceholder(frame::at(doc.documentElement(), {4}, fileName), value);
    writeRequest(doc, fileName);
    stateChanged();
}

void OnlineEngine::writeRequest(const QDomDocument& doc, const QString& fileName)
{
    requestFile = workFile(fileName);
    writeOwnerOnly(requestFile, withDeclaration(doc));
}

net::Reply OnlineEngine::postRequest(const QString& path)
{
    QFile f(requestFile);
    if (!f.open(QIODevice::ReadOnly)) {
        net::Reply r;
        r.error = QStringLiteral("A kérés fájlja nem olvasható: %1").arg(requestFile);
        return r;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(shell::globals().test_environment ? net::kTestHost : net::kProductionHost));
    url.setPath(path);
    return net::post(url, f.readAll(),
                     {{"Accept", "application/xml"}, {"Content-Type", "application/xml;charset=UTF-8"}});
}

// A reply is kept as the bytes received, never rewritten.
void OnlineEngine::keepReply(const QString& fileName, const QByteArray& bytes)
{
    writeOwnerOnly(workFile(fileName), bytes);
}

// An error status's reply for a message: the authority's result when it gave one, else the body
// as plain text, cut; the whole reply is in its file.
QString OnlineEngine::describeReply(const net::Reply& reply, const QString& fileName) const
{
    return ReplyReader::describe(reply.body) + wholeReply(fileName);
}

OnlineEngine::Exchange OnlineEngine::exchange(const QString& path, const QString& replyFile, const QString& root,
                                              ReplyReader& reader, const std::function<void()>& kept)
{
    const net::Reply reply = postRequest(path);
    if (reply.outcome == net::Reply::Outcome::Failed && !reply.tooLarge)
        return {false, reply.error};
    lastReply = reply.body;
    keepReply(replyFile, lastReply);
    if (kept)
        kept();
    if (reply.outcome == net::Reply::Outcome::HttpError)
        return {true, reply.statusText + QLatin1Char(' ') + describeReply(reply, replyFile)};
    if (reply.tooLarge)
        return {true, reply.error};
    if (!reader.read(lastReply, {root, QStringLiteral("GeneralErrorResponse"), QStringLiteral("GeneralExceptionResponse")}))
        return {true, reader.problem() + QStringLiteral(" (") + replyFile + QLatin1Char(')')};
    return {true, {}};
}

// Where a message's reply is whole.
QString OnlineEngine::wholeReply(const QString& fileName) const
{
    return QStringLiteral(" (a teljes válasz: %1)").arg(QDir(workingDirectory()).relativeFilePath(workFile(fileName)));
}

} // namespace taxreport
