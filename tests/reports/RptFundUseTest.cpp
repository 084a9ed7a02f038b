// The available funds page on a small book of cash, current, card, foreign-exchange and stock
// accounts: the positive balances per kind and account, the kind subtotals (foreign exchange in
// its own total currency), the total in the base currency, the amount range and the pie.
#include "InvestFixture.h"

#include "RptFundUse.h"

#include "LsChart.h"

#include <QCheckBox>
#include <QTabBar>

namespace reporttest {
namespace fund_use_test {
namespace {

using namespace reports;

class FundUse : public InvestBook
{
protected:
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    // Cash 5,000; two current accounts (100 dollars and 300 yuan); an overdrawn card; a current
    // account back at 0; a foreign-exchange account with 50 dollars; a stock account with 2,000.
    void book()
    {
        account(101, QStringLiteral("钱包"), 1);
        account(102, QStringLiteral("美元活期"), 2, Usd);
        account(103, QStringLiteral("信用卡A"), 3);
        account(106, QStringLiteral("空活期"), 2);
        account(107, QStringLiteral("活期乙"), 2);
        account(120, QStringLiteral("外汇宝"), 12, Usd);
        stockAccount(301, QStringLiteral("A股账户"));
        line(101, 5000, QStringLiteral("2024-03-01"));
        line(102, 100, QStringLiteral("2024-03-02"), Usd);
        line(103, -1200, QStringLiteral("2024-03-03"));
        line(106, 250, QStringLiteral("2024-03-06"));
        line(106, -250, QStringLiteral("2024-03-07"));
        line(107, 300, QStringLiteral("2024-03-08"));
        line(120, 50, QStringLiteral("2024-03-09"), Usd);
        line(301, 2000, QStringLiteral("2024-03-10"));
        line(101, 999, QStringLiteral("2024-04-10")); // after the end date
    }
    TRptFundUseFm *openPage(bool ByAcct)
    {
        auto *p = NewReportPage<TRptFundUseFm>();
        page.reset(p);
        p->resize(1000, 700);
        setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        p->ReportSet->GroupByAcct = ByAcct;
        return p;
    }
    static QString two(double V) { return FormatAmount(2, true, V); }

    std::unique_ptr<TRptFundUseFm> page;
};

TEST_F(FundUse, ByAccountKindsAccountsSubtotalsAndTheTotal)
{
    book();
    const double usd = rateToYuan(Usd);
    ASSERT_DOUBLE_EQ(usd, 7);
    TRptFundUseFm *p = openPage(true);
    EXPECT_EQ(p->ReportSet->GetReportTitle(), QStringLiteral("可用资金表"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(p->ckAcct->isChecked());
    TReportDoc &doc = p->Report;
    EXPECT_EQ(linesWith(doc, QStringLiteral("钱包")).value(0), (QStringList{QStringLiteral("钱包"), QStringLiteral("人民币"), two(bookValue(101))}));
    EXPECT_EQ(linesWith(doc, QStringLiteral("美元活期")).value(0),
              (QStringList{QStringLiteral("美元活期"), QStringLiteral("美元"), two(bookValue(102) / usd)}));
    // The overdrawn card and the account back at 0 are not listed.
    EXPECT_TRUE(linesWith(doc, QStringLiteral("信用卡A")).isEmpty());
    EXPECT_TRUE(linesWith(doc, QStringLiteral("空活期")).isEmpty());
    // A kind with one account has no subtotal; the current accounts have one in yuan.
    EXPECT_TRUE(linesWith(doc, QStringLiteral("现金小计")).isEmpty());
    EXPECT_TRUE(linesWith(doc, QStringLiteral("外汇交易小计")).isEmpty());
    EXPECT_EQ(linesWith(doc, QStringLiteral("活期小计")).value(0),
              (QStringList{QStringLiteral("活期小计"), QStringLiteral("人民币"), two(bookValue(102) + bookValue(107))}));
    const double total = bookValue(101) + bookValue(102) + bookValue(107) + bookValue(120) + bookValue(301);
    EXPECT_EQ(linesWith(doc, QStringLiteral("总计")).value(0), (QStringList{QStringLiteral("总计"), QStringLiteral("人民币"), two(total)}));
    EXPECT_EQ(two(total), QStringLiteral("8,350.00"));
    shots(p, QStringLiteral("fund-use"));
}

TEST_F(FundUse, WithoutAccountsOneLinePerKindAndExchangeInItsOwnCurrency)
{
    book();
    TRptFundUseFm *p = openPage(false);
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    TReportDoc &doc = p->Report;
    EXPECT_TRUE(linesWith(doc, QStringLiteral("钱包")).isEmpty());
    EXPECT_EQ(linesWith(doc, QStringLiteral("现金")).value(0), (QStringList{QStringLiteral("现金"), QStringLiteral("人民币"), two(5000)}));
    EXPECT_EQ(linesWith(doc, QStringLiteral("活期")).value(0), (QStringList{QStringLiteral("活期"), QStringLiteral("人民币"), two(1000)}));
    EXPECT_EQ(linesWith(doc, QStringLiteral("外汇交易")).value(0), (QStringList{QStringLiteral("外汇交易"), QStringLiteral("美元"), two(50)}));
    EXPECT_EQ(linesWith(doc, QStringLiteral("股票")).value(0), (QStringList{QStringLiteral("股票"), QStringLiteral("人民币"), two(2000)}));
    EXPECT_EQ(linesWith(doc, QStringLiteral("总计")).value(0).value(2), two(8350));
}

TEST_F(FundUse, OnlyAMinimumLeavesOutTheBalancesUpToIt)
{
    book();
    TRptFundUseFm *p = openPage(true);
    p->ReportSet->EnabledAcctSum = true;
    p->ReportSet->AcctMinSum = QStringLiteral("300");
    p->ReportSet->AcctMaxSum.clear();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    TReportDoc &doc = p->Report;
    for (const QString &gone : {QStringLiteral("活期乙"), QStringLiteral("美元活期"), QStringLiteral("外汇宝")})
        EXPECT_TRUE(linesWith(doc, gone).isEmpty()) << qPrintable(gone);
    EXPECT_EQ(linesWith(doc, QStringLiteral("总计")).value(0).value(2), two(7000));
    // A bound that is no number bounds nothing; above every balance nothing is left.
    p->ReportSet->AcctMinSum = QStringLiteral("abc");
    p->SprefurbishClick();
    EXPECT_EQ(linesWith(p->Report, QStringLiteral("总计")).value(0).value(2), two(8350));
    p->ReportSet->AcctMinSum = QStringLiteral("1000000");
    p->SprefurbishClick();
    EXPECT_FALSE(p->HasData());
}

TEST_F(FundUse, ThePieHasASliceForEveryAccountWithMoney)
{
    book();
    TRptFundUseFm *p = openPage(true);
    p->RefreshData();
    p->RzTabControl->setCurrentIndex(1);
    EXPECT_FALSE(p->ckAcct->isVisibleTo(p));
    EXPECT_EQ(p->Chart->Title(), QStringLiteral("可用资金图 (人民币)"));
    ASSERT_EQ(p->Chart->PointCount(), 5);
    const QStringList marks = p->Chart->MarkTexts();
    // The largest first: 5,000, 2,000, 700, 350, 300 of 8,350.
    const QStringList names{QStringLiteral("钱包"), QStringLiteral("A股账户"), QStringLiteral("美元活期"), QStringLiteral("外汇宝"),
                            QStringLiteral("活期乙")};
    const double values[] = {5000, 2000, 700, 350, 300};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(marks.value(i).startsWith(names.at(i))) << qPrintable(marks.value(i));
        EXPECT_TRUE(marks.value(i).contains(p->Chart->FormatPercent(values[i] / 8350 * 100))) << qPrintable(marks.value(i));
    }
    saveShot(p, QStringLiteral("fund-use-pie"));
}

TEST_F(FundUse, NoMoneyNoReportAndAnEmptyPie)
{
    account(103, QStringLiteral("信用卡A"), 3);
    line(103, -1200, QStringLiteral("2024-03-03"));
    TRptFundUseFm *p = openPage(true);
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
    p->RzTabControl->setCurrentIndex(1);
    EXPECT_EQ(p->Chart->PointCount(), 0);
    EXPECT_TRUE(p->Chart->Title().contains(QStringLiteral("无数据")));
}

} // namespace
} // namespace fund_use_test
} // namespace reporttest
