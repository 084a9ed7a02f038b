#include "WholeFile.h"

#include "Leftovers.h"
#include "KeptLocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Data is handed to the system in pieces of this size; smaller writes gather in the buffer.
constexpr qsizetype BufferSize = 64 * 1024;
// The target's name in a temporary name is cut to this many bytes, within any file system's limit.
constexpr qsizetype NameBytes = 200;
constexpr char PartSuffix[] = ".part";
constexpr int Letters = 6;

std::atomic<int> failAt{0};
std::atomic<int> failErrno{0};
std::atomic<int> counted{0};

std::mutex &renameHookMutex()
{
    static std::mutex mutex;
    return mutex;
}

using TemporaryHook = std::function<void(const QString &, wholefile_test::TemporaryStep)>;

TemporaryHook &renameHook()
{
    static TemporaryHook hook;
    return hook;
}

void runRenameHook(const QString &temporary, wholefile_test::TemporaryStep step)
{
    TemporaryHook hook;
    {
        std::lock_guard lock(renameHookMutex());
        hook = renameHook();
    }
    if (hook)
        hook(temporary, step);
}

// errno of the last failed writer of this thread (0: none since the last clear).
thread_local int lastFailure = 0;

// The paths whose calls a test counts (empty: all), set while no writer runs.
QString &watchedPrefix()
{
    static QString prefix;
    return prefix;
}

bool watched(const QString &path)
{
    const QString &prefix = watchedPrefix();
    return prefix.isEmpty() || QFileInfo(path).absoluteFilePath().startsWith(prefix);
}

// -1 with errno set when the test layer fails this call, 0 when it goes on to the system. Calls for
// paths the test does not watch are neither counted nor failed.
int injected(bool watched = true)
{
    if (!watched)
        return 0;
    const int at = failAt.load();
    const int n = counted.fetch_add(1) + 1;
    if (at > 0 && n == at) {
        errno = failErrno.load();
        return -1;
    }
    return 0;
}

// "." + a target's name (cut) + "." + six letters or digits + ".part": a name for a temporary file.
QByteArray newPartName(const QByteArray &target) { return "." + target.left(NameBytes) + "." + RandomLetters(Letters) + PartSuffix; }

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether Name in the folder of DirFd is (not through a link) the file open on Fd.
bool namesFile(int dirFd, const char *name, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 && sameFile(named, held);
}

mode_t currentUmask()
{
    // The only way to read it; set back at once (the writer's own files are made with explicit modes).
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

namespace wholefile_test {

void FailCall(int At, int Errno, const QString &Only)
{
    watchedPrefix() = Only;
    failErrno = Errno;
    failAt = At;
    counted = 0;
}

int Counted() { return counted.load(); }

int CountCall() { return injected() == 0 ? 0 : errno; }

int CountCall(const QString &Path) { return injected(watched(Path)) == 0 ? 0 : errno; }

void OnTemporary(std::function<void(const QString &Temporary, TemporaryStep Step)> Hook)
{
    std::lock_guard lock(renameHookMutex());
    renameHook() = std::move(Hook);
}

void RunOnTemporary(const QString &Temporary, TemporaryStep Step) { runRenameHook(Temporary, Step); }

} // namespace wholefile_test

QString LastWholeFileFailure() { return FileErrorReason(lastFailure); }

void ClearWholeFileFailure() { lastFailure = 0; }

QString RefusalReason(int Errno)
{
    switch (Errno) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
    case EFBIG:
    case EACCES:
    case EPERM:
        return FileErrorReason(Errno);
    default:
        return QString();
    }
}

bool OnReadOnlyFileSystem(const QString &Path)
{
    const QByteArray name = QFile::encodeName(Path);
    struct statvfs fs {};
    if (::statvfs(name.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return true;
    // ext4's read-only state after an error keeps the mount writable: a file's open for writing, or
    // a folder's test for writing, is refused then. Nothing is written.
    if (QFileInfo(Path).isDir())
        return ::access(name.constData(), W_OK) != 0 && errno == EROFS;
    // The file may be an open book: tried in a descriptor table of its own (KeptLocks.h).
    int why = 0;
    const bool ran = RunKeepingLocks([&] {
        const int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        why = fd >= 0 ? 0 : errno;
        if (fd >= 0)
            ::close(fd);
    });
    return ran && why == EROFS;
}

QString WithReason(const QString &Message, const QString &Reason)
{
    return Reason.isEmpty() ? Message : Message + QLatin1Char('\n') + Reason;
}

QString FileErrorReason(int Errno)
{
    switch (Errno) {
    case 0:
        return QString();
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    case EROFS:
        return QStringLiteral("文件系统只读");
    case EIO:
        return QStringLiteral("磁盘读写错误");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("目标是一个文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EFBIG:
        return QStringLiteral("文件太大");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正在使用中");
    case ESTALE:
        return QStringLiteral("写入的文件被其他程序替换或移走");
    default:
        return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(std::strerror(Errno)));
    }
}

QString PlacedFailureReason(int Errno, const QString &File, TFailurePlace Place)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(File).absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(QFileInfo(File).absolutePath());
    const QString reason = FileErrorReason(Errno);
    switch (Errno) {
    case ENOSPC:
    case EDQUOT: {
        const QString room = Errno == ENOSPC ? QStringLiteral("磁盘已满") : QStringLiteral("磁盘上您的配额已用完");
        if (Place == TFailurePlace::HomeWorkFolder)
            return QStringLiteral("%1：文件先写在主文件夹中的工作文件夹 %2 里，主文件夹所在的%3，请腾出空间后再试")
                .arg(reason, folder, room);
        return QStringLiteral("%1：文件夹 %2 所在的%3，请腾出空间后再试").arg(reason, folder, room);
    }
    case EIO:
        return QStringLiteral("%1：文件 %2（文件夹 %3）读写出错，请检查这个磁盘是否有故障").arg(reason, file, folder);
    case EROFS:
        return QStringLiteral("%1：文件夹 %2 所在的文件系统是只读的").arg(reason, folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("%1：文件夹 %2").arg(reason, folder);
    default:
        return reason;
    }
}

TWholeFile::TWholeFile(const QString &FileName, TSharing Sharing, QObject *Parent)
    : QIODevice(Parent), m_fileName(FileName), m_sharing(Sharing)
{
}

TWholeFile::~TWholeFile() { cancelWriting(); }

QString TWholeFile::reason() const { return FileErrorReason(m_errno); }

bool TWholeFile::fail(int Errno)
{
    if (m_errno == 0)
        m_errno = Errno ? Errno : EIO;
    lastFailure = m_errno;
    setErrorString(reason());
    return false;
}

bool TWholeFile::open(OpenMode Mode)
{
    if (isOpen() || (Mode & ReadOnly) || (Mode & Append) || !(Mode & WriteOnly)) {
        setErrorString(QStringLiteral("不支持的打开方式"));
        return false;
    }
    m_errno = 0;
    m_watched = watched(m_fileName);
    const QFileInfo info(m_fileName);
    m_baseName = QFile::encodeName(info.fileName());
    if (m_baseName.isEmpty() || m_baseName == "." || m_baseName == "..")
        return fail(EISDIR);
    m_dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0)
        return fail(errno);

    // The rights of the new file, given at its creation: nobody else may open it meanwhile.
    mode_t mode = 0600;
    struct stat old {};
    if (m_sharing == Shared) {
        mode = 0666 & ~currentUmask();
        if (::fstatat(m_dirFd, m_baseName.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0)
            mode = ReplacementMode(old.st_mode, old.st_uid, mode);
    }
    // What killed writers of this program left in the folder goes first (its ledger says which).
    const QString folder = QDir::cleanPath(info.absolutePath());
    RemoveRecordedLeftovers({folder});

    m_fd = OpenUnnamedFile(m_dirFd, O_WRONLY);
    if (m_fd < 0 && NoUnnamedFilesHere(errno)) {
        // No unnamed files here: a new name, recorded before it is made.
        m_fd = CreateRecordedFile(m_dirFd, QFile::encodeName(folder), [this] { return newPartName(m_baseName); }, O_WRONLY,
                                  m_tempName, m_record);
        if (m_fd >= 0 && m_watched)
            runRenameHook(temporaryPath(), wholefile_test::TemporaryStep::Made);
    }
    if (m_fd < 0) {
        const int why = errno;
        close();
        return fail(why);
    }
    if (::fchmod(m_fd, mode) != 0 || (m_giveRights && !m_giveRights(m_fd))) {
        const int why = errno;
        dropTemporary();
        close();
        return fail(why);
    }
    m_buffer.clear();
    m_buffer.reserve(BufferSize);
    return QIODevice::open(WriteOnly | (Mode & Unbuffered));
}

QString TWholeFile::temporaryPath() const
{
    return QFile::decodeName(QFile::encodeName(QFileInfo(m_fileName).absolutePath()) + '/' + m_tempName);
}

qint64 TWholeFile::readData(char *, qint64) { return -1; }

bool TWholeFile::flushBuffer()
{
    const bool written = WriteDescriptor(m_fd, m_fileName, m_buffer.constData(), m_buffer.size());
    const int why = errno;
    m_buffer.clear();
    return written || fail(why);
}

qint64 TWholeFile::writeData(const char *Data, qint64 Size)
{
    if (m_fd < 0 || m_errno != 0)
        return -1;
    if (m_buffer.size() + Size > BufferSize) {
        if (!flushBuffer())
            return -1;
        if (Size >= BufferSize) {
            m_buffer = QByteArray::fromRawData(Data, qsizetype(Size));
            const bool ok = flushBuffer();
            m_buffer = QByteArray();
            m_buffer.reserve(BufferSize);
            return ok ? Size : -1;
        }
    }
    m_buffer.append(Data, qsizetype(Size));
    return Size;
}

bool TWholeFile::commit()
{
    if (m_fd < 0) {
        close();
        return m_errno == 0 ? fail(EBADF) : false;
    }
    bool ok = m_errno == 0 && flushBuffer();
    if (ok && m_synced && (injected(m_watched) != 0 || ::fsync(m_fd) != 0))
        ok = fail(errno);
    if (ok && m_tempName.isEmpty()) {
        // The unnamed file gets a name of its own first (a link cannot replace a name), recorded
        // before it has it, then takes the target's in one rename.
        if (!LinkRecordedFile(m_fd, m_dirFd, QFile::encodeName(QDir::cleanPath(QFileInfo(m_fileName).absolutePath())),
                              [this] { return newPartName(m_baseName); }, m_tempName, m_record))
            ok = fail(errno);
    }
    if (ok && m_watched)
        runRenameHook(temporaryPath(), wholefile_test::TemporaryStep::Renaming);
    // Only the file written takes the target's name: another program may have put something else
    // under the temporary name meanwhile (a folder others may write).
    if (ok && !namesFile(m_dirFd, m_tempName.constData(), m_fd))
        ok = fail(ESTALE);
    if (ok) {
        const QByteArray folder = QFile::encodeName(QDir::cleanPath(QFileInfo(m_fileName).absolutePath()));
        if (const int why = RenameIntoPlace(m_dirFd, folder, m_tempName, m_dirFd, m_baseName, m_fd, m_watched ? m_fileName : QString(),
                                        m_synced))
            ok = fail(why);
    }
    if (ok) {
        // The temporary name is gone; its record goes after the folder holding the rename was synced.
        m_tempName.clear();
        m_record.Drop();
    } else {
        dropTemporary();
    }
    close();
    return ok;
}

void TWholeFile::dropTemporary()
{
    // Only the file written goes: what another program put under its name meanwhile stays. The
    // record stays while the file is there under its name (a later clean-up removes it).
    if (!m_tempName.isEmpty() && m_dirFd >= 0 && m_fd >= 0
        && (RemoveOwnName(m_dirFd, m_tempName, m_fd) || !namesFile(m_dirFd, m_tempName.constData(), m_fd)))
        m_record.Drop();
    m_tempName.clear();
}

void TWholeFile::cancelWriting()
{
    dropTemporary();
    close();
}

void TWholeFile::close()
{
    // A writer closed before commit() leaves nothing: an unnamed file goes with its descriptor.
    dropTemporary();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    m_fd = m_dirFd = -1;
    m_buffer = QByteArray();
    if (isOpen())
        QIODevice::close();
}

namespace {

// Whether the file system does not do the call at all: a folder's sync it does not do is no failure
// of the write, and where it exchanges no names the rename is a plain one.
bool notDoneHere(int Errno) { return Errno == EINVAL || Errno == ENOTSUP || Errno == EOPNOTSUPP || Errno == ENOSYS; }

// The sync that makes a rename in the folder DirFd last: 0, or the errno of its failure.
int syncFolder(int DirFd, bool Counted)
{
    if (injected(Counted) != 0)
        return errno;
    if (::fsync(DirFd) == 0 || notDoneHere(errno))
        return 0;
    return errno;
}

std::atomic<bool> noNameExchange{false};

int exchangeNames(int FromDir, const char *From, int ToDir, const char *To)
{
    if (noNameExchange) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(FromDir, From, ToDir, To, RENAME_EXCHANGE);
}

} // namespace

namespace wholefile_test {
void NoNameExchange(bool On) { noNameExchange = On; }
} // namespace wholefile_test

int RenameIntoPlace(int FromDir, const QByteArray &FromFolder, const QByteArray &From, int ToDir, const QByteArray &To, int Fd,
                    const QString &CountedAs, bool SyncFolder)
{
    const bool counted = !CountedAs.isEmpty() && watched(CountedAs);
    const char *from = From.constData();
    const char *to = To.constData();
    // The file under the name now (never followed), kept under the name From until the new one lasts.
    const int oldFd = ::openat(ToDir, to, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat old {};
    if (oldFd >= 0 && ::fstat(oldFd, &old) != 0)
        old.st_mode = 0;
    const auto closeOld = [oldFd] {
        if (oldFd >= 0)
            ::close(oldFd);
    };
    if (oldFd >= 0 && S_ISDIR(old.st_mode)) {
        closeOld();
        return EISDIR;
    }
    // The older file leaves the name To under an exchange mark (Leftovers.h): a kill right after the
    // exchange leaves it to the next clean-up of anyone who may write the folder, whoever's it is.
    // The file written takes the mark first; both are recorded before, the older file wherever it
    // may be looked at again (its folder is where a clean-up looks). Not synced: only a power cut in
    // that moment could lose the records, and with them the copy of the older file would merely stay.
    const auto pathIn = [&FromFolder](const QByteArray &Name) {
        return FromFolder.endsWith('/') ? FromFolder + Name : FromFolder + '/' + Name;
    };
    TWorkFileRecord oldRecord;
    TWorkFileRecord markRecord;
    const bool oldIsFile = oldFd >= 0 && S_ISREG(old.st_mode);
    const bool oldIsOwn = oldIsFile && old.st_uid == ::geteuid();
    const QByteArray mark = oldIsFile && !noNameExchange ? ExchangeMarkName(From, oldFd) : QByteArray();
    if (!mark.isEmpty()) {
        markRecord.Add(pathIn(mark), Fd, false);
        oldRecord.Add(pathIn(mark), oldFd, false);
    } else if (oldIsOwn) {
        oldRecord.Add(pathIn(From), oldFd, false);
    }
    if (injected(counted) != 0) {
        const int why = errno;
        oldRecord.Drop();
        markRecord.Drop();
        closeOld();
        return why;
    }
    // The name exchanged with To: the mark once the file written has it. Where the file system
    // takes no such rename the names From and To are exchanged, as where nothing was marked.
    QByteArray swapped = From;
    if (!mark.isEmpty() && ::renameat2(FromDir, from, FromDir, mark.constData(), RENAME_NOREPLACE) == 0) {
        swapped = mark;
    } else if (!mark.isEmpty()) {
        markRecord.Drop();
        oldRecord.Drop();
        if (oldIsOwn)
            oldRecord.Add(pathIn(From), oldFd, false);
    }
    // What the mark holds back under the name From (the caller's, whatever another program may have
    // put there), when the file written did not take To.
    const auto unmark = [&] {
        if (swapped != From && ::renameat2(FromDir, swapped.constData(), FromDir, from, RENAME_NOREPLACE) == 0) {
            swapped = From;
            markRecord.Drop();
        }
    };
    bool exchanged = false;
    if (oldFd >= 0) {
        if (exchangeNames(FromDir, swapped.constData(), ToDir, to) == 0) {
            exchanged = true;
        } else if (const int why = errno; !notDoneHere(why) && why != ENOENT) {
            oldRecord.Drop();
            unmark();
            closeOld();
            return why;
        }
    }
    if (!exchanged) {
        oldRecord.Drop();
        unmark();
        if (::renameat(FromDir, from, ToDir, to) != 0) {
            const int why = errno;
            closeOld();
            return why;
        }
    }
    const auto exchangeBack = [&] {
        if (exchanged && exchangeNames(FromDir, swapped.constData(), ToDir, to) == 0) {
            oldRecord.Drop();
            unmark();
            return true;
        }
        return false;
    };
    // What has the name now must be the file written: another program may have swapped the name
    // From between the caller's look and the rename.
    if (!namesFile(ToDir, to, Fd)) {
        exchangeBack();
        closeOld();
        return ESTALE;
    }
    if (const int why = SyncFolder ? syncFolder(ToDir, counted) : 0; why != 0) {
        if (exchangeBack())
            ::fsync(ToDir);
        else if (oldFd < 0)
            RemoveOwnName(ToDir, To, Fd); // nothing had the name: nothing keeps it
        closeOld();
        return why;
    }
    // The older file, under the mark now, goes while it is still that file.
    if (exchanged && (RemoveOwnName(FromDir, swapped, oldFd) || !namesFile(FromDir, swapped.constData(), oldFd)))
        oldRecord.Drop();
    markRecord.Drop();
    closeOld();
    return 0;
}

namespace {

bool writeWhole(TWholeFile &file, const QByteArray &Data, QString *Why)
{
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(Data) == Data.size() && file.commit();
    if (!ok && Why)
        *Why = file.reason().isEmpty() ? file.errorString() : file.reason();
    return ok;
}

} // namespace

bool WriteWholeFile(const QString &FileName, const QByteArray &Data, TWholeFile::TSharing Sharing, QString *Why)
{
    TWholeFile file(FileName, Sharing);
    return writeWhole(file, Data, Why);
}

bool WriteWholeFile(const QString &FileName, const QByteArray &Data, const std::function<bool(int Fd)> &GiveRights, QString *Why)
{
    TWholeFile file(FileName, TWholeFile::Private);
    file.setRights(GiveRights);
    return writeWhole(file, Data, Why);
}

bool SyncDescriptor(int Fd, const QString &Path)
{
    // A folder's sync is not counted here: the writer counts the one after its rename itself.
    struct stat info {};
    const bool folder = ::fstat(Fd, &info) == 0 && S_ISDIR(info.st_mode);
    return (folder || injected(watched(Path)) == 0) && ::fsync(Fd) == 0;
}

bool SyncPath(const QString &Path)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = SyncDescriptor(fd, Path);
    const int why = errno;
    ::close(fd);
    errno = why;
    return synced;
}

bool WriteDescriptor(int Fd, const QString &Path, const char *Data, qint64 Size)
{
    const bool counted = watched(Path);
    while (Size > 0) {
        ssize_t done = injected(counted);
        if (done == 0)
            done = ::write(Fd, Data, size_t(Size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        Data += done;
        Size -= done;
    }
    return true;
}

unsigned ReplacementMode(unsigned OldMode, unsigned OldOwner, unsigned Fallback)
{
    return S_ISREG(OldMode) && OldOwner == ::geteuid() ? (OldMode & 0777) : Fallback;
}
