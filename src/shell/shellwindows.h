#pragma once

namespace shell {

// Registers the shell's own windows that the main window opens by class name:
// "Tdatumtolig", "Tnaptar", "Tabout_bp", "Tfnaplo".
void registerShellWindows();

// The backup, restore and issuer settings windows: "Tfmentes", "Tfvisszatoltes", "Tregisztracio1".
void registerBackupAndSettingsWindows();

} // namespace shell
