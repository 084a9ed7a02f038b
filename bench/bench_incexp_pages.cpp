// The income and expense report pages themselves (nothing stood in for), built to their first
// preview page painted, over one whole year of a large generated book, each against its floor
// measured in the same iteration (floor and page one after the other, the ratio that of the
// medians):
// - BM_CashFlowPage_Cold / _Warm: "资金流量表" with every movement listed; floor: the year's money
//   lines of those accounts summed per account, currency, date and transaction in bare SQLite;
// - BM_MonthIncExpPage_Cold / _Warm: the monthly averages; floor: the bare aggregate of the year's
//   incomes and expenses per category (BareYearStatistics);
// - BM_CompareIncExpPage_Warm: the year against the year before ("去年同期"); floor: the bare
//   aggregate of both years;
// - BM_BudgetPage_Warm: the budget against actual by month (a budget over every top-level category,
//   made for the run and deleted after it); floor: the bare aggregate of the year.
// Cold: the book's connection opened again right before the page is made (nothing of the year read
// on it); warm: the same page made again on the connection that read it.
//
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

sqlite3 *bareConnection()
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(book().file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

// The cash-flow floor: the year's money lines of the report's account kinds, per account, currency,
// date and transaction, with the transaction's kind.
int bareCashFlow()
{
    sqlite3 *db = bareConnection();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "select a.AcctID,a.TransObjectID,a.TransID,a.TransDate,sum(a.Amount),e.TransType,e.CategoryID,"
                       "e.Description from TBStatement a join TBStdAcct c on c.ID=a.AcctID+0 join TBStdTransObject d on "
                       "d.TransObjID=a.TransObjectID+0 join TBTransaction e on e.ID=a.TransID where a.TransDate>=?1 and "
                       "a.TransDate<=?2 and c.HideFlag=0 and c.CAcct=0 and c.AcctType in (1,2,3,4,8,9,10,12) and "
                       "d.ObjectTypeID=1 and e.TransType not in (60,61,66,67) group by 1,2,3,4,6,7,8",
                       -1, &stmt, nullptr);
    sqlite3_bind_double(stmt, 1, yearFirst());
    sqlite3_bind_double(stmt, 2, yearLast());
    int rows = 0;
    double total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        total += sqlite3_column_double(stmt, 4);
        ++rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(total);
    return rows;
}

int bareYear(const QDate &Start)
{
    BareYearStatistics bare(bareConnection(), Start);
    return bare.run();
}

// A report page made as the controller makes it, over the year, built and its first preview page
// painted.
template <class T>
std::unique_ptr<T> pageOverTheYear(const std::function<void(T &)> &Setup = {})
{
    std::unique_ptr<T> page(reports::NewReportPage<T>());
    TReportSet &s = *page->ReportSet;
    s.DateSectIndex = reports::PeriodCustom;
    s.SetBeginDate(yearFirst());
    s.SetEndDate(yearLast());
    if (Setup)
        Setup(*page);
    page->resize(1000, 700);
    page->show();
    page->RefreshData();
    QApplication::processEvents();
    benchmark::DoNotOptimize(page->grab().width());
    return page;
}

struct Run
{
    std::vector<double> floor, page;
    int pages = 0, rows = 0;
};

void report(benchmark::State &state, const Run &r)
{
    const double f = median(r.floor), p = median(r.page);
    state.counters["floor_ms"] = f * 1e3;
    state.counters["page_ms"] = p * 1e3;
    state.counters["ratio"] = f > 0 ? p / f : 0;
    state.counters["goal_ms"] = 300;
    state.counters["preview_pages"] = r.pages;
    state.counters["floor_rows"] = r.rows;
    state.counters["transactions"] = Transactions();
}

// One iteration: the floor, then the page (cold: on the connection opened again).
template <class T>
void measure(benchmark::State &state, bool Cold, const std::function<int()> &Floor, const std::function<void(T &)> &Setup = {})
{
    application();
    Book &b = book();
    Run r;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        r.rows = Floor();
        r.floor.push_back(seconds(start));
        if (Cold) {
            b.connection.Close();
            b.connection.Open();
        }
        start = std::chrono::steady_clock::now();
        auto page = pageOverTheYear<T>(Setup);
        r.page.push_back(seconds(start));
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

void BM_CashFlowPage_Cold(benchmark::State &state)
{
    measure<reports::TRptAcctCapitalDetailFm>(state, true, bareCashFlow);
}
BENCHMARK(BM_CashFlowPage_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CashFlowPage_Warm(benchmark::State &state)
{
    measure<reports::TRptAcctCapitalDetailFm>(state, false, bareCashFlow);
}
BENCHMARK(BM_CashFlowPage_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_MonthIncExpPage_Cold(benchmark::State &state)
{
    measure<reports::TRptMonthIncExpfm>(state, true, [] { return bareYear(yearStart()); });
}
BENCHMARK(BM_MonthIncExpPage_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_MonthIncExpPage_Warm(benchmark::State &state)
{
    measure<reports::TRptMonthIncExpfm>(state, false, [] { return bareYear(yearStart()); });
}
BENCHMARK(BM_MonthIncExpPage_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CompareIncExpPage_Warm(benchmark::State &state)
{
    measure<reports::TRptCompareIncExpFm>(
        state, false, [] { return bareYear(yearStart()) + bareYear(yearStart().addYears(-1)); },
        [](reports::TRptCompareIncExpFm &Page) { Page.ReportSet->DateSectIndex2 = reports::PeriodLastYear; });
}
BENCHMARK(BM_CompareIncExpPage_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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

void BM_BudgetPage_Warm(benchmark::State &state)
{
    application();
    book();
    RunBudget run;
    measure<reports::TRptBudgetFm>(state, false, [] { return bareYear(yearStart()); });
}
BENCHMARK(BM_BudgetPage_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
