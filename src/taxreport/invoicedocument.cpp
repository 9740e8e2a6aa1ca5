// The invoice document: built from the invoice's header, items and customer on the template,
// cleaned of the unused elements, optionally checked against the schema, and encoded.

#include "onlineengine.h"
#include "onlineframe.h"

#include "documenttexts.h"
#include "invoicesource.h"

#include "db/dataset.h"
#include "invoicerules/invoicerules.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/numbering.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QDomComment>
#include <QDomNamedNodeMap>
#include <QDomNode>
#include <QDomProcessingInstruction>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace taxreport {

using namespace frame;

QString OnlineEngine::NowStringbe()
{
    return shell::NowStringbe();
}

QString OnlineEngine::nck(double amount)
{
    // The amount is rounded half-even to two decimals before formatting, so 2.125 becomes 2.12.
    return taxreport::nck(ui::roundHalfEven(amount, 2));
}

QString OnlineEngine::fizmod_fordito(const QString& paymentMethod)
{
    // The checks run in order and a later match overrides an earlier one, so a text containing
    // both "utal" and "kártya" gives CARD. A text matching none gives OTHER.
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
    const QString kept = xmlAllowed(text);
    // Only code units up to 0x20 are trimmed, and only at the ends: "  ab c\t" becomes "ab c".
    qsizetype begin = 0, end = kept.size();
    while (begin < end && kept.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && kept.at(end - 1).unicode() <= 0x20)
        --end;
    return kept.mid(begin, end - begin);
}

InvoiceSource& OnlineEngine::readInvoice(bool foreign)
{
    // There is one cached source per kind (index 1 for foreign invoices), created on first use and
    // read again on every call.
    std::unique_ptr<InvoiceSource>& source = m_sources[foreign ? 1 : 0];
    if (!source)
        source = std::make_unique<InvoiceSource>(foreign);
    // The header must be read first, because the items and the customer are selected by its KOD
    // and AVKOD values.
    source->header.read(QStringLiteral("KOD"), invoiceNumber);
    source->items.read(QStringLiteral("KOD"), source->header.value(QStringLiteral("KOD")));
    source->customer.read(QStringLiteral("KOD"), source->header.value(QStringLiteral("AVKOD")));
    return *source;
}

void OnlineEngine::invoiceCannotBeBuilt(const QString& problem)
{
    // no document of another build may go out in place of this one
    QFile::remove(workFile(QStringLiteral("szamla.xml")));
    QFile::remove(workFile(QStringLiteral("szamla_base64_encode.txt")));
    invoiceBase64.clear();
    invoiceChecksum.clear();
    validationText = problem;
    saveRow({{"szamla_valid", kInvalid}});
    say(problem);
    stateChanged();
}

void OnlineEngine::BitBtn_szamla_osszerakasa_xmlbeClick(QObject*)
{
    if (!setWorkFolder())
        return;
    InvoiceSource& source = readInvoice(series == shell::seriesCode(shell::Series::Foreign));
    const QString key = invoiceNumber + QLatin1Char('/') + series;
    // The checks run in order, and each failure records the invoice as invalid and ends the build.
    if (source.header.isEmpty())
        return invoiceCannotBeBuilt(QStringLiteral("A(z) %1 számla nem található.").arg(key));
    const QString customerCode = source.header.text(QStringLiteral("AVKOD"));
    if (customerCode.isEmpty() || source.customer.isEmpty())
        return invoiceCannotBeBuilt(
            QStringLiteral("A(z) %1 számla vevője (%2) nem található az ügyfelek között.").arg(key, customerCode));
    if (source.items.isEmpty())
        return invoiceCannotBeBuilt(QStringLiteral("A(z) %1 számlának nincs tétele.").arg(key));

    const auto& g = shell::globals();
    const QString supplierName = SChk1(g.issuer_name + QLatin1Char(' ') + g.issuer_name2);
    // The first four characters are the postcode, and up to 80 from position 4 are the town. "1051
    // Budapest" gives "1051" and, after SChk1 trims the space, "Budapest".
    const QString supplierPostcode = SChk1(g.issuer_postcode_town.left(4));
    const QString supplierCity = SChk1(g.issuer_postcode_town.mid(4, 80));
    const QString supplierStreet = SChk1(g.issuer_street);
    const QString supplierTax = SChk1(g.issuer_tax_number.left(8));
    QString supplierCountry = SChk1(g.issuer_country_code);
    if (supplierCountry.isEmpty())
        supplierCountry = QStringLiteral("HU");

    const SourceRows& c = source.customer;
    const QString customerName = SChk1(c.text(QStringLiteral("NEV1")) + QLatin1Char(' ') + c.text(QStringLiteral("NEV2")));
    const QString customerPostcode = SChk1(c.text(QStringLiteral("IRSZAM")));
    const QString customerCity = SChk1(c.text(QStringLiteral("VAROS")));
    const QString customerStreet = SChk1(c.text(QStringLiteral("CIM")));
    const QString customerTax = SChk1(c.text(QStringLiteral("ADOSZAM")).left(8));
    QString customerCountry = SChk1(c.text(QStringLiteral("orszagkod")));
    if (customerCountry.isEmpty())
        customerCountry = QStringLiteral("HU");

    const SourceRows& h = source.header;
    double rate = h.number(QStringLiteral("arfolyam"));
    // A missing rate counts as 1, so the forint amounts below equal the currency amounts.
    if (rate == 0)
        rate = 1;
    QString currency = SChk1(h.text(QStringLiteral("devizakod")));
    if (currency.isEmpty())
        currency = QStringLiteral("HUF");

    const QString name = QStringLiteral("szamla.xml");
    QDomDocument doc = readTemplate(name);
    const QDomElement root = doc.documentElement();
    // Each path locates a template element by position, so these lists follow the template's
    // layout and must change with it.
    setText(at(root, {1, 1, 1, 1, 1}, name), supplierTax);
    setText(at(root, {1, 1, 1, 2}, name), supplierName);
    setText(at(root, {1, 1, 1, 3, 1, 1}, name), supplierCountry);
    setText(at(root, {1, 1, 1, 3, 1, 2}, name), supplierPostcode);
    setText(at(root, {1, 1, 1, 3, 1, 3}, name), supplierCity);
    setText(at(root, {1, 1, 1, 3, 1, 4}, name), supplierStreet);
    // The customer's tax block is filled and unmarked only when there is a tax number; otherwise
    // it keeps its state from the template.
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
    invoicing::Totals sums;
    int counter = 0;
    SourceRows& t = source.items;
    // The items are taken from the first row while their KOD equals the invoice number; the first
    // row of another invoice ends the loop.
    for (bool more = t.first(); more && t.text(QStringLiteral("KOD")) == invoiceNumber; more = t.next()) {
        // For every item after the first, a deep copy of the line as last filled goes before the
        // template line, which is then refilled. With three items the order is copy 1, copy 2,
        // then the line holding item 3.
        if (counter > 0)
            lines.insertBefore(line.cloneNode(true), line);
        const QString unitName = SChk1(t.text(QStringLiteral("MEGYSEG")));
        const QString unitCode = shell::Me_Nav_Konv(unitName);
        const bool own = unitCode == QLatin1String("OWN");
        const double quantity = t.number(QStringLiteral("KESZLET"));
        const double price = t.number(QStringLiteral("EGYSEGAR"));
        // The VAT rate is turned into a whole number before the line's net and the rate sums are
        // computed.
        const invoicing::Item item{quantity, price, double(int(whole(t.number(QStringLiteral("AFA")))))};
        const double net = invoicing::itemNet(item);
        const int r = int(item.rate);
        setText(at(line, {1}, name), QString::number(counter + 1));
        setText(at(line, {2}, name), own ? QStringLiteral("true") : QStringLiteral("false"));
        setText(at(line, {3}, name), SChk1(t.text(QStringLiteral("NEV"))));
        setText(at(line, {4}, name), nck(quantity));
        setText(at(line, {5}, name), unitCode);
        QDomElement ownUnit = at(line, {6}, name);
        // The unit name is written only for a unit that maps to OWN. Otherwise element 6 is marked
        // so that the marker removal drops it.
        if (own) {
            setText(ownUnit, unitName);
            unmark(ownUnit);
        } else {
            mark(ownUnit);
        }
        setText(at(line, {7}, name), nck(price));
        setText(at(line, {8, 1}, name), nck(net));
        // The rate is written as a fraction, for example 27 gives "0.27".
        setText(at(line, {8, 2, 1}, name), nck(r / 100.0));
        sums.add(item);
        ++counter;
    }
    // the totals count the four rates' sums; the zero rate's block is then left empty
    std::array<double, 4> netSum = sums.base;
    std::array<double, 4> vatSum = sums.vatByRate;
    // The totals are summed before index 0 is cleared, so zero-rate items stay in the totals while
    // block 1 shows zeros.
    const double netTotal = netSum[0] + netSum[1] + netSum[2] + netSum[3];
    const double vatTotal = vatSum[0] + vatSum[1] + vatSum[2] + vatSum[3];
    netSum[0] = 0;
    vatSum[0] = 0;

    // summary: the currency elements carry the VAT as summed, the forint elements the VAT in forint
    const char* const fixedRates[4] = {"0.07", "0.05", "0.18", "0.27"};
    for (int i = 0; i < 4; ++i) {
        const int block = i + 1;
        setText(at(root, {1, 3, 1, block, 1, 1}, name), QString::fromLatin1(fixedRates[i]));
        setText(at(root, {1, 3, 1, block, 2}, name), nck(netSum[i]));
        setText(at(root, {1, 3, 1, block, 3}, name), nck(vatSum[i]));
        // The forint VAT is the currency VAT times the exchange rate, for example 10.00 at 400
        // gives 4000.00.
        setText(at(root, {1, 3, 1, block, 4}, name), nck(vatSum[i] * rate));
    }
    setText(at(root, {1, 3, 1, 5}, name), nck(netTotal));
    setText(at(root, {1, 3, 1, 6}, name), nck(vatTotal));
    setText(at(root, {1, 3, 1, 7}, name), nck(vatTotal * rate));

    const QString document = workFile(name);

    // finishing: marker removal, status values, schema check, base64 and checksum
    // in memory when the file would read back as the document stands, else from the file
    if (!removeMarked(doc, document)) {
        writeOwnerOnly(document, withDeclaration(doc));
        XML_sortorles(document);
    }
    // The stored forint totals come from the header's own amounts and not from the item sums
    // above.
    const double net = whole(h.number(QStringLiteral("SZAMLFT")));
    const double vat = whole(h.number(QStringLiteral("AFA_ERTEK")));
    const QString avkod = c.text(QStringLiteral("KOD"));
    const QString avnev = c.text(QStringLiteral("NEV1")) + QLatin1Char(' ') + c.text(QStringLiteral("NEV2"));

    // Only the exact text "OK" counts as valid; anything else is the report shown to the user.
    validationText = ValidXML(document, workingDirectory() + QStringLiteral("/xml_most/invoicedata.xsd"));
    const bool valid = validationText == QLatin1String("OK");

    QFile f(document);
    // The base64 text is built from the file's bytes, so it matches whichever finishing path wrote
    // the file.
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A fájl nem olvasható: %1").arg(document));
    const QByteArray finished = f.readAll();
    invoiceBase64 = base64Line(finished);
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
    // If the base64 file cannot be written, the check result is still saved with the earlier
    // checksum before the error is passed on.
    try {
        writeOwnerOnly(workFile(QStringLiteral("szamla_base64_encode.txt")), invoiceBase64.toLatin1());
    } catch (...) {
        // the check is stored, the checksum of the earlier document stays
        saveCheck(Table1->value(QStringLiteral("crcszam")));
        throw;
    }
    // The checksum is taken over the base64 text, not over the XML bytes.
    invoiceChecksum = crc32Text(invoiceBase64.toLatin1());
    saveCheck(invoiceChecksum);
    stateChanged();
}

namespace {

// A text that a parser reads back as it was written: no line end that it would normalise, no
// character that it refuses.
bool readsBack(const QString& text)
{
    // Besides tab and LF, every control character fails, CR included, because a parser rewrites
    // CR. So do U+FFFE, U+FFFF and any surrogate half without its partner.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c < 0x20 && c != 0x9 && c != 0xA) || c == 0xFFFE || c == 0xFFFF || QChar::isLowSurrogate(c))
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        }
    }
    return true;
}

// Blanks only: a parser keeps no such text node.
bool blank(const QString& text)
{
    // An empty text counts as blank.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
}

// Whether the node's content, written out and parsed again, gives the same nodes back but for its
// blank text nodes.
bool readsBack(const QDomNode& node)
{
    bool texts = false;
    bool elements = false;
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        switch (n.nodeType()) {
        case QDomNode::ElementNode: {
            // the attributes are written in the order of a hash: one at most, so that no order can change
            const QDomNamedNodeMap attributes = n.attributes();
            // An element with two or more attributes fails, because their written order could
            // differ from the document's.
            if (attributes.count() > 1 || (attributes.count() == 1 && !readsBack(attributes.item(0).nodeValue())))
                return false;
            if (!readsBack(n))
                return false;
            elements = true;
            break;
        }
        case QDomNode::TextNode: {
            const QString value = n.nodeValue();
            if (!readsBack(value))
                return false;
            if (!blank(value)) {
                // two texts in a row read back as one
                if (texts)
                    return false;
                texts = true;
            }
            break;
        }
        case QDomNode::CommentNode: {
            const QString value = n.nodeValue();
            // A comment containing "--" or ending in "-" cannot be written as a valid comment.
            if (!readsBack(value) || value.contains(QStringLiteral("--")) || value.endsWith(QLatin1Char('-')))
                return false;
            break;
        }
        case QDomNode::ProcessingInstructionNode:
            if (!readsBack(n.nodeValue()))
                return false;
            break;
        default:
            // Any other node kind, such as CDATA or an entity reference, fails the check.
            return false;
        }
    }
    // text beside elements is indented when written
    return !(texts && elements);
}

} // namespace

bool OnlineEngine::removeMarked(QDomDocument& doc, const QString& fileName)
{
    // the declaration that the file begins with is the document's own
    const QDomNode declaration = doc.firstChild();
    // The document must begin with its own xml declaration, have no doctype and pass readsBack as
    // a whole; otherwise the caller falls back to the file path.
    if (!declaration.isProcessingInstruction() || declaration.toProcessingInstruction().target() != QLatin1String("xml")
        || !doc.doctype().name().isEmpty() || !readsBack(doc))
        return false;
    // what a parser of the written file would leave out, and the marked elements
    const QString marker = QString::fromLatin1(kDeletionMarker);
    QList<QDomNode> dropped;
    // The traversal is depth-first with a stack. A marked element is dropped whole without being
    // entered, and blank text is collected only from unmarked elements.
    QList<QDomNode> pending{doc.documentElement()};
    while (!pending.isEmpty()) {
        const QDomNode n = pending.takeLast();
        if (n.isElement() && n.toElement().hasAttribute(marker)) {
            dropped << n;
            continue;
        }
        for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (c.isText() && blank(c.nodeValue()))
                dropped << c;
            else if (c.isElement())
                pending << c;
        }
    }
    // The nodes are removed only after the traversal, so removing them does not disturb the
    // sibling walk.
    for (QDomNode& n : dropped)
        n.parentNode().removeChild(n);
    // the document, then its scratch copy, as writing the document and copying it back would leave
    // them (a document that cannot be written stops the build first, as it did then)
    const QByteArray finished = withDeclaration(doc);
    // The document and work.xml receive the same bytes, in that order.
    writeOwnerOnly(fileName, finished);
    writeOwnerOnly(workingDirectory() + QStringLiteral("/work.xml"), finished);
    return true;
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
    // The cleaned document is written to work.xml and then copied over the original file.
    shell::copy_file(work, fileName);
}

QString OnlineEngine::ValidXML(const QString& document, const QString& schema)
{
    const QString dir = workingDirectory();
    // The schema check runs only if xmlchk_nincs.sh exists in the working folder; without it, the
    // document is reported as "OK" unchecked.
    if (!QFileInfo::exists(dir + QStringLiteral("/xmlchk_nincs.sh")))
        return QStringLiteral("OK");
    // The old result file is removed first, so that a missing new result cannot be read as a stale
    // one.
    QFile::remove(dir + QStringLiteral("/valid.txt"));
    ui::ProcessRunner::runAndWait({QStringLiteral("./xmlchk.sh"), schema, document}, dir);
    QFile f(dir + QStringLiteral("/valid.txt"));
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A séma ellenőrzés eredménye (valid.txt) nem olvasható."));
    const QStringList lines = fileLines(f.readAll());
    // The document is valid only when the first line reports that szamla.xml validates. Otherwise
    // every line, joined with "\n\r", becomes the report.
    if (!lines.isEmpty() && lines.first().contains(QStringLiteral("szamla.xml validates")))
        return QStringLiteral("OK");
    QString report;
    for (const QString& l : lines)
        report += l + QStringLiteral("\n\r");
    return report;
}

} // namespace taxreport
