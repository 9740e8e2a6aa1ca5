#include "folderlock.h"

#include "ui/writefailure.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace shell {

const char* const FolderLock::kFileName = "szamlazo.lock";

FolderLock::FolderLock(const QString& folder)
{
    const QString shown = QDir::toNativeSeparators(QDir(folder).absolutePath());
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        if (errno == ENOSPC)
            m_refusal = ui::diskFullMessage(folder);
        return;     // otherwise the database reports what is wrong with the folder
    }
    // A lock of the open file description, not of the process: closing another descriptor of
    // the file does not drop it, and a second open in the same process conflicts with it.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(m_fd, F_OFD_SETLK, &whole) == 0)
        return;
    const int error = errno;
    ::close(m_fd);
    m_fd = -1;
    if (error == EAGAIN || error == EACCES)
        m_refusal = QStringLiteral("A program már fut ebben a mappában: %1\n"
                                   "Egy mappa adataival egyszerre csak egy program dolgozhat.").arg(shown);
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace shell
