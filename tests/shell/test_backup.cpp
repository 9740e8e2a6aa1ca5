#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/tfmentes.h"
#include "shell/tfomenu.h"
#include "shell/tfvisszatoltes.h"
#include "db/connection.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QtTest>
#include <QtWidgets>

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

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

private slots:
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

    void backupWindowStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("shown");
        const QString done = QStringLiteral("Az adatmentés befejeződött.");
        QTest::newRow("proposed") << "m190315_0942_qdrv41x" << false << true << done;
        QTest::newRow("blanks stay one argument") << "heti mentés 1" << false << true << done;
        QTest::newRow("leading dash") << "-rf" << false << true << done;
        QTest::newRow("empty") << "" << false << true << done;
        QTest::newRow("named like an action") << "restart" << false << true << done;
        QTest::newRow("slash refused") << "../kint" << false << false
                                       << "A mentési azonosító nem tartalmazhat \"/\" jelet.";
        QTest::newRow("sh cannot start") << "m1" << true << false << "Az adatmentés nem indítható el (sh ./mentes.sh).";
    }

    void backupWindowStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, startFails);
        QFETCH(bool, started);
        QFETCH(QString, shown);
        WorkDir dir(false);
        ui::ProcessRunner::failStarts(startFails);
        Tfmentes window;
        child<QLineEdit>(&window, "mentesnev")->setText(name);
        QTest::mouseClick(child<QWidget>(&window, "bt_mentes"), Qt::LeftButton);
        QCOMPARE(ui::Dialogs::shown(), QStringList{shown});
        if (started)
            QCOMPARE(ui::ProcessRunner::recorded(), QList<QStringList>{backupCall(name)});
        else if (!startFails)
            QVERIFY(ui::ProcessRunner::recorded().isEmpty());
    }

    // The quick backup always starts; the daily one at exit only without today's archive.
    void dailyBackup_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("archiveExists");
        QTest::addColumn<bool>("restorePending");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("shown");
        const QStringList done{QStringLiteral("Az automatikus adatmentés elkészült.\rA190315_qdrv41x")};
        QTest::newRow("quick") << true << false << false << true << done;
        QTest::newRow("quick again, archive there") << true << true << false << true << done;
        QTest::newRow("exit, no archive today") << false << false << false << true << QStringList();
        QTest::newRow("exit after today's backup") << false << true << false << false << QStringList();
        QTest::newRow("exit after a restore was started") << false << false << true << false << QStringList();
    }

    void dailyBackup()
    {
        QFETCH(bool, quick);
        QFETCH(bool, archiveExists);
        QFETCH(bool, restorePending);
        QFETCH(bool, starts);
        QFETCH(QStringList, shown);
        WorkDir dir(false);
        globals().restore_pending = restorePending;
        ui::Clock::fix(QDateTime(QDate(2019, 3, 15), QTime(9, 42)));
        QDir().mkdir(dir.file("mentes"));
        if (archiveExists)
            dir.write(QStringLiteral("mentes/backup-A190315_qdrv41x.tar.xz"), "x");
        // yesterday's archive does not count
        dir.write(QStringLiteral("mentes/backup-A190314_qdrv41x.tar.xz"), "x");
        Tfomenu window;
        window.show();
        ui::ProcessRunner::clearRecorded();
        ui::Dialogs::clearShown();
        if (quick)
            Tfmentes::quickBackup();
        else
            QVERIFY(window.close());
        QCOMPARE(ui::ProcessRunner::recorded(),
                 starts ? QList<QStringList>{backupCall("A190315_qdrv41x")} : QList<QStringList>{});
        QCOMPARE(ui::Dialogs::shown(), shown);
        QVERIFY(!globals().quick_backup_running);
        QVERIFY(!QApplication::topLevelWidgets().contains(nullptr));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<Tfmentes*>(w));
    }

    void restoreConfirmation_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the program") << false;
        QTest::newRow("Yes ends it after the window") << true;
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
        QCOMPARE(Tfvisszatoltes::MenuItem15Click(nullptr), yes);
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
        const QList<QStringList> calls = starts ? QList<QStringList>{{"./mentes.sh", archive, "restore", ">", "hiba.txt"},
                                                                     {"./mentes.sh", "restart", ">", "hiba.txt"}}
                                                : QList<QStringList>{};
        QCOMPARE(ui::ProcessRunner::recorded(), calls);
        QCOMPARE(globals().restore_pending, starts);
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

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
