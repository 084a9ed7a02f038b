// The monthly income and expense statistics of one year on a generated book of 30 accounts (every
// fifth in dollars) with three statement lines per income or expense, against its floor on the same
// file, measured one after the other in every iteration: a bare read of the rows the statistics sum
// (the year's lines of the visible accounts that carry a category, every column read in its stored
// type, in the account and date index's order; no grouping, no sort, no conversion: see
// BareYearStatistics). Prints the median of both and their ratio (goal: the statistics under 50 ms
// on 100000 transactions).
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000 transactions), e.g.
// LARKSPEND_BENCH_TRANSACTIONS=5000 for a quick run.
#include "BusinessUT.h"
#include "DicTable.h"
#include "PriceMemory.h"
#include "Statistic.h"
#include "TransType.h"

#include "BenchBook.h"
#include "JetConnection.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Accounts = 30;

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

// The year before this one: a whole year of data in every book size.
QDate yearStart() { return QDate(QDate::currentDate().year() - 1, 1, 1); }

struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;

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
                acct.bindInt(3, 1 + a % 4);
                acct.bindInt(4, a % 5 == 0 ? 2 : 1);
                acct.run();
                acct.reset();
            }
            jet::Statement header = db.prepare(QStringLiteral(
                "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, Sum1) VALUES (?1, ?2, ?3, ?4, ?5)"));
            jet::Statement line = db.prepare(
                QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
            auto addLine = [&](qint64 id, int acctID, int category, int objectID, double amount, double date) {
                line.bindInt(1, id);
                line.bindInt(2, acctID);
                line.bindInt(3, category);
                line.bindInt(4, objectID);
                line.bindDouble(5, amount);
                line.bindDouble(6, date);
                line.run();
                line.reset();
            };
            const int transactions = Transactions();
            const double today = jetdate::today();
            for (int t = 1; t <= transactions; ++t) {
                const double date = std::floor(today - 3650 + double(t) * 3650 / transactions);
                const int a = 1 + t * 7 % Accounts;
                const double amount = double(t * 7919 % 1000000) / 100.0;
                const int currency = a % 5 == 0 ? 2 : 1;
                const bool expense = t % 3 != 0;
                const int category = expense ? 110 + t % 40 : 100 + t % 10;
                header.bindInt(1, expense ? TTT_Exp : TTT_Inc);
                header.bindDouble(2, date);
                header.bindInt(3, category);
                header.bindInt(4, a);
                header.bindDouble(5, amount);
                header.run();
                header.reset();
                const qint64 id = db.lastInsertRowId();
                const double sign = expense ? -1 : 1;
                addLine(id, a, category, currency, sign * amount, date);
                addLine(id, -1, category, currency, -sign * amount * 0.75, date);
                addLine(id, -a, category, currency, -sign * amount * 0.25, date);
            }
            unit.commit();
        }
        open();
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        RebuildDicTables();
    }
};

Book &book()
{
    static Book b;
    return b;
}


std::vector<double> bareTimes, statTimes;

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The floor and the statistics one after the other in every iteration, so that both see the same
// state of the machine; the time is the statistics', the ratio that of the medians.
void BM_GetMonthIncExp_OneYear_AgainstBare(benchmark::State &state)
{
    Book &b = book();
    sqlite3 *bareDb = nullptr;
    sqlite3_open_v2(QFile::encodeName(b.file).constData(), &bareDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    BareYearStatistics bare(bareDb, yearStart());
    TStatistic stat;
    std::vector<TMonthIncExpEntry> list;
    qint64 rows = 0;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        rows = bare.run();
        bareTimes.push_back(seconds(from));
        TReportSet set;
        set.SetBeginDate(jetdate::fromDate(yearStart()));
        set.SetEndDate(jetdate::fromDate(yearStart().addYears(1).addDays(-1)));
        from = std::chrono::steady_clock::now();
        stat.GetMonthIncExp(list, set);
        statTimes.push_back(seconds(from));
        state.SetIterationTime(statTimes.back());
    }
    state.counters["keys"] = double(list.size());
    state.counters["floor_rows"] = double(rows);
    state.counters["bare_median_ms"] = median(bareTimes) * 1e3;
    state.counters["ratio"] = median(bareTimes) > 0 ? median(statTimes) / median(bareTimes) : 0;
}
BENCHMARK(BM_GetMonthIncExp_OneYear_AgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const double bare = median(bareTimes) * 1000, stat = median(statTimes) * 1000;
    std::printf("\nmonthly statistics of one year on %d transactions: %.1f ms (goal < 50 ms at 100000); "
                "bare read of its lines in the same run: %.1f ms; ratio %.2f\n",
                Transactions(), stat, bare, bare > 0 ? stat / bare : 0.0);
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
