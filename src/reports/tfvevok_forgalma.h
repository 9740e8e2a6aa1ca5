#pragma once

#include "turnover.h"

// The customer turnover: the net and gross value of the items each customer bought in the
// period, forint and foreign-currency invoices together, in forint; every customer is listed,
// in name order. The figures are kept in the customers' scratch columns ertek and brutto_ertek.
class Tfvevok_forgalma : public reports::TurnoverReport {
    Q_OBJECT
public:
    explicit Tfvevok_forgalma(QWidget* parent = nullptr);
};
