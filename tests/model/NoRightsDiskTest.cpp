// A book on a disk whose file system takes no rights at all (a FAT disk mounted in user space, played
// by the rights' switch for tests): every file shows the mount's mode, and neither an ACL nor a mode
// can be set. Where the mount gives nobody but the user anything, the book opens and keeps its saves;
// where it shows every file to others, the open says what to do.
#include "BookFixture.h"
#include "Diary.h"
#include "ShadowCopy.h"

#include "BookRights.h"

#include <sys/stat.h>

namespace booktest {
namespace no_rights_disk_test {
namespace {

struct Mount
{
    const char *Name;
    mode_t Mode; // what every file on it shows
    bool Opens;
};

class NoRightsDiskTest : public BookFixture, public ::testing::WithParamInterface<Mount>
{
protected:
    void TearDown() override
    {
        if (book) {
            book->FinishShadowCopy(true);
            book->CloseBook();
        }
        win::bookrights_test::NoRightsTaken(0);
        BookFixture::TearDown();
    }
    QString shown() const
    {
        QString all;
        for (const ShownBox &b : boxes)
            all += b.text + QLatin1Char('\n');
        return all;
    }
};

TEST_P(NoRightsDiskTest, TheBookOpensOnlyWhereTheMountKeepsItsFilesToTheUser)
{
    const Mount &m = GetParam();
    ::chmod(QFile::encodeName(books).constData(), 0700);
    ::chmod(QFile::encodeName(home).constData(), 0600);
    win::bookrights_test::NoRightsTaken(m.Mode);
    const int opened = checkAndOpen(home);
    if (m.Opens) {
        ASSERT_EQ(opened, 0) << m.Name << ": " << shown().toStdString();
        EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done) << m.Name;
        TDiary note;
        note.TheDate = 45000;
        note.Content = QStringLiteral("a note on the disk without rights");
        EXPECT_TRUE(note.Save()) << m.Name;
        book->CloseBook();
        EXPECT_TRUE(dumpDatabase(home, scratch).contains(note.Content)) << m.Name;
    } else {
        EXPECT_NE(opened, 0) << m.Name;
        EXPECT_TRUE(shown().contains(QStringLiteral("这个磁盘上的文件不能设置访问权限")) && shown().contains(QStringLiteral("挂载为只有您能访问")))
            << m.Name << ": " << shown().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(FatMounts, NoRightsDiskTest,
                         ::testing::Values(Mount{"OwnersAlone", 0700, true}, Mount{"OpenToOthers", 0755, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
} // namespace no_rights_disk_test
} // namespace booktest
