#pragma once

namespace reports {

// Registers the windows of the lists and reports with the shell's registry:
// "Tnyomtatasok" (the issued forint invoices) and "Tnyomtatasok_fizetetlen" (the unpaid ones).
void registerWindows();

} // namespace reports
