// The daily income and expense report when a currency has no rate into the base currency: the line
// is counted at 1 and the report names the currency under its totals; with every rate known there
// is no such line.
#include "AssetSums.h"
#include "IncExpFixture.h"
#include "RptIncExp.h"

namespace rptincexprates_test {
namespace {

using namespace reporttest;
using reports::TRptIncExpFm;

class RptIncExpRates : public incexptest::IncExpBook
{
protected:
    TRptIncExpFm *newMarch()
    {
        auto *page = newPage<TRptIncExpFm>();
        page->ReportSet->DateSectIndex = 11;
        page->ReportSet->SetBeginDate(day(2024, 3, 1));
        page->ReportSet->SetEndDate(day(2024, 3, 31));
        page->ReportSet->ListCategory = 1;
        return page;
    }
};

TEST_F(RptIncExpRates, AMissingRateIsNamedUnderTheTotals)
{
    fixture();
    TRptIncExpFm *page = newMarch();
    page->BuildReport();
    QStringList l = lines(page->Report);
    EXPECT_EQ(l.last(), QStringLiteral("合计:|7,220.00|人民币")) << qPrintable(l.join(QLatin1Char('\n')));
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("缺少汇率")));

    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(incexptest::Usd));
    reloadPrices();
    page->BuildReport();
    l = lines(page->Report);
    EXPECT_TRUE(l.contains(QStringLiteral("旅游|-100.00!|人民币"))) << qPrintable(l.join(QLatin1Char('\n')));
    EXPECT_TRUE(l.contains(QStringLiteral("合计:|7,820.00|人民币")));
    EXPECT_EQ(l.last(), QStringLiteral("缺少汇率：") + reports::CurrencyName(incexptest::Usd));
    EXPECT_EQ(page->MissingRates(), QSet<int>{incexptest::Usd});
}

} // namespace
} // namespace rptincexprates_test
