#include "JetError.h"
#include "JetWorkFile.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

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

TEST(WorkFile, OnlyStaleWorkFilesOfTheNamedTargetsGoWithTheirJournals)
{
    testenv::TempFolder folder;
    const QString dir = folder.path();
    const auto make = [&](const QString &name) { testenv::writeAll(dir + QLatin1Char('/') + name, "x"); };
    // Left by a killed process: work files of Home.ls4, their journals, a copy into a work file,
    // and journals whose work file is gone.
    const QStringList stale = {QStringLiteral("~$Home.ls4.aB3dE9.compact"),   QStringLiteral("~$Home.ls4.aB3dE9.compact-journal"),
                               QStringLiteral("~$Home.ls4.Qw12Er.tmp"),       QStringLiteral("~$Home.ls4.Qw12Er.tmp.old-wal"),
                               QStringLiteral("~$~$Home.ls4.Qw12Er.tmp.Zx98Cv.copy"), QStringLiteral("~$Home.ls4.Gone01.tmp-wal"),
                               QStringLiteral("~$Home.ls4.Gone02.tmp.old-journal")};
    // Not work files of Home.ls4, or not work files at all.
    const QStringList others = {QStringLiteral("Home.ls4"),
                                QStringLiteral("~$Home"),
                                QStringLiteral("~$Home2.ls4.aB3dE9.compact"),
                                QStringLiteral("~$Home.ls4.toolong7.tmp"),
                                QStringLiteral("~$Home.ls4.aB3dE9.bak"),
                                QStringLiteral("Home.ls4.aB3dE9.tmp")};
    for (const QString &name : stale + others)
        make(name);
    // Held by a live process (this one, and a child): stays, with its journal.
    const jet::WorkFile live(dir + QStringLiteral("/Home.ls4"), QStringLiteral(".tmp"));
    make(QFileInfo(live.fileName()).fileName() + QStringLiteral("-journal"));
    // A link named like a work file is never followed nor taken for one.
    const QString victim = folder.file(QStringLiteral("victim"));
    testenv::writeAll(victim, "victim");
    ASSERT_TRUE(QFile::link(victim, dir + QStringLiteral("/~$Home.ls4.Link01.tmp")));

    const QStringList before = filesIn(dir);
    QStringList removed = jet::removeStaleWorkFiles(dir, QRegularExpression::escape(QStringLiteral("Home.ls4")));
    removed.sort();
    QStringList expected = stale;
    expected.sort();
    EXPECT_EQ(removed, expected);
    QStringList left = before;
    left.removeIf([&](const QString &n) { return stale.contains(n); });
    EXPECT_EQ(filesIn(dir), left);
    EXPECT_EQ(testenv::readAll(victim), QByteArray("victim"));

    // Once the holder is gone, its work file is stale too.
    const QString liveName = live.fileName();
    // The child says when it holds its work file: the file appears a moment before its hold.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const jet::WorkFile held(dir + QStringLiteral("/Home.ls4"), QStringLiteral(".copy"));
        const char c = '1';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    char c = 0;
    const bool held = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(held);
    const QStringList childs = filesIn(dir).filter(QRegularExpression(QStringLiteral("\\.copy$")));
    ASSERT_EQ(childs.size(), 1);
    EXPECT_TRUE(jet::removeStaleWorkFiles(dir, QStringLiteral("Home\\.ls4")).isEmpty()) << "both are held";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(jet::removeStaleWorkFiles(dir, QStringLiteral("Home\\.ls4")), childs);
}

} // namespace
