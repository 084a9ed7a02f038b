// The balance and holdings cache: its load, its line-by-line changes, the balances it answers, and
// the rule that ties them together: after any series of saves and deletes the cache holds what a
// fresh load of the book gives, and that is the sum of the recorded lines.
#include "ModelBook.h"
#include "TransTestData.h"

#include "AcctObjBalance.h"
#include "ClockToday.h"
#include "ReadParts.h"
#include "PriceMemory.h"
#include "StdAcct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>
#include <tuple>

namespace acct_obj_balance_test {

using namespace modeltest;

namespace {

// Accounts and objects of the fixture book.
constexpr int Cash = 1;      // cash, RMB
// These IDs are repeated as plain numbers in the insert statements of SetUp and in the raw rows of
// WalkCases, so a changed constant needs the same change there.
constexpr int Dollars = 2;   // current account, USD
constexpr int Stocks = 3;    // stock account, RMB, holds the share and its cash
constexpr int Policy = 4;    // insurance that is not a saving policy
constexpr int Saving = 5;    // insurance that is a saving policy
constexpr int Idle = 6;      // an account without lines
// A currency's ID is also the ID of its object, so money in an account is an item like a share:
// (Cash, Rmb) is the yuan in account 1, (Stocks, Share) the shares in account 3.
constexpr int Rmb = 1;
constexpr int Usd = 2;
constexpr int Share = 100;

// (LastSum, CurrenctSum, LastCost, Counts) of a pair.
using Sums = std::tuple<double, double, double, bool>;
using Pair = std::pair<int, int>;
using system_clock_point = std::chrono::system_clock::time_point;

// Opens a book with six accounts, two of them policies, and one share. Transactions get into it in
// two ways: save goes through the transaction object and so moves the cache, while seed and
// seedLines write rows behind its back, so the cache sees them only after a reload. sumsOf,
// freshLoad and linesSums give the holdings in one form from three sources, the cache, a new load
// and the plain lines, so that show can compare them as text.
class BalanceBook : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        native(QStringLiteral(
            "insert into TBStdAcct (ID, Name, AcctType, CurrType) values "
            "(1, '我的现金', 1, 1), (2, '美元活期', 2, 2), (3, '我的股票', 8, 1), (4, '意外险', 13, 1), "
            "(5, '分红险', 13, 1), (6, '空账户', 2, 1)"));
        // AsSave follows Jet's booleans, 0 for false and -1 for true. The accounts without a row
        // here are no policies and count like the saving one.
        native(QStringLiteral("insert into TBInsure (AcctID, AsSave) values (4, 0), (5, -1)"));
        native(QStringLiteral("insert into TBStdTransObject (TransObjID, ObjectTypeID, ObjName) values (100, 3, '浦发银行")
               + QChar(4) + QStringLiteral("600000')"));
        // Taken once, so the dates a test seeds and the border used by linesSums are measured from
        // the same day.
        today = jetdate::today();
    }

    void TearDown() override
    {
        // Both are global, so a setting or link left behind by one test would act on the next.
        SetAcctObjBalanceSetting(nullptr);
        SetAcctBalanceCacheLink({});
        ModelBook::TearDown();
    }

    // A recorded transaction of kind Kind on Date with Lines, saved through the transaction base.
    int save(TStdTransaction &t, TDateTime date, const std::vector<TStatement> &lines, int kind = TTT_Exp)
    {
        // The kind is set on every call, also for an edit: a caller that leaves it out turns the
        // transaction into TTT_Exp.
        t.Category.TransType = quint8(kind);
        t.SetTransDate(date);
        // A transaction loaded for an edit brings its old lines along; without this they would be
        // saved again beside the new ones.
        t.Statements.Clear();
        for (const TStatement &line : lines)
            t.Statements.Add(line);
        // A failed save is recorded but does not stop the test, and the ID is returned all the
        // same.
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    // A header and its lines written straight into the book (no cache involved).
    void seed(int id, int kind, TDateTime date, const std::vector<TStatement> &lines)
    {
        // One decimal is enough for whole and half days: noon is .5 of the serial.
        native(QStringLiteral("insert into TBTransaction (ID, TransType, TDate) values (%1, %2, %3)")
                   .arg(id)
                   .arg(kind)
                   .arg(date, 0, 'f', 1));
        seedLines(id, date, lines);
    }
    // Used alone it makes lines whose header does not exist, which a load must leave out.
    void seedLines(int transID, TDateTime date, const std::vector<TStatement> &lines)
    {
        // Amount and cost go in as the decimal text of a Currency, so no binary rounding gets into
        // the SQL.
        for (const TStatement &l : lines)
            native(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, "
                                  "TransDate) values (%1, %2, %3, %4, %5, %6, %7)")
                       .arg(transID)
                       .arg(l.AcctID)
                       .arg(l.CategoryID)
                       .arg(l.TransObjectID)
                       .arg(l.Amount.toString(), l.Cost.toString())
                       .arg(date, 0, 'f', 1));
    }

    // Keyed by the pair and not by the cache's text key, so that it compares with linesSums, which
    // knows no keys.
    static std::map<Pair, Sums> sumsOf(const TAcctObjBalance &c)
    {
        TAcctObjBalanceItemList items;
        c.CopyItemsTo(items);
        std::map<Pair, Sums> out;
        // Every item counts: a pair left at 0 in both sums must not linger, as the load leaves it out.
        for (const auto &[key, item] : items)
            out[{item->AcctID, item->TransObjectID}] = {item->LastSum, item->CurrenctSum, item->LastCost, item->Counts};
        // A pair that holds nothing but whose lines leave a cost: (0, 0, its cost, not counted), apart
        // from any item (an item that does not count holds no cost).
        for (const auto &[pair, cost] : c.LeftCosts())
            out[pair] = {0, 0, cost, false};
        return out;
    }
    // A fresh load of the book, by the walk of the lines; the select run as written must give the
    // same items, columns included.
    static std::map<Pair, Sums> freshLoad(TDateTime day = jetdate::today())
    {
        // Both caches get the same standard select. The first recognises it and sums the lines
        // itself; the second is told by WalkStandardLoad not to and runs the select. One call thus
        // compares the two ways of loading besides giving the result.
        TAcctObjBalance walked, selected;
        walked.SQLText = selected.SQLText = AcctObjBalanceLoadSQL(day);
        selected.WalkStandardLoad = false;
        walked.Refresh();
        selected.Refresh();
        EXPECT_EQ(itemsText(walked), itemsText(selected)) << "the walk against the select";
        return sumsOf(walked);
    }
    // Every item of a cache with every column, one line each in key order.
    static std::string itemsText(const TAcctObjBalance &c)
    {
        // Six decimals show more than the four that money has, so a sum that is off the money grid
        // by 0.00001 shows up as a difference too.
        TAcctObjBalanceItemList items;
        c.CopyItemsTo(items);
        std::string text;
        for (const auto &[key, item] : items)
            text += QStringLiteral("[%1] %2/%3 %4 %5 %6 %7 %8 %9 %10 %11\n")
                        .arg(key)
                        .arg(item->AcctID)
                        .arg(item->TransObjectID)
                        .arg(item->LastSum, 0, 'f', 6)
                        .arg(item->CurrenctSum, 0, 'f', 6)
                        .arg(item->LastCost, 0, 'f', 6)
                        .arg(item->Counts)
                        .arg(item->Name, item->CurrName)
                        .arg(item->CurrType)
                        .arg(item->TransName)
                        .toStdString();
        for (const auto &[pair, cost] : c.LeftCosts())
            text += QStringLiteral("[left %1/%2] %3\n").arg(pair.first).arg(pair.second).arg(cost, 0, 'f', 6).toStdString();
        return text;
    }
    // The sums of the recorded lines, read through SQLite itself and added up in ten-thousandths:
    // lines of accounts only, kind-65 category-23 lines count 0 in the quantities, a non-saving
    // policy holds nothing.
    std::map<Pair, Sums> linesSums()
    {
        // Whole ten-thousandths, so 0.1 + 0.2 - 0.3 is 1000 + 2000 - 3000 and comes to exactly 0.
        struct Raw
        {
            qint64 all = 0, upToToday = 0, cost = 0;
        };
        std::map<Pair, Raw> raw;
        // The inner joins drop the lines that no load may count: those without a header, of no
        // account (-1, -3, 99) or of an unknown object (999). The last column is 0 for a policy
        // that does not save; coalesce gives -1 to accounts without a policy.
        jet::Statement st = conn.GetConnection()->prepare(QStringLiteral(
            "SELECT s.AcctID, s.TransObjectID, s.Amount, s.Cost, s.TransDate, h.TransType, s.CategoryID, "
            "coalesce((SELECT AsSave FROM TBInsure i WHERE i.AcctID = s.AcctID), -1) "
            "FROM TBStatement s JOIN TBTransaction h ON h.ID = s.TransID JOIN TBStdAcct a ON a.ID = s.AcctID "
            "JOIN TBStdTransObject o ON o.TransObjID = s.TransObjectID"));
        while (st.step()) {
            // Skipped before the pair is touched, so a policy that does not save leaves neither a
            // holding nor a cost.
            if (st.columnInt(7) == 0)
                continue;
            Raw &r = raw[{int(st.columnInt(0)), int(st.columnInt(1))}];
            const bool given = st.columnInt(5) == 65 && st.columnInt(6) == 23;
            // Only the quantity is left out; the cost of such a line is still added below.
            const qint64 amount = given ? 0 : Currency::fromDouble(st.columnDouble(2)).raw;
            r.all += amount;
            // Dates are serials with the time of day as fraction, so a line of today at noon,
            // today + 0.5, belongs to later.
            if (st.columnDouble(4) <= today)
                r.upToToday += amount;
            r.cost += Currency::fromDouble(st.columnDouble(3)).raw;
        }
        std::map<Pair, Sums> out;
        // Three outcomes: a pair with a sum on either count is a holding, one with a cost alone is
        // a left cost, and one with neither gives no entry. 5 dollars received yesterday and spent
        // tomorrow are 0 over all dates but 5 up to today, so the pair is held.
        for (const auto &[pair, r] : raw)
            if (r.all != 0 || r.upToToday != 0)
                out[pair] = {Currency::fromRaw(r.all).toDouble(), Currency::fromRaw(r.upToToday).toDouble(),
                             Currency::fromRaw(r.cost).toDouble(), true};
            else if (r.cost != 0)
                out[pair] = {0, 0, Currency::fromRaw(r.cost).toDouble(), false}; // a cost left, as sumsOf shows it
        return out;
    }

    // Set in SetUp; linesSums splits the dates by it and therefore answers for this day alone.
    TDateTime today = 0;
};

// One line per pair in map order, so equal holdings give equal text and a failure prints the pairs
// that differ. Rounding to six decimals hides the tiny differences between doubles that an exact
// comparison of the tuples would report.
std::string show(const std::map<Pair, Sums> &sums)
{
    std::string text;
    for (const auto &[pair, s] : sums)
        text += QStringLiteral("%1/%2: %3 %4 %5 %6\n")
                    .arg(pair.first)
                    .arg(pair.second)
                    .arg(std::get<0>(s), 0, 'f', 6)
                    .arg(std::get<1>(s), 0, 'f', 6)
                    .arg(std::get<2>(s), 0, 'f', 6)
                    .arg(std::get<3>(s))
                    .toStdString();
    return text;
}

// ------------------------------------------------------------------------------------------------
// The load

using AcctObjBalanceLoadTest = BalanceBook;

TEST_F(AcctObjBalanceLoadTest, AnEmptyBookLoadsAnEmptyCache)
{
    InitAcctObjBalance();
    EXPECT_EQ(AcctObjBalance, &cache); // the open book's cache is reloaded, not replaced
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(cache.Loading);
    // No item is not a failure: an account without holdings has the balance 0, and nothing is
    // logged.
    EXPECT_EQ(cache.GetAcctBalance(Cash, true), 0);
    EXPECT_EQ(logRecords(), 0);
}

TEST_F(AcctObjBalanceLoadTest, LoadsOneItemPerHeldPairWithTheAccountsAndObjectsColumns)
{
    // The lines of account -1 are the other side of a transaction and belong to nobody's holding.
    seed(1, TTT_Exp, today - 10, {makeLine(Cash, 105, Rmb, -30), makeLine(-1, 105, Rmb, 30)});
    seed(2, TTT_Inc, today, {makeLine(Cash, 101, Rmb, 500.1234), makeLine(-1, 101, Rmb, -500.1234)});
    seed(3, TTT_Inc, today + 1, {makeLine(Cash, 101, Rmb, 7), makeLine(Dollars, 101, Usd, 12.5)}); // tomorrow
    seed(4, TTT_StockBuy, today - 3,
         {makeLine(Stocks, 20, Share, 200, 2400), makeLine(Stocks, 20, Rmb, -2400), makeLine(-1, 20, Share, 0)});
    // A warrant given up: its category-23 line moves no quantity, its cost still counts.
    seed(5, TTT_ExertionRightNo, today - 2, {makeLine(Stocks, 23, Rmb, 80, 5), makeLine(Stocks, 20, Share, -10, -1)});
    seed(6, TTT_InsurePayFee, today - 1, {makeLine(Policy, 60, Rmb, 300), makeLine(Saving, 60, Rmb, 200, 200)});
    // Lines summing to 0 on both counts; a line of no account; a line of an unknown object; a line
    // without a header; a counter-line that belongs to an account.
    seed(7, TTT_CashXfer, today - 5, {makeLine(Idle, 0, Rmb, 10), makeLine(Idle, 0, Rmb, -10)});
    seed(8, TTT_Exp, today - 5, {makeLine(99, 0, Rmb, 10), makeLine(Cash, 0, 999, 10), makeLine(-Stocks, 0, Rmb, 4)});
    // No seed call made a header 77, so these 1000 yuan must not reach the cash.
    seedLines(77, today - 5, {makeLine(Cash, 0, Rmb, 1000)});

    InitAcctObjBalance();

    // Cash is -30 + 500.1234 + 7 = 477.1234 over all dates and 470.1234 without tomorrow's 7. The
    // yuan of the stock account stay at -2400, since the 80 of category 23 are not counted, but
    // they take that line's cost of 5. The shares are 200 - 10 = 190 with a cost of 2400 - 1 =
    // 2399.
    const std::map<Pair, Sums> expected = {
        {{Cash, Rmb}, {477.1234, 470.1234, 0, true}},
        {{Dollars, Usd}, {12.5, 0, 0, true}},
        {{Stocks, Rmb}, {-2400, -2400, 5, true}},
        {{Stocks, Share}, {190, 190, 2399, true}},
        {{Saving, Rmb}, {200, 200, 200, true}},
    };
    EXPECT_EQ(show(sumsOf(cache)), show(expected));
    EXPECT_EQ(cache.Count(), 5);

    const TAcctObjBalanceItem *cash = cache.FindItem(Cash, Rmb);
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->Name, QStringLiteral("我的现金"));
    EXPECT_EQ(cash->CurrType, Rmb);
    EXPECT_EQ(cash->CurrName, QStringLiteral("人民币"));
    // The name of a currency object carries its code behind QChar(4), just as a share's does.
    EXPECT_EQ(cash->TransName, QStringLiteral("人民币") + QChar(4) + QStringLiteral("RMB"));
    const TAcctObjBalanceItem *dollars = cache.FindItem(Dollars, Usd);
    ASSERT_NE(dollars, nullptr);
    EXPECT_EQ(dollars->CurrType, Usd);
    EXPECT_EQ(dollars->CurrName, QStringLiteral("美元"));
    const TAcctObjBalanceItem *share = cache.FindItem(Stocks, Share);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->TransName, QStringLiteral("浦发银行") + QChar(4) + QStringLiteral("600000"));
    // Three ways to have lines but no item: a policy that does not save, the world outside, and
    // lines that cancel out (10 - 10).
    EXPECT_EQ(cache.FindItem(Policy, Rmb), nullptr);
    EXPECT_EQ(cache.FindItem(-1, Rmb), nullptr);
    EXPECT_EQ(cache.FindItem(Idle, Rmb), nullptr);
    EXPECT_EQ(logRecords(), 0);
}

// The load reads the sums in one pass over the lines. On a book with every case it must give the
// rows of the plain form that asks one subquery per pair.
TEST_F(AcctObjBalanceLoadTest, TheOnePassLoadGivesWhatThePlainFormGives)
{
    // Written in Jet's dialect, where a date stands between # signs; %1 takes the day. The inner
    // select over xxx and yyy adds up CurrenctSum anew for each pair, which is the work the
    // one-pass form does without.
    const QString plainForm = QStringLiteral(
        "select * from ( SELECT e.ObjectTypeID, F.* FROM (SELECT a.TransObjectID, a.AcctID, b.AcctType, b.CurrType,"
        "iif(isnull((select not AsSave  from TBInsure where AcctID=a.AcctID)),false, (select not AsSave from TBInsure "
        "where AcctID=a.AcctID)) as Zero, (Select chinesename from tbCurrency where id=b.currtype) AS currname, b.Name,"
        "iif((not zero) or isnull(zero),Sum(iif(a.TransType=65 and a.Categoryid=23, 0, a.Amount)),0) AS LastSum,  "
        "iif((not zero) or isnull(zero),Sum(a.Cost),0) AS LastCost, iif((not zero) or isnull(zero),(select "
        "Sum(iif(xxx.TransType=65 and yyy.CategoryID=23, 0, yyy.Amount)) from TBTransaction xxx, TBStatement yyy where "
        "xxx.id=yyy.TransID and yyy.AcctID=a.AcctID and yyy.TransObjectID=a.TransObjectID and yyy.Transdate<=#%1#),0) "
        "AS CurrenctSum, (select ObjName from TbStdTransObject where TransObjID=a.transobjectid) AS transname FROM "
        "(SELECT aaa.TransType,bbb.* FROM TBTransaction AS aaa, TBStatement AS bbb WHERE aaa.id=bbb.TransID ) AS a "
        "RIGHT JOIN TBStdAcct AS b ON a.AcctID = b.ID WHERE (((a.AcctID)<>-1 And Not (a.AcctID) Is Null)) GROUP BY "
        "a.TransObjectID, a.AcctID, b.AcctType, b.CurrType, b.Name) as F INNER JOIN TbStdTransObject as e ON "
        "f.TransObjectID =E.TransObjID order by ObjectTypeID) where CurrenctSum <> 0 or lastsum<>0")
                                  .arg(jetdate::formatDate(today));
    int id = 0;
    // Five days by eight accounts give the ids 1 to 40, the account changing fastest: Cash gets 1,
    // 9, 17, 25 and 33, Stocks 3, 11, 19, 27 and 35.
    for (int d : {-40, -1, 0, 1, 30})
        for (int acct : {Cash, Dollars, Stocks, Policy, Saving, 99, -1, -Stocks}) {
            // Every seventh id is a warrant given up and every third has category 23 in its first
            // line. Id 21, dated today on Saving, is both, so its 3.5 yuan are left out of the
            // sums while its cost of 5.25 counts.
            const int kind = (++id % 7 == 0) ? TTT_ExertionRightNo : TTT_Inc;
            seed(id, kind, today + d,
                 {makeLine(acct, id % 3 == 0 ? 23 : 101, acct == Stocks && id % 2 ? Share : Rmb, 0.5 * id - 7, 0.25 * id),
                  makeLine(acct, 20, id % 5 ? Usd : 999, id % 4 ? 3.3 : -3.3, -0.1)});
        }
    seed(++id, TTT_CashXfer, today - 2, {makeLine(Idle, 0, Rmb, 10), makeLine(Idle, 0, Rmb, -10)});
    seedLines(9999, today, {makeLine(Cash, 0, Rmb, 55)});

    TAcctObjBalance plain;
    // This text is not the standard load, so it runs as a select although WalkStandardLoad is not
    // switched off here.
    plain.SQLText = plainForm;
    plain.Refresh();
    TAcctObjBalance onePass;
    onePass.SQLText = AcctObjBalanceLoadSQL(today);
    onePass.WalkStandardLoad = false;
    onePass.Refresh();
    TAcctObjBalance walked;
    walked.SQLText = AcctObjBalanceLoadSQL(today);
    walked.Refresh();
    EXPECT_EQ(itemsText(walked), itemsText(onePass));
    // Without a minimum the comparisons below would also pass on empty caches.
    ASSERT_GE(plain.Count(), 8);
    EXPECT_EQ(show(sumsOf(onePass)), show(sumsOf(plain)));
    EXPECT_EQ(show(sumsOf(onePass)), show(linesSums()));

    TAcctObjBalanceItemList a, b;
    onePass.CopyItemsTo(a);
    plain.CopyItemsTo(b);
    // The loop reads both lists by one index, so they must be equally long first. It covers the
    // names and currencies, which the comparison through show leaves out.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].first, b[i].first);
        EXPECT_EQ(a[i].second->Name, b[i].second->Name);
        EXPECT_EQ(a[i].second->CurrType, b[i].second->CurrType);
        EXPECT_EQ(a[i].second->CurrName, b[i].second->CurrName);
        EXPECT_EQ(a[i].second->TransName, b[i].second->TransName);
    }
    EXPECT_EQ(logRecords(), 0);
}

// The standard load is given by a walk of the lines summed here; it must give the select's items
// on every kind of line, the edge rows included. Each case seeds its transactions (and rows written
// as they are, "%1" standing for today's serial) and compares the walk with the select for today,
// for yesterday and for tomorrow.
struct WalkCase
{
    const char *name;
    // Seeded in order with the ids 1, 2, 3 and so on. The rows count on that, as when one of them
    // names header 1.
    std::vector<std::tuple<int, int, std::vector<TStatement>>> transactions; // kind, days from today, lines
    // Run as SQL after the transactions, with each %1 replaced. They write what seed does not,
    // such as NULL, text or bytes in a column.
    std::vector<const char *> rows;
};

// Google Test finds this overload through the argument's namespace and prints the name instead of
// the bytes of the struct.
void PrintTo(const WalkCase &c, std::ostream *os) { *os << c.name; }

// The index of a case is its name in the test report, so a new case added at the end leaves the
// other names as they are.
std::vector<WalkCase> WalkCases()
{
    // Some traces. For today, Cash sold 10 shares four days ago and buys 10 in two days: 0 over
    // all dates but -10 up to today, so it is an item, with the cost 120.5. The stock account's
    // 300 - 300 shares leave 3600 - 3600 - 45.6 = -45.6, a left cost without an item. Where sums
    // come to zero, the 5 dollars earned yesterday and spent tomorrow are an item in the loads for
    // yesterday and today and gone in the load for tomorrow.
    return {
        {"a transfer between two accounts, both sides",
         {{TTT_CashXfer, -3, {makeLine(Cash, 0, Rmb, -250.5), makeLine(Saving, 0, Rmb, 250.5)}},
          {TTT_CashXfer, 0, {makeLine(Saving, 0, Rmb, -50), makeLine(Cash, 0, Rmb, 50)}}},
         {}},
        {"a transfer inside one account",
         {{TTT_CashXfer, -1, {makeLine(Cash, 0, Rmb, -80), makeLine(Cash, 0, Rmb, 80)}},
          {TTT_Inc, -1, {makeLine(Cash, 101, Rmb, 3), makeLine(-1, 101, Rmb, -3)}}},
         {}},
        {"two currencies and a currency exchange",
         {{TTT_Inc, -9, {makeLine(Dollars, 101, Usd, 1000), makeLine(-1, 101, Usd, -1000)}},
          {TTT_CashXfer, -2, {makeLine(Dollars, 0, Usd, -100), makeLine(Cash, 0, Rmb, 712.3456)}},
          {TTT_Exp, 2, {makeLine(Dollars, 105, Usd, -0.0001), makeLine(-Dollars, 105, Usd, 0.0001)}}},
         {}},
        {"shares bought and sold, cost, a warrant given up",
         {{TTT_StockBuy, -5, {makeLine(Stocks, 20, Share, 300, 3600), makeLine(Stocks, 20, Rmb, -3600)}},
          {TTT_StockSell, 1, {makeLine(Stocks, 20, Share, -300, -3600), makeLine(Stocks, 20, Rmb, 4000)}},
          {TTT_ExertionRightNo, -1, {makeLine(Stocks, 23, Share, 40, 7), makeLine(Stocks, 20, Rmb, 9)}}},
         {}},
        {"holdings that hold nothing but leave a cost: sold out, then a cost-reducing dividend; sold before bought; "
         "a non-saving policy's cost is nobody's",
         {{TTT_StockBuy, -5, {makeLine(Stocks, 20, Share, 300, 3600), makeLine(Stocks, 20, Rmb, -3600)}},
          {TTT_StockSell, -3, {makeLine(Stocks, 20, Share, -300, -3600), makeLine(Stocks, 20, Rmb, 4000)}},
          {TTT_StockInterest, -1, {makeLine(Stocks, 24, Share, 0, -45.6), makeLine(Stocks, 0, Rmb, 45.6)}},
          {TTT_StockSell, -4, {makeLine(Cash, 20, Share, -10, 0), makeLine(Cash, 20, Rmb, 130)}},
          {TTT_StockBuy, 2, {makeLine(Cash, 20, Share, 10, 120.5), makeLine(Cash, 20, Rmb, -120.5)}},
          {TTT_InsurePayFee, -1, {makeLine(Policy, 60, Rmb, 0, 300)}}},
         {}},
        {"policies: one that saves, one that does not",
         {{TTT_InsurePayFee, -1, {makeLine(Policy, 60, Rmb, 300, 300), makeLine(Saving, 60, Rmb, 200, 200)}}},
         {}},
        {"sums that come to zero, over all dates and up to today",
         {{TTT_Inc, -3, {makeLine(Cash, 101, Rmb, 0.1), makeLine(Cash, 101, Rmb, 0.2)}},
          {TTT_Exp, -2, {makeLine(Cash, 105, Rmb, -0.3)}},
          {TTT_Inc, -1, {makeLine(Dollars, 101, Usd, 5)}},
          {TTT_Exp, 1, {makeLine(Dollars, 105, Usd, -5)}}},
         {}},
        {"lines of no account, of an unknown object, of the world outside, without a header",
         {{TTT_Exp, -4, {makeLine(99, 0, Rmb, 10), makeLine(Cash, 0, 999, 10), makeLine(-Stocks, 0, Rmb, 4),
                         makeLine(-1, 0, Rmb, -24), makeLine(Cash, 0, Rmb, 1)}}},
         {"insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (777, 1, 0, 1, 1000, %1)"}},
        {"a time of day today, no date, no amount, no object, no cost",
         {{TTT_Inc, 0, {makeLine(Cash, 101, Rmb, 2)}}},
         {"insert into TBTransaction (ID, TransType, TDate) values (50, 1, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (50, 1, 101, 1, 7, 1, %1 + 0.5)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (50, 1, 101, 1, 11, 2, NULL)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (50, 2, 101, 2, NULL, 3, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (50, 1, 101, NULL, 13, 0, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (50, NULL, 101, 1, 17, 0, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (50, 3, 101, 100, 19, NULL, %1 - 1)"}},
        {"a header of no kind and a deleted transaction's leftover lines",
         {{TTT_Inc, -6, {makeLine(Cash, 101, Rmb, 40)}}},
         {"insert into TBTransaction (ID, TransType, TDate) values (60, NULL, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (60, 1, 23, 1, 6, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (61, 1, 23, 1, 600, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (NULL, 1, 0, 1, 900, %1)"}},
        {"header keys below zero, warrants given up among them",
         {{TTT_ExertionRightNo, -2, {makeLine(Stocks, 23, Share, 40, 7), makeLine(Stocks, 20, Rmb, 9)}}},
         {"insert into TBTransaction (ID, TransType, TDate) values (-3, 65, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (-3, 3, 23, 100, 70, 2, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (-3, 3, 20, 1, 5, 0, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (-4, 1, 0, 1, 300, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (2, 1, 0, 1, 800, %1)"}},
        {"header keys far apart",
         {{TTT_Inc, -1, {makeLine(Cash, 101, Rmb, 12)}}},
         {"insert into TBTransaction (ID, TransType, TDate) values (5000000, 65, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (5000000, 3, 23, 100, 70, 2, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (5000000, 1, 101, 1, 30, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (4999999, 1, 101, 1, 500, %1)"}},
        {"accounts, objects, kinds, categories and dates stored as text, bytes or fractions",
         {{TTT_ExertionRightNo, -1, {makeLine(Stocks, 20, Rmb, 9)}}},
         {"insert into TBTransaction (ID, TransType, TDate) values (70, '65x', %1)",
          "insert into TBTransaction (ID, TransType, TDate) values (71, 65.0, %1)",
          "insert into TBTransaction (ID, TransType, TDate) values (72, 65.5, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (70, 3, 23, 100, 7, 1, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (71, 3, '23x', 100, 11, 2, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (71, 3, 23.0, 100, 13, 3, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (71, 3, 23.5, 100, 17, 4, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) values (72, 3, 23, 100, 19, 5, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, '1x', 0, 1, 23, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, '2e0x', 0, 2, 29, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, '2.0 USD', 0, 2, 59, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, '-1x', 0, 1, 31, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, 1.5, 0, 1, 37, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, 1, 0, '1 yuan', 41, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, X'32', 0, 2.9, 43, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, 1, 0, 1, 47, 'day %1')",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (70, 1, 0, 1, 53, CAST(%1 AS BLOB))"}},
        {"line header keys written as text or with a fraction",
         {{TTT_Inc, -1, {makeLine(Cash, 101, Rmb, 12)}}, {TTT_ExertionRightNo, -1, {makeLine(Stocks, 20, Rmb, 9)}}},
         {"insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values ('1', 1, 101, 1, 1, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values ('x1', 1, 101, 1, 20, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (1.5, 1, 101, 1, 300, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (2.0, 3, 23, 100, 4000, %1)",
          "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (X'01', 1, 101, 1, 50000, %1)"}},
    };
}

// Takes the book from BalanceBook and the case from WithParamInterface; both bases are needed,
// since BalanceBook alone has no GetParam.
class WalkedLoadTest : public BalanceBook, public ::testing::WithParamInterface<WalkCase>
{
};

TEST_P(WalkedLoadTest, TheWalkOfTheLinesGivesWhatTheSelectGives)
{
    int id = 0;
    for (const auto &[kind, days, lines] : GetParam().transactions)
        seed(++id, kind, today + days, lines);
    for (const char *row : GetParam().rows)
        native(QString::fromUtf8(row).arg(today, 0, 'f', 1));
    // Read whole, and in three parts side by side whose sums must add up to the same.
    for (int parts : {1, 3}) {
        // In force until the end of this round of the outer loop. It needs its name, since an
        // unnamed object would be gone before the inner loop starts.
        const readparts::TPartsForTests split(parts);
        // A load for another day moves the border between held now and later: a line dated today
        // is later in the load for yesterday.
        for (int day : {0, -1, 1}) {
            SCOPED_TRACE(testing::Message() << "day " << day << ", parts " << parts);
            // The comparison of the walk with the select happens inside freshLoad; the returned
            // sums serve only the check against the lines.
            const std::map<Pair, Sums> walked = freshLoad(today + day);
            // linesSums splits the dates at today, so it can be compared for day 0 only.
            if (day == 0 && GetParam().rows.empty()) // the rows written as they are hold what linesSums does not read
                EXPECT_EQ(show(walked), show(linesSums()));
        }
    }
    EXPECT_EQ(logRecords(), 0);
}

// A test name may hold letters, digits and underscores only, while the case names have spaces and
// commas, so the index is used: case0, case1 and so on.
INSTANTIATE_TEST_SUITE_P(Cases, WalkedLoadTest, ::testing::ValuesIn(WalkCases()),
                         [](const ::testing::TestParamInfo<WalkCase> &info) { return "case" + std::to_string(info.index); });

TEST_F(AcctObjBalanceLoadTest, OnlyTheStandardLoadOfSomeDayIsWalked)
{
    // Receives the day written in the select. The one 400 days back shows that it is read from the
    // text and not taken from the clock.
    TDateTime day = 0;
    EXPECT_TRUE(IsAcctObjBalanceLoadSQL(AcctObjBalanceLoadSQL(today), day));
    EXPECT_EQ(day, std::trunc(today));
    EXPECT_TRUE(IsAcctObjBalanceLoadSQL(AcctObjBalanceLoadSQL(today - 400), day));
    EXPECT_EQ(day, std::trunc(today - 400));
    // One condition more, or one number changed, is enough to be refused, because such a select
    // asks for something else than the walk gives.
    EXPECT_FALSE(IsAcctObjBalanceLoadSQL(AcctObjBalanceLoadSQL(today) + QStringLiteral(" and AcctID=1"), day));
    EXPECT_FALSE(IsAcctObjBalanceLoadSQL(QString(AcctObjBalanceLoadSQL(today)).replace(QStringLiteral("a.AcctID<>-1"),
                                                                                      QStringLiteral("a.AcctID<>-2")),
                                         day));
    EXPECT_FALSE(IsAcctObjBalanceLoadSQL(QStringLiteral("select * from TBStatement where TransDate<#2020-01-01#"), day));
    EXPECT_FALSE(IsAcctObjBalanceLoadSQL(QString(), day));

    // A select that is not the standard one runs as written.
    seed(1, TTT_Inc, today - 1, {makeLine(Cash, 101, Rmb, 5), makeLine(Dollars, 101, Usd, 7)});
    // This condition leaves out account 2 instead of -1. The walk would have given the dollars, so
    // their absence below shows that the select itself was run.
    cache.SQLText = QString(AcctObjBalanceLoadSQL(today)).replace(QStringLiteral("a.AcctID<>-1"), QStringLiteral("a.AcctID<>2"));
    cache.Refresh();
    EXPECT_NE(cache.FindItem(Cash, Rmb), nullptr);
    EXPECT_EQ(cache.FindItem(Dollars, Usd), nullptr);
}

// Money and quantities add up exactly in the book; a holding whose lines come to 0 is empty even
// when their binary fractions do not cancel (0.1 + 0.2 - 0.3), over all dates and up to today.
TEST_F(AcctObjBalanceLoadTest, APairWhoseLinesComeToZeroInMoneyIsLeftOut)
{
    seed(1, TTT_Inc, today - 3, {makeLine(Cash, 101, Rmb, 0.1), makeLine(Cash, 101, Rmb, 0.2)});
    seed(2, TTT_Exp, today - 2, {makeLine(Cash, 105, Rmb, -0.3)});
    // Fund-like units bought in fractions and sold out, the sale dated tomorrow: held up to today
    // only.
    seed(3, TTT_StockBuy, today - 1, {makeLine(Stocks, 20, Share, 1234.5678, 100.1), makeLine(Stocks, 20, Share, 0.1)});
    // The units bought are 1234.5678 + 0.1 = 1234.6678 and the units sold 1000.4678 + 234.2 =
    // 1234.6678, so 0 is left over all dates. The cost does not go to 0: 100.1 - 80.08 = 20.02.
    seed(4, TTT_StockSell, today + 1, {makeLine(Stocks, 20, Share, -1000.4678, -80.08), makeLine(Stocks, 20, Share, -234.2)});
    InitAcctObjBalance();

    EXPECT_EQ(cache.FindItem(Cash, Rmb), nullptr);
    const TAcctObjBalanceItem *share = cache.FindItem(Stocks, Share);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->LastSum, 0);
    // Compared exactly, which works because the sums lie on the money grid and are not left as
    // added-up binary fractions.
    EXPECT_EQ(share->CurrenctSum, 1234.6678);
    EXPECT_EQ(share->LastCost, 20.02);
    QString ids;
    // Account 1 holds nothing, so only the two fixed numbers of the list come back and no object.
    GetHeldObjectIDs({QStringLiteral("1")}, ids);
    EXPECT_EQ(ids, QStringLiteral("-2,-1"));

    // Once the sale's day has passed, nothing is held at all.
    cache.SQLText = AcctObjBalanceLoadSQL(today + 1);
    cache.Refresh();
    // The lines still leave a cost of 20.02, but a cost alone makes no item.
    EXPECT_EQ(cache.Count(), 0);
}

// Lines whose sum lies beyond what a Currency holds (a damaged book) stop at its end: the balance
// keeps its sign instead of wrapping round to the other one.
TEST_F(AcctObjBalanceLoadTest, SumsBeyondTheMoneyRangeKeepTheirSign)
{
    // A Currency is a 64-bit count of ten-thousandths and ends near 922,337,203,685,477. One line
    // of 900,000,000,000,000 fits, two do not, and a sum that wrapped round would come out
    // negative.
    seed(1, TTT_Inc, today - 3, {makeLine(Cash, 101, Rmb, 900000000000000.0), makeLine(Cash, 101, Rmb, 900000000000000.0)});
    seed(2, TTT_Exp, today - 2, {makeLine(Stocks, 105, Rmb, -900000000000000.0), makeLine(Stocks, 105, Rmb, -900000000000000.0)});
    InitAcctObjBalance();
    const TAcctObjBalanceItem *cash = cache.FindItem(Cash, Rmb);
    const TAcctObjBalanceItem *bank = cache.FindItem(Stocks, Rmb);
    ASSERT_NE(cash, nullptr);
    ASSERT_NE(bank, nullptr);
    // More than one line alone, so the second was added up to the limit and not dropped.
    EXPECT_GT(cash->LastSum, 900000000000000.0);
    EXPECT_LT(bank->LastSum, -900000000000000.0);
}

TEST_F(AcctObjBalanceLoadTest, AResultWithoutTheRequiredColumnsLeavesTheCacheEmpty)
{
    // One item is loaded first, so the count of 0 after the refused load shows that it also clears
    // what was there.
    seed(1, TTT_Inc, today, {makeLine(Cash, 101, Rmb, 5)});
    InitAcctObjBalance();
    ASSERT_EQ(cache.Count(), 1);

    // A load the book refuses: logged, nothing cached, every balance 0.
    cache.SQLText = QStringLiteral("select * from NoSuchTable");
    cache.Refresh();
    EXPECT_EQ(cache.Count(), 0);
    // A refused load has to leave this flag down just like a finished one.
    EXPECT_FALSE(cache.Loading);
    EXPECT_EQ(cache.GetAcctBalance(Cash, true), 0);
    EXPECT_GT(logRecords(), 0);

    // A result that lacks the sum column, or the name column while NameField asks for it.
    for (const char *sql : {"select AcctID, TransObjectID, Name from TBStatement, TBStdAcct where AcctID=TBStdAcct.ID",
                            "select AcctID, TransObjectID, Amount as LastSum from TBStatement"}) {
        ASSERT_TRUE(q->OpenSQL(QString::fromLatin1(sql)));
        // Here the caller opens the query and closes it again; Refresh only reads it.
        cache.Refresh(q->GetADOQuery());
        q->Close();
        EXPECT_EQ(cache.Count(), 0) << sql;
    }
}

TEST_F(AcctObjBalanceLoadTest, ReadsAForeignResultByItsColumnNames)
{
    seed(1, TTT_Inc, today - 1, {makeLine(Cash, 101, Rmb, 5), makeLine(Stocks, 20, Share, 8, 80)});
    // Sums up to a date, as an importer reads them, with a result of its own column names.
    ASSERT_TRUE(q->OpenSQL(QStringLiteral(
        "select AcctID as A, TransObjectID as O, Sum(Amount) as Q, Sum(Cost) as LastCost from TBStatement "
        "group by AcctID, TransObjectID")));
    TAcctObjBalance other;
    other.AcctField = QStringLiteral("A");
    other.KeyObjField = other.ObjField = QStringLiteral("O");
    // One column may serve two fields: the result has a single sum, so LastSum and CurrenctSum
    // both come out as 8.
    other.LastSumField = other.CurrentSumField = QStringLiteral("Q");
    // An empty field name means that the column is not asked for. With the default name this
    // result would be refused, as in the test above.
    other.NameField.clear();
    other.Refresh(q->GetADOQuery());
    q->Close();

    ASSERT_EQ(other.Count(), 2);
    const TAcctObjBalanceItem *share = other.FindItem(Stocks, Share);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->LastSum, 8);
    EXPECT_EQ(share->CurrenctSum, 8);
    EXPECT_EQ(share->LastCost, 80);
    EXPECT_TRUE(share->Counts); // no Zero column
    EXPECT_EQ(share->Name, QString());
    EXPECT_EQ(share->CurrType, 0);
    // The name comes from the object's row even when the result has none.
    EXPECT_EQ(share->TransName, QStringLiteral("浦发银行") + QChar(4) + QStringLiteral("600000"));

    // Without an account column every pair belongs to account -1.
    ASSERT_TRUE(q->OpenSQL(QStringLiteral("select TransObjectID as O, Sum(Amount) as Q from TBStatement group by 1")));
    other.AcctField.clear();
    other.Refresh(q->GetADOQuery());
    q->Close();
    // The two rows are now the pairs (-1, Rmb) and (-1, Share); the items of the first result are
    // gone, or the count would be higher.
    EXPECT_EQ(other.Count(), 2);
    ASSERT_NE(other.FindItem(-1, Share), nullptr);
    EXPECT_EQ(other.FindItem(-1, Share)->AcctID, -1);
}

// ------------------------------------------------------------------------------------------------
// Line by line

using ChangeBalanceTest = BalanceBook;

TEST_F(ChangeBalanceTest, NewAndCachedPairsFollowTheLinesDate)
{
    struct Step
    {
        const char *what;
        int acct;
        // A fraction is a time of day: 0.5 is today at noon.
        TDateTime offset; // days from today
        double amount;
        // Whether the pair has an item after the step; the sums are compared only if it has.
        bool present;
        double lastSum, currentSum;
    };
    // Each step works on what the ones before it left. LastSum runs 50, 75, 70, 71, 76.0001, 76
    // and then 76 - 76 = 0, while CurrenctSum takes only the lines up to today at 00:00: -5, then
    // 0.0001, then 0. CurrenctSum at 0 alone keeps the item; it goes when both are 0.
    const Step steps[] = {
        {"a line dated tomorrow, new pair", Cash, 1, 50, true, 50, 0},
        {"tomorrow again, cached pair", Cash, 1, 25, true, 75, 0},
        {"yesterday", Cash, -1, -5, true, 70, -5},
        {"today at noon counts as later", Cash, 0.5, 1, true, 71, -5},
        {"today at 00:00", Cash, 0, 5.0001, true, 76.0001, 0.0001},
        {"today's part back to 0", Cash, 0, -0.0001, true, 76, 0},
        {"both sums exactly 0: removed", Cash, 1, -76, false, 0, 0},
        {"amount 0 on a new pair makes its item", Dollars, 0, 0, true, 0, 0},
        {"a change to exactly 0 removes it", Dollars, 0, 0, false, 0, 0},
        {"the world outside is nobody's holding", -1, 0, 40, false, 0, 0},
        {"nor is account 0", 0, 0, 40, false, 0, 0},
        {"nor a counter-line of an account", -Stocks, 0, 40, false, 0, 0},
    };
    for (const Step &s : steps) {
        // The pointer returned is the cache's own item, and null when the change removed the pair
        // or did not accept it.
        const TAcctObjBalanceItem *returned = cache.ChangeBalance(s.acct, Rmb, today + s.offset, s.amount);
        const TAcctObjBalanceItem *item = cache.FindItem(s.acct, Rmb);
        EXPECT_EQ(returned, item) << s.what;
        ASSERT_EQ(item != nullptr, s.present) << s.what;
        if (item) {
            EXPECT_EQ(item->LastSum, s.lastSum) << s.what;
            EXPECT_EQ(item->CurrenctSum, s.currentSum) << s.what;
            EXPECT_EQ(item->AcctID, s.acct);
            EXPECT_EQ(item->TransObjectID, Rmb);
        }
    }
    EXPECT_EQ(logRecords(), 0);
}

// An income dated the new day and saved a moment after midnight is today's at once, as a fresh load
// of the book counts it.
TEST_F(ChangeBalanceTest, ALineOfTheNewDaySavedJustAfterMidnightCountsAsToday)
{
    const QDate day(2024, 3, 1);
    system_clock_point clock;
    // The source installed below reads the captured clock at each call, so setting it here moves
    // the time for the cache too.
    const auto at = [&clock](const QDate &date, const QTime &time) {
        clock = system_clock_point(std::chrono::milliseconds(QDateTime(date, time).toMSecsSinceEpoch()));
    };
    SetClockTodaySource([&clock] { return clock; });
    at(day, QTime(23, 59, 59, 900));
    // Booked a tenth of a second before midnight, so the cache has already worked on the old day
    // when the date changes.
    cache.ChangeBalance(Cash, Rmb, jetdate::fromDate(day), 455);
    at(day.addDays(1), QTime(0, 0, 0, 100));
    // A day remembered from the first change would call this line tomorrow's and give 555 over all
    // dates but 455 up to today.
    const TAcctObjBalanceItem *item = cache.ChangeBalance(Cash, Rmb, jetdate::fromDate(day.addDays(1)), 100);
    // Taken back before the checks: the source refers to the local clock, and a fatal check would
    // leave the test early.
    SetClockTodaySource({});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->LastSum, 555);
    EXPECT_EQ(item->CurrenctSum, 555);
}

TEST_F(ChangeBalanceTest, SumsStayOnTheMoneyGridSoAHoldingThatRunsOutLeaves)
{
    // 0.1 + 0.2 - 0.3 is not 0 in binary floating point; a holding must not linger at 5.5e-17.
    cache.ChangeBalance(Cash, Rmb, today, 0.1, 0.1);
    cache.ChangeBalance(Cash, Rmb, today, 0.2, 0.2);
    // As doubles 0.1 + 0.2 gives 0.30000000000000004; brought to four decimals it equals 0.3, so
    // the exact comparison holds.
    EXPECT_EQ(cache.FindItem(Cash, Rmb)->LastSum, 0.3);
    EXPECT_EQ(cache.FindItem(Cash, Rmb)->LastCost, 0.3);
    // No cost is given back here, yet the item goes: the two quantities decide, not the cost.
    EXPECT_EQ(cache.ChangeBalance(Cash, Rmb, today, -0.3), nullptr);
    EXPECT_EQ(cache.FindItem(Cash, Rmb), nullptr);

    double expected = 0;
    for (int i = 1; i <= 1000; ++i) {
        // A repeatable spread of amounts within -5 and 5.0002, both signs among them: i = 1 gives
        // 7919 - 50000 = -42081, which is -4.2081.
        const double amount = Currency::fromRaw(i * 7919 % 100003 - 50000).toDouble();
        cache.ChangeBalance(Cash, Usd, today, amount);
        expected += amount;
    }
    ASSERT_NE(cache.FindItem(Cash, Usd), nullptr);
    // The doubles in expected are brought to the grid once at the end. Each amount is a whole
    // number of ten-thousandths, so both ways have to reach the same value.
    EXPECT_EQ(cache.FindItem(Cash, Usd)->LastSum, Currency::fromDouble(expected).toDouble());
}

// A stored line never leaves a pair at 0 behind: a new pair that the line leaves at 0 gets no item,
// while the account code's request for a pair's item (ChangeBalance with Amount 0) still makes one.
TEST_F(ChangeBalanceTest, ALineThatLeavesANewPairAtZeroMakesNoItem)
{
    // The cost of 25 does not make an item either, just as a load gives none for a cost alone.
    EXPECT_EQ(cache.ChangeLineBalance(Cash, Rmb, today, 0, 25), nullptr);
    EXPECT_EQ(cache.FindItem(Cash, Rmb), nullptr);
    EXPECT_EQ(cache.ChangeLineBalance(Policy, Rmb, today, 300, 300), nullptr); // a policy that holds nothing
    EXPECT_EQ(cache.FindItem(Policy, Rmb), nullptr);

    const TAcctObjBalanceItem *future = cache.ChangeLineBalance(Cash, Usd, today + 1, 10);
    ASSERT_NE(future, nullptr); // held over all dates, not yet today
    EXPECT_EQ(future->LastSum, 10);
    EXPECT_EQ(future->CurrenctSum, 0);
    // Taking a line back is the same call with the amount negated; the pair is then at 0 on both
    // counts and its item goes.
    EXPECT_EQ(cache.ChangeLineBalance(Cash, Usd, today + 1, -10), nullptr);

    ASSERT_NE(cache.ChangeBalance(Dollars, Usd, today, 0), nullptr);
    EXPECT_NE(cache.FindItem(Dollars, Usd), nullptr);
    QString held;
    GetHeldObjectIDs({QString::number(Cash)}, held);
    EXPECT_EQ(held, QStringLiteral("-2,-1"));
}

TEST_F(ChangeBalanceTest, ANonSavingPolicyHoldsNothingAsTheLoadGivesIt)
{
    // 300 is passed in twice, but the item does not count, so nothing is added to its sums or its
    // cost.
    const TAcctObjBalanceItem *item = cache.ChangeBalance(Policy, Rmb, today - 1, 300, 300);
    ASSERT_NE(item, nullptr); // a new pair's item stays
    EXPECT_FALSE(item->Counts);
    EXPECT_EQ(item->LastSum, 0);
    EXPECT_EQ(item->CurrenctSum, 0);
    EXPECT_EQ(item->LastCost, 0);
    EXPECT_EQ(cache.GetAcctBalance(Policy, false), 0);

    // A saving policy and an account without a policy count.
    EXPECT_TRUE(cache.ChangeBalance(Saving, Rmb, today, 200)->Counts);
    EXPECT_TRUE(cache.ChangeBalance(Cash, Rmb, today, 200)->Counts);
    EXPECT_EQ(cache.GetAcctBalance(Saving, false), 200);
}

TEST_F(ChangeBalanceTest, TheBookSwitchStopsEveryChange)
{
    cache.ChangeBalance(Cash, Rmb, today, 10);
    TBusiSetting setting;
    setting.UseBalanceCache = false;
    // The cache keeps the pointer and reads the switch at each call: setting it back to true
    // further down works without a second call.
    SetAcctObjBalanceSetting(&setting);

    // Null here does not mean that the item is gone: the old one stays with its 10, as the checks
    // below show. While the switch is off, a caller must not take null for an empty holding.
    EXPECT_EQ(cache.ChangeBalance(Cash, Rmb, today, 5), nullptr);
    EXPECT_EQ(cache.ChangeBalance(Dollars, Usd, today, 5), nullptr);
    EXPECT_FALSE(cache.DeleteItem(Cash, Rmb));
    cache.SetObjectName(Rmb, QStringLiteral("新名"));
    ASSERT_NE(cache.FindItem(Cash, Rmb), nullptr);
    EXPECT_EQ(cache.FindItem(Cash, Rmb)->LastSum, 10);
    // An item made by a change has no object name yet, and the SetObjectName call with the switch
    // off left it so.
    EXPECT_EQ(cache.FindItem(Cash, Rmb)->TransName, QString());
    EXPECT_EQ(cache.Count(), 1);

    setting.UseBalanceCache = true;
    cache.SetObjectName(Rmb, QStringLiteral("新名"));
    EXPECT_EQ(cache.FindItem(Cash, Rmb)->TransName, QStringLiteral("新名"));
    // True only when there was an item to remove, so the second call gives false.
    EXPECT_TRUE(cache.DeleteItem(Cash, Rmb));
    EXPECT_FALSE(cache.DeleteItem(Cash, Rmb));
}

TEST_F(ChangeBalanceTest, ItemsAreKeptInKeyOrderAndNameTheirObjectOnce)
{
    cache.ChangeBalance(Stocks, Share, today, 1);
    cache.ChangeBalance(Cash, Usd, today, 1);
    cache.ChangeBalance(Stocks, Rmb, today, 1);
    cache.GetOrAddItem(12, 3);
    TAcctObjBalanceItemList items;
    // CopyItemsTo appends: what the list already holds stays in front, so a caller that reuses a
    // list has to clear it first.
    items.append({QStringLiteral("before"), nullptr});
    cache.CopyItemsTo(items);
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].first, QStringLiteral("before"));
    QString key;
    // Both numbers are set right-aligned in ten places, so text order is number order: account 12
    // comes after 3, and object 100 after 1.
    TAcctObjBalance::MakeKey(Cash, Usd, key);
    EXPECT_EQ(key, QStringLiteral("         1         2"));
    const QStringList keys = {items[1].first, items[2].first, items[3].first, items[4].first};
    EXPECT_EQ(keys, (QStringList{QStringLiteral("         1         2"), QStringLiteral("         3         1"),
                                 QStringLiteral("         3       100"), QStringLiteral("        12         3")}));
    // The copy holds pointers to the cache's items and no items of its own, so they are good only
    // as long as the cache keeps them.
    EXPECT_EQ(items[3].second, cache.FindItem(Stocks, Share));

    TAcctObjBalanceItem *share = cache.FindItem(Stocks, Share);
    QString name;
    // Reads the name from the object's row on the first call and keeps it. An empty name means not
    // read yet, which is why SetObjName with an empty string makes the next call read the row
    // again.
    share->GetObjName(name);
    EXPECT_EQ(name, QStringLiteral("浦发银行") + QChar(4) + QStringLiteral("600000"));
    native(QStringLiteral("update TBStdTransObject set ObjName='改名' where TransObjID=100"));
    share->GetObjName(name); // known: not read again
    EXPECT_EQ(name, QStringLiteral("浦发银行") + QChar(4) + QStringLiteral("600000"));
    share->SetObjName(QString());
    share->GetObjName(name);
    EXPECT_EQ(name, QStringLiteral("改名"));
}

// ------------------------------------------------------------------------------------------------
// The cache after saves, edits and deletes

struct Step
{
    const char *what;
    char op;   // 'n' new transaction in slot, 'e' edit the slot's transaction, 'd' delete it
    // Names a transaction across the steps: a later 'e' or 'd' means the one that 'n' put there.
    int slot;
    int days;  // date: days from today
    // The complete new lines, for an edit too; a delete uses neither these nor days.
    std::vector<TStatement> lines;
    // Has to be repeated for an edit, since save writes the kind each time.
    int kind = TTT_Exp;
};

// The order matters: an edit or delete needs its slot filled before, and the last steps empty the
// pairs one after the other, so that nothing is held at the end.
std::vector<Step> Scenario()
{
    // The dollars: 300.25 earned and 300.25 spent leave 0 and no item, the transfer brings 100.01,
    // deleting the spending makes it 400.26, deleting the income 100.01 and deleting the transfer
    // 0. The shares: after 50 are sold, the purchase of 200 moves to next month, which gives 150
    // over all dates but -50 up to today, until the sale is deleted.
    return {
        {"cash expense last month", 'n', 0, -30, {makeLine(Cash, 105, Rmb, -120.5), makeLine(-1, 105, Rmb, 120.5)}},
        {"dollar income today", 'n', 1, 0, {makeLine(Dollars, 101, Usd, 300.25), makeLine(-Dollars, 101, Usd, -300.25)},
         TTT_Inc},
        {"share purchase with its cost", 'n', 2, -3,
         {makeLine(Stocks, 20, Share, 200, 2400.1, -2400.1), makeLine(Stocks, 20, Rmb, -2400.1), makeLine(-1, 25, Rmb, 5)},
         TTT_StockBuy},
        {"salary next week", 'n', 3, 7, {makeLine(Cash, 101, Rmb, 8000), makeLine(-1, 101, Rmb, -8000)}, TTT_Inc},
        {"premiums of both policies", 'n', 4, -1,
         {makeLine(Policy, 60, Rmb, 150, 150), makeLine(Saving, 60, Rmb, 150, 150), makeLine(Cash, 60, Rmb, -300)}},
        {"the expense corrected", 'e', 0, -30, {makeLine(Cash, 106, Rmb, -20.3), makeLine(-1, 106, Rmb, 20.3)}},
        {"the salary moved to today", 'e', 3, 0, {makeLine(Cash, 101, Rmb, 8000), makeLine(-1, 101, Rmb, -8000)},
         TTT_Inc},
        {"a part of the shares sold", 'n', 5, -2,
         {makeLine(Stocks, 20, Share, -50, -600.03), makeLine(Stocks, 20, Rmb, 700.7), makeLine(-1, 22, Rmb, -100.67)},
         TTT_StockSell},
        {"the dollars spent to the last cent", 'n', 6, 0,
         {makeLine(Dollars, 105, Usd, -300.25), makeLine(-1, 105, Usd, 300.25)}},
        {"the purchase moved to next month", 'e', 2, 30,
         {makeLine(Stocks, 20, Share, 200, 2400.1, -2400.1), makeLine(Stocks, 20, Rmb, -2400.1), makeLine(-1, 25, Rmb, 5)},
         TTT_StockBuy},
        {"the sale deleted", 'd', 5, 0, {}},
        {"a cash transfer into dollars", 'n', 7, -4,
         {makeLine(Cash, 0, Rmb, -710.1), makeLine(Dollars, 0, Usd, 100.01)}, TTT_CurrExchange},
        {"the dollar spending deleted", 'd', 6, 0, {}},
        {"the policy premium deleted", 'd', 4, 0, {}},
        {"the purchase rewritten into one line of zero", 'e', 2, -3, {makeLine(Stocks, 20, Share, 0, 0)}, TTT_StockBuy},
        {"the salary deleted", 'd', 3, 0, {}},
        {"the last expense of the cash deleted", 'd', 0, 0, {}},
        {"the dollar income deleted", 'd', 1, 0, {}},
        {"the transfer deleted", 'd', 7, 0, {}},
    };
}

class AcctObjBalanceScenarioTest : public BalanceBook
{
};

// Changes the live cache one step at a time and compares all of it after each, so a difference
// that a later step would cancel is still seen at the step that made it.
TEST_F(AcctObjBalanceScenarioTest, AfterEverySaveEditAndDeleteTheCacheEqualsAFreshLoadAndTheLines)
{
    InitAcctObjBalance();
    std::map<int, std::unique_ptr<TStdTransaction>> transactions;
    for (const Step &s : Scenario()) {
        SCOPED_TRACE(s.what);
        switch (s.op) {
        case 'n':
            // Kept per slot because a later delete goes through the object that first saved the
            // transaction.
            transactions[s.slot] = std::make_unique<TStdTransaction>();
            save(*transactions[s.slot], today + s.days, s.lines, s.kind);
            break;
        case 'e': {
            // Edited as the registers do: loaded afresh, lines rebuilt, saved.
            TStdTransaction edit;
            // The edit runs on a second object, so the one in the slot keeps the lines it was
            // first saved with.
            ASSERT_TRUE(edit.Load(transactions[s.slot]->ID));
            save(edit, today + s.days, s.lines, s.kind);
            break;
        }
        case 'd':
            // After an edit the slot's object may hold outdated lines: the expense was saved with
            // -120.5 and then edited to -20.3. The cache has to give back the -20.3 that is in the
            // book, or the checks below fail.
            ASSERT_TRUE(transactions[s.slot]->Delete());
            break;
        }
        const std::string now = show(sumsOf(cache));
        EXPECT_EQ(now, show(freshLoad()));
        // A second witness: the load and the line-by-line changes could agree on a wrong sum that
        // adding up the plain lines would show.
        EXPECT_EQ(now, show(linesSums()));
    }
    // Every holding has run out but the purchase's line of zero: nothing is held.
    EXPECT_EQ(show(sumsOf(cache)), std::string());
    EXPECT_EQ(logRecords(), 0);
}

// ------------------------------------------------------------------------------------------------
// Balances

class AcctBalanceTest : public BalanceBook
{
protected:
    void SetUp() override
    {
        BalanceBook::SetUp();
        memory = std::make_unique<TPriceMemory>();
        savedMemory = PriceMemory;
        // The prices go into a memory of the test's own, which stands in for the global one until
        // TearDown.
        PriceMemory = memory.get();
        // A share at 12.5 yuan; a dollar at 7.2 yuan.
        memory->AddRecord({today - 1, Rmb, Currency::fromDouble(12.5), Share, Currency::fromUnits(1)});
        // The record gives the price of object Usd in currency Rmb, so going from yuan to dollars
        // has to divide by 7.2.
        memory->AddRecord({today - 1, Rmb, Currency::fromDouble(7.2), Usd, Currency::fromUnits(1)});
    }
    void TearDown() override
    {
        // The global gets its old value back before the memory is freed, so it is not left
        // pointing at freed prices.
        PriceMemory = savedMemory;
        memory.reset();
        BalanceBook::TearDown();
    }

    std::unique_ptr<TPriceMemory> memory;
    TPriceMemory *savedMemory = nullptr;
};

TEST_F(AcctBalanceTest, AnAccountsBalanceIsItsHoldingsAtTheLatestPrices)
{
    seed(1, TTT_StockBuy, today - 3, {makeLine(Stocks, 20, Share, 200, 2400), makeLine(Stocks, 20, Rmb, 1000)});
    seed(2, TTT_StockBuy, today + 2, {makeLine(Stocks, 20, Share, 10, 125)});
    seed(3, TTT_Inc, today, {makeLine(Dollars, 101, Usd, 100)});
    InitAcctObjBalance();

    // False asks for the holdings up to today: 200 * 12.5 + 1000 = 3500. True takes in the
    // purchase dated in two days: 210 * 12.5 + 1000 = 3625.
    EXPECT_DOUBLE_EQ(cache.GetAcctBalance(Stocks, false), 200 * 12.5 + 1000);
    EXPECT_DOUBLE_EQ(cache.GetAcctBalance(Stocks, true), 210 * 12.5 + 1000);
    // A balance is in the account's own currency, so the dollars stay 100 and are not turned into
    // 720 yuan.
    EXPECT_DOUBLE_EQ(cache.GetAcctBalance(Dollars, true), 100);
    EXPECT_EQ(cache.GetAcctBalance(Idle, true), 0);
    // Account 77 has no row; asking for it is answered like an empty account.
    EXPECT_EQ(cache.GetAcctBalance(77, true), 0);

    // An item made line by line learns its account's currency when a balance is asked.
    cache.ChangeBalance(Dollars, Rmb, today, 72);
    // The change itself does not fill in a currency; 0 marks it as not known yet.
    EXPECT_EQ(cache.FindItem(Dollars, Rmb)->CurrType, 0);
    // The 72 yuan are turned into the account's dollars, 72 / 7.2 = 10, so the balance is 110.
    // That needs the currency of the account, which the call therefore puts into the item.
    EXPECT_DOUBLE_EQ(cache.GetAcctBalance(Dollars, true), 100 + 72 / 7.2);
    EXPECT_EQ(cache.FindItem(Dollars, Rmb)->CurrType, Usd);
    // An item of an account without a row stays at currency 0.
    cache.ChangeBalance(77, Rmb, today, 3);
    // With no currency known there is no rate to use, and the 3 count as they are.
    EXPECT_DOUBLE_EQ(cache.GetAcctBalance(77, true), 3);
    EXPECT_EQ(cache.FindItem(77, Rmb)->CurrType, 0);
}

TEST_F(AcctBalanceTest, ConvertsASumFromTheAccountsCurrency)
{
    seed(1, TTT_Inc, today, {makeLine(Dollars, 101, Usd, 100)});
    InitAcctObjBalance();
    EXPECT_DOUBLE_EQ(cache.ConvertAcctSum(Dollars, Rmb, 100), 720);  // from its item
    EXPECT_DOUBLE_EQ(cache.ConvertAcctSum(Dollars, Usd, 100), 100);
    EXPECT_EQ(cache.ConvertAcctSum(Dollars, Rmb, 0), 0);
    native(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType) values (7, '美元现金', 1, 2)"));
    EXPECT_DOUBLE_EQ(cache.ConvertAcctSum(7, Rmb, 10), 72);          // from its row
    // Cash has no item in this book, so its currency too comes from its row; 72 yuan are 72 / 7.2
    // = 10 dollars.
    EXPECT_DOUBLE_EQ(cache.ConvertAcctSum(Cash, Usd, 72), 10);
    EXPECT_DOUBLE_EQ(cache.ConvertAcctSum(88, Usd, 72), 72);         // no such account: rate 1
}

TEST_F(AcctBalanceTest, HeldObjectsAsAnInList)
{
    seed(1, TTT_StockBuy, today, {makeLine(Stocks, 20, Share, 200), makeLine(Stocks, 20, Rmb, 1000),
                                  makeLine(Cash, 0, Rmb, 5), makeLine(Dollars, 0, Usd, 5)});
    InitAcctObjBalance();
    struct Case
    {
        QStringList accts;
        const char *ids;
    };
    // The text goes between the brackets of an SQL in (...), where an empty list would not do: -1
    // closes it in every case, and -2 opens it once accounts were given. No accounts thus give -1,
    // accounts without holdings -2,-1. An object appears once: accounts 1 and 3 both hold yuan,
    // and the 1 is there a single time.
    const Case cases[] = {
        {{}, "-1"},
        {{QStringLiteral("6")}, "-2,-1"},
        {{QStringLiteral("3")}, "-2,1,100,-1"},
        {{QStringLiteral("1"), QStringLiteral("3")}, "-2,1,100,-1"},
        {{QStringLiteral("2"), QStringLiteral("3")}, "-2,2,1,100,-1"},
        {{QStringLiteral(" 3"), QStringLiteral("03")}, "-2,-1"}, // the exact text of an ID only
    };
    for (const Case &c : cases) {
        QString ids;
        GetHeldObjectIDs(c.accts, ids);
        EXPECT_EQ(ids, QString::fromLatin1(c.ids)) << c.accts.join(QLatin1Char(',')).toStdString();
    }
}

// ------------------------------------------------------------------------------------------------
// The open book's cache and the accounts

using AcctObjBalanceLifeTest = BalanceBook;

TEST_F(AcctObjBalanceLifeTest, MadeAtOpenReachedByTheAccountsFreedAtClose)
{
    seed(1, TTT_Inc, today, {makeLine(Cash, 101, Rmb, 40)});
    // With no cache in place InitAcctObjBalance has to make one; the fixture's own cache is left
    // aside in this test.
    AcctObjBalance = nullptr;
    InitAcctObjBalance();
    ASSERT_NE(AcctObjBalance, nullptr);
    TAcctObjBalance *made = AcctObjBalance;
    EXPECT_EQ(made->Count(), 1);

    // Reopened (an import): the same cache, reloaded.
    seed(2, TTT_Inc, today, {makeLine(Cash, 101, Rmb, 2)});
    InitAcctObjBalance();
    // The object is kept on a reload, so a pointer taken earlier stays good.
    EXPECT_EQ(AcctObjBalance, made);
    EXPECT_EQ(made->FindItem(Cash, Rmb)->LastSum, 42);

    // The accounts ask it for balances and reload it after a write-off.
    std::unique_ptr<TStdAcct> cash = TStdAcct::CreateByID(Cash);
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->GetBalance(), 42);
    // Written past the cache, so it does not know of the 8 yuan until something reloads it; the 50
    // below shows that WriteOff did.
    seed(3, TTT_Inc, today, {makeLine(Cash, 101, Rmb, 8)});
    ASSERT_TRUE(cash->WriteOff());
    EXPECT_EQ(made->FindItem(Cash, Rmb)->LastSum, 50);
    EXPECT_EQ(cash->GetBalance(), 50);

    FreeAcctObjBalance();
    EXPECT_EQ(AcctObjBalance, nullptr);
    // Without a cache to ask, the account answers 0 and not its last known 50.
    EXPECT_EQ(cash->GetBalance(), 0);
    ASSERT_TRUE(cash->Delete()); // a reload with no cache: nothing happens
}

} // namespace
} // namespace acct_obj_balance_test
