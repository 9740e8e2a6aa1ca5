/*
 * Runs the customer entry dialog over the customer register's Table1: every field is bound to a
 * column of the current row, so typing edits that row directly and the dialog only decides how it
 * ends. An event filter on the controls of enterOrder and on the cancel button gives Enter its
 * meaning: on a button it clicks it, elsewhere it moves the focus to the next control in that
 * order. "Rendben" warns about an incomplete address and accepts; "Mégsem", Esc and the close box
 * write the cancel marker into the owner's edit_mode before rejecting. Two helpers write into the
 * row: one composes CIM from the address parts, one fills postcode and town from the town
 * register.
 */
#include "tbevelaimp.h"
#include "ui_tbevelaimp.h"

#include "tfugyfelek.h"
#include "tvarosok.h"

#include "db/bindings.h"
#include "shell/helpers.h"
#include "shell/globals.h"
#include "ui/dialogs.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QScreen>

// The live instance, set at the end of the constructor and cleared only by that instance's
// destructor; nullptr while no dialog exists.
Tbevelaimp* bevelaimp = nullptr;

const QString Tbevelaimp::kIncompleteAddress = QStringLiteral(
    "Hiányos az ügyfél címadata.\n"
    "Kötelezően kitöltendő az irányítószám,a település neve és a címe.\n"
    "Ha másképp nem megy, a cimnév mezőnek tartalmaznia kell a teljes cím tartalmat.\n"
    "A NAV elfogadja, de kéri törekedjenek a korrekt bontásra.");

// m_table is the owner's Table1, taken once here, so the owner must have made its table before it
// creates the dialog; every binding and every write below goes to that dataset.
Tbevelaimp::Tbevelaimp(Tfugyfelek* owner)
    : QDialog(owner), ui(std::make_unique<Ui::Tbevelaimp>()), m_owner(owner), m_table(owner->Table1)
{
    ui->setupUi(this);
    shell::applyFontSize(this);
    const QList<std::pair<QWidget*, const char*>> fields = {
        {ui->DBEkod, "KOD"}, {ui->DBEnev, "NEV1"}, {ui->DBEnev1, "NEV2"}, {ui->DBEirszam, "IRSZAM"},
        {ui->DBEvaros, "VAROS"}, {ui->DBE_kerulet, "r_kerulet"}, {ui->DBE_cimnev, "r_cimnev"},
        {ui->DBE_jelleg, "r_jelleg"}, {ui->DBE_hazszam, "r_hazszam"}, {ui->DBE_epulet, "r_epulet"},
        {ui->DBE_lepcsohaz, "r_lepcsohaz"}, {ui->DBE_emelet, "r_szint"}, {ui->DBE_ajto, "r_ajto"},
        {ui->DBEcim, "CIM"}, {ui->DBEtelefon, "TELEFON"}, {ui->DBEtelefax, "TELEFAX"},
        {ui->DBEadoszam, "ADOSZAM"}, {ui->DBCfizmod, "FIZMOD"}, {ui->DBEbank, "BANK"},
        {ui->DBEatutnap, "ATUT_HAT"}, {ui->DBEkedvszazalek, "KEDVEZMENY"}, {ui->DBMemo1, "INFORMACIO"},
    };
    // Each widget edits its own column of the table's current row.
    for (const auto& [widget, column] : fields)
        db::bind(widget, m_table, QString::fromLatin1(column));
    // whole days and a whole percentage of two digits: no decimal mark to tell apart
    ui->DBEatutnap->setValidator(new QIntValidator(0, 9999, ui->DBEatutnap));
    ui->DBEkedvszazalek->setValidator(new QIntValidator(0, 99, ui->DBEkedvszazalek));
    ui->DBMemo1->setTabChangesFocus(true);

    // No button is default, so a plain Enter cannot fall through to a default button; the event
    // filter alone decides what Enter does.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The cancel button is filtered but is not part of enterOrder, so Enter on it clicks it and
    // the focus never steps onto it.
    for (QWidget* w : enterOrder())
        w->installEventFilter(this);
    ui->btmegse->installEventFilter(this);

    connect(ui->btrendben, &QPushButton::clicked, this, &Tbevelaimp::Button1Click);
    connect(ui->btmegse, &QPushButton::clicked, this, &Tbevelaimp::btmegseClick);
    connect(ui->BitBtn_cimegyben, &QPushButton::clicked, this, &Tbevelaimp::BitBtn_cimegybenClick);
    connect(ui->btirszam, &QPushButton::clicked, this, &Tbevelaimp::btirszamClick);
    bevelaimp = this;
}

Tbevelaimp::~Tbevelaimp()
{
    // The global is cleared only while it still points here, so a pointer to a newer dialog is
    // left alone.
    if (bevelaimp == this)
        bevelaimp = nullptr;
}

QList<QWidget*> Tbevelaimp::enterOrder() const
{
    return {ui->DBEkod, ui->DBEnev, ui->DBEnev1, ui->btirszam, ui->DBEirszam, ui->DBEvaros,
            ui->DBE_kerulet, ui->DBE_cimnev, ui->DBE_jelleg, ui->DBE_hazszam, ui->DBE_epulet,
            ui->DBE_lepcsohaz, ui->DBE_emelet, ui->DBE_ajto, ui->DBEcim, ui->DBEtelefon, ui->DBEtelefax,
            ui->DBEadoszam, ui->DBCfizmod, ui->DBEbank, ui->DBEatutnap, ui->DBEkedvszazalek, ui->DBMemo1,
            ui->btrendben, ui->BitBtn_cimegyben};
}

void Tbevelaimp::showEvent(QShowEvent* event)
{
    // centred on the desktop; the focus starts on the code
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    ui->DBEkod->setFocus();
}

bool Tbevelaimp::eventFilter(QObject* watched, QEvent* event)
{
    // Only Return and Enter are handled, and they are consumed (true) so that neither the control
    // nor the dialog sees them; every other event goes on to the base filter.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QWidget* control = qobject_cast<QWidget*>(watched);
            if (auto* button = qobject_cast<QPushButton*>(control))
                button->click();
            else
                FormKeyDown(control);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tbevelaimp::FormKeyDown(QWidget* control)
{
    const QList<QWidget*> order = enterOrder();
    // (i + 1) modulo the size wraps the last entry round to DBEkod, and a control outside the list
    // (-1) also lands on index 0; example: DBMemo1 at 22 moves to btrendben at 23.
    const int i = int(order.indexOf(control));      // the cancel button (-1) goes on to the first
    order.at((i + 1) % order.size())->setFocus(Qt::TabFocusReason);
}

void Tbevelaimp::Button1Click()
{
    // The message appears at most once: the loop stops at the first of the four columns found
    // empty in the current row.
    for (const char* column : {"IRSZAM", "VAROS", "CIM", "r_cimnev"}) {
        if (m_table->text(QString::fromLatin1(column)).isEmpty()) {
            ui::Dialogs::message(kIncompleteAddress);
            break;
        }
    }
    // a warning only: the register stores the row all the same
    QDialog::accept();
}

void Tbevelaimp::btmegseClick()
{
    // The marker is written before rejecting, so the owner can read it as soon as exec returns.
    m_owner->edit_mode = registers::RegisterWindow::kCancelMarker;
    QDialog::reject();
}

void Tbevelaimp::reject()
{
    // Esc and the close box leave as "Mégsem" does: nothing half-entered is stored
    btmegseClick();
}

// Each non-empty part is appended with a leading blank and its suffix, and trimmed() removes the
// first blank, so empty parts leave no double blanks. Example: district "XI", street "Petőfi",
// kind "utca", house number "12", floor "3", rest empty gives "XI ker. Petőfi utca 12 3 em.".
QString Tbevelaimp::composeAddress(const QString& district, const QString& streetName, const QString& kind,
                                   const QString& houseNumber, const QString& building, const QString& staircase,
                                   const QString& floor, const QString& door)
{
    const std::pair<const QString&, const char*> parts[] = {
        {district, " ker."}, {streetName, ""}, {kind, ""}, {houseNumber, ""},
        {building, " ép."}, {staircase, " lph."}, {floor, " em."}, {door, " aj."},
    };
    QString address;
    for (const auto& [part, suffix] : parts)
        if (!part.isEmpty())
            address += QLatin1Char(' ') + part + QString::fromUtf8(suffix);
    return address.trimmed();
}

void Tbevelaimp::BitBtn_cimegybenClick()
{
    auto t = [this](const char* column) { return m_table->text(QString::fromLatin1(column)); };
    const QString address = composeAddress(t("r_kerulet"), t("r_cimnev"), t("r_jelleg"), t("r_hazszam"),
                                           t("r_epulet"), t("r_lepcsohaz"), t("r_szint"), t("r_ajto"));
    // The table is switched into edit mode only when it is not already editing, so an insert or
    // edit in progress is left as it is.
    if (!m_table->isEditing())
        m_table->edit();
    // the column holds 80 characters
    m_table->setValue(QStringLiteral("CIM"), address.left(80));
}

void Tbevelaimp::btirszamClick()
{
    // The town register is created once, parented to the customer register, and is reached
    // afterwards through varosok.
    if (!varosok)
        new Tvarosok(m_owner);
    // Uses the literal protocol: after exec, cancelled() tells whether the town register's current
    // row is the choice.
    varosok->exec();
    if (!varosok->cancelled()) {
        if (!m_table->isEditing())
            m_table->edit();
        // the columns hold 4 and 20 characters
        m_table->setValue(QStringLiteral("IRSZAM"), varosok->Table1->text(QStringLiteral("KOD")).left(4));
        m_table->setValue(QStringLiteral("VAROS"), varosok->Table1->text(QStringLiteral("NEV")).left(20));
    }
    // The focus returns to the postcode edit whether or not a town was picked.
    ui->DBEirszam->setFocus();
}
