// The rights a file made for a book takes from the book: whoever may read or write the book may read
// or write the file, and nobody else, whoever makes it and whatever its folder would give it.
#include "BookRights.h"

#include "AclText.h"
#include "LocalAccounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <acl/libacl.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace book_rights_test {
namespace {

constexpr uid_t Owner = 12345;  // another member of the family, who owns the book
constexpr gid_t Family = 4242;  // the book's group

using testenv::aclText;

struct Row
{
    const char *Name;
    uid_t BookOwner;
    mode_t BookMode;
    const char *BookAcl;   // empty: the mode bits alone
    const char *FolderAcl; // the folder's default ACL, empty: none
    const char *Expected;  // the made file's access ACL
};

const Row Rows[] = {
    {"TheUsersOwnBook", 0, 0640, "", "", "u::rw-,g::r--,o::---"},
    {"NoExecuteBits", 0, 0755, "", "", "u::rw-,g::r--,o::r--"},
    // Under an ACL the mode's group bits are its mask: the owning group keeps only its own entry.
    {"AUserOfTheFamilyWrites", 0, 0660, "u::rw-,u:12346:rw-,g::r--,m::rw-,o::---", "", "u::rw-,u:12346:rw-,g::r--,m::rw-,o::---"},
    {"AGroupOfTheFamilyWrites", 0, 0660, "u::rw-,g::r--,g:12347:rw-,m::rw-,o::---", "", "u::rw-,g::r--,g:12347:rw-,m::rw-,o::---"},
    {"TheMaskHoldsBack", 0, 0640, "u::rw-,u:12346:rw-,g::rw-,g:12347:rw-,m::r--,o::r--", "",
     "u::rw-,u:12346:r--,g::r--,g:12347:r--,m::r--,o::r--"},
    // Made by another member: the book's owner keeps its rights through an entry of its own.
    {"AnotherMembersBook", Owner, 0660, "", "", "u::rw-,u:12345:rw-,g::rw-,m::rw-,o::---"},
    {"AnotherMembersBookOnlyItsOwnerWrites", Owner, 0640, "u::rw-,u:12346:r--,g::r--,m::r--,o::---", "",
     "u::rw-,u:12345:rw-,u:12346:r--,g::r--,m::rw-,o::---"},
    // What the folder would give a new file goes.
    {"TheFoldersDefaultAclGoes", 0, 0600, "", "u::rwx,u:12346:rwx,g::rwx,m::rwx,o::---", "u::rw-,g::---,o::---"},
};

class BookRightsTest : public ::testing::TestWithParam<Row>
{
};

TEST_P(BookRightsTest, AFileMadeForTheBookGivesWhatTheBookGivesAndNoMore)
{
    const Row &r = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a book to another user and group";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(QStringLiteral("Home.ls4"));
    const QString folder = dir.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(book).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chown(QFile::encodeName(book).constData(), r.BookOwner, Family), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(book).constData(), r.BookMode), 0);
    if ((*r.BookAcl && !testenv::setAcl(book, QString::fromLatin1(r.BookAcl)))
        || (*r.FolderAcl && !testenv::setAcl(folder, QString::fromLatin1(r.FolderAcl), ACL_TYPE_DEFAULT)))
        GTEST_SKIP() << "the file system refuses ACLs";

    const QString made = folder + QStringLiteral("/Home.ls4-wal");
    const int fd = ::open(QFile::encodeName(made).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const win::TBookRights rights = win::TBookRights::OfFile(book);
    EXPECT_TRUE(rights.IsBook());
    EXPECT_TRUE(rights.GiveTo(fd)) << std::strerror(errno);
    ::close(fd);

    EXPECT_EQ(aclText(made).toStdString(), r.Expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, Family) << "the file takes the book's group";
    EXPECT_EQ(st.st_mode & 07111, 0u);
}

std::string rowName(const ::testing::TestParamInfo<Row> &info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Books, BookRightsTest, ::testing::ValuesIn(Rows), rowName);

// A member who writes the book through an entry of their own, but is not one of its group: the file
// they make cannot take the book's group, so its own group gets nothing and the book's group keeps
// what it had through an entry.
TEST(BookRights, AMakerOutsideTheBooksGroupGivesThatGroupAnEntry)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account";
    const std::optional<testenv::LocalAccount> maker = testenv::LocalAccounts::read().find(true);
    if (!maker || maker->gid == Family)
        GTEST_SKIP() << "no account of this machine with a group of its own";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(QStringLiteral("Home.ls4"));
    const QString folder = dir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), maker->uid, maker->gid), 0);
    QFile(book).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chown(QFile::encodeName(book).constData(), 0, Family), 0);
    if (!testenv::setAcl(book, QStringLiteral("u::rw-,u:%1:rw-,g::r--,m::rw-,o::---").arg(maker->uid)))
        GTEST_SKIP() << "the file system refuses ACLs";
    const win::TBookRights rights = win::TBookRights::OfFile(book);
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t group = maker->gid;
        if (::setgroups(1, &group) != 0 || ::setgid(maker->gid) != 0 || ::setuid(maker->uid) != 0)
            ::_exit(99);
        const int fd = ::openat(dirFd, "Home.ls4-wal", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ::_exit(fd >= 0 && rights.GiveTo(fd) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(dirFd);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 99) << "could not become " << maker->name.toStdString();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const QString made = folder + QStringLiteral("/Home.ls4-wal");
    EXPECT_EQ(aclText(made), QStringLiteral("u::rw-,u:0:rw-,g::---,g:%1:r--,m::rw-,o::---").arg(Family));
}

// No book (nothing under the name, a link, a folder): what is made is its maker's alone.
TEST(BookRights, WithoutABookTheFileIsItsMakersAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath(QStringLiteral("made"));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(made).constData(), QFile::encodeName(link).constData()), 0);
    for (const QString &book : {dir.filePath(QStringLiteral("none")), link, dir.path()}) {
        const win::TBookRights rights = win::TBookRights::OfFile(book);
        EXPECT_FALSE(rights.IsBook()) << book.toStdString();
        EXPECT_FALSE(rights.Lends()) << book.toStdString();
        const int fd = ::open(QFile::encodeName(made).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ::fchmod(fd, 0666);
        EXPECT_TRUE(rights.GiveTo(fd));
        ::close(fd);
        EXPECT_EQ(aclText(made), QStringLiteral("u::rw-,g::---,o::---")) << book.toStdString();
    }
}

// Only a book the user may write lends its rights to other contents in its place, and never because
// everybody may write it.
TEST(BookRights, ABookLendsItsRightsOnlyWhenTheUserMayWriteIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a book to another user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(QStringLiteral("Home.ls4"));
    QFile(book).open(QIODevice::WriteOnly);
    const QByteArray name = QFile::encodeName(book);
    struct Case
    {
        uid_t Owner;
        gid_t Group;
        mode_t Mode;
        const char *Acl;
        bool Lends;
    };
    const gid_t mine = ::getegid();
    const Case cases[] = {
        {::geteuid(), Family, 0600, "", true},
        {Owner, mine, 0660, "", true},                                       // through its group
        {Owner, mine, 0640, "", false},                                      // its group only reads
        {Owner, Family, 0666, "", false},                                    // everybody may write it
        {Owner, Family, 0640, "u::rw-,u:0:rw-,g::r--,m::rw-,o::---", true},   // an entry names the user
        {Owner, Family, 0640, "u::rw-,u:0:rw-,g::r--,m::r--,o::---", false},  // which the mask holds back
    };
    for (const Case &c : cases) {
        ASSERT_EQ(::chown(name.constData(), c.Owner, c.Group), 0);
        ASSERT_EQ(::chmod(name.constData(), c.Mode), 0);
        if (*c.Acl && !testenv::setAcl(book, QString::fromLatin1(c.Acl)))
            GTEST_SKIP() << "the file system refuses ACLs";
        EXPECT_EQ(win::TBookRights::OfFile(book).Lends(), c.Lends) << c.Owner << " " << std::oct << c.Mode << " " << c.Acl;
    }
}

} // namespace
} // namespace book_rights_test
