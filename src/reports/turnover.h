#pragma once

#include "bandedreport.h"

#include "report/report.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace db {
class Dataset;
}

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
// whose invoice header is missing counts nowhere, as does an item without a code. A foreign item
// whose date text is no date stops the sums with a ui::MessageError naming the invoice and the text.
QHash<QString, Turnover> sumItems(TurnoverKey key, const QDate& from, const QDate& to);

// Runs one prepared UPDATE per row: the statement's values, then the row id as its last value.
void writeByRow(const QString& update, const QHash<qint64, Turnover>& byRow,
                const std::function<QVariantList(const Turnover&)>& values);

// The common part of the two turnover reports: the period, the sums written into the scratch
// columns of the first row (in the report's order) of each code in one transaction, the table
// walked by the report, the preview. exec() runs it all and opens the preview, which does not
// block, and returns.
class TurnoverReport : public QDialog {
    Q_OBJECT
public:
    db::Dataset* Table1;
    report::Report RLReport1;

    int exec() override;
    void FormCreate();

protected:
    TurnoverReport(TurnoverKey key, const QString& table, const QString& order, QWidget* parent);
    ~TurnoverReport() override;

    // Resets the scratch columns of every row and writes the figures given by row id; runs
    // inside the transaction.
    virtual void writeFigures(const QHash<qint64, Turnover>& byRow) = 0;
    // The rows the report walks, with the sums its summary reads.
    virtual std::unique_ptr<SummingRows> rows() = 0;

    QHash<qint64, Turnover> m_figures;      // by row id, for the report's own fields

private:
    TurnoverKey m_key;
    QString m_order;
};

} // namespace reports
