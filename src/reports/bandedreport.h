#pragma once

#include "report/datasource.h"
#include "report/report.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace db {
class Dataset;
}

namespace reports {

// Where a prepared list or report goes: the preview window by default. Tests put their own
// output in place; an empty function restores the default.
using ListPreview = std::function<void(const report::Report&, QWidget* parent)>;
void setListPreview(ListPreview preview);
void showReport(const report::Report& report, QWidget* parent);

// The display mask of the sums of the banded lists and reports.
inline const QString kSumMask = QStringLiteral("### ### ### ##0, Ft");

// The query-period dialog's controls as the lists and reports read them after it closed.
struct PeriodValues {
    QString from;           // the texts of Datumtol and Datumig
    QString to;
    QString customer;       // Ed_avkod as it stands
};
PeriodValues periodValues();
// The period's ends as dates; throws ui::MessageError naming the text that is no date.
QDate periodDate(const QString& text);
// Shows the query-period dialog modally with its customer pick button enabled, and disables the
// button again; how it was closed is not looked at.
void showPeriodDialogWithCustomer();

// The texts every banded list and report prints in its head and footer, as variables of the
// same names as their views: rlfotulajnev, rlfotulajcim, RLfoprogramnev, RLfoverzio,
// RLreportlabsor, RLdatumtolig, RLdatumoraperc (with `printTimePrefix` before the time).
void setHeadTexts(report::Report& report, const PeriodValues& period, const QString& printTimePrefix = {});

// A text view placed in a band, reading the expression `text`.
report::View* addText(report::Band* band, const QString& name, const QRectF& mm, const QString& text, double points = 8,
                      bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// The head every banded list and report prints: issuer name and address at the left, program
// title, version and page number at the right, the title (and the filter note, when given) and
// the period line in the middle. Returns the height used, in mm.
double addHead(report::Band* band, const QString& title, const QString& note);
// The page footer band `name`: the footer line and the print time.
void addFooter(report::Report& report, const QString& name);

// One column of a detail band: its heading in the head band and its text in the detail band.
struct Column {
    QString name;           // the detail view's name
    QString heading;
    QString text;           // an expression over the row's fields
    double width;           // mm
    bool number = false;    // right-aligned, and drawn narrower rather than cut
    QString format;
};
// Puts the headings at `top` of the head band and the texts into the detail band, side by side.
void addColumns(report::Band* head, double top, report::Band* detail, const QList<Column>& columns);
// The left edge of a column in mm, for placing a sum under it.
double columnLeft(const QList<Column>& columns, const QString& name);

// The rows a detail band walks, with the running sums of some fields ("sum_" + field), which
// the summary band reads after the last row.
class SummingRows : public report::DataSource {
public:
    SummingRows(db::Dataset& rows, QStringList summed);     // walks the dataset
    SummingRows(std::unique_ptr<report::DataSource> rows, QStringList summed);

    void first() override;
    void next() override;
    bool eof() const override { return m_rows->eof(); }
    bool hasField(const QString& name) const override;
    QVariant value(const QString& name) const override;

private:
    void add();
    // The index of a "sum_" name's field in m_summed, or -1.
    qsizetype sumIndex(const QString& name) const;

    std::unique_ptr<report::DataSource> m_rows;
    QStringList m_summed;
    QList<double> m_sums;
};

} // namespace reports
