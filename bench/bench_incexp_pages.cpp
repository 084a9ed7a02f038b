// The income and expense report pages themselves (nothing stood in for), built to their first
// preview page painted, each against its floor measured in the same iteration (floor and page one
// after the other, the ratio that of the medians), over three periods: the last whole year (_Year),
// "所有" (_All: the whole book) and the page's own default options (_Default: a page made without
// stored settings):
// - BM_CashFlowPage: "资金流量表" with every movement listed; floor: the period's money lines of those
//   accounts summed per account, currency, date and transaction;
// - BM_MonthIncExpPage: the monthly averages; floor: the period's income and expense lines summed
//   per category in the base currency;
// - BM_CompareIncExpPage: the period against its second range (the year before for _Year and _All,
//   the page's own second range for _Default); floor: both ranges summed per category;
// - BM_BudgetPage: the budget against actual by month (a budget over every top-level category,
//   made for the run and deleted after it); floor: the period summed per category.
// Every floor is one bare SQLite statement on a read-only connection of its own, every column read.
// Cold: the book's connection opened again right before the page is made (nothing of the period read
// on it); warm: the same page made again on the connection that read it.
//
// LARKSPEND_BENCH_TRACE prints the statements each page runs with their times.
// LARKSPEND_BENCH_LARGE sets the book's transactions (default 100000; the 1,000,000 book is made
// once into the build tree and reused), LARKSPEND_BENCH_REGISTER the register account's (default 50000).
#include "RptAcctCapitalDetail.h"
#include "RptBudget.h"
#include "RptCompareIncExp.h"
#include "RptMonthIncExp.h"

#include "PeriodPresets.h"
#include "ThemeUI.h"

#include "Book.h"
#include "Budget.h"
#include "BusiSetting.h"
#include "DicTable.h"
#include "PriceMemory.h"
#include "ReportSet.h"

#include "BenchBook.h"
#include "ReportBench.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }
int RegisterRows() { return benchSize("LARKSPEND_BENCH_REGISTER", 50000); }

// The year before this one: a whole year of data in every book size.
QDate yearStart() { return QDate(QDate::currentDate().year() - 1, 1, 1); }
TDateTime yearFirst() { return jetdate::fromDate(yearStart()); }
TDateTime yearLast() { return jetdate::fromDate(yearStart().addYears(1).addDays(-1)); }

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

QApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_incexp_pages";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the book and the pages outlive the benchmark's own statics.
    static QApplication *app = [] {
        auto *a = new QApplication(argc, argv);
        CreateThemeHolder();
        return a;
    }();
    return *app;
}

struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;
    std::unique_ptr<TBusiSetting> setting;
    Book() : BenchBook(LargeBookFile(Transactions(), RegisterRows()), InPlace)
    {
        open();
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        setting = std::make_unique<TBusiSetting>();
        setting->Load();
        TheBusiSetting = setting.get();
        RebuildDicTables();
    }
};

Book &book()
{
    static Book b;
    return b;
}

using reportbench::Period;

// The cash-flow floor: the period's money lines of the report's account kinds, each with its
// transaction's kind, category and description, read bare.
qint64 bareCashFlow(const TReportSet &Set)
{
    return reportbench::bareRun(
        book().file,
        QStringLiteral("select a.AcctID,a.TransObjectID,a.TransID,a.TransDate,(a.Amount),e.TransType,e.CategoryID,"
                       "e.Description from TBStdAcct c cross join TBStatement a on a.AcctID=c.ID join TBStdTransObject d on "
                       "d.TransObjID=a.TransObjectID join TBTransaction e on e.ID=a.TransID where a.TransDate>=?1 and "
                       "a.TransDate<=?2 and c.HideFlag=0 and c.CAcct=0 and c.AcctType in (1,2,3,4,8,9,10,12) and "
                       "d.ObjectTypeID=1 and e.TransType not in (60,61,66,67)"),
        Set.GetBeginDate(), Set.GetEndDate());
}

// The income and expense lines of a range with their categories and rates into the base currency, read bare.
qint64 bareCategories(double Begin, double End)
{
    return reportbench::bareRun(
        book().file,
        QStringLiteral("select c.CType, case when c.ID1=0 then c.ID else c.ID1 end, c.ID, "
                       "(a.Amount * case when a.TransObjectID=1 then 1 else "
                       "(select MessureQuant/ObjectQuant from TBStdPrice p where p.ObjectID=a.TransObjectID "
                       "and p.MessureObjectID=1) end) "
                       "from TBStdAcct s cross join TBStatement a on a.AcctID=s.ID join TBStdTransObject d on "
                       "d.TransObjID=a.TransObjectID join TBCategory c on c.ID=a.CategoryID "
                       "where s.HideFlag=0 and s.CAcct=0 and s.AcctType in (1,2,3,4,5) and d.ObjectTypeID=1 and "
                       "c.CType in (1,2) and a.TransDate>=?1 and a.TransDate<=?2"),
        Begin, End);
}

qint64 bareFirstRange(const TReportSet &Set) { return bareCategories(Set.GetBeginDate(), Set.GetEndDate()); }
qint64 bareBothRanges(const TReportSet &Set)
{
    return bareFirstRange(Set) + bareCategories(Set.GetBeginDate2(), Set.GetEndDate2());
}

// A report page made as the controller makes it (on its defaults for Default, else over the
// period), built and its first preview page painted.
template <class T>
std::unique_ptr<T> pageOver(Period P, const std::function<void(T &)> &Setup = {})
{
    if (P == Period::Default)
        reportbench::forgetStoredSettings();
    std::unique_ptr<T> page(reports::NewReportPage<T>());
    if (P != Period::Default) {
        reportbench::applyPeriod(*page->ReportSet, P, yearFirst(), yearLast());
        if (Setup)
            Setup(*page);
    }
    page->resize(1000, 700);
    page->show();
    page->RefreshData();
    QApplication::processEvents();
    benchmark::DoNotOptimize(page->grab().width());
    return page;
}

struct Run
{
    std::vector<double> floor, page, peak;
    int pages = 0;
    qint64 rows = 0;
};

void report(benchmark::State &state, const Run &r)
{
    const double f = median(r.floor), p = median(r.page);
    state.counters["floor_ms"] = f * 1e3;
    state.counters["page_ms"] = p * 1e3;
    state.counters["ratio"] = f > 0 ? p / f : 0;
    state.counters["goal_ms"] = (2 * f + 0.05) * 1e3;
    state.counters["peak_MiB"] = median(r.peak);
    state.counters["preview_pages"] = r.pages;
    state.counters["floor_rows"] = double(r.rows);
    state.counters["transactions"] = Transactions();
}

// One iteration: the floor over the period of the page, then the page (cold: on the connection
// opened again).
template <class T>
void measure(benchmark::State &state, Period P, bool Cold, const std::function<qint64(const TReportSet &)> &Floor,
             const std::function<void(T &)> &Setup = {})
{
    application();
    Book &b = book();
    Run r;
    TReportSet period; // the periods the page builds
    {
        if (P == Period::Default)
            reportbench::forgetStoredSettings();
        std::unique_ptr<T> model(reports::NewReportPage<T>());
        if (P != Period::Default) {
            reportbench::applyPeriod(*model->ReportSet, P, yearFirst(), yearLast());
            if (Setup)
                Setup(*model);
        }
        model->OptionsChanged(); // the second range follows its preset as on the page
        period.SetBeginDate(model->ReportSet->GetBeginDate());
        period.SetEndDate(model->ReportSet->GetEndDate());
        period.SetBeginDate2(model->ReportSet->GetBeginDate2());
        period.SetEndDate2(model->ReportSet->GetEndDate2());
    }
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        reportbench::callgrindFloor([&] { r.rows = Floor(period); });
        r.floor.push_back(seconds(start));
        if (Cold) {
            b.connection.Close();
            b.connection.Open();
        }
        TraceStatements(b.connection.GetConnection()->handle(), true); // LARKSPEND_BENCH_TRACE
        const double base = reportbench::resetPeak();
        start = std::chrono::steady_clock::now();
        decltype(pageOver<T>(P, Setup)) page;
        reportbench::callgrindPage([&] { page = pageOver<T>(P, Setup); });
        r.page.push_back(seconds(start));
        r.peak.push_back(reportbench::peakAbove(base));
        state.SetIterationTime(r.page.back());
        r.pages = page->ReportView->pageCount();
        if (r.pages < 1) {
            state.SkipWithError("the preview holds no pages");
            break;
        }
        page.reset();
        QApplication::processEvents();
    }
    report(state, r);
}

void BM_CashFlowPage_Cold(benchmark::State &state, Period P)
{
    measure<reports::TRptAcctCapitalDetailFm>(state, P, true, bareCashFlow);
}
void BM_CashFlowPage_Warm(benchmark::State &state, Period P)
{
    measure<reports::TRptAcctCapitalDetailFm>(state, P, false, bareCashFlow);
}
REPORT_PERIOD_BENCHMARKS(BM_CashFlowPage_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_CashFlowPage_Warm, 5)

void BM_MonthIncExpPage_Cold(benchmark::State &state, Period P)
{
    measure<reports::TRptMonthIncExpfm>(state, P, true, bareFirstRange);
}
void BM_MonthIncExpPage_Warm(benchmark::State &state, Period P)
{
    measure<reports::TRptMonthIncExpfm>(state, P, false, bareFirstRange);
}
REPORT_PERIOD_BENCHMARKS(BM_MonthIncExpPage_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_MonthIncExpPage_Warm, 5)

// The year and "所有" are compared with the year before ("去年同期").
void lastYearToo(reports::TRptCompareIncExpFm &Page) { Page.ReportSet->DateSectIndex2 = reports::PeriodLastYear; }

void BM_CompareIncExpPage_Cold(benchmark::State &state, Period P)
{
    measure<reports::TRptCompareIncExpFm>(state, P, true, bareBothRanges, lastYearToo);
}
void BM_CompareIncExpPage_Warm(benchmark::State &state, Period P)
{
    measure<reports::TRptCompareIncExpFm>(state, P, false, bareBothRanges, lastYearToo);
}
REPORT_PERIOD_BENCHMARKS(BM_CompareIncExpPage_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_CompareIncExpPage_Warm, 5)

// A budget of the run over every top-level income and expense category, deleted afterwards.
struct RunBudget
{
    TBudget budget;
    int current = 0;
    RunBudget()
    {
        current = TheBusiSetting->GetCurrBudgetID();
        budget.Clear();
        budget.Name = QStringLiteral("测速预算");
        budget.CurrTypeID = 1;
        std::vector<std::unique_ptr<TBudgetItem>> items;
        QList<TBudgetItem *> list;
        TLsQuery q;
        if (q.OpenSQL(QStringLiteral("select ID,CType from TBCategory where ID1=0 and CType in (1,2)")))
            for (; !q.Eof(); q.Next()) {
                items.push_back(std::make_unique<TBudgetItem>());
                TBudgetItem &i = *items.back();
                i.Clear();
                i.categoryID = q.FieldByName(u"ID")->AsInteger();
                for (int m = 1; m <= 12; ++m)
                    i.Sum(m) = Currency::fromUnits(q.FieldByName(u"CType")->AsInteger() == 1 ? 5000 : -800);
                list << &i;
            }
        budget.SaveWithItems(list);
        TheBusiSetting->SetCurrBudgetID(budget.ID);
    }
    ~RunBudget()
    {
        budget.Delete();
        TheBusiSetting->SetCurrBudgetID(current);
    }
};

void BM_BudgetPage_Warm(benchmark::State &state, Period P)
{
    application();
    book();
    RunBudget run;
    measure<reports::TRptBudgetFm>(state, P, false, bareFirstRange);
}
REPORT_PERIOD_BENCHMARKS(BM_BudgetPage_Warm, 5)

} // namespace
