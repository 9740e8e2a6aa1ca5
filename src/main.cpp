#include "shell/startup.h"
#include "ui/application.h"

#ifdef SZAMLAZO_HAS_REGISTERS
#include "registers/registerwindows.h"
#endif
#ifdef SZAMLAZO_HAS_INVOICING
#include "invoicing/registerwindows.h"
#endif
#ifdef SZAMLAZO_HAS_REPORTS
#include "reports/registerwindows.h"
#endif
#ifdef SZAMLAZO_HAS_TAXREPORT
#include "taxreport/registerwindows.h"
#endif

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
#ifdef SZAMLAZO_HAS_REGISTERS
    registers::registerWindows();
#endif
#ifdef SZAMLAZO_HAS_INVOICING
    invoicing::registerWindows();
#endif
#ifdef SZAMLAZO_HAS_REPORTS
    reports::registerWindows();
#endif
#ifdef SZAMLAZO_HAS_TAXREPORT
    taxreport::registerWindows();
#endif
    return shell::runProgram(app);
}
