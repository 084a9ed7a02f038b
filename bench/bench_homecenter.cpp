// The home page on the generated book (BenchBook.h): a new home page made, shown offscreen with all
// its sections on and refreshed (account trees, figures, pie and month chart), after the main window
// has opened the book. The bare month statistics query of the same book is timed as the floor.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000 transactions).
#include "ChildFormUnt.h"
#include "FinanceCenter.h"
#include "HomeCharts.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "ThemeUI.h"

#include "DBAccess.h"
#include "IniUnt.h"
#include "JetDate.h"
#include "SettingUT.h"

#include "BenchInstall.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

BenchInstallation &setup()
{
    static char name[] = "bench_homecenter";
    static BenchInstallation s(name, Transactions());
    return s;
}

// The main window with the book open, the home charts installed and every section on.
TMainForm &openForm()
{
    // Left to the end of the process: freed after the application it would crash.
    static TMainForm *form = nullptr;
    if (!form) {
        setup();
        InstallCenterChartHooks();
        Settings->IniFile()->WriteInteger(QStringLiteral("CenterSettings"), QStringLiteral("TFinanceCenterFm"), 1022);
        Settings->IniFile()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
        form = new TMainForm();
        // The book, the window and the application are left to the end of the process: tearing them
        // down in static destruction order crashes, and the figures are printed by then.
        std::atexit([] { std::_Exit(0); });
        form->show();
        QApplication::processEvents();
        form->StartTimerFired();
        QApplication::processEvents();
    }
    return *form;
}

void BM_HomeCenterShowAndRefresh(benchmark::State &state)
{
    openForm();
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        auto page = std::make_unique<TFinanceCenterFm>();
        page->resize(1000, 800);
        page->show();
        page->RefreshData();
        const auto to = std::chrono::steady_clock::now();
        if (page->mpProperty->isHidden() || page->PnlChart->isHidden()) {
            state.SkipWithError("the sections did not show");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(to - from).count());
        page.reset();
        QApplication::processEvents();
    }
    state.counters["transactions"] = Transactions();
}
BENCHMARK(BM_HomeCenterShowAndRefresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The floor: this month's income and expense lines with their category kinds in one bare select.
void BM_MonthStatisticsFloor(benchmark::State &state)
{
    openForm();
    const QDate d = QDate::currentDate();
    const double first = jetdate::fromDate(QDate(d.year(), d.month(), 1));
    const double last = jetdate::fromDate(QDate(d.year(), d.month(), d.daysInMonth()));
    const QString sql = QStringLiteral("select c.CType, s.Amount from TBStatement s join TBCategory c on c.ID=s.CategoryID "
                                       "where s.AcctID>0 and s.TransDate>=%1 and s.TransDate<=%2 and c.CType in (1,2)")
                            .arg(first)
                            .arg(last);
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        jet::Statement st = CurrentConnection->GetConnection()->prepare(sql);
        double sum = 0;
        while (st.step())
            sum += st.columnText(1).toDouble();
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    }
}
BENCHMARK(BM_MonthStatisticsFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
