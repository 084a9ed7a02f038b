// The major assets report on a book with a house in Hong Kong dollars, a car in yuan and an asset
// sold again: values in each account's currency, the total in the base currency at the current rate.
#include "InvestFixture.h"

#include "RptBignessAsset.h"

#include <QFile>

namespace reporttest {
namespace bigness_asset_test {
namespace {

using namespace reports;

class BignessAsset : public InvestBook
{
protected:
    void SetUp() override
    {
        InvestBook::SetUp();
        if (HasFatalFailure())
            return;
        account(701, QStringLiteral("住房"), 7, Hkd);
        account(702, QStringLiteral("汽车"), 7);
        account(703, QStringLiteral("旧摩托"), 7);
        line(701, 1000000, QStringLiteral("2024-01-10"), Hkd);
        line(702, 150000, QStringLiteral("2024-02-01"));
        line(702, -12500.5, QStringLiteral("2024-03-01")); // written down
        line(703, 8000, QStringLiteral("2024-01-05"));
        line(703, -8000, QStringLiteral("2024-04-05")); // sold: nothing held
        account(101, QStringLiteral("钱包"), 1);
        line(101, 500, QStringLiteral("2024-01-05")); // no major asset
    }
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    TRptBignessAssetFm *openPage()
    {
        page.reset(NewReportPage<TRptBignessAssetFm>());
        page->resize(900, 650);
        return page.get();
    }
    QString money(double V) { return FormatAmount(2, true, std::abs(V)); }

    std::unique_ptr<TRptBignessAssetFm> page;
};

TEST_F(BignessAsset, ValuesInTheAccountsCurrencyAndTheTotalInTheBaseCurrency)
{
    const double house = sum(QStringLiteral("select sum(Amount) as V from TBStatement where AcctID=701"));
    const double car = sum(QStringLiteral("select sum(Amount) as V from TBStatement where AcctID=702"));
    const double total = std::round((house * rateToYuan(Hkd) + car) * 100) / 100;
    ASSERT_DOUBLE_EQ(house, 1000000);
    ASSERT_NEAR(total, 1000000 * 0.91 + 137499.5, 0.005);
    TRptBignessAssetFm *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("重大资产统计"));
    EXPECT_EQ(p->ReportSet->GetReportTitle(), QStringLiteral("重大资产统计表"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(linesWith(p->Report, QStringLiteral("住房")).value(0),
              (QStringList{QStringLiteral("住房"), QStringLiteral("港元"), money(house)}));
    EXPECT_EQ(linesWith(p->Report, QStringLiteral("汽车")).value(0),
              (QStringList{QStringLiteral("汽车"), QStringLiteral("人民币"), QStringLiteral("137,499.50")}));
    EXPECT_EQ(linesWith(p->Report, QStringLiteral("总计")).value(0),
              (QStringList{QStringLiteral("总计"), QStringLiteral("人民币"), money(total)}));
    EXPECT_DOUBLE_EQ(p->Total, total);
    const QStringList all = textsIn(p->Report);
    EXPECT_FALSE(all.contains(QStringLiteral("旧摩托"))) << "nothing held";
    EXPECT_FALSE(all.contains(QStringLiteral("钱包"))) << "not a major asset";
    // Largest first unless the amount order is ascending.
    EXPECT_LT(all.indexOf(QStringLiteral("住房")), all.indexOf(QStringLiteral("汽车")));
    p->ReportSet->SumOrderAscending = true;
    p->Sprefurbish->click();
    const QStringList ascending = textsIn(p->Report);
    EXPECT_GT(ascending.indexOf(QStringLiteral("住房")), ascending.indexOf(QStringLiteral("汽车")));
    EXPECT_DOUBLE_EQ(p->Total, total) << "a second build gives the same total";
    ASSERT_TRUE(p->Report.ExportPdf(pdf));
    EXPECT_TRUE(pdfText(pdf).contains(money(total)));
    EXPECT_TRUE(boxes.empty());
    shots(p, QStringLiteral("bigness-asset"));
}

TEST_F(BignessAsset, NoHoldingSaysNoRecord)
{
    exec(QStringLiteral("delete from TBStatement where AcctID in (701, 702)"));
    TRptBignessAssetFm *p = openPage();
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
    p->Sprefurbish->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("本次查询没有记录！")});
}

TEST_F(BignessAsset, AnUnknownRateIsNamedUnderTheTotal)
{
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(Hkd));
    PriceMemory->Load();
    TRptBignessAssetFm *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(textsIn(p->Report).contains(QStringLiteral("缺少汇率：港元"))) << textsIn(p->Report).join(QLatin1Char('|'));
}

} // namespace
} // namespace bigness_asset_test
} // namespace reporttest
