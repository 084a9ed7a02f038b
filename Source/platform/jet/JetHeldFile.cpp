#include "JetHeldFile.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace jet {

const char HeldVfsName[] = "larkspend-held";

namespace {

// SQLite asks the size of a layer's file once, at registration; the default layer's must fit.
constexpr int HeldOsFileBytes = 4096;
constexpr int MarkBytes = 16;

std::mutex &heldMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QByteArray, int> &heldNames()
{
    static QHash<QByteArray, int> names;
    return names;
}

int heldDescriptor(const char *name)
{
    if (!name)
        return -1;
    std::lock_guard lock(heldMutex());
    return heldNames().value(QByteArray(name), -1);
}

sqlite3_vfs *baseVfs() { return sqlite3_vfs_find(nullptr); }

// The errno of the layer's own call that failed the last open of this thread (0: none did), given
// as the layer's last error: SQLite reports the refused open as a mere SQLITE_CANTOPEN.
thread_local int heldFailure = 0;
std::atomic<int> failMarkErrno{0};

bool writeMark(int fd, const unsigned char *mark, off_t at)
{
    if (const int injected = failMarkErrno.exchange(0); injected != 0) {
        heldFailure = injected;
        return false;
    }
    const ssize_t n = ::pwrite(fd, mark, MarkBytes, at);
    if (n == MarkBytes)
        return true;
    heldFailure = n < 0 ? errno : ENOSPC; // a short write of a regular file: no room for the rest
    return false;
}

// Whether File, as SQLite's layer opened it, is the file open on Fd: a mark written past the end
// through Fd reads back through File. Fd's file keeps its size.
bool isHeldFile(sqlite3_file *file, int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        heldFailure = errno;
        return false;
    }
    unsigned char mark[MarkBytes];
    unsigned char back[MarkBytes] = {};
    sqlite3_randomness(MarkBytes, mark);
    const bool written = writeMark(fd, mark, info.st_size);
    const bool same = written && file->pMethods->xRead(file, back, MarkBytes, info.st_size) == SQLITE_OK
                      && std::memcmp(mark, back, MarkBytes) == 0;
    if (::ftruncate(fd, info.st_size) != 0)
        return false;
    if (written && !same)
        heldFailure = ESTALE; // the name leads to another file than the one the program made
    return same;
}

// The rollback journal of a held database lives in memory: nothing is made beside the held file
// (VACUUM INTO journals its output whatever the journal mode).
struct MemoryJournal
{
    sqlite3_file base;
    QByteArray *bytes;
};

QByteArray &journalBytes(sqlite3_file *file) { return *reinterpret_cast<MemoryJournal *>(file)->bytes; }

const sqlite3_io_methods &memoryJournalMethods()
{
    static const sqlite3_io_methods methods = [] {
        sqlite3_io_methods m{};
        m.iVersion = 1;
        m.xClose = [](sqlite3_file *file) {
            delete reinterpret_cast<MemoryJournal *>(file)->bytes;
            file->pMethods = nullptr;
            return SQLITE_OK;
        };
        m.xRead = [](sqlite3_file *file, void *out, int amount, sqlite3_int64 offset) {
            const QByteArray &bytes = journalBytes(file);
            const qint64 have = std::max<qint64>(0, std::min<qint64>(bytes.size() - offset, amount));
            if (have > 0)
                std::memcpy(out, bytes.constData() + offset, size_t(have));
            if (have == amount)
                return SQLITE_OK;
            std::memset(static_cast<char *>(out) + have, 0, size_t(amount - have));
            return SQLITE_IOERR_SHORT_READ;
        };
        m.xWrite = [](sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset) {
            QByteArray &bytes = journalBytes(file);
            if (bytes.size() < offset + amount)
                bytes.resize(qsizetype(offset + amount), '\0');
            std::memcpy(bytes.data() + offset, data, size_t(amount));
            return SQLITE_OK;
        };
        m.xTruncate = [](sqlite3_file *file, sqlite3_int64 size) {
            if (journalBytes(file).size() > size)
                journalBytes(file).resize(qsizetype(size));
            return SQLITE_OK;
        };
        m.xSync = [](sqlite3_file *, int) { return SQLITE_OK; };
        m.xFileSize = [](sqlite3_file *file, sqlite3_int64 *size) {
            *size = journalBytes(file).size();
            return SQLITE_OK;
        };
        m.xLock = [](sqlite3_file *, int) { return SQLITE_OK; };
        m.xUnlock = [](sqlite3_file *, int) { return SQLITE_OK; };
        m.xCheckReservedLock = [](sqlite3_file *, int *out) {
            *out = 0;
            return SQLITE_OK;
        };
        m.xFileControl = [](sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; };
        m.xSectorSize = [](sqlite3_file *) { return 512; };
        m.xDeviceCharacteristics = [](sqlite3_file *) { return 0; };
        return m;
    }();
    return methods;
}

// Whether Name is the rollback journal of a held file.
bool isHeldJournal(const char *name)
{
    static const QByteArray suffix = "-journal";
    const QByteArray n(name);
    return n.endsWith(suffix) && heldDescriptor(n.chopped(suffix.size()).constData()) >= 0;
}

int heldOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    file->pMethods = nullptr;
    heldFailure = 0;
    sqlite3_vfs *base = baseVfs();
    if (!base || base->szOsFile > HeldOsFileBytes)
        return SQLITE_CANTOPEN;
    if (!name) // a temporary file of SQLite's own, unnamed
        return base->xOpen(base, name, file, flags, outFlags);
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && isHeldJournal(name)) {
        reinterpret_cast<MemoryJournal *>(file)->bytes = new QByteArray;
        file->pMethods = &memoryJournalMethods();
        if (outFlags)
            *outFlags = flags;
        return SQLITE_OK;
    }
    const int fd = (flags & SQLITE_OPEN_MAIN_DB) ? heldDescriptor(name) : -1;
    if (fd < 0) // a log beside a held file, or a name nobody registered
        return SQLITE_CANTOPEN;
    const int rc = base->xOpen(base, name, file, flags & ~(SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE), outFlags);
    if (rc != SQLITE_OK || !file->pMethods) {
        // The program made the file and holds it: a name that no longer opens was moved or replaced.
        heldFailure = errno = ESTALE;
        return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
    }
    if (!isHeldFile(file, fd)) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
        // A connection on another layer that opens this file (VACUUM INTO) asks its own layer for
        // the last error, which is errno.
        if (heldFailure != 0)
            errno = heldFailure;
        return SQLITE_CANTOPEN;
    }
    return SQLITE_OK;
}

// Nothing beside a held file is removed by name: the layer never made anything there.
int heldDelete(sqlite3_vfs *, const char *, int) { return SQLITE_OK; }

int heldAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    if (heldDescriptor(name) < 0) {
        *result = 0;
        return SQLITE_OK;
    }
    sqlite3_vfs *base = baseVfs();
    return base->xAccess(base, name, flags, result);
}

// A registered name stays as it is: no link in it is followed to another name.
int heldFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    if (heldDescriptor(name) >= 0) {
        const size_t length = std::strlen(name);
        if (length + 1 > size_t(size))
            return SQLITE_CANTOPEN;
        std::memcpy(out, name, length + 1);
        return SQLITE_OK;
    }
    sqlite3_vfs *base = baseVfs();
    return base->xFullPathname(base, name, size, out);
}

sqlite3_vfs &heldVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        const sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        v.iVersion = 2;
        v.szOsFile = HeldOsFileBytes;
        v.mxPathname = base ? base->mxPathname : 512;
        v.zName = HeldVfsName;
        v.xOpen = &heldOpen;
        v.xDelete = &heldDelete;
        v.xAccess = &heldAccess;
        v.xFullPathname = &heldFullPathname;
        v.xDlOpen = [](sqlite3_vfs *, const char *name) { return baseVfs()->xDlOpen(baseVfs(), name); };
        v.xDlError = [](sqlite3_vfs *, int n, char *out) { baseVfs()->xDlError(baseVfs(), n, out); };
        v.xDlSym = [](sqlite3_vfs *, void *lib, const char *symbol) { return baseVfs()->xDlSym(baseVfs(), lib, symbol); };
        v.xDlClose = [](sqlite3_vfs *, void *lib) { baseVfs()->xDlClose(baseVfs(), lib); };
        v.xRandomness = [](sqlite3_vfs *, int n, char *out) { return baseVfs()->xRandomness(baseVfs(), n, out); };
        v.xSleep = [](sqlite3_vfs *, int us) { return baseVfs()->xSleep(baseVfs(), us); };
        v.xCurrentTime = [](sqlite3_vfs *, double *now) { return baseVfs()->xCurrentTime(baseVfs(), now); };
        v.xGetLastError = [](sqlite3_vfs *, int n, char *out) {
            return heldFailure != 0 ? heldFailure : baseVfs()->xGetLastError(baseVfs(), n, out);
        };
        v.xCurrentTimeInt64 = [](sqlite3_vfs *, sqlite3_int64 *now) {
            sqlite3_vfs *base = baseVfs();
            if (base->iVersion >= 2 && base->xCurrentTimeInt64)
                return base->xCurrentTimeInt64(base, now);
            double days = 0;
            const int rc = base->xCurrentTime(base, &days);
            *now = sqlite3_int64(days * 86400000.0);
            return rc;
        };
        return v;
    }();
    return vfs;
}

void registerHeldVfs()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_vfs_register(&heldVfs(), 0); });
}

} // namespace

HeldName::HeldName(const QByteArray &name, int fd) : m_name(name)
{
    registerHeldVfs();
    std::lock_guard lock(heldMutex());
    heldNames().insert(m_name, fd);
}

HeldName::~HeldName()
{
    std::lock_guard lock(heldMutex());
    heldNames().remove(m_name);
}

bool isHeldName(const char *name) { return heldDescriptor(name) >= 0; }

int openHeldDatabase(const QByteArray &name, sqlite3 **db, int flags)
{
    registerHeldVfs();
    return sqlite3_open_v2(name.constData(), db, flags & ~SQLITE_OPEN_CREATE, HeldVfsName);
}

namespace heldfile_test {
void FailNextMark(int Errno) { failMarkErrno = Errno; }
} // namespace heldfile_test

QString heldUri(const QByteArray &name)
{
    registerHeldVfs();
    QByteArray uri = "file:";
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || std::strchr("/-._~", b))
            uri += char(b);
        else
            uri += '%' + QByteArray(1, hex[b >> 4]) + hex[b & 15];
    }
    return QString::fromLatin1(uri + "?vfs=" + HeldVfsName);
}

} // namespace jet
