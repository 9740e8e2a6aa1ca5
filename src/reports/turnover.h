#pragma once

#include "bandedreport.h"

#include "report/report.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>

#include <memory>

namespace reports {

// What the items of a period add up to for one customer or product, in forint.
struct Turnover {
    double quantity = 0;
    double net = 0;
    double gross = 0;
};

enum class TurnoverKey { Customer, Product };      // the item's AVKOD or CIKKSZAM

// Sums the forint and the foreign-currency items dated from `from` to `to` (both included) by
// the whole customer or product code; foreign items count at the rate of their invoice, and one
// whose invoice header is missing adds its quantity but no value. An item without a code counts
// nowhere. A foreign item whose date text is no date stops the sums with a ui::MessageError naming
// the invoice and the text.
QHash<QString, Turnover> sumItems(TurnoverKey key, const QDate& from, const QDate& to);

// A scratch column of a customer or product and the figure it holds.
struct Scratch {
    QString column;
    double Turnover::*figure;
};
// Leaves the scratch columns of every row of `table` at 0 but for the figures given by row id.
void writeScratch(const QString& table, const QList<Scratch>& columns, const QHash<qint64, Turnover>& byRow);

// The common part of the two turnover reports: the period, the sums written into the scratch
// columns of the first row (in the report's order) of each code in one transaction, the rows
// walked by the report as they were read, the preview. exec() runs it all and opens the preview,
// which does not block, and returns.
class TurnoverReport : public QDialog {
    Q_OBJECT
public:
    report::Report RLReport1;

    int exec() override;
    void FormCreate();

protected:
    // The report is built from its layout: the head with the title and the column headings, a
    // line per row, the sums of the stored figures under their columns, the footer.
    struct Layout {
        TurnoverKey key;
        QString title;
        QList<Column> columns;
        QString table;              // the customers or the products
        QString order;              // the name column the report is in the alphabetical order of
        QStringList printed;        // the table's columns the report prints besides the figures
        QList<Scratch> stored;      // the figures kept in scratch columns; the report sums them
        QList<Scratch> shown = {};  // the figures the report prints without keeping them
    };
    TurnoverReport(Layout layout, QWidget* parent);
    ~TurnoverReport() override;

    // The rows the report walks, with the sums its summary reads.
    std::unique_ptr<SummingRows> rows() const;

private:
    struct Row {
        qint64 id;
        QVariantList printed;
        Turnover figures;       // zero but on each code's first row
    };
    Layout m_layout;
    QList<Row> m_rows;          // in the report's order
};

} // namespace reports
