// The data layer on a large book: a select of every statement line held in memory and walked field
// by field, against the same walk over the bare SQLite API; and the cost of translating a statement
// with the translation cache cold and warm.
//
// It measures an operation of the data layer, not a page: the rows handed out by a query. Its floor
// is the same statement ("SELECT * FROM TBStatement": every line in the table's own order, no
// grouping, no sort) stepped through SQLite's C API on a connection of its own, each value read into
// the C++ kind the layer gives (integers, money, dates, text): what the rows cost before any layer.
// The translation has no floor (SQLite has no counterpart); the statement it translates is never run,
// so its grouping and sorting cost nothing here.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the generated book (default 100000 transactions,
// three statement lines each), e.g. LARKSPEND_BENCH_TRANSACTIONS=5000 for a quick run.
#include "BenchBook.h"
#include "Currency.h"
#include "DBAccess.h"
#include "JetConnection.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The two tables with the template book's declared types.
const char *Schema = R"(
CREATE TABLE TBTransaction (
    ID INTEGER PRIMARY KEY AUTOINCREMENT, TransType INTEGER DEFAULT 0, TDate DATETIME, UpdateTime DATETIME,
    CategoryID INTEGER DEFAULT 0, AcctNo1 INTEGER DEFAULT 0, AcctNo2 INTEGER DEFAULT 0, AssetID1 INTEGER DEFAULT 0,
    AssetID2 INTEGER DEFAULT 0, Sum1 CURRENCY DEFAULT 0, Sum2 CURRENCY DEFAULT 0, Price CURRENCY DEFAULT 0,
    PersonID INTEGER DEFAULT 0, Description TEXT(100) COLLATE NOCASE, FIID TEXT(50) COLLATE NOCASE,
    Commission CURRENCY DEFAULT 0, Commission2 CURRENCY DEFAULT 0, TotalFee CURRENCY DEFAULT 0,
    FiscalFee CURRENCY DEFAULT 0, TransFee CURRENCY DEFAULT 0, TackFee CURRENCY DEFAULT 0,
    TransBID INTEGER DEFAULT 0, ChargeMode INTEGER DEFAULT 0, ItemID INTEGER DEFAULT 0);
CREATE TABLE TBStatement (
    ID INTEGER PRIMARY KEY AUTOINCREMENT, TransID INTEGER DEFAULT 0, AcctID INTEGER DEFAULT 0,
    CategoryID INTEGER DEFAULT 0, TransObjectID INTEGER DEFAULT 0, Amount CURRENCY DEFAULT 0,
    Cost CURRENCY DEFAULT 0, ESum CURRENCY DEFAULT 0, TransDate DATETIME, Description TEXT(100) COLLATE NOCASE);
CREATE INDEX TBStatement_TransID ON TBStatement(TransID);
CREATE TABLE TBStdTransObject (TransObjID INTEGER PRIMARY KEY, ObjName TEXT(50) COLLATE NOCASE);
CREATE TABLE TBPracObj (TransObjID INTEGER PRIMARY KEY, PracName TEXT(50) COLLATE NOCASE, Type INTEGER DEFAULT 0,
    MessureObjID INTEGER DEFAULT 0, Description TEXT(100) COLLATE NOCASE, [value] CURRENCY DEFAULT 0,
    InitValue CURRENCY DEFAULT 0);
CREATE TABLE TBPracType (ID INTEGER PRIMARY KEY, TypeName TEXT(50) COLLATE NOCASE);
CREATE TABLE TbCurrency (TransObjID INTEGER PRIMARY KEY, ChineseName TEXT(50) COLLATE NOCASE,
    CashOrBill INTEGER DEFAULT 0);
)";

// A statement of about 300 characters with joins, iif, Chr and text joins.
const QString TranslatedStatement = QStringLiteral(
    "select a.TransObjID,(PracName+Chr(4)+C.TypeName) as ObjName,Type,MessureObjID, Description,[value], InitValue,"
    "     iif(CashOrBill=0,ChineseName,ChineseName+\"(汇)\") as CurrName  from (TBPracObj as a left join TbCurrency "
    "on TbCurrency.TransObjID=a.MessureObjID) left join TBPracType as c on a.Type=c.ID order by C.TypeName,a.PracName ");

const QString WalkStatement = QStringLiteral("select * from TBStatement");

// A book of the schema above, made here rather than copied from the template book.
struct Book : BenchBook
{
    int transactions = benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000);

    Book() : BenchBook(QStringLiteral("Bench.ls4"), MadeByCaller)
    {
        {
            jet::Connection db;
            jet::OpenOptions create;
            create.create = true;
            db.open(file, create);
            db.executeNative(QString::fromLatin1(Schema));
            jet::Transaction unit(db);
            jet::Statement header = db.prepare(QStringLiteral(
                "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, Sum1, Description) VALUES (?1,?2,?3,?4,?5,?6)"));
            jet::Statement line = db.prepare(QStringLiteral(
                "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate, Description)"
                " VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)"));
            for (int t = 1; t <= transactions; ++t) {
                const double date = 39448 + t / 40;
                const double amount = double((t * 7919) % 1000000) / 100.0;
                const QString text = QStringLiteral("日常开支 %1 号").arg(t);
                header.bindInt(1, 1 + t % 12);
                header.bindDouble(2, date);
                header.bindInt(3, 100 + t % 50);
                header.bindInt(4, 1 + t % 20);
                header.bindDouble(5, amount);
                header.bindText(6, text);
                header.run();
                header.reset();
                const qint64 id = db.lastInsertRowId();
                for (int l = 0; l < 3; ++l) {
                    line.bindInt(1, id);
                    line.bindInt(2, l == 2 ? -1 : 1 + (t + l) % 20);
                    line.bindInt(3, 100 + t % 50);
                    line.bindInt(4, 1 + l);
                    line.bindDouble(5, l == 0 ? -amount : amount / 2);
                    line.bindDouble(6, amount / 3);
                    line.bindDouble(7, 0.1 * l);
                    line.bindDouble(8, date);
                    line.bindText(9, text);
                    line.run();
                    line.reset();
                }
            }
            unit.commit();
        }
        open();
    }
};

Book &book()
{
    static Book b;
    return b;
}

struct Totals
{
    qint64 ints = 0;
    Currency money;
    double dates = 0;
    qsizetype text = 0;
};

// The rest of an open query walked with every field asked for by name on every row, as the
// program's loops do; rows counts the rows.
Totals walkByName(TBaseQuery &q, qint64 *rows = nullptr)
{
    Totals t;
    for (; !q.Eof(); q.Next()) {
        t.ints += q.FieldByName("ID")->AsInteger() + q.FieldByName("TransID")->AsInteger()
                  + q.FieldByName("AcctID")->AsInteger() + q.FieldByName("CategoryID")->AsInteger()
                  + q.FieldByName("TransObjectID")->AsInteger();
        t.money += q.FieldByName("Amount")->AsCurrency() + q.FieldByName("Cost")->AsCurrency()
                   + q.FieldByName("ESum")->AsCurrency();
        t.dates += q.FieldByName("TransDate")->AsDateTime();
        t.text += q.FieldByName("Description")->AsString().size();
        if (rows)
            ++*rows;
    }
    return t;
}

// The same with the fields looked up once before the walk, as a grid does.
Totals walkByField(TBaseQuery &q)
{
    Totals t;
    jet::DataSet *set = q.GetADOQuery();
    const jet::Field *f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = set->Fields(i);
    for (; !q.Eof(); q.Next()) {
        t.ints += f[0]->AsInteger() + f[1]->AsInteger() + f[2]->AsInteger() + f[3]->AsInteger() + f[4]->AsInteger();
        t.money += f[5]->AsCurrency() + f[6]->AsCurrency() + f[7]->AsCurrency();
        t.dates += f[8]->AsDateTime();
        t.text += f[9]->AsString().size();
    }
    return t;
}

void BM_TBaseQuery_ReadAllThenWalkByName(benchmark::State &state)
{
    Book &b = book();
    TBaseQuery q;
    q.SetConnection(&b.connection);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        q.OpenSQL(WalkStatement);
        const Totals t = walkByName(q, &rows);
        q.Close();
        benchmark::DoNotOptimize(t);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_TBaseQuery_ReadAllThenWalkByName)->Unit(benchmark::kMillisecond);

// The same with the fields looked up once, as a grid does.
void BM_TBaseQuery_ReadAllThenWalkByField(benchmark::State &state)
{
    Book &b = book();
    TBaseQuery q;
    q.SetConnection(&b.connection);
    for (auto _ : state) {
        q.OpenSQL(WalkStatement);
        const Totals t = walkByField(q);
        q.Close();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TBaseQuery_ReadAllThenWalkByField)->Unit(benchmark::kMillisecond);

// Opening alone: the rows read into memory, nothing walked.
void BM_DataSet_OpenOnly(benchmark::State &state)
{
    Book &b = book();
    jet::DataSet set(b.connection.GetConnection());
    for (auto _ : state) {
        set.Open(WalkStatement);
        benchmark::DoNotOptimize(set.RecordCount());
        set.Close();
    }
}
BENCHMARK(BM_DataSet_OpenOnly)->Unit(benchmark::kMillisecond);

// The floor: the same statement stepped through the C API, each value read into the same C++ kind.
void BM_BareSqlite_Walk(benchmark::State &state)
{
    Book &b = book();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(b.file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM TBStatement", -1, &stmt, nullptr);
    for (auto _ : state) {
        Totals t;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            t.ints += sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1) + sqlite3_column_int64(stmt, 2)
                      + sqlite3_column_int64(stmt, 3) + sqlite3_column_int64(stmt, 4);
            t.money += Currency::fromDouble(sqlite3_column_double(stmt, 5)) + Currency::fromDouble(sqlite3_column_double(stmt, 6))
                       + Currency::fromDouble(sqlite3_column_double(stmt, 7));
            t.dates += sqlite3_column_double(stmt, 8);
            t.text += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 9)),
                                        sqlite3_column_bytes(stmt, 9))
                          .size();
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(t);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqlite_Walk)->Unit(benchmark::kMillisecond);

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct WalkResult
{
    double walk = 0, floor = 0, firstWalk = 0, firstFloor = 0;
};
// Fields looked up once and by name on a forward-only walk; by name after every row was read at
// the open.
WalkResult walkResults[3];

// A walk over the bare C API, as BM_BareSqlite_Walk does one.
Totals bareWalk(sqlite3_stmt *stmt)
{
    Totals t;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        t.ints += sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1) + sqlite3_column_int64(stmt, 2)
                  + sqlite3_column_int64(stmt, 3) + sqlite3_column_int64(stmt, 4);
        t.money += Currency::fromDouble(sqlite3_column_double(stmt, 5)) + Currency::fromDouble(sqlite3_column_double(stmt, 6))
                   + Currency::fromDouble(sqlite3_column_double(stmt, 7));
        t.dates += sqlite3_column_double(stmt, 8);
        t.text += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 9)), sqlite3_column_bytes(stmt, 9))
                      .size();
    }
    sqlite3_reset(stmt);
    return t;
}

// The query opened in mode and walked (open, walk and close timed), and the bare C walk, one after
// the other in every iteration; the time is the query's, the ratio that of the medians. The first
// iteration of each is timed apart: a walk that faults in fresh memory shows there. The last run of
// a case is the measured one (the first runs only find the iteration count). Five seconds of walks
// give a median of at least five iterations on the largest book.
void walkAgainstBare(benchmark::State &state, jet::FetchMode mode, bool byName, WalkResult &result)
{
    Book &b = book();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(b.file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM TBStatement", -1, &stmt, nullptr);
    bareWalk(stmt); // the file's pages read once before, for both
    TBaseQuery q;
    q.SetConnection(&b.connection);
    std::vector<double> walk, floor;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const Totals bare = bareWalk(stmt);
        floor.push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        q.OpenSQL(WalkStatement, mode);
        const Totals t = byName ? walkByName(q) : walkByField(q);
        q.Close();
        walk.push_back(seconds(start));
        if (t.ints != bare.ints || t.money != bare.money || t.text != bare.text)
            state.SkipWithError("the walks read different values");
        state.SetIterationTime(walk.back());
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const double ratio = median(floor) > 0 ? median(walk) / median(floor) : 0;
    const double firstRatio = !floor.empty() && floor.front() > 0 ? walk.front() / floor.front() : 0;
    state.counters["bare_median_ms"] = median(floor) * 1e3;
    state.counters["ratio"] = ratio;
    state.counters["first_ms"] = walk.empty() ? 0 : walk.front() * 1e3;
    state.counters["first_ratio"] = firstRatio;
    result = {median(walk), median(floor), walk.empty() ? 0 : walk.front(), floor.empty() ? 0 : floor.front()};
}

// The data set's walk of one row at a time (FetchMode ForwardOnly) with the fields looked up by
// name every row (argument 1) or once (argument 0), against the bare C walk.
void BM_ForwardOnlyWalk_AgainstBare(benchmark::State &state)
{
    const bool byName = state.range(0) != 0;
    walkAgainstBare(state, jet::FetchMode::ForwardOnly, byName, walkResults[byName ? 1 : 0]);
}
BENCHMARK(BM_ForwardOnlyWalk_AgainstBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);

// The default open, every row read into memory first, then walked with the fields by name (what
// BM_TBaseQuery_ReadAllThenWalkByName times alone), against the bare C walk.
void BM_ReadAllWalkByName_AgainstBare(benchmark::State &state)
{
    walkAgainstBare(state, jet::FetchMode::All, true, walkResults[2]);
}
BENCHMARK(BM_ReadAllWalkByName_AgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);

void BM_ForwardOnlyWalk_Summary(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const char *what[] = {"forward-only walk (fields looked up once)", "forward-only walk (fields by name)",
                          "walk after reading every row (fields by name)"};
    for (int i = 0; i < 3; ++i) {
        const WalkResult &r = walkResults[i];
        if (r.floor <= 0)
            continue; // that case was not run
        std::printf("\n%s of %d transactions' lines: %.1f ms, bare C %.1f ms, ratio %.2f%s; first iteration "
                    "%.1f ms against %.1f ms, ratio %.2f\n",
                    what[i], book().transactions, r.walk * 1e3, r.floor * 1e3, r.walk / r.floor,
                    i < 2 ? " (goal <= 1.2)" : "", r.firstWalk * 1e3, r.firstFloor * 1e3,
                    r.firstFloor > 0 ? r.firstWalk / r.firstFloor : 0.0);
    }
}
BENCHMARK(BM_ForwardOnlyWalk_Summary)->Iterations(1);

void BM_Translate_Cold(benchmark::State &state)
{
    Book &b = book();
    jet::Connection *c = b.connection.GetConnection();
    jet::TranslateOptions options;
    options.addRowId = true;
    if (!jet::translate(TranslatedStatement, c->schemaInfo(), options).error.isEmpty())
        state.SkipWithError("the statement does not translate");
    for (auto _ : state)
        benchmark::DoNotOptimize(jet::translate(TranslatedStatement, c->schemaInfo(), options));
    state.counters["chars"] = double(TranslatedStatement.size());
}
BENCHMARK(BM_Translate_Cold)->Unit(benchmark::kMicrosecond);

void BM_Translate_Warm(benchmark::State &state)
{
    Book &b = book();
    jet::Connection *c = b.connection.GetConnection();
    c->translate(TranslatedStatement, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(c->translate(TranslatedStatement, true));
}
BENCHMARK(BM_Translate_Warm)->Unit(benchmark::kMicrosecond);

} // namespace
