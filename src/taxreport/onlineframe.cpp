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
#include <QDomElement>
#include <QDomNode>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <zlib.h>

#include <stdexcept>
#include <utility>

namespace taxreport {

namespace frame {


[[noreturn]] void fail(const QString& text)
{
    // Every failure in these helpers and in the engine's template handling ends here. The text
    // travels as a std::runtime_error, converted with toStdString, so callers see it only by
    // catching.
    throw std::runtime_error(text.toStdString());
}

QString workingDirectory()
{
    // The process's current directory, against which wholeReply makes a reply's path relative.
    return QDir::currentPath();
}

void writeOwnerOnly(const QString& path, const QByteArray& bytes)
{
    // The new bytes go over the old ones and the file is cut to their length: a file replaced
    // whole (QSaveFile) or emptied first is flushed to the disk, which here costs more than the
    // writing itself (measured: 79 invoice builds/s through QSaveFile against 800/s).
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    // Opening ReadWrite keeps an existing file's bytes. The owner-only permissions are set again
    // on a file that already existed, so an older file is narrowed too.
    if (!file.open(QIODevice::ReadWrite, owner) || !file.setPermissions(owner))
        fail(QStringLiteral("A fájl nem írható: %1").arg(path));
    // Each step is checked, and a short write, a failed resize or a failed flush throws with the
    // path in the message.
    if (file.write(bytes) != bytes.size() || !file.resize(bytes.size()) || !file.flush())
        fail(QStringLiteral("Írási hiba: %1").arg(path));
}


QByteArray withDeclaration(const QDomDocument& doc)
{
    // Indented by two spaces. The declaration is added only when the serialized text lacks one, so
    // a document that carries its own declaration does not get a second.
    QByteArray bytes = doc.toByteArray(2);
    if (!bytes.startsWith("<?xml"))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    return bytes;
}

QString base64Line(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64()) + QStringLiteral("\r\n");
}

QDomElement childElement(const QDomElement& parent, int n)
{
    // Positions count from 1: an n of 0 or less never matches and, like an n past the last
    // element, yields a null element.
    int i = 0;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (++i == n)
            return e;
    return {};
}

QDomElement at(const QDomElement& root, std::initializer_list<int> path, const QString& templateName)
{
    // Walks the 1-based positions in order; for {3, 5} it takes the root's third element child,
    // then that child's fifth.
    QDomElement e = root;
    qsizetype depth = 0;
    for (int n : path) {
        ++depth;
        e = childElement(e, n);
        // The message names the positions up to and including the missing one: for {3, 5}, when
        // the third child has only four children, it shows "3/5".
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
    // Every child is removed, nested elements included, so the new text becomes the element's only
    // child.
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    e.appendChild(e.ownerDocument().createTextNode(text));
}

void setPlaceholder(QDomElement e, const QString& text)
{
    // Only a leading text node is replaced, and the element's other children stay. When the first
    // child is not text, or there is none, a new text node is inserted in front.
    QDomNode first = e.firstChild();
    if (first.isText()) {
        first.setNodeValue(text);
        return;
    }
    e.insertBefore(e.ownerDocument().createTextNode(text), first);
}

void mark(QDomElement e)
{
    // Clears the content and sets the marker to "1"; unmark removes only the attribute, so cleared
    // content does not come back.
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
    // Splits on LF only. A final newline leaves no empty last line and a trailing CR is removed,
    // so "a\r\nb\n" gives "a" and "b", and empty bytes give an empty list.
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
    // Only the first 64 KiB are decoded. A line over 2000 characters keeps its first 2000 plus "
    // ...", and a lone "..." line shows that the bytes went on.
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
    // Converted to UTC, with the milliseconds always ".000" and the Z suffix.
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")) + QStringLiteral(".000Z");
}

QString OnlineEngine::datetostr_rovid(const QDateTime& local)
{
    // Fourteen UTC digits with no separators; requestIdentifier reads positions from this text.
    return local.toUTC().toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString OnlineEngine::requestIdentifier(const QString& prefix, const QString& shortStamp)
{
    // Characters 7 to 12 of the fourteen-digit stamp: the last digit of the day, the hour, the
    // minute and the tens digit of the seconds.
    return prefix + QStringLiteral("902716") + shortStamp.mid(7, 6);
}

QString OnlineEngine::nav_HashSHA512_b(const QString& text)
{
    // The text's UTF-8 bytes hashed with SHA-512 and written as 128 uppercase hex digits; used for
    // both the password and the signature.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha512).toHex().toUpper());
}

QString OnlineEngine::crc32Text(const QByteArray& bytes)
{
    // The CRC starts from 0 and is cast to quint32, so its decimal text is never negative.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    return QString::number(quint32(crc));
}

OnlineEngine::Frame OnlineEngine::newFrame(const QString& prefix, const QString& checksum)
{
    // One reading of the clock feeds both stamps and the identifier, so they agree with each
    // other.
    const QDateTime now = ui::Clock::now();
    Frame f;
    f.longStamp = datetostr_hosszu(now);
    f.shortStamp = datetostr_rovid(now);
    f.requestId = requestIdentifier(prefix, f.shortStamp);
    f.passwordHash = nav_HashSHA512_b(m_password);
    // The signature hashes the identifier, short stamp, signing key and checksum, joined in that
    // order.
    f.signature = nav_HashSHA512_b(f.requestId + f.shortStamp + m_signKey + checksum);
    // Also kept in the engine's members for the later steps of the same operation.
    requestId = f.requestId;
    longStamp = f.longStamp;
    shortStamp = f.shortStamp;
    return f;
}

QDomDocument OnlineEngine::readTemplate(const QString& name) const
{
    QFile f(kMinta + name);
    // The file is read on every call, relative to the current directory, so an edited template
    // takes effect on the next request; a missing file throws.
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Hiányzik a minta: %1").arg(kMinta + name));
    QByteArray bytes = f.readAll();
    f.close();
    // parsed again only when the file holds other bytes; each request fills a copy of its own
    static QMutex mutex;
    static QHash<QString, std::pair<QByteArray, QDomDocument>> parsed;
    // The cache and its lock are shared across the process. The lock is held through parsing and
    // is released by the locker also when fail throws.
    QMutexLocker lock(&mutex);
    const auto known = parsed.constFind(name);
    // A hit needs the same name and identical bytes. The cached document is deep-copied, so
    // filling one request never changes the cache or another request.
    if (known != parsed.constEnd() && known->first == bytes)
        return known->second.cloneNode(true).toDocument();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(&buffer, &error, &line, &column))
        fail(QStringLiteral("A minta (%1) nem olvasható: %2 (%3. sor, %4. oszlop)").arg(kMinta + name, error).arg(line).arg(column));
    // The cache keeps its own deep copy, so the document returned here can be filled freely.
    parsed.insert(name, {bytes, doc.cloneNode(true).toDocument()});
    return doc;
}

void OnlineEngine::fillFrame(QDomDocument& doc, const QString& name, const Frame& f) const
{
    const auto& g = shell::globals();
    const QDomElement root = doc.documentElement();
    // Positions are 1-based: the root's first child holds the identifier, the timestamp and two
    // fixed version texts, the second holds the user data, and the third the software data. A
    // missing position throws from at, naming the template.
    setText(at(root, {1, 1}, name), f.requestId);
    setText(at(root, {1, 2}, name), f.longStamp);
    setText(at(root, {1, 3}, name), QStringLiteral("1.1"));
    setText(at(root, {1, 4}, name), QStringLiteral("1.0"));
    setText(at(root, {2, 1}, name), m_login);
    setText(at(root, {2, 2}, name), f.passwordHash);
    // Only the first eight characters of the issuer's tax number are used.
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
    // No checksum argument is passed; the fourth child of the root receives the value as its
    // leading text, and stateChanged runs only after the file is written.
    const Frame f = newFrame(prefix);
    QDomDocument doc = readTemplate(fileName);
    fillFrame(doc, fileName, f);
    frame::setPlaceholder(frame::at(doc.documentElement(), {4}, fileName), value);
    writeRequest(doc, fileName);
    stateChanged();
}

void OnlineEngine::writeRequest(const QDomDocument& doc, const QString& fileName)
{
    // postRequest sends exactly the bytes of requestFile, so a request must be written before it
    // is posted.
    requestFile = workFile(fileName);
    writeOwnerOnly(requestFile, withDeclaration(doc));
}

net::Reply OnlineEngine::postRequest(const QString& path)
{
    QFile f(requestFile);
    // An unreadable request file is reported in the Reply's error, without throwing and without
    // any network call.
    if (!f.open(QIODevice::ReadOnly)) {
        net::Reply r;
        r.error = QStringLiteral("A kérés fájlja nem olvasható: %1").arg(requestFile);
        return r;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // The host is chosen on each call from the global test flag; the scheme is always https.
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
    // Only a failed transfer returns false, and then nothing is kept. A too-large reply counts as
    // received, so every true result means a reply file exists.
    if (reply.outcome == net::Reply::Outcome::Failed && !reply.tooLarge)
        return {false, reply.error};
    // The body is stored and written before any check, so an HTTP error or an unreadable reply
    // still leaves its file; kept runs only once the file exists.
    lastReply = reply.body;
    keepReply(replyFile, lastReply);
    if (kept)
        kept();
    if (reply.outcome == net::Reply::Outcome::HttpError)
        return {true, reply.statusText + QLatin1Char(' ') + describeReply(reply, replyFile)};
    if (reply.tooLarge)
        return {true, reply.error};
    // The reader accepts the expected root or either general error root; on failure the message
    // names the reply file.
    if (!reader.read(lastReply, {root, QStringLiteral("GeneralErrorResponse"), QStringLiteral("GeneralExceptionResponse")}))
        return {true, reader.problem() + QStringLiteral(" (") + replyFile + QLatin1Char(')')};
    return {true, {}};
}

// Where a message's reply is whole.
QString OnlineEngine::wholeReply(const QString& fileName) const
{
    // The path is given relative to the current directory.
    return QStringLiteral(" (a teljes válasz: %1)").arg(QDir(workingDirectory()).relativeFilePath(workFile(fileName)));
}

} // namespace taxreport
