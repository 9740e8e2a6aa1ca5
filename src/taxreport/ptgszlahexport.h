#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The monthly cash-invoice form file: its work tables, the loader that fills the work
// table from both invoice header tables, and the writer of the form file.
namespace taxreport::ptgszlah {

// Recreates the work table bizfej_work empty and creates system_penzatv and system_ptgszla
// when they are missing (existing ones keep their rows), in one transaction; throws db::Error
// (nothing changed) when a statement fails.
void createTables();

// The tables of the form that the table-creation command has not made yet.
QStringList missingTables();

enum class PaymentFilter { Any, Cash, Transfer };
// "Nem érdekes", "Készpénz", "Átutalás" (as the payment-mode box offers them).
PaymentFilter paymentFilterFromChoice(const QString& choice);
// start and end are date texts "yyyy.mm.dd"; the invoice date is compared as a date text.
bool invoiceSelected(PaymentFilter filter, const QString& start, const QString& end, const QString& dateText,
                     const QString& paymentMode);

// Refills bizfej_work with the selected invoices of mszkifej and mszkifej_deviza, amounts
// in forint, in one transaction; progress gets "table number" before each invoice.
// Returns the number of rows written.
int beolvasas(const QString& start, const QString& end, PaymentFilter filter,
              const std::function<void(const QString&)>& progress = {});

struct Address {
    QString irszam, varos, cimnev, jelleg, hazszam, epulet, lepcsohaz, szint, ajto;
};
struct Taxpayer {
    QString tulajdonos, tulajdon1, adoszam;
    Address seat;
};
struct Mailing {
    Address address;
    QString ugyintezo, telefon;
};
struct CashPlace {
    QString tulajdonos;
    Address address;
};
struct WorkRow {
    QString date;       // "yyyy.mm.dd"
    QString kodHosszu, storno, avnev, avirszam, rVaros, avcim;
    double szamlft = 0;
    double afaErtek = 0;
};

// The rows of bizfej_work in datumkod order.
QVector<WorkRow> workRows();
// The page count of the cover: one more than the pages of invoices, 1 without invoices.
int szamoldmeg(const QVector<WorkRow>& rows);
// "yyyy.mm.dd" -> "yyyymmdd".
QString datumvagas(const QString& dateText);
// The gross forint amount, its fraction cut off towards zero.
QString grossText(double szamlft, double afaErtek);
// The whole form file; start and end are date texts of the period.
QByteArray formFile(const Taxpayer& taxpayer, const Mailing& mailing, const CashPlace& cash, const QString& start,
                    const QString& end, const QVector<WorkRow>& rows);

} // namespace taxreport::ptgszlah
