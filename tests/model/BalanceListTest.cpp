#include "ModelBook.h"

#include "BalanceList.h"
#include "StdTransaction.h"

#include <gtest/gtest.h>

namespace balance_list_test {

using namespace modeltest;

namespace {

constexpr int Secu = 11;   // the securities account
constexpr int Cash = 12;   // its money account
constexpr int Share = 500; // the held security
constexpr int Rmb = 1;

Currency units(double value) { return Currency::fromDouble(value); }
TDateTime day(int d) { return jetdate::encodeDate(2024, 3, d); }

// Transactions written the way the dealing kinds write their lines, through the transaction base,
// so that the balance cache follows every save and delete.
class BalanceListTest : public ModelBook
{
protected:
    int save(int kind, TDateTime date, const std::vector<TStatement> &lines)
    {
        TStdTransaction t;
        t.Category.TransType = quint8(kind);
        t.TDate = date;
        for (const TStatement &line : lines)
            t.Statements.Add(line);
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    // Quantity units bought for Money: the holding line carries the cost.
    int buy(TDateTime date, double quantity, double money, bool recalc = true)
    {
        const int id = save(TTT_StockBuy, date,
                            {{Secu, 20, Share, units(quantity), units(money), units(-money), {}},
                             {Cash, 20, Rmb, units(-money), {}, {}, {}}});
        if (recalc) {
            EXPECT_TRUE(TBalanceList::RecalcCost(Secu, id, date, Share));
        }
        return id;
    }
    // Quantity units sold for Proceeds: cost basis, result and counter-line are left to the cost
    // recomputation.
    int sell(TDateTime date, double quantity, double proceeds, bool recalc = true)
    {
        const int id = save(TTT_StockSell, date,
                            {{Secu, 20, Share, units(-quantity), {}, units(proceeds), {}},
                             {Cash, 20, Rmb, units(proceeds), {}, {}, {}},
                             {Cash, 0, Rmb, {}, {}, {}, {}},
                             {-1, 0, Rmb, {}, {}, {}, {}}});
        if (recalc) {
            EXPECT_TRUE(TBalanceList::RecalcCost(Secu, id, date, Share));
        }
        return id;
    }
    // The lines of a transaction as "acct|category|amount|cost".
    QStringList lines(int transID)
    {
        QStringList rows;
        EXPECT_TRUE(q->OpenSQL(QStringLiteral("select * from TBStatement where TransID=%1 order by ID").arg(transID)));
        while (!q->Eof()) {
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(q->FieldByName("AcctID")->AsInteger())
                        .arg(q->FieldByName("CategoryID")->AsInteger())
                        .arg(q->FieldByName("Amount")->AsCurrency().toString(2),
                             q->FieldByName("Cost")->AsCurrency().toString(2));
            q->Next();
        }
        q->Close();
        return rows;
    }
    double lastCost(int acct, int object)
    {
        const TAcctObjBalanceItem *item = cache.FindItem(acct, object);
        return item ? item->LastCost : 0;
    }
    double lastSum(int acct, int object)
    {
        const TAcctObjBalanceItem *item = cache.FindItem(acct, object);
        return item ? item->LastSum : 0;
    }
    double linesSum(const char *column, int acct, int object)
    {
        return value(QStringLiteral("select Sum(%1) as S from TBStatement where AcctID=%2 and TransObjectID=%3")
                         .arg(QLatin1String(column))
                         .arg(acct)
                         .arg(object),
                     QStringLiteral("S"))
            .toDouble();
    }
    // The cache holds what the lines sum up to: the holding's quantity and cost, and the money
    // account's balance.
    void expectCacheMatchesLines()
    {
        EXPECT_NEAR(lastSum(Secu, Share), linesSum("Amount", Secu, Share), 1e-9);
        EXPECT_NEAR(lastCost(Secu, Share), linesSum("Cost", Secu, Share), 1e-9);
        EXPECT_NEAR(lastSum(Cash, Rmb), linesSum("Amount", Cash, Rmb), 1e-9);
    }
};

TEST_F(BalanceListTest, ASaleTakesTheMovingAverageCostAndRecordsItsResult)
{
    buy(day(1), 100, 1000);
    buy(day(2), 100, 1400);
    const int sale = sell(day(3), 50, 700);

    // A quarter of the 2,400 held for 200 units; the result 100 is a gain.
    EXPECT_EQ(lines(sale), (QStringList{QStringLiteral("11|20|-50.00|-600.00"), QStringLiteral("12|20|600.00|0.00"),
                                        QStringLiteral("12|22|100.00|0.00"), QStringLiteral("-1|22|-100.00|0.00")}));
    // The holding's cost after buy, buy, partial sell.
    EXPECT_NEAR(lastCost(Secu, Share), 1800, 1e-9);
    EXPECT_NEAR(lastSum(Secu, Share), 150, 1e-9);
    expectCacheMatchesLines();

    double quantity = 0, cost = 0;
    EXPECT_NEAR(TBalanceList::GetCostBefore(Secu, sale, quantity, cost, day(3), Share), 12, 1e-9);
    EXPECT_NEAR(quantity, 200, 1e-9);
    EXPECT_NEAR(cost, 2400, 1e-9);
    EXPECT_NEAR(TBalanceList::GetCostBefore(Secu, sale + 1, quantity, cost, day(3), Share), 12, 1e-9);
    EXPECT_NEAR(quantity, 150, 1e-9);
    EXPECT_NEAR(cost, 1800, 1e-9);
}

TEST_F(BalanceListTest, ChangingAnEarlierPurchaseRecostsTheLaterSales)
{
    buy(day(1), 100, 1000);
    const int second = buy(day(2), 100, 1400);
    const int sale = sell(day(3), 50, 700);

    // Deleted and recomputed from its point: half of the 1,000 held for 100 units.
    TStdTransaction t;
    ASSERT_TRUE(t.Load(second));
    ASSERT_TRUE(t.Delete());
    ASSERT_TRUE(TBalanceList::RecalcCost(Secu, second, day(2), Share));
    EXPECT_EQ(lines(sale), (QStringList{QStringLiteral("11|20|-50.00|-500.00"), QStringLiteral("12|20|500.00|0.00"),
                                        QStringLiteral("12|22|200.00|0.00"), QStringLiteral("-1|22|-200.00|0.00")}));
    EXPECT_NEAR(lastCost(Secu, Share), 500, 1e-9);
    expectCacheMatchesLines();

    // A purchase recorded afterwards with an earlier date moves the sale's cost again.
    buy(day(2), 100, 1400);
    EXPECT_EQ(lines(sale).first(), QStringLiteral("11|20|-50.00|-600.00"));
    EXPECT_NEAR(lastCost(Secu, Share), 1800, 1e-9);
    expectCacheMatchesLines();
}

TEST_F(BalanceListTest, EveryLaterOutflowFollowsAndOtherTransactionsAreLeftAlone)
{
    buy(day(1), 100, 1000);
    // A move out (one line, no result lines): its cost is taken, the next transaction is untouched.
    const int moveOut = save(TTT_StockOut, day(2), {{Secu, 0, Share, units(-20), {}, {}, {}}});
    const int after = buy(day(3), 20, 300, false);
    const int saleA = sell(day(4), 50, 450, false);
    const int saleB = sell(day(5), 50, 500, false);
    ASSERT_TRUE(TBalanceList::RecalcCost(Secu, moveOut, day(2), Share));

    EXPECT_EQ(lines(moveOut), QStringList{QStringLiteral("11|0|-20.00|-200.00")});
    EXPECT_EQ(lines(after), (QStringList{QStringLiteral("11|20|20.00|300.00"), QStringLiteral("12|20|-300.00|0.00")}));
    // 80 units for 800, then 20 for 300: 100 for 1,100. Half goes at 550: a loss of 100.
    EXPECT_EQ(lines(saleA), (QStringList{QStringLiteral("11|20|-50.00|-550.00"), QStringLiteral("12|20|550.00|0.00"),
                                         QStringLiteral("12|23|-100.00|0.00"), QStringLiteral("-1|23|100.00|0.00")}));
    // The other half costs the remaining 550: a loss of 50 on proceeds of 500.
    EXPECT_EQ(lines(saleB), (QStringList{QStringLiteral("11|20|-50.00|-550.00"), QStringLiteral("12|20|550.00|0.00"),
                                         QStringLiteral("12|23|-50.00|0.00"), QStringLiteral("-1|23|50.00|0.00")}));
    // Nothing is held any more: the pair leaves the cache, as a load leaves it out.
    EXPECT_EQ(cache.FindItem(Secu, Share), nullptr);
    expectCacheMatchesLines();
}

TEST_F(BalanceListTest, TheCacheFollowsTheRewrittenAmounts)
{
    buy(day(1), 100, 1000);
    // The money line does not yet hold the proceeds: the rewrite moves the account's balance.
    const int sale = save(TTT_StockSell, day(2),
                          {{Secu, 20, Share, units(-50), {}, units(700), {}},
                           {Cash, 20, Rmb, units(650), {}, {}, {}},
                           {Cash, 0, Rmb, {}, {}, {}, {}},
                           {-1, 0, Rmb, {}, {}, {}, {}}});
    ASSERT_TRUE(TBalanceList::RecalcCost(Secu, sale, day(2), Share));
    EXPECT_EQ(lines(sale), (QStringList{QStringLiteral("11|20|-50.00|-500.00"), QStringLiteral("12|20|500.00|0.00"),
                                        QStringLiteral("12|22|200.00|0.00"), QStringLiteral("-1|22|-200.00|0.00")}));
    EXPECT_NEAR(lastSum(Cash, Rmb), -300, 1e-9);
    expectCacheMatchesLines();
}

TEST_F(BalanceListTest, ASaleFromAnEmptyHoldingHasNoCost)
{
    // Nothing held before: the whole proceeds are a gain.
    const int fromNothing = sell(day(1), 10, 100);
    EXPECT_EQ(lines(fromNothing),
              (QStringList{QStringLiteral("11|20|-10.00|0.00"), QStringLiteral("12|20|0.00|0.00"),
                           QStringLiteral("12|22|100.00|0.00"), QStringLiteral("-1|22|-100.00|0.00")}));
    expectCacheMatchesLines();
}

TEST_F(BalanceListTest, ASaleAtItsCostHasNoResult)
{
    buy(day(2), 100, 1000);
    const int even = sell(day(3), 40, 400);
    EXPECT_EQ(lines(even), (QStringList{QStringLiteral("11|20|-40.00|-400.00"), QStringLiteral("12|20|400.00|0.00"),
                                        QStringLiteral("12|0|0.00|0.00"), QStringLiteral("-1|0|0.00|0.00")}));
    expectCacheMatchesLines();
}

TEST_F(BalanceListTest, SameDayOrderIsTheTransactionOrder)
{
    buy(day(1), 100, 1000);
    // Recorded first on day 2, so it lies before the purchase of the same day.
    const int sale = sell(day(2), 50, 600);
    const int laterBuy = buy(day(2), 100, 3000);
    EXPECT_EQ(lines(sale).first(), QStringLiteral("11|20|-50.00|-500.00"));

    EXPECT_NEAR(TBalanceList::GetQuantityBefore(Secu, laterBuy, day(2), Share), 50, 1e-9);
    EXPECT_NEAR(TBalanceList::GetQuantityBefore(Secu, sale, day(2), Share), 100, 1e-9);
    EXPECT_NEAR(TBalanceList::GetQuantityBefore(Secu, 0, day(1), Share), 100, 1e-9);  // up to the date
    EXPECT_NEAR(TBalanceList::GetQuantityBefore(Secu, 0, day(2), Share), 150, 1e-9);  // inclusive
    EXPECT_NEAR(TBalanceList::GetQuantityBefore(Secu, 0, 0, Share), 150, 1e-9);       // all dates
    EXPECT_NEAR(TBalanceList::GetQuantityBefore(Secu, 0, day(1) - 1, Share), 0, 1e-9); // nothing yet
    EXPECT_NEAR(TBalanceList::GetQuantityBefore(Cash, 0, 0, Share), 0, 1e-9);
}

TEST_F(BalanceListTest, AnOversoldHoldingHasNoAverageButItsSums)
{
    buy(day(1), 100, 1000);
    const int sale = sell(day(2), 150, 1600);
    EXPECT_EQ(lines(sale).first(), QStringLiteral("11|20|-150.00|-1500.00"));
    double quantity = 0, cost = 0;
    EXPECT_EQ(TBalanceList::GetCostBefore(Secu, sale + 1, quantity, cost, day(2), Share), 0);
    EXPECT_NEAR(quantity, -50, 1e-9);
    EXPECT_NEAR(cost, -500, 1e-9);
    EXPECT_EQ(TBalanceList::GetCostBefore(Secu, 1, quantity, cost, day(1), Share), 0);
    EXPECT_EQ(quantity, 0);
    EXPECT_EQ(cost, 0);
}

TEST_F(BalanceListTest, ARefusedRewriteChangesNeitherTheBookNorTheCache)
{
    buy(day(1), 100, 1000);
    const int sale = sell(day(2), 50, 700, false);
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBStatement"), QStringLiteral("NEW.CategoryID=22"));
    const QString before = dumpTable(conn, QStringLiteral("TBStatement"));
    const double costBefore = lastCost(Secu, Share);
    const double cashBefore = lastSum(Cash, Rmb);

    EXPECT_FALSE(TBalanceList::RecalcCost(Secu, sale, day(2), Share));
    EXPECT_EQ(dumpTable(conn, QStringLiteral("TBStatement")), before);
    EXPECT_EQ(lastCost(Secu, Share), costBefore);
    EXPECT_EQ(lastSum(Cash, Rmb), cashBefore);
    EXPECT_TRUE(logText().contains(QStringLiteral("refused")));

    allowAll();
    EXPECT_TRUE(TBalanceList::RecalcCost(Secu, sale, day(2), Share));
    EXPECT_EQ(lines(sale).first(), QStringLiteral("11|20|-50.00|-500.00"));
    expectCacheMatchesLines();
}

} // namespace
} // namespace balance_list_test
