#include "views.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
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

// The text a cell of the view shows, as its delegate writes it.
QString shownText(const QTableView* view, const QModelIndex& index)
{
    if (const auto* cells = qobject_cast<const QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
        return cells->displayText(index.data(), view->locale());
    return index.data().toString();
}

// Whether the cell's column is too narrow for its text: the delegate then elides it.
bool isCut(const QTableView* view, const QModelIndex& index)
{
    const QVariant font = index.data(Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>().resolve(view->font()) : view->font());
    // the item delegate's text margin on each side
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return metrics.horizontalAdvance(shownText(view, index)) + 2 * margin > view->visualRect(index).width();
}

// Shows the whole text of a cut cell in a tooltip; other cells are left to the view.
class CutTextTips : public QObject {
public:
    explicit CutTextTips(QTableView* view) : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("cutTextTips"));
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = m_view->indexAt(help->pos());
            if (index.isValid() && !index.data(Qt::ToolTipRole).isValid() && isCut(m_view, index)) {
                QToolTip::showText(help->globalPos(), shownText(m_view, index), m_view->viewport(),
                                   m_view->visualRect(index));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_view;
};

// The widths of the columns of a view that widens them to their texts, kept inside its viewport.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* view) : QObject(view), m_view(view)
    {
        view->viewport()->installEventFilter(this);
        QHeaderView* header = view->horizontalHeader();
        header->viewport()->installEventFilter(this);
        // a width the user drags (or double-clicks) on the heading is the user's
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            if (m_byUser && !m_fitting && width > 0) {
                while (m_userWidth.size() <= column)
                    m_userWidth << 0;
                m_userWidth[column] = width;
            }
        });
    }

    void fit()
    {
        const QAbstractItemView* cells = m_view;    // the table's measure of its cells in view
        QHeaderView* header = m_view->horizontalHeader();
        const int count = header->count();
        if (count == 0)
            return;
        // a column never gets narrower than it was set
        while (m_least.size() < count) {
            m_least << m_view->columnWidth(int(m_least.size()));
            m_wanted << m_least.back();
        }
        while (m_userWidth.size() < count)
            m_userWidth << 0;
        const auto width = [&](int i, int cap) {
            return m_userWidth[i] > 0 ? m_userWidth[i] : std::max(m_least[i], std::min(m_wanted[i], cap));
        };
        const auto total = [&](int cap) {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                if (!header->isSectionHidden(i))
                    sum += width(i, cap);
            return sum;
        };
        for (int i = 0; i < count; ++i)
            if (!header->isSectionHidden(i))
                m_wanted[i] = std::max({m_wanted[i], header->sectionSizeHint(i), cells->sizeHintForColumn(i)});
        int cap = *std::max_element(m_wanted.cbegin(), m_wanted.cend());
        // Where the texts do not fit the viewport together, the widest columns are cut to one
        // width and elide their texts; before the view is laid out its viewport is not measured.
        const int room = m_view->viewport()->width();
        if (m_view->isVisible() && total(cap) > room) {
            int low = 0;
            while (low < cap) {
                const int middle = (low + cap + 1) / 2;
                if (total(middle) <= room)
                    low = middle;
                else
                    cap = middle - 1;
            }
        }
        m_fitting = true;
        for (int i = 0; i < count; ++i)
            if (!header->isSectionHidden(i) && m_view->columnWidth(i) != width(i, cap))
                m_view->setColumnWidth(i, width(i, cap));
        m_fitting = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view->viewport()) {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
                fit();
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            m_byUser = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_byUser = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_view;
    QList<int> m_least;       // the width each column was set to
    QList<int> m_wanted;      // the widest each column's texts asked for so far
    QList<int> m_userWidth;   // the width the user gave a column, 0 where none
    bool m_byUser = false;    // a mouse button is down on the heading
    bool m_fitting = false;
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

void showCutTextsInTooltips(QTableView* view)
{
    if (!view->findChild<QObject*>(QStringLiteral("cutTextTips"), Qt::FindDirectChildrenOnly))
        new CutTextTips(view);
}

void keepEnterFromButtons(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace ui
