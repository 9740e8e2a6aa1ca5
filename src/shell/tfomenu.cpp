/*
 * Builds the main window and, through FormCreate, sets up the program's shared state. FormCreate
 * opens the database connection, seeds the settings row with demo data when the table is empty,
 * copies the settings into the globals, loads the pictures and the printer panel, adds missing
 * columns and sizes the logo panel. The constructor publishes itself as fomenu before any of this,
 * and a scope guard clears that pointer if a step throws. Closing the window runs the daily backup
 * check. Other helpers here play sounds, check a customer's address fields and pass invoice
 * submission on to the shell.
 */
#include "tfomenu.h"
#include "ui_tfomenu.h"

#include "backupscript.h"
#include "colours.h"
#include "globals.h"
#include "helpers.h"
#include "navonline.h"
#include "tfmentes.h"
#include "ui/dialogs.h"
#include "ui/printers.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScopeGuard>

Tfomenu* fomenu = nullptr;

const char* const Tfomenu::kDatabaseFile = "szamla_fp_5_0_0_2018_utf8.db";

using shell::globals;

namespace {

// The program's files sit in the current directory, so every work file is resolved against it.
QString workFile(const QString& name)
{
    return QDir::currentPath() + QLatin1Char('/') + name;
}

// A logo size in whole millimetres from the settings row: empty gives the default "20", a fraction
// left by older data is rounded. A size that cannot be used gives "20" too, and the user is told
// when the logo is printed.
QString logoSize(const QString& text, const QString& which)
{
    const QString kDefault = QStringLiteral("20");
    if (text.trimmed().isEmpty())
        return kDefault;
    if (const std::optional<int> mm = shell::storedLogoSize(text))
        return QString::number(*mm);
    // The warning appears only when the logo is printed at all; otherwise an unusable size falls
    // back to the default without a message.
    if (globals().print_logo)
        ui::Dialogs::message(QStringLiteral("A logó beállított %1 (\"%2\") nem egész milliméter 1 és %3 között: "
                                            "a számlára %4 mm-es méretben kerül. A Beállításokban javítható.")
                                 .arg(which, text.trimmed(), QString::number(shell::kLogoSizeMax), kDefault));
    return kDefault;
}

} // namespace

Tfomenu::Tfomenu(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::Tfomenu>())
{
    ui->setupUi(this);
    Table1 = new db::Dataset(QStringLiteral("system"), this);
    tptabla = new db::Dataset(QStringLiteral("ptabla"), this);
    tonline_szamlak = new db::Dataset(QStringLiteral("nav_online_szamlak"), this);
    dbsound = new db::Dataset(QStringLiteral("hang"), this);
    tszinek = new db::Dataset(QStringLiteral("szinek"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    tptabla->setObjectName(QStringLiteral("tptabla"));
    tonline_szamlak->setObjectName(QStringLiteral("tonline_szamlak"));
    dbsound->setObjectName(QStringLiteral("dbsound"));
    tszinek->setObjectName(QStringLiteral("tszinek"));
    // Set before the build steps, so code they call can already reach the main window through
    // fomenu.
    fomenu = this;
    // a start that fails leaves no pointer to a window that was never made
    auto unset = qScopeGuard([this] {
        if (fomenu == this)
            fomenu = nullptr;
    });
    buildMenu();
    // the picture area below a menu bar that holds its menus already
    setFixedSize(1000, 522 + menuBar()->sizeHint().height());
    bindCommands();
    createMessageStrip();
    FormCreate();
    // Reached only after every step has returned; dismissing the guard keeps fomenu pointing at
    // the finished window.
    unset.dismiss();
}

Tfomenu::~Tfomenu()
{
    if (fomenu == this)
        fomenu = nullptr;
}

void Tfomenu::ZConnection1BeforeConnect()
{
    // Opens the shared connection only once; a later call leaves an open connection alone.
    if (!db::Connection::isOpen())
        db::Connection::open(workFile(QString::fromLatin1(kDatabaseFile)));
}

void Tfomenu::FormCreate()
{
    auto& g = globals();
    g.font_size = 9;
    QFont f = font();
    f.setPointSize(g.font_size);
    setFont(f);

    ZConnection1BeforeConnect();
    Table1->open();
    // An empty system table gets one demo row, so the settings copied below find values; the row
    // is posted and the table closed, then reopened below.
    if (Table1->isEmpty()) {
        Table1->append();
        const QList<std::pair<const char*, QVariant>> demo = {
            {"AKTEV", QString::number(ui::Clock::today().year())},
            {"TULAJDONOS", QStringLiteral("Demó KFT ")},
            {"TULAJDON1", QStringLiteral("Bemutató ")},
            {"ADOSZAM", QStringLiteral("12345678-1-11")},
            {"euadoszam", QStringLiteral("HU12345678")},
            {"IRSZAM", QStringLiteral("9999")},
            {"VAROS", QStringLiteral("9999 Üveghegy")},
            {"CIM", QStringLiteral("seholsincs utca -3")},
            {"BANK", QStringLiteral("12345678-12345678-12345678")},
            {"ALAIRAS", QStringLiteral("Kiállította")},
            {"eubank", QStringLiteral("XX-12345678-12345678")},
            {"swiftkod", QStringLiteral("SW 99999999")},
            {"PELDANYSZ", 2},
            {"SZ_SZOVEG", QStringLiteral("Köszönjük hogy nálunk vásárolt.")},
            {"K_SZOVEG", QStringLiteral("A késedelmi kamat a jegybank alapkamat kétszerese. Ezt érvényesítjük.")},
            {"kellsound", true}, {"kelljelszo", true}, {"kellkeses", true}, {"kellszoveg", true},
            {"kelllogo", false}, {"leporello", false}, {"logika1", false}, {"logika2", false},
            {"logika3", false}, {"logika4", false}, {"logika5", false},
        };
        // Each pair is a column name and its value, and every column named must exist in the
        // system table.
        for (const auto& [column, value] : demo)
            Table1->setValue(QString::fromLatin1(column), value);
        Table1->post();
        Table1->close();
    }

    g.program_title = QStringLiteral("Számlázó program");
    g.program_version_text = shell::programVersion() + QStringLiteral(" Online");
    // Date and time texts follow one fixed format everywhere (ui/texts.h): "yyyy.MM.dd hh:mm:ss".

    Table1->open();
    // A year still empty, even in an existing row, is set to "2019" before the settings are
    // copied, so current_year is not empty after start.
    if (Table1->text(QStringLiteral("AKTEV")).isEmpty()) {
        Table1->edit();
        Table1->setValue(QStringLiteral("AKTEV"), QStringLiteral("2019"));
        Table1->post();
    }
    // copySettings reads the table's current row, so it has to run after the year has been filled
    // in.
    copySettings();
    shell::loadColours();

    if (g.sounds_enabled)
        hang(QStringLiteral("udv"));
    // The zero-VAT code is read from AKTHO and falls back to "AM" when that column is empty.
    if (g.zero_vat_code.isEmpty())
        g.zero_vat_code = QStringLiteral("AM");
    ui->labtulajdonos->setText(g.issuer_name + QLatin1Char(' ') + g.issuer_postcode_town + QLatin1Char(' ') + g.issuer_street);
    g.locate_partial_nocase = true;

    setWindowTitle(g.program_title + QStringLiteral(" ") + g.program_version_text);
    g.print_footer_line = g.program_title + QStringLiteral(" ") + g.program_version_text;

    g.quick_backup_running = false;
    loadPictures();
    g.background_index = 0;

    g.issuer_country_code = QStringLiteral("HU");
    g.issuer_country_name = QStringLiteral("Hungary");
    g.online_vat_threshold = 100000;
    g.online_reporting_start = QDate(2018, 7, 1);
    g.software_name = QStringLiteral("Qbk.mrv.dbfile3.gui.Unx");
    g.software_main_version = QStringLiteral("4.1.0");
    // Only the first 18 characters of the identifier are kept, with blanks trimmed.
    g.software_id = QStringLiteral("WEL90271664NT1SSQLITE3LOKXXXX").left(18).trimmed();
    g.silent_mode = false;
    g.internet_available = shell::internetnet_check();

    ui->Lfotelephely->setText(QStringLiteral("Telephely azonosító: ") + g.site_code);
    g.test_environment = !nav_kornyezet_eles();
    ui->Lonline_tesztuzem->setText(g.test_environment ? QStringLiteral("Online számla üzemmód:  TESZT")
                                                      : QStringLiteral("Online számla üzemmód:  ÉLES"));
    setPrinterPanel();
    // Runs on every start and adds the newer columns to an older database.
    ujmezokkesziteseClick();
    scaleLogoPanel();
    // a backup or restore that went on after the last run ended and failed
    shell::tellDetachedRunOutcome();
}

void Tfomenu::copySettings()
{
    auto& g = globals();
    const db::Dataset& t = *Table1;
    g.current_year = t.text(QStringLiteral("AKTEV"));
    g.zero_vat_code = t.text(QStringLiteral("AKTHO"));
    g.issuer_name = t.text(QStringLiteral("TULAJDONOS"));
    g.issuer_name2 = t.text(QStringLiteral("TULAJDON1"));
    g.issuer_tax_number = t.text(QStringLiteral("ADOSZAM"));
    g.issuer_postcode = t.text(QStringLiteral("IRSZAM"));
    // Built as the postcode, one blank, then the VAROS text as stored.
    g.issuer_postcode_town = t.text(QStringLiteral("IRSZAM")) + QLatin1Char(' ') + t.text(QStringLiteral("VAROS"));
    g.issuer_street = t.text(QStringLiteral("CIM"));
    g.issuer_bank_account = t.text(QStringLiteral("BANK"));
    g.issuer_foreign_bank_account = t.text(QStringLiteral("eubank"));
    g.print_logo = t.flag(QStringLiteral("kelllogo"));
    g.copy_count = int(t.integer(QStringLiteral("PELDANYSZ")));
    g.site_code = t.text(QStringLiteral("telephelykod"));
    g.password_required = t.flag(QStringLiteral("kelljelszo"));
    g.sounds_enabled = t.flag(QStringLiteral("kellsound"));
    g.print_remark = t.flag(QStringLiteral("kellszoveg"));
    g.invoice_remark_text = t.text(QStringLiteral("SZ_SZOVEG"));
    g.print_late_payment_text = t.flag(QStringLiteral("kellkeses"));
    g.late_payment_text = t.text(QStringLiteral("K_SZOVEG"));
    g.sheet_printing = t.flag(QStringLiteral("leporello"));
    g.barcode_reader_used = t.flag(QStringLiteral("logika2"));
    g.cash_rounding = t.flag(QStringLiteral("logika4"));
    g.background_on = t.flag(QStringLiteral("logika5"));
    g.small_taxpayer = t.flag(QStringLiteral("kisadozo"));
    g.sole_trader = t.flag(QStringLiteral("vallalkozo"));
    g.sole_trader_reg_number = t.text(QStringLiteral("nyilv_szam"));
    // The logo sizes are kept as raw text here; scaleLogoPanel later replaces them with checked
    // whole-millimetre values.
    g.logo_width_mm = t.text(QStringLiteral("BDENEV"));
    g.logo_height_mm = t.text(QStringLiteral("BDEUTVONAL"));
}

void Tfomenu::loadPictures()
{
    auto& g = globals();
    const QString logo = workFile(QStringLiteral("logo.jpg"));
    // The logo appears only when its file exists and logo printing is on; otherwise the label
    // keeps what the form gave it.
    if (QFile::exists(logo) && g.print_logo)
        ui->ugyfellogo->setPixmap(QPixmap(logo));

    const QString background = workFile(QStringLiteral("hatterkep0.jpg"));
    if (QFile::exists(background)) {
        if (g.background_on) {
            QPixmap picture(background);
            // A background file that does not load as a picture turns the background setting off
            // for this run, so the button then offers to switch it on.
            if (picture.isNull()) {
                ui->Image12->hide();
                g.background_on = false;
            } else {
                ui->Image12->setPixmap(picture);
            }
        } else {
            ui->Image12->hide();
        }
    }
    // The caption names the action the button would take: "(be)" while the background is off,
    // "(ki)" while it is on.
    if (!g.background_on) {
        ui->btn_grafika->setText(QStringLiteral("Grafika (be)"));
        ui->Image12->hide();
    } else {
        ui->btn_grafika->setText(QStringLiteral("Grafika (ki)"));
        ui->Image12->show();
    }
}

bool Tfomenu::nav_kornyezet_eles()
{
    return QFile::exists(workFile(QStringLiteral("online.conf")));
}

void Tfomenu::setPrinterPanel()
{
    auto& g = globals();
    // Printer index 0 is chosen at every start, whatever was used before.
    g.printer_index = 0;
    // the PDF file output is there when no printer is installed
    updatePrinterPanel(0, ui::printerName(0));
}

void Tfomenu::ujmezokkesziteseClick()
{
    static const char* const statements[] = {
        "ALTER TABLE mszkifej ADD COLUMN bank    VARCHAR(45);",
        "ALTER TABLE ugyfelek ADD COLUMN ertek   decimal(10,2);",
        "ALTER TABLE ugyfelek ADD COLUMN keszlet decimal(10,2);",
        "ALTER TABLE ugyfelek ADD COLUMN brutto_ertek decimal(10,2);",
    };
    for (const char* sql : statements) {
        try {
            // Each statement runs on its own, so a column that already exists does not stop the
            // others.
            db::Connection::exec(QString::fromLatin1(sql));
        } catch (const db::Error&) {
            // the column is there already
        }
    }
    // Clears the cached table layouts, so datasets opened later are read against the altered
    // tables.
    db::Connection::clearSchemaCache();
}

void Tfomenu::scaleLogoPanel()
{
    auto& g = globals();
    g.logo_width_mm = logoSize(g.logo_width_mm, QStringLiteral("szélessége"));
    g.logo_height_mm = logoSize(g.logo_height_mm, QStringLiteral("magassága"));
    // The panel height is kLogoPanelHeight divided by width/height. A 40 by 20 mm logo gives a
    // ratio of 2, so a panel constant of 100 would give 50 pixels, and the picture sits 2 pixels
    // inside each edge.
    const double ratio = g.logo_width_mm.toDouble() / g.logo_height_mm.toDouble();
    const int height = int(ui::roundHalfEven(kLogoPanelHeight / ratio, 0));
    ui->Pnl_ugyfellogo->resize(ui->Pnl_ugyfellogo->width(), height);
    ui->ugyfellogo->resize(ui->Pnl_ugyfellogo->width() - 4, height - 4);
}

void Tfomenu::hang(const QString& code)
{
    if (!globals().sounds_enabled)
        return;
    // A local dataset is opened for each sound, so no shared table is moved off its row.
    db::Dataset sounds(QStringLiteral("hang"));
    sounds.open();
    // An unknown sound code plays nothing and shows no message.
    if (!sounds.locateExact(QStringLiteral("KOD"), code))
        return;
    const QString file = workFile(sounds.text(QStringLiteral("HANGFILE")).trimmed());
    if (!ui::ProcessRunner::startDetached({QStringLiteral("hang.sh"), file, QStringLiteral(">"), QStringLiteral("hanghiba.txt")},
                                          QDir::currentPath()))
        ui::Dialogs::message(QStringLiteral("Hiba a hangfile lejátszásakor."));
}

void Tfomenu::nav_cim_ell(const db::Dataset& customer)
{
    // The check stops at the first empty field and shows the message once; it only warns and
    // cannot stop the caller.
    for (const char* column : {"IRSZAM", "VAROS", "CIM", "r_cimnev"}) {
        if (customer.text(QString::fromLatin1(column)).isEmpty()) {
            ui::Dialogs::message(QStringLiteral("Hiányos az ügyfél címadata.\r"
                                                "Kötelezően kitöltendő az irányítószám,a település neve és a cím.\r"
                                                "Ha másképp nem megy, a cimnév mezőnek tartalmaznia kell a teljes cím tartalmat.\r"
                                                "A NAV elfogadja, de kéri törekedjenek a korrekt bontásra."));
            return;
        }
    }
}

void Tfomenu::closeEvent(QCloseEvent* event)
{
    // The backup check runs before the window is accepted for closing; it does nothing when a
    // restore is pending or today's archive already exists.
    Tfmentes::dailyBackup();
    event->accept();
}

QString Tfomenu::nav_online_bekuldes(const QString& invoiceNumber, const QString& series, const QString& closingTime)
{
    // Forwards to the shell's implementation, so callers can reach it through the main window.
    return shell::nav_online_bekuldes(invoiceNumber, series, closingTime);
}
