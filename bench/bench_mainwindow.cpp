// The start of the main window on the generated book (BenchBook.h): from the start timer to the
// window showing its home page, offscreen, on an installation of its own in fresh user folders. The
// book is the one last used, so the timer opens it (checks, balance cache, prices) and the controller
// shows the home page, with the home center's chart hooks installed as the program installs them.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000 transactions).
#include "ChildFormUnt.h"
#include "HomeCharts.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "BenchInstall.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

BenchInstallation &setup()
{
    static char name[] = "bench_mainwindow";
    static BenchInstallation s(name, Transactions());
    return s;
}

void BM_MainWindow_FromStartTimerToHomePage(benchmark::State &state)
{
    setup();
    InstallCenterChartHooks();
    for (auto _ : state) {
        auto form = std::make_unique<TMainForm>();
        form->show();
        QApplication::processEvents();
        const auto from = std::chrono::steady_clock::now();
        form->StartTimerFired();
        QApplication::processEvents();
        const auto to = std::chrono::steady_clock::now();
        TChildForm *page = form->Ctrl()->CurrentPage;
        if (!page || !page->isVisible() || page->GetTitle() != QStringLiteral("财务首页")) {
            state.SkipWithError("the home page did not show");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(to - from).count());
        form.reset();
        QApplication::processEvents();
    }
    state.counters["transactions"] = Transactions();
}
BENCHMARK(BM_MainWindow_FromStartTimerToHomePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
