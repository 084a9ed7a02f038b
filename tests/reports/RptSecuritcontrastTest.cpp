// The cost against market value charts: bars of value and cost per held security, ten a page, and
// the pie of the values with seven slices and the rest, for the accounts of one currency.
#include "InvestFixture.h"

#include "RptSecuritcontrast.h"

#include "LsChart.h"
#include "tvDatetimePicker.h"

#include <QComboBox>
#include <QTabBar>

namespace reporttest {
namespace securit_contrast_test {
namespace {

using namespace reports;

constexpr int Ashares = 301;

class Contrast : public InvestBook
{
protected:
    void TearDown() override
    {
        page.reset();
        InvestBook::TearDown();
    }
    // Count securities bought in the A-share account: security n costs 100 × n and closes at
    // 2 × n a share for 100 shares, so that its value is 200 × n.
    void holdings(int Count)
    {
        stockAccount(Ashares, QStringLiteral("A股账户"));
        for (int n = 1; n <= Count; ++n) {
            const QString code = QStringLiteral("6000%1").arg(n, 2, 10, QLatin1Char('0'));
            security(5000 + n, code, QStringLiteral("证券%1").arg(n));
            dealing(13, Ashares, 5000 + n, QStringLiteral("2024-03-05"), 100, 100 * n, -100 * n);
            closingPrice(code, 3, QStringLiteral("2024-03-20"), 2 * n);
        }
        loadBalances();
    }
    TRptSecuritcontrastfm *openPage()
    {
        auto *p = NewReportPage<TRptSecuritcontrastfm>();
        page.reset(p);
        p->resize(1000, 700);
        setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        return p;
    }
    std::unique_ptr<TRptSecuritcontrastfm> page;
};

TEST_F(Contrast, ElevenSecuritiesTwoBarPagesSevenSlicesAndTheRest)
{
    holdings(11);
    TRptSecuritcontrastfm *p = openPage();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("证券成本与市值比较图"));
    p->RefreshData();
    EXPECT_FALSE(p->RzTabControl->isVisible());
    EXPECT_EQ(p->AcctTypeCM->currentText(), QStringLiteral("人民币"));
    EXPECT_EQ(p->edBeginDate->Date(), p->ReportSet->GetEndDate());
    EXPECT_EQ(p->Bar->SeriesNames(), (QStringList{QStringLiteral("市值"), QStringLiteral("成本")}));
    EXPECT_EQ(p->Bar->PageCount(), 2);
    EXPECT_EQ(p->Bar->PageCategories().size(), 10);
    EXPECT_TRUE(p->Bar->NextPage());
    EXPECT_EQ(p->Bar->PageCategories(), QStringList{QStringLiteral("证券11")});
    ASSERT_EQ(p->Pie->PointCount(), 8);
    const QStringList marks = p->Pie->MarkTexts();
    // The largest first; the four smallest (200 + 400 + 600 + 800 of 13,200) make "其它".
    EXPECT_TRUE(marks.first().startsWith(QStringLiteral("证券11 "))) << qPrintable(marks.join(u'|'));
    EXPECT_TRUE(marks.last().startsWith(QStringLiteral("其它 ") + p->Pie->FormatPercent(2000.0 / 13200 * 100)))
        << qPrintable(marks.join(u'|'));
    saveShot(p, QStringLiteral("securit-contrast"));
}

TEST_F(Contrast, AnotherCurrencyOrASoldOutSecurityDrawsNothing)
{
    holdings(1);
    dealing(14, Ashares, 5001, QStringLiteral("2024-03-21"), -100, -100, 150);
    loadBalances();
    TRptSecuritcontrastfm *p = openPage();
    p->RefreshData();
    EXPECT_EQ(p->Bar->PointCount(), 0);
    EXPECT_EQ(p->Pie->PointCount(), 0);
    // Dollars: no account holds any.
    const int usd = p->AcctTypeCM->findData(Usd);
    ASSERT_GE(usd, 0);
    p->AcctTypeCM->setCurrentIndex(usd);
    p->SprefurbishClick();
    EXPECT_EQ(p->Bar->PointCount(), 0);
    EXPECT_EQ(p->Pie->PointCount(), 0);
}

TEST_F(Contrast, ClickingAChartLetsItFillThePage)
{
    holdings(2);
    TRptSecuritcontrastfm *p = openPage();
    p->show();
    p->RefreshData();
    ASSERT_TRUE(p->pnlPie->isVisible());
    p->BarClick();
    EXPECT_FALSE(p->pnlPie->isVisible());
    p->BarClick();
    EXPECT_TRUE(p->pnlPie->isVisible());
    p->PieClick();
    EXPECT_FALSE(p->pnlBar->isVisible());
    p->PieClick();
    EXPECT_TRUE(p->pnlBar->isVisible());
}

} // namespace
} // namespace securit_contrast_test
} // namespace reporttest
