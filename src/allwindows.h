#pragma once

// Registers the windows of every library, as the program does before it starts.

#include "invoicing/registerwindows.h"
#include "registers/registerwindows.h"
#include "reports/registerwindows.h"
#include "taxreport/registerwindows.h"

inline void registerAllWindows()
{
    registers::registerWindows();
    invoicing::registerWindows();
    reports::registerWindows();
    taxreport::registerWindows();
}
