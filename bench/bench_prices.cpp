// The latest-price cache on a generated book: 50 securities and funds with a price on every one of
// 2,000 trading days. Three figures:
// - Load over a book whose latest-price table holds every day's row (the worst case: rows that a
//   long series of downloads left behind before the next book open tidied them up);
// - the book open's pair, SyncSecuPrices then Load, with the 100,000 days in the shared history;
// - GetRate of every object into a third currency, as a balance page asks it.
//
// LARKSPEND_BENCH_PRICE_DAYS sets the number of days (default 2000).
#include "BusinessUT.h"
#include "PriceMemory.h"

#include "BenchBook.h"
#include "JetConnection.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Securities = 40;
constexpr int Funds = 10;
constexpr int FirstObject = 100;

int Days() { return benchSize("LARKSPEND_BENCH_PRICE_DAYS", 2000); }

// A copy of the template book and of the shared public database, filled with objects and prices.
// With PricesInBook every day's price is a row of the book's TBStdPrice; else the days are the
// shared history and the book holds no security or fund price yet.
struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> memory;
    qint64 priceRows = 0;

    explicit Book(bool PricesInBook) : BenchBook(QStringLiteral("Bench.ls4"))
    {
        const QString shared = copyData(QStringLiteral("lslink.mdb"));
        {
            jet::Connection db;
            db.open(file);
            db.attach(shared, QStringLiteral("lslink"));
            jet::Transaction unit(db);
            jet::Statement object = db.prepare(
                QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (?1, ?2, ?3)"));
            jet::Statement security = db.prepare(QStringLiteral(
                "INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType) VALUES (?1, ?2, ?3, 2)"));
            jet::Statement fund = db.prepare(QStringLiteral(
                "INSERT INTO TBOpenFund (TransObjID, ShortName, Code, CurrType) VALUES (?1, ?2, ?3, 1)"));
            jet::Statement bookPrice = db.prepare(
                QStringLiteral("INSERT INTO TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                               "VALUES (?1, ?2, 1, 1, ?3)"));
            jet::Statement sharedPrice = db.prepare(
                QStringLiteral("INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, "
                               "ObjType) VALUES (?1, ?2, ?3, 1, 1, ?4)"));
            const int days = Days();
            for (int i = 0; i < Securities + Funds; ++i) {
                const int id = FirstObject + i;
                const bool isFund = i >= Securities;
                const QString code = QString::number(isFund ? 110000 + i : 600000 + i);
                const QString name = QStringLiteral("证券%1").arg(i);
                object.bindInt(1, id);
                object.bindInt(2, isFund ? 4 : 3);
                object.bindText(3, code + QChar(4) + name);
                object.run();
                object.reset();
                jet::Statement &detail = isFund ? fund : security;
                detail.bindInt(1, id);
                detail.bindText(2, name);
                detail.bindText(3, code);
                detail.run();
                detail.reset();
                for (int d = 0; d < days; ++d) {
                    const double date = 40000 + d;
                    const double price = 5 + (i * 7 + d * 13) % 1000 / 100.0;
                    if (PricesInBook) {
                        bookPrice.bindDouble(1, date);
                        bookPrice.bindInt(2, id);
                        bookPrice.bindDouble(3, price);
                        bookPrice.run();
                        bookPrice.reset();
                    } else {
                        sharedPrice.bindText(1, code);
                        sharedPrice.bindDouble(2, date);
                        sharedPrice.bindDouble(3, price);
                        sharedPrice.bindInt(4, isFund ? 4 : 3);
                        sharedPrice.run();
                        sharedPrice.reset();
                    }
                    ++priceRows;
                }
            }
            unit.commit();
        }
        open();
        connection.GetConnection()->attach(shared, QStringLiteral("lslink"));
        memory = std::make_unique<TPriceMemory>();
    }

    TPriceMemory &use()
    {
        CurrentConnection = &connection;
        PriceMemory = memory.get();
        return *memory;
    }
};

Book &bookWithRows()
{
    static Book b(true);
    return b;
}

Book &bookWithHistory()
{
    static Book b(false);
    return b;
}

void BM_PriceMemory_Load(benchmark::State &state)
{
    Book &b = bookWithRows();
    TPriceMemory &memory = b.use();
    for (auto _ : state) {
        memory.Load();
        benchmark::DoNotOptimize(memory.Count());
    }
    state.counters["rows"] = double(b.priceRows + 8);
    state.counters["records"] = double(memory.Count());
    state.counters["rows/s"] = benchmark::Counter(double(b.priceRows + 8), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PriceMemory_Load)->Unit(benchmark::kMillisecond);

void BM_PriceMemory_SyncAndLoad(benchmark::State &state)
{
    Book &b = bookWithHistory();
    TPriceMemory &memory = b.use();
    for (auto _ : state) {
        if (!memory.SyncSecuPrices())
            state.SkipWithError("SyncSecuPrices failed");
        memory.Load();
        benchmark::DoNotOptimize(memory.Count());
    }
    state.counters["history"] = double(b.priceRows);
    state.counters["records"] = double(memory.Count());
}
BENCHMARK(BM_PriceMemory_SyncAndLoad)->Unit(benchmark::kMillisecond);

void BM_PriceMemory_GetRate(benchmark::State &state)
{
    Book &b = bookWithRows();
    TPriceMemory &memory = b.use();
    memory.Load();
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < Securities + Funds; ++i)
            total += memory.GetRate(FirstObject + i, 2); // into dollars, through currency 1
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * (Securities + Funds));
}
BENCHMARK(BM_PriceMemory_GetRate);

} // namespace
