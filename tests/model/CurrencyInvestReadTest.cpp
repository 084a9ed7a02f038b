// The foreign-exchange survey read from the exchange accounts' lines (summed in memory) against the
// grouping select it stands for, entry by entry and field by field, on a book written through the
// program's own accounts, currencies and transactions: money changed, moved in and out, earned,
// in two accounts, one of them another member's, and a hidden one, on the edges of the periods.
#include "InvestSurvey.h"

#include "ModelBook.h"
#include "ReadCases.h"

#include "AcctKinds.h"
#include "IncExp.h"
#include "PriceMemory.h"
#include "StatisticFormat.h"
#include "Transfer.h"

#include <gtest/gtest.h>

namespace currency_invest_read_test {

namespace {

constexpr int Rmb = 1, Usd = 2, Hkd = 3, Eur = 4;

using readcases::on;
using readcases::ReadCase;
Currency money(double v) { return Currency::fromDouble(v); }

// The grouping select that the survey's entries come from, with its place holders.
const char GroupingSQL[] =
    " SELECT a.AcctID,a.TransObjectID,c.Name AS AcctName,d.ObjName AS ObjName, Sum(iif((a.Transdate>=#%s#)and (A.Amount>0) and(TransType=5),a.Amount,0)) AS BuySum, "
    "Sum(iif((a.Transdate>=#%s#)and (A.Amount<0) and(TransType=5),a.Amount,0)) AS SellSum, Sum(a.Amount) AS HoldSum, Sum(iif(a.Transdate<#%s#,Amount,0)) AS BeginSum, "
    "Sum(iif((a.Transdate>=#%s#)and (A.Amount>0) and(TransType<>5),a.Amount,0)) AS InSum, Sum(iif((a.Transdate>=#%s#)and (A.Amount<0) and(TransType<>5),a.Amount,0)) AS OutSum "
    "FROM ((TBStdAcct AS c LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN TBStdTransObject AS d ON d.TransObjId=a.TransObjectID) LEFT JOIN "
    "TbTransaction AS b ON b.Id=a.TransID WHERE c.AcctType=12  and c.hideflag=0  and AcctID %s in (%S) and a.Transdate<=#%s# and d.TransObjID %s in (%s) "
    "GROUP BY a.AcctID,c.Name,a.TransObjectID,d.ObjName";

double units(TLsQuery &Query, const char *Field)
{
    return Currency::fromDouble(Query.FieldByName(QLatin1String(Field))->AsFloat()).toDouble();
}

class CurrencyInvestRead : public modeltest::ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        if (HasFatalFailure())
            return;
        savedPrices = PriceMemory;
        PriceMemory = &prices;
        prices.Load();
        Main = account(12, QStringLiteral("外汇宝"), Rmb);
        Spouse = account(12, QStringLiteral("太太的外汇"), Usd, 2);
        Hidden = account(12, QStringLiteral("旧外汇户"), Rmb, 0, true);
        Cash = account(1, QStringLiteral("现金"), Rmb);

        // Before the periods: money in and changed.
        readcases::saveTransfer(Cash, Main, Rmb, 20000, on(2023, 12, 20));
        exchange(Main, Rmb, 7100, Usd, 1000, on(2024, 1, 10));
        // On the first day of March and of the year's second quarter, inside and on the edges.
        exchange(Main, Usd, 200, Hkd, 1560, on(2024, 3, 1));
        readcases::saveTransfer(Main, Cash, Rmb, 3000, on(2024, 3, 1));
        income(Main, Usd, 55.5, on(2024, 3, 15));
        exchange(Main, Rmb, 3333.33, Eur, 420.77, on(2024, 3, 31));
        exchange(Main, Hkd, 1560, Rmb, 1400.01, on(2024, 4, 1));
        readcases::saveTransfer(Cash, Main, Rmb, 0.01, on(2024, 4, 30));
        exchange(Spouse, Usd, 300, Rmb, 2130, on(2024, 2, 29));
        readcases::saveTransfer(Spouse, Cash, Rmb, 2130, on(2024, 3, 31));
        income(Spouse, Usd, 1000, on(2023, 6, 1));
        exchange(Hidden, Rmb, 710, Usd, 100, on(2024, 3, 5));
        // After every period.
        exchange(Main, Eur, 20, Usd, 21.5, on(2024, 6, 1));
        ASSERT_EQ(logRecords(), 0) << logText().toStdString();
    }
    void TearDown() override
    {
        PriceMemory = savedPrices;
        ModelBook::TearDown();
    }

    int account(int Kind, const QString &Name, int Curr, int Owner = 0, bool Hide = false)
    {
        return readcases::saveAccount(Kind, Name, Curr, Owner, Hide);
    }
    void exchange(int Acct, int From, double Given, int To, double Got, TDateTime When)
    {
        readcases::saveExchange(Acct, From, Given, To, Got, When);
    }
    void income(int Acct, int Object, double Amount, TDateTime When)
    {
        TIncExp t;
        t.SetTransDate(When);
        t.SetCategory(101);
        t.SetAcctID(Acct);
        t.CurrType = Object;
        t.SetSum(money(Amount));
        ASSERT_TRUE(t.Save());
    }

    // The entries as the grouping select gives them.
    std::vector<CurrencyRecord> grouped(TReportSet &Set)
    {
        TStatistic filters;
        filters.PrepareFilters(Set);
        const QString begin = statisticfmt::sqlDate(Set.GetBeginDate());
        const QString sql = statisticfmt::fillArgs(GroupingSQL, {begin, begin, begin, begin, begin, filters.AcctNot, filters.AcctList,
                                                                  statisticfmt::sqlDate(Set.GetEndDate()), filters.ObjNot,
                                                                  filters.ObjList});
        std::vector<CurrencyRecord> list;
        TLsQuery query;
        EXPECT_TRUE(query.OpenSQL(sql));
        for (query.First(); !query.Eof(); query.Next()) {
            CurrencyRecord e;
            e.HoldSum = units(query, "HoldSum");
            e.InSum = units(query, "InSum");
            e.OutSum = units(query, "OutSum");
            e.BuySum = units(query, "BuySum");
            e.SellSum = units(query, "SellSum");
            if (e.HoldSum == 0 && e.InSum == 0 && e.OutSum == 0 && e.BuySum == 0 && e.SellSum == 0)
                continue;
            e.AcctID = query.FieldByName(u"AcctID")->AsInteger();
            e.AcctName = query.FieldByName(u"AcctName")->AsString();
            e.TransObjectID = query.FieldByName(u"TransObjectID")->AsInteger();
            e.ObjName = query.FieldByName(u"ObjName")->AsString();
            e.BeginSum = units(query, "BeginSum");
            const double r = PriceMemory->GetRate(e.TransObjectID, 2);
            e.BeginValue = r * e.BeginSum;
            e.InValue = r * e.InSum;
            e.OutValue = r * e.OutSum;
            e.HoldValue = r * e.HoldSum;
            e.Result = e.HoldValue - e.BeginValue - e.InValue - e.OutValue;
            list.push_back(e);
        }
        return list;
    }

    TPriceMemory prices;
    TPriceMemory *savedPrices = nullptr;
    int Main = 0, Spouse = 0, Hidden = 0, Cash = 0;
};

} // namespace

TEST_F(CurrencyInvestRead, EveryEntryIsTheGroupingSelectsInItsOrder)
{
    const ReadCase cases[] = {
        {"March", on(2024, 3, 1), on(2024, 3, 31), "", "", 6},
        {"the day after March", on(2024, 4, 1), on(2024, 4, 1), "", "", 5},
        {"all up to the last exchange", on(1990, 1, 1), on(2024, 6, 1), "", "", 6},
        {"before anything", on(1990, 1, 1), on(2023, 1, 1), "", "", 0},
        {"the period's start holding only", on(2024, 5, 1), on(2024, 5, 31), "", "", 4},
        {"one account", on(2024, 3, 1), on(2024, 3, 31), "MAIN", "", 4},
        {"the hidden account asked for", on(2024, 3, 1), on(2024, 3, 31), "HIDDEN", "", 0},
        {"no account", on(2024, 3, 1), on(2024, 3, 31), "0", "", 0},
        {"two currencies", on(2024, 3, 1), on(2024, 3, 31), "", "2,4", 3},
        {"a cash account asked for", on(2024, 3, 1), on(2024, 3, 31), "CASH", "", 0},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        TReportSet set;
        readcases::fillSet(c, {{QStringLiteral("MAIN"), Main}, {QStringLiteral("HIDDEN"), Hidden},
                                                 {QStringLiteral("CASH"), Cash}}, set);
        const std::vector<CurrencyRecord> want = grouped(set);
        TCurrencyInvest invest;
        std::vector<CurrencyRecord> got{CurrencyRecord{}};
        invest.GetInvestItems(set, got);
        // The balances taken from the cache that followed every save, and from one loaded afresh,
        // reading only the lines from the period's start on: the same entries, to the last bit.
        std::vector<CurrencyRecord> fromCache, fromLoad;
        invest.GetInvestItems(set, fromCache, TCurrencyBalances::FromCache);
        TAcctObjBalance loaded;
        loaded.SQLText = AcctObjBalanceLoadSQL(jetdate::today());
        loaded.Refresh();
        AcctObjBalance = &loaded;
        invest.GetInvestItems(set, fromLoad, TCurrencyBalances::FromCache);
        AcctObjBalance = &cache;
        ASSERT_EQ(got.size(), want.size());
        ASSERT_EQ(fromCache.size(), want.size());
        ASSERT_EQ(fromLoad.size(), want.size());
        EXPECT_EQ(got.size(), c.rows);
        for (size_t i = 0; i < want.size() * 3; ++i) {
            SCOPED_TRACE(i);
            const CurrencyRecord &g = (i < want.size() ? got : i < 2 * want.size() ? fromCache : fromLoad)[i % want.size()];
            const CurrencyRecord &w = want[i % want.size()];
            EXPECT_EQ(g.AcctID, w.AcctID);
            EXPECT_EQ(g.AcctName, w.AcctName);
            EXPECT_EQ(g.TransObjectID, w.TransObjectID);
            EXPECT_EQ(g.ObjName, w.ObjName);
            const double gotSums[] = {g.BeginSum, g.BuySum, g.SellSum, g.InSum, g.OutSum, g.HoldSum,
                                      g.BeginValue, g.InValue, g.OutValue, g.HoldValue, g.Result};
            const double wantSums[] = {w.BeginSum, w.BuySum, w.SellSum, w.InSum, w.OutSum, w.HoldSum,
                                       w.BeginValue, w.InValue, w.OutValue, w.HoldValue, w.Result};
            for (size_t f = 0; f < std::size(gotSums); ++f)
                EXPECT_EQ(gotSums[f], wantSums[f]) << "field " << f;
        }
        // The lines are made of the same entries.
        QStringList lines;
        invest.GetInvestLines(set, lines);
        EXPECT_EQ(size_t(lines.size()), want.size());
    }
}

// The hand figures of the main account in March: 1,000 dollars held before, 200 of them changed
// into 1,560 Hong Kong dollars on the first, 55.50 earned; 20,000 - 7,100 yuan held before, 3,000
// moved out on the first and 3,333.33 changed into euros on the last day.
TEST_F(CurrencyInvestRead, TheMainAccountInMarch)
{
    TReportSet set;
    set.SetBeginDate(on(2024, 3, 1));
    set.SetEndDate(on(2024, 3, 31));
    set.AcctSetString = QString::number(Main);
    TCurrencyInvest invest;
    std::vector<CurrencyRecord> list;
    invest.GetInvestItems(set, list);
    ASSERT_EQ(list.size(), 4u);
    const CurrencyRecord &yuan = list[0], &dollars = list[1], &hk = list[2], &euros = list[3];
    EXPECT_EQ(yuan.TransObjectID, Rmb);
    EXPECT_DOUBLE_EQ(yuan.BeginSum, 12900);
    EXPECT_DOUBLE_EQ(yuan.SellSum, -3333.33);
    EXPECT_DOUBLE_EQ(yuan.OutSum, -3000);
    EXPECT_DOUBLE_EQ(yuan.HoldSum, 6566.67);
    EXPECT_EQ(dollars.TransObjectID, Usd);
    EXPECT_DOUBLE_EQ(dollars.BeginSum, 1000);
    EXPECT_DOUBLE_EQ(dollars.SellSum, -200);
    EXPECT_DOUBLE_EQ(dollars.InSum, 55.5);
    EXPECT_DOUBLE_EQ(dollars.HoldSum, 855.5);
    EXPECT_EQ(hk.TransObjectID, Hkd);
    EXPECT_DOUBLE_EQ(hk.BuySum, 1560);
    EXPECT_DOUBLE_EQ(hk.HoldSum, 1560);
    EXPECT_EQ(euros.TransObjectID, Eur);
    EXPECT_DOUBLE_EQ(euros.BuySum, 420.77);
    EXPECT_EQ(euros.AcctName, QStringLiteral("外汇宝"));
}

} // namespace currency_invest_read_test
