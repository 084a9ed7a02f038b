/*
 * Makes a temporary file in a folder, fills it with bytes or database pages, and then moves it to
 * its final name or deletes it. The constructor leaves an open descriptor, a held name and a
 * ledger record. Byte copies, syncs and changes of rights go through that descriptor, while
 * database copies open the name through the held-file layer. Before a rename or a removal, names()
 * compares the file under the name with the one behind the descriptor, so both belong before
 * release(), which closes it. placeFor and privateWorkFolder tell a caller beforehand which folder
 * can be used.
 */
#include "JetWorkFile.h"

#include "JetError.h"
#include "JetHeldFile.h"

#include "Leftovers.h"
#include "WholeFile.h"
#include "WriteBack.h"

#include "TrustedPath.h"
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

int maxDatabasePathBytes()
{
    // A null name asks SQLite for its default VFS. Without one, 512 stands in, and the eight bytes
    // of "-journal" leave 504.
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    return (vfs ? vfs->mxPathname : 512) - int(std::strlen("-journal"));
}

// Builds the list of permitted writers from the folder's own rights, then lets OpenFolderWrittenBy
// judge the path against it. Beside stays false, with Why filled, when that fails.
TargetPlace placeFor(const QString &target)
{
    TargetPlace place;
    const QString folder = QFileInfo(target).absolutePath();
    // The new file's writers: this user, and in a family's folder (its group may write it and the user
    // is one of the group) that group.
    win::TWriters writers;
    writers.Owner = ::geteuid();
    writers.Users.push_back(::geteuid());
    // O_PATH gives a descriptor good for fstat without needing read permission on the folder. If
    // the probe fails, the list simply stays at this user alone.
    const int probe = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (probe >= 0 && ::fstat(probe, &st) == 0) {
        const win::TWriters folderWriters = win::ReadWriters(probe, st);
        // The group is accepted only when it can write, the rest of the world cannot, and this
        // user belongs to it, through the effective group or through membership.
        if (folderWriters.GroupWrites && !folderWriters.Everyone
            && (st.st_gid == ::getegid() || win::IsMemberOf(::geteuid(), st.st_gid))) {
            writers.GroupWrites = true;
            writers.Group = st.st_gid;
        }
    }
    if (probe >= 0)
        ::close(probe);
    QString where;
    const int dir = win::OpenFolderWrittenBy(folder, writers, QString(), &where, &place.Why);
    if (dir < 0) {
        place.Why = QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(where), place.Why);
        return place;
    }
    ::close(dir);
    // The descriptor served only as the answer to the check. From here the new file's rights
    // follow the accepted writers: 0660 and the group in a shared folder, else the 0600 default.
    place.Beside = true;
    if (writers.GroupWrites) {
        place.Mode = 0660;
        place.Group = writers.Group;
    }
    return place;
}

QString privateWorkFolder(QString *why)
{
    const QString folder = win::DataFolder() + QStringLiteral("/Work");
    QString reason;
    // Two checks in order: the folder must first be usable as the user's own, and then its path
    // must pass as written by this user. Either failure returns an empty string, and Why may be
    // null.
    if (!win::UsableOwnFolder(folder, &reason)) {
        if (why)
            *why = reason.isEmpty() ? QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)) : reason;
        return QString();
    }
    win::TWriters user;
    user.Owner = ::geteuid();
    QString where;
    const int dir = win::OpenFolderWrittenBy(folder, user, QString(), &where, &reason);
    if (dir < 0) {
        if (why)
            *why = QStringLiteral("文件夹 %1 %2").arg(QDir::toNativeSeparators(where), reason);
        return QString();
    }
    ::close(dir);
    return folder;
}

WorkFile::WorkFile(const QString &target, const QString &suffix, const QString &folder)
{
    const QFileInfo info(target);
    const QString in = QDir::cleanPath(folder.isEmpty() ? info.absolutePath() : folder);
    const QByteArray nativeFolder = QFile::encodeName(in);
    const QByteArray prefix = QFile::encodeName(QStringLiteral("~$") + info.fileName() + QLatin1Char('.'));
    const QByteArray ending = QFile::encodeName(suffix);
    // Called for each name that is tried, so a name already taken can be followed by a fresh one.
    // For a target book.mdb and the suffix .tmp it gives ~$book.mdb. plus six random characters
    // and .tmp.
    const TNameMaker newName = [&] { return prefix + RandomLetters(6) + ending; };
    const int dirFd = ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QByteArray name;
    int fd = -1;
    if (dirFd >= 0) {
        // An unnamed file that gets its name once the ledger has it, else a new name recorded first.
        fd = OpenUnnamedFile(dirFd, O_RDWR);
        // An unnamed file that cannot be recorded and linked is given up; closing it is enough,
        // since it has no name to remove. EOPNOTSUPP is set after the close, so the test below
        // reads this errno and not one left by close.
        if (fd >= 0 && !LinkRecordedFile(fd, dirFd, nativeFolder, newName, name, m_record)) {
            ::close(fd);
            fd = -1;
            errno = EOPNOTSUPP;
        }
        if (fd < 0 && NoUnnamedFilesHere(errno))
            fd = CreateRecordedFile(dirFd, nativeFolder, newName, O_RDWR, name, m_record);
        // Closing the folder may change errno, and the exception below builds its text from it, so
        // it is kept across the close.
        const int why = errno;
        ::close(dirFd);
        errno = why;
    }
    if (fd < 0)
        throw Error(QStringLiteral("无法在 %1 中创建临时文件：%2")
                        .arg(QDir::toNativeSeparators(in), QString::fromLocal8Bit(std::strerror(errno))));
    m_fd = fd;
    const QByteArray path = nativeFolder + '/' + name;
    m_fileName = QFile::decodeName(path);
    m_held = std::make_unique<HeldName>(path, fd);
    wholefile_test::RunOnTemporary(m_fileName, wholefile_test::TemporaryStep::Made);
}

WorkFile::~WorkFile() { release(); }

int WorkFile::openDatabase(sqlite3 **db, int flags) const
{
    *db = nullptr;
    // After release() there is no file to vouch for. *db is already null here, which is why the
    // callers below fall back to sqlite3_errstr when they have no connection.
    if (m_fd < 0)
        return SQLITE_CANTOPEN;
    return openHeldDatabase(QFile::encodeName(m_fileName), db, flags);
}

QString WorkFile::databaseUri() const { return heldUri(QFile::encodeName(m_fileName)); }

void WorkFile::copyBytesFrom(const QString &source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取 %1：%2").arg(source, in.errorString()));
    // Read through its descriptor: a read the disk fails keeps its errno, and names the source.
    copyBytesFrom(int(in.handle()), source);
}

void WorkFile::copyBytesFrom(int fd, const QString &source)
{
    // One mebibyte per round, left uninitialised because only the n bytes that pread delivered are
    // ever written on.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (off_t at = 0;;) {
        // pread takes its own offset, so the copy starts at byte 0 wherever the caller's
        // descriptor stands, and leaves that position alone. An interrupted read is repeated at
        // the same offset.
        const ssize_t n = ::pread(fd, chunk.data(), size_t(chunk.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int why = errno;
            throw EFileError(QStringLiteral("无法读取 %1：%2").arg(source, FileErrorReason(why)), why, source);
        }
        if (n == 0)
            return;
        if (!WriteDescriptor(m_fd, m_fileName, chunk.constData(), n))
            throw EFileError(QStringLiteral("无法写入 %1：%2").arg(m_fileName, FileErrorReason(errno)), errno);
        at += n;
    }
}

void WorkFile::copyPagesFrom(sqlite3 *source) const
{
    sqlite3 *copy = nullptr;
    int rc = openDatabase(&copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    // The copy is new: a journal in memory is all it needs, and nothing is made beside it.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The online backup copies every page of one consistent state of the database.
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            // -1 asks for all remaining pages in one step. The results of the step and the finish
            // are not looked at here: the backup leaves its error in the destination connection,
            // also when init returned null, and sqlite3_errcode(copy) picks it up.
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(copy);
    }
    QString message;
    int systemErrno = 0;
    QString failedFile;
    if (rc != SQLITE_OK) {
        // Message, errno and file name are all collected before the close, because they belong to
        // the connection.
        message = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QString::fromUtf8(sqlite3_errstr(rc));
        systemErrno = copy ? sqlite3_system_errno(copy) : 0;
        // The copy is only written: a read that failed was of the source, whose disk is the one to
        // name.
        if (copy && sqlite3_extended_errcode(copy) == SQLITE_IOERR_READ)
            if (const char *name = sqlite3_db_filename(source, "main"); name && *name)
                failedFile = QFile::decodeName(name);
    }
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK)
        throw EOleException(message, rc, systemErrno, failedFile);
}

void WorkFile::copyDatabaseFrom(const WorkFile &source)
{
    sqlite3 *from = nullptr;
    const int rc = source.openDatabase(&from, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (rc != SQLITE_OK) {
        const QString message = from ? QString::fromUtf8(sqlite3_errmsg(from)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int system = from ? sqlite3_system_errno(from) : 0;
        sqlite3_close_v2(from);
        throw EOleException(message, rc, system);
    }
    try {
        // copyPagesFrom throws on failure, and the source connection is a bare pointer, so it is
        // closed on both ways out.
        copyPagesFrom(from);
    } catch (...) {
        sqlite3_close_v2(from);
        throw;
    }
    sqlite3_close_v2(from);
}

// Streams the file from byte 0 in 64 KiB pieces into a whole-file writer. The target is committed
// only after a read returned 0, the end of the file; a failed read or a short write cancels it.
void WorkFile::crossInto(const QString &target) const
{
    TWholeFile out(target, TWholeFile::Private);
    bool ok = m_fd >= 0 && out.open(QIODevice::WriteOnly);
    int readErrno = 0;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (off_t at = 0; ok;) {
        const ssize_t n = ::pread(m_fd, chunk.data(), size_t(chunk.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            readErrno = n < 0 ? errno : 0;
            ok = n == 0;
            break;
        }
        ok = out.write(chunk.constData(), n) == n;
        at += n;
    }
    if (ok && out.commit())
        return;
    out.cancelWriting();
    // A read error comes first, since it is the cause of the cancelled write. Next comes the
    // writer's own error, and EIO stands in when neither gives a reason.
    const int why = readErrno ? readErrno : out.error() ? out.error() : EIO;
    throw EFileError(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(target), FileErrorReason(why)), why);
}

bool WorkFile::clearWalMark()
{
    // Bytes 18 and 19 of the header: 2 and 2 in write-ahead-log mode, 1 and 1 in rollback mode.
    constexpr off_t VersionBytes = 18;
    char version[2] = {};
    // A file without both marks is left untouched and counts as done, so a second call changes
    // nothing.
    if (::pread(m_fd, version, 2, VersionBytes) != 2 || version[0] != 2 || version[1] != 2)
        return true;
    const char legacy[2] = {1, 1};
    return ::pwrite(m_fd, legacy, 2, VersionBytes) == 2;
}

bool WorkFile::setMode(unsigned mode) { return ::fchmod(m_fd, mode_t(mode)) == 0; }

// An owner of -1 tells fchown to leave the owner as it is.
bool WorkFile::setGroup(gid_t group) { return ::fchown(m_fd, uid_t(-1), group) == 0; }

void WorkFile::takePlace(const TargetPlace &place)
{
    if (place.Group != gid_t(-1))
        setGroup(place.Group);
    // After the group: a change of group takes the set-group-ID bit off, and none is given.
    setMode(place.Mode & 0666);
}

// Example: with an offset of 4 MiB and a file of 10 MiB, the last 6 MiB are written back and the
// offset becomes 10 MiB. The offset moves before the write-back runs, so after a failure the next
// call does not cover that range again.
int WorkFile::writeBack(off_t &offset) const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return m_fd < 0 ? EBADF : errno;
    // A file that has become shorter than the offset gives an empty range, not a negative length.
    const off_t from = std::min(offset, off_t(st.st_size));
    offset = st.st_size;
    return from < st.st_size ? WriteBackRange(m_fd, from, st.st_size - from) : 0;
}

off_t WorkFile::size() const
{
    struct stat st {};
    if (m_fd < 0)
        errno = EBADF;
    else if (::fstat(m_fd, &st) == 0)
        return st.st_size;
    return -1;
}

bool WorkFile::sync() { return m_counted ? SyncDescriptor(m_fd, m_fileName) : ::fsync(m_fd) == 0; }

bool WorkFile::whereItLies(dev_t &device, ino_t &inode) const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        errno = m_fd < 0 ? EBADF : errno;
        return false;
    }
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

bool WorkFile::takeRights(const win::TBookRights &rights) { return m_fd >= 0 && rights.GiveTo(m_fd); }

bool WorkFile::takeRightsOf(const QString &book) { return takeRights(win::TBookRights::OfFile(book)); }

bool WorkFile::names(const QByteArray &name) const
{
    // lstat looks at the name itself, so a symbolic link put there does not match even when it
    // points at the work file. Device and inode are compared together because inode numbers are
    // unique only within one file system.
    struct stat named {};
    struct stat held {};
    return m_fd >= 0 && ::lstat(name.constData(), &named) == 0 && ::fstat(m_fd, &held) == 0 && named.st_dev == held.st_dev
           && named.st_ino == held.st_ino;
}

void WorkFile::remove()
{
    // The record stays only while the file is there under its name (a later clean-up removes it).
    const QByteArray name = QFile::encodeName(m_fileName);
    // When the name no longer leads to the held file, nothing is unlinked and only the record
    // goes. A failed unlink keeps the record.
    if (!names(name) || ::unlink(name.constData()) == 0)
        m_record.Drop();
}

void WorkFile::renameOver(const QString &target)
{
    const QFileInfo work(m_fileName);
    const QFileInfo to(target);
    const QByteArray from = QFile::encodeName(m_fileName);
    const auto swapped = [&] {
        return EFileError(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(target), FileErrorReason(ESTALE)), ESTALE);
    };
    const auto refused = [&](int why) {
        return EFileError(QStringLiteral("无法替换 %1：%2").arg(QDir::toNativeSeparators(target), FileErrorReason(why)), why);
    };
    // The test hook runs before the check, so whatever it does to the name is seen by names().
    wholefile_test::RunOnTemporary(m_fileName, wholefile_test::TemporaryStep::Renaming);
    if (!names(from))
        throw swapped();
    const QByteArray fromFolder = QFile::encodeName(work.absolutePath());
    const int fromDir = ::open(fromFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // When the first open fails the second is not tried, so errno still tells why the first one
    // failed.
    const int toDir = fromDir < 0 ? -1 : ::open(QFile::encodeName(to.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int why = toDir < 0 ? errno : 0;
    // The rename lasts (its folder synced) before its record goes; until then the older file is kept.
    if (why == 0)
        why = RenameIntoPlace(fromDir, fromFolder, QFile::encodeName(work.fileName()), toDir, QFile::encodeName(to.fileName()), m_fd,
                              m_counted ? m_fileName : QString());
    if (fromDir >= 0)
        ::close(fromDir);
    if (toDir >= 0)
        ::close(toDir);
    if (why == 0) {
        m_record.Drop();
        return;
    }
    // The work file is under its name again, or gone (a clean-up of the caller's takes the record).
    if (!names(from))
        m_record.Drop();
    // ESTALE from the rename gets the same exception as a name found swapped beforehand; other
    // errors keep their own reason.
    if (why == ESTALE)
        throw swapped();
    throw refused(why);
}

void WorkFile::release()
{
    // The held name was built on this descriptor, so it goes first, while the number still stands
    // for the work file. Setting -1 afterwards makes a second release, such as the destructor's,
    // harmless.
    m_held.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace jet
