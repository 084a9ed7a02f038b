// The dealing reports of stocks, funds and bonds on a book of deals written line by line: the rows
// with their derived columns, groups by account or by holding, the "小计" and "总计" sums against
// the book's own sums, a second build giving the same sums, and a query that fails.
#include "InvestFixture.h"

#include "HoldingsKit.h"
#include "RptBondInvestDetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrintPreviewWidget>

namespace reporttest {
namespace bond_invest_detail_test {
namespace {

using namespace reports;

constexpr int Ashares = 301, Second = 303, Funds = 401, Bonds = 501;
constexpr int X = 5001;

class Dealings : public InvestBook
{
protected:
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    // March in the A-share account: 20,000 in and 3,000 out, X bought (1,000 for 10,005) and partly
    // sold (400 for 4,800 at a cost of 4,002), a dividend of 150; X bought again in a second account.
    void shares()
    {
        stockAccount(Ashares, QStringLiteral("A股账户"));
        stockAccount(Second, QStringLiteral("第二账户"));
        security(X, QStringLiteral("600001"), QStringLiteral("X股份"));
        cash(4, Ashares, QStringLiteral("2024-03-01"), 20000);
        dealing(13, Ashares, X, QStringLiteral("2024-03-05"), 1000, 10005, -10005, 1, 10, 5, 5);
        cash(4, Second, QStringLiteral("2024-03-06"), 2000);
        dealing(13, Second, X, QStringLiteral("2024-03-10"), 100, 1102, -1102, 1, 11, 1, 2);
        dealing(14, Ashares, X, QStringLiteral("2024-03-20"), -400, -4002, 4800, 1, 12, 3, 7);
        trans({18, QStringLiteral("2024-03-25"), Ashares, X, 0, 150}, {{Ashares, 1, 150}});
        cash(4, Ashares, QStringLiteral("2024-03-28"), -3000);
    }
    template <class T = TRptBondInvestDetailFm>
    T *openPage(bool ByAcct = true)
    {
        auto *p = NewReportPage<T>();
        page.reset(p);
        p->resize(900, 650);
        setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        p->ReportSet->GroupByAcct = ByAcct;
        return p;
    }
    // The book's cash lines of an account's own currency in March by kind and sign.
    double cashSum(int Acct, const QString &Kinds, const QString &Sign)
    {
        return sum(QStringLiteral("select sum(s.Amount) as V from TBStatement s, TBTransaction t where s.TransID=t.ID and "
                                  "s.AcctID=%1 and s.TransObjectID=1 and t.TransType in (%2) and s.Amount%3 0")
                       .arg(Acct)
                       .arg(Kinds, Sign));
    }
    static QString money(double V) { return ShortAmountText(std::abs(V)); }

    std::unique_ptr<TRptBondInvestDetailFm> page;
};

TEST_F(Dealings, StockRowsAndTheSumsOfEachAccount)
{
    shares();
    const double in = cashSum(Ashares, QStringLiteral("0,4,7"), QStringLiteral(">"));
    const double out = -cashSum(Ashares, QStringLiteral("0,4,7"), QStringLiteral("<"));
    const double dividends = cashSum(Ashares, QStringLiteral("18"), QStringLiteral(">"));
    const double turnover = std::abs(cashSum(Ashares, QStringLiteral("13,14"), QStringLiteral("<")))
                            + cashSum(Ashares, QStringLiteral("13,14"), QStringLiteral(">"));
    const double fees = sum(QStringLiteral("select sum(TotalFee) as V from TBTransaction where AcctNo1=301"));
    const double commission = sum(QStringLiteral("select sum(Commission) as V from TBTransaction where AcctNo1=301"));
    const double saleCost = sum(QStringLiteral("select sum(s.Cost) as V from TBStatement s, TBTransaction t where "
                                               "s.TransID=t.ID and t.TransType=14 and s.AcctID=301"));
    ASSERT_DOUBLE_EQ(in, 20000);
    ASSERT_DOUBLE_EQ(out, 3000);
    const double profit = 4800 - std::abs(saleCost) + dividends;

    TRptBondInvestDetailFm *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("股票交易明细表"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_FALSE(p->AcctGroupCk->isChecked()) << "the box groups by holding";
    EXPECT_EQ(p->AcctGroupCk->text(), QStringLiteral("按证券分组"));
    EXPECT_EQ(p->AcctTypeCM->count(), 1);
    EXPECT_EQ(p->AcctTypeCM->currentText(), QStringLiteral("A股"));
    TReportDoc &doc = p->Report;
    EXPECT_TRUE(textsIn(doc).contains(QStringLiteral("交易证券")));
    // The sale: date, kind, holding, quantity, price, amount, commission, fees, realised profit.
    EXPECT_EQ(linesWith(doc, QStringLiteral("卖出证券")).value(0),
              (QStringList{QStringLiteral("2024-03-20"), QStringLiteral("卖出证券"), QStringLiteral("600001X股份"),
                           QStringLiteral("400"), QStringLiteral("12.0000"), QStringLiteral("4,800.00"), QStringLiteral("3.00"),
                           QStringLiteral("7.00"), QStringLiteral("798.00")}));
    // The first group is the A-share account's: its "小计".
    EXPECT_EQ(after(doc, QStringLiteral("划入资金")), money(in));
    EXPECT_EQ(after(doc, QStringLiteral("划出资金")), money(out));
    EXPECT_EQ(after(doc, QStringLiteral("分红、派息收入")), money(dividends));
    EXPECT_EQ(after(doc, QStringLiteral("成交额")), money(turnover));
    // (Line 0 of these two is the column heads.)
    EXPECT_EQ(after(doc, QStringLiteral("佣金"), 1), money(commission));
    EXPECT_EQ(after(doc, QStringLiteral("费用"), 1), money(fees));
    EXPECT_EQ(after(doc, QStringLiteral("实现盈亏")), FormatAmount(2, true, profit));
    EXPECT_EQ(money(turnover), QStringLiteral("14,805"));
    // The report's "总计" adds the second account.
    EXPECT_EQ(after(doc, QStringLiteral("划入资金"), 2), money(in + 2000));
    EXPECT_EQ(after(doc, QStringLiteral("成交额"), 2), money(turnover + 1102));
    EXPECT_DOUBLE_EQ(p->Totals.MoneyIn, in + 2000);
    EXPECT_EQ(linesWith(doc, QStringLiteral("总计")).size(), 1);
    EXPECT_EQ(linesWith(doc, QStringLiteral("小计")).size(), 2);

    // Built again (the preview), then printed: the same sums.
    const TDealSums first = p->Totals;
    p->Sprefurbish->click();
    ASSERT_TRUE(p->Report.ExportPdf(pdf));
    EXPECT_DOUBLE_EQ(p->Totals.MoneyIn, first.MoneyIn);
    EXPECT_DOUBLE_EQ(p->Totals.Turnover, first.Turnover);
    EXPECT_DOUBLE_EQ(p->Totals.Profit, first.Profit);
    EXPECT_EQ(after(p->Report, QStringLiteral("划入资金"), 2), money(in + 2000));
    EXPECT_TRUE(pdfText(pdf).contains(money(in + 2000)));
    shots(p, QStringLiteral("bond-invest-detail"));
}

TEST_F(Dealings, GroupedByHoldingOneSecurityOfTwoAccountsIsOneGroupByDate)
{
    shares();
    TRptBondInvestDetailFm *p = openPage();
    p->RefreshData();
    p->AcctGroupCk->click();
    EXPECT_FALSE(p->ReportSet->GroupByAcct);
    p->Sprefurbish->click();
    ASSERT_TRUE(p->HasData());
    TReportDoc &doc = p->Report;
    EXPECT_TRUE(textsIn(doc).contains(QStringLiteral("交易账户")));
    // X's group header, then its four dealings by date, in both accounts.
    const QList<TPlacedMemo> memos = memosIn(doc);
    QStringList dates;
    bool inGroup = false;
    for (const TPlacedMemo &m : memos) {
        if (m.Memo.Text == QStringLiteral("600001X股份") && m.Memo.Tag == BandSubtotal)
            inGroup = true;
        else if (inGroup && m.Memo.Text == QStringLiteral("小计"))
            break;
        else if (inGroup && m.Memo.Text.startsWith(QStringLiteral("2024-")))
            dates << m.Memo.Text;
    }
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2024-03-05"), QStringLiteral("2024-03-10"), QStringLiteral("2024-03-20"),
                                  QStringLiteral("2024-03-25")}));
    EXPECT_EQ(linesWith(doc, QStringLiteral("买入证券")).value(1).value(2), QStringLiteral("第二账户"));
}

// Rows of one deal on one day in one group follow the currency of their accounts, then the other
// key: shares moved from a yuan account into a dollar account of a lower number, grouped by holding
// and by account.
TEST_F(Dealings, RowsOfOneDealFollowTheirCurrencyThenTheirOtherKey)
{
    shares();
    constexpr int Dollars = 300;
    stockAccount(Dollars, QStringLiteral("美元账户"), 1, 2);
    trans({4, QStringLiteral("2024-03-15"), Second, X, 0, 0}, {{Second, X, -50, -550}, {Dollars, X, 50, 550}});
    trans({4, QStringLiteral("2024-03-16"), Dollars, X, 0, 0}, {{Dollars, 1, -20}, {Dollars, X, 20, 220}});
    struct Case
    {
        bool byAcct;
        QString day;
        QStringList keys; // the third column of that day's rows, in order
    } cases[] = {
        {false, QStringLiteral("2024-03-15"), {QStringLiteral("第二账户"), QStringLiteral("美元账户")}},
        {true, QStringLiteral("2024-03-16"), {QStringLiteral("人民币RMB"), QStringLiteral("600001X股份")}},
    };
    for (const Case &c : cases) {
        TRptBondInvestDetailFm *p = openPage(c.byAcct);
        p->RefreshData();
        ASSERT_TRUE(p->HasData()) << c.byAcct;
        QStringList keys;
        for (const QStringList &line : linesWith(p->Report, c.day))
            keys << line.value(2);
        EXPECT_EQ(keys, c.keys) << c.byAcct;
    }
}

TEST_F(Dealings, FundReinvestmentIsIncomeAndRealisedProfitTransfersCountWithTheirSigns)
{
    account(Funds, QStringLiteral("基金账户"), 10);
    fund(6001, QStringLiteral("000001"), QStringLiteral("稳健基金"));
    cash(4, Funds, QStringLiteral("2024-03-01"), 6000);
    dealing(29, Funds, 6001, QStringLiteral("2024-03-04"), 5000, 5050, -5050, 1, 1.01, 0, 50);
    trans({32, QStringLiteral("2024-03-15"), Funds, 6001, 50}, {{Funds, 6001, 50, 52}});
    cash(4, Funds, QStringLiteral("2024-03-20"), -500);
    const double reinvested = sum(QStringLiteral("select sum(s.Cost) as V from TBStatement s, TBTransaction t where "
                                                 "s.TransID=t.ID and t.TransType=32"));
    auto *p = openPage<TRptOpenFundDetailFm>();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("基金交易明细"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(p->AcctGroupCk->text(), QStringLiteral("按基金分组"));
    TReportDoc &doc = p->Report;
    EXPECT_EQ(linesWith(doc, QStringLiteral("分红再投资")).value(0).last(), FormatAmount(2, true, reinvested));
    EXPECT_EQ(after(doc, QStringLiteral("分红、派息收入:"), 1), QStringLiteral("52"));
    EXPECT_EQ(after(doc, QStringLiteral("划入资金:"), 1), QStringLiteral("5,500"));
    EXPECT_EQ(after(doc, QStringLiteral("成交量:"), 1), QStringLiteral("5,050"));
    EXPECT_EQ(after(doc, QStringLiteral("费用:"), 1), QStringLiteral("50.00"));
    EXPECT_FALSE(textsIn(doc).contains(QStringLiteral("划出资金")));
}

TEST_F(Dealings, BondFullPriceIsTheCleanPricePlusAccruedInterest)
{
    account(Bonds, QStringLiteral("国债账户"), 9);
    bond(7001, QStringLiteral("2023年凭证式国债"), QStringLiteral("2030-03-10"), QStringLiteral("2024-06-10"));
    dealing(22, Bonds, 7001, QStringLiteral("2024-03-06"), 100, 10120, -10120, 1, 100, 1.2);
    trans({26, QStringLiteral("2024-03-15"), Bonds, 7001, 0, 300}, {{Bonds, 1, 300}});
    auto *p = openPage<TRPTNMarketBondDetailFm>();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("国债交易明细"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    TReportDoc &doc = p->Report;
    const QStringList heads = linesWith(doc, QStringLiteral("净价")).value(0);
    EXPECT_EQ(heads, (QStringList{QStringLiteral("日期"), QStringLiteral("交易类型"), QStringLiteral("交易债券"), QStringLiteral("数量"),
                                  QStringLiteral("净价"), QStringLiteral("全价"), QStringLiteral("金额"), QStringLiteral("应计利息"),
                                  QStringLiteral("费用"), QStringLiteral("实现利润")}));
    const QStringList buy = linesWith(doc, QStringLiteral("国债买入")).value(0);
    EXPECT_EQ(buy.mid(3, 5), (QStringList{QStringLiteral("100"), QStringLiteral("100.0000"), QStringLiteral("101.2000"),
                                          QStringLiteral("-10,120.00"), QStringLiteral("1.20")}));
    EXPECT_EQ(after(doc, QStringLiteral("利息收入:"), 1), QStringLiteral("300"));
    EXPECT_EQ(after(doc, QStringLiteral("成交量:"), 1), QStringLiteral("10,120"));
    shots(p, QStringLiteral("nmarket-bond-detail"));
}

TEST_F(Dealings, AQueryThatFailsShowsAnErrorAndNoReport)
{
    shares();
    TRptBondInvestDetailFm *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    native(QStringLiteral("ALTER TABLE TBTransType RENAME TO TBTransTypeAway"));
    boxes.clear();
    p->Sprefurbish->click();
    native(QStringLiteral("ALTER TABLE TBTransTypeAway RENAME TO TBTransType"));
    EXPECT_FALSE(p->HasData());
    EXPECT_TRUE(p->Report.IsEmpty());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text, QStringLiteral("读取交易明细失败，无法生成报表。"));
    EXPECT_GT(logRecords(), 0);
}

TEST_F(Dealings, APeriodWithoutDealingsSaysNoRecord)
{
    shares();
    TRptBondInvestDetailFm *p = openPage();
    setPeriod(*p->ReportSet, QStringLiteral("2023-01-01"), QStringLiteral("2023-01-31"));
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
    p->Sprefurbish->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("本次查询没有记录！")});
}

} // namespace
} // namespace bond_invest_detail_test
} // namespace reporttest
