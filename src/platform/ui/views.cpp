#include "views.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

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

void fitColumnsToContents(QTableView* view)
{
    const auto fit = [view] {
        const QAbstractItemView* cells = view;      // the table's measure of its cells in view
        QHeaderView* header = view->horizontalHeader();
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const int needed = std::max(header->sectionSizeHint(i), cells->sizeHintForColumn(i));
            if (view->columnWidth(i) < needed)
                view->setColumnWidth(i, needed);
        }
    };
    fit();
    QAbstractItemModel* model = view->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, view, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, fit);
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, view, fit);
}

void keepEnterFromButtons(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace ui
