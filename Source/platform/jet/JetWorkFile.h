#pragma once
// Work files: the copies that are written beside a database file under a unique name and renamed
// over it (or removed) when the work ends.
//
// Names: folder of the target + "~$" + file name of the target + "." + six letters or digits + a
// suffix (".tmp", ".compact", ".copy"). The target may itself be a work file (a copy written into a
// work file). Nothing is made beside a work file: it is opened only through the descriptor-checked
// layer of JetHeldFile.h.
//
// A work file is made unnamed where the file system allows and gets its name only once the
// program's ledger of work files records it (Leftovers.h); the record goes when the name does. A
// process killed midway leaves its work file behind, up to the size of the database: the next open
// of a book, start of the program or write into that folder removes it, because the ledger says
// this program made it and it is still that file. A file that merely has such a name is never
// touched.
//
// A work file is held, for the life of its WorkFile, by a lock on a descriptor of its own (flock,
// which SQLite's own record locks never meet); the kernel drops it with the process. Everything
// written into it goes through that descriptor's file.
#include "Leftovers.h"

#include "BookRights.h"

#include <QString>

#include <memory>

#include <sys/types.h>

struct sqlite3;

namespace jet {

// The longest path (in bytes of the file system's encoding) of a database file that SQLite opens
// together with its journals: the engine's limit less the longest name it adds ("-journal").
int maxDatabasePathBytes();

class HeldName;

// Where a new database file for Target (a backup, a new book, a copy of a book) is written, and what
// it becomes there. SQLite opens a work file only in a folder that nobody but the new file's writers
// may write (TrustedPath.h: root, this user, and the group of a family's folder the user belongs to),
// with every folder above it. Beside: Target's folder is one; the work file is made there and renamed
// over Target. Otherwise the work file is made in the user's private work folder and crosses into
// Target as one whole file (crossInto).
struct TargetPlace
{
    bool Beside = false;
    unsigned Mode = 0600;    // the rights of the new file: a family's folder makes it the family's (0660)
    gid_t Group = gid_t(-1); // the family's group the new file is given; -1: none
    QString Why;             // when not beside: who else may write Target's folder
};
TargetPlace placeFor(const QString &target);

// The user's private work folder (made when missing): a folder of this user alone under the user's
// data folder, on a path nobody else may write. Empty, and Why says why, when there is none.
QString privateWorkFolder(QString *why = nullptr);

class WorkFile
{
public:
    // Makes an empty file (mode 0600) under a unique work name beside Target (in Folder when given)
    // and holds it. Throws Error when the folder takes no new file.
    WorkFile(const QString &target, const QString &suffix, const QString &folder = QString());
    // Releases the hold; the file itself is left to the caller (renamed into place or removed).
    ~WorkFile();
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;

    QString fileName() const { return m_fileName; }

    // The work file is written only through the file made here, whatever another user may have put
    // under its name since (a folder others may write): as a database through the descriptor-checked
    // layer of JetHeldFile.h, as bytes through the descriptor itself.
    //
    // Opens it as a database (SQLite's flags; SQLITE_CANTOPEN when the name leads elsewhere). *Db is
    // set even on failure and must be closed before the hold is released. Writers set
    // journal_mode=MEMORY first: nothing is made beside the work file.
    int openDatabase(sqlite3 **db, int flags) const;
    // The same file as a URI (VACUUM INTO from a connection opened with SQLITE_OPEN_URI).
    QString databaseUri() const;
    // Appends the bytes of Source. Throws Error (EFileError, with the errno, when a write failed).
    void copyBytesFrom(const QString &source);
    // Appends the bytes read from the descriptor Fd of the file Source (from its start). Throws Error.
    void copyBytesFrom(int fd, const QString &source);
    // Copies every page of one consistent state of the database open as Source into this one (the
    // online backup). Throws EOleException.
    void copyPagesFrom(sqlite3 *source) const;
    // Copies the database in the work file Source into this one, both opened only through the files
    // their work files made. Throws EOleException.
    void copyDatabaseFrom(const WorkFile &source);
    // Writes the whole work file as Target through the one whole-file writer (WholeFile.h), private to
    // the user: for a target whose folder others may write. Throws EFileError with the reason.
    void crossInto(const QString &target) const;
    // A copy of a book in write-ahead-log mode becomes a file of its own in rollback-journal mode,
    // with no log beside it (the copy holds every page). False when it could not be written.
    bool clearWalMark();
    // Gives the work file the access rights Mode. False (errno set) when the system refused.
    bool setMode(unsigned mode);
    // Gives the work file the group Group (one the user belongs to). False (errno set) when refused.
    bool setGroup(gid_t group);
    // Gives the work file the rights and group of Place.
    void takePlace(const TargetPlace &place);
    // Gives the work file, written in place of a book, the book's rights (BookRights.h): a family's
    // book written anew by one member stays the family's, and gives nobody more than it gave. None
    // (no book was read): the work file stays the user's alone. False (errno set) when refused.
    bool takeRights(const win::TBookRights &rights);
    // The same with the rights of the book under the name Book (not followed).
    bool takeRightsOf(const QString &book);
    // Writes its bytes from Offset to the end back to the disk, and waits for them (WriteBack.h); Offset
    // becomes the end. A large copy written back step by step as it is made leaves its sync, and the
    // journal of the file system, nothing to wait for. 0, or the errno of the failure.
    int writeBack(off_t &offset) const;
    // Its size in bytes as written so far; -1 (errno set) when it cannot be told.
    off_t size() const;
    // Puts its data on the disk, counted as the whole-file writer's syncs are. False (errno set).
    bool sync();
    // Where the work file lies (device and inode): a descriptor opened on its name in a descriptor
    // table of another thread's own (KeptLocks.h) is the file made here only when it lies there too.
    // False (errno set) when it cannot be told.
    bool whereItLies(dev_t &device, ino_t &inode) const;
    // Off: the sync and the rename of this work file are not counted for a test (the compaction of
    // a book, which a test of the copies made from it leaves alone).
    void countCalls(bool on) { m_counted = on; }
    // Renames the work file over Target, only while its name still leads to the file made here (same
    // device and inode), and checks that Target then does. Throws Error with the reason otherwise.
    void renameOver(const QString &target);
    // Removes the work file, when its name still leads to the file made here.
    void remove();
    // Ends the hold: closes the descriptor (and with it every record lock this process holds on the
    // file, SQLite's included: the file must not be open as a database then).
    void release();

private:
    // Whether Name (not followed) is the file made here.
    bool names(const QByteArray &name) const;

    QString m_fileName;
    int m_fd = -1;
    bool m_counted = true;
    std::unique_ptr<HeldName> m_held;
    TWorkFileRecord m_record; // its name in the ledger
};

} // namespace jet
