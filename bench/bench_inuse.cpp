// What asks whether a line names an account or an object, on a copy of the investment book of deals
// (DealBookFile(DealBook::Invest, ...): money, stock and foreign-exchange accounts, 40 securities)
// with the shared public database beside it, opened as the program opens a book:
// - BM_UsedAccountList: the accounts some line names (TDicList::OpenAcctList with UsedOnly, as the
//   report options' account tree opens it), read to the end; its floor a bare read of the accounts'
//   rows (the list cannot read less);
// - BM_UsedObjectList: every object some line names (TDicList::OpenTransObjects), read to the end;
//   its floor a bare read of the objects' rows;
// - BM_PricePurge_Secu and _Fund: the purge of the prices before a day of the securities (funds)
//   that no line names (TPrice::PurgeSecuPrices, PurgeFundPrices), in the book and in the shared
//   database; every security of the book is traded, so the purge asks about each price and deletes
//   none (each iteration sees the same book). Its floor a bare read of the prices before that day.
// Each is timed from the call to its end; under bench/callgrind_cases.sh the call and the floor are
// the two zones counted.
//
// LARKSPEND_BENCH_LARGE sets the size of the book (default 100000 transactions).
#include "DicList.h"
#include "Price.h"

#include "BenchBook.h"
#include "CallgrindZone.h"
#include "DBAccess.h"
#include "JetConnection.h"
#include "JetDate.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }

// The copy of the book, opened once for every case.
BenchBook &book()
{
    static BenchBook *b = [] {
        auto *made = new BenchBook(QStringLiteral("Bench.ls4"), BenchBook::MadeByCaller);
        if (!QFile::copy(DealBookFile(DealBook::Invest, Transactions()), made->file))
            throw std::runtime_error("cannot copy the book");
        QFile::setPermissions(made->file, QFile::ReadOwner | QFile::WriteOwner);
        const QString shared = made->copyData(QStringLiteral("lslink.mdb"));
        made->open();
        made->connection.GetConnection()->attach(shared, QStringLiteral("lslink"));
        return made;
    }();
    return *b;
}

// The purge's day: the middle of the book's span.
TDateTime purgeDay() { return jetdate::today() - 365.0 * Transactions() / 10000 / 2; }

// Work timed and counted as the page, Floor as its floor; rows read by each.
void run(benchmark::State &State, const std::function<qint64()> &Work, const char *Floor, std::initializer_list<double> Binds = {})
{
    BenchBook &b = book();
    double workMs = 0, floorMs = 0;
    qint64 rows = 0, floorRows = 0;
    for (auto _ : State) {
        {
            BareBook bare(b.file);
            const auto start = std::chrono::steady_clock::now();
            reportbench::callgrindFloor([&] { floorRows = bare.read(Floor, Binds); });
            floorMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        const auto start = std::chrono::steady_clock::now();
        reportbench::callgrindPage([&] { rows = Work(); });
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        State.SetIterationTime(ms / 1000);
        workMs = ms;
    }
    State.counters["rows"] = double(rows);
    State.counters["floor_rows"] = double(floorRows);
    State.counters["floor_ms"] = floorMs;
    State.counters["ratio"] = floorMs > 0 ? workMs / floorMs : 0;
    State.counters["transactions"] = Transactions();
}

qint64 readToEnd(TDicList &List)
{
    qint64 n = 0;
    for (; !List.Query->Eof(); List.Query->Next())
        ++n;
    return n;
}

void BM_UsedAccountList(benchmark::State &State)
{
    run(
        State,
        [] {
            TDicList list;
            if (!list.OpenAcctList(QString(), 0, {}, QString(), true, nullptr, true, false, true))
                throw std::runtime_error("the list did not open");
            return readToEnd(list);
        },
        "SELECT a.*, b.Name, c.ChineseName FROM TBStdAcct a JOIN TBAcctType b ON a.AcctType=b.ID "
        "JOIN TBCurrency c ON a.CurrType=c.TransObjID WHERE a.HideFlag=0");
}
BENCHMARK(BM_UsedAccountList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_UsedObjectList(benchmark::State &State)
{
    run(
        State,
        [] {
            TDicList list;
            if (!list.OpenTransObjects(9, 0, true))
                throw std::runtime_error("the list did not open");
            return readToEnd(list);
        },
        "SELECT TransObjID, ObjectTypeID, ObjName FROM TBStdTransObject");
}
BENCHMARK(BM_UsedObjectList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The purge of the securities' (Funds: the funds') prices before the purge's day.
void purge(benchmark::State &State, bool Funds)
{
    run(
        State,
        [Funds] {
            TPrice price;
            if (!(Funds ? price.PurgeFundPrices(purgeDay()) : price.PurgeSecuPrices(purgeDay())))
                throw std::runtime_error("the purge failed");
            return qint64(0);
        },
        "SELECT ID, ObjectID, PriceDate, ObjectQuant FROM TBStdPrice WHERE PriceDate<?1", {purgeDay()});
}
void BM_PricePurge_Secu(benchmark::State &State) { purge(State, false); }
void BM_PricePurge_Fund(benchmark::State &State) { purge(State, true); }
BENCHMARK(BM_PricePurge_Secu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PricePurge_Fund)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
