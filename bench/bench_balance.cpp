// The balance cache on a generated book of 30 accounts and 50 objects (the template's currencies and
// gold, 40 securities), with three statement lines per transaction. Figures:
// - InitAcctObjBalance, the load at every book open, against the bare SQLite select of the same sums
//   (select AcctID, TransObjectID, sum(Amount) from TBStatement group by 1,2) on the same file, and
//   the ratio of their medians measured side by side;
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

constexpr int Accounts = 30;
constexpr int Securities = 40; // objects 100.. besides the template's ten
constexpr int FirstSecurity = 100;

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A copy of the template book: accounts 1..30 (every fifth in dollars, 26..30 stock accounts),
// incomes and expenses on the money accounts and share deals on the stock accounts, dated over ten
// years up to a few weeks ahead.
struct Book : BenchBook
{
    qint64 lines = 0;

    Book() : BenchBook(QStringLiteral("Bench.ls4"))
    {
        {
            jet::Connection db;
            db.open(file);
            jet::Transaction unit(db);
            jet::Statement acct = db.prepare(
                QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (?1, ?2, ?3, ?4)"));
            for (int a = 1; a <= Accounts; ++a) {
                acct.bindInt(1, a);
                acct.bindText(2, QStringLiteral("账户%1").arg(a));
                acct.bindInt(3, a > 25 ? 8 : 2);
                acct.bindInt(4, a % 5 == 0 && a <= 25 ? 2 : 1);
                acct.run();
                acct.reset();
            }
            jet::Statement object = db.prepare(
                QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (?1, 3, ?2)"));
            for (int i = 0; i < Securities; ++i) {
                object.bindInt(1, FirstSecurity + i);
                object.bindText(2, QStringLiteral("证券%1").arg(i) + QChar(4) + QString::number(600000 + i));
                object.run();
                object.reset();
            }
            jet::Statement header = db.prepare(QStringLiteral(
                "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, Sum1) VALUES (?1, ?2, ?3, ?4, ?5)"));
            jet::Statement line = db.prepare(
                QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, "
                               "TransDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
            auto addLine = [&](qint64 id, int acctID, int category, int objectID, double amount, double cost,
                               double date) {
                line.bindInt(1, id);
                line.bindInt(2, acctID);
                line.bindInt(3, category);
                line.bindInt(4, objectID);
                line.bindDouble(5, amount);
                line.bindDouble(6, cost);
                line.bindDouble(7, date);
                line.run();
                line.reset();
                ++lines;
            };
            const int transactions = Transactions();
            const double today = jetdate::today();
            for (int t = 1; t <= transactions; ++t) {
                const double date = today - 3650 + double(t) * 3680 / transactions;
                const int a = 1 + t * 7 % Accounts;
                const double amount = double(t * 7919 % 1000000) / 100.0;
                const bool deal = a > 25;
                const int currency = a % 5 == 0 && !deal ? 2 : 1;
                header.bindInt(1, deal ? TTT_StockBuy : (t % 3 ? TTT_Exp : TTT_Inc));
                header.bindDouble(2, date);
                header.bindInt(3, deal ? 20 : 100 + t % 50);
                header.bindInt(4, a);
                header.bindDouble(5, amount);
                header.run();
                header.reset();
                const qint64 id = db.lastInsertRowId();
                if (deal) {
                    const double quantity = (t % 2 ? 100 : -100);
                    addLine(id, a, 20, FirstSecurity + t / Accounts % Securities, quantity, quantity > 0 ? amount : -amount / 2, date);
                    addLine(id, a, 20, 1, quantity > 0 ? -amount : amount, 0, date);
                    addLine(id, -1, 25, 1, 5, 0, date);
                } else {
                    const double sign = t % 3 ? -1 : 1;
                    addLine(id, a, 100 + t % 50, currency, sign * amount, 0, date);
                    addLine(id, -1, 100 + t % 50, currency, -sign * amount * 0.75, 0, date);
                    addLine(id, -a, 100 + t % 50, currency, -sign * amount * 0.25, 0, date);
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

// The floor: the same sums through the C API on a connection of its own.
struct BareSelect
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;

    explicit BareSelect(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_prepare_v2(db, "select AcctID, TransObjectID, sum(Amount) from TBStatement group by 1,2", -1, &stmt,
                           nullptr);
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
            total += sqlite3_column_double(stmt, 2) + double(sqlite3_column_int(stmt, 0) + sqlite3_column_int(stmt, 1));
            ++rows;
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(total);
        return rows;
    }
};

void BM_BareSqlite_SumsGroupBy(benchmark::State &state)
{
    Book &b = book();
    BareSelect bare(b.file);
    int rows = 0;
    for (auto _ : state)
        rows = bare.run();
    state.counters["lines"] = double(b.lines);
    state.counters["pairs"] = double(rows);
}
BENCHMARK(BM_BareSqlite_SumsGroupBy)->Unit(benchmark::kMillisecond);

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
