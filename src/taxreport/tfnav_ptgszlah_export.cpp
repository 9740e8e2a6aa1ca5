/*
 * A dialog that collects the issuer, mailing and cash-receiver data for the monthly cash-invoice
 * form and writes the form file for a chosen period. FormCreate fills the issuer fields from the
 * system row as plain text and binds the mailing and cash-receiver fields to their tables.
 * Btn_datumClick checks the period, stores pending edits, opens the output file, takes the form
 * data as it stands, refills the work table through beolvasas and writes formFile from the work
 * rows. openPtgszlahExport and createPtgszlahTables are the shell's entry points for opening the
 * dialog and creating its tables.
 */
#include "tfnav_ptgszlah_export.h"
#include "ui_tfnav_ptgszlah_export.h"

#include "exportrun.h"
#include "ptgszlahexport.h"

#include "db/bindings.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/tdolgozom.h"
#include "ui/dialogs.h"
#include "ui/savefile.h"
#include "ui/texts.h"

#include <QApplication>

using namespace taxreport;

Tfnav_ptgszlah_export::Tfnav_ptgszlah_export(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfnav_ptgszlah_export>())
{
    ui->setupUi(this);
    // The list holds twelve months plus an empty last item. The index goes to shell::chosenMonth,
    // which gives no period for the empty item.
    ui->honapok->addItems({QStringLiteral("01 Január"), QStringLiteral("02 Február"), QStringLiteral("03 Március"),
                           QStringLiteral("04 Április "), QStringLiteral("05 Május"), QStringLiteral("06 Június"),
                           QStringLiteral("07 Július"), QStringLiteral("08 Augusztus"), QStringLiteral("09 Szeptember"),
                           QStringLiteral("10 Október"), QStringLiteral("11 November"), QStringLiteral("12 December"),
                           QString()});
    // No month is selected at first, so the year-long period set by FormCreate stands until one is
    // chosen.
    ui->honapok->setCurrentIndex(-1);
    ui->fizmod->addItems({QStringLiteral("Nem érdekes"), QStringLiteral("Készpénz"), QStringLiteral("Átutalás")});
    // Index 1 is Készpénz, so cash payments are the default.
    ui->fizmod->setCurrentIndex(1);
    ui->Ed_xls_helye->setText(QStringLiteral("ptgszlah.xml"));
    connect(ui->honapok, &QComboBox::currentIndexChanged, this, [this](int index) { honapokChange(index); });
    connect(ui->Btn_datum, &QAbstractButton::clicked, this, [this] { Btn_datumClick(); });
    connect(ui->button1, &QAbstractButton::clicked, this, [this] { button1Click(); });
    // FormCreate runs after setup, so the year period it sets is the starting one.
    FormCreate();
}

Tfnav_ptgszlah_export::~Tfnav_ptgszlah_export() = default;

void Tfnav_ptgszlah_export::FormCreate()
{
    const auto& g = shell::globals();
    // __DATE__ appends this file's compile date to the title.
    setWindowTitle(windowTitle() + QStringLiteral(" (") + QStringLiteral(__DATE__) + QLatin1Char(')'));
    ui->edk_datum->setText(g.current_year + QStringLiteral(".01.01"));
    ui->edv_datum->setText(g.current_year + QStringLiteral(".12.31"));
    shell::applyFontSize(this);
    ui->ed_export_helye->setText(QStringLiteral("nav_export/"));

    // a missing table (the creation command not yet run) fails here with the database error
    tsystem = new db::Dataset(QStringLiteral("system"), this);
    tptgszla = new db::Dataset(QStringLiteral("system_ptgszla"), this);
    tpenzatv = new db::Dataset(QStringLiteral("system_penzatv"), this);
    tsystem->open();
    tptgszla->open();
    tpenzatv->open();
    // bizfej_work is only opened and then dropped, so a missing work table also fails here.
    db::Dataset(QStringLiteral("bizfej_work")).open();

    // the issuer block is read from the settings row and never written back
    const std::pair<QLineEdit*, const char*> seat[] = {
        {ui->TULAJDONOS, "TULAJDONOS"}, {ui->TULAJDON1, "TULAJDON1"}, {ui->IRSZAM, "IRSZAM"},
        {ui->VAROS, "VAROS"}, {ui->r_kerulet, "r_kerulet"}, {ui->r_cimnev, "r_cimnev"},
        {ui->r_jelleg, "r_jelleg"}, {ui->r_hazszam, "r_hazszam"}, {ui->r_epulet, "r_epulet"},
        {ui->r_lepcsohaz, "r_lepcsohaz"}, {ui->r_szint, "r_szint"}, {ui->r_ajto, "r_ajto"}};
    // The issuer fields are filled as text and not bound, so edits there apply only to the file
    // being written.
    for (const auto& [edit, column] : seat)
        edit->setText(tsystem->text(QLatin1String(column)));

    const std::pair<QWidget*, const char*> mailing[] = {
        {ui->lev_irszam, "irszam"}, {ui->lev_varos, "varos"}, {ui->lev_r_kerulet, "r_kerulet"},
        {ui->lev_r_cimnev, "r_cimnev"}, {ui->lev_r_jelleg, "r_jelleg"}, {ui->lev_r_hazszam, "r_hazszam"},
        {ui->lev_r_epulet, "r_epulet"}, {ui->lev_r_lepcsoha, "r_lepcsoha"}, {ui->lev_r_szint, "r_szint"},
        {ui->lev_r_ajto, "r_ajto"}, {ui->lev_ugyintezo, "ugyintezo"}, {ui->lev_telefon, "telefon"}};
    // These fields are bound to the current row of system_ptgszla, and their edits reach the table
    // through that dataset.
    for (const auto& [edit, column] : mailing)
        db::bind(edit, tptgszla, QLatin1String(column));
    ui->DBNavigator1->setDataset(tptgszla);

    const std::pair<QWidget*, const char*> cash[] = {
        {ui->penz_tulajdonos, "tulajdonos"}, {ui->penz_irszam, "irszam"}, {ui->penz_varos, "varos"},
        {ui->penz_r_kerulet, "r_kerulet"}, {ui->penz_r_cimnev, "r_cimnev"}, {ui->penz_r_jelleg, "r_jelleg"},
        {ui->penz_r_hazszam, "r_hazszam"}, {ui->penz_r_epulet, "r_epulet"}, {ui->penz_r_lepcsoha, "r_lepcsoha"},
        {ui->penz_r_szint, "r_szint"}, {ui->penz_r_ajto, "r_ajto"}};
    for (const auto& [edit, column] : cash)
        db::bind(edit, tpenzatv, QLatin1String(column));
    ui->DBNavigator2->setDataset(tpenzatv);
    m_cashGrid = new db::DatasetModel(tpenzatv, this);
    m_cashGrid->addColumn(QStringLiteral("tulajdonos"), QStringLiteral("Pénzátvevõ neve"), 380);
    m_cashGrid->attach(ui->DBGrid1);
}

void Tfnav_ptgszlah_export::honapokChange(int index)
{
    // the empty item leaves the period as it is
    const auto period = shell::chosenMonth(index);
    if (!period)
        return;
    ui->edk_datum->setText(ui::dateText(period->first));
    const QString end = ui::dateText(period->second);
    ui->edv_datum->setText(end);
    // For an end text yyyy.mm.dd the name is ptgszlahyyyymm.xml: left(4) takes the year, and
    // mid(5, 3) takes the month with the dot after it.
    ui->Ed_xls_helye->setText(QStringLiteral("ptgszlah") + end.left(4) + end.mid(5, 3) + QStringLiteral("xml"));
}

void Tfnav_ptgszlah_export::Btn_datumClick()
{
    // The click is ignored when ExportRun reports a run for this dialog.
    if (ExportRun::running(this))
        return;
    const QDate from = ui::parseDateText(ui->edk_datum->text());
    const QDate to = ui::parseDateText(ui->edv_datum->text());
    // Both ends must parse, and the end may equal the start but not precede it. The texts are then
    // rewritten in the date form that invoiceSelected compares as text.
    if (!from.isValid() || !to.isValid() || to < from) {
        ui::Dialogs::error(QStringLiteral("Hibás idõszak: %1 - %2").arg(ui->edk_datum->text(), ui->edv_datum->text()));
        return;
    }
    const QString start = ui::dateText(from);
    const QString end = ui::dateText(to);

    // pending edits of the address tables are what the user sees: save them first
    storeAddresses();

    const QString folder = ui->ed_export_helye->text();
    makeExportFolder(folder);           // one level; an existing folder stays
    const QString path = folder + ui->Ed_xls_helye->text();
    // The file is opened before the invoices are read, so an unwritable path fails before the work
    // table changes.
    ui::SaveFile file(path);
    if (!openExportFile(file)) {
        ui::Dialogs::error(file.failure(QStringLiteral("Az export fájl nem hozható létre: %1").arg(path)));
        return;
    }

    // what the form shows now is written, whatever is typed while the invoices are read
    ptgszlah::Taxpayer taxpayer;
    taxpayer.tulajdonos = ui->TULAJDONOS->text();
    taxpayer.tulajdon1 = ui->TULAJDON1->text();
    taxpayer.adoszam = tsystem->text(QStringLiteral("ADOSZAM"));
    taxpayer.seat = {ui->IRSZAM->text(), ui->VAROS->text(), ui->r_cimnev->text(), ui->r_jelleg->text(),
                     ui->r_hazszam->text(), ui->r_epulet->text(), ui->r_lepcsohaz->text(), ui->r_szint->text(),
                     ui->r_ajto->text()};
    auto address = [](db::Dataset* t) {
        return ptgszlah::Address{t->text(QStringLiteral("irszam")), t->text(QStringLiteral("varos")),
                                 t->text(QStringLiteral("r_cimnev")), t->text(QStringLiteral("r_jelleg")),
                                 t->text(QStringLiteral("r_hazszam")), t->text(QStringLiteral("r_epulet")),
                                 t->text(QStringLiteral("r_lepcsoha")), t->text(QStringLiteral("r_szint")),
                                 t->text(QStringLiteral("r_ajto"))};
    };
    const ptgszlah::Mailing mailing{address(tptgszla), tptgszla->text(QStringLiteral("ugyintezo")),
                                    tptgszla->text(QStringLiteral("telefon"))};
    const ptgszlah::CashPlace cash{tpenzatv->text(QStringLiteral("tulajdonos")), address(tpenzatv)};
    const auto filter = ptgszlah::paymentFilterFromChoice(ui->fizmod->currentText());

    {
        // ExportRun spans the reading and the writing of the data and is given the dialog's action
        // buttons and navigators. It ends before the file is committed.
        const ExportRun run(this, {ui->Btn_datum, ui->button1, ui->DBNavigator1, ui->DBNavigator2});
        try {
            if (dolgozom)
                dolgozom->show();
            ptgszlah::beolvasas(start, end, filter, [](const QString& caption) {
                if (dolgozom)
                    dolgozom->step(caption);
                // processEvents runs after each step, so the progress window and the dialog are
                // updated during the read.
                QApplication::processEvents();
            });
            if (dolgozom)
                dolgozom->hide();
        } catch (const db::Error& e) {
            if (dolgozom)
                dolgozom->hide();
            ui::Dialogs::error(e.message());
            return;
        }
        // workRows reads the table just refilled, so the file holds exactly the selected invoices,
        // in datumkod order.
        file.write(ptgszlah::formFile(taxpayer, mailing, cash, start, end, ptgszlah::workRows()));
    }
    // The file becomes final only at commit, and a failure here is reported with its path.
    if (!file.commit()) {
        ui::Dialogs::error(file.failure(QStringLiteral("Az export fájl nem írható: %1").arg(path)));
        return;
    }
    ui::Dialogs::message(QStringLiteral("Az PTGSZAH export file elkészült."));
}

void Tfnav_ptgszlah_export::button1Click()
{
    close();
}

void Tfnav_ptgszlah_export::storeAddresses()
{
    // Called both before an export and on closing, so the edits of both address tables are handled
    // on either path.
    tptgszla->checkBrowseMode();
    tpenzatv->checkBrowseMode();
}

// In a QDialog, close(), the window's close box and Escape all reach reject, so pending address
// edits are stored on each way out.
void Tfnav_ptgszlah_export::reject()
{
    storeAddresses();
    QDialog::reject();
}

Tfnav_ptgszlah_export* openPtgszlahExport(QWidget* parent)
{
    // The dialog is not built unless every table of the form exists, since FormCreate would fail
    // on a missing one.
    if (!ptgszlah::missingTables().isEmpty()) {
        ui::Dialogs::message(QStringLiteral("A PTGSZLAH adatszolgáltatás táblái még nem készültek el.\n"
                                            "Először futtassa a Special menü \"PTGSZLA adatbázis előállitása\" pontját."));
        return nullptr;
    }
    return new Tfnav_ptgszlah_export(parent);
}

// Returns false after showing the database error. The success message is skipped while a quick
// backup runs.
bool createPtgszlahTables()
{
    try {
        ptgszlah::createTables();
    } catch (const db::Error& e) {
        ui::Dialogs::error(e.message());
        return false;
    }
    if (!shell::globals().quick_backup_running)
        ui::Dialogs::message(QStringLiteral("Az adatbázis kiegészítés megtörtént."));
    return true;
}
