#include "Leftovers.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr char LedgerName[] = "WorkFiles.ledger";
constexpr char RefusedLogsName[] = "RefusedLogs.ledger";
// What a rewrite of a ledger names its new file before it takes the ledger's name.
constexpr char RewriteEnding[] = ".new";
// A ledger grown past this is rewritten with its open records only, at the next change.
constexpr qint64 RewriteAt = 64 * 1024;
// A file made under a name recorded before it existed is taken for that file only when it was born
// after the record (give or take the clock of a file server).
constexpr qint64 BirthSlackSeconds = 2;

std::atomic<bool> noUnnamedFiles{false};

// "$XDG_DATA_HOME/Larkspend" (default "~/.local/share/Larkspend"): the user's data folder.
QString ledgerFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/Larkspend");
}

// Who a file is: its device and inode, with its birth time where the file system keeps one.
struct FileId
{
    quint64 dev = 0;
    quint64 ino = 0;
    bool hasBirth = false;
    qint64 birthSec = 0;
    quint32 birthNsec = 0;
    // Read, not recorded.
    mode_t mode = 0;
    uid_t uid = 0;
    qint64 size = 0;
};

bool readId(int dirFd, const char *name, int flags, FileId &id)
{
    struct statx info {};
    if (::statx(dirFd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return false;
    id.dev = makedev(info.stx_dev_major, info.stx_dev_minor);
    id.ino = info.stx_ino;
    id.hasBirth = (info.stx_mask & STATX_BTIME) != 0;
    id.birthSec = id.hasBirth ? info.stx_btime.tv_sec : 0;
    id.birthNsec = id.hasBirth ? info.stx_btime.tv_nsec : 0;
    id.mode = info.stx_mode;
    id.uid = info.stx_uid;
    id.size = qint64(info.stx_size);
    return true;
}

bool idOfFd(int fd, FileId &id) { return readId(fd, "", AT_EMPTY_PATH, id); }
bool idAt(int dirFd, const QByteArray &name, FileId &id) { return readId(dirFd, name.constData(), AT_SYMLINK_NOFOLLOW, id); }
bool sameInode(const FileId &a, const FileId &b) { return a.dev == b.dev && a.ino == b.ino; }

// The running system's boot: a process of an earlier boot is gone whatever its number says.
QByteArray bootId()
{
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        return text.isEmpty() || text.contains(' ') ? QByteArray("-") : text;
    }();
    return id;
}

// When process Pid started (clock ticks since the boot); 0 when that cannot be read. A number the
// system gives a new process is never taken for an older one that had it.
quint64 startOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // The fields after the name, the state first: the start is the 22nd field of the line.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

struct LedgerEntry
{
    QByteArray id;
    QByteArray boot;
    qint64 pid = 0;
    quint64 start = 0;
    qint64 time = 0;
    bool known = false; // FileId recorded (else a name about to be made)
    FileId file;
    // The device of the folder at the record: a folder under that path on another device now (or
    // none, with what is above it on another device) lies on a disk that is away.
    bool folderKnown = false;
    quint64 folderDev = 0;
    QByteArray path;
};

bool stillRuns(const LedgerEntry &r)
{
    if (r.boot != bootId() && r.boot != "-" && bootId() != "-")
        return false;
    if (r.start != 0)
        return startOf(r.pid) == r.start;
    return ::kill(pid_t(r.pid), 0) == 0 || errno == EPERM;
}

QByteArray checksum(const QByteArray &text)
{
    quint64 hash = 14695981039346656037ULL; // FNV-1a
    for (const char c : text) {
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    return QByteArray::number(hash, 16);
}

// One line of the ledger, ending in the checksum of what it says: a line torn by a kill or a power
// cut is never read as a record.
QByteArray line(const QByteArray &text) { return text + ' ' + checksum(text) + '\n'; }

QByteArray identityText(bool known, const FileId &id)
{
    if (!known)
        return "- - -";
    const QByteArray birth = id.hasBirth ? QByteArray::number(id.birthSec) + '.' + QByteArray::number(id.birthNsec) : "-";
    return QByteArray::number(id.dev) + ' ' + QByteArray::number(id.ino) + ' ' + birth;
}

QByteArray addLine(const LedgerEntry &r)
{
    return line("A " + r.id + ' ' + r.boot + ' ' + QByteArray::number(r.pid) + ' ' + QByteArray::number(r.start) + ' '
                + QByteArray::number(r.time) + ' ' + identityText(r.known, r.file) + ' '
                + (r.folderKnown ? QByteArray::number(r.folderDev) : QByteArray("-")) + ' ' + r.path.toHex());
}

QByteArray compactText(const QList<LedgerEntry> &records)
{
    QByteArray data;
    for (const LedgerEntry &r : records)
        data += addLine(r);
    return data;
}

bool parseIdentity(const QList<QByteArray> &f, qsizetype at, LedgerEntry &r)
{
    if (f.at(at) == "-")
        return true;
    bool ok = false;
    r.file.dev = f.at(at).toULongLong(&ok);
    r.file.ino = ok ? f.at(at + 1).toULongLong(&ok) : 0;
    if (!ok)
        return false;
    r.known = true;
    const QList<QByteArray> birth = f.at(at + 2).split('.');
    r.file.hasBirth = birth.size() == 2;
    if (r.file.hasBirth) {
        r.file.birthSec = birth.at(0).toLongLong();
        r.file.birthNsec = birth.at(1).toUInt();
    }
    return true;
}

// The fields of each line of a ledger's text whose checksum holds (line).
QList<QList<QByteArray>> wholeLines(const QByteArray &text)
{
    QList<QList<QByteArray>> lines;
    for (const QByteArray &raw : text.split('\n'))
        if (const qsizetype cut = raw.lastIndexOf(' '); cut >= 0 && checksum(raw.left(cut)) == raw.mid(cut + 1))
            lines << raw.left(cut).split(' ');
    return lines;
}

// The open records of the ledger's text, in the order they were added.
QList<LedgerEntry> parse(const QByteArray &text)
{
    QList<LedgerEntry> records;
    for (const QList<QByteArray> &f : wholeLines(text)) {
        const auto find = [&records](const QByteArray &id) {
            for (qsizetype i = 0; i < records.size(); ++i)
                if (records.at(i).id == id)
                    return i;
            return qsizetype(-1);
        };
        // A record of an earlier version has no folder's device.
        if (f.at(0) == "A" && (f.size() == 10 || f.size() == 11)) {
            LedgerEntry r;
            r.id = f.at(1);
            r.boot = f.at(2);
            r.pid = f.at(3).toLongLong();
            r.start = f.at(4).toULongLong();
            r.time = f.at(5).toLongLong();
            r.path = QByteArray::fromHex(f.last());
            if (f.size() == 11 && f.at(9) != "-")
                r.folderDev = f.at(9).toULongLong(&r.folderKnown);
            if (parseIdentity(f, 6, r) && !r.path.isEmpty() && find(r.id) < 0)
                records << r;
        } else if (f.at(0) == "M" && f.size() == 5) {
            const qsizetype at = find(f.at(1));
            if (at >= 0)
                parseIdentity(f, 2, records[at]);
        } else if (f.at(0) == "D" && f.size() == 2) {
            const qsizetype at = find(f.at(1));
            if (at >= 0)
                records.removeAt(at);
        }
    }
    return records;
}

bool writeAllAt(int fd, const QByteArray &data, off_t at)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t done = ::pwrite(fd, p, size_t(left), at);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        left -= done;
        at += done;
    }
    return true;
}

// The folder's descriptor when it is a real folder of this user's that nobody else may write (its
// group bits are an ACL's mask: no write there, no write for any entry); made (0700, with the
// folders above it that are missing) when Create asks for it. The writers of every layer record
// their work files here, the lowest among them included: the folder is made here, not by the
// layer of the user's folders.
int openPrivateFolder(const QString &folder, bool create)
{
    const QByteArray native = QFile::encodeName(folder);
    if (create && ::access(native.constData(), F_OK) != 0) {
        QStringList missing;
        for (QString at = folder; !QFileInfo::exists(at) && at != QLatin1String("/"); at = QFileInfo(at).absolutePath())
            missing.prepend(at);
        for (const QString &part : std::as_const(missing))
            ::mkdir(QFile::encodeName(part).constData(), 0700);
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The syncs of the ledger, on a thread of their own: a sync of a line waits for whatever else the
// file system is writing (a book just copied in, on ext4 for every block of it), and the thread
// that records a work file (the window's, for a generated page) must not wait through that. A line
// is written into the ledger before the file it records is made, so a kill always leaves it
// recorded; only a power cut could take an unsynced line, and with it at most the record of a work
// file whose name the same cut is likely to take too (the book's own open clears its work files).
// Syncs asked for while one runs are made as one: one sync of the file covers every line in it, and
// a rewrite of the ledger syncs the new file, lines and all, before it has the name.
class LedgerSyncs
{
public:
    static LedgerSyncs &instance()
    {
        static LedgerSyncs syncs;
        return syncs;
    }
    // Syncs the ledger's file (or its folder) open on Fd (which it closes) soon; -1: nothing.
    void ask(int fd)
    {
        if (fd < 0)
            return;
        FileId id;
        {
            std::lock_guard lock(m_mutex);
            // A sync of that file already waiting covers this line too.
            const bool known = idOfFd(fd, id);
            for (const auto &[waiting, file] : m_pending)
                if (known && sameInode(file, id)) {
                    ::close(fd);
                    return;
                }
            m_pending.emplace_back(fd, id);
            if (!m_thread.joinable())
                m_thread = std::thread(&LedgerSyncs::run, this);
        }
        m_wake.notify_all();
    }
    // Waits until every sync asked for before has returned.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending.empty() && !m_syncing; });
    }
    // At the end of the program the lines asked for reach the disk first.
    ~LedgerSyncs()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // A child forked while the thread runs (a program that forks to do work of its own, as tests do)
    // has none of the parent's threads: the lock and the signals are taken over whole (the fork waits
    // until nobody holds the lock), the syncs asked for are the parent's to make, and the child starts
    // a thread of its own when it asks for one.
    LedgerSyncs()
    {
        ::pthread_atfork([] { instance().m_mutex.lock(); }, [] { instance().m_mutex.unlock(); }, [] { instance().forked(); });
    }
    void forked()
    {
        for (const auto &[fd, file] : m_pending)
            ::close(fd);
        m_pending.clear();
        m_syncing = false;
        new (&m_thread) std::thread();
        new (&m_wake) std::condition_variable();
        new (&m_done) std::condition_variable();
        new (&m_mutex) std::mutex();
    }
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_pending.empty() || m_stop; });
            if (m_pending.empty())
                return;
            const auto [fd, file] = m_pending.front();
            m_pending.erase(m_pending.begin());
            m_syncing = true;
            lock.unlock();
            ::fdatasync(fd);
            ::close(fd);
            lock.lock();
            m_syncing = false;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::pair<int, FileId>> m_pending; // descriptors of ledgers' files to sync
    bool m_syncing = false;
    bool m_stop = false;
    std::thread m_thread;
};

// The ledger (or another record of the program's in the same folder: Name), held with an exclusive
// lock for the life of the object.
class Ledger
{
public:
    Ledger(const QString &folder, bool create, const char *name = LedgerName)
        : m_name(name)
    {
        m_dirFd = openPrivateFolder(folder, create);
        if (m_dirFd < 0)
            return;
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            int fd = ::openat(m_dirFd, m_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT && create) {
                fd = ::openat(m_dirFd, m_name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd >= 0)
                    LedgerSyncs::instance().ask(::fcntl(m_dirFd, F_DUPFD_CLOEXEC, 0));
                else if (errno == EEXIST)
                    continue;
            }
            if (fd < 0)
                break;
            struct stat info {};
            if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
                ::close(fd);
                break;
            }
            // A rewrite puts a new file under the name: the lock counts only on the one it names.
            struct stat named {};
            if (::flock(fd, LOCK_EX) == 0 && ::fstatat(m_dirFd, m_name, &named, AT_SYMLINK_NOFOLLOW) == 0
                && named.st_dev == info.st_dev && named.st_ino == info.st_ino)
                m_fd = fd;
            else
                ::close(fd);
        }
    }
    ~Ledger()
    {
        // Let go also where a duplicate of the descriptor lives on (to sync the file after the lock).
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
        if (m_dirFd >= 0)
            ::close(m_dirFd);
    }
    Ledger(const Ledger &) = delete;
    Ledger &operator=(const Ledger &) = delete;

    bool ok() const { return m_fd >= 0; }

    QByteArray text() const
    {
        QByteArray data;
        char buffer[16384];
        off_t at = 0;
        for (ssize_t got; (got = ::pread(m_fd, buffer, sizeof buffer, at)) > 0 || (got < 0 && errno == EINTR);)
            if (got > 0) {
                data.append(buffer, got);
                at += got;
            }
        return data;
    }
    QList<LedgerEntry> records() const { return parse(text()); }

    // Writes Lines at the end; the sync is the caller's (appendToLedger), once the lock is let go.
    bool append(const QByteArray &lines)
    {
        off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end > RewriteAt && m_name == LedgerName && rewrite(records()))
            end = ::lseek(m_fd, 0, SEEK_END);
        if (end < 0)
            return false;
        // A line a kill tore stays a line of its own.
        char last = '\n';
        const QByteArray data = end > 0 && ::pread(m_fd, &last, 1, end - 1) == 1 && last != '\n' ? '\n' + lines : lines;
        return writeAllAt(m_fd, data, end);
    }
    // A descriptor of the ledger's file (-1 when none), to sync it after the lock: it shares the lock,
    // which the destructor lets go all the same.
    int duplicate() const { return ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0); }

    // Replaces the ledger with Records in one rename; the new file is held from before it has the name.
    // It is whole under the name for any reader and after a kill; the new file and the folder are
    // synced afterwards off this thread, as a line is (LedgerSyncs).
    bool rewrite(const QList<LedgerEntry> &records) { return rewriteText(compactText(records)); }
    // The same with the ledger's whole text Data.
    bool rewriteText(const QByteArray &data)
    {
        const QByteArray newName = QByteArray(m_name) + RewriteEnding;
        const int fd = ::openat(m_dirFd, newName.constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX) != 0 || !writeAllAt(fd, data, 0) || ::renameat(m_dirFd, newName.constData(), m_dirFd, m_name) != 0) {
            ::close(fd);
            return false;
        }
        LedgerSyncs::instance().ask(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        LedgerSyncs::instance().ask(::fcntl(m_dirFd, F_DUPFD_CLOEXEC, 0));
        ::close(m_fd);
        m_fd = fd;
        return true;
    }

private:
    const char *m_name;
    int m_dirFd = -1;
    int m_fd = -1;
};

// Appends Lines to the ledger in Folder (made when Create and missing) under its lock, and when Sync
// has them synced after the lock is let go, off this thread (LedgerSyncs). A rewrite of the ledger
// by another writer in between takes the line along and is synced before it gets the name. False
// when there is no ledger or the line did not reach it.
bool appendToLedger(const QString &folder, bool create, const QByteArray &lines, bool sync, const char *name = LedgerName)
{
    int synced = -1;
    {
        Ledger ledger(folder, create, name);
        if (!ledger.ok() || !ledger.append(lines))
            return false;
        if (sync && (synced = ledger.duplicate()) < 0)
            return false;
    }
    if (synced >= 0)
        LedgerSyncs::instance().ask(synced);
    return true;
}

// Whether the file under a record's name is the one recorded: this user's regular file with the
// recorded device, inode and birth time, or, for a name recorded before its file existed, an
// empty file born after the record (removing it loses nothing).
bool isRecordedFile(const LedgerEntry &r, const FileId &now)
{
    if (!S_ISREG(now.mode) || now.uid != ::geteuid())
        return false;
    if (!r.known)
        return now.size == 0 && (!now.hasBirth || now.birthSec >= r.time - BirthSlackSeconds);
    if (!sameInode(now, r.file))
        return false;
    return !r.file.hasBirth || (now.hasBirth && now.birthSec == r.file.birthSec && now.birthNsec == r.file.birthNsec);
}

enum class Settled { Removed, Gone, Keep };

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Whether the missing folder of a record lay on a disk that is not there now (a removable disk, a
// share): what is left of its path lies on another device than the folder did. Unknown for a record
// without the folder's device: a folder that is gone holds nothing then.
bool onDiskAway(const LedgerEntry &r, const QByteArray &folder)
{
    if (!r.folderKnown)
        return false;
    for (QByteArray at = folderOf(folder);; at = folderOf(at)) {
        struct stat info {};
        if (::stat(at.constData(), &info) == 0)
            return quint64(info.st_dev) != r.folderDev;
        if (at == "/")
            return true;
    }
}

// Removes the file of a record whose process is gone, when it is still that file and nobody holds it.
// A folder that cannot be reached now (out of reach, or on a disk that is away) keeps the record
// until it is seen again.
Settled settle(const LedgerEntry &r)
{
    const qsizetype slash = r.path.lastIndexOf('/');
    if (slash < 0)
        return Settled::Gone;
    const QByteArray folder = slash == 0 ? QByteArray("/") : r.path.left(slash);
    const QByteArray name = r.path.mid(slash + 1);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that is gone holds nothing, unless its disk is away; one out of reach now is looked
    // at later.
    if (dirFd < 0)
        return (errno == ENOENT || errno == ENOTDIR) && !onDiskAway(r, folder) ? Settled::Gone : Settled::Keep;
    // Another device under the folder's path: the disk that held it is away (its mount point is bare).
    if (struct stat info {}; r.folderKnown && (::fstat(dirFd, &info) != 0 || quint64(info.st_dev) != r.folderDev)) {
        ::close(dirFd);
        return Settled::Keep;
    }
    Settled result = Settled::Keep;
    FileId now;
    if (!idAt(dirFd, name, now)) {
        result = errno == ENOENT ? Settled::Gone : Settled::Keep;
    } else if (!isRecordedFile(r, now)) {
        result = Settled::Gone; // someone else's under that name now: it stays, the record goes
    } else {
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        FileId held;
        FileId again;
        // The file opened is the one recorded (while it is open its inode is nobody else's), taking
        // the lock proves that no writer has it, and the lock is kept while the name goes.
        if (fd >= 0 && idOfFd(fd, held) && isRecordedFile(r, held) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && idAt(dirFd, name, again) && sameInode(again, held) && ::unlinkat(dirFd, name.constData(), 0) == 0)
            result = Settled::Removed;
        else if (fd < 0 && errno == ENOENT)
            result = Settled::Gone;
        if (fd >= 0)
            ::close(fd);
    }
    ::close(dirFd);
    return result;
}

QByteArray joinPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// An exchange mark: "." + the older file's device, inode, birth seconds and nanoseconds ("x" for
// none), the writer's process and its start, in hexadecimal, joined by "-", then ".exchanged".
constexpr char MarkEnding[] = ".exchanged";
constexpr int NameMax = 255;

struct ExchangeMark
{
    FileId file;
    qint64 pid = 0;
    quint64 start = 0;
};

QByteArray hex(quint64 value) { return QByteArray::number(value, 16); }

bool parseMark(const QByteArray &name, ExchangeMark &mark)
{
    if (!name.endsWith(MarkEnding))
        return false;
    const QByteArray rest = name.left(name.size() - qsizetype(sizeof MarkEnding - 1));
    const QList<QByteArray> f = rest.mid(rest.lastIndexOf('.') + 1).split('-');
    if (rest.lastIndexOf('.') < 0 || f.size() != 6)
        return false;
    bool ok[6] = {};
    mark.file.dev = f.at(0).toULongLong(&ok[0], 16);
    mark.file.ino = f.at(1).toULongLong(&ok[1], 16);
    mark.file.hasBirth = f.at(2) != "x";
    if (mark.file.hasBirth) {
        mark.file.birthSec = f.at(2).toLongLong(&ok[2], 16);
        mark.file.birthNsec = f.at(3).toUInt(&ok[3], 16);
    } else {
        ok[2] = ok[3] = f.at(3) == "x";
    }
    mark.pid = f.at(4).toLongLong(&ok[4], 16);
    mark.start = f.at(5).toULongLong(&ok[5], 16);
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && mark.pid > 0;
}

// Whether the writer of a mark still runs: its process, started when the mark says. Where another
// user's processes cannot be looked at (a /proc that hides them), a process of that number counts.
bool writerRuns(const ExchangeMark &mark)
{
    if (const quint64 now = mark.start != 0 ? startOf(mark.pid) : 0; now != 0)
        return now == mark.start;
    return ::kill(pid_t(mark.pid), 0) == 0 || errno == EPERM;
}

bool sameFileAs(const FileId &now, const FileId &told)
{
    return sameInode(now, told)
           && (told.hasBirth ? now.hasBirth && now.birthSec == told.birthSec && now.birthNsec == told.birthNsec : true);
}

// Removes Name in the folder DirFd when it is the older file its mark tells, of a writer that is gone.
bool removeExchangedOut(int dirFd, const QByteArray &name)
{
    ExchangeMark mark;
    if (!parseMark(name, mark) || writerRuns(mark))
        return false;
    // Judged on a descriptor of what the name leads to, never through a link.
    const int at = ::openat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0)
        return false;
    FileId held;
    bool ok = idOfFd(at, held) && S_ISREG(held.mode) && sameFileAs(held, mark.file);
    ::close(at);
    // Held with flock by anyone: in use, it stays. A file this user may not read is judged without.
    int fd = -1;
    if (ok) {
        fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        FileId opened;
        if (fd >= 0)
            ok = idOfFd(fd, opened) && sameInode(opened, held) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        else
            ok = errno == EACCES;
    }
    FileId again;
    ok = ok && idAt(dirFd, name, again) && sameInode(again, held) && ::unlinkat(dirFd, name.constData(), 0) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

QByteArray ExchangeMarkName(const QByteArray &From, int OldFd)
{
    FileId id;
    if (!idOfFd(OldFd, id))
        return {};
    const qint64 pid = ::getpid();
    const QByteArray birth = id.hasBirth ? hex(quint64(id.birthSec)) + '-' + hex(id.birthNsec) : QByteArray("x-x");
    const QByteArray tail =
        '.' + hex(id.dev) + '-' + hex(id.ino) + '-' + birth + '-' + hex(quint64(pid)) + '-' + hex(startOf(pid)) + MarkEnding;
    // A name too long for the folder keeps the mark behind a short work name of its own.
    return From.size() + tail.size() <= NameMax ? From + tail : "~$" + RandomLetters(6) + tail;
}

QStringList RemoveExchangedOut(const QStringList &Folders)
{
    QStringList removed;
    for (const QString &folder : Folders) {
        const QByteArray native = QFile::encodeName(QDir::cleanPath(folder));
        const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            continue;
        QList<QByteArray> names;
        const int listFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
        if (DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr) {
            while (const struct dirent *entry = ::readdir(dir))
                if (QByteArray name(entry->d_name); name.endsWith(MarkEnding))
                    names << name;
            ::closedir(dir);
        } else if (listFd >= 0) {
            ::close(listFd);
        }
        for (const QByteArray &name : std::as_const(names))
            if (removeExchangedOut(dirFd, name))
                removed << QFile::decodeName(joinPath(native, name));
        ::close(dirFd);
    }
    return removed;
}

namespace wholefile_test {
void NoUnnamedFiles(bool On) { noUnnamedFiles = On; }
} // namespace wholefile_test

bool TWorkFileRecord::Add(const QByteArray &Path, int Fd, bool Synced)
{
    m_id.clear();
    LedgerEntry r;
    r.id = RandomLetters(16);
    r.boot = bootId();
    r.pid = ::getpid();
    r.start = startOf(r.pid);
    r.time = ::time(nullptr);
    r.path = Path;
    if (Fd >= 0 && !(r.known = idOfFd(Fd, r.file)))
        return false;
    if (struct stat folder {}; ::stat(folderOf(Path).constData(), &folder) == 0) {
        r.folderKnown = true;
        r.folderDev = quint64(folder.st_dev);
    }
    m_ledger = ledgerFolder();
    if (!appendToLedger(m_ledger, true, addLine(r), Synced))
        return false;
    m_id = r.id;
    return true;
}

void TWorkFileRecord::Made(int Fd)
{
    FileId id;
    if (!IsRecorded() || !idOfFd(Fd, id))
        return;
    appendToLedger(m_ledger, false, line("M " + m_id + ' ' + identityText(true, id)), true);
}

void TWorkFileRecord::Drop()
{
    if (!IsRecorded())
        return;
    // Not synced: a record whose name is gone is dropped by the next clean-up all the same.
    appendToLedger(m_ledger, false, line("D " + m_id), false);
    m_id.clear();
}

QByteArray RandomLetters(int Count)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray letters;
    for (int i = 0; i < Count; ++i)
        letters += alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))];
    return letters;
}

bool NoUnnamedFilesHere(int Errno) { return Errno == EOPNOTSUPP || Errno == EISDIR || Errno == EINVAL || Errno == ENOENT; }

int OpenUnnamedFile(int DirFd, int Flags)
{
    if (noUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::openat(DirFd, ".", O_TMPFILE | Flags | O_CLOEXEC, 0600);
    // Held while it is written: a clean-up never takes a file a running writer has.
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

bool LinkRecordedFile(int Fd, int DirFd, const QByteArray &Folder, const TNameMaker &NewName, QByteArray &Name,
                      TWorkFileRecord &Record)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = NewName();
        Record.Add(joinPath(Folder, name), Fd);
        // Without the right to link an open descriptor, the link goes through its entry in /proc.
        const QByteArray self = "/proc/thread-self/fd/" + QByteArray::number(Fd);
        int rc = ::linkat(AT_FDCWD, self.constData(), DirFd, name.constData(), AT_SYMLINK_FOLLOW);
        if (rc != 0 && errno != EEXIST)
            rc = ::linkat(Fd, "", DirFd, name.constData(), AT_EMPTY_PATH);
        if (rc == 0) {
            Name = name;
            return true;
        }
        const int why = errno;
        Record.Drop();
        errno = why;
        if (why != EEXIST)
            return false;
    }
    return false;
}

int CreateRecordedFile(int DirFd, const QByteArray &Folder, const TNameMaker &NewName, int Flags, QByteArray &Name,
                       TWorkFileRecord &Record)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = NewName();
        Record.Add(joinPath(Folder, name));
        // A new name that nobody else can have taken (O_EXCL, no link followed).
        const int fd = ::openat(DirFd, name.constData(), Flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            Record.Made(fd);
            Name = name;
            return fd;
        }
        const int why = errno;
        Record.Drop();
        errno = why;
        if (why != EEXIST)
            return -1;
    }
    return -1;
}

bool RemoveOwnName(int DirFd, const QByteArray &Name, int Fd)
{
    FileId named;
    FileId held;
    return idAt(DirFd, Name, named) && idOfFd(Fd, held) && sameInode(named, held) && ::unlinkat(DirFd, Name.constData(), 0) == 0;
}

QStringList RemoveRecordedLeftovers(const QStringList &Folders)
{
    QStringList removed;
    Ledger ledger(ledgerFolder(), false);
    // Without a ledger of this user's, what another user's writer left in these folders still goes.
    if (!ledger.ok())
        return RemoveExchangedOut(Folders);
    QList<QByteArray> folders;
    for (const QString &folder : Folders)
        folders << QFile::encodeName(QDir::cleanPath(folder));
    const QByteArray text = ledger.text();
    const QList<LedgerEntry> records = parse(text);
    QList<LedgerEntry> kept;
    QStringList looked = Folders;
    for (const LedgerEntry &r : records) {
        if ((!folders.isEmpty() && !folders.contains(folderOf(r.path))) || stillRuns(r)) {
            kept << r;
            continue;
        }
        if (folders.isEmpty() && !looked.contains(QFile::decodeName(folderOf(r.path))))
            looked << QFile::decodeName(folderOf(r.path));
        switch (settle(r)) {
        case Settled::Removed:
            removed << QFile::decodeName(r.path);
            break;
        case Settled::Gone:
            break;
        case Settled::Keep:
            kept << r;
            break;
        }
    }
    // A clean-up of every folder also sheds the records that were added and dropped since the last.
    const bool shed = folders.isEmpty() && text != compactText(kept);
    if ((kept.size() != records.size() || shed) && !ledger.rewrite(kept)) {
        // The dropped records go one by one where the ledger cannot be rewritten (a full disk).
        QByteArray drops;
        for (const LedgerEntry &r : records)
            if (std::none_of(kept.begin(), kept.end(), [&r](const LedgerEntry &k) { return k.id == r.id; }))
                drops += line("D " + r.id);
        ledger.append(drops);
    }
    return removed + RemoveExchangedOut(looked);
}

void WaitForWorkFileLedger() { LedgerSyncs::instance().wait(); }

QStringList RecordedWorkFiles()
{
    QStringList paths;
    Ledger ledger(ledgerFolder(), false);
    if (ledger.ok())
        for (const LedgerEntry &r : ledger.records())
            paths << QFile::decodeName(r.path);
    return paths;
}

namespace {

// One refused log: "L", its device, inode and birth time ("-" where the file system keeps none), and
// its path in hexadecimal.
struct RefusedLog
{
    FileId file;
    QByteArray path;
};

QList<RefusedLog> parseRefusedLogs(const QByteArray &text)
{
    QList<RefusedLog> logs;
    for (const QList<QByteArray> &f : wholeLines(text)) {
        LedgerEntry r;
        if (f.size() == 5 && f.at(0) == "L" && parseIdentity(f, 1, r) && r.known)
            logs << RefusedLog{r.file, QByteArray::fromHex(f.at(4))};
    }
    return logs;
}

QByteArray refusedLogLine(const RefusedLog &log) { return line("L " + identityText(true, log.file) + ' ' + log.path.toHex()); }

// Whether the record of Log is done with: its folder is on its disk (the log's device) and nothing
// under its name, or another file. A folder out of reach or on a disk that is away keeps it.
bool refusedLogGone(const RefusedLog &log)
{
    struct stat folder {};
    if (::stat(folderOf(log.path).constData(), &folder) != 0 || quint64(folder.st_dev) != log.file.dev)
        return false;
    FileId now;
    if (!idAt(AT_FDCWD, log.path, now))
        return errno == ENOENT;
    return !sameFileAs(now, log.file);
}

} // namespace

bool RecordRefusedLog(const QByteArray &Path, int Fd)
{
    RefusedLog log;
    log.path = Path;
    if (!idOfFd(Fd, log.file) || IsRecordedRefusedLog(Fd))
        return false;
    return appendToLedger(ledgerFolder(), true, refusedLogLine(log), true, RefusedLogsName);
}

bool IsRecordedRefusedLog(int Fd)
{
    Ledger record(ledgerFolder(), false, RefusedLogsName);
    if (!record.ok())
        return false;
    FileId held;
    const bool known = Fd >= 0 && idOfFd(Fd, held);
    const QList<RefusedLog> logs = parseRefusedLogs(record.text());
    QByteArray kept;
    bool found = false;
    bool dropped = false;
    for (const RefusedLog &log : logs) {
        if (refusedLogGone(log)) {
            dropped = true;
            continue;
        }
        kept += refusedLogLine(log);
        found = found || (known && sameFileAs(held, log.file));
    }
    if (dropped)
        record.rewriteText(kept);
    return found;
}
