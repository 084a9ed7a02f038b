// The list grid's first screen over a 50,000-row select of the large generated book (BenchBook.h):
// the statement lines of the register's cash account, opened, put under the grid's row model and
// the visible rows rendered offscreen; against the data set's own first screen (the same select
// opened and the same visible rows read field by field) in the same iteration. Both for a set that
// reads every row at open and for one that reads as the view scrolls.
//
// LARKSPEND_BENCH_GRID_BOOK sets the size of the book (default 100000 transactions);
// LARKSPEND_BENCH_REGISTER the rows of the select (default 50000).
#include "LsBrowseGrid.h"
#include "ThemeUI.h"

#include "BenchBook.h"
#include "BusinessUT.h"
#include "DBAccess.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_GRID_BOOK", 100000); }
int RegisterRows() { return benchSize("LARKSPEND_BENCH_REGISTER", 50000); }

const QString Select = QStringLiteral("select * from TBStatement where AcctID=1");

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct Setup
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchBook> book;
    LargeBookShape shape;
    std::unique_ptr<QWidget> window;
    shell::TLsBrowseGrid *grid = nullptr;

    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_grid";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        book = std::make_unique<BenchBook>(LargeBookFile(Transactions(), RegisterRows(), &shape), BenchBook::InPlace);
        book->open();
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        grid = new shell::TLsBrowseGrid(window.get());
        grid->resize(window->size());
        grid->SetColumns({{QStringLiteral("TransID"), QStringLiteral("交易"), 0, 80},
                          {QStringLiteral("TransDate"), QStringLiteral("日期"), 0, 100},
                          {QStringLiteral("CategoryID"), QStringLiteral("类别"), 0, 80},
                          {QStringLiteral("TransObjectID"), QStringLiteral("对象"), 0, 80},
                          {QStringLiteral("Amount"), QStringLiteral("金额"), 0, 120, false, Qt::AlignRight | Qt::AlignVCenter},
                          {QStringLiteral("ID"), QStringLiteral("编号"), 0, 80}});
        window->show();
        QCoreApplication::processEvents();
    }
    // Rows of the first screen.
    int visibleRows() const { return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize() + 1; }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// The data set alone: opened, and the cells of the first screen read.
double setFirstScreen(TLsQuery &q, jet::FetchMode Mode, int Rows)
{
    q.OpenSQL(Select, Mode);
    double sum = 0;
    jet::DataSet *set = q.GetADOQuery();
    for (int r = 0; r < Rows && r < set->RowsHeld(); ++r)
        for (int f = 0; f < set->FieldCount(); ++f)
            sum += double(set->Fields(f)->AsStringAt(r).size());
    return sum;
}

// The grid: opened, its model set, its visible rows rendered.
int gridFirstScreen(Setup &s, TLsQuery &q, jet::FetchMode Mode, QImage &Image)
{
    q.OpenSQL(Select, Mode);
    s.grid->SetDataSet(&q);
    s.grid->render(&Image);
    return s.grid->model()->rowCount();
}

std::vector<double> gridTimes[2], setTimes[2];
int selectRows = 0;

void BM_Grid_FirstScreen(benchmark::State &state)
{
    Setup &s = setup();
    const int mode = int(state.range(0));
    const jet::FetchMode fetch = mode ? jet::FetchMode::OnDemand : jet::FetchMode::All;
    QImage image(s.grid->size(), QImage::Format_RGB32);
    TLsQuery plain, shown;
    const int rows = s.visibleRows();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(setFirstScreen(plain, fetch, rows));
        setTimes[mode].push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(gridFirstScreen(s, shown, fetch, image));
        gridTimes[mode].push_back(seconds(start));
        state.SetIterationTime(gridTimes[mode].back());
        s.grid->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    }
    TLsQuery count;
    QString n;
    count.GetSQLValue(QStringLiteral("select count(*) as N from TBStatement where AcctID=1"), QStringLiteral("N"), n);
    selectRows = n.toInt();
    state.counters["set_ms"] = median(setTimes[mode]) * 1e3;
    state.counters["over_ms"] = (median(gridTimes[mode]) - median(setTimes[mode])) * 1e3;
}
BENCHMARK(BM_Grid_FirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) {
    }
    std::printf("\nselect of %d rows in a book of %d transactions:\n", selectRows, setup().shape.transactions);
    const char *names[] = {"every row read at open", "rows read as the view scrolls"};
    for (int m = 0; m < 2; ++m)
        std::printf("  %s: grid first screen %.2f ms, the data set's own %.2f ms, %.2f ms above it\n", names[m],
                    median(gridTimes[m]) * 1e3, median(setTimes[m]) * 1e3,
                    (median(gridTimes[m]) - median(setTimes[m])) * 1e3);
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
