#include "savefile.h"

#include "writefailure.h"

#include <cerrno>

namespace ui {

// errno is read right after the call that failed, before anything else can change it; it is
// cleared before the call, as a call that succeeds may leave an older value behind.
void SaveFile::keepCode()
{
    if (m_code == 0)
        m_code = errno;
}

bool SaveFile::open(OpenMode mode)
{
    errno = 0;
    if (QSaveFile::open(mode))
        return true;
    keepCode();
    return false;
}

qint64 SaveFile::writeData(const char* data, qint64 length)
{
    errno = 0;
    const qint64 written = QSaveFile::writeData(data, length);
    if (written != length && !m_cut) {
        m_cut = true;
        keepCode();
    }
    return written;
}

bool SaveFile::commit()
{
    errno = 0;
    if (m_cut || !flush()) {
        keepCode();
        cancelWriting();
        return false;
    }
    errno = 0;
    if (QSaveFile::commit())
        return true;
    keepCode();
    return false;
}

QString SaveFile::failure(const QString& failed) const
{
    return writeFailure(failed, fileName(), m_code);
}

} // namespace ui
