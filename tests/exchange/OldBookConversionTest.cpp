// A book of the old format opened through the page controller with the data exchange installed: it
// is converted into a new book that holds its rows by name, and an import that fails part way
// through leaves the new book without any of them and puts the old book back.
#include "../shell/ShellBook.h"

#include "ExchangeInstall.h"

#include "HTMLNavigate.h"
#include "MainUnit.h"

#include "ExchangeBusy.h"
#include "IncExp.h"
#include "JetDate.h"
#include "PlantedNames.h"
#include "RefusingDisk.h"
#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace old_book_conversion_test {
namespace {

using namespace shelltest;
using booktest::errorText;

// What a book holds, by name instead of row IDs: persons, accounts, categories, and every
// statement line with its transaction.
const char *const Content[] = {
    "SELECT Name, Type FROM TBPerson ORDER BY Name",
    "SELECT Name, AcctType, CurrType FROM TBStdAcct ORDER BY Name",
    "SELECT c.CName, c.CType, (SELECT CName FROM TBCategory WHERE ID = c.ID1) FROM TBCategory c ORDER BY 1, 2",
    "SELECT cast(t.TDate AS integer), t.TransType, t.Description, (SELECT Name FROM TBPerson WHERE ID = t.PersonID), "
    "a.Name, c.CName, round(s.Amount, 4) FROM TBStatement s JOIN TBTransaction t ON t.ID = s.TransID "
    "LEFT JOIN TBStdAcct a ON a.ID = s.AcctID LEFT JOIN TBCategory c ON c.ID = s.CategoryID ORDER BY 1, 2, 3, 5, 7",
};

QString content(jet::Connection &C)
{
    QString all;
    for (const char *q : Content)
        all += testenv::rowsText(C, QString::fromLatin1(q)) + QStringLiteral("--\n");
    return all;
}

// Read from a copy: the file may lie in a folder others may write, where nothing is opened.
QString fileContent(const QString &File)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("content.db"));
    if (!QFile::copy(File, copy))
        return QStringLiteral("<cannot copy %1>").arg(File);
    jet::Connection c;
    jet::OpenOptions ro;
    ro.readOnly = true;
    c.open(copy, ro);
    return content(c);
}

int rows(jet::Connection &C, const char *Table)
{
    return testenv::rowsText(C, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(Table))).trimmed().toInt();
}

class OldBookConversion : public ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        if (HasFatalFailure())
            return;
        pages.add(QStringLiteral("TFinanceCenterFm"), [](TestPage &p) { p.FixedPage = true; });
        m_formHooks = TMainForm::Hooks();
        InstallExchange();
    }
    void TearDown() override
    {
        THTMLNavigate::RegisterCommand(QStringLiteral("_ExportData"), {});
        THTMLNavigate::RegisterCommand(QStringLiteral("_ImportData"), {});
        TMainForm::Hooks() = m_formHooks;
        ShellBookTest::TearDown(); // the controller's hooks too
    }

    // A book with two accounts, a person and two transactions saved through the model, then marked
    // as one of the old format.
    QString oldBook()
    {
        const QString old = newBook(QStringLiteral("Old.ls4"));
        booktest::editBook(old, QStringLiteral("INSERT INTO TBPerson (ID, Name, Type) VALUES (901, '张三', 0); "
                                               "INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES "
                                               "(501, '钱包', 1, 1), (502, '工资卡', 2, 1);"));
        EXPECT_TRUE(ctrl->OpenBook(old, false));
        jet::Connection &c = *CurrentConnection->GetConnection();
        const int salary = testenv::rowsText(c, QStringLiteral("SELECT ID FROM TBCategory WHERE CName = '工资收入'")).trimmed().toInt();
        const int meals = testenv::rowsText(c, QStringLiteral("SELECT min(ID) FROM TBCategory WHERE CType = 2 AND ID1 <> 0")).trimmed().toInt();
        EXPECT_GT(salary, 0);
        EXPECT_GT(meals, 0);
        TIncExp income;
        income.SetAcctID(502);
        income.SetCategory(salary);
        income.SetSum(Currency::fromUnits(5000));
        income.PersonID = 901;
        income.TDate = jetdate::encodeDate(2024, 3, 1);
        EXPECT_TRUE(income.Save());
        TIncExp meal;
        meal.SetAcctID(501);
        meal.SetCategory(meals);
        meal.SetSum(Currency::fromUnits(-35.5));
        meal.TDate = jetdate::encodeDate(2024, 3, 2);
        meal.Description = QStringLiteral("午饭 \"两人\"");
        EXPECT_TRUE(meal.Save());
        EXPECT_TRUE(ctrl->CloseBook());
        booktest::editBook(old, QStringLiteral("CREATE TABLE TBBeta (ID Bit)"));
        boxes.clear();
        return old;
    }

    TMainFormHooks m_formHooks;
};

TEST_F(OldBookConversion, TheOldBookIsConvertedAndKeepsItsRows)
{
    const QString old = oldBook();
    const QString before = fileContent(old);
    ASSERT_TRUE(before.contains(QStringLiteral("午饭 \"两人\""))) << before.toStdString();
    ASSERT_TRUE(before.contains(QStringLiteral("张三")));

    ASSERT_TRUE(ctrl->OpenBook(old, false)) << logText().toStdString();

    ASSERT_TRUE(ctrl->Book()->IsOpen());
    EXPECT_EQ(ctrl->Book()->FileName, old);
    QStringList names;
    EXPECT_FALSE(TableExists(ctrl->Book()->Connection, QStringLiteral("TBBeta"), &names)) << "a book of this version";
    EXPECT_EQ(content(*CurrentConnection->GetConnection()), before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("账簿升级完成！"))) << boxes[0].text.toStdString();
    EXPECT_FALSE(ExchangeBusy);
    EXPECT_TRUE(QFileInfo(ctrl->Book()->GetBackupFileName(old, true)).isFile()) << "the old book is kept";
}

// A family's old book, the book of another member open to the user's group, converted by the user:
// the new book keeps the old one's read and write bits for the family (never a set-ID bit).
TEST_F(OldBookConversion, AFamilysBookStaysOpenToTheFamily)
{
    const QString old = oldBook();
    const QByteArray file = QFile::encodeName(old);
    ASSERT_EQ(::chown(file.constData(), testenv::OtherUser, ::getegid()), 0);
    ASSERT_EQ(::chmod(file.constData(), 02660), 0);

    ASSERT_TRUE(ctrl->OpenBook(old, false)) << logText().toStdString();
    EXPECT_TRUE(ctrl->CloseBook());
    struct stat info {};
    ASSERT_EQ(::lstat(file.constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0660u) << std::oct << (info.st_mode & 07777);
}

// The old book's settings (start page, base currency, budget, password) are written into the new
// book after the import: a refused write of one is no conversion, and the old book goes back.
TEST_F(OldBookConversion, ARefusedWriteOfTheOldSettingsLeavesTheOldBookBack)
{
    const QString old = oldBook();
    const QString before = fileContent(old);
    const auto importData = TMainCtrl::Hooks().ImportForUpgrade;
    std::optional<testenv::RefusingDisk> disk;
    TMainCtrl::Hooks().ImportForUpgrade = [&](const QString &File, QObject *Progress) {
        const int imported = importData(File, Progress);
        // The next write of the new book is the first setting's.
        ctrl->Book()->FinishShadowCopy();
        const QString book = QFileInfo(ctrl->Book()->FileName).absoluteFilePath();
        disk.emplace(*CurrentConnection, book);
        wholefile_test::FailCall(1, ENOSPC, book);
        return imported;
    };

    EXPECT_FALSE(ctrl->OpenBook(old, false));
    testenv::RefusingDisk::failNothing();
    disk.reset();
    ctrl->CloseBook();

    EXPECT_EQ(fileContent(old), before) << "the old book is put back";
    EXPECT_NE(booktest::dumpDatabase(old, scratch).indexOf(QStringLiteral("TBBeta")), -1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, errorText(QStringLiteral("00002"), QStringLiteral("账簿升级失败！")));
    for (const auto &box : boxes)
        EXPECT_FALSE(box.text.contains(QStringLiteral("账簿升级完成"))) << "no success is said";
}

TEST_F(OldBookConversion, AnImportFailingPartWayLeavesTheNewBookEmptyAndTheOldOneBack)
{
    const QString old = oldBook();
    const QString before = fileContent(old);
    // The exported document gets a record of no known kind after its good transactions: persons,
    // accounts and the first transactions are imported before the import fails.
    const auto exportData = TMainCtrl::Hooks().ExportForUpgrade;
    TMainCtrl::Hooks().ExportForUpgrade = [exportData](const QString &File, const QString &Version, QObject *Progress) {
        const int result = exportData(File, Version, Progress);
        QByteArray doc = testenv::readAll(File);
        const qsizetype end = doc.lastIndexOf("</TRANSLIST>");
        if (result == 0 && end > 0 && doc.count("<TRANS ") == 2) {
            doc.insert(end, "<TRANS TRANSTYPE=\"x\"/>");
            testenv::writeAll(File, doc);
        }
        return result;
    };
    const auto importData = TMainCtrl::Hooks().ImportForUpgrade;
    int imported = 1;
    QString newBookFile;
    std::map<std::string, int> left;
    TMainCtrl::Hooks().ImportForUpgrade = [&](const QString &File, QObject *Progress) {
        imported = importData(File, Progress);
        newBookFile = ctrl->Book()->FileName;
        jet::Connection &c = *CurrentConnection->GetConnection();
        for (const char *table : {"TBPerson", "TBStdAcct", "TBTransaction", "TBStatement"})
            left[table] = rows(c, table);
        left["categories"] = rows(c, "TBCategory WHERE ID >= 100");
        return imported;
    };

    EXPECT_FALSE(ctrl->OpenBook(old, false));

    EXPECT_EQ(imported, -1);
    EXPECT_EQ(newBookFile, old) << "the new book is made under the old book's name";
    for (const char *table : {"TBPerson", "TBStdAcct", "TBTransaction", "TBStatement", "categories"})
        EXPECT_EQ(left[table], 0) << table << ": nothing of the document stays in the new book";
    EXPECT_FALSE(ExchangeBusy);
    EXPECT_FALSE(ctrl->Book()->IsOpen());
    EXPECT_EQ(fileContent(old), before) << "the old book is put back";
    EXPECT_NE(booktest::dumpDatabase(old, scratch).indexOf(QStringLiteral("TBBeta")), -1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, errorText(QStringLiteral("00002"), QStringLiteral("账簿升级失败！")));
}

// Another user in the backup folder or in the book's folder: the backup the conversion makes of the
// old book never follows a name they planted first (the backup's), nor a name they put in place of
// the file being written just after it was made or just before it is renamed into place (the copy is
// written in the user's private work folder and carried into a folder under one others may write as
// one whole file). An old book in a folder others may write is not opened at all, so never converted
// nor put back. Whatever the outcome the user's other files are unchanged, nothing is made where a
// link leads, the old book is never lost, and a backup the conversion counted on is a whole file of
// the user's alone.
enum class ConversionStep { Backup, PuttingTheOldBookBack };
enum class PlantedWhen { Before, Made, Renaming };

struct PlantedCase
{
    ConversionStep Step;
    testenv::Plant What;
    testenv::SharedFolder Where;
    PlantedWhen At;
};

std::vector<PlantedCase> plantedCases()
{
    std::vector<PlantedCase> cases;
    for (ConversionStep step : {ConversionStep::Backup, ConversionStep::PuttingTheOldBookBack})
        for (testenv::Plant p : testenv::AllPlants)
            for (testenv::SharedFolder f : testenv::AllSharedFolders)
                for (PlantedWhen at : {PlantedWhen::Before, PlantedWhen::Made, PlantedWhen::Renaming})
                    // The old book is back under its own name: nothing else is planted there first.
                    if (step == ConversionStep::Backup || at != PlantedWhen::Before)
                        cases.push_back({step, p, f, at});
    return cases;
}

std::string plantedCaseName(const ::testing::TestParamInfo<PlantedCase> &info)
{
    static const char *const at[] = {"Before", "Made", "Renaming"};
    const PlantedCase &c = info.param;
    return std::string(c.Step == ConversionStep::Backup ? "Backup_" : "PuttingTheOldBookBack_") + testenv::plantName(c.What)
           + "_" + testenv::sharedFolderName(c.Where) + "_" + at[int(c.At)];
}

class OldBookConversionPlanted : public OldBookConversion, public ::testing::WithParamInterface<PlantedCase>
{
protected:
    void TearDown() override
    {
        wholefile_test::NoUnnamedFiles(false);
        wholefile_test::OnTemporary({});
        for (const QString &f : std::as_const(shared))
            ::chmod(QFile::encodeName(f).constData(), 0700);
        OldBookConversion::TearDown();
    }
    QStringList shared;
};

TEST_P(OldBookConversionPlanted, NothingOfTheUsersFollowsANameAnotherUserPlanted)
{
    const PlantedCase &c = GetParam();
    const std::string where = plantedCaseName(::testing::TestParamInfo<PlantedCase>(c, 0));
    const testenv::ScopedUmask umask(077);
    testenv::Scene scene(folder.file(QStringLiteral("scene")));
    const QString old = oldBook();
    const QString before = fileContent(old);
    const QString backup = ctrl->Book()->GetBackupFileName(old, true); // makes the folder
    // The backup folder is the shared one; its "Upgrade" is the user's alone (made so), and what lies
    // in it is planted there all the same: the copy is safe whatever it finds.
    const QString workFolder = c.Step == ConversionStep::Backup ? QFileInfo(backup).absolutePath() : books;
    const QString sharedFolder = c.Step == ConversionStep::Backup ? QFileInfo(workFolder).absolutePath() : books;
    shared << sharedFolder;
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(sharedFolder, c.Where));
    if (c.At == PlantedWhen::Before) {
        ASSERT_NO_FATAL_FAILURE(scene.plant(backup, c.What));
    }

    int swapped = 0;
    bool armed = c.Step == ConversionStep::Backup;
    if (c.At != PlantedWhen::Before) {
        // The whole-file writer's temporary file is given a name as soon as it is made.
        wholefile_test::NoUnnamedFiles(true);
        const auto step = c.At == PlantedWhen::Made ? wholefile_test::TemporaryStep::Made : wholefile_test::TemporaryStep::Renaming;
        const QString in = workFolder + QLatin1Char('/');
        wholefile_test::OnTemporary([&, step, in](const QString &Temporary, wholefile_test::TemporaryStep At) {
            if (!armed || At != step || !Temporary.startsWith(in) || Temporary.mid(in.size()).contains(QLatin1Char('/')))
                return;
            ++swapped;
            scene.plant(Temporary, c.What);
        });
    }
    if (c.Step == ConversionStep::PuttingTheOldBookBack) {
        // The import fails: the old book is put back from its backup, and only that copy is swapped.
        TMainCtrl::Hooks().ImportForUpgrade = [&](const QString &, QObject *) {
            armed = true;
            return -1;
        };
    }

    const bool said = ctrl->OpenBook(old, false);
    wholefile_test::OnTemporary({});
    ctrl->CloseBook();

    scene.expectNothingReachedOthers(where);
    if (c.Step == ConversionStep::PuttingTheOldBookBack) {
        // The book's folder is the shared one: the old book is not opened, and the box says why.
        QString shown;
        for (const auto &b : boxes)
            shown += b.text + QLatin1Char('\n');
        EXPECT_FALSE(said) << where;
        EXPECT_EQ(swapped, 0) << where;
        EXPECT_EQ(fileContent(old), before) << where << ": the old book stays as it was";
        EXPECT_TRUE(shown.contains(QStringLiteral("其他用户也可以写入"))) << where << ": " << shown.toStdString();
        return;
    }
    if (c.At != PlantedWhen::Before) {
        EXPECT_GT(swapped, 0) << where << ": the work file was never swapped";
        EXPECT_FALSE(said) << where;
    }
    // The old book is never lost: under its own name, or (when it could not be put back) in its
    // backup, whole and the user's alone.
    const QString kept = c.Step == ConversionStep::Backup || said ? old : backup;
    if (c.Step == ConversionStep::Backup && !said) {
        EXPECT_EQ(fileContent(old), before) << where << ": the old book stays as it was";
    }
    if (said || c.Step == ConversionStep::PuttingTheOldBookBack) {
        testenv::Scene::expectUsersOwnFile(backup, QByteArray("SQLite format 3", 16), where + " (the backup)");
        if (c.Step == ConversionStep::PuttingTheOldBookBack) {
            EXPECT_EQ(fileContent(backup), before) << where << ": the backup is the old book";
        }
    }
    testenv::Scene::expectUsersOwnFile(kept, QByteArray("SQLite format 3", 16), where + " (the book)");
    testenv::Scene::expectUsersOwnFile(old, QByteArray("SQLite format 3", 16), where + " (the book's name)");
}

INSTANTIATE_TEST_SUITE_P(Everywhere, OldBookConversionPlanted, ::testing::ValuesIn(plantedCases()), plantedCaseName);

// Another user in the old book's folder, before it is opened: a name beside it that SQLite keeps its
// journal, log or shared memory under is not the user's. The old book is neither converted nor
// opened: the box says which name is not the user's, and nothing of the user's or of the other
// user's changes.
struct BesideCase
{
    const char *Suffix;
    testenv::Plant What;
};

std::vector<BesideCase> besideCases()
{
    std::vector<BesideCase> cases;
    for (const char *suffix : {"-wal", "-journal", "-shm"})
        for (testenv::Plant p : testenv::AllPlants)
            cases.push_back({suffix, p});
    return cases;
}

std::string besideCaseName(const ::testing::TestParamInfo<BesideCase> &info)
{
    return std::string(info.param.Suffix + 1) + "_" + testenv::plantName(info.param.What);
}

class OldBookBesidePlanted : public OldBookConversion, public ::testing::WithParamInterface<BesideCase>
{
protected:
    void TearDown() override
    {
        ::chmod(QFile::encodeName(books).constData(), 0700);
        OldBookConversion::TearDown();
    }
};

TEST_P(OldBookBesidePlanted, TheOldBookIsNotOpenedAndTheBoxSaysWhy)
{
    const BesideCase &c = GetParam();
    const std::string where = besideCaseName(::testing::TestParamInfo<BesideCase>(c, 0));
    const testenv::ScopedUmask umask(077);
    testenv::Scene scene(folder.file(QStringLiteral("scene")));
    const QString old = oldBook();
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(books, testenv::SharedFolder::OpenToAll));
    const QString planted = old + QLatin1String(c.Suffix);
    ASSERT_NO_FATAL_FAILURE(scene.plant(planted, c.What));
    const QByteArray before = booktest::fileHash(old);

    EXPECT_FALSE(ctrl->OpenBook(old, false)) << where;
    ctrl->CloseBook();

    QString shown;
    for (const auto &b : boxes)
        shown += b.text + QLatin1Char('\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("不能打开账簿：") + testenv::besideBookReason(planted, c.What))) << where << ": " << shown.toStdString();
    scene.expectNothingReachedOthers(where);
    EXPECT_EQ(booktest::fileHash(old), before) << where;
}

INSTANTIATE_TEST_SUITE_P(EveryPlant, OldBookBesidePlanted, ::testing::ValuesIn(besideCases()), besideCaseName);

} // namespace
} // namespace old_book_conversion_test
