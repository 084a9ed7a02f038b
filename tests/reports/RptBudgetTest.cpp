// The budget report on a book made from the template: a budget of 8,000 salary and 1,000 food a
// month (lunch 300 of it), January and February 2024 booked; the printed rows per month with their
// type, period and grand totals to the cent (balance = actual − budget), the sub-category totals,
// the refusal without a budget, the chart, the list options and the PDF and spreadsheet copies.
#include "IncExpBook.h"
#include "RptBudget.h"

#include "Budget.h"
#include "Gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

namespace rptbudget_test {
namespace {

using namespace incexpbook;
using reports::TRptBudgetFm;

constexpr int Salary = 500, Food = 501, Lunch = 502;

class RptBudget : public IncExpBookTest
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
        TBudget b;
        b.Clear();
        b.Name = QStringLiteral("家庭预算");
        b.CurrTypeID = 1;
        TBudgetItem salary, food, lunch;
        for (TBudgetItem *i : {&salary, &food, &lunch})
            i->Clear();
        salary.categoryID = Salary;
        food.categoryID = Food;
        lunch.categoryID = Lunch;
        for (int m = 1; m <= 12; ++m) {
            salary.Sum(m) = Currency::fromUnits(8000);
            food.Sum(m) = Currency::fromUnits(-1000); // the parent holds its whole budget
            lunch.Sum(m) = Currency::fromUnits(-300);
        }
        ASSERT_TRUE(b.SaveWithItems({&salary, &food, &lunch}));
        budgetID = b.ID;
        TheBusiSetting->SetCurrBudgetID(budgetID);

        add(Cash, Salary, 1, day(2024, 1, 5), 8000);
        add(Cash, Food, 2, day(2024, 1, 8), -600);
        add(Cash, Lunch, 2, day(2024, 1, 9), -200);
        add(Cash, Salary, 1, day(2024, 2, 5), 8000);
        add(Cash, Food, 2, day(2024, 2, 8), -780);
        add(Dollars, Lunch, 2, day(2024, 2, 9), -10); // 70 yuan
        add(Cash, Lunch, 2, day(2024, 2, 10), -300);
    }

    TRptBudgetFm *newPage(TDateTime From, TDateTime To)
    {
        auto *page = reports::NewReportPage<TRptBudgetFm>();
        page->resize(1000, 700);
        m_pages.emplace_back(page);
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(From);
        s.SetEndDate(To);
        s.GroupDateSect = 0;
        return page;
    }

    // The budget of a category over the months of 2024 From..To, from the budget's own lines.
    double budgetOf(int Category, int FromMonth, int ToMonth)
    {
        double sum = 0;
        for (int m = FromMonth; m <= ToMonth; ++m)
            sum += value(QStringLiteral("select Sum%1 as S from TBBudgetItem where BudgetID=%2 and CategoryID=%3")
                             .arg(m).arg(budgetID).arg(Category),
                         QStringLiteral("S"))
                       .toDouble();
        return sum;
    }
    double actualOf(const QString &Categories, int Month)
    {
        return sumOf(QStringLiteral("c.ID in (%1) and s.TransDate>=#2024-%2-01# and s.TransDate<#2024-%3-01#")
                         .arg(Categories)
                         .arg(Month, 2, 10, QLatin1Char('0'))
                         .arg(Month + 1, 2, 10, QLatin1Char('0')));
    }
    QString line(const QString &Caption, double Actual, double Budget)
    {
        return Caption + QLatin1Char('|') + money(Actual) + QLatin1Char('|') + money(Budget) + QLatin1Char('|')
            + money(Actual - Budget);
    }

    int budgetID = 0;
    std::vector<std::unique_ptr<TRptBudgetFm>> m_pages;
};

TEST_F(RptBudget, MonthsWithTypePeriodAndGrandTotals)
{
    ASSERT_DOUBLE_EQ(actualOf(QStringLiteral("501,502"), 1), -800);
    ASSERT_DOUBLE_EQ(actualOf(QStringLiteral("501,502"), 2), -1150);
    ASSERT_DOUBLE_EQ(budgetOf(Food, 1, 2), -2000);
    TRptBudgetFm *page = newPage(day(2024, 1, 1), day(2024, 2, 29));
    EXPECT_EQ(page->ChosenBudgetID(), budgetID) << "the book's current budget";
    page->BuildReport();
    ASSERT_TRUE(page->HasData());
    const QStringList l = lines(page);
    const double salary = budgetOf(Salary, 1, 1), food = budgetOf(Food, 1, 1);
    const QStringList want{
        QStringLiteral("预算收支对比表"),
        QStringLiteral("从2024-01-01到2024-02-29"),
        QStringLiteral("收支项目|实际收支额|预算额|节余额"),
        QStringLiteral("2024年01月"),
        QStringLiteral("收入类"),
        line(QStringLiteral("工资"), actualOf(QStringLiteral("500"), 1), salary),
        line(QStringLiteral("小计"), actualOf(QStringLiteral("500"), 1), salary),
        QStringLiteral("支出类"),
        line(QStringLiteral("餐饮"), actualOf(QStringLiteral("501,502"), 1), food),
        line(QStringLiteral("小计"), actualOf(QStringLiteral("501,502"), 1), food),
        line(QStringLiteral(" 合计"), actualOf(QStringLiteral("500,501,502"), 1), salary + food),
        QStringLiteral("2024年02月"),
        QStringLiteral("收入类"),
        line(QStringLiteral("工资"), 8000, 8000),
        line(QStringLiteral("小计"), 8000, 8000),
        QStringLiteral("支出类"),
        line(QStringLiteral("餐饮"), -1150, -1000),
        line(QStringLiteral("小计"), -1150, -1000),
        line(QStringLiteral(" 合计"), 6850, 7000),
        line(QStringLiteral("总计"), actualOf(QStringLiteral("500,501,502"), 1) + actualOf(QStringLiteral("500,501,502"), 2),
             budgetOf(Salary, 1, 2) + budgetOf(Food, 1, 2)),
    };
    // The page header of the first page comes first.
    ASSERT_GE(l.size(), 1);
    EXPECT_EQ(l.mid(1).join(QLatin1Char('\n')), want.join(QLatin1Char('\n')));
    // Spelled out: January's period total, February's food in red, the grand total.
    EXPECT_TRUE(l.contains(QStringLiteral(" 合计|7,200.00|7,000.00|200.00")));
    EXPECT_TRUE(l.contains(QStringLiteral("餐饮|-1,150.00!|-1,000.00!|-150.00!")));
    EXPECT_EQ(l.last(), QStringLiteral("总计|14,050.00|14,000.00|50.00"));
}

TEST_F(RptBudget, OneSectionHasNoPeriodTotalAndTheListOptionsShapeTheRows)
{
    TRptBudgetFm *page = newPage(day(2024, 1, 1), day(2024, 1, 31));
    page->BuildReport();
    QStringList l = lines(page);
    EXPECT_FALSE(l.contains(QStringLiteral(" 合计|7,200.00|7,000.00|200.00"))) << l.join(QLatin1Char('\n'));
    EXPECT_EQ(l.last(), QStringLiteral("总计|7,200.00|7,000.00|200.00"));

    // Sub-categories: the parent carries what is its own, then its sub-categories, then the parent's
    // total of both.
    page->ReportSet->ListChild = true;
    page->BuildReport();
    l = lines(page);
    const int parent = l.indexOf(QStringLiteral("餐饮|-600.00!|-700.00!|100.00"));
    ASSERT_GE(parent, 0) << l.join(QLatin1Char('\n'));
    EXPECT_EQ(l.value(parent + 1), QStringLiteral("  午餐|-200.00!|-300.00!|100.00"));
    EXPECT_EQ(l.value(parent + 2), QStringLiteral("  餐饮合计|-800.00!|-1,000.00!|200.00"));
    EXPECT_EQ(l.value(parent + 3), QStringLiteral("小计|-800.00!|-1,000.00!|200.00"));
    EXPECT_EQ(l.last(), QStringLiteral("总计|7,200.00|7,000.00|200.00"));

    // The same without type grouping: the parent's total still closes the last group.
    page->ReportSet->GroupByCategory = false;
    page->BuildReport();
    l = lines(page);
    EXPECT_FALSE(l.contains(QStringLiteral("支出类")));
    EXPECT_EQ(l.value(l.size() - 2), QStringLiteral("  餐饮合计|-800.00!|-1,000.00!|200.00")) << l.join(QLatin1Char('\n'));

    // No details: no category rows, the totals still count the sub-categories.
    page->ReportSet->GroupByCategory = true;
    page->ReportSet->ListDetail = false;
    page->BuildReport();
    l = lines(page);
    EXPECT_FALSE(l.contains(QStringLiteral("  午餐|-200.00!|-300.00!|100.00")));
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("餐饮合计")));
    EXPECT_TRUE(l.contains(QStringLiteral("小计|-800.00!|-1,000.00!|200.00")));
}

// By quarter the section is the whole quarter: three months of budget against what was booked.
TEST_F(RptBudget, QuartersAndYearsAreSectionsOfTheirOwn)
{
    struct Case
    {
        quint8 grouping;
        const char *period;
        int months;
    } cases[] = {{1, "2024年第1季度", 3}, {2, "2024年", 12}};
    for (const Case &c : cases) {
        TRptBudgetFm *page = newPage(day(2024, 1, 1), day(2024, 2, 29));
        page->ReportSet->GroupDateSect = c.grouping;
        page->BuildReport();
        const QStringList l = lines(page);
        EXPECT_TRUE(l.contains(QString::fromUtf8(c.period))) << l.join(QLatin1Char('\n'));
        EXPECT_TRUE(l.contains(line(QStringLiteral("工资"), 16000, budgetOf(Salary, 1, c.months)))) << l.join(QLatin1Char('\n'));
        EXPECT_EQ(l.last(), line(QStringLiteral("总计"), 14050, budgetOf(Salary, 1, c.months) + budgetOf(Food, 1, c.months)));
    }
}

TEST_F(RptBudget, WithoutABudgetNothingIsBuilt)
{
    TheBusiSetting->SetCurrBudgetID(0);
    TRptBudgetFm *page = newPage(day(2024, 1, 1), day(2024, 2, 29));
    EXPECT_EQ(page->CmBudgetList->currentIndex(), -1);
    boxes.clear();
    page->Sprefurbish->click();
    EXPECT_FALSE(page->HasData());
    EXPECT_EQ(page->Report.RowCount(), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text, QStringLiteral("请选择预算表"));

    // Choosing the budget builds it.
    page->CmBudgetList->setCurrentIndex(page->CmBudgetList->findData(budgetID));
    page->Sprefurbish->click();
    EXPECT_TRUE(page->HasData());
    EXPECT_EQ(lines(page).last(), QStringLiteral("总计|14,050.00|14,000.00|50.00"));
}

TEST_F(RptBudget, TheListBoxesFollowEachOther)
{
    TRptBudgetFm *page = newPage(day(2024, 1, 1), day(2024, 2, 29));
    page->show();
    pump();
    EXPECT_TRUE(page->ckbDetail->isChecked());
    EXPECT_FALSE(page->ckbChild->isChecked());
    page->ckbChild->click();
    EXPECT_TRUE(page->ckbDetail->isChecked());
    EXPECT_TRUE(page->ReportSet->ListChild);
    EXPECT_TRUE(page->ReportSet->ListDetail);
    page->ckbDetail->click();
    EXPECT_FALSE(page->ckbChild->isChecked());
    EXPECT_FALSE(page->ReportSet->ListChild);
    EXPECT_FALSE(page->ReportSet->ListDetail);
    // Stored at once.
    TReportSet stored;
    stored.GetIniFile()->FileName = rptSetFile();
    stored.Section = QStringLiteral("TRptBudgetFm");
    stored.ListDetail = stored.ListChild = true;
    stored.LoadFromIni();
    EXPECT_FALSE(stored.ListDetail);
    EXPECT_FALSE(stored.ListChild);
    saveShot(page, QStringLiteral("budget-strip"));
}

TEST_F(RptBudget, ChartSetsBudgetAgainstActualPerCategory)
{
    TRptBudgetFm *page = newPage(day(2024, 1, 1), day(2024, 2, 29));
    page->show();
    pump();
    page->RzTabControl->setCurrentIndex(1);
    pump();
    EXPECT_EQ(page->Chart->SeriesNames(), QStringList({QStringLiteral("预算值"), QStringLiteral("实际收支值")}));
    EXPECT_EQ(page->Chart->PointCount(), 4);
    // Expense first; budgets and actual amounts keep their signs.
    EXPECT_EQ(page->Chart->MarkTexts(), QStringList({page->Chart->FormatValue(-2000), page->Chart->FormatValue(16000),
                                                     page->Chart->FormatValue(-1950), page->Chart->FormatValue(16000)}))
        << page->Chart->MarkTexts().join(QLatin1Char(' '));
    EXPECT_EQ(page->ChartPageCount(), 1);
    saveShot(page, QStringLiteral("budget-chart"));
    page->Print();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("预算值与实际收支比较"))) << pdfText(pdf);
}

TEST_F(RptBudget, PdfAndSpreadsheetCopiesCarryTheFigures)
{
    TRptBudgetFm *page = newPage(day(2024, 1, 1), day(2024, 2, 29));
    page->show();
    pump();
    page->BuildReport();
    saveShot(page, QStringLiteral("budget-report"));
    const QString file = folder.path() + QStringLiteral("/budget.pdf");
    ASSERT_TRUE(page->Report.ExportPdf(file));
    const QString text = pdfText(file);
    for (const char *t : {"预算收支对比表", "2024年02月", "14,050.00", "14,000.00", "1,150.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text;
    const QString xls = folder.path() + QStringLiteral("/budget.xls");
    ASSERT_TRUE(page->ExportToFile(xls));
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString sheet = gbk::decode(f.readAll());
    for (const char *t : {"预算收支对比表", "总计", "14,050.00", "1,150.00"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(t))) << t;
}

TEST_F(RptBudget, AStalePageReloadsItsBudgetList)
{
    TRptBudgetFm *page = newPage(day(2024, 1, 1), day(2024, 2, 29));
    const int before = page->CmBudgetList->count();
    TBudget other;
    other.Clear();
    other.Name = QStringLiteral("旅行预算");
    other.CurrTypeID = 1;
    ASSERT_TRUE(other.SaveWithItems({}));
    win::SendMessageToWindow(page, UM_REBUILDREPORT);
    EXPECT_EQ(page->CmBudgetList->count(), before + 1);
    EXPECT_EQ(page->ChosenBudgetID(), budgetID) << "the budget shown stays chosen";
}

} // namespace
} // namespace rptbudget_test
