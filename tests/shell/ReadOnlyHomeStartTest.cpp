// An existing user's start on a home whose file system is mounted read-only: the start says that the
// file system holding the user's folder is read-only, in place of calling a file read-only (the
// user's copy of the shared database at the start, the home book when the user chooses it). The home
// is made read-only by a bind mount in a mount namespace of a process of its own (this test program
// again, run on the part below), so nothing of it reaches the machine's mounts.
#include "MainFormFixture.h"

#include "Book.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace read_only_home_start_test {

namespace {

constexpr char PartVariable[] = "LARKSPEND_READ_ONLY_HOME_PART";
// The part's exit when the process may not have a mount namespace of its own.
constexpr int NoNamespace = 99;

// Folder mounted again on itself, read-only (in the part's own mount namespace).
bool bindReadOnly(const QString &Folder, QString &Why)
{
    const QByteArray path = QFile::encodeName(Folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0
        || ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        Why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

class ReadOnlyHomeStartPart : public shelltest::MainFormFixture
{
};

// Run only by the test below, in a mount namespace of its own.
TEST_F(ReadOnlyHomeStartPart, ThePart)
{
    if (!qEnvironmentVariableIsSet(PartVariable))
        GTEST_SKIP() << "run by the test below";
    // The user has worked with the program: the home book in the user's own folder and a book on
    // another disk, each opened (the first open made the user's copy of the shared database); the
    // book on the other disk is the one to open at the next start.
    const QString own = settings->GetUserDataPath() + QStringLiteral("我的家.ls4");
    const QString elsewhere = books + QStringLiteral("/旅行.ls4");
    ASSERT_TRUE(QDir().mkpath(settings->GetUserDataPath()));
    for (const QString &file : {own, elsewhere}) {
        {
            TBook maker(settings->DBConnect());
            ASSERT_TRUE(maker.CreateBook(file));
        }
        openOn(file);
        ASSERT_TRUE(openBook().IsOpen());
        form.reset();
    }
    makeSettings();
    ASSERT_FALSE(settings->IsFirstRun());
    ASSERT_EQ(settings->GetDefaultDB(), elsewhere);

    // Then the file systems of the home (the user's data and settings) come back read-only.
    const QString data = folder.file(QStringLiteral("data"));
    ASSERT_TRUE(own.startsWith(data + QLatin1Char('/')));
    QString why;
    ASSERT_TRUE(bindReadOnly(data, why)) << why.toStdString();
    ASSERT_TRUE(bindReadOnly(userFolders.config(), why)) << why.toStdString();
    const QString ownFolder = QDir::toNativeSeparators(QFileInfo(own).absolutePath());
    // The boxes shown since the last look, one a line.
    const auto texts = [this] {
        QStringList list;
        for (const booktest::ShownBox &b : boxes)
            list << b.text;
        boxes.clear();
        return list.join(QLatin1Char('\n')).toStdString();
    };

    // The start: the book on the other disk is sound, but the user's copy of the shared database
    // lies on the read-only home.
    makeSettings();
    makeForm();
    form->StartTimerFired();
    EXPECT_FALSE(openBook().IsOpen());
    EXPECT_EQ(texts(), booktest::errorText(QStringLiteral("01302"),
                                           QStringLiteral("无法打开公共数据库：文件夹 %1 所在的文件系统是只读的！").arg(ownFolder))
                           .toStdString());
    // The home book itself, chosen then.
    EXPECT_FALSE(form->Ctrl()->OpenBook(own, false));
    EXPECT_EQ(texts(), booktest::errorText(QStringLiteral("01309"),
                                           QStringLiteral("不能打开账簿：文件夹 %1 所在的文件系统是只读的！").arg(ownFolder))
                           .toStdString());
}

} // namespace

TEST(ReadOnlyHomeStart, AnExistingUsersStartNamesTheReadOnlyFileSystem)
{
    QProcess part;
    part.setProgram(QCoreApplication::applicationFilePath());
    part.setArguments({QStringLiteral("--gtest_filter=ReadOnlyHomeStartPart.ThePart")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(PartVariable), QStringLiteral("1"));
    part.setProcessEnvironment(env);
    part.setProcessChannelMode(QProcess::MergedChannels);
    part.setChildProcessModifier([] {
        // A mount namespace of the part's own, whose mounts reach no other process.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(NoNamespace);
    });
    part.start();
    ASSERT_TRUE(part.waitForFinished(-1));
    const QString out = QString::fromLocal8Bit(part.readAll());
    if (part.exitCode() == NoNamespace)
        GTEST_SKIP() << "no mount namespace of its own here (the test needs root)";
    EXPECT_EQ(part.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace read_only_home_start_test
