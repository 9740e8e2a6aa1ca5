/*
 * Writes the audit invoice XML through a QXmlStreamWriter, one element per line. Each start tag,
 * end tag and leaf is followed by a newline written as character data. Between szamlafej and
 * szamlafejpenzugy, the members m_factor, m_items and the per-rate arrays m_net, m_vat and m_gross
 * hold the current invoice. szamlafej resets them, szamlatetelek adds each item to them, and
 * szamlafejpenzugy turns them into the summary. Schema checks throw BadData in the middle of
 * writing, so a failed run leaves a partial document behind.
 */
#include "auditexport.h"

#include "documenttexts.h"

#include "ui/texts.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>

namespace taxreport {

namespace {

const QString kNamespace = QStringLiteral("http://schemas.nav.gov.hu/2013/szamla");
const QString kInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

} // namespace

AuditFile::AuditFile(QIODevice* out, Settings settings) : m_xml(out), m_settings(std::move(settings))
{
}

QString AuditFile::rateText(double rate)
{
    // The shortest form that reads back as the same double, for example 27.0 gives "27" and 5.5
    // gives "5.5".
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

void AuditFile::open(const char* tag, const char* indent)
{
    // The indent is written as character data before the start tag, and only when it is not empty.
    if (*indent)
        m_xml.writeCharacters(QLatin1String(indent));
    m_xml.writeStartElement(QLatin1String(tag));
    blankLine();
}

void AuditFile::close()
{
    m_xml.writeEndElement();
    blankLine();
}

void AuditFile::blankLine()
{
    m_xml.writeCharacters(QStringLiteral("\n"));
}

void AuditFile::leaf(const char* tag, const QString& value)
{
    m_xml.writeTextElement(QLatin1String(tag), xmlAllowed(value));
    blankLine();
}

void AuditFile::requiredLeaf(const char* tag, const QString& value, const QString& what, int minLength, int maxLength)
{
    // a text of blanks fills nothing
    if (value.trimmed().isEmpty())
        throw BadData{QStringLiteral("Hiányzik: ") + what};
    // The length is counted in code points after the characters XML does not allow are dropped, so
    // a surrogate pair counts as one character.
    const qsizetype length = xmlAllowed(value).toUcs4().size();
    if (length < minLength || length > maxLength) {
        // With a minimum above 1 the message gives a range, such as "8-20 karakter"; otherwise it
        // gives only the maximum.
        const QString limit = minLength > 1 ? QStringLiteral("%1-%2 karakter").arg(minLength).arg(maxLength)
                                            : QStringLiteral("legfeljebb %1 karakter").arg(maxLength);
        throw BadData{QStringLiteral("Hibás hosszúságú (%1): %2").arg(limit, what)};
    }
    leaf(tag, value);
}

void AuditFile::optionalLeaf(const char* tag, const QString& value, const QString& what, int minLength, int maxLength)
{
    // Only a truly empty text is skipped. A text of blanks reaches requiredLeaf and throws there
    // as missing.
    if (!value.isEmpty())
        requiredLeaf(tag, value, what, minLength, maxLength);
}

void AuditFile::numberLeaf(const char* tag, double value)
{
    // the schema's amounts hold at most ten whole digits
    if (!(std::fabs(value) < 1e10))
        throw BadData{QStringLiteral("Túl nagy összeg (legfeljebb 10 egész jegy): ") + QLatin1String(tag)};
    leaf(tag, nck(value));
}

void AuditFile::fej_export(int invoiceCount, const Bound& first, const Bound& last)
{
    // The root stays open after the file head; finish closes it.
    m_xml.writeStartDocument();
    blankLine();
    m_xml.writeStartElement(QStringLiteral("szamlak"));
    m_xml.writeDefaultNamespace(kNamespace);
    m_xml.writeNamespace(kInstanceNamespace, QStringLiteral("xsi"));
    blankLine();
    leaf("export_datuma", dtc(m_settings.exportDate));
    leaf("export_szla_db", QString::number(invoiceCount));
    leaf("kezdo_ido", dtc(first.date));
    leaf("zaro_ido", dtc(last.date));
    leaf("kezdo_szla_szam", first.number);
    leaf("zaro_szla_szam", last.number);
}

// The address lines of the issuer or of a customer ("a kibocsátó", "a vevő"); optional lines are
// left out when empty.
void AuditFile::address(const QueryRow* row, const QString& whose)
{
    // With a null row every column reads as empty, so each required address line throws as
    // missing.
    const auto value = [row](const char* column) { return row ? row->text(column) : QString(); };
    const auto optional = [&](const char* tag, const char* column, const char* what) {
        optionalLeaf(tag, value(column), whose + QLatin1Char(' ') + QString::fromUtf8(what));
    };
    open("cim");
    // The postcode must be 4 to 10 characters; the other required lines take the default limits of
    // 1 to 100.
    requiredLeaf("iranyitoszam", value("IRSZAM"), whose + QStringLiteral(" irányítószáma"), 4, 10);
    requiredLeaf("telepules", value("VAROS"), whose + QStringLiteral(" települése"));
    optional("kerulet", "r_kerulet", "kerülete");
    requiredLeaf("kozterulet_neve", value("r_cimnev"), whose + QStringLiteral(" címének közterület neve"));
    optional("kozterulet_jellege", "r_jelleg", "címének közterület jellege");
    optional("hazszam", "r_hazszam", "házszáma");
    optional("epulet", "r_epulet", "épülete");
    optional("lepcsohaz", "r_lepcsohaz", "lépcsőháza");
    optional("szint", "r_szint", "emelete");
    optional("ajto", "r_ajto", "ajtaja");
    close();
}

void AuditFile::szamlafej(const QueryRow& header, const QueryRow& system, const QueryRow* customer)
{
    const double rate = header.number("ARFOLYAM");
    // A stored rate of 0 (none) or 1 leaves the amounts as they are. A rate of 400 multiplies
    // every written amount and sum of the invoice by 400.
    m_factor = (rate == 0 || rate == 1) ? 1.0 : rate;
    // Clears the previous invoice's sums and item count; without this, the sums would carry over
    // from one invoice to the next.
    m_net.fill(0);
    m_vat.fill(0);
    m_gross.fill(0);
    m_netTotal = m_vatTotal = m_grossTotal = 0;
    m_items = 0;

    open("szamla");
    open("fejlec", " ");
    requiredLeaf("szlasorszam", header.text("kod_hosszu"), QStringLiteral("a számla sorszáma"));
    // Type 3 is used when STORNO holds the number of the invoice being cancelled; otherwise the
    // type is 1.
    leaf("szlatipus", header.text("STORNO").isEmpty() ? QStringLiteral("1") : QStringLiteral("3"));
    leaf("szladatum", dtc(header.date("DATUM")));
    leaf("teljdatum", dtc(header.date("TELJ_DAT")));
    close();

    const QString issuer = QStringLiteral("a kibocsátó");
    // When both name parts are empty the result is a single space, which requiredLeaf rejects as
    // missing.
    const QString issuerName = system.text("TULAJDONOS").trimmed() + QLatin1Char(' ') + system.text("TULAJDON1").trimmed();
    open("szamlakibocsato");
    requiredLeaf("adoszam", system.text("ADOSZAM"), issuer + QStringLiteral(" adószáma"), 8, 20);
    optionalLeaf("kozadoszam", system.text("euadoszam"), issuer + QStringLiteral(" közösségi adószáma"), 8, 20);
    leaf("kisadozo", m_settings.smallTaxpayer ? QStringLiteral("true") : QStringLiteral("false"));
    requiredLeaf("nev", issuerName, issuer + QStringLiteral(" neve"));
    address(&system, issuer);
    if (m_settings.soleTrader) {
        leaf("egyeni_vallalkozo", QStringLiteral("true"));
        requiredLeaf("ev_nyilv_tart_szam", m_settings.soleTraderRegNumber,
                     QStringLiteral("az egyéni vállalkozó nyilvántartási száma"));
        leaf("ev_neve", issuerName);
    }
    close();

    const QString buyer = QStringLiteral("a vevő");
    // The customer check comes after the head and the issuer have already been written, so this
    // throw also leaves a partial invoice in the output.
    if (!customer)
        throw BadData{QStringLiteral("Hiányzik: a vevő adatai (a(z) %1 kódú vevő nincs a nyilvántartásban)")
                          .arg(header.text("AVKOD"))};
    const QString customerName = customer->text("NEV1").trimmed() + QLatin1Char(' ') + customer->text("NEV2").trimmed();
    open("vevo");
    optionalLeaf("adoszam", customer->text("ADOSZAM"), buyer + QStringLiteral(" adószáma"), 8, 20);
    requiredLeaf("nev", customerName, buyer + QStringLiteral(" neve"));
    address(customer, buyer);
    close();
}

void AuditFile::szamlatetelek(const QueryRow& item)
{
    const double q = item.number("KESZLET");
    const double price = item.number("EGYSEGAR");
    // The written amounts use the unit price rounded half-even to two decimals. For example, 2
    // pieces at 1.125 give a unit price of 1.12 and a nettoar of 2.24.
    const double u = ui::roundHalfEven(price, 2);
    const double r = item.number("AFA");
    const double f = m_factor;

    ++m_items;
    const QString which = QStringLiteral("a(z) %1. tétel ").arg(m_items);
    open("termek_szolgaltatas_tetelek");
    requiredLeaf("termeknev", item.text("NEV"), which + QStringLiteral("megnevezése"));
    numberLeaf("menny", q);
    requiredLeaf("mertekegys", item.text("MEGYSEG"), which + QStringLiteral("mennyiségi egysége"));
    numberLeaf("nettoar", q * u * f);
    numberLeaf("nettoegysar", u * f);
    leaf("adokulcs", rateText(r));
    // With a rate of 27 and the item above, 27 * 2.24 / 100 = 0.6048, which is written as 0.60.
    numberLeaf("adoertek", r * (q * u / 100) * f);
    numberLeaf("bruttoar", (r + 100) * (q * u / 100) * f);
    close();

    // the sums take the stored unit price; an item at any other rate enters no sum
    const double lineNet = q * price * f;
    // The rate must match one of kRates exactly: 27 adds to index 4, while an item at 7 adds
    // nothing to any sum.
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        if (r != kRates[i])
            continue;
        m_net[i] += lineNet;
        if (kRates[i] != 0)
            m_vat[i] += kRates[i] * (lineNet / 100);
        // For 100 net at 27, this adds (0.27 + 1) * 100 = 127 to the gross sum.
        m_gross[i] += (kRates[i] / 100.0 + 1) * lineNet;
    }
}

void AuditFile::computeTotals()
{
    // The per-rate sums are written unrounded beyond nck's two decimals, while the grand totals
    // are summed over all rates and then rounded half-even.
    double net = 0, vat = 0, gross = 0;
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        net += m_net[i];
        vat += m_vat[i];
        gross += m_gross[i];
    }
    m_netTotal = ui::roundHalfEven(net, 2);
    m_vatTotal = ui::roundHalfEven(vat, 2);
    m_grossTotal = ui::roundHalfEven(gross, 2);
}

void AuditFile::szamlafejpenzugy(const QueryRow& header)
{
    // An invoice with no items throws here, after its head has already been written.
    if (m_items == 0)
        throw BadData{QStringLiteral("Hiányzik: a számla tételei (a számlának nincs tétele)")};
    computeTotals();
    const QString storno = header.text("STORNO");
    if (!storno.isEmpty()) {
        blankLine();
        open("modosito_szla");
        leaf("eredeti_sorszam", storno);
        close();
    }
    blankLine();
    open("zaradekok");
    // The reverse-charge clause is written only for the "FAD" series; for the other series the
    // clauses element stays empty.
    if (m_settings.series == QLatin1String("FAD"))
        leaf("ford_ado", QStringLiteral("true"));
    close();
    blankLine();
    open("nem_kotelezo");
    leaf("fiz_hatarido", dtc(header.date("FIZ_HAT")));
    optionalLeaf("fiz_mod", header.text("FIZMOD"), QStringLiteral("a fizetés módja"));
    leaf("penznem", QStringLiteral("HUF"));
    leaf("szla_forma", QStringLiteral("papír alapon továbbított számla"));
    close();
    blankLine();
    open("osszesites");
    blankLine();
    // A rate whose net sum is zero gets no block, even if its items cancel each other out. The
    // blank line is skipped only before the zero-rate block.
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        if (m_net[i] == 0)
            continue;
        if (i > 0)
            blankLine();
        open("afarovat");
        numberLeaf("nettoar", m_net[i]);
        leaf("adokulcs", QString::number(kRates[i]));
        numberLeaf("adoertek", m_vat[i]);
        numberLeaf("bruttoar", m_gross[i]);
        close();
    }
    blankLine();
    open("vegosszeg");
    numberLeaf("nettoarossz", m_netTotal);
    numberLeaf("afaertekossz", m_vatTotal);
    numberLeaf("bruttoarossz", m_grossTotal);
    leaf("afa_tartalom", QStringLiteral("0"));
    close();
    // The two closes end osszesites and then szamla, which szamlafej opened.
    blankLine();
    close();
    close();
}

void AuditFile::finish()
{
    // writeEndDocument also closes the root element left open by fej_export.
    m_xml.writeEndDocument();
}

} // namespace taxreport
