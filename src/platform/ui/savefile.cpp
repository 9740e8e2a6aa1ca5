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
    if (m_file.open(mode) && QIODevice::open(mode | Unbuffered))
        return true;
    keepCode();
    return false;
}

qint64 SaveFile::writeData(const char* data, qint64 length)
{
    errno = 0;
    const qint64 written = m_file.write(data, length);
    if (written != length && !m_cut) {
        m_cut = true;
        keepCode();
    }
    return written;
}

bool SaveFile::seek(qint64 offset)
{
    return m_file.seek(offset) && QIODevice::seek(offset);
}

void SaveFile::close()
{
    m_file.cancelWriting();
    QIODevice::close();
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    QIODevice::close();
    errno = 0;
    if (m_cut || !m_file.flush()) {
        keepCode();
        m_file.cancelWriting();
        return false;
    }
    errno = 0;
    if (m_file.commit())
        return true;
    keepCode();
    return false;
}

QString SaveFile::failure(const QString& failed) const
{
    return writeFailure(failed, fileName(), m_code);
}

} // namespace ui
