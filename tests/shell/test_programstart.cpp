// The program's start as a user meets it, under the program's own application object: one
// program per working directory, a full disk, the toolkit's own dialogs in Hungarian.
#include "support/troubledfolder.h"
#include "support/workdir.h"

#include "shell/folderlock.h"
#include "shell/startup.h"
#include "shell/tfomenu.h"
#include "db/connection.h"
#include "ui/application.h"
#include "ui/dialogs.h"

#include <QtTest>
#include <QtWidgets>

#include <sqlite3.h>

#include <cerrno>
#include <list>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when a process other than this one's descriptors holds the lock of the file.
bool lockedByAnother(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// SQLite's own file system as a full disk leaves it: what is there reads, but every write and
// every growth of the write-ahead log's shared-memory index fails with ENOSPC, with the result
// codes of the unix file system. Installed as the default, so the program's connection uses it.
class FullDisk {
public:
    FullDisk() = default;
    ~FullDisk() { empty(); }

    void empty()
    {
        db::Connection::close();    // the connection holds the file system until it closes
        if (m_filled)
            sqlite3_vfs_unregister(&vfs());
        m_filled = false;
    }

    void fill()
    {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        vfs() = *system;
        vfs().zName = "tele";
        vfs().pNext = nullptr;
        vfs().pAppData = system;
        vfs().xOpen = &open;
        QCOMPARE(sqlite3_vfs_register(&vfs(), 1), SQLITE_OK);
        m_filled = true;
    }

private:
    static sqlite3_vfs& vfs()
    {
        static sqlite3_vfs v;
        return v;
    }

    // The methods of each kind of file (the database's, the journals') with writes that fail.
    struct Methods {
        sqlite3_io_methods full;    // first: a file's pMethods points here
        const sqlite3_io_methods* system;
    };

    static Methods* methodsFor(const sqlite3_io_methods* system)
    {
        static std::list<Methods> kinds;
        for (Methods& m : kinds)
            if (m.system == system)
                return &m;
        Methods& m = kinds.emplace_back(Methods{*system, system});
        m.full.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) {
            errno = ENOSPC;
            return SQLITE_FULL;
        };
        if (system->xShmMap) {
            // the index file is made, but it cannot grow
            m.full.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** page) {
                const int mapped = reinterpret_cast<const Methods*>(f->pMethods)->system->xShmMap(f, region, size, 0, page);
                if (mapped != SQLITE_OK || *page || !extend)
                    return mapped;
                errno = ENOSPC;
                return SQLITE_IOERR_SHMSIZE;
            };
        }
        return &m;
    }

    static int open(sqlite3_vfs* self, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* system = static_cast<sqlite3_vfs*>(self->pAppData);
        const int rc = system->xOpen(system, name, file, flags, outFlags);
        if (rc == SQLITE_OK && file->pMethods)
            file->pMethods = &methodsFor(file->pMethods)->full;
        return rc;
    }

    bool m_filled = false;
};

// The program's start in this process; should it go on to its event loop, that ends at once.
int startProgram()
{
    QTimer guard;
    guard.setInterval(0);
    QObject::connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
    guard.start();
    return shell::runProgram(*qApp);
}

} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        fomenu = nullptr;   // a main window whose start-up failed never took its place
    }

    // A second start in a folder where the program runs says so and ends before it touches the
    // data; the lock goes with the first program, even when it is killed; another folder is free.
    void secondStartInTheSameFolderEnds()
    {
        WorkDir dir(false);
        const QString lockFile = dir.file(QString::fromLatin1(shell::FolderLock::kFileName));
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SZAMLAZO_NAV_URL"), QStringLiteral("https://127.0.0.1:9"));
        first.setProcessEnvironment(env);
        first.setWorkingDirectory(dir.path());
        first.start(QStringLiteral(SZAMLAZO_PROGRAM), {});
        QVERIFY(first.waitForStarted());
        auto stopFirst = qScopeGuard([&first] {
            first.kill();
            first.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(lockedByAnother(lockFile), 30000);

        QCOMPARE(startProgram(), 1);
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("A program már fut ebben a mappában: %1\n"
                                                                  "Egy mappa adataival egyszerre csak egy program dolgozhat.\n"
                                                                  "A program leáll.").arg(dir.path())});
        QVERIFY(!db::Connection::isOpen());
        QVERIFY(!fomenu);

        QTemporaryDir elsewhere;
        QVERIFY(shell::FolderLock(elsewhere.path()).acquired());

        stopFirst.dismiss();
        first.kill();
        QVERIFY(first.waitForFinished());
        // A child the program was starting as it was killed (the welcome sound) shares the lock's open
        // file until it runs its own program, which closes it.
        QTRY_VERIFY_WITH_TIMEOUT(!lockedByAnother(lockFile), 30000);
        shell::FolderLock after(dir.path());
        QVERIFY(after.acquired());
        QVERIFY(!shell::FolderLock(dir.path()).acquired());     // two in one process exclude each other too
    }

    // A start on a full disk says that the disk is full and which folder, and stores nothing:
    // whether reading the database already fails (its shared-memory index cannot grow) or only
    // the first write does.
    void fullDisk_data()
    {
        QTest::addColumn<bool>("writeAheadLog");
        QTest::newRow("index of the write-ahead log") << true;
        QTest::newRow("first write") << false;
    }

    void fullDisk()
    {
        QFETCH(bool, writeAheadLog);
        FullDisk disk;
        WorkDir dir(false);
        const QString database = dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile));
        if (writeAheadLog) {
            db::Connection::open(database);     // a database the program has used before
            db::Connection::close();
        }
        disk.fill();
        QCOMPARE(startProgram(), 1);
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Megtelt a lemez: nincs szabad hely a(z) %1 mappában.\n"
                                                                  "Szabadítson fel helyet a lemezen, és próbálja újra.\n"
                                                                  "A program leáll.").arg(dir.path())});
        disk.empty();
        db::Connection::open(database);
        QCOMPARE(dir.count(QStringLiteral("system")), 0);
    }

    // A start in a folder without the right to write says so, names the folder and ends; the
    // database stays as it was and no file is left there. A database the program has used before
    // keeps its write-ahead log mode, which cannot even read there.
    void folderWithoutTheRightToWrite_data()
    {
        QTest::addColumn<bool>("usedBefore");
        QTest::newRow("shipped database") << false;
        QTest::newRow("database used before") << true;
    }

    void folderWithoutTheRightToWrite()
    {
        QFETCH(bool, usedBefore);
        WorkDir dir(false);
        TroubledFolder folder(TroubledFolder::ReadOnly);
        if (!folder.available())
            QSKIP("a file system of its own needs root or a user namespace");
        const QString name = QString::fromLatin1(Tfomenu::kDatabaseFile);
        QFile shipped(dir.file(name));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        folder.put(name, shipped.readAll());
        if (usedBefore) {
            db::Connection::open(folder.file(name));
            db::Connection::close();
        }
        QFile written(folder.file(name));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray before = written.readAll();
        folder.refuseWrites();
        QDir::setCurrent(folder.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(dir.path()); });

        QCOMPARE(startProgram(), 1);
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Nincs írási jog: %1\nA program leáll.").arg(folder.path())});
        QVERIFY(!db::Connection::isOpen());
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
        QFile kept(folder.file(name));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
    }

    // The file chooser names the types, sizes and dates in Hungarian (with the program's date
    // text), as the application object's locale gives them, not the system's.
    void fileChooserInHungarian()
    {
        QVERIFY(shell::installToolkitTranslation(*qApp));
        WorkDir dir(false);
        ui::Dialogs::unscript();
        QDir(dir.path()).mkdir(QStringLiteral("mentes"));
        dir.write(QStringLiteral("backup-2026.tar.xz"), QByteArray(3000, 'x'));
        const QDateTime written(QDate(2026, 12, 14), QTime(13, 55, 42));
        for (const char* name : {"backup-2026.tar.xz", "mentes"}) {
            const struct timespec times[2] = {{written.toSecsSinceEpoch(), 0}, {written.toSecsSinceEpoch(), 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.file(QString::fromLatin1(name))).constData(), times, 0), 0);
        }

        QHash<QString, QStringList> rows;
        QStringList headers;
        onNextModal([&](QWidget* modal) {
            const auto closeAnyway = qScopeGuard([modal] { modal->close(); });
            auto* view = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(view);
            QAbstractItemModel* model = view->model();
            const auto row = [&](const QString& name) {
                for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                    if (model->index(r, 0, view->rootIndex()).data().toString() == name)
                        return r;
                return -1;
            };
            QTRY_VERIFY(row(QStringLiteral("backup-2026.tar.xz")) >= 0 && row(QStringLiteral("mentes")) >= 0);
            for (const QString& name : {QStringLiteral("backup-2026.tar.xz"), QStringLiteral("mentes")})
                for (int c = 1; c < 4; ++c)
                    rows[name] << model->index(row(name), c, view->rootIndex()).data().toString();
            for (int c = 0; c < 4; ++c)
                headers << model->headerData(c, Qt::Horizontal).toString();
        });
        QVERIFY(ui::Dialogs::openFile(QStringLiteral("Mentés keresése"), dir.path(), QStringLiteral("Minden (*)")).isEmpty());
        QCOMPARE(headers, QStringList({"Név", "Méret", "Típus", "Módosítás dátuma"}));
        QCOMPARE(rows.value(QStringLiteral("backup-2026.tar.xz")),
                 QStringList({"2,93 kB", "Tar archívum (XZ tömörítésű)", "2026.12.14 13:55"}));
        QCOMPARE(rows.value(QStringLiteral("mentes")).mid(1), QStringList({"mappa", "2026.12.14 13:55"}));
    }
};

int main(int argc, char** argv)
{
    TroubledFolder::enterOwnNamespace();
    ui::Application app(argc, argv);    // as the program makes it
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestProgramStart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return TroubledFolder::exitCode(QTest::qExec(&test, argc, argv));
}

#include "test_programstart.moc"
