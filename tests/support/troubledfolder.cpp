#include "troubledfolder.h"

#include <QByteArray>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Room for the shipped database and a few files.
const char* const kOptions = "size=8m,mode=0700";

} // namespace

TroubledFolder::TroubledFolder(Trouble trouble) : m_trouble(trouble)
{
    if (!m_dir.isValid())
        return;
    if (trouble == ReadOnly && ::geteuid() != 0) {
        m_available = true;     // the folder's mode will do
        return;
    }
    m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, kOptions) == 0;
    m_available = m_mounted;
}

TroubledFolder::~TroubledFolder()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    else
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TroubledFolder::refuseWrites()
{
    const QByteArray folder = QFile::encodeName(path());
    if (m_trouble == ReadOnly) {
        if (m_mounted)
            ::mount("tmpfs", folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, kOptions);
        else
            QFile::setPermissions(path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::ExeOther);
        return;
    }
    // one file takes every block that is left
    const int fd = ::open((folder + "/.tele").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, '\0');
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    ::close(fd);
}

void TroubledFolder::put(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        QFAIL(qPrintable(QStringLiteral("cannot put %1").arg(f.fileName())));
}

QString TroubledFolder::reason() const
{
    if (m_trouble == FullDisk)
        return QStringLiteral("Megtelt a lemez: nincs szabad hely a(z) %1 mappában.\n"
                              "Szabadítson fel helyet a lemezen, és próbálja újra.")
            .arg(path());
    return QStringLiteral("Nincs írási jog: %1").arg(path());
}

void TroubledFolder::addRows()
{
    QTest::addColumn<int>("trouble");
    QTest::newRow("full disk") << int(FullDisk);
    QTest::newRow("no right to write") << int(ReadOnly);
}
