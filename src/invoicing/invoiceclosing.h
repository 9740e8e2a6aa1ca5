#pragma once

#include "shell/numbering.h"

namespace db {
class Dataset;
}

namespace invoicing {

// The VAT of the current invoice in forint: as stored for a forint invoice, times the exchange
// rate for a foreign-currency invoice.
double vatInForint(const db::Dataset& header, shell::Series series);

// Whether the invoice must be reported online: |VAT| reaches the threshold and it is dated on or
// after the first day of online reporting.
bool mustReport(const db::Dataset& header, shell::Series series);

// Closes the current invoice of a register, reporting it online when it must be reported.
void closeInvoice(db::Dataset& header, shell::Series series);
// Reports the current invoice online because the user asks for it.
void reportVoluntarily(db::Dataset& header, shell::Series series);
// Marks the current invoice as recorded in the authority's system by other means.
void markReportedByHand(db::Dataset& header, shell::Series series);

} // namespace invoicing
