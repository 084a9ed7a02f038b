// Another user in the folder of a book: every file the book's own writers make, replace or remove by
// name beside the book (the shadow copy's mark, the shadow copy and its work file, backups, new
// books, restored books, compaction, the copy of an upgrade backup) against what another user may
// have put under that name first, or in place of a work file while the program works on it.
//
// Whatever the outcome: the user's other files are unchanged byte for byte, nothing is made where a
// link leads, nothing of the book reaches a file of the other user, and what the program says it
// made is a file of the user's alone, without set-ID bits. A work file that is no longer the one
// the program made is never taken for the copy.
#include "BookFixture.h"
#include "ShadowCopy.h"

#include "JetConnection.h"
#include "PlantedNames.h"
#include "WholeFile.h"

#include <functional>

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
    }
    void TearDown() override
    {
        wholefile_test::OnTemporary({});
        ::chmod(QFile::encodeName(books).constData(), 0700);
        BookFixture::TearDown();
    }

    std::unique_ptr<testenv::Scene> scene;
    testenv::ScopedUmask umask{077};
    QString backupFile; // a backup made before the case, for the restore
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
};

const QByteArray DatabaseHead("SQLite format 3", 16);

bool makeShadowCopy(PlantedNameFixture &f)
{
    const QString shadow = f.shadowOf(f.home);
    return TShadowCopy::Make(f.home, shadow, shadow + QStringLiteral(".unchecked")) == TShadowCopyState::Done;
}

const Writer Writers[] = {
    {"ShadowMark", [](PlantedNameFixture &f) { return f.shadowOf(f.home) + QStringLiteral(".unchecked"); }, "",
     makeShadowCopy, QByteArray()},
    {"ShadowCopy", [](PlantedNameFixture &f) { return f.shadowOf(f.home); }, ".tmp", makeShadowCopy, DatabaseHead},
    {"Backup", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/Home_2024-05-01.ls4k"); }, ".tmp",
     [](PlantedNameFixture &f) { return f.book->BackupBook(f.home, f.books + QStringLiteral("/Home_2024-05-01.ls4k"), true); },
     DatabaseHead},
    {"CompactionOfTheBook", nullptr, ".compact", [](PlantedNameFixture &f) { return f.book->CompactBook(f.home, QString()); },
     DatabaseHead},
    {"NewBook", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/New.ls4"); }, ".tmp",
     [](PlantedNameFixture &f) { return f.book->CreateBook(f.books + QStringLiteral("/New.ls4")); }, DatabaseHead},
    {"RestoredBook", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/Restored.ls4"); }, ".tmp",
     [](PlantedNameFixture &f) { return f.book->RestoreBook(f.backupFile, f.books + QStringLiteral("/Restored.ls4")); },
     DatabaseHead},
    {"UpgradeBackupCopy", [](PlantedNameFixture &f) { return f.books + QStringLiteral("/Home_up.ls4k"); }, ".copy",
     [](PlantedNameFixture &f) {
         jet::Connection c;
         c.open(f.home);
         c.copyTo(f.books + QStringLiteral("/Home_up.ls4k"));
         return true;
     },
     DatabaseHead},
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
        for (Plant p : testenv::AllPlants)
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
    try {
        said = c.Who->Run(*this);
    } catch (const std::exception &) {
        said = false; // a refusal its caller reports
    }
    wholefile_test::OnTemporary({});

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
