// An income saved with lines in two currencies on one account (dollars on the yuan card, yuan on the
// dollar card) counts each line at its own currency's rate on every income and expense page: the
// yearly overview, the monthly trend, the two-period comparison and the monthly averages show the
// same December figure, on a book written through the transaction classes.
#include "WrittenBook.h"

#include "RptCompareIncExp.h"
#include "RptIncExpTideFmUnit.h"
#include "RptMonthIncExp.h"
#include "RptYearIncExp.h"
#include "Statistic.h"

#include <QLabel>

namespace mixed_currency_income_test {
namespace {

using namespace writtenbook;

class MixedCurrencyIncome : public WrittenBook
{
protected:
    void SetUp() override
    {
        WrittenBook::SetUp();
        if (HasFatalFailure())
            return;
        card = account(2, QStringLiteral("工资卡"));
        dollars = account(2, QStringLiteral("美元卡"), Usd);
        incExp(card, Salary, day(2024, 12, 5), 9000, QStringLiteral("工资"));
        // The yuan card's income: +12.50 dollars and -33.50 yuan in one transaction.
        income(card, {{Usd, 12.5}, {Rmb, -33.5}}, day(2024, 12, 20));
        // The dollar card's income: +20 yuan.
        income(dollars, {{Rmb, 20}}, day(2024, 12, 21));
        // Outside December.
        incExp(card, Salary, day(2024, 11, 5), 8000);
        rate = PriceMemory->GetRate(Usd, Rmb);
        ASSERT_GT(rate, 1);
        december = 9000 + 12.5 * rate - 33.5 + 20;
        today = day(2025, 1, 10);
    }

    // One income of category Bonus on Acct with a line of each (object, amount) and its counter line.
    void income(int Acct, std::initializer_list<std::pair<int, double>> Lines, TDateTime Day)
    {
        TStdTransaction t;
        t.Category.TransType = TTT_Inc;
        t.SetTransDate(Day);
        t.Description = QStringLiteral("两种钱");
        for (const auto &[object, amount] : Lines) {
            TStatement own, counter;
            own.AcctID = Acct;
            counter.AcctID = -1;
            own.CategoryID = counter.CategoryID = Bonus;
            own.TransObjectID = counter.TransObjectID = object;
            own.Amount = Currency::fromDouble(amount);
            counter.Amount = -own.Amount;
            t.Statements.Add(own);
            t.Statements.Add(counter);
        }
        ASSERT_TRUE(t.Save());
    }

    static QString money(double Value) { return reports::FormatAmount(2, true, Value); }
    // The printed row that begins with Name.
    static QString rowOf(const QStringList &Rows, const QString &Name)
    {
        for (const QString &row : Rows)
            if (row.section(QLatin1Char('|'), 0, 0).trimmed() == Name)
                return row;
        return QStringLiteral("<none>\n") + Rows.join(QLatin1Char('\n'));
    }
    static void december2024(TReportSet &Set)
    {
        Set.DateSectIndex = 11;
        Set.SetBeginDate(day(2024, 12, 1));
        Set.SetEndDate(day(2024, 12, 31));
        Set.ListChild = false;
    }

    int card = 0, dollars = 0;
    double rate = 0, december = 0;
};

TEST_F(MixedCurrencyIncome, EveryPageCountsEachLineAtItsOwnCurrencysRate)
{
    const QString figure = money(december);
    {
        auto *page = newPage<reports::TRptYearIncExpFm>();
        page->ReportSet->SetBeginDate(day(2024, 1, 1));
        page->ReportSet->SetEndDate(day(2024, 12, 31));
        page->ReportSet->ListChild = false;
        page->BuildReport();
        const QStringList cells = rowOf(reporttest::printedRows(page->Report), QStringLiteral("职业收入")).split(QLatin1Char('|'));
        ASSERT_EQ(cells.size(), 14) << cells.join(QLatin1Char('|'));
        EXPECT_EQ(cells[11], money(8000)) << "November";
        EXPECT_EQ(cells[12], figure) << "December";
        EXPECT_EQ(cells[13], money(8000 + december)) << "the year";
    }
    {
        auto *page = newPage<reports::TRptIncExpTideFm>();
        december2024(*page->ReportSet);
        page->OptionsChanged();
        page->show();
        page->RefreshData();
        reporttest::pump();
        // The trend counts each line by its category's kind, as the reports do: the negative yuan
        // line of the income lessens the income.
        auto *income = page->findChild<QLabel *>(QStringLiteral("Label4"));
        auto *spent = page->findChild<QLabel *>(QStringLiteral("Label5"));
        ASSERT_TRUE(income && spent);
        EXPECT_EQ(income->text(), QString::number(december, 'f', 2)) << "the trend's December income";
        EXPECT_EQ(spent->text(), QStringLiteral("0.00"));
    }
    {
        auto *page = newPage<reports::TRptCompareIncExpFm>();
        TReportSet &set = *page->ReportSet;
        december2024(set);
        set.DateSectIndex2 = 11;
        set.SetBeginDate2(day(2024, 11, 1));
        set.SetEndDate2(day(2024, 11, 30));
        page->BuildReport();
        const QString row = rowOf(reporttest::printedRows(page->Report), QStringLiteral("职业收入"));
        EXPECT_EQ(row, QStringLiteral("    职业收入|%1|%2|%3").arg(figure, money(8000), money(december - 8000)));
    }
    {
        auto *page = newPage<reports::TRptMonthIncExpfm>();
        december2024(*page->ReportSet);
        page->BuildReport();
        EXPECT_EQ(rowOf(reporttest::printedRows(page->Report), QStringLiteral("职业收入")),
                  QStringLiteral("职业收入|") + figure);
    }
}

TEST_F(MixedCurrencyIncome, TheSumsOfTheComparisonAndTheAveragesConvertEachCurrencyApart)
{
    TReportSet set;
    december2024(set);
    set.SetBeginDate2(day(2024, 11, 1));
    set.SetEndDate2(day(2024, 11, 30));
    std::vector<TCompareIncExpEntry> compared;
    TStatistic().GetCompareIncExp(compared, set);
    std::vector<TMonthIncExpEntry> averages;
    TStatistic().GetMonthIncExp(averages, set, today);
    ASSERT_EQ(compared.size(), 1u);
    EXPECT_NEAR(compared[0].FirstSum, december, 1e-9);
    EXPECT_NEAR(compared[0].SecondSum, 8000, 1e-9);
    ASSERT_EQ(averages.size(), 1u);
    EXPECT_EQ(averages[0].Value, qint64(std::llround(december * 100)));
    // Each account keeps its own currency's part: the sums per object are apart, the plain sums
    // per account are as before.
    std::vector<TCategoryIncExpSum> perObject, perAcct;
    ASSERT_TRUE(TStatistic().ReadCategoryIncExpSums(set, false, perObject, true));
    ASSERT_TRUE(TStatistic().ReadCategoryIncExpSums(set, false, perAcct));
    EXPECT_EQ(perObject.size(), 3u);
    EXPECT_EQ(perAcct.size(), 2u);
}

} // namespace
} // namespace mixed_currency_income_test
