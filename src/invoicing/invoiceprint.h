#pragma once

#include "report/report.h"
#include "shell/numbering.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace db {
class Dataset;
}

namespace invoicing {

enum class PrintMode { Print, Preview };

// Prints (counts and closes) or previews the current invoice of a register: `header` is the
// register's header table standing on the invoice, `items` its item table holding exactly that
// invoice's items. Messages go to the user; false when nothing was printed or shown.
bool printInvoice(shell::Series series, db::Dataset& header, db::Dataset& items, PrintMode mode,
                  QWidget* parent = nullptr);

// The copy line (SOR1) and the copies line (SOR6) for an invoice printed `printCount` times.
struct CopyLines {
    QString copy;
    QString copies;
};
CopyLines copyLines(bool sheetPrinting, int copyCount, double printCount);

// The texts a print or a preview writes into its print parameter row, by column name.
QVariantMap printParameters(shell::Series series, const db::Dataset& header, PrintMode mode);

// The forint invoice's amount in words, " azaz ", the whole forints in words, two blanks and the
// hundredths ("50/100 Ft"), both as the total's figure prints them (a storno's with "mínusz").
QString amountLine(double total);

// The invoice layout of a series: the compiled-in forint layout, or the foreign-currency one
// read from "szamla_en.lrf" in the working directory. Throws report::Error.
report::Report invoiceLayout(shell::Series series);

// The data sources an invoice layout reads, by the names the layouts use.
inline constexpr char kHeaderSource[] = "table1";
inline constexpr char kItemSource[] = "table2";
inline constexpr char kSettingsSource[] = "fomenu.table1";
inline constexpr char kParameterSource[] = "fomenu.tptabla";

// Sets the views that a print fills directly (amount in words, footer line, bank account,
// 0 % VAT code, logo) for the current header and settings row. Throws report::Error when the
// layout lacks the logo view "Picture1" or the view "Memo70".
void fillInvoiceViews(report::Report& layout, shell::Series series, const db::Dataset& header,
                      const db::Dataset& settings);

// Where prepared reports go: by default prints go to the printer at printer_index and previews
// to the preview dialog. Tests and the benchmark put their own output in place; an empty
// function restores the default. The output throws report::Error when it fails.
using ReportOutput = std::function<void(const report::Report&, QWidget* parent)>;
void setPrintOutput(ReportOutput output);
void setPreviewOutput(ReportOutput output);
// The preview output, for the register lists.
void previewReport(const report::Report& report, QWidget* parent);

} // namespace invoicing
