// A save the program confirms, on a copy of the large generated book, as the user waits for it:
// - BM_ConfirmedSave_Dialog: an expense typed into the entry dialog and saved with 保存退出, from the
//   click to the dialog's close (the save, the caches it moves, the pages it tells);
// - BM_ConfirmedSave_GridPost: an expense typed into a new row of the cash register's grid and
//   posted, from the post to the row shown as stored;
// - BM_ConfirmedSave_DialogRegisterOpen: the entry dialog's save while the cash register (the
//   account of most rows) is open and is the page told of the save;
// each against its floor in the same iteration: one transaction header and its two lines inserted
// by bare statements as one commit, on a bare connection that syncs as the book's does (the log at
// every commit); the floor without that sync is printed beside it (nosync_floor_ms), the part of a
// save that is the disk's.
//
// Both run on the books of 100,000 and 1,000,000 transactions (made once into the build tree);
// LARKSPEND_BENCH_TRANSACTIONS sets one size instead. LARKSPEND_BENCH_SAVES sets the saves of each
// run (default 20). Each prints its first save apart from the median: the first save after the
// register opened is the one that once read the rest of the register's rows.
#include "CashRegister.h"
#include "IncExpDlg.h"
#include "TransDlg.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "AcctObjBalance.h"
#include "Category.h"
#include "DicTable.h"
#include "PageHost.h"
#include "PriceMemory.h"
#include "SettingUT.h"
#include "ThemeUI.h"
#include "TransType.h"
#include "tvUtils.h"

#include "BenchBook.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int CashAcct = 1; // the generated book's cash account (yuan)
constexpr int Meals = 111;  // an expense category of the template

int Saves() { return benchSize("LARKSPEND_BENCH_SAVES", 20); }

std::vector<int> Sizes()
{
    if (std::getenv("LARKSPEND_BENCH_TRANSACTIONS"))
        return {benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000)};
    return {100000, 1000000};
}

void EverySize(benchmark::internal::Benchmark *B)
{
    for (int size : Sizes())
        B->Arg(size);
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_save";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

// One header and its two lines as one commit through bare statements, on a connection of its own to
// the book's file with the book's journal and, when Synced, its sync of the log at every commit.
class BareSave
{
public:
    BareSave(const QString &File, bool Synced)
    {
        sqlite3_open_v2(QFile::encodeName(File).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
        sqlite3_exec(m_db, Synced ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO TBTransaction (TransType, TDate, AcctNo1, AcctNo2, Sum1, Sum2, CategoryID, Description) "
                           "VALUES (2, ?1, 1, 0, ?2, ?2, 111, 'floor')",
                           -1, &m_head, nullptr);
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                           "VALUES (?1, ?2, 111, 1, ?3, ?4)",
                           -1, &m_line, nullptr);
    }
    ~BareSave()
    {
        sqlite3_finalize(m_head);
        sqlite3_finalize(m_line);
        sqlite3_close(m_db);
    }
    BareSave(const BareSave &) = delete;
    BareSave &operator=(const BareSave &) = delete;

    // The seconds one save took.
    double run(double Day, double Amount)
    {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_double(m_head, 1, Day);
        sqlite3_bind_double(m_head, 2, Amount);
        sqlite3_step(m_head);
        sqlite3_reset(m_head);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(m_db);
        for (const int acct : {1, -1}) {
            sqlite3_bind_int64(m_line, 1, id);
            sqlite3_bind_int(m_line, 2, acct);
            sqlite3_bind_double(m_line, 3, acct > 0 ? -Amount : Amount);
            sqlite3_bind_double(m_line, 4, Day);
            sqlite3_step(m_line);
            sqlite3_reset(m_line);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        return seconds(start);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_head = nullptr;
    sqlite3_stmt *m_line = nullptr;
};

// A copy of the large book of Size transactions, open as the program opens one, with what the entry
// dialogs and the registers need around it (the book's lists and caches, settings that let the grid
// be typed into, the theme, a current page).
struct SaveBook : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;
    std::unique_ptr<TSettings> settings;
    TSettings *savedSettings = nullptr;

    explicit SaveBook(int Size) : BenchBook(QStringLiteral("Save.ls4"), MadeByCaller)
    {
        app();
        QFile::remove(file);
        if (!QFile::copy(LargeBookFile(Size), file) || !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("cannot copy the large book");
        TDBConnect *own = &connection;
        savedSettings = Settings;
        settings = std::make_unique<TSettings>(true, QFileInfo(file).path());
        Settings = settings.get();
        Settings->SetAllowGridEdit(true);
        Settings->SetDelConf(false);
        registers::TDealFm::DealOptionFileOverride() = QFileInfo(file).path() + QStringLiteral("/DealOption.ini");
        open();
        CurrentConnection = own;
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        SetCategorySortModeSource([] { return 0; });
        SetMessageBoxHook([](const QString &Text, const QString &, int Flags) {
            std::fprintf(stderr, "message: %s\n", qPrintable(Text));
            return (Flags & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
        });
        RebuildDicTables();
        InitAcctObjBalance();
        CreateThemeHolder();
    }
    ~SaveBook()
    {
        FreeThemeHolder();
        FreeAcctObjBalance();
        FreeDicTables();
        SetCategorySortModeSource({});
        SetMessageBoxHook({});
        PriceMemory = nullptr;
        registers::TDealFm::DealOptionFileOverride().clear();
        Settings = savedSettings;
    }
};

void report(benchmark::State &State, const char *What, const std::vector<double> &Saves, const std::vector<double> &Floors,
            const std::vector<double> &Unsynced)
{
    const double save = median(Saves), floor = median(Floors), unsynced = median(Unsynced);
    State.counters["save_ms"] = save * 1e3;
    State.counters["floor_ms"] = floor * 1e3;
    State.counters["nosync_floor_ms"] = unsynced * 1e3;
    State.counters["ratio"] = floor > 0 ? save / floor : 0;
    const double first = Saves.empty() ? 0 : Saves.front();
    const double firstFloor = Floors.empty() ? 0 : Floors.front();
    State.counters["first_ms"] = first * 1e3;
    State.counters["first_ratio"] = firstFloor > 0 ? first / firstFloor : 0;
    std::printf("%s, %d transactions: %.2f ms a save, floor %.2f ms (%.2f ms without the sync), ratio %.2f; "
                "first save %.2f ms against its floor %.2f ms (ratio %.2f)\n",
                What, int(State.range(0)), save * 1e3, floor * 1e3, unsynced * 1e3, floor > 0 ? save / floor : 0, first * 1e3,
                firstFloor * 1e3, firstFloor > 0 ? first / firstFloor : 0);
    std::fflush(stdout);
}

// The floor of one save in this iteration, synced and not.
void floors(const QString &File, int Iteration, std::vector<double> &Floors, std::vector<double> &Unsynced)
{
    const double day = jetdate::today();
    {
        BareSave synced(File, true);
        Floors.push_back(synced.run(day, 10 + Iteration));
    }
    BareSave plain(File, false);
    Unsynced.push_back(plain.run(day, 10 + Iteration));
}

// Saves of the entry dialog, Saves() a run; each from the click to the dialog's close.
void dialogSaves(benchmark::State &State, const QString &File, const char *What)
{
    std::vector<double> saves, floorTimes, unsynced;
    int iteration = 0;
    for (auto _ : State) {
        for (int n = 0; n < Saves(); ++n, ++iteration) {
            floors(File, iteration, floorTimes, unsynced);
            double taken = -1;
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<TIncExpDlgFm *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                dialog->SelCategory()->SetKey(Meals);
                dialog->edAmount()->setText(QString::number(20 + iteration));
                auto *save = dialog->findChild<QPushButton *>(QStringLiteral("btnSaveExit"));
                const auto start = std::chrono::steady_clock::now();
                save->click();
                taken = seconds(start);
                if (dialog->isVisible())
                    dialog->reject();
            });
            TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0);
            if (taken < 0) {
                State.SkipWithError("the dialog did not save");
                return;
            }
            saves.push_back(taken);
        }
        State.SetIterationTime(median(saves));
    }
    report(State, What, saves, floorTimes, unsynced);
}

// The cash account's register open and shown at its newest rows, as the user leaves it.
void openRegister(registers::TCashRegisterFm &Page)
{
    Page.PageId = CashAcct;
    Page.resize(1000, 700);
    Page.show();
    Page.RefreshData();
    QApplication::processEvents();
    std::printf("cash register open with %d rows, %d of them read\n", Page.Rows.StoredCount(),
                Page.Rows.Source() ? Page.Rows.Source()->FetchedCount() : 0);
}

void BM_ConfirmedSave_Dialog(benchmark::State &State)
{
    SaveBook book(int(State.range(0)));
    dialogSaves(State, book.file, "entry dialog's save");
}
BENCHMARK(BM_ConfirmedSave_Dialog)->Apply(EverySize)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConfirmedSave_DialogRegisterOpen(benchmark::State &State)
{
    SaveBook book(int(State.range(0)));
    registers::TCashRegisterFm page;
    openRegister(page);
    SetCurrentPageSource([&page]() -> TChildForm * { return &page; });
    dialogSaves(State, book.file, "entry dialog's save, register open");
    SetCurrentPageSource({});
}
BENCHMARK(BM_ConfirmedSave_DialogRegisterOpen)->Apply(EverySize)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConfirmedSave_GridPost(benchmark::State &State)
{
    SaveBook book(int(State.range(0)));
    registers::TCashRegisterFm page;
    openRegister(page);
    std::vector<double> saves, floorTimes, unsynced;
    int iteration = 0;
    for (auto _ : State) {
        for (int n = 0; n < Saves(); ++n, ++iteration) {
            floors(book.file, iteration, floorTimes, unsynced);
            if (page.Rows.State() != registers::TDealRowState::Insert)
                page.AppendClick();
            page.ChooseCategory(Meals);
            page.Rows.SetText(QStringLiteral("Exp"), QString::number(30 + iteration));
            const auto start = std::chrono::steady_clock::now();
            if (!page.Rows.Post()) {
                State.SkipWithError("the row was not posted");
                return;
            }
            saves.push_back(seconds(start));
            QApplication::processEvents();
        }
        State.SetIterationTime(median(saves));
    }
    report(State, "grid row posted", saves, floorTimes, unsynced);
}
BENCHMARK(BM_ConfirmedSave_GridPost)->Apply(EverySize)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
