// szamlazo-bench: generates large working directories and times single operations on them.

#include "commands.h"

#include "db/connection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace bench {

namespace {

// A function-local static, so the list already exists when another file's namespace-scope constant
// calls registerCommand during static initialisation; a plain global vector could still be
// unconstructed at that point.
std::vector<Command>& registry()
{
    static std::vector<Command> list;
    return list;
}

void printUsage()
{
    std::fprintf(stderr, "usage: szamlazo-bench COMMAND ARGS...\n");
    // Sorts a copy by name, because the registry holds commands in the order their files' static
    // initialisers ran, and the language leaves that order unspecified between files.
    std::vector<Command> list = commands();
    std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    for (const Command& c : list)
        std::fprintf(stderr, "  szamlazo-bench %s %s\n", qPrintable(c.name), qPrintable(c.usage));
}

} // namespace

// Returns true only so that a file can call it from the initialiser of a namespace-scope const
// bool. A duplicate name is not rejected; main runs the first match.
bool registerCommand(const char* name, const char* usage, CommandFn run)
{
    registry().push_back({QString::fromUtf8(name), QString::fromUtf8(usage), run});
    return true;
}

const std::vector<Command>& commands()
{
    return registry();
}

QString distDir()
{
    // SZAMLAZO_SOURCE_DIR has to be a string literal macro, since it is joined with "/dist" at
    // compile time.
    return QStringLiteral(SZAMLAZO_SOURCE_DIR "/dist");
}

bool enterWorkDir(const QString& dir)
{
    // Changes the process's current directory, so every later relative path resolves inside DIR,
    // the database name included. On success the connection stays open for the rest of the
    // command.
    if (!QDir::setCurrent(dir)) {
        std::fprintf(stderr, "no such directory: %s\n", qPrintable(dir));
        return false;
    }
    if (!QFileInfo::exists(QString::fromLatin1(kDatabase))) {
        std::fprintf(stderr, "%s has no %s; run szamlazo-bench seed first\n", qPrintable(dir), kDatabase);
        return false;
    }
    db::Connection::open(QString::fromLatin1(kDatabase));
    return true;
}

std::optional<DirCount> dirAndCount(const char* command, const QStringList& args)
{
    DirCount out;
    bool ok = true;
    // Takes the directory and "--count N" in either order: "D --count 5" gives dir D and count 5.
    // A trailing "--count" with no number, a second directory or any other "--" argument clears
    // ok.
    for (int i = 0; i < args.size() && ok; ++i) {
        if (args.at(i) == QLatin1String("--count") && i + 1 < args.size())
            out.count = args.at(++i).toInt(&ok);
        else if (out.dir.isEmpty() && !args.at(i).startsWith(QLatin1String("--")))
            out.dir = args.at(i);
        else
            ok = false;
    }
    if (!ok || out.dir.isEmpty() || out.count < 1) {
        std::fprintf(stderr, "usage: szamlazo-bench %s DIR --count N\n", command);
        return std::nullopt;
    }
    return out;
}

bool enterXmlWorkDir(const char* command, const QString& dir)
{
    if (!enterWorkDir(dir))
        return false;
    // Only the file's presence is checked, not its content.
    if (QFileInfo::exists(QStringLiteral("xmlchk_nincs.sh"))) {
        std::fprintf(stderr, "%s: %s/xmlchk_nincs.sh switches the schema check on; remove it first\n", command, qPrintable(dir));
        return false;
    }
    return true;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;     // kilobytes on Linux
}

qint64 timeSqlite3(const QString& database, const QString& sql)
{
    // Times the whole sqlite3 process, its start-up included, with stdout discarded. It waits with
    // no timeout and returns -1 on a crash or a non-zero exit.
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("sqlite3"), {database, sql});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return timer.elapsed();
}

} // namespace bench

int main(int argc, char** argv)
{
    // The invoice windows and the PDF output need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With no command name, only the usage is printed; exit code 2 marks a usage error here, as it
    // does in the commands.
    if (args.size() < 2) {
        bench::printUsage();
        return 2;
    }
    // A linear search in which the first registered command with the name wins. It gets the
    // arguments without the program and command names.
    for (const bench::Command& c : bench::commands()) {
        if (c.name != args.at(1))
            continue;
        // An exception that escapes a command is printed with the command's name and becomes exit
        // code 1.
        try {
            return c.run(args.mid(2));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(c.name), e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "unknown command: %s\n", qPrintable(args.at(1)));
    bench::printUsage();
    return 2;
}
