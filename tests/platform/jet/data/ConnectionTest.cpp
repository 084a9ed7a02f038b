#include "JetTestDb.h"

#include "JetCheckpointer.h"
#include "JetDataSet.h"

#include "DiskWatchdog.h"
#include "FailingVfs.h"
#include "PowerCut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace connection_test {

using namespace std::chrono_literals;

using jettest::JetDbTest;

namespace {

QString pragma(jet::Connection &db, const QString &name)
{
    jet::Statement s = db.prepare(QStringLiteral("PRAGMA ") + name);
    return s.step() ? s.columnText(0) : QString();
}

qint64 count(jet::Connection &db, const QString &table)
{
    jet::Statement s = db.prepare(QStringLiteral("SELECT count(*) FROM ") + table);
    s.step();
    return s.columnInt(0);
}

// Whether Write waited for the held Disk: it is released a while after Write began.
bool waitsForTheDisk(testenv::PowerCut &Disk, const std::function<void()> &Write)
{
    std::atomic<bool> released{false};
    std::thread slowDisk([&] {
        std::this_thread::sleep_for(300ms);
        released = true;
        Disk.release();
    });
    Write();
    const bool waited = released;
    slowDisk.join();
    return waited;
}

} // namespace

TEST_F(JetDbTest, OpensInWalModeWithForeignKeysOff)
{
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(pragma(db, QStringLiteral("journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(pragma(db, QStringLiteral("foreign_keys")), QStringLiteral("0"));
    db.close();
    EXPECT_FALSE(db.isOpen());
    db.open(fileName);
    EXPECT_EQ(pragma(db, QStringLiteral("journal_mode")), QStringLiteral("wal"));
}

TEST_F(JetDbTest, DoubleQuotedTextIsNeverTakenForAName)
{
    // Without this a misspelled column in double quotes would silently read as a text.
    EXPECT_THROW(db.prepare(QStringLiteral("SELECT \"nosuchcolumn\" FROM Items")), jet::EOleException);
    EXPECT_NO_THROW(db.prepare(QStringLiteral("SELECT \"Name\" FROM Items")));
}

TEST(JetConnection, OpenRefusesMissingAndDamagedFiles)
{
    testenv::TempFolder folder;
    jet::Connection db;
    const QString missing = folder.file(QStringLiteral("missing.db"));
    EXPECT_THROW(db.open(missing), jet::EOleException);
    EXPECT_FALSE(QFile::exists(missing)); // never made as a side effect

    const QString garbage = folder.file(QStringLiteral("garbage.db"));
    testenv::writeAll(garbage, QByteArray(4096, 'x'));
    try {
        db.open(garbage);
        FAIL() << "a file that is no database opened";
    } catch (const jet::EOleException &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("not a database"))) << e.message().toStdString();
        EXPECT_EQ(e.className(), QStringLiteral("EOleException"));
    }
    EXPECT_FALSE(db.isOpen());
}

TEST_F(JetDbTest, ExecuteReportsTheDatabaseMessage)
{
    try {
        db.execute(QStringLiteral("UPDATE Items SET Nmae = 'x'"));
        FAIL();
    } catch (const jet::EOleException &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Nmae"))) << e.message().toStdString();
        EXPECT_NE(e.code(), 0);
    }
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('a')")), 1);
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE Items SET Qty = 2")), 1);
}

TEST_F(JetDbTest, OneStatementAtATime)
{
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM Items; DELETE FROM Owners")), jet::EOleException);
    EXPECT_NO_THROW(db.execute(QStringLiteral("DELETE FROM Items;")));
    EXPECT_THROW(db.execute(QStringLiteral("   ")), jet::EOleException);
}

TEST_F(JetDbTest, ClosedConnectionRefusesStatements)
{
    db.close();
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM Items")), jet::EOleException);
    jet::DataSet set(&db);
    EXPECT_THROW(set.Open(QStringLiteral("SELECT * FROM Items")), jet::EOleException);
    EXPECT_FALSE(set.Active());
}

// ------------------------------------------------------------------------------------------------
// Transactions

TEST_F(JetDbTest, RollbackUndoesEveryStatementOfTheUnit)
{
    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('a')"));
    db.execute(QStringLiteral("INSERT INTO Owners (Owner) VALUES ('b')"));
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO Items (Nope) VALUES (1)")), jet::EOleException);
    EXPECT_EQ(db.transactionLevel(), 1);
    db.rollback();
    EXPECT_EQ(db.transactionLevel(), 0);
    EXPECT_EQ(count(db, QStringLiteral("Items")), 0);
    EXPECT_EQ(count(db, QStringLiteral("Owners")), 0);

    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('a')"));
    db.commit();
    EXPECT_EQ(count(db, QStringLiteral("Items")), 1);
}

TEST_F(JetDbTest, NestedUnitsRollBackOnlyTheirOwnStatements)
{
    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('outer')"));
    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('inner')"));
    db.rollback();
    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('kept')"));
    db.commit();
    EXPECT_EQ(db.transactionLevel(), 1);
    db.commit();
    jet::Statement s = db.prepare(QStringLiteral("SELECT group_concat(Name, ',') FROM (SELECT Name FROM Items ORDER BY ID)"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnText(0), QStringLiteral("outer,kept"));
}

TEST_F(JetDbTest, OnlyTheOutermostCommitStoresTheChange)
{
    jet::Connection other;
    other.open(fileName);
    db.beginTransaction();
    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('x')"));
    db.commit();
    EXPECT_EQ(count(other, QStringLiteral("Items")), 0);
    db.commit();
    EXPECT_EQ(count(other, QStringLiteral("Items")), 1);
}

TEST_F(JetDbTest, ScopedTransactionRollsBackWithoutCommit)
{
    {
        jet::Transaction unit(db);
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('a')"));
    }
    EXPECT_EQ(count(db, QStringLiteral("Items")), 0);
    {
        jet::Transaction unit(db);
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('a')"));
        unit.commit();
    }
    EXPECT_EQ(count(db, QStringLiteral("Items")), 1);
    EXPECT_THROW(db.commit(), jet::EOleException);
    EXPECT_THROW(db.rollback(), jet::EOleException);
}

TEST_F(JetDbTest, ClosingRollsBackAnOpenUnit)
{
    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('a')"));
    db.close();
    db.open(fileName);
    EXPECT_EQ(db.transactionLevel(), 0);
    EXPECT_EQ(count(db, QStringLiteral("Items")), 0);
}

// ------------------------------------------------------------------------------------------------
// Syncs

// The syncs asked of each file, counted by the failing layer while it fails nothing.
struct CountedSyncs
{
    testenv::FailingVfs layer{QStringLiteral("/no file of the tests/")};
    static int of(const QString &Name) { return testenv::FailingVfs::syncsOf(Name); }
};


// The open makes no sync of its own: a book just copied in would wait at its open until the
// copy's pages had all reached the disk. The book and its folder are synced on a thread of their
// own, and the first commit is confirmed only once that sync is done; every commit syncs the log.
TEST_F(JetDbTest, TheOpenWaitsForNoSyncTheFirstCommitWaitsForTheBook)
{
    addItems();
    db.close();
    testenv::PowerCut disk(folder.path());
    disk.hold(fileName);
    db.open(fileName); // returns while the sync of the book waits
    EXPECT_EQ(pragma(db, QStringLiteral("journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("2"));
    std::atomic<bool> released{false};
    std::thread slowDisk([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        disk.release();
    });
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('first')"));
    EXPECT_TRUE(released) << "a commit was confirmed before the book was on the disk";
    slowDisk.join();
    const int afterFirst = testenv::FailingVfs::syncsOf(fileName + QStringLiteral("-wal"));
    EXPECT_GT(afterFirst, 0);
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('second')"));
    EXPECT_GT(testenv::FailingVfs::syncsOf(fileName + QStringLiteral("-wal")), afterFirst);
    disk.stop();
    QStringList synced;
    for (int c = 0; c < disk.cuts(); ++c)
        if (disk.label(c).startsWith(QLatin1String("before sync")))
            synced << disk.label(c).section(QStringLiteral(", of "), 1);
    ASSERT_GE(synced.size(), 3);
    EXPECT_EQ(synced.mid(0, 2), QStringList({QStringLiteral("test.db"), QStringLiteral(".")})) << synced.join(QLatin1Char(' ')).toStdString();
    db.close();
    db.open(fileName);
    EXPECT_EQ(count(db, QStringLiteral("Items")), 7);
}

// What the open of a book writes of its own accord (under UnconfirmedWrites) waits for no sync of
// the book, and the sync begins once it is written: a book just copied in holds up no open. The
// first save after it waits for the sync as ever.
TEST_F(JetDbTest, WhatTheOpenWritesOfItsOwnWaitsForNoSync)
{
    addItems();
    db.close();
    testenv::PowerCut disk(folder.path());
    disk.hold(fileName);
    {
        const jet::UnconfirmedWrites own(db);
        db.open(fileName);
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('the open''s own')"));
        EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("0")); // the log is new: see below
    }
    EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("2"));
    EXPECT_TRUE(waitsForTheDisk(disk, [&] { db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('the user''s')")); }))
        << "a save was confirmed before the book was on the disk";
    disk.stop();
    EXPECT_EQ(count(db, QStringLiteral("Items")), 7);
}

// The log is new at every open: what the open writes of its own accord begins it without a sync,
// not even of its header (on ext4 that sync waits for the whole of a book just copied in), and the
// log's checkpoints wait until those writes end. The first confirmed commit syncs the log. A log
// that already holds frames (left by a killed run) keeps its header's sync.
TEST_F(JetDbTest, WhatTheOpenWritesOfItsOwnBeginsTheLogWithoutASync)
{
    addItems();
    db.close();
    const QString log = fileName + QStringLiteral("-wal");
    ASSERT_FALSE(QFileInfo::exists(log));
    testenv::PowerCut disk(folder.path());
    disk.hold(log);
    {
        const jet::UnconfirmedWrites own(db);
        testenv::DiskWatchdog watchdog(disk, 5s);
        db.open(fileName);
        EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("0"));
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('the open''s own')"));
        // A checkpoint's worth of pages: a checkpoint would sync the log first.
        db.executeNative(QStringLiteral("UPDATE Items SET Note = hex(randomblob(3000000)) WHERE ID = 1"));
        EXPECT_FALSE(disk.waitForHeld(300)) << "the log was synced, or checkpointed, before a write confirmed anything";
        EXPECT_FALSE(watchdog.end()) << "a write that confirms nothing waited for a sync of the log";
    }
    EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("2"));
    EXPECT_TRUE(waitsForTheDisk(disk, [&] { db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('the user''s')")); }))
        << "a save was confirmed before its log was on the disk";
    disk.stop();
    EXPECT_EQ(count(db, QStringLiteral("Items")), 7);
    db.close();

    // A log left with frames by a killed run is not begun anew: its header is synced as ever.
    const QString kept = folder.file(QStringLiteral("kept.db"));
    ASSERT_TRUE(QFile::copy(fileName, kept));
    sqlite3 *killed = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(kept).constData(), &killed), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(killed, "PRAGMA journal_mode=WAL; INSERT INTO Items (Name) VALUES ('left')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_db_config(killed, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(killed);
    ASSERT_GT(QFileInfo(kept + QStringLiteral("-wal")).size(), 0);
    const jet::UnconfirmedWrites own(db);
    db.open(kept);
    EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("1"));
    db.close();
}

// A book whose sync at the open failed (a broken disk) may not be on the disk as it was copied in:
// no commit into it is confirmed. Each fails with the I/O error of a sync and its errno, and
// leaves the book as it was.
TEST_F(JetDbTest, ABookWhoseSyncFailedConfirmsNoCommit)
{
    addItems();
    db.close();
    testenv::PowerCut disk(folder.path());
    disk.fail(fileName, EIO);
    db.open(fileName);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('refused')"));
            ADD_FAILURE() << "a commit was confirmed into a book that is not on the disk";
        } catch (const jet::EOleException &e) {
            EXPECT_EQ(e.code(), SQLITE_IOERR_FSYNC);
            EXPECT_EQ(e.systemErrno(), EIO);
        }
    }
    EXPECT_EQ(db.transactionLevel(), 0);
    disk.fail(fileName, 0);
    EXPECT_EQ(count(db, QStringLiteral("Items")), 5);
    {
        jet::Transaction unit(db);
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('refused too')"));
        EXPECT_THROW(unit.commit(), jet::EOleException);
    }
    EXPECT_EQ(count(db, QStringLiteral("Items")), 5);
    disk.stop();
}

// Every commit the connection confirmed outlasts a power cut at any of its syncs or between them
// (the drop of every write no sync covered, or the last of them torn): on a book long on the disk,
// and on one copied in with a plain copy just before its open, whose own pages and name are on the
// disk only once the open's sync of it is done. After each cut the book opens, passes its check and
// holds every row confirmed before the cut. A copy not yet on the disk holds nothing confirmed: a
// cut there leaves the copy as its own copying left it, and asks nothing. What the open writes of
// its own accord (UnconfirmedWrites, its log begun without a sync) may be lost with a cut before the
// first confirmed commit, never after it.
struct CommitCut
{
    const char *name;
    bool copied;
    bool openWrites = false;
};

void PrintTo(const CommitCut &c, std::ostream *os) { *os << c.name; }

class CommitCutTest : public JetDbTest, public ::testing::WithParamInterface<CommitCut>
{
};

TEST_P(CommitCutTest, EveryConfirmedCommitOutlivesACut)
{
    addItems();
    db.close();
    const QString books = folder.file(QStringLiteral("books"));
    ASSERT_TRUE(QDir().mkpath(books));
    const QString book = books + QStringLiteral("/test.db");
    std::error_code copyError;
    std::filesystem::copy_file(QFile::encodeName(fileName).toStdString(), QFile::encodeName(book).toStdString(), copyError);
    ASSERT_FALSE(copyError);

    // The rows each commit adds; a large one is a checkpoint's worth of pages.
    const QStringList commits{QStringLiteral("INSERT INTO Items (Name) VALUES ('one')"),
                              QStringLiteral("INSERT INTO Items (Name, Note) SELECT 'big', hex(randomblob(3000000))"),
                              QStringLiteral("UPDATE Items SET Qty = 42 WHERE Name = 'apple'"),
                              QStringLiteral("DELETE FROM Items WHERE Name = 'cherry'"),
                              QStringLiteral("INSERT INTO Owners (ItemID, Owner) VALUES (1, 'Cy')")};
    const QStringList states{QStringLiteral("apple|3|5|2"),  QStringLiteral("apple|3|6|2"), QStringLiteral("apple|3|7|2"),
                             QStringLiteral("apple|42|7|2"), QStringLiteral("apple|42|6|2"), QStringLiteral("apple|42|6|3")};
    const QString stateSql = QStringLiteral("SELECT (SELECT Name FROM Items WHERE ID = 1), (SELECT Qty FROM Items WHERE ID = 1), "
                                            "(SELECT count(*) FROM Items), (SELECT count(*) FROM Owners)");
    // The checkpoint the large commit asks for is made before the next commit: the cuts meet its
    // syncs, and the commits after it write the log from its start again.
    std::mutex checkpointed;
    std::condition_variable madeOne;
    std::vector<std::pair<int, int>> made;
    jet::checkpointer_test::AfterCheckpoint([&](int Log, int Copied) {
        std::lock_guard lock(checkpointed);
        made.emplace_back(Log, Copied);
        madeOne.notify_all();
    });
    testenv::PowerCut disk(books, GetParam().copied ? QStringList{book} : QStringList());
    if (GetParam().openWrites) {
        const jet::UnconfirmedWrites own(db);
        db.open(book);
        db.executeNative(QStringLiteral("UPDATE Items SET Note = 'opened' WHERE ID = 2"));
        // A checkpoint's worth of pages, which waits for the first confirmed commit.
        db.executeNative(QStringLiteral("UPDATE Items SET Note = hex(randomblob(3000000)) WHERE ID = 3"));
    } else {
        db.open(book);
    }
    for (const QString &sql : commits) {
        db.executeNative(sql);
        disk.confirm();
        if (&sql == &commits[1]) {
            std::unique_lock lock(checkpointed);
            EXPECT_TRUE(madeOne.wait_for(lock, std::chrono::minutes(1), [&] { return !made.empty(); })) << "no checkpoint was made";
            EXPECT_TRUE(!made.empty() && made[0].second > 0) << "the checkpoint wrote nothing into the book";
        }
    }
    jet::checkpointer_test::AfterCheckpoint({});
    disk.cutNow(QStringLiteral("before the close"));
    db.close();
    disk.cutNow(QStringLiteral("after the close"));
    disk.stop();

    int checked = 0;
    for (int c = 0; c < disk.cuts(); ++c)
        for (const auto mode : {testenv::PowerCut::Mode::Drop, testenv::PowerCut::Mode::Tear}) {
            if (mode == testenv::PowerCut::Mode::Tear && !disk.tears(c))
                continue;
            SCOPED_TRACE(disk.label(c).toStdString() + (mode == testenv::PowerCut::Mode::Tear ? " (torn)" : ""));
            if (disk.confirmedAt(c) == 0 && !disk.onDisk(c, book))
                continue;
            const QString after = folder.file(QStringLiteral("cut-%1-%2").arg(c).arg(int(mode)));
            ASSERT_TRUE(disk.restore(c, mode, after));
            jet::Connection cut;
            try {
                cut.open(after + QStringLiteral("/test.db"));
                EXPECT_EQ(pragma(cut, QStringLiteral("integrity_check")), QStringLiteral("ok"));
                jet::Statement state = cut.prepare(stateSql);
                ASSERT_TRUE(state.step());
                const QString held = QStringList{state.columnText(0), state.columnText(1), state.columnText(2), state.columnText(3)}.join(QLatin1Char('|'));
                // What came after the confirmed commits may be there too.
                EXPECT_TRUE(states.indexOf(held) >= disk.confirmedAt(c))
                    << held.toStdString() << " after " << disk.confirmedAt(c) << " confirmed commits";
                jet::Statement opened = cut.prepare(QStringLiteral("SELECT Note FROM Items WHERE ID = 2"));
                ASSERT_TRUE(opened.step());
                if (GetParam().openWrites && disk.confirmedAt(c) > 0)
                    EXPECT_EQ(opened.columnText(0), QStringLiteral("opened")) << "the open's own writes were lost after a confirmed commit";
            } catch (const jet::Error &e) {
                ADD_FAILURE() << "the book does not open: " << e.message().toStdString();
            }
            cut.close();
            QDir(after).removeRecursively();
            ++checked;
        }
    EXPECT_GT(checked, 10);
}

INSTANTIATE_TEST_SUITE_P(Books, CommitCutTest,
                         ::testing::Values(CommitCut{"LongOnTheDisk", false}, CommitCut{"JustCopiedIn", true},
                                           CommitCut{"OpenWritesLongOnTheDisk", false, true}, CommitCut{"OpenWritesJustCopiedIn", true, true}),
                         [](const ::testing::TestParamInfo<CommitCut> &info) { return std::string(info.param.name); });

// A writer in rollback mode (another program) that dies after the open's first statement leaves a
// journal that only the switch into WAL mode would find. It is played back with its syncs, never
// without: the book is as it was before that writer's change, and its file was synced.
TEST_F(JetDbTest, AJournalLeftDuringTheOpenIsPlayedBackWithItsSyncs)
{
    addItems();
    db.close();
    bool left = false;
    jet::connection_test::BeforeWalMode([&] {
        if (left)
            return;
        left = true;
        const pid_t child = ::fork();
        if (child == 0) {
            sqlite3 *writer = nullptr;
            sqlite3_open_v2(QFile::encodeName(fileName).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr);
            // A cache of one page spills the change into the file before the commit.
            sqlite3_exec(writer, "PRAGMA cache_size=1; BEGIN; UPDATE Items SET Note=hex(randomblob(3000));", nullptr, nullptr, nullptr);
            ::_exit(0); // dies in the middle of its change
        }
        ::waitpid(child, nullptr, 0);
    });
    CountedSyncs syncs;
    db.open(fileName);
    jet::connection_test::BeforeWalMode({});
    ASSERT_TRUE(left);
    EXPECT_GT(CountedSyncs::of(fileName), 0) << "the journal was played back without a sync";
    EXPECT_EQ(pragma(db, QStringLiteral("journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(pragma(db, QStringLiteral("synchronous")), QStringLiteral("2"));
    jet::Statement notes = db.prepare(QStringLiteral("SELECT group_concat(coalesce(Note, '-'), ',') FROM Items"));
    ASSERT_TRUE(notes.step());
    EXPECT_EQ(notes.columnText(0), QStringLiteral("-,yellow,-,dry,"));
    EXPECT_FALSE(QFile::exists(fileName + QStringLiteral("-journal")));
    EXPECT_EQ(pragma(db, QStringLiteral("integrity_check")), QStringLiteral("ok"));
    db.close(); // while its files' layer lives
}

// A journal that holds nothing (zeroed, as a writer may leave it) is no journal to play back: the
// open looks at it and still makes no sync.
TEST_F(JetDbTest, AnEmptiedJournalBesideTheBookCostsTheOpenNoSync)
{
    addItems();
    db.close();
    testenv::writeAll(fileName + QStringLiteral("-journal"), QByteArray(65536, '\0'));
    CountedSyncs syncs;
    db.open(fileName);
    EXPECT_EQ(CountedSyncs::of(fileName), 0);
    EXPECT_EQ(pragma(db, QStringLiteral("journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(count(db, QStringLiteral("Items")), 5);
    db.close();
}

// What the open leaves unsynced is only the header's mark of WAL mode. Were that write lost (the
// file's first page as it was before the open), what was committed into the log is still read.
TEST_F(JetDbTest, AChangeInTheLogOutlivesAnOpenWhoseHeaderNeverReachedTheDisk)
{
    db.close();
    QFile book(fileName);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QByteArray header = book.read(100);
    const int pageSize = (uchar(header.at(16)) << 8 | uchar(header.at(17))) == 1 ? 65536 : uchar(header.at(16)) << 8 | uchar(header.at(17));
    book.seek(0);
    const QByteArray firstPage = book.read(pageSize);
    book.close();
    ASSERT_EQ(firstPage.at(18), 1); // a closed book is in rollback-journal mode

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        jet::Connection writer;
        writer.open(fileName);
        writer.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('committed')"));
        ::_exit(0); // ended without a close: the change is only in the log
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_TRUE(QFile::exists(fileName + QStringLiteral("-wal")));

    ASSERT_TRUE(book.open(QIODevice::ReadWrite));
    ASSERT_EQ(book.read(pageSize).at(18), 2);
    book.seek(0);
    book.write(firstPage);
    book.close();

    db.open(fileName);
    EXPECT_EQ(count(db, QStringLiteral("Items")), 1);
    jet::Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.columnText(0), QStringLiteral("ok"));
}

// ------------------------------------------------------------------------------------------------
// Attached databases and the schema

class AttachTest : public JetDbTest
{
protected:
    void SetUp() override
    {
        JetDbTest::SetUp();
        linkName = folder.file(QStringLiteral("link.mdb"));
        jet::Connection link;
        jet::OpenOptions create;
        create.create = true;
        link.open(linkName, create);
        link.executeNative(QStringLiteral("CREATE TABLE Prices (ID INTEGER PRIMARY KEY, PriceDate DATETIME, Price CURRENCY);"
                                          "INSERT INTO Prices VALUES (1, 39448, 9.5);"));
    }
    QString linkName;
};

// Whether the process holds a map of File itself (not of its "-shm"), as /proc/self/maps lists them.
bool mapped(const QString &File)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = " " + QFile::encodeName(QFileInfo(File).canonicalFilePath());
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.endsWith(name))
            return true;
    return false;
}

// A book, and what it attaches, read through a small page cache, never through a map of the file
// (which would keep every page read resident in the process, and turn a read of a page that another
// program cut off into SIGBUS). The rows read are the same before and after a change that the log
// holds and once it is written into the file.
TEST_F(AttachTest, ABookAndWhatItAttachesAreReadThroughASmallCacheNeverAMap)
{
    addItems();
    db.executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); // the pages in the file, not in the log
    db.attach(linkName, QStringLiteral("lslink"));
    EXPECT_EQ(pragma(db, QStringLiteral("mmap_size")), QStringLiteral("0"));
    EXPECT_EQ(pragma(db, QStringLiteral("lslink.mmap_size")), QStringLiteral("0"));
    EXPECT_EQ(pragma(db, QStringLiteral("cache_size")), QStringLiteral("-2000"));
    EXPECT_EQ(count(db, QStringLiteral("Items")), 5);
    EXPECT_EQ(count(db, QStringLiteral("Prices")), 1);
    EXPECT_FALSE(mapped(fileName));
    EXPECT_FALSE(mapped(linkName));

    db.executeNative(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('in the log')"));
    EXPECT_EQ(count(db, QStringLiteral("Items")), 6);
    db.executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_EQ(count(db, QStringLiteral("Items")), 6);
    jet::Statement names = db.prepare(QStringLiteral("SELECT group_concat(Name, ',') FROM Items"));
    ASSERT_TRUE(names.step());
    EXPECT_EQ(names.columnText(0), QStringLiteral("apple,Banana,cherry,apricot,blueberry,in the log"));
    EXPECT_FALSE(mapped(fileName));
}

TEST_F(AttachTest, UnqualifiedNamesReachTheAttachedDatabaseAcrossReopen)
{
    db.attach(linkName, QStringLiteral("lslink"));
    EXPECT_EQ(count(db, QStringLiteral("Prices")), 1);
    db.close();
    db.open(fileName);
    EXPECT_EQ(count(db, QStringLiteral("Prices")), 1);
    ASSERT_EQ(db.attachments().size(), 1);
    EXPECT_EQ(db.attachments().first().first, QStringLiteral("lslink"));

    db.detach(QStringLiteral("lslink"));
    EXPECT_THROW(db.prepare(QStringLiteral("SELECT * FROM Prices")), jet::EOleException);
    db.close();
    db.open(fileName);
    EXPECT_THROW(db.prepare(QStringLiteral("SELECT * FROM Prices")), jet::EOleException);
}

TEST_F(AttachTest, AttachRefusesMissingFilesAndBadAliases)
{
    const QString missing = folder.file(QStringLiteral("nothere.mdb"));
    EXPECT_THROW(db.attach(missing, QStringLiteral("lslink")), jet::EOleException);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_THROW(db.attach(linkName, QStringLiteral("x\"; DROP TABLE Items; --")), jet::EOleException);
    EXPECT_THROW(db.attach(linkName, QStringLiteral("main")), jet::EOleException);
    EXPECT_TRUE(db.attachments().isEmpty());
}

TEST_F(AttachTest, SchemaKnowsDateColumnsOfEveryDatabaseAndFollowsChanges)
{
    db.attach(linkName, QStringLiteral("lslink"));
    const jet::SchemaInfo *schema = db.schemaInfo();
    EXPECT_TRUE(schema->isDateColumn(QStringLiteral("Items"), QStringLiteral("TDate")));
    EXPECT_TRUE(schema->isDateColumn(QStringLiteral("items"), QStringLiteral("tdate")));
    EXPECT_TRUE(schema->isDateColumn(QString(), QStringLiteral("TDATE")));
    EXPECT_TRUE(schema->isDateColumn(QStringLiteral("Prices"), QStringLiteral("PriceDate")));
    EXPECT_FALSE(schema->isDateColumn(QStringLiteral("Items"), QStringLiteral("Name")));
    EXPECT_FALSE(schema->isDateColumn(QStringLiteral("Owners"), QStringLiteral("TDate")));
    EXPECT_FALSE(schema->isDateColumn(QStringLiteral("Items"), QStringLiteral("Later")));

    db.execute(QStringLiteral("ALTER TABLE Items ADD COLUMN Later DATETIME"));
    EXPECT_TRUE(schema->isDateColumn(QStringLiteral("Items"), QStringLiteral("Later")));
    db.executeNative(QStringLiteral("CREATE TABLE Fresh (Stamp DATE)"));
    EXPECT_TRUE(schema->isDateColumn(QString(), QStringLiteral("Stamp")));
}

// The kinds read of one book's tables are shared with every later connection of the process; each
// connection must still see the kinds of the tables its own file holds now.
TEST_F(JetDbTest, EachConnectionSeesTheKindsOfItsOwnFilesTables)
{
    struct Case
    {
        const char *what;
        const char *schema; // the other file's tables
        bool tdateIsDate, laterIsDate;
    };
    const Case cases[] = {
        {"the same tables", jettest::ItemsSchema, true, false},
        {"the same table names, TDate held as text",
         "CREATE TABLE Items (ID INTEGER PRIMARY KEY, Name TEXT(50), TDate TEXT, Later DATETIME);", false, true},
        {"the same tables and one more date column", "CREATE TABLE Items (ID INTEGER PRIMARY KEY, TDate DATETIME, Later DATE);",
         true, true},
    };
    const jet::SchemaInfo *schema = db.schemaInfo();
    ASSERT_TRUE(schema->isDateColumn(QStringLiteral("Items"), QStringLiteral("TDate"))); // this file's kinds read
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString other = folder.file(QStringLiteral("other%1.db").arg(++n));
        {
            jet::Connection make;
            jet::OpenOptions create;
            create.create = true;
            make.open(other, create);
            make.executeNative(QString::fromLatin1(c.schema));
        }
        jet::Connection second;
        second.open(other);
        EXPECT_EQ(second.schemaInfo()->isDateColumn(QStringLiteral("Items"), QStringLiteral("TDate")), c.tdateIsDate);
        EXPECT_EQ(second.schemaInfo()->isDateColumn(QStringLiteral("Items"), QStringLiteral("Later")), c.laterIsDate);
        EXPECT_EQ(second.schemaInfo()->isDateColumn(QString(), QStringLiteral("Later")), c.laterIsDate);
    }
    // Another connection changes this file's table: opened again, this connection sees the change.
    {
        jet::Connection writer;
        writer.open(fileName);
        writer.executeNative(QStringLiteral("ALTER TABLE Items ADD COLUMN Later DATETIME"));
    }
    db.close();
    db.open(fileName);
    EXPECT_TRUE(db.schemaInfo()->isDateColumn(QStringLiteral("Items"), QStringLiteral("Later")));
    EXPECT_TRUE(db.schemaInfo()->isDateColumn(QStringLiteral("Items"), QStringLiteral("TDate")));
}

TEST_F(AttachTest, TableNamesListTheBooksTablesAndViewsOnly)
{
    db.attach(linkName, QStringLiteral("lslink"));
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('a')")); // makes sqlite_sequence
    EXPECT_EQ(db.tableNames(), (QStringList{QStringLiteral("BigItems"), QStringLiteral("Items"), QStringLiteral("Owners")}));
    EXPECT_EQ(db.columnNames(QStringLiteral("owners")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("ItemID"), QStringLiteral("Owner")}));
    EXPECT_EQ(db.columnNames(QStringLiteral("Prices")).size(), 3); // an attached table's columns
    EXPECT_TRUE(db.columnNames(QStringLiteral("Nope")).isEmpty());
}

TEST_F(JetDbTest, CachedSelectSeesAddedColumns)
{
    jet::DataSet set(&db);
    set.Open(QStringLiteral("SELECT * FROM Owners"));
    EXPECT_EQ(set.FieldCount(), 3);
    db.execute(QStringLiteral("ALTER TABLE Owners ADD COLUMN Extra INTEGER"));
    set.Open(QStringLiteral("SELECT * FROM Owners"));
    EXPECT_EQ(set.FieldCount(), 4);
    EXPECT_NE(set.FindField(QStringLiteral("Extra")), nullptr);
}

TEST_F(JetDbTest, CopyOfAnOpenDatabaseHoldsItsLatestChanges)
{
    db.executeNative(QStringLiteral("PRAGMA wal_autocheckpoint=0")); // changes stay in the log
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('only in the log')"));
    const QString copy = folder.file(QStringLiteral("copy.db"));
    testenv::writeAll(copy, QByteArray("stale"));
    db.copyTo(copy);
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('after the copy')"));

    jet::Connection other;
    other.open(copy);
    EXPECT_EQ(count(other, QStringLiteral("Items")), 1);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.copy*")}, QDir::Files | QDir::Hidden).size(), 0);
}
} // namespace connection_test
