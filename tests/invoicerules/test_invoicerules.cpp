/*
 * Checks the invoice arithmetic and rules of invoicing with Qt's data-driven tests: each slot with
 * a _data twin runs once per row added there. Items come from compact text read by items(), and
 * storno() builds the reversal of a list by passing each quantity through stornoQuantity. The
 * cases cover totals split over the four VAT rates, cash rounding to five, the parts of a printed
 * amount, the cash and paid predicates, per-rate header values and column names, and the long
 * number given when an invoice is kept.
 */
#include "invoicerules/invoicerules.h"
#include "report/format.h"

#include <QtTest>

#include <cmath>

using namespace invoicing;
using shell::Series;

namespace {

// "quantity*price@rate" items separated by ";", e.g. "1*100@27;2*5.25@5".
QList<Item> items(const QString& text)
{
    QList<Item> result;
    // An empty text gives no parts because of SkipEmptyParts, hence no items. "2*5.25@5" splits at
    // "@" into "2*5.25" and "5", then at "*", giving quantity 2, price 5.25, rate 5.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList priceRate = part.split(QLatin1Char('@'));
        const QStringList quantityPrice = priceRate.at(0).split(QLatin1Char('*'));
        result << Item{quantityPrice.at(0).toDouble(), quantityPrice.at(1).toDouble(), priceRate.at(1).toDouble()};
    }
    return result;
}

QList<Item> storno(QList<Item> original)
{
    // Only the quantity changes. Price and rate stay as they were, so any difference in the totals
    // comes from stornoQuantity alone.
    for (Item& item : original)
        item.quantity = stornoQuantity(item.quantity);
    return original;
}

} // namespace

class TestInvoiceRules : public QObject {
    Q_OBJECT

private slots:
    void totals_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<bool>("cash");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("vat");
        QTest::addColumn<QList<double>>("bases");       // 0, 5, 18, 27 %
        QTest::addColumn<double>("grandTotal");
        // Net 100 + 50.5 + 10 = 160.5. VAT 150.5 × 0.27 = 40.635 plus 10 × 0.05 = 0.5, giving
        // 41.135. Grand total 201.635, which the cash row rounds to 200 while net and VAT stay
        // unrounded.
        const QString example = QStringLiteral("1*100@27;1*50.5@27;1*10@5");
        QTest::newRow("100 and 50.5 at 27 %, 10 at 5 %") << example << false << 160.5 << 41.135
                                                          << QList<double>{0, 10, 0, 150.5} << 201.635;
        QTest::newRow("the same in cash, rounded") << example << true << 160.5 << 41.135
                                                   << QList<double>{0, 10, 0, 150.5} << 200.0;
        QTest::newRow("its storno") << QStringLiteral("-1*100@27;-1*50.5@27;-1*10@5") << false << -160.5 << -41.135
                                    << QList<double>{0, -10, 0, -150.5} << -201.635;
        QTest::newRow("its storno in cash") << QStringLiteral("-1*100@27;-1*50.5@27;-1*10@5") << true << -160.5 << -41.135
                                            << QList<double>{0, -10, 0, -150.5} << -200.0;
        // 1002.4 rounds down to 1000 and 1003 up to 1005, but only in cash. By transfer 1003 stays
        // 1003.
        QTest::newRow("1002.4 in cash") << QStringLiteral("1*1002.4@0") << true << 1002.4 << 0.0
                                        << QList<double>{1002.4, 0, 0, 0} << 1000.0;
        QTest::newRow("1003 in cash") << QStringLiteral("2*501.5@0") << true << 1003.0 << 0.0
                                      << QList<double>{1003, 0, 0, 0} << 1005.0;
        QTest::newRow("1003 by transfer") << QStringLiteral("2*501.5@0") << false << 1003.0 << 0.0
                                          << QList<double>{1003, 0, 0, 0} << 1003.0;
        // The 25 % item counts in net (110) and VAT (25 + 1.8 = 26.8) but has no base slot, so
        // only the 18 % base, 10, is filled.
        QTest::newRow("a rate of none of the four counts in the totals only")
            << QStringLiteral("1*100@25;1*10@18") << false << 110.0 << 26.8 << QList<double>{0, 0, 10, 0} << 136.8;
        // 0.333 × 3.01 = 1.00233 goes to the 27 % base and 2.5 × 0.1 = 0.25 to the 5 % base. VAT
        // is 1.00233 × 0.27 = 0.2706291 plus 0.0125, which is 0.2831291.
        QTest::newRow("unit price times quantity, unrounded") << QStringLiteral("0.333*3.01@27;2.5*0.1@5") << false
                                                              << 1.25233 << 0.2831291 << QList<double>{0, 0.25, 0, 1.00233}
                                                              << 1.5354591;
        QTest::newRow("empty rows add nothing") << QStringLiteral("0*0@0;1*10@18;0*0@0") << false << 10.0 << 1.8
                                                << QList<double>{0, 0, 10, 0} << 11.8;
        // A null text gives an empty list, and every total, the cash-rounded one included, is
        // zero.
        QTest::newRow("no items") << QString() << true << 0.0 << 0.0 << QList<double>{0, 0, 0, 0} << 0.0;
    }

    void totals()
    {
        QFETCH(QString, items);
        QFETCH(bool, cash);
        QFETCH(double, net);
        QFETCH(double, vat);
        QFETCH(QList<double>, bases);
        QFETCH(double, grandTotal);
        // The QFETCH variable named items hides the helper function, hence the global qualifier.
        const Totals t = invoicing::totals(::items(items), cash);
        QCOMPARE(t.net, net);
        QCOMPARE(t.vat, vat);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(t.base[i], bases.at(i));
        QCOMPARE(t.grandTotal, grandTotal);
        // the VAT of the four rates sums to the invoice's VAT but for the other rates' items
        double byRate = 0;
        for (const Item& item : ::items(items))
            if (rateIndex(item.rate) < 0)
                byRate += itemVat(item);
        for (const double v : t.vatByRate)
            byRate += v;
        QCOMPARE(byRate, vat);
    }

    // A storno negates every total of the original to the last bit, the cash-rounded one too.
    void stornoNegatesTotals_data()
    {
        QTest::addColumn<QString>("items");
        QTest::newRow("example") << QStringLiteral("1*100@27;1*50.5@27;1*10@5");
        QTest::newRow("fractions") << QStringLiteral("3*33.33@27;0.5*1.01@18;7*0.07@5;1.5*12.5@0");
        QTest::newRow("rounds to a five") << QStringLiteral("1*1003@0");
        // Storno of an already negative item turns it positive, and the totals must still mirror.
        QTest::newRow("already negative") << QStringLiteral("-2*40@27;1*100@27");
    }

    void stornoNegatesTotals()
    {
        QFETCH(QString, items);
        // Both payment modes run, so the cash-rounded grand total has to mirror as well, e.g. 1003
        // → 1005 against −1003 → −1005.
        for (const bool cash : {false, true}) {
            const Totals original = invoicing::totals(::items(items), cash);
            const Totals reversed = invoicing::totals(storno(::items(items)), cash);
            QCOMPARE(reversed.net, -original.net);
            QCOMPARE(reversed.vat, -original.vat);
            QCOMPARE(reversed.grandTotal, -original.grandTotal);
            for (int i = 0; i < 4; ++i)
                QCOMPARE(reversed.base[i], -original.base[i]);
        }
    }

    void printedAmount_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("figure");     // as the invoice prints the total
        QTest::addColumn<bool>("negative");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<int>("hundredths");
        QTest::newRow("0.005") << 0.005 << "0.01 Ft" << false << qint64(0) << 1;
        // The double nearest 1.005 lies just below the half, yet the expected figure and
        // hundredths are 1.01. The rounding must therefore follow the printed figure rather than
        // the stored binary value.
        QTest::newRow("1.005, stored below the half") << 1.005 << "1.01 Ft" << false << qint64(1) << 1;
        QTest::newRow("2.675, stored below the half") << 2.675 << "2.68 Ft" << false << qint64(2) << 68;
        QTest::newRow("12.345") << 12.345 << "12.35 Ft" << false << qint64(12) << 35;
        QTest::newRow("201.635") << 201.635 << "201.64 Ft" << false << qint64(201) << 64;
        QTest::newRow("5020.945") << 5020.945 << "5 020.95 Ft" << false << qint64(5020) << 95;
        // Rounding the hundredths up carries into the whole part: 99999.995 gives whole 100000 and
        // hundredths 0.
        QTest::newRow("99999.995 carries") << 99999.995 << "100 000.00 Ft" << false << qint64(100000) << 0;
        QTest::newRow("1234567.125") << 1234567.125 << "1 234 567.13 Ft" << false << qint64(1234567) << 13;
        QTest::newRow("9876543210.985") << 9876543210.985 << "9 876 543 210.99 Ft" << false << qint64(9876543210) << 99;
        QTest::newRow("storno -5020.945") << -5020.945 << "-5 020.95 Ft" << true << qint64(5020) << 95;
        QTest::newRow("storno -1234567.125") << -1234567.125 << "-1 234 567.13 Ft" << true << qint64(1234567) << 13;
        QTest::newRow("storno -0.125") << -0.125 << "-0.13 Ft" << true << qint64(0) << 13;
        // −0.004 prints as 0.00 without a sign, and the amount is not negative either.
        QTest::newRow("below half a hundredth") << -0.004 << "0.00 Ft" << false << qint64(0) << 0;
        QTest::newRow("whole") << 1270.0 << "1 270.00 Ft" << false << qint64(1270) << 0;
    }

    // The parts of a total come from the rounding of its printed figure.
    void printedAmount()
    {
        QFETCH(double, total);
        QFETCH(QString, figure);
        QFETCH(bool, negative);
        QFETCH(qint64, whole);
        QFETCH(int, hundredths);
        // The figure and the parts are derived from the same total in one row, so the parts must
        // agree with what the invoice prints.
        QCOMPARE(report::formatNumber(total, QStringLiteral("### ### ##0.00 Ft")), figure);
        const PrintedAmount amount = invoicing::printedAmount(total);
        QCOMPARE(amount.negative, negative);
        QCOMPARE(amount.whole, whole);
        QCOMPARE(amount.hundredths, hundredths);
    }

    void cashRounding_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");
        // The expected values round to the nearest multiple of five: endings 1–2 go down to 0, 3–7
        // go to 5, 8–9 go up to the next ten.
        QTest::newRow("1232") << 1232.0 << 1230.0;
        QTest::newRow("1233") << 1233.0 << 1235.0;
        QTest::newRow("1237") << 1237.0 << 1235.0;
        QTest::newRow("1238") << 1238.0 << 1240.0;
        // 1232.5 lies exactly between 1230 and 1235 and is expected to give 1230.
        QTest::newRow("1232.5 halves to even") << 1232.5 << 1230.0;
        QTest::newRow("1233.5 halves to even") << 1233.5 << 1235.0;
        QTest::newRow("1002.4") << 1002.4 << 1000.0;
        QTest::newRow("-1238") << -1238.0 << -1240.0;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("0.4") << 0.4 << 0.0;
        QTest::newRow("1999") << 1999.0 << 2000.0;
    }

    void cashRounding()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        QCOMPARE(otrekerekites(amount), rounded);
    }

    void cashRoundingApplies_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("applies");
        // Only the forint series with the setting on and the mode text exactly "Készpénz" is
        // rounded. A foreign cash invoice is not.
        QTest::newRow("forint, cash") << int(Series::Forint) << true << "Készpénz" << true;
        QTest::newRow("forint, cash, setting off") << int(Series::Forint) << false << "Készpénz" << false;
        QTest::newRow("forint, transfer") << int(Series::Forint) << true << "Átutalás" << false;
        QTest::newRow("forint, card") << int(Series::Forint) << true << "Bankkártya" << false;
        QTest::newRow("foreign, cash") << int(Series::Foreign) << true << "Készpénz" << false;
    }

    void cashRoundingApplies()
    {
        QFETCH(int, series);
        QFETCH(bool, setting);
        QFETCH(QString, mode);
        QFETCH(bool, applies);
        QCOMPARE(invoicing::cashRoundingApplies(Series(series), setting, mode), applies);
    }

    void paid_data()
    {
        QTest::addColumn<QDate>("paymentDate");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("paid");
        QTest::newRow("cash, no date") << QDate() << "Készpénz" << true << true;
        QTest::newRow("transfer, no date") << QDate() << "Átutalás" << false << false;
        QTest::newRow("transfer, paid") << QDate(2019, 3, 18) << "Átutalás" << false << true;
        // isCash compares the mode text exactly, so an empty mode or a lower-case first letter is
        // no cash. A cash invoice counts as paid without a payment date, while any other mode
        // needs a valid date.
        QTest::newRow("empty mode") << QDate() << "" << false << false;
        QTest::newRow("lower-case k is no cash") << QDate() << "készpénz" << false << false;
    }

    void paid()
    {
        QFETCH(QDate, paymentDate);
        QFETCH(QString, mode);
        QFETCH(bool, cash);
        QFETCH(bool, paid);
        QCOMPARE(isCash(mode), cash);
        QCOMPARE(isPaid(paymentDate, mode), paid);
    }

    // What the header stores per rate from the net bases, and the rounding difference.
    void headerValues()
    {
        // The VAT is base × rate / 100, so 150.5 at 27 gives 40.635, and the gross adds it to the
        // base: 191.135.
        QCOMPARE(rateVat(27, 150.5), 40.635);
        QCOMPARE(rateGross(27, 150.5), 191.135);
        QCOMPARE(rateVat(5, 10), 0.5);
        QCOMPARE(rateGross(5, 10), 10.5);
        QCOMPARE(rateVat(18, 100), 18.0);
        QCOMPARE(rateGross(18, 100), 118.0);
        // the zero rate: no VAT, not even a negative zero; the gross is the base to the bit
        QCOMPARE(rateVat(0, -50.1), 0.0);
        QVERIFY(!std::signbit(rateVat(0, -50.1)));
        // 0.1 + 0.2 is not exactly 0.3, so comparing with the same sum checks that the zero rate
        // returns the base untouched.
        QCOMPARE(rateGross(0, 0.1 + 0.2), 0.1 + 0.2);
        // The base column is upper case, the VAT and gross columns lower case, each followed by
        // the rate.
        QCOMPARE(baseColumn(27), QStringLiteral("ALAP27"));
        QCOMPARE(vatColumn(5), QStringLiteral("afa5"));
        QCOMPARE(grossColumn(0), QStringLiteral("ossz0"));

        // The expectations equal net plus VAT minus the grand total, rounded to a whole with
        // halves to even. 201.635 − 200 = 1.635 gives 2, 1002.5 − 1000 = 2.5 gives 2, and 1003.5 −
        // 1005 = −1.5 gives −2.
        QCOMPARE(roundingDifference(160.5, 41.135, 201.635), 0.0);
        QCOMPARE(roundingDifference(160.5, 41.135, 200), 2.0);
        QCOMPARE(roundingDifference(1000, 2.5, 1000), 2.0);    // halves to even
        QCOMPARE(roundingDifference(1000, 3.5, 1005), -2.0);
        QCOMPARE(roundingDifference(1000, 3.0, 1005), -2.0);
    }

    void rates()
    {
        // The four rates in ascending order; rateIndex gives a rate's position among them, or −1
        // for any other rate, a fractional one included.
        QCOMPARE(rateTexts(), QStringList({"0", "5", "18", "27"}));
        QCOMPARE(rateIndex(0), 0);
        QCOMPARE(rateIndex(27), 3);
        QCOMPARE(rateIndex(25), -1);
        QCOMPARE(rateIndex(27.5), -1);
    }

    void vatLabels_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("label");
        // The zero rate shows the label passed in. 5 is padded to three characters with a leading
        // space. Any other rate gets an empty label.
        QTest::newRow("0") << 0.0 << "AAM";
        QTest::newRow("5") << 5.0 << " 5%";
        QTest::newRow("18") << 18.0 << "18%";
        QTest::newRow("27") << 27.0 << "27%";
        QTest::newRow("25") << 25.0 << "";
        QTest::newRow("27.5") << 27.5 << "";
    }

    void vatLabels()
    {
        QFETCH(double, rate);
        QFETCH(QString, label);
        QCOMPARE(vatLabel(rate, QStringLiteral("AAM")), label);
    }

    void longNumber_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("longNumber");     // empty: the header keeps its own
        // With the number 2019-00042, a forint invoice gets the suffix BSZ and a foreign one DEV,
        // and a site code is appended after another slash. A modified transfer invoice with a
        // number of its own gets nullopt. Cash, or an empty current number, gets a new one.
        QTest::newRow("new forint") << int(Series::Forint) << "" << true << "Átutalás" << "" << "2019-00042/BSZ";
        QTest::newRow("new foreign at a site") << int(Series::Foreign) << "T01" << true << "" << "" << "2019-00042/DEV/T01";
        QTest::newRow("modified by transfer keeps its own") << int(Series::Forint) << "T01" << false << "Átutalás"
                                                            << "2019-00042/BSZ" << "";
        QTest::newRow("modified in cash gets it anew") << int(Series::Forint) << "T01" << false << "Készpénz"
                                                       << "2019-00042/BSZ" << "2019-00042/BSZ/T01";
        QTest::newRow("a placeholder becomes an invoice") << int(Series::Foreign) << "" << false << "Átutalás" << ""
                                                          << "2019-00042/DEV";
    }

    void longNumber()
    {
        QFETCH(int, series);
        QFETCH(QString, site);
        QFETCH(bool, isNew);
        QFETCH(QString, mode);
        QFETCH(QString, current);
        QFETCH(QString, longNumber);
        const std::optional<QString> given =
            longNumberOnKeep(QStringLiteral("2019-00042"), Series(series), site, isNew, mode, current);
        // value_or turns nullopt into an empty string, matching the empty expectation of the rows
        // that keep their own number.
        QCOMPARE(given.value_or(QString()), longNumber);
    }
};

// GUI-less main: the rules need no widgets.
QTEST_GUILESS_MAIN(TestInvoiceRules)
#include "test_invoicerules.moc"
