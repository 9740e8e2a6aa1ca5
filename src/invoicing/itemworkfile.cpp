/*
 * Moves one invoice's items between the series' item table and a dBase scratch file that the
 * editor's grid works on. load rebuilds the file from the stored rows and pads it to a fixed row
 * count. save reads every file row and writes the rows back by deleting the invoice's items and
 * inserting each row anew, then closes the file. Only load checks the file's layout, through
 * openEmpty; save reopens the file as it finds it. Values are placed by field name in the file and
 * by position in the SQL.
 */
#include "itemworkfile.h"
#include "invoicerules/invoicerules.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "shell/globals.h"
#include "ui/texts.h"


namespace invoicing {

namespace {

// Fields must match one for one and in order, with names compared without case, so the same fields
// in a different order count as another layout.
bool sameLayout(const QVector<dbf::Field>& a, const QVector<dbf::Field>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0 || a[i].type != b[i].type
            || a[i].length != b[i].length || a[i].decimals != b[i].decimals)
            return false;
    return true;
}

// Keeps a SQL null as null rather than 0, so an empty price or quantity stays empty in the grid;
// any other value is stored as a double.
QVariant numberOrNull(const QVariant& v)
{
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

} // namespace

QString ItemWorkFile::fileName()
{
    return QStringLiteral("mktetwork.dbf");
}

// load fills only KOD, NEV, ITJ, AVKOD, SORSZAM, CIKKSZAM, EGYSEGAR, MEGYSEG, KESZLET, AFA and
// DATUM, and save reads back only seven of these; the other fields start empty on each load.
QVector<dbf::Field> ItemWorkFile::layout()
{
    using dbf::Field;
    // Item columns in characters: KOD 10, NEV 50, ITJ 20, AVKOD 5, SORSZAM 5, MEGYSEG 20, CIKKSZAM 5.
    return {
        Field::text(QStringLiteral("KOD"), 40),
        Field::text(QStringLiteral("NEV"), 200),
        Field::text(QStringLiteral("ITJ"), 80),
        Field::text(QStringLiteral("RAKKOD"), 3),
        Field::text(QStringLiteral("AVKOD"), 20),
        Field::text(QStringLiteral("GYARTO"), 2),
        Field::text(QStringLiteral("SZALLITO"), 3),
        Field::text(QStringLiteral("SORSZAM"), 20),
        Field::number(QStringLiteral("KESZLET"), 19, 6),
        Field::number(QStringLiteral("BESZAR"), 19, 6),
        Field::number(QStringLiteral("EGYSEGAR"), 19, 6),
        Field::text(QStringLiteral("VEVOKOD"), 3),
        Field::number(QStringLiteral("AFA"), 6, 0),
        Field::text(QStringLiteral("DOLGOZO1"), 3),
        Field::number(QStringLiteral("SZAZALEK1"), 8, 2),
        Field::text(QStringLiteral("DOLGOZO2"), 3),
        Field::number(QStringLiteral("SZAZALEK2"), 8, 2),
        Field::text(QStringLiteral("DOLGOZO3"), 3),
        Field::number(QStringLiteral("SZAZALEK3"), 8, 2),
        Field::logical(QStringLiteral("EGYEDIVEVO")),
        Field::date(QStringLiteral("DATUM")),
        Field::text(QStringLiteral("MEGYSEG"), 80),
        Field::text(QStringLiteral("CIKKSZAM"), 20),
        Field::number(QStringLiteral("ERTEK"), 19, 0),
        Field::logical(QStringLiteral("SZURO")),
        Field::number(QStringLiteral("AFAERTEK"), 19, 6),
        Field::text(QStringLiteral("DEVIZAKOD"), 3),
        Field::number(QStringLiteral("ARFOLYAM"), 19, 6),
        Field::number(QStringLiteral("LISTAAR"), 19, 6),
    };
}

ItemWorkFile::ItemWorkFile(shell::Series series, const QString& path)
    : m_series(series), m_table(path)
{
}

void ItemWorkFile::openEmpty()
{
    // Closing first makes the open below reread the file's structure from disk instead of reusing
    // a table left open by an earlier load.
    m_table.close();
    if (m_table.exists()) {
        try {
            m_table.open();
            if (!sameLayout(m_table.fields(), layout()))
                m_table.close();
        } catch (const dbf::Error&) {
            m_table.close();    // a scratch file of another layout or a damaged one is made anew
        }
    }
    if (!m_table.isOpen()) {
        m_table.create(layout());
        m_table.open();
    }
    // Whether reused or newly created, the file is emptied here, so rows from the previous invoice
    // never survive into this one.
    m_table.zap();
}

void ItemWorkFile::load(const db::Dataset& header)
{
    const QString kod = header.text(QStringLiteral("KOD"));
    const QDate datum = header.date(QStringLiteral("DATUM"));
    const QString table = db::Connection::quoted(db::Connection::tableInfo(shell::itemTable(m_series)).name);
    db::Statement items(
        QStringLiteral("SELECT KOD, NEV, ITJ, AVKOD, SORSZAM, CIKKSZAM, EGYSEGAR, MEGYSEG, KESZLET, AFA "
                       "FROM %1 WHERE KOD = ? ORDER BY id").arg(table),
        {kod});

    openEmpty();
    const dbf::File& file = m_table.file();
    const int fieldCount = int(file.fields().size());
    // Indexes are looked up by name in the file as opened, so each row is built in the file's
    // field order while the query's values are read in SELECT order (KOD at 0 through AFA at 9).
    auto at = [&file](const char* field) { return file.fieldIndex(QLatin1String(field)); };
    const int kodAt = at("KOD"), nevAt = at("NEV"), itjAt = at("ITJ"), avkodAt = at("AVKOD"), sorszamAt = at("SORSZAM"),
              cikkszamAt = at("CIKKSZAM"), egysegarAt = at("EGYSEGAR"), megysegAt = at("MEGYSEG"), keszletAt = at("KESZLET"),
              afaAt = at("AFA"), datumAt = at("DATUM");
    // the rows go to the file in one write, and the grid is told once
    QVector<QVariantList> rows;
    while (items.next()) {
        QVariantList row(fieldCount);
        row[kodAt] = items.value(0).toString();
        row[nevAt] = items.value(1).toString();
        row[itjAt] = items.value(2).toString();
        row[avkodAt] = items.value(3).toString();
        row[sorszamAt] = items.value(4).toString();
        row[cikkszamAt] = items.value(5).toString();
        row[egysegarAt] = numberOrNull(items.value(6));
        row[megysegAt] = items.value(7).toString();
        row[keszletAt] = numberOrNull(items.value(8));
        const QVariant afa = items.value(9);
        // The VAT rate is rounded to a whole number to fit the AFA field's 0 decimals.
        row[afaAt] = afa.isNull() ? QVariant() : QVariant(ui::roundHalfEven(afa.toDouble(), 0));
        // Every stored item takes the header's date; the padding rows added below do not.
        row[datumAt] = datum;
        rows << row;
    }
    // With 3 stored items this adds 77 rows holding only KOD; with 80 or more items nothing is
    // added.
    while (rows.size() < kMinimumRows) {
        QVariantList row(fieldCount);
        row[kodAt] = kod;
        rows << row;
    }
    m_table.appendRows(rows);
    m_table.first();
}

void ItemWorkFile::save(const db::Dataset& header, db::Dataset* items)
{
    const QString kod = header.text(QStringLiteral("KOD"));
    const QString avkod = header.text(QStringLiteral("AVKOD"));
    const QDate datum = header.date(QStringLiteral("DATUM"));
    QVariant storedDate;
    if (datum.isValid())
        storedDate = m_series == shell::Series::Forint ? datum.toString(Qt::ISODate) : ui::dateText(datum);

    const db::TableInfo& info = db::Connection::tableInfo(shell::itemTable(m_series));
    // Each text is cut to the byte limit of its item table column. The file's text fields are
    // wider than the table can take, for example NEV at 200 bytes in the file.
    auto fit = [&info](const char* column, const QString& text) {
        return db::cutToBytes(text, info.columns.at(info.columnIndex(QLatin1String(column))).maxBytes());
    };

    // Everything is read from the work file before the item table is touched.
    if (!m_table.isOpen())
        m_table.open();
    m_table.checkBrowseMode();
    QVector<QVariantList> rows;
    for (bool ok = m_table.first(); ok; ok = m_table.next()) {
        const QVariant afa = m_table.value(QStringLiteral("AFA"));
        // Values follow the INSERT column order below. KOD and AVKOD come from the header, so
        // whatever the file's rows hold in those fields is not stored.
        QVariantList row{
            kod,
            fit("NEV", m_table.text(QStringLiteral("NEV"))),
            fit("ITJ", m_table.text(QStringLiteral("ITJ"))),
            afa,
            avkod,
            fit("CIKKSZAM", m_table.text(QStringLiteral("CIKKSZAM"))),
            m_table.value(QStringLiteral("EGYSEGAR")),
            fit("MEGYSEG", m_table.text(QStringLiteral("MEGYSEG"))),
            m_table.value(QStringLiteral("KESZLET")),
            storedDate,
        };
        // The foreign series also stores the VAT label as an eleventh value, for the cafa column;
        // a row without a rate gets an empty label.
        if (m_series == shell::Series::Foreign)
            row << (afa.isNull() ? QString() : vatLabel(afa.toDouble(), shell::globals().zero_vat_code));
        rows << row;
    }

    const QString table = db::Connection::quoted(info.name);
    QString insert = QStringLiteral("INSERT INTO %1 (KOD, NEV, ITJ, AFA, AVKOD, CIKKSZAM, EGYSEGAR, MEGYSEG, KESZLET, DATUM")
                         .arg(table);
    // The placeholder count, 11 or 10, must match the length of the rows built above.
    insert += m_series == shell::Series::Foreign ? QStringLiteral(", cafa) VALUES (?,?,?,?,?,?,?,?,?,?,?)")
                                                 : QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?)");
    {
        db::Transaction transaction;
        // The invoice's items are replaced, not merged, so rows deleted in the editor disappear
        // from the table.
        db::Connection::exec(QStringLiteral("DELETE FROM %1 WHERE KOD = ?").arg(table), {kod});
        db::Command insertRow(insert);
        for (const QVariantList& row : rows)
            insertRow.exec(row);
        transaction.commit();
    }

    m_table.close();
    if (items) {
        try {
            items->refresh();
        } catch (const db::Error&) {
            // the items are stored; the register rereads them when it is next activated
        }
    }
}

} // namespace invoicing
