// The investing center's eight figures of the current month on a small book of real deals, and on
// a book without investment accounts.
#include "InvestSurvey.h"

#include "SurveyBook.h"

#include <QDate>

#include <gtest/gtest.h>

namespace invest_summary_test {

using namespace holdingtest;
using surveytest::Exchange;
using surveytest::Usd;

namespace {

// A day of the current month: the summary always covers this month.
TDateTime thisMonth(int d)
{
    const QDate today = jetdate::toDate(jetdate::today());
    return jetdate::encodeDate(today.year(), today.month(), d);
}

TDateTime lastMonth(int d)
{
    const QDate first = jetdate::toDate(thisMonth(1)).addMonths(-1);
    return jetdate::encodeDate(first.year(), first.month(), d);
}

class InvestSummary : public surveytest::SurveyBook
{
};

// Hand figures:
// 0 shares: 400 of 1000 bought for 10,041 sold for 5,178: 5,178 - 4,016.40 = 1,161.60 (the sale
//   of last month counts nothing);
// 1 their dividend: 150;
// 2 600 held at 6,024.60, worth 600 x 12.50 = 7,500: 1,475.40;
// 3 funds: 1000 of 2000 bought for 2,030 sold for 1,120: 1,120 - 1,015 = 105;
// 4 fund dividend: 50;
// 5 1000 held at 1,015, worth 1,000 x 1.10: 85;
// 6 bond interest: 35;
// 7 710 RMB changed into 110 USD: +110 USD and -710 / 7.1 = -100 USD, 10 USD x 7.1 = 71 RMB.
TEST_F(InvestSummary, EightFiguresOfTheMonth)
{
    deal(TTT_StockBuy, Stocks, Share, 1000, 10041, thisMonth(1));
    deal(TTT_StockSell, Stocks, Share, 400, 5178, thisMonth(1));
    deal(TTT_StockInterest, Stocks, Share, 0, 150, thisMonth(1));
    deal(TTT_StockBuy, Stocks, ListedBond, 100, 101, lastMonth(1));
    deal(TTT_StockSell, Stocks, ListedBond, 100, 150, lastMonth(2)); // realised last month
    cache->PutPrice(Share, Rmb, thisMonth(1), units(1), units(12.5), false);

    deal(TTT_FundBuy, Funds, Fund, 2000, 2030, thisMonth(1));
    deal(TTT_FundSell, Funds, Fund, 1000, 1120, thisMonth(1));
    deal(TTT_FundInterest, Funds, Fund, 0, 50, thisMonth(1), 0, Bank);
    cache->PutPrice(Fund, Rmb, thisMonth(1), units(1), units(1.1), false);

    deal(TTT_NMarketBondBuy, Bonds, TreasuryBond, 1000, 1000, thisMonth(1));
    deal(TTT_NMarketInterest, Bonds, TreasuryBond, 0, 35, thisMonth(1));

    line(TTT_CashXfer, Exchange, Rmb, 10000, thisMonth(1));
    line(TTT_CurrExchange, Exchange, Rmb, -710, thisMonth(1));
    line(TTT_CurrExchange, Exchange, Usd, 110, thisMonth(1));

    TStatistic statistic;
    QStringList lines{QStringLiteral("old")};
    statistic.GetInvestSummary(lines);
    EXPECT_EQ(lines, (QStringList{"1161.6", "150", "1475.4", "105", "50", "85", "35", "71"}));
    // The statistic's own set now covers the month.
    EXPECT_DOUBLE_EQ(statistic.ReportSet.GetBeginDate(), thisMonth(1));
    EXPECT_EQ(jetdate::toDate(statistic.ReportSet.GetEndDate()).addDays(1).day(), 1);
}

// A hidden account's dealing counts nowhere.
TEST_F(InvestSummary, HiddenAccountsCountNothing)
{
    deal(TTT_StockBuy, Stocks, Share, 1000, 10041, thisMonth(1));
    deal(TTT_StockSell, Stocks, Share, 400, 5178, thisMonth(1));
    cache->PutPrice(Share, Rmb, thisMonth(1), units(1), units(12.5), false);
    native(QStringLiteral("UPDATE TBStdAcct SET HideFlag=1 WHERE ID=20"));

    TStatistic statistic;
    QStringList lines;
    statistic.GetInvestSummary(lines);
    EXPECT_EQ(lines, QStringList(8, QStringLiteral("0")));
}

class InvestSummaryEmptyBook : public pricetest::PriceBook
{
};

TEST_F(InvestSummaryEmptyBook, InvestSummaryWithoutInvestmentAccounts)
{
    TStatistic statistic;
    QStringList lines;
    statistic.GetInvestSummary(lines);
    EXPECT_EQ(lines, QStringList(8, QStringLiteral("0")));
    EXPECT_TRUE(logText().isEmpty()) << logText().toStdString();
}

} // namespace
} // namespace invest_summary_test
