#pragma once

#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>

namespace ui {

// A file that replaces the one at its path only when it has been written whole, as QSaveFile does,
// and that also catches what QSaveFile (Qt 6.4) lets through on a full disk: a write that takes
// only part of its bytes, and buffered bytes that the commit cannot write; either would replace
// the old file with a cut one. It keeps the system's error code (errno) of the call that failed:
// Qt's file classes keep only an English text of it.
// The QSaveFile is its own: no caller can commit it past these checks.
class SaveFile : public QIODevice {
public:
    explicit SaveFile(const QString& path) : m_file(path) {}

    bool open(OpenMode mode) override;
    // Replaces the file when every byte was written; otherwise the old file stays.
    bool commit();
    // Drops what was written: the commit that follows fails and the old file stays.
    void cancelWriting() { m_file.cancelWriting(); }
    // As cancelWriting(); the device is closed.
    void close() override;
    bool setPermissions(QFileDevice::Permissions permissions) { return m_file.setPermissions(permissions); }
    QString fileName() const { return m_file.fileName(); }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 offset) override;
    // `failed` ("A PDF fájl nem írható: ...") with the reason of the failure on the lines after it.
    QString failure(const QString& failed) const;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    void keepCode();

    QSaveFile m_file;
    int m_code = 0;
    bool m_cut = false;
};

} // namespace ui
