// The balance cache of a holding through the dealing kinds' saves and deletes, each with its cost
// recomputation: sold to zero and bought again, with deals on both sides of today.
#include "HoldingBook.h"

#include "StockTrans.h"

#include <gtest/gtest.h>

namespace acct_obj_balance_holding_test {

using namespace holdingtest;

namespace {

class AcctObjBalanceHoldingTest : public HoldingBook
{
protected:
    // A deal of Quantity units for Money, Days from today, as a dialog fills it, saved.
    std::unique_ptr<TStockTrans> deal(int kind, double quantity, double money, int days)
    {
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(kind, TransTableRecorded);
        std::unique_ptr<TStockTrans> t(dynamic_cast<TStockTrans *>(made.get()));
        if (!t) {
            ADD_FAILURE() << "kind " << kind;
            return nullptr;
        }
        made.release();
        t->SetSecuAcct(Stocks);
        t->ObjectID = Share;
        t->CashAcct = Capital;
        t->SetQuantity(units(quantity));
        t->SetAmount(units(money));
        t->SetTransDate(jetdate::today() + days);
        EXPECT_TRUE(t->Save());
        return t;
    }
    // The holding as "over all dates|up to today|cost" (0 when not cached).
    QString held()
    {
        const TAcctObjBalanceItem *item = balances.FindItem(Stocks, Share);
        return item ? QStringLiteral("%1|%2|%3").arg(fmt(units(item->LastSum)), fmt(units(item->CurrenctSum)),
                                                      fmt(units(item->LastCost)))
                    : QStringLiteral("0|0|0");
    }
};

TEST_F(AcctObjBalanceHoldingTest, SoldToZeroAndBoughtAgainOnBothSidesOfToday)
{
    balances.Refresh(nullptr);
    auto bought = deal(TTT_StockBuy, 300, 3000.03, -5);
    auto part = deal(TTT_StockSell, 100, 1200, -4);
    EXPECT_EQ(held(), QStringLiteral("200|200|2000.02"));
    auto rest = deal(TTT_StockSell, 200, 1900, -3);
    EXPECT_EQ(held(), QStringLiteral("0|0|0"));
    expectCacheMatchesBook();

    // Bought again the day after tomorrow, partly sold the day after: nothing of it up to today.
    auto again = deal(TTT_StockBuy, 70, 777.77, 2);
    auto later = deal(TTT_StockSell, 30, 400, 3);
    EXPECT_EQ(lines(later->ID).first(), QStringLiteral("20|20|100|-30|-333.33|400"));
    EXPECT_EQ(held(), QStringLiteral("40|0|444.44"));
    expectCacheMatchesBook();

    // Without the sale to zero, the later sale takes 30 of 270 held for 2,777.79.
    ASSERT_TRUE(rest->Delete());
    EXPECT_EQ(lines(later->ID).first(), QStringLiteral("20|20|100|-30|-308.6433|400"));
    EXPECT_EQ(held(), QStringLiteral("240|200|2469.1467"));
    expectCacheMatchesBook();

    // The first purchase moved past today: the first sale comes from an empty holding.
    bought->SetTransDate(jetdate::today() + 1);
    ASSERT_TRUE(bought->Save());
    EXPECT_EQ(lines(part->ID).first(), QStringLiteral("20|20|100|-100|0|1200"));
    EXPECT_EQ(lines(later->ID).first(), QStringLiteral("20|20|100|-30|-419.7556|400"));
    EXPECT_EQ(held(), QStringLiteral("240|-100|3358.0444"));
    expectCacheMatchesBook();

    for (TStockTrans *t : {part.get(), later.get(), again.get(), bought.get()}) {
        ASSERT_TRUE(t->Delete());
        expectCacheMatchesBook();
    }
    EXPECT_EQ(held(), QStringLiteral("0|0|0"));
}

// A holding that holds nothing but whose lines leave a cost keeps that cost apart from the items, as
// a load finds it: a cost-reducing dividend booked after the last sale, a sale booked before the
// purchase; the cost comes back into the item with the next purchase and goes with its lines.
TEST_F(AcctObjBalanceHoldingTest, ACostLeftOnAHoldingThatHoldsNothingStaysApart)
{
    balances.Refresh(nullptr);
    const auto left = [this] {
        const auto it = balances.LeftCosts().find({Stocks, Share});
        return it == balances.LeftCosts().end() ? QStringLiteral("none") : fmt(units(it->second));
    };
    auto bought = deal(TTT_StockBuy, 300, 3000.03, -10);
    auto sold = deal(TTT_StockSell, 300, 3300, -8);
    EXPECT_EQ(held(), QStringLiteral("0|0|0"));
    EXPECT_EQ(left(), QStringLiteral("none"));

    TStockInterest dividend;
    dividend.SetSecuAcct(Stocks);
    dividend.ObjectID = Share;
    dividend.CashAcct = Capital;
    dividend.SetAmount(units(45.6));
    dividend.ReduceCost = true;
    dividend.SetTransDate(jetdate::today() - 5);
    ASSERT_TRUE(dividend.Save());
    EXPECT_EQ(held(), QStringLiteral("0|0|0"));
    EXPECT_EQ(left(), QStringLiteral("-45.6"));
    expectCacheMatchesBook();

    auto again = deal(TTT_StockBuy, 100, 1000, -3);
    EXPECT_EQ(held(), QStringLiteral("100|100|954.4"));
    EXPECT_EQ(left(), QStringLiteral("none"));
    expectCacheMatchesBook();

    ASSERT_TRUE(again->Delete());
    EXPECT_EQ(left(), QStringLiteral("-45.6"));
    expectCacheMatchesBook();
    ASSERT_TRUE(dividend.Delete());
    EXPECT_EQ(left(), QStringLiteral("none"));
    expectCacheMatchesBook();

    // Sold before it was bought: the sale takes no cost, the purchase's stays on nothing.
    ASSERT_TRUE(bought->Delete());
    EXPECT_EQ(held(), QStringLiteral("-300|-300|0"));
    auto late = deal(TTT_StockBuy, 300, 2999.97, -1);
    EXPECT_EQ(held(), QStringLiteral("0|0|0"));
    EXPECT_EQ(left(), QStringLiteral("2999.97"));
    expectCacheMatchesBook();
    ASSERT_TRUE(sold->Delete());
    EXPECT_EQ(held(), QStringLiteral("300|300|2999.97"));
    EXPECT_EQ(left(), QStringLiteral("none"));
    expectCacheMatchesBook();
}

} // namespace
} // namespace acct_obj_balance_holding_test
