#pragma once

#include "shell/numbering.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The rules of an invoice: its VAT rates, its totals per rate, the cash rounding, the storno and the
// cash payment. No window and no table here: the editors, registers, documents and lists call these.
namespace invoicing {

// The VAT rates an invoice item may carry, in the order of the header's per-rate columns.
inline constexpr std::array<int, 4> kVatRates{0, 5, 18, 27};

// The rate a new product gets.
inline constexpr int kDefaultVatRate = 27;

// The position of a rate among kVatRates; -1 for any other rate.
int rateIndex(double rate);
// The rates as the item grid offers them: "0", "5", "18", "27".
QStringList rateTexts();
// The header columns of a rate: the net base "ALAP27", its VAT "afa27", its gross "ossz27".
QString baseColumn(int rate);
QString vatColumn(int rate);
QString grossColumn(int rate);
// The VAT label stored with a foreign-currency item: the zero-rate code, " 5%", "18%", "27%" or empty.
QString vatLabel(double rate, const QString& zeroRateCode);

// An item: its quantity, its unit price and its VAT rate in per cent.
struct Item {
    double quantity = 0;
    double unitPrice = 0;
    double rate = 0;
};

double itemNet(const Item& item);       // unit price times quantity, unrounded
double itemVat(const Item& item);       // rate per cent of the net
double itemGross(const Item& item);     // the net with its VAT, as the item grid shows it

// The VAT and the gross of a rate's net base, as the header stores them: the zero rate carries no VAT.
double rateVat(int rate, double base);
double rateGross(int rate, double base);

// The totals of an invoice, summed item by item in the order given, unrounded.
struct Totals {
    double net = 0;                     // every item's net
    double vat = 0;                     // every item's VAT
    std::array<double, 4> base{};       // the net per rate of kVatRates; other rates count in net only
    std::array<double, 4> vatByRate{};  // the items' VAT per rate of kVatRates
    double grandTotal = 0;              // net + VAT, cash rounded where that applies

    void add(const Item& item);
    // Closes the sums: the grand total from the net and the VAT, cash rounded when asked.
    void finish(bool cashRounding);
};

// The totals of these items; the grand total is cash rounded when asked.
template <class Items>
Totals totals(const Items& items, bool cashRounding)
{
    Totals t;
    for (const Item& item : items)
        t.add(item);
    t.finish(cashRounding);
    return t;
}

// Cash rounding: to a last digit of 0 or 5 (1232 -> 1230, 1233 -> 1235, 1238 -> 1240).
double otrekerekites(double amount);
// A payment mode of cash ("Készpénz", "K..."): such an invoice is paid when kept, on its invoice date,
// and counts as paid whatever its payment date says.
bool isCash(const QString& paymentMode);
// Whether an invoice counts as paid: a payment date in this millennium, or paid in cash.
bool isPaid(const QDate& paymentDate, const QString& paymentMode);
// Whether an invoice's grand total is cash rounded: a forint invoice paid in cash, with the setting on.
bool cashRoundingApplies(shell::Series series, bool roundingOn, const QString& paymentMode);
// The whole forints by which the unrounded gross (net + VAT) exceeds the grand total stored.
double roundingDifference(double net, double vat, double grandTotal);

// A total as its figure prints it with two decimals: the sign, the whole forints and the hundredths
// (5020.945 -> 5020 and 95, -0.004 -> 0 and 0 without a sign). The total in words takes them from here.
struct PrintedAmount {
    bool negative = false;
    qint64 whole = 0;
    int hundredths = 0;
};
PrintedAmount printedAmount(double total);

// A storno item carries the quantity of the original negated; its price and rate stay.
double stornoQuantity(double quantity);

// The long number a kept invoice gets in its register: always when new, on a modification when it
// is paid in cash or has none yet (a placeholder header becoming an invoice); otherwise it keeps its own.
std::optional<QString> longNumberOnKeep(const QString& number, shell::Series series, const QString& siteCode,
                                        bool isNew, const QString& paymentMode, const QString& currentLongNumber);

} // namespace invoicing
