#pragma once

class QTableView;
class QWidget;

namespace ui {

// Widens every column of the view whose heading would not fit it at the view's font.
void fitColumnsToHeadings(QTableView* view);

// Widens the columns of a view on a small table to their headings and the texts shown, now and
// whenever the rows change or scroll into view; a column never gets narrower than it was set.
// The columns stay inside the view: where the texts do not fit, the widest columns are cut to one
// width, their texts elided and shown whole in a tooltip.
void fitColumnsToContents(QTableView* view);

// Enter in an edit field of the window presses none of its buttons (a dialog's default and
// auto-default buttons would take it): every button is pressed by its own click or key.
void keepEnterFromButtons(QWidget* window);

} // namespace ui
