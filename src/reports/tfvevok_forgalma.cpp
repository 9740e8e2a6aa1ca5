#include "tfvevok_forgalma.h"

#include "db/connection.h"
#include "db/dataset.h"

using reports::Column;

namespace {

const QList<Column>& columns()
{
    static const QList<Column> list{
        {QStringLiteral("NEV1"), QStringLiteral("Vevő sorszáma és neve"), QStringLiteral("[KOD] [NEV1]"), 110},
        {QStringLiteral("ertek"), QStringLiteral("Vásárolt nettó érték"), QStringLiteral("[ertek]"), 40, true, reports::kSumMask},
        {QStringLiteral("brutto_ertek"), QStringLiteral("Vásárolt bruttó érték "), QStringLiteral("[brutto_ertek]"), 40, true,
         reports::kSumMask},
    };
    return list;
}

} // namespace

Tfvevok_forgalma::Tfvevok_forgalma(QWidget* parent)
    : TurnoverReport(reports::TurnoverKey::Customer, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), parent)
{
    setObjectName(QStringLiteral("fvevok_forgalma"));
    using report::Band;
    Band* head = RLReport1.addBand(Band::Type::PageHeader, QStringLiteral("RLBand1"), 32);
    const double top = reports::addHead(head, QStringLiteral("Vásárlók forgalma név szerint növekvő sorrendben"), QString());
    Band* lines = RLReport1.addBand(Band::Type::MasterData, QStringLiteral("RLBand4"), 5);
    lines->setSource(QStringLiteral("Table1"));
    reports::addColumns(head, top + 2, lines, columns());

    Band* total = RLReport1.addBand(Band::Type::Summary, QStringLiteral("RLBand2"), 8);
    total->setSource(QStringLiteral("Table1"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    reports::addText(total, QStringLiteral("RLosszesen"), {0, 2, 110, 5}, QStringLiteral("Összesen:"), 9, true)->setFrame(report::View::Top);
    for (const char* field : {"ertek", "brutto_ertek"}) {
        const QString name = QString::fromLatin1(field);
        reports::addText(total, QStringLiteral("RLosszesen_") + name, {reports::columnLeft(columns(), name), 2, 40, 5},
                         QStringLiteral("[sum_%1]").arg(name), 9, true, right)
            ->setFormat(reports::kSumMask);
        total->view(QStringLiteral("RLosszesen_") + name)->setFrame(report::View::Top);
    }
    reports::addFooter(RLReport1, QStringLiteral("RLBand3"));
}

void Tfvevok_forgalma::writeFigures(const QHash<qint64, reports::Turnover>& byRow)
{
    db::Connection::exec(QStringLiteral("update ugyfelek set ertek          = 0;"));
    db::Connection::exec(QStringLiteral("update ugyfelek set brutto_ertek   = 0;"));
    reports::writeByRow(QStringLiteral("UPDATE ugyfelek SET ertek = ?, brutto_ertek = ? WHERE rowid = ?"), byRow,
                        [](const reports::Turnover& t) { return QVariantList{t.net, t.gross}; });
}

std::unique_ptr<reports::SummingRows> Tfvevok_forgalma::rows()
{
    return std::make_unique<reports::SummingRows>(*Table1, QStringList{QStringLiteral("ertek"), QStringLiteral("brutto_ertek")});
}
