#pragma once
// What the report page benchmarks share: the three periods a page is run over (the last year, "所有"
// and the page's own defaults); the main window on a copy of a generated book, whose controller opens
// every page by its class name as the user opens it, on options stored as the pages store them; the
// bare SQLite floor (a statement on a read-only connection of its own, every column of every row
// read); the run of a case, cold and warm, page and floor side by side; and the memory the process
// took while a page was built.
#include "PeriodPresets.h"
#include "ReportForm.h"
#include "ReportPages.h"
#include "RptStockTrend.h"

#include "MainCtrl.h"
#include "MainUnit.h"
#include "ThemeUI.h"
#include "tvDatetimePicker.h"

#include "Book.h"
#include "DBAccess.h"
#include "JetConnection.h"
#include "ReportSet.h"
#include "SettingUT.h"

#include "BenchInstall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sqlite3.h>

#include "CallgrindZone.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

double median(std::vector<double> Values);          // BenchBook.h
void TraceStatements(struct sqlite3 *Db, bool On); // BenchBook.h
bool SqliteDefaultsInUse();                         // BenchBook.h

namespace reportbench {

// Year: the page's period set to a custom range (the caller's year); All: "所有", the whole book;
// Default: the page as it opens without stored settings, on its own default options.
enum class Period { Year, All, Default };

// The dates "所有" gives today: the first and the last transaction of the open book.
inline void allDates(double &Begin, double &End)
{
    TDateTime b = 0, e = 0;
    GetPeriodDates(reports::PeriodAll, b, e);
    Begin = b;
    End = e;
}

// Period P on a report set (Year: Begin to End; All: "所有"); Default leaves the set alone.
inline void applyPeriod(TReportSet &Set, Period P, double Begin, double End)
{
    if (P == Period::Default)
        return;
    if (P == Period::All) {
        Set.DateSectIndex = reports::PeriodAll;
        allDates(Begin, End);
    } else {
        Set.DateSectIndex = reports::PeriodCustom;
    }
    Set.SetBeginDate(Begin);
    Set.SetEndDate(End);
}

// The report settings stored beside the open book go, so that the next page opens on its defaults.
inline void forgetStoredSettings()
{
    if (CurrentConnection)
        QFile::remove(TReportSet::SettingsFileName(CurrentConnection->GetDatabase()));
}

// A read-only SQLite connection of its own on a book (with the shared public database attached when
// Shared is given), on which the floors run.
class BareBook
{
public:
    explicit BareBook(const QString &File, const QString &Shared = {})
    {
        if (sqlite3_open_v2(QFile::encodeName(File).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            throw std::runtime_error("cannot open the book bare");
        if (!Shared.isEmpty()) {
            const QByteArray attach = QStringLiteral("ATTACH '%1' AS lslink").arg(Shared).toUtf8();
            sqlite3_exec(m_db, attach.constData(), nullptr, nullptr, nullptr);
        }
    }
    ~BareBook() { sqlite3_close(m_db); }
    BareBook(const BareBook &) = delete;
    BareBook &operator=(const BareBook &) = delete;

    // Sql with ?1 and ?2 (where it has them) bound to two day serials, stepped to its end, every column
    // of every row read in its own type (ReadRow); the number of rows.
    qint64 run(const QString &Sql, double Begin = 0, double End = 0)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = Sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        if (sqlite3_bind_parameter_count(stmt) >= 1)
            sqlite3_bind_double(stmt, 1, Begin);
        if (sqlite3_bind_parameter_count(stmt) >= 2)
            sqlite3_bind_double(stmt, 2, End);
        qint64 rows = 0;
        double sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            sum += ReadRow(stmt); // every column read, each in its own type
        }
        sqlite3_finalize(stmt);
        volatile double sink = sum;
        (void)sink;
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The income and expense lines of the report pages' accounts (cash, current, credit card, cheque,
// fixed deposit) between ?1 and ?2, each with its category, its transaction's person, description
// and kind: a bare read of the rows the pages show, in the order of the account and date index (no
// grouping, no sort).
inline QString incomeExpenseLines()
{
    return QStringLiteral(
        "SELECT a.AcctID, a.TransObjectID, a.TransID, a.TransDate, a.Amount, c.CType, c.ID, c.ID1, c.CName, e.PersonID, "
        "e.Description, e.TransType "
        "FROM TBStdAcct s CROSS JOIN TBStatement a ON a.AcctID=s.ID JOIN TBStdTransObject d ON d.TransObjID=a.TransObjectID "
        "JOIN TBTransaction e ON e.ID=a.TransID JOIN TBCategory c ON c.ID=a.CategoryID "
        "WHERE a.TransDate>=?1 AND a.TransDate<=?2 AND s.HideFlag=0 AND s.CAcct=0 AND s.AcctType IN (1,2,3,4,5) "
        "AND d.ObjectTypeID=1 AND c.CType IN (1,2)");
}

// The lines of the same accounts and period that carry a category, with their object, category, date
// and amount, for the pages that show sums per category and period but no transaction (the yearly
// overview, the trend, the averages, the comparison, the budget): each line read bare, without its
// transaction's header, its object or its category joined to it (those pages keep the few money
// objects and categories apart and take the income and expense lines out in memory; the floor leaves
// those few rows out).
inline QString incomeExpenseCategoryLines()
{
    return QStringLiteral(
        "SELECT a.AcctID, a.TransObjectID, a.CategoryID, a.TransDate, a.Amount FROM TBStdAcct s CROSS JOIN TBStatement a "
        "ON a.AcctID=s.ID WHERE a.TransDate>=?1 AND a.TransDate<=?2 AND s.HideFlag=0 AND s.CAcct=0 "
        "AND s.AcctType IN (1,2,3,4,5) AND a.CategoryID<>0");
}

// The iterations of a case: N, or LARKSPEND_BENCH_ITERATIONS when it is set (1 under callgrind).
inline int iterations(int N)
{
    const int n = qEnvironmentVariableIntValue("LARKSPEND_BENCH_ITERATIONS");
    return n > 0 ? n : N;
}

// Memory of the process, in MiB: its peak since the last resetPeak (VmHWM) or now (VmRSS).
inline double statusMiB(const char *Field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(Field, 0) == 0)
            return std::stod(line.substr(std::string(Field).size())) / 1024.0;
    return 0;
}

// Starts a measure of the peak: the memory now, after freed memory went back to the system.
inline double resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMiB("VmRSS:");
}

// The memory the process took above Base since resetPeak, in MiB.
inline double peakAbove(double Base) { return statusMiB("VmHWM:") - Base; }

// A page of class T made as the controller's factory makes it (NewReportPage): on its defaults for
// Default (nothing stored), else over the period (Year: Begin to End), with Options applied. Such a
// page is the model whose options a case stores before the controller opens the page itself.
template <class T>
T *makePage(Period P, double Begin, double End, const std::function<void(T &)> &Options = {})
{
    if (P == Period::Default)
        forgetStoredSettings();
    auto *page = reports::NewReportPage<T>();
    if (P != Period::Default) {
        applyPeriod(*page->ReportSet, P, Begin, End);
        if (Options)
            Options(*page);
    }
    return page;
}

inline double secondsSince(std::chrono::steady_clock::time_point From)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
}

// The application, an installation whose last book is a copy of a generated book (BenchInstall.h), and
// the main window that opened that book on the program's second start, offscreen, with its settings
// and user folders in a temporary folder of its own. One per process, made on first use and never destroyed (the
// figures are printed at the end of the process, and tearing the window system down in static
// destruction order crashes): at exit the folder goes and the process ends at once.
class MainWindowBook
{
public:
    // Program: the application's name; Generated: the book copied for the run; FillShared, when given,
    // writes into the installation's public database before the start (the first open copies it into
    // the user's data folder, where the book attaches it).
    MainWindowBook(const char *Program, const QString &Generated,
                   const std::function<void(const QString &Shared)> &FillShared = {})
        : m_name(Program), m_install(m_name.data(), Generated, FillShared)
    {
        // The web engine of the home page refuses to start as root within its sandbox.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
        InstallReportPages(); // the page classes the controller opens by name, as the program's main registers them
        m_form = new TMainForm();
        s_folders = {m_install.root.path(), QFileInfo(file()).absolutePath()};
        std::atexit([] {
            for (const QString &folder : s_folders)
                QDir(folder).removeRecursively(); // the copy of the book is large
            std::_Exit(0);
        });
        m_form->show();
        QApplication::processEvents();
        m_form->StartTimerFired();
        QApplication::processEvents();
        if (!CurrentConnection || !ctrl()->Book()->IsOpen() || ctrl()->Book()->FileName != file())
            throw std::runtime_error("the main window did not open the book");
        ctrl()->Book()->FinishShadowCopy(); // the open's background copy runs beside nothing measured
        m_shared = Settings->GetLinkDBFile();
    }
    MainWindowBook(const MainWindowBook &) = delete;
    MainWindowBook &operator=(const MainWindowBook &) = delete;

    TMainCtrl *ctrl() const { return m_form->Ctrl(); }
    // The book and the public database it attached (the user's copy).
    const QString &file() const { return m_install.book->file; }
    const QString &shared() const { return m_shared; }

    // The book's connection closed and opened again: nothing read on it yet, the dictionaries and
    // caches of the open book kept (the first click after the start).
    void reopenConnection()
    {
        CurrentConnection->Close();
        CurrentConnection->Open();
    }
    // The book closed and opened again through the controller (a new connection, the dictionaries
    // and caches loaded by the open), its background copy finished so that it runs beside nothing
    // measured.
    void reopenBook()
    {
        if (!ctrl()->CloseBook() || !ctrl()->OpenBook(file(), true))
            throw std::runtime_error("the book does not open again");
        ctrl()->Book()->FinishShadowCopy();
        QApplication::processEvents();
    }

private:
    std::string m_name;
    BenchInstallation m_install;
    QString m_shared;
    TMainForm *m_form = nullptr;
    static inline QStringList s_folders;
};

// A page as the user opens it: through the main window's controller by its class name, as its menu
// item opens it (the page made by the registered factory, its settings read from those stored
// beside the book, docked, shown and built), and closed as the user closes it.
class ControllerPage
{
public:
    ControllerPage(MainWindowBook &Main, const QString &Name) : m_main(Main), m_name(Name) {}
    ~ControllerPage() { close(); }
    ControllerPage(const ControllerPage &) = delete;
    ControllerPage &operator=(const ControllerPage &) = delete;

    void open()
    {
        TMainCtrl *ctrl = m_main.ctrl();
        page = ctrl->ShowForm(m_name, 0, false, 0) ? ctrl->CurrentPage.data() : nullptr;
    }
    void close()
    {
        if (!page)
            return;
        m_main.ctrl()->ClosePage(page->PageIndex, page->PageId, true);
        page = nullptr;
        QApplication::processEvents();
    }

    TChildForm *page = nullptr;

private:
    MainWindowBook &m_main;
    QString m_name;
};

// The period a page shows: a report page's, or the date pickers' of a page with a period of its own.
inline bool shownPeriod(TChildForm *Page, double &Begin, double &End)
{
    if (auto *report = dynamic_cast<reports::TReportFormFm *>(Page)) {
        Begin = report->ReportSet->GetBeginDate();
        End = report->ReportSet->GetEndDate();
        return true;
    }
    auto *trend = dynamic_cast<reports::TRptStockTrendFM *>(Page);
    if (!trend)
        return false;
    Begin = trend->edBeginDate->Date();
    End = trend->edEndDate->Date();
    return true;
}

// One case of a page benchmark.
struct ControllerCase
{
    QString Name;                 // the page class the controller opens
    std::function<void()> Store;  // stores the case's options as the page stores them (empty: the page's defaults)
    // The bare read of the rows the page shows over the period it shows (Begin to End): the rows read.
    std::function<qint64(BareBook &, double Begin, double End)> Floor;
    std::function<qint64(double Begin, double End)> Query; // the page's own query through the data layer (optional: query_ms)
    std::function<bool(TChildForm *)> Done;   // what the user sees is there
    // The period the page shows (empty: a report page's or the trend's, see shownPeriod).
    std::function<bool(TChildForm *, double &Begin, double &End)> Shown;
    std::function<void(TChildForm *)> Refresh = [](TChildForm *Page) {
        if (auto *report = dynamic_cast<reports::TReportFormFm *>(Page))
            report->Sprefurbish->click(); // "刷新"
    };
    std::function<void()> Reopen;             // cold: before each page (empty: the connection opened again)
    std::function<void(benchmark::State &, TChildForm *)> Counters; // the case's own figures
};

struct PageTimes
{
    std::vector<double> Page, Query, Floor, Peak, Anon, Faults, System, Book, Rss;
    qint64 FloorRows = 0;
};

// With LARKSPEND_BENCH_GRAB set to a folder, the page as the last iteration left it is saved there as
// "<page class>_<Cold|Warm>_<first day>-<last day>.png", so that a change can be checked to leave the
// page's look as it was: the pictures of two builds are compared byte for byte.
inline void grabPage(const QString &Name, bool Cold, double Begin, double End, TChildForm *Page)
{
    const QString folder = qEnvironmentVariable("LARKSPEND_BENCH_GRAB");
    if (folder.isEmpty() || !Page)
        return;
    const QString name = QStringLiteral("%1_%2_%3-%4.png")
                             .arg(Name, Cold ? QStringLiteral("Cold") : QStringLiteral("Warm"))
                             .arg(Begin, 0, 'f', 0)
                             .arg(End, 0, 'f', 0);
    QDir().mkpath(folder);
    Page->grab().save(QDir(folder).filePath(name));
}

// The page timed as the user waits for it: opened through the controller (cold: after the page of
// the last iteration was closed and the book reopened as the case says) or refreshed with "刷新" on
// the page opened before (warm), then painted. The floor reads the period the page shows when the
// controller opens it on the stored options (a page may widen the period it is given, e.g. to whole
// months); every measured page must show that period. The floor runs first in each iteration: cold
// on a new connection, warm on one connection kept open and read once before; then the page's own
// query when the case has one. The page's minor page faults and system time beside its wall time (a
// cold page differs from a warm one there, not in its instructions); peak_MiB: the most memory the
// process took above what it held before (pages of a file read through a memory map would count
// there, though they are the system's file cache and no memory of the process's own); anon_MiB: the
// process's own memory (anonymous pages) the page left in use above what it held before; book_MiB: the
// pages of the book resident through its maps once the page is painted; rss_MiB: the process's
// resident memory then.
inline void runThroughController(benchmark::State &State, MainWindowBook &Main, const ControllerCase &C, bool Cold,
                                 int Transactions)
{
    if (C.Store)
        C.Store();
    else
        forgetStoredSettings();
    const auto shown = [&C](TChildForm *Page, double &Begin, double &End) {
        return C.Shown ? C.Shown(Page, Begin, End) : shownPeriod(Page, Begin, End);
    };
    ControllerPage opened(Main, C.Name);
    opened.open();
    QApplication::processEvents();
    double begin = 0, end = 0;
    if (!opened.page || !shown(opened.page, begin, end)) {
        State.SkipWithError("the controller did not open the page");
        return;
    }
    std::unique_ptr<BareBook> kept;
    if (!Cold) {
        kept = std::make_unique<BareBook>(Main.file(), Main.shared());
        C.Floor(*kept, begin, end);
    }
    PageTimes t;
    for (auto _ : State) {
        auto start = std::chrono::steady_clock::now();
        callgrindFloor([&] {
            if (kept) {
                t.FloorRows = C.Floor(*kept, begin, end);
            } else {
                BareBook bare(Main.file(), Main.shared());
                t.FloorRows = C.Floor(bare, begin, end);
            }
        });
        t.Floor.push_back(secondsSince(start));
        if (t.FloorRows == 0) {
            State.SkipWithError("the floor found no rows");
            break;
        }
        const auto reopen = [&] {
            if (C.Reopen)
                C.Reopen();
            else
                Main.reopenConnection();
        };
        if (Cold) {
            opened.close(); // the page of the last iteration goes before the clock runs
            reopen();
        }
        if (C.Query) {
            start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(C.Query(begin, end));
            t.Query.push_back(secondsSince(start));
            if (Cold)
                reopen();
        }
        QApplication::processEvents();
        TraceStatements(CurrentConnection->GetConnection()->handle(), true); // LARKSPEND_BENCH_TRACE
        const double base = resetPeak();
        const double anonBefore = statusMiB("RssAnon:");
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        start = std::chrono::steady_clock::now();
        callgrindPage([&] {
            if (Cold)
                opened.open();
            else if (opened.page)
                C.Refresh(opened.page);
            if (opened.page)
                opened.page->repaint();
            QApplication::processEvents();
        });
        t.Page.push_back(secondsSince(start));
        getrusage(RUSAGE_SELF, &after);
        TraceStatements(CurrentConnection->GetConnection()->handle(), false);
        t.Peak.push_back(peakAbove(base));
        t.Anon.push_back(statusMiB("RssAnon:") - anonBefore);
        const ProcessMemory memory = MemoryOf(Main.file());
        t.Book.push_back(memory.MappedRssMiB);
        t.Rss.push_back(memory.RssMiB);
        t.Faults.push_back(double(after.ru_minflt - before.ru_minflt));
        t.System.push_back(double(after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3
                           + double(after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3);
        double shownBegin = 0, shownEnd = 0;
        if (!opened.page || !shown(opened.page, shownBegin, shownEnd)) {
            State.SkipWithError("the controller did not open the page");
            break;
        }
        if (shownBegin != begin || shownEnd != end) {
            const std::string why = QStringLiteral("the page shows %1..%2, its floor reads %3..%4")
                                        .arg(shownBegin, 0, 'f', 0)
                                        .arg(shownEnd, 0, 'f', 0)
                                        .arg(begin, 0, 'f', 0)
                                        .arg(end, 0, 'f', 0)
                                        .toStdString();
            State.SkipWithError(why.c_str());
            break;
        }
        if (!C.Done(opened.page)) {
            State.SkipWithError("the page shows nothing");
            break;
        }
        State.SetIterationTime(t.Page.back());
    }
    grabPage(C.Name, Cold, begin, end, opened.page);
    const double f = median(t.Floor), p = median(t.Page);
    State.counters["page_ms"] = p * 1e3;
    if (!t.Query.empty())
        State.counters["query_ms"] = median(t.Query) * 1e3;
    State.counters["floor_ms"] = f * 1e3;
    State.counters["goal_ms"] = (2 * f + 0.05) * 1e3;
    State.counters["ratio"] = f > 0 ? p / f : 0;
    State.counters["peak_MiB"] = median(t.Peak);
    State.counters["anon_MiB"] = median(t.Anon);
    State.counters["book_MiB"] = median(t.Book);
    State.counters["rss_MiB"] = median(t.Rss);
    State.counters["minor_faults"] = median(t.Faults);
    State.counters["system_ms"] = median(t.System);
    State.counters["floor_rows"] = double(t.FloorRows);
    State.counters["sqlite_defaults"] = SqliteDefaultsInUse() ? 1 : 0;
    if (auto *report = dynamic_cast<reports::TReportFormFm *>(opened.page))
        State.counters["preview_pages"] = report->ReportView->pageCount();
    if (C.Counters && opened.page)
        C.Counters(State, opened.page);
    State.counters["transactions"] = Transactions;
}

// The page's preview shows a page.
inline bool previewShown(TChildForm *Page)
{
    auto *report = dynamic_cast<reports::TReportFormFm *>(Page);
    return report && report->HasData() && report->ReportView->pageCount() > 0;
}

// What one benchmark of a report page measures: the page (its class name; Make gives the model of
// its options over a period, made as the controller's factory makes it), optionally its own query
// through the data layer over the same period (query_ms), and the bare statement of the same rows
// (floor_ms, with ?1 and ?2 the period's first and last day).
struct PageCase
{
    QString Name;
    std::function<reports::TReportFormFm *(Period)> Make;
    std::function<qint64(double Begin, double End)> Query;
    QString Floor;
    std::function<bool(TChildForm *)> Done = previewShown;
    std::function<void(benchmark::State &, TChildForm *)> Counters = {};
};

// A report page case over P: its options stored as the page stores them (nothing for Default).
inline ControllerCase reportCase(const PageCase &C, Period P)
{
    ControllerCase c;
    c.Name = C.Name;
    if (P != Period::Default)
        c.Store = [Make = C.Make, P] {
            const std::unique_ptr<reports::TReportFormFm> model(Make(P));
            model->ReportSet->SaveToIni();
        };
    c.Floor = [Sql = C.Floor](BareBook &Bare, double Begin, double End) { return Bare.run(Sql, Begin, End); };
    c.Query = C.Query;
    c.Done = C.Done;
    c.Counters = C.Counters;
    return c;
}

inline void runPageCold(benchmark::State &State, const PageCase &C, Period P, MainWindowBook &Main, int Transactions)
{
    runThroughController(State, Main, reportCase(C, P), true, Transactions);
}

inline void runPageWarm(benchmark::State &State, const PageCase &C, Period P, MainWindowBook &Main, int Transactions)
{
    runThroughController(State, Main, reportCase(C, P), false, Transactions);
}

} // namespace reportbench

// Function(benchmark::State &, reportbench::Period) registered three times, as Function/Year,
// Function/All and Function/Default, timed by the function itself, N iterations each (see iterations).
#define REPORT_PERIOD_BENCHMARKS(Function, N)                                                                          \
    BENCHMARK_CAPTURE(Function, Year, reportbench::Period::Year)                                                       \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(reportbench::iterations(N));                                                                      \
    BENCHMARK_CAPTURE(Function, All, reportbench::Period::All)                                                         \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(reportbench::iterations(N));                                                                      \
    BENCHMARK_CAPTURE(Function, Default, reportbench::Period::Default)                                                 \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(reportbench::iterations(N));
