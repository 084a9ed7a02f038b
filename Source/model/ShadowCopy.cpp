#include "ShadowCopy.h"

#include "ErrProcess.h"
#include "ReadParts.h"

#include "JetError.h"
#include "BesideFile.h"
#include "BookRights.h"
#include "KeptLocks.h"
#include "TrustedPath.h"
#include "JetWaitProgress.h"
#include "JetWorkFile.h"
#include "WholeFile.h"
#include "WriteBack.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The copy yields to the user's work: the calling thread runs at the lowest priority for the
// processor and the disk that still moves on a busy machine (not the idle classes: a copy starved
// outright would hold its read of the book, and a close waiting for its end, indefinitely). Best
// effort: a system that refuses leaves the thread as it was.
void yieldToTheUser()
{
#ifdef __linux__
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
    constexpr int IoprioWhoProcess = 1, IoprioClassBestEffort = 2, IoprioClassShift = 13, Lowest = 7;
    syscall(SYS_ioprio_set, IoprioWhoProcess, 0, IoprioClassBestEffort << IoprioClassShift | Lowest);
#endif
}

// Pages per step of the copy: a cancelled copy stops within one step (4 MiB with 4 KiB pages).
constexpr int StepPages = 1024;

std::mutex &hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

TShadowCopyStepHook &stepHook()
{
    static TShadowCopyStepHook hook;
    return hook;
}

TShadowCopyStepHook currentStepHook()
{
    std::lock_guard lock(hookMutex());
    return stepHook();
}

QByteArray nativeName(const QString &path) { return QFile::encodeName(path); }

const QString MsgShadowOwner = QStringLiteral("账簿的影子副本 %1 属于用户 %2，该用户已不能写入账簿，不会用它恢复账簿");
const QString MsgShadowWriters = QStringLiteral("账簿的影子副本 %1 %2，别人可以通过它改动账簿，不会用它恢复账簿");

// The mark is on disk before the copy begins: a process that dies while copying leaves it. It is
// always a new file of this user's: whatever lies under its name (a link, a pipe, a file of another
// user in a folder that others may write) is removed first and never opened, and where it cannot be
// removed (a file of another user in a folder with the sticky bit) the mark is not written. It takes
// the book's rights (Rights), so that every member who may open a family's book sees and clears it.
void writeMark(const QString &mark, const QString &text, const win::TBookRights &rights)
{
    const QByteArray name = nativeName(mark);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    rights.GiveTo(fd);
    const QByteArray bytes = text.toUtf8();
    if (::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size())
        ::fsync(fd);
    ::close(fd);
}

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QString errorOf(sqlite3 *db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// What the index of the book's write-ahead log said right after the pin (the window's thread, the
// book's only writer, pins the state and writes nothing meanwhile): the last frame of the log that
// the state reads, how many of the log's frames a checkpoint had written into the file by then, the
// pages of the state and the salts of the log's frames. The frames up to the last one stay in the
// log while the state is pinned (a log is begun anew only once no reader reads its frames), and a
// checkpoint writes into the file only frames up to it.
struct LogIndex
{
    bool Known = false; // read whole, its two copies alike; or there is no log with a frame
    quint32 LastFrame = 0;
    quint32 Backfilled = 0;
    quint32 Pages = 0;
    quint32 PageSize = 0;
    quint32 Salt[2] = {0, 0};
};

// A read-only connection to Book inside a read transaction: the state the copy takes, held until
// the connection is closed, whatever the program writes to the book meanwhile; where the file that
// the connection opened lies (device and inode, looked up on its name right after), and what the
// log's index said then. Db nullptr (and the reason) when the state cannot be had.
struct Pinned
{
    sqlite3 *Db = nullptr;
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Placed = false; // Device and Inode are known
    LogIndex Log;
};

// A log of no more than its header holds no page: the state pinned is the file alone.
bool logHoldsAFrame(const QByteArray &file)
{
    struct stat log {};
    return ::stat((file + "-wal").constData(), &log) == 0 && log.st_size > 32;
}

quint32 nativeWord(const unsigned char *at)
{
    quint32 value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The header of the log's index as SQLite keeps it (the file "-shm" beside the book, in the
// machine's byte order): two copies of 48 bytes, then the checkpoint's record, whose first word is
// the number of frames written into the file.
LogIndex readLogIndex(const QByteArray &file)
{
    LogIndex index;
    if (!logHoldsAFrame(file)) {
        index.Known = true;
        return index;
    }
    unsigned char head[136] = {};
    bool read = false;
    // SQLite holds its locks on the index: its descriptor is closed where that drops none of them.
    RunKeepingLocks([&] {
        const int fd = ::open((file + "-shm").constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        read = fd >= 0 && ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
        if (fd >= 0)
            ::close(fd);
    });
    constexpr quint32 IndexVersion = 3007000;
    if (!read || std::memcmp(head, head + 48, 48) != 0 || nativeWord(head) != IndexVersion || head[12] != 1)
        return index;
    quint16 pageSize = 0; // 1 stands for 65536
    std::memcpy(&pageSize, head + 14, sizeof pageSize);
    index.PageSize = pageSize == 1 ? 65536 : pageSize;
    index.LastFrame = nativeWord(head + 16);
    index.Pages = nativeWord(head + 20);
    index.Salt[0] = nativeWord(head + 32);
    index.Salt[1] = nativeWord(head + 36);
    index.Backfilled = nativeWord(head + 96);
    index.Known = index.Backfilled <= index.LastFrame;
    return index;
}

Pinned pinState(const QString &book, QString &why)
{
    int rc = SQLITE_OK;
    const QByteArray name = nativeName(book);
    Pinned pinned;
    pinned.Db = readparts::PinFile(name.constData(), rc, why);
    struct stat st {};
    if (pinned.Db && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        pinned.Device = st.st_dev;
        pinned.Inode = st.st_ino;
        pinned.Placed = true;
        pinned.Log = readLogIndex(name);
    }
    return pinned;
}

void releaseState(sqlite3 *&db)
{
    readparts::Unpin(db);
    db = nullptr;
}

// Whether the state pinned on the book File is its file alone: its log holds no page (no more than
// the log's header). Pages written later go to the log, and no checkpoint writes them into the file
// while a reader of the file alone is pinned; a log with pages, on the other side, is never emptied
// under a reader of them: a log that holds nothing once the state is pinned held nothing before.
bool pinnedStateIsTheFile(const QByteArray &file) { return !logHoldsAFrame(file); }

int shadowCopyStopRequested(void *token) { return static_cast<const std::stop_token *>(token)->stop_requested() ? 1 : 0; }

// The first column of every row of Sql; false when the statement fails (rc set).
bool column(sqlite3 *db, const char *sql, QStringList &values, int &rc)
{
    values.clear();
    sqlite3_stmt *stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return false;
    rc = SQLITE_OK;
    return true;
}

bool isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

struct Outcome
{
    TShadowCopyState state = TShadowCopyState::Failed;
    QString why;
};

// The processor time of the calling thread, in seconds.
double threadCpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The bytes of a database header that a copy in its own journal mode holds otherwise than the book,
// with no bearing on its pages: the journal mode (18, 19), the change counter (24 to 27), the
// counter of schema changes that the copy moves on to tell its readers (40 to 43), and what the
// change counter is valid for, with the version of the library that wrote it (92 to 99).
bool sameHeaderlessPage(const char *book, const char *copy, size_t size)
{
    static constexpr std::pair<size_t, size_t> Skipped[] = {{18, 20}, {24, 28}, {40, 44}, {92, 100}};
    size_t from = 0;
    for (const auto &[begin, end] : Skipped) {
        if (std::memcmp(book + from, copy + from, begin - from) != 0)
            return false;
        from = end;
    }
    return std::memcmp(book + from, copy + from, size - from) == 0;
}

// Whether the state pinned on Source is, page for page, the shadow copy Shadow that the last copy
// made and checked (no check mark beside the book says otherwise): a book reopened without a
// change. Only where the pinned state is the book's file alone (its log holds no page): the log
// keeps no page of it then, and no checkpoint writes into the file while the state is pinned.
// The processor time the comparison took is added to Cpu.
bool sameAsCheckedCopy(sqlite3 *source, const QString &shadow, const QString &mark, const std::stop_token &stop, double &cpu)
{
    const char *file = sqlite3_db_filename(source, "main");
    if (!file || !*file || QFileInfo::exists(mark) || !TShadowCopy::Untrusted(QFile::decodeName(file), shadow).isEmpty())
        return false;
    const QByteArray book(file);
    const QByteArray copy = nativeName(shadow);
    if (!pinnedStateIsTheFile(book))
        return false;
    bool same = false;
    // The book is open here: read through descriptors whose close drops none of SQLite's locks.
    RunKeepingLocks([&] {
        yieldToTheUser();
        const double from = threadCpuSeconds();
        const int b = ::open(book.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        const int c = b < 0 ? -1 : ::open(copy.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        struct stat bs {}, cs {};
        // Only a copy this user made (one name, this user's: the file held, not its name) is kept; one a
        // member made is made again, so that it takes this user's file and the book's present rights.
        if (c >= 0 && ::fstat(b, &bs) == 0 && ::fstat(c, &cs) == 0 && S_ISREG(bs.st_mode) && S_ISREG(cs.st_mode)
            && cs.st_uid == ::geteuid() && cs.st_nlink == 1 && bs.st_size == cs.st_size && bs.st_size >= 512) {
            constexpr size_t Chunk = size_t(1) << 20;
            std::vector<char> left(Chunk), right(Chunk);
            same = true;
            for (off_t at = 0; same && at < bs.st_size; at += off_t(Chunk)) {
                if (stop.stop_requested()) {
                    same = false;
                    break;
                }
                const size_t want = size_t(std::min<off_t>(off_t(Chunk), bs.st_size - at));
                same = ::pread(b, left.data(), want, at) == ssize_t(want) && ::pread(c, right.data(), want, at) == ssize_t(want)
                       && (at == 0 ? std::memcmp(left.data(), "SQLite format 3", 16) == 0
                                         && sameHeaderlessPage(left.data(), right.data(), want)
                                   : std::memcmp(left.data(), right.data(), want) == 0);
            }
        }
        if (c >= 0)
            ::close(c);
        if (b >= 0)
            ::close(b);
        cpu += threadCpuSeconds() - from;
    });
    return same;
}

// Checks the copy in Work as the recovery needs it: a self-contained file (rollback journal) whose
// every page passes the quick check and that holds the book's tables and a version of 4 or later.
Outcome shadowCopyCheckCopy(jet::WorkFile &work, const std::stop_token &stop)
{
    Outcome result;
    sqlite3 *db = nullptr;
    // The copy carries the book's WAL mark: it is a file of its own in rollback-journal mode first.
    int rc = work.clearWalMark() ? work.openDatabase(&db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) : SQLITE_IOERR_WRITE;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_progress_handler(db, 1000, shadowCopyStopRequested, const_cast<std::stop_token *>(&stop));
        rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    QStringList values;
    if (rc != SQLITE_OK) {
        result.why = errorOf(db, rc);
        result.state = isDamage(rc) ? TShadowCopyState::Damaged : TShadowCopyState::Failed;
    } else if (!column(db, "PRAGMA quick_check", values, rc)) {
        result.why = errorOf(db, rc);
        result.state = isDamage(rc) ? TShadowCopyState::Damaged : TShadowCopyState::Failed;
    } else if (values != QStringList{QStringLiteral("ok")}) {
        result.why = values.join(QLatin1Char(' '));
        result.state = TShadowCopyState::Damaged;
    } else if (!column(db, "SELECT name FROM sqlite_schema WHERE type='table'", values, rc)) {
        result.why = errorOf(db, rc);
    } else if (!values.contains(QStringLiteral("TbSystem"), Qt::CaseInsensitive)
               || !values.contains(QStringLiteral("TBStdTransObject"), Qt::CaseInsensitive)) {
        result.why = QStringLiteral("文件格式不对");
        result.state = TShadowCopyState::Damaged;
    } else if (!column(db, "SELECT SysValue FROM TBSystem WHERE ID=0", values, rc)) {
        result.why = errorOf(db, rc);
        result.state = isDamage(rc) ? TShadowCopyState::Damaged : TShadowCopyState::Failed;
    } else if (values.value(0).trimmed().isEmpty() || values.value(0).trimmed().at(0) < QLatin1Char('4')) {
        result.why = QStringLiteral("无法识别的版本：") + values.value(0);
        result.state = TShadowCopyState::Damaged;
    } else {
        result.state = TShadowCopyState::Done;
    }
    sqlite3_close_v2(db);
    if (stop.stop_requested() && result.state != TShadowCopyState::Done)
        result.state = TShadowCopyState::Cancelled;
    return result;
}

enum class FileCopy {
    Copied,
    Cancelled,
    Failed,  // Errno says why
    NotHere, // the state pinned cannot be taken from the files as they lie: nothing written
};

// Copies Size bytes of the file open on In into the empty file open on Out, a step at a time (the
// hook and a stop before each, every step but the last written back): by the system's own copy
// where the file system has one (a shared extent where it can, else a copy inside the kernel),
// else through a buffer of the program's. EndsEarly: a file that ends before Size is copied as far as it goes
// (the log holds the rest).
FileCopy copyFileSteps(int in, int out, const QString &outName, off_t size, bool endsEarly, int pageSize,
                       const std::stop_token &stop, const TShadowCopyStepHook &hook, int &error)
{
    const off_t stepBytes = off_t(StepPages) * pageSize;
    bool inKernel = true;
    std::vector<char> buffer;
    for (off_t done = 0; done < size;) {
        if (hook)
            hook(int(done / pageSize), stop);
        if (stop.stop_requested())
            return FileCopy::Cancelled;
        const size_t want = size_t(std::min(stepBytes, size - done));
        ssize_t n = -1;
        if (inKernel) {
            off_t from = done, to = done;
            n = ::copy_file_range(in, &from, out, &to, want, 0);
            if (n < 0 && done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                inKernel = false; // a system or file system without it
                continue;
            }
        } else {
            buffer.resize(want);
            n = ::pread(in, buffer.data(), want, done);
            // Written on from where the last step ended: the switch is made before the first.
            if (n > 0 && !WriteDescriptor(out, outName, buffer.data(), n))
                n = -1;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && endsEarly)
            break;
        if (n <= 0) {
            error = n < 0 ? errno : EIO; // a file shorter than its pages: never while its state is pinned
            return FileCopy::Failed;
        }
        done += n;
        // Each step on the disk before the next (the last goes with the sync of the whole copy).
        if (done < size && (error = WriteBackRange(out, done - n, n)) != 0)
            return FileCopy::Failed;
        // A wait shown for the copy (the compaction's) moves with it.
        jet::ReportWaitPart(done, size);
    }
    return FileCopy::Copied;
}

quint32 bigEndianWord(const unsigned char *at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | quint32(at[3]);
}

// Writes over the copy on Out the pages of the log's frames 1 to Log.LastFrame, in their order (the
// last frame of a page holds the page of the state), and cuts the copy to the state's pages. Only
// frames of the log that Log describes (its page size and salts): Failed (Error EIO) otherwise.
FileCopy applyLogFrames(int log, int out, const LogIndex &index, int &error)
{
    constexpr off_t LogHeader = 32, FrameHeader = 24;
    unsigned char head[LogHeader];
    if (::pread(log, head, LogHeader, 0) != LogHeader || bigEndianWord(head + 8) != index.PageSize
        || nativeWord(head + 16) != index.Salt[0] || nativeWord(head + 20) != index.Salt[1]) {
        error = EIO;
        return FileCopy::Failed;
    }
    std::vector<unsigned char> frame(size_t(FrameHeader + index.PageSize));
    for (quint32 i = 0; i < index.LastFrame; ++i) {
        const off_t at = LogHeader + off_t(i) * off_t(frame.size());
        if (::pread(log, frame.data(), frame.size(), at) != ssize_t(frame.size()) || nativeWord(frame.data() + 8) != index.Salt[0]
            || nativeWord(frame.data() + 12) != index.Salt[1]) {
            error = EIO;
            return FileCopy::Failed;
        }
        const quint32 page = bigEndianWord(frame.data());
        if (page == 0 || page > index.Pages)
            continue; // a page beyond the state's end (a later commit of this state cut it off)
        if (::pwrite(out, frame.data() + FrameHeader, index.PageSize, off_t(page - 1) * index.PageSize) != ssize_t(index.PageSize)) {
            error = errno ? errno : EIO;
            return FileCopy::Failed;
        }
    }
    if (::ftruncate(out, off_t(index.Pages) * index.PageSize) != 0) {
        error = errno;
        return FileCopy::Failed;
    }
    return FileCopy::Copied;
}

// Copies the state pinned into Work from the book's file as it lies, and from the frames of its log
// that the state reads: none of the file's pages passes through SQLite or the program (the online
// backup reads and writes every page through both, more than the whole check of the copy costs).
// Pages a checkpoint writes into the file meanwhile are pages of those frames, written over from
// the log afterwards. Only while the file under the book's name is the one pinned and the log's
// index was read whole and agrees with the state; NotHere otherwise, and then nothing is written.
// The processor time the copy took is added to Cpu.
FileCopy copyPinnedFile(const Pinned &pinned, jet::WorkFile &work, const std::stop_token &stop,
                        const TShadowCopyStepHook &hook, double &cpu, int &error)
{
    const char *file = sqlite3_db_filename(pinned.Db, "main");
    if (!pinned.Placed || !pinned.Log.Known || !file || !*file)
        return FileCopy::NotHere;
    const QByteArray book(file);
    QStringList values;
    int rc = SQLITE_OK;
    if (!column(pinned.Db, "PRAGMA page_size", values, rc) || values.size() != 1)
        return FileCopy::NotHere;
    const int pageSize = values.first().toInt();
    if (!column(pinned.Db, "PRAGMA page_count", values, rc) || values.size() != 1 || pageSize < 512)
        return FileCopy::NotHere;
    const qint64 pages = values.first().toLongLong();
    const off_t size = off_t(pages) * pageSize;
    // The file alone: its log held no frame, or a checkpoint had written every frame into it (and
    // writes no later one while the state is pinned).
    const bool fileAlone = pinned.Log.LastFrame == 0 || pinned.Log.Backfilled == pinned.Log.LastFrame;
    if (!fileAlone && (pinned.Log.Pages != quint64(pages) || pinned.Log.PageSize != quint32(pageSize)))
        return FileCopy::NotHere;
    dev_t workDevice = 0;
    ino_t workInode = 0;
    if (size <= 0 || !work.whereItLies(workDevice, workInode))
        return FileCopy::NotHere;
    const QByteArray target = nativeName(work.fileName());
    FileCopy result = FileCopy::NotHere;
    // The book is open here: its descriptors are opened and closed where their close drops none of
    // SQLite's locks, and so is the work file's, opened on its name and taken only when it is the
    // file made for the copy.
    RunKeepingLocks([&] {
        yieldToTheUser();
        const double from = threadCpuSeconds();
        constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
        const int in = ::open(book.constData(), O_RDONLY | Flags);
        const int log = in < 0 || fileAlone ? -1 : ::open((book + "-wal").constData(), O_RDONLY | Flags);
        const int out = in < 0 || (!fileAlone && log < 0) ? -1 : ::open(target.constData(), O_WRONLY | Flags);
        struct stat is {}, os {};
        if (out >= 0 && ::fstat(in, &is) == 0 && ::fstat(out, &os) == 0 && S_ISREG(is.st_mode) && is.st_dev == pinned.Device
            && is.st_ino == pinned.Inode && (fileAlone ? is.st_size == size : is.st_size > 0) && os.st_dev == workDevice
            && os.st_ino == workInode && os.st_size == 0) {
            result = copyFileSteps(in, out, work.fileName(), size, !fileAlone, pageSize, stop, hook, error);
            if (result == FileCopy::Copied && !fileAlone)
                result = applyLogFrames(log, out, pinned.Log, error);
        }
        for (const int fd : {out, log, in})
            if (fd >= 0)
                ::close(fd);
        cpu += threadCpuSeconds() - from;
    });
    return result;
}

// Copies the state pinned on Source into Work through the online backup, a step at a time (the hook
// and a stop before each, every step written back). SQLite's code of the copy's end (Result.why its
// message); Result.state Cancelled when stopped, WriteBackErrno set when a writeback failed.
int copyByBackup(sqlite3 *source, jet::WorkFile &work, const std::stop_token &stop, const TShadowCopyStepHook &hook,
                 Outcome &result, int &writeBackErrno)
{
    // Written only through the file made here: the folder may be one that others write.
    sqlite3 *copy = nullptr;
    int rc = work.openDatabase(&copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    // The copy is synced once, written back in steps first, before it gets the shadow copy's name:
    // the end of the online backup syncs nothing (it would sync a whole step no writeback covered).
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(copy, 1);
        // The online backup copies the pages of the one state that the source's transaction holds.
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            int pages = 0;
            off_t writtenBack = 0;
            for (;;) {
                if (hook)
                    hook(pages, stop);
                if (stop.stop_requested()) {
                    result.state = TShadowCopyState::Cancelled;
                    break;
                }
                rc = sqlite3_backup_step(backup, StepPages);
                pages = sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup);
                if (rc != SQLITE_OK)
                    break;
                // Each step on the disk before the next: the copy's sync at its end then holds the
                // file system's journal for no time, and a save's sync of its log never waits for it.
                if ((writeBackErrno = work.writeBack(writtenBack)) != 0)
                    break;
            }
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(copy);
        if (rc != SQLITE_OK)
            result.why = errorOf(copy, rc);
    } else {
        result.why = errorOf(copy, rc);
        if (!copy)
            result.why = QStringLiteral("无法写入 %1：%2").arg(work.fileName(), result.why);
    }
    sqlite3_close_v2(copy);
    return rc;
}

// Copies the state pinned (closed here) into a work file beside Shadow, checks it and renames it
// over Shadow. The mark is written first and removed only when the copy is in place.
Outcome copyAndCheck(Pinned pinned, const win::TBookRights &rights, const QString &shadow, const QString &mark,
                     const std::stop_token &stop, const TShadowCopyStepHook &hook, double &cpu)
{
    sqlite3 *&source = pinned.Db;
    Outcome result;
    // A book opened again unchanged has its copy, checked, in place already: neither is made again.
    if (sameAsCheckedCopy(source, shadow, mark, stop, cpu)) {
        releaseState(source);
        result.state = TShadowCopyState::Done;
        return result;
    }
    writeMark(mark, QStringLiteral("copy and check begun %1\n").arg(now()), rights);

    const QFileInfo target(shadow);
    // The work file is held while the copy runs: what a killed run leaves nobody holds, and the next
    // open of the book removes it (a copy another process is still making stays).
    std::unique_ptr<jet::WorkFile> hold;
    try {
        hold = std::make_unique<jet::WorkFile>(shadow, QStringLiteral(".tmp"));
    } catch (const jet::Error &e) {
        releaseState(source);
        result.why = e.message();
        return result;
    }
    const QString work = hold->fileName();
    // The copy of a family's book is the family's too, so that any member can recover the book from
    // it; the copy of a book of the user's alone stays the user's alone, whatever its folder.
    hold->takeRights(rights);

    int writeBackErrno = 0;
    int rc = SQLITE_OK;
    switch (copyPinnedFile(pinned, *hold, stop, hook, cpu, writeBackErrno)) {
    case FileCopy::Cancelled:
        result.state = TShadowCopyState::Cancelled;
        break;
    case FileCopy::NotHere:
        rc = copyByBackup(source, *hold, stop, hook, result, writeBackErrno);
        break;
    default:
        break;
    }
    // Checkpoints of the book wait for no reader from here on.
    releaseState(source);

    if (result.state != TShadowCopyState::Cancelled) {
        if (writeBackErrno != 0)
            result = {TShadowCopyState::Failed, QStringLiteral("无法写入 %1：%2").arg(work, FileErrorReason(writeBackErrno))};
        else if (rc != SQLITE_OK)
            result.state = isDamage(rc) ? TShadowCopyState::Damaged : TShadowCopyState::Failed;
        else
            result = shadowCopyCheckCopy(*hold, stop);
    }
    if (result.state == TShadowCopyState::Done) {
        // What the last step and the check wrote goes back too before the sync.
        off_t whole = 0;
        if ((writeBackErrno = hold->writeBack(whole)) != 0 || !hold->sync()) {
            if (writeBackErrno != 0)
                errno = writeBackErrno;
            result = {TShadowCopyState::Failed, QStringLiteral("无法写入 %1：%2").arg(work, FileErrorReason(errno))};
        } else {
            try {
                hold->renameOver(shadow);
                SyncPath(target.absolutePath());
                QFile::remove(mark);
                return result;
            } catch (const jet::Error &e) {
                result = {TShadowCopyState::Failed, e.message()};
            }
        }
    }
    hold->remove();
    if (result.state == TShadowCopyState::Damaged)
        writeMark(mark, QStringLiteral("check failed %1: %2\n").arg(now(), result.why), rights);
    return result;
}

// The copy took the book's rights when it began; one taken from the book while it ran is taken from
// the copy now (the open book gives the rest at its next commit).
void followPresentRights(const Outcome &outcome, const QString &book, const QString &shadow)
{
    if (outcome.state == TShadowCopyState::Done)
        win::FollowBookRights(shadow, win::TBookRights::OfFile(book));
}

void report(const Outcome &outcome, const QString &book, const QString &shadow)
{
    switch (outcome.state) {
    case TShadowCopyState::Damaged:
        TErrProcess::WriteLog(QStringLiteral("账簿检查未通过：%1：%2。影子副本未更新，下次打开前先检查账簿。").arg(book, outcome.why));
        break;
    case TShadowCopyState::Failed:
        TErrProcess::WriteLog(QStringLiteral("制作影子副本失败：%1 -> %2：%3").arg(book, shadow, outcome.why));
        break;
    default:
        break;
    }
}

} // namespace

void SetShadowCopyStepHook(TShadowCopyStepHook Hook)
{
    std::lock_guard lock(hookMutex());
    stepHook() = std::move(Hook);
}

TShadowCopy::~TShadowCopy() { Finish(true); }

bool TShadowCopy::Start(const QString &Book, const QString &Shadow, const QString &Mark)
{
    Finish(true);
    QString why;
    const win::TBookRights rights = win::TBookRights::OfFile(Book);
    const Pinned source = pinState(Book, why);
    if (!source.Db) {
        // No copy and no check this time: the next open checks every page.
        writeMark(Mark, QStringLiteral("copy not begun %1: %2\n").arg(now(), why), rights);
        report({TShadowCopyState::Failed, why}, Book, Shadow);
        m_state = TShadowCopyState::Failed;
        return false;
    }
    m_state = TShadowCopyState::Running;
    m_cpuSeconds = -1;
    m_worker = std::jthread([this, source, rights, Book, Shadow, Mark, hook = currentStepHook()](std::stop_token stop) {
        yieldToTheUser();
        double helpers = 0; // threads the copy ran work on
        const Outcome outcome = copyAndCheck(source, rights, Shadow, Mark, stop, hook, helpers);
        followPresentRights(outcome, Book, Shadow);
        report(outcome, Book, Shadow);
        m_cpuSeconds = threadCpuSeconds() + helpers;
        m_state = outcome.state;
    });
    return true;
}

TShadowCopyState TShadowCopy::Make(const QString &Book, const QString &Shadow, const QString &Mark)
{
    QString why;
    const Pinned source = pinState(Book, why);
    Outcome outcome{TShadowCopyState::Failed, why};
    double helpers = 0;
    if (source.Db)
        outcome = copyAndCheck(source, win::TBookRights::OfFile(Book), Shadow, Mark, std::stop_token(), TShadowCopyStepHook(), helpers);
    followPresentRights(outcome, Book, Shadow);
    report(outcome, Book, Shadow);
    return outcome.state;
}

TShadowCopyState TShadowCopy::FromChecked(const jet::WorkFile &Checked, const QString &Book, const QString &Shadow,
                                          const QString &Mark)
{
    // A book never opened here has no copy yet and gets none: its first open makes it.
    if (QFileInfo::exists(Mark) || !QFileInfo::exists(Shadow))
        return TShadowCopyState::None;
    Outcome outcome;
    try {
        jet::WorkFile hold(Shadow, QStringLiteral(".tmp"));
        hold.takeRights(win::TBookRights::OfFile(Book));
        dev_t fromDevice = 0, toDevice = 0;
        ino_t fromInode = 0, toInode = 0;
        int error = 0;
        FileCopy copied = FileCopy::NotHere;
        if (Checked.whereItLies(fromDevice, fromInode) && hold.whereItLies(toDevice, toInode)) {
            // Each file is taken only when it is the one its work file made.
            constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
            const int in = ::open(nativeName(Checked.fileName()).constData(), O_RDONLY | Flags);
            const int out = in < 0 ? -1 : ::open(nativeName(hold.fileName()).constData(), O_WRONLY | Flags);
            struct stat is {}, os {};
            unsigned char head[18] = {};
            if (out >= 0 && ::fstat(in, &is) == 0 && ::fstat(out, &os) == 0 && is.st_dev == fromDevice
                && is.st_ino == fromInode && os.st_dev == toDevice && os.st_ino == toInode && os.st_size == 0
                && is.st_size > 0 && ::pread(in, head, sizeof head, 0) == ssize_t(sizeof head)) {
                const int pageSize = (head[16] << 8 | head[17]) == 1 ? 65536 : (head[16] << 8 | head[17]);
                copied = copyFileSteps(in, out, hold.fileName(), is.st_size, false, std::max(pageSize, 512),
                                       std::stop_token(), currentStepHook(), error);
            } else {
                error = errno ? errno : EIO;
                copied = FileCopy::Failed;
            }
            for (const int fd : {out, in})
                if (fd >= 0)
                    ::close(fd);
        }
        off_t whole = 0;
        if (copied == FileCopy::Copied && (error = hold.writeBack(whole)) == 0 && hold.sync()) {
            try {
                hold.renameOver(Shadow);
                SyncPath(QFileInfo(Shadow).absolutePath());
                outcome.state = TShadowCopyState::Done;
            } catch (const jet::Error &e) {
                outcome.why = e.message();
            }
        } else {
            outcome.why = QStringLiteral("无法写入 %1：%2").arg(hold.fileName(), FileErrorReason(error ? error : errno));
        }
        if (outcome.state != TShadowCopyState::Done)
            hold.remove();
    } catch (const jet::Error &e) {
        outcome = {TShadowCopyState::Failed, e.message()};
    }
    followPresentRights(outcome, Book, Shadow);
    report(outcome, Book, Shadow);
    return outcome.state;
}

QString TShadowCopy::Untrusted(const QString &Book, const QString &Shadow)
{
    // Path descriptors: their close drops no lock of the open book's.
    constexpr int Flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    const int book = ::open(nativeName(Book).constData(), Flags);
    const int copy = ::open(nativeName(Shadow).constData(), Flags);
    struct stat bs {}, cs {};
    QString why;
    if (book >= 0 && copy >= 0 && ::fstat(book, &bs) == 0 && ::fstat(copy, &cs) == 0 && S_ISREG(bs.st_mode)) {
        const win::TWriters writers = win::ReadWriters(book, bs);
        win::TWriters allowed = writers;
        allowed.Users.push_back(::geteuid());
        QString others;
        if (!S_ISREG(cs.st_mode) || (cs.st_uid != ::geteuid() && !win::MayWrite(writers, cs.st_uid))) {
            why = MsgShadowOwner.arg(Shadow, win::UserName(cs.st_uid));
        } else if (!allowed.Everyone && win::OthersThan(win::ReadWriters(copy, cs), allowed, &others, QStringLiteral("账簿"))) {
            why = MsgShadowWriters.arg(Shadow, others);
        }
    }
    for (const int fd : {book, copy})
        if (fd >= 0)
            ::close(fd);
    return why;
}

TShadowCopyState TShadowCopy::Finish(bool Cancel)
{
    if (m_worker.joinable()) {
        if (Cancel)
            m_worker.request_stop();
        m_worker.join();
    }
    return m_state.load();
}
