// The statement of assets and liabilities and the debts and claims report on the large generated book
// (LargeBookFile: 30 accounts of cash, current, credit-card and cheque kinds, incomes, expenses and
// transfers at about 10,000 transactions a year up to today), each as the user waits for it: opened
// through the main window's controller by class name as the user opens it, on options stored as the
// pages store them, and the events run until its first preview page is painted. Two periods: "所有"
// and the last year (the debts page sums both the period and the balances to its end); the debts page
// of the last year also with its lines listed ("列明细", warm only).
//
// Cold: the page of the last iteration closed and the book closed and opened again through the
// controller before every page (a new connection: an empty page cache, fresh statements, the
// dictionaries and caches loaded by the open); warm: "刷新" on the page opened before. The floor, a
// bare read of the lines those pages sum (account, object, amount, cost and date of every line up to
// the end date, the period's among them; the sums are the pages' own work), runs right
// before the page in every iteration, on a new read-only connection (cold) or one kept open (warm);
// the medians of both and their ratio are printed, with the page's minor faults and system time.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000), e.g. 1000000 for the book
// of a million transactions (generated once into build/bench/books/). LARKSPEND_BENCH_TRACE=1 prints
// every statement the page runs on the book with its time (the first 300 characters; 2: whole).
#include "ReportForm.h"
#include "RptDebtRights.h"
#include "RptTotalAsset.h"

#include "DBAccess.h"
#include "ReportSet.h"

#include "BenchBook.h"
#include "ReportBench.h"
#include "JetConnection.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

LargeBookShape Shape;

reportbench::MainWindowBook &mainWindow()
{
    static auto *m = new reportbench::MainWindowBook("bench_assetreports", LargeBookFile(Transactions(), 50000, &Shape));
    return *m;
}

// The book closed and opened again through the controller before every cold page.
// LARKSPEND_BENCH_PRAGMAS: statements run on the reopened connection, to try what a cold page's
// faults depend on (e.g. "PRAGMA mmap_size=268435456").
void reopen()
{
    mainWindow().reopenBook();
    if (const QByteArray pragmas = qgetenv("LARKSPEND_BENCH_PRAGMAS"); !pragmas.isEmpty())
        CurrentConnection->GetConnection()->executeNative(QString::fromUtf8(pragmas));
}

// DebtDetails: the debts page with its lines listed ("列明细").
enum class Page { Assets, Debts, DebtDetails };
enum class Period { All, Year };

// The floor: the amount, cost and date of every account line up to the end date, read bare (no
// grouping) in one pass over the lines in file order (through the account index it takes two to
// three times as long on these books). The debts page sums the period's lines besides the balances
// to its end: those are among the same rows, told apart by their date, so they are not read twice.
qint64 bareLines(reportbench::BareBook &Bare, double Begin, double End)
{
    return Bare.run(QStringLiteral("SELECT AcctID, TransObjectID, (Amount), (Cost), TransDate FROM TBStatement NOT INDEXED "
                                   "WHERE AcctID > 0 AND TransDate <= ?2"),
                    Begin, End);
}

// The model of a case's options, made as the controller's factory makes the page.
reports::TReportFormFm *model(Page Which, Period When)
{
    reports::TReportFormFm *page = nullptr;
    if (Which == Page::Assets)
        page = reports::NewReportPage<reports::TRptTotalAssetFm>();
    else
        page = reports::NewReportPage<reports::TRptDebtRightsFm>();
    TReportSet &set = *page->ReportSet;
    set.ListDetail = Which == Page::DebtDetails;
    reportbench::applyPeriod(set, When == Period::All ? reportbench::Period::All : reportbench::Period::Year,
                             Shape.lastDay - 365, Shape.lastDay);
    return page;
}

void runPage(benchmark::State &state, Page Which, Period When, bool Cold)
{
    reportbench::ControllerCase c;
    c.Name = Which == Page::Assets ? QStringLiteral("TRptTotalAssetFm") : QStringLiteral("TRptDebtRightsFm");
    c.Store = [Which, When] { std::unique_ptr<reports::TReportFormFm>(model(Which, When))->ReportSet->SaveToIni(); };
    c.Floor = bareLines;
    c.Done = reportbench::previewShown;
    c.Reopen = reopen;
    reportbench::runThroughController(state, mainWindow(), c, Cold, Transactions());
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
