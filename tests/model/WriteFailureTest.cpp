// Backups and shadow copies on a disk that refuses writes, and what a killed shadow copy leaves.
#include "BookFixture.h"
#include "ShadowCopy.h"

#include "JetWorkFile.h"
#include "WholeFile.h"

#include "FailingVfs.h"
#include "WriteFailures.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <tuple>

#include <unistd.h>

namespace booktest {
namespace write_failure_test {
namespace {

struct DiskCase
{
    int Errno;
};

class BookWriteFailureTest : public BookFixture, public ::testing::WithParamInterface<DiskCase>
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        backups = folder.file(QStringLiteral("backups"));
        ASSERT_TRUE(QDir().mkpath(backups));
    }
    // Diary notes enough for a copy of some pages.
    void addNotes(const QString &Text)
    {
        editBook(home, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
                                      "INSERT INTO TBDiary (Content, TheDate) SELECT '%1 ' || i || hex(randomblob(200)), 40000+i FROM n")
                           .arg(Text));
    }
    QString backups;
};

TEST_P(BookWriteFailureTest, EveryFailedWriteOfABackupKeepsTheOlderBackup)
{
    const QString target = backups + QStringLiteral("/Home_2024-05-01.ls4k");
    addNotes(QStringLiteral("older"));
    ASSERT_TRUE(book->BackupBook(home, target, true));
    const QByteArray older = fileHash(target);
    addNotes(QStringLiteral("newer"));
    // Only the files in the backup folder fail: the copy, its journals and the check.
    testenv::FailingVfs vfs(backups + QLatin1Char('/'));
    const int failed = testenv::FailEveryCall(GetParam().Errno, [&] { return book->BackupBook(home, target, true); }, [&](int At) {
        EXPECT_EQ(fileHash(target), older) << "call " << At;
        EXPECT_EQ(testenv::FolderEntries(backups), QStringList{QStringLiteral("Home_2024-05-01.ls4k")}) << "call " << At;
    });
    EXPECT_GE(failed, 3);
    EXPECT_NE(fileHash(target), older);
}

TEST_P(BookWriteFailureTest, EveryFailedWriteOfTheShadowCopyKeepsTheOlderCopy)
{
    const QString shadow = shadowOf(home);
    const QString mark = shadow + QStringLiteral(".unchecked");
    addNotes(QStringLiteral("older"));
    ASSERT_EQ(TShadowCopy::Make(home, shadow, mark), TShadowCopyState::Done);
    const QByteArray older = fileHash(shadow);
    const QStringList before = bookFolder();
    addNotes(QStringLiteral("newer"));
    testenv::FailingVfs vfs(QFileInfo(home).path() + QStringLiteral("/~$"));
    const int failed = testenv::FailEveryCall(GetParam().Errno,
                                              [&] { return TShadowCopy::Make(home, shadow, mark) == TShadowCopyState::Done; },
                                              [&](int At) {
                                                  EXPECT_EQ(fileHash(shadow), older) << "call " << At;
                                                  // The mark stays: the next open checks the book first.
                                                  QStringList now = bookFolder();
                                                  now.removeAll(QFileInfo(mark).fileName());
                                                  EXPECT_EQ(now, before) << "call " << At;
                                              });
    EXPECT_GE(failed, 3);
    EXPECT_NE(fileHash(shadow), older);
    EXPECT_FALSE(QFileInfo::exists(mark));
}

// The recovery copies the shadow copy beside the damaged book before anything is moved: every failed
// write of that copy leaves the damaged book under its name and the shadow copy as they were.
TEST_P(BookWriteFailureTest, EveryFailedWriteOfARestoredCopyLeavesTheBookAndTheShadowCopy)
{
    addNotes(QStringLiteral("kept"));
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    overwrite(home, 0, QByteArray(16, '\0'));
    const QByteArray damaged = fileHash(home);
    const QByteArray shadow = fileHash(shadowOf(home));
    const auto files = [this] {
        QStringList names = bookFolder();
        names.removeIf([](const QString &Name) { return Name.endsWith(QLatin1String("-wal")) || Name.endsWith(QLatin1String("-shm")); });
        return names;
    };
    const QStringList before = files();
    // The shadow copy of the restored book waits until the close cancels it.
    SetShadowCopyStepHook([](int, const std::stop_token &Stop) {
        while (!Stop.stop_requested())
            QThread::msleep(1);
    });
    const int failed = testenv::FailEveryCall(
        GetParam().Errno,
        [&] {
            const bool opened = book->OpenBook(home, QString()) == 0;
            if (opened)
                book->CloseBook();
            return opened;
        },
        [&](int At) {
            EXPECT_EQ(fileHash(home), damaged) << "call " << At;
            EXPECT_EQ(fileHash(shadowOf(home)), shadow) << "call " << At;
            EXPECT_EQ(files(), before) << "call " << At;
        },
        QFileInfo(home).path() + QLatin1Char('/'));
    SetShadowCopyStepHook({});
    EXPECT_GE(failed, 3);
    EXPECT_NE(fileHash(home), damaged);
}

INSTANTIATE_TEST_SUITE_P(Errors, BookWriteFailureTest, ::testing::Values(DiskCase{ENOSPC}, DiskCase{EIO}));

// ------------------------------------------------------------------------------------------------
// Leftovers of killed runs

class LeftoverTest : public BookFixture
{
protected:
    // Runs the kill child's Operation on the book (and Other), killed before the first removal or
    // rename of a path that contains Match. True when the kill came.
    bool killedAt(const QString &Operation, const QString &Match, const QString &Other = QString())
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LARKSPEND_KILL_SHIM));
        env.insert(QStringLiteral("LS_KILL_MATCH"), Match);
        env.insert(QStringLiteral("LS_KILL_AT"), QStringLiteral("1"));
        env.remove(QStringLiteral("LS_KILL_ARMED"));
        child.setProcessEnvironment(env);
        QStringList args{Operation, install, home};
        if (!Other.isEmpty())
            args << Other;
        child.start(QStringLiteral(LARKSPEND_BOOK_KILL_CHILD), args);
        const bool ended = child.waitForFinished(120000);
        EXPECT_TRUE(ended);
        const bool killed = ended && child.exitStatus() == QProcess::CrashExit;
        EXPECT_TRUE(killed) << child.readAllStandardOutput().toStdString() << child.readAllStandardError().toStdString();
        return killed;
    }
    static QStringList workFilesIn(const QString &Folder)
    {
        QStringList names = testenv::FolderEntries(Folder);
        names.removeIf([](const QString &Name) { return !Name.startsWith(QStringLiteral("~$~$")); });
        return names;
    }
    static qint64 largest(const QString &Folder, const QStringList &Names)
    {
        qint64 size = 0;
        for (const QString &name : Names)
            size = qMax(size, QFileInfo(Folder + QLatin1Char('/') + name).size());
        return size;
    }
};

// An open killed while its shadow copy was being written leaves the work file beside the book: the
// next open removes it.
TEST_F(LeftoverTest, TheNextOpenRemovesTheWorkFileOfAKilledShadowCopy)
{
    const QString books = QFileInfo(home).path();
    ASSERT_TRUE(killedAt(QStringLiteral("open"), books + QStringLiteral("/~$~$")));
    const QStringList left = workFilesIn(books);
    ASSERT_FALSE(left.isEmpty()) << "the kill left no work file";
    EXPECT_GT(largest(books, left), 0);
    ASSERT_EQ(checkAndOpen(home), 0);
    // The open's own shadow copy may already be writing a work file of its own; the killed one's are gone.
    for (const QString &name : workFilesIn(books))
        EXPECT_FALSE(left.contains(name)) << name.toStdString();
    EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    EXPECT_EQ(workFilesIn(books), QStringList());
    EXPECT_FALSE(QFileInfo::exists(shadowOf(home) + QStringLiteral(".unchecked")));
    book->CloseBook();
}


// What a new book or an export killed before its rename leaves in the folder (a whole copy of the
// template under the work name, the whole export under its temporary name) goes with the next
// writer into that folder, whatever it writes, and with the next open of a book there. What is not
// such a leftover of a killed run stays: a file a running writer holds, a link, a file of another
// user, and names of other patterns.
struct KilledWriter
{
    const char *Name;
    const char *Operation;
    const char *Target; // in the books' folder
    const char *Left;   // how the leftover's name begins
};

enum class Next { Writer, Open };

class KilledWriterTest : public LeftoverTest, public ::testing::WithParamInterface<std::tuple<KilledWriter, Next>>
{
};

TEST_P(KilledWriterTest, TheNextWriterOrOpenInTheFolderRemovesWhatItLeft)
{
    const auto &[writer, next] = GetParam();
    const QString books = QFileInfo(home).path();
    const QString target = books + QLatin1Char('/') + QString::fromUtf8(writer.Target);
    ASSERT_TRUE(killedAt(QString::fromUtf8(writer.Operation), QString::fromUtf8(writer.Target), target));
    const auto left = [&] {
        QStringList names = testenv::FolderEntries(books);
        names.removeIf([&](const QString &Name) { return !Name.startsWith(QString::fromUtf8(writer.Left)); });
        return names;
    };
    ASSERT_FALSE(left().isEmpty()) << "the kill left nothing: " << testenv::FolderEntries(books).join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(largest(books, left()), 0);
    EXPECT_FALSE(QFileInfo::exists(target));

    // Files that are no leftovers of a killed run.
    const jet::WorkFile held(books + QStringLiteral("/其他.ls4"), QStringLiteral(".tmp"));
    const QString mine = folder.file(QStringLiteral("mine.txt"));
    testenv::writeAll(mine, "mine");
    ASSERT_TRUE(QFile::link(mine, books + QStringLiteral("/.链接.xls.Ab12Cd.part")));
    const QString foreign = books + QStringLiteral("/~$别人.ls4.Zz9Yy8.tmp");
    testenv::writeAll(foreign, "another user's");
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    for (const char *name : {"~$笔记.txt", ".笔记.part", "~$报表.xls.tmp"})
        testenv::writeAll(books + QLatin1Char('/') + QString::fromUtf8(name), "kept");
    QStringList kept = testenv::FolderEntries(books);
    kept.removeIf([&](const QString &Name) { return left().contains(Name); });

    if (next == Next::Writer) {
        ASSERT_TRUE(WriteWholeFile(books + QStringLiteral("/另一个.xml"), "<a/>"));
        kept << QStringLiteral("另一个.xml");
    } else {
        ASSERT_EQ(checkAndOpen(home), 0);
        book->CloseBook();
    }
    EXPECT_EQ(left(), QStringList());
    QStringList now = testenv::FolderEntries(books);
    kept.sort();
    for (const QString &name : kept)
        EXPECT_TRUE(now.contains(name)) << name.toStdString() << " was removed";
    EXPECT_EQ(testenv::readAll(mine), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo::exists(held.fileName()));
    EXPECT_FALSE(QFileInfo::exists(target));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, KilledWriterTest,
    ::testing::Combine(::testing::Values(KilledWriter{"NewBook", "newbook", "新账簿.ls4", "~$新账簿.ls4."},
                                         KilledWriter{"Export", "export", "报表.xls", ".报表.xls."}),
                       ::testing::Values(Next::Writer, Next::Open)),
    [](const auto &Info) {
        return std::string(std::get<0>(Info.param).Name) + (std::get<1>(Info.param) == Next::Writer ? "ThenWriter" : "ThenOpen");
    });

} // namespace
} // namespace write_failure_test
} // namespace booktest
