// The report of debts and claims over a period on a book made from the template with known
// balances: opening, change and closing per kind, person and account against the book's own sums.
#include "AssetFixture.h"

#include "RptDebtRights.h"

#include "LsChart.h"

#include <QLabel>
#include <QCheckBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace reporttest {
namespace debt_rights_test {
namespace {

using namespace reports;

class DebtRights : public AssetBook
{
protected:
    void TearDown() override
    {
        page.reset();
        AssetBook::TearDown();
    }
    // The fixture's book and, in April: 500 more lent to 张三, 200 paid back on the credit card, and
    // two lines on the mortgage that cancel out.
    void aprilBook()
    {
        fixtureBook();
        line(104, 500, QStringLiteral("2024-04-05"), 1, 901);
        line(103, 200, QStringLiteral("2024-04-06"));
        line(105, 100, QStringLiteral("2024-04-07"));
        line(105, -100, QStringLiteral("2024-04-08"));
    }
    TRptDebtRightsFm *openPage(bool ByPerson, bool ByAcct, int AcctId = 0)
    {
        page.reset(NewReportPage<TRptDebtRightsFm>());
        page->PageId = AcctId;
        page->resize(900, 650);
        setPeriod(*page->ReportSet, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
        page->ReportSet->GroupByPerson = ByPerson;
        page->ReportSet->GroupByAcct = ByAcct;
        page->RefreshData();
        return page.get();
    }
    // Opening, change and closing printed on Label's line.
    QStringList figures(const QString &Label)
    {
        QStringList all;
        for (int n = 0; n < 3; ++n)
            all << figureIn(page->Report, Label, n).text;
        return all;
    }
    QString money(double Value) { return FormatAmount(2, true, Value); }
    // Opening, change and closing of accounts from the book itself.
    QStringList bookFigures(std::initializer_list<int> Accts)
    {
        double open = 0, close = 0;
        for (int a : Accts) {
            open += bookValue(a, QStringLiteral("2024-03-31"));
            close += bookValue(a, QStringLiteral("2024-04-30"));
        }
        return {money(open), money(close - open), money(close)};
    }

    std::unique_ptr<TRptDebtRightsFm> page;
};

TEST_F(DebtRights, KindFootersHoldOpeningChangeAndClosing)
{
    aprilBook();
    TRptDebtRightsFm *p = openPage(false, false);
    ASSERT_TRUE(p->HasData());
    EXPECT_EQ(p->ReportSet->GetReportTitle(), QStringLiteral("债务债权表"));
    EXPECT_EQ(figures(QStringLiteral("债权本金合计")), bookFigures({104}));
    EXPECT_EQ(figures(QStringLiteral("债务本金合计")), bookFigures({103, 105}));
    EXPECT_EQ(figures(QStringLiteral("债务本金合计")), (QStringList{QStringLiteral("-11,200.00"), QStringLiteral("200.00"),
                                                               QStringLiteral("-11,000.00")}));
    EXPECT_TRUE(figureIn(p->Report, QStringLiteral("债务本金合计"), 2).red);
    // Neither grouping: only the kind headers and footers.
    const QStringList all = textsIn(p->Report);
    for (const char *name : {"借给张三", "信用卡A", "房贷", "钱包", "张三"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(all.contains(QStringLiteral("债权")));
    EXPECT_TRUE(all.contains(QStringLiteral("债务")));
    // Two builds give the same sums.
    p->RefreshData();
    EXPECT_EQ(figures(QStringLiteral("债权本金合计")), bookFigures({104}));
}

TEST_F(DebtRights, APeriodFromTheFirstLineOpensAtZero)
{
    aprilBook();
    // From the day of the first line (as "所有" sets it), from a day before it, and from a day that
    // leaves the credit card's first line before the period.
    for (const QString &begin : {QStringLiteral("2024-03-01"), QStringLiteral("2000-01-01"), QStringLiteral("2024-03-04")}) {
        openPage(false, false);
        setPeriod(*page->ReportSet, begin, QStringLiteral("2024-04-30"));
        page->RefreshData();
        ASSERT_TRUE(page->HasData()) << begin;
        const QString before = QDate::fromString(begin, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        double open = 0, close = 0;
        for (int a : {103, 105}) {
            open += bookValue(a, before);
            close += bookValue(a, QStringLiteral("2024-04-30"));
        }
        EXPECT_EQ(figures(QStringLiteral("债务本金合计")), (QStringList{money(open), money(close - open), money(close)})) << begin;
        EXPECT_EQ(figures(QStringLiteral("债权本金合计")).value(0), money(0)) << begin; // lent on 2024-03-04
    }
}

TEST_F(DebtRights, AccountsStillInDebtAndLoansWithoutChangeAreListed)
{
    aprilBook();
    TRptDebtRightsFm *p = openPage(false, true);
    ASSERT_TRUE(p->HasData());
    // Repaid in part but still in debt: listed.
    EXPECT_EQ(figures(QStringLiteral("信用卡A")), bookFigures({103}));
    EXPECT_TRUE(figureIn(p->Report, QStringLiteral("信用卡A"), 2).red);
    // Lines in the period summing to 0 with a balance at the end: listed with change 0.
    EXPECT_EQ(figures(QStringLiteral("房贷")), (QStringList{QStringLiteral("-10,000.00"), QStringLiteral("0.00"),
                                                         QStringLiteral("-10,000.00")}));
    EXPECT_EQ(figures(QStringLiteral("借给张三")), bookFigures({104}));
    EXPECT_TRUE(figureIn(p->Report, QStringLiteral("钱包")).text.isEmpty());
    // Every line: opening = closing - change.
    for (const TDebtLine &l : p->Lines)
        EXPECT_EQ(money(l.End - l.Change), figures(l.AcctName).at(0)) << l.AcctName;
}

TEST_F(DebtRights, ClaimsGoUnderTheirPerson)
{
    aprilBook();
    TRptDebtRightsFm *p = openPage(true, false);
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(p->CkPer->isChecked());
    EXPECT_EQ(figures(QStringLiteral("张三")), bookFigures({104}));
    ASSERT_FALSE(p->Lines.isEmpty());
    EXPECT_EQ(p->Lines.first().AcctKind, 1);
    EXPECT_EQ(p->Lines.first().PersonId, 901);
    p->show();
    pump();
    saveShot(p, QStringLiteral("debt-rights"));
    p->RzTabControl->setCurrentIndex(1);
    pump();
    saveShot(p, QStringLiteral("debt-rights-chart"));
}

TEST_F(DebtRights, OpenedForOneAccountReportsThatAccountOnly)
{
    aprilBook();
    TRptDebtRightsFm *p = openPage(false, true, 103);
    ASSERT_TRUE(p->HasData());
    ASSERT_EQ(p->Lines.size(), 1);
    EXPECT_EQ(p->Lines.first().AcctName, QStringLiteral("信用卡A"));
    EXPECT_EQ(figures(QStringLiteral("债务本金合计")), bookFigures({103}));
    EXPECT_TRUE(p->ReportSet->AcctSetString.isEmpty()); // the stored choice stays the reader's
}

TEST_F(DebtRights, DetailsListThePeriodsLinesUnderTheirAccount)
{
    aprilBook();
    exec(QStringLiteral("update TBTransaction set Description=\"还款\" where AcctNo1=103 and TDate=#2024-04-06#"));
    page.reset(NewReportPage<TRptDebtRightsFm>());
    setPeriod(*page->ReportSet, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
    page->ReportSet->GroupByPerson = false;
    page->ReportSet->ListDetail = true;
    page->ReportSet->Showdescribe = true;
    page->RefreshData();
    TRptDebtRightsFm *p = page.get();
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(p->ckDetail->isChecked());
    EXPECT_TRUE(p->CbDesp->isChecked());
    const QStringList all = textsIn(p->Report);
    for (const char *text : {"日期", "活动", "本金增减", "利息收付", "说明", "2024-04-06", "还款", "2024-04-07", "2024-04-08"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(all.contains(QStringLiteral("2024-03-03"))); // before the period
    EXPECT_EQ(figureIn(p->Report, QStringLiteral("2024-04-06")).text, QStringLiteral("200.00"));
    EXPECT_EQ(figures(QStringLiteral("信用卡A")), bookFigures({103}));
    EXPECT_EQ(figures(QStringLiteral("债务本金合计")), bookFigures({103, 105}));
}

TEST_F(DebtRights, NothingInDebtSaysNoRecord)
{
    account(101, QStringLiteral("钱包"), 1);
    line(101, 50, QStringLiteral("2024-04-02"));
    TRptDebtRightsFm *p = openPage(true, true);
    EXPECT_FALSE(p->HasData());
}

TEST_F(DebtRights, ChartTabShowsClaimsAndDebts)
{
    aprilBook();
    TRptDebtRightsFm *p = openPage(false, false);
    p->BuildChart();
    EXPECT_EQ(p->Chart->PointCount(), 1);
    EXPECT_EQ(p->ChartBorrow->PointCount(), 2);
    EXPECT_EQ(p->pnlLendTitle->text(), QStringLiteral("债权构成图 (人民币)"));
    EXPECT_EQ(p->pnlBorrowTitle->text(), QStringLiteral("债务构成图 (人民币)"));
    // A left click lets one pie fill the tab, a second brings the other back.
    p->show();
    p->RzTabControl->setCurrentIndex(1);
    pump();
    QTest::mouseClick(p->ChartBorrow->viewport(), Qt::LeftButton);
    EXPECT_TRUE(p->pnlLend->isHidden());
    QTest::mouseClick(p->ChartBorrow->viewport(), Qt::LeftButton);
    EXPECT_FALSE(p->pnlLend->isHidden());
    // A right click makes that pie the turning one.
    QTest::mouseClick(p->ChartBorrow->viewport(), Qt::RightButton);
    EXPECT_EQ(p->GetPieSeries(), p->ChartBorrow);
    EXPECT_TRUE(p->Timer2->isActive());
}

TEST_F(DebtRights, PiesAndTitleBarsTakeTheSchemesChartColours)
{
    aprilBook();
    OwnChartColours colours(0x3366CC, 0x225588);
    TRptDebtRightsFm *p = openPage(false, false);
    p->RzTabControl->setCurrentIndex(1);
    p->show();
    pump();
    for (int round = 0; round < 2; ++round) {
        const TColor chart = round == 0 ? 0x3366CC : 0xE0F0D0, header = round == 0 ? 0x225588 : 0x80A040;
        if (round == 1) {
            colours.set(chart, header);
            p->ApplyTheme();
        }
        for (TLsChart *pie : {p->Chart, p->ChartBorrow})
            EXPECT_EQ(chartEdgeColour(pie), ToQColor(chart)) << round;
        for (QLabel *bar : {p->pnlLendTitle, p->pnlBorrowTitle}) {
            EXPECT_EQ(bar->grab().toImage().pixelColor(1, 1), ToQColor(header)) << round;
            EXPECT_EQ(bar->palette().color(QPalette::WindowText), ToQColor(CurrentScheme().ChildForm.PanelHeaderFontColor));
        }
    }
    saveShot(p, QStringLiteral("debt-rights-chart-colours"));
}

} // namespace
} // namespace debt_rights_test
} // namespace reporttest
