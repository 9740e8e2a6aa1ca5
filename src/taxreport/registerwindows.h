#pragma once

namespace taxreport {

// Registers the tax-report windows with the shell and installs the online client that the
// send operation uses.
void registerWindows();

} // namespace taxreport
