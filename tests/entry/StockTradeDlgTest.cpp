// The purchase and sale of listed securities: the fees the panel computes from the account's fee
// schedule while price and quantity are typed, the amount received or paid, what a save stores on
// the transaction and in the account's own fee rows, and the remembered state of the fee box.
#include "StockFixture.h"

#include "StockBuyDlg.h"
#include "StockDlgCommon.h"
#include "StockSellDlg.h"

#include "TransType.h"

#include <gtest/gtest.h>

namespace stock_trade_dlg_test {

using namespace entrytest;

namespace {

class StockTradeDlgTest : public StockTest
{
};

// One deal typed into the sale dialog and the figures the panel then shows ("" = not checked).
struct FeeCase
{
    const char *name;
    int acct;
    int security;
    const char *price;
    const char *quantity;
    const char *typedGuoHu; // typed before price and quantity
    const char *fiscalFee, *comm, *guoHu, *fuJia, *fee, *sellSum, *buySum;
};

void PrintTo(const FeeCase &c, std::ostream *os) { *os << c.name; }

class StockFeeTableTest : public StockTest, public ::testing::WithParamInterface<FeeCase>
{
protected:
    // Types the case into a new dialog of Kind and reads the panel.
    QStringList figures(int Kind)
    {
        const FeeCase &c = GetParam();
        QStringList shown;
        whenModal<TStockTradeDlgFm>([&](TStockTradeDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->selCode()->Key(), c.security);
            if (*c.typedGuoHu)
                setText(dialog, "edGuoHu", QString::fromLatin1(c.typedGuoHu));
            setText(dialog, "edPrice", QString::fromLatin1(c.price));
            setText(dialog, "edQuantity", QString::fromLatin1(c.quantity));
            for (const char *name : {"edFiscalFee", "edComm", "edGuoHu", "edFuJia", "edFee", "edCashSum"})
                shown << text(dialog, name);
            shot(dialog, QStringLiteral("fee-%1-%2").arg(Kind).arg(QString::fromLatin1(c.name)));
            click(dialog, "btnCancel");
        });
        EXPECT_EQ(TTransDlgFm::NewTransaction(Kind, c.acct, c.security, 0), 2);
        return shown;
    }
};

TEST_P(StockFeeTableTest, ThePanelComputesTheFeesOfTheSecuritysType)
{
    const FeeCase &c = GetParam();
    const QStringList sale = figures(TTT_StockSell);
    const QStringList purchase = figures(TTT_StockBuy);
    ASSERT_EQ(sale.size(), 6);
    ASSERT_EQ(purchase.size(), 6);
    const char *expected[] = {c.fiscalFee, c.comm, c.guoHu, c.fuJia, c.fee};
    for (int i = 0; i < 5; ++i) {
        if (!*expected[i])
            continue;
        EXPECT_EQ(sale[i], QString::fromLatin1(expected[i])) << i;
        EXPECT_EQ(purchase[i], QString::fromLatin1(expected[i])) << i;
    }
    if (*c.sellSum) {
        EXPECT_EQ(sale[5], QString::fromLatin1(c.sellSum));
        EXPECT_EQ(purchase[5], QString::fromLatin1(c.buySum));
    }
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Deals, StockFeeTableTest,
    ::testing::Values(
        FeeCase{"ShanghaiShare", StockAcct, Pufa, "10", "1000", "", "10.00", "30.00", "1.00", "0.00", "41.00", "9959.00", "10041.00"},
        // 1.50 commission and 0.10 transfer fee are raised to their minimums
        FeeCase{"Minimums", StockAcct, Pufa, "5", "100", "", "0.50", "5.00", "1.00", "0.00", "6.50", "493.50", "506.50"},
        // 12.345 rounds half up, 12.3444 down
        FeeCase{"CommissionHalfUp", StockAcct, Pufa, "4.115", "1000", "", "", "12.35", "1.00", "", "", "", ""},
        FeeCase{"CommissionDown", StockAcct, Pufa, "4.1148", "1000", "", "", "12.34", "1.00", "", "", "", ""},
        // Shenzhen pays no transfer fee: what the edit held stays
        FeeCase{"ShenzhenShare", StockAcct, Sfz, "10", "1000", "3", "10.00", "30.00", "3", "0.00", "43.00", "9957.00", "10043.00"},
        // a bond's price is per 100 of face value: 101.5 x 10000 / 100 = 10150
        FeeCase{"ShanghaiBond", StockAcct, Bond, "101.5", "10000", "", "0.00", "2.03", "10.00", "0.00", "12.03", "10137.97", "10162.03"},
        // warrants pay by the fund row: commission and transfer fee only
        FeeCase{"Warrant", StockAcct, CallWarrant, "1", "10000", "", "", "25.00", "10.00", "", "35.00", "9965.00", "10035.00"},
        // the settlement fee of 150 is capped at 100
        FeeCase{"BShareCap", BAcct, BShare, "300", "1000", "", "300.00", "900.00", "100.00", "0.00", "1300.00", "298700.00", "301300.00"}),
    [](const ::testing::TestParamInfo<FeeCase> &info) { return std::string(info.param.name); });

TEST_F(StockTradeDlgTest, LayoutsAndLabelsFollowTheSecurityAndTheAccount)
{
    whenModal<TStockSellDlgFm>([&](TStockSellDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->chkvisible()->isChecked());
        EXPECT_TRUE(dialog->RzPanel2()->isVisible());
        EXPECT_EQ(label(dialog, "lbGuoHu"), QStringLiteral("过户费"));
        EXPECT_EQ(label(dialog, "lbFuJia"), QStringLiteral("附加费"));
        EXPECT_EQ(dialog->RzPanel1()->height(), 351);
        EXPECT_EQ(child<QWidget>(dialog, "edFee")->y(), 256);
        EXPECT_EQ(dialog->RzPanel2()->height(), 118);

        setKey(dialog, "selCode", Bond);
        closeUp(dialog, "selCode");
        EXPECT_EQ(label(dialog, "lbPrice"), QStringLiteral("债券全价"));
        EXPECT_EQ(label(dialog, "lbQuantity"), QStringLiteral("总面值"));

        setKey(dialog, "selCode", CallWarrant);
        closeUp(dialog, "selCode");
        EXPECT_EQ(label(dialog, "lbPrice"), QStringLiteral("价格"));
        EXPECT_FALSE(dialog->FullLayout());
        EXPECT_FALSE(child<QWidget>(dialog, "edFiscal")->isVisible());
        EXPECT_FALSE(child<QWidget>(dialog, "edFuJia")->isVisible());
        EXPECT_EQ(dialog->RzPanel2()->height(), 87);
        EXPECT_EQ(child<QWidget>(dialog, "edFee")->y(), 226);
        EXPECT_EQ(text(dialog, "edCommPercent"), QStringLiteral("0.2500"));
        shot(dialog, QStringLiteral("StockSellWarrant"));

        // A typed stamp tax does not count for a warrant.
        setText(dialog, "edPrice", QStringLiteral("1"));
        setText(dialog, "edQuantity", QStringLiteral("1000"));
        setText(dialog, "edFiscalFee", QStringLiteral("7"));
        EXPECT_EQ(text(dialog, "edFee"), QStringLiteral("6.00"));

        // A subtotal typed by hand gives the amount.
        setKey(dialog, "selCode", Pufa);
        closeUp(dialog, "selCode");
        EXPECT_TRUE(dialog->FullLayout());
        setText(dialog, "edQuantity", QStringLiteral("10000"));
        setText(dialog, "edPrice", QStringLiteral("1"));
        setText(dialog, "edFee", QStringLiteral("50"));
        EXPECT_EQ(text(dialog, "edCashSum"), QStringLiteral("9950.00"));

        dialog->chkvisible()->setChecked(false);
        EXPECT_FALSE(dialog->RzPanel2()->isVisible());
        EXPECT_EQ(dialog->RzPanel1()->height(), 243);
        EXPECT_EQ(child<QWidget>(dialog, "edFee")->y(), 148);
        shot(dialog, QStringLiteral("StockSellHidden"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockSell, StockAcct, 0, 0), 2);

    // The box stays hidden for the next sale, not for a purchase.
    bool saleChecked = true, purchaseChecked = false;
    QString settlement, levy;
    whenModal<TStockSellDlgFm>([&](TStockSellDlgFm *dialog) {
        saleChecked = dialog->chkvisible()->isChecked();
        settlement = label(dialog, "lbGuoHu");
        levy = label(dialog, "lbFuJia");
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockSell, BAcct, 0, 0), 2);
    whenModal<TStockBuyDlgFm>([&](TStockBuyDlgFm *dialog) {
        purchaseChecked = dialog->chkvisible()->isChecked();
        shot(dialog, QStringLiteral("StockBuy"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockBuy, StockAcct, 0, 0), 2);
    EXPECT_FALSE(saleChecked);
    EXPECT_TRUE(purchaseChecked);
    EXPECT_EQ(settlement, QStringLiteral("结算费"));
    EXPECT_EQ(levy, QStringLiteral("交易规费"));
    stockdlg::WriteDetailChecked(QStringLiteral("StockSellDlgFm"), true);
}

TEST_F(StockTradeDlgTest, ASavedSaleStoresTheFiguresAndTheTypedRate)
{
    ASSERT_EQ(acctFees(StockAcct), QString());
    whenModal<TStockSellDlgFm>([&](TStockSellDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selFundAcct", BankAcct);
        setText(dialog, "edPrice", QStringLiteral("10"));
        setText(dialog, "edQuantity", QStringLiteral("1000"));
        setText(dialog, "edCommPercent", QStringLiteral("0.25"));
        dialog->edCommPercentExit();
        EXPECT_EQ(text(dialog, "edComm"), QStringLiteral("25.00"));
        EXPECT_EQ(text(dialog, "edCashSum"), QStringLiteral("9964.00"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockSell, StockAcct, Pufa, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    EXPECT_EQ(header(id, "Price, Commission, TotalFee, FiscalFee, TransFee, TackFee"), QStringLiteral("10|25|36|10|1|0"));
    EXPECT_EQ(holdingLine(id, StockAcct).section(QLatin1Char('|'), 0, 0), QStringLiteral("-1000"));
    EXPECT_EQ(lineAmounts(id, BankAcct), QStringLiteral("100000000,-360000")); // the value and the fees
    EXPECT_DOUBLE_EQ(cached(StockAcct, Pufa), 9000);
    const QStringList rows = acctFees(StockAcct).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0], QStringLiteral("1|0.0025|0.001"));
    EXPECT_EQ(rows[4], QStringLiteral("5|0.003|0.001"));

    // Reopened, the figures are shown as saved.
    QStringList shown;
    whenModal<TStockSellDlgFm>([&](TStockSellDlgFm *dialog) {
        for (const char *name : {"edPrice", "edQuantity", "edComm", "edFee", "edCashSum", "edCommPercent"})
            shown << text(dialog, name);
        EXPECT_EQ(dialog->selFundAcct()->Key(), BankAcct);
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(shown.join(QLatin1Char(' ')), QStringLiteral("10.000 1000 25.00 36.00 9964.00 0.2500"));
}

TEST_F(StockTradeDlgTest, APurchaseWithoutFeeTypeLeavesTheFeeRowsAlone)
{
    whenModal<TStockBuyDlgFm>([&](TStockBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(keys(dialog, "selCode"), QList<int>{HShare});
        setKey(dialog, "selCode", HShare);
        closeUp(dialog, "selCode");
        setText(dialog, "edPrice", QStringLiteral("300"));
        setText(dialog, "edQuantity", QStringLiteral("100"));
        setText(dialog, "edCashSum", QStringLiteral("30000"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockBuy, HAcct, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_DOUBLE_EQ(cached(HAcct, HShare), 100);
    EXPECT_EQ(acctFees(HAcct), QString());
    const int id = lastTransId();
    EXPECT_EQ(holdingLine(id, HAcct), QStringLiteral("100|30000|-30000"));
}

// A disk that refuses the book's write: the purchase says why and keeps what was typed.
TEST_F(StockTradeDlgTest, ARefusedDiskSaysWhy)
{
    expectEveryRefusedSaveSaysWhy({{"Purchase", TTT_StockBuy, HAcct,
        [](TTransDlgFm *dialog) {
            setKey(dialog, "selCode", HShare);
            closeUp(dialog, "selCode");
            setText(dialog, "edPrice", QStringLiteral("300"));
            setText(dialog, "edQuantity", QStringLiteral("100"));
            setText(dialog, "edCashSum", QStringLiteral("30000"));
        }}});
}

TEST_F(StockTradeDlgTest, ARefusedSaveLeavesTheFeeRowsAsTheyWere)
{
    native(QStringLiteral("INSERT INTO TBAcctTransFee (AcctID, Type, YJFL, YHSL) VALUES (10, 1, 0.002, 0.001)"));
    const QString fees = acctFees(StockAcct);
    const QString before = bookState();
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStatement"));
    bool open = false;
    whenModal<TStockBuyDlgFm>([&](TStockBuyDlgFm *dialog) {
        setText(dialog, "edPrice", QStringLiteral("10"));
        setText(dialog, "edQuantity", QStringLiteral("100"));
        setText(dialog, "edCommPercent", QStringLiteral("0.1"));
        click(dialog, "btnSaveExit");
        open = dialog->isVisible();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockBuy, StockAcct, Pufa, 0), 2);
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(acctFees(StockAcct), fees);
    EXPECT_EQ(bookState(), before);
    EXPECT_DOUBLE_EQ(cached(StockAcct, Pufa), 10000);
}

TEST_F(StockTradeDlgTest, ThePurchaseComputesOnLeavingItsLists)
{
    whenModal<TStockBuyDlgFm>([&](TStockBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // Every security of the class, held or not.
        EXPECT_TRUE(keys(dialog, "selCode").contains(NeverHeld));
        setText(dialog, "edPrice", QStringLiteral("10"));
        setText(dialog, "edQuantity", QStringLiteral("1000"));
        EXPECT_EQ(text(dialog, "edComm"), QStringLiteral("0.00"));
        setKey(dialog, "selCode", NeverHeld);
        closeUp(dialog, "selCode");
        EXPECT_EQ(text(dialog, "edFiscalFee"), QStringLiteral("10.00"));
        EXPECT_EQ(text(dialog, "edComm"), QStringLiteral("30.00"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockBuy, StockAcct, 0, 0), 2);

    // With a rate of 0 the list gives the minimum, the rate edit 0.
    setPublic(1, "0, 0.001, 0, 0, 5, 1, 0, 0");
    QString onChoosing, onLeavingRate;
    whenModal<TStockBuyDlgFm>([&](TStockBuyDlgFm *dialog) {
        setText(dialog, "edPrice", QStringLiteral("10"));
        setText(dialog, "edQuantity", QStringLiteral("1000"));
        setKey(dialog, "selCode", Pufa);
        closeUp(dialog, "selCode");
        onChoosing = text(dialog, "edComm");
        dialog->edCommPercentExit();
        onLeavingRate = text(dialog, "edComm");
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockBuy, StockAcct, 0, 0), 2);
    EXPECT_EQ(onChoosing, QStringLiteral("5.00"));
    EXPECT_EQ(onLeavingRate, QStringLiteral("0.00"));
}

struct Refusal
{
    const char *name;
    const char *field;
    const char *value;
    const char *message;
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class StockTradeRefusalTest : public StockTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(StockTradeRefusalTest, BadEntriesAreRefusedAndNothingIsSaved)
{
    const Refusal &r = GetParam();
    const QString before = bookState();
    for (int kind : {TTT_StockSell, TTT_StockBuy}) {
        boxes.clear();
        whenModal<TStockTradeDlgFm>([&](TStockTradeDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            setText(dialog, "edPrice", QStringLiteral("10"));
            setText(dialog, "edQuantity", QStringLiteral("100"));
            if (QLatin1String(r.field) == QLatin1String("selFundAcct")) {
                // An account of another currency, as the add-new entry could bring it.
                dialog->selFundAcct()->Items()->Add(QStringLiteral("美元现金"), DollarAcct);
                dialog->selFundAcct()->SetKey(DollarAcct);
            }
            else
                setText(dialog, r.field, QString::fromLatin1(r.value));
            click(dialog, "btnSaveExit");
            EXPECT_TRUE(dialog->isVisible());
            click(dialog, "btnCancel");
        });
        EXPECT_EQ(TTransDlgFm::NewTransaction(kind, StockAcct, Pufa, 0), 2);
        EXPECT_EQ(lastBox(), QString::fromUtf8(r.message)) << kind;
    }
    EXPECT_EQ(bookState(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, StockTradeRefusalTest,
    ::testing::Values(Refusal{"ZeroPrice", "edPrice", "0", "单价不能为零和负数"},
                      Refusal{"EmptyQuantity", "edQuantity", " ", "请输入数量"},
                      Refusal{"NegativeRate", "edCommPercent", "-1", "佣金比例不能为负数"},
                      Refusal{"NegativeCommission", "edComm", "-1", "佣金不能为负数"},
                      Refusal{"NegativeSubtotal", "edFee", "-1", "费用不能为负数"},
                      Refusal{"OtherCurrency", "selFundAcct", "3", "账户的币种不一样，不能保存"},
                      // Shares are whole units: a fraction is refused, never rounded apart from the amount.
                      Refusal{"FractionalQuantity", "edQuantity", "949.56", "数量必须是整数。"},
                      Refusal{"InfiniteRate", "edCommPercent", "inf", "佣金比例(%)必须是数字，请重新输入。"},
                      Refusal{"EmptyRate", "edCommPercent", "", "请输入佣金比例"},
                      Refusal{"BlankRate", "edCommPercent", "   ", "请输入佣金比例"},
                      Refusal{"MinusZeroRate", "edCommPercent", "-0", "佣金比例不能为负数"},
                      Refusal{"NaNPrice", "edPrice", "nan", "价格必须是数字，请重新输入。"},
                      Refusal{"HugeCommission", "edComm", "1e309", "佣金必须是数字，请重新输入。"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(StockTradeDlgTest, ASaleOfASecurityNoLongerHeldCanStillBeEdited)
{
    int saleId = 0;
    whenModal<TStockSellDlgFm>([&](TStockSellDlgFm *dialog) {
        setText(dialog, "edPrice", QStringLiteral("9"));
        setText(dialog, "edQuantity", QStringLiteral("5000"));
        click(dialog, "btnSaveExit");
    });
    ASSERT_EQ(TTransDlgFm::NewTransaction(TTT_StockSell, StockAcct, Sfz, 0), 1);
    saleId = lastTransId();
    EXPECT_DOUBLE_EQ(cached(StockAcct, Sfz), 0);

    QList<int> newList;
    whenModal<TStockSellDlgFm>([&](TStockSellDlgFm *dialog) {
        newList = keys(dialog, "selCode");
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockSell, StockAcct, 0, 0), 2);
    EXPECT_FALSE(newList.contains(Sfz));

    int shownCode = 0;
    whenModal<TStockSellDlgFm>([&](TStockSellDlgFm *dialog) {
        shownCode = dialog->selCode()->Key();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(saleId, 0), 2);
    EXPECT_EQ(shownCode, Sfz);
}

} // namespace
} // namespace stock_trade_dlg_test
