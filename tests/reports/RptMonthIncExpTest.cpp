// The monthly average report on a book made from the template: January to March 2024 with salary
// every month and falling food costs; the averages to the cent (hundredths cut), the same figures
// seen from another year, parent lines put in for sub-categories without entries of their own,
// person groups, a category whose name holds a comma, and the bars and pie of the chart tab.
#include "IncExpBook.h"
#include "RptMonthIncExp.h"
#include "UReportDateSelOptionFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace rptmonthincexp_test {
namespace {

using namespace incexpbook;
using reports::TRptMonthIncExpfm;

constexpr int Salary = 500, Food = 501, Lunch = 502, Dinner = 503;

class RptMonthIncExp : public IncExpBookTest
{
protected:
    void SetUp() override
    {
        IncExpBookTest::SetUp();
        if (HasFatalFailure())
            return;
        category(Salary, 0, QStringLiteral("工资"), 1);
        category(Food, 0, QStringLiteral("餐饮"), 2);
        category(Lunch, Food, QStringLiteral("午餐"), 2);
        category(Dinner, Food, QStringLiteral("晚餐"), 2);
    }
    void threeMonths()
    {
        const double food[] = {-400, -350, -250};
        for (int m = 1; m <= 3; ++m) {
            add(Cash, Salary, 1, day(2024, m, 10), 5000);
            add(Cash, Food, 2, day(2024, m, 12), food[m - 1]);
        }
        add(Cash, Food, 2, day(2024, 4, 1), -9999); // after the range
    }

    TRptMonthIncExpfm *newPage()
    {
        auto *page = reports::NewReportPage<TRptMonthIncExpfm>();
        page->resize(1000, 700);
        m_pages.emplace_back(page);
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(day(2024, 1, 1));
        s.SetEndDate(day(2024, 3, 31));
        s.ListChild = false;
        return page;
    }
    // The hundredths the page shows: the period's sum cut to the fen, divided by the months, cut.
    static QString average(double Sum, int Months)
    {
        const qint64 cents = qint64(std::trunc(Sum * 100 + (Sum < 0 ? -1e-6 : 1e-6)));
        return money(double(cents / Months) / 100.0);
    }

    std::vector<std::unique_ptr<TRptMonthIncExpfm>> m_pages;
};

TEST_F(RptMonthIncExp, AveragesPerMonthWithSubtotalsAndTotals)
{
    threeMonths();
    const double salary = sumOf(QStringLiteral("c.ID=500 and s.TransDate<#2024-04-01#"));
    const double food = sumOf(QStringLiteral("c.ID=501 and s.TransDate<#2024-04-01#"));
    ASSERT_DOUBLE_EQ(salary, 15000);
    ASSERT_DOUBLE_EQ(food, -1000);
    for (TDateTime seen : {day(2024, 5, 20), day(2025, 2, 10)}) {
        today = seen;
        TRptMonthIncExpfm *page = newPage();
        page->BuildReport();
        const QStringList l = lines(page);
        const QStringList want{
            QStringLiteral("月平均收支表"),
            QStringLiteral("【所有外币都折算成系统本币(人民币)】|从2024-01到2024-03"),
            QStringLiteral("收支人|收支项目|金额"),
            QStringLiteral("    收入"),
            QStringLiteral("工资|") + average(salary, 3),
            QStringLiteral("            小计|") + average(salary, 3),
            QStringLiteral("    支出"),
            QStringLiteral("餐饮|") + average(food, 3),
            QStringLiteral("            小计|") + average(food, 3),
            QStringLiteral("    合计|4,666.67"),
            QStringLiteral("总计|4,666.67"),
        };
        EXPECT_EQ(l.mid(1).join(QLatin1Char('\n')), want.join(QLatin1Char('\n'))) << dayText(seen);
        EXPECT_TRUE(l.contains(QStringLiteral("餐饮|-333.33!")));
        EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 3, 31)) << "the page's set keeps its dates";
    }
    // Seen in March 2024 the month is not over: January and February only, and the range says so.
    today = day(2024, 3, 10);
    TRptMonthIncExpfm *page = newPage();
    page->BuildReport();
    EXPECT_EQ(page->DateArea(), QStringLiteral("从2024-01到2024-02"));
    EXPECT_TRUE(lines(page).contains(QStringLiteral("餐饮|-375.00!"))) << lines(page).join(QLatin1Char('\n'));
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 3, 31));
}

TEST_F(RptMonthIncExp, SubCategoriesAreHeadedByTheirParentAndClosedByItsTotal)
{
    add(Cash, Lunch, 2, day(2024, 1, 5), -300);
    add(Cash, Dinner, 2, day(2024, 2, 5), -150.5);
    add(Cash, Salary, 1, day(2024, 2, 5), 3000);
    TRptMonthIncExpfm *page = newPage();
    page->ReportSet->ListChild = true;
    page->BuildReport();
    const QStringList l = lines(page);
    const int parent = l.indexOf(QStringLiteral("餐饮|0.00"));
    ASSERT_GE(parent, 0) << l.join(QLatin1Char('\n'));
    EXPECT_EQ(l.value(parent + 1), QStringLiteral("    午餐|-100.00!"));
    EXPECT_EQ(l.value(parent + 2), QStringLiteral("    晚餐|-50.16!"));
    EXPECT_EQ(l.value(parent + 3), QStringLiteral("    餐饮合计|-150.16!"));
    EXPECT_EQ(l.last(), QStringLiteral("总计|849.84"));

    // Without children the parent carries them all.
    page->ReportSet->ListChild = false;
    page->BuildReport();
    EXPECT_TRUE(lines(page).contains(QStringLiteral("餐饮|-150.16!"))) << lines(page).join(QLatin1Char('\n'));
}

TEST_F(RptMonthIncExp, ACategoryWhoseNameHoldsACommaKeepsItsFiguresAndParent)
{
    exec(QStringLiteral("update TBCategory set CName=\"餐,饮\" where ID=%1").arg(Food));
    add(Cash, Lunch, 2, day(2024, 1, 5), -300);
    add(Cash, Food, 2, day(2024, 1, 6), -60);
    TRptMonthIncExpfm *page = newPage();
    page->ReportSet->ListChild = true;
    page->BuildReport();
    const QStringList l = lines(page);
    EXPECT_TRUE(l.contains(QStringLiteral("    午餐|-100.00!"))) << l.join(QLatin1Char('\n'));
    EXPECT_TRUE(l.contains(QStringLiteral("    餐,饮合计|-120.00!"))) << l.join(QLatin1Char('\n'));
    EXPECT_EQ(l.last(), QStringLiteral("总计|-120.00!"));
}

TEST_F(RptMonthIncExp, PersonsHaveTheirOwnGroupsAndTotals)
{
    exec(QStringLiteral("insert into TBPerson (ID, Name, Type) values (901, \"爸爸\", 0)"));
    add(Cash, Salary, 1, day(2024, 1, 10), 9000, {}, 901);
    add(Cash, Food, 2, day(2024, 2, 10), -300, {}, 901);
    add(Cash, Food, 2, day(2024, 3, 10), -600);
    TRptMonthIncExpfm *page = newPage();
    page->ReportSet->GroupByPerson = true;
    page->BuildReport();
    const QStringList l = lines(page);
    const QStringList want{
        QStringLiteral("无"),
        QStringLiteral("    支出"),
        QStringLiteral("餐饮|-200.00!"),
        QStringLiteral("            小计|-200.00!"),
        QStringLiteral("    合计|-200.00!"),
        QStringLiteral("爸爸"),
        QStringLiteral("    收入"),
        QStringLiteral("工资|3,000.00"),
        QStringLiteral("            小计|3,000.00"),
        QStringLiteral("    支出"),
        QStringLiteral("餐饮|-100.00!"),
        QStringLiteral("            小计|-100.00!"),
        QStringLiteral("    合计|2,900.00"),
        QStringLiteral("总计|2,700.00"),
    };
    EXPECT_EQ(l.mid(4).join(QLatin1Char('\n')), want.join(QLatin1Char('\n')));
}

TEST_F(RptMonthIncExp, ChartBarsLargestFirstWithTheAverageAndAPieOfEightAndTheRest)
{
    for (int i = 0; i < 10; ++i) {
        category(510 + i, 0, QStringLiteral("支出%1").arg(i), 2);
        add(Cash, 510 + i, 2, day(2024, 1, 3), -30.0 * (i + 1));
    }
    add(Cash, Salary, 1, day(2024, 2, 3), 3000);
    TRptMonthIncExpfm *page = newPage();
    page->show();
    pump();
    page->RzTabControl->setCurrentIndex(1);
    pump();
    EXPECT_TRUE(page->RzRBInc->isVisible());
    EXPECT_EQ(page->Bar->MarkTexts(), QStringList({page->Bar->FormatValue(1000), page->Bar->FormatValue(1000)}));
    page->RzRBexp->click();
    pump();
    EXPECT_EQ(page->pnlBarTitle->text(), QStringLiteral("支出月平均对比图"));
    EXPECT_EQ(page->pnlPieTitle->text(), QStringLiteral("支出构成图"));
    EXPECT_EQ(page->BarPageCount(), 2); // ten categories and the average
    QStringList marks = page->Bar->MarkTexts();
    ASSERT_EQ(marks.size(), 10);
    EXPECT_EQ(marks.first(), page->Bar->FormatValue(100)); // 300 over three months
    EXPECT_EQ(marks.last(), page->Bar->FormatValue(10));
    page->btnChartRigth->click();
    EXPECT_EQ(page->Bar->MarkTexts(), QStringList({page->Bar->FormatValue(550)})); // the overall average
    EXPECT_EQ(page->Pie->PointCount(), 9);
    EXPECT_TRUE(page->Pie->MarkTexts().last().startsWith(QStringLiteral("其它"))) << page->Pie->MarkTexts().join(QLatin1Char(';'));
    saveShot(page, QStringLiteral("monthincexp-chart"));
    page->RzTabControl->setCurrentIndex(0);
    pump();
    EXPECT_FALSE(page->RzRBInc->isVisible());
    saveShot(page, QStringLiteral("monthincexp-report"));
}

TEST_F(RptMonthIncExp, TheFrameAndTheBoxesWriteTheSet)
{
    threeMonths();
    TRptMonthIncExpfm *page = newPage();
    page->show();
    pump();
    EXPECT_EQ(page->ReportDateSelOption->Mode(), reports::TReportDateSelOptionFrame::MonthMode);
    EXPECT_TRUE(page->ReportSet->MonthSelect);
    page->ReportDateSelOption->SetRangeEnd(day(2024, 2, 10));
    page->CkPerson->click();
    EXPECT_TRUE(page->ReportSet->GroupByPerson);
    page->CkPerson->click();
    page->Sprefurbish->click();
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2024, 2, 29));
    EXPECT_EQ(page->DateArea(), QStringLiteral("从2024-01到2024-02"));
    EXPECT_TRUE(lines(page).contains(QStringLiteral("餐饮|-375.00!"))) << lines(page).join(QLatin1Char('\n'));
}

} // namespace
} // namespace rptmonthincexp_test
