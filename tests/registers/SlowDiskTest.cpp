// A slow disk under the program's window: the open of a book just copied in reaches the home page,
// and the settings are written, while the book's own sync still waits for the disk; the first save
// into that book waits for the sync with the hourglass and the progress window, the window repainting;
// a save while the shadow copy is being synced waits for its own log only; with the settings written
// off the window's thread, the open and its home page never wait for the sync of a settings file. The
// power-cut layer's held syncs (PowerCut::hold, with the file system's journal shared) stand in for
// the slow disk.
#include "../model/BookFixture.h"
#include "../model/PlanRows.h"
#include "CashBook.h"
#include "EntryFixture.h"

#include "CompactBookUFM.h"
#include "DiskWaitSign.h"
#include "FinanceCenter.h"
#include "ProgressUnit.h"
#include "ThemeUI.h"

#include "GeneratedPages.h"
#include "IniUnt.h"
#include "Leftovers.h"
#include "SettingUT.h"
#include "SettingsWriter.h"

#include "FailingVfs.h"
#include "TestEnv.h"
#include "DiskWatchdog.h"
#include "PowerCut.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace slow_disk_test {

using entrytest::pump;
using namespace std::chrono_literals;
using Journal = testenv::PowerCut::Journal;

namespace {

// A window that counts its paints.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

class SlowDiskTest : public booktest::BookFixture
{
public:
    void SetUp() override
    {
        // The user's settings on the same disk as the book (the power-cut layer watches one folder).
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("config")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.file(QStringLiteral("config"))));
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        CreateThemeHolder();
        InstallDiskWaitSign();
        ASSERT_EQ(checkAndOpen(home), 0);
        ASSERT_GT(cashAcct = cashbook::saveCashAccount(), 0);
        book->CloseBook();
    }
    void TearDown() override
    {
        win::settingswriter::Stop();
        RemoveDiskWaitSign();
        center.reset();
        if (book)
            book->CloseBook();
        FreeThemeHolder();
        pump();
        BookFixture::TearDown();
    }

    // An expense of the cash account stored by the program's own save.
    void store(const QString &Text) { EXPECT_GT(cashbook::storeMeal(cashAcct, Text), 0) << logText().toStdString(); }
    qint64 described(const QString &Text)
    {
        jet::Statement st =
            settings->DBConnect()->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBTransaction WHERE Description = ?1"));
        st.bindText(1, Text);
        return st.step() ? st.columnInt(0) : -1;
    }

    // The home page of the open book, drawn.
    void showHomePage()
    {
        center = std::make_unique<TFinanceCenterFm>();
        center->EnsureSetUp();
        center->resize(1000, 700);
        center->show();
        center->RefreshData();
        pump();
    }

    // What the window showed while Work waited on a held sync of Disk: read once the wait had shown
    // itself for the better part of a second, the sync then released.
    struct HeldWait
    {
        bool seen = false; // the window took a message while the sync was held
        std::optional<Qt::CursorShape> cursor;
        bool progress = false;
        bool busyBar = false; // a bar that moves though the wait's length is not known
        bool loopRan = true;  // the window's loop ran before the watchdog had to release the disk
    };
    HeldWait whileHeld(testenv::PowerCut &Disk, const std::function<void()> &Work)
    {
        HeldWait held;
        QElapsedTimer since;
        QTimer tick;
        tick.setInterval(50);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!Disk.waitForHeld(0) || since.elapsed() < 700)
                return;
            since.restart();
            held.seen = true;
            held.cursor = QApplication::overrideCursor() ? std::optional(QApplication::overrideCursor()->shape()) : std::nullopt;
            held.progress = ProgressForm && ProgressForm->isVisible();
            held.busyBar = held.progress && ProgressForm->RzProgressBar()->maximum() == 0;
            Disk.release();
        });
        testenv::DiskWatchdog watchdog(Disk, 8s);
        since.start();
        tick.start();
        Work();
        tick.stop();
        held.loopRan = !watchdog.end();
        return held;
    }

    int cashAcct = 0;
    std::unique_ptr<TFinanceCenterFm> center;
};

} // namespace

// The open of a book just copied in, and its home page (which notes in the settings that the first
// account was seen), are done while the book's sync still waits for the disk; so is a later write of
// the settings.
TEST_F(SlowDiskTest, TheOpenOfABookCopiedInReachesTheHomePageWhileItsSyncWaits)
{
    ASSERT_TRUE(copyIn(home));
    testenv::PowerCut disk(folder.path(), {home});
    disk.hold(home, Journal::Shared);
    testenv::DiskWatchdog watchdog(disk, 8s);
    ASSERT_EQ(checkAndOpen(home), 0);
    showHomePage();
    EXPECT_TRUE(Settings->IniFile()->WriteInteger(QStringLiteral("Larkspend"), QStringLiteral("SlowDisk"), 1));
    const bool stillHeld = disk.waitForHeld(0);
    EXPECT_FALSE(watchdog.end()) << "the open, the home page or the settings waited for the copy of the book to reach the disk";
    EXPECT_TRUE(stillHeld) << "the book's sync was not under way";
    EXPECT_EQ(Settings->IniFile()->ReadInteger(QStringLiteral("Larkspend"), QStringLiteral("FirstNewAcct"), 1), 0);
    disk.release();
    center.reset();
    book->CloseBook();
    disk.stop();
}

// The open of a book copied in that writes into it of its own accord (a plan that fell due) reaches
// the home page while the disk holds the syncs of the book and of its log (on ext4 the log's sync
// waits for the journal, which the copy's data holds). The first save then waits for both with the
// hourglass, and the book holds the plan's entries and the save once the disk takes them.
TEST_F(SlowDiskTest, TheOpenThatWritesIntoABookCopiedInReachesTheHomePageWhileItsLogsSyncWaits)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_GT(plantest::storeExpensePlan(QStringLiteral("到期计划"), TSchedule::CycMonth, 1, jetdate::fromDate(QDate::currentDate().addMonths(-1)),
                                         2, 30),
              0);
    book->CloseBook();
    ASSERT_TRUE(copyIn(home));
    testenv::PowerCut disk(folder.path(), {home});
    disk.hold(home + QStringLiteral("*"), Journal::Shared);
    {
        testenv::DiskWatchdog watchdog(disk, 8s);
        ASSERT_EQ(checkAndOpen(home), 0);
        showHomePage();
        EXPECT_FALSE(watchdog.end()) << "the open or its home page waited for a sync of the book or of its log";
    }
    EXPECT_EQ(described(QStringLiteral("到期计划计划自动入账")), 2) << "the open entered no plan that fell due";
    std::optional<Qt::CursorShape> cursor;
    bool released = false;
    {
        QObject timers;
        QTimer::singleShot(300, &timers, [&] {
            cursor = QApplication::overrideCursor() ? std::optional(QApplication::overrideCursor()->shape()) : std::nullopt;
            released = true;
            disk.release();
        });
        testenv::DiskWatchdog watchdog(disk, 6s);
        store(QStringLiteral("到期之后"));
        EXPECT_FALSE(watchdog.end()) << "the first save waited without the window taking its messages";
    }
    EXPECT_TRUE(released) << "the first save was confirmed before the book and its log were on the disk";
    EXPECT_EQ(cursor, std::optional(Qt::WaitCursor));
    EXPECT_EQ(described(QStringLiteral("到期之后")), 1);
    center.reset();
    book->CloseBook();
    disk.stop();
}

// With the settings written off the window's thread, as the program writes them: the open of a book
// copied in reaches the home page, and a write of the settings returns and is read back, while the
// disk holds the syncs of the settings files; the end of the program leaves them on the disk.
TEST_F(SlowDiskTest, TheOpenAndTheHomePageWriteTheSettingsWhileTheirSyncWaits)
{
    StartSettingsWriter();
    ASSERT_TRUE(copyIn(home));
    const QString ini = Settings->IniFile()->FileName;
    testenv::PowerCut disk(folder.path(), {home});
    disk.hold(QFileInfo(ini).path() + QStringLiteral("/*"));
    testenv::DiskWatchdog watchdog(disk, 8s);
    ASSERT_EQ(checkAndOpen(home), 0);
    showHomePage();
    EXPECT_TRUE(Settings->IniFile()->WriteInteger(QStringLiteral("Larkspend"), QStringLiteral("SlowDisk"), 1));
    EXPECT_EQ(Settings->IniFile()->ReadInteger(QStringLiteral("Larkspend"), QStringLiteral("SlowDisk"), 0), 1);
    EXPECT_EQ(Settings->IniFile()->ReadInteger(QStringLiteral("Larkspend"), QStringLiteral("FirstNewAcct"), 1), 0);
    const bool held = disk.waitForHeld(2000);
    EXPECT_FALSE(watchdog.end()) << "the open, the home page or the settings waited for the sync of a settings file";
    EXPECT_TRUE(held) << "no settings file was synced";
    disk.release();
    center.reset();
    book->CloseBook();
    win::settingswriter::Stop();
    disk.cutNow(QStringLiteral("at the end"));
    disk.stop();
    EXPECT_TRUE(disk.onDisk(disk.cuts() - 1, ini));
    const QByteArray written = testenv::readAll(ini);
    EXPECT_TRUE(written.contains("SlowDisk=1\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("FirstNewAcct=0\r\n")) << written.toStdString();
}

// The open of a book copied in, and its home page, while the disk holds the syncs of what they
// write into the program's data folder: the generated pages of the navigation (written whole and
// not synced) and the ledger of work files (synced off the window's thread). Neither waits.
TEST_F(SlowDiskTest, TheOpenAndTheHomePageWriteTheirPagesWhileTheDataFoldersSyncsWait)
{
    // The home page's list of accounts is a page generated from the installed template.
    const QString templates = Settings->GetHtmlPath() + QStringLiteral("NavPanel/");
    ASSERT_TRUE(QDir().mkpath(templates));
    QFile::copy(testenv::programDir() + QStringLiteral("/../Html/NavPanel/HomeList.dat"), templates + QStringLiteral("HomeList.dat"));
    ASSERT_FALSE(genpages::SubFolder(QStringLiteral("NavPanel")).isEmpty()); // made by an earlier run
    ASSERT_TRUE(copyIn(home));
    const QString data = TSettings::UserDataFolder();
    testenv::PowerCut disk(folder.path(), {home});
    disk.hold(data + QStringLiteral("/*"));
    testenv::DiskWatchdog watchdog(disk, 8s);
    ASSERT_EQ(checkAndOpen(home), 0);
    showHomePage();
    // The ledger's sync, at least, is asked for (the home page's list records its page's work file).
    const bool held = disk.waitForHeld(2000);
    EXPECT_FALSE(watchdog.end()) << "the open or the home page waited for a sync in the data folder";
    EXPECT_TRUE(held) << "nothing in the data folder was synced";
    disk.release();
    center.reset();
    book->CloseBook();
    WaitForWorkFileLedger();
    disk.stop();
    EXPECT_TRUE(QFileInfo::exists(genpages::SubFolder(QStringLiteral("NavPanel")) + QStringLiteral("/HomeList.htm")))
        << "the home page wrote no page";
}

// The first save into a book whose sync waits for the disk shows the hourglass at once and the
// progress window once the wait lasts; the window repaints meanwhile, and the save is done once the
// book is on the disk. Nothing of the sign is left after it.
TEST_F(SlowDiskTest, TheFirstSaveShowsItsWaitAndTheWindowRepaints)
{
    ASSERT_TRUE(copyIn(home));
    testenv::PowerCut disk(folder.path(), {home});
    disk.hold(home);
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_TRUE(disk.waitForHeld(5000)) << "the book's sync never began";
    PaintCounter window;
    window.resize(200, 100);
    window.show();
    pump();
    std::optional<Qt::CursorShape> cursor;
    bool progress = false;
    int paintsBefore = -1;
    int paintsAfter = -1;
    {
        QObject timers;
        QTimer::singleShot(200, &timers, [&] {
            cursor = QApplication::overrideCursor() ? std::optional(QApplication::overrideCursor()->shape()) : std::nullopt;
            paintsBefore = window.paints;
            window.update();
        });
        QTimer::singleShot(900, &timers, [&] {
            progress = ProgressForm && ProgressForm->isVisible();
            paintsAfter = window.paints;
            disk.release();
        });
        testenv::DiskWatchdog watchdog(disk, 6s);
        store(QStringLiteral("第一笔"));
        EXPECT_FALSE(watchdog.end()) << "the first save waited without a sign: the window took no message";
    }
    EXPECT_EQ(cursor, std::optional(Qt::WaitCursor));
    EXPECT_TRUE(progress) << "no progress window in a wait of the better part of a second";
    EXPECT_GT(paintsAfter, paintsBefore) << "the window did not repaint";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ProgressForm, nullptr);
    EXPECT_EQ(described(QStringLiteral("第一笔")), 1);
    book->CloseBook();
    disk.stop();
}

// The shadow copy made after the open is written back as it is made: while the disk is slow with its
// sync, a save waits for the sync of its own log only.
TEST_F(SlowDiskTest, ASaveDuringTheShadowCopysSyncWaitsForItsOwnLogOnly)
{
    testenv::PowerCut disk(books);
    disk.hold(books + QStringLiteral("/~$~$Home.*"), Journal::Shared);
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_TRUE(disk.waitForHeld(5000)) << "the shadow copy was never synced";
    const QString log = home + QStringLiteral("-wal");
    const int logSyncs = testenv::FailingVfs::syncsOf(log);
    {
        testenv::DiskWatchdog watchdog(disk, 5s);
        store(QStringLiteral("复制时"));
        EXPECT_FALSE(watchdog.end()) << "the save waited for the shadow copy's sync";
    }
    EXPECT_GT(testenv::FailingVfs::syncsOf(log), logSyncs) << "the save was confirmed without the sync of its log";
    disk.release();
    book->CloseBook();
    disk.stop();
    EXPECT_FALSE(QFileInfo::exists(book->GetCheckMarkFileName(home))) << "the shadow copy was not finished";
}

// A save into a book another program holds waits for it with the hourglass up, the window taking its
// messages meanwhile; the hourglass goes with the wait.
TEST_F(SlowDiskTest, ASaveIntoAHeldBookShowsTheHourglassWhileItWaits)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    store(QStringLiteral("之前"));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(home).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread letGo([other] {
        std::this_thread::sleep_for(600ms);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    std::optional<Qt::CursorShape> during;
    {
        QObject timers;
        QTimer::singleShot(300, &timers, [&] {
            during = QApplication::overrideCursor() ? std::optional(QApplication::overrideCursor()->shape()) : std::nullopt;
        });
        store(QStringLiteral("等候之后"));
    }
    EXPECT_EQ(during, std::optional(Qt::WaitCursor)) << "no hourglass while the save waited for the book";
    letGo.join();
    sqlite3_close(other);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(described(QStringLiteral("等候之后")), 1);
}

// The close writes the log into the book and syncs it (leaving WAL mode); the exit's compaction
// copies, checks and syncs the whole book. On a slow disk each is many seconds: the window takes its
// messages meanwhile, with the hourglass and the progress window, and the close ends once the disk
// is done, with every save in the book.
struct HeldEnd
{
    const char *name;
    bool compact;
};

void PrintTo(const HeldEnd &E, std::ostream *Os) { *Os << E.name; }

class SlowDiskEndTest : public SlowDiskTest, public ::testing::WithParamInterface<HeldEnd>
{
};

TEST_P(SlowDiskEndTest, TheWindowTakesItsMessagesWhileTheSyncWaits)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    for (const QString &text : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
        store(text);
    book->FinishShadowCopy(false); // its syncs are not the ones held here
    testenv::PowerCut disk(books);
    // The book itself, or the compact copy written beside it.
    disk.hold(GetParam().compact ? books + QStringLiteral("/~$") + QFileInfo(home).fileName() + QStringLiteral(".*") : home);
    const HeldWait held = whileHeld(disk, [&] {
        book->CloseBook();
        if (GetParam().compact)
            book->CompactBook(home, QString());
    });
    disk.stop();
    EXPECT_TRUE(held.loopRan) << "the window's loop never ran while the sync waited";
    EXPECT_TRUE(held.seen) << "no sync was held, or the window took no message while it was";
    EXPECT_EQ(held.cursor, std::optional(Qt::WaitCursor));
    EXPECT_TRUE(held.progress) << "no progress window in a wait of the better part of a second";
    // The close's sync is of no known length: its bar moves as a busy one. The compaction's is known.
    EXPECT_EQ(held.busyBar, !GetParam().compact);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ProgressForm, nullptr);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-wal"))) << "the close left its log beside the book";

    // The book is whole, with every save.
    ASSERT_EQ(checkAndOpen(home), 0);
    jet::Statement check = settings->DBConnect()->GetConnection()->prepare(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.columnText(0), QStringLiteral("ok"));
    for (const QString &text : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
        EXPECT_EQ(described(text), 1) << text.toStdString();
    book->CloseBook();
}

// The exit's compaction on a slow disk shows how far it is: once its length is known, one bar of
// known length over the copy, its check and the shadow copy written from it, never standing in for
// a bar of no known length again, never going back and never past its end. Held at the sync of the
// compact copy and then at the shadow copy's, the bar has moved between the two.
TEST_F(SlowDiskTest, TheCompactionsBarMovesFromStartToEnd)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    for (const QString &text : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
        store(text);
    book->FinishShadowCopy(false); // the shadow copy the compaction writes anew
    book->CloseBook();
    const QString compactCopy = books + QStringLiteral("/~$") + QFileInfo(home).fileName() + QStringLiteral(".*");
    const QString shadowWork = books + QStringLiteral("/~$") + QFileInfo(book->GetShadowFileName(home)).fileName() + QStringLiteral(".*");
    testenv::PowerCut disk(books);
    disk.hold(compactCopy);

    struct Bar
    {
        int maximum;
        int value;
    };
    std::vector<Bar> seen; // the bar at every tick the progress window was up
    std::optional<Bar> atCopy, atShadow;
    QElapsedTimer since;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!ProgressForm || !ProgressForm->isVisible())
            return;
        const Bar bar{ProgressForm->RzProgressBar()->maximum(), ProgressForm->RzProgressBar()->value()};
        seen.push_back(bar);
        // Read once the wait has shown itself and the held sync waits; then the next hold.
        if (!atCopy && since.elapsed() >= 700 && disk.waitForHeld(0)) {
            atCopy = bar;
            disk.hold(shadowWork);
            since.restart();
        } else if (atCopy && !atShadow && since.elapsed() >= 300 && disk.waitForHeld(0)) {
            atShadow = bar;
            disk.release();
        }
    });
    {
        testenv::DiskWatchdog watchdog(disk, 8s);
        since.start();
        tick.start();
        book->CompactBook(home, QString());
        tick.stop();
        EXPECT_FALSE(watchdog.end()) << "the window's loop never ran while the sync waited";
    }
    disk.stop();
    ASSERT_TRUE(atCopy && atShadow) << "the compaction was not held at the compact copy's sync and then at the shadow copy's";
    EXPECT_GT(atCopy->maximum, 0) << "a bar of no known length while the compaction's length was known";
    EXPECT_GT(atShadow->value, atCopy->value) << "the bar did not move from the copy to the shadow copy";
    EXPECT_LT(atShadow->value, atShadow->maximum) << "the bar was full before the work was done";
    for (size_t i = 1; i < seen.size(); ++i) {
        const Bar &before = seen[i - 1], &now = seen[i];
        if (before.maximum == 0)
            continue;
        EXPECT_EQ(now.maximum, before.maximum) << "the bar's length changed at tick " << i;
        EXPECT_GE(now.value, before.value) << "the bar went back at tick " << i;
        EXPECT_LE(now.value, now.maximum) << "the bar went past its end at tick " << i;
    }
    EXPECT_EQ(ProgressForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The compaction was whole: the shadow copy is the compact book, which has every save.
    {
        QFile a(home), b(book->GetShadowFileName(home));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll()) << "the shadow copy is not the compacted book";
    }
    ASSERT_EQ(checkAndOpen(home), 0);
    for (const QString &text : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
        EXPECT_EQ(described(text), 1) << text.toStdString();
    book->CloseBook();
}

// 账簿整理 with the backup first, and the exit's compaction, on a slow disk: every step that waits on
// the disk shows the wait, the window taking its messages. Held: the sync of the backup's copy (the
// backup's own copy, its check and its sync come between the backup's compaction and the dialog's),
// or the shadow copy's writes (the close for the backup, or the exit's close, waits for its thread).
struct HeldStep
{
    const char *name;
    bool exit;          // the exit's close and compaction; else 账簿整理 with the backup first
    bool heldShadowCopy; // else the backup's copy
};

void PrintTo(const HeldStep &S, std::ostream *Os) { *Os << S.name; }

class SlowDiskStepTest : public SlowDiskTest, public ::testing::WithParamInterface<HeldStep>
{
};

TEST_P(SlowDiskStepTest, TheWaitIsShownWhileTheStepWaits)
{
    // A book changed since its shadow copy: the next open copies it again.
    ASSERT_EQ(checkAndOpen(home), 0);
    store(QStringLiteral("之前"));
    book->CloseBook();
    const QString backups = RemoveBackslash(Settings->BackupPath());
    ASSERT_TRUE(QDir().mkpath(backups));
    testenv::PowerCut disk(folder.path());
    disk.hold(GetParam().heldShadowCopy ? books + QStringLiteral("/~$~$Home.*") : backups + QStringLiteral("/*"));
    ASSERT_EQ(checkAndOpen(home), 0);
    if (GetParam().heldShadowCopy)
        ASSERT_TRUE(disk.waitForHeld(5000)) << "the shadow copy never wrote";

    const HeldWait held = whileHeld(disk, [&] {
        if (GetParam().exit) {
            book->CloseBook();
            EXPECT_TRUE(book->CompactBook(home, QString()));
        } else {
            TCompactBookFm dialog(*book);
            dialog.show();
            dialog.edBookName()->setText(home);
            dialog.chkBackup()->setChecked(true);
            dialog.BtnOk()->click();
            EXPECT_EQ(boxes.empty() ? QString() : boxes.back().text, QStringLiteral("账薄整理成功！"));
        }
    });
    disk.stop();
    EXPECT_TRUE(held.loopRan) << "the window's loop never ran while the step waited";
    EXPECT_TRUE(held.seen) << "the step was not held, or the window took no message while it was";
    EXPECT_EQ(held.cursor, std::optional(Qt::WaitCursor));
    EXPECT_TRUE(held.progress) << "no progress window in a wait of the better part of a second";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ProgressForm, nullptr);
    if (!GetParam().exit)
        EXPECT_EQ(QDir(backups).entryList({QStringLiteral("Home_*.ls4k")}).size(), 1) << "no backup was made";
    book->CloseBook();
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(described(QStringLiteral("之前")), 1);
    book->CloseBook();
}

INSTANTIATE_TEST_SUITE_P(Steps, SlowDiskStepTest,
                         ::testing::Values(HeldStep{"CompactionAfterTheBackupsCopy", false, false},
                                           HeldStep{"CompactionAfterTheShadowCopy", false, true},
                                           HeldStep{"ExitDuringTheShadowCopy", true, true}),
                         [](const ::testing::TestParamInfo<HeldStep> &I) { return std::string(I.param.name); });

INSTANTIATE_TEST_SUITE_P(Ends, SlowDiskEndTest, ::testing::Values(HeldEnd{"Close", false}, HeldEnd{"Compaction", true}),
                         [](const ::testing::TestParamInfo<HeldEnd> &I) { return std::string(I.param.name); });

} // namespace slow_disk_test
