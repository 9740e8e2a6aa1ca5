/*
 * Reads the text lines that a print shows, from two sources, so tests can compare them. A PDF page
 * is read through the word boxes of pdftotext. A print-preview page is repainted from its own page
 * item onto TextDevice, whose TextEngine draws nothing and records each text run with its device
 * position. Both paths convert positions to mm and drop pieces whose start lies outside [left,
 * right). They pass the rest to lines, which orders the pieces and groups those whose tops lie
 * within kSameLine of a line's first piece.
 */
#include "shownlines.h"

#include "report/preview.h"
#include "workdir.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QStyleOptionGraphicsItem>
#include <QTest>

#include <algorithm>

namespace {

// For example, tops at 10.2 and 10.5 share a line, but tops at 10.2 and 10.8 do not.
constexpr double kSameLine = 0.5;      // mm: pieces of text whose tops differ less are on one line

struct Piece {
    QString text;
    QPointF mm;
};

// Pieces of one line joined left to right; blanks where glue is given, else as they stand.
QList<ShownLine> lines(QList<Piece> pieces, const QString& glue)
{
    // Pieces at least kSameLine apart vertically sort top to bottom; nearer ones sort left to
    // right, so the words of a line end up together and in reading order.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return qAbs(a.mm.y() - b.mm.y()) >= kSameLine ? a.mm.y() < b.mm.y() : a.mm.x() < b.mm.x();
    });
    QList<ShownLine> out;
    for (const Piece& piece : pieces) {
        // A line's y is that of its first piece, and later pieces are compared with it, not with
        // each other. Pieces at 10.0, 10.3 and 10.6 give two lines: 10.6 is 0.6 below 10.0.
        if (out.isEmpty() || qAbs(piece.mm.y() - out.last().y) >= kSameLine)
            out.append({piece.text, piece.mm.y()});
        else
            out.last().text += glue + piece.text;
    }
    // Collapses the blank runs and trims the ends. With empty glue, the runs of a preview line are
    // joined only by the spaces they carry themselves.
    for (ShownLine& line : out)
        line.text = line.text.simplified();
    return out;
}

// Draws nothing; keeps each text item painted, with the device point its baseline starts at.
class TextEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating any of them on this engine's behalf.
    TextEngine() : QPaintEngine(AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Keeps the painter's current transform, so drawTextItem can turn a run's logical point into
    // device pixels.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override { texts.append({item.text(), m_transform.map(p)}); }
    Type type() const override { return User; }

    QList<Piece> texts;     // in device pixels

private:
    QTransform m_transform;
};

// A 20 by 20 inch surface at the given dpi; its millimetre size (508) matches its pixel size at
// that resolution, so a page drawn at 100 % fits without clipping.
class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(int dpi) : m_dpi(dpi) {}
    // Every QPainter on this device draws through the same engine, so the texts of all painters
    // accumulate in one list.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    TextEngine& engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 20 * m_dpi;
        case PdmWidthMM:
        case PdmHeightMM:
            return 20 * 254 / 10;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            // Any other metric, such as colour count or depth, reads as 32.
            return 32;     // colours, depth
        }
    }

private:
    const int m_dpi;
    mutable TextEngine m_engine;
};

} // namespace

QList<ShownLine> pdfLines(const QString& file, int page, double left, double right)
{
    // Matches the words that pdftotext -bbox writes and captures each word's xMin, yMin and text.
    // The right and bottom edges are not used.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    const QString number = QString::number(page);
    // Only the requested page is converted, and its output is read from stdout.
    const QString html = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), number,
                                                                 QStringLiteral("-l"), number, file, QStringLiteral("-")});
    // PDF coordinates are points of 1/72 inch: a yMin of 72 lies 25.4 mm down the page.
    constexpr double mmPerPoint = 25.4 / 72;
    QList<Piece> words;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        const QPointF at(w.captured(1).toDouble() * mmPerPoint, w.captured(2).toDouble() * mmPerPoint);
        // A word is kept when its left edge lies in [left, right). Its right end may reach past
        // right.
        if (at.x() >= left && at.x() < right)
            words.append({w.captured(3), at});
    }
    return lines(words, QStringLiteral(" "));
}

QList<ShownLine> previewLines(report::PreviewWindow& window, int page, double left, double right)
{
    // The preview widget and its graphics view are looked up among the window's children, and the
    // test fails if either is absent.
    auto* pages = window.findChild<QPrintPreviewWidget*>();
    auto* view = pages ? pages->findChild<QGraphicsView*>() : nullptr;
    if (!view || !view->scene()) {
        QTest::qFail("no preview pages", __FILE__, __LINE__);
        return {};
    }
    // At zoom 1 the view's transform maps page units to screen pixels at 100 %, which the painting
    // below reuses.
    pages->setZoomFactor(1);
    // the pages lie one under the other
    QList<QGraphicsItem*> items = view->scene()->items();
    // Sorting by the items' y puts the page index in reading order; page 0 is the topmost item.
    std::sort(items.begin(), items.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) { return a->y() < b->y(); });
    if (page >= items.size()) {
        QTest::qFail("no such preview page", __FILE__, __LINE__);
        return {};
    }
    QGraphicsItem* item = items.at(page);
    // The device takes the widget's logical dpi, so pixels convert back to mm at the rate the
    // screen draws them.
    const int dpi = pages->logicalDpiY();
    TextDevice device(dpi);
    {
        QPainter painter(&device);
        painter.setTransform(view->transform());
        QStyleOptionGraphicsItem option;
        // Exposing the whole bounding rect makes the item paint the full page rather than a
        // visible part.
        option.exposedRect = item->boundingRect();
        item->paint(&painter, &option, nullptr);
    }
    QList<Piece> texts;
    for (const Piece& piece : device.engine().texts) {
        // Pixels to mm: at 96 dpi a run at x = 378 px starts at 100 mm.
        const QPointF at = piece.mm * 25.4 / dpi;
        if (at.x() >= left && at.x() < right)
            texts.append({piece.text, at});
    }
    return lines(texts, QString());
}
