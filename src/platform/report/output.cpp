// Drawing prepared pages on printers, the print preview and PDF files.

#include "pdffile.h"
#include "pdflayout.h"
#include "preview.h"
#include "report.h"

#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/printers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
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
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report {

namespace {

constexpr double kTextInset = 0.5;     // mm between a text and its rectangle's sides

QPageLayout pageLayout(const PageSetup& setup)
{
    return QPageLayout(QPageSize(setup.size, QPageSize::Millimeter), setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

// A font the PDF file writer cannot embed: the document is drawn by the toolkit's PDF engine.
struct Unembeddable {};

// Draws prepared pages through a painter, or into a PDF file; the painter then only resolves the
// fonts for the file's resolution.
class Canvas {
public:
    explicit Canvas(QPainter& painter, PdfFile* pdf = nullptr)
        : m_p(painter),
          m_pdf(pdf),
          m_x(painter.device()->logicalDpiX() / 25.4),
          m_y(painter.device()->logicalDpiY() / 25.4)
    {
        if (m_pdf)
            m_pdfLayouter = std::make_unique<PdfLayouter>(m_faces, painter.layoutDirection());
    }

    void draw(const Page& page)
    {
        // Not every engine carries the pen over to a new page: each page sets its line pen anew.
        if (m_penWidth && !m_pdf) {
            m_p.setPen(Qt::black);
            m_penWidth.reset();
        }
        for (const Placed& item : page.items) {
            const View& v = *item.view;
            switch (v.kind()) {
            case View::Kind::Text:
                text(item);
                break;
            case View::Kind::Picture:
                flushLines();
                picture(item);
                break;
            case View::Kind::Line:
                line(v.lineWidth(), QLineF(point(item.rect.topLeft()), point(item.rect.bottomRight())));
                break;
            case View::Kind::Frame:
                flushLines();
                pen(v.lineWidth());
                if (m_pdf) {
                    m_pdf->strokeRect(rect(item.rect));
                    break;
                }
                m_p.setBrush(Qt::NoBrush);
                m_p.drawRect(rect(item.rect));
                break;
            }
        }
        flushLines();
    }

private:
    QPointF point(const QPointF& mm) const { return {mm.x() * m_x, mm.y() * m_y}; }
    QRectF rect(const QRectF& mm) const { return {point(mm.topLeft()), point(mm.bottomRight())}; }

    // Each pen change writes the line's whole state into the page: set only when it changes.
    void pen(double mm)
    {
        if (m_pdf) {
            m_pdf->setLineWidth(mm * m_x);
            return;
        }
        if (m_penWidth && *m_penWidth == mm)
            return;
        m_p.setPen(QPen(Qt::black, mm * m_x, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        m_penWidth = mm;
    }

    // Black lines look the same in any order among the black texts: the straight ones of one
    // width are drawn together, up to the next picture or rectangle.
    void line(double mm, const QLineF& device)
    {
        // A slanted line among them keeps the viewer from fitting the straight ones to its pixels.
        if (device.x1() != device.x2() && device.y1() != device.y2()) {
            pen(mm);
            if (m_pdf)
                m_pdf->strokeLines(&device, 1);
            else
                m_p.drawLine(device);
            return;
        }
        if (!m_lines.empty() && m_linesWidth != mm)
            flushLines();
        m_linesWidth = mm;
        m_lines.push_back(device);
    }

    void flushLines()
    {
        if (m_lines.empty())
            return;
        if (m_linesWidth > 0)
            joinLines(m_lines);
        pen(m_linesWidth);
        if (m_pdf)
            m_pdf->strokeLines(m_lines.data(), qsizetype(m_lines.size()));
        else
            m_p.drawLines(m_lines.data(), int(m_lines.size()));
        m_lines.clear();
    }

    // Straight lines stroked together with square ends cover the union of their shapes: the sides that
    // neighbouring frames share, and the pieces of one straight line that touch, are drawn once
    // as one line, which covers the same area.
    static void joinLines(std::vector<QLineF>& lines)
    {
        struct Span {
            bool vertical;
            qreal at, from, to;
            bool operator<(const Span& o) const { return std::tie(vertical, at, from, to) < std::tie(o.vertical, o.at, o.from, o.to); }
        };
        std::vector<Span> spans;
        std::vector<QLineF> joined;
        for (const QLineF& l : lines) {
            if (l.y1() == l.y2())
                spans.push_back({false, l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2())});
            else
                spans.push_back({true, l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});
        }
        std::sort(spans.begin(), spans.end());
        for (size_t i = 0; i < spans.size();) {
            Span run = spans[i];
            for (++i; i < spans.size() && spans[i].vertical == run.vertical && spans[i].at == run.at && spans[i].from <= run.to; ++i)
                run.to = std::max(run.to, spans[i].to);
            joined.push_back(run.vertical ? QLineF(run.at, run.from, run.at, run.to) : QLineF(run.from, run.at, run.to, run.at));
        }
        lines.swap(joined);
    }

    void text(const Placed& item)
    {
        const View& v = *item.view;
        const QRectF r = rect(item.rect);
        if (const int sides = v.frame()) {
            const double width = v.lineWidth();
            if (sides & View::Left)
                line(width, QLineF(r.topLeft(), r.bottomLeft()));
            if (sides & View::Top)
                line(width, QLineF(r.topLeft(), r.topRight()));
            if (sides & View::Right)
                line(width, QLineF(r.topRight(), r.bottomRight()));
            if (sides & View::Bottom)
                line(width, QLineF(r.bottomLeft(), r.bottomRight()));
        }
        if (item.text.isEmpty())
            return;
        // Text takes its colour from the pen: any of the black line pens draws it as the plain one.
        if (!m_pdf && !m_penWidth && m_p.pen() != QPen(Qt::black))
            m_p.setPen(Qt::black);
        useFont(v);
        const QRectF box = textBox(item);
        const int flags = textFlags(v);
        if (m_pdf)
            pdfText(box, flags, item.text);
        else if (!drawLaidOut(box, flags, item.text))
            m_p.drawText(box, flags, item.text);
    }

    // Setting a font looks its engine up again even when it is the one in use.
    void useFont(const View& v)
    {
        if (&v.font() == m_font || (m_font && v.font() == *m_font))
            return;
        m_p.setFont(v.font());
        m_font = &v.font();
        m_fontId = fontId(v.font());
    }

    QRectF textBox(const Placed& item) const { return rect(item.rect).adjusted(kTextInset * m_x, 0, -kTextInset * m_x, 0); }
    static int textFlags(const View& v) { return int(v.alignment()) | (v.wordWrap() ? Qt::TextWordWrap : 0); }

    // A text laid out once in the painter's font, placed as QPainter::drawText places it.
    struct LaidOut {
        std::unique_ptr<QTextLayout> layout;
        QSizeF size;
    };
    struct LayoutKey {
        size_t hash;        // of the rest, made once: a text is looked up in several tables
        QString text;
        int font;           // see fontId()
        qreal width;        // the box's size where lines wrap, else 0
        qreal height;
        int flags;
        bool operator==(const LayoutKey&) const = default;
    };
    struct LayoutKeyHash {
        size_t operator()(const LayoutKey& k) const { return k.hash; }
    };
    LayoutKey layoutKey(const QRectF& box, int flags, const QString& text) const
    {
        const bool wrap = flags & Qt::TextWordWrap;
        const qreal width = wrap ? box.width() : 0;
        const qreal height = wrap ? box.height() : 0;
        return {qHashMulti(0, text, m_fontId, width, height, flags), text, m_fontId, width, height, flags};
    }

    // Pages repeat most of their texts (labels, the issuer, the heads): their layout is kept for
    // the document. False for what drawText must do itself (text it rewrites, text that does not
    // fit its box and is clipped, right-to-left text).
    bool drawLaidOut(const QRectF& box, int flags, const QString& text)
    {
        constexpr int kPlain = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter
                               | Qt::TextWordWrap;
        if ((flags & ~kPlain) || m_p.layoutDirection() == Qt::RightToLeft || text.isRightToLeft())
            return false;
        for (QChar c : text)
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c == QChar(0x9c))
                return false;
        LayoutKey key = layoutKey(box, flags, text);
        auto it = m_layouts.find(key);
        if (it == m_layouts.end()) {
            if (m_layouts.size() >= kMaxLayouts)
                m_layouts.clear();
            LaidOut laid;
            laid.layout = std::make_unique<QTextLayout>(text, m_p.font());
            laid.size = layOutLines(*laid.layout, m_p.layoutDirection(), flags & Qt::TextWordWrap, box.size(), currentLeading());
            it = m_layouts.emplace(std::move(key), std::move(laid)).first;
        }
        const LaidOut& laid = it->second;
        const qreal yoff = topOffset(laid.size.height(), box, flags);
        if (!fits(laid.size, box, flags, yoff))
            return false;
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            line.draw(&m_p, {box.x() + leftOffset(box, flags, line.horizontalAdvance()), box.y() + yoff});
        }
        return true;
    }

    static qreal topOffset(qreal height, const QRectF& box, int flags)
    {
        if (flags & Qt::AlignBottom)
            return box.height() - height;
        if (flags & Qt::AlignVCenter)
            return (box.height() - height) / 2;
        return 0;
    }

    // Where a text or a line of it of this width starts in the box.
    static qreal leftOffset(const QRectF& box, int flags, qreal width)
    {
        if (flags & Qt::AlignRight)
            return box.width() - width;
        if (flags & Qt::AlignHCenter)
            return (box.width() - width) / 2;
        return 0;
    }

    static bool fits(const QSizeF& size, const QRectF& box, int flags, qreal yoff)
    {
        return box.contains(QRectF(box.x() + leftOffset(box, flags, size.width()), box.y() + yoff, size.width(), size.height()));
    }

    // A text as the PDF file shows it, as QPainter::drawText reads it: carriage returns and tabs
    // are spaces, a line feed breaks the line, and a text in variants (apart by U+009C) is tried
    // variant by variant.
    using Variants = QVarLengthArray<QString, 1>;
    static Variants pdfVariants(QString text)
    {
        const auto special = [](QChar c) { return c == u'\r' || c == u'\t' || c == u'\n' || c == QChar(0x9c); };
        if (std::none_of(text.cbegin(), text.cend(), special))
            return {std::move(text)};
        for (QChar& c : text) {
            if (c == u'\r' || c == u'\t')
                c = u' ';
            else if (c == u'\n')
                c = QChar::LineSeparator;
        }
        const QStringList variants = text.split(QChar(0x9c));
        return Variants(variants.begin(), variants.end());
    }

    // A text into the PDF file, placed as QPainter::drawText places it: of its variants the first
    // that fits is shown, and a text larger than its box is cut at the box's sides.
    void pdfText(const QRectF& box, int flags, const QString& text)
    {
        const Variants variants = pdfVariants(text);
        for (qsizetype v = 0; v < variants.size(); ++v) {
            PdfText& laid = pdfLaidOut(box, flags, variants.at(v));
            const qreal yoff = topOffset(laid.height, box, flags);
            const bool inside = fits({laid.width, laid.height}, box, flags, yoff);
            if (!inside && v + 1 < variants.size())
                continue;
            if (!laid.embeddable)
                throw Unembeddable();
            if (!inside)
                m_pdf->clip(box);
            for (PdfText::Line& line : laid.lines) {
                if (line.glyphs.size() != line.runs.size())
                    for (PdfText::Run& run : line.runs)
                        line.glyphs.push_back(m_pdf->glyphs(run.face, run.pixelSize, run.ids, std::move(run.text)));
                const QPointF origin(box.x() + leftOffset(box, flags, line.advance), box.y() + yoff);
                for (const PdfFile::Glyphs& glyphs : line.glyphs)
                    m_pdf->drawGlyphs(glyphs, origin);
            }
            if (!inside)
                m_pdf->endClip();
            return;
        }
    }

    // A text laid out for the file: laid out ahead with the page, or now in this thread.
    PdfText& pdfLaidOut(const QRectF& box, int flags, const QString& text)
    {
        LayoutKey key = layoutKey(box, flags, text);
        auto it = m_pdfTexts.find(key);
        if (it == m_pdfTexts.end()) {
            it = m_pdfTexts.emplace(std::move(key), PdfText()).first;
            m_pdfLayouter->layOut(pdfTextJob(box, flags, text, it->second), m_p.font());
        }
        return it->second;
    }

    // Laying a text out in the painter's font, into `out`.
    PdfTextJob pdfTextJob(const QRectF& box, int flags, const QString& text, PdfText& out)
    {
        return {m_fontId, text, bool(flags & Qt::TextWordWrap), box.size(), currentLeading(), &out};
    }

public:
    // The texts of these pages that are neither laid out nor being laid out, gathered while the
    // texts of the pages before them are laid out; startAhead() starts laying them out.
    void gatherAhead(const Page* begin, const Page* end)
    {
        m_nextJobs.clear();
        for (const Page* page = begin; page != end; ++page) {
            for (const Placed& item : page->items) {
                const View& v = *item.view;
                if (v.kind() != View::Kind::Text || item.text.isEmpty())
                    continue;
                useFont(v);
                const QRectF box = textBox(item);
                const int flags = textFlags(v);
                for (const QString& variant : pdfVariants(item.text)) {
                    LayoutKey key = layoutKey(box, flags, variant);
                    if (m_pdfTexts.contains(key) || m_aheadTexts.contains(key))
                        continue;
                    auto [it, added] = m_nextTexts.try_emplace(std::move(key));
                    if (added)
                        m_nextJobs.push_back(pdfTextJob(box, flags, variant, it->second));
                }
            }
        }
    }

    // Starts laying out the texts gathered, beside this thread when there are many;
    // finishAhead() has them ready.
    void startAhead()
    {
        m_aheadTexts = std::move(m_nextTexts);
        m_nextTexts.clear();
        m_jobs.swap(m_nextJobs);
        m_nextJobs.clear();
        if (m_jobs.size() < kManyTexts)
            return;
        if (!m_crew)
            m_crew = std::make_unique<LayoutCrew>(std::clamp(QThread::idealThreadCount() - 1, 1, 3), m_faces, m_p.layoutDirection());
        m_crew->start(m_jobs, m_resolved);
        m_crewBusy = true;
    }

    void finishAhead()
    {
        if (m_crewBusy) {
            m_crewBusy = false;
            m_crew->finish(*m_pdfLayouter, m_resolved);
        } else {
            for (const PdfTextJob& job : m_jobs)
                m_pdfLayouter->layOut(job, m_resolved[size_t(job.font)]);
        }
        m_jobs.clear();
        // The texts of the pages drawn are kept up to a limit; a text of the next pages dropped
        // with them is laid out again when drawn.
        if (m_pdfTexts.size() >= kMaxLayouts)
            m_pdfTexts.clear();
        m_pdfTexts.merge(m_aheadTexts);
        m_aheadTexts.clear();
    }

private:
    // The painter's font's leading, asked once per font: asking costs more than laying out a
    // short text.
    qreal currentLeading()
    {
        std::optional<qreal>& leading = m_fonts[m_fontId].leading;
        if (!leading)
            leading = QFontMetricsF(m_p.font()).leading();
        return *leading;
    }

    static constexpr size_t kMaxLayouts = 4096;
    std::unordered_map<LayoutKey, LaidOut, LayoutKeyHash> m_layouts;

    // Fewer new texts than this are laid out in this thread alone.
    static constexpr size_t kManyTexts = 256;
    std::unordered_map<LayoutKey, PdfText, LayoutKeyHash> m_pdfTexts;
    std::unordered_map<LayoutKey, PdfText, LayoutKeyHash> m_aheadTexts;    // being laid out
    std::vector<PdfTextJob> m_jobs;                 // laying them out
    std::unordered_map<LayoutKey, PdfText, LayoutKeyHash> m_nextTexts;     // gathered, to be laid out next
    std::vector<PdfTextJob> m_nextJobs;             // laying those out
    std::vector<QFont> m_resolved;                  // the fonts by their place in m_fonts, as the painter resolved them
    PdfFaces m_faces;
    std::unique_ptr<PdfLayouter> m_pdfLayouter;     // this thread's
    std::unique_ptr<LayoutCrew> m_crew;             // made for the first pages of many texts
    bool m_crewBusy = false;

    void picture(const Placed& item)
    {
        if (item.picture.isNull())
            return;
        QRectF target = rect(item.rect);
        if (item.view->keepAspect()) {
            const QSizeF fitted = QSizeF(item.picture.size()).scaled(target.size(), Qt::KeepAspectRatio);
            target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        }
        if (m_pdf)
            m_pdf->drawImage(item.picture, target);
        else
            m_p.drawImage(target, item.picture);
    }

    QPainter& m_p;
    PdfFile* const m_pdf;
    const QFont* m_font = nullptr;     // the painter's font, a view's own
    int m_fontId = -1;                 // and its place in m_fonts

    // The fonts in use, each once: a laid-out text is known by its font's place here, cheaper
    // to hash and compare than the font.
    int fontId(const QFont& font)
    {
        for (size_t i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i].font == font)
                return int(i);
        m_fonts.push_back({font, std::nullopt});
        m_resolved.push_back(m_p.font());
        return int(m_fonts.size()) - 1;
    }

    struct KnownFont {
        QFont font;
        std::optional<qreal> leading;   // asked when first needed
    };
    std::vector<KnownFont> m_fonts;
    std::vector<QLineF> m_lines;       // waiting to be drawn, device units
    double m_linesWidth = 0;
    std::optional<double> m_penWidth;  // mm of the line pen in use, none while the painter's own
    const double m_x;      // device units per mm
    const double m_y;
};

// The PDF engine compresses every page through buffers of some 16 MB that it frees at once.
// With glibc's sliding thresholds each page gave that memory back to the system and faulted
// it in again, which cost more than drawing the page: it is kept on the heap instead.
void keepPageBuffers()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

bool render(const QList<Page>& pages, QPagedPaintDevice& device)
{
    keepPageBuffers();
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

// The pages through the toolkit's PDF engine, for a document with a font the file writer cannot embed.
void paintPdfFile(const QList<Page>& pages, const QString& path, const QString& title)
{
    const auto layout = [](const Page& page) {
        return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    };
    keepPageBuffers();
    QPdfWriter writer(path);
    if (!pages.isEmpty())
        writer.setPageLayout(layout(pages.first()));
    writer.setResolution(PdfFile::kResolution);
    writer.setCreator(kCreator);
    writer.setTitle(title);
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

void writePdfFile(const QList<Page>& pages, const QString& path, const QString& title)
{
    {
        PdfFile file(path);
        if (!file.isOpen())
            throw Error(QStringLiteral("A PDF fájl nem írható: %1").arg(path));
        file.setCreator(kCreator);
        file.setTitle(title);
        // Text is laid out in the fonts as the toolkit's PDF engine resolves them: a painter on
        // one, in memory, that draws nothing.
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        QPdfWriter fonts(&scratch);
        fonts.setResolution(PdfFile::kResolution);
        QPainter painter(&fonts);
        try {
            Canvas canvas(painter, &file);
            // The texts of some pages are laid out together, those of the next pages while these
            // are drawn, and the texts of the pages after them are gathered while those are laid
            // out; the first page alone, so that drawing starts at once.
            constexpr qsizetype kPagesAhead = 8;
            const Page* const all = pages.constData();
            qsizetype to = std::min<qsizetype>(pages.size(), 1);
            canvas.gatherAhead(all, all + to);
            canvas.startAhead();
            for (qsizetype from = 0; from < pages.size();) {
                const qsizetype next = std::min(pages.size(), to + kPagesAhead);
                canvas.gatherAhead(all + to, all + next);
                canvas.finishAhead();
                canvas.startAhead();
                for (qsizetype i = from; i < to; ++i) {
                    file.beginPage(pages.at(i).size);
                    canvas.draw(pages.at(i));
                }
                from = to;
                to = next;
            }
            if (pages.isEmpty())
                file.beginPage(QPageSize(QPageSize::A4).size(QPageSize::Millimeter));     // no pages: one blank page, as before
            painter.end();
            if (!file.finish())
                throw Error(QStringLiteral("A PDF fájl nem írható: %1").arg(path));
            return;
        } catch (const Unembeddable&) {
            painter.end();
        }
    }
    paintPdfFile(pages, path, title);
}

void renderOn(const QList<Page>& pages, QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        writePdfFile(pages, printer.outputFileName(), printer.docName());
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
    renderOn(pages, printer);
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
      m_screen(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    setObjectName(QStringLiteral("nyomtatasikep"));
    setWindowTitle(QStringLiteral("Nyomtatási kép"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    preparePrinter(*m_screen, m_report->page());

    m_view = new QPrintPreviewWidget(m_screen.get(), this);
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
    printer->setDocName(windowTitle());
    renderOn(m_pages, *printer);
}

void PreviewWindow::savePdf()
{
    const QString path = askPdfFile(QStringLiteral("Mentés PDF-be"), m_report->documentName());
    if (path.isEmpty())
        return;
    writePdf(m_pages, path);
}

void Report::writePdf(const QString& path) const
{
    report::writePdf(prepare(), path);
}

void writePdf(const QList<Page>& pages, const QString& path)
{
    writePdfFile(pages, path, QString());
}

void paintPdf(const QList<Page>& pages, const QString& path)
{
    paintPdfFile(pages, path, QString());
}

} // namespace report
