#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

// Starts "sh" with an explicit argument list: never a command line that a shell or a split
// could change. The first argument is the script.
class ProcessRunner {
public:
    static bool startDetached(const QStringList& args, const QString& workdir);
    // Waits for the end; the exit code, or -1 when the process could not be started or crashed.
    static int runAndWait(const QStringList& args, const QString& workdir, int timeoutMs = -1);

    // Tests: record the argument lists instead of starting anything.
    static void record(bool on);
    static bool recording();
    static QList<QStringList> recorded();
    static void clearRecorded();
    // Tests: make the next starts fail, as a missing "sh" would.
    static void failStarts(bool on);
};

} // namespace ui
