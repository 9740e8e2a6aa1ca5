#pragma once

namespace invoicing {

// Registers the invoicing windows with the shell's window registry (called once by main).
void registerWindows();

} // namespace invoicing
