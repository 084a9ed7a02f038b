// The open of a book that the disk or another program refuses: the box says the reason, the place
// (the file and its folder on a broken disk, the folder whose disk is full) and what to do, and
// nothing new is left beside the book.
#include "BookFixture.h"

#include "BookHolder.h"
#include "FailingVfs.h"
#include "SmallDisk.h"
#include "WriteFailures.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace booktest {
namespace book_open_reason_test {
namespace {

class BookOpenReasonTest : public BookFixture
{
protected:
    QString boxTexts() const
    {
        QStringList list;
        for (const ShownBox &b : boxes)
            list << b.text;
        return list.join(QLatin1Char('|'));
    }
    // The files beside Book (its own and those named after it), by name.
    static QStringList besideBook(const QString &Book)
    {
        const QString name = QFileInfo(Book).fileName();
        QStringList names = QDir(QFileInfo(Book).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeIf([&name](const QString &Entry) { return !Entry.startsWith(name); });
        return names;
    }
    static QString native(const QString &Path) { return QDir::toNativeSeparators(QDir::cleanPath(Path)); }
};

// A disk that fails every read from some moment of the open on: at each read of the check and of the
// open in turn, the one box says the disk's reason with the book's file and folder and what to do,
// no error escapes, and nothing new stands beside the book. Also for a copy taken
// while the book was open (its header says it keeps a log, and none is beside it: the look at it
// makes one).
TEST_F(BookOpenReasonTest, EveryFailedReadOfTheOpenSaysTheFileAndLeavesNothingBesideTheBook)
{
    const QString copied = books + QStringLiteral("/复制的账簿.ls4");
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    ASSERT_TRUE(testenv::copyFile(home, copied));
    book->CloseBook();
    for (const QString &file : {home, copied}) {
        SCOPED_TRACE(file.toStdString());
        const QString expected = errorText(QStringLiteral("01314"),
                                           QStringLiteral("不能打开账簿：磁盘读写错误：文件 %1（文件夹 %2）读写出错，请检查这个磁盘是否有故障")
                                               .arg(native(file), native(books)));
        int failed = 0;
        for (int at = 1; at < 1000; ++at) {
            const QStringList beside = besideBook(file);
            boxes.clear();
            int opened = -100;
            {
                testenv::FailingVfs reads(file, at);
                EXPECT_NO_THROW(opened = checkAndOpen(file)) << "read " << at;
            }
            if (opened == 0) {
                book->FinishShadowCopy();
                book->CloseBook();
                break;
            }
            ++failed;
            EXPECT_EQ(boxTexts(), expected) << "read " << at << ": " << boxTexts().toStdString();
            EXPECT_EQ(besideBook(file), beside) << "read " << at;
        }
        EXPECT_GE(failed, 10) << "the check and the open read the book";
    }
}

// A disk whose sectors from some offset of the book on can no longer be read (the header still
// reads): the open says the disk's reason with the book's file and folder, offers no recovery, and
// leaves the book and its shadow copy as they were, also when the open is to check every page first
// (the check after the last open did not finish).
TEST_F(BookOpenReasonTest, ABookWhosePagesCannotBeReadIsTheDisksFaultAndNotRecovered)
{
    struct Row
    {
        sqlite3_int64 brokenFrom;
        bool checkEveryPage;
    };
    const Row rows[] = {{4096, false}, {40960, false}, {4096, true}, {40960, true}};
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    ASSERT_GT(QFileInfo(home).size(), 40960 + 4096);
    const QString expected = errorText(QStringLiteral("01314"),
                                       QStringLiteral("不能打开账簿：磁盘读写错误：文件 %1（文件夹 %2）读写出错，请检查这个磁盘是否有故障")
                                           .arg(native(home), native(books)));
    const QString mark = book->GetCheckMarkFileName(home);
    const QByteArray bookBytes = fileHash(home);
    const QByteArray shadowBytes = fileHash(shadowOf(home));
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "from " << row.brokenFrom << (row.checkEveryPage ? ", every page checked" : ""));
        QFile::remove(mark);
        if (row.checkEveryPage) {
            QFile marked(mark);
            ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
        }
        const QStringList beside = besideBook(home);
        boxes.clear();
        answerYes = true; // a recovery offered would be taken
        int opened = 0;
        {
            testenv::FailingVfs broken(home, testenv::FailingVfs::BrokenFrom{row.brokenFrom});
            EXPECT_NO_THROW(opened = checkAndOpenAsTheMainWindow(home));
        }
        EXPECT_NE(opened, 0);
        EXPECT_FALSE(book->IsOpen());
        EXPECT_EQ(boxTexts(), expected) << boxTexts().toStdString();
        EXPECT_EQ(fileHash(home), bookBytes);
        EXPECT_EQ(fileHash(shadowOf(home)), shadowBytes);
        EXPECT_EQ(besideBook(home), beside);
    }
    QFile::remove(mark);
}

// A member's program holds the book with saves in its log, and another program cuts the log short:
// the open's look at the book says the book changed by another program, names the log, offers no
// recovery and leaves the book as it was; never the disk's reason.
TEST_F(BookOpenReasonTest, ALogCutShortUnderAMembersOpenBookIsTheChangedBookNotTheDisk)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    const QByteArray pristine = testenv::readAll(home);
    for (const qint64 cutTo : {qint64(0), qint64(32), qint64(32 + 24 + 4096 + 100)}) {
        SCOPED_TRACE(testing::Message() << "log cut to " << cutTo);
        testenv::writeAll(home, pristine);
        TDBConnect member;
        member.SetDatabase(home);
        member.Open();
        {
            TBaseQuery saves;
            saves.SetConnection(&member);
            // A save that grows the book: its first page (the book's size) is in the log too, so the
            // look's very first read is of the log.
            for (int n = 0; n < 5; ++n)
                ASSERT_TRUE(saves.ExecSQL(QStringLiteral("update TBSystem set NameValue = \"%1\" where ID = 6")
                                              .arg(QString(20000 * (n + 1), QLatin1Char('a' + n)))));
        }
        ASSERT_GT(QFileInfo(home + QStringLiteral("-wal")).size(), cutTo);
        const QByteArray bookBytes = fileHash(home);
        ASSERT_EQ(::truncate(QFile::encodeName(home + QStringLiteral("-wal")).constData(), cutTo), 0);
        boxes.clear();
        answerYes = true; // a recovery offered would be taken
        int opened = 0;
        EXPECT_NO_THROW(opened = checkAndOpenAsTheMainWindow(home));
        EXPECT_NE(opened, 0);
        EXPECT_FALSE(book->IsOpen());
        ASSERT_EQ(boxes.size(), 1u) << boxTexts().toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QFileInfo(home).fileName() + QStringLiteral("-wal"))) << boxTexts().toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("截短或覆盖"))) << boxTexts().toStdString();
        EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("磁盘"))) << boxTexts().toStdString();
        EXPECT_EQ(fileHash(home), bookBytes);
        member.Close();
        QFile::remove(home + QStringLiteral("-wal"));
        QFile::remove(home + QStringLiteral("-shm"));
    }
}

// A full disk refuses the journal the open makes (the book is switched to its log in one step that
// writes a journal first): the box says so and which folder's disk is full; nothing is left, and
// with room again the book opens.
TEST_F(BookOpenReasonTest, NoRoomForTheJournalOfTheOpenSaysWhichFolderIsFull)
{
    const QString diskFolder = folder.file(QStringLiteral("disk"));
    testenv::SmallDisk disk(diskFolder, 4 << 20, 16);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString onDisk = diskFolder + QStringLiteral("/家.ls4");
    ASSERT_TRUE(book->CreateBook(onDisk));
    ASSERT_EQ(checkAndOpen(onDisk), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    ASSERT_TRUE(disk.fillFiles()); // no file can be made there now, though there is space
    const QStringList before = testenv::FolderEntries(diskFolder);
    const QByteArray hash = fileHash(onDisk);
    boxes.clear();

    EXPECT_NE(checkAndOpen(onDisk), 0);
    EXPECT_EQ(boxTexts(), errorText(QStringLiteral("01314"), QStringLiteral("不能打开账簿：磁盘空间不足：文件夹 %1 所在的磁盘已满，请腾出空间后再试")
                                                                 .arg(native(diskFolder))))
        << boxTexts().toStdString();
    EXPECT_EQ(testenv::FolderEntries(diskFolder), before);
    EXPECT_EQ(fileHash(onDisk), hash);

    for (const QString &name : before.filter(QStringLiteral("filler-")))
        QFile::remove(diskFolder + QLatin1Char('/') + name);
    boxes.clear();
    EXPECT_EQ(checkAndOpen(onDisk), 0) << boxTexts().toStdString();
    book->FinishShadowCopy();
    book->CloseBook();
}

// A book another program reads while this one compacts it: the compaction is refused, says who holds
// the book, and leaves it as it was.
TEST_F(BookOpenReasonTest, ACompactionOfABookAnotherProgramHoldsSaysWhoHoldsIt)
{
    ASSERT_EQ(checkAndOpen(home), 0) << boxTexts().toStdString();
    book->FinishShadowCopy();
    book->CloseBook();
    testenv::BookHolder holder(home, testenv::BookHolder::Read);
    ASSERT_TRUE(holder.ready()) << holder.why().toStdString();
    const QByteArray before = fileHash(home);
    QString reason;
    try {
        book->CompactBook(home, QString());
    } catch (const std::exception &e) {
        reason = book->FailureReason(e); // what the compaction's box says under "账薄整理失败"
    }
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    EXPECT_EQ(reason, QStringLiteral("账簿正在被其他程序或用户使用：用户 %1 的程序 ls_book_holder（进程号 %2）").arg(user).arg(holder.pid()));
    EXPECT_EQ(fileHash(home), before);
}

// A book another program holds (the whole file, refused at the check; a write under way, refused at
// the open's switch to the log): the box says who holds it, by user, program and process.
TEST_F(BookOpenReasonTest, ABookAnotherProgramHoldsSaysWhoHoldsIt)
{
    for (const auto how : {testenv::BookHolder::Whole, testenv::BookHolder::Write}) {
        SCOPED_TRACE(int(how));
        testenv::BookHolder holder(home, how);
        ASSERT_TRUE(holder.ready()) << holder.why().toStdString();
        const QByteArray before = fileHash(home);
        const QStringList beside = besideBook(home);
        boxes.clear();
        EXPECT_NE(checkAndOpen(home), 0);
        const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        EXPECT_EQ(boxTexts(), errorText(QStringLiteral("01314"),
                                        QStringLiteral("不能打开账簿：账簿正在被其他程序或用户使用：用户 %1 的程序 ls_book_holder（进程号 %2）")
                                            .arg(user)
                                            .arg(holder.pid())))
            << boxTexts().toStdString();
        EXPECT_EQ(fileHash(home), before);
        EXPECT_EQ(besideBook(home), beside);
        EXPECT_FALSE(book->IsOpen());
    }
}

} // namespace
} // namespace book_open_reason_test
} // namespace booktest
