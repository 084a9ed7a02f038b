// The register page's toolbar export and online download, through the export and download units.
#include "DealFixture.h"

#include "AcctDetail.h"
#include "FakePluginList.h"
#include "FileChooser.h"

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
    // The fake plugin list is installed before a page is opened, so the page gets it when it asks
    // for a list.
    void SetUp() override
    {
        DealTest::SetUp();
        TPluginList::SetFactory([this] {
            auto list = std::make_unique<TFakePluginList>(QList<TPluginInfo>{{7, QStringLiteral("测试银行")}});
            // A borrowed pointer: ownership goes to the caller of the factory, so it is valid only
            // as long as that caller keeps the list.
            plugins = list.get();
            return list;
        });
    }
    void TearDown() override
    {
        // Both hooks outlive a test, while their lambdas capture the fixture or a test's local
        // variables. They are cleared here so that no later test calls into destroyed objects.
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
    // Opening the page must already have asked the factory for a list.
    ASSERT_NE(plugins, nullptr);
    reg->RzOnLine->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("请在账户属性中输入账号！"));
    EXPECT_TRUE(plugins->Runs.isEmpty());

    // The number is stored with blanks around it and must reach the plugin trimmed, as 6222. The
    // reload lets the page pick up the changed detail before the click.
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
    // The chooser hook answers with the target path at once, so no dialog waits for a user.
    SetFileChooser([&](const TFileChoice &Choice) {
        proposed = Choice.Folder;
        return target;
    });
    open();
    reg->SbSaveToXls->click();
    EXPECT_TRUE(QFileInfo(target).size() > 0) << boxes.size();
}

} // namespace
} // namespace deal_wiring_test
