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
    : TurnoverReport({reports::TurnoverKey::Customer,
                      QStringLiteral("ugyfelek"),
                      QStringLiteral("NEV1"),
                      {QStringLiteral("KOD"), QStringLiteral("NEV1")},
                      {{QStringLiteral("ertek"), &reports::Turnover::net}, {QStringLiteral("brutto_ertek"), &reports::Turnover::gross}}},
                     parent)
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
