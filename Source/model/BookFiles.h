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
//                       checked; gone when the operation ends.
#include <QList>
#include <QString>

#include <functional>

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
