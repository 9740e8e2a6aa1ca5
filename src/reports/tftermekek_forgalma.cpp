#include "tftermekek_forgalma.h"

#include "db/connection.h"
#include "db/dataset.h"

using reports::Column;

namespace {

const QList<Column>& columns()
{
    static const QList<Column> list{
        {QStringLiteral("NEV"), QStringLiteral("Termék kódja és megnevezése"), QStringLiteral("[KOD] [NEV]"), 95},
        {QStringLiteral("mennyiseg"), QStringLiteral("Vásárolt mennyiség"), QStringLiteral("[mennyiseg]"), 35, true,
         QStringLiteral("### ### ##0.###")},
        {QStringLiteral("MEGYSEG"), QString(), QStringLiteral("[MEGYSEG]"), 20},
        {QStringLiteral("ERTEK"), QStringLiteral("Vásárolt érték "), QStringLiteral("[ERTEK]"), 40, true, reports::kSumMask},
    };
    return list;
}

} // namespace

Tftermekek_forgalma::Tftermekek_forgalma(QWidget* parent)
    : TurnoverReport({reports::TurnoverKey::Product,
                      QStringLiteral("cikktorzs"),
                      QStringLiteral("NEV"),
                      {QStringLiteral("KOD"), QStringLiteral("NEV"), QStringLiteral("MEGYSEG")},
                      {{QStringLiteral("ERTEK"), &reports::Turnover::net}},
                      {{QStringLiteral("mennyiseg"), &reports::Turnover::quantity}}},
                     parent)
{
    setObjectName(QStringLiteral("ftermekek_forgalma"));
    using report::Band;
    Band* head = RLReport1.addBand(Band::Type::PageHeader, QStringLiteral("RLBand1"), 32);
    const double top = reports::addHead(head, QStringLiteral("Termékek forgalma név szerint növekvő sorrendben"), QString());
    Band* lines = RLReport1.addBand(Band::Type::MasterData, QStringLiteral("RLBand4"), 5);
    lines->setSource(QStringLiteral("Table1"));
    reports::addColumns(head, top + 2, lines, columns());

    Band* total = RLReport1.addBand(Band::Type::Summary, QStringLiteral("RLBand2"), 8);
    total->setSource(QStringLiteral("Table1"));
    reports::addText(total, QStringLiteral("RLosszesen"), {0, 2, 150, 5}, QStringLiteral("Összesen:"), 9, true)->setFrame(report::View::Top);
    reports::addText(total, QStringLiteral("RLosszesen_ERTEK"), {reports::columnLeft(columns(), QStringLiteral("ERTEK")), 2, 40, 5},
                     QStringLiteral("[sum_ERTEK]"), 9, true, Qt::AlignRight | Qt::AlignVCenter)
        ->setFormat(reports::kSumMask);
    total->view(QStringLiteral("RLosszesen_ERTEK"))->setFrame(report::View::Top);
    reports::addFooter(RLReport1, QStringLiteral("RLBand3"));
}
