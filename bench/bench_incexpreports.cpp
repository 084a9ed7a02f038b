// The daily income and expense report with details and summed, the yearly overview by month, the monthly
// trend and the monthly asset trend on a large generated book (LargeBookFile, copied for the run),
// after the main window has opened the book, offscreen. Each page runs over three periods: the last
// whole year (_Year), "所有" (_All: the whole book) and the page's own default options (_Default: a
// page made without stored settings). Every page is opened through the main window's controller by
// class name, as its menu item opens it, on options stored as the pages store them. Each is timed as
// the user waits for it: from the page's opening on a new connection of the book (cold: a new page,
// its settings, its build, nothing read on the connection before) or from "刷新" on the page already
// built (warm) to its first preview page laid out and painted, or its chart drawn. In every
// iteration the floor is measured first: a bare SQLite statement that reads the same rows, without
// grouping or sorting (the period's lines of the pages' accounts, and for the daily report their
// categories, persons, descriptions and kinds joined to them; the lines of the asset trend's accounts
// with their months), every column
// read: cold on a new read-only connection, warm on one connection kept open. peak_MiB: the most
// memory the process took above what it held before the page was made (cold) or refreshed (warm).
//
// LARKSPEND_BENCH_LARGE sets the size of the book (default 100000 transactions; the 1,000,000 book
// is made once into the build tree and reused).
#include "ReportForm.h"
#include "RptIncExp.h"
#include "PeriodPresets.h"
#include "RptAssetTideFmUnit.h"
#include "RptIncExpTideFmUnit.h"
#include "RptYearIncExp.h"

#include "DBAccess.h"
#include "JetConnection.h"
#include "ReportSet.h"

#include "BenchBook.h"
#include "ReportBench.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }

// The last whole year: about 10,000 transactions in every book size.
int benchYear() { return QDate::currentDate().year() - 1; }

reportbench::MainWindowBook &mainWindow()
{
    static auto *m = new reportbench::MainWindowBook("bench_incexpreports", LargeBookFile(Transactions()));
    return *m;
}

using reportbench::Period;

// The asset trend's floor: the lines of its accounts up to the end of the range with their month, read
// bare (the trend values every month from the book's first line on).
const QString AssetTrendLines = QStringLiteral(
    "SELECT b.AcctID, b.TransObjectID, CAST(b.TransDate/30.436875 AS INTEGER) AS M, (b.Amount) FROM TBStdAcct f "
    "CROSS JOIN TBStatement b ON b.AcctID=f.ID WHERE f.HideFlag=0 AND f.AcctType IN (1,2,3,4,5,6,7,8,9,10,12,13) AND "
    "b.TransDate<=?2");

// The period every page is given: the bench year, or its twelve months for the trends.
void yearPeriod(TReportSet &Set)
{
    Set.DateSectIndex = 11;
    Set.SetBeginDate(jetdate::encodeDate(benchYear(), 1, 1));
    Set.SetEndDate(jetdate::encodeDate(benchYear(), 12, 31));
}

// A page of class T made as the controller's factory makes it (on its defaults for Default), over the
// period: the model whose settings a case stores.
template <class T>
T *newPage(Period P, const std::function<void(T &)> &Options = {})
{
    if (P == Period::Default)
        reportbench::forgetStoredSettings();
    auto *page = reports::NewReportPage<T>();
    if (P != Period::Default) {
        yearPeriod(*page->ReportSet);
        reportbench::applyPeriod(*page->ReportSet, P, page->ReportSet->GetBeginDate(), page->ReportSet->GetEndDate());
        if (Options)
            Options(*page);
    }
    return page;
}

reports::TReportFormFm *dailyReport(Period P)
{
    return newPage<reports::TRptIncExpFm>(P, [](reports::TRptIncExpFm &Page) {
        Page.ReportSet->ListDetail = true;
        Page.ReportSet->Showdescribe = true;
        Page.ReportSet->ListCategory = 1;
    });
}

// The same page summed ("不列明细"): one row per kind and parent category.
reports::TReportFormFm *dailySummary(Period P)
{
    return newPage<reports::TRptIncExpFm>(P, [](reports::TRptIncExpFm &Page) {
        Page.ReportSet->ListDetail = false;
        Page.ReportSet->Showdescribe = true;
        Page.ReportSet->ListCategory = 1;
    });
}

reports::TReportFormFm *yearOverview(Period P)
{
    return newPage<reports::TRptYearIncExpFm>(P, [](reports::TRptYearIncExpFm &Page) { Page.ReportSet->GroupDateSect = 0; });
}

reports::TReportFormFm *monthTrend(Period P) { return newPage<reports::TRptIncExpTideFm>(P); }

reports::TReportFormFm *assetTrend(Period P) { return newPage<reports::TRptAssetTideFm>(P); }

bool trendDrawn(TChildForm *Page)
{
    auto *trend = dynamic_cast<reports::TRptIncExpTideFm *>(Page);
    return trend && !trend->Months().isEmpty();
}
bool assetTrendDrawn(TChildForm *Page)
{
    auto *trend = dynamic_cast<reports::TRptAssetTideFm *>(Page);
    return trend && !trend->Months().isEmpty();
}

void months(benchmark::State &State, TChildForm *Page)
{
    if (auto *trend = dynamic_cast<reports::TRptIncExpTideFm *>(Page))
        State.counters["months"] = trend->Months().size();
    if (auto *trend = dynamic_cast<reports::TRptAssetTideFm *>(Page))
        State.counters["months"] = trend->Months().size();
}

// The floors: the daily report lists every line with its person, description and kind; summed, it
// shows sums per kind and category, as the overview and the trend show sums per category and month,
// so their floor reads the lines alone.
const reportbench::PageCase Daily{QStringLiteral("TRptIncExpFm"), dailyReport, {}, reportbench::incomeExpenseLines()};
const reportbench::PageCase DailySummary{QStringLiteral("TRptIncExpFm"), dailySummary, {},
                                         reportbench::incomeExpenseCategoryLines()};
const reportbench::PageCase Year{QStringLiteral("TRptYearIncExpFm"), yearOverview, {},
                                 reportbench::incomeExpenseCategoryLines()};
const reportbench::PageCase Trend{QStringLiteral("TRptIncExpTideFm"), monthTrend, {},
                                  reportbench::incomeExpenseCategoryLines(), trendDrawn, months};
const reportbench::PageCase AssetTrend{QStringLiteral("TRptAssetTideFm"), assetTrend, {}, AssetTrendLines, assetTrendDrawn,
                                       months};

// Cold: each iteration the book's connection is opened again and the page is opened anew through the
// controller, shown and built until it is painted. Warm: the page opened once is refreshed with
// "刷新" in each iteration.
void run(benchmark::State &state, const reportbench::PageCase &C, Period P, bool Cold)
{
    if (Cold)
        reportbench::runPageCold(state, C, P, mainWindow(), Transactions());
    else
        reportbench::runPageWarm(state, C, P, mainWindow(), Transactions());
}

#define PAGE_BENCH(Name, C)                                                                                            \
    void BM_##Name##_Cold(benchmark::State &state, Period P) { run(state, C, P, true); }                                 \
    void BM_##Name##_Warm(benchmark::State &state, Period P) { run(state, C, P, false); }                                \
    REPORT_PERIOD_BENCHMARKS(BM_##Name##_Cold, 5)                                                                      \
    REPORT_PERIOD_BENCHMARKS(BM_##Name##_Warm, 5)

PAGE_BENCH(DailyReport, Daily)

// The summed daily report over the year and "所有" (its defaults list the lines: DailyReport_*/Default).
void BM_DailySummary_Cold(benchmark::State &state, Period P) { run(state, DailySummary, P, true); }
void BM_DailySummary_Warm(benchmark::State &state, Period P) { run(state, DailySummary, P, false); }
#define SUMMARY_BENCHMARK(Function, P)                                                                                 \
    BENCHMARK_CAPTURE(Function, P, Period::P)                                                                          \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(reportbench::iterations(5));
SUMMARY_BENCHMARK(BM_DailySummary_Cold, Year)
SUMMARY_BENCHMARK(BM_DailySummary_Cold, All)
SUMMARY_BENCHMARK(BM_DailySummary_Warm, Year)
SUMMARY_BENCHMARK(BM_DailySummary_Warm, All)
PAGE_BENCH(YearOverviewByMonth, Year)
PAGE_BENCH(MonthTrend, Trend)
PAGE_BENCH(AssetTrend, AssetTrend)

} // namespace
