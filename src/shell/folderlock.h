#pragma once

#include <QString>

namespace shell {

// One program per working directory: a lock on the file "szamlazo.lock" there, held while this
// object lives. The system drops it when the process ends, however it ends, so a crash leaves
// nothing to clean up.
class FolderLock {
public:
    static const char* const kFileName;

    // Tries to take the lock of `folder` at once.
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False when the program may not go on: refusal() says why (another program holds the
    // folder, or the disk is full). A file system without locks lets it go on unlocked.
    bool acquired() const { return m_refusal.isEmpty(); }
    QString refusal() const { return m_refusal; }

private:
    int m_fd = -1;
    QString m_refusal;
};

} // namespace shell
