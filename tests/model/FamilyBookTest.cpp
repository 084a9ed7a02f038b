// A family's book in a shared folder: the book of one member, open to the family through its group,
// written anew in place by another member (restored, compacted, recovered from its shadow copy).
// The book the family shares stays open to the family: it keeps its read and write bits, and never
// a set-ID bit, so its owner is not shut out of it.
#include "BookFixture.h"

#include "PlantedNames.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace booktest {
namespace family_book_test {
namespace {

class FamilyBookTest : public BookFixture
{
public:
    // The book becomes the other member's, open to the user's group (and marked set-group-ID, which
    // no rewrite may keep).
    void makeItTheFamilys()
    {
        const QByteArray file = QFile::encodeName(home);
        ASSERT_EQ(::chown(file.constData(), testenv::OtherUser, ::getegid()), 0);
        ASSERT_EQ(::chmod(file.constData(), 02660), 0);
    }
    unsigned modeOfTheBook() const
    {
        struct stat info {};
        EXPECT_EQ(::lstat(QFile::encodeName(home).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        return info.st_mode & 07777;
    }
    QString backupFile() const { return folder.file(QStringLiteral("Home_2024-04-01.ls4k")); }
};

struct Writer
{
    const char *Name;
    // What comes before the book is the family's (a backup, a shadow copy).
    std::function<void(FamilyBookTest &)> Before;
    // Writes the book anew in place; true when the program said it did.
    std::function<bool(FamilyBookTest &)> Run;
};

class FamilyBookWriterTest : public FamilyBookTest, public ::testing::WithParamInterface<Writer>
{
};

const Writer Writers[] = {
    {"Restore", [](FamilyBookTest &) {}, [](FamilyBookTest &f) { return f.book->RestoreBook(f.backupFile(), f.home); }},
    {"Compaction", [](FamilyBookTest &) {}, [](FamilyBookTest &f) { return f.book->CompactBook(f.home, QString()); }},
    // The book found damaged at its open is put back from its shadow copy.
    {"Recovery",
     [](FamilyBookTest &f) {
         ASSERT_EQ(f.checkAndOpen(f.home), 0);
         ASSERT_EQ(f.book->FinishShadowCopy(), TShadowCopyState::Done);
         f.book->CloseBook();
     },
     [](FamilyBookTest &f) {
         overwrite(f.home, 0, QByteArray(16, '\0'));
         return f.book->OpenBook(f.home, QString()) == 0;
     }},
};

TEST_P(FamilyBookWriterTest, TheBookKeepsItsReadAndWriteBitsAndNoSetIdBit)
{
    const Writer &w = GetParam();
    ASSERT_TRUE(book->BackupBook(home, backupFile(), true));
    ASSERT_NO_FATAL_FAILURE(w.Before(*this));
    ASSERT_NO_FATAL_FAILURE(makeItTheFamilys());
    boxes.clear();

    EXPECT_TRUE(w.Run(*this)) << w.Name;
    book->CloseBook();
    EXPECT_EQ(modeOfTheBook(), 0660u) << w.Name << ": mode " << std::oct << modeOfTheBook();
    EXPECT_EQ(checkAndOpen(home), 0) << w.Name << ": the book opens again";
}

INSTANTIATE_TEST_SUITE_P(InPlace, FamilyBookWriterTest, ::testing::ValuesIn(Writers),
                         [](const ::testing::TestParamInfo<Writer> &info) { return std::string(info.param.Name); });

} // namespace
} // namespace family_book_test
} // namespace booktest
