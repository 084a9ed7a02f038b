// The export of every data kind of the 100,000-transaction benchmark book to an exchange document
// file, against its floor measured in the same run: one bare SQLite walk of every row and column of
// TBTransaction and TBStatement (floor and export one after the other in every iteration; the ratio
// is that of the medians; goal: under 3).
//
// The export runs on the books of 100,000 and of 1,000,000 transactions (the larger one is made once
// into the build tree; making it takes some minutes) and prints the two side by side;
// LARKSPEND_BENCH_TRANSACTIONS sets one size instead, e.g. 5000 for a quick run (it also sets the
// import's book, 100000 by default). LARKSPEND_BENCH_KEEP_EXPORT names a folder where each size's
// last export is copied, as export-N.xml, to compare the files of two builds.
#include "BusinessUT.h"
#include "DicTable.h"
#include "AcctObjBalance.h"
#include "ExportUt.h"
#include "ImportUt.h"
#include "IncExp.h"
#include "PriceMemory.h"
#include "Transfer.h"

#include "BenchBook.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

std::vector<int> ExportSizes()
{
    if (std::getenv("LARKSPEND_BENCH_TRANSACTIONS"))
        return {Transactions()};
    return {100000, 1000000};
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;

    explicit Book(int Size = Transactions()) : BenchBook(LargeBookFile(Size), InPlace)
    {
        open();
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        RebuildDicTables();
    }
};

// Every row and column of the two tables, stepped through SQLite itself.
qint64 bareWalk(sqlite3 *Db)
{
    qint64 cells = 0;
    for (const char *sql : {"SELECT * FROM TBTransaction", "SELECT * FROM TBStatement"}) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(Db, sql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    cells += sqlite3_column_bytes(stmt, c) >= 0;
                else
                    cells += sqlite3_column_double(stmt, c) != 0;
            }
        }
        sqlite3_finalize(stmt);
    }
    return cells;
}

struct ExportFigures
{
    double floor = 0, exported = 0;
    qint64 bytes = 0;
};

void BM_ExportEveryKind(benchmark::State &State)
{
    static std::map<int, ExportFigures> figures;
    const int size = int(State.range(0));
    Book book(size);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(book.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("export.xml"));
    std::vector<double> floors, exports;
    for (auto _ : State) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareWalk(db));
        floors.push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        TExport exporter;
        exporter.SelectAllKinds();
        exporter.BeginDate = 0;
        exporter.EndDate = jetdate::encodeDate(3000, 1, 1);
        if (exporter.ExportToFile(file, nullptr) != 0)
            State.SkipWithError("the export failed");
        exports.push_back(seconds(start));
    }
    sqlite3_close(db);
    if (const char *keep = std::getenv("LARKSPEND_BENCH_KEEP_EXPORT")) {
        const QString copy = QStringLiteral("%1/export-%2.xml").arg(QString::fromLocal8Bit(keep)).arg(size);
        QFile::remove(copy);
        QFile::copy(file, copy);
    }
    ExportFigures &f = figures[size];
    f.floor = median(floors);
    f.exported = median(exports);
    f.bytes = QFileInfo(file).size();
    State.counters["floor_s"] = f.floor;
    State.counters["export_s"] = f.exported;
    State.counters["ratio"] = f.floor > 0 ? f.exported / f.floor : 0;
    std::printf("export of every kind, %d transactions: %.3f s (%.1f MB), floor %.3f s, ratio %.1f (goal under 3)\n",
                size, f.exported, double(f.bytes) / 1e6, f.floor, f.floor > 0 ? f.exported / f.floor : 0);
    if (size == ExportSizes().back() && figures.size() > 1) {
        std::printf("%14s %12s %10s %8s\n", "transactions", "export (s)", "floor (s)", "ratio");
        for (const auto &[n, g] : figures)
            std::printf("%14d %12.3f %10.3f %8.1f\n", n, g.exported, g.floor, g.floor > 0 ? g.exported / g.floor : 0);
    }
    std::fflush(stdout);
}
BENCHMARK(BM_ExportEveryKind)
    ->Apply([](benchmark::internal::Benchmark *B) {
        for (int size : ExportSizes())
            B->Arg(size);
    })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The import of that export into a fresh template book, against its floor measured in the same
// run: the model's plain Save of the same incomes, expenses and transfers in one unit of a book
// that already holds the accounts and categories (goal: under 3).
void BM_ImportEveryKind(benchmark::State &State)
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("export.xml"));
    {
        Book book;
        TExport exporter;
        exporter.SelectAllKinds();
        exporter.BeginDate = 0;
        exporter.EndDate = jetdate::encodeDate(3000, 1, 1);
        if (exporter.ExportToFile(file, nullptr) != 0) {
            State.SkipWithError("the export failed");
            return;
        }
    }
    struct Row
    {
        int kind;
        TDateTime date;
        QString acct, acct2, category;
        Currency amount;
    };
    std::vector<Row> rows;
    {
        TXmlDocument doc;
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        doc.FromBytes(f.readAll());
        if (TXmlNode *list = doc.Root() ? doc.Root()->FirstChild(QStringLiteral("TRANSLIST")) : nullptr)
            for (const auto &t : list->Children()) {
                Row r;
                r.kind = t->AttrText(QStringLiteral("TRANSTYPE")).toInt();
                xmlvalue::ReadDate(t->AttrText(QStringLiteral("TRANSDATE")), r.date);
                if (const TXmlNode *n = t->FirstChild(QStringLiteral("INCEXP"))) {
                    r.acct = n->AttrText(QStringLiteral("ACCTNAME"));
                    r.category = n->AttrText(QStringLiteral("CATEGORY"));
                    xmlvalue::ReadCurrency(n->AttrText(QStringLiteral("AMOUNT")), r.amount);
                } else if (const TXmlNode *x = t->FirstChild(QStringLiteral("CASHXFER"))) {
                    r.acct = x->AttrText(QStringLiteral("OUTACCT"));
                    r.acct2 = x->AttrText(QStringLiteral("INACCT"));
                    xmlvalue::ReadCurrency(x->AttrText(QStringLiteral("AMOUNT")), r.amount);
                } else {
                    continue;
                }
                rows.push_back(r);
            }
    }
    std::vector<double> floors, imports;
    for (auto _ : State) {
        // The floor: the accounts and categories imported first (not timed), then the plain saves.
        {
            BenchBook fresh(QStringLiteral("floor.ls4"));
            fresh.open();
            TPriceMemory prices;
            prices.Load();
            PriceMemory = &prices;
            RebuildDicTables();
            InitAcctObjBalance();
            TImport setup;
            setup.SelectAllKinds();
            setup.SetKind(ekTransInfo, false);
            setup.ClearForUpgrade();
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            if (setup.ImportXml(f.readAll(), nullptr) != 0)
                State.SkipWithError("the reference import failed");
            setup.LoadNameMaps();
            auto start = std::chrono::steady_clock::now();
            CurrentConnection->BeginTrans();
            TIncExp incExp;
            TCashXfer xfer;
            for (const Row &r : rows) {
                if (r.kind == 4) {
                    xfer.Clear();
                    xfer.SetFromAcct(setup.FindAcctID(r.acct));
                    xfer.SetToAcct(setup.FindAcctID(r.acct2));
                    xfer.SetObject(1);
                    xfer.SetAmount(r.amount);
                    xfer.TDate = r.date;
                    xfer.Save();
                } else {
                    incExp.Clear();
                    incExp.SetAcctID(setup.FindAcctID(r.acct));
                    incExp.SetCategory(setup.FindCategoryID(r.category));
                    incExp.SetSum(r.kind == 1 ? r.amount : -r.amount);
                    incExp.TDate = r.date;
                    incExp.Save();
                }
            }
            CurrentConnection->CommitTrans();
            floors.push_back(seconds(start));
            FreeAcctObjBalance();
            FreeDicTables();
            PriceMemory = nullptr;
        }
        {
            BenchBook fresh(QStringLiteral("import.ls4"));
            fresh.open();
            TPriceMemory prices;
            prices.Load();
            PriceMemory = &prices;
            RebuildDicTables();
            InitAcctObjBalance();
            auto start = std::chrono::steady_clock::now();
            TImport importer;
            importer.SelectAllKinds();
            importer.ClearForUpgrade();
            if (importer.ImportFromFile(file, nullptr) != 0)
                State.SkipWithError("the import failed");
            imports.push_back(seconds(start));
            FreeAcctObjBalance();
            FreeDicTables();
            PriceMemory = nullptr;
        }
    }
    const double floor = median(floors), measured = median(imports);
    State.counters["floor_s"] = floor;
    State.counters["import_s"] = measured;
    State.counters["ratio"] = floor > 0 ? measured / floor : 0;
    std::printf("import of every kind: %.3f s, floor (plain saves of %zu transactions) %.3f s, ratio %.1f (goal under 3)\n",
                measured, rows.size(), floor, floor > 0 ? measured / floor : 0);
}
BENCHMARK(BM_ImportEveryKind)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
