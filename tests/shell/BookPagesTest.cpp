// The controller's book: opening and closing, the pages kept in the book, the caption and the
// conversion of a book of the old format.
#include "ShellBook.h"

#include "Book.h"
#include "InstanceReceiver.h"
#include "UpgradeBetaBookUFM.h"

#include <QLabel>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace book_pages_test {

using namespace shelltest;
using booktest::errorText;

namespace {

// The names serve both as the classes to show and as the titles the test pages report; the book's
// saved list holds them in capitals.
const QString Cash = QStringLiteral("TCashRegisterFm");
const QString Categories = QStringLiteral("TCategoryListFm");
const QString Report = QStringLiteral("TRptIncExpFm");

// Runs the controller with test pages instead of real ones and checks it from three sides: the
// pages in its cache, the notes kept by the site and side bar, and the rows it leaves in the
// book's TbHistory table.
class BookPagesTest : public ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        if (HasFatalFailure())
            return;
        // The page classes have to be known before a book is opened, because opening already shows
        // one. The flags make the four behave differently: a fixed page stays out of the saved
        // list, a register keeps its tab, and a report is rebuilt when data changes.
        pages.add(QStringLiteral("TFinanceCenterFm"), [](TestPage &p) { p.FixedPage = true; });
        pages.add(Cash, [](TestPage &p) { p.RegisterPage = true; });
        pages.add(Categories);
        pages.add(Report, [](TestPage &p) { p.ReportPage = true; });
    }
    // Reads the saved list through a connection of its own, one line per row in the order written.
    // The bar separates the columns but also occurs inside ClassName: TCASHREGISTERFM|2|5 is the
    // class cell TCASHREGISTERFM|2 followed by the number 5.
    QString savedPages(const QString &File)
    {
        jet::Connection c;
        c.open(File);
        return testenv::rowsText(c, QStringLiteral("SELECT ClassName, InnerNumber FROM TbHistory ORDER BY rowid"));
    }
    // Looks the page up without showing it, so its tab and refresh count stay as the controller
    // left them. The cast relies on the tests registering nothing but test pages.
    TestPage *cachedPage(const QString &Name, int Id)
    {
        const int hit = ctrl->PageCache->IndexOf(Name, Id, false);
        return static_cast<TestPage *>(ctrl->PageCache->GetPage(hit));
    }
    // Gives the boxes as a list, so that comparing it with a single expected text also fails on an
    // extra box.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &b : boxes)
            texts << b.text;
        return texts;
    }
};

TEST_F(BookPagesTest, ARegisterIsSavedWithItsTabAndReopensOnIt)
{
    // Without this setting the list would be written at closing but not read at the next opening.
    Settings->SetKeepOpenWindows(true);
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    EXPECT_EQ(currentTitle(), QStringLiteral("TFinanceCenterFm")) << "the book names no start page";
    ASSERT_TRUE(ctrl->ShowForm(Cash, 5, false, 2));
    // The list page is shown on tab 3 on purpose: only the register's tab is saved, so this page
    // comes back on tab 0.
    ASSERT_TRUE(ctrl->ShowForm(Categories, 0, false, 3));
    ASSERT_TRUE(ctrl->CloseBook());
    EXPECT_EQ(ctrl->PageCache->Count(), 0);
    // The register on tab 2 with number 5 becomes TCASHREGISTERFM|2|5 and the list page
    // TCATEGORYLISTFM|0. The finance centre was open as well but is a fixed page and is left out.
    EXPECT_EQ(savedPages(home), QStringLiteral("TCASHREGISTERFM|2|5\nTCATEGORYLISTFM|0\n"));

    ASSERT_TRUE(ctrl->OpenBook(home, false));
    TestPage *cash = cachedPage(Cash, 5);
    TestPage *categories = cachedPage(Categories, 0);
    ASSERT_TRUE(cash);
    ASSERT_TRUE(categories);
    EXPECT_EQ(cash->Tab, 2);
    EXPECT_EQ(categories->Tab, 0);
    EXPECT_EQ(cash->Refreshes, 0) << "restored pages are neither refreshed nor recorded";
    // Only the page shown at opening enters the history; the two restored ones wait in the cache
    // and the side bar.
    EXPECT_EQ(history(), QStringLiteral("[TFinanceCenterFm/0]"));
    EXPECT_TRUE(sideBar.listed(indexOf(Cash), 5));
}

TEST_F(BookPagesTest, WithoutKeepOpenWindowsTheListIsWrittenButNotRead)
{
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    ASSERT_TRUE(ctrl->ShowForm(Cash, 5, false, 0));
    ASSERT_TRUE(ctrl->CloseBook());
    // Tab 0 is not written, so the class cell is the bare name and the 5 is the number column.
    EXPECT_EQ(savedPages(home), QStringLiteral("TCASHREGISTERFM|5\n"));
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    EXPECT_EQ(ctrl->PageCache->IndexOf(Cash, 5, false), -1);
    // The one page left is the finance centre that opening shows by itself.
    EXPECT_EQ(ctrl->PageCache->Count(), 1);
}

TEST_F(BookPagesTest, ANegativeNumberWithoutTabReopensOnTabOne)
{
    Settings->SetKeepOpenWindows(true);
    // Two rows the controller would not write in this form today. The first has a negative number
    // and no tab, and must open number 7 on tab 1; the second has a tab that is no number, which
    // counts as 0.
    booktest::editBook(home, QStringLiteral("INSERT INTO TbHistory VALUES ('TCASHREGISTERFM', -7), ('TCATEGORYLISTFM|x', 0)"));
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    ASSERT_TRUE(cachedPage(Cash, 7));
    EXPECT_EQ(cachedPage(Cash, 7)->Tab, 1);
    ASSERT_TRUE(cachedPage(Categories, 0));
    EXPECT_EQ(cachedPage(Categories, 0)->Tab, 0);
}

TEST_F(BookPagesTest, AStaleReportPageRebuildsThroughItsMessageAndAFirstShownOneAtOnce)
{
    // Any count above 0 makes a page that was never built look out of date, since its stamp starts
    // at 0.
    DataChangeCount = 3;
    ASSERT_TRUE(ctrl->ShowForm(Report, 0, false, 0));
    TestPage *report = current();
    EXPECT_EQ(report->Refreshes, 1) << "stamp 0: refreshed at once";
    ASSERT_TRUE(ctrl->ShowForm(Categories, 0, false, 0));
    // The report was built at count 3 and the count is now 4, so showing it again finds it stale.
    ++DataChangeCount;
    ASSERT_TRUE(ctrl->ShowForm(Report, 0, false, 0));
    EXPECT_EQ(report->Refreshes, 1);
    EXPECT_FALSE(report->Received.contains(UM_REBUILDREPORT)) << "posted, not sent";
    // Runs the event loop once, which is when a posted message reaches the page; a sent one would
    // have arrived before ShowForm returned.
    QCoreApplication::processEvents();
    EXPECT_TRUE(report->Received.contains(UM_REBUILDREPORT));
}

TEST_F(BookPagesTest, TheOpenBookAgainIsTrueAndNothingElse)
{
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    ASSERT_TRUE(ctrl->ShowForm(Cash, 5, false, 0));
    const QString hist = history();
    const QStringList notices = site.Notices;
    boxes.clear();
    // Where native separators leave the path as it is, the name is passed in capitals, so the open
    // book must be recognised whatever its letter case. Where they change it, the plain name is
    // used.
    EXPECT_TRUE(ctrl->OpenBook(QDir::toNativeSeparators(home).toUpper() == home.toUpper() ? home.toUpper() : home, false));
    EXPECT_EQ(history(), hist);
    EXPECT_EQ(site.Notices, notices);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(currentTitle(), Cash);
}

TEST_F(BookPagesTest, ABookHeldByAnotherInstanceIsReportedFromTheSecondAttemptOnly)
{
    const QString held = newBook(QStringLiteral("Held.ls4"));
    // Holds the file as a second running program would, for as long as this object lives.
    booktest::OtherInstance other(held);
    ASSERT_TRUE(other.holds());

    EXPECT_FALSE(ctrl->OpenBook(held, false));
    // The first attempt fails without a word; only the next one may show the message, so the order
    // of the two calls is the point of the test.
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ctrl->OpenBook(held, false));
    EXPECT_EQ(boxTexts(), QStringList{errorText(QStringLiteral("00003"),
                                                QStringLiteral("账簿 Held.ls4 已经被其它的已运行的Tovrin Larkspend Brellan版所打开！"))});
    EXPECT_FALSE(ctrl->Book()->IsOpen());
}

TEST_F(BookPagesTest, AMissingFileOrABackupLeavesTheOpenBookOpen)
{
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    const QString backup = books + QStringLiteral("/Home_2026-01-01.ls4k");
    ASSERT_TRUE(testenv::copyFile(home, backup)); // read without dropping the open book's locks
    for (const QString &file : {books + QStringLiteral("/Missing.ls4"), backup}) {
        boxes.clear();
        // Emptied so that the check below sees what the failed attempt itself puts in: the book
        // that stayed open, and not the file that was refused.
        site.Recent.clear();
        EXPECT_FALSE(ctrl->OpenBook(file, false)) << file.toStdString();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(ctrl->Book()->IsOpen());
        EXPECT_EQ(ctrl->Book()->FileName, home);
        // A failed opening must release the window again, or the book that stayed open could not
        // be used.
        EXPECT_FALSE(site.Locked);
        EXPECT_EQ(site.Recent, QStringList{home});
        EXPECT_EQ(currentTitle(), QStringLiteral("TFinanceCenterFm"));
    }
}

TEST_F(BookPagesTest, TheCaptionNamesADataFolderBookByNameAndAnyOtherByPath)
{
    EXPECT_TRUE(ctrl->OpenBook(home, false));
    EXPECT_EQ(site.Title, QStringLiteral("Tovrin Larkspend Brellan版 - %1 - [TFinanceCenterFm]").arg(home));
    // The folder decides the form of the caption: this book lies in the Data folder of the
    // installation and appears as its bare name, without folder or ending, while the home book
    // lies elsewhere and appears with its whole path.
    const QString inData = testenv::copyTemplateBook(install + QStringLiteral("/Data"), QStringLiteral("我的家.ls4"));
    ASSERT_FALSE(inData.isEmpty());
    ASSERT_TRUE(ctrl->OpenBook(inData, false));
    EXPECT_EQ(site.Title, QStringLiteral("Tovrin Larkspend Brellan版 - 我的家 - [TFinanceCenterFm]"));
    // Only the part in brackets changes; the book's name is kept.
    ctrl->UpdateCaption(QStringLiteral("别的"));
    EXPECT_EQ(site.Title, QStringLiteral("Tovrin Larkspend Brellan版 - 我的家 - [别的]"));
    ASSERT_TRUE(ctrl->CloseBook());
    EXPECT_EQ(site.Title, QStringLiteral("Tovrin Larkspend Brellan版"));
}

TEST_F(BookPagesTest, CloseBookStopsWhileTheCurrentPageRefusesToClose)
{
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    ASSERT_TRUE(ctrl->ShowForm(Cash, 5, false, 1));
    current()->RefuseClose = true;
    EXPECT_FALSE(ctrl->CloseBook());
    EXPECT_TRUE(ctrl->Book()->IsOpen());
    EXPECT_EQ(currentTitle(), Cash);
    // The finance centre and the register: the refusal must come before any page is dropped from
    // the cache.
    EXPECT_EQ(ctrl->PageCache->Count(), 2);
    EXPECT_FALSE(site.Locked);
    EXPECT_FALSE(sideBar.Locked);
    // Another book needs the open one closed first, so the same refusal stops this too.
    EXPECT_FALSE(ctrl->OpenBook(newBook(QStringLiteral("Other.ls4")), false)) << "nor is another book opened";
    EXPECT_EQ(ctrl->Book()->FileName, home);
}

TEST_F(BookPagesTest, TheStartPageIsShownOnceAfterTheNextOpen)
{
    // The blanks around the name must be trimmed before the class is looked up.
    ctrl->StartPage = QStringLiteral(" TCategoryListFm ");
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    EXPECT_EQ(currentTitle(), Categories);
    // Emptied once used, so a later opening goes by the book's own start page again.
    EXPECT_TRUE(ctrl->StartPage.isEmpty());
}

TEST_F(BookPagesTest, TheBooksStartPageIsShownUnlessItsAccountIsGone)
{
    // Row 4 of TBSystem holds the start page, its class in NameValue and its number in SysValue.
    // No account has the number -999, so the register is passed over for the finance centre.
    booktest::editBook(home, QStringLiteral("UPDATE TBSystem SET NameValue='TCashRegisterFm', SysValue='-999' WHERE ID=4"));
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    EXPECT_EQ(currentTitle(), QStringLiteral("TFinanceCenterFm"));
    ASSERT_TRUE(ctrl->CloseBook());
    // Edited after closing, so the next opening reads the new value; a category list needs no
    // account and number 0 is accepted.
    booktest::editBook(home, QStringLiteral("UPDATE TBSystem SET NameValue='TCategoryListFm', SysValue='0' WHERE ID=4"));
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    EXPECT_EQ(currentTitle(), Categories);
}

// --- books of the old format -------------------------------------------------------------------

class OldBookTest : public BookPagesTest
{
protected:
    void SetUp() override
    {
        BookPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        old = newBook(QStringLiteral("Old.ls4"));
        // The table TBBeta is what marks a book as one of the old format. The added account is a
        // piece of content the tests can look for to tell the old book from a new one.
        booktest::editBook(old, QStringLiteral("CREATE TABLE TBBeta (ID INTEGER); INSERT INTO TBStdAcct (Name, AcctType) VALUES ('旧账户', 1);"));
    }
    std::string dump(const QString &File) { return booktest::dumpDatabase(File, scratch).toStdString(); }
    QString old;
};

TEST_F(OldBookTest, WithoutTheConversionTheBookIsRefusedUnchanged)
{
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    // Set by hand so that the last check can tell whether the stopped conversion cleared it.
    FirstOpenQuiet = true;
    boxes.clear();
    // The content is compared as a dump, so even a small change made by the refused attempt would
    // show.
    const std::string before = dump(old);
    EXPECT_FALSE(ctrl->OpenBook(old, false));
    EXPECT_EQ(boxTexts(), QStringList{errorText(QStringLiteral("00002"), QStringLiteral("账簿升级失败！"))});
    EXPECT_EQ(dump(old), before);
    EXPECT_EQ(ctrl->Book()->FileName, home) << "the open book stays open";
    EXPECT_TRUE(ctrl->Book()->IsOpen());
    // The stopped conversion keeps the first open quiet about a held book.
    EXPECT_TRUE(FirstOpenQuiet);
}

TEST_F(OldBookTest, AFailedBackupStopsBeforeTheOldBookIsDeleted)
{
    QString exported;
    int imports = 0;
    // Stands in for the export: it notes the file name it is given, writes a recognisable content
    // and reports success with 0.
    TMainCtrl::Hooks().ExportForUpgrade = [&](const QString &File, const QString &, QObject *) {
        exported = File;
        testenv::writeAll(File, "exported data");
        return 0;
    };
    // The comma operator counts the call and still returns 0, so a call would show as a number
    // above 0.
    TMainCtrl::Hooks().ImportForUpgrade = [&](const QString &, QObject *) { return ++imports, 0; };
    // A folder where the backup would go: the copy cannot be made.
    const QString backup = ctrl->Book()->GetBackupFileName(old, true);
    // A copy cannot be written over a folder, so the backup step fails after the export has
    // succeeded.
    ASSERT_TRUE(QDir().mkpath(backup));
    EXPECT_FALSE(ctrl->OpenBook(old, false));

    EXPECT_EQ(imports, 0);
    EXPECT_FALSE(ctrl->Book()->IsOpen());
    EXPECT_TRUE(QFileInfo(old).isFile());
    EXPECT_NE(dump(old).find("旧账户"), std::string::npos);
    EXPECT_NE(dump(old).find("TBBeta"), std::string::npos);
    ASSERT_FALSE(exported.isEmpty());
    EXPECT_EQ(testenv::readAll(exported), QByteArray("exported data")) << "the exported data is kept";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(errorText(QStringLiteral("00002"), QStringLiteral("账簿升级失败！"))));
    // The message must name the exported file, as it is kept and the user has to be able to find
    // it.
    EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(exported)));
    QFile::remove(exported);
    QDir().rmdir(QFileInfo(exported).path());
    QDir().rmdir(backup); // the upgrade folder outlives the test
}

TEST_F(OldBookTest, TheConversionMakesANewBookAndCarriesTheSettingsOver)
{
    // The old book's base currency has a name with a double quote in it.
    booktest::editBook(old, QStringLiteral("UPDATE TBCurrency SET ChineseName='美\"元' WHERE TransObjID=2; "
                                           "UPDATE TBSystem SET NameValue='2' WHERE ID=1; "
                                           "UPDATE TBSystem SET NameValue='TCategoryListFm', SysValue='0' WHERE ID=4;"));
    // Both hooks note something about their progress window, and an empty text if it is not the
    // upgrade dialog or is null. The list compared below thus checks the window, its texts and the
    // order of export before import.
    QString exportedVersion;
    QStringList progress;
    TMainCtrl::Hooks().ExportForUpgrade = [&](const QString &File, const QString &Version, QObject *ProgressWnd) {
        exportedVersion = Version;
        progress << (ProgressWnd == UpgradeBetaBookFm && ProgressWnd ? UpgradeBetaBookFm->windowTitle() : QString());
        testenv::writeAll(File, "data");
        return 0;
    };
    TMainCtrl::Hooks().ImportForUpgrade = [&](const QString &, QObject *ProgressWnd) {
        progress << (ProgressWnd && ProgressWnd == UpgradeBetaBookFm ? UpgradeBetaBookFm->lblInfo()->text() : QString());
        // The import brings the currency back under its old name.
        TLsQuery q;
        q.ExecSQL(QStringLiteral("update TBCurrency set ChineseName='美\"元' where TransObjID=2"));
        return 0;
    };
    // Asked for before the opening, while the old book still lies under its own name.
    const QString backup = ctrl->Book()->GetBackupFileName(old, true);

    ASSERT_TRUE(ctrl->OpenBook(old, false));

    EXPECT_EQ(exportedVersion, QStringLiteral("5.13"));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("正在升级4.0测试版账簿 Old.ls4"),
                                     QStringLiteral("此操作可能会花费较长的时间，请耐心等待...\n正在导入账簿数据")}));
    EXPECT_EQ(UpgradeBetaBookFm, nullptr) << "the progress dialog is gone";
    EXPECT_TRUE(ctrl->Book()->IsOpen());
    QStringList names;
    // The table that marks the old format is gone although the path is the same, so the file now
    // is a new book.
    EXPECT_FALSE(TableExists(ctrl->Book()->Connection, QStringLiteral("TBBeta"), &names));
    // The base currency was set to 2 in the old book and has to survive the change of file, double
    // quote in its name included.
    EXPECT_EQ(TheBusiSetting->GetBaseCurrency(), 2);
    EXPECT_EQ(currentTitle(), Categories);
    EXPECT_TRUE(QFileInfo(backup).isFile()) << "the old book stays in the upgrade folder";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("账簿升级完成！")));
}

TEST_F(OldBookTest, AFailedImportPutsTheOldBookBack)
{
    TMainCtrl::Hooks().ExportForUpgrade = [](const QString &File, const QString &, QObject *) {
        testenv::writeAll(File, "data");
        return 0;
    };
    // Any import that does not return 0 counts as failed; by then the old book has already been
    // moved away, so it has to be brought back.
    TMainCtrl::Hooks().ImportForUpgrade = [](const QString &, QObject *) { return -1; };
    EXPECT_FALSE(ctrl->OpenBook(old, false));
    EXPECT_FALSE(ctrl->Book()->IsOpen());
    EXPECT_NE(dump(old).find("旧账户"), std::string::npos);
    EXPECT_NE(dump(old).find("TBBeta"), std::string::npos);
    // Only the last box is compared, so messages shown earlier on the way do not matter here.
    EXPECT_EQ(boxTexts().last(), errorText(QStringLiteral("00002"), QStringLiteral("账簿升级失败！")));
}

} // namespace

namespace {

TEST_F(BookPagesTest, APageThatRefusesToCloseKeepsTheSavedListAsItWas)
{
    // A row the test can recognise: had the refused closing written the list, the register with
    // number 5 would stand in its place.
    booktest::editBook(home, QStringLiteral("INSERT INTO TbHistory VALUES ('TCATEGORYLISTFM', 0)"));
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    ASSERT_TRUE(ctrl->ShowForm(Cash, 5, false, 1));
    current()->RefuseClose = true;
    EXPECT_FALSE(ctrl->CloseBook());
    current()->RefuseClose = false;
    // Taking the controller down lets go of the book, and this must not write the list either.
    ctrl.reset();
    ctrl = nullptr;
    EXPECT_EQ(savedPages(home), QStringLiteral("TCATEGORYLISTFM|0\n"));
}

} // namespace

namespace {

TEST_F(BookPagesTest, TheReceiverOpensBooksAndShowsRemindersThroughTheController)
{
    pages.add(QStringLiteral("TRecentRemindsFm"));
    TInstanceReceiver receiver;
    receiver.UseController(ctrl.get());
    // The third field is the length of the name plus one; the name itself comes last.
    EXPECT_TRUE(receiver.HandleMessage({UM_OPENBOOK, 1, home.size() + 1, home}));
    EXPECT_TRUE(ctrl->Book()->IsOpen());
    EXPECT_EQ(ctrl->Book()->FileName, home);
    EXPECT_TRUE(receiver.HandleMessage({UM_SHOWREMINDERS, 0, 0, QString()}));
    EXPECT_EQ(currentTitle(), QStringLiteral("TRecentRemindsFm"));
    // The file does not exist, so the message is answered with false and the home book stays.
    EXPECT_FALSE(receiver.HandleMessage({UM_OPENBOOK, 1, 5, books + QStringLiteral("/none.ls4")}));
    EXPECT_EQ(ctrl->Book()->FileName, home);
}

// A second start hands over a book that lies in a folder open to all: the running window refuses it,
// says which folder others may write, and keeps the book it has open.
TEST_F(BookPagesTest, ABookHandedOverFromAFolderOthersMayWriteIsRefusedAndTheOpenBookStays)
{
    TInstanceReceiver receiver;
    receiver.UseController(ctrl.get());
    ASSERT_TRUE(receiver.HandleMessage({UM_OPENBOOK, 1, home.size() + 1, home}));
    const QString shared = folder.file(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString other = testenv::copyTemplateBook(shared, QStringLiteral("Other.ls4"));
    // Everyone may now write the folder, which is the one thing that sets this book apart from the
    // one opened before.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    boxes.clear();

    // The answer is not checked here; the book still open and the message text tell the outcome.
    receiver.HandleMessage({UM_OPENBOOK, 1, other.size() + 1, other});
    ::chmod(QFile::encodeName(shared).constData(), 0700);
    EXPECT_TRUE(ctrl->Book()->IsOpen());
    EXPECT_EQ(ctrl->Book()->FileName, home);
    QString shown;
    // All texts are joined, so the check holds whichever box carries the sentence.
    for (const booktest::ShownBox &b : boxes)
        shown += b.text;
    EXPECT_TRUE(shown.contains(QStringLiteral("账簿所在的文件夹 %1 其他用户也可以写入（可被所有用户写入）").arg(shared)))
        << shown.toStdString();
}

} // namespace
} // namespace book_pages_test
