// The statement of assets, claims and debts and the asset composition pie on a book made from the
// template with known balances: every figure compared with sums taken straight from the book.
#include "AssetFixture.h"

#include "RptTotalAsset.h"

#include "Gbk.h"
#include "HomeCharts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace reporttest {
namespace total_asset_test {
namespace {

using namespace reports;

class TotalAsset : public AssetBook
{
protected:
    void TearDown() override
    {
        page.reset();
        AssetBook::TearDown();
    }
    TRptTotalAssetFm *openPage(const QString &EndDay = QStringLiteral("2024-03-31"))
    {
        page.reset(NewReportPage<TRptTotalAssetFm>());
        page->resize(900, 650);
        setPeriod(*page->ReportSet, QStringLiteral("2000-01-01"), EndDay);
        return page.get();
    }
    Figure figure(const QString &Label) { return figureIn(page->Report, Label); }
    QStringList texts() { return textsIn(page->Report); }

    std::unique_ptr<TRptTotalAssetFm> page;
};

QString money(double Value) { return FormatAmount(2, true, Value); }

TEST_F(TotalAsset, StatementAtTheEndDateByKindWithNetWorth)
{
    fixtureBook();
    const double cash = bookValue(101), dollars = bookValue(102), card = bookValue(103), lent = bookValue(104),
                 mortgage = bookValue(105), empty = bookValue(106);
    ASSERT_DOUBLE_EQ(cash, 5000);
    ASSERT_DOUBLE_EQ(dollars, 700);
    ASSERT_DOUBLE_EQ(empty, 0);
    TRptTotalAssetFm *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("资产与负债表"));
    EXPECT_EQ(p->ReportSet->GetReportTitle(), QStringLiteral("资产负债表"));
    for (int build = 0; build < 2; ++build) {
        p->RefreshData();
        ASSERT_TRUE(p->HasData());
        const std::vector<std::tuple<QString, double, bool>> cases{
            {QStringLiteral("现金"), cash, false},
            {QStringLiteral("活期"), dollars, false},
            {QStringLiteral("总资产小计"), cash + dollars, false},
            {QStringLiteral("债权小计"), lent, false},
            {QStringLiteral("债务小计"), card + mortgage, true},
            {QStringLiteral("净资产"), cash + dollars + lent + card + mortgage, true},
        };
        for (const auto &[label, expected, red] : cases) {
            const Figure f = figure(label);
            ASSERT_TRUE(f.found) << label;
            EXPECT_EQ(f.text, money(expected)) << label;
            EXPECT_EQ(f.red, red) << label;
        }
        EXPECT_EQ(figure(QStringLiteral("现金")).text, QStringLiteral("5,000.00"));
        EXPECT_EQ(figure(QStringLiteral("净资产")).text, QStringLiteral("-2,500.00"));
        EXPECT_DOUBLE_EQ(p->NetWorth, -2500);
        const QStringList all = texts();
        EXPECT_FALSE(all.contains(QStringLiteral("钱包"))); // no grouping by account
        EXPECT_FALSE(all.contains(QStringLiteral("信用卡")));
        EXPECT_FALSE(all.join(QLatin1Char('|')).contains(QStringLiteral("缺少汇率")));
    }
    EXPECT_TRUE(boxes.empty());

    // Printed to PDF and exported: the same figures.
    ASSERT_TRUE(p->Report.ExportPdf(pdf));
    const QString printed = pdfText(pdf);
    for (const char *figureText : {"5,000.00", "700.00", "5,700.00", "3,000.00", "-11,200.00", "-2,500.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(figureText))) << figureText << printed;
    EXPECT_TRUE(printed.contains(QStringLiteral("净资产")));
    const QString target = folder.path() + QStringLiteral("/asset.xls");
    ASSERT_TRUE(p->ExportToFile(target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString exported = gbk::decode(f.readAll());
    EXPECT_TRUE(exported.contains(QStringLiteral("#FF0000\" Size=2><b>-11,200.00</td>"))) << exported;
    EXPECT_TRUE(exported.contains(QStringLiteral("<b>5,700.00</td>")));
    saveShot(p, QStringLiteral("total-asset"));
    if (const QString shots = qEnvironmentVariable("REPORT_SHOTS"); !shots.isEmpty())
        QFile::copy(pdf, shots + QStringLiteral("/total-asset.pdf"));
}

TEST_F(TotalAsset, GroupingByAccountAndPersonListsAccountsAndOwners)
{
    fixtureBook();
    exec(QStringLiteral("update TBStdAcct set Owner=901 where ID in (101, 104)"));
    account(107, QStringLiteral("零钱"), 1);
    line(107, 20.5, QStringLiteral("2024-03-08"));
    TRptTotalAssetFm *p = openPage();
    p->ReportSet->GroupByAcct = true;
    p->ReportSet->GroupByPerson = true;
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(p->ckAcct->isChecked());
    EXPECT_TRUE(p->CkPer->isChecked());
    EXPECT_EQ(figure(QStringLiteral("钱包")).text, QStringLiteral("5,000.00"));
    EXPECT_EQ(figure(QStringLiteral("美元活期")).text, QStringLiteral("100.00")); // in its own currency
    EXPECT_EQ(figure(QStringLiteral("现金小计")).text, QStringLiteral("5,020.50"));
    EXPECT_EQ(figure(QStringLiteral("总资产小计")).text, QStringLiteral("5,720.50"));
    EXPECT_EQ(figure(QStringLiteral("信用卡A")).text, QStringLiteral("-1,200.00"));
    EXPECT_TRUE(figure(QStringLiteral("信用卡A")).red);
    const QStringList all = texts();
    EXPECT_TRUE(all.contains(QStringLiteral("张三")));
    EXPECT_TRUE(all.contains(QStringLiteral("账户所有人")));
    EXPECT_TRUE(all.contains(QStringLiteral("账户")));
    saveShot(p, QStringLiteral("total-asset-grouped"));
}

TEST_F(TotalAsset, OwnersHiddenAccountsAndPoliciesNotSavedAreLeftOut)
{
    fixtureBook();
    exec(QStringLiteral("update TBStdAcct set Owner=901 where ID in (101, 103)"));
    account(107, QStringLiteral("储蓄保单"), 13);
    account(108, QStringLiteral("消费保单"), 13);
    account(109, QStringLiteral("隐藏现金"), 1);
    exec(QStringLiteral("update TBStdAcct set Owner=901 where ID in (107, 108, 109)"));
    exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=109"));
    exec(QStringLiteral("insert into TBInsure (AcctID, AsSave) values (107, true)"));
    exec(QStringLiteral("insert into TBInsure (AcctID, AsSave) values (108, false)"));
    for (int acct : {107, 108, 109})
        line(acct, 400, QStringLiteral("2024-03-09"));
    // The person range also applies to the transactions' persons: all of them are 张三's here, so
    // that only the owners tell the accounts apart.
    exec(QStringLiteral("update TBTransaction set PersonID=901"));
    struct Case
    {
        QString persons;
        double assets, debts;
    };
    // All owners: the saved policy counts, the other policy and the hidden account do not.
    for (const Case &c : {Case{QString(), 5000 + 700 + 400, 1200 + 10000}, Case{QStringLiteral("901"), 5000 + 400, 1200}}) {
        TRptTotalAssetFm *p = openPage();
        p->ReportSet->PersonSetStr = c.persons;
        p->RefreshData();
        ASSERT_TRUE(p->HasData()) << c.persons;
        EXPECT_EQ(figure(QStringLiteral("总资产小计")).text, money(c.assets)) << c.persons;
        EXPECT_EQ(figure(QStringLiteral("债务小计")).text, money(-c.debts)) << c.persons;
        EXPECT_EQ(figure(QStringLiteral("债权小计")).found, c.persons.isEmpty()) << c.persons; // 借给张三 has no owner
    }
}

TEST_F(TotalAsset, StocksAtMarketOrAtCostAndForeignExchangeInItsCurrency)
{
    // 100 shares of X bought for 1,000 and 100 yuan of cash, X priced 12.50; 100 dollars held in a
    // foreign-exchange account.
    exec(QStringLiteral("insert into TBStdTransObject (TransObjID, ObjectTypeID, ObjName) values (5000, 2, \"X\")"));
    exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                        "values (#2024-03-01#, 5000, 1, 1, 12.5)"));
    m_prices->Load();
    account(110, QStringLiteral("证券户"), 8);
    account(111, QStringLiteral("外汇户"), 12);
    line(110, 1100, QStringLiteral("2024-03-01"));
    line(110, -1000, QStringLiteral("2024-03-02"));
    line(110, 100, QStringLiteral("2024-03-02"), 5000);
    exec(QStringLiteral("update TBStatement set Cost=1000 where AcctID=110 and TransObjectID=5000"));
    line(111, 100, QStringLiteral("2024-03-03"), Usd);
    TRptTotalAssetFm *p = openPage();
    p->ReportSet->GroupByAcct = true;
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(figure(QStringLiteral("证券户")).text, QStringLiteral("1,350.00"));
    EXPECT_EQ(figure(QStringLiteral("外汇户")).text, QStringLiteral("700.00"));
    // The kind's subtotal in the exchange currency, the net worth in the base currency.
    const QStringList all = texts();
    const qsizetype fx = all.indexOf(QStringLiteral("外汇交易小计"));
    EXPECT_EQ(fx, -1); // one account of the kind: no subtotal when grouping by account
    p->ReportSet->GroupByAcct = false;
    p->RefreshData();
    EXPECT_EQ(figure(QStringLiteral("外汇交易")).text, QStringLiteral("100.00"));
    const QStringList plain = texts();
    const qsizetype at = plain.indexOf(QStringLiteral("外汇交易"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(plain.at(at + 1), CurrencyName(Usd));
    EXPECT_EQ(figure(QStringLiteral("净资产")).text, QStringLiteral("2,050.00"));
    p->cbCalcSecuMethod->setCurrentIndex(1);
    p->cbCalcSecuMethodChange(1);
    p->RefreshData();
    EXPECT_EQ(figure(QStringLiteral("股票")).text, QStringLiteral("1,100.00"));
    EXPECT_EQ(figure(QStringLiteral("净资产")).text, QStringLiteral("1,800.00"));
}

TEST_F(TotalAsset, AmountRangeFiltersOnTheAccountValue)
{
    fixtureBook();
    TRptTotalAssetFm *p = openPage();
    p->ReportSet->EnabledAcctSum = true;
    p->ReportSet->AcctMinSum = QStringLiteral("1000");
    p->ReportSet->AcctMaxSum = QStringLiteral("1;drop table TBStdAcct"); // no number: no upper limit
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(figure(QStringLiteral("总资产小计")).text, QStringLiteral("5,000.00"));
    EXPECT_EQ(figure(QStringLiteral("债权小计")).text, QStringLiteral("3,000.00"));
    EXPECT_FALSE(figure(QStringLiteral("债务小计")).found);
    EXPECT_GT(count(QStringLiteral("from TBStdAcct")), 0);
    p->ReportSet->AcctMinSum = QStringLiteral("100000");
    p->RefreshData();
    EXPECT_FALSE(p->HasData());
}

TEST_F(TotalAsset, BuildingWritesNothingToTheBook)
{
    fixtureBook();
    const auto tables = [this] {
        jet::Statement st = conn.GetConnection()->prepare(QStringLiteral("select count(*) from sqlite_master"));
        return st.step() ? st.columnText(0).toInt() : -1;
    };
    const int before = tables();
    DataChangeCount = 0;
    TRptTotalAssetFm *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(DataChangeCount, 0);
}

TEST_F(TotalAsset, ACurrencyWithoutRateIsNamedUnderTheReport)
{
    fixtureBook();
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(Usd));
    PriceMemory->Load();
    TRptTotalAssetFm *p = openPage();
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    const QString all = texts().join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("缺少汇率：") + CurrencyName(Usd))) << all;
}

TEST_F(TotalAsset, RateKnownThroughTheBaseCurrencyCounts)
{
    // Euro priced in yuan only: dollars to euros go through the base currency.
    const int eur = value(QStringLiteral("select TransObjID as T from TBCurrency where TransObjID<>1 and TransObjID<>%1").arg(Usd),
                          QStringLiteral("T")).toInt();
    ASSERT_GT(eur, 0);
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(eur));
    PriceMemory->Load();
    EXPECT_FALSE(PriceMemory->IsRateKnown(Usd, eur));
    exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                        "values (#2024-01-01#, %1, 1, 1, 8)").arg(eur));
    PriceMemory->Load();
    EXPECT_TRUE(PriceMemory->IsRateKnown(Usd, eur));
    EXPECT_TRUE(PriceMemory->IsRateKnown(eur, 1));
    EXPECT_TRUE(PriceMemory->IsRateKnown(1, eur));
    EXPECT_TRUE(PriceMemory->IsRateKnown(eur, eur));
}

TEST_F(TotalAsset, PieByKindOfAssetsAndOfDebts)
{
    fixtureBook();
    TLsChart chart;
    FillAssetChart(&chart, 0, true, nullptr);
    EXPECT_EQ(chart.Title(), QStringLiteral("资产构成图 (人民币)"));
    EXPECT_EQ(chart.MarkTexts().size(), 2);
    ASSERT_EQ(chart.PointCount(), 2);
    EXPECT_TRUE(chart.MarkTexts().at(0).startsWith(QStringLiteral("现金"))) << chart.MarkTexts().join(QLatin1Char('|'));
    FillAssetChart(&chart, 2, false, nullptr);
    EXPECT_EQ(chart.Title(), QStringLiteral("债务构成图 (人民币)"));
    ASSERT_EQ(chart.PointCount(), 2);
    EXPECT_TRUE(chart.MarkTexts().at(0).startsWith(QStringLiteral("房贷")));
    EXPECT_TRUE(chart.MarkTexts().at(1).startsWith(QStringLiteral("信用卡A")));
    // The centers' form without a report set gives the same slices.
    TLsChart center;
    ::FillAssetChart(&center, 2, false);
    EXPECT_EQ(center.MarkTexts(), chart.MarkTexts());
}

TEST_F(TotalAsset, ChartTabFollowsTheKindChosen)
{
    fixtureBook();
    TRptTotalAssetFm *p = openPage();
    p->RefreshData();
    p->CkAcctType->setChecked(true);
    p->RzTabControl->setCurrentIndex(1);
    pump();
    EXPECT_FALSE(p->pnl1->isHidden());
    EXPECT_TRUE(p->pnl2->isHidden());
    EXPECT_EQ(p->Chart->Title(), QStringLiteral("资产构成图 (人民币)"));
    EXPECT_EQ(p->Chart->PointCount(), 2); // 现金 and 活期
    p->RdoTypeGroup->button(2)->click();
    EXPECT_FALSE(p->CkAcctType->isEnabled());
    EXPECT_FALSE(p->pnl3->isEnabled());
    p->BuildChart();
    EXPECT_EQ(p->Chart->Title(), QStringLiteral("债务构成图 (人民币)"));
    EXPECT_EQ(p->Chart->PointCount(), 2);
    p->show();
    pump();
    saveShot(p, QStringLiteral("total-asset-chart"));
    // A right click starts the pie turning, another stops it.
    QTest::mouseClick(p->Chart->viewport(), Qt::RightButton);
    EXPECT_TRUE(p->Timer2->isActive());
    QTest::mouseClick(p->Chart->viewport(), Qt::RightButton);
    EXPECT_FALSE(p->Timer2->isActive());
}

TEST_F(TotalAsset, PieShowsEightSlicesAndTheRestAsOther)
{
    for (int i = 1; i <= 10; ++i) {
        account(200 + i, QStringLiteral("账户%1").arg(i), 1);
        line(200 + i, i == 10 ? 0 : 100.0 * i, QStringLiteral("2024-03-01"));
    }
    TLsChart chart;
    FillAssetChart(&chart, 0, false, nullptr);
    ASSERT_EQ(chart.PointCount(), 9);
    EXPECT_TRUE(chart.MarkTexts().last().startsWith(QStringLiteral("其它"))) << chart.MarkTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(chart.MarksVisible());
    account(300, QStringLiteral("一个很长的账户名称"), 1); // 18 GBK bytes
    line(300, 10000, QStringLiteral("2024-03-01"));
    FillAssetChart(&chart, 0, false, nullptr);
    EXPECT_FALSE(chart.MarksVisible());
}

TEST_F(TotalAsset, EmptyBookSaysNoDataOnALineOfItsOwn)
{
    TLsChart chart;
    FillAssetChart(&chart, 0, false, nullptr);
    EXPECT_EQ(chart.Title(), QStringLiteral("资产构成图 (人民币)<br>无数据"));
    EXPECT_EQ(chart.PointCount(), 0);
}

TEST_F(TotalAsset, ChartTakesTheSchemesChartColour)
{
    fixtureBook();
    OwnChartColours colours(0x3366CC, 0x225588); // BGR: an orange-brown, not white
    TRptTotalAssetFm *p = openPage();
    p->RzTabControl->setCurrentIndex(1);
    p->show();
    pump();
    EXPECT_EQ(chartEdgeColour(p->Chart), ToQColor(0x3366CC));
    // A theme changed while the page is open reaches the chart.
    colours.set(0xE0F0D0, 0x225588);
    p->ApplyTheme();
    EXPECT_EQ(chartEdgeColour(p->Chart), ToQColor(0xE0F0D0));
    EXPECT_NE(ToQColor(0xE0F0D0), QColor(Qt::white));
    saveShot(p, QStringLiteral("total-asset-chart-colour"));
}

} // namespace
} // namespace total_asset_test
} // namespace reporttest
