/*
 * Edits one invoice in a modal dialog. The header widgets are bound to the owning register's
 * Table1 dataset, and the line items are the series' work table, shown in the grid through
 * WorkFileModel. setUp must run before the dialog is shown: it finds the form's widgets, binds
 * columns, connects signals and installs the event filter that drives Enter and Tab.
 * BBTmennyiClick recomputes the header's totals from the work rows. Finishing stores the open
 * cell, checks readyToFinish, recomputes and drops zero-quantity rows, while cancelling puts the
 * cancel marker into the owner's edit_mode.
 */
#include "invoiceeditor.h"

#include "choosers.h"
#include "formpart.h"
#include "invoiceregister.h"
#include "workfilemodel.h"
#include "invoicerules/invoicerules.h"

#include "db/bindings.h"
#include "shell/helpers.h"
#include "shell/globals.h"
#include "shell/tadat.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"
#include "ui/texts.h"
#include "ui/views.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using shell::globals;

namespace invoicing {

// The header is the owner's Table1 itself, so the dialog edits the register's current row
// directly.
InvoiceEditor::InvoiceEditor(InvoiceRegister* owner, shell::Series series)
    : QDialog(owner), table1(series), m_owner(owner), m_header(owner->Table1)
{
}

InvoiceEditor::~InvoiceEditor() = default;

void InvoiceEditor::setUp(const Form& form)
{
    // formPart throws std::logic_error for a missing widget, so every name used here must exist in
    // the form.
    m_grid = formPart<QTableView>(this, "DBGrid1");
    m_barcode = formPart<QLineEdit>(this, "ed_vonalkod");
    m_paymentMode = formPart<QComboBox>(this, "DBcfizmod");
    m_bank = formPart<QComboBox>(this, "ed_bank");
    const auto& g = globals();
    shell::applyFontSize(this);
    formPart<QLabel>(this, "lab_tulajdonos")->setText(g.issuer_name);
    formPart<QLabel>(this, "lab_cim")->setText(g.issuer_street);
    formPart<QLabel>(this, "lab_irszam")->setText(g.issuer_postcode);
    formPart<QLabel>(this, "lab_adoszam")->setText(g.issuer_tax_number);

    // Widget names and header columns common to every form; Form supplies the rest.
    const std::pair<const char*, const char*> shared[] = {
        {"DBEvevokod", "AVKOD"}, {"DBEvevonev", "AVNEV1"}, {"DBEvevoirszam", "AVIRSZAM"}, {"dbevevovaros", "AVVAROS"},
        {"DBEvevocim", "AVCIM"}, {"Dbe_rendmod", "RENDMOD"}, {"DBcfizmod", "FIZMOD"}, {"DBMemo1", "MEGJEGYZES"},
    };
    for (const auto& [name, column] : shared)
        db::bind(formPart<QWidget>(this, name), m_header, QString::fromLatin1(column));
    QList<std::pair<QWidget*, const char*>> bindings = form.bindings;
    // form.dates must hold at least three widgets, in TELJ_DAT, DATUM, FIZ_HAT order; the calendar
    // loop and the header chain rely on the same order.
    bindings += {{form.dates.at(0), "TELJ_DAT"}, {form.dates.at(1), "DATUM"}, {form.dates.at(2), "FIZ_HAT"}};
    for (const auto& [widget, column] : bindings)
        db::bind(widget, m_header, QString::fromLatin1(column));
    for (const auto& [box, column] : {std::pair{form.net, "SZAMLFT"}, std::pair{form.vat, "AFA_ERTEK"},
                                      std::pair{formPart<QLineEdit>(this, "edmindosszesen"), "MINDOSSZESEN"}})
        showTotal(box, QString::fromLatin1(column));
    // The bank box is bound only when the header has a bank column; otherwise it only shows the
    // list.
    if (m_header->hasField(QStringLiteral("bank")))
        db::bind(m_bank, m_header, QStringLiteral("bank"));

    QTableView* grid = m_grid;
    m_model = new WorkFileModel(&table1.table(), table1.series(), this);
    grid->setModel(m_model);
    // Stored widths first, then widened where a heading needs more room.
    for (int c = 0; c < WorkFileModel::ColumnCount; ++c)
        grid->setColumnWidth(c, m_model->width(c));
    ui::fitColumnsToHeadings(grid);
    ui::showCutTextsInTooltips(grid);
    grid->setWordWrap(false);               // an amount stays on one line
    m_cells = new ItemDelegate(grid);
    grid->setItemDelegate(m_cells);
    connect(m_cells, &ItemDelegate::entered, this, &InvoiceEditor::gridEnter);
    // told once the cell editor that held the value is closed, whichever way it was left
    connect(m_model, &WorkFileModel::refused, this, [this](const QString& reason) {
        // Only the first refusal waits to be told; others raised before tellRefusal runs are
        // dropped.
        if (!m_untoldRefusal.isEmpty())
            return;
        m_untoldRefusal = reason;
        QMetaObject::invokeMethod(this, &InvoiceEditor::tellRefusal, Qt::QueuedConnection);
    });
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    grid->installEventFilter(this);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Keeps the work table's position on the grid's current row, so row actions work
                // on the row the user sees.
                if (current.isValid() && current.row() != table1.table().position())
                    table1.table().moveTo(current.row());
                // leaving the price column recomputes the totals
                if (previous.isValid() && previous.column() == WorkFileModel::Egysegar
                    && current.column() != WorkFileModel::Egysegar)
                    BBTmennyiClick();
            });
    connect(grid, &QTableView::clicked, this, [this](const QModelIndex& index) { cellClicked(index.column()); });

    connect(formPart<QPushButton>(this, "BitBtn1"), &QPushButton::clicked, this, &InvoiceEditor::BitBtn1Click);
    connect(formPart<QPushButton>(this, "BitBtn2"), &QPushButton::clicked, this, &InvoiceEditor::BitBtn2Click);
    connect(formPart<QPushButton>(this, "BitBtn3"), &QPushButton::clicked, this, &InvoiceEditor::BitBtn3Click);
    connect(formPart<QPushButton>(this, "BBTmennyi"), &QPushButton::clicked, this, &InvoiceEditor::BBTmennyiClick);
    // each "<" button picks its date, then the focus moves on to the next date or the grid
    const char* const dateColumns[] = {"TELJ_DAT", "DATUM", "FIZ_HAT"};
    const char* const calendarButtons[] = {"BitBtn4", "BitBtn5", "BitBtn6"};
    for (int i = 0; i < 3; ++i) {
        const QString column = QString::fromLatin1(dateColumns[i]);
        QWidget* next = i < 2 ? form.dates.at(i + 1) : m_grid;
        connect(formPart<QPushButton>(this, calendarButtons[i]), &QPushButton::clicked, this,
                [this, column, next] { calendar(column, next); });
    }
    // The Enter order of the header: Dbe_rendmod, payment mode, the three dates, then
    // form.moreHeader; Enter on the last one moves to the grid.
    m_headerChain = QList<QWidget*>{formPart<QWidget>(this, "Dbe_rendmod"), m_paymentMode} + form.dates + form.moreHeader;
    m_barcode->installEventFilter(this);
    m_paymentMode->installEventFilter(this);
    for (QWidget* w : m_headerChain)
        w->installEventFilter(this);

    struct Shortcut {
        QString caption;
        const char* keys;
        void (InvoiceEditor::*run)();
    };
    const Shortcut shortcuts[] = {
        {QStringLiteral("Vevő kiválasztása"), "Alt+V", &InvoiceEditor::BitBtn3Click},
        {QString::fromUtf8(form.totalsCaption), "Alt+M", &InvoiceEditor::BBTmennyiClick},
        {QStringLiteral("Bizonylat szerkesztésének befejezése"), "Alt+Return", &InvoiceEditor::BitBtn1Click},
    };
    for (const auto& s : shortcuts) {
        auto* action = new QAction(s.caption, this);
        action->setShortcut(QKeySequence(QString::fromLatin1(s.keys)));
        const auto run = s.run;
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
        addAction(action);
    }
    auto* cancel = new QAction(QStringLiteral("Bevitel/módosítás megszakítása"), this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, &InvoiceEditor::BitBtn2Click);
    addAction(cancel);
    // The same actions are listed in the right-click menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The header keeps its totals as computed; the box shows them to the fillér, as the printed invoice.
void InvoiceEditor::showTotal(QLineEdit* box, const QString& column)
{
    const auto show = [this, box, column] {
        // A closed header, or an empty one not being edited, clears the box.
        const bool active = m_header->isOpen() && (m_header->isEditing() || !m_header->isEmpty());
        const QVariant v = active ? m_header->value(column) : QVariant();
        box->setText(v.isNull() ? QString() : shell::amountText(v.toDouble()));
    };
    // Redrawn on scroll, value change and state change, so the box follows every total
    // BBTmennyiClick writes.
    connect(m_header, &db::Dataset::scrolled, box, show);
    connect(m_header, &db::Dataset::changed, box, show);
    connect(m_header, &db::Dataset::stateChanged, box, show);
    show();
}

void InvoiceEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void InvoiceEditor::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Tells a return from a dialog opened here apart from a real reactivation, so FormActivate
    // does not reset focus and totals after every chooser or message.
    if (!isActiveWindow()) {
        // a chooser, the calendar or a message opened from here: coming back from it is no activation
        QWidget* modal = QApplication::activeModalWidget();
        m_awayInOwnDialog = modal && modal != this;
        return;
    }
    if (isVisible() && !m_awayInOwnDialog)
        FormActivate();
    m_awayInOwnDialog = false;
}

void InvoiceEditor::FormActivate()
{
    // Positions the customer register, presets its search field, moves to the first work row, sets
    // the focus and recomputes the totals.
    const QString& mode = m_owner->edit_mode;
    const QString customerCode = m_header->text(QStringLiteral("AVKOD"));
    Chooser customers = chooser("Tfugyfelek");
    if (customers) {
        if (!customers.table->isOpen())
            customers.table->open();
        // m_customerKnown decides whether copyCustomer and finishing may use the register's
        // current row.
        if (!customerCode.isEmpty()) {
            // the invoice's own customer, by its whole code; a missing one is not replaced
            m_customerKnown = customers.table->locateExact(QStringLiteral("KOD"), customerCode);
        } else if (mode == QLatin1String("INS")) {
            // A new invoice without a customer takes whatever row the register is on, if any.
            m_customerKnown = !customers.table->isEmpty();
        }
        if (mode == QLatin1String("MOD") || m_header->number(QStringLiteral("SZAMLFT")) < 0)
            customers.betuk->setText(customerCode);
        else
            customers.betuk->clear();
    }
    dbf::Table& work = table1.table();
    if (work.isOpen())
        work.first();
    if (globals().barcode_reader_used) {
        m_barcode->setFocus();
    } else {
        m_grid->setFocus();
        setCurrentColumn(WorkFileModel::Cikkszam);
    }
    if (work.isOpen())
        BBTmennyiClick();
}

void InvoiceEditor::fillBankBox(const QStringList& accounts)
{
    // The refill emits no change signals, so a bound bank value is not overwritten by the rebuilt
    // list.
    const QSignalBlocker block(m_bank);
    m_bank->clear();
    m_bank->addItems(accounts);
    if (m_header->hasField(QStringLiteral("bank")))
        m_bank->setCurrentText(m_header->text(QStringLiteral("bank")));
}

int InvoiceEditor::currentColumn() const
{
    const QModelIndex current = m_grid->currentIndex();
    // No current cell counts as column 0.
    return current.isValid() ? current.column() : 0;
}

void InvoiceEditor::setCurrentColumn(int column)
{
    // A negative position is read as row 0; with no such row in the model the current cell is not
    // moved.
    const int row = std::max(0, table1.table().position());
    if (row < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(row, column));
}

void InvoiceEditor::BBTmennyiClick()
{
    dbf::Table& work = table1.table();
    if (!work.isOpen())
        return;
    // An open cell is stored first, so the totals include what was just typed.
    storeOpenCell();
    work.checkBrowseMode();
    const int remembered = work.position();
    const QString number = m_header->text(QStringLiteral("KOD"));
    Totals totals;
    // Walks every work row, stamping the invoice number where missing and adding KESZLET, EGYSEGAR
    // and AFA to the totals.
    for (bool more = work.first(); more; more = work.next()) {
        // a row that already carries the number is not written again
        if (work.text(QStringLiteral("KOD")) != number) {
            work.edit();
            work.setValue(QStringLiteral("KOD"), number);
            work.post();
        }
        totals.add({work.number(QStringLiteral("KESZLET")), work.number(QStringLiteral("EGYSEGAR")),
                    work.number(QStringLiteral("AFA"))});
    }
    // The row is restored before the edit check, so the user's row is kept even when the header is
    // not written.
    work.moveTo(remembered);
    // Outside header edit mode the rows are still stamped, but the header totals stay as they
    // were.
    if (!m_header->isEditing())
        return;
    // Cash rounding depends on the series, the global setting and the FIZMOD text.
    totals.finish(cashRoundingApplies(table1.series(), globals().cash_rounding, m_header->text(QStringLiteral("FIZMOD"))));
    m_header->setValue(QStringLiteral("SZAMLFT"), totals.net);
    m_header->setValue(QStringLiteral("AFA_ERTEK"), totals.vat);
    m_header->setValue(QStringLiteral("MINDOSSZESEN"), totals.grandTotal);
    // One base column per rate of kVatRates, in the same order as totals.base.
    for (int i = 0; i < int(kVatRates.size()); ++i)
        m_header->setValue(baseColumn(kVatRates[i]), totals.base[i]);
}

void InvoiceEditor::deleteEmptyRows()
{
    dbf::Table& work = table1.table();
    if (!work.isOpen())
        return;
    work.checkBrowseMode();
    // Runs backwards, so removing a row does not shift the rows still to visit; every row with
    // KESZLET 0 goes, and the table ends on its first row.
    for (int i = work.recordCount() - 1; i >= 0; --i) {
        work.moveTo(i);
        if (work.number(QStringLiteral("KESZLET")) == 0)
            work.remove();
    }
    work.first();
}

void InvoiceEditor::copyCustomer(bool withAddressParts)
{
    Chooser customers = chooser("Tfugyfelek");
    // Nothing is copied unless the register's current row is known to be this invoice's customer.
    if (!customers || !m_customerKnown || customers.table->isEmpty())
        return;
    const db::Dataset& c = *customers.table;
    const std::pair<const char*, const char*> columns[] = {
        {"AVKOD", "KOD"}, {"AVNEV1", "NEV1"}, {"AVNEV2", "NEV2"}, {"AVCIM", "CIM"},
        {"AVIRSZAM", "IRSZAM"}, {"AVVAROS", "VAROS"}, {"AVADOSZAM", "ADOSZAM"},
    };
    for (const auto& [header, customer] : columns)
        m_header->setValue(QString::fromLatin1(header), c.value(QString::fromLatin1(customer)));
    if (!withAddressParts)
        return;
    // The r_ address parts are copied only when finishing, not when a customer is picked.
    for (const char* part : {"r_irszam", "r_varos", "r_kerulet", "r_cimnev", "r_jelleg", "r_hazszam", "r_epulet",
                             "r_lepcsohaz", "r_szint", "r_ajto"})
        m_header->setValue(QString::fromLatin1(part), c.value(QString::fromLatin1(part)));
}

bool InvoiceEditor::tellRefusal()
{
    // The pending refusal is cleared before the message, so a refusal raised meanwhile waits for
    // the next call; true when one was told.
    const QString reason = std::exchange(m_untoldRefusal, QString());
    if (!reason.isEmpty())
        ui::Dialogs::message(reason);
    return !reason.isEmpty();
}

bool InvoiceEditor::storeOpenCell()
{
    // the cell editor stores what it holds when it loses the focus; a refusal is told before
    // anything goes on
    QWidget* focus = QApplication::focusWidget();
    // Moving the focus out of the cell editor makes it store its value; a refusal then set is told
    // here at once, and the queued call finds nothing left. True when nothing was refused.
    if (focus && m_grid->viewport()->isAncestorOf(focus))
        m_grid->setFocus();
    return !tellRefusal();
}

void InvoiceEditor::BitBtn1Click()
{
    // before the checks: they may read what was just typed; a refused value was told and the
    // edit goes on with the cell showing what is stored
    if (!storeOpenCell() || !readyToFinish())
        return;
    // Totals, the address check on the customer row, empty rows dropped, then the address parts;
    // m_finishing marks the close as intended for closeEvent.
    BBTmennyiClick();
    Chooser customers = chooser("Tfugyfelek");
    if (customers && m_customerKnown && !customers.table->isEmpty())
        Tfomenu::nav_cim_ell(*customers.table);
    deleteEmptyRows();
    copyCustomer(true);
    m_finishing = true;
    accept();
}

void InvoiceEditor::BitBtn2Click()
{
    // Empty rows are dropped on cancel as well.
    m_owner->edit_mode = kCancelMarker;
    m_finishing = true;
    deleteEmptyRows();
    QDialog::reject();
}

void InvoiceEditor::reject()
{
    // Esc cancels, as "Mégsem" does
    BitBtn2Click();
}

void InvoiceEditor::keyPressEvent(QKeyEvent* event)
{
    // Enter that no field took never finishes the invoice: that is "Kész" or Alt+Enter
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A focused push button is clicked, because the event never reaches QDialog's default-button
    // handling.
    if (enter && !(event->modifiers() & Qt::AltModifier)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InvoiceEditor::closeEvent(QCloseEvent* event)
{
    // When the checks fail, the close is ignored and the dialog stays open.
    if (!m_finishing) {
        // closed by the window manager: the register keeps the changes, so they must be complete
        if (!storeOpenCell() || !readyToFinish()) {
            event->ignore();
            return;
        }
        BBTmennyiClick();
        deleteEmptyRows();
        m_finishing = true;
        // This path recomputes and drops empty rows but neither runs the address check nor copies
        // the customer, unlike BitBtn1Click.
        QDialog::done(QDialog::Accepted);
    }
    event->accept();
}

void InvoiceEditor::dueDateFromCustomer()
{
    Chooser customers = chooser("Tfugyfelek");
    // ATUT_HAT from the customer register's current row; no chooser or an empty register gives 0
    // days.
    const int days = customers && !customers.table->isEmpty() ? int(customers.table->integer(QStringLiteral("ATUT_HAT"))) : 0;
    QDate base = m_header->date(QStringLiteral("DATUM"));
    // Example: DATUM invalid, ATUT_HAT 8, today D: DATUM, TELJ_DAT set to D, FIZ_HAT to D plus 8.
    if (!base.isValid()) {
        base = ui::Clock::today();
        for (const char* column : {"DATUM", "TELJ_DAT", "FIZ_HAT"})
            m_header->setValue(QString::fromLatin1(column), base);
    }
    m_header->setValue(QStringLiteral("FIZ_HAT"), base.addDays(days));
}

void InvoiceEditor::DBcfizmodExit()
{
    if (!m_header->isEditing())
        return;
    const QString mode = m_paymentMode->currentText();
    // in a modification, passing through the box without a change keeps the invoice's dates
    if (m_owner->edit_mode == QLatin1String("MOD") && mode == m_paymentModeOnEntry)
        return;
    const QDate today = ui::Clock::today();
    for (const char* column : {"DATUM", "TELJ_DAT", "FIZ_HAT"})
        m_header->setValue(QString::fromLatin1(column), today);
    // Characters at positions 1 to 3 of the mode text decide whether the customer's due date
    // applies.
    if (mode.mid(1, 3) == QLatin1String("tut"))
        dueDateFromCustomer();
}

void InvoiceEditor::BitBtn3Click()
{
    Chooser customers = chooser("Tfugyfelek");
    if (!customers)
        return;
    {
        // The buttons carry the new caption only inside this block; the destructor restores them
        // before the result is read.
        const ChoiceButtons buttons(customers, "button2", QStringLiteral("Kiválaszt"));
        customers.window->exec();
    }
    if (!customers.cancelled() && !customers.table->isEmpty() && m_header->isEditing()) {
        Tfomenu::nav_cim_ell(*customers.table);
        m_customerKnown = true;
        copyCustomer(false);
        // A date text that sorts before "2" makes all three dates today.
        if (ui::dateText(m_header->date(QStringLiteral("DATUM"))) < QLatin1String("2")) {
            const QDate today = ui::Clock::today();
            for (const char* column : {"DATUM", "TELJ_DAT", "FIZ_HAT"})
                m_header->setValue(QString::fromLatin1(column), today);
        }
        customers.betuk->clear();
        const QString customerMode = customers.table->text(QStringLiteral("FIZMOD"));
        if (!customerMode.isEmpty())
            m_header->setValue(QStringLiteral("FIZMOD"), customerMode);
        // Here the test is a contained "uta", not the character slice DBcfizmodExit uses.
        if (m_header->text(QStringLiteral("FIZMOD")).contains(QLatin1String("uta")))
            dueDateFromCustomer();
    }
    if (!m_headerChain.isEmpty())
        m_headerChain.first()->setFocus();
}

void InvoiceEditor::calendar(const QString& column, QWidget* next)
{
    const QDate current = m_header->date(column);
    // Opens on the stored date, or today; the pick is written only while the header is edited, but
    // the focus moves on either way.
    const auto picked = ui::Dialogs::pickDate(current.isValid() ? current : ui::Clock::today());
    if (picked && m_header->isEditing())
        m_header->setValue(column, *picked);
    next->setFocus();
    if (next == m_grid)
        setCurrentColumn(WorkFileModel::Cikkszam);
}

// ELADAR is the price; an empty optional would leave EGYSEGAR unchanged in fillRowFromProduct.
std::optional<double> InvoiceEditor::unitPrice(const db::Dataset& product) const
{
    return product.number(QStringLiteral("ELADAR"));
}

void InvoiceEditor::fillRowFromProduct(const db::Dataset& product)
{
    // the rate is checked before the row is touched, so a bad one changes nothing
    bool ok = false;
    // Example: "27 " trims to 27; "A" fails, and the message quotes the raw text.
    const int rate = product.text(QStringLiteral("AFA")).trimmed().toInt(&ok);
    if (!ok) {
        ui::Dialogs::message(QStringLiteral("A termék ÁFA kulcsa (\"%1\") nem egész szám.").arg(product.text(QStringLiteral("AFA"))));
        return;
    }
    const std::optional<double> price = unitPrice(product);
    dbf::Table& work = table1.table();
    work.edit();
    work.setValue(QStringLiteral("NEV"), product.value(QStringLiteral("NEV")));
    work.setValue(QStringLiteral("ITJ"), product.value(QStringLiteral("ITJSZTJ")));
    work.setValue(QStringLiteral("AFA"), rate);
    // A filled row starts at KESZLET 1, so deleteEmptyRows keeps it.
    work.setValue(QStringLiteral("KESZLET"), 1);
    work.setValue(QStringLiteral("MEGYSEG"), product.value(QStringLiteral("MEGYSEG")));
    work.setValue(QStringLiteral("CIKKSZAM"), product.value(QStringLiteral("KOD")));
    work.setValue(QStringLiteral("KOD"), m_header->text(QStringLiteral("KOD")));
    if (price)
        work.setValue(QStringLiteral("EGYSEGAR"), *price);
    work.post();
}

void InvoiceEditor::productPick()
{
    dbf::Table& work = table1.table();
    if (!work.isOpen() || work.isEmpty())
        return;
    // The grid sits on Nev while the chooser is open and moves to Keszlet afterwards, chosen or
    // not.
    setCurrentColumn(WorkFileModel::Nev);
    Chooser products = chooser("Tfforaktar");
    if (products) {
        const QString code = work.text(QStringLiteral("CIKKSZAM"));
        if (!code.isEmpty())
            products.betuk->setText(code);
        if (products.choose() && !products.table->isEmpty())
            fillRowFromProduct(*products.table);
        // The register window is long-lived, so a preset left here would show at its next use.
        products.betuk->clear();
    }
    setCurrentColumn(WorkFileModel::Keszlet);
}

void InvoiceEditor::classificationPick()
{
    dbf::Table& work = table1.table();
    if (!work.isOpen() || work.isEmpty())
        return;
    Chooser codes = chooser("Titjsztj");
    if (!codes)
        return;
    codes.betuk->setText(work.text(QStringLiteral("ITJ")));
    if (codes.choose() && !codes.table->isEmpty()) {
        work.edit();
        work.setValue(QStringLiteral("ITJ"), codes.table->value(QStringLiteral("KOD")));
        work.post();
    }
    codes.betuk->clear();
}

void InvoiceEditor::cellClicked(int column)
{
    if (column == WorkFileModel::Cikkszam)
        productPick();
}

void InvoiceEditor::gridEnter()
{
    dbf::Table& work = table1.table();
    int column = currentColumn();
    // Enter acts by column, and the checks run in sequence, so one Enter can pass several steps:
    // Egysegar goes to the next row's Ssz and then Cikkszam, Keszlet to Egysegar, Afa0 to
    // Itjugrato with a code pick, Cikkszam to a product pick.
    if (column == WorkFileModel::Egysegar) {
        // On the last row the position stays, so Enter lands on that row's Cikkszam.
        if (work.position() < work.recordCount() - 1)
            work.moveTo(work.position() + 1);
        setCurrentColumn(WorkFileModel::Ssz);
        column = WorkFileModel::Ssz;
        if (globals().barcode_reader_used)
            m_barcode->setFocus();
    }
    if (column == WorkFileModel::Keszlet) {
        setCurrentColumn(WorkFileModel::Egysegar);
        column = WorkFileModel::Egysegar;
    }
    if (column == WorkFileModel::Afa0) {
        setCurrentColumn(WorkFileModel::Itjugrato);
        column = WorkFileModel::Itjugrato;
        classificationPick();
    }
    if (column == WorkFileModel::Cikkszam) {
        productPick();
        // productPick normally leaves the grid on Keszlet, so the final Ssz check does not fire.
        column = currentColumn();
    }
    if (column == WorkFileModel::Ssz)
        setCurrentColumn(WorkFileModel::Cikkszam);
}

void InvoiceEditor::ed_vonalkodKeyPress()
{
    QString code = m_barcode->text();
    // Each "ö" is read as "0" before the lookup, and the box shows the corrected code.
    code.replace(QStringLiteral("ö"), QStringLiteral("0"));
    m_barcode->setText(code);
    db::Dataset local(QStringLiteral("cikktorzs"));
    // adat's shared product table when present, else a local one; it is closed on both paths.
    db::Dataset& products = adat ? *adat->tcikktorzs : local;
    products.open();
    if (!products.locateExact(QStringLiteral("vonalkod"), code)) {
        products.close();
        ui::Dialogs::message(QStringLiteral("Ismeretlen vonalkód."));
        m_barcode->clear();
        return;
    }
    dbf::Table& work = table1.table();
    bool placed = false;
    // The product fills the first row with an empty CIKKSZAM; with no such row nothing is placed
    // and the code stays in the box.
    for (bool more = work.first(); more; more = work.next()) {
        if (work.text(QStringLiteral("CIKKSZAM")).isEmpty()) {
            fillRowFromProduct(products);
            placed = true;
            break;
        }
    }
    products.close();
    if (!placed)
        return;
    m_barcode->clear();
    setCurrentColumn(WorkFileModel::Keszlet);
    m_grid->setFocus();
}

bool InvoiceEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The text on entry lets DBcfizmodExit tell an unchanged pass in a modification.
    if (event->type() == QEvent::FocusIn && watched == m_paymentMode)
        m_paymentModeOnEntry = m_paymentMode->currentText();
    if (event->type() == QEvent::FocusOut && watched == m_paymentMode)
        DBcfizmodExit();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // the keypad's Enter counts as Enter
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Enter or Tab without other modifiers goes to gridEnter and never reaches the view, so Tab
    // does not leave the grid.
    if (watched == m_grid && (enter || key->key() == Qt::Key_Tab) && plain) {
        gridEnter();
        return true;
    }
    // Enter in the barcode field runs the lookup, whatever modifiers are held.
    if (watched == m_barcode && enter) {
        ed_vonalkodKeyPress();
        return true;
    }
    if (enter && plain) {
        // the header fields: Enter moves on
        const QList<QWidget*>& chain = m_headerChain;
        const int at = int(chain.indexOf(qobject_cast<QWidget*>(watched)));
        // Widgets outside the header chain fall through to QDialog.
        if (at >= 0) {
            if (at + 1 < chain.size()) {
                chain.at(at + 1)->setFocus();
            } else {
                m_grid->setFocus();
                setCurrentColumn(WorkFileModel::Cikkszam);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace invoicing
