#include "auditexport.h"

#include "db/dataset.h"
#include "ui/texts.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>

namespace taxreport {

namespace {

const QString kNamespace = QStringLiteral("http://schemas.nav.gov.hu/2013/szamla");
const QString kInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

AuditFile::AuditFile(QIODevice* out, Settings settings) : m_out(out), m_settings(std::move(settings)) {}

QString AuditFile::dtc(const QDate& date)
{
    const QString text = ui::dateText(date.isValid() ? date : QDate(1899, 12, 30));
    return text.mid(0, 4) + QLatin1Char('-') + text.mid(5, 2) + QLatin1Char('-') + text.mid(8, 2);
}

QString AuditFile::nck(double value)
{
    // adding zero turns a negative zero into zero, so no "-0.00" is written
    return QString::asprintf("%9.2f", value + 0.0);
}

QString AuditFile::rateText(double rate)
{
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

QString AuditFile::xmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate()) {
            // a pair stays whole; a lone half is dropped
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (!allowedInXml(c.unicode()))
            continue;
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

void AuditFile::line(const QString& text)
{
    m_out->write(text.toUtf8());
    m_out->write("\n", 1);
}

void AuditFile::leaf(const QString& tag, const QString& value)
{
    line(QLatin1Char('<') + tag + QLatin1Char('>') + xmlText(value) + QStringLiteral("</") + tag + QLatin1Char('>'));
}

void AuditFile::requiredLeaf(const QString& tag, const QString& value, const QString& what, int minLength,
                             int maxLength)
{
    // a text of blanks fills nothing
    const qsizetype length = xmlText(value).toUcs4().size();
    if (value.trimmed().isEmpty())
        throw BadData{QStringLiteral("Hiányzik: ") + what};
    if (length < minLength || length > maxLength) {
        const QString limit = minLength > 1 ? QStringLiteral("%1-%2 karakter").arg(minLength).arg(maxLength)
                                            : QStringLiteral("legfeljebb %1 karakter").arg(maxLength);
        throw BadData{QStringLiteral("Hibás hosszúságú (%1): %2").arg(limit, what)};
    }
    leaf(tag, value);
}

void AuditFile::optionalLeaf(const QString& tag, const QString& value, const QString& what, int minLength,
                             int maxLength)
{
    if (!value.isEmpty())
        requiredLeaf(tag, value, what, minLength, maxLength);
}

void AuditFile::numberLeaf(const QString& tag, double value)
{
    // the schema's amounts hold at most ten whole digits
    if (!(std::fabs(value) < 1e10))
        throw BadData{QStringLiteral("Túl nagy összeg (legfeljebb 10 egész jegy): ") + tag};
    line(QLatin1Char('<') + tag + QLatin1Char('>') + nck(value) + QStringLiteral("</") + tag + QLatin1Char('>'));
}

void AuditFile::fej_export(int invoiceCount, const Bound& first, const Bound& last)
{
    line(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));
    line(QStringLiteral("<szamlak xmlns=\"%1\" xmlns:xsi=\"%2\">").arg(kNamespace, kInstanceNamespace));
    leaf(QStringLiteral("export_datuma"), dtc(m_settings.exportDate));
    leaf(QStringLiteral("export_szla_db"), QString::number(invoiceCount));
    leaf(QStringLiteral("kezdo_ido"), dtc(first.date));
    leaf(QStringLiteral("zaro_ido"), dtc(last.date));
    leaf(QStringLiteral("kezdo_szla_szam"), first.number);
    leaf(QStringLiteral("zaro_szla_szam"), last.number);
}

// The address lines of the issuer or of a customer ("a kibocsátó", "a vevő"); optional lines are
// left out when empty.
void AuditFile::address(const db::Dataset* row, const QString& whose)
{
    const auto value = [row](const char* column) { return row ? row->text(QLatin1String(column)) : QString(); };
    const auto optional = [&](const char* tag, const char* column, const char* what) {
        optionalLeaf(QLatin1String(tag), value(column), whose + QLatin1Char(' ') + QString::fromUtf8(what));
    };
    line(QStringLiteral("<cim>"));
    requiredLeaf(QStringLiteral("iranyitoszam"), value("IRSZAM"), whose + QStringLiteral(" irányítószáma"), 4, 10);
    requiredLeaf(QStringLiteral("telepules"), value("VAROS"), whose + QStringLiteral(" települése"));
    optional("kerulet", "r_kerulet", "kerülete");
    requiredLeaf(QStringLiteral("kozterulet_neve"), value("r_cimnev"), whose + QStringLiteral(" címének közterület neve"));
    optional("kozterulet_jellege", "r_jelleg", "címének közterület jellege");
    optional("hazszam", "r_hazszam", "házszáma");
    optional("epulet", "r_epulet", "épülete");
    optional("lepcsohaz", "r_lepcsohaz", "lépcsőháza");
    optional("szint", "r_szint", "emelete");
    optional("ajto", "r_ajto", "ajtaja");
    line(QStringLiteral("</cim>"));
}

void AuditFile::szamlafej(const db::Dataset& header, const db::Dataset& system, const db::Dataset* customer)
{
    const double rate = header.number(QStringLiteral("ARFOLYAM"));
    m_factor = (rate == 0 || rate == 1) ? 1.0 : rate;
    m_net.fill(0);
    m_vat.fill(0);
    m_gross.fill(0);
    m_netTotal = m_vatTotal = m_grossTotal = 0;
    m_items = 0;

    line(QStringLiteral("<szamla>"));
    line(QStringLiteral(" <fejlec>"));
    requiredLeaf(QStringLiteral("szlasorszam"), header.text(QStringLiteral("kod_hosszu")), QStringLiteral("a számla sorszáma"));
    leaf(QStringLiteral("szlatipus"), header.text(QStringLiteral("STORNO")).isEmpty() ? QStringLiteral("1") : QStringLiteral("3"));
    leaf(QStringLiteral("szladatum"), dtc(header.date(QStringLiteral("DATUM"))));
    leaf(QStringLiteral("teljdatum"), dtc(header.date(QStringLiteral("TELJ_DAT"))));
    line(QStringLiteral("</fejlec>"));

    const QString issuer = QStringLiteral("a kibocsátó");
    const QString issuerName = system.text(QStringLiteral("TULAJDONOS")).trimmed() + QLatin1Char(' ')
        + system.text(QStringLiteral("TULAJDON1")).trimmed();
    line(QStringLiteral("<szamlakibocsato>"));
    requiredLeaf(QStringLiteral("adoszam"), system.text(QStringLiteral("ADOSZAM")), issuer + QStringLiteral(" adószáma"), 8, 20);
    optionalLeaf(QStringLiteral("kozadoszam"), system.text(QStringLiteral("euadoszam")),
                 issuer + QStringLiteral(" közösségi adószáma"), 8, 20);
    leaf(QStringLiteral("kisadozo"), m_settings.smallTaxpayer ? QStringLiteral("true") : QStringLiteral("false"));
    requiredLeaf(QStringLiteral("nev"), issuerName, issuer + QStringLiteral(" neve"));
    address(&system, issuer);
    if (m_settings.soleTrader) {
        leaf(QStringLiteral("egyeni_vallalkozo"), QStringLiteral("true"));
        requiredLeaf(QStringLiteral("ev_nyilv_tart_szam"), m_settings.soleTraderRegNumber,
                     QStringLiteral("az egyéni vállalkozó nyilvántartási száma"));
        leaf(QStringLiteral("ev_neve"), issuerName);
    }
    line(QStringLiteral("</szamlakibocsato>"));

    const QString buyer = QStringLiteral("a vevő");
    if (!customer)
        throw BadData{QStringLiteral("Hiányzik: a vevő adatai (a(z) %1 kódú vevő nincs a nyilvántartásban)")
                          .arg(header.text(QStringLiteral("AVKOD")))};
    const QString customerName = customer->text(QStringLiteral("NEV1")).trimmed() + QLatin1Char(' ')
        + customer->text(QStringLiteral("NEV2")).trimmed();
    line(QStringLiteral("<vevo>"));
    optionalLeaf(QStringLiteral("adoszam"), customer->text(QStringLiteral("ADOSZAM")), buyer + QStringLiteral(" adószáma"), 8, 20);
    requiredLeaf(QStringLiteral("nev"), customerName, buyer + QStringLiteral(" neve"));
    address(customer, buyer);
    line(QStringLiteral("</vevo>"));
}

void AuditFile::szamlatetelek(const db::Dataset& item)
{
    const double q = item.number(QStringLiteral("KESZLET"));
    const double price = item.number(QStringLiteral("EGYSEGAR"));
    const double u = ui::roundHalfEven(price, 2);
    const double r = item.number(QStringLiteral("AFA"));
    const double f = m_factor;

    ++m_items;
    const QString which = QStringLiteral("a(z) %1. tétel ").arg(m_items);
    line(QStringLiteral("<termek_szolgaltatas_tetelek>"));
    requiredLeaf(QStringLiteral("termeknev"), item.text(QStringLiteral("NEV")), which + QStringLiteral("megnevezése"));
    numberLeaf(QStringLiteral("menny"), q);
    requiredLeaf(QStringLiteral("mertekegys"), item.text(QStringLiteral("MEGYSEG")), which + QStringLiteral("mennyiségi egysége"));
    numberLeaf(QStringLiteral("nettoar"), q * u * f);
    numberLeaf(QStringLiteral("nettoegysar"), u * f);
    leaf(QStringLiteral("adokulcs"), rateText(r));
    numberLeaf(QStringLiteral("adoertek"), r * (q * u / 100) * f);
    numberLeaf(QStringLiteral("bruttoar"), (r + 100) * (q * u / 100) * f);
    line(QStringLiteral("</termek_szolgaltatas_tetelek>"));

    // the sums take the stored unit price; an item at any other rate enters no sum
    const double lineNet = q * price * f;
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        if (r != kRates[i])
            continue;
        m_net[i] += lineNet;
        if (kRates[i] != 0)
            m_vat[i] += kRates[i] * (lineNet / 100);
        m_gross[i] += (kRates[i] / 100.0 + 1) * lineNet;
    }
}

void AuditFile::computeTotals()
{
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

void AuditFile::szamlafejpenzugy(const db::Dataset& header)
{
    if (m_items == 0)
        throw BadData{QStringLiteral("Hiányzik: a számla tételei (a számlának nincs tétele)")};
    computeTotals();
    const QString storno = header.text(QStringLiteral("STORNO"));
    if (!storno.isEmpty()) {
        line(QString());
        line(QStringLiteral("<modosito_szla>"));
        leaf(QStringLiteral("eredeti_sorszam"), storno);
        line(QStringLiteral("</modosito_szla>"));
    }
    line(QString());
    line(QStringLiteral("<zaradekok>"));
    if (m_settings.series == QLatin1String("FAD"))
        leaf(QStringLiteral("ford_ado"), QStringLiteral("true"));
    line(QStringLiteral("</zaradekok>"));
    line(QString());
    line(QStringLiteral("<nem_kotelezo>"));
    leaf(QStringLiteral("fiz_hatarido"), dtc(header.date(QStringLiteral("FIZ_HAT"))));
    optionalLeaf(QStringLiteral("fiz_mod"), header.text(QStringLiteral("FIZMOD")), QStringLiteral("a fizetés módja"));
    leaf(QStringLiteral("penznem"), QStringLiteral("HUF"));
    leaf(QStringLiteral("szla_forma"), QStringLiteral("papír alapon továbbított számla"));
    line(QStringLiteral("</nem_kotelezo>"));
    line(QString());
    line(QStringLiteral("<osszesites>"));
    line(QString());
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        if (m_net[i] == 0)
            continue;
        if (i > 0)
            line(QString());
        line(QStringLiteral("<afarovat>"));
        numberLeaf(QStringLiteral("nettoar"), m_net[i]);
        leaf(QStringLiteral("adokulcs"), QString::number(kRates[i]));
        numberLeaf(QStringLiteral("adoertek"), m_vat[i]);
        numberLeaf(QStringLiteral("bruttoar"), m_gross[i]);
        line(QStringLiteral("</afarovat>"));
    }
    line(QString());
    line(QStringLiteral("<vegosszeg>"));
    numberLeaf(QStringLiteral("nettoarossz"), m_netTotal);
    numberLeaf(QStringLiteral("afaertekossz"), m_vatTotal);
    numberLeaf(QStringLiteral("bruttoarossz"), m_grossTotal);
    leaf(QStringLiteral("afa_tartalom"), QStringLiteral("0"));
    line(QStringLiteral("</vegosszeg>"));
    line(QString());
    line(QStringLiteral("</osszesites>"));
    line(QStringLiteral("</szamla>"));
}

void AuditFile::finish()
{
    line(QStringLiteral("</szamlak>"));
}

} // namespace taxreport
