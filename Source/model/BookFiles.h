#pragma once
// Book files beside the open book: the entries of the shell's lists of books (open and restore
// dialogs), and the hook through which the window side shows that a backup is under way.
//
// The file operations themselves (CreateBook, BackupBook, RestoreBook, CompactBook, the backup
// names and the pruning of old backups) are members of TBook (Book.h) and live in BookFiles.cpp.
//
// Names of files:
//   a backup            backup folder + book name + "_" + yyyy-MM-dd + ".ls4k" (one per book and day);
//   a settlement backup the same name ending in " 结算备份.ls4k" (never counted, never deleted);
//   an upgrade backup   backup folder + "Upgrade/" + the dated name;
//   work files          "~$" + target name + ".XXXXXX" + ".tmp" beside the target while a copy is
//                       checked (in the user's private work folder when others may write the
//                       target's folder); gone when the operation ends. A killed process leaves its
//                       work files behind: the program's ledger of work files (Leftovers.h) knows
//                       them, and the next open of a book or start of the program, or the next
//                       backup, compaction, restore or new book written in their folder removes them
//                       (never one that a live process holds, never a file merely named so).
#include <QList>
#include <QString>

#include <functional>

class TBook;

// One book in a list of books.
struct TBookRec
{
    QString Name;     // the file name without folder and extension
    QString FileName; // the full file name

    bool operator==(const TBookRec &) const = default;
};

using TBookRecList = QList<TBookRec>;

// The entry of a book file: its name and its full file name.
TBookRec MakeBookRec(const QString &FileName);
// Empties the list.
void ClearBookRecList(TBookRecList &List);
// FileName of the entry at Index; raises ELsError when there is none.
QString GetBookRecFileName(const TBookRecList &List, int Index);

// Called with true before a backup starts its file work and with false when it ends (also on an
// error), so that the window side can show the busy cursor. An empty hook removes it.
using TBookBusyHook = std::function<void(bool Busy)>;
void SetBookBusyHook(TBookBusyHook Hook);

// Removes what killed runs of the program left in the folder of BookFile (and of the real file when
// it is a link) and, when OtherTarget is given, in that file's folder (a backup or a copy): the work
// files its ledger records for processes that are gone, while they are still those files (Leftovers.h).
// A file that a live process holds stays. What was removed is written to the error log.
void RemoveStaleBookWorkFiles(const QString &BookFile, const QString &OtherTarget = QString());
// The same for each of Folders.
void RemoveLeftoversBeside(const QStringList &Folders);
// The same wherever the ledger's files lie: at the open of a book and the start of a program. The
// older files that another user's killed writer left under exchange marks go as well, in the
// ledger's folders and beside BookFile (the book opened) when it is given.
void RemoveLeftoversOfKilledRuns(const QString &BookFile = QString());

// The write-ahead log and shared-memory files that a failed look at a book creates beside it. Made
// before the look; RemoveCreated afterwards removes the ones that were not there before, as long as
// they hold nothing of the book (an empty log) and no connection of any process is on them. Files
// that were there before are never touched.
class TNewSidecars
{
public:
    explicit TNewSidecars(const QString &File);
    void RemoveCreated() const;

private:
    QString m_file;
    bool m_hadWal = false;
    bool m_hadShm = false;
};

// The longest path of a book, in bytes of the file system's encoding: what SQLite opens, less the
// room for the work copy that a compaction (and so every backup) writes beside the book under a
// longer name. A longer path is refused before anything is done with the book.
int BookPathMaxBytes();
// The length of the path the database would use for File: its real path when it exists (links
// resolved), else its absolute path.
int BookPathBytes(const QString &File);
