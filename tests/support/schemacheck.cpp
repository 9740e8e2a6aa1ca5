/*
 * Validates an XML document held in memory against an XSD with libxml2, and turns each parser and
 * validator error into a line of text. parsed caches every schema by path for the life of the
 * process. Failures are cached too, as a null schema with their report, so a bad path gives the
 * same answer on every call. schemaCheck holds one process-wide mutex around the cache lookup, the
 * parse and the validation, which also serialises the thread-global error handler that the parse
 * installs.
 */
#include "schemacheck.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

namespace {

// Appends one libxml2 error to the QStringList passed as sink. The message is trimmed and gets a
// "12: message" prefix only when libxml2 knows the line. A null message becomes empty.
void collect(void* sink, xmlErrorPtr error)
{
    auto* messages = static_cast<QStringList*>(sink);
    QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    messages->append(error->line > 0 ? QStringLiteral("%1: %2").arg(error->line).arg(message) : message);
}

QMutex& mutex()
{
    static QMutex m;
    return m;
}

// The parsed schemas by path; a schema that cannot be read is kept as null with its messages.
struct Parsed {
    xmlSchemaPtr schema = nullptr;
    QString problems;
};

// Called only under the mutex, so the cache and the returned entry cannot change while a check
// uses them.
Parsed& parsed(const QString& path)
{
    static QHash<QString, Parsed> schemas;
    auto it = schemas.find(path);
    if (it != schemas.end())
        return *it;
    Parsed p;
    QStringList messages;
    // A context that cannot be created leaves schema null, so the path is reported as unreadable
    // with no messages.
    xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(path.toUtf8().constData());
    if (context) {
        xmlSchemaSetParserStructuredErrors(context, collect, &messages);
        p.schema = xmlSchemaParse(context);
        xmlSchemaFreeParserCtxt(context);
    }
    if (!p.schema)
        p.problems = QStringLiteral("the schema cannot be read: %1 %2").arg(path, messages.join(QLatin1Char('\n')));
    return *schemas.insert(path, p);
}

} // namespace

QString schemaCheck(const QByteArray& document, const QString& schemaPath)
{
    // libxml2's schema structures are not shared between threads here: one check at a time
    QMutexLocker lock(&mutex());
    const Parsed& p = parsed(schemaPath);
    if (!p.schema)
        return p.problems;

    QStringList messages;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    // The document parser reports through the thread's global structured handler, which points at
    // this local list only for the duration of the parse.
    xmlSetStructuredErrorFunc(&messages, collect);
    xmlDocPtr doc = xmlCtxtReadMemory(parser, document.constData(), int(document.size()), "document.xml", nullptr,
                                      XML_PARSE_NONET);
    // Cleared right after the parse so that the handler never points at messages once the list is
    // gone.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeParserCtxt(parser);
    if (!doc)
        return messages.isEmpty() ? QStringLiteral("not well-formed") : messages.join(QLatin1Char('\n'));

    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(p.schema);
    xmlSchemaSetValidStructuredErrors(validator, collect, &messages);
    const int result = xmlSchemaValidateDoc(validator, doc);
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    if (result == 0)
        return {};
    return messages.isEmpty() ? QStringLiteral("invalid") : messages.join(QLatin1Char('\n'));
}
