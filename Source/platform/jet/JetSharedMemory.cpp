#include "JetSharedMemory.h"

#include <QByteArray>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

// The file control that asks the guard whether the index was cut (a number no SQLite op takes).
constexpr int FcntlIndexCut = 0x4c530001;

// SQLite's locks of the index (wal.c): the writer's, the checkpoint's, and the first read mark's of
// five; and the bytes of the index's two copies of its header.
constexpr int WriteLock = 0;
constexpr int CheckpointLock = 1;
constexpr int FirstReadMark = 3;
constexpr int ReadMarks = 5;
constexpr int HeaderBytes = 96;

struct Guard
{
    sqlite3_io_methods methods;
    const sqlite3_io_methods *inner;
    std::atomic<bool> cut;
    QByteArray index;       // the index's name
    sqlite3_int64 mapped;   // the end of the farthest region mapped
    QByteArray database;    // the database file's name
    IndexUntrustedFn untrusted;
    std::atomic<volatile void *> header{nullptr}; // the map of the index's first page
    bool writing = false; // holds the index's write lock, taken for SQLite's own writing
};

// The maps of the index that SQLite made for a connection: where, how long, whose.
struct Region
{
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> length{0};
    std::atomic<Guard *> guard{nullptr};
};
constexpr int RegionSlots = 1024;
Region regions[RegionSlots];

struct sigaction previousAction {};

// The databases whose logs were found cut, and those whose logs were refused (GuardLog), under one
// mutex; how many were refused: none, the usual case, is one load.
struct MarkedLogs
{
    std::mutex mutex;
    QSet<QByteArray> cut;
    QSet<QByteArray> refused;
    std::atomic<int> refusedCount{0};
};

MarkedLogs &markedLogs()
{
    static MarkedLogs logs;
    return logs;
}

bool logRefused(const QByteArray &database)
{
    MarkedLogs &logs = markedLogs();
    if (logs.refusedCount.load() == 0)
        return false;
    std::lock_guard lock(logs.mutex);
    return logs.refused.contains(database);
}

void refuseLog(const QByteArray &database)
{
    MarkedLogs &logs = markedLogs();
    std::lock_guard lock(logs.mutex);
    logs.refused.insert(QByteArray(database.constData(), database.size())); // a copy of its own
    logs.refusedCount.store(int(logs.refused.size()));
}

// What this process wrote into the log of a database since the log last began at its start
// (KeepOwnLog): per write, its length and keyed hash by where it begins; the log's header itself (its
// 32 bytes); where the last commit frame written ends; which file it is. And how many log guards and
// writers of the process have the database's log open and hold its write lock.
constexpr qint64 LogHeaderBytes = 32;
constexpr qint64 FrameHeaderBytes = 24;

struct OwnLog
{
    std::map<sqlite3_int64, std::pair<qint64, size_t>> writes;
    QByteArray header;
    sqlite3_int64 committed = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    int guards = 0;
    int writers = 0;
};

struct OwnLogs
{
    std::mutex mutex;
    QHash<QByteArray, OwnLog> logs;
    const size_t seed = size_t(QRandomGenerator::system()->generate64()); // nobody else can aim at a hash
};

OwnLogs &ownLogs()
{
    static OwnLogs logs;
    return logs;
}

size_t ownHash(const void *data, qint64 amount) { return qHashBits(data, size_t(amount), ownLogs().seed); }

quint32 bigEndianWord(const unsigned char *bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

// The bytes of a frame of the log whose header is Header, 0 when it is none.
qint64 frameBytes(const QByteArray &header)
{
    if (header.size() != LogHeaderBytes)
        return 0;
    const quint32 page = bigEndianWord(reinterpret_cast<const unsigned char *>(header.constData()) + 8);
    return page >= 512 && page <= 65536 && (page & (page - 1)) == 0 ? FrameHeaderBytes + qint64(page) : 0;
}

// A write of this process's into the log of Database (Log: its name, looked at when a new log begins).
void recordOwnWrite(const QByteArray &database, const char *log, const void *data, int amount, sqlite3_int64 offset)
{
    OwnLogs &own = ownLogs();
    std::lock_guard lock(own.mutex);
    OwnLog &state = own.logs[database];
    if (offset == 0) {
        // The log begins again: what was written before is done with.
        state.writes.clear();
        state.committed = 0;
        state.header = amount >= LogHeaderBytes ? QByteArray(static_cast<const char *>(data), LogHeaderBytes) : QByteArray();
        struct stat st {};
        const bool found = ::stat(log, &st) == 0;
        state.dev = found ? st.st_dev : 0;
        state.ino = found ? st.st_ino : 0;
        if (amount > LogHeaderBytes)
            state.header.clear(); // not a header as SQLite writes it
    } else if (offset < LogHeaderBytes) {
        state.header.clear();
    }
    // An older write the new one overlaps no longer says what its bytes are.
    auto it = state.writes.lower_bound(offset);
    if (it != state.writes.begin() && std::prev(it)->first + std::prev(it)->second.first > offset)
        --it;
    while (it != state.writes.end() && it->first < offset + amount)
        it = state.writes.erase(it);
    state.writes.emplace(offset, std::pair(qint64(amount), ownHash(data, amount)));
    // The header of a commit frame: the database's size after the commit, not zero.
    const qint64 frame = frameBytes(state.header);
    if (frame > 0 && offset >= LogHeaderBytes && (offset - LogHeaderBytes) % frame == 0 && amount >= 8
        && bigEndianWord(static_cast<const unsigned char *>(data) + 4) != 0)
        state.committed = std::max(state.committed, offset + frame);
}

void truncateOwnLog(const QByteArray &database, sqlite3_int64 size)
{
    OwnLogs &own = ownLogs();
    std::lock_guard lock(own.mutex);
    auto found = own.logs.find(database);
    if (found == own.logs.end())
        return;
    OwnLog &state = *found;
    auto it = state.writes.lower_bound(size);
    if (it != state.writes.begin() && std::prev(it)->first + std::prev(it)->second.first > size)
        --it;
    state.writes.erase(it, state.writes.end());
    state.committed = std::min(state.committed, size);
    if (size < LogHeaderBytes)
        state.header.clear();
}

// A log guard, or the index's writer, of Database began (By 1) or ended (-1).
void countOwnLog(const QByteArray &database, int OwnLog::*what, int by)
{
    OwnLogs &own = ownLogs();
    std::lock_guard lock(own.mutex);
    OwnLog &state = own.logs[database];
    state.*what += by;
    if (state.guards <= 0 && state.writers <= 0)
        own.logs.remove(database); // nothing of the process has the log open: nothing is kept
}

Guard *guardOf(sqlite3_file *file)
{
    // The guard is the memory the methods live in.
    return reinterpret_cast<Guard *>(const_cast<sqlite3_io_methods *>(file->pMethods));
}

void onBusError(int signal, siginfo_t *info, void *context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    bool ours = false;
    for (Region &region : regions) {
        Guard *guard = region.guard.load();
        const std::uintptr_t start = region.start.load();
        const std::size_t length = region.length.load();
        if (!guard || address < start || address >= start + length)
            continue;
        guard->cut.store(true);
        if (!ours
            && ::mmap(reinterpret_cast<void *>(start), length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
                   != MAP_FAILED)
            ours = true;
    }
    if (ours)
        return; // the read is made again, in the empty memory
    // Not an index of ours: as the process would have had it without the guard.
    if (previousAction.sa_flags & SA_SIGINFO) {
        if (previousAction.sa_sigaction) {
            previousAction.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = &onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
}

void addRegion(Guard *guard, volatile void *start, std::size_t length)
{
    const auto at = reinterpret_cast<std::uintptr_t>(start);
    for (Region &region : regions)
        if (region.guard.load() == guard && region.start.load() == at)
            return;
    for (Region &region : regions) {
        Guard *none = nullptr;
        if (region.guard.load() != nullptr)
            continue;
        region.start = 0;
        region.length = length;
        region.start = at;
        if (region.guard.compare_exchange_strong(none, guard))
            return;
    }
}

void dropRegions(Guard *guard)
{
    for (Region &region : regions) {
        Guard *own = guard;
        region.guard.compare_exchange_strong(own, nullptr);
    }
}

int shmMap(sqlite3_file *file, int page, int pageSize, int extend, void volatile **out)
{
    Guard *guard = guardOf(file);
    if (guard->cut.load()) {
        *out = nullptr;
        return SQLITE_IOERR_SHMMAP;
    }
    const int rc = guard->inner->xShmMap(file, page, pageSize, extend, out);
    if (rc == SQLITE_OK && *out) {
        if (page == 0)
            guard->header.store(*out);
        addRegion(guard, *out, std::size_t(pageSize));
        guard->mapped = std::max(guard->mapped, sqlite3_int64(page + 1) * pageSize);
    }
    return rc;
}

// Makes the index's header invalid, both copies (the caller holds the index's write lock): SQLite's
// next look finds the header changed and unusable, and rebuilds the index from the log.
void invalidateHeader(Guard *guard)
{
    auto *bytes = static_cast<volatile unsigned char *>(guard->header.load());
    for (int i = 0; i < HeaderBytes; ++i)
        bytes[i] = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int shmLock(sqlite3_file *file, int offset, int n, int flags)
{
    Guard *guard = guardOf(file);
    // A lock let go is let go; none is taken on a cut index.
    if (flags & SQLITE_SHM_UNLOCK) {
        const int rc = guard->inner->xShmLock(file, offset, n, flags);
        if (guard->writing && offset <= WriteLock && offset + n > WriteLock) {
            guard->writing = false;
            countOwnLog(guard->database, &OwnLog::writers, -1);
        }
        return rc;
    }
    // Whatever SQLite writes under the index's write lock, the log's own frames among it, is under way
    // from when the lock is taken (and judged) until it is let go (KeepOwnLog).
    const auto writes = [guard](int rc) {
        if (rc == SQLITE_OK && !guard->writing) {
            guard->writing = true;
            countOwnLog(guard->database, &OwnLog::writers, 1);
        }
        return rc;
    };
    const bool writerLock = (flags & SQLITE_SHM_EXCLUSIVE) && offset <= WriteLock && offset + n > WriteLock;
    // Nobody shortens an index in use: one shorter than what is mapped was cut (seen by its name,
    // which a look through a descriptor of the program's own would cost SQLite's locks on it).
    struct stat st {};
    if (guard->mapped > 0 && ::stat(guard->index.constData(), &st) == 0 && st.st_size < guard->mapped)
        guard->cut.store(true);
    if (guard->cut.load() || logRefused(guard->database))
        return SQLITE_IOERR_SHMLOCK;
    if (!guard->untrusted || n != 1 || !guard->header.load()) {
        const int rc = guard->inner->xShmLock(file, offset, n, flags);
        return writerLock ? writes(rc) : rc;
    }
    const bool exclusive = flags & SQLITE_SHM_EXCLUSIVE;
    if (exclusive && offset == WriteLock) {
        const int rc = guard->inner->xShmLock(file, offset, n, flags);
        if (rc == SQLITE_OK && guard->untrusted(guard->database, true))
            invalidateHeader(guard);
        return writes(rc);
    }
    const bool reads = !exclusive && offset >= FirstReadMark && offset < FirstReadMark + ReadMarks;
    const bool checkpoints = exclusive && offset == CheckpointLock;
    if ((reads || checkpoints) && guard->untrusted(guard->database, false)) {
        // Rebuilt before anything is read or copied through it: SQLite finds the header changed once
        // it holds its read mark, and reads it again.
        if (guard->inner->xShmLock(file, WriteLock, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE) == SQLITE_OK) {
            if (guard->untrusted(guard->database, true))
                invalidateHeader(guard);
            guard->inner->xShmLock(file, WriteLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
        } else if (checkpoints) {
            return SQLITE_BUSY; // a writer holds it: rebuilt at its next write, checkpointed after
        }
    }
    return guard->inner->xShmLock(file, offset, n, flags);
}

int shmUnmap(sqlite3_file *file, int deleteFlag)
{
    Guard *guard = guardOf(file);
    dropRegions(guard);
    if (std::exchange(guard->writing, false))
        countOwnLog(guard->database, &OwnLog::writers, -1);
    guard->header.store(nullptr);
    guard->mapped = 0; // an index made again is mapped again
    // A cut index is never removed: another program may still have it in use. Nor is the index of a
    // refused log, which stays as it is for the next open to judge.
    return guard->inner->xShmUnmap(file, guard->cut.load() || logRefused(guard->database) ? 0 : deleteFlag);
}

int fileControl(sqlite3_file *file, int op, void *arg)
{
    Guard *guard = guardOf(file);
    if (op == FcntlIndexCut) {
        *static_cast<int *>(arg) = guard->cut.load() ? 1 : 0;
        return SQLITE_OK;
    }
    return guard->inner->xFileControl(file, op, arg);
}

// SQLite's own layer reports a read the disk failed with EIO as SQLITE_IOERR_CORRUPTFS, which SQLite
// then says as a damaged database: the book would be taken for damaged and replaced by its copy. It is
// the disk's error, and stays one (the errno, EIO, is kept for the reason).
int diskRead(const sqlite3_io_methods *inner, sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    const int rc = inner->xRead(file, data, amount, offset);
    if (rc != SQLITE_IOERR_CORRUPTFS)
        return rc;
    errno = EIO;
    return SQLITE_IOERR_READ;
}

int readFile(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    return diskRead(guardOf(file)->inner, file, data, amount, offset);
}

int closeFile(sqlite3_file *file)
{
    Guard *guard = guardOf(file);
    dropRegions(guard);
    if (std::exchange(guard->writing, false))
        countOwnLog(guard->database, &OwnLog::writers, -1);
    const sqlite3_io_methods *inner = guard->inner;
    file->pMethods = inner;
    const int rc = inner->xClose(file);
    guard->~Guard();
    return rc;
}

struct LogGuard
{
    sqlite3_io_methods methods;
    const sqlite3_io_methods *inner;
    const char *database; // SQLite keeps the name while the file is open
    sqlite3_int64 written; // what SQLite put in the file that it reads as the log
    LogRefusedFn refused;
    const char *log; // the log's own name, kept the same way
};

LogGuard *logGuardOf(sqlite3_file *file)
{
    return reinterpret_cast<LogGuard *>(const_cast<sqlite3_io_methods *>(file->pMethods));
}

int logWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    LogGuard *guard = logGuardOf(file);
    sqlite3_int64 size = 0;
    // A write at the start begins a new log.
    if (offset > 0 && guard->written > 0 && guard->inner->xFileSize(file, &size) == SQLITE_OK && size < guard->written) {
        std::lock_guard lock(markedLogs().mutex);
        markedLogs().cut.insert(QByteArray(guard->database));
        return SQLITE_IOERR_WRITE;
    }
    const int rc = guard->inner->xWrite(file, data, amount, offset);
    if (rc == SQLITE_OK) {
        guard->written = offset == 0 ? amount : std::max(guard->written, offset + amount);
        recordOwnWrite(QByteArray(guard->database), guard->log, data, amount, offset);
    }
    return rc;
}

int logTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    LogGuard *guard = logGuardOf(file);
    const int rc = guard->inner->xTruncate(file, size);
    if (rc == SQLITE_OK) {
        guard->written = std::min(guard->written, size);
        truncateOwnLog(QByteArray(guard->database), size);
    }
    return rc;
}

int logRead(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    LogGuard *guard = logGuardOf(file);
    if (guard->refused) {
        const QByteArray database = QByteArray::fromRawData(guard->database, qsizetype(std::strlen(guard->database)));
        if (logRefused(database))
            return SQLITE_IOERR_READ;
        if (guard->refused(database)) {
            refuseLog(database);
            return SQLITE_IOERR_READ;
        }
    }
    return diskRead(guard->inner, file, data, amount, offset);
}

int logClose(sqlite3_file *file)
{
    LogGuard *guard = logGuardOf(file);
    countOwnLog(QByteArray(guard->database), &OwnLog::guards, -1);
    file->pMethods = guard->inner;
    return guard->inner->xClose(file);
}

} // namespace

std::size_t SharedMemoryGuardBytes() { return std::max(sizeof(Guard), sizeof(LogGuard)); }

void GuardLog(sqlite3_file *file, void *space, const char *database, LogRefusedFn refused, const char *log)
{
    const sqlite3_io_methods *inner = file->pMethods;
    if (!inner || !database || !log)
        return;
    countOwnLog(QByteArray(database), &OwnLog::guards, 1);
    auto *guard = new (space) LogGuard{*inner, inner, database, 0, refused, log};
    static_assert(offsetof(LogGuard, methods) == 0);
    guard->methods.xRead = &logRead;
    guard->methods.xWrite = &logWrite;
    guard->methods.xTruncate = &logTruncate;
    guard->methods.xClose = &logClose;
    file->pMethods = &guard->methods;
}

bool LogCut(sqlite3 *db)
{
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    std::lock_guard lock(markedLogs().mutex);
    return name && markedLogs().cut.contains(QByteArray(name));
}

bool LogRefused(sqlite3 *db)
{
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name && logRefused(QByteArray(name));
}

void ForgetLogCut(const char *database)
{
    MarkedLogs &logs = markedLogs();
    std::lock_guard lock(logs.mutex);
    logs.cut.remove(QByteArray(database));
    logs.refused.remove(QByteArray(database));
    logs.refusedCount.store(int(logs.refused.size()));
}

void GuardSharedMemory(sqlite3_file *file, void *space, const char *database, IndexUntrustedFn untrusted)
{
    const sqlite3_io_methods *inner = file->pMethods;
    if (!inner || inner->iVersion < 2 || !inner->xShmMap || !database)
        return;
    installHandler();
    auto *guard = new (space) Guard{*inner, inner, {false}, QByteArray(database) + "-shm", 0, QByteArray(database), untrusted};
    static_assert(offsetof(Guard, methods) == 0);
    guard->methods.xRead = &readFile;
    guard->methods.xShmMap = &shmMap;
    guard->methods.xShmLock = &shmLock;
    guard->methods.xShmUnmap = &shmUnmap;
    guard->methods.xFileControl = &fileControl;
    guard->methods.xClose = &closeFile;
    file->pMethods = &guard->methods;
}

QByteArray KeepOwnLog(const QByteArray &database, int fd, qint64 listed)
{
    OwnLogs &own = ownLogs();
    std::lock_guard lock(own.mutex);
    const auto found = own.logs.constFind(database);
    struct stat st {};
    if (found == own.logs.cend() || found->writers > 0 || ::fstat(fd, &st) != 0 || st.st_dev != found->dev || st.st_ino != found->ino)
        return QByteArray();
    const OwnLog &state = *found;
    const qint64 end = state.committed;
    if (frameBytes(state.header) == 0 || end <= LogHeaderBytes || st.st_size < end || listed > end)
        return QByteArray();
    // Every byte up to the end of the last commit, write by write as this process made them, read once:
    // what is checked is what is kept, whatever is written into the file meanwhile. The header this
    // process wrote is the one its frames were written under.
    QByteArray kept = state.header;
    kept.resize(end);
    for (qint64 at = LogHeaderBytes; at < end;) {
        const auto write = state.writes.find(at);
        if (write == state.writes.end() || at + write->second.first > end)
            return QByteArray();
        char *bytes = kept.data() + at;
        if (::pread(fd, bytes, size_t(write->second.first), at) != write->second.first
            || ownHash(bytes, write->second.first) != write->second.second)
            return QByteArray();
        at += write->second.first;
    }
    return kept;
}

void OwnLogMoved(const QByteArray &database, int fd)
{
    OwnLogs &own = ownLogs();
    std::lock_guard lock(own.mutex);
    const auto found = own.logs.find(database);
    struct stat st {};
    if (found != own.logs.end() && ::fstat(fd, &st) == 0) {
        found->dev = st.st_dev;
        found->ino = st.st_ino;
    }
}

bool IndexCut(sqlite3 *db)
{
    int cut = 0;
    return db && sqlite3_file_control(db, "main", FcntlIndexCut, &cut) == SQLITE_OK && cut != 0;
}



} // namespace jet
