// A disk that can no longer read the book or the files the program reads beside it and for it, read
// outside the engine (the open's look at the header, the copies of the backup and the restore): the
// disk's reason with the file that could not be read, its folder and what to do, said once, never
// damage and never the recovery.
#include "BookFixture.h"

#include "FailingReads.h"

#include <QDir>

#include <sys/stat.h>

namespace booktest {
namespace unreadable_book_files_test {
namespace {

class UnreadableBookFilesTest : public BookFixture
{
protected:
    static QString native(const QString &Path) { return QDir::toNativeSeparators(QDir::cleanPath(Path)); }
    static QString brokenDisk(const QString &File)
    {
        return QStringLiteral("磁盘读写错误：文件 %1（文件夹 %2）读写出错，请检查这个磁盘是否有故障")
            .arg(native(File), native(QFileInfo(File).absolutePath()));
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const ShownBox &b : boxes)
            texts << b.text;
        return texts;
    }
};

// Not even the header can be read: the check says the disk's reason once, and the main window goes
// no further (an open would only meet the disk again, and offer the recovery).
TEST_F(UnreadableBookFilesTest, AnUnreadableHeaderIsSaidOnceAndNeverRecovered)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    const QByteArray bookBytes = fileHash(home);
    boxes.clear();
    answerYes = true; // a recovery offered would be taken
    int status = 0;
    {
        testenv::FailingReads broken(home);
        EXPECT_NO_THROW(status = checkAndOpenAsTheMainWindow(home));
        EXPECT_GT(broken.failed(), 0);
    }
    EXPECT_NE(status, 0);
    EXPECT_FALSE(book->IsOpen());
    EXPECT_EQ(boxTexts(), QStringList{errorText(QStringLiteral("01318"), QStringLiteral("不能打开账簿：") + brokenDisk(home))});
    EXPECT_EQ(fileHash(home), bookBytes);
}

// The copy of a backup or a restore reads a file the disk cannot read: the failure names that file
// (the book backed up, the backup restored), not the copy being written, and nothing is replaced.
TEST_F(UnreadableBookFilesTest, ACopyWhoseSourceCannotBeReadNamesTheSource)
{
    const QString backups = folder.file(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(backups));
    ASSERT_EQ(checkAndOpen(home), 0);
    book->FinishShadowCopy();
    book->CloseBook();
    struct Row
    {
        const char *name;
        bool restore;
        bool othersWrite; // the backup folder is open to all: the backup is read as bytes alone
    };
    const Row rows[] = {{"backup", false, false}, {"backup into a shared folder", false, true},
                        {"restore", true, false}, {"restore from a shared folder", true, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(::chmod(QFile::encodeName(backups).constData(), row.othersWrite ? 01777 : 0700), 0);
        const QString backup = backups + QStringLiteral("/Home_2024-05-01.ls4k");
        QFile::remove(backup);
        if (row.restore) {
            ASSERT_TRUE(book->BackupBook(home, backup, true)) << book->LastFileFailure().toStdString();
        }
        const QString unreadable = row.restore ? backup : home;
        const QByteArray bookBytes = fileHash(home);
        const QStringList before = QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        boxes.clear();
        bool done = true;
        {
            testenv::FailingReads broken(unreadable, 4096);
            // As the windows do: an error that passes is said with the reason kept for it.
            try {
                done = row.restore ? book->RestoreBook(backup, home) : book->BackupBook(home, backup, true);
            } catch (const std::exception &e) {
                book->KeepFailureOf(e);
                done = false;
            }
            EXPECT_GT(broken.failed(), 0);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(book->LastFileFailure(), brokenDisk(unreadable));
        EXPECT_EQ(fileHash(home), bookBytes);
        EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

} // namespace
} // namespace unreadable_book_files_test
} // namespace booktest
