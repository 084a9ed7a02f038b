#include "JetBesideFiles.h"
#include "JetHeldFile.h"
#include "JetSharedMemory.h"

#include "Leftovers.h"
#include "WholeFile.h"

#include "BookRights.h"
#include "TrustedPath.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace jet {

namespace {

// The last eight bytes of a rollback journal that names a super-journal (SQLite's journal magic).
constexpr unsigned char JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// The extended attribute that marks a file the layer made beside a database: the database's device
// and inode. Only the file's owner can set it.
constexpr char MadeForMark[] = "user.larkspend.book";
// Attempts at making a file whose name another process makes and removes meanwhile.
constexpr int MakeAttempts = 8;

const QString MsgLink = QStringLiteral("账簿旁的文件 %1 是一个链接，不是当前用户自己的文件");
const QString MsgNotRegular = QStringLiteral("账簿旁的 %1 不是普通文件");
const QString MsgOwner = QStringLiteral("账簿旁的文件 %1 的属主 %2 不是当前用户，也不能写入这个账簿");
const QString MsgOthersWrite = QStringLiteral("账簿旁的文件 %1 %2，别人可以通过它改动账簿");
const QString MsgUnknownWriters = QStringLiteral("账簿旁的文件 %1 的访问控制列表无法读取，不知道谁能通过它改动账簿");
const QString MsgTheirSecondName = QStringLiteral("账簿旁的文件 %1 属于用户 %2，还有别的名字（硬链接），写入它会同时改动别处的文件");
const QString MsgOwnSecondName =
    QStringLiteral("账簿旁的文件 %1 还有别的名字（硬链接），不是本程序为这个账簿建立的文件，写入它可能改动您别处的文件");
// The user's own log, made for the book, changed since the book's rights were narrowed: whoever lost
// the right may have written it, and a right given back would have it read into the book.
const QString MsgLastSaves =
    QStringLiteral("。它是本程序为这个账簿建立的日志，可能保存着您最近的修改；但账簿的访问权限被改变以后它又被改动过，"
                   "其中可能有已不能写入账簿的用户写入的内容，所以不会把它读入账簿。删除这个文件才能打开账簿，"
                   "而您上次关闭账簿以后只保存在其中的修改会随之丢失");
// The same for the log's index, which holds no saves of its own (what it lists of the log is read
// from the log again).
const QString MsgIndexNoSaves =
    QStringLiteral("。它是本程序为这个账簿建立的日志索引，账簿的访问权限被改变以后它又被改动过，不会使用它。"
                   "索引中不保存修改：删除这个文件不会丢失任何修改");
// A log the program refused before (RefusedLogs.ledger) whose rights say nothing against it now.
const QString MsgRefusedBefore = QStringLiteral("账簿旁的文件 %1 以前已被拒绝读取");
const QString MsgSavesInLog = QStringLiteral("（修改保存在旁边的日志文件 %1 中，打开账簿时会从中重建索引）");
const QString MsgTheirLastSaves =
    QStringLiteral("。它是用户 %1 的程序为这个账簿建立的日志，在账簿的访问权限被改变以前写入，可能保存着该用户最近的修改："
                   "如果要保留这些修改，请把写入账簿的权限暂时还给该用户，让该用户打开并关闭账簿一次，再收回；删除这个文件会丢失其中的修改");
const QString MsgWriteRightTaken =
    QStringLiteral("您已没有写入账簿 %1 的权限（账簿打开以后，它的访问权限被改变了），这次的修改没有保存");
const QString MsgWriteRightTakenUnchanged =
    QStringLiteral("您已没有写入账簿 %1 的权限（账簿打开以后，它的访问权限被改变了），账簿没有改动");
const QString MsgLogWrittenSinceNarrowed =
    QStringLiteral("账簿的访问权限被改变以后，账簿旁的日志文件 %1 又被写入过，其中可能有已不能写入账簿的用户写入的内容，"
                   "所以不会读取它：关闭账簿以前，账簿中的内容都不能读取，修改也都不会保存。请关闭账簿，再次打开时会说明如何处理这个文件");
// The same log, where all of it that this program had not written was cut away (keptOwnSaves).
const QString MsgLogKept = QStringLiteral("账簿的访问权限被改变以后，账簿旁的日志文件 %1 又被其他用户或程序写入过："
                                          "本程序保存的修改都已保留，其他写入的内容没有读取");
const QString MsgNoRights = QStringLiteral("无法给账簿旁的文件 %1 设置账簿的访问权限：%2");
// What to do where the file system takes no rights and shows files to others the book is closed to.
const QString MsgNoRightsHere = QStringLiteral("。这个磁盘上的文件不能设置访问权限，而它让其他用户也能访问每个文件："
                                               "请把账簿放到能设置访问权限的磁盘上，或者把这个磁盘挂载为只有您能访问");
const QString MsgNamesOther = QStringLiteral("账簿旁的日志文件 %1 指向账簿以外的文件 %2，不会回放它");
const QString MsgSuperJournal = QStringLiteral("账簿的日志文件指向账簿以外的文件 %1，不会打开它");
const QString MsgFolder =
    QStringLiteral("账簿所在的文件夹 %1 其他用户也可以写入（%2），请把账簿移到只有您（或您的家人）能写入的文件夹");
const QString MsgFolderAbove =
    QStringLiteral("账簿所在路径上的文件夹 %1 其他用户也可以写入（%2），请把账簿移到只有您（或您的家人）能写入的文件夹");
const QString MsgNoFolder = QStringLiteral("账簿所在的文件夹 %1 无法使用：%2");
const QString MsgSwapped = QStringLiteral("账簿 %1 在检查时被移走或替换");

thread_local QString layerRefusal;
// TNoJournalPlayback on this thread: living, and whether it refused a journal.
thread_local bool noJournalPlayback = false;
// The disk's refusal of the first failed open(2) of SQLite's latest open of a file on this thread.
thread_local int openFailure = 0;
thread_local bool journalPlaybackRefused = false;

std::mutex &layerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The database files SQLite opened through the layer in this process, by the names it gave them: the
// names beside those are the only ones it may test for and remove.
QSet<QByteArray> &openedDatabases()
{
    static QSet<QByteArray> names;
    return names;
}

bool isOpenedDatabase(const QByteArray &name)
{
    std::lock_guard lock(layerMutex());
    return openedDatabases().contains(name);
}

std::function<void(const QString &)> &journalHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The suffix of SQLite's that Name ends in, null when none.
const char *besideSuffixOf(const QByteArray &name)
{
    for (const char *suffix : BesideSuffixes)
        if (name.endsWith(suffix) && name.size() > qsizetype(std::strlen(suffix)))
            return suffix;
    return nullptr;
}

// Who may write the database file Database (not followed); none when it is no regular file. Status,
// when given, gets the file's.
std::optional<win::TWriters> writersOf(const QByteArray &database, std::optional<struct stat> *status = nullptr)
{
    const int fd = ::open(database.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<win::TWriters> writers;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        writers = win::ReadWriters(fd, st);
        if (status)
            *status = st;
    }
    ::close(fd);
    return writers;
}

// A database file as what stands beside it is judged: who may write it and its status (none of
// either when it is no regular file).
struct Database
{
    std::optional<win::TWriters> Writers;
    std::optional<struct stat> Status;
};

Database databaseAt(const QByteArray &name)
{
    Database database;
    database.Writers = writersOf(name, &database.Status);
    return database;
}

// The mark of a file made beside the database whose status is St.
QByteArray markFor(const struct stat &st) { return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)); }

// Whether the file open as Fd (O_PATH too) carries the mark of a file the layer made beside Database.
bool madeBeside(int fd, const Database &database)
{
    if (fd < 0 || !database.Status)
        return false;
    char value[64];
    ssize_t n = ::fgetxattr(fd, MadeForMark, value, sizeof value);
    if (n < 0 && errno == EBADF) {
        const QByteArray self = "/proc/thread-self/fd/" + QByteArray::number(fd);
        n = ::getxattr(self.constData(), MadeForMark, value, sizeof value);
    }
    return n > 0 && QByteArray(value, qsizetype(n)) == markFor(*database.Status);
}

quint32 bigEndian(const unsigned char *bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

// The super-journal that the rollback journal open as Fd (of Size bytes) names, read as SQLite reads
// it: a name, its length and checksum and the journal magic at the end of the file. Empty when none.
QByteArray superJournalOf(int fd, off_t size)
{
    unsigned char tail[16];
    if (size < 16 || ::pread(fd, tail, sizeof tail, size - 16) != ssize_t(sizeof tail)
        || std::memcmp(tail + 8, JournalMagic, sizeof JournalMagic) != 0)
        return QByteArray();
    const quint32 length = bigEndian(tail);
    quint32 checksum = bigEndian(tail + 4);
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    const quint32 longest = quint32(vfs ? vfs->mxPathname : 512) + 1;
    if (length == 0 || length >= longest || off_t(length) > size - 16)
        return QByteArray();
    QByteArray name(qsizetype(length), '\0');
    if (::pread(fd, name.data(), length, size - 16 - off_t(length)) != ssize_t(length))
        return QByteArray();
    // As SQLite sums it: the bytes as signed chars.
    for (const char c : std::as_const(name))
        checksum -= quint32(qint32(static_cast<signed char>(c)));
    if (checksum != 0)
        return QByteArray();
    const qsizetype end = name.indexOf('\0');
    return end < 0 ? name : name.left(end);
}

// The database SQLite opened through the layer that Name is a super-journal's name for ("-mj", six
// hexadecimal digits, "9", two more, after the database's name); empty when none.
QByteArray superJournalDatabase(const QByteArray &name)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(name));
    const QByteArray database = m.hasMatch() ? name.left(m.capturedLength(1)) : QByteArray();
    return !database.isEmpty() && isOpenedDatabase(database) ? database : QByteArray();
}

// A super-journal of the program's own: SQLite's name for one beside a database it opened through
// the layer, and when it is there, a regular file of the user's of one name.
bool isOwnSuperJournal(const QByteArray &name)
{
    if (superJournalDatabase(name).isEmpty())
        return false;
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

// Why the file open as Fd (status St; any descriptor, O_PATH too) under Name beside the database file
// Book is no file of the user's, lets others than the book's writers change the book, or, as a
// rollback journal, names another file; empty when it is fine.
QString descriptorProblem(const QString &name, int fd, const struct stat &st, const Database &book)
{
    if (!S_ISREG(st.st_mode))
        return MsgNotRegular.arg(name);
    // A member of a family may write its book: a file of theirs beside it lends them nothing. What
    // they may do is what the book's mode and ACL (through its mask) give them.
    const bool own = st.st_uid == ::geteuid();
    if (!own && !(book.Writers && win::MayWrite(*book.Writers, st.st_uid)))
        return MsgOwner.arg(name, win::UserName(st.st_uid));
    // Whoever may write it changes what SQLite reads as the book: nobody but the book's writers (and
    // this user) may. A book open to everybody has nobody else.
    const win::TWriters writers = win::ReadWriters(fd, st);
    win::TWriters allowed;
    allowed.Owner = ::geteuid();
    if (book.Writers)
        allowed = *book.Writers;
    allowed.Users.push_back(::geteuid());
    if (writers.Unknown && !writers.Everyone)
        return MsgUnknownWriters.arg(name);
    if (QString why; !allowed.Everyone && win::OthersThan(writers, allowed, &why, QStringLiteral("账簿")))
        return MsgOthersWrite.arg(name, why);
    // A second name may be another file under this one's name (a file of the user's linked here by
    // someone who may write the folder), which SQLite would write. The user's own file is the user's
    // whatever its names when the layer made it for this book.
    if (st.st_nlink != 1 && !own)
        return MsgTheirSecondName.arg(name, win::UserName(st.st_uid));
    if (st.st_nlink != 1 && !madeBeside(fd, book))
        return MsgOwnSecondName.arg(name);
    if (name.endsWith(QLatin1String("-journal"))) {
        const QByteArray super = superJournalOf(fd, st.st_size);
        if (!super.isEmpty() && !isOwnSuperJournal(super))
            return MsgNamesOther.arg(name, QFile::decodeName(super));
    }
    return QString();
}

bool giveDatabaseRights(int fd, const QByteArray &database, bool made);
bool linkUnnamed(int fd, int dirFd, const QByteArray &name);

// Whether the log Name, open as Fd (any descriptor), is one the program refused to read before, for
// its writing since the book's rights changed: it stays refused whatever its times and rights say
// now (a later change of the book's rights makes it look older than that change).
bool refusedBefore(const QString &name, int fd)
{
    return name.endsWith(QLatin1String("-wal")) && IsRecordedRefusedLog(fd);
}

// What the open says of a log refused before that nothing else refuses now.
QString refusedBeforeReason(const QString &name, int fd)
{
    return refusedBefore(name, fd) ? MsgRefusedBefore.arg(name) + MsgLastSaves : QString();
}

// Whether A is at or after B.
bool notBefore(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// Whether the file open as Fd (status St) under Name beside the database file Book, which lets others
// than the book's writers write it, may take the book's present rights and be used: the user's own
// log or its index, a regular file of one name that the layer made for this book, and changed
// (written, or given rights) only before the book's rights last changed. That is the log of the
// user's program killed before the book's rights were narrowed; what was written into it once they
// were may be the writing of someone the book no longer lets write, and is never read.
bool takesPresentRights(const QString &name, int fd, const struct stat &st, const Database &book)
{
    if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
        return false;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1 || !book.Status || !madeBeside(fd, book))
        return false;
    if (const win::TWriters writers = win::ReadWriters(fd, st); writers.Unknown)
        return false;
    return !notBefore(st.st_ctim, book.Status->st_ctim) && !refusedBefore(name, fd);
}

// What removing the log's index Name costs: nothing, and where a log beside it holds frames (more
// than its header), those stay in it and the index is made from it again.
QString indexAdvice(const QString &name)
{
    constexpr off_t LogHeaderBytes = 32;
    const QString log = name.chopped(4) + QLatin1String("-wal");
    struct stat st {};
    const bool saves = ::lstat(QFile::encodeName(log).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > LogHeaderBytes;
    return MsgIndexNoSaves + (saves ? MsgSavesInLog.arg(log) : QString());
}

// Why the file SQLite holds open as Fd (status St) under Name beside the database file Database is
// no file of the user's, after the user's own file was given the database's present rights (a right
// taken away from the database while SQLite holds the file goes from it too). Narrowed, when given,
// is set when the file had to be given them.
QString judgedWithPresentRights(const QString &name, int fd, const struct stat &st, const QByteArray &database, bool *narrowed = nullptr)
{
    const Database book = databaseAt(database);
    QString why = descriptorProblem(name, fd, st, book);
    if (why.isEmpty() || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode) || !giveDatabaseRights(fd, database, false))
        return why;
    if (narrowed)
        *narrowed = true;
    struct stat now {};
    return ::fstat(fd, &now) == 0 ? descriptorProblem(name, fd, now, book) : why;
}

// Why the name Name beside the database file Database is no file of the user's: looked at by name,
// then by a descriptor of its own.
QString problemOf(const QString &name, const QByteArray &database)
{
    const QByteArray native = QFile::encodeName(name);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        // Not there: the layer makes it itself. A log refused before that the user removed is done with.
        if (errno == ENOENT && name.endsWith(QLatin1String("-wal")))
            IsRecordedRefusedLog(-1);
        return QString();
    }
    if (S_ISLNK(st.st_mode))
        return MsgLink.arg(name);
    if (!S_ISREG(st.st_mode))
        return MsgNotRegular.arg(name);
    const Database book = databaseAt(database);
    // Closing a readable descriptor of a file drops every lock this process holds on it: those SQLite
    // holds on the shared-memory index of a book that is open here would be gone, and another
    // program would take the book for one nobody holds. Only a journal, whose tail names its
    // super-journal, is read; every other file is judged through a descriptor that only finds it.
    const bool read = name.endsWith(QLatin1String("-journal"));
    int fd = read ? ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) // what cannot be read here is judged through a descriptor that only finds it
        fd = ::open(native.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return descriptorProblem(name, -1, st, book);
    struct stat held {};
    QString why = ::fstat(fd, &held) == 0 ? descriptorProblem(name, fd, held, book) : QString();
    // Given the book's present rights when SQLite opens it (besideSystemOpen).
    if (!why.isEmpty() && takesPresentRights(name, fd, held, book))
        why.clear();
    // The user's own log or index, made for this book, that others than the book's writers may
    // write: changed since the book's rights were narrowed (or opened up), what the others may have
    // written into it is not read; but the log may hold the user's last saves. The index holds none.
    if (!why.isEmpty() && held.st_uid == ::geteuid() && held.st_nlink == 1 && madeBeside(fd, book)
        && why.endsWith(MsgOthersWrite.section(QLatin1Char('%'), -1).mid(1))) {
        if (name.endsWith(QLatin1String("-wal")))
            why += MsgLastSaves;
        else if (name.endsWith(QLatin1String("-shm")))
            why += indexAdvice(name);
    }
    // The log of a member's program that could not write it into the book, their right being taken
    // while it had the book open: unchanged since, it holds what they saved while they could.
    if (!why.isEmpty() && name.endsWith(QLatin1String("-wal")) && held.st_uid != ::geteuid() && held.st_nlink == 1
        && why == MsgOwner.arg(name, win::UserName(held.st_uid)) && book.Status && !notBefore(held.st_ctim, book.Status->st_ctim)
        && madeBeside(fd, book))
        why += MsgTheirLastSaves.arg(win::UserName(held.st_uid));
    if (why.isEmpty())
        why = refusedBeforeReason(name, fd);
    ::close(fd);
    return why;
}

// Who may write the folder of the database file Path (not followed): the file's own writers (this
// user alone when it is not there), this user and root. File gets its status when it is there.
win::TWriters folderWritersFor(const QByteArray &path, std::optional<struct stat> *file = nullptr)
{
    win::TWriters allowed;
    allowed.Owner = ::geteuid();
    if (const std::optional<win::TWriters> writers = writersOf(path, file))
        allowed = *writers;
    allowed.Users.push_back(::geteuid());
    return allowed;
}

// Why Folder, or a folder above it, may be written by others than Allowed; empty when nobody else
// may. Dir, when given, gets the folder's descriptor (the caller closes it).
QString walkProblem(const QString &folder, const win::TWriters &allowed, int *dirOut = nullptr)
{
    QString where;
    QString why;
    const int dir = win::OpenFolderWrittenBy(folder, allowed, QStringLiteral("账簿"), &where, &why);
    if (dir < 0) {
        if (!QFileInfo(where).isDir() || QFileInfo(where).isSymLink())
            return MsgNoFolder.arg(folder, why);
        return (where == folder ? MsgFolder : MsgFolderAbove).arg(where, why);
    }
    if (dirOut)
        *dirOut = dir;
    else
        ::close(dir);
    return QString();
}

// Why the folder of the database file Path (SQLite's full name of it), or a folder above it, may be
// written by others than the file's writers.
QString folderProblemOf(const QByteArray &path)
{
    std::optional<struct stat> file;
    const win::TWriters allowed = folderWritersFor(path, &file);
    const QString name = QFile::decodeName(path);
    int dir = -1;
    if (QString why = walkProblem(win::FolderPart(name), allowed, &dir); !why.isEmpty())
        return why;
    // The file the writers were read from is the one in the folder walked.
    struct stat named {};
    const bool same = !file
        || (::fstatat(dir, QFile::encodeName(win::NamePart(name)).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == file->st_dev && named.st_ino == file->st_ino);
    ::close(dir);
    return same ? QString() : MsgSwapped.arg(name);
}

QString refuse(const QString &why)
{
    layerRefusal = why;
    sqlite3_log(SQLITE_CANTOPEN, "%s", why.toUtf8().constData());
    return why;
}

// SQLite's default file layer (the one the process began with) and its open(2).
sqlite3_vfs *&besideBaseVfs()
{
    static sqlite3_vfs *base = nullptr;
    return base;
}

using SystemOpen = int (*)(const char *, int, int);
using SystemFchmod = int (*)(int, mode_t);

SystemOpen &systemOpen()
{
    static SystemOpen call = nullptr;
    return call;
}

SystemFchmod &systemFchmod()
{
    static SystemFchmod call = nullptr;
    return call;
}

using SystemClose = int (*)(int);

SystemClose &systemClose()
{
    static SystemClose call = nullptr;
    return call;
}

// The files beside databases that SQLite holds open, by its descriptors: their names and databases.
// The mutex is held while one is used, and by SQLite's close of one.
struct HeldBeside
{
    QByteArray Name;
    QByteArray Database;
    // For a log: its status when it was last judged for reading (logRefusedForReading), none while
    // it was not, or changed within the clock's tick of that look; and what was found.
    std::optional<struct stat> Judged;
    bool Refused = false;
    bool Recorded = false; // as a refused log, in the program's own record (recordRefused)
};

std::mutex &heldBesideMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<int, HeldBeside> &heldBeside()
{
    static QHash<int, HeldBeside> files;
    return files;
}

// The database files SQLite holds open for writing, by its descriptors: their names as SQLite keeps
// them. The same mutex as the files beside them.
QHash<int, QByteArray> &heldBooks()
{
    static QHash<int, QByteArray> files;
    return files;
}

// What the files beside a database followed of its rights, by the database's name: its status when
// they last did (none when it changed within the clock's present tick, or was not looked at), and
// whether its index had to be narrowed since (and so is not trusted until SQLite rebuilt it). The
// same mutex as the files beside them.
struct FollowedRights
{
    std::optional<struct stat> Status;
    bool IndexUntrusted = false;
    bool Narrowed = false; // the log or its index (takeBesideNarrowed)
};

QHash<QByteArray, FollowedRights> &followedRights()
{
    static QHash<QByteArray, FollowedRights> databases;
    return databases;
}

// How many databases' files beside them are narrowed and not begun again (FollowedRights::Narrowed).
std::atomic<int> &narrowedCount()
{
    static std::atomic<int> count{0};
    return count;
}

// Records the log Held, open as Fd, as refused, once: the next open refuses it whatever its times say
// by then. Not recorded (no data folder of the user's, a full disk), the log is kept all the same,
// and the next open judges it by its times alone: a later change of the book's rights would make it
// look older than that change, and it would be given the book's rights and read.
void recordRefused(HeldBeside &held, int fd)
{
    if (!held.Recorded)
        held.Recorded = RecordRefusedLog(held.Name, fd) || IsRecordedRefusedLog(fd);
}

// Whether another process has the index of the database file Database open (SQLite's lock of its
// use), asked through SQLite's own descriptor of it, which keeps every lock. The caller holds the
// mutex of the files beside databases.
bool othersHoldIndexHeld(const QByteArray &database)
{
    // SQLite's layer marks its use of an index by a shared lock of this byte, kept while it is open.
    constexpr off_t UseLock = 128;
    const QByteArray index = database + "-shm";
    for (auto it = heldBeside().cbegin(); it != heldBeside().cend(); ++it) {
        if (it->Name != index)
            continue;
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = UseLock;
        probe.l_len = 1;
        // Only another process's lock is reported: the program's own never stand in its way.
        return ::fcntl(it.key(), F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    }
    return false;
}

// The end of the log open as LogFd that the index of the database file Database lists as committed,
// where both copies of the index's header agree and it is the index of that log (its salts); 0 when
// it lists nothing of it. Read through SQLite's own descriptors. The caller holds the mutex of the
// files beside databases.
qint64 listedLogEnd(const QByteArray &database, int logFd)
{
    // The index's header (wal.c): two copies of 48 bytes; in each, whether it is made (byte 12), the
    // frames committed (a word of the machine's at 16) and the log's salts (32, as in the log's header
    // at 16). The log's header gives the page's size (big-endian at 8).
    unsigned char log[32];
    unsigned char index[96];
    if (::pread(logFd, log, sizeof log, 0) != ssize_t(sizeof log))
        return 0;
    for (auto it = heldBeside().cbegin(); it != heldBeside().cend(); ++it) {
        if (it->Name != database + "-shm")
            continue;
        if (::pread(it.key(), index, sizeof index, 0) != ssize_t(sizeof index) || std::memcmp(index, index + 48, 48) != 0 || index[12] == 0
            || std::memcmp(index + 32, log + 16, 8) != 0)
            return 0;
        quint32 frames = 0;
        std::memcpy(&frames, index + 16, sizeof frames);
        return 32 + qint64(frames) * (24 + qint64(bigEndian(log + 8)));
    }
    return 0;
}

std::function<void(const QString &)> &logKeptSign()
{
    static std::function<void(const QString &)> sign;
    return sign;
}

// Puts Bytes in the place of the log Held as a new file with the database's present rights: under the
// log's name, and behind SQLite's own descriptors of it (Fd, and those of the program's other
// connections), so that what anyone still holds of the old file leads to a file removed and nothing
// written through it is ever read. The new file is on the disk before it takes the name. False,
// nothing changed, when it could not be done. The caller holds the mutex of the files beside databases.
bool replaceHeldLog(const HeldBeside &held, int fd, const QByteArray &bytes)
{
    const qsizetype cut = held.Name.lastIndexOf('/');
    if (cut <= 0)
        return false;
    const QByteArray folder = held.Name.left(cut);
    const QByteArray name = held.Name.mid(cut + 1);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    const int fresh = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    bool ok = fresh >= 0 && giveDatabaseRights(fresh, held.Database, true);
    for (qint64 at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::pwrite(fresh, bytes.constData() + at, size_t(bytes.size() - at), at);
        ok = n > 0;
        at += ok ? n : 0;
    }
    ok = ok && ::fdatasync(fresh) == 0;
    const QByteArray temp = name + ".kept-" + QByteArray::number(quint64(::getpid())) + '-' + QByteArray::number(quint64(fd));
    const bool linked = ok && linkUnnamed(fresh, dirFd, temp);
    // Every connection of the program's goes on with the new file (each has its own descriptor of the
    // log); the old one is kept at hand until the name is the new file's.
    struct stat logStatus {};
    ok = linked && ::fstat(fd, &logStatus) == 0;
    std::vector<std::pair<int, int>> moved; // SQLite's descriptor, the old file's kept
    for (auto it = heldBeside().cbegin(); ok && it != heldBeside().cend(); ++it) {
        struct stat st {};
        if (it->Name != held.Name || ::fstat(it.key(), &st) != 0 || st.st_dev != logStatus.st_dev || st.st_ino != logStatus.st_ino)
            continue;
        const int old = ::fcntl(it.key(), F_DUPFD_CLOEXEC, 0);
        ok = old >= 0 && ::dup3(fresh, it.key(), O_CLOEXEC) == it.key();
        if (old >= 0)
            moved.emplace_back(it.key(), old);
    }
    ok = ok && RenameIntoPlace(dirFd, folder, temp, dirFd, name, fresh, QString()) == 0;
    for (const auto &[sqliteFd, old] : moved) {
        if (!ok)
            ::dup3(old, sqliteFd, O_CLOEXEC);
        ::close(old);
    }
    if (linked && !ok)
        RemoveOwnName(dirFd, temp, fresh);
    for (const int each : {fresh, dirFd})
        if (each >= 0)
            ::close(each);
    return ok;
}

// The log Held, open as Fd (SQLite's own descriptor), written since the database's rights changed,
// while no other program has the database open: when every byte of the saves this program made in it
// is still its own, a new log of the database's present rights holding only those (KeepOwnLog) takes
// the old one's place (replaceHeldLog), its index is rebuilt from it and both are begun again at the connection's next statement
// (the saves go into the database then). The user is told. False, the log untouched, when not so, or
// when it was refused before. The caller holds the mutex of the files beside databases.
bool keptOwnSaves(HeldBeside &held, int fd)
{
    for (const HeldBeside &other : std::as_const(heldBeside()))
        if (other.Name == held.Name && (other.Refused || other.Recorded))
            return false;
    // On the disk before it takes the log's name: a power cut then leaves the log the user's alone, or
    // as it was (refused at the next open as before).
    if (othersHoldIndexHeld(held.Database))
        return false;
    const QByteArray kept = KeepOwnLog(held.Database, fd, listedLogEnd(held.Database, fd));
    if (kept.isEmpty() || !replaceHeldLog(held, fd, kept))
        return false;
    OwnLogMoved(held.Database, fd);
    FollowedRights &followed = followedRights()[held.Database];
    followed.IndexUntrusted = true;
    if (!std::exchange(followed.Narrowed, true))
        narrowedCount().fetch_add(1);
    held.Judged.reset();
    sqlite3_log(SQLITE_WARNING, "kept only the program's own saves in the log: %s", held.Name.constData());
    if (const std::function<void(const QString &)> &sign = logKeptSign())
        sign(MsgLogKept.arg(QFile::decodeName(held.Name)));
    return true;
}

// Whether the log Held, open as Fd (status St), was written at or after the database's rights last
// changed while it still lets others than the database's writers write it; such a log is recorded,
// unless it was made to hold only this program's saves (keptOwnSaves).
bool writtenSinceRightsChanged(HeldBeside &held, int fd, const struct stat &st)
{
    const Database book = databaseAt(held.Database);
    const bool written = book.Status && notBefore(st.st_mtim, book.Status->st_ctim)
                         && !descriptorProblem(QFile::decodeName(held.Name), fd, st, book).isEmpty();
    if (written && keptOwnSaves(held, fd))
        return false;
    if (written)
        recordRefused(held, fd);
    return written;
}

// The log SQLite holds beside the database file Database that was written since the database's
// rights changed by someone it may no longer let write it (writtenSinceRightsChanged), looked at
// through SQLite's own descriptor; none: nullptr. The caller holds the mutex of the files beside
// databases.
const HeldBeside *heldLogWrittenSinceRightsChanged(const QByteArray &database)
{
    for (auto it = heldBeside().begin(); it != heldBeside().end(); ++it) {
        struct stat st {};
        if (it->Database == database && it->Name.endsWith("-wal") && ::fstat(it.key(), &st) == 0
            && writtenSinceRightsChanged(*it, it.key(), st))
            return &*it;
    }
    return nullptr;
}

bool sameStatus(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
           && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// followDatabaseRights with the mutex of the files beside databases held. An index that had to be
// narrowed is no longer trusted: whoever lost the right may have written it meanwhile.
QString followHeld(const QByteArray &database)
{
    for (auto it = heldBeside().cbegin(); it != heldBeside().cend(); ++it) {
        if (it->Database != database)
            continue;
        struct stat st {};
        if (::fstat(it.key(), &st) != 0)
            continue;
        // SQLite's own descriptor: what it opened for writing can change the rights.
        bool narrowed = false;
        const QString why = judgedWithPresentRights(QFile::decodeName(it->Name), it.key(), st, database, &narrowed);
        // A log all of whose commits are this program's own becomes a new file at once: the change of
        // rights alone leaves what a member opened while allowed writing the file until it is begun
        // again, and a kill before that would leave it to the next open.
        if (narrowed && it->Name.endsWith("-wal") && !othersHoldIndexHeld(database)) {
            const QByteArray kept = KeepOwnLog(database, it.key(), listedLogEnd(database, it.key()));
            if (!kept.isEmpty() && replaceHeldLog(*it, it.key(), kept))
                OwnLogMoved(database, it.key());
        }
        if (narrowed && it->Name.endsWith("-shm"))
            followedRights()[database].IndexUntrusted = true;
        if (narrowed && (it->Name.endsWith("-shm") || it->Name.endsWith("-wal")) && !std::exchange(followedRights()[database].Narrowed, true))
            narrowedCount().fetch_add(1);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

// Whether a status taken now may be kept as what a later look compares with: not changed within the
// clock's present tick, which may be followed by another change with the same stamps.
bool settledStatus(const struct stat &st)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return !notBefore(st.st_mtim, now) && !notBefore(st.st_ctim, now);
}

// What the files beside the database file Database followed of its rights, once they follow its
// present ones: one look at the database while its status is the one they last followed. The
// caller holds the mutex of the files beside databases.
FollowedRights &followedPresentRights(const QByteArray &database)
{
    struct stat st {};
    const bool found = ::stat(database.constData(), &st) == 0;
    FollowedRights &followed = followedRights()[database];
    if (found && !(followed.Status && sameStatus(*followed.Status, st))) {
        // A log written since the rights changed keeps the rights that tell its guard, and the next
        // open, not to read it (as a commit leaves it).
        if (heldLogWrittenSinceRightsChanged(database))
            return followed;
        followHeld(database);
        if (settledStatus(st))
            followed.Status = st;
        else
            followed.Status.reset();
    }
    return followed;
}

// The shared-memory guard's question as SQLite begins a read, a write or a checkpoint of the
// database file Database (IndexUntrustedFn): one look at the database while its status is the one
// its files last followed.
bool indexUntrusted(const QByteArray &database, bool take)
{
    std::lock_guard lock(heldBesideMutex());
    FollowedRights &followed = followedPresentRights(database);
    return take ? std::exchange(followed.IndexUntrusted, false) : followed.IndexUntrusted;
}

// The guard's question before each read of the log of the database file Database: whether it was
// written since the database's rights changed, by someone the database may no longer let write it.
// One look at the log's status while it is as it was when last judged; judged again when it
// changed. A change within the clock's present tick may be followed by another with the same stamps:
// such a look is not kept.
bool logRefusedForReading(const QByteArray &database)
{
    std::lock_guard lock(heldBesideMutex());
    for (auto it = heldBeside().begin(); it != heldBeside().end(); ++it) {
        if (it->Database != database || !it->Name.endsWith("-wal"))
            continue;
        struct stat st {};
        if (::fstat(it.key(), &st) != 0)
            continue;
        if (it->Judged && sameStatus(*it->Judged, st))
            return it->Refused;
        it->Refused = writtenSinceRightsChanged(*it, it.key(), st);
        if (settledStatus(st))
            it->Judged = st;
        else
            it->Judged.reset();
        return it->Refused;
    }
    return false;
}

// The file beside a database that SQLite's open(2) last gave it on this thread, for the change of
// its rights that SQLite may make next.
thread_local int lastBesideFd = -1;
thread_local bool lastBesideMade = false;
thread_local QByteArray lastBesideDatabase;

// The database file that Name is a file beside (a journal, a log, its index, a super-journal of one
// SQLite opened through the layer); empty when none.
QByteArray databaseBeside(const QByteArray &name)
{
    if (const char *suffix = besideSuffixOf(name))
        return name.chopped(qsizetype(std::strlen(suffix)));
    return superJournalDatabase(name);
}

// Gives the file open as Fd beside the database file Database the database's rights (BookRights.h),
// and, when the layer made it (Made), the mark of a file made for it. False, errno set, when the
// rights were refused.
bool giveDatabaseRights(int fd, const QByteArray &database, bool made)
{
    const int book = ::open(database.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    win::TBookRights rights;
    if (book >= 0 && ::fstat(book, &st) == 0 && S_ISREG(st.st_mode)) {
        rights = win::TBookRights::Of(book, st);
        // Without extended attributes there is no mark: a second name then makes the file no
        // file of the user's.
        const QByteArray mark = markFor(st);
        if (made)
            ::fsetxattr(fd, MadeForMark, mark.constData(), size_t(mark.size()), 0);
    }
    if (book >= 0)
        ::close(book);
    return rights.GiveTo(fd);
}

// Links the unnamed file Fd under Name in the folder DirFd. False (errno set) when it could not.
bool linkUnnamed(int fd, int dirFd, const QByteArray &name)
{
    const QByteArray self = "/proc/thread-self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), dirFd, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno != EEXIST && ::linkat(fd, "", dirFd, name.constData(), AT_EMPTY_PATH) == 0;
}

// Makes the file Path beside the database file Database as SQLite's open(2) with Flags (O_CREAT among
// them) would: it has the database's rights before anyone meets it under its name, unnamed until
// then where the file system allows, else made private under it and given them at once. A file
// someone else made under the name first is opened as it is (and judged). Made: the layer made it.
int makeBesideFile(const QByteArray &path, int flags, int mode, const QByteArray &database, bool &made)
{
    made = false;
    const qsizetype cut = path.lastIndexOf('/');
    const QByteArray folder = cut <= 0 ? QByteArray("/") : path.left(cut);
    const QByteArray name = path.mid(cut + 1);
    const int dirFd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return -1;
    // Closes Fd (when open) and the folder, keeping errno.
    const auto done = [&](int fd, bool keep) {
        const int why = errno;
        if (fd >= 0 && !keep)
            ::close(fd);
        ::close(dirFd);
        errno = why;
        return keep ? fd : -1;
    };
    const auto refused = [&](int why) {
        refuse(MsgNoRights.arg(QFile::decodeName(path), FileErrorReason(why)) + (why == ENOTSUP ? MsgNoRightsHere : QString()));
        errno = why;
    };
    bool unnamed = true;
    for (int attempt = 0; attempt < MakeAttempts; ++attempt) {
        // One that is there already (made by anyone): as it is, and judged.
        if (!(flags & O_EXCL)) {
            const int fd = ::openat(dirFd, name.constData(), flags & ~(O_CREAT | O_EXCL), mode);
            if (fd >= 0 || errno != ENOENT)
                return done(fd, fd >= 0);
        }
        int fd = unnamed ? ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
        if (fd >= 0) {
            if (!giveDatabaseRights(fd, database, true)) {
                refused(errno);
                return done(fd, false);
            }
            if (linkUnnamed(fd, dirFd, name)) {
                made = true;
                return done(fd, true);
            }
            const int why = errno;
            ::close(fd);
            errno = why;
            if (why != EEXIST) { // no way to name it: made under its name
                unnamed = false;
                continue;
            }
        } else if (!unnamed || NoUnnamedFilesHere(errno)) {
            unnamed = false;
            fd = ::openat(dirFd, name.constData(), (flags | O_CREAT | O_EXCL) & ~O_TRUNC, 0600);
            if (fd >= 0 && !giveDatabaseRights(fd, database, true)) {
                const int why = errno;
                // Only the file made here goes, and only while the name still leads to it.
                RemoveOwnName(dirFd, name, fd);
                refused(why);
                return done(fd, false);
            }
            if (fd >= 0) {
                made = true;
                return done(fd, true);
            }
        }
        // Someone made it first: opened above on the next turn.
        if (errno != EEXIST || (flags & O_EXCL))
            return done(-1, false);
    }
    errno = EEXIST;
    return done(-1, false);
}

// SQLite's every open(2) of a file beside a database file: what it makes there the layer makes with
// the database's rights, and the file it got is judged by the descriptor, so that nothing put under
// the name after the layer looked at it is ever used.
int besideSystemOpen(const char *path, int flags, int mode)
{
    const QByteArray name(path ? path : "");
    const QByteArray database = path ? databaseBeside(name) : QByteArray();
    lastBesideFd = -1;
    bool made = false;
    const int fd = !database.isEmpty() && (flags & O_CREAT) && (flags & O_ACCMODE) != O_RDONLY
                       ? makeBesideFile(name, flags, mode, database, made)
                       : systemOpen()(path, flags, mode);
    if (fd < 0) {
        // SQLite tries again read-only, and reports the errno of that try.
        if (openFailure == 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO || errno == EROFS))
            openFailure = errno;
        return fd;
    }
    if (database.isEmpty() && (flags & O_ACCMODE) != O_RDONLY && isOpenedDatabase(name)) {
        std::lock_guard lock(heldBesideMutex());
        heldBooks().insert(fd, name);
    }
    struct stat st {};
    if (fd < 0 || database.isEmpty() || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        return fd;
    const Database book = databaseAt(database);
    QString why = descriptorProblem(QFile::decodeName(name), fd, st, book);
    // The user's own log (or index) left from before the book's rights were narrowed: narrowed too,
    // through SQLite's own descriptor, and judged again.
    if (!why.isEmpty() && takesPresentRights(QFile::decodeName(name), fd, st, book) && giveDatabaseRights(fd, database, false)
        && ::fstat(fd, &st) == 0)
        why = descriptorProblem(QFile::decodeName(name), fd, st, book);
    if (why.isEmpty())
        why = refusedBeforeReason(QFile::decodeName(name), fd);
    if (why.isEmpty()) {
        lastBesideFd = fd;
        lastBesideMade = made;
        lastBesideDatabase = database;
        std::lock_guard lock(heldBesideMutex());
        heldBeside().insert(fd, HeldBeside{name, database, std::nullopt, false, false});
        return fd;
    }
    ::close(fd);
    refuse(why);
    errno = EACCES;
    return -1;
}

// SQLite's every close(2): a file beside a database is no longer held.
int besideSystemClose(int fd)
{
    std::lock_guard lock(heldBesideMutex());
    heldBeside().remove(fd);
    heldBooks().remove(fd);
    return systemClose()(fd);
}

// SQLite gives an empty file it opened the database's mode bits, which under an ACL are its mask
// (every user and group the ACL names would get the mask's rights): a file beside a database gets
// the database's rights instead, or keeps those the layer gave it.
int besideSystemFchmod(int fd, mode_t mode)
{
    if (fd < 0 || fd != lastBesideFd)
        return systemFchmod()(fd, mode);
    lastBesideFd = -1;
    struct stat st {};
    if (lastBesideMade || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())
        return 0;
    return giveDatabaseRights(fd, lastBesideDatabase, false) ? 0 : -1;
}

// The names beside the databases SQLite opened through the layer, and its own super-journals: the
// only names it may test for and remove.
bool isBesideName(const QByteArray &name)
{
    if (isOpenedDatabase(name))
        return true;
    if (const char *suffix = besideSuffixOf(name); suffix && isOpenedDatabase(name.chopped(qsizetype(std::strlen(suffix)))))
        return true;
    return isOwnSuperJournal(name);
}

// Where the shared-memory guard of a file object lives: after SQLite's own file object.
std::size_t guardOffset() { return (std::size_t(besideBaseVfs()->szOsFile) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1); }

void *guardSpace(sqlite3_file *file) { return reinterpret_cast<char *>(file) + guardOffset(); }

int besideOpen(sqlite3_vfs *, const char *zName, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *base = besideBaseVfs();
    file->pMethods = nullptr;
    openFailure = 0;
    if (zName) {
        const QByteArray native(zName);
        QString why;
        if (flags & SQLITE_OPEN_MAIN_DB) {
            // A file the program made and holds is opened through its descriptor; any other only in a
            // folder nobody but its writers may write.
            if (!isHeldName(zName))
                why = folderProblemOf(native);
            if (why.isEmpty()) {
                std::lock_guard lock(layerMutex());
                openedDatabases().insert(native);
            }
        } else if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
            if (!isOwnSuperJournal(native))
                why = MsgSuperJournal.arg(QFile::decodeName(native));
        } else if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
            // A journal SQLite opens for writing without making it is one it found and would play
            // back; one it only looks at (whether it holds anything) is let through.
            if (noJournalPlayback && (flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_READWRITE)
                && !(flags & SQLITE_OPEN_CREATE)) {
                journalPlaybackRefused = true;
                sqlite3_log(SQLITE_CANTOPEN, "journal not played back without syncs: %s", zName);
                return SQLITE_CANTOPEN;
            }
            if (const char *suffix = besideSuffixOf(native)) {
                why = problemOf(QFile::decodeName(native), native.chopped(qsizetype(std::strlen(suffix))));
                std::function<void(const QString &)> hook;
                {
                    std::lock_guard lock(layerMutex());
                    hook = journalHook();
                }
                if (why.isEmpty() && hook)
                    hook(QFile::decodeName(native));
            }
        }
        if (!why.isEmpty()) {
            refuse(why);
            return SQLITE_CANTOPEN;
        }
    }
    const int rc = base->xOpen(base, zName, file, flags, outFlags);
    // The map of the book's index never ends the program (JetSharedMemory.h).
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB))
        GuardSharedMemory(file, guardSpace(file), zName, &indexUntrusted);
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL) && zName)
        GuardLog(file, guardSpace(file), sqlite3_filename_database(zName), &logRefusedForReading, zName);
    return rc;
}

int besideAccess(sqlite3_vfs *, const char *zName, int flags, int *result)
{
    if (zName && !isBesideName(QByteArray(zName))) {
        sqlite3_log(SQLITE_WARNING, "not looked for: %s", zName);
        *result = 0;
        return SQLITE_OK;
    }
    sqlite3_vfs *base = besideBaseVfs();
    return base->xAccess(base, zName, flags, result);
}

int besideDelete(sqlite3_vfs *, const char *zName, int syncDir)
{
    if (zName && !isBesideName(QByteArray(zName))) {
        sqlite3_log(SQLITE_WARNING, "not removed: %s", zName);
        return SQLITE_OK;
    }
    sqlite3_vfs *base = besideBaseVfs();
    return base->xDelete(base, zName, syncDir);
}

sqlite3_vfs &besideVfs()
{
    static sqlite3_vfs layer = [] {
        sqlite3_vfs copy = *besideBaseVfs();
        copy.zName = "larkspend-beside";
        copy.szOsFile = int(guardOffset() + SharedMemoryGuardBytes());
        copy.pNext = nullptr;
        copy.xOpen = &besideOpen;
        copy.xAccess = &besideAccess;
        copy.xDelete = &besideDelete;
        return copy;
    }();
    return layer;
}

// Before any database of the process is opened.
[[maybe_unused]] const bool besideLayerInstalled = (InstallBesideFileLayer(), true);

} // namespace

void InstallBesideFileLayer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        besideBaseVfs() = base;
        if (!base)
            return;
        // The system calls of SQLite's own layer are one table for every layer over it.
        if (base->iVersion >= 3 && base->xGetSystemCall && base->xSetSystemCall) {
            systemOpen() = reinterpret_cast<SystemOpen>(base->xGetSystemCall(base, "open"));
            if (systemOpen())
                base->xSetSystemCall(base, "open", reinterpret_cast<sqlite3_syscall_ptr>(&besideSystemOpen));
            systemClose() = reinterpret_cast<SystemClose>(base->xGetSystemCall(base, "close"));
            if (systemClose())
                base->xSetSystemCall(base, "close", reinterpret_cast<sqlite3_syscall_ptr>(&besideSystemClose));
            systemFchmod() = reinterpret_cast<SystemFchmod>(base->xGetSystemCall(base, "fchmod"));
            if (systemFchmod())
                base->xSetSystemCall(base, "fchmod", reinterpret_cast<sqlite3_syscall_ptr>(&besideSystemFchmod));
        }
        sqlite3_vfs_register(&besideVfs(), 1);
    });
}

QString besideFileProblem(const QString &fileName)
{
    QStringList bases{fileName};
    // SQLite keeps the files beside the name it resolves every link of the path to.
    if (const QString resolved = QFileInfo(fileName).canonicalFilePath();
        !resolved.isEmpty() && resolved != QFileInfo(fileName).absoluteFilePath())
        bases << resolved;
    for (const QString &base : std::as_const(bases))
        for (const char *suffix : BesideSuffixes)
            if (QString why = problemOf(base + QLatin1String(suffix), QFile::encodeName(base)); !why.isEmpty())
                return why;
    return QString();
}

QString folderProblem(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString resolved = info.canonicalFilePath();
    const QString written = info.absoluteFilePath();
    if (resolved.isEmpty() || resolved == written)
        return folderProblemOf(QFile::encodeName(written));
    // A book reached through a link: whoever may write the folder that holds the link chooses where
    // it leads, so that folder too admits nobody but the book's writers.
    const QByteArray real = QFile::encodeName(resolved);
    if (QString why = folderProblemOf(real); !why.isEmpty())
        return why;
    return walkProblem(win::FolderPart(written), folderWritersFor(real));
}

QString databaseFileProblem(const QString &fileName)
{
    const QString beside = besideFileProblem(fileName);
    return beside.isEmpty() ? folderProblem(fileName) : beside;
}

void checkBesideFiles(const QString &fileName)
{
    if (const QString why = databaseFileProblem(fileName); !why.isEmpty())
        throw EBesideFile(why, SQLITE_CANTOPEN);
}

QString followDatabaseRights(const QString &fileName)
{
    std::lock_guard lock(heldBesideMutex());
    return followHeld(QFile::encodeName(fileName));
}

bool besideNarrowed(const QString &fileName)
{
    std::lock_guard lock(heldBesideMutex());
    return followedPresentRights(QFile::encodeName(fileName)).Narrowed;
}

void clearBesideNarrowed(const QString &fileName)
{
    std::lock_guard lock(heldBesideMutex());
    FollowedRights &followed = followedRights()[QFile::encodeName(fileName)];
    if (std::exchange(followed.Narrowed, false))
        narrowedCount().fetch_sub(1);
}

bool AnyBesideNarrowed() { return narrowedCount().load() > 0; }

void distrustIndex(const QString &fileName)
{
    std::lock_guard lock(heldBesideMutex());
    followedRights()[QFile::encodeName(fileName)].IndexUntrusted = true;
}

bool othersHoldIndex(const QString &fileName)
{
    std::lock_guard lock(heldBesideMutex());
    return othersHoldIndexHeld(QFile::encodeName(fileName));
}

std::function<void(const QString &Text)> SetLogKeptSign(std::function<void(const QString &Text)> sign)
{
    std::lock_guard lock(heldBesideMutex());
    return std::exchange(logKeptSign(), std::move(sign));
}

QString logWrittenSinceRightsChanged(const QString &fileName)
{
    std::lock_guard lock(heldBesideMutex());
    const HeldBeside *log = heldLogWrittenSinceRightsChanged(QFile::encodeName(fileName));
    return log ? MsgLogWrittenSinceNarrowed.arg(QFile::decodeName(log->Name)) : QString();
}

QString logWrittenReason(const QString &fileName) { return MsgLogWrittenSinceNarrowed.arg(fileName + QLatin1String("-wal")); }

QString writeRightTakenUnchanged(const QString &fileName)
{
    return writeRightTaken(fileName).isEmpty() ? QString() : MsgWriteRightTakenUnchanged.arg(fileName);
}

QString writeRightTaken(const QString &fileName)
{
    // The process's own rights as the system judges them now (its effective IDs, the file's ACL):
    // those to the file under the name, and to the very file SQLite writes through each descriptor
    // it holds for writing, whatever the name leads to now ("/proc/thread-self/fd/N" is the open
    // file itself). Either refusal refuses; no answer (no such table of descriptors) refuses nothing.
    const auto refused = [](const char *path) {
        return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
    };
    const QByteArray name = QFile::encodeName(fileName);
    if (refused(name.constData()))
        return MsgWriteRightTaken.arg(fileName);
    const bool taken = withHeldDatabase(fileName, [&](int fd) { return refused(("/proc/thread-self/fd/" + QByteArray::number(fd)).constData()); });
    return taken ? MsgWriteRightTaken.arg(fileName) : QString();
}

bool withHeldDatabase(const QString &fileName, const std::function<bool(int Fd)> &use)
{
    const QByteArray name = QFile::encodeName(fileName);
    std::lock_guard lock(heldBesideMutex());
    for (auto it = heldBooks().cbegin(); it != heldBooks().cend(); ++it)
        if (it.value() == name && use(it.key()))
            return true;
    return false;
}

QString takeLayerRefusal() { return std::exchange(layerRefusal, QString()); }

int takeOpenFailure() { return std::exchange(openFailure, 0); }

TNoJournalPlayback::TNoJournalPlayback()
{
    noJournalPlayback = true;
    journalPlaybackRefused = false;
}

TNoJournalPlayback::~TNoJournalPlayback() { noJournalPlayback = false; }

bool TNoJournalPlayback::refused() const { return journalPlaybackRefused; }

namespace besidefile_test {
void OnJournalOpen(std::function<void(const QString &Name)> Hook)
{
    std::lock_guard lock(layerMutex());
    journalHook() = std::move(Hook);
}
} // namespace besidefile_test

} // namespace jet
