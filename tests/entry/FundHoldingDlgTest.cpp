// Fund units moved in and out, cash distributions, reinvestment and splits: what each refuses,
// the units a reinvestment buys, the units before and after a split and what a split stores.
#include "FundFixture.h"

#include "FundHoldingDlg.h"

#include "FundSplit.h"
#include "TransType.h"
#include "tvDatetimePicker.h"

#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace fund_holding_dlg_test {

using namespace entrytest;

namespace {

class FundHoldingDlgTest : public FundTest
{
protected:
    // Unlike a helper that saves by itself, this one leaves the save click to Fill, so a test can
    // look at the dialog after the click. Whatever is still open afterwards is cancelled, or
    // NewTransaction would never return.
    int enter(int Kind, const std::function<void(TFundHoldingDlgFm *)> &Fill)
    {
        whenModal<TFundHoldingDlgFm>([&](TFundHoldingDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            Fill(dialog);
            if (dialog->isVisible())
                click(dialog, "btnCancel");
        });
        return TTransDlgFm::NewTransaction(Kind, FundAcct, 0, 0);
    }
    // Types Text into the edit key by key over what it shows, then leaves it.
    static void keys(QWidget *Dialog, const char *Name, const QString &Text)
    {
        auto *e = child<QLineEdit>(Dialog, Name);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        // Key events pass through the edit's own rules, so a read-only edit ignores them, whereas
        // setText would write into it regardless. The split tests depend on that difference.
        QTest::keyClicks(e, Text);
        leave(e);
    }
};

// One refused entry. The fund is already chosen when fill runs, and the save click comes after it,
// so fill sets just the edits that matter to the case.
struct Refusal
{
    const char *name;
    int kind;
    std::function<void(QWidget *)> fill;
    const char *message;
    int flags; // the box's icon
};

// GoogleTest finds this by the argument's type and prints the case name in a failure; otherwise it
// would dump the bytes of the struct.
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class FundHoldingRefusalTest : public FundHoldingDlgTest, public ::testing::WithParamInterface<Refusal>
{
};

// Each case must leave the dialog open with its message in the last box and no new transaction in
// the book.
TEST_P(FundHoldingRefusalTest, IsRefusedWithItsMessageInItsBox)
{
    // Gives the account 1500 units first, so the kinds that work on a holding have the fund to
    // choose.
    buy(Growth, 1500, 1.0);
    // Counted after the purchase, which is itself a transaction.
    const int before = count(QStringLiteral("from TBTransaction"));
    bool open = false;
    enter(GetParam().kind, [&](TFundHoldingDlgFm *d) {
        setKey(d, "SelBondCode", Growth);
        GetParam().fill(d);
        click(d, "btnSaveExit");
        // Has to be read here: enter cancels the dialog as soon as this lambda returns, and after
        // that it would always look closed.
        open = d->isVisible();
    });
    EXPECT_TRUE(open);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QString::fromUtf8(GetParam().message));
    // The mask leaves just the icon bits, so the buttons of the box don't affect the comparison.
    EXPECT_EQ(boxes.back().flags & MB_ICONMASK, GetParam().flags);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
}

// Each case fills in what would be checked before the field it is about, so that the expected
// message is the one shown. ReinvestNoNetValue, for one, gives amount and units and leaves out
// just the net value. The split's box carries no icon, hence its 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FundHoldingRefusalTest,
    ::testing::Values(
        Refusal{"InCostEmpty", TTT_FundIn,
                [](QWidget *d) {
                    setText(d, "edQuantity", QStringLiteral("100"));
                    setText(d, "edAmount", QString());
                },
                "请输入成本金额", MB_ICONWARNING},
        Refusal{"InCostZero", TTT_FundIn, [](QWidget *d) { setText(d, "edQuantity", QStringLiteral("100")); },
                "成本金额不能为负数", MB_ICONWARNING},
        Refusal{"OutNoUnits", TTT_FundOut, [](QWidget *) {}, "划出数量不能为零和负数", MB_ICONWARNING},
        Refusal{"InterestNoAmount", TTT_FundInterest, [](QWidget *) {}, "金额不能为零和负数", MB_ICONWARNING},
        Refusal{"ReinvestNoNetValue", TTT_FundReInvest,
                [](QWidget *d) {
                    setText(d, "edAmount", QStringLiteral("120"));
                    setText(d, "edQuantity", QStringLiteral("100"));
                },
                "单位净值不能为零和负数", MB_ICONWARNING},
        Refusal{"SplitTinyProportion", TTT_FundSplit,
                [](QWidget *d) {
                    setText(d, "edProportion", QStringLiteral("0.00001"));
                    setText(d, "edBeforeSplitAmount", QStringLiteral("1500"));
                    setText(d, "edAfterSplitAmount", QStringLiteral("3000"));
                },
                "拆分比例不能为零和负数", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The units follow from amount and net value: 120.00 / 1.2000 = 100.00. Amount and net value are
// entered through type, which also leaves the edit, because the calculation runs on leaving.
TEST_F(FundHoldingDlgTest, AReinvestmentBuysTheAmountAtTheNetValue)
{
    buy(Growth, 1000, 1.0);
    EXPECT_EQ(enter(TTT_FundReInvest,
                    [&](TFundHoldingDlgFm *d) {
                        choose(d, "SelBondCode", Growth);
                        type(d, "edAmount", QStringLiteral("120.00"));
                        // Without a net value the units stay.
                        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("0.00"));
                        type(d, "edPrice", QStringLiteral("1.2000"));
                        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("100.00"));
                        // A typed value stands until the amount or net value changes again.
                        type(d, "edQuantity", QStringLiteral("99"));
                        // Entering the same net value again is no change, so the typed 99 must
                        // survive leaving this edit.
                        type(d, "edPrice", QStringLiteral("1.2000"));
                        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("99"));
                        // Back to 100, so the stored figures below agree with 120 at 1.2.
                        type(d, "edQuantity", QStringLiteral("100"));
                        d->RdCost()->setChecked(true);
                        shot(d, QStringLiteral("FundReinvest"));
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    TFundReInvest stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    // Stored values are in ten-thousandths: 100 units are 1000000, and the 120 spent on them is
    // kept as a negative amount, -1200000.
    EXPECT_EQ(stored.Quantity.raw, 1000000);
    EXPECT_EQ(stored.Amount.raw, -1200000);
    EXPECT_TRUE(stored.ReduceCost);
}

// Choosing the fund shows the 1500 units held, and the ratio 2 makes 3000 of them.
TEST_F(FundHoldingDlgTest, ASplitMultipliesTheUnitsHeldBefore)
{
    buy(Growth, 1500, 1.0);
    EXPECT_EQ(enter(TTT_FundSplit,
                    [&](TFundHoldingDlgFm *d) {
                        choose(d, "SelBondCode", Growth);
                        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("1500.00"));
                        type(d, "edProportion", QStringLiteral("2"));
                        EXPECT_EQ(text(d, "edAfterSplitAmount"), QStringLiteral("3000.00"));
                        // The result can't be typed over: 3100 entered key by key must leave
                        // 3000.00 standing.
                        keys(d, "edAfterSplitAmount", QStringLiteral("3100"));
                        EXPECT_EQ(text(d, "edAfterSplitAmount"), QStringLiteral("3000.00"));
                        shot(d, QStringLiteral("FundSplit"));
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    // For a split the TransFee column holds the units before and TackFee the units after, not
    // fees: 1500 and 3000 in ten-thousandths.
    EXPECT_EQ(raw(id, "TransFee"), 15000000);
    EXPECT_EQ(raw(id, "TackFee"), 30000000);
    // The statement line carries just the units added, 3000 - 1500 = 1500. With a ratio of 2 that
    // happens to equal the units before.
    EXPECT_EQ(lineAmounts(id, FundAcct), QStringLiteral("15000000"));
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=%1").arg(id)), 1);
}

// The units a split stores are the units its dialog shows, for ratios that cannot be typed exactly
// and holdings from hundredths of a unit to above a billion: redeeming the units shown the next day
// leaves none.
struct ShownSplit
{
    // Also the end of the test's name, so letters and digits without blanks.
    const char *name;
    double held;
    // Kept as text because it is typed into the dialog; the expected units before and after are
    // texts for the same reason, compared as shown with two decimals.
    const char *ratio;
    const char *before;
    const char *after;
};

void PrintTo(const ShownSplit &c, std::ostream *os) { *os << c.name; }

class FundSplitShownTest : public FundHoldingDlgTest, public ::testing::WithParamInterface<ShownSplit>
{
};

// Buys, splits and redeems the same units, then checks that nothing remains. If the stored units
// differed from the shown ones by a fraction, the redemption would leave that fraction in the
// holding.
TEST_P(FundSplitShownTest, StoresTheUnitsItShows)
{
    const ShownSplit &c = GetParam();
    buy(BondFund, c.held, 1.0);
    QString shown;
    EXPECT_EQ(enter(TTT_FundSplit,
                    [&](TFundHoldingDlgFm *d) {
                        choose(d, "SelBondCode", BondFund);
                        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QString::fromLatin1(c.before));
                        type(d, "edProportion", QString::fromLatin1(c.ratio));
                        shown = text(d, "edAfterSplitAmount");
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(shown, QString::fromLatin1(c.after));
    const int id = lastTransId();
    // Rounded and not cut off, because a figure such as 12991.35 has no exact binary form and its
    // product with 10000 may fall just below the whole number.
    EXPECT_EQ(raw(id, "TackFee"), std::llround(shown.toDouble() * 10000));
    TFundSell redeemed;
    // Uses store with -1 days ago, that is tomorrow, so the redemption follows the split. The sell
    // helper dates its deals five days back, before it.
    store(redeemed, BondFund, shown.toDouble(), 1.0, 0, -1);
    // The cached balance and the sum of the stored lines are checked separately, as one could be
    // zero while the other is not. SQLite's round gives a real number, hence the text 0.0.
    EXPECT_EQ(cached(FundAcct, BondFund), 0.0);
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("SELECT round(sum(Amount), 4) FROM TBStatement WHERE AcctID=%1 AND TransObjectID=%2")
                                    .arg(FundAcct)
                                    .arg(BondFund))
                  .trimmed(),
              QStringLiteral("0.0"));
}

// The product is rounded to two decimals: 4683000 x 0.333333333 = 1560999.998 shows 1561000.00,
// and 0.03 x 0.333333333 shows 0.01. The ratio is taken as typed and not as a true third:
// 1400000001 units give 466666666.53, where an exact third would be 466666667.
INSTANTIATE_TEST_SUITE_P(
    Ratios, FundSplitShownTest,
    ::testing::Values(ShownSplit{"OneForThree", 4683000, "0.333333333", "4683000.00", "1561000.00"},
                      ShownSplit{"SevenForThree", 3000, "2.333333333", "3000.00", "7000.00"},
                      ShownSplit{"FourPlaces", 12345.67, "1.0523", "12345.67", "12991.35"},
                      ShownSplit{"TinyHolding", 0.03, "0.333333333", "0.03", "0.01"},
                      ShownSplit{"HugeHolding", 1400000001, "0.333333333", "1400000001.00", "466666666.53"}),
    [](const auto &info) { return std::string(info.param.name); });

// 原有份额 is the holding the book has, never a figure typed over it: keys typed there change
// nothing and what is shown is stored; with no units held the split is refused before it is saved.
TEST_F(FundHoldingDlgTest, TheUnitsBeforeASplitAreTheHoldingNotTyped)
{
    // Two splits of one fund: one dated after the purchase, where typing 1200 over the 1000 held
    // changes nothing, and one dated before it, where there is nothing to split.
    buy(BondFund, 1000, 1.0);
    EXPECT_EQ(enter(TTT_FundSplit,
                    [&](TFundHoldingDlgFm *d) {
                        choose(d, "SelBondCode", BondFund);
                        keys(d, "edBeforeSplitAmount", QStringLiteral("1200"));
                        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("1000.00"));
                        type(d, "edProportion", QStringLiteral("2"));
                        EXPECT_EQ(text(d, "edAfterSplitAmount"), QStringLiteral("2000.00"));
                        click(d, "btnSaveExit");
                    }),
              1);
    const int id = lastTransId();
    EXPECT_EQ(raw(id, "TransFee"), 10000000);
    EXPECT_EQ(raw(id, "TackFee"), 20000000);

    // A split dated before the fund was bought: nothing to split, and the dialog says so.
    const int before = count(QStringLiteral("from TBTransaction"));
    // Read inside the lambda after the save click, for the same reason as in the refusal test:
    // enter closes the dialog afterwards.
    bool open = false;
    enter(TTT_FundSplit, [&](TFundHoldingDlgFm *d) {
        choose(d, "SelBondCode", BondFund);
        // The purchase is dated ten days ago, so twenty days ago the holding was 0. Changing the
        // date alone must bring the figure up to date, without choosing the fund again.
        child<TLsDatetimePicker>(d, "edTransDate")->SetDate(jetdate::today() - 20);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("0.00"));
        keys(d, "edBeforeSplitAmount", QStringLiteral("1000"));
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("0.00"));
        type(d, "edProportion", QStringLiteral("2"));
        click(d, "btnSaveExit");
        open = d->isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QStringLiteral("原有份额不能为零和负数"));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
}

// The stored split recorded 1500 units, but its dialog must show the holding as it stands before
// the split's date: 1500 from ten days ago plus 500 from eight days ago, 2000 in all. The split's
// own added units must not be counted.
TEST_F(FundHoldingDlgTest, AStoredSplitCountsTheDealsDatedBeforeIt)
{
    buy(Growth, 1500, 1.0, 0, 10);
    TFundSplit split;
    split.AcctNo1 = FundAcct;
    split.AssetID1 = Growth;
    split.Ratio = 2;
    split.TransFee = Currency::fromUnits(1500);
    split.TackFee = Currency::fromUnits(3000);
    split.SetTransDate(jetdate::today() - 5);
    ASSERT_TRUE(split.Save());
    // Bought later in the book, dated before the split: the split follows, and so does the proposal.
    buy(Growth, 500, 1.0, 0, 8);
    whenModal<TFundHoldingDlgFm>([&](TFundHoldingDlgFm *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("2000.00"));
        // Overwritten with 0 so that the next check can't pass on the old text; choosing the fund
        // has to work the 2000 out again.
        setText(d, "edBeforeSplitAmount", QStringLiteral("0"));
        choose(d, "SelBondCode", Growth);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("2000.00"));
        click(d, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(split.ID, 0), 2);
}

// The three entries build on each other in one book: 1000 units come in, 400 go out and leave 600,
// and the distribution is then paid on that holding. Moving or dropping one changes what the later
// ones find.
TEST_F(FundHoldingDlgTest, TransfersAndDistributionsStoreTheirFields)
{
    EXPECT_EQ(enter(TTT_FundIn,
                    [&](TFundHoldingDlgFm *d) {
                        setKey(d, "SelBondCode", Growth);
                        setText(d, "edQuantity", QStringLiteral("1000"));
                        setText(d, "edAmount", QStringLiteral("1015"));
                        shot(d, QStringLiteral("FundIn"));
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_DOUBLE_EQ(cached(FundAcct, Growth), 1000);
    EXPECT_EQ(enter(TTT_FundOut,
                    [&](TFundHoldingDlgFm *d) {
                        // The book has three funds, but the list for moving units out offers just
                        // the one the account holds.
                        EXPECT_EQ(d->SelBondCode()->Items()->Count(), 1);
                        setKey(d, "SelBondCode", Growth);
                        setText(d, "edQuantity", QStringLiteral("400"));
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_DOUBLE_EQ(cached(FundAcct, Growth), 600);
    EXPECT_EQ(enter(TTT_FundInterest,
                    [&](TFundHoldingDlgFm *d) {
                        setKey(d, "SelBondCode", Growth);
                        // The cash goes to the bank account and not to the fund account the dialog
                        // was opened for, which the stored CashAcct confirms.
                        setKey(d, "selFundAcct", BankAcct);
                        setText(d, "edAmount", QStringLiteral("50"));
                        d->RdCost()->setChecked(true);
                        shot(d, QStringLiteral("FundInterest"));
                        click(d, "btnSaveExit");
                    }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    TFundInterest stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    EXPECT_TRUE(stored.ReduceCost);
    EXPECT_EQ(stored.CashAcct, BankAcct);
    // 50 in ten-thousandths, positive because the money comes in, unlike the negative amount of a
    // reinvestment.
    EXPECT_EQ(stored.GetAmount().raw, 500000);
}

} // namespace
} // namespace fund_holding_dlg_test
