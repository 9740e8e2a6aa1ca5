#include "tfvisszatoltes.h"
#include "ui_tfvisszatoltes.h"

#include "globals.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

Tfvisszatoltes::Tfvisszatoltes(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfvisszatoltes>())
{
    ui->setupUi(this);
    connect(ui->button1, &QPushButton::clicked, this, &Tfvisszatoltes::button1Click);
    connect(ui->bt_mentes, &QPushButton::clicked, this, &Tfvisszatoltes::bt_mentesClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfvisszatoltes::BitBtn1Click);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

Tfvisszatoltes::~Tfvisszatoltes() = default;

void Tfvisszatoltes::FormCreate()
{
    ui->edmenteskonyvtar->setText(QDir::currentPath() + QStringLiteral("/mentes"));
    m_dialogFolder = ui->edmenteskonyvtar->text();
}

QStringList Tfvisszatoltes::restoreArguments(const QString& archive)
{
    return {QStringLiteral("./mentes.sh"), archive, QStringLiteral("restore"), QStringLiteral(">"), QStringLiteral("hiba.txt")};
}

QStringList Tfvisszatoltes::restartArguments()
{
    return {QStringLiteral("./mentes.sh"), QStringLiteral("restart"), QStringLiteral(">"), QStringLiteral("hiba.txt")};
}

void Tfvisszatoltes::BitBtn1Click()
{
    const QString chosen = ui::Dialogs::openFile(QStringLiteral("Mentés keresése"), m_dialogFolder,
                                                 QStringLiteral("Adatmentés (*.tar.xz)"));
    // a cancelled dialog keeps its previous choice
    if (!chosen.isEmpty())
        m_dialogFile = chosen;
    ui->mentesnev->setText(m_dialogFile);
}

void Tfvisszatoltes::bt_mentesClick()
{
    const QString archive = ui->mentesnev->text();
    if (archive.isEmpty()) {
        ui::Dialogs::message(QStringLiteral("Nincs kiválasztva a visszatöltendő mentés."));
        return;
    }
    if (!QFileInfo(archive).isFile()) {
        ui::Dialogs::message(QStringLiteral("A mentés file nem található: ") + archive);
        return;
    }
    const QString dir = QDir::currentPath();
    if (!ui::ProcessRunner::startDetached(restoreArguments(archive), dir)
        || !ui::ProcessRunner::startDetached(restartArguments(), dir)) {
        ui::Dialogs::error(QStringLiteral("Az adatok betöltése nem indítható el (sh ./mentes.sh)."));
        return;
    }
    shell::globals().restore_pending = true;
    ui::Dialogs::message(QStringLiteral("Az adatok betöltése befejeződött. A programot ujra kell inditani."));
    accept();
}

void Tfvisszatoltes::button1Click()
{
    reject();
}

bool Tfvisszatoltes::MenuItem15Click(QWidget* parent)
{
    if (!ui::Dialogs::ask(QStringLiteral(" Valóban betölti a korábban készített adatmentést ?\n"
                                         "Ha ezt a pontot futtatja, felülíródnak adatai a korábbiakkal.\n")))
        return false;
    Tfvisszatoltes window(parent);
    window.exec();
    return true;
}
