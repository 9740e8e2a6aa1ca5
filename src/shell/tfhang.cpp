/*
 * Edits the sound settings. The system row's sound switch goes through a navigator that shows only
 * its post button, and the hang table goes through an editable grid and three bound edits. The
 * constructor opens both tables and puts the system row into edit mode. The OK button posts both
 * tables, reject cancels the system row, and both paths close the sound table.
 */
#include "tfhang.h"
#include "ui_tfhang.h"

#include "db/bindings.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"

#include <QDir>

Tfhang::Tfhang(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfhang>())
{
    ui->setupUi(this);
    Table1 = new db::Dataset(QStringLiteral("system"), this);
    thang = new db::Dataset(QStringLiteral("hang"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    thang->setObjectName(QStringLiteral("thang"));

    ui->DBNavigator1->setDataset(Table1);
    ui->DBNavigator1->setVisibleButtons(db::Navigator::Post);
    m_model = new db::DatasetModel(thang, this);
    m_model->addColumn(QStringLiteral("KOD"), QStringLiteral("KOD"), 80);
    m_model->addColumn(QStringLiteral("NEV"), QStringLiteral("NEV"), 250);
    m_model->addColumn(QStringLiteral("HANGFILE"), QStringLiteral("HANGFILE"), 220);
    m_model->setEditable(true);
    m_model->attach(ui->DBGrid2);
    db::bind(ui->DBCheckBox2, Table1, QStringLiteral("kellsound"));
    db::bind(ui->DBEdit8, thang, QStringLiteral("KOD"));
    db::bind(ui->DBEdit28, thang, QStringLiteral("NEV"));
    db::bind(ui->DBEdit27, thang, QStringLiteral("HANGFILE"));

    connect(ui->BitBtn_hangproba1, &QPushButton::clicked, this, &Tfhang::BitBtn_hangprobaClick);
    connect(ui->button2, &QPushButton::clicked, this, &Tfhang::button1Click);
    FormCreate();
}

Tfhang::~Tfhang() = default;

void Tfhang::FormCreate()
{
    Table1->open();
    thang->open();
    // edit() needs a current row, so it is called only when the system table has one.
    Table1->first();
    if (!Table1->isEmpty())
        Table1->edit();
}

void Tfhang::BitBtn_hangprobaClick()
{
    // The test play works whether sounds are on or off.
    const QString file = QDir::currentPath() + QLatin1Char('/') + thang->text(QStringLiteral("HANGFILE")).trimmed();
    // A failure to start the script is reported; the play itself runs detached and is not waited
    // for.
    if (!ui::ProcessRunner::startDetached({QStringLiteral("hang.sh"), file, QStringLiteral(">"), QStringLiteral("hanghiba.txt")},
                                          QDir::currentPath()))
        ui::Dialogs::message(QStringLiteral("Hiba a hangfile lejátszásakor."));
}

void Tfhang::button1Click()
{
    Table1->post();
    if (thang->isEditing())
        thang->post();    // a sound row edited and not yet left
    thang->close();
    accept();
}

void Tfhang::reject()
{
    // the close box leaves without storing, as closing the tables does
    Table1->cancel();
    thang->close();
    QDialog::reject();
}
