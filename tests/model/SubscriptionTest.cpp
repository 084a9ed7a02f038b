// Share and fund subscriptions: the lines and balances of each step from order to allotment, refund
// and interest, the reserve lines that some balance queries leave out, re-saving an order, deleting
// a whole chain, and saves that are all or nothing.
#include "HoldingBook.h"

#include "StockTrans.h"
#include "Subscription.h"

#include <gtest/gtest.h>

namespace subscription_test {

using namespace holdingtest;

namespace {

class SubscriptionTest : public HoldingBook
{
protected:
    // A fund order of Amount from the current account 9 for fund 102 held in account 21.
    std::unique_ptr<TFundOrderBuy> fundOrder(double amount, int date = 1)
    {
        auto order = std::make_unique<TFundOrderBuy>();
        order->SecuAcct = Funds;
        order->CashAcct = Bank;
        order->ObjectID = Fund;
        order->Quantity = units(amount);
        order->SetAmount(units(amount));
        order->TDate = day(date);
        return order;
    }
    // The account's money over the recorded lines, leaving the reserve categories 71 and 76 out (as
    // the queries of paid and received money do) or counting every line (as the balance cache does).
    QString money(int acct, bool withReserve)
    {
        const QString filter = withReserve ? QString() : QStringLiteral(" and CategoryID not in (71, 76)");
        return fmt(units(value(QStringLiteral("select sum(Amount) as S from TBStatement where AcctID=%1 and "
                                              "TransObjectID=1")
                                   .arg(acct) +
                                   filter,
                               QStringLiteral("S"))
                             .toDouble()));
    }
    QString reserve(int acct, int category)
    {
        return fmt(units(value(QStringLiteral("select sum(Amount) as S from TBStatement where AcctID=%1 and "
                                              "CategoryID=%2")
                                   .arg(acct)
                                   .arg(category),
                               QStringLiteral("S"))
                             .toDouble()));
    }
    int chainRows(int bid) { return value(QStringLiteral("select count(*) as N from TBTransaction where TransBID=%1").arg(bid), QStringLiteral("N")).toInt(); }
    int idOfKind(int kind)
    {
        return value(QStringLiteral("select ID from TBTransaction where TransType=%1").arg(kind), QStringLiteral("ID"))
            .toInt();
    }
};

// A fund chain: order 10,000; then interest 5, an allotment of 9,805 units for 9,805 and a refund of
// 200 entered together. Every step keeps the cache equal to the book; the reserve ends at 0.
TEST_F(SubscriptionTest, AFundSubscriptionFromOrderToAllotmentAndRefund)
{
    std::unique_ptr<TFundOrderBuy> order = fundOrder(10000);
    ASSERT_TRUE(order->Save());
    ASSERT_GT(order->TransBID, 0);
    EXPECT_EQ(lines(order->ID), (QStringList{"9|76|1|10000|0|0", "9|75|1|-10000|0|0"}));
    EXPECT_EQ(header(order->ID), QStringLiteral("60|21|9|102|1|10000|-10000"));
    EXPECT_EQ(column(order->ID, QStringLiteral("CategoryID")).toInt(), 75);
    EXPECT_EQ(value(QStringLiteral("select SavingRate from TBTransactionB where ID=%1").arg(order->TransBID),
                    QStringLiteral("SavingRate"))
                  .toDouble(),
              0);
    EXPECT_EQ(order->GetAmount(), units(10000)); // the object still holds the money of the order
    // The balance keeps the money; the queries without the reserve show it paid.
    EXPECT_EQ(balance(Bank, Rmb), QStringLiteral("9|1|0|0"));
    EXPECT_EQ(money(Bank, true), QStringLiteral("0"));
    EXPECT_EQ(money(Bank, false), QStringLiteral("-10000"));
    EXPECT_EQ(reserve(Bank, 76), QStringLiteral("10000"));
    expectCacheMatchesBook();

    TFundMarkBuyOperat allot;
    ASSERT_TRUE(allot.Load(order->ID));
    EXPECT_EQ(allot.OrderAmount, units(10000));
    EXPECT_EQ(allot.TransBID, order->TransBID);
    EXPECT_EQ(allot.CashAcct, Bank);
    allot.TDate = day(10);
    allot.AllotObjectID = Fund;
    allot.AllotPrice = units(1);
    allot.AllotQuantity = units(9805);
    allot.AllotAmount = units(9805);
    allot.RefundAmount = units(200);
    allot.InterestAmount = units(5);
    allot.InterestRate = units(0.72);
    ASSERT_TRUE(allot.Save());

    const int allotID = idOfKind(TTT_FundMarkBuy), refundID = idOfKind(TTT_FundOrderReturn),
              interestID = idOfKind(TTT_FundOrderInterest);
    EXPECT_EQ(lines(allotID), (QStringList{"21|20|102|9805|9805|-9805", "9|76|1|-9805|0|0"}));
    EXPECT_EQ(header(allotID), QStringLiteral("62|21|9|102|1|9805|-9805"));
    EXPECT_EQ(column(allotID, QStringLiteral("CategoryID")).toInt(), 77);
    EXPECT_EQ(lines(refundID), (QStringList{"9|78|1|200|0|0", "9|76|1|-200|0|0"}));
    EXPECT_EQ(header(refundID), QStringLiteral("66|21|9|102|1|-200|200"));
    EXPECT_EQ(lines(interestID),
              (QStringList{"9|24|1|5|0|0", "-1|24|0|-5|0|0", "9|76|1|5|0|0", "9|75|1|-5|0|0"}));
    EXPECT_EQ(column(interestID, QStringLiteral("CategoryID")).toInt(), 79);
    EXPECT_EQ(chainRows(order->TransBID), 4);
    EXPECT_EQ(value(QStringLiteral("select SavingRate from TBTransactionB where ID=%1").arg(order->TransBID),
                    QStringLiteral("SavingRate"))
                  .toDouble(),
              0.72);

    EXPECT_EQ(reserve(Bank, 76), QStringLiteral("0"));
    EXPECT_EQ(balance(Bank, Rmb), QStringLiteral("9|1|-9800|0"));
    EXPECT_EQ(money(Bank, false), QStringLiteral("-9800")); // -10000 paid, 200 back, interest 5 in and out
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|9805|9805"));
    expectCacheMatchesBook();

    // Read back from any row of the chain.
    TFundMarkBuyOperat again;
    ASSERT_TRUE(again.Load(refundID));
    EXPECT_EQ(again.RefundAmount, units(200));
    EXPECT_EQ(again.AllotQuantity, units(9805));
    EXPECT_EQ(again.AllotAmount, units(9805));
    EXPECT_EQ(again.AllotPrice, units(1));
    EXPECT_EQ(again.InterestAmount, units(5));
    EXPECT_EQ(again.InterestRate, units(0.72));
    EXPECT_EQ(again.OrderDate, day(1));
    EXPECT_EQ(again.TDate, day(10));

    // Entered again without a refund: the refund step goes, the allotment is updated in place.
    again.RefundAmount = Currency();
    again.AllotQuantity = again.AllotAmount = units(9800);
    again.InterestAmount = Currency();
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(idOfKind(TTT_FundOrderReturn), 0);
    EXPECT_EQ(idOfKind(TTT_FundOrderInterest), 0);
    EXPECT_EQ(idOfKind(TTT_FundMarkBuy), allotID);
    EXPECT_EQ(reserve(Bank, 76), QStringLiteral("200"));
    expectCacheMatchesBook();

    // Only a refund now: the allotment and its units go.
    again.AllotQuantity = again.AllotAmount = Currency();
    again.AllotObjectID = 0;
    again.RefundAmount = units(10000);
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(idOfKind(TTT_FundMarkBuy), 0);
    EXPECT_EQ(reserve(Bank, 76), QStringLiteral("0"));
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|0|0"));
    EXPECT_EQ(balance(Bank, Rmb), QStringLiteral("9|1|0|0"));
    expectCacheMatchesBook();
}

// A share subscription paid from the stock account itself (no cash account): categories 71, 70, 72
// and 73.
TEST_F(SubscriptionTest, AShareSubscriptionOnTheStockAccount)
{
    TStockOrderBuy order;
    order.SecuAcct = Stocks;
    order.ObjectID = Share;
    order.Quantity = units(1000);
    order.SetAmount(units(5000));
    order.TDate = day(1);
    ASSERT_TRUE(order.Save());
    EXPECT_EQ(lines(order.ID), (QStringList{"20|71|1|5000|0|0", "20|70|1|-5000|0|0"}));
    EXPECT_EQ(column(order.ID, QStringLiteral("CategoryID")).toInt(), 70);

    TStockMarkBuyOperat allot;
    ASSERT_TRUE(allot.Load(order.ID));
    allot.AllotObjectID = Share;
    allot.AllotQuantity = units(100);
    allot.AllotPrice = units(5);
    allot.AllotAmount = units(500);
    allot.RefundAmount = units(4500);
    allot.TDate = day(5);
    ASSERT_TRUE(allot.Save());
    EXPECT_EQ(lines(idOfKind(TTT_StockMarkBuy)), (QStringList{"20|20|100|100|500|-500", "20|71|1|-500|0|0"}));
    EXPECT_EQ(column(idOfKind(TTT_StockMarkBuy), QStringLiteral("CategoryID")).toInt(), 72);
    EXPECT_EQ(lines(idOfKind(TTT_StockOrderReturn)), (QStringList{"20|73|1|4500|0|0", "20|71|1|-4500|0|0"}));
    EXPECT_EQ(reserve(Stocks, 71), QStringLiteral("0"));
    EXPECT_EQ(balance(Stocks, Rmb), QStringLiteral("20|1|-500|0"));
    EXPECT_EQ(balance(Stocks, Share), QStringLiteral("20|100|100|500"));
    expectCacheMatchesBook();
}

// Re-saving a stored order updates it in place: the chain row and the steps recorded on it stay, and
// a loaded order saved unchanged writes the same lines.
TEST_F(SubscriptionTest, ReSavingAnOrderKeepsItsChain)
{
    std::unique_ptr<TFundOrderBuy> order = fundOrder(10000);
    ASSERT_TRUE(order->Save());
    TFundMarkBuyOperat allot;
    ASSERT_TRUE(allot.Load(order->ID));
    allot.AllotObjectID = Fund;
    allot.AllotQuantity = allot.AllotAmount = units(10000);
    ASSERT_TRUE(allot.Save());

    std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByID(order->ID, TransTableRecorded);
    auto *reloaded = dynamic_cast<TFundOrderBuy *>(loaded.get());
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->GetAmount(), units(10000));
    ASSERT_TRUE(reloaded->Save());
    EXPECT_EQ(reloaded->ID, order->ID);
    EXPECT_EQ(lines(order->ID), (QStringList{"9|76|1|10000|0|0", "9|75|1|-10000|0|0"}));
    EXPECT_EQ(chainRows(order->TransBID), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) as N from TBTransactionB"), QStringLiteral("N")).toInt(), 1);

    reloaded->SetAmount(units(12000));
    reloaded->TDate = day(2);
    ASSERT_TRUE(reloaded->Save());
    EXPECT_EQ(lines(order->ID), (QStringList{"9|76|1|12000|0|0", "9|75|1|-12000|0|0"}));
    EXPECT_EQ(chainRows(order->TransBID), 2);
    expectCacheMatchesBook();
}

// A step loaded by ID through the factory deletes its whole chain, the chain's row and the holding
// the allotment filled; a sale of the allotted units is recomputed; other transactions stay.
TEST_F(SubscriptionTest, DeletingAStepThroughTheFactoryDeletesTheChain)
{
    std::unique_ptr<TFundOrderBuy> order = fundOrder(10000);
    ASSERT_TRUE(order->Save());
    std::unique_ptr<TFundOrderBuy> other = fundOrder(300, 3);
    ASSERT_TRUE(other->Save());
    TFundMarkBuyOperat allot;
    ASSERT_TRUE(allot.Load(order->ID));
    allot.AllotObjectID = Fund;
    allot.AllotQuantity = allot.AllotAmount = units(9800);
    allot.RefundAmount = units(200);
    allot.TDate = day(5);
    ASSERT_TRUE(allot.Save());
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|9800|9800"));
    // Half of the allotted units sold: the sale takes its cost from the allotment.
    std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(TTT_FundSell, TransTableRecorded);
    auto *sale = dynamic_cast<TStockTrans *>(made.get());
    ASSERT_TRUE(sale);
    sale->SetSecuAcct(Funds);
    sale->ObjectID = Fund;
    sale->CashAcct = Bank;
    sale->SetQuantity(units(4900));
    sale->SetAmount(units(5000));
    sale->TDate = day(8);
    ASSERT_TRUE(sale->Save());
    EXPECT_EQ(lines(sale->ID).value(0), QStringLiteral("21|20|102|-4900|-4900|5000"));

    const int refundID = idOfKind(TTT_FundOrderReturn);
    std::unique_ptr<TStdTransaction> step = TStdTransaction::LoadByID(refundID, TransTableRecorded);
    ASSERT_TRUE(dynamic_cast<TStdOrderyMarkBuy *>(step.get()));
    EXPECT_EQ(step->Category.TransType, TTT_FundOrderReturn);
    ASSERT_TRUE(step->Delete());

    EXPECT_EQ(chainRows(order->TransBID), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as N from TBTransactionB where ID=%1").arg(order->TransBID),
                    QStringLiteral("N"))
                  .toInt(),
              0);
    EXPECT_EQ(chainRows(other->TransBID), 1); // another chain stays
    // The sale stays and has no cost to take any more.
    EXPECT_EQ(lines(sale->ID).value(0), QStringLiteral("21|20|102|-4900|0|5000"));
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|-4900|0"));
    expectCacheMatchesBook();
}

// A chain deletion that the book refuses at its last statement leaves the chain and the cache.
TEST_F(SubscriptionTest, ARefusedChainDeletionChangesNothing)
{
    std::unique_ptr<TFundOrderBuy> order = fundOrder(10000);
    ASSERT_TRUE(order->Save());
    TFundMarkBuyOperat allot;
    ASSERT_TRUE(allot.Load(order->ID));
    allot.AllotObjectID = Fund;
    allot.AllotQuantity = allot.AllotAmount = units(10000);
    ASSERT_TRUE(allot.Save());
    const QString before = bookState();
    refuseAll(QStringLiteral("DELETE"), QStringLiteral("TBTransactionB"));
    EXPECT_FALSE(order->Delete());
    EXPECT_EQ(bookState(), before);
    EXPECT_EQ(chainRows(order->TransBID), 2);
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|10000|10000"));
    expectCacheMatchesBook();
    allowAll();
    ASSERT_TRUE(order->Delete());
    EXPECT_EQ(chainRows(order->TransBID), 0);
    expectCacheMatchesBook();
}

TEST_F(SubscriptionTest, TheFactoryMakesTheStepClasses)
{
    EXPECT_TRUE(dynamic_cast<TFundOrderBuy *>(TStdTransaction::CreateByTransType(60, TransTableRecorded).get()));
    EXPECT_TRUE(dynamic_cast<TStockOrderBuy *>(TStdTransaction::CreateByTransType(61, TransTablePlanned).get()));
    for (int kind : {62, 63, 66, 67, 68}) {
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(kind, TransTableRecorded);
        ASSERT_TRUE(dynamic_cast<TStdOrderyMarkBuy *>(made.get())) << kind;
        EXPECT_EQ(made->Category.TransType, kind);
    }
}

// Without an object and a cash account a step refuses; a composite refuses without a chain.
TEST_F(SubscriptionTest, MissingAccountAndObjectIsRefused)
{
    const QString before = bookState();
    TFundOrderBuy order;
    order.SetAmount(units(100));
    EXPECT_FALSE(order.Save());
    TStockOrderReturn refund;
    refund.Amount = units(5);
    EXPECT_FALSE(refund.Save());
    EXPECT_EQ(logText().count(QStringLiteral("账户、证券信息不足")), 2);
    TStockMarkBuyOperat orphan;
    orphan.CashAcct = Bank;
    orphan.RefundAmount = units(5);
    EXPECT_FALSE(orphan.Save());
    EXPECT_EQ(bookState(), before);
    EXPECT_EQ(value(QStringLiteral("select count(*) as N from TBTransactionB"), QStringLiteral("N")).toInt(), 0);
}

// A part that the book refuses undoes the whole save: the order's chain row, or the composite's
// refund when its allotment fails.
TEST_F(SubscriptionTest, SavesAreAllOrNothing)
{
    refuseAll(QStringLiteral("INSERT"), QStringLiteral("TBStatement"));
    std::unique_ptr<TFundOrderBuy> failing = fundOrder(100);
    EXPECT_FALSE(failing->Save());
    EXPECT_EQ(failing->ID, 0);
    EXPECT_EQ(failing->TransBID, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as N from TBTransactionB"), QStringLiteral("N")).toInt(), 0);
    allowAll();

    std::unique_ptr<TFundOrderBuy> order = fundOrder(10000);
    ASSERT_TRUE(order->Save());
    const QString before = bookState();
    native(QStringLiteral("CREATE TEMP TRIGGER allot_refused BEFORE INSERT ON TBTransaction WHEN NEW.TransType=62 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    TFundMarkBuyOperat allot;
    ASSERT_TRUE(allot.Load(order->ID));
    allot.AllotObjectID = Fund;
    allot.AllotQuantity = allot.AllotAmount = units(9800);
    allot.RefundAmount = units(200);
    allot.InterestAmount = units(5);
    EXPECT_FALSE(allot.Save());
    EXPECT_EQ(bookState(), before);
    expectCacheMatchesBook();
    native(QStringLiteral("DROP TRIGGER temp.allot_refused"));
    // The same object saves once the book takes it.
    ASSERT_TRUE(allot.Save());
    EXPECT_EQ(chainRows(order->TransBID), 4);
    expectCacheMatchesBook();
}

// Amounts with cents: the reserve of the chain ends at exactly 0 and every figure reads back as
// entered; price, fee and interest rate keep their four places.
TEST_F(SubscriptionTest, CentsOfAFundChainAddUpExactly)
{
    std::unique_ptr<TFundOrderBuy> order = fundOrder(10000.01);
    ASSERT_TRUE(order->Save());
    EXPECT_EQ(lines(order->ID), (QStringList{"9|76|1|10000.01|0|0", "9|75|1|-10000.01|0|0"}));
    TFundMarkBuyOperat allot;
    ASSERT_TRUE(allot.Load(order->ID));
    allot.TDate = day(10);
    allot.AllotObjectID = Fund;
    allot.AllotPrice = units(1.0123);
    allot.AllotQuantity = units(9681.47);
    allot.AllotFee = units(0.07);
    allot.AllotAmount = units(9800.55);
    allot.RefundAmount = units(199.83);
    allot.InterestAmount = units(0.37);
    allot.InterestRate = units(0.0072);
    ASSERT_TRUE(allot.Save());
    EXPECT_EQ(reserve(Bank, 76), QStringLiteral("0")); // 10000.01 + 0.37 - 9800.55 - 199.83
    EXPECT_EQ(money(Bank, false), QStringLiteral("-9800.18"));
    EXPECT_EQ(balance(Bank, Rmb), QStringLiteral("9|1|-9800.18|0"));
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|9681.47|9800.55"));

    TFundMarkBuyOperat again;
    ASSERT_TRUE(again.Load(idOfKind(TTT_FundOrderInterest)));
    EXPECT_EQ(fmt(again.OrderAmount), QStringLiteral("10000.01"));
    EXPECT_EQ(fmt(again.AllotPrice), QStringLiteral("1.0123"));
    EXPECT_EQ(fmt(again.AllotFee), QStringLiteral("0.07"));
    EXPECT_EQ(fmt(again.RefundAmount), QStringLiteral("199.83"));
    EXPECT_EQ(fmt(again.InterestAmount), QStringLiteral("0.37"));
    EXPECT_EQ(fmt(again.InterestRate), QStringLiteral("0.0072"));
    // Saved again unchanged: the same four rows, the reserve still 0.
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(chainRows(order->TransBID), 4);
    EXPECT_EQ(reserve(Bank, 76), QStringLiteral("0"));
    expectCacheMatchesBook();
}

// A planned share chain writes and deletes the planned lines and never moves the balance cache.
TEST_F(SubscriptionTest, APlannedChainLeavesTheBalancesAlone)
{
    TStockOrderBuy order(TransTablePlanned);
    order.SecuAcct = Stocks;
    order.ObjectID = Share;
    order.SetAmount(units(33.33));
    order.TDate = day(3);
    ASSERT_TRUE(order.Save());
    EXPECT_EQ(lines(order.ID, QStringLiteral("TBPlanStatement")),
              (QStringList{"20|71|1|33.33|0|0", "20|70|1|-33.33|0|0"}));

    TStockMarkBuyOperat refund(TransTablePlanned);
    ASSERT_TRUE(refund.Load(order.ID));
    EXPECT_EQ(refund.OrderAmount, units(33.33));
    refund.RefundAmount = units(33.33);
    ASSERT_TRUE(refund.Save());
    EXPECT_EQ(idOfKind(TTT_StockOrderReturn), 0) << "not on the recorded tables";
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement where CategoryID=73")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 0);
    expectCacheMatchesBook();

    ASSERT_TRUE(refund.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 0);
    expectCacheMatchesBook();
}

} // namespace
} // namespace subscription_test
