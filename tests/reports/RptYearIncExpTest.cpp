// The yearly overview on the income and expense book: the month, quarter and year columns to the
// cent, the kind, parent, child and person rows with their totals, the landscape pages, the strip,
// the month bars six a page, the parent pie with "其它", and the note on a missing rate.
#include "IncExpFixture.h"
#include "RptYearIncExp.h"

#include "LsChart.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace rptyearincexp_test {
namespace {

using namespace reporttest;
using namespace incexptest;
using reports::TRptYearIncExpFm;

class RptYearIncExp : public IncExpBook
{
protected:
    TRptYearIncExpFm *newYear(int Year = 2024)
    {
        auto *page = newPage<TRptYearIncExpFm>();
        page->ReportSet->SetBeginDate(day(Year, 1, 1));
        page->ReportSet->SetEndDate(day(Year, 12, 31));
        return page;
    }
    // The expected line: Name, the Sections cells (given ones, the rest "0.00") and the year.
    static QString row(const QString &Name, int Sections, const std::map<int, QString> &Cells, const QString &Year)
    {
        QStringList parts{Name};
        for (int n = 1; n <= Sections; ++n)
            parts << (Cells.count(n) ? Cells.at(n) : QStringLiteral("0.00"));
        parts << Year;
        return parts.join(QLatin1Char('|'));
    }
    static QString dump(const QStringList &Lines) { return Lines.join(QLatin1Char('\n')); }
};

TEST_F(RptYearIncExp, MonthsPrintEveryCellAndTheTotalsOnLandscapePages)
{
    fixture();
    add(Cash, Salary, 1, day(2024, 1, 15), 1000);
    ASSERT_DOUBLE_EQ(sumOf(QStringLiteral("c.CType=2")), -780);
    TRptYearIncExpFm *page = newYear();
    page->BuildReport();
    ASSERT_TRUE(page->HasData());
    const QStringList l = lines(page->Report);
    const QString income = QStringLiteral("1,000.00"), march = QStringLiteral("8,000.00");
    for (const QString &expected :
         {QStringLiteral("收入"), row(QStringLiteral("工资"), 12, {{1, income}, {3, march}}, QStringLiteral("9,000.00")),
          row(QStringLiteral("收入小计："), 12, {{1, income}, {3, march}}, QStringLiteral("9,000.00")), QStringLiteral("支出"),
          row(QStringLiteral("餐饮"), 12, {{3, QStringLiteral("-80.00!")}}, QStringLiteral("-80.00!")),
          row(QStringLiteral("旅游"), 12, {{3, QStringLiteral("-700.00!")}}, QStringLiteral("-700.00!")),
          row(QStringLiteral("支出小计："), 12, {{3, QStringLiteral("-780.00!")}}, QStringLiteral("-780.00!")),
          row(QStringLiteral("合计："), 12, {{1, income}, {3, QStringLiteral("7,220.00")}}, QStringLiteral("8,220.00"))})
        EXPECT_TRUE(l.contains(expected)) << qPrintable(expected) << "\n" << qPrintable(dump(l));
    EXPECT_EQ(l.last(), row(QStringLiteral("合计："), 12, {{1, income}, {3, QStringLiteral("7,220.00")}}, QStringLiteral("8,220.00")));
    EXPECT_TRUE(l.contains(QStringLiteral("收支项目|第1月|第2月|第3月|第4月|第5月|第6月|第7月|第8月|第9月|第10月|第11月|第12月|全年")))
        << qPrintable(dump(l));
    EXPECT_LT(l.indexOf(QStringLiteral("收入")), l.indexOf(QStringLiteral("支出")));

    // A4 landscape, read back from the PDF.
    ASSERT_TRUE(page->Report.ExportPdf(pdf));
    const QStringList size = pdfPageSize(pdf).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3);
    EXPECT_GT(size[0].toDouble(), size[2].toDouble()) << qPrintable(pdfPageSize(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("年度收支统计表"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("统计年度：2024年")));
    EXPECT_TRUE(text.contains(QStringLiteral("8,220.00")));
    page->show();
    pump();
    saveShot(page, QStringLiteral("year-months"));
}

TEST_F(RptYearIncExp, QuartersAndTheYearAloneOnPortraitPages)
{
    add(Cash, Salary, 1, day(2024, 3, 31), 300);
    add(Cash, Salary, 1, day(2024, 4, 1), 400);
    add(Cash, Salary, 1, day(2023, 12, 31), 9999); // another year
    TRptYearIncExpFm *page = newYear();
    page->ReportSet->GroupDateSect = 1;
    page->BuildReport();
    QStringList l = lines(page->Report);
    EXPECT_TRUE(l.contains(QStringLiteral("收支项目|第1季度|第2季度|第3季度|第4季度|全年"))) << qPrintable(dump(l));
    EXPECT_TRUE(l.contains(row(QStringLiteral("工资"), 4, {{1, QStringLiteral("300.00")}, {2, QStringLiteral("400.00")}}, QStringLiteral("700.00"))))
        << qPrintable(dump(l));
    EXPECT_FALSE(page->Report.Landscape);

    page->ReportSet->GroupDateSect = 2;
    page->BuildReport();
    l = lines(page->Report);
    EXPECT_TRUE(l.contains(QStringLiteral("收支项目|全年"))) << qPrintable(dump(l));
    EXPECT_TRUE(l.contains(QStringLiteral("合计：|700.00")));
    ASSERT_TRUE(page->Report.ExportPdf(pdf));
    const QStringList size = pdfPageSize(pdf).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3);
    EXPECT_LT(size[0].toDouble(), size[2].toDouble());
}

TEST_F(RptYearIncExp, ExpenseAboveIncomePrintsTheTotalRedWithItsSign)
{
    add(Cash, Salary, 1, day(2024, 2, 1), 100);
    add(Cash, Travel, 2, day(2024, 2, 2), -250.55);
    TRptYearIncExpFm *page = newYear();
    page->ReportSet->GroupDateSect = 2;
    page->BuildReport();
    const QStringList l = lines(page->Report);
    EXPECT_EQ(l.last(), QStringLiteral("合计：|-150.55!")) << qPrintable(dump(l));
}

TEST_F(RptYearIncExp, ChildrenPersonsAndTheirTotals)
{
    fixture();
    exec(QStringLiteral("insert into TBPerson (ID, Name, Type) values (7, \"张三\", 0)"));
    add(Cash, Lunch, 2, day(2024, 5, 1), -20, {}, 7);
    TRptYearIncExpFm *page = newYear();
    page->ReportSet->GroupDateSect = 2;
    page->ReportSet->ListChild = true;
    page->BuildReport();
    QStringList l = lines(page->Report);
    // 餐饮 is used through its child only: a row of zeros, the child, and the parent's total.
    const int food = int(l.indexOf(QStringLiteral("餐饮|0.00")));
    ASSERT_GE(food, 0) << qPrintable(dump(l));
    EXPECT_EQ(l.value(food + 1), QStringLiteral("午餐|-100.00!"));
    EXPECT_EQ(l.value(food + 2), QStringLiteral("餐饮合计|-100.00!"));
    EXPECT_TRUE(l.contains(QStringLiteral("旅游|-700.00!")));
    EXPECT_FALSE(dump(l).contains(QStringLiteral("旅游合计")));
    EXPECT_TRUE(l.contains(QStringLiteral("支出小计：|-800.00!")));

    page->ReportSet->ListChild = false;
    page->ReportSet->GroupByPerson = true;
    page->BuildReport();
    l = lines(page->Report);
    EXPECT_TRUE(l.contains(QStringLiteral("无小计：|-780.00!"))) << qPrintable(dump(l));
    EXPECT_TRUE(l.contains(QStringLiteral("张三小计：|-20.00!")));
    EXPECT_TRUE(l.contains(QStringLiteral("无小计：|8,000.00")));
    EXPECT_TRUE(l.contains(QStringLiteral("支出小计：|-800.00!")));
    EXPECT_EQ(l.last(), QStringLiteral("合计：|7,200.00"));
}

TEST_F(RptYearIncExp, NoRowsMarksNoDataAndAMissingRateIsNamed)
{
    TRptYearIncExpFm *page = newYear();
    page->BuildReport();
    EXPECT_FALSE(page->HasData());
    EXPECT_EQ(page->Report.RowCount(), 0);

    fixture();
    exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(incexptest::Usd));
    reloadPrices();
    page->ReportSet->GroupDateSect = 2;
    page->BuildReport();
    const QStringList l = lines(page->Report);
    EXPECT_TRUE(l.contains(QStringLiteral("旅游|-100.00!"))) << qPrintable(dump(l)); // at rate 1
    EXPECT_EQ(l.last(), QStringLiteral("缺少汇率：") + reports::CurrencyName(incexptest::Usd));
}

TEST_F(RptYearIncExp, StripStoresTheYearAsDatesAndTheChoices)
{
    TRptYearIncExpFm *page = newYear();
    page->ReportSet->DateSectIndex = 3;
    page->show();
    page->RefreshData();
    pump();
    EXPECT_EQ(page->lbRPTCaption->text(), QStringLiteral("年度收支统计表"));
    EXPECT_EQ(page->edtStatYear->value(), 2024);
    page->edtStatYear->setValue(2022);
    EXPECT_EQ(page->ReportSet->GetBeginDate(), day(2022, 1, 1));
    EXPECT_EQ(page->ReportSet->GetEndDate(), day(2022, 12, 31));
    EXPECT_EQ(page->ReportSet->DateSectIndex, 3) << "the period kind stays";
    page->ckbListChild->click();
    page->rbByQuarter->click();
    EXPECT_TRUE(page->ReportSet->ListChild);
    EXPECT_EQ(page->ReportSet->GroupDateSect, 1);
    TLsIniFile ini;
    ini.FileName = rptSetFile();
    EXPECT_EQ(ini.ReadString(QStringLiteral("TRptYearIncExpFm"), QStringLiteral("ListChild"), QString()), QStringLiteral("-1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TRptYearIncExpFm"), QStringLiteral("GroupDateSect"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(ini.ReadString(QStringLiteral("TRptYearIncExpFm"), QStringLiteral("BeginDate"), QString()).startsWith(QStringLiteral("2022")));
    // On the chart tab only the year stays.
    page->RzTabControl->setCurrentIndex(1);
    pump();
    EXPECT_TRUE(page->edtStatYear->isVisible());
    EXPECT_FALSE(page->ckbListChild->isVisible());
    EXPECT_FALSE(page->RadBoxDateGroupKind->isVisible());
}

TEST_F(RptYearIncExp, MonthBarsSixAPageAndTheParentPie)
{
    fixture();
    add(Cash, Salary, 1, day(2024, 11, 5), 500);
    TRptYearIncExpFm *page = newYear();
    page->show();
    page->RzTabControl->setCurrentIndex(1);
    pump();
    page->BuildChart();
    EXPECT_EQ(page->MonthIncome()[2], Currency::fromUnits(8000));
    EXPECT_EQ(page->MonthExpense()[2], Currency::fromUnits(780));
    EXPECT_EQ(page->pnlBar->title(), QStringLiteral("2024年收入/支出对比图"));
    EXPECT_EQ(page->Bar->PageCount(), 2);
    EXPECT_EQ(page->Bar->PageCategories().first(), QStringLiteral("第1月"));
    EXPECT_EQ(page->Bar->PointCount(), 12);
    EXPECT_EQ(page->Bar->MarkTexts().mid(0, 6),
              (QStringList{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("8,000.00"), QStringLiteral("0.00"),
                           QStringLiteral("0.00"), QStringLiteral("0.00")}));
    // The page tool bar counts the chart's pages, as the chart's corner does.
    EXPECT_EQ(page->Bar->PageText(), QStringLiteral("第1页/共2页"));
    EXPECT_EQ(page->lbPageCount->text(), QStringLiteral("第1页，共2页"));
    page->btnChartRigth->click();
    EXPECT_EQ(page->Bar->Page(), 1);
    EXPECT_EQ(page->lbPageCount->text(), QStringLiteral("第2页，共2页"));
    EXPECT_EQ(page->Bar->PageCategories().first(), QStringLiteral("第7月"));
    EXPECT_EQ(page->Bar->MarkTexts()[4], QStringLiteral("500.00"));
    const double top = page->Bar->ValueAxisMax(), bottom = page->Bar->ValueAxisMin();
    page->btnChartDown->click(); // down moves the axis up by a tenth of its range
    EXPECT_DOUBLE_EQ(page->Bar->ValueAxisMax(), top + (top - bottom) * 0.1);
    pump();
    saveShot(page, QStringLiteral("year-chart"));

    // The pie: income first, then expense by parent category.
    EXPECT_EQ(page->PieKind(), 1);
    EXPECT_EQ(page->pnlPie->title(), QStringLiteral("2024年收入构成图"));
    EXPECT_EQ(page->btnChangePieType->text(), QStringLiteral("点击显示支出"));
    EXPECT_EQ(page->Pie->PointCount(), 1);
    page->btnChangePieType->click();
    EXPECT_EQ(page->pnlPie->title(), QStringLiteral("2024年支出构成图"));
    EXPECT_EQ(page->btnChangePieType->text(), QStringLiteral("点击显示收入"));
    QStringList marks = page->Pie->MarkTexts();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_TRUE(marks[0].startsWith(QStringLiteral("旅游 "))) << qPrintable(marks.join(QLatin1Char(',')));
    EXPECT_TRUE(marks[1].startsWith(QStringLiteral("餐饮 "))); // the parent of 午餐

    // Ten more expense parents: eight slices and "其它" with the rest.
    for (int i = 0; i < 10; ++i) {
        category(600 + i, 0, QStringLiteral("类%1").arg(i), 2);
        add(Cash, 600 + i, 2, day(2024, 6, 20), -(1000 + 10 * i));
    }
    page->BuildChart();
    EXPECT_EQ(page->PieKind(), 2);
    marks = page->Pie->MarkTexts();
    ASSERT_EQ(marks.size(), 9);
    EXPECT_TRUE(marks.last().startsWith(QStringLiteral("其它"))) << qPrintable(marks.join(QLatin1Char(',')));
    // "其它" carries 类1 1,010, 类0 1,000, 旅游 700 and 餐饮 80 of the 11,230 spent.
    EXPECT_EQ(marks.last(), QStringLiteral("其它 24.84 %"));

    // No rows: empty charts, no warning.
    boxes.clear();
    page->ReportSet->SetBeginDate(day(2019, 1, 1));
    page->ReportSet->SetEndDate(day(2019, 12, 31));
    page->BuildChart();
    EXPECT_EQ(page->Pie->PointCount(), 0);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace rptyearincexp_test
