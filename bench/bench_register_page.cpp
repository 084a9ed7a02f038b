// The cash register page itself (TCashRegisterFm, nothing stood in for) of the 50,000-transaction
// account of a large generated book, each against its floor measured in the same iteration:
// - BM_CashRegisterPage_FirstOpenOnNewConnection: the page made, refreshed and painted with its
//   footer right after the book's connection was opened again (nothing of the account read yet on
//   it: the first click on the register after the start); floor: on a new bare SQLite connection,
//   the newest screen of the account's rows (the page opens at its newest row) and one sum of the
//   account's lines (the footer);
// - BM_CashRegisterPage_OpenAgain: the same page refreshed and painted again (warm); floor: the
//   same on a connection that has read them before;
// - BM_CashRegisterPage_NewPageOpenedAtNewestRow: a page made anew (not timed) opened on a connection
//   that has read the account before: refreshed (its rows counted, its footer summed), at the
//   account's newest row and painted there with the running balances of that screen; floor: the
//   newest screen alone, the footer's sum left out.
// The floor's screen is a bare read of the rows the page shows: the list's two sides each stepped
// newest first off its account-and-date index (no ORDER BY beyond the index's own order), the newer
// row of the two taken until a screen is read, each row's columns read in their stored type.
//
// LARKSPEND_BENCH_LARGE sets the book's transactions (default 100000; the 1,000,000 book is made
// once into the build tree and reused), LARKSPEND_BENCH_REGISTER the account's (default 50000).
// LARKSPEND_BENCH_TRACE prints the statements the page runs in each benchmark's last iteration,
// with their times (2: their whole text).
#include "CashRegister.h"
#include "DealGrid.h"

#include "AcctObjBalance.h"
#include "DicTable.h"
#include "PriceMemory.h"

#include "BenchBook.h"
#include "JetConnection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Screen = 40; // rows of one screen of the grid

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }
int RegisterRows() { return benchSize("LARKSPEND_BENCH_REGISTER", 50000); }

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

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
    registers::TDealFm::DealOptionFileOverride() = QDir::temp().filePath(QStringLiteral("bench-DealOption.ini"));
    return *a;
}

// Traces the book's connection while the last iteration of a benchmark runs.
void traceLast(const benchmark::State &state, int &Done, Book &b)
{
    if (!std::getenv("LARKSPEND_BENCH_TRACE"))
        return;
    const bool on = ++Done == state.max_iterations;
    if (on)
        std::fprintf(stderr, "statements of the last iteration:\n");
    TraceStatements(b.connection.GetConnection()->handle(), on);
}

// The page painted once as the screen shows it (the grid's rows, the balance column and the footer):
// repaint paints the window at once; a grab would paint all of it a second time into a new picture.
qint64 paint(registers::TCashRegisterFm &page)
{
    page.repaint();
    QApplication::processEvents();
    return page.width() + page.EditInc->text().size() + page.editBaba->text().size();
}

// The floor's statements, bare, on a connection of their own.
struct Bare
{
    sqlite3 *db = nullptr;
    explicit Bare(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    ~Bare() { sqlite3_close(db); }
    // The newest screen of the account's rows, newest first, with the kind's and the category's names,
    // as the list joins them: each of the list's two sides (the account first, or second and the
    // first another) stepped newest first off its own account-and-date index, in the index's order
    // (no sort), and the newer of the two taken each time until a screen is read; every column of a
    // row taken read in its stored type.
    qint64 screen()
    {
        // The transaction first, so that its index gives the order; the names looked up per row.
        static const char *const Sides[] = {
            "SELECT a.ID,a.TDate,a.TransType,a.AcctNo1,a.AcctNo2,a.Sum1,a.Sum2,a.Description,b.Name,g.CName "
            "FROM TBTransaction a INDEXED BY TBTransaction_Acct1Date CROSS JOIN TBTransType b ON b.ID=a.TransType "
            "LEFT JOIN TBCategory g ON g.ID=a.CategoryID WHERE a.AcctNo1=1 AND a.TransType NOT IN (62,63,68) "
            "ORDER BY a.AcctNo1 DESC,a.TDate DESC,a.ID DESC",
            "SELECT a.ID,a.TDate,a.TransType,a.AcctNo1,a.AcctNo2,a.Sum1,a.Sum2,a.Description,b.Name,g.CName "
            "FROM TBTransaction a INDEXED BY TBTransaction_Acct2Other CROSS JOIN TBTransType b ON b.ID=a.TransType "
            "LEFT JOIN TBCategory g ON g.ID=a.CategoryID WHERE a.AcctNo2=1 AND (a.AcctNo1 IS NULL OR "
            "a.AcctNo1<>a.AcctNo2) AND a.TransType NOT IN (62,63,68) ORDER BY a.AcctNo2 DESC,a.TDate DESC,a.ID DESC",
        };
        sqlite3_stmt *side[2] = {nullptr, nullptr};
        bool row[2] = {false, false};
        for (int s = 0; s < 2; ++s) {
            if (sqlite3_prepare_v2(db, Sides[s], -1, &side[s], nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            row[s] = sqlite3_step(side[s]) == SQLITE_ROW;
        }
        // Side s holds the newer row: the later date, or the same date and the higher ID.
        const auto newer = [&](int s) {
            const int o = 1 - s;
            if (!row[o])
                return true;
            const double d = sqlite3_column_double(side[s], 1), e = sqlite3_column_double(side[o], 1);
            return d > e || (d == e && sqlite3_column_int64(side[s], 0) > sqlite3_column_int64(side[o], 0));
        };
        double sum = 0;
        qint64 n = 0;
        for (; n < Screen && (row[0] || row[1]); ++n) {
            const int s = row[0] && newer(0) ? 0 : 1;
            sum += ReadRow(side[s]);
            row[s] = sqlite3_step(side[s]) == SQLITE_ROW;
        }
        for (sqlite3_stmt *stmt : side)
            sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
        return n;
    }
    int newestID()
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID FROM TBTransaction WHERE (AcctNo1=1 OR AcctNo2=1) AND TransType NOT IN (62,63,68) "
                               "ORDER BY TDate DESC, ID DESC LIMIT 1", -1, &stmt, nullptr);
        const int id = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return id;
    }
    // The footer: one sum of the account's lines.
    double sum()
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT sum(iif(Amount>=0,Amount,0)),sum(iif(Amount<0,-Amount,0)) FROM TBStatement WHERE AcctID=1", -1,
                           &stmt, nullptr);
        double s = 0;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            s = sqlite3_column_double(stmt, 0) - sqlite3_column_double(stmt, 1);
        sqlite3_finalize(stmt);
        return s;
    }
};

std::unique_ptr<registers::TCashRegisterFm> newPage()
{
    auto page = std::make_unique<registers::TCashRegisterFm>();
    page->PageId = 1;
    page->resize(1000, 700);
    page->show();
    return page;
}

void report(benchmark::State &state, const std::vector<double> &floor, const std::vector<double> &page, int rows,
            const std::vector<double> &refresh)
{
    state.counters["refresh_ms"] = median(refresh) * 1e3; // the page's part before its paint
    state.counters["floor_ms"] = median(floor) * 1e3;
    state.counters["page_ms"] = median(page) * 1e3;
    state.counters["goal_ms"] = 2 * median(floor) * 1e3 + 20;
    state.counters["list_rows_read"] = rows;
    state.counters["transactions"] = Transactions();
}

void BM_CashRegisterPage_FirstOpenOnNewConnection(benchmark::State &state)
{
    app();
    Book &b = book();
    std::vector<double> floorTimes, pageTimes, refreshTimes;
    int rows = 0;
    int done = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            Bare bare(b.file);
            benchmark::DoNotOptimize(bare.screen());
            benchmark::DoNotOptimize(bare.sum());
        }
        floorTimes.push_back(seconds(start));

        b.connection.Close();
        b.connection.Open();
        traceLast(state, done, b);
        start = std::chrono::steady_clock::now();
        auto page = newPage();
        page->RefreshData();
        refreshTimes.push_back(seconds(start));
        benchmark::DoNotOptimize(paint(*page));
        pageTimes.push_back(seconds(start));
        state.SetIterationTime(pageTimes.back());
        rows = page->Rows.Source() ? page->Rows.Source()->FetchedCount() : 0;
    }
    report(state, floorTimes, pageTimes, rows, refreshTimes);
}
BENCHMARK(BM_CashRegisterPage_FirstOpenOnNewConnection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_CashRegisterPage_OpenAgain(benchmark::State &state)
{
    app();
    Book &b = book();
    auto page = newPage();
    page->RefreshData();
    paint(*page);
    Bare bare(b.file);
    bare.screen();
    std::vector<double> floorTimes, pageTimes, refreshTimes;
    int done = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare.screen());
        benchmark::DoNotOptimize(bare.sum());
        floorTimes.push_back(seconds(start));

        traceLast(state, done, b);
        start = std::chrono::steady_clock::now();
        page->RefreshData();
        refreshTimes.push_back(seconds(start));
        benchmark::DoNotOptimize(paint(*page));
        pageTimes.push_back(seconds(start));
        state.SetIterationTime(pageTimes.back());
    }
    report(state, floorTimes, pageTimes, page->Rows.Source() ? page->Rows.Source()->FetchedCount() : 0, refreshTimes);
}
BENCHMARK(BM_CashRegisterPage_OpenAgain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_CashRegisterPage_NewPageOpenedAtNewestRow(benchmark::State &state)
{
    app();
    Book &b = book();
    Bare bare(b.file);
    bare.screen();
    const int newest = bare.newestID();
    std::vector<double> floorTimes, pageTimes, refreshTimes;
    int rows = 0;
    int done = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare.screen());
        floorTimes.push_back(seconds(start));

        auto page = newPage();
        traceLast(state, done, b);
        start = std::chrono::steady_clock::now();
        page->RefreshData();
        // At the newest row of the account: the rows read on to the list's end, the last one shown.
        while (page->Rows.FetchMore(1000)) {
        }
        if (page->Rows.State() == registers::TDealRowState::Browse)
            page->Rows.MoveTo(page->Rows.StoredCount() - 1);
        page->DBGrid->ShowCurrentRow();
        refreshTimes.push_back(seconds(start));
        benchmark::DoNotOptimize(paint(*page));
        pageTimes.push_back(seconds(start));
        state.SetIterationTime(pageTimes.back());
        rows = page->Rows.Source() ? page->Rows.Source()->FetchedCount() : 0;
        const int last = page->Rows.StoredCount() - 1;
        if (last < 0 || page->Rows.Value(last, QStringLiteral("ID")).toInt() != newest || page->Rows.CurrentRow() < last) {
            state.SkipWithError("the page is not at the newest row");
            break;
        }
    }
    report(state, floorTimes, pageTimes, rows, refreshTimes);
}
BENCHMARK(BM_CashRegisterPage_NewPageOpenedAtNewestRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

} // namespace
