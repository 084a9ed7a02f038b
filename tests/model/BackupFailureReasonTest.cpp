// A backup the disk refuses says why and where: the folder's sync after the backup's rename (the
// backup counts only once it holds), a full home where a backup into a folder others may write is
// written first; the older backup stays as it was.
#include "BookFixture.h"

#include "SmallDisk.h"
#include "WholeFile.h"

#include <QDir>

#include <cerrno>

#include <sys/stat.h>

namespace booktest {
namespace backup_failure_reason_test {
namespace {

class BackupFailureReasonTest : public BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        backups = folder.file(QStringLiteral("backups"));
        ASSERT_TRUE(QDir().mkpath(backups));
    }
    void TearDown() override
    {
        wholefile_test::OnTemporary({});
        wholefile_test::FailCall(0, 0);
        BookFixture::TearDown();
    }
    static QString native(const QString &Path) { return QDir::toNativeSeparators(QDir::cleanPath(Path)); }
    QString backups;
};

struct SyncCase
{
    const char *name;
    bool othersWrite; // the backup folder is open to all (sticky): the backup crosses into it whole
    int Errno;
};

void PrintTo(const SyncCase &c, std::ostream *os) { *os << c.name; }

class FolderSyncTable : public BackupFailureReasonTest, public ::testing::WithParamInterface<SyncCase>
{
};

// The sync of the backup folder after the backup took its name fails: the backup failed, with the
// reason and the place, and the older backup is under its name again.
TEST_P(FolderSyncTable, AFailedSyncOfTheFolderAfterTheRenameFailsTheBackupAndKeepsTheOlderOne)
{
    const SyncCase &c = GetParam();
    if (c.othersWrite)
        ASSERT_EQ(::chmod(QFile::encodeName(backups).constData(), 01777), 0);
    const QString target = backups + QStringLiteral("/Home_2024-05-01.ls4k");
    ASSERT_TRUE(book->BackupBook(home, target, true));
    const QByteArray older = fileHash(target);
    editBook(home, QStringLiteral("INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES (9001, 'Marker', 'newer')"));
    // Counted from the rename of what becomes the backup on: the rename is call 1, the folder's sync
    // after it call 2.
    const QString prefix = QDir::cleanPath(backups) + QLatin1Char('/');
    int renames = 0;
    wholefile_test::OnTemporary([&](const QString &Temporary, wholefile_test::TemporaryStep Step) {
        if (Step == wholefile_test::TemporaryStep::Renaming && Temporary.startsWith(prefix)) {
            ++renames;
            wholefile_test::FailCall(2, c.Errno, prefix);
        }
    });
    EXPECT_FALSE(book->BackupBook(home, target, true)) << "a backup whose folder was not synced was taken as made";
    wholefile_test::OnTemporary({});
    wholefile_test::FailCall(0, 0);
    EXPECT_EQ(renames, 1);
    const QString reason = c.Errno == EIO
                               ? QStringLiteral("磁盘读写错误：文件 %1（文件夹 %2）读写出错，请检查这个磁盘是否有故障").arg(native(target), native(backups))
                               : QStringLiteral("磁盘空间不足：文件夹 %1 所在的磁盘已满，请腾出空间后再试").arg(native(backups));
    EXPECT_EQ(book->LastFileFailure(), reason);
    EXPECT_EQ(fileHash(target), older);
    EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Home_2024-05-01.ls4k")});

    EXPECT_TRUE(book->BackupBook(home, target, true)) << "with the disk well again";
    EXPECT_NE(fileHash(target), older);
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderSyncTable,
                         ::testing::Values(SyncCase{"BesideBroken", false, EIO}, SyncCase{"BesideFull", false, ENOSPC},
                                           SyncCase{"CrossingBroken", true, EIO}, SyncCase{"CrossingFull", true, ENOSPC}),
                         [](const auto &Info) { return std::string(Info.param.name); });

// A backup into a folder others may write is written in the user's private work folder first: with
// the home full, the box says the room is wanted there, in the home folder, not in the backup folder.
TEST_F(BackupFailureReasonTest, AFullHomeSaysTheRoomIsWantedInTheHomeFolder)
{
    ASSERT_EQ(::chmod(QFile::encodeName(backups).constData(), 01777), 0);
    const QString target = backups + QStringLiteral("/Home_2024-05-01.ls4k");
    ASSERT_TRUE(book->BackupBook(home, target, true));
    const QByteArray older = fileHash(target);
    const QString data = folder.file(QStringLiteral("data"));
    testenv::SmallDisk disk(data, 1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    ASSERT_TRUE(disk.fillLeaving(0));

    EXPECT_FALSE(book->BackupBook(home, target, true));
    EXPECT_EQ(book->LastFileFailure(), QStringLiteral("磁盘空间不足：文件先写在主文件夹中的工作文件夹 %1 里，主文件夹所在的磁盘已满，请腾出空间后再试")
                                           .arg(native(data + QStringLiteral("/Larkspend/Work"))));
    EXPECT_EQ(fileHash(target), older);
    disk.empty();
    EXPECT_TRUE(book->BackupBook(home, target, true)) << book->LastFileFailure().toStdString();
}

} // namespace
} // namespace backup_failure_reason_test
} // namespace booktest
