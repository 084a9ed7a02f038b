// The two-period comparison on a book made from the template: the rows of both periods with the
// difference to the cent, subtotals and the grand total, parents put in for sub-categories, the
// "去年同期" preset (29 February, a change of the first period, a page opened again next month), the
// chart's two series and its printed title.
#include "IncExpBook.h"
#include "RptCompareIncExp.h"

#include "tvDatetimePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>

namespace rptcompareincexp_test {
namespace {

using namespace incexpbook;
using reports::TRptCompareIncExpFm;

constexpr int Salary = 500, Food = 501, Lunch = 502;

class RptCompareIncExp : public IncExpBookTest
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
    }
    TRptCompareIncExpFm *newPage(TDateTime From, TDateTime To, TDateTime From2, TDateTime To2)
    {
        auto *page = reports::NewReportPage<TRptCompareIncExpFm>();
        page->resize(1100, 700);
        m_pages.emplace_back(page);
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(From);
        s.SetEndDate(To);
        s.DateSectIndex2 = 11;
        s.SetBeginDate2(From2);
        s.SetEndDate2(To2);
        return page;
    }
    QString line(const QString &Caption, double First, double Second)
    {
        return Caption + QLatin1Char('|') + money(First) + QLatin1Char('|') + money(Second) + QLatin1Char('|')
            + money(First - Second);
    }
    double sumIn(const QString &Categories, const QString &From, const QString &To)
    {
        return sumOf(QStringLiteral("c.ID in (%1) and s.TransDate>=#%2# and s.TransDate<=#%3#").arg(Categories, From, To));
    }

    std::vector<std::unique_ptr<TRptCompareIncExpFm>> m_pages;
};

TEST_F(RptCompareIncExp, BothPeriodsWithDifferenceSubtotalsAndTotal)
{
    add(Cash, Salary, 1, day(2024, 3, 5), 8000);
    add(Cash, Salary, 1, day(2024, 2, 5), 7500.5);
    add(Cash, Food, 2, day(2024, 3, 6), -100);
    add(Dollars, Food, 2, day(2024, 2, 6), -5); // 35 yuan
    add(Cash, Lunch, 2, day(2024, 2, 7), -15);
    TRptCompareIncExpFm *page = newPage(day(2024, 3, 1), day(2024, 3, 31), day(2024, 2, 1), day(2024, 2, 29));
    page->ReportSet->ListChild = false;
    page->BuildReport();
    const QStringList l = lines(page);
    const QString m = QStringLiteral("2024-03-01"), me = QStringLiteral("2024-03-31"), f = QStringLiteral("2024-02-01"),
                  fe = QStringLiteral("2024-02-29");
    const double salary1 = sumIn(QStringLiteral("500"), m, me), salary2 = sumIn(QStringLiteral("500"), f, fe);
    const double food1 = sumIn(QStringLiteral("501,502"), m, me), food2 = sumIn(QStringLiteral("501,502"), f, fe);
    ASSERT_DOUBLE_EQ(food2, -50);
    const QStringList want{
        QStringLiteral("两段时间收支对比表"),
        QStringLiteral("【所有外币都折算成系统本币(人民币)】|从2024-03-01到2024-03-31"),
        QStringLiteral("收支项目|2024年03月01日到2024年03月31日|2024年02月01日到2024年02月29日|差额"),
        QStringLiteral("收入"),
        line(QStringLiteral("    工资"), salary1, salary2),
        line(QStringLiteral("小计"), salary1, salary2),
        QStringLiteral("支出"),
        line(QStringLiteral("    餐饮"), food1, food2),
        line(QStringLiteral("小计"), food1, food2),
        line(QStringLiteral("总计"), salary1 + food1, salary2 + food2),
    };
    EXPECT_EQ(l.mid(1).join(QLatin1Char('\n')), want.join(QLatin1Char('\n')));
    // An expense difference of -50 prints 50.00 in red.
    EXPECT_TRUE(l.contains(QStringLiteral("    餐饮|-100.00!|-50.00!|-50.00!")));
    EXPECT_EQ(l.last(), QStringLiteral("总计|7,900.00|7,450.50|449.50"));
}

TEST_F(RptCompareIncExp, OneLineAndAParentWithoutAmounts)
{
    add(Cash, Lunch, 2, day(2024, 3, 6), -20);
    add(Cash, Lunch, 2, day(2023, 3, 6), -25.25);
    TRptCompareIncExpFm *page = newPage(day(2024, 3, 1), day(2024, 3, 31), day(2023, 3, 1), day(2023, 3, 31));
    page->BuildReport();
    QStringList l = lines(page);
    const QStringList want{
        QStringLiteral("支出"),
        QStringLiteral("    餐饮|0.00|0.00|0.00"),
        QStringLiteral("        午餐|-20.00!|-25.25!|5.25"),
        QStringLiteral("    餐饮合计|-20.00!|-25.25!|5.25"),
        QStringLiteral("小计|-20.00!|-25.25!|5.25"),
        QStringLiteral("总计|-20.00!|-25.25!|5.25"),
    };
    EXPECT_EQ(l.mid(4).join(QLatin1Char('\n')), want.join(QLatin1Char('\n')));
    page->ReportSet->ListChild = false;
    page->BuildReport();
    l = lines(page);
    EXPECT_EQ(l.mid(4).join(QLatin1Char('\n')), QStringList({QStringLiteral("支出"), QStringLiteral("    餐饮|-20.00!|-25.25!|5.25"),
                                                              QStringLiteral("小计|-20.00!|-25.25!|5.25"),
                                                              QStringLiteral("总计|-20.00!|-25.25!|5.25")})
                                                     .join(QLatin1Char('\n')));
}

TEST_F(RptCompareIncExp, LastYearFollowsTheFirstPeriodAndSurvivesAReopening)
{
    today = day(2008, 4, 15);
    {
        TRptCompareIncExpFm *page = newPage(day(2008, 2, 29), day(2008, 3, 31), day(2008, 1, 1), day(2008, 1, 31));
        page->show();
        pump();
        page->CbDateSect2->setCurrentIndex(reports::PeriodLastYear);
        page->CbDateSect2Change(reports::PeriodLastYear);
        EXPECT_EQ(page->ReportSet->GetBeginDate2(), day(2007, 2, 28));
        EXPECT_EQ(page->ReportSet->GetEndDate2(), day(2007, 3, 31));
        EXPECT_EQ(page->ReportSet->DateSectIndex2, reports::PeriodLastYear);
        EXPECT_EQ(page->edBeginDate2->Date(), day(2007, 2, 28));
        // A change of the first period moves the second while "去年同期" is chosen.
        page->edEndDate->SetDate(day(2008, 4, 30));
        EXPECT_EQ(page->ReportSet->DateSectIndex, 11);
        EXPECT_EQ(page->ReportSet->GetEndDate2(), day(2007, 4, 30));
        EXPECT_EQ(page->CbDateSect2->currentIndex(), reports::PeriodLastYear);
        page->edEndDate->SetDate(day(2008, 3, 31));
        m_pages.clear(); // closing the page stores its set
        pump();
    }
    today = day(2008, 5, 20); // next month
    auto *page = reports::NewReportPage<TRptCompareIncExpFm>();
    m_pages.emplace_back(page);
    page->show();
    pump();
    EXPECT_EQ(page->ReportSet->GetBeginDate(), day(2008, 2, 29));
    EXPECT_EQ(page->ReportSet->GetBeginDate2(), day(2007, 2, 28));
    EXPECT_EQ(page->ReportSet->GetEndDate2(), day(2007, 3, 31));
    EXPECT_EQ(page->CbDateSect2->currentText(), QStringLiteral("去年同期"));
    EXPECT_EQ(page->edEndDate2->Date(), day(2007, 3, 31));
}

TEST_F(RptCompareIncExp, ASecondPresetIsRecomputedWhenThePageOpens)
{
    today = day(2024, 5, 20);
    {
        TRptCompareIncExpFm *page = newPage(day(2024, 5, 1), day(2024, 5, 31), day(2020, 1, 1), day(2020, 1, 2));
        page->ReportSet->DateSectIndex2 = 7; // "上月", stored with old dates
        m_pages.clear();
    }
    today = day(2024, 8, 3);
    auto *page = reports::NewReportPage<TRptCompareIncExpFm>();
    m_pages.emplace_back(page);
    page->show();
    pump();
    EXPECT_EQ(page->ReportSet->GetBeginDate2(), day(2024, 7, 1));
    EXPECT_EQ(page->ReportSet->GetEndDate2(), day(2024, 7, 31));
}

TEST_F(RptCompareIncExp, ChartHasOneSeriesPerPeriodAndPrintsUnderItsOwnTitle)
{
    add(Cash, Salary, 1, day(2024, 3, 5), 8000);
    add(Cash, Salary, 1, day(2024, 2, 5), 7000);
    add(Cash, Food, 2, day(2024, 3, 6), -100);
    TRptCompareIncExpFm *page = newPage(day(2024, 3, 1), day(2024, 3, 31), day(2024, 2, 1), day(2024, 2, 29));
    page->show();
    pump();
    page->RzTabControl->setCurrentIndex(1);
    pump();
    EXPECT_EQ(page->Bar->SeriesNames(), QStringList({QStringLiteral("2024年03月01日到2024年03月31日"),
                                                     QStringLiteral("2024年02月01日到2024年02月29日")}));
    EXPECT_EQ(page->Bar->PointCount(), 4);
    EXPECT_EQ(page->pnlBarTitle->text(), QStringLiteral("两段时间收支对比图"));
    saveShot(page, QStringLiteral("compare-chart"));
    page->Print();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("两段时间收支对比图"))) << pdfText(pdf);
    page->RzTabControl->setCurrentIndex(0);
    pump();
    saveShot(page, QStringLiteral("compare-report"));
}

} // namespace
} // namespace rptcompareincexp_test
