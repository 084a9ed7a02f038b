#include "JetConnection.h"
#include "JetWaitProgress.h"
#include "JetBesideFiles.h"
#include "JetBookSync.h"
#include "JetCheckpointer.h"
#include "JetSharedMemory.h"
#include "KeptLocks.h"
#include "JetWorkFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

namespace jet {

namespace {

std::function<void()> &beforeWalModeHook()
{
    static std::function<void()> hook;
    return hook;
}

constexpr int BusyTimeoutMs = 5000;
// How often a wait of the window's thread is shown (and the window repaints).
constexpr int WaitSignEveryMs = 100;

DiskWaitSign &diskWaitSign()
{
    static DiskWaitSign sign;
    return sign;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The pauses between two tries at a lock another program holds, as SQLite's busy timeout makes them:
// short at first, then WaitSignEveryMs each.
int busyPause(int count)
{
    static constexpr int Delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
    return count < int(std::size(Delays)) ? Delays[count] : WaitSignEveryMs;
}

// Where a wait may be shown: the thread of the window, with its sign set.
bool signedThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return diskWaitSign() && app && QThread::currentThread() == app->thread();
}

// The commit hook of the close's leaving WAL mode, which runs off the window's thread: what the
// connection's own hook asks of the book, asked before (Refuse) or safe there (the book's sync).
struct ClosingCommit
{
    bool Refuse = false;
    BookSync *Sync = nullptr;
    static int check(void *self)
    {
        const auto *c = static_cast<const ClosingCommit *>(self);
        return c->Refuse || (c->Sync && c->Sync->wait() != 0) ? 1 : 0;
    }
};

// The most each open book keeps of its pages in memory (and the in-memory budget of its sorts): as
// much as SQLite's own default. See Connection::open.
constexpr int PageCacheKiB = 2000;
constexpr qsizetype TranslationCacheSize = 512;
constexpr qsizetype StatementCacheSize = 64;
constexpr qsizetype ExpressionTypeCacheSize = 256;
// Connections kept for readers that read a state of the book of their own (Connection::snapshotReader):
// registers open on several pages, each with its list and its running balance, while the book changes.
constexpr size_t MaxSnapshotReaders = 3;

QString lastError(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

const QString MsgChangedBook =
    QStringLiteral("账簿 %1 在打开期间被其他用户或程序截短或覆盖，其中的内容已无法读取。请关闭账簿（也请正在使用它的家人关闭），"
                   "再重新打开它；如果账簿已经损坏，请从备份恢复。");

const QString MsgChangedBesideFile =
    QStringLiteral("账簿 %1 旁的文件 %2 在打开期间被其他用户或程序截短或覆盖，账簿已无法继续使用。请关闭账簿（也请正在使用它的家人关闭），"
                   "再重新打开它；如果账簿已经损坏，请从备份恢复。");

// The error of a failed call: the file layer's reason when it refused a file the call needed (a
// journal beside the book, a folder others may write), else SQLite's own.
[[noreturn]] void throwFailure(const QString &message, int code, int system = 0, const QString &file = QString())
{
    if ((code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_IOERR)
        if (QString why = takeLayerRefusal(); !why.isEmpty())
            throw EBesideFile(why, code, system, file);
    // SQLite opens a book for reading when the user may no longer write it (an open again after the
    // right was taken away): a write then is refused for the lost right, not for the file system.
    if ((code & 0xff) == SQLITE_READONLY && !file.isEmpty())
        if (QString why = writeRightTaken(file); !why.isEmpty())
            throw EBesideFile(why, code, EACCES, file);
    // The only short read SQLite reports is of a log that another connection's index says is longer:
    // someone cut it short under that connection (the book a member has open), not the disk.
    if (code == SQLITE_IOERR_SHORT_READ && !file.isEmpty())
        throw EChangedBook(changedLogReason(file), code, system, file);
    // A file SQLite could not make (a journal on a full disk): the disk's refusal, not the errno
    // of SQLite's read-only try after it.
    if (const int refused = takeOpenFailure(); refused != 0 && (code & 0xff) == SQLITE_CANTOPEN)
        system = refused;
    throw EOleException(message, code, system, file);
}

// The file of the database Db's main schema, empty for one in memory.
QString mainFileOf(sqlite3 *db)
{
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? QFile::decodeName(name) : QString();
}

// The errno of the file call under SQLite's I/O error. SQLite keeps it for a failure inside a
// transaction, but a single statement's own commit fails after that point and leaves an older
// failure's errno (or none) there: for such a statement (Single: no transaction was open when it
// began) the errno right after the call, AfterCall, is the failing call's.
int failedCallErrno(sqlite3 *db, bool single, int afterCall)
{
    if (single && afterCall != 0 && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_IOERR)
        return afterCall;
    return sqlite3_system_errno(db);
}

quint32 bigEndian32(const unsigned char *bytes)
{
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
}

// Whether the database file open as Fd, of Size bytes, holds fewer bytes than its header says that
// it holds. The size in the header counts only where the version that wrote it says it is kept.
bool shorterThanHeader(int fd, qint64 size)
{
    unsigned char header[100];
    if (::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0
        || bigEndian32(header + 24) != bigEndian32(header + 92))
        return false;
    const qint64 pageSize = header[16] == 0 && header[17] == 1 ? 65536 : qint64(header[16]) << 8 | header[17];
    return size < qint64(bigEndian32(header + 28)) * pageSize;
}

// Whether the database file File now holds fewer bytes than it did when it was opened (Opened), or
// than its own header says that it holds: it was cut short, or a shorter file was written over it.
bool cutShort(const char *file, qint64 opened)
{
    bool shorter = false;
    // The book is open here: looked at without dropping the locks SQLite holds on it (KeptLocks.h).
    RunKeepingLocks([&] {
        const int fd = ::open(file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            shorter = st.st_size < opened || shorterThanHeader(fd, st.st_size);
        ::close(fd);
    });
    return shorter;
}

// Whether the book SQLite writes (the file Dev, Ino under the name File) is cut short now: shorter
// than the largest size the program saw it have (Largest, which a larger size now becomes). Within
// a session a book only grows (a checkpoint never shortens it), also when another program's
// checkpoint writes it; its header may say more than it holds while a checkpoint writes it, or after
// one was killed, so only sizes seen count. Looked at through SQLite's own descriptor, never one of
// the program's (KeptLocks.h): one fstat.
bool cutShortAtCommit(const QByteArray &file, quint64 dev, quint64 ino, qint64 &largest)
{
    bool cut = false;
    withHeldDatabase(QFile::decodeName(file), [&](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || quint64(st.st_dev) != dev || quint64(st.st_ino) != ino)
            return false;
        cut = qint64(st.st_size) < largest;
        largest = std::max(largest, qint64(st.st_size));
        return true;
    });
    return cut;
}

// Why a call on the open book Db (Opened: its size then; -1 while it opens) failed as a damaged file
// or an I/O error because another user or program changed the book's files in place meanwhile: cut
// the book short or wrote over it, cut its log short (the only short read SQLite reports: one of the
// book's own is read as zeros), or its index; or the file layer refused to read its log, which someone
// who may no longer write the book may have written. Empty when that was not the reason.
QString changedBookReason(sqlite3 *db, qint64 opened, int code)
{
    const int primary = code & 0xff;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB && primary != SQLITE_IOERR)
        return QString();
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return QString();
    const QString book = QFile::decodeName(file);
    // The files beside the book are cut under a reader that another connection's index leads, also
    // while it opens (a look at a book a member has open): nothing else makes them short.
    if (IndexCut(db))
        return MsgChangedBesideFile.arg(book, book + QStringLiteral("-shm"));
    // A log someone who may no longer write the book may have written: nothing of the book is read.
    if (LogRefused(db))
        return logWrittenReason(book);
    if (code == SQLITE_IOERR_SHORT_READ || LogCut(db))
        return MsgChangedBesideFile.arg(book, book + QStringLiteral("-wal"));
    if (opened < 0)
        return QString();
    return cutShort(file, opened) ? MsgChangedBook.arg(book) : QString();
}

// Why nothing of the log may be written into the book File (opened as the file Dev, Ino, of Opened
// bytes) now, asked off the thread of the connection that commits: the name leads to another file,
// or the file was cut short (within a session it only grows), or a commit now would be refused for
// the book's rights (see Connection::open).
// Why nothing may be written into the book File now, for its rights: this user's right taken, a log
// written since the rights changed (kept in Log, when given, once found: it holds for the rest of
// the session), or the files beside it that could not follow the book's rights.
QString writeRefusal(const QString &book, QString *log = nullptr)
{
    if (QString why = writeRightTaken(book); !why.isEmpty())
        return why;
    QString found;
    QString &logRefusal = log ? *log : found;
    if (logRefusal.isEmpty())
        logRefusal = logWrittenSinceRightsChanged(book);
    return logRefusal.isEmpty() ? followDatabaseRights(book) : logRefusal;
}

QString checkpointRefusal(const QByteArray &file, dev_t dev, ino_t ino, qint64 opened)
{
    const QString book = QFile::decodeName(file);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0 || st.st_dev != dev || st.st_ino != ino || cutShort(file.constData(), opened))
        return MsgChangedBook.arg(book);
    return writeRefusal(book);
}

// Drops the older half of a cache when it has grown past its size.
template <typename Hash, typename OnDrop>
void trimCache(Hash &hash, qsizetype limit, OnDrop onDrop)
{
    if (hash.size() <= limit)
        return;
    std::vector<quint64> uses;
    uses.reserve(size_t(hash.size()));
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        uses.push_back(it->lastUse);
    auto middle = uses.begin() + qsizetype(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    const quint64 cutoff = *middle;
    for (auto it = hash.begin(); it != hash.end();) {
        if (it->lastUse < cutoff) {
            onDrop(*it);
            it = hash.erase(it);
        } else {
            ++it;
        }
    }
}

// The first word of a statement, lower case.
QString firstWord(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && !sql[i].isLetter())
        ++i;
    qsizetype j = i;
    while (j < sql.size() && sql[j].isLetter())
        ++j;
    return sql.mid(i, j - i).toLower();
}

bool changesSchema(const QString &sqliteSql)
{
    const QString word = firstWord(sqliteSql);
    return word == QLatin1String("create") || word == QLatin1String("alter") || word == QLatin1String("drop");
}

} // namespace

QString changedLogReason(const QString &File) { return MsgChangedBesideFile.arg(File, File + QStringLiteral("-wal")); }

QString quoteIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// ------------------------------------------------------------------------------------------------
// Statement

Statement::Statement(Statement &&other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_key(std::move(other.m_key)), m_generation(other.m_generation), m_writes(other.m_writes)
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        release();
        m_connection = std::exchange(other.m_connection, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_key = std::move(other.m_key);
        m_generation = other.m_generation;
        m_writes = other.m_writes;
    }
    return *this;
}

Statement::~Statement() { release(); }

void Statement::release()
{
    if (!m_stmt)
        return;
    if (m_connection)
        m_connection->giveBack(*this);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_connection = nullptr;
}

void Statement::bindNull(int index) { sqlite3_bind_null(m_stmt, index); }
void Statement::bindInt(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
void Statement::bindDouble(int index, double value) { sqlite3_bind_double(m_stmt, index, value); }

void Statement::bindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::bindBlob(int index, const QByteArray &value)
{
    sqlite3_bind_blob64(m_stmt, index, value.constData(), sqlite3_uint64(value.size()), SQLITE_TRANSIENT);
}

bool Statement::step()
{
    // A statement that writes runs only after the connection's pending readers have read their rows.
    if (m_writes && m_connection && !sqlite3_stmt_busy(m_stmt)) {
        if (!m_connection->m_readers.empty())
            m_connection->finishReaders();
        // A single statement is a write transaction of its own.
        if (m_connection->m_transactionLevel == 0 && m_connection->m_db)
            m_connection->renewBesideFiles();
        ++m_connection->m_writeCount; // readers opened from now on read another state
    } else if (m_connection && m_connection->m_transactionLevel == 0 && m_connection->m_readers.empty() && !sqlite3_stmt_busy(m_stmt)) {
        // A read too: the log and its index are begun again before anything more is read of them.
        m_connection->renewBesideFiles();
    }
    if (m_writes && m_connection)
        m_connection->refuseIfChanged();
    sqlite3 *db = sqlite3_db_handle(m_stmt);
    const bool single = sqlite3_get_autocommit(db) != 0;
    takeLayerRefusal();
    errno = 0;
    const int rc = sqlite3_step(m_stmt);
    const int afterCall = errno;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int system = failedCallErrno(db, single, afterCall);
    const QString message = lastError(db);
    const int code = sqlite3_extended_errcode(db);
    sqlite3_reset(m_stmt);
    if (m_connection) {
        m_connection->throwIfChanged(code, system);
        m_connection->throwIfBesideRefused(code);
    }
    if (const int why = m_connection ? m_connection->refusedCommitErrno(code) : 0)
        throwFailure(QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR_FSYNC)), SQLITE_IOERR_FSYNC, why, mainFileOf(db));
    throwFailure(message, code, system,
                 m_connection ? m_connection->failedFile(code, mainFileOf(db), QString::fromUtf8(sqlite3_sql(m_stmt))) : mainFileOf(db));
}

qint64 Statement::run()
{
    while (step()) {
    }
    return sqlite3_changes64(sqlite3_db_handle(m_stmt));
}

void Statement::reset() { sqlite3_reset(m_stmt); }
int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }
bool Statement::columnIsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
qint64 Statement::columnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }
double Statement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Statement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

// ------------------------------------------------------------------------------------------------
// Connection

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::checkOpen() const
{
    if (!m_db)
        throw EOleException(QStringLiteral("The connection is not open."));
}

void Connection::fail(int rc, const QString &context) const
{
    QString message = m_db ? lastError(m_db) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    if (m_db)
        const_cast<Connection *>(this)->throwIfChanged(sqlite3_extended_errcode(m_db), sqlite3_system_errno(m_db));
    throw EOleException(message, m_db ? sqlite3_extended_errcode(m_db) : rc, m_db ? sqlite3_system_errno(m_db) : 0, m_fileName);
}

void Connection::open(const QString &fileName, const OpenOptions &options)
{
    close();
    if (!options.create && !QFileInfo(fileName).isFile())
        throw EOleException(QStringLiteral("Could not find file '%1'.").arg(fileName));
    checkBesideFiles(fileName);

    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly)
        flags |= SQLITE_OPEN_CREATE;
    flags |= SQLITE_OPEN_NOMUTEX; // one connection, one thread
    sqlite3 *db = nullptr;
    takeLayerRefusal();
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? lastError(db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throwFailure(QStringLiteral("%1 ('%2')").arg(message, fileName), rc, 0, fileName);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, &Connection::onBusy, this);
    // A text in double quotes is a text, never a column name that happens to be missing.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 0, nullptr);

    ForgetLogCut(sqlite3_db_filename(db, "main"));
    m_db = db;
    m_fileName = fileName;
    ++m_generation;
    m_schema.reset(db);
    try {
        // The first statement reads the header: a file that is no database fails here. A journal a
        // crash left beside the file is played back here too, with every sync it needs.
        executeNative(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        if (!options.readOnly) {
            enterWalMode();
            // Begun now, or once what the open of a book writes of its own accord is written.
            m_bookSync = std::make_unique<BookSync>(QFile::decodeName(sqlite3_db_filename(db, "main")));
            if (m_unconfirmed == 0)
                m_bookSync->start();
            sqlite3_commit_hook(db, &Connection::beforeCommit, this);
        }
        executeNative(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // Every page of the book is read through a small page cache, never through a memory map. A
        // map leaves each page it has read resident in the process (and, as the system maps pages
        // in runs, those around it) for as long as the book is open: every memory monitor shows them
        // as the program's, a walk over a large book made it hold most of the book, and the faults
        // that map them cost a cold walk more than the cache's reads of the same pages. A large
        // cache fills with memory of the program's own instead. A small one holds what a walk
        // reads again soon; the rest the system's file cache keeps. And a read of a page that is
        // gone, when another user or program cut the file short, stays an error (EChangedBook),
        // where through a map it ends the program with SIGBUS.
        executeNative(QStringLiteral("PRAGMA cache_size=-%1").arg(PageCacheKiB));
        if (!registerFunctions(db))
            throw EOleException(QStringLiteral("The Jet functions could not be registered: ") + lastError(db));
        for (const auto &[alias, file] : std::as_const(m_attachments))
            attachNow(file, alias);
    } catch (...) {
        close();
        throw;
    }
    struct stat st {};
    const char *opened = sqlite3_db_filename(db, "main");
    const bool found = opened && *opened && ::stat(opened, &st) == 0;
    m_openedBytes = found ? qint64(st.st_size) : 0;
    m_bookDev = found ? quint64(st.st_dev) : 0;
    m_bookIno = found ? quint64(st.st_ino) : 0;
    m_largestBytes = m_openedBytes;
    if (!options.readOnly && found) {
        const QByteArray file(opened);
        m_checkpointer = std::make_unique<Checkpointer>(QFile::decodeName(file), [file, dev = st.st_dev, ino = st.st_ino, bytes = m_openedBytes] {
            return checkpointRefusal(file, dev, ino, bytes);
        });
        sqlite3_wal_hook(db, &Connection::onLogCommit, this);
    }
}

void Connection::enterWalMode()
{
    if (beforeWalModeHook())
        beforeWalModeHook()();
    // Entering WAL mode rewrites only the header's version bytes, and a log found beside the file is
    // read whatever they say: the switch needs no sync. With one, a book just copied in would wait at
    // every open until the copy's pages had all reached the disk. A journal that a writer in rollback
    // mode left since the open's first statement is not played back without syncs: the switch is
    // then made again with them, after the journal's playback.
    bool refused = false;
    {
        TNoJournalPlayback noPlayback;
        executeNative(QStringLiteral("PRAGMA synchronous=OFF"));
        try {
            executeNative(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const EOleException &) {
            if (!noPlayback.refused())
                throw;
            refused = true;
        }
    }
    if (refused) {
        executeNative(QStringLiteral("PRAGMA synchronous=FULL"));
        executeNative(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        executeNative(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    if (const int rc = setCommitSync(); rc != SQLITE_OK)
        fail(rc);
}

int Connection::setCommitSync()
{
    // Every commit syncs the log before it returns: a change the program confirmed outlasts a power
    // cut. NORMAL leaves the log to the next checkpoint or sync, but never tears a commit. (Setting
    // it touches no file, and leaves the readers of the connection where they are.)
    //
    // Even at NORMAL SQLite syncs the header of a log when it writes its first frame, and the log is
    // new at every open (the close leaves WAL mode): on a book just copied in, that sync waits until
    // the whole copy has reached the disk (ext4's journal). So the writes that confirm nothing start
    // a log that holds no frame yet without any sync (OFF): no older frame is there that a header
    // lost in a power cut could bring back, and the log is not begun again meanwhile, since its
    // checkpoints wait for the end of those writes (onLogCommit). The next confirmed commit syncs the
    // log whole, header and all.
    m_logUnsynced = m_unconfirmed > 0 && logIsEmpty();
    const char *level = m_unconfirmed == 0 ? "PRAGMA synchronous=FULL" : m_logUnsynced ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL";
    return sqlite3_exec(m_db, level, nullptr, nullptr, nullptr);
}

bool Connection::logIsEmpty() const
{
    const char *file = sqlite3_db_filename(m_db, "main");
    const char *log = file && *file ? sqlite3_filename_wal(file) : nullptr;
    struct stat info {};
    if (!log || !*log)
        return false;
    return ::stat(log, &info) == 0 ? info.st_size == 0 : errno == ENOENT;
}

void Connection::beginUnconfirmedWrites()
{
    if (m_unconfirmed++ == 0 && m_db && sqlite3_db_readonly(m_db, "main") == 0)
        setCommitSync();
}

void Connection::endUnconfirmedWrites()
{
    if (--m_unconfirmed > 0 || !m_db || sqlite3_db_readonly(m_db, "main") != 0)
        return;
    setCommitSync();
    if (m_checkpointer && m_deferredLogPages > 0)
        m_checkpointer->logGrew(std::exchange(m_deferredLogPages, 0));
    if (m_bookSync)
        m_bookSync->start();
}

void Connection::throwIfChanged(int code, int system)
{
    if (!m_db)
        return;
    const QString why = code == SQLITE_CONSTRAINT_COMMITHOOK ? m_changedBook : changedBookReason(m_db, m_openedBytes, code);
    if (why.isEmpty())
        return;
    if (m_changedBook.isEmpty()) {
        m_changedBook = why;
        m_changedCode = code;
        if (m_checkpointer)
            m_checkpointer->refuse();
    }
    throw EChangedBook(why, m_changedCode, system, QFile::decodeName(sqlite3_db_filename(m_db, "main")));
}

void Connection::throwIfBesideRefused(int code)
{
    if (code == SQLITE_CONSTRAINT_COMMITHOOK && !m_besideRefusal.isEmpty())
        throw EBesideFile(std::exchange(m_besideRefusal, QString()), SQLITE_CANTOPEN, EACCES, m_fileName);
}

QString Connection::failedFile(int code, const QString &book, const QString &sql) const
{
    const QString file = mainFileOf(m_db);
    if (file.isEmpty())
        return book;
    switch (code) {
    // The calls of the log's index fail with codes of their own.
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMLOCK:
    case SQLITE_IOERR_SHMMAP:
        return file + QStringLiteral("-shm");
    // Once the book is open for writing, its log is what a statement writes and syncs: the book
    // itself is written by the checkpoints (on a connection of their own, or one a statement asks
    // for) and by the close.
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_TRUNCATE: {
        static const QRegularExpression checkpoint(QStringLiteral("\\bwal_checkpoint\\b"), QRegularExpression::CaseInsensitiveOption);
        return m_checkpointer && !checkpoint.match(sql).hasMatch() ? file + QStringLiteral("-wal") : book;
    }
    default:
        return book;
    }
}

void Connection::refuseIfChanged() const
{
    // What the connection found changed under it is never written over: a save now would be lost
    // (or mixed with what the other program wrote) at the next open.
    if (!m_changedBook.isEmpty())
        throw EChangedBook(m_changedBook, m_changedCode, 0, QFile::decodeName(sqlite3_db_filename(m_db, "main")));
    if (!m_logRefusal.isEmpty())
        throw EBesideFile(m_logRefusal, SQLITE_CANTOPEN, EACCES, m_fileName);
}

int Connection::beforeCommit(void *self)
{
    // A refused commit is rolled back by SQLite and fails as SQLITE_CONSTRAINT_COMMITHOOK.
    const auto *connection = static_cast<const Connection *>(self);
    if (!connection->m_changedBook.isEmpty())
        return 1;
    if (connection->m_beforeCommitHook) {
        try {
            connection->m_beforeCommitHook();
        } catch (...) {
        }
    }
    // The book cut short under the program where no read of it found that: the commit would be lost
    // (or mixed with the other program's pages) at the next open. Refused as a read that found it,
    // and every later one with it.
    const char *file = sqlite3_db_filename(connection->m_db, "main");
    auto *changing = static_cast<Connection *>(self);
    if (changing->m_checkpointer)
        changing->m_largestBytes = std::max(changing->m_largestBytes, changing->m_checkpointer->largestBook());
    if (changing->m_openedBytes >= 0 && file && *file
        && cutShortAtCommit(QByteArray(file), changing->m_bookDev, changing->m_bookIno, changing->m_largestBytes)) {
        changing->m_changedBook = MsgChangedBook.arg(QFile::decodeName(file));
        changing->m_changedCode = SQLITE_CONSTRAINT_COMMITHOOK;
        if (changing->m_checkpointer)
            changing->m_checkpointer->refuse();
        return 1;
    }
    // A right to write the book taken from this user since the open stops this program's writes
    // (SQLite's descriptors would still write). And what is committed goes through the log and its
    // index: nobody the book no longer lets write may write them.
    // A log written since the book's rights changed, while it still lets others write it, was
    // written by one of them (every program's commit narrows it first, or is refused): what it
    // holds is never written into the book, and it is left unchanged for the next open to refuse.
    const QString book = QFile::decodeName(sqlite3_db_filename(connection->m_db, "main"));
    const bool logRefusedBefore = !connection->m_logRefusal.isEmpty();
    connection->m_besideRefusal = writeRefusal(book, &connection->m_logRefusal);
    if (!logRefusedBefore && !connection->m_logRefusal.isEmpty() && connection->m_checkpointer)
        connection->m_checkpointer->refuse();
    if (!connection->m_besideRefusal.isEmpty())
        return 1;
    if (!connection->m_bookSync || connection->m_unconfirmed > 0)
        return 0;
    return connection->m_bookSync->wait() != 0 ? 1 : 0;
}

void Connection::awaitBookSync()
{
    const DiskWaitSign &sign = diskWaitSign();
    if (!sign || !m_bookSync || m_unconfirmed > 0 || !sqlite3_get_autocommit(m_db) || m_bookSync->waitFor(0))
        return;
    // The window repaints meanwhile: what runs then may close the book, or wait here in turn.
    const quint64 generation = m_generation;
    const qint64 began = steadyMs();
    DiskWait wait;
    wait.Kind = DiskWaitKind::BookSync;
    wait.MayPump = true;
    while (m_generation == generation && m_bookSync && !m_bookSync->waitFor(WaitSignEveryMs)) {
        wait.Done = m_bookSync->bytesDone();
        wait.Total = m_bookSync->bytesTotal();
        wait.ElapsedMs = int(steadyMs() - began);
        sign(wait);
    }
    wait.ElapsedMs = int(steadyMs() - began);
    wait.Ended = true;
    sign(wait);
    // What ran meanwhile closed the file (or opened another): the write is for none of them.
    if (m_generation != generation)
        throw EOleException(QStringLiteral("The file was closed while a write waited for it to reach the disk."));
}

int Connection::onBusy(void *self, int count)
{
    // As SQLite's busy timeout: short sleeps, then a tenth of a second each, BusyTimeoutMs in all.
    // The wait is shown from its first tenth of a second on (only the cursor: SQLite's call is under
    // way), and told over when the time is up and the write is refused.
    auto *connection = static_cast<Connection *>(self);
    // The unit has had its wait (beginWriting): what its write finds held is refused at once.
    if (connection->m_busyOver)
        return 0;
    const qint64 now = steadyMs();
    if (count == 0)
        connection->m_busySinceMs = now;
    const qint64 waited = now - connection->m_busySinceMs;
    DiskWait wait;
    wait.Kind = DiskWaitKind::HeldBook;
    wait.ElapsedMs = int(waited);
    const DiskWaitSign &sign = diskWaitSign();
    if (waited >= BusyTimeoutMs) {
        if (sign && waited >= WaitSignEveryMs) {
            wait.Ended = true;
            sign(wait);
        }
        return 0;
    }
    const qint64 sleep = std::min<qint64>(busyPause(count), BusyTimeoutMs - waited);
    ::usleep(useconds_t(sleep * 1000));
    if (sign && waited >= WaitSignEveryMs)
        sign(wait);
    return 1;
}

int Connection::onLogCommit(void *self, sqlite3 *, const char *, int pages)
{
    // In place of SQLite's checkpoint at the commit that fills the log; a log begun without a sync
    // of its header waits for it until the writes that confirm nothing are done (setCommitSync).
    auto *connection = static_cast<Connection *>(self);
    if (connection->m_logUnsynced)
        connection->m_deferredLogPages = pages;
    else
        connection->m_checkpointer->logGrew(pages);
    return SQLITE_OK;
}

int Connection::refusedCommitErrno(int code) const
{
    return code == SQLITE_CONSTRAINT_COMMITHOOK && m_bookSync && m_changedBook.isEmpty() ? m_bookSync->wait() : 0;
}

void Connection::close()
{
    if (!m_db)
        return;
    finishReaders(); // their rows stay readable after the close
    // Before the log goes: the last connection to the file must be this one.
    closeSnapshotReaders();
    dropStatementCache();
    for (auto &cache : m_translations)
        cache.clear();
    m_expressionTypes.clear();
    const bool writes = sqlite3_db_readonly(m_db, "main") == 0;
    // What the commit hook asks before the close's own commit (leaving WAL mode) is asked here, on
    // the thread the hook belongs to: the commit runs on another one.
    ClosingCommit closing;
    // A log that may hold another's writing stays as it is, unread; so does one this program may no
    // longer write into the book: its confirmed saves wait there for the next open.
    bool keepLog = false;
    if (writes) {
        closing.Refuse = !m_changedBook.isEmpty();
        if (!closing.Refuse && m_beforeCommitHook) {
            try {
                m_beforeCommitHook();
            } catch (...) {
            }
        }
        const QString file = QFile::decodeName(sqlite3_db_filename(m_db, "main"));
        if (m_logRefusal.isEmpty())
            m_logRefusal = logWrittenSinceRightsChanged(file);
        keepLog = !m_logRefusal.isEmpty() || LogRefused(m_db) || !writeRightTaken(file).isEmpty();
        if (keepLog && m_checkpointer)
            m_checkpointer->refuse();
        closing.Refuse = closing.Refuse || keepLog || !followDatabaseRights(file).isEmpty();
        sqlite3_commit_hook(m_db, &ClosingCommit::check, &closing);
        sqlite3_wal_hook(m_db, nullptr, nullptr);
        sqlite3_busy_timeout(m_db, 0);
    }
    // The connection is closed from here on for whatever runs while the file is ended (the window
    // repaints meanwhile): the file, its checkpoints and its sync are the close's alone.
    sqlite3 *db = std::exchange(m_db, nullptr);
    std::unique_ptr<Checkpointer> checkpointer = std::move(m_checkpointer);
    std::unique_ptr<BookSync> bookSync = std::move(m_bookSync);
    closing.Sync = m_unconfirmed > 0 ? nullptr : bookSync.get();
    m_transactionLevel = 0;
    m_busyOver = false;
    m_lockSql.clear();
    m_logUnsynced = false;
    m_deferredLogPages = 0;
    ++m_generation; // statements still lent out are finalized when they come back
    m_openedBytes = -1;
    m_changedBook.clear();
    m_changedCode = 0;
    m_logRefusal.clear();
    m_schema.reset(nullptr);
    // A closed file is one plain file again, in rollback-journal mode: copied, mailed or opened
    // read-only from a folder its reader cannot write, it needs no write-ahead log beside it. Only
    // the last connection to the file can leave WAL mode; while another one holds it, it stays.
    // Leaving it writes the log into the file and syncs it: on a slow disk that is many seconds.
    const auto end = [&] {
        checkpointer.reset(); // a checkpoint under way ends first: the last connection leaves WAL mode
        if (writes) {
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); // as the close would
            // The log goes into the file with its syncs, whatever writes of an open it holds. Read
            // first: an index someone may have written is rebuilt from the log before the log goes
            // into the file by it (the checkpoint of leaving WAL mode takes none of its locks).
            sqlite3_exec(db, "PRAGMA synchronous=FULL; SELECT count(*) FROM main.sqlite_schema", nullptr, nullptr, nullptr);
            // Leaving WAL mode, and the last close, write the log into the book first.
            if (keepLog)
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            else
                sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db); // rolls back an open transaction
        bookSync.reset();
    };
    if (!writes) {
        end();
        return;
    }
    m_endingElsewhere = true;
    RunShowingWait(DiskWaitKind::Flush, end);
    m_endingElsewhere = false;
    for (sqlite3_stmt *stmt : std::exchange(m_leftovers, {}))
        sqlite3_finalize(stmt);
}

Connection *Connection::snapshotReader()
{
    if (!m_db || m_isSnapshot || m_transactionLevel > 0 || !sqlite3_get_autocommit(m_db)
        || sqlite3_db_readonly(m_db, "main") != 0)
        return nullptr;
    // One whose read the next reader may share: none reading, or all begun since the last write.
    for (SnapshotReader &snapshot : m_snapshots)
        if (snapshot.readers.empty() || snapshot.writes == m_writeCount)
            return snapshot.connection.get();
    if (m_snapshots.size() >= MaxSnapshotReaders)
        return nullptr;
    const char *file = sqlite3_db_filename(m_db, "main");
    if (!file || !*file)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->m_isSnapshot = true;
    connection->m_attachments = m_attachments;
    try {
        OpenOptions options;
        options.readOnly = true;
        connection->open(QFile::decodeName(file), options);
    } catch (const Error &) {
        return nullptr; // the readers step here, as they did before
    }
    m_snapshots.push_back(SnapshotReader{std::move(connection), {}, 0});
    return m_snapshots.back().connection.get();
}

void Connection::addReader(PendingReader *reader, Connection *steppingOn)
{
    std::vector<PendingReader *> *readers = &m_readers;
    for (SnapshotReader &snapshot : m_snapshots)
        if (snapshot.connection.get() == steppingOn) {
            if (snapshot.readers.empty())
                snapshot.writes = m_writeCount;
            readers = &snapshot.readers;
        }
    if (std::find(readers->begin(), readers->end(), reader) == readers->end())
        readers->push_back(reader);
}

void Connection::removeReader(PendingReader *reader)
{
    m_readers.erase(std::remove(m_readers.begin(), m_readers.end(), reader), m_readers.end());
    for (SnapshotReader &snapshot : m_snapshots)
        snapshot.readers.erase(std::remove(snapshot.readers.begin(), snapshot.readers.end(), reader), snapshot.readers.end());
}

void Connection::closeSnapshotReaders()
{
    for (SnapshotReader &snapshot : m_snapshots)
        while (!snapshot.readers.empty()) {
            PendingReader *reader = snapshot.readers.back();
            reader->finishReading();
            removeReader(reader);
        }
    m_snapshots.clear();
}

void Connection::finishReaders()
{
    // Each reader removes itself when it has read its last row.
    while (!m_readers.empty()) {
        PendingReader *reader = m_readers.back();
        reader->finishReading();
        removeReader(reader);
    }
}

void Connection::dropStatementCache()
{
    for (auto it = m_statements.cbegin(); it != m_statements.cend(); ++it)
        sqlite3_finalize(it->stmt);
    m_statements.clear();
}

void Connection::schemaChanged()
{
    m_schema.invalidate();
    m_lockSql.clear();
    for (auto &cache : m_translations)
        cache.clear();
    m_expressionTypes.clear();
    dropStatementCache();
}

Translation Connection::translate(const QString &jetSql, bool addRowId)
{
    auto &cache = m_translations[addRowId ? 1 : 0];
    auto it = cache.find(jetSql);
    if (it == cache.end()) {
        TranslateOptions options;
        options.addRowId = addRowId;
        it = cache.insert(jetSql, CachedTranslation{jet::translate(jetSql, &m_schema, options), 0});
        it->lastUse = ++m_useCounter;
        Translation result = it->translation;
        trimCache(cache, TranslationCacheSize, [](const CachedTranslation &) {});
        if (!result.error.isEmpty())
            throw EOleException(result.error);
        return result;
    }
    it->lastUse = ++m_useCounter;
    if (!it->translation.error.isEmpty())
        throw EOleException(it->translation.error);
    return it->translation;
}

QHash<QString, FieldType> Connection::expressionTypes(const QString &sqliteSelect)
{
    auto it = m_expressionTypes.constFind(sqliteSelect);
    if (it != m_expressionTypes.cend())
        return *it;
    if (m_expressionTypes.size() >= ExpressionTypeCacheSize)
        m_expressionTypes.clear();
    return *m_expressionTypes.insert(sqliteSelect, m_schema.expressionTypes(sqliteSelect));
}

Statement Connection::prepare(const QString &sql)
{
    checkOpen();
    Statement statement;
    statement.m_connection = this;
    statement.m_key = sql;
    statement.m_generation = m_generation;
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        statement.m_stmt = it->stmt;
        statement.m_writes = !sqlite3_stmt_readonly(it->stmt);
        m_statements.erase(it);
        return statement;
    }
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    if (!stmt)
        throw EOleException(
            QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'."));
    // Only blanks, semicolons and comments may follow the statement.
    const char *end = utf8.constData() + utf8.size();
    while (tail && tail < end) {
        sqlite3_stmt *extra = nullptr;
        const char *next = nullptr;
        rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &extra, &next);
        const bool more = extra != nullptr;
        sqlite3_finalize(extra);
        if (more || rc != SQLITE_OK || next == tail) {
            sqlite3_finalize(stmt);
            throw EOleException(QStringLiteral("Characters found after end of SQL statement."));
        }
        tail = next;
    }
    statement.m_stmt = stmt;
    statement.m_writes = !sqlite3_stmt_readonly(stmt);
    return statement;
}

void Connection::giveBack(Statement &statement)
{
    if (!m_db || statement.m_generation != m_generation || m_statements.contains(statement.m_key)) {
        // A file the close still ends on another thread is not touched from here meanwhile.
        if (m_endingElsewhere)
            m_leftovers.push_back(statement.m_stmt);
        else
            sqlite3_finalize(statement.m_stmt);
        return;
    }
    sqlite3_reset(statement.m_stmt);
    sqlite3_clear_bindings(statement.m_stmt);
    m_statements.insert(statement.m_key, CachedStatement{statement.m_stmt, ++m_useCounter});
    trimCache(m_statements, StatementCacheSize, [](const CachedStatement &c) { sqlite3_finalize(c.stmt); });
    // The read that found the log or its index narrowed has ended: they are begun again at once, so
    // that nothing written through a descriptor held from before is read meanwhile.
    if (m_transactionLevel == 0 && m_readers.empty())
        renewBesideFiles();
}

qint64 Connection::execute(const QString &jetSql)
{
    checkOpen();
    const Translation t = translate(jetSql, false);
    if (!t.isSelect)
        awaitBookSync();
    // A write of its own on the window's thread waits for another program's hold as a unit does, the
    // window repainting meanwhile (beginWriting), not inside SQLite's call.
    const bool unit = !t.isSelect && !t.isDdl && m_transactionLevel == 0 && !m_isSnapshot && sqlite3_get_autocommit(m_db)
                      && sqlite3_db_readonly(m_db, "main") == 0 && signedThread();
    if (unit)
        beginTransaction();
    qint64 changed = 0;
    try {
        Statement statement = prepare(t.sql);
        changed = statement.run();
    } catch (...) {
        if (unit && m_transactionLevel > 0) {
            try {
                rollback();
            } catch (...) {
            }
        }
        throw;
    }
    if (unit)
        commit();
    if (t.isDdl || changesSchema(t.sql))
        schemaChanged();
    return changed;
}

void Connection::executeNative(const QString &sql)
{
    checkOpen();
    finishReaders();
    // Schema scripts and pragmas (a checkpoint that empties the log waits for every reader).
    closeSnapshotReaders();
    ++m_writeCount;
    char *error = nullptr;
    const QByteArray text = sql.toUtf8();
    const bool single = sqlite3_get_autocommit(m_db) != 0;
    takeLayerRefusal();
    errno = 0;
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &error);
    const int afterCall = errno;
    if (rc != SQLITE_OK) {
        const int system = failedCallErrno(m_db, single, afterCall);
        const QString message = error ? QString::fromUtf8(error) : lastError(m_db);
        sqlite3_free(error);
        const int code = sqlite3_extended_errcode(m_db);
        throwIfChanged(code, system);
        throwIfBesideRefused(code);
        if (const int why = refusedCommitErrno(code))
            throwFailure(QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR_FSYNC)), SQLITE_IOERR_FSYNC, why, m_fileName);
        throwFailure(message, code, system, failedFile(code, m_fileName, sql));
    }
    static const QRegularExpression ddl(QStringLiteral("\\b(create|alter|drop)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(sql).hasMatch())
        schemaChanged();
}

qint64 Connection::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

void Connection::copyTo(const QString &fileName)
{
    checkOpen();
    // Beside the target only in a folder nobody else may write; else written in the user's private
    // work folder and carried into the target as one whole file.
    const TargetPlace place = placeFor(fileName);
    QString why;
    const QString folder = place.Beside ? QString() : privateWorkFolder(&why);
    if (!place.Beside && folder.isEmpty())
        throw EFileError(QStringLiteral("无法写入 %1：%2").arg(fileName, why), EACCES);
    std::unique_ptr<WorkFile> work; // held while it is written
    try {
        work = std::make_unique<WorkFile>(fileName, QStringLiteral(".copy"), folder);
        if (place.Beside)
            work->takePlace(place);
        copyInto(*work);
        if (place.Beside) {
            work->renameOver(fileName);
        } else {
            work->crossInto(fileName);
            work->remove();
        }
    } catch (const Error &e) {
        const int system = errno; // of the file call that failed, before the clean-up's own calls
        if (work)
            work->remove();
        // The engine's and the work file's own errors say their reason already.
        if (dynamic_cast<const EOleException *>(&e) || dynamic_cast<const EFileError *>(&e))
            throw;
        throw EOleException(e.message(), SQLITE_CANTOPEN, system);
    }
}

void Connection::copyInto(const WorkFile &work)
{
    checkOpen();
    work.copyPagesFrom(m_db);
}

void settleJournals(const QString &fileName)
{
    // It applies whatever stands beside the file: only files of the user's.
    checkBesideFiles(fileName);
    const auto hasContent = [](const QString &file) {
        const QFileInfo info(file);
        return info.isFile() && info.size() > 0;
    };
    if (!hasContent(fileName + QStringLiteral("-journal")) && !hasContent(fileName + QStringLiteral("-wal")))
        return;
    sqlite3 *db = nullptr;
    takeLayerRefusal();
    int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        // The first read rolls a hot journal back, or takes the log in; the close of the last
        // connection then writes the log into the file and removes it.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            rc = sqlite3_extended_errcode(db);
    }
    const QString message = rc == SQLITE_OK ? QString() : db ? lastError(db) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        throwFailure(QStringLiteral("%1 ('%2')").arg(message, fileName), rc, 0, fileName);
}

// ------------------------------------------------------------------------------------------------
// Attached databases

void Connection::attach(const QString &fileName, const QString &alias)
{
    static const QRegularExpression validAlias(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!validAlias.match(alias).hasMatch() || alias.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0
        || alias.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
        throw EOleException(QStringLiteral("'%1' is not a valid name for an attached database.").arg(alias));
    if (!QFileInfo(fileName).isFile())
        throw EOleException(QStringLiteral("Could not find file '%1'.").arg(fileName));
    if (m_db) {
        closeSnapshotReaders(); // opened again with the databases as they are now
        for (const auto &[a, f] : std::as_const(m_attachments))
            if (a.compare(alias, Qt::CaseInsensitive) == 0) {
                detach(alias);
                break;
            }
        attachNow(fileName, alias);
    }
    m_attachments.removeIf([&](const auto &a) { return a.first.compare(alias, Qt::CaseInsensitive) == 0; });
    m_attachments.append({alias, fileName});
}

void Connection::attachNow(const QString &fileName, const QString &alias)
{
    // The file name is bound, never written into the text.
    sqlite3_stmt *stmt = nullptr;
    takeLayerRefusal();
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(quoteIdentifier(alias)).toUtf8();
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray path = QFile::encodeName(fileName);
        sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    const QString message = rc == SQLITE_OK ? QString() : lastError(m_db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        throwFailure(QStringLiteral("%1 ('%2')").arg(message, fileName), rc, 0, fileName);
    schemaChanged();
}

void Connection::detach(const QString &alias)
{
    m_attachments.removeIf([&](const auto &a) { return a.first.compare(alias, Qt::CaseInsensitive) == 0; });
    if (!m_db)
        return;
    closeSnapshotReaders();
    dropStatementCache(); // statements on the attached file would keep it busy
    sqlite3_exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)).toUtf8().constData(), nullptr,
                 nullptr, nullptr);
    schemaChanged();
}

// ------------------------------------------------------------------------------------------------
// Transactions

void Connection::beginTransaction(UnitKind kind)
{
    checkOpen();
    finishReaders();
    if (m_transactionLevel == 0) {
        awaitBookSync();
        m_busyOver = false;
        if (kind == UnitKind::Write && !m_isSnapshot && sqlite3_db_readonly(m_db, "main") == 0 && sqlite3_get_autocommit(m_db)) {
            renewBesideFiles();
            if (beginWriting()) {
                m_transactionLevel = 1;
                return;
            }
        }
    }
    Statement s = prepare(QStringLiteral("SAVEPOINT ls_unit_%1").arg(m_transactionLevel + 1));
    s.run();
    ++m_transactionLevel;
}

void Connection::renewBesideFiles()
{
    if (!AnyBesideNarrowed() || m_renewing || !m_db)
        return;
    const char *file = sqlite3_db_filename(m_db, "main");
    if (m_isSnapshot || !file || !*file || sqlite3_db_readonly(m_db, "main") != 0 || !sqlite3_get_autocommit(m_db)
        || !m_changedBook.isEmpty() || !m_logRefusal.isEmpty() || !besideNarrowed(QFile::decodeName(file)))
        return;
    // Another program that has the book open (a reader too) refuses the change: tried again at a
    // later statement, once it has gone. A statement of this connection under way refuses it too.
    const QString book = QFile::decodeName(file);
    if (othersHoldIndex(book))
        return;
    // What runs meanwhile (the readers' last rows) begins nothing again.
    m_renewing = true;
    const std::unique_ptr<bool, void (*)(bool *)> renewing(&m_renewing, [](bool *flag) { *flag = false; });
    finishReaders();
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(m_db, nullptr); stmt; stmt = sqlite3_next_stmt(m_db, stmt))
        if (sqlite3_stmt_busy(stmt))
            return;
    // Leaving WAL mode writes the log into the book and removes the log and its index; entering it
    // again makes new ones at the next read. It needs the book alone: the connections of the
    // snapshot readers close, no checkpoint runs meanwhile, and another program's hold is not
    // waited for (it refuses the change at once).
    closeSnapshotReaders();
    if (m_checkpointer)
        m_checkpointer->hold();
    m_busyOver = true;
    // Read first: the index, which someone may have written since it was narrowed, is rebuilt from
    // the log before the log is written into the book (JetSharedMemory.h). What goes into the book
    // is synced first.
    distrustIndex(book);
    int rc = sqlite3_exec(m_db, "PRAGMA synchronous=FULL; SELECT count(*) FROM main.sqlite_schema", nullptr, nullptr, nullptr);
    // The mode the change left: the old one where it was refused.
    const auto journalMode = [this](const char *sql) {
        QByteArray mode;
        sqlite3_exec(
            m_db, sql,
            [](void *out, int, char **values, char **) {
                *static_cast<QByteArray *>(out) = values && values[0] ? QByteArray(values[0]).toLower() : QByteArray();
                return 0;
            },
            &mode, nullptr);
        return mode;
    };
    if (rc == SQLITE_OK && journalMode("PRAGMA main.journal_mode=DELETE") == "delete") {
        // The log and its index are gone; new ones are made as the mode is entered again.
        clearBesideNarrowed(book);
        if (journalMode("PRAGMA main.journal_mode=WAL") == "wal")
            m_deferredLogPages = 0;
        else
            sqlite3_log(SQLITE_ERROR, "the book's log was not begun again: %s", sqlite3_errmsg(m_db));
    }
    m_busyOver = false;
    setCommitSync();
    if (m_checkpointer)
        m_checkpointer->release();
}

bool Connection::beginWriting()
{
    // The lock of the book's own file only: BEGIN IMMEDIATE would take those of the attached
    // databases too, and a commit would then wait for every reader of theirs. A write that changes
    // nothing takes it (and a commit with nothing written writes and syncs nothing). Its table is
    // found once per schema.
    QByteArray &lock = m_lockSql;
    if (lock.isEmpty()) {
        sqlite3_stmt *table = nullptr;
        if (sqlite3_prepare_v2(m_db,
                               "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL%' "
                               "ORDER BY name <> 'sqlite_sequence', rowid LIMIT 1",
                               -1, &table, nullptr)
                == SQLITE_OK
            && sqlite3_step(table) == SQLITE_ROW)
            lock = QStringLiteral("DELETE FROM main.%1 WHERE 0")
                       .arg(quoteIdentifier(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(table, 0)))))
                       .toUtf8();
        sqlite3_finalize(table);
    }
    if (lock.isEmpty())
        return false; // no table to write: the unit's first write takes the lock
    // The wait is the program's own, outside every SQLite call: the window may repaint and take its
    // queued messages meanwhile, and the progress window says what it waits for.
    const quint64 generation = m_generation;
    const qint64 began = steadyMs();
    DiskWait wait;
    wait.Kind = DiskWaitKind::HeldBook;
    wait.MayPump = true;
    bool shown = false;
    const auto endSign = [&] {
        if (!shown)
            return;
        shown = false;
        wait.ElapsedMs = int(steadyMs() - began);
        wait.Ended = true;
        if (const DiskWaitSign sign = diskWaitSign())
            sign(wait);
    };
    for (int count = 0;; ++count) {
        m_busyOver = true; // SQLite waits for nothing here
        errno = 0;
        takeLayerRefusal();
        int rc = sqlite3_exec(m_db, "SAVEPOINT ls_unit_1", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(m_db, m_lockSql.constData(), nullptr, nullptr, nullptr);
        const int afterCall = errno;
        m_busyOver = false;
        if (rc == SQLITE_OK) {
            endSign();
            return true;
        }
        const int code = sqlite3_extended_errcode(m_db);
        const QString message = lastError(m_db);
        const int system = failedCallErrno(m_db, true, afterCall);
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        if ((code & 0xff) != SQLITE_BUSY) {
            endSign();
            throwIfChanged(code, system);
            throwFailure(message, code, system, m_fileName);
        }
        const qint64 waited = steadyMs() - began;
        if (waited >= BusyTimeoutMs) {
            endSign();
            m_busyOver = true; // waited: the unit's write is refused at once
            return false;
        }
        ::usleep(useconds_t(std::min<qint64>(busyPause(count), BusyTimeoutMs - waited) * 1000));
        if (waited >= WaitSignEveryMs && signedThread()) {
            wait.ElapsedMs = int(waited);
            diskWaitSign()(wait);
            shown = true;
            // What ran meanwhile closed the file (or opened another), or began a unit of its own.
            if (m_generation != generation || !m_db) {
                endSign();
                throw EOleException(QStringLiteral("The file was closed while a write waited for another program to let it go."));
            }
            if (!sqlite3_get_autocommit(m_db)) {
                endSign();
                throw EOleException(QStringLiteral("A unit began while a write waited for another program to let the file go."));
            }
        }
    }
}

void Connection::commit()
{
    checkOpen();
    finishReaders();
    if (m_transactionLevel == 0)
        throw EOleException(QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
    if (sqlite3_get_autocommit(m_db)) {
        // The database already rolled everything back (a full disk, an I/O error).
        m_transactionLevel = 0;
        m_busyOver = false;
        throw EOleException(QStringLiteral("The transaction was rolled back by the database."));
    }
    Statement s = prepare(QStringLiteral("RELEASE ls_unit_%1").arg(m_transactionLevel));
    s.run();
    if (--m_transactionLevel == 0)
        m_busyOver = false;
}

void Connection::rollback()
{
    checkOpen();
    finishReaders();
    if (m_transactionLevel == 0)
        throw EOleException(QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
    if (sqlite3_get_autocommit(m_db)) {
        m_transactionLevel = 0;
        m_busyOver = false;
        return;
    }
    const QString name = QStringLiteral("ls_unit_%1").arg(m_transactionLevel);
    {
        Statement back = prepare(QStringLiteral("ROLLBACK TO ") + name);
        back.run();
    }
    Statement release = prepare(QStringLiteral("RELEASE ") + name);
    release.run();
    if (--m_transactionLevel == 0)
        m_busyOver = false;
}

Transaction::Transaction(Connection &connection) : m_connection(connection) { m_connection.beginTransaction(); }

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
            // Leaving the scope must not throw; the connection rolls back when it closes.
        }
    }
}

void Transaction::commit()
{
    m_connection.commit();
    m_done = true;
}

void Transaction::rollback()
{
    m_done = true;
    m_connection.rollback();
}

// ------------------------------------------------------------------------------------------------
// Schema

QStringList Connection::tableNames()
{
    checkOpen();
    QStringList names;
    Statement s = prepare(QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type IN ('table','view') "
                                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (s.step())
        names << s.columnText(0);
    return names;
}

QStringList Connection::columnNames(const QString &table)
{
    checkOpen();
    QStringList names;
    Statement s = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"));
    s.bindText(1, table);
    while (s.step())
        names << s.columnText(0);
    return names;
}

void SetDiskWaitSign(DiskWaitSign Sign) { diskWaitSign() = std::move(Sign); }

void RunShowingWait(DiskWaitKind Kind, const std::function<void()> &Work, const WaitProgress *Progress)
{
    if (!signedThread()) {
        Work();
        return;
    }
    std::packaged_task<void()> task([&Work] { Work(); });
    std::future<void> done = task.get_future();
    std::thread worker;
    try {
        worker = std::thread(std::move(task));
    } catch (const std::system_error &) {
        Work(); // no thread to be had: the wait is not shown
        return;
    }
    DiskWait wait;
    wait.Kind = Kind;
    wait.MayPump = true;
    const qint64 began = steadyMs();
    bool shown = false;
    while (done.wait_for(std::chrono::milliseconds(WaitSignEveryMs)) != std::future_status::ready) {
        wait.ElapsedMs = int(steadyMs() - began);
        if (Progress) {
            wait.Total = Progress->total();
            wait.Done = Progress->done();
        }
        // Set again by what ran meanwhile (a test, the window's end): the wait goes on unseen.
        if (const DiskWaitSign sign = diskWaitSign()) {
            sign(wait);
            shown = true;
        }
    }
    worker.join();
    if (shown) {
        wait.ElapsedMs = int(steadyMs() - began);
        wait.Ended = true;
        if (const DiskWaitSign sign = diskWaitSign())
            sign(wait);
    }
    done.get();
}

namespace connection_test {
void BeforeWalMode(std::function<void()> Hook) { beforeWalModeHook() = std::move(Hook); }
} // namespace connection_test

} // namespace jet
