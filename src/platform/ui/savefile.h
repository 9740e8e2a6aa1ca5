#pragma once

#include <QSaveFile>

namespace ui {

// A file that replaces the one at its path only when it has been written whole, as QSaveFile does,
// and that also catches what QSaveFile (Qt 6.4) lets through on a full disk: a write that takes
// only part of its bytes, and buffered bytes that the commit cannot write; either would replace
// the old file with a cut one. It keeps the system's error code (errno) of the call that failed:
// Qt's file classes keep only an English text of it.
class SaveFile : public QSaveFile {
public:
    explicit SaveFile(const QString& path) : QSaveFile(path) {}

    bool open(OpenMode mode) override;
    // Replaces the file when every byte was written; otherwise the old file stays.
    bool commit();
    // `failed` ("A PDF fájl nem írható: ...") with the reason of the failure on the lines after it.
    QString failure(const QString& failed) const;

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    void keepCode();

    int m_code = 0;
    bool m_cut = false;
};

} // namespace ui
