#pragma once

class QApplication;

namespace shell {

// The main program: main window, splash, the long-lived windows, the event loop.
int runProgram(QApplication& app);

// Creates the windows that live for the whole run (after the main window).
void createLongLivedWindows();

} // namespace shell
