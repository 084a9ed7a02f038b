// Allotment confirmations of share applications and fund subscriptions: the live purchase total,
// refund and interest, the steps written (and replaced when confirmed again), the refusals, and
// the money check done in whole cents.
#include "SecuDlgFixture.h"

#include "FundMarkBuyDlg.h"
#include "StockMarkBuyDlg.h"

#include "LsCalcuEdit.h"
#include "tvDatetimePicker.h"

#include "Subscription.h"
#include "TransType.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace mark_buy_dlg_test {

using namespace entrytest;
using namespace secudlgtest;
// The securities fixture's accounts, where the fund fixture has accounts of the same names.
using secudlgtest::FundAcct;
using secudlgtest::StockAcct;

namespace {

// The shared path of these tests: an order is saved through its transaction class, a handler is
// registered for the modal dialog, and the Show function is called with a transaction ID. That
// call returns true after a save and false after a cancel. The book is then checked by row counts
// and sums, for which the fixture keeps the chain's TransBID in bid.
class AllotmentTest : public SecuDlgTest
{
protected:
    // A share application of Amount paid from the current account.
    int applyShares(qint64 AmountCents, int PaidFrom = BankAcct)
    {
        TStockOrderBuy order;
        order.SecuAcct = StockAcct;
        order.CashAcct = PaidFrom;
        order.ObjectID = NewShare;
        order.Quantity = Currency::fromUnits(1000);
        // The raw Currency value counts ten-thousandths, hence the factor of 100 from cents:
        // 1000000 cents become 100000000 raw, which the dialog shows as 10000.00.
        order.SetAmount(Currency::fromRaw(AmountCents * 100));
        order.TDate = jetdate::today() - 5;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A failed save therefore still runs on to the return.
        EXPECT_TRUE(order.Save());
        bid = order.TransBID;
        return order.ID;
    }
    // DaysAgo decides how many days the 10000.00 earns interest: 20 gives the interest test its
    // amount, 0 gives none.
    int subscribeFund(int DaysAgo)
    {
        TFundOrderBuy order;
        order.SecuAcct = FundAcct;
        order.CashAcct = BankAcct;
        order.ObjectID = Fund;
        order.Quantity = Currency::fromUnits(10000);
        order.SetAmount(Currency::fromUnits(10000));
        order.TDate = jetdate::today() - DaysAgo;
        EXPECT_TRUE(order.Save());
        bid = order.TransBID;
        return order.ID;
    }
    // Fills the allotment and leaves the fee edit, as the user would.
    static void allot(TMarkBuyDlgFm *Dialog, int Object, const char *Price, const char *Quantity, const char *Fee)
    {
        // Price and fee are left after typing but the quantity is not, so the leave of the fee
        // edit is the one that comes after all the figures are in. Callers read the total and the
        // refund only after this. With 4, 2000 and 5 the total is 4 × 2000 + 5 = 8005.00.
        setKey(Dialog, "selCode", Object);
        setText(Dialog, "edPrice", QString::fromLatin1(Price));
        leave(Dialog->edPrice);
        setText(Dialog, "edQuantity", QString::fromLatin1(Quantity));
        setText(Dialog, "edFee", QString::fromLatin1(Fee));
        leave(Dialog->edFee);
    }
    // Searches the whole book and not just the chain in bid, so it suits tests that leave a single
    // row of that kind.
    int idOfKind(int Kind) { return value(QStringLiteral("select ID from TBTransaction where TransType=%1").arg(Kind), QStringLiteral("ID")).toInt(); }

    // TransBID of the last order saved by applyShares or subscribeFund, and 0 until then. A second
    // order overwrites it, so counts made with it concern the latest chain.
    int bid = 0;
};

// The application is 10000.00. The first confirmation takes 4.50 × 1000 = 4500.00 and refunds
// 5500.00; the second takes 4 × 2000 + 5 = 8005.00 and refunds 1995.00.
TEST_F(AllotmentTest, SharesAllottedAndRefundedAreWrittenOnceAndReplacedWhenConfirmedAgain)
{
    const int order = applyShares(1000000);
    ASSERT_GT(bid, 0);
    QString total, refund, app;
    // The handler has to be registered before ShowStockMarkBuyDlg, since it runs while that call
    // is in progress. It copies the texts into locals because they are compared only after the
    // call has returned.
    whenModal<TStockMarkBuyDlgFm>([&](TStockMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("股票中签确认"));
        EXPECT_TRUE(dialog->cbSign->isChecked());
        EXPECT_FALSE(dialog->edAppCash->isEnabled());
        app = dialog->edAppCash->text();
        allot(dialog, NewShare, "4.50", "1000", "0");
        total = dialog->edBuytotal->text();
        refund = dialog->edReturnCash->text();
        shot(dialog, QStringLiteral("StockMarkBuyDlg"));
        click(dialog, "btnSaveExit");
    });
    // Takes the ID of the application row here; further down the same chain is opened through its
    // allotment row.
    EXPECT_TRUE(ShowStockMarkBuyDlg(order));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(app, QStringLiteral("10000.00"));
    EXPECT_EQ(total, QStringLiteral("4500.00"));
    EXPECT_EQ(refund, QStringLiteral("5500.00"));
    EXPECT_EQ(countOf(TTT_StockMarkBuy, bid), 1);
    EXPECT_EQ(countOf(TTT_StockOrderReturn, bid), 1);
    EXPECT_DOUBLE_EQ(sumOf(QStringLiteral("Price"), TTT_StockMarkBuy), 4.5);

    // Opened again from the allotment row: the stored figures come back; other figures replace them.
    QString price;
    // The stored price is read before allot types over it, so it proves that the dialog loaded the
    // saved row.
    whenModal<TStockMarkBuyDlgFm>([&](TStockMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        price = dialog->edPrice->text();
        allot(dialog, NewShare, "4", "2000", "5");
        total = dialog->edBuytotal->text();
        refund = dialog->edReturnCash->text();
        click(dialog, "btnSaveExit");
    });
    EXPECT_TRUE(ShowStockMarkBuyDlg(idOfKind(TTT_StockMarkBuy)));
    EXPECT_EQ(price, QStringLiteral("4.50"));
    EXPECT_EQ(total, QStringLiteral("8005.00"));
    EXPECT_EQ(refund, QStringLiteral("1995.00"));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    // Still one row of each kind: the second confirmation took the place of the first. Had it
    // added rows, the counts would be 2 and the price sum 8.5 instead of 4.
    EXPECT_EQ(countOf(TTT_StockMarkBuy, bid), 1);
    EXPECT_EQ(countOf(TTT_StockOrderReturn, bid), 1);
    EXPECT_DOUBLE_EQ(sumOf(QStringLiteral("Price"), TTT_StockMarkBuy), 4);
    EXPECT_DOUBLE_EQ(sumOf(QStringLiteral("Sum2"), TTT_StockOrderReturn), 1995);
}

TEST_F(AllotmentTest, NothingAllottedRefundsTheWholeApplication)
{
    const int order = applyShares(1000000);
    QString total, refund;
    bool codeEnabled = true;
    whenModal<TStockMarkBuyDlgFm>([&](TStockMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // A full allotment is filled in first, so that unticking has something to undo: the total
        // has to fall from 4500.00 to 0.00 and the refund rise from 5500.00 to 10000.00.
        allot(dialog, NewShare, "4.50", "1000", "0");
        dialog->cbSign->click();
        total = dialog->edBuytotal->text();
        refund = dialog->edReturnCash->text();
        codeEnabled = dialog->selCode->isEnabled();
        click(dialog, "btnSaveExit");
    });
    EXPECT_TRUE(ShowStockMarkBuyDlg(order));
    EXPECT_EQ(total, QStringLiteral("0.00"));
    EXPECT_EQ(refund, QStringLiteral("10000.00"));
    EXPECT_FALSE(codeEnabled);
    // With nothing allotted no purchase row is written, only the refund. The reopened dialog below
    // has to show the box unticked from that state.
    EXPECT_EQ(countOf(TTT_StockMarkBuy, bid), 0);
    EXPECT_EQ(countOf(TTT_StockOrderReturn, bid), 1);

    // Opened again: nothing allotted, the box stays unticked.
    bool ticked = true;
    whenModal<TStockMarkBuyDlgFm>([&](TStockMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        ticked = dialog->cbSign->isChecked();
        click(dialog, "btnCancel");
    });
    EXPECT_FALSE(ShowStockMarkBuyDlg(order));
    EXPECT_FALSE(ticked);
}

// A disk that refuses the book's write, for the share and the fund allotment: the dialog says why,
// stays with what was typed, and the book keeps what it had.
TEST_F(AllotmentTest, ARefusedDiskSaysWhy)
{
    // What differs between the two dialogs, so that one loop can drive both. The functions are
    // std::function because some of the lambdas capture the fixture and others capture nothing.
    struct Kind
    {
        const char *name;
        std::function<int()> order; // the application, made through its transaction class
        std::function<void(TMarkBuyDlgFm *)> fill;
        std::function<bool(int Order)> show;
    };
    const Kind kinds[] = {
        {"Shares", [this] { return applyShares(1000000); },
         [](TMarkBuyDlgFm *d) { allot(d, NewShare, "4.50", "1000", "0"); }, [](int Order) { return ShowStockMarkBuyDlg(Order); }},
        {"Fund", [this] { return subscribeFund(20); },
         [](TMarkBuyDlgFm *d) { allot(d, Fund, "1.00", "5000", "50"); }, [](int Order) { return ShowFundMarkBuyDlg(Order); }},
    };
    // Each round saves an order of its own into the same book. The state to compare with is taken
    // after that save, so only what the dialog does can make a difference.
    for (const Kind &k : kinds)
        for (const testenv::DiskRefusal &disk : testenv::DiskRefusals) {
            SCOPED_TRACE(std::string(k.name) + " " + disk.name);
            const int order = k.order();
            const QString before = bookState();
            bool open = false;
            QString price;
            {
                // Created after the order is saved, so that the order's own write is not the one
                // refused, and destroyed at the end of this block, before the book is read again.
                testenv::RefusingDisk refusing(conn, book);
                // Asks for the common base class, which lets one handler serve the share and the
                // fund dialog.
                whenModal<TMarkBuyDlgFm>([&](TMarkBuyDlgFm *dialog) {
                    ASSERT_NE(dialog, nullptr);
                    k.fill(dialog);
                    // Boxes are emptied and the failure is armed right before the save, then
                    // disarmed right after it. The message checked later thus belongs to this
                    // click, and the cancel meets no armed failure.
                    boxes.clear();
                    refusing.failNextWrite(disk.Errno);
                    click(dialog, "btnSaveExit");
                    refusing.failNothing();
                    // Must be read before the cancel, which closes the dialog in any case.
                    open = dialog->isVisible();
                    price = dialog->edPrice->text();
                    click(dialog, "btnCancel");
                });
                EXPECT_FALSE(k.show(order));
            }
            EXPECT_TRUE(open);
            // Converting to std::string makes this compare the characters; two const char pointers
            // would be compared by address.
            EXPECT_EQ(price.toDouble(), k.name == std::string("Shares") ? 4.5 : 1.0);
            EXPECT_EQ(lastBox(), QStringLiteral("保存失败\n") + PlacedFailureReason(disk.Errno, testenv::RefusingDisk::WrittenFile(book)));
            EXPECT_EQ(bookState(), before);
        }
}

// Amounts that add up when read as shown, though not in binary floating point (0.1 + 0.2).
TEST_F(AllotmentTest, TheMoneyCheckComparesWholeCents)
{
    // 30 cents, an application of 0.30.
    const int order = applyShares(30);
    whenModal<TStockMarkBuyDlgFm>([&](TStockMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // 0.1 × 1 leaves a refund of 0.20. As doubles, 0.1 + 0.2 gives 0.30000000000000004, which
        // is not equal to 0.3, so a plain comparison would refuse this row; in cents 10 + 20 = 30
        // holds.
        allot(dialog, NewShare, "0.1", "1", "0");
        EXPECT_EQ(dialog->edReturnCash->text(), QStringLiteral("0.20"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_TRUE(ShowStockMarkBuyDlg(order));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(countOf(TTT_StockMarkBuy, bid), 1);
}

// No handler is registered, because no dialog is meant to open: the functions return false and
// show no message box either.
TEST_F(AllotmentTest, ARowOutsideAnApplicationOpensNothing)
{
    EXPECT_FALSE(ShowStockMarkBuyDlg(0));
    EXPECT_FALSE(ShowStockMarkBuyDlg(999));
    EXPECT_FALSE(ShowFundMarkBuyDlg(999));
    EXPECT_TRUE(boxes.empty());
}

// One refusal of the share dialog: a single change to a valid allotment, the message it has to
// bring and the edit that has to receive the focus.
struct RefusalCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // characters that googletest accepts there.
    const char *name;
    std::function<void(TStockMarkBuyDlgFm *)> change; // after a valid allotment of 1000 at 4.50
    const char *message;
    // Object name of the focused widget, or an empty text where the focus is not checked.
    const char *focus;
};

// Adds the parameter to the ordinary fixture, so the refusal cases share its order helpers and
// bid.
class AllotmentRefusalTest : public AllotmentTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(AllotmentRefusalTest, IsRefusedWithItsMessageAndWritesNothing)
{
    const RefusalCase c = GetParam();
    const int order = applyShares(1000000);
    const QString before = bookState();
    QString focused;
    bool open = false;
    whenModal<TStockMarkBuyDlgFm>([&](TStockMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        allot(dialog, NewShare, "4.50", "1000", "0");
        // Applied after allot, because leaving the edits there works out the amounts; a refund
        // changed earlier would be overwritten.
        c.change(dialog);
        click(dialog, "btnSaveExit");
        open = dialog->isVisible();
        // The focus is read while the dialog is still open after the refused save. The cancel that
        // follows is what ends the modal call, hence the false expected from it.
        if (QWidget *w = dialog->focusWidget())
            focused = w->objectName();
        click(dialog, "btnCancel");
    });
    EXPECT_FALSE(ShowStockMarkBuyDlg(order));
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    if (*c.focus) {
        EXPECT_EQ(focused, QString::fromLatin1(c.focus));
    }
    EXPECT_EQ(bookState(), before);
}

// OneCentOff gives 4500.00 + 5499.99 = 9999.99 against 10000.00. The fee 12345678901234567890 is a
// number but beyond the permitted range, while 1e309 exceeds the largest double (about 1.8e308)
// and is reported as no number. The texts inf and NaN are refused too, although C's strtod would
// accept them.
INSTANTIATE_TEST_SUITE_P(
    Allotments, AllotmentRefusalTest,
    ::testing::Values(
        RefusalCase{"OneCentOff", [](TStockMarkBuyDlgFm *d) { d->edReturnCash->setText(QStringLiteral("5499.99")); },
                    "“购买金额”加“申购返款”必须等于“申购金”", "edReturnCash"},
        RefusalCase{"CashInAnotherCurrency", [](TStockMarkBuyDlgFm *d) { d->selFundAcct->SetKey(DollarAcct); },
                    "请选择一个资金账户", ""},
        RefusalCase{"NoAllottedSecurity", [](TStockMarkBuyDlgFm *d) { d->selCode->SetKey(0); }, "请选择证券代码", ""},
        RefusalCase{"NoPrice", [](TStockMarkBuyDlgFm *d) { d->edPrice->setText(QStringLiteral("0")); },
                    "中签价格不能为零和负数", "edPrice"},
        RefusalCase{"BlankQuantity", [](TStockMarkBuyDlgFm *d) { d->edQuantity->setText(QString()); },
                    "请输入中签数量", "edQuantity"},
        RefusalCase{"PriceNoNumber", [](TStockMarkBuyDlgFm *d) { d->edPrice->setText(QStringLiteral("inf")); },
                    "中签价格必须是数字，请重新输入。", "edPrice"},
        RefusalCase{"PriceNaN", [](TStockMarkBuyDlgFm *d) { d->edPrice->setText(QStringLiteral("NaN")); },
                    "中签价格必须是数字，请重新输入。", "edPrice"},
        RefusalCase{"QuantityText", [](TStockMarkBuyDlgFm *d) { d->edQuantity->setText(QStringLiteral("abc")); },
                    "中签数量必须是数字，请重新输入。", "edQuantity"},
        RefusalCase{"NegativeQuantity", [](TStockMarkBuyDlgFm *d) { d->edQuantity->setText(QStringLiteral("-5")); },
                    "中签数量不能是负数。", "edQuantity"},
        RefusalCase{"FeeBeyondTheRange", [](TStockMarkBuyDlgFm *d) { d->edFee->setText(QStringLiteral("12345678901234567890")); },
                    "申购费用超出了允许的范围（绝对值不能超过 999,999,999,999.99）。", "edFee"},
        RefusalCase{"FeeOutOfDoubles", [](TStockMarkBuyDlgFm *d) { d->edFee->setText(QStringLiteral("1e309")); },
                    "申购费用必须是数字，请重新输入。", "edFee"},
        RefusalCase{"ImpossibleDay", [](TStockMarkBuyDlgFm *d) { d->edTransDate->setText(QStringLiteral("2024-02-30")); },
                    "日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。", "edTransDate"},
        RefusalCase{"NoDay", [](TStockMarkBuyDlgFm *d) { d->edTransDate->setText(QStringLiteral("0000-00-00")); },
                    "日期“0000-00-00”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。", "edTransDate"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// --- funds ---------------------------------------------------------------------------------------

TEST_F(AllotmentTest, AFundSubscriptionEarnsInterestUntilTheConfirmation)
{
    // Twenty days at 2 percent on 10000.00 make 10000 × 0.02 × 20 / 365 = 10.9589, shown as 10.96.
    // Principal and interest are 10010.96; the purchase takes 5000 × 1.00 + 50 = 5050.00, which
    // leaves 4960.96 to refund.
    const int order = subscribeFund(20);
    QString interest, cashSum, total, refund;
    whenModal<TFundMarkBuyDlgFm>([&](TFundMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("基金中签确认"));
        // The date is set before the rate, so that the twenty days are already fixed when leaving
        // the rate edit works out the interest.
        dialog->edTransDate->SetDate(jetdate::today());
        setText(dialog, "edSavingRate", QStringLiteral("2"));
        leave(dialog->edSavingRate);
        interest = dialog->edInterest->text();
        cashSum = dialog->edCashSum->text();
        allot(dialog, Fund, "1.00", "5000", "50");
        total = dialog->edBuytotal->text();
        refund = dialog->edReturnCash->text();
        shot(dialog, QStringLiteral("FundMarkBuyDlg"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_TRUE(ShowFundMarkBuyDlg(order));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(interest, QStringLiteral("10.96"));
    EXPECT_EQ(cashSum, QStringLiteral("10010.96"));
    EXPECT_EQ(total, QStringLiteral("5050.00"));
    EXPECT_EQ(refund, QStringLiteral("4960.96"));
    EXPECT_EQ(countOf(TTT_FundMarkBuy, bid), 1);
    EXPECT_EQ(countOf(TTT_FundOrderReturn, bid), 1);
    EXPECT_EQ(countOf(TTT_FundOrderInterest, bid), 1);

    // Opened from the refund row: the whole chain with its rate and interest.
    QString rate;
    // The refund row leads back to the same chain, and the rate typed as 2 returns as 2.00.
    // Cancelling leaves the rows as they were saved.
    whenModal<TFundMarkBuyDlgFm>([&](TFundMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        rate = dialog->edSavingRate->text();
        interest = dialog->edInterest->text();
        refund = dialog->edReturnCash->text();
        click(dialog, "btnCancel");
    });
    EXPECT_FALSE(ShowFundMarkBuyDlg(idOfKind(TTT_FundOrderReturn)));
    EXPECT_EQ(rate, QStringLiteral("2.00"));
    EXPECT_EQ(interest, QStringLiteral("10.96"));
    EXPECT_EQ(refund, QStringLiteral("4960.96"));
}

TEST_F(AllotmentTest, AFundRefundOneCentOffIsRefused)
{
    const int order = subscribeFund(20);
    const QString before = bookState();
    whenModal<TFundMarkBuyDlgFm>([&](TFundMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->edTransDate->SetDate(jetdate::today());
        setText(dialog, "edSavingRate", QStringLiteral("2"));
        leave(dialog->edSavingRate);
        allot(dialog, Fund, "1.00", "5000", "50");
        // Typed after allot, which had worked out 4960.96. Now 5050.00 + 4960.95 = 10010.95, one
        // cent short of principal and interest at 10010.96.
        setText(dialog, "edReturnCash", QStringLiteral("4960.95"));
        click(dialog, "btnSaveExit");
        // The refused save leaves the dialog open, so it has to be cancelled for the modal call to
        // return.
        click(dialog, "btnCancel");
    });
    EXPECT_FALSE(ShowFundMarkBuyDlg(order));
    EXPECT_EQ(lastBox(), QStringLiteral("“购买金额”加“认购返款”必须等于“认购金本息合计”"));
    EXPECT_EQ(bookState(), before);
}

// Zero days give zero interest whatever the rate, and then no interest row is written. Nothing is
// allotted either, so the refund is exactly the 10000.00 paid in and is the only row the
// confirmation adds.
TEST_F(AllotmentTest, AConfirmationOnTheSubscriptionDayEarnsNoInterest)
{
    const int order = subscribeFund(0);
    QString interest, refund;
    whenModal<TFundMarkBuyDlgFm>([&](TFundMarkBuyDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setText(dialog, "edSavingRate", QStringLiteral("2"));
        leave(dialog->edSavingRate);
        interest = dialog->edInterest->text();
        dialog->cbSign->click();
        refund = dialog->edReturnCash->text();
        click(dialog, "btnSaveExit");
    });
    EXPECT_TRUE(ShowFundMarkBuyDlg(order));
    EXPECT_EQ(interest, QStringLiteral("0.00"));
    EXPECT_EQ(refund, QStringLiteral("10000.00"));
    EXPECT_EQ(countOf(TTT_FundMarkBuy, bid), 0);
    EXPECT_EQ(countOf(TTT_FundOrderReturn, bid), 1);
    EXPECT_EQ(countOf(TTT_FundOrderInterest, bid), 0);
}

} // namespace
} // namespace mark_buy_dlg_test
