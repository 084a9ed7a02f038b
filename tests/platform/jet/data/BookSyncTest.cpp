// A slow disk and the window's thread: the sync of a book copied in holds up no other file's sync,
// the first save into it waits for that sync outside SQLite's calls and shows the wait, a write into
// a book another program holds shows SQLite's busy time, and the record of work files is never held
// through a sync. The power-cut layer's held syncs (PowerCut::hold) stand in for the slow disk.
#include "JetTestDb.h"

#include "EnvScope.h"
#include "DiskWatchdog.h"
#include "PowerCut.h"

#include "Leftovers.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

namespace book_sync_test {

using jettest::JetDbTest;
using namespace std::chrono_literals;

namespace {

qint64 rows(jet::Connection &db)
{
    jet::Statement s = db.prepare(QStringLiteral("SELECT count(*) FROM Items"));
    s.step();
    return s.columnInt(0);
}

class BookSyncTest : public JetDbTest
{
protected:
    // The book copied in with a plain copy just before its open: neither its pages nor its name are on
    // the disk yet.
    void copyIn()
    {
        addItems();
        db.close();
        const QString elsewhere = folder.file(QStringLiteral("elsewhere.db"));
        ASSERT_TRUE(QFile::rename(fileName, elsewhere));
        std::error_code error;
        std::filesystem::copy_file(QFile::encodeName(elsewhere).toStdString(), QFile::encodeName(fileName).toStdString(), error);
        ASSERT_FALSE(error);
    }
    void TearDown() override { jet::SetDiskWaitSign({}); }
};

} // namespace

// The pages of a book just copied in are written back in steps before its sync: while the disk is
// slow with them, the journal of the file system waits for none, and a settings file written
// meanwhile is on the disk at once. The first save still waits for the book.
TEST_F(BookSyncTest, TheBookCopiedInHoldsUpNoOtherFilesSync)
{
    copyIn();
    testenv::PowerCut disk(folder.path(), {fileName});
    disk.hold(fileName, testenv::PowerCut::Journal::Shared);
    db.open(fileName);
    ASSERT_TRUE(disk.waitForHeld(5000)) << "the book's sync never began";
    auto settings = std::async(std::launch::async, [&] {
        return WriteWholeFile(folder.file(QStringLiteral("Larkspend.ini")), QByteArray("[Larkspend]\r\nFirstNewAcct=0\r\n"));
    });
    const bool returned = settings.wait_for(2s) == std::future_status::ready;
    disk.release();
    EXPECT_TRUE(returned) << "the settings waited for the copy of the book to reach the disk";
    EXPECT_TRUE(settings.get());
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('first')"));
    disk.stop();
    EXPECT_EQ(rows(db), 6);
}

// The first save into a book whose sync is under way waits for it before SQLite begins: the wait is
// shown every tenth of a second with how much of the book is on the disk, the window may repaint
// meanwhile (no statement is under way), and the end of the wait is told once.
TEST_F(BookSyncTest, TheFirstSaveShowsItsWaitForTheBook)
{
    copyIn();
    const qint64 size = QFileInfo(fileName).size();
    testenv::PowerCut disk(folder.path(), {fileName});
    disk.hold(fileName);
    db.open(fileName);
    ASSERT_TRUE(disk.waitForHeld(5000));
    std::vector<jet::DiskWait> seen;
    bool outsideSqlite = true;
    jet::SetDiskWaitSign([&](const jet::DiskWait &Wait) {
        seen.push_back(Wait);
        outsideSqlite = outsideSqlite && sqlite3_get_autocommit(db.handle()) != 0 && rows(db) == 5;
        if (seen.size() == 3)
            disk.release();
    });
    testenv::DiskWatchdog watchdog(disk, 5s);
    for (const char *sql : {"INSERT INTO Items (Name) VALUES ('first')", "INSERT INTO Items (Name) VALUES ('second')"})
        db.execute(QString::fromLatin1(sql));
    EXPECT_FALSE(watchdog.end()) << "the save waited without a sign";
    disk.stop();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_TRUE(outsideSqlite);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].Kind, jet::DiskWaitKind::BookSync);
        EXPECT_TRUE(seen[i].MayPump);
        EXPECT_EQ(seen[i].Ended, i + 1 == seen.size());
        EXPECT_LE(seen[i].Done, seen[i].Total);
    }
    EXPECT_EQ(seen.back().Total, size);
    EXPECT_EQ(rows(db), 7);
}

// A write into a book another program holds waits for it, up to SQLite's busy time, with the wait
// shown, and goes on once the other lets go.
TEST_F(BookSyncTest, AWriteIntoAHeldBookShowsTheBusyTime)
{
    addItems();
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(fileName).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<jet::DiskWait> seen;
    jet::SetDiskWaitSign([&](const jet::DiskWait &Wait) {
        seen.push_back(Wait);
        if (seen.size() == 3)
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('after the other')"));
    sqlite3_close(other);
    // The write waits in the program's own loop, outside SQLite's calls: the window may repaint, and
    // the wait is told over once the book is had.
    ASSERT_GE(seen.size(), 4u);
    for (const jet::DiskWait &wait : seen) {
        EXPECT_EQ(wait.Kind, jet::DiskWaitKind::HeldBook);
        EXPECT_TRUE(wait.MayPump);
        EXPECT_EQ(wait.Ended, &wait == &seen.back());
        EXPECT_GE(wait.ElapsedMs, 100);
    }
    EXPECT_EQ(rows(db), 6);
}

// The record of work files is written under its lock and synced after it: a writer that records a
// work file while another's record waits for a slow disk goes on at once.
TEST_F(BookSyncTest, TheRecordOfWorkFilesIsNotHeldThroughItsSync)
{
    const QString data = folder.file(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    const testenv::EnvScope dataHome("XDG_DATA_HOME", QFile::encodeName(data));
    const QByteArray first = QFile::encodeName(folder.file(QStringLiteral("~$one.tmp")));
    const QByteArray second = QFile::encodeName(folder.file(QStringLiteral("~$two.tmp")));
    TWorkFileRecord warmUp;
    ASSERT_TRUE(warmUp.Add(first)); // the ledger is made
    warmUp.Drop();
    testenv::PowerCut disk(folder.path());
    disk.hold(data + QStringLiteral("/Larkspend/WorkFiles.ledger"));
    TWorkFileRecord slow;
    auto held = std::async(std::launch::async, [&] { return slow.Add(first); });
    ASSERT_TRUE(disk.waitForHeld(5000));
    TWorkFileRecord quick;
    auto other = std::async(std::launch::async, [&] { return quick.Add(second, -1, false); });
    const bool returned = other.wait_for(2s) == std::future_status::ready;
    disk.release();
    EXPECT_TRUE(returned) << "a record waited for the sync of another";
    EXPECT_TRUE(held.get());
    EXPECT_TRUE(other.get());
    disk.stop();
    const QStringList recorded = RecordedWorkFiles();
    EXPECT_TRUE(recorded.contains(QFile::decodeName(first)) && recorded.contains(QFile::decodeName(second))) << recorded.join(' ').toStdString();
    slow.Drop();
    quick.Drop();
}

// The commit that fills the log does not write the log into the file: the checkpoint runs on a thread
// of its own, and a slow disk under it holds up no commit of the window's thread.
TEST_F(BookSyncTest, TheLogsCheckpointRunsOffTheThreadThatCommits)
{
    addItems();
    testenv::PowerCut disk(folder.path());
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('before')"));
    disk.hold(fileName);
    {
        testenv::DiskWatchdog watchdog(disk, 3s);
        // More pages than the log holds before a checkpoint.
        db.executeNative(QStringLiteral("INSERT INTO Items (Name, Note) SELECT 'big', hex(randomblob(3000000))"));
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('after')"));
        EXPECT_FALSE(watchdog.end()) << "a commit waited for the checkpoint of the log";
    }
    disk.release();
    db.close();
    disk.stop();
    db.open(fileName);
    EXPECT_EQ(rows(db), 8);
}

} // namespace book_sync_test
