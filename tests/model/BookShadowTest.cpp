// The shadow copy made after an open on a worker thread: what it holds, what a close during it
// leaves, and the recovery of a book damaged right after an open.
#include "BookFixture.h"

#include "JetCompact.h"
#include "JetError.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace booktest {
namespace book_shadow_test {
namespace {

using namespace std::chrono_literals;

QList<THistoryItem> pages(std::initializer_list<std::pair<const char *, int>> items)
{
    QList<THistoryItem> list;
    for (const auto &[name, number] : items)
        list.append({QString::fromUtf8(name), number});
    return list;
}

qint64 inodeOf(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? qint64(st.st_ino) : qint64(-1);
}

template <class Done> bool waitFor(Done done)
{
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Holds the background copy before its first page until the test releases it or the book asks it
// to stop.
struct CopyGate
{
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};

    void install()
    {
        SetShadowCopyStepHook([this](int Pages, const std::stop_token &Stop) {
            if (Pages != 0)
                return;
            reached = true;
            waitFor([&] { return released || Stop.stop_requested(); });
        });
    }
    void remove() { SetShadowCopyStepHook({}); }
};

class BookShadowTest : public BookFixture
{
protected:
    void TearDown() override
    {
        gate.released = true;
        BookFixture::TearDown(); // the book object goes, and with it any copy still running
        gate.remove();
    }

    // A session that writes History after the copy of its open is in place.
    void session(const QList<THistoryItem> &history)
    {
        ASSERT_EQ(checkAndOpen(home), 0);
        ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        book->SaveHistory(history);
        book->CloseBook();
    }
    QStringList workFiles() const
    {
        QStringList names = bookFolder();
        names.removeIf([](const QString &n) { return !n.endsWith(QLatin1String(".tmp")); });
        return names;
    }
    QString mark() const { return shadowOf(home) + QStringLiteral(".unchecked"); }
    QList<THistoryItem> history()
    {
        QList<THistoryItem> list;
        book->LoadHistory(list);
        return list;
    }

    CopyGate gate;
};

TEST_F(BookShadowTest, CopyHoldsTheStateTheOpenLeftAndIsCheckedAndSelfContained)
{
    session(pages({{"TFirstFm", 1}}));
    gate.install();
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_TRUE(waitFor([&] { return gate.reached.load(); }));
    // Written after the open, while the copy has not read a page yet: not part of the copy.
    book->SaveHistory(pages({{"TFirstFm", 1}, {"TLaterFm", 2}}));
    const QString atOpen = dumpDatabase(home, scratch);
    gate.released = true;
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);

    const QString shadow = dumpDatabase(shadowOf(home), scratch);
    EXPECT_TRUE(shadow.contains(QStringLiteral("TFirstFm|1")));
    EXPECT_FALSE(shadow.contains(QStringLiteral("TLaterFm")));
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_EQ(workFiles(), QStringList());
    // A file of its own, without a write-ahead log: byte 18 of the header is 1 (rollback journal).
    const QByteArray head = testenv::readAll(shadowOf(home)).left(100);
    EXPECT_EQ(head.at(18), 1);
    EXPECT_FALSE(QFileInfo::exists(shadowOf(home) + QStringLiteral("-wal")));
    book->CloseBook();
    EXPECT_TRUE(dumpDatabase(home, scratch).contains(QStringLiteral("TLaterFm"))) << atOpen.toStdString();
}

enum class Leave { CloseBook, DestroyBook };

class BookShadowCloseTest : public BookShadowTest, public ::testing::WithParamInterface<Leave>
{
};

TEST_P(BookShadowCloseTest, LeavingDuringTheCopyKeepsThePreviousCopyAndTheNextOpenChecksFirst)
{
    session(pages({{"TFirstFm", 1}}));
    const QByteArray previous = fileHash(shadowOf(home));
    gate.install();
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_TRUE(waitFor([&] { return gate.reached.load(); }));
    book->SaveHistory(pages({{"TFirstFm", 1}, {"TSecondFm", 2}}));
    if (GetParam() == Leave::CloseBook) {
        book->CloseBook();
        EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Cancelled);
    } else {
        book.reset();
    }
    gate.remove();

    // The copy of the last open is whole and untouched; nothing half-written is left beside it.
    EXPECT_EQ(fileHash(shadowOf(home)), previous);
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(mark())) << "the pages of this open were never checked";

    // The next open checks the pages before it uses the book, then makes the copy again.
    if (!book)
        book = std::make_unique<TBook>(settings->DBConnect());
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("打开前检查账簿：") + home)) << logText().toStdString();
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_TRUE(dumpDatabase(shadowOf(home), scratch).contains(QStringLiteral("TSecondFm|2")));
}

INSTANTIATE_TEST_SUITE_P(Ways, BookShadowCloseTest, ::testing::Values(Leave::CloseBook, Leave::DestroyBook),
                         [](const ::testing::TestParamInfo<Leave> &info) {
                             return std::string(info.param == Leave::CloseBook ? "CloseBook" : "DestroyBook");
                         });

enum class DamageAt { BeforeTheCopyReadsIt, AfterTheCopyIsInPlace };

class BookLateDamageTest : public BookShadowTest, public ::testing::WithParamInterface<DamageAt>
{
};

// The first session writes A after its copy; the second opens (its copy holds A) and writes B; the
// book is damaged right after the third open. Damaged before the copy of that open has read it, the
// copy fails its check and the second open's copy (A) stays; damaged once the copy (A and B) is in
// place, the next open's late check finds it and keeps that copy. Either way the open after the
// late check goes to the recovery and brings back the good copy.
TEST_P(BookLateDamageTest, BookDamagedRightAfterAnOpenIsRestoredFromAGoodCopy)
{
    session(pages({{"TFirstFm", 1}}));
    session(pages({{"TFirstFm", 1}, {"TSecondFm", 2}}));
    QByteArray good = fileHash(shadowOf(home));
    QList<THistoryItem> restored = pages({{"TFirstFm", 1}});
    ASSERT_TRUE(dumpDatabase(shadowOf(home), scratch).contains(QStringLiteral("TFirstFm|1")));

    if (GetParam() == DamageAt::BeforeTheCopyReadsIt) {
        gate.install();
        ASSERT_EQ(checkAndOpen(home), 0);
        ASSERT_TRUE(waitFor([&] { return gate.reached.load(); }));
        damageTablePage(home, QStringLiteral("TBTransaction"), scratch);
        gate.released = true;
        EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Damaged);
        gate.remove();
    } else {
        ASSERT_EQ(checkAndOpen(home), 0);
        ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        const QByteArray made = fileHash(shadowOf(home));
        damageTablePage(home, QStringLiteral("TBTransaction"), scratch);
        book->CloseBook();
        // The open checks the pages of every table but the large ones and reads nothing damaged: it
        // opens, and its late check finds the damage.
        boxes.clear();
        ASSERT_EQ(checkAndOpen(home), 0);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Damaged);
        good = made;
        restored = pages({{"TFirstFm", 1}, {"TSecondFm", 2}});
    }
    // The damaged state never replaced the good copy; the book is marked and the log says why.
    EXPECT_EQ(fileHash(shadowOf(home)), good);
    EXPECT_TRUE(testenv::readAll(mark()).contains("check failed"));
    EXPECT_TRUE(logText().contains(QStringLiteral("账簿检查未通过：") + home)) << logText().toStdString();
    EXPECT_EQ(workFiles(), QStringList());
    book->CloseBook();

    // The next open checks the pages first and takes the road to the recovery.
    boxes.clear();
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags, MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(history(), restored);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    EXPECT_FALSE(QFileInfo::exists(mark()));
    // The damaged book kept aside (with its journal companions).
    QStringList aside = QDir(books).entryList({QStringLiteral("Home.ls4.damaged-*")}, QDir::Files);
    aside.removeIf([](const QString &n) { return n.endsWith(QLatin1String("-wal")) || n.endsWith(QLatin1String("-shm")); });
    EXPECT_EQ(aside.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(When, BookLateDamageTest,
                         ::testing::Values(DamageAt::BeforeTheCopyReadsIt, DamageAt::AfterTheCopyIsInPlace),
                         [](const ::testing::TestParamInfo<DamageAt> &info) {
                             return std::string(info.param == DamageAt::BeforeTheCopyReadsIt ? "BeforeTheCopyReadsIt"
                                                                                             : "AfterTheCopyIsInPlace");
                         });

TEST_F(BookShadowTest, CopyThatCannotBeWrittenKeepsThePreviousCopyAndTheMark)
{
    session(pages({{"TFirstFm", 1}}));
    const QByteArray previous = fileHash(shadowOf(home));
    gate.install();
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_TRUE(waitFor([&] { return gate.reached.load(); }));
    {
        // Room for the mark, none for a copy of the book.
        ScopedFullDisk full(64 * 1024);
        ASSERT_TRUE(full.Held());
        gate.released = true;
        EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Failed);
    }
    EXPECT_EQ(fileHash(shadowOf(home)), previous);
    EXPECT_TRUE(QFileInfo::exists(mark()));
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_TRUE(logText().contains(QStringLiteral("制作影子副本失败：") + home)) << logText().toStdString();
}

// What the book's log holds when the copy pins its state: nothing (the state is the file alone),
// frames a checkpoint has written into the file already, or pages that only the log holds.
enum class LogAtPin { Empty, Checkpointed, HoldingPages };

class ShadowCopyLogTest : public BookShadowTest, public ::testing::WithParamInterface<LogAtPin>
{
};

// The copy holds the state pinned, whatever the log holds then: a save after the pin, and a
// checkpoint that writes into the book's file whatever it may while the copy waits before its first
// page, reach neither the copy nor its check. Where the state is the file alone, the copy is that
// file as it lay, but for the mark of the log in its header (nothing of it passed through SQLite).
TEST_P(ShadowCopyLogTest, CopyHoldsThePinnedStateWhateverTheLogHolds)
{
    session(pages({{"TFirstFm", 1}}));
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    jet::Connection *db = settings->DBConnect()->GetConnection();
    db->executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (GetParam() != LogAtPin::Empty) {
        book->SaveHistory(pages({{"TFirstFm", 1}, {"TPinnedFm", 2}}));
        if (GetParam() == LogAtPin::Checkpointed)
            db->executeNative(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    }
    const QByteArray fileAtPin = testenv::readAll(home);
    const QString copy = scratch.file(QStringLiteral("Copy")), copyMark = copy + QStringLiteral(".unchecked");
    gate.install();
    TShadowCopy shadow;
    ASSERT_TRUE(shadow.Start(home, copy, copyMark));
    ASSERT_TRUE(waitFor([&] { return gate.reached.load(); }));
    book->SaveHistory(pages({{"TFirstFm", 1}, {"TLaterFm", 3}}));
    db->executeNative(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    gate.released = true;
    ASSERT_EQ(shadow.Finish(false), TShadowCopyState::Done);

    const QString copied = dumpDatabase(copy, scratch);
    EXPECT_TRUE(copied.contains(QStringLiteral("TFirstFm|1"))) << copied.toStdString();
    EXPECT_EQ(copied.contains(QStringLiteral("TPinnedFm|2")), GetParam() != LogAtPin::Empty) << copied.toStdString();
    EXPECT_FALSE(copied.contains(QStringLiteral("TLaterFm"))) << copied.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copyMark));
    if (GetParam() != LogAtPin::HoldingPages) {
        QByteArray expected = fileAtPin;
        expected[18] = 1; // the rollback journal's mark in place of the log's
        expected[19] = 1;
        EXPECT_TRUE(testenv::readAll(copy) == expected) << "the copy is not the book's file as it lay";
    }
    book->CloseBook();
}

INSTANTIATE_TEST_SUITE_P(Log, ShadowCopyLogTest, ::testing::Values(LogAtPin::Empty, LogAtPin::Checkpointed, LogAtPin::HoldingPages),
                         [](const ::testing::TestParamInfo<LogAtPin> &info) {
                             return std::string(info.param == LogAtPin::Empty          ? "Empty"
                                                : info.param == LogAtPin::Checkpointed ? "Checkpointed"
                                                                                       : "HoldingPages");
                         });

// A book opened again without a change keeps the copy that the last open made and checked: nothing
// is copied, checked or written. A change of the book, a copy that differs from it, or a mark that
// says its pages were not checked makes the copy and its check again.
TEST_F(BookShadowTest, ABookOpenedAgainUnchangedKeepsItsCheckedCopy)
{
    std::atomic<int> steps{0};
    const auto countSteps = [&] { SetShadowCopyStepHook([&](int, const std::stop_token &) { ++steps; }); };
    const auto reopen = [&] {
        steps = 0;
        countSteps();
        EXPECT_EQ(checkAndOpen(home), 0);
        EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        gate.remove();
        book->CloseBook();
    };
    session(pages({{"TFirstFm", 1}}));
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done); // a copy with TFirstFm in it
    book->CloseBook();
    const QByteArray copied = fileHash(shadowOf(home));
    const qint64 inode = inodeOf(shadowOf(home));

    reopen();
    EXPECT_EQ(steps.load(), 0) << "the unchanged book was copied again";
    EXPECT_EQ(inodeOf(shadowOf(home)), inode) << "the copy was replaced";
    EXPECT_EQ(fileHash(shadowOf(home)), copied);
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_EQ(workFiles(), QStringList());

    // Not the pages of the book: a copy that another program changed is made again.
    {
        QFile copy(shadowOf(home));
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copy.seek(copy.size() - 10));
        ASSERT_TRUE(copy.write("not a page"));
    }
    reopen();
    EXPECT_GT(steps.load(), 0);
    EXPECT_EQ(dumpDatabase(shadowOf(home), scratch), dumpDatabase(home, scratch));

    // A copy alike to the book but not this user's own file (a second name, another owner): made again.
    const QString secondName = scratch.file(QStringLiteral("second-name"));
    ASSERT_EQ(::link(QFile::encodeName(shadowOf(home)).constData(), QFile::encodeName(secondName).constData()), 0);
    reopen();
    EXPECT_GT(steps.load(), 0) << "a copy with a second name was kept";
    QFile::remove(secondName);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(shadowOf(home)).constData(), 1, 1), 0);
        reopen();
        EXPECT_GT(steps.load(), 0) << "another user's copy was kept";
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(shadowOf(home)).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }

    // A mark that says the book's pages were not checked: checked before the open and copied again.
    const qint64 before = inodeOf(shadowOf(home));
    testenv::writeAll(mark(), "copy and check begun\n");
    reopen();
    EXPECT_GT(steps.load(), 0);
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_NE(inodeOf(shadowOf(home)), before);
    EXPECT_EQ(dumpDatabase(shadowOf(home), scratch), dumpDatabase(home, scratch));

    // A change of the book since its copy: copied again, with the change.
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->SaveHistory(pages({{"TFirstFm", 1}, {"TThirdFm", 3}}));
    book->CloseBook();
    reopen();
    EXPECT_GT(steps.load(), 0);
    EXPECT_TRUE(dumpDatabase(shadowOf(home), scratch).contains(QStringLiteral("TThirdFm|3")));
}


// The exit compacts the book (and its backup compacts it first): the compact copy has passed the
// full check of a book, and the shadow copy is taken from it byte for byte, so that the next open
// finds its book unchanged and neither copies nor checks it again. A book whose pages wait for a
// check (its mark), or a compaction that does not reach its end, leaves the copy as it was.
TEST_F(BookShadowTest, ACompactedBookGetsItsShadowCopyFromTheCompactionAndTheNextOpenKeepsIt)
{
    session(pages({{"TFirstFm", 1}}));
    session(pages({{"TFirstFm", 1}, {"TAtExitFm", 2}})); // the book changed since its copy
    ASSERT_TRUE(book->CompactBook(home, QString()));
    EXPECT_EQ(fileHash(shadowOf(home)), fileHash(home));
    EXPECT_TRUE(dumpDatabase(shadowOf(home), scratch).contains(QStringLiteral("TAtExitFm|2")));
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_EQ(workFiles(), QStringList());

    std::atomic<int> steps{0};
    SetShadowCopyStepHook([&](int, const std::stop_token &) { ++steps; });
    const qint64 inode = inodeOf(shadowOf(home));
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    EXPECT_EQ(steps.load(), 0) << "the compacted book was copied again at its open";
    EXPECT_EQ(inodeOf(shadowOf(home)), inode) << "the compaction's copy was replaced";
    EXPECT_EQ(history(), pages({{"TFirstFm", 1}, {"TAtExitFm", 2}}));
    book->CloseBook();
    gate.remove();

    struct Case
    {
        const char *what;
        std::function<void()> before; // what stands in the way of the compaction's copy
    };
    const Case kept[] = {
        {"a mark says the check found damage", [&] { testenv::writeAll(mark(), "check failed 2026-01-01 00:00:00: damaged\n"); }},
        {"the compact copy fails its check",
         [&] { jet::setCompactTestHook([](jet::CompactStage stage, const QString &) {
               if (stage == jet::CompactStage::Verified)
                   throw jet::Error(QStringLiteral("refused"));
           }); }},
    };
    for (const Case &c : kept) {
        SCOPED_TRACE(c.what);
        session(pages({{"TFirstFm", 1}, {"TLaterFm", 3}}));
        const QByteArray copy = fileHash(shadowOf(home));
        c.before();
        try {
            book->CompactBook(home, QString());
        } catch (const std::exception &) {
        }
        jet::setCompactTestHook({});
        EXPECT_EQ(fileHash(shadowOf(home)), copy);
        EXPECT_EQ(workFiles(), QStringList());
        QFile::remove(mark());
    }
}

// The program's exit compacts the book (or backs it up, which compacts it first) after the close
// cancelled a copy that had not ended: the compact copy has passed the full check and becomes the
// book, so the mark of the unfinished check goes, the shadow copy is the compacted book, and the next
// open neither checks the pages first nor copies the book.
struct ExitCase
{
    const char *name;
    bool backup;
    bool sameBytes; // the book is the compact copy byte for byte: the next open copies nothing
};

class BookShadowExitTest : public BookShadowTest, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(BookShadowExitTest, AnExitDuringTheCopyLeavesNoMarkOnceTheBookIsCompacted)
{
    session(pages({{"TFirstFm", 1}}));
    gate.install();
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_TRUE(waitFor([&] { return gate.reached.load(); }));
    book->SaveHistory(pages({{"TFirstFm", 1}, {"TAtExitFm", 2}}));
    book->CloseBook();
    gate.remove();
    ASSERT_TRUE(QFileInfo::exists(mark())) << "the close ended the copy before its check";
    if (GetParam().backup)
        ASSERT_TRUE(book->BackupBook(home, QString(), true, -1));
    else
        ASSERT_TRUE(book->CompactBook(home, QString()));
    EXPECT_FALSE(QFileInfo::exists(mark())) << "the exit left the mark of the unfinished check";
    EXPECT_EQ(dumpDatabase(shadowOf(home), scratch), dumpDatabase(home, scratch)) << "the shadow copy is not the book";
    if (GetParam().sameBytes)
        EXPECT_EQ(fileHash(shadowOf(home)), fileHash(home)) << "the shadow copy is not the compacted book";
    EXPECT_EQ(workFiles(), QStringList());

    std::atomic<int> steps{0};
    SetShadowCopyStepHook([&](int, const std::stop_token &) { ++steps; });
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    SetShadowCopyStepHook({});
    EXPECT_FALSE(logText().contains(QStringLiteral("打开前检查账簿："))) << logText().toStdString();
    if (GetParam().sameBytes)
        EXPECT_EQ(steps.load(), 0) << "the compacted book was copied again at its open";
    EXPECT_EQ(history(), pages({{"TFirstFm", 1}, {"TAtExitFm", 2}}));
}

INSTANTIATE_TEST_SUITE_P(Exits, BookShadowExitTest, ::testing::Values(ExitCase{"Compaction", false, true}, ExitCase{"Backup", true, false}),
                         [](const ::testing::TestParamInfo<ExitCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace book_shadow_test
} // namespace booktest
