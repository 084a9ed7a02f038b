#include "BusinessUT.h"

#include "JetBesideFiles.h"
#include "JetConnection.h"
#include "JetError.h"
#include "LockHolder.h"
#include "WholeFile.h"

#include "tvUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cstdarg>
#include <mutex>

int DataChangeCount = 0;

void MarkBookChanged() { ++DataChangeCount; }

// ------------------------------------------------------------------------------------------------
// TLsQuery

TLsQuery::TLsQuery(jet::DataSet *ADOQuery) : TBaseQuery(ADOQuery) { SetConnection(CurrentConnection); }

// ------------------------------------------------------------------------------------------------
// TBaseObject

TBaseObject::TBaseObject() : OwnsQuery(true), Loaded(false), Query(new TLsQuery()) {}

TBaseObject::~TBaseObject()
{
    if (OwnsQuery)
        delete Query;
}

bool TBaseObject::Load(int) { throw EAbstractError(); }

bool TBaseObject::Save() { return true; }

void TBaseObject::Clear() { ID = 0; }

bool TBaseObject::Delete() { return false; }

// ------------------------------------------------------------------------------------------------
// TBaseListQ

TBaseListQ::TBaseListQ(TLsQuery *AQuery) : OwnsQuery(AQuery == nullptr), Query(AQuery ? AQuery : new TLsQuery())
{
    Query->SetConnection(CurrentConnection);
}

TBaseListQ::~TBaseListQ()
{
    if (OwnsQuery) {
        Query->Close();
        delete Query;
    }
}

// ------------------------------------------------------------------------------------------------
// TSaveUnit

TSaveUnit::TSaveUnit(TBaseQuery *Query) : m_connection(Query ? Query->GetConnection() : nullptr)
{
    if (!m_connection)
        return;
    try {
        m_connection->BeginTrans();
        m_started = true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("BeginTrans"));
    }
}

TSaveUnit::~TSaveUnit() { Rollback(); }

bool TSaveUnit::Commit()
{
    if (!m_started || m_done)
        return false;
    try {
        m_connection->CommitTrans();
        m_done = true;
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("CommitTrans"));
    }
    Rollback();
    return false;
}

void TSaveUnit::Rollback()
{
    if (!m_started || m_done)
        return;
    m_done = true;
    try {
        m_connection->RollbackTrans();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("RollbackTrans"));
    }
}

// ------------------------------------------------------------------------------------------------
// Helpers

namespace {

thread_local QString lastDiskFailure;
// The same reason with the folder of the refused file and what to do (PlacedDatabaseFailureReason).
thread_local QString lastPlacedDiskFailure;

// Whether the file system of the open book is mounted read-only.
bool bookFileSystemReadOnly()
{
    if (!CurrentConnection)
        return false;
    const QString book = CurrentConnection->GetDatabase();
    if (book.isEmpty())
        return false;
    return OnReadOnlyFileSystem(QFileInfo(book).absolutePath()) || OnReadOnlyFileSystem(book);
}

} // namespace

int DatabaseDiskErrno(int Code, int SystemErrno)
{
    switch (Code & 0xff) {
    case SQLITE_FULL:
        return ENOSPC;
    case SQLITE_READONLY:
        return EROFS;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // A file system that turned read-only, a quota or a full disk (a write SQLite does not count
        // as the database's own, the shared-memory file's) fails the call with its own errno, which
        // SQLite reports as a mere I/O error.
        if (SystemErrno == EROFS || SystemErrno == EDQUOT || SystemErrno == ENOSPC)
            return SystemErrno;
        // After the book's file system turned read-only, SQLite's read-write open of it falls back
        // to a read-only descriptor, whose write lock then fails with EBADF; and a sync of pages the
        // file system could no longer write (the book's own sync after the open) fails with EIO.
        if ((SystemErrno == EBADF || SystemErrno == EIO) && bookFileSystemReadOnly())
            return EROFS;
        if ((Code & 0xff) == SQLITE_IOERR)
            return EIO;
        // A file the held-file layer could not mark, on a full or broken disk, or one whose name
        // another program swapped for something else.
        return SystemErrno == ENOSPC || SystemErrno == EIO || SystemErrno == ESTALE ? SystemErrno : 0;
    default:
        return 0;
    }
}

namespace {

// The codes of the pages a check of a file's pages could not read, in its findings.
QList<int> unreadPageCodes(const QString &Finding)
{
    static const QRegularExpression code(QStringLiteral("error code=(\\d+)"));
    QList<int> codes;
    for (auto it = code.globalMatch(Finding); it.hasNext();)
        codes << it.next().captured(1).toInt();
    return codes;
}

} // namespace

int CheckFindingDiskErrno(const QString &Finding)
{
    for (const int found : unreadPageCodes(Finding)) {
        // A log cut short under the check is the book changed by another program, not the disk.
        if (found == SQLITE_IOERR_SHORT_READ)
            continue;
        if (const int disk = DatabaseDiskErrno(found, 0))
            return disk;
    }
    return 0;
}

bool CheckFindingLogCut(const QString &Finding) { return unreadPageCodes(Finding).contains(SQLITE_IOERR_SHORT_READ); }

QString DatabaseDiskReason(int Code, int SystemErrno) { return FileErrorReason(DatabaseDiskErrno(Code, SystemErrno)); }

int DiskFailureErrno(const std::exception &E)
{
    // A work file's rename says its own reason (also the one no errno has: the file was swapped).
    if (const auto *file = dynamic_cast<const jet::EFileError *>(&E))
        return file->systemErrno();
    // A planted file and a book cut short under the program say their own reasons.
    if (dynamic_cast<const jet::EBesideFile *>(&E) || dynamic_cast<const jet::EChangedBook *>(&E))
        return 0;
    const auto *db = dynamic_cast<const jet::EOleException *>(&E);
    return db ? DatabaseDiskErrno(db->code(), db->systemErrno()) : 0;
}

QString DiskFailureReason(const std::exception &E)
{
    // A file planted beside a database file: the refusal is its own reason.
    if (const auto *beside = dynamic_cast<const jet::EBesideFile *>(&E))
        return beside->message();
    // A book cut short under the program: the message names it and says what to do.
    if (const auto *changed = dynamic_cast<const jet::EChangedBook *>(&E))
        return changed->message();
    return FileErrorReason(DiskFailureErrno(E));
}

QString PlacedDatabaseFailureReason(const std::exception &E, const QString &File, TFailurePlace Place)
{
    const int disk = DiskFailureErrno(E);
    if (disk == 0 || dynamic_cast<const jet::EBesideFile *>(&E))
        return DatabaseFailureReason(E);
    const auto *db = dynamic_cast<const jet::EOleException *>(&E);
    return PlacedFailureReason(disk, db && !db->file().isEmpty() ? db->file() : File, Place);
}

QString DatabaseFailureReason(const std::exception &E)
{
    if (QString disk = DiskFailureReason(E); !disk.isEmpty())
        return disk;
    const auto *db = dynamic_cast<const jet::EOleException *>(&E);
    if (!db)
        return QString();
    switch (db->code() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return BookInUseReason(db->file());
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是账簿数据库");
    case SQLITE_CORRUPT:
        return QStringLiteral("账簿文件已损坏");
    case SQLITE_CANTOPEN:
        if (QString refused = RefusalReason(db->systemErrno()); !refused.isEmpty())
            return refused;
        return QStringLiteral("无法打开账簿文件");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问权限");
    default: // full, read-only and I/O errors are the disk's reasons above
        return QString();
    }
}

QString BookInUseReason(const QString &File)
{
    const QString inUse = QStringLiteral("账簿正在被其他程序或用户使用");
    if (File.isEmpty())
        return inUse;
    // The engine's locks are on the book, and in write-ahead-log mode on its shared-memory file.
    QStringList holders;
    for (const win::TLockHolder &holder : win::LockHolders({File, File + QStringLiteral("-shm")})) {
        QString who = QStringLiteral("进程号 %1").arg(holder.Pid);
        if (!holder.Program.isEmpty())
            who = QStringLiteral("程序 %1（%2）").arg(holder.Program, who);
        if (!holder.User.isEmpty())
            who = QStringLiteral("用户 %1 的").arg(holder.User) + who;
        holders << who;
    }
    return holders.isEmpty() ? inUse : inUse + QStringLiteral("：") + holders.join(QStringLiteral("、"));
}

bool IsDamagedDatabaseError(const std::exception &E)
{
    const auto *db = dynamic_cast<const jet::EOleException *>(&E);
    const int primary = db ? db->code() & 0xff : 0;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString LastDiskFailureReason() { return lastDiskFailure; }

void ClearLastDiskFailure()
{
    lastDiskFailure.clear();
    lastPlacedDiskFailure.clear();
}

namespace {

// The changed books said since the book was last opened.
struct ToldChangedBooks
{
    std::mutex mutex;
    QSet<QString> told;
    quint64 findings = 0; // every finding, said or not
};

ToldChangedBooks &toldChangedBooks()
{
    static ToldChangedBooks told;
    return told;
}

// A book cut short under the program is said to the user once per open of it, whatever read or
// write of it found that: a page whose read failed shows no rows and says nothing of its own. The
// box opens when the event loop next runs, never inside the read.
void tellChangedBookOnce(const std::exception &E)
{
    const auto *changed = dynamic_cast<const jet::EChangedBook *>(&E);
    if (!changed)
        return;
    ToldChangedBooks &told = toldChangedBooks();
    {
        std::lock_guard lock(told.mutex);
        ++told.findings;
        if (!QCoreApplication::instance() || told.told.contains(changed->message()))
            return;
        told.told.insert(changed->message());
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text = changed->message()] { ShowErrorBox(text); }, Qt::QueuedConnection);
}

// A log of the book that someone else wrote after its rights changed, kept with the user's own saves
// alone (jet::SetLogKeptSign): said in a box when the event loop next runs, never inside the read
// or write that found it.
[[maybe_unused]] const bool logKeptSaid = (jet::SetLogKeptSign([](const QString &text) {
                                               if (QCoreApplication *app = QCoreApplication::instance())
                                                   QMetaObject::invokeMethod(app, [text] { ShowMsgBox(text); }, Qt::QueuedConnection);
                                           }),
                                           true);

} // namespace

quint64 ChangedBookFindings()
{
    ToldChangedBooks &told = toldChangedBooks();
    std::lock_guard lock(told.mutex);
    return told.findings;
}

void ForgetToldChangedBooks()
{
    ToldChangedBooks &told = toldChangedBooks();
    std::lock_guard lock(told.mutex);
    told.told.clear();
}

void NoteDiskFailure(const std::exception &E)
{
    tellChangedBookOnce(E);
    if (const QString disk = DiskFailureReason(E); !disk.isEmpty()) {
        lastDiskFailure = disk;
        lastPlacedDiskFailure = PlacedDatabaseFailureReason(E, CurrentConnection ? CurrentConnection->GetDatabase() : QString());
        return;
    }
    // A book another program or user holds: who, while it still holds it.
    const auto *db = dynamic_cast<const jet::EOleException *>(&E);
    if (db && ((db->code() & 0xff) == SQLITE_BUSY || (db->code() & 0xff) == SQLITE_LOCKED)) {
        lastDiskFailure = BookInUseReason(db->file());
        lastPlacedDiskFailure = lastDiskFailure;
    }
}

namespace {

QString failureText(const QString &Message, const QString &Reason)
{
    const QString text = Reason.isEmpty() ? Message : Message + QLatin1Char('\n') + Reason;
    ClearLastDiskFailure();
    return text;
}

} // namespace

QString SaveFailureText(const QString &Message) { return failureText(Message, lastDiskFailure); }

QString PlacedSaveFailureText(const QString &Message)
{
    return failureText(Message, lastPlacedDiskFailure.isEmpty() ? lastDiskFailure : lastPlacedDiskFailure);
}

void LogEntityError(const std::exception &E, const QString &Details)
{
    NoteDiskFailure(E);
    if (const auto *db = dynamic_cast<const jet::Error *>(&E)) {
        TErrProcess::WriteExceptionLog(db->message(), db->className(), Details);
        return;
    }
    TErrProcess::WriteExceptionLog(E, Details);
}

QString SqlFormat(const char *Format, ...)
{
    va_list args;
    va_start(args, Format);
    const QString text = QString::vasprintf(Format, args);
    va_end(args);
    return text;
}

bool TextToInt(const QString &Text, int &Value)
{
    const QString t = Text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok)
        Value = v;
    return ok;
}
