// The plan list and the reminder list on the generated book (BenchBook.h) with 2,000 plans (one in
// twenty due) and 3,000 notes: the plan list to its first screen (its rows read, sorted and shown)
// and the reminder panel refreshed. The same rows read by one bare statement of its own are timed
// as the floor.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000 transactions).
#include "PlanList.h"
#include "RemindListFmUnt.h"

#include "ThemeUI.h"

#include "DBAccess.h"
#include "JetConnection.h"
#include "Reminder.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }
constexpr int Plans = 2000;
constexpr int Notes = 3000;

struct Setup
{
    QTemporaryDir root;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchBook> book;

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
        static char name[] = "bench_planlist";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        book = std::make_unique<BenchBook>(QStringLiteral("Bench.ls4"));
        FillGeneratedBook(book->file, Transactions());
        book->open();
        // Plans of every kind of repeat over the last years, some finished or stopped, and notes.
        auto *db = book->connection.GetConnection();
        db->executeNative(QStringLiteral("BEGIN"));
        const QDate today = QDate::currentDate();
        // One plan in twenty has fallen due (the others start later); every fifth is one-off, one
        // in eleven finished, one in thirteen stopped.
        const int todaySerial = int(QDate(1899, 12, 30).daysTo(today));
        for (int i = 0; i < Plans; ++i) {
            const int begin = i % 20 == 0 ? todaySerial - (i % 400) : todaySerial + 5 + (i % 700);
            db->executeNative(QStringLiteral("INSERT INTO TBSchedule (AcctID, Describe, BeginDate, Cyc, Frequency, Type, RepeatTimes, "
                                             "AheadDays, PlanTransId, AutoExecute, ExcutedTimes, EndFlag) VALUES "
                                             "(0, '计划%1', %2, %3, %4, 2, %5, 3, 0, 0, %6, %7)")
                                  .arg(i)
                                  .arg(begin)
                                  .arg(i % 5)
                                  .arg(1 + i % 3)
                                  .arg(i % 5 == 0 ? 1 : 9999)
                                  .arg(i % 11 == 0 ? 1 : 0)
                                  .arg(i % 13 == 0 ? -1 : 0));
        }
        for (int i = 0; i < Notes; ++i)
            db->executeNative(QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('日记%1 今天买了菜', %2)")
                                  .arg(i)
                                  .arg(QDate(1899, 12, 30).daysTo(today.addDays(-i))));
        db->executeNative(QStringLiteral("COMMIT"));
        CreateThemeHolder();
        InstallReminderLinks();
        BookReminder = new TReminder;
    }
};

Setup &setup()
{
    static Setup *s = new Setup; // never destroyed: the process ends first
    return *s;
}

void BM_PlanListQuery(benchmark::State &state)
{
    setup();
    BareBook bare(setup().book->file);
    for (auto _ : state) {
        // The plans and the notes the list shows, in one bare statement.
        benchmark::DoNotOptimize(bare.read("SELECT ID, AcctID, Type, Describe, BeginDate FROM TBSchedule WHERE Type>1 "
                                           "UNION ALL SELECT ID, 0, 1, Content, TheDate FROM TBDiary"));
    }
}
BENCHMARK(BM_PlanListQuery)->Unit(benchmark::kMillisecond);

void BM_PlanListFirstScreen(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        TPlanListFm page;
        page.resize(1000, 700);
        page.RefreshData();
        page.show();
        QApplication::processEvents();
        const auto to = std::chrono::steady_clock::now();
        if (page.Rows().size() != size_t(Plans + Notes)) {
            state.SkipWithError("not every row was listed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(to - from).count());
    }
}
BENCHMARK(BM_PlanListFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_RemindList(benchmark::State &state)
{
    setup();
    TRemindListFm panel;
    panel.resize(600, 400);
    panel.show();
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        panel.RefreshData();
        QApplication::processEvents();
        const auto to = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(to - from).count());
    }
    state.counters["rows"] = panel.RemindTreeList->topLevelItemCount();
}
BENCHMARK(BM_RemindList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The engine's part of the reminder panel: its lists rebuilt.
void BM_RemindEngine(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        BookReminder->SetForceRefresh(true);
        benchmark::DoNotOptimize(BookReminder->GetDuePlans().size());
        benchmark::DoNotOptimize(BookReminder->GetReminds().size());
        benchmark::DoNotOptimize(BookReminder->GetTodayExecutedPlans().size());
        BookReminder->SetForceRefresh(false);
    }
}
BENCHMARK(BM_RemindEngine)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
