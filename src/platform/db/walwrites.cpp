#include "walwrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace db {

namespace {

// SQLite appends a frame to the log as two writes: its 24-byte header, then the page. The frames
// of a commit are gathered here and written at once when its last frame (the one whose header
// carries the database size) comes; that frame itself is written as it comes, after them. So
// nothing of a commit is held back once SQLite has written it, and every other use of the log
// (a read, a sync, its size, closing it) first writes out what is gathered.
constexpr int kFrameHeaderSize = 24;
constexpr std::size_t kGatherLimit = 4 << 20;
// The default layer writes at most 128 kB minus one in one call.
constexpr std::size_t kWriteSize = 124 << 10;

struct Gathered {
    sqlite3_int64 start = 0;
    std::vector<char> bytes;
    sqlite3_int64 commitPageAt = -1;    // where the page of the commit frame just begun goes
};

struct LogFile {
    sqlite3_file base;
    sqlite3_file* real;             // the default layer's file, laid right after this one
    Gathered* gathered;
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

LogFile* logFile(sqlite3_file* file)
{
    return reinterpret_cast<LogFile*>(file);
}

int writeOut(LogFile* f)
{
    Gathered& g = *f->gathered;
    if (g.bytes.empty())
        return SQLITE_OK;
    int rc = SQLITE_OK;
    for (std::size_t done = 0; done < g.bytes.size() && rc == SQLITE_OK; done += kWriteSize)
        rc = f->real->pMethods->xWrite(f->real, g.bytes.data() + done, int(std::min(kWriteSize, g.bytes.size() - done)),
                                       g.start + sqlite3_int64(done));
    g.bytes.clear();
    return rc;
}

bool commitFrameHeader(const void* data, int amount)
{
    if (amount != kFrameHeaderSize)
        return false;
    const auto* b = static_cast<const unsigned char*>(data);
    return (b[4] | b[5] | b[6] | b[7]) != 0;      // the database size after the commit, big-endian
}

int logWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    LogFile* f = logFile(file);
    Gathered& g = *f->gathered;
    const bool commitHeader = commitFrameHeader(data, amount);
    const bool commitPage = !commitHeader && offset == g.commitPageAt;
    g.commitPageAt = commitHeader ? offset + kFrameHeaderSize : -1;
    if (commitHeader || commitPage) {
        if (const int rc = writeOut(f); rc != SQLITE_OK)
            return rc;
        return f->real->pMethods->xWrite(f->real, data, amount, offset);
    }
    const bool follows = !g.bytes.empty() && offset == g.start + sqlite3_int64(g.bytes.size());
    if (!follows || g.bytes.size() + std::size_t(amount) > kGatherLimit) {
        if (const int rc = writeOut(f); rc != SQLITE_OK)
            return rc;
        g.start = offset;
    }
    const auto* b = static_cast<const char*>(data);
    g.bytes.insert(g.bytes.end(), b, b + amount);
    return SQLITE_OK;
}

int logClose(sqlite3_file* file)
{
    LogFile* f = logFile(file);
    const int written = writeOut(f);
    const int rc = f->real->pMethods->xClose(f->real);
    delete f->gathered;
    f->gathered = nullptr;
    return written != SQLITE_OK ? written : rc;
}

int logRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    LogFile* f = logFile(file);
    if (const int rc = writeOut(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xRead(f->real, data, amount, offset);
}

int logTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    LogFile* f = logFile(file);
    if (const int rc = writeOut(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xTruncate(f->real, size);
}

int logSync(sqlite3_file* file, int flags)
{
    LogFile* f = logFile(file);
    if (const int rc = writeOut(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xSync(f->real, flags);
}

int logFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    LogFile* f = logFile(file);
    if (const int rc = writeOut(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileSize(f->real, size);
}

int logLock(sqlite3_file* file, int level)
{
    LogFile* f = logFile(file);
    return f->real->pMethods->xLock(f->real, level);
}

int logUnlock(sqlite3_file* file, int level)
{
    LogFile* f = logFile(file);
    return f->real->pMethods->xUnlock(f->real, level);
}

int logCheckReservedLock(sqlite3_file* file, int* out)
{
    LogFile* f = logFile(file);
    return f->real->pMethods->xCheckReservedLock(f->real, out);
}

int logFileControl(sqlite3_file* file, int op, void* arg)
{
    LogFile* f = logFile(file);
    if (const int rc = writeOut(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int logSectorSize(sqlite3_file* file)
{
    LogFile* f = logFile(file);
    return f->real->pMethods->xSectorSize(f->real);
}

int logDeviceCharacteristics(sqlite3_file* file)
{
    LogFile* f = logFile(file);
    return f->real->pMethods->xDeviceCharacteristics(f->real);
}

// The log is never mapped nor given a shared index of its own; SQLite asks for neither.
const sqlite3_io_methods kLogMethods = {
    1,
    logClose,
    logRead,
    logWrite,
    logTruncate,
    logSync,
    logFileSize,
    logLock,
    logUnlock,
    logCheckReservedLock,
    logFileControl,
    logSectorSize,
    logDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_WAL))
        return g_real->xOpen(g_real, name, file, flags, outFlags);     // every other file is the default layer's own
    LogFile* f = logFile(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->gathered = nullptr;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (f->real->pMethods) {
        f->gathered = new Gathered;
        f->base.pMethods = &kLogMethods;
    }
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return g_real->xDelete(g_real, name, syncDir);
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name)
{
    return g_real->xDlOpen(g_real, name);
}

void vfsDlError(sqlite3_vfs*, int size, char* out)
{
    g_real->xDlError(g_real, size, out);
}

void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_real->xDlSym(g_real, handle, symbol);
}

void vfsDlClose(sqlite3_vfs*, void* handle)
{
    g_real->xDlClose(g_real, handle);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out)
{
    return g_real->xRandomness(g_real, size, out);
}

int vfsSleep(sqlite3_vfs*, int micros)
{
    return g_real->xSleep(g_real, micros);
}

int vfsCurrentTime(sqlite3_vfs*, double* out)
{
    return g_real->xCurrentTime(g_real, out);
}

int vfsGetLastError(sqlite3_vfs*, int size, char* out)
{
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return g_real->xCurrentTimeInt64(g_real, out);
}

int vfsSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return g_real->xSetSystemCall(g_real, name, call);
}

sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* name)
{
    return g_real->xGetSystemCall(g_real, name);
}

const char* vfsNextSystemCall(sqlite3_vfs*, const char* name)
{
    return g_real->xNextSystemCall(g_real, name);
}

bool install()
{
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real || g_real->iVersion < 3)
        return false;           // an unknown default layer is left as it is
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 3;
    g_vfs.szOsFile = int(sizeof(LogFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "szamlazo-log";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    g_vfs.xSetSystemCall = vfsSetSystemCall;
    g_vfs.xGetSystemCall = vfsGetSystemCall;
    g_vfs.xNextSystemCall = vfsNextSystemCall;
    return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

} // namespace

void useBatchedLogWrites()
{
    static const bool installed = install();
    (void)installed;
}

} // namespace db
