// Another user in the folder of a book, before it is opened: what SQLite keeps beside a database
// file under names of its own ("-journal", "-wal", "-shm") is put there first, as a link to a file
// of the user's elsewhere, a link that leads nowhere, a second name of a file of the user's, a file
// of the other user's (set-ID or open to all) or a pipe. Every open of a book file (the book's open
// and check, the companion's check, a backup's source, a restore's target, the shadow copy's source,
// the compaction) refuses the file and says which name beside it is not the user's, and nothing of
// the user's or of the other user's changes. A backup's target and a restore's source in such a
// folder open nothing there: the backup is carried in whole, the restore reads the source's bytes.
#include "BookFixture.h"
#include "ShadowCopy.h"

#include "ErrProcess.h"
#include "PlantedNames.h"

#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include <pwd.h>

namespace booktest {
namespace planted_beside_book_test {
namespace {

using testenv::Plant;

class PlantedBesideFixture : public BookFixture
{
public:
    void SetUp() override
    {
        BookFixture::SetUp();
        scene = std::make_unique<testenv::Scene>(folder.path());
        const QString own = folder.file(QStringLiteral("mine"));
        ASSERT_TRUE(QDir().mkpath(own));
        mine = testenv::copyTemplateBook(own, QStringLiteral("Home.ls4"));
        ASSERT_FALSE(mine.isEmpty());
    }
    void TearDown() override
    {
        ::chmod(QFile::encodeName(books).constData(), 0700);
        BookFixture::TearDown();
    }

    QString shown() const
    {
        QString all;
        for (const ShownBox &b : boxes)
            all += b.text + QLatin1Char('\n');
        return all + book->LastFileFailure();
    }

    std::unique_ptr<testenv::Scene> scene;
    testenv::ScopedUmask umask{077};
    QString other; // a second file the action reads or replaces (a backup, a book), made before
    QString mine;  // a book of the user's in a folder of the user's alone
};

struct Opener
{
    const char *Name;
    // The database file beside which the names are planted.
    std::function<QString(PlantedBesideFixture &)> File;
    // Runs the action; true when the program said it succeeded. Shown gets what the user is told.
    std::function<bool(PlantedBesideFixture &, QString &Shown)> Run;
    // In a folder open to all, nothing beside the file is opened at all: a backup is carried into it
    // as one whole file, a restore reads only the bytes of its source. The action goes on.
    bool OpensNothingThere = false;
};

QString backupOf(PlantedBesideFixture &f) { return f.books + QStringLiteral("/Home_2024-04-01.ls4k"); }
QString restoredBook(PlantedBesideFixture &f) { return f.books + QStringLiteral("/Restored.ls4"); }

bool fromBoxes(PlantedBesideFixture &f, QString &Shown, bool Said)
{
    Shown = f.shown();
    return Said;
}

const Opener Openers[] = {
    {"Open", [](PlantedBesideFixture &f) { return f.home; },
     [](PlantedBesideFixture &f, QString &s) { return fromBoxes(f, s, f.checkAndOpen(f.home) == 0); }},
    {"OpenWithoutCheck", [](PlantedBesideFixture &f) { return f.home; },
     [](PlantedBesideFixture &f, QString &s) { return fromBoxes(f, s, f.book->OpenBook(f.home, QString()) == 0); }},
    // The companion's look at its default book, before it opens it.
    {"CompanionCheck", [](PlantedBesideFixture &f) { return f.home; },
     [](PlantedBesideFixture &f, QString &s) {
         QString hash;
         return fromBoxes(f, s, f.book->CanOpenBookUnasked(f.home, hash) == BookCheck::Accepted);
     }},
    {"BackupSource", [](PlantedBesideFixture &f) { return f.home; },
     [](PlantedBesideFixture &f, QString &s) {
         return fromBoxes(f, s, f.book->BackupBook(f.home, f.books + QStringLiteral("/Home_2024-05-01.ls4k"), true));
     }},
    {"BackupTarget", backupOf,
     [](PlantedBesideFixture &f, QString &s) { return fromBoxes(f, s, f.book->BackupBook(f.mine, backupOf(f), true)); }, true},
    {"RestoreSource", backupOf,
     [](PlantedBesideFixture &f, QString &s) { return fromBoxes(f, s, f.book->RestoreBook(backupOf(f), f.mine)); }, true},
    {"RestoreTarget", restoredBook,
     [](PlantedBesideFixture &f, QString &s) { return fromBoxes(f, s, f.book->RestoreBook(backupOf(f), restoredBook(f))); }},
    // The copy begun after an open: the mark keeps why it was not begun, the log says it too.
    {"ShadowCopySource", [](PlantedBesideFixture &f) { return f.home; },
     [](PlantedBesideFixture &f, QString &s) {
         const QString shadow = f.shadowOf(f.home);
         const QString mark = shadow + QStringLiteral(".unchecked");
         TShadowCopy copy;
         const bool said = copy.Start(f.home, shadow, mark) && copy.Finish(false) == TShadowCopyState::Done;
         s = QString::fromUtf8(testenv::readAll(mark)) + f.logText();
         return said;
     }},
    {"Compaction", [](PlantedBesideFixture &f) { return f.home; },
     [](PlantedBesideFixture &f, QString &s) { return fromBoxes(f, s, f.book->CompactBook(f.home, QString())); }},
};

const char *const Suffixes[] = {"-wal", "-journal", "-shm"};

struct Case
{
    const Opener *Who;
    const char *Suffix;
    Plant What;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Opener &o : Openers)
        for (const char *suffix : Suffixes)
            for (Plant p : testenv::AllPlants)
                cases.push_back({&o, suffix, p});
    return cases;
}

class PlantedBesideBookTest : public PlantedBesideFixture, public ::testing::WithParamInterface<Case>
{
};

TEST_P(PlantedBesideBookTest, TheOpenRefusesAndSaysWhichFileIsNotTheUsers)
{
    const Case &c = GetParam();
    const std::string where = std::string(c.Who->Name) + " " + c.Suffix + " " + testenv::plantName(c.What);
    // The backup a restore reads, and the book it replaces, made by the program.
    ASSERT_TRUE(book->BackupBook(home, backupOf(*this), true));
    ASSERT_TRUE(book->CreateBook(restoredBook(*this)));
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(books, testenv::SharedFolder::OpenToAll));
    const QString file = c.Who->File(*this);
    const QString planted = file + QLatin1String(c.Suffix);
    const QByteArray before = fileHash(file);
    ASSERT_NO_FATAL_FAILURE(scene->plant(planted, c.What));
    boxes.clear();

    QString shown;
    bool said = false;
    try {
        said = c.Who->Run(*this, shown);
    } catch (const std::exception &e) {
        shown = book->FailureReason(e); // what the caller's box says under its message
    }
    book->CloseBook();

    scene->expectNothingReachedOthers(where);
    if (c.Who->OpensNothingThere) {
        EXPECT_TRUE(said) << where << ": " << shown.toStdString();
        testenv::Scene::expectUsersOwnFile(c.Who->Name == std::string("BackupTarget") ? file : mine,
                                           QByteArray("SQLite format 3", 16), where);
        return;
    }
    EXPECT_FALSE(said) << where << ": opened beside a file that is not the user's";
    EXPECT_TRUE(shown.contains(testenv::besideBookReason(planted, c.What))) << where << ": " << shown.toStdString();
    EXPECT_EQ(fileHash(file), before) << where;
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    std::string suffix = info.param.Suffix + 1; // without the dash
    return std::string(info.param.Who->Name) + "_" + suffix + "_" + testenv::plantName(info.param.What);
}

INSTANTIATE_TEST_SUITE_P(EveryOpen, PlantedBesideBookTest, ::testing::ValuesIn(allCases()), caseName);

// While the book is open, another user puts something under the name of its rollback journal. The
// close, which leaves WAL mode and so looks for a journal to play back, neither reads, applies nor
// removes it: the book is as it was, the name stands as it was put there, and the next open says why
// it refuses the book.
class PlantedWhileOpenTest : public PlantedBesideFixture, public ::testing::WithParamInterface<Plant>
{
};

TEST_P(PlantedWhileOpenTest, TheCloseLeavesAJournalPutBesideTheOpenBookAlone)
{
    const std::string where = testenv::plantName(GetParam());
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(books, testenv::SharedFolder::OpenToAll));
    const QString journal = home + QStringLiteral("-journal");
    ASSERT_NO_FATAL_FAILURE(scene->plant(journal, GetParam()));
    struct stat planted {};
    ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &planted), 0);

    book->CloseBook();

    struct stat after {};
    EXPECT_EQ(::lstat(QFile::encodeName(journal).constData(), &after), 0) << where << ": the name was removed";
    EXPECT_EQ(after.st_ino, planted.st_ino) << where;
    scene->expectNothingReachedOthers(where);
    boxes.clear();
    EXPECT_NE(checkAndOpen(home), 0) << where;
    EXPECT_TRUE(shown().contains(testenv::besideBookReason(journal, GetParam()))) << where << ": " << shown().toStdString();
}

INSTANTIATE_TEST_SUITE_P(WhileOpen, PlantedWhileOpenTest, ::testing::ValuesIn(testenv::AllPlants),
                         [](const ::testing::TestParamInfo<Plant> &info) { return std::string(testenv::plantName(info.param)); });

// The program's own files beside a book it has open are the user's: the book opens, is backed up and
// copied for its shadow while its log is there, and opens again after it is closed.
TEST_F(PlantedBesideFixture, TheUsersOwnFilesBesideTheBookAreNoReasonToRefuse)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("-wal")));
    EXPECT_TRUE(book->BackupBook(home, backupOf(*this), true)) << shown().toStdString();
    const QString shadow = shadowOf(home);
    EXPECT_EQ(TShadowCopy::Make(home, shadow, shadow + QStringLiteral(".unchecked")), TShadowCopyState::Done);
    book->CloseBook();
    EXPECT_EQ(checkAndOpen(home), 0) << shown().toStdString();
}

// A family's book: the file beside the book that a killed program of another member left is that
// member's. Whoever may write the book already (its owner, a member of its group when the group may
// write it) gains nothing through a file beside it: the book opens. Anyone else's file is refused,
// and the refusal names its owner.
enum class BesideOwner { Own, BooksOwner, MemberWhileTheGroupMayWrite, MemberWhileTheGroupMayNotWrite, Stranger };

struct OwnerCase
{
    BesideOwner Owner;
    const char *Suffix;
};

const char *ownerName(BesideOwner o)
{
    switch (o) {
    case BesideOwner::Own: return "Own";
    case BesideOwner::BooksOwner: return "BooksOwner";
    case BesideOwner::MemberWhileTheGroupMayWrite: return "MemberWhileTheGroupMayWrite";
    case BesideOwner::MemberWhileTheGroupMayNotWrite: return "MemberWhileTheGroupMayNotWrite";
    case BesideOwner::Stranger: return "Stranger";
    }
    return "";
}

// An account of the system other than the user, with its primary group (the family's group here).
struct Account
{
    uid_t Uid = 0;
    gid_t Gid = 0;
    QString Name;
};

std::optional<Account> familyMember()
{
    std::optional<Account> found;
    ::setpwent();
    while (const struct passwd *pw = ::getpwent()) {
        if (pw->pw_uid != 0 && pw->pw_gid != 0 && pw->pw_uid != testenv::OtherUser && pw->pw_gid != testenv::OtherGroup) {
            found = Account{pw->pw_uid, pw->pw_gid, QString::fromLocal8Bit(pw->pw_name)};
            break;
        }
    }
    ::endpwent();
    return found;
}

class BesideOwnerTest : public PlantedBesideFixture, public ::testing::WithParamInterface<OwnerCase>
{
};

TEST_P(BesideOwnerTest, AFileOfWhoeverMayWriteTheBookIsTakenAnyOtherIsRefusedByItsOwner)
{
    const OwnerCase &c = GetParam();
    const std::string where = std::string(ownerName(c.Owner)) + " " + c.Suffix;
    const std::optional<Account> member = familyMember();
    if (!member)
        GTEST_SKIP() << "no account of the system to play the family's other member";
    constexpr uid_t stranger = testenv::OtherUser + 1; // an account of no group of the family's
    const bool groupMayWrite = c.Owner != BesideOwner::MemberWhileTheGroupMayNotWrite;
    // The book of another member of the family, in the family's folder.
    const QByteArray bookFile = QFile::encodeName(home);
    ASSERT_EQ(::chown(bookFile.constData(), testenv::OtherUser, member->Gid), 0);
    ASSERT_EQ(::chmod(bookFile.constData(), groupMayWrite ? 0660 : 0640), 0);
    ASSERT_EQ(::chown(QFile::encodeName(books).constData(), 0, member->Gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(books).constData(), 02770), 0);
    uid_t owner = ::geteuid();
    switch (c.Owner) {
    case BesideOwner::Own: break;
    case BesideOwner::BooksOwner: owner = testenv::OtherUser; break;
    case BesideOwner::MemberWhileTheGroupMayWrite:
    case BesideOwner::MemberWhileTheGroupMayNotWrite: owner = member->Uid; break;
    case BesideOwner::Stranger: owner = stranger; break;
    }
    // What a killed program left: an empty log, as SQLite makes one.
    const QString beside = home + QLatin1String(c.Suffix);
    testenv::writeAll(beside, QByteArray());
    ASSERT_EQ(::chown(QFile::encodeName(beside).constData(), owner, member->Gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(beside).constData(), 0660), 0);
    boxes.clear();

    const int opened = checkAndOpen(home);
    const bool taken = c.Owner != BesideOwner::MemberWhileTheGroupMayNotWrite && c.Owner != BesideOwner::Stranger;
    if (taken) {
        EXPECT_EQ(opened, 0) << where << ": " << shown().toStdString();
        EXPECT_TRUE(book->IsOpen()) << where;
    } else {
        const QString ownerText = owner == stranger ? QString::number(stranger) : member->Name;
        EXPECT_NE(opened, 0) << where;
        EXPECT_FALSE(book->IsOpen()) << where;
        EXPECT_TRUE(shown().contains(QStringLiteral("账簿旁的文件 %1 的属主 %2 不是当前用户，也不能写入这个账簿").arg(beside, ownerText)))
            << where << ": " << shown().toStdString();
    }
    book->CloseBook();
}

std::vector<OwnerCase> ownerCases()
{
    std::vector<OwnerCase> cases;
    for (BesideOwner o : {BesideOwner::Own, BesideOwner::BooksOwner, BesideOwner::MemberWhileTheGroupMayWrite,
                          BesideOwner::MemberWhileTheGroupMayNotWrite, BesideOwner::Stranger})
        for (const char *suffix : Suffixes)
            cases.push_back({o, suffix});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FamilyBook, BesideOwnerTest, ::testing::ValuesIn(ownerCases()),
                         [](const ::testing::TestParamInfo<OwnerCase> &info) {
                             return std::string(ownerName(info.param.Owner)) + "_" + (info.param.Suffix + 1);
                         });

} // namespace
} // namespace planted_beside_book_test
} // namespace booktest
