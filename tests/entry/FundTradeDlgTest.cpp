// Fund purchase, redemption and subscription order: the units and amounts computed while typing,
// the back-end fee of a redemption worked out batch by batch, what each saves, and the question
// before a stored order is changed.
#include "FundFixture.h"

#include "FundTradeDlg.h"

#include "Subscription.h"
#include "TransType.h"

#include <QEvent>

#include <gtest/gtest.h>

namespace fund_trade_dlg_test {

using namespace entrytest;

namespace {

// Drives the fund trade dialog through real modal runs and checks both the figures it computes
// while typing and what a save leaves in the book. A test usually stores earlier deals with buy
// and sell, then calls enter, which opens a new entry on the fund account and hands the live
// dialog to the test's own steps. Results are read back through the transaction classes, row
// counts or the recorded message boxes. A result of 1 stands for a saved entry and 2 for a
// cancelled one. Raw figures are in ten-thousandths, so 15000 is 1.5.
class FundTradeDlgTest : public FundTest
{
protected:
    // Opens a new entry of Kind on the fund account, lets Fill set it up and press what it likes;
    // a dialog left open is cancelled. The dialog's result.
    int enter(int Kind, const std::function<void(TFundTradeDlgFm *)> &Fill)
    {
        // The handler has to be set before NewTransaction, because that call blocks while the
        // dialog is open and the handler runs inside it. For the same reason capturing Fill by
        // reference is enough.
        whenModal<TFundTradeDlgFm>([&](TFundTradeDlgFm *dialog) {
            // Inside the lambda this ends only the handler, not the test, so the result returned
            // below still has to be checked by a caller that depends on it.
            ASSERT_NE(dialog, nullptr);
            Fill(dialog);
            // A refused save, or a save that starts a new entry, leaves the dialog open. Without
            // this cancel the modal loop would not return to the test.
            if (dialog->isVisible())
                click(dialog, "btnCancel");
        });
        return TTransDlgFm::NewTransaction(Kind, FundAcct, 0, 0);
    }
};

// With the fund's rate of 1.5 percent, 10,000.00 buys 10000 / 1.015 / 1.0000 = 9,852.22 units, and
// the fee is the remainder, 147.78. The rate is divided out of the amount rather than taken as a
// percentage of it, which would give 150.00.
TEST_F(FundTradeDlgTest, AFrontEndPurchaseTakesTheFeeOutOfTheAmount)
{
    EXPECT_EQ(enter(TTT_FundBuy,
                    [&](TFundTradeDlgFm *d) {
                        choose(d, "SelBondCode", Growth);
                        EXPECT_EQ(text(d, "edFee"), QStringLiteral("1.5000"));
                        type(d, "edPrice", QStringLiteral("1.0000"));
                        type(d, "edAmount", QStringLiteral("10000.00"));
                        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("9852.22"));
                        shot(d, QStringLiteral("FundBuy"));
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    TFundBuy stored;
    ASSERT_TRUE(stored.Load(id));
    EXPECT_EQ(stored.Commission.raw, 15000);
    EXPECT_EQ(stored.ChargeMode, 0);
    EXPECT_EQ(stored.TotalFee.raw, 1477800);
    // Stored negative because the cash leaves: -10,000.00. The units on the next line are
    // positive, as they come in; a redemption stores the opposite signs.
    EXPECT_EQ(stored.Amount.raw, -100000000);
    EXPECT_EQ(stored.Quantity.raw, 98522200);
}

// Choosing the back-end charge hides the rate field and its label, yet the units are the same
// 9,852.22 as for a front-end purchase. Only the stored record differs: the rate is 0 and the
// charge mode 1, so a later redemption can tell this batch from a front-end one.
TEST_F(FundTradeDlgTest, ABackEndPurchaseHidesTheRateAndStoresNone)
{
    EXPECT_EQ(enter(TTT_FundBuy,
                    [&](TFundTradeDlgFm *d) {
                        choose(d, "SelBondCode", Growth);
                        d->rbBackCharge()->click();
                        EXPECT_FALSE(shown(d, "edFee"));
                        EXPECT_FALSE(shown(d, "lblFee"));
                        type(d, "edPrice", QStringLiteral("1.0000"));
                        type(d, "edAmount", QStringLiteral("10000.00"));
                        // The fund's own subscription rate computes the units.
                        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("9852.22"));
                        click(d, "btnSaveExit");
                    }),
              1);
    TFundBuy stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    EXPECT_EQ(stored.Commission.raw, 0);
    EXPECT_EQ(stored.ChargeMode, 1);
}

// After a save that stays open, the dialog keeps the fund account, the fund and the paying
// account, but returns to the front-end charge, shows the rate again and clears amount and units.
// The back-end choice is made beforehand so that its reset can be seen.
TEST_F(FundTradeDlgTest, SaveAndNewKeepsTheAccountsAndTheFund)
{
    enter(TTT_FundBuy, [&](TFundTradeDlgFm *d) {
        choose(d, "SelBondCode", Growth);
        setKey(d, "selFundAcct", BankAcct);
        d->rbBackCharge()->click();
        type(d, "edPrice", QStringLiteral("1.0000"));
        type(d, "edAmount", QStringLiteral("1015.00"));
        click(d, "btnSaveNew");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->selAcct()->Key(), FundAcct);
        EXPECT_EQ(d->SelBondCode()->Key(), Growth);
        EXPECT_EQ(d->selFundAcct()->Key(), BankAcct);
        EXPECT_TRUE(d->rbFrontCharge()->isChecked());
        EXPECT_TRUE(shown(d, "edFee"));
        EXPECT_EQ(text(d, "edAmount"), QStringLiteral("0.00"));
        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("0.00"));
    });
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    // One row only: the first entry was saved by the button, and the emptied second one was
    // dropped when enter cancelled the dialog.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=29")), 1);
}

// The formula hint exists only while the pointer is over the label: the Enter event sets it and
// the Leave event clears it. The loop between the two checks that no other widget of the panel
// carries the hint at that moment.
TEST_F(FundTradeDlgTest, TheFormulaIsTheLabelsOwnHint)
{
    enter(TTT_FundBuy, [&](TFundTradeDlgFm *d) {
        QLabel *label = d->lblGongShi();
        ASSERT_NE(label, nullptr);
        QEvent enterEvent(QEvent::Enter);
        // sendEvent delivers the event before it returns, so the tooltip can be read on the next
        // line without running the event loop.
        QCoreApplication::sendEvent(label, &enterEvent);
        EXPECT_EQ(label->toolTip(), QStringLiteral("申购份数=申购金额/(1+申购费率)/Ｔ日基金份额净值"));
        for (QWidget *w : d->RzPanel1()->findChildren<QWidget *>()) {
            if (w != label) {
                EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
            }
        }
        QEvent leaveEvent(QEvent::Leave);
        QCoreApplication::sendEvent(label, &leaveEvent);
        EXPECT_TRUE(label->toolTip().isEmpty());
    });
}

// A disk that refuses the book's write, for a purchase and a redemption: the dialog says why and
// keeps what was typed.
TEST_F(FundTradeDlgTest, ARefusedDiskSaysWhyForEveryKind)
{
    // The redemption row needs units to redeem. 2,000 held cover the 1,000 it types, so the
    // refused write is what stops the save rather than a lack of units.
    buy(Growth, 2000, 1.0);
    expectEveryRefusedSaveSaysWhy({
        {"Buy", TTT_FundBuy, FundAcct,
         [](TTransDlgFm *d) {
             choose(d, "SelBondCode", Growth);
             type(d, "edPrice", QStringLiteral("1.0000"));
             type(d, "edAmount", QStringLiteral("10000.00"));
         }},
        {"Sell", TTT_FundSell, FundAcct,
         [](TTransDlgFm *d) {
             choose(d, "SelBondCode", Growth);
             type(d, "edPrice", QStringLiteral("1.2000"));
             type(d, "edQuantity", QStringLiteral("1000"));
         }},
    });
}

// The redemption fee is a percentage of the value: 1,000 units at 1.2000 are 1,200.00, 0.5 percent
// of that is 6.00, and 1,194.00 is paid out. The stored amount is already net of the fee, and the
// units are negative because they leave the account.
TEST_F(FundTradeDlgTest, AFrontEndRedemptionPaysTheValueLessTheFee)
{
    buy(Growth, 2000, 1.0);
    EXPECT_EQ(enter(TTT_FundSell,
                    [&](TFundTradeDlgFm *d) {
                        choose(d, "SelBondCode", Growth);
                        EXPECT_EQ(text(d, "edFee"), QStringLiteral("0.5000"));
                        type(d, "edPrice", QStringLiteral("1.2000"));
                        type(d, "edQuantity", QStringLiteral("1000"));
                        EXPECT_EQ(text(d, "edAmount"), QStringLiteral("1194.00"));
                        shot(d, QStringLiteral("FundSell"));
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    TFundSell stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    EXPECT_EQ(stored.Amount.raw, 11940000);
    EXPECT_EQ(stored.TotalFee.raw, 60000);
    EXPECT_EQ(stored.Commission.raw, 5000);
    EXPECT_EQ(stored.Quantity.raw, -10000000);
}

struct BackEndCase
{
    const char *name;
    // Typed into edFee2 as a percentage; "0" leaves just the ordinary redemption fee to be taken
    // off.
    const char *rate2;
    const char *amount; // 600 units at 1.0000 less 3.00 redemption fee less the back-end fee
};

// GoogleTest finds this overload through the type's namespace and prints the case name. Without it
// a failure would show the struct as raw bytes.
void PrintTo(const BackEndCase &c, std::ostream *os) { *os << c.name; }

class FundBackEndTest : public FundTradeDlgTest, public ::testing::WithParamInterface<BackEndCase>
{
};

// The 300 units already redeemed back-end use up part of the oldest batch, leaving 200 of it and
// all 800 of the next. The 600 redeemed now take 200 at 1.0000 and 400 at 1.1000, so at 1 percent
// the fee is 2.00 + 4.40 = 6.40, and 600.00 - 3.00 - 6.40 = 590.60. Were the 100 units redeemed
// front-end counted too, the fee would be 1.00 + 5.50 and the amount 590.50.
TEST_P(FundBackEndTest, TheBackEndFeeFollowsTheOpenBatchesInPurchaseOrder)
{
    // 500 at 1.0000 and 800 at 1.1000 bought back-end, 300 of them redeemed back-end; a front-end
    // purchase and redemption do not count.
    buy(Growth, 500, 1.0, 1, 20);
    buy(Growth, 800, 1.1, 1, 15);
    buy(Growth, 1000, 1.0, 0, 12);
    sell(Growth, 300, 1.0, 1);
    sell(Growth, 100, 1.0, 0);
    enter(TTT_FundSell, [&](TFundTradeDlgFm *d) {
        choose(d, "SelBondCode", Growth);
        d->rbBackCharge()->click();
        EXPECT_TRUE(shown(d, "edFee2"));
        type(d, "edFee2", QString::fromLatin1(GetParam().rate2));
        type(d, "edPrice", QStringLiteral("1.0000"));
        type(d, "edQuantity", QStringLiteral("600"));
        EXPECT_EQ(text(d, "edAmount"), QString::fromLatin1(GetParam().amount));
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, FundBackEndTest,
                         ::testing::Values(BackEndCase{"rate1", "1.0", "590.60"}, // 2.00 + 4.40 less
                                           BackEndCase{"rate0", "0", "597.00"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Switching the fund in an open dialog has to drop the batches of the first one. The second fund
// cost 2.0000 a unit, so its 1 percent fee is 12.00, and 600.00 - 3.00 - 12.00 = 585.00. Reusing
// the first fund's batches would give 590.60 again.
TEST_F(FundTradeDlgTest, AnotherFundComputesWithItsOwnBatches)
{
    buy(Growth, 500, 1.0, 1, 20);
    buy(Growth, 800, 1.1, 1, 15);
    sell(Growth, 300, 1.0, 1);
    buy(ValueFund, 1000, 2.0, 1, 20);
    enter(TTT_FundSell, [&](TFundTradeDlgFm *d) {
        choose(d, "SelBondCode", Growth);
        d->rbBackCharge()->click();
        type(d, "edFee2", QStringLiteral("1.0"));
        type(d, "edPrice", QStringLiteral("1.0000"));
        type(d, "edQuantity", QStringLiteral("600"));
        EXPECT_EQ(text(d, "edAmount"), QStringLiteral("590.60"));
        choose(d, "SelBondCode", ValueFund);
        // The units are entered again so that the amount is worked out for the new fund. The
        // result also shows that the price of 1.0000 and the back-end rate typed before the switch
        // are still in effect.
        type(d, "edQuantity", QStringLiteral("600.00 "));
        // 600 units of the one batch at 2.0000: 12.00.
        EXPECT_EQ(text(d, "edAmount"), QStringLiteral("585.00"));
    });
}

// A new redemption lists just the funds with units left, so the one bought and fully redeemed is
// missing. Opening that old redemption for editing must still show its fund although nothing of it
// is held, or the record would appear without a fund.
TEST_F(FundTradeDlgTest, ARedemptionOffersOnlyHeldFundsAndKeepsAnEditedOne)
{
    buy(Growth, 500, 1.0);
    const int sold = sell(Growth, 500, 1.0);
    buy(ValueFund, 100, 1.0);
    enter(TTT_FundSell, [&](TFundTradeDlgFm *d) {
        auto *list = d->SelBondCode();
        EXPECT_EQ(list->Items()->Count(), 1);
        EXPECT_EQ(list->Items()->Objects(0), ValueFund);
    });
    whenModal<TFundTradeDlgFm>([&](TFundTradeDlgFm *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->SelBondCode()->Key(), Growth);
        click(d, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(sold, 0), 2);
}

// Changing a stored order makes the dialog ask first, since the change would remove the records
// made by its confirmation. When the question is declined, the dialog stays open with the edit and
// the book is identical to its state before.
TEST_F(FundTradeDlgTest, DecliningTheQuestionKeepsAStoredOrderAsItWas)
{
    TFundOrderBuy order;
    order.SecuAcct = FundAcct;
    order.ObjectID = Growth;
    order.CashAcct = BankAcct;
    order.Price = 1.0;
    order.Quantity = Currency::fromUnits(5000);
    order.SetAmount(Currency::fromUnits(5000));
    order.SetTransDate(jetdate::today() - 1);
    ASSERT_TRUE(order.Save());
    const QString before = bookState();
    bool stillOpen = false;
    whenModal<TFundTradeDlgFm>([&](TFundTradeDlgFm *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(text(d, "edAmount"), QStringLiteral("5000.00"));
        type(d, "edAmount", QStringLiteral("6000"));
        click(d, "btnSaveExit");
        // Read here because the next click closes the dialog; the checks on it run only after
        // EditTransaction has returned.
        stillOpen = d->isVisible();
        click(d, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(order.ID, 0), 2);
    EXPECT_TRUE(stillOpen);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("修改“认购”记录，会删除“认购确认”操作所生成的记录\n是否继续？"));
    EXPECT_EQ(bookState(), before);
}

// An order computes its units as a purchase does: 10000 / 1.015 = 9,852.22. Its amount reads back
// positive, unlike the negative Amount of a stored purchase, and the paying account is stored with
// it.
TEST_F(FundTradeDlgTest, ASubscriptionOrderSavesItsFigures)
{
    EXPECT_EQ(enter(TTT_FundOrderBuy,
                    [&](TFundTradeDlgFm *d) {
                        setKey(d, "SelBondCode", Growth);
                        setKey(d, "selFundAcct", BankAcct);
                        type(d, "edFee", QStringLiteral("1.5"));
                        type(d, "edPrice", QStringLiteral("1"));
                        type(d, "edAmount", QStringLiteral("10000"));
                        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("9852.22"));
                        shot(d, QStringLiteral("FundOrderBuy"));
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    TFundOrderBuy stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    EXPECT_EQ(stored.SecuAcct, FundAcct);
    EXPECT_EQ(stored.CashAcct, BankAcct);
    EXPECT_EQ(stored.Quantity.raw, 98522200);
    EXPECT_EQ(stored.GetAmount().raw, 100000000);
}

struct Refusal
{
    const char *name;
    int kind;
    // Runs on the open dialog just before the save is pressed, and should leave the entry in the
    // state that draws the message.
    std::function<void(QWidget *)> fill;
    const char *message;
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class FundTradeRefusalTest : public FundTradeDlgTest, public ::testing::WithParamInterface<Refusal>
{
};

// One purchase is stored first, which gives the redemption rows a fund to choose and makes the
// expected count 1 rather than 0. A refused save must leave the dialog open, show the row's
// message and add no purchase or redemption.
TEST_P(FundTradeRefusalTest, IsRefusedWithItsMessage)
{
    buy(Growth, 2000, 1.0);
    bool open = false;
    enter(GetParam().kind, [&](TFundTradeDlgFm *d) {
        GetParam().fill(d);
        click(d, "btnSaveExit");
        // Has to be noted before enter cancels the dialog, since a refused entry and an accepted
        // one both end up closed.
        open = d->isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType in (29, 30)")), 1);
}

void fundAndPrice(QWidget *d, const char *Price)
{
    setKey(d, "SelBondCode", Growth);
    setText(d, "edPrice", QString::fromLatin1(Price));
}

// The rows also fix the order of the checks. A net value of 0 is reported although the amount is
// missing too, so the price comes before the amount. EmptyRate leaves the units out just as
// SellUnitsFirst does but gets the message about the rate, so the rate is checked before the
// units.
INSTANTIATE_TEST_SUITE_P(
    Cases, FundTradeRefusalTest,
    ::testing::Values(
        Refusal{"NoFund", TTT_FundBuy, [](QWidget *) {}, "请选择一种基金"},
        Refusal{"ZeroNetValue", TTT_FundBuy, [](QWidget *d) { fundAndPrice(d, "0"); }, "单位净值不能为零和负数"},
        Refusal{"BuyAmountFirst", TTT_FundBuy, [](QWidget *d) { fundAndPrice(d, "1"); }, "交易金额不能为零和负数"},
        Refusal{"SellUnitsFirst", TTT_FundSell, [](QWidget *d) { fundAndPrice(d, "1"); }, "交易数量不能为零和负数"},
        Refusal{"EmptyRate", TTT_FundSell,
                [](QWidget *d) {
                    fundAndPrice(d, "1");
                    setText(d, "edFee", QString());
                },
                "请输入费率"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace fund_trade_dlg_test
