// The register page's toolbar export and online download, through the export and download units.
#include "DealFixture.h"

#include "AcctDetail.h"
#include "FakePluginList.h"
#include "FileChooser.h"
#include "FinanceCenter.h"
#include "HelpUnit.h"
#include "InvestingCenter.h"
#include "PageHost.h"
#include "PageTable.h"
#include "PlanningCenter.h"
#include "RegisterDialogs.h"
#include "ReportsCenter.h"

#include <QFileInfo>
#include <QFrame>
#include <QToolButton>

#include <gtest/gtest.h>

namespace deal_wiring_test {

using namespace registertest;

namespace {

class DealWiringTest : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        TPluginList::SetFactory([this] {
            auto list = std::make_unique<TFakePluginList>(QList<TPluginInfo>{{7, QStringLiteral("测试银行")}});
            plugins = list.get();
            return list;
        });
    }
    void TearDown() override
    {
        TPluginList::SetFactory({});
        SetFileChooser({});
        DealTest::TearDown();
    }
    void onlineDetail(const QString &AcctNo)
    {
        TAcctDetail d;
        d.SetIsOnline(true);
        d.BankID = 7; // the online institution, as the wizard and the importer keep it
        d.SetAcctNo(AcctNo);
        d.SetClientNo(QStringLiteral("C-1"));
        ASSERT_TRUE(d.SaveRow(BankAcct));
    }
    TFakePluginList *plugins = nullptr;
};

TEST_F(DealWiringTest, TheDownloadWarnsWithoutAnAccountNumberAndRunsNothing)
{
    onlineDetail(QString());
    open(BankAcct);
    EXPECT_FALSE(reg->PnNet->isHidden());
    ASSERT_NE(plugins, nullptr);
    reg->RzOnLine->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("请在账户属性中输入账号！"));
    EXPECT_TRUE(plugins->Runs.isEmpty());

    onlineDetail(QStringLiteral("  6222 "));
    reg->RefreshData();
    reg->RzOnLine->click();
    ASSERT_EQ(plugins->Runs.size(), 1);
    EXPECT_EQ(plugins->Runs.at(0).AcctNo, QStringLiteral("6222"));
    EXPECT_EQ(plugins->Runs.at(0).OptType, TPluginList::OptUpdateAccount);
}

TEST_F(DealWiringTest, AnAccountThatIsNotOnlineHasNoOnlinePanel)
{
    open(CashAcct);
    EXPECT_TRUE(reg->PnNet->isHidden());
}

TEST_F(DealWiringTest, ExportRecordsWritesTheGridToTheChosenFile)
{
    addTrans(CashAcct, 12, day(2026, 12, 1));
    const QString target = folder.path() + QStringLiteral("/现金.xlsx");
    QString proposed;
    SetFileChooser([&](const TFileChoice &Choice) {
        proposed = Choice.Folder;
        return target;
    });
    open();
    reg->SbSaveToXls->click();
    EXPECT_TRUE(QFileInfo(target).size() > 0) << boxes.size();
}

// Help asked for on a page (its 如何做 button or the main window's help, which ask the page) opens
// the page's own topic of the shipped help.
TEST_F(DealWiringTest, HelpOnAPageOpensThePagesTopic)
{
    RegisterRegisterDialogs();
    RegisterFinanceCenter();
    RegisterInvestingCenter();
    RegisterReportsCenter();
    RegisterPlanningCenter();
    const THelpCtr help(QStringLiteral("TMainForm"), QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Help"));
    QString asked;
    SetShowHelpHandler([&asked](const QString &Topic) { asked = Topic; });
    const struct
    {
        const char *page, *topic;
    } pages[] = {
        {"TFixedAcctRegisterFm", "web\\z04.htm"}, {"TSecurityRegisterFm", "web\\z06.htm"}, {"TOpenFundsRegisterFm", "web\\z07.htm"},
        {"TExchangeRegisterFm", "web\\z09.htm"},  {"TAssetRegisterFm", "web\\z12.htm"},    {"TInsureRegisterFm", "web\\z13.htm"},
        {"TDebtRegisterFm", "web\\z14.htm"},      {"TFinanceCenterFm", "web\\k03.htm"},    {"TInvestingCenterFm", "web\\k05.htm"},
        {"TReportsCenterFm", "web\\k07.htm"},     {"TPlanningCenterFm", "web\\k09.htm"},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        const auto factory = pagetable::FindPageClass(QString::fromLatin1(p.page));
        ASSERT_TRUE(bool(factory));
        std::unique_ptr<TChildForm> page(factory());
        asked.clear();
        page->ShowHelp();
        // A class name is looked up in the help's list; a page name is shown as it is.
        const QString topic = asked.contains(QLatin1Char('.')) ? asked : help.TopicOf(asked);
        EXPECT_EQ(topic.toLower(), QString::fromLatin1(p.topic)) << asked;
        EXPECT_FALSE(help.TopicFile(topic).isEmpty());
    }
    SetShowHelpHandler(nullptr);
}

} // namespace
} // namespace deal_wiring_test
