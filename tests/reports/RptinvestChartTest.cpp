// The portfolio page: the chart tab alone with the pie of the investment groups, "无数据" on a book
// without investments.
#include "InvestFixture.h"

#include "RptinvestChart.h"

#include "LsChart.h"

#include <QTabBar>

namespace reporttest {
namespace invest_chart_test {
namespace {

using namespace reports;

class InvestChart : public InvestBook
{
protected:
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    std::unique_ptr<TRptinvestChartFM> page;
};

TEST_F(InvestChart, NothingInvestedSaysNoDataAndCashInAStockAccountIsOneSlice)
{
    account(101, QStringLiteral("钱包"), 1);
    line(101, 5000, QStringLiteral("2024-03-01"));
    loadBalances();
    page.reset(NewReportPage<TRptinvestChartFM>());
    TRptinvestChartFM *p = page.get();
    p->resize(900, 600);
    EXPECT_EQ(p->GetTitle(), QStringLiteral("投资组合图"));
    p->RefreshData();
    EXPECT_FALSE(p->RzTabControl->isVisible());
    EXPECT_EQ(p->ChartProperty->PointCount(), 0);
    EXPECT_TRUE(p->ChartProperty->Title().contains(QStringLiteral("无数据")));

    stockAccount(301, QStringLiteral("A股账户"));
    cash(4, 301, QStringLiteral("2024-03-01"), 20000);
    account(302, QStringLiteral("旧股票账户"), 8);
    exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=302"));
    line(302, 9000, QStringLiteral("2024-03-01"));
    loadBalances();
    p->SprefurbishClick();
    ASSERT_EQ(p->ChartProperty->PointCount(), 1);
    EXPECT_EQ(p->ChartProperty->MarkTexts().value(0), QStringLiteral("证券资金 100%"));
    EXPECT_FALSE(p->ChartProperty->Title().contains(QStringLiteral("无数据")));
    saveShot(p, QStringLiteral("invest-chart"));
}

} // namespace
} // namespace invest_chart_test
} // namespace reporttest
