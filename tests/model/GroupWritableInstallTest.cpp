// An installation made under the umask 002 (its files and folders writable by their group) by a user
// of a real account of this machine, who then makes a first book from it: a user whose group is
// private (nobody else in it) makes the book; a user whose group has another member is refused with
// a message that names the template and says that others may write it.
//
// The user is played by this test program, started again under the account's identity with the
// umask 002 and a home of its own; it runs only the part of the test that the environment names.
#include "Book.h"
#include "BookFixture.h"
#include "SettingUT.h"

#include "LocalAccounts.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>


namespace booktest {
namespace group_writable_install_test {
namespace {

const char *const FolderVariable = "LARKSPEND_TEST_GROUP_INSTALL";
const char *const RefusedVariable = "LARKSPEND_TEST_GROUP_INSTALL_REFUSED";

// Runs this program's user part as Who, under the umask 002, in a folder of Who's own under /tmp.
// Returns what it printed; *Code its exit code.
QString runAs(const testenv::LocalAccount &Who, bool Refused, int *Code)
{
    QByteArray base("/tmp/larkspend-umask-XXXXXX");
    if (!::mkdtemp(base.data()) || ::chown(base.constData(), Who.uid, Who.gid) != 0) {
        *Code = 97;
        return QStringLiteral("no folder for the user");
    }
    const QString folder = QString::fromLocal8Bit(base);
    QProcess user;
    user.setProgram(QCoreApplication::applicationFilePath());
    user.setArguments({QStringLiteral("--gtest_filter=GroupWritableInstall.TheUsersPart")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(FolderVariable), folder);
    env.insert(QString::fromLatin1(RefusedVariable), Refused ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QStringLiteral("TMPDIR"), folder); // the user's home is made there
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                             "LARKSPEND_TEST_KEEP_HOME"})
        env.remove(QString::fromLatin1(name));
    user.setProcessEnvironment(env);
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const uid_t uid = Who.uid;
    const gid_t gid = Who.gid;
    user.setChildProcessModifier([&self, uid, gid] {
        ::umask(002);
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(99);
        if (::access(self.constData(), X_OK) != 0)
            ::_exit(98); // a build in a folder closed to other users
    });
    user.start();
    const bool ended = user.waitForFinished(120000);
    *Code = ended ? user.exitCode() : 96;
    const QString out = QString::fromLocal8Bit(user.readAllStandardOutput() + user.readAllStandardError());
    QDir(folder).removeRecursively();
    return out;
}

// Runs the user's part as an account whose group is its own alone (Refused false) or has another
// member (Refused true).
void expectUsersPartPassed(bool Refused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account";
    const std::optional<testenv::LocalAccount> who = testenv::LocalAccounts::read().find(!Refused);
    if (!who)
        GTEST_SKIP() << "no account of this machine fits";
    SCOPED_TRACE(who->name.toStdString());
    int code = 0;
    const QString out = runAs(*who, Refused, &code);
    ASSERT_NE(code, 99) << "could not become " << who->name.toStdString();
    ASSERT_NE(code, 97) << out.toStdString();
    if (code == 98)
        GTEST_SKIP() << "the test program lies where another user cannot run it";
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace

TEST(GroupWritableInstall, AUserWithAPrivateGroupMakesTheFirstBook) { expectUsersPartPassed(false); }

TEST(GroupWritableInstall, AGroupWithASecondMemberIsRefusedByName) { expectUsersPartPassed(true); }

// The user's part: run only as the child of the tests above. It installs from the build's files
// under its umask, then makes and opens its first book.
TEST(GroupWritableInstall, TheUsersPart)
{
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the tests above as another account";
    const bool refused = qEnvironmentVariable(RefusedVariable) == QLatin1String("1");
    const QString install = folder + QStringLiteral("/Larkspend");
    for (const char *sub : {"Program", "Data"})
        ASSERT_TRUE(QDir().mkpath(install + QLatin1Char('/') + QLatin1String(sub)));
    const QString tpl = install + QStringLiteral("/Data/blank4");
    // Written anew, as a build writes them: the umask alone gives their modes.
    testenv::writeAll(install + QStringLiteral("/Program/ls.mdw"), testenv::readAll(testenv::programDir() + QStringLiteral("/ls.mdw")));
    testenv::writeAll(tpl, testenv::readAll(testenv::dataDir() + QStringLiteral("/blank4")));
    testenv::writeAll(install + QStringLiteral("/Data/lslink.mdb"), testenv::readAll(testenv::dataDir() + QStringLiteral("/lslink.mdb")));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(install).constData(), &st), 0);
    ASSERT_EQ(st.st_mode & 0777, 0775u) << "the umask 002 did not reach the user";
    ASSERT_EQ(::stat(QFile::encodeName(tpl).constData(), &st), 0);
    ASSERT_EQ(st.st_mode & 0777, 0664u);

    QStringList boxes;
    SetMessageBoxHook([&boxes](const QString &Text, const QString &, int Flags) {
        boxes << Text;
        return (Flags & 0x0F) == MB_YESNO ? IDYES : IDOK;
    });
    TSettings settings(false, install);
    boxes.clear(); // the notice of an installation started for the first time
    TBook book(settings.DBConnect());
    const QString file = settings.GetUserDataPath() + QStringLiteral("我的家.ls4");
    ASSERT_TRUE(QDir().mkpath(settings.GetUserDataPath()));
    if (refused) {
        const struct passwd *pw = ::getpwuid(::getuid());
        const struct group *gr = ::getgrgid(::getgid());
        ASSERT_TRUE(pw && gr);
        EXPECT_FALSE(book.CreateBook(file));
        EXPECT_FALSE(QFileInfo::exists(file));
        // The first folder of the installation that others may write is named as the reason.
        const QString why = QStringLiteral("文件夹 %1 可被组 %2 中 %3 以外的用户写入")
                                .arg(install, QString::fromLocal8Bit(gr->gr_name), QString::fromLocal8Bit(pw->pw_name));
        EXPECT_EQ(boxes, QStringList{errorText(QStringLiteral("01305"),
                                               QStringLiteral("不能使用账簿模板文件 %1：其他用户可能改写它（%2）。").arg(tpl, why))});
        return;
    }
    ASSERT_TRUE(book.CreateBook(file)) << boxes.join(QLatin1Char('|')).toStdString();
    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(book.OpenBook(file, hash), 0) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(settings.DBConnect()->GetConnection()->attachments().size(), 1);
    book.CloseBook();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

} // namespace group_writable_install_test
} // namespace booktest
