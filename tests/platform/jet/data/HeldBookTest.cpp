// A book open here stays held against every other program whatever this program does beside its
// connection: its own sync after the open, another connection's look at the files beside it, a read
// of its head. Another program that finds it held leaves it alone (no compaction, no leaving WAL
// mode, no replacement under this program's saves).
#include "JetTestDb.h"

#include "KeptLocks.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace held_book_test {

namespace {

// Whether another process finds no lock of this one on the book where a connection keeps it while
// it has the book open: the shared range of the file (a compaction, a replacement or the close that
// leaves WAL mode waits for it to be free) and the byte of the index beside it that says a connection
// is on the book. Asked of the system by a process of its own (SQLite in a forked child would answer
// from the parent's books of its own locks).
bool anotherProgramTakesIt(const QString &fileName)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const auto heldAt = [](const QString &file, off_t start, off_t length) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                ::_exit(2);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = start;
            fl.l_len = length;
            if (::fcntl(fd, F_GETLK, &fl) != 0)
                ::_exit(2);
            return fl.l_type != F_UNLCK;
        };
        const bool book = heldAt(fileName, 0x40000002, 510);
        const bool index = heldAt(fileName + QStringLiteral("-shm"), 128, 1);
        ::_exit(book && index ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2);
    return WEXITSTATUS(status) != 0;
}

struct Beside
{
    const char *what;
    std::function<void(jet::Connection &, const QString &)> act;
};

void PrintTo(const Beside &b, std::ostream *os) { *os << b.what; }

void readHead(const QString &file)
{
    EXPECT_TRUE(RunKeepingLocks([&] {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        char head[100];
        EXPECT_GT(::pread(fd, head, sizeof head, 0), 0);
        ::close(fd);
    }));
}

const Beside Cases[] = {
    {"its first commit, after the book's sync", [](jet::Connection &db, const QString &) {
         db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('first')"));
     }},
    {"a second connection opened and closed", [](jet::Connection &, const QString &file) {
         jet::Connection second;
         second.open(file);
         second.close();
     }},
    {"reads of the book and its index by descriptors of their own", [](jet::Connection &, const QString &file) {
         readHead(file);
         readHead(file + QStringLiteral("-shm"));
     }},
};

class HeldBookTest : public jettest::JetDbTest, public ::testing::WithParamInterface<Beside>
{
};

} // namespace

TEST_P(HeldBookTest, NoOtherProgramTakesTheOpenBook)
{
    addItems();
    db.close();
    db.open(fileName);
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('opened')")); // waits for the open's sync
    ASSERT_FALSE(anotherProgramTakesIt(fileName)) << "held by nobody right after the open";
    GetParam().act(db, fileName);
    EXPECT_FALSE(anotherProgramTakesIt(fileName)) << "after " << GetParam().what;
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('later')"));
    db.close();
    db.open(fileName);
    jet::Statement later = db.prepare(QStringLiteral("SELECT count(*) FROM Items WHERE Name='later'"));
    ASSERT_TRUE(later.step());
    EXPECT_EQ(later.columnInt(0), 1);
}

INSTANTIATE_TEST_SUITE_P(Beside, HeldBookTest, ::testing::ValuesIn(Cases));

// A unit that reads the book before it writes, while another connection holds a write of its own:
// the unit waits for it up to the busy time, and stores its row once when the holder lets go
// meanwhile; when the holder holds on, the unit's write is refused as the book in use after that
// wait, and nothing of the unit is stored. A unit that only reads waits for nobody.
struct HeldUnit
{
    const char *name;
    int letGoAfterMs;                        // -1: the holder holds on
    jet::Connection::UnitKind kind;
    bool stored;
    int minMs, maxMs;                        // how long the unit took
};

void PrintTo(const HeldUnit &U, std::ostream *os) { *os << U.name; }

class HeldUnitTest : public jettest::JetDbTest, public ::testing::WithParamInterface<HeldUnit>
{
};

TEST_P(HeldUnitTest, TheUnitWaitsForTheHolder)
{
    const HeldUnit &u = GetParam();
    addItems();
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(fileName).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread letGo;
    if (u.letGoAfterMs >= 0)
        letGo = std::thread([other, after = u.letGoAfterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
    QElapsedTimer took;
    took.start();
    int code = SQLITE_OK;
    try {
        db.beginTransaction(u.kind);
        jet::Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM Items"));
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.columnInt(0), 5);
        count.reset();
        if (u.kind == jet::Connection::UnitKind::Write)
            db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('held')"));
        db.commit();
    } catch (const jet::EOleException &e) {
        code = e.code();
        db.rollback();
    }
    const qint64 ms = took.elapsed();
    if (letGo.joinable())
        letGo.join();
    else
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(db.transactionLevel(), 0);
    EXPECT_EQ(code & 0xff, u.stored || u.kind == jet::Connection::UnitKind::Read ? SQLITE_OK : SQLITE_BUSY);
    EXPECT_GE(ms, u.minMs);
    EXPECT_LE(ms, u.maxMs);
    jet::Statement held = db.prepare(QStringLiteral("SELECT count(*) FROM Items WHERE Name='held'"));
    ASSERT_TRUE(held.step());
    EXPECT_EQ(held.columnInt(0), u.stored ? 1 : 0);
    held.reset();
    // The connection writes again once the holder is gone.
    db.beginTransaction();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('after')"));
    db.commit();
}

const HeldUnit Units[] = {
    {"LetGoWithinTheBusyTime", 600, jet::Connection::UnitKind::Write, true, 500, 4000},
    {"HeldOn", -1, jet::Connection::UnitKind::Write, false, 4500, 9000},
    {"ReadOnly", -1, jet::Connection::UnitKind::Read, false, 0, 1000},
};

INSTANTIATE_TEST_SUITE_P(Units, HeldUnitTest, ::testing::ValuesIn(Units),
                         [](const ::testing::TestParamInfo<HeldUnit> &I) { return std::string(I.param.name); });

} // namespace held_book_test
