// Drawing prepared pages on printers, the print preview and PDF files.

#include "report.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

constexpr double kTextInset = 0.5;     // mm between a text and its rectangle's sides

QPageLayout pageLayout(const PageSetup& setup)
{
    return QPageLayout(QPageSize(setup.size, QPageSize::Millimeter), setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

class Canvas {
public:
    explicit Canvas(QPainter& painter)
        : m_p(painter),
          m_x(painter.device()->logicalDpiX() / 25.4),
          m_y(painter.device()->logicalDpiY() / 25.4)
    {
    }

    void draw(const Page& page)
    {
        for (const Placed& item : page.items) {
            const View& v = *item.view;
            switch (v.kind()) {
            case View::Kind::Text:
                text(item);
                break;
            case View::Kind::Picture:
                picture(item);
                break;
            case View::Kind::Line:
                pen(v.lineWidth());
                m_p.drawLine(point(item.rect.topLeft()), point(item.rect.bottomRight()));
                break;
            case View::Kind::Frame:
                pen(v.lineWidth());
                m_p.setBrush(Qt::NoBrush);
                m_p.drawRect(rect(item.rect));
                break;
            }
        }
    }

private:
    QPointF point(const QPointF& mm) const { return {mm.x() * m_x, mm.y() * m_y}; }
    QRectF rect(const QRectF& mm) const { return {point(mm.topLeft()), point(mm.bottomRight())}; }

    void pen(double mm)
    {
        m_p.setPen(QPen(Qt::black, mm * m_x, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    }

    void text(const Placed& item)
    {
        const View& v = *item.view;
        const QRectF r = rect(item.rect);
        if (const int sides = v.frame()) {
            pen(v.lineWidth());
            if (sides & View::Left)
                m_p.drawLine(r.topLeft(), r.bottomLeft());
            if (sides & View::Top)
                m_p.drawLine(r.topLeft(), r.topRight());
            if (sides & View::Right)
                m_p.drawLine(r.topRight(), r.bottomRight());
            if (sides & View::Bottom)
                m_p.drawLine(r.bottomLeft(), r.bottomRight());
        }
        if (item.text.isEmpty())
            return;
        m_p.setPen(Qt::black);
        m_p.setFont(v.font());
        const int flags = int(v.alignment()) | (v.wordWrap() ? Qt::TextWordWrap : 0);
        m_p.drawText(r.adjusted(kTextInset * m_x, 0, -kTextInset * m_x, 0), flags, item.text);
    }

    void picture(const Placed& item)
    {
        if (item.picture.isNull())
            return;
        QRectF target = rect(item.rect);
        if (item.view->keepAspect()) {
            const QSizeF fitted = QSizeF(item.picture.size()).scaled(target.size(), Qt::KeepAspectRatio);
            target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        }
        m_p.drawImage(target, item.picture);
    }

    QPainter& m_p;
    const double m_x;      // device units per mm
    const double m_y;
};

bool render(const QList<Page>& pages, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        canvas.draw(pages.at(i));
    }
    return painter.end();
}

void preparePrinter(QPrinter& printer, const PageSetup& setup)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(setup));
}

} // namespace

void Report::print(QPrinter& printer) const
{
    const QList<Page> pages = prepare();
    preparePrinter(printer, m_page);
    if (!render(pages, printer))
        throw Error(QStringLiteral("A nyomtatás nem indítható: %1").arg(printer.printerName()));
}

void Report::print(int printerIndex) const
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printerIndex < 0 || printerIndex >= printers.size())
        throw Error(QStringLiteral("A kiválasztott nyomtató nem érhető el."));
    QPrinter printer(printers.at(printerIndex), QPrinter::HighResolution);
    print(printer);
}

void Report::preview(QWidget* parent) const
{
    const QList<Page> pages = prepare();
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, m_page);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Nyomtatási kép"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&pages](QPrinter* target) {
        render(pages, *target);
    });
    dialog.exec();
}

void Report::writePdf(const QString& path) const
{
    const QList<Page> pages = prepare();
    QPdfWriter writer(path);
    writer.setPageLayout(pageLayout(m_page));
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Számlázó program"));
    if (!render(pages, writer))
        throw Error(QStringLiteral("A PDF fájl nem írható: %1").arg(path));
}

void writePdf(const QList<Page>& pages, const QString& path)
{
    const auto layout = [](const Page& page) {
        return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    };
    QPdfWriter writer(path);
    if (!pages.isEmpty())
        writer.setPageLayout(layout(pages.first()));
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Számlázó program"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("A PDF fájl nem írható: %1").arg(path));
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layout(pages.at(i)));
            writer.newPage();
        }
        canvas.draw(pages.at(i));
    }
    if (!painter.end())
        throw Error(QStringLiteral("A PDF fájl nem írható: %1").arg(path));
}

} // namespace report
