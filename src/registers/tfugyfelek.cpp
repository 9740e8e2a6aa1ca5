/*
 * Builds the customer register window on the `ugyfelek` table. The constructor creates the dataset
 * and grid model and passes the grid, search and button wiring to RegisterWindow::initRegister. It
 * then binds the information memo, connects the buttons and menu items, registers itself in the
 * global fugyfelek and opens the table. New rows get a code from registers::nextCustomerCode,
 * computed over the whole table. Both new and edited rows go through runEntryDialog, which checks
 * edit_mode after the Tbevelaimp dialog closes to choose between cancel and post.
 */
#include "tfugyfelek.h"
#include "ui_tfugyfelek.h"

#include "codes.h"
#include "tbevelaimp.h"

#include "db/bindings.h"
#include "shell/helpers.h"
#include "shell/globals.h"
#include "ui/dialogs.h"

#include <QSet>
#include <QSqlQuery>

// Set by the constructor; the destructor clears it only while it still points at that window.
Tfugyfelek* fugyfelek = nullptr;

const QString Tfugyfelek::kDeleteQuestion = QStringLiteral(" Valóban akarja törölni az adatsort ?");

Tfugyfelek::Tfugyfelek(QWidget* parent)
    : RegisterWindow(parent), ui(std::make_unique<Ui::Tfugyfelek>())
{
    ui->setupUi(this);
    Table1 = new db::Dataset(QStringLiteral("ugyfelek"), this);
    Table1->setObjectName(QStringLiteral("Table1"));

    auto* model = new db::DatasetModel(Table1, this);
    model->setObjectName(QStringLiteral("Datasource1"));
    // Column order and pixel widths of the grid. KOD and NEV1 are also given below as the
    // register's code and name columns.
    model->addColumn(QStringLiteral("KOD"), QStringLiteral("Sorszáma"), 78);
    model->addColumn(QStringLiteral("NEV1"), QStringLiteral("Megnevezése"), 240);
    model->addColumn(QStringLiteral("IRSZAM"), QStringLiteral("Irsz."), 45);
    model->addColumn(QStringLiteral("VAROS"), QStringLiteral("Település"), 120);
    model->addColumn(QStringLiteral("CIM"), QStringLiteral("Cím"), 190);
    model->addColumn(QStringLiteral("FIZMOD"), QStringLiteral("Fizmód"), 80);
    model->addColumn(QStringLiteral("ATUT_HAT"), QStringLiteral("N"), 35);
    model->addColumn(QStringLiteral("KEDVEZMENY"), QStringLiteral("K%"), 35);

    Setup setup;
    setup.grid = ui->DBGrid1;
    setup.betuk = ui->betuk;
    setup.exit = ui->button2;
    setup.cancel = ui->button3;
    setup.codeColumn = QStringLiteral("KOD");
    setup.nameColumn = QStringLiteral("NEV1");
    setup.deleteQuestion = kDeleteQuestion;
    setup.positionsOnPreset = true;
    initRegister(setup, model);
    initFilter(ui->mszuro, ui->msturomezonev);
    db::bind(ui->DBMemo1, Table1, QStringLiteral("INFORMACIO"));

    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfugyfelek::BitBtn1Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &Tfugyfelek::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &Tfugyfelek::BitBtn4Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tfugyfelek::BitBtn2Click);
    connect(ui->SpeedButton_sorszam, &QPushButton::clicked, this, &Tfugyfelek::sortByCode);
    connect(ui->SpeedButton_nev, &QPushButton::clicked, this, &Tfugyfelek::sortByName);
    // The menu items reuse the button handlers, so each action behaves the same from either place.
    connect(ui->MenuItem1, &QAction::triggered, this, &Tfugyfelek::BitBtn1Click);
    connect(ui->MenuItem2, &QAction::triggered, this, &Tfugyfelek::BitBtn3Click);
    connect(ui->MenuItem3, &QAction::triggered, this, &Tfugyfelek::BitBtn4Click);
    connect(ui->MenuItem4, &QAction::triggered, this, &Tfugyfelek::BitBtn2Click);
    connect(ui->MenuItem5, &QAction::triggered, this, &Tfugyfelek::Button2Click);
    connect(ui->MenuItem6, &QAction::triggered, this, &Tfugyfelek::Button3Click);

    fugyfelek = this;
    FormCreate();
}

Tfugyfelek::~Tfugyfelek()
{
    // The guard keeps a newer instance's pointer from being cleared.
    if (fugyfelek == this)
        fugyfelek = nullptr;
}

void Tfugyfelek::FormCreate()
{
    shell::applyFontSize(this);
    Table1->open();
    clearSearch();
    // mode 2, then the "Sorszám" button is selected: its click orders by code and sets mode 1
    sort_mode = 2;
    ui->SpeedButton_sorszam->setChecked(true);
    sortByCode();
}

void Tfugyfelek::runEntryDialog()
{
    {
        // The dialog is destroyed at the end of this block, before edit_mode is read.
        Tbevelaimp dialog(this);
        dialog.exec();
    }
    // An edit_mode equal to kCancelMarker after the dialog means cancel. Any other value,
    // including the INS or MOD set by the caller, posts the row.
    if (edit_mode == kCancelMarker) {
        Table1->cancel();
    } else {
        Table1->post();
        // the stored row takes its place in the order
        m_search->refreshKeepingIndex();
    }
    // The sort mode is reapplied in both branches, so a cancelled entry also restores the
    // ordering.
    m_search->applySortMode(sort_mode);
}

void Tfugyfelek::BitBtn1Click()
{
    edit_mode = QStringLiteral("INS");
    // The greatest code in code order and the codes taken, from the whole table (a filter on the
    // view does not hide a taken code); a taken code moves on to the next free one.
    QSqlQuery greatestQuery = db::Connection::query(QStringLiteral("SELECT KOD FROM ugyfelek ORDER BY KOD DESC, rowid DESC LIMIT 1"));
    // An empty table gives an empty greatest code, and nextCustomerCode starts from that.
    const QString greatest = greatestQuery.next() ? greatestQuery.value(0).toString() : QString();
    QSet<QString> taken;
    // Every code is loaded into a set, so each candidate the lambda checks costs one hash lookup.
    QSqlQuery codes = db::Connection::query(QStringLiteral("SELECT KOD FROM ugyfelek"));
    while (codes.next())
        taken.insert(codes.value(0).toString());
    const QString code = registers::nextCustomerCode(greatest, [&taken](const QString& c) { return taken.contains(c); });

    // The row is appended and given its code before the dialog opens, so the dialog starts on a
    // row that already holds the code.
    Table1->append();
    Table1->setValue(QStringLiteral("KOD"), code);
    runEntryDialog();
}

void Tfugyfelek::BitBtn3Click()
{
    // An empty table has no row to edit, so nothing happens.
    if (Table1->isEmpty())
        return;
    edit_mode = QStringLiteral("MOD");
    Table1->edit();
    runEntryDialog();
}

void Tfugyfelek::BitBtn2Click()
{
    ui::Dialogs::message(QStringLiteral("Fejlesztés alatt."));
}
