#include "support/troubledfolder.h"
#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/shellwindows.h"
#include "shell/tdolgozom.h"
#include "shell/tfmentes.h"
#include "shell/tfomenu.h"
#include "shell/tfvisszatoltes.h"
#include "db/connection.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QtTest>
#include <QtWidgets>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

using shell::globals;

namespace {

const QString kDb = QStringLiteral("szamla_fp_5_0_0_2018_utf8.db");

QStringList backupCall(const QString& name)
{
    return {"./mentes.sh", name, "backup", ">", "hiba.txt"};
}

// Runs the real script and waits for it.
void runScript(const QStringList& args)
{
    ui::ProcessRunner::record(false);
    const int rc = ui::ProcessRunner::runAndWait(args, QDir::currentPath(), 60000);
    ui::ProcessRunner::record(true);
    QVERIFY2(rc != -1, "sh did not run");
}

void tar(const QStringList& args, const QString& in)
{
    QProcess p;
    p.setWorkingDirectory(in);
    p.start(QStringLiteral("tar"), args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
}

QString issuer(const WorkDir& dir)
{
    return dir.scalar(QStringLiteral("SELECT TULAJDONOS FROM system")).toString();
}

QByteArray fileContent(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A log's text with the heads of the script's lines of the action ("date time mentes.sh action: ")
// taken out; what else is in it stays.
QString withoutHeads(const QString& log, const QString& action)
{
    const QRegularExpression head(QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d mentes\\.sh %1: ").arg(action),
                                  QRegularExpression::MultilineOption);
    return QString::fromUtf8(fileContent(log)).remove(head);
}

QFile::Permissions mode(const QString& path)
{
    return QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

const QFile::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFile::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// A statement run by the sqlite3 command on a database file; its output, trimmed.
QString sqlite(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// While it lives, the runs that the program waits for run the real script (the detached ones
// are only recorded), optionally on a "disk" that takes files up to a size only.
struct RealScripts {
    explicit RealScripts(qint64 fileLimit = 0)
    {
        ui::ProcessRunner::runWaited(true);
        ui::ProcessRunner::limitFileSize(fileLimit);
    }
    ~RealScripts()
    {
        ui::ProcessRunner::runWaited(false);
        ui::ProcessRunner::limitFileSize(0);
    }
};

// Well below the size of the shipped database: its copy cannot be written.
const qint64 kFullDisk = 32 * 1024;

// The recorded calls of mentes.sh (the sound script is left out).
QList<QStringList> scriptCalls()
{
    QList<QStringList> calls;
    for (const QStringList& call : ui::ProcessRunner::recorded())
        if (call.value(0) == QLatin1String("./mentes.sh"))
            calls << call;
    return calls;
}

// The texts shown that begin with the prefix.
QStringList shownStartingWith(const QString& prefix)
{
    QStringList found;
    for (const QString& text : ui::Dialogs::shown())
        if (text.startsWith(prefix))
            found << text;
    return found;
}

// The archive kinds that a restore meets, each made once for the test case: "good" (a backup
// of this program's database whose issuer is "Mentett"), "corrupt" (its database damaged),
// "foreign" (another program's database), "empty" (an empty database file), "nodb" (no
// database in it) and "garbage" (not an archive).
void makeArchives(const QString& into)
{
    WorkDir dir;
    dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS) VALUES ('Mentett')"));
    runScript(Tfmentes::backupArguments(QStringLiteral("jo")));
    QVERIFY(QFile::copy(dir.file(QStringLiteral("mentes/backup-jo.tar.xz")), into + QStringLiteral("/good.tar.xz")));
    db::Connection::close();

    const QStringList kinds{"corrupt", "foreign", "empty", "nodb"};
    for (const QString& kind : kinds) {
        QTemporaryDir build;
        const QString db = build.filePath(kDb);
        if (kind == "corrupt") {
            QFile::copy(dir.file(kDb), db);
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(100);
            f.write(QByteArray(8000, '\xA5'));
        } else if (kind == "foreign") {
            sqlite(db, QStringLiteral("CREATE TABLE system (x); INSERT INTO system VALUES (1); CREATE TABLE notes (t);"));
        } else if (kind == "empty") {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (kind == "nodb") {
            dir.write(QStringLiteral("logo.jpg"), "logo");
            QFile::copy(dir.file(QStringLiteral("logo.jpg")), build.filePath(QStringLiteral("logo.jpg")));
            tar({"-cJf", into + "/" + kind + ".tar.xz", "logo.jpg"}, build.path());
        } else {
            tar({"-cJf", into + "/" + kind + ".tar.xz", kDb}, build.path());
        }
    }
    QFile garbage(into + QStringLiteral("/garbage.tar.xz"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("not an archive");
}

// True when a sqlite3 process is at work on the database of the working directory.
bool sqliteWaiting(const QString& workdir)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = f.readAll().split('\0');
        if (!args.isEmpty() && args.first().endsWith("sqlite3") && args.contains(kDb.toUtf8())
            && QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd")).canonicalFilePath() == QFileInfo(workdir).canonicalFilePath())
            return true;
    }
    return false;
}

// A message whose first line is `first` and a later line begins with `reason`.
void checkMessage(const QString& text, const QString& first, const QString& reason)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), first);
    bool found = false;
    for (const QString& line : lines.mid(1))
        found = found || line.startsWith(reason);
    QVERIFY2(found, qPrintable(text));
}

// The only message shown is such a one.
void checkOnlyMessage(const QString& first, const QString& reason)
{
    QCOMPARE(ui::Dialogs::shown().size(), 1);
    checkMessage(ui::Dialogs::shown().first(), first, reason);
}

// "Adatmentések" -> "Betöltés" on the main window: Yes, "Mentés keresése -->" answered with the
// archive, then "-> Betöltés indítása"; a restore window that stays open is left by "Kilépés".
// True when it stayed open.
bool restoreThroughMenu(Tfomenu& window, const QString& archive)
{
    ui::Dialogs::script({true, archive});
    bool stayed = false;
    onNextModal([&](QWidget* w) {
        if (qobject_cast<Tfvisszatoltes*>(w)) {
            QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, "bt_mentes"), Qt::LeftButton);
            stayed = w->isVisible();
            if (stayed)
                QTest::mouseClick(child<QPushButton>(w, "button1"), Qt::LeftButton);
        }
        if (w->isVisible())
            w->close();
    });
    window.findChild<QAction*>(QStringLiteral("MenuItem15"))->trigger();
    return stayed;
}

// While it lives, a folder shows the content of another one (a bind mount), as read-only as that
// one is.
struct MountedAt {
    MountedAt(const QString& source, const QString& at) : target(QFile::encodeName(at))
    {
        mounted = ::mount(QFile::encodeName(source).constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~MountedAt()
    {
        if (mounted)
            ::umount2(target.constData(), MNT_DETACH);
    }
    QByteArray target;
    bool mounted = false;
};

// The entries of a folder, hidden ones too.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Starts the real script in a process group of its own, so that it can be killed with all that
// it started, as a power cut or a killed session would end it.
struct KillableScript {
    explicit KillableScript(const QStringList& args)
    {
        process.setWorkingDirectory(QDir::currentPath());
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start(QStringLiteral("sh"), args);
    }
    void kill()
    {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(30000);
    }
    QProcess process;
};

// A fresh start of the program's state, as a new process would have it.
void freshGlobals()
{
    globals() = shell::Globals{};
    globals().font_size = 9;
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

    QTemporaryDir m_archives;
    QByteArray m_large;         // the database of the archive "nagy.tar.xz" there, once made

private slots:
    void initTestCase()
    {
        shell::registerBackupAndSettingsWindows();
        makeArchives(m_archives.path());
    }

    void init()
    {
        globals() = shell::Globals{};
        globals().font_size = 9;
    }

    void cleanup()
    {
        ui::Clock::unfix();
    }

    void proposedNames_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        QTest::addColumn<QString>("manual");    // the first window's proposal
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<QString>("daily");
        const QDate d(2019, 3, 15);
        QTest::newRow("same minute") << QDateTime(d, QTime(9, 42, 1)) << QDateTime(d, QTime(9, 42, 59))
                                     << "m190315_0942_qdrv41x" << true << "A190315_qdrv41x";
        QTest::newRow("next minute") << QDateTime(d, QTime(9, 42, 59)) << QDateTime(d, QTime(9, 43, 0))
                                     << "m190315_0942_qdrv41x" << false << "A190315_qdrv41x";
        QTest::newRow("late evening, December") << QDateTime(QDate(2021, 12, 1), QTime(23, 5)) << QDateTime(QDate(2021, 12, 1), QTime(23, 5, 30))
                                                << "m211201_2305_qdrv41x" << true << "A211201_qdrv41x";
        QTest::newRow("just after midnight") << QDateTime(QDate(2020, 1, 2), QTime(0, 0)) << QDateTime(QDate(2020, 1, 2), QTime(0, 1))
                                             << "m200102_0000_qdrv41x" << false << "A200102_qdrv41x";
    }

    void proposedNames()
    {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, second);
        QFETCH(QString, manual);
        QFETCH(bool, sameName);
        QFETCH(QString, daily);
        WorkDir dir(false);
        ui::Clock::fix(first);
        Tfmentes one;
        ui::Clock::fix(second);
        Tfmentes two;
        QCOMPARE(child<QLineEdit>(&one, "mentesnev")->text(), manual);
        QCOMPARE(child<QLineEdit>(&one, "mentesnev")->text() == child<QLineEdit>(&two, "mentesnev")->text(), sameName);
        QCOMPARE(one.dailyName(), daily);
        QCOMPARE(child<QLineEdit>(&one, "edcelnev")->text(), QStringLiteral("./mentes"));
        QVERIFY(QFileInfo(dir.file("mentes")).isDir());
    }

    // "Mentés" waits for the real script and says which archive it made, or why none was made.
    void backupWindowStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<qint64>("fileLimit");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("shown");         // the message, or its first line
        QTest::addColumn<QString>("reason");        // a line the message goes on with
        const QString done = QStringLiteral("Az adatmentés befejeződött.\nmentes/backup-%1.tar.xz");
        QTest::newRow("proposed") << "m190315_0942_qdrv41x" << false << qint64(0) << true << done << "";
        QTest::newRow("blanks stay one argument") << "heti mentés 1" << false << qint64(0) << true << done << "";
        QTest::newRow("leading dash") << "-rf" << false << qint64(0) << true << done << "";
        QTest::newRow("empty") << "" << false << qint64(0) << true << done << "";
        QTest::newRow("named like an action") << "restart" << false << qint64(0) << true << done << "";
        QTest::newRow("full disk") << "m1" << false << kFullDisk << true
                                   << "Az adatmentés nem sikerült, nem készült el: mentes/backup-%1.tar.xz"
                                   << "az adatbázis nem menthető";
        QTest::newRow("slash refused") << "../kint" << false << qint64(0) << false
                                       << "A mentési azonosító nem tartalmazhat \"/\" jelet." << "";
        QTest::newRow("sh cannot start") << "m1" << true << qint64(0) << false
                                         << "Az adatmentés nem indítható el (sh ./mentes.sh)." << "";
    }

    void backupWindowStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, startFails);
        QFETCH(qint64, fileLimit);
        QFETCH(bool, started);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        WorkDir dir(false);
        RealScripts real(fileLimit);
        ui::ProcessRunner::failStarts(startFails);
        Tfmentes window;
        window.show();
        child<QLineEdit>(&window, "mentesnev")->setText(name);
        // the working box names the backup while the script runs
        QString working;
        QTimer::singleShot(0, &window, [&] {
            if (dolgozom && dolgozom->isVisible())
                working = child<QLabel>(dolgozom, "mitcsinalok")->text();
        });
        QTest::mouseClick(child<QWidget>(&window, "bt_mentes"), Qt::LeftButton);
        if (shown.contains(QLatin1String("%1")))
            shown = shown.arg(name);
        if (reason.isEmpty())
            QCOMPARE(ui::Dialogs::shown(), QStringList{shown});
        else
            checkOnlyMessage(shown, reason);
        const bool made = started && fileLimit == 0;
        QCOMPARE(QFile::exists(Tfmentes::archivePath(name)), made);
        if (started) {
            QCOMPARE(ui::ProcessRunner::recorded(), QList<QStringList>{backupCall(name)});
            QCOMPARE(working, QStringLiteral("Adatmentés: mentes/backup-") + name + QStringLiteral(".tar.xz"));
        } else if (!startFails) {
            QVERIFY(ui::ProcessRunner::recorded().isEmpty());
        }
        QVERIFY(window.isVisible());
        QVERIFY(!dolgozom || !dolgozom->isVisible());
    }

    // On a full disk the script cannot write even its reason into "hiba.txt": the message says
    // that the disk is full, and which folder.
    void backupOnFullDisk()
    {
        WorkDir dir(false);
        TroubledFolder disk(TroubledFolder::FullDisk);
        if (!disk.available())
            QSKIP("a file system of its own needs root or a user namespace");
        for (const QString& name : {kDb, QStringLiteral("mentes.sh")})
            QVERIFY(QFile::copy(dir.file(name), disk.file(name)));
        QDir::setCurrent(disk.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(dir.path()); });
        disk.refuseWrites();
        RealScripts real;
        Tfmentes window;
        child<QLineEdit>(&window, "mentesnev")->setText(QStringLiteral("m1"));
        QTest::mouseClick(child<QWidget>(&window, "bt_mentes"), Qt::LeftButton);
        QCOMPARE(ui::Dialogs::shown(),
                 QStringList{QStringLiteral("Az adatmentés nem sikerült, nem készült el: mentes/backup-m1.tar.xz\n") + disk.reason()});
        QCOMPARE(fileContent(disk.file(QStringLiteral("hiba.txt"))), QByteArray());
        QVERIFY(!QFile::exists(disk.file(QStringLiteral("mentes/backup-m1.tar.xz"))));
    }

    // On a disk with room for part of a backup, the script removes what it wrote and then writes
    // that the disk is full, which folder, and what to do, in Hungarian only: whether the copy of
    // the database does not fit, or the copy fits and its archive does not. The database and the
    // last archive of the name stay as they were.
    void backupOnANearlyFullDisk_data()
    {
        QTest::addColumn<int>("roomPercent");   // the free room, in per cent of the database's size
        QTest::newRow("copy of the database does not fit") << 50;
        QTest::newRow("archive does not fit") << 150;
    }

    void backupOnANearlyFullDisk()
    {
        QFETCH(int, roomPercent);
        WorkDir dir(false);
        TroubledFolder disk(TroubledFolder::FullDisk);
        if (!disk.available())
            QSKIP("a file system of its own needs root or a user namespace");
        // pictures that do not compress: the archive is about as large as the database
        sqlite(dir.file(kDb), QStringLiteral("CREATE TABLE kepek (adat BLOB); INSERT INTO kepek VALUES (randomblob(1500000));"));
        const QByteArray database = fileContent(dir.file(kDb));
        QVERIFY(database.size() > 1500000);
        for (const QString& name : {kDb, QStringLiteral("mentes.sh")})
            QVERIFY(QFile::copy(dir.file(name), disk.file(name)));
        QVERIFY(QDir(disk.path()).mkdir(QStringLiteral("mentes")));
        disk.put(QStringLiteral("mentes/backup-m1.tar.xz"), "a legutóbbi mentés");
        disk.leaveFree(database.size() * roomPercent / 100);
        QDir::setCurrent(disk.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(dir.path()); });
        const auto entries = [&](const QString& folder) {
            return QDir(disk.file(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        QStringList before = entries(QStringLiteral(".")) << QStringLiteral("hiba.txt");
        before.sort();

        RealScripts real;
        Tfmentes window;
        child<QLineEdit>(&window, "mentesnev")->setText(QStringLiteral("m1"));
        QTest::mouseClick(child<QWidget>(&window, "bt_mentes"), Qt::LeftButton);
        QCOMPARE(ui::Dialogs::shown(),
                 QStringList{QStringLiteral("Az adatmentés nem sikerült, nem készült el: mentes/backup-m1.tar.xz\n") + disk.reason()});
        // every line of the log is the script's own
        QCOMPARE(withoutHeads(disk.file(QStringLiteral("hiba.txt")), QStringLiteral("backup")), disk.reason() + QLatin1Char('\n'));
        QCOMPARE(fileContent(disk.file(QStringLiteral("mentes/backup-m1.tar.xz"))), QByteArray("a legutóbbi mentés"));
        QCOMPARE(fileContent(disk.file(kDb)), database);
        QCOMPARE(entries(QStringLiteral("mentes")), (QStringList{".lock", "backup-m1.tar.xz"}));
        QCOMPARE(entries(QStringLiteral(".")), before);
    }

    // A restore's check that cannot unpack the archive for want of room says so in the same way
    // and leaves no unpacked files behind.
    void restoreCheckOnANearlyFullDisk()
    {
        WorkDir dir(false);
        TroubledFolder disk(TroubledFolder::FullDisk);
        if (!disk.available())
            QSKIP("a file system of its own needs root or a user namespace");
        QVERIFY(QFile::copy(dir.file(QStringLiteral("mentes.sh")), disk.file(QStringLiteral("mentes.sh"))));
        disk.leaveFree(64 * 1024);      // the archive's database needs three times as much
        QDir::setCurrent(disk.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(dir.path()); });

        runScript(Tfvisszatoltes::checkArguments(m_archives.filePath(QStringLiteral("good.tar.xz"))));
        QCOMPARE(withoutHeads(disk.file(QStringLiteral("hiba.txt")), QStringLiteral("check")), disk.reason() + QLatin1Char('\n'));
        QCOMPARE(QDir(disk.file(QStringLiteral("mentes"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{".lock"});
    }

    // A check or a restore on a disk that the unpacked database fills up, or nearly, is told as a
    // full disk (in Hungarian, with what to do), never as a damaged backup: the check reads the
    // unpacked copy without making files beside it. The unpacked copy is gone before the reason is
    // written, and the database stays as it was.
    void restoreOnANearlyFullDisk_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("roomKb");        // the free room beyond the unpacked database's size
        QTest::addColumn<bool>("full");         // told as a full disk, else the check passes
        for (const char* action : {"check", "restore"}) {
            const bool restore = QByteArray(action) == "restore";
            QTest::addRow("%s, the copy does not fit", action) << action << -64 << true;
            // the room in which the check failed on the shared-memory file of a sound copy
            for (int kb : {8, 16, 28, 48})
                QTest::addRow("%s, %d KB left", action, kb) << action << kb << restore;
        }
    }

    void restoreOnANearlyFullDisk()
    {
        QFETCH(QString, action);
        QFETCH(int, roomKb);
        QFETCH(bool, full);
        const QString archive = m_archives.filePath(QStringLiteral("nagy.tar.xz"));
        if (m_large.isEmpty()) {
            // made once: pictures that do not compress make a database of a size worth checking;
            // the program keeps it in write-ahead-log mode, which a check must not need
            WorkDir dir(false);
            sqlite(dir.file(kDb), QStringLiteral("PRAGMA journal_mode=WAL; INSERT INTO system (TULAJDONOS) VALUES ('Mentett'); "
                                                 "CREATE TABLE kepek (adat BLOB); INSERT INTO kepek VALUES (randomblob(1500000));"));
            runScript(Tfmentes::backupArguments(QStringLiteral("nagy")));
            QVERIFY(QFile::copy(dir.file(QStringLiteral("mentes/backup-nagy.tar.xz")), archive));
            m_large = fileContent(dir.file(kDb));
        }
        const QByteArray& database = m_large;
        QVERIFY(database.size() > 1500000);
        WorkDir dir(false);
        TroubledFolder disk(TroubledFolder::FullDisk);
        if (!disk.available())
            QSKIP("a file system of its own needs root or a user namespace");
        QVERIFY(QFile::copy(dir.file(QStringLiteral("mentes.sh")), disk.file(QStringLiteral("mentes.sh"))));
        disk.put(kDb, database);
        QVERIFY(QDir(disk.path()).mkdir(QStringLiteral("mentes")));
        disk.leaveFree(database.size() + roomKb * 1024);
        QDir::setCurrent(disk.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(dir.path()); });

        runScript({"./mentes.sh", archive, action, ">", "hiba.txt"});
        // every line of the log is the script's own
        QCOMPARE(withoutHeads(disk.file(QStringLiteral("hiba.txt")), action),
                 (full ? disk.reason() : QStringLiteral("rendben: ") + archive) + QLatin1Char('\n'));
        QCOMPARE(entries(disk.file(QStringLiteral("mentes"))), QStringList{".lock"});
        QCOMPARE(fileContent(disk.file(kDb)), database);
    }

    // "Mentés" and "Gyors adatmentés" into a backup folder that the user may not write say so,
    // with the folder, and make nothing.
    void backupIntoAFolderWithoutTheRightToWrite_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::newRow("Mentés") << false;
        QTest::newRow("Gyors adatmentés") << true;
    }

    void backupIntoAFolderWithoutTheRightToWrite()
    {
        QFETCH(bool, quick);
        WorkDir dir(false);
        TroubledFolder locked(TroubledFolder::ReadOnly);
        if (!locked.available())
            QSKIP("a file system of its own needs root or a user namespace");
        locked.put(QStringLiteral("backup-A190314_qdrv41x.tar.xz"), "tegnapi");
        locked.refuseWrites();
        QVERIFY(QDir().mkdir(dir.file(QStringLiteral("mentes"))));
        const MountedAt mentes(locked.path(), dir.file(QStringLiteral("mentes")));
        QVERIFY(mentes.mounted);
        ui::Clock::fix(QDateTime(QDate(2019, 3, 15), QTime(9, 42)));
        RealScripts real;
        QString name = QStringLiteral("A190315_qdrv41x");
        if (quick) {
            Tfmentes::quickBackup();
        } else {
            name = QStringLiteral("m1");
            Tfmentes window;
            child<QLineEdit>(&window, "mentesnev")->setText(name);
            QTest::mouseClick(child<QWidget>(&window, "bt_mentes"), Qt::LeftButton);
        }
        const QString first = quick ? QStringLiteral("Az automatikus adatmentés nem sikerült, nem készült el: ")
                                    : QStringLiteral("Az adatmentés nem sikerült, nem készült el: ");
        QCOMPARE(ui::Dialogs::shown(), QStringList{first + QStringLiteral("mentes/backup-") + name + QStringLiteral(".tar.xz\nNincs írási jog: ")
                                                   + dir.path() + QStringLiteral("/mentes")});
        QCOMPARE(entries(dir.file(QStringLiteral("mentes"))), QStringList{"backup-A190314_qdrv41x.tar.xz"});
    }

    // A backup or a restore killed on its way leaves its temporary folder in mentes/, a whole copy
    // of the data; the next run of the script removes it, and only the folders that the script
    // names so: the user's files and folders of other names stay.
    void leftoversOfAKilledRunRemoved_data()
    {
        QTest::addColumn<QString>("killed");
        QTest::addColumn<QString>("next");
        for (const char* killed : {"backup", "restore"})
            for (const char* next : {"backup", "check"})
                QTest::addRow("%s killed, next %s", killed, next) << killed << next;
    }

    void leftoversOfAKilledRunRemoved()
    {
        QFETCH(QString, killed);
        QFETCH(QString, next);
        WorkDir dir;
        QDir().mkdir(dir.file("mentes"));
        QTemporaryDir outside;
        const QString good = m_archives.filePath(QStringLiteral("good.tar.xz"));
        // the user's own: files, a file and folders whose names come near the script's
        const QStringList own{".mentesem", "notes.txt", ".betoltes", ".betoltes.txt", ".betoltes.abc123", ".mentes.regi",
                              ".betoltes.1234567", ".mentes.Lnk123"};
        for (const QString& name : own.mid(0, 5))
            dir.write("mentes/" + name, "a felhasználóé");
        for (const QString& name : own.mid(5, 2)) {
            QVERIFY(QDir().mkdir(dir.file("mentes/" + name)));
            dir.write("mentes/" + name + "/jegyzet.txt", "a felhasználóé");
        }
        QVERIFY(QFile::link(outside.path(), dir.file("mentes/.mentes.Lnk123")));
        {
            QFile f(outside.filePath("jegyzet.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        const QString prefix = killed == "backup" ? QStringLiteral(".mentes.") : QStringLiteral(".betoltes.");
        const auto temporaries = [&] {
            QStringList found;
            for (const QString& name : QDir(dir.file("mentes")).entryList({prefix + "??????"}, QDir::Dirs | QDir::Hidden))
                if (!own.contains(name))
                    found << name;
            return found;
        };

        // a backup waits for the database that this connection locks, a restore for the program
        // that has it open: both with their temporary folder made
        if (killed == "backup") {
            dir.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
            dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS) VALUES ('Zárolt')"));
        }
        KillableScript run(killed == "backup" ? Tfmentes::backupArguments(QStringLiteral("m1"))
                                              : Tfvisszatoltes::restoreArguments(good));
        QVERIFY(run.process.waitForStarted());
        if (killed == "backup")
            QTRY_VERIFY_WITH_TIMEOUT(sqliteWaiting(dir.path()), 30000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.file("mentes/" + temporaries().value(0, "-") + "/" + kDb)), 30000);
        run.kill();
        db::Connection::close();
        QCOMPARE(temporaries().size(), 1);

        runScript(next == "backup" ? Tfmentes::backupArguments(QStringLiteral("m2")) : Tfvisszatoltes::checkArguments(good));
        QVERIFY(fileContent(dir.file("hiba.txt")).contains(next == "backup" ? "kész:" : "rendben:"));
        QCOMPARE(temporaries(), QStringList());
        QStringList left = entries(dir.file("mentes"));
        left.removeAll(QStringLiteral(".lock"));
        left.removeAll(QStringLiteral("backup-m2.tar.xz"));
        left.sort();
        QStringList expected = own;
        expected.sort();
        QCOMPARE(left, expected);
        for (const QString& name : own.mid(0, 5))
            QCOMPARE(fileContent(dir.file("mentes/" + name)), QByteArray("a felhasználóé"));
        for (const QString& name : own.mid(5))
            QCOMPARE(fileContent(dir.file("mentes/" + name + "/jegyzet.txt")), name == ".mentes.Lnk123" ? QByteArray("x")
                                                                                                      : QByteArray("a felhasználóé"));
    }

    // A backup that finds the database locked by another connection waits for the lock instead
    // of failing: the lock is let go once the script's sqlite3 is seen waiting.
    void backupWaitsForALockedDatabase()
    {
        WorkDir dir;
        RealScripts real;
        dir.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS) VALUES ('Zárolt')"));
        Tfmentes window;
        window.show();
        child<QLineEdit>(&window, "mentesnev")->setText(QStringLiteral("m1"));
        QTimer poll;
        bool waited = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (sqliteWaiting(dir.path())) {
                waited = true;
                poll.stop();
                db::Connection::close();
            }
        });
        poll.start(20);
        QTest::mouseClick(child<QWidget>(&window, "bt_mentes"), Qt::LeftButton);
        QVERIFY(waited);
        QCOMPARE(ui::Dialogs::shown(), QStringList{"Az adatmentés befejeződött.\nmentes/backup-m1.tar.xz"});
        QTemporaryDir out;
        tar({"-xJf", dir.file("mentes/backup-m1.tar.xz")}, out.path());
        QCOMPARE(sqlite(out.filePath(kDb), QStringLiteral("SELECT TULAJDONOS FROM system;")), QStringLiteral("Zárolt"));
    }

    // The quick backup always runs and is waited for; the daily one at exit only starts without
    // today's archive, after the program has let go of the database.
    void dailyBackup_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("archiveExists");
        QTest::addColumn<bool>("restorePending");
        QTest::addColumn<qint64>("fileLimit");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("shown");     // the messages; of a failure its first line and the reason
        const QStringList done{QStringLiteral("Az automatikus adatmentés elkészült.\rA190315_qdrv41x")};
        QTest::newRow("quick") << true << false << false << qint64(0) << true << done;
        QTest::newRow("quick again, archive there") << true << true << false << qint64(0) << true << done;
        QTest::newRow("quick, full disk") << true << false << false << kFullDisk << true
                                          << QStringList{"Az automatikus adatmentés nem sikerült, nem készült el: mentes/backup-A190315_qdrv41x.tar.xz",
                                                         "az adatbázis nem menthető"};
        QTest::newRow("exit, no archive today") << false << false << false << qint64(0) << true << QStringList();
        QTest::newRow("exit after today's backup") << false << true << false << qint64(0) << false << QStringList();
        QTest::newRow("exit after a restore was started") << false << false << true << qint64(0) << false << QStringList();
    }

    void dailyBackup()
    {
        QFETCH(bool, quick);
        QFETCH(bool, archiveExists);
        QFETCH(bool, restorePending);
        QFETCH(qint64, fileLimit);
        QFETCH(bool, starts);
        QFETCH(QStringList, shown);
        WorkDir dir(false);
        RealScripts real(fileLimit);
        globals().restore_pending = restorePending;
        ui::Clock::fix(QDateTime(QDate(2019, 3, 15), QTime(9, 42)));
        QDir().mkdir(dir.file("mentes"));
        const QString today = dir.file(QStringLiteral("mentes/backup-A190315_qdrv41x.tar.xz"));
        if (archiveExists)
            dir.write(QStringLiteral("mentes/backup-A190315_qdrv41x.tar.xz"), "x");
        // yesterday's archive does not count
        dir.write(QStringLiteral("mentes/backup-A190314_qdrv41x.tar.xz"), "x");
        Tfomenu window;
        window.show();
        dir.exec(QStringLiteral("UPDATE system SET TULAJDONOS = 'Napi'"));
        ui::ProcessRunner::clearRecorded();
        ui::Dialogs::clearShown();
        if (quick)
            QTest::mouseClick(child<QPushButton>(&window, "BitBtn_gyorsadatmentes"), Qt::LeftButton);
        else
            QVERIFY(window.close());
        QCOMPARE(scriptCalls(), starts ? QList<QStringList>{backupCall("A190315_qdrv41x")} : QList<QStringList>{});
        if (shown.size() == 2)
            checkOnlyMessage(shown.first(), shown.last());
        else
            QCOMPARE(ui::Dialogs::shown(), shown);
        if (quick) {
            // the archive is there once the message says so, and holds the latest data
            QCOMPARE(QFile::exists(today), fileLimit == 0);
            if (fileLimit == 0) {
                QTemporaryDir out;
                tar({"-xJf", today}, out.path());
                QCOMPARE(sqlite(out.filePath(kDb), QStringLiteral("SELECT TULAJDONOS FROM system;")), QStringLiteral("Napi"));
            }
        } else {
            // a script started at exit finds the database closed and its log checkpointed
            QCOMPARE(db::Connection::isOpen(), !starts);
            if (starts)
                QVERIFY(!QFile::exists(dir.file(kDb + "-wal")));
        }
        QVERIFY(!globals().quick_backup_running);
        QVERIFY(!QApplication::topLevelWidgets().contains(nullptr));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<Tfmentes*>(w));
    }

    // Without a restore started the program goes on, also after the window was shown.
    void restoreConfirmation_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the program") << false;
        QTest::newRow("Yes, then Kilépés, keeps it too") << true;
    }

    void restoreConfirmation()
    {
        QFETCH(bool, yes);
        WorkDir dir(false);
        ui::Dialogs::script({yes});
        bool windowShown = false;
        if (yes)
            onNextModal([&](QWidget* w) {
                windowShown = qobject_cast<Tfvisszatoltes*>(w) != nullptr;
                QTest::mouseClick(child<QPushButton>(w, "button1"), Qt::LeftButton);
            });
        QVERIFY(!Tfvisszatoltes::MenuItem15Click(nullptr));
        QCOMPARE(windowShown, yes);
        QCOMPARE(ui::Dialogs::shown(),
                 QStringList{" Valóban betölti a korábban készített adatmentést ?\n"
                             "Ha ezt a pontot futtatja, felülíródnak adatai a korábbiakkal.\n"});
        QVERIFY(ui::ProcessRunner::recorded().isEmpty());
    }

    void restoreChooser_data()
    {
        QTest::addColumn<QVariantList>("answers");  // file dialog answers; invalid = cancel
        QTest::addColumn<QString>("name");
        QTest::newRow("cancel the first time") << QVariantList{QVariant()} << "";
        QTest::newRow("chosen") << QVariantList{"/home/x/mentes/backup-A1.tar.xz"} << "/home/x/mentes/backup-A1.tar.xz";
        QTest::newRow("cancel keeps the last choice") << QVariantList{"/a b/c.tar.xz", QVariant()} << "/a b/c.tar.xz";
    }

    void restoreChooser()
    {
        QFETCH(QVariantList, answers);
        QFETCH(QString, name);
        WorkDir dir(false);
        ui::Dialogs::script(answers);
        Tfvisszatoltes window;
        QCOMPARE(child<QLineEdit>(&window, "edmenteskonyvtar")->text(), QDir::currentPath() + QStringLiteral("/mentes"));
        for (int i = 0; i < answers.size(); ++i)
            window.BitBtn1Click();
        QCOMPARE(child<QLineEdit>(&window, "mentesnev")->text(), name);
    }

    void restoreStart_data()
    {
        QTest::addColumn<QString>("archive");       // as typed; "@" stands for the working directory
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("shown");
        const QString done = QStringLiteral("Az adatok betöltése befejeződött. A programot ujra kell inditani.");
        QTest::newRow("full path with blanks") << "@/mentes/backup-heti mentés.tar.xz" << true << true << done;
        QTest::newRow("relative, leading dash") << "-backup.tar.xz" << true << true << done;
        QTest::newRow("empty") << "" << false << false << "Nincs kiválasztva a visszatöltendő mentés.";
        QTest::newRow("missing file") << "@/mentes/nincs.tar.xz" << false << false
                                      << "A mentés file nem található: @/mentes/nincs.tar.xz";
    }

    void restoreStart()
    {
        QFETCH(QString, archive);
        QFETCH(bool, create);
        QFETCH(bool, starts);
        QFETCH(QString, shown);
        WorkDir dir(false);
        archive.replace(QLatin1Char('@'), dir.path());
        shown.replace(QLatin1Char('@'), dir.path());
        QDir().mkdir(dir.file("mentes"));
        if (create)
            dir.write(QDir(dir.path()).relativeFilePath(archive), "x");
        Tfvisszatoltes window;
        window.show();
        child<QLineEdit>(&window, "mentesnev")->setText(archive);
        QTest::mouseClick(child<QWidget>(&window, "bt_mentes"), Qt::LeftButton);
        QCOMPARE(ui::Dialogs::shown(), QStringList{shown});
        QCOMPARE(window.isVisible(), !starts);
        // the archive is checked first (this run records it only, as passed)
        const QList<QStringList> calls = starts ? QList<QStringList>{{"./mentes.sh", archive, "check", ">", "hiba.txt"},
                                                                     {"./mentes.sh", archive, "restore", ">", "hiba.txt"},
                                                                     {"./mentes.sh", "restart", ">", "hiba.txt"}}
                                                : QList<QStringList>{};
        QCOMPARE(ui::ProcessRunner::recorded(), calls);
        QCOMPARE(globals().restore_pending, starts);
    }

    // "Betöltés" with an archive that the restore would refuse says why, keeps the program open
    // and changes nothing.
    void restoreRefusedBeforeTheEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged database") << "corrupt" << "sérült adatbázis a mentésben";
        QTest::newRow("another program's database") << "foreign" << "a mentésben nem a program adatbázisa van";
        QTest::newRow("empty database") << "empty" << "a mentésben nem a program adatbázisa van";
        QTest::newRow("no database") << "nodb" << "az archívumban nincs adatbázis";
        QTest::newRow("not an archive") << "garbage" << "nem olvasható archívum";
    }

    void restoreRefusedBeforeTheEnd()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        WorkDir dir(false);
        RealScripts real;
        const QString archive = m_archives.filePath(kind + QStringLiteral(".tar.xz"));
        Tfomenu window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        dir.exec(QStringLiteral("UPDATE system SET TULAJDONOS = 'Jelenlegi'"));
        ui::ProcessRunner::clearRecorded();

        QVERIFY(restoreThroughMenu(window, archive));
        QVERIFY(window.isVisible());
        QCOMPARE(scriptCalls(), QList<QStringList>{Tfvisszatoltes::checkArguments(archive)});
        QCOMPARE(ui::Dialogs::shown().size(), 3);      // the question, the chooser, the refusal
        const QStringList refusal = shownStartingWith(QStringLiteral("A mentés nem tölthető be"));
        QCOMPARE(refusal.size(), 1);
        checkMessage(refusal.first(), QStringLiteral("A mentés nem tölthető be, az adatok nem változtak: ") + archive, reason);
        QVERIFY(!globals().restore_pending);
        QCOMPARE(issuer(dir), QStringLiteral("Jelenlegi"));
        QVERIFY(QDir(dir.file("mentes")).entryList({"backup-visszatoltes_elott_*"}, QDir::Files).isEmpty());
    }

    // A restore that passed the check runs after the program has ended; should it still fail (the
    // archive changed, the disk filled), the next start says so once and the data are the old ones.
    void restoreAfterTheEnd_data()
    {
        QTest::addColumn<bool>("changeArchive");
        QTest::addColumn<qint64>("fileLimit");
        QTest::addColumn<QString>("reason");        // empty: restored
        QTest::newRow("restored") << false << qint64(0) << "";
        QTest::newRow("archive changed after the check") << true << qint64(0) << "nem olvasható archívum";
        QTest::newRow("full disk") << false << kFullDisk << "az archívum nem bontható ki";
    }

    void restoreAfterTheEnd()
    {
        QFETCH(bool, changeArchive);
        QFETCH(qint64, fileLimit);
        QFETCH(QString, reason);
        WorkDir dir(false);
        RealScripts real;
        QDir().mkdir(dir.file("mentes"));
        const QString archive = dir.file(QStringLiteral("mentes/backup-jo.tar.xz"));
        QVERIFY(QFile::copy(m_archives.filePath(QStringLiteral("good.tar.xz")), archive));
        {
            Tfomenu window;
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            dir.exec(QStringLiteral("UPDATE system SET TULAJDONOS = 'Jelenlegi'"));
            ui::ProcessRunner::clearRecorded();
            QVERIFY2(!restoreThroughMenu(window, archive), qPrintable(ui::Dialogs::shown().join(" | ")));
            QVERIFY(!window.isVisible());
            QCOMPARE(shownStartingWith(QStringLiteral("Az adatok betöltése")),
                     QStringList{"Az adatok betöltése befejeződött. A programot ujra kell inditani."});
            // the check ran; the restore and the restart are left for after the end
            QCOMPARE(scriptCalls(), (QList<QStringList>{Tfvisszatoltes::checkArguments(archive), Tfvisszatoltes::restoreArguments(archive),
                                                        Tfvisszatoltes::restartArguments()}));
        }
        db::Connection::close();
        if (changeArchive)
            QVERIFY(QFile(archive).resize(100));
        ui::ProcessRunner::limitFileSize(fileLimit);
        runScript(Tfvisszatoltes::restoreArguments(archive));
        ui::ProcessRunner::limitFileSize(0);

        freshGlobals();
        ui::Dialogs::clearShown();
        {
            Tfomenu next;
            if (reason.isEmpty())
                QCOMPARE(ui::Dialogs::shown(), QStringList());
            else
                checkOnlyMessage(QStringLiteral("Az adatok betöltése nem sikerült, az adatok a betöltés előttiek maradtak: ") + archive,
                             reason);
            QCOMPARE(issuer(dir), reason.isEmpty() ? QStringLiteral("Mentett") : QStringLiteral("Jelenlegi"));
        }
        ui::Dialogs::clearShown();
        Tfomenu again;
        QCOMPARE(ui::Dialogs::shown(), QStringList());
    }

    // The daily backup at exit runs after the program has ended; its failure is told at the next
    // start, once, and not while the script still runs.
    void dailyBackupToldAtNextStart_data()
    {
        QTest::addColumn<qint64>("fileLimit");
        QTest::addColumn<bool>("stillRunning");     // the script holds its lock at the next start
        QTest::addColumn<QString>("reason");        // empty: made
        QTest::newRow("made") << qint64(0) << false << "";
        QTest::newRow("full disk") << kFullDisk << false << "az adatbázis nem menthető";
        QTest::newRow("never ended") << qint64(0) << true << "A mentes.sh nem írt okot a hiba.txt fájlba.";
    }

    void dailyBackupToldAtNextStart()
    {
        QFETCH(qint64, fileLimit);
        QFETCH(bool, stillRunning);
        QFETCH(QString, reason);
        WorkDir dir(false);
        ui::Clock::fix(QDateTime(QDate(2019, 3, 15), QTime(9, 42)));
        {
            Tfomenu window;
            window.show();
            ui::ProcessRunner::clearRecorded();
            QVERIFY(window.close());
            QCOMPARE(scriptCalls(), QList<QStringList>{backupCall("A190315_qdrv41x")});
        }
        int lock = -1;
        if (stillRunning) {
            lock = ::open(QFile::encodeName(dir.file("mentes/.lock")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
        } else {
            ui::ProcessRunner::limitFileSize(fileLimit);
            runScript(backupCall("A190315_qdrv41x"));
            ui::ProcessRunner::limitFileSize(0);
        }
        QCOMPARE(QFile::exists(dir.file("mentes/backup-A190315_qdrv41x.tar.xz")), reason.isEmpty());

        const QString failed = QStringLiteral("A legutóbbi kilépéskor indított automatikus adatmentés nem sikerült, nem készült el: "
                                              "mentes/backup-A190315_qdrv41x.tar.xz");
        freshGlobals();
        ui::Dialogs::clearShown();
        {
            Tfomenu next;
            if (reason.isEmpty() || stillRunning)
                QCOMPARE(ui::Dialogs::shown(), QStringList());
            else
                checkOnlyMessage(failed, reason);
        }
        if (stillRunning) {
            ::close(lock);      // the script ended without a word
            freshGlobals();
            Tfomenu later;
            checkOnlyMessage(failed, reason);
        }
        ui::Dialogs::clearShown();
        Tfomenu again;
        QCOMPARE(ui::Dialogs::shown(), QStringList());
    }

    // The real script: the backup holds what was committed (also what still sits in the
    // write-ahead log), and the restore brings it back.
    void scriptRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("absolute");
        QTest::newRow("daily name") << "A190315_qdrv41x" << false;
        QTest::newRow("blanks and accents") << "heti mentés 1" << true;
        QTest::newRow("leading dash") << "-x" << false;
        QTest::newRow("named like an action") << "restart" << true;
    }

    void scriptRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(bool, absolute);
        WorkDir dir;
        dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS) VALUES ('Mentett Kft'), ('második')"));
        dir.write(QStringLiteral("logo.jpg"), "saved logo");
        QVERIFY(QFileInfo(dir.file(kDb + "-wal")).size() > 0);

        runScript(Tfmentes::backupArguments(name));
        const QString archive = QStringLiteral("mentes/backup-") + name + QStringLiteral(".tar.xz");
        QVERIFY2(QFile::exists(dir.file(archive)), qPrintable(fileContent(dir.file("hiba.txt"))));
        QVERIFY(QFile::exists(Tfmentes::archivePath(name)));

        dir.exec(QStringLiteral("DELETE FROM system WHERE TULAJDONOS='második'"));
        dir.exec(QStringLiteral("UPDATE system SET TULAJDONOS='Utána'"));
        dir.write(QStringLiteral("logo.jpg"), "later logo");
        db::Connection::close();

        runScript(Tfvisszatoltes::restoreArguments(absolute ? dir.file(archive) : archive));
        db::Connection::open(dir.file(kDb));
        QCOMPARE(dir.count(QStringLiteral("system")), 2);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT min(TULAJDONOS) FROM system")).toString(), QStringLiteral("Mentett Kft"));
        QCOMPARE(fileContent(dir.file("logo.jpg")), QByteArray("saved logo"));
        QVERIFY(fileContent(dir.file("hiba.txt")).contains("betöltve"));
    }

    // A restore takes only a database of this program; the data it replaces is archived first.
    void restoreArchiveKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("restored");
        QTest::newRow("good") << "good" << true;
        QTest::newRow("good, over a damaged database") << "damaged" << true;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("another program's database") << "foreign" << false;
        QTest::newRow("corrupt database") << "corrupt" << false;
        QTest::newRow("settings table without its row") << "norow" << false;
    }

    void restoreArchiveKinds()
    {
        QFETCH(QString, kind);
        QFETCH(bool, restored);
        WorkDir dir;
        QTemporaryDir build;
        dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS) VALUES ('Mentett')"));
        QString archive = build.filePath("mentes.tar.xz");
        if (kind == "good" || kind == "damaged") {
            runScript(Tfmentes::backupArguments(QStringLiteral("jo")));
            archive = dir.file(QStringLiteral("mentes/backup-jo.tar.xz"));
        } else {
            const QString db = build.filePath(kDb);
            if (kind == "empty") {
                QFile f(db);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else if (kind == "foreign") {
                sqlite(db, QStringLiteral("CREATE TABLE system (x); INSERT INTO system VALUES (1); CREATE TABLE notes (t);"));
            } else if (kind == "corrupt") {
                QFile::copy(dir.file(kDb), db);
                QFile f(db);
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.seek(100);
                f.write(QByteArray(8000, '\xA5'));
            } else {
                QFile::copy(dir.file(kDb), db);
                QFile::setPermissions(db, kOwnerFile);
                sqlite(db, QStringLiteral("DELETE FROM system;"));
            }
            tar({"-cJf", archive, kDb}, build.path());
        }
        dir.exec(QStringLiteral("UPDATE system SET TULAJDONOS = 'Jelenlegi'"));
        db::Connection::close();
        QByteArray damaged;
        if (kind == "damaged") {
            QFile f(dir.file(kDb));
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(0);
            f.write(QByteArray(4096, '\x5A'));
            f.close();
            damaged = fileContent(dir.file(kDb));
        }

        runScript(Tfvisszatoltes::restoreArguments(archive));
        const QString log = QString::fromUtf8(fileContent(dir.file("hiba.txt")));
        QVERIFY2(log.contains("betöltve") == restored, qPrintable(log));
        const QStringList before = QDir(dir.file("mentes")).entryList({"backup-visszatoltes_elott_*.tar.xz"}, QDir::Files);
        QCOMPARE(before.size(), restored ? 1 : 0);
        QVERIFY(QDir(dir.file("mentes")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

        db::Connection::open(dir.file(kDb));
        QCOMPARE(issuer(dir), restored ? QStringLiteral("Mentett") : QStringLiteral("Jelenlegi"));
        QCOMPARE(dir.count(QStringLiteral("mszkifej")), 0);
        if (restored) {
            // the archive taken before the restore holds the data that was replaced, and restores it
            QTemporaryDir out;
            tar({"-xJf", dir.file("mentes/" + before.first())}, out.path());
            if (kind == "damaged")
                QCOMPARE(fileContent(out.filePath(kDb)), damaged);     // kept as it was
            else
                QCOMPARE(sqlite(out.filePath(kDb), QStringLiteral("SELECT TULAJDONOS FROM system;")), QStringLiteral("Jelenlegi"));
            QCOMPARE(mode(dir.file(kDb)), kOwnerFile);
            QCOMPARE(mode(dir.file("mentes/" + before.first())), kOwnerFile);
        }
    }

    // The database, the backup folder and the archives are the owner's alone.
    void ownerOnlyFiles()
    {
        WorkDir dir;
        db::Connection::close();
        const QFile::Permissions open = kOwnerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(dir.file(kDb), open));
        db::Connection::open(dir.file(kDb));
        QCOMPARE(mode(dir.file(kDb)), kOwnerFile);
        dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS) VALUES ('x')"));
        QCOMPARE(mode(dir.file(kDb + "-wal")), kOwnerFile);

        QVERIFY(QDir().mkdir(dir.file("mentes")));
        QVERIFY(QFile::setPermissions(dir.file("mentes"), open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        runScript(Tfmentes::backupArguments(QStringLiteral("m1")));
        QCOMPARE(mode(dir.file("mentes")), kOwnerFolder);
        QCOMPARE(mode(dir.file("mentes/backup-m1.tar.xz")), kOwnerFile);
        QCOMPARE(mode(dir.file("hiba.txt")), kOwnerFile);

        QVERIFY(QDir(dir.file("mentes")).removeRecursively());
        Tfmentes window;
        QCOMPARE(mode(dir.file("mentes")), kOwnerFolder);
    }

    // Archives whose members would land outside the working directory, or are not the data
    // files, are refused whole: nothing is written and the database stays.
    void scriptRefusesForeignArchives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("parent path") << "parent";
        QTest::newRow("absolute path") << "absolute";
        QTest::newRow("symbolic link") << "symlink";
        QTest::newRow("unknown member") << "unknown";
        QTest::newRow("no database") << "nodb";
        QTest::newRow("not an archive") << "garbage";
    }

    void scriptRefusesForeignArchives()
    {
        QFETCH(QString, kind);
        WorkDir dir;
        QTemporaryDir outside;
        QTemporaryDir build;
        dir.exec(QStringLiteral("INSERT INTO system (TULAJDONOS) VALUES ('Jelenlegi')"));
        dir.write(QStringLiteral("logo.jpg"), "current logo");
        QFile::copy(dir.file(kDb), build.filePath(kDb));   // a valid database to carry along
        QFile::copy(dir.file(kDb), build.filePath("x"));
        const QString target = outside.filePath("kint.txt");
        const QString archive = build.filePath("rossz.tar.xz");
        if (kind == "parent") {
            tar({"-cJf", archive, "--transform", "s,^x$,../../kint.txt,", kDb, "x"}, build.path());
        } else if (kind == "absolute") {
            QFile::copy(build.filePath("x"), target);
            tar({"-cJPf", archive, kDb, target}, build.path());
            QFile::remove(target);
        } else if (kind == "symlink") {
            QFile::link(target, build.filePath("logo.jpg"));
            tar({"-cJf", archive, kDb, "logo.jpg"}, build.path());
        } else if (kind == "unknown") {
            tar({"-cJf", archive, kDb, "x"}, build.path());
        } else if (kind == "nodb") {
            QFile::rename(build.filePath("x"), build.filePath("logo.jpg"));
            tar({"-cJf", archive, "logo.jpg"}, build.path());
        } else {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not an archive");
        }
        db::Connection::close();
        runScript(Tfvisszatoltes::restoreArguments(archive));
        db::Connection::open(dir.file(kDb));
        QCOMPARE(issuer(dir), QStringLiteral("Jelenlegi"));
        QCOMPARE(fileContent(dir.file("logo.jpg")), QByteArray("current logo"));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFileInfo(dir.file("logo.jpg")).isSymLink());
        QVERIFY(QDir(dir.file("mentes")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QVERIFY(!fileContent(dir.file("hiba.txt")).contains("betöltve"));
    }
};

TROUBLED_FOLDER_MAIN(TestBackup)
#include "test_backup.moc"
