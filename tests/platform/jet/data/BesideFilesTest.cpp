// The file layer under SQLite against a rollback journal that names another file: SQLite would play
// it back, then open that file as a super-journal and remove it. Whether the journal lies there before
// the open or is put under the journal's name between the layer's look at it and SQLite's own open,
// it is never played, the file it names and the book stay as they were, and the open says why. SQLite
// tests for and removes no name but those beside the databases it opened.
//
// What SQLite makes beside a book (its log, the log's index, its rollback journal) gives nobody more
// than the book, whatever the book's ACL; a file there that lets anyone else write it is refused; the
// user's own log stays the user's when someone gives it a second name elsewhere.
#include "JetBesideFiles.h"
#include "JetConnection.h"

#include "TrustedPath.h"

#include "AclText.h"
#include "ChangeStamps.h"
#include "CraftedJournal.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace beside_files_test {
namespace {

const QByteArray Precious("a file of the user's, named by nobody's journal\n");

class BesideFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        book = folder.file(QStringLiteral("Home.ls4"));
        victim = folder.file(QStringLiteral("notes.txt"));
        testenv::makeDatabase(book, QStringLiteral("CREATE TABLE Rows (Text TEXT); INSERT INTO Rows VALUES ('the user''s')"));
        testenv::writeAll(victim, Precious);
        bookBytes = testenv::readAll(book);
    }
    void TearDown() override { jet::besidefile_test::OnJournalOpen({}); }

    // Opens the book, reads it; the error's text, empty when it opened.
    QString openAndRead()
    {
        try {
            jet::Connection c;
            c.open(book);
            jet::Statement st = c.prepare(QStringLiteral("SELECT count(*) FROM Rows"));
            st.step();
            return QString();
        } catch (const jet::Error &e) {
            return e.message();
        }
    }

    testenv::TempFolder folder;
    QString book;
    QString victim;
    QByteArray bookBytes;
};

TEST_F(BesideFilesTest, AJournalThatNamesAnotherFileIsNeverPlayedAndTheOpenSaysWhy)
{
    const QString journal = book + QStringLiteral("-journal");
    const QByteArray crafted = testenv::craftedJournal(book, victim);
    testenv::writeAll(journal, crafted);

    const QString why = openAndRead();
    EXPECT_EQ(why.toStdString(), QStringLiteral("账簿旁的日志文件 %1 指向账簿以外的文件 %2，不会回放它").arg(journal, victim).toStdString());
    EXPECT_EQ(testenv::readAll(victim), Precious);
    EXPECT_EQ(testenv::readAll(journal), crafted) << "the journal was played or changed";
    EXPECT_EQ(testenv::readAll(book), bookBytes);

    // SQLite's own open, without the connection's look first: the layer refuses the journal itself.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "SELECT count(*) FROM Rows", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
    EXPECT_EQ(testenv::readAll(victim), Precious);
    EXPECT_EQ(testenv::readAll(journal), crafted);
}

// The journal SQLite is about to open is replaced, after the layer looked at it, by one that names
// the user's file: what SQLite opened is judged, not the name looked at.
TEST_F(BesideFilesTest, AJournalSwappedInAfterTheLookIsJudgedByWhatSQLiteOpened)
{
    const QString journal = book + QStringLiteral("-journal");
    testenv::writeAll(journal, testenv::craftedJournal(book)); // a hot journal that names nothing
    const QString swapped = folder.file(QStringLiteral("swapped"));
    testenv::writeAll(swapped, testenv::craftedJournal(book, victim));
    int swaps = 0;
    jet::besidefile_test::OnJournalOpen([&](const QString &Name) {
        if (Name == journal && swaps++ == 0)
            std::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(journal).constData());
    });

    const QString why = openAndRead();
    EXPECT_EQ(swaps, 1);
    EXPECT_TRUE(why.contains(QStringLiteral("指向账簿以外的文件 %1").arg(victim))) << why.toStdString();
    EXPECT_EQ(testenv::readAll(victim), Precious);
    EXPECT_EQ(testenv::readAll(book), bookBytes);
}

// A journal that names nothing is the book's own to play back: the book opens.
TEST_F(BesideFilesTest, AHotJournalOfTheBooksOwnIsPlayedBack)
{
    testenv::writeAll(book + QStringLiteral("-journal"), testenv::craftedJournal(book));
    EXPECT_EQ(openAndRead(), QString());
    EXPECT_FALSE(QFileInfo::exists(book + QStringLiteral("-journal")));
}

TEST_F(BesideFilesTest, SQLiteTestsForAndRemovesOnlyTheNamesBesideItsDatabases)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    ASSERT_NE(vfs, nullptr);
    const QByteArray other = QFile::encodeName(victim);
    int exists = -1;
    EXPECT_EQ(vfs->xAccess(vfs, other.constData(), SQLITE_ACCESS_EXISTS, &exists), SQLITE_OK);
    EXPECT_EQ(exists, 0) << "a file beside no database SQLite opened is never looked for";
    EXPECT_EQ(vfs->xDelete(vfs, other.constData(), 0), SQLITE_OK);
    EXPECT_EQ(testenv::readAll(victim), Precious) << "a file beside no database SQLite opened was removed";

    // Beside a database it opened, its log is there for it, and goes when the book closes.
    jet::Connection c;
    c.open(book);
    c.executeNative(QStringLiteral("INSERT INTO Rows VALUES ('more')"));
    const QByteArray wal = QFile::encodeName(book + QStringLiteral("-wal"));
    EXPECT_EQ(vfs->xAccess(vfs, wal.constData(), SQLITE_ACCESS_EXISTS, &exists), SQLITE_OK);
    EXPECT_EQ(exists, 1);
    // Its name with another file's name after it is still another file.
    const QByteArray beside = QFile::encodeName(book + QStringLiteral("-journal.txt"));
    testenv::writeAll(QFile::decodeName(beside), Precious);
    EXPECT_EQ(vfs->xDelete(vfs, beside.constData(), 0), SQLITE_OK);
    EXPECT_EQ(testenv::readAll(QFile::decodeName(beside)), Precious);
}

// ------------------------------------------------------------------------------------------------
// Who may write what stands beside a book

constexpr uid_t Member = 12346;      // may write the book through an entry of its own
constexpr gid_t Family = 4242;       // the book's group
constexpr gid_t WritingGroup = 12347; // a group that may write the book through an entry

struct BookRightsRow
{
    const char *Name;
    mode_t Mode;
    const char *Acl; // empty: the mode bits alone
};

const BookRightsRow BookRightsRows[] = {
    {"Own", 0600, ""},
    {"FamilyGroupWrites", 0660, ""},
    {"AMemberWrites", 0640, "u::rw-,u:12346:rw-,g::r--,m::rw-,o::---"},
    {"AGroupWrites", 0640, "u::rw-,g::r--,g:12347:rw-,m::rw-,o::---"},
    {"OthersRead", 0644, "u::rw-,u:12346:rw-,g::---,m::rw-,o::r--"},
};

const char *const BesideNames[] = {"-wal", "-shm", "-journal"};

struct MadeCase
{
    const BookRightsRow *Book;
    const char *Beside;
};

std::vector<MadeCase> madeCases()
{
    std::vector<MadeCase> cases;
    for (const BookRightsRow &row : BookRightsRows)
        for (const char *beside : BesideNames)
            cases.push_back({&row, beside});
    return cases;
}

// Who may write the file (not followed) at Path.
win::TWriters writersAt(const QString &Path)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    win::TWriters writers;
    if (fd >= 0 && ::fstat(fd, &st) == 0)
        writers = win::ReadWriters(fd, st);
    else
        writers.Unknown = true;
    if (fd >= 0)
        ::close(fd);
    return writers;
}

class BesideRightsTest : public BesideFilesTest
{
protected:
    // Gives the book Row's rights (the user's, in the family's group); false where the file system
    // has no ACLs.
    bool giveBook(const BookRightsRow &Row)
    {
        const QByteArray name = QFile::encodeName(book);
        EXPECT_EQ(::chown(name.constData(), ::geteuid(), Family), 0);
        EXPECT_EQ(::chmod(name.constData(), Row.Mode), 0);
        return !*Row.Acl || testenv::setAcl(book, QString::fromLatin1(Row.Acl));
    }
    // The book's log with a committed row in it, as a program that ended without closing it leaves it.
    void leaveCommittedLog()
    {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            jet::Connection writer;
            writer.open(book);
            writer.execute(QStringLiteral("INSERT INTO Rows VALUES ('committed')"));
            ::_exit(0); // no close: the row is only in the log
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(QFileInfo::exists(book + QStringLiteral("-wal")));
    }
    int committedRows()
    {
        jet::Connection c;
        c.open(book);
        jet::Statement st = c.prepare(QStringLiteral("SELECT count(*) FROM Rows WHERE Text = 'committed'"));
        return st.step() ? st.columnInt(0) : -1;
    }
};

class BesideMadeTest : public BesideRightsTest, public ::testing::WithParamInterface<MadeCase>
{
};

// SQLite's own rule gives them the book's mode bits, which under an ACL are its mask: every member of
// the book's group could then write a log or journal of a book they may only read.
TEST_P(BesideMadeTest, WhatSQLiteMakesBesideTheBookGivesNobodyMoreThanTheBook)
{
    const MadeCase &c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the book to the family's group";
    if (!giveBook(*c.Book))
        GTEST_SKIP() << "the file system refuses ACLs";
    const QString made = book + QLatin1String(c.Beside);
    const bool journal = QLatin1String(c.Beside) == QLatin1String("-journal");
    jet::Connection connection;
    sqlite3 *raw = nullptr;
    if (journal) {
        // A write of a book in rollback mode (as the open's first statement is), held open.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(book).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "BEGIN; INSERT INTO Rows VALUES ('more');", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw);
    } else {
        connection.open(book);
        connection.execute(QStringLiteral("INSERT INTO Rows VALUES ('more')"));
    }
    ASSERT_TRUE(QFileInfo::exists(made));

    const win::TWriters bookWriters = writersAt(book);
    const win::TWriters madeWriters = writersAt(made);
    QString why;
    EXPECT_FALSE(win::OthersThan(madeWriters, bookWriters, &why, QStringLiteral("账簿"))) << made.toStdString() << " " << why.toStdString();
    // Nor anyone less: the family keeps working on its book.
    EXPECT_FALSE(win::OthersThan(bookWriters, madeWriters, &why)) << made.toStdString() << " lost " << why.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, Family);
    EXPECT_EQ(st.st_mode & 07111, 0u);
    if (raw) {
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(raw);
    }
}

std::string madeName(const ::testing::TestParamInfo<MadeCase> &info)
{
    return std::string(info.param.Book->Name) + "_" + (info.param.Beside + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryBook, BesideMadeTest, ::testing::ValuesIn(madeCases()), madeName);

// A log that someone else may write is refused with the reason, before SQLite reads a page of it.
TEST_F(BesideRightsTest, ALogThatOthersMayWriteIsRefusedWithTheReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the book to the family's group";
    if (!giveBook(BookRightsRows[2]))
        GTEST_SKIP() << "the file system refuses ACLs";
    ASSERT_NO_FATAL_FAILURE(leaveCommittedLog());
    const QString wal = book + QStringLiteral("-wal");
    // As an older program left it: the book's mode bits, without its ACL.
    ASSERT_TRUE(testenv::setAcl(wal, QStringLiteral("u::rw-,g::rw-,o::---")));
    const QByteArray walBytes = testenv::readAll(wal);
    bookBytes = testenv::readAll(book);

    const QString why = openAndRead();
    EXPECT_TRUE(why.startsWith(QStringLiteral("账簿旁的文件 %1 可被组").arg(wal))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("写入，别人可以通过它改动账簿。"))) << why.toStdString();
    EXPECT_EQ(testenv::readAll(wal), walBytes);
    EXPECT_EQ(testenv::readAll(book), bookBytes);

    // Open to everybody, the user's own log of one name is refused too. Made for the book, it may hold
    // the user's last saves: the reason says how to keep them.
    ASSERT_EQ(::chmod(QFile::encodeName(wal).constData(), 0666), 0);
    const QString open = openAndRead();
    EXPECT_TRUE(open.startsWith(QStringLiteral("账簿旁的文件 %1 可被所有用户写入，别人可以通过它改动账簿。").arg(wal))) << open.toStdString();
    EXPECT_TRUE(open.contains(QStringLiteral("可能保存着您最近的修改"))) << open.toStdString();
}

// The log and its index that the user's program left when it ended without closing the book, before
// the user narrowed the book's rights: they take the book's present rights and the saves in the log
// are read. Changed after the narrowing (anyone the log still let write may have written it), the
// log is refused as before and stays as it was.
TEST_F(BesideRightsTest, TheUsersLogLeftBeforeTheBooksRightsWereNarrowedKeepsItsSaves)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the book to the family's group";
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince ? "the log changed after the narrowing" : "the log left as it was");
        book = folder.file(changedSince ? QStringLiteral("Changed.ls4") : QStringLiteral("Left.ls4"));
        testenv::makeDatabase(book, QStringLiteral("CREATE TABLE Rows (Text TEXT); INSERT INTO Rows VALUES ('the user''s')"));
        if (!giveBook(BookRightsRows[2]))
            GTEST_SKIP() << "the file system refuses ACLs";
        ASSERT_NO_FATAL_FAILURE(leaveCommittedLog());
        const QString wal = book + QStringLiteral("-wal");
        const QString shm = book + QStringLiteral("-shm");
        testenv::waitPastLastChange({wal, shm});
        ASSERT_TRUE(testenv::setAcl(book, QStringLiteral("u::rw-,g::r--,o::---")));
        if (changedSince) {
            testenv::waitPastLastChange({book});
            const QByteArray same = testenv::readAll(wal).left(32);
            const int fd = ::open(QFile::encodeName(wal).constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, same.constData(), size_t(same.size()), 0), same.size());
            ::close(fd);
        }
        const QByteArray walBytes = testenv::readAll(wal);

        const QString why = openAndRead();
        if (changedSince) {
            EXPECT_TRUE(why.startsWith(QStringLiteral("账簿旁的文件 %1 ").arg(wal)) && why.contains(QStringLiteral("别人可以通过它改动账簿")))
                << why.toStdString();
            EXPECT_TRUE(why.contains(QStringLiteral("可能保存着您最近的修改"))) << why.toStdString();
            EXPECT_EQ(testenv::readAll(wal), walBytes);
            continue;
        }
        EXPECT_EQ(why, QString());
        QString more;
        for (const QString &file : {wal, shm}) {
            if (QFileInfo::exists(file)) {
                EXPECT_FALSE(win::OthersThan(writersAt(file), writersAt(book), &more, QStringLiteral("账簿")))
                    << file.toStdString() << " " << more.toStdString();
            }
        }
        EXPECT_EQ(committedRows(), 1) << "the save in the log is lost";
    }
}

// Second names: the user's own log made for the book is the user's whatever its names; a file of a
// family member with a second name elsewhere is refused, saying what is wrong with it.
TEST_F(BesideRightsTest, TheUsersOwnLogWithASecondNameElsewhereIsStillTheUsers)
{
    ASSERT_NO_FATAL_FAILURE(leaveCommittedLog());
    const QString elsewhere = folder.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString wal = book + QStringLiteral("-wal");
    ASSERT_EQ(::link(QFile::encodeName(wal).constData(), QFile::encodeName(elsewhere + QStringLiteral("/kept")).constData()), 0);
    const QByteArray probe = QFile::encodeName(folder.file(QStringLiteral("probe")));
    testenv::writeAll(QFile::decodeName(probe), QByteArray());
    if (::setxattr(probe.constData(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "the file system keeps no extended attributes";

    EXPECT_EQ(openAndRead(), QString());
    EXPECT_EQ(committedRows(), 1) << "the committed row in the user's log is out of reach";
}

TEST_F(BesideRightsTest, AMembersFileWithASecondNameIsRefusedSayingSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give files to another user";
    if (!giveBook(BookRightsRows[2]))
        GTEST_SKIP() << "the file system refuses ACLs";
    const QString wal = book + QStringLiteral("-wal");
    testenv::writeAll(wal, QByteArray());
    ASSERT_EQ(::chown(QFile::encodeName(wal).constData(), Member, Family), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(wal).constData(), 0600), 0);
    ASSERT_EQ(::link(QFile::encodeName(wal).constData(), QFile::encodeName(folder.file(QStringLiteral("theirs"))).constData()), 0);

    const struct passwd *account = ::getpwuid(Member);
    const QString owner = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(Member);
    EXPECT_EQ(openAndRead().toStdString(),
              QStringLiteral("账簿旁的文件 %1 属于用户 %2，还有别的名字（硬链接），写入它会同时改动别处的文件").arg(wal, owner).toStdString());
    EXPECT_EQ(testenv::readAll(book), bookBytes);
}

} // namespace
} // namespace beside_files_test
