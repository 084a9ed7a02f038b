// The log's checkpoints while the book is open: what a long session writes reaches the book's file
// with the connection open, and the log begins again from its start instead of growing on; a book
// changed under the connection (another file put under its name, or the file cut short) gets nothing
// of the log.
#include "JetTestDb.h"

#include "JetCheckpointer.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace checkpoint_test {

using jettest::JetDbTest;
using namespace std::chrono_literals;

namespace {

// A commit that leaves more pages in the log than ask for a checkpoint.
const QString BigCommit = QStringLiteral("INSERT INTO Items (Name, Note) SELECT '%1', hex(randomblob(3000000))");

// The checkpoints made while one lives: the log's frames and those of them in the file, each.
class Checkpoints
{
public:
    Checkpoints()
    {
        jet::checkpointer_test::AfterCheckpoint([this](int Log, int Copied) {
            std::lock_guard lock(m_mutex);
            m_made.emplace_back(Log, Copied);
            m_changed.notify_all();
        });
    }
    ~Checkpoints() { jet::checkpointer_test::AfterCheckpoint({}); }
    Checkpoints(const Checkpoints &) = delete;
    Checkpoints &operator=(const Checkpoints &) = delete;

    // The Count-th checkpoint, waited for (a minute at most); (-2, -2) when none came.
    std::pair<int, int> waitFor(size_t Count)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, 60s, [&] { return m_made.size() >= Count; }))
            return {-2, -2};
        return m_made[Count - 1];
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<int, int>> m_made;
};

// The items named Name in the book's file alone, without its log: read from a copy of the file.
qint64 inTheFileAlone(const QString &Book, const QString &Copy, const QString &Name)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(Copy + QLatin1String(suffix));
    if (!testenv::copyFile(Book, Copy))
        return -1;
    sqlite3 *raw = nullptr;
    sqlite3_stmt *st = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(QFile::encodeName(Copy).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(raw, "SELECT count(*) FROM Items WHERE Name = ?1", -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray name = Name.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return n;
}

// Whether Holds comes true within a minute.
bool eventually(const std::function<bool()> &Holds)
{
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!Holds()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

} // namespace

// A commit that fills the log has it written into the book's file while the connection stays open:
// a copy of the file alone holds the commit.
TEST_F(JetDbTest, AFullLogReachesTheBookWhileItIsOpen)
{
    addItems();
    db.executeNative(BigCommit.arg(QStringLiteral("big")));
    const QString copy = folder.file(QStringLiteral("alone.db"));
    EXPECT_TRUE(eventually([&] { return inTheFileAlone(fileName, copy, QStringLiteral("big")) == 1; }))
        << "the log was not written into the book while it was open";
    EXPECT_TRUE(db.isOpen());
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('after')"));
    db.close();
    db.open(fileName);
    jet::Statement s = db.prepare(QStringLiteral("SELECT count(*) FROM Items"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnInt(0), 7);
}

// Each checkpoint copies the whole log when nobody reads an older state, and the commit after it
// writes the log from its start again: a session that writes many logs' worth keeps a log of about
// one, and what the close has left to write is the last commits only.
TEST_F(JetDbTest, TheLogBeginsAgainAfterEachCheckpoint)
{
    addItems();
    Checkpoints made;
    const QString log = fileName + QStringLiteral("-wal");
    qint64 longest = 0;
    int first = 0;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        db.executeNative(BigCommit.arg(round));
        const auto [frames, copied] = made.waitFor(size_t(round));
        EXPECT_GE(frames, jet::Checkpointer::LogPages);
        EXPECT_EQ(copied, frames) << "the checkpoint left part of the log";
        if (round == 1) {
            longest = QFileInfo(log).size();
            first = frames;
        }
        EXPECT_LT(frames, first * 3 / 2) << "the log grew on past its checkpoint";
        EXPECT_LE(QFileInfo(log).size(), longest) << "the log grew on past its checkpoint";
    }
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('after')"));
    jet::Statement s = db.prepare(QStringLiteral("SELECT count(*) FROM Items"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnInt(0), 9);
}

// A book changed under the connection while it is open (as another program would change it) gets
// nothing of the log: its checkpoint is never made, the file at the book's name stays as that program
// left it, and the log beside it, which holds the user's saves, stays too. The file SQLite writes cut
// short, the commit itself is refused.
struct Change
{
    const char *name;
    std::function<void(const QString &Book, const QString &Scratch)> make;
    bool commitRefused;
};

void PrintTo(const Change &c, std::ostream *os) { *os << c.name; }

class ChangedBookTest : public JetDbTest, public ::testing::WithParamInterface<Change>
{
};

TEST_P(ChangedBookTest, GetsNothingOfTheLog)
{
    addItems(); // the book's pages are all in the log: the connection reads none from the file
    Checkpoints made;
    GetParam().make(fileName, folder.file(QStringLiteral("other.db")));
    const QByteArray left = testenv::readAll(fileName);
    bool refused = false;
    try {
        db.executeNative(BigCommit.arg(QStringLiteral("big")));
    } catch (const jet::EChangedBook &) {
        refused = true;
    }
    EXPECT_EQ(refused, GetParam().commitRefused);
    const qint64 logged = QFileInfo(fileName + QStringLiteral("-wal")).size();
    if (!refused) {
        const auto [frames, copied] = made.waitFor(1);
        EXPECT_EQ(frames, -1) << "a checkpoint was made into a changed book";
        EXPECT_EQ(copied, -1);
    }
    EXPECT_EQ(testenv::readAll(fileName), left) << "the log was written into the file now under the book's name";
    EXPECT_EQ(QFileInfo(fileName + QStringLiteral("-wal")).size(), logged) << "the log beside the book is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedBookTest,
    ::testing::Values(Change{"AnotherFileUnderItsName",
                             [](const QString &Book, const QString &Scratch) {
                                 sqlite3 *raw = nullptr;
                                 ASSERT_EQ(sqlite3_open(QFile::encodeName(Scratch).constData(), &raw), SQLITE_OK);
                                 ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE Other (A); INSERT INTO Other VALUES ('theirs')", nullptr, nullptr,
                                                        nullptr),
                                           SQLITE_OK);
                                 sqlite3_close(raw);
                                 ASSERT_EQ(::rename(QFile::encodeName(Scratch).constData(), QFile::encodeName(Book).constData()), 0);
                             },
                             false},
                      Change{"CutToNothing",
                             [](const QString &Book, const QString &) {
                                 ASSERT_EQ(::truncate(QFile::encodeName(Book).constData(), 0), 0);
                             },
                             true}),
    [](const ::testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

} // namespace checkpoint_test
