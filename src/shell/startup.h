#pragma once

class QApplication;

namespace shell {

// The main program: main window, splash, the long-lived windows, the event loop.
int runProgram(QApplication& app);

// The toolkit's own dialogs (print, preview, file choosers) in Hungarian: installs the toolkit's
// Hungarian translation when it is present. The program's own texts are not translated.
bool installToolkitTranslation(QApplication& app);

// Creates the windows that live for the whole run (after the main window).
void createLongLivedWindows();

} // namespace shell
