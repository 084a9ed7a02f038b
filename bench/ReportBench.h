#pragma once
// What the report page benchmarks share: the three periods a page is run over (the last year, "所有"
// and the page's own defaults), the bare SQLite floor (one statement on a read-only connection of its
// own, every column of every row read), and the memory the process took while a page was built.
#include "PeriodPresets.h"
#include "ReportForm.h"

#include "DBAccess.h"
#include "JetConnection.h"
#include "ReportSet.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QString>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sqlite3.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define LARKSPEND_BENCH_CALLGRIND 1
#else
#define LARKSPEND_BENCH_CALLGRIND 0
#endif

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

double median(std::vector<double> Values);          // BenchBook.h
void TraceStatements(struct sqlite3 *Db, bool On); // BenchBook.h

namespace reportbench {

// Year: the page's period set to a custom range (the caller's year); All: "所有", the whole book;
// Default: the page as it opens without stored settings, on its own default options.
enum class Period { Year, All, Default };

// The dates "所有" gives today: the first and the last transaction of the open book.
inline void allDates(double &Begin, double &End)
{
    TDateTime b = 0, e = 0;
    GetPeriodDates(reports::PeriodAll, b, e);
    Begin = b;
    End = e;
}

// Period P on a report set (Year: Begin to End; All: "所有"); Default leaves the set alone.
inline void applyPeriod(TReportSet &Set, Period P, double Begin, double End)
{
    if (P == Period::Default)
        return;
    if (P == Period::All) {
        Set.DateSectIndex = reports::PeriodAll;
        allDates(Begin, End);
    } else {
        Set.DateSectIndex = reports::PeriodCustom;
    }
    Set.SetBeginDate(Begin);
    Set.SetEndDate(End);
}

// The report settings stored beside the open book go, so that the next page opens on its defaults.
inline void forgetStoredSettings()
{
    if (CurrentConnection)
        QFile::remove(TReportSet::SettingsFileName(CurrentConnection->GetDatabase()));
}

// The period of a page of class T made on its defaults (nothing stored), for the floor.
template <class T>
void defaultDates(double &Begin, double &End)
{
    forgetStoredSettings();
    std::unique_ptr<T> page(reports::NewReportPage<T>());
    Begin = page->ReportSet->GetBeginDate();
    End = page->ReportSet->GetEndDate();
    page.reset();
    forgetStoredSettings();
}

// A read-only SQLite connection of its own on a book (with the shared public database attached when
// Shared is given), on which the floors run.
class BareBook
{
public:
    explicit BareBook(const QString &File, const QString &Shared = {})
    {
        if (sqlite3_open_v2(QFile::encodeName(File).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            throw std::runtime_error("cannot open the book bare");
        if (!Shared.isEmpty()) {
            const QByteArray attach = QStringLiteral("ATTACH '%1' AS lslink").arg(Shared).toUtf8();
            sqlite3_exec(m_db, attach.constData(), nullptr, nullptr, nullptr);
        }
    }
    ~BareBook() { sqlite3_close(m_db); }
    BareBook(const BareBook &) = delete;
    BareBook &operator=(const BareBook &) = delete;

    // Sql with ?1 and ?2 (where it has them) bound to two day serials, stepped to its end, every column
    // of every row read; the number of rows.
    qint64 run(const QString &Sql, double Begin = 0, double End = 0)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = Sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        if (sqlite3_bind_parameter_count(stmt) >= 1)
            sqlite3_bind_double(stmt, 1, Begin);
        if (sqlite3_bind_parameter_count(stmt) >= 2)
            sqlite3_bind_double(stmt, 2, End);
        qint64 rows = 0, bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                bytes += sqlite3_column_bytes(stmt, c);
        }
        sqlite3_finalize(stmt);
        volatile qint64 sink = bytes; // every column read
        (void)sink;
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The floor on a new connection (cold): BareBook(File, Shared).run(Sql, Begin, End).
inline qint64 bareRun(const QString &File, const QString &Sql, double Begin, double End, const QString &Shared = {})
{
    BareBook bare(File, Shared);
    return bare.run(Sql, Begin, End);
}

// The income and expense lines of the report pages' accounts (cash, current, credit card, cheque,
// fixed deposit) between ?1 and ?2, each with its category, its transaction's person, description
// and kind: a bare read of the rows the pages show, in the order of the account and date index (no
// grouping, no sort).
inline QString incomeExpenseLines()
{
    return QStringLiteral(
        "SELECT a.AcctID, a.TransObjectID, a.TransID, a.TransDate, a.Amount, c.CType, c.ID, c.ID1, c.CName, e.PersonID, "
        "e.Description, e.TransType "
        "FROM TBStdAcct s CROSS JOIN TBStatement a ON a.AcctID=s.ID JOIN TBStdTransObject d ON d.TransObjID=a.TransObjectID "
        "JOIN TBTransaction e ON e.ID=a.TransID JOIN TBCategory c ON c.ID=a.CategoryID "
        "WHERE a.TransDate>=?1 AND a.TransDate<=?2 AND s.HideFlag=0 AND s.CAcct=0 AND s.AcctType IN (1,2,3,4,5) "
        "AND d.ObjectTypeID=1 AND c.CType IN (1,2)");
}

// The two measured zones of a benchmark iteration: the page as the user waits for it, and its floor.
// Under callgrind (bench/callgrind_cases.sh runs it with instrumentation off at the start) each zone
// alone is instrumented and its instructions are dumped under the zone's name; elsewhere nothing.
inline void callgrindZone([[maybe_unused]] const char *Name, const std::function<void()> &Work)
{
#if LARKSPEND_BENCH_CALLGRIND
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    Work();
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(Name);
#else
    Work();
#endif
}
inline void callgrindPage(const std::function<void()> &Work) { callgrindZone("page", Work); }
inline void callgrindFloor(const std::function<void()> &Work) { callgrindZone("floor", Work); }

// The iterations of a case: N, or LARKSPEND_BENCH_ITERATIONS when it is set (1 under callgrind).
inline int iterations(int N)
{
    const int n = qEnvironmentVariableIntValue("LARKSPEND_BENCH_ITERATIONS");
    return n > 0 ? n : N;
}

// Memory of the process, in MiB: its peak since the last resetPeak (VmHWM) or now (VmRSS).
inline double statusMiB(const char *Field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(Field, 0) == 0)
            return std::stod(line.substr(std::string(Field).size())) / 1024.0;
    return 0;
}

// Starts a measure of the peak: the memory now, after freed memory went back to the system.
inline double resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMiB("VmRSS:");
}

// The memory the process took above Base since resetPeak, in MiB.
inline double peakAbove(double Base) { return statusMiB("VmHWM:") - Base; }

// A page of class T made as the controller makes it: on its defaults for Default (nothing stored),
// else over the period (Year: Begin to End), with Options applied.
template <class T>
T *makePage(Period P, double Begin, double End, const std::function<void(T &)> &Options = {})
{
    if (P == Period::Default)
        forgetStoredSettings();
    auto *page = reports::NewReportPage<T>();
    if (P != Period::Default) {
        applyPeriod(*page->ReportSet, P, Begin, End);
        if (Options)
            Options(*page);
    }
    return page;
}

// What one benchmark of a report page measures: the page built to its first preview page, its own
// query through the data layer over the same period (query_ms), and the bare statement of the same
// rows (floor_ms, with ?1 and ?2 the period's first and last day).
struct PageCase
{
    std::function<reports::TReportFormFm *(Period)> Make;
    std::function<qint64(double Begin, double End)> Query;
    QString Floor;
};

// The book a page benchmark reads: its file, the shared public database, and how its connection is
// opened again (nothing read on it yet).
struct BookAccess
{
    QString File, Shared;
    std::function<void()> Reopen;
};

inline double secondsSince(std::chrono::steady_clock::time_point From)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
}

// The page shown and built to its first preview page, painted.
inline void toFirstPage(reports::TReportFormFm &Page)
{
    Page.resize(1000, 700);
    Page.show();
    Page.RefreshData();
    QApplication::processEvents();
}

struct PageTimes
{
    std::vector<double> Page, Query, Floor, Peak;
    int Pages = 0;
    qint64 FloorRows = 0;
};

inline void reportTimes(benchmark::State &State, const PageTimes &T, int Transactions)
{
    const double f = median(T.Floor), p = median(T.Page);
    State.counters["page_ms"] = p * 1e3;
    State.counters["query_ms"] = median(T.Query) * 1e3;
    State.counters["floor_ms"] = f * 1e3;
    State.counters["goal_ms"] = (2 * f + 0.05) * 1e3;
    State.counters["ratio"] = f > 0 ? p / f : 0;
    State.counters["peak_MiB"] = median(T.Peak);
    State.counters["floor_rows"] = double(T.FloorRows);
    State.counters["preview_pages"] = T.Pages;
    State.counters["transactions"] = Transactions;
}

// The period a page of the case builds over P.
inline void pagePeriod(const PageCase &C, Period P, double &Begin, double &End)
{
    const std::unique_ptr<reports::TReportFormFm> model(C.Make(P));
    Begin = model->ReportSet->GetBeginDate();
    End = model->ReportSet->GetEndDate();
}

// Cold: each iteration the floor on a new connection, the page's query and a new page each right
// after the book's connection was opened again (the first click after the start).
inline void runPageCold(benchmark::State &State, const PageCase &C, Period P, const BookAccess &Book, int Transactions)
{
    double begin = 0, end = 0;
    pagePeriod(C, P, begin, end);
    PageTimes t;
    for (auto _ : State) {
        auto start = std::chrono::steady_clock::now();
        callgrindFloor([&] { t.FloorRows = bareRun(Book.File, C.Floor, begin, end, Book.Shared); });
        t.Floor.push_back(secondsSince(start));

        Book.Reopen();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(C.Query(begin, end));
        t.Query.push_back(secondsSince(start));

        Book.Reopen();
        TraceStatements(CurrentConnection->GetConnection()->handle(), true); // LARKSPEND_BENCH_TRACE
        const double base = resetPeak();
        start = std::chrono::steady_clock::now();
        std::unique_ptr<reports::TReportFormFm> page;
        callgrindPage([&] {
            page.reset(C.Make(P));
            toFirstPage(*page);
        });
        t.Page.push_back(secondsSince(start));
        t.Peak.push_back(peakAbove(base));
        State.SetIterationTime(t.Page.back());
        t.Pages = page->ReportView->pageCount();
        if (!page->HasData()) {
            State.SkipWithError("the report found nothing");
            break;
        }
        page.reset();
        QApplication::processEvents();
    }
    reportTimes(State, t, Transactions);
}

// Warm: the page made once, "刷新" in each iteration; the floor on one connection kept open.
inline void runPageWarm(benchmark::State &State, const PageCase &C, Period P, const BookAccess &Book, int Transactions)
{
    double begin = 0, end = 0;
    pagePeriod(C, P, begin, end);
    std::unique_ptr<reports::TReportFormFm> page(C.Make(P));
    toFirstPage(*page);
    TraceStatements(CurrentConnection->GetConnection()->handle(), true); // LARKSPEND_BENCH_TRACE
    BareBook bare(Book.File, Book.Shared);
    bare.run(C.Floor, begin, end);
    PageTimes t;
    for (auto _ : State) {
        auto start = std::chrono::steady_clock::now();
        callgrindFloor([&] { t.FloorRows = bare.run(C.Floor, begin, end); });
        t.Floor.push_back(secondsSince(start));

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(C.Query(begin, end));
        t.Query.push_back(secondsSince(start));

        const double base = resetPeak();
        start = std::chrono::steady_clock::now();
        callgrindPage([&] {
            page->Sprefurbish->click();
            QApplication::processEvents();
        });
        t.Page.push_back(secondsSince(start));
        t.Peak.push_back(peakAbove(base));
        State.SetIterationTime(t.Page.back());
    }
    t.Pages = page->ReportView->pageCount();
    reportTimes(State, t, Transactions);
}

} // namespace reportbench

// Function(benchmark::State &, reportbench::Period) registered three times, as Function/Year,
// Function/All and Function/Default, timed by the function itself, N iterations each (see iterations).
#define REPORT_PERIOD_BENCHMARKS(Function, N)                                                                          \
    BENCHMARK_CAPTURE(Function, Year, reportbench::Period::Year)                                                       \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(reportbench::iterations(N));                                                                      \
    BENCHMARK_CAPTURE(Function, All, reportbench::Period::All)                                                         \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(reportbench::iterations(N));                                                                      \
    BENCHMARK_CAPTURE(Function, Default, reportbench::Period::Default)                                                 \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(reportbench::iterations(N));
