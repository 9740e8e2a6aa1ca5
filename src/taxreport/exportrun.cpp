/*
 * While an ExportRun object lives, its export window is locked. The constructor sets a dynamic
 * property that running() reads, installs itself as the window's event filter and disables those
 * of the given controls that were enabled. The destructor re-enables only those controls, through
 * QPointer so that deleted ones are skipped, and then clears the property.
 */
#include "exportrun.h"

#include "ui/savefile.h"

#include <QDialog>
#include <QEvent>
#include <QDir>
#include <QKeyEvent>

namespace taxreport {

namespace {

const char* const kRunning = "szamlazo_export_running";

} // namespace

ExportRun::ExportRun(QDialog* window, const QList<QWidget*>& controls) : m_window(window)
{
    m_window->setProperty(kRunning, true);
    m_window->installEventFilter(this);
    for (QWidget* w : controls) {
        // A control that was already disabled is not recorded, so it stays disabled after the run.
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled.append(w);
        }
    }
}

ExportRun::~ExportRun()
{
    for (const QPointer<QWidget>& w : m_disabled)
        if (w)
            w->setEnabled(true);
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->setProperty(kRunning, false);
    }
}

bool ExportRun::running(const QDialog* window)
{
    return window->property(kRunning).toBool();
}

bool ExportRun::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Close) {
            // A close request is refused, and Escape is swallowed before QDialog can reject the
            // window.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void makeExportFolder(const QString& path)
{
    // An empty path makes no folder, and the folder is made one level deep only.
    if (!path.isEmpty())
        QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool openExportFile(ui::SaveFile& file)
{
    // Returns false if either the open or the permission change fails.
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace taxreport
