#include "views.h"

#include <QHeaderView>
#include <QTableView>

namespace ui {

void fitColumnsToHeadings(QTableView* view)
{
    QHeaderView* header = view->horizontalHeader();
    for (int i = 0; i < header->count(); ++i) {
        const int needed = header->sectionSizeHint(i);
        if (!header->isSectionHidden(i) && view->columnWidth(i) < needed)
            view->setColumnWidth(i, needed);
    }
}

} // namespace ui
