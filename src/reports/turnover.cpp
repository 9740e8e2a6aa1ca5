#include "turnover.h"

#include "db/collation.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "ui/application.h"
#include "ui/messageerror.h"
#include "ui/texts.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <exception>
#include <future>
#include <numeric>
#include <vector>

namespace reports {

namespace {

QString keyColumn(TurnoverKey key)
{
    return key == TurnoverKey::Customer ? QStringLiteral("AVKOD") : QStringLiteral("CIKKSZAM");
}

// The item figures summed by SQLite; the gross value takes a missing VAT rate as 0 %.
const char* const kSums = "SUM(KESZLET) AS quantity, SUM(KESZLET * EGYSEGAR) AS net, "
                               "SUM((1 + ifnull(AFA, 0) / 100.0) * EGYSEGAR * KESZLET) AS gross";

} // namespace

QHash<QString, Turnover> sumItems(TurnoverKey key, const QDate& from, const QDate& to)
{
    const QString column = keyColumn(key);
    QHash<QString, Turnover> sums;
    // A scan in stored order: walking the whole item table in code order through the code index
    // costs more than sorting the period's items.
    db::Statement forint(QStringLiteral("SELECT %1, %2 FROM mktet NOT INDEXED WHERE date(DATUM) BETWEEN ? AND ? GROUP BY %1")
                             .arg(column, QString::fromLatin1(kSums)),
                         {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    while (forint.next()) {
        const QString code = forint.value(0).toString();
        if (code.isEmpty())
            continue;
        Turnover& t = sums[code];
        t.quantity += forint.value(1).toDouble();
        t.net += forint.value(2).toDouble();
        t.gross += forint.value(3).toDouble();
    }

    // Foreign items carry their date as a text: every distinct text is checked before anything
    // counts, and only the items of the texts inside the period are summed.
    QStringList inPeriod;
    QSqlQuery texts = db::Connection::query(QStringLiteral("SELECT DISTINCT DATUM FROM mktet_deviza"));
    while (texts.next()) {
        const QVariant value = texts.value(0);
        const QString text = value.toString();
        const QDate date = ui::parseDateText(text);
        if (!date.isValid()) {
            QSqlQuery invoice = db::Connection::query(QStringLiteral("SELECT min(KOD) FROM mktet_deviza WHERE DATUM IS ?"), {value});
            throw ui::MessageError(QStringLiteral("A(z) %1 devizás számla tételének dátuma (\"%2\") nem érvényes dátum.")
                                       .arg(invoice.next() ? invoice.value(0).toString() : QString(), text));
        }
        if (date >= from && date <= to)
            inPeriod << text;
    }
    if (inPeriod.isEmpty())
        return sums;
    QVariantList values;
    for (const QString& text : inPeriod)
        values << text;
    QStringList marks(inPeriod.size(), QStringLiteral("?"));
    // Each invoice's items at the rate of its first header; the items of an invoice without a
    // header add their quantity, and no value, as there is no rate to convert it at.
    db::Statement foreign(
        QStringLiteral("SELECT g.code, g.quantity, g.net, g.gross, h.ARFOLYAM FROM "
                       "(SELECT KOD, %1 AS code, %2 FROM mktet_deviza NOT INDEXED WHERE DATUM IN (%3) GROUP BY KOD, %1) g "
                       "LEFT JOIN mszkifej_deviza h ON h.rowid = (SELECT min(rowid) FROM mszkifej_deviza WHERE KOD = g.KOD)")
            .arg(column, QString::fromLatin1(kSums), marks.join(QLatin1Char(','))),
        values);
    while (foreign.next()) {
        const QString code = foreign.value(0).toString();
        if (code.isEmpty())
            continue;
        const double rate = foreign.value(4).toDouble();    // 0 without a header
        Turnover& t = sums[code];
        t.quantity += foreign.value(1).toDouble();
        t.net += rate * foreign.value(2).toDouble();
        t.gross += rate * foreign.value(3).toDouble();
    }
    return sums;
}

void writeScratch(const QString& table, const QList<Scratch>& columns, const QHash<qint64, Turnover>& byRow)
{
    // Each row's figures, 0 for a row without any; only the rows whose figures change are written:
    // a report run again over the same period writes nothing.
    if (columns.isEmpty())
        return;
    QStringList set;
    QStringList changed;
    for (const Scratch& c : columns) {
        const QString column = db::Connection::quoted(c.column);
        set << column + QStringLiteral(" = ?");
        changed << column + QStringLiteral(" IS NOT ?");
    }
    const QString quotedTable = db::Connection::quoted(table);
    std::vector<qint64> ids;
    QSqlQuery rows = db::Connection::query(QStringLiteral("SELECT rowid FROM %1").arg(quotedTable));
    while (rows.next())
        ids.push_back(rows.value(0).toLongLong());
    db::Command update(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? AND (%3)")
                           .arg(quotedTable, set.join(QStringLiteral(", ")), changed.join(QStringLiteral(" OR "))));
    for (const qint64 id : ids) {
        QVariantList figures;
        const auto row = byRow.constFind(id);
        for (const Scratch& c : columns)
            figures << (row == byRow.constEnd() ? QVariant(0) : QVariant((*row).*c.figure));
        update.exec(figures + QVariantList{id} + figures);
    }
}

TurnoverReport::TurnoverReport(Layout layout, QWidget* parent)
    : QDialog(parent), m_layout(std::move(layout))
{
    using report::Band;
    Band* head = RLReport1.addBand(Band::Type::PageHeader, QStringLiteral("RLBand1"), 32);
    const double top = addHead(head, m_layout.title, QString());
    RLReport1.setTitle(m_layout.title);
    Band* lines = RLReport1.addBand(Band::Type::MasterData, QStringLiteral("RLBand4"), 5);
    lines->setSource(QStringLiteral("Table1"));
    addColumns(head, top + 2, lines, m_layout.columns);

    // "Összesen:" up to the first sum, each sum under its column
    Band* total = RLReport1.addBand(Band::Type::Summary, QStringLiteral("RLBand2"), 8);
    total->setSource(QStringLiteral("Table1"));
    const double labelWidth = m_layout.stored.isEmpty() ? 0 : columnLeft(m_layout.columns, m_layout.stored.first().column);
    addText(total, QStringLiteral("RLosszesen"), {0, 2, labelWidth, 5}, QStringLiteral("Összesen:"), 9, true)->setFrame(report::View::Top);
    for (const Scratch& c : m_layout.stored) {
        const auto column = std::find_if(m_layout.columns.cbegin(), m_layout.columns.cend(),
                                         [&c](const Column& k) { return k.name == c.column; });
        const double width = column == m_layout.columns.cend() ? 0 : column->width;
        addText(total, QStringLiteral("RLosszesen_") + c.column, {columnLeft(m_layout.columns, c.column), 2, width, 5},
                QStringLiteral("[sum_%1]").arg(c.column), 9, true, Qt::AlignRight | Qt::AlignVCenter)
            ->setFormat(kSumMask);
        total->view(QStringLiteral("RLosszesen_") + c.column)->setFrame(report::View::Top);
        total->view(QStringLiteral("RLosszesen_") + c.column)->setFit(report::View::Fit::Shrink);
    }
    addFooter(RLReport1, QStringLiteral("RLBand3"));
}

TurnoverReport::~TurnoverReport() = default;

void TurnoverReport::FormCreate()
{
    const PeriodValues period = periodValues();
    setHeadTexts(RLReport1, period, QStringLiteral("Készült: "));
    const QDate from = periodDate(period.from);
    const QDate to = periodDate(period.to);

    // The rows with the columns the report prints, each code's figures on its first row in the
    // report's order: by name in the Hungarian alphabetical order, as the registers sort their
    // names. The rows are read in stored order and put in that order while the items are summed;
    // a name that is neither NULL nor a text leaves the ordering to SQLite.
    const QString name = db::Connection::quoted(m_layout.order);
    QStringList columns{QStringLiteral("rowid"), QStringLiteral("KOD")};
    for (const QString& printed : std::as_const(m_layout.printed))
        columns << db::Connection::quoted(printed);
    columns << name;
    struct Read {
        Row row;
        QString code;
    };
    QList<Read> read;
    std::vector<db::StoredName> names;
    auto readRows = [&](const QString& orderBy) {
        read.clear();
        names.clear();
        bool texts = true;
        db::Statement rows(QStringLiteral("SELECT %1 FROM %2%3").arg(columns.join(QLatin1Char(',')), db::Connection::quoted(m_layout.table), orderBy));
        const int nameAt = int(m_layout.printed.size()) + 2;
        while (rows.next()) {
            Read r{{rows.integer(0), {}, {}}, rows.value(1).toString()};
            for (int i = 0; i < m_layout.printed.size(); ++i)
                r.row.printed << rows.value(i + 2);
            const bool null = rows.isNull(nameAt);
            texts = texts && (null || rows.isText(nameAt));
            names.push_back({r.row.id, null, rows.bytes(nameAt)});
            read << r;
        }
        return texts;
    };
    std::future<std::vector<int>> ordering;
    const bool texts = readRows(QString());
    if (texts)
        ordering = std::async(std::launch::async, db::nameOrder, std::cref(names));
    else
        readRows(QStringLiteral(" ORDER BY %1 COLLATE %2, rowid").arg(name, QLatin1String(db::kNameCollation)));
    const QHash<QString, Turnover> sums = sumItems(m_layout.key, from, to);
    std::vector<int> order(read.size());
    if (texts)
        order = ordering.get();
    else
        std::iota(order.begin(), order.end(), 0);

    m_rows.clear();
    m_rows.reserve(read.size());
    QHash<qint64, Turnover> figures;
    QSet<QString> placed;
    for (const int at : order) {
        Row row = read.at(at).row;
        const QString& code = read.at(at).code;
        const auto sum = sums.constFind(code);
        if (sum != sums.constEnd() && !placed.contains(code)) {
            placed.insert(code);
            figures.insert(row.id, *sum);
            row.figures = *sum;
        }
        m_rows << row;
    }
    {
        db::Transaction transaction;
        writeScratch(m_layout.table, m_layout.stored, figures);
        transaction.commit();
    }
}

std::unique_ptr<SummingRows> TurnoverReport::rows() const
{
    // The rows as FormCreate read and wrote them: a row without figures holds 0 in the scratch columns.
    QStringList names = m_layout.printed;
    QStringList summed;
    for (const Scratch& c : m_layout.stored)
        summed << c.column;
    names << summed;
    for (const Scratch& c : m_layout.shown)
        names << c.column;
    QList<QVariantList> values;
    values.reserve(m_rows.size());
    for (const Row& r : m_rows) {
        QVariantList row = r.printed;
        for (const Scratch& c : m_layout.stored)
            row << r.figures.*c.figure;
        for (const Scratch& c : m_layout.shown)
            row << r.figures.*c.figure;
        values << row;
    }
    return std::make_unique<SummingRows>(std::make_unique<report::RowsSource>(names, std::move(values)), summed);
}

int TurnoverReport::exec()
{
    int result = QDialog::Rejected;
    try {
        FormCreate();
        const std::unique_ptr<SummingRows> source = rows();
        RLReport1.setSource(QStringLiteral("Table1"), source.get());
        showReport(RLReport1, parentWidget());
        RLReport1.setSource(QStringLiteral("Table1"), nullptr);
        result = QDialog::Accepted;
    } catch (const std::exception& e) {
        RLReport1.setSource(QStringLiteral("Table1"), nullptr);
        ui::reportError(e);
    }
    return result;
}

} // namespace reports
