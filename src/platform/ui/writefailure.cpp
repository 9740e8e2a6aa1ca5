/*
 * Turns a failed write's errno into a reason line placed after the caller's message. Code 0 adds
 * nothing, so the message then stands alone.
 */
#include "writefailure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace ui {

QString diskFullMessage(const QString& folder)
{
    return QStringLiteral("Megtelt a lemez: nincs szabad hely a(z) %1 mappában.\n"
                          "Szabadítson fel helyet a lemezen, és próbálja újra.")
        .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()));
}

QString writeFailureReason(const QString& path, int code)
{
    const QFileInfo file(path);
    // The folder is taken from the path made absolute, so a relative path still names a real
    // folder in the reason.
    const QFileInfo folder(file.absolutePath());
    switch (code) {
    case 0:
        return {};
    case ENOSPC:
        // ENOSPC gives the two-line disk-full text, so the whole message then has three lines.
        return diskFullMessage(folder.filePath());
    case EACCES:
    case EPERM:
    case EROFS:
        // the folder the new file goes into, or the file when only the file may not be written
        return QStringLiteral("Nincs írási jog: %1")
            .arg(QDir::toNativeSeparators(folder.isWritable() && file.exists() && !file.isWritable() ? file.absoluteFilePath()
                                                                                                     : folder.filePath()));
    default:
        return QStringLiteral("rendszerhiba-kód: %1").arg(code);
    }
}

QString writeFailure(const QString& failed, const QString& path, int code)
{
    const QString reason = writeFailureReason(path, code);
    // Example: code 0 returns failed alone; any other code gives failed, a line break, then the
    // reason.
    return reason.isEmpty() ? failed : failed + QLatin1Char('\n') + reason;
}

} // namespace ui
