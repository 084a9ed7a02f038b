// The statement of assets and liabilities and the debts and claims report on the large generated book
// (LargeBookFile: 30 accounts of cash, current, credit-card and cheque kinds, incomes, expenses and
// transfers at about 10,000 transactions a year up to today), each as the user waits for it: the
// page made as the controller makes it, shown offscreen and refreshed, and the events run until its
// first preview page is painted. Two periods: "所有" and the last year (the debts page sums both the
// period and the balances to its end); the debts page of the last year also with its lines listed
// ("列明细", warm only).
//
// Cold: the book is opened again before every build (a new connection: an empty page cache, fresh
// statements, the dictionaries and caches loaded by the open); warm: the same page made again on the
// open book after a build. The floor, the bare SQLite sums those pages need (amount and cost per
// account and object up to the end date, and for the debts page the same over the period), runs on
// a connection of its own right before the page in every iteration; the medians of both and their
// ratio are printed.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000), e.g. 1000000 for the book
// of a million transactions (generated once into build/bench/books/). LARKSPEND_BENCH_TRACE=1 prints
// every statement the page runs on the book with its time (the first 300 characters; 2: whole), for
// the first measured build of each run.
#include "ReportForm.h"
#include "RptDebtRights.h"
#include "RptTotalAsset.h"

#include "ThemeUI.h"

#include "Book.h"
#include "DBAccess.h"
#include "ErrProcess.h"
#include "ReportSet.h"
#include "SettingUT.h"

#include "BenchBook.h"
#include "ReportBench.h"
#include "JetConnection.h"
#include "JetDate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/resource.h>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

double seconds(std::chrono::steady_clock::time_point From)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
}

void setEnv(const char *Name, const QString &Value) { qputenv(Name, QFile::encodeName(Value)); }

// An offscreen application, an installation and user folders of its own, settings on it, and a copy
// of the generated book opened as the program opens a book.
struct Installation
{
    QTemporaryDir dir;
    QString book;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TBook> object;
    LargeBookShape shape;

    Installation()
    {
        if (!dir.isValid())
            throw std::runtime_error("cannot make a temporary folder");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const QString root = dir.path();
        for (const char *sub : {"install/Program", "install/Data", "books", "runtime", "config", "data", "cache", "log"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
        setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
        setEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
        setEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
        static int argc = 1;
        static char name[] = "bench_assetreports";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        QFile marker(root + QStringLiteral("/install/Program/ls.mdw"));
        if (!marker.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the installation marker");
        marker.close();
        for (const char *file : {"blank4", "lslink.mdb"}) {
            const QString target = root + QStringLiteral("/install/Data/") + QLatin1String(file);
            if (!QFile::copy(QStringLiteral(LARKSPEND_DATA_DIR "/") + QLatin1String(file), target)
                || !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner))
                throw std::runtime_error("cannot copy the installation's data");
        }
        TErrProcess::SetLogFolder(root + QStringLiteral("/log"));
        book = root + QStringLiteral("/books/Bench.ls4");
        if (!QFile::copy(LargeBookFile(Transactions(), 50000, &shape), book)
            || !QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("cannot copy the generated book");
        settings = std::make_unique<TSettings>(false, root + QStringLiteral("/install"));
        CreateThemeHolder();
        object = std::make_unique<TBook>(settings->DBConnect());
        reopen();
    }

    // The book closed and opened again, its background copy finished so that it runs beside
    // nothing measured.
    void reopen()
    {
        if (object->IsOpen())
            object->CloseBook();
        if (object->OpenBook(book, QString()) != 0)
            throw std::runtime_error("the book does not open");
        object->FinishShadowCopy();
        // LARKSPEND_BENCH_PRAGMAS: statements run on the reopened connection, to try what a cold
        // page's faults depend on (e.g. "PRAGMA mmap_size=268435456").
        if (const QByteArray pragmas = qgetenv("LARKSPEND_BENCH_PRAGMAS"); !pragmas.isEmpty())
            CurrentConnection->GetConnection()->executeNative(QString::fromUtf8(pragmas));
    }
};

// Made once and never destroyed: the figures are printed by the end of the process, and tearing the
// window system down in static destruction order crashes.
Installation &installation()
{
    static Installation *s = nullptr;
    if (!s) {
        s = new Installation;
        std::atexit([] {
            QDir(s->dir.path()).removeRecursively(); // the copy of the book is large
            std::_Exit(0);
        });
    }
    return *s;
}

// Traces the book's connection (LARKSPEND_BENCH_TRACE).
void traceBook(bool On) { TraceStatements(installation().object->Connection->GetConnection()->handle(), On); }

// DebtDetails: the debts page with its lines listed ("列明细").
enum class Page { Assets, Debts, DebtDetails };
enum class Period { All, Year };

// The floor: the amount and cost of every account line up to the end date, and for the debts page
// those between the period's days, read bare (no grouping) by SQLite on a read-only connection of
// its own in one pass over the lines in file order (through the account index it takes two to
// three times as long on these books).
struct BareSums
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *upTo = nullptr, *between = nullptr;

    explicit BareSums(const QString &File)
    {
        sqlite3_open_v2(QFile::encodeName(File).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT AcctID, TransObjectID, (Amount), (Cost) FROM TBStatement NOT INDEXED "
                           "WHERE AcctID > 0 AND TransDate <= ?1",
                           -1, &upTo, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT AcctID, TransObjectID, (Amount), (Cost) FROM TBStatement NOT INDEXED "
                           "WHERE AcctID > 0 AND TransDate >= ?1 AND TransDate <= ?2",
                           -1, &between, nullptr);
    }
    ~BareSums()
    {
        sqlite3_finalize(upTo);
        sqlite3_finalize(between);
        sqlite3_close(db);
    }
    static int rows(sqlite3_stmt *Stmt)
    {
        int n = 0;
        double sum = 0;
        while (sqlite3_step(Stmt) == SQLITE_ROW) {
            sum += sqlite3_column_double(Stmt, 2) + sqlite3_column_double(Stmt, 3);
            ++n;
        }
        sqlite3_reset(Stmt);
        benchmark::DoNotOptimize(sum);
        return n;
    }
    int run(Page Which, double Begin, double End)
    {
        sqlite3_bind_double(upTo, 1, End);
        int n = rows(upTo);
        if (Which != Page::Assets) {
            sqlite3_bind_double(between, 1, Begin);
            sqlite3_bind_double(between, 2, End);
            n += rows(between);
        }
        return n;
    }
};

// The page made as the controller makes it, its period set, shown and refreshed, the events run
// until its first preview page is painted. Null when the page found nothing to show.
std::unique_ptr<reports::TReportFormFm> buildPage(Page Which, Period When, const LargeBookShape &Shape)
{
    std::unique_ptr<reports::TReportFormFm> page;
    if (Which == Page::Assets)
        page.reset(reports::NewReportPage<reports::TRptTotalAssetFm>());
    else
        page.reset(reports::NewReportPage<reports::TRptDebtRightsFm>());
    TReportSet &set = *page->ReportSet;
    set.ListDetail = Which == Page::DebtDetails;
    if (When == Period::All) {
        set.DateSectIndex = 0;
    } else {
        set.DateSectIndex = 11;
        set.SetBeginDate(Shape.lastDay - 365);
        set.SetEndDate(Shape.lastDay);
    }
    page->resize(1000, 700);
    page->show();
    page->RefreshData();
    QApplication::processEvents();
    if (!page->HasData() || page->ReportView->pageCount() < 1)
        page.reset();
    return page;
}

void runPage(benchmark::State &state, Page Which, Period When, bool Cold)
{
    Installation &install = installation();
    auto bare = std::make_unique<BareSums>(install.book);
    const double begin = When == Period::All ? install.shape.firstDay : install.shape.lastDay - 365;
    const double end = install.shape.lastDay;
    if (!Cold) {
        // A build before the first measured one.
        buildPage(Which, When, install.shape);
        QApplication::processEvents();
    }
    std::vector<double> floor, built, faults, system;
    int pages = 0;
    for (auto _ : state) {
        if (Cold) {
            install.reopen();
            bare = std::make_unique<BareSums>(install.book); // the floor's connection starts cold as well
        }
        auto from = std::chrono::steady_clock::now();
        int rows = 0;
        reportbench::callgrindFloor([&] { rows = bare->run(Which, begin, end); });
        floor.push_back(seconds(from));
        if (rows == 0) {
            state.SkipWithError("the floor found no rows");
            break;
        }

        const bool trace = built.empty();
        if (trace)
            traceBook(true);
        // The page's minor page faults and system time beside its wall time: a cold page differs
        // from a warm one there, not in its instructions.
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        from = std::chrono::steady_clock::now();
        std::unique_ptr<reports::TReportFormFm> page;
        reportbench::callgrindPage([&] { page = buildPage(Which, When, install.shape); });
        built.push_back(seconds(from));
        getrusage(RUSAGE_SELF, &after);
        faults.push_back(double(after.ru_minflt - before.ru_minflt));
        system.push_back(double(after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3
                         + double(after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3);
        if (trace) {
            traceBook(false);
            if (std::getenv("LARKSPEND_BENCH_TRACE"))
                std::fprintf(stderr, "  %8.2f ms  the whole page\n", built.back() * 1e3);
        }
        if (!page) {
            state.SkipWithError("the page shows no report");
            break;
        }
        pages = page->ReportView->pageCount();
        state.SetIterationTime(built.back());
        page.reset();
        QApplication::processEvents();
    }
    state.counters["transactions"] = Transactions();
    state.counters["preview_pages"] = pages;
    state.counters["floor_median_ms"] = median(floor) * 1e3;
    state.counters["page_median_ms"] = median(built) * 1e3;
    state.counters["ratio"] = median(floor) > 0 ? median(built) / median(floor) : 0;
    state.counters["minor_faults"] = median(faults);
    state.counters["system_ms"] = median(system);
}

void BM_AssetsAll_Cold(benchmark::State &state) { runPage(state, Page::Assets, Period::All, true); }
void BM_AssetsAll_Warm(benchmark::State &state) { runPage(state, Page::Assets, Period::All, false); }
void BM_AssetsYear_Cold(benchmark::State &state) { runPage(state, Page::Assets, Period::Year, true); }
void BM_AssetsYear_Warm(benchmark::State &state) { runPage(state, Page::Assets, Period::Year, false); }
void BM_DebtsAll_Cold(benchmark::State &state) { runPage(state, Page::Debts, Period::All, true); }
void BM_DebtsAll_Warm(benchmark::State &state) { runPage(state, Page::Debts, Period::All, false); }
void BM_DebtsYear_Cold(benchmark::State &state) { runPage(state, Page::Debts, Period::Year, true); }
void BM_DebtsYear_Warm(benchmark::State &state) { runPage(state, Page::Debts, Period::Year, false); }
void BM_DebtDetailsYear_Warm(benchmark::State &state) { runPage(state, Page::DebtDetails, Period::Year, false); }

BENCHMARK(BM_AssetsAll_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(5));
BENCHMARK(BM_AssetsAll_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(7));
BENCHMARK(BM_AssetsYear_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(5));
BENCHMARK(BM_AssetsYear_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(7));
BENCHMARK(BM_DebtsAll_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(5));
BENCHMARK(BM_DebtsAll_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(7));
BENCHMARK(BM_DebtsYear_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(5));
BENCHMARK(BM_DebtsYear_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(7));
BENCHMARK(BM_DebtDetailsYear_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(3));

} // namespace
