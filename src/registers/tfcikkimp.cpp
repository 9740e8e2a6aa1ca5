/*
 * Runs the product entry dialog, a frameless window over the product register's Table1 whose
 * controls are bound straight to the current row's columns. An event filter on the controls gives
 * Enter its meaning: in a barcode edit it rewrites VONALKOD, on a button it clicks it, elsewhere
 * it steps to the next control of enterOrder. Leaving the name or the VAT field for another
 * control of this dialog schedules a check for after the current event, which reports an empty
 * name or a rate outside kVatRates and puts the focus back. "Kész" accepts only with a valid rate;
 * "Mégsem" and Esc store the cancel marker in the owner's edit_mode before rejecting.
 */
#include "tfcikkimp.h"
#include "ui_tfcikkimp.h"

#include "tfforaktar.h"
#include "titjsztj.h"

#include "db/bindings.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

// The live instance, set at the end of the constructor and cleared only by that instance's
// destructor.
Tfcikkimp* fcikkimp = nullptr;

// Compared as trimmed text: " 7" is trimmed to "7" and accepted, while "07", "7.0" or an empty
// rate are refused.
const QStringList Tfcikkimp::kVatRates = {QStringLiteral("27"), QStringLiteral("25"), QStringLiteral("20"),
                                          QStringLiteral("18"), QStringLiteral("15"), QStringLiteral("7"),
                                          QStringLiteral("5"), QStringLiteral("0")};
const QString Tfcikkimp::kNameRequired = QStringLiteral("A megnevezés kitöltése kötelező.  ");
const QString Tfcikkimp::kVatRequired = QStringLiteral("Az ÁFA kitöltése kötelező. [0,5,18,27] ");

namespace {

// Return is the main keyboard key, Enter the one on the keypad.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// m_table is the owner's Table1, fixed for the dialog's life; the owner's table must already
// exist.
Tfcikkimp::Tfcikkimp(Tfforaktar* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::Tfcikkimp>()),
      m_owner(owner), m_table(owner->Table1)
{
    ui->setupUi(this);
    // the data controls edit the register's current row directly
    db::bind(ui->EditKOD, m_table, QStringLiteral("KOD"));
    db::bind(ui->EditNEV, m_table, QStringLiteral("NEV"));
    db::bind(ui->DBCafa, m_table, QStringLiteral("AFA"));
    db::bind(ui->edmegyseg, m_table, QStringLiteral("MEGYSEG"));
    // Two edits are bound to the same MEGYSEG column; edmegyseg1 is not in enterOrder, and
    // FormKeyDown treats it as edmegyseg.
    db::bind(ui->edmegyseg1, m_table, QStringLiteral("MEGYSEG"));
    db::bind(ui->Edititjsztj, m_table, QStringLiteral("ITJSZTJ"));
    db::bind(ui->Editeladar, m_table, QStringLiteral("ELADAR"));
    db::bind(ui->edkeszlet, m_table, QStringLiteral("KESZLET"));
    db::bind(ui->DBMemo1, m_table, QStringLiteral("INFORMACIO"));
    db::bind(ui->cvonalkod, m_table, QStringLiteral("VONALKOD"));
    db::bind(ui->cvonalkod1, m_table, QStringLiteral("VONALKOD2"));
    db::bind(ui->cvonalkod2, m_table, QStringLiteral("VONALKOD3"));
    db::bind(ui->cvonalkod3, m_table, QStringLiteral("VONALKOD4"));
    db::bind(ui->cvonalkod4, m_table, QStringLiteral("VONALKOD5"));

    ui::acceptNumberInput(ui->Editeladar, true);
    ui::acceptNumberInput(ui->edkeszlet, true);
    ui->DBMemo1->setTabChangesFocus(true);

    // No button is default, so Enter never falls through to a default button; the event filter
    // alone decides what it does.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Enter moves through the controls (key preview); the barcode edits clean up instead
    for (QWidget* w : enterOrder())
        w->installEventFilter(this);
    // The key presses of an editable combo box arrive at its line edit, so that edit is filtered
    // too and eventFilter maps it back to DBCafa.
    ui->DBCafa->lineEdit()->installEventFilter(this);
    // The second unit edit and the five barcode edits are filtered as well, although none of them
    // is in enterOrder.
    for (QWidget* w : {static_cast<QWidget*>(ui->edmegyseg1), static_cast<QWidget*>(ui->cvonalkod),
                       static_cast<QWidget*>(ui->cvonalkod1), static_cast<QWidget*>(ui->cvonalkod2),
                       static_cast<QWidget*>(ui->cvonalkod3), static_cast<QWidget*>(ui->cvonalkod4)})
        w->installEventFilter(this);

    connect(ui->Bbtitj, &QPushButton::clicked, this, &Tfcikkimp::BbtitjClick);
    connect(ui->btenter, &QPushButton::clicked, this, &Tfcikkimp::btenterClick);
    connect(ui->btmegszakitas, &QPushButton::clicked, this, &Tfcikkimp::btmegszakitasClick);
    fcikkimp = this;
}

Tfcikkimp::~Tfcikkimp()
{
    if (fcikkimp == this)
        fcikkimp = nullptr;
}

QList<QWidget*> Tfcikkimp::enterOrder() const
{
    return {ui->EditKOD, ui->EditNEV, ui->DBCafa, ui->edmegyseg, ui->Bbtitj, ui->Edititjsztj,
            ui->Editeladar, ui->edkeszlet, ui->DBMemo1, ui->btenter, ui->btmegszakitas};
}

void Tfcikkimp::showEvent(QShowEvent* event)
{
    // centred on the screen
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    FormActivate();
}

void Tfcikkimp::FormActivate()
{
    ui->EditKOD->setFocus();
}

void Tfcikkimp::FormKeyDown(QWidget* control)
{
    const QList<QWidget*> order = enterOrder();
    int i = int(order.indexOf(control));
    // Example: Enter in edmegyseg1 (-1) counts as edmegyseg (3) and moves to Bbtitj (4); any other
    // control outside the order does the same.
    if (i < 0)
        i = int(order.indexOf(ui->edmegyseg));     // the second unit edit stands beside the first
    order.at((i + 1) % order.size())->setFocus(Qt::TabFocusReason);
}

bool Tfcikkimp::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* control = qobject_cast<QWidget*>(watched);
    if (control == ui->DBCafa->lineEdit())
        control = ui->DBCafa;
    // Barcode edits are tested before buttons, and every Enter is consumed whichever branch
    // handles it.
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        if (control == ui->cvonalkod || control == ui->cvonalkod1 || control == ui->cvonalkod2
            || control == ui->cvonalkod3 || control == ui->cvonalkod4) {
            cvonalkodKeyPress();
            return true;
        }
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            button->click();
            return true;
        }
        FormKeyDown(control);
        return true;
    }
    // A check is scheduled only when the focus moves to another control inside this dialog: not to
    // "Mégsem", not into the combo's own line edit, and not for a popup or a window change.
    if (event->type() == QEvent::FocusOut && (control == ui->EditNEV || control == ui->DBCafa)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // leaving for "Mégsem", for a popup or another window checks nothing
        const bool check = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
                           && next != ui->btmegszakitas && next && isAncestorOf(next) && next != ui->DBCafa->lineEdit();
        // Because watched must equal the mapped control, the line edit's FocusOut (mapped to
        // DBCafa) never schedules a check; only the field's own event does.
        if (check && watched == control)
            checkLater(control);
    }
    return QDialog::eventFilter(watched, event);
}

void Tfcikkimp::checkLater(QWidget* control)
{
    // A zero timer defers the check until the focus has settled; it is dropped when the dialog is
    // hidden, the focus went back to the field, or another modal window, such as a message box, is
    // on top.
    QTimer::singleShot(0, this, [this, control] {
        if (!isVisible() || QApplication::focusWidget() == control || QApplication::activeModalWidget() != this)
            return;
        if (control == ui->EditNEV)
            EditNEVExit();
        else
            DBCafaExit();
    });
}

bool Tfcikkimp::EditNEVExit()
{
    // Reads NEV from the current row of the table.
    if (!m_table->text(QStringLiteral("NEV")).isEmpty())
        return true;
    ui::Dialogs::message(kNameRequired);
    ui->EditNEV->setFocus();
    return false;
}

bool Tfcikkimp::DBCafaExit()
{
    // Only a rate of the list, a whole number, is accepted, so that the invoice editors can always
    // convert it.
    const QString stored = m_table->text(QStringLiteral("AFA"));
    // Example: a stored " 5" trims to "5", which is in the list, so "5" is written back; a stored
    // "5" is accepted untouched; "12" gives the message.
    const QString rate = stored.trimmed();
    if (!kVatRates.contains(rate)) {
        ui::Dialogs::message(kVatRequired);
        ui->DBCafa->setFocus();
        return false;
    }
    if (rate != stored) {
        if (!m_table->isEditing())
            m_table->edit();
        m_table->setValue(QStringLiteral("AFA"), rate);
    }
    return true;
}

void Tfcikkimp::BbtitjClick()
{
    if (!itjsztj)
        new Titjsztj(m_owner);
    // A code already in the field presets the chooser's search text, so the list opens at that
    // code.
    const QString current = ui->Edititjsztj->text();
    if (!current.isEmpty())
        itjsztj->setSearchText(current);
    itjsztj->exec();
    if (!itjsztj->cancelled()) {
        if (!m_table->isEditing())
            m_table->edit();
        // the column holds 12 characters
        m_table->setValue(QStringLiteral("ITJSZTJ"), itjsztj->Table1->text(QStringLiteral("KOD")).left(12));
    }
    // The focus moves on to the price edit whether or not a code was picked.
    ui->Editeladar->setFocus();
}

void Tfcikkimp::cvonalkodKeyPress()
{
    // always the first barcode, whichever barcode edit received the Enter
    QString code = m_table->text(QStringLiteral("VONALKOD"));
    // Every "ö" becomes "0"; a code without one is written back unchanged, which still puts the
    // table into edit mode.
    code.replace(QStringLiteral("ö"), QStringLiteral("0"));
    if (!m_table->isEditing())
        m_table->edit();
    m_table->setValue(QStringLiteral("VONALKOD"), code);
    ui->DBMemo1->setFocus();
}

void Tfcikkimp::btenterClick()
{
    if (!DBCafaExit())
        return;     // the dialog stays open until the rate is one of the list
    QDialog::accept();
}

void Tfcikkimp::btmegszakitasClick()
{
    // The marker is written before rejecting, so the owner reads it as soon as exec returns.
    m_owner->edit_mode = registers::RegisterWindow::kCancelMarker;
    QDialog::reject();
}

void Tfcikkimp::reject()
{
    // Esc leaves as "Mégsem" does: nothing half-entered is stored
    btmegszakitasClick();
}
