/*
 * Exports the invoices of one series whose date or invoice number falls in a range into an audit
 * file. Leaving the series box switches the header and item tables and the file name. runExport
 * gathers the matching header rowids, writes the file through AuditFile into a SaveFile and
 * commits it only when the whole file was written. ExportRun blocks a second run while one is
 * going, and any error cancels the file so the previous one stays.
 */
#include "tnav_export.h"
#include "ui_tnav_export.h"

#include "auditexport.h"
#include "exportrun.h"

#include "db/connection.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/numbering.h"
#include "ui/dialogs.h"
#include "ui/savefile.h"
#include "ui/texts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlQuery>

namespace {

// code is matched against the three letters after the "/" in the series box. header and items name
// that series' header and item tables.
struct SeriesTables {
    const char* code;
    const char* header;
    const char* items;
};

// The series box is filled with BSZ and DEV only. The FAD and ESZ rows match only text typed into
// the box.
constexpr SeriesTables kSeriesTables[] = {
    {"BSZ", "mszkifej", "mktet"},
    {"DEV", "mszkifej_deviza", "mktet_deviza"},
    {"FAD", "mszkifej_fafa", "mktet_fafa"},
    {"ESZ", "elolegfej", "elolegtet"},
};

// The date text compared against the range: a date without a value is day zero.
QString rangeDateText(const QDate& date)
{
    // An invalid date is replaced by a fixed day before ui::dateText formats it, so such a row is
    // compared as that day rather than as an empty text.
    return ui::dateText(date.isValid() ? date : QDate(1899, 12, 30));
}

} // namespace

Tnav_export::Tnav_export(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tnav_export>())
{
    ui->setupUi(this);
    // Thirteen items. Index 12 is the empty item, which honapokChange treats as "no month".
    ui->honapok->addItems({QStringLiteral("01 Január"), QStringLiteral("02 Február"), QStringLiteral("03 Március"),
                           QStringLiteral("04 Április "), QStringLiteral("05 Május"), QStringLiteral("06 Junius"),
                           QStringLiteral("07 Julius"), QStringLiteral("08 Augusztus"), QStringLiteral("09 Szeptember"),
                           QStringLiteral("10 Oktober"), QStringLiteral("11 November"), QStringLiteral("12 December"),
                           QString()});
    // No month is chosen at first. This is set before the change signal is connected, so the year
    // range from FormCreate is not overwritten.
    ui->honapok->setCurrentIndex(-1);
    ui->c_szamlatipus->addItems({QStringLiteral("/BSZ Belföldi számla"), QStringLiteral("/DEV Devizás számla")});
    // The BSZ line is shown, but m_series stays empty until the box is left; runExport then uses
    // "BSZ".
    ui->c_szamlatipus->setCurrentIndex(0);
    ui->edk_sorszam->setText(QStringLiteral("2016-00001"));
    ui->edv_sorszam->setText(QStringLiteral("2016-00010"));
    ui->Ed_xml_helye->setText(QStringLiteral("nav_export_BSZ.xml"));

    // Both the box and its line edit get the filter, because either one can hold the focus.
    ui->c_szamlatipus->installEventFilter(this);
    if (ui->c_szamlatipus->lineEdit())
        ui->c_szamlatipus->lineEdit()->installEventFilter(this);
    ui->DirectoryEdit1->installEventFilter(this);
    // Return copies the folder into the export location without creating it; a mouse press creates
    // it.
    connect(ui->DirectoryEdit1, &QLineEdit::returnPressed, this, [this] { DirectoryEdit1KeyPress(Qt::Key_Return); });
    connect(ui->DirectoryEdit1_tallozas, &QAbstractButton::clicked, this, [this] { DirectoryEdit1BrowseClick(); });
    connect(ui->honapok, &QComboBox::currentIndexChanged, this, [this](int index) { honapokChange(index); });
    connect(ui->Btn_datum, &QAbstractButton::clicked, this, [this] { Btn_datumClick(); });
    connect(ui->Btn_sorszam, &QAbstractButton::clicked, this, [this] { Btn_sorszamClick(); });
    connect(ui->btn_vege, &QAbstractButton::clicked, this, [this] { btn_vegeClick(); });
    FormCreate();
}

Tnav_export::~Tnav_export() = default;

void Tnav_export::FormCreate()
{
    const auto& g = shell::globals();
    // The default range is the whole current year, from January 1 to December 31.
    ui->edk_datum->setText(g.current_year + QStringLiteral(".01.01"));
    ui->edv_datum->setText(g.current_year + QStringLiteral(".12.31"));
    shell::applyFontSize(this);
    m_smallTaxpayer = g.small_taxpayer;
    m_soleTrader = g.sole_trader;
    // The day the window opened. It is passed to every AuditFile made while the window is open.
    m_openedOn = ui::Clock::today();

    // The BSZ tables are the starting pair, matching the BSZ line shown in the box.
    openInvoiceTables(QStringLiteral("mszkifej"), QStringLiteral("mktet"));

    ui->DirectoryEdit1->setText(QStringLiteral("nav_export"));
    ui->ed_export_helye->setText(QStringLiteral("nav_export/"));
    // With the defaults the export path becomes "nav_export/nav_export_BSZ.xml".
    formExportPath();
}

// Switches to the header and item tables of a series; the tables in use stay when one is missing.
void Tnav_export::openInvoiceTables(const QString& headerTable, const QString& itemTable)
{
    // Both tables are checked before either member changes, so a missing second table leaves the
    // old pair in place too.
    db::Connection::tableInfo(headerTable);     // throws when the table does not exist
    db::Connection::tableInfo(itemTable);
    m_headerTable = headerTable;
    m_itemTable = itemTable;
}

void Tnav_export::formExportPath()
{
    // The folder text is used as it stands; the click and Return handlers give it the trailing
    // "/".
    m_exportPath = ui->ed_export_helye->text() + ui->Ed_xml_helye->text();
}

bool Tnav_export::eventFilter(QObject* watched, QEvent* event)
{
    // A focus loss caused by the box's own drop-down list popping up does not count as leaving the
    // box.
    if (event->type() == QEvent::FocusOut
        && (watched == ui->c_szamlatipus || watched == ui->c_szamlatipus->lineEdit())
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // the box and its line edit both lose the focus: the box is left once
        QWidget* now = QApplication::focusWidget();
        // When the focus goes nowhere, now is null and isAncestorOf is false, so that also counts
        // as leaving. m_leavingBox makes the second FocusOut, from the box or from its line edit,
        // a no-op until the focus comes back.
        if (now != ui->c_szamlatipus && !ui->c_szamlatipus->isAncestorOf(now) && !m_leavingBox) {
            m_leavingBox = true;
            c_szamlatipusExit();
        }
    }
    if (event->type() == QEvent::FocusIn && (watched == ui->c_szamlatipus || watched == ui->c_szamlatipus->lineEdit()))
        m_leavingBox = false;
    // A mouse press on the folder edit also copies its text into the export location and creates
    // the folder.
    if (watched == ui->DirectoryEdit1 && event->type() == QEvent::MouseButtonPress)
        DirectoryEdit1Click();
    // Events are only watched, never consumed: the base filter decides.
    return QDialog::eventFilter(watched, event);
}

void Tnav_export::c_szamlatipusExit()
{
    // The series, the file name and the tables are all left as they are while an export runs.
    if (taxreport::ExportRun::running(this))
        return;                         // the tables of a running export stay
    const QString previousSeries = m_series;
    const QString previousFile = ui->Ed_xml_helye->text();
    // "/DEV Devizás számla" gives "DEV".
    m_series = ui->c_szamlatipus->currentText().mid(1, 3);
    ui->Ed_xml_helye->setText(QStringLiteral("nav_export_") + m_series + QStringLiteral(".xml"));
    formExportPath();
    // The folder is created on every series change, before the tables are checked.
    taxreport::makeExportFolder(ui->ed_export_helye->text());
    // A code with no row here keeps the current tables, while the series and file name already
    // changed above.
    for (const SeriesTables& s : kSeriesTables) {
        if (m_series != QLatin1String(s.code))
            continue;
        try {
            openInvoiceTables(QLatin1String(s.header), QLatin1String(s.items));
        } catch (const db::Error& e) {
            // a series whose tables are missing must not be written with the tables of another one
            m_series = previousSeries;
            ui->Ed_xml_helye->setText(previousFile);
            formExportPath();
            ui::Dialogs::error(e.message());
        }
        return;
    }
}

void Tnav_export::DirectoryEdit1Click()
{
    ui->ed_export_helye->setText(ui->DirectoryEdit1->text() + QLatin1Char('/'));
    taxreport::makeExportFolder(ui->ed_export_helye->text());
}

void Tnav_export::DirectoryEdit1KeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ui->ed_export_helye->setText(ui->DirectoryEdit1->text() + QLatin1Char('/'));
}

void Tnav_export::DirectoryEdit1BrowseClick()
{
    // Label7's text is the dialog caption. A cancelled choice returns an empty string, which
    // leaves the edit unchanged.
    const QString folder = ui::Dialogs::chooseFolder(ui->Label7->text(), ui->DirectoryEdit1->text());
    if (!folder.isEmpty())
        ui->DirectoryEdit1->setText(folder);
}

void Tnav_export::honapokChange(int index)
{
    // the empty item leaves the range as it is
    const auto period = shell::chosenMonth(index);
    if (!period)
        return;
    ui->edk_datum->setText(ui::dateText(period->first));
    ui->edv_datum->setText(ui::dateText(period->second));
}

void Tnav_export::Btn_datumClick()
{
    runExport(QStringLiteral("datum"));
}

void Tnav_export::Btn_sorszamClick()
{
    runExport(QStringLiteral("sorszam"));
}

void Tnav_export::btn_vegeClick()
{
    close();
}

int Tnav_export::szamoldmeg()
{
    // The count is the number of rowids gathered by the last selection.
    m_invoiceCount = int(m_selected.size());
    return m_invoiceCount;
}

void Tnav_export::runExport(const QString& mode)
{
    // A second click while an export is running is ignored, since processEvents in the loop lets
    // clicks through.
    if (taxreport::ExportRun::running(this))
        return;
    taxreport::makeExportFolder(ui->ed_export_helye->text());
    formExportPath();
    // the new file replaces the old one only when it has been written whole
    ui::SaveFile file(m_exportPath);
    if (!taxreport::openExportFile(file)) {
        ui::Dialogs::error(file.failure(QStringLiteral("Az export fájl nem hozható létre: %1").arg(m_exportPath)));
        return;
    }
    m_mode = mode;
    // For the life of the run, these three buttons are handed to ExportRun, and running() reports
    // the window as busy.
    const taxreport::ExportRun run(this, {ui->Btn_datum, ui->Btn_sorszam, ui->btn_vege});
    // Runs on every exit, a thrown error included: the progress bar goes back to zero and the
    // selection is emptied.
    const auto finish = qScopeGuard([this] {
        ui->ProgressBar1->setValue(0);
        m_selected.clear();
    });

    try {
        const QString header = db::Connection::quoted(m_headerTable);
        const QString items = db::Connection::quoted(m_itemTable);
        // the selection, in the order the table returns its rows; compared as texts
        const bool byDate = mode == QLatin1String("datum");
        const QString from = byDate ? ui->edk_datum->text() : ui->edk_sorszam->text();
        const QString to = byDate ? ui->edv_datum->text() : ui->edv_sorszam->text();
        taxreport::AuditFile::Bound first, last;
        {
            QSqlQuery q = db::Connection::query(
                QStringLiteral("SELECT rowid, KOD, DATUM, kod_hosszu, AVKOD FROM %1 ORDER BY rowid").arg(header));
            const taxreport::QueryColumns columns;
            while (q.next()) {
                const taxreport::QueryRow row(q.record(), &columns);
                const QDate date = row.date("DATUM");
                // Rows that isUnfilledSeed flags are never exported.
                if (shell::isUnfilledSeed(date, row.text("AVKOD")))
                    continue;
                const QString key = byDate ? rangeDateText(date) : row.text("KOD");
                // Plain text comparison, inclusive at both ends. With the range "2016-00001" to
                // "2016-00010", "2016-00005" is kept and "2016-00011" is dropped. The texts must
                // share one layout for this to follow the real order.
                if (key.compare(from, Qt::CaseSensitive) < 0 || key.compare(to, Qt::CaseSensitive) > 0)
                    continue;
                // last is updated for every kept row, first only for the first one, so they bound
                // the selection in rowid order.
                last = {date, row.text("kod_hosszu")};
                if (m_selected.isEmpty())
                    first = last;
                m_selected.append(q.value(0).toLongLong());
            }
        }
        szamoldmeg();
        // Cancelling leaves the previous file in place and writes nothing.
        if (m_invoiceCount == 0) {
            // nothing to report: no file, the old one stays
            file.cancelWriting();
            ui::Dialogs::message(QStringLiteral("Nincs egyetlen számla sem ami megfelene a paramétereknek"));
            return;
        }

        const shell::Globals& g = shell::globals();
        // A series never chosen in the box is written as "BSZ", the tables opened by FormCreate.
        taxreport::AuditFile audit(&file, {m_series.isEmpty() ? QStringLiteral("BSZ") : m_series, m_openedOn,
                                           m_smallTaxpayer, m_soleTrader, g.sole_trader_reg_number});
        // The header gets the count and bounds taken from the selection, before any invoice is
        // written.
        audit.fej_export(m_invoiceCount, first, last);

        taxreport::PreparedQuery settings(QStringLiteral("SELECT * FROM system ORDER BY rowid LIMIT 1"));
        // The first row of system, or an empty row when the table has none.
        const taxreport::QueryRow system = settings.run({}).next() ? settings.row() : taxreport::QueryRow();
        // only the columns the file is written from
        taxreport::PreparedQuery headers(QStringLiteral("SELECT KOD, AVKOD, AVNEV1, AVNEV2, kod_hosszu, STORNO, DATUM, TELJ_DAT, FIZ_HAT, "
                                      "FIZMOD, ARFOLYAM FROM %1 WHERE rowid = ?")
                           .arg(header));
        taxreport::PreparedQuery itemsOf(QStringLiteral("SELECT NEV, KESZLET, MEGYSEG, EGYSEGAR, AFA FROM %1 WHERE KOD = ? ORDER BY rowid").arg(items));
        taxreport::PreparedQuery customers(QStringLiteral("SELECT KOD, ADOSZAM, NEV1, NEV2, IRSZAM, VAROS, r_kerulet, r_cimnev, r_jelleg, "
                                        "r_hazszam, r_epulet, r_lepcsohaz, r_szint, r_ajto FROM ugyfelek WHERE KOD = ? "
                                        "ORDER BY rowid LIMIT 1"));
        m_progress = 0;
        // Each invoice is read again by rowid, with only the columns the file uses.
        for (const qint64 rowId : std::as_const(m_selected)) {
            QSqlQuery& h = headers.run({rowId});
            if (!h.next())
                continue;               // deleted meanwhile
            const taxreport::QueryRow invoice = headers.row();
            // The customer is looked up by the invoice's AVKOD. When none is found, szamlafej gets
            // nullptr and the error text falls back to the names stored on the invoice.
            const bool found = customers.run({invoice.text("AVKOD")}).next();
            const taxreport::QueryRow customer = found ? customers.row() : taxreport::QueryRow();
            try {
                audit.szamlafej(invoice, system, found ? &customer : nullptr);
                // Percentage done before this invoice: 3 of 12 gives 25. processEvents keeps the
                // window painting during the loop.
                ui->ProgressBar1->setValue(m_progress * 100 / m_invoiceCount);
                QApplication::processEvents();
                // The items are read by invoice code in rowid order.
                QSqlQuery& i = itemsOf.run({invoice.text("KOD")});
                while (i.next())
                    audit.szamlatetelek(itemsOf.row());
                audit.szamlafejpenzugy(invoice);
            } catch (const taxreport::AuditFile::BadData& bad) {
                // a file the authority would refuse is not written at all
                file.cancelWriting();
                // The long number is shown when it is filled, otherwise the short code.
                const QString number = invoice.text("kod_hosszu").isEmpty() ? invoice.text("KOD") : invoice.text("kod_hosszu");
                const QString name = found ? customer.text("NEV1").trimmed() + QLatin1Char(' ') + customer.text("NEV2").trimmed()
                                           : invoice.text("AVNEV1").trimmed() + QLatin1Char(' ') + invoice.text("AVNEV2").trimmed();
                ui::Dialogs::message(QStringLiteral("Az export file nem készült el: a(z) %1 számla adatai nem felelnek meg "
                                                    "az adóhatóság előírásainak.\nVevő: %2\n%3")
                                         .arg(number, (invoice.text("AVKOD") + QLatin1Char(' ') + name.trimmed()).trimmed(),
                                              bad.problem));
                // The scope guard still resets the progress bar and the selection on this return.
                return;
            }
            ++m_progress;
        }
        // Closes the audit file's content. Only after this does the commit below put the file in
        // place.
        audit.finish();
    } catch (const db::Error& e) {
        // A database error at any step cancels the file, so the old one stays.
        file.cancelWriting();
        ui::Dialogs::error(e.message());
        return;
    }
    // Commit replaces the old file with the new one; its failure is reported with the path.
    if (!file.commit()) {
        ui::Dialogs::error(file.failure(QStringLiteral("Az export fájl nem írható: %1").arg(m_exportPath)));
        return;
    }
    ui::Dialogs::message(QStringLiteral("Az export file elkészült."));
}
