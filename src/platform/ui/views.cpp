#include "views.h"

#include <QHeaderView>
#include <QPushButton>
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

void keepEnterFromButtons(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace ui
