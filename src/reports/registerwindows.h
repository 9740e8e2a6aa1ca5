#pragma once

namespace reports {

// Registers the windows of the lists and reports with the shell's registry:
// "Tnyomtatasok" (the issued forint invoices) and "Tnyomtatasok_fizetetlen" (the unpaid ones),
// the six banded invoice lists "Tfpszamlaknyom" ... "Tfpszamlaknyom_kifizetetlen_dev", and the
// turnover reports "Tfvevok_forgalma" and "Tftermekek_forgalma".
void registerWindows();

} // namespace reports
