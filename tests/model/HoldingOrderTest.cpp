// Every dealing kind that changes a holding, dated before, between or after the holding's other
// deals and typed first, among or after them, then moved with other units and deleted: at every
// step each outflow's stored cost and result are what the moving average over the lines before it
// gives (worked out from the lines alone), a split adds its ratio of the units held just before it,
// the balance cache is what a load gives, and saving every transaction again unchanged changes no
// stored figure.
#include "DealMakers.h"
#include "HoldingBook.h"
#include "HoldingReference.h"

#include "FundSplit.h"
#include "Subscription.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace holding_order_test {

using namespace holdingtest;

namespace {

constexpr int OtherFund = 106; // a second open-end fund of the fund account

// A holding and the kinds that buy and sell it.
struct Holding
{
    int acct;
    int object;
    int buy;
    int sell;
};
const Holding FundHolding{Funds, Fund, TTT_FundBuy, TTT_FundSell};
const Holding OtherFundHolding{Funds, OtherFund, TTT_FundBuy, TTT_FundSell};
const Holding ShareHolding{Stocks, Share, TTT_StockBuy, TTT_StockSell};
const Holding ListedBondHolding{Stocks, ListedBond, TTT_StockBuy, TTT_StockSell};
const Holding BondHolding{Bonds, TreasuryBond, TTT_NMarketBondBuy, TTT_NMarketBondSell};
const Holding GoldHolding{GoldAcct, Gold, TTT_GoldBuy, TTT_GoldSell};
const Holding CallHolding{Stocks, CallWarrant, TTT_StockBuy, TTT_StockSell};
const Holding PutHolding{Stocks, PutWarrant, TTT_StockBuy, TTT_StockSell};

// The holding's other deals, in the order they are typed: 1000 units bought on day 2, 300 sold on
// day 4, 500 bought on day 6, 400 sold on day 8.
std::vector<Deal> otherDeals(const Holding &h)
{
    return {{h.buy, h.acct, h.object, 1000, 1000, 2},
            {h.sell, h.acct, h.object, 300, 450, 4},
            {h.buy, h.acct, h.object, 500, 800, 6},
            {h.sell, h.acct, h.object, 400, 520, 8}};
}

// The deal under test as a dialog enters, edits and deletes it: Enter stores it on Day with its
// units scaled by Scale and gives the IDs it made; Edit loads it by those IDs, fills it again and
// saves; Remove deletes it.
struct Entry
{
    const char *name;
    std::vector<Holding> holdings; // whose other deals the book holds
    std::function<std::vector<int>(int Day, double Scale)> enter;
    std::function<bool(const std::vector<int> &IDs, int Day, double Scale)> edit;
    std::function<bool(const std::vector<int> &IDs)> remove;
};

// Fills a transaction of one kind, new or loaded, for Day and Scale.
using Fill = std::function<void(TStdTransaction &, int Day, double Scale)>;

Entry ofKind(const char *name, std::vector<Holding> holdings, int kind, Fill fill)
{
    return {name, std::move(holdings),
            [kind, fill](int Day, double Scale) -> std::vector<int> {
                std::unique_ptr<TStdTransaction> t = TStdTransaction::CreateByTransType(kind, TransTableRecorded);
                if (!t)
                    return {};
                fill(*t, Day, Scale);
                return t->Save() ? std::vector<int>{t->ID} : std::vector<int>{};
            },
            [fill](const std::vector<int> &IDs, int Day, double Scale) {
                std::unique_ptr<TStdTransaction> t = TStdTransaction::LoadByID(IDs.at(0), TransTableRecorded);
                if (!t)
                    return false;
                fill(*t, Day, Scale);
                return t->Save();
            },
            [](const std::vector<int> &IDs) {
                std::unique_ptr<TStdTransaction> t = TStdTransaction::LoadByID(IDs.at(0), TransTableRecorded);
                return t && t->Delete();
            }};
}

// A deal of TStockTrans as the dialogs fill it (entered values positive).
Fill dealFill(Deal d)
{
    return [d](TStdTransaction &T, int Day, double Scale) {
        auto &t = dynamic_cast<TStockTrans &>(T);
        t.SetSecuAcct(d.acct);
        t.ObjectID = d.object;
        t.CashAcct = d.cash;
        t.SetQuantity(units(d.quantity * Scale));
        t.SetAmount(units(d.amount * Scale));
        t.SetTransDate(day(Day));
        if (auto *interest = dynamic_cast<TStockInterest *>(&t))
            interest->ReduceCost = d.reduceCost;
        if (auto *reinvest = dynamic_cast<TFundReInvest *>(&t))
            reinvest->ReduceCost = d.reduceCost;
    };
}
Entry dealOf(const char *name, Holding h, int kind, double quantity, double amount, bool reduceCost = false)
{
    return ofKind(name, {h}, kind, dealFill({kind, h.acct, h.object, quantity, amount, 0, 0, reduceCost}));
}

Entry moveOf(const char *name, Holding h, int kind, double quantity, double cost)
{
    return ofKind(name, {h}, kind, [h, quantity, cost](TStdTransaction &T, int Day, double Scale) {
        auto &t = dynamic_cast<TAcctBalaAdjust &>(T);
        t.SetAcct(h.acct);
        t.ObjectID = h.object;
        t.SetQuantity(units(quantity * Scale));
        t.SetCost(units(cost));
        t.SetTransDate(day(Day));
    });
}

// The units of the fund the fund account holds up to the end of Day, the split's own line left out.
double fundUnitsOn(int Day, int SplitID)
{
    TLsQuery q;
    if (!q.OpenSQL(QStringLiteral("select sum(Amount) as Units from TBStatement where AcctID=%1 and TransObjectID=%2 and "
                                  "TransDate<=#%3# and TransID<>%4")
                       .arg(Funds)
                       .arg(Fund)
                       .arg(jetdate::formatDate(day(Day)))
                       .arg(SplitID)) ||
        q.Eof())
        return 0;
    return q.FieldByName("Units")->AsCurrency().toDouble();
}

// A split by Ratio of what the fund account holds up to its day, as the dialog proposes it. Moved
// keeping its units: only its date changes when it is edited, as when the dialog's date alone is
// changed (the dialog reads the units before only when the fund is chosen).
enum class SplitEdit { Retyped, KeepingItsUnits };
Entry splitOf(const char *name, double ratio, SplitEdit edit = SplitEdit::Retyped)
{
    return ofKind(name, {FundHolding}, TTT_FundSplit, [ratio, edit](TStdTransaction &T, int Day, double) {
        auto &t = dynamic_cast<TFundSplit &>(T);
        if (t.ID > 0 && edit == SplitEdit::KeepingItsUnits) {
            t.SetTransDate(day(Day));
            return;
        }
        const double before = fundUnitsOn(Day, t.ID);
        t.AcctNo1 = Funds;
        t.AssetID1 = Fund;
        t.Ratio = ratio;
        t.TransFee = units(before);
        TFundSplit::UnitsAfter(t.TransFee, TFundSplit::StoredRatio(ratio), t.TackFee); // as the dialog shows them
        t.SetTransDate(day(Day));
    });
}

// Warrants exercised: mode 1 delivers the underlying at 12 for each call warrant, mode 2 pays 5 for
// it with each put warrant; ratio 1, fee 2. The unit costs are what a dialog read from the holdings
// when it opened: the recomputation puts the holdings' own in the lines.
Entry exerciseOf(const char *name, int mode)
{
    const int warrant = mode == 1 ? CallWarrant : PutWarrant;
    return ofKind(name, {mode == 1 ? CallHolding : PutHolding, ShareHolding}, TTT_ExertionRight,
                  [warrant, mode](TStdTransaction &T, int Day, double Scale) {
                      auto &t = dynamic_cast<TExertionRight &>(T);
                      t.SecuAcct = Stocks;
                      t.CashAcct = Capital;
                      t.WarrantID = warrant;
                      t.TargetID = Share;
                      t.Quantity = units(100 * Scale);
                      t.ExercisePrice = units(mode == 1 ? 12 : 5);
                      t.Ratio = units(1);
                      t.Fee = units(2);
                      t.Mode = mode;
                      t.WarrantCost = units(0.7);
                      t.TargetCost = units(1.3);
                      t.TargetHeld = units(100000);
                      t.SetTransDate(day(Day));
                  });
}

Entry giveUpOf(const char *name)
{
    return ofKind(name, {CallHolding}, TTT_ExertionRightNo, [](TStdTransaction &T, int Day, double Scale) {
        auto &t = dynamic_cast<TQuitExerRight &>(T);
        t.SecuAcct = Stocks;
        t.WarrantID = CallWarrant;
        t.Quantity = units(100 * Scale);
        t.UnitCost = units(0.7);
        t.SetTransDate(day(Day));
    });
}

// A subscription: the order on the deal's day, then 300 units allotted for 330 and the rest
// refunded, entered together as the allotment dialog does.
template <class Order, class Operat>
Entry allotmentOf(const char *name, Holding h)
{
    const auto fillAllot = [h](Operat &op, int Day, double Scale) {
        op.TDate = day(Day);
        op.AllotObjectID = h.object;
        op.AllotPrice = units(1.1);
        op.AllotQuantity = units(300 * Scale);
        op.AllotAmount = units(330 * Scale);
        op.RefundAmount = units(1000 - 330 * Scale);
    };
    return {name,
            {h},
            [h, fillAllot](int Day, double Scale) -> std::vector<int> {
                Order order;
                order.SecuAcct = h.acct;
                order.CashAcct = Bank;
                order.ObjectID = h.object;
                order.Quantity = units(1000);
                order.SetAmount(units(1000));
                order.TDate = day(Day);
                if (!order.Save())
                    return {};
                Operat op;
                if (!op.Load(order.ID))
                    return {};
                fillAllot(op, Day, Scale);
                return op.Save() ? std::vector<int>{order.ID} : std::vector<int>{};
            },
            [fillAllot](const std::vector<int> &IDs, int Day, double Scale) {
                Operat op;
                if (!op.Load(IDs.at(0)))
                    return false;
                fillAllot(op, Day, Scale);
                return op.Save();
            },
            [](const std::vector<int> &IDs) {
                Operat op;
                return op.Load(IDs.at(0)) && op.Delete();
            }};
}

// A conversion of 200 units of one fund into the other: the redemption's proceeds (300) buy 250
// units of the other fund on the same day, stored as one unit.
Entry conversionOf(const char *name, int from, int to)
{
    const auto store = [from, to](int sellID, int buyID, int Day, double Scale) -> std::vector<int> {
        TFundSell sell;
        TFundBuy buy;
        if ((sellID && !sell.Load(sellID)) || (buyID && !buy.Load(buyID)))
            return {};
        dealFill({TTT_FundSell, Funds, from, 200, 300})(sell, Day, Scale);
        dealFill({TTT_FundBuy, Funds, to, 250, 300})(buy, Day, Scale);
        TSaveUnit unit(sell.Query);
        if (!unit.Started() || !sell.Save() || !buy.Save() || !unit.Commit())
            return {};
        return {sell.ID, buy.ID};
    };
    const Holding a{Funds, from, TTT_FundBuy, TTT_FundSell}, b{Funds, to, TTT_FundBuy, TTT_FundSell};
    return {name,
            {a, b},
            [store](int Day, double Scale) { return store(0, 0, Day, Scale); },
            [store](const std::vector<int> &IDs, int Day, double Scale) {
                return !store(IDs.at(0), IDs.at(1), Day, Scale).empty();
            },
            [](const std::vector<int> &IDs) {
                TFundSell sell;
                TFundBuy buy;
                return sell.Load(IDs.at(0)) && buy.Load(IDs.at(1)) && sell.Delete() && buy.Delete();
            }};
}

std::vector<Entry> entries()
{
    return {
        splitOf("FundSplit", 2),
        splitOf("FundReverseSplit", 0.5),
        splitOf("FundSplitMovedKeepingItsUnits", 2, SplitEdit::KeepingItsUnits),
        splitOf("FundReverseSplitMovedKeepingItsUnits", 0.5, SplitEdit::KeepingItsUnits),
        dealOf("StockDivid", ShareHolding, TTT_StockDivid, 100, 0),
        dealOf("FundReInvestAsIncome", FundHolding, TTT_FundReInvest, 50, 60),
        dealOf("FundReInvestReducingCost", FundHolding, TTT_FundReInvest, 50, 60, true),
        dealOf("FundInterestReducingCost", FundHolding, TTT_FundInterest, 0, 40, true),
        dealOf("FundInterestAsIncome", FundHolding, TTT_FundInterest, 0, 40),
        dealOf("StockInterestReducingCost", ShareHolding, TTT_StockInterest, 0, 40, true),
        dealOf("NMarketBondInterestReducingCost", BondHolding, TTT_NMarketInterest, 0, 40, true),
        moveOf("StockIn", ShareHolding, TTT_StockIn, 200, 260),
        moveOf("StockOut", ShareHolding, TTT_StockOut, 200, 0),
        moveOf("FundIn", FundHolding, TTT_FundIn, 200, 260),
        moveOf("FundOut", FundHolding, TTT_FundOut, 200, 0),
        moveOf("NMarketBondIn", BondHolding, TTT_NMarketBondIn, 200, 260),
        moveOf("NMarketBondOut", BondHolding, TTT_NMarketBondOut, 200, 0),
        moveOf("GoldIn", GoldHolding, TTT_GoldIn, 200, 260),
        moveOf("GoldOut", GoldHolding, TTT_GoldOut, 200, 0),
        conversionOf("FundConversionOut", Fund, OtherFund),
        conversionOf("FundConversionIn", OtherFund, Fund),
        dealOf("StockQuota", ShareHolding, TTT_StockQuota, 200, 300),
        allotmentOf<TFundOrderBuy, TFundMarkBuyOperat>("FundAllotment", FundHolding),
        allotmentOf<TStockOrderBuy, TStockMarkBuyOperat>("StockAllotment", ShareHolding),
        exerciseOf("ExertionRightDelivering", 1),
        exerciseOf("ExertionRightPaying", 2),
        giveUpOf("QuitExerRight"),
        dealOf("StockBuy", ShareHolding, TTT_StockBuy, 200, 300),
        dealOf("StockSell", ShareHolding, TTT_StockSell, 200, 330),
        dealOf("StockBuyNew", ShareHolding, TTT_StockBuyNew, 200, 300),
        dealOf("StockBondMature", ListedBondHolding, TTT_StockBondMature, 200, 330),
        dealOf("NMarketBondBuy", BondHolding, TTT_NMarketBondBuy, 200, 300),
        dealOf("NMarketBondSell", BondHolding, TTT_NMarketBondSell, 200, 330),
        dealOf("NMarketBondMature", BondHolding, TTT_NMarketBondMature, 200, 330),
        dealOf("NMarketBondCashAhead", BondHolding, TTT_NMarketBondCashAhead, 200, 330),
        dealOf("FundBuy", FundHolding, TTT_FundBuy, 200, 300),
        dealOf("FundSell", FundHolding, TTT_FundSell, 200, 330),
        dealOf("GoldBuy", GoldHolding, TTT_GoldBuy, 200, 300),
        dealOf("GoldSell", GoldHolding, TTT_GoldSell, 200, 330),
    };
}

// Where the deal is dated among the holding's other deals (days 2, 4, 6, 8), and when it is typed:
// before them, after the first two, or after all four.
enum class Dated { Before = 1, Between = 5, After = 9 };
enum class Typed { First = 0, Among = 2, Last = 4 };

struct Case
{
    Entry entry;
    Dated dated;
    Typed typed;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.entry.name; }

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Entry &e : entries())
        for (Dated d : {Dated::Before, Dated::Between, Dated::After})
            for (Typed t : {Typed::First, Typed::Among, Typed::Last})
                all.push_back({e, d, t});
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    const Case &c = info.param;
    const char *dated = c.dated == Dated::Before ? "DatedBefore" : c.dated == Dated::Between ? "DatedBetween" : "DatedAfter";
    const char *typed = c.typed == Typed::First ? "TypedFirst" : c.typed == Typed::Among ? "TypedAmong" : "TypedLast";
    return std::string(c.entry.name) + "_" + dated + "_" + typed;
}

class HoldingOrderTest : public HoldingBook, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        HoldingBook::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (106, 4, '价值基金')"));
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType) "
                              "VALUES (106, '某某价值基金', '价值基金', 0.012, 0.005, '519002', 1)"));
    }

    // The stored figures that can depend on the order of entry: each header's kind, date, accounts,
    // objects and sums, and each line, in transaction and line order.
    QString figures()
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT ID, TransType, TDate, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2, "
                                                "FiscalFee, TransFee, TackFee FROM TBTransaction ORDER BY ID")) +
               testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, "
                                                "TransDate FROM TBStatement ORDER BY TransID, ID"));
    }

    // Every transaction saved again as the dialogs save it: a subscription's allotment through its
    // chain, the money steps of a subscription not at all (no holding depends on them).
    void saveEverythingAgain()
    {
        const QString ids = testenv::rowsText(*conn.GetConnection(),
                                              QStringLiteral("SELECT ID, TransType FROM TBTransaction ORDER BY ID"));
        for (const QString &row : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int id = row.section(QLatin1Char('|'), 0, 0).toInt();
            const int kind = row.section(QLatin1Char('|'), 1, 1).toInt();
            if (kind == TTT_FundMarkBuy || kind == TTT_StockMarkBuy) {
                std::unique_ptr<TFinanceMarkBuyOperat> op;
                if (kind == TTT_FundMarkBuy)
                    op = std::make_unique<TFundMarkBuyOperat>();
                else
                    op = std::make_unique<TStockMarkBuyOperat>();
                EXPECT_TRUE(op->Load(id) && op->Save()) << "allotment " << id;
                continue;
            }
            if (kind >= TTT_FundOrderBuy && kind <= TTT_FundOrderInterest && kind != TTT_ExertionRight &&
                kind != TTT_ExertionRightNo)
                continue;
            std::unique_ptr<TStdTransaction> t = TStdTransaction::LoadByID(id, TransTableRecorded);
            EXPECT_TRUE(t && t->Save()) << "transaction " << id << " of kind " << kind;
        }
    }

    // The book as the moving average has it, the cache as a load gives it, and nothing changed by
    // saving it all again.
    void expectSound(const char *step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(testenv::HoldingFiguresAgainstReference(*conn.GetConnection()).join(QLatin1Char('\n')).toStdString(), "");
        expectCacheMatchesBook();
        const std::string before = figures().toStdString();
        saveEverythingAgain();
        EXPECT_EQ(figures().toStdString(), before) << "saving every transaction again changed stored figures";
    }
};

TEST_P(HoldingOrderTest, EveryOutflowKeepsTheMovingAverageWhateverTheOrderOfEntry)
{
    const Case &c = GetParam();
    std::vector<Deal> others;
    for (const Holding &h : c.entry.holdings)
        for (const Deal &d : otherDeals(h))
            others.push_back(d);
    const auto typeOthers = [&](size_t from, size_t to) {
        // Each holding's deals in turn, so that "typed among" leaves every holding half typed.
        for (const Holding &h : c.entry.holdings) {
            const std::vector<Deal> deals = otherDeals(h);
            for (size_t i = from; i < to && i < deals.size(); ++i) {
                std::unique_ptr<TStockTrans> t = makeDeal(deals[i]);
                ASSERT_TRUE(t && t->Save());
            }
        }
    };
    const int dated = int(c.dated);
    typeOthers(0, size_t(c.typed));
    const std::vector<int> ids = c.entry.enter(dated, 1);
    ASSERT_FALSE(ids.empty());
    typeOthers(size_t(c.typed), 4);
    expectSound("entered");

    // Moved to the next place among the others, with half as many units again.
    const int movedTo = c.dated == Dated::Before ? 5 : c.dated == Dated::Between ? 9 : 1;
    ASSERT_TRUE(c.entry.edit(ids, movedTo, 1.5));
    expectSound("moved");

    ASSERT_TRUE(c.entry.remove(ids));
    expectSound("deleted");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HoldingOrderTest, ::testing::ValuesIn(cases()), caseName);

// ------------------------------------------------------------------------------------------------

class FundSplitOrderTest : public HoldingBook
{
protected:
    void expectUnitsFollowTheRatio(double ratio);
    // Every line of the book by its transaction, and the split's figures (a save writes its own time
    // into its header and its lines anew).
    QString figures(int splitId)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, "
                                                "TransDate FROM TBStatement ORDER BY TransID, ID")) +
               header(splitId);
    }
    // The split's header as "ratio x 1,000,000|units before|units after|Sum1".
    QString header(int id)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT FiscalFee, TransFee, TackFee, Sum1 FROM TBTransaction WHERE ID=%1").arg(id))
            .trimmed();
    }
    // The redemption's cost line and its result, as "cost|result|category".
    QString redemption(int id)
    {
        const QStringList l = lines(id);
        return l.size() == 4 ? QStringLiteral("%1|%2|%3")
                                   .arg(l[0].section(QLatin1Char('|'), 4, 4), l[2].section(QLatin1Char('|'), 3, 3),
                                        l[2].section(QLatin1Char('|'), 1, 1))
                             : l.join(QLatin1Char(';'));
    }
};

// 1,000 units bought for 1,000.00, 500 redeemed for 600.00 two days later, then a split 1 -> 2 dated
// between them: the redemption took a quarter of the cost, 250.00, and made 350.00; saving it again
// keeps that, and deleting the split gives back 500.00 and 100.00.
TEST_F(FundSplitOrderTest, ASplitDatedBeforeARedemptionRecostsIt)
{
    std::unique_ptr<TStockTrans> bought = makeDeal({TTT_FundBuy, Funds, Fund, 1000, 1000, 2});
    ASSERT_TRUE(bought->Save());
    std::unique_ptr<TStockTrans> redeemed = makeDeal({TTT_FundSell, Funds, Fund, 500, 600, 4});
    ASSERT_TRUE(redeemed->Save());
    EXPECT_EQ(redemption(redeemed->ID).toStdString(), std::string("-500|100|22"));

    std::unique_ptr<TStdTransaction> split = holdingtest::split(Funds, Fund, 1000, 2000, 2, 3)();
    ASSERT_TRUE(split->Save());
    EXPECT_EQ(redemption(redeemed->ID).toStdString(), std::string("-250|350|22"));
    EXPECT_EQ(balance(Funds, Fund).toStdString(), std::string("21|102|1500|750"));
    expectCacheMatchesBook();

    std::unique_ptr<TStdTransaction> again = TStdTransaction::LoadByID(redeemed->ID, TransTableRecorded);
    ASSERT_TRUE(again && again->Save());
    EXPECT_EQ(redemption(redeemed->ID).toStdString(), std::string("-250|350|22"));

    std::unique_ptr<TStdTransaction> stored = TStdTransaction::LoadByID(split->ID, TransTableRecorded);
    ASSERT_TRUE(stored && stored->Delete());
    EXPECT_EQ(redemption(redeemed->ID).toStdString(), std::string("-500|100|22"));
    EXPECT_EQ(balance(Funds, Fund).toStdString(), std::string("21|102|500|500"));
    expectCacheMatchesBook();
}

// A split 2 -> 1 halves the units and keeps their whole cost: a later redemption of half of them
// takes half of it, also when a recomputation from an earlier deal walks over the split.
TEST_F(FundSplitOrderTest, AReverseSplitKeepsTheWholeCost)
{
    std::unique_ptr<TStockTrans> bought = makeDeal({TTT_FundBuy, Funds, Fund, 1000, 1000, 2});
    ASSERT_TRUE(bought->Save());
    std::unique_ptr<TStdTransaction> split = holdingtest::split(Funds, Fund, 1000, 500, 0.5, 3)();
    ASSERT_TRUE(split->Save());
    std::unique_ptr<TStockTrans> redeemed = makeDeal({TTT_FundSell, Funds, Fund, 250, 600, 4});
    ASSERT_TRUE(redeemed->Save());
    EXPECT_EQ(redemption(redeemed->ID).toStdString(), std::string("-500|100|22"));
    // The purchase saved again for 1,200.00.
    bought->SetAmount(units(1200));
    ASSERT_TRUE(bought->Save());
    EXPECT_EQ(redemption(redeemed->ID).toStdString(), std::string("-600|0|0"));
    EXPECT_EQ(lines(split->ID).join(QLatin1Char(';')).toStdString(), "21|20|102|-500|0|0");
    EXPECT_EQ(balance(Funds, Fund).toStdString(), std::string("21|102|250|600"));
    expectCacheMatchesBook();
}

// A split's units follow its ratio of what is held just before it, whenever the deals before it are
// typed: one typed as 900 -> 1,800 on a holding of 1,000 adds 1,000, 1,500 once 500 more dated
// before it are typed, nothing once everything before it is redeemed, and 1,500 again when that
// redemption is deleted. A split an older writer stored without its ratio (Ratio 0) takes it from
// the units it was typed with.
void FundSplitOrderTest::expectUnitsFollowTheRatio(double ratio)
{
    std::unique_ptr<TStockTrans> bought = makeDeal({TTT_FundBuy, Funds, Fund, 1000, 1000, 2});
    ASSERT_TRUE(bought->Save());
    std::unique_ptr<TStdTransaction> made = holdingtest::split(Funds, Fund, 900, 1800, ratio, 5)();
    ASSERT_TRUE(made->Save());
    auto *split = dynamic_cast<TFundSplit *>(made.get());
    EXPECT_EQ(lines(split->ID).join(QLatin1Char(';')).toStdString(), "21|20|102|1000|0|0");
    EXPECT_EQ(header(split->ID).toStdString(), "2000000|1000|2000|1000");
    // The object saved says what was stored.
    EXPECT_DOUBLE_EQ(split->Ratio, 2);
    EXPECT_EQ(split->TransFee, units(1000));
    EXPECT_EQ(split->TackFee, units(2000));

    std::unique_ptr<TStockTrans> earlier = makeDeal({TTT_FundBuy, Funds, Fund, 500, 600, 1});
    ASSERT_TRUE(earlier->Save());
    EXPECT_EQ(lines(split->ID).join(QLatin1Char(';')).toStdString(), "21|20|102|1500|0|0");
    EXPECT_EQ(header(split->ID).toStdString(), "2000000|1500|3000|1500");
    EXPECT_EQ(balance(Funds, Fund).toStdString(), std::string("21|102|3000|1600"));

    std::unique_ptr<TStockTrans> redeemed = makeDeal({TTT_FundSell, Funds, Fund, 1500, 1800, 3});
    ASSERT_TRUE(redeemed->Save());
    EXPECT_EQ(lines(split->ID).join(QLatin1Char(';')).toStdString(), "21|20|102|0|0|0");
    EXPECT_EQ(header(split->ID).toStdString(), "2000000|0|0|0");
    ASSERT_TRUE(redeemed->Delete());
    EXPECT_EQ(lines(split->ID).join(QLatin1Char(';')).toStdString(), "21|20|102|1500|0|0");
    EXPECT_EQ(testenv::HoldingFiguresAgainstReference(*conn.GetConnection()).join(QLatin1Char('\n')).toStdString(), "");
    expectCacheMatchesBook();
}

// A split whose units after it are more than the book stores is refused and leaves the book as it
// was, also when a purchase typed later would take it there.
TEST_F(FundSplitOrderTest, ASplitBeyondWhatTheBookStoresIsRefused)
{
    std::unique_ptr<TStockTrans> bought = makeDeal({TTT_FundBuy, Funds, Fund, 1000, 1000, 2});
    ASSERT_TRUE(bought->Save());
    std::unique_ptr<TStdTransaction> split = holdingtest::split(Funds, Fund, 1000, 1000000000, 1000000, 3)();
    ASSERT_TRUE(split->Save());
    const QString before = header(split->ID) + lines(split->ID).join(QLatin1Char(';'));
    std::unique_ptr<TStockTrans> more = makeDeal({TTT_FundBuy, Funds, Fund, 1000000000, 1000, 1});
    EXPECT_FALSE(more->Save());
    EXPECT_EQ((header(split->ID) + lines(split->ID).join(QLatin1Char(';'))).toStdString(), before.toStdString());
    EXPECT_EQ(balance(Funds, Fund).toStdString(), std::string("21|102|1000000000|1000"));
    expectCacheMatchesBook();
}

// ------------------------------------------------------------------------------------------------
// The units a split stores are those its dialog shows: the ratio of the units held just before it,
// kept to the cent as fund units are, for ratios that cannot be typed exactly.

struct SplitUnitsCase
{
    const char *name;
    double held;      // units bought before the split
    double ratio;     // as typed
    double shown;     // units after, as the dialog shows them
    double more;      // units bought later, dated before the split
    double shownMore; // the units after the split then
};

void PrintTo(const SplitUnitsCase &c, std::ostream *os) { *os << c.name; }

class FundSplitUnitsTest : public FundSplitOrderTest, public ::testing::WithParamInterface<SplitUnitsCase>
{
protected:
    // The split's units before and after, as its load gives them.
    std::pair<Currency, Currency> stored(int id)
    {
        TFundSplit s;
        EXPECT_TRUE(s.Load(id));
        return {s.TransFee, s.TackFee};
    }
};

TEST_P(FundSplitUnitsTest, StoresTheUnitsShownAndRedeemingThemLeavesNothing)
{
    const SplitUnitsCase &c = GetParam();
    std::unique_ptr<TStockTrans> bought = makeDeal({TTT_FundBuy, Funds, Fund, c.held, c.held, 2});
    ASSERT_TRUE(bought->Save());
    // As the dialog saves it: the units held before and the units after it shows.
    Currency after;
    ASSERT_TRUE(TFundSplit::UnitsAfter(units(c.held), TFundSplit::StoredRatio(c.ratio), after));
    EXPECT_EQ(after, units(c.shown));
    std::unique_ptr<TStdTransaction> split = holdingtest::split(Funds, Fund, c.held, c.shown, c.ratio, 4)();
    ASSERT_TRUE(split->Save());
    EXPECT_EQ(stored(split->ID).second, units(c.shown));
    EXPECT_EQ(stored(split->ID).first, units(c.held));
    EXPECT_EQ(balance(Funds, Fund).section(QLatin1Char('|'), 2, 2), fmt(units(c.shown)));

    // Redeeming exactly the units shown leaves no units, and the whole cost leaves with them.
    std::unique_ptr<TStockTrans> redeemed = makeDeal({TTT_FundSell, Funds, Fund, c.shown, c.held, 6});
    ASSERT_TRUE(redeemed->Save());
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|0|0"));

    // A purchase dated before the split typed later: the split follows the new holding, to the cent.
    std::unique_ptr<TStockTrans> earlier = makeDeal({TTT_FundBuy, Funds, Fund, c.more, c.more, 1});
    ASSERT_TRUE(earlier->Save());
    EXPECT_EQ(stored(split->ID).second, units(c.shownMore));
    EXPECT_EQ(stored(split->ID).first, units(c.held + c.more));
    EXPECT_EQ(balance(Funds, Fund).section(QLatin1Char('|'), 2, 2), fmt(units(c.shownMore - c.shown)));

    // Re-saved unchanged, that purchase and the split change nothing.
    const QString before = figures(split->ID);
    for (int id : {earlier->ID, split->ID}) {
        std::unique_ptr<TStdTransaction> again = TStdTransaction::LoadByID(id, TransTableRecorded);
        ASSERT_TRUE(again && again->Save());
    }
    EXPECT_EQ(figures(split->ID).toStdString(), before.toStdString());
    EXPECT_EQ(testenv::HoldingFiguresAgainstReference(*conn.GetConnection()).join(QLatin1Char('\n')).toStdString(), "");
    expectCacheMatchesBook();
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, FundSplitUnitsTest,
    ::testing::Values(SplitUnitsCase{"OneForThree", 4683000, 0.333333333, 1561000, 3, 1561001},
                      SplitUnitsCase{"SevenForThree", 3000, 2.333333333, 7000, 3, 7007},
                      SplitUnitsCase{"FourPlaces", 12345.67, 1.0523, 12991.35, 1, 12992.40},
                      SplitUnitsCase{"TinyHolding", 0.03, 0.333333333, 0.01, 0.03, 0.02},
                      SplitUnitsCase{"HugeHolding", 1400000001, 0.333333333, 466666666.53, 2, 466666667.20}),
    [](const auto &info) { return std::string(info.param.name); });

// A split an older writer stored, its units after as its dialog showed them and its ratio with more
// places: the base writer of that time, without the recomputation.
class OlderSplit : public TFundSplit
{
public:
    bool Save() override
    {
        Sum1 = TackFee - TransFee;
        FiscalFee = Currency::fromDouble(Ratio * 1000000.0);
        TStatement line;
        line.AcctID = AcctNo1;
        line.CategoryID = 20;
        line.TransObjectID = AssetID1;
        line.Amount = Sum1;
        Statements.Clear();
        Statements.Add(line);
        return TStdTransaction::Save();
    }
};

// The book's older split keeps its figures while what is held before it stays: a purchase before it
// re-saved unchanged changes nothing; one that really changes brings it to its ratio, to the cent.
TEST_F(FundSplitOrderTest, AnOlderSplitKeepsItsFiguresUntilADealBeforeItChanges)
{
    std::unique_ptr<TStockTrans> bought = makeDeal({TTT_FundBuy, Funds, Fund, 10000, 10000, 2});
    ASSERT_TRUE(bought->Save());
    OlderSplit older;
    older.AcctNo1 = Funds;
    older.AssetID1 = Fund;
    older.Ratio = 1.23456789;
    older.TransFee = units(10000);
    older.TackFee = units(12345.68);
    older.SetTransDate(day(4));
    ASSERT_TRUE(older.Save());
    balances.Refresh(nullptr);
    const QString before = figures(older.ID);

    std::unique_ptr<TStdTransaction> again = TStdTransaction::LoadByID(bought->ID, TransTableRecorded);
    ASSERT_TRUE(again && again->Save());
    EXPECT_EQ(figures(older.ID).toStdString(), before.toStdString());
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|12345.68|10000"));

    auto *purchase = dynamic_cast<TStockTrans *>(again.get());
    ASSERT_NE(purchase, nullptr);
    purchase->SetQuantity(units(10100));
    ASSERT_TRUE(purchase->Save());
    TFundSplit split;
    ASSERT_TRUE(split.Load(older.ID));
    EXPECT_EQ(split.TransFee, units(10100));
    EXPECT_EQ(split.TackFee, units(12469.14));
    EXPECT_EQ(balance(Funds, Fund), QStringLiteral("21|102|12469.14|10000"));
    expectCacheMatchesBook();
}

TEST_F(FundSplitOrderTest, ASplitsUnitsFollowItsRatioWhateverIsTypedBeforeIt) { expectUnitsFollowTheRatio(2); }
TEST_F(FundSplitOrderTest, ASplitStoredWithoutItsRatioTakesItFromItsUnits) { expectUnitsFollowTheRatio(0); }

} // namespace
} // namespace holding_order_test
