/*
 * Runs data backups through the mentes.sh script. The window proposes a name built from today's
 * date and the current time. Button2Click runs the script, waits for it and checks that the
 * archive appeared, while startDetached releases the database and starts the script without
 * waiting. The static quickBackup and dailyBackup commands build a temporary window with the daily
 * name through withDailyWindow. That helper raises quick_backup_running so Button2Click stays
 * silent and the caller reports the outcome instead.
 */
#include "tfmentes.h"
#include "ui_tfmentes.h"

#include "backupscript.h"
#include "globals.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QDir>
#include <QFile>

#include <functional>

using shell::globals;

namespace {

const QString kSuffix = QStringLiteral("_qdrv41x");

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Runs the daily backup with the given step once the window has proposed its name.
void withDailyWindow(const std::function<void(Tfmentes&)>& step)
{
    auto& g = globals();
    // The flag is lowered on both the normal and the throwing path, so an exception from the
    // window or the step does not leave it set.
    g.quick_backup_running = true;
    try {
        Tfmentes window;
        window.show();
        // The daily name replaces the proposed one before the step runs, so every run on the same
        // day uses the same name.
        window.form()->mentesnev->setText(window.dailyName());
        step(window);
        window.hide();
    } catch (...) {
        g.quick_backup_running = false;
        throw;
    }
    g.quick_backup_running = false;
}

} // namespace

Tfmentes::Tfmentes(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfmentes>())
{
    ui->setupUi(this);
    connect(ui->button1, &QPushButton::clicked, this, &Tfmentes::Button1Click);
    connect(ui->bt_mentes, &QPushButton::clicked, this, &Tfmentes::Button2Click);
    FormCreate();
}

Tfmentes::~Tfmentes() = default;

void Tfmentes::FormCreate()
{
    const QTime now = ui::Clock::now().time();
    const QString today = ui::dateText(ui::Clock::today());
    // Characters 2-3, 5-6 and 8-9 of the "yyyy.MM.dd" text give yyMMdd; the century and the dots
    // are dropped.
    m_date = today.mid(2, 2) + today.mid(5, 2) + today.mid(8, 2);
    // The proposed name is "m" + yyMMdd + "_" + hhmm + the suffix, which is why dailyName takes
    // the six date digits from position 1.
    ui->mentesnev->setText(QStringLiteral("m") + m_date + QLatin1Char('_') + two(now.hour()) + two(now.minute()) + kSuffix);
    QDir().mkdir(QStringLiteral("mentes"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList Tfmentes::backupArguments(const QString& name)
{
    return {QStringLiteral("./mentes.sh"), name, QStringLiteral("backup"), QStringLiteral(">"), QStringLiteral("hiba.txt")};
}

QString Tfmentes::dailyName() const
{
    return QStringLiteral("A") + ui->mentesnev->text().mid(1, 6) + kSuffix;
}

QString Tfmentes::archivePath(const QString& name)
{
    return QDir::currentPath() + QStringLiteral("/mentes/backup-") + name + QStringLiteral(".tar.xz");
}

bool Tfmentes::validName(const QString& name)
{
    // Only a slash is refused, because a name holding one would change the archive's path under
    // mentes.
    if (!name.contains(QLatin1Char('/')))
        return true;
    ui::Dialogs::message(QStringLiteral("A mentési azonosító nem tartalmazhat \"/\" jelet."));
    return false;
}

bool Tfmentes::Button2Click()
{
    const QString name = ui->mentesnev->text();
    m_failure.clear();
    if (!validName(name))
        return false;
    const QString archive = QStringLiteral("mentes/backup-") + name + QStringLiteral(".tar.xz");
    const shell::ScriptRun run = shell::runBackupScript(backupArguments(name), QStringLiteral("Adatmentés: ") + archive);
    if (!run.started) {
        ui::Dialogs::error(QStringLiteral("Az adatmentés nem indítható el (sh ./mentes.sh)."));
        return false;
    }
    // A script that reports success but leaves no archive counts as a failure too; an empty reason
    // is replaced by the stock no-reason text.
    if (!run.ok || !QFile::exists(archivePath(name))) {
        m_failure = run.reason.isEmpty() ? shell::noReasonText() : run.reason;
        if (!globals().quick_backup_running)
            ui::Dialogs::message(QStringLiteral("Az adatmentés nem sikerült, nem készült el: ") + archive + QLatin1Char('\n') + m_failure);
        return false;
    }
    if (!globals().quick_backup_running)
        ui::Dialogs::message(QStringLiteral("Az adatmentés befejeződött.\n") + archive);
    return true;
}

bool Tfmentes::startDetached()
{
    const QString name = ui->mentesnev->text();
    if (!validName(name))
        return false;
    // the script must find the data whole and unlocked; the program ends right after
    shell::releaseDatabase();
    // The note is written before the start, so the outcome can be reported on the next run; it is
    // dropped again if the start fails.
    shell::noteDetachedRun(QStringLiteral("backup"), name);
    if (!ui::ProcessRunner::startDetached(backupArguments(name), QDir::currentPath())) {
        shell::dropDetachedRunNote();
        ui::Dialogs::error(QStringLiteral("Az adatmentés nem indítható el (sh ./mentes.sh)."));
        return false;
    }
    return true;
}

void Tfmentes::Button1Click()
{
    close();
}

void Tfmentes::quickBackup()
{
    QString name;
    QString failure;
    bool done = false;
    withDailyWindow([&](Tfmentes& window) {
        name = window.ui->mentesnev->text();
        done = window.Button2Click();
        failure = window.m_failure;
    });
    // A false result with an empty failure means the name was refused or the script did not start,
    // and both cases have already shown their own message.
    if (done)
        ui::Dialogs::message(QStringLiteral("Az automatikus adatmentés elkészült.\r") + name);
    else if (!failure.isEmpty())
        ui::Dialogs::message(QStringLiteral("Az automatikus adatmentés nem sikerült, nem készült el: mentes/backup-") + name
                             + QStringLiteral(".tar.xz\n") + failure);
}

void Tfmentes::dailyBackup()
{
    // the data is about to be replaced: a backup now would archive what the restore overwrites
    if (globals().restore_pending)
        return;
    withDailyWindow([](Tfmentes& window) {
        // An existing archive with today's daily name means today's backup was already made, so
        // nothing is started.
        if (!QFile::exists(archivePath(window.ui->mentesnev->text())))
            window.startDetached();
    });
}
