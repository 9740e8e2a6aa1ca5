// startup DIR [--runs N]: the program started on a working directory, timed from its start to the
// main window shown. Each run is a fresh process of this bench that starts the program as main() does
// (the windows registered, shell::runProgram) and ends once the main window is exposed; the run prints
// the time in process (from the registration of the windows to the main window exposed), and this
// process times the whole start from outside (from starting the process to that line). The medians
// of the runs are printed. --once makes one run in this process. The starts write to DIR as the
// program's starts do (its lock file, the columns it adds): use a copy.

#include "commands.h"

#include "allwindows.h"
#include "db/connection.h"
#include "shell/backupscript.h"
#include "shell/startup.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr char kShown[] = "main window shown after ";

// Stops the event loop once the main window has been exposed, and says when at once: the program's
// end is not part of its start.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(const QElapsedTimer* timer) : m_timer(timer) {}
    double shownMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (shownMs < 0 && event->type() == QEvent::Expose && fomenu && fomenu->windowHandle() == watched
            && fomenu->windowHandle()->isExposed()) {
            shownMs = m_timer->nsecsElapsed() / 1e6;
            std::printf("%s%.1f ms\n", kShown, shownMs);
            std::fflush(stdout);
            // the loop may not run yet: the quit waits for it
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    const QElapsedTimer* m_timer;
};

// One start of the program in this process.
int startOnce(const QString& dir)
{
    if (!QDir::setCurrent(dir) || !QFileInfo::exists(QString::fromLatin1(bench::kDatabase))) {
        std::fprintf(stderr, "%s has no %s; run szamlazo-bench seed first\n", qPrintable(dir), bench::kDatabase);
        return 1;
    }
    ui::Dialogs::script();      // a message at start-up is recorded, a question gets its cancelling answer
    // the programs a start or an end would start (the welcome sound, the backup at the end) are only
    // recorded: a backup of the database left running would weigh on the next runs
    ui::ProcessRunner::record(true);
    QElapsedTimer timer;
    ExposeWatch watch(&timer);
    qApp->installEventFilter(&watch);
    timer.start();
    registerAllWindows();
    const int rc = shell::runProgram(*qApp);
    shell::dropDetachedRunNote();     // the backup at the end did not run: the next start is a plain one
    qApp->removeEventFilter(&watch);
    for (const QString& text : ui::Dialogs::shown())
        std::printf("shown at start-up: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (watch.shownMs < 0) {
        std::printf("the main window was not shown (the program ended with %d)\n", rc);
        return 1;
    }
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int storedInvoices(const QString& dir)
{
    if (!bench::enterWorkDir(dir))
        return -1;
    int count = 0;
    for (const char* table : {"mszkifej", "mszkifej_deviza"}) {
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table));
        if (q.next())
            count += q.value(0).toInt();
    }
    db::Connection::close();
    return count;
}

int runStartup(const QStringList& args)
{
    QString dir;
    int runs = 5;
    bool once = false;
    bool ok = true;
    for (int i = 0; i < args.size() && ok; ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = args.at(++i).toInt(&ok);
        else if (args.at(i) == QLatin1String("--once"))
            once = true;
        else if (dir.isEmpty() && !args.at(i).startsWith(QLatin1String("--")))
            dir = args.at(i);
        else
            ok = false;
    }
    if (!ok || dir.isEmpty() || runs < 1) {
        std::fprintf(stderr, "usage: szamlazo-bench startup DIR [--runs N] [--once]\n");
        return 2;
    }
    if (once)
        return startOnce(dir);

    dir = QFileInfo(dir).absoluteFilePath();
    const int invoices = storedInvoices(dir);
    if (invoices < 0)
        return 1;
    std::printf("start-up on %s: %d stored invoices, %d runs, each a fresh process\n", qPrintable(dir), invoices, runs);
    std::vector<double> inProcess, whole;
    for (int run = 1; run <= runs; ++run) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("startup"), dir, QStringLiteral("--once")});
        double wholeMs = -1;
        double inMs = -1;
        QByteArray output;
        // the line that says the window is shown ends the outside timing
        while (inMs < 0 && p.state() != QProcess::NotRunning && timer.elapsed() < 120000) {
            if (!p.waitForReadyRead(1000))
                continue;
            output += p.readAllStandardOutput();
            const int at = int(output.indexOf(kShown));
            if (at >= 0 && output.indexOf('\n', at) > at) {
                wholeMs = timer.nsecsElapsed() / 1e6;
                inMs = output.mid(at + int(sizeof(kShown)) - 1).split(' ').value(0).toDouble();
            }
        }
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        output += p.readAllStandardOutput();
        if (inMs < 0) {
            std::printf("run %d: the main window was not shown:\n%s\n", run, output.constData());
            return 1;
        }
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("shown at start-up"))
                std::printf("run %d: %s\n", run, line.constData());
        std::printf("run %d: main window exposed %.1f ms after the windows' registration, %.1f ms after the process start\n",
                    run, inMs, wholeMs);
        inProcess.push_back(inMs);
        whole.push_back(wholeMs);
    }
    const double inMedian = median(inProcess);
    const double wholeMedian = median(whole);
    std::printf("start-up, median of %d: %.1f ms in process, %.1f ms with the process start "
                "(target: < 0.5 s to the main window): %s\n",
                runs, inMedian, wholeMedian, wholeMedian < 500 ? "met" : "NOT MET");
    return 0;
}

const bool registered = bench::registerCommand("startup", "DIR [--runs N] [--once]", runStartup);

} // namespace
