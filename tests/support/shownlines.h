#pragma once

#include <QList>
#include <QString>

namespace report {
class PreviewWindow;
}

// A line of text as a print shows it: its words joined by blanks, and how far down the page it
// lies in mm (the top of its words in a PDF file, its baseline in the preview).
struct ShownLine {
    QString text;
    double y = 0;
};

// The lines of a PDF file's page (1, 2 ...) whose words begin between left and right (mm from the
// page's left edge), top to bottom, as pdftotext reads them.
QList<ShownLine> pdfLines(const QString& file, int page, double left, double right);

// The same for a preview window's page (0, 1 ...) as the window draws it at 100 % on the screen:
// the page is painted by the preview's own page item onto a device that keeps the text drawn on
// it, run by run. Sets the window's zoom to 100 %.
QList<ShownLine> previewLines(report::PreviewWindow& window, int page, double left, double right);
