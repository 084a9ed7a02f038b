// The income and expense report pages themselves (nothing stood in for), opened through the main
// window's controller by class name as the user opens them, on options stored as the pages store
// them, and timed to their first preview page painted, each against its floor measured in the same
// iteration (floor and page one after the other, the ratio that of the medians), over three periods:
// the last whole year (_Year), "所有" (_All: the whole book) and the page's own default options
// (_Default: a page opened without stored settings):
// - BM_CashFlowPage: "资金流量表" with every movement listed; floor: the period's money lines of those
//   accounts with their transactions' kinds, categories and descriptions;
// - BM_MonthIncExpPage: the monthly averages; floor: the period's lines that carry a category;
// - BM_CompareIncExpPage: the period against its second range (the year before for _Year and _All,
//   the page's own second range for _Default); floor: the lines of both ranges;
// - BM_BudgetPage: the budget against actual by month (a budget over every top-level category,
//   made for the run and deleted after it); floor: the period's lines.
// Every floor is a bare read of the rows the page shows (no grouping, no sort: the sums are the
// page's own work) on a read-only connection of its own, every column read: a new connection in
// each iteration for cold, one kept open for warm. Cold: the page of the last iteration closed and the
// book's connection opened again right before the page is opened (nothing of the period read on it);
// warm: "刷新" on the page opened before.
//
// LARKSPEND_BENCH_TRACE prints the statements each page runs with their times.
// LARKSPEND_BENCH_LARGE sets the book's transactions (default 100000; the 1,000,000 book is made
// once into the build tree and reused), LARKSPEND_BENCH_REGISTER the register account's (default 50000).
#include "RptAcctCapitalDetail.h"
#include "RptBudget.h"
#include "RptCompareIncExp.h"
#include "RptMonthIncExp.h"

#include "PeriodPresets.h"

#include "Budget.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "ReportSet.h"

#include "BenchBook.h"
#include "ReportBench.h"

#include <benchmark/benchmark.h>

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

reportbench::MainWindowBook &mainWindow()
{
    static auto *m = new reportbench::MainWindowBook("bench_incexp_pages", LargeBookFile(Transactions(), RegisterRows()));
    return *m;
}

using reportbench::Period;

// The cash-flow floor: the period's money lines of the report's account kinds, each with its
// transaction's kind, category and description, read bare.
qint64 bareCashFlow(reportbench::BareBook &Bare, double Begin, double End, double, double)
{
    return Bare.run(
        QStringLiteral("select a.AcctID,a.TransObjectID,a.TransID,a.TransDate,(a.Amount),e.TransType,e.CategoryID,"
                       "e.Description from TBStdAcct c cross join TBStatement a on a.AcctID=c.ID join TBStdTransObject d on "
                       "d.TransObjID=a.TransObjectID join TBTransaction e on e.ID=a.TransID where a.TransDate>=?1 and "
                       "a.TransDate<=?2 and c.HideFlag=0 and c.CAcct=0 and c.AcctType in (1,2,3,4,8,9,10,12) and "
                       "d.ObjectTypeID=1 and e.TransType not in (60,61,66,67)"),
        Begin, End);
}

// The lines of a range that carry a category, read bare (the categories, the money objects and the
// rates into the base currency, a few hundred rows the pages read once, are left out).
qint64 bareCategories(reportbench::BareBook &Bare, double Begin, double End)
{
    return Bare.run(reportbench::incomeExpenseCategoryLines(), Begin, End);
}

qint64 bareFirstRange(reportbench::BareBook &Bare, double Begin, double End, double, double)
{
    return bareCategories(Bare, Begin, End);
}
qint64 bareBothRanges(reportbench::BareBook &Bare, double Begin, double End, double Begin2, double End2)
{
    return bareCategories(Bare, Begin, End) + bareCategories(Bare, Begin2, End2);
}

using Floor = qint64 (*)(reportbench::BareBook &, double Begin, double End, double Begin2, double End2);

// The page of class Name opened through the controller (cold: on the connection opened again; warm:
// "刷新" on the page opened before) on the options of a model over the period, stored as the page
// stores them; the floor over the ranges the page shows.
template <class T>
void measure(benchmark::State &state, const QString &Name, Period P, bool Cold, Floor Bare,
             const std::function<void(T &)> &Setup = {})
{
    reportbench::MainWindowBook &main = mainWindow();
    const auto model = [P, Setup] {
        std::unique_ptr<T> page(reportbench::makePage<T>(P, yearFirst(), yearLast(), Setup));
        page->OptionsChanged(); // the second range follows its preset as on the page
        return page;
    };
    reportbench::ControllerCase c;
    c.Name = Name;
    double begin2 = 0, end2 = 0; // the second range, which the page shows as its model has it
    {
        const auto page = model();
        begin2 = page->ReportSet->GetBeginDate2();
        end2 = page->ReportSet->GetEndDate2();
    }
    if (P != Period::Default)
        c.Store = [model] { model()->ReportSet->SaveToIni(); };
    c.Floor = [Bare, begin2, end2](reportbench::BareBook &Book, double Begin, double End) {
        return Bare(Book, Begin, End, begin2, end2);
    };
    // The preview shows the report over both ranges of the floor.
    c.Done = [begin2, end2](TChildForm *Page) {
        auto *report = dynamic_cast<reports::TReportFormFm *>(Page);
        return reportbench::previewShown(Page) && report->ReportSet->GetBeginDate2() == begin2
               && report->ReportSet->GetEndDate2() == end2;
    };
    reportbench::runThroughController(state, main, c, Cold, Transactions());
}

void BM_CashFlowPage_Cold(benchmark::State &state, Period P)
{
    measure<reports::TRptAcctCapitalDetailFm>(state, QStringLiteral("TRptAcctCapitalDetailFm"), P, true, bareCashFlow);
}
void BM_CashFlowPage_Warm(benchmark::State &state, Period P)
{
    measure<reports::TRptAcctCapitalDetailFm>(state, QStringLiteral("TRptAcctCapitalDetailFm"), P, false, bareCashFlow);
}
REPORT_PERIOD_BENCHMARKS(BM_CashFlowPage_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_CashFlowPage_Warm, 5)

void BM_MonthIncExpPage_Cold(benchmark::State &state, Period P)
{
    measure<reports::TRptMonthIncExpfm>(state, QStringLiteral("TRptMonthIncExpfm"), P, true, bareFirstRange);
}
void BM_MonthIncExpPage_Warm(benchmark::State &state, Period P)
{
    measure<reports::TRptMonthIncExpfm>(state, QStringLiteral("TRptMonthIncExpfm"), P, false, bareFirstRange);
}
REPORT_PERIOD_BENCHMARKS(BM_MonthIncExpPage_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_MonthIncExpPage_Warm, 5)

// The year and "所有" are compared with the year before ("去年同期").
void lastYearToo(reports::TRptCompareIncExpFm &Page) { Page.ReportSet->DateSectIndex2 = reports::PeriodLastYear; }

void BM_CompareIncExpPage_Cold(benchmark::State &state, Period P)
{
    measure<reports::TRptCompareIncExpFm>(state, QStringLiteral("TRptCompareIncExpFm"), P, true, bareBothRanges, lastYearToo);
}
void BM_CompareIncExpPage_Warm(benchmark::State &state, Period P)
{
    measure<reports::TRptCompareIncExpFm>(state, QStringLiteral("TRptCompareIncExpFm"), P, false, bareBothRanges, lastYearToo);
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
    mainWindow();
    RunBudget run;
    measure<reports::TRptBudgetFm>(state, QStringLiteral("TRptBudgetFm"), P, false, bareFirstRange);
}
REPORT_PERIOD_BENCHMARKS(BM_BudgetPage_Warm, 5)

} // namespace
