#include "titjsztj.h"
#include "ui_titjsztj.h"

#include "db/bindings.h"
#include "db/navigator.h"

Titjsztj* itjsztj = nullptr;

const QString Titjsztj::kDeleteQuestion = QStringLiteral(" Valóban akarja törölni az adatsort ?");

Titjsztj::Titjsztj(QWidget* parent)
    : RegisterWindow(parent), ui(std::make_unique<Ui::Titjsztj>())
{
    ui->setupUi(this);
    Table1 = new db::Dataset(QStringLiteral("itjsztj"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    auto* model = new db::DatasetModel(Table1, this);
    model->setObjectName(QStringLiteral("Datasource1"));
    model->addColumn(QStringLiteral("KOD"), QStringLiteral("Azonosító"), 130);
    model->addColumn(QStringLiteral("NEV"), QStringLiteral("Megnevezése"), 300);

    Setup setup;
    setup.grid = ui->DBGrid1;
    setup.betuk = ui->betuk;
    setup.exit = ui->button1;
    setup.cancel = ui->button2;
    setup.codeColumn = QStringLiteral("KOD");
    setup.nameColumn = QStringLiteral("NEV");
    setup.deleteQuestion = kDeleteQuestion;
    setup.positionsOnPreset = false;    // a preset search text does not move the list
    initRegister(setup, model);

    db::bind(ui->DBE_kod, Table1, QStringLiteral("KOD"));
    db::bind(ui->DBE_nev, Table1, QStringLiteral("NEV"));
    db::bind(ui->DBMemo1, Table1, QStringLiteral("INFORMACIO"));
    ui->DBNavigator2->setDataset(Table1);
    ui->DBNavigator2->setVisibleButtons(db::Navigator::Post | db::Navigator::Cancel);
    // the cancel marker comes only from Esc in the grid
    ui->button2->setVisible(false);

    connect(ui->BitBtn1, &QPushButton::clicked, this, &Titjsztj::BitBtn1Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &Titjsztj::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &Titjsztj::BitBtn4Click);
    connect(ui->SpeedButton_sorszam, &QPushButton::clicked, this, &Titjsztj::sortByCode);
    connect(ui->SpeedButton_nev, &QPushButton::clicked, this, &Titjsztj::sortByName);
    connect(ui->button22, &QPushButton::clicked, this, &Titjsztj::button22Click);
    // The printed list "vtszlista.lrf" comes with the report engine (printing work): until then
    // its button stays disabled.
    ui->button22->setEnabled(bool(registers::classificationListPrinter()));

    itjsztj = this;
    FormCreate();
}

Titjsztj::~Titjsztj()
{
    if (itjsztj == this)
        itjsztj = nullptr;
}

void Titjsztj::FormCreate()
{
    Table1->open();
    clearSearch();
    sort_mode = 1;
    ui->SpeedButton_sorszam->setChecked(true);
}

void Titjsztj::BitBtn1Click()
{
    Table1->append();
    ui->DBE_kod->setFocus();
}

void Titjsztj::BitBtn3Click()
{
    if (Table1->isEmpty())
        return;
    Table1->edit();
    ui->DBE_kod->setFocus();
}

void Titjsztj::button22Click()
{
    if (const auto& print = registers::classificationListPrinter())
        print(*Table1, this);
}
