#include "report.h"

#include "format.h"
#include "ui/texts.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <vector>

namespace report {

namespace {

// Stands for the page count until every page is laid out.
const QChar kTotalPages(0xE000);
constexpr double kEpsilon = 1e-6;

QString printedFamily(const QString& family)
{
    static const QHash<QString, QString> metricTwins{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    return metricTwins.value(family.trimmed().toCaseFolded(), family);
}

constexpr double kPerMm = kPdfResolution / 25.4;

// A device of the PDF files' resolution that texts are measured on.
QImage& measuringDevice()
{
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(qRound(kPdfResolution / 0.0254));
        image.setDotsPerMeterY(qRound(kPdfResolution / 0.0254));
        return image;
    }();
    return device;
}

// The height in mm of a text's lines as drawn in its view, measured at the PDF files' resolution.
double textHeight(const View& v, const QString& text)
{
    if (text.isEmpty())
        return 0;
    // The painter lays the text out as the drawing does, with the view's text option.
    QPainter painter(&measuringDevice());
    painter.setFont(v.font());
    const QRectF box(0, 0, (v.rect().width() - 2 * kTextInset) * kPerMm, 1e6);
    return painter.boundingRect(box, text, v.textOption()).height() / kPerMm;
}

// Whether a line fits its room (dots at the PDF files' resolution) by its letters' own advances,
// with room to spare for any kerning: then it need not be shaped, which was most of the time a
// page took to prepare. False for a line that may not fit, or whose letters or font this does not
// know well enough (it is then measured as drawn).
bool clearlyFits(const QFont& font, const QFontMetricsF& metrics, QStringView line, double room)
{
    constexpr char16_t kKnown = 0x250;      // the Latin letters, through Latin Extended-B
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase
        || font.pointSizeF() <= 0)
        return false;
    // The advances of each font met, the last one met first: a layout has a few fonts, so most
    // look-ups end at the first comparison. A font is known by what our views set of it (no QFont
    // is kept, which would outlive the application's fonts at the program's end).
    struct Advances {
        QString family;
        double size;
        int weight;
        bool italic;
        int stretch;
        std::array<double, kKnown> of;
        double slack;       // far more than a kerning pair takes
        bool is(const QFont& f) const
        {
            return size == f.pointSizeF() && weight == f.weight() && italic == f.italic() && stretch == f.stretch()
                   && family == f.family();
        }
    };
    thread_local std::vector<std::unique_ptr<Advances>> fonts;
    auto known = std::find_if(fonts.begin(), fonts.end(), [&font](const auto& f) { return f->is(font); });
    if (known == fonts.end()) {
        if (fonts.size() >= 32)
            fonts.pop_back();
        fonts.push_back(std::make_unique<Advances>(
            Advances{font.family(), font.pointSizeF(), font.weight(), font.italic(), font.stretch(), {}, 0.1 * metrics.height()}));
        fonts.back()->of.fill(-1);
        known = fonts.end() - 1;
    }
    std::rotate(fonts.begin(), known, known + 1);
    Advances* const advances = fonts.front().get();
    double sum = 0;
    for (const QChar c : line) {
        if (c.unicode() >= kKnown || c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            return false;
        double& advance = advances->of[c.unicode()];
        if (advance < 0)
            advance = metrics.horizontalAdvance(c);
        sum += advance + advances->slack;
        if (sum > room)
            return false;
    }
    return true;
}

// A text that is not wrapped made to fit its view's width (see View): lines that are too wide end
// in "…" where they are cut, or the item's stretch narrows a figure. A line may stand out by less
// than a dot, as it always could.
void fitLine(Placed& item)
{
    const View& v = *item.view;
    if (v.wordWrap() || item.text.isEmpty())
        return;
    const double room = (item.rect.width() - 2 * kTextInset) * kPerMm;
    const QFontMetricsF metrics(v.font(), &measuringDevice());
    const auto width = [&](const QString& line) { return metrics.horizontalAdvance(line); };
    const auto tooWide = [&](QStringView line) {
        return !clearlyFits(v.font(), metrics, line, room) && width(line.toString()) > room + 0.5;
    };
    if (!item.text.contains(QLatin1Char('\n'))) {
        if (!tooWide(item.text))
            return;
    } else {
        const QList<QStringView> lines = QStringView(item.text).split(QLatin1Char('\n'));
        if (std::none_of(lines.cbegin(), lines.cend(), tooWide))
            return;
    }
    QStringList lines = item.text.split(QLatin1Char('\n'));
    if (v.fit() == View::Fit::Shrink) {
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, width(line));
        item.stretch = room / widest;
        return;
    }
    for (QString& line : lines) {
        if (!tooWide(line))
            continue;
        // The "…" right after the last character kept, not after a blank.
        line = metrics.elidedText(line, Qt::ElideRight, std::max(0.0, room));
        if (line.endsWith(QChar(0x2026))) {
            qsizetype end = line.size() - 1;
            while (end > 0 && line.at(end - 1).isSpace())
                --end;
            line.remove(end, line.size() - 1 - end);
        }
    }
    item.text = lines.join(QLatin1Char('\n'));
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- expressions

struct Scope {
    const Report& report;
    DataSource* band;
    int page;
    int line;       // rows of the master data band laid out so far
};

struct Value {
    bool known = false;
    QVariant value;
};

// The index of the ']' that closes the '[' at open, skipping quoted text; -1 when none.
int closingBracket(QStringView text, int open)
{
    int depth = 0;
    bool quoted = false;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('\'')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\''))
                    ++i;
                else
                    quoted = false;
            }
        } else if (c == QLatin1Char('\'')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// Function arguments split at the commas outside quotes and brackets.
QList<QStringView> arguments(QStringView text)
{
    QList<QStringView> out;
    int depth = 0;
    bool quoted = false;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;           // a doubled quote toggles twice
        else if (quoted)
            continue;
        else if (c == QLatin1Char('[') || c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(']') || c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            out << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    out << text.mid(start).trimmed();
    return out;
}

double toNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s.toDouble();
    }
    return v.toDouble();
}

QDate toDate(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default:
        return ui::parseDateText(v.toString());
    }
}

Value lookup(const Scope& s, QStringView name)
{
    if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
        return {true, s.page};
    if (name.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0)
        return {true, QString(kTotalPages)};
    if (name.compare(QLatin1String("LINE#"), Qt::CaseInsensitive) == 0)
        return {true, s.line};
    const QString n = name.toString();
    if (s.band && s.band->hasField(n))
        return {true, s.band->value(n)};
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const DataSource* source = s.report.source(n.left(dot).trimmed());
        const QString field = n.mid(dot + 1).trimmed();
        if (source && source->hasField(field))
            return {true, source->value(field)};
    }
    if (s.report.hasVariable(n))
        return {true, s.report.variable(n)};
    return {};
}

Value evaluate(const Scope& s, QStringView expr);

Value argument(const Scope& s, QStringView arg)
{
    if (arg.size() >= 2 && arg.front() == QLatin1Char('\'') && arg.back() == QLatin1Char('\''))
        return {true, arg.mid(1, arg.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"))};
    bool number = false;
    const double d = arg.toDouble(&number);
    if (number)
        return {true, d};
    return evaluate(s, arg);
}

Value evaluate(const Scope& s, QStringView expr)
{
    expr = expr.trimmed();
    if (expr.startsWith(QLatin1Char('[')) && closingBracket(expr, 0) == expr.size() - 1)
        return evaluate(s, expr.mid(1, expr.size() - 2));
    const int paren = expr.indexOf(QLatin1Char('('));
    if (paren > 0 && expr.endsWith(QLatin1Char(')'))) {
        const QStringView function = expr.left(paren).trimmed();
        const QList<QStringView> args = arguments(expr.mid(paren + 1, expr.size() - paren - 2));
        const bool number = function.compare(QLatin1String("FormatFloat"), Qt::CaseInsensitive) == 0;
        const bool date = function.compare(QLatin1String("FormatDateTime"), Qt::CaseInsensitive) == 0;
        if ((number || date) && args.size() == 2) {
            const Value mask = argument(s, args.at(0));
            const Value value = argument(s, args.at(1));
            if (mask.known && value.known)
                return {true, number ? formatNumber(toNumber(value.value), mask.value.toString())
                                     : formatDate(toDate(value.value), mask.value.toString())};
        }
        return {};
    }
    return lookup(s, expr);
}

// A display format with a digit placeholder is for numbers, any other for dates;
// values of the other kind print as they would without it.
QString valueText(const QVariant& v, const QString& format)
{
    if (!v.isValid() || v.isNull())
        return {};
    const bool numberFormat = format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'));
    const QString numberMask = numberFormat ? format : QString();
    const QString dateMask = numberFormat ? QString() : format;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(v.toDouble(), numberMask);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return numberMask.isEmpty() ? v.toString() : formatNumber(v.toDouble(), numberMask);
    case QMetaType::QDate:
        return dateMask.isEmpty() ? ui::dateText(v.toDate()) : formatDate(v.toDate(), dateMask);
    case QMetaType::QDateTime:
        return dateMask.isEmpty() ? ui::dateTimeText(v.toDateTime()) : formatDate(v.toDateTime().date(), dateMask);
    default:
        return v.toString();
    }
}

QString expand(const QString& text, const Scope& s, const QString& format)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    int from = 0;
    while (from < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), from);
        const int close = open < 0 ? -1 : closingBracket(text, open);
        if (close < 0)
            break;
        out += QStringView(text).mid(from, open - from);
        const QStringView inner = QStringView(text).mid(open + 1, close - open - 1);
        const Value v = evaluate(s, inner);
        if (v.known)
            out += valueText(v.value, format);
        else
            out += QStringLiteral("[?") + inner.trimmed().toString() + QLatin1Char(']');
        from = close + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

// ---- page preparation

// A band laid out for one row: its views placed from the band's top, and its height.
struct Block {
    QList<Placed> items;
    double height = 0;
};

// Frames, lines that reach down and framed texts reach as far down as the views within their height.
bool stretches(const View& v)
{
    return v.kind() == View::Kind::Frame || (v.kind() == View::Kind::Line && v.rect().height() > 0)
           || (v.kind() == View::Kind::Text && v.frame() != View::NoSides);
}

// Makes room for the texts that grew by `growth` mm each: a view moves down by as much as the
// bottom of any view above it that shares some of its width (touching edges included), and at
// least as much as a frame, a line or a framed text whose height holds it; these reach down as far
// as the bottom of any view within their height moved, so a row of boxes grows together. Returns
// by how much the band grows: the most that any view's bottom moved.
double spread(QList<Placed>& items, const QList<double>& growth)
{
    const qsizetype n = items.size();
    QList<QRectF> r;
    QList<bool> stretching;
    for (const Placed& item : items) {
        r << item.rect.normalized();
        stretching << stretches(*item.view);
    }
    const auto above = [&r](qsizetype a, qsizetype b) {
        return r[a].bottom() <= r[b].top() + kEpsilon && r[a].top() < r[b].top() - kEpsilon
               && r[a].left() <= r[b].right() + kEpsilon && r[b].left() <= r[a].right() + kEpsilon;
    };
    const auto within = [&r](qsizetype a, qsizetype b) {
        return r[a].top() >= r[b].top() - kEpsilon && r[a].bottom() <= r[b].bottom() + kEpsilon;
    };
    QList<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&r](qsizetype a, qsizetype b) { return r[a].top() < r[b].top(); });
    QList<double> shift(n, 0.0), moved(n, 0.0);     // of each view's top and bottom
    // Each round can only add to what an earlier one found; the count bounds a layout that feeds itself.
    for (qsizetype round = 0; round <= n; ++round) {
        bool changed = false;
        for (const qsizetype b : order) {
            double top = shift[b];
            for (qsizetype a = 0; a < n; ++a) {
                if (a != b && above(a, b))
                    top = std::max(top, moved[a]);
                else if (a != b && stretching[a] && within(b, a))
                    top = std::max(top, shift[a]);
            }
            double bottom = std::max(moved[b], top + growth[b]);
            if (stretching[b])
                for (qsizetype a = 0; a < n; ++a)
                    if (a != b && within(a, b))
                        bottom = std::max(bottom, moved[a]);
            changed = changed || top > shift[b] || bottom > moved[b];
            shift[b] = top;
            moved[b] = bottom;
        }
        if (!changed)
            break;
    }
    double grown = 0;
    for (qsizetype i = 0; i < n; ++i) {
        QRectF& rect = items[i].rect;
        rect.translate(0, shift[i]);
        if (stretching[i] || growth[i] > 0)
            rect.setHeight(rect.height() + moved[i] - shift[i]);
        grown = std::max(grown, moved[i]);
    }
    return grown;
}

// The first n characters of a text without the blanks they end in.
QString head(const QString& text, qsizetype n)
{
    QStringView part = QStringView(text).left(n);
    while (!part.isEmpty() && part.back().isSpace())
        part.chop(1);
    return part.toString();
}

// Where each line of a wrapped text begins as its view lays it out at the PDF files' resolution:
// after a blank, a hyphen, a slash or inside a word longer than the line alike.
QList<qsizetype> lineStarts(const View& v, const QString& text)
{
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, v.font(), &measuringDevice());
    layout.setTextOption(v.textOption());
    const double width = (v.rect().width() - 2 * kTextInset) * kPerMm;
    QList<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    return starts;
}

// Where a wrapped text is cut so that its first part takes at most `room` mm: at the start of the
// first line that does not fit, so both parts keep the lines the whole text has. 0 when not even a
// line fits, the text's length when all do.
qsizetype cutAt(const View& v, const QString& text, double room)
{
    QList<qsizetype> starts = lineStarts(v, text);
    starts << text.size();
    const auto fits = [&](qsizetype n) { return textHeight(v, head(text, n)) <= room + kEpsilon; };
    const auto line = std::partition_point(starts.cbegin() + 1, starts.cend(), fits);
    return *(line - 1);
}

// The room a framed text that grows keeps above and below its lines.
double framePadding(const View& v)
{
    return v.grows() ? ((v.frame() & View::Top) ? kFrameInset : 0) + ((v.frame() & View::Bottom) ? kFrameInset : 0) : 0;
}

class Preparer {
public:
    explicit Preparer(const Report& report)
        : m_report(report), m_setup(report.page()), m_paper(m_setup.paperSize())
    {
        for (const auto& band : report.bands()) {
            m_bands[int(band->type())] = band.get();
            if (!band->source().isEmpty()) {
                DataSource* source = report.source(band->source());
                if (!source)
                    throw Error(QStringLiteral("A jelentés adatforrása nincs megadva: %1").arg(band->source()));
                m_sources[int(band->type())] = source;
            }
        }
    }

    QList<Page> run()
    {
        startPage(true, true);
        if (const Band* master = band(Band::Type::MasterData)) {
            DataSource* rows = m_sources[int(Band::Type::MasterData)];
            if (rows) {
                for (rows->first(); !rows->eof(); rows->next()) {
                    ++m_line;
                    put(master, true);
                }
            } else {
                m_line = 1;
                put(master, true);
            }
        }
        if (const Band* summary = band(Band::Type::Summary))
            put(summary, false);
        finishPage();
        if (m_totalPagesUsed) {
            const QString total = QString::number(m_pages.size());
            for (Page& page : m_pages)
                for (Placed& item : page.items)
                    item.text.replace(kTotalPages, total);
        }
        return m_pages;
    }

private:
    const Band* band(Band::Type type) const { return m_bands[int(type)]; }

    // The page footer ends at the bottom margin, as tall as its texts make it on this page; the
    // content of the page ends above it.
    void startPage(bool first, bool columnHeader)
    {
        m_pages.append(Page{m_paper, {}});
        m_limit = m_paper.height() - m_setup.margins.bottom();
        if (const Band* footer = band(Band::Type::PageFooter))
            m_limit -= layOut(footer).height;
        m_y = m_setup.margins.top();
        if (first)
            putHere(band(Band::Type::Title));
        putHere(band(Band::Type::PageHeader));
        if (columnHeader)
            putHere(band(Band::Type::ColumnHeader));
        m_contentTop = m_y;
    }

    void finishPage()
    {
        if (const Band* footer = band(Band::Type::PageFooter)) {
            const Block block = layOut(footer);
            putItems(block.items, m_paper.height() - m_setup.margins.bottom() - block.height);
        }
    }

    // A band of the page's content: on a new page when it does not fit on this one, unless this
    // one holds nothing yet. One taller than a page starts here and goes on over the next pages
    // (see split).
    void put(const Band* b, bool columnHeader)
    {
        Block block = layOut(b);
        for (;;) {
            const bool empty = m_y <= m_contentTop + kEpsilon;
            const auto ends = [this](const Placed& item) { return m_y + item.rect.normalized().bottom() <= m_limit + kEpsilon; };
            if (m_y + block.height <= m_limit + kEpsilon
                || (empty && std::all_of(block.items.cbegin(), block.items.cend(), ends))) {     // only blank room goes beyond
                putItems(block.items, m_y);
                m_y += block.height;
                return;
            }
            if (empty || block.height > m_limit - m_contentTop + kEpsilon) {
                if (split(block)) {
                    finishPage();
                    startPage(false, columnHeader);
                    continue;
                }
                if (empty) {        // a view that cannot be cut is taller than the page
                    putItems(block.items, m_y);
                    m_y += block.height;
                    return;
                }
            }
            finishPage();
            startPage(false, columnHeader);
            block = layOut(b);      // its texts as on the new page
        }
    }

    // Whether a view crossing the cut can go on over it: a growing text between its lines, a frame
    // or a line closed at the cut.
    static bool cuttable(const View& v)
    {
        return v.kind() == View::Kind::Frame || v.kind() == View::Kind::Line
               || (v.kind() == View::Kind::Text && v.grows() && v.wordWrap());
    }

    // Puts on this page the block's views above the page's limit. A growing text that crosses it is
    // cut after its last line that fits, frames and lines are cut there; any other view that crosses
    // it, and a text of which not a line fits, moves the cut up to its top. The block keeps the rest,
    // moved up to start at 0, with the texts' rests at its top and the views below them moved to
    // make room. False, with nothing put, when the cut reaches the block's top.
    bool split(Block& block)
    {
        double cut = m_limit - m_y;
        const auto crosses = [&cut](const QRectF& r) { return r.top() < cut - kEpsilon && r.bottom() > cut + kEpsilon; };
        for (bool moved = true; moved && cut > kEpsilon;) {
            moved = false;
            for (const Placed& item : std::as_const(block.items)) {
                const QRectF r = item.rect.normalized();
                if (!crosses(r))
                    continue;
                const View& v = *item.view;
                if (cuttable(v) && (v.kind() != View::Kind::Text || item.text.isEmpty()
                                    || cutAt(v, item.text, cut - r.top() - framePadding(v)) > 0))
                    continue;
                cut = r.top();
                moved = true;
            }
        }
        if (cut <= kEpsilon)
            return false;
        QList<Placed> here, later;
        QList<double> growth;
        for (const Placed& item : std::as_const(block.items)) {
            const View& v = *item.view;
            const QRectF r = item.rect.normalized();
            if (r.top() >= cut - kEpsilon) {
                later << item;
                growth << 0;
            } else if (!crosses(r)) {
                here << item;
            } else if (v.kind() == View::Kind::Line) {
                QPointF upper = item.rect.topLeft(), lower = item.rect.bottomRight();
                if (upper.y() > lower.y())
                    std::swap(upper, lower);
                const QPointF at(upper.x() + (lower.x() - upper.x()) * (cut - upper.y()) / (lower.y() - upper.y()), cut);
                here << Placed{item.view, QRectF(upper, at), {}, {}};
                later << Placed{item.view, QRectF(at, lower), {}, {}};
                growth << 0;
            } else {
                Placed first = item, rest = item;
                first.rect.setBottom(cut);
                rest.rect.setTop(cut);
                double need = 0;
                if (v.kind() == View::Kind::Text) {
                    const double padding = framePadding(v);
                    const qsizetype at = cutAt(v, item.text, cut - r.top() - padding);
                    first.text = head(item.text, at);
                    rest.text = item.text.mid(at);
                    if (!stretches(v))
                        first.rect.setBottom(r.top() + textHeight(v, first.text));
                    if (!rest.text.isEmpty())
                        need = std::max(0.0, textHeight(v, rest.text) + padding - rest.rect.height());
                }
                here << first;
                if (!rest.text.isEmpty() || stretches(v)) {
                    later << rest;
                    growth << need;
                }
            }
        }
        putItems(here, m_y);
        for (Placed& item : later)
            item.rect.translate(0, -cut);
        const bool grown = std::any_of(growth.cbegin(), growth.cend(), [](double g) { return g > 0; });
        block.items = later;
        block.height = block.height - cut + (grown ? spread(block.items, growth) : 0);
        return true;
    }

    void putHere(const Band* b)
    {
        if (b) {
            const Block block = layOut(b);
            putItems(block.items, m_y);
            m_y += block.height;
        }
    }

    void putItems(const QList<Placed>& items, double top)
    {
        Page& page = m_pages.last();
        for (const Placed& item : items)
            page.items.append(Placed{item.view, item.rect.translated(0, top), item.text, item.picture, item.stretch});
    }

    Scope scope(const Band* b) const { return {m_report, m_sources[int(b->type())], int(m_pages.size()), m_line}; }

    // The band's views for this row from its top: texts with their values, growing texts as tall
    // as their lines, and the views around them moved and stretched to make room (see spread).
    Block layOut(const Band* b)
    {
        const Scope s = scope(b);
        Block block;
        QList<double> growth;
        bool grown = false;
        for (const auto& v : b->views()) {
            if (!v->isVisible())
                continue;
            Placed item{v.get(), v->rect().translated(m_setup.margins.left(), 0), {}, {}};
            double need = 0;
            if (v->kind() == View::Kind::Text) {
                item.text = expand(v->text(), s, v->format());
                m_totalPagesUsed = m_totalPagesUsed || item.text.contains(kTotalPages);
                fitLine(item);
                if (v->grows() && !item.text.isEmpty())
                    need = std::max(0.0, textHeight(*v, item.text) + framePadding(*v) - v->rect().height());
            } else if (v->kind() == View::Kind::Picture) {
                item.picture = v->pictureFile().isEmpty() ? v->picture() : image(v->pictureFile());
            }
            block.items.append(std::move(item));
            growth << need;
            grown = grown || need > 0;
        }
        block.height = b->height() + (grown ? spread(block.items, growth) : 0);
        return block;
    }

    QImage image(const QString& file)
    {
        auto it = m_images.constFind(file);
        if (it == m_images.constEnd())
            it = m_images.insert(file, QImage(file));
        return *it;
    }

    static constexpr int kTypes = int(Band::Type::PageFooter) + 1;
    const Report& m_report;
    const PageSetup m_setup;
    const QSizeF m_paper;
    const Band* m_bands[kTypes] = {};
    DataSource* m_sources[kTypes] = {};
    double m_limit = 0;
    double m_y = 0;
    double m_contentTop = 0;
    int m_line = 0;
    QList<Page> m_pages;
    QHash<QString, QImage> m_images;
    bool m_totalPagesUsed = false;
};

} // namespace

// ---- View, Band

View::View(Kind kind, const QString& name, const QRectF& rect)
    : m_kind(kind), m_name(name), m_rect(rect)
{
    setFont(QStringLiteral("Arial"), 10);
}

void View::setFont(const QString& family, double pointSize, bool bold, bool italic)
{
    m_font = QFont(printedFamily(family));
    m_font.setPointSizeF(pointSize);
    m_font.setBold(bold);
    m_font.setItalic(italic);
}

QTextOption View::textOption() const
{
    QTextOption option(m_align);
    option.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

void View::setPicture(const QImage& image)
{
    m_picture = image;
    m_pictureFile.clear();
}

void View::setPictureFile(const QString& path)
{
    m_pictureFile = path;
    m_picture = QImage();
}

Band::Band(Type type, const QString& name, double height)
    : m_type(type), m_name(name), m_height(height)
{
}

View* Band::add(View::Kind kind, const QString& name, const QRectF& mm)
{
    m_views.push_back(std::make_unique<View>(kind, name, mm));
    return m_views.back().get();
}

View* Band::addText(const QString& name, const QRectF& mm, const QString& text)
{
    View* v = add(View::Kind::Text, name, mm);
    v->setText(text);
    return v;
}

View* Band::view(const QString& name) const
{
    for (const auto& v : m_views)
        if (sameName(v->name(), name))
            return v.get();
    return nullptr;
}

// ---- Report

Report::Report(const Report& other)
{
    *this = other;
}

Report& Report::operator=(const Report& other)
{
    if (this == &other)
        return *this;
    m_page = other.m_page;
    m_documentName = other.m_documentName;
    m_title = other.m_title;
    m_variables = other.m_variables;
    m_sources = other.m_sources;
    m_bands.clear();
    for (const auto& b : other.m_bands) {
        auto band = std::make_unique<Band>(b->type(), b->name(), b->height());
        band->setSource(b->source());
        for (const auto& v : b->views())
            band->m_views.push_back(std::make_unique<View>(*v));
        m_bands.push_back(std::move(band));
    }
    return *this;
}

Band* Report::addBand(Band::Type type, const QString& name, double height)
{
    auto band = std::make_unique<Band>(type, name, height);
    Band* added = band.get();
    for (auto& b : m_bands) {
        if (b->type() == type) {
            b = std::move(band);
            return added;
        }
    }
    m_bands.push_back(std::move(band));
    return added;
}

Band* Report::band(Band::Type type) const
{
    for (const auto& b : m_bands)
        if (b->type() == type)
            return b.get();
    return nullptr;
}

Band* Report::band(const QString& name) const
{
    for (const auto& b : m_bands)
        if (sameName(b->name(), name))
            return b.get();
    return nullptr;
}

View* Report::view(const QString& name) const
{
    for (const auto& b : m_bands)
        if (View* v = b->view(name))
            return v;
    return nullptr;
}

void Report::setVariable(const QString& name, const QVariant& value)
{
    m_variables.insert(name.toCaseFolded(), value);
}

bool Report::hasVariable(const QString& name) const
{
    return m_variables.contains(name.toCaseFolded());
}

QVariant Report::variable(const QString& name) const
{
    return m_variables.value(name.toCaseFolded());
}

void Report::setSource(const QString& name, DataSource* source)
{
    if (source)
        m_sources.insert(name.toCaseFolded(), source);
    else
        m_sources.remove(name.toCaseFolded());
}

DataSource* Report::source(const QString& name) const
{
    return m_sources.value(name.toCaseFolded());
}

QList<Page> Report::prepare() const
{
    return Preparer(*this).run();
}

} // namespace report
