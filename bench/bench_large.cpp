// What a user waits for on a large book, each against its floor measured in the same run (floor and
// measure one after the other in every iteration, the ratio that of the medians):
// - the register's first screen: the cash list of the 50,000-transaction account opened, its
//   running balance loaded and the first screen's data read (the grid's columns and each row's
//   balance), against the same select stepped through SQLite itself for the same rows with a
//   running sum; and the peak memory of the process while it does so;
// - a year of monthly statistics, against a bare read of the lines it sums (BareYearStatistics:
//   no grouping, no sort);
// - a forward-only walk of every statement line through the data set, against the same walk over
//   the bare C API; the first iteration of each is timed too (nothing of the file cached by the
//   walk before).
// The book is generated once into the build tree (bench/books) and reused.
//
// LARKSPEND_BENCH_LARGE sets the number of transactions (default 1000000), LARKSPEND_BENCH_REGISTER
// the register account's (default 50000).
#include "BusinessUT.h"
#include "DicTable.h"
#include "IterBalance.h"
#include "PriceMemory.h"
#include "Statistic.h"
#include "TranslList.h"

#include "BenchBook.h"
#include "JetConnection.h"
#include "JetDataSet.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int FirstScreen = 40; // rows a register shows at once

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 1000000); }
int RegisterRows() { return benchSize("LARKSPEND_BENCH_REGISTER", 50000); }

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The processor time of this thread, in seconds: on a busy machine the wall time of a step also
// counts the time other processes had, the thread's own time does not.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

LargeBookShape shape;

QString bookFile()
{
    return LargeBookFile(Transactions(), RegisterRows(), &shape);
}

struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;

    Book() : BenchBook(bookFile(), InPlace)
    {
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

sqlite3 *bareConnection(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

const TDateTime AllFrom = 1;      // 1899-12-31
const TDateTime AllTo = 401768.0; // 2999-12-31

// ------------------------------------------------------------------------------------------------
// Register

// The register's first screen: list, running balance, and what the grid paints of its first rows.
double registerFirstScreen()
{
    TTranslList list;
    if (!list.OpenCashTransList(1, 1, AllFrom, AllTo))
        return -1;
    TIterBalance balance;
    balance.SetIDFieldName(QStringLiteral("TransId"));
    balance.Load(list.Query, Currency());
    TLsQuery &q = *list.Query;
    const jet::Field *id = q.FieldByName(u"TransId");
    const jet::Field *date = q.FieldByName(u"TransDate");
    const jet::Field *inc = q.FieldByName(u"Inc");
    const jet::Field *exp = q.FieldByName(u"Exp");
    const jet::Field *category = q.FieldByName(u"CategoryName");
    const jet::Field *text = q.FieldByName(u"Description");
    double sum = 0;
    QString key;
    for (int i = 0; i < FirstScreen && !q.Eof(); ++i, q.Next()) {
        sum += inc->AsFloat() - exp->AsFloat() + double(category->AsString().size() + text->AsString().size())
               + date->AsDateTime();
        FormatIterKey(int(id->AsInteger()), key, date->AsDateTime());
        if (const TSumIter *row = balance.FindItem(key))
            sum += row->Balance;
    }
    return sum;
}

// The floor: the same select stepped through SQLite for the first screen's rows, every column read,
// with a running sum (on the book's connection, which has the functions the translation calls).
double bareFirstScreen(sqlite3_stmt *s)
{
    double sum = 0, balance = 0;
    const int n = sqlite3_column_count(s);
    for (int i = 0; i < FirstScreen && sqlite3_step(s) == SQLITE_ROW; ++i)
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                sum += double(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                                sqlite3_column_bytes(s, c))
                                  .size());
            else
                balance += sqlite3_column_double(s, c);
        }
    sqlite3_reset(s);
    return sum + balance;
}

// Peak memory of the process (VmHWM) and its memory now (VmRSS), in MiB.
double statusMiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}
void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double registerPeak = 0, registerBase = 0;
std::vector<double> registerTimes, registerFloor, registerCpu, registerFloorCpu;
std::vector<double> statTimes, statFloor, statCpu, statFloorCpu;
std::vector<double> walkTimes, walkFloor, walkCpu, walkFloorCpu;
double walkFirst = 0, walkFloorFirst = 0;

// First, while the process is small: the peak of the process during the register's first screen.
void BM_Register_PeakMemory(benchmark::State &state)
{
    book();
    for (auto _ : state) {
        resetPeak();
        registerBase = statusMiB("VmRSS:");
        benchmark::DoNotOptimize(registerFirstScreen());
        registerPeak = statusMiB("VmHWM:");
    }
    state.counters["peak_MiB"] = registerPeak;
    state.counters["before_MiB"] = registerBase;
}
BENCHMARK(BM_Register_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Register_FirstScreenWithBalance(benchmark::State &state)
{
    Book &b = book();
    const jet::Translation t = b.connection.GetConnection()->translate(CashTransListSQL(1, 1, AllFrom, AllTo), false);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = threadSeconds();
        {
            jet::Statement s = b.connection.GetConnection()->prepare(t.sql);
            benchmark::DoNotOptimize(bareFirstScreen(s.handle()));
        }
        registerFloorCpu.push_back(threadSeconds() - cpu);
        registerFloor.push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        cpu = threadSeconds();
        benchmark::DoNotOptimize(registerFirstScreen());
        registerCpu.push_back(threadSeconds() - cpu);
        registerTimes.push_back(seconds(start));
        state.SetIterationTime(registerTimes.back());
    }
    state.counters["floor_ms"] = median(registerFloor) * 1e3;
    state.counters["ratio"] = median(registerFloor) > 0 ? median(registerTimes) / median(registerFloor) : 0;
}
BENCHMARK(BM_Register_FirstScreenWithBalance)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// ------------------------------------------------------------------------------------------------
// Statistics

QDate yearStart() { return QDate(QDate::currentDate().year() - 1, 1, 1); }


void BM_Statistics_OneYear(benchmark::State &state)
{
    Book &b = book();
    BareYearStatistics bare(bareConnection(b.file), yearStart());
    TStatistic stat;
    std::vector<TMonthIncExpEntry> list;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = threadSeconds();
        bare.run();
        statFloorCpu.push_back(threadSeconds() - cpu);
        statFloor.push_back(seconds(start));
        TReportSet set;
        set.SetBeginDate(jetdate::fromDate(yearStart()));
        set.SetEndDate(jetdate::fromDate(yearStart().addYears(1).addDays(-1)));
        start = std::chrono::steady_clock::now();
        cpu = threadSeconds();
        stat.GetMonthIncExp(list, set);
        statCpu.push_back(threadSeconds() - cpu);
        statTimes.push_back(seconds(start));
        state.SetIterationTime(statTimes.back());
    }
    state.counters["keys"] = double(list.size());
    state.counters["floor_ms"] = median(statFloor) * 1e3;
    state.counters["ratio"] = median(statFloor) > 0 ? median(statTimes) / median(statFloor) : 0;
}
BENCHMARK(BM_Statistics_OneYear)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// ------------------------------------------------------------------------------------------------
// Forward-only walk

struct Totals
{
    qint64 ints = 0;
    Currency money;
    double dates = 0;
    qsizetype text = 0;
};

void BM_Walk_ForwardOnlyAgainstBare(benchmark::State &state)
{
    Book &b = book();
    sqlite3 *db = bareConnection(b.file);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM TBStatement", -1, &stmt, nullptr);
    TLsQuery q;
    // The file's pages read once before: the first iteration shows what the walks themselves cost
    // the first time (memory they fault in), not the disk.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    bool first = true;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = threadSeconds();
        Totals bare;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            bare.ints += sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1) + sqlite3_column_int64(stmt, 2)
                         + sqlite3_column_int64(stmt, 3) + sqlite3_column_int64(stmt, 4);
            bare.money += Currency::fromDouble(sqlite3_column_double(stmt, 5)) + Currency::fromDouble(sqlite3_column_double(stmt, 6))
                          + Currency::fromDouble(sqlite3_column_double(stmt, 7));
            bare.dates += sqlite3_column_double(stmt, 8);
            bare.text += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 9)),
                                           sqlite3_column_bytes(stmt, 9))
                             .size();
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(bare);
        walkFloorCpu.push_back(threadSeconds() - cpu);
        walkFloor.push_back(seconds(start));

        start = std::chrono::steady_clock::now();
        cpu = threadSeconds();
        Totals jet;
        q.OpenSQL(QStringLiteral("select * from TBStatement"), jet::FetchMode::ForwardOnly);
        jet::DataSet *set = q.GetADOQuery();
        const jet::Field *f[10];
        for (int i = 0; i < 10; ++i)
            f[i] = set->Fields(i);
        for (; !q.Eof(); q.Next()) {
            jet.ints += f[0]->AsInteger() + f[1]->AsInteger() + f[2]->AsInteger() + f[3]->AsInteger() + f[4]->AsInteger();
            jet.money += f[5]->AsCurrency() + f[6]->AsCurrency() + f[7]->AsCurrency();
            jet.dates += f[8]->AsDateTime();
            jet.text += f[9]->AsString().size();
        }
        q.Close();
        benchmark::DoNotOptimize(jet);
        walkCpu.push_back(threadSeconds() - cpu);
        walkTimes.push_back(seconds(start));
        if (first) {
            walkFloorFirst = walkFloor.back();
            walkFirst = walkTimes.back();
            first = false;
        }
        if (jet.ints != bare.ints || jet.money != bare.money)
            state.SkipWithError("the walks read different sums");
        state.SetIterationTime(walkTimes.back());
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.counters["floor_ms"] = median(walkFloor) * 1e3;
    state.counters["ratio"] = median(walkFloor) > 0 ? median(walkTimes) / median(walkFloor) : 0;
}
BENCHMARK(BM_Walk_ForwardOnlyAgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const double ms = 1e3;
    std::printf("\nbook of %d transactions (%d of the register's account, %.0f days):\n", shape.transactions,
                shape.registerRows, shape.lastDay - shape.firstDay);
    std::printf("  register first screen with running balance: %.2f ms, floor %.2f ms, ratio %.2f\n",
                median(registerTimes) * ms, median(registerFloor) * ms,
                median(registerFloor) > 0 ? median(registerTimes) / median(registerFloor) : 0.0);
    auto cpuLine = [&](const char *what, const std::vector<double> &m, const std::vector<double> &f) {
        std::printf("    %s in processor time of the thread: %.2f ms, floor %.2f ms, ratio %.2f\n", what, median(m) * ms,
                    median(f) * ms, median(f) > 0 ? median(m) / median(f) : 0.0);
    };
    cpuLine("register", registerCpu, registerFloorCpu);
    std::printf("  register peak memory of the process: %.1f MiB (%.1f MiB before)\n", registerPeak, registerBase);
    std::printf("  a year of monthly statistics: %.2f ms, bare read of its lines %.2f ms, ratio %.2f\n", median(statTimes) * ms,
                median(statFloor) * ms, median(statFloor) > 0 ? median(statTimes) / median(statFloor) : 0.0);
    cpuLine("statistics", statCpu, statFloorCpu);
    std::printf("  forward-only walk of the lines: %.1f ms, bare C %.1f ms, ratio %.2f; first iteration %.1f ms "
                "against %.1f ms, ratio %.2f\n",
                median(walkTimes) * ms, median(walkFloor) * ms,
                median(walkFloor) > 0 ? median(walkTimes) / median(walkFloor) : 0.0, walkFirst * ms,
                walkFloorFirst * ms, walkFloorFirst > 0 ? walkFirst / walkFloorFirst : 0.0);
    cpuLine("walk", walkCpu, walkFloorCpu);
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
