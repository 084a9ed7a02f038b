// The daily income and expense report of one year with details, the yearly overview by month, the
// monthly trend and the monthly asset trend of twelve months on a large generated book (LargeBookFile, copied for the run),
// after the main window has opened the book, offscreen. Each is timed as the user waits for it:
// from the page's creation (cold: a new page, its settings, its build) or from "刷新" on the page
// already built (warm) to its first preview page laid out and painted, or its chart drawn. In every
// iteration the floor is measured first: the page's statement (TStatistic::GetIncExpSQL of the same
// report set, translated by the data layer and stepped bare to its end; for the asset trend the walk
// that sums its month balances, TStatistic::GetMonthBalances).
//
// LARKSPEND_BENCH_LARGE sets the size of the book (default 100000 transactions; the 1,000,000 book
// is made once into the build tree and reused).
#include "MainUnit.h"
#include "ReportForm.h"
#include "RptIncExp.h"
#include "PeriodPresets.h"
#include "RptAssetTideFmUnit.h"
#include "RptIncExpTideFmUnit.h"
#include "RptYearIncExp.h"
#include "ThemeUI.h"

#include "DBAccess.h"
#include "JetConnection.h"
#include "ReportSet.h"
#include "SettingUT.h"
#include "Statistic.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }

// The last whole year: about 10,000 transactions in every book size.
int benchYear() { return QDate::currentDate().year() - 1; }

void copyWritable(const QString &From, const QString &To)
{
    QFile::copy(From, To);
    QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner);
}

// The application and an installation whose last book is the generated one, opened by the main window.
struct Setup
{
    QTemporaryDir root;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchBook> book;
    TMainForm *form = nullptr; // left to the end of the process, like the book and the application

    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = root.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, QFile::encodeName(folder));
        }
        static int argc = 1;
        static char name[] = "bench_incexpreports";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        const QString install = root.filePath(QStringLiteral("install"));
        QDir().mkpath(install + QStringLiteral("/Program"));
        QDir().mkpath(install + QStringLiteral("/Data"));
        copyWritable(QStringLiteral(LARKSPEND_PROGRAM_DIR "/ls.mdw"), install + QStringLiteral("/Program/ls.mdw"));
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), install + QStringLiteral("/Data/blank4"));
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/lslink.mdb"), install + QStringLiteral("/Data/lslink.mdb"));
        book = std::make_unique<BenchBook>(QStringLiteral("Bench.ls4"), BenchBook::MadeByCaller);
        if (!QFile::copy(LargeBookFile(Transactions()), book->file))
            throw std::runtime_error("cannot copy the generated book");
        QFile::setPermissions(book->file, QFile::ReadOwner | QFile::WriteOwner);
        {
            TSettings first(false, install);
            first.SetDefaultDB(book->file);
            first.SetKeepOpenWindows(false);
        }
        new TSettings(false, install); // the second start; the process-wide settings
        CreateThemeHolder();
        form = new TMainForm();
        std::atexit([] { std::_Exit(0); });
        form->show();
        QApplication::processEvents();
        form->StartTimerFired();
        QApplication::processEvents();
    }
};

Setup &setup()
{
    static Setup *s = new Setup; // never destroyed: see above
    return *s;
}

// The statement of the set, translated by the data layer, stepped to its end reading nothing.
int statementFloor(TReportSet &Set)
{
    TLsQuery q;
    TStatistic statistic(&q);
    QString sql;
    statistic.GetIncExpSQL(Set, false, sql);
    jet::Connection *db = CurrentConnection->GetConnection();
    jet::Statement st = db->prepare(db->translate(sql, false).sql);
    int rows = 0;
    while (st.step())
        ++rows;
    return rows;
}

// The month balances the asset trend reads, from the book's first transaction to the end of its
// months: the walk of the lines that gives them (TStatistic::GetMonthBalances), bare.
int monthBalanceFloor(TReportSet &Set)
{
    TStatistic statistic;
    TDateTime first = 0, last = 0;
    GetPeriodDates(0, first, last);
    std::vector<TMonthBalanceRow> rows;
    statistic.GetMonthBalances(Set, first, rows);
    return int(rows.size());
}

// The period every page is given: the bench year, or its twelve months for the trend.
void yearPeriod(TReportSet &Set)
{
    Set.DateSectIndex = 11;
    Set.SetBeginDate(jetdate::encodeDate(benchYear(), 1, 1));
    Set.SetEndDate(jetdate::encodeDate(benchYear(), 12, 31));
}

struct Case
{
    std::function<reports::TReportFormFm *()> make; // a new page with its period set
    std::function<bool(reports::TReportFormFm *)> done; // what the user sees is there
    std::function<int(TReportSet &)> floor = statementFloor; // the bare statement of the same rows
};

reports::TReportFormFm *dailyReport()
{
    auto *page = reports::NewReportPage<reports::TRptIncExpFm>();
    yearPeriod(*page->ReportSet);
    page->ReportSet->ListDetail = true;
    page->ReportSet->Showdescribe = true;
    page->ReportSet->ListCategory = 1;
    return page;
}

reports::TReportFormFm *yearOverview()
{
    auto *page = reports::NewReportPage<reports::TRptYearIncExpFm>();
    yearPeriod(*page->ReportSet);
    page->ReportSet->GroupDateSect = 0;
    return page;
}

reports::TReportFormFm *monthTrend()
{
    auto *page = reports::NewReportPage<reports::TRptIncExpTideFm>();
    yearPeriod(*page->ReportSet);
    page->OptionsChanged(); // the month frame shows the set's twelve months
    return page;
}

reports::TReportFormFm *assetTrend()
{
    auto *page = reports::NewReportPage<reports::TRptAssetTideFm>();
    yearPeriod(*page->ReportSet);
    page->OptionsChanged(); // the month frame shows the set's twelve months
    return page;
}

bool previewShown(reports::TReportFormFm *Page) { return Page->ReportView->pageCount() > 0; }
bool trendDrawn(reports::TReportFormFm *Page)
{
    return static_cast<reports::TRptIncExpTideFm *>(Page)->Months().size() == 12;
}
bool assetTrendDrawn(reports::TReportFormFm *Page)
{
    return static_cast<reports::TRptAssetTideFm *>(Page)->Months().size() == 12;
}

// Cold: each iteration a new page is made, shown and refreshed until it is painted. Warm: the page
// made once is refreshed with "刷新" in each iteration.
void run(benchmark::State &state, const Case &C, bool Cold)
{
    setup();
    std::unique_ptr<reports::TReportFormFm> page;
    if (!Cold) {
        page.reset(C.make());
        page->resize(1100, 750);
        page->show();
        page->RefreshData();
        QApplication::processEvents();
    }
    // The report set of the floor: the one such a page builds from.
    const std::unique_ptr<reports::TReportFormFm> model(C.make());
    std::vector<double> floorTimes, pageTimes;
    int statementRows = 0;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        statementRows = C.floor(*model->ReportSet);
        floorTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        if (Cold)
            page.reset(); // the page of the last iteration goes before the clock runs
        QApplication::processEvents();
        from = std::chrono::steady_clock::now();
        if (Cold) {
            page.reset(C.make());
            page->resize(1100, 750);
            page->show();
            page->RefreshData();
        } else {
            page->Sprefurbish->click();
        }
        page->repaint();
        QApplication::processEvents();
        pageTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        if (!C.done(page.get())) {
            state.SkipWithError("the page shows nothing");
            break;
        }
        state.SetIterationTime(pageTimes.back());
    }
    state.counters["floor_ms"] = median(floorTimes) * 1e3;
    state.counters["page_ms"] = median(pageTimes) * 1e3;
    state.counters["rows"] = statementRows;
    state.counters["transactions"] = Transactions();
}

const Case Daily{dailyReport, previewShown};
const Case Year{yearOverview, previewShown};
const Case Trend{monthTrend, trendDrawn};
const Case AssetTrend{assetTrend, assetTrendDrawn, monthBalanceFloor};

void BM_DailyReportYear_Cold(benchmark::State &state) { run(state, Daily, true); }
void BM_DailyReportYear_Warm(benchmark::State &state) { run(state, Daily, false); }
void BM_YearOverviewByMonth_Cold(benchmark::State &state) { run(state, Year, true); }
void BM_YearOverviewByMonth_Warm(benchmark::State &state) { run(state, Year, false); }
void BM_MonthTrend12_Cold(benchmark::State &state) { run(state, Trend, true); }
void BM_MonthTrend12_Warm(benchmark::State &state) { run(state, Trend, false); }
void BM_AssetTrend12_Cold(benchmark::State &state) { run(state, AssetTrend, true); }
void BM_AssetTrend12_Warm(benchmark::State &state) { run(state, AssetTrend, false); }

BENCHMARK(BM_DailyReportYear_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DailyReportYear_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_YearOverviewByMonth_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_YearOverviewByMonth_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_MonthTrend12_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_MonthTrend12_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_AssetTrend12_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_AssetTrend12_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
