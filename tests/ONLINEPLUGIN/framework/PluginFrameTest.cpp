// The exported interface: request codes, the main-program check, the frame around a driver, and the
// exports of a real plug-in library loaded the way the host loads it.
#include "BankBranches.h"
#include "ExchangeXml.h"
#include "Gbk.h"
#include "LogUtils.h"
#include "PluginFrame.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pluginframe_test {
namespace {

// The two lists run in parallel: entry i of both belongs to the same message box. Assigning {}
// empties both at once.
struct BoxLog
{
    QStringList texts;
    QStringList captions;
};

// Gives each test its own temporary folder as host folder and log root, and records message boxes
// instead of showing them. The folders and the hook are set through free functions and so outlive
// a test, which is why TearDown has to undo them.
class PluginFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.filePath(QStringLiteral("logs")));
        plugframe::SetHostFolder(dir.path());
        // Answers Ok without opening a window, so a test can run unattended and check afterwards
        // what the user would have been told.
        plugmsg::SetHook([this](QWidget *, const QString &Text, const QString &Caption, QMessageBox::Icon,
                                QMessageBox::StandardButtons) {
            boxes.texts.append(Text);
            boxes.captions.append(Caption);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the fixture is destroyed.
        plugmsg::SetHook({});
        plugframe::SetHostFolder(QString());
        pluglog::SetLogFolder(QString());
        // Environment variables last for the whole process. Clearing them here, not in the test
        // that sets one, also covers a test that stops at a failed assertion.
        qunsetenv("LARKSPEND_TEST_PLUGIN_THROW");
        qunsetenv("LARKSPEND_TEST_PLUGIN_VERSION");
    }
    // Replaces the whole file, so nothing of an earlier case remains. A failed ASSERT only leaves
    // this helper; the calling test carries on.
    void writeVersion(const QByteArray &Text)
    {
        QFile f(dir.filePath(QStringLiteral("Version.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Text);
    }

    QTemporaryDir dir;
    BoxLog boxes;
};

// Only code 4 is shown to depend on the account name: null or blank gives 2, a real name gives 5.
// Codes 1 and 2 map to 1 and 5 without a name, and code 3 gives 0 even with one.
TEST_F(PluginFrameTest, MapOptTypeTurnsRequestCodesIntoOperations)
{
    // The table below keeps raw pointers into these arrays, so they must live as long as the loop.
    const QByteArray blank = "   ", name = gbk::encode(QStringLiteral("工资卡"));
    const struct
    {
        int opt;
        const char *acctName;
        int expected;
    } cases[] = {{1, nullptr, 1}, {2, nullptr, 5}, {4, blank.constData(), 2}, {4, nullptr, 2},
                 {4, name.constData(), 5}, {3, name.constData(), 0}, {0, nullptr, 0}};
    for (const auto &c : cases) {
        const TLoginInfo login{"C01", "6222", c.acctName};
        EXPECT_EQ(MapOptType(&login, c.opt), c.expected) << c.opt;
    }
    // A missing login record counts as a login without an account name.
    EXPECT_EQ(MapOptType(nullptr, 4), 2);
}

// The limit is inclusive: 20060323 is refused and 20060324 passes. The code counts only under the
// Upgrade section, while letter case and blanks around the equals sign don't matter.
TEST_F(PluginFrameTest, MainVersionCheckComparesTheInstalledDateCode)
{
    const struct
    {
        const char *file; // nullptr: no Version.ini
        bool passes;
    } cases[] = {{nullptr, false},
                 {"[Other]\r\nDATECODE=20070101\r\n", false},
                 {"[Upgrade]\r\nDATECODE=20060323\r\n", false},
                 {"[Upgrade]\r\nDATECODE=20060324\r\n", true},
                 {"[upgrade]\r\ndatecode = 20060325\r\n", true},
                 {"[Upgrade]\r\nDATECODE=2006032400\r\n", true}};
    for (const auto &c : cases) {
        QFile::remove(dir.filePath(QStringLiteral("Version.ini")));
        if (c.file)
            writeVersion(c.file);
        // Cleared for each row, so the count of one below covers this call alone.
        boxes = {};
        EXPECT_EQ(CheckMainVersion(RequiredDateCode, RequiredMainVersion, QString()), c.passes) << (c.file ? c.file : "none");
        if (c.passes) {
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            // A refusal shows exactly one box. ASSERT is needed here because the next lines index
            // into the lists.
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts[0], QStringLiteral("使用此网银插件需升级主程序至Larkspend5.0以上版本！"));
            EXPECT_EQ(boxes.captions[0], QStringLiteral("升级提示"));
        }
    }
    // No code asked for: always runs.
    QFile::remove(dir.filePath(QStringLiteral("Version.ini")));
    EXPECT_TRUE(CheckMainVersion(QString(), QString(), QString()));
    // The text names the programs whose versions are given, and falls back to the newest version
    // when both are empty.
    EXPECT_EQ(UpgradeMessage(QStringLiteral("5.0"), QStringLiteral("2.0")),
              QStringLiteral("使用此网银插件需升级主程序至Larkspend5.0或Quillet2.0以上版本！"));
    EXPECT_EQ(UpgradeMessage(QString(), QString()), QStringLiteral("使用此网银插件需升级主程序至最新版本！"));
}

// Builds a descriptor with operation mapping switched on, so the request code reaches the driver
// translated by MapOptType. CheckVersion and ResultOnlyOnOk keep their defaults; tests that need
// them set them afterwards.
TPluginDescriptor descriptor(std::function<bool(TOnlineCall &)> Run)
{
    TPluginDescriptor d;
    d.LogName = QStringLiteral("FrameTest");
    d.Name = QStringLiteral("测试");
    d.ID = 4;
    d.Version = 4.36;
    d.MapOperation = true;
    d.Run = std::move(Run);
    return d;
}

TEST_F(PluginFrameTest, FrameRunsTheDriverAndReturnsTheResultUntilTheNextCall)
{
    // Holds a copy of the call for checking after the driver has returned. Only its codes and
    // strings are read then, not Result or SysInfo.
    TOnlineCall seen;
    const auto d = descriptor([&seen](TOnlineCall &Call) {
        seen = Call;
        TResultAcctInfo acct;
        acct.Name = Call.AcctName;
        acct.WriteTo(Call.Result);
        return true;
    });
    const QByteArray name = gbk::encode(QStringLiteral("工资卡"));
    const TLoginInfo login{"C01", "6222", name.constData()};
    // The 0x01 byte inside the AcctInfo tag is not allowed in XML, yet the call still has to
    // deliver its result.
    const QByteArray sysInfo = gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<SysInfo InfoVer=\"4.5\"><AcctList>"
        "<AcctInfo Name=\"工资卡\" AcctNo=\"6222\"\x01/></AcctList></SysInfo>"));
    // The returned pointer stays the frame's property: the caller copies the text and never frees
    // it. After the next DoOnline call below, first is no longer read.
    const char *first = plugframe::DoOnline(d, nullptr, &login, sysInfo.constData(), 4);
    // Code 4 with a named account becomes operation 5, while OptType still carries the original 4.
    EXPECT_EQ(seen.Operation, 5);
    EXPECT_EQ(seen.OptType, 4);
    EXPECT_EQ(seen.AcctName, QStringLiteral("工资卡"));
    EXPECT_EQ(seen.ClientNo, QStringLiteral("C01"));
    const QString text = gbk::decode(QByteArray(first));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>")));
    EXPECT_TRUE(text.contains(QStringLiteral("NAME=\"工资卡\"")));
    const QByteArray copy(first);
    // Still readable after the call, until the next one.
    EXPECT_EQ(QByteArray(first), copy);

    // A driver that throws: the empty text, nothing escapes.
    const auto failing = descriptor([](TOnlineCall &) -> bool { throw std::runtime_error("boom"); });
    const char *second = plugframe::DoOnline(failing, nullptr, &login, sysInfo.constData(), 1);
    // A failed run yields an empty string and not a null pointer.
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "");
    // An int is not a std::exception, so only a catch-all handler stops this one.
    const auto failingOther = descriptor([](TOnlineCall &) -> bool { throw 42; });
    EXPECT_STREQ(plugframe::DoOnline(failingOther, nullptr, nullptr, nullptr, 1), "");
}

TEST_F(PluginFrameTest, FrameReadsTheSystemInformationWithoutControlBytes)
{
    // Starting at -1 tells a driver that never ran from one that found no accounts.
    int accounts = -1;
    const auto d = descriptor([&accounts](TOnlineCall &Call) {
        accounts = Call.SysInfo->AcctCount();
        return true;
    });
    QByteArray sysInfo = gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<SysInfo><AcctList>"
                                                    "<AcctInfo Name=\"工资卡\"/><AcctInfo Name=\"现金\"/></AcctList></SysInfo>"));
    // The bytes go between the opening AcctList tag and the first account. XML 1.0 forbids both,
    // so the count of two depends on the frame removing them before parsing.
    sysInfo.insert(sysInfo.indexOf("<AcctInfo"), "\x02\x1b");
    plugframe::DoOnline(d, nullptr, nullptr, sysInfo.constData(), 1);
    EXPECT_EQ(accounts, 2);
}

TEST_F(PluginFrameTest, VersionCheckedFrameRefusesAnOldMainProgram)
{
    bool ran = false;
    auto d = descriptor([&ran](TOnlineCall &) { return ran = true; });
    d.CheckVersion = true;
    // The fresh folder has no Version.ini, which counts as too old: the result is empty, the
    // driver isn't run and one box appears.
    EXPECT_STREQ(plugframe::DoOnline(d, nullptr, nullptr, "", 1), "");
    EXPECT_FALSE(ran);
    EXPECT_EQ(boxes.texts.size(), 1);
    writeVersion("[Upgrade]\r\nDATECODE=20060324\r\n");
    // The same descriptor now gets through, so the version file is read again for each call and a
    // refusal isn't remembered.
    plugframe::DoOnline(d, nullptr, nullptr, "", 1);
    EXPECT_TRUE(ran);
}

// The driver writes an account and then returns false. By default the document is still returned;
// with ResultOnlyOnOk the same run gives the empty text.
TEST_F(PluginFrameTest, ResultOnlyOnOkDropsACancelledRun)
{
    auto d = descriptor([](TOnlineCall &Call) {
        TResultAcctInfo acct;
        acct.Name = QStringLiteral("甲");
        acct.WriteTo(Call.Result);
        return false;
    });
    EXPECT_STRNE(plugframe::DoOnline(d, nullptr, nullptr, "", 1), "");
    d.ResultOnlyOnOk = true;
    EXPECT_STREQ(plugframe::DoOnline(d, nullptr, nullptr, "", 1), "");
}

TEST_F(PluginFrameTest, ASecondCallFromInsideTheFirstIsRefused)
{
    // A non-empty start value, so the empty text expected below can only come from the refused
    // inner call.
    QByteArray inner = "not called";
    // Declared before Run is assigned because the lambda refers to d itself. Were the inner call
    // let in, it would run the same driver again without end.
    TPluginDescriptor d;
    d.LogName = QStringLiteral("FrameTest");
    d.Run = [&](TOnlineCall &Call) {
        inner = QByteArray(plugframe::DoOnline(d, nullptr, nullptr, "", 1));
        TResultAcctInfo acct;
        acct.Name = QStringLiteral("外层");
        acct.WriteTo(Call.Result);
        return true;
    };
    const QString outer = gbk::decode(QByteArray(plugframe::DoOnline(d, nullptr, nullptr, "", 1)));
    EXPECT_EQ(inner, QByteArray());
    // The refused call must leave the outer call's document intact.
    EXPECT_TRUE(outer.contains(QStringLiteral("外层")));
}

TEST_F(PluginFrameTest, BranchListHasThirtySixItemsOfNameAndNineDigits)
{
    const QStringList items = BranchList().split(QLatin1Char(','));
    // Stops here on a wrong count, since first() and last() below need a non-empty list.
    ASSERT_EQ(items.size(), 36);
    static const QRegularExpression code(QStringLiteral("^\\d{9}$"));
    for (const QString &item : items) {
        EXPECT_EQ(item.count(QLatin1Char('|')), 1) << item.toStdString();
        EXPECT_TRUE(code.match(item.section(QLatin1Char('|'), 1)).hasMatch()) << item.toStdString();
    }
    EXPECT_EQ(items.first(), QStringLiteral("北京分行|110000000"));
    EXPECT_EQ(items.last(), QStringLiteral("宁夏|640000000"));
    // BranchListText is the same list as GBK bytes, the form handed to the host.
    EXPECT_EQ(gbk::decode(QByteArray(BranchListText())), BranchList());
}

// The test plug-in, loaded as the host loads a plug-in.
class LoadedPluginTest : public PluginFrameTest
{
protected:
    // The base SetUp comes first, so the folders and the hook are in place before any library code
    // runs.
    void SetUp() override
    {
        PluginFrameTest::SetUp();
        lib.setFileName(QStringLiteral(LARKSPEND_TEST_PLUGIN));
        ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    }
    void TearDown() override
    {
        lib.unload();
        PluginFrameTest::TearDown();
    }
    // Returns null for a name the library doesn't export, so check the result before calling it.
    // The cast can't verify that Fn matches the real signature.
    template <typename Fn>
    Fn fn(const char *Name)
    {
        return reinterpret_cast<Fn>(lib.resolve(Name));
    }
    QLibrary lib;
};

TEST_F(LoadedPluginTest, ExportsAnswerWithTheirFixedValues)
{
    const auto type = fn<TGetPluginTypeFn>("GetPluginType");
    const auto name = fn<TGetPluginNameFn>("GetPluginName");
    const auto id = fn<TGetPluginIDFn>("GetPluginID");
    const auto ver = fn<TGetPluginVerFn>("GetPluginVer");
    const auto info = fn<TGetPlugInfoFn>("GetPlugInfo");
    const auto branches = fn<TGetBranchListStrFn>("GetBranchListStr");
    ASSERT_TRUE(type && name && id && ver && info && branches && fn<TDoOnlineFn>("DoOnline"));
    EXPECT_EQ(type(), 1);
    EXPECT_EQ(gbk::decode(QByteArray(name())), QStringLiteral("测试网银插件"));
    EXPECT_EQ(id(), 4);
    EXPECT_DOUBLE_EQ(ver(), 4.62);
    // A null record must be tolerated without a crash.
    info(nullptr);
    TPlugInfoRec rec{nullptr, 0, 0, 0};
    info(&rec);
    // Compares addresses, not text: the record has to point at the very string GetPluginName
    // returns.
    EXPECT_EQ(rec.Name, name());
    EXPECT_EQ(rec.ID, 4);
    EXPECT_EQ(rec.PlugType, 1);
    EXPECT_DOUBLE_EQ(rec.Version, 4.62);
    // Splitting the raw bytes works because a comma never occurs as the second byte of a GBK
    // character.
    EXPECT_EQ(QByteArray(branches()).split(',').size(), 36);
    // Only the interface is exported.
    EXPECT_EQ(lib.resolve("_ZN9plugframe8DoOnlineERK17TPluginDescriptorPvPK10TLoginInfoPKci"), nullptr);
}

TEST_F(LoadedPluginTest, DoOnlineReturnsTheFixtureOrTheEmptyText)
{
    const auto doOnline = fn<TDoOnlineFn>("DoOnline");
    ASSERT_TRUE(doOnline);
    const TLoginInfo login{"C01", nullptr, nullptr};
    const QString text = gbk::decode(QByteArray(doOnline(nullptr, &login, "", 1)));
    TXmlDocument doc;
    ASSERT_TRUE(doc.FromText(text)) << text.toStdString();
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("INOUTDATA"));
    EXPECT_TRUE(text.contains(QStringLiteral("测试账户")));
    // Set after loading and after a good call, so the plug-in must look at the variable on each
    // call. The exception it causes may not cross the library boundary.
    qputenv("LARKSPEND_TEST_PLUGIN_THROW", "1");
    EXPECT_STREQ(doOnline(nullptr, &login, "", 1), "");
}

} // namespace
} // namespace pluginframe_test
