// The export of every data kind of the benchmark book to an exchange document file, against its
// floor measured in the same run: one bare SQLite walk of every row and column of TBTransaction and
// TBStatement (floor and export one after the other in every iteration; the ratio is that of the
// medians; goal: under 3). The import of that export into a new book, against the bare insert that
// the import itself does of the same rows (goal: under 2; the processor times are printed beside, a
// steadier figure on a busy machine; LARKSPEND_BENCH_TRANSACTIONS=100000
// bench/callgrind_cases.sh bench_exchange:Import counts the instructions of both).
//
// Both run on the books of 100,000 and of 1,000,000 transactions (the larger one is made once into
// the build tree; making it takes some minutes); LARKSPEND_BENCH_TRANSACTIONS sets one size instead,
// e.g. 5000 for a quick run. LARKSPEND_BENCH_KEEP_EXPORT names a folder where each size's last export
// is copied, as export-N.xml, to compare the files of two builds.
#include "BusinessUT.h"
#include "DicTable.h"
#include "AcctObjBalance.h"
#include "ExportUt.h"
#include "ImportUt.h"
#include "JetConnection.h"
#include "PriceMemory.h"

#include "BenchBook.h"
#include "CallgrindZone.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// One run of a benchmark for each size of book.
void EverySize(benchmark::internal::Benchmark *B)
{
    for (int size : ExportSizes())
        B->Arg(size);
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The processor time of this thread, in seconds: on a busy machine a steadier figure beside the
// wall time.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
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
    ->Apply(EverySize)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The bare insert the import does for a book's transactions: each header into TBTransaction with
// the columns the program's own save names (no ID: the table numbers the row), then its lines into
// TBStatement under the header's new number, in the export's order (headers by ID, each one's lines
// by theirs), all in one transaction, as the import runs; the values read into memory first (each
// row's one after the other in one buffer), written through one prepared INSERT per table, on a
// connection set up as the program sets up its own (the log synced at the commit). Nothing else the
// import does (the lists, the balance cache) is in it.
struct BareRows
{
    // The columns that the program's save of a transaction writes.
    static constexpr const char *HeaderColumns =
        "TransType,Price,PersonID,Description,FIID,Commission,Commission2,TotalFee,TDate,UpdateTime,TransBID,"
        "ChargeMode,FiscalFee,TransFee,TackFee,CategoryID,AcctNo1,AcctNo2,Sum1,Sum2,AssetID1,AssetID2";
    static constexpr const char *LineColumns = "AcctID,CategoryID,TransObjectID,Amount,Cost,ESum,TransDate,Description";

    struct Table
    {
        QByteArray insert; // INSERT INTO t (columns) VALUES (?, ...)
        int columns = 0;   // bound per row; each row's values start with its key (header ID, line TransID)
        size_t rows = 0;
        QByteArray values; // per value: its type, then 8 bytes of number, or a length and the text
    };
    Table transactions, lines;

    explicit BareRows(const QString &Book)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(Book.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        read(db, "SELECT ID," + QByteArray(HeaderColumns) + " FROM TBTransaction ORDER BY ID",
             "INSERT INTO TBTransaction (" + QByteArray(HeaderColumns) + ") VALUES ", 22, transactions);
        read(db, "SELECT TransID," + QByteArray(LineColumns) + " FROM TBStatement ORDER BY TransID, ID",
             "INSERT INTO TBStatement (TransID," + QByteArray(LineColumns) + ") VALUES ", 9, lines);
        sqlite3_close(db);
    }

    template <class T>
    static void put(QByteArray &Out, char Type, const T &Value)
    {
        Out.append(Type);
        Out.append(reinterpret_cast<const char *>(&Value), sizeof Value);
    }
    template <class T>
    static T take(const char *&At)
    {
        T value;
        std::memcpy(&value, At, sizeof value);
        At += sizeof value;
        return value;
    }

    // Select's first column is the row's key, the others are the values bound; Insert takes Parameters
    // (a line's new TransID before them).
    static void read(sqlite3 *Db, const QByteArray &Select, const QByteArray &Insert, int Parameters, Table &T)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(Db, Select.constData(), -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        T.columns = columns - 1;
        QByteArray marks;
        for (int c = 0; c < Parameters; ++c)
            marks += c ? ",?" : "(?";
        T.insert = Insert + marks + ")";
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++T.rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: put(T.values, 'i', qint64(sqlite3_column_int64(stmt, c))); break;
                case SQLITE_FLOAT: put(T.values, 'f', sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT: {
                    const quint32 length = quint32(sqlite3_column_bytes(stmt, c));
                    put(T.values, 't', length);
                    T.values.append(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), length);
                    break;
                }
                default: T.values.append('n'); break;
                }
            }
        }
        sqlite3_finalize(stmt);
    }

    // The row's key (an integer value), passed over.
    static qint64 key(const char *&At)
    {
        if (*At++ != 'i')
            return -1;
        return take<qint64>(At);
    }
    // Binds Columns values from At, from parameter First on.
    static void bind(sqlite3_stmt *Stmt, int First, int Columns, const char *&At)
    {
        for (int c = First; c < First + Columns; ++c) {
            switch (*At++) {
            case 'i': sqlite3_bind_int64(Stmt, c, take<qint64>(At)); break;
            case 'f': sqlite3_bind_double(Stmt, c, take<double>(At)); break;
            case 't': {
                const auto length = take<quint32>(At);
                sqlite3_bind_text(Stmt, c, At, int(length), SQLITE_STATIC);
                At += length;
                break;
            }
            default: sqlite3_bind_null(Stmt, c); break;
            }
        }
    }

    void write(sqlite3 *Db) const
    {
        sqlite3_stmt *header = nullptr, *line = nullptr;
        sqlite3_prepare_v2(Db, transactions.insert.constData(), -1, &header, nullptr);
        sqlite3_prepare_v2(Db, lines.insert.constData(), -1, &line, nullptr);
        const char *h = transactions.values.constData();
        const char *l = lines.values.constData();
        const char *const linesEnd = l + lines.values.size();
        for (size_t row = 0; row < transactions.rows; ++row) {
            const qint64 id = key(h);
            bind(header, 1, transactions.columns, h);
            sqlite3_step(header);
            sqlite3_reset(header);
            const qint64 newId = sqlite3_last_insert_rowid(Db);
            // The lines of an ID before this one have no header: the import makes none of them.
            while (l < linesEnd) {
                const char *at = l;
                const qint64 transId = key(at);
                if (transId > id)
                    break;
                sqlite3_bind_int64(line, 1, newId);
                bind(line, 2, lines.columns, at);
                if (transId == id) {
                    sqlite3_step(line);
                    sqlite3_reset(line);
                }
                l = at;
            }
        }
        sqlite3_finalize(header);
        sqlite3_finalize(line);
    }

    // Into the book file Book (not open elsewhere); the seconds it took (and of processor time).
    double insertInto(const QString &Book, double &Processor) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(Book.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA cache_size=-65536"})
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
        const auto start = std::chrono::steady_clock::now();
        const double processor = threadSeconds();
        reportbench::callgrindFloor([&] {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            write(db);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        });
        const double taken = seconds(start);
        Processor = threadSeconds() - processor;
        sqlite3_close(db);
        return taken;
    }
};

// The import of a book's own export (every data kind) into a fresh template book, against its floor
// measured in the same run: the bare insert of the same rows (BareRows). Goal: under 2. The books
// of 100,000 and 1,000,000 transactions, as for the export.
void BM_ImportEveryKind(benchmark::State &State)
{
    const int size = int(State.range(0));
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("export.xml"));
    std::unique_ptr<BareRows> bare;
    {
        Book book(size);
        TExport exporter;
        exporter.SelectAllKinds();
        exporter.BeginDate = 0;
        exporter.EndDate = jetdate::encodeDate(3000, 1, 1);
        if (exporter.ExportToFile(file, nullptr) != 0) {
            State.SkipWithError("the export failed");
            return;
        }
        bare = std::make_unique<BareRows>(book.file);
    }
    std::vector<double> floors, imports, floorsCpu, importsCpu;
    qint64 passedOver = 0;
    // The lines of a book, to hold the floor to the rows the import wrote.
    const auto linesOf = [](const QString &File) {
        sqlite3 *db = nullptr;
        sqlite3_stmt *stmt = nullptr;
        qint64 n = -1;
        if (sqlite3_open_v2(File.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT count(*) FROM TBStatement", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return n;
    };
    for (auto _ : State) {
        qint64 floorLines = 0;
        {
            BenchBook fresh(QStringLiteral("floor.ls4"));
            double processor = 0;
            floors.push_back(bare->insertInto(fresh.file, processor));
            floorsCpu.push_back(processor);
            floorLines = linesOf(fresh.file);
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
            const double processor = threadSeconds();
            TImport importer;
            reportbench::callgrindPage([&] {
                importer.SelectAllKinds();
                importer.ShowResultText = false;
                importer.ClearForUpgrade();
                if (importer.ImportFromFile(file, nullptr) != 0)
                    State.SkipWithError("the import failed");
            });
            imports.push_back(seconds(start));
            importsCpu.push_back(threadSeconds() - processor);
            jet::Statement count = fresh.connection.GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBTransaction"));
            if (!count.step() || count.columnInt(0) != qint64(bare->transactions.rows))
                State.SkipWithError("the import does not hold the book's transactions");
            count = fresh.connection.GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBStatement"));
            if (!count.step() || count.columnInt(0) != floorLines)
                State.SkipWithError("the floor and the import wrote different numbers of lines");
            passedOver = importer.Skipped;
            FreeAcctObjBalance();
            FreeDicTables();
            PriceMemory = nullptr;
        }
    }
    const double floor = median(floors), measured = median(imports);
    const double floorCpu = median(floorsCpu), measuredCpu = median(importsCpu);
    State.counters["floor_s"] = floor;
    State.counters["import_s"] = measured;
    State.counters["ratio"] = floor > 0 ? measured / floor : 0;
    State.counters["cpu_ratio"] = floorCpu > 0 ? measuredCpu / floorCpu : 0;
    std::printf("import of every kind, %d transactions (%.1f MB): %.3f s, floor (bare insert of %zu + %zu rows) %.3f s, "
                "ratio %.2f (goal under 2); processor %.3f s against %.3f s, ratio %.2f; %lld records passed over\n",
                size, double(QFileInfo(file).size()) / 1e6, measured, bare->transactions.rows, bare->lines.rows,
                floor, floor > 0 ? measured / floor : 0, measuredCpu, floorCpu, floorCpu > 0 ? measuredCpu / floorCpu : 0,
                static_cast<long long>(passedOver));
    std::fflush(stdout);
}
BENCHMARK(BM_ImportEveryKind)
    ->Apply(EverySize)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
