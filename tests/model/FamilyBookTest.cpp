// A family's book in a shared folder: the book of one member, open to the family through its group,
// written anew in place by another member (restored, compacted, recovered from its shadow copy).
// The book the family shares stays open to the family: it keeps its read and write bits, and never
// a set-ID bit, so its owner is not shut out of it.
#include "BookFixture.h"
#include "ReportSet.h"
#include "ShadowCopy.h"

#include "AclText.h"
#include "BookRights.h"
#include "PlantedNames.h"

#include <functional>

#include <fcntl.h>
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

// The files the program makes for the book outside its connection (the report pages' settings
// beside it, the shadow copy and its check mark) give whoever may use the book what the book gives,
// and nobody more: the rights of a file made for the book by the one rule (BookRights.h).
struct FamilyRights
{
    const char *Name;
    uid_t Owner;
    mode_t Mode;
    const char *Acl; // empty: the mode bits alone
};

constexpr gid_t Family = 4242; // the book's group

const FamilyRights Families[] = {
    {"TheGroupWrites", testenv::OtherUser, 0660, ""},
    {"AMemberWritesThroughAnEntry", 0, 0640, "u::rw-,u:12346:rw-,g::r--,m::rw-,o::---"},
};

// A file's access ACL and group, as a test compares them.
std::string rightsOf(const QString &File)
{
    struct stat st {};
    if (::stat(QFile::encodeName(File).constData(), &st) != 0)
        return "<missing>";
    return QStringLiteral("%1 group %2").arg(testenv::aclText(File)).arg(st.st_gid).toStdString();
}

class FamilyRightsTest : public FamilyBookTest, public ::testing::WithParamInterface<FamilyRights>
{
public:
    void SetUp() override
    {
        FamilyBookTest::SetUp();
        if (HasFatalFailure())
            return;
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give a book to another user and group";
        const FamilyRights &r = GetParam();
        const QByteArray file = QFile::encodeName(home);
        ASSERT_EQ(::chown(file.constData(), r.Owner, Family), 0);
        ASSERT_EQ(::chmod(file.constData(), r.Mode), 0);
        if (*r.Acl && !testenv::setAcl(home, QString::fromLatin1(r.Acl)))
            GTEST_SKIP() << "the file system refuses ACLs";
    }
    void TearDown() override
    {
        SetShadowCopyStepHook({});
        FamilyBookTest::TearDown();
    }
    // What the one rule gives a file made now for the book.
    std::string bookRights()
    {
        const QString made = folder.file(QStringLiteral("made-for-the-book"));
        QFile::remove(made);
        const int fd = ::open(QFile::encodeName(made).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(win::TBookRights::OfFile(home).GiveTo(fd));
        ::close(fd);
        return rightsOf(made);
    }
};

TEST_P(FamilyRightsTest, TheReportSettingsBesideTheBookTakeTheBooksRights)
{
    TReportSet set;
    set.SetBook(home);
    set.Section = QStringLiteral("TRptBudgetFm");
    set.ReportTitle = QStringLiteral("预算收支对比");
    set.SaveToIni();
    const QString settings = TReportSet::SettingsFileName(home);
    ASSERT_TRUE(QFileInfo::exists(settings));
    EXPECT_EQ(rightsOf(settings), bookRights());

    // Written again once the book is given to fewer: the settings follow it.
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0600), 0);
    set.ReportTitle = QStringLiteral("收支对比");
    set.SaveToIni();
    EXPECT_EQ(rightsOf(settings), bookRights());
    EXPECT_EQ(TLsIniFile::ReadIniString(settings, set.Section, QStringLiteral("ReportTitle"), QString()), QStringLiteral("收支对比"));
}

TEST_P(FamilyRightsTest, TheShadowCopyAndItsCheckMarkTakeTheBooksRights)
{
    const std::string expected = bookRights();
    const QString shadow = book->GetShadowFileName(home);
    const QString mark = book->GetCheckMarkFileName(home);
    std::string markRights;
    SetShadowCopyStepHook([&](int, const std::stop_token &) {
        if (markRights.empty())
            markRights = rightsOf(mark);
    });
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    EXPECT_EQ(markRights, expected) << "the check mark while the copy runs";
    EXPECT_EQ(rightsOf(shadow), expected);
}

INSTANTIATE_TEST_SUITE_P(Books, FamilyRightsTest, ::testing::ValuesIn(Families),
                         [](const ::testing::TestParamInfo<FamilyRights> &info) { return std::string(info.param.Name); });

} // namespace
} // namespace family_book_test
} // namespace booktest
