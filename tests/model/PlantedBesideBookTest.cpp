// Another user in the folder of a book, before it is opened: what SQLite keeps beside a database
// file under names of its own ("-journal", "-wal", "-shm") is put there first, as a link to a file
// of the user's elsewhere, a link that leads nowhere, a second name of a file of the user's, a file
// of the other user's (set-ID or open to all) or a pipe. Every open of a book file (the book's open
// and check, the companion's check, a backup's source and target, a restore's source and target, the
// shadow copy's source, the compaction) refuses the file and says which name beside it is not the
// user's, and nothing of the user's or of the other user's changes.
#include "BookFixture.h"
#include "ShadowCopy.h"

#include "ErrProcess.h"
#include "PlantedNames.h"

#include <functional>
#include <iterator>
#include <vector>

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
};

struct Opener
{
    const char *Name;
    // The database file beside which the names are planted.
    std::function<QString(PlantedBesideFixture &)> File;
    // Runs the action; true when the program said it succeeded. Shown gets what the user is told.
    std::function<bool(PlantedBesideFixture &, QString &Shown)> Run;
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
     [](PlantedBesideFixture &f, QString &s) { return fromBoxes(f, s, f.book->BackupBook(f.home, backupOf(f), true)); }},
    {"RestoreSource", backupOf,
     [](PlantedBesideFixture &f, QString &s) { return fromBoxes(f, s, f.book->RestoreBook(backupOf(f), restoredBook(f))); }},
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

    EXPECT_FALSE(said) << where << ": opened beside a file that is not the user's";
    EXPECT_TRUE(shown.contains(testenv::besideBookReason(planted, c.What))) << where << ": " << shown.toStdString();
    scene->expectNothingReachedOthers(where);
    EXPECT_EQ(fileHash(file), before) << where;
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    std::string suffix = info.param.Suffix + 1; // without the dash
    return std::string(info.param.Who->Name) + "_" + suffix + "_" + testenv::plantName(info.param.What);
}

INSTANTIATE_TEST_SUITE_P(EveryOpen, PlantedBesideBookTest, ::testing::ValuesIn(allCases()), caseName);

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

} // namespace
} // namespace planted_beside_book_test
} // namespace booktest
