// The upgrade check against a local service, the patch trailer and its signature, and the hand-off to
// a stand-in upgrade tool window.
#include "Upgrade.h"
#include "UpgradeCheck.h"

#include "GlobalVar.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

#include "EventWait.h"
#include "LocalWebServer.h"
#include "TestEnv.h"
#include "SigningKey.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace upgrade_test {
namespace {

using testenv::LocalWebServer;

struct Box
{
    QString text;
    QString caption;
    int flags;
};

using testkeys::SigningKey;

class UpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedBox = GetMessageBoxHook();
        SetMessageBoxHook([this](const QString &Text, const QString &Caption, int Flags) {
            boxes.push_back({Text, Caption, Flags});
            return (Flags & 0x0F) == MB_YESNO ? (answerYes ? IDYES : IDNO) : IDOK;
        });
        m_savedProxy = qgetenv("http_proxy");
        m_hadProxy = qEnvironmentVariableIsSet("http_proxy");
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
    }
    void TearDown() override
    {
        SetMessageBoxHook(m_savedBox);
        UpgradeSetupHook() = nullptr;
        if (m_hadProxy)
            qputenv("http_proxy", m_savedProxy);
        else
            qunsetenv("http_proxy");
        QCoreApplication::processEvents();
    }

    // An upgrade pointed at the local service, with the confirmation recorded and the pages opened
    // recorded instead of shown.
    void setUp(TUpgrade &Upgrade, bool Interactive)
    {
        Upgrade.PostUrl = server.url(QStringLiteral("/webservice/caculator/TvSoftwareUpgrade.aspx"));
        Upgrade.ProductID = QStringLiteral("1");
        Upgrade.ProductName = QStringLiteral("产品");
        Upgrade.CurrentVersion = QStringLiteral("5.60.20260101");
        Upgrade.InnerVersion = QStringLiteral("0003");
        Upgrade.ShowHint = Interactive;
        Upgrade.ConnectTimeout = 5000;
        Upgrade.ProgramDir = folder.path();
        Upgrade.PackageListFile = folder.file(QStringLiteral("upgradetask.lst"));
        Upgrade.TrustedKey = signer.publicKey();
        Upgrade.ToolWindowTimeout = 300;
        Upgrade.OnUpgradeConfirm = [this](const QString &, const QString &, const QString &Text, bool) {
            questions << Text;
            return answerYes;
        };
        Upgrade.OpenUrl = [this](const QUrl &Url) { opened << Url; };
        Upgrade.Terminate = [this] { ++terminated; };
        Upgrade.OnUpgradePrepare = [this] { ++prepared; };
    }
    void reply(const QByteArray &Body)
    {
        server.pages.insert("/webservice/caculator/TvSoftwareUpgrade.aspx", {200, "OK", Body, {}});
    }
    bool taskListExists() const { return QFileInfo::exists(folder.file(QStringLiteral("upgradetask.lst"))); }
    // A stand-in tool in the program's folder that starts and ends at once (no window: the hand-off
    // waits its short time and stops silently); its name.
    QString startableTool()
    {
        const QString tool = folder.file(QStringLiteral("upgrade-stub"));
        if (!QFileInfo::exists(tool)) {
            testenv::writeAll(tool, "#!/bin/sh\nexit 0\n");
            QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return QStringLiteral("upgrade-stub");
    }

    // A patch file whose last bytes are Trailer, signed with the test key when Signed.
    QString patch(const QByteArray &Trailer, bool Signed = true, int Padding = 400)
    {
        const QString file = folder.file(QStringLiteral("patch.bin"));
        const QByteArray bytes = QByteArray(Padding, 'x') + '\0' + Trailer;
        testenv::writeAll(file, bytes);
        if (Signed)
            testenv::writeAll(file + QStringLiteral(".sig"), signer.sign(bytes));
        else
            QFile::remove(file + QStringLiteral(".sig"));
        return file;
    }

    testenv::TempFolder folder;
    LocalWebServer server;
    SigningKey signer;
    std::vector<Box> boxes;
    QStringList questions;
    QList<QUrl> opened;
    bool answerYes = true;
    int terminated = 0;
    int prepared = 0;

private:
    MessageBoxHook m_savedBox;
    QByteArray m_savedProxy;
    bool m_hadProxy = false;
};

TEST_F(UpgradeTest, NothingNewShowsTheHintOnlyWhenInteractive)
{
    reply("<ROOT><LATESTVERSION> 0 </LATESTVERSION><HINT>已是最新版本\\r\\N请放心使用</HINT></ROOT>");
    for (bool interactive : {false, true}) {
        boxes.clear();
        TUpgrade upgrade;
        setUp(upgrade, interactive);
        EXPECT_FALSE(upgrade.CheckUpgrade());
        if (interactive) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QStringLiteral("已是最新版本\r\n请放心使用"));
            EXPECT_EQ(boxes[0].caption, QStringLiteral("产品"));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    // The request carries the version keys only, never the program's path.
    ASSERT_FALSE(server.requests.isEmpty());
    const QByteArray line = server.requests.last().split('\n').value(0);
    EXPECT_TRUE(line.contains("ProductID=1&OldVersion=5.60.20260101&InnerVersion=0003")) << line.constData();
    EXPECT_FALSE(line.contains("ExeName"));
}

TEST_F(UpgradeTest, AnUnreachableServiceIsReportedOnlyWhenInteractive)
{
    // Nothing answers on the path: an HTTP error.
    for (bool interactive : {false, true}) {
        boxes.clear();
        TUpgrade upgrade;
        setUp(upgrade, interactive);
        EXPECT_FALSE(upgrade.CheckUpgrade());
        EXPECT_EQ(boxes.size(), interactive ? 1u : 0u);
        if (interactive) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("升级失败：无法取得升级信息！"));
        }
    }
    // Plain http to another machine is never asked.
    TUpgrade upgrade;
    setUp(upgrade, true);
    upgrade.PostUrl = QStringLiteral("http://upgrade.invalid/x.aspx");
    boxes.clear();
    EXPECT_FALSE(upgrade.CheckUpgrade());
    ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(UpgradeTest, AFullPackageOpensOnlyTheServicesOwnHttpsPage)
{
    struct Case
    {
        QByteArray address;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"https://127.0.0.1/download/full.htm", true},
        {"http://127.0.0.1/download/full.htm", false},
        {"https://elsewhere.example/full.htm", false},
        {"file:///etc/passwd", false},
        {"https://user@127.0.0.1/full.htm", false},
        {"https://127.0.0.1:8443/full.htm", false},
    };
    for (const Case &c : cases) {
        opened.clear();
        reply("<ROOT><LATESTVERSION>-1</LATESTVERSION><HINT>请下载完整安装包</HINT><PACKAGEURL>"
              "<PACKAGEURLDETAIL VER=\"5.70\">"
              + c.address + "</PACKAGEURLDETAIL></PACKAGEURL></ROOT>");
        TUpgrade upgrade;
        setUp(upgrade, true);
        EXPECT_FALSE(upgrade.CheckUpgrade());
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.address.constData();
        EXPECT_FALSE(taskListExists());
        EXPECT_EQ(prepared, 0);
    }
}

TEST_F(UpgradeTest, AFullPackagePageOpensOnlyWhenTheUserAgrees)
{
    reply("<ROOT><LATESTVERSION>-1</LATESTVERSION><HINT>请下载完整安装包</HINT><PACKAGEURL>"
          "<PACKAGEURLDETAIL VER=\"5.70\">https://127.0.0.1/download/old.htm</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.80\">https://127.0.0.1/download/full.htm</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL>https://127.0.0.1/download/none.htm</PACKAGEURLDETAIL></PACKAGEURL></ROOT>");
    for (const bool agrees : {true, false}) {
        SCOPED_TRACE(agrees);
        answerYes = agrees;
        questions.clear();
        opened.clear();
        TUpgrade upgrade;
        setUp(upgrade, true);
        upgrade.UpgradeProgram = QStringLiteral("missing-tool");
        EXPECT_FALSE(upgrade.CheckUpgrade());
        EXPECT_EQ(questions, QStringList{QStringLiteral("请下载完整安装包")});
        // The last package with a version is the page; the tool is never started for it.
        EXPECT_EQ(opened, agrees ? QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1/download/full.htm"))} : QList<QUrl>{});
        EXPECT_EQ(prepared, 0);
        EXPECT_FALSE(taskListExists());
        EXPECT_TRUE(boxes.empty()) << "no box about a missing tool";
    }
}

TEST_F(UpgradeTest, TheTaskListHoldsOnlyPackagesWithAVersion)
{
    reply("<ROOT><LATESTVERSION>5.70.1</LATESTVERSION><HINT>新版本</HINT><PACKAGEURL>"
          "<PACKAGEURLDETAIL>https://127.0.0.1/a.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"\">https://127.0.0.1/b.pkg</PACKAGEURLDETAIL></PACKAGEURL></ROOT>");
    TUpgrade upgrade;
    setUp(upgrade, true);
    EXPECT_FALSE(upgrade.CheckUpgrade());
    EXPECT_FALSE(taskListExists());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(UpgradeTest, EveryUpgradeIsAskedAndDecliningDeletesTheTaskList)
{
    reply("<ROOT><LATESTVERSION>5.70.2027010100</LATESTVERSION><HINT></HINT><PACKAGEURL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010100\">https://127.0.0.1/a.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010200\">https://127.0.0.1/b.pkg</PACKAGEURLDETAIL></PACKAGEURL></ROOT>");
    answerYes = false;
    for (bool interactive : {false, true}) {
        questions.clear();
        TUpgrade upgrade;
        setUp(upgrade, interactive);
        EXPECT_FALSE(upgrade.CheckUpgrade());
        // An empty hint still asks, naming the version.
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains(QStringLiteral("5.70.2027010100")));
        EXPECT_FALSE(taskListExists());
        EXPECT_EQ(prepared, 0);
    }
    // Agreed, but the tool is missing: the book stays open and nothing is left for a tool.
    answerYes = true;
    {
        TUpgrade upgrade;
        setUp(upgrade, false);
        upgrade.UpgradeProgram = QStringLiteral("missing-tool");
        EXPECT_FALSE(upgrade.CheckUpgrade());
        EXPECT_EQ(prepared, 0);
        EXPECT_FALSE(taskListExists());
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, QStringLiteral("升级失败：升级工具Upgrade.exe不存在！"));
    }
    // Agreed with a tool that starts: the task list stays for it, the book is closed, the hand-off
    // starts.
    TUpgrade upgrade;
    setUp(upgrade, false);
    upgrade.UpgradeProgram = startableTool();
    EXPECT_TRUE(upgrade.CheckUpgrade());
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(testenv::readAll(folder.file(QStringLiteral("upgradetask.lst"))),
              QByteArray("5.70.2027010100=https://127.0.0.1/a.pkg\r\n5.70.2027010200=https://127.0.0.1/b.pkg\r\n"));
}

TEST_F(UpgradeTest, TheTaskListHoldsOnlyCheckedVersionsAndServiceAddresses)
{
    reply("<ROOT><LATESTVERSION>5.70.2027010100</LATESTVERSION><HINT>新版本</HINT><PACKAGEURL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010100&#13;&#10;evil=file:///etc/passwd\">https://127.0.0.1/a.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70\">https://127.0.0.1/short.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.20270101000\">https://127.0.0.1/long.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010101\">http://127.0.0.1/plain.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010102\">https://elsewhere.example/b.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010103\">https://user@127.0.0.1/c.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010104\">https://127.0.0.1:8443/d.pkg</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010105\">file:///etc/passwd</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010106\">https://127.0.0.1/e.pkg&#13;&#10;evil=x</PACKAGEURLDETAIL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010107\">https://127.0.0.1/good.pkg</PACKAGEURLDETAIL>"
          "</PACKAGEURL></ROOT>");
    TUpgrade upgrade;
    setUp(upgrade, true);
    upgrade.UpgradeProgram = startableTool();
    EXPECT_TRUE(upgrade.CheckUpgrade());
    EXPECT_EQ(testenv::readAll(folder.file(QStringLiteral("upgradetask.lst"))),
              QByteArray("5.70.2027010107=https://127.0.0.1/good.pkg\r\n"));

    // Nothing checked passes: no task list, no question.
    reply("<ROOT><LATESTVERSION>5.70.2027010100</LATESTVERSION><HINT>新版本</HINT><PACKAGEURL>"
          "<PACKAGEURLDETAIL VER=\"5.70.2027010100\">https://elsewhere.example/b.pkg</PACKAGEURLDETAIL>"
          "</PACKAGEURL></ROOT>");
    questions.clear();
    QFile::remove(folder.file(QStringLiteral("upgradetask.lst")));
    TUpgrade refused;
    setUp(refused, true);
    EXPECT_FALSE(refused.CheckUpgrade());
    EXPECT_FALSE(taskListExists());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(UpgradeTest, ACompulsoryUpgradeDeclinedEndsTheProgram)
{
    reply("<ROOT><LATESTVERSION>5.70.2027010100</LATESTVERSION><HINT>必须升级</HINT><FORCEUPGRADE>true</FORCEUPGRADE>"
          "<PACKAGEURL><PACKAGEURLDETAIL VER=\"5.70.2027010100\">https://127.0.0.1/a.pkg</PACKAGEURLDETAIL></PACKAGEURL></ROOT>");
    answerYes = false;
    TUpgrade upgrade;
    setUp(upgrade, true);
    EXPECT_TRUE(upgrade.CheckUpgrade());
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(terminated, 1);
}

TEST_F(UpgradeTest, PatchTrailerIsReadFromTheLastBytes)
{
    const QByteArray good = "<PATCHINFO>\"Larkspend 理财\",1,0003,5.60.20200101,5.70.20270101</PATCHINFO>";
    TPatchTrailer trailer = TUpgrade::ReadPatchTrailer(patch(good));
    EXPECT_EQ(trailer.Name, QStringLiteral("Larkspend 理财"));
    EXPECT_EQ(trailer.Id, 1);
    EXPECT_EQ(trailer.InnerVersion, QStringLiteral("0003"));
    EXPECT_EQ(trailer.MinVersion, QStringLiteral("5.60.20200101"));
    EXPECT_EQ(trailer.TargetVersion, QStringLiteral("5.70.20270101"));

    // 255 bytes: no trailer at all.
    const QString small = folder.file(QStringLiteral("small.bin"));
    testenv::writeAll(small, QByteArray(255 - good.size(), 'x') + good);
    EXPECT_EQ(TUpgrade::ReadPatchTrailer(small).Id, -1);

    // A NUL inside the trailer cuts it: only what follows counts.
    QByteArray cut = good;
    cut[20] = '\0';
    EXPECT_EQ(TUpgrade::ReadPatchTrailer(patch(cut)).Id, -1);
}

TEST_F(UpgradeTest, PatchFilesAreCheckedBeforeTheyAreOffered)
{
    struct Case
    {
        QByteArray trailer;
        bool signedFile;
        QString box;
    };
    const QString malformed = QStringLiteral("升级失败：指定的升级文件格式不正确！");
    const std::vector<Case> cases = {
        {"<PATCHINFO>P,1,0003,5.60.2020,5.70.20270101</PATCHINFO>", true, malformed},
        {"<PATCHINFO>P,1,0003,,5.70.20270101</PATCHINFO>", false, malformed},
        {"<PATCHINFO>P,x,0003,,5.70.20270101</PATCHINFO>", true, malformed},
        {"<PATCHINFO>P,2,0003,,5.70.20270101</PATCHINFO>", true, QStringLiteral("升级失败：指定的升级文件不能应用到当前产品！")},
        {"<PATCHINFO>P,1,0004,,5.70.20270101</PATCHINFO>", true, QStringLiteral("升级失败：指定的升级文件不能应用到当前产品！")},
        {"<PATCHINFO>P,1,0003,5.61.20200101,5.70.20270101</PATCHINFO>", true,
         QStringLiteral("升级失败：当前产品的版本过低，不能继续升级！")},
        {"<PATCHINFO>P,1,0003,,5.60.20260101</PATCHINFO>", true, QStringLiteral("当前产品无需升级！")},
    };
    for (const Case &c : cases) {
        boxes.clear();
        TUpgrade upgrade;
        setUp(upgrade, true);
        EXPECT_EQ(upgrade.ApplyPatchFile(patch(c.trailer, c.signedFile)), 0) << c.trailer.constData();
        ASSERT_EQ(boxes.size(), 1u) << c.trailer.constData();
        EXPECT_EQ(boxes[0].text, c.box) << c.trailer.constData();
        EXPECT_EQ(prepared, 0);
    }
    // A signature of other bytes does not count.
    {
        boxes.clear();
        TUpgrade upgrade;
        setUp(upgrade, true);
        const QString file = patch("<PATCHINFO>P,1,0003,,5.70.20270101</PATCHINFO>");
        testenv::writeAll(file + QStringLiteral(".sig"), signer.sign("other"));
        EXPECT_EQ(upgrade.ApplyPatchFile(file), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, malformed);
    }
    // Missing file.
    boxes.clear();
    TUpgrade upgrade;
    setUp(upgrade, true);
    EXPECT_EQ(upgrade.ApplyPatchFile(folder.file(QStringLiteral("none.bin"))), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("错误"));
}

TEST_F(UpgradeTest, AValidPatchAsksForTheTargetUpToItsSecondDot)
{
    // The lowest version equal to the current one is accepted.
    const QString file = patch("<PATCHINFO>\"新 产品\",1,0003,5.60.20260101,5.70.20270101</PATCHINFO>");
    answerYes = false;
    TUpgrade upgrade;
    setUp(upgrade, true);
    EXPECT_EQ(upgrade.ApplyPatchFile(file), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("你是否现在要升级为新 产品 5.70？"));
    EXPECT_EQ(prepared, 0);
}

TEST_F(UpgradeTest, TheToolGetsTheHandOffText)
{
    // A stand-in tool: a program that exists and starts, and a window of the tool's class.
    const QString tool = folder.file(QStringLiteral("upgrade-stub"));
    testenv::writeAll(tool, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = patch("<PATCHINFO>P,1,0003,,5.70.20270101</PATCHINFO>");

    struct Case
    {
        QByteArray proxy;
        int fields;
    };
    for (const Case &c : {Case{"", 5}, Case{"http://user:secret@proxy.local:8080/", 7}}) {
        if (c.proxy.isEmpty())
            qunsetenv("http_proxy");
        else
            qputenv("http_proxy", c.proxy);
        win::WindowMessageSink window;
        ASSERT_TRUE(win::RegisterWindow(&window, QStringLiteral("TTvUpgradeProgram")));
        QList<win::WindowMessage> received;
        QObject::connect(&window, &win::WindowMessageSink::messageReceived,
                         [&](const win::WindowMessage &Message) { received << Message; });
        TUpgrade upgrade;
        setUp(upgrade, true);
        upgrade.UpgradeProgram = QStringLiteral("upgrade-stub");
        EXPECT_EQ(upgrade.ApplyPatchFile(file), 1);
        for (int i = 0; i < 20 && received.isEmpty(); ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(received.size(), 1);
        const QStringList fields = received[0].payload.split(QLatin1Char('|'));
        ASSERT_EQ(fields.size(), c.fields) << received[0].payload.toStdString();
        EXPECT_EQ(fields[0], QStringLiteral("1"));
        EXPECT_EQ(fields[3], QString()) << "no command line";
        EXPECT_EQ(fields[4], QStringLiteral("@") + file);
        EXPECT_EQ(received[0].lParam, received[0].payload.size() + 1);
        if (c.fields == 7) {
            EXPECT_EQ(fields[5], QStringLiteral("proxy.local"));
            EXPECT_EQ(fields[6], QStringLiteral("8080"));
            EXPECT_FALSE(received[0].payload.contains(QStringLiteral("secret")));
        }
        win::UnregisterWindow(&window);
    }
    // No tool window within the time: a silent stop.
    boxes.clear();
    answerYes = true;
    TUpgrade upgrade;
    setUp(upgrade, true);
    upgrade.UpgradeProgram = QStringLiteral("upgrade-stub");
    EXPECT_EQ(upgrade.ApplyPatchFile(file), 1);
    EXPECT_EQ(boxes.size(), 1u); // the question only
}

TEST_F(UpgradeTest, TheToolStartedInASecondProcessGetsItsCommandLineAndTheHandOff)
{
    // The stand-in tool copied beside the program as its upgrade tool.
    const QString tool = folder.file(QStringLiteral("upgrade-tool"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPGRADE_TOOL_STUB), tool));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString recordFile = folder.file(QStringLiteral("tool-record.txt"));
    const QByteArray savedRecord = qgetenv("UPGRADE_STUB_RECORD");
    qputenv("UPGRADE_STUB_RECORD", QFile::encodeName(recordFile));
    const QString file = patch("<PATCHINFO>P,1,0003,,5.70.20270101</PATCHINFO>");

    for (const QByteArray &proxy : {QByteArray(), QByteArray("http://proxy.local:8080/")}) {
        SCOPED_TRACE(proxy.constData());
        if (proxy.isEmpty())
            qunsetenv("http_proxy");
        else
            qputenv("http_proxy", proxy);
        QFile::remove(recordFile);
        TUpgrade upgrade;
        setUp(upgrade, true);
        upgrade.UpgradeProgram = QStringLiteral("upgrade-tool");
        upgrade.ToolWindowTimeout = 10000;
        EXPECT_EQ(upgrade.ApplyPatchFile(file), 1);
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(recordFile) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        const QStringList lines = QString::fromUtf8(testenv::readAll(recordFile)).split(QLatin1Char('\n'));
        const qsizetype split = lines.indexOf(QStringLiteral("--"));
        ASSERT_EQ(split, 2) << lines.join(QLatin1Char('|')).toStdString();
        // The command line: the tool by its absolute path, and the one argument.
        EXPECT_EQ(lines[0], tool);
        EXPECT_TRUE(QDir::isAbsolutePath(lines[0]));
        EXPECT_EQ(lines[1], QStringLiteral("-UPGRADE"));
        // The hand-off: the copied-data message, its byte count, five fields or seven with a proxy.
        const QString message = lines.value(3);
        const QStringList head = message.section(QLatin1Char(' '), 0, 1).split(QLatin1Char(' '));
        const QString payload = message.section(QLatin1Char(' '), 2);
        EXPECT_EQ(head.value(0).toUInt(), 0x004Au); // WM_COPYDATA
        EXPECT_EQ(head.value(1).toLongLong(), payload.size() + 1);
        const QStringList fields = payload.split(QLatin1Char('|'));
        ASSERT_EQ(fields.size(), proxy.isEmpty() ? 5 : 7) << payload.toStdString();
        EXPECT_EQ(fields[0], QStringLiteral("1"));
        EXPECT_EQ(fields[2], QCoreApplication::applicationFilePath());
        EXPECT_EQ(fields[4], QStringLiteral("@") + file);
        if (!proxy.isEmpty()) {
            EXPECT_EQ(fields[5], QStringLiteral("proxy.local"));
            EXPECT_EQ(fields[6], QStringLiteral("8080"));
        }
        // The tool ends after the message: its window goes before the next round starts another.
        QDeadlineTimer gone(5000);
        while (win::FindWindowOfClass(QStringLiteral("TTvUpgradeProgram")) && !gone.hasExpired())
            QThread::msleep(20);
        EXPECT_FALSE(win::FindWindowOfClass(QStringLiteral("TTvUpgradeProgram")));
    }
    if (savedRecord.isEmpty())
        qunsetenv("UPGRADE_STUB_RECORD");
    else
        qputenv("UPGRADE_STUB_RECORD", savedRecord);
}

TEST_F(UpgradeTest, ProxySettingsGiveTheHttpEntry)
{
    struct Case
    {
        QString setting;
        QString host;
        int port;
    };
    for (const Case &c : std::vector<Case>{{QStringLiteral("ftp=f:21;http=Proxy.Local:8080;https=s:443"), QStringLiteral("proxy.local"), 8080},
                                           {QStringLiteral("http://proxy.local"), QStringLiteral("proxy.local"), 80},
                                           {QStringLiteral("proxy.local:abc"), QStringLiteral("proxy.local"), 80}}) {
        QString host;
        int port = 0;
        SplitProxy(ExtractHttpProxy(c.setting), host, port);
        EXPECT_EQ(host, c.host) << c.setting.toStdString();
        EXPECT_EQ(port, c.port) << c.setting.toStdString();
    }
}

TEST_F(UpgradeTest, AHandedOverUpgradeClosesTheCompanion)
{
    win::WindowMessageSink companion;
    ASSERT_TRUE(win::RegisterWindow(&companion, QStringLiteral("TKobbin")));
    QList<quint32> received;
    QObject::connect(&companion, &win::WindowMessageSink::messageReceived,
                     [&](const win::WindowMessage &Message) { received << Message.msg; });
    const QString file = patch("<PATCHINFO>P,1,0003,,5.70.20270101</PATCHINFO>");
    QString tool = QStringLiteral("missing-tool");
    UpgradeSetupHook() = [this, &tool](TUpgrade &Upgrade) {
        const QString current = Upgrade.CurrentVersion;
        setUp(Upgrade, true);
        Upgrade.CurrentVersion = current;
        Upgrade.UpgradeProgram = tool;
    };
    answerYes = false;
    EXPECT_FALSE(CheckForUpgrade(false, file));
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
    // Agreed, but the tool does not start: nothing is handed over and the companion stays.
    answerYes = true;
    EXPECT_FALSE(CheckForUpgrade(false, file));
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(prepared, 0);
    tool = startableTool();
    EXPECT_TRUE(CheckForUpgrade(false, file));
    EXPECT_EQ(prepared, 1);
    for (int i = 0; i < 20 && received.isEmpty(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(received, QList<quint32>{win::WM_CLOSE});
    win::UnregisterWindow(&companion);
}

struct ReplyCase
{
    const char *what;
    LocalWebServer::Page page;
    bool failureBox; // else nothing at all is shown
    int connectTimeout = 5000;
};

TEST_F(UpgradeTest, AReplyIsTakenOnlyWholeFromTheServiceAndWithinItsLimits)
{
    const QByteArray answer = "<ROOT><LATESTVERSION>0</LATESTVERSION><HINT>已是最新版本</HINT></ROOT>";
    const QByteArray port = QByteArray::number(QUrl(server.url(QString())).port());
    QByteArray huge = answer;
    huge.insert(huge.indexOf("</ROOT>"), "<!--" + QByteArray(int(TUpgrade::MaxReplyBytes), 'x') + "-->");
    const std::vector<ReplyCase> cases = {
        {"a document type", {200, "OK", "<!DOCTYPE ROOT [<!ENTITY h \"已是最新版本\">]><ROOT><LATESTVERSION>0</LATESTVERSION><HINT>&h;</HINT></ROOT>", {}}, false},
        {"over the limit", {200, "OK", huge, {}}, true},
        {"an error page", {404, "Not Found", answer, {}}, true},
        {"sent to another host", LocalWebServer::Redirect("http://localhost:" + port + "/elsewhere"), true},
        {"dripping past the deadline", {200, "OK", answer, {}, "text/xml", 20}, true, 300},
    };
    server.pages.insert("/elsewhere", {200, "OK", answer, {}});
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        server.pages.insert("/webservice/caculator/TvSoftwareUpgrade.aspx", c.page);
        TUpgrade upgrade;
        setUp(upgrade, true);
        upgrade.ConnectTimeout = c.connectTimeout;
        EXPECT_FALSE(upgrade.CheckUpgrade());
        if (c.failureBox) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QStringLiteral("升级失败：无法取得升级信息！"));
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        }
    }
    EXPECT_FALSE(server.requests.last().startsWith("GET /elsewhere"));
}

TEST_F(UpgradeTest, TheUserEndsTheWaitAtOnce)
{
    const QByteArray answer = "<ROOT><LATESTVERSION>0</LATESTVERSION><HINT>已是最新版本</HINT></ROOT>";
    server.pages.insert("/webservice/caculator/TvSoftwareUpgrade.aspx", {200, "OK", answer, {}, "text/xml", 100});
    bool stopped = false;
    std::function<void()> stop = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("UpgradeWaitFm") && w->isVisible())
                if (auto *button = w->findChild<QPushButton *>(QStringLiteral("BtnAbort"))) {
                    stopped = true;
                    button->click();
                    return;
                }
        QTimer::singleShot(20, stop);
    };
    QTimer::singleShot(50, stop);
    TUpgrade upgrade;
    setUp(upgrade, true);
    upgrade.ConnectTimeout = 60000;
    EXPECT_FALSE(upgrade.CheckUpgrade());
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(boxes.empty()) << "the user knows why nothing came";
    EXPECT_LT(server.dripped, answer.size());
}

TEST_F(UpgradeTest, TheSilentCheckWaitsWithoutHoldingTheWindow)
{
    reply("<ROOT><LATESTVERSION>0</LATESTVERSION><HINT>已是最新版本</HINT></ROOT>");
    server.Hold = true;
    TUpgrade upgrade;
    setUp(upgrade, false);
    int ended = 0;
    bool handedOver = true;
    upgrade.StartCheck([&](bool HandedOver) {
        ++ended;
        handedOver = HandedOver;
    });
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(testwait::waitFor([&] { return !server.requests.isEmpty(); }));
    testwait::pump(100);
    EXPECT_EQ(ended, 0) << "still waiting for the service";
    server.Release();
    ASSERT_TRUE(testwait::waitFor([&] { return ended > 0; }));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(handedOver);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UpgradeTest, TheCheckTellsTheProgramsWholeVersion)
{
    reply("<ROOT><LATESTVERSION>0</LATESTVERSION></ROOT>");
    UpgradeSetupHook() = [this](TUpgrade &Upgrade) {
        const QString current = Upgrade.CurrentVersion;
        setUp(Upgrade, true);
        Upgrade.CurrentVersion = current;
    };
    EXPECT_FALSE(CheckForUpgrade(false, QString()));
    ASSERT_FALSE(server.requests.isEmpty());
    const QString line = QString::fromLatin1(server.requests.last().split('\r').value(0));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("OldVersion=5\\.60\\.[0-9]{10}&")).match(line).hasMatch()) << line.toStdString();
}

TEST_F(UpgradeTest, NoFieldOfTheHandOffCanShiftAnother)
{
    TUpgrade upgrade;
    setUp(upgrade, true);
    upgrade.InstallDir = QStringLiteral("/opt/a|b");
    upgrade.PackageListFile = QStringLiteral("/tmp/x%|y\r\n.lst");
    upgrade.ProxyIP = QStringLiteral("proxy|1");
    upgrade.ProxyPort = 8080;
    const QStringList fields = upgrade.HandOffText(QString()).split(QLatin1Char('|'));
    ASSERT_EQ(fields.size(), 7) << upgrade.HandOffText(QString()).toStdString();
    EXPECT_EQ(fields[1], QStringLiteral("/opt/a%7Cb"));
    EXPECT_EQ(fields[3], QString());
    EXPECT_EQ(fields[4], QStringLiteral("/tmp/x%25%7Cy%0D%0A.lst"));
    EXPECT_EQ(fields[5], QStringLiteral("proxy%7C1"));
    EXPECT_EQ(upgrade.HandOffText(QStringLiteral("/home/u/p|1.bin")).split(QLatin1Char('|')).value(4),
              QStringLiteral("@/home/u/p%7C1.bin"));
}

} // namespace
} // namespace upgrade_test
