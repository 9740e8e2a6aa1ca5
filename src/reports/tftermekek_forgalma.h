#pragma once

#include "turnover.h"

// The product turnover: the quantity and the net value of each product sold in the period,
// forint and foreign-currency invoices together, in forint; every product is listed, in name
// order. The value is kept in the products' scratch column ERTEK, the quantity only for the
// report; the products' own KESZLET (minimum sale quantity) is left alone.
class Tftermekek_forgalma : public reports::TurnoverReport {
    Q_OBJECT
public:
    explicit Tftermekek_forgalma(QWidget* parent = nullptr);
};
