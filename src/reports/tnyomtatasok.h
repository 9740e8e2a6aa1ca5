#pragma once

#include "bandedreport.h"
#include "report/report.h"

#include <QDialog>

#include <functional>

namespace db {
class Dataset;
}

namespace reports {

// The two template lists of the forint invoices.
enum class InvoiceList {
    Issued,     // every issued invoice, "szamlak.lrf"
    Unpaid,     // the invoices without a payment-date text, "szamlak_fizetetlen.lrf"
};

} // namespace reports

// The print data module of the template invoice lists: the forint invoice headers and the report
// whose layout is loaded from the list's template file at each run. It is never shown itself:
// exec() runs the list: it opens the preview window, which does not block, and returns.
class Tnyomtatasok : public QDialog {
    Q_OBJECT
public:
    explicit Tnyomtatasok(reports::InvoiceList list, QWidget* parent = nullptr);
    ~Tnyomtatasok() override;

    static QString templateFile(reports::InvoiceList list);

    db::Dataset* tmszkifej;         // mszkifej, in stored order

    int exec() override;

    // The footer line into every view named "labsor".
    static void frreportEnterRect(report::Report& frreport);

private:
    reports::InvoiceList m_list;
};
