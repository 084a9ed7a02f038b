// The files the program keeps beside a family's book outside the database (the report settings, the
// shadow copy): against what a member who may write the book's folder puts under the settings' name
// (a link to a private file of the owner's, a second name of one, a sparse file of a terabyte), and
// against a right the owner takes from a member while the book is open. The tests run as root, the
// book's owner; the family's member is an account of the system, played by child processes under
// its identity.
#include "BookFixture.h"
#include "Diary.h"
#include "ReportSet.h"
#include "ShadowCopy.h"

#include "AclText.h"
#include "FamilyMember.h"

#include <QDirIterator>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace booktest {
namespace family_beside_files_test {
namespace {

const QByteArray Secret = QByteArrayLiteral("[TRptIncExpFm]\r\nsecret=1\r\n");
const QString Section = QStringLiteral("TRptIncExpFm");

void give(const QString &Path, uid_t Owner, gid_t Group, mode_t Mode)
{
    const QByteArray path = QFile::encodeName(Path);
    ASSERT_EQ(::lchown(path.constData(), Owner, Group), 0) << Path.toStdString();
    ASSERT_EQ(::chmod(path.constData(), Mode), 0) << Path.toStdString();
}

class FamilyBesideFilesTest : public BookFixture
{
public:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can act as another account";
        member = testenv::findFamilyMember();
        if (!member)
            GTEST_SKIP() << "no account of the system to play the family's member";
        // The owner's private file, in a folder of the owner's alone.
        const QString privateFolder = scratch.file(QStringLiteral("private"));
        ASSERT_TRUE(QDir().mkpath(privateFolder));
        ::chmod(QFile::encodeName(privateFolder).constData(), 0700);
        secret = privateFolder + QStringLiteral("/secret.txt");
        testenv::writeAll(secret, Secret);
        give(secret, 0, 0, 0600);
        settingsFile = TReportSet::SettingsFileName(home);
    }
    void TearDown() override
    {
        if (book)
            book->FinishShadowCopy(true);
        ::chmod(QFile::encodeName(books).constData(), 0700);
        BookFixture::TearDown();
    }

    // Every regular file in the book's folder that the member may read, as its bytes (none larger than
    // a megabyte is read: such a file was the member's own).
    QList<QByteArray> readableByMember() const
    {
        QList<QByteArray> found;
        QDirIterator it(books, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            const QString file = it.next();
            struct stat st {};
            if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 1024 * 1024)
                continue;
            const bool mayRead = st.st_uid == member->Uid || (st.st_gid == member->Gid && (st.st_mode & S_IRGRP))
                                 || (st.st_mode & S_IROTH) || testenv::aclText(file).contains(QStringLiteral("u:%1:r").arg(member->Uid));
            if (mayRead)
                found << testenv::readAll(file);
        }
        return found;
    }

    std::optional<testenv::FamilyMember> member;
    QString secret;
    QString settingsFile;
};

// ------------------------------------------------------------------------------------------------
// What a member put under the report settings' name is never read, and the owner's settings take the
// name whole: the file it led to stays as it was, and what it held reaches no file of the family's.

struct Plant
{
    const char *Name;
    std::function<void(FamilyBesideFilesTest &)> Put;
    bool TheirsRead; // a file of the member's that the owner's settings may be read from
};

const Plant Plants[] = {
    {"LinkToTheOwnersSecret",
     [](FamilyBesideFilesTest &t) {
         ASSERT_EQ(::symlink(QFile::encodeName(t.secret).constData(), QFile::encodeName(t.settingsFile).constData()), 0);
         ASSERT_EQ(::lchown(QFile::encodeName(t.settingsFile).constData(), t.member->Uid, t.member->Gid), 0);
     },
     false},
    {"SecondNameOfTheOwnersSecret",
     [](FamilyBesideFilesTest &t) {
         ASSERT_EQ(::link(QFile::encodeName(t.secret).constData(), QFile::encodeName(t.settingsFile).constData()), 0);
     },
     false},
    {"SparseTerabyte",
     [](FamilyBesideFilesTest &t) {
         testenv::writeAll(t.settingsFile, QByteArrayLiteral("[TRptIncExpFm]\r\nGroupByObj=-1\r\n"));
         ASSERT_EQ(::truncate(QFile::encodeName(t.settingsFile).constData(), off_t(1) << 40), 0);
         give(t.settingsFile, t.member->Uid, t.member->Gid, 0660);
     },
     false},
    // The control: settings a member saved for the book are the book's, and read.
    {"TheMembersOwnSettings",
     [](FamilyBesideFilesTest &t) {
         testenv::writeAll(t.settingsFile, QByteArrayLiteral("[TRptIncExpFm]\r\nGroupByObj=-1\r\n"));
         give(t.settingsFile, t.member->Uid, t.member->Gid, 0660);
     },
     true},
};

class ReportSettingsPlantTest : public FamilyBesideFilesTest, public ::testing::WithParamInterface<Plant>
{
};

TEST_P(ReportSettingsPlantTest, TheOwnersSettingsAreWrittenAndNothingOfTheOwnersIsRead)
{
    const Plant &plant = GetParam();
    // A family's folder: the owner's book, which the family's group writes.
    give(books, 0, member->Gid, 02770);
    give(home, 0, member->Gid, 0660);
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    ASSERT_NO_FATAL_FAILURE(plant.Put(*this));
    const QByteArray secretHash = fileHash(secret);

    TReportSet set;
    set.SetBook(home);
    set.Section = Section;
    EXPECT_NO_THROW(set.LoadFromIni()) << plant.Name;
    EXPECT_EQ(set.GroupByObj, plant.TheirsRead) << plant.Name;
    set.GroupByAcct = true;
    EXPECT_NO_THROW(set.SaveToIni()) << plant.Name;

    // The owner's settings stand under the name, in a file of one name.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(settingsFile).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << plant.Name;
    EXPECT_EQ(st.st_nlink, 1u) << plant.Name;
    EXPECT_LT(st.st_size, 64 * 1024) << plant.Name;
    TReportSet again;
    again.SetBook(home);
    again.Section = Section;
    EXPECT_NO_THROW(again.LoadFromIni()) << plant.Name;
    EXPECT_TRUE(again.GroupByAcct) << plant.Name;

    // The owner's file is as it was, and what it holds is in no file the member may read.
    EXPECT_EQ(fileHash(secret), secretHash) << plant.Name;
    struct stat secretStat {};
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &secretStat), 0);
    EXPECT_EQ(secretStat.st_mode & 07777, 0600u) << plant.Name;
    EXPECT_EQ(secretStat.st_uid, 0u) << plant.Name;
    for (const QByteArray &bytes : readableByMember())
        EXPECT_FALSE(bytes.contains("secret=1")) << plant.Name << ": the owner's secret reached a file the member reads";
}

INSTANTIATE_TEST_SUITE_P(FamilyRows, ReportSettingsPlantTest, ::testing::ValuesIn(Plants),
                         [](const auto &info) { return std::string(info.param.Name); });

// ------------------------------------------------------------------------------------------------
// The owner takes a member's right to write the book while the book is open: at the owner's next
// save, the shadow copy and the report settings made for the book no longer let the member write.

struct Narrowing
{
    const char *Name;
    mode_t BookMode;
    const char *BookAcl; // %1: the member; empty: none
    const char *NarrowedAcl;
};

const Narrowing Narrowings[] = {
    // The member writes the book through an entry of their own, which the owner removes.
    {"EntryRemoved", 0640, "u::rw-,u:%1:rw-,g::r--,m::rw-,o::---", "u::rw-,g::r--,o::---"},
    // The family's group writes the book, and the owner makes it read only for the group.
    {"GroupMadeReader", 0660, "", "u::rw-,g::r--,o::---"},
};

class RightTakenTest : public FamilyBesideFilesTest, public ::testing::WithParamInterface<Narrowing>
{
};

TEST_P(RightTakenTest, TheFilesMadeForTheBookLoseTheRightAtTheNextSave)
{
    const Narrowing &n = GetParam();
    // Only the owner writes the folder; the member writes the book.
    give(books, 0, member->Gid, 02750);
    give(home, 0, member->Gid, n.BookMode);
    if (*n.BookAcl && !testenv::setAcl(home, QString::fromLatin1(n.BookAcl).arg(member->Uid)))
        GTEST_SKIP() << "the file system refuses ACLs";
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    TReportSet set;
    set.SetBook(home);
    set.Section = Section;
    set.SaveToIni();

    const int dir = ::open(QFile::encodeName(books).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    const QByteArray shadow = QFile::encodeName(QFileInfo(shadowOf(home)).fileName());
    const QByteArray settings = QFile::encodeName(QFileInfo(settingsFile).fileName());
    // While the member may write the book, they may write what was made for it.
    EXPECT_EQ(testenv::memberOpensForWriting(*member, dir, shadow), 1) << n.Name;
    EXPECT_EQ(testenv::memberOpensForWriting(*member, dir, settings), 1) << n.Name;

    ASSERT_TRUE(testenv::setAcl(home, QString::fromLatin1(n.NarrowedAcl)));
    TDiary note;
    note.TheDate = 45000;
    note.Content = QStringLiteral("a note after the right was taken");
    ASSERT_TRUE(note.Save());

    EXPECT_EQ(testenv::memberOpensForWriting(*member, dir, shadow), 0) << n.Name << ": the shadow copy kept the member's write";
    EXPECT_EQ(testenv::memberOpensForWriting(*member, dir, settings), 0) << n.Name << ": the report settings kept the member's write";
    ::close(dir);
}

INSTANTIATE_TEST_SUITE_P(FamilyRows, RightTakenTest, ::testing::ValuesIn(Narrowings),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
} // namespace family_beside_files_test
} // namespace booktest
