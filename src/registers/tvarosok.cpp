#include "tvarosok.h"
#include "ui_tvarosok.h"

#include "db/bindings.h"
#include "db/navigator.h"

#include <QScreen>

Tvarosok* varosok = nullptr;

const QString Tvarosok::kDeleteQuestion = QStringLiteral(" Valóban akarja törölni az adatsort ?");

Tvarosok::Tvarosok(QWidget* parent)
    : RegisterWindow(parent), ui(std::make_unique<Ui::Tvarosok>())
{
    ui->setupUi(this);
    Table1 = new db::Dataset(QStringLiteral("varosok"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    auto* model = new db::DatasetModel(Table1, this);
    model->setObjectName(QStringLiteral("Datasource1"));
    model->addColumn(QStringLiteral("KOD"), QStringLiteral("Irszám"), 80);
    model->addColumn(QStringLiteral("NEV"), QStringLiteral("Település neve"), 330);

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

    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tvarosok::BitBtn1Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &Tvarosok::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &Tvarosok::BitBtn4Click);
    connect(ui->SpeedButton_sorszam, &QPushButton::clicked, this, &Tvarosok::sortByCode);
    connect(ui->SpeedButton_nev, &QPushButton::clicked, this, &Tvarosok::sortByName);
    // Enter in the postcode edit moves to the town name
    connect(ui->DBE_kod, &QLineEdit::returnPressed, this, [this] { ui->DBE_nev->setFocus(); });

    varosok = this;
    FormCreate();
}

Tvarosok::~Tvarosok()
{
    if (varosok == this)
        varosok = nullptr;
}

void Tvarosok::FormCreate()
{
    Table1->open();
    clearSearch();
    sort_mode = 1;
    ui->SpeedButton_sorszam->setChecked(true);
    // centred on the desktop
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void Tvarosok::BitBtn1Click()
{
    Table1->append();
    ui->DBE_kod->setFocus();
}

void Tvarosok::BitBtn3Click()
{
    if (Table1->isEmpty())
        return;
    Table1->edit();
    ui->DBE_kod->setFocus();
}
