// Opening a book to its first window (TBook::OpenBook) on the large generated book of the benchmarks
// (LargeBookFile: 30 accounts, incomes, expenses and transfers at about 10,000 transactions a year up
// to today), against its floor: a true scan, the sums the open's balance load makes (amount per
// account and object) read in file order through the C API. Floor and open run one after the other
// in every iteration and the ratio of their medians is printed. Besides the open:
// - open_cpu_ms: the processor time of the open's thread (steadier than the time on a busy machine);
// - copy_ms: how long the shadow copy and its page check still run after the open has returned
//   (on their worker thread; nothing waits for them); copy_cpu_ms: the processor time they used,
//   every thread they ran on together;
// - BM_OpenBook_PagesCheckedFirst: the open when the book is marked for a check of its pages before
//   it is used (the check after the previous open did not finish or found damage);
// - BM_OpenBook_ThenCopyOnThisThread: the open followed by the same copy and check made on the
//   calling thread, which is what an open cost when both were part of it;
// - BM_OpenBook_FreshlyCopied: the open of a book copied in just before it (a copy the system has
//   not yet written to the disk), as a first open after a book was copied, restored by another
//   program or downloaded; synced_open_ms is the same open once the copy is on the disk;
//   first_save_ms the first save into the book after the open (it waits until the book the open
//   began to sync is on the disk), synced_first_save_ms the same save into the synced copy;
//   fresh_to_synced the open of the fresh copy over that of the synced one, settings_write_ms a
//   write of the settings right after the open of the fresh copy (as the home page makes one: it
//   must not wait for the copy to reach the disk), synced_settings_write_ms the same after the
//   synced open;
// - BM_OpenBook_FreshlyCopiedPlanDue: the same, of a book whose open enters an expense plan that fell
//   due (a write of the open's own into the new log of the book just copied in).
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000). The book of each size is
// generated once into the build tree (bench/books/, shared with the other benchmarks of large
// books) and copied for a run, e.g. LARKSPEND_BENCH_TRANSACTIONS=1000000 for the book of a million
// transactions.
#include "Book.h"
#include "BusinessUT.h"
#include "IncExp.h"
#include "IniUnt.h"
#include "SettingsWriter.h"
#include "SettingUT.h"
#include "JetDate.h"
#include "Schedule.h"

#include "BenchBook.h"
#include "JetConnection.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The processor time of the calling thread: the open's own work, whatever else the machine runs.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void setEnv(const char *name, const QString &value) { qputenv(name, QFile::encodeName(value)); }

// An installation of its own (Program/ls.mdw, Data/blank4, Data/lslink.mdb), user folders of its
// own, read-only settings on it, a book object, and a copy of the generated book to open.
struct Installation
{
    QTemporaryDir dir;
    QString book;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TBook> object;
    qint64 lines = 0;

    Installation()
    {
        if (!dir.isValid())
            throw std::runtime_error("cannot make a temporary folder");
        const QString root = dir.path();
        for (const char *sub : {"install/Program", "install/Data", "books", "runtime", "config", "data", "log"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
        setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
        setEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
        QFile marker(root + QStringLiteral("/install/Program/ls.mdw"));
        if (!marker.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the installation marker");
        marker.close();
        for (const char *name : {"blank4", "lslink.mdb"}) {
            const QString target = root + QStringLiteral("/install/Data/") + QLatin1String(name);
            if (!QFile::copy(QStringLiteral(LARKSPEND_DATA_DIR "/") + QLatin1String(name), target)
                || !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner))
                throw std::runtime_error("cannot copy the installation's data");
        }
        TErrProcess::SetLogFolder(root + QStringLiteral("/log"));
        book = root + QStringLiteral("/books/Bench.ls4");
        if (!QFile::copy(LargeBookFile(Transactions()), book) || !QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("cannot copy the generated book");
        settings = std::make_unique<TSettings>(true, root + QStringLiteral("/install"));
        // The settings are written off the window's thread, as the program writes them.
        StartSettingsWriter();
        object = std::make_unique<TBook>(settings->DBConnect());
        {
            jet::Connection db;
            db.open(book);
            jet::Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM TBStatement"));
            if (count.step())
                lines = count.columnInt(0);
        }
    }
    ~Installation()
    {
        win::settingswriter::Stop();
        object.reset();
        settings.reset();
        TErrProcess::SetLogFolder(QString());
    }
    QString mark() const { return object->GetCheckMarkFileName(book); }
};

// The floor: every statement line in file order, summed per account and object as the balance
// load sums them, on a connection of its own.
struct TrueScan
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;

    explicit TrueScan(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_prepare_v2(db, "SELECT AcctID, TransObjectID, Amount FROM TBStatement", -1, &stmt, nullptr);
    }
    ~TrueScan()
    {
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    size_t run()
    {
        std::unordered_map<qint64, double> sums;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            sums[sqlite3_column_int64(stmt, 0) << 32 | sqlite3_column_int64(stmt, 1)] += sqlite3_column_double(stmt, 2);
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(sums);
        return sums.size();
    }
};

enum class Mode { Open, PagesCheckedFirst, ThenCopyOnThisThread, FreshlyCopied, FreshlyCopiedPlanDue };

// The generated book copied anew over File as a plain copy makes it, left to the system to write
// back (QFile::copy would sync it); or Source in its place.
void copyAfresh(benchmark::State &state, const QString &File, const QString &Source = QString())
{
    QFile::remove(File);
    std::error_code error;
    const std::filesystem::path target(QFile::encodeName(File).toStdString());
    std::filesystem::copy_file(QFile::encodeName(Source.isEmpty() ? LargeBookFile(Transactions()) : Source).toStdString(), target, error);
    if (!error)
        std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    if (error)
        state.SkipWithError("cannot copy the generated book");
}

// What the open of a copy of the book made here enters of its own accord: an expense plan that fell
// due twice. The copy is made beside File from the generated book; empty when it could not be made.
const QString DuePlanEntry = QStringLiteral("到期计划计划自动入账");

QString bookWithDuePlan(TBook &Object, const QString &File)
{
    const QString made = QFileInfo(File).path() + QStringLiteral("/DuePlan.ls4");
    QFile::remove(made);
    if (!QFile::copy(LargeBookFile(Transactions()), made) || !QFile::setPermissions(made, QFile::ReadOwner | QFile::WriteOwner)
        || Object.OpenBook(made, QString()) != 0)
        return QString();
    TPlanTrans plan;
    plan.Describe = QStringLiteral("到期计划");
    plan.SetCyc(TSchedule::CycMonth);
    plan.Frequency = 1;
    plan.RepeatTimes = 2;
    plan.BeginDate = jetdate::fromDate(QDate::currentDate().addMonths(-1));
    plan.AutoExecute = true;
    auto *t = dynamic_cast<TIncExp *>(plan.NewTransaction(TTT_Exp));
    bool saved = false;
    if (t) {
        t->SetCategory(111);
        t->SetAcctID(1);
        t->CurrType = 1;
        t->SetSum(Currency::fromUnits(30));
        t->SetTransDate(plan.BeginDate);
        saved = plan.Save();
    }
    Object.FinishShadowCopy();
    Object.CloseBook();
    return saved ? made : QString();
}

// How many entries of the due plan the open book holds.
qint64 duePlanEntries()
{
    jet::Statement st = Settings->DBConnect()->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBTransaction WHERE Description = ?1"));
    st.bindText(1, DuePlanEntry);
    return st.step() ? st.columnInt(0) : -1;
}

// The seconds the first save of an expense into the open book took.
double firstSave()
{
    const auto start = std::chrono::steady_clock::now();
    TIncExp t;
    t.SetCategory(111);
    t.SetAcctID(1);
    t.SetSum(Currency::fromUnits(3));
    t.SetTransDate(jetdate::today());
    if (!t.Save())
        return -1;
    return seconds(start);
}

// A write of the user's settings, as the home page makes one after the open.
double settingsWrite()
{
    static int n = 0;
    const auto start = std::chrono::steady_clock::now();
    Settings->IniFile()->WriteInteger(QStringLiteral("Larkspend"), QStringLiteral("BenchOpen"), ++n);
    return seconds(start);
}

void runOpen(benchmark::State &state, Mode mode)
{
    Installation install;
    TrueScan scan(install.book);
    std::vector<double> floor, open, copy, copyCpu, openCpu, syncedOpen, firstSaves, syncedFirstSaves, settingsWrites, syncedSettingsWrites;
    const bool fresh = mode == Mode::FreshlyCopied || mode == Mode::FreshlyCopiedPlanDue;
    QString source;
    if (mode == Mode::FreshlyCopiedPlanDue && (source = bookWithDuePlan(*install.object, install.book)).isEmpty()) {
        state.SkipWithError("cannot make the book with a plan that falls due");
        return;
    }
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            copyAfresh(state, install.book, source);
            ::sync();
            auto start = std::chrono::steady_clock::now();
            if (install.object->OpenBook(install.book, QString()) != 0)
                state.SkipWithError("the open failed");
            syncedOpen.push_back(seconds(start));
            syncedSettingsWrites.push_back(settingsWrite());
            syncedFirstSaves.push_back(firstSave());
            install.object->FinishShadowCopy();
            install.object->CloseBook();
            copyAfresh(state, install.book, source);
            state.ResumeTiming();
        }
        auto start = std::chrono::steady_clock::now();
        scan.run();
        floor.push_back(seconds(start));

        if (mode == Mode::PagesCheckedFirst) {
            QFile mark(install.mark());
            if (!mark.open(QIODevice::WriteOnly))
                state.SkipWithError("cannot write the check mark");
        }
        start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        if (install.object->OpenBook(install.book, QString()) != 0) {
            state.SkipWithError("the open failed");
            break;
        }
        if (mode == Mode::ThenCopyOnThisThread && !install.object->CreateTempBook())
            state.SkipWithError("the copy failed");
        open.push_back(seconds(start));
        openCpu.push_back(threadSeconds() - cpuStart);
        state.SetIterationTime(open.back());

        if (fresh) {
            state.PauseTiming();
            if (mode == Mode::FreshlyCopiedPlanDue && duePlanEntries() != 2)
                state.SkipWithError("the open did not enter the plan that fell due");
            settingsWrites.push_back(settingsWrite());
            firstSaves.push_back(firstSave());
            state.ResumeTiming();
        }
        start = std::chrono::steady_clock::now();
        const TShadowCopyState copied = install.object->FinishShadowCopy();
        copy.push_back(seconds(start));
        if (mode != Mode::ThenCopyOnThisThread && install.object->ShadowCopyCpuSeconds() >= 0)
            copyCpu.push_back(install.object->ShadowCopyCpuSeconds());
        if (mode != Mode::ThenCopyOnThisThread && copied != TShadowCopyState::Done)
            state.SkipWithError("the shadow copy did not complete");
        install.object->CloseBook();
    }
    state.counters["lines"] = double(install.lines);
    state.counters["floor_median_ms"] = median(floor) * 1e3;
    state.counters["open_median_ms"] = median(open) * 1e3;
    state.counters["open_cpu_ms"] = median(openCpu) * 1e3;
    state.counters["copy_ms"] = median(copy) * 1e3;
    if (!copyCpu.empty())
        state.counters["copy_cpu_ms"] = median(copyCpu) * 1e3;
    state.counters["ratio"] = median(floor) > 0 ? median(open) / median(floor) : 0;
    if (!syncedOpen.empty()) {
        state.counters["synced_open_ms"] = median(syncedOpen) * 1e3;
        state.counters["fresh_to_synced"] = median(syncedOpen) > 0 ? median(open) / median(syncedOpen) : 0;
        state.counters["settings_write_ms"] = median(settingsWrites) * 1e3;
        state.counters["synced_settings_write_ms"] = median(syncedSettingsWrites) * 1e3;
    }
    if (!firstSaves.empty()) {
        state.counters["first_save_ms"] = median(firstSaves) * 1e3;
        state.counters["synced_first_save_ms"] = median(syncedFirstSaves) * 1e3;
    }
}

void BM_OpenBook_AgainstTrueScan(benchmark::State &state) { runOpen(state, Mode::Open); }
BENCHMARK(BM_OpenBook_AgainstTrueScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_OpenBook_PagesCheckedFirst(benchmark::State &state) { runOpen(state, Mode::PagesCheckedFirst); }
BENCHMARK(BM_OpenBook_PagesCheckedFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_OpenBook_ThenCopyOnThisThread(benchmark::State &state) { runOpen(state, Mode::ThenCopyOnThisThread); }
BENCHMARK(BM_OpenBook_ThenCopyOnThisThread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_OpenBook_FreshlyCopied(benchmark::State &state) { runOpen(state, Mode::FreshlyCopied); }
BENCHMARK(BM_OpenBook_FreshlyCopied)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_OpenBook_FreshlyCopiedPlanDue(benchmark::State &state) { runOpen(state, Mode::FreshlyCopiedPlanDue); }
BENCHMARK(BM_OpenBook_FreshlyCopiedPlanDue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
