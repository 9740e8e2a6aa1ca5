#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// One run of "mentes.sh" that the program waited for.
struct ScriptRun {
    bool started = false;   // "sh" could be started
    bool ok = false;        // the script ended with success
    QString reason;         // what the run wrote to "hiba.txt", without the script's line heads
};

// Runs "sh ./mentes.sh ... > hiba.txt" with the given arguments and waits for it; meanwhile the
// working box names the step and the windows go on painting.
ScriptRun runBackupScript(const QStringList& args, const QString& step);

// The text shown when a failed run wrote no reason.
QString noReasonText();

// A backup or restore that runs on after the program has ended (the daily backup at exit, a
// restore) is noted in the working directory before it starts, so that the next start can tell
// its failure; `subject` is the backup name or the archive.
bool noteDetachedRun(const QString& action, const QString& subject);
void dropDetachedRunNote();
// At start: tells a noted run that failed, once. A run that still goes on stays noted.
void tellDetachedRunOutcome();

// Checkpoints the write-ahead log into the database file and closes the connection, so that a
// script started now finds the data whole and no lock held.
void releaseDatabase();

} // namespace shell
