// The help topics of pages and the crash report of a fault in the program's code.
#include "CrashReport.h"
#include "HelpUnit.h"
#include "HtmlViewer.h"

#include "Gbk.h"
#include "PlantedNames.h"
#include "tvUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks the help viewer, the crash report and the about box from outside, through their public
// calls and the widgets they put up. Help tests look up a topic for a page's class name, turn it
// into a file and read back which file the window shows, first in a scratch folder and later in
// the shipped one. Crash tests go from record text to report lines and dialog, then let a forked
// child really fault and read the record it left. The message box hook, the dialog hook and the
// help window are global, so a test that sets one has to clear it before its own objects go away.
void writeFile(const QString &File, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile f(File);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(Bytes);
}

// Gives each test a scratch help folder with a class list and four pages, and collects message
// texts in boxes instead of showing them, so a test can count the errors that were raised.
class HelpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list is GBK text with CRLF line ends, one class=topic entry per line. Its topics use
        // a backslash and upper case WEB, which need not match the names on disk.
        writeFile(dir.filePath(QStringLiteral("HelpID.dll")),
                  gbk::encode(QStringLiteral("TBudgetFM=WEB\\b01.htm\r\nTNMarketBondBuyDlgFm=WEB\\b01.htm\r\n预算=WEB\\b01.htm\r\n")));
        // On a file system that tells case apart this makes two folders, web and WEB. The topic
        // WEB\b01.htm then has its page in web/b01.htm although a WEB folder exists too, so a
        // lookup that settles on the first folder of matching spelling would miss it.
        for (const char *name : {"web/001.htm", "web/b01.htm", "WEB/D0917.htm", "web/z02.htm"})
            writeFile(dir.filePath(QString::fromLatin1(name)), QByteArray("<html><body>") + name + "</body></html>");
        // The hook captures the fixture, and returning 0 answers the box at once, so an error
        // cannot leave the test waiting for a click.
        SetMessageBoxHook([this](const QString &Text, const QString &, int) {
            boxes << Text;
            return 0;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, which is destroyed after TearDown; left in
        // place, the next message would write into a dead object.
        SetMessageBoxHook(nullptr);
        // The window is reached through a static call and outlives the THelpCtr that a test keeps
        // on its stack, so it has to be deleted here. Deleting null is harmless when a test opened
        // no help.
        delete THelpCtr::HelpWindow();
    }
    // Returns the bare file name as the viewer holds it, or an empty string when there is no help
    // window or it is of another class; qobject_cast gives null in both cases.
    QString shownFile() const
    {
        auto *viewer = qobject_cast<TtvHTMLViewer *>(THelpCtr::HelpWindow());
        return viewer ? QFileInfo(viewer->CurrentFile()).fileName() : QString();
    }

    QTemporaryDir dir;
    QStringList boxes;
};

TEST_F(HelpTest, TopicsByClassName)
{
    // The list spells the class TBudgetFM and the test asks for TBudgetFm, so a match that minds
    // case would fall back to the first topic, WEB\001.htm.
    THelpCtr help(QStringLiteral("TBudgetFm"), dir.path());
    EXPECT_EQ(help.DefaultTopic(), QStringLiteral("WEB\\b01.htm")) << "names without case";
    EXPECT_EQ(help.TopicOf(QStringLiteral("TNotListedFm")), QStringLiteral("WEB\\001.htm"));
    // The list maps this class to WEB\b01.htm, yet d0917 is expected: the program's own choice for
    // this class wins over the entry, also when the name comes in lower case.
    EXPECT_EQ(help.TopicOf(QStringLiteral("tnmarketbondbuydlgfm")), QStringLiteral("WEB\\d0917.htm"))
        << "whatever the list says";
    // An empty class name is replaced by TUnknown.
    EXPECT_EQ(THelpCtr(QString(), dir.path()).OwnerClass(), QStringLiteral("TUnknown"));
    EXPECT_EQ(THelpCtr(QString(), dir.filePath(QStringLiteral("none"))).TopicOf(QStringLiteral("TBudgetFM")),
              QStringLiteral("WEB\\001.htm"))
        << "no list: every class the first topic";
}

TEST_F(HelpTest, ShowsTopicFilesFoundWithoutCase)
{
    THelpCtr help(QStringLiteral("TBudgetFM"), dir.path());
    // ShowTopic takes either a topic file or a class name, and the point tells them apart. This
    // one has a point; the TNMarketBondBuyDlgFm below has none and is first looked up as a class.
    EXPECT_TRUE(help.ShowTopic(nullptr, QStringLiteral("web\\z02.htm")));
    EXPECT_EQ(shownFile(), QStringLiteral("z02.htm")) << "a topic with a point is used unchanged";
    EXPECT_TRUE(help.ShowTopic(nullptr, QStringLiteral("TNMarketBondBuyDlgFm")));
    // The class gives WEB\d0917.htm while the file is D0917.htm; the viewer reports the spelling
    // on disk.
    EXPECT_EQ(shownFile(), QStringLiteral("D0917.htm"));
    // The default topic belongs to the class given to the constructor, here TBudgetFM, which the
    // list maps to WEB\b01.htm.
    EXPECT_TRUE(help.ShowDefault(nullptr));
    EXPECT_EQ(shownFile(), QStringLiteral("b01.htm"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(HelpTest, HelpOpensCentredOnTheMainWindow)
{
    QWidget main;
    main.setGeometry(60, 40, 740, 560);
    main.show();
    // The page is a child of the main window and is what ShowTopic receives, so the help has to
    // find the window around it and centre on that rather than on the page.
    QWidget page(&main);
    THelpCtr help(QStringLiteral("TBudgetFM"), dir.path());
    ASSERT_TRUE(help.ShowTopic(&page, QStringLiteral("web\\z02.htm")));
    QWidget *shown = THelpCtr::HelpWindow();
    ASSERT_NE(shown, nullptr);
    const QPoint off = shown->frameGeometry().center() - main.frameGeometry().center();
    // The Manhattan length adds both distances: 2 across and 2 down passes, 3 across and 2 down
    // does not.
    EXPECT_LE(off.manhattanLength(), 4) << shown->x() << "," << shown->y();
}

TEST_F(HelpTest, MissingTopicGivesTheErrorBox)
{
    THelpCtr help(QStringLiteral("TBudgetFM"), dir.path());
    EXPECT_FALSE(help.ShowTopic(nullptr, QStringLiteral("WEB\\nothere.htm")));
    // A path that climbs out of the help folder is refused like a missing page, with a false
    // result and a box of its own, which makes two boxes in all.
    EXPECT_FALSE(help.ShowTopic(nullptr, QStringLiteral("WEB\\..\\..\\etc\\passwd.htm")));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("01501")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("帮助文件已经丢失或者损坏，您可能需要重新安装软件！")));
}

TEST(CrashReport, LinesOfAFaultInsideTheProgram)
{
    TCrashRecord r;
    ASSERT_TRUE(ParseCrashRecord("signal=11\noffset=1A2B\ninside=1\ntime=1700000000\n", r));
    const QStringList lines = CrashReportLines(r, QStringLiteral("TBudgetFM"), QStringLiteral("预算"));
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("应用程序..."));
    EXPECT_EQ(lines[1], QStringLiteral("  软件名称: Tovrin Larkspend Brellan版"));
    EXPECT_EQ(lines[2], QStringLiteral("  软件版本: 5.60"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("  发行日期: ")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("日"))) << lines[3].toStdString();
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5], QStringLiteral("异常错误..."));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("  发生日期: ")));
    EXPECT_EQ(lines[7], QStringLiteral("  错误类型: EAccessViolation"));
    EXPECT_EQ(lines[8], QStringLiteral("  发生地址: 00001A2B"));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("  错误信息: ")));
    EXPECT_EQ(lines[10], QString());
    EXPECT_EQ(lines[11], QStringLiteral("其它信息..."));
    EXPECT_EQ(lines[12], QStringLiteral("  激活窗口: TBudgetFM - 预算"));
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("  操作系统: 未知操作系统 [Version ")));
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("信息参考"))) << "no memory in the report";
}

TEST(CrashReport, DialogShowsInsideOnlyAndCopiesTheMemo)
{
    TCrashRecord outside;
    // A record without a time line still parses. With inside=0 the fault lies outside the program,
    // and ShowCrashReport returns false without putting up a dialog.
    ASSERT_TRUE(ParseCrashRecord("signal=11\noffset=7F001000\ninside=0\n", outside));
    int shown = 0;
    CrashDialogShown = [&](QDialog *) { ++shown; };
    EXPECT_FALSE(ShowCrashReport(nullptr, outside));
    EXPECT_EQ(shown, 0);

    TCrashRecord inside;
    ASSERT_TRUE(ParseCrashRecord("signal=8\noffset=10\ninside=1\n", inside));
    QString memoText;
    // The hook runs with the report dialog at hand, which is the test's chance to read the memo
    // and press the copy button. A failed ASSERT in here leaves the lambda only, not the test.
    CrashDialogShown = [&](QDialog *Dialog) {
        ++shown;
        EXPECT_EQ(Dialog->objectName(), QStringLiteral("TExternalExceptionFm"));
        auto *memo = Dialog->findChild<QPlainTextEdit *>(QStringLiteral("memoInfo"));
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->isReadOnly());
        memoText = memo->toPlainText();
        // Emptied first, so that the comparison after the dialog proves the button did the copying
        // and not some earlier clipboard text.
        QApplication::clipboard()->clear();
        Dialog->findChild<QPushButton *>(QStringLiteral("btnCopy"))->click();
        if (qEnvironmentVariable("LARKSPEND_GRAB").size())
            Dialog->grab().save(qEnvironmentVariable("LARKSPEND_GRAB") + QStringLiteral("/crash.png"));
    };
    EXPECT_TRUE(ShowCrashReport(nullptr, inside));
    // The lambda refers to shown and memoText on this stack frame, so it must not stay installed
    // after the test.
    CrashDialogShown = nullptr;
    // One counter serves both records: the outside one left it at 0 and the inside one adds 1.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(memoText.contains(QStringLiteral("  发生地址: 00000010")));
    EXPECT_EQ(QApplication::clipboard()->text(), memoText);
}

// The wait status of a child that installs the handler with Record and faults. A child that has not
// ended within a while (a record written into a pipe nobody reads) is ended.
int faultingChild(const QString &Record)
{
    // The fault needs a process of its own, because the handler is installed for the whole process
    // and the signal ends it.
    const pid_t child = fork();
    if (child == 0) {
        InstallCrashHandler(Record);
        // Writing through a pointer to volatile keeps the compiler from dropping the store as
        // useless, so the child really faults.
        volatile int *null = nullptr;
        *null = 1;
        // Reached only if the write did not fault. _exit skips the exit handlers and buffers
        // copied from the parent, and status 0 then fails the callers' check for a signal.
        _exit(0);
    }
    int status = 0;
    // A failed fork returns 0, which reads as a normal exit, so the callers' WIFSIGNALED check
    // fails.
    if (child < 0)
        return status;
    // 200 rounds of 50 ms give the child about 10 seconds. WNOHANG makes waitpid return 0 at once
    // while the child still runs.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        usleep(50 * 1000);
    }
    // SIGKILL cannot be caught or blocked, so the waitpid that follows returns and leaves no
    // zombie. The status then carries SIGKILL, and a check for SIGSEGV fails instead of the run
    // hanging.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return status;
}

TEST(CrashReport, RecordsAFaultOfTheProgramAndEndsAsTheFaultWould)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("crash.txt"));
    const int status = faultingChild(record);
    // WTERMSIG means something only when a signal ended the child, so this comes first. The
    // handler has to write its record and still let SIGSEGV end the process.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    TCrashRecord r;
    // Taking the record reads it and removes the file, so a second start does not report the same
    // fault again.
    ASSERT_TRUE(TakeCrashRecord(record, r));
    EXPECT_EQ(r.Signal, SIGSEGV);
    EXPECT_TRUE(r.Inside) << "the fault lay in this program's code";
    EXPECT_GT(r.Time, 0);
    EXPECT_FALSE(QFile::exists(record)) << "taken once";
}

// Another user in the folder of the record: what they put under its name before the fault never
// receives the record (the fault is still recorded or, where their file cannot go, not), and the
// next start never follows it nor waits on it.
struct CrashPlantedCase
{
    testenv::Plant What;
    testenv::SharedFolder Where;
};

// Pairs each kind of planted name with each kind of shared folder, so a new entry in either list
// is covered without a change here.
std::vector<CrashPlantedCase> crashPlantedCases()
{
    std::vector<CrashPlantedCase> cases;
    for (testenv::Plant p : testenv::AllPlants)
        for (testenv::SharedFolder f : testenv::AllSharedFolders)
            cases.push_back({p, f});
    return cases;
}

class CrashRecordPlanted : public ::testing::TestWithParam<CrashPlantedCase>
{
};

TEST_P(CrashRecordPlanted, TheRecordNeverFollowsANameAnotherUserPlanted)
{
    const CrashPlantedCase &c = GetParam();
    const std::string where = std::string(testenv::plantName(c.What)) + " " + testenv::sharedFolderName(c.Where);
    testenv::TempFolder root;
    // Files made below are private to the user unless a step sets a mode itself; the earlier umask
    // returns at the end of the scope.
    const testenv::ScopedUmask umask(077);
    testenv::Scene scene(root.path());
    const QString shared = root.file(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(shared, c.Where));
    const QString record = shared + QStringLiteral("/crash-record.txt");
    ASSERT_NO_FATAL_FAILURE(scene.plant(record, c.What));

    const int status = faultingChild(record);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << where << ": the fault ends the program as it would";
    scene.expectNothingReachedOthers(where);
    // lstat looks at the name itself, so a link left there is judged as a link and not by the file
    // it points to.
    struct stat info {};
    if (::lstat(QFile::encodeName(record).constData(), &info) == 0) {
        testenv::Scene::expectUsersOwnFile(record, QByteArray("signal=11\n"), where);
    }
    TCrashRecord r;
    EXPECT_TRUE(TakeCrashRecord(record, r)) << where;
    EXPECT_EQ(r.Signal, SIGSEGV) << where;

    // What is planted after the fault is no record, and the start reads through nothing.
    ASSERT_NO_FATAL_FAILURE(scene.plant(record, c.What));
    TCrashRecord none;
    EXPECT_FALSE(TakeCrashRecord(record, none)) << where;
    scene.expectNothingReachedOthers(where);
    ::chmod(QFile::encodeName(shared).constData(), 0700);
}

// gtest wants a distinct name for each parameter, which the pair of plant and folder provides.
std::string crashPlantedCaseName(const ::testing::TestParamInfo<CrashPlantedCase> &info)
{
    return std::string(testenv::plantName(info.param.What)) + "_" + testenv::sharedFolderName(info.param.Where);
}

INSTANTIATE_TEST_SUITE_P(Everywhere, CrashRecordPlanted, ::testing::ValuesIn(crashPlantedCases()), crashPlantedCaseName);

TEST(CrashReport, AddressesOfTheProgramImage)
{
    quint64 offset = 0;
    // writeFile serves as a sample address, since it is compiled into the test program itself.
    EXPECT_TRUE(AddressInProgramImage(reinterpret_cast<quintptr>(&writeFile), offset));
    EXPECT_FALSE(AddressInProgramImage(reinterpret_cast<quintptr>(&::write), offset)) << "a library's code";
}

} // namespace

#include "About.h"
#include "DialogFormUnt.h"
#include "ThemeUI.h"

#include <QLabel>

namespace {

TEST(AboutBox, CaptionVersionAndSplash)
{
    // The theme holder has to exist before the box is built and is freed after it.
    CreateThemeHolder();
    std::unique_ptr<TDialogForm> box(CreateAboutBox());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("关于Tovrin Larkspend Brellan版"));
    auto *version = box->findChild<QLabel *>(QStringLiteral("RzLabelVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("版本: 5.60"));
    auto *image = box->findChild<QLabel *>(QStringLiteral("ImageLarkspend"));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->pixmap().isNull());
    box->show();
    if (qEnvironmentVariable("LARKSPEND_GRAB").size())
        box->grab().save(qEnvironmentVariable("LARKSPEND_GRAB") + QStringLiteral("/about.png"));
    // Destroyed by hand, because the unique_ptr would otherwise keep the box alive until the end
    // of the scope, past the freeing of the theme holder.
    box.reset();
    FreeThemeHolder();
}

} // namespace

namespace {

// The shipped help: every topic of the class list and every topic the program names has its page.
TEST(ShippedHelpTest, EveryNamedTopicHasItsPage)
{
    const QString folder = QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Help");
    THelpCtr help(QStringLiteral("TMainForm"), folder);
    QFile list(folder + QStringLiteral("/HelpID.dll"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QStringList topics{QStringLiteral("WEB\\001.htm"), QStringLiteral("WEB\\d0917.htm"), QStringLiteral("Web\\004.htm"),
                       QStringLiteral("Web\\z30.htm"), QStringLiteral("web\\k03.htm"), QStringLiteral("web\\z47.htm")};
    // Adds web\z02.htm to web\z08.htm.
    for (int i = 2; i <= 8; ++i)
        topics << QStringLiteral("web\\z0%1.htm").arg(i);
    // The centers' help menus and the insurance account dialog.
    for (const char *page : {"k05", "k07", "k08", "k09", "z16", "Z17", "z18", "z19", "z20", "z21", "z26", "z27", "z28", "z37",
                             "z48", "z49", "z50", "e0504", "e0505"})
        topics << QStringLiteral("web\\%1.htm").arg(QLatin1String(page));
    // Splitting at the line feed leaves the carriage return on each line; trimmed() takes it off
    // the topic.
    for (const QString &line : gbk::decode(list.readAll()).split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips blank lines and lines with nothing before the equals sign.
        if (eq > 0) {
            topics << line.mid(eq + 1).trimmed();
            // TopicOf must return the list's own spelling. Two entries that give one class
            // different topics fail here, and so does an entry that sends TNMarketBondBuyDlgFm
            // elsewhere than the topic fixed for it.
            EXPECT_EQ(help.TopicOf(line.left(eq)), line.mid(eq + 1).trimmed()) << line.toStdString();
        }
    }
    // Not fatal, so one run names all the missing pages.
    for (const QString &topic : topics)
        EXPECT_FALSE(help.TopicFile(topic).isEmpty()) << topic.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/advice.htm")));
}

// Help asked for on a page (its 如何做 button, the help menu, F1) shows the page's own topic: the
// centers' "更多..." topics and the registers' help pages.
TEST(ShippedHelpTest, EveryPageWithATopicOpensIt)
{
    const THelpCtr help(QStringLiteral("TMainForm"), QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Help"));
    const struct
    {
        const char *page, *topic;
    } pages[] = {
        {"TFinanceCenterFm", "WEB\\k03.htm"},     {"TInvestingCenterFm", "WEB\\k05.htm"},
        {"TReportsCenterFm", "WEB\\k07.htm"},     {"TOnLineCenterFm", "WEB\\k08.htm"},
        {"TPlanningCenterFm", "WEB\\k09.htm"},    {"TFixedAcctRegisterFm", "WEB\\z04.htm"},
        {"TSecurityRegisterFm", "WEB\\z06.htm"},  {"TOpenFundsRegisterFm", "WEB\\z07.htm"},
        {"TExchangeRegisterFm", "WEB\\z09.htm"},  {"TAssetRegisterFm", "WEB\\z12.htm"},
        {"TInsureRegisterFm", "WEB\\z13.htm"},    {"TDebtRegisterFm", "WEB\\z14.htm"},
        {"TNMarketBondBuyDlgFm", "WEB\\d0917.htm"}, {"TWasteBookFm", "WEB\\003.htm"},
    };
    for (const auto &p : pages) {
        const QString topic = help.TopicOf(QString::fromLatin1(p.page));
        // Topics are compared letter by letter, so a change of case in the shipped list fails here
        // even though the page would still be found.
        EXPECT_EQ(topic, QString::fromLatin1(p.topic)) << p.page;
        EXPECT_FALSE(help.TopicFile(topic).isEmpty()) << p.page;
    }
}

} // namespace
