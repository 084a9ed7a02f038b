// The register page refreshed to its first 100 rows with their running balances and the footer,
// read through the grid's model, for the 50,000-transaction account of a large generated book;
// against the floor measured in the same run: the list select's first screen alone (the cash list
// opened and its first 100 rows read).
//
// LARKSPEND_BENCH_LARGE sets the book's transactions (default 100000; the 1,000,000 book is made
// once into the build tree and reused), LARKSPEND_BENCH_REGISTER the account's (default 50000).
#include "DealForm.h"

#include "AcctObjBalance.h"
#include "DicTable.h"
#include "PriceMemory.h"
#include "TranslList.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int Rows = 100;

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }
int RegisterRows() { return benchSize("LARKSPEND_BENCH_REGISTER", 50000); }

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A cash register as the program's: the list's columns with the running balance.
class TBenchRegisterFm : public registers::TDealFm
{
    Q_OBJECT
public:
    int GetAcctList(QStringList &, QList<int> &) override { return -1; }
    void RefreshGrid() override
    {
        TDealFm::RefreshGrid();
        if (DBGrid->RowModel()->columnCount() == 0) {
            QList<shell::TLsGridColumn> columns;
            for (const char *f : {"TransDate", "TransType", "CategoryID", "Inc", "Exp", "Bala", "Description"}) {
                shell::TLsGridColumn c;
                c.FieldName = QLatin1String(f);
                c.Caption = c.FieldName;
                c.Calculated = c.FieldName == QLatin1String("Bala") || c.FieldName == QLatin1String("TransType");
                columns << c;
            }
            SetGridColumns(columns);
        }
        TranslList()->OpenCashTransList(AcctID(), 1, Range.BeginDate, Range.EndDate);
        AfterOpen();
        GoToEnd();
    }
    void UpdateTotals() override
    {
        TDealFm::UpdateTotals();
        if (BalanceLoaded)
            editBaba->setText(QString::number(IterBalance.EndBalance.toDouble(), 'f', 2));
    }
};

struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;
    Book() : BenchBook(LargeBookFile(Transactions(), RegisterRows()), InPlace)
    {
        open();
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        RebuildDicTables();
        InitAcctObjBalance();
    }
};

Book &book()
{
    static Book b;
    return b;
}

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_register_page";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the book and the pages outlive the benchmark's own statics.
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

std::vector<double> pageTimes, floorTimes;

qint64 readFirstRows(registers::TDealFm &page)
{
    qint64 n = 0;
    const auto *model = page.DBGrid->RowModel();
    for (int r = 0; r < Rows && r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            n += model->data(model->index(r, c)).toString().size();
    return n + page.editBaba->text().size();
}

void BM_RegisterPage_First100Rows(benchmark::State &state)
{
    app();
    book();
    registers::TDealFm::DealOptionFileOverride() = QDir::temp().filePath(QStringLiteral("bench-DealOption.ini"));
    TBenchRegisterFm page;
    page.PageId = 1;
    page.resize(1000, 700);
    page.RefreshData(); // the page's creation and the dictionaries are not what a refresh costs
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            TTranslList list;
            list.OpenCashTransList(1, 1, registers::DealNoBegin(), registers::DealNoEnd());
            qint64 n = 0;
            jet::DataSet *set = list.Query->GetADOQuery();
            for (int r = 0; r < Rows && r < set->RowsHeld(); ++r)
                for (int f = 0; f < set->FieldCount(); ++f)
                    n += set->Fields(f)->AsStringAt(r).size();
            benchmark::DoNotOptimize(n);
        }
        floorTimes.push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        page.RefreshData();
        benchmark::DoNotOptimize(readFirstRows(page));
        pageTimes.push_back(seconds(start));
        state.SetIterationTime(pageTimes.back());
    }
    state.counters["floor_ms"] = median(floorTimes) * 1e3;
    state.counters["page_ms"] = median(pageTimes) * 1e3;
    state.counters["rows"] = page.Rows.StoredCount();
    state.counters["transactions"] = Transactions();
}
BENCHMARK(BM_RegisterPage_First100Rows)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

} // namespace

#include "bench_register_page.moc"
