/*
 * Runs sh with an argument list in three ways: detached, waited with an optional timeout, or
 * waited inside a local event loop that keeps windows painting. One shared State lets tests record
 * calls, force failures or cap written file sizes. startDetached checks that state itself. The two
 * waited runs first ask notStarted whether to stop at recording or failing; otherwise prepare sets
 * the working directory, empty input and the size limit before the start.
 */
#include "processrunner.h"

#include <optional>

#include <QEventLoop>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

namespace ui {

namespace {

// One instance for the whole process: flags stay as a test last set them, and calls grows until
// record() or clearRecorded() empties it.
struct State {
    bool record = false;
    bool fail = false;
    bool runWaited = false;
    qint64 fileSizeLimit = 0;
    QList<QStringList> calls;
};

State& state()
{
    static State s;
    return s;
}

const QString kShell = QStringLiteral("sh");

// Records a waited-for call; true when it is not to be run.
bool recordedOnly(const QStringList& args)
{
    auto& s = state();
    if (!s.record)
        return false;
    s.calls << args;
    // With runWaited on, the call is both recorded and run, so false is returned.
    return !s.runWaited;
}

void prepare(QProcess& process, const QString& workdir)
{
    process.setWorkingDirectory(workdir);
    process.setStandardInputFile(QProcess::nullDevice());
    // Read at each prepare, so a new limit applies from the next waited run; startDetached never
    // gets it.
    if (const qint64 limit = state().fileSizeLimit; limit > 0) {
        process.setChildProcessModifier([limit] {
            // a write past the limit fails as on a full disk instead of ending the process
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits alike, so the child cannot raise its own limit back.
            const rlimit size{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &size);
        });
    }
}

} // namespace

bool ProcessRunner::startDetached(const QStringList& args, const QString& workdir)
{
    auto& s = state();
    if (s.record) {
        s.calls << args;
        return !s.fail;
    }
    if (s.fail)
        return false;
    QProcess process;
    process.setProgram(kShell);
    process.setArguments(args);
    process.setWorkingDirectory(workdir);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

// A waited run that starts no process: only recorded, or failing as a test asked.
static std::optional<int> notStarted(const QStringList& args)
{
    auto& s = state();
    // Recording without runWaited gives 0 as a clean exit, or -1 while failStarts is on.
    if (recordedOnly(args))
        return s.fail ? -1 : 0;
    if (s.fail)
        return -1;
    return std::nullopt;
}

int ProcessRunner::runAndWait(const QStringList& args, const QString& workdir, int timeoutMs)
{
    if (const auto result = notStarted(args))
        return *result;
    QProcess process;
    prepare(process, workdir);
    process.start(kShell, args);
    if (!process.waitForStarted())
        return -1;
    // On timeout the process is killed and reaped before -1 is returned; the default timeout of -1
    // waits with no end.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int ProcessRunner::runShowingWindows(const QStringList& args, const QString& workdir)
{
    if (const auto result = notStarted(args))
        return *result;
    QProcess process;
    prepare(process, workdir);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(kShell, args);
    if (!process.waitForStarted())
        return -1;
    // A process that has already ended would send no finished signal to quit the loop, so the loop
    // runs only while the process is still running.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void ProcessRunner::record(bool on)
{
    state().record = on;
    state().calls.clear();
}

bool ProcessRunner::recording()
{
    return state().record;
}

QList<QStringList> ProcessRunner::recorded()
{
    return state().calls;
}

void ProcessRunner::clearRecorded()
{
    state().calls.clear();
}

void ProcessRunner::failStarts(bool on)
{
    state().fail = on;
}

void ProcessRunner::runWaited(bool on)
{
    state().runWaited = on;
}

void ProcessRunner::limitFileSize(qint64 bytes)
{
    state().fileSizeLimit = bytes;
}

} // namespace ui
