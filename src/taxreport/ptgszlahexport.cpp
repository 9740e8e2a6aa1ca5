/*
 * Builds the PTGSZLAH form file from invoice headers. createTables drops and rebuilds bizfej_work
 * and creates the two address tables if they are absent, and missingTables reports which of the
 * three cannot be read. beolvasas copies the headers of the chosen period and payment mode from
 * mszkifej and mszkifej_deviza into bizfej_work, converted to forints and cut to the column
 * widths. workRows reads them back ordered by date, and formFile writes the XML: cover fields,
 * then pages of at most thirty invoices, with a new page for each date. bizfej_work is the only
 * state shared between the steps, so beolvasas must run before workRows.
 */
#include "ptgszlahexport.h"

#include "db/connection.h"
#include "documenttexts.h"
#include "queryrow.h"
#include "shell/helpers.h"
#include "ui/texts.h"

#include <QDate>

#include <cmath>

namespace taxreport::ptgszlah {

namespace {

// beolvasas fills only some of these columns and sets the flags to constant zeros; its fit lambda
// reads the varchar widths back from the table's info to cut texts.
const char* const kBizfejWork =
    "CREATE TABLE bizfej_work (kod varchar(10) DEFAULT NULL, nev varchar(1) DEFAULT NULL, "
    "avkod varchar(5) DEFAULT NULL, uikod varchar(3) DEFAULT NULL, egyedivevo tinyint(1) DEFAULT NULL, "
    "bizszam varchar(10) DEFAULT NULL, afa_ertek double DEFAULT NULL, szamlft double DEFAULT NULL, "
    "kedvezmeny smallint(6) DEFAULT NULL, potl_ft double DEFAULT NULL, potl_nkell tinyint(1) DEFAULT NULL, "
    "potl_datum date DEFAULT NULL, datum date DEFAULT NULL, telj_dat date DEFAULT NULL, fiz_hat date DEFAULT NULL, "
    "fizmod varchar(10) DEFAULT NULL, rendmod varchar(25) DEFAULT NULL, drendnev varchar(10) DEFAULT NULL, "
    "dcsekkszam varchar(15) DEFAULT NULL, szlszam varchar(10) DEFAULT NULL, f_kod tinyint(1) DEFAULT NULL, "
    "szuro tinyint(1) DEFAULT NULL, teljesitve date DEFAULT NULL, lezarva varchar(1) DEFAULT NULL, "
    "storno varchar(25) DEFAULT NULL, avnev varchar(30) DEFAULT NULL, avcim varchar(25) DEFAULT NULL, "
    "avirszam varchar(4) DEFAULT NULL, megjegyzes longtext DEFAULT NULL, ny_peldany smallint(6) DEFAULT NULL, "
    "devizakod varchar(5) DEFAULT NULL, arfolyam double DEFAULT NULL, kod_hosszu varchar(25) DEFAULT NULL, "
    "r_irszam varchar(4) DEFAULT NULL, r_varos varchar(45) DEFAULT NULL, r_kerulet varchar(8) DEFAULT NULL, "
    "r_cimnev varchar(45) DEFAULT NULL, r_jelleg varchar(20) DEFAULT NULL, r_hazszam varchar(20) DEFAULT NULL, "
    "r_epulet varchar(5) DEFAULT NULL, r_lepcsoha varchar(5) DEFAULT NULL, r_szint varchar(5) DEFAULT NULL, "
    "r_ajto varchar(5) DEFAULT NULL, datumkod varchar(25) DEFAULT NULL, "
    "id integer NOT NULL PRIMARY KEY AUTOINCREMENT);";

// The columns of both address tables (the layout of an older settings row).
const char* const kSystemColumns =
    " (aktev varchar(4) DEFAULT NULL, aktho varchar(2) DEFAULT NULL, tulajdonos varchar(80) DEFAULT NULL, "
    "adoszam varchar(11) DEFAULT NULL, cim varchar(80) DEFAULT NULL, bank varchar(40) DEFAULT NULL, "
    "szamlaszam varchar(5) DEFAULT NULL, varos varchar(20) DEFAULT NULL, irszam varchar(4) DEFAULT NULL, "
    "bdenev varchar(20) DEFAULT NULL, bdeutvonal varchar(40) DEFAULT NULL, alairas varchar(40) DEFAULT NULL, "
    "kelllogo tinyint(1) DEFAULT NULL, kellsound tinyint(1) DEFAULT NULL, kelljelszo tinyint(1) DEFAULT NULL, "
    "kellkeses tinyint(1) DEFAULT NULL, sz_szoveg longtext DEFAULT NULL, k_szoveg longtext DEFAULT NULL, "
    "jelszo varchar(8) DEFAULT NULL, kellszoveg tinyint(1) DEFAULT NULL, tulajdon1 varchar(50) DEFAULT NULL, "
    "leporello tinyint(1) DEFAULT NULL, peldanysz smallint(6) DEFAULT NULL, akk_tam varchar(3) DEFAULT NULL, "
    "kisadozo tinyint(1) DEFAULT NULL, vallalkozo tinyint(1) DEFAULT NULL, nyilv_szam varchar(10) DEFAULT NULL, "
    "telephely varchar(3) DEFAULT NULL, belf_kod varchar(3) DEFAULT NULL, fad_kod varchar(3) DEFAULT NULL, "
    "eloleg_kod varchar(3) DEFAULT NULL, ajanl_kod varchar(3) DEFAULT NULL, deviz_kod varchar(3) DEFAULT NULL, "
    "alap_afa varchar(3) DEFAULT NULL, r_irszam varchar(4) DEFAULT NULL, r_varos varchar(45) DEFAULT NULL, "
    "r_kerulet varchar(8) DEFAULT NULL, r_cimnev varchar(45) DEFAULT NULL, r_jelleg varchar(20) DEFAULT NULL, "
    "r_hazszam varchar(20) DEFAULT NULL, r_epulet varchar(5) DEFAULT NULL, r_lepcsoha varchar(5) DEFAULT NULL, "
    "r_szint varchar(5) DEFAULT NULL, r_ajto varchar(5) DEFAULT NULL, ikon_x_h smallint(6) DEFAULT NULL, "
    "ikon_y_h smallint(6) DEFAULT NULL, kell_szigo tinyint(1) DEFAULT NULL, bsz_tsz smallint(6) DEFAULT NULL, "
    "fad_tsz smallint(6) DEFAULT NULL, aja_tsz smallint(6) DEFAULT NULL, elo_tsz smallint(6) DEFAULT NULL, "
    "dev_tsz smallint(6) DEFAULT NULL, szl_tsz smallint(6) DEFAULT NULL, gysz_tsz smallint(6) DEFAULT NULL, "
    "cegj_szam varchar(20) DEFAULT NULL, euadoszam varchar(13) DEFAULT NULL, dev_bank varchar(30) DEFAULT NULL, "
    "iban varchar(30) DEFAULT NULL, swift varchar(30) DEFAULT NULL, web varchar(40) DEFAULT NULL, "
    "mail varchar(40) DEFAULT NULL, mentesutv varchar(80) DEFAULT NULL, fadszoveg varchar(80) DEFAULT NULL, "
    "kellkedv tinyint(1) DEFAULT NULL, kell_kerek tinyint(1) DEFAULT NULL, graf_szaml tinyint(1) DEFAULT NULL, "
    "v_olvaso tinyint(1) DEFAULT NULL, nincs_min tinyint(1) DEFAULT NULL, szorzo double DEFAULT NULL, "
    "nullkulcs varchar(6) DEFAULT NULL, telefon varchar(20) DEFAULT NULL, atutszoveg longtext DEFAULT NULL, "
    "bank1 varchar(40) DEFAULT NULL, bank2 varchar(40) DEFAULT NULL, bank3 varchar(40) DEFAULT NULL, "
    "bank4 varchar(40) DEFAULT NULL, iban1 varchar(40) DEFAULT NULL, iban2 varchar(40) DEFAULT NULL, "
    "iban3 varchar(40) DEFAULT NULL, iban4 varchar(40) DEFAULT NULL, swift1 varchar(15) DEFAULT NULL, "
    "swift2 varchar(15) DEFAULT NULL, swift3 varchar(15) DEFAULT NULL, swift4 varchar(15) DEFAULT NULL, "
    "tnev varchar(50) DEFAULT NULL, tcim varchar(50) DEFAULT NULL, tvaros varchar(20) DEFAULT NULL, "
    "tirszam varchar(4) DEFAULT NULL, tnev1 varchar(50) DEFAULT NULL, telefonsza varchar(20) DEFAULT NULL, "
    "ugyintezo varchar(40) DEFAULT NULL);";

// szamoldmeg and formFile both break pages on this count and on each change of date, so any change
// to the rule has to be made in both.
constexpr int kLinesPerPage = 30;

// Cut to a column's width in characters, never inside a surrogate pair.
QString cut(const QString& text, int width)
{
    // Width counts UTF-16 units. If the cut would fall between a high and a low surrogate, one
    // unit less is kept: width 3 on "ab" followed by one surrogate-pair character keeps "ab".
    // Width 0 gives an empty string.
    if (text.size() <= width)
        return text;
    int n = width;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

class FormWriter {
public:
    // Each line is appended as UTF-8 and ended by LF alone; result returns the bytes written so
    // far.
    void line(const QString& text) { m_out += text.toUtf8() + '\n'; }
    void element(const QString& name, const QString& value)
    {
        line(QLatin1Char('<') + name + QLatin1Char('>') + content(value) + QStringLiteral("</") + name + QLatin1Char('>'));
    }
    void field(const QString& id, const QString& value)
    {
        // The id goes into the eazon attribute unescaped and only the value is escaped; the ids
        // built in this file hold only digits and letters.
        line(QStringLiteral("<mezo eazon=\"") + id + QStringLiteral("\">") + content(value) + QStringLiteral("</mezo>"));
    }
    QByteArray result() const { return m_out; }

private:
    // legacy data may hold characters that XML does not allow: they are left out
    static QString content(const QString& value) { return xmlAllowed(value).toHtmlEscaped(); }

    QByteArray m_out;
};

// Prefix of every field id on a page; lapfejeles and invoiceFields both build on it.
QString pageId(int page) { return QStringLiteral("0B") + shell::pad_with_zeros(page, 4); }

// The header fields of one page.
void lapfejeles(FormWriter& w, int page, const QString& date, const Taxpayer& taxpayer, const CashPlace& cash)
{
    // The page's date, in the form datumvagas makes, and the page number come first; the
    // taxpayer's and the cash place's data repeat on every page.
    const QString p = pageId(page);
    w.field(p + QStringLiteral("B001A"), datumvagas(date));
    w.field(p + QStringLiteral("B002A"), QString::number(page));
    w.field(p + QStringLiteral("B003A"), taxpayer.adoszam);
    w.field(p + QStringLiteral("B006A"), taxpayer.tulajdonos);
    w.field(p + QStringLiteral("B005A"), cash.tulajdonos);
    w.field(p + QStringLiteral("B007A"), cash.address.irszam);
    w.field(p + QStringLiteral("B008A"), cash.address.varos);
    const Address& a = cash.address;
    const QString parts[] = {a.cimnev, a.jelleg, a.hazszam, a.epulet, a.lepcsohaz, a.szint, a.ajto};
    // The seven address parts go to consecutive ids, with the number padded to two digits: i = 0
    // gives "B009A" and i = 6 gives "B015A".
    for (int i = 0; i < 7; ++i)
        w.field(p + QStringLiteral("B0%1A").arg(9 + i, 2, 10, QLatin1Char('0')), parts[i]);
}

void invoiceFields(FormWriter& w, int page, int line, const WorkRow& row)
{
    // The line number follows the page id and a 'C', and a suffix from AA to GA names each column
    // of the line.
    const QString id = pageId(page) + QLatin1Char('C') + shell::pad_with_zeros(line, 4);
    w.field(id + QStringLiteral("AA"), row.kodHosszu);
    // A row with storno text gets "MN" and that text in the next field; an empty storno gives
    // "NOR" and an empty field.
    w.field(id + QStringLiteral("BA"), row.storno.isEmpty() ? QStringLiteral("NOR") : QStringLiteral("MN"));
    w.field(id + QStringLiteral("CA"), row.storno);
    // beolvasas stored the two name parts joined by a space, so trimming drops the space left at
    // either end when a part is empty.
    w.field(id + QStringLiteral("DA"), row.avnev.trimmed());
    w.field(id + QStringLiteral("EA"), row.avirszam + QLatin1Char(' ') + row.rVaros + QLatin1Char(' ') + row.avcim);
    // Always HUF, because beolvasas has already multiplied foreign amounts by their rate.
    w.field(id + QStringLiteral("FA"), QStringLiteral("HUF"));
    w.field(id + QStringLiteral("GA"), grossText(row.szamlft, row.afaErtek));
}

} // namespace

void createTables()
{
    // Every statement runs in one transaction. The schema cache is cleared only after commit, so
    // tableInfo, which beolvasas uses for column widths, reads the new layout.
    db::Transaction t;
    // the work table holds only the last export's rows; the two address tables hold the user's
    db::Connection::exec(QStringLiteral("DROP TABLE IF EXISTS bizfej_work;"));
    db::Connection::exec(QString::fromLatin1(kBizfejWork));
    // Both address tables get the same column list; an existing table keeps the columns it already
    // has, even where they differ from this list.
    db::Connection::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS system_penzatv") + QString::fromLatin1(kSystemColumns));
    db::Connection::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS system_ptgszla") + QString::fromLatin1(kSystemColumns));
    t.commit();
    db::Connection::clearSchemaCache();
}

QStringList missingTables()
{
    QStringList missing;
    // A table counts as missing when tableInfo throws db::Error for it. The names come back in
    // this order, and an empty list means all three can be read.
    for (const char* table : {"system_ptgszla", "system_penzatv", "bizfej_work"}) {
        try {
            db::Connection::tableInfo(QLatin1String(table));
        } catch (const db::Error&) {
            missing << QLatin1String(table);
        }
    }
    return missing;
}

PaymentFilter paymentFilterFromChoice(const QString& choice)
{
    // The checks run in order: "Nem" at the start means any payment mode, "K" means cash, and
    // anything else, the empty text included, means transfer.
    if (choice.left(3) == QLatin1String("Nem"))
        return PaymentFilter::Any;
    if (choice.left(1) == QLatin1String("K"))
        return PaymentFilter::Cash;
    return PaymentFilter::Transfer;
}

bool invoiceSelected(PaymentFilter filter, const QString& start, const QString& end, const QString& dateText,
                     const QString& paymentMode)
{
    // Dates are compared as text, so start, end and dateText must share one zero-padded format. An
    // empty dateText, from an invalid date, sorts before any non-empty start and is left out.
    if (!(start <= dateText && dateText <= end))
        return false;
    switch (filter) {
    case PaymentFilter::Any: return true;
    // Cash is a mode starting with "K", and transfer is one whose characters 2 to 4 are "tut"; a
    // mode that matches neither is taken only by Any.
    case PaymentFilter::Cash: return paymentMode.left(1) == QLatin1String("K");
    case PaymentFilter::Transfer: return paymentMode.mid(1, 3) == QLatin1String("tut");
    }
    return false;
}

int beolvasas(const QString& start, const QString& end, PaymentFilter filter,
              const std::function<void(const QString&)>& progress)
{
    const db::TableInfo& work = db::Connection::tableInfo(QStringLiteral("bizfej_work"));
    // Cuts a text to the width the work table's info reports for the column; a column that is not
    // found, or has width 0, leaves the text whole.
    auto fit = [&work](const char* column, const QString& text) {
        const int c = work.columnIndex(QLatin1String(column));
        const int width = c >= 0 ? work.columns.at(c).width : 0;
        return width > 0 ? cut(text, width) : text;
    };

    int written = 0;
    db::Transaction t;
    // The table is emptied first, so it holds only this run's rows; the deletion and every insert
    // are committed together at the end.
    db::Connection::exec(QStringLiteral("DELETE FROM bizfej_work;"));
    PreparedQuery insert(QStringLiteral(
        "INSERT INTO bizfej_work (kod, datumkod, datum, avkod, devizakod, arfolyam, kod_hosszu, storno, szamlft, "
        "afa_ertek, avnev, avirszam, avcim, r_varos, egyedivevo, potl_nkell, f_kod, szuro) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)"));
    // Both tables are read in turn with the same query. Domestic rows are inserted before
    // foreign-currency ones, but workRows sorts by date and code rather than by this order.
    for (const char* table : {"mszkifej", "mszkifej_deviza"}) {
        const QString name = QLatin1String(table);
        // the period narrows the rows in the database already, for a date stored as "yyyy-mm-dd"
        // or as "yyyy.mm.dd" (a time may follow), compared as text ("+" drops the column's
        // numeric affinity); the filter below decides
        PreparedQuery headers(QStringLiteral("SELECT KOD, DATUM, FIZMOD, AVKOD, devizakod, arfolyam, kod_hosszu, STORNO, "
                                             "SZAMLFT, AFA_ERTEK, AVNEV1, AVNEV2, AVIRSZAM, AVCIM, r_varos, AVVAROS FROM %1 "
                                             "WHERE +DATUM BETWEEN ? AND ? OR +DATUM BETWEEN ? AND ? ORDER BY rowid")
                                  .arg(db::Connection::quoted(name)));
        const auto iso = [](QString text) { return text.replace(QLatin1Char('.'), QLatin1Char('-')); };
        // "~" sorts after digits, space and 'T', so on the last day a stored value followed by a
        // time still falls inside the range. The first range uses dashes and the second keeps the
        // period as given.
        headers.run({iso(start), iso(end) + QLatin1Char('~'), start, end + QLatin1Char('~')});
        while (headers.next()) {
            const QueryRow header = headers.row();
            const QDate date = header.date("DATUM");
            const QString d = date.isValid() ? ui::dateText(date) : QString();
            // invoiceSelected makes the final choice on the date as ui::dateText writes it; a
            // header whose date cannot be read gets an empty text here.
            if (!invoiceSelected(filter, start, end, d, header.text("FIZMOD")))
                continue;
            const QString kod = header.text("KOD");
            // Called once for each selected header, before its row is inserted, with the table
            // name and the code.
            if (progress)
                progress(name + QLatin1Char(' ') + kod);
            QString currency = header.text("devizakod");
            if (currency.isEmpty())
                currency = QStringLiteral("HUF");
            const QVariant rateValue = header.value("arfolyam");
            const double rate = rateValue.toDouble();
            double net = header.number("SZAMLFT");
            double vat = header.number("AFA_ERTEK");
            // A rate of 0 or 1 leaves the amounts as they are; any other rate multiplies both, so
            // net 100 and VAT 27 at rate 380 become 38000 and 10260.
            if (rate != 0 && rate != 1) {
                net *= rate;
                vat *= rate;
            }
            // the structured town is filled only by imported data; the invoice's own town otherwise
            QString town = header.text("r_varos");
            if (town.trimmed().isEmpty())
                town = header.text("AVVAROS");
            // datumkod is the date text followed by the code, which workRows sorts by. A null rate
            // is stored as NULL rather than 0, and the two name parts are joined by a space.
            insert.run({fit("kod", kod), fit("datumkod", d + kod), date.isValid() ? QVariant(date) : QVariant(),
                        fit("avkod", header.text("AVKOD")), fit("devizakod", currency),
                        rateValue.isNull() ? QVariant() : QVariant(rate), fit("kod_hosszu", header.text("kod_hosszu")),
                        fit("storno", header.text("STORNO")), net, vat,
                        fit("avnev", header.text("AVNEV1") + QLatin1Char(' ') + header.text("AVNEV2")),
                        fit("avirszam", header.text("AVIRSZAM")), fit("avcim", header.text("AVCIM")),
                        fit("r_varos", town)});
            // Counts inserted rows across both tables; the total is returned after the commit.
            ++written;
        }
    }
    t.commit();
    return written;
}

QVector<WorkRow> workRows()
{
    QVector<WorkRow> rows;
    // Sorted by datumkod, the date text then the code, as text, with rowid breaking ties; formFile
    // relies on the rows of one date being next to each other.
    PreparedQuery work(QStringLiteral("SELECT datum, kod_hosszu, storno, avnev, avirszam, r_varos, avcim, szamlft, "
                                      "afa_ertek FROM bizfej_work ORDER BY datumkod, rowid"));
    work.run({});
    while (work.next()) {
        const QueryRow row = work.row();
        WorkRow r;
        const QDate d = row.date("datum");
        // An invalid date gives an empty text, which formFile treats as a date group of its own.
        r.date = d.isValid() ? ui::dateText(d) : QString();
        r.kodHosszu = row.text("kod_hosszu");
        r.storno = row.text("storno");
        r.avnev = row.text("avnev");
        r.avirszam = row.text("avirszam");
        r.rVaros = row.text("r_varos");
        r.avcim = row.text("avcim");
        r.szamlft = row.number("szamlft");
        r.afaErtek = row.number("afa_ertek");
        rows.append(r);
    }
    return rows;
}

int szamoldmeg(const QVector<WorkRow>& rows)
{
    if (rows.isEmpty())
        return 1;
    int pages = 1;
    int onPage = 0;
    QString date = rows.first().date;
    for (const WorkRow& r : rows) {
        // A new page starts at each change of date and whenever the current page already holds
        // thirty rows. With 31 rows on one date the loop ends at pages = 2, and 3 is returned.
        if (r.date != date || onPage == kLinesPerPage) {
            ++pages;
            onPage = 0;
            date = r.date;
        }
        ++onPage;
    }
    return pages + 1;
}

QString datumvagas(const QString& dateText)
{
    // Keeps characters 0–3, 5–6 and 8–9 and drops the separators, so "yyyy.mm.dd" and "yyyy-mm-dd"
    // both give "yyyymmdd".
    return dateText.mid(0, 4) + dateText.mid(5, 2) + dateText.mid(8, 2);
}

QString grossText(double szamlft, double afaErtek)
{
    // rounded to micro-forints first so that a sum like 50799.99999999 is not cut to 50799
    const double gross = std::round((szamlft + afaErtek) * 1e6) / 1e6;
    // After rounding, the value is truncated toward zero rather than rounded: 100.7 + 27.2 gives
    // "127", and -127.9 gives "-127".
    return QString::number(static_cast<qint64>(std::trunc(gross)));
}

QByteArray formFile(const Taxpayer& taxpayer, const Mailing& mailing, const CashPlace& cash, const QString& start,
                    const QString& end, const QVector<WorkRow>& rows)
{
    FormWriter w;
    w.line(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));
    w.line(QStringLiteral("<nyomtatvanyok xmlns=\"http://www.apeh.hu/abev/nyomtatvanyok/2005/01\">"));
    w.line(QStringLiteral("<nyomtatvany>"));
    w.line(QStringLiteral("<nyomtatvanyinformacio>"));
    w.element(QStringLiteral("nyomtatvanyazonosito"), QStringLiteral("PTGSZLAH"));
    w.element(QStringLiteral("nyomtatvanyverzio"), QStringLiteral("2.0"));
    w.line(QStringLiteral("<adozo>"));
    w.element(QStringLiteral("nev"), taxpayer.tulajdonos.trimmed() + QLatin1Char(' ') + taxpayer.tulajdon1.trimmed());
    w.element(QStringLiteral("adoszam"), taxpayer.adoszam);
    w.line(QStringLiteral("</adozo>"));
    w.line(QStringLiteral("<idoszak>"));
    w.element(QStringLiteral("tol"), datumvagas(start));
    w.element(QStringLiteral("ig"), datumvagas(end));
    w.line(QStringLiteral("</idoszak>"));
    w.line(QStringLiteral("</nyomtatvanyinformacio>"));
    w.line(QStringLiteral("<mezok>"));

    // Cover fields are numbered with three digits, so n = 7 gives "0A0001C007A". Numbers 2 and 3
    // are never written, and 5, 6, 16 and 17 are written empty.
    auto cover = [&w](int n, const QString& value) {
        w.field(QStringLiteral("0A0001C%1A").arg(n, 3, 10, QLatin1Char('0')), value);
    };
    cover(1, taxpayer.adoszam);
    cover(4, taxpayer.tulajdonos);
    cover(5, QString());
    cover(6, QString());
    cover(7, taxpayer.seat.irszam);
    cover(8, taxpayer.seat.varos);
    const Address& s = taxpayer.seat;
    const QString seat[] = {s.cimnev, s.jelleg, s.hazszam, s.epulet, s.lepcsohaz, s.szint, s.ajto};
    for (int i = 0; i < 7; ++i)
        cover(9 + i, seat[i]);
    cover(16, QString());
    cover(17, QString());
    const Address& m = mailing.address;
    cover(18, m.irszam);
    cover(19, m.varos);
    const QString mail[] = {m.cimnev, m.jelleg, m.hazszam, m.epulet, m.lepcsohaz, m.szint, m.ajto};
    for (int i = 0; i < 7; ++i)
        cover(20 + i, mail[i]);
    cover(27, mailing.ugyintezo);
    cover(28, mailing.telefon);
    w.field(QStringLiteral("0A0001D001A"), datumvagas(start));
    w.field(QStringLiteral("0A0001D002A"), datumvagas(end));
    // The page count from szamoldmeg goes on the cover before any page is written.
    w.field(QStringLiteral("0A0001D005A"), QString::number(szamoldmeg(rows)));

    // without invoices the one page carries the first day of the period
    int page = 1;
    int line = 0;
    // When there are rows, the first page takes the first row's date; lines are numbered from 1
    // within each page.
    QString date = rows.isEmpty() ? start : rows.first().date;
    lapfejeles(w, page, date, taxpayer, cash);
    for (const WorkRow& r : rows) {
        // A change of date opens a new page and resets the line count, so the full-page check that
        // follows cannot fire for the same row.
        if (r.date != date) {
            ++page;
            date = r.date;
            lapfejeles(w, page, date, taxpayer, cash);
            line = 0;
        }
        if (line == kLinesPerPage) {
            ++page;
            lapfejeles(w, page, date, taxpayer, cash);
            line = 0;
        }
        ++line;
        invoiceFields(w, page, line, r);
    }

    w.line(QStringLiteral("</mezok>"));
    w.line(QStringLiteral("</nyomtatvany>"));
    w.line(QStringLiteral("</nyomtatvanyok>"));
    // The UTF-8 bytes are returned to the caller; nothing is written to disk here.
    return w.result();
}

} // namespace taxreport::ptgszlah
