// The major-asset register: a read-only list entered through the asset dialogs, the footer's two
// sums whose captions follow their signs, and the attributes with the linked loan's remaining
// principal.
#include "DealFixture.h"

#include "AssetRegister.h"
#include "RegisterDialogs.h"

#include "AcctKinds.h"
#include "AssetTrans.h"
#include "IncExp.h"
#include "MoneyPanel.h"
#include "PageTable.h"
#include "TransType.h"
#include "tvInspector.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace asset_register_test {

using namespace registertest;
using registers::TAssetRegisterFm;

namespace {

// The two IDs repeat the literals in the INSERT statements of SetUp, so a change here has to be
// made there too.
constexpr int LoanAcct = 21;
constexpr int OtherLoan = 22;

// Each test starts with two loan accounts and one asset linked to the first of them. A test stores
// its transactions through invest and revalue, opens the page afterwards so that the first
// RefreshData reads them, and then compares the texts of the widgets with figures worked out by
// hand.
class AssetRegisterTest : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts would run on a fixture that was not fully set up.
        if (HasFatalFailure())
            return;
        // Plain SQL lets the loan rows carry fixed IDs, whereas the asset below takes the ID its
        // Save gives it.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (21, '房贷', 6, 1)"));
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (22, '车贷', 6, 1)"));
        TAssetAcct a;
        a.Name = QStringLiteral("我的房子");
        a.CurrType = RMB;
        a.AssetName = QStringLiteral("三居室");
        a.AssetValue = 1500000;
        a.DebtAcctID = LoanAcct;
        ASSERT_TRUE(a.Save()) << logText();
        asset = a.ID;
        // Comes last so that the rebuilt tables take in both loans and the asset.
        RebuildDicTables();
    }
    void TearDown() override
    {
        // The QPointer yields null when no page was opened, and deleting null does nothing. The
        // page has to go before the base fixture is torn down.
        delete page.data();
        DealTest::TearDown();
    }

    TAssetRegisterFm *openAsset()
    {
        page = new TAssetRegisterFm;
        // Set before RefreshData, which loads the rows of this account.
        page->PageId = asset;
        page->resize(1000, 600);
        page->show();
        page->RefreshData();
        pump();
        return page;
    }
    // Money put into the asset (Cash) raising its value by Value.
    void invest(double Cash, double Value, TDateTime Day)
    {
        TAssetInvest t;
        t.AssetAcct = asset;
        t.CashAcct = CashAcct;
        t.SetCashSum(Currency::fromDouble(Cash));
        t.SetAssetSum(Currency::fromDouble(Value));
        t.SetTransDate(Day);
        EXPECT_TRUE(t.Save()) << logText();
    }
    // The asset revalued by Amount (down when negative).
    void revalue(double Amount, TDateTime Day)
    {
        // The direction lies in the class, not in the figure: -102000 becomes a TAssetDevaluate of
        // 102,000, and zero or more becomes a plain TAssetIncrement. Both setters therefore get
        // the absolute amount.
        std::unique_ptr<TAssetIncrement> t;
        if (Amount < 0)
            t = std::make_unique<TAssetDevaluate>();
        else
            t = std::make_unique<TAssetIncrement>();
        t->SetAcct(asset);
        t->SetQuantity(Currency::fromDouble(std::abs(Amount)));
        t->SetCost(Currency::fromDouble(std::abs(Amount)));
        t->SetTransDate(Day);
        EXPECT_TRUE(t->Save()) << logText();
    }
    // Joins both captions and sums into one string, "caption=sum|caption=sum", so that a single
    // comparison catches a caption that does not fit its figure.
    QString footer() const
    {
        return page->lbbala->text() + QLatin1Char('=') + page->editBaba->text() + QLatin1Char('|') + page->Lbsum->text()
               + QLatin1Char('=') + page->editsum->text();
    }
    QTreeWidgetItem *attr(int Row) const { return page->AttrRow(Row); }
    // Types Text into an attribute row as its editor would leave it.
    void typeAttr(int Row, const QString &Text)
    {
        // The row is made current first, as it would be while its editor is open; the text change
        // then sets off the page's own handling, and pump lets queued events finish before the
        // test looks at the result.
        page->tvInspAttr->setCurrentItem(attr(Row), TtvInspector::ColValue);
        attr(Row)->setText(TtvInspector::ColValue, Text);
        pump();
    }
    // Reads the column straight from the table, so a test sees what was really saved and not what
    // the page still shows.
    QString stored(const char *Field)
    {
        return value(QStringLiteral("select %1 from TBAssetAcct where AcctID=%2").arg(QLatin1String(Field)).arg(asset),
                     QLatin1String(Field));
    }

    int asset = 0;
    QPointer<TAssetRegisterFm> page;
};

TEST_F(AssetRegisterTest, AnEmptyPeriodShowsZeroUnderTheNonNegativeCaptions)
{
    openAsset();
    EXPECT_EQ(footer(), QStringLiteral("本期资金净回收总额=0.00|本期资产价值净增加总额=0.00"));
    EXPECT_EQ(page->LbAcctType->text(), QStringLiteral("账户类型：(人民币)重大资产"));
    // With no row in the list there is nothing to modify or delete, so both buttons are off; the
    // next test finds SBModify enabled once rows exist.
    EXPECT_FALSE(page->SBModify->isEnabled());
    EXPECT_FALSE(page->sbDelete->isEnabled());
    EXPECT_FALSE(page->EditInc->isVisibleTo(page));
    EXPECT_FALSE(page->EditEXp->isVisibleTo(page));
}

TEST_F(AssetRegisterTest, TheFooterCaptionsFollowTheSignsOfTheSums)
{
    // The cash sum is 100,000 put in, hence the "net invested" caption. The value sum is 100,000 -
    // 102,000 = -2,000, which shows as a decrease of 2,000.00: the caption carries the sign and
    // the figure stays positive.
    invest(100000, 100000, today - 3);
    revalue(-102000, today - 1);
    openAsset();
    shot(page, QStringLiteral("asset-register"));
    ASSERT_EQ(page->DBGrid->RowModel()->rowCount(), 2);
    EXPECT_EQ(footer(), QStringLiteral("本期资金净投入总额=100,000.00|本期资产价值净减少总额=2,000.00"));
    EXPECT_TRUE(page->SBModify->isEnabled());
    // Looks the column up by field name, so the checks do not depend on the order of the columns.
    auto cell = [this](int Row, const char *Field) {
        return page->DBGrid->RowModel()->CellText(Row, page->DBGrid->ColumnOf(QLatin1String(Field)));
    };
    EXPECT_EQ(cell(0, "Inc"), QStringLiteral("100,000.00"));
    EXPECT_EQ(cell(0, "Decr"), QStringLiteral("0.00"));
    EXPECT_EQ(cell(1, "Decr"), QStringLiteral("102,000.00"));
    // The balance runs from row to row: 100,000 after the investment, less 102,000, gives -2,000.
    // Unlike the footer, the cell keeps its minus sign.
    EXPECT_EQ(cell(1, "Bala"), QStringLiteral("-2,000.00"));
    // Nothing is typed into the list.
    EXPECT_FALSE(page->DBGrid->IsEditGrid());
    auto *model = page->DBGrid->RowModel();
    for (int c = 0; c < model->columnCount(); ++c)
        EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable) << c;

    // Money taken out and value added: the other captions.
    TAssetEncash out;
    // An encashment lowers the value as well as returning cash. Cash: 150,000 out against 100,000
    // in leaves 50,000 recovered. Value: -2,000 - 50,000 + 60,000 = 8,000, so both captions turn
    // round.
    out.AssetAcct = asset;
    out.CashAcct = CashAcct;
    out.SetCashSum(Currency::fromDouble(150000));
    out.SetAssetSum(Currency::fromDouble(50000));
    out.SetTransDate(today);
    ASSERT_TRUE(out.Save()) << logText();
    revalue(60000, today);
    // These transactions were saved behind the open page, so it has to reload before its footer
    // can count them.
    page->RefreshData();
    pump();
    EXPECT_EQ(footer(), QStringLiteral("本期资金净回收总额=50,000.00|本期资产价值净增加总额=8,000.00"));
}

TEST_F(AssetRegisterTest, TheFooterLeavesTheCurrentRow)
{
    invest(1000, 1000, today - 3);
    invest(2000, 2000, today - 2);
    invest(3000, 3000, today - 1);
    openAsset();
    ASSERT_EQ(page->Rows.StoredCount(), 3);
    // A middle row is chosen because a summing pass that lost its place would most likely end on
    // the first or last row, and the checks on row 1 would then fail.
    ASSERT_TRUE(page->Rows.MoveTo(1));
    const int id = page->CurrentRowId();
    page->UpdateTotals();
    EXPECT_EQ(page->Rows.CurrentRow(), 1);
    EXPECT_EQ(page->CurrentRowId(), id);
    // The sum of the three cash amounts, 1,000 + 2,000 + 3,000, shows that the totals were really
    // computed over all rows.
    EXPECT_EQ(page->editBaba->text(), QStringLiteral("6,000.00"));
}

TEST_F(AssetRegisterTest, TheToolbarOpensTheAssetDialogsOfThisAccount)
{
    QList<QList<int>> calls;
    // The hook is shared by all dialogs and the lambda refers to the local list, so the old hook
    // is put back before the test ends. The checks in between are non-fatal and cannot skip that
    // step.
    auto saved = registers::TDealFm::NewTransactionHook();
    registers::TDealFm::NewTransactionHook() = [&](int Kind, int Acct, int Object, quint8) {
        calls << QList<int>{Kind, Acct, Object};
        return 0;
    };
    openAsset();
    EXPECT_FALSE(page->sbAppend->isVisibleTo(page));
    EXPECT_FALSE(page->SbCancel->isVisibleTo(page));
    for (QToolButton *b : {page->sbInvest, page->sbConvert, page->sbIncrement, page->sbDepreciation, page->sbIncome}) {
        EXPECT_TRUE(b->isVisibleTo(page)) << b->objectName();
        b->click();
    }
    page->miAdd->trigger();
    registers::TDealFm::NewTransactionHook() = saved;
    // One entry for each click in button order, each with this account and object 0. The final 42
    // comes from the menu item, which opens the same kind as sbInvest.
    EXPECT_EQ(calls, (QList<QList<int>>{{42, asset, 0}, {43, asset, 0}, {44, asset, 0}, {45, asset, 0}, {57, asset, 0},
                                        {42, asset, 0}}));
}

TEST_F(AssetRegisterTest, TheOverviewShowsTheAssetAndTheLoansRemainingPrincipal)
{
    TIncExp borrowed; // the loan owes 800,000
    // An expense booked on the loan account drives its balance to -800,000, the figure the
    // principal row is expected to show, sign included.
    borrowed.SetCategory(Meals);
    borrowed.SetAcctID(LoanAcct);
    borrowed.SetSum(Currency::fromDouble(800000));
    borrowed.SetTransDate(today - 10);
    ASSERT_TRUE(borrowed.Save()) << logText();
    invest(300000, 300000, today - 5);
    openAsset();
    page->SetPage(1);
    pump();
    shot(page, QStringLiteral("asset-overview"));
    EXPECT_TRUE(boxes.empty()) << lastBox(); // filling the rows saves nothing
    QStringList captions;
    for (int i = 0; i < page->tvInspAttr->topLevelItemCount(); ++i)
        captions << page->tvInspAttr->topLevelItem(i)->text(TtvInspector::ColCaption);
    EXPECT_EQ(captions.join(QLatin1Char(',')),
              QStringLiteral("账户名称,账户说明,资产名称,估计金额,账户币种,账户所有人,债务账户,剩余本金"));
    EXPECT_EQ(attr(TAssetRegisterFm::arAssetName)->text(TtvInspector::ColValue), QStringLiteral("三居室"));
    EXPECT_EQ(attr(TAssetRegisterFm::arValue)->text(TtvInspector::ColValue), QStringLiteral("1,500,000.00"));
    EXPECT_EQ(attr(TAssetRegisterFm::arCurr)->text(TtvInspector::ColValue), QStringLiteral("人民币"));
    EXPECT_EQ(attr(TAssetRegisterFm::arDebt)->text(TtvInspector::ColValue), QStringLiteral("房贷"));
    EXPECT_EQ(attr(TAssetRegisterFm::arPrincipal)->text(TtvInspector::ColValue), QStringLiteral("-800,000.00"));
    // The book value comes from the 300,000 invested and is independent of the 1,500,000 estimate
    // stored with the asset.
    EXPECT_EQ(page->StatRow(TAssetRegisterFm::srBookValue)->text(TtvInspector::ColValue), QStringLiteral("300,000.00"));
    EXPECT_TRUE(page->StatRow(TAssetRegisterFm::srBalanceToday)->isHidden());
    EXPECT_FALSE(page->StatRow(TAssetRegisterFm::srLastDate)->text(TtvInspector::ColValue).isEmpty());
    EXPECT_FALSE(page->mpAccountDetail->isVisibleTo(page));
    EXPECT_EQ(page->NViewAssetRpt->text(), QStringLiteral("查看重大资产报表"));

    // Another loan picked, the estimate retyped: both stored.
    typeAttr(TAssetRegisterFm::arDebt, QStringLiteral("车贷"));
    // The row takes the account's name, but the table stores its ID.
    EXPECT_EQ(stored("DebtAcctID").toInt(), OtherLoan);
    typeAttr(TAssetRegisterFm::arValue, QStringLiteral("1,234,567.89"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    TAssetAcct back;
    ASSERT_TRUE(back.Load(asset));
    // The thousands separators typed into the row must not reach the stored number.
    EXPECT_DOUBLE_EQ(back.AssetValue, 1234567.89);
    EXPECT_EQ(back.DebtAcctID, OtherLoan);
}

TEST_F(AssetRegisterTest, ALinkedLoanNoLongerListedShowsEmptyAndSavesNone)
{
    TStdAcct loan;
    ASSERT_TRUE(loan.Load(LoanAcct));
    // Finishing the loan takes it out of the account lists once the tables are rebuilt, while the
    // asset still holds its ID.
    ASSERT_TRUE(loan.SetFinished(true));
    RebuildDicTables();
    openAsset();
    page->SetPage(1);
    pump();
    EXPECT_EQ(attr(TAssetRegisterFm::arName)->text(TtvInspector::ColValue), QStringLiteral("我的房子"));
    EXPECT_EQ(attr(TAssetRegisterFm::arDebt)->text(TtvInspector::ColValue), QString());
    EXPECT_EQ(attr(TAssetRegisterFm::arPrincipal)->text(TtvInspector::ColValue), QStringLiteral("0.00"));
    typeAttr(TAssetRegisterFm::arDesc, QStringLiteral("学区房"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    // Editing the description saves the debt row along with it. As that row is empty, the stored
    // link changes from 21 to 0.
    EXPECT_EQ(stored("DebtAcctID").toInt(), 0);
}

TEST_F(AssetRegisterTest, BlankNamesAreRefused)
{
    openAsset();
    page->SetPage(1);
    pump();
    const struct {
        int row;
        const char *typed;
        const char *refusal;
    } cases[] = {{TAssetRegisterFm::arName, "   ", "账户名称不能为空!"},
                 {TAssetRegisterFm::arName, "现金", "账户名称已经存在!"},
                 {TAssetRegisterFm::arAssetName, "  ", "资产名称不能为空"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        // Reloads the stored values so that the text refused in the previous case does not carry
        // over; clearing the boxes then leaves only this case's message.
        page->RefreshData();
        pump();
        boxes.clear();
        typeAttr(c.row, QString::fromUtf8(c.typed));
        // Must be fatal, because front() on an empty container is undefined.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(boxes.front().flags & MB_ICONMASK, MB_ICONWARNING);
    }
    // After all three refusals the stored names are still those from SetUp.
    EXPECT_EQ(TStdAcct::GetAcctName(asset), QStringLiteral("我的房子"));
    EXPECT_EQ(stored("AssetName"), QStringLiteral("三居室"));
}

TEST_F(AssetRegisterTest, TheControllerFindsThePageForMajorAssets)
{
    // Has to run first, since the lookup by class name below relies on the registered page
    // classes.
    RegisterRegisterDialogs();
    EXPECT_EQ(pagetable::GetRegisterFormName(7, QString()), QStringLiteral("TAssetRegisterFm"));
    const auto make = pagetable::FindPageClass(QStringLiteral("TAssetRegisterFm"));
    ASSERT_TRUE(make);
    // The factory returns a raw pointer that the caller owns.
    std::unique_ptr<TChildForm> made(make());
    EXPECT_NE(qobject_cast<TAssetRegisterFm *>(made.get()), nullptr);
}

} // namespace
} // namespace asset_register_test
