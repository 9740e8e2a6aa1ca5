#include "registerwindow.h"

#include "shell/helpers.h"
#include "ui/dialogs.h"
#include "ui/views.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace registers {

QString filterKey(const QString& text)
{
    return text.toCaseFolded();
}

QString formatAmount(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return shell::amountText(value.toDouble());
}

RegisterWindow::RegisterWindow(QWidget* parent)
    : QDialog(parent)
{
}

void RegisterWindow::initRegister(const Setup& setup, db::DatasetModel* model)
{
    m_grid = setup.grid;
    m_betuk = setup.betuk;
    m_exit = setup.exit;
    m_cancel = setup.cancel;
    m_deleteQuestion = setup.deleteQuestion;
    m_positionsOnPreset = setup.positionsOnPreset;
    m_model = model;
    m_search = new IncrementalSearch(Table1, setup.codeColumn, setup.nameColumn, this);

    // the grid: whole rows, not editable, typed characters go to the search
    model->attach(m_grid);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(true);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->installEventFilter(this);

    // Enter in an edit field must not press a button: every key is the window's own
    ui::keepEnterFromButtons(this);
    connect(m_exit, &QPushButton::clicked, this, &RegisterWindow::exitClick);
    connect(m_cancel, &QPushButton::clicked, this, &RegisterWindow::cancelClick);
}

void RegisterWindow::initFilter(QLineEdit* mszuro, QComboBox* chooser)
{
    m_mszuro = mszuro;
    m_chooser = chooser;
    connect(mszuro, &QLineEdit::returnPressed, this, &RegisterWindow::mszuroKeyPress);
}

QString RegisterWindow::searchText() const
{
    return m_betuk ? m_betuk->text() : QString();
}

void RegisterWindow::setSearchText(const QString& text)
{
    if (m_betuk)
        m_betuk->setText(text);
}

bool RegisterWindow::choose(const QString& preset, const QString& exitCaption)
{
    if (!preset.isEmpty())
        setSearchText(preset);
    const QString caption = m_exit->text();
    const bool cancelHidden = m_cancel->isHidden();
    if (!exitCaption.isEmpty()) {
        m_exit->setText(exitCaption);
        m_cancel->setVisible(true);
    }
    exec();
    m_exit->setText(caption);
    m_cancel->setHidden(cancelHidden);
    return !cancelled();
}

void RegisterWindow::showEvent(QShowEvent* event)
{
    // A choice after an earlier cancel starts afresh: a stale cancel marker would turn a choice
    // confirmed without typing into a cancel.
    if (cancelled())
        clearSearch();
    QDialog::showEvent(event);
    FormActivate();
}

bool RegisterWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && isVisible())
        FormActivate();
    if (event->type() == QEvent::Paint) {
        m_painted = true;
        if (m_buildAfterPaint) {
            m_buildAfterPaint = false;
            buildSearchLater();
        }
    }
    return QDialog::event(event);
}

void RegisterWindow::FormActivate()
{
    // the search index is made when the window has been painted, so that it does not hold up the
    // first paint; a keystroke before that makes it at once
    if (!m_search->isBuilt() && Table1->isOpen()) {
        if (m_painted)
            buildSearchLater();
        else
            m_buildAfterPaint = true;
    }
    if (m_positionsOnPreset && !searchText().isEmpty() && !cancelled())
        m_search->locateCode(searchText());
    m_grid->setFocus();
}

void RegisterWindow::buildSearchLater()
{
    QTimer::singleShot(0, this, [this] {
        if (!m_search->isBuilt() && Table1->isOpen())
            m_search->build();
    });
}

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            DBGrid1KeyDown(key->key());
            return true;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = key->text();
        // printable characters search; Backspace, Tab and the other control keys keep their use
        if (!text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); })) {
            DBGrid1KeyPress(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterWindow::DBGrid1KeyPress(const QString& typed)
{
    QString text = searchText();
    m_search->type(text, typed, sort_mode);
    setSearchText(text);
}

void RegisterWindow::DBGrid1KeyDown(int key)
{
    // The grid does not move its current row on Enter, so the row highlighted is the current row
    // and no step back is needed.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        exitClick();
    else if (key == Qt::Key_Escape)
        cancelClick();
}

void RegisterWindow::finishPendingEdit()
{
    if (!Table1 || !Table1->isEditing())
        return;
    if (Table1->state() == db::Dataset::State::Insert
        && Table1->text(m_search->codeColumn()).isEmpty() && Table1->text(m_search->nameColumn()).isEmpty()) {
        Table1->cancel();
        return;
    }
    Table1->post();
}

void RegisterWindow::exitClick()
{
    finishPendingEdit();
    QDialog::accept();
}

void RegisterWindow::cancelClick()
{
    setSearchText(kCancelMarker);
    finishPendingEdit();
    QDialog::reject();
}

void RegisterWindow::reject()
{
    // Esc outside the grid and the window's close box cancel a choice as "Mégse" does.
    cancelClick();
}

void RegisterWindow::sortByCode()
{
    m_search->applySortMode(1);
    sort_mode = 1;
}

void RegisterWindow::sortByName()
{
    m_search->applySortMode(2);
    sort_mode = 2;
}

void RegisterWindow::BitBtn4Click()
{
    if (!Table1->isOpen() || (Table1->isEmpty() && Table1->state() != db::Dataset::State::Insert))
        return;
    if (ui::Dialogs::ask(m_deleteQuestion))
        m_search->removeCurrent();
    m_grid->setFocus();
}

void RegisterWindow::mszuroKeyPress()
{
    if (!m_mszuro)
        return;
    const QString text = m_mszuro->text();
    if (text.isEmpty()) {
        switchFilterOff();
    } else {
        // the column follows the chooser's text, compared exactly; any other text lets every row through
        const QString choice = m_chooser->currentText();
        QString column;
        if (choice == QStringLiteral("Megnevezés") || choice == QStringLiteral("név"))
            column = m_search->nameColumn();
        else if (choice == QStringLiteral("Sorszám"))
            column = QStringLiteral("KOD");
        else if (choice == QStringLiteral("Információ"))
            column = QStringLiteral("INFORMACIO");
        // the typed text is compared in memory: "%", "_" and quotes are ordinary characters
        const QString wanted = filterKey(text);
        auto accept = [wanted](const QString& value) { return filterKey(value).contains(wanted); };
        if (column.isEmpty()) {
            m_search->setRowFilter(QString(), {});
            try {
                Table1->setFilter([](const db::Dataset&) { return true; });
            } catch (const db::Error&) {
            }
        } else {
            m_search->setRowFilter(column, accept);
            try {
                Table1->setFilter([column, accept](const db::Dataset& d) { return accept(d.text(column)); });
            } catch (const db::Error&) {
                // an error in the refresh is ignored
            }
        }
        Table1->first();
    }
    m_grid->setFocus();
}

void RegisterWindow::switchFilterOff()
{
    if (!Table1->isFiltered())
        return;
    m_search->setRowFilter(QString(), {});
    Table1->setFilter({});
}

namespace {

ListPrinter& products()
{
    static ListPrinter printer;
    return printer;
}

ListPrinter& codes()
{
    static ListPrinter printer;
    return printer;
}

} // namespace

void setListPrinters(ListPrinter productList, ListPrinter classificationList)
{
    products() = std::move(productList);
    codes() = std::move(classificationList);
}

const ListPrinter& productListPrinter()
{
    return products();
}

const ListPrinter& classificationListPrinter()
{
    return codes();
}

} // namespace registers
