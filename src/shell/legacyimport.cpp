/*
 * Copies the tables of the two earlier editions into the current database, one command at a time.
 * A command's Definition names a folder under the working directory and its tables. run first
 * finds the folder, opens every source and matches its columns to the target's. Then, inside one
 * transaction, it empties each target and copies its rows through convert and a bulk insert, in
 * the order the definition lists them. A Progress, when given, gets each table's record count and
 * then each row's number, code and caption. Any failure becomes an Error naming the file and
 * record, thrown before the commit.
 */
#include "legacyimport.h"

#include "tdolgozom.h"
#include "db/bulkinsert.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "dbf/reader.h"
#include "ui/texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace shell::legacy {

namespace {

using C = Conversion;

// The settings copy only the first record and delete the old rows one by one by rowid. Their text
// columns are converted from code page 852. No column targets KOD, so the progress gets an empty
// code for this table.
const Definition kSettings104{"forras", {{"system.dbf", "system", nullptr, {
    {"AKTEV", "AKTEV"}, {"AKTHO", "AKTHO"}, {"TULAJDONOS", "TULAJDONOS", C::Cp852}, {"ADOSZAM", "ADOSZAM"},
    {"CIM", "CIM"}, {"BANK", "BANK"}, {"VAROS", "VAROS", C::Cp852}, {"IRSZAM", "IRSZAM"}, {"BDENEV", "BDENEV"},
    {"BDEUTVONAL", "BDEUTVONAL"}, {"ALAIRAS", "ALAIRAS", C::Cp852}, {"KELLJELSZO", "kelljelszo"},
    {"KELLKESES", "kellkeses"}, {"SZ_SZOVEG", "SZ_SZOVEG", C::Cp852}, {"K_SZOVEG", "K_SZOVEG", C::Cp852},
    {"JELSZO", "JELSZO"}, {"KELLSZOVEG", "kellszoveg"}, {"TULAJDON1", "TULAJDON1", C::Cp852},
    {"LEPORELLO", "leporello"}, {"PELDANYSZ", "PELDANYSZ", C::Integer}}}},
    Emptying::RowByRow, true};

// NEV1 is the name shown after each row's code. Columns not marked are passed on as the reader
// returns them, and TAVOLSAG and ATUT_HAT become floating-point numbers.
const Definition kCustomers104{"forras", {{"ugyfelek.dbf", "ugyfelek", "NEV1", {
    {"KOD", "KOD"}, {"NEV1", "NEV1", C::Cp852}, {"NEV2", "NEV2", C::Cp852}, {"IRSZAM", "IRSZAM"},
    {"TAVOLSAG", "TAVOLSAG", C::Number}, {"VAROS", "VAROS", C::Cp852}, {"SZAMLASZAM", "BANK"},
    {"TELEFON", "TELEFON"}, {"TELEFAX", "TELEFAX"}, {"INFORMACIO", "INFORMACIO", C::Cp852}, {"FIZMOD", "FIZMOD"},
    {"ATUT_HAT", "ATUT_HAT", C::Number}, {"KEDVEZMENY", "KEDVEZMENY"}, {"TELEFAX", "ADOSZAM"}}}},
    Emptying::Statement, false};

// KESZLET, ELADAR and OKESZLET are rounded to whole numbers, half to even, so 2.5 becomes 2 and
// 3.5 becomes 4.
const Definition kProducts104{"forras", {{"cikktorzs.dbf", "cikktorzs", "NEV", {
    {"KOD", "KOD"}, {"NEV", "NEV", C::Cp852}, {"INFORMACIO", "INFORMACIO", C::Cp852}, {"AFA", "AFA"},
    {"KESZLET", "KESZLET", C::Rounded}, {"BESZAR", "BESZAR"}, {"ELADAR", "ELADAR", C::Rounded},
    {"ITJSZTJ", "ITJSZTJ", C::Cp852}, {"MEGYSEG", "MEGYSEG"}, {"OKESZLET", "OKESZLET", C::Rounded},
    {"SZAM", "SZAM", C::Number}, {"ERTEK", "ERTEK"}, {"OERTEK", "OERTEK"}, {"EGYSEGAR", "EGYSEGAR"},
    {"MAXBESZAR", "MAXBESZAR"}, {"UTBESZAR", "UTBESZAR"}}}},
    Emptying::Statement, false};

const Definition kNameDays104{"forras", {{"naptar1.dbf", "naptar1", "NEV", {
    {"KOD", "KOD"}, {"NEV", "NEV", C::Cp852}}}},
    Emptying::Statement, false};

const Definition kTowns104{"forras", {{"varosok.dbf", "varosok", "NEV", {
    {"KOD", "KOD"}, {"NEV", "NEV", C::Cp852}}}},
    Emptying::Statement, false};

// The invoices take two tables from one folder, headers first and then items, and each is emptied
// just before its rows are copied. The headers have no name column, so their caption is the code
// alone.
const Definition kInvoices104{"forras", {
    {"mszkifej.dbf", "mszkifej", nullptr, {
        {"KOD", "KOD"}, {"AVKOD", "AVKOD"}, {"AVIRSZAM", "AVIRSZAM"}, {"AVCIM", "AVCIM", C::Cp852},
        {"POTL_FT", "POTL_FT"}, {"NY_PELDANY", "NY_PELDANY", C::Number}, {"FIZMOD", "FIZMOD"},
        {"SZAMLFT", "SZAMLFT", C::Number}, {"DATUM", "DATUM"}, {"FIZ_HAT", "FIZ_HAT"}, {"TELJ_DAT", "TELJ_DAT"}}},
    {"mktet.dbf", "mktet", "NEV", {
        {"KOD", "KOD"}, {"CIKKSZAM", "CIKKSZAM"}, {"NEV", "NEV", C::Cp852}, {"ITJ", "ITJ"}, {"AVKOD", "AVKOD"},
        {"KESZLET", "KESZLET"}, {"EGYSEGAR", "EGYSEGAR"}, {"AFA", "AFA"}, {"MEGYSEG", "MEGYSEG"},
        {"DATUM", "DATUM"}, {"ERTEK", "ertek", C::Number}, {"AFAERTEK", "AFAERTEK"}}}},
    Emptying::Statement, false};

const Definition kSounds104{"forras", {{"HANG.DBF", "hang", "NEV", {
    {"KOD", "KOD"}, {"NEV", "NEV", C::Cp852}, {"HANGFILE", "HANGFILE"}}}},
    Emptying::Statement, false};

// The 2.0.0 settings keep their text as read, with no code-page conversion. PELDANYSZ must be a
// whole number, or the import stops at that record.
const Definition kSettings200{"forras_fp_szamla200", {{"System.DBF", "system", nullptr, {
    {"AKTEV", "AKTEV"}, {"AKTHO", "AKTHO"}, {"TULAJDONOS", "TULAJDONOS"}, {"ADOSZAM", "ADOSZAM"}, {"CIM", "CIM"},
    {"BANK", "BANK"}, {"VAROS", "VAROS"}, {"IRSZAM", "IRSZAM"}, {"BDENEV", "BDENEV"}, {"BDEUTVONAL", "BDEUTVONAL"},
    {"ALAIRAS", "ALAIRAS"}, {"KELLOGO", "kelllogo"}, {"KELLJELSZO", "kelljelszo"}, {"KELLKESES", "kellkeses"},
    {"SZ_SZOVEG", "SZ_SZOVEG"}, {"K_SZOVEG", "K_SZOVEG"}, {"JELSZO", "JELSZO"}, {"KELLSZOVEG", "kellszoveg"},
    {"TULAJDON1", "TULAJDON1"}, {"LEPORELLO", "leporello"}, {"PELDANYSZ", "PELDANYSZ", C::Integer},
    {"TELEFON", "telefon"}, {"FAX", "fax"}, {"EMAIL", "email"}}}},
    Emptying::RowByRow, true};

const Definition kCustomers200{"forras_fp_szamla200", {{"ugyfelek.dbf", "ugyfelek", "NEV1", {
    {"KOD", "KOD"}, {"NEV1", "NEV1"}, {"NEV2", "NEV2"}, {"IRSZAM", "IRSZAM"}, {"TAVOLSAG", "TAVOLSAG", C::Number},
    {"VAROS", "VAROS"}, {"BANK", "BANK"}, {"TELEFON", "TELEFON"}, {"TELEFAX", "TELEFAX"},
    {"INFORMACIO", "INFORMACIO"}, {"FIZMOD", "FIZMOD"}, {"ATUT_HAT", "ATUT_HAT"}, {"ADOSZAM", "ADOSZAM"}}}},
    Emptying::Statement, false};

const Definition kProducts200{"forras_fp_szamla200", {{"cikktorzs.dbf", "cikktorzs", "NEV", {
    {"KOD", "KOD"}, {"NEV", "NEV"}, {"INFORMACIO", "INFORMACIO"}, {"AFA", "AFA", C::AsText},
    {"KESZLET", "KESZLET", C::Rounded}, {"BESZAR", "BESZAR"}, {"ELADAR", "ELADAR", C::Rounded},
    {"ITJSZTJ", "ITJSZTJ"}, {"MEGYSEG", "MEGYSEG"}, {"OKESZLET", "OKESZLET", C::Rounded},
    {"SZAM", "SZAM", C::Rounded}, {"ERTEK", "ERTEK"}, {"OERTEK", "OERTEK"}, {"EGYSEGAR", "EGYSEGAR"},
    {"MAXBESZAR", "MAXBESZAR"}, {"UTBESZAR", "UTBESZAR"}}}},
    Emptying::RowByRow, false};

// Repaints at most this often while rows are copied; the first and the last row are always shown.
constexpr int kRepaintMs = 40;

// The working box: its bar runs over the source's records, its label names the row.
class BoxProgress : public Progress {
public:
    // Invalidating the timer makes the next row() repaint at once, so the first row of every table
    // is shown; the bar starts at record 1 of records.
    void begin(int records) override
    {
        m_records = records;
        m_shown.invalidate();
        if (dolgozom) {
            dolgozom->show();
            dolgozom->progress(1, records, 1);
        }
    }
    void row(int record, const QString&, const QString& caption) override
    {
        // A row is skipped while less than kRepaintMs has passed since the last repaint. The
        // record equal to the count is never skipped, so the bar always ends at the last record.
        if (!dolgozom || (m_shown.isValid() && m_shown.elapsed() < kRepaintMs && record != m_records))
            return;
        m_shown.start();
        dolgozom->progress(1, m_records, record);
        dolgozom->step(caption);
    }

private:
    // The count from begin, used to recognise the last record.
    int m_records = 0;
    // Time since the last repaint; invalid until the first row of a table.
    QElapsedTimer m_shown;
};

// The main window's message strip: the row's code.
class StripProgress : public Progress {
public:
    // The strip is used without a null check, so it must not be null and must stay alive while
    // rows are copied.
    explicit StripProgress(QLabel* strip) : m_strip(strip) {}
    void begin(int records) override
    {
        m_records = records;
        m_shown.invalidate();
        m_strip->show();
        m_strip->raise();
    }
    // Shows only the code and ignores the caption, under the same 40 ms limit. repaint() paints at
    // once instead of waiting for a paint event.
    void row(int record, const QString& code, const QString&) override
    {
        if (m_shown.isValid() && m_shown.elapsed() < kRepaintMs && record != m_records)
            return;
        m_shown.start();
        m_strip->setText(code);
        m_strip->repaint();
    }

private:
    QLabel* m_strip;
    int m_records = 0;
    QElapsedTimer m_shown;
};

// A value that cannot be turned into what its target needs.
class BadValue : public ui::MessageError {
public:
    using MessageError::MessageError;
};

// Accepts the reader's numeric types and any text ui::parseNumberText understands. Any other type,
// and an infinite or NaN result, throws BadValue naming the source column; copy turns that into an
// Error for the record.
double numberOf(const QVariant& v, const char* column)
{
    bool ok = false;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::LongLong: case QMetaType::Int:
        d = v.toDouble(&ok);
        break;
    case QMetaType::QString:
        if (const auto parsed = ui::parseNumberText(v.toString())) {
            d = *parsed;
            ok = true;
        }
        break;
    default:
        break;
    }
    if (!ok || !std::isfinite(d))
        throw BadValue(QStringLiteral("a(z) %1 mező értéke nem szám: %2").arg(QLatin1String(column), v.toString()));
    return d;
}

// Cp852 converts only character and memo fields, and empty text becomes null. On any other field
// type a Cp852 column passes the value as read, as AsRead does.
QVariant convert(const dbf::Reader& source, int field, const Column& column, const dbf::CodePage& cp852)
{
    const dbf::FieldType type = source.fields().at(field).type;
    if (column.conversion == C::Cp852 && (type == dbf::FieldType::Character || type == dbf::FieldType::Memo)) {
        const QString text = source.text(field, cp852);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    const QVariant v = source.value(field);
    if (!v.isValid() || column.conversion == C::AsRead || column.conversion == C::Cp852)
        return v;
    // Blank text in a numeric column becomes null instead of failing the number check.
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return {};
    const double d = numberOf(v, column.source);
    switch (column.conversion) {
    case C::Rounded:
        return ui::roundHalfEven(d, 0);
    case C::Number:
        return d;
    case C::AsText:
    case C::Integer:
        // The limit keeps the value where a double still holds every integer exactly. For example,
        // 40.0 gives 40 (Integer) or "40" (AsText), while 40.5 throws.
        if (d != std::floor(d) || std::fabs(d) > 9.0e15)
            throw BadValue(QStringLiteral("a(z) %1 mező értéke nem egész szám: %2").arg(QLatin1String(column.source), v.toString()));
        if (column.conversion == C::AsText)
            return QString::number(qint64(d));
        return qint64(d);
    default:
        return v;
    }
}

// One source table opened, its columns matched to the target's.
struct Source {
    // Points into a static Definition, so it stays valid for the whole run.
    const Table* table;
    std::unique_ptr<dbf::Reader> reader;
    std::vector<int> fields;                    // source field of each column
    std::vector<db::ColumnInfo> targets;        // target column of each column
    // Both are indexes into fields and into the row's values; -1 when no column targets KOD or the
    // table's name column.
    int code = -1;                              // column of the code and the name shown
    int name = -1;
};

// A file with the folder's name counts as missing; the folder must be a directory.
QString folderOf(const Definition& d, const QString& workDir)
{
    const QString folder = dbf::findFile(workDir, QString::fromLatin1(d.folder));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw Error(QStringLiteral("Nem található a(z) \"%1\" mappa a munkakönyvtárban (%2).")
                        .arg(QString::fromLatin1(d.folder), workDir));
    return folder;
}

// Throws on the first source field or target column that is missing. A reader failure is rethrown
// as Error carrying its message.
Source open(const Table& table, const QString& folder)
{
    Source s;
    s.table = &table;
    const QString file = dbf::findFile(folder, QString::fromLatin1(table.file));
    if (file.isEmpty())
        throw Error(QStringLiteral("Nem található a(z) \"%1\" tábla a(z) %2 mappában.")
                        .arg(QString::fromLatin1(table.file), folder));
    try {
        s.reader = std::make_unique<dbf::Reader>(file);
    } catch (const dbf::Error& e) {
        throw Error(e.message());
    }
    const db::TableInfo& info = db::Connection::tableInfo(QString::fromLatin1(table.target));
    for (const Column& c : table.columns) {
        const int field = s.reader->fieldIndex(QString::fromLatin1(c.source));
        if (field < 0)
            throw Error(QStringLiteral("%1: a táblában nincs %2 mező.").arg(file, QString::fromLatin1(c.source)));
        const int target = info.columnIndex(QString::fromLatin1(c.target));
        if (target < 0)
            throw Error(QStringLiteral("A(z) %1 táblában nincs %2 oszlop.").arg(info.name, QString::fromLatin1(c.target)));
        // A column's position in fields is also its position in the values list that copy builds.
        if (qstrcmp(c.target, "KOD") == 0)
            s.code = int(s.fields.size());
        if (table.nameColumn && qstrcmp(c.target, table.nameColumn) == 0)
            s.name = int(s.fields.size());
        s.fields.push_back(field);
        s.targets.push_back(info.columns.at(target));
    }
    return s;
}

// Statement deletes the whole table in one go. RowByRow reads every rowid before deleting any, so
// the select never runs over rows being removed; a failed delete throws db::Error.
void empty(const Table& table, Emptying how)
{
    const QString name = db::Connection::quoted(db::Connection::tableInfo(QString::fromLatin1(table.target)).name);
    if (how == Emptying::Statement) {
        db::Connection::exec(QStringLiteral("DELETE FROM %1;").arg(name));
        return;
    }
    QVector<qint64> ids;
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT rowid FROM %1").arg(name));
    while (q.next())
        ids << q.value(0).toLongLong();
    QSqlQuery remove(db::Connection::database());
    remove.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(name));
    for (qint64 id : ids) {
        remove.addBindValue(id);
        if (!remove.exec())
            throw db::Error(remove.lastError().text());
    }
}

// The closing sentence, that the data did not change, holds because run commits only after every
// table has been copied.
QString failed(const QString& file, int record, const QString& reason)
{
    return QStringLiteral("Az adatok beemelése nem sikerült: %1, %2. sor: %3\nAz adatok nem változtak.")
        .arg(file).arg(record).arg(reason);
}

// Copies the rows (or, for the settings, the first row) of a source; returns how many.
int copy(Source& s, bool settings, Progress* progress, const dbf::CodePage& cp852)
{
    // The insert lists target columns in the order of s.fields, so values[i] goes to targets[i].
    QStringList columns;
    for (const db::ColumnInfo& c : s.targets)
        columns << c.name;
    db::BulkInsert insert(QString::fromLatin1(s.table->target), columns);

    dbf::Reader& reader = *s.reader;
    if (progress)
        progress->begin(reader.recordCount());
    int copied = 0;
    // One list is reused for every record; each entry is overwritten before the insert.
    QVariantList values(int(s.fields.size()));
    while (reader.next()) {
        try {
            for (size_t i = 0; i < s.fields.size(); ++i)
                values[int(i)] = db::Dataset::storeValue(s.targets[i], convert(reader, s.fields[i], s.table->columns[i], cp852));
            if (progress) {
                const QString code = s.code >= 0 ? values.at(s.code).toString() : QString();
                const QString name = s.name >= 0 ? values.at(s.name).toString() : QString();
                // The caption joins code and name with a blank, so code 00012 and name Alma give
                // "00012 Alma"; without a name column it is the code alone.
                progress->row(reader.recNo(), code, s.name >= 0 ? code + QLatin1Char(' ') + name : code);
            }
            insert.insert(values);
        } catch (const dbf::RecordError& e) {
            throw Error(failed(reader.path(), e.record(), e.reason()));
        } catch (const ui::MessageError& e) {
            throw Error(failed(reader.path(), reader.recNo(), e.message()));
        }
        ++copied;
        // The settings stop after the first record copied, so copied is 0 or 1.
        if (settings)
            break;
    }
    return copied;
}

} // namespace

std::unique_ptr<Progress> workingBox()
{
    return std::make_unique<BoxProgress>();
}

std::unique_ptr<Progress> messageStrip(QLabel* strip)
{
    return std::make_unique<StripProgress>(strip);
}

// The return after the switch is reached only for a value outside the enum.
const Definition& definition(Command command)
{
    switch (command) {
    case Command::Settings104: return kSettings104;
    case Command::Customers104: return kCustomers104;
    case Command::Products104: return kProducts104;
    case Command::NameDays104: return kNameDays104;
    case Command::Towns104: return kTowns104;
    case Command::Invoices104: return kInvoices104;
    case Command::Sounds104: return kSounds104;
    case Command::Settings200: return kSettings200;
    case Command::Customers200: return kCustomers200;
    case Command::Products200: return kProducts200;
    }
    return kSettings104;
}

// Every source is opened before the transaction starts, so a missing folder, file or column fails
// with nothing emptied. A throw anywhere after that, including an empty settings table, leaves the
// transaction uncommitted. The count sums all tables: 120 headers and 340 items return 460.
int run(Command command, const QString& workDir, Progress* progress)
{
    const Definition& d = definition(command);
    const QString folder = folderOf(d, workDir);
    std::vector<Source> sources;
    for (const Table& table : d.tables)
        sources.push_back(open(table, folder));
    // Built once and shared by every table of the command.
    const dbf::CodePage cp852("CP852");

    db::Transaction transaction;
    int copied = 0;
    for (Source& source : sources) {
        empty(*source.table, d.emptying);
        const int rows = copy(source, d.settings, progress, cp852);
        if (d.settings && rows == 0)
            throw Error(QStringLiteral("%1: a tábla üres, a rendszeradatok nem változtak.").arg(source.reader->path()));
        copied += rows;
    }
    transaction.commit();
    return copied;
}

} // namespace shell::legacy
