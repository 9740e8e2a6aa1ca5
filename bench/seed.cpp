// seed DIR --invoices N: a working directory laid out like the installation, with a large database.

#include "commands.h"

#include "db/connection.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Invoices are spread over kYears consecutive years starting at kFirstYear; the system row's AKTEV
// is the last of them.
constexpr int kFirstYear = 2022;
constexpr int kYears = 3;
// The code's letter is i / 10000 and its digits are i % 10000, so this is the largest count whose
// letter stays within A to Z (Z9999).
constexpr int kMaxProducts = 26 * 10000 - 1;   // A0001 ... Z9999

// Every pick from these pools comes from one seeded generator, so the same arguments reproduce the
// same database.
const char* const kSurnames[] = {
    "Nagy", "Kovács", "Tóth", "Szabó", "Horváth", "Varga", "Kiss", "Molnár", "Németh", "Farkas",
    "Balogh", "Papp", "Takács", "Juhász", "Lakatos", "Mészáros", "Oláh", "Simon", "Rácz", "Fekete",
    "Szilágyi", "Török", "Fehér", "Balázs", "Gál", "Kis", "Szűcs", "Kocsis", "Pintér", "Fodor",
    "Szalai", "Sipos", "Magyar", "Lukács", "Gulyás", "Bíró", "Király", "Katona", "László", "Jakab"};
const char* const kGivenNames[] = {
    "László", "István", "József", "János", "Zoltán", "Sándor", "Gábor", "Ferenc", "Attila", "Péter",
    "Tamás", "Zsolt", "Mária", "Erzsébet", "Katalin", "Éva", "Ilona", "Anna", "Zsuzsanna", "Judit",
    "Ágnes", "Krisztina", "Andrea", "Tímea"};
const char* const kTrades[] = {
    "Építőipari", "Kereskedelmi", "Szolgáltató", "Fémipari", "Agrár", "Bútoripari", "Faipari", "Autójavító",
    "Informatikai", "Nyomdaipari", "Élelmiszer", "Szállítmányozási", "Villamossági", "Kertészeti",
    "Vendéglátó", "Gépészeti", "Üvegező", "Festő"};
// Repeated entries weight the picks: the first form is drawn 3 times in 7, and in kStreetKinds
// "utca" is drawn 3 times in 7.
const char* const kCompanyForms[] = {"Kft.", "Kft.", "Kft.", "Bt.", "Bt.", "Zrt.", "Kkt."};
const char* const kStreets[] = {
    "Petőfi Sándor", "Kossuth Lajos", "Rákóczi", "Ady Endre", "Arany János", "Dózsa György", "Széchenyi",
    "József Attila", "Táncsics", "Bem József", "Jókai Mór", "Deák Ferenc", "Hunyadi", "Vörösmarty",
    "Béke", "Fő", "Kert", "Rózsa", "Szabadság", "Tavasz", "Malom", "Ipar", "Vasút", "Határ"};
const char* const kStreetKinds[] = {"utca", "utca", "utca", "út", "tér", "köz", "sor"};
// Used as the last part of a generated tax number.
const char* const kCounties[] = {"02", "03", "05", "07", "09", "13", "15", "19", "20", "41", "42", "43", "44"};

// A kind gives its products' name stem, unit, VAT percentage as text and the inclusive net price
// range. A VAT of 0, 5 or 18 gets its own bucket in rateIndex, and any other value goes to the
// last bucket.
struct ProductKind {
    const char* name;
    const char* unit;
    const char* vat;
    int minPrice;
    int maxPrice;
};

const ProductKind kProductKinds[] = {
    {"Csavar", "Darab", "27", 15, 180},
    {"Anya csavar", "Darab", "27", 10, 120},
    {"Tipli", "Darab", "27", 8, 90},
    {"Csempe", "Darab", "27", 450, 4200},
    {"Laminált padló", "Darab", "27", 3500, 9800},
    {"Festék", "Darab", "27", 2800, 24000},
    {"Vezeték", "Méter", "27", 120, 1400},
    {"Cső", "Méter", "27", 600, 5200},
    {"Cement", "Kilogramm", "27", 60, 180},
    {"Szeg", "Kilogramm", "27", 900, 2600},
    {"Fűtésszerelés munkadíj", "Óra", "27", 6500, 14000},
    {"Villanyszerelés munkadíj", "Óra", "27", 7000, 15000},
    {"Tanácsadás", "Óra", "27", 9000, 30000},
    {"Kenyér", "Darab", "18", 450, 1200},
    {"Tej", "Liter", "18", 320, 690},
    {"Sertéshús", "Kilogramm", "5", 1900, 3900},
    {"Tojás", "Darab", "5", 55, 120},
    {"Könyv", "Darab", "5", 2500, 9900},
    {"Gyógyszer", "Doboz", "5", 900, 6500},
    {"Oktatás", "Óra", "0", 5000, 18000},
};
const char* const kVariants[] = {
    "fehér", "fekete", "szürke", "horganyzott", "prémium", "gazdaságos", "kicsi", "nagy", "extra", "normál"};

// The header fields an invoice copies from its customer, kept in memory so that makeInvoices never
// reads them back. transferDays stays 0 unless the customer pays by transfer, which makes the due
// date equal to the invoice date.
struct Customer {
    QString code, name, postcode, town, address, street, streetKind, houseNumber, taxNumber, payment;
    int transferDays = 0;
};

// price is a net forint price in whole units; foreign invoices divide it and cost by the invoice's
// rate.
struct Product {
    QString code, name, vat, unit;
    double price = 0;
    double cost = 0;
};

// Own range reduction over mt19937, so that the data is the same with every standard library.
class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    // Inclusive at both ends, reducing the engine's output modulo the range size: between(1, 3)
    // yields 1, 2 or 3.
    int between(int lo, int hi) { return lo + int(m_engine() % unsigned(hi - lo + 1)); }
    // True for draws 0 to percent - 1, so chance(75) holds for 75 of the 100 values.
    bool chance(int percent) { return between(0, 99) < percent; }
    // Both overloads need a non-empty list. runSeed requires at least one customer and one
    // product, and makeCustomers adds a town when the register is empty.
    template <typename T, std::size_t N>
    const T& pick(const T (&list)[N]) { return list[between(0, int(N) - 1)]; }
    template <typename T>
    const T& pick(const std::vector<T>& list) { return list[between(0, int(list.size()) - 1)]; }

private:
    std::mt19937 m_engine;
};

QString str(const char* s)
{
    return QString::fromUtf8(s);
}

QString iso(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

double round2(double v)
{
    // Rounds to two decimals: 3.14159 becomes 314.159, which rounds to 314 and gives 3.14.
    return std::round(v * 100.0) / 100.0;
}

// One prepared INSERT with its placeholders, bound positionally per row.
class Inserter {
public:
    // Builds "INSERT INTO t (a,b) VALUES (?,?)" and prepares it once for all rows. A failed
    // prepare throws db::Error holding the SQL and the driver's message.
    Inserter(const QString& table, const QStringList& columns)
        : m_query(db::Connection::database()), m_columns(columns.size())
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!m_query.prepare(m_sql))
            throw db::Error(m_sql + QLatin1Char('\n') + m_query.lastError().text());
    }

    // A row whose value count differs from the column count throws at once. Values are bound by
    // position, so they must follow the constructor's column order.
    void insert(const QVariantList& values)
    {
        if (values.size() != m_columns)
            throw db::Error(QStringLiteral("%1 values for %2 columns: %3").arg(values.size()).arg(m_columns).arg(m_sql));
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw db::Error(m_sql + QLatin1Char('\n') + m_query.lastError().text());
        // Counts only rows that executed, because a failed exec has already thrown.
        ++m_rows;
    }

    int rows() const { return m_rows; }

private:
    QSqlQuery m_query;
    int m_columns;
    QString m_sql;
    int m_rows = 0;
};

} // namespace

namespace bench {

bool runSqlite(const QString& database, const QString& script)
{
    QProcess p;
    // The script is fed on stdin. With -bail, sqlite3 stops at the first failing statement and
    // exits non-zero; that is reported as false, together with sqlite3's stderr.
    p.setStandardInputFile(script);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed on %s: %s\n", qPrintable(script), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Mirrors the dist tree into the working directory, creating subdirectories as they come.
// schema.sql and seed.sql are skipped because runSeed runs them into the database instead.
bool copyDist(const QString& to)
{
    const QDir from(bench::distDir());
    QDirIterator it(from.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = from.relativeFilePath(it.filePath());
        if (rel == QLatin1String("schema.sql") || rel == QLatin1String("seed.sql"))
            continue;
        const QString target = to + QLatin1Char('/') + rel;
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
            continue;
        }
        // QFile::copy does not overwrite an existing file, so the target is removed first.
        QFile::remove(target);
        if (!QFile::copy(it.filePath(), target)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(it.filePath()));
            return false;
        }
    }
    return true;
}

} // namespace bench

namespace {

using bench::copyDist;
using bench::runSqlite;

QString taxNumber(Random& rnd)
{
    // Three dash-separated parts: an eight-digit number, a digit from 1 to 3 and a county code
    // from kCounties.
    return QStringLiteral("%1-%2-%3")
        .arg(rnd.between(10000000, 29999999))
        .arg(rnd.between(1, 3))
        .arg(str(rnd.pick(kCounties)));
}

std::vector<Customer> makeCustomers(int count, Random& rnd)
{
    // postcodes and towns from the shipped town register
    std::vector<std::pair<QString, QString>> towns;
    // Towns are read in id order, so the picks, and with them the whole seed, come out the same on
    // every run over the same register.
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT KOD, NEV FROM varosok ORDER BY id"));
    while (q.next())
        towns.emplace_back(q.value(0).toString(), q.value(1).toString());
    // Keeps pick from indexing an empty vector when the town register has no rows.
    if (towns.empty())
        towns.emplace_back(QStringLiteral("1011"), QStringLiteral("Budapest"));

    Inserter ins(QStringLiteral("ugyfelek"),
                 {"KOD", "NEV1", "NEV2", "IRSZAM", "VAROS", "CIM", "r_irszam", "r_varos", "r_cimnev", "r_jelleg",
                  "r_hazszam", "TELEFON", "ADOSZAM", "FIZMOD", "BANK", "ATUT_HAT", "SZURO"});
    std::vector<Customer> list;
    list.reserve(count);
    for (int i = 1; i <= count; ++i) {
        Customer c;
        // five digits; past 99999 the code grows as the program's own numbering would (100000)
        c.code = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        // Three in four customers are companies. Only companies get a trade name, a tax number and
        // a bank account; private persons get a surname and given name and leave both fields
        // empty.
        const bool company = rnd.chance(75);
        if (company)
            c.name = QStringLiteral("%1 %2 %3").arg(str(rnd.pick(kSurnames)), str(rnd.pick(kTrades)), str(rnd.pick(kCompanyForms)));
        else
            c.name = QStringLiteral("%1 %2").arg(str(rnd.pick(kSurnames)), str(rnd.pick(kGivenNames)));
        const auto& town = rnd.pick(towns);
        c.postcode = town.first;
        c.town = town.second;
        c.street = str(rnd.pick(kStreets));
        c.streetKind = str(rnd.pick(kStreetKinds));
        c.houseNumber = QString::number(rnd.between(1, 120));
        c.address = QStringLiteral("%1 %2 %3.").arg(c.street, c.streetKind, c.houseNumber);
        c.taxNumber = company ? taxNumber(rnd) : QString();
        // One draw decides the payment. A company that draws below 70 pays by transfer. Any other
        // draw below 85 gets the first of the other two methods and the rest get the second, so
        // private persons split 85 to 15.
        const int pay = rnd.between(0, 99);
        if (company && pay < 70) {
            c.payment = QStringLiteral("Átutalás");
            // 15 appears twice, so half of the transfer customers get 15 days and a quarter each
            // get 8 or 30.
            c.transferDays = rnd.pick({8, 15, 15, 30});
        } else {
            c.payment = pay < 85 ? QStringLiteral("Készpénz") : QStringLiteral("Bankkártya");
        }
        const QString bank = company ? QStringLiteral("%1-%2-00000000").arg(rnd.between(10000000, 19999999)).arg(rnd.between(10000000, 99999999))
                                     : QString();
        const QString phone = QStringLiteral("06-%1-%2").arg(rnd.between(20, 70)).arg(rnd.between(1000000, 9999999));
        // The 17 values follow the Inserter's column order. The postcode, town and street parts
        // fill both the combined address columns and the r_ columns; SZURO is 0.
        ins.insert({c.code, c.name, QString(), c.postcode, c.town, c.address, c.postcode, c.town, c.street, c.streetKind,
                    c.houseNumber, phone, c.taxNumber, c.payment, bank, c.transferDays, 0});
        list.push_back(c);
    }
    return list;
}

std::vector<Product> makeProducts(int count, Random& rnd)
{
    Inserter ins(QStringLiteral("cikktorzs"),
                 {"KOD", "NEV", "SZURO", "AFA", "KESZLET", "BESZAR", "ELADAR", "MEGYSEG", "BRUTTO_ELADAR", "VONALKOD"});
    std::vector<Product> list;
    list.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const ProductKind& kind = rnd.pick(kProductKinds);
        Product p;
        // five characters as the column holds them: a letter for each block of 10 000 and four
        // digits (A0001 ... A9999, B0000 ... K0000 for 100 000), so that every code stays unique
        p.code = QChar(QLatin1Char('A').unicode() + i / 10000) + QStringLiteral("%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        p.name = QStringLiteral("%1 %2 %3").arg(str(kind.name), str(rnd.pick(kVariants))).arg(rnd.between(1, 99));
        p.vat = str(kind.vat);
        p.unit = str(kind.unit);
        // A whole-forint net price within the kind's range; the cost is 55 to 85 percent of it,
        // rounded to whole forints.
        p.price = rnd.between(kind.minPrice, kind.maxPrice);
        p.cost = std::round(p.price * rnd.between(55, 85) / 100.0);
        // A price of 1000 with VAT "27" gives round(1000 * 127 / 100) = 1270.
        const double gross = std::round(p.price * (100 + p.vat.toInt()) / 100.0);
        // "599", nine random digits and the last digit of i: thirteen characters in all.
        const QString barcode = QStringLiteral("599%1").arg(rnd.between(100000000, 999999999)) + QString::number(i % 10);
        ins.insert({p.code, p.name, 0, p.vat, 1.0, p.cost, p.price, p.unit, gross, barcode});
        list.push_back(p);
    }
    return list;
}

void makeSystemRow()
{
    Inserter ins(QStringLiteral("system"),
                 {"AKTEV", "TULAJDONOS", "ADOSZAM", "CIM", "BANK", "VAROS", "IRSZAM", "PELDANYSZ", "telefon", "email",
                  "euadoszam", "R_irszam", "r_varos", "r_cimnev", "r_jelleg", "r_hazszam"});
    // AKTEV is the last seeded year. The values follow the column order above, and PELDANYSZ is 2.
    ins.insert({QString::number(kFirstYear + kYears - 1), QStringLiteral("Minta Kereskedelmi és Szolgáltató Kft."),
                QStringLiteral("12345678-2-41"), QStringLiteral("Fő utca 12."), QStringLiteral("11711041-20012345-00000000"),
                QStringLiteral("Budapest"), QStringLiteral("1011"), 2, QStringLiteral("06-1-2345678"),
                QStringLiteral("szamla@minta.hu"), QStringLiteral("HU12345678"), QStringLiteral("1011"),
                QStringLiteral("Budapest"), QStringLiteral("Fő"), QStringLiteral("utca"), QStringLiteral("12")});
}

// Maps a VAT percentage to its slot in the per-rate header columns, ordered 0, 5, 18, 27. Any
// other rate, 27 included, lands in slot 3.
int rateIndex(int vat)
{
    switch (vat) {
    case 0: return 0;
    case 5: return 1;
    case 18: return 2;
    default: return 3;
    }
}

double quantityFor(const Product& p, Random& rnd)
{
    // Hours come in half-hour steps from 0.5 to 8, and kilograms, metres and litres in halves from
    // 0.5 to 50. Any other unit takes a whole number from 1 to 20.
    if (p.unit == QStringLiteral("Óra"))
        return rnd.between(1, 16) / 2.0;
    if (p.unit == QLatin1String("Kilogramm") || p.unit == QStringLiteral("Méter") || p.unit == QLatin1String("Liter"))
        return rnd.between(1, 100) / 2.0;
    return rnd.between(1, 20);
}

struct InvoiceCounts {
    int invoices = 0;
    int items = 0;
};

// Invoices of one series, spread evenly over the years and numbered per year.
// Foreign-currency invoices carry EUR prices at the year's rate; amounts are rounded to cents there
// and to whole forints in the forint series.
InvoiceCounts makeInvoices(int count, bool foreign, const std::vector<Customer>& customers,
                           const std::vector<Product>& products, Random& rnd)
{
    const QStringList headerColumns{
        "KOD", "kod_hosszu", "AVKOD", "AVNEV1", "AVNEV2", "AVCIM", "AVIRSZAM", "AVVAROS", "AVADOSZAM", "r_irszam",
        "r_varos", "r_cimnev", "r_jelleg", "r_hazszam", "FIZMOD", "DATUM", "TELJ_DAT", "FIZ_HAT", "SZAMLFT", "AFA_ERTEK",
        "MINDOSSZESEN", "ALAP0", "ALAP5", "ALAP18", "ALAP27", "afa0", "afa5", "afa18", "afa27", "ossz0", "ossz5",
        "ossz18", "ossz27", "LEZARVA"};
    const QStringList foreignColumns{"DEVIZAKOD", "ARFOLYAM", "brutto_ertek", "szamlft_ft", "afa_ertek_ft", "brutto_ertek_ft"};
    const QStringList itemColumns{"KOD", "NEV", "AVKOD", "KESZLET", "BESZAR", "EGYSEGAR", "AFA", "DATUM", "MEGYSEG",
                                  "CIKKSZAM", "AFAERTEK", "ertek", "brutto_ertek"};
    Inserter headers(foreign ? QStringLiteral("mszkifej_deviza") : QStringLiteral("mszkifej"),
                     foreign ? headerColumns + foreignColumns : headerColumns);
    Inserter items(foreign ? QStringLiteral("mktet_deviza") : QStringLiteral("mktet"), itemColumns);
    const QString suffix = foreign ? QStringLiteral("/DEV") : QStringLiteral("/BSZ");

    for (int y = 0; y < kYears; ++y) {
        const int year = kFirstYear + y;
        // The remainder goes to the earliest years: 10 invoices over 3 years give 4, 3 and 3.
        const int inYear = count / kYears + (y < count % kYears ? 1 : 0);
        const QDate jan1(year, 1, 1);
        const int days = jan1.daysInYear();
        const double yearRate = 385.0 + 5.0 * y;
        for (int k = 0; k < inYear; ++k) {
            // Numbered from 1 within each year and zero-padded to five digits, so the seventh
            // invoice of a year ends in "-00007".
            const QString kod = QStringLiteral("%1-%2").arg(year).arg(k + 1, 5, 10, QLatin1Char('0'));
            // Spreads the invoices evenly from the first day of the year. With 4 invoices in a
            // 365-day year, k = 0 to 3 give offsets of 0, 91, 182 and 273 days.
            const QDate date = jan1.addDays(qint64(k) * (days - 1) / std::max(1, inYear));
            // Delivery falls 0 to 3 days before the invoice date, but never before the first day
            // of the year.
            const QDate delivery = std::max(jan1, date.addDays(-rnd.between(0, 3)));
            const Customer& c = rnd.pick(customers);
            const QDate due = date.addDays(c.transferDays);
            // The year's base rate plus a random -6.00 to +6.00, rounded to cents; in the second
            // year the rate lies between 384.00 and 396.00. Forint invoices use 1.
            const double rate = foreign ? round2(yearRate + rnd.between(-600, 600) / 100.0) : 1.0;
            // the last few invoices of the latest year are still open
            const bool closed = y < kYears - 1 || k < inYear - std::max(1, inYear / 50);

            double base[4] = {}, vat[4] = {};
            const int itemCount = rnd.between(1, 10);
            for (int n = 0; n < itemCount; ++n) {
                const Product& p = rnd.pick(products);
                const int pct = p.vat.toInt();
                const double qty = quantityFor(p, rnd);
                double price, cost, net, tax;
                if (foreign) {
                    // Unit price and cost are converted and rounded to cents before the
                    // multiplication, so the net is the quantity times the converted price,
                    // rounded to cents again.
                    price = round2(p.price / rate);
                    cost = round2(p.cost / rate);
                    net = round2(qty * price);
                    tax = round2(net * pct / 100.0);
                } else {
                    price = p.price;
                    cost = p.cost;
                    net = std::round(qty * price);
                    tax = std::round(net * pct / 100.0);
                }
                // Sums each item's net and VAT into its rate's slot for the header's per-rate
                // columns.
                base[rateIndex(pct)] += net;
                vat[rateIndex(pct)] += tax;
                // Foreign items store their dates as yyyy.MM.dd, while forint items and every
                // header use ISO dates.
                const QString itemDate = foreign ? date.toString(QStringLiteral("yyyy.MM.dd")) : iso(date);
                items.insert({kod, p.name, c.code, qty, cost, price, double(pct), itemDate, p.unit, p.code, tax, net, net + tax});
            }
            // Re-rounds the sums to cents to drop floating-point residue from the additions;
            // forint amounts are whole already.
            for (int r = 0; r < 4; ++r) {
                base[r] = round2(base[r]);
                vat[r] = round2(vat[r]);
            }
            const double net = round2(base[0] + base[1] + base[2] + base[3]);
            const double tax = round2(vat[0] + vat[1] + vat[2] + vat[3]);
            const double gross = round2(net + tax);
            // In headerColumns order: kod plus the series suffix fills kod_hosszu, the customer's
            // fields are copied, each ossz column is its rate's base plus VAT, and LEZARVA is "L"
            // only when closed.
            QVariantList row{kod, kod + suffix, c.code, c.name, QString(), c.address, c.postcode, c.town, c.taxNumber,
                             c.postcode, c.town, c.street, c.streetKind, c.houseNumber, c.payment, iso(date),
                             iso(delivery), iso(due), net, tax, gross, base[0], base[1], base[2], base[3],
                             vat[0], vat[1], vat[2], vat[3], round2(base[0] + vat[0]), round2(base[1] + vat[1]),
                             round2(base[2] + vat[2]), round2(base[3] + vat[3]),
                             closed ? QStringLiteral("L") : QString()};
            // Foreign headers append the six foreignColumns: the currency, the rate, the gross
            // amount, and then the net, VAT and gross converted back to whole forints.
            if (foreign)
                row << QStringLiteral("EUR") << rate << gross << std::round(net * rate) << std::round(tax * rate)
                    << std::round(gross * rate);
            headers.insert(row);
        }
    }
    return {headers.rows(), items.rows()};
}

int runSeed(const QStringList& args)
{
    QString dir;
    // invoices starts at -1, so leaving out --invoices fails the usage check while an explicit 0
    // is accepted.
    int invoices = -1, customers = 5000, products = 2000;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        int* target = a == QLatin1String("--invoices")    ? &invoices
                    : a == QLatin1String("--customers")   ? &customers
                    : a == QLatin1String("--products")    ? &products
                                                          : nullptr;
        if (target) {
            bool ok = false;
            *target = i + 1 < args.size() ? args.at(++i).toInt(&ok) : 0;
            if (!ok || *target < 0) {
                std::fprintf(stderr, "seed: %s needs a number\n", qPrintable(a));
                return 2;
            }
        } else if (dir.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            dir = a;
        } else {
            std::fprintf(stderr, "seed: unexpected argument %s\n", qPrintable(a));
            return 2;
        }
    }
    if (products > kMaxProducts) {
        std::fprintf(stderr, "seed: at most %d products fit the five-character product code\n", kMaxProducts);
        return 2;
    }
    if (dir.isEmpty() || invoices < 0 || customers < 1 || products < 1) {
        std::fprintf(stderr, "usage: szamlazo-bench seed DIR --invoices N [--customers 5000] [--products 2000]\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    const QString root = QDir(dir).absolutePath();
    const QString database = root + QLatin1Char('/') + QString::fromLatin1(bench::kDatabase);
    // Seeding refuses a directory that already has a database, so a rerun never adds to an earlier
    // seed.
    if (QFileInfo::exists(database)) {
        std::fprintf(stderr, "seed: %s already exists; choose an empty directory\n", qPrintable(database));
        return 1;
    }
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "seed: cannot create %s\n", qPrintable(root));
        return 1;
    }
    // The order matters: the dist files are copied first, then schema.sql creates the tables and
    // seed.sql runs on them before any rows are generated.
    if (!copyDist(root) || !runSqlite(database, bench::distDir() + QStringLiteral("/schema.sql"))
        || !runSqlite(database, bench::distDir() + QStringLiteral("/seed.sql")))
        return 1;

    db::Connection::open(database);
    // Disables syncing for this connection to speed up the bulk insert; all generated rows go in
    // one transaction, committed below.
    db::Connection::exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // One fixed seed drives every table, and the calls below draw from the generator in turn.
    // Reordering them, or changing any count, changes all the data that follows.
    Random rnd(20240101);
    InvoiceCounts forint, foreign;
    {
        db::Transaction transaction;
        makeSystemRow();
        const std::vector<Customer> customerList = makeCustomers(customers, rnd);
        const std::vector<Product> productList = makeProducts(products, rnd);
        // A tenth of the invoices, rounded down, go to the foreign series: 1000 gives 100 foreign
        // and 900 forint.
        const int foreignCount = invoices / 10;
        forint = makeInvoices(invoices - foreignCount, false, customerList, productList, rnd);
        foreign = makeInvoices(foreignCount, true, customerList, productList, rnd);
        transaction.commit();
    }
    // The connection is closed only after the commit, so the database file holds every generated
    // row when the summary prints.
    db::Connection::close();

    std::printf("seed: %s\n", qPrintable(database));
    std::printf("  %d customers, %d products\n", customers, products);
    std::printf("  %d forint invoices with %d items, %d foreign-currency invoices with %d items, %d-%d\n",
                forint.invoices, forint.items, foreign.invoices, foreign.items, kFirstYear, kFirstYear + kYears - 1);
    std::printf("  %lld ms\n", timer.elapsed());
    return 0;
}

// Runs during static initialisation, before main looks the command up by name.
const bool registered = bench::registerCommand("seed", "DIR --invoices N [--customers 5000] [--products 2000]", runSeed);

} // namespace
