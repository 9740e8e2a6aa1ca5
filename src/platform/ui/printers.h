#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// The printers the program offers, in the order of printer_index: the system's printers, then
// the toolkit's PDF file output, which every desktop has (also where no printer is installed).
QStringList printerNames();
int pdfPrinterIndex();                      // the last one
bool isPdfPrinter(int index);
QString printerName(int index);             // empty for an index that is none of them

} // namespace ui
