// Who may write an installation's file or folder besides its owner: the mode bits, the entries of its
// access ACL (through the mask), and every entry of the group database that has the group's number.
// The plug-ins, the ini file, the book template and the program's pages all take their trust from here.
#include "TrustedPath.h"

#include "AclText.h"
#include "LocalAccounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trusted_path_test {
namespace {

QString accountName(uid_t Uid)
{
    const struct passwd *pw = ::getpwuid(Uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QString groupName(gid_t Gid)
{
    const struct group *gr = ::getgrgid(Gid);
    return gr ? QString::fromLocal8Bit(gr->gr_name) : QString();
}

void writeFile(const QString &Path)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("installed");
}

// What OthersMayWrite says of Path, through a descriptor of its own.
QString othersWhy(const QString &Path)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st{};
    QString why;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        why = QStringLiteral("cannot open");
    else if (!win::OthersMayWrite(fd, st, &why))
        why.clear();
    if (fd >= 0)
        ::close(fd);
    return why;
}

struct AclCase
{
    const char *what;
    bool onFolder;       // the ACL is the plug-in folder's, else the file's
    const char *acl;     // %O the owner's name, %N another account's, %S a group with another member, %P the owner's private group
    const char *because; // the reason after the name; empty: trusted
};

// A named user or group of the ACL that may write (through the mask) is another writer, named in the
// reason; one that may only read, one the mask holds back, and the owner's own name or private group are not.
TEST(TrustedPath, AnAclEntryThatLetsAnotherWriteIsOthersMayWrite)
{
    const QString owner = accountName(::getuid());
    const QString other = accountName(65534);
    if (owner.isEmpty() || other.isEmpty())
        GTEST_SKIP() << "no account named for this user or for 65534";
    const testenv::LocalAccounts accounts = testenv::LocalAccounts::read();
    const std::optional<gid_t> shared = accounts.sharedGroup();
    const bool privateGroup = accounts.hasPrivateGroup({::getuid(), ::getgid(), owner});
    const AclCase cases[] = {
        {"no ACL", false, "", ""},
        {"another user may write the file", false, "u::rw-,u:%N:rw-,g::r--,m::rw-,o::r--", "按访问控制列表可被用户 %N 写入"},
        {"another user may only read the file", false, "u::rw-,u:%N:r--,g::r--,m::r--,o::r--", ""},
        {"another user's write held back by the mask", false, "u::rw-,u:%N:rw-,g::r--,m::r--,o::r--", ""},
        {"the owner named", false, "u::rw-,u:%O:rw-,g::r--,m::rw-,o::r--", ""},
        {"a group with another member may write the file", false, "u::rw-,g::r--,g:%S:rw-,m::rw-,o::r--",
         "按访问控制列表可被组 %G 中 %O 以外的用户写入"},
        {"the owner's private group may write the file", false, "u::rw-,g::r--,g:%P:rw-,m::rw-,o::r--", ""},
        {"another user may write the folder", true, "u::rwx,u:%N:rwx,g::r-x,m::rwx,o::r-x", "按访问控制列表可被用户 %N 写入"},
        {"another user's write to the folder held back by the mask", true, "u::rwx,u:%N:rwx,g::r-x,m::r-x,o::r-x", ""},
        {"a group with another member may write the folder", true, "u::rwx,g::r-x,g:%S:rwx,m::rwx,o::r-x",
         "按访问控制列表可被组 %G 中 %O 以外的用户写入"},
    };
    for (const AclCase &c : cases) {
        SCOPED_TRACE(c.what);
        QString acl = QString::fromUtf8(c.acl);
        if ((acl.contains(QStringLiteral("%S")) && !shared) || (acl.contains(QStringLiteral("%P")) && !privateGroup))
            continue;
        const auto fill = [&](QString Text) {
            return Text.replace(QStringLiteral("%O"), owner)
                .replace(QStringLiteral("%N"), other)
                .replace(QStringLiteral("%S"), shared ? QString::number(*shared) : QString())
                .replace(QStringLiteral("%G"), shared ? groupName(*shared) : QString())
                .replace(QStringLiteral("%P"), QString::number(::getgid()));
        };
        QTemporaryDir install;
        const QString folder = install.filePath(QStringLiteral("Plugin"));
        const QString file = folder + QStringLiteral("/libFerrow.so");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        writeFile(file);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        const QString target = c.onFolder ? folder : file;
        if (!acl.isEmpty()) {
            ASSERT_TRUE(testenv::setAcl(target, fill(acl))) << fill(acl).toStdString();
        }
        const QString because = fill(QString::fromUtf8(c.because));
        const QString expected = because.isEmpty() ? QString()
            : c.onFolder                           ? QStringLiteral("文件夹 %1 %2").arg(folder, because)
                                                   : QStringLiteral("%1 %2").arg(file, because);
        QString why;
        EXPECT_EQ(win::IsTrustedFile(file, &why), because.isEmpty());
        EXPECT_EQ(why.toStdString(), expected.toStdString());
        EXPECT_EQ(othersWhy(target).toStdString(), because.toStdString());
        EXPECT_EQ(win::IsTrustedFolder(folder), because.isEmpty() || !c.onFolder);
    }
}

// An installation copied under the umask 002 into a folder whose default ACL lets another user write:
// every folder and file made there takes that entry, with the group bits of the umask as its mask.
TEST(TrustedPath, AnInstallationMadeUnderADefaultAclIsOthersMayWrite)
{
    const QString other = accountName(65534);
    if (other.isEmpty())
        GTEST_SKIP() << "no account named for 65534";
    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
    ASSERT_TRUE(testenv::setAcl(shared.path(), QStringLiteral("u::rwx,u:%1:rwx,g::r-x,m::rwx,o::r-x").arg(other),
                                ACL_TYPE_DEFAULT));
    const QString install = shared.filePath(QStringLiteral("Larkspend"));
    const QString file = install + QStringLiteral("/Plugin/libFerrow.so");
    const mode_t before = ::umask(002);
    const bool made = QDir().mkpath(install + QStringLiteral("/Plugin"));
    writeFile(file);
    ::umask(before);
    ASSERT_TRUE(made);
    const QString because = QStringLiteral("按访问控制列表可被用户 %1 写入").arg(other);
    // The folder the default ACL lies on is itself closed; the first one made in it is not.
    EXPECT_TRUE(win::IsTrustedFolder(shared.path()));
    QString why;
    EXPECT_FALSE(win::IsTrustedFile(file, &why));
    EXPECT_EQ(why.toStdString(), QStringLiteral("文件夹 %1 %2").arg(install, because).toStdString());
    EXPECT_EQ(othersWhy(install + QStringLiteral("/Plugin")).toStdString(), because.toStdString());
    EXPECT_EQ(othersWhy(file).toStdString(), because.toStdString());
}

// The folder of a book may be written by nobody but the book's writers (and root and this user): its
// owner, its group where that may write it, and the users and groups its ACL lets write. The ACL's
// entry for the group counts through the mask, never the mode's group bits (which under an ACL are
// the mask), both for the folder and for whether a member of the group may write the book.
struct BookFolderCase
{
    const char *what;
    mode_t parentMode;     // the folder above the book's
    mode_t folderMode;     // the book's folder, given to the family's group when it has 070
    const char *folderAcl; // %S a user of no group of the family's
    mode_t bookMode;       // the book, the family's group's
    const char *bookAcl;
    bool memberWrites;     // the family's member may write the book
    const char *because;   // who else may write the folder (%G the family's group, %S); empty: none
    bool above = false;    // said of the folder above
};

TEST(TrustedPath, TheFolderOfABookAdmitsOnlyTheBooksWriters)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give files to the family's member";
    const std::optional<testenv::LocalAccount> member = testenv::LocalAccounts::read().find(true);
    if (!member)
        GTEST_SKIP() << "no account of this machine with a group of its own";
    constexpr uid_t stranger = 47399;
    const BookFolderCase cases[] = {
        {"the user's own folder", 0755, 0700, "", 0600, "", false, ""},
        {"the family's folder and book", 0755, 02770, "", 0660, "", true, ""},
        {"a private book in the family's folder", 0755, 02770, "", 0640, "", false, "可被组 %G 中不能写入账簿的用户写入"},
        {"the group's entry reads only under a mask that writes", 0755, 02770, "", 0660,
         "u::rw-,u:%S:r--,g::r--,m::rw-,o::---", false, "可被组 %G 中不能写入账簿的用户写入"},
        {"a user outside the family may write the folder", 0755, 02770, "u::rwx,u:%S:rwx,g::rwx,m::rwx,o::---", 0660, "",
         true, "按访问控制列表可被用户 %S 写入"},
        {"the folder's mask holds that user back", 0755, 02770, "u::rwx,u:%S:rwx,g::rwx,m::r-x,o::---", 0660, "", true, ""},
        {"that user may write the book too", 0755, 02770, "u::rwx,u:%S:rwx,g::rwx,m::rwx,o::---", 0660,
         "u::rw-,u:%S:rw-,g::rw-,m::rw-,o::---", true, ""},
        {"a folder open to all", 0755, 0777, "", 0600, "", false, "可被所有用户写入"},
        {"a folder open to all with the sticky bit", 0755, 01777, "", 0600, "", false, "可被所有用户写入"},
        {"a folder above open to all", 0777, 0700, "", 0600, "", false, "可被所有用户写入", true},
    };
    for (const BookFolderCase &c : cases) {
        SCOPED_TRACE(c.what);
        const auto fill = [&](const char *Text) {
            return QString::fromUtf8(Text).replace(QStringLiteral("%S"), QString::number(stranger)).replace(QStringLiteral("%G"), groupName(member->gid));
        };
        QTemporaryDir base;
        const QString parent = base.filePath(QStringLiteral("shared"));
        const QString folder = parent + QStringLiteral("/family");
        const QString book = folder + QStringLiteral("/Home.ls4");
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(book);
        ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), c.parentMode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, (c.folderMode & 070) ? member->gid : 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(book).constData(), 0, member->gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(book).constData(), c.bookMode), 0);
        if (*c.folderAcl && !testenv::setAcl(folder, fill(c.folderAcl)))
            GTEST_SKIP() << "the file system refuses ACLs";
        if (*c.bookAcl && !testenv::setAcl(book, fill(c.bookAcl)))
            GTEST_SKIP() << "the file system refuses ACLs";

        const int fd = ::open(QFile::encodeName(book).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st{};
        ASSERT_TRUE(fd >= 0 && ::fstat(fd, &st) == 0);
        win::TWriters writers = win::ReadWriters(fd, st);
        ::close(fd);
        EXPECT_EQ(win::MayWrite(writers, member->uid), c.memberWrites);
        EXPECT_FALSE(win::MayWrite(writers, stranger) && !*c.bookAcl);
        writers.Users.push_back(::geteuid());
        QString where;
        QString why;
        const int dir = win::OpenFolderWrittenBy(folder, writers, QStringLiteral("账簿"), &where, &why);
        if (dir >= 0)
            ::close(dir);
        EXPECT_EQ(dir >= 0, !*c.because);
        if (*c.because) {
            EXPECT_EQ(why.toStdString(), fill(c.because).toStdString());
            EXPECT_EQ(where.toStdString(), (c.above ? parent : folder).toStdString());
        }
        ::chmod(QFile::encodeName(parent).constData(), 0755);
    }
}

// The group database may list one number under several names; each entry's members are the group's.
struct GroupCase
{
    const char *what;
    const char *entries; // the database's lines for the number %G; %O the owner's name
    bool named;          // the ACL names the group (else the group owns the file)
    const char *who;     // the entry named as the one with another member; empty: trusted
};

const GroupCase GroupCases[] = {
    {"one entry listing the owner", "lsone:x:%G:%O", false, ""},
    {"a second entry listing another account", "lstwo:x:%G:%O\nlstwo-b:x:%G:nobody", false, "lstwo-b"},
    {"a second entry listing the owner again", "lsthree:x:%G:%O\nlsthree-b:x:%G:%O", false, ""},
    {"the first entry listing another account", "lsfour:x:%G:nobody\nlsfour-b:x:%G:%O", false, "lsfour"},
    {"the ACL names a number with a second entry", "lsfive:x:%G:%O\nlsfive-b:x:%G:nobody", true, "lsfive-b"},
};

const char *const GroupFolderVariable = "LARKSPEND_TEST_GROUP_DATABASE";
constexpr gid_t FirstGid = 47311; // numbers this machine's database does not hold

QString groupLines(const GroupCase &C, gid_t Gid, const QString &Owner)
{
    return QString::fromUtf8(C.entries).replace(QStringLiteral("%G"), QString::number(Gid)).replace(QStringLiteral("%O"), Owner);
}

// Runs the part below in a mount namespace of its own, where the machine's group database is the
// test's copy with the cases' entries added.
TEST(TrustedPath, EveryEntryOfAGroupNumberCounts)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can show the program another group database";
    const QString owner = accountName(::getuid());
    ASSERT_FALSE(owner.isEmpty());
    ASSERT_FALSE(accountName(65534).isEmpty());
    QTemporaryDir work;
    QByteArray database = testenv::readAll(QStringLiteral("/etc/group"));
    if (!database.endsWith('\n'))
        database += '\n';
    for (gid_t n = 0; n < std::size(GroupCases); ++n) {
        const gid_t gid = FirstGid + n;
        ASSERT_EQ(::getgrgid(gid), nullptr) << gid;
        database += groupLines(GroupCases[n], gid, owner).toLocal8Bit() + '\n';
        const QString file = work.filePath(QString::number(gid));
        writeFile(file);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), GroupCases[n].named ? 0644 : 0664), 0);
        if (GroupCases[n].named) {
            ASSERT_TRUE(testenv::setAcl(file, QStringLiteral("u::rw-,g::r--,g:%1:rw-,m::rw-,o::r--").arg(gid)));
        } else {
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), gid), 0);
        }
    }
    const QString copy = work.filePath(QStringLiteral("group"));
    testenv::writeAll(copy, database);

    QProcess part;
    part.setProgram(QCoreApplication::applicationFilePath());
    part.setArguments({QStringLiteral("--gtest_filter=TrustedPath.TheGroupDatabasePart")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(GroupFolderVariable), work.path());
    part.setProcessEnvironment(env);
    const QByteArray mounted = QFile::encodeName(copy);
    part.setChildProcessModifier([&mounted] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(mounted.constData(), "/etc/group", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(99);
    });
    part.start();
    ASSERT_TRUE(part.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(part.readAllStandardOutput() + part.readAllStandardError());
    if (part.exitCode() == 99)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(part.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// Run only by the test above, under the group database it made.
TEST(TrustedPath, TheGroupDatabasePart)
{
    const QString folder = qEnvironmentVariable(GroupFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the test above";
    const QString owner = accountName(::getuid());
    for (gid_t n = 0; n < std::size(GroupCases); ++n) {
        const GroupCase &c = GroupCases[n];
        SCOPED_TRACE(c.what);
        const QString file = folder + QLatin1Char('/') + QString::number(FirstGid + n);
        const QString because = *c.who ? QStringLiteral("%1可被组 %2 中 %3 以外的用户写入")
                                             .arg(c.named ? QStringLiteral("按访问控制列表") : QString(),
                                                  QString::fromUtf8(c.who), owner)
                                       : QString();
        QString why;
        EXPECT_EQ(win::IsTrustedFile(file, &why), because.isEmpty());
        EXPECT_EQ(why.toStdString(), (because.isEmpty() ? QString() : file + QLatin1Char(' ') + because).toStdString());
        EXPECT_EQ(othersWhy(file).toStdString(), because.toStdString());
    }
}

} // namespace
} // namespace trusted_path_test
