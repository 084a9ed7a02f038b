// The planning center on a large generated book (LargeBookFile, copied for the run) with one goal over
// all accounts: a new page shown offscreen and refreshed (budget, goal over every statement line,
// reminders), after the main window has opened the book; against its floor measured in the same
// iteration: the same rows read by one bare statement of its own.
//
// LARKSPEND_BENCH_LARGE sets the size of the book (default 100000 transactions; the 1,000,000 book
// is made once into the build tree and reused).
#include "MainUnit.h"
#include "PlanningCenter.h"
#include "ThemeUI.h"

#include "DBAccess.h"
#include "JetConnection.h"
#include "IniUnt.h"
#include "SettingUT.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_LARGE", 100000); }

void copyWritable(const QString &From, const QString &To)
{
    QFile::copy(From, To);
    QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner);
}

// The application and an installation whose last book is the generated one, opened by the main
// window; one savings goal over all accounts.
struct Setup
{
    QTemporaryDir root;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchBook> book;
    TMainForm *form = nullptr; // left to the end of the process, like the book and the application

    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = root.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, QFile::encodeName(folder));
        }
        static int argc = 1;
        static char name[] = "bench_planningcenter";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        const QString install = root.filePath(QStringLiteral("install"));
        QDir().mkpath(install + QStringLiteral("/Program"));
        QDir().mkpath(install + QStringLiteral("/Data"));
        copyWritable(QStringLiteral(LARKSPEND_PROGRAM_DIR "/ls.mdw"), install + QStringLiteral("/Program/ls.mdw"));
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), install + QStringLiteral("/Data/blank4"));
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/lslink.mdb"), install + QStringLiteral("/Data/lslink.mdb"));
        book = std::make_unique<BenchBook>(QStringLiteral("Bench.ls4"), BenchBook::MadeByCaller);
        if (!QFile::copy(LargeBookFile(Transactions()), book->file))
            throw std::runtime_error("cannot copy the generated book");
        QFile::setPermissions(book->file, QFile::ReadOwner | QFile::WriteOwner);
        {
            TSettings first(false, install);
            first.SetDefaultDB(book->file);
            first.SetKeepOpenWindows(false);
        }
        new TSettings(false, install); // the second start; the process-wide settings
        CreateThemeHolder();
        form = new TMainForm();
        std::atexit([] { std::_Exit(0); });
        form->show();
        QApplication::processEvents();
        form->StartTimerFired();
        QApplication::processEvents();
        TLsQuery q;
        q.ExecSQL(QStringLiteral("insert into TBGoalSetting (Name,BeginDate,EndDate,GoalValue,GoalType) "
                                 "values(\"储蓄\",#2020-01-01#,#2040-12-31#,1000000,0)"));
        q.ExecSQL(QStringLiteral("insert into TBGoalAcctRelation (GoalID,AcctID) select max(ID), 0 from TBGoalSetting"));
    }
};

Setup &setup()
{
    static Setup *s = new Setup; // never destroyed: see above
    return *s;
}

// The floor: the rows the goal values (every line of a visible account that is no non-saving
// policy, with its object's type) in one bare statement, every column read.
const char GoalFloorSQL[] =
    "SELECT e.AcctType, d.ObjectTypeID, c.TransDate, c.TransObjectID, c.Amount FROM TBStatement AS c "
    "JOIN TBStdTransObject AS d ON d.TransObjID=c.TransObjectID JOIN TBStdAcct AS e ON e.ID=c.AcctID "
    "LEFT JOIN TBInsure AS m ON m.AcctID=e.ID WHERE (m.AsSave IS NULL OR m.AsSave<>0) AND e.HideFlag=0 AND c.AcctID>0";

void BM_PlanningCenterRefresh(benchmark::State &state)
{
    setup();
    BareBook bare(CurrentConnection->GetConnection()->fileName());
    auto page = std::make_unique<TPlanningCenterFm>();
    page->resize(1000, 800);
    page->EnsureSetUp();
    page->show();
    std::vector<double> floorTimes, pageTimes;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare.read(GoalFloorSQL));
        floorTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        from = std::chrono::steady_clock::now();
        page->RefreshData();
        pageTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        if (page->Goals.size() != 1 || page->Goals.front()->Actual == 0) {
            state.SkipWithError("the goal was not valued");
            break;
        }
        state.SetIterationTime(pageTimes.back());
        QApplication::processEvents();
    }
    state.counters["floor_ms"] = median(floorTimes) * 1e3;
    state.counters["page_ms"] = median(pageTimes) * 1e3;
    state.counters["transactions"] = Transactions();
}
BENCHMARK(BM_PlanningCenterRefresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace
