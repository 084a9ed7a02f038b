// The other deals of a stock account: rights issue, new issue, maturity and share application
// (price, quantity and the amount that follows them), and the holding changes without a price
// (securities in and out, bonus shares, dividends).
#include "StockFixture.h"

#include "StockInOutDlg.h"
#include "StockQuotaDlg.h"

#include "BalaAdjust.h"
#include "Subscription.h"
#include "TransType.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace stock_other_dlg_test {

using namespace entrytest;

namespace {

class StockOtherDlgTest : public StockTest
{
protected:
    // The stored transaction of Id, as its kind's class.
    template <class T>
    std::unique_ptr<T> stored(int Id)
    {
        std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByID(Id, 0);
        T *typed = dynamic_cast<T *>(loaded.get());
        if (typed)
            (void)loaded.release();
        return std::unique_ptr<T>(typed);
    }
    // Types price and quantity into a price dialog the way the user leaves them.
    static void typeDeal(TStockPriceDlgFm *Dialog, const char *Price, const char *Quantity)
    {
        setText(Dialog, "edPrice", QString::fromLatin1(Price));
        setText(Dialog, "edQuantity", QString::fromLatin1(Quantity));
        EXPECT_TRUE(Dialog->AmountDirty);
        Dialog->RecalcCashSum();
    }
};

TEST_F(StockOtherDlgTest, ARightsIssueComputesTheAmountAndKeepsATypedOne)
{
    QString computed;
    whenModal<TStockPriceDlgFm>([&](TStockPriceDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        typeDeal(dialog, "4.5", "300");
        computed = text(dialog, "edCashSum");
        setText(dialog, "edCashSum", QStringLiteral("1360"));
        shot(dialog, QStringLiteral("StockQuota"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockQuota, StockAcct, Pufa, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(computed, QStringLiteral("1350.00"));
    auto deal = stored<TStockTrans>(lastTransId());
    ASSERT_NE(deal, nullptr);
    EXPECT_EQ(deal->Quantity, Currency::fromUnits(300));
    EXPECT_EQ(deal->Amount, -Currency::fromUnits(1360));
    EXPECT_DOUBLE_EQ(cached(StockAcct, Pufa), 10300);
}

TEST_F(StockOtherDlgTest, AMaturityCountsPer100OfFaceValue)
{
    QStringList amounts;
    whenModal<TStockPriceDlgFm>([&](TStockPriceDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(label(dialog, "lbPrice"), QStringLiteral("价格/债券全价"));
        typeDeal(dialog, "100", "5000");
        amounts << text(dialog, "edCashSum");
        typeDeal(dialog, "101.5", "10000");
        amounts << text(dialog, "edCashSum");
        setText(dialog, "edCashSum", QStringLiteral("0"));
        click(dialog, "btnSaveExit");
        amounts << lastBox();
        shot(dialog, QStringLiteral("StockBondMature"));
        setText(dialog, "edCashSum", QStringLiteral("10150"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockBondMature, StockAcct, Bond, 0), 1);
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("5000.00"), QStringLiteral("10150.00"), QStringLiteral("成本金额不能为零和负数")}));
    auto deal = stored<TStockTrans>(lastTransId());
    ASSERT_NE(deal, nullptr);
    EXPECT_EQ(deal->Quantity, -Currency::fromUnits(10000));
    EXPECT_EQ(deal->Amount, Currency::fromUnits(10150));
}

TEST_F(StockOtherDlgTest, ANewIssueTakesAnyAmountButANegativeOne)
{
    QString refusal;
    QList<int> offered;
    whenModal<TStockPriceDlgFm>([&](TStockPriceDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        offered = keys(dialog, "selCode");
        setKey(dialog, "selCode", NeverHeld);
        typeDeal(dialog, "5", "1000");
        setText(dialog, "edCashSum", QStringLiteral("-1"));
        click(dialog, "btnSaveExit");
        refusal = lastBox();
        setText(dialog, "edCashSum", QStringLiteral("0"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockBuyNew, StockAcct, 0, 0), 1);
    EXPECT_TRUE(offered.contains(NeverHeld));
    EXPECT_EQ(refusal, QStringLiteral("金额不能负数"));
    EXPECT_DOUBLE_EQ(cached(StockAcct, NeverHeld), 1000);
}

TEST_F(StockOtherDlgTest, AnApplicationTotalsFeeAndValueAndAsksBeforeAnEdit)
{
    QString total;
    whenModal<TStockPriceDlgFm>([&](TStockPriceDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selCode", NeverHeld);
        setKey(dialog, "selFundAcct", BankAcct);
        setText(dialog, "edPrice", QStringLiteral("8"));
        setText(dialog, "edQuantity", QStringLiteral("1000"));
        setText(dialog, "edFee", QStringLiteral("5"));
        dialog->edCashSumExit();
        total = text(dialog, "edCashSum");
        shot(dialog, QStringLiteral("StockOrderBuy"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockOrderBuy, StockAcct, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(total, QStringLiteral("8005.00"));
    const int id = lastTransId();
    auto order = stored<TFinanceOrderBuy>(id);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetAmount(), Currency::fromUnits(8005));
    EXPECT_EQ(order->TotalFee, Currency::fromUnits(5));
    EXPECT_EQ(order->Quantity, Currency::fromUnits(1000));

    // Answered No (the recorded boxes answer so), the edit saves nothing.
    const QString before = bookState();
    bool open = false;
    QString shownFee;
    whenModal<TStockPriceDlgFm>([&](TStockPriceDlgFm *dialog) {
        shownFee = text(dialog, "edFee");
        setText(dialog, "edFee", QStringLiteral("6"));
        click(dialog, "btnSaveExit");
        open = dialog->isVisible();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(shownFee, QStringLiteral("5.00"));
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QStringLiteral("修改“申购”记录，会删除“申购确认”操作生成的记录\n是否继续？"));
    EXPECT_EQ(bookState(), before);
}

TEST_F(StockOtherDlgTest, TransfersInAndOut)
{
    QString refusal;
    whenModal<TStockHoldingDlgFm>([&](TStockHoldingDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selCode", NeverHeld);
        setText(dialog, "edAmount", QStringLiteral("500"));
        setText(dialog, "edCost", QStringLiteral("-1"));
        click(dialog, "btnSaveExit");
        refusal = lastBox();
        setText(dialog, "edCost", QStringLiteral("0"));
        shot(dialog, QStringLiteral("StockIn"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockIn, StockAcct, 0, 0), 1);
    EXPECT_EQ(refusal, QStringLiteral("成本金额不能为负数"));
    EXPECT_DOUBLE_EQ(cached(StockAcct, NeverHeld), 500);

    // An account that holds nothing offers nothing to move out.
    QList<int> offered{-1};
    whenModal<TStockHoldingDlgFm>([&](TStockHoldingDlgFm *dialog) {
        offered = keys(dialog, "selCode");
        setText(dialog, "edAmount", QStringLiteral("5"));
        click(dialog, "btnSaveExit");
        refusal = lastBox();
        shot(dialog, QStringLiteral("StockOut"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockOut, HAcct, 0, 0), 2);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(refusal, QStringLiteral("请选择证券代码"));

    whenModal<TStockHoldingDlgFm>([&](TStockHoldingDlgFm *dialog) {
        setText(dialog, "edAmount", QStringLiteral("200"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockOut, StockAcct, NeverHeld, 0), 1);
    EXPECT_DOUBLE_EQ(cached(StockAcct, NeverHeld), 300);
}

TEST_F(StockOtherDlgTest, BonusSharesAndADividendThatReducesTheCost)
{
    whenModal<TStockHoldingDlgFm>([&](TStockHoldingDlgFm *dialog) {
        setText(dialog, "edAmount", QStringLiteral("100"));
        shot(dialog, QStringLiteral("StockDivid"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockDivid, StockAcct, Pufa, 0), 1);
    auto bonus = stored<TStockTrans>(lastTransId());
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->Quantity, Currency::fromUnits(100));
    EXPECT_EQ(bonus->Amount, Currency());

    whenModal<TStockHoldingDlgFm>([&](TStockHoldingDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->RdProfit()->isChecked());
        // A dividend may name a security never held.
        EXPECT_TRUE(keys(dialog, "selCode").contains(NeverHeld));
        setKey(dialog, "selFundAcct", BankAcct);
        setText(dialog, "edInterSum", QStringLiteral("50"));
        dialog->RdCost()->setChecked(true);
        shot(dialog, QStringLiteral("StockInterest"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockInterest, StockAcct, Pufa, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    auto dividend = stored<TStockInterest>(id);
    ASSERT_NE(dividend, nullptr);
    EXPECT_TRUE(dividend->ReduceCost);
    EXPECT_EQ(dividend->Amount, Currency::fromUnits(50));

    bool reducing = false;
    int moneyAcct = 0;
    whenModal<TStockHoldingDlgFm>([&](TStockHoldingDlgFm *dialog) {
        reducing = dialog->RdCost()->isChecked();
        moneyAcct = child<shell::TLsDropDownList>(dialog, "selFundAcct")->Key();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_TRUE(reducing);
    EXPECT_EQ(moneyAcct, BankAcct);
}

} // namespace
} // namespace stock_other_dlg_test
