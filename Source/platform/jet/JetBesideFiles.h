#pragma once
// What SQLite opens besides the database file a caller names, and where.
//
// The files SQLite keeps beside a database file under names of its own ("-journal", "-wal", "-shm")
// are opened, read, applied and written by those names, and a rollback journal may name a further
// file (a super-journal) that SQLite opens, reads and removes after playing the journal back. In a
// folder another user may write, any of those names can be theirs: a link, a pipe, a second name of
// another file, a file of theirs open to all (which would then receive the book's pages or hand it
// pages of theirs), or a journal that names a file of the user's.
//
// So a database file is opened only in a folder that nobody but its own writers may write (its owner,
// its group when that may write it, the users and groups its ACL lets write; root and this user), and
// every folder above it the same: nobody else can then change what a name in it leads to. Whatever
// stands beside the file must be a regular file whose owner may write the database file anyway (a
// family's shared book) and that nobody but the database file's writers (and this user) may write:
// whoever may write a journal, a log or its index changes what SQLite reads as the database. It has
// one name, unless it is the user's own and the layer made it for this database (a second name
// elsewhere, which anyone may give another's file where the system lets them, does not make the
// user's own log unusable; another file of the user's under the log's name is never written). A
// journal that names another file is never played back. Where one of these fails, the open is
// refused with the reason. The user's own log (or its index) made for this database file that
// others than the database's writers may write, and that nothing changed since the database's rights
// last changed (the log of a program killed before they were narrowed), takes the database's present
// rights and is used: it holds the user's last saves. One changed since is refused, since nothing
// tells whether someone who may no longer write the database wrote into it; the reason then says
// that it may hold the user's last saves, that it is not read and what removing it costs (for the
// index: nothing).
//
// What SQLite makes beside the database file the layer makes: with the database's rights
// (BookRights.h) before it has its name, and marked as made for that database file; and while SQLite
// holds them, they get the database's present rights as SQLite begins each read, write and checkpoint
// (JetSharedMemory.h: an index that had to be narrowed is rebuilt from the log) and before each
// commit; a log and index narrowed so are begun again as new files at the connection's next write
// (whoever opened them while allowed keeps descriptors no change of rights takes back); all that unless the
// log was written since those rights changed (then nobody may have written it but someone the
// database no longer lets write: the commit is refused and the log kept for the next open to refuse).
// Nothing reads such a log either: before each read of it (a page, the recovery of its index, a
// checkpoint) the log is judged again when it changed, and from a refused one on nothing of the
// database is read (JetSharedMemory.h). SQLite's own rule (the database's mode bits, which under an
// ACL are its mask) would let every user and group the ACL names, and the owning group, write them.
//
// The layer "larkspend-beside" over SQLite's own file layer holds to this at every open SQLite makes:
// the database file's folder at its open, every journal and log by the descriptor SQLite opened it
// through, a super-journal only when it is one of the program's own beside a database it opened, and
// SQLite's tests for and removals of files only for those names.
#include "JetError.h"

#include <QString>

#include <functional>

namespace jet {

// The names SQLite keeps beside a database file, after the file's own name.
inline constexpr const char *BesideSuffixes[] = {"-journal", "-wal", "-shm"};

// A database file refused for a file beside it or for its folder; the message is the reason, in the
// user's words.
class EBesideFile : public EOleException
{
public:
    using EOleException::EOleException;
};

// Why a file beside File (under its name as given and under the name SQLite resolves it to) is no
// file of the user's, or a rollback journal there names another file; empty when every one of them
// is fine, or is not there.
QString besideFileProblem(const QString &fileName);
// Why File's folder (that of the file SQLite resolves it to), or a folder above it, is one that others
// than the file's writers may write; empty when it is not.
QString folderProblem(const QString &fileName);
// Both, the files beside first.
QString databaseFileProblem(const QString &fileName);

// Throws EBesideFile with databaseFileProblem's reason, when there is one.
void checkBesideFiles(const QString &fileName);

// Gives the files SQLite holds open beside the database file File (its full name, as SQLite keeps
// it) that the user's program made for it the database's present rights: a right taken away from the
// database is gone from them too. A file made by another member that now lets others than the
// database's writers write it cannot be changed here: the reason is returned (empty when none).
QString followDatabaseRights(const QString &fileName);

// Whether the log or its index beside the database file File (its full name, as SQLite keeps it)
// had to be given the database's present rights and were not begun again since (clearBesideNarrowed):
// someone who lost the right to write the database may still hold them open for writing, which no
// change of rights takes back. The files follow the database's rights first when its status changed since they last did
// (one look at it while it did not).
bool besideNarrowed(const QString &fileName);
// The log and index of the database file File were begun again: besideNarrowed is false until
// they have to be narrowed again.
void clearBesideNarrowed(const QString &fileName);
// Whether the files beside any database had to be narrowed and were not begun again since (no look
// at any file).
bool AnyBesideNarrowed();
// The index of the database file File is rebuilt from its log at SQLite's next look at it.
void distrustIndex(const QString &fileName);
// Whether another process has the index of the database file File open (SQLite's lock of its use),
// asked through SQLite's own descriptor of it, which keeps every lock.
bool othersHoldIndex(const QString &fileName);

// Where a log found written since the database's rights changed held the user's saves whole, and no
// other program had the database open, the log was made to hold those saves alone (the rest never
// read), given the database's present rights, and is written into the database at the connection's
// next statement: Sign gets what to tell the user, once for each such log, from any thread, inside
// the file layer (it may call nothing of the layer's). Empty: nobody is told. The sign before it is
// returned.
std::function<void(const QString &Text)> SetLogKeptSign(std::function<void(const QString &Text)> Sign);

// Why the log SQLite holds beside the database file File (its full name, as SQLite keeps it), which
// still lets others than the database's writers write it, may hold the writing of someone the
// database no longer lets write: its content changed at or after the database's rights last changed.
// Nobody writes it then in earnest, since every program's commit first gives it the database's
// present rights (followDatabaseRights) or is refused. Nothing is changed here: the log keeps the
// rights and the time that tell the next open not to read it. Empty when it is not so.
QString logWrittenSinceRightsChanged(const QString &fileName);
// Those words for the log beside the database file File, whose reads the file layer refused for that
// reason (LogRefused, JetSharedMemory.h).
QString logWrittenReason(const QString &fileName);

// Why this process may no longer write the database file File (its full name, as SQLite keeps it):
// its write right was taken away since the file was opened, which the system judges only at an open
// (the descriptors SQLite holds would still write it). Judged both for the file under the name and
// for the very file each descriptor SQLite holds for writing leads to, whatever the name leads to
// now. Empty while it may, and for any other reason a write may fail.
QString writeRightTaken(const QString &fileName);
// The same for a change of the whole book (its compaction, its backup) that was refused: the book was
// left as it was.
QString writeRightTakenUnchanged(const QString &fileName);

// Runs Use with each descriptor SQLite holds open for writing the database file File (its full name,
// as SQLite keeps it), until it returns true, while SQLite cannot close it; true when one did. Use
// must neither close the descriptor nor change its locks: a look at the open book that takes none
// of the program's own (KeptLocks.h).
bool withHeldDatabase(const QString &fileName, const std::function<bool(int Fd)> &use);

// The reason the layer gave for the last open it refused on this thread, taken (empty when none
// since the last take).
QString takeLayerRefusal();

// The disk's refusal (ENOSPC, EDQUOT, EIO, EROFS) of the latest open of a file SQLite made on this
// thread, taken (0 when none): SQLite says only that it could not open the file (a journal it makes
// on a full disk), with the errno of the read-only try it makes after the refusal.
int takeOpenFailure();

// Makes SQLite's default file layer the one above (done once, before the first database of the
// process is opened).
void InstallBesideFileLayer();

// While one lives on a thread, the layer refuses SQLite's opens of an existing rollback journal for
// its playback there (a journal left by a writer that died), and notes that it did: the caller is
// making a change without syncs, which must not play a journal back, since a journal's playback is
// only safe with its syncs.
class TNoJournalPlayback
{
public:
    TNoJournalPlayback();
    ~TNoJournalPlayback();
    TNoJournalPlayback(const TNoJournalPlayback &) = delete;
    TNoJournalPlayback &operator=(const TNoJournalPlayback &) = delete;
    // Whether a journal was refused while this one lived.
    bool refused() const;
};

namespace besidefile_test {
// Runs Hook with the name of a rollback journal or a log after the layer checked its name and before
// SQLite opens it, so that a test can put something else there. Empty: none.
void OnJournalOpen(std::function<void(const QString &Name)> Hook);
} // namespace besidefile_test

} // namespace jet
