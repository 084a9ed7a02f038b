#pragma once
// SQLite's files seen by the failing of every file call in turn (WriteFailures.h): while an object of
// FailingVfs lives, it is SQLite's default file layer, and each write and sync of a file whose path
// starts with Prefix is counted with the whole-file writer's calls and fails when its number comes
// as the system's own failure would: a full disk as SQLITE_FULL, any other errno (a file system that
// turned read-only, a broken disk) as SQLite's I/O error, with the errno for sqlite3_system_errno.
// It also counts the syncs asked of every file (syncsOf), failing or not, and shows every write of
// every file to a test that watches them (OnWrite: the power-cut layer, PowerCut.h). With
// FailReadsFrom, the reads of those files fail too from that read on (a disk that broke), as
// SQLite's I/O error with the errno EIO; they are then all made as reads, none through a map. With
// BrokenFrom, every read of those files that reaches the byte at that offset or any after it (or a
// range from there) fails
// with EIO (a disk whose sectors from there on cannot be read), whenever it comes: the system calls
// of SQLite's own layer fail, and that layer reports the failure as it would on such a disk.
#include "WholeFile.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <climits>
#include <string>
#include <utility>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

namespace testenv {

class FailingVfs
{
public:
    // Reads that reach the byte at Offset or one after it fail; with a Length, only those that reach
    // one of that many bytes from Offset on.
    struct BrokenFrom
    {
        sqlite3_int64 Offset;
        sqlite3_int64 Length = -1;
    };

    FailingVfs(const QString &Prefix, BrokenFrom From) : FailingVfs(Prefix, 0)
    {
        brokenFrom() = From.Offset;
        brokenLength() = From.Length;
        for (SystemRead &call : systemReads())
            if ((call.saved = real()->xGetSystemCall(real(), call.name)))
                real()->xSetSystemCall(real(), call.name, call.broken);
    }
    explicit FailingVfs(const QString &Prefix, int FailReadsFrom = 0)
    {
        prefix() = QFile::encodeName(Prefix);
        syncs().clear();
        readsFailFrom() = FailReadsFrom;
        brokenFrom() = -1;
        reads() = 0;
        if (!real()) {
            real() = sqlite3_vfs_find(nullptr);
            layer() = *real();
            layer().zName = "larkspend-failing";
            layer().szOsFile = int(sizeof(File)) + real()->szOsFile;
            layer().pNext = nullptr;
            layer().xOpen = &open;
        }
        sqlite3_vfs_register(&layer(), 1);
    }
    // The layer itself outlives the object: a connection another thread opened meanwhile (the
    // shadow copy's) still calls it when it closes.
    ~FailingVfs()
    {
        readsFailFrom() = 0;
        if (brokenFrom() >= 0)
            for (SystemRead &call : systemReads())
                if (call.saved)
                    real()->xSetSystemCall(real(), call.name, std::exchange(call.saved, nullptr));
        brokenFrom() = -1;
        sqlite3_vfs_unregister(&layer());
        sqlite3_vfs_register(real(), 1);
    }
    FailingVfs(const FailingVfs &) = delete;
    FailingVfs &operator=(const FailingVfs &) = delete;

    // The syncs asked of the files named File (by their file name) since this layer was made.
    static int syncsOf(const QString &File) { return syncs().value(QFile::encodeName(QFileInfo(File).fileName())); }

    // Runs Observer before each write of any file opened through the layer reaches the file (the
    // file's name, the bytes and where they go), on the writing thread. nullptr: none.
    using WriteObserver = void (*)(const char *Name, const void *Data, int Amount, sqlite3_int64 Offset);
    static void OnWrite(WriteObserver Observer) { writeObserver() = Observer; }

private:
    struct File
    {
        sqlite3_file base;
        sqlite3_io_methods methods;
        sqlite3_file *inner;
        const char *name; // SQLite keeps it until the file's close
    };

    static QByteArray &prefix()
    {
        static QByteArray p;
        return p;
    }
    static sqlite3_vfs *&real()
    {
        static sqlite3_vfs *v = nullptr;
        return v;
    }
    static sqlite3_vfs &layer()
    {
        static sqlite3_vfs v{};
        return v;
    }
    static int &readsFailFrom()
    {
        static int at = 0;
        return at;
    }
    static sqlite3_int64 &brokenFrom()
    {
        static sqlite3_int64 at = -1;
        return at;
    }
    static sqlite3_int64 &brokenLength()
    {
        static sqlite3_int64 length = -1;
        return length;
    }
    static bool readsFail() { return readsFailFrom() > 0 || brokenFrom() >= 0; }
    // Whether a read of Amount bytes at Offset of the file open on Fd reaches the broken part.
    static bool broken(int fd, size_t amount, off_t offset)
    {
        char link[PATH_MAX];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
        return brokenFrom() >= 0 && n >= prefix().size() && std::strncmp(link, prefix().constData(), size_t(prefix().size())) == 0
               && sqlite3_int64(offset) + sqlite3_int64(amount) > brokenFrom()
               && (brokenLength() < 0 || sqlite3_int64(offset) < brokenFrom() + brokenLength());
    }
    using PreadCall = ssize_t (*)(int, void *, size_t, off_t);
    using ReadCall = ssize_t (*)(int, void *, size_t);
    struct SystemRead
    {
        const char *name;
        sqlite3_syscall_ptr broken;
        sqlite3_syscall_ptr saved = nullptr;
    };
    template <int Index>
    static ssize_t brokenPread(int fd, void *data, size_t amount, off_t offset)
    {
        if (broken(fd, amount, offset)) {
            errno = EIO;
            return -1;
        }
        return reinterpret_cast<PreadCall>(systemReads()[Index].saved)(fd, data, amount, offset);
    }
    static ssize_t brokenRead(int fd, void *data, size_t amount)
    {
        if (broken(fd, amount, ::lseek(fd, 0, SEEK_CUR))) {
            errno = EIO;
            return -1;
        }
        return reinterpret_cast<ReadCall>(systemReads()[2].saved)(fd, data, amount);
    }
    static std::array<SystemRead, 3> &systemReads()
    {
        static std::array<SystemRead, 3> calls{{{"pread", reinterpret_cast<sqlite3_syscall_ptr>(&brokenPread<0>)},
                                                {"pread64", reinterpret_cast<sqlite3_syscall_ptr>(&brokenPread<1>)},
                                                {"read", reinterpret_cast<sqlite3_syscall_ptr>(&brokenRead)}}};
        return calls;
    }
    static int &reads()
    {
        static int n = 0;
        return n;
    }
    static QHash<QByteArray, int> &syncs()
    {
        static QHash<QByteArray, int> counts;
        return counts;
    }
    static void countSync(sqlite3_file *f)
    {
        if (const char *name = reinterpret_cast<File *>(f)->name)
            ++syncs()[QFile::encodeName(QFileInfo(QFile::decodeName(name)).fileName())];
    }
    static std::atomic<WriteObserver> &writeObserver()
    {
        static std::atomic<WriteObserver> observer{nullptr};
        return observer;
    }
    static void observe(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
    {
        if (const WriteObserver observer = writeObserver().load())
            observer(reinterpret_cast<File *>(f)->name, data, amount, offset);
    }
    static sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<File *>(f)->inner; }
    static int failure(int code)
    {
        const int why = wholefile_test::CountCall();
        if (why == 0)
            return SQLITE_OK;
        if (why == ENOSPC)
            return SQLITE_FULL;
        errno = why;
        return code;
    }

    static int close(sqlite3_file *f)
    {
        const int rc = inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK;
        f->pMethods = nullptr;
        return rc;
    }
    static int write(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
    {
        if (const int rc = failure(SQLITE_IOERR_WRITE))
            return rc;
        observe(f, data, amount, offset);
        return inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
    }
    static int read(sqlite3_file *f, void *data, int amount, sqlite3_int64 offset)
    {
        if (readsFailFrom() > 0 && ++reads() >= readsFailFrom()) {
            errno = EIO;
            return SQLITE_IOERR_READ;
        }

        return inner(f)->pMethods->xRead(inner(f), data, amount, offset);
    }
    static int sync(sqlite3_file *f, int flags)
    {
        countSync(f);
        if (const int rc = failure(SQLITE_IOERR_FSYNC))
            return rc;
        return inner(f)->pMethods->xSync(inner(f), flags);
    }

    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
    {
        auto *file = reinterpret_cast<File *>(f);
        file->inner = reinterpret_cast<sqlite3_file *>(file + 1);
        file->inner->pMethods = nullptr;
        file->name = name;
        const int rc = real()->xOpen(real(), name, file->inner, flags, outFlags);
        const sqlite3_io_methods *m = file->inner->pMethods;
        if (!m) {
            f->pMethods = nullptr;
            return rc;
        }
        file->methods = *m;
        // Every call goes to the system's file; only the counted ones of a watched file may fail.
        file->methods.xClose = &close;
#define LS_FORWARD(member, ...) file->methods.member = [](sqlite3_file *p, auto... a) { return inner(p)->pMethods->member(inner(p), a...); }
        LS_FORWARD(xRead);
        const bool watched = name && std::strncmp(name, prefix().constData(), size_t(prefix().size())) == 0;
        if (watched && readsFail())
            file->methods.xRead = &read;
        LS_FORWARD(xTruncate);
        LS_FORWARD(xFileSize);
        LS_FORWARD(xLock);
        LS_FORWARD(xUnlock);
        LS_FORWARD(xCheckReservedLock);
        LS_FORWARD(xFileControl);
        LS_FORWARD(xSectorSize);
        LS_FORWARD(xDeviceCharacteristics);
#undef LS_FORWARD
        file->methods.xWrite = name && std::strncmp(name, prefix().constData(), size_t(prefix().size())) == 0
                                   ? &write
                                   : [](sqlite3_file *p, const void *d, int n, sqlite3_int64 o) {
                                         observe(p, d, n, o);
                                         return inner(p)->pMethods->xWrite(inner(p), d, n, o);
                                     };
        file->methods.xSync = name && std::strncmp(name, prefix().constData(), size_t(prefix().size())) == 0
                                  ? &sync
                                  : [](sqlite3_file *p, int flags) {
                                        countSync(p);
                                        return inner(p)->pMethods->xSync(inner(p), flags);
                                    };
        if (m->iVersion >= 2) {
            file->methods.xShmMap = [](sqlite3_file *p, int a, int b, int c, void volatile **d) {
                return inner(p)->pMethods->xShmMap(inner(p), a, b, c, d);
            };
            file->methods.xShmLock = [](sqlite3_file *p, int a, int b, int c) { return inner(p)->pMethods->xShmLock(inner(p), a, b, c); };
            file->methods.xShmBarrier = [](sqlite3_file *p) { inner(p)->pMethods->xShmBarrier(inner(p)); };
            file->methods.xShmUnmap = [](sqlite3_file *p, int a) { return inner(p)->pMethods->xShmUnmap(inner(p), a); };
        }
        if (m->iVersion >= 3 && watched && readsFail()) {
            file->methods.iVersion = 2; // no map: every read of the file is a read
        } else if (m->iVersion >= 3) {
            file->methods.xFetch = [](sqlite3_file *p, sqlite3_int64 a, int b, void **c) {
                return inner(p)->pMethods->xFetch(inner(p), a, b, c);
            };
            file->methods.xUnfetch = [](sqlite3_file *p, sqlite3_int64 a, void *b) { return inner(p)->pMethods->xUnfetch(inner(p), a, b); };
        }
        f->pMethods = &file->methods;
        return rc;
    }
};

} // namespace testenv
