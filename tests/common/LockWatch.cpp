/*
 * Fails the running test when a close would cost the process the POSIX locks SQLite holds.
 * WatchLocks puts watchedOpen and watchedSqliteClose into SQLite's unix layer, and they record its
 * open files in sqliteFiles. Closes by the program reach the C functions defined further down,
 * which hand the descriptor to checkClose before the system closes it. checkClose looks the file
 * up in that table, then in /proc/locks, and reports through gtest. Thread-local flags let through
 * SQLite's own closes, the watch's own and those in a separate descriptor table.
 */
#include "LockWatch.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The files SQLite has open, by its descriptors: free slots hold -1. Lock-free, as a child forked
// from a busy process closes descriptors before it runs anything else.
struct SqliteFile
{
    std::atomic<int> fd{-1};
    std::atomic<quint64> dev{0};
    std::atomic<quint64> ino{0};
};
constexpr int Slots = 512;
SqliteFile sqliteFiles[Slots];

thread_local bool inSqliteClose = false;
// Set while checkClose works, so that a close made by something it calls is not checked in turn.
thread_local bool inWatch = false;
// The thread closes in a descriptor table of its own: its closes drop no lock of the program's.
thread_local bool ownTable = false;

using SystemOpen = int (*)(const char *, int, int);
using SystemClose = int (*)(int);
SystemOpen sqliteOpen = nullptr;
SystemClose sqliteClose = nullptr;

// The bare system call, as close would lead back to the definition below and its check.
int realClose(int fd) { return int(::syscall(SYS_close, fd)); }

int watchedOpen(const char *path, int flags, int mode)
{
    const int fd = sqliteOpen(path, flags, mode);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fd;
    for (SqliteFile &slot : sqliteFiles) {
        int free = -1;
        if (slot.fd.load() == -1) {
            slot.dev = quint64(st.st_dev);
            slot.ino = quint64(st.st_ino);
            if (slot.fd.compare_exchange_strong(free, fd))
                break;
        }
    }
    return fd;
}

int watchedSqliteClose(int fd)
{
    // The slot is freed before the close: once closed, the number can go to another thread's open
    // at once, and clearing it later could wipe out that new entry.
    for (SqliteFile &slot : sqliteFiles) {
        int own = fd;
        if (slot.fd.compare_exchange_strong(own, -1))
            break;
    }
    inSqliteClose = true;
    const int rc = sqliteClose(fd);
    inSqliteClose = false;
    return rc;
}

bool sqliteHasOpen(const struct stat &st, int fd)
{
    for (const SqliteFile &slot : sqliteFiles) {
        const int held = slot.fd.load();
        // The descriptor being closed does not count itself. With SQLite on 7 and 9 of one file, a
        // close of 12 matches at 7, and a close of 7 outside SQLite's close matches at 9.
        if (held >= 0 && held != fd && slot.dev.load() == quint64(st.st_dev) && slot.ino.load() == quint64(st.st_ino))
            return true;
    }
    return false;
}

// How many POSIX locks /proc/locks shows this process holding on the file St.
int processLocks(const struct stat &st)
{
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Process 4242, device 8:1 and inode 99 give " 4242 08:01:99 "; the spaces at both ends keep
    // process 14242 or inode 990 from matching.
    char wanted[96];
    std::snprintf(wanted, sizeof wanted, " %d %02x:%02x:%llu ", int(::getpid()), major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    static thread_local char text[1 << 16];
    size_t kept = 0;
    int found = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text + kept, sizeof text - 1 - kept);
        if (n <= 0)
            break;
        kept += size_t(n);
        text[kept] = '\0';
        // Whole lines only; the last, cut, waits for the next read.
        char *end = std::strrchr(text, '\n');
        if (!end)
            break;
        *end = '\0';
        for (char *line = text; line && *line;) {
            char *next = std::strchr(line, '\n');
            if (next)
                *next++ = '\0';
            if (std::strstr(line, " POSIX ") && !std::strstr(line, "->") && std::strstr(line, wanted))
                ++found;
            line = next;
        }
        // With 100 bytes kept and the last line end at index 89, the 10 bytes after it move to the
        // front and the next read goes on behind them.
        const size_t rest = kept - size_t(end + 1 - text);
        std::memmove(text, end + 1, rest);
        kept = rest;
    }
    realClose(fd);
    return found;
}

QString placeOfCall()
{
    void *frames[40];
    const int n = ::backtrace(frames, 40);
    QString place;
    char **names = ::backtrace_symbols(frames, n);
    for (int i = 2; names && i < n; ++i) {
        QByteArray line(names[i]);
        // "file(mangled+offset) [address]": the mangled name readable.
        const qsizetype open = line.indexOf('('), plus = line.indexOf('+', open);
        if (open >= 0 && plus > open + 1) {
            int status = 0;
            char *readable = abi::__cxa_demangle(line.mid(open + 1, plus - open - 1).constData(), nullptr, nullptr, &status);
            if (status == 0 && readable)
                line = line.left(open + 1) + readable + line.mid(plus);
            std::free(readable);
        }
        place += QStringLiteral("\n  ") + QString::fromLocal8Bit(line);
    }
    std::free(names);
    return place;
}

QString pathOf(int fd)
{
    char buffer[4096];
    // By thread-self, as the thread may have a descriptor table of its own. readlink adds no
    // closing zero, so the length it returns bounds the text.
    const ssize_t n = ::readlink(QByteArray("/proc/thread-self/fd/" + QByteArray::number(fd)).constData(), buffer, sizeof buffer - 1);
    return n > 0 ? QString::fromLocal8Bit(buffer, int(n)) : QString();
}

// Before Fd is closed in the program's own table: a close of a file SQLite holds locks on, through
// another descriptor than SQLite's own, drops them.
void checkClose(int fd)
{
    if (fd < 0 || inSqliteClose || inWatch || ownTable)
        return;
    inWatch = true;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    // The cheap tests come first: /proc/locks is read just for a regular file that SQLite has open
    // by another descriptor.
    if (flags >= 0 && !(flags & O_PATH) && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && sqliteHasOpen(st, fd)
        && processLocks(st) > 0)
        ADD_FAILURE() << "a descriptor of " << pathOf(fd).toStdString()
                      << " was closed in the program's own descriptor table while SQLite held locks on the file: "
                         "every lock of the process on it is gone. Closed at:"
                      << placeOfCall().toStdString();
    inWatch = false;
}

} // namespace

extern "C" int close(int Fd)
{
    checkClose(Fd);
    return realClose(Fd);
}

extern "C" int fclose(FILE *Stream)
{
    // The next definition after this one, looked up once. The C library closes the descriptor
    // inside it without calling the close above, so the check is made here.
    static const auto real = reinterpret_cast<int (*)(FILE *)>(::dlsym(RTLD_NEXT, "fclose"));
    if (Stream)
        checkClose(::fileno(Stream));
    return real(Stream);
}

extern "C" int unshare(int Flags)
{
    const int rc = int(::syscall(SYS_unshare, Flags));
    if (rc == 0 && (Flags & CLONE_FILES))
        ownTable = true;
    return rc;
}

// With CLOSE_RANGE_UNSHARE the system closes in a fresh copy of the table, so nothing is checked.
// Otherwise a call for 3 up to the highest number checks the open ones from 3 to 4095, then passes
// the whole range on.
extern "C" int close_range(unsigned First, unsigned Last, int Flags)
{
    // Closes in the program's table drop locks too.
    if (!(Flags & CLOSE_RANGE_UNSHARE) && !ownTable)
        for (unsigned fd = First; fd <= Last && fd < 4096; ++fd)
            if (::fcntl(int(fd), F_GETFD) >= 0)
                checkClose(int(fd));
    const int rc = int(::syscall(SYS_close_range, First, Last, Flags));
    if (rc == 0 && (Flags & CLOSE_RANGE_UNSHARE))
        ownTable = true;
    return rc;
}

namespace testenv {

void WatchLocks()
{
    sqlite3_vfs *unix = sqlite3_vfs_find("unix");
    // The system call table came with version 3 of the interface. A second swap would save
    // watchedOpen as SQLite's own open, and it would then call itself without end.
    if (!unix || unix->iVersion < 3 || sqliteOpen)
        return;
    sqliteOpen = reinterpret_cast<SystemOpen>(unix->xGetSystemCall(unix, "open"));
    sqliteClose = reinterpret_cast<SystemClose>(unix->xGetSystemCall(unix, "close"));
    if (!sqliteOpen || !sqliteClose)
        return;
    unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&watchedOpen));
    unix->xSetSystemCall(unix, "close", reinterpret_cast<sqlite3_syscall_ptr>(&watchedSqliteClose));
}

int PosixLocksOn(const QString &File)
{
    struct stat st {};
    // Asks by name and opens no descriptor of the file, as closing one would drop the very locks
    // counted. A file that cannot be found counts as 0.
    return ::stat(QFile::encodeName(File).constData(), &st) == 0 ? processLocks(st) : 0;
}

} // namespace testenv
