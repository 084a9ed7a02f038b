// A book can be made shorter under the program while it is open: a member of the family who may
// write it cuts it short, or copies a backup over it, while the program's log still holds its own
// last frames (or the user does so with another program). The next read of a page that is gone is
// then an error that names the book, never a signal that ends the program with whatever was typed.
//
// The same holds for the files beside the book that the family may write: its log and the
// shared-memory index of the log (cut under a map of it, a read would end the program by SIGBUS).
// After the error no save is confirmed: it would be lost at the next open.
//
// The connection runs in a child process and the test, as the other member, cuts the book short
// while the child is idle; the child reads and says by its exit code what came of the read. The
// tests run as root and play the other member by another account of the system.
#include "JetTestDb.h"
#include "JetCheckpointer.h"

#include "AclText.h"
#include "PlantedNames.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace shortened_book_test {
namespace {

// Who else may write the book.
enum class Writers { OnlyTheUser, Group, AclUser, AnotherOwner };
// How the other member makes it shorter.
enum class Cut { ToOnePage, ToNothing, ToHalf };

const char *writersName(Writers w)
{
    switch (w) {
    case Writers::OnlyTheUser: return "OnlyTheUser";
    case Writers::Group: return "Group";
    case Writers::AclUser: return "AclUser";
    case Writers::AnotherOwner: return "AnotherOwner";
    }
    return "";
}

const char *cutName(Cut c)
{
    switch (c) {
    case Cut::ToOnePage: return "ToOnePage";
    case Cut::ToNothing: return "ToNothing";
    case Cut::ToHalf: return "ToHalf";
    }
    return "";
}

qint64 rows(jet::Connection &Db, const QString &Table)
{
    jet::Statement s = Db.prepare(QStringLiteral("SELECT count(*) FROM ") + Table);
    s.step();
    return s.columnInt(0);
}

class BookOfWriters : public jettest::JetDbTest
{
protected:
    // A book whose Pages table fills most of it, Writers as asked; the book of a family sits in a
    // folder the family may write.
    void makeBook(Writers W)
    {
        addItems();
        db.executeNative(QStringLiteral("CREATE TABLE Pages (ID INTEGER PRIMARY KEY, Body TEXT)"));
        jet::Transaction unit(db);
        for (int i = 0; i < 400; ++i)
            db.execute(QStringLiteral("INSERT INTO Pages (Body) VALUES ('%1')").arg(QString(1000, QLatin1Char('a' + i % 26))));
        unit.commit();
        jet::Statement size = db.prepare(QStringLiteral("PRAGMA page_size"));
        size.step();
        pageSize = size.columnInt(0);
        db.close();
        const QByteArray book = QFile::encodeName(fileName);
        const QByteArray home = QFile::encodeName(folder.path());
        switch (W) {
        case Writers::OnlyTheUser:
            ASSERT_EQ(::chmod(book.constData(), 0600), 0);
            break;
        case Writers::Group:
            ASSERT_EQ(::chown(home.constData(), ::geteuid(), testenv::OtherGroup), 0);
            ASSERT_EQ(::chmod(home.constData(), 02770), 0);
            ASSERT_EQ(::chown(book.constData(), ::geteuid(), testenv::OtherGroup), 0);
            ASSERT_EQ(::chmod(book.constData(), 0660), 0);
            break;
        case Writers::AclUser:
            ASSERT_TRUE(testenv::setAcl(folder.path(), QStringLiteral("u::rwx,u:%1:rwx,g::r-x,m::rwx,o::---").arg(testenv::OtherUser)));
            ASSERT_TRUE(testenv::setAcl(fileName, QStringLiteral("u::rw-,u:%1:rw-,g::r--,m::rw-,o::---").arg(testenv::OtherUser)));
            break;
        case Writers::AnotherOwner:
            ASSERT_EQ(::chown(book.constData(), testenv::OtherUser, testenv::OtherGroup), 0);
            ASSERT_EQ(::chmod(book.constData(), 0600), 0);
            break;
        }
    }
    qint64 pageSize = 0;
};

// What the child's reads and saves came to.
enum Outcome { SaidTheBookChanged = 0, NoError = 10, OtherError = 11, NotNamed = 12, Unready = 13, SavedAfterTheError = 14 };

// Whether every save on Writer, which found its book changed under it, is refused with that reason:
// one that wrote would be lost (or mixed with the other program's pages) at the next open.
bool laterSavesRefused(jet::Connection &Writer)
{
    for (int save = 0; save < 3; ++save) {
        try {
            jet::Transaction unit(Writer);
            Writer.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('saved after the error')"));
            unit.commit();
            return false;
        } catch (const jet::EChangedBook &) {
        } catch (const jet::Error &) {
            return false;
        }
    }
    return true;
}

// The book open in a child process that saved a moment ago (Saved, on its connection), the other
// member's cut (CutShort) while the child is idle, and then the child's steps (each a read or a save):
// the first error of a step must name the book as changed under it, and no save may follow it. The
// child must end normally.
void expectChangedBookSaid(const QString &Book, const std::function<void(jet::Connection &)> &Saved,
                           const std::function<void()> &CutShort, const std::vector<std::function<void(jet::Connection &)>> &Steps)
{
    int ready[2], cutDone[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(cutDone), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int outcome = Unready;
        try {
            jet::Connection writer;
            writer.open(Book);
            Saved(writer);
            char go = 0;
            if (::write(ready[1], "r", 1) == 1 && ::read(cutDone[0], &go, 1) == 1) {
                outcome = NoError;
                for (size_t step = 0; step < Steps.size() && outcome == NoError; ++step) {
                    try {
                        Steps[step](writer);
                    } catch (const jet::EChangedBook &e) {
                        outcome = e.message().contains(Book) ? SaidTheBookChanged : NotNamed;
                    } catch (const jet::Error &) {
                        outcome = OtherError;
                    }
                }
                if (outcome == SaidTheBookChanged && !laterSavesRefused(writer))
                    outcome = SavedAfterTheError;
            }
        } catch (...) {
        }
        ::_exit(outcome); // the log stays as the program left it
    }
    // A child that ends before it is ready ends the wait.
    ::close(ready[1]);
    ::close(cutDone[0]);
    char r = 0;
    const bool childReady = ::read(ready[0], &r, 1) == 1;
    if (childReady)
        CutShort();
    const bool told = childReady && ::write(cutDone[1], "c", 1) == 1;
    ::close(cutDone[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the program was ended by signal " << WTERMSIG(status) << " ("
                                      << strsignal(WTERMSIG(status)) << ")";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(told);
    EXPECT_EQ(WEXITSTATUS(status), SaidTheBookChanged);
}

void count(jet::Connection &Db, const char *Table) { rows(Db, QString::fromLatin1(Table)); }

class ShortenedBook : public BookOfWriters, public ::testing::WithParamInterface<std::tuple<Writers, Cut>>
{
};

TEST_P(ShortenedBook, TheNextReadIsAnErrorThatNamesTheBookNeverASignal)
{
    const auto [writers, cut] = GetParam();
    makeBook(writers);
    if (HasFatalFailure())
        return;
    const qint64 size = QFileInfo(fileName).size();
    const off_t to = cut == Cut::ToOnePage ? off_t(pageSize) : cut == Cut::ToNothing ? 0 : off_t(size / 2);
    expectChangedBookSaid(
        fileName,
        [](jet::Connection &Writer) {
            // Frames of its own in the log, as a program that saved an entry a moment ago.
            Writer.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('saved a moment ago')"));
            count(Writer, "Items");
        },
        [&] { ASSERT_EQ(::truncate(QFile::encodeName(fileName).constData(), to), 0); }, {[](jet::Connection &Writer) { count(Writer, "Pages"); }});
}

// The other member cuts the book at a page the child never reads (its pages of Items lie at the
// start): no read finds the change, yet a save committed now would be lost, or mixed with the other
// program's pages, at the next open. The child's next save is refused with the changed book's
// reason, and so is every later one; the book opened again still holds what the child saved before.
// GrownPart: back to its size at the child's open, after the child's checkpoint made it longer: no
// shorter than it was then, but shorter than its header says.
enum class UnreadCut { LastPage, Half, GrownPart };

const char *unreadCutName(UnreadCut c)
{
    switch (c) {
    case UnreadCut::LastPage: return "LastPage";
    case UnreadCut::Half: return "Half";
    case UnreadCut::GrownPart: return "GrownPart";
    }
    return "";
}

// Saves in the child until its checkpoint has written the whole log into the book, which grows.
void growByCheckpoint(jet::Connection &Writer)
{
    std::mutex mutex;
    std::condition_variable done;
    bool whole = false;
    jet::checkpointer_test::AfterCheckpoint([&](int Log, int Copied) {
        std::lock_guard lock(mutex);
        whole = whole || (Log > 0 && Log == Copied);
        done.notify_all();
    });
    {
        jet::Transaction unit(Writer);
        for (int i = 0; i < 1500; ++i)
            Writer.execute(QStringLiteral("INSERT INTO Pages (Body) VALUES ('%1')").arg(QString(3000, QLatin1Char('g'))));
        unit.commit();
    }
    std::unique_lock lock(mutex);
    done.wait_for(lock, std::chrono::seconds(60), [&] { return whole; });
    lock.unlock();
    jet::checkpointer_test::AfterCheckpoint({});
}

class BookCutWhereNothingIsRead : public BookOfWriters, public ::testing::WithParamInterface<std::tuple<Writers, UnreadCut>>
{
};

TEST_P(BookCutWhereNothingIsRead, TheNextSaveIsRefusedAndNothingConfirmedIsLost)
{
    const auto [writers, cut] = GetParam();
    makeBook(writers);
    if (HasFatalFailure())
        return;
    const qint64 size = QFileInfo(fileName).size();
    const off_t to = cut == UnreadCut::LastPage ? off_t(size - pageSize) : cut == UnreadCut::Half ? off_t(size / 2 / pageSize * pageSize) : off_t(size);
    expectChangedBookSaid(
        fileName,
        [grow = cut == UnreadCut::GrownPart](jet::Connection &Writer) {
            {
                jet::Transaction unit(Writer);
                Writer.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('saved a moment ago')"));
                unit.commit();
            }
            if (grow)
                growByCheckpoint(Writer);
        },
        [&] {
            if (cut == UnreadCut::GrownPart)
                ASSERT_GT(QFileInfo(fileName).size(), size) << "the child's checkpoint did not grow the book";
            ASSERT_EQ(::truncate(QFile::encodeName(fileName).constData(), to), 0);
        },
        {[](jet::Connection &Writer) {
            jet::Transaction unit(Writer);
            Writer.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('saved after the cut')"));
            unit.commit();
        }});
    // Cut below what the checkpoint wrote, and with the log begun again, the book misses pages its
    // header counts: the next open finds it damaged, as it is. Otherwise the log still holds them.
    if (cut == UnreadCut::GrownPart)
        return;
    jet::Connection again;
    again.open(fileName);
    jet::Statement saved = again.prepare(QStringLiteral("SELECT count(*) FROM Items WHERE Name = 'saved a moment ago'"));
    EXPECT_TRUE(saved.step() && saved.columnInt(0) == 1) << "the save confirmed before the cut is gone";
    jet::Statement refused = again.prepare(QStringLiteral("SELECT count(*) FROM Items WHERE Name <> 'saved a moment ago' AND ID > 5"));
    EXPECT_TRUE(refused.step() && refused.columnInt(0) == 0) << "a save after the cut reached the book";
}

INSTANTIATE_TEST_SUITE_P(
    Books, BookCutWhereNothingIsRead,
    ::testing::Combine(::testing::Values(Writers::OnlyTheUser, Writers::Group), ::testing::Values(UnreadCut::LastPage, UnreadCut::Half, UnreadCut::GrownPart)),
    [](const ::testing::TestParamInfo<std::tuple<Writers, UnreadCut>> &info) {
        return std::string(writersName(std::get<0>(info.param))) + "_" + unreadCutName(std::get<1>(info.param));
    });

// The files beside the book, cut by the other member: the shared-memory index (which SQLite reads
// through a map, where a page past the end raises SIGBUS) and the log.
enum class BesideCut { IndexToNothing, IndexToOnePage, LogToNothing, LogToItsHeader };

const char *besideCutName(BesideCut c)
{
    switch (c) {
    case BesideCut::IndexToNothing: return "IndexToNothing";
    case BesideCut::IndexToOnePage: return "IndexToOnePage";
    case BesideCut::LogToNothing: return "LogToNothing";
    case BesideCut::LogToItsHeader: return "LogToItsHeader";
    }
    return "";
}

class ShortenedBeside : public BookOfWriters, public ::testing::WithParamInterface<std::tuple<Writers, BesideCut>>
{
};

TEST_P(ShortenedBeside, TheNextReadOrSaveIsAnErrorThatNamesTheBookAndNoSaveFollows)
{
    const auto [writers, cut] = GetParam();
    makeBook(writers);
    if (HasFatalFailure())
        return;
    const bool index = cut == BesideCut::IndexToNothing || cut == BesideCut::IndexToOnePage;
    const QByteArray beside = QFile::encodeName(fileName + (index ? QStringLiteral("-shm") : QStringLiteral("-wal")));
    const off_t to = cut == BesideCut::IndexToOnePage ? 4096 : cut == BesideCut::LogToItsHeader ? 32 : 0;
    expectChangedBookSaid(
        fileName,
        [](jet::Connection &Writer) {
            // Frames of its own in the log, and their pages in its index.
            for (int id = 1; id <= 400; id += 20)
                Writer.execute(QStringLiteral("UPDATE Pages SET Body = 'b' WHERE ID = %1").arg(id));
            count(Writer, "Pages");
        },
        [&] { ASSERT_EQ(::truncate(beside.constData(), to), 0); },
        // The read, else the first save, finds the change.
        {[](jet::Connection &Writer) {
             jet::Statement s = Writer.prepare(QStringLiteral("SELECT sum(length(Body)) FROM Pages"));
             s.step();
         },
         [](jet::Connection &Writer) { Writer.execute(QStringLiteral("UPDATE Pages SET Body = 'c' WHERE ID > 200")); }});
}

INSTANTIATE_TEST_SUITE_P(
    Books, ShortenedBeside,
    ::testing::Combine(::testing::Values(Writers::OnlyTheUser, Writers::AclUser),
                       ::testing::Values(BesideCut::IndexToNothing, BesideCut::IndexToOnePage, BesideCut::LogToNothing,
                                         BesideCut::LogToItsHeader)),
    [](const ::testing::TestParamInfo<std::tuple<Writers, BesideCut>> &info) {
        return std::string(writersName(std::get<0>(info.param))) + "_" + besideCutName(std::get<1>(info.param));
    });

INSTANTIATE_TEST_SUITE_P(
    Books, ShortenedBook,
    ::testing::Combine(::testing::Values(Writers::OnlyTheUser, Writers::Group, Writers::AclUser, Writers::AnotherOwner),
                       ::testing::Values(Cut::ToOnePage, Cut::ToNothing, Cut::ToHalf)),
    [](const ::testing::TestParamInfo<std::tuple<Writers, Cut>> &info) {
        return std::string(writersName(std::get<0>(info.param))) + "_" + cutName(std::get<1>(info.param));
    });

} // namespace
} // namespace shortened_book_test
