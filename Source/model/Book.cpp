#include "Book.h"
#include "Reminder.h"
#include "ClipBoardRecord.h"

#include "AcctDetail.h"
#include "AcctDicAdapter.h"
#include "AcctObjBalance.h"
#include "BalanceLines.h"
#include "BondCalc.h"
#include "Budget.h"
#include "BookUpgrade.h"
#include "BookPassword.h"
#include "DicTable.h"
#include "PriceMemory.h"
#include "ReportSet.h"
#include "Profile.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include "BesideFile.h"
#include "BookFiles.h"
#include "JetBesideFiles.h"
#include "JetConnection.h"
#include "JetWorkFile.h"
#include "KeptLocks.h"
#include "NamedMutex.h"
#include "WholeFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TBusiSetting *TheBusiSetting = nullptr;

namespace {

// Messages of the open. Codes are shown as "错误编号：" and the number.
const QString MsgMissing = QStringLiteral("不能打开账簿：文件 %1 不存在！");
const QString MsgReadOnly = QStringLiteral("不能打开具有只读属性的账薄！");
const QString MsgBackupFile = QStringLiteral("不能直接打开备份账簿，请先使用[账簿恢复]功能恢复此账簿！");
const QString MsgCannotOpen = QStringLiteral("不能打开账簿：%1");
const QString MsgDamaged = QStringLiteral("不能打开账簿：文件损坏或者格式不对！");
const QString MsgOldFormat = QStringLiteral("不能打开账簿：文件可能是低版本的账簿，请用相应的版本打开！");
const QString MsgNoWorkgroup = QStringLiteral("不能打开账簿：系统文件丢失，您需要重新安装软件！");
const QString MsgNotABook = QStringLiteral("不能打开账簿：文件格式不对！");
const QString MsgNoVersion = QStringLiteral("无法识别的版本！");
const QString MsgOldVersion = QStringLiteral("您打开的账薄的版本是%1，请用相应版本的软件打开！");
const QString MsgWrongPassword = QStringLiteral("对不起，您的密码不正确，不能打开账簿 %1！");
const QString MsgHeldElsewhere = QStringLiteral("账簿 %1 已经被其它的已运行的%2所打开！");
const QString MsgLinkReadOnly = QStringLiteral("无法打开公共数据库：lslink.mdb 具有只读属性！");
const QString MsgLinkCannotOpen = QStringLiteral("无法打开公共数据库：%1！");
const QString MsgReadOnlyFileSystem = QStringLiteral("文件夹 %1 所在的文件系统是只读的");
const QString MsgLinkFailed = QStringLiteral("连接公共数据库失败！");
const QString MsgNoRecovery = QStringLiteral("   账簿无法打开，请检查[新建账簿]是否可用；如可用，请联系技术支持修复账簿，"
                                             "不可用，请安装环境支持再试。");
const QString MsgRecoverQuestion =
    QStringLiteral("由于掉电或磁盘操作问题，您的账簿已经损坏，系统为您保留了上次使用之前的备份数据。\r\n"
                   "您可以立即恢复上次使用之前的数据，但恢复后上次使用时所做的数据输入将丢失，如果您想找回上次所做的数据"
                   "修改，此刻请不要选择恢复数据，然后联系技术支持争取修复坏账簿。\r\n"
                   "您现在要立即恢复数据吗？");
const QString MsgRestored =
    QStringLiteral("账簿已恢复为上次使用之前的数据。损坏的账簿已改名保存为 %1，可联系技术支持修复。");
const QString MsgCannotMoveAside = QStringLiteral("不能恢复账簿：无法将损坏的账簿 %1 改名保存！");
const QString MsgCannotRestore = QStringLiteral("不能恢复账簿：无法复制备份数据到 %1！");
const QString MsgNotOpen = QStringLiteral("你必须首先打开一个账薄！");
const QString MsgPathTooLong =
    QStringLiteral("不能打开账簿：文件路径太长（%1 字节，最多 %2 字节），请把账簿移到路径较短的文件夹中再打开！");
const QString MsgFileMissing = QStringLiteral("指定的文件 %1 不存在！");

const QString LinkAlias = QStringLiteral("lslink");
const QString LinkFileName = QStringLiteral("lslink.mdb");
const QByteArray SQLiteMagic("SQLite format 3\0", 16);
// An Access database of an earlier version of the program: its signature text at offset 4.
const QByteArray JetMagic("Standard Jet DB");
const QByteArray AceMagic("Standard ACE DB");
constexpr qint64 MinBookSize = 1024;

QString fileNameOnly(const QString &path) { return QFileInfo(path).fileName(); }

// The read-only attribute: the owner may not write, or this user may not.
bool isReadOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    return !(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable();
}

// A book in a folder that takes no new file cannot be opened for writing either: the database keeps
// its write-ahead log and shared-memory file beside the book.
bool isReadOnlyFolder(const QString &path) { return !QFileInfo(QFileInfo(path).absolutePath()).isWritable(); }

// Why the file cannot be written when the file system holding its folder takes no writes (a home
// mounted read-only): then the file's own attribute is not the reason. Empty otherwise.
QString readOnlyFileSystemReason(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return OnReadOnlyFileSystem(folder) || OnReadOnlyFileSystem(path) ? MsgReadOnlyFileSystem.arg(QDir::toNativeSeparators(folder))
                                                                     : QString();
}

// The header test of a book: longer than 1024 bytes and an SQLite file. BookCheck::Accepted,
// Damaged or OldFormat.
int headerResult(const QByteArray &head, qint64 size)
{
    if (size <= MinBookSize)
        return BookCheck::Damaged;
    if (head.mid(4, JetMagic.size()) == JetMagic || head.mid(4, AceMagic.size()) == AceMagic)
        return BookCheck::OldFormat;
    return head.left(SQLiteMagic.size()) == SQLiteMagic ? BookCheck::Accepted : BookCheck::Damaged;
}

// Reads the first 100 bytes without locking anything; false (and the reason, with the place for the
// disk's refusal) when the file cannot be read.
bool readHead(const QString &path, QByteArray &head, qint64 &size, QString &error, int *Errno = nullptr)
{
    struct stat info {};
    head = QByteArray(100, Qt::Uninitialized);
    ssize_t got = -1;
    int why = 0;
    // The book may be open here already (KeptLocks.h).
    const bool ran = RunKeepingLocks([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 && ::fstat(fd, &info) == 0)
            while ((got = ::pread(fd, head.data(), size_t(head.size()), 0)) < 0 && errno == EINTR) {
            }
        why = errno;
        if (fd >= 0)
            ::close(fd);
    });
    if (!ran)
        why = errno;
    if (got < 0) {
        error = RefusalReason(why).isEmpty() ? FileErrorReason(why) : PlacedFailureReason(why, path);
        if (Errno)
            *Errno = why;
        return false;
    }
    head.truncate(got);
    size = info.st_size;
    return true;
}

// Opens File for reading only: the checks never write to a file they may reject, except to bring it
// to its last committed state when a killed writer left a hot journal or a log beside it (which a
// read-only connection cannot apply, and which any connection that writes would apply anyway).
void openReadOnly(TDBConnect &Temp, const QString &File)
{
    jet::settleJournals(File);
    Temp.SetDatabase(File);
    jet::OpenOptions options;
    options.readOnly = true;
    Temp.GetConnection()->open(File, options);
}

// A read-only open of a WAL file leaves its "-wal" and "-shm" behind. Nobody else opens the shadow
// copy, so they go: a later copy under the same name must never meet an old write-ahead log.
void removeSidecars(const QString &path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

QString asideName(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-wal"))
                    || QFileInfo::exists(name + QStringLiteral("-journal"));
         ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A new empty work file beside Book, held, for the copy that a restore puts in its place; null when
// the folder takes no new file (Errno gets why).
std::unique_ptr<jet::WorkFile> makeRestoreWork(const QString &Book, int &Errno)
{
    try {
        return std::make_unique<jet::WorkFile>(Book, QStringLiteral(".tmp"));
    } catch (const jet::Error &) {
        Errno = errno;
        return nullptr;
    }
}

// Why a copy of the book at Book could not be made, with the place, when the disk refused it.
QString refusedCopyReason(int Errno, const QString &Book)
{
    return RefusalReason(Errno).isEmpty() ? QString() : PlacedFailureReason(Errno, Book);
}

// A path that the database cannot open (nor compact) is refused with its own message before
// anything else: it is no damaged book and must never be sent to the recovery.
bool refusePathTooLong(const QString &File)
{
    const int bytes = BookPathBytes(File);
    if (bytes <= BookPathMaxBytes())
        return false;
    ShowErrorBox(MsgPathTooLong.arg(bytes).arg(BookPathMaxBytes()), QString(), QString(), MB_ICONERROR);
    return true;
}

// The tables that grow with the book. The open only reads them; their pages are checked after it,
// on the shadow copy, unless the book is marked for a check of every page.
const QStringList LateCheckedTables = {QStringLiteral("TBStatement"), QStringLiteral("TBTransaction")};

// Why a book does not open: the reason in the user's words when there is one (for the disk's, also
// the place, File or the file the engine names, and what to do), else the error's own text.
QString cannotOpenText(const std::exception &E, const QString &File)
{
    const QString reason = PlacedDatabaseFailureReason(E, File);
    return MsgCannotOpen.arg(reason.isEmpty() ? ExceptionText(E) : reason);
}

// What a look at a book's own file finds.
enum class FileState {
    Sound,   // SQLite reads every page it checked, and the book's tables are there
    Missing,
    Damaged, // no SQLite file, pages that fail SQLite's check, or the book's tables missing
    Unknown, // the look itself failed (the file cannot be read, is locked, ...): no sign of damage
};

// The damage test of a book, on a read-only connection, once what a killed writer left beside it
// (a hot journal, a write-ahead log) is applied: with AllPages every page is checked, else those of
// every table and index but the late-checked ones. Why: the reason when it is not Sound.
FileState examineBook(const QString &File, bool AllPages, QString &Why)
{
    if (!QFileInfo(File).isFile()) {
        Why = MsgFileMissing.arg(File);
        return FileState::Missing;
    }
    QByteArray head;
    qint64 size = 0;
    QString error;
    if (!readHead(File, head, size, error)) {
        Why = MsgCannotOpen.arg(error);
        return FileState::Unknown;
    }
    Why = MsgDamaged;
    if (headerResult(head, size) != BookCheck::Accepted)
        return FileState::Damaged;
    try {
        TDBConnect temp;
        openReadOnly(temp, File);
        QStringList checks;
        if (AllPages) {
            checks << QStringLiteral("PRAGMA quick_check");
        } else {
            jet::Statement tables = temp.GetConnection()->prepare(
                QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' UNION ALL SELECT 'sqlite_schema'"));
            while (tables.step()) {
                QString name = tables.columnText(0);
                if (!LateCheckedTables.contains(name, Qt::CaseInsensitive))
                    checks << QStringLiteral("PRAGMA quick_check('%1')").arg(name.replace(QLatin1Char('\''), QStringLiteral("''")));
            }
        }
        for (const QString &sql : std::as_const(checks)) {
            QString result;
            {
                jet::Statement check = temp.GetConnection()->prepare(sql);
                if (check.step())
                    result = check.columnText(0);
            }
            if (result != QLatin1String("ok")) {
                // A page the disk could not read says nothing of the book's content.
                if (const int disk = CheckFindingDiskErrno(result)) {
                    Why = MsgCannotOpen.arg(PlacedFailureReason(disk, File));
                    return FileState::Unknown;
                }
                if (CheckFindingLogCut(result)) {
                    Why = MsgCannotOpen.arg(jet::changedLogReason(File));
                    return FileState::Unknown;
                }
                Why = MsgDamaged + QLatin1Char(' ') + result;
                return FileState::Damaged;
            }
        }
        QStringList names;
        if (!TableExists(&temp, QStringLiteral("TbSystem"), &names)
            || !names.contains(QStringLiteral("TBStdTransObject"), Qt::CaseInsensitive)) {
            Why = MsgNotABook;
            return FileState::Damaged;
        }
    } catch (const jet::Error &e) {
        Why = cannotOpenText(e, File);
        return IsDamagedDatabaseError(e) ? FileState::Damaged : FileState::Unknown;
    } catch (const ELsError &e) {
        Why = MsgCannotOpen.arg(e.message);
        return FileState::Unknown;
    }
    Why.clear();
    return FileState::Sound;
}

// TBook::ReadBookVersion's text, read so that a failed read raises its error (the wrapper's query
// would only log it and give no version).
QString readVersionOf(TDBConnect &Connection)
{
    jet::Statement row = Connection.GetConnection()->prepare(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=0"));
    return row.step() && !row.columnIsNull(0) ? row.columnText(0).trimmed() : QString();
}

// The damage test of OpenBook: raises ELsError with the reason when the book is not sound.
void checkBookPages(const QString &File, bool AllPages)
{
    QString why;
    if (examineBook(File, AllPages, why) != FileState::Sound)
        throw ELsError(why);
}

void showHeldElsewhere(const QString &File)
{
    ShowErrorBox(MsgHeldElsewhere.arg(fileNameOnly(File), ProductTitle()), QStringLiteral("E_00003"), QString(),
                 MB_ICONERROR);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The lock by which this instance holds its open book.

struct TBook::BookLock
{
    explicit BookLock(const QString &Name) : mutex(Name) {}
    win::NamedMutex mutex;
};

QString TBook::BookLockName(const QString &FileName)
{
    const QFileInfo info(FileName);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1);
    return QStringLiteral("Larkspend4Book-") + QString::fromLatin1(hash.toHex());
}

bool TBook::IsBookOpenElsewhere(const QString &FileName)
{
    return win::NamedMutex::IsHeldByAnotherProcess(BookLockName(FileName));
}

bool TBook::TakeBookLock(const QString &Name)
{
    m_lock = std::make_unique<BookLock>(BookLockName(Name));
    if (m_lock->mutex.IsHeld())
        return true;
    m_lock.reset();
    // Without a runtime folder there is no lock to take; the book still opens.
    return !IsBookOpenElsewhere(Name);
}

void TBook::ReleaseBookLock() { m_lock.reset(); }

// ------------------------------------------------------------------------------------------------
// Life

TBookHooks &TBook::Hooks()
{
    static TBookHooks hooks;
    return hooks;
}

// The rights last given to the files made for the book, and each file as it was once given them.
struct TBook::FollowedRights
{
    struct Given
    {
        dev_t Device = 0;
        ino_t Inode = 0;
        qint64 ChangedNs = 0;
        bool operator==(const Given &) const = default;
    };
    QString Book;
    win::TBookRights Rights;
    QHash<QString, Given> Files;
};

namespace {

// The file under Name itself (never what a link leads to); false when nothing is there.
bool givenStamp(const QString &Name, dev_t &Device, ino_t &Inode, qint64 &ChangedNs)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(Name).constData(), &st) != 0)
        return false;
    Device = st.st_dev;
    Inode = st.st_ino;
    ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

} // namespace

TBook::TBook(TDBConnect *Connection)
    : TemplateFileName((Settings ? Settings->GetDataPath() : QString()) + QStringLiteral("blank4")),
      Connection(Connection), BondCalc(std::make_unique<TBondCalc>()), BusiSetting(TheBusiSetting)
{
    // The entities of the store tell the dictionaries and the balance cache of their changes through
    // links that only the model can fill; they forward to whatever book is open.
    InstallDicAdapters();
    // The schema steps of an open and the fee recomputation after them.
    InstallSchemaSteps();
    InstallReminderLinks(); // the reminder engine follows plan changes and book opens
    InstallClipBoardLinks(); // a closed book leaves nothing to paste
    if (!Hooks().FreeBookObjects)
        Hooks().FreeBookObjects = [] {
            FreeBookReminder();
            FreeBookClipBoard();
        };
    if (!Hooks().EnsureDefaultBudget)
        Hooks().EnsureDefaultBudget = EnsureDefaultBudget;
    // A book below 4.5 is compacted before its schema steps.
    if (!Hooks().CompactOldBook)
        Hooks().CompactOldBook = [](TBook &Book) { Book.CompactBook(Book.FileName, QString()); };
    // The hook outlives the book object on the connection (another book object may take the
    // connection over meanwhile): it does nothing once this one is gone.
    m_followed = std::make_shared<FollowedRights>();
    if (Connection && Connection->GetConnection())
        Connection->GetConnection()->setBeforeCommit([this, alive = std::weak_ptr<FollowedRights>(m_followed)] {
            if (alive.lock())
                FollowBookRights();
        });
}

TBook::~TBook()
{
    CloseBook();
    if (Hooks().FreeBookObjects)
        Hooks().FreeBookObjects();
    delete PriceMemory;
    PriceMemory = nullptr;
    SetDicBusiSetting(nullptr);
    SetAcctObjBalanceSetting(nullptr);
    delete TheBusiSetting;
    TheBusiSetting = nullptr;
    BusiSetting = nullptr;
}

void TBook::FollowBookRights()
{
    if (FileName.isEmpty() || !IsOpen())
        return;
    // Read through a path descriptor: nothing of the book is opened or closed (its locks stay).
    const win::TBookRights rights = win::TBookRights::OfFile(FileName);
    if (!rights.IsBook())
        return;
    FollowedRights &followed = *m_followed;
    if (followed.Book != FileName)
        followed = FollowedRights{FileName, win::TBookRights(), {}};
    const bool same = rights == followed.Rights;
    for (const QString &file : {ShadowFileName, GetCheckMarkFileName(QString()), TReportSet::SettingsFileName(FileName)}) {
        FollowedRights::Given now;
        if (!givenStamp(file, now.Device, now.Inode, now.ChangedNs)) {
            followed.Files.remove(file);
            continue;
        }
        if (same && followed.Files.contains(file) && followed.Files.value(file) == now)
            continue;
        followed.Files.remove(file);
        if (!win::FollowBookRights(file, rights)) {
            TErrProcess::WriteLog(QStringLiteral("无法给账簿旁的文件 %1 设置账簿现在的访问权限：%2").arg(file, FileErrorReason(errno)));
            continue;
        }
        if (givenStamp(file, now.Device, now.Inode, now.ChangedNs))
            followed.Files.insert(file, now);
    }
    followed.Rights = rights;
}

bool TBook::IsOpen() const { return Connection && Connection->IsConnected(); }

void TBook::CheckOpen() const
{
    if (!IsOpen())
        throw ELsError(MsgNotOpen);
}

void TBook::CheckFileExists(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        throw ELsError(MsgFileMissing.arg(FileName));
}

void TBook::SetFileName(const QString &Name)
{
    if (!Name.isEmpty())
        FileName = Name;
    ShadowFileName = GetShadowFileName(QString());
}

QString TBook::GetShadowFileName(const QString &Name) const
{
    const QString book = Name.isEmpty() ? FileName : Name;
    if (book.isEmpty())
        return QString();
    return AddBackslash(QFileInfo(book).path()) + QStringLiteral("~$") + ExtractFileTitle(book);
}

QString TBook::ReadBookVersion(TDBConnect *Connection)
{
    TBaseQuery query;
    query.SetConnection(Connection);
    QString value;
    query.GetSQLValue(SqlFormat("select * from TBSystem where ID=%d", 0), QStringLiteral("SysValue"), value);
    return value.trimmed();
}

void TBook::CloseConnection()
{
    FinishShadowCopy(false);
    if (Connection && Connection->IsConnected())
        Connection->Close();
}

void TBook::ReopenConnection()
{
    if (!Connection || Connection->IsConnected() || !QFileInfo(Connection->GetDatabase()).isFile())
        return;
    Connection->Open();
    MarkBookChanged();
}

// ------------------------------------------------------------------------------------------------
// The check before an open

int TBook::CanOpenBook(const QString &Name, QString &Hash)
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("CanOpenBook"), 0, guard);
    Hash.clear();
    m_pendingDigest = {};
    if (refusePathTooLong(Name))
        return BookCheck::PathTooLong;

    if (IsBookOpenElsewhere(Name)) {
        showHeldElsewhere(Name);
        return BookCheck::HeldElsewhere;
    }
    if (Settings && !Settings->AdoAvailable())
        return BookCheck::Unreadable;
    if (!QFileInfo(Name).isFile()) {
        ShowErrorBox(MsgMissing.arg(Name), QStringLiteral("E_01308"), QString(), MB_ICONERROR);
        return BookCheck::Missing;
    }
    if (isReadOnlyFile(Name) || isReadOnlyFolder(Name)) {
        const QString fileSystem = readOnlyFileSystemReason(Name);
        ShowErrorBox(fileSystem.isEmpty() ? MsgReadOnly : MsgCannotOpen.arg(fileSystem + QStringLiteral("！")),
                     QStringLiteral("E_01309"), QString(), MB_ICONERROR);
        return BookCheck::ReadOnly;
    }
    if (QFileInfo(Name).suffix().compare(QLatin1String("ls4k"), Qt::CaseInsensitive) == 0) {
        ShowErrorBox(MsgBackupFile, QStringLiteral("E_01310"), QString(), MB_ICONERROR);
        return BookCheck::BackupFile;
    }
    // The check keeps nothing new beside the file, accepted or not: what its look made (the log of a
    // book whose header says it has one) would stand beside a book whose open then fails as if it
    // had been there before.
    const TNewSidecars sidecars(Name);
    int result = BookCheck::OpenFailed;
    try {
        result = CheckBookFile(Name, Name, Hash);
    } catch (...) {
        sidecars.RemoveCreated();
        throw;
    }
    sidecars.RemoveCreated();
    return result;
}

int TBook::CheckBookFile(const QString &File, const QString &DisplayPath, QString &Hash)
{
    QByteArray head;
    qint64 size = 0;
    QString error;
    int unread = 0;
    if (!readHead(File, head, size, error, &unread)) {
        ShowErrorBox(MsgCannotOpen.arg(error), QStringLiteral("E_01318"), QString(), MB_ICONERROR);
        // A disk that cannot read the file is said once: the open would only meet it again, and a
        // book that cannot be read is never one to recover.
        return unread == EIO ? BookCheck::NotOpened : BookCheck::Unreadable;
    }
    switch (headerResult(head, size)) {
    case BookCheck::Damaged:
        ShowErrorBox(MsgDamaged, QStringLiteral("E_01311"), QString(), MB_ICONERROR);
        return BookCheck::Damaged;
    case BookCheck::OldFormat:
        ShowErrorBox(MsgOldFormat, QStringLiteral("E_01312"), QString(), MB_ICONERROR);
        return BookCheck::OldFormat;
    default:
        break;
    }
    if (!QFileInfo(GetDBProgramPath() + QStringLiteral("ls.mdw")).isFile()) {
        ShowErrorBox(MsgNoWorkgroup, QStringLiteral("E_01313"), QString(), MB_ICONERROR);
        return BookCheck::NoWorkgroup;
    }

    TDBConnect temp;
    QStringList names;
    QString version;
    // Every read of the check may fail (a broken disk): the reason is said, never "no book" or "no
    // version" for a page that could not be read.
    try {
        openReadOnly(temp, File);
        TableExists(&temp, QStringLiteral("TbSystem"), &names);
        if (names.contains(QStringLiteral("TbSystem"), Qt::CaseInsensitive))
            version = readVersionOf(temp);
    } catch (const jet::Error &e) {
        ShowErrorBox(cannotOpenText(e, File), QStringLiteral("E_01314"), QString(), MB_ICONERROR);
        // Only damage is for the recovery; any other refusal the engine gives is the file's state now.
        const bool damage = !dynamic_cast<const jet::EOleException *>(&e) || IsDamagedDatabaseError(e);
        return damage ? BookCheck::OpenFailed : BookCheck::NotOpened;
    } catch (const ELsError &e) {
        ShowErrorBox(MsgCannotOpen.arg(e.message), QStringLiteral("E_01314"), QString(), MB_ICONERROR);
        return BookCheck::OpenFailed;
    }
    if (!names.contains(QStringLiteral("TbSystem"), Qt::CaseInsensitive)
        || !names.contains(QStringLiteral("TBStdTransObject"), Qt::CaseInsensitive)) {
        ShowErrorBox(MsgNotABook, QStringLiteral("E_01315"), QString(), MB_ICONERROR);
        return BookCheck::NotABook;
    }
    if (version.isEmpty()) {
        ShowErrorBox(MsgNoVersion, QStringLiteral("E_01316"), QString(), MB_ICONERROR);
        return BookCheck::BadVersion;
    }
    if (version.at(0) < QLatin1Char('4')) {
        ShowErrorBox(MsgOldVersion.arg(version), QStringLiteral("E_01317"), QString(), MB_ICONERROR);
        return BookCheck::BadVersion;
    }

    QString stored;
    {
        TBusiSetting setting;
        setting.Query->SetConnection(&temp);
        setting.GetPasswordHash(stored);
    }
    stored = stored.trimmed();
    temp.Close();
    if (stored.isEmpty())
        return BookCheck::Accepted;
    if (!m_askPassword) {
        Hash = stored;
        return BookCheck::Accepted;
    }
    return AskPassword(File, DisplayPath, stored, Hash);
}

int TBook::CanOpenBookUnasked(const QString &Name, QString &Hash)
{
    m_askPassword = false;
    const int result = CanOpenBook(Name, Hash);
    m_askPassword = true;
    return result;
}

int TBook::AskPassword(const QString &File, const QString &DisplayPath, const QString &Stored, QString &Hash)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString typed;
        if (InputBookPassword(typed, 0, fileNameOnly(DisplayPath)) != 1)
            return BookCheck::PasswordCancelled;
        if (!CheckBookPassword(typed, Stored))
            continue;
        Hash = Stored;
        // A digest of the old, unsalted form is replaced once the book has opened.
        if (NeedsNewPasswordDigest(Stored)) {
            try {
                m_pendingDigest = {File, Stored, EncodeBookPassword(typed)};
            } catch (const ELsError &e) {
                TErrProcess::WriteExceptionLog(e, QStringLiteral("EncodeBookPassword"));
            }
        }
        return BookCheck::Accepted;
    }
    ShowMsgBox(MsgWrongPassword.arg(DisplayPath), QString(), MB_ICONWARNING);
    return BookCheck::WrongPassword;
}

// ------------------------------------------------------------------------------------------------
// Opening and closing

int TBook::OpenBook(const QString &Name, const QString &Hash)
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("OpenBook"), 0, guard);
    TBookHooks &hooks = Hooks();

    // A book that another instance has open, or whose path is too long, is refused before anything
    // of the open book changes.
    if (refusePathTooLong(Name))
        return -1;
    if (IsBookOpenElsewhere(Name)) {
        showHeldElsewhere(Name);
        return -1;
    }
    if (IsOpen() || m_lock)
        CloseBook();
    m_shadowCopy.Finish(true);
    DataChangeCount = 1;
    SetFileName(Name);
    if (!TakeBookLock(Name)) {
        showHeldElsewhere(Name);
        return -1;
    }
    // What killed runs of the program left, as its ledger of work files knows them: beside this
    // book, in the backup folder (a backup killed on the way out leaves a whole copy of the book
    // there), wherever an export was killed; and beside the book what another member's writer left.
    RemoveLeftoversOfKilledRuns(Name);
    const TNewSidecars sidecars(Name);

    // What the open writes of its own accord (and the plans that fell due) waits for no sync of a
    // book just copied in, which begins once they are written: the user's first save waits for it
    // (jet::UnconfirmedWrites).
    const jet::UnconfirmedWrites ownWrites(*Connection->GetConnection());
    try {
        // Nothing is written to a file that is not a sound book: it goes to the recovery as it is.
        // Its pages are checked here only when the check after the last open did not pass (or did
        // not finish); otherwise that check runs after this open, with the shadow copy.
        const QString mark = GetCheckMarkFileName(Name);
        const bool checkPages = QFileInfo::exists(mark);
        if (checkPages)
            TErrProcess::WriteLog(QStringLiteral("账簿上次打开后的检查未完成或未通过，打开前检查账簿：%1").arg(Name));
        checkBookPages(Name, checkPages);

        Connection->SetDatabase(Name);
        // The shared database is attached by SetLinkDB below, not by the open: whatever is wrong
        // with it must not look like a damaged book.
        jet::Connection *jet = Connection->GetConnection();
        const auto attached = jet->attachments();
        for (const auto &[alias, file] : attached)
            jet->detach(alias);
        Connection->Open();
        CurrentConnection = Connection;

        if (!TheBusiSetting)
            TheBusiSetting = new TBusiSetting();
        BusiSetting = TheBusiSetting;
        SetDicBusiSetting(BusiSetting);
        SetAcctObjBalanceSetting(BusiSetting);
        BusiSetting->Load();
        // A caller that skipped the check, or holds a digest that is not this book's, gets no book
        // that has a password without the password.
        {
            QString stored;
            BusiSetting->GetPasswordHash(stored);
            stored = stored.trimmed();
            QString accepted;
            if (!stored.isEmpty() && Hash.trimmed() != stored
                && AskPassword(Name, Name, stored, accepted) != BookCheck::Accepted) {
                CloseBook();
                sidecars.RemoveCreated(); // a refused book keeps nothing new beside it
                return -1;
            }
        }
        // Online-banking passwords an old book keeps in the clear leave it before any copy is taken.
        MoveAcctPasswordsOutOfBook(Connection);
        if (hooks.ResetReminders)
            hooks.ResetReminders();
        Version = ReadBookVersion(Connection);

        // The shared database is no part of the book: a failure here is no reason to restore it.
        int link = -1;
        QString linkReason;
        QString linkWhy; // why the user's own copy could not be made, or is read-only
        try {
            link = SetLinkDB(&linkWhy);
        } catch (const std::exception &e) {
            TErrProcess::WriteExceptionLog(e, QStringLiteral("SetLinkDB")); // the error names the file
            linkReason = PlacedDatabaseFailureReason(e);
            if (DiskFailureErrno(e) == 0 && !dynamic_cast<const jet::EBesideFile *>(&e))
                linkReason.clear(); // not the disk's: the message alone
        }
        if (link != 0) {
            // Why the user's own copy could not be made or attached (a full or read-only home).
            if (linkReason.isEmpty())
                linkReason = linkWhy;
            if (link == -2)
                ShowErrorBox(linkWhy.isEmpty() ? MsgLinkReadOnly : MsgLinkCannotOpen.arg(linkWhy),
                             QStringLiteral("E_01302"), QString(), MB_ICONERROR);
            else
                ShowErrorBox(WithReason(MsgLinkFailed, linkReason), QStringLiteral("E_01303"), QString(), MB_ICONERROR);
            CloseBook();
            sidecars.RemoveCreated(); // a refused book keeps nothing new beside it
            return -1;
        }
        FileName = Name;

        bool ok = false;
        const double number = Version.toDouble(&ok);
        if (!ok)
            throw ELsError(QStringLiteral("'%1' is not a valid floating point value").arg(Version));
        if (number < 4.5 && hooks.CompactOldBook)
            hooks.CompactOldBook(*this);
        bool recalcTradeFees = false;
        if (hooks.RunSchemaSteps)
            hooks.RunSchemaSteps(*this, recalcTradeFees);
        // The book of this run from here on; the one of the next start only once nothing refused it
        // (stored below, at the end of the open).
        if (Settings)
            Settings->SetBookToOpen(FileName);

        if (!PriceMemory)
            PriceMemory = new TPriceMemory();
        BondCalc->Invalidate();
        PriceMemory->SyncSecuPrices();
        PriceMemory->Load();
        // The book's default budget is written before the first window's reads begin: they are
        // taken only while the book is as it was when they started.
        if (BusiSetting->GetCurrBudgetID() < 1 && hooks.EnsureDefaultBudget)
            hooks.EnsureDefaultBudget();
        // The balance cache is loaded first: where the book's checkpoint of the lines' sums is to be
        // made again, this load makes it, and the first window's reads then take it instead of
        // reading every line beside the load.
        InitAcctObjBalance();
        if (hooks.StartFirstWindowReads) {
            try {
                hooks.StartFirstWindowReads();
            } catch (const std::exception &e) {
                TErrProcess::WriteExceptionLog(e, QStringLiteral("StartFirstWindowReads ") + Name);
            }
        }
        RebuildDicTables();
        if (recalcTradeFees && hooks.RecalcStockTradeFees)
            hooks.RecalcStockTradeFees(*this);

        // The digest of the book as it is stored, the old form replaced by the new one.
        QString stored;
        BusiSetting->GetPasswordHash(stored);
        stored = stored.trimmed();
        if (!stored.isEmpty() && stored == m_pendingDigest.Old && !m_pendingDigest.New.isEmpty()
            && BookLockName(m_pendingDigest.File) == BookLockName(Name)) {
            BusiSetting->SetPasswordHash(m_pendingDigest.New);
            BusiSetting->GetPasswordHash(stored);
            stored = stored.trimmed();
        }
        m_pendingDigest = {};
        // The book holds the digest the book stores: the caller's digest or the one just asked for
        // (or its replacement).
        PasswordHash = stored;

        // The book to open at the next start, now that nothing refused it; a registry that refuses
        // it does not damage the book.
        if (Settings) {
            try {
                Settings->SetDefaultDB(FileName);
            } catch (const ELsError &e) {
                TErrProcess::WriteExceptionLog(e, QStringLiteral("DefaultDB"));
            }
        }
        // The shadow copy of the state the open leaves, and the check of its pages, after the
        // first window: the copy's own connection holds that state from here on.
        m_shadowCopy.Start(FileName, ShadowFileName, GetCheckMarkFileName(QString()));
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("OpenBook ") + Name);
        CloseBook();
        // The upgrade said why it did not run; the book is sound as it was.
        if (dynamic_cast<const EUpgradeBackupRefused *>(&e)) {
            FileName.clear();
            sidecars.RemoveCreated();
            return -1;
        }
        const int recovered = RecoverBook(Name, ExceptionText(e), PlacedDatabaseFailureReason(e, Name));
        if (recovered != 0)
            sidecars.RemoveCreated(); // a refused book keeps nothing new beside it
        return recovered;
    }
    // Work on the open book rather than part of opening it: its failure is no reason to restore.
    if (hooks.RunAutoPlans) {
        try {
            hooks.RunAutoPlans();
        } catch (const std::exception &e) {
            TErrProcess::WriteExceptionLog(e, QStringLiteral("RunAutoPlans ") + Name);
        }
    }
    return 0;
}

void TBook::CloseBook()
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("CloseBook"), 0, guard);
    balancelines::DropBalancePrefetch();
    // A copy that has not ended leaves the previous shadow copy and the check mark.
    FinishShadowCopy(true);
    CloseConnection();
    PasswordHash.clear();
    ForgetHeldAcctPasswords();
    FreeDicTables();
    if (PriceMemory)
        PriceMemory->Clear();
    FreeAcctObjBalance();
    if (Hooks().ClearClipBoard)
        Hooks().ClearClipBoard();
    ReleaseBookLock();
}

int TBook::RecoverBook(const QString &Name, const QString &Why, const QString &Disk)
{
    SetFileName(Name);
    // A restored copy that does not open either is not restored again.
    if (m_recovering) {
        FileName.clear();
        ShowMsgBox(MsgNoRecovery, QString(), MB_ICONWARNING);
        return -1;
    }
    // Only a book that SQLite itself finds damaged (or that is gone) is ever replaced: a sound book
    // whose open failed for another reason keeps every change it holds, and so does one that could
    // not be looked at.
    QString damage;
    const FileState state = examineBook(Name, true, damage);
    if (state == FileState::Sound || state == FileState::Unknown) {
        TErrProcess::WriteLog(QStringLiteral("账簿未损坏，不从影子副本恢复：%1：%2").arg(Name, state == FileState::Sound ? Why : damage));
        FileName.clear();
        const QString sound = MsgCannotOpen.arg(Disk.isEmpty() ? Why : Disk);
        ShowErrorBox(state == FileState::Sound ? sound : damage, QStringLiteral("E_01314"),
                     QString(), MB_ICONERROR);
        return -1;
    }
    if (!QFileInfo(ShadowFileName).isFile()) {
        FileName.clear();
        ShowMsgBox(MsgNoRecovery, QString(), MB_ICONWARNING);
        return -1;
    }
    // A copy that someone who may not write the book now may have written is never the book.
    if (const QString untrusted = TShadowCopy::Untrusted(Name, ShadowFileName); !untrusted.isEmpty()) {
        TErrProcess::WriteLog(untrusted);
        FileName.clear();
        ShowMsgBox(untrusted + QStringLiteral("。\r\n") + MsgNoRecovery.trimmed(), QString(), MB_ICONWARNING);
        return -1;
    }
    if (!AskYesNo(MsgRecoverQuestion)) {
        FileName.clear();
        return -1;
    }

    // The copy is checked like any book, its password first of all, before anything is moved.
    const QString shadow = ShadowFileName;
    QString hash;
    m_pendingDigest = {};
    const int check = CheckBookFile(shadow, Name, hash);
    removeSidecars(shadow);
    if (check != BookCheck::Accepted) {
        FileName.clear();
        return -1;
    }
    if (!m_pendingDigest.New.isEmpty())
        m_pendingDigest.File = Name;

    // The copy is written beside the book before anything is moved: a copy that cannot be made (a
    // full disk, a folder that takes no new file) leaves the book where and as it was. The shadow
    // copy itself stays until the restored book has made a new one.
    int failure = 0;
    QString failedFile = Name; // the file whose disk failed the copy
    std::unique_ptr<jet::WorkFile> workHold = makeRestoreWork(Name, failure);
    // Written only through the file made here, whatever another user put under its name meanwhile.
    bool copied = false;
    if (workHold) {
        try {
            workHold->copyBytesFrom(shadow);
            copied = workHold->sync();
            if (!copied)
                failure = errno;
        } catch (const jet::EFileError &e) {
            TErrProcess::WriteLog(e.message());
            failure = e.systemErrno();
            if (!e.file().isEmpty())
                failedFile = e.file();
        } catch (const jet::Error &e) {
            TErrProcess::WriteLog(e.message());
        }
    }
    if (!copied) {
        if (workHold)
            workHold->remove();
        ShowErrorBox(WithReason(MsgCannotRestore.arg(Name), refusedCopyReason(failure, failedFile)), QString(), QString(), MB_ICONERROR);
        FileName.clear();
        return -1;
    }
    // The restored book keeps the access rights of the book it replaces (a work file starts
    // private); the writer may always write it, or it would not open.
    workHold->takeRightsOf(QFileInfo::exists(Name) ? Name : shadow);
    const auto cannotMoveAside = [&] {
        workHold->remove();
        ShowErrorBox(MsgCannotMoveAside.arg(Name), QString(), QString(), MB_ICONERROR);
        FileName.clear();
        return -1;
    };

    // The damaged book is kept for repair, with its write-ahead log and its rollback journal: a log
    // or journal left under the book's name would be applied to the restored copy. The book gets
    // its second name as a link first and the copy then replaces it in one step, so that a kill at
    // any moment leaves a book under its own name: the damaged one (offered for recovery again at
    // the next open) or the copy. Only where the file system has no links is it renamed aside.
    QString aside;
    bool linked = false;
    QStringList movedJournals;
    const auto putBack = [&] {
        for (const QString &suffix : std::as_const(movedJournals))
            renameFile(aside + suffix, Name + suffix);
        if (linked)
            QFile::remove(aside);
        else if (!aside.isEmpty())
            renameFile(aside, Name);
    };
    if (QFileInfo::exists(Name)) {
        aside = asideName(Name);
        linked = ::link(QFile::encodeName(Name).constData(), QFile::encodeName(aside).constData()) == 0;
        if (!linked && !renameFile(Name, aside))
            return cannotMoveAside();
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-journal")}) {
            if (!QFileInfo::exists(Name + suffix))
                continue;
            if (!renameFile(Name + suffix, aside + suffix)) {
                putBack();
                return cannotMoveAside();
            }
            movedJournals << suffix;
        }
        const QString shm = Name + QStringLiteral("-shm");
        if (QFileInfo::exists(shm) && !renameFile(shm, aside + QStringLiteral("-shm")))
            QFile::remove(shm);
    }
    bool renamed = false;
    QString reason;
    try {
        workHold->renameOver(Name);
        renamed = true;
    } catch (const jet::Error &e) {
        TErrProcess::WriteLog(e.message());
        reason = PlacedDatabaseFailureReason(e, Name);
    }
    if (!renamed) {
        // Everything goes back to where it was.
        putBack();
        workHold->remove();
        ShowErrorBox(WithReason(MsgCannotRestore.arg(Name), reason), QString(), QString(), MB_ICONERROR);
        FileName.clear();
        return -1;
    }

    workHold->release(); // it is the book now: the open's own locks must not meet the hold
    m_recovering = true;
    const int result = OpenBook(Name, hash);
    m_recovering = false;
    if (result == 0 && !aside.isEmpty())
        ShowMsgBox(MsgRestored.arg(aside), QString(), MB_ICONINFORMATION);
    return result;
}

int TBook::SetLinkDB(QString *Why)
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("SetLinkDB"), 0, guard);
    // The user's own copy of the shared database (begun from the installation's on first use): one
    // installation serves several users, and its own copy is only read.
    QString failure;
    const QString link = Settings ? Settings->GetLinkDBFile(&failure) : LinkFileName;
    if (Why)
        *Why = failure;
    CheckFileExists(FileName);
    CheckFileExists(link);
    if (isReadOnlyFile(link)) {
        if (Why)
            *Why = readOnlyFileSystemReason(link);
        CloseConnection();
        return -2;
    }
    // Every other database attached to the book goes; the shared one is attached (and attached again
    // at every later open of the connection).
    jet::Connection *connection = Connection->GetConnection();
    const auto attached = connection->attachments();
    for (const auto &[alias, file] : attached)
        connection->detach(alias);
    connection->attach(link, LinkAlias);
    return 0;
}

// ------------------------------------------------------------------------------------------------
// The shadow copy

bool TBook::CreateTempBook()
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("CreateTempBook"), 0, guard);
    m_shadowCopy.Finish(true);
    ShadowFileName = GetShadowFileName(QString());
    if (!IsOpen() || ShadowFileName.isEmpty())
        return false;
    removeSidecars(ShadowFileName);
    // A consistent copy of the book in use (a plain file copy could miss the write-ahead log).
    return TShadowCopy::Make(FileName, ShadowFileName, GetCheckMarkFileName(QString())) == TShadowCopyState::Done;
}

QString TBook::GetCheckMarkFileName(const QString &Name) const
{
    const QString shadow = GetShadowFileName(Name);
    return shadow.isEmpty() ? QString() : shadow + QStringLiteral(".unchecked");
}

TShadowCopyState TBook::FinishShadowCopy(bool Cancel)
{
    // The copy's thread may be copying and checking the whole book, or, even when cancelled, in the
    // sync of a step of its copy: on a slow disk seconds, which the window waits through showing it.
    if (m_shadowCopy.State() == TShadowCopyState::Running)
        jet::RunShowingWait(jet::DiskWaitKind::Flush, [this, Cancel] { m_shadowCopy.Finish(Cancel); });
    return m_shadowCopy.Finish(Cancel);
}

bool TBook::DeleteTempBook()
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("DeleteTempBook"), 0, guard);
    m_shadowCopy.Finish(true);
    if (ShadowFileName.isEmpty() || !QFileInfo::exists(ShadowFileName))
        return true;
    removeSidecars(ShadowFileName);
    return QFile::remove(ShadowFileName);
}

// ------------------------------------------------------------------------------------------------
// Password

QString TBook::EncodePassword(const QString &Password) { return EncodeBookPassword(Password); }

bool TBook::CheckPassword(const QString &Password) const { return CheckBookPassword(Password, PasswordHash); }

bool TBook::SetPassword(const QString &NewPassword)
{
    CheckOpen();
    const QString digest = EncodePassword(NewPassword);
    BusiSetting->SetPasswordHash(digest);
    QString stored;
    BusiSetting->GetPasswordHash(stored);
    if (stored.trimmed() != digest)
        return false;
    PasswordHash = digest;
    return true;
}

// ------------------------------------------------------------------------------------------------
// Pages that were open

int TBook::LoadHistory(QList<THistoryItem> &List)
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("LoadHistory"), 0, guard);
    CheckOpen();
    List.clear();
    TBaseQuery query;
    query.SetConnection(Connection);
    if (!query.OpenSQL(QStringLiteral("select * from TbHistory")))
        return 0;
    for (query.First(); !query.Eof(); query.Next())
        List.append({query.FieldByName("ClassName")->AsString(), query.FieldByName("InnerNumber")->AsInteger()});
    query.Close();
    return int(List.size());
}

void TBook::SaveHistory(const QList<THistoryItem> &List)
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("SaveHistory"), 0, guard);
    CheckOpen();
    TBaseQuery query;
    query.SetConnection(Connection);
    TSaveUnit unit(&query);
    if (!unit.Started() || !query.ExecSQL(QStringLiteral("delete from TbHistory")))
        return;
    for (const THistoryItem &item : List)
        if (!query.ExecSQL(SqlFormat("insert into TbHistory (ClassName, InnerNumber) values (\"%s\", %d)",
                                     qUtf8Printable(EscapeQuotes(SafeCopy(item.ClassName, 1, 50))),
                                     item.InnerNumber)))
            return;
    unit.Commit();
}
