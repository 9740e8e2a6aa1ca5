/*
 * Gives each test its own working directory: a copy of dist without its SQL scripts, plus a
 * database built once per process. The current directory is moved there, and dialogs, process
 * starts and modal checks are scripted; the destructor undoes this and restores the previous
 * directory. Free helpers drive a window while a run is under way, type text into a widget and run
 * external programs.
 */
#include "workdir.h"

#include "db/connection.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace {

const char* const kDatabase = "szamla_fp_5_0_0_2018_utf8.db";

// Feeds the script on standard input; -bail stops at its first error, and a time-out after 60 s, a
// crash or a non-zero exit ends the whole test process.
void runSqlite(const QString& db, const QString& script)
{
    QProcess p;
    p.setStandardInputFile(script);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), db});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("sqlite3 failed on %s: %s", qPrintable(script), p.readAllStandardError().constData());
}

// The shipped database is built once per test process and copied for each working directory.
QString templateDatabase()
{
    // Both statics live until the process ends; an empty path means the template has not been
    // built yet.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QString::fromLatin1(kDatabase));
        runSqlite(path, WorkDir::distDir() + QStringLiteral("/schema.sql"));
        runSqlite(path, WorkDir::distDir() + QStringLiteral("/seed.sql"));
    }
    return path;
}

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(from).relativeFilePath(it.filePath());
        // The relative path must match exactly, so only the scripts at the top of dist are
        // skipped.
        if (rel == QLatin1String("schema.sql") || rel == QLatin1String("seed.sql"))
            continue;
        const QString target = to + QLatin1Char('/') + rel;
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(it.filePath(), target);
    }
}

} // namespace

QString WorkDir::sourceDir()
{
    return QString::fromUtf8(SZAMLAZO_SOURCE_DIR);
}

QString WorkDir::distDir()
{
    return sourceDir() + QStringLiteral("/dist");
}

WorkDir::WorkDir(bool openDatabase)
    : m_previous(QDir::currentPath())
{
    if (!m_dir.isValid())
        qFatal("no temporary directory");
    copyTree(distDir(), m_dir.path());
    QFile::copy(templateDatabase(), file(QString::fromLatin1(kDatabase)));
    // The copy gets owner read and write only, whatever mode the template had.
    QFile::setPermissions(file(QString::fromLatin1(kDatabase)), QFile::ReadOwner | QFile::WriteOwner);
    // Done after copying, so relative paths in the program resolve inside the working directory.
    QDir::setCurrent(m_dir.path());
    ui::Dialogs::script();
    ui::ProcessRunner::record(true);
    modalguard::install();
    if (openDatabase)
        db::Connection::open(file(QString::fromLatin1(kDatabase)));
}

WorkDir::~WorkDir()
{
    // Runs before the database closes and the scripts are removed; failStarts is reset as well,
    // for a test that switched it on.
    modalguard::checkUnused();
    db::Connection::close();
    ui::Dialogs::unscript();
    ui::ProcessRunner::record(false);
    ui::ProcessRunner::failStarts(false);
    QDir::setCurrent(m_previous);
}

QString WorkDir::path() const
{
    return m_dir.path();
}

QString WorkDir::file(const QString& name) const
{
    return m_dir.filePath(name);
}

void WorkDir::write(const QString& name, const QByteArray& content) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
    f.write(content);
}

void WorkDir::exec(const QString& sql, const QVariantList& values) const
{
    db::Connection::exec(sql, values);
}

QVariant WorkDir::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q = db::Connection::query(sql, values);
    // The first column of the first row, or a null QVariant when there is no row.
    return q.next() ? q.value(0) : QVariant();
}

int WorkDir::count(const QString& table) const
{
    // The table name goes through db::Connection::quoted; an empty result counts as 0.
    return scalar(QStringLiteral("SELECT count(*) FROM ") + db::Connection::quoted(table)).toInt();
}

void addActionsDuringRun(const QList<std::pair<const char*, const char*>>& pressRows)
{
    QTest::addColumn<QString>("action");
    // Row names from the caller must differ from the two fixed rows added below.
    for (const auto& [row, action] : pressRows)
        QTest::newRow(row) << QString::fromLatin1(action);
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("Esc") << QStringLiteral("escape");
}

bool actDuringRun(QWidget& window, QPushButton* start, const QString& action, const QHash<QString, RunPress>& presses)
{
    bool acted = false;
    // Queued before the click, so it fires only once the started run spins the event loop; acted
    // is true when no dialog was shown at that moment.
    QTimer::singleShot(0, &window, [&] {
        acted = ui::Dialogs::shown().isEmpty();
        if (const auto press = presses.constFind(action); press != presses.constEnd()) {
            QTest::mouseClick(press->button, Qt::LeftButton);
            press->handler();
        } else if (action == QLatin1String("close")) {
            // The window must refuse to close while the run is going.
            QVERIFY(!window.close());
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(&window, Qt::Key_Escape);
        } else {
            QFAIL(qPrintable(QStringLiteral("no such action: ") + action));
        }
    });
    QTest::mouseClick(start, Qt::LeftButton);
    return acted;
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as text, sent directly so the widget sees it at once, not
        // through the event queue.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

QString runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A time-out or non-zero exit returns a "failed" text with standard error instead of the
    // output, so callers compare the text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}
