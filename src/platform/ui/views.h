#pragma once

class QTableView;

namespace ui {

// Widens every column of the view whose heading would not fit it at the view's font.
void fitColumnsToHeadings(QTableView* view);

} // namespace ui
