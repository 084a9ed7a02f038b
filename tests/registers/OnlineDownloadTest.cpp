// The online panel: which accounts have one, and the download road with a list of the test's own
// plug-ins: the three warnings in their order, and a run only with an institution, its plug-in and
// an account number.
#include "OnlineDownload.h"

#include "FakePluginList.h"
#include "tvUtils.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The three warnings word for word, kept apart so that a case names the one it expects and the
// comparison covers the whole text.
const QString NoInstitution = QStringLiteral("请在账户属性中为该账户选择一个联网机构!");
const QString NoPlugin = QStringLiteral("无法找到您选择的联网机构插件，请进行插件更新！");
const QString NoAcctNo = QStringLiteral("请在账户属性中输入账号！");

// One row of the download table: the host's input, what the fake list answers when it is run, and
// the outcome expected.
struct DownloadCase
{
    const char *Label;
    int PluginId;
    const char *AcctNo;
    // Matters only to the cases that reach a run; the refused ones pass true, so a false result
    // cannot be what stopped them.
    bool RunResult;
    TDownloadResult Result;
    QString Warning; // empty: none
};

class DownloadTable : public ::testing::TestWithParam<DownloadCase>
{
};

// Calls DownloadOnlineStatement with a recording message box and a recording plug-in list, then
// checks three things together: the result, the warnings shown and the runs made.
TEST_P(DownloadTable, WarnsOrRuns)
{
    const DownloadCase &c = GetParam();
    // Only 5 and 9 are installed, so 7 is a valid institution without a plug-in, while 0 and -2
    // are no institution at all.
    TFakePluginList plugins({{5, QStringLiteral("工商银行")}, {9, QStringLiteral("招商银行")}}, c.RunResult);
    QStringList shown;
    TOnlineDownloadHost host;
    host.PluginId = c.PluginId;
    host.ClientNo = QStringLiteral("C001");
    host.AcctNo = QString::fromUtf8(c.AcctNo);
    host.AcctName = QStringLiteral("工资卡");
    host.Plugins = &plugins;
    host.MessageBox = [&shown](const QString &text, const QString &caption, int flags) {
        EXPECT_EQ(caption, ProductTitle());
        // The mask leaves just the icon bits, so the check does not depend on which buttons the
        // box carries.
        EXPECT_EQ(flags & MB_ICONMASK, MB_ICONWARNING);
        shown << text;
        return IDOK;
    };
    EXPECT_EQ(DownloadOnlineStatement(host), c.Result);
    // Comparing whole lists also catches a second warning after the first, which comparing the
    // last text would miss.
    EXPECT_EQ(shown, c.Warning.isEmpty() ? QStringList() : QStringList{c.Warning});
    // A failed run was still started, so it must leave one record, just as a finished one does.
    const bool ran = c.Result == TDownloadResult::Done || c.Result == TDownloadResult::RunFailed;
    // Stops the test here when the count is wrong, as Runs[0] below needs an entry.
    ASSERT_EQ(plugins.Runs.size(), ran ? 1 : 0);
    if (ran) {
        const TPluginRun &run = plugins.Runs[0];
        EXPECT_EQ(run.Id, c.PluginId);
        EXPECT_EQ(run.ClientNo, QStringLiteral("C001"));
        // The host gets the number as typed and the plug-in the trimmed one: " 95555 " arrives as
        // "95555".
        EXPECT_EQ(run.AcctNo, QString::fromUtf8(c.AcctNo).trimmed());
        EXPECT_EQ(run.AcctName, QStringLiteral("工资卡"));
        EXPECT_EQ(run.OptType, TPluginList::OptUpdateAccount);
    }
}

// Each check is met by the case after it, so the warnings come in their order.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadTable,
    ::testing::Values(
        DownloadCase{"NoInstitutionComesFirst", 0, "", true, TDownloadResult::NoInstitution, NoInstitution},
        DownloadCase{"NegativeInstitution", -2, "6222", true, TDownloadResult::NoInstitution, NoInstitution},
        DownloadCase{"PluginNotInstalledBeforeAcctNo", 7, "", true, TDownloadResult::NoPlugin, NoPlugin},
        DownloadCase{"NoAcctNoRunsNothing", 9, "", true, TDownloadResult::NoAcctNo, NoAcctNo},
        DownloadCase{"BlankAcctNoRunsNothing", 9, "   ", true, TDownloadResult::NoAcctNo, NoAcctNo},
        DownloadCase{"RunsWithTheTrimmedAcctNo", 9, " 95555 ", true, TDownloadResult::Done, QString()},
        DownloadCase{"AFailedRunShowsNothingMore", 5, "6222", false, TDownloadResult::RunFailed, QString()}),
    [](const ::testing::TestParamInfo<DownloadCase> &info) { return std::string(info.param.Label); });

// The plug-ins of a folder others may write are never loaded: the warning names the folder and why,
// rather than asking for an update that cannot help.
TEST(OnlineDownload, APluginFolderOthersMayWriteIsNamedInsteadOfAskingForAnUpdate)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("Plugin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The mode is set with chmod because mkpath's own result depends on the umask. The list is
    // made anew in each turn, after the mode is in place.
    for (const mode_t mode : {mode_t(0777), mode_t(0755)}) {
        // The trace prints the mode in decimal: 511 is 0777 and 493 is 0755.
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        TPluginList plugins(folder);
        QStringList shown;
        TOnlineDownloadHost host;
        // The folder is empty, so 4 is missing in both turns and the result is the same; only the
        // text tells the two reasons apart.
        host.PluginId = 4;
        host.AcctNo = QStringLiteral("6222");
        host.Plugins = &plugins;
        host.MessageBox = [&shown](const QString &text, const QString &, int) {
            shown << text;
            return IDOK;
        };
        EXPECT_EQ(DownloadOnlineStatement(host), TDownloadResult::NoPlugin);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], mode == 0777 ? QStringLiteral("插件文件夹不是当前用户独有的：文件夹 %1 可被所有用户写入").arg(folder)
                                         : NoPlugin);
    }
}

TEST(OnlineDownload, WithoutHostHookTheWarningGoesThroughTheMessageBox)
{
    QStringList shown;
    // The hook outlasts this test unless cleared, and it holds a reference to the local list,
    // hence the reset before the end.
    SetMessageBoxHook([&shown](const QString &text, const QString &, int) {
        shown << text;
        return IDOK;
    });
    TOnlineDownloadHost host;
    host.PluginId = 3; // no list at all: nothing is installed
    EXPECT_EQ(DownloadOnlineStatement(host), TDownloadResult::NoPlugin);
    // The list the registers make finds no plug-in until a host exists.
    const std::unique_ptr<TPluginList> installed = TPluginList::Create();
    // The host gets a plain pointer; the unique_ptr keeps ownership and has to outlive the call.
    host.Plugins = installed.get();
    host.AcctNo = QStringLiteral("6222");
    EXPECT_EQ(DownloadOnlineStatement(host), TDownloadResult::NoPlugin);
    SetMessageBoxHook({});
    EXPECT_EQ(shown, (QStringList{NoPlugin, NoPlugin}));
}

// One combination of account kind, online flag and insurance type, with whether the panel is
// expected.
struct PanelCase
{
    int AcctType;
    bool IsOnline;
    int InsureType;
    bool Panel;
};

class OnlinePanelTable : public ::testing::TestWithParam<PanelCase>
{
};

TEST_P(OnlinePanelTable, ShownForOnlineAccountsOfTheKinds)
{
    const PanelCase &c = GetParam();
    // The inputs are streamed because these cases carry no label to tell which one failed.
    EXPECT_EQ(HasOnlinePanel(c.AcctType, c.IsOnline, c.InsureType), c.Panel)
        << "kind " << c.AcctType << " online " << c.IsOnline << " insurance " << c.InsureType;
}

// Kinds 2 and 3 have the panel when online, whereas 1 and 4 do not. Kind 13 also depends on the
// insurance type: 10 and 14 are the ends that pass, 9 and 15 their neighbours that fail. The last
// row has a type inside that range, so being offline is what refuses it.
INSTANTIATE_TEST_SUITE_P(Cases, OnlinePanelTable,
                         ::testing::Values(PanelCase{2, true, 0, true}, PanelCase{3, true, 0, true},
                                           PanelCase{2, false, 0, false}, PanelCase{1, true, 0, false},
                                           PanelCase{4, true, 0, false}, PanelCase{13, true, 10, true},
                                           PanelCase{13, true, 14, true}, PanelCase{13, true, 9, false},
                                           PanelCase{13, true, 15, false}, PanelCase{13, false, 12, false}));

} // namespace
