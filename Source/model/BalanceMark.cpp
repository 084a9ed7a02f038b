#include "BalanceMark.h"

#include "JetDate.h"

#include <QDate>

#include <sqlite3.h>

namespace balancemark {

namespace {

bool &ignored()
{
    static bool ignore = false;
    return ignore;
}

// Every statement below raises Gen the same way.
#define BUMP " BEGIN UPDATE TBBalanceMark SET Gen=Gen+1 WHERE ID=1; END"
// A covered line of transaction T.
#define COVERED_OF(T)                                                                                                  \
    "EXISTS (SELECT 1 FROM TBBalanceMark AS m CROSS JOIN TBStatement AS s WHERE m.ID=1 AND m.LastLineID>=0 AND "       \
    "s.TransID=" T " AND s.ID<=m.LastLineID AND s.TransDate<=m.LastDay)"

// The mark's columns take no NOT NULL: a constraint that could fail in the triggers' update would
// make every write of a line keep a statement journal, which doubles the time of a bulk insert.
const char *const Statements[] = {
    "CREATE TABLE IF NOT EXISTS TBBalanceMark (ID INTEGER PRIMARY KEY, Gen INTEGER DEFAULT 0, "
    "MadeGen INTEGER DEFAULT -1, LastLineID INTEGER DEFAULT -1, LastDay DATETIME DEFAULT 0)",
    "INSERT OR IGNORE INTO TBBalanceMark (ID) VALUES (1)",
    "CREATE TABLE IF NOT EXISTS TBBalanceSums (AcctID INTEGER, PersonID INTEGER, TransObjectID INTEGER, "
    "Kind INTEGER, Lines INTEGER, Amount INTEGER, Cost INTEGER)",
    "CREATE TABLE IF NOT EXISTS TBBalanceCatSums (AcctID INTEGER, TransObjectID INTEGER, CategoryID INTEGER, "
    "Kind INTEGER, Lines INTEGER, NonZero INTEGER, Amount INTEGER)",
    // Line IDs are handed out upwards: a new line is covered only when written with an old ID.
    "CREATE TRIGGER IF NOT EXISTS TBBalanceMark_LineInsert AFTER INSERT ON TBStatement "
    "WHEN NEW.ID<=(SELECT LastLineID FROM TBBalanceMark WHERE ID=1)" BUMP,
    // A change of a column the sums read, of a line covered before or after it.
    "CREATE TRIGGER IF NOT EXISTS TBBalanceMark_LineUpdate AFTER UPDATE OF ID, TransID, AcctID, CategoryID, "
    "TransObjectID, Amount, Cost, TransDate ON TBStatement "
    "WHEN (OLD.ID IS NOT NEW.ID OR OLD.TransID IS NOT NEW.TransID OR OLD.AcctID IS NOT NEW.AcctID "
    "OR OLD.CategoryID IS NOT NEW.CategoryID OR OLD.TransObjectID IS NOT NEW.TransObjectID "
    "OR OLD.Amount IS NOT NEW.Amount OR OLD.Cost IS NOT NEW.Cost OR OLD.TransDate IS NOT NEW.TransDate) "
    "AND EXISTS (SELECT 1 FROM TBBalanceMark WHERE ID=1 AND ((OLD.ID<=LastLineID AND OLD.TransDate<=LastDay) "
    "OR (NEW.ID<=LastLineID AND NEW.TransDate<=LastDay)))" BUMP,
    "CREATE TRIGGER IF NOT EXISTS TBBalanceMark_LineDelete AFTER DELETE ON TBStatement "
    "WHEN EXISTS (SELECT 1 FROM TBBalanceMark WHERE ID=1 AND OLD.ID<=LastLineID AND OLD.TransDate<=LastDay)" BUMP,
    // The lines count by their transaction: its existence, its person and its kind.
    "CREATE TRIGGER IF NOT EXISTS TBBalanceMark_TransInsert AFTER INSERT ON TBTransaction "
    "WHEN " COVERED_OF("NEW.ID") BUMP,
    "CREATE TRIGGER IF NOT EXISTS TBBalanceMark_TransUpdate AFTER UPDATE OF ID, PersonID, TransType ON TBTransaction "
    "WHEN (OLD.ID IS NOT NEW.ID OR OLD.PersonID IS NOT NEW.PersonID OR OLD.TransType IS NOT NEW.TransType) "
    "AND (" COVERED_OF("OLD.ID") " OR " COVERED_OF("NEW.ID") ")" BUMP,
    "CREATE TRIGGER IF NOT EXISTS TBBalanceMark_TransDelete AFTER DELETE ON TBTransaction "
    "WHEN " COVERED_OF("OLD.ID") BUMP,
};

#undef BUMP
#undef COVERED_OF

const char *const Triggers[] = {"TBBalanceMark_LineInsert",  "TBBalanceMark_LineUpdate",  "TBBalanceMark_LineDelete",
                                "TBBalanceMark_TransInsert", "TBBalanceMark_TransUpdate", "TBBalanceMark_TransDelete"};

// Lines added after a checkpoint that make it worth a new one.
constexpr qint64 NewLinesForNew = 20000;

// A prepared statement that is finalized however the call ends.
struct Stmt
{
    sqlite3_stmt *s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

QString errorOf(sqlite3 *Db) { return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(Db))).arg(sqlite3_extended_errcode(Db)); }

bool exec(sqlite3 *Db, const char *Sql, QString &Error)
{
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    Error = errorOf(Db);
    return false;
}

void rollback(sqlite3 *Db)
{
    if (!sqlite3_get_autocommit(Db))
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The count of Sql's one integer result; -1 when it cannot be read.
qint64 integerOf(sqlite3 *Db, const char *Sql)
{
    Stmt s;
    if (sqlite3_prepare_v2(Db, Sql, -1, &s.s, nullptr) != SQLITE_OK || sqlite3_step(s.s) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(s.s, 0);
}

// While it lives, a write waits only briefly for another connection's: a checkpoint is worth no
// wait at the open, and the next open makes it.
class TShortWait
{
public:
    explicit TShortWait(sqlite3 *Db) : m_db(Db), m_saved(integerOf(Db, "PRAGMA busy_timeout"))
    {
        sqlite3_busy_timeout(m_db, 200);
    }
    ~TShortWait() { sqlite3_busy_timeout(m_db, m_saved < 0 ? 0 : int(m_saved)); }
    TShortWait(const TShortWait &) = delete;
    TShortWait &operator=(const TShortWait &) = delete;

private:
    sqlite3 *m_db;
    qint64 m_saved;
};

// A write transaction begun on Db, which must be in none.
bool beginWrite(sqlite3 *Db, QString &Error)
{
    if (!sqlite3_get_autocommit(Db)) {
        Error = QStringLiteral("inside a transaction");
        return false;
    }
    return exec(Db, "BEGIN IMMEDIATE", Error);
}

} // namespace

const std::vector<QByteArray> &SchemaStatements()
{
    static const std::vector<QByteArray> statements(std::begin(Statements), std::end(Statements));
    return statements;
}

bool Ensure(sqlite3 *Db, QString &Error)
{
    int missingTriggers = 0;
    bool missingAny = false, missingCatSums = false;
    {
        Stmt s;
        if (sqlite3_prepare_v2(Db, "SELECT count(*) FROM sqlite_master WHERE name=?1 COLLATE NOCASE", -1, &s.s, nullptr) != SQLITE_OK) {
            Error = errorOf(Db);
            return false;
        }
        const auto has = [&s](const char *Name) {
            sqlite3_reset(s.s);
            sqlite3_bind_text(s.s, 1, Name, -1, SQLITE_STATIC);
            return sqlite3_step(s.s) == SQLITE_ROW && sqlite3_column_int(s.s, 0) > 0;
        };
        for (const char *table : {"TBBalanceMark", "TBBalanceSums"})
            missingAny = missingAny || !has(table);
        missingCatSums = !has("TBBalanceCatSums");
        for (const char *trigger : Triggers)
            missingTriggers += has(trigger) ? 0 : 1;
    }
    // A read-only book is read line by line as it is.
    if ((!missingAny && !missingCatSums && missingTriggers == 0 && integerOf(Db, "SELECT count(*) FROM TBBalanceMark WHERE ID=1") == 1)
        || sqlite3_db_readonly(Db, "main") == 1)
        return true;
    if (!beginWrite(Db, Error))
        return false;
    for (const QByteArray &statement : SchemaStatements()) {
        if (!exec(Db, statement.constData(), Error)) {
            rollback(Db);
            return false;
        }
    }
    // Lines may have changed while a trigger was missing; a checkpoint made before the sums per
    // category has none of them.
    if ((missingTriggers > 0 || missingCatSums) && !exec(Db, "UPDATE TBBalanceMark SET Gen=Gen+1 WHERE ID=1", Error)) {
        rollback(Db);
        return false;
    }
    if (!exec(Db, "COMMIT", Error)) {
        rollback(Db);
        return false;
    }
    return true;
}

bool ReadMark(sqlite3 *Db, TMark &Mark)
{
    Stmt s;
    if (sqlite3_prepare_v2(Db, "SELECT Gen, MadeGen, LastLineID, LastDay FROM TBBalanceMark WHERE ID=1", -1, &s.s, nullptr) != SQLITE_OK
        || sqlite3_step(s.s) != SQLITE_ROW)
        return false;
    for (int column = 0; column < 4; ++column)
        if (sqlite3_column_type(s.s, column) == SQLITE_NULL)
            return false; // a mark no checkpoint wrote: none is read or made
    Mark.Gen = sqlite3_column_int64(s.s, 0);
    Mark.MadeGen = sqlite3_column_int64(s.s, 1);
    Mark.LastLineID = sqlite3_column_int64(s.s, 2);
    Mark.LastDay = sqlite3_column_double(s.s, 3);
    return true;
}

bool CoversWholePeriod(sqlite3 *Db, double From, double To, TMark &Mark)
{
    if (Ignored() || !ReadMark(Db, Mark) || !Mark.Valid() || Mark.LastDay > To)
        return false;
    Stmt s;
    if (sqlite3_prepare_v2(Db, "SELECT 1 FROM TBStatement WHERE TransDate<?1 LIMIT 1", -1, &s.s, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_double(s.s, 1, From);
    return sqlite3_step(s.s) == SQLITE_DONE;
}

double CoverDay(double Today)
{
    const QDate day = jetdate::toDate(Today);
    if (!day.isValid())
        return 0;
    return jetdate::fromDate(QDate(day.year(), day.month(), 1)) - 1;
}

bool WantsNew(sqlite3 *Db, const TMark &Mark, double Today)
{
    if (!Mark.Valid() || Mark.LastDay != CoverDay(Today))
        return true;
    const qint64 last = integerOf(Db, "SELECT max(ID) FROM TBStatement");
    return last - Mark.LastLineID > NewLinesForNew;
}

bool Start(sqlite3 *Db, double Day, TMark &Started, QString &Error)
{
    const TShortWait wait(Db);
    if (!beginWrite(Db, Error))
        return false;
    bool ok = false;
    {
        Stmt s;
        if (sqlite3_prepare_v2(Db, "UPDATE TBBalanceMark SET LastLineID=(SELECT ifnull(max(ID),0) FROM TBStatement), "
                                   "LastDay=?1, Gen=Gen+1 WHERE ID=1", -1, &s.s, nullptr) == SQLITE_OK) {
            sqlite3_bind_double(s.s, 1, Day);
            ok = sqlite3_step(s.s) == SQLITE_DONE && sqlite3_changes(Db) == 1;
        }
    }
    ok = ok && exec(Db, "DELETE FROM TBBalanceSums", Error) && exec(Db, "DELETE FROM TBBalanceCatSums", Error) && ReadMark(Db, Started) && exec(Db, "COMMIT", Error);
    if (!ok) {
        if (Error.isEmpty())
            Error = errorOf(Db);
        rollback(Db);
    }
    return ok;
}

bool Finish(sqlite3 *Db, const TMark &Started, const TSumMap &Sums, const TCatSumMap &CatSums, QString &Error)
{
    const TShortWait wait(Db);
    if (!beginWrite(Db, Error))
        return false;
    TMark now;
    if (!ReadMark(Db, now) || !(now == Started)) {
        rollback(Db);
        return false; // a covered line changed, or another checkpoint began
    }
    bool ok = exec(Db, "DELETE FROM TBBalanceSums", Error);
    if (ok) {
        Stmt s;
        ok = sqlite3_prepare_v2(Db, "INSERT INTO TBBalanceSums (AcctID, PersonID, TransObjectID, Kind, Lines, Amount, Cost) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &s.s, nullptr) == SQLITE_OK;
        for (auto it = Sums.cbegin(); ok && it != Sums.cend(); ++it) {
            const auto &[acct, person, object, kind] = it->first;
            sqlite3_reset(s.s);
            sqlite3_bind_int(s.s, 1, acct);
            if (person == NullPerson)
                sqlite3_bind_null(s.s, 2);
            else
                sqlite3_bind_int64(s.s, 2, person);
            sqlite3_bind_int(s.s, 3, object);
            sqlite3_bind_int(s.s, 4, kind);
            sqlite3_bind_int64(s.s, 5, it->second.Lines);
            sqlite3_bind_int64(s.s, 6, it->second.Amount);
            sqlite3_bind_int64(s.s, 7, it->second.Cost);
            ok = sqlite3_step(s.s) == SQLITE_DONE;
        }
        if (!ok)
            Error = errorOf(Db);
    }
    ok = ok && exec(Db, "DELETE FROM TBBalanceCatSums", Error);
    if (ok) {
        Stmt s;
        ok = sqlite3_prepare_v2(Db, "INSERT INTO TBBalanceCatSums (AcctID, TransObjectID, CategoryID, Kind, Lines, NonZero, Amount) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &s.s, nullptr) == SQLITE_OK;
        for (auto it = CatSums.cbegin(); ok && it != CatSums.cend(); ++it) {
            const auto &[acct, object, category, kind] = it->first;
            sqlite3_reset(s.s);
            sqlite3_bind_int(s.s, 1, acct);
            sqlite3_bind_int(s.s, 2, object);
            if (category == NullCategory)
                sqlite3_bind_null(s.s, 3);
            else
                sqlite3_bind_int(s.s, 3, category);
            sqlite3_bind_int(s.s, 4, kind);
            sqlite3_bind_int64(s.s, 5, it->second.Lines);
            sqlite3_bind_int64(s.s, 6, it->second.NonZero);
            sqlite3_bind_int64(s.s, 7, it->second.Amount);
            ok = sqlite3_step(s.s) == SQLITE_DONE;
        }
        if (!ok && Error.isEmpty())
            Error = errorOf(Db);
    }
    ok = ok && exec(Db, "UPDATE TBBalanceMark SET MadeGen=Gen WHERE ID=1", Error) && exec(Db, "COMMIT", Error);
    if (!ok)
        rollback(Db);
    return ok;
}

bool CatSumsAgree(sqlite3 *Db)
{
    return integerOf(Db, "SELECT (SELECT total(Lines) FROM TBBalanceSums)=(SELECT total(Lines) FROM TBBalanceCatSums)") == 1;
}

TReadScope::TReadScope(sqlite3 *Db) : m_db(Db)
{
    // The first read of the savepoint's transaction takes the state that every read here sees.
    m_ok = sqlite3_exec(m_db, "SAVEPOINT balancemark_read; PRAGMA schema_version;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

TReadScope::~TReadScope()
{
    if (m_ok)
        sqlite3_exec(m_db, "RELEASE balancemark_read", nullptr, nullptr, nullptr);
}

TIgnoreForTests::TIgnoreForTests() : m_saved(ignored()) { ignored() = true; }

TIgnoreForTests::~TIgnoreForTests() { ignored() = m_saved; }

bool Ignored() { return ignored(); }

} // namespace balancemark
