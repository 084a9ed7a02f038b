#pragma once
// The one way a whole file outside the book is written (exports, settings, the registry hive,
// downloads, themes, the PDF of a print, copies of a book): all or nothing.
//
// The target's folder is opened once and everything happens relative to that descriptor: the new
// content goes into a file the writer creates itself in that folder (an unnamed O_TMPFILE file
// where the file system has them, named ".<target>.XXXXXX.part" only from the commit's link to its
// rename; else a file made under such a new name with O_EXCL), every
// write is checked, the buffered rest is written and checked at commit(), the file is synced, and
// only then is it renamed over the target, after which the folder is synced: the write is done only
// once that sync holds the rename (RenameIntoPlace). On any failure, that sync's included, the
// temporary file goes and the target stays as it was; error() and reason() say why ("磁盘空间不足"
// for a full disk, ...).
//
// While it writes, the writer holds a lock (flock) on its temporary file. A named temporary file is
// written into the program's ledger of work files before it has its name (Leftovers.h) and dropped
// from it once the name is gone; one that a killed writer left is removed by the next writer into
// the same folder, open of a book or start of the program, only while it is still that file and
// nobody holds it. No file is ever removed for its name alone.
//
// Mode rules: Private files (settings, a print of the accounts) are 0600 whatever was there;
// Shared files keep the access rights of the file they replace when that is a regular file of the
// user's own (never its set-user-ID, set-group-ID or sticky bit), and otherwise get 0666 less the
// umask, as a plain new file would: a name in a folder that others may write can be theirs.
// A file made for a book (its reports' settings beside it) takes the book's rights instead (setRights).
//
// A named temporary file is renamed into place only while its name still leads to the file written
// (device and inode against the writer's descriptor); a name that another program swapped fails the
// write with ESTALE.
#include "Leftovers.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

class TWholeFile : public QIODevice
{
public:
    enum TSharing { Shared, Private };

    explicit TWholeFile(const QString &FileName, TSharing Sharing = Shared, QObject *Parent = nullptr);
    // A writer neither committed nor cancelled cancels: the target stays as it was.
    ~TWholeFile() override;
    TWholeFile(const TWholeFile &) = delete;
    TWholeFile &operator=(const TWholeFile &) = delete;

    QString fileName() const { return m_fileName; }
    // Set before open(): the new file gets its access rights from Give, called on its descriptor once
    // it is made (0600 then) and before it has the target's name, in place of the sharing's mode: a
    // file made for a book takes the book's (BookRights.h). A false from Give fails the open with errno.
    void setRights(std::function<bool(int Fd)> Give) { m_giveRights = std::move(Give); }
    // Set before commit(): the file still takes the target's name whole, in one rename, but neither
    // it nor its folder is synced. For a file the program makes again whenever it is needed (a page
    // generated from the book): a reader never sees it half written, and a power cut may only lose
    // it (or leave it empty), where a sync would wait for whatever else the disk is writing.
    void setUnsynced() { m_synced = false; }
    // Only WriteOnly (with or without Truncate, Text ignored) is taken.
    bool open(OpenMode Mode) override;
    // Writes what is buffered, syncs, renames into place. False (and the temporary file gone) when
    // anything failed, now or before; the writer is closed either way.
    bool commit();
    // Drops everything written; the target stays as it was.
    void cancelWriting();
    void close() override;
    bool isSequential() const override { return true; }

    // errno of the first failure (0: none).
    int error() const { return m_errno; }
    // The Chinese reason of the first failure, empty when none.
    QString reason() const;

protected:
    qint64 readData(char *Data, qint64 MaxSize) override;
    qint64 writeData(const char *Data, qint64 Size) override;

private:
    bool fail(int Errno);
    bool flushBuffer();
    void dropTemporary();
    QString temporaryPath() const;

    QString m_fileName;
    TSharing m_sharing;
    int m_dirFd = -1;
    int m_fd = -1;
    QByteArray m_tempName; // empty while the temporary file has no name
    QByteArray m_baseName; // the target's name inside its folder
    QByteArray m_buffer;
    TWorkFileRecord m_record; // the temporary file's name in the ledger, while it has one
    std::function<bool(int Fd)> m_giveRights;
    int m_errno = 0;
    bool m_watched = true; // its calls count for a test's failures
    bool m_synced = true;  // the file and its folder are synced before the write is done
};

// Writes Data as the whole of FileName. False when it failed; Why (when given) gets the reason.
bool WriteWholeFile(const QString &FileName, const QByteArray &Data, TWholeFile::TSharing Sharing = TWholeFile::Shared,
                    QString *Why = nullptr);
// The same for a file whose rights GiveRights gives it before it has its name (TWholeFile::setRights).
bool WriteWholeFile(const QString &FileName, const QByteArray &Data, const std::function<bool(int Fd)> &GiveRights,
                    QString *Why = nullptr);

// The Chinese reason for a failure of the system call that gave Errno ("磁盘空间不足" for ENOSPC, ...).
QString FileErrorReason(int Errno);

// Where a failed file call happened, when it is not the file's own folder.
enum class TFailurePlace {
    FileFolder,     // the file named, in its folder
    HomeWorkFolder, // the user's private work folder in the home, where a copy is written before it
                    // crosses into a folder others may write
};
// FileErrorReason(Errno), the place and what the user can do, for a box: a full disk or quota names
// the folder whose disk is full (the home folder's work folder with HomeWorkFolder), a broken disk
// the file and its folder, a read-only file system or a refused right the folder. Any other errno:
// FileErrorReason(Errno) alone.
QString PlacedFailureReason(int Errno, const QString &File, TFailurePlace Place = TFailurePlace::FileFolder);

// FileErrorReason(Errno) when Errno is the refusal of a disk or folder (full, read-only, broken, not
// the user's to write), else empty: an errno a caller reads after other calls may be theirs, and a
// missing file under an existing folder names no reason a user can act on.
QString RefusalReason(int Errno);

// Whether the file system holding Path (a file or a folder) takes no writes: mounted read-only, or
// turned read-only after an error while still mounted for writing (only an attempt tells then).
// Nothing is written. A file there is read-only whatever its own access rights say.
bool OnReadOnlyFileSystem(const QString &Path);

// The reason of the last whole-file writer of this thread that failed since ClearWholeFileFailure,
// empty when none: what a caller that only learns "failed" shows under its message.
QString LastWholeFileFailure();
void ClearWholeFileFailure();
// Message, and Reason on the next line when there is one: how every box says a failed write.
QString WithReason(const QString &Message, const QString &Reason);

// Renames the file open on Fd, named From in the folder FromDir (whose path is FromFolder), over To in
// the folder ToDir, for good: the rename counts only once the folder holding To is synced. Until then
// the file that had the name To keeps it under an exchange mark beside From (ExchangeMarkName, which
// the file written takes first; both recorded in the ledger of work files), so that a kill then
// leaves it to the next clean-up of whoever may write the folder, and both are put back (the file
// written under the name From again) when that sync fails or when what took the name To is not the
// file open on Fd (another program swapped the name From). Where
// nothing had the name To, the file written leaves it again after a failed sync. Only where the file
// system exchanges no names does the older file go with the rename; a failed sync still fails then.
// A folder whose file system does no syncs of folders at all (EINVAL) fails nothing. 0 when the file
// holds the name To for good, else the errno of the call that failed (ESTALE: To would not be the
// file open on Fd; EISDIR: To is a folder). The rename and the folder's sync are counted for a test as
// calls on the file CountedAs (none when empty). SyncFolder false: the folder is not synced (the
// rename may not outlast a power cut), the older file goes at once.
int RenameIntoPlace(int FromDir, const QByteArray &FromFolder, const QByteArray &From, int ToDir, const QByteArray &To, int Fd,
                    const QString &CountedAs, bool SyncFolder = true);

// Puts the data of the file (or folder) Path on the disk, as the writer does before its rename; a
// copy made by another means (SQLite's) is synced through it before it replaces anything. False,
// with errno set, when the system could not. The sync of a file counts as a call of the writer.
bool SyncPath(const QString &Path);

// Writes Size bytes of Data whole through Fd, the descriptor of the file Path, as the writer writes
// (each call counted for a test). False, with errno set, when the system could not.
bool WriteDescriptor(int Fd, const QString &Path, const char *Data, qint64 Size);
// SyncPath through the descriptor Fd of the file Path.
bool SyncDescriptor(int Fd, const QString &Path);

// The access rights of a file written in place of the one that has the mode OldMode and the owner
// OldOwner: OldMode's read, write and execute bits when the old file is a regular file of this user,
// else Fallback. Never a set-ID or sticky bit: a file of another user lends nothing.
unsigned ReplacementMode(unsigned OldMode, unsigned OldOwner, unsigned Fallback);

// The file calls of the writer as a test sees them: each write of data, each sync of a file, the
// rename and the sync of the folder after it are counted in order from 1 (over every writer of the process, or only those of files whose
// absolute path starts with Only); the call numbered At fails with Errno before it reaches the
// system (0: none fails). Counted(): calls counted since the last set.
namespace wholefile_test {
void FailCall(int At, int Errno, const QString &Only = QString());
int Counted();
// Counts one call of another file layer (a test's wrapper of SQLite's files) in the same order: the
// errno that call must fail with, 0 when it goes on.
int CountCall();
// The same for a call on the file Path, counted only when Path is watched.
int CountCall(const QString &Path);
// Runs Hook with the full name of a writer's temporary file (of a watched path) at two steps: just
// after it was made under its name, and just before it is renamed into place. A test puts something
// else under that name there. Empty: none.
enum class TemporaryStep { Made, Renaming };
void OnTemporary(std::function<void(const QString &Temporary, TemporaryStep Step)> Hook);
// Runs that hook for another writer's work file (a copy of a book) at the same steps.
void RunOnTemporary(const QString &Temporary, TemporaryStep Step);
// On: the writer behaves as on a file system without unnamed files (named temporary files only).
void NoUnnamedFiles(bool On);
// On: RenameIntoPlace behaves as on a file system that exchanges no names (a plain rename).
void NoNameExchange(bool On);
} // namespace wholefile_test
