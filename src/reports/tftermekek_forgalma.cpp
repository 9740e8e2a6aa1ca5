/*
 * Sets up the product turnover report purely through its Layout. TurnoverReport sums the period's
 * items per product, writes the net value into ERTEK, keeps the quantity only for display, and
 * lays out and prints the bands.
 */
#include "tftermekek_forgalma.h"

using reports::Turnover;

// Items are keyed by product. The columns total 95+35+20+40 = 190 mm. Rows are read from cikktorzs
// in NEV order. Only ERTEK is a stored, summed column, so the quantity column gets no total, and
// the unit column prints without a heading.
Tftermekek_forgalma::Tftermekek_forgalma(QWidget* parent)
    : TurnoverReport({reports::TurnoverKey::Product,
                      QStringLiteral("Termékek forgalma név szerint növekvő sorrendben"),
                      {
                          {QStringLiteral("NEV"), QStringLiteral("Termék kódja és megnevezése"), QStringLiteral("[KOD] [NEV]"), 95, false, QString()},
                          {QStringLiteral("mennyiseg"), QStringLiteral("Vásárolt mennyiség"), QStringLiteral("[mennyiseg]"), 35, true,
                           QStringLiteral("### ### ##0.###")},
                          {QStringLiteral("MEGYSEG"), QString(), QStringLiteral("[MEGYSEG]"), 20, false, QString()},
                          {QStringLiteral("ERTEK"), QStringLiteral("Vásárolt érték "), QStringLiteral("[ERTEK]"), 40, true, reports::kSumMask},
                      },
                      QStringLiteral("cikktorzs"),
                      QStringLiteral("NEV"),
                      {QStringLiteral("KOD"), QStringLiteral("NEV"), QStringLiteral("MEGYSEG")},
                      {{QStringLiteral("ERTEK"), &Turnover::net}},
                      {{QStringLiteral("mennyiseg"), &Turnover::quantity}}},
                     parent)
{
    setObjectName(QStringLiteral("ftermekek_forgalma"));
}
