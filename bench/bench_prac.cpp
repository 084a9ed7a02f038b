// The household goods on a book with 5,000 items in 50 categories, all held by one goods account:
// the value list page refreshed on "<所有物品>" and switched to one category, the goods register
// refreshed (grid, both footer figures, the goods list of the overview), and the current-value
// dialog filled; against the floor measured in the same run: the items with their lines' sums read
// by one bare statement of its own.
#include "PracDepDlg.h"
#include "PracList.h"
#include "PracRegister.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"

#include "AcctDicAdapter.h"
#include "AcctObjBalance.h"
#include "DicTable.h"
#include "PracTrans.h"
#include "PriceMemory.h"
#include "TransObject.h"

#include "BenchBook.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int Items = 5000;
constexpr int Types = 50;
constexpr int GoodsAcct = 20;

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_prac";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;
    int firstItem = 0;
    Book() : BenchBook(QStringLiteral("prac.ls4k"))
    {
        open();
        jet::Connection *db = connection.GetConnection();
        db->executeNative(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '家居', 11, 1), "
                                         "(21, '现金', 1, 1)"));
        db->executeNative(QStringLiteral("DELETE FROM TBPracType"));
        db->executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                         "INSERT INTO TBPracType (ID, TypeName) SELECT i, '分类' || i FROM n")
                              .arg(Types));
        db->executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                         "INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) "
                                         "SELECT 10000+i, 2, '物品' || i FROM n")
                              .arg(Items));
        db->executeNative(QStringLiteral("INSERT INTO TBPracObj (TransObjID, PracName, Type, Description, value, InitValue, "
                                         "MessureObjID) SELECT TransObjID, ObjName, 1 + (TransObjID % %1), '', 100, 100, 1 "
                                         "FROM TBStdTransObject WHERE ObjectTypeID=2")
                              .arg(Types));
        firstItem = 10001;
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        InstallDicAdapters();
        RebuildDicTables();
        InitAcctObjBalance();
        for (int i = 0; i < Items; ++i) {
            TPracAssetBuy buy;
            buy.GoodsAcct = GoodsAcct;
            buy.GoodsObj = firstItem + i;
            buy.CashAcct = 21;
            buy.SetQuantity(Currency::fromUnits(1 + i % 3));
            buy.SetAmount(Currency::fromUnits(100));
            buy.Price = 100;
            buy.SetTransDate(QDate::currentDate().toJulianDay() - 2415019 - (i % 3000));
            buy.Save();
        }
    }
};

Book &book()
{
    static Book b;
    return b;
}

std::vector<double> floorTimes;

// The floor: the items (objects of type 2) with their lines, read whole by one bare statement of its
// own (no grouping).
void measureFloor()
{
    static BareBook bare(book().file);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bare.read("SELECT o.TransObjID, o.ObjName, o.ObjectTypeID, s.Amount FROM TBStdTransObject AS o "
                                       "LEFT JOIN TBStatement AS s ON s.TransObjectID=o.TransObjID WHERE o.ObjectTypeID=2"));
    floorTimes.push_back(seconds(start));
}

qint64 readGrid(QAbstractItemModel *Model, int Rows)
{
    qint64 n = 0;
    for (int r = 0; r < Rows && r < Model->rowCount(); ++r)
        for (int c = 0; c < Model->columnCount(); ++c)
            n += Model->data(Model->index(r, c)).toString().size();
    return n;
}

void report(benchmark::State &state, std::vector<double> &times)
{
    state.counters["floor_ms"] = median(floorTimes) * 1e3;
    state.counters["ms"] = median(times) * 1e3;
}

void BM_PracList_AllGoods(benchmark::State &state)
{
    app();
    book();
    registers::TPracListFm page;
    page.resize(900, 600);
    std::vector<double> times;
    for (auto _ : state) {
        measureFloor();
        const auto start = std::chrono::steady_clock::now();
        page.SelectCategory(0);
        page.RefreshData();
        benchmark::DoNotOptimize(readGrid(page.PracDetail->model(), 100));
        times.push_back(seconds(start));
        state.SetIterationTime(times.back());
    }
    state.counters["rows"] = page.PracDetail->GridModel()->rowCount();
    report(state, times);
}
BENCHMARK(BM_PracList_AllGoods)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);

void BM_PracList_OneCategory(benchmark::State &state)
{
    app();
    book();
    registers::TPracListFm page;
    page.resize(900, 600);
    std::vector<double> times;
    int type = 0;
    for (auto _ : state) {
        measureFloor();
        page.SelectCategory(0);
        type = 1 + (type % Types);
        const auto start = std::chrono::steady_clock::now();
        page.SelectCategory(type);
        benchmark::DoNotOptimize(readGrid(page.PracDetail->model(), 100));
        times.push_back(seconds(start));
        state.SetIterationTime(times.back());
    }
    state.counters["rows"] = page.PracDetail->GridModel()->rowCount();
    report(state, times);
}
BENCHMARK(BM_PracList_OneCategory)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);

void BM_PracRegister_Refresh(benchmark::State &state)
{
    app();
    book();
    registers::TDealFm::DealOptionFileOverride() = QDir::temp().filePath(QStringLiteral("bench-prac-DealOption.ini"));
    registers::TPracRegisterFm page;
    page.PageId = GoodsAcct;
    page.resize(1000, 700);
    page.RefreshData();
    std::vector<double> times;
    for (auto _ : state) {
        measureFloor();
        const auto start = std::chrono::steady_clock::now();
        page.RefreshData();
        page.FillBalanceDetail();
        benchmark::DoNotOptimize(readGrid(page.DBGrid->RowModel(), 100) + page.editsum->text().size()
                                 + page.editBaba->text().size());
        times.push_back(seconds(start));
        state.SetIterationTime(times.back());
    }
    state.counters["rows"] = page.Rows.StoredCount();
    report(state, times);
}
BENCHMARK(BM_PracRegister_Refresh)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);

void BM_PracDepDlg_Fill(benchmark::State &state)
{
    app();
    book();
    std::vector<double> times;
    for (auto _ : state) {
        measureFloor();
        const auto start = std::chrono::steady_clock::now();
        registers::TPracDepDlgFm dlg;
        dlg.AcctId = GoodsAcct;
        dlg.Item->Load(book().firstItem);
        dlg.FillItems();
        dlg.ShowItem();
        benchmark::DoNotOptimize(dlg.SelObject->count());
        times.push_back(seconds(start));
        state.SetIterationTime(times.back());
    }
    report(state, times);
}
BENCHMARK(BM_PracDepDlg_Fill)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);

} // namespace
