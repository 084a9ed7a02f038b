// The fund conversion: the units converted in from the units out, the net values and the fees; the
// redemption and the subscription it stores; its refusals; and that a refused half stores nothing.
#include "FundFixture.h"

#include "FundConvertDlg.h"

#include "TransType.h"

#include "RefusingDisk.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace fund_convert_dlg_test {

using namespace entrytest;

namespace {

// Drives the modal conversion dialog from a callback. The account starts with one purchase of
// 1,500 units, so the book holds one transaction of types 29 and 30 before a test begins: a
// refused conversion leaves that count at 1, and a stored one brings it to 3.
class FundConvertDlgTest : public FundTest
{
protected:
    void SetUp() override
    {
        FundTest::SetUp();
        // Without this the purchase below would run on a book whose set-up had failed.
        if (HasFatalFailure())
            return;
        buy(Growth, 1500, 1.0);
        // Whatever the purchase reported is dropped, so a test that expects no box speaks of the
        // conversion alone.
        boxes.clear();
    }
    // The example conversion: 1,000 units of Growth at 1.2 into ValueFund at 1.1, fees 6 and 14.
    static void fillExample(TFundConvertDlgFm *d)
    {
        choose(d, "SelBondCode", Growth);
        // Choosing the source fills in all the units held. The source therefore comes first, and
        // the quantity of the example is typed over it afterwards.
        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("1500.00"));
        setKey(d, "SelNewBondCode", ValueFund);
        type(d, "edPrice", QStringLiteral("1.2"));
        type(d, "edQuantity", QStringLiteral("1000"));
        type(d, "edSellFee", QStringLiteral("6"));
        type(d, "edBuyFee", QStringLiteral("14"));
        type(d, "edNewPrice", QStringLiteral("1.1"));
    }
    // Fills the dialog, presses OK and returns what ShowFundConvertDlg returned. The callback is
    // registered first because that call blocks until the dialog closes. Open receives whether the
    // dialog was still up after the press, which is how a refusal shows.
    bool convert(const std::function<void(TFundConvertDlgFm *)> &Fill, bool *Open = nullptr)
    {
        whenModal<TFundConvertDlgFm>([&](TFundConvertDlgFm *d) {
            ASSERT_NE(d, nullptr);
            Fill(d);
            click(d, "btnOK");
            // Read while the dialog still exists; after the call returns there is nothing left to
            // ask.
            sellId = d->SellId;
            buyId = d->BuyId;
            if (Open)
                *Open = d->isVisible();
            // A refused dialog stays open and modal. Unless it is cancelled here,
            // ShowFundConvertDlg does not return and the test hangs.
            if (d->isVisible())
                click(d, "btnCancel");
        });
        return ShowFundConvertDlg(FundAcct);
    }
    int sellId = 0;
    int buyId = 0;
};

// 1,000 units at 1.2 give 1,200; less the fee of 6 this is 1,194. The subscription spends the same
// 1,194, of which 14 is its fee, and 1,180 / 1.1 = 1,072.73 units.
TEST_F(FundConvertDlgTest, TheProceedsOfTheRedemptionBuyTheNewFund)
{
    EXPECT_TRUE(convert([&](TFundConvertDlgFm *d) {
        fillExample(d);
        EXPECT_EQ(text(d, "edNewQuantity"), QStringLiteral("1072.73"));
        shot(d, QStringLiteral("FundConvert"));
    }));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    ASSERT_GT(sellId, 0);
    ASSERT_GT(buyId, 0);
    TFundSell sold;
    ASSERT_TRUE(sold.Load(sellId));
    // The raw value counts ten-thousandths, so 11940000 is 1,194.00. The sale carries it as
    // positive and the purchase as negative, so the two halves cancel out in the account.
    EXPECT_EQ(sold.Amount.raw, 11940000);
    EXPECT_EQ(sold.TotalFee.raw, 60000);
    EXPECT_EQ(sold.ObjectID, Growth);
    EXPECT_EQ(sold.ChargeMode, 0);
    TFundBuy bought;
    ASSERT_TRUE(bought.Load(buyId));
    EXPECT_EQ(bought.Amount.raw, -11940000);
    EXPECT_EQ(bought.TotalFee.raw, 140000);
    EXPECT_EQ(bought.Quantity.raw, 10727300);
    EXPECT_EQ(bought.ObjectID, ValueFund);
    EXPECT_EQ(sold.TDate, bought.TDate);
    // 500 of the 1,500 units remain. The balance kept in memory is checked here, not the rows in
    // the book.
    EXPECT_DOUBLE_EQ(cached(FundAcct, Growth), 500);
    EXPECT_DOUBLE_EQ(cached(FundAcct, ValueFund), 1072.73);
}

TEST_F(FundConvertDlgTest, ABackEndSourcePaysItsSubscriptionFeeAtTheRedemption)
{
    EXPECT_TRUE(convert([&](TFundConvertDlgFm *d) {
        // The back-end fee and its rate are shown for a back-end source and hidden for a front-end
        // one, so the mode is set before they are typed.
        child<QRadioButton>(d, "rbBackCharge")->setChecked(true);
        fillExample(d);
        type(d, "edFeeRate", QStringLiteral("1"));
        type(d, "edFee", QStringLiteral("10"));
        // (1200 - 14 - 6 - 10) / 1.1
        EXPECT_EQ(text(d, "edNewQuantity"), QStringLiteral("1063.64"));
    }));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    TFundSell sold;
    ASSERT_TRUE(sold.Load(sellId));
    // 1,200 less the fees 6 and 10 leaves 1,184, and the sale's total fee is their sum, 16. The
    // subscription's own 14 is not part of it.
    EXPECT_EQ(sold.Amount.raw, 11840000);
    EXPECT_EQ(sold.TotalFee.raw, 160000);
    // The rate of 1 is kept here and not the fee: a fee of 10 would be 100000.
    EXPECT_EQ(sold.Commission2.raw, 10000);
    EXPECT_EQ(sold.ChargeMode, 1);
    TFundBuy bought;
    ASSERT_TRUE(bought.Load(buyId));
    EXPECT_EQ(bought.Amount.raw, -11840000);
}

TEST_F(FundConvertDlgTest, TooManyUnitsInAreRefused)
{
    bool open = false;
    EXPECT_FALSE(convert(
        [&](TFundConvertDlgFm *d) {
            fillExample(d);
            // Typing the units in works the other way and derives the subscription fee: 1,100
            // units at 1.1 cost 1,210, which is 10 more than the 1,200 from the units out. The
            // negative fee is what makes the conversion impossible.
            type(d, "edNewQuantity", QStringLiteral("1100"));
            EXPECT_EQ(text(d, "edBuyFee"), QStringLiteral("-10.00"));
        },
        &open));
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QStringLiteral("输入的转入份额过大，原基金转出份额不足，不能成交。请检查输入"));
    // The one transaction is the purchase made in SetUp.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType in (29, 30)")), 1);
}

// The buttons are walked through in one dialog, because each state depends on the one before.
TEST_F(FundConvertDlgTest, AFrontEndSourceAllowsOnlyAFrontEndTarget)
{
    convert([&](TFundConvertDlgFm *d) {
        auto *front = child<QRadioButton>(d, "rbFrontCharge");
        auto *back = child<QRadioButton>(d, "rbBackCharge");
        auto *newBack = child<QRadioButton>(d, "rbNewBackCharge");
        EXPECT_TRUE(front->isChecked());
        EXPECT_FALSE(newBack->isEnabled());
        EXPECT_FALSE(shown(d, "edFee"));
        EXPECT_FALSE(shown(d, "edFeeRate"));
        back->setChecked(true);
        EXPECT_TRUE(newBack->isEnabled());
        EXPECT_TRUE(shown(d, "edFee"));
        // With a back-end target there is no fee at the subscription, so its field goes away.
        newBack->setChecked(true);
        EXPECT_FALSE(shown(d, "edBuyFee"));
        // Done while the back-end target is still chosen. Disabling that button would not be
        // enough: the choice has to be cleared too, or the subscription fee would stay hidden for
        // a front-end conversion.
        front->setChecked(true);
        EXPECT_FALSE(newBack->isEnabled());
        EXPECT_FALSE(newBack->isChecked());
        EXPECT_TRUE(shown(d, "edBuyFee"));
        click(d, "btnCancel");
    });
}

TEST_F(FundConvertDlgTest, ARefusedSubscriptionStoresNoRedemptionEither)
{
    // The refusal hits the subscription's insert alone. The redemption would be accepted on its
    // own, so a conversion stored in two separate steps would leave it behind.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBTransaction"), QStringLiteral("NEW.TransType = 29"));
    const QString before = bookState();
    const double held = cached(FundAcct, Growth);
    bool open = false;
    EXPECT_FALSE(convert([&](TFundConvertDlgFm *d) { fillExample(d); }, &open));
    EXPECT_TRUE(open);
    // The bare message: a refusal by the book adds no second line about the disk.
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(bookState(), before);
    // The holdings in memory have to be as before too, not just the tables.
    EXPECT_DOUBLE_EQ(cached(FundAcct, Growth), held);
    EXPECT_DOUBLE_EQ(cached(FundAcct, ValueFund), 0);
}

// A conversion the disk refuses (full, turned read-only, broken): the dialog says "保存失败" and, on
// the next line, where the disk refused it and what to do; it stays with what was typed and the book
// keeps what it had, until the same press stores the conversion.
class FundConvertOnRefusingDisk : public FundConvertDlgTest, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(FundConvertOnRefusingDisk, TheDialogSaysWhereAndWhatToDoAndKeepsWhatWasTyped)
{
    const QString before = bookState();
    QString said, afterRoom;
    bool open = false, storedAfter = false;
    QStringList typed, kept;
    {
        // The inner block ends the refusing disk before the results are checked and the book is
        // counted.
        testenv::RefusingDisk disk(conn, book);
        // convert is not used here, since OK has to be pressed twice in the same dialog.
        whenModal<TFundConvertDlgFm>([&](TFundConvertDlgFm *d) {
            ASSERT_NE(d, nullptr);
            fillExample(d);
            for (const char *field : {"edPrice", "edQuantity", "edSellFee", "edBuyFee", "edNewPrice"})
                typed << text(d, field);
            boxes.clear();
            // Armed after the fields have been filled and noted, so the failure meets the write
            // that OK causes. It is lifted right after the press, and the second press finds a
            // working disk.
            disk.failNextWrite(GetParam().Errno);
            click(d, "btnOK");
            disk.failNothing();
            said = lastBox();
            open = d->isVisible();
            for (const char *field : {"edPrice", "edQuantity", "edSellFee", "edBuyFee", "edNewPrice"})
                kept << text(d, field);
            // Checked between the two presses; after the second one the book has rightly changed.
            EXPECT_EQ(bookState(), before);
            boxes.clear();
            click(d, "btnOK");
            storedAfter = !d->isVisible();
            afterRoom = lastBox();
            if (d->isVisible())
                click(d, "btnCancel");
        });
        ShowFundConvertDlg(FundAcct);
    }
    EXPECT_EQ(said, QStringLiteral("保存失败\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(book)));
    EXPECT_TRUE(open) << "the dialog stays";
    EXPECT_EQ(kept, typed);
    // Two lists of empty strings would be equal as well; the known quantity shows that real text
    // was compared.
    EXPECT_EQ(typed.value(1), QStringLiteral("1000.00"));
    EXPECT_TRUE(storedAfter) << afterRoom.toStdString();
    // The purchase from SetUp and the two halves of one conversion. Anything left by the first
    // press would make it more.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType in (29, 30)")), 3) << "stored once";
}

INSTANTIATE_TEST_SUITE_P(Disks, FundConvertOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<testenv::DiskRefusal> &info) { return std::string(info.param.name); });

TEST_F(FundConvertDlgTest, TheSameFundOnBothSidesIsRefused)
{
    bool open = false;
    convert(
        [&](TFundConvertDlgFm *d) {
            fillExample(d);
            // Set after the example has been filled in, so the equal funds are the one thing wrong
            // with the input.
            setKey(d, "SelNewBondCode", Growth);
        },
        &open);
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QStringLiteral("原有基金和转为基金不能相同"));
}

// Net values, units and fees read as every amount does, and the day as every day: a value that is
// no number, beyond the money range or no calendar day is refused by the field's name with the
// focus on it, and neither half is stored.
TEST_F(FundConvertDlgTest, ValuesThatAreNoNumberOrNoDayAreRefusedByName)
{
    // Besides plain text, the table has values that a number parser may accept: "inf", "NaN", and
    // "1e309", which is beyond the range of a double and is reported as no number. The
    // twenty-digit quantity is finite and gets the message about the range instead.
    struct Case
    {
        const char *field;
        const char *typed;
        const char *message;
    } cases[] = {
        {"edPrice", "abc", "单位净值必须是数字，请重新输入。"},
        {"edPrice", "inf", "单位净值必须是数字，请重新输入。"},
        {"edQuantity", "NaN", "转出份数必须是数字，请重新输入。"},
        {"edQuantity", "12345678901234567890", "转出份数超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
        {"edSellFee", "abc", "赎回费用必须是数字，请重新输入。"},
        {"edSellFee", "1e309", "赎回费用必须是数字，请重新输入。"},
        {"edSellFee", "-5", "赎回费用不能小于零。"},
        {"edNewPrice", "inf", "单位净值必须是数字，请重新输入。"},
        {"edTransDate", "2024-02-30", "日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
        {"edTransDate", "0000-00-00", "日期“0000-00-00”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
    };
    // Taken once for all cases: as none of them may store anything, every round is compared with
    // the same state.
    const QString before = bookState();
    for (const Case &c : cases) {
        boxes.clear();
        bool open = false;
        QString focus;
        EXPECT_FALSE(convert(
            [&](TFundConvertDlgFm *d) {
                fillExample(d);
                setText(d, c.field, QString::fromLatin1(c.typed));
                // Pressed here and not left to convert, so that the focus can be read straight
                // after the refusal. convert then presses OK once more and meets the same refusal,
                // which is the last box.
                click(d, "btnOK");
                if (QWidget *w = d->focusWidget())
                    focus = w->objectName();
            },
            &open))
            << c.typed;
        EXPECT_TRUE(open) << c.field << " " << c.typed;
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message)) << c.field << " " << c.typed;
        EXPECT_EQ(focus, QLatin1String(c.field)) << c.typed;
        EXPECT_EQ(bookState(), before) << c.typed;
    }
}

} // namespace
} // namespace fund_convert_dlg_test
