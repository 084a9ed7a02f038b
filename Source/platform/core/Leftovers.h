#pragma once
// The program's own record of the work files it names, and the removal of what killed runs left.
//
// A name in a folder is what another user or another program controls: a file is never removed
// because its name looks like one of ours. Before the program gives a work file a name (a copy of a
// book beside its target, the whole-file writer's temporary file), it writes into its ledger, and
// puts on the disk, the file's path and who it is: the device and inode of the file about to be
// named, with its birth time where the file system keeps one, and the process that made it. Once
// the name is gone (renamed into place or removed) the record is dropped. A process killed between
// the two leaves a record; the next open of a book, start of the program or write into that folder
// removes the file under that path only while it is still that file (never a link, never another
// user's, never one that someone holds with flock), and drops the record either way. A record of a
// process that still runs is left alone, and so is one whose folder cannot be reached now (out of
// reach, or on a disk that is away: the record keeps the folder's device, and a path that leads to
// another device now, or to nothing above a folder on another device, is a disk that is away) until
// the folder is seen again.
//
// A writer that takes a name over an older file exchanges the two names, so that the older file
// stays until the new one lasts. In a family's folder that older file may be another member's, whose
// clean-up cannot read this user's ledger: the name it is moved to says what it holds (the file's
// identity and the writer's), and the clean-up of anyone who may write that folder removes it once
// the writer is gone and the name still leads to that very file.
//
// Where the file system has no unnamed files, a file must be made under its name: the record is
// written first without a file's identity and completed once the file exists; should a kill come
// between the two, the file under that name goes only while it is still empty, so nothing is lost.
//
// The ledger is "WorkFiles.ledger" in the user's data folder ($XDG_DATA_HOME/Larkspend, by default
// ~/.local/share/Larkspend), used only while that folder is a real folder of the user's that
// nobody else may write. The main program, the companion and a second start share it: each change
// is one append under an exclusive lock (flock) on it, and a clean-up rewrites it whole under the
// same lock. Without a ledger (a full or foreign data folder) the work goes on unrecorded, and what
// a kill leaves of it simply stays.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// One named work file of this process in the ledger.
class TWorkFileRecord
{
public:
    TWorkFileRecord() = default;
    // A record neither dropped nor moved on stays in the ledger: the file is a leftover once this
    // process is gone.
    ~TWorkFileRecord() = default;
    TWorkFileRecord(const TWorkFileRecord &) = delete;
    TWorkFileRecord &operator=(const TWorkFileRecord &) = delete;

    // Records Path (absolute, in the file system's encoding) before that name exists, as the file
    // open on Fd (an unnamed file about to be linked under it) or, with Fd -1, as a name about to be
    // made (Made tells the file). In the ledger's file when it returns, so that a kill leaves it
    // recorded; synced soon after on a thread of the ledger's own, never waited for here (unless not
    // Synced: a record whose loss in a power cut leaves at most a copy of an older file, not synced
    // at all); false when there is no ledger.
    bool Add(const QByteArray &Path, int Fd = -1, bool Synced = true);
    // The file made under a name recorded without one: its identity, written and synced as Add's.
    void Made(int Fd);
    // The name is gone: the file was renamed into place or removed, or the name leads elsewhere.
    void Drop();
    bool IsRecorded() const { return !m_id.isEmpty(); }

private:
    QString m_ledger; // the ledger it went into (the data folder may be another one by then)
    QByteArray m_id;
};

// Gives NewName's names, one after the other, to a new file: a random part each time.
using TNameMaker = std::function<QByteArray()>;

// A new unnamed file (mode 0600, held with flock) in the folder of DirFd, opened with Flags (O_WRONLY
// or O_RDWR); -1 with errno set when there is none (EOPNOTSUPP where the file system has no unnamed
// files: make a named one then).
int OpenUnnamedFile(int DirFd, int Flags);
// Whether Errno from OpenUnnamedFile means only that the file system has no unnamed files.
bool NoUnnamedFilesHere(int Errno);
// Links the unnamed file Fd under a new name in the folder DirFd (whose path is Folder), recorded
// first. Name gets the name; false (errno set) when no name could be given.
bool LinkRecordedFile(int Fd, int DirFd, const QByteArray &Folder, const TNameMaker &NewName, QByteArray &Name,
                      TWorkFileRecord &Record);
// Makes a new file (mode 0600, opened with Flags, never through a link, held with flock) under a new
// name in the folder DirFd, recorded first. The descriptor, -1 with errno set when none was made.
int CreateRecordedFile(int DirFd, const QByteArray &Folder, const TNameMaker &NewName, int Flags, QByteArray &Name,
                       TWorkFileRecord &Record);
// Removes Name in the folder DirFd only while it leads to the file open on Fd (same device and
// inode, not through a link). Whether it went.
bool RemoveOwnName(int DirFd, const QByteArray &Name, int Fd);
// Count random letters and digits.
QByteArray RandomLetters(int Count);

// The name under which the older file of a name, open on OldFd, is kept by a writer that takes its
// name (From's name, cut to fit, followed by the older file's device, inode and birth time and the
// writing process): a mark of what the file under it is that any user's clean-up can judge without
// the writer's ledger. Empty when the file cannot be looked at.
QByteArray ExchangeMarkName(const QByteArray &From, int OldFd);

// Removes, in Folders (absolute paths), each file under an exchange mark (ExchangeMarkName) that is
// the very file its name tells (a regular file, never through a link, of that device, inode and
// birth time), of a writer that is gone: the older file a killed writer left under its work name,
// whoever's file it was. Returns the paths of the files removed.
QStringList RemoveExchangedOut(const QStringList &Folders);

// Removes what killed runs left: each work file the ledger records for a process that is gone and
// that is still that file and held by nobody, in Folders (cleaned absolute paths; every folder when
// empty). Records of files that are gone or are no longer that file are dropped; those of folders
// that cannot be reached now are kept. The older files killed writers left under exchange marks go
// too, in Folders (or the folders of the records looked at). Returns the paths of the files removed.
QStringList RemoveRecordedLeftovers(const QStringList &Folders = {});

// Waits until the ledger's syncs asked for so far have returned (TWorkFileRecord::Add).
void WaitForWorkFileLedger();

// The paths the ledger records now, of every process (for the log and for tests).
QStringList RecordedWorkFiles();

// The logs beside books that the program refused to read, since someone the book may no longer let
// write it may have written them: "RefusedLogs.ledger" beside the ledger, kept the same way. Nothing
// in or beside the book says so for good (the times of the book and the log change with any later
// change of the book's rights), so the program keeps the record itself: the log's path and who it is
// (device, inode, and birth time where the file system keeps one; elsewhere the device and inode).
// Records Path as the refused log open on Fd (any descriptor, O_PATH too); false when it could not be
// recorded, or was already.
bool RecordRefusedLog(const QByteArray &Path, int Fd);
// Whether the file open on Fd is recorded as a refused log (-1: none, only the look below). Each
// look drops the records whose file is gone (the user removed it) or whose name leads to another
// file now, where its folder can be seen on its disk.
bool IsRecordedRefusedLog(int Fd);
