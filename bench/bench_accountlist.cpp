// The account list page and the category tree page, each reloaded and drawn offscreen to its first
// screen, on a generated book: 500 accounts (every fifth in dollars) with a statement line each,
// and 1,000 categories (100 top categories with nine children each). Each against its floor in the
// same iterations, printed beside it: a bare read of the rows the page shows, every column read in
// its stored type, in the order SQLite reads them (no sort, no grouping): the accounts each with its
// lines' amounts (the page's sums are its own work), and the categories with their parents (the
// tree's order is the page's own work). Goal: under 100 ms each.
#include "AccountList.h"
#include "CategoryList.h"
#include "ThemeUI.h"

#include "AcctObjBalance.h"
#include "BenchBook.h"
#include "BusinessUT.h"
#include "DicList.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct Setup
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchBook> book;

    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_accountlist";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        book = std::make_unique<BenchBook>(QStringLiteral("Lists.ls4"));
        book->open();
        TLsQuery q;
        auto *db = book->connection.GetConnection();
        db->executeNative(QStringLiteral("BEGIN"));
        for (int i = 1; i <= 500; ++i) {
            db->executeNative(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES "
                                             "(%1, '账户%1', %2, %3)")
                                  .arg(i)
                                  .arg(1 + i % 4)
                                  .arg(i % 5 == 0 ? 2 : 1));
            db->executeNative(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, "
                                             "TransDate) VALUES (%1, %1, %2, %3, 40000)")
                                  .arg(i)
                                  .arg(i % 5 == 0 ? 2 : 1)
                                  .arg(i * 10.25, 0, 'f', 2));
        }
        db->executeNative(QStringLiteral("DELETE FROM TBCategory WHERE ID >= 100"));
        int id = 100;
        for (int t = 0; t < 100; ++t) {
            const int top = id++;
            db->executeNative(QStringLiteral("INSERT INTO TBCategory (ID, ID1, CName, CType, Freq, mandatory, "
                                             "Description, HideFlag) VALUES (%1, 0, '项目%1', %2, %3, 0, '', 0)")
                                  .arg(top)
                                  .arg(1 + t % 2)
                                  .arg(t));
            for (int c = 0; c < 9; ++c, ++id)
                db->executeNative(QStringLiteral("INSERT INTO TBCategory (ID, ID1, CName, CType, Freq, mandatory, "
                                                 "Description, HideFlag) VALUES (%1, %2, '子项%1', %3, %4, 0, '', 0)")
                                      .arg(id)
                                      .arg(top)
                                      .arg(1 + t % 2)
                                      .arg(c));
        }
        db->executeNative(QStringLiteral("COMMIT"));
        InitAcctObjBalance();
        CreateThemeHolder();
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

std::vector<double> pageTimes[2], floorTimes[2];

void BM_AccountList_Reload(benchmark::State &state)
{
    setup();
    TAccountManagerFm page;
    page.resize(900, 600);
    page.show();
    QImage image(page.size(), QImage::Format_RGB32);
    BareBook bare(setup().book->file);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bare.read("SELECT a.ID, a.Name, a.AcctType, a.CurrType, a.HideFlag, s.Amount FROM TBStdAcct AS a "
                  "LEFT JOIN TBStatement AS s ON s.AcctID=a.ID");
        floorTimes[0].push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        page.ReloadAccounts(0);
        page.render(&image);
        pageTimes[0].push_back(seconds(start));
        state.SetIterationTime(pageTimes[0].back());
    }
    state.counters["floor_ms"] = median(floorTimes[0]) * 1e3;
}
BENCHMARK(BM_AccountList_Reload)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);

void BM_CategoryTree_Reload(benchmark::State &state)
{
    setup();
    TCategoryListFm page;
    page.resize(900, 600);
    page.show();
    QImage image(page.size(), QImage::Format_RGB32);
    BareBook bare(setup().book->file);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bare.read("SELECT ID, CName, ID1, CType FROM TBCategory");
        floorTimes[1].push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        page.ReloadTree(0);
        page.render(&image);
        pageTimes[1].push_back(seconds(start));
        state.SetIterationTime(pageTimes[1].back());
    }
    state.counters["floor_ms"] = median(floorTimes[1]) * 1e3;
}
BENCHMARK(BM_CategoryTree_Reload)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const char *names[] = {"account list (500 accounts) reload with totals", "category tree (1,000 categories) reload"};
    for (int m = 0; m < 2; ++m)
        std::printf("\n  %s to the first screen: %.2f ms; the bare read of its rows: %.2f ms", names[m],
                    median(pageTimes[m]) * 1e3, median(floorTimes[m]) * 1e3);
    std::printf("\n");
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
