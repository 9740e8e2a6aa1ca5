/*
 * Sets up the customer turnover report purely through its Layout. TurnoverReport sums the period's
 * items per customer, writes the net and gross values into the customers' scratch columns, and
 * prints them.
 */
#include "tfvevok_forgalma.h"

using reports::Turnover;

// Items are keyed by customer. The columns total 110+40+40 = 190 mm. Rows are read from ugyfelek
// in NEV1 order. Both ertek and brutto_ertek are stored scratch columns, so each gets a total
// under its own column.
Tfvevok_forgalma::Tfvevok_forgalma(QWidget* parent)
    : TurnoverReport({reports::TurnoverKey::Customer,
                      QStringLiteral("Vásárlók forgalma név szerint növekvő sorrendben"),
                      {
                          {QStringLiteral("NEV1"), QStringLiteral("Vevő sorszáma és neve"), QStringLiteral("[KOD] [NEV1]"), 110, false, QString()},
                          {QStringLiteral("ertek"), QStringLiteral("Vásárolt nettó érték"), QStringLiteral("[ertek]"), 40, true,
                           reports::kSumMask},
                          {QStringLiteral("brutto_ertek"), QStringLiteral("Vásárolt bruttó érték "), QStringLiteral("[brutto_ertek]"), 40,
                           true, reports::kSumMask},
                      },
                      QStringLiteral("ugyfelek"),
                      QStringLiteral("NEV1"),
                      {QStringLiteral("KOD"), QStringLiteral("NEV1")},
                      {{QStringLiteral("ertek"), &Turnover::net}, {QStringLiteral("brutto_ertek"), &Turnover::gross}}},
                     parent)
{
    setObjectName(QStringLiteral("fvevok_forgalma"));
}
