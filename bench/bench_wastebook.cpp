// The income and expense journal of one whole year on a generated book of 30 accounts (every fifth
// in dollars): the journal select through the jet layer with each row's inflow and outflow and the
// base-currency totals, against its floor on the same file, measured one after the other in every
// iteration (goal: the journal under 300 ms on 100000). The floor is a bare read of the rows the
// journal shows: the year's transactions of the journal's kinds on visible accounts with the names
// of their kind, account, category, person and currency joined, every column read in its stored
// type, off the date index in its order (no ORDER BY: the journal's order is its own work).
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000 transactions).
#include "BusinessUT.h"
#include "DicTable.h"
#include "PriceMemory.h"
#include "TransType.h"
#include "WasteBookRows.h"

#include "BenchBook.h"
#include "JetConnection.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Accounts = 30;

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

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
            const int transactions = Transactions();
            const double today = jetdate::today();
            for (int t = 1; t <= transactions; ++t) {
                const double date = std::floor(today - 3650 + double(t) * 3650 / transactions);
                const int a = 1 + t * 7 % Accounts;
                const double amount = double(t * 7919 % 1000000) / 100.0;
                const bool expense = t % 3 != 0;
                header.bindInt(1, expense ? TTT_Exp : TTT_Inc);
                header.bindDouble(2, date);
                header.bindInt(3, expense ? 110 + t % 40 : 100 + t % 10);
                header.bindInt(4, a);
                header.bindDouble(5, expense ? -amount : amount);
                header.run();
                header.reset();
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

// The floor: the journal's rows of the year (the same tables and joins, no sort) stepped through
// SQLite, every column read in its stored type. The year is read off the date index, in its order:
// left to itself SQLite would walk every transaction of the kinds and test its date.
int bareJournal(sqlite3 *Db, double Begin, double End)
{
    static const char *sql =
        "SELECT g.ID1, a.ID, f.CurrType, f.Name, a.AcctNo1, a.AcctNo2, a.Description, a.TransType, a.PersonID, a.TDate, "
        "a.CategoryID, a.Sum1, a.Sum2, b.Name, p.Name, c.ChineseName, g.CName FROM TBTransaction a INDEXED BY TBTransaction_TDate "
        "JOIN TBTransType b ON a.TransType=b.ID "
        "JOIN TBStdAcct f ON f.ID=CASE WHEN a.AcctNo1<>0 THEN a.AcctNo1 ELSE a.AcctNo2 END "
        "LEFT JOIN TBCategory g ON a.CategoryID=g.ID LEFT JOIN TBPerson p ON a.PersonID=p.ID "
        "LEFT JOIN TBCurrency c ON f.CurrType=c.ID "
        "WHERE a.TransType IN (1,2,3,4,5,6,7,8,9,10,13,14,15,17,18,19,22,23,24,25,26,29,30,31,32,33,34,35,36,37,38,39,40,42,"
        "43,46,47,48,52,55,56,57,58,59,60,61,62,63,64,66,67,68) AND a.TDate>=?1 AND a.TDate<=?2 AND f.HideFlag=0 "
        "AND f.WriteOff=0";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(Db, sql, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_double(st, 1, Begin);
    sqlite3_bind_double(st, 2, End);
    int rows = 0;
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += ReadRow(st);
        ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return rows;
}

std::vector<double> bareTimes, journalTimes;

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_Journal_OneYear_AgainstBare(benchmark::State &state)
{
    Book &b = book();
    sqlite3 *bareDb = nullptr;
    sqlite3_open_v2(QFile::encodeName(b.file).constData(), &bareDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const TDateTime begin = jetdate::fromDate(yearStart());
    const TDateTime end = jetdate::fromDate(yearStart().addYears(1).addDays(-1));
    TLsQuery query;
    query.SetConnection(CurrentConnection);
    QVector<registers::TWasteBookRow> rows;
    int bareRows = 0;
    registers::TWasteBookTotals totals;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        bareRows = bareJournal(bareDb, begin, end);
        bareTimes.push_back(seconds(from));
        from = std::chrono::steady_clock::now();
        registers::OpenWasteBook(query, begin, end, rows);
        QVector<const registers::TWasteBookRow *> view;
        view.reserve(rows.size());
        for (const auto &r : rows)
            view.append(&r);
        totals = registers::CalcWasteBookTotals(view, registers::BookRateSource());
        benchmark::DoNotOptimize(totals);
        journalTimes.push_back(seconds(from));
        state.SetIterationTime(journalTimes.back());
    }
    sqlite3_close(bareDb);
    state.counters["rows"] = double(rows.size());
    state.counters["bare_rows"] = double(bareRows);
    state.counters["bare_median_ms"] = median(bareTimes) * 1e3;
}
BENCHMARK(BM_Journal_OneYear_AgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const double bare = median(bareTimes) * 1000, journal = median(journalTimes) * 1000;
    std::printf("\njournal of one year on %d transactions: %.1f ms (goal < 300 ms at 100000); "
                "its rows read bare in SQLite: %.1f ms; ratio %.2f\n",
                Transactions(), journal, bare, bare > 0 ? journal / bare : 0.0);
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
