#pragma once

#include "report.h"

#include <QWidget>

#include <memory>

class QPrintPreviewWidget;
class QPrinter;

namespace report {

// The preview of prepared pages: a window of its own that does not block the rest of the
// program, with zoom, print, save as PDF and close. It keeps its own copy of the report (the
// pages refer to its views) and the pages, so nothing of the caller needs to outlive it; it
// deletes itself when closed. A print from it prints the prepared pages as they stand. Opened
// from a modal window it is that window's child (so that it takes input), and moves to the main
// window when that window closes.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(std::shared_ptr<const Report> report, QList<Page> pages, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const QList<Page>& pages() const { return m_pages; }
    int printerIndex() const { return m_printerIndex; }
    void setPrinterIndex(int index) { m_printerIndex = index; }

    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void printPages();      // asks for the printer (the last one used offered first)
    void savePdf();         // asks for the file

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<const Report> m_report;
    QList<Page> m_pages;
    std::unique_ptr<QPrinter> m_printer;       // the device the preview records its pages on
    QPrintPreviewWidget* m_view = nullptr;
    int m_printerIndex = 0;
};

} // namespace report
