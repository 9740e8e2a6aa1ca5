// The main window's menu and commands.
#include "tfomenu.h"
#include "ui_tfomenu.h"

#include "globals.h"
#include "numbering.h"
#include "registry.h"
#include "tdolgozom.h"
#include "tfhang.h"
#include "tfmentes.h"
#include "tfvisszatoltes.h"
#include "tfsorszamok_beallitasa.h"
#include "db/connection.h"
#include "ui/dialogs.h"
#include "ui/printers.h"
#include "ui/texts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using shell::globals;

namespace {

// Joins the current working directory with the name, so the result depends on the directory in
// effect at call time, not on where the program file lies; the background pictures are looked up
// this way.
QString workFile(const QString& name)
{
    return QDir::currentPath() + QLatin1Char('/') + name;
}

} // namespace

// Builds the whole menu bar from literal items. Each action's object name is its handler's name
// without "Click", and each submenu gets an object name too, so both can be found by name. The
// banded lists, the turnover reports and the "Konverzió" menu are created and connected but
// hidden.
void Tfomenu::buildMenu()
{
    QMenuBar* bar = ui->MainMenu1;
    struct Item {
        const char* name;       // object name: the handler's name without "Click"
        const char* caption;
        const char* shortcut;
        void (Tfomenu::*handler)();
    };
    // Captions are read as UTF-8 and names as Latin-1. The shortcut is optional. The action is
    // enabled only when a handler is given, and it is returned so that callers can hide it or
    // enable it again.
    auto add = [this](QMenu* menu, const Item& item) {
        auto* action = menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        if (item.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        if (item.handler) {
            const auto handler = item.handler;
            // The pointer-to-member and this are captured by value. The window is the connection's
            // context, so the connection is dropped when the window is destroyed.
            connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        }
        action->setEnabled(item.handler != nullptr);
        return action;
    };
    auto menu = [bar](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* nav = menu("MenuNavExport", "NAV export");
    add(nav, {"MenuItem39", "Adóhatósági ellenőrzési adatszolgáltatás", nullptr, &Tfomenu::MenuItem39Click});
    add(nav, {"MenuItem40", "Havi adatszolgáltatás PTGSZLAH adatlap segítéségvel", nullptr, &Tfomenu::MenuItem40Click});

    QMenu* basic = menu("MenuAlapadatok", "Alapadatok");
    add(basic, {"MenuItem4", "Naptár", "Alt+N", &Tfomenu::MenuItem4Click});
    add(basic, {"MenuItem5", "Cikktörzs", "Alt+C", &Tfomenu::MenuItem5Click});
    add(basic, {"MenuItem6", "Ügyfelek", "Alt+U", &Tfomenu::MenuItem6Click});
    add(basic, {"MenuItem7", "Irányítószámok - települések", "Alt+I", &Tfomenu::MenuItem7Click});
    add(basic, {"MenuItem8", "TEAOR számok", "Alt+T", &Tfomenu::MenuItem8Click});
    add(basic, {"MenuItem57", "Dátum intervallum, szűrő beálítás", nullptr, &Tfomenu::MenuItem57Click});

    QMenu* trade = menu("MenuForgalmazas", "Forgalmazás");
    // This replaces the caption given by menu() above. The ampersand makes S the Alt mnemonic of
    // this menu.
    trade->setTitle(QStringLiteral("Forgalmazá&s"));    // Alt+S
    // These two items run the same handlers as the Button6 and BitBtn6 buttons, so the menu and
    // the buttons open the same invoice registers with the same scheduler pause.
    add(trade, {"MenuItem9", "Számlázás", "Ctrl+S", &Tfomenu::Button5Click});
    add(trade, {"MenuItem10", "Devizás számlázás", "Alt+D", &Tfomenu::BitBtn6Click});
    trade->addSeparator();
    add(trade, {"MenuItem55", "Tárgyév lezárása, következő megnyitása", nullptr, &Tfomenu::MenuItem55Click});

    QMenu* lists = menu("MenuListak", "Listák");
    lists->addSeparator();
    add(lists, {"MenuItem53", "Kiállított belföldi számlák", nullptr, &Tfomenu::MenuItem53Click});
    add(lists, {"MenuItem54", "Kifizetetlen belföldi számlák", nullptr, &Tfomenu::MenuItem54Click});
    // The banded lists and turnover reports stay hidden for the whole run.
    QMenu* domestic = lists->addMenu(QStringLiteral("Belföldi számlák.."));
    domestic->setObjectName(QStringLiteral("MenuItem46"));
    add(domestic, {"MenuItem48", "Kiállított számlák számla kelte szerint", nullptr, &Tfomenu::MenuItem48Click});
    add(domestic, {"MenuItem49", "Kiállított számlák teljesítés dátuma szerint szürve és rendezve", nullptr, &Tfomenu::MenuItem49Click});
    add(domestic, {"MenuItem50", "Kifizetetlen számlák kiállitás dátuma szerint", nullptr, &Tfomenu::MenuItem50Click});
    QMenu* foreign = lists->addMenu(QStringLiteral("Devizás számlák.."));
    foreign->setObjectName(QStringLiteral("MenuItem47"));
    add(foreign, {"MenuItem12", "Kiállított számlák számla kelte szerint", nullptr, &Tfomenu::MenuItem12Click});
    add(foreign, {"MenuItem45", "Kiállított számlák teljesítés dátuma szerint szürve és rendezve", nullptr, &Tfomenu::MenuItem45Click});
    add(foreign, {"MenuItem51", "Kifizetetlen számlák kiállitás dátuma szerint", nullptr, &Tfomenu::MenuItem51Click});
    // Hiding the menu action hides only the submenu's entry. Its actions stay created and
    // connected, and none of them has a shortcut.
    domestic->menuAction()->setVisible(false);
    foreign->menuAction()->setVisible(false);
    // add returns the new action, so setVisible hides just this item.
    add(lists, {"MenuItem44", "Termékek forgalma", nullptr, &Tfomenu::MenuItem44Click})->setVisible(false);
    add(lists, {"MenuItem52", "Ügyfelek vásárlásainak értéke", nullptr, &Tfomenu::MenuItem52Click})->setVisible(false);

    QMenu* special = menu("MenuSpecial", "Special");
    // MenuItem36 and MenuItem37 reuse the handlers of the BitBtn2 and BitBtn4 buttons rather than
    // having their own.
    add(special, {"MenuItem36", "Beállítások", nullptr, &Tfomenu::BitBtn2Click});
    add(special, {"MenuItem37", "Színek beállítása", nullptr, &Tfomenu::BitBtn4Click});
    QMenu* setup = special->addMenu(QStringLiteral("Üzembehelyezés"));
    setup->setObjectName(QStringLiteral("MenuUzembehelyezes"));
    add(setup, {"MenuItem35", "Cikktörzs,ügyféltörzs törlése", nullptr, &Tfomenu::MenuItem35Click});
    add(setup, {"MenuItem18", "Bizonylatok törlése", nullptr, &Tfomenu::MenuItem18Click});
    add(special, {"MenuItem24", "Ügyfelek címadatainak feltöltése a NAV export cím adatmezőbe", nullptr, &Tfomenu::MenuItem24Click});
    add(special, {"MenuItem41", "PTGSZLA adatbázis előállitása", nullptr, &Tfomenu::MenuItem41Click});
    QMenu* updates = special->addMenu(QStringLiteral("Frissitések"));
    updates->setObjectName(QStringLiteral("MenuFrissitesek"));
    // No handler is passed because ujmezokkesziteseClick is static and does not fit the
    // member-pointer type. add therefore disables the action, so setEnabled(true) turns it back
    // on.
    add(updates, {"ujmezokkeszitese", "4.1.0 -> 4.1.0 ( bankszámlaszámok ) ", nullptr, nullptr})->setEnabled(true);
    // The submenu holds only the action added on the line above, so last() is that action. It is
    // connected here to the static method.
    connect(updates->actions().last(), &QAction::triggered, this, [] { ujmezokkesziteseClick(); });

    QMenu* conversion = menu("MenuKonverzio", "Konverzió");
    // The whole legacy import menu is hidden. Its items are still wired to their handlers below.
    conversion->menuAction()->setVisible(false);
    QMenu* edition104 = conversion->addMenu(QStringLiteral("Számlázó program 1.0.4"));
    edition104->setObjectName(QStringLiteral("MenuKonverzio104"));
    add(edition104, {"MenuItem28", "Rendszeradatok", nullptr, &Tfomenu::MenuItem28Click});
    add(edition104, {"MenuItem29", "Ügyfelek", nullptr, &Tfomenu::MenuItem29Click});
    add(edition104, {"MenuItem30", "Cikktörzs", nullptr, &Tfomenu::MenuItem30Click});
    add(edition104, {"MenuItem31", "Naptár", nullptr, &Tfomenu::MenuItem31Click});
    add(edition104, {"MenuItem32", "Települések", nullptr, &Tfomenu::MenuItem32Click});
    add(edition104, {"MenuItem26", "Belfőldi számlák", nullptr, &Tfomenu::MenuItem26Click});
    add(edition104, {"MenuItem33", "Hang", nullptr, &Tfomenu::MenuItem33Click});
    QMenu* edition200 = conversion->addMenu(QStringLiteral("Számlázó program 2.0.0"));
    edition200->setObjectName(QStringLiteral("MenuKonverzio200"));
    add(edition200, {"MenuItem21", "Rendszeradatok", nullptr, &Tfomenu::MenuItem21Click});
    add(edition200, {"MenuItem22", "Ügyféltörzs", nullptr, &Tfomenu::MenuItem22Click});
    add(edition200, {"MenuItem25", "Cikktörzs", nullptr, &Tfomenu::MenuItem25Click});

    QMenu* backups = menu("MenuAdatmentesek", "Adatmentések");
    add(backups, {"MenuItem14", "Mentés", nullptr, &Tfomenu::MenuItem14Click});
    add(backups, {"MenuItem15", "Betöltés", nullptr, &Tfomenu::MenuItem15Click});

    QMenu* end = menu("MenuBefejezes", "Befejezés");
    add(end, {"MenuItem23", "Kilépés", nullptr, &Tfomenu::MenuItem23Click});
}

// Connects each form button to a handler, using a table rather than the names. Several buttons
// share their handler with a menu item. It then places a clickable icon over eleven of the buttons
// and wires the settings icon and the background's double-click.
void Tfomenu::bindCommands()
{
    struct Binding {
        QPushButton* button;
        void (Tfomenu::*run)();
    };
    // Button and handler names do not line up. BitBtn3 runs the year change, Button5 the about box
    // and Button6 the forint invoices, so edit this table by its pairs, not by the names.
    const Binding bindings[] = {
        {ui->BitBtn7, &Tfomenu::MenuItem4Click},
        {ui->BitBtn1, &Tfomenu::MenuItem6Click},
        {ui->Button1, &Tfomenu::MenuItem5Click},
        {ui->Button3, &Tfomenu::MenuItem7Click},
        {ui->Button4, &Tfomenu::MenuItem8Click},
        {ui->Button2, &Tfomenu::Button2Click},
        {ui->BitBtn3, &Tfomenu::MenuItem55Click},
        {ui->SpeedButton_naplo, &Tfomenu::SpeedButton_naploClick},
        {ui->btn_grafika, &Tfomenu::btn_grafikaClick},
        {ui->BitBtn2, &Tfomenu::BitBtn2Click},
        {ui->Button5, &Tfomenu::BitBtn3Click},
        {ui->BitBtn5, &Tfomenu::BitBtn5Click},
        {ui->Button6, &Tfomenu::Button5Click},
        {ui->BitBtn6, &Tfomenu::BitBtn6Click},
        {ui->Btn_nyomtatokiv, &Tfomenu::Btn_nyomtatokivClick},
        {ui->BitBtn_gyorsadatmentes, &Tfomenu::BitBtn_gyorsadatmentesClick},
        {ui->BitBtn_onlineteszt, &Tfomenu::BitBtn_onlinetesztClick},
        {ui->BitBtn4, &Tfomenu::BitBtn4Click},
        {ui->Btn_online_utemezo, &Tfomenu::Btn_online_utemezoClick},
        {ui->btn_vege, &Tfomenu::btn_vegeClick},
    };
    for (const auto& b : bindings) {
        const auto run = b.run;
        connect(b.button, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
    }
    // The clickable icons above the register and invoicing buttons.
    const std::pair<QPushButton*, QStyle::StandardPixmap> icons[] = {
        {ui->BitBtn7, QStyle::SP_FileDialogInfoView}, {ui->BitBtn1, QStyle::SP_DirHomeIcon},
        {ui->Button1, QStyle::SP_DriveHDIcon}, {ui->Button3, QStyle::SP_DirIcon},
        {ui->Button4, QStyle::SP_FileDialogListView}, {ui->Button2, QStyle::SP_FileDialogContentsView},
        {ui->BitBtn2, QStyle::SP_FileDialogDetailedView}, {ui->Button5, QStyle::SP_MessageBoxInformation},
        {ui->BitBtn5, QStyle::SP_MediaVolume}, {ui->Button6, QStyle::SP_FileIcon},
        {ui->BitBtn6, QStyle::SP_DialogSaveButton},
    };
    // Each icon is a child of the button's parent widget, so Qt frees it along with that parent.
    // The icon is 48×48, centred above the button and 52 px higher. For example, a button at x=100
    // with width 120 and y=200 gets its icon at x=136, y=148. The position is taken once, from the
    // button's geometry at this moment.
    for (const auto& [button, pixmap] : icons) {
        auto* icon = new QToolButton(button->parentWidget());
        icon->setObjectName(button->objectName() + QStringLiteral("_ikon"));
        icon->setIcon(style()->standardIcon(pixmap));
        icon->setIconSize(QSize(40, 40));
        icon->setAutoRaise(true);
        icon->setGeometry(button->x() + (button->width() - 48) / 2, button->y() - 52, 48, 48);
        // click() makes the button emit clicked, so the icon runs the very handler bound to the
        // button in the loop above.
        connect(icon, &QToolButton::clicked, button, &QPushButton::click);
    }
    ui->Image_beallitas->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->Image_beallitas->setIconSize(QSize(40, 40));
    ui->Image_fix->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    // the issuer panel's icon opens the settings as well
    connect(ui->Image_beallitas, &QToolButton::clicked, this, &Tfomenu::BitBtn2Click);
    // Routes events of Image12 through eventFilter, which turns a double-click into
    // Image12DblClick.
    ui->Image12->installEventFilter(this);
}

// Creates a fresh window by class name, parented to the main window. The unique_ptr frees it on
// return, whether it ran or not. The result is false when no window is created (qobject_cast of
// null gives null) or when the widget is not a QDialog. The exec() result is not looked at.
bool Tfomenu::showModal(const QString& className)
{
    std::unique_ptr<QWidget> window(shell::createWindow(className, this));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog)
        return false;
    dialog->exec();
    return true;
}

// Uses the object that shell::instance hands out and does not free it here. Ownership stays on
// that side. As in showModal, false means there is no dialog, and how the dialog was closed is
// ignored.
bool Tfomenu::showLongLived(const QString& className)
{
    auto* dialog = qobject_cast<QDialog*>(shell::instance(className));
    if (!dialog)
        return false;
    dialog->exec();
    return true;
}

void Tfomenu::MenuItem4Click() { showModal(QStringLiteral("Tnaptar")); }
void Tfomenu::MenuItem5Click() { showLongLived(QStringLiteral("Tfforaktar")); }
void Tfomenu::MenuItem6Click() { showLongLived(QStringLiteral("Tfugyfelek")); }
void Tfomenu::MenuItem7Click() { showLongLived(QStringLiteral("Tvarosok")); }
void Tfomenu::MenuItem8Click() { showLongLived(QStringLiteral("Titjsztj")); }
void Tfomenu::MenuItem57Click() { showLongLived(QStringLiteral("Tdatumtolig")); }
void Tfomenu::Button2Click() { showModal(QStringLiteral("Tforakkarton")); }
void Tfomenu::MenuItem53Click() { showModal(QStringLiteral("Tnyomtatasok")); }
void Tfomenu::MenuItem54Click() { showModal(QStringLiteral("Tnyomtatasok_fizetetlen")); }
// The period dialog runs first because the report takes its dates from it. If the report class
// yields no dialog, only the period dialog will have been shown.
void Tfomenu::runReport(const QString& className)
{
    // how the period dialog was closed is not looked at: the report uses what it holds
    showLongLived(QStringLiteral("Tdatumtolig"));
    showModal(className);
}

void Tfomenu::MenuItem48Click() { runReport(QStringLiteral("Tfpszamlaknyom")); }
void Tfomenu::MenuItem49Click() { runReport(QStringLiteral("Tfpszamlaknyom_teljdat")); }
void Tfomenu::MenuItem50Click() { runReport(QStringLiteral("Tfpszamlaknyom_kifizetetlen")); }
void Tfomenu::MenuItem12Click() { runReport(QStringLiteral("Tfpszamlaknyom_dev")); }
void Tfomenu::MenuItem45Click() { runReport(QStringLiteral("Tfpszamlaknyom_teljdat_dev")); }
void Tfomenu::MenuItem51Click() { runReport(QStringLiteral("Tfpszamlaknyom_kifizetetlen_dev")); }
void Tfomenu::MenuItem52Click() { runReport(QStringLiteral("Tfvevok_forgalma")); }
void Tfomenu::MenuItem44Click() { runReport(QStringLiteral("Tftermekek_forgalma")); }
void Tfomenu::MenuItem39Click() { showModal(QStringLiteral("Tnav_export")); }
void Tfomenu::MenuItem40Click() { showModal(QStringLiteral("Tfnav_ptgszlah_export")); }
// The unique_ptr frees the window again when this scope ends.
void Tfomenu::MenuItem41Click()
{
    // creating the window creates the work tables; no window opens
    std::unique_ptr<QWidget> none(shell::createWindow(QStringLiteral("Tfnav_ptgszlah_tablak"), this));
}
void Tfomenu::BitBtn3Click() { showModal(QStringLiteral("Tabout_bp")); }
void Tfomenu::SpeedButton_naploClick() { showModal(QStringLiteral("Tfnaplo")); }
void Tfomenu::Btn_online_utemezoClick() { showModal(QStringLiteral("Tnavonline_utemezo")); }
void Tfomenu::BitBtn_gyorsadatmentesClick() { Tfmentes::quickBackup(); }
void Tfomenu::MenuItem14Click() { showModal(QStringLiteral("Tfmentes")); }
void Tfomenu::MenuItem15Click()
{
    // a confirmed restore ends the program when its window closes
    if (Tfvisszatoltes::MenuItem15Click(this))
        close();
}

// A stack object, so the sounds window is freed as soon as exec() returns.
void Tfomenu::BitBtn5Click()
{
    Tfhang sounds(this);
    sounds.exec();
}

// If the settings window is unavailable, nothing else happens. Otherwise, however it was closed,
// the user is told to restart and the main window closes.
void Tfomenu::BitBtn2Click()
{
    if (!showModal(QStringLiteral("Tregisztracio1")))
        return;
    ui::Dialogs::message(QStringLiteral("Az esetleges változtatások érvényesítéséhez a programot ujra kell indítani."));
    close();
}

// The two flags are plain booleans, not a count, so pairs do not nest. An inner utemezo_start
// would clear the pause set by an outer utemezo_stop.
void Tfomenu::utemezo_stop()
{
    globals().send_semaphore = true;
    globals().silent_mode = false;
}

// Besides lifting the pause, it recounts the pending reports, so returning from a paused window
// may show the pending-reports message.
void Tfomenu::utemezo_start()
{
    globals().send_semaphore = false;
    globals().silent_mode = true;
    van_dolga_az_utemezonek();
}

// An invoice register: the scheduler pauses while it is open.
static void openInvoiceRegister(Tfomenu* self, const QString& className)
{
    // The inner block frees the register window before utemezo_start runs. The recount and its
    // possible message then come after the register has gone.
    self->utemezo_stop();
    {
        std::unique_ptr<QWidget> window(shell::createWindow(className, self));
        if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
            // If the dialog has a child dataset named Table1 that is already open (findChild also
            // searches grandchildren), it is moved to its last record. The register then opens on
            // the newest header.
            if (auto* headers = dialog->findChild<db::Dataset*>(QStringLiteral("Table1"));
                headers && headers->isOpen())
                headers->last();
            dialog->exec();
        }
    }
    self->utemezo_start();
}

void Tfomenu::Button5Click() { openInvoiceRegister(this, QStringLiteral("Teladasok")); }
void Tfomenu::BitBtn6Click() { openInvoiceRegister(this, QStringLiteral("Teladasok_deviza")); }

// Paused the same way as the invoice registers, so the connection test does not run while the
// scheduler sends.
void Tfomenu::BitBtn_onlinetesztClick()
{
    utemezo_stop();
    showModal(QStringLiteral("Tfnavonline_indy_user_test"));
    utemezo_start();
}

void Tfomenu::BitBtn4Click()
{
    utemezo_stop();
    showModal(QStringLiteral("TFnavonline_indy_diagnosztika"));
    utemezo_start();
}

// Decides from the row's result_kod and szamla_valid texts. It is a static function so it can be
// handed to setFilter as a plain function pointer.
bool Tfomenu::tonline_szamlakFilterRecord(const db::Dataset& row)
{
    return shell::reportPending(row.text(QStringLiteral("result_kod")), row.text(QStringLiteral("szamla_valid")));
}

// m_counting blocks reentry. Opening the table or showing the message can change activation, which
// comes back through FormActivate. The filter and the order are set again on every count, and the
// table is closed afterwards. For example, 3 pending rows give a message naming "3 Db."; 0 rows
// give no message.
void Tfomenu::van_dolga_az_utemezonek()
{
    if (m_counting)
        return;
    m_counting = true;
    int count = 0;
    try {
        tonline_szamlak->setFilter(&Tfomenu::tonline_szamlakFilterRecord);
        tonline_szamlak->setOrder(QStringLiteral("id"));
        tonline_szamlak->open();
        tonline_szamlak->refresh();
        count = tonline_szamlak->recordCount();
        tonline_szamlak->close();
    } catch (...) {
        m_counting = false;
        throw;
    }
    if (count >= 1) {
        ui::Dialogs::message(QStringLiteral("A program talált olyan nagy értékû számlát (") + QString::number(count)
                             + QStringLiteral(" Db.)\rmelynek beküldése kötelezõ az adóhatóság számára, és még nem fejezõdött be.\r\r"
                                              "Indítsa el a feladatütemezõ pontot és biztosítson idõt hogy az automata\r"
                                              "modul befejezhesse a beküldést."));
        // closing the message activates this window again: that activation is not a new one
        m_skipActivation = true;
    }
    m_counting = false;
}

// Skipped while a count is running. After a count that showed its message, exactly one activation
// is swallowed: the one caused by closing that message.
void Tfomenu::FormActivate()
{
    if (m_counting)
        return;
    if (m_skipActivation) {
        m_skipActivation = false;
        return;
    }
    van_dolga_az_utemezonek();
}

// The base handler runs first. A count happens only when the window has just become active and the
// database connection is open, so activations before the connection is opened count nothing.
void Tfomenu::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && db::Connection::isOpen())
        FormActivate();
}

// Reopening Table1 reads the stored AKTEV, not a cached row. The year must be an integer after
// trimming, or the change stops with a message and nothing is written. For example, "2023" becomes
// "2024", and each series gets a seed header with KOD "2024-00001" plus its long number built with
// the site code.
void Tfomenu::MenuItem55Click()
{
    if (!ui::Dialogs::ask(QStringLiteral("Valóban váltja az évet ?")))
        return;
    auto& g = globals();
    bool ok = false;
    db::Transaction transaction;
    Table1->close();
    Table1->open();
    const QString oldYear = Table1->text(QStringLiteral("AKTEV"));
    const int year = oldYear.trimmed().toInt(&ok);
    if (!ok) {
        Table1->close();
        ui::Dialogs::message(QStringLiteral("Az üzleti év (\"%1\") nem szám: az évváltás nem végezhető el.").arg(oldYear));
        return;
    }
    const QString newYear = QString::number(year + 1);
    Table1->edit();
    Table1->setValue(QStringLiteral("AKTEV"), newYear);
    Table1->post();
    Table1->close();
    // A seed header per series: the numbering of the new year continues from it.
    for (const shell::Series series : {shell::Series::Forint, shell::Series::Foreign}) {
        db::Dataset headers(shell::headerTable(series));
        headers.open();
        headers.append();
        headers.setValue(QStringLiteral("KOD"), newYear + QStringLiteral("-00001"));
        headers.setValue(QStringLiteral("kod_hosszu"),
                         shell::longInvoiceNumber(newYear + QStringLiteral("-00001"), series, g.site_code));
        headers.post();
        headers.close();
    }
    // The year row and both seed headers are committed together. The program-wide current year
    // changes only after that commit.
    transaction.commit();
    g.current_year = newYear;
    ui::Dialogs::message(QStringLiteral("A következő év megnyitása befejeződött."));
}

// Both register tables are emptied in one transaction. The commit comes before the refresh so that
// the long-lived customer and product windows reload the already emptied tables.
void Tfomenu::MenuItem35Click()
{
    if (!ui::Dialogs::ask(QStringLiteral(" Valóban tőrli a cikk és ügyféltörzset ?\n"
                                         "Ha ezt a pontot futtatja, véglegesen törlődnek az adatok.\n \n"
                                         "Csak akkor válassza a YES gombot, ha eddig csak TESZTADATOKKAL dolgozott.")))
        return;
    {
        db::Transaction transaction;
        db::Connection::exec(QStringLiteral("DELETE FROM cikktorzs;"));
        db::Connection::exec(QStringLiteral("DELETE FROM ugyfelek;"));
        transaction.commit();
    }
    for (const char* name : {"Tfugyfelek", "Tfforaktar"})
        shell::refreshInstance(QString::fromLatin1(name));
    ui::Dialogs::message(QStringLiteral("A törlés befejeződött."));
}

// Empties both invoice series with their item tables and the online report rows in one
// transaction, so the pending-report count drops to zero. It then runs the TFsorszamok_beallitasa
// dialog modally before the final message.
void Tfomenu::MenuItem18Click()
{
    if (!ui::Dialogs::ask(QStringLiteral(" Valóban törli a bizonylatokat ?\n"
                                         "Ha ezt a pontot futtatja, véglegesen törlődnek a bizonylatai.\n \n"
                                         "Csak akkor válassza a YES gombot, ha eddig csak TESZTADATOKKAL dolgozott.")))
        return;
    {
        db::Transaction transaction;
        for (const char* table : {"mszkifej", "mktet", "mszkifej_deviza", "mktet_deviza", "nav_online_szamlak"})
            db::Connection::exec(QStringLiteral("DELETE FROM %1;").arg(QString::fromLatin1(table)));
        transaction.commit();
    }
    TFsorszamok_beallitasa start(this);
    start.exec();
    ui::Dialogs::message(QStringLiteral("A törlés befejeződött."));
}

// Copies each customer's CIM into r_cimnev inside one transaction. The progress window shows each
// customer's NEV1 as it goes.
void Tfomenu::MenuItem24Click()
{
    if (!ui::Dialogs::ask(QStringLiteral(" Valóban valóban felülírja a A NAV export által megkövetelt\r"
                                         " cimnév adatmezőt a teljes cím adatmező tartalmával  ?")))
        return;
    dolgozom->show();
    db::Dataset customers(QStringLiteral("ugyfelek"));
    {
        db::Transaction transaction;
        customers.open();
        // first() and next() return false when there is no row, so an empty table skips the body.
        for (bool more = customers.first(); more; more = customers.next()) {
            dolgozom->step(customers.text(QStringLiteral("NEV1")));
            customers.edit();
            customers.setValue(QStringLiteral("r_cimnev"), customers.value(QStringLiteral("CIM")));
            customers.post();
        }
        customers.close();
        transaction.commit();
    }
    // The customer register lives for the whole run: it must not keep showing the old names.
    shell::refreshInstance(QStringLiteral("Tfugyfelek"));
    ui::Dialogs::message(QStringLiteral(" A címmezők feltöltése befejeződött."));
    dolgozom->hide();
}

void Tfomenu::updatePrinterPanel(int index, const QString& name)
{
    // The panel text is seven spaces, the index, a space and the name. For example, index 2 with
    // printer "HP" gives "       2 HP".
    ui->p_nyomtato->setText(QStringLiteral("       ") + QString::number(index) + QLatin1Char(' ') + name);
}

// The chosen index is kept only when the dialog returned one and it names a printer. Otherwise the
// old index stays. The panel is refreshed either way, with a placeholder when the name is empty.
void Tfomenu::Btn_nyomtatokivClick()
{
    auto& g = globals();
    const auto chosen = ui::Dialogs::choosePrinter(g.printer_index);
    if (chosen && !ui::printerName(*chosen).isEmpty())
        g.printer_index = *chosen;
    const QString name = ui::printerName(g.printer_index);
    updatePrinterPanel(g.printer_index, name.isEmpty() ? QStringLiteral("(nincs telepített nyomtató)") : name);
}

// The button's text shows what the next click will do. "Grafika (ki)" means the background is now
// on, so this click hides it. The choice is saved in logika5 and mirrored in the global background
// flag. Table1 is reopened so the freshly read row is the one edited.
void Tfomenu::btn_grafikaClick()
{
    auto& g = globals();
    Table1->close();
    Table1->open();
    Table1->edit();
    if (ui->btn_grafika->text() == QStringLiteral("Grafika (ki)")) {
        ui->btn_grafika->setText(QStringLiteral("Grafika (be)"));
        ui->Image12->hide();
        Table1->setValue(QStringLiteral("logika5"), false);
        g.background_on = false;
    } else {
        ui->btn_grafika->setText(QStringLiteral("Grafika (ki)"));
        ui->Image12->show();
        Table1->setValue(QStringLiteral("logika5"), true);
        g.background_on = true;
    }
    Table1->post();
    Table1->close();
}

// The index cycles from 0 to 9, with 9 wrapping to 0. It advances even when hatterkepN.jpg is
// missing or unreadable, so the old picture stays and the next double-click tries the next file.
void Tfomenu::Image12DblClick()
{
    auto& g = globals();
    g.background_index = g.background_index == 9 ? 0 : g.background_index + 1;
    const QString file = workFile(QStringLiteral("hatterkep%1.jpg").arg(g.background_index));
    if (QFile::exists(file)) {
        QPixmap picture(file);
        if (!picture.isNull())
            ui->Image12->setPixmap(picture);
    }
}

// Returning true consumes the double-click on Image12. All other events go to the base filter.
bool Tfomenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Image12 && event->type() == QEvent::MouseButtonDblClick) {
        Image12DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// close() goes through closeEvent, and closing the main window ends the program.
void Tfomenu::btn_vegeClick()
{
    close();
}

// The closing sound plays only when sounds are enabled. Then the about box is shown modally before
// the main window closes.
void Tfomenu::MenuItem23Click()
{
    if (globals().sounds_enabled)
        hang(QStringLiteral("vege"));
    showModal(QStringLiteral("Tabout_bp"));
    close();
}
