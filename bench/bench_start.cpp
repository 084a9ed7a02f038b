// The program's own start, from the process start to the home page painted, one child process per
// iteration, on a generated book that the installation opened last (/Large: LargeBookFile, incomes,
// expenses and transfers; /Holdings and /Invest: DealBookFile, stock deals beside household goods or
// currency exchanges, whose holdings the home page values); against its floor in the same run: a
// child process that starts the same libraries and the application, sums every statement line per
// account and object through the C API (what the open's balance load reads), runs the home page's
// month select bare and paints a window. Beside it, list_ms: from the process start to the home
// page's account list (an HTML page) shown in its view; start_max_ms: the slowest start of the run;
// and what the start child had used when its home page was painted, all its threads together
// (system_ms, user_ms, peak_MiB, minor_faults; floor_system_ms the floor child's system time).
// LARKSPEND_BENCH_SQLITE_DEFAULTS=1 runs both children on SQLite's own default cache and without
// memory-mapped reads (BenchBook.h), for the comparison with the program's settings.
//
// The child is this executable run again ("--start-child" or "--floor-child"): it runs every step
// the program's main runs (the same hooks and installs, RunStartup, the crash record, the main window
// shown, the update checks, the message loop; the news service asked on a closed local port, the
// update checks switched off in the settings, so that nothing leaves the machine) and writes the
// monotonic time at which the home page's first paint ended, then that at which its account list
// was loaded; the parent takes the time before it starts the child. Between iterations the parent
// removes the mark of an unfinished page check and the shadow copy's work file that a child ended
// early leaves, as a previous session that ran to its end would. LARKSPEND_BENCH_START_WRAPPER runs
// the children under a profiler (bench/callgrind_cases.sh).
//
// The installation is laid out as the program's: its Html folder (the account list's template
// among them) is copied from the build's installation (the targets larkspend_pages and
// larkspend_homelist, built by default).
//
// AfterExit: each start follows a session in which the user saved an expense and then closed the
// window, the exit compacting the book, as every exit does (BM_Start_AfterExit); the other cases start after a
// session that was ended from outside, the book as that session's open left it.
//
// LARKSPEND_BENCH_START_IDLE: the start child goes on once its account list is shown, watched by
// the parent until it and the processes below it (the web engine's helpers) come to rest (a second
// under 20 ms of CPU time); idle_ms is the time to the beginning of that second, rss_MiB the
// program's memory at the end of the rest's window (below; rss_anon_MiB its own part, without the
// pages of the files it maps, the book's among them), helpers and helpers_MiB the helper
// processes and their memory, shadow_cpu_ms the processor time of the start's shadow copy (printed
// beside the time to the rest). LARKSPEND_BENCH_START_NAVLIST: the side bar shows its
// list of pages instead of its tabs (by default, as a fresh settings file has it, the tabs with the
// account page); neither shows a web page. LARKSPEND_BENCH_START_CLICKED: the user has clicked the
// two toolbar buttons that blink until clicked, whose timer otherwise wakes the program every 500 ms.
//
// RestOnDesktop: the start on a real X server (Xvfb with a window manager, as a user's desktop has;
// tests/common/XDesktop.h), the two blinking buttons clicked, watched to its rest as with
// LARKSPEND_BENCH_START_IDLE: rss_MiB and pss_MiB are the memory a user's start holds before any web
// page is shown (offscreen no graphics context can be made, so only here does the start's OpenGL
// show), web_libs the number of the web engine's libraries it has mapped then (none: the engine is
// loaded with the first web page), rest_cpu_ms_per_s the CPU time it and its helpers use a second at
// rest and wakeups_per_s how often its main thread wakes a second then, while the reminder panel
// blinks (blinking 1: the book has reminders due, as the generated books have) or not. The rest
// begins with the first second under 20 ms of CPU time, and is measured over
// LARKSPEND_BENCH_REST_SECONDS (default 10); the libraries are named on stderr.
//
// LARKSPEND_BENCH_LARGE sets the book's transactions (default 100000; the 1,000,000 books are made
// once into the build tree and reused).
#include "About.h"
#include "AccountSetup.h"
#include "Book.h"
#include "BrowserEngine.h"
#include "ExchangeInstall.h"
#include "GlobalVar.h"
#include "MarketData.h"
#include "QtChinese.h"
#include "PeriodPresets.h"
#include "ReportForm.h"
#include "ReportPages.h"
#include "ReportSet.h"
#include "RptIncExp.h"
#include "UpdatePluginDlg.h"
#include "UpgradeCheck.h"
#include "ChildFormUnt.h"
#include "FinanceCenter.h"
#include "HtmlViewer.h"
#include "HomeCharts.h"
#include "IncExpCapionDlg.h"
#include "LsApplication.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "MessageBoxUi.h"
#include "NewsFeed.h"
#include "Planning.h"
#include "PlanningEntries.h"
#include "RegisterDialogs.h"
#include "SettingUT.h"
#include "SettingsDialogs.h"
#include "ShellDialogs.h"
#include "Startup.h"
#include "TransDlg.h"
#include "IncExpDlg.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "TransType.h"
#include "UAcctGuideMain.h"
#include "WasteBook.h"

#include "SettingUT.h"

#include "BenchBook.h"
#include "XDesktop.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QStandardPaths>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrintPreviewWidget>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Written once the paint that ended is over: the time, then what the process had used up to then
// (its system and user time in microseconds, its peak memory in kB and its minor page faults).
void reportPainted()
{
    const qint64 now = nowNs();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("painted %lld\nusage %lld %lld %ld %ld\n", static_cast<long long>(now),
                static_cast<long long>(usage.ru_stime.tv_sec) * 1000000 + usage.ru_stime.tv_usec,
                static_cast<long long>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec, usage.ru_maxrss,
                usage.ru_minflt);
    std::fflush(stdout);
}


// After the first paint of a widget that Ready accepts (the paint itself is left to finish first),
// reports it and runs Then.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<bool(QWidget *)> Ready, std::function<void()> Then = [] { std::_Exit(0); })
        : m_ready(std::move(Ready)), m_then(std::move(Then))
    {
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && watched->isWidgetType() && !m_done && m_ready(static_cast<QWidget *>(watched))) {
            m_done = true;
            QTimer::singleShot(0, [this] {
                reportPainted();
                m_then();
            });
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> m_ready;
    std::function<void()> m_then;
    bool m_done = false;
};

// --- the children ----------------------------------------------------------------------------------

// LARKSPEND_BENCH_START_WAKERS: for ten seconds of the rest, what the timer and posted events that
// reach the program's objects are, by event and receiver, written on stderr (the count costs CPU
// time itself: a run that measures leaves it off).
void watchWakers()
{
    struct Count : QObject
    {
        QHash<QString, int> seen;
        bool eventFilter(QObject *Watched, QEvent *Event) override
        {
            const QEvent::Type type = Event->type();
            if (type == QEvent::Timer || type == QEvent::MetaCall || type == QEvent::UpdateRequest
                || type == QEvent::LayoutRequest || type == QEvent::Paint || type == QEvent::Expose)
                ++seen[QStringLiteral("%1 %2 %3")
                           .arg(int(type))
                           .arg(QString::fromLatin1(Watched->metaObject()->className()), Watched->objectName())];
            return false;
        }
    };
    auto *count = new Count;
    qApp->installEventFilter(count);
    QTimer::singleShot(10000, [count] {
        qApp->removeEventFilter(count);
        for (auto it = count->seen.constBegin(); it != count->seen.constEnd(); ++it)
            std::fprintf(stderr, "waker: %d x event %s\n", it.value(), qPrintable(it.key()));
        delete count;
    });
}

// A process's parent, CPU time (clock ticks) and resident memory (kB) from /proc; false when gone.
struct ProcStat
{
    qint64 parent = 0, ticks = 0, rssKb = 0;
    QByteArray name;
};
bool readProc(qint64 Pid, ProcStat &Stat)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
    if (rest.size() < 22)
        return false;
    Stat.name = stat.mid(open + 1, close - open - 1);
    Stat.parent = rest.at(1).toLongLong();
    Stat.ticks = rest.at(11).toLongLong() + rest.at(12).toLongLong();
    Stat.rssKb = rest.at(21).toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024);
    return true;
}

// The process Pid and every process below it: their CPU time, Pid's memory, the others' memory
// and how many there are.
struct TreeStat
{
    qint64 ticks = 0, ownKb = 0, helpersKb = 0;
    int helpers = 0;
    std::vector<qint64> below; // the processes below Pid
};
TreeStat treeStat(qint64 Pid)
{
    std::unordered_map<qint64, ProcStat> all;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        ProcStat stat;
        if (number && readProc(pid, stat))
            all.emplace(pid, stat);
    }
    TreeStat tree;
    std::vector<qint64> below{Pid};
    for (size_t i = 0; i < below.size(); ++i) {
        const ProcStat &stat = all[below[i]];
        tree.ticks += stat.ticks;
        (i == 0 ? tree.ownKb : tree.helpersKb) += stat.rssKb;
        for (const auto &[pid, other] : all)
            if (other.parent == below[i])
                below.push_back(pid);
    }
    tree.helpers = int(below.size()) - 1;
    tree.below.assign(below.begin() + 1, below.end());
    return tree;
}

// The CPU time, in nanoseconds, that every thread of Pid has used (0 when it is gone).
qint64 processCpuNs(qint64 Pid)
{
    qint64 ns = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(Pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toLongLong();
    }
    return ns;
}

// The CPU time of Pid and every process below it.
qint64 treeCpuNs(qint64 Pid, const std::vector<qint64> &Below)
{
    qint64 ns = processCpuNs(Pid);
    for (qint64 pid : Below)
        ns += processCpuNs(pid);
    return ns;
}

// How often the thread Tid of Pid has gone to sleep and been woken (its context switches).
qint64 threadSwitches(qint64 Pid, qint64 Tid)
{
    QFile f(QStringLiteral("/proc/%1/task/%2/status").arg(Pid).arg(Tid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 n = 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            n += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return n;
}

// The proportional set size of Pid in kB (its share of what it maps with others), from smaps_rollup.
qint64 pssKb(qint64 Pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(Pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The web engine's libraries (and the program's web library) that Pid has mapped, by file name.
QStringList mappedWebLibraries(qint64 Pid)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(Pid));
    QStringList found;
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString name = QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName();
        if ((name.contains(QLatin1String("WebEngine")) || name.startsWith(QLatin1String("libWebBrowserEx")))
            && !found.contains(name))
            found << name;
    }
    return found;
}

// As the program's main: the build tree is laid out as an installation and nothing installs it, so
// the first start records its own installation folder.
void RecordInstallFolder()
{
    TLsRegistry registry;
    if (registry.OpenProductKey(win::RootKey::LocalMachine, true) && !registry.ValueExists(QStringLiteral("InstallDir")))
        registry.WriteString(QStringLiteral("InstallDir"), TSettings::ExecutableInstallDir());
}

// Runs the event loop for Ms milliseconds.
void settle(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// "memory <step> <peak> <rss> <file> <anon> <book mapped> <book mapped resident>", in MiB.
void printMemory(const char *Step, const QString &Book)
{
    const ProcessMemory m = MemoryOf(Book);
    std::printf("memory %s %.1f %.1f %.1f %.1f %.1f %.1f\n", Step, m.PeakMiB, m.RssMiB, m.FileMiB, m.AnonMiB, m.MappedMiB,
                m.MappedRssMiB);
    std::fflush(stdout);
}

// LARKSPEND_BENCH_START_WALK: once the home page's list is shown, the start's shadow copy is waited
// for and the program's memory written ("start"), the register of account 1 (the book's largest) is
// opened ("register"), then the summed daily report over "所有" ("report", after "report_ms <ms>":
// from its opening through the controller to its preview painted), after a second at rest ("rest")
// and once the allocator has given back what it held of freed memory ("trimmed"); then the child
// ends.
void walkAfterStart(TMainForm &Window)
{
    TMainCtrl *ctrl = Window.Ctrl();
    const QString book = ctrl->Book()->FileName;
    ctrl->Book()->FinishShadowCopy(false);
    settle(1000);
    printMemory("start", book);
    ctrl->ShowForm(QStringLiteral("TCashRegisterFm"), 1, false, 0);
    if (ctrl->CurrentPage)
        ctrl->CurrentPage->repaint();
    settle(1000);
    printMemory("register", book);
    {
        // The options stored as the page stores them: summed ("不列明细"), over "所有".
        const std::unique_ptr<reports::TRptIncExpFm> model(reports::NewReportPage<reports::TRptIncExpFm>());
        TReportSet &set = *model->ReportSet;
        set.ListDetail = false;
        set.Showdescribe = true;
        set.ListCategory = 1;
        set.DateSectIndex = reports::PeriodAll;
        TDateTime begin = 0, end = 0;
        GetPeriodDates(reports::PeriodAll, begin, end);
        set.SetBeginDate(begin);
        set.SetEndDate(end);
        set.SaveToIni();
    }
    const qint64 from = nowNs();
    ctrl->ShowForm(QStringLiteral("TRptIncExpFm"), 0, false, 0);
    auto *report = dynamic_cast<reports::TReportFormFm *>(ctrl->CurrentPage.data());
    if (report)
        report->repaint();
    QApplication::processEvents();
    const bool shown = report && report->HasData() && report->ReportView->pageCount() > 0;
    std::printf("report_ms %.1f %d\n", double(nowNs() - from) * 1e-6, shown ? 1 : 0);
    printMemory("report", book);
    settle(1000);
    printMemory("rest", book);
    // What of its own memory the program still uses: the freed memory the allocator holds returned.
    malloc_trim(0);
    printMemory("trimmed", book);
    std::_Exit(0);
}

int startChild(int argc, char **argv, const QString &install)
{
    // What the program's main does (Source/apps/Larkspend4/main.cpp), step by step, with the
    // installation given; the news and the update checks ask a closed port on this machine, so that
    // their requests are made and fail at once without leaving it.
    browserengine::Prepare();
    browserengine::DeferSharedContext();
    int appArgc = 1;
    TLsApplication app(appArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspend4"));
    InitGlobalVars();
    struct GlobalsEnd
    {
        ~GlobalsEnd() { FinalizeGlobalVars(); }
    } globalsEnd;
    InstallQtChinese();
    InstallMessageBoxUi();
    TAcctGuideMain::InstallIntoController();
    InstallAccountSetup();
    TTransDlgFm::InstallIntoController();
    RegisterRegisterDialogs();
    registers::RegisterWasteBookPage();
    InstallCenterChartHooks();
    InstallReportPages();
    InstallPlanningQuickFuncs();
    RecordInstallFolder();
    TNewsFeed::ServiceAddress() = QStringLiteral("http://127.0.0.1:9/getNews.aspx");

    TStartOptions options;
    options.DefaultInstallDir = install;
    options.Locale = QLocale(QLocale::Chinese, QLocale::China); // the users the program is made for
    InstallStartThemeHooks(options.Hooks);
    TStartState state = RunStartup(options);
    if (state.Result != TStartResult::Run)
        return 2;
    InstallShellDialogs();
    InstallExchange();
    InstallPlanning();
    InstallMarketData();
    InstallIncExpCaptionCommands();
    const QString crashRecord =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash-record.txt");
    QDir().mkpath(QFileInfo(crashRecord).absolutePath());
    InstallHelpAboutAndCrash(crashRecord);
    ShowPendingCrashReport(crashRecord);

    TMainForm window;
    InstallPlanningResidentPages(window.Ctrl(), &window);
    window.RegisterWindowClass();
    QTimer::singleShot(0, &window, [] {
        TUpdateChecks checks;
        checks.CheckUpgrade = StartSilentUpgradeCheck;
        checks.CheckPlugins = StartPluginUpdateCheck;
        if (Settings)
            RunUpdateChecks(*Settings, checks);
    });
    // The home page painted: the first paint inside the page once the controller shows it; then
    // its account list loaded in the page's browser.
    QTimer listWatch;
    listWatch.setInterval(2);
    QObject::connect(&listWatch, &QTimer::timeout, [&window, &listWatch] {
        TChildForm *current = window.Ctrl() ? window.Ctrl()->CurrentPage.data() : nullptr;
        auto *page = dynamic_cast<TFinanceCenterFm *>(current);
        if (page && page->Web && QFileInfo(page->Web->CurrentFile()).fileName() == QLatin1String("HomeList.htm")) {
            std::printf("listed %lld\n", static_cast<long long>(nowNs()));
            std::fflush(stdout);
            if (qEnvironmentVariableIsSet("LARKSPEND_BENCH_START_WALK")) {
                listWatch.stop();
                QTimer::singleShot(0, &window, [&window] { walkAfterStart(window); });
                return;
            }
            if (qEnvironmentVariableIsSet("LARKSPEND_BENCH_START_EXIT")) {
                // The session ends as the user ends it: once its shadow copy is made, an expense
                // typed into the entry dialog and saved, then the window closed, the exit doing
                // with the book what the settings say.
                listWatch.stop();
                QTimer::singleShot(0, &window, [&window] {
                    window.Ctrl()->Book()->FinishShadowCopy(false);
                    QTimer::singleShot(0, [] {
                        auto *dialog = qobject_cast<TIncExpDlgFm *>(QApplication::activeModalWidget());
                        if (!dialog)
                            return;
                        dialog->SelCategory()->SetKey(111); // an expense category of the template
                        dialog->edAmount()->setText(QStringLiteral("20"));
                        dialog->findChild<QPushButton *>(QStringLiteral("btnSaveExit"))->click();
                        if (dialog->isVisible())
                            dialog->reject();
                    });
                    TTransDlgFm::NewTransaction(TTT_Exp, 1, 0, 0); // the cash account
                    std::printf("closing %lld\n", static_cast<long long>(nowNs()));
                    std::fflush(stdout);
                    if (window.close())
                        QCoreApplication::quit();
                });
                return;
            }
            if (!qEnvironmentVariableIsSet("LARKSPEND_BENCH_START_IDLE"))
                std::_Exit(0);
            listWatch.stop(); // the parent watches it come to rest and ends it
            // Whether the reminder panel blinks, once the idle check after the page has run.
            QTimer::singleShot(1000, &window, [&window] {
                std::printf("blinking %d\n", window.RemindBlinking() ? 1 : 0);
                std::fflush(stdout);
            });
            if (qEnvironmentVariableIsSet("LARKSPEND_BENCH_START_WAKERS"))
                QTimer::singleShot(3000, &window, [] { watchWakers(); });
            // The processor time of the start's shadow copy, once it has ended.
            auto *copyWatch = new QTimer(&window);
            copyWatch->setInterval(100);
            QObject::connect(copyWatch, &QTimer::timeout, copyWatch, [&window, copyWatch] {
                TBook *book = window.Ctrl() ? window.Ctrl()->Book() : nullptr;
                const double cpu = book ? book->ShadowCopyCpuSeconds() : 0;
                if (cpu < 0)
                    return;
                std::printf("shadow_cpu_ms %.1f\n", cpu * 1e3);
                std::fflush(stdout);
                copyWatch->stop();
            });
            copyWatch->start();
        }
    });
    PaintWatch watch(
        [&window](QWidget *w) {
            TChildForm *page = window.Ctrl() ? window.Ctrl()->CurrentPage : nullptr;
            return page && page->ClassName() == QLatin1String("TFinanceCenterFm") && page->isVisible()
                   && (w == page || page->isAncestorOf(w));
        },
        [&listWatch] {
            if (qEnvironmentVariableIsSet("LARKSPEND_BENCH_PAINT_ONLY"))
                std::_Exit(0);
            listWatch.start();
        });
    app.installEventFilter(&watch);
    window.Ctrl()->StartPage = state.StartPage;
    // A child that never reaches its home page says where it stands before the parent gives up.
    QTimer::singleShot(qEnvironmentVariableIntValue("LARKSPEND_BENCH_CHILD_SECONDS") > 0
                           ? qEnvironmentVariableIntValue("LARKSPEND_BENCH_CHILD_SECONDS") * 1000 - 2000
                           : 100000,
                       [&window] {
                           TChildForm *page = window.Ctrl() ? window.Ctrl()->CurrentPage : nullptr;
                           std::fprintf(stderr, "start child: page %s, book %s\n",
                                        page ? qPrintable(page->ClassName()) : "none",
                                        window.Ctrl() && window.Ctrl()->Book()->IsOpen() ? "open" : "closed");
                           for (QWidget *w : QApplication::topLevelWidgets())
                               if (w->isVisible())
                                   std::fprintf(stderr, "  window %s %s\n", w->metaObject()->className(),
                                                qPrintable(w->windowTitle()));
                       });
    window.show();
    (void)argc;
    return QApplication::exec();
}

int floorChild(int argc, char **argv, const QString &book)
{
    int appArgc = 1;
    QApplication app(appArgc, argv);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return 3;
    // The balance load's true scan.
    std::unordered_map<qint64, double> sums;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT AcctID, TransObjectID, Amount FROM TBStatement", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        sums[sqlite3_column_int64(stmt, 0) << 32 | sqlite3_column_int64(stmt, 1)] += sqlite3_column_double(stmt, 2);
    sqlite3_finalize(stmt);
    // The home page's month: this month's lines by category.
    const QDate today = QDate::currentDate();
    const double first = double(QDate(1899, 12, 30).daysTo(QDate(today.year(), today.month(), 1)));
    sqlite3_prepare_v2(db,
                       "SELECT CategoryID, Amount FROM TBStatement WHERE AcctID=-1 AND TransDate>=?1",
                       -1, &stmt, nullptr);
    sqlite3_bind_double(stmt, 1, first);
    double month = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        month += sqlite3_column_double(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sums);
    benchmark::DoNotOptimize(month);

    QWidget window;
    window.resize(1000, 700);
    PaintWatch watch([&window](QWidget *w) { return w == &window; });
    app.installEventFilter(&watch);
    window.show();
    (void)argc;
    return QApplication::exec();
}

// --- the parent -------------------------------------------------------------------------------------

// The user of the user folders of the environment has started the program on Install twice before,
// with Book as the book last used, no open pages kept and no update checks; Clicked: the two blinking
// buttons clicked. Also "--prepare-user <install> <book> [clicked]", for the real program started by
// hand on the same book (its news service is then a closed port of this machine).
void prepareUser(const QString &Install, const QString &Book, bool Clicked)
{
    // Two starts before: the one measured is neither the first run nor the second.
    for (int i = 0; i < 2; ++i) {
        TSettings settings(false, Install);
        settings.SetDefaultDB(Book);
        settings.SetKeepOpenWindows(false);
        settings.SetAutoUpgrade(false); // the update checks run and find nothing to ask
        settings.SetAutoCheckPluginUpdateInfo(false);
        if (qEnvironmentVariableIsSet("LARKSPEND_BENCH_START_NAVLIST"))
            settings.SetNavBarStyle(0);
        if (Clicked || qEnvironmentVariableIsSet("LARKSPEND_BENCH_START_CLICKED")) {
            settings.IniFile()->WriteBool(QStringLiteral("MainTBDiagnose"), QStringLiteral("BtnDown"), false);
            settings.IniFile()->WriteBool(QStringLiteral("MainTBSerchDia"), QStringLiteral("BtnDown"), false);
        }
    }
}

int prepareUserCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    prepareUser(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), argc >= 5);
    TSettings settings(false, QString::fromLocal8Bit(argv[2]));
    settings.IniFile()->WriteString(QStringLiteral("Larkspend"), QStringLiteral("ServiceURL"), QStringLiteral("https://127.0.0.1:9"));
    return 0;
}

// The generated books a start opens: the large book of incomes, expenses and transfers, the holdings
// book of stock deals and household goods, or the investment book of stock deals and currency
// exchanges (the home page values the holdings of both).
enum class StartBook { Large, Holdings, Invest };

struct Installation
{
    QTemporaryDir root;
    QString install, book, mark;
    StartBook kind;

    // Clicked: the two blinking buttons clicked before (as LARKSPEND_BENCH_START_CLICKED).
    explicit Installation(StartBook Kind = StartBook::Large, bool Clicked = false) : kind(Kind)
    {
        if (!root.isValid())
            throw std::runtime_error("cannot make a temporary folder");
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
            const QString folder = root.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, QFile::encodeName(folder));
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        install = root.filePath(QStringLiteral("install"));
        QDir().mkpath(install + QStringLiteral("/Program"));
        QDir().mkpath(install + QStringLiteral("/Data"));
        QDir().mkpath(root.filePath(QStringLiteral("books")));
        copy(QStringLiteral(LARKSPEND_PROGRAM_DIR "/ls.mdw"), install + QStringLiteral("/Program/ls.mdw"));
        copy(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), install + QStringLiteral("/Data/blank4"));
        copy(QStringLiteral(LARKSPEND_DATA_DIR "/lslink.mdb"), install + QStringLiteral("/Data/lslink.mdb"));
        copyFolder(QStringLiteral(LARKSPEND_PROGRAM_DIR "/../Html"), install + QStringLiteral("/Html"));
        if (!QFileInfo::exists(install + QStringLiteral("/Html/NavPanel/HomeList.dat")))
            throw std::runtime_error("the installation's Html folder has no account list template (build larkspend_homelist)");
        useBook(QStringLiteral("Bench"));
        prepareUser(install, book, Clicked);
    }
    // A copy of the large book under Name, never opened: no shadow copy, no check mark, nothing of
    // an earlier open beside it (a copy of the same name before goes with all it left). The copy
    // is on the disk before it is used: the flush of a copy the benchmark itself just wrote is no
    // part of what the user waits for.
    void useBook(const QString &Name)
    {
        const QDir books(root.filePath(QStringLiteral("books")));
        for (const QString &name : books.entryList({Name + QStringLiteral(".ls4*"), QStringLiteral("~$") + Name + QLatin1Char('*')},
                                                   QDir::Files | QDir::Hidden))
            QFile::remove(books.filePath(name));
        book = books.filePath(Name + QStringLiteral(".ls4"));
        copy(kind == StartBook::Large      ? LargeBookFile(Transactions())
             : kind == StartBook::Holdings ? DealBookFile(DealBook::Holdings, Transactions())
                                           : DealBookFile(DealBook::Invest, Transactions()),
             book);
        syncFile(book);
        mark = books.filePath(QStringLiteral("~$") + Name + QStringLiteral(".unchecked"));
        TSettings settings(false, install);
        settings.SetDefaultDB(book);
    }
    static void syncFile(const QString &File)
    {
        QFile f(File);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
            throw std::runtime_error("cannot flush " + File.toStdString());
    }
    static void copyFolder(const QString &From, const QString &To)
    {
        QDirIterator files(From, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString target = To + QLatin1Char('/') + QDir(From).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            copy(file, target);
        }
    }
    static void copy(const QString &From, const QString &To)
    {
        QFile::remove(To);
        if (!QFile::copy(From, To) || !QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("cannot copy " + From.toStdString());
    }
};

// Runs one child; the time from before its start to the end of its paint, in seconds (< 0: failed),
// and to its account list loaded into Listed (< 0 when it did not say).
struct ChildIdle
{
    double idle = -1; // seconds from the start to the last CPU time used before the rest
    double rssMiB = -1, pssMiB = -1, helpersMiB = -1;
    double anonMiB = -1; // of rssMiB, the process's own memory (not the files it maps)
    int helpers = -1;
    // Over the rest's window: the CPU time of the program and its helpers per second, and how often
    // its main thread woke per second.
    double restCpuMs = -1, wakeups = -1;
    QStringList webLibraries; // the web engine's libraries mapped at rest
    int blinking = -1;        // whether the reminder panel blinks (1) or not (0)
    double shadowCpuMs = -1;  // the processor time of the start's shadow copy
};

// A field of /proc/<Pid>/status in MiB (-1 when it cannot be read).
double statusOf(qint64 Pid, const QByteArray &Field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(Field.size()).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}
// What a child had used by its paint: system and user time (ms), peak memory (MiB), minor faults.
struct ChildUsage
{
    double systemMs = -1, userMs = -1, peakMiB = -1, minorFaults = -1;
};
// The rest: a second in which the program and its helpers used less CPU time than this; then its
// window of LARKSPEND_BENCH_REST_SECONDS (default 10) is measured.
constexpr qint64 RestCpuNs = 20000000;
double runChild(const char *mode, const Installation &in, double *Listed = nullptr, ChildIdle *Idle = nullptr,
                ChildUsage *Usage = nullptr, QByteArray *Output = nullptr)
{
    QFile::remove(in.mark);
    // The shadow copy's work file that a child ended early leaves: a session that ran to its end
    // takes it away when it cancels the copy.
    const QDir books = QFileInfo(in.book).absoluteDir();
    for (const QString &name : books.entryList({QStringLiteral("~$~$*.tmp*")}, QDir::Files | QDir::Hidden))
        QFile::remove(books.filePath(name));
    QProcess child;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QStringList arguments{QString::fromLatin1(mode), in.install, in.book};
    // A profiler that the children run under (its command and options, split at blanks; "{child}"
    // in them becomes "start" or "floor").
    const QString which = std::strcmp(mode, "--start-child") == 0 ? QStringLiteral("start") : QStringLiteral("floor");
    const QStringList wrapper = qEnvironmentVariable("LARKSPEND_BENCH_START_WRAPPER")
                                    .replace(QStringLiteral("{child}"), which)
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!wrapper.isEmpty()) {
        child.setProgram(wrapper.first());
        child.setArguments(wrapper.mid(1) + QStringList{self} + arguments);
    } else {
        child.setProgram(self);
        child.setArguments(arguments);
    }
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 from = nowNs();
    child.start();
    QByteArray out;
    if (Idle && child.waitForStarted(10000)) {
        // Once the child has shown its account list: it and the processes below it watched from
        // here (the watching costs the child nothing) until they use no CPU time for a second.
        QElapsedTimer limit;
        limit.start();
        while (!out.contains("listed ") && child.state() == QProcess::Running && limit.elapsed() < 120000) {
            child.waitForReadyRead(50);
            out += child.readAllStandardOutput();
        }
        // CPU time read every 50 ms; the rest begins at the end of the first second under RestCpuNs
        // (a blinking panel's few wake-ups a second may still use some).
        std::vector<std::pair<qint64, qint64>> samples; // (time, CPU time)
        qint64 restAt = -1;
        while (out.contains("listed ") && child.state() == QProcess::Running && limit.elapsed() < 120000) {
            QThread::msleep(50);
            out += child.readAllStandardOutput();
            const TreeStat tree = treeStat(child.processId());
            const qint64 now = nowNs();
            samples.emplace_back(now, treeCpuNs(child.processId(), tree.below));
            size_t second = samples.size() - 1;
            while (second > 0 && now - samples[second - 1].first <= 1000000000LL)
                --second;
            if (second > 0 && now - samples[second - 1].first >= 1000000000LL)
                --second;
            if (now - samples[second].first >= 1000000000LL && samples.back().second - samples[second].second < RestCpuNs) {
                restAt = now;
                Idle->idle = double(samples[second].first - from) * 1e-9;
                break;
            }
        }
        if (restAt > 0) {
            const qint64 pid = child.processId();
            const int seconds = qEnvironmentVariableIntValue("LARKSPEND_BENCH_REST_SECONDS") > 0
                                    ? qEnvironmentVariableIntValue("LARKSPEND_BENCH_REST_SECONDS")
                                    : 10;
            const TreeStat before = treeStat(pid);
            const qint64 cpuBefore = treeCpuNs(pid, before.below), switchesBefore = threadSwitches(pid, pid);
            const qint64 windowFrom = nowNs();
            QThread::msleep(seconds * 1000);
            const TreeStat tree = treeStat(pid);
            const double window = double(nowNs() - windowFrom) * 1e-9;
            Idle->restCpuMs = double(treeCpuNs(pid, tree.below) - cpuBefore) * 1e-6 / window;
            Idle->wakeups = double(threadSwitches(pid, pid) - switchesBefore) / window;
            Idle->rssMiB = double(tree.ownKb) / 1024;
            Idle->anonMiB = statusOf(pid, "RssAnon:");
            Idle->pssMiB = double(pssKb(pid)) / 1024;
            Idle->helpersMiB = double(tree.helpersKb) / 1024;
            Idle->helpers = tree.helpers;
            Idle->webLibraries = mappedWebLibraries(pid);
            std::fprintf(stderr, "at rest: %.1f MiB resident, %.1f MiB proportional, %.2f ms CPU/s, %.1f wake-ups/s, "
                                 "web libraries mapped: %s\n",
                         Idle->rssMiB, Idle->pssMiB, Idle->restCpuMs, Idle->wakeups,
                         Idle->webLibraries.isEmpty() ? "none" : qPrintable(Idle->webLibraries.join(QStringLiteral(", "))));
        }
        child.kill();
        child.waitForFinished(10000);
        out += child.readAllStandardOutput();
    } else if (!child.waitForStarted(10000) || !child.waitForFinished(qEnvironmentVariableIntValue("LARKSPEND_BENCH_CHILD_SECONDS") > 0 ? qEnvironmentVariableIntValue("LARKSPEND_BENCH_CHILD_SECONDS") * 1000 : 120000)) {
        std::fprintf(stderr, "%s: %s\n", mode, qPrintable(child.errorString()));
        child.kill();
        child.waitForFinished(5000);
        return -1;
    } else {
        out = child.readAllStandardOutput();
    }
    const auto timeOf = [&](const char *Word) {
        const qsizetype at = out.lastIndexOf(Word);
        if (at < 0)
            return -1.0;
        const qsizetype begin = at + qsizetype(std::strlen(Word));
        const qsizetype end = out.indexOf('\n', begin);
        return double(out.mid(begin, end < 0 ? -1 : end - begin).trimmed().toLongLong() - from) * 1e-9;
    };
    if (Listed)
        *Listed = timeOf("listed ");
    if (const qsizetype at = out.lastIndexOf("usage "); Usage && at >= 0) {
        const qsizetype end = out.indexOf('\n', at);
        const QList<QByteArray> fields = out.mid(at + 6, end < 0 ? -1 : end - at - 6).trimmed().split(' ');
        if (fields.size() == 4) {
            Usage->systemMs = fields[0].toDouble() / 1e3;
            Usage->userMs = fields[1].toDouble() / 1e3;
            Usage->peakMiB = fields[2].toDouble() / 1024;
            Usage->minorFaults = fields[3].toDouble();
        }
    }
    if (Idle && out.contains("blinking "))
        Idle->blinking = out.mid(out.lastIndexOf("blinking ") + 9, 1).toInt();
    if (const qsizetype at = out.lastIndexOf("shadow_cpu_ms "); Idle && at >= 0)
        Idle->shadowCpuMs = out.mid(at + 14, out.indexOf('\n', at) - at - 14).trimmed().toDouble();
    if (Output)
        *Output = out;
    return timeOf("painted ");
}

// Runs the floor and the start in each iteration (Before, when set, prepares the iteration's book
// first) and reports their medians.
void measureStarts(benchmark::State &state, Installation &in, const std::function<void()> &Before, bool ToIdle = false)
{
    std::vector<double> floor, start, list, idle, rss, pss, helpersRss, helpers, restCpu, wakeups, webLibraries, blinking, shadowCpu;
    std::vector<double> anon, system, user, peak, faults, floorSystem;
    const bool toIdle = ToIdle || qEnvironmentVariableIsSet("LARKSPEND_BENCH_START_IDLE");
    for (auto _ : state) {
        if (Before)
            Before();
        ChildUsage floorUsage, startUsage;
        const double f = runChild("--floor-child", in, nullptr, nullptr, &floorUsage);
        double l = -1;
        ChildIdle rest;
        const double s = runChild("--start-child", in, &l, toIdle ? &rest : nullptr, &startUsage);
        if (startUsage.systemMs >= 0) {
            system.push_back(startUsage.systemMs);
            user.push_back(startUsage.userMs);
            peak.push_back(startUsage.peakMiB);
            faults.push_back(startUsage.minorFaults);
        }
        if (floorUsage.systemMs >= 0)
            floorSystem.push_back(floorUsage.systemMs);
        if (toIdle && rest.idle > 0) {
            idle.push_back(rest.idle);
            rss.push_back(rest.rssMiB);
            if (rest.restCpuMs >= 0) {
                anon.push_back(rest.anonMiB);
                pss.push_back(rest.pssMiB);
                restCpu.push_back(rest.restCpuMs);
                wakeups.push_back(rest.wakeups);
                webLibraries.push_back(rest.webLibraries.size());
                blinking.push_back(rest.blinking);
            }
            helpersRss.push_back(rest.helpersMiB);
            helpers.push_back(rest.helpers);
            if (rest.shadowCpuMs >= 0)
                shadowCpu.push_back(rest.shadowCpuMs);
        }
        if (f < 0 || s < 0 || l < 0) {
            state.SkipWithError("a child did not paint its home page and its account list");
            break;
        }
        floor.push_back(f);
        start.push_back(s);
        list.push_back(l);
        state.SetIterationTime(s);
    }
    state.counters["floor_ms"] = median(floor) * 1e3;
    state.counters["start_ms"] = median(start) * 1e3;
    state.counters["list_ms"] = median(list) * 1e3;
    // The slowest start of the run: a first open must stay within its bound every time, not only in
    // the median.
    state.counters["start_max_ms"] = start.empty() ? 0 : *std::max_element(start.begin(), start.end()) * 1e3;
    // Up to the home page painted, all threads of the child (the open's parts and its shadow copy
    // included): system time, user time, peak memory and minor page faults; the floor's system time.
    if (!system.empty()) {
        state.counters["system_ms"] = median(system);
        state.counters["user_ms"] = median(user);
        state.counters["peak_MiB"] = median(peak);
        state.counters["minor_faults"] = median(faults);
    }
    if (!floorSystem.empty())
        state.counters["floor_system_ms"] = median(floorSystem);
    if (!idle.empty()) {
        state.counters["idle_ms"] = median(idle) * 1e3;
        state.counters["rss_MiB"] = median(rss);
        state.counters["helpers_MiB"] = median(helpersRss);
        if (!restCpu.empty()) {
            state.counters["rss_anon_MiB"] = median(anon);
            state.counters["pss_MiB"] = median(pss);
            state.counters["rest_cpu_ms_per_s"] = median(restCpu);
            state.counters["wakeups_per_s"] = median(wakeups);
            state.counters["web_libs"] = *std::max_element(webLibraries.begin(), webLibraries.end());
            state.counters["blinking"] = median(blinking);
        }
        state.counters["helpers"] = median(helpers);
        if (!shadowCpu.empty())
            state.counters["shadow_cpu_ms"] = median(shadowCpu);
        std::printf("start to idle %.0f ms, of it the shadow copy's processor time %.0f ms\n", median(idle) * 1e3,
                    shadowCpu.empty() ? -1.0 : median(shadowCpu));
        std::fflush(stdout);
    }
    state.counters["sqlite_defaults"] = SqliteDefaultsInUse() ? 1 : 0;
    state.counters["transactions"] = Transactions();
}

// The book opened before in this installation: its shadow copy made and checked.
void BM_Start_ProcessToHomePagePainted(benchmark::State &state, StartBook Book)
{
    Installation in(Book);
    runChild("--start-child", in); // the book's first open in this installation, not measured
    measureStarts(state, in, nullptr);
}

// The book's first open: each iteration starts on a new copy of the book that was never opened.
void BM_Start_FirstOpenToHomePagePainted(benchmark::State &state, StartBook Book)
{
    Installation in(Book);
    int copies = 0;
    measureStarts(state, in, [&] { in.useBook(QStringLiteral("First%1").arg(++copies % 2)); });
}

// The start after the session before it ended as a user ends it: an expense saved, the window closed, the exit
// compacting the book ("ExitKind" 1; a backup at the exit compacts it first too), each iteration
// after a session of its own (not measured). Measured to the rest (LARKSPEND_BENCH_START_IDLE);
// exit_ms: from the close of that session's window to the end of its process.
void BM_Start_AfterExit(benchmark::State &state, StartBook Book)
{
    Installation in(Book);
    {
        TSettings settings(false, in.install);
        settings.SetExitKind(1);
    }
    std::vector<double> exits;
    measureStarts(
        state, in,
        [&] {
            qputenv("LARKSPEND_BENCH_START_EXIT", "1");
            QByteArray out;
            const double ended = runChild("--start-child", in, nullptr, nullptr, nullptr, &out);
            const qint64 end = nowNs();
            qunsetenv("LARKSPEND_BENCH_START_EXIT");
            const qsizetype at = out.lastIndexOf("closing ");
            if (ended < 0 || at < 0)
                throw std::runtime_error("the session before the start did not end");
            exits.push_back(double(end - out.mid(at + 8, out.indexOf('\n', at) - at - 8).trimmed().toLongLong()) * 1e-6);
        },
        true);
    if (!exits.empty())
        state.counters["exit_ms"] = median(exits);
}

// The start on a desktop of its own, to its rest, the blinking buttons clicked; the book opened
// before in this installation.
void BM_Start_RestOnDesktop(benchmark::State &state, StartBook Book)
{
    testenv::XDesktop desktop;
    if (!desktop.ok()) {
        state.SkipWithError(qPrintable(desktop.error()));
        return;
    }
    Installation in(Book, true);
    // The children inherit the display; the offscreen cases after this one get their platform back.
    struct Environment
    {
        const char *name;
        QByteArray value = qgetenv(name);
        bool set = qEnvironmentVariableIsSet(name);
        ~Environment()
        {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    } display{"DISPLAY"}, idle{"LARKSPEND_BENCH_START_IDLE"};
    struct Offscreen
    {
        ~Offscreen() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    } offscreen;
    qputenv("DISPLAY", desktop.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("LARKSPEND_BENCH_START_IDLE");
    runChild("--start-child", in); // the book's first open in this installation, not measured
    qputenv("LARKSPEND_BENCH_START_IDLE", "1"); // the start child goes on to its rest
    measureStarts(state, in, nullptr, true);
}

// The start, the register and the report as a user runs them in one session (the start child with
// LARKSPEND_BENCH_START_WALK, see walkAfterStart), the book opened before in this installation: the
// process's memory after each step, in MiB, as a system monitor shows it. <step>_peak_MiB: the most
// the process held from its start to the end of the step (VmHWM); <step>_rss_MiB, _file_MiB,
// _anon_MiB: what it holds then, of that the pages of files it maps (the book's among them) and its
// own memory; <step>_book_MiB: of the book's pages, those resident through its maps then
// (book_mapped_MiB: the size of those maps after the report). report_ms: the summed daily report
// over "所有", from its opening to its preview painted.
void BM_Start_StartRegisterReportMemory(benchmark::State &state, StartBook Book)
{
    Installation in(Book);
    runChild("--start-child", in); // the book's first open in this installation, not measured
    const char *steps[] = {"start", "register", "report", "rest", "trimmed"};
    std::unordered_map<std::string, std::vector<double>> figures;
    qputenv("LARKSPEND_BENCH_START_WALK", "1");
    for (auto _ : state) {
        QByteArray out;
        double listed = -1;
        const double painted = runChild("--start-child", in, &listed, nullptr, nullptr, &out);
        bool complete = painted > 0;
        for (const char *step : steps) {
            const qsizetype at = out.indexOf(QByteArray("memory ") + step + ' ');
            const QList<QByteArray> f = out.mid(at, out.indexOf('\n', at) - at).split(' ');
            if (at < 0 || f.size() != 8) {
                complete = false;
                break;
            }
            const char *names[] = {"peak", "rss", "file", "anon", "mapped", "book"};
            for (int i = 0; i < 6; ++i)
                figures[std::string(step) + "_" + names[i] + "_MiB"].push_back(f[2 + i].toDouble());
        }
        const qsizetype report = out.indexOf("report_ms ");
        const QList<QByteArray> r = out.mid(report, out.indexOf('\n', report) - report).split(' ');
        if (!complete || report < 0 || r.value(2) != "1") {
            state.SkipWithError("the start child did not run the register and the report");
            break;
        }
        figures["report_ms"].push_back(r[1].toDouble());
        state.SetIterationTime(painted);
    }
    qunsetenv("LARKSPEND_BENCH_START_WALK");
    for (const auto &[name, values] : figures)
        if (name.find("_mapped_") == std::string::npos || name == "report_mapped_MiB")
            state.counters[name == "report_mapped_MiB" ? "book_mapped_MiB" : name] = median(values);
    state.counters["sqlite_defaults"] = SqliteDefaultsInUse() ? 1 : 0;
    state.counters["transactions"] = Transactions();
}

#define START_BENCHMARK(Function, Name, Book)                                                                         \
    BENCHMARK_CAPTURE(Function, Name, Book)                                                                            \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(benchSize("LARKSPEND_BENCH_START_RUNS", 7));
START_BENCHMARK(BM_Start_ProcessToHomePagePainted, Large, StartBook::Large)
START_BENCHMARK(BM_Start_FirstOpenToHomePagePainted, Large, StartBook::Large)
START_BENCHMARK(BM_Start_ProcessToHomePagePainted, Holdings, StartBook::Holdings)
START_BENCHMARK(BM_Start_FirstOpenToHomePagePainted, Holdings, StartBook::Holdings)
START_BENCHMARK(BM_Start_ProcessToHomePagePainted, Invest, StartBook::Invest)
START_BENCHMARK(BM_Start_FirstOpenToHomePagePainted, Invest, StartBook::Invest)
START_BENCHMARK(BM_Start_AfterExit, Large, StartBook::Large)
START_BENCHMARK(BM_Start_RestOnDesktop, Large, StartBook::Large)
START_BENCHMARK(BM_Start_StartRegisterReportMemory, Large, StartBook::Large)

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--start-child") == 0)
        return startChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "--floor-child") == 0)
        return floorChild(argc, argv, QString::fromLocal8Bit(argv[3]));
    if (argc >= 4 && std::strcmp(argv[1], "--prepare-user") == 0)
        return prepareUserCommand(argc, argv);
    QCoreApplication parent(argc, argv); // for the children's processes
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
