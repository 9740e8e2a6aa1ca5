#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "queryrow.h"

#include <QXmlStreamWriter>

#include <array>

class QIODevice;

namespace taxreport {

// The audit invoice data file of the tax authority's 2013 schema, one element a line.
// The caller selects the invoices and calls, in order: fej_export once, then for each invoice
// szamlafej, szamlatetelek per item, szamlafejpenzugy; finally finish.
class AuditFile {
public:
    struct Settings {
        QString series;                 // "BSZ", "DEV", "FAD", "ESZ"
        QDate exportDate;               // the day the export window was opened
        bool smallTaxpayer = false;
        bool soleTrader = false;
        QString soleTraderRegNumber;
    };
    // The first or the last selected invoice, for the file head.
    struct Bound {
        QDate date;
        QString number;
    };

    // A value the authority's schema requires is missing or does not fit it; names the data.
    struct BadData {
        QString problem;
    };

    AuditFile(QIODevice* out, Settings settings);

    // The VAT rate in its shortest decimal form.
    static QString rateText(double rate);

    void fej_export(int invoiceCount, const Bound& first, const Bound& last);
    // Invoice head, issuer and customer; also sets the invoice's forint factor and clears its sums.
    // customer is null when the register holds no row for the invoice's customer code.
    // Every writer step throws BadData for a value the schema cannot take; the caller then
    // discards the file.
    void szamlafej(const QueryRow& header, const QueryRow& system, const QueryRow* customer);
    // One item's lines; the item enters the rate sums.
    void szamlatetelek(const QueryRow& item);
    // Modification, clauses, optional data and the summary of the sums.
    void szamlafejpenzugy(const QueryRow& header);
    void finish();                  // the closing line of the root

    // The audit file's own rates, 12 % among them, not the invoices' kVatRates.
    static constexpr std::array<int, 5> kRates{0, 5, 12, 18, 27};

private:
    // An element's start or end tag on a line of its own; indent goes before it.
    void open(const char* tag, const char* indent = "");
    void close();
    void blankLine();
    void leaf(const char* tag, const QString& value);
    // A text leaf the schema requires, of minLength to maxLength characters; what names the data.
    void requiredLeaf(const char* tag, const QString& value, const QString& what, int minLength = 1,
                      int maxLength = 100);
    // An optional text leaf: written only when not empty, then checked like a required one.
    void optionalLeaf(const char* tag, const QString& value, const QString& what, int minLength = 1,
                      int maxLength = 100);
    void numberLeaf(const char* tag, double value);
    void address(const QueryRow* row, const QString& whose);
    void computeTotals();

    QXmlStreamWriter m_xml;
    Settings m_settings;
    double m_factor = 1.0;
    int m_items = 0;                // items of the current invoice
    std::array<double, 5> m_net{};
    std::array<double, 5> m_vat{};
    std::array<double, 5> m_gross{};
    double m_netTotal = 0;
    double m_vatTotal = 0;
    double m_grossTotal = 0;
};

} // namespace taxreport
