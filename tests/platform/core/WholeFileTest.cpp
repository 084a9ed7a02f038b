#include "Leftovers.h"
#include "WholeFile.h"

#include "PlantedNames.h"
#include "TestEnv.h"
#include "WriteFailures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace wholefiletest {

QByteArray payload(int size)
{
    QByteArray data;
    data.reserve(size);
    for (int i = 0; data.size() < size; ++i)
        data += QByteArray::number(i) + ',';
    return data.left(size);
}

mode_t modeOf(const QString &file)
{
    struct stat info {};
    ::stat(QFile::encodeName(file).constData(), &info);
    return info.st_mode & 07777;
}

// Written in many small pieces and one large one, as streams and copies write.
bool writeInPieces(const QString &file, const QByteArray &data, TWholeFile::TSharing sharing = TWholeFile::Shared)
{
    TWholeFile out(file, sharing);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const qsizetype half = data.size() / 2;
    for (qsizetype at = 0; at < half; at += 1000)
        if (out.write(data.mid(at, qMin<qsizetype>(1000, half - at))) < 0)
            return false;
    if (out.write(data.mid(half)) < 0)
        return false;
    return out.commit();
}

struct FailureCase
{
    int Errno;
    const char *Reason;
};

class WholeFileFailures : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(WholeFileFailures, EveryFailedCallKeepsTheOlderFileAndLeavesNothing)
{
    testenv::TempFolder folder;
    const QString target = folder.file(QStringLiteral("导出.xml"));
    const QByteArray older = payload(22907);
    ASSERT_TRUE(WriteWholeFile(target, older));
    const QByteArray newer = payload(300000);
    QString lastReason;
    const int failed = testenv::FailEveryCall(GetParam().Errno, [&] { return writeInPieces(target, newer); }, [&](int At) {
        EXPECT_EQ(testenv::readAll(target), older) << "call " << At;
        EXPECT_EQ(testenv::FolderEntries(folder.path()), QStringList{QStringLiteral("导出.xml")}) << "call " << At;
    });
    // Several writes, the sync and the rename.
    EXPECT_GE(failed, 4);
    EXPECT_EQ(testenv::readAll(target), newer);

    wholefile_test::FailCall(1, GetParam().Errno);
    QString why;
    EXPECT_FALSE(WriteWholeFile(target, "x", TWholeFile::Shared, &why));
    wholefile_test::FailCall(0, 0);
    EXPECT_EQ(why, QString::fromUtf8(GetParam().Reason));
}

// The rename lasts only once its folder is synced: a failed sync of the folder after the rename (a
// full or broken disk) fails the write with its reason, and the older file is under the name again
// (none where there was none), with nothing else left in the folder nor in the ledger. Where the
// file system exchanges no names, the older file went with the rename; the write still fails.
TEST_P(WholeFileFailures, AFailedSyncOfTheFolderAfterTheRenameFailsTheWrite)
{
    struct Case
    {
        const char *name;
        bool older;
        bool unnamed;
        bool exchange;
    };
    const Case cases[] = {{"over an older file", true, true, true},
                          {"over an older file, from a named temporary file", true, false, true},
                          {"where there was no file", false, true, true},
                          {"on a file system that exchanges no names", true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testenv::TempFolder folder;
        const QString target = folder.file(QStringLiteral("导出.xml"));
        if (c.older)
            ASSERT_TRUE(WriteWholeFile(target, "older"));
        wholefile_test::NoUnnamedFiles(!c.unnamed);
        wholefile_test::NoNameExchange(!c.exchange);
        // Counted from the rename on: the rename is call 1, the folder's sync after it call 2.
        wholefile_test::OnTemporary([error = GetParam().Errno](const QString &, wholefile_test::TemporaryStep Step) {
            if (Step == wholefile_test::TemporaryStep::Renaming)
                wholefile_test::FailCall(2, error);
        });
        QString why;
        const bool written = WriteWholeFile(target, "newer", TWholeFile::Shared, &why);
        wholefile_test::OnTemporary({});
        wholefile_test::FailCall(0, 0);
        wholefile_test::NoUnnamedFiles(false);
        wholefile_test::NoNameExchange(false);
        EXPECT_FALSE(written) << "a rename whose folder was not synced was taken as written";
        EXPECT_EQ(why, QString::fromUtf8(GetParam().Reason));
        if (!c.older)
            EXPECT_FALSE(QFileInfo::exists(target));
        else
            EXPECT_EQ(testenv::readAll(target), QByteArray(c.exchange ? "older" : "newer"));
        EXPECT_EQ(testenv::FolderEntries(folder.path()), c.older ? QStringList{QStringLiteral("导出.xml")} : QStringList());
        EXPECT_EQ(RecordedWorkFiles().filter(folder.path()), QStringList());
        // With the disk well again, the write is done.
        EXPECT_TRUE(WriteWholeFile(target, "newest"));
        EXPECT_EQ(testenv::readAll(target), QByteArray("newest"));
        EXPECT_EQ(testenv::FolderEntries(folder.path()), QStringList{QStringLiteral("导出.xml")});
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, WholeFileFailures,
                         ::testing::Values(FailureCase{ENOSPC, "磁盘空间不足"}, FailureCase{EIO, "磁盘读写错误"}));

// The reason of a failed file call with its place and what to do, as the boxes of the book's open
// and backup say it.
TEST(WholeFile, APlacedReasonNamesTheFolderOrTheFileAndWhatToDo)
{
    const QString file = QStringLiteral("/备份/家_2024-05-01.ls4k");
    const struct
    {
        int Errno;
        TFailurePlace place;
        const char *text;
    } cases[] = {
        {ENOSPC, TFailurePlace::FileFolder, "磁盘空间不足：文件夹 /备份 所在的磁盘已满，请腾出空间后再试"},
        {EDQUOT, TFailurePlace::FileFolder, "超出磁盘配额：文件夹 /备份 所在的磁盘上您的配额已用完，请腾出空间后再试"},
        {ENOSPC, TFailurePlace::HomeWorkFolder,
         "磁盘空间不足：文件先写在主文件夹中的工作文件夹 /备份 里，主文件夹所在的磁盘已满，请腾出空间后再试"},
        {EIO, TFailurePlace::FileFolder, "磁盘读写错误：文件 /备份/家_2024-05-01.ls4k（文件夹 /备份）读写出错，请检查这个磁盘是否有故障"},
        {EROFS, TFailurePlace::FileFolder, "文件系统只读：文件夹 /备份 所在的文件系统是只读的"},
        {EACCES, TFailurePlace::FileFolder, "没有写入权限：文件夹 /备份"},
        {ESTALE, TFailurePlace::FileFolder, "写入的文件被其他程序替换或移走"},
        {0, TFailurePlace::FileFolder, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlacedFailureReason(c.Errno, file, c.place), QString::fromUtf8(c.text)) << c.Errno;
}

TEST(WholeFile, TheModeRulesOfPrivateAndSharedFiles)
{
    testenv::TempFolder folder;
    const QString file = folder.file(QStringLiteral("a.ini"));
    const mode_t mask = ::umask(027);
    EXPECT_TRUE(WriteWholeFile(file, "1"));
    EXPECT_EQ(modeOf(file), mode_t(0640));
    ::chmod(QFile::encodeName(file).constData(), 0664);
    EXPECT_TRUE(WriteWholeFile(file, "2"));
    EXPECT_EQ(modeOf(file), mode_t(0664)) << "a shared file keeps the rights of the file it replaces";
    EXPECT_TRUE(WriteWholeFile(file, "3", TWholeFile::Private));
    EXPECT_EQ(modeOf(file), mode_t(0600));
    ::umask(mask);
    EXPECT_EQ(testenv::readAll(file), QByteArray("3"));
}

TEST(WholeFile, ALinkUnderTheNameIsReplacedNotFollowed)
{
    testenv::TempFolder folder;
    const QString elsewhere = folder.file(QStringLiteral("other"));
    testenv::writeAll(elsewhere, "keep");
    ASSERT_TRUE(QFile::link(elsewhere, folder.file(QStringLiteral("t.pdf"))));
    EXPECT_TRUE(WriteWholeFile(folder.file(QStringLiteral("t.pdf")), "new"));
    EXPECT_EQ(testenv::readAll(elsewhere), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(folder.file(QStringLiteral("t.pdf"))).isSymLink());
    EXPECT_EQ(testenv::readAll(folder.file(QStringLiteral("t.pdf"))), QByteArray("new"));
}

TEST(WholeFile, RefusalsSayWhy)
{
    testenv::TempFolder folder;
    QString why;
    EXPECT_FALSE(WriteWholeFile(folder.file(QStringLiteral("missing/a.txt")), "x", TWholeFile::Shared, &why));
    EXPECT_EQ(why, QStringLiteral("文件夹不存在"));
    EXPECT_FALSE(WriteWholeFile(folder.path() + QStringLiteral("/."), "x", TWholeFile::Shared, &why));
    EXPECT_FALSE(why.isEmpty());
    // A writer dropped before its commit leaves the target as it was.
    testenv::writeAll(folder.file(QStringLiteral("b.txt")), "old");
    {
        TWholeFile out(folder.file(QStringLiteral("b.txt")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("new");
    }
    EXPECT_EQ(testenv::readAll(folder.file(QStringLiteral("b.txt"))), QByteArray("old"));
    EXPECT_EQ(testenv::FolderEntries(folder.path()), QStringList{QStringLiteral("b.txt")});
    EXPECT_EQ(FileErrorReason(EROFS), QStringLiteral("文件系统只读"));
}


// Another user in the folder of an export, a print, a theme or a download: what they put under the
// target's name before the write, or in place of the temporary file just after it was made (a file
// system without unnamed files) or just before its rename, never receives what is written and never
// lends its rights; a write that is not the user's file under the target's name afterwards says so.
enum class PlantedAt { Before, Made, Renaming };

struct PlantedCase
{
    TWholeFile::TSharing Sharing;
    bool Unnamed; // the file system has unnamed files
    testenv::Plant Plant;
    testenv::SharedFolder Folder;
    PlantedAt At;
};

std::vector<PlantedCase> plantedCases()
{
    std::vector<PlantedCase> cases;
    for (TWholeFile::TSharing sharing : {TWholeFile::Shared, TWholeFile::Private})
        for (bool unnamed : {true, false})
            for (testenv::Plant plant : testenv::AllPlants)
                for (testenv::SharedFolder folder : testenv::AllSharedFolders)
                    for (PlantedAt at : {PlantedAt::Before, PlantedAt::Made, PlantedAt::Renaming})
                        if (at != PlantedAt::Made || !unnamed) // an unnamed file has no name until its rename
                            cases.push_back({sharing, unnamed, plant, folder, at});
    return cases;
}

class WholeFilePlanted : public ::testing::TestWithParam<PlantedCase>
{
protected:
    void TearDown() override
    {
        wholefile_test::OnTemporary({});
        wholefile_test::NoUnnamedFiles(false);
    }
};

TEST_P(WholeFilePlanted, NothingFollowsANameAnotherUserPlanted)
{
    const PlantedCase &c = GetParam();
    const std::string where = std::string(c.Sharing == TWholeFile::Shared ? "Shared " : "Private ") + (c.Unnamed ? "unnamed " : "named ")
                              + testenv::plantName(c.Plant) + " " + testenv::sharedFolderName(c.Folder) + " "
                              + std::to_string(int(c.At));
    testenv::TempFolder root;
    const testenv::ScopedUmask umask(077);
    testenv::Scene scene(root.path());
    const QString shared = root.file(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(shared, c.Folder));
    const QString target = shared + QStringLiteral("/导出.xml");
    if (c.At == PlantedAt::Before) {
        ASSERT_NO_FATAL_FAILURE(scene.plant(target, c.Plant));
    }
    wholefile_test::NoUnnamedFiles(!c.Unnamed);
    int swapped = 0;
    if (c.At != PlantedAt::Before)
        wholefile_test::OnTemporary([&](const QString &Temporary, wholefile_test::TemporaryStep Step) {
            if ((Step == wholefile_test::TemporaryStep::Made) != (c.At == PlantedAt::Made))
                return;
            ++swapped;
            scene.plant(Temporary, c.Plant);
        });
    const QByteArray data = payload(100000);
    QString why;
    const bool said = WriteWholeFile(target, data, c.Sharing, &why);
    wholefile_test::OnTemporary({});
    wholefile_test::NoUnnamedFiles(false);

    scene.expectNothingReachedOthers(where);
    if (c.At == PlantedAt::Before) {
        EXPECT_TRUE(said) << where << ": " << why.toStdString();
    } else {
        EXPECT_EQ(swapped, 1) << where;
        EXPECT_FALSE(said) << where;
        EXPECT_EQ(why, FileErrorReason(ESTALE)) << where;
    }
    if (said) {
        testenv::Scene::expectUsersOwnFile(target, data, where);
        EXPECT_EQ(testenv::readAll(target), data) << where;
    }
    ::chmod(QFile::encodeName(shared).constData(), 0700);
}

std::string plantedCaseName(const ::testing::TestParamInfo<PlantedCase> &info)
{
    static const char *const at[] = {"Before", "Made", "Renaming"};
    const PlantedCase &c = info.param;
    return std::string(c.Sharing == TWholeFile::Shared ? "Shared" : "Private") + (c.Unnamed ? "_Unnamed_" : "_Named_")
           + testenv::plantName(c.Plant) + "_" + testenv::sharedFolderName(c.Folder) + "_" + at[int(c.At)];
}

INSTANTIATE_TEST_SUITE_P(Everywhere, WholeFilePlanted, ::testing::ValuesIn(plantedCases()), plantedCaseName);

// A replaced file keeps the rights of the user's own file only, never a set-ID or sticky bit.
TEST(WholeFile, ASharedFileKeepsOnlyTheOwnersOwnRights)
{
    testenv::TempFolder folder;
    const testenv::ScopedUmask umask(022);
    const QString file = folder.file(QStringLiteral("register.xlsx"));
    testenv::writeAll(file, "old");
    ::chmod(QFile::encodeName(file).constData(), 06775);
    EXPECT_TRUE(WriteWholeFile(file, "mine"));
    EXPECT_EQ(modeOf(file), mode_t(0775)) << "the user's own file keeps its rights, without the set-ID bits";
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), testenv::OtherUser, testenv::OtherUser), 0);
    ::chmod(QFile::encodeName(file).constData(), 0666);
    EXPECT_TRUE(WriteWholeFile(file, "theirs"));
    EXPECT_EQ(modeOf(file), mode_t(0644)) << "another user's file lends nothing: a new file's rights";
}

} // namespace wholefiletest

#include "SmallDisk.h"

namespace wholefiletest {

// On a real full file system: nothing fits, or only part of the file does.
TEST(WholeFile, ARealFullDiskKeepsTheOlderFile)
{
    testenv::TempFolder folder;
    testenv::SmallDisk disk(folder.file(QStringLiteral("disk")), 1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString target = folder.file(QStringLiteral("disk/导出.xml"));
    const QByteArray older = payload(22907);
    ASSERT_TRUE(WriteWholeFile(target, older));
    for (const qint64 free : {qint64(0), qint64(8192)}) {
        ASSERT_TRUE(disk.fillLeaving(free));
        QString why;
        EXPECT_FALSE(WriteWholeFile(target, payload(300000), TWholeFile::Shared, &why)) << free;
        EXPECT_EQ(why, QStringLiteral("磁盘空间不足"));
        EXPECT_EQ(testenv::readAll(target), older) << free;
        EXPECT_EQ(testenv::FolderEntries(folder.file(QStringLiteral("disk"))),
                  QStringList({QStringLiteral("filler"), QStringLiteral("导出.xml")}));
        disk.empty();
    }
    EXPECT_TRUE(WriteWholeFile(target, payload(300000)));
    EXPECT_EQ(testenv::readAll(target), payload(300000));
}

} // namespace wholefiletest
