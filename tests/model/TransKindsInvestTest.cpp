// The dealing kinds of securities, bonds, funds and gold: the lines each kind writes, the holdings
// and balances after it, the moving-average cost of a holding with fees, refusals, and saves that
// are all or nothing with their cost recomputation.
#include "DealMakers.h"
#include "HoldingBook.h"

#include "BondCalc.h"
#include "FundSplit.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "WarrantTrans.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

namespace trans_kinds_invest_test {

using namespace holdingtest;

namespace {

// 1000 shares bought for 10,050 on day 1 through the stock account, paid from its capital account.
const Deal Bought{TTT_StockBuy, Stocks, Share, 1000, 10050, 1};

// One row of the table behind KindTest. The deals in before set up the book, make builds the deal
// under test, and the remaining fields are the texts and numbers that deal must leave behind. The
// texts are compared whole, so a changed number, sign, field order or line order fails the row.
struct KindCase
{
    // Also becomes the suffix of the generated test's name, so it must be unique in the table and
    // hold only characters that GoogleTest accepts there: no blanks, dashes or dots.
    const char *name;
    std::vector<Maker> before; // saved first, in order
    // A callable, not a finished transaction: the test calls it when it is ready, so a row holds
    // no object tied to a book while the table is being built.
    Maker make;
    QStringList lines;    // "acct|category|object|amount|cost|esum", after the cost recomputation
    QString header;       // "kind|acct1|acct2|object1|object2|sum1|sum2"
    // The account and object at the front also tell listedBalances what to query. A row can
    // therefore list a balance that must stay at zero, as "7|1|0|0" does when new shares are paid
    // from the bank account and the capital account has to remain untouched.
    QStringList balances; // "acct|object|quantity|cost" of the cache afterwards
    // Compared as doubles, not as text. The default lets rows without extra columns leave the
    // member out.
    std::vector<std::pair<QString, double>> columns = {}; // further header columns
};

// Builds the table of cases. A plain sale shows how the numbers hang together: 400 of 1000 shares
// costing 10,050 take out 10,050 x 400 / 1000 = 4,020. The 4,800 received is split on the capital
// account into that cost and a gain of 780, account -1 carries -780 against the gain, and the
// money balance ends at -10,050 + 4,800 = -5,250.
std::vector<KindCase> kindCases()
{
    // Serves both as the deal under test in StockBuy and as the opening purchase of other rows. A
    // change to its quantity or amount shifts the average cost, and with it the expected texts of
    // those rows.
    const Maker bought = deal(Bought);
    // Bought at exactly 1 per unit, so the cost taken out equals the quantity. Cashing 500 ahead
    // for 490 leaves a loss of 10, booked under category 23 where a gain uses 22; maturing at cost
    // gives a result of 0, which still writes its two lines, with category 0.
    const Maker bondBought = deal({TTT_NMarketBondBuy, Bonds, TreasuryBond, 1000, 1000, 1});
    // Names no separate money account, so the money lines fall on the fund account 21 itself.
    // Selling half of the 2000 units takes 1,015 of the 2,030 cost, leaves a gain of 85 from
    // 1,100, and moves the money from -2,030 to -930.
    const Maker fundBought = deal({TTT_FundBuy, Funds, Fund, 2000, 2030, 1});
    // Units moved in with a cost but no money line. Moving 250 of the 1000 out again takes 1,020 /
    // 4 = 255. The split row starts from the same holding: it adds 200 units at cost 0, so 1200
    // units still cost 1,020.
    const Maker fundMovedIn = move(TTT_FundIn, Funds, Fund, 1000, 1020, 1);
    // In the warrant rows the warrants' own cost passes into the result. Paying for the underlying
    // costs 1000 x 5 + 10 = 5,010 in money plus 500 for the warrants, so the shares enter at
    // 5,510. On delivery 60 x 12 - 2 = 718 comes in; 600 of share cost and 50 of warrant cost make
    // the 650 line, the remaining 68 is the gain, and the balance ends at -600 + 718 = 118.
    return {
        {"StockIn", {}, move(TTT_StockIn, Stocks, Share, 500, 6000, 1),
         {"20|0|100|500|6000|0"}, "11|20|0|100|0|500|0", {"20|100|500|6000"}},
        {"StockOut", {bought}, move(TTT_StockOut, Stocks, Share, 200, 999, 2),
         {"20|0|100|-200|-2010|0"}, "12|20|0|100|0|-200|0", {"20|100|800|8040"}},
        {"StockBuy", {}, bought,
         {"20|20|100|1000|10050|-10050", "7|20|1|-10050|0|0"}, "13|20|7|100|1|1000|-10050",
         {"20|100|1000|10050", "7|1|-10050|0"}},
        {"StockSell", {bought}, deal({TTT_StockSell, Stocks, Share, 400, 4800, 2}),
         {"20|20|100|-400|-4020|4800", "7|20|1|4020|0|0", "7|22|1|780|0|0", "-1|22|1|-780|0|0"},
         "14|20|7|100|1|-400|4800", {"20|100|600|6030", "7|1|-5250|0"}},
        {"StockDivid", {bought}, deal({TTT_StockDivid, Stocks, Share, 100, 0, 2}),
         {"20|0|100|100|0|0", "-1|0|100|-100|0|0"}, "15|20|7|100|100|100|0", {"20|100|1100|10050"}},
        {"StockQuota", {}, deal({TTT_StockQuota, Stocks, Share, 300, 2400, 1}),
         {"20|20|100|300|2400|-2400", "7|20|1|-2400|0|0"}, "16|20|7|100|1|300|-2400",
         {"20|100|300|2400", "7|1|-2400|0"}},
        {"StockBuyNewFromAnotherAccount", {}, deal({TTT_StockBuyNew, Stocks, Share, 500, 3000, 1, Bank}),
         {"20|20|100|500|3000|-3000", "9|20|1|-3000|0|0"}, "17|20|9|100|1|500|-3000",
         {"20|100|500|3000", "9|1|-3000|0", "7|1|0|0"}},
        {"StockInterest", {bought}, deal({TTT_StockInterest, Stocks, Share, 0, 30, 2}),
         {"20|24|100|0|0|30", "7|24|1|30|0|0", "-1|24|1|-30|0|0"}, "18|20|7|100|1|0|30",
         {"20|100|1000|10050", "7|1|-10020|0"}},
        {"StockInterestReducingCost", {bought}, deal({TTT_StockInterest, Stocks, Share, 0, 30, 2, 0, true}),
         {"20|24|100|0|-30|30", "7|0|1|30|0|0"}, "18|20|7|100|1|0|30", {"20|100|1000|10020", "7|1|-10020|0"}},
        {"StockBondMatureAtALoss", {deal({TTT_StockBuy, Stocks, ListedBond, 100, 10100, 1})},
         deal({TTT_StockBondMature, Stocks, ListedBond, 100, 10000, 2}),
         {"20|20|101|-100|-10100|10000", "7|20|1|10100|0|0", "7|23|1|-100|0|0", "-1|23|1|100|0|0"},
         "19|20|7|101|1|-100|10000", {"20|101|0|0", "7|1|-100|0"}},
        {"NMarketBondIn", {}, move(TTT_NMarketBondIn, Bonds, TreasuryBond, 5000, 5000, 1),
         {"22|0|103|5000|5000|0"}, "20|22|0|103|0|5000|0", {"22|103|5000|5000"}},
        {"NMarketBondOut", {move(TTT_NMarketBondIn, Bonds, TreasuryBond, 5000, 5000, 1)},
         move(TTT_NMarketBondOut, Bonds, TreasuryBond, 2000, 0, 2),
         {"22|0|103|-2000|-2000|0"}, "21|22|0|103|0|-2000|0", {"22|103|3000|3000"}},
        {"NMarketBondBuy", {}, bondBought,
         {"22|20|103|1000|1000|-1000", "7|20|1|-1000|0|0"}, "22|22|7|103|1|1000|-1000",
         {"22|103|1000|1000", "7|1|-1000|0"}},
        {"NMarketBondSell", {bondBought}, deal({TTT_NMarketBondSell, Bonds, TreasuryBond, 400, 420, 2}),
         {"22|20|103|-400|-400|420", "7|20|1|400|0|0", "7|22|1|20|0|0", "-1|22|1|-20|0|0"},
         "23|22|7|103|1|-400|420", {"22|103|600|600", "7|1|-580|0"}},
        {"NMarketBondMatureAtCost", {bondBought}, deal({TTT_NMarketBondMature, Bonds, TreasuryBond, 1000, 1000, 2}),
         {"22|20|103|-1000|-1000|1000", "7|20|1|1000|0|0", "7|0|1|0|0|0", "-1|0|1|0|0|0"},
         "24|22|7|103|1|-1000|1000", {"22|103|0|0", "7|1|0|0"}},
        {"NMarketBondCashAhead", {bondBought}, deal({TTT_NMarketBondCashAhead, Bonds, TreasuryBond, 500, 490, 2}),
         {"22|20|103|-500|-500|490", "7|20|1|500|0|0", "7|23|1|-10|0|0", "-1|23|1|10|0|0"},
         "25|22|7|103|1|-500|490", {"22|103|500|500", "7|1|-510|0"}},
        {"NMarketBondInterest", {bondBought}, deal({TTT_NMarketInterest, Bonds, TreasuryBond, 0, 35, 2}),
         {"22|24|103|0|0|35", "7|24|1|35|0|0", "-1|24|1|-35|0|0"}, "26|22|7|103|1|0|35",
         {"22|103|1000|1000", "7|1|-965|0"}},
        {"FundIn", {}, fundMovedIn, {"21|0|102|1000|1020|0"}, "27|21|0|102|0|1000|0", {"21|102|1000|1020"}},
        {"FundOut", {fundMovedIn}, move(TTT_FundOut, Funds, Fund, 250, 0, 2),
         {"21|0|102|-250|-255|0"}, "28|21|0|102|0|-250|0", {"21|102|750|765"}},
        {"FundBuyWithoutCapitalAccount", {}, fundBought,
         {"21|20|102|2000|2030|-2030", "21|20|1|-2030|0|0"}, "29|21|21|102|1|2000|-2030",
         {"21|102|2000|2030", "21|1|-2030|0"}},
        {"FundSell", {fundBought}, deal({TTT_FundSell, Funds, Fund, 1000, 1100, 2}),
         {"21|20|102|-1000|-1015|1100", "21|20|1|1015|0|0", "21|22|1|85|0|0", "-1|22|1|-85|0|0"},
         "30|21|21|102|1|-1000|1100", {"21|102|1000|1015", "21|1|-930|0"}},
        {"FundInterestIntoABankAccount", {fundBought}, deal({TTT_FundInterest, Funds, Fund, 0, 50, 2, Bank}),
         {"21|24|102|0|0|50", "9|24|1|50|0|0", "-1|24|1|-50|0|0"}, "31|21|9|102|1|0|50",
         {"21|102|2000|2030", "9|1|50|0"}},
        {"FundReInvestAsIncome", {fundBought}, deal({TTT_FundReInvest, Funds, Fund, 100, 105, 2}),
         {"21|20|102|100|105|-105", "21|20|1|-105|0|0", "21|24|1|105|0|0", "-1|24|1|-105|0|0"},
         "32|21|21|102|1|100|-105", {"21|102|2100|2135", "21|1|-2030|0"}},
        {"FundReInvestReducingCost", {fundBought}, deal({TTT_FundReInvest, Funds, Fund, 100, 105, 2, 0, true}),
         {"21|0|102|100|0|0", "-1|0|102|-100|0|0"}, "32|21|21|102|102|100|-105", {"21|102|2100|2030"}},
        {"GoldIn", {}, move(TTT_GoldIn, GoldAcct, 0, 100, 40000, 1),
         {"23|0|10|100|40000|0"}, "53|23|0|10|0|100|0", {"23|10|100|40000"}},
        {"GoldOut", {move(TTT_GoldIn, GoldAcct, 0, 100, 40000, 1)}, move(TTT_GoldOut, GoldAcct, 0, 30, 0, 2),
         {"23|0|10|-30|-12000|0"}, "54|23|0|10|0|-30|0", {"23|10|70|28000"}},
        {"GoldBuy", {}, deal({TTT_GoldBuy, GoldAcct, 0, 50, 20000, 1}),
         {"23|20|10|50|20000|-20000", "7|20|1|-20000|0|0"}, "55|23|7|10|1|50|-20000",
         {"23|10|50|20000", "7|1|-20000|0"}},
        {"GoldSell", {deal({TTT_GoldBuy, GoldAcct, 0, 50, 20000, 1})}, deal({TTT_GoldSell, GoldAcct, 0, 20, 9000, 2}),
         {"23|20|10|-20|-8000|9000", "7|20|1|8000|0|0", "7|22|1|1000|0|0", "-1|22|1|-1000|0|0"},
         "56|23|7|10|1|-20|9000", {"23|10|30|12000", "7|1|-11000|0"}},
        // 1000 warrants held at 0.5 pay 5 per unit of the underlying, ratio 1, fee 10.
        {"ExertionRightPayingForTheUnderlying", {move(TTT_StockIn, Stocks, PutWarrant, 1000, 500, 1)},
         exercise(PutWarrant, 1000, 5, 1, 10, 2, 0.5, 0, 0, 0, 2),
         {"20|20|100|1000|5510|-5010", "20|20|104|-1000|-500|0", "20|80|1|-5010|0|0"}, "64|20|20|100|1|1000|-5010",
         {"20|100|1000|5510", "20|104|0|0", "20|1|-5010|0"},
         {{"Price", 5}, {"TotalFee", 10}, {"Commission", 1}, {"ChargeMode", PutWarrant}, {"FiscalFee", 0.5}}},
        // 100 warrants with ratio 1 when only 60 units of the underlying (cost 10 each) are held:
        // 60 are delivered at 12, fee 2; the gain is 60 x (12 - 10) - 100 x 0.5 - 2 = 68.
        {"ExertionRightDeliveringWhatIsHeld",
         {deal({TTT_StockBuy, Stocks, Share, 60, 600, 1}), move(TTT_StockIn, Stocks, CallWarrant, 100, 50, 1)},
         exercise(CallWarrant, 100, 12, 1, 2, 1, 0.5, 10, 60, Capital, 2),
         {"7|80|1|650|0|0", "20|20|105|-100|-50|0", "20|20|100|-60|-600|718", "7|22|1|68|0|0", "-1|22|1|-68|0|0"},
         "64|20|7|100|1|-100|718", {"20|100|0|0", "20|105|0|0", "7|1|118|0"},
         {{"TransFee", 10}, {"TackFee", 60}, {"FiscalFee", 0.5}, {"ChargeMode", CallWarrant}}},
        // The warrants' cost leaves the account; the loss line on the account counts 0 in its balance.
        {"QuitExerRight", {move(TTT_StockIn, Stocks, CallWarrant, 100, 50, 1)}, giveUp(CallWarrant, 100, 0.5, 2),
         {"20|23|1|50|0|0", "20|20|105|-100|-50|0", "-1|23|1|-50|0|0"}, "65|20|20|105|1|-100|0",
         {"20|105|0|0", "20|1|0|0"}, {{"FiscalFee", 0.5}}},
        {"FundSplit", {fundMovedIn}, split(Funds, Fund, 1000, 1200, 1.2, 2),
         {"21|20|102|200|0|0"}, "69|21|0|102|0|200|0", {"21|102|1200|1020"}, {{"FiscalFee", 1200000}}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindCase. Without it a failing case would be printed as a dump of the struct's bytes instead of
// its name.
void PrintTo(const KindCase &c, std::ostream *os) { *os << c.name; }

// Takes the parameter through WithParamInterface because the fixture base is HoldingBook, which
// the TEST_F tests further down use as well.
class KindTest : public HoldingBook, public ::testing::WithParamInterface<KindCase>
{
protected:
    // Reads the current balance for the account and object pairs named in the row's expected
    // texts. The test also calls it before the deal and after its deletion, so those two snapshots
    // cover the same pairs and can be compared directly.
    QStringList listedBalances()
    {
        QStringList texts;
        for (const QString &expected : GetParam().balances) {
            const QStringList parts = expected.split(QLatin1Char('|'));
            // Only the first two fields feed the query. From "20|100|600|6030" it asks for account
            // 20 and object 100; the expected 600 and 6030 never reach the result, so the
            // comparison stays a real one.
            texts << balance(parts[0].toInt(), parts[1].toInt());
        }
        return texts;
    }
    // The whole expectation of a row for one stored transaction. It runs after the first save and
    // again after a loaded copy is saved, which holds the second save to the same lines, header,
    // columns and balances as the first.
    void expectStored(int id)
    {
        const KindCase &c = GetParam();
        EXPECT_EQ(lines(id), c.lines);
        EXPECT_EQ(header(id), c.header);
        for (const auto &[name, expected] : c.columns)
            EXPECT_DOUBLE_EQ(column(id, name).toDouble(), expected) << name.toStdString();
        EXPECT_EQ(listedBalances(), c.balances);
        // The listed pairs cover only what the row names; this further check compares the cache
        // with the book itself.
        expectCacheMatchesBook();
    }
};

// Each kind writes the lines its rules give, the holding and the money follow, a loaded copy saves
// back to the same lines, and deleting it leaves the holding as it was before.
TEST_P(KindTest, WritesItsLinesAndKeepsTheHoldings)
{
    const KindCase &c = GetParam();
    // Every earlier deal must be stored before the next is made. A failed one ends the test here,
    // since the expected costs and balances assume that all of them are in the book.
    for (const Maker &before : c.before) {
        std::unique_ptr<TStdTransaction> t = before();
        ASSERT_TRUE(t && t->Save());
    }
    // Taken after the preparatory deals and before the tested one, because this is the state that
    // the deletion at the end has to restore.
    const QStringList balancesBefore = listedBalances();
    // Lets the later count tell an update from an insert: after the deal and the second save there
    // must be exactly one transaction more than now.
    const int transactionsBefore = count(QStringLiteral("from TBTransaction"));

    std::unique_ptr<TStdTransaction> t = c.make();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->Save());
    // Kept in a local so that the checks after the deletion ask for the stored number and do not
    // depend on what an object then holds in its ID.
    const int id = t->ID;
    ASSERT_GT(id, 0);
    expectStored(id);

    std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByID(id, TransTableRecorded);
    ASSERT_TRUE(loaded);
    // Compares the dynamic types, as both pointers are to the base class. A kind loaded as a
    // different class would fail here even if its lines happened to match.
    EXPECT_EQ(typeid(*loaded), typeid(*t));
    ASSERT_TRUE(loaded->Save());
    // Saving a loaded transaction has to replace what is stored under its number. A new ID, or a
    // second header row in the count below, would mean the deal had been booked twice.
    EXPECT_EQ(loaded->ID, id);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), transactionsBefore + 1);
    expectStored(id);

    // Deletes through the loaded copy, so what is removed is found from the stored transaction and
    // not from the object that first wrote it.
    ASSERT_TRUE(loaded->Delete());
    EXPECT_TRUE(lines(id).isEmpty());
    EXPECT_TRUE(header(id).isEmpty());
    EXPECT_EQ(listedBalances(), balancesBefore);
    expectCacheMatchesBook();
}

// The last argument names each instance after its row, for example
// EveryKind/KindTest.WritesItsLinesAndKeepsTheHoldings/StockIn, so a single kind can be picked
// with a test filter.
INSTANTIATE_TEST_SUITE_P(EveryKind, KindTest, ::testing::ValuesIn(kindCases()),
                         [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------------

class HoldingTest : public HoldingBook
{
protected:
    void SetUp() override
    {
        // The base class has to open the book first; the fee updates and the calculator below both
        // work on it.
        HoldingBook::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // statements below would run on a book that was not set up.
        if (HasFatalFailure())
            return;
        // Shanghai A shares: commission 0.3 % (at least 5), stamp duty 0.1 %, transfer fee 1 per
        // 1000 units (at least 1). Shanghai bonds: commission 0.02 % (at least 1), nothing else.
        native(QStringLiteral("UPDATE lslink.TbTransFee SET YJFL=0.003,YHSL=0.001,JSFL=0,JYGF=0,ZDYJ=5,GHF=1,FJF=0,"
                              "JSFSX=0 WHERE Type=1"));
        native(QStringLiteral("UPDATE lslink.TbTransFee SET YJFL=0.0002,YHSL=0,JSFL=0,JYGF=0,ZDYJ=1,GHF=0,FJF=0,"
                              "JSFSX=0 WHERE Type=4"));
        // Created only after the fee rows are written, so whenever it reads the schedule it finds
        // the rates these tests calculate with.
        calc = std::make_unique<TBondCalc>(); // on the book's connection
    }
    void TearDown() override
    {
        // Goes before the base class takes the book down, because the calculator uses the book's
        // connection. GoogleTest calls TearDown even after a fatal failure in SetUp, when the
        // pointer may still be null; reset accepts that.
        calc.reset();
        HoldingBook::TearDown();
    }

    // A stock deal of Quantity at Price with the fees the schedule gives.
    int trade(int kind, double quantity, double price, int date)
    {
        // CalcTradeAmount takes the quantity by reference and can rewrite it, so it gets the copy
        // q and the deal below is built from the caller's own figure.
        double q = quantity, amount = 0, fee = 0, commission = 0;
        // Fills in the amount with the fees already included. For 1000 shares bought at 10 the fee
        // is 30 commission + 10 stamp duty + 1 transfer fee = 41 and the amount 10,041; for a sale
        // the fee is taken off instead.
        TStockTrans::CalcTradeAmount(kind, q, price, Share, calc.get(), amount, fee, commission, Stocks);
        std::unique_ptr<TStockTrans> t = makeDeal({kind, Stocks, Share, quantity, amount, date});
        t->Price = price;
        t->TotalFee = units(fee);
        t->Commission = units(commission);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns int. On failure the test goes on with whatever ID the object
        // holds.
        EXPECT_TRUE(t->Save());
        return t->ID;
    }

    // Null until SetUp has finished. Tests pass it on as a raw pointer and the fixture keeps
    // ownership.
    std::unique_ptr<TBondCalc> calc;
};

// Bought 1000 at 10.00 (fees 41) and 1000 at 12.00 (fees 49), then 500 sold at 13.00 (fees 27): the
// sale takes a quarter of the 22,090 held, 5,522.50, and realises 6,473 - 5,522.50 = 950.50.
TEST_F(HoldingTest, ASecurityBoughtTwiceAndSoldInPart)
{
    // The days put both purchases before the sale; the sale's cost depends on that order.
    const int first = trade(TTT_StockBuy, 1000, 10, 1);
    const int second = trade(TTT_StockBuy, 1000, 12, 2);
    const int sale = trade(TTT_StockSell, 500, 13, 3);

    EXPECT_EQ(lines(first), (QStringList{"20|20|100|1000|10041|-10041", "7|20|1|-10041|0|0"}));
    EXPECT_EQ(lines(second), (QStringList{"20|20|100|1000|12049|-12049", "7|20|1|-12049|0|0"}));
    // The two money lines add up to the 6,473 received: 5,522.50 of cost and 950.50 of gain. Only
    // this split depends on the average, so later changes to the purchases move value between them
    // while the sum stays.
    EXPECT_EQ(lines(sale), (QStringList{"20|20|100|-500|-5522.5|6473", "7|20|1|5522.5|0|0", "7|22|1|950.5|0|0",
                                        "-1|22|1|-950.5|0|0"}));
    EXPECT_EQ(column(first, QStringLiteral("TotalFee")).toDouble(), 41);
    EXPECT_EQ(column(first, QStringLiteral("Commission")).toDouble(), 30);
    // 500 x 13 = 6,500 gives 19.50 commission, 6.50 stamp duty and the transfer fee minimum of 1,
    // together 27.
    EXPECT_EQ(column(sale, QStringLiteral("TotalFee")).toDouble(), 27);
    EXPECT_EQ(column(sale, QStringLiteral("Commission")).toDouble(), 19.5);
    // What is left after the sale: 1500 shares and 22,090 - 5,522.50 = 16,567.50 of cost. The
    // money is -10,041 - 12,049 + 6,473 = -15,617.
    EXPECT_EQ(balance(Stocks, Share), QStringLiteral("20|100|1500|16567.5"));
    EXPECT_EQ(balance(Capital, Rmb), QStringLiteral("7|1|-15617|0"));
    expectCacheMatchesBook();

    // A dearer first purchase moves the average of the later sale.
    std::unique_ptr<TStdTransaction> edited = TStdTransaction::LoadByID(first, TransTableRecorded);
    // LoadByID returns the base class, while SetAmount is called on the dealing class; a null
    // result would mean the purchase was loaded as something else.
    auto *buy = dynamic_cast<TStockTrans *>(edited.get());
    ASSERT_TRUE(buy);
    buy->SetAmount(units(11041));
    ASSERT_TRUE(buy->Save());
    // The sale object is not touched: its lines are read again from the book after the purchase is
    // saved. The pool is now 11,041 + 12,049 = 23,090, a quarter of it is 5,772.50, and the gain
    // shrinks to 700.50.
    EXPECT_EQ(lines(sale), (QStringList{"20|20|100|-500|-5772.5|6473", "7|20|1|5772.5|0|0", "7|22|1|700.5|0|0",
                                        "-1|22|1|-700.5|0|0"}));
    expectCacheMatchesBook();

    // Without the second purchase, half of the first is sold.
    std::unique_ptr<TStdTransaction> removed = TStdTransaction::LoadByID(second, TransTableRecorded);
    ASSERT_TRUE(removed && removed->Delete());
    // Only the edited first purchase is left, so the cost is 11,041 / 2 = 5,520.50 and the gain
    // 6,473 - 5,520.50 = 952.50.
    EXPECT_EQ(lines(sale), (QStringList{"20|20|100|-500|-5520.5|6473", "7|20|1|5520.5|0|0", "7|22|1|952.5|0|0",
                                        "-1|22|1|-952.5|0|0"}));
    EXPECT_EQ(balance(Stocks, Share), QStringLiteral("20|100|500|5520.5"));
    // -11,041 + 6,473: the money of the deleted purchase has come back in full.
    EXPECT_EQ(balance(Capital, Rmb), QStringLiteral("7|1|-4568|0"));
    expectCacheMatchesBook();
}

// An edit that moves a purchase past a sale, or to another security, recomputes the sale as well:
// the outflows after the purchase's old place depend on it too.
TEST_F(HoldingTest, AnEditMovingADealRecomputesWhereItWas)
{
    ASSERT_TRUE(makeDeal(Bought)->Save());
    std::unique_ptr<TStockTrans> second = makeDeal({TTT_StockBuy, Stocks, Share, 1000, 12050, 2});
    ASSERT_TRUE(second->Save());
    std::unique_ptr<TStockTrans> sale = makeDeal({TTT_StockSell, Stocks, Share, 500, 6000, 3});
    ASSERT_TRUE(sale->Save());
    // With both purchases before the sale, 500 of 2000 shares take 22,100 / 4 = 5,525. With the
    // first alone, 500 of 1000 take 10,050 / 2 = 5,025. The test moves the second purchase about
    // and expects the sale to switch between these two results.
    const QStringList fromBoth{"20|20|100|-500|-5525|6000", "7|20|1|5525|0|0", "7|22|1|475|0|0", "-1|22|1|-475|0|0"};
    const QStringList fromFirst{"20|20|100|-500|-5025|6000", "7|20|1|5025|0|0", "7|22|1|975|0|0", "-1|22|1|-975|0|0"};
    EXPECT_EQ(lines(sale->ID), fromBoth);

    // Day 4 lies after the sale on day 3. A recomputation starting only at the purchase's new date
    // would not reach the sale and would leave it at the old 5,525.
    second->SetTransDate(day(4));
    ASSERT_TRUE(second->Save());
    EXPECT_EQ(lines(sale->ID), fromFirst);
    expectCacheMatchesBook();

    // The opposite direction: the purchase moves back in front of the sale and must raise its cost
    // again.
    second->SetTransDate(day(2));
    ASSERT_TRUE(second->Save());
    EXPECT_EQ(lines(sale->ID), fromBoth);

    // Now the purchase leaves the shares altogether. Recomputing only its new security would miss
    // the sale, which belongs to the old one, so the holding it left must be recomputed as well.
    second->ObjectID = ListedBond;
    ASSERT_TRUE(second->Save());
    EXPECT_EQ(lines(sale->ID), fromFirst);
    EXPECT_EQ(balance(Stocks, Share), QStringLiteral("20|100|500|5025"));
    EXPECT_EQ(balance(Stocks, ListedBond), QStringLiteral("20|101|1000|12050"));
    expectCacheMatchesBook();
}

// The amounts the dialogs are filled with.
TEST_F(HoldingTest, CalcTradeAmountByKind)
{
    struct Case
    {
        const char *name;
        int kind;
        int object;
        // Amount, fee and commission are passed by reference and so are inputs too. Several rows
        // start them at odd values such as 5, 6 and 7 to show whether a kind overwrites them or
        // leaves them as they were.
        double quantity, price, amount, fee, commission; // in
        double quantityOut, amountOut, feeOut, commissionOut;
        // When true the call gets a null calculator, and the result has to be the same as with one
        // supplied.
        bool ownCalculator = false;
    };
    // In the fund subscription rows the commission field carries a percentage: 1.5 splits 10,000
    // into 10,000 / 1.015 = 9,852.22 units' worth and a fee of 147.78, rounded to 148, and a rate
    // of 0 comes back as the fund's 1.5. For a reinvested dividend 105 / 1.05 gives 100 units, but
    // a quantity of 0 on entry leaves every value unchanged.
    const Case cases[] = {
        {"share bought", 13, Share, 1000, 10, 0, 0, 0, 1000, 10041, 41, 30},
        {"share sold", 14, Share, 1000, 10, 0, 0, 0, 1000, 9959, 41, 30},
        {"sale entered negative", 14, Share, -1000, 10, 0, 0, 0, -1000, 9959, 41, 30, true},
        // 1000 bonds at 101.5 per 100 of face value: 1015, commission 0.2 raised to the minimum 1.
        {"bond per 100", 13, ListedBond, 1000, 101.5, 0, 0, 0, 1000, 1016, 1, 1},
        {"bonus shares", 15, Share, 100, 10, 123, 7, 7, 100, 0, 7, 7},
        {"rights issue", 16, Share, 300, 8, 0, 7, 7, 300, 2400, 7, 7},
        // 10,000 at 1.5 %: 9852.22 units at 1.00, fee 148 in whole units.
        {"fund subscription", 29, Fund, 0, 1, 10000, 0, 1.5, 9852.22, 10000, 148, 1.5},
        {"fund subscription at its own rate", 29, Fund, 0, 1, 10000, 0, 0, 9852.22, 10000, 148, 1.5},
        // 1000 units at 1.20 redeemed at the fund's 0.5 %: 1200 less 6.
        {"fund redemption", 30, Fund, 1000, 1.2, 0, 0, 0, 1000, 1194, 6, 0},
        {"dividend reinvested", 32, Fund, 1, 1.05, 105, 0, 3, 100, 105, 0, 0},
        {"dividend reinvested without units", 32, Fund, 0, 1.05, 105, 0, 3, 0, 105, 0, 3},
        {"no object", 13, 0, 1000, 10, 5, 6, 7, 1000, 5, 6, 7},
        {"no quantity", 13, Share, 0, 10, 5, 6, 7, 0, 5, 6, 7},
        {"other kind", 18, Share, 1000, 10, 5, 6, 7, 1000, 5, 6, 7},
    };
    for (const Case &c : cases) {
        // Working copies, since the call writes its results into the same variables that carry the
        // inputs.
        double quantity = c.quantity, amount = c.amount, fee = c.fee, commission = c.commission;
        TStockTrans::CalcTradeAmount(c.kind, quantity, c.price, c.object, c.ownCalculator ? nullptr : calc.get(), amount,
                                     fee, commission, Stocks);
        // The tolerance absorbs binary rounding only; at 1e-9 a rounding step missed on units or
        // fees would still show.
        EXPECT_NEAR(quantity, c.quantityOut, 1e-9) << c.name;
        EXPECT_NEAR(amount, c.amountOut, 1e-9) << c.name;
        EXPECT_NEAR(fee, c.feeOut, 1e-9) << c.name;
        EXPECT_NEAR(commission, c.commissionOut, 1e-9) << c.name;
    }
}

// The setters store the entered value with the sign of the kind; other kinds are left alone.
TEST(InvestKinds, SettersSignByKind)
{
    // The kinds are written as plain numbers, apart from the constants, so renumbering a constant
    // shows up here. Codes in none of the quantity sets must keep the quantity they had.
    const std::set<int> quantityIn{11, 13, 15, 16, 17, 20, 22, 27, 29, 32, 53, 55};
    const std::set<int> quantityOut{12, 14, 19, 21, 23, 24, 25, 28, 30, 54, 56};
    const std::set<int> quantityNone{18, 26, 31};
    const std::set<int> paid{13, 16, 17, 22, 29, 32, 55};
    const std::set<int> received{14, 18, 19, 23, 24, 25, 26, 30, 31, 56};
    // Kinds 53 and 54 appear among the quantity sets but in none of the three amount sets, so
    // SetAmount is expected to leave their amount as it was.
    const std::set<int> noMoney{11, 12, 15, 20, 21, 27, 28};
    // Walks every code from 0 up to TransTypeCount, not just the ones in the sets, so that the
    // codes that must be left alone are tried too.
    for (int kind = 0; kind < TransTypeCount; ++kind) {
        TStockTrans t;
        // The code is set directly on the common class, which shows that the sign follows from the
        // stored kind and not from a derived class.
        t.Category.TransType = quint8(kind);
        // The starting 7 differs from the possible results 5, -5 and 0, so an untouched field can
        // be told from one that was set, even to zero.
        t.Quantity = units(7);
        t.Amount = units(7);
        t.SetQuantity(units(5));
        t.SetAmount(units(5));
        const double quantity = quantityIn.count(kind) ? 5 : quantityOut.count(kind) ? -5 : quantityNone.count(kind) ? 0 : 7;
        const double amount = paid.count(kind) ? -5 : received.count(kind) ? 5 : noMoney.count(kind) ? 0 : 7;
        EXPECT_EQ(t.Quantity, units(quantity)) << "kind " << kind;
        EXPECT_EQ(t.Amount, units(amount)) << "kind " << kind;
        // The getters drop the sign again: a sale entered as 5 is stored as -5 and read back as 5.
        EXPECT_EQ(t.GetQuantity(), units(std::fabs(quantity))) << "kind " << kind;
        EXPECT_EQ(t.GetAmount(), units(std::fabs(amount))) << "kind " << kind;
    }
}

// ------------------------------------------------------------------------------------------------
// Refusals and all-or-nothing saves

struct Refusal
{
    // Used only in failure messages, together with the kind, so the same text may appear in many
    // rows.
    const char *name;
    Maker make;
    // Has to be found in the error log directly after its fixed prefix, so it must match the
    // logged text character by character.
    QString message;
};

// The three texts are not interchangeable. This one and the warrant text differ only in the mark
// between the first two words, and the text for moves goes on to mention a zero adjustment.
const QString HoldingMissing = QStringLiteral("账户、证券信息不足");
const QString MoveMissing = QStringLiteral("账户、交易对象信息不足，或调整额为0均不可保存成功！");
const QString WarrantMissing = QStringLiteral("账户,证券信息不足");

// Lists deals that each lack one required field, with the message expected for it. An account or
// object of 0 stands for a missing one.
std::vector<Refusal> refusals()
{
    std::vector<Refusal> list;
    for (int kind : {13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 29, 30, 31, 32, 55, 56}) {
        // The gold kinds take their object from the book's standard gold object and get 0 here, so
        // a missing object cannot be tried with them and that row is skipped.
        const int object = kind >= 55 ? 0 : Share;
        list.push_back({"no account", deal({kind, 0, object, 10, 100, 1}), HoldingMissing});
        if (object != 0)
            list.push_back({"no object", deal({kind, Stocks, 0, 10, 100, 1}), HoldingMissing});
    }
    // The moves without money use their own message, hence a loop apart from the dealing kinds; 53
    // and 54 are the gold ones here.
    for (int kind : {11, 12, 20, 21, 27, 28, 53, 54}) {
        const int object = kind >= 53 ? 0 : Share;
        list.push_back({"no account", move(kind, 0, object, 10, 100, 1), MoveMissing});
        if (object != 0)
            list.push_back({"no object", move(kind, Stocks, 0, 10, 100, 1), MoveMissing});
    }
    list.push_back({"no warrant", exercise(0, 10, 5, 1, 0, 2, 0, 0, 0, 0, 1), WarrantMissing});
    // Built complete and then stripped of one field, so that the missing underlying is what
    // differs from a usable exercise.
    list.push_back({"no underlying", [] {
                        auto t = exercise(PutWarrant, 10, 5, 1, 0, 2, 0, 0, 0, 0, 1)();
                        // An unchecked cast from the base class: it relies on the maker producing
                        // exactly this kind of transaction.
                        static_cast<TExertionRight &>(*t).TargetID = 0;
                        return t;
                    },
                    WarrantMissing});
    list.push_back({"no account", [] {
                        auto t = exercise(PutWarrant, 10, 5, 1, 0, 2, 0, 0, 0, 0, 1)();
                        static_cast<TExertionRight &>(*t).SecuAcct = 0;
                        return t;
                    },
                    WarrantMissing});
    list.push_back({"no warrant", giveUp(0, 10, 0.5, 1), WarrantMissing});
    list.push_back({"no account", [] {
                        auto t = giveUp(CallWarrant, 10, 0.5, 1)();
                        static_cast<TQuitExerRight &>(*t).SecuAcct = 0;
                        return t;
                    },
                    WarrantMissing});
    return list;
}

// Required fields missing: false, nothing written, the kind's message in the error log.
TEST_F(HoldingTest, MissingAccountOrObjectIsRefused)
{
    // A purchase is already in the book, so the comparisons below run against real content and
    // would notice damage to existing rows as well as added ones.
    ASSERT_TRUE(makeDeal(Bought)->Save());
    const QString state = bookState();
    for (const Refusal &r : refusals()) {
        std::unique_ptr<TStdTransaction> t = r.make();
        ASSERT_TRUE(t);
        const int kind = t->Category.TransType;
        // Counted anew for each case, because every refusal adds to the log. Exactly one further
        // record is expected, neither none nor a second from a later step.
        const int records = logRecords();
        EXPECT_FALSE(t->Save()) << kind << " " << r.name;
        // The ID must still be 0, which marks the object as new; a number left behind would make a
        // refused deal look stored.
        EXPECT_EQ(t->ID, 0) << kind << " " << r.name;
        EXPECT_EQ(logRecords(), records + 1) << kind << " " << r.name;
        EXPECT_TRUE(logText().contains(QStringLiteral("错误信息：") + r.message)) << kind << " " << r.name;
        EXPECT_EQ(bookState(), state) << kind << " " << r.name;
    }
    expectCacheMatchesBook();
}

// When the book refuses the lines, the dealing kinds report the failure: nothing is stored, the
// object stays new and the balances stay as they were.
TEST_F(HoldingTest, ARefusedBaseSaveIsReportedAsFailure)
{
    ASSERT_TRUE(makeDeal(Bought)->Save());
    const QString state = bookState();
    const QString holding = balance(Stocks, Share);
    const QString money = balance(Capital, Rmb);
    // Only inserts into the statement table are refused. A header written in the same save
    // therefore has to be undone, which the comparison with the earlier state checks.
    refuseAll(QStringLiteral("INSERT"), QStringLiteral("TBStatement"));
    // Covers buying, selling, both ways of booking a reinvested dividend, and moves in and out.
    const std::pair<const char *, Maker> makers[] = {
        {"buy", deal({TTT_StockBuy, Stocks, Share, 100, 1200, 2})},
        {"sell", deal({TTT_StockSell, Stocks, Share, 100, 1200, 2})},
        {"reinvest", deal({TTT_FundReInvest, Funds, Fund, 100, 105, 2})},
        {"reinvest reducing cost", deal({TTT_FundReInvest, Funds, Fund, 100, 105, 2, 0, true})},
        {"move in", move(TTT_StockIn, Stocks, Share, 100, 1000, 2)},
        {"move out", move(TTT_StockOut, Stocks, Share, 100, 0, 2)},
    };
    for (const auto &[name, make] : makers) {
        std::unique_ptr<TStdTransaction> t = make();
        EXPECT_FALSE(t->Save()) << name;
        EXPECT_EQ(t->ID, 0) << name;
        EXPECT_EQ(bookState(), state) << name;
    }
    // Read through the balance cache, whereas bookState covers the stored side; a failed save must
    // leave neither changed.
    EXPECT_EQ(balance(Stocks, Share), holding);
    EXPECT_EQ(balance(Capital, Rmb), money);
    expectCacheMatchesBook();

    // Once the book accepts lines again the same object saves as a new transaction.
    allowAll();
    std::unique_ptr<TStockTrans> sale = makeDeal({TTT_StockSell, Stocks, Share, 100, 1200, 2});
    EXPECT_TRUE(sale->Save());
    EXPECT_GT(sale->ID, 0);
    expectCacheMatchesBook();
}

// A save or delete whose cost recomputation fails is undone whole: the book, the object's ID and
// the balance cache stay as they were.
TEST_F(HoldingTest, AFailedRecomputationUndoesTheSaveOrDelete)
{
    // Holds 1 or 0 for whether the save succeeded, not the ID of the purchase.
    const int first = makeDeal(Bought)->Save() ? 1 : 0;
    ASSERT_EQ(first, 1);
    std::unique_ptr<TStockTrans> second = makeDeal({TTT_StockBuy, Stocks, Share, 1000, 12050, 2});
    ASSERT_TRUE(second->Save());
    std::unique_ptr<TStockTrans> sale = makeDeal({TTT_StockSell, Stocks, Share, 500, 6000, 3});
    ASSERT_TRUE(sale->Save());
    // Taken with all three deals in place and the sale already costed at 5,525, before updates are
    // refused.
    const QString state = bookState();
    const QStringList saleLines = lines(sale->ID);

    // Rewriting the cost of an outflow is what the book refuses now.
    refuseAll(QStringLiteral("UPDATE"), QStringLiteral("TBStatement"));

    // Inserts still work, so the failure comes from the cost update that belongs to this sale, and
    // rows already written for it have to be taken back.
    std::unique_ptr<TStockTrans> another = makeDeal({TTT_StockSell, Stocks, Share, 100, 1300, 4});
    EXPECT_FALSE(another->Save());
    EXPECT_EQ(another->ID, 0);
    EXPECT_EQ(bookState(), state);
    expectCacheMatchesBook();

    // The same failure on a move without money, which is made by a different maker from the sale
    // above.
    std::unique_ptr<TStdTransaction> out = move(TTT_StockOut, Stocks, Share, 100, 0, 4)();
    EXPECT_FALSE(out->Save());
    EXPECT_EQ(out->ID, 0);
    EXPECT_EQ(bookState(), state);

    // An edit of the second purchase would change the sale's cost.
    const int secondID = second->ID;
    // The object keeps the new amount in memory after the refused save. What must not change is
    // its ID, which still points to the stored purchase, and everything in the book.
    second->SetAmount(units(13050));
    EXPECT_FALSE(second->Save());
    EXPECT_EQ(second->ID, secondID);
    EXPECT_EQ(bookState(), state);
    EXPECT_EQ(lines(sale->ID), saleLines);

    // Loaded afresh, so the deletion starts from the stored amount of 12,050 and not from the
    // refused 13,050 still held by second.
    std::unique_ptr<TStdTransaction> removed = TStdTransaction::LoadByID(secondID, TransTableRecorded);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed->Delete());
    EXPECT_EQ(bookState(), state);
    expectCacheMatchesBook();

    allowAll();
    // The object whose deletion was refused is used again, which shows that the failure left it
    // able to delete its transaction.
    EXPECT_TRUE(removed->Delete());
    // With the second purchase gone the sale takes 10,050 / 2 = 5,025, and the gain becomes 6,000
    // - 5,025 = 975.
    EXPECT_EQ(lines(sale->ID), (QStringList{"20|20|100|-500|-5025|6000", "7|20|1|5025|0|0", "7|22|1|975|0|0",
                                            "-1|22|1|-975|0|0"}));
    expectCacheMatchesBook();
}

// ------------------------------------------------------------------------------------------------
// Loading from an account's side, the factory, planned transactions

TEST_F(HoldingTest, LoadForAcctPresentsTheAccountsSide)
{
    std::unique_ptr<TStockTrans> buy = makeDeal(Bought);
    ASSERT_TRUE(buy->Save());
    ASSERT_TRUE(makeDeal({TTT_StockSell, Stocks, Share, 400, 4800, 2})->Save());
    // The sale was saved through a temporary, so its number is derived: it is the next transaction
    // stored after the purchase and is expected to have the next ID.
    const int saleID = buy->ID + 1;

    // The first three members choose what to load and from which account's side; the others are
    // what the loaded object must then show.
    struct Case
    {
        int id, kind, acct;
        int cashAcct, currType;
        double quantity, amount;
    };
    // From the holding's own account the deal is shown as a plain movement of 1000 shares: the
    // object takes the place of the currency, the amount holds the units and the quantity is 0.
    // From the capital account a sale shows the full 4,800, although it is stored there as two
    // lines. An account that took no part gets an amount of 0.
    const Case cases[] = {
        {buy->ID, TTT_StockBuy, 0, Capital, Rmb, 1000, -10050},      // as stored
        {buy->ID, TTT_StockBuy, Capital, Capital, Rmb, 1000, -10050}, // the paying account
        {buy->ID, TTT_StockBuy, Stocks, Stocks, Share, 0, 1000},     // the holding's own account
        {saleID, TTT_StockSell, Capital, Capital, Rmb, -400, 4800},   // cost basis 4,020 and gain 780
        {saleID, TTT_StockSell, Bank, Bank, Rmb, -400, 0},            // an account without lines
    };
    for (const Case &c : cases) {
        // A side of 0 asks for no particular account and gives the transaction as it was stored.
        std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByType(c.id, TransTableRecorded, c.kind, c.acct);
        auto *t = dynamic_cast<TStockTrans *>(loaded.get());
        ASSERT_TRUE(t) << c.acct;
        EXPECT_EQ(t->SecuAcct, Stocks) << c.acct;
        EXPECT_EQ(t->ObjectID, Share) << c.acct;
        EXPECT_EQ(t->CashAcct, c.cashAcct) << c.acct;
        EXPECT_EQ(t->CurrType, c.currType) << c.acct;
        EXPECT_EQ(t->Quantity, units(c.quantity)) << c.acct;
        EXPECT_EQ(t->Amount, units(c.amount)) << c.acct;
    }

    // Interest seen from the capital account keeps its income, and how it was booked.
    std::unique_ptr<TStockTrans> interest = makeDeal({TTT_StockInterest, Stocks, Share, 0, 30, 3, 0, true});
    ASSERT_TRUE(interest->Save());
    std::unique_ptr<TStdTransaction> loaded =
        TStdTransaction::LoadByType(interest->ID, TransTableRecorded, TTT_StockInterest, Capital);
    auto *seen = dynamic_cast<TStockInterest *>(loaded.get());
    ASSERT_TRUE(seen);
    // The way of booking is recovered from the stored lines' effect: the holding's cost was
    // lowered by 30, so Cost reads -30 while the income is still reported as 30.
    EXPECT_TRUE(seen->ReduceCost);
    EXPECT_EQ(seen->GetAmount(), units(30));
    EXPECT_EQ(seen->Cost, units(-30));
}

TEST_F(HoldingTest, TheFactoryMakesEachKindsClass)
{
    const std::vector<std::pair<int, const std::type_info *>> kinds = {
        {11, &typeid(TStockIn)},          {12, &typeid(TStockOut)},          {13, &typeid(TStockBuy)},
        {14, &typeid(TStockSell)},        {15, &typeid(TStockDivid)},        {16, &typeid(TStockQuota)},
        {17, &typeid(TStockBuyNew)},      {18, &typeid(TStockInterest)},     {19, &typeid(TStockBondMature)},
        {20, &typeid(TNMarketBondIn)},    {21, &typeid(TNMarketBondOut)},    {22, &typeid(TNMarketBondBuy)},
        {23, &typeid(TNMarketBondSell)},  {24, &typeid(TNMarketBondMature)}, {25, &typeid(TNMarketBondCashAhead)},
        {26, &typeid(TNMarketBondInterest)}, {27, &typeid(TFundIn)},         {28, &typeid(TFundOut)},
        {29, &typeid(TFundBuy)},          {30, &typeid(TFundSell)},          {31, &typeid(TFundInterest)},
        {32, &typeid(TFundReInvest)},     {53, &typeid(TGoldIn)},            {54, &typeid(TGoldOut)},
        {55, &typeid(TGoldBuy)},          {56, &typeid(TGoldSell)},          {64, &typeid(TExertionRight)},
        {65, &typeid(TQuitExerRight)},    {69, &typeid(TFundSplit)},
    };
    // Collects the codes checked here so that the second loop can try all the others.
    std::set<int> ours;
    for (const auto &[kind, type] : kinds) {
        ours.insert(kind);
        // The class must depend on the kind alone, while the table it works on follows the
        // argument.
        for (TTransTableKind table : {TransTableRecorded, TransTableSettled, TransTablePlanned}) {
            std::unique_ptr<TStdTransaction> t = TStdTransaction::CreateByTransType(kind, table);
            ASSERT_TRUE(t) << kind;
            EXPECT_EQ(typeid(*t), *type) << kind;
            EXPECT_EQ(int(t->Category.TransType), kind);
            // A base object made for the same table supplies the expected table name, so the test
            // does not spell it out.
            TStdTransaction reference(table);
            EXPECT_EQ(t->TransTable, reference.TransTable) << kind;
        }
    }
    // The gold kinds name the book's standard gold object.
    EXPECT_EQ(create<TGoldBuy>(TTT_GoldBuy)->ObjectID, Gold);
    EXPECT_EQ(create<TGoldOut>(TTT_GoldOut)->ObjectID, Gold);
    // No other code reaches these classes.
    for (int kind = -1; kind <= TransTypeCount; ++kind) {
        if (ours.count(kind))
            continue;
        std::unique_ptr<TStdTransaction> t = TStdTransaction::CreateByTransType(kind, TransTableRecorded);
        // dynamic_cast and not typeid, so that a class derived from one of these is caught as
        // well. A null result from the factory passes, as casting null gives null.
        EXPECT_FALSE(dynamic_cast<TStockTrans *>(t.get()) || dynamic_cast<TStockIn *>(t.get()) ||
                     dynamic_cast<TStockOut *>(t.get()) || dynamic_cast<TExertionRight *>(t.get()) ||
                     dynamic_cast<TQuitExerRight *>(t.get()) || dynamic_cast<TFundSplit *>(t.get()))
            << kind;
    }
}

// A planned purchase is written to the planned tables and moves no balance.
TEST_F(HoldingTest, APlannedDealLeavesTheRecordedBookAlone)
{
    ASSERT_TRUE(makeDeal(Bought)->Save());
    // Both recorded tables are dumped in full, so any row added, changed or removed by the plan
    // would show up in the comparison below.
    const QString recorded =
        modeltest::dumpTable(conn, QStringLiteral("TBTransaction")) + modeltest::dumpTable(conn, QStringLiteral("TBStatement"));
    std::unique_ptr<TStockTrans> plan = makeDeal({TTT_StockBuy, Stocks, Share, 100, 1200, 5}, TransTablePlanned);
    ASSERT_TRUE(plan->Save());
    // The plan writes the same two lines as a recorded purchase, only into the planned statement
    // table, which has to be named explicitly.
    EXPECT_EQ(lines(plan->ID, QStringLiteral("TBPlanStatement")),
              (QStringList{"20|20|100|100|1200|-1200", "7|20|1|-1200|0|0"}));
    EXPECT_EQ(header(plan->ID, QStringLiteral("TBPlanTransaction")), QStringLiteral("13|20|7|100|1|100|-1200"));
    EXPECT_EQ(modeltest::dumpTable(conn, QStringLiteral("TBTransaction")) +
                  modeltest::dumpTable(conn, QStringLiteral("TBStatement")),
              recorded);
    // Still the opening purchase alone; the planned 100 shares and their 1,200 are not counted.
    EXPECT_EQ(balance(Stocks, Share), QStringLiteral("20|100|1000|10050"));
    expectCacheMatchesBook();
    ASSERT_TRUE(plan->Delete());
    EXPECT_TRUE(lines(plan->ID, QStringLiteral("TBPlanStatement")).isEmpty());
    expectCacheMatchesBook();
}

} // namespace
} // namespace trans_kinds_invest_test
