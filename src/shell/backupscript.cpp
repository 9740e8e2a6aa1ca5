#include "backupscript.h"

#include "tdolgozom.h"

#include "db/connection.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace shell {

namespace {

const QString kLog = QStringLiteral("hiba.txt");
const QString kNote = QStringLiteral(".mentes_futas");
const int kReasonLines = 12;
const quint64 kNearlyFullBytes = 256 * 1024;

QString workFile(const QString& name)
{
    return QDir::currentPath() + QLatin1Char('/') + name;
}

qint64 logSize()
{
    return QFileInfo(workFile(kLog)).size();
}

// What runs of one action wrote to the log from an offset on: the script's lines of that action
// without their heads ("date time mentes.sh action: "), and the tools' own lines between them.
struct LogPart {
    QStringList lines;
    QString lastOwn;        // the script's last line of the action
};

LogPart readLog(qint64 offset, const QString& action)
{
    LogPart part;
    QFile f(workFile(kLog));
    if (!f.open(QIODevice::ReadOnly))
        return part;
    // a log emptied meanwhile is read from its start
    if (!f.seek(offset > f.size() ? 0 : offset))
        return part;
    static const QRegularExpression head(QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d mentes\\.sh (\\S+): "));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = head.match(line);
        if (!m.hasMatch()) {
            part.lines << line.trimmed();
        } else if (m.captured(1) == action) {
            part.lastOwn = line.mid(m.capturedLength()).trimmed();
            part.lines << part.lastOwn;
        }
    }
    return part;
}

// A script on a nearly full disk cannot write even its reason into the log: then the full disk
// is the reason. What a failed run took is freed again when it ends, so a little room is left.
QString missingReason()
{
    struct statvfs disk = {};
    const QString folder = QDir::currentPath();
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0
        && quint64(disk.f_bavail) * disk.f_frsize <= kNearlyFullBytes)
        return ui::diskFullMessage(folder);
    return noReasonText();
}

QString reasonOf(const LogPart& part)
{
    if (part.lines.isEmpty())
        return missingReason();
    return part.lines.mid(qMax(0, int(part.lines.size()) - kReasonLines)).join(QLatin1Char('\n'));
}

// True while a run of the script holds its lock.
bool scriptRunning()
{
    const QByteArray path = QFile::encodeName(workFile(QStringLiteral("mentes/.lock")));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);    // releases the lock when we got it
    return busy;
}

QString archiveOf(const QString& name)
{
    return QStringLiteral("mentes/backup-") + name + QStringLiteral(".tar.xz");
}

} // namespace

QString noReasonText()
{
    return QStringLiteral("A mentes.sh nem írt okot a hiba.txt fájlba.");
}

ScriptRun runBackupScript(const QStringList& args, const QString& step)
{
    const QString action = args.value(2);
    const qint64 offset = logSize();
    std::unique_ptr<Tdolgozom> own;
    Tdolgozom* box = dolgozom;
    if (!box) {
        own = std::make_unique<Tdolgozom>();
        box = own.get();
    }
    box->show();
    box->step(step);
    const int code = ui::ProcessRunner::runShowingWindows(args, QDir::currentPath());
    box->hide();

    ScriptRun run;
    run.started = code != -1;
    run.ok = code == 0;
    if (run.started && !run.ok)
        run.reason = reasonOf(readLog(offset, action));
    return run;
}

bool noteDetachedRun(const QString& action, const QString& subject)
{
    QFile f(workFile(kNote));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString note = action + QLatin1Char('\n') + subject + QLatin1Char('\n') + QString::number(logSize()) + QLatin1Char('\n');
    return f.write(note.toUtf8()) > 0 && f.flush();
}

void dropDetachedRunNote()
{
    QFile::remove(workFile(kNote));
}

void tellDetachedRunOutcome()
{
    QFile f(workFile(kNote));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList note = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    if (note.size() < 3) {
        dropDetachedRunNote();
        return;
    }
    const QString& action = note.at(0);
    const QString& subject = note.at(1);
    const LogPart part = readLog(note.at(2).toLongLong(), action);
    const bool done = action == QLatin1String("backup") ? QFile::exists(workFile(archiveOf(subject)))
                                                         : part.lastOwn.startsWith(QStringLiteral("betöltve:"));
    if (done) {
        dropDetachedRunNote();
        return;
    }
    if (scriptRunning())
        return;     // told at a later start
    dropDetachedRunNote();
    if (action == QLatin1String("backup"))
        ui::Dialogs::message(QStringLiteral("A legutóbbi kilépéskor indított automatikus adatmentés nem sikerült, nem készült el: ")
                             + archiveOf(subject) + QLatin1Char('\n') + reasonOf(part));
    else
        ui::Dialogs::message(QStringLiteral("Az adatok betöltése nem sikerült, az adatok a betöltés előttiek maradtak: ")
                             + subject + QLatin1Char('\n') + reasonOf(part));
}

void releaseDatabase()
{
    if (!db::Connection::isOpen())
        return;
    try {
        db::Connection::exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const db::Error&) {
        // closing the connection checkpoints as well
    }
    db::Connection::close();
}

} // namespace shell
