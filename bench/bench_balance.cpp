// The balance cache on a generated book of 30 accounts and 50 objects (the template's currencies and
// gold, 40 securities), with three statement lines per transaction. It measures an operation of the
// model, not a page: the load of the cache at every book open, which sums every account line per
// account and object. Figures:
// - InitAcctObjBalance against its floor, a bare read of the lines it sums (account, object, amount,
//   cost, date and category of every line of an account, with its transaction's kind) in the file's
//   order on a connection of its own, every column read: the summing and grouping are the load's own
//   work, so they stay out of the floor (an aggregate grouped by account and object would walk the
//   account index or sort, and make the floor slower than the rows need); the ratio of their
//   medians measured side by side;
// - the median cost of saving one income or expense (header, two lines, the cache update) in WAL.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000 transactions), e.g.
// LARKSPEND_BENCH_TRANSACTIONS=5000 for a quick run.
#include "AcctObjBalance.h"
#include "BusinessUT.h"
#include "StdTransaction.h"

#include "BenchBook.h"
#include "JetConnection.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The generated book (BenchBook.h) of Transactions() transactions, opened.
struct Book : BenchBook
{
    qint64 lines = 0;

    Book() : BenchBook(QStringLiteral("Bench.ls4"))
    {
        lines = FillGeneratedBook(file, Transactions());
        open();
    }
};

Book &book()
{
    static Book b;
    return b;
}

// The floor: the lines the load sums, read bare through the C API on a connection of its own.
struct BareSelect
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;

    explicit BareSelect(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT a.AcctID, a.TransObjectID, a.Amount, a.Cost, a.TransDate, a.CategoryID, h.TransType "
                           "FROM TBStatement a CROSS JOIN TBTransaction h ON h.ID=a.TransID WHERE a.AcctID<>-1",
                           -1, &stmt, nullptr);
    }
    ~BareSelect()
    {
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    int run()
    {
        int rows = 0;
        double total = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            total += double(sqlite3_column_int(stmt, 0) + sqlite3_column_int(stmt, 1) + sqlite3_column_int(stmt, 5)
                            + sqlite3_column_int(stmt, 6))
                     + sqlite3_column_double(stmt, 2) + sqlite3_column_double(stmt, 3) + sqlite3_column_double(stmt, 4);
            ++rows;
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(total);
        return rows;
    }
};

void BM_BareSqlite_Lines(benchmark::State &state)
{
    Book &b = book();
    BareSelect bare(b.file);
    int rows = 0;
    for (auto _ : state)
        rows = bare.run();
    state.counters["lines"] = double(b.lines);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BareSqlite_Lines)->Unit(benchmark::kMillisecond);

void BM_InitAcctObjBalance(benchmark::State &state)
{
    Book &b = book();
    for (auto _ : state)
        InitAcctObjBalance();
    state.counters["lines"] = double(b.lines);
    state.counters["items"] = double(AcctObjBalance ? AcctObjBalance->Count() : 0);
    FreeAcctObjBalance();
}
BENCHMARK(BM_InitAcctObjBalance)->Unit(benchmark::kMillisecond);

// Both, one after the other in every iteration, so that both see the same state of the machine;
// the time is the load's, the ratio that of the medians.
void BM_InitAcctObjBalance_AgainstBare(benchmark::State &state)
{
    Book &b = book();
    BareSelect bare(b.file);
    std::vector<double> init, floor;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bare.run();
        floor.push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        InitAcctObjBalance();
        init.push_back(seconds(start));
        state.SetIterationTime(init.back());
    }
    state.counters["bare_median_ms"] = median(floor) * 1e3;
    state.counters["init_median_ms"] = median(init) * 1e3;
    state.counters["ratio"] = median(floor) > 0 ? median(init) / median(floor) : 0;
    FreeAcctObjBalance();
}
BENCHMARK(BM_InitAcctObjBalance_AgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

// A new expense or income: header, a line of the account and the counter-line, and the cache moved.
void BM_SaveIncExp(benchmark::State &state)
{
    Book &b = book();
    InitAcctObjBalance();
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TStdTransaction t;
        const bool income = ++n % 4 == 0;
        const Currency amount = Currency::fromRaw(123456 + n % 1000 * 17);
        t.Category.TransType = income ? TTT_Inc : TTT_Exp;
        t.Category.CategoryID = 100 + n % 50;
        t.AcctNo1 = 1 + n % 25;
        // A real day of the book's last year, as the entry dialog gives: lines and the cache are
        // dated, so a save of day 0 would measure another path through the indexes.
        t.SetTransDate(std::trunc(jetdate::today()) - n % 365);
        t.Sum1 = income ? amount : -amount;
        t.Description = QStringLiteral("午餐");
        TStatement line;
        line.AcctID = t.AcctNo1;
        line.CategoryID = t.Category.CategoryID;
        line.TransObjectID = 1;
        line.Amount = t.Sum1;
        t.Statements.Add(line);
        line.AcctID = -1;
        line.Amount = -t.Sum1;
        t.Statements.Add(line);
        if (!t.Save())
            state.SkipWithError("the save failed");
        times.push_back(seconds(start));
        state.SetIterationTime(times.back());
    }
    state.counters["median_ms"] = median(times) * 1e3;
    state.counters["book_lines"] = double(b.lines);
    FreeAcctObjBalance();
}
BENCHMARK(BM_SaveIncExp)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
