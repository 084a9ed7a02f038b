// The daily income and expense report on a book made from the template with four known lines in
// two currencies: the printed group rows and totals to the cent, the amount range, the grouping by
// description, the category modes, and the bars, pie and totals of the chart tab.
#include "ReportFixture.h"
#include "RptIncExp.h"
#include "HomeCharts.h"

#include "Book.h"
#include "BusiSetting.h"
#include "PriceMemory.h"
#include "tvDatetimePicker.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <map>

namespace rptincexp_test {
namespace {

using namespace reporttest;
using reports::TRptIncExpFm;

constexpr int Cash = 1, Dollars = 2, Usd = 2;
constexpr int Salary = 500, Food = 501, Lunch = 502, Travel = 503;

class RptIncExp : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (1, \"现金\", 1, 1, 0, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (2, \"美元户\", 2, 2, 0, 0)"));
        for (const auto &[id, parent, name, kind] :
             {std::tuple{Salary, 0, "工资", 1}, std::tuple{Food, 0, "餐饮", 2}, std::tuple{Lunch, Food, "午餐", 2},
              std::tuple{Travel, 0, "旅游", 2}})
            exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) "
                                "values (%1, %2, \"%3\", %4, 0, 0, \"\", 0)")
                     .arg(id).arg(parent).arg(QString::fromUtf8(name)).arg(kind));
        exec(QStringLiteral("update TBStdPrice set MessureQuant=7 where ObjectID=2 and MessureObjectID=1"));
        m_savedSetting = TheBusiSetting;
        m_setting = std::make_unique<TBusiSetting>();
        m_setting->Load();
        TheBusiSetting = m_setting.get();
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        m_prices->Load();
        PriceMemory = m_prices.get();
    }
    void TearDown() override
    {
        m_pages.clear();
        pump();
        PriceMemory = m_savedPrices;
        m_prices.reset();
        TheBusiSetting = m_savedSetting;
        m_setting.reset();
        ReportTest::TearDown();
    }

    void add(int Acct, int Category, int Kind, TDateTime Day, double Amount, const QString &Descr = {})
    {
        const int currency = Acct == Dollars ? Usd : 1;
        const QString text = dayText(Day);
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, PersonID, Description) "
                            "values (%1, #%2#, %3, %4, 0, \"%5\")")
                 .arg(Kind).arg(text).arg(Category).arg(Acct).arg(Descr));
        const int trans = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        for (int acct : {Acct, -1})
            exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                                "values (%1, %2, %3, %4, %5, #%6#)")
                     .arg(trans).arg(acct).arg(Category).arg(currency)
                     .arg(QString::number(acct == -1 ? -Amount : Amount, 'f', 2), text));
    }
    void fixture()
    {
        add(Cash, Salary, 1, day(2024, 3, 5), 8000, QStringLiteral("三月工资"));
        add(Cash, Lunch, 2, day(2024, 3, 6), -50);
        add(Cash, Lunch, 2, day(2024, 3, 7), -30);
        add(Dollars, Travel, 2, day(2024, 3, 10), -100, QStringLiteral("门票"));
    }

    TRptIncExpFm *newIncExp()
    {
        auto *page = reports::NewReportPage<TRptIncExpFm>();
        page->resize(1000, 700);
        m_pages.emplace_back(page);
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(day(2024, 3, 1));
        s.SetEndDate(day(2024, 3, 31));
        return page;
    }

    // The printed lines of every page: the visible texts of one row joined by "|", a red amount
    // marked with "!".
    static QStringList lines(TRptIncExpFm *Page)
    {
        QStringList out;
        for (int p = 0; p < Page->Report.PageCount(); ++p) {
            std::map<int, QStringList> rows;
            for (const reports::TPlacedMemo &m : Page->Report.PageMemos(p))
                rows[m.Top] << m.Memo.Text + (m.Memo.FontColor == QColor(Qt::red) ? QStringLiteral("!") : QString());
            for (const auto &[top, cells] : rows)
                out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static bool hasLine(const QStringList &Lines, const QString &Line) { return Lines.contains(Line); }

    // The expected sums worked out from the book with the test's own select.
    double sumOf(const QString &Where)
    {
        return value(QStringLiteral("select sum(s.Amount * iif(s.TransObjectID=2, 7, 1)) as S from TBStatement s, TBCategory c "
                                    "where s.AcctID>0 and s.CategoryID=c.ID and ")
                         + Where,
                     QStringLiteral("S"))
            .toDouble();
    }

    std::vector<std::unique_ptr<TRptIncExpFm>> m_pages;

private:
    std::unique_ptr<TBusiSetting> m_setting;
    std::unique_ptr<TPriceMemory> m_prices;
    TBusiSetting *m_savedSetting = nullptr;
    TPriceMemory *m_savedPrices = nullptr;
};

TEST_F(RptIncExp, DetailsWithParentsPrintKindParentDetailAndClosingTotals)
{
    fixture();
    ASSERT_DOUBLE_EQ(sumOf(QStringLiteral("c.CType=2")), -780);
    ASSERT_DOUBLE_EQ(sumOf(QStringLiteral("c.CType=1")), 8000);
    TRptIncExpFm *page = newIncExp();
    page->ReportSet->ListCategory = 1;
    page->BuildReport();
    ASSERT_TRUE(page->HasData());
    const QStringList l = lines(page);
    for (const char *expected :
         {"收入|8,000.00|人民币", "支出|-780.00!|人民币", "餐饮|-80.00!|人民币", "旅游|-700.00!|人民币",
          "现金|无|2024-03-05|三月工资|8,000.00|人民币", "美元户|无|2024-03-10|门票|-100.00!|美元",
          "收入小计:|8,000.00|人民币", "支出小计:|-780.00!|人民币", "合计:|7,220.00|人民币"})
        EXPECT_TRUE(hasLine(l, QString::fromUtf8(expected))) << expected << "\n" << l.join(QLatin1Char('\n'));
    EXPECT_EQ(page->Rows().size(), 4u);
    // The kind comes before its parents, and the closing totals come last.
    EXPECT_LT(l.indexOf(QStringLiteral("支出|-780.00!|人民币")), l.indexOf(QStringLiteral("餐饮|-80.00!|人民币")));
    EXPECT_EQ(l.last(), QStringLiteral("合计:|7,220.00|人民币"));

    page->ReportSet->SetBeginDate(day(2024, 4, 1));
    page->ReportSet->SetEndDate(day(2024, 4, 30));
    page->BuildReport();
    EXPECT_FALSE(page->HasData());
    EXPECT_EQ(page->Report.RowCount(), 0);
}

TEST_F(RptIncExp, AmountRangeIsStrictOnTheOwnCurrencyAndEmptyPrintsNothing)
{
    fixture();
    struct Case
    {
        const char *min, *max;
        const char *expense, *total; // null: nothing printed
    } cases[] = {
        {"60", "", "支出小计:|-700.00!|人民币", "合计:|7,300.00|人民币"}, // 100 USD stays, the lunches go
        {"50", "", "支出小计:|-700.00!|人民币", "合计:|7,300.00|人民币"}, // strict: 50 goes
        {"", "100", "支出小计:|-80.00!|人民币", "合计:|-80.00!|人民币"}, // 100 USD and the salary go
        {"9000", "", nullptr, nullptr},
        {"x) or (1=1", "", "支出小计:|-780.00!|人民币", "合计:|7,220.00|人民币"}, // no number: no limit
    };
    for (const Case &c : cases) {
        TRptIncExpFm *page = newIncExp();
        page->ReportSet->EnabledTransSum = true;
        page->ReportSet->TransMinSum = QString::fromUtf8(c.min);
        page->ReportSet->TransMaxSum = QString::fromUtf8(c.max);
        page->BuildReport();
        const QStringList l = lines(page);
        SCOPED_TRACE(std::string(c.min) + " / " + c.max);
        if (!c.expense) {
            EXPECT_FALSE(page->HasData());
            EXPECT_EQ(page->Report.RowCount(), 0);
            continue;
        }
        EXPECT_TRUE(hasLine(l, QString::fromUtf8(c.expense))) << l.join(QLatin1Char('\n'));
        EXPECT_TRUE(hasLine(l, QString::fromUtf8(c.total))) << l.join(QLatin1Char('\n'));
    }
}

TEST_F(RptIncExp, GroupingAndCategoryModes)
{
    fixture();
    {
        TRptIncExpFm *page = newIncExp(); // by description, no details: blank descriptions form "无"
        page->ReportSet->GroupByDescri = true;
        page->ReportSet->ListDetail = false;
        page->BuildReport();
        const QStringList l = lines(page);
        EXPECT_TRUE(hasLine(l, QStringLiteral("无|-80.00!|人民币"))) << l.join(QLatin1Char('\n'));
        EXPECT_TRUE(hasLine(l, QStringLiteral("门票|-700.00!|人民币")));
        EXPECT_TRUE(hasLine(l, QStringLiteral("三月工资|8,000.00|人民币")));
        EXPECT_TRUE(hasLine(l, QStringLiteral("合计:|7,220.00|人民币")));
    }
    {
        TRptIncExpFm *page = newIncExp(); // parents and children, no details
        page->ReportSet->ListCategory = 2;
        page->ReportSet->ListDetail = false;
        page->BuildReport();
        const QStringList l = lines(page);
        // 餐饮 holds nothing itself: its row shows 0.00, its child and then its total follow.
        const int food = int(l.indexOf(QStringLiteral("餐饮|0.00|人民币")));
        ASSERT_GE(food, 0) << l.join(QLatin1Char('\n'));
        EXPECT_EQ(l.value(food + 1), QStringLiteral("午餐|-80.00!|人民币"));
        EXPECT_EQ(l.value(food + 2), QStringLiteral("餐饮合计|-80.00!|人民币"));
        // 旅游 has no children: no total row.
        EXPECT_TRUE(hasLine(l, QStringLiteral("旅游|-700.00!|人民币")));
        EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("旅游合计")));
        EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("工资合计")));
    }
    {
        TRptIncExpFm *page = newIncExp(); // by account
        page->ReportSet->GroupByAcct = true;
        page->BuildReport();
        const QStringList l = lines(page);
        EXPECT_TRUE(hasLine(l, QStringLiteral("现金|7,920.00|人民币"))) << l.join(QLatin1Char('\n'));
        EXPECT_TRUE(hasLine(l, QStringLiteral("美元户|-700.00!|人民币")));
    }
}

TEST_F(RptIncExp, ChartsShowMonthBarsCategoryPieAndTotals)
{
    fixture();
    TRptIncExpFm *page = newIncExp();
    page->show();
    page->RzTabControl->setCurrentIndex(1); // the chart tab builds the charts
    pump();
    page->BuildChart();
    EXPECT_EQ(page->Bar->SeriesNames(), (QStringList{QStringLiteral("收入"), QStringLiteral("支出")}));
    EXPECT_EQ(page->Bar->MarkTexts(), (QStringList{QStringLiteral("8,000.00"), QStringLiteral("780.00")}))
        << page->Bar->MarkTexts().join(QLatin1Char(','));
    EXPECT_EQ(page->Pie->PointCount(), 2);
    const QStringList marks = page->Pie->MarkTexts();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_TRUE(marks[0].startsWith(QStringLiteral("旅游"))) << marks.join(QLatin1Char(','));
    EXPECT_TRUE(marks[1].startsWith(QStringLiteral("午餐")));
    EXPECT_EQ(page->lbTotalIncome->text(), QStringLiteral("8,000.00"));
    EXPECT_EQ(page->lbTotalExpense->text(), QStringLiteral("780.00"));
    EXPECT_EQ(page->lbTotalBalance->text(), QStringLiteral("7,220.00"));
    saveShot(page, QStringLiteral("incexp-chart"));
    boxes.clear();

    // Twelve expense categories: eight slices and "其它" with the other four.
    for (int i = 0; i < 12; ++i) {
        exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) "
                            "values (%1, 0, \"类%1\", 2, 0, 0, \"\", 0)")
                 .arg(600 + i));
        add(Cash, 600 + i, 2, day(2024, 3, 20), -(1000 + 10 * i));
    }
    page->BuildChart();
    EXPECT_EQ(page->Pie->PointCount(), 9);
    EXPECT_TRUE(page->Pie->MarkTexts().last().startsWith(QStringLiteral("其它")));

    // No rows: empty charts and no warning.
    page->ReportSet->SetBeginDate(day(2024, 6, 1));
    page->ReportSet->SetEndDate(day(2024, 6, 30));
    page->BuildChart();
    EXPECT_EQ(page->Bar->PointCount(), 0);
    EXPECT_EQ(page->Pie->PointCount(), 0);
    EXPECT_EQ(page->lbTotalIncome->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RptIncExp, ReportPictureAndPdf)
{
    fixture();
    TRptIncExpFm *page = newIncExp();
    page->ReportSet->ListCategory = 1;
    page->show();
    page->BuildReport();
    pump();
    saveShot(page, QStringLiteral("incexp-report"));
    ASSERT_TRUE(page->Report.ExportPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("日常收支表"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("7,220.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("从2024-03-01到2024-03-31")));

    const QString xls = folder.path() + QStringLiteral("/incexp.xls");
    ASSERT_TRUE(page->ExportToFile(xls));
    QFile file(xls);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString exported = QString::fromUtf8(bytes) + gbk::decode(bytes);
    for (const char *t : {"收入小计:", "8,000.00", "支出小计:", "780.00", "合计:", "7,220.00", "美元"})
        EXPECT_TRUE(exported.contains(QString::fromUtf8(t))) << t;
}

TEST_F(RptIncExp, StripFollowsTheSetAndStoresItsChanges)
{
    TRptIncExpFm *page = newIncExp();
    page->show();
    pump();
    EXPECT_EQ(page->CbDateSect->currentIndex(), 11);
    EXPECT_EQ(page->edBeginDate->text(), QStringLiteral("2024-03-01"));
    EXPECT_TRUE(page->ckbDetail->isChecked());
    page->ckbDetail->click(); // off: "列说明" goes with it
    EXPECT_FALSE(page->ReportSet->ListDetail);
    EXPECT_FALSE(page->ckbDescription->isChecked());
    EXPECT_FALSE(page->ckbDate->isEnabled());
    page->ckbDescription->click(); // on: "列明细" comes back
    EXPECT_TRUE(page->ReportSet->ListDetail);
    EXPECT_TRUE(page->ReportSet->Showdescribe);
    page->CkPerson->click();
    EXPECT_TRUE(page->ReportSet->GroupByPerson);
    TLsIniFile ini;
    ini.FileName = rptSetFile();
    EXPECT_EQ(ini.ReadString(QStringLiteral("TRptIncExpFm"), QStringLiteral("GroupByPerson"), QString()), QStringLiteral("-1"));
}

TEST_F(RptIncExp, BarsPageByTenMonths)
{
    for (int m = 1; m <= 12; ++m)
        add(Cash, Salary, 1, day(2023, m, 15), 100 * m);
    TRptIncExpFm *page = newIncExp();
    page->ReportSet->SetBeginDate(day(2023, 1, 1));
    page->ReportSet->SetEndDate(day(2023, 12, 31));
    page->show();
    page->RzTabControl->setCurrentIndex(1);
    pump();
    page->BuildChart();
    EXPECT_EQ(page->BarPageCount(), 2);
    EXPECT_EQ(page->Bar->PointCount(), 20); // ten months, two series
    // The tool bar counts the chart's pages as the chart's title does.
    EXPECT_EQ(page->Bar->Title(), QStringLiteral("第1页/共2页"));
    EXPECT_EQ(page->lbPageCount->text(), QStringLiteral("第1页，共2页"));
    page->btnChartRigthClick();
    EXPECT_EQ(page->BarPage(), 1);
    EXPECT_EQ(page->lbPageCount->text(), QStringLiteral("第2页，共2页"));
    EXPECT_EQ(page->Bar->PointCount(), 4);
    EXPECT_EQ(page->Bar->MarkTexts().first(), QStringLiteral("1,100.00"));
    page->btnChartRigthClick(); // no page beyond the last
    EXPECT_EQ(page->BarPage(), 1);
    page->btnChartLeftClick();
    EXPECT_EQ(page->BarPage(), 0);
}

TEST_F(RptIncExp, MonthChartOfTheCentersGivesBothTotalsAndEightSlices)
{
    const QDate now = QDate::currentDate();
    const TDateTime today = jetdate::fromDate(QDate(now.year(), now.month(), 1));
    add(Dollars, Travel, 2, today, -100); // 700.00 in the base currency
    TLsChart chart;
    qint64 income = -1, expense = -1;
    FillMonthIncExpChart(&chart, 0, income, expense);
    EXPECT_EQ(income, 0); // both totals, also when one is 0
    EXPECT_EQ(expense, 7000000);
    EXPECT_EQ(chart.Title(), QStringLiteral("本月收支对比图"));
    EXPECT_EQ(chart.SeriesNames(), (QStringList{QStringLiteral("收入"), QStringLiteral("支出")}));

    add(Cash, Lunch, 2, today, -80); // under its parent 餐饮
    add(Cash, Salary, 1, today, 5000);
    for (int i = 0; i < 8; ++i) {
        exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) "
                            "values (%1, 0, \"类%1\", 2, 0, 0, \"\", 0)")
                 .arg(600 + i));
        add(Cash, 600 + i, 2, today, -(1000 + 10 * i));
    }
    FillMonthIncExpChart(&chart, 2, income, expense); // ten expense parents
    EXPECT_EQ(income, 50000000);
    EXPECT_EQ(expense, Currency::fromDouble(700 + 80 + 8000 + 280).raw);
    EXPECT_EQ(chart.Title(), QStringLiteral("本月支出构成图"));
    EXPECT_EQ(chart.PointCount(), 9);
    const QStringList marks = chart.MarkTexts();
    ASSERT_EQ(marks.size(), 9);
    EXPECT_TRUE(marks.last().startsWith(QStringLiteral("其它"))) << marks.join(QLatin1Char(','));
    EXPECT_FALSE(marks.join(QLatin1Char(',')).contains(QStringLiteral("午餐"))); // parents only

    FillMonthIncExpChart(&chart, 3, income, expense);
    EXPECT_EQ(income, 0);
    EXPECT_EQ(expense, 0);
}

} // namespace
} // namespace rptincexp_test
