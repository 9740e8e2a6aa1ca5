/*
 * Parses an XML report template into a Report, throwing Error with the template's name and the
 * reader's current line at the first problem found. A Loader wraps one QXmlStreamReader and walks
 * it once, top down: run checks the root element, hands each page and band child to its reader,
 * and each band hands its children to the view readers. Every element reader first rejects unknown
 * attributes through allow, then reads typed attributes with number, flag and choice, which all
 * look at the reader's current start element, so they must run before the reader moves on.
 * loadTemplate reads a file and passes its bytes and path to parseTemplate.
 */
#include "template.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <initializer_list>

namespace report {

namespace {

class Loader {
public:
    Loader(const QByteArray& xml, const QString& name) : m_xml(xml), m_name(name) {}

    Report run()
    {
        Report report;
        if (!child())
            fail(QStringLiteral("üres"));
        if (m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("a gyökérelem nem <report>, hanem <%1>").arg(m_xml.name()));
        allow({});
        bool pageSeen = false;
        while (child()) {
            // The pageSeen guard sends a second <page> to unexpected, so at most one page setup is
            // read.
            if (m_xml.name() == QLatin1String("page") && !pageSeen) {
                pageSeen = true;
                readPage(report);
            } else if (m_xml.name() == QLatin1String("band")) {
                readBand(report);
            } else {
                unexpected();
            }
        }
        // Reading on past </report> makes malformed content after the root element also end in an
        // XML error.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            failXml();
        // A view named Listacim in any band gives the report its title; without one the title
        // stays unset.
        if (const View* title = report.view(QStringLiteral("Listacim")))
            report.setTitle(title->text());
        return report;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        // The message holds the template's name, the reader's current line and the detail.
        throw Error(QStringLiteral("A jelentés sablon hibás: %1, %2. sor: %3").arg(m_name).arg(m_xml.lineNumber()).arg(what));
    }

    [[noreturn]] void failXml() const
    {
        fail(QStringLiteral("nem szabályos XML (%1. oszlop)").arg(m_xml.columnNumber()));
    }

    [[noreturn]] void unexpected() const
    {
        fail(QStringLiteral("nem várt elem: <%1>").arg(m_xml.name()));
    }

    // The next child element of the current one; false at the current one's end.
    bool child()
    {
        // readNextStartElement skips text and comments and returns false at the current element's
        // end tag or on a parse error, so the error check tells the two apart.
        if (m_xml.readNextStartElement())
            return true;
        if (m_xml.hasError())
            failXml();
        return false;
    }

    // Used for elements that must be empty: any child element is an error.
    void noChildren()
    {
        if (child())
            unexpected();
    }

    // An empty list, as for the root element, makes every attribute an error.
    void allow(std::initializer_list<const char*> names) const
    {
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            bool known = false;
            for (const char* n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fail(QStringLiteral("ismeretlen tulajdonság: %1 a <%2> elemben").arg(a.name(), m_xml.name()));
        }
    }

    bool has(const char* name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }
    QString text(const char* name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }

    [[noreturn]] void badValue(const char* name) const
    {
        fail(QStringLiteral("hibás érték: %1=\"%2\"").arg(QLatin1String(name), text(name)));
    }

    double number(const char* name, double fallback) const
    {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double d = text(name).trimmed().toDouble(&ok);
        if (!ok)
            badValue(name);
        return d;
    }

    bool flag(const char* name, bool fallback) const
    {
        if (!has(name))
            return fallback;
        const QString v = text(name).trimmed().toLower();
        if (v == QLatin1String("1") || v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("0") || v == QLatin1String("false"))
            return false;
        // badValue never returns, so no value follows.
        badValue(name);
    }

    // The index of the attribute's value among the choices (any letter case); fallback when absent.
    int choice(const char* name, std::initializer_list<const char*> choices, int fallback) const
    {
        if (!has(name))
            return fallback;
        const QString v = text(name).trimmed();
        int i = 0;
        for (const char* c : choices) {
            if (v.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                return i;
            ++i;
        }
        badValue(name);
    }

    void readPage(Report& report)
    {
        allow({"size", "width", "height", "orientation", "left", "top", "right", "bottom"});
        // The sizes are in millimetres, in the same order as the choices below; the fallback index
        // 1 is A4.
        static const QSizeF sizes[] = {{297, 420}, {210, 297}, {148, 210}, {215.9, 279.4}};
        PageSetup page;
        page.size = sizes[choice("size", {"A3", "A4", "A5", "Letter"}, 1)];
        // width and height override the named size one at a time: size="A5" width="100" gives 100
        // x 210.
        page.size = QSizeF(number("width", page.size.width()), number("height", page.size.height()));
        // Orientation only sets the flag; the size is not swapped here.
        page.landscape = choice("orientation", {"portrait", "landscape"}, 0) == 1;
        page.margins = QMarginsF(number("left", 10), number("top", 10), number("right", 10), number("bottom", 10));
        report.setPage(page);
        noChildren();
    }

    void readBand(Report& report)
    {
        allow({"type", "name", "height", "source"});
        // type is required even though choice has a fallback.
        if (!has("type"))
            fail(QStringLiteral("a <band> elemből hiányzik a type"));
        const auto type = Band::Type(choice("type", {"title", "pageheader", "columnheader", "masterdata", "summary", "pagefooter"}, 0));
        // report.band finds a band already added with this type, so a second pageheader fails
        // here.
        if (report.band(type))
            fail(QStringLiteral("a(z) %1 sáv kétszer szerepel").arg(text("type")));
        // A band without height gets 0.
        Band* band = report.addBand(type, text("name"), number("height", 0));
        band->setSource(text("source"));
        while (child()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("text"))
                readText(*band);
            else if (name == QLatin1String("picture"))
                readPicture(*band);
            else if (name == QLatin1String("line"))
                readLine(*band, View::Kind::Line);
            else if (name == QLatin1String("frame"))
                readLine(*band, View::Kind::Frame);
            else
                unexpected();
        }
    }

    View* addView(Band& band, View::Kind kind)
    {
        // Reads the name and rectangle from the current element; a missing coordinate is 0.
        return band.add(kind, text("name"), QRectF(number("x", 0), number("y", 0), number("w", 0), number("h", 0)));
    }

    void readText(Band& band)
    {
        allow({"name", "x", "y", "w", "h", "font", "size", "bold", "italic", "wrap", "grow", "align", "valign",
               "frame", "linewidth", "format", "fit"});
        View* v = addView(band, View::Kind::Text);
        // Arial is used only when font is absent; font="" gives an empty family.
        v->setFont(has("font") ? text("font") : QStringLiteral("Arial"), number("size", 10), flag("bold", false),
                   flag("italic", false));
        v->setWordWrap(flag("wrap", false));
        v->setFit(choice("fit", {"ellipsis", "shrink"}, 0) == 0 ? View::Fit::Ellipsis : View::Fit::Shrink);
        v->setGrows(flag("grow", false));
        static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        // Each choice index selects from the arrays above: align="right" valign="center" gives
        // AlignRight | AlignVCenter.
        v->setAlignment(horizontal[choice("align", {"left", "center", "right"}, 0)]
                        | vertical[choice("valign", {"top", "center", "bottom"}, 0)]);
        v->setFrame(frameSides());
        // Without linewidth the view keeps the width it already has.
        v->setLineWidth(number("linewidth", v->lineWidth()));
        v->setFormat(text("format"));

        // readElementText consumes everything up to </text>, so every attribute read must come
        // before it.
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.error() == QXmlStreamReader::UnexpectedElementError)
            fail(QStringLiteral("a <text> elem csak szöveget tartalmazhat"));
        if (m_xml.hasError())
            failXml();
        // Lines are trimmed and only the outer blank lines are dropped: "\n  [A]\n\n  [B]\n "
        // becomes "[A]\n\n[B]".
        QStringList lines = content.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = line.trimmed();
        while (!lines.isEmpty() && lines.first().isEmpty())
            lines.removeFirst();
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        v->setText(lines.join(QLatin1Char('\n')));
    }

    int frameSides() const
    {
        // Case does not matter: frame="Left, TOP" gives Left | Top. "all" and "none" only count
        // alone, so "all left" is an error.
        const QString value = text("frame").trimmed().toLower();
        if (value.isEmpty() || value == QLatin1String("none"))
            return View::NoSides;
        if (value == QLatin1String("all"))
            return View::AllSides;
        int sides = View::NoSides;
        for (const QString& part : value.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
            if (part == QLatin1String("left"))
                sides |= View::Left;
            else if (part == QLatin1String("top"))
                sides |= View::Top;
            else if (part == QLatin1String("right"))
                sides |= View::Right;
            else if (part == QLatin1String("bottom"))
                sides |= View::Bottom;
            else
                badValue("frame");
        }
        return sides;
    }

    void readPicture(Band& band)
    {
        allow({"name", "x", "y", "w", "h", "file", "fit"});
        View* v = addView(band, View::Kind::Picture);
        // Without file the picture stays unset.
        if (has("file"))
            v->setPictureFile(text("file"));
        // keep, also the default, keeps the aspect ratio; stretch does not.
        v->setKeepAspect(choice("fit", {"keep", "stretch"}, 0) == 0);
        noChildren();
    }

    void readLine(Band& band, View::Kind kind)
    {
        allow({"name", "x", "y", "w", "h", "linewidth"});
        View* v = addView(band, kind);
        v->setLineWidth(number("linewidth", v->lineWidth()));
        noChildren();
    }

    QXmlStreamReader m_xml;
    QString m_name;
};

} // namespace

Report parseTemplate(const QByteArray& xml, const QString& name)
{
    // Each parse uses its own Loader and reader, and name only appears in error messages.
    return Loader(xml, name).run();
}

Report loadTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("A jelentés sablon nem olvasható: %1").arg(path));
    // The path becomes the template name in parse errors.
    return parseTemplate(file.readAll(), path);
}

} // namespace report
