#include "turnover.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "ui/application.h"
#include "ui/messageerror.h"
#include "ui/texts.h"

#include <QSet>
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

    QSqlQuery forint = db::Connection::query(QStringLiteral("SELECT %1, %2 FROM mktet WHERE date(DATUM) BETWEEN ? AND ? GROUP BY %1")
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

    // Foreign items carry their date as a text: every one is checked before anything counts.
    const QHash<QString, double> rates = foreignRates();
    QHash<QString, QDate> dates;
    QSqlQuery foreign = db::Connection::query(
        QStringLiteral("SELECT KOD, DATUM, %1, %2 FROM mktet_deviza GROUP BY KOD, DATUM, %1").arg(column, QString::fromLatin1(kSums)));
    while (foreign.next()) {
        const QString kod = foreign.value(0).toString();
        const QString text = foreign.value(1).toString();
        auto known = dates.constFind(text);
        if (known == dates.constEnd())
            known = dates.insert(text, ui::parseDateText(text));
        const QDate date = *known;
        if (!date.isValid())
            throw ui::MessageError(QStringLiteral("A(z) %1 devizás számla tételének dátuma (\"%2\") nem érvényes dátum.").arg(kod, text));
        if (date < from || date > to)
            continue;
        const QString code = foreign.value(2).toString();
        const auto rate = rates.constFind(kod);
        if (code.isEmpty() || rate == rates.constEnd())
            continue;
        Turnover& t = sums[code];
        t.quantity += foreign.value(3).toDouble();
        t.net += *rate * foreign.value(4).toDouble();
        t.gross += *rate * foreign.value(5).toDouble();
    }
    return sums;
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
