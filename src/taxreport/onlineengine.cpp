#include "onlineengine.h"

#include "replyreader.h"

#include "db/dataset.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/numbering.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomNode>
#include <QDomText>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace taxreport {

namespace {

const QString kMinta = QStringLiteral("xml_minta/");
const QString kDeveloperName = QStringLiteral("Számlázó program fejlesztője");
const QString kDeveloperContact = QStringLiteral("fejlesztes@szamlazo.example");
const QString kDeveloperTaxNumber = QStringLiteral("90271664");
const QString kValid = QStringLiteral("Valid");
const QString kInvalid = QStringLiteral("Hibás!");

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QString workingDirectory()
{
    return QDir::currentPath();
}

// Files of the work folder hold invoices, tokens and signed requests: readable by the owner only.
void writeOwnerOnly(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        fail(QStringLiteral("A fájl nem írható: %1").arg(path));
    f.setPermissions(ownerOnly);
    if (f.write(bytes) != bytes.size())
        fail(QStringLiteral("Írási hiba: %1").arg(path));
}

QByteArray withDeclaration(const QDomDocument& doc)
{
    QByteArray bytes = doc.toByteArray(2);
    if (!bytes.startsWith("<?xml"))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    return bytes;
}

// The n-th element child (from 1), whitespace and comments not counted.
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
    QStringList walked;
    for (int n : path) {
        walked << QString::number(n);
        e = childElement(e, n);
        if (e.isNull())
            fail(QStringLiteral("A minta (%1) szerkezete nem megfelelő: hiányzik a(z) %2 helyen álló elem.")
                     .arg(templateName, walked.join(QLatin1Char('/'))));
    }
    return e;
}

void setText(QDomElement e, const QString& text)
{
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    e.appendChild(e.ownerDocument().createTextNode(text));
}

// The placeholder text that the template holds as the element's first child node.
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

// A reply as the window's pane shows it: the beginning of each line, and the first lines only; the
// file holds it whole.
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

} // namespace

OnlineEngine::OnlineEngine() = default;

OnlineEngine::~OnlineEngine()
{
    delete tugyfelek;
    delete ttet;
    delete tfej;
    delete tnav_tech_user;
    delete Table1;
}

void OnlineEngine::FormCreate()
{
    Table1 = new db::Dataset(QStringLiteral("nav_online_szamlak"));
    Table1->setOrder(QStringLiteral("id"));
    // the invoice number of the report row: the header follows it
    Table1->addCalculated(QStringLiteral("szamla_kod"), [](const db::Dataset& d) -> QVariant {
        QString number, series;
        return splitInvoiceKey(d.text(QStringLiteral("szamlaszam")), &number, &series) ? QVariant(number) : QVariant();
    });
    Table1->open();

    // No built-in credentials: with no technical user the requests go out with empty ones.
    tnav_tech_user = new db::Dataset(QStringLiteral("nav_tech_user"));
    tnav_tech_user->setOrder(QStringLiteral("id"));
    tnav_tech_user->open();
    if (tnav_tech_user->last()) {
        m_login = tnav_tech_user->text(QStringLiteral("techn_user_name"));
        m_password = tnav_tech_user->text(QStringLiteral("techn_user_password"));
        m_exchangeKey = tnav_tech_user->text(QStringLiteral("techn_user_changekey"));
        m_signKey = tnav_tech_user->text(QStringLiteral("techn_user_signkey"));
    }
    tnav_tech_user->close();
    stateChanged();
}

bool OnlineEngine::splitInvoiceKey(const QString& key, QString* number, QString* series)
{
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    const QString n = key.left(slash);
    const QString s = key.mid(slash + 1);
    if (s != shell::seriesCode(shell::Series::Forint) && s != shell::seriesCode(shell::Series::Foreign))
        return false;
    // the number names a folder: nothing that leaves xml_most or that a file name cannot hold
    for (const QChar c : n)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    *number = n;
    *series = s;
    return true;
}

bool OnlineEngine::locateInvoice(const QString& number, const QString& ser)
{
    const bool known = ser == shell::seriesCode(shell::Series::Forint) || ser == shell::seriesCode(shell::Series::Foreign);
    const shell::Series series = ser == shell::seriesCode(shell::Series::Foreign) ? shell::Series::Foreign : shell::Series::Forint;
    const QString key = known ? shell::invoiceKey(number, series) : number + QLatin1Char('/') + ser;
    QString n, s;
    if (!known || !splitInvoiceKey(key, &n, &s) || n != number) {
        ui::Dialogs::message(QStringLiteral("Hibás számlaszám vagy számlasorozat: \"%1\"").arg(key));
        return false;
    }
    if (!Table1->locateExact(QStringLiteral("szamlaszam"), key)) {
        Table1->append();
        Table1->setValue(QStringLiteral("szamlaszam"), key);
        Table1->post();
        Table1->locateExact(QStringLiteral("szamlaszam"), key);
    }
    return true;
}

// ---------------------------------------------------------------- shared routines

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

QString OnlineEngine::NowStringbe()
{
    return shell::NowStringbe();
}

QString OnlineEngine::nck(double amount)
{
    double rounded = ui::roundHalfEven(amount, 2);
    if (rounded == 0)
        rounded = 0;        // no "-0.00"
    return QString::number(rounded, 'f', 2).rightJustified(9, QLatin1Char(' '));
}

QString OnlineEngine::dtc(const QDate& date)
{
    const QString t = ui::dateText(date);
    return t.mid(0, 4) + QLatin1Char('-') + t.mid(5, 2) + QLatin1Char('-') + t.mid(8, 2);
}

QString OnlineEngine::fizmod_fordito(const QString& paymentMethod)
{
    QString code = QStringLiteral("OTHER");
    if (paymentMethod.contains(QStringLiteral("utal")))
        code = QStringLiteral("TRANSFER");
    if (paymentMethod.contains(QStringLiteral("észpénz")))
        code = QStringLiteral("CASH");
    if (paymentMethod.contains(QStringLiteral("kártya")))
        code = QStringLiteral("CARD");
    if (paymentMethod.contains(QStringLiteral("alvány")))
        code = QStringLiteral("VOUCHER");
    return code;
}

QString OnlineEngine::SChk1(const QString& text)
{
    // characters XML 1.0 does not allow go everywhere; blanks and control characters at both ends
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += ch;
            kept += text.at(++i);
            continue;
        }
        const char16_t c = ch.unicode();
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (allowed)
            kept += ch;
    }
    qsizetype begin = 0, end = kept.size();
    while (begin < end && kept.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && kept.at(end - 1).unicode() <= 0x20)
        --end;
    return kept.mid(begin, end - begin);
}

QString OnlineEngine::crc32Text(const QByteArray& bytes)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    return QString::number(quint32(crc));
}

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
    const bool printable = std::all_of(out.cbegin(), out.cend(), [](char c) { return c > 0x20 && c < 0x7f; });
    if (!ok || out.size() != 48 || !printable) {
        *problem = QStringLiteral("A NAV által küldött cseretoken nem fejthetõ vissza a tárolt XML cserekulccsal.");
        return false;
    }
    *plain = out;
    return true;
}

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
    if (t.encodedToken.isEmpty() || t.validFrom.isEmpty() || t.validTo.isEmpty())
        t.problem = QStringLiteral("A NAV válasza nem a várt szerkezetű: hiányzik belõle a cseretoken vagy az érvényessége.");
    else
        decodeExchangeToken(t.encodedToken, exchangeKey, &t.plainToken, &t.problem);
    return t;
}

void OnlineEngine::makeWorkFolder(const QString& sub)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QDir dir(workingDirectory());
    QStringList levels{QStringLiteral("xml_most")};
    if (!sub.isEmpty())
        levels << QStringLiteral("xml_most/") + sub;
    for (const QString& level : levels) {
        if (!dir.exists(level))
            dir.mkdir(level, ownerOnly);
        // made by anything else before: tightened
        QFile::setPermissions(dir.filePath(level), ownerOnly);
    }
}

// ---------------------------------------------------------------- request frame

void OnlineEngine::say(const QString& text) const
{
    if (!shell::globals().silent_mode)
        ui::Dialogs::message(text);
}

void OnlineEngine::fault(const QString& text)
{
    m_lastProblem = text;
    if (!m_hold)
        say(text);
}

void OnlineEngine::saveRow(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    Table1->edit();
    for (const auto& [column, value] : values)
        Table1->setValue(QString::fromLatin1(column), value);
    Table1->post();
}

bool OnlineEngine::setWorkFolder()
{
    const QString key = Table1->text(QStringLiteral("szamlaszam"));
    QString number, ser;
    if (!splitInvoiceKey(key, &number, &ser)) {
        fault(QStringLiteral("Hibás számlaazonosító a beküldési naplóban: \"%1\"").arg(key));
        return false;
    }
    invoiceNumber = number;
    series = ser;
    makeWorkFolder(number + ser);
    workFolder = workingDirectory() + QStringLiteral("/xml_most/") + number + ser + QLatin1Char('/');
    return true;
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

QDomDocument OnlineEngine::readTemplate(const QString& name) const
{
    QFile f(kMinta + name);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Hiányzik a minta: %1").arg(kMinta + name));
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(&f, &error, &line, &column))
        fail(QStringLiteral("A minta (%1) nem olvasható: %2 (%3. sor, %4. oszlop)").arg(kMinta + name, error).arg(line).arg(column));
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

void OnlineEngine::writeTokenExchange(const QString& prefix, const QString& fileName)
{
    const Frame f = newFrame(prefix);
    const QString name = QStringLiteral("tokenexchange.xml");
    QDomDocument doc = readTemplate(name);
    fillFrame(doc, name, f);
    writeRequest(doc, fileName);
}

void OnlineEngine::setCredentials(const QString& login, const QString& password, const QString& signKey,
                                  const QString& exchangeKey)
{
    m_login = login;
    m_password = password;
    m_signKey = signKey;
    m_exchangeKey = exchangeKey;
}

void OnlineEngine::tokenexchange_rakdossze()
{
    writeTokenExchange(QStringLiteral("RIA"), QStringLiteral("tokenexchange.xml"));
    saveRow({{"timestamp", longStamp}, {"requestid", requestId}});
    stateChanged();
}

void OnlineEngine::queryInvoiceStatus_rakdossze(const QString& id)
{
    const Frame f = newFrame(QStringLiteral("LSQ"));
    const QString name = QStringLiteral("queryinvoicestatus.xml");
    QDomDocument doc = readTemplate(name);
    fillFrame(doc, name, f);
    setPlaceholder(at(doc.documentElement(), {4}, name), id);
    writeRequest(doc, name);
    stateChanged();
}

void OnlineEngine::queryTaxpayer_rakdossze(const QString& taxNumber)
{
    const Frame f = newFrame(QStringLiteral("RIT"));
    const QString name = QStringLiteral("querytaxpayer.xml");
    QDomDocument doc = readTemplate(name);
    fillFrame(doc, name, f);
    setPlaceholder(at(doc.documentElement(), {4}, name), taxNumber);
    writeRequest(doc, name);
    stateChanged();
}

void OnlineEngine::ManageInvoice_rakdossze()
{
    QString line;
    QFile b64(workFile(QStringLiteral("szamla_base64_encode.txt")));
    if (b64.open(QIODevice::ReadOnly))
        line = QString::fromLatin1(b64.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QString checksum = crc32Text(line.toLatin1());
    const Frame f = newFrame(QStringLiteral("RIB"), checksum);
    // the signing key stays out of the log
    M_futasido << f.requestId + f.shortStamp + QStringLiteral("<aláíró kulcs>") + checksum << f.signature;

    const QString name = QStringLiteral("manageinvoice.xml");
    QDomDocument doc = readTemplate(name);
    fillFrame(doc, name, f);
    BitBtn_aes128ecb_SyaAesClick();
    const QDomElement root = doc.documentElement();
    setPlaceholder(at(root, {4}, name), exchangeToken);
    setText(at(root, {5, 1}, name), QStringLiteral("false"));
    setText(at(root, {5, 2}, name), QStringLiteral("false"));
    setText(at(root, {5, 3, 1}, name), QStringLiteral("1"));
    setText(at(root, {5, 3, 2}, name), QStringLiteral("CREATE"));
    setText(at(root, {5, 3, 3}, name), line);
    QDomElement operations = at(root, {5}, name);
    operations.appendChild(at(root, {5, 3}, name));
    writeRequest(doc, name);
    stateChanged();
}

// ---------------------------------------------------------------- token exchange

void OnlineEngine::PngBitBtn_tokenexchangeClick(QObject*)
{
    // no token of an earlier exchange outlives a new one
    m_tokenReady = false;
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
    if (reply.outcome == net::Reply::Outcome::Failed && !reply.tooLarge) {
        fault(reply.error);
        stateChanged();
        return;
    }
    lastReply = reply.body;
    Btn_handshake_xmlbe_es_memobaClick();
    const QString problem = readHandshake();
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
    if (!QFileInfo::exists(path))
        return {};
    QString problem;
    QFile file(path);
    TokenReply t;
    if (file.size() > net::bodyLimit()) {
        problem = QStringLiteral("A NAV válasza nem a várt szerkezetű: nagyobb, mint %1 bájt.").arg(net::bodyLimit());
    } else if (!file.open(QIODevice::ReadOnly)) {
        mhandshake << QStringLiteral("Hibás a forrás xml");
        problem = QStringLiteral("A NAV válasza nem olvasható: %1").arg(path);
    } else {
        const QByteArray bytes = file.readAll();
        file.close();
        mhandshake = paneLines(bytes);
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
        m_tokenReady = true;
        saveRow({{"live_connect_start", t.validFrom},
                 {"live_connect_end", t.validTo},
                 {"tokenexchange", t.encodedToken},
                 {"requestid", requestId}});
    } else {
        if (!t.funcCode.isEmpty() && t.funcCode != QLatin1String("OK"))
            mhandshake = QStringList{t.funcCode};
        encodedToken.clear();
        decodedToken.clear();
        exchangeToken.clear();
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
    if (!decodeExchangeToken(encodedToken, m_exchangeKey.toUtf8(), &plain, &m_tokenProblem))
        plain.clear();
    decodedToken = QString::fromLatin1(plain);
    exchangeToken = decodedToken;
    M_futasido << encodedToken << decodedToken;
    stateChanged();
}

// ---------------------------------------------------------------- invoice XML

void OnlineEngine::openInvoiceTables(bool foreign)
{
    if (!tfej || m_foreignTables != foreign) {
        delete tugyfelek;
        delete ttet;
        delete tfej;
        // header by the report row's invoice number, items and customer by the header: whole keys
        const shell::Series series = foreign ? shell::Series::Foreign : shell::Series::Forint;
        tfej = new db::Dataset(shell::headerTable(series));
        tfej->setMaster(Table1, QStringLiteral("szamla_kod"), QStringLiteral("KOD"));
        ttet = new db::Dataset(shell::itemTable(series));
        ttet->setOrder(QStringLiteral("KOD"));
        ttet->setMaster(tfej, QStringLiteral("KOD"), QStringLiteral("KOD"));
        tugyfelek = new db::Dataset(QStringLiteral("ugyfelek"));
        tugyfelek->setMaster(tfej, QStringLiteral("AVKOD"), QStringLiteral("KOD"));
        m_foreignTables = foreign;
    }
    tfej->close();
    ttet->close();
    tugyfelek->close();
    tfej->open();
    ttet->open();
    tugyfelek->open();
}

void OnlineEngine::invoiceCannotBeBuilt(const QString& problem)
{
    // no document of another build may go out in place of this one
    QFile::remove(workFile(QStringLiteral("szamla.xml")));
    QFile::remove(workFile(QStringLiteral("szamla_base64_encode.txt")));
    invoiceBase64.clear();
    invoiceChecksum.clear();
    validationText = problem;
    tfej->close();
    ttet->close();
    tugyfelek->close();
    saveRow({{"szamla_valid", kInvalid}});
    say(problem);
    stateChanged();
}

void OnlineEngine::BitBtn_szamla_osszerakasa_xmlbeClick(QObject*)
{
    if (!setWorkFolder())
        return;
    openInvoiceTables(series == shell::seriesCode(shell::Series::Foreign));
    const QString key = invoiceNumber + QLatin1Char('/') + series;
    if (tfej->isEmpty())
        return invoiceCannotBeBuilt(QStringLiteral("A(z) %1 számla nem található.").arg(key));
    const QString customerCode = tfej->text(QStringLiteral("AVKOD"));
    if (customerCode.isEmpty() || tugyfelek->isEmpty())
        return invoiceCannotBeBuilt(
            QStringLiteral("A(z) %1 számla vevője (%2) nem található az ügyfelek között.").arg(key, customerCode));
    if (ttet->isEmpty())
        return invoiceCannotBeBuilt(QStringLiteral("A(z) %1 számlának nincs tétele.").arg(key));

    const auto& g = shell::globals();
    const QString supplierName = SChk1(g.issuer_name + QLatin1Char(' ') + g.issuer_name2);
    const QString supplierPostcode = SChk1(g.issuer_postcode_town.left(4));
    const QString supplierCity = SChk1(g.issuer_postcode_town.mid(4, 80));
    const QString supplierStreet = SChk1(g.issuer_street);
    const QString supplierTax = SChk1(g.issuer_tax_number.left(8));
    QString supplierCountry = SChk1(g.issuer_country_code);
    if (supplierCountry.isEmpty())
        supplierCountry = QStringLiteral("HU");

    const db::Dataset& c = *tugyfelek;
    const QString customerName = SChk1(c.text(QStringLiteral("NEV1")) + QLatin1Char(' ') + c.text(QStringLiteral("NEV2")));
    const QString customerPostcode = SChk1(c.text(QStringLiteral("IRSZAM")));
    const QString customerCity = SChk1(c.text(QStringLiteral("VAROS")));
    const QString customerStreet = SChk1(c.text(QStringLiteral("CIM")));
    const QString customerTax = SChk1(c.text(QStringLiteral("ADOSZAM")).left(8));
    QString customerCountry = SChk1(c.text(QStringLiteral("orszagkod")));
    if (customerCountry.isEmpty())
        customerCountry = QStringLiteral("HU");

    const db::Dataset& h = *tfej;
    double rate = h.number(QStringLiteral("arfolyam"));
    if (rate == 0)
        rate = 1;
    QString currency = SChk1(h.text(QStringLiteral("devizakod")));
    if (currency.isEmpty())
        currency = QStringLiteral("HUF");

    const QString name = QStringLiteral("szamla.xml");
    QDomDocument doc = readTemplate(name);
    const QDomElement root = doc.documentElement();
    setText(at(root, {1, 1, 1, 1, 1}, name), supplierTax);
    setText(at(root, {1, 1, 1, 2}, name), supplierName);
    setText(at(root, {1, 1, 1, 3, 1, 1}, name), supplierCountry);
    setText(at(root, {1, 1, 1, 3, 1, 2}, name), supplierPostcode);
    setText(at(root, {1, 1, 1, 3, 1, 3}, name), supplierCity);
    setText(at(root, {1, 1, 1, 3, 1, 4}, name), supplierStreet);
    if (!customerTax.isEmpty()) {
        setText(at(root, {1, 1, 2, 1, 1}, name), customerTax);
        unmark(at(root, {1, 1, 2, 1}, name));
    }
    setText(at(root, {1, 1, 2, 2}, name), customerName);
    setText(at(root, {1, 1, 2, 3, 1, 1}, name), customerCountry);
    setText(at(root, {1, 1, 2, 3, 1, 2}, name), customerPostcode);
    setText(at(root, {1, 1, 2, 3, 1, 3}, name), customerCity);
    setText(at(root, {1, 1, 2, 3, 1, 4}, name), customerStreet);
    setText(at(root, {1, 1, 3, 1}, name), h.text(QStringLiteral("kod_hosszu")));
    setText(at(root, {1, 1, 3, 2}, name), QStringLiteral("NORMAL"));
    setText(at(root, {1, 1, 3, 3}, name), dtc(h.date(QStringLiteral("DATUM"))));
    setText(at(root, {1, 1, 3, 4}, name), dtc(h.date(QStringLiteral("TELJ_DAT"))));
    setText(at(root, {1, 1, 3, 5}, name), currency);
    setText(at(root, {1, 1, 3, 6}, name), nck(rate));
    setText(at(root, {1, 1, 3, 7}, name), fizmod_fordito(h.text(QStringLiteral("FIZMOD"))));
    setText(at(root, {1, 1, 3, 8}, name), dtc(h.date(QStringLiteral("FIZ_HAT"))));
    setText(at(root, {1, 1, 3, 9}, name), QStringLiteral("PAPER"));

    // lines: the template's line takes each item in turn; a copy of it as filled stays before it
    QDomElement lines = at(root, {1, 2}, name);
    QDomElement line = at(root, {1, 2, 1}, name);
    const int rates[4] = {0, 5, 18, 27};
    double netSum[4] = {0, 0, 0, 0};
    double vatSum[4] = {0, 0, 0, 0};
    double netTotal = 0;
    double vatTotal = 0;
    int counter = 0;
    for (bool more = ttet->first(); more && ttet->text(QStringLiteral("KOD")) == invoiceNumber; more = ttet->next()) {
        const db::Dataset& t = *ttet;
        if (counter > 0)
            lines.insertBefore(line.cloneNode(true), line);
        const QString unitName = SChk1(t.text(QStringLiteral("MEGYSEG")));
        const QString unitCode = shell::Me_Nav_Konv(unitName);
        const bool own = unitCode == QLatin1String("OWN");
        const double quantity = t.number(QStringLiteral("KESZLET"));
        const double price = t.number(QStringLiteral("EGYSEGAR"));
        const double net = price * quantity;
        const int r = int(whole(t.number(QStringLiteral("AFA"))));
        setText(at(line, {1}, name), QString::number(counter + 1));
        setText(at(line, {2}, name), own ? QStringLiteral("true") : QStringLiteral("false"));
        setText(at(line, {3}, name), SChk1(t.text(QStringLiteral("NEV"))));
        setText(at(line, {4}, name), nck(quantity));
        setText(at(line, {5}, name), unitCode);
        QDomElement ownUnit = at(line, {6}, name);
        if (own) {
            setText(ownUnit, unitName);
            unmark(ownUnit);
        } else {
            mark(ownUnit);
        }
        setText(at(line, {7}, name), nck(price));
        setText(at(line, {8, 1}, name), nck(net));
        setText(at(line, {8, 2, 1}, name), nck(r / 100.0));
        for (int i = 0; i < 4; ++i) {
            if (r == rates[i]) {
                netSum[i] += net;
                vatSum[i] += net * r / 100.0;
            }
        }
        netTotal = netSum[0] + netSum[1] + netSum[2] + netSum[3];
        vatTotal = vatSum[0] + vatSum[1] + vatSum[2] + vatSum[3];
        ++counter;
    }
    netSum[0] = 0;
    vatSum[0] = 0;

    // summary: the currency elements carry the VAT as summed, the forint elements the VAT in forint
    const char* const fixedRates[4] = {"0.07", "0.05", "0.18", "0.27"};
    for (int i = 0; i < 4; ++i) {
        const int block = i + 1;
        setText(at(root, {1, 3, 1, block, 1, 1}, name), QString::fromLatin1(fixedRates[i]));
        setText(at(root, {1, 3, 1, block, 2}, name), nck(netSum[i]));
        setText(at(root, {1, 3, 1, block, 3}, name), nck(vatSum[i]));
        setText(at(root, {1, 3, 1, block, 4}, name), nck(vatSum[i] * rate));
    }
    setText(at(root, {1, 3, 1, 5}, name), nck(netTotal));
    setText(at(root, {1, 3, 1, 6}, name), nck(vatTotal));
    setText(at(root, {1, 3, 1, 7}, name), nck(vatTotal * rate));

    const QString document = workFile(name);
    writeOwnerOnly(document, withDeclaration(doc));

    // finishing: marker removal, status values, schema check, base64 and checksum
    XML_sortorles(document);
    const double net = whole(h.number(QStringLiteral("SZAMLFT")));
    const double vat = whole(h.number(QStringLiteral("AFA_ERTEK")));
    const QString avkod = c.text(QStringLiteral("KOD"));
    const QString avnev = c.text(QStringLiteral("NEV1")) + QLatin1Char(' ') + c.text(QStringLiteral("NEV2"));

    validationText = ValidXML(document, workingDirectory() + QStringLiteral("/xml_most/invoicedata.xsd"));
    const bool valid = validationText == QLatin1String("OK");
    // read: they need not follow the report row until the next build
    tfej->close();
    ttet->close();
    tugyfelek->close();

    QFile f(document);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A fájl nem olvasható: %1").arg(document));
    invoiceBase64 = QString::fromLatin1(f.readAll().toBase64()) + QStringLiteral("\r\n");
    f.close();
    const auto saveCheck = [&](const QVariant& crc) {
        saveRow({{"avkod", avkod},
                 {"avnev", avnev},
                 {"mindosszesen_ft", (net + vat) * rate},
                 {"afa_ertek_ft", vat * rate},
                 {"szamla_valid", valid ? kValid : kInvalid},
                 {"crcszam", crc}});
        if (!valid)
            say(validationText);
    };
    try {
        writeOwnerOnly(workFile(QStringLiteral("szamla_base64_encode.txt")), invoiceBase64.toLatin1());
    } catch (...) {
        // the check is stored, the checksum of the earlier document stays
        saveCheck(Table1->value(QStringLiteral("crcszam")));
        throw;
    }
    invoiceChecksum = crc32Text(invoiceBase64.toLatin1());
    saveCheck(invoiceChecksum);
    stateChanged();
}

void OnlineEngine::XML_sortorles(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A fájl nem olvasható: %1").arg(fileName));
    QDomDocument doc;
    QString error;
    if (!doc.setContent(&f, &error))
        fail(QStringLiteral("A számla XML nem olvasható: %1 (%2)").arg(fileName, error));
    f.close();
    // the marked elements themselves go, whatever text other elements hold
    QList<QDomElement> marked;
    QList<QDomElement> pending{doc.documentElement()};
    while (!pending.isEmpty()) {
        const QDomElement e = pending.takeLast();
        if (e.hasAttribute(QString::fromLatin1(kDeletionMarker))) {
            marked << e;
            continue;
        }
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            pending << c;
    }
    for (QDomElement& e : marked)
        e.parentNode().removeChild(e);
    const QString work = workingDirectory() + QStringLiteral("/work.xml");
    writeOwnerOnly(work, withDeclaration(doc));
    shell::copy_file(work, fileName);
}

QString OnlineEngine::ValidXML(const QString& document, const QString& schema)
{
    const QString dir = workingDirectory();
    if (!QFileInfo::exists(dir + QStringLiteral("/xmlchk_nincs.sh")))
        return QStringLiteral("OK");
    QFile::remove(dir + QStringLiteral("/valid.txt"));
    ui::ProcessRunner::runAndWait({QStringLiteral("./xmlchk.sh"), schema, document}, dir);
    QFile f(dir + QStringLiteral("/valid.txt"));
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A séma ellenőrzés eredménye (valid.txt) nem olvasható."));
    const QStringList lines = fileLines(f.readAll());
    if (!lines.isEmpty() && lines.first().contains(QStringLiteral("szamla.xml validates")))
        return QStringLiteral("OK");
    QString report;
    for (const QString& l : lines)
        report += l + QStringLiteral("\n\r");
    return report;
}

// ---------------------------------------------------------------- submission and status

void OnlineEngine::Png_ManageInvoice_to_memoClick(QObject*)
{
    Mmanage_invoice_reply.clear();
    QFile file(workFile(QStringLiteral("manageinvoice_reply.xml")));
    if (file.open(QIODevice::ReadOnly))
        Mmanage_invoice_reply = paneLines(file.read(1024 * 1024));
    stateChanged();
}

void OnlineEngine::BitBtn_manageInvoiceClick(QObject*)
{
    m_submitted = false;
    if (!setWorkFolder())
        return;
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
    const Exchange sent = exchange(QStringLiteral("/invoiceService/manageInvoice"), replyFile, QStringLiteral("ManageInvoiceResponse"),
                                   r, [this] { Png_ManageInvoice_to_memoClick(); });
    if (!sent.problem.isEmpty()) {
        fault(sent.problem);
    } else if (r.value(QStringLiteral("result/funcCode")) != QLatin1String("OK") || r.root() != QLatin1String("ManageInvoiceResponse")) {
        fault(QStringLiteral("A NAV nem fogadta be a számlát: %1").arg(r.resultSummary()));
    } else {
        const QString id = r.value(QStringLiteral("transactionId"));
        static const QRegularExpression entityId(QStringLiteral("^[+a-zA-Z0-9_]{1,30}$"));
        if (!entityId.match(id).hasMatch()) {
            fault(QStringLiteral("A NAV válasza nem a várt szerkezetű (%1): nincs benne tranzakció azonosító.").arg(replyFile));
        } else {
            transactionId = id;
            m_submitted = true;
            saveRow({{"tranzakction_id", id}, {"bekuldes_kezdete", NowStringbe()}});
        }
    }
    stateChanged();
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
    saveRow({{"last_result_time", NowStringbe()}});
    if (r.value(QStringLiteral("result/funcCode")) != QLatin1String("OK") || r.root() != QLatin1String("QueryInvoiceStatusResponse"))
        return failed(QStringLiteral("A NAV nem adta meg a feldolgozás eredményét: %1").arg(r.resultSummary()));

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
    stateChanged();
}

// ---------------------------------------------------------------- taxpayer query

void OnlineEngine::BitBtn_vevoadoszam_ellClick(QObject*)
{
    if (!setWorkFolder())
        return;
    queryTaxpayer_rakdossze(QString::fromLatin1(kExampleTaxNumber));
    const QString replyFile = QStringLiteral("querytaxpayer_reply.xml");
    ReplyReader r;
    const Exchange sent = exchange(QStringLiteral("/invoiceService/queryTaxpayer"), replyFile, QStringLiteral("QueryTaxpayerResponse"), r);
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
