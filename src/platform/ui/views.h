#pragma once

class QTableView;
class QWidget;

namespace ui {

// Widens every column of the view whose heading would not fit it at the view's font.
void fitColumnsToHeadings(QTableView* view);

// Widens the columns of a view on a small table to their headings and the texts shown, now and
// whenever the rows change or scroll into view; a column never gets narrower than it was set, and
// a column the user resized keeps the width the user gave it. The columns stay inside the view:
// where the texts do not fit, the widest of the others are cut to one width, their texts elided.
void fitColumnsToContents(QTableView* view);

// A cell of the view whose text its column cuts shows the whole text in a tooltip; a cell whose
// text fits shows none. Every grid of the program gets it where its model is set.
void showCutTextsInTooltips(QTableView* view);

// Enter in an edit field of the window presses none of its buttons (a dialog's default and
// auto-default buttons would take it): every button is pressed by its own click or key.
void keepEnterFromButtons(QWidget* window);

} // namespace ui
