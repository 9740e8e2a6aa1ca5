#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QDialog;
class QString;
class QWidget;

namespace ui {
class SaveFile;
}

namespace taxreport {

// One export run of an export window, for as long as the object lives: the given buttons are
// disabled and the window cannot be closed (close box, Esc), so that the events processed while
// it works can start nothing and end nothing.
class ExportRun : public QObject {
public:
    ExportRun(QDialog* window, const QList<QWidget*>& controls);
    ~ExportRun() override;
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // True while a run of this window is going on; a second press checks it and does nothing.
    static bool running(const QDialog* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QDialog> m_window;
    QList<QPointer<QWidget>> m_disabled;
};

// Makes an export folder, one level, readable by the owner only; an existing folder stays.
void makeExportFolder(const QString& path);
// Opens an export file that replaces the old one only when written whole, readable by the owner only.
bool openExportFile(ui::SaveFile& file);

} // namespace taxreport
