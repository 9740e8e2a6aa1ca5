/*
 * Starts the program: creates the application, registers the windows, then runs it and returns its
 * exit code.
 */
#include "allwindows.h"
#include "shell/startup.h"
#include "ui/application.h"

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    registerAllWindows();
    return shell::runProgram(app);
}
