/*
 * Builds the six banded invoice lists over an invoice header table. A constructor takes one
 * InvoiceListKind and opens a dataset on that series' header table. For the foreign series it adds
 * forint columns calculated at the invoice's rate, then lays out the title, detail, summary and
 * footer bands. exec() first runs FormCreate, which reads the period dialog, sets the head texts,
 * filter and order, and opens the table. It then wraps the table in SummingRows totalling gross,
 * VAT and net, binds it as "Table1", shows the preview, unbinds it and closes the table.
 */
#include "tfpszamlaknyom.h"

#include "db/dataset.h"
#include "ui/application.h"
#include "ui/texts.h"

#include <exception>

namespace reports {

namespace {

using shell::Series;

// Fields follow InvoiceListKind: series, filtered date column, unpaid only, asks for the period
// again, title, note, and the last column's heading and field. Only the foreign fulfilment-date
// kind and the foreign unpaid kind set asksPeriodAgain. The unpaid kinds end in FIZ_HAT rather
// than TELJ_DAT. m_kind keeps a reference to one of these objects, which last as long as the
// program.
const InvoiceListKind kIssued{Series::Forint, "DATUM", false, false, "Kiállitott számlák listája növekvő sorrendben",
                              "( számla kelte szerint szűrve )", "Telj.dátuma", "TELJ_DAT"};
const InvoiceListKind kIssuedByFulfilment{Series::Forint, "TELJ_DAT", false, false, "Kiállitott számlák listája növekvő sorrendben",
                                          "( teljesítés dátuma szerint szűrve )", "Telj.dátuma", "TELJ_DAT"};
const InvoiceListKind kUnpaid{Series::Forint, "DATUM", true, false, "Kifizetetlen számlák listája növekvő sorrendben",
                              "( számla kelte szerint szűrve )", "Fiz.határidő", "FIZ_HAT"};
const InvoiceListKind kForeign{Series::Foreign, "DATUM", false, false, "Kiállitott devizás számlák listája növekvő sorrendben",
                               "( számla kelte szerint szűrve )", "Telj.dátuma", "TELJ_DAT"};
const InvoiceListKind kForeignByFulfilment{Series::Foreign, "TELJ_DAT", false, true,
                                           "Kiállitott devizás számlák listája növekvő sorrendben",
                                           "( teljesítés dátuma szerint szűrve )", "Telj.dátuma", "TELJ_DAT"};
const InvoiceListKind kForeignUnpaid{Series::Foreign, "DATUM", true, true, "Kifizetetlen devizás számlák listája növekvő sorrendben",
                                     "( számla kelte szerint szűrve )", "Fiz.hat.", "FIZ_HAT"};

// The band source the detail and summary bands read.
const QString kRows = QStringLiteral("Table1");

// The amounts of a line: in forint as stored, or converted at the invoice's rate.
struct Amounts {
    QString gross;
    QString vat;
    QString net;
};

// For the foreign series these are the calculated columns the constructor adds; for the forint
// series they are the stored columns. The same names serve as the detail expressions and, with
// "sum_" in front, as the summary's totals.
Amounts amounts(Series series)
{
    if (series == Series::Foreign)
        return {QStringLiteral("mindosszesen_ft"), QStringLiteral("afa_ertek_ft"), QStringLiteral("szamlft_ft")};
    return {QStringLiteral("MINDOSSZESEN"), QStringLiteral("AFA_ERTEK"), QStringLiteral("SZAMLFT")};
}

} // namespace

bool isUnpaid(const QDate& paid)
{
    const QString text = paid.isValid() ? ui::dateText(paid) : QStringLiteral("1899.12.30");
    // Only the first character counts. '1', and anything before '2', means unpaid, as does the
    // zero date used for an invalid value. An empty text also counts as unpaid.
    return text.isEmpty() || text.at(0) < QLatin1Char('2');
}

} // namespace reports

using reports::Amounts;
using shell::Series;

Tfpszamlaknyom::Tfpszamlaknyom(QWidget* parent)
    : Tfpszamlaknyom(reports::kIssued, parent)
{
}

// m_kind binds by reference to the argument, so the kind passed in must outlive the dialog, as the
// file's constants do.
Tfpszamlaknyom::Tfpszamlaknyom(const reports::InvoiceListKind& kind, QWidget* parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("fpszamlaknyom"));
    // The dataset is a child of the dialog and is deleted with it. Its table is the one
    // shell::headerTable gives for the kind's series.
    Table1 = new db::Dataset(shell::headerTable(kind.series), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    if (kind.series == Series::Foreign) {
        // forint values at the invoice's rate, not rounded
        for (const auto& [name, column] : {std::pair{"mindosszesen_ft", "MINDOSSZESEN"}, std::pair{"afa_ertek_ft", "AFA_ERTEK"},
                                           std::pair{"szamlft_ft", "SZAMLFT"}}) {
            const QString source = QString::fromLatin1(column);
            // source is captured by value because the lambda runs later, each time the dataset
            // computes the field. For example, MINDOSSZESEN 100 at ARFOLYAM 390 gives
            // mindosszesen_ft 39000, unrounded.
            Table1->addCalculated(QString::fromLatin1(name), [source](const db::Dataset& d) {
                return d.number(source) * d.number(QStringLiteral("ARFOLYAM"));
            });
        }
    }
    // The layout is built once here; FormCreate fills its variables at each run.
    layOut();
}

Tfpszamlaknyom::~Tfpszamlaknyom() = default;

void Tfpszamlaknyom::layOut()
{
    using reports::addText;
    using report::Band;
    const bool foreign = m_kind.series == Series::Foreign;
    const Amounts sums = reports::amounts(m_kind.series);

    Band* head = RLReport1.addBand(Band::Type::Title, QStringLiteral("RLfej"), 42);
    // addHead returns the height it used. The filter line goes at that height and the column
    // headings 6 mm below it.
    const double top = reports::addHead(head, QString::fromUtf8(m_kind.title), QString::fromUtf8(m_kind.note));
    RLReport1.setTitle(QString::fromUtf8(m_kind.title));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    addText(head, QStringLiteral("RLszurosor"), {0, top, 190, 5}, QStringLiteral("[RLszurosor]"), 8, false,
            Qt::AlignHCenter | Qt::AlignVCenter);

    Band* lines = RLReport1.addBand(Band::Type::MasterData, QStringLiteral("RLBtetelek"), 5);
    lines->setSource(reports::kRows);
    // The widths always total 190 mm, matching the filter line. Forint: 30+58+20+24+22+18+18.
    // Foreign: the customer column shrinks to 48 mm to make room for the 10 mm currency column.
    QList<reports::Column> columns{
        {QStringLiteral("kod_hosszu"), QStringLiteral("Számlaszám"), QStringLiteral("[kod_hosszu]"), 30, false, {}},
        {QStringLiteral("AVNEV1"), QStringLiteral("Vevő sorszáma és neve"), QStringLiteral("[AVKOD] [AVNEV1]"), foreign ? 48.0 : 58.0, false, {}},
    };
    if (foreign)
        columns << reports::Column{QStringLiteral("DEVIZAKOD"), QStringLiteral("Dev."), QStringLiteral("[DEVIZAKOD]"), 10, false, {}};
    columns << reports::Column{QStringLiteral("FIZMOD"), QStringLiteral("Fiz.módja"), QStringLiteral("[FIZMOD]"), 20, false, {}}
            << reports::Column{QStringLiteral("brutto"), QStringLiteral("Bruttó érték"), QLatin1Char('[') + sums.gross + QLatin1Char(']'),
                               24, true, reports::kSumMask}
            << reports::Column{QStringLiteral("afa"), QStringLiteral("ÁFA érték"), QLatin1Char('[') + sums.vat + QLatin1Char(']'), 22,
                               true, reports::kSumMask}
            << reports::Column{QStringLiteral("DATUM"), QStringLiteral("Kelte"), QStringLiteral("[DATUM]"), 18, true, {}}
            << reports::Column{QString::fromLatin1(m_kind.lastColumn), QString::fromUtf8(m_kind.lastHeading),
                               QStringLiteral("[%1]").arg(QString::fromLatin1(m_kind.lastColumn)), 18, true, {}};
    reports::addColumns(head, top + 6, lines, columns);

    Band* total = RLReport1.addBand(Band::Type::Summary, QStringLiteral("RLBosszesen"), 18);
    total->setSource(reports::kRows);
    const QList<std::pair<const char*, QString>> totals{{"ÁFA érték összesen: ", sums.vat},
                                                        {"Nettó érték összesen: ", sums.net},
                                                        {"Bruttó érték összesen: ", sums.gross}};
    // The totals stack 5 mm apart at y 2, 7 and 12, so the last one ends at 17 mm inside the 18 mm
    // band. Each reads sum_<field>, which SummingRows holds after the last row.
    double y = 2;
    for (const auto& [label, field] : totals) {
        report::View* sum = addText(total, QStringLiteral("RLosszesen_") + field, {70, y, 120, 5},
                                    QString::fromUtf8(label) + QStringLiteral("[sum_") + field + QLatin1Char(']'), 9, true, right);
        sum->setFormat(reports::kSumMask);
        sum->setFit(report::View::Fit::Shrink);
        y += 5;
    }

    reports::addFooter(RLReport1, QStringLiteral("RLBand1"));
}

void Tfpszamlaknyom::FormCreate()
{
    if (m_kind.asksPeriodAgain)
        reports::showPeriodDialogWithCustomer();
    m_period = reports::periodValues();
    // Only these five characters are compared with AVKOD in the filter.
    m_customerCode = m_period.customer.left(5);
    // The texts are parsed to dates only when a customer is given; periodDate throws on a text
    // that is no date, and exec() catches and reports it. Without a customer, the filter compares
    // the raw texts instead.
    if (!m_period.customer.isEmpty()) {
        m_from = reports::periodDate(m_period.from);
        m_to = reports::periodDate(m_period.to);
    }
    reports::setHeadTexts(RLReport1, m_period);
    RLReport1.setVariable(QStringLiteral("RLszurosor"), m_period.customer.trimmed());

    // The filter reads m_period, m_customerCode, m_from and m_to, so it is installed only after
    // they are filled.
    Table1->setFilter([this](const db::Dataset& row) { return Table1FilterRecord(row); });
    Table1->setOrder(QStringLiteral("KOD"));
    Table1->open();
    Table1->first();
}

bool Tfpszamlaknyom::Table1FilterRecord(const db::Dataset& row) const
{
    // Rows that shell::isUnfilledSeed flags by their DATUM and AVKOD never appear in any of the
    // lists.
    if (shell::isUnfilledSeed(row.date(QStringLiteral("DATUM")), row.text(QStringLiteral("AVKOD"))))
        return false;
    if (m_kind.unpaidOnly && !reports::isUnpaid(row.date(QStringLiteral("TELJESITVE"))))
        return false;
    const QString column = QString::fromLatin1(m_kind.dateColumn);
    if (m_period.customer.isEmpty()) {
        // compared as texts, as the dialog holds them
        const QDate date = row.date(column);
        const QString text = date.isValid() ? ui::dateText(date) : QStringLiteral("1899.12.30");
        // This is a lexical comparison, so it orders rows like dates only when the row's text and
        // the dialog's texts share one fixed-width, year-first form.
        return text >= m_period.from && text <= m_period.to;
    }
    if (row.text(QStringLiteral("AVKOD")) != m_customerCode)
        return false;
    const QDate date = row.date(column);
    // With a customer filter, a row whose date is invalid is dropped. Without one, the same row is
    // compared as the zero date text.
    return date.isValid() && date >= m_from && date <= m_to;
}

int Tfpszamlaknyom::exec()
{
    int result = QDialog::Rejected;
    try {
        FormCreate();
        const Amounts sums = reports::amounts(m_kind.series);
        // rows is a local object, so the report's "Table1" source is cleared on both the normal
        // path and the error path before rows is destroyed.
        reports::SummingRows rows(*Table1, {sums.gross, sums.vat, sums.net});
        RLReport1.setSource(reports::kRows, &rows);
        reports::showReport(RLReport1, parentWidget());
        RLReport1.setSource(reports::kRows, nullptr);
        result = QDialog::Accepted;
    } catch (const std::exception& e) {
        RLReport1.setSource(reports::kRows, nullptr);
        ui::reportError(e);
    }
    // The table is closed whether or not the run failed. Accepted is returned only when the
    // preview was reached without an exception.
    Table1->close();
    return result;
}

Tfpszamlaknyom_teljdat::Tfpszamlaknyom_teljdat(QWidget* parent)
    : Tfpszamlaknyom(reports::kIssuedByFulfilment, parent)
{
}

Tfpszamlaknyom_kifizetetlen::Tfpszamlaknyom_kifizetetlen(QWidget* parent)
    : Tfpszamlaknyom(reports::kUnpaid, parent)
{
}

Tfpszamlaknyom_dev::Tfpszamlaknyom_dev(QWidget* parent)
    : Tfpszamlaknyom(reports::kForeign, parent)
{
}

// This list and the foreign unpaid list are the two that show the period dialog again with the
// customer pick enabled.
Tfpszamlaknyom_teljdat_dev::Tfpszamlaknyom_teljdat_dev(QWidget* parent)
    : Tfpszamlaknyom(reports::kForeignByFulfilment, parent)
{
}

Tfpszamlaknyom_kifizetetlen_dev::Tfpszamlaknyom_kifizetetlen_dev(QWidget* parent)
    : Tfpszamlaknyom(reports::kForeignUnpaid, parent)
{
}
