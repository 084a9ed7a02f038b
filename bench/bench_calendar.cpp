// The financial calendar on the generated book (BenchBook.h) with 500 plans and a note a day: one
// month's cells refilled (notes, plan days and maturities). The month's notes and the plans read by
// bare statements of their own are timed as the floor.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000 transactions).
#include "FinancialCalendar.h"
#include "PlanningKit.h"
#include "tvCalendar.h"

#include "ThemeUI.h"

#include "DBAccess.h"
#include "JetConnection.h"
#include "Reminder.h"
#include "Schedule.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }
constexpr int Plans = 500;
constexpr int NoteDays = 1500;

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
        static char name[] = "bench_calendar";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        book = std::make_unique<BenchBook>(QStringLiteral("Bench.ls4"));
        FillGeneratedBook(book->file, Transactions());
        book->open();
        auto *db = book->connection.GetConnection();
        db->executeNative(QStringLiteral("BEGIN"));
        const QDate today = QDate::currentDate();
        const int todaySerial = int(QDate(1899, 12, 30).daysTo(today));
        // Plans of every repeat unit started over the last two years, some with a transaction.
        for (int i = 0; i < Plans; ++i)
            db->executeNative(QStringLiteral("INSERT INTO TBSchedule (AcctID, Describe, BeginDate, Cyc, Frequency, Type, RepeatTimes, "
                                             "AheadDays, PlanTransId, AutoExecute, ExcutedTimes, EndFlag) VALUES "
                                             "(0, '计划%1', %2, %3, %4, %5, %6, 3, 0, 0, %7, 0)")
                                  .arg(i)
                                  .arg(todaySerial - (i * 7) % 700)
                                  .arg(i % 5)
                                  .arg(1 + i % 3)
                                  .arg(2 + i % 2)
                                  .arg(i % 5 == 0 ? 1 : 9999)
                                  .arg(i % 4));
        for (int i = 0; i < NoteDays; ++i)
            db->executeNative(QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('日记%1 今天买了菜', %2)")
                                  .arg(i)
                                  .arg(todaySerial - i + 0.5));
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

void BM_CalendarQueries(benchmark::State &state)
{
    setup();
    TtvCalendar cal;
    const TDateTime first = cal.DateOfIndex(0), last = cal.DateOfIndex(cal.Count() - 1);
    BareBook bare(setup().book->file);
    for (auto _ : state) {
        // The notes of the shown days and every plan, each in one bare statement.
        benchmark::DoNotOptimize(bare.read("SELECT ID, Content, TheDate FROM TBDiary WHERE TheDate>=?1 AND TheDate<?2",
                                           {first, last + 1}));
        benchmark::DoNotOptimize(bare.read("SELECT ID, AcctID, Describe, BeginDate, Cyc, Frequency, Type, RepeatTimes, "
                                           "AheadDays, PlanTransId, ExcutedTimes, EndFlag FROM TBSchedule"));
    }
}
BENCHMARK(BM_CalendarQueries)->Unit(benchmark::kMillisecond);

void BM_RefreshCalendar(benchmark::State &state)
{
    setup();
    TFinancialCalendarFm page;
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        page.RefreshCalendar(0);
        const auto to = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(to - from).count());
    }
    int lines = 0;
    for (int i = 0; i < page.tvCalendar->Count(); ++i)
        lines += page.tvCalendar->ScheduleAt(i % 7, i / 7 + 1).Lines.size();
    state.counters["lines"] = lines;
}
BENCHMARK(BM_RefreshCalendar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace
