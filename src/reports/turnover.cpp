#include "turnover.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/error.h"
#include "ui/application.h"
#include "ui/messageerror.h"
#include "ui/texts.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace reports {

namespace {

QString keyColumn(TurnoverKey key)
{
    return key == TurnoverKey::Customer ? QStringLiteral("AVKOD") : QStringLiteral("CIKKSZAM");
}

// The item figures summed by SQLite; the gross value takes a missing VAT rate as 0 %.
const char* const kSums = "SUM(KESZLET), SUM(KESZLET * EGYSEGAR), SUM((1 + ifnull(AFA, 0) / 100.0) * EGYSEGAR * KESZLET)";

// The first header of each foreign invoice number, its rate.
QHash<QString, double> foreignRates()
{
    QHash<QString, double> rates;
    QSqlQuery q = db::Connection::query(QStringLiteral("SELECT KOD, ARFOLYAM FROM mszkifej_deviza ORDER BY rowid"));
    while (q.next()) {
        const QString kod = q.value(0).toString();
        if (!rates.contains(kod))
            rates.insert(kod, q.value(1).toDouble());
    }
    return rates;
}

} // namespace

QHash<QString, Turnover> sumItems(TurnoverKey key, const QDate& from, const QDate& to)
{
    const QString column = keyColumn(key);
    QHash<QString, Turnover> sums;

    // A scan in stored order: walking the whole item table in code order through the code index
    // costs more than sorting the period's items.
    QSqlQuery forint = db::Connection::query(QStringLiteral("SELECT %1, %2 FROM mktet NOT INDEXED WHERE date(DATUM) BETWEEN ? AND ? GROUP BY %1")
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
    QSqlQuery texts = db::Connection::query(QStringLiteral("SELECT DATUM, min(KOD) FROM mktet_deviza GROUP BY DATUM"));
    while (texts.next()) {
        const QString text = texts.value(0).toString();
        const QDate date = ui::parseDateText(text);
        if (!date.isValid())
            throw ui::MessageError(QStringLiteral("A(z) %1 devizás számla tételének dátuma (\"%2\") nem érvényes dátum.")
                                       .arg(texts.value(1).toString(), text));
        if (date >= from && date <= to)
            inPeriod << text;
    }
    if (inPeriod.isEmpty())
        return sums;
    const QHash<QString, double> rates = foreignRates();
    QVariantList values;
    for (const QString& text : inPeriod)
        values << text;
    QStringList marks(inPeriod.size(), QStringLiteral("?"));
    QSqlQuery foreign = db::Connection::query(QStringLiteral("SELECT KOD, %1, %2 FROM mktet_deviza NOT INDEXED WHERE DATUM IN (%3) GROUP BY KOD, %1")
                                                  .arg(column, QString::fromLatin1(kSums), marks.join(QLatin1Char(','))),
                                              values);
    while (foreign.next()) {
        const QString kod = foreign.value(0).toString();
        const QString code = foreign.value(1).toString();
        const auto rate = rates.constFind(kod);
        if (code.isEmpty() || rate == rates.constEnd())
            continue;
        Turnover& t = sums[code];
        t.quantity += foreign.value(2).toDouble();
        t.net += *rate * foreign.value(3).toDouble();
        t.gross += *rate * foreign.value(4).toDouble();
    }
    return sums;
}

void writeByRow(const QString& update, const QHash<qint64, Turnover>& byRow,
                const std::function<QVariantList(const Turnover&)>& values)
{
    QSqlQuery q(db::Connection::database());
    if (!q.prepare(update))
        throw db::Error(QStringLiteral("Hibás SQL utasítás: %1").arg(update));
    for (auto it = byRow.cbegin(); it != byRow.cend(); ++it) {
        const QVariantList row = values(*it);
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        q.bindValue(int(row.size()), it.key());
        if (!q.exec())
            throw db::Error(QStringLiteral("Adatbázis hiba: %1").arg(q.lastError().text()));
    }
}

TurnoverReport::TurnoverReport(TurnoverKey key, const QString& table, const QString& order, QWidget* parent)
    : QDialog(parent), m_key(key), m_order(order)
{
    Table1 = new db::Dataset(table, this);
    Table1->setObjectName(QStringLiteral("Table1"));
}

TurnoverReport::~TurnoverReport() = default;

void TurnoverReport::FormCreate()
{
    const PeriodValues period = periodValues();
    setHeadTexts(RLReport1, period, QStringLiteral("Készült: "));
    const QDate from = periodDate(period.from);
    const QDate to = periodDate(period.to);
    const QHash<QString, Turnover> sums = sumItems(m_key, from, to);

    // Each code's figures go to its first row in the report's order.
    m_figures.clear();
    QSet<QString> placed;
    QSqlQuery rows = db::Connection::query(QStringLiteral("SELECT rowid, KOD FROM %1 ORDER BY %2, rowid")
                                               .arg(db::Connection::quoted(Table1->tableName()), db::Connection::quoted(m_order)));
    while (rows.next()) {
        const QString code = rows.value(1).toString();
        const auto sum = sums.constFind(code);
        if (sum != sums.constEnd() && !placed.contains(code)) {
            placed.insert(code);
            m_figures.insert(rows.value(0).toLongLong(), *sum);
        }
    }
    {
        db::Transaction transaction;
        writeFigures(m_figures);
        transaction.commit();
    }
    Table1->setOrder(m_order);
    Table1->open();
    Table1->first();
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
    Table1->close();
    return result;
}

} // namespace reports
