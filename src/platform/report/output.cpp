// Drawing prepared pages on printers, the print preview and PDF files.

#include "preview.h"
#include "report.h"

#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/printers.h"
#include "ui/savefile.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShortcut>

#include <functional>
#include <memory>
#include <optional>

namespace report {

namespace {


QPageLayout pageLayout(const PageSetup& setup)
{
    return QPageLayout(QPageSize(setup.size, QPageSize::Millimeter), setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

// A prepared page's own paper, as it lies.
QPageLayout pageLayout(const Page& page)
{
    return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

// Draws prepared pages through a painter: on the screen, a printer or a PDF file alike.
class Canvas {
public:
    explicit Canvas(QPainter& painter)
        : m_p(painter), m_x(painter.device()->logicalDpiX() / 25.4), m_y(painter.device()->logicalDpiY() / 25.4)
    {
    }

    void draw(const Page& page)
    {
        // Not every engine carries the pen over to a new page: each page sets its pen anew.
        m_p.setPen(Qt::black);
        m_penWidth = -1;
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
                m_p.drawLine(QLineF(point(item.rect.topLeft()), point(item.rect.bottomRight())));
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

    // Each pen change writes the line's whole state into the page: set only when it changes.
    void pen(double mm)
    {
        if (m_penWidth == mm)
            return;
        m_p.setPen(QPen(Qt::black, mm * m_x, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        m_penWidth = mm;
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
        // Text takes its colour from the pen, black on every page. Setting a font looks its engine up again even when it is the one in use.
        if (&v.font() != m_font && (!m_font || v.font() != *m_font)) {
            m_p.setFont(v.font());
            m_font = &v.font();
        }
        const double above = v.grows() && (v.frame() & View::Top) ? kFrameInset * m_y : 0;
        const double below = v.grows() && (v.frame() & View::Bottom) ? kFrameInset * m_y : 0;
        const QRectF box = r.adjusted(kTextInset * m_x, above, -kTextInset * m_x, -below);
        if (item.stretch >= 1) {
            m_p.drawText(box, item.text, v.textOption());
            return;
        }
        // A figure drawn narrower: laid out in a box as much wider, whole, and pressed into its own;
        // past kMinStretch it is pressed in its height too, keeping that narrowest shape.
        const double high = std::min(1.0, item.stretch / kMinStretch);
        m_p.save();
        m_p.translate(box.left(), box.top());
        m_p.scale(item.stretch, high);
        m_p.drawText(QRectF(0, 0, box.width() / item.stretch, box.height() / high), int(v.alignment()) | Qt::TextDontClip,
                     item.text);
        m_p.restore();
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
    const QFont* m_font = nullptr;     // the painter's font, a view's own
    double m_penWidth = -1;            // mm of the line pen in use, -1 while the plain pen
    const double m_x;      // device units per mm
    const double m_y;
};

// The pages on a device; a page of another size than the one before gets its own paper when
// pageSizes is set (the PDF files), a printer keeps the paper it was given.
bool render(const QList<Page>& pages, QPagedPaintDevice& device, bool pageSizes = false)
{
    if (pageSizes && !pages.isEmpty())
        device.setPageLayout(pageLayout(pages.first()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            if (pageSizes && pages.at(i).size != pages.at(i - 1).size)
                device.setPageLayout(pageLayout(pages.at(i)));
            device.newPage();
        }
        canvas.draw(pages.at(i));
    }
    return painter.end();
}

// Printers and the preview lay the text out at the PDF files' resolution, as the pages were measured:
// every text breaks into the same lines on paper, on the screen and in the PDF.
void preparePrinter(QPrinter& printer, const PageSetup& setup)
{
    printer.setFullPage(true);
    printer.setResolution(kPdfResolution);
    printer.setPageLayout(pageLayout(setup));
}

// The program's main window, when there is one.
QWidget* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

QString& lastPdfFolder()
{
    static QString folder;
    return folder;
}

// The printer at an index of ui::printerNames(); the PDF file output asks for its file first.
// Null when that question was cancelled.
std::unique_ptr<QPrinter> openPrinter(int printerIndex, const QString& documentName)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printerIndex >= 0 && printerIndex < printers.size())
        return std::make_unique<QPrinter>(printers.at(printerIndex), QPrinter::HighResolution);
    if (!ui::isPdfPrinter(printerIndex))
        throw Error(QStringLiteral("A kiválasztott nyomtató nem érhető el."));
    const QString path = askPdfFile(QStringLiteral("Nyomtatás PDF fájlba"), documentName);
    if (path.isEmpty())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

const QString kCreator = QStringLiteral("Számlázó program");

void renderOn(const QList<Page>& pages, QPrinter& printer, const QString& title)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        writePdf(pages, printer.outputFileName(), title.isEmpty() ? printer.docName() : title);
        return;
    }
    if (render(pages, printer))
        return;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        throw Error(QStringLiteral("A PDF fájl nem írható: %1").arg(printer.outputFileName()));
    throw Error(QStringLiteral("A nyomtatás nem indítható: %1").arg(printer.printerName()));
}

} // namespace

QString askPdfFile(const QString& caption, const QString& documentName)
{
    QString folder = lastPdfFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    QString offered = folder;
    if (!documentName.isEmpty())
        offered = QDir(folder).filePath(documentName + QStringLiteral(".pdf"));
    const QString path = ui::Dialogs::saveFile(caption, offered, QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty())
        lastPdfFolder() = QFileInfo(path).absolutePath();
    return path;
}

bool Report::print(int printerIndex) const
{
    const std::unique_ptr<QPrinter> printer = openPrinter(printerIndex, m_documentName);
    if (!printer)
        return false;
    print(*printer);
    return true;
}

void Report::print(QPrinter& printer) const
{
    const QList<Page> pages = prepare();
    preparePrinter(printer, m_page);
    if (!m_documentName.isEmpty())
        printer.setDocName(m_documentName);
    renderOn(pages, printer, m_title);
}

PreviewWindow* Report::preview(int printerIndex) const
{
    // Opened from a modal window, it must be that window's child to take input while it is open.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = mainWindow();
    // The window's own copy: the pages point at its views, and its sources are read only here.
    auto copy = std::make_shared<const Report>(*this);
    QList<Page> pages = copy->prepare();
    auto* window = new PreviewWindow(std::move(copy), std::move(pages), owner);
    window->setPrinterIndex(printerIndex);
    window->show();
    return window;
}

// ---- the preview window

PreviewWindow::PreviewWindow(std::shared_ptr<const Report> report, QList<Page> pages, QWidget* parent)
    : QWidget(parent, Qt::Window), m_report(std::move(report)), m_pages(std::move(pages)),
      m_printer(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("nyomtatasikep"));
    setWindowTitle(QStringLiteral("Nyomtatási kép"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    // The pages are recorded at the printer's resolution and scaled to the screen's.
    preparePrinter(*m_printer, m_report->page());

    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    m_view->setObjectName(QStringLiteral("oldalak"));
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* target) { report::render(m_pages, *target); });
    // The page width is fitted to the view's width: a vertical scroll bar that came and went with
    // the zoom would change that width at each fit, and a landscape page would be fitted for ever.
    if (auto* pages = m_view->findChild<QGraphicsView*>())
        pages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [run] {
            try {
                run();
            } catch (const std::exception& e) {
                ui::reportError(e);
            }
        });
        buttons->addWidget(b);
    };
    button("nagyitas", QStringLiteral("Nagyítás"), [this] { zoomIn(); });
    button("kicsinyites", QStringLiteral("Kicsinyítés"), [this] { zoomOut(); });
    button("oldalszelesseg", QStringLiteral("Oldalszélesség"), [this] { fitToWidth(); });
    auto* count = new QLabel(QStringLiteral("%1 oldal").arg(m_pages.size()), this);
    count->setObjectName(QStringLiteral("oldalszam"));
    buttons->addWidget(count);
    buttons->addStretch();
    button("nyomtatas", QStringLiteral("Nyomtatás..."), [this] { printPages(); });
    button("pdf", QStringLiteral("Mentés PDF-be..."), [this] { savePdf(); });
    button("bezaras", QStringLiteral("Bezárás"), [this] { close(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);
    resize(900, 680);       // fits a 1366x768 screen with its frame
    if (parent && parent != mainWindow())
        parent->installEventFilter(this);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window it was opened from goes away: the preview stays open under the main window.
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous()) {
        watched->removeEventFilter(this);
        QWidget* home = mainWindow();
        const QRect frame = geometry();
        setParent(home == watched ? nullptr : home, Qt::Window);
        setGeometry(frame);
        show();
    }
    return QWidget::eventFilter(watched, event);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::zoomIn()
{
    m_view->zoomIn();
}

void PreviewWindow::zoomOut()
{
    m_view->zoomOut();
}

void PreviewWindow::fitToWidth()
{
    m_view->fitToWidth();
}

void PreviewWindow::printPages()
{
    const std::optional<int> chosen = ui::Dialogs::choosePrinter(m_printerIndex);
    if (!chosen)
        return;
    const std::unique_ptr<QPrinter> printer = openPrinter(*chosen, m_report->documentName());
    m_printerIndex = *chosen;
    if (!printer)
        return;
    preparePrinter(*printer, m_report->page());
    printer->setDocName(m_report->documentName().isEmpty() ? windowTitle() : m_report->documentName());
    renderOn(m_pages, *printer, m_report->title());
}

void PreviewWindow::savePdf()
{
    const QString path = askPdfFile(QStringLiteral("Mentés PDF-be"), m_report->documentName());
    if (path.isEmpty())
        return;
    writePdf(m_pages, path, m_report->title());
}

void Report::writePdf(const QString& path) const
{
    report::writePdf(prepare(), path, m_title);
}

void writePdf(const QList<Page>& pages, const QString& path, const QString& title)
{
    const QString failed = QStringLiteral("A PDF fájl nem írható: %1").arg(path);
    // Drawn into a file beside it that takes its name when whole: a failure keeps what was there.
    ui::SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(file.failure(failed));
    bool drawn = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setCreator(kCreator);
        writer.setTitle(title);
        drawn = render(pages, writer, true);
    }
    if (!drawn || !file.commit())
        throw Error(file.failure(failed));
}

} // namespace report
