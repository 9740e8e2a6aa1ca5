#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// A folder that refuses writes once refuseWrites() is called, as a user's disk does:
// - FullDisk: a small file system of its own (tmpfs) whose every free block is then taken;
// - ReadOnly: a small file system of its own that is then mounted read-only (modes do not stop
//   root, nor the root of a user namespace).
// Mounting needs root; a test process that is not root enters a user and mount namespace of its
// own first (TROUBLED_FOLDER_MAIN), where it is. Where neither works, available() is false, the
// test skips, and the process ends with kSkippedExitCode, which ctest counts as skipped.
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
    // For FullDisk: takes the free room but about `bytes` (whole pages), which later writes may use.
    void leaveFree(qint64 bytes);
    // The reason the program gives for a write this folder refused.
    QString reason() const;

    // The rows of a test of both troubles: the column "trouble" holds the Trouble.
    static void addRows();

    // Called first in main, before any thread starts: a process that is not root becomes the root
    // of a user and mount namespace of its own, so that it may mount the folders.
    static void enterOwnNamespace();
    // What main returns: Qt Test's result, or kSkippedExitCode when nothing failed but a folder
    // could not be had.
    static int exitCode(int testResult);
    // Above the failure counts Qt Test returns (at most 127).
    static constexpr int kSkippedExitCode = 254;

private:
    Trouble m_trouble;
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_available = false;
};

// QTEST_MAIN for a test that uses TroubledFolder.
#define TROUBLED_FOLDER_MAIN(TestObject) \
    int main(int argc, char* argv[]) \
    { \
        TroubledFolder::enterOwnNamespace(); \
        QTEST_MAIN_SETUP() \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return TroubledFolder::exitCode(QTest::qExec(&tc, argc, argv)); \
    }
