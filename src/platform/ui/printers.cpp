/*
 * Lists the system's printers followed by one PDF entry, so each index below the system printer
 * count is a real printer.
 */
#include "printers.h"

#include <QPrinterInfo>

namespace ui {

namespace {

const char* const kPdfPrinter = "PDF fájl";

} // namespace

QStringList printerNames()
{
    QStringList names;
    for (const QPrinterInfo& printer : QPrinterInfo::availablePrinters())
        names << printer.printerName();
    names << QString::fromUtf8(kPdfPrinter);
    return names;
}

int pdfPrinterIndex()
{
    // Equals the last index of printerNames(): 0 when no printer is installed.
    return int(QPrinterInfo::availablePrinters().size());
}

bool isPdfPrinter(int index)
{
    return index == pdfPrinterIndex();
}

QString printerName(int index)
{
    return printerNames().value(index);
}

} // namespace ui
