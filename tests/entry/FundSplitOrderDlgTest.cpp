// A fund split typed through its dialog after a redemption dated later: the redemption's cost and
// result follow the split at once, stay so when the redemption is saved again through its own
// dialog, follow the split when it is moved, and go back when it is deleted.
#include "FundFixture.h"

#include "FundHoldingDlg.h"
#include "FundTradeDlg.h"

#include "HoldingReference.h"
#include "TransType.h"
#include "tvDatetimePicker.h"

#include <gtest/gtest.h>

namespace fund_split_order_dlg_test {

using namespace entrytest;

namespace {

TDateTime november(int Day) { return jetdate::encodeDate(2024, 11, Day); }

class FundSplitOrderDlgTest : public FundTest
{
protected:
    // Opens a new entry of Kind on the fund account, dates it Day, lets Fill type the rest and saves.
    template <class Dialog>
    int enter(int Kind, int Day, const std::function<void(Dialog *)> &Fill)
    {
        whenModal<Dialog>([&](Dialog *d) {
            ASSERT_NE(d, nullptr);
            child<TLsDatetimePicker>(d, "edTransDate")->SetDate(november(Day));
            Fill(d);
            click(d, "btnSaveExit");
            if (d->isVisible())
                click(d, "btnCancel");
        });
        EXPECT_EQ(TTransDlgFm::NewTransaction(Kind, FundAcct, 0, 0), 1) << lastBox().toStdString();
        return lastTransId();
    }
    // The redemption's cost and its result (投资收益) as "cost|result".
    QString redemption(int Id)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT printf('%.2f', Cost) FROM TBStatement WHERE TransID=%1 AND AcctID=%2 "
                                                "AND TransObjectID=%3")
                                     .arg(Id)
                                     .arg(FundAcct)
                                     .arg(BondFund))
                   .trimmed() +
               QLatin1Char('|') +
               testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT printf('%.2f', -Amount) FROM TBStatement WHERE TransID=%1 AND AcctID=-1")
                                     .arg(Id))
                   .trimmed();
    }
    QString faults() { return testenv::HoldingFiguresAgainstReference(*conn.GetConnection()).join(QLatin1Char('\n')); }
};

TEST_F(FundSplitOrderDlgTest, ASplitTypedAfterALaterRedemptionRecostsIt)
{
    // 1,000 units at 1.0000 on 11-02 and 500 of them redeemed at 1.2000 on 11-04, of a fund without
    // fees.
    enter<TFundTradeDlgFm>(TTT_FundBuy, 2, [](TFundTradeDlgFm *d) {
        choose(d, "SelBondCode", BondFund);
        type(d, "edPrice", QStringLiteral("1.0000"));
        type(d, "edAmount", QStringLiteral("1000.00"));
        EXPECT_EQ(text(d, "edQuantity"), QStringLiteral("1000.00"));
    });
    const int redeemed = enter<TFundTradeDlgFm>(TTT_FundSell, 4, [](TFundTradeDlgFm *d) {
        choose(d, "SelBondCode", BondFund);
        type(d, "edPrice", QStringLiteral("1.2000"));
        type(d, "edQuantity", QStringLiteral("500"));
        EXPECT_EQ(text(d, "edAmount"), QStringLiteral("600.00"));
    });
    EXPECT_EQ(redemption(redeemed), QStringLiteral("-500.00|100.00"));

    // The split 1 -> 2 dated 11-03: the dialog proposes the 1,000 units held then.
    const int split = enter<TFundHoldingDlgFm>(TTT_FundSplit, 3, [](TFundHoldingDlgFm *d) {
        choose(d, "SelBondCode", BondFund);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("1000.00"));
        type(d, "edProportion", QStringLiteral("2"));
        EXPECT_EQ(text(d, "edAfterSplitAmount"), QStringLiteral("2000.00"));
    });
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(redemption(redeemed), QStringLiteral("-250.00|350.00"));
    EXPECT_EQ(faults(), QString());
    EXPECT_DOUBLE_EQ(cached(FundAcct, BondFund), 1500);

    // The redemption opened in its dialog and saved unchanged.
    whenModal<TFundTradeDlgFm>([](TFundTradeDlgFm *d) {
        ASSERT_NE(d, nullptr);
        click(d, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(redeemed, 0), 1);
    EXPECT_EQ(redemption(redeemed), QStringLiteral("-250.00|350.00"));

    // The split moved after the redemption through its dialog, then back.
    for (const auto &[day, expected] : {std::pair{5, "-500.00|100.00"}, std::pair{3, "-250.00|350.00"}}) {
        whenModal<TFundHoldingDlgFm>([day](TFundHoldingDlgFm *d) {
            ASSERT_NE(d, nullptr);
            child<TLsDatetimePicker>(d, "edTransDate")->SetDate(november(day));
            click(d, "btnSaveExit");
        });
        EXPECT_EQ(TTransDlgFm::EditTransaction(split, 0), 1);
        EXPECT_EQ(redemption(redeemed), QString::fromLatin1(expected)) << "split on 11-0" << day;
        EXPECT_EQ(faults(), QString());
    }

    // The split deleted as the register deletes a row.
    std::unique_ptr<TStdTransaction> stored = TStdTransaction::LoadByID(split, TransTableRecorded);
    ASSERT_TRUE(stored && stored->Delete());
    EXPECT_EQ(redemption(redeemed), QStringLiteral("-500.00|100.00"));
    EXPECT_EQ(faults(), QString());
    EXPECT_DOUBLE_EQ(cached(FundAcct, BondFund), 500);
}

// The split typed first and the deals dated before it typed afterwards: the split's units follow its
// ratio at once, and its dialog proposes the units held by date, as the recomputation counts them: a
// deal of the split's day typed after it comes after it, and the split's own units never count.
TEST_F(FundSplitOrderDlgTest, TheSplitsProposalCountsTheDealsDatedBeforeIt)
{
    const auto buyOn = [this](int Day, const char *Units) {
        return enter<TFundTradeDlgFm>(TTT_FundBuy, Day, [Units](TFundTradeDlgFm *d) {
            choose(d, "SelBondCode", BondFund);
            type(d, "edPrice", QStringLiteral("1.0000"));
            type(d, "edAmount", QString::fromLatin1(Units));
        });
    };
    buyOn(2, "1000.00");
    const int split = enter<TFundHoldingDlgFm>(TTT_FundSplit, 3, [](TFundHoldingDlgFm *d) {
        choose(d, "SelBondCode", BondFund);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("1000.00"));
        type(d, "edProportion", QStringLiteral("2"));
    });
    // Typed after the split: 500 units dated before it, 300 on its day.
    buyOn(1, "500.00");
    buyOn(3, "300.00");
    EXPECT_EQ(raw(split, "TransFee"), 15000000);
    EXPECT_EQ(raw(split, "TackFee"), 30000000);
    EXPECT_EQ(faults(), QString());
    EXPECT_DOUBLE_EQ(cached(FundAcct, BondFund), 3300);

    // The split opened in its dialog and its fund chosen again: the 1,500 units held before it; moved
    // to 11-05: the 1,800 held then, without the split's own.
    whenModal<TFundHoldingDlgFm>([](TFundHoldingDlgFm *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("1500.00"));
        choose(d, "SelBondCode", BondFund);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("1500.00"));
        // The date alone moved: both figures follow at once, as the save will store them.
        child<TLsDatetimePicker>(d, "edTransDate")->SetDate(november(5));
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("1800.00"));
        EXPECT_EQ(text(d, "edAfterSplitAmount"), QStringLiteral("3600.00"));
        choose(d, "SelBondCode", BondFund);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("1800.00"));
        type(d, "edProportion", QStringLiteral("2"));
        EXPECT_EQ(text(d, "edAfterSplitAmount"), QStringLiteral("3600.00"));
        click(d, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(split, 0), 1);
    EXPECT_EQ(raw(split, "TransFee"), 18000000);
    EXPECT_EQ(raw(split, "TackFee"), 36000000);
    EXPECT_EQ(faults(), QString());
    EXPECT_DOUBLE_EQ(cached(FundAcct, BondFund), 3600);

    // A new split on 11-05 comes after every deal of its day, the first split among them.
    whenModal<TFundHoldingDlgFm>([](TFundHoldingDlgFm *d) {
        ASSERT_NE(d, nullptr);
        child<TLsDatetimePicker>(d, "edTransDate")->SetDate(november(5));
        choose(d, "SelBondCode", BondFund);
        EXPECT_EQ(text(d, "edBeforeSplitAmount"), QStringLiteral("3600.00"));
        click(d, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_FundSplit, FundAcct, 0, 0), 2);
}

} // namespace
} // namespace fund_split_order_dlg_test
