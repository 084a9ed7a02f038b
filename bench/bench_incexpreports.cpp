// The daily income and expense report with details, the yearly overview by month, the monthly
// trend and the monthly asset trend on a large generated book (LargeBookFile, copied for the run),
// after the main window has opened the book, offscreen. Each page runs over three periods: the last
// whole year (_Year), "所有" (_All: the whole book) and the page's own default options (_Default: a
// page made without stored settings). Every page is opened through the main window's controller by
// class name, as its menu item opens it, on options stored as the pages store them. Each is timed as
// the user waits for it: from the page's opening on a new connection of the book (cold: a new page,
// its settings, its build, nothing read on the connection before) or from "刷新" on the page already
// built (warm) to its first preview page laid out and painted, or its chart drawn. In every
// iteration the floor is measured first: a bare SQLite statement that reads the same rows, without
// grouping or sorting (the period's income and expense lines with their categories, persons,
// descriptions and kinds; the lines of the asset trend's accounts with their months), every column
// read: cold on a new read-only connection, warm on one connection kept open. peak_MiB: the most memory the process took above what it held before
// the page was made (cold) or refreshed (warm).
//
// LARKSPEND_BENCH_LARGE sets the size of the book (default 100000 transactions; the 1,000,000 book
// is made once into the build tree and reused).
#include "MainCtrl.h"
#include "MainUnit.h"
#include "ReportPages.h"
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

#include "BenchBook.h"
#include "ReportBench.h"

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

#include <unistd.h>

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
        // The web engine of the home page refuses to start as root within its sandbox.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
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
        InstallReportPages(); // the page classes the controller opens by name, as the program's main registers them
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

using reportbench::Period;

// The bare floor of the income and expense pages: the period's lines with their categories,
// persons, descriptions and kinds, read bare on the floor's connection.
qint64 linesFloor(reportbench::BareBook &Bare, double Begin, double End) { return Bare.run(reportbench::incomeExpenseLines(), Begin, End); }

// The asset trend's floor: the lines of its accounts up to the end of the range with their month, read
// bare (the trend values every month from the book's first line on).
qint64 assetTrendFloor(reportbench::BareBook &Bare, double, double End)
{
    return Bare.run(QStringLiteral("SELECT b.AcctID, b.TransObjectID, CAST(b.TransDate/30.436875 AS INTEGER) AS M, "
                                               "(b.Amount) FROM TBStdAcct f CROSS JOIN TBStatement b ON b.AcctID=f.ID "
                                               "WHERE f.HideFlag=0 AND f.AcctType IN (1,2,3,4,5,6,7,8,9,10,12,13) AND "
                                               "b.TransDate<=?2"),
                    0, End);
}

// The period every page is given: the bench year, or its twelve months for the trends.
void yearPeriod(TReportSet &Set)
{
    Set.DateSectIndex = 11;
    Set.SetBeginDate(jetdate::encodeDate(benchYear(), 1, 1));
    Set.SetEndDate(jetdate::encodeDate(benchYear(), 12, 31));
}

struct Case
{
    std::function<reports::TReportFormFm *(Period)> make;  // a new page with its period set
    std::function<bool(reports::TReportFormFm *)> done;     // what the user sees is there
    // The bare statement of the same rows on the floor's connection.
    std::function<qint64(reportbench::BareBook &, double, double)> floor = linesFloor;
    QString name; // the page class the controller opens (empty: the page is made directly)
};

// A page of class T made as the controller's factory makes it (on its defaults for Default), over the
// period: the model whose settings a case stores, or the page itself for a trend.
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

reports::TReportFormFm *yearOverview(Period P)
{
    return newPage<reports::TRptYearIncExpFm>(P, [](reports::TRptYearIncExpFm &Page) { Page.ReportSet->GroupDateSect = 0; });
}

reports::TReportFormFm *monthTrend(Period P) { return newPage<reports::TRptIncExpTideFm>(P); }

reports::TReportFormFm *assetTrend(Period P) { return newPage<reports::TRptAssetTideFm>(P); }

bool previewShown(reports::TReportFormFm *Page) { return Page->ReportView->pageCount() > 0; }
bool trendDrawn(reports::TReportFormFm *Page) { return !static_cast<reports::TRptIncExpTideFm *>(Page)->Months().isEmpty(); }
bool assetTrendDrawn(reports::TReportFormFm *Page)
{
    return !static_cast<reports::TRptAssetTideFm *>(Page)->Months().isEmpty();
}

// A page of the case as the user opens it. A case with a page class name is opened through the main
// window's controller, as its menu item opens it (the page made by the registered factory, its
// settings read from the book's report settings that the case stored before, docked, shown and
// built; a trend's month frame shows the stored period when the page is first built); a case without
// one is made directly, shown and built. Close takes the page away as the user closes it.
struct OpenedPage
{
    const Case &C;
    Period P;
    reports::TReportFormFm *page = nullptr;

    OpenedPage(const Case &Case, Period Period) : C(Case), P(Period)
    {
        if (C.name.isEmpty() || P == Period::Default)
            return;
        // The options of the case, stored as the page stores its own.
        const std::unique_ptr<reports::TReportFormFm> model(C.make(P));
        model->ReportSet->SaveToIni();
    }
    ~OpenedPage() { close(); }
    void open()
    {
        if (C.name.isEmpty()) {
            page = C.make(P);
            page->resize(1100, 750);
            page->show();
            page->RefreshData();
            return;
        }
        TMainCtrl *ctrl = setup().form->Ctrl();
        ctrl->ShowForm(C.name, 0, false, 0);
        page = dynamic_cast<reports::TReportFormFm *>(ctrl->CurrentPage.data());
    }
    void close()
    {
        if (!page)
            return;
        if (C.name.isEmpty())
            delete page;
        else
            setup().form->Ctrl()->ClosePage(page->PageIndex, page->PageId, true);
        page = nullptr;
        QApplication::processEvents();
    }
};

// Cold: each iteration the book's connection is opened again and the page is opened anew, shown and
// built until it is painted. Warm: the page opened once is refreshed with "刷新" in each iteration.
void run(benchmark::State &state, const Case &C, Period P, bool Cold)
{
    setup();
    // The period of the floor: the one such a page builds.
    double begin = 0, end = 0;
    {
        const std::unique_ptr<reports::TReportFormFm> model(C.make(P));
        begin = model->ReportSet->GetBeginDate();
        end = model->ReportSet->GetEndDate();
    }
    OpenedPage opened(C, P);
    if (!Cold) {
        opened.open();
        QApplication::processEvents();
    }
    std::vector<double> floorTimes, pageTimes, peaks;
    qint64 floorRows = 0;
    // The warm floor runs on one connection kept open (and read once before), the cold one on a new
    // connection in each iteration.
    std::unique_ptr<reportbench::BareBook> kept;
    if (!Cold) {
        kept = std::make_unique<reportbench::BareBook>(setup().book->file);
        C.floor(*kept, begin, end);
    }
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        reportbench::callgrindFloor([&] {
            if (kept) {
                floorRows = C.floor(*kept, begin, end);
            } else {
                reportbench::BareBook bare(setup().book->file);
                floorRows = C.floor(bare, begin, end);
            }
        });
        floorTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        if (Cold) {
            opened.close(); // the page of the last iteration goes before the clock runs
            CurrentConnection->Close();
            CurrentConnection->Open();
        }
        QApplication::processEvents();
        TraceStatements(CurrentConnection->GetConnection()->handle(), true); // LARKSPEND_BENCH_TRACE
        const double base = reportbench::resetPeak();
        from = std::chrono::steady_clock::now();
        reportbench::callgrindPage([&] {
            if (Cold)
                opened.open();
            else
                opened.page->Sprefurbish->click();
            if (opened.page)
                opened.page->repaint();
            QApplication::processEvents();
        });
        pageTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        peaks.push_back(reportbench::peakAbove(base));
        if (!opened.page || !C.done(opened.page)) {
            state.SkipWithError("the page shows nothing");
            break;
        }
        state.SetIterationTime(pageTimes.back());
    }
    const double f = median(floorTimes), p = median(pageTimes);
    state.counters["floor_ms"] = f * 1e3;
    state.counters["page_ms"] = p * 1e3;
    state.counters["goal_ms"] = (2 * f + 0.05) * 1e3;
    state.counters["ratio"] = f > 0 ? p / f : 0;
    state.counters["peak_MiB"] = median(peaks);
    state.counters["floor_rows"] = double(floorRows);
    state.counters["preview_pages"] = opened.page ? opened.page->ReportView->pageCount() : 0;
    if (auto *trend = dynamic_cast<reports::TRptIncExpTideFm *>(opened.page))
        state.counters["months"] = trend->Months().size();
    if (auto *trend = dynamic_cast<reports::TRptAssetTideFm *>(opened.page))
        state.counters["months"] = trend->Months().size();
    state.counters["transactions"] = Transactions();
}

const Case Daily{dailyReport, previewShown, linesFloor, QStringLiteral("TRptIncExpFm")};
const Case Year{yearOverview, previewShown, linesFloor, QStringLiteral("TRptYearIncExpFm")};
const Case Trend{monthTrend, trendDrawn, linesFloor, QStringLiteral("TRptIncExpTideFm")};
const Case AssetTrend{assetTrend, assetTrendDrawn, assetTrendFloor, QStringLiteral("TRptAssetTideFm")};

#define PAGE_BENCH(Name, C)                                                                                            \
    void BM_##Name##_Cold(benchmark::State &state, Period P) { run(state, C, P, true); }                                 \
    void BM_##Name##_Warm(benchmark::State &state, Period P) { run(state, C, P, false); }                                \
    REPORT_PERIOD_BENCHMARKS(BM_##Name##_Cold, 5)                                                                      \
    REPORT_PERIOD_BENCHMARKS(BM_##Name##_Warm, 5)

PAGE_BENCH(DailyReport, Daily)
PAGE_BENCH(YearOverviewByMonth, Year)
PAGE_BENCH(MonthTrend, Trend)
PAGE_BENCH(AssetTrend, AssetTrend)

} // namespace
