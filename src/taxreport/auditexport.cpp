#include "auditexport.h"

#include "db/dataset.h"
#include "ui/texts.h"

#include <QIODevice>
#include <QLocale>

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

void AuditFile::numberLeaf(const QString& tag, double value)
{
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

// The ten address lines of the issuer or of a customer; without a row, the lines that are always
// written stay empty.
void AuditFile::address(const db::Dataset* row)
{
    const auto value = [row](const char* column) { return row ? row->text(QLatin1String(column)) : QString(); };
    const auto optional = [&](const char* tag, const char* column) {
        const QString v = value(column);
        if (!v.isEmpty())
            leaf(QLatin1String(tag), v);
    };
    line(QStringLiteral("<cim>"));
    leaf(QStringLiteral("iranyitoszam"), value("IRSZAM"));
    leaf(QStringLiteral("telepules"), value("VAROS"));
    optional("kerulet", "r_kerulet");
    leaf(QStringLiteral("kozterulet_neve"), value("r_cimnev"));
    leaf(QStringLiteral("kozterulet_jellege"), value("r_jelleg"));
    optional("hazszam", "r_hazszam");
    optional("epulet", "r_epulet");
    optional("lepcsohaz", "r_lepcsohaz");
    optional("szint", "r_szint");
    optional("ajto", "r_ajto");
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

    line(QStringLiteral("<szamla>"));
    line(QStringLiteral(" <fejlec>"));
    leaf(QStringLiteral("szlasorszam"), header.text(QStringLiteral("kod_hosszu")));
    leaf(QStringLiteral("szlatipus"), header.text(QStringLiteral("STORNO")).isEmpty() ? QStringLiteral("1") : QStringLiteral("3"));
    leaf(QStringLiteral("szladatum"), dtc(header.date(QStringLiteral("DATUM"))));
    leaf(QStringLiteral("teljdatum"), dtc(header.date(QStringLiteral("TELJ_DAT"))));
    line(QStringLiteral("</fejlec>"));

    const QString issuerName = system.text(QStringLiteral("TULAJDONOS")).trimmed() + QLatin1Char(' ')
        + system.text(QStringLiteral("TULAJDON1")).trimmed();
    line(QStringLiteral("<szamlakibocsato>"));
    leaf(QStringLiteral("adoszam"), system.text(QStringLiteral("ADOSZAM")));
    const QString euTaxNumber = system.text(QStringLiteral("euadoszam"));
    if (!euTaxNumber.isEmpty())
        leaf(QStringLiteral("kozadoszam"), euTaxNumber);
    leaf(QStringLiteral("kisadozo"), m_settings.smallTaxpayer ? QStringLiteral("true") : QStringLiteral("false"));
    leaf(QStringLiteral("nev"), issuerName);
    address(&system);
    if (m_settings.soleTrader) {
        leaf(QStringLiteral("egyeni_vallalkozo"), QStringLiteral("true"));
        leaf(QStringLiteral("ev_nyilv_tart_szam"), m_settings.soleTraderRegNumber);
        leaf(QStringLiteral("ev_neve"), issuerName);
    }
    line(QStringLiteral("</szamlakibocsato>"));

    line(QStringLiteral("<vevo>"));
    const QString customerTaxNumber = customer ? customer->text(QStringLiteral("ADOSZAM")) : QString();
    if (!customerTaxNumber.isEmpty())
        leaf(QStringLiteral("adoszam"), customerTaxNumber);
    leaf(QStringLiteral("nev"), customer ? customer->text(QStringLiteral("NEV1")).trimmed() + QLatin1Char(' ')
                                               + customer->text(QStringLiteral("NEV2")).trimmed()
                                         : QString());
    address(customer);
    line(QStringLiteral("</vevo>"));
}

void AuditFile::szamlatetelek(const db::Dataset& item)
{
    const double q = item.number(QStringLiteral("KESZLET"));
    const double price = item.number(QStringLiteral("EGYSEGAR"));
    const double u = ui::roundHalfEven(price, 2);
    const double r = item.number(QStringLiteral("AFA"));
    const double f = m_factor;

    line(QStringLiteral("<termek_szolgaltatas_tetelek>"));
    leaf(QStringLiteral("termeknev"), item.text(QStringLiteral("NEV")));
    numberLeaf(QStringLiteral("menny"), q);
    leaf(QStringLiteral("mertekegys"), item.text(QStringLiteral("MEGYSEG")));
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
    leaf(QStringLiteral("fiz_mod"), header.text(QStringLiteral("FIZMOD")));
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
