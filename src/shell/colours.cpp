/*
 * Keeps the nine program-wide colours as text in the first szinek row and turns them back into
 * QColor values at start-up. colourText writes a basic name or #rrggbb, colourFromText reads
 * either back, and any slot without a usable text falls back to defaultColour.
 */
#include "colours.h"

#include "globals.h"

#include "db/dataset.h"

namespace shell {

namespace {

struct Named {
    const char* name;
    QRgb rgb;
};

const Named kBasic[] = {
    {"black", 0x000000}, {"maroon", 0x800000}, {"green", 0x008000}, {"olive", 0x808000},
    {"navy", 0x000080},  {"purple", 0x800080}, {"teal", 0x008080},  {"gray", 0x808080},
    {"silver", 0xc0c0c0}, {"red", 0xff0000},   {"lime", 0x00ff00},  {"yellow", 0xffff00},
    {"blue", 0x0000ff},  {"fuchsia", 0xff00ff}, {"aqua", 0x00ffff}, {"white", 0xffffff},
};

} // namespace

QColor defaultColour(int index)
{
    static const QRgb defaults[kColourCount] = {
        qRgb(61, 94, 129),   qRgb(62, 104, 148),  qRgb(192, 192, 192), qRgb(255, 255, 255), qRgb(0, 0, 0),
        qRgb(207, 207, 207), qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(0, 0, 255),
    };
    // Slot 1 reads defaults[0], and an index outside 1..9 gives an invalid QColor instead of
    // reading past the array.
    return index >= 1 && index <= kColourCount ? QColor(defaults[index - 1]) : QColor();
}

QString colourText(const QColor& colour)
{
    // The alpha byte is masked off, so a half-transparent red still matches "red"; a colour not in
    // the table, such as (1,2,3), becomes "#010203".
    const QRgb rgb = colour.rgb() & 0xffffff;
    for (const auto& n : kBasic)
        if (n.rgb == rgb)
            return QString::fromLatin1(n.name);
    return colour.name(QColor::HexRgb);
}

QColor colourFromText(const QString& text)
{
    const QString t = text.trimmed();
    // Blank text and "transparent" both give an invalid colour, which loadColours replaces with
    // the slot's default.
    if (t.isEmpty() || t.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
        return {};
    return QColor::fromString(t);
}

QString colourColumn(int index)
{
    return QStringLiteral("SZIN%1").arg(index, 2, 10, QLatin1Char('0'));
}

void loadColours()
{
    auto& g = globals();
    db::Dataset szinek(QStringLiteral("szinek"));
    szinek.open();
    const bool stored = szinek.first();
    for (int i = 1; i <= kColourCount; ++i) {
        const QColor c = stored ? colourFromText(szinek.text(colourColumn(i))) : QColor();
        g.colour[i] = c.isValid() ? c : defaultColour(i);
    }
}

} // namespace shell
