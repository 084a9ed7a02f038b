// The securities master page: its tabs and tool bar, the stored type filter and the list actions.
#include "MasterFixture.h"

#include "EditSecurity.h"
#include "MasterLists.h"
#include "SecurityCode.h"
#include "SecurityPriceHistory.h"

#include "IniUnt.h"
#include "LsBrowseGrid.h"
#include "LsGridModel.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace security_code_test {

using namespace mastertest;
using market::TSecurityCodeFm;
using market::TSecurityListFm;

namespace {

// Exercises the securities page and its lists against a book filled by each test. Actions are
// triggered or executed directly, and the outcome is checked in the grid model, in the database
// and in the stored settings. Comparing grid and table separately shows whether a list reloaded
// and whether its filter was applied. Modal editors are handled by a whenModal callback, which has
// to be set up before the action that opens them.
class SecurityCode : public MasterFixture
{
protected:
    // The editor hook is static and would outlive the test that replaced it, so the standard
    // editor is put back each time.
    void TearDown() override
    {
        TSecurityListFm::SecurityEditor() = [](int Id, int Type) { return market::EditSecurity(Id, Type); };
        MasterFixture::TearDown();
    }
    int storedFilter()
    {
        // The default of -1 tells a missing entry from a stored 0, which means no filter.
        return settings->IniFile()->ReadInteger(QStringLiteral("TSecurityListFm"), QStringLiteral("SecuType"), -1);
    }
    QStringList visibleButtons(TSecurityCodeFm &Page)
    {
        QStringList shown;
        // isHidden looks at the button's own hide flag, so the result does not depend on whether
        // its parents are on screen. The texts come in child order, which the expected lists
        // therefore check too.
        for (QToolButton *b : Page.ToolBar()->findChildren<QToolButton *>())
            if (!b->isHidden())
                shown << b->text();
        return shown;
    }
};

} // namespace

TEST_F(SecurityCode, EachTabShowsItsButtonsWithTwoCharacterCaptions)
{
    TSecurityCodeFm page;
    page.resize(900, 500);
    page.show();
    pump();
    const struct {
        int tab;
        QStringList buttons;
        const char *addAction;
    } cases[] = {
        {0, {"添加", "修改", "删除", "获取价格", "价格维护", "查找", "选项", "代码转换", "查看行情", "如何做"}, "添加股票"},
        {1, {"添加", "修改", "删除", "获取净值", "价格维护", "查找", "查看行情", "如何做"}, "添加基金"},
        {2, {"添加", "修改", "删除", "查找", "如何做"}, "添加国债"},
    };
    // One page goes through all the tabs, so buttons left over from the previous tab would be
    // noticed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        page.SetPage(c.tab);
        pump();
        EXPECT_EQ(page.GetPage(), c.tab);
        EXPECT_EQ(visibleButtons(page), c.buttons);
        ASSERT_NE(page.sbAdd->defaultAction(), nullptr);
        EXPECT_EQ(page.sbAdd->defaultAction()->text(), QString::fromUtf8(c.addAction));
        // The add button must carry the very action of the active list; otherwise it would add to
        // the list of another tab.
        EXPECT_EQ(page.sbAdd->defaultAction(), page.ActiveList()->actAddSecurity);
    }
    // The last valid tab was 2, and an index past the end leaves it chosen.
    page.SetPage(3); // ignored
    EXPECT_EQ(page.GetPage(), 2);
    EXPECT_EQ(page.GetTitle(), QStringLiteral("证券代码表"));
}

TEST_F(SecurityCode, TheStoredFilterIsReadAndAnUnknownValueListsAllAndIsWrittenAsZero)
{
    addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    addSecurity(QStringLiteral("900901"), QStringLiteral("云赛B股"), 8);
    // The unknown 12 falls back to filter 0 and lists both securities, while 8 keeps just the B
    // share and adds the type to the title.
    const struct {
        int stored, filter, rows;
        const char *title;
    } cases[] = {{12, 0, 2, "股票列表"}, {8, 8, 1, "股票列表(沪市B股)"}, {0, 0, 2, "股票列表"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Has to be written before the list is created, because the list reads the filter while it
        // is constructed.
        settings->IniFile()->WriteInteger(QStringLiteral("TSecurityListFm"), QStringLiteral("SecuType"), c.stored);
        TSecurityListFm list;
        EXPECT_EQ(list.FilterType(), c.filter);
        EXPECT_EQ(list.LsBGSecurity->GridModel()->rowCount(), c.rows);
        EXPECT_EQ(list.lblName->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(storedFilter(), c.filter);
        int ticked = 0;
        for (QAction *a : list.FilterItems())
            ticked += a->isChecked() ? 1 : 0;
        // The unknown value ticks no menu item although the filter becomes 0; a stored 0 does tick
        // one.
        EXPECT_EQ(ticked, c.stored == 12 ? 0 : 1);
    }
}

TEST_F(SecurityCode, ANewSecurityTakesTheFilteredTypeAndTheTickedFilterDoesNotReload)
{
    const int b = addSecurity(QStringLiteral("900901"), QStringLiteral("云赛B股"), 8);
    TSecurityListFm list;
    list.SelectFilter(8);
    ASSERT_EQ(list.LsBGSecurity->GridModel()->rowCount(), 1);
    // Choosing the ticked filter again keeps the rows as they were, even when the book changed.
    addSecurity(QStringLiteral("900902"), QStringLiteral("另一B股"), 8);
    for (QAction *a : list.FilterItems())
        if (a->objectName() == QLatin1String("miHuBG")) {
            EXPECT_TRUE(a->isChecked());
            // Triggering a checkable action can untick it, so the tick is checked again
            // afterwards.
            a->trigger();
        }
    EXPECT_EQ(list.LsBGSecurity->GridModel()->rowCount(), 1);
    EXPECT_TRUE(list.FilterItems().at(7)->isChecked());

    // The editor opens with "沪市B股" chosen; what it saves is listed.
    QString preselected;
    // Set up first because the add action blocks until the dialog closes. If no editor appears,
    // preselected stays empty and the check below fails.
    whenModal<market::TEditSecurityFm>([&preselected](market::TEditSecurityFm *d) {
        ASSERT_NE(d, nullptr);
        preselected = d->RzComboBoxType->currentText();
        d->RzEditName->setText(QStringLiteral("第三B股"));
        d->RzEditCode->setText(QStringLiteral("900903"));
        d->RzButtonOK->click();
    });
    list.actAddSecurityExecute();
    EXPECT_EQ(preselected, QStringLiteral("沪市B股"));
    // Three rows: the first B share, the one added behind the list's back and the one from the
    // editor. Adding does reload the list.
    EXPECT_EQ(list.LsBGSecurity->GridModel()->rowCount(), 3);
    EXPECT_EQ(count(QStringLiteral("from TBSecurities where SecuType=8")), 3);
    Q_UNUSED(b);
}

TEST_F(SecurityCode, IndexRowsAreNotEditableAndUsedSecuritiesNotDeletable)
{
    const int index = addSecurity(QStringLiteral("000001"), QStringLiteral("上证指数"), 0);
    const int used = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    const int spare = addSecurity(QStringLiteral("600036"), QStringLiteral("招商银行"), 2);
    // This plan entry refers to the security by its ID, and that is what makes it count as used.
    exec(QStringLiteral("insert into TBPlanStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(used));
    TSecurityListFm list;
    ASSERT_TRUE(list.Locate(index));
    EXPECT_FALSE(list.actEditSecurity->isEnabled());
    EXPECT_TRUE(list.actDeleteSecurity->isEnabled());
    // Filtering by type 2 leaves the index out of the grid, though it stays in the book.
    list.SelectFilter(2);
    ASSERT_TRUE(list.Locate(used));
    EXPECT_TRUE(list.actEditSecurity->isEnabled());
    list.actDeleteSecurityExecute();
    // The refusal comes instead of the question, and the row count proves nothing was deleted.
    EXPECT_EQ(lastBox(), QStringLiteral("您不能删除已经使用的证券！"));
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 3);
    ASSERT_TRUE(list.Locate(spare));
    // Answering no must keep all three securities; the same call with yes then deletes the spare
    // one.
    answerYes = false;
    list.actDeleteSecurityExecute();
    EXPECT_EQ(lastBox(), QStringLiteral("您是否真的要删除此证券？"));
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 3);
    answerYes = true;
    list.actDeleteSecurityExecute();
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 2);
    // The book still holds the index and the used share, but the filter shows the share alone.
    EXPECT_EQ(list.LsBGSecurity->GridModel()->rowCount(), 1);
}

TEST_F(SecurityCode, TheMenuToolbarAndQuickFunctionsOpenThePages)
{
    const struct {
        const char *action;
        const char *page;
    } items[] = {{"mmiPaperList", "TSecurityCodeFm"}, {"mmiCurrency", "TCurrListFm"}};
    for (const auto &c : items) {
        SCOPED_TRACE(c.action);
        // Going home between the items keeps the page opened by the previous one from satisfying
        // the check.
        form->Ctrl()->ShowHomePage();
        QAction *item = action(QString::fromLatin1(c.action));
        ASSERT_NE(item, nullptr);
        item->trigger();
        pump();
        EXPECT_EQ(form->Ctrl()->CurrentName(), QLatin1String(c.page));
    }
    // The last argument selects the tab, here 1 for the funds.
    EXPECT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TSecurityCodeFm"), 0, false, 1));
    EXPECT_EQ(form->Ctrl()->CurrentPage->GetPage(), 1);
}

TEST_F(SecurityCode, ThePriceHistoryOfTheRowOpensForSecuritiesAndFunds)
{
    const int security = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    const int fund = addFund(QStringLiteral("000001"), QStringLiteral("华夏成长"));
    TSecurityListFm list;
    ASSERT_TRUE(list.Locate(security));
    market::TOpenFundsListFm funds;
    funds.RefreshData();
    ASSERT_TRUE(funds.Locate(fund));
    for (QAction *history : {list.actPriceHistory, funds.actPriceHistory}) {
        // Declared inside the loop so that it starts empty; a name kept from the first pass would
        // hide a dialog that failed to open in the second.
        QString opened;
        whenModal<market::TSecurityPriceHistoryFm>([&opened](market::TSecurityPriceHistoryFm *d) {
            ASSERT_NE(d, nullptr);
            opened = d->ObjName();
            // Closing the dialog lets the trigger call below return.
            d->reject();
        });
        EXPECT_TRUE(history->isEnabled());
        history->trigger();
        EXPECT_FALSE(opened.isEmpty());
    }
}

} // namespace security_code_test
