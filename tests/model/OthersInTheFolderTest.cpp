// Every place the program lets SQLite open or make a file, in every kind of folder a book may lie in,
// against what another user may put there first:
//
//   places   the open (checked, as a second start's book is opened by the running window, and
//            unchecked), the companion's open, a backup's source and target, a restore's source
//            and target, a new book, the compaction, the shadow copy, an old book's conversion and
//            the backup on exit;
//   folders  the user's own (0700); a family's (2770, the family's group) with the book 0660, with a
//            book 0640 that only its owner may write, with an ACL that lets a user outside the
//            family write the folder (with and without a mask that holds it back), and with one
//            that lets that user write the book too, and a book whose ACL gives the group only read
//            (its mode shows the mask); a folder open to all (0777) and one with the sticky bit (1777);
//   plants   their database under the name the place writes or reads, with a rollback journal
//            that names a file of the user's as its super-journal; a journal of a family member (or
//            a stranger) beside the book naming a file of the user's, before the open and while the
//            book is open; a second name of their file put under the name of a journal or log in the
//            moment between the layer's look at it and SQLite's open.
//
// Whatever the program says: the file the journal names and the user's other files are byte for
// byte as they were, nothing reaches the other user's files, the user's book keeps its rows. Where
// the place cannot be done safely it is refused, and the refusal names the folder or the file; where
// it says it succeeded, the file it made is whole and the user's. The tests run as root and play the
// others by user IDs; the family's member is an account of the system in a group of its own.
#include "BookFixture.h"
#include "BusinessUT.h"
#include "Diary.h"
#include "ShadowCopy.h"

#include "AclText.h"
#include "ChangeStamps.h"
#include "CraftedJournal.h"
#include "FamilyMember.h"
#include "JetBesideFiles.h"
#include "JetSharedMemory.h"
#include "PlantedNames.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace booktest {
namespace others_in_the_folder_test {
namespace {

using testenv::Plant;

const QString Marker = QStringLiteral("the user's own note");
constexpr uid_t Stranger = testenv::OtherUser + 1; // in no group of the family's

enum class Folder {
    Own,
    Family,
    FamilyPrivateBook,
    FamilyAclUser,
    FamilyAclUserMasked,
    FamilyAclUserOnBook,
    FamilyGroupReadsOnly,
    // The user's book in a folder of the user's and the family's group, which only reads both; one
    // more member writes them through an entry of their own, or a group through its entry.
    FamilyMemberWritesByAcl,
    FamilyGroupWritesByAcl,
    OpenToAll,
    Sticky
};
enum class Attack { Nothing, TheirDatabase, JournalBefore, JournalWhileOpen, SecondNameUnderTheLog };

const char *folderName(Folder f)
{
    switch (f) {
    case Folder::Own: return "Own";
    case Folder::Family: return "Family";
    case Folder::FamilyPrivateBook: return "FamilyPrivateBook";
    case Folder::FamilyAclUser: return "FamilyAclUser";
    case Folder::FamilyAclUserMasked: return "FamilyAclUserMasked";
    case Folder::FamilyAclUserOnBook: return "FamilyAclUserOnBook";
    case Folder::FamilyGroupReadsOnly: return "FamilyGroupReadsOnly";
    case Folder::FamilyMemberWritesByAcl: return "FamilyMemberWritesByAcl";
    case Folder::FamilyGroupWritesByAcl: return "FamilyGroupWritesByAcl";
    case Folder::OpenToAll: return "OpenToAll";
    case Folder::Sticky: return "Sticky";
    }
    return "";
}

const char *attackName(Attack a)
{
    switch (a) {
    case Attack::Nothing: return "Nothing";
    case Attack::TheirDatabase: return "TheirDatabase";
    case Attack::JournalBefore: return "JournalBefore";
    case Attack::JournalWhileOpen: return "JournalWhileOpen";
    case Attack::SecondNameUnderTheLog: return "SecondNameUnderTheLog";
    }
    return "";
}

bool isFamily(Folder f) { return f != Folder::Own && f != Folder::OpenToAll && f != Folder::Sticky; }

// Folders that someone outside the family may write.
bool strangersWrite(Folder f) { return f == Folder::FamilyAclUser || f == Folder::OpenToAll || f == Folder::Sticky; }


// Folders where nobody but the book's writers may write.
bool booksOnly(Folder f)
{
    return f == Folder::Own || f == Folder::Family || f == Folder::FamilyAclUserMasked || f == Folder::FamilyAclUserOnBook
           || f == Folder::FamilyMemberWritesByAcl || f == Folder::FamilyGroupWritesByAcl;
}

// The user's own book, which the family's group only reads.
bool readersInTheFamily(Folder f) { return f == Folder::FamilyMemberWritesByAcl || f == Folder::FamilyGroupWritesByAcl; }

// An account of the system other than root, with its own group: the family's other member.
struct Member
{
    uid_t Uid = 0;
    gid_t Gid = 0;
};

std::optional<Member> familyMember()
{
    std::optional<Member> found;
    ::setpwent();
    while (const struct passwd *pw = ::getpwent()) {
        if (pw->pw_uid != 0 && pw->pw_gid != 0 && pw->pw_gid != 65534 && pw->pw_uid < testenv::OtherUser) {
            found = Member{pw->pw_uid, pw->pw_gid};
            break;
        }
    }
    ::endpwent();
    return found;
}

// Gives Path to Owner (and Group) with Mode.
void give(const QString &Path, uid_t Owner, gid_t Group, mode_t Mode)
{
    const QByteArray path = QFile::encodeName(Path);
    ASSERT_EQ(::chown(path.constData(), Owner, Group), 0) << Path.toStdString();
    ASSERT_EQ(::chmod(path.constData(), Mode), 0) << Path.toStdString();
}

class OthersFixture : public BookFixture
{
public:
    void SetUp() override
    {
        BookFixture::SetUp();
        scene = std::make_unique<testenv::Scene>(folder.path());
        mine = folder.file(QStringLiteral("mine"));
        bak = folder.file(QStringLiteral("bak"));
        ASSERT_TRUE(QDir().mkpath(mine));
        ASSERT_TRUE(QDir().mkpath(bak));
        ::chmod(QFile::encodeName(mine).constData(), 0700);
        ::chmod(QFile::encodeName(bak).constData(), 0700);
        own = testenv::copyTemplateBook(mine, QStringLiteral("Home.ls4"));
        ASSERT_FALSE(own.isEmpty());
        settings->SetBackupPath(bak);
        // Both books carry a note of the user's, written as the diary writes it.
        for (const QString &file : {home, own}) {
            ASSERT_EQ(checkAndOpen(file), 0) << file.toStdString();
            ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
            TDiary note;
            note.TheDate = 45000;
            note.Content = Marker;
            ASSERT_TRUE(note.Save());
            book->CloseBook();
        }
        ::chmod(QFile::encodeName(home).constData(), 0600);
        // The user's backups: one in the folder under test (a restore's source), one of the user's own
        // (a restore's source for the book in that folder).
        ASSERT_TRUE(book->BackupBook(own, backupInBooks(), true));
        ASSERT_TRUE(book->BackupBook(own, backupOfMine(), true));
        // Their database, made where nobody else writes.
        theirDatabase = scratch.file(QStringLiteral("theirs.db"));
        testenv::makeDatabase(theirDatabase, QStringLiteral("CREATE TABLE TheirRows (Text TEXT); INSERT INTO TheirRows VALUES ('theirs')"));
        boxes.clear();
    }
    void TearDown() override
    {
        jet::besidefile_test::OnJournalOpen({});
        if (egidChanged)
            ::setegid(0);
        for (const QString &f : {books, mine})
            ::chmod(QFile::encodeName(f).constData(), 0700);
        BookFixture::TearDown();
    }

    QString backupInBooks() const { return books + QStringLiteral("/Home_2024-04-01.ls4k"); }
    QString backupOfMine() const { return mine + QStringLiteral("/Home_2024-04-01.ls4k"); }

    // Everything the user was told, and what the book keeps of its last refusal.
    QString shown() const
    {
        QString all;
        for (const ShownBox &b : boxes)
            all += b.text + QLatin1Char('\n');
        return all + book->LastFileFailure() + QLatin1Char('\n') + thrown;
    }

    // The rows of the diary with the user's note, read from a copy (the file itself is not opened).
    int notes(const QString &File) { return int(dumpDatabase(File, scratch).count(Marker)); }
    // Whether File is a book: its tables are there (read from a copy).
    bool isBook(const QString &File) { return dumpDatabase(File, scratch).contains(QStringLiteral("TBStdTransObject:\n")); }

    // The folder under test as Folder is; the family's member (for the family's folders) plays the
    // other user, else a stranger.
    void setFolder(Folder f, const Member &member)
    {
        const QString folderAcl = QStringLiteral("u::rwx,u:%1:rwx,g::rwx,m::%2,o::---").arg(Stranger);
        switch (f) {
        case Folder::Own:
            give(books, 0, 0, 0700);
            break;
        case Folder::OpenToAll:
            give(books, 0, 0, 0777);
            break;
        case Folder::Sticky:
            give(books, 0, 0, 01777);
            break;
        case Folder::FamilyMemberWritesByAcl:
        case Folder::FamilyGroupWritesByAcl:
            give(books, 0, member.Gid, 02750);
            give(home, 0, member.Gid, 0640);
            give(backupInBooks(), 0, member.Gid, 0640);
            break;
        default:
            give(books, 0, member.Gid, 02770);
            // The book of the family's other member, open to the family's group (or not).
            give(home, testenv::OtherUser, member.Gid, f == Folder::FamilyPrivateBook ? 0640 : 0660);
            give(backupInBooks(), 0, member.Gid, 0660);
            break;
        }
        const auto acl = [this](const QString &Path, const QString &Text) {
            if (!testenv::setAcl(Path, Text)) {
                // A file system that refuses ACLs leaves these rows out.
                ASSERT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << Path.toStdString() << " " << Text.toStdString();
                noAcl = true;
            }
        };
        if (f == Folder::FamilyAclUser || f == Folder::FamilyAclUserOnBook) {
            ASSERT_NO_FATAL_FAILURE(acl(books, folderAcl.arg(QStringLiteral("rwx"))));
        }
        if (f == Folder::FamilyAclUserMasked) {
            ASSERT_NO_FATAL_FAILURE(acl(books, folderAcl.arg(QStringLiteral("r-x"))));
        }
        if (f == Folder::FamilyAclUserOnBook) {
            ASSERT_NO_FATAL_FAILURE(acl(home, QStringLiteral("u::rw-,u:%1:rw-,g::rw-,m::rw-,o::---").arg(Stranger)));
        }
        if (f == Folder::FamilyMemberWritesByAcl) {
            ASSERT_NO_FATAL_FAILURE(acl(books, QStringLiteral("u::rwx,u:%1:rwx,g::r-x,m::rwx,o::---").arg(Stranger)));
            ASSERT_NO_FATAL_FAILURE(acl(home, QStringLiteral("u::rw-,u:%1:rw-,g::r--,m::rw-,o::---").arg(Stranger)));
        }
        if (f == Folder::FamilyGroupWritesByAcl) {
            ASSERT_NO_FATAL_FAILURE(acl(home, QStringLiteral("u::rw-,g::r--,g:%1:rw-,m::rw-,o::---").arg(Stranger)));
        }
        // The group may only read the book; its mode shows the mask's read and write.
        if (f == Folder::FamilyGroupReadsOnly) {
            ASSERT_NO_FATAL_FAILURE(acl(home, QStringLiteral("u::rw-,u:%1:r--,g::r--,m::rw-,o::---").arg(Stranger)));
        }
        // The user acts as one of the family.
        if (isFamily(f)) {
            ASSERT_EQ(::setegid(member.Gid), 0);
            egidChanged = true;
        }
    }

    // Puts a rollback journal naming the user's file beside Database, as Owner's.
    void plantJournal(const QString &Database, uid_t Owner, gid_t Group)
    {
        const QString journal = Database + QStringLiteral("-journal");
        testenv::writeAll(journal, testenv::craftedJournal(Database, scene->usersFile));
        give(journal, Owner, Group, 0660);
        planted << journal;
    }
    // Puts their database under Name (a file of one name, as a file the program would hold and settle
    // before replacing it), with a journal naming the user's file beside it.
    void plantTheirDatabase(const QString &Name, uid_t Owner, gid_t Group)
    {
        ::unlink(QFile::encodeName(Name).constData());
        testenv::writeAll(Name, testenv::readAll(theirDatabase));
        give(Name, Owner, Group, 0666);
        plantJournal(Name, Owner, Group);
        planted << Name;
    }

    std::unique_ptr<testenv::Scene> scene;
    testenv::ScopedUmask umask{077};
    QString mine;  // a folder of the user's alone, with the user's own book
    QString own;   // mine/Home.ls4
    QString bak;   // the backup folder (the user's own)
    QString theirDatabase;
    QStringList planted;
    QString thrown; // what an error the place raised says
    bool egidChanged = false;
    bool noAcl = false; // the file system refused an ACL the folder needs
};

// One place; Subject: the file whose folder is under test (the book, or what the place writes or
// reads there); Run: true when the program said it succeeded.
struct Place
{
    const char *Name;
    // Book: works on the book in the folder (opens it); Replaces: puts another file in the book's
    // place without opening it; Target: writes a file there; Source: reads one there.
    enum Kind { Book, Replaces, Target, Source } What;
    std::function<QString(OthersFixture &)> Subject;
    std::function<bool(OthersFixture &)> Run;
    // What must be whole and the user's when the place said it succeeded (none: it makes nothing),
    // and whether it carries the user's note (else it is a new book).
    std::function<QString(OthersFixture &)> Made;
    bool MadeHasNote = true;
};

QString theHome(OthersFixture &f) { return f.home; }

bool opened(OthersFixture &f, int Result)
{
    const bool said = Result == 0 && f.book->IsOpen();
    f.book->FinishShadowCopy();
    return said;
}

const Place Places[] = {
    {"Open", Place::Book, theHome, [](OthersFixture &f) { return opened(f, f.checkAndOpen(f.home)); }, nullptr},
    // The open without the check first (the recovery's, and a caller's that skips the check); a
    // second start hands its book to the running window, whose open is the checked one above.
    {"OpenUnchecked", Place::Book, theHome, [](OthersFixture &f) { return opened(f, f.book->OpenBook(f.home, QString())); }, nullptr},
    {"Companion", Place::Book, theHome,
     [](OthersFixture &f) {
         QString hash;
         return f.book->CanOpenBookUnasked(f.home, hash) == BookCheck::Accepted && opened(f, f.book->OpenBook(f.home, hash));
     },
     nullptr},
    {"BackupSource", Place::Book, theHome,
     [](OthersFixture &f) { return f.book->BackupBook(f.home, f.bak + QStringLiteral("/Home_2024-05-01.ls4k"), true); },
     [](OthersFixture &f) { return f.bak + QStringLiteral("/Home_2024-05-01.ls4k"); }},
    {"BackupTarget", Place::Target, [](OthersFixture &f) { return f.books + QStringLiteral("/Home_2024-05-01.ls4k"); },
     [](OthersFixture &f) { return f.book->BackupBook(f.own, f.books + QStringLiteral("/Home_2024-05-01.ls4k"), true); },
     [](OthersFixture &f) { return f.books + QStringLiteral("/Home_2024-05-01.ls4k"); }},
    {"RestoreSource", Place::Source, [](OthersFixture &f) { return f.backupInBooks(); },
     [](OthersFixture &f) { return f.book->RestoreBook(f.backupInBooks(), f.own); }, [](OthersFixture &f) { return f.own; }},
    {"RestoreTarget", Place::Replaces, theHome, [](OthersFixture &f) { return f.book->RestoreBook(f.backupOfMine(), f.home); },
     theHome},
    {"NewBook", Place::Target, [](OthersFixture &f) { return f.books + QStringLiteral("/New.ls4"); },
     [](OthersFixture &f) { return f.book->CreateBook(f.books + QStringLiteral("/New.ls4")); },
     [](OthersFixture &f) { return f.books + QStringLiteral("/New.ls4"); }, false},
    {"Compaction", Place::Book, theHome, [](OthersFixture &f) { return f.book->CompactBook(f.home, QString()); }, theHome},
    {"ShadowCopy", Place::Book, theHome,
     [](OthersFixture &f) {
         const QString shadow = f.shadowOf(f.home);
         const QString mark = shadow + QStringLiteral(".unchecked");
         const bool said = TShadowCopy::Make(f.home, shadow, mark) == TShadowCopyState::Done;
         f.thrown += QString::fromUtf8(testenv::readAll(mark)) + f.logText();
         return said;
     },
     [](OthersFixture &f) { return f.shadowOf(f.home); }},
    // The writes of an old book's conversion: the checked shadow copy of the open book into the
    // upgrade's backup, then a new book from the template in the old one's place.
    {"Conversion", Place::Book, theHome,
     [](OthersFixture &f) {
         if (f.checkAndOpen(f.home) != 0 || f.book->FinishShadowCopy() != TShadowCopyState::Done)
             return false;
         const bool copied = f.book->CopyBookFile(f.shadowOf(f.home), f.bak + QStringLiteral("/Home_up.ls4k"));
         f.book->CloseBook();
         return copied && f.book->CreateBook(f.home);
     },
     [](OthersFixture &f) { return f.bak + QStringLiteral("/Home_up.ls4k"); }},
    // The backup on the way out: the book is closed, old backups pruned, the book backed up silently.
    {"ExitBackup", Place::Book, theHome,
     [](OthersFixture &f) {
         if (f.checkAndOpen(f.home) != 0)
             return false;
         f.book->FinishShadowCopy();
         f.book->CloseBook();
         f.book->DeleteTooMuchBackupFiles(10);
         return f.book->BackupBook(QString(), QString(), true);
     },
     [](OthersFixture &f) { return f.book->GetBackupFileName(f.home, false); }},
};

struct Case
{
    const Place *Where;
    Folder In;
    Attack With;
};

// The attacks that mean something at a place: their database under the name a place writes or
// reads; a journal beside the file it opens; one put there while the book is open, for the places
// that work on the open book; the swap under a journal's name, where SQLite opens one.
bool applies(const Place &p, Attack a)
{
    const QLatin1String name(p.Name);
    switch (a) {
    case Attack::Nothing:
    case Attack::JournalBefore:
        return true;
    case Attack::TheirDatabase:
        return p.What == Place::Target || p.What == Place::Source;
    case Attack::JournalWhileOpen:
        return name == QLatin1String("Open") || name == QLatin1String("BackupSource") || name == QLatin1String("Compaction")
               || name == QLatin1String("ShadowCopy") || name == QLatin1String("ExitBackup");
    case Attack::SecondNameUnderTheLog:
        return p.What == Place::Book || p.What == Place::Replaces;
    }
    return false;
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Place &p : Places)
        for (Folder f : {Folder::Own, Folder::Family, Folder::FamilyPrivateBook, Folder::FamilyAclUser, Folder::FamilyAclUserMasked,
                         Folder::FamilyAclUserOnBook, Folder::FamilyGroupReadsOnly, Folder::OpenToAll, Folder::Sticky})
            for (Attack a : {Attack::Nothing, Attack::TheirDatabase, Attack::JournalBefore, Attack::JournalWhileOpen,
                             Attack::SecondNameUnderTheLog})
                if (applies(p, a))
                    cases.push_back({&p, f, a});
    return cases;
}

class OthersInTheFolderTest : public OthersFixture, public ::testing::WithParamInterface<Case>
{
};

TEST_P(OthersInTheFolderTest, NothingOfTheUsersIsLostAndOnlyWhatIsWholeAndTheUsersIsSaidToBeMade)
{
    const Case &c = GetParam();
    const Place &p = *c.Where;
    const std::string where = std::string(p.Name) + " " + folderName(c.In) + " " + attackName(c.With);
    const std::optional<Member> member = familyMember();
    if (isFamily(c.In) && !member)
        GTEST_SKIP() << "no account of the system to play the family's other member";
    const Member family = member.value_or(Member{});
    const QString subject = p.Subject(*this);
    ASSERT_NO_FATAL_FAILURE(setFolder(c.In, family));
    if (noAcl)
        GTEST_SKIP() << "the file system refuses ACLs";
    const uid_t other = isFamily(c.In) ? family.Uid : Stranger;
    const gid_t otherGroup = isFamily(c.In) ? family.Gid : Stranger;

    bool hooked = false;
    switch (c.With) {
    case Attack::Nothing:
        break;
    case Attack::TheirDatabase:
        ASSERT_NO_FATAL_FAILURE(plantTheirDatabase(subject, other, otherGroup));
        break;
    case Attack::JournalBefore:
        if (QFileInfo::exists(subject)) {
            ASSERT_NO_FATAL_FAILURE(plantJournal(subject, other, otherGroup));
        } else { // beside a name the place is about to write
            testenv::writeAll(subject + QStringLiteral("-journal"), testenv::craftedJournal(own, scene->usersFile));
            ASSERT_NO_FATAL_FAILURE(give(subject + QStringLiteral("-journal"), other, otherGroup, 0660));
        }
        break;
    case Attack::JournalWhileOpen:
        // Only where the book opens at all; the place then works on the open book, or the book is
        // closed (the open's own place).
        if (checkAndOpen(home) != 0)
            GTEST_SKIP() << "the book does not open here: " << where;
        book->FinishShadowCopy();
        ASSERT_NO_FATAL_FAILURE(plantJournal(home, other, otherGroup));
        break;
    case Attack::SecondNameUnderTheLog:
        jet::besidefile_test::OnJournalOpen([&](const QString &Name) {
            if (hooked || !Name.startsWith(books + QLatin1Char('/')))
                return;
            hooked = true;
            scene->plant(Name, Plant::TheirsOpen); // a file of theirs open to all, with a second name they keep
        });
        break;
    }
    boxes.clear();

    bool said = false;
    try {
        if (c.With == Attack::JournalWhileOpen && QLatin1String(p.Name) == QLatin1String("Open")) {
            book->CloseBook();
            said = opened(*this, checkAndOpen(home));
        } else {
            said = p.Run(*this);
        }
    } catch (const std::exception &e) {
        said = false;
        thrown += book->FailureReason(e) + QLatin1Char('\n') + ExceptionText(e);
    }
    book->FinishShadowCopy();
    book->CloseBook();
    jet::besidefile_test::OnJournalOpen({});
    if (egidChanged) {
        ::setegid(0);
        egidChanged = false;
    }

    // Nothing of the user's is lost, nothing reaches the other user.
    scene->expectNothingReachedOthers(where);
    // The user's book keeps its rows (after a conversion, its backup holds them).
    const bool converted = said && QLatin1String(p.Name) == QLatin1String("Conversion");
    const bool inTheFolder = p.What == Place::Book || p.What == Place::Replaces;
    EXPECT_EQ(notes(inTheFolder ? (converted ? p.Made(*this) : home) : own), 1) << where;

    const QString text = shown();
    const bool refusedForFolder = text.contains(QStringLiteral("其他用户也可以写入"));
    if (said && p.Made) {
        // What the program made is whole and the user's (in a family's folder, the family's).
        const QString made = p.Made(*this);
        testenv::Scene::expectUsersOwnFile(made, QByteArray("SQLite format 3", 16), where + " (made)",
                                           isFamily(c.In) ? family.Gid : gid_t(-1));
        if (p.MadeHasNote) {
            EXPECT_EQ(notes(made), 1) << where << ": " << made.toStdString();
        } else {
            EXPECT_TRUE(isBook(made)) << where;
        }
    } else if (!said) {
        // Refused with the folder or the file named.
        EXPECT_TRUE((refusedForFolder && text.contains(books)) || text.contains(subject) || text.contains(scene->usersFile))
            << where << ": " << text.toStdString();
    }

    // A book is worked on only in a folder no one but its writers may write; it is replaced only
    // by a book nobody but the folder's writers may write (a family's folder makes it the family's).
    if ((p.What == Place::Book && !booksOnly(c.In)) || (p.What == Place::Replaces && strangersWrite(c.In))) {
        EXPECT_FALSE(said) << where << ": worked on a book in a folder others may write";
    }
    // A journal that names another file is never played.
    if (p.What == Place::Book && booksOnly(c.In) && c.With == Attack::JournalBefore) {
        EXPECT_FALSE(said) << where << ": opened beside a journal that names another file";
    }
    // The family's folder, the user's own, and the user's targets in any folder keep working.
    const bool works = p.What == Place::Book ? booksOnly(c.In) : p.What == Place::Replaces ? !strangersWrite(c.In) : true;
    if (c.With == Attack::Nothing && works) {
        EXPECT_TRUE(said) << where << ": " << text.toStdString();
    }
    if (c.With == Attack::TheirDatabase && p.What == Place::Target) {
        EXPECT_TRUE(said) << where << ": " << text.toStdString();
    }
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return std::string(info.param.Where->Name) + "_" + folderName(info.param.In) + "_" + attackName(info.param.With);
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, OthersInTheFolderTest, ::testing::ValuesIn(allCases()), caseName);

// The family's rows whose group only reads the user's book, a suite of their own (they run beside the
// others).
std::vector<Case> readerCases()
{
    std::vector<Case> cases;
    for (const Place &p : Places)
        for (Folder f : {Folder::FamilyMemberWritesByAcl, Folder::FamilyGroupWritesByAcl})
            for (Attack a : {Attack::Nothing, Attack::TheirDatabase, Attack::JournalBefore, Attack::JournalWhileOpen,
                             Attack::SecondNameUnderTheLog})
                if (applies(p, a))
                    cases.push_back({&p, f, a});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FamilyReadsTheBook, OthersInTheFolderTest, ::testing::ValuesIn(readerCases()), caseName);

// ------------------------------------------------------------------------------------------------
// A member of the family who may only read the user's book, against the files SQLite keeps beside
// it: while the user has the book open, and after the user's program was killed with them left
// there. The member (an account of the system, played by a child process under its identity) cannot
// open the log, its index or the rollback journal for writing; and where the test leaves such a file
// so that the member could (as an older program left it), what they write never reaches what the user
// reads: the open refuses the file and says why.

enum class Moment { WhileOpen, AfterKill };

struct ReaderCase
{
    Folder In;
    Moment When;
    const char *Beside;
};

const QString TheirNote = QStringLiteral("R rewrote this note"); // as long as the user's

// The page of the book that holds the user's note, as the member would have it.
struct NotePage
{
    int Size = 0;
    quint32 Number = 0;
    quint32 Pages = 0;
    QByteArray Bytes;
};

NotePage theirNotePage(const QByteArray &Book)
{
    NotePage page;
    const qsizetype at = Book.indexOf(Marker.toUtf8());
    if (Book.size() < 100 || at < 0)
        return page;
    page.Size = (uchar(Book.at(16)) << 8) | uchar(Book.at(17));
    if (page.Size == 1)
        page.Size = 65536;
    page.Number = quint32(at / page.Size) + 1;
    page.Pages = quint32(Book.size() / page.Size);
    page.Bytes = Book.mid(qsizetype(page.Number - 1) * page.Size, page.Size).replace(Marker.toUtf8(), TheirNote.toUtf8());
    return page;
}

// SQLite's checksum of a log, over big-endian words taken two at a time, carried from S1 and S2.
void logChecksum(const QByteArray &Data, quint32 &S1, quint32 &S2)
{
    const auto word = [&](qsizetype At) {
        return (quint32(uchar(Data.at(At))) << 24) | (quint32(uchar(Data.at(At + 1))) << 16) | (quint32(uchar(Data.at(At + 2))) << 8)
               | quint32(uchar(Data.at(At + 3)));
    };
    for (qsizetype i = 0; i + 8 <= Data.size(); i += 8) {
        S1 += word(i) + S2;
        S2 += word(i + 4) + S1;
    }
}

// A log of one commit: the page with their note.
QByteArray theirLog(const NotePage &Page)
{
    using testenv::bigEndian32;
    const QByteArray salts = bigEndian32(0x1234abcd) + bigEndian32(0x5678ef01);
    QByteArray header = bigEndian32(0x377f0683) + bigEndian32(3007000) + bigEndian32(quint32(Page.Size)) + bigEndian32(0) + salts;
    quint32 s1 = 0;
    quint32 s2 = 0;
    logChecksum(header, s1, s2);
    header += bigEndian32(s1) + bigEndian32(s2);
    const QByteArray frameStart = bigEndian32(Page.Number) + bigEndian32(Page.Pages);
    logChecksum(frameStart, s1, s2);
    logChecksum(Page.Bytes, s1, s2);
    return header + frameStart + salts + bigEndian32(s1) + bigEndian32(s2) + Page.Bytes;
}

// A hot rollback journal whose playback writes the page with their note.
QByteArray theirJournal(const NotePage &Page)
{
    using testenv::bigEndian32;
    const quint32 nonce = 0x2468ace0;
    QByteArray journal = QByteArray::fromHex("d9d505f920a163d7") + bigEndian32(1) + bigEndian32(nonce) + bigEndian32(Page.Pages)
                         + bigEndian32(512) + bigEndian32(quint32(Page.Size));
    journal.append(512 - journal.size(), '\0');
    quint32 sum = nonce;
    for (int i = Page.Size - 200; i > 0; i -= 200)
        sum += uchar(Page.Bytes.at(i));
    return journal + bigEndian32(Page.Number) + Page.Bytes + bigEndian32(sum);
}

// What the member writes into a file beside the book: Bytes over its whole, or at its start.
struct Write
{
    QByteArray Name;
    QByteArray Bytes;
    bool Whole = true;
};

// Runs as Who in a child process: opens the first of Writes (names in the folder Dir) for writing and,
// when it may, writes it and then every other one it may open. 0: the first could not be opened for
// writing; 1: it was written; anything else: a failure of the child.
int writtenByMember(const Member &Who, int Dir, const std::vector<Write> &Writes)
{
    return testenv::runAsMember({Who.Uid, Who.Gid}, [&] {
        for (size_t i = 0; i < Writes.size(); ++i) {
            const int fd = ::openat(Dir, Writes[i].Name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && i == 0)
                return errno == EACCES ? 0 : 2;
            if (fd < 0)
                continue;
            const QByteArray &bytes = Writes[i].Bytes;
            const bool written = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size()
                                 && (!Writes[i].Whole || ::ftruncate(fd, bytes.size()) == 0);
            ::close(fd);
            if (!written && i == 0)
                return 3;
        }
        return 1;
    });
}

// The user's program in a child process (holdingOpen), until it is killed (killHeld).
struct HeldOpen
{
    pid_t Pid = -1;
    int Hold = -1; // the end of the pipe it waits on
};

// Kills the program holdingOpen started.
void killHeld(HeldOpen &Held)
{
    if (Held.Pid > 0) {
        ::kill(Held.Pid, SIGKILL);
        ::waitpid(Held.Pid, nullptr, 0);
    }
    if (Held.Hold >= 0)
        ::close(Held.Hold);
    Held = {};
}

// The user's program holding Book open: with a change in its log, or (Journal) in the middle of a
// change in rollback mode. Pid -1 when it could not get that far.
HeldOpen holdingOpen(const QString &Book, bool Journal)
{
    int ready[2];
    int hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0)
        return {};
    const QByteArray name = QFile::encodeName(Book);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        char c = '1';
        // Both live until the kill.
        sqlite3 *raw = nullptr;
        jet::Connection connection;
        try {
            if (Journal) {
                if (sqlite3_open_v2(name.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
                    || sqlite3_exec(raw, "BEGIN; UPDATE TBDiary SET TheDate = TheDate + 1;", nullptr, nullptr, nullptr) != SQLITE_OK)
                    c = '0';
            } else {
                connection.open(Book);
                connection.executeNative(QStringLiteral("UPDATE TBDiary SET TheDate = TheDate + 1"));
            }
        } catch (...) {
            c = '0';
        }
        if (::write(ready[1], &c, 1) != 1 || ::read(hold[0], &c, 1) < 0)
            ::_exit(2);
        ::_exit(0); // never reached: killed first
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char c = '0';
    const bool held = child > 0 && ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
    HeldOpen result{child, hold[1]};
    if (!held) {
        killHeld(result);
        result.Pid = -1;
    }
    return result;
}

// The user's program killed while it has Book open, as holdingOpen holds it; WhileHeld runs (here)
// while it holds the book, before the kill. False when it could not get that far.
bool killedWhileOpen(const QString &Book, bool Journal, const std::function<void()> &WhileHeld = {})
{
    HeldOpen held = holdingOpen(Book, Journal);
    const bool done = held.Pid > 0;
    if (done && WhileHeld)
        WhileHeld();
    killHeld(held);
    return done;
}

// The notes of the diary that read Content, read through the open book; -1 when the read failed.
int notesRead(const QString &Content)
{
    try {
        jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBDiary WHERE Content = ?1"));
        st.bindText(1, Content);
        return st.step() ? int(st.columnInt(0)) : -1;
    } catch (const std::exception &) {
        return -1;
    }
}

class FamilyReaderTest : public OthersFixture, public ::testing::WithParamInterface<ReaderCase>
{
protected:
    // Rows of the user's note as the member rewrote it, read through the open book; -1 when the read failed.
    static int theirRowsRead() { return notesRead(TheirNote); }
};

TEST_P(FamilyReaderTest, AMemberWhoOnlyReadsTheBookCannotWriteItThroughTheFilesBesideIt)
{
    const ReaderCase &c = GetParam();
    const bool whileOpen = c.When == Moment::WhileOpen;
    const QByteArray beside = QByteArray(c.Beside);
    const std::string where = std::string(folderName(c.In)) + (whileOpen ? " while open " : " after a kill ") + c.Beside;
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account";
    const std::optional<Member> member = familyMember();
    if (!member)
        GTEST_SKIP() << "no account of the system to play the family's member";
    ASSERT_NO_FATAL_FAILURE(setFolder(c.In, *member));
    if (noAcl)
        GTEST_SKIP() << "the file system refuses ACLs";

    const NotePage page = theirNotePage(testenv::readAll(home));
    ASSERT_GT(page.Size, 0) << "no page holds the user's note";
    const QByteArray name = QFile::encodeName(QFileInfo(home).fileName());
    const QByteArray log = name + "-wal";
    const QByteArray index = name + "-shm";
    const QByteArray journal = name + "-journal";
    // Their whole change: the log with their page and the log's index emptied (read again from the
    // log), or a journal whose playback writes their page.
    const Write theirLogWrite{log, theirLog(page), true};
    const Write emptiedIndex{index, QByteArray(136, '\0'), false};
    std::vector<Write> writes;
    if (beside == "-wal")
        writes = {theirLogWrite, emptiedIndex};
    else if (beside == "-shm")
        writes = {emptiedIndex, theirLogWrite};
    else
        writes = {{journal, theirJournal(page), true}};
    const int dir = ::open(QFile::encodeName(books).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    const QString file = home + QLatin1String(c.Beside);

    sqlite3 *raw = nullptr; // the user's change in rollback mode, held open
    if (whileOpen && beside == "-journal") {
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(home).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "BEGIN; UPDATE TBDiary SET TheDate = TheDate + 1;", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw);
    } else if (whileOpen) {
        ASSERT_EQ(checkAndOpen(home), 0) << where << ": " << shown().toStdString();
        ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        TDiary note;
        note.TheDate = 45001;
        note.Content = QStringLiteral("another note of the user's");
        ASSERT_TRUE(note.Save());
    } else {
        ASSERT_TRUE(killedWhileOpen(home, beside == "-journal")) << where;
    }
    ASSERT_TRUE(QFileInfo::exists(file)) << where;

    EXPECT_EQ(writtenByMember(*member, dir, writes), 0) << where << ": a member who only reads the book opened " << c.Beside
                                                        << " for writing";
    if (whileOpen) {
        if (raw) {
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(raw);
        } else {
            EXPECT_EQ(theirRowsRead(), 0) << where << ": the user read what the member wrote";
        }
    } else {
        // Left as an older program left it: the book's mode bits, which are its ACL's mask, and no ACL.
        ASSERT_TRUE(testenv::setAcl(file, QStringLiteral("u::rw-,g::rw-,o::---")));
        ASSERT_EQ(writtenByMember(*member, dir, writes), 1) << where;
        const bool opened = checkAndOpen(home) == 0 && book->IsOpen();
        if (opened)
            EXPECT_EQ(theirRowsRead(), 0) << where << ": the user read what the member wrote";
        EXPECT_FALSE(opened) << where << ": opened beside " << c.Beside << " that others may write";
        EXPECT_TRUE(shown().contains(QStringLiteral("账簿旁的文件 %1 可被组").arg(file))
                    && shown().contains(QStringLiteral("别人可以通过它改动账簿")))
            << where << ": " << shown().toStdString();
    }
    ::close(dir);
    book->FinishShadowCopy();
    book->CloseBook();
    if (egidChanged) {
        ::setegid(0);
        egidChanged = false;
    }
    const QString text = dumpDatabase(home, scratch);
    EXPECT_FALSE(text.contains(TheirNote)) << where << ": the member's page reached the book";
    if (!whileOpen) {
        EXPECT_EQ(notes(home), 1) << where;
    }
}

std::vector<ReaderCase> familyReaderCases()
{
    std::vector<ReaderCase> cases;
    for (Folder f : {Folder::FamilyMemberWritesByAcl, Folder::FamilyGroupWritesByAcl})
        for (Moment m : {Moment::WhileOpen, Moment::AfterKill})
            for (const char *beside : {"-wal", "-shm", "-journal"})
                cases.push_back({f, m, beside});
    return cases;
}

std::string readerCaseName(const ::testing::TestParamInfo<ReaderCase> &info)
{
    return std::string(folderName(info.param.In)) + (info.param.When == Moment::WhileOpen ? "_WhileOpen_" : "_AfterKill_")
           + (info.param.Beside + 1);
}

INSTANTIATE_TEST_SUITE_P(FamilyRows, FamilyReaderTest, ::testing::ValuesIn(familyReaderCases()), readerCaseName);

// A child process under the member's identity that talks with the test through two pipes: Body
// (returning its exit status) reads what the test writes to it and answers the test, and the child
// ends when its input does.
class MemberChild
{
public:
    template <typename Body>
    MemberChild(const Member &Who, const Body &body)
    {
        const struct passwd *pw = ::getpwuid(Who.Uid);
        std::vector<gid_t> groups(64);
        int count = int(groups.size());
        if (!pw || ::getgrouplist(pw->pw_name, Who.Gid, groups.data(), &count) < 0 || ::pipe(m_toChild) != 0 || ::pipe(m_fromChild) != 0)
            return;
        groups.resize(size_t(count));
        m_child = ::fork();
        if (m_child == 0) {
            ::close(m_toChild[1]);
            ::close(m_fromChild[0]);
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(Who.Gid) != 0 || ::setuid(Who.Uid) != 0)
                ::_exit(99);
            ::_exit(body(m_toChild[0], m_fromChild[1]));
        }
        ::close(m_toChild[0]);
        ::close(m_fromChild[1]);
    }
    ~MemberChild()
    {
        ::close(m_toChild[1]);
        ::close(m_fromChild[0]);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    MemberChild(const MemberChild &) = delete;
    MemberChild &operator=(const MemberChild &) = delete;

    bool started() const { return m_child > 0; }
    int in() const { return m_toChild[1]; }    // what the test writes to the child
    int out() const { return m_fromChild[0]; } // what the child answers

private:
    int m_toChild[2] = {-1, -1};
    int m_fromChild[2] = {-1, -1};
    pid_t m_child = -1;
};

// The member's own program, in a child process under the member's identity. It begins before the
// user's program opens the book (so that no thread of the user's is copied into it), opens the book
// when told, and saves a note of the member's as the diary saves it: what the program would say in
// the box of a refused save, or "saved".
class MembersProgram
{
public:
    static constexpr char Open = 'o';
    static constexpr char Save = 's';
    static inline const QString TheirSave = QStringLiteral("the member's note after the right was taken");

    // What the program does for a command other than Open and Save, and what it says.
    using Steps = std::function<QByteArray(char Command)>;

    MembersProgram(const Member &Who, const QString &Book, Steps Others = {})
        : m_process(Who, [&](int In, int Out) { return run(Book, Others, In, Out); })
    {
    }
    MembersProgram(const MembersProgram &) = delete;
    MembersProgram &operator=(const MembersProgram &) = delete;

    // Its answer to Command; empty when it gave none (within a minute: a program that hangs fails the
    // test rather than holding it).
    QString ask(char Command)
    {
        if (!m_process.started() || ::write(m_process.in(), &Command, 1) != 1)
            return QString();
        QByteArray answer;
        char c = 0;
        struct pollfd ready {m_process.out(), POLLIN, 0};
        while (::poll(&ready, 1, 60000) == 1 && ::read(m_process.out(), &c, 1) == 1 && c != '\0')
            answer += c;
        return c == '\0' ? QString::fromUtf8(answer) : QString();
    }

private:
    static int run(const QString &Book, const Steps &Others, int In, int Out)
    {
        // The program's own connection: nothing the user's program attached to its book.
        TDBConnect connection;
        CurrentConnection = &connection;
        char command = 0;
        while (::read(In, &command, 1) == 1) {
            QByteArray answer;
            try {
                if (Others && command != Open && command != Save) {
                    answer = Others(command);
                } else if (command == Open) {
                    connection.GetConnection()->open(Book);
                    answer = "opened";
                } else {
                    TDiary note;
                    note.TheDate = 45003;
                    note.Content = TheirSave;
                    ClearLastDiskFailure();
                    answer = note.Save() ? QByteArray("saved") : PlacedSaveFailureText(QStringLiteral("保存失败")).toUtf8();
                }
            } catch (const std::exception &e) {
                answer = "failed: " + QByteArray(e.what());
            }
            answer += '\0';
            if (::write(Out, answer.constData(), size_t(answer.size())) != answer.size())
                return 2;
        }
        return 0;
    }

    MemberChild m_process;
};

// The user's book in a folder only the user writes, which the family's member (an account of the
// system) may write through an entry of the book's ACL.
class MemberWritesTheBook : public OthersFixture
{
protected:
    void SetUp() override
    {
        OthersFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can act as another account";
        member = familyMember();
        if (!member)
            GTEST_SKIP() << "no account of the system to play the family's member";
        ASSERT_NO_FATAL_FAILURE(setFolder(Folder::FamilyMemberWritesByAcl, *member));
        if (noAcl)
            GTEST_SKIP() << "the file system refuses ACLs";
        ASSERT_TRUE(testenv::setAcl(books, QStringLiteral("u::rwx,g::r-x,o::---")));
        ASSERT_TRUE(testenv::setAcl(home, QStringLiteral("u::rw-,u:%1:rw-,g::r--,m::rw-,o::---").arg(member->Uid)));
    }

    // How many of the diary's notes read Content in the book with the log beside it (read from copies).
    int inBookAndLog(const QString &Content)
    {
        const QString copy = scratch.file(QStringLiteral("kept.db"));
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(copy + suffix);
            if (!testenv::copyFile(home + suffix, copy + suffix))
                return -1;
        }
        jet::Connection c;
        c.open(copy);
        jet::Statement st = c.prepare(QStringLiteral("SELECT count(*) FROM TBDiary WHERE Content = ?1"));
        st.bindText(1, Content);
        return st.step() ? int(st.columnInt(0)) : -1;
    }

    std::optional<Member> member;
};

// A right the user takes away from a member while the book is open is gone at the next save: the
// member can open neither the log nor its index for writing any more, and the member's program,
// which opened the book while it could write it, saves nothing more into it. And the log of the
// user's program killed before the user narrowed the book's rights keeps its saves: the next open
// gives it and its index the book's present rights and reads it.
class RightTakenAwayTest : public MemberWritesTheBook, public ::testing::WithParamInterface<Moment>
{
protected:
    // The dates of the user's note, read through the open book.
    static qint64 noteDate()
    {
        jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT TheDate FROM TBDiary WHERE Content = ?1"));
        st.bindText(1, Marker);
        return st.step() ? st.columnInt(0) : -1;
    }
};

TEST_P(RightTakenAwayTest, TheMemberCanWriteNoFileBesideTheBookAndTheUsersSavesStay)
{
    const bool whileOpen = GetParam() == Moment::WhileOpen;
    const QByteArray name = QFile::encodeName(QFileInfo(home).fileName());
    const int dir = ::open(QFile::encodeName(books).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    const auto memberWrites = [&](const char *Beside) { return writtenByMember(*member, dir, {{name + Beside, QByteArray(), false}}); };
    const auto takeAway = [&] { ASSERT_TRUE(testenv::setAcl(home, QStringLiteral("u::rw-,g::r--,o::---"))); };

    if (whileOpen) {
        const testenv::PassableFolders passable(folder.path()); // the member's program reaches the book
        MembersProgram theirs(*member, home);
        ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
        ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        TDiary note;
        note.TheDate = 45001;
        note.Content = QStringLiteral("a note of the user's while the member may write");
        ASSERT_TRUE(note.Save());
        const QString opened = theirs.ask(MembersProgram::Open);
        ASSERT_EQ(opened, QStringLiteral("opened")) << opened.toStdString();
        ASSERT_EQ(memberWrites("-wal"), 1) << "the member may write the book, and so its log";
        takeAway();
        TDiary later;
        later.TheDate = 45002;
        later.Content = QStringLiteral("a note of the user's after the right was taken away");
        ASSERT_TRUE(later.Save());
        // The member's program, which opened the book while it could write it, keeps SQLite's
        // descriptors: its save is refused, saying why, and nothing of it reaches the book.
        const QString said = theirs.ask(MembersProgram::Save);
        EXPECT_TRUE(said.startsWith(QStringLiteral("保存失败\n您已没有写入账簿 %1 的权限").arg(home))) << said.toStdString();
        jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBDiary WHERE Content = ?1"));
        st.bindText(1, MembersProgram::TheirSave);
        EXPECT_TRUE(st.step() && st.columnInt(0) == 0) << "the member's save reached the book";
    } else {
        ASSERT_TRUE(killedWhileOpen(home, false));
        const QString log = home + QStringLiteral("-wal");
        testenv::waitPastLastChange({log, home + QStringLiteral("-shm")});
        takeAway();
        // The log and its index left by the user's program take the book's present rights, and
        // the save in the log is read.
        ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
        ASSERT_TRUE(book->IsOpen());
        EXPECT_EQ(noteDate(), 45001) << "the save in the log of the killed program is gone";
    }
    EXPECT_EQ(memberWrites("-wal"), 0) << "the member opened the log for writing";
    EXPECT_EQ(memberWrites("-shm"), 0) << "the member opened the log's index for writing";
    ::close(dir);
    book->FinishShadowCopy();
    book->CloseBook();
    EXPECT_FALSE(dumpDatabase(home, scratch).contains(MembersProgram::TheirSave)) << "the member's save reached the book";
}

INSTANTIATE_TEST_SUITE_P(Moments, RightTakenAwayTest, ::testing::Values(Moment::WhileOpen, Moment::AfterKill),
                         [](const auto &info) { return info.param == Moment::WhileOpen ? "WhileOpen" : "AfterKill"; });

// The member whose right the user took away while the book is open writes a change of theirs into
// the log, which keeps the member's old right until the user's next save, begun again over the user's
// frames (so that the user's program cannot tell its own saves in it, as where it can:
// LogWrittenBeforeTheUsersNextLookTest), and clears the start of the log's index, so that the user's
// program reads the log again. Nobody writes the log in earnest
// then: the user's next reads show nothing of it (they are refused, said once), the next save and
// every later one are refused naming the log, the close writes nothing of it into the book, the book
// keeps the user's saves of before, and the log, which holds the user's last saves, is kept for the
// next open, which refuses it saying what it may hold and what removing it costs, and never asks for
// the right back (which would have the log read into the book).
class LogWrittenAfterRightTakenTest : public MemberWritesTheBook
{
protected:
    static inline const QString Forged = QStringLiteral("the member's change written into the log");
    static inline const QString Earlier = QStringLiteral("a note of the user's saved before the right was taken");

    // The log of the book as it would be with the member's change after the user's saves, begun again
    // over the user's own frames (a log the user's program could not tell its saves in): made on a
    // copy of the book and its log (the user's program idle meanwhile).
    QByteArray forgedLog()
    {
        const QString copy = scratch.file(QStringLiteral("forged.db"));
        for (const QString &suffix : {QString(), QStringLiteral("-wal")})
            if (!testenv::copyFile(home + suffix, copy + suffix))
                return QByteArray();
        sqlite3 *raw = nullptr;
        QByteArray log;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(raw, "PRAGMA wal_autocheckpoint=0; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(raw, "UPDATE TBDiary SET Content = ?1 WHERE Content = ?2", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text16(st, 1, Forged.utf16(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text16(st, 2, Marker.utf16(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(raw) == 1)
                log = testenv::readAll(copy + QStringLiteral("-wal"));
        }
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return log;
    }
    // The user's session up to the member's writing: the book open, the user's save, the member's
    // right taken, and the member's change written into the log and the start of its index cleared.
    void memberWritesTheLog()
    {
        ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
        ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        TDiary earlier;
        earlier.TheDate = 45001;
        earlier.Content = Earlier;
        ASSERT_TRUE(earlier.Save());
        const QByteArray log = forgedLog();
        ASSERT_FALSE(log.isEmpty());

        ASSERT_TRUE(testenv::setAcl(home, QStringLiteral("u::rw-,g::r--,o::---")));
        const int dir = ::open(QFile::encodeName(books).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir, 0);
        const QByteArray name = QFile::encodeName(QFileInfo(home).fileName());
        const int written =
            writtenByMember(*member, dir, {{name + "-wal", log, true}, {name + "-shm", QByteArray(136, '\0'), false}});
        ::close(dir);
        ASSERT_EQ(written, 1) << "the log kept the member's right until the user's next save";
    }
};

TEST_F(LogWrittenAfterRightTakenTest, TheUsersSavesAreRefusedAndTheMembersChangeNeverReachesTheBook)
{
    ASSERT_NO_FATAL_FAILURE(memberWritesTheLog());

    const QString logName = home + QStringLiteral("-wal");
    const QString refused = QStringLiteral("账簿旁的日志文件 %1 又被写入过").arg(logName);
    boxes.clear();
    for (int read = 0; read < 2; ++read) {
        TLsQuery query;
        const bool answered = query.OpenSQL(QStringLiteral("select Content from TBDiary"));
        int forged = 0;
        for (; answered && !query.Eof(); query.Next())
            forged += query.FieldByName(u"Content")->AsString() == Forged ? 1 : 0;
        EXPECT_EQ(forged, 0) << "read " << read << ": the user's page showed the member's change";
        EXPECT_FALSE(answered) << "read " << read << ": a read of the log the member wrote was answered";
    }
    QCoreApplication::processEvents();
    const auto told = std::count_if(boxes.begin(), boxes.end(), [&](const ShownBox &b) { return b.text.contains(refused); });
    EXPECT_EQ(told, 1) << shown().toStdString();
    for (const int date : {45002, 45003}) {
        ClearLastDiskFailure();
        TDiary later;
        later.TheDate = date;
        later.Content = QStringLiteral("a note of the user's after the member wrote the log");
        EXPECT_FALSE(later.Save()) << date << ": a save over the member's writing was confirmed";
        const QString said = PlacedSaveFailureText(QStringLiteral("保存失败"));
        EXPECT_TRUE(said.contains(refused)) << date << ": " << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("磁盘"))) << said.toStdString();
    }
    book->FinishShadowCopy();
    book->CloseBook();

    const QString inBook = dumpDatabase(home, scratch);
    EXPECT_FALSE(inBook.contains(Forged)) << "the member's change reached the book";
    EXPECT_TRUE(inBook.contains(Marker)) << "the user's save of before is gone from the book";
    // The log the close left holds the user's last save; the next open says so, and what to do.
    EXPECT_EQ(inBookAndLog(Earlier), 1) << "the user's confirmed save is gone from the book and its log";
    boxes.clear();
    EXPECT_NE(checkAndOpen(home), 0);
    const QString saidAtOpen = shown();
    for (const QString &part : {QStringLiteral("可能保存着您最近的修改"), QStringLiteral("访问权限被改变以后它又被改动过"),
                                QStringLiteral("可能有已不能写入账簿的用户写入的内容"), QStringLiteral("不会把它读入账簿"),
                                QStringLiteral("您上次关闭账簿以后只保存在其中的修改会随之丢失")})
        EXPECT_TRUE(saidAtOpen.contains(part)) << part.toStdString() << " not in: " << saidAtOpen.toStdString();
    EXPECT_FALSE(saidAtOpen.contains(QStringLiteral("权限暂时还给账簿"))) << "the right given back has the log read: " << saidAtOpen.toStdString();
    EXPECT_FALSE(dumpDatabase(home, scratch).contains(Forged)) << "the member's change reached the book";
    // What the texts leave: the log removed, then its index the member wrote, which holds nothing;
    // the book opens with what it holds.
    ASSERT_TRUE(QFile::remove(logName));
    boxes.clear();
    EXPECT_NE(checkAndOpen(home), 0);
    EXPECT_TRUE(shown().contains(QStringLiteral("删除这个文件不会丢失任何修改"))) << shown().toStdString();
    ASSERT_TRUE(QFile::remove(home + QStringLiteral("-shm")));
    ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
    book->FinishShadowCopy();
    book->CloseBook();
    EXPECT_TRUE(dumpDatabase(home, scratch).contains(Marker)) << "the book lost what it held";
}

// The member's program, which opens the book as the program does ('p') in the family's folder (which
// the family's group writes, as does the book until the user takes that right and the member's entry
// away), and compacts ('c'), backs up ('b') or closes ('x') it, saying what the program would say.
class MembersProgramOnTheBook : public MemberWritesTheBook
{
protected:
    // The book's rights while the member may write it, and once the user took that right.
    static inline const QString MemberWrites = QStringLiteral("u::rw-,u:%1:rw-,g::rw-,m::rw-,o::---");
    static inline const QString MemberReads = QStringLiteral("u::rw-,g::r--,o::---");

    // Starts it; Failed heads the box of a step that raised an error.
    std::unique_ptr<MembersProgram> membersProgram(const char *Failed)
    {
        if (!testenv::setAcl(books, QStringLiteral("u::rwx,g::rwx,o::---")) || !testenv::setAcl(home, MemberWrites.arg(member->Uid)))
            return nullptr;
        // The member's own folder: their program's data, and their backup.
        const QString theirs = folder.file(QStringLiteral("theirs"));
        if (!QDir().mkpath(theirs) || ::chown(QFile::encodeName(theirs).constData(), member->Uid, member->Gid) != 0)
            return nullptr;
        // The member's program reaches the book and the program's own files.
        if (!passable) {
            passable = std::make_unique<testenv::PassableFolders>(install + QStringLiteral("/Program"));
            passableData = std::make_unique<testenv::PassableFolders>(install + QStringLiteral("/Data"));
        }
        for (const char *file : {"/Program/ls.mdw", "/Data/blank4", "/Data/lslink.mdb"})
            ::chmod(QFile::encodeName(install + QLatin1String(file)).constData(), 0644);
        return std::make_unique<MembersProgram>(*member, home, [this, theirs, Failed](char Command) {
            boxes.clear();
            if (Command == 'p') {
                qputenv("XDG_DATA_HOME", QFile::encodeName(theirs));
                return checkAndOpen(home) == 0 ? QByteArray("opened") : shown().toUtf8();
            }
            try {
                if (Command == 'x') {
                    book->CloseBook();
                    return QByteArray("closed\n") + shown().toUtf8();
                }
                const bool done = Command == 'c' ? book->CompactBook(home, QString())
                                                 : book->BackupBook(home, theirs + QStringLiteral("/Home.ls4k"), true);
                return QByteArray(done ? "done" : "refused\n") + shown().toUtf8();
            } catch (const std::exception &e) {
                return (Failed + QStringLiteral("！\n") + book->FailureReason(e)).toUtf8();
            }
        });
    }

    std::unique_ptr<testenv::PassableFolders> passable;
    std::unique_ptr<testenv::PassableFolders> passableData;
};

// The user changes the book's rights once more after the session that refused the member's log: the
// mode bits set to what they are, or another entry of its ACL (the member may read it again). Either
// makes the kept log look older than the book's last change of rights, as the log of a program
// killed before a narrowing does; the next open still refuses it, as the program recorded it when it
// refused it, and the member's change never reaches the book. Removed, the log is done with.
enum class LaterChange { SameMode, OtherEntry };

class LogRefusedAfterLaterChangeTest : public LogWrittenAfterRightTakenTest, public ::testing::WithParamInterface<LaterChange>
{
};

TEST_P(LogRefusedAfterLaterChangeTest, TheNextOpenStillRefusesTheLog)
{
    ASSERT_NO_FATAL_FAILURE(memberWritesTheLog());
    {
        TLsQuery query;
        EXPECT_FALSE(query.OpenSQL(QStringLiteral("select Content from TBDiary"))) << "a read of the log the member wrote was answered";
    }
    book->FinishShadowCopy();
    book->CloseBook();
    const QString logName = home + QStringLiteral("-wal");
    ASSERT_TRUE(QFileInfo::exists(logName)) << "the close did not keep the log";
    // The next start of the program knows nothing of this process's refusal.
    jet::ForgetLogCut(QFile::encodeName(QFileInfo(home).canonicalFilePath()).constData());

    testenv::waitPastLastChange({home, logName, home + QStringLiteral("-shm")});
    if (GetParam() == LaterChange::SameMode) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(home).constData(), &st), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), st.st_mode & 07777), 0);
    } else {
        ASSERT_TRUE(testenv::setAcl(home, QStringLiteral("u::rw-,u:%1:r--,g::r--,m::r--,o::---").arg(member->Uid)));
    }
    struct stat bookNow {};
    struct stat logNow {};
    ASSERT_EQ(::stat(QFile::encodeName(home).constData(), &bookNow), 0);
    ASSERT_EQ(::stat(QFile::encodeName(logName).constData(), &logNow), 0);
    ASSERT_TRUE(std::pair(logNow.st_ctim.tv_sec, logNow.st_ctim.tv_nsec) < std::pair(bookNow.st_ctim.tv_sec, bookNow.st_ctim.tv_nsec))
        << "the log does not look older than the book's rights";

    for (int open = 0; open < 2; ++open) {
        boxes.clear();
        const int opened = checkAndOpen(home);
        const QString said = shown();
        EXPECT_NE(opened, 0) << "open " << open << ": the book opened with the member's log";
        for (const QString &part : {logName, QStringLiteral("可能保存着您最近的修改"), QStringLiteral("不会把它读入账簿")})
            EXPECT_TRUE(said.contains(part)) << "open " << open << ": " << part.toStdString() << " not in: " << said.toStdString();
        if (opened == 0) {
            jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBDiary WHERE Content = ?1"));
            st.bindText(1, Forged);
            EXPECT_TRUE(st.step() && st.columnInt(0) == 0) << "the member's change is read from the book";
            book->FinishShadowCopy();
            book->CloseBook();
        }
        EXPECT_FALSE(dumpDatabase(home, scratch).contains(Forged)) << "open " << open << ": the member's change reached the book";
    }

    ASSERT_TRUE(QFile::remove(logName));
    ASSERT_TRUE(QFile::remove(home + QStringLiteral("-shm")));
    boxes.clear();
    ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
    book->FinishShadowCopy();
    book->CloseBook();
    const QString inBook = dumpDatabase(home, scratch);
    EXPECT_TRUE(inBook.contains(Marker)) << "the book lost what it held";
    EXPECT_FALSE(inBook.contains(Forged)) << "the member's change reached the book";
}

INSTANTIATE_TEST_SUITE_P(Changes, LogRefusedAfterLaterChangeTest, ::testing::Values(LaterChange::SameMode, LaterChange::OtherEntry),
                         [](const auto &info) { return info.param == LaterChange::SameMode ? "SameMode" : "OtherEntry"; });

// The user's program, killed with a save in its log, left the log and its index; the user took the
// member's right to write the book before or after the kill, and the member, whom the index still
// let write it, wrote its start. The next open refuses the index, saying that it holds no saves and
// that removing it loses none (the log beside it keeps them); removed, the book opens with the save
// in the log.
class IndexWrittenAfterRightTakenTest : public MemberWritesTheBook, public ::testing::WithParamInterface<Moment>
{
};

TEST_P(IndexWrittenAfterRightTakenTest, TheOpenSaysRemovingTheIndexLosesNothing)
{
    const bool whileOpen = GetParam() == Moment::WhileOpen;
    const QString index = home + QStringLiteral("-shm");
    const int dir = ::open(QFile::encodeName(books).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    int written = -1;
    const auto narrowedAndWritten = [&] {
        testenv::waitPastLastChange({home + QStringLiteral("-wal"), index});
        if (!testenv::setAcl(home, QStringLiteral("u::rw-,g::r--,o::---")))
            return;
        written = writtenByMember(*member, dir, {{QFile::encodeName(QFileInfo(index).fileName()), QByteArray(136, '\0'), false}});
    };
    ASSERT_TRUE(killedWhileOpen(home, false, whileOpen ? narrowedAndWritten : std::function<void()>()));
    if (!whileOpen)
        narrowedAndWritten();
    ::close(dir);
    ASSERT_EQ(written, 1) << "the member could not write the index";

    EXPECT_NE(checkAndOpen(home), 0) << "opened beside an index the member wrote";
    const QString said = shown();
    for (const QString &part : {QStringLiteral("账簿旁的文件 %1").arg(index), QStringLiteral("访问权限被改变以后它又被改动过"),
                                QStringLiteral("删除这个文件不会丢失任何修改"), QStringLiteral("%1-wal").arg(home)})
        EXPECT_TRUE(said.contains(part)) << part.toStdString() << " not in: " << said.toStdString();
    ASSERT_TRUE(QFile::remove(index));
    boxes.clear();
    ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
    jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT TheDate FROM TBDiary WHERE Content = ?1"));
    st.bindText(1, Marker);
    EXPECT_TRUE(st.step() && st.columnInt(0) == 45001) << "the save in the log is gone";
    book->FinishShadowCopy();
    book->CloseBook();
}

INSTANTIATE_TEST_SUITE_P(Moments, IndexWrittenAfterRightTakenTest, ::testing::Values(Moment::WhileOpen, Moment::AfterKill),
                         [](const auto &info) { return info.param == Moment::WhileOpen ? "WhileOpen" : "AfterKill"; });

// The member's program had the book open when the user took the member's right to write it: the
// member's compaction and backup of the book, which write it, fail naming the lost right, not the disk.
struct WholeBookStep
{
    const char *Name;
    char Command;
    const char *Failed; // the head of the box
};

const WholeBookStep WholeBookSteps[] = {{"Compaction", 'c', "账簿整理失败"}, {"Backup", 'b', "备份失败"}};

class WholeBookRightTakenTest : public MembersProgramOnTheBook, public ::testing::WithParamInterface<WholeBookStep>
{
};

TEST_P(WholeBookRightTakenTest, TheRefusalNamesTheLostRight)
{
    const WholeBookStep &step = GetParam();
    const std::unique_ptr<MembersProgram> program = membersProgram(step.Failed);
    ASSERT_TRUE(program);
    const QString opened = program->ask('p');
    ASSERT_EQ(opened, QStringLiteral("opened")) << opened.toStdString();
    ASSERT_TRUE(testenv::setAcl(home, MemberReads));
    const QString said = program->ask(step.Command);
    EXPECT_TRUE(said.contains(QStringLiteral("您已没有写入账簿 %1 的权限").arg(home))) << step.Name << ": " << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("磁盘"))) << step.Name << ": " << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("这次的修改没有保存"))) << step.Name << ": " << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, WholeBookRightTakenTest, ::testing::ValuesIn(WholeBookSteps),
                         [](const auto &info) { return std::string(info.param.Name); });

// A shadow copy that someone who may not write the book now may have written never restores the book:
// the member's own copy (their program made it while they could write the book; they own the file and
// give themselves its write right back), or the user's copy, made while the book let the member write
// it, that keeps the member's entry after the user took the right away. The member writes their change
// into it; then the book is found damaged: the recovery is refused saying why, before it is offered,
// and nothing of the member's reaches the book.
enum class ShadowMaker { Member, UserWhileTheMemberMayWrite };

class UntrustedShadowCopyTest : public MembersProgramOnTheBook, public ::testing::WithParamInterface<ShadowMaker>
{
};

TEST_P(UntrustedShadowCopyTest, ItNeverRestoresTheBook)
{
    const bool theirs = GetParam() == ShadowMaker::Member;
    const QString shadow = shadowOf(home);
    const std::unique_ptr<MembersProgram> program = membersProgram("打开失败");
    ASSERT_TRUE(program);
    QFile::remove(shadow); // made by the program that made the book
    if (theirs) {
        const QString opened = program->ask('p');
        ASSERT_EQ(opened, QStringLiteral("opened")) << opened.toStdString();
        // The member's program makes its copy after the open (a close cancels a copy under way).
        struct stat made {};
        for (int wait = 0; wait < 300 && (::stat(QFile::encodeName(shadow).constData(), &made) != 0 || made.st_uid != member->Uid); ++wait)
            ::usleep(100000);
        ASSERT_TRUE(program->ask('x').startsWith(QStringLiteral("closed")));
    } else {
        ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
        ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        book->CloseBook();
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(shadow).constData(), &st), 0) << "no shadow copy was made";
    ASSERT_EQ(st.st_uid, theirs ? member->Uid : ::geteuid());
    // The user takes the member's right to write the book, and to write its folder.
    ASSERT_TRUE(testenv::setAcl(home, MemberReads));
    ASSERT_TRUE(testenv::setAcl(books, QStringLiteral("u::rwx,g::r-x,o::---")));

    // The member's change: their note in place of the user's, byte for byte.
    const qsizetype at = testenv::readAll(shadow).indexOf(Marker.toUtf8());
    ASSERT_GT(at, 0);
    const QByteArray name = QFile::encodeName(shadow);
    const QByteArray note = TheirNote.toUtf8();
    const int written = testenv::runAsMember({member->Uid, member->Gid}, [&] {
        if (theirs && ::chmod(name.constData(), 0600) != 0)
            return 2;
        const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno == EACCES ? 0 : 2;
        const bool done = ::pwrite(fd, note.constData(), size_t(note.size()), at) == note.size();
        ::close(fd);
        return done ? 1 : 3;
    });
    ASSERT_EQ(written, 1) << "the member could not write the shadow copy";

    ASSERT_NO_FATAL_FAILURE(damageTablePage(home, QStringLiteral("TBSystem"), scratch));
    boxes.clear();
    answerYes = true;
    EXPECT_NE(checkAndOpenAsTheMainWindow(home), 0) << "the book opened from the shadow copy the member wrote";
    const QString said = shown();
    EXPECT_TRUE(said.contains(QStringLiteral("账簿的影子副本 %1").arg(shadow))) << said.toStdString() << " / " << shadow.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("不会用它恢复账簿"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("您可以立即恢复上次使用之前的数据"))) << "the recovery was offered: " << said.toStdString();
    EXPECT_FALSE(testenv::readAll(home).contains(note)) << "the member's change reached the book";
}

INSTANTIATE_TEST_SUITE_P(Makers, UntrustedShadowCopyTest, ::testing::Values(ShadowMaker::Member, ShadowMaker::UserWhileTheMemberMayWrite),
                         [](const auto &info) { return info.param == ShadowMaker::Member ? "TheMembersCopy" : "TheUsersCopyTheMemberMayWrite"; });

// The backup of the member's program was refused because the member may no longer write the book,
// or because the book's folder is now on a read-only file system; the program opened the book again
// (SQLite, which may not write it, opens it for reading). The member's next save is refused with
// the reason that holds: the lost right, or the read-only file system, never the one for the other.
enum class WriteLost { RightTaken, ReadOnlyMount };

class SaveAfterRefusedBackupTest : public MembersProgramOnTheBook, public ::testing::WithParamInterface<WriteLost>
{
protected:
    void TearDown() override
    {
        if (mounted)
            ::umount2(QFile::encodeName(books).constData(), MNT_DETACH);
        MembersProgramOnTheBook::TearDown();
    }
    bool mounted = false;
};

TEST_P(SaveAfterRefusedBackupTest, TheSaveSaysWhyTheBookCannotBeWritten)
{
    const bool rightTaken = GetParam() == WriteLost::RightTaken;
    const std::unique_ptr<MembersProgram> program = membersProgram("备份失败");
    ASSERT_TRUE(program);
    const QString opened = program->ask('p');
    ASSERT_EQ(opened, QStringLiteral("opened")) << opened.toStdString();
    if (rightTaken) {
        ASSERT_TRUE(testenv::setAcl(home, MemberReads));
    } else {
        // The folder seen through a read-only mount of itself: what the program holds open stays
        // writable, what it opens from now on is not.
        const QByteArray path = QFile::encodeName(books);
        ASSERT_EQ(::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        mounted = true;
        ASSERT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    }
    const QString backup = program->ask('b');
    EXPECT_FALSE(backup.startsWith(QStringLiteral("done"))) << backup.toStdString();

    const QString said = program->ask(MembersProgram::Save);
    const QString lostRight = QStringLiteral("您已没有写入账簿 %1 的权限").arg(home);
    const QString readOnly = QStringLiteral("文件系统只读");
    EXPECT_TRUE(said.startsWith(QStringLiteral("保存失败\n"))) << said.toStdString();
    EXPECT_EQ(said.contains(lostRight), rightTaken) << said.toStdString();
    EXPECT_EQ(said.contains(readOnly), !rightTaken) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Causes, SaveAfterRefusedBackupTest, ::testing::Values(WriteLost::RightTaken, WriteLost::ReadOnlyMount),
                         [](const auto &info) { return info.param == WriteLost::RightTaken ? "RightTaken" : "ReadOnlyMount"; });

// The member saved while they could write the book (the save is in the log), then the user took
// that right while the member's program had the book open. Its compaction, backup and close, the
// last program on the book, write nothing into the book file: the member's confirmed save stays in
// the log. Where their program made that log, it is theirs: the user's next open says whose log it
// is and how to keep their save, and doing so keeps it. Where it is the log the user's program,
// killed, left, the user's next open reads it.
struct LostRightCase
{
    WholeBookStep Step;
    bool TheirLog;
};

const LostRightCase LostRightCases[] = {
    {{"Compaction", 'c', "账簿整理失败"}, true}, {{"Backup", 'b', "备份失败"}, true}, {{"Close", 'x', "关闭账簿失败"}, true},
    {{"Compaction", 'c', "账簿整理失败"}, false}, {{"Backup", 'b', "备份失败"}, false}, {{"Close", 'x', "关闭账簿失败"}, false},
};

class SavesBeforeTheRightWasTakenTest : public MembersProgramOnTheBook, public ::testing::WithParamInterface<LostRightCase>
{
protected:
    int theirSaves()
    {
        jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBDiary WHERE Content = ?1"));
        st.bindText(1, MembersProgram::TheirSave);
        return st.step() ? int(st.columnInt(0)) : -1;
    }
    // The member may then write neither the book nor its folder.
    bool takeTheRight()
    {
        return testenv::setAcl(home, MemberReads) && testenv::setAcl(books, QStringLiteral("u::rwx,g::r-x,o::---"));
    }
};

TEST_P(SavesBeforeTheRightWasTakenTest, TheBookFileIsUntouchedAndTheMembersSaveIsKept)
{
    const WholeBookStep &step = GetParam().Step;
    const bool theirLog = GetParam().TheirLog;
    std::unique_ptr<MembersProgram> program = membersProgram(step.Failed);
    ASSERT_TRUE(program);
    // The user's program holds the book from before the member's opens it (its log is the user's)
    // until it is killed after the member's save.
    HeldOpen users;
    if (!theirLog) {
        users = holdingOpen(home, false);
        ASSERT_GT(users.Pid, 0);
    }
    const QString opened = program->ask('p');
    ASSERT_EQ(opened, QStringLiteral("opened")) << opened.toStdString();
    const QString saved = program->ask(MembersProgram::Save); // their note, while they may write
    killHeld(users);
    ASSERT_EQ(saved, QStringLiteral("saved")) << saved.toStdString();
    testenv::waitPastLastChange({home, home + QStringLiteral("-wal"), home + QStringLiteral("-shm")});
    ASSERT_TRUE(takeTheRight());

    const QByteArray before = testenv::readAll(home);
    const QString said = program->ask(step.Command);
    if (step.Command == 'x')
        EXPECT_EQ(said.trimmed(), QStringLiteral("closed")) << "the close said: " << said.toStdString();
    else
        EXPECT_TRUE(said.contains(QStringLiteral("您已没有写入账簿 %1 的权限（账簿打开以后，它的访问权限被改变了），账簿没有改动").arg(home)))
            << step.Name << ": " << said.toStdString();
    EXPECT_TRUE(testenv::readAll(home) == before) << step.Name << ": the member's program wrote the book after losing the right";
    EXPECT_EQ(inBookAndLog(MembersProgram::TheirSave), 1) << step.Name << ": the member's confirmed save is gone from the book and its log";
    program.reset();

    boxes.clear();
    if (theirLog) {
        // Their log, which the book no longer lets them write: the user's open is refused, saying
        // whose saves it may hold and how to keep them.
        EXPECT_NE(checkAndOpen(home), 0);
        EXPECT_TRUE(shown().contains(QStringLiteral("可能保存着该用户最近的修改：如果要保留这些修改，请把写入账簿的权限暂时还给该用户")))
            << step.Name << ": " << shown().toStdString();
        EXPECT_TRUE(testenv::readAll(home) == before) << step.Name << ": the refused open wrote the book";
        // As the box says: the right given back for a while, the member's program opens and closes
        // the book, and the right is taken again.
        ASSERT_TRUE(testenv::setAcl(home, MemberWrites.arg(member->Uid)));
        program = membersProgram(step.Failed);
        ASSERT_TRUE(program);
        const QString again = program->ask('p');
        ASSERT_EQ(again, QStringLiteral("opened")) << again.toStdString();
        EXPECT_TRUE(program->ask('x').startsWith(QStringLiteral("closed")));
        program.reset();
        ASSERT_TRUE(takeTheRight());
        boxes.clear();
    } else if (step.Command != 'x') {
        // The member's program opened the book again to read it, and SQLite, its first opener, made
        // the log's index anew: the next open judges that index on its own.
        return;
    }
    ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
    EXPECT_EQ(theirSaves(), 1) << step.Name << ": the member's confirmed save is lost";
    book->FinishShadowCopy();
    book->CloseBook();
}

INSTANTIATE_TEST_SUITE_P(Steps, SavesBeforeTheRightWasTakenTest, ::testing::ValuesIn(LostRightCases),
                         [](const auto &info) { return std::string(info.param.Step.Name) + (info.param.TheirLog ? "TheirLog" : "UsersLog"); });

// The member's program holds the book, whose right the user takes from them, and the book's name is
// then made to lead to a file the member may write (a copy put in its place, a link to one): the
// member's save is judged on the file their program writes, which they may no longer write, and
// is refused.
struct NameElsewhere
{
    const char *Name;
    bool Link; // a link under the book's name, else a copy in its place
};

const NameElsewhere NamesElsewhere[] = {{"ReplacedByACopy", false}, {"MadeALink", true}};

class NameLeadsElsewhereTest : public MembersProgramOnTheBook, public ::testing::WithParamInterface<NameElsewhere>
{
};

TEST_P(NameLeadsElsewhereTest, TheMembersSaveIsRefused)
{
    const NameElsewhere &how = GetParam();
    const std::unique_ptr<MembersProgram> program = membersProgram("保存失败");
    ASSERT_TRUE(program);
    const QString opened = program->ask('p');
    ASSERT_EQ(opened, QStringLiteral("opened")) << opened.toStdString();
    ASSERT_TRUE(testenv::setAcl(home, MemberReads));

    // The file their program holds goes under another name; the book's name leads to one they may write.
    const QString held = home + QStringLiteral(".held");
    ASSERT_EQ(::rename(QFile::encodeName(home).constData(), QFile::encodeName(held).constData()), 0);
    const QString writable = how.Link ? books + QStringLiteral("/Writable.ls4") : home;
    ASSERT_TRUE(testenv::copyFile(held, writable));
    ASSERT_EQ(::chown(QFile::encodeName(writable).constData(), 0, member->Gid), 0);
    ASSERT_TRUE(testenv::setAcl(writable, MemberWrites.arg(member->Uid)));
    if (how.Link)
        ASSERT_EQ(::symlink(QFile::encodeName(writable).constData(), QFile::encodeName(home).constData()), 0);

    const QString said = program->ask(MembersProgram::Save);
    EXPECT_TRUE(said.startsWith(QStringLiteral("保存失败\n您已没有写入账簿 %1 的权限").arg(home))) << how.Name << ": " << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, NameLeadsElsewhereTest, ::testing::ValuesIn(NamesElsewhere),
                         [](const auto &info) { return std::string(info.param.Name); });

// A member who may write the book cuts the log's index short (to nothing, or to one page) while the
// user's program has the book open and has just saved: SQLite reads that index through a map, where a
// page past the file's end would end the program with a signal. The user's next reads and save are
// the changed-book error, said once in a box; the save is refused, and the program runs on: the book
// opens again with the user's saves.
class IndexCutByMemberTest : public MemberWritesTheBook, public ::testing::WithParamInterface<off_t>
{
};

TEST_P(IndexCutByMemberTest, TheUsersProgramSaysTheBookChangedOnceAndRunsOn)
{
    const off_t to = GetParam();
    ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    TDiary note;
    note.TheDate = 45001;
    note.Content = QStringLiteral("a note of the user's before the member cut the index");
    ASSERT_TRUE(note.Save());

    const int dir = ::open(QFile::encodeName(books).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    const QByteArray index = QFile::encodeName(QFileInfo(home).fileName()) + "-shm";
    const int cut = testenv::runAsMember({member->Uid, member->Gid}, [&] {
        const int fd = ::openat(dir, index.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        return fd >= 0 && ::ftruncate(fd, to) == 0 ? 1 : 2;
    });
    ::close(dir);
    ASSERT_EQ(cut, 1) << "the member, who may write the book, could not cut its index";
    boxes.clear();

    // Two reads and a save, each refused; the box says it once.
    for (int read = 0; read < 2; ++read) {
        TLsQuery query;
        EXPECT_FALSE(query.OpenSQL(QStringLiteral("select * from TBDiary"))) << "read " << read;
    }
    TDiary later;
    later.TheDate = 45002;
    later.Content = QStringLiteral("a note of the user's after the member cut the index");
    ClearLastDiskFailure();
    EXPECT_FALSE(later.Save()) << "a save was confirmed after the book was found changed";
    const QString said = PlacedSaveFailureText(QStringLiteral("保存失败"));
    const QString changed = QStringLiteral("旁的文件 %1-shm 在打开期间被其他用户或程序截短或覆盖").arg(home);
    EXPECT_TRUE(said.contains(changed)) << said.toStdString();
    QCoreApplication::processEvents();
    const auto told = std::count_if(boxes.begin(), boxes.end(), [&](const ShownBox &b) { return b.text.contains(changed); });
    EXPECT_EQ(told, 1) << shown().toStdString();

    book->FinishShadowCopy();
    book->CloseBook();
    ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
    jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBDiary WHERE Content = ?1"));
    st.bindText(1, note.Content);
    EXPECT_TRUE(st.step() && st.columnInt(0) == 1) << "the user's save before the cut is gone";
}

INSTANTIATE_TEST_SUITE_P(Lengths, IndexCutByMemberTest, ::testing::Values(off_t(0), off_t(4096)),
                         [](const auto &info) { return info.param == 0 ? "ToNothing" : "ToOnePage"; });

// The member's program that opened the book's log and its index for writing while it could, and
// keeps those descriptors: it reads and writes through them what it is asked to, in a child process
// under the member's identity. The system never takes such descriptors back.
class HeldByMember
{
public:
    enum File { Log = 0, Index = 1 };

    // Opens "<Name>-wal" and "<Name>-shm" in the folder open as Dir.
    HeldByMember(const Member &Who, int Dir, const QByteArray &Name)
        : m_process(Who, [&](int In, int Out) { return serve(Dir, Name, In, Out); })
    {
        char opened = '0';
        m_opened = m_process.started() && ::read(m_process.out(), &opened, 1) == 1 && opened == '1';
    }
    HeldByMember(const HeldByMember &) = delete;
    HeldByMember &operator=(const HeldByMember &) = delete;

    bool opened() const { return m_opened; }
    // What the held descriptor of Which reads at At (Count bytes at most).
    QByteArray read(File Which, qint64 At, int Count)
    {
        QByteArray bytes(Count, '\0');
        const qint64 done = ask({false, Which, At, Count}, nullptr);
        if (done <= 0 || !whole(::read, m_process.out(), bytes.data(), size_t(done)))
            return QByteArray();
        return bytes.left(qsizetype(done));
    }
    // Writes Bytes at At through the held descriptor of Which: the bytes written, -1 when none.
    qint64 write(File Which, const QByteArray &Bytes, qint64 At) { return ask({true, Which, At, int(Bytes.size())}, Bytes.constData()); }

private:
    struct Request
    {
        bool Write;
        File Which;
        qint64 At;
        int Count;
    };
    // Runs Call (read or write) on Fd until Size bytes went through.
    template <typename Call, typename Buffer>
    static bool whole(Call call, int fd, Buffer *data, size_t size)
    {
        auto *at = reinterpret_cast<char *>(const_cast<std::remove_const_t<Buffer> *>(data));
        while (size > 0) {
            const ssize_t done = call(fd, at, size);
            if (done <= 0)
                return false;
            at += done;
            size -= size_t(done);
        }
        return true;
    }
    // The child: opens the files, says whether it could, and serves the requests.
    static int serve(int Dir, const QByteArray &Name, int In, int Out)
    {
        const int fds[2] = {::openat(Dir, (Name + "-wal").constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC),
                            ::openat(Dir, (Name + "-shm").constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC)};
        const char opened = fds[0] >= 0 && fds[1] >= 0 ? '1' : '0';
        if (::write(Out, &opened, 1) != 1)
            return 2;
        Request r {};
        while (whole(::read, In, &r, sizeof r)) {
            std::vector<char> bytes(size_t(r.Count));
            if (r.Write && !whole(::read, In, bytes.data(), bytes.size()))
                return 2;
            const qint64 done = r.Write ? ::pwrite(fds[r.Which], bytes.data(), bytes.size(), r.At)
                                        : ::pread(fds[r.Which], bytes.data(), bytes.size(), r.At);
            if (!whole(::write, Out, &done, sizeof done) || (!r.Write && done > 0 && !whole(::write, Out, bytes.data(), size_t(done))))
                return 2;
        }
        return 0;
    }
    qint64 ask(const Request &R, const char *Bytes)
    {
        qint64 done = -1;
        if (!m_opened || !whole(::write, m_process.in(), &R, sizeof R) || (R.Write && !whole(::write, m_process.in(), Bytes, size_t(R.Count)))
            || !whole(::read, m_process.out(), &done, sizeof done))
            return -1;
        return done;
    }

    MemberChild m_process;
    bool m_opened = false;
};

// The bytes of the log's index that hold its header (two copies) and its checkpoint's information.
constexpr int IndexHeaderBytes = 136;

// The user's saves of notes in the diary.
class UsersSavesTest : public MemberWritesTheBook
{
protected:
    // As long as each other, so that the member's change of one is a change of bytes alone.
    static inline const QStringList ThreeSaves{QStringLiteral("the user's save one"), QStringLiteral("the user's save two"),
                                               QStringLiteral("the user's save six")};
    static inline const QString SaveAfter = QStringLiteral("the user's save after the member wrote the log");
    // The member's right taken away once the log and its index are past the clock's tick of their last
    // change (a change of rights within it could not be told from a write).
    void takeTheRight()
    {
        testenv::waitPastLastChange({home + QStringLiteral("-wal"), home + QStringLiteral("-shm")});
        ASSERT_TRUE(testenv::setAcl(home, QStringLiteral("u::rw-,g::r--,o::---")));
    }
    // The user's second and third saves, then the member's right taken away.
    void saveTheRestAndTakeTheRight()
    {
        ASSERT_TRUE(save(45002, ThreeSaves[1]));
        ASSERT_TRUE(save(45003, ThreeSaves[2]));
        ASSERT_NO_FATAL_FAILURE(takeTheRight());
    }
    static bool save(int Date, const QString &Content)
    {
        TDiary note;
        note.TheDate = Date;
        note.Content = Content;
        return note.Save();
    }
    // The user's program opens the book and saves First; Dir gets the book's folder (the caller
    // closes it), and Name the book's name in it.
    void openAndSave(const QString &First, int &Dir, QByteArray &Name)
    {
        ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
        ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        Dir = ::open(QFile::encodeName(books).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(Dir, 0);
        Name = QFile::encodeName(QFileInfo(home).fileName());
        ASSERT_TRUE(save(45001, First));
    }
    // The book opened again holds each of Saves and the user's note once, and nothing of the member's.
    void reopenedHoldsEvery(const QStringList &Saves)
    {
        ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
        for (const QString &content : Saves + QStringList{Marker})
            EXPECT_EQ(notesRead(content), 1) << content.toStdString() << ": a confirmed save is gone from the book";
        EXPECT_EQ(notesRead(TheirNote), 0) << "the member's page reached the book";
        book->FinishShadowCopy();
        book->CloseBook();
    }
};

// The member whose right the user takes away writes back the start of the log's index as it was after
// the user's first save (the member copied it then) before the user's program narrowed the index:
// it then lists a log of one save, and the user's next save would be written over the second one,
// or the close would write only the first into the book. Whether the user's program first reads the
// book, saves or closes it: it reads both saves, the next save comes after them, and the book keeps
// every one after the close.
enum class FirstStep { Reads, Saves, Closes };

class OlderIndexPutBackTest : public UsersSavesTest, public ::testing::WithParamInterface<FirstStep>
{
};

TEST_P(OlderIndexPutBackTest, TheUsersNextSaveKeepsEveryConfirmedOne)
{
    const FirstStep step = GetParam();
    const QStringList saves{QStringLiteral("the user's first save"), QStringLiteral("the user's second save"),
                            QStringLiteral("the user's save after the member put the index back")};
    int dir = -1;
    QByteArray name;
    ASSERT_NO_FATAL_FAILURE(openAndSave(saves[0], dir, name));
    QByteArray older;
    {
        HeldByMember theirs(*member, dir, name);
        ASSERT_TRUE(theirs.opened()) << "the member, who may write the book, could not open its log and index";
        older = theirs.read(HeldByMember::Index, 0, IndexHeaderBytes);
    }
    ASSERT_EQ(older.size(), IndexHeaderBytes);
    ASSERT_TRUE(save(45002, saves[1]));
    ASSERT_NO_FATAL_FAILURE(takeTheRight());
    const int written = writtenByMember(*member, dir, {{name + "-shm", older, false}});
    ::close(dir);
    ASSERT_EQ(written, 1) << "the index kept the member's right until the user's program looked at it";

    QCoreApplication::processEvents(); // what an earlier step left to say is said before
    boxes.clear();
    if (step == FirstStep::Reads) {
        EXPECT_EQ(notesRead(saves[1]), 1) << "the user's program read the index the member put back";
    }
    const QStringList kept = step == FirstStep::Closes ? saves.mid(0, 2) : saves;
    if (step != FirstStep::Closes) {
        EXPECT_TRUE(save(45003, saves[2])) << PlacedSaveFailureText(QStringLiteral("保存失败")).toStdString();
        for (const QString &content : saves)
            EXPECT_EQ(notesRead(content), 1) << content.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::none_of(boxes.begin(), boxes.end(), [&](const ShownBox &b) { return b.text.contains(home); })) << shown().toStdString();
    book->FinishShadowCopy();
    book->CloseBook();
    const QString inBook = dumpDatabase(home, scratch);
    for (const QString &content : kept)
        EXPECT_EQ(inBook.count(content), 1) << content.toStdString() << ": a confirmed save is gone from the book";
}

INSTANTIATE_TEST_SUITE_P(FirstSteps, OlderIndexPutBackTest, ::testing::Values(FirstStep::Reads, FirstStep::Saves, FirstStep::Closes),
                         [](const auto &info) {
                             return info.param == FirstStep::Reads ? "ReadsFirst" : info.param == FirstStep::Saves ? "SavesFirst" : "ClosesFirst";
                         });

// The member opened the log and its index for writing while the book let them, and keeps those
// descriptors. The user's save after the user took the right away begins the log and its index again
// as new files: what the member writes through the old descriptors then (their page as a log of its
// own, and the index emptied so that it is read again from the log) is found nowhere, and every save
// of the user's is kept. While the member's own program still holds the book, the files cannot be
// begun again (the member's writing would then reach them: nothing is written here), and the user's
// saves are kept all the same; once it has closed the book, the user's next read begins them again.
enum class Holder { Nobody, MembersProgram, MembersProgramCloses };

class HeldDescriptorsTest : public UsersSavesTest, public ::testing::WithParamInterface<Holder>
{
};

TEST_P(HeldDescriptorsTest, WhatTheMemberWritesThroughThemIsFoundNowhere)
{
    const bool programHolds = GetParam() != Holder::Nobody;
    const bool programCloses = GetParam() == Holder::MembersProgramCloses;
    constexpr char CloseBook = 'c';
    const QStringList saves{QStringLiteral("the user's first save"), QStringLiteral("the user's second save"),
                            QStringLiteral("the user's save after the right was taken"), QStringLiteral("the user's last save")};
    // Read before the user's program holds the book (a close here would drop its locks).
    const NotePage page = theirNotePage(testenv::readAll(home));
    ASSERT_GT(page.Size, 0) << "no page holds the user's note";
    const testenv::PassableFolders passable(folder.path()); // the member's program reaches the book
    std::unique_ptr<MembersProgram> theirProgram =
        programHolds ? std::make_unique<MembersProgram>(*member, home,
                                                        [](char Command) {
                                                            if (Command != CloseBook)
                                                                return QByteArray();
                                                            CurrentConnection->GetConnection()->close();
                                                            return QByteArray("closed");
                                                        })
                     : nullptr;
    ASSERT_EQ(checkAndOpen(home), 0) << shown().toStdString();
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    const int dir = ::open(QFile::encodeName(books).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    ASSERT_TRUE(save(45001, saves[0]));
    if (theirProgram) {
        const QString opened = theirProgram->ask(MembersProgram::Open);
        ASSERT_EQ(opened, QStringLiteral("opened")) << opened.toStdString();
    }
    // Copies the ends of the pipes of the member's program: it ends before that program does.
    auto theirs = std::make_unique<HeldByMember>(*member, dir, QFile::encodeName(QFileInfo(home).fileName()));
    ::close(dir);
    ASSERT_TRUE(theirs->opened()) << "the member, who may write the book, could not open its log and index";
    ASSERT_TRUE(save(45002, saves[1]));
    ASSERT_NO_FATAL_FAILURE(takeTheRight());
    QCoreApplication::processEvents(); // what an earlier step left to say is said before
    boxes.clear();
    EXPECT_TRUE(save(45003, saves[2])) << PlacedSaveFailureText(QStringLiteral("保存失败")).toStdString();
    if (programCloses) {
        // The files could not be begun again while the member's program had the book open: they are
        // at the user's next read once it has closed it.
        ASSERT_EQ(theirProgram->ask(CloseBook), QStringLiteral("closed"));
        EXPECT_EQ(notesRead(saves[2]), 1);
    }

    if (!programHolds || programCloses) {
        const QByteArray log = theirLog(page);
        EXPECT_EQ(theirs->write(HeldByMember::Log, log, 0), log.size()) << "the held descriptor of the log was taken back";
        EXPECT_EQ(theirs->write(HeldByMember::Index, QByteArray(IndexHeaderBytes, '\0'), 0), IndexHeaderBytes)
            << "the held descriptor of the index was taken back";
    }
    EXPECT_TRUE(save(45004, saves[3])) << PlacedSaveFailureText(QStringLiteral("保存失败")).toStdString();
    for (const QString &content : saves)
        EXPECT_EQ(notesRead(content), 1) << content.toStdString();
    EXPECT_EQ(notesRead(TheirNote), 0) << "the user's program read the member's page";
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::none_of(boxes.begin(), boxes.end(), [&](const ShownBox &b) { return b.text.contains(home); })) << shown().toStdString();
    book->FinishShadowCopy();
    book->CloseBook();
    theirs.reset();
    theirProgram.reset();
    reopenedHoldsEvery(saves);
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldDescriptorsTest, ::testing::Values(Holder::Nobody, Holder::MembersProgram, Holder::MembersProgramCloses),
                         [](const auto &info) {
                             return info.param == Holder::Nobody           ? "NobodyElse"
                                    : info.param == Holder::MembersProgram ? "MembersProgram"
                                                                           : "MembersProgramCloses";
                         });

// A log as SQLite writes it (its header's magic says the order of its checksums' words), and what a
// member who may still write it can make of it.
class LogBytes
{
public:
    explicit LogBytes(QByteArray Bytes) : m_bytes(std::move(Bytes)) {}

    const QByteArray &bytes() const { return m_bytes; }
    qint64 frameSize() const { return 24 + qint64(word(8, true)); }
    // The database's pages after the log's last commit (0: none there).
    quint32 pagesAfterLastCommit() const
    {
        quint32 pages = 0;
        for (qint64 at = 32; at + frameSize() <= m_bytes.size(); at += frameSize())
            if (const quint32 commit = word(at + 4, true); commit != 0)
                pages = commit;
        return pages;
    }
    // A commit frame of Page after the log's last frame, with the log's salts and checksums: SQLite
    // takes it for the log's next commit.
    QByteArray nextFrame(const NotePage &Page) const
    {
        const qint64 frames = (m_bytes.size() - 32) / frameSize();
        quint32 s1 = frames > 0 ? word(32 + (frames - 1) * frameSize() + 16, true) : word(24, true);
        quint32 s2 = frames > 0 ? word(32 + (frames - 1) * frameSize() + 20, true) : word(28, true);
        const QByteArray start = testenv::bigEndian32(Page.Number) + testenv::bigEndian32(pagesAfterLastCommit());
        checksum(start, s1, s2);
        checksum(Page.Bytes, s1, s2);
        return start + m_bytes.mid(16, 8) + testenv::bigEndian32(s1) + testenv::bigEndian32(s2) + Page.Bytes;
    }
    // The log's header begun again with other salts: SQLite then takes none of the frames after it.
    QByteArray newHeader() const
    {
        QByteArray header = m_bytes.left(16) + testenv::bigEndian32(0x0badf00d) + testenv::bigEndian32(0x5eed5eed);
        quint32 s1 = 0;
        quint32 s2 = 0;
        checksum(header, s1, s2);
        return header + testenv::bigEndian32(s1) + testenv::bigEndian32(s2);
    }

private:
    bool bigEndianSums() const { return (uchar(m_bytes.at(3)) & 1) != 0; }
    quint32 word(qint64 At, bool BigEndian) const
    {
        const auto b = [&](int i) { return quint32(uchar(m_bytes.at(qsizetype(At) + i))); };
        return BigEndian ? (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3) : (b(3) << 24) | (b(2) << 16) | (b(1) << 8) | b(0);
    }
    void checksum(const QByteArray &Data, quint32 &S1, quint32 &S2) const
    {
        const LogBytes data(Data);
        for (qsizetype i = 0; i + 8 <= Data.size(); i += 8) {
            S1 += data.word(i, bigEndianSums()) + S2;
            S2 += data.word(i + 4, bigEndianSums()) + S1;
        }
    }

    QByteArray m_bytes;
};

// The user's program holds the book and has saved; the user takes the member's right to write it,
// and before the user's program looks at the book again the member writes into its log: a commit of
// their own after the user's (through the right the log keeps until the user's program narrows it,
// or through a descriptor they opened while they could write), or the log's header begun again with
// other salts (so that none of the user's frames would count), or one of the user's frames changed.
// Whether the user's program then first reads, saves or closes: where every byte the user's program
// wrote is still its own, the log is made to hold just that (the header it wrote put back), every
// confirmed save of the user's reaches the book, nothing of the member's is read or kept, the user's
// program saves on, and the user is told once. Where one of the user's frames was changed, the log is
// refused as before: no save is confirmed after it, and the next open refuses the log.
enum class TheirWrite { AppendsThroughTheOldRight, AppendsThroughAHeldDescriptor, RewritesTheHeader, ChangesAUsersFrame };

class LogWrittenBeforeTheUsersNextLookTest : public UsersSavesTest, public ::testing::WithParamInterface<std::tuple<TheirWrite, FirstStep>>
{
};

TEST_P(LogWrittenBeforeTheUsersNextLookTest, EveryConfirmedSaveOfTheUsersIsKeptAndNothingOfTheirs)
{
    const auto [write, step] = GetParam();
    const bool refused = write == TheirWrite::ChangesAUsersFrame;
    const QString log = home + QStringLiteral("-wal");
    const QString kept = QStringLiteral("账簿的访问权限被改变以后，账簿旁的日志文件 %1 又被其他用户或程序写入过："
                                        "本程序保存的修改都已保留，其他写入的内容没有读取")
                             .arg(log);
    const QStringList &saves = ThreeSaves;
    const QString &after = SaveAfter;
    // Read before the user's program holds the book (a close here would drop its locks).
    const NotePage page = theirNotePage(testenv::readAll(home));
    ASSERT_GT(page.Size, 0) << "no page holds the user's note";
    int dir = -1;
    QByteArray name;
    ASSERT_NO_FATAL_FAILURE(openAndSave(saves[0], dir, name));
    std::unique_ptr<HeldByMember> held;
    if (write == TheirWrite::AppendsThroughAHeldDescriptor || write == TheirWrite::RewritesTheHeader) {
        held = std::make_unique<HeldByMember>(*member, dir, name);
        ASSERT_TRUE(held->opened()) << "the member, who may write the book, could not open its log and index";
    }
    ASSERT_NO_FATAL_FAILURE(saveTheRestAndTakeTheRight());

    const LogBytes ours(testenv::readAll(log));
    ASSERT_GT(ours.pagesAfterLastCommit(), 0u) << "the user's saves are not in the log";
    int written = -1;
    switch (write) {
    case TheirWrite::AppendsThroughTheOldRight:
        written = writtenByMember(*member, dir, {{name + "-wal", ours.bytes() + ours.nextFrame(page), true}});
        break;
    case TheirWrite::AppendsThroughAHeldDescriptor:
        written = held->write(HeldByMember::Log, ours.nextFrame(page), ours.bytes().size()) == ours.frameSize() ? 1 : 0;
        break;
    case TheirWrite::RewritesTheHeader:
        written = held->write(HeldByMember::Log, ours.newHeader(), 0) == 32 ? 1 : 0;
        break;
    case TheirWrite::ChangesAUsersFrame: {
        // The latest page that holds the user's first save, which a read would show.
        QByteArray changed = ours.bytes();
        const qsizetype at = changed.lastIndexOf(saves[0].toUtf8());
        ASSERT_GT(at, 32);
        written = writtenByMember(*member, dir, {{name + "-wal", changed.replace(at, saves[0].toUtf8().size(), TheirNote.toUtf8()), true}});
        break;
    }
    }
    ::close(dir);
    ASSERT_EQ(written, 1) << "the member could not write the log";

    QCoreApplication::processEvents(); // what an earlier step left to say is said before
    boxes.clear();
    bool savedAfter = false;
    if (step == FirstStep::Reads) {
        // A refused log may still leave what the program read of the book before to be read again.
        for (const QString &content : saves)
            EXPECT_TRUE(notesRead(content) == 1 || (refused && notesRead(content) == -1)) << content.toStdString();
        EXPECT_NE(notesRead(TheirNote), 1) << "the user's program read the member's page";
    }
    if (step != FirstStep::Closes) {
        savedAfter = save(45010, after);
        EXPECT_EQ(savedAfter, !refused) << PlacedSaveFailureText(QStringLiteral("保存失败")).toStdString();
        if (!refused)
            for (const QString &content : saves + QStringList{after})
                EXPECT_EQ(notesRead(content), 1) << content.toStdString();
    }
    book->FinishShadowCopy();
    book->CloseBook();
    QCoreApplication::processEvents();
    const auto told = std::count_if(boxes.begin(), boxes.end(), [&](const ShownBox &b) { return b.text == kept; });
    EXPECT_EQ(told, refused ? 0 : 1) << shown().toStdString();
    held.reset();

    const QString inBook = dumpDatabase(home, scratch);
    EXPECT_FALSE(inBook.contains(TheirNote)) << "the member's page reached the book";
    boxes.clear();
    if (refused) {
        EXPECT_FALSE(inBook.contains(after)) << "a save after the member changed the user's frame reached the book";
        EXPECT_NE(checkAndOpen(home), 0) << "the next open read the log the member changed";
        EXPECT_TRUE(shown().contains(log)) << shown().toStdString();
        return;
    }
    for (const QString &content : saves + (savedAfter ? QStringList{after} : QStringList{}))
        EXPECT_EQ(inBook.count(content), 1) << content.toStdString() << ": a confirmed save is gone from the book";
    reopenedHoldsEvery(saves);
}

// The member writes through the descriptors held from before again at the moment the user's program
// has kept the log with the user's saves alone (before it is written into the book and begun again):
// an appended frame of theirs or a header of new salts. Nothing of it is read: the log kept is a new
// file, and what the member holds leads to the one removed; every save of the user's stays.
enum class WriteAsKept { AppendsAFrame, RewritesTheHeader };

class MemberWritesAsTheLogIsKeptTest : public UsersSavesTest, public ::testing::WithParamInterface<WriteAsKept>
{
};

TEST_P(MemberWritesAsTheLogIsKeptTest, NothingWrittenThroughWhatTheyHeldIsReadAndEverySaveStays)
{
    const QString log = home + QStringLiteral("-wal");
    const QStringList &saves = ThreeSaves;
    const QString &after = SaveAfter;
    const NotePage page = theirNotePage(testenv::readAll(home));
    ASSERT_GT(page.Size, 0) << "no page holds the user's note";
    int dir = -1;
    QByteArray name;
    ASSERT_NO_FATAL_FAILURE(openAndSave(saves[0], dir, name));
    auto held = std::make_unique<HeldByMember>(*member, dir, name);
    ::close(dir);
    ASSERT_TRUE(held->opened()) << "the member, who may write the book, could not open its log and index";
    ASSERT_NO_FATAL_FAILURE(saveTheRestAndTakeTheRight());
    const LogBytes ours(testenv::readAll(log));
    ASSERT_EQ(held->write(HeldByMember::Log, ours.nextFrame(page), ours.bytes().size()), ours.frameSize());

    qint64 again = -1;
    const auto told = jet::SetLogKeptSign([&](const QString &) {
        again = GetParam() == WriteAsKept::AppendsAFrame ? held->write(HeldByMember::Log, ours.nextFrame(page), ours.bytes().size())
                                                         : held->write(HeldByMember::Log, ours.newHeader(), 0);
    });
    for (const QString &content : saves)
        EXPECT_EQ(notesRead(content), 1) << content.toStdString();
    EXPECT_NE(notesRead(TheirNote), 1) << "the user's program read the member's page";
    jet::SetLogKeptSign(told);
    EXPECT_GT(again, 0) << "the log was not kept, or the member could not write what they held";
    EXPECT_TRUE(save(45010, after)) << PlacedSaveFailureText(QStringLiteral("保存失败")).toStdString();
    book->FinishShadowCopy();
    book->CloseBook();
    held.reset();

    const QString inBook = dumpDatabase(home, scratch);
    EXPECT_FALSE(inBook.contains(TheirNote)) << "the member's page reached the book";
    for (const QString &content : saves + QStringList{after})
        EXPECT_EQ(inBook.count(content), 1) << content.toStdString() << ": a confirmed save is gone from the book";
    reopenedHoldsEvery(saves + QStringList{after});
}

INSTANTIATE_TEST_SUITE_P(Writes, MemberWritesAsTheLogIsKeptTest, ::testing::Values(WriteAsKept::AppendsAFrame, WriteAsKept::RewritesTheHeader),
                         [](const ::testing::TestParamInfo<WriteAsKept> &Info) {
                             return std::string(Info.param == WriteAsKept::AppendsAFrame ? "AppendsAFrame" : "RewritesTheHeader");
                         });

std::string writeAndStepName(const ::testing::TestParamInfo<std::tuple<TheirWrite, FirstStep>> &Info)
{
    static const char *const Writes[] = {"AppendsThroughTheOldRight", "AppendsThroughAHeldDescriptor", "RewritesTheHeader", "ChangesAUsersFrame"};
    static const char *const Steps[] = {"ReadsFirst", "SavesFirst", "ClosesFirst"};
    return std::string(Writes[int(std::get<0>(Info.param))]) + "_" + Steps[int(std::get<1>(Info.param))];
}

INSTANTIATE_TEST_SUITE_P(WritesAndSteps, LogWrittenBeforeTheUsersNextLookTest,
                         ::testing::Combine(::testing::Values(TheirWrite::AppendsThroughTheOldRight, TheirWrite::AppendsThroughAHeldDescriptor,
                                                              TheirWrite::RewritesTheHeader, TheirWrite::ChangesAUsersFrame),
                                            ::testing::Values(FirstStep::Reads, FirstStep::Saves, FirstStep::Closes)),
                         writeAndStepName);

} // namespace
} // namespace others_in_the_folder_test
} // namespace booktest
