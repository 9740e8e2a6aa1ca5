#include "processrunner.h"

#include <QProcess>

namespace ui {

namespace {

struct State {
    bool record = false;
    bool fail = false;
    QList<QStringList> calls;
};

State& state()
{
    static State s;
    return s;
}

const QString kShell = QStringLiteral("sh");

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

int ProcessRunner::runAndWait(const QStringList& args, const QString& workdir, int timeoutMs)
{
    auto& s = state();
    if (s.record) {
        s.calls << args;
        return s.fail ? -1 : 0;
    }
    if (s.fail)
        return -1;
    QProcess process;
    process.setWorkingDirectory(workdir);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(kShell, args);
    if (!process.waitForStarted())
        return -1;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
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

} // namespace ui
