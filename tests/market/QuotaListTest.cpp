// The watch-list pages: favourites added and deleted in the book, panels opened and replaced, the
// index panel, and the refresh that stops while the page is left.
#include "QuotePanelFixture.h"

#include "FundQuotaList.h"
#include "SecurityQuotaList.h"

#include "LsBrowseGrid.h"
#include "LsDropDownEdit.h"
#include "PageProtocol.h"

#include "AcctDicAdapter.h"
#include "DicTable.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quota_list_test {

using namespace market;
using namespace quotetest;

namespace {

// Works the security and fund watch-list pages through their buttons and drop-downs against the
// quote server of the base fixture. A favourite is the IsOptional flag in TBSecurities or
// TBOpenFund, shown in the left grid. Panels are kept apart from it, under the id of their object,
// so changing one side leaves the other alone. Panels fetch their quotes while the events run, so
// tests wait for a signal before reading labels. Pages must be deleted before the adapters and the
// base fixture go.
class QuotaList : public QuotePanelFixture
{
protected:
    void SetUp() override
    {
        QuotePanelFixture::SetUp();
        if (HasFatalFailure())
            return;
        InstallDicAdapters();
        RebuildDicTables();
    }
    void TearDown() override
    {
        // Pages go first, because their panels may still have workers running. A page that the
        // test has deleted itself leaves a null pointer here, and deleting null does nothing.
        delete securities.data();
        delete funds.data();
        RemoveDicAdapters();
        QuotePanelFixture::TearDown();
    }

    TSecurityQuotaListFM &securityPage()
    {
        // The page has no parent, so TearDown deletes it. A second call within one test would lose
        // the first page.
        securities = new TSecurityQuotaListFM;
        securities->resize(1000, 700);
        securities->ApplyTheme();
        securities->show();
        securities->RefreshData();
        return *securities;
    }
    TFundQuotaListFM &fundPage()
    {
        funds = new TFundQuotaListFM;
        funds->resize(1000, 700);
        funds->ApplyTheme();
        funds->show();
        funds->RefreshData();
        return *funds;
    }

    QString optional(const QString &Table, int Id)
    {
        // Gives "1" or "0", or an empty text when the table has no row with that id.
        return rows(QStringLiteral("SELECT IsOptional FROM %1 WHERE TransObjID=%2").arg(Table).arg(Id)).trimmed();
    }
    static QStringList gridRows(TBaseQuotaListFM &Page)
    {
        QStringList texts;
        auto *model = Page.dbgOptional->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, 0).data().toString();
        return texts;
    }
    // Chooses Id in the drop-down and closes it, as the user does.
    static void choose(TBaseQuotaListFM &Page, int Id)
    {
        Page.selCode->SetKey(Id);
        // Setting the key alone opens no panel, as the test of adding favourites relies on. The
        // close-up handler is the step that opens it.
        Page.selCode->OnCloseUp(Page.selCode);
    }
    static void selectRow(TBaseQuotaListFM &Page, int Row)
    {
        Page.dbgOptional->setCurrentIndex(Page.dbgOptional->model()->index(Row, 0));
    }

    QPointer<TSecurityQuotaListFM> securities;
    QPointer<TFundQuotaListFM> funds;
};

TEST_F(QuotaList, AddingAndDeletingFavouritesFlipsTheFlagAndLeavesThePanelsAlone)
{
    TSecurityQuotaListFM &page = securityPage();
    EXPECT_EQ(page.lblName->text(), QStringLiteral("股票行情"));
    EXPECT_EQ(page.btnAdd->text(), QStringLiteral("加入自选股"));
    EXPECT_TRUE(gridRows(page).isEmpty());

    // Nothing is chosen and the grid is empty, so each button only explains itself in a box and
    // changes nothing.
    page.btnAdd->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("请选择股票"));
    EXPECT_EQ(boxes[0].flags, MB_OK);
    page.btnDelete->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("请在左边的记录中，选择您要删除的自选股，再点击“删除”！"));

    page.selCode->SetKey(200);
    page.btnAdd->click();
    EXPECT_EQ(optional(QStringLiteral("TBSecurities"), 200), QStringLiteral("1"));
    EXPECT_EQ(gridRows(page), QStringList{QStringLiteral("600000 浦发银行")});
    EXPECT_TRUE(page.Panels().isEmpty()) << "adding opens no panel";

    // A double click on the row opens its panel; deleting the favourite leaves the panel.
    selectRow(page, 0);
    page.ShowQuote(page.CurrentFavourite());
    ASSERT_EQ(page.Panels().size(), 1);
    page.btnDelete->click();
    EXPECT_EQ(optional(QStringLiteral("TBSecurities"), 200), QStringLiteral("0"));
    EXPECT_TRUE(gridRows(page).isEmpty());
    EXPECT_EQ(page.Panels().size(), 1);
    // Still the two boxes from the start: a successful add or delete neither asks nor reports.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(QuotaList, ChoosingACodeReplacesItsPanelAndTheIndexPanelIsOne)
{
    TSecurityQuotaListFM &page = securityPage();
    choose(page, 200);
    ASSERT_EQ(page.Panels().size(), 1);
    // A guarded pointer turns null when the panel is freed, which is how the replacement is
    // noticed below.
    QPointer<TBaseQuotaObj> first = page.Panels().first();
    auto *security = qobject_cast<TSecurityQuotaObj *>(first.data());
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(security->SecuCode(), QStringLiteral("600000"));
    EXPECT_EQ(TBaseQuotaListFM::PanelId(first), 200);
    // Connected before any events are run, so the first quote cannot slip past unseen.
    QSignalSpy shown(security, &TBaseQuotaObj::ValuesShown);
    ASSERT_TRUE(waitCount(shown, 1));
    EXPECT_EQ(security->lblPrice->text(), QStringLiteral("10.50"));

    // The old panel is gone as soon as this returns, with no events processed in between. The
    // panel closed by its own button further down goes later, through a deferred delete.
    page.ShowQuote(200);
    ASSERT_EQ(page.Panels().size(), 1);
    EXPECT_TRUE(first.isNull()) << "the earlier panel of the security is freed";
    choose(page, 208);
    EXPECT_EQ(page.Panels().size(), 2);

    // Two clicks leave one panel, because the index has an id of its own and is replaced like any
    // other.
    page.btn000001->click();
    page.btn000001->click();
    const QList<TBaseQuotaObj *> index = page.PanelsOf(TSecurityQuotaListFM::IndexPanelId);
    ASSERT_EQ(index.size(), 1);
    auto *panel = qobject_cast<TSecurityQuotaObj *>(index.first());
    EXPECT_EQ(panel->SecuCode(), QStringLiteral("000001"));
    // The type matters as much as the code: with type 2 the panel stands for the Shanghai index,
    // whose quote is requested as sh000001.
    EXPECT_EQ(panel->SecuType(), 2);
    EXPECT_EQ(panel->Caption(), QStringLiteral("上证指数(000001)"));
    EXPECT_EQ(page.Panels().size(), 3);
    // Neither 0 nor an unknown id opens a panel, so the count stays at 3.
    page.ShowQuote(0);
    page.ShowQuote(9999); // no such security
    EXPECT_EQ(page.Panels().size(), 3);

    // A panel's own close button frees it.
    QPointer<TBaseQuotaObj> closing = page.PanelsOf(208).first();
    closing->CloseClick();
    ASSERT_TRUE(testwait::waitFor([&] {
        // Deferred deletes are sent explicitly, since merely processing events from the test body
        // would not carry them out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    }));
    EXPECT_EQ(page.Panels().size(), 2);
    testwait::pump(50);
    grab(page, QStringLiteral("security-quota-list"));
}

TEST_F(QuotaList, LeavingThePageStopsEveryRefreshAndShowingItRestartsThem)
{
    TSecurityQuotaListFM &page = securityPage();
    choose(page, 200);
    page.btn000001->click();
    const QString quote = QStringLiteral("/q/sh600000");
    const QString index = QStringLiteral("/q/sh000001");
    ASSERT_EQ(page.Panels().size(), 2);
    // The clock moves on only once a quote has been taken in (its time is the time of the fetch).
    QSignalSpy first(page.Panels()[0], &TBaseQuotaObj::ValuesShown);
    QSignalSpy second(page.Panels()[1], &TBaseQuotaObj::ValuesShown);
    // Exactly one quote each: with the clock standing still there is no second fetch.
    ASSERT_TRUE(testwait::waitFor([&] { return first.size() == 1 && second.size() == 1; }));
    advance(10);
    ASSERT_TRUE(testwait::waitFor([&] { return first.size() == 2 && second.size() == 2; }));
    EXPECT_EQ(requestsFor(quote), 2);
    EXPECT_EQ(requestsFor(index), 2);

    // The message is more than a question. Answering 0 allows the page to be left, and it also
    // stops the refresh of its panels.
    EXPECT_EQ(SendPageMessage(&page, UM_CANLEAVE), 0) << "the page may be left";
    testwait::pump(300); // a fetch under way may end
    const int seen = int(server.requests.size());
    // The same advance of 10 brought a second fetch for both panels earlier, so silence now means
    // that the refresh has really stopped.
    advance(10);
    testwait::pump(500);
    EXPECT_EQ(int(server.requests.size()), seen) << "no request while the page is left";

    // Asking for the title is what marks the page as shown again. The clock has already passed the
    // interval, so a third fetch follows for each panel without another advance.
    EXPECT_EQ(page.GetTitle(), QStringLiteral("股票行情"));
    EXPECT_TRUE(testwait::waitFor([&] { return requestsFor(quote) == 3 && requestsFor(index) == 3; }));
}

TEST_F(QuotaList, TheFundPageKeepsFundFavouritesAndShowsFundPanels)
{
    TFundQuotaListFM &page = fundPage();
    EXPECT_EQ(page.btnDelete->text(), QStringLiteral("删除自选基金"));
    page.btnAdd->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("请选择基金"));
    page.selCode->SetKey(204);
    page.btnAdd->click();
    page.selCode->SetKey(206);
    page.btnAdd->click();
    EXPECT_EQ(optional(QStringLiteral("TBOpenFund"), 204), QStringLiteral("1"));
    EXPECT_EQ(gridRows(page), (QStringList{QStringLiteral("519001 成长混合基金"), QStringLiteral("519002 债券基金")}));
    // Row 1 is the second favourite, 206, so its flag must drop while that of 204 stays set.
    selectRow(page, 1);
    page.btnDelete->click();
    EXPECT_EQ(optional(QStringLiteral("TBOpenFund"), 206), QStringLiteral("0"));
    EXPECT_EQ(optional(QStringLiteral("TBOpenFund"), 204), QStringLiteral("1"));

    // Chosen twice in a row, the fund still ends up with a single panel.
    choose(page, 204);
    choose(page, 204);
    ASSERT_EQ(page.Panels().size(), 1);
    auto *panel = qobject_cast<TFundQuotaObj *>(page.Panels().first());
    ASSERT_NE(panel, nullptr);
    QSignalSpy shown(panel, &TBaseQuotaObj::ValuesShown);
    ASSERT_TRUE(waitCount(shown, 1));
    EXPECT_EQ(panel->lblNetWorth->text(), QStringLiteral("1.23"));
    EXPECT_EQ(panel->Caption(), QStringLiteral("成长混合基金(519001)"));
    grab(page, QStringLiteral("fund-quota-list"));

    // Closing the page frees its panels (and ends their workers).
    QPointer<TBaseQuotaObj> watched = panel;
    // Deletes the page in the test itself to watch its panel go with it. The member pointer turns
    // null, so TearDown does not delete it again.
    delete funds.data();
    EXPECT_TRUE(watched.isNull());
}

} // namespace
} // namespace quota_list_test
