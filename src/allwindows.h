#pragma once

// Registers the windows of every library this build holds, as the program does before it starts.
// Header-only: each target that includes it registers what it was built with.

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

inline void registerAllWindows()
{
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
}
