/*
 * Gives a test a folder that can be made to refuse writes. The constructor mounts a small tmpfs
 * over a fresh temporary directory. refuseWrites then either remounts it read-only or fills it
 * with one file. enterOwnNamespace must run before any folder is made, so that a non-root process
 * may mount at all. Any folder that cannot be mounted sets a process-wide flag, which exitCode
 * turns into the skipped exit code.
 */
#include "troubledfolder.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Room for the shipped database and a few files.
const char* const kOptions = "size=8m,mode=0700";

// Set by any folder that could not be mounted, and never cleared.
bool g_skipped = false;

// Writes the text in a single write call; false when the file cannot be opened or the write is
// short.
bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), text.size()) == text.size();
    ::close(fd);
    return ok;
}

} // namespace

void TroubledFolder::enterOwnNamespace()
{
    // Read before unshare: inside the new user namespace, until the maps are written, the ids show
    // as the overflow id.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Root can already mount, so it stays where it is; a failed unshare leaves later mounts to
    // fail, and the folders report unavailable.
    if (uid == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return;
    // root here is this user outside; what is mounted here stays here
    writeProcFile("/proc/self/setgroups", "deny");
    // Maps only root inside to the caller outside, e.g. uid 1000 gives "0 1000 1"; the gid map can
    // only be written after setgroups was denied.
    writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1");
    writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1");
    ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

int TroubledFolder::exitCode(int testResult)
{
    // A failure count passes through even when a folder was skipped; only a clean run becomes
    // kSkippedExitCode, e.g. 0 with the flag set gives 254.
    return testResult == 0 && g_skipped ? kSkippedExitCode : testResult;
}

TroubledFolder::TroubledFolder(Trouble trouble) : m_trouble(trouble)
{
    if (m_dir.isValid())
        m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, kOptions) == 0;
    // An invalid temporary directory or a failed mount both leave the folder unavailable.
    m_available = m_mounted;
    if (!m_available)
        g_skipped = true;
}

TroubledFolder::~TroubledFolder()
{
    // The body runs before m_dir is destroyed, so the tmpfs is gone before the directory is
    // removed; a detached unmount succeeds even while files inside are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

void TroubledFolder::refuseWrites()
{
    // A remount keeps what put wrote readable; FullDisk instead takes all of the free room.
    if (m_trouble == ReadOnly)
        ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, kOptions);
    else
        leaveFree(0);
}

void TroubledFolder::leaveFree(qint64 bytes)
{
    const QByteArray folder = QFile::encodeName(path());
    struct statvfs disk = {};
    if (::statvfs(folder.constData(), &disk) != 0)
        return;
    // one file takes the room
    qint64 take = qint64(disk.f_bavail) * qint64(disk.f_frsize) - bytes;
    const int fd = ::open((folder + "/.tele").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, '\0');
    // With bytes == 0 it writes until the file system refuses a block; otherwise it stops once
    // less than one block of take remains.
    while ((bytes == 0 || take >= block.size()) && ::write(fd, block.constData(), block.size()) > 0)
        take -= block.size();
    ::close(fd);
}

void TroubledFolder::put(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    // A failed open or a short write fails the running test.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        QFAIL(qPrintable(QStringLiteral("cannot put %1").arg(f.fileName())));
}

QString TroubledFolder::reason() const
{
    // Disk full gets a message asking the user to free room; any other trouble gets the
    // missing-write-right message, each naming the folder.
    if (m_trouble == FullDisk)
        return QStringLiteral("Megtelt a lemez: nincs szabad hely a(z) %1 mappában.\n"
                              "Szabadítson fel helyet a lemezen, és próbálja újra.")
            .arg(path());
    return QStringLiteral("Nincs írási jog: %1").arg(path());
}

void TroubledFolder::addRows()
{
    QTest::addColumn<int>("trouble");
    // The Trouble is stored as an int, so the test reads the column as int and casts it back.
    QTest::newRow("full disk") << int(FullDisk);
    QTest::newRow("no right to write") << int(ReadOnly);
}
