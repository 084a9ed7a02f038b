// The price page "证券价格表" (TSecurityPriceFm), opened through the main window's controller by its
// class name as its menu item opens it, to its first screen painted as the user waits for it, over
// a shared price table of 1,000,000 rows (LARKSPEND_BENCH_PRICE_ROWS): 5,000 securities with a
// closing price on each of 200 days. The book is a copy of the large generated book of 100,000
// transactions (LARKSPEND_BENCH_TRANSACTIONS; 1,000,000 for the large run) with the 5,000
// securities added; the price table is the installation's public database, which the program's
// open copies into the user's data folder and attaches.
// - BM_DayList: the prices of one day for every security (the page as it opens, on today);
// - BM_History: the whole history of one security (the page opened, then a code picked in the
//   drop-down).
// Each in two forms: _Cold, the page opened by the controller right after the book's connection was
// opened again (the first click after the start; the page of the last iteration closed first);
// _Warm, the page opened before refreshed as the main window's refresh does it. Each iteration also
// times, one after the other, the page's own list query through the data layer (query_ms) and the
// floor (floor_ms): a bare read of the rows the page lists, one SQLite statement on a read-only
// connection of its own with the public database attached (new for _Cold, kept and read once before
// for _Warm), every column read in its stored type, in the order the indexes give them (no sort: the
// list's order is the page's own work). Goal: 100 ms to the first screen. Under callgrind
// (bench/callgrind_cases.sh) the page and the floor are counted in their own zones.
//
// The book and the shared table are made once per size into bench/books/ and reused.
#include "SecurityPrice.h"

#include "LsBrowseGrid.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "DicList.h"

#include "BenchBook.h"
#include "JetConnection.h"
#include "JetDate.h"
#include "ReportBench.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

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

// The main window on a copy of the book, whose installation's public database is the price table;
// the page registered as the program's main registers it.
reportbench::MainWindowBook &mainWindow()
{
    static auto *m = [] {
        const QString shared = sharedFile();
        auto *made = new reportbench::MainWindowBook("bench_pricepage", bookFile(), [shared](const QString &Public) {
            QFile::remove(Public);
            BenchInstallation::copyWritable(shared, Public);
        });
        market::RegisterSecurityPricePage();
        return made;
    }();
    return *m;
}

const QString PageName = QStringLiteral("TSecurityPriceFm");

// What one benchmark measures: what the user does on the page the controller opened to bring it to
// its list, the page's list query alone, and the bare statement of the same rows.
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
    return {[](market::TSecurityPriceFm &) {}, // the page opens on today's list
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

void report(benchmark::State &state, const std::vector<double> &page, const std::vector<double> &query,
            const std::vector<double> &floor, int rows, qint64 floorRows)
{
    const double f = median(floor);
    state.counters["page_ms"] = median(page) * 1e3;
    state.counters["query_ms"] = median(query) * 1e3;
    state.counters["floor_ms"] = f * 1e3;
    state.counters["ratio"] = f > 0 ? median(page) / f : 0;
    state.counters["goal_ms"] = 100;
    state.counters["rows"] = rows;
    state.counters["floor_rows"] = double(floorRows);
    state.counters["price_rows"] = PriceRows();
    state.counters["transactions"] = Transactions();
}

market::TSecurityPriceFm *priceList(TChildForm *Page) { return qobject_cast<market::TSecurityPriceFm *>(Page); }

// The rows the page lists (0 without a page).
int shownRows(TChildForm *Page)
{
    auto *page = priceList(Page);
    return page && page->LsBGSecurity->model() ? page->LsBGSecurity->model()->rowCount() : 0;
}

// The page opened by the controller and brought to the case's list, then painted.
void openAndShow(reportbench::ControllerPage &Opened, const Case &c)
{
    Opened.open();
    if (auto *page = priceList(Opened.page)) {
        c.Show(*page);
        page->repaint();
    }
    QApplication::processEvents();
}

void run(benchmark::State &state, const Case &c, bool Cold)
{
    reportbench::MainWindowBook &main = mainWindow();
    reportbench::ControllerPage opened(main, PageName);
    openAndShow(opened, c);
    if (shownRows(opened.page) != c.Rows) {
        state.SkipWithError("the controller did not open the page on the case's list");
        return;
    }
    std::unique_ptr<reportbench::BareBook> kept;
    if (!Cold) {
        kept = std::make_unique<reportbench::BareBook>(main.file(), main.shared());
        kept->run(c.Floor);
    }
    std::vector<double> pageTimes, queryTimes, floorTimes;
    qint64 floorRows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        reportbench::callgrindFloor([&] {
            if (kept) {
                floorRows = kept->run(c.Floor);
            } else {
                reportbench::BareBook bare(main.file(), main.shared());
                floorRows = bare.run(c.Floor);
            }
        });
        floorTimes.push_back(reportbench::secondsSince(start));

        if (Cold) {
            opened.close(); // the page of the last iteration goes before the clock runs
            main.reopenConnection();
        }
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(c.Query());
        queryTimes.push_back(reportbench::secondsSince(start));
        if (Cold)
            main.reopenConnection();
        QApplication::processEvents();

        start = std::chrono::steady_clock::now();
        reportbench::callgrindPage([&] {
            if (Cold) {
                openAndShow(opened, c);
            } else {
                main.ctrl()->RefreshCurrentPage();
                if (opened.page)
                    opened.page->repaint();
                QApplication::processEvents();
            }
        });
        pageTimes.push_back(reportbench::secondsSince(start));
        state.SetIterationTime(pageTimes.back());
        if (shownRows(opened.page) != c.Rows || floorRows != c.Rows) {
            state.SkipWithError("the page or its floor lists another number of rows than the case has");
            break;
        }
    }
    report(state, pageTimes, queryTimes, floorTimes, shownRows(opened.page), floorRows);
}

void BM_DayList_Cold(benchmark::State &state) { run(state, dayList(), true); }
void BM_DayList_Warm(benchmark::State &state) { run(state, dayList(), false); }
void BM_History_Cold(benchmark::State &state) { run(state, history(), true); }
void BM_History_Warm(benchmark::State &state) { run(state, history(), false); }

BENCHMARK(BM_DayList_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(5));
BENCHMARK(BM_DayList_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(9));
BENCHMARK(BM_History_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(5));
BENCHMARK(BM_History_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(9));

} // namespace
