#include "JetError.h"
#include "JetWorkFile.h"

#include "Leftovers.h"
#include "WholeFile.h"

#include "EnvScope.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }

TEST(WorkFile, IsAPrivateEmptyFileBesideItsTargetUnderAUniqueName)
{
    testenv::TempFolder folder;
    const QString target = folder.file(QStringLiteral("Home.ls4"));
    const jet::WorkFile a(target, QStringLiteral(".compact"));
    const jet::WorkFile b(target, QStringLiteral(".compact"));
    EXPECT_NE(a.fileName(), b.fileName());
    const QRegularExpression name(QStringLiteral("^~\\$Home\\.ls4\\.[A-Za-z0-9]{6}\\.compact$"));
    EXPECT_TRUE(name.match(QFileInfo(a.fileName()).fileName()).hasMatch()) << a.fileName().toStdString();
    EXPECT_EQ(QFileInfo(a.fileName()).path(), folder.path());
    EXPECT_EQ(QFileInfo(a.fileName()).size(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(a.fileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_THROW(jet::WorkFile missing(folder.file(QStringLiteral("missing/Home.ls4")), QStringLiteral(".tmp")), jet::Error);
}

// A work file goes only when the ledger says this program made it, its process is gone and it is
// still that file: files merely named like work files stay, and so do a live process's work files
// and a link under such a name; both ways of making a work file (unnamed first, or under its name
// where the file system has no unnamed files) are recorded.
TEST(WorkFile, OnlyTheRecordedWorkFilesOfAProcessThatIsGoneAreRemoved)
{
    testenv::TempFolder data;
    const testenv::EnvScope dataHome("XDG_DATA_HOME", QFile::encodeName(data.path()));
    testenv::TempFolder folder;
    const QString dir = folder.path();
    // Named like work files of Home.ls4 and their journals, but made by hand.
    const QStringList others = {QStringLiteral("~$Home.ls4.aB3dE9.compact"),   QStringLiteral("~$Home.ls4.aB3dE9.compact-journal"),
                                QStringLiteral("~$Home.ls4.Qw12Er.tmp"),       QStringLiteral("~$Home.ls4.Qw12Er.tmp.old-wal"),
                                QStringLiteral("~$~$Home.ls4.Qw12Er.tmp.Zx98Cv.copy"), QStringLiteral("~$Home.ls4.Gone01.tmp-wal"),
                                QStringLiteral("~$Home.ls4.Gone02.tmp.old-journal"), QStringLiteral("~$Home.ls4.Empty0.tmp")};
    for (const QString &name : others)
        testenv::writeAll(dir + QLatin1Char('/') + name, name.endsWith(QLatin1String("Empty0.tmp")) ? QByteArray() : "x");
    const QString victim = folder.file(QStringLiteral("victim"));
    testenv::writeAll(victim, "victim");
    ASSERT_TRUE(QFile::link(victim, dir + QStringLiteral("/~$Home.ls4.Link01.tmp")));
    // Held by a live process (this one).
    const jet::WorkFile live(dir + QStringLiteral("/Home.ls4"), QStringLiteral(".tmp"));

    // Work files of a process killed while it wrote them, made both ways.
    for (const bool unnamed : {true, false}) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            wholefile_test::NoUnnamedFiles(!unnamed);
            jet::WorkFile held(dir + QStringLiteral("/Home.ls4"), QStringLiteral(".copy"));
            held.copyBytesFrom(victim);
            const char c = '1';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            std::raise(SIGKILL);
        }
        ASSERT_GT(child, 0);
        ::close(ready[1]);
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::waitpid(child, nullptr, 0);
    }
    QStringList killed = filesIn(dir).filter(QRegularExpression(QStringLiteral("\\.copy$")));
    killed.removeAll(QStringLiteral("~$~$Home.ls4.Qw12Er.tmp.Zx98Cv.copy"));
    ASSERT_EQ(killed.size(), 2);
    const QStringList before = filesIn(dir);

    QStringList removed = RemoveRecordedLeftovers();
    for (QString &path : removed)
        path = QFileInfo(path).fileName();
    removed.sort();
    EXPECT_EQ(removed, killed);
    QStringList left = before;
    left.removeIf([&](const QString &n) { return killed.contains(n); });
    EXPECT_EQ(filesIn(dir), left);
    EXPECT_EQ(testenv::readAll(victim), QByteArray("victim"));
    EXPECT_EQ(RecordedWorkFiles(), QStringList{live.fileName()});
}

} // namespace
