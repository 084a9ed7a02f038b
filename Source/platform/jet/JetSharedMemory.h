#pragma once
// The shared-memory index beside a book ("-shm") is read by SQLite through a map of the file. Anyone
// who may write the book may cut the file short while the program has the book open; a read of a
// mapped page past the file's new end then raises SIGBUS, which would end the program.
//
// The guard stands between SQLite and its shared-memory methods on every database file the layer
// opens: it knows where SQLite's maps of the index lie, and a SIGBUS inside one of them puts empty
// memory of the process's own in the map's place (SQLite reads zeros there, which it never trusts
// as an index: their checksums fail) and marks the connection's index cut. From then on the guard
// refuses every lock and map of the index, so the statement fails with SQLite's I/O error, and the
// connection asks (IndexCut) whether that was the reason. A fault anywhere else is left to the
// handler before it.
//
// The guards also keep a read the disk failed (EIO) SQLite's I/O error, of the book and of its log:
// SQLite's own layer reports it as a corrupt file system, which SQLite says as a damaged database.
#include <QByteArray>

#include <sqlite3.h>

#include <cstddef>

// The guards fit in the same space.

namespace jet {

// The bytes the guard needs after SQLite's own file object (within szOsFile).
std::size_t SharedMemoryGuardBytes();

// Whether the index beside the database file Database let someone write it whom the database no
// longer lets write, since it was last asked with Take: the files beside the database are first
// brought to its present rights when its status changed since the last look (one look at it while it
// did not). Take: the caller makes SQLite rebuild the index now.
using IndexUntrustedFn = bool (*)(const QByteArray &Database, bool Take);

// Puts the guard over the shared-memory methods of the database file File (named Database), opened
// by SQLite's own layer; Space is SharedMemoryGuardBytes() of the file object's memory that SQLite's
// layer leaves alone (aligned for any type). Before each lock it takes, the guard also looks whether
// the index is shorter than what SQLite mapped of it: that too is a cut index. And once the log of
// Database was refused (GuardLog), it refuses every lock the same way: nothing more of the database
// is read or written.
//
// Someone who lost the right to write the database may still have written its index before the
// program narrowed it (an older header put back makes SQLite write its next commit over confirmed
// ones). So as SQLite begins a read, a write or a checkpoint, the guard asks Untrusted (when given),
// and an untrusted index is made invalid under the index's write lock (both copies of its header):
// SQLite then rebuilds it from the log (which the log's guard still judges), its checkpoint
// information too. A write that read the old header is refused as out of date (SQLITE_BUSY_SNAPSHOT)
// and may begin again; a checkpoint that cannot have the write lock meanwhile waits (SQLITE_BUSY).
void GuardSharedMemory(sqlite3_file *File, void *Space, const char *Database, IndexUntrustedFn Untrusted = nullptr);

// Whether the shared-memory index of the main database of Db was found cut short under the program.
bool IndexCut(sqlite3 *Db);

// Whether the log beside the database file Database may hold the writing of someone who may not
// write the database (then nothing may read it). Asked before each read of the log: cheap while the
// log is as it was when last asked.
using LogRefusedFn = bool (*)(const QByteArray &Database);

// The log ("-wal") a guard watches the same way: a write of SQLite's that finds it shorter than what
// SQLite has written there (someone cut it short meanwhile) is refused as an I/O error, since what
// follows would sit behind a hole that no reader takes for a log, and the log of the database file
// Database is marked cut. Space as above. What the log holds reaches SQLite only through its reads
// (a page, the recovery of the index, a checkpoint): before each one the guard asks LogRefused (when
// given), and a refused log is read no more in this process, nor is anything else of the database
// (GuardSharedMemory), until it is opened again (ForgetLogCut). The read fails as an I/O error, and
// the connection asks (LogRefused) whether that was the reason.
// Log: the log's own name (as SQLite keeps it while the file is open).
void GuardLog(sqlite3_file *File, void *Space, const char *Database, LogRefusedFn LogRefused, const char *Log);
// Whether the log of the main database of Db was found cut short since that database was last
// opened (ForgetLogCut).
bool LogCut(sqlite3 *Db);
// Whether the log of the main database of Db was refused since that database was last opened.
bool LogRefused(sqlite3 *Db);
// A database opened again: its log was neither cut nor refused.
void ForgetLogCut(const char *Database);

// What this process wrote into the log of a database, since the log last began at its start, is kept
// by the log's guards as a keyed hash per write (where, how long, the hash; never the bytes, but for
// the log's header): enough to tell, when someone else may have written the log, whether every byte of
// this process's saves is still as it wrote it. KeepOwnLog asks it of the log of the database file
// Database, open as Fd (SQLite's own descriptor of it, the log of a book that no other program holds):
// when every byte from the log's start to the end of the last commit this process wrote there is its
// own, those bytes (with the header it wrote) as read and checked; empty, when not (a byte of a commit
// of this process's changed, a log another program began or wrote before, a transaction of this
// process under way, nothing of this process's in it). The log is never changed here.
// Listed: the end of the log that its index lists as committed, where the index is that of this log
// (0 when it lists none): an index that lists more than this process committed lists another
// program's commits, and the log is then left as it is.
QByteArray KeepOwnLog(const QByteArray &Database, int Fd, qint64 Listed);

// The log of the database file Database is now the file open as Fd (a new file in its place).
void OwnLogMoved(const QByteArray &Database, int Fd);

} // namespace jet
