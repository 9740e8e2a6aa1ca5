#include "views.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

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

namespace {

// The widths of the columns of a view that widens them to their texts, kept inside its viewport.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* view) : QObject(view), m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }

    void fit()
    {
        const QAbstractItemView* cells = m_view;    // the table's measure of its cells in view
        QHeaderView* header = m_view->horizontalHeader();
        const int count = header->count();
        // a column never gets narrower than it was set
        while (m_least.size() < count) {
            m_least << m_view->columnWidth(int(m_least.size()));
            m_wanted << m_least.back();
        }
        QList<int> widths(count, 0);
        int wanted = 0;
        for (int i = 0; i < count; ++i) {
            if (header->isSectionHidden(i))
                continue;
            m_wanted[i] = std::max({m_wanted[i], header->sectionSizeHint(i), cells->sizeHintForColumn(i)});
            widths[i] = m_wanted[i];
            wanted += widths[i];
        }
        // Where the texts do not fit the viewport together, the widest columns are cut to one
        // width and elide their texts; before the view is laid out its viewport is not measured.
        const int room = m_view->viewport()->width();
        if (m_view->isVisible() && wanted > room) {
            const auto total = [&](int cap) {
                int sum = 0;
                for (int i = 0; i < count; ++i)
                    if (!header->isSectionHidden(i))
                        sum += std::max(m_least[i], std::min(m_wanted[i], cap));
                return sum;
            };
            int low = 0;
            int high = *std::max_element(m_wanted.cbegin(), m_wanted.cend());
            while (low < high) {
                const int cap = (low + high + 1) / 2;
                if (total(cap) <= room)
                    low = cap;
                else
                    high = cap - 1;
            }
            for (int i = 0; i < count; ++i)
                widths[i] = std::max(m_least[i], std::min(m_wanted[i], low));
        }
        for (int i = 0; i < count; ++i)
            if (!header->isSectionHidden(i) && m_view->columnWidth(i) != widths[i])
                m_view->setColumnWidth(i, widths[i]);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            fit();
        } else if (event->type() == QEvent::ToolTip) {
            // a cut text shows whole in a tooltip
            const auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = m_view->indexAt(help->pos());
            const QString text = index.data().toString();
            if (index.isValid() && !index.data(Qt::ToolTipRole).isValid() && isCut(text, index.column())) {
                QToolTip::showText(help->globalPos(), text, m_view->viewport(), m_view->visualRect(index));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool isCut(const QString& text, int column) const
    {
        // the item delegate's text margin on each side, and the grid line
        const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 1;
        return QFontMetrics(m_view->font()).horizontalAdvance(text) + margin > m_view->columnWidth(column);
    }

    QTableView* m_view;
    QList<int> m_least;     // the width each column was set to
    QList<int> m_wanted;    // the widest each column's texts asked for so far
};

} // namespace

void fitColumnsToContents(QTableView* view)
{
    auto* fitter = new ColumnFitter(view);
    const auto fit = [fitter] { fitter->fit(); };
    fit();
    QAbstractItemModel* model = view->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, fitter, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fitter, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fitter, fit);
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, fitter, fit);
}

void keepEnterFromButtons(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace ui
