// What every report page shares as a user meets it: the pie turns on a right click wherever a page
// has one, the panels and charts take the colour scheme's colours, every link of the reports
// center opens the page its caption names, a build that fails says so in Chinese, and a period that
// runs backwards is refused in the options dialog.
#include "WrittenBook.h"

#include "ReportOptionDlg.h"
#include "ReportPages.h"
#include "RptBondInvest.h"
#include "RptCompareIncExp.h"
#include "RptExchange.h"
#include "RptFundUse.h"
#include "RptIncExp.h"
#include "RptIncExpTideFmUnit.h"
#include "RptAssetTideFmUnit.h"
#include "RptMonthIncExp.h"
#include "RptSecuritcontrast.h"
#include "RptTotalAsset.h"
#include "RptYearIncExp.h"
#include "RptinvestChart.h"

#include "ColorUnit.h"
#include "LsChart.h"
#include "PageTable.h"
#include "tvDatetimePicker.h"

#include "ErrProcess.h"
#include "Gbk.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace report_pages_look_test {
namespace {

using namespace writtenbook;
using namespace reports;

using reporttest::PageCase;
using reporttest::pageCase;

class PagesLook : public WrittenBook
{
protected:
    // The page shown and built, on its chart tab.
    TReportFormFm *chartOf(const PageCase &C)
    {
        TReportFormFm *page = C.make();
        page->resize(1000, 700);
        madePages.emplace_back(page);
        page->show();
        page->RefreshData();
        if (page->RzTabControl->isVisible())
            page->RzTabControl->setCurrentIndex(1);
        reporttest::pump();
        return page;
    }
};

TEST_F(PagesLook, ARightClickOnAPageSPieTurnsIt)
{
    const int cash = account(1, QStringLiteral("现金"));
    incExp(cash, Salary, day(2024, 5, 3), 8000);
    incExp(cash, Meals, day(2024, 5, 4), 300);
    for (const PageCase &c : {pageCase<TRptIncExpFm>("日常收支"), pageCase<TRptYearIncExpFm>("年度收支"),
                              pageCase<TRptMonthIncExpfm>("月平均收支"), pageCase<TRptBondInvestFM>("股票投资一览"),
                              pageCase<TRptSecuritcontrastfm>("成本与市值"), pageCase<TRptinvestChartFM>("投资组合"),
                              pageCase<TRptFundUseFm>("可用资金"), pageCase<TRptExchangeFm>("外汇一览")}) {
        SCOPED_TRACE(c.name);
        TReportFormFm *page = chartOf(c);
        TLsChart *pie = page->GetPieSeries();
        ASSERT_NE(pie, nullptr);
        EXPECT_FALSE(page->Timer2->isActive());
        QTest::mousePress(pie->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_TRUE(page->Timer2->isActive());
        QTest::mousePress(pie->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_FALSE(page->Timer2->isActive());
    }
}

TEST_F(PagesLook, PanelsAndChartsFollowTheColourScheme)
{
    const bool made = !ColorScheme;
    if (made)
        CreateColorScheme();
    const TChildFormTheme kept = ColorScheme->ChildForm;
    struct Case
    {
        PageCase page;
        QStringList bordered; // panels bordered in the page colour
        QStringList charts;   // charts on the chart colour
    };
    const QList<Case> cases{
        {pageCase<TRptIncExpFm>("日常收支"), {QStringLiteral("pnlBar"), QStringLiteral("pnlPie")}, {}},
        {pageCase<TRptIncExpTideFm>("月收支走势"), {QStringLiteral("pnlBar")}, {}},
        {pageCase<TRptAssetTideFm>("月资产走势"), {QStringLiteral("pnlBar")}, {}},
        {pageCase<TRptMonthIncExpfm>("月平均收支"), {QStringLiteral("pnlBar"), QStringLiteral("pnlPie")}, {}},
        {pageCase<TRptCompareIncExpFm>("两段对比"), {QStringLiteral("pnlBar")}, {}},
        {pageCase<TRptSecuritcontrastfm>("成本与市值"), {QStringLiteral("pnlBar"), QStringLiteral("pnlPie")}, {}},
        {pageCase<TRptFundUseFm>("可用资金"), {}, {QStringLiteral("Chart")}},
        {pageCase<TRptExchangeFm>("外汇一览"), {}, {QStringLiteral("Chart1")}},
    };
    for (int round = 0; round < 2; ++round) {
        // A theme change: the pages made before it take the new colours when it is applied.
        ColorScheme->ChildForm.BGColor = round == 0 ? 0x123456 : 0x0A0B0C;
        ColorScheme->ChildForm.ChartColor = round == 0 ? 0x00E0F0 : 0x405060;
        const QString page = ToQColor(ColorScheme->ChildForm.BGColor).name();
        const QColor chart = ToQColor(ColorScheme->ChildForm.ChartColor);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.page.name);
            TReportFormFm *p = c.page.make();
            madePages.emplace_back(p);
            p->ApplyTheme();
            for (const QString &name : c.bordered) {
                QWidget *panel = p->findChild<QWidget *>(name);
                ASSERT_NE(panel, nullptr) << name.toStdString();
                EXPECT_TRUE(panel->styleSheet().contains(page)) << name.toStdString() << " " << panel->styleSheet().toStdString();
            }
            for (const QString &name : c.charts) {
                auto *ch = p->findChild<TLsChart *>(name);
                ASSERT_NE(ch, nullptr) << name.toStdString();
                EXPECT_EQ(ch->chart()->backgroundBrush().color(), chart) << name.toStdString();
            }
        }
    }
    ColorScheme->ChildForm = kept;
    if (made)
        FreeColorScheme();
}

TEST_F(PagesLook, EveryLinkOfTheReportsCenterOpensThePageItsCaptionNames)
{
    InstallReportPages();
    QStringList registered; // taken out again at the end: other tests register their own
    static const QRegularExpression link(QStringLiteral("<a href=\"\\$(\\w+)\">([^<]*)</a>"));
    int links = 0;
    for (const char *file : {"Rpt_INCOMEANDPUT.htm", "Rpt_debt.htm", "Rpt_securities.htm", "Rpt_exchange.htm", "Rpt_other.htm"}) {
        SCOPED_TRACE(file);
        QFile page(QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Center/") + QLatin1String(file));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = gbk::decode(page.readAll());
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1), caption = m.captured(2);
            SCOPED_TRACE(name.toStdString());
            const TPageFactory factory = pagetable::FindPageClass(name);
            ASSERT_TRUE(factory);
            TChildForm *made = factory();
            ASSERT_NE(made, nullptr);
            madePages.emplace_back(made);
            if (auto *report = qobject_cast<TReportFormFm *>(made))
                report->CreateReport();
            const QString title = made->GetTitle();
            // The caption is the page's title, as a table ("…表") where the title names none.
            EXPECT_TRUE(caption == title || caption == title + QStringLiteral("表"))
                << caption.toStdString() << " opens " << title.toStdString();
            registered << name;
            ++links;
        }
    }
    EXPECT_EQ(links, 25);
    madePages.clear();
    for (const QString &name : std::as_const(registered))
        pagetable::RegisterPageClass(name, nullptr);
}

// A page whose build throws what a library throws.
class TBrokenReportFm : public reporttest::TTestReportFm
{
public:
    void BuildReport() override
    {
        TReportFormFm::BuildReport();
        throw std::length_error("vector::_M_fill_insert");
    }
};

TEST_F(PagesLook, ABuildThatFailsSaysSoInChineseAndLogsWhy)
{
    auto *page = new TBrokenReportFm;
    page->CreateReport();
    madePages.emplace_back(page);
    page->show();
    page->RefreshData();
    reporttest::pump();
    page->Sprefurbish->click();
    ASSERT_EQ(boxes.size(), 2u);
    for (const reporttest::Box &b : boxes) {
        EXPECT_EQ(b.text, QStringLiteral("报表没有生成：读取或整理数据时出错，详情已记入错误日志。"));
        EXPECT_FALSE(b.text.contains(QStringLiteral("vector")));
    }
    EXPECT_FALSE(page->HasData());
    EXPECT_TRUE(logText().contains(QStringLiteral("vector::_M_fill_insert"))) << logText().toStdString();
}

TEST_F(PagesLook, TheOptionsDialogRefusesAPeriodThatRunsBackwards)
{
    auto *page = newPage<TRptIncExpFm>();
    const TDateTime begin = page->ReportSet->GetBeginDate(), end = page->ReportSet->GetEndDate();
    reporttest::whenModal<TReportOptionDlgFm>([&](TReportOptionDlgFm *Dialog) {
        ASSERT_TRUE(Dialog);
        Dialog->edBeginDate->SetDate(day(2024, 6, 1));
        Dialog->edEndDate->SetDate(day(2024, 3, 1));
        Dialog->btnOk->click();
        EXPECT_TRUE(Dialog->isVisible()); // it stays open and says why
        Dialog->reject();
    });
    page->sbOption->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("开始日期不能晚于结束日期！"));
    EXPECT_EQ(page->ReportSet->GetBeginDate(), begin);
    EXPECT_EQ(page->ReportSet->GetEndDate(), end);
}

TEST_F(PagesLook, APeriodTypedBackwardsIntoAStripIsRefusedOnRefresh)
{
    incExp(account(1, QStringLiteral("现金")), Salary, day(2024, 5, 3), 8000);
    auto *page = newPage<TRptIncExpFm>();
    page->show();
    page->RefreshData();
    reporttest::pump();
    ASSERT_TRUE(boxes.empty());
    const int builds = page->Report.PageCount();
    page->edBeginDate->SetDate(day(2024, 6, 1)); // after the end of May
    page->Sprefurbish->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("开始日期不能晚于结束日期！"));
    EXPECT_EQ(page->Report.PageCount(), builds);
}

TEST_F(PagesLook, TheComparisonRefusesASecondPeriodThatRunsBackwards)
{
    incExp(account(1, QStringLiteral("现金")), Salary, day(2024, 5, 3), 8000);
    auto *page = newPage<TRptCompareIncExpFm>();
    page->show();
    page->RefreshData();
    reporttest::pump();
    ASSERT_TRUE(boxes.empty());
    page->edBeginDate2->SetDate(day(2024, 4, 30));
    page->edEndDate2->SetDate(day(2024, 4, 1));
    page->Sprefurbish->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("开始日期不能晚于结束日期！"));
}

TEST_F(PagesLook, TheCostChartStartsOnTodayWhateverDateWasStored)
{
    {
        TReportSet stored;
        stored.GetIniFile()->FileName = rptSetFile();
        stored.Section = QStringLiteral("TRptSecuritcontrastfm");
        stored.DateSectIndex = 11;
        stored.SetBeginDate(day(2024, 1, 1));
        stored.SetEndDate(day(2024, 1, 31));
        stored.SaveToIni();
    }
    auto *page = newPage<TRptSecuritcontrastfm>();
    page->RefreshData();
    EXPECT_EQ(page->edBeginDate->Date(), day(2024, 5, 20));
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 5, 20));
    // A date the user picks then holds while the page lives.
    page->edBeginDate->SetDate(day(2024, 4, 30));
    page->RefreshData();
    EXPECT_EQ(page->edBeginDate->Date(), day(2024, 4, 30));
}

TEST_F(PagesLook, AnAvailableFundsLimitThatIsNoNumberIsLoggedAndLeftOut)
{
    incExp(account(1, QStringLiteral("现金")), Salary, day(2024, 5, 3), 800);
    auto *page = newPage<TRptFundUseFm>();
    page->ReportSet->EnabledAcctSum = true;
    page->ReportSet->AcctMinSum = QStringLiteral("一百");
    page->RefreshData();
    EXPECT_TRUE(page->HasData());
    EXPECT_TRUE(textsOf(page->Report).contains(QStringLiteral("800.00")));
    EXPECT_TRUE(logText().contains(QStringLiteral("AcctMinSum"))) << logText().toStdString();
}

TEST_F(PagesLook, TheBaseCurrencysNameShowsAsTypedInChartTitles)
{
    TCurrencyObj rmb;
    ASSERT_TRUE(rmb.Load(Rmb));
    rmb.ChineseName = QStringLiteral("人民<b>币");
    ASSERT_TRUE(rmb.Save());
    incExp(account(1, QStringLiteral("现金")), Salary, day(2024, 5, 3), 800);
    TLsChart chart;
    FillAssetChart(&chart, 0, false, nullptr);
    EXPECT_EQ(chart.Title(), QStringLiteral("资产构成图 (人民&lt;b&gt;币)"));
    auto *funds = newPage<TRptFundUseFm>();
    funds->RefreshData();
    funds->RzTabControl->setCurrentIndex(1);
    EXPECT_EQ(funds->findChild<TLsChart *>(QStringLiteral("Chart"))->Title(), QStringLiteral("可用资金图 (人民&lt;b&gt;币)"));
}

} // namespace
} // namespace report_pages_look_test
