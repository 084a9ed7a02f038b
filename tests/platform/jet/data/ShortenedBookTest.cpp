// A book can be made shorter under the program while it is open: a member of the family who may
// write it cuts it short, or copies a backup over it, while the program's log still holds its own
// last frames (or the user does so with another program). The next read of a page that is gone is
// then an error that names the book, never a signal that ends the program with whatever was typed.
//
// The connection runs in a child process and the test, as the other member, cuts the book short
// while the child is idle; the child reads and says by its exit code what came of the read. The
// tests run as root and play the other member by another account of the system.
#include "JetTestDb.h"

#include "AclText.h"
#include "PlantedNames.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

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

class ShortenedBook : public jettest::JetDbTest, public ::testing::WithParamInterface<std::tuple<Writers, Cut>>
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

// What the child's read came to.
enum Outcome { SaidTheBookChanged = 0, NoError = 10, OtherError = 11, NotNamed = 12, Unready = 13 };

TEST_P(ShortenedBook, TheNextReadIsAnErrorThatNamesTheBookNeverASignal)
{
    const auto [writers, cut] = GetParam();
    makeBook(writers);
    if (HasFatalFailure())
        return;
    const qint64 size = QFileInfo(fileName).size();
    int ready[2], cutDone[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(cutDone), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int outcome = Unready;
        try {
            jet::Connection writer;
            writer.open(fileName);
            // Frames of its own in the log, as a program that saved an entry a moment ago.
            writer.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('saved a moment ago')"));
            rows(writer, QStringLiteral("Items"));
            char go = 0;
            if (::write(ready[1], "r", 1) == 1 && ::read(cutDone[0], &go, 1) == 1) {
                try {
                    rows(writer, QStringLiteral("Pages"));
                    outcome = NoError;
                } catch (const jet::EChangedBook &e) {
                    outcome = e.message().contains(fileName) ? SaidTheBookChanged : NotNamed;
                } catch (const jet::Error &) {
                    outcome = OtherError;
                }
            }
        } catch (...) {
        }
        ::_exit(outcome); // the log stays as the program left it
    }
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    const off_t to = cut == Cut::ToOnePage ? off_t(pageSize) : cut == Cut::ToNothing ? 0 : off_t(size / 2);
    ASSERT_EQ(::truncate(QFile::encodeName(fileName).constData(), to), 0);
    ASSERT_EQ(::write(cutDone[1], "c", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {ready[0], ready[1], cutDone[0], cutDone[1]})
        ::close(fd);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the program was ended by signal " << WTERMSIG(status) << " ("
                                      << strsignal(WTERMSIG(status)) << ")";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), SaidTheBookChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Books, ShortenedBook,
    ::testing::Combine(::testing::Values(Writers::OnlyTheUser, Writers::Group, Writers::AclUser, Writers::AnotherOwner),
                       ::testing::Values(Cut::ToOnePage, Cut::ToNothing, Cut::ToHalf)),
    [](const ::testing::TestParamInfo<std::tuple<Writers, Cut>> &info) {
        return std::string(writersName(std::get<0>(info.param))) + "_" + cutName(std::get<1>(info.param));
    });

} // namespace
} // namespace shortened_book_test
