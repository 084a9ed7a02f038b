// The file operations of TBook besides opening and closing: new books from the template, backups
// with their names and pruning, restores and compaction; and the entries of the lists of books.
//
// One rule for every file this unit writes (a new book, a backup, a restored book): the new content
// is first written under a work name beside the target, through SQLite (the online backup of a
// database, never a byte copy of a file that may be open), then checked as a book (integrity, the
// book's tables, a version), and only then renamed over the target in one step. A file that was
// there stays as it was until that rename; a failure leaves it untouched and removes the work file.
//
// SQLite opens a file only in a folder that nobody but its writers may write (JetBesideFiles.h): a
// book, or a restore's target, in any other folder is refused with the reason. A backup, a copy or a
// new book whose folder others may write is written in the user's private work folder and carried
// into its folder as one whole file; a restore's source there is read only as bytes, through a
// descriptor checked to be the user's own regular file, into the private work folder first. In a
// family's folder (its group may write it and the user is one of the group) what is made is the
// family's: read and written by the group, never with a set-ID bit.
#include "Book.h"
#include "BookFiles.h"

#include "Profile.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "UserFolders.h"

#include "BookRights.h"
#include "JetBesideFiles.h"
#include "KeptLocks.h"
#include "JetCompact.h"
#include "JetConnection.h"
#include "JetWorkFile.h"
#include "Leftovers.h"
#include "WholeFile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the engine refused for a lock another program or user holds.
bool heldByOthers(const jet::EOleException &E)
{
    const int primary = E.code() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

const QString BackupExt = QStringLiteral(".ls4k");
const QString SettleMark = QStringLiteral("结算");
const QString TempMark = QStringLiteral("~$");
constexpr int HoldTimeoutMs = 2000;

const QString MsgNoTemplate = QStringLiteral("无法找到账簿模板文件，请重新安装软件！");
const QString MsgUntrustedTemplate = QStringLiteral("不能使用账簿模板文件 %1：其他用户可能改写它（%2）。");
const QString MsgBookInUse = QStringLiteral("创建账簿失败：账簿 %1 正在使用中！");
const QString MsgBookNotMade = QStringLiteral("创建账簿失败：账簿 %1 没有创建！");
const QString MsgBookExists = QStringLiteral("账簿 %1 已经存在，是否覆盖？");
const QString MsgBackupExists = QStringLiteral("备份账簿 %1 已经存在，是否覆盖？");
const QString MsgCannotMakeFolder = QStringLiteral("创建目录 %1 失败！");
const QString MsgOverwriteBook = QStringLiteral("是否覆盖已存在的账薄 %1 ？");
const QString MsgCompactTemp = QStringLiteral("错误：不能压缩临时文件！");

TBookBusyHook &busyHook()
{
    static TBookBusyHook hook;
    return hook;
}

// Tells the window side that file work is under way, for the life of the object.
class BusyGuard
{
public:
    BusyGuard()
    {
        if (busyHook())
            busyHook()(true);
    }
    ~BusyGuard()
    {
        if (busyHook())
            busyHook()(false);
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;
};

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// The name after the last folder separator ('/' or '\').
QString nameOnly(const QString &path)
{
    auto i = path.size() - 1;
    while (i >= 0 && !isSeparator(path[i]))
        --i;
    return path.mid(i + 1);
}

bool hasFolder(const QString &name) { return std::any_of(name.begin(), name.end(), isSeparator); }

// The file's real path when it exists, else its absolute path: two names of one file compare equal.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool sameFile(const QString &a, const QString &b)
{
    return !a.trimmed().isEmpty() && !b.trimmed().isEmpty() && realPath(a) == realPath(b);
}

bool bookFilesRenameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A raw SQLite handle for the checks and the hold, closed on every way out.
class RawDb
{
public:
    RawDb(const QString &file, int busyTimeoutMs)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        prepare(busyTimeoutMs);
    }
    // The work file, through the file it made.
    explicit RawDb(const jet::WorkFile &work)
    {
        m_rc = work.openDatabase(&m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        prepare(0);
    }
    void prepare(int busyTimeoutMs)
    {
        if (m_db) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_timeout(m_db, busyTimeoutMs);
        }
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    int rc() const { return m_rc; }
    // The errno of the disk's refusal of the last call, 0 when it was not the disk's.
    int diskErrno() const { return DatabaseDiskErrno(m_rc, m_db ? sqlite3_system_errno(m_db) : 0); }
    QString error() const
    {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(m_rc));
    }
    int exec(const char *sql)
    {
        m_rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        return m_rc;
    }
    // The first column of every row; false (and rc()) when the statement fails.
    bool column(const char *sql, QStringList &values)
    {
        values.clear();
        sqlite3_stmt *stmt = nullptr;
        m_rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (m_rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return false;
        }
        while ((m_rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
        if (m_rc != SQLITE_DONE)
            return false;
        m_rc = SQLITE_OK;
        return true;
    }

private:
    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_OK;
};

// Checks a copy before it counts as made: a whole database that opens as a book. The copy is left
// in rollback-journal mode, a single self-contained file. Empty when it passed, else the reason (a
// failure of the disk said at At, in Place).
QString checkCopy(jet::WorkFile &work, QString &reason, const QString &at, TFailurePlace place)
{
    QString why;
    if (!work.clearWalMark()) {
        const int error = errno;
        reason = PlacedFailureReason(error, at, place);
        return QStringLiteral("无法写入 %1：%2").arg(work.fileName(), FileErrorReason(error));
    }
    {
        RawDb db(work);
        QStringList values;
        if (db.rc() != SQLITE_OK) {
            why = db.error();
            reason = PlacedFailureReason(db.diskErrno(), at, place);
        }
        else if (!db.column("PRAGMA integrity_check", values))
            why = db.error();
        else if (values != QStringList{QStringLiteral("ok")})
            why = QStringLiteral("完整性检查未通过：") + values.join(QLatin1Char(' '));
        else if (!db.column("SELECT name FROM sqlite_schema WHERE type IN ('table','view')", values))
            why = db.error();
        else if (!values.contains(QStringLiteral("TbSystem"), Qt::CaseInsensitive)
                 || !values.contains(QStringLiteral("TBStdTransObject"), Qt::CaseInsensitive))
            why = QStringLiteral("文件格式不对");
        else if (!db.column("SELECT SysValue FROM TBSystem WHERE ID=0", values))
            why = db.error();
        else if (values.value(0).trimmed().isEmpty() || values.value(0).trimmed().at(0) < QLatin1Char('4'))
            why = QStringLiteral("无法识别的版本：") + values.value(0);
    }
    return why;
}

enum class Replaced { Done, InUse, Failed };

// Whether a connection of any process may have the database file File open: each keeps a read lock
// on the "dead man switch" byte (offset 128) of its shared-memory file for as long as it is open.
// Looked at through a descriptor of its own; the file is never opened as a database. A shared-memory
// file that cannot be looked at counts as one in use.
bool connectionOnFile(const QString &file)
{
    const QByteArray shm = QFile::encodeName(file + QStringLiteral("-shm"));
    struct stat named {};
    if (::lstat(shm.constData(), &named) != 0)
        return false;
    bool inUse = true;
    // This program may hold the book itself (KeptLocks.h).
    RunKeepingLocks([&] {
        const int fd = ::open(shm.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return;
        struct stat st {};
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 128;
        fl.l_len = 1;
        inUse = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK);
        ::close(fd);
    });
    return inUse;
}

// What the replaced file is to its new contents.
enum class Target {
    NewFile, // a backup, a copy, a new book: the old file's rights are kept only when it is the user's
    TheBook, // the same book with other contents (a restore): a family's book stays the family's
};

// Renames the checked Work over Target in one step, in a folder nobody but the new file's writers may
// write (Place). Only a target that is the user's own regular file of one name is opened, by SQLite:
// held exclusively for the rename (nobody may be writing to a file that is about to go), its hot
// journal played back and its write-ahead log emptied first, so that no log of the old file is ever
// read with the new one. Any other target (a link, a file of other names, a family member's file) and
// one that SQLite cannot read (a damaged book) is never opened: it is replaced by the rename alone,
// its journals moved out of the way (and put back when the rename fails), and only while no
// connection has it. InUse: another connection has the target; nothing was changed.
Replaced replaceFile(jet::WorkFile &work, const QString &target, Target kind, const jet::TargetPlace &place, QString &why,
                     QString &reason, bool keepsRights)
{
    const QFileInfo info(target);
    struct stat old {};
    const bool exists = ::lstat(QFile::encodeName(target).constData(), &old) == 0;
    std::unique_ptr<RawDb> hold;
    QList<std::pair<QString, QString>> moved; // journal of the old file, where it went
    auto putBack = [&] {
        for (const auto &[from, to] : std::as_const(moved))
            bookFilesRenameFile(to, from);
    };
    const auto inUse = [&] {
        why = QStringLiteral("%1 正在使用中").arg(target);
        reason = BookInUseReason(target);
        return Replaced::InUse;
    };

    // A link under the name is no file of ours but a new name: the rename replaces the link itself,
    // and what it points at is never opened nor lends its access rights. Nor is a file with other
    // names (a hard link: those names may be the user's other files) or a file of another user:
    // neither lends more than a family's folder gives every new file.
    bool bookRights = false;
    if (exists && !S_ISLNK(old.st_mode)) {
        if (!S_ISREG(old.st_mode)) {
            why = QStringLiteral("%1 不是文件").arg(target);
            return Replaced::Failed;
        }
        // The replacement keeps the rights of the user's own file it replaces; a book, those of a
        // family's book too; else a family's folder makes every new file the family's.
        const win::TBookRights oldRights = win::TBookRights::OfFile(target);
        if ((kind == Target::TheBook && keepsRights) || (place.Group == gid_t(-1) && oldRights.IsOwn()))
            bookRights = work.takeRights(oldRights);
    }
    if (!bookRights)
        work.takePlace(place);
    const bool own = exists && S_ISREG(old.st_mode) && old.st_nlink == 1 && old.st_uid == ::geteuid();
    if (own) {
        // Nothing planted beside the old file is opened, applied or moved.
        if (const QString beside = jet::besideFileProblem(target); !beside.isEmpty()) {
            why = reason = beside;
            return Replaced::Failed;
        }
        // A hot journal that a killed writer left is rolled back (and removed) first: the hold's
        // exclusive locking mode would keep it beside the name, where it would be applied to the
        // new file. A file that cannot be read fails the hold below.
        try {
            jet::settleJournals(target);
        } catch (const jet::Error &) {
        }
        hold = std::make_unique<RawDb>(target, HoldTimeoutMs);
        int rc = hold->rc();
        for (const char *sql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT", "PRAGMA wal_checkpoint(TRUNCATE)"}) {
            if (rc != SQLITE_OK)
                break;
            rc = hold->exec(sql);
        }
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            return inUse();
        if (rc != SQLITE_OK)
            hold.reset();
    } else if (exists && connectionOnFile(target)) {
        return inUse();
    }
    if (exists && !hold) {
        for (const char *suffix : {"-wal", "-journal"}) {
            const QString journal = target + QLatin1String(suffix);
            struct stat st {};
            if (::lstat(QFile::encodeName(journal).constData(), &st) != 0)
                continue;
            const QString away = work.fileName() + QStringLiteral(".old") + QLatin1String(suffix);
            if (!bookFilesRenameFile(journal, away)) {
                putBack();
                why = QStringLiteral("无法移走 %1").arg(journal);
                return Replaced::Failed;
            }
            moved.append({journal, away});
        }
    }

    // A copy whose last pages may not have reached the disk never replaces anything.
    if (!work.sync()) {
        const int error = errno;
        reason = PlacedFailureReason(error, target);
        why = QStringLiteral("无法写入 %1：%2").arg(work.fileName(), FileErrorReason(error));
        hold.reset();
        putBack();
        return Replaced::Failed;
    }
    try {
        work.renameOver(target);
    } catch (const jet::Error &e) {
        reason = PlacedDatabaseFailureReason(e, target);
        why = e.message();
        hold.reset();
        putBack();
        return Replaced::Failed;
    }
    SyncPath(info.absolutePath());
    hold.reset(); // its emptied log goes with it
    for (const auto &[from, to] : std::as_const(moved))
        QFile::remove(to);
    return Replaced::Done;
}

enum class CopySource {
    Book,       // a book, maybe open elsewhere: read through a connection of its own
    ClosedFile, // a backup: read without writing to it
    Template,   // the installed template, never open: its bytes
};

// A closed file in a folder that others may write: only its bytes, read through a descriptor that
// is checked to be a regular file of the user's, go into a work file in the user's private work
// folder; nothing beside it is ever read.
std::unique_ptr<jet::WorkFile> privateCopyOf(const QString &source)
{
    QString why;
    const QString folder = jet::privateWorkFolder(&why);
    if (folder.isEmpty())
        throw jet::Error(QStringLiteral("无法读取 %1：%2").arg(source, why));
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        throw jet::Error(QStringLiteral("%1 不是普通文件").arg(source));
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        throw jet::Error(QStringLiteral("%1 不是当前用户自己的文件，而它所在的文件夹其他用户也可以写入").arg(source));
    }
    auto copy = std::make_unique<jet::WorkFile>(source, QStringLiteral(".copy"), folder);
    try {
        copy->copyBytesFrom(fd, source);
        ::close(fd);
    } catch (...) {
        ::close(fd);
        copy->remove();
        throw;
    }
    // A file of its own in rollback-journal mode: no log beside it is looked for.
    if (!copy->clearWalMark()) {
        const int error = errno;
        copy->remove();
        throw jet::EFileError(QStringLiteral("无法写入 %1：%2").arg(copy->fileName(), FileErrorReason(error)), error);
    }
    return copy;
}

void copyDatabase(const QString &source, CopySource kind, jet::WorkFile &work)
{
    if (kind == CopySource::Template) {
        work.copyBytesFrom(source);
        return;
    }
    if (kind == CopySource::ClosedFile && !jet::folderProblem(source).isEmpty()) {
        const std::unique_ptr<jet::WorkFile> copy = privateCopyOf(source);
        try {
            work.copyDatabaseFrom(*copy);
        } catch (...) {
            copy->remove();
            throw;
        }
        copy->remove();
        return;
    }
    // A read-only open of a file in WAL mode makes its "-wal" and "-shm"; only those go afterwards.
    QStringList present;
    for (const char *suffix : jet::BesideSuffixes)
        if (QFileInfo::exists(source + QLatin1String(suffix)))
            present << QLatin1String(suffix);
    const auto removeMadeSidecars = [&] {
        if (kind == CopySource::ClosedFile)
            for (const char *suffix : jet::BesideSuffixes)
                if (!present.contains(QLatin1String(suffix)))
                    QFile::remove(source + QLatin1String(suffix));
    };
    jet::OpenOptions options;
    options.readOnly = kind == CopySource::ClosedFile;
    try {
        jet::Connection connection;
        connection.open(source, options);
        connection.copyInto(work);
    } catch (...) {
        removeMadeSidecars();
        throw;
    }
    removeMadeSidecars();
}

// Puts a checked copy of Source in place of Target. Failures are written to the error log; Reason
// gets the disk's reason of one (FileErrorReason's words), when it was the disk's, or why the folder
// cannot take it. A backup, a copy or a new book whose folder others may write is written in the
// user's private work folder and carried into Target as one whole file; a book (a restore) is never
// put there.
Replaced putCheckedCopy(const QString &source, CopySource kind, const QString &target, const QString &what, QString &reason,
                        Target targetKind = Target::NewFile)
{
    QString work;
    QString why;
    Replaced result = Replaced::Failed;
    // What killed writers left where this one writes goes first.
    RemoveLeftoversBeside({QFileInfo(target).absolutePath()});
    jet::TargetPlace place = jet::placeFor(target);
    // A book in its place (a restore) keeps the rights of the book it replaces when that is the
    // user's own or the family's: then it lies where nobody but those writers may write, as for the
    // book's open.
    const bool keepsRights = targetKind == Target::TheBook && win::TBookRights::OfFile(target).Lends();
    if (keepsRights && !place.Beside)
        place.Beside = jet::folderProblem(target).isEmpty();
    std::unique_ptr<jet::WorkFile> hold; // the work file, held until it is renamed or removed
    // Where a failure of the disk is said to be: the target (its work file is beside it), or the work
    // file in the home's work folder when the target's folder is others', until the copy crosses.
    QString at = target;
    TFailurePlace atPlace = TFailurePlace::FileFolder;
    // The copy, its check and its sync read and write the whole book: on a slow disk seconds, which
    // the window waits through showing it. The errno of a failed call is the work's thread's.
    int workErrno = -1;
    try {
        jet::RunShowingWait(jet::DiskWaitKind::Flush, [&] {
            try {
                QString folder;
                if (!place.Beside && targetKind == Target::TheBook) {
                    why = jet::databaseFileProblem(target);
                    if (why.isEmpty())
                        why = place.Why;
                    reason = why;
                } else if (!place.Beside && (folder = jet::privateWorkFolder(&why)).isEmpty()) {
                    reason = why;
                } else {
                    if (!folder.isEmpty()) {
                        at = QDir(folder).filePath(QFileInfo(target).fileName());
                        atPlace = TFailurePlace::HomeWorkFolder;
                    }
                    hold = std::make_unique<jet::WorkFile>(target, QStringLiteral(".tmp"), folder);
                    work = hold->fileName();
                    if (!folder.isEmpty())
                        at = work;
                    hold->takePlace(place);
                    copyDatabase(source, kind, *hold);
                    why = checkCopy(*hold, reason, at, atPlace);
                    if (why.isEmpty() && place.Beside) {
                        result = replaceFile(*hold, target, targetKind, place, why, reason, keepsRights);
                    } else if (why.isEmpty()) {
                        if (!hold->sync())
                            throw jet::EFileError(QStringLiteral("无法写入 %1：%2").arg(work, FileErrorReason(errno)), errno);
                        at = target;
                        atPlace = TFailurePlace::FileFolder;
                        hold->crossInto(target);
                        hold->remove();
                        result = Replaced::Done;
                    }
                }
            } catch (...) {
                workErrno = errno;
                throw;
            }
        });
    } catch (const std::exception &e) {
        const int system = workErrno >= 0 ? workErrno : errno; // of the system call that failed
        why = ExceptionText(e);
        // The errors of the copy's own file calls carry no code: their errno tells.
        int disk = DiskFailureErrno(e);
        if (disk == 0 && !RefusalReason(system).isEmpty())
            disk = system;
        // A database file the engine names (the book read) is the place of its own failure.
        const auto *db = dynamic_cast<const jet::EOleException *>(&e);
        const auto *call = dynamic_cast<const jet::EFileError *>(&e);
        if (dynamic_cast<const jet::EBesideFile *>(&e))
            reason = DiskFailureReason(e);
        else if (disk != 0 && db && !db->file().isEmpty())
            reason = PlacedFailureReason(disk, db->file());
        else if (disk != 0 && call && !call->file().isEmpty()) // the source the copy could not read
            reason = PlacedFailureReason(disk, call->file());
        else if (disk != 0)
            reason = PlacedFailureReason(disk, at, atPlace);
        // A book another program holds: who holds it.
        if (reason.isEmpty() && db && heldByOthers(*db))
            reason = BookInUseReason(db->file().isEmpty() ? source : db->file());
        // A file refused for what it is says so itself.
        if (reason.isEmpty() && !db)
            reason = why;
    }
    if (result != Replaced::Done) {
        if (hold)
            hold->remove();
        TErrProcess::WriteLog(QStringLiteral("%1失败：%2 -> %3：%4").arg(what, source, target, why));
    } else {
        reason.clear();
    }
    return result;
}

// The reason of a write of the book File that failed as the disk's (Error): the right to write it,
// when this user has lost it (the engine then fails opening or writing its log and index, which it
// reports as an I/O error), else the disk's, with its place and what to do.
QString diskOrRightReason(const std::exception &error, const QString &file)
{
    if (QString lost = jet::writeRightTakenUnchanged(file); !lost.isEmpty())
        return lost;
    return PlacedDatabaseFailureReason(error, file);
}

// Keeps the disk's reason of the error being handled, when it has one, with its place (the file the
// engine names, else File) and what to do; for a book held by others, who holds it.
void noteDiskFailure(QString &reason, const QString &file)
{
    try {
        throw;
    } catch (const jet::EBesideFile &e) {
        reason = e.message();
    } catch (const jet::EOleException &e) {
        if (DiskFailureErrno(e) != 0)
            reason = diskOrRightReason(e, file);
        else if (heldByOthers(e))
            reason = BookInUseReason(e.file().isEmpty() ? file : e.file());
    } catch (const std::exception &e) {
        if (DiskFailureErrno(e) != 0)
            reason = diskOrRightReason(e, file);
    } catch (...) {
    }
}

// Whether Mark, the check mark beside a book (ShadowCopy.h), says only that the check after an open
// was not begun or did not end, not that it found damage.
bool markOfUnfinishedCheck(const QString &mark)
{
    QFile file(mark);
    if (QFileInfo(mark).isSymLink() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    return head.startsWith("copy and check begun") || head.startsWith("copy not begun");
}

QString backupFolder()
{
    return AddBackslash(Settings ? Settings->BackupPath() : QString());
}

} // namespace

// The user's own book folder (made here), so that on an installation shared by several users each
// one's books stay their own: the installation's Data folder holds the template and the shared
// public database. Only when the user's folder cannot be made does a writable Data folder take them.
QString TBook::BareNameFolder()
{
    const QString own = TSettings::UserDataFolder() + QStringLiteral("/Data/");
    if (win::MakeOwnFolder(own))
        return own;
    const QString data = Settings ? Settings->GetDataPath() : QString();
    const QFileInfo info(data);
    if (!data.isEmpty() && info.isDir() && info.isWritable())
        return data;
    return own;
}

namespace {

struct BackupEntry
{
    QString file;
    QDateTime time;
};

// The dated backups of the book whose backup base name is Base: Base + "_" + yyyy-MM-dd + ".ls4k"
// exactly, so that the backups of "Home2" or "Home_B" are never taken for those of "Home".
// Settlement backups, folders and hidden files are left out. Oldest first.
QList<BackupEntry> datedBackups(const QString &base)
{
    const qsizetype cut = base.size() - nameOnly(base).size();
    const QString folder = base.left(cut);
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(nameOnly(base))
                                     + QStringLiteral("_\\d{4}-\\d{2}-\\d{2}\\.ls4k$"));
    QList<BackupEntry> list;
    const QFileInfoList entries = QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryInfoList(QDir::Files);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.contains(SettleMark) || !pattern.match(name).hasMatch())
            continue;
        list.append({folder + name, entry.lastModified()});
    }
    std::sort(list.begin(), list.end(), [](const BackupEntry &a, const BackupEntry &b) {
        return a.time != b.time ? a.time < b.time : a.file < b.file;
    });
    return list;
}

// Deletes the oldest dated backups of BookFile beyond KeepCount, never Keep. A file that cannot
// be deleted is skipped; a newer backup is never deleted in its place.
void pruneBackups(const TBook &book, const QString &bookFile, int keepCount, const QString &keep)
{
    if (keepCount < 0 || bookFile.trimmed().isEmpty())
        return;
    const QList<BackupEntry> list = datedBackups(book.GetBackupBaseName(bookFile, false));
    qsizetype excess = list.size() - keepCount;
    for (const BackupEntry &entry : list) {
        if (excess <= 0)
            break;
        if (!keep.isEmpty() && sameFile(entry.file, keep))
            continue;
        QFile::remove(entry.file);
        --excess;
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// What a killed or failed operation left behind

namespace {
// The book's folder, and the real file's when it is a link (compaction works on the real file).
QStringList bookFolders(const QString &BookFile)
{
    const QFileInfo info(BookFile);
    QStringList folders{QDir::cleanPath(info.absolutePath())};
    if (const QString real = info.canonicalFilePath(); !real.isEmpty())
        folders << QFileInfo(real).absolutePath();
    folders.removeDuplicates();
    return folders;
}
} // namespace

void RemoveStaleBookWorkFiles(const QString &BookFile, const QString &OtherTarget)
{
    if (BookFile.trimmed().isEmpty())
        return;
    // The book's folders, and the other target's.
    QStringList folders = bookFolders(BookFile);
    if (!OtherTarget.trimmed().isEmpty())
        folders << QFileInfo(OtherTarget).absolutePath();
    folders.removeDuplicates();
    RemoveLeftoversBeside(folders);
}

namespace {
void logRemoved(const QStringList &removed)
{
    if (!removed.isEmpty())
        TErrProcess::WriteLog(QStringLiteral("已删除中断的操作留下的临时文件：%1").arg(removed.join(QStringLiteral("，"))));
}
} // namespace

void RemoveLeftoversBeside(const QStringList &Folders)
{
    QStringList folders;
    for (const QString &folder : Folders)
        folders << QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!folders.isEmpty())
        logRemoved(RemoveRecordedLeftovers(folders));
}

void RemoveLeftoversOfKilledRuns(const QString &BookFile)
{
    logRemoved(RemoveRecordedLeftovers() + (BookFile.trimmed().isEmpty() ? QStringList() : RemoveExchangedOut(bookFolders(BookFile))));
}

int BookPathMaxBytes()
{
    // "~$" + the book's name + ".XXXXXX" + ".compact": the longest name written beside a book.
    return jet::maxDatabasePathBytes() - int(std::strlen("~$.XXXXXX.compact"));
}

int BookPathBytes(const QString &File)
{
    const QFileInfo info(File);
    const QString canonical = info.canonicalFilePath();
    return int(QFile::encodeName(canonical.isEmpty() ? info.absoluteFilePath() : canonical).size());
}

TNewSidecars::TNewSidecars(const QString &File)
    : m_file(File), m_hadWal(QFileInfo::exists(File + QStringLiteral("-wal"))),
      m_hadShm(QFileInfo::exists(File + QStringLiteral("-shm")))
{
}

void TNewSidecars::RemoveCreated() const
{
    const QString wal = m_file + QStringLiteral("-wal");
    const QString shm = m_file + QStringLiteral("-shm");
    if ((m_hadWal || !QFileInfo::exists(wal)) && (m_hadShm || !QFileInfo::exists(shm)))
        return;
    // While a connection of any process is on the book, nothing goes.
    if (connectionOnFile(m_file))
        return;
    // A log with content holds changes of the book: it stays, whoever made it.
    const QFileInfo log(wal);
    if (!m_hadWal && log.isFile() && !log.isSymLink() && log.size() == 0)
        QFile::remove(wal);
    if (!m_hadShm && QFileInfo(shm).isFile() && !QFileInfo(shm).isSymLink())
        QFile::remove(shm);
}

// ------------------------------------------------------------------------------------------------
// Lists of books

TBookRec MakeBookRec(const QString &FileName) { return {ExtractFileTitle(FileName), FileName}; }

void ClearBookRecList(TBookRecList &List) { List.clear(); }

QString GetBookRecFileName(const TBookRecList &List, int Index)
{
    if (Index < 0 || Index >= List.size())
        throw ELsError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return List.at(Index).FileName;
}

void SetBookBusyHook(TBookBusyHook Hook) { busyHook() = std::move(Hook); }

// ------------------------------------------------------------------------------------------------
// New books

bool TBook::CreateBook(const QString &NewFile)
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("CreateBook"), 0, guard);
    m_lastFileFailure.clear();
    // A template that others could have written is no template of this installation: the user is
    // told which file and why, since reinstalling the same way would not help.
    const QFileInfo templateInfo(TemplateFileName);
    QString why;
    if (!templateInfo.exists() && !templateInfo.isSymLink()) {
        ShowErrorBox(MsgNoTemplate, QStringLiteral("E_01305"), QString(), MB_ICONERROR);
        return false;
    }
    if (!TSettings::TrustedInstallFile(TemplateFileName, &why)) {
        ShowErrorBox(MsgUntrustedTemplate.arg(TemplateFileName, why), QStringLiteral("E_01305"), QString(), MB_ICONERROR);
        return false;
    }
    QString target = NewFile;
    if (!hasFolder(target))
        target = TBook::BareNameFolder() + target + BookExt;

    const auto inUse = [&] {
        ShowErrorBox(MsgBookInUse.arg(nameOnly(target)), QStringLiteral("E_01306"), QString(), MB_ICONERROR);
        return false;
    };
    if (QFileInfo::exists(target)) {
        if ((IsOpen() && sameFile(target, FileName)) || IsBookOpenElsewhere(target))
            return inUse();
        if (!AskYesNo(MsgBookExists.arg(nameOnly(target))))
            return false;
    }
    switch (putCheckedCopy(TemplateFileName, CopySource::Template, target, QStringLiteral("创建账簿"), m_lastFileFailure)) {
    case Replaced::Done:
        return true;
    case Replaced::InUse:
        return inUse();
    case Replaced::Failed:
        break;
    }
    ShowErrorBox(WithReason(MsgBookNotMade.arg(nameOnly(target)), m_lastFileFailure), QString(), QString(), MB_ICONERROR);
    return false;
}

// ------------------------------------------------------------------------------------------------
// Backups

QString TBook::GetBackupBaseName(const QString &BookFile, bool ToUpgradeFolder) const
{
    QString title = ExtractFileTitle(BookFile);
    if (title.startsWith(TempMark))
        title = title.mid(TempMark.size());
    return backupFolder() + (ToUpgradeFolder ? QStringLiteral("Upgrade/") : QString()) + title;
}

QString TBook::GetBackupFileName(const QString &BookFile, bool ToUpgradeFolder) const
{
    if (ToUpgradeFolder) {
        // The backup folder may be shared: its "Upgrade" is used only as a folder of the user's alone,
        // never through a name another user put there.
        const QString folder = backupFolder() + QStringLiteral("Upgrade");
        if (QString why; !win::UsableOwnFolder(folder, &why))
            throw ELsError(WithReason(MsgCannotMakeFolder.arg(folder), why));
    }
    return GetBackupBaseName(BookFile, ToUpgradeFolder) + QLatin1Char('_')
           + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + BackupExt;
}

QString TBook::GetSettleBackupFileName(const QString &BookFile) const
{
    QString name = GetBackupFileName(BookFile, false);
    name.chop(BackupExt.size());
    return name + QStringLiteral(" 结算备份") + BackupExt;
}

void TBook::FindBackups(const QString &BookFile, QString &OldestFile, TDateTime &NewestDate, int &Count,
                        QString &NewestFile) const
{
    OldestFile.clear();
    NewestFile.clear();
    NewestDate = 0;
    const QList<BackupEntry> list = datedBackups(GetBackupBaseName(BookFile, false));
    Count = int(list.size());
    if (list.isEmpty())
        return;
    OldestFile = list.first().file;
    NewestFile = list.last().file;
    NewestDate = jetdate::fromDateTime(list.last().time);
}

TDateTime TBook::GetLastBackupDate() const
{
    if (FileName.trimmed().isEmpty())
        return 0;
    QString oldest;
    QString newest;
    TDateTime date = 0;
    int count = 0;
    FindBackups(FileName, oldest, date, count, newest);
    return date;
}

QString TBook::FailureReason(const std::exception &E) const
{
    // The disk's reason was kept with its place when the error passed, and so was who holds a book
    // another program had.
    const auto *db = dynamic_cast<const jet::EOleException *>(&E);
    if ((DiskFailureErrno(E) != 0 || (db && heldByOthers(*db))) && !m_lastFileFailure.isEmpty())
        return m_lastFileFailure;
    const QString disk = DatabaseFailureReason(E);
    return disk.isEmpty() ? m_lastFileFailure : disk;
}

void TBook::DeleteTooMuchBackupFiles(int KeepCount)
{
    if (KeepCount < 0)
        return;
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("DeleteTooMuchBackupFiles"), 0, guard);
    pruneBackups(*this, FileName, KeepCount, QString());
}

bool TBook::BackupBook(const QString &BookFile, const QString &BackupFile, bool Silent, int KeepCount, bool *Declined)
{
    if (Declined)
        *Declined = false;
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("BackupBook"), 0, guard);
    m_lastFileFailure.clear();
    const QString source = BookFile.isEmpty() ? FileName : BookFile;
    const QString target = BackupFile.isEmpty() ? GetBackupFileName(source, false) : BackupFile;

    // A folder the user chose is used as it is; one made here (maybe inside a shared folder) only
    // when it came out the user's alone.
    // Anything else under the folder's name (a link, a file) is refused with what it is.
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir() && !win::UsableOwnFolder(folder, &m_lastFileFailure))
        throw ELsError(MsgCannotMakeFolder.arg(folder));
    RemoveStaleBookWorkFiles(source, target);
    // The backup of the same name is replaced only when the new one is complete. A link planted under
    // the name is no backup to ask about: it is replaced like a new name.
    if (!QFileInfo(target).isSymLink() && QFileInfo::exists(target) && !Silent
        && !AskYesNo(MsgBackupExists.arg(nameOnly(target)))) {
        if (Declined)
            *Declined = true;
        return false;
    }

    const bool reopen = IsOpen();
    if (reopen)
        CloseConnection();
    bool result = false;
    try {
        BusyGuard busy;
        if (CompactBook(source, QString()))
            result = putCheckedCopy(source, CopySource::Book, target, QStringLiteral("备份账簿"), m_lastFileFailure) == Replaced::Done;
        // Old backups go only once the new one exists, and only those of this book.
        if (result)
            pruneBackups(*this, source, KeepCount, target);
    } catch (...) {
        noteDiskFailure(m_lastFileFailure, source);
        if (reopen) {
            try {
                ReopenConnection();
            } catch (const std::exception &e) {
                TErrProcess::WriteExceptionLog(e, QStringLiteral("ReopenConnection ") + source);
            }
        }
        throw;
    }
    if (reopen)
        ReopenConnection();
    return result;
}

// ------------------------------------------------------------------------------------------------
// Restore

bool TBook::RestoreBook(const QString &BackupFile, const QString &BookFile, bool *Declined)
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("RestoreBook"), 0, guard);
    m_lastFileFailure.clear();
    if (Declined)
        *Declined = false;
    CheckFileExists(BackupFile);
    if (QFileInfo::exists(BookFile) && !AskYesNo(MsgOverwriteBook.arg(nameOnly(BookFile)))) {
        if (Declined)
            *Declined = true;
        return false;
    }
    // The caller closes the open book first; a file still in use is never replaced under it.
    if (IsOpen() && sameFile(BookFile, FileName)) {
        TErrProcess::WriteLog(QStringLiteral("恢复账簿失败：账簿 %1 正在使用中").arg(BookFile));
        return false;
    }
    return putCheckedCopy(BackupFile, CopySource::ClosedFile, BookFile, QStringLiteral("恢复账簿"), m_lastFileFailure,
                          Target::TheBook)
           == Replaced::Done;
}

bool TBook::CopyBookFile(const QString &Source, const QString &Target)
{
    m_lastFileFailure.clear();
    return putCheckedCopy(Source, CopySource::ClosedFile, Target, QStringLiteral("复制账簿"), m_lastFileFailure)
           == Replaced::Done;
}

// ------------------------------------------------------------------------------------------------
// Compaction

bool TBook::CompactBook(const QString &File, const QString &CopyTo)
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("CompactBook"), 0, guard);
    m_lastFileFailure.clear();
    if (Settings && !Settings->JroAvailable())
        return false;
    if (File.contains(TempMark)) {
        ShowErrorBox(MsgCompactTemp, QStringLiteral("E_01304"), QString(), MB_ICONERROR);
        return false;
    }
    const QString file = File.trimmed();
    const QString copyTo = CopyTo.trimmed();
    RemoveStaleBookWorkFiles(file, copyTo);

    const bool reopen = IsOpen() && sameFile(file, FileName);
    if (reopen)
        CloseConnection();
    bool result = false;
    try {
        {
            // Opened as the program opens a book: a missing file or installation says so as it does.
            TDBConnect temp;
            temp.SetDatabase(file);
            temp.Open();
        }
        // The compact copy has passed the full check of a book and becomes the book byte for byte:
        // the shadow copy is taken from it, and the next open finds the book as its copy holds it
        // instead of copying and checking it again. A mark that says only that the check after the
        // last open did not run to its end (the book closed during it, as a quick exit does) is
        // answered by that check: the mark goes with the rename. One that says the check found damage
        // keeps the copy from before it, and itself, for the next open.
        const QString shadow = GetShadowFileName(file), mark = GetCheckMarkFileName(file);
        const bool unfinishedCheck = markOfUnfinishedCheck(mark);
        bool copied = false;
        jet::compactFile(file, [&](const jet::WorkFile &Checked) {
            copied = TShadowCopy::FromChecked(Checked, file, shadow, unfinishedCheck ? QString() : mark) == TShadowCopyState::Done;
        });
        if (unfinishedCheck && copied)
            QFile::remove(mark);
        result = true;
        if (!copyTo.isEmpty())
            result = putCheckedCopy(file, CopySource::Book, copyTo, QStringLiteral("复制账簿"), m_lastFileFailure) == Replaced::Done;
    } catch (...) {
        noteDiskFailure(m_lastFileFailure, file);
        // The book was left as it was: it stays usable.
        if (reopen) {
            try {
                ReopenConnection();
            } catch (const std::exception &e) {
                TErrProcess::WriteExceptionLog(e, QStringLiteral("ReopenConnection ") + file);
            }
        }
        throw;
    }
    if (reopen)
        ReopenConnection();
    return result;
}
