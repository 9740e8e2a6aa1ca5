#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder that refuses writes once refuseWrites() is called, as a user's disk does:
// - FullDisk: a small file system of its own (tmpfs) whose every free block is then taken;
// - ReadOnly: a folder without the right to write; for root, whom modes do not stop, a small
//   file system of its own that is mounted read-only.
// Mounting needs root; where the folder cannot be had, available() is false and the test skips.
class TroubledFolder {
public:
    enum Trouble { FullDisk, ReadOnly };

    explicit TroubledFolder(Trouble trouble);
    ~TroubledFolder();
    TroubledFolder(const TroubledFolder&) = delete;
    TroubledFolder& operator=(const TroubledFolder&) = delete;

    bool available() const { return m_available; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // A file put into the folder before it refuses writes; it stays readable.
    void put(const QString& name, const QByteArray& bytes) const;
    // What the test put into the folder stays readable.
    void refuseWrites();
    // The reason the program gives for a write this folder refused.
    QString reason() const;

    // The rows of a test of both troubles: the column "trouble" holds the Trouble.
    static void addRows();

private:
    Trouble m_trouble;
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_available = false;
};
