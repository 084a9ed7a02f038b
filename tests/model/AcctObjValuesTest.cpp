// The holdings values of the investment reports: the portfolio by kind, one row per treasury bond,
// fund and security, cost against value, and the sort of the chart rows. One small book holds a
// piece of every kind, in visible and hidden accounts, in two currencies, with lines dated later
// than today, latest prices in the price cache and a shared price history.
#include "PriceBook.h"

#include "AcctObjBalance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace acct_obj_values_test {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// Accounts.
constexpr int Stocks = 30;    // securities, RMB
constexpr int Funds = 31;     // funds, RMB
constexpr int Bonds = 32;     // treasury bonds, RMB
constexpr int Forex = 33;     // foreign exchange, RMB
constexpr int Hidden = 34;    // securities, RMB, hidden
constexpr int UsdStocks = 35; // securities, USD
constexpr int Current = 36;   // current account, RMB
constexpr int UsdFunds = 37;  // funds, USD
// Objects.
constexpr int Rmb = 1;
constexpr int Usd = 2;
constexpr int Share = 200;        // Shanghai share "600000" (type 2)
constexpr int ExchangeBond = 201; // Shanghai bond "010107" (type 4), quoted per 100
constexpr int ListedFund = 202;   // Shanghai fund "510050" (type 6)
constexpr int BShare = 203;       // Shanghai B share "900901" (type 8), in USD
constexpr int Fund = 204;         // open-end fund "519001"
constexpr int Treasury = 205;     // treasury bond outside the exchanges
constexpr int HiddenFund = 206;   // open-end fund "000001", held only by the hidden account
constexpr int HiddenBond = 207;   // treasury bond held only by the hidden account
constexpr int Unheld = 208;       // Shenzhen share "000002", never traded

TDateTime march(int d) { return jetdate::encodeDate(2024, 3, d); }

// Rows as "text|value", in list order.
QStringList texts(const TStringValueList &rows)
{
    QStringList out;
    for (const TStringValue &row : rows)
        out << QStringLiteral("%1|%2").arg(row.Text).arg(row.Value);
    return out;
}
std::vector<std::string> strings(const TStringValueList &rows)
{
    std::vector<std::string> out;
    for (const QString &text : texts(rows))
        out.push_back(text.toStdString());
    return out;
}

class ValuesBook : public pricetest::PriceBook
{
protected:
    void SetUp() override
    {
        PriceBook::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral(
            "INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, HideFlag) VALUES "
            "(30, '股票账户', 8, 1, 0), (31, '基金账户', 10, 1, 0), (32, '国债账户', 9, 1, 0), (33, '外汇账户', 12, 1, 0),"
            "(34, '隐藏股票', 8, 1, 1), (35, 'B股账户', 8, 2, 0), (36, '工资卡', 2, 1, 0), (37, '美元基金', 10, 2, 0)"));
        native(QStringLiteral(
            "INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
            "(200, 3, '浦发银行'), (201, 3, '国债0107'), (202, 3, '上证50ETF'), (203, 3, '上电B股'), (204, 4, '成长基金'),"
            "(205, 5, '凭证式国债'), (206, 4, '隐藏基金'), (207, 5, '储蓄国债'), (208, 3, '万科A')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES "
                              "(200, '浦发银行', '600000', 2, 1), (201, '国债0107', '010107', 4, 1),"
                              "(202, '上证50ETF', '510050', 6, 1), (203, '上电B股', '900901', 8, 2),"
                              "(208, '万科A', '000002', 1, 1)"));
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, Code, CurrType) VALUES "
                              "(204, '成长混合基金', '成长基金', '519001', 1), (206, '隐藏基金', '隐藏基金', '000001', 1)"));
        native(QStringLiteral("INSERT INTO TBDebtObject (TransObjID, DebtName, CurrType) VALUES "
                              "(205, '凭证式国债', 1), (207, '储蓄国债', 1)"));

        const TDateTime later = jetdate::today() + 30;
        // account, object, quantity, cost, date
        line(Stocks, Share, 600, 5900, march(1));
        line(Stocks, Share, 400, 3900, march(5));
        line(Stocks, Share, 100, 1000, later);
        line(Stocks, ExchangeBond, 2000, 2010, march(2));
        line(Stocks, ListedFund, 500, 1200, march(3));
        line(Stocks, Rmb, 5000.25, 0, march(1));
        line(UsdStocks, BShare, 300, 150, march(4));
        line(UsdStocks, Usd, 100, 0, march(4));
        line(Funds, Fund, 1000, 1000, march(1));
        line(Funds, Fund, 10, 12, later);
        line(Funds, Rmb, 300, 0, march(1));
        line(UsdFunds, Fund, 200, 30, march(1));
        line(Bonds, Treasury, 10000, 10000, march(1));
        line(Forex, Usd, 1000, 0, march(1));
        line(Forex, Rmb, 50, 0, march(1));
        line(Hidden, Share, 7777, 77770, march(1));
        line(Hidden, HiddenFund, 100, 100, march(1));
        line(Hidden, HiddenBond, 100, 100, march(1));
        line(Hidden, Rmb, 999, 0, march(1));
        line(Current, Rmb, 12345, 0, march(1));

        // Latest prices of the open book.
        price(Usd, Rmb, 1, 7);
        price(Share, Rmb, 1, 10.5);
        price(ExchangeBond, Rmb, 100, 101.5);
        price(ListedFund, Rmb, 1, 2.4);
        price(BShare, Usd, 1, 0.5);
        price(Fund, Rmb, 1, 1.2);
        price(Treasury, Rmb, 100, 101);

        // The shared history: code, type, day of March, price, currency.
        shared(QStringLiteral("600000"), 3, 10, 11, 1);
        shared(QStringLiteral("600000"), 3, 20, 12, 1);
        shared(QStringLiteral("510050"), 3, 5, 2.5, 1);
        shared(QStringLiteral("900901"), 3, 5, 0.6, 2);
        shared(QStringLiteral("519001"), 4, 1, 1.1, 1);
        shared(QStringLiteral("519001"), 4, 10, 1.2345, 1);
        shared(QStringLiteral("519001"), 4, 20, 1.3, 1);

        balances.SQLText = AcctObjBalanceLoadSQL(jetdate::today());
        balances.Refresh(nullptr);
        ASSERT_EQ(balances.Count(), 17);
    }

    void line(int acct, int object, double amount, double cost, TDateTime date)
    {
        ++lastID;
        native(QStringLiteral("INSERT INTO TBTransaction (ID, TransType, TDate) VALUES (%1, 1, %2)")
                   .arg(lastID)
                   .arg(date, 0, 'f', 6));
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, "
                              "TransDate) VALUES (%1, %2, 20, %3, %4, %5, %6)")
                   .arg(lastID)
                   .arg(acct)
                   .arg(object)
                   .arg(amount, 0, 'f', 4)
                   .arg(cost, 0, 'f', 4)
                   .arg(date, 0, 'f', 6));
    }
    void price(int object, int measure, double objectQuant, double measureQuant)
    {
        PriceMemory->PutPrice(object, measure, jetdate::encodeDate(2024, 3, 1), Currency::fromDouble(objectQuant),
                              Currency::fromDouble(measureQuant), false);
    }
    void shared(const QString &code, int objType, int day, double value, int currType)
    {
        native(QStringLiteral("INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, "
                              "ObjType) VALUES ('%1', %2, %3, 1, %4, %5)")
                   .arg(code)
                   .arg(march(day), 0, 'f', 6)
                   .arg(value, 0, 'f', 4)
                   .arg(currType)
                   .arg(objType));
    }

    TAcctObjBalance balances;
    int lastID = 0;
};

// ------------------------------------------------------------------------------------------------
// The portfolio by kind

TEST_F(ValuesBook, DistributionPutsEveryKindInItsRowAndEverySecurityUnderShares)
{
    TStringValueList rows{{QStringLiteral("旧行"), 1}};
    balances.GetInvestDistribution(rows, Rmb);
    // Up to today only (the later share and fund lines are left out), hidden account left out,
    // whole units truncated. Every security is a "股票", whatever its type: the B share
    // (300 x 0.5 USD x 7), the listed fund (500 x 2.4), the exchange bond (2000 x 101.5 / 100) and
    // the share (1000 x 10.5).
    EXPECT_THAT(strings(rows), ElementsAre("其它投资|0", "上市基金|0", "股票|14780", "上市股票|0",
                                           "基金|1440",     // 1000 x 1.2 + 200 x 1.2 (through USD)
                                           "国债|10100",    // 10000 x 101 / 100
                                           "外汇投资|7050", // 1000 USD x 7 + 50 RMB
                                           "证券资金|6000")); // 5000.25 + 100 USD x 7 + 300
}

TEST_F(ValuesBook, DistributionConvertsIntoTheAskedCurrency)
{
    TStringValueList rows;
    balances.GetInvestDistribution(rows, Usd);
    EXPECT_THAT(strings(rows), ElementsAre("其它投资|0", "上市基金|0", "股票|2111", "上市股票|0", "基金|205",
                                           "国债|1442", "外汇投资|1007", "证券资金|857"));
}

TEST_F(ValuesBook, HoldingsMadeSinceTheLoadCountWithTheirAccountsCurrency)
{
    // A save after the load makes items that do not know their account's currency yet.
    ASSERT_NE(balances.ChangeBalance(Bonds, Rmb, march(6), 400), nullptr);
    ASSERT_NE(balances.ChangeBalance(UsdStocks, Share, march(6), 10), nullptr);
    ASSERT_EQ(balances.FindItem(Bonds, Rmb)->CurrType, 0);

    TStringValueList rows;
    balances.GetInvestDistribution(rows, Rmb);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[2].Value, 14885); // with the share held in the USD account: 10 x 10.5 RMB
    EXPECT_EQ(rows[7].Value, 6400);  // the bond account's cash is securities cash
    EXPECT_EQ(balances.FindItem(Bonds, Rmb)->CurrType, Rmb);

    TStringValueList bonds;
    ASSERT_NE(balances.ChangeBalance(Stocks, Treasury, march(6), 1000), nullptr);
    balances.GetBondValues(bonds, Rmb, Rmb);
    EXPECT_THAT(strings(bonds), UnorderedElementsAre("凭证式国债|1111000", "|0"));
}

// ------------------------------------------------------------------------------------------------
// Treasury bonds and funds

TEST_F(ValuesBook, BondValuesGiveOneRowPerBondUsedCountingAccountsOfOneCurrency)
{
    TStringValueList rows{{QStringLiteral("旧行"), 1}};
    balances.GetBondValues(rows, Rmb, Rmb);
    // The bond only the hidden account holds gives an empty row; rows are appended.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(texts(rows).first(), QStringLiteral("旧行|1"));
    EXPECT_THAT(strings(rows.mid(1)), UnorderedElementsAre("凭证式国债|1010000", "|0"));

    TStringValueList usd;
    balances.GetBondValues(usd, Rmb, Usd); // no USD account holds a treasury bond
    EXPECT_THAT(strings(usd), UnorderedElementsAre("|0", "|0"));

    TStringValueList inUsd;
    balances.GetBondValues(inUsd, Usd, Rmb); // 10100 / 7 = 1442.857...
    EXPECT_THAT(strings(inUsd), UnorderedElementsAre("凭证式国债|144285", "|0"));
}

TEST_F(ValuesBook, FundValuesUseTheLatestNetValueOnOrBeforeTheDate)
{
    struct Case
    {
        TDateTime date;
        int acctCurrType;
        const char *fund;
    };
    const Case cases[] = {
        {march(15), Rmb, "成长基金|124684"}, // 1010 (later line included) x 1.2345 = 1246.845, truncated
        {march(10), Rmb, "成长基金|124684"}, // a price of the day counts
        {march(20), Rmb, "成长基金|131300"}, // 1010 x 1.3
        {march(1) - 1, Rmb, "成长基金|101000"}, // no price yet: 1
        {march(15), Usd, "成长基金|24690"},  // 200 x 1.2345, not converted
    };
    for (const Case &c : cases) {
        TStringValueList rows;
        balances.GetFundValues(rows, Rmb, c.acctCurrType, c.date);
        EXPECT_THAT(strings(rows), UnorderedElementsAre(c.fund, "|0")) << jetdate::formatDate(c.date).toStdString();
    }
}

// ------------------------------------------------------------------------------------------------
// Securities

TEST_F(ValuesBook, SecurityValuesAtPriceAndAtCost)
{
    TStringValueList atPrice;
    balances.GetSecuValues(atPrice, Rmb, 1, march(15), false);
    // Over all dates, hidden account left out, the unheld share gives no row; the exchange bond
    // without a shared price is worth its face value.
    EXPECT_THAT(strings(atPrice), UnorderedElementsAre("浦发银行|1210000",  // 1100 x 11
                                                       "国债0107|200000",   // 2000 x 100 / 100
                                                       "上证50ETF|125000")); // 500 x 2.5

    TStringValueList atCost;
    balances.GetSecuValues(atCost, Rmb, 1, march(15), true);
    EXPECT_THAT(strings(atCost), UnorderedElementsAre("浦发银行|1080000", "国债0107|201000", "上证50ETF|120000"));

    TStringValueList bShares; // class 2: Shanghai B shares, in the base currency
    balances.GetSecuValues(bShares, Rmb, 2, march(15), false);
    EXPECT_THAT(strings(bShares), ElementsAre("上电B股|126000")); // 300 x 0.6 USD x 7
}

TEST_F(ValuesBook, CostAgainstValueFromTheLinesUpToTheDate)
{
    TCostPriceList rows;
    balances.GetSecuCostValues(rows, Rmb, march(15));
    ASSERT_EQ(rows.size(), 3); // by object; the hidden account's and the later lines left out
    EXPECT_EQ(rows[0].Name, QStringLiteral("浦发银行"));
    EXPECT_DOUBLE_EQ(rows[0].Cost, 9800);
    EXPECT_DOUBLE_EQ(rows[0].Value, 11000); // 1000 x 11
    EXPECT_EQ(rows[1].Name, QStringLiteral("国债0107"));
    EXPECT_DOUBLE_EQ(rows[1].Cost, 2010);
    EXPECT_DOUBLE_EQ(rows[1].Value, 2000); // no price: 100, per 100 of face value
    EXPECT_EQ(rows[2].Name, QStringLiteral("上证50ETF"));
    EXPECT_DOUBLE_EQ(rows[2].Cost, 1200);
    EXPECT_DOUBLE_EQ(rows[2].Value, 1250);

    TCostPriceList usd;
    balances.GetSecuCostValues(usd, Usd, march(15));
    ASSERT_EQ(usd.size(), 1);
    EXPECT_EQ(usd[0].Name, QStringLiteral("上电B股"));
    EXPECT_DOUBLE_EQ(usd[0].Cost, 150);
    EXPECT_DOUBLE_EQ(usd[0].Value, 180);

    TCostPriceList early;
    balances.GetSecuCostValues(early, Rmb, march(1) - 1);
    EXPECT_TRUE(early.isEmpty());
}

TEST_F(ValuesBook, FailingPriceReadFallsBackToTheDefaultPrices)
{
    native(QStringLiteral("DROP TABLE lslink.TBSecuPrice"));
    TStringValueList rows;
    balances.GetSecuValues(rows, Rmb, 1, march(15), false);
    EXPECT_THAT(strings(rows), UnorderedElementsAre("浦发银行|110000", "国债0107|200000", "上证50ETF|50000"));
}

// ------------------------------------------------------------------------------------------------
// Truncation: values with more places than the money keeps are cut, not rounded to the money
// first; values that the floating point puts a hair below a whole number still read it.

TEST_F(ValuesBook, RowValuesAreTruncatedNotRoundedToTheMoneyGrid)
{
    shared(QStringLiteral("519001"), 4, 25, 1.9999, 1);
    struct Case
    {
        double delta; // moves the USD fund account's holding of the fund (200 at the start)
        TDateTime date;
        const char *fund;
    };
    const Case cases[] = {
        {800.01, march(25), "成长基金|199991"},    // 1000.01 x 1.9999 = 1999.919999
        {0.04, march(25), "成长基金|199999"},      // 1000.05 x 1.9999 = 1999.999995
        {-995.70, march(1) - 1, "成长基金|435"},   // 4.35 x 1, which the floating point gives as 434.99999...
    };
    for (const Case &c : cases) {
        ASSERT_NE(balances.ChangeBalance(UsdFunds, Fund, march(6), c.delta), nullptr);
        TStringValueList rows;
        balances.GetFundValues(rows, Rmb, Usd, c.date);
        EXPECT_THAT(strings(rows), UnorderedElementsAre(c.fund, "|0")) << c.delta;
    }

    // Whole units of the portfolio chart: 1000 x 1.2 + 0.8333 x 1.2 + 200 x 1.2 = 1440.99996.
    ASSERT_NE(balances.ChangeBalance(Funds, Fund, march(6), 0.8333), nullptr);
    ASSERT_NE(balances.ChangeBalance(UsdFunds, Fund, march(6), 195.65), nullptr); // back to 200
    TStringValueList rows;
    balances.GetInvestDistribution(rows, Rmb);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(strings(rows)[4], "基金|1440");
}

// ------------------------------------------------------------------------------------------------
// Sorting the chart rows

TEST(SortStringsByObject, AscendsAndPutsLaterEqualRowsFirst)
{
    struct Case
    {
        TStringValueList in;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {{{QStringLiteral("a"), 3}, {QStringLiteral("b"), 1}, {QStringLiteral("c"), 3}}, {"b|1", "c|3", "a|3"}},
        {{{QStringLiteral("x"), 5}, {QStringLiteral("y"), -2}, {QStringLiteral("z"), 0}, {QStringLiteral("w"), -2}},
         {"w|-2", "y|-2", "z|0", "x|5"}},
        {{{QStringLiteral("big"), 5000000000LL}, {QStringLiteral("small"), 1}}, {"small|1", "big|5000000000"}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        TStringValueList list = c.in;
        SortStringsByObject(list);
        EXPECT_EQ(strings(list), c.out);
    }
}

} // namespace
} // namespace acct_obj_values_test
