/*
 * Keeps a register of invoices over a header dataset (Table1) and an item dataset (Table2) that
 * follows the current header by KOD, shown through grids on several tabs. The new, copy, storno
 * and modify commands prepare a header row, hand its items to an InvoiceEditor's work file
 * (tetelbeolv), run the editor, then store the header and the work file together in one
 * transaction (finishEditing) or drop the header. m_editor points at the running editor only for
 * the length of a command, and edit_mode carries the command's kind; after runEditor, edit_mode
 * equal to kCancelMarker means the edit was given up. Print, preview, closing and reporting work
 * on the current header, and each is refused while that header is being edited.
 */
#include "invoiceregister.h"

#include "invoiceclosing.h"
#include "invoiceprint.h"

#include "choosers.h"
#include "formpart.h"
#include "invoiceeditor.h"
#include "invoicerules/invoicerules.h"

#include "db/bindings.h"
#include "db/datasetmodel.h"
#include "shell/helpers.h"
#include "shell/globals.h"
#include "ui/dialogs.h"
#include "ui/nullabledateedit.h"
#include "ui/texts.h"
#include "ui/views.h"

#include <QAction>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>

using shell::globals;
using shell::Series;

namespace invoicing {

namespace {

// A null value shows as an empty cell, not as a zero amount.
QString amount(const QVariant& v)
{
    return v.isNull() ? QString() : shell::amountText(v.toDouble());
}

// A null date shows as an empty cell, not as an invalid date's text.
QString dateOnly(const QVariant& v)
{
    return v.isNull() ? QString() : ui::dateText(v.toDate());
}

} // namespace

// Adds computed columns to an item dataset: the net and the gross value from quantity KESZLET,
// unit price EGYSEGAR and VAT rate AFA, worked out again for each row on each read.
void addItemValues(db::Dataset& items, Series series)
{
    // Gathers a row's three stored numbers into an Item for the itemNet and itemGross rules.
    const auto item = [](const db::Dataset& d) {
        return Item{d.number(QStringLiteral("KESZLET")), d.number(QStringLiteral("EGYSEGAR")), d.number(QStringLiteral("AFA"))};
    };
    items.addCalculated(QStringLiteral("ertek"), [item](const db::Dataset& d) { return itemNet(item(d)); });
    items.addCalculated(QStringLiteral("brutto_ertek"), [item](const db::Dataset& d) { return itemGross(item(d)); });
    // a forint item's VAT label is only shown, never stored
    if (series == Series::Forint)
        items.addCalculated(QStringLiteral("cafa"), [](const db::Dataset& d) -> QVariant {
            return vatLabel(d.number(QStringLiteral("AFA")), globals().zero_vat_code);
        });
}

// Both datasets are children of the register. Only the foreign series orders its headers by KOD.
// Items are ordered by invoice number, then by id, so within one invoice they keep the order in
// which they were stored.
InvoiceRegister::InvoiceRegister(Series series, QWidget* parent)
    : QDialog(parent), m_series(series)
{
    Table1 = new db::Dataset(shell::headerTable(series), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    if (series == Series::Foreign)
        Table1->setOrder(QStringLiteral("KOD"));
    Table2 = new db::Dataset(shell::itemTable(series), this);
    Table2->setObjectName(QStringLiteral("Table2"));
    Table2->setOrder(QStringLiteral("KOD;id"));
    // Table2 follows Table1's KOD, so it holds only the current invoice's items, which is what
    // printInvoice and the item grid rely on.
    Table2->setMaster(Table1, QStringLiteral("KOD"), QStringLiteral("KOD"));

    // Values computed for every header row and item row.
    Table1->addCalculated(QStringLiteral("brutto_ertek"), [](const db::Dataset& d) {
        // Gross value of a header, for example 10000 net plus 2700 VAT gives 12700.
        return d.number(QStringLiteral("SZAMLFT")) + d.number(QStringLiteral("AFA_ERTEK"));
    });
    // "F" when isPaid judges the invoice paid from its payment date and payment mode, empty
    // otherwise.
    Table1->addCalculated(QStringLiteral("fizetve"), [](const db::Dataset& d) {
        const bool paid = isPaid(d.date(QStringLiteral("TELJESITVE")), d.text(QStringLiteral("FIZMOD")));
        return paid ? QStringLiteral("F") : QString();
    });
    addItemValues(*Table2, series);
    // Every post of a header row, whether made in the register, by the editor or by a print, goes
    // through table1BeforePost first.
    connect(Table1, &db::Dataset::beforePost, this, &InvoiceRegister::table1BeforePost);
}

InvoiceRegister::~InvoiceRegister() = default;

void InvoiceRegister::setUp(ui::NullableDateEdit* paymentDate, QPushButton* clearPayment)
{
    // The invoice list also takes the focus back after each command.
    m_invoices = formPart<QTableView>(this, "DBGrid2");
    shell::applyFontSize(this, 1);
    buildGrids(paymentDate);
    // Enter that confirms the payment date must not press "Beérkezés törlése" beside it
    ui::keepEnterFromButtons(this);

    connect(formPart<QPushButton>(this, "BitBtn2"), &QPushButton::clicked, this, &InvoiceRegister::BitBtn2Click);
    connect(formPart<QPushButton>(this, "BitBtn4"), &QPushButton::clicked, this, &InvoiceRegister::BitBtn4Click);
    connect(formPart<QPushButton>(this, "BitBtn5"), &QPushButton::clicked, this, &InvoiceRegister::BitBtn5Click);
    connect(formPart<QPushButton>(this, "BitBtn_uj_masolva"), &QPushButton::clicked, this, &InvoiceRegister::BitBtn_uj_masolvaClick);
    // "BitBtn1" ends the dialog through done(), which first posts any edit pending in the
    // register.
    connect(formPart<QPushButton>(this, "BitBtn1"), &QPushButton::clicked, this, &QDialog::accept);
    connect(clearPayment, &QPushButton::clicked, this, &InvoiceRegister::BitBtn7Click);

    // The context-menu commands: caption, shortcut and the member function each one runs.
    struct Item {
        const char* caption;
        const char* shortcut;
        void (InvoiceRegister::*run)();
    };
    const Item items[] = {
        {"Új számla", "Ins", &InvoiceRegister::BitBtn2Click},
        {"Módosítás", "Alt+M", &InvoiceRegister::BitBtn4Click},
        {"Sztornó,javító számla", "Del", &InvoiceRegister::BitBtn5Click},
    };
    for (const auto& item : items) {
        auto* action = new QAction(QString::fromUtf8(item.caption), this);
        action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        // The member pointer is copied into the lambda because the items array goes away when
        // setUp returns.
        const auto run = item.run;
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
        addAction(action);
    }
    // The actions added above become the right-click menu; their shortcuts work because they
    // belong to this widget.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // The tables are opened only after the models and bindings are attached to them.
    Table1->open();
    Table2->open();
    formPart<QTabWidget>(this, "PageControl1")->setCurrentIndex(0);
}

// Three models show different columns of the same current header row, one per tab, and a fourth
// shows that header's items.
void InvoiceRegister::buildGrids(ui::NullableDateEdit* paymentDate)
{
    const bool foreign = m_series == Series::Foreign;

    auto* headers = new db::DatasetModel(Table1, this);
    headers->addColumn(QStringLiteral("KOD"), QStringLiteral("Számlaszám"), 90);
    headers->addColumn(QStringLiteral("AVKOD"), QStringLiteral("Vevő"), 50);
    headers->addColumn(QStringLiteral("AVNEV1"), QStringLiteral("Neve"), 220);
    if (foreign)
        headers->addColumn(QStringLiteral("DEVIZAKOD"), QStringLiteral("devizakod"), 70);
    headers->addColumn(QStringLiteral("MINDOSSZESEN"), QStringLiteral("Bruttó érték"), 110, amount);
    headers->addColumn(QStringLiteral("AFA_ERTEK"), QStringLiteral("ÁFA értéke"), 100, amount);
    headers->addColumn(QStringLiteral("LEZARVA"), QStringLiteral("L"), 24);
    headers->addColumn(QStringLiteral("POTL_FT"), QStringLiteral("P"), 30);
    headers->addColumn(QStringLiteral("fizetve"), QStringLiteral("F"), 24);
    headers->addColumn(QStringLiteral("FIZMOD"), QStringLiteral("Fiz.módja"), 90);
    headers->addColumn(QStringLiteral("DATUM"), QStringLiteral("Kelt"), 85, dateOnly);
    headers->addColumn(QStringLiteral("TELJ_DAT"), QStringLiteral("Telj.dat."), 85, dateOnly);
    headers->attach(m_invoices);

    auto* finance = new db::DatasetModel(Table1, this);
    finance->addColumn(QStringLiteral("KOD"), QStringLiteral("Számlaszám"), 90);
    finance->addColumn(QStringLiteral("MINDOSSZESEN"), QStringLiteral("Bruttó érték"), 110, amount);
    finance->addColumn(QStringLiteral("AFA_ERTEK"), QStringLiteral("ÁFA értéke"), 100, amount);
    // One base column for each rate in kVatRates, named by baseColumn.
    for (const int rate : kVatRates)
        finance->addColumn(baseColumn(rate), QStringLiteral("Alap %1%").arg(rate), 100, amount);
    finance->addColumn(QStringLiteral("TELJESITVE"), foreign ? QStringLiteral("Átut.beértk.") : QStringLiteral("Kifizetve"), 90,
                       dateOnly);
    finance->attach(formPart<QTableView>(this, "DBGrid3"));
    // The payment-date editor writes TELJESITVE; its text column is derived from it on post.
    db::bind(paymentDate, Table1, QStringLiteral("TELJESITVE"));

    // the status tab shows forint amounts: the foreign series converts them
    auto* status = new db::DatasetModel(Table1, this);
    status->addColumn(QStringLiteral("KOD"), QStringLiteral("Számlaszám"), 90);
    status->addColumn(QStringLiteral("AVKOD"), QStringLiteral("Vevő"), 50);
    // narrow enough names that the reporting state shows without scrolling
    status->addColumn(QStringLiteral("AVNEV1"), QStringLiteral("és neve"), 140);
    status->addColumn(foreign ? QStringLiteral("brutto_ertek_ft") : QStringLiteral("MINDOSSZESEN"),
                      QStringLiteral("Bruttó érték (Ft)"), 110, amount);
    status->addColumn(foreign ? QStringLiteral("afa_ertek_ft") : QStringLiteral("AFA_ERTEK"),
                      QStringLiteral("Áfa Értéke (Ft)"), 100, amount);
    status->addColumn(QStringLiteral("lezar_dat"), QStringLiteral("Lezárás dátuma"), 140);
    status->addColumn(QStringLiteral("siker_bek"), QStringLiteral("Beküldés ideje"), 140);
    status->addColumn(QStringLiteral("nav_status"), QStringLiteral("Beküldés státusza"), 130);
    status->attach(formPart<QTableView>(this, "DBGrid4"));
    db::bind(formPart<QPlainTextEdit>(this, "DBMemo1"), Table1, QStringLiteral("MEGJEGYZES"));

    auto* items = new db::DatasetModel(Table2, this);
    items->addColumn(QStringLiteral("CIKKSZAM"), foreign ? QStringLiteral("Cikksz.") : QStringLiteral("Cikkszám"), 80);
    items->addColumn(QStringLiteral("NEV"), QStringLiteral("Megnevezése"), 360);
    items->addColumn(QStringLiteral("KESZLET"), QStringLiteral("Elad. me."), 80);
    items->addColumn(QStringLiteral("MEGYSEG"), QStringLiteral("m.e."), 60);
    items->addColumn(QStringLiteral("AFA"), QStringLiteral("ÁFA%"), 50);
    items->addColumn(QStringLiteral("EGYSEGAR"), QStringLiteral("Egységár"), 110, amount);
    items->addColumn(QStringLiteral("ertek"), QStringLiteral("Értéke"), 120, amount);
    items->attach(formPart<QTableView>(this, "DBGrid1"));
}

void InvoiceRegister::FormActivate()
{
    // A header still being inserted or edited is the editor's: leave it alone.
    if (Table1->isEditing() || Table2->isEditing())
        return;
    // Re-reads both tables so changes made while this window was inactive, such as by the editor,
    // show here.
    Table1->refresh();
    Table2->refresh();
    if (m_invoices)
        m_invoices->setFocus();
}

void InvoiceRegister::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives on both gaining and losing activation; only gaining it refreshes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void InvoiceRegister::done(int result)
{
    // the editor's own header edits are posted or cancelled before it returns: what is still
    // pending here was typed in the register itself
    if (!m_editor && Table1->isEditing()) {
        try {
            Table1->post();
        } catch (...) {
            // the error is shown; the window still closes rather than trapping the user
            Table1->cancel();
            QDialog::done(result);
            // The exception is passed on after the window is closed, so the caller still sees the
            // failure.
            throw;
        }
    }
    QDialog::done(result);
}

// The header column of the payment date as a date text.
QString InvoiceRegister::paymentText() const
{
    // The two series keep the payment-date text under differently named columns.
    return m_series == Series::Forint ? QStringLiteral("STELJESITVE") : QStringLiteral("STELJESITV");
}

// The stored per-rate values and the paid flag of the header being posted.
void InvoiceRegister::table1BeforePost()
{
    // For each rate, the stored VAT and gross are derived from the base on every post, so they
    // cannot drift from it.
    for (const int rate : kVatRates) {
        const double base = Table1->number(baseColumn(rate));
        Table1->setValue(vatColumn(rate), rateVat(rate, base));
        Table1->setValue(grossColumn(rate), rateGross(rate, base));
    }
    // Stores the computed paid flag, "F" or empty.
    Table1->setValue(QStringLiteral("CTELJESITVE"), Table1->value(QStringLiteral("fizetve")));
    // The payment-date text, which the lists read, follows the payment date set in the register;
    // a cash invoice whose date is cleared stays paid.
    const QDate paid = Table1->date(QStringLiteral("TELJESITVE"));
    // Three cases: a valid date sets the text; no date clears it unless the payment mode is cash;
    // a cash invoice with no date keeps its old text.
    if (paid.isValid())
        Table1->setValue(paymentText(), ui::dateText(paid));
    else if (!isCash(Table1->text(QStringLiteral("FIZMOD"))))
        Table1->setValue(paymentText(), QString());
    // the foreign series keeps no rounding difference
    if (Table1->info().hasColumn(QStringLiteral("kerekites")))
        Table1->setValue(QStringLiteral("kerekites"),
                         roundingDifference(Table1->number(QStringLiteral("SZAMLFT")), Table1->number(QStringLiteral("AFA_ERTEK")),
                                            Table1->number(QStringLiteral("MINDOSSZESEN"))));
}

void InvoiceRegister::tetelbeolv()
{
    // Fills the running editor's work file from the header Table1 stands on; m_editor must have
    // been set by openEditor.
    m_editor->table1.load(*Table1);
}

void InvoiceRegister::tetelki()
{
    // Writes the work file back as Table2's items for the current header; finishEditing calls it
    // inside its transaction.
    m_editor->table1.save(*Table1, Table2);
}

// A command that makes a new header: its number is computed first, refused with a message.
bool InvoiceRegister::nextNumber(QString& number)
{
    // A numbering refusal is shown and gives false; other exceptions pass to the caller.
    try {
        number = shell::nextInvoiceNumber(m_series, globals().current_year);
        return true;
    } catch (const shell::NumberingError& e) {
        ui::Dialogs::message(e.message());
        return false;
    }
}

// A new header from the next number of the series; the caller fills the rest.
void InvoiceRegister::appendHeader(const QString& number)
{
    // A new header is dated today for issue, due date (FIZ_HAT) and fulfilment alike, and gets its
    // long number from longNumberOnKeep.
    const QDate today = ui::Clock::today();
    Table1->append();
    Table1->setValue(QStringLiteral("KOD"), number);
    Table1->setValue(QStringLiteral("EGYEDIVEVO"), 1);
    Table1->setValue(QStringLiteral("DATUM"), today);
    Table1->setValue(QStringLiteral("FIZ_HAT"), today);
    Table1->setValue(QStringLiteral("TELJ_DAT"), today);
    Table1->setValue(QStringLiteral("kod_hosszu"), *longNumberOnKeep(number, m_series, globals().site_code, true, {}, {}));
}

std::unique_ptr<InvoiceEditor> InvoiceRegister::openEditor()
{
    // The caller owns the editor and m_editor only borrows it. Callers declare their reset guard
    // after the pointer, so the guard runs first and m_editor is cleared before the editor is
    // destroyed.
    std::unique_ptr<InvoiceEditor> editor = createEditor();
    m_editor = editor.get();
    return editor;
}

void InvoiceRegister::cashCompletion()
{
    // A cash invoice counts as paid on its invoice date: TELJESITVE takes DATUM, and the text
    // column follows.
    if (!isCash(Table1->text(QStringLiteral("FIZMOD"))))
        return;
    Table1->setValue(QStringLiteral("TELJESITVE"), Table1->value(QStringLiteral("DATUM")));
    Table1->setValue(paymentText(), ui::dateText(Table1->date(QStringLiteral("TELJESITVE"))));
}

// After a confirmed edit: the header and its items are stored together, or not at all.
void InvoiceRegister::finishEditing(bool modify)
{
    // The row id is taken before the post, so a failed modification can return to the same
    // invoice.
    const qint64 rowId = Table1->id();
    try {
        db::Transaction transaction;
        Table1->post();
        tetelki();
        transaction.commit();
    } catch (const std::exception&) {
        // nothing of this edit was stored: show the table as it is in the database
        if (Table1->isEditing())
            Table1->cancel();
        // Closing and reopening re-reads the table from the database after the failed transaction.
        Table1->close();
        Table1->open();
        // A failed new header moves to the last row and passes the error on; a failed modification
        // is reported here and stays on its row.
        if (!modify) {
            Table1->last();
            throw;
        }
        ui::Dialogs::message(QStringLiteral("table1.post hiba."));
        Table1->moveToId(rowId);
    }
    // The item grid is re-read from what was stored.
    Table2->refresh();
}

// The editor has closed on a new header (new, storno, copy): kept or dropped.
void InvoiceRegister::finishNew()
{
    // Unless the editor ends in cancel, a cash payment is completed and the new header and its
    // items are stored; on cancel the appended header is dropped.
    runEditor(*m_editor);
    if (edit_mode != kCancelMarker) {
        cashCompletion();
        finishEditing(false);
    } else {
        Table1->cancel();
    }
}

// The number is computed before anything else, so a refused number leaves no editor and no
// half-made header.
void InvoiceRegister::BitBtn2Click()
{
    edit_mode = QStringLiteral("INS");
    QString number;
    if (!nextNumber(number))
        return;
    const auto editor = openEditor();
    const auto forget = qScopeGuard([this] { m_editor = nullptr; });
    appendHeader(number);
    Table1->setValue(QStringLiteral("FIZMOD"), QStringLiteral("Készpénz"));
    // fillNewHeader fills what this register adds to a fresh header, after the cash default is
    // set.
    fillNewHeader();
    tetelbeolv();
    finishNew();
    m_invoices->setFocus();
}

void InvoiceRegister::BitBtn5Click()
{
    newFromCurrent(true);
}

void InvoiceRegister::BitBtn_uj_masolvaClick()
{
    newFromCurrent(false);
}

// Storno or copy of the current invoice: a new header with its customer and its items, negated
// for a storno.
void InvoiceRegister::newFromCurrent(bool storno)
{
    // Storno and copy read the source invoice's customer fields and items while Table1 still
    // stands on it; appendHeader then moves Table1 to the new row, and the taken values and the
    // work file's items go with it.
    if (Table1->isEmpty())
        return;
    edit_mode = storno ? QStringLiteral("INSST") : QStringLiteral("INS");
    const auto editor = openEditor();
    const auto forget = qScopeGuard([this] { m_editor = nullptr; });
    // The source number goes into STORNO, for example storno of "A1" stores "A1", which
    // printParameters prints as the storno line.
    const QString source = Table1->text(QStringLiteral("KOD"));
    QVariantMap taken;
    QStringList columns = {QStringLiteral("AVKOD"), QStringLiteral("FIZMOD"), QStringLiteral("AVNEV1"), QStringLiteral("AVNEV2"),
                           QStringLiteral("AVCIM"), QStringLiteral("AVIRSZAM"), QStringLiteral("AVVAROS")};
    // carriedColumns adds the columns this register copies besides the customer and the payment
    // mode.
    columns += carriedColumns();
    for (const QString& column : columns)
        taken.insert(column, Table1->value(column));
    tetelbeolv();
    if (storno) {
        dbf::Table& work = m_editor->table1.table();
        // Each item's quantity is turned by stornoQuantity, one row at a time, before the editor
        // shows them.
        for (bool more = work.first(); more; more = work.next()) {
            work.edit();
            work.setValue(QStringLiteral("KESZLET"), stornoQuantity(work.number(QStringLiteral("KESZLET"))));
            work.post();
        }
        work.first();
    }
    QString number;
    // A refusal here returns with the work file filled but no header appended; the scope guards
    // clear m_editor and drop the editor.
    if (!nextNumber(number))
        return;
    // a copy: the customer register stands on the copied invoice's customer
    if (!storno) {
        // Only a copy moves the customer chooser; a storno leaves it where it stands.
        if (Chooser customers = chooser("Tfugyfelek"); customers && customers.table->isOpen())
            customers.table->locate(QStringLiteral("KOD"), taken.value(QStringLiteral("AVKOD")).toString());
    }
    appendHeader(number);
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        Table1->setValue(it.key(), it.value());
    // A copy sets STORNO empty, so it never carries over the storno mark of the invoice it was
    // copied from.
    Table1->setValue(QStringLiteral("STORNO"), storno ? source : QString());
    finishNew();
    m_invoices->setFocus();
}

void InvoiceRegister::BitBtn4Click()
{
    if (Table1->isEmpty())
        return;
    // A header marked "L", as a print marks it, is refused with a message.
    if (Table1->text(QStringLiteral("LEZARVA")) == QLatin1String("L")) {
        ui::Dialogs::message(QStringLiteral("A számla lezárva, nem módosítható."));
    } else {
        modifyCurrent();
    }
    // whatever the outcome, both tables show what is stored
    Table1->refresh();
    Table2->refresh();
    m_invoices->setFocus();
}

// Table1 is put into edit before the items are loaded, so a cancel restores the header as stored.
void InvoiceRegister::modifyCurrent()
{
    const auto editor = openEditor();
    const auto forget = qScopeGuard([this] { m_editor = nullptr; });
    edit_mode = QStringLiteral("MOD");
    Table1->edit();
    tetelbeolv();
    runEditor(*m_editor);
    if (edit_mode == kCancelMarker) {
        Table1->cancel();
        return;
    }
    cashCompletion();
    // The long number is recomputed from the number, payment mode and current long number, and it
    // is replaced only when longNumberOnKeep returns one.
    if (const auto longNumber = longNumberOnKeep(Table1->text(QStringLiteral("KOD")), m_series, globals().site_code, false,
                                                 Table1->text(QStringLiteral("FIZMOD")), Table1->text(QStringLiteral("kod_hosszu"))))
        Table1->setValue(QStringLiteral("kod_hosszu"), *longNumber);
    finishEditing(true);
}

// Clears the payment date and posts; table1BeforePost then clears its text too, unless the invoice
// is cash.
void InvoiceRegister::BitBtn7Click()
{
    if (Table1->isEmpty())
        return;
    Table1->edit();
    Table1->clearValue(QStringLiteral("TELJESITVE"));
    Table1->post();
}

void InvoiceRegister::setUpReporting(QPushButton* closeInvoice, QPushButton* voluntaryReport)
{
    connect(formPart<QPushButton>(this, "BitBtn3"), &QPushButton::clicked, this, &InvoiceRegister::BitBtn3Click);
    connect(formPart<QPushButton>(this, "BitBtn6"), &QPushButton::clicked, this, &InvoiceRegister::BitBtn6Click);
    connect(formPart<QPushButton>(this, "BitBtn8"), &QPushButton::clicked, this, &InvoiceRegister::BitBtn8Click);
    connect(closeInvoice, &QPushButton::clicked, this, &InvoiceRegister::closeInvoiceClick);
    connect(voluntaryReport, &QPushButton::clicked, this, &InvoiceRegister::voluntaryReportClick);
    const std::pair<const char*, const char*> items[] = {{"Számla előlnézete", "Alt+E"}, {"Számla nyomtatása", "Ctrl+P"}};
    for (const auto& [caption, shortcut] : items) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // The shortcut decides which slot an action runs: "Ctrl+P" prints and the other previews.
        const bool print = qstrcmp(shortcut, "Ctrl+P") == 0;
        connect(action, &QAction::triggered, this, print ? &InvoiceRegister::BitBtn3Click : &InvoiceRegister::BitBtn6Click);
        addAction(action);
    }
}

void InvoiceRegister::BitBtn3Click()
{
    // printInvoice edits and posts the header itself after a print, so nothing starts while a
    // header edit is pending.
    if (Table1->isEditing())
        return;
    printInvoice(series(), *Table1, *Table2, PrintMode::Print, this);
}

void InvoiceRegister::BitBtn6Click()
{
    if (Table1->isEditing())
        return;
    printInvoice(series(), *Table1, *Table2, PrintMode::Preview, this);
}

void InvoiceRegister::closeInvoiceClick()
{
    if (Table1->isEditing())
        return;
    closeInvoice(*Table1, series());
}

void InvoiceRegister::voluntaryReportClick()
{
    if (Table1->isEditing())
        return;
    reportVoluntarily(*Table1, series());
    // Re-reads the headers so the status tab shows them as stored after the report.
    Table1->refresh();
}

void InvoiceRegister::BitBtn8Click()
{
    if (Table1->isEditing())
        return;
    markReportedByHand(*Table1, series());
    // Re-reads the headers so the status tab shows them as stored after the marking.
    Table1->refresh();
}

} // namespace invoicing
