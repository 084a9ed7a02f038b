// Another user in the folder of a book: every file the book's own writers make, replace or remove by
// name beside the book (the shadow copy's mark, the shadow copy and its work file, backups, new
// books, restored books, compaction, the copy of an upgrade backup, and the folder the upgrade
// backup goes into) against what another user may
// have put under that name first, or in place of a work file while the program works on it.
//
// Whatever the outcome: the user's other files are unchanged byte for byte, nothing is made where a
// link leads, nothing of the book reaches a file of the other user, and what the program says it
// made is a file of the user's alone, without set-ID bits. A work file that is no longer the one
// the program made is never taken for the copy.
//
// SQLite makes nothing in such a folder: what works on a book there (its shadow copy and mark, its
// compaction, a restore into it) is refused and names the folder, and a backup, a new book or a copy
// of a book of the user's own folder is written in the user's private work folder and carried into
// the shared one as one whole file, whose temporary file is the one swapped.
#include "BookFixture.h"
#include "BookUpgrade.h"
#include "ShadowCopy.h"

#include "ErrProcess.h"
#include "JetConnection.h"
#include "PlantedNames.h"
#include "WholeFile.h"

#include <functional>
#include <iterator>
#include <vector>

namespace booktest {
namespace planted_name_test {
namespace {

using testenv::Plant;
using testenv::SharedFolder;

// Before: under the final name before the action. Made, Renaming: in place of the work file, just
// after it was made and just before it is renamed into place.
enum class When { Before, Made, Renaming };

const char *whenName(When w)
{
    switch (w) {
    case When::Before: return "Before";
    case When::Made: return "Made";
    case When::Renaming: return "Renaming";
    }
    return "";
}

class PlantedNameFixture : public BookFixture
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
        wholefile_test::NoUnnamedFiles(false);
        wholefile_test::OnTemporary({});
        ::chmod(QFile::encodeName(books).constData(), 0700);
        BookFixture::TearDown();
    }

    std::unique_ptr<testenv::Scene> scene;
    testenv::ScopedUmask umask{077};
    QString backupFile; // a backup made before the case, for the restore
    QString mine;       // the user's book in a folder of the user's alone
};

struct Writer
{
    const char *Name;
    // The name another user plants before the action (none: the writer makes no new name there).
    std::function<QString(PlantedNameFixture &)> Target;
    // The end of the name of the work file that is swapped at Made and Renaming (empty: none).
    const char *WorkSuffix;
    // Runs the action; true when the program said it succeeded.
    std::function<bool(PlantedNameFixture &)> Run;
    // What the user's file under Target begins with when the program said so (empty: it is gone).
    QByteArray Head;
    // The reason of a failure reaches the book's boxes (LastFileFailure, FailureReason).
    bool SaysWhy = false;
    // Target is a folder the program makes or uses inside the shared folder: what another user put
    // there first is refused, never followed.
    bool Folder = false;
    // It works on the book in the shared folder: refused for the folder, nothing made there.
    bool RefusedForTheFolder = false;
};

const QByteArray DatabaseHead("SQLite format 3", 16);

bool makeShadowCopy(PlantedNameFixture &f)
{
    const QString shadow = f.shadowOf(f.home);
    return TShadowCopy::Make(f.home, shadow, shadow + QStringLiteral(".unchecked")) == TShadowCopyState::Done;
}

const Writer Writers[] = {
    {"ShadowMark", [](PlantedNameFixture &f) { return f.shadowOf(f.home) + QStringLiteral(".unchecked"); }, "",
     makeShadowCopy, QByteArray(), false, false, true},
    {"ShadowCopy", [](PlantedNameFixture &f) { return f.shadowOf(f.home); }, "", makeShadowCopy, DatabaseHead, false, false, true},
    {"Backup", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/Home_2024-05-01.ls4k"); }, ".part",
     [](PlantedNameFixture &f) { return f.book->BackupBook(f.mine, f.books + QStringLiteral("/Home_2024-05-01.ls4k"), true); },
     DatabaseHead, true},
    {"NewBook", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/New.ls4"); }, ".part",
     [](PlantedNameFixture &f) { return f.book->CreateBook(f.books + QStringLiteral("/New.ls4")); }, DatabaseHead, true},
    {"RestoredBook", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/Restored.ls4"); }, "",
     [](PlantedNameFixture &f) { return f.book->RestoreBook(f.backupFile, f.books + QStringLiteral("/Restored.ls4")); },
     DatabaseHead, true, false, true},
    {"CopyOfABook", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/Copied.ls4k"); }, ".part",
     [](PlantedNameFixture &f) { return f.book->CopyBookFile(f.mine, f.books + QStringLiteral("/Copied.ls4k")); },
     DatabaseHead, true},
    {"UpgradeBackupCopy", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/Home_up.ls4k"); }, ".part",
     [](PlantedNameFixture &f) {
         jet::Connection c;
         c.open(f.mine);
         c.copyTo(f.books + QStringLiteral("/Home_up.ls4k"));
         return true;
     },
     DatabaseHead, true},
    // The backup folder is the shared one: the upgrade's backup goes into its "Upgrade".
    {"UpgradeBackupFolder", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/Upgrade"); }, "",
     [](PlantedNameFixture &f) {
         f.settings->SetBackupPath(f.books);
         const QString backup = UpgradeBackupFileName(*f.book);
         jet::Connection c;
         c.open(f.mine);
         c.copyTo(backup);
         return true;
     },
     QByteArray(), false, true},
};

struct Case
{
    const Writer *Who;
    Plant What;
    SharedFolder Where;
    When At;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Writer &w : Writers)
        for (Plant p : w.Folder ? std::vector<Plant>(std::begin(testenv::FolderPlants), std::end(testenv::FolderPlants))
                                : std::vector<Plant>(std::begin(testenv::AllPlants), std::end(testenv::AllPlants)))
            for (SharedFolder f : testenv::AllSharedFolders)
                for (When when : {When::Before, When::Made, When::Renaming}) {
                    if ((when == When::Before && !w.Target) || (when != When::Before && !*w.WorkSuffix))
                        continue;
                    cases.push_back({&w, p, f, when});
                }
    return cases;
}

class PlantedNameTest : public PlantedNameFixture, public ::testing::WithParamInterface<Case>
{
};

TEST_P(PlantedNameTest, NothingOfTheUsersFollowsANameAnotherUserPlanted)
{
    const Case &c = GetParam();
    const std::string where = std::string(c.Who->Name) + " " + testenv::plantName(c.What) + " "
                              + testenv::sharedFolderName(c.Where) + " " + whenName(c.At);
    if (QLatin1String(c.Who->Name) == QLatin1String("RestoredBook")) {
        backupFile = folder.file(QStringLiteral("Home_2024-04-01.ls4k"));
        ASSERT_TRUE(book->BackupBook(home, backupFile, true));
    }
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(books, c.Where));
    const QString target = c.Who->Target ? c.Who->Target(*this) : QString();
    if (c.At == When::Before) {
        ASSERT_NO_FATAL_FAILURE(scene->plant(target, c.What));
    }
    int swapped = 0;
    if (c.At != When::Before) {
        // The whole-file writer's temporary file is given a name as soon as it is made.
        wholefile_test::NoUnnamedFiles(true);
        const auto step = c.At == When::Made ? wholefile_test::TemporaryStep::Made : wholefile_test::TemporaryStep::Renaming;
        const QString suffix = QString::fromLatin1(c.Who->WorkSuffix);
        const QString in = books + QLatin1Char('/');
        wholefile_test::OnTemporary([&, step, suffix, in](const QString &Temporary, wholefile_test::TemporaryStep At) {
            if (At != step || !Temporary.startsWith(in) || !Temporary.endsWith(suffix)
                || Temporary.mid(in.size()).contains(QLatin1Char('/')))
                return;
            ++swapped;
            scene->plant(Temporary, c.What);
        });
    }
    bool said = false;
    QString why; // what the caller's box says under its message
    try {
        said = c.Who->Run(*this);
        why = book->LastFileFailure();
    } catch (const std::exception &e) {
        said = false; // a refusal its caller reports
        why = book->FailureReason(e);
        if (c.Who->Folder)
            why = ExceptionText(e);
    }
    wholefile_test::OnTemporary({});

    if (c.Who->Folder) {
        EXPECT_FALSE(said) << where << ": a folder another user put there was used";
        EXPECT_TRUE(why.contains(QStringLiteral("Upgrade"))) << where << ": " << why.toStdString();
    }
    if (c.Who->RefusedForTheFolder) {
        EXPECT_FALSE(said) << where << ": worked on a book in a folder others may write";
    }
    // A work file swapped once made or just before its rename: the box says so, not whatever errno
    // was left.
    if (c.At != When::Before && c.Who->SaysWhy) {
        EXPECT_EQ(why, FileErrorReason(ESTALE)) << where;
    }

    scene->expectNothingReachedOthers(where);
    if (c.At != When::Before) {
        EXPECT_GT(swapped, 0) << where << ": the work file was never swapped";
        EXPECT_FALSE(said) << where << ": a work file that is not the one written was taken for the copy";
    }
    if (said && !target.isEmpty() && !c.Who->Head.isEmpty()) {
        testenv::Scene::expectUsersOwnFile(target, c.Who->Head, where);
    }
    // The book itself stays whole and the user's.
    testenv::Scene::expectUsersOwnFile(home, DatabaseHead, where + " (the book)");
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return std::string(info.param.Who->Name) + "_" + testenv::plantName(info.param.What) + "_"
           + testenv::sharedFolderName(info.param.Where) + "_" + whenName(info.param.At);
}

INSTANTIATE_TEST_SUITE_P(Everywhere, PlantedNameTest, ::testing::ValuesIn(allCases()), caseName);

} // namespace
} // namespace planted_name_test
} // namespace booktest
