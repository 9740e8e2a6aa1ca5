/*
 * The restore dialog. BitBtn1Click fills the archive name, and bt_mentesClick checks it in stages.
 * First the name must not be empty and the file must exist. Then "mentes.sh check" runs and its
 * result is awaited. Only then are the detached restore and restart scripts launched. A successful
 * launch sets m_started and the global restore_pending. MenuItem15Click asks for confirmation,
 * runs the dialog modally and hands m_started back so the caller can end the program.
 */
#include "tfvisszatoltes.h"
#include "ui_tfvisszatoltes.h"

#include "backupscript.h"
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
    // Centred on the primary screen's free area. Without a primary screen the dialog keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

Tfvisszatoltes::~Tfvisszatoltes() = default;

void Tfvisszatoltes::FormCreate()
{
    ui->edmenteskonyvtar->setText(QDir::currentPath() + QStringLiteral("/mentes"));
    // The file dialog's start folder is taken once here. Later edits to the folder box do not
    // change where the dialog opens.
    m_dialogFolder = ui->edmenteskonyvtar->text();
}

QStringList Tfvisszatoltes::restoreArguments(const QString& archive)
{
    return {QStringLiteral("./mentes.sh"), archive, QStringLiteral("restore"), QStringLiteral(">"), QStringLiteral("hiba.txt")};
}

QStringList Tfvisszatoltes::checkArguments(const QString& archive)
{
    return {QStringLiteral("./mentes.sh"), archive, QStringLiteral("check"), QStringLiteral(">"), QStringLiteral("hiba.txt")};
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
    // The box is always overwritten with the last accepted choice. A name typed by hand is
    // therefore replaced, and it becomes empty if no file has been chosen yet.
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
    // the restore itself runs once the program has ended: what it would refuse is told now
    const shell::ScriptRun check = shell::runBackupScript(checkArguments(archive), QStringLiteral("A mentés ellenőrzése: ") + archive);
    if (!check.started) {
        ui::Dialogs::error(QStringLiteral("Az adatok betöltése nem indítható el (sh ./mentes.sh)."));
        return;
    }
    if (!check.ok) {
        ui::Dialogs::message(QStringLiteral("A mentés nem tölthető be, az adatok nem változtak: ") + archive + QLatin1Char('\n')
                             + (check.reason.isEmpty() ? shell::noReasonText() : check.reason));
        return;
    }
    const QString dir = QDir::currentPath();
    // The note is written before the launch and dropped again if the launch fails. It therefore
    // stays only for a restore that was really started.
    shell::noteDetachedRun(QStringLiteral("restore"), archive);
    if (!ui::ProcessRunner::startDetached(restoreArguments(archive), dir)) {
        shell::dropDetachedRunNote();
        ui::Dialogs::error(QStringLiteral("Az adatok betöltése nem indítható el (sh ./mentes.sh)."));
        return;
    }
    // From here the restore counts as started even if the restart launch below fails. In that case
    // the user is told to start the program by hand, and the dialog is still accepted.
    m_started = true;
    shell::globals().restore_pending = true;
    if (!ui::ProcessRunner::startDetached(restartArguments(), dir))
        ui::Dialogs::error(QStringLiteral("A program újraindítása nem indítható el (sh ./mentes.sh), indítsa el kézzel."));
    ui::Dialogs::message(QStringLiteral("Az adatok betöltése befejeződött. A programot ujra kell inditani."));
    accept();
}

void Tfvisszatoltes::button1Click()
{
    // Leaves m_started false, so MenuItem15Click reports that no restore was started.
    reject();
}

bool Tfvisszatoltes::MenuItem15Click(QWidget* parent)
{
    // Declining the question returns false without ever building the dialog.
    if (!ui::Dialogs::ask(QStringLiteral(" Valóban betölti a korábban készített adatmentést ?\n"
                                         "Ha ezt a pontot futtatja, felülíródnak adatai a korábbiakkal.\n")))
        return false;
    Tfvisszatoltes window(parent);
    window.exec();
    return window.m_started;
}
