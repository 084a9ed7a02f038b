#include "JetTestDb.h"

#include "JetCompact.h"
#include "JetConnection.h"
#include "JetDataSet.h"
#include "JetWaitProgress.h"

#include "LockHolder.h"
#include "TrustedPath.h"

#include "AclText.h"
#include "LocalAccounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace compact_test {

using jettest::JetDbTest;

namespace {

class CompactTest : public JetDbTest
{
protected:
    void SetUp() override
    {
        JetDbTest::SetUp();
        // Enough rows to leave free pages behind when most are deleted.
        db.beginTransaction();
        jet::Statement insert = db.prepare(QStringLiteral("INSERT INTO Items (Name, Amount, Note) VALUES (?1, ?2, ?3)"));
        for (int i = 0; i < 2000; ++i) {
            insert.bindText(1, QStringLiteral("item %1").arg(i));
            insert.bindDouble(2, i * 0.01);
            insert.bindText(3, QString(200, QLatin1Char('n')));
            insert.run();
            insert.reset();
        }
        db.commit();
        db.execute(QStringLiteral("DELETE FROM Items WHERE ID > 100"));
        db.close();
    }

    void TearDown() override
    {
        jet::setCompactTestHook({});
        jet::SetDiskWaitSign({});
    }

    QStringList folderEntries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    qint64 itemCount()
    {
        db.open(fileName);
        jet::DataSet s(&db);
        s.Open(QStringLiteral("SELECT count(*) AS n, sum(Amount) AS total FROM Items"));
        const qint64 n = s.FieldByName("n")->AsLargeInt();
        EXPECT_EQ(s.FieldByName("total")->AsCurrency(), Currency::fromRaw(495000)); // 0.00 + ... + 0.99
        db.close();
        return n;
    }
};

// A member who writes a family's book through an entry of the book's ACL, and not through its group,
// compacts it: the compacted book stays open to its owner and gives the group no more than it had.
TEST_F(CompactTest, AMemberWhoWritesTheBookThroughAnEntryCompactsItAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account";
    const std::optional<testenv::LocalAccount> member = testenv::LocalAccounts::read().find(true);
    constexpr uid_t Owner = 12345;
    constexpr gid_t Family = 4242;
    if (!member || member->gid == Family)
        GTEST_SKIP() << "no account of this machine with a group of its own";
    // A folder the member can reach: the family's, which its owner and the member write.
    QByteArray base("/tmp/larkspend-compact-XXXXXX");
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    const QString shared = QString::fromLocal8Bit(base);
    const QString book = shared + QStringLiteral("/Home.ls4");
    db.close();
    ASSERT_TRUE(QFile::copy(fileName, book));
    ASSERT_EQ(::chown(base.constData(), Owner, Family), 0);
    ASSERT_EQ(::chmod(base.constData(), 02750), 0);
    ASSERT_EQ(::chown(QFile::encodeName(book).constData(), Owner, Family), 0);
    const QString entry = QStringLiteral("u:%1:rw").arg(member->uid);
    if (!testenv::setAcl(shared, QStringLiteral("u::rwx,%1x,g::r-x,m::rwx,o::---").arg(entry))
        || !testenv::setAcl(book, QStringLiteral("u::rw-,%1-,g::r--,m::rw-,o::---").arg(entry))) {
        QDir(shared).removeRecursively();
        GTEST_SKIP() << "the file system refuses ACLs";
    }

    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t group = member->gid;
        if (::setgroups(1, &group) != 0 || ::setgid(member->gid) != 0 || ::setuid(member->uid) != 0)
            ::_exit(99);
        try {
            jet::compactFile(book);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const int fd = ::open(QFile::encodeName(book).constData(), O_PATH | O_CLOEXEC);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    const win::TWriters writers = win::ReadWriters(fd, st);
    ::close(fd);
    QDir(shared).removeRecursively();
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 99) << "could not become " << member->name.toStdString();
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the member could not compact the book";
    EXPECT_EQ(st.st_uid, member->uid) << "not compacted";
    EXPECT_FALSE(writers.GroupWrites) << "the book's group may write the compacted book";
    EXPECT_FALSE(writers.Everyone);
    EXPECT_TRUE(win::MayWrite(writers, Owner)) << "the book's owner is shut out";
    EXPECT_TRUE(win::MayWrite(writers, member->uid));
}

} // namespace

TEST_F(CompactTest, KeepsEveryRowAndShrinksTheFile)
{
    const qint64 before = QFileInfo(fileName).size();
    jet::compactFile(fileName);
    EXPECT_LT(QFileInfo(fileName).size(), before / 2);
    EXPECT_EQ(itemCount(), 100);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("test.db")}); // no copy left behind
}

// The compaction waits as one, its length known once the book's is: the copy and its check are full
// when the checked copy is used, and what the use reports of itself moves the rest of the bar, which
// never goes back nor past its end. The wait is told over once, at its end.
TEST_F(CompactTest, TheWaitTellsHowFarTheCompactionIs)
{
    std::vector<jet::DiskWait> seen;
    std::atomic<size_t> told{0};
    jet::SetDiskWaitSign([&](const jet::DiskWait &Wait) {
        seen.push_back(Wait);
        told = seen.size();
    });
    constexpr int UseSteps = 5;
    std::optional<size_t> useBegan;
    jet::compactFile(fileName, [&](const jet::WorkFile &) {
        // Told on the window's thread about every tenth of a second: each step outlasts one tell.
        useBegan = told.load();
        for (int i = 1; i <= UseSteps; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            jet::ReportWaitPart(i, UseSteps);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    });
    jet::SetDiskWaitSign({});
    ASSERT_TRUE(useBegan);
    ASSERT_GE(seen.size(), size_t(UseSteps + 2));
    ASSERT_TRUE(seen.back().Ended);
    seen.pop_back();
    const qint64 total = seen.back().Total;
    ASSERT_GT(total, 0) << "the compaction's length was never told";
    std::set<qint64> inTheUse; // the values told while the checked copy was used, short of the end
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const jet::DiskWait &w = seen[i];
        EXPECT_EQ(w.Kind, jet::DiskWaitKind::Flush);
        EXPECT_TRUE(w.MayPump);
        EXPECT_FALSE(w.Ended);
        if (i > 0 && seen[i - 1].Total > 0) {
            EXPECT_EQ(w.Total, total) << "the length changed";
            EXPECT_GE(w.Done, seen[i - 1].Done) << "the wait went back";
        }
        EXPECT_LE(w.Done, w.Total) << "past the end";
        if (i >= *useBegan + 1 && w.Total > 0) {
            // The copy and its check are done: two parts of three.
            EXPECT_GE(w.Done * 3, total * 2 - 3) << "the copy and its check were not full when the copy was used";
            if (w.Done < total)
                inTheUse.insert(w.Done);
        }
    }
    EXPECT_GE(inTheUse.size(), size_t(UseSteps - 2)) << "the use of the checked copy did not move the wait";
    EXPECT_EQ(itemCount(), 100);
}

TEST_F(CompactTest, FailureBeforeTheRenameLeavesTheFileAsItWas)
{
    const QByteArray original = testenv::readAll(fileName);
    QString seenCopy;
    jet::setCompactTestHook([&](jet::CompactStage stage, const QString &copy) {
        seenCopy = copy;
        if (stage == jet::CompactStage::Verified)
            throw std::runtime_error("disk pulled");
    });
    EXPECT_THROW(jet::compactFile(fileName), std::runtime_error);
    EXPECT_EQ(QFileInfo(seenCopy).absolutePath(), QFileInfo(fileName).absolutePath()); // beside the book
    EXPECT_EQ(testenv::readAll(fileName), original);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("test.db")});
    EXPECT_EQ(itemCount(), 100);
}

TEST_F(CompactTest, ACopyThatFailsItsCheckIsNeverUsed)
{
    const QByteArray original = testenv::readAll(fileName);
    // Damage the copy after it is written: the check must catch it.
    jet::setCompactTestHook([](jet::CompactStage stage, const QString &copy) {
        if (stage != jet::CompactStage::Copied)
            return;
        QByteArray bytes = testenv::readAll(copy);
        bytes.truncate(bytes.size() / 2);
        testenv::writeAll(copy, bytes);
    });
    EXPECT_THROW(jet::compactFile(fileName), jet::Error);
    EXPECT_EQ(testenv::readAll(fileName), original);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("test.db")});
    EXPECT_EQ(itemCount(), 100);
}

TEST_F(CompactTest, AFileInUseIsNotCompacted)
{
    jet::Connection other;
    other.open(fileName);
    jet::DataSet s(&other);
    s.Open(QStringLiteral("SELECT * FROM Items"));
    EXPECT_THROW(jet::compactFile(fileName), jet::EOleException);
    other.execute(QStringLiteral("DELETE FROM Items WHERE ID = 1")); // still usable and writable
    other.close();
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("test.db")});
}

// A file in rollback-journal mode that another connection holds, in the middle of its write or of
// its read: the compaction is refused with the lock's error naming the file (so that whoever holds
// it is said), nothing is replaced, and the holder's write, committed afterwards, is in the file.
TEST_F(CompactTest, AFileInRollbackModeThatAnyoneHoldsIsNeverReplaced)
{
    struct Row
    {
        const char *name;
        const char *hold; // what the holder has begun and not ended
    };
    const Row rows[] = {
        {"an open write", "BEGIN IMMEDIATE; INSERT INTO Items (Name, Amount) VALUES ('held', 0)"},
        {"an open read", "BEGIN; SELECT count(*) FROM Items"},
    };
    {
        sqlite3 *mode = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fileName).constData(), &mode), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(mode, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(mode);
    }
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The holder is another process (a member's program): it begins, says so, and ends when told.
        int toHolder[2], fromHolder[2];
        ASSERT_EQ(::pipe(toHolder), 0);
        ASSERT_EQ(::pipe(fromHolder), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            sqlite3 *db = nullptr;
            char go = 0;
            const bool held = sqlite3_open(QFile::encodeName(fileName).constData(), &db) == SQLITE_OK
                              && sqlite3_exec(db, row.hold, nullptr, nullptr, nullptr) == SQLITE_OK;
            const char said = held ? 'h' : 'x';
            if (::write(fromHolder[1], &said, 1) != 1 || ::read(toHolder[0], &go, 1) != 1)
                ::_exit(2);
            ::_exit(held && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
        }
        char said = 0;
        ASSERT_EQ(::read(fromHolder[0], &said, 1), 1);
        ASSERT_EQ(said, 'h');
        const QByteArray before = testenv::readAll(fileName);
        try {
            jet::compactFile(fileName);
            ADD_FAILURE() << "a held file was compacted";
        } catch (const jet::EOleException &e) {
            EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY) << e.message().toStdString();
            EXPECT_EQ(e.file(), canonical);
            bool named = false;
            for (const win::TLockHolder &h : win::LockHolders({e.file()}))
                named = named || h.Pid == holder;
            EXPECT_TRUE(named) << "the holder is not found from the refusal";
        }
        EXPECT_EQ(testenv::readAll(fileName), before);
        const char go = 'g';
        EXPECT_EQ(::write(toHolder[1], &go, 1), 1);
        int status = 0;
        ASSERT_EQ(::waitpid(holder, &status, 0), holder);
        for (const int fd : {toHolder[0], toHolder[1], fromHolder[0], fromHolder[1]})
            ::close(fd);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder's commit failed";
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("test.db")});
    }
    // Unheld, it is compacted, and nobody may take it until the copy is in its place.
    int readerRc = SQLITE_OK;
    jet::setCompactTestHook([&](jet::CompactStage stage, const QString &) {
        if (stage != jet::CompactStage::Verified)
            return;
        sqlite3 *reader = nullptr;
        sqlite3_open(QFile::encodeName(fileName).constData(), &reader);
        readerRc = sqlite3_exec(reader, "SELECT count(*) FROM Items", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
    });
    jet::compactFile(fileName);
    EXPECT_EQ(readerRc, SQLITE_BUSY) << "another connection read the file during the exchange";

    db.open(fileName);
    jet::DataSet s(&db);
    s.Open(QStringLiteral("SELECT count(*) AS n FROM Items WHERE Name = 'held'"));
    EXPECT_EQ(s.FieldByName("n")->AsInteger(), 1) << "the holder's write was lost";
    s.Close();
    db.close();
}

TEST_F(CompactTest, MissingFileFails)
{
    EXPECT_THROW(jet::compactFile(folder.file(QStringLiteral("nothing.db"))), jet::EOleException);
}

TEST_F(CompactTest, ChangesLeftInTheLogByACrashAreKept)
{
    // A copy of the file and its log taken while a connection has changes only in the log is what
    // a crash leaves behind.
    db.open(fileName);
    db.executeNative(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    db.execute(QStringLiteral("INSERT INTO Items (Name, Amount) VALUES ('late', 0)"));
    const QString crashed = folder.file(QStringLiteral("crashed.db"));
    ASSERT_TRUE(testenv::copyFile(fileName, crashed));
    ASSERT_TRUE(testenv::copyFile(fileName + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")));
    db.close();
    ASSERT_GT(QFileInfo(crashed + QStringLiteral("-wal")).size(), 0);

    jet::compactFile(crashed);
    EXPECT_FALSE(QFileInfo::exists(crashed + QStringLiteral("-wal")) && QFileInfo(crashed + QStringLiteral("-wal")).size() > 0);
    jet::Connection check;
    check.open(crashed);
    jet::DataSet s(&check);
    s.Open(QStringLiteral("SELECT count(*) AS n FROM Items"));
    EXPECT_EQ(s.FieldByName("n")->AsInteger(), 101);
}

TEST_F(CompactTest, TheCompactedFileKeepsItsAccess)
{
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                        | QFile::WriteGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(fileName, shared));
    jet::compactFile(fileName);
    EXPECT_EQ(QFileInfo(fileName).permissions(), shared);
    EXPECT_EQ(itemCount(), 100);
}

// A family's book that another member compacts (on the way out) stays open to its owner and its
// group as it was: the same contents lend nobody more than they had, and never a set-ID bit.
TEST_F(CompactTest, ABookOfAnotherMemberKeepsItsReadAndWriteBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the book to another member";
    const struct
    {
        mode_t before;
        bool groupWrites;
    } cases[] = {{0660, true}, {0640, false}, {06770, true}, {0600, false}};
    const QByteArray name = QFile::encodeName(fileName);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_EQ(::chown(name.constData(), 12345, 12345), 0);
        // No entry the last turn gave it: the mode's group bits are the group's own.
        testenv::setAcl(fileName, QStringLiteral("u::rw-,g::---,o::---"));
        ASSERT_EQ(::chmod(name.constData(), c.before), 0);
        jet::compactFile(fileName);
        const int fd = ::open(name.constData(), O_PATH | O_CLOEXEC);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        const win::TWriters writers = win::ReadWriters(fd, st);
        ::close(fd);
        EXPECT_EQ(st.st_mode & 07007, 0u);
        EXPECT_EQ(st.st_gid, 12345u);
        EXPECT_TRUE(win::MayWrite(writers, 12345)) << "its owner is shut out";
        EXPECT_EQ(writers.GroupWrites, c.groupWrites);
        EXPECT_EQ(itemCount(), 100);
    }
}
} // namespace compact_test
