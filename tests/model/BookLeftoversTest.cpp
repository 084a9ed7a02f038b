// What killed or refused operations leave beside a book: the work files of a backup killed midway
// go at the next open or backup, those beside the book at a compaction too (never one that a live
// process holds), and a refused damaged book keeps nothing new beside it.
#include "BookFiles.h"
#include "BookFixture.h"

#include "JetWorkFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <random>

namespace booktest {
namespace book_leftovers_test {
namespace {

bool isWorkFile(const QString &name)
{
    return name.startsWith(QStringLiteral("~$"))
           && (name.contains(QStringLiteral(".tmp")) || name.contains(QStringLiteral(".compact")) || name.contains(QStringLiteral(".copy")));
}

QStringList workFilesIn(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeIf([](const QString &n) { return !isWorkFile(n); });
    return names;
}

QString integrity(const QString &file)
{
    jet::Connection c;
    jet::OpenOptions ro;
    ro.readOnly = true;
    c.open(file, ro);
    jet::Statement st = c.prepare(QStringLiteral("PRAGMA integrity_check"));
    return st.step() ? st.columnText(0) : QString();
}

enum class NextStep { Open, Backup, Compaction };

void PrintTo(NextStep Step, std::ostream *Out)
{
    *Out << (Step == NextStep::Open ? "Open" : Step == NextStep::Backup ? "Backup" : "Compaction");
}

class BookLeftoversTest : public BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        backup = folder.file(QStringLiteral("backup"));
        ASSERT_TRUE(QDir().mkpath(backup));
        settings->SetBackupPath(backup);
    }

    // Backs the book up to Target in a child process and kills it at a random moment once a work
    // file is on disk in WatchFolder.
    void killBackupMidway(const QString &target, const QString &watchFolder)
    {
        std::mt19937 random(std::random_device{}());
        QProcess child;
        child.start(QStringLiteral(LARKSPEND_BACKUP_CHILD),
                    {home, target, install + QStringLiteral("/Program"), folder.file(QStringLiteral("log"))});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(10000)) << "the backup child did not start";
        QElapsedTimer timer;
        timer.start();
        while (workFilesIn(watchFolder).isEmpty() && timer.elapsed() < 20000 && child.state() == QProcess::Running)
            QThread::usleep(100);
        QThread::usleep(std::uniform_int_distribution<unsigned>(0, 2000)(random));
        child.kill(); // SIGKILL, wherever it is
        child.waitForFinished(10000);
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
    }

    QString backup;
};

class BookLeftoversStepTest : public BookLeftoversTest, public ::testing::WithParamInterface<NextStep>
{
};

TEST_P(BookLeftoversStepTest, WorkFilesOfABackupKilledMidwayGoAtTheNextStepButNotOnesInUse)
{
    // A book big enough for a backup to take a while.
    editBook(home, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000)"
                                  " INSERT INTO TBDiary (Content, TheDate) SELECT hex(randomblob(400)), 40000+i FROM n"));
    // One backup killed while it writes its copy in the backup folder, then one (to another folder,
    // whose backup cleans only there) while it compacts the book.
    killBackupMidway(book->GetBackupFileName(home, false), backup);
    const QString elsewhere = folder.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    killBackupMidway(elsewhere + QStringLiteral("/Copy.ls4k"), books);
    const QStringList leftInBackup = workFilesIn(backup);
    ASSERT_FALSE(leftInBackup.isEmpty()) << "no kill came while the backup was written";
    ASSERT_FALSE(workFilesIn(books).isEmpty()) << "no kill came while the book was compacted";

    // Work files that are not stale: one a live process holds (this one), and one of another book
    // that it holds too.
    const jet::WorkFile live(home, QStringLiteral(".compact"));
    const jet::WorkFile other(books + QStringLiteral("/Other.ls4"), QStringLiteral(".compact"));
    const QStringList keep = {QFileInfo(live.fileName()).fileName(), QFileInfo(other.fileName()).fileName()};
    // And a backup of the book that another running program is writing.
    const jet::WorkFile liveBackup(book->GetBackupFileName(home, false), QStringLiteral(".tmp"));
    const QStringList keepInBackup{QFileInfo(liveBackup.fileName()).fileName()};

    switch (GetParam()) {
    case NextStep::Open:
        ASSERT_EQ(checkAndOpen(home), 0);
        book->FinishShadowCopy(); // its own work file is in use while it runs
        EXPECT_EQ(workFilesIn(backup), keepInBackup) << "the open cleans the backup folder too";
        break;
    case NextStep::Backup:
        ASSERT_TRUE(book->BackupBook(home, QString(), true));
        EXPECT_EQ(workFilesIn(backup), keepInBackup) << workFilesIn(backup).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(integrity(book->GetBackupFileName(home, false)), QStringLiteral("ok"));
        break;
    case NextStep::Compaction: {
        ASSERT_TRUE(book->CompactBook(home, QString()));
        QStringList left = leftInBackup + keepInBackup;
        left.sort();
        EXPECT_EQ(workFilesIn(backup), left);
        break;
    }
    }
    QStringList expected = keep;
    expected.sort();
    EXPECT_EQ(workFilesIn(books), expected);
    EXPECT_TRUE(logText().contains(QStringLiteral("已删除中断的操作留下的临时文件")));
}

INSTANTIATE_TEST_SUITE_P(Steps, BookLeftoversStepTest,
                         ::testing::Values(NextStep::Open, NextStep::Backup, NextStep::Compaction),
                         [](const ::testing::TestParamInfo<NextStep> &info) {
                             switch (info.param) {
                             case NextStep::Open:
                                 return std::string("Open");
                             case NextStep::Backup:
                                 return std::string("Backup");
                             case NextStep::Compaction:
                                 break;
                             }
                             return std::string("Compaction");
                         });

// A damaged book that the check or the open refuses keeps nothing new beside it; what was there
// before stays.
TEST_F(BookLeftoversTest, ARefusedTruncatedBookLeavesNoNewFileBesideIt)
{
    // A book that was in use (its header in write-ahead-log mode), then cut to half its size.
    ASSERT_EQ(checkAndOpen(home), 0);
    book->CloseBook();
    QFile::remove(shadowOf(home)); // no copy to restore from: the open is refused
    const qint64 size = QFileInfo(home).size();
    ASSERT_GT(size / 2, 1024);
    ASSERT_TRUE(QFile::resize(home, size / 2));
    const QByteArray before = fileHash(home);

    for (const bool walBefore : {false, true}) {
        SCOPED_TRACE(walBefore ? "with a log before" : "nothing before");
        if (walBefore)
            testenv::writeAll(home + QStringLiteral("-wal"), QByteArray());
        const QStringList folderBefore = bookFolder();
        boxes.clear();

        QString hash;
        EXPECT_NE(book->CanOpenBook(home, hash), BookCheck::Accepted);
        EXPECT_EQ(bookFolder(), folderBefore);
        EXPECT_EQ(book->OpenBook(home, hash), -1);
        EXPECT_EQ(bookFolder(), folderBefore);
        EXPECT_FALSE(book->IsOpen());
        EXPECT_EQ(fileHash(home), before);
        EXPECT_EQ(boxes.size(), 2u);
    }
}

} // namespace
} // namespace book_leftovers_test
} // namespace booktest
