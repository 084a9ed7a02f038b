#pragma once
// The open book (TBook): the check of a file before it is opened, opening with the recovery of a
// damaged book from its shadow copy, closing, the link to the shared public database, the book
// password as the book object holds it, the version text and the pages that were open.
//
// TBook belongs to the book store but lives in the finance model's library: an open loads the
// model's caches (latest prices, balances), so it needs both libraries.
//
// Files of one book F (a full path):
//   F                     the book, an SQLite file in WAL mode while it is open;
//   folder of F + "~$" + the name of F without extension
//                         its shadow copy: a consistent copy of the book taken after every successful
//                         open, from which a damaged book is restored;
//   folder of F + "~$" + the name of F without extension + ".unchecked"
//                         the check mark: the book's pages have not passed a check since it was
//                         last opened (TShadowCopy, ShadowCopy.h); the next open checks them first;
//   F + ".damaged-<yyyyMMdd-hhmmss>"
//                         a damaged book that a restore moved aside (with its "-wal", "-journal"
//                         and "-shm"), kept for repair;
//   lslink.mdb            the shared public database, attached to the book's connection as "lslink":
//                         the user's own copy (TSettings::GetLinkDBFile), begun from the installation's
//                         Data/"lslink.mdb", which is only read.
//
// The files made for a book (its shadow copy, the check mark, its report settings) give nobody more
// than the book gives: before each commit to the open book, a change of the book's rights since the
// last one reaches those of them that are this user's.
//
// One running instance of the program at a time holds a book: while a book is open its instance
// holds a lock named after the book's path (win::NamedMutex), which the other instances see through
// IsBookOpenElsewhere. It answers the question that the main windows ask each other about a book.
//
// A file is never written before it has passed the checks: CanOpenBook reads it through a read-only
// connection, and OpenBook checks it the same way before it opens it for writing; a file that fails
// goes to the recovery from the shadow copy untouched. The one write before the checks is SQLite's
// own: a hot rollback journal or a write-ahead log that a killed writer left (a kill in a save, or
// in the close that leaves WAL mode) is applied first, as only a connection that may write can,
// so that the checks see the last committed book. The recovery replaces only a book that SQLite
// then finds damaged (or that is gone), never a sound one, and never leaves a journal or log of the
// damaged file beside the copy it puts in place.
//
// The open checks the pages of every table but the two that grow with the book (transactions and
// their statement lines), which it only reads. Their check and the shadow copy do not hold up the
// first window: once the open has succeeded, a worker thread copies the state the open left, checks
// the copy page by page and only then puts it in place of the shadow copy (TShadowCopy). A late check that finds damage, or does
// not finish, leaves the previous shadow copy and the check mark; the next open then checks the
// pages before it uses the book, so that a damaged book still goes to the recovery. Closing the
// book (or the process) cancels a running copy; closing the connection for compaction or a backup
// waits for it.
//
// Work that later parts of the program do at fixed points of an open (compaction of an old book,
// the schema steps, the reminder engine, the default budget, the transaction clipboard) is reached
// through TBook::Hooks(); an empty hook is skipped.
//
// User interface thread only (the background shadow copy keeps to a thread and a connection of
// its own).
#include "BusinessUT.h"
#include "DBAccess.h"
#include "ShadowCopy.h"
#include "tvObject.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TBondCalc;
class TBook;

// Result codes of TBook::CanOpenBook. Every refusal shows its own message (none for AdoMissing) and
// leaves the file and the open book as they were.
namespace BookCheck {
inline constexpr int Accepted = 0;
inline constexpr int NotABook = 1;          // the book's tables are missing
inline constexpr int BadVersion = 2;        // no version, or a version below 4
inline constexpr int PasswordCancelled = 3; // the prompt was cancelled
inline constexpr int WrongPassword = 4;     // three wrong passwords
inline constexpr int Missing = -1;
inline constexpr int ReadOnly = -2;     // the file, or its folder, cannot be written (its message names a
                                        // read-only file system that holds the folder, when that is why)
inline constexpr int Damaged = -3;      // not an SQLite file, or 1024 bytes or less
inline constexpr int OldFormat = -4;    // an Access (Jet) book of an earlier version of the program
inline constexpr int BackupFile = -5;   // ".ls4k"
inline constexpr int Unreadable = -6;   // the engine is missing (AdoMissing) or the file cannot be read
inline constexpr int OpenFailed = -7;   // the database does not open
inline constexpr int NoWorkgroup = -8;  // the installation marker "ls.mdw" is missing
inline constexpr int HeldElsewhere = -9; // another running instance of the program has it open
inline constexpr int PathTooLong = -10;  // a path longer than the database can open (BookPathMaxBytes)
// The database does not open for a reason that is no damage: the book in use by another program or
// user, a file beside it that is not the user's, the disk's refusal. The open does not go on to the
// recovery, which mends only damage and would only say the same again.
inline constexpr int NotOpened = -11;
} // namespace BookCheck

// One page that was open when the book was last closed.
struct THistoryItem
{
    QString ClassName;
    int InnerNumber = 0; // the page's number, for instance an account ID

    bool operator==(const THistoryItem &) const = default;
};

// What later parts of the program do at fixed points of an open, a close and the end of the book
// object. Each member is empty until the part that does the work installs it; an empty one is
// skipped. An exception from a hook of an open ends the open in the recovery path, like any other
// failure of the open.
struct TBookHooks
{
    // Before the schema steps of a book below version 4.5: compacts the book (closing and reopening
    // the book's connection).
    std::function<void(TBook &Book)> CompactOldBook;
    // The schema steps in their order. Sets RecalcTradeFees when a step asks for the trading fees of
    // stock transactions to be recomputed once the caches are loaded.
    std::function<void(TBook &Book, bool &RecalcTradeFees)> RunSchemaSteps;
    // Once the book can be read, before its caches load: starts on worker threads the reads that
    // the first window will need (they read the state the book has now). An exception from it is
    // logged and the open goes on.
    std::function<void()> StartFirstWindowReads;
    // The reminder engine (made when missing) rebuilds its lists on the next request.
    std::function<void()> ResetReminders;
    // Recomputes the trading fees of stock transactions.
    std::function<void(TBook &Book)> RecalcStockTradeFees;
    // Makes the book's default budget; called when the book has no current budget.
    std::function<void()> EnsureDefaultBudget;
    // Once an open has succeeded (the shadow copy made): enters the automatic plans that have
    // fallen due. An exception from it is logged and the book stays open.
    std::function<void()> RunAutoPlans;
    // Empties the registers' transaction clipboard (when a book closes).
    std::function<void()> ClearClipBoard;
    // Frees the process-wide objects of later parts (reminder engine, clipboard) when the book
    // object is destroyed.
    std::function<void()> FreeBookObjects;
};

class TBook : public TtvObject
{
public:
    // No book is open. Connection is the process-wide connection (owned by the settings object).
    explicit TBook(TDBConnect *Connection);
    // Closes an open book and frees the process-wide latest-price cache, the book-settings object
    // and the objects of later parts (TBookHooks::FreeBookObjects).
    ~TBook() override;
    TBook(const TBook &) = delete;
    TBook &operator=(const TBook &) = delete;

    // Checks a file before it is opened and asks for its password (up to three tries). Result: one
    // of BookCheck. PasswordHash is the book's stored digest when its password was accepted (or it
    // has none: empty), and empty otherwise. Never writes to the file, but for applying what a killed
    // writer left (a hot journal, a write-ahead log).
    int CanOpenBook(const QString &FileName, QString &PasswordHash);
    // The same checks for a caller that asks for the password itself (the companion's lock): the
    // password is not asked, and PasswordHash is the book's stored digest (empty when it has none),
    // which OpenBook then takes without asking either.
    int CanOpenBookUnasked(const QString &FileName, QString &PasswordHash);
    // Opens the book. 0 when it is open and ready; -1 when not (every message already shown).
    // PasswordHash: what CanOpenBook returned (empty when the caller skipped the check). A book with
    // a password whose digest the caller does not hold asks for the password (three tries) and
    // stays closed when it is not given. The book object then holds the digest stored in the book
    // (GetPassword), after replacing one of the old form that was accepted.
    // Another instance's book is refused (E_00003) before anything changes. A shared database that
    // is read-only (E_01302, which names the read-only file system that holds it when that is why)
    // or cannot be attached (E_01303) leaves the book closed. A book that
    // fails its checks or whose open fails otherwise goes to the recovery from the shadow copy when
    // SQLite finds its file damaged (or it is gone): after the user agrees and the copy has passed
    // the checks (its password included), the damaged file is moved aside with its journals (never
    // deleted), the copy is put in its place and opened. A sound file whose open failed stays as it
    // is: "不能打开账簿：" and the reason (E_01314).
    int OpenBook(const QString &FileName, const QString &PasswordHash);
    // Safe when nothing is open.
    void CloseBook();
    bool IsOpen() const;

    QString GetVersion() const { return Version; }
    // The stored digest of the open book's password; empty for none.
    QString GetPassword() const { return PasswordHash; }
    // Stores a new password (empty: none) in the open book. False when the book could not be
    // written; the old password then stays. Raises ELsError when no book is open.
    bool SetPassword(const QString &NewPassword);
    // True when Password is the open book's password; false when the book has none.
    bool CheckPassword(const QString &Password) const;
    // The digest to store for Password (EncodeBookPassword): empty for an empty password.
    static QString EncodePassword(const QString &Password);

    // Attaches the shared public database (detaching every other attached one). 0, or -2 when
    // "lslink.mdb" is read-only (the connection is then closed). Raises when the book or
    // "lslink.mdb" is missing or cannot be attached. Why, when given, gets the reason the user's own
    // copy could not be made (a full or read-only home), when that is why; with -2, the read-only
    // file system that holds the copy, when that is why it is read-only.
    int SetLinkDB(QString *Why = nullptr);

    // The shadow copy's name of FileName, or of the book's FileName when the argument is empty.
    QString GetShadowFileName(const QString &FileName) const;
    // The check mark's name of FileName, or of the book's FileName when the argument is empty.
    QString GetCheckMarkFileName(const QString &FileName) const;
    // Makes the shadow copy of the open book on this thread (a consistent copy that replaces the
    // previous one only once it is complete and has passed its check). A background copy still
    // running is cancelled first. False when it could not be made or failed its check.
    bool CreateTempBook();
    // Deletes the shadow copy (cancelling a background copy first); true when there was none.
    bool DeleteTempBook();
    // Waits for the background copy that the last open started (cancelling it when Cancel) and
    // returns its outcome; at once when none runs. On the window's thread the window shows the wait.
    TShadowCopyState FinishShadowCopy(bool Cancel = false);
    // The processor time of the background copy that the last open started, in seconds, once it
    // has ended (TShadowCopy::CpuSeconds); -1 before.
    double ShadowCopyCpuSeconds() const { return m_shadowCopy.CpuSeconds(); }

    // The pages saved in the open book, in the order they were saved; returns their count.
    int LoadHistory(QList<THistoryItem> &List);
    // Replaces the saved pages by List (all or nothing).
    void SaveHistory(const QList<THistoryItem> &List);

    // Raises ELsError "你必须首先打开一个账薄！" when no book is open.
    void CheckOpen() const;
    // Raises ELsError "指定的文件 <name> 不存在！" when the file does not exist.
    static void CheckFileExists(const QString &FileName);
    // Waits for a background shadow copy first: compaction and backups work on a quiet file.
    void CloseConnection();
    // Opens the connection again after compaction or backup (when its file exists) and raises the
    // data-change counter.
    void ReopenConnection();
    // The version text of the book on Connection (TBSystem row 0, trimmed); empty when none.
    static QString ReadBookVersion(TDBConnect *Connection);

    // True when another running instance of the program has FileName open.
    static bool IsBookOpenElsewhere(const QString &FileName);
    // The name of the lock by which an instance holds FileName.
    static QString BookLockName(const QString &FileName);

    static TBookHooks &Hooks();

    // --- Book files: new books, backups, restores, compaction (BookFiles.cpp) ---------------------
    // Every file is replaced in one step by a copy that has passed its checks (integrity, the book's
    // tables and version); on any failure the file that was there is left as it was.
    // A copy of the template. A name without any folder means the Data folder + name + ".ls4".
    // Refuses the open book or a book another program has open (E_01306). Does not open it.
    bool CreateBook(const QString &NewFile);
    // The folder (with a trailing '/') a bare book name goes to: the user's own book folder (made
    // then); a writable Data folder only when that cannot be made. Books stay their user's own.
    static QString BareNameFolder();
    // Compacts the book (empty: the book named by FileName) and copies it to BackupFile (empty: today's
    // default name). An existing backup of that name is replaced only by a complete new one. With
    // KeepCount >= 0 the oldest dated backups of the same book beyond KeepCount are deleted after the
    // new backup is made (never the new one). Raises ELsError when the backup folder cannot be made.
    // Declined (when given) tells whether the user said No to replacing the backup of that name:
    // nothing was written then, and nothing failed.
    bool BackupBook(const QString &BookFile, const QString &BackupFile, bool Silent, int KeepCount = -1,
                    bool *Declined = nullptr);
    // Backup folder [+ "Upgrade/"] + the book's name + "_" + today as yyyy-MM-dd + ".ls4k".
    QString GetBackupFileName(const QString &BookFile, bool ToUpgradeFolder) const;
    // The same name ending in " 结算备份.ls4k": the backup a settlement makes (never pruned).
    QString GetSettleBackupFileName(const QString &BookFile) const;
    // Backup folder [+ "Upgrade/"] + the book's name without extension and without a leading "~$".
    QString GetBackupBaseName(const QString &BookFile, bool ToUpgradeFolder) const;
    // The dated backups of one book in the backup folder (settlement backups left out).
    void FindBackups(const QString &BookFile, QString &OldestFile, TDateTime &NewestDate, int &Count,
                     QString &NewestFile) const;
    // The last-write time of the newest backup of the book named by FileName; 0 when none.
    TDateTime GetLastBackupDate() const;
    // Deletes the oldest dated backups of the book named by FileName beyond KeepCount (negative:
    // nothing). Backups of other books and settlement backups are never touched.
    void DeleteTooMuchBackupFiles(int KeepCount);
    // Puts a checked copy of BackupFile in place of BookFile (asks first when BookFile exists). False
    // when declined, when BookFile is the open book or in use, or when the backup is damaged; BookFile
    // is then unchanged. Raises ELsError when BackupFile does not exist. Declined (when given) tells
    // whether the user said No to overwriting BookFile. The restored book keeps the rights of the one
    // it replaces where they are the user's or the family's (BookRights.h).
    bool RestoreBook(const QString &BackupFile, const QString &BookFile, bool *Declined = nullptr);
    // Puts a checked copy of the closed book file Source in place of Target without asking, as a
    // restore writes it (a work file beside Target, renamed over it only when whole). False when it
    // failed; Target is then unchanged and the error log says why.
    bool CopyBookFile(const QString &Source, const QString &Target);
    // Compacts File in place (and copies it to CopyTo when given). Refuses "~$" files (E_01304).
    // The open book's connection is closed meanwhile and reopened afterwards, also when an error
    // (jet::EOleException, jet::Error, ELsError) passes to the caller.
    bool CompactBook(const QString &File, const QString &CopyTo);
    // Why the last of these file operations that failed on the disk failed, in FileErrorReason's
    // words ("磁盘空间不足", "文件系统只读", ...); empty when the last one did not fail so or no
    // reason is known. Each operation clears it when it starts; the windows show it under their
    // message.
    QString LastFileFailure() const { return m_lastFileFailure; }
    // The reason of an error that passed to the caller of one of them (LastFileFailure when the
    // error itself names none).
    QString FailureReason(const std::exception &E) const;
    // Keeps that reason as LastFileFailure, for a window that says it after the caught error.
    void KeepFailureOf(const std::exception &E) { m_lastFileFailure = FailureReason(E); }

    QString ShadowFileName;
    QString FileName;
    QString BookExt = QStringLiteral(".ls4");
    QString TemplateFileName; // Data/"blank4"
    QString PasswordHash;
    QString Version;
    TDBConnect *Connection;
    std::unique_ptr<TBondCalc> BondCalc; // the trading-fee calculator, owned
    TBusiSetting *BusiSetting = nullptr; // the process-wide object (TheBusiSetting)

private:
    void SetFileName(const QString &Name);
    // The checks of a file through a read-only connection, shared by CanOpenBook and the recovery.
    // DisplayName names the book in the password prompt.
    int CheckBookFile(const QString &File, const QString &DisplayName, QString &Hash);
    int AskPassword(const QString &File, const QString &DisplayName, const QString &Stored, QString &Hash);
    // Ends an open that failed: closes the connection, drops what the open built, releases the lock.
    void AbandonOpen();
    // The recovery from the shadow copy after an open failed (Why: the error's text; Disk: the
    // reason in the user's words, when there is one, said in its place), for a book that is damaged
    // or gone; a sound book is never replaced.
    int RecoverBook(const QString &Name, const QString &Why, const QString &Disk = QString());
    bool TakeBookLock(const QString &Name);
    void ReleaseBookLock();
    // Gives the book's present rights to the files made for it, where they changed since the last
    // time (run before each commit of the book's connection).
    void FollowBookRights();

    struct FollowedRights;
    std::shared_ptr<FollowedRights> m_followed;

    struct BookLock;
    std::unique_ptr<BookLock> m_lock;
    TShadowCopy m_shadowCopy;
    bool m_recovering = false;
    QString m_lastFileFailure;
    bool m_askPassword = true; // false while CanOpenBookUnasked runs
    // A digest of the old form accepted by CanOpenBook, to be replaced at the next successful open.
    struct PendingDigest
    {
        QString File;
        QString Old;
        QString New;
    } m_pendingDigest;
};

// The process-wide book-settings object: made by the first open, kept across books, freed with the
// book object; nullptr before.
extern TBusiSetting *TheBusiSetting;
