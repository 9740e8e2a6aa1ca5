#pragma once

#include "bandedreport.h"

#include "report/report.h"
#include "shell/numbering.h"

#include <QDate>
#include <QDialog>

namespace db {
class Dataset;
}

namespace reports {

// What tells the six banded invoice lists apart.
struct InvoiceListKind {
    shell::Series series;
    const char* dateColumn;         // the date the period filters: DATUM or TELJ_DAT
    bool unpaidOnly;
    bool asksPeriodAgain;           // shows the period dialog a second time, with the customer pick
    const char* title;
    const char* note;
    const char* lastHeading;
    const char* lastColumn;
};

// The unpaid rule: the payment date written as a date text does not begin with "2" or later;
// an empty payment date reads as the zero date 1899.12.30.
bool isUnpaid(const QDate& paid);

} // namespace reports

// A banded list of the issued invoices of a period, optionally of one customer. It holds the
// header table and the report laid out on it and is never shown itself: exec() runs the
// creation steps (FormCreate) and opens the preview, which does not block, and returns.
class Tfpszamlaknyom : public QDialog {
    Q_OBJECT
public:
    explicit Tfpszamlaknyom(QWidget* parent = nullptr);
    ~Tfpszamlaknyom() override;

    db::Dataset* Table1;
    report::Report RLReport1;

    int exec() override;
    void FormCreate();
    bool Table1FilterRecord(const db::Dataset& row) const;

protected:
    Tfpszamlaknyom(const reports::InvoiceListKind& kind, QWidget* parent);

private:
    void layOut();

    const reports::InvoiceListKind& m_kind;
    reports::PeriodValues m_period;
    QString m_customerCode;         // the first five characters of the customer filter
    QDate m_from;                   // the period's ends as dates, with a customer filter only
    QDate m_to;
};

// by fulfilment date
class Tfpszamlaknyom_teljdat : public Tfpszamlaknyom {
    Q_OBJECT
public:
    explicit Tfpszamlaknyom_teljdat(QWidget* parent = nullptr);
};

// the unpaid invoices
class Tfpszamlaknyom_kifizetetlen : public Tfpszamlaknyom {
    Q_OBJECT
public:
    explicit Tfpszamlaknyom_kifizetetlen(QWidget* parent = nullptr);
};

// the foreign-currency invoices by invoice date
class Tfpszamlaknyom_dev : public Tfpszamlaknyom {
    Q_OBJECT
public:
    explicit Tfpszamlaknyom_dev(QWidget* parent = nullptr);
};

// the foreign-currency invoices by fulfilment date
class Tfpszamlaknyom_teljdat_dev : public Tfpszamlaknyom {
    Q_OBJECT
public:
    explicit Tfpszamlaknyom_teljdat_dev(QWidget* parent = nullptr);
};

// the unpaid foreign-currency invoices
class Tfpszamlaknyom_kifizetetlen_dev : public Tfpszamlaknyom {
    Q_OBJECT
public:
    explicit Tfpszamlaknyom_kifizetetlen_dev(QWidget* parent = nullptr);
};
