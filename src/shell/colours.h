#pragma once

#include <QColor>
#include <QString>

namespace shell {

// The nine program-wide colours (`colour1` .. `colour9`), kept in `SZIN01` .. `SZIN09` of the
// first `szinek` row as colour texts.
inline constexpr int kColourCount = 9;

QColor defaultColour(int index);                // 1 .. 9
// The colour's name when it is one of the sixteen basic colours, otherwise "#rrggbb".
QString colourText(const QColor& colour);
// A colour name or "#rrggbb" (blanks around it ignored); invalid when the text is neither.
QColor colourFromText(const QString& text);
QString colourColumn(int index);                // "SZIN01" .. "SZIN09"

// Start-up: the colours of the first `szinek` row, or the defaults when the table has no row
// (a stored text that is not a colour gives that colour's default).
void loadColours();

} // namespace shell
