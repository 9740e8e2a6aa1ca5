/*
 * Parses the authority's XML replies into a flat list of leaf elements and their text, keyed by
 * slash-joined paths below the root, and answers lookups from that list. Before parsing, read
 * rejects oversized bodies and start tags with too many attributes by a raw byte scan. It then
 * streams the XML with namespace processing and refuses DTDs, too deep nesting, and a root outside
 * the API namespace or not among the expected roots. The lookups search the list in document
 * order, and resultSummary and the excerpt helpers turn a reply or a raw body into one readable
 * line.
 */
#include "replyreader.h"

#include "net/https.h"

#include <QXmlStreamReader>

#include <vector>

namespace taxreport {

namespace {

struct Open {
    QString name;
    bool api = false;       // in the authority's namespace, under a root of it
    bool parent = false;    // has child elements: its own text is not a value
    QString text;
};

// Whether a start tag holds more than `limit` attributes, counted by their "=" outside quoted
// values, without parsing: the toolkit's reader compares each attribute of an element with all the
// others, which takes minutes for a few hundred thousand of them. Comments, CDATA sections,
// processing instructions and end tags are passed over; a tag that is not well-formed is left to
// the reader.
bool tooManyAttributes(const QByteArray& bytes, int limit)
{
    const qsizetype size = bytes.size();
    const char* d = bytes.constData();
    qsizetype i = bytes.indexOf('<');
    // The pre-increment moves i past the '<'. The loop stops when no '<' is left or when it was
    // the last byte.
    while (i >= 0 && ++i < size) {
        const char c = d[i];
        if (c == '!' || c == '?' || c == '/') {
            const QByteArrayView rest = QByteArrayView(d + i, size - i);
            // Each special construct is skipped to its own closing sequence. An unfinished one
            // makes indexOf return -1, which ends the scan.
            const char* close = rest.startsWith("!--") ? "-->" : rest.startsWith("![CDATA[") ? "]]>" : c == '?' ? "?>" : ">";
            i = bytes.indexOf(close, i);
        } else {
            int count = 0;
            char quote = 0;
            // Inside an ordinary tag, an '=' within single or double quotes is not counted, and
            // the tag ends at the first unquoted '>'. For example, <a x="1=2" y='3'> counts 2.
            for (; i < size; ++i) {
                const char t = d[i];
                if (quote) {
                    if (t == quote)
                        quote = 0;
                } else if (t == '"' || t == '\'') {
                    quote = t;
                } else if (t == '=') {
                    if (++count > limit)
                        return true;
                } else if (t == '>') {
                    break;
                }
            }
        }
        if (i < 0 || i >= size)
            break;
        i = bytes.indexOf('<', i);
    }
    return false;
}

} // namespace

const QString& ReplyReader::apiNamespace()
{
    static const QString ns = QStringLiteral("http://schemas.nav.gov.hu/OSA/1.0/api");
    return ns;
}

bool ReplyReader::read(const QByteArray& bytes, const QStringList& expectedRoots)
{
    // Each read starts from empty state, so a reader can be reused. On a failure the fields are
    // cleared, but root keeps any name read before it.
    m_problem.clear();
    m_root.clear();
    m_fields.clear();
    const auto shapeProblem = [this](const QString& why) {
        m_fields.clear();
        m_problem = QStringLiteral("A NAV válasza nem a várt szerkezetű: %1").arg(why);
        return false;
    };
    if (bytes.size() > net::bodyLimit())
        return shapeProblem(QStringLiteral("nagyobb, mint %1 bájt.").arg(net::bodyLimit()));
    if (tooManyAttributes(bytes, kMaxAttributes))
        return shapeProblem(QStringLiteral("egyik eleme több, mint %1 attribútumot tartalmaz.").arg(kMaxAttributes));

    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(true);
    std::vector<Open> stack;
    QStringList path;       // names of the open elements below the root
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return shapeProblem(QStringLiteral("dokumentumtípus-deklarációt tartalmaz."));
        case QXmlStreamReader::StartElement: {
            // The depth is checked before pushing, so at most kMaxDepth elements, the root
            // included, are open at once.
            if (stack.size() >= size_t(kMaxDepth))
                return shapeProblem(QStringLiteral("%1 szintnél mélyebben egymásba ágyazott.").arg(kMaxDepth));
            const bool inApi = xml.namespaceUri() == apiNamespace();
            if (stack.empty()) {
                m_root = xml.name().toString();
                if (!inApi)
                    return shapeProblem(QStringLiteral("a gyökérelem (%1) nem a NAV névterében van.").arg(xml.qualifiedName().toString()));
                if (!expectedRoots.isEmpty() && !expectedRoots.contains(m_root))
                    return shapeProblem(QStringLiteral("a gyökérelem %1, nem %2.").arg(m_root, expectedRoots.join(QStringLiteral(" vagy "))));
                stack.push_back({m_root, true, false, {}});
                break;
            }
            Open& parent = stack.back();
            parent.parent = true;
            // An element counts as API only when it and every ancestor are in the namespace, so
            // API-namespace elements inside a foreign element are skipped as well.
            const bool api = parent.api && inApi;
            stack.push_back({xml.name().toString(), api, false, {}});
            path << stack.back().name;
            break;
        }
        case QXmlStreamReader::Characters:
            // Text is gathered only for API elements that have no child yet. Once a child starts,
            // the element is marked a parent and is never stored, so its gathered text is dropped.
            if (!stack.empty() && stack.back().api && !stack.back().parent) {
                if (stack.back().text.size() + xml.text().size() > net::bodyLimit())
                    return shapeProblem(QStringLiteral("túl hosszú szöveget tartalmaz."));
                stack.back().text += xml.text();
            }
            break;
        case QXmlStreamReader::EndElement: {
            const Open done = stack.back();
            stack.pop_back();
            // The root's end tag is not a field, and path holds no entry for the root to remove.
            if (stack.empty())
                break;
            // Foreign leaves and parents add no field, but their path entry is still removed,
            // which keeps path in step with the stack.
            if (done.api && !done.parent)
                m_fields.append({path.join(QLatin1Char('/')), done.text.trimmed()});
            path.removeLast();
            break;
        }
        default:
            break;
        }
    }
    if (xml.hasError()) {
        m_fields.clear();
        m_problem = QStringLiteral("A NAV válasza nem XML (%1. sor, %2. oszlop): %3")
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber())
                        .arg(xml.errorString());
        return false;
    }
    if (m_root.isEmpty())
        return shapeProblem(QStringLiteral("üres."));
    return true;
}

QString ReplyReader::value(const QString& path) const
{
    for (const auto& [p, text] : m_fields)
        if (p == path)
            return text;
    return {};
}

bool ReplyReader::has(const QString& path) const
{
    for (const auto& field : m_fields)
        if (field.first == path)
            return true;
    return false;
}

QString ReplyReader::firstUnder(const QString& path, const QString& name) const
{
    const QString prefix = path + QLatin1Char('/');
    const QString suffix = QLatin1Char('/') + name;
    // The match is by prefix and suffix, so name may lie at any depth below path. For example,
    // firstUnder("a", "message") finds both "a/message" and "a/b/message", whichever comes first.
    for (const auto& [p, text] : m_fields)
        if (p.startsWith(prefix) && p.endsWith(suffix))
            return text;
    return {};
}

QStringList ReplyReader::values(const QString& path) const
{
    QStringList list;
    for (const auto& [p, text] : m_fields)
        if (p == path)
            list << text;
    return list;
}

QString ReplyReader::resultSummary() const
{
    // the exception answer carries the result's elements right under its root
    const QString block = has(QStringLiteral("result/funcCode")) ? QStringLiteral("result/") : QString();
    QStringList parts;
    for (const char* name : {"funcCode", "errorCode", "message"}) {
        const QString v = value(block + QString::fromLatin1(name));
        if (!v.isEmpty())
            parts << v;
    }
    return excerpt(parts.join(QStringLiteral(" - ")));
}

QString ReplyReader::describe(const QByteArray& body)
{
    ReplyReader r;
    // A body that does not read as a reply, or reads but holds no result fields, is shown as a raw
    // excerpt.
    const QString summary = r.read(body) ? r.resultSummary() : QString();
    return summary.isEmpty() ? excerpt(body) : summary;
}

QString ReplyReader::excerpt(const QByteArray& body)
{
    // enough bytes for the characters kept, whatever their encoding
    constexpr qsizetype kRead = 4 * 300 + 4;
    QString text = excerpt(QString::fromUtf8(body.left(kRead)));
    // The ellipsis is added when the byte cut dropped bytes, even if the text excerpt kept all it
    // got, and it is not added twice.
    if (body.size() > kRead && !text.endsWith(QLatin1String(" ...")))
        text += QStringLiteral(" ...");
    return text;
}

QString ReplyReader::excerpt(const QString& original)
{
    constexpr qsizetype kReadable = 300;
    QString text = original;
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    text = text.simplified();
    if (text.size() > kReadable) {
        qsizetype cut = kReadable;
        // A cut between a surrogate pair would leave half a character, so the cut moves back one
        // and drops the pair whole.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text = text.left(cut) + QStringLiteral(" ...");
    }
    return text;
}

} // namespace taxreport
