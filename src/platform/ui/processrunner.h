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
    // Waits for the end while the windows go on painting (user input waits until the end); the
    // exit code, -1 when the process could not be started, -2 when it crashed.
    static int runShowingWindows(const QStringList& args, const QString& workdir);

    // Tests: record the argument lists instead of starting anything.
    static void record(bool on);
    static bool recording();
    static QList<QStringList> recorded();
    static void clearRecorded();
    // Tests: make the next starts fail, as a missing "sh" would.
    static void failStarts(bool on);
    // Tests: while recording, the runs that are waited for are recorded and run as well.
    static void runWaited(bool on);
    // Tests: the processes that are waited for may write files up to this many bytes, as on a
    // nearly full disk (0: no limit).
    static void limitFileSize(qint64 bytes);
};

} // namespace ui
