#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Subcommands of szamlazo-bench. Each lives in its own .cpp file and registers itself
// from a static initializer:
//   const bool registered = bench::registerCommand("seed", "DIR --invoices N", runSeed);
namespace bench {

using CommandFn = int (*)(const QStringList& args);   // args after the subcommand's name

struct Command {
    QString name;
    QString usage;
    CommandFn run = nullptr;
};

bool registerCommand(const char* name, const char* usage, CommandFn run);
const std::vector<Command>& commands();

// Shared by the subcommands.
inline constexpr char kDatabase[] = "szamla_fp_5_0_0_2018_utf8.db";
QString distDir();
// Makes dir the working directory and opens its database; prints why not and returns false.
bool enterWorkDir(const QString& dir);
// The DIR --count N of a subcommand that works on N invoices; prints the subcommand's usage and
// returns nothing when they are not both given.
struct DirCount {
    QString dir;
    int count = 0;
};
std::optional<DirCount> dirAndCount(const char* command, const QStringList& args);
// enterWorkDir for a subcommand that builds invoice XML: a directory whose xmlchk_nincs.sh would
// switch the schema check on is refused.
bool enterXmlWorkDir(const char* command, const QString& dir);
// Runs an SQL script through `sqlite3 -bail`; prints why not and returns false.
bool runSqlite(const QString& database, const QString& script);
// Copies dist/ (all but the SQL scripts) into a working directory.
bool copyDist(const QString& to);
// Peak resident memory of this process so far, in MB.
double peakRssMb();
// Runs `sqlite3 DB SQL` with its output thrown away; the elapsed ms, or -1 when it failed.
qint64 timeSqlite3(const QString& database, const QString& sql);

} // namespace bench
