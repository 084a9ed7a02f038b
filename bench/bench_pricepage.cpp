// The price page "证券价格表" itself (nothing stood in for), to its first screen painted as the user
// waits for it, over a shared price table of 1,000,000 rows (LARKSPEND_BENCH_PRICE_ROWS): 5,000
// securities with a closing price on each of 200 days. The book is the large generated book of
// 100,000 transactions (LARKSPEND_BENCH_TRANSACTIONS; 1,000,000 for the large run) with the 5,000
// securities added.
// - BM_DayList: the prices of one day for every security (the page as it opens);
// - BM_History: the whole history of one security (a code picked in the drop-down).
// Each in two forms: _Cold, a new page right after the book's connection was opened again (the
// first click after the start); _Warm, the same list read again by the page. Each iteration also
// times, one after the other, the page's own list query through the data layer (query_ms) and a
// bare SQLite statement of the same rows on the same files (floor_ms: on a new connection for
// _Cold), read in the order the indexes give them (no sort: the list's order is the page's own
// work). Goal: 100 ms to the first screen.
//
// The book and the shared table are made once per size into bench/books/ and reused.
#include "SecurityPrice.h"

#include "LsBrowseGrid.h"
#include "LsDropDownEdit.h"
#include "ThemeUI.h"
#include "tvDatetimePicker.h"

#include "DicList.h"
#include "DicTable.h"

#include "BenchBook.h"
#include "JetConnection.h"
#include "JetDate.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Securities = 5000;
constexpr int FirstSecurity = 10000;
constexpr int HistorySecurity = FirstSecurity + 2500;

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }
int PriceRows() { return benchSize("LARKSPEND_BENCH_PRICE_ROWS", 1000000); }
int Days() { return std::max(1, PriceRows() / Securities); }

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double today() { return std::trunc(jetdate::today()); }
QString code(int Index) { return QStringLiteral("%1").arg(100000 + Index, 6, 10, QLatin1Char('0')); }

// A file of bench/books/ made once by Make from a copy of Source, under a name that is complete
// only when the file is.
QString madeOnce(const QString &Name, const QString &Source, const std::function<void(const QString &)> &Make)
{
    const QString folder = QStringLiteral(LARKSPEND_BENCH_BOOKS);
    QDir().mkpath(folder);
    const QString name = QDir(folder).filePath(Name);
    if (QFile::exists(name))
        return name;
    const QString part = name + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(Source, part) || !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error("cannot copy the source of a generated file");
    Make(part);
    if (!QFile::rename(part, name))
        throw std::runtime_error("cannot rename a generated file");
    return name;
}

QString bookFile()
{
    return madeOnce(QStringLiteral("PricePage-%1-%2.ls4").arg(Transactions()).arg(qint64(today())),
                    LargeBookFile(Transactions()), [](const QString &File) {
                        jet::Connection db;
                        db.open(File);
                        jet::Transaction unit(db);
                        jet::Statement object = db.prepare(QStringLiteral(
                            "INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (?1, 3, ?2)"));
                        jet::Statement security = db.prepare(QStringLiteral(
                            "INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) "
                            "VALUES (?1, ?2, ?3, ?4, 1, 0)"));
                        for (int s = 0; s < Securities; ++s) {
                            const QString name = QStringLiteral("证券%1").arg(s);
                            object.bindInt(1, FirstSecurity + s);
                            object.bindText(2, code(s) + QChar(4) + name);
                            object.run();
                            object.reset();
                            security.bindInt(1, FirstSecurity + s);
                            security.bindText(2, name);
                            security.bindText(3, code(s));
                            security.bindInt(4, 1 + s % 2);
                            security.run();
                            security.reset();
                        }
                        unit.commit();
                        db.close();
                    });
}

QString sharedFile()
{
    return madeOnce(QStringLiteral("PricePage-shared-%1-%2.mdb").arg(PriceRows()).arg(qint64(today())),
                    QStringLiteral(LARKSPEND_DATA_DIR "/lslink.mdb"), [](const QString &File) {
                        jet::Connection db;
                        db.open(File);
                        db.executeNative(QStringLiteral("PRAGMA synchronous=OFF"));
                        jet::Transaction unit(db);
                        jet::Statement price = db.prepare(
                            QStringLiteral("INSERT INTO TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, "
                                           "ObjType) VALUES (?1, ?2, ?3, 1, 1, 3)"));
                        const int days = Days();
                        for (int d = 0; d < days; ++d)
                            for (int s = 0; s < Securities; ++s) {
                                price.bindText(1, code(s));
                                price.bindDouble(2, today() - d);
                                price.bindDouble(3, 5 + double((s * 7 + d) % 2000) / 100);
                                price.run();
                                price.reset();
                            }
                        unit.commit();
                        db.executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                        db.close();
                    });
}

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_pricepage";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the book and the pages outlive the benchmark's own statics.
    static QApplication *a = [] {
        auto *made = new QApplication(argc, argv);
        CreateThemeHolder();
        return made;
    }();
    return *a;
}

struct Book : BenchBook
{
    QString shared;
    Book() : BenchBook(bookFile(), InPlace), shared(sharedFile())
    {
        open();
        attach();
        // The drop-downs' lists of the added securities.
        RebuildDicTables();
    }
    void attach() { connection.GetConnection()->attach(shared, QStringLiteral("lslink")); }
    // The connection opened again: nothing read on it yet.
    void reopen()
    {
        connection.Close();
        connection.Open();
        attach();
    }
};

Book &book()
{
    static Book *b = new Book;
    return *b;
}

// The bare floor: one statement stepped on its own SQLite connection, every column of every row read.
struct Bare
{
    sqlite3 *db = nullptr;
    Bare(const QString &File, const QString &Shared)
    {
        sqlite3_open_v2(QFile::encodeName(File).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        const QByteArray attach = QStringLiteral("ATTACH '%1' AS lslink").arg(Shared).toUtf8();
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    }
    ~Bare() { sqlite3_close(db); }
    qint64 run(const QString &Sql)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = Sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        qint64 n = 0;
        double sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum += ReadRow(stmt); // every column read, each in its own type
            ++n;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
        return n;
    }
};

// What one benchmark measures: the page brought to its list, the page's list query alone, and the
// bare statement of the same rows.
struct Case
{
    std::function<void(market::TSecurityPriceFm &)> Show;
    std::function<qint64()> Query;
    QString Floor;
    int Rows;
};

qint64 walk(TDicList &List)
{
    qint64 n = 0;
    for (jet::DataSet *set = List.Query->GetADOQuery(); !set->Eof(); set->Next())
        ++n;
    return n;
}

Case dayList()
{
    return {[](market::TSecurityPriceFm &Page) { Page.RefreshData(); },
            [] {
                TDicList list;
                list.OpenSecuPrices(true, today());
                return walk(list);
            },
            QStringLiteral("SELECT a.*, b.Price, b.PriceDate FROM TBSecurities a JOIN lslink.TBSecuPrice b ON "
                           "a.SecuCode=b.SecuCode WHERE b.PriceDate=%1 AND b.ObjType=3")
                .arg(today(), 0, 'f', 0),
            Securities};
}

Case history()
{
    return {[](market::TSecurityPriceFm &Page) {
                Page.RefreshData();
                Page.selCode->SetKey(HistorySecurity);
                Page.selCodeCloseUp();
            },
            [] {
                TDicList list;
                list.OpenSecuPriceHistory(HistorySecurity);
                return walk(list);
            },
            QStringLiteral("SELECT a.SecuName, a.SecuCode, a.TransObjID, b.ID, b.Pricedate, b.Price, b.ObjectQuant, "
                           "b.CurrType FROM TBSecurities a JOIN lslink.TBSecuPrice b ON a.SecuCode=b.SecuCode WHERE "
                           "a.TransObjID=%1 AND b.ObjType=3")
                .arg(HistorySecurity),
            Days()};
}

void toFirstScreen(market::TSecurityPriceFm &Page, const Case &c)
{
    Page.resize(1000, 700);
    Page.show();
    c.Show(Page);
    QApplication::processEvents();
}

void report(benchmark::State &state, const std::vector<double> &page, const std::vector<double> &query,
            const std::vector<double> &floor, int rows)
{
    state.counters["page_ms"] = median(page) * 1e3;
    state.counters["query_ms"] = median(query) * 1e3;
    state.counters["floor_ms"] = median(floor) * 1e3;
    state.counters["goal_ms"] = 100;
    state.counters["rows"] = rows;
    state.counters["price_rows"] = PriceRows();
    state.counters["transactions"] = Transactions();
}

int shownRows(market::TSecurityPriceFm &Page) { return Page.LsBGSecurity->model()->rowCount(); }

void runCold(benchmark::State &state, const Case &c)
{
    app();
    Book &b = book();
    std::vector<double> pageTimes, queryTimes, floorTimes;
    int rows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            Bare bare(b.file, b.shared);
            benchmark::DoNotOptimize(bare.run(c.Floor));
        }
        floorTimes.push_back(seconds(start));

        b.reopen();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(c.Query());
        queryTimes.push_back(seconds(start));

        b.reopen();
        start = std::chrono::steady_clock::now();
        auto page = std::make_unique<market::TSecurityPriceFm>();
        page->RzDTEDate->SetDate(today());
        toFirstScreen(*page, c);
        pageTimes.push_back(seconds(start));
        state.SetIterationTime(pageTimes.back());
        rows = shownRows(*page);
        if (rows == 0) {
            state.SkipWithError("the page lists nothing");
            break;
        }
        page.reset();
        QApplication::processEvents();
    }
    report(state, pageTimes, queryTimes, floorTimes, rows);
}

void runWarm(benchmark::State &state, const Case &c)
{
    app();
    Book &b = book();
    market::TSecurityPriceFm page;
    page.RzDTEDate->SetDate(today());
    toFirstScreen(page, c);
    Bare bare(b.file, b.shared);
    bare.run(c.Floor);
    std::vector<double> pageTimes, queryTimes, floorTimes;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare.run(c.Floor));
        floorTimes.push_back(seconds(start));

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(c.Query());
        queryTimes.push_back(seconds(start));

        start = std::chrono::steady_clock::now();
        page.ReloadGrid(true);
        QApplication::processEvents();
        pageTimes.push_back(seconds(start));
        state.SetIterationTime(pageTimes.back());
    }
    report(state, pageTimes, queryTimes, floorTimes, shownRows(page));
}

void BM_DayList_Cold(benchmark::State &state) { runCold(state, dayList()); }
void BM_DayList_Warm(benchmark::State &state) { runWarm(state, dayList()); }
void BM_History_Cold(benchmark::State &state) { runCold(state, history()); }
void BM_History_Warm(benchmark::State &state) { runWarm(state, history()); }

BENCHMARK(BM_DayList_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DayList_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_History_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_History_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

} // namespace
