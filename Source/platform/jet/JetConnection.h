#pragma once
// A connection to one database file over the SQLite C API, with Jet's behaviour where the program
// relies on it: statements are Jet SQL, translated by jet::translate and cached per connection;
// the shared public database is attached so that unqualified names reach its tables; several
// statements can run as one all-or-nothing unit.
#include "JetError.h"
#include "JetSchema.h"
#include "JetSql.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace jet {

class BookSync;
class Checkpointer;
class Connection;
class WorkFile;

// Something that still steps a select of a connection (a data set that reads its rows as they are
// needed). Before the connection writes, begins, commits or rolls back a unit, or closes, every such
// reader reads the rest of its rows: a change made on the same connection never shows halfway
// through a reader's rows, and a rollback never cuts a reader short. A reader that steps its select
// on the connection's snapshot reader (Connection::snapshotReader) reads the book as it was at its
// first row whatever the connection writes meanwhile: it reads the rest only when the connection
// closes, runs SQLite SQL of its own (executeNative) or attaches or detaches a database.
class PendingReader
{
public:
    virtual void finishReading() noexcept = 0;

protected:
    ~PendingReader() = default;
};

// A name written as an SQLite identifier: in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString &name);

// A prepared SQLite statement lent by a connection's cache; it goes back to the cache (reset, its
// bindings cleared) when the object is destroyed. Move-only; it must not outlive the connection.
class Statement
{
public:
    Statement() = default;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt *handle() const { return m_stmt; }

    // Parameters are numbered from 1.
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString &value);
    void bindBlob(int index, const QByteArray &value);

    // True when a row is ready, false when the statement is done. Throws EOleException.
    bool step();
    // Runs the statement to its end; returns the number of rows it changed.
    qint64 run();
    void reset();

    int columnCount() const;
    bool columnIsNull(int column) const;
    qint64 columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;

private:
    friend class Connection;
    void release();

    Connection *m_connection = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_key;            // the SQL text the statement is cached under
    quint64 m_generation = 0; // the connection's open count when it was prepared
    bool m_writes = false;    // not a read-only statement: asked once, as every step of a walk checks it
};

struct OpenOptions
{
    bool create = false;   // make the file when it does not exist (schema builders, tests, benchmarks)
    bool readOnly = false; // open without writing; no journal mode is set
};

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens a database file: WAL journal, a busy timeout, foreign keys off, double-quoted texts never
    // taken for names, the Jet functions registered, the remembered databases attached again.
    // Throws EOleException when the file is missing, is not a database, or cannot be opened.
    //
    // Before each commit the files beside the book that the program made get the book's present
    // rights (followDatabaseRights); one that lets others than the book's writers write it refuses
    // the commit with EBesideFile, and so does a book this user may no longer write
    // (writeRightTaken). A log that still lets others write it and was written at or after the
    // book's rights last changed may hold the writing of someone the book no longer lets write
    // (logWrittenSinceRightsChanged): that commit and every later write until the book is opened
    // again are refused, and the close leaves the log as it is, unread, for the next open to refuse
    // with what to do. Reads never show what such a log holds: the file layer refuses them once it
    // finds the log so (before SQLite reads it), and they fail as EChangedBook in those words. The
    // close of a book this user may no longer write writes nothing into it either: the log keeps the
    // saves confirmed while they could, for the next open.
    //
    // A file open for writing keeps every commit that returned: the log is synced at each commit.
    // The file itself and its folder are synced from the open on (from the end of the
    // UnconfirmedWrites the open was made in), on a thread of their own (BookSync), and the first
    // commit waits for that sync: a file copied in just before its open is on the disk before a
    // change to it is confirmed. A sync that failed fails every later commit with SQLite's I/O error
    // of a sync (SQLITE_IOERR_FSYNC) and the errno of the call. A save that would wait for that sync
    // waits for it before SQLite begins, showing the wait (SetDiskWaitSign). The log is written into
    // the file by checkpoints on a thread of their own (Checkpointer), never by the commit that
    // fills it.
    void open(const QString &fileName, const OpenOptions &options = {});
    // Closes the file; an open transaction is rolled back. Attachments stay remembered. A file open
    // for writing leaves WAL mode (its log written into it and synced) on a thread of its own while
    // the window's thread shows the wait and repaints (RunShowingWait); the connection is closed
    // for whatever runs meanwhile.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString fileName() const { return m_fileName; }
    sqlite3 *handle() const { return m_db; }

    // --- Jet SQL ---
    // Runs one statement of Jet SQL that returns no rows; returns the number of rows it changed.
    qint64 execute(const QString &jetSql);
    // The translation of a statement (cached). Throws EOleException when the text cannot be translated.
    Translation translate(const QString &jetSql, bool addRowId);
    // The result columns of a translated select that take their kind from a column (see Schema).
    QHash<QString, FieldType> expressionTypes(const QString &sqliteSelect);

    // --- SQLite SQL ---
    // Runs one or more statements of SQLite SQL without rows (schema scripts, pragmas).
    void executeNative(const QString &sql);
    // A prepared statement of SQLite SQL from the cache. Throws EOleException.
    Statement prepare(const QString &sql);
    qint64 lastInsertRowId() const;

    // A consistent copy of the open database in another file (overwritten), for copies taken while
    // the file is in use: a plain file copy of a database in WAL mode can miss or tear the latest
    // changes. The copy is written beside the target under another name and renamed over it; where
    // others may write the target's folder, it is written in the user's private work folder and
    // carried into the target as one whole file (JetWorkFile.h).
    void copyTo(const QString &fileName);
    // The same copy into a work file, written only through the file that work file made. Throws
    // EOleException.
    void copyInto(const WorkFile &work);

    // --- Attached databases ---
    // Attaches a database file under an alias and remembers it, so that every later open of this
    // connection attaches it again. The file must exist. Throws EOleException.
    void attach(const QString &fileName, const QString &alias);
    void detach(const QString &alias);
    // Remembered attachments: (alias, file name).
    QList<std::pair<QString, QString>> attachments() const { return m_attachments; }

    // --- Transactions: nested units, each all or nothing ---
    // A unit inside another is a savepoint: its rollback undoes only its own statements, and nothing
    // is stored until the outermost unit commits.
    //
    // The outermost unit of a save (UnitKind::Write) takes the book's write lock as it begins. A lock
    // taken only at the unit's first write, after its reads, is refused at once when another program
    // holds it (SQLite never waits for a lock a read of the unit would then see out of date). While
    // another program holds the book, the begin waits for it, up to SQLite's busy time, showing the
    // wait (SetDiskWaitSign); once that time is up the unit begins without the lock, and its first
    // write is refused as the book in use (SQLITE_BUSY), without waiting again. A read unit
    // (UnitKind::Read) takes no lock: it holds nobody's writes up.
    enum class UnitKind { Write, Read };
    void beginTransaction(UnitKind kind = UnitKind::Write);
    void commit();
    void rollback();
    int transactionLevel() const { return m_transactionLevel; }

    // --- Schema ---
    SchemaInfo *schemaInfo() { return &m_schema; }
    const Schema &schema() const { return m_schema; }
    // Tables and views of the main database, without SQLite's own tables and attached ones.
    QStringList tableNames();
    // Columns of a table or view of the main database or, when it has none of that name, of an
    // attached one. Empty when there is no such table.
    QStringList columnNames(const QString &table);
    // Forgets the schema, the translations and the cached statements (after a change of tables).
    void schemaChanged();

    // --- Writes that confirm nothing (see UnconfirmedWrites) ---
    void beginUnconfirmedWrites();
    void endUnconfirmedWrites();

    // --- Work before each commit of a file open for writing ---
    // Runs Hook before every commit that stores a change, on the thread that commits (it must not use
    // this connection, and what it throws is dropped): the open book brings the files made for it to
    // its present rights there. Kept across opens; empty: none.
    void setBeforeCommit(std::function<void()> hook) { m_beforeCommitHook = std::move(hook); }

    // --- Readers that still step a select (see PendingReader) ---
    // Another connection to the same file, on which a reader that reads its rows as they are needed
    // steps its select. In WAL mode a read keeps the state of the book at its first step for as long
    // as it steps, while this connection writes and commits: so a save need not first read the rest
    // of an open register's rows (tens of thousands in a large account). The readers of one such
    // connection share its read, so a reader opened after this connection wrote gets one whose
    // readers all began after the write, or whose readers have all ended (a few are kept, opened
    // when first needed). Null where none can serve: inside a unit (its changes are this
    // connection's alone until it commits), on a connection that does not write, on a database in
    // memory, when every one kept still reads an older state, or when none can be opened; the
    // reader then steps here.
    Connection *snapshotReader();
    // SteppingOn: the connection the reader steps its select on (this one, or one snapshotReader()
    // gave).
    void addReader(PendingReader *reader, Connection *steppingOn = nullptr);
    void removeReader(PendingReader *reader);
    // Every pending reader that steps on this connection reads the rest of its rows.
    void finishReaders();

private:
    friend class Statement;
    void checkOpen() const;
    [[noreturn]] void fail(int rc, const QString &context = QString()) const;
    void giveBack(Statement &statement);
    void dropStatementCache();
    void attachNow(const QString &fileName, const QString &alias);
    void enterWalMode();
    // The log's sync at a commit: at every one, or (while writes confirm nothing) left to the next.
    int setCommitSync();
    // Whether the log beside the file is missing or holds nothing.
    bool logIsEmpty() const;
    static int beforeCommit(void *self);
    // A write outside SQLite's calls that would wait in the first commit for the book's sync waits
    // for it here, with the wait shown (SetDiskWaitSign).
    void awaitBookSync();
    static int onBusy(void *self, int count);
    // Begins the outermost unit with the write lock of the book's file, waiting for another
    // program's hold in the program's own loop with the wait shown. False when the busy time passed
    // (or the book has no table to lock it by).
    bool beginWriting();
    // Begins the book's log and its index again, as new files with the book's present rights, once
    // they had to be narrowed (besideNarrowed): whoever opened them for writing while allowed keeps
    // descriptors that then lead to removed files. Only with no unit or statement under way and
    // while no other program has the book open: else the files stay as they are, and it is tried
    // again at the next statement.
    void renewBesideFiles();
    static int onLogCommit(void *self, sqlite3 *db, const char *name, int pages);
    // The errno of the book's failed sync when Code is a commit the hook refused for it, else 0.
    int refusedCommitErrno(int code) const;
    // The readers on the snapshot readers read the rest of their rows, and those close.
    void closeSnapshotReaders();
    // Throws EChangedBook when the failure Code was the book's files changed under the connection
    // (or a commit refused for that), and remembers it.
    void throwIfChanged(int code, int system);
    // Throws EChangedBook once the connection has found its book changed under it, and EBesideFile
    // once it has found its log written by someone else since the book's rights changed.
    void refuseIfChanged() const;
    // Throws EBesideFile when Code is a commit the hook refused for a file beside the book.
    void throwIfBesideRefused(int code);
    // The file whose call failed with SQLite's Code in the statement Sql: the book's log or its index
    // where the code says so, else Book (the book's name for the failure).
    QString failedFile(int code, const QString &book, const QString &sql) const;

    sqlite3 *m_db = nullptr;
    std::unique_ptr<BookSync> m_bookSync; // the sync of a file open for writing, from its open on
    std::unique_ptr<Checkpointer> m_checkpointer; // the log's checkpoints, off the thread that commits
    int m_unconfirmed = 0;                // UnconfirmedWrites alive: commits wait for no sync of the file
    bool m_logUnsynced = false;           // meanwhile a log begun empty is written without syncs (setCommitSync)
    int m_deferredLogPages = 0;           // the log's pages that ask for a checkpoint once they are done
    std::function<void()> m_beforeCommitHook;
    qint64 m_busySinceMs = 0;             // when SQLite's busy time began (a steady clock's milliseconds)
    QByteArray m_lockSql;                 // the write that changes nothing and takes the book's write lock
    bool m_busyOver = false;              // SQLite's busy time is used up for this unit, or waited for by the program
    bool m_endingElsewhere = false;       // the close ends the file on another thread (RunShowingWait)
    std::vector<sqlite3_stmt *> m_leftovers; // statements given back meanwhile, finalized after it
    QString m_fileName;
    qint64 m_openedBytes = -1; // the size of the file once it was open; -1 while it opens
    quint64 m_bookDev = 0;     // the file SQLite opened under the name, as the system knows it
    quint64 m_bookIno = 0;
    qint64 m_largestBytes = -1; // the largest size the program saw the file have since the open
    QString m_changedBook;     // why the book was found changed under the connection; empty: it was not
    int m_changedCode = 0;     // SQLite's code of the failure that found it
    mutable QString m_besideRefusal; // why the last commit was refused for a file beside the book
    mutable QString m_logRefusal;    // why the log is never written into the book while it is open; empty: none
    quint64 m_generation = 0;
    int m_transactionLevel = 0;
    Schema m_schema;
    QList<std::pair<QString, QString>> m_attachments;

    struct CachedTranslation
    {
        Translation translation;
        quint64 lastUse = 0;
    };
    struct CachedStatement
    {
        sqlite3_stmt *stmt = nullptr;
        quint64 lastUse = 0;
    };
    QHash<QString, CachedTranslation> m_translations[2]; // [addRowId]
    QHash<QString, QHash<QString, FieldType>> m_expressionTypes;
    QHash<QString, CachedStatement> m_statements;
    std::vector<PendingReader *> m_readers;
    struct SnapshotReader
    {
        std::unique_ptr<Connection> connection;
        std::vector<PendingReader *> readers; // stepping there; they share one read of the book
        quint64 writes = 0;                   // m_writeCount when the first of them began
    };
    std::vector<SnapshotReader> m_snapshots; // see snapshotReader()
    bool m_isSnapshot = false;               // this is another connection's snapshot reader
    bool m_renewing = false;                 // the log and its index are being begun again (renewBesideFiles)
    quint64 m_writeCount = 0;                // statements that wrote, begun on this connection
    quint64 m_useCounter = 0;
};

// The book's file was cut short, or another file was written over it, while a connection had it open
// (another user or program did it in place): the pages the connection still needs are gone. Its log
// or its shared-memory index cut short is the same case. The message says so in the user's words,
// with the file and what to do; the code is SQLite's (a damaged file, an I/O error). A log the file
// layer refuses to read, since someone who may no longer write the book may have written it, is
// said the same way, in its own words. Once a connection has found it, every later write and commit
// of it fails so, until it is opened again.
class EChangedBook : public EOleException
{
public:
    using EOleException::EOleException;
};

// EChangedBook's words for the book File whose log ("-wal") was cut short under a connection: what
// a check that reports the failed read as a finding (SQLite's short read) says.
QString changedLogReason(const QString &File);

// Brings a closed database file to its last committed state when a writer killed midway (in a
// save, or in the close that leaves WAL mode) left a hot rollback journal or a write-ahead log
// beside it. SQLite applies those only on a connection that may write: a read-only one fails with
// "attempt to write a readonly database". So whatever reads a file without writing it calls this
// first. Nothing is done when no journal or log with content is beside the file; a journal that a
// live writer still holds is no hot journal and stays. Throws EOleException when the file cannot be
// opened or read (a damaged file gives SQLITE_CORRUPT or SQLITE_NOTADB).
void settleJournals(const QString &fileName);

// While one lives, the commits of a connection neither wait for the sync of its file begun at the
// open nor sync the log themselves: for what the open of a book writes of its own accord (a
// checkpoint of its sums, a default budget, the plans that fell due), which confirms nothing to the
// user. A book just copied in would otherwise hold up its open until the whole copy had reached the
// disk (on ext4 a sync of the log waits for the copy's blocks too); a log begun empty is not even
// synced for its header then. Such a commit reaches the disk with the next confirmed one, whose
// sync of the log covers it; a power cut before that loses it whole (a log never holds half a
// commit), as an open that never ran, and a cut before the copy itself is on the disk takes the
// copy and it together, as it would have taken the copy alone.
class UnconfirmedWrites
{
public:
    explicit UnconfirmedWrites(Connection &connection) : m_connection(connection) { m_connection.beginUnconfirmedWrites(); }
    ~UnconfirmedWrites() { m_connection.endUnconfirmedWrites(); }
    UnconfirmedWrites(const UnconfirmedWrites &) = delete;
    UnconfirmedWrites &operator=(const UnconfirmedWrites &) = delete;

private:
    Connection &m_connection;
};

// An all-or-nothing unit for a scope: rolled back when it is left without commit().
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    void rollback();

private:
    Connection &m_connection;
    bool m_done = false;
};

// What the window shows while a write of the window's thread waits on the disk or on another
// program's hold of the file. The window's layer sets it; this layer shows nothing. While a wait
// lasts it is called about every tenth of a second, and once more with Ended when it is over; a
// wait in SQLite's busy time that ends with the book had is not told (the window's layer ends its
// sign once its loop runs again).
enum class DiskWaitKind {
    BookSync, // the first save into a book just copied in waits for the book to reach the disk
    HeldBook, // another program holds the book: SQLite's busy time
    Flush,    // the book's writes reach the disk: the close's checkpoint, a compaction's sync
};
struct DiskWait
{
    DiskWaitKind Kind = DiskWaitKind::BookSync;
    qint64 Done = 0;  // of Total (the book's bytes on the disk; a compaction's parts), 0 of 0 when not known
    qint64 Total = 0;
    int ElapsedMs = 0;
    // The wait is outside every SQLite call: the window may repaint and take its queued messages.
    // Inside one (SQLite's busy time) nothing may run on the connection: only the cursor changes.
    bool MayPump = false;
    bool Ended = false;
};
using DiskWaitSign = std::function<void(const DiskWait &)>;
void SetDiskWaitSign(DiskWaitSign Sign);

class WaitProgress; // JetWaitProgress.h

// Runs Work, which waits on the disk: on the window's thread (a sign set there) it runs on a thread of
// its own while the sign shows the wait as Kind and the window repaints; elsewhere in place. Work
// must use nothing the window's thread may use meanwhile (no connection of that thread). What it
// throws is thrown here. Progress, when given, is what Work moves forward: the sign is told how far
// it has come (Done of Total; 0 of 0 while its length is not known).
void RunShowingWait(DiskWaitKind Kind, const std::function<void()> &Work, const WaitProgress *Progress = nullptr);

namespace connection_test {
// Runs Hook in every open for writing after the open's first statement and before the file enters
// WAL mode, so that a test can leave a journal there. Empty: none.
void BeforeWalMode(std::function<void()> Hook);

} // namespace connection_test

} // namespace jet
