// The main window on real books: the start road, the layout and the recent books, the exit
// sequence, the password when the window is restored, the bookkeeping submenus and the items that
// create accounts.
#include "MainFormFixture.h"
#include "CalculatorWindow.h"
#include "HTMLNavigate.h"
#include "OpenOutside.h"
#include "PageWidth.h"
#include "PopupDriver.h"
#include "ReminderPanel.h"
#include "ScreenFit.h"
#include "ShellBook.h"
#include "SideBarPanel.h"

#include "Book.h"
#include "Reminder.h"
#include "TemplateBook.h"

#include <QScreen>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace main_form_test {

namespace {

using shelltest::MainFormFixture;

// Adds two helpers to the fixture and takes the home page's class out of the page table after each
// test, so that nothing registered under that name reaches the next one.
class MainFormTest : public MainFormFixture
{
protected:
    void TearDown() override
    {
        // The base class destroys the window here. The page class is replaced afterwards, when no
        // window is left that could ask for it.
        MainFormFixture::TearDown();
        pagetable::RegisterPageClass(QStringLiteral("TFinanceCenterFm"), nullptr);
    }
    // The first start makes the home book in the user's own book folder, never in the installation.
    QString homeBookOfDataFolder() const { return TBook::BareNameFolder() + QStringLiteral("我的家.ls4"); }
    // The texts of the recorded boxes, oldest first. Tests use it to show that nothing was asked,
    // and as the failure message when something was.
    QStringList questions() const
    {
        QStringList list;
        for (const booktest::ShownBox &b : boxes)
            list << b.text;
        return list;
    }
};

// --- the start road ----------------------------------------------------------------------------------

TEST_F(MainFormTest, FirstRunMakesTheHomeBookAndStoresTheHomePageAsStartPage)
{
    ASSERT_TRUE(settings->IsFirstRun());
    makeForm();
    EXPECT_FALSE(form->Valid()) << "locked until a book is open";
    // The test calls the start step itself instead of waiting for a timer, so the state before it
    // (locked) and after it can both be checked.
    form->StartTimerFired();

    EXPECT_TRUE(QFileInfo::exists(homeBookOfDataFolder()));
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/Data/我的家.ls4")));
    // Both paths are cleaned first, so that doubled or redundant separators cannot spoil the
    // prefix comparison.
    EXPECT_TRUE(QDir::cleanPath(homeBookOfDataFolder()).startsWith(QDir::cleanPath(folder.file(QStringLiteral("data")))));
    ASSERT_TRUE(openBook().IsOpen());
    // Canonical paths make two spellings of one file equal, for instance through a linked
    // temporary folder. For a missing file the result is empty, so the existence check above is
    // needed as well.
    EXPECT_EQ(QFileInfo(openBook().FileName).canonicalFilePath(), QFileInfo(homeBookOfDataFolder()).canonicalFilePath());
    EXPECT_EQ(currentClass(), QStringLiteral("TFinanceCenterFm"));
    EXPECT_TRUE(form->Valid());
    EXPECT_FALSE(reducedMenu());
    EXPECT_TRUE(questions().isEmpty()) << questions().join(QLatin1Char('\n')).toStdString();
    QString page;
    // The values start as what is not expected (-1, true), so the checks below pass only if
    // GetHomePage really fills them in.
    int param = -1;
    bool isAcct = true;
    TheBusiSetting->GetHomePage(page, param, isAcct);
    EXPECT_EQ(page, QStringLiteral("TFinanceCenterFm"));
    EXPECT_EQ(param, 0);
    EXPECT_FALSE(isAcct);
}

TEST_F(MainFormTest, SecondStartOpensTheBookLastUsed)
{
    // The stored book has to survive into a new settings object: makeSettings drops the current
    // one and reads the same installation again, which then no longer counts as a first run.
    settings->SetDefaultDB(home);
    makeSettings();
    ASSERT_FALSE(settings->IsFirstRun());
    makeForm();
    form->StartTimerFired();
    ASSERT_TRUE(openBook().IsOpen());
    EXPECT_EQ(QFileInfo(openBook().FileName).canonicalFilePath(), QFileInfo(home).canonicalFilePath());
    EXPECT_FALSE(QFileInfo::exists(homeBookOfDataFolder())) << "no book is made on a later start";
    EXPECT_TRUE(form->Valid());
}

TEST_F(MainFormTest, AMissingBookLastUsedLeavesTheWindowLockedWithTheReducedMenu)
{
    // The path is stored but the file was never made, so the start has a book to try and cannot
    // open it.
    settings->SetDefaultDB(books + QStringLiteral("/Gone.ls4"));
    makeSettings();
    makeForm();
    form->StartTimerFired();
    EXPECT_FALSE(openBook().IsOpen());
    EXPECT_FALSE(form->Valid());
    EXPECT_TRUE(reducedMenu());
    EXPECT_EQ(form->windowTitle(), ProductTitle());
}

// A book from the command line (the book of this run) that the open refuses is not the book of the
// next start: that one opens the book last used. One that opens is.
TEST_F(MainFormTest, OnlyABookThatOpenedIsTheBookOfTheNextStart)
{
    const QString refused = books + QStringLiteral("/坏的.ls4");
    // The file exists but its content is no book, so the refusal comes from what is in it and not
    // from a missing path.
    testenv::writeAll(refused, QByteArray(4096, 'x'));
    const QString other = newBook(QStringLiteral("其他.ls4"));
    for (const QString &argument : {refused, other}) {
        SCOPED_TRACE(argument.toStdString());
        // Each pass starts again from home as the book last used; otherwise the result of one pass
        // would decide the next.
        settings->SetDefaultDB(home);
        makeSettings();
        settings->SetBookToOpen(argument); // as the start does with the command line's book
        makeForm();
        form->StartTimerFired();
        const bool opened = openBook().IsOpen();
        EXPECT_EQ(opened, argument == other) << questions().join(QLatin1Char('|')).toStdString();
        // The window goes before its settings are replaced, because closing it still writes to
        // them.
        form.reset();
        makeSettings(); // the next start
        // For the refused file this is still home; for the other book it is that book.
        EXPECT_EQ(settings->GetDefaultDB(), opened ? other : home);
    }
}

// --- layout and recent books -------------------------------------------------------------------------

TEST_F(MainFormTest, NoWidthOpensMaximisedAndClosingMaximisedWritesZeros)
{
    // The width alone decides: a height and a left edge are stored too, and the window must open
    // maximised all the same.
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 0);
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), 600);
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 30);
    makeForm();
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    // Destroying the window is the close that writes the layout. The reads below use -1 as
    // default, so a key that was never written cannot pass for a written zero.
    form.reset();
    for (const char *key : {"Width", "Height", "Left", "Top"})
        EXPECT_EQ(iniFile().ReadInteger(QStringLiteral("MainForm"), QString::fromLatin1(key), -1), 0) << key;
}

TEST_F(MainFormTest, AStoredSizeIsTakenAndWrittenBack)
{
    // A size that fits this screen (a larger one is cut: the next test).
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 700);
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), 500);
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 20);
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 10);
    makeForm();
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->size(), QSize(700, 500));
    form.reset();
    // The default -1 would show up if the key had been lost. Width and top stand for the four
    // values.
    EXPECT_EQ(iniFile().ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), -1), 700);
    EXPECT_EQ(iniFile().ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), -1), 10);
}

// A size kept on a larger screen (1920 x 1080) is cut to this screen's work area, the window on it.
TEST_F(MainFormTest, ASizeKeptOnALargerScreenIsCutToThisOne)
{
    // The numbers are derived from the actual screen, so the test does not depend on the screen
    // size of the platform it runs on.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Size and position are both too large for the screen, so cutting the size alone would still
    // leave the window partly outside.
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), area.width() + 600);
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), area.height() + 300);
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), area.left() + 500);
    iniFile().WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), area.top() + 200);
    makeForm();
    EXPECT_TRUE(area.contains(form->geometry())) << form->geometry().x() << "," << form->geometry().y() << " "
                                                 << form->width() << "x" << form->height();
    EXPECT_LE(form->width(), area.width());
    EXPECT_LE(form->height(), area.height());

    struct Case
    {
        // Each rectangle is x, y, width, height, on an area of 1366 x 768. In the third row the
        // window keeps its size and moves to 1366 - 800 = 566 and 768 - 600 = 168; in the last row
        // negative edges become 0.
        QRect window, expected;
    } cases[] = {
        {{100, 50, 800, 600}, {100, 50, 800, 600}},    // fits: unchanged
        {{0, 0, 1920, 1080}, {0, 0, 1366, 768}},       // larger: cut
        {{900, 400, 800, 600}, {566, 168, 800, 600}},  // off the edge: moved back
        {{-300, -50, 800, 600}, {0, 0, 800, 600}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClampToArea(c.window, QRect(0, 0, 1366, 768)), c.expected) << c.window.x() << "," << c.window.y();
}

// Where no browser can be opened, every way out to a web page says so and names the address to open
// by hand (the survey and the feedback page of the menu, the toolbar's button to the maker's site
// that 自定义 adds, the side bar's title); where one can, it gets the address and nothing is said.
TEST_F(MainFormTest, SurveyAndFeedbackSayWhenNoBrowserCanBeOpened)
{
    makeForm();
    QList<QUrl> asked;
    // The opener below captures this by reference, so setting it to true later turns the same
    // opener into one that succeeds.
    bool opens = false;
    // A copy, not a reference: auto drops the reference, so the assignment below does not change
    // the saved opener.
    const auto saved = BrowserOpener();
    BrowserOpener() = [&](const QUrl &Url) {
        asked << Url;
        return opens;
    };
    // Returns a function that looks the action up only when it is pressed. Name is captured by
    // value, since the inner function outlives the call that made it.
    const auto menuItem = [this](const char *Name) {
        return [this, Name] {
            // A failed ASSERT leaves only this lambda, not the test. The missing item then shows
            // again in the loop, where no address was asked for.
            ASSERT_NE(action(QLatin1String(Name)), nullptr) << Name;
            action(QLatin1String(Name))->trigger();
        };
    };
    const struct
    {
        const char *name;
        std::function<void()> press;
    } ways[] = {
        {"mmiInvestigate", menuItem("mmiInvestigate")},
        {"mmiFeedback", menuItem("mmiFeedback")},
        {"RzTBWeb",
         [this] {
             auto *button = form->findChild<QToolButton *>(QStringLiteral("RzTBWeb"));
             ASSERT_NE(button, nullptr);
             button->click();
         }},
        {"RzPanelTitle",
         [this] {
             auto *title = form->findChild<QWidget *>(QStringLiteral("RzPanelTitle"));
             ASSERT_NE(title, nullptr);
             // The title is found as a plain QWidget, which has no click(), so a mouse click is
             // sent to a point just inside its corner.
             QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(5, 5));
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Both lists are emptied for each way, so the counts below belong to this press alone.
        boxes.clear();
        asked.clear();
        way.press();
        // Must stop the pass here on failure, as front() on an empty list is not allowed.
        ASSERT_EQ(asked.size(), 1);
        ASSERT_EQ(boxes.size(), 1u);
        // The expected text is built from the address the opener was given, so the box must name
        // exactly the page that could not be opened.
        EXPECT_EQ(boxes.back().text, NoBrowserText(asked.front()));
        EXPECT_TRUE(boxes.back().text.startsWith(QStringLiteral("无法打开网页浏览器")));
    }
    opens = true;
    // The same ways once more with an opener that reports success: the address is still asked for
    // once, but no box may appear.
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        boxes.clear();
        asked.clear();
        way.press();
        EXPECT_EQ(asked.size(), 1);
        EXPECT_TRUE(boxes.empty());
    }
    BrowserOpener() = saved;
}

// However narrow the user makes the window, the page keeps the least width at which every page
// lays its toolbar and option strips out whole: beside the side bar at its full width at either
// edge, dragged narrower, and with the side bar minimised.
TEST_F(MainFormTest, NoWindowSizeMakesThePageNarrowerThanItsLeastWidth)
{
    openOn(home);
    form->resize(1000, 700);
    form->show();
    form->UnlockWindow();
    TNavSideBar *nav = form->NavSideBar();
    ASSERT_NE(nav, nullptr);
    auto *pages = form->findChild<QWidget *>(QStringLiteral("ClientPanel"));
    ASSERT_NE(pages, nullptr);
    const struct
    {
        const char *name;
        std::function<void()> set;
    } sides[] = {
        {"left", [nav] { nav->SetAlignRight(false); }},
        {"right", [nav] { nav->SetAlignRight(true); }},
        {"dragged", [nav] { nav->DragTo(120); }},
        {"minimised", [nav] { nav->SetNavVisible(false); }},
    };
    for (const auto &side : sides) {
        SCOPED_TRACE(side.name);
        // Every case starts from a visible side bar at full width, so a drag or a minimise does
        // not carry over. The edge does carry over: the last two cases run with the bar on the
        // right, where the second one put it.
        nav->SetNavVisible(true);
        nav->DragTo(TNavSideBar::FullWidth);
        side.set();
        // Both widths are only requests. The window may end up wider to keep the page's least
        // width, which is why the failure message prints the actual width.
        for (const int width : {600, 300}) {
            form->resize(width, 600);
            // Handling one layout request can post another for the widget around it, so a few
            // rounds are run before the width is measured.
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
            EXPECT_GE(pages->width(), PageLeastWidth) << "window " << form->width();
            // There may be no current page; the panel that holds the pages is checked in any case.
            if (TChildForm *page = form->Ctrl()->CurrentPage) {
                EXPECT_GE(page->width(), PageLeastWidth) << page->ClassName().toStdString();
            }
        }
    }
}

// The menu's 计算器, the toolbar's and the tools side bar's link are one command: where no desktop
// calculator is installed each opens the program's own calculator, which works out what is typed;
// none of them is greyed or does nothing.
TEST_F(MainFormTest, EveryWayToTheCalculatorOpensOne)
{
    if (!TMainForm::CalculatorProgram().isEmpty())
        GTEST_SKIP() << "a desktop calculator is installed; a test does not start it";
    makeForm();
    QAction *menu = action(QStringLiteral("mmiCalculator"));
    auto *button = form->findChild<QToolButton *>(QStringLiteral("RzTBCalculator"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    // Closes the calculator if there is one and tells whether it is really gone. A window deleted
    // with deleteLater goes only when its DeferredDelete event is delivered, so that event is sent
    // here by hand.
    const auto closeCalculator = [] {
        if (QWidget *window = OwnCalculatorWindow())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return OwnCalculatorWindow() == nullptr;
    };
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"menu", [&] { menu->trigger(); }},
        {"toolbar", [&] { button->click(); }},
        {"side bar link", [] { EXPECT_EQ(THTMLNavigate().ExecuteLink(QStringLiteral("$_Calculator")), 1); }},
    };
    for (const auto &[way, open] : ways) {
        SCOPED_TRACE(way);
        // Without this a window left by the way before would satisfy the checks below, even if the
        // present way opened nothing.
        ASSERT_TRUE(closeCalculator());
        open();
        QWidget *window = OwnCalculatorWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("计算器"));
        // The keys go to the window and not to its display, so it must take typed input as it
        // stands after opening.
        QTest::keyClicks(window, QStringLiteral("12*3="));
        auto *display = window->findChild<QLineEdit *>(QStringLiteral("edDisplay"));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->text(), QStringLiteral("36"));
        shelltest::shot(window, QStringLiteral("calculator"));
    }
    // Shown once: a second call brings the same window to the front.
    QWidget *first = OwnCalculatorWindow();
    // The last way left its calculator open, so this call finds a window already there.
    menu->trigger();
    EXPECT_EQ(OwnCalculatorWindow(), first);
    EXPECT_TRUE(closeCalculator());
}

TEST_F(MainFormTest, RecentBooksWithAGapInTheNumbersKeepTheirOrder)
{
    const QString section = QStringLiteral("Recent File List");
    iniFile().WriteString(section, QStringLiteral("File1"), books + QStringLiteral("/A.ls4"));
    iniFile().WriteString(section, QStringLiteral("File2"), books + QStringLiteral("/B.ls4"));
    // File3 is missing on purpose. The list closes the gap: File4 becomes the third entry, so menu
    // item 3 is visible and item 4 is not.
    iniFile().WriteString(section, QStringLiteral("File4"), books + QStringLiteral("/D.ls4"));
    makeForm();
    EXPECT_EQ(form->RecentBooks, (QStringList{books + QStringLiteral("/A.ls4"), books + QStringLiteral("/B.ls4"),
                                              books + QStringLiteral("/D.ls4")}));
    EXPECT_TRUE(action(QStringLiteral("mmiBookMRU3"))->isVisible());
    EXPECT_FALSE(action(QStringLiteral("mmiBookMRU4"))->isVisible());
    // The twin item gets the same entry. In the caption the ampersand makes the number the
    // shortcut key, and the path is shortened with a limit of 50.
    EXPECT_EQ(action(QStringLiteral("mmiDisableBookMRU2"))->text(),
              QStringLiteral("&2 ") + ShortenPath(books + QStringLiteral("/B.ls4"), 50));
}

TEST_F(MainFormTest, APathDifferingInCaseMovesToTheHeadWithoutADuplicate)
{
    makeForm();
    form->AddRecentBook(books + QStringLiteral("/Third.ls4"));
    form->AddRecentBook(books + QStringLiteral("/Second.ls4"));
    form->AddRecentBook(books + QStringLiteral("/First.ls4"));
    // Before this call the list reads First, Second, Third. The same path in capitals takes the
    // place of the old entry, moves to the head and keeps the new spelling.
    form->AddRecentBook(books + QStringLiteral("/THIRD.LS4"));
    EXPECT_EQ(form->RecentBooks, (QStringList{books + QStringLiteral("/THIRD.LS4"), books + QStringLiteral("/First.ls4"),
                                              books + QStringLiteral("/Second.ls4")}));
}

TEST_F(MainFormTest, ASixthBookDropsTheOldestFromMenuAndIni)
{
    makeForm();
    for (int i = 1; i <= 6; ++i)
        form->AddRecentBook(books + QStringLiteral("/B%1.ls4").arg(i));
    // Newest first, item n holds book 7 - n: item 1 shows B6 and item 5 shows B2, while B1 has
    // dropped out. The status tip is compared because it carries the full path.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(action(QStringLiteral("mmiBookMRU%1").arg(n))->statusTip(), books + QStringLiteral("/B%1.ls4").arg(7 - n));
    // The window is destroyed first, so that the ini file holds whatever is written at the close.
    form.reset();
    QStringList stored;
    // Reads one number more than the list can hold: File6 must come back empty, which proves that
    // no sixth entry is stored.
    for (int n = 1; n <= 6; ++n)
        stored << iniFile().ReadString(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(n), QString());
    EXPECT_EQ(stored, (QStringList{books + QStringLiteral("/B6.ls4"), books + QStringLiteral("/B5.ls4"),
                                   books + QStringLiteral("/B4.ls4"), books + QStringLiteral("/B3.ls4"),
                                   books + QStringLiteral("/B2.ls4"), QString()}));
}

TEST_F(MainFormTest, ABookOfTheDataFolderShowsItsNameAndAMissingFileIsGreyed)
{
    const QString inData = install + QStringLiteral("/Data/Family.ls4");
    ASSERT_TRUE(copyWritable(testenv::dataDir() + QStringLiteral("/blank4"), inData));
    makeForm();
    form->AddRecentBook(books + QStringLiteral("/Missing.ls4"));
    // Added last, so this book is item 1 and the missing one is item 2.
    form->AddRecentBook(inData);
    EXPECT_EQ(action(QStringLiteral("mmiBookMRU1"))->text(), QStringLiteral("&1 Family.ls4"));
    // No menu is really opened here, so the signal is sent by hand; the enabled states are read
    // only after it.
    emit menu(QStringLiteral("mmiFile"))->aboutToShow();
    EXPECT_TRUE(action(QStringLiteral("mmiBookMRU1"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("mmiBookMRU2"))->isEnabled());
}

TEST_F(MainFormTest, TheOpenBookIsCheckedInTheRecentList)
{
    openOn(home);
    // The list holds the canonical path, so the expected value has to be made canonical too.
    EXPECT_EQ(form->RecentBooks.value(0), QFileInfo(home).canonicalFilePath());
    EXPECT_TRUE(action(QStringLiteral("mmiBookMRU1"))->isChecked());
}

// --- exit -----------------------------------------------------------------------------------------------

struct ExitCase
{
    // One row of the exit table: exitKind is stored as the setting, the two flags say what the
    // exit must have done. The name becomes part of the test's name, where only letters, digits
    // and underscores are allowed.
    const char *name;
    int exitKind;
    bool backedUp;
    bool compacted;
};

// Runs the exit once for each row, with helpers that prepare a book worth compacting and a folder
// of older backups.
class ExitTable : public MainFormTest, public ::testing::WithParamInterface<ExitCase>
{
protected:
    // Free pages left in the book, so that a compaction shows in its size.
    void bloat(const QString &File)
    {
        // Writes 400 rows of 4000 random bytes, about 1.6 MB, and drops the table again. The freed
        // pages stay in the file until it is compacted.
        booktest::editBook(File, QStringLiteral("CREATE TABLE Junk(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                                "FROM n WHERE i < 400) INSERT INTO Junk SELECT randomblob(4000) FROM n; "
                                                "DROP TABLE Junk;"));
    }
    QString backupFolder() const { return settings->BackupPath(); }
    // Builds the file name the exit is expected to use, as in Home_yyyy-MM-dd.ls4k. With DaysAgo =
    // 0 it is the name of today's backup.
    QString dated(const QString &Title, int DaysAgo) const
    {
        return backupFolder() + QLatin1Char('/') + Title + QLatin1Char('_')
               + QDate::currentDate().addDays(-DaysAgo).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".ls4k");
    }
    void oldBackup(const QString &Title, int DaysAgo)
    {
        const QString file = dated(Title, DaysAgo);
        ASSERT_TRUE(copyWritable(testenv::dataDir() + QStringLiteral("/blank4"), file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The modification time is set back to match the date in the name, so the age is the same
        // whichever of the two is looked at.
        f.setFileTime(QDateTime::currentDateTime().addDays(-DaysAgo), QFileDevice::FileModificationTime);
    }
};

TEST_P(ExitTable, TheExitSettingDecidesBackupAndCompaction)
{
    settings->SetExitKind(quint8(GetParam().exitKind));
    // With 2 reserved, 3 remain after a backup: five old ones and the new one make six, and the
    // three oldest go (5, 4 and 3 days old).
    settings->SetReserveBakFileNum(2);
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    // A second title with the same dates shows that pruning keeps to the open book's own backups.
    for (int days = 1; days <= 5; ++days) {
        oldBackup(QStringLiteral("Home"), days);
        oldBackup(QStringLiteral("Other"), days);
    }
    // Done before the book is opened, so that the file is not edited behind the window's back.
    bloat(home);
    openOn(home);
    // Measured once the book is open, so that anything the opening itself changes does not blur
    // the comparison after the exit.
    const qint64 sizeBefore = QFileInfo(home).size();

    EXPECT_TRUE(form->CloseQuery());
    EXPECT_FALSE(openBook().IsOpen());
    EXPECT_TRUE(questions().isEmpty()) << questions().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QFileInfo::exists(dated(QStringLiteral("Home"), 0)), GetParam().backedUp);
    const int homeBackups = int(QDir(backupFolder()).entryList({QStringLiteral("Home_*.ls4k")}).size());
    const int otherBackups = int(QDir(backupFolder()).entryList({QStringLiteral("Other_*.ls4k")}).size());
    EXPECT_EQ(otherBackups, 5) << "another book's backups are never pruned";
    if (GetParam().backedUp) {
        EXPECT_EQ(homeBackups, 3) << "ReserveBakFileNum + 1 remain, the new one among them";
        EXPECT_FALSE(QFileInfo::exists(dated(QStringLiteral("Home"), 5)));
    } else {
        EXPECT_EQ(homeBackups, 5);
    }
    // Only a compacting exit makes a promise about the size; for the other kind nothing is
    // checked.
    if (GetParam().compacted) {
        EXPECT_LT(QFileInfo(home).size(), sizeBefore);
    }
}

// Kind 0 backs up and does not compact. Kinds 1, 2 and the unknown 5 all give the same result: no
// backup, but a smaller book.
INSTANTIATE_TEST_SUITE_P(MainForm, ExitTable,
                         ::testing::Values(ExitCase{"SilentBackup", 0, true, false}, ExitCase{"Compact", 1, false, true},
                                           ExitCase{"AskStandsInAsCompact", 2, false, true},
                                           ExitCase{"UnknownActsAsCompact", 5, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormTest, ABackupThatFailsAsksBeforeTheExit)
{
    settings->SetExitKind(0);
    openOn(home);
    // The backup folder cannot be made: a file stands in its place.
    QDir().rmdir(settings->BackupPath());
    // The trailing separator is taken off so that the file gets exactly the folder's name. rmdir
    // before it removes the folder if it is there and empty; otherwise the name would already be
    // taken.
    testenv::writeAll(RemoveBackslash(settings->BackupPath()), "not a folder");
    // The answer to the question about leaving without a backup. No keeps the program running, so
    // CloseQuery must return false.
    answerYes = false;
    EXPECT_FALSE(form->CloseQuery());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("账簿备份失败，是否不备份直接退出？\n%1 不是文件夹")
                                     .arg(QDir::toNativeSeparators(QDir::cleanPath(RemoveBackslash(settings->BackupPath())))));
    EXPECT_TRUE(openBook().IsOpen()) << "the book is open again when the user stays";
    // The same failure again, answered with yes: now the exit goes through without a backup and
    // the book is closed.
    answerYes = true;
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_FALSE(openBook().IsOpen());
}

TEST_F(MainFormTest, APageThatRefusesToCloseBlocksEveryExitKind)
{
    shelltest::PageClasses pages;
    // The page class is registered with a callback that sets RefuseClose on each page made, so the
    // page refuses from the start.
    pages.add(QStringLiteral("TAccountManagerFm"), [](shelltest::TestPage &p) { p.RefuseClose = true; });
    openOn(home);
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    // One window serves all four kinds. This works only because a refused exit leaves the book and
    // the page as they were.
    for (int kind : {0, 1, 2, 5}) {
        settings->SetExitKind(quint8(kind));
        EXPECT_FALSE(form->CloseQuery()) << kind;
        EXPECT_TRUE(openBook().IsOpen()) << kind;
    }
    // Lifted before the tear-down destroys the window with this page still in it.
    pages.made.value(0)->RefuseClose = false;
}

TEST_F(MainFormTest, ACloseWhileBusyIsRefused)
{
    settings->SetExitKind(1);
    openOn(home);
    // The flag is set by hand to stand for work in progress. Neither a page nor a backup is in the
    // way here, so the refusal can only come from the flag.
    form->Ctrl()->Busy = true;
    EXPECT_FALSE(form->CloseQuery());
    EXPECT_TRUE(openBook().IsOpen());
    form->Ctrl()->Busy = false;
}

// --- the password when the window is restored -----------------------------------------------------------

struct RestoreCase
{
    // One row of the restore table. answers are given to the prompts in order, with nullopt for a
    // cancelled prompt; prompts is how many must appear. unlocked is expected of the window and of
    // the open book alike.
    const char *name;
    bool withPassword;
    std::vector<std::optional<QString>> answers;
    bool unlocked;
    bool warned;
    int prompts;
};

class RestoreTable : public MainFormTest, public ::testing::WithParamInterface<RestoreCase>
{
};

TEST_P(RestoreTable, RestoringUnderPasswordProtection)
{
    settings->SetPasswordProtect(true);
    if (GetParam().withPassword) {
        // The digest goes into the book before it is opened, so opening asks for the password as
        // well; the right one is queued for that first prompt.
        storeDigest(home, TBook::EncodePassword(QStringLiteral("secret")));
        passwords.push_back(QStringLiteral("secret"));
    }
    openOn(home);
    ASSERT_TRUE(openBook().IsOpen());
    // Forgets the prompt of the opening, so that only the prompts of the restore are counted. The
    // answers are queued after it for the same reason: the opening must not use them up.
    prompted.clear();
    boxes.clear();
    for (const auto &answer : GetParam().answers)
        passwords.push_back(answer);

    form->ApplicationMinimized();
    // Minimising locks at once, before any question is asked, but only for a book that has a
    // password.
    EXPECT_EQ(form->Valid(), !GetParam().withPassword);
    form->ApplicationRestored();

    EXPECT_EQ(int(prompted.size()), GetParam().prompts);
    EXPECT_EQ(form->Valid(), GetParam().unlocked);
    // When the password is not given, the window stays locked and the book is closed too.
    EXPECT_EQ(openBook().IsOpen(), GetParam().unlocked);
    const QString warning = QStringLiteral("对不起，您的密码不正确，不能打开账簿 ") + home + QStringLiteral("！");
    // The warning belongs to wrong answers only: cancelling closes the book without a word.
    EXPECT_EQ(questions().contains(warning), GetParam().warned) << questions().join(QLatin1Char('\n')).toStdString();
}

// In the last row "a" fails and "secret" succeeds, which makes two prompts and no warning. In the
// row before it the third wrong answer ends the asking.
INSTANTIATE_TEST_SUITE_P(
    MainForm, RestoreTable,
    ::testing::Values(RestoreCase{"NoPasswordNoPrompt", false, {}, true, false, 0},
                      RestoreCase{"CancelAtOnce", true, {std::nullopt}, false, false, 1},
                      RestoreCase{"ThreeWrong", true, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, false, true, 3},
                      RestoreCase{"RightOnTheSecondTry", true, {QStringLiteral("a"), QStringLiteral("secret")}, true, false, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormTest, TheDiaryPanelIsGreyedLikeItsToolbarTwinUntilTheDiaryExists)
{
    for (bool diary : {false, true}) {
        SCOPED_TRACE(diary);
        if (diary)
            TMainForm::Hooks().Commands.insert(QStringLiteral("RzGlyphStatus1"), [] {});
        // Makes a new window on each pass, after the command has been added, so the buttons are
        // judged with the command already in place.
        makeForm();
        auto *panel = form->findChild<QToolButton *>(QStringLiteral("RzGlyphStatus1"));
        auto *twin = form->findChild<QToolButton *>(QStringLiteral("RzTBWriteDiary"));
        ASSERT_TRUE(panel && twin);
        EXPECT_EQ(panel->isEnabled(), diary);
        EXPECT_EQ(twin->isEnabled(), diary);
    }
}

TEST_F(MainFormTest, APageThatRefusesToCloseNeverUnlocksAfterWrongPasswords)
{
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TAccountManagerFm"), [](shelltest::TestPage &p) { p.RefuseClose = true; });
    settings->SetPasswordProtect(true);
    storeDigest(home, TBook::EncodePassword(QStringLiteral("secret")));
    passwords.push_back(QStringLiteral("secret"));
    openOn(home);
    ASSERT_TRUE(openBook().IsOpen());
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    ASSERT_TRUE(form->Valid());

    // Two ways of failing: three wrong answers, then a cancel. Either would normally close the
    // book, but the page refuses, so the book stays open behind the lock.
    for (const auto &answers : {std::vector<std::optional<QString>>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                std::vector<std::optional<QString>>{std::nullopt}}) {
        for (const auto &answer : answers)
            passwords.push_back(answer);
        form->ApplicationMinimized();
        form->ApplicationRestored();
        EXPECT_TRUE(openBook().IsOpen()) << "the page kept the book open";
        EXPECT_FALSE(form->Valid()) << "the lock holds while the book is open";
        EXPECT_TRUE(reducedMenu());
        EXPECT_EQ(form->windowTitle(), ProductTitle());
    }

    // Opening another book from the locked window is refused by the same page: still locked.
    const QString other = newBook(QStringLiteral("Other.ls4"));
    EXPECT_FALSE(form->Ctrl()->OpenBook(other, false));
    // The refused open must leave the old book in place, not an empty or half changed one.
    EXPECT_EQ(openBook().FileName, home);
    EXPECT_FALSE(form->Valid());

    // The page still refuses to close. That does not matter now, since the right password unlocks
    // without closing anything.
    passwords.push_back(QStringLiteral("secret"));
    form->ApplicationMinimized();
    form->ApplicationRestored();
    EXPECT_TRUE(form->Valid()) << "the right password unlocks";
    pages.made.value(0)->RefuseClose = false;
}

// --- messages, keys and the reminder panel --------------------------------------------------------------

TEST_F(MainFormTest, MessagesOfPagesAndOtherProcesses)
{
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TAccountManagerFm"));
    pages.add(QStringLiteral("TRecentRemindsFm"));
    int dialogs = 0;
    // Counts the calls instead of showing a dialog, which would wait for a user.
    TMainForm::Hooks().ShowOpenBookDialog = [&] { ++dialogs; };
    makeForm();
    // The return value of the message is the answer: 0 without a book, 1 once one is open.
    EXPECT_EQ(win::SendMessageToWindow(form.get(), UM_BOOKPATH), 0) << "no book open";
    ASSERT_TRUE(form->Ctrl()->OpenBook(home, false));
    EXPECT_EQ(win::SendMessageToWindow(form.get(), UM_BOOKPATH), 1);

    win::SendMessageToWindow(form.get(), UM_OPENBOOK, 0, 0);
    EXPECT_EQ(dialogs, 1);
    // Here no installer hook is set, so the message must leave the current page as it is.
    win::SendMessageToWindow(form.get(), UM_INSTALLTHEME, 1, 0, books + QStringLiteral("/Blue.lf4"));
    EXPECT_EQ(currentClass(), QStringLiteral("TFinanceCenterFm")) << "no package is installed without the installer";

    win::SendMessageToWindow(form.get(), UM_SHOWREMINDERS);
    // The test pages give their class name as title, so the title tells which page is shown.
    EXPECT_EQ(form->Ctrl()->CurrentPage->GetTitle(), QStringLiteral("TRecentRemindsFm"));

    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    // A QPointer turns null when its object is deleted, so the check below can tell a deleted page
    // from one merely hidden.
    QPointer<TChildForm> page = form->Ctrl()->CurrentPage;
    page->close(); // the page tells the window, which closes it in the controller
    // Deletion is put off until its event is delivered; sending it here makes the result visible
    // at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(form->Ctrl()->CurrentPage->GetTitle(), QStringLiteral("TRecentRemindsFm"));
}

TEST_F(MainFormTest, KeysReachThePageAndEscClosesOrGoesBack)
{
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TAccountManagerFm"));
    openOn(home);
    form->show();
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    // Kept as a QPointer because Esc below deletes the page, and the test has to look at it
    // afterwards.
    QPointer<shelltest::TestPage> page = pages.made.value(0);
    ASSERT_TRUE(page);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(page, &f5);
    EXPECT_TRUE(page->Received.contains(WM_HOTKEY));
    // A starting count, not an assumed 1: the checks below compare with it, so they hold however
    // many messages F5 caused.
    const qsizetype hotKeys = page->Received.count(WM_HOTKEY);
    // Same key code as the next event but without the keypad modifier; that modifier is the only
    // difference the window has to go by.
    QKeyEvent plainPlus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
    QApplication::sendEvent(page, &plainPlus);
    EXPECT_EQ(page->Received.count(WM_HOTKEY), hotKeys) << "a plus typed on the main keys is no hot key";
    QKeyEvent padPlus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier);
    QApplication::sendEvent(page, &padPlus);
    EXPECT_GT(page->Received.count(WM_HOTKEY), hotKeys) << "the numeric pad's plus zooms the report pages";
    const qsizetype afterPlus = page->Received.count(WM_HOTKEY);
    QKeyEvent padMinus(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier);
    QApplication::sendEvent(page, &padMinus);
    EXPECT_GT(page->Received.count(WM_HOTKEY), afterPlus) << "and its minus";
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page, &esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull()) << "Esc closes a page that is not fixed";
    ASSERT_EQ(currentClass(), QStringLiteral("TFinanceCenterFm"));
    // Shows a closable page and then the fixed home page, so that there is an earlier page for Esc
    // to return to.
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TFinanceCenterFm"), 0, false, 0));
    QKeyEvent escHome(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form->Ctrl()->CurrentPage, &escHome);
    EXPECT_EQ(form->Ctrl()->CurrentPage->GetTitle(), QStringLiteral("TAccountManagerFm")) << "Esc on a fixed page goes back";
}

TEST_F(MainFormTest, TheReminderPanelBlinksUntilTheRemindersPageIsShown)
{
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TRecentRemindsFm"));
    openOn(home);
    EXPECT_EQ(form->RemindImage(), 10);
    // Each tick swaps the image, 10 to 11 and back. The timer step is called directly, so no real
    // time passes in the test.
    form->RemindTimerTick();
    EXPECT_EQ(form->RemindImage(), 11);
    form->RemindTimerTick();
    EXPECT_EQ(form->RemindImage(), 10);
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TRecentRemindsFm"), 0, false, 0));
    // A tick after the page was shown, followed by a check of the reminders, must not start the
    // blinking again: the image rests at 10.
    form->RemindTimerTick();
    form->CheckReminders();
    EXPECT_EQ(form->RemindImage(), 10);
    EXPECT_FALSE(form->RemindBlinking());
    ASSERT_TRUE(BookReminder);
    EXPECT_TRUE(BookReminder->Seen);
}

// What a blink of the reminder panel costs the status bar: the panel repaints its own rectangle and
// nothing else of the bar; no layout of the bar, or of the window around it, is asked for.
class BlinkWatch : public QObject
{
public:
    // The filter sits on the application, since the events of interest go to the bar, its children
    // and the widgets around it. It works only between construction and destruction, so the scope
    // of the object is the time watched.
    explicit BlinkWatch(QWidget *Bar) : m_bar(Bar) { qApp->installEventFilter(this); }
    ~BlinkWatch() override { qApp->removeEventFilter(this); }
    int layouts = 0;
    QRegion painted; // in the bar's coordinates
    // Adds up layout requests and painted areas as they pass. It returns false on every path, so
    // no event is held back and the window behaves as it would without the watch.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Application filters see the events of all objects; this check is what makes the cast
        // below valid.
        if (!Watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(Watched);
        // isAncestorOf is false for the widget itself, so the bar needs a comparison of its own.
        const bool inBar = widget == m_bar || m_bar->isAncestorOf(widget);
        // Layout requests also count for the widgets around the bar, since a change of the panel's
        // size hint could spread outwards. Paint events count only within the bar.
        if (Event->type() == QEvent::LayoutRequest && (inBar || widget->isAncestorOf(m_bar)))
            ++layouts;
        else if (Event->type() == QEvent::Paint && inBar)
            painted += static_cast<QPaintEvent *>(Event)->region().translated(widget->mapTo(m_bar, QPoint()));
        return false;
    }
    bool quiet() const { return layouts == 0 && painted.isEmpty(); }

private:
    // Not owned: the bar must outlive the watch.
    QWidget *m_bar;
};

// Whether a picture holds a pixel of Colour.
bool hasColour(const QImage &Picture, QRgb Colour)
{
    // Compares red, green and blue only, as the mask drops the alpha byte, and stops at the first
    // match. The match is exact, so blended edge pixels do not count.
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x)
            if ((Picture.pixel(x, y) & 0xFFFFFF) == (Colour & 0xFFFFFF))
                return true;
    return false;
}

TEST_F(MainFormTest, TheReminderPanelBlinksByRepaintingItselfAlone)
{
    openOn(home);
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *bar = form->findChild<QWidget *>(QStringLiteral("RzStatusBar"));
    auto *panel = form->findChild<TReminderPanel *>(QStringLiteral("RzGlyphStatus2"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(panel, nullptr);
    // What the start still lays out and paints in the bar, done.
    for (int round = 0; round < 100; ++round) {
        // A fresh watch for each round starts from zero. The loop ends after the first round
        // without layout or painting; the limit of 100 keeps a bar that never settles from hanging
        // the test.
        BlinkWatch settle(bar);
        QCoreApplication::processEvents();
        if (settle.quiet())
            break;
    }
    // In the bar's coordinates, the same ones the watch collects painted areas in, so the two can
    // be compared directly.
    const QRect panelRect(panel->mapTo(bar, QPoint()), panel->size());
    const QRect geometry = panel->geometry();
    const QRgb blue = qRgb(0x3A, 0x6E, 0xA5), red = qRgb(0xE0, 0x40, 0x30);
    for (int tick = 1; tick <= 4; ++tick) {
        SCOPED_TRACE(tick);
        int layouts = 0;
        QRegion painted;
        {
            // The watch lives only in this block, so that grabbing the panel and taking the
            // picture of the bar further down are not counted. Its results are copied out before
            // it goes.
            BlinkWatch watch(bar);
            form->RemindTimerTick();
            QCoreApplication::processEvents(); // the posted layout and paint requests
            layouts = watch.layouts;
            painted = watch.painted;
        }
        EXPECT_EQ(layouts, 0) << "a blink asks no layout";
        EXPECT_TRUE(painted.intersects(panelRect)) << "the panel shows its other look";
        // Subtracting the panel's rectangle leaves what was painted elsewhere in the bar; that
        // remainder must be empty.
        EXPECT_TRUE((painted - panelRect).isEmpty()) << "nothing else of the bar is painted";
        EXPECT_EQ(panel->geometry(), geometry);
        // The dot and the caption alternate: the other dot, the caption grey or red.
        const bool lit = tick % 2 == 1;
        // Ticks 1 and 3 are lit: image 11, red dot, grey caption. Ticks 2 and 4 are the reverse:
        // image 10, blue dot, red caption.
        EXPECT_EQ(form->RemindImage(), lit ? 11 : 10);
        const QImage picture = panel->grab().toImage();
        EXPECT_EQ(hasColour(picture, red), lit);
        EXPECT_EQ(hasColour(picture, blue), !lit);
        EXPECT_EQ(panel->CaptionColour(), lit ? QColor(0x80, 0x80, 0x80) : QColor(Qt::red));
        shelltest::shot(bar, lit ? QStringLiteral("StatusBarReminderLit") : QStringLiteral("StatusBarReminderRed"));
    }
}

TEST_F(MainFormTest, LockingSwapsTheMenuBarsAndShowsTheNotice)
{
    openOn(home);
    EXPECT_FALSE(reducedMenu());
    form->LockWindow(QStringLiteral("正在关闭账簿..."));
    EXPECT_TRUE(reducedMenu());
    EXPECT_FALSE(form->Valid());
    auto *notice = form->findChild<QLabel *>(QStringLiteral("pnlOpenClose"));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), QStringLiteral("正在关闭账簿..."));
    // Set while locked, the title must be kept and not lost: it appears after UnlockWindow without
    // being set again.
    form->SetTitle(QStringLiteral("账簿 Home"));
    EXPECT_EQ(form->windowTitle(), ProductTitle()) << "the caption waits while the window is locked";
    form->UnlockWindow();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("账簿 Home"));
    EXPECT_TRUE(notice->isHidden());
    EXPECT_FALSE(reducedMenu());
}

// --- bookkeeping submenus --------------------------------------------------------------------------------

class AcctMenuTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        // The rows cover the cases of the menus: accounts 2 and 4 share one group, 6 is alone in
        // another, 8 is hidden, and the rest belong to no group. The book is edited before it is
        // opened.
        booktest::editBook(home, QStringLiteral(
            "INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (1, '钱包', 1, 1), (2, '工资卡', 2, 1), "
            "(3, '信用卡', 3, 1), (4, '一年定期', 5, 1), (5, '股票账户', 8, 1), (6, '金条', 14, 1), (7, '稳健理财', 15, 1), "
            "(8, '旧卡', 2, 1);"
            "UPDATE TBStdAcct SET HideFlag=1 WHERE ID=8;"
            "INSERT INTO TBAcctGroup (ID, Name) VALUES (1, '招行一卡通'), (2, '黄金组合');"
            "INSERT INTO TBAcctRelation (AcctID, GroupID) VALUES (2, 1), (4, 1), (6, 2);"));
        openOn(home);
    }
    // The captions the submenu added, separators as "-".
    QStringList added(const QString &Menu)
    {
        // Items the program adds carry a marker in their status tip. The fixed items of the form
        // lack it and are left out of the list.
        QStringList list;
        for (QAction *a : menu(Menu)->actions())
            if (a->statusTip() == QLatin1String("_automenu_"))
                list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    }
};

TEST_F(AcctMenuTest, BankMenuListsEachAccountOnceAndGroupedOnesUnderTheirGroup)
{
    form->RebuildAcctMenu(QStringLiteral("mmiBankTrans"));
    // Built a second time on purpose: the items of the first round must be replaced, not doubled.
    form->RebuildAcctMenu(QStringLiteral("mmiBankTrans"));
    // The ungrouped card comes first, then the group's caption with accounts 2 and 4 indented by
    // four spaces. The hidden account 8 is missing.
    EXPECT_EQ(added(QStringLiteral("mmiBankTrans")),
              (QStringList{QStringLiteral("-"), QStringLiteral("信用卡"), QStringLiteral("-"), QStringLiteral("招行一卡通"),
                           QStringLiteral("    工资卡"), QStringLiteral("    一年定期")}));
    EXPECT_TRUE(action(QStringLiteral("miSavingAcctList"))) << "the form's own items stay";
    EXPECT_TRUE(action(QStringLiteral("mmiNewBankAcct")));
}

TEST_F(AcctMenuTest, GoldAndWealthProductsAreListedFlatEvenInAGroup)
{
    form->RebuildAcctMenu(QStringLiteral("mmiInvestTrans"));
    // Account 6 is in a group, yet it stands unindented and the group's caption does not appear.
    // Each kind has its own separator in front.
    EXPECT_EQ(added(QStringLiteral("mmiInvestTrans")),
              (QStringList{QStringLiteral("-"), QStringLiteral("股票账户"), QStringLiteral("-"), QStringLiteral("金条"),
                           QStringLiteral("-"), QStringLiteral("稳健理财")}));
}

TEST_F(AcctMenuTest, AKindNotInUseIsLeftOutOfTheInvestMenu)
{
    // 0xFFFE has the bits 1 to 15 set; clearing bit 8 leaves 0xFEFE. Account 5, the only one of
    // type 8, goes from the menu together with its separator.
    settings->SetUseAcctTypes(TAcctTypeSet(0xFFFE & ~(1u << 8)));
    form->RebuildAcctMenu(QStringLiteral("mmiInvestTrans"));
    form->RebuildAcctMenu(QStringLiteral("mmiInvestTrans"));
    EXPECT_EQ(added(QStringLiteral("mmiInvestTrans")),
              (QStringList{QStringLiteral("-"), QStringLiteral("金条"), QStringLiteral("-"), QStringLiteral("稳健理财")}));
}

TEST_F(AcctMenuTest, NewAccountItemFollowsTheLastOpenedMenu)
{
    QList<QPair<int, int>> wizards;
    QList<quint16> chooser;
    // Both hooks only record their arguments and return 0, so no wizard or chooser opens and the
    // test sees which road the click took.
    TMainCtrl::Hooks().RunAccountWizard = [&](int kind, int param) {
        wizards.append({kind, param});
        return 0;
    };
    TMainCtrl::Hooks().ChooseAccountKind = [&](quint16 kinds) {
        chooser.append(kinds);
        return 0;
    };
    form->RebuildAcctMenu(QStringLiteral("mmiCashtrans"));
    action(QStringLiteral("mmiNewCashAcct"))->trigger();
    EXPECT_EQ(wizards, (QList<QPair<int, int>>{{1, 1}}));
    // Opening another account menu changes what the next new account item means: the cash menu led
    // straight to the wizard, this one to the chooser.
    form->RebuildAcctMenu(QStringLiteral("mmiBankTrans"));
    EXPECT_EQ(form->NewAccountKind, -2);
    action(QStringLiteral("mmiNewBankAcct"))->trigger();
    EXPECT_EQ(wizards.size(), 1) << "the bank group goes through the kind chooser";
    ASSERT_EQ(chooser.size(), 1);
    EXPECT_EQ(chooser.first(), TMainCtrl::NeedsToKinds(quint16(1u << 2)));
}

TEST_F(AcctMenuTest, AnAccountItemOpensItsRegister)
{
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TCashRegisterFm"));
    form->RebuildAcctMenu(QStringLiteral("mmiBankTrans"));
    // actions() returns a copy of the list, so the loop stays valid even if the triggered command
    // changes the menu. The caption needs its four spaces of indentation to match.
    for (QAction *a : menu(QStringLiteral("mmiBankTrans"))->actions())
        if (a->text() == QStringLiteral("    工资卡"))
            a->trigger();
    ASSERT_TRUE(form->Ctrl()->CurrentPage);
    // 2 is the ID of the account whose item was triggered.
    EXPECT_EQ(form->Ctrl()->CurrentPage->PageId, 2);
    form->OpenAccountRegister(999);
    EXPECT_EQ(form->Ctrl()->CurrentPage->PageId, 2) << "an unknown account does nothing";
}

TEST_F(AcctMenuTest, StartPageCommandAsksAndStores)
{
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TAccountManagerFm"));
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    boxes.clear();
    form->SetDefaultPageClick();
    // The question is answered with yes by the recorder, so the confirmation follows as a second
    // box. The count is asserted first because at() below needs both entries.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("您是否真的希望将当前页面\"TAccountManagerFm\"设置为首页？"));
    EXPECT_EQ(boxes.at(0).caption, QStringLiteral("操作确认"));
    EXPECT_EQ(boxes.at(1).text, QStringLiteral("您已将 \"TAccountManagerFm\" 设置为首页，下次进入软件时将直接进入该页面。"));
    QString page;
    int param = -1;
    bool isAcct = true;
    TheBusiSetting->GetHomePage(page, param, isAcct);
    EXPECT_EQ(page, QStringLiteral("TAccountManagerFm"));
}

TEST_F(AcctMenuTest, BackListShowsTheEarlierPagesNewestFirst)
{
    shelltest::PageClasses pages;
    for (const char *name : {"TAccountManagerFm", "TCategoryListFm", "TPersonListFm"})
        pages.add(QString::fromLatin1(name));
    for (const char *name : {"TAccountManagerFm", "TCategoryListFm", "TPersonListFm"})
        ASSERT_TRUE(form->Ctrl()->ShowForm(QString::fromLatin1(name), 0, false, 0));
    // The argument picks the list: false fills the menu with the pages before the current one. The
    // last page shown is the current one, so it is not in the list.
    form->FillHistoryMenu(false);
    QStringList titles;
    for (QAction *a : form->HistoryMenu()->actions())
        titles << a->text();
    // Only the first two entries are compared, through value(), so pages visited even earlier may
    // follow them.
    EXPECT_EQ(titles.value(0), QStringLiteral("TCategoryListFm"));
    EXPECT_EQ(titles.value(1), QStringLiteral("TAccountManagerFm"));
    // Picks the second entry, which must go back two pages in one step.
    form->HistoryMenu()->actions().value(1)->trigger();
    EXPECT_EQ(form->Ctrl()->CurrentPage->GetTitle(), QStringLiteral("TAccountManagerFm"));
}

TEST_F(AcctMenuTest, EachArrowOfTheToolbarShowsItsOwnList)
{
    shelltest::PageClasses pages;
    for (const char *name : {"TAccountManagerFm", "TCategoryListFm", "TPersonListFm"})
        pages.add(QString::fromLatin1(name));
    for (const char *name : {"TAccountManagerFm", "TCategoryListFm", "TPersonListFm"})
        ASSERT_TRUE(form->Ctrl()->ShowForm(QString::fromLatin1(name), 0, false, 0));
    // Two steps back from the third page make the first one current and leave two pages ahead for
    // the forward list.
    ASSERT_TRUE(form->Ctrl()->History->Back());
    ASSERT_TRUE(form->Ctrl()->History->Back());
    form->resize(1000, 700);
    form->show();
    // The book is open already (openOn stood in for the start): the start timer, which fires as
    // soon as the window is painted, must not open it again under the test.
    if (auto *start = form->findChild<QTimer *>(QStringLiteral("tvTimer")))
        start->stop();
    // What the list holds when a press on the button's arrow opens it.
    const auto listOf = [&](const char *Button) {
        auto *button = form->findChild<QToolButton *>(QString::fromLatin1(Button));
        EXPECT_TRUE(button && button->isEnabled()) << Button;
        QStringList titles;
        // EXPECT does not stop the lambda, so a missing or disabled button has to be left here,
        // before it is pressed.
        if (!button || !button->isEnabled())
            return titles;
        // The press below opens the menu and returns only when the menu closes again. The titles
        // are therefore read, and the menu closed, by a timer that fires while it is open; without
        // it the test would hang.
        QTimer::singleShot(0, form.get(), [&] {
            for (QAction *a : form->HistoryMenu()->actions())
                titles << a->text();
            form->HistoryMenu()->close();
        });
        // Four pixels from the right edge lies the arrow part of the button; a press in the middle
        // would run the button's own command instead of opening the list.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
        return titles;
    };
    EXPECT_EQ(listOf("RzTBForward"), (QStringList{QStringLiteral("TCategoryListFm"), QStringLiteral("TPersonListFm")}));
    // One step forward makes the second page current. The back list now starts with the first
    // page, and only the third is left ahead, so each arrow must have been filled anew.
    ASSERT_TRUE(form->Ctrl()->History->Forward());
    EXPECT_EQ(listOf("RzTBBack").value(0), QStringLiteral("TAccountManagerFm"));
    EXPECT_EQ(listOf("RzTBForward"), QStringList{QStringLiteral("TPersonListFm")});
}

} // namespace
} // namespace main_form_test
