// The investment surveys at the edges of their period (both ends count), a holding sold out in it,
// and the investing center's month taken whole.
#include "InvestSurvey.h"

#include "SurveyBook.h"

#include <QDate>

#include <gtest/gtest.h>

namespace invest_survey_edge_test {

using namespace holdingtest;
using surveytest::Exchange;
using surveytest::Usd;

namespace {

TDateTime date(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

using SurveyEdges = surveytest::MarchSurvey;

// 100 shares bought the day before the period, 200 on its first day (fee 5), 50 sold on its last
// day (fee 3), 1000 bought the day after; prices of the last day (11) and of the day after (50).
TEST_F(SurveyEdges, BothEndsOfThePeriodCount)
{
    deal(TTT_StockBuy, Stocks, Share, 100, 1000, date(2024, 2, 29));
    deal(TTT_StockBuy, Stocks, Share, 200, 2000, date(2024, 3, 1), 5);
    deal(TTT_StockSell, Stocks, Share, 50, 600, date(2024, 3, 31), 3);
    deal(TTT_StockBuy, Stocks, Share, 1000, 9000, date(2024, 4, 1));
    sharedPrice(QStringLiteral("600000"), 3, date(2024, 3, 31), 11);
    sharedPrice(QStringLiteral("600000"), 3, date(2024, 4, 1), 50);
    set.InvestKind = 3;
    set.SecuTypeStr = QStringLiteral("1");

    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> list;
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    const BondInvestRecord &s = list[0];
    EXPECT_DOUBLE_EQ(s.InQuant, 200);
    EXPECT_DOUBLE_EQ(s.OutQuant, -50);
    EXPECT_DOUBLE_EQ(s.HoldQuant, 250);
    EXPECT_DOUBLE_EQ(s.TFee, 8);
    EXPECT_DOUBLE_EQ(s.InvestSum, -2000);
    EXPECT_DOUBLE_EQ(s.WithdrawSum, 600);
    // 300 held at 3,000 before the sale: 50 take 500, leaving 2,500.
    EXPECT_NEAR(s.HoldCost, 2500, 1e-9);
    EXPECT_NEAR(s.RealizedIncome, 100, 1e-9);
    EXPECT_DOUBLE_EQ(s.Price, 11);
    EXPECT_DOUBLE_EQ(s.MarketValue, 2750);
    EXPECT_NEAR(s.FloatGain, 250, 1e-9);
}

// Bought and sold out within the period: listed, with nothing held, no average cost and an empty
// percent field.
TEST_F(SurveyEdges, ASecuritySoldOutInThePeriod)
{
    deal(TTT_StockBuy, Stocks, Share, 100, 1000, date(2024, 3, 2));
    deal(TTT_StockSell, Stocks, Share, 100, 1234.56, date(2024, 3, 5));
    sharedPrice(QStringLiteral("600000"), 3, date(2024, 3, 20), 12);
    set.InvestKind = 3;
    set.SecuTypeStr = QStringLiteral("1");
    set.GroupByAcct = true;

    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> list;
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0].HoldQuant, 0);
    EXPECT_DOUBLE_EQ(list[0].AvgCost, 0);
    EXPECT_DOUBLE_EQ(list[0].MarketValue, 0);
    EXPECT_DOUBLE_EQ(list[0].HoldCost, 0);
    EXPECT_DOUBLE_EQ(list[0].FloatGain, 0);
    EXPECT_NEAR(list[0].RealizedIncome, 234.56, 1e-9);

    QStringList lines;
    survey.GetSurveyLines(set, &lines);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("00020,股票账户,0000002,沪A股,0000000100,600000,    600000浦发银行,100,100,234.56,0,0,0,0,"
                                       "12,0,,-234.56,1234.56,1000,1,"));
}

// Exchange lines on the day before the period, its first and last days and the day after.
TEST_F(SurveyEdges, CurrencySurveyBalancesAtBothEnds)
{
    line(TTT_CashXfer, Exchange, Rmb, 10000, date(2024, 2, 29));
    line(TTT_CurrExchange, Exchange, Rmb, -710, date(2024, 3, 1));
    line(TTT_CurrExchange, Exchange, Usd, 100, date(2024, 3, 1));
    line(TTT_CashXfer, Exchange, Usd, 10, date(2024, 3, 31));
    line(TTT_CurrExchange, Exchange, Usd, -50, date(2024, 4, 1));

    TCurrencyInvest invest;
    std::vector<CurrencyRecord> list;
    invest.GetInvestItems(set, list);
    ASSERT_EQ(list.size(), 2u);
    for (const CurrencyRecord &e : list) {
        if (e.TransObjectID == Rmb) {
            EXPECT_DOUBLE_EQ(e.BeginSum, 10000);
            EXPECT_DOUBLE_EQ(e.SellSum, -710);
            EXPECT_DOUBLE_EQ(e.HoldSum, 9290);
            EXPECT_NEAR(e.Result, -100, 1e-9);
        } else {
            EXPECT_EQ(e.TransObjectID, Usd);
            EXPECT_DOUBLE_EQ(e.BeginSum, 0);
            EXPECT_DOUBLE_EQ(e.BuySum, 100);
            EXPECT_DOUBLE_EQ(e.InSum, 10);
            EXPECT_DOUBLE_EQ(e.HoldSum, 110);
            EXPECT_DOUBLE_EQ(e.Result, 100);
        }
    }
    EXPECT_EQ(invest.GetInvestTotal(set, list), Currency());
}

TEST_F(SurveyEdges, CashFlowAtBothEnds)
{
    line(TTT_CashXfer, Capital, Rmb, 1000, date(2024, 2, 29));
    line(TTT_CashXfer, Capital, Rmb, 200, date(2024, 3, 1));
    line(TTT_CashXfer, Capital, Rmb, -30, date(2024, 3, 31));
    line(TTT_CashXfer, Capital, Rmb, 4000, date(2024, 4, 1));

    TBondInvestSurvey survey;
    Currency deposited, withdrawn, balance;
    survey.GetAcctCashFlow(set, Capital, deposited, withdrawn, balance);
    EXPECT_EQ(deposited, units(200));
    EXPECT_EQ(withdrawn, units(-30));
    EXPECT_EQ(balance, units(1170));
}

TDateTime thisMonth(int d)
{
    const QDate today = jetdate::toDate(jetdate::today());
    return jetdate::encodeDate(today.year(), today.month(), d);
}

// The summary's month is whole: a sale on its last day counts, a dividend of the last day of the
// month before does not.
TEST_F(SurveyEdges, InvestSummaryTakesTheWholeMonth)
{
    const QDate first = jetdate::toDate(thisMonth(1));
    const TDateTime lastDay = thisMonth(first.daysInMonth());
    const TDateTime dayBefore = thisMonth(1) - 1;
    deal(TTT_StockBuy, Stocks, Share, 1000, 10000, dayBefore);
    deal(TTT_StockInterest, Stocks, Share, 0, 70, dayBefore);
    deal(TTT_StockSell, Stocks, Share, 500, 6000, lastDay);
    deal(TTT_StockInterest, Stocks, Share, 0, 80, lastDay);
    cache->PutPrice(Share, Rmb, thisMonth(1), units(1), units(12), false);

    TStatistic statistic;
    QStringList lines;
    statistic.GetInvestSummary(lines);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("1000")); // 6,000 - 5,000
    EXPECT_EQ(lines[1], QStringLiteral("80"));
    EXPECT_EQ(lines[2], QStringLiteral("1000")); // 500 x 12 - 5,000
}

// Without a price a listed bond counts at par (100 per 100 of face value), a fund and a treasury
// bond at 1 per unit; a listed bond held in two accounts merges its average per 100 of face value.
TEST_F(SurveyEdges, UnpricedHoldingsAndAMergedListedBond)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType) VALUES (24, '第二股票账户', 8, 7, 1)"));
    native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (24, '', '', 1)"));
    deal(TTT_StockBuy, Stocks, ListedBond, 1000, 1010, date(2024, 3, 2));
    deal(TTT_StockBuy, 24, ListedBond, 3000, 2970, date(2024, 3, 3));
    deal(TTT_FundBuy, Funds, Fund, 500, 510, date(2024, 3, 3));
    deal(TTT_NMarketBondBuy, Bonds, TreasuryBond, 800, 800, date(2024, 3, 4));
    set.SecuTypeStr = QStringLiteral("1");

    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> list;
    set.InvestKind = 3;
    QStringList lines;
    survey.GetSurveyLines(set, &lines);
    ASSERT_EQ(lines.size(), 1);
    const QStringList f = lines[0].split(QLatin1Char(','));
    EXPECT_EQ(f[10].toDouble(), 4000);                             // HoldQuant
    EXPECT_NEAR(f[11].toDouble(), 3980.0 / 4000 * 100, 1e-9);      // AvgCost per 100
    EXPECT_EQ(f[12].toDouble(), 4000);                             // MarketValue at par
    EXPECT_EQ(f[13].toDouble(), 20);                               // FloatGain
    EXPECT_EQ(f[14].toDouble(), 100);                              // Price

    set.InvestKind = 4;
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0].Price, 1);
    EXPECT_DOUBLE_EQ(list[0].MarketValue, 500);
    EXPECT_NEAR(list[0].FloatGain, -10, 1e-9);

    set.InvestKind = 5;
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0].Price, 100);
    EXPECT_DOUBLE_EQ(list[0].MarketValue, 800);
    EXPECT_DOUBLE_EQ(list[0].FloatGain, 0);
}

// A fund dividend paid in cash is interest; one reinvested realises its amount.
TEST_F(SurveyEdges, FundDividends)
{
    deal(TTT_FundBuy, Funds, Fund, 2000, 2000, date(2024, 2, 3));
    deal(TTT_FundInterest, Funds, Fund, 0, 40, date(2024, 3, 5), 0, Bank);
    deal(TTT_FundReInvest, Funds, Fund, 25, 25, date(2024, 3, 6));
    set.InvestKind = 4;
    set.SecuTypeStr = QStringLiteral("1");
    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> list;
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0].InQuant, 25);
    EXPECT_DOUBLE_EQ(list[0].HoldQuant, 2025);
    EXPECT_DOUBLE_EQ(list[0].Interest, 40);
    EXPECT_DOUBLE_EQ(list[0].RealizedIncome, 40 + 25);
    EXPECT_DOUBLE_EQ(list[0].HoldCost, 2025);
}

} // namespace
} // namespace invest_survey_edge_test
