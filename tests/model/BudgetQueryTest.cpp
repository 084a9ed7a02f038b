// Budget against actual on a small book: a budget for an income and an expense category (the
// expense one with a child), a nameless category and a later unbudgeted one with lines, checked
// against sums the test works out from the lines it stored.
#include "BudgetQuery.h"

#include "Budget.h"
#include "ModelBook.h"
#include "PriceMemory.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace budget_query_test {

namespace {

using modeltest::ModelBook;

constexpr int Salary = 9001;   // income, budgeted
constexpr int Food = 9002;     // expense, budgeted
constexpr int Nameless = 9003; // expense without a name: no budget row
constexpr int Travel = 9004;   // expense, no budget, after the nameless one
constexpr int Lunch = 9005;    // child of Food, no budget

TDateTime date(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

// The test's own record of a stored line, from which expected sums are worked out independently of
// the queries. It has no account because only lines of account 1 are recorded.
struct Line
{
    int category;
    QDate day;
    double amount;
};

// SetUp stores the budget and its lines once per test; add keeps the database and the vector in
// step, actual sums the vector, and find picks the row to compare.
class BudgetQueryTest : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (1, \"现金\", 1, 1, 0, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (3, \"隐藏\", 1, 1, 1, 0)"));
        // The IDs repeat the constants above as text and must change with them. The second value
        // of the last row, 9002, is what makes Lunch a child of Food.
        const char *cats[] = {"(9001, 0, \"工资测\", 1)", "(9002, 0, \"餐饮测\", 2)", "(9003, 0, \"\", 2)",
                              "(9004, 0, \"交通测\", 2)", "(9005, 9002, \"午餐测\", 2)"};
        for (const char *c : cats)
            exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType) values %1").arg(QString::fromUtf8(c)));
        // The old pointer is kept for TearDown, because the global outlives this fixture and its
        // price table.
        savedPrices = PriceMemory;
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();

        TBudget b;
        b.Clear();
        b.Name = QStringLiteral("测试预算");
        b.CurrTypeID = 1;
        TBudgetItem salary, food;
        salary.Clear();
        salary.categoryID = Salary;
        food.Clear();
        food.categoryID = Food;
        // Every month gets a different amount, so a budget taken from the wrong month shows up:
        // March is 3000 for Salary and -103 for Food.
        for (int m = 1; m <= 12; ++m) {
            salary.Sum(m) = Currency::fromUnits(1000 * m);
            food.Sum(m) = Currency::fromUnits(-(100 + m));
        }
        // ASSERT leaves SetUp on failure, so no lines are stored for a budget without a usable ID.
        ASSERT_TRUE(b.SaveWithItems({&salary, &food}));
        budgetID = b.ID;

        // The counter runs past 12 so that amounts keep changing across the new year: m = 13 is
        // January 2024, with 5013 for Salary and -43.5 for Food. The tests rely on these values,
        // such as 5012 for December.
        for (int m = 12; m <= 17; ++m) { // December 2023 to May 2024
            const int y = m > 12 ? 2024 : 2023;
            const int mm = m > 12 ? m - 12 : m;
            add(1, {Salary, QDate(y, mm, 5), 5000.0 + m});
            add(1, {Food, QDate(y, mm, 9), -30.5 - m});
            add(1, {Nameless, QDate(y, mm, 10), -7.25});
            add(1, {Travel, QDate(y, mm, 12), -12.0 - m});
            add(1, {Lunch, QDate(y, mm, 28), -20.0});
        }
        add(3, {Food, QDate(2024, 2, 2), -999}); // hidden account: left out
    }
    void TearDown() override
    {
        PriceMemory = savedPrices;
        prices.reset();
        ModelBook::TearDown();
    }

    // Writes the line to the database and, for account 1, to the vector as well. Amounts are
    // stored with two decimals, so a test amount with more would no longer match its recorded
    // copy.
    void add(int acct, const Line &l)
    {
        exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                            "values (1, %1, %2, 1, %3, #%4#)")
                 .arg(acct).arg(l.category).arg(QString::number(l.amount, 'f', 2), l.day.toString(QStringLiteral("yyyy-MM-dd"))));
        // A line on the hidden account stays out of the expected sums; if a query counted it, Food
        // in February 2024 would be off by 999.
        if (acct == 1)
            lines.push_back(l);
    }

    // Actual sum of a category (with its children) in months From..To of 2024.
    double actual(int category, int from, int to, bool withChildren = true)
    {
        double sum = 0;
        for (const Line &l : lines) {
            // The only parent and child pair of this book is written out here, so another child
            // category needs its own condition. Without children, Food gives just its own lines,
            // as the text lines show them.
            const bool match = l.category == category || (withChildren && category == Food && l.category == Lunch);
            // Only 2024 is summed; a test whose range reaches into December 2023 has to add that
            // month itself.
            if (match && l.day.year() == 2024 && l.day.month() >= from && l.day.month() <= to)
                sum += l.amount;
        }
        return sum;
    }

    // Returns the row with exactly this section and category, or nullptr. Quarter rows are looked
    // up with month 0 and whole-period rows with all three section fields 0. The pointer refers
    // into the list, so it must be fetched again after a query refills it.
    static const BudgetActualRecord *find(const TBudgetActualList &list, int y, int q, int m, int id)
    {
        for (const auto &e : list)
            if (e.SectY == y && e.SectQ == q && e.SectM == m && e.CategoryID == id)
                return &e;
        return nullptr;
    }

    // The fixture owns the price table through the unique_ptr; savedPrices only remembers the
    // earlier pointer.
    TPriceMemory *savedPrices = nullptr;
    std::unique_ptr<TPriceMemory> prices;
    std::vector<Line> lines;
    int budgetID = 0;
};

TEST_F(BudgetQueryTest, BudgetAgainstActualForAMonthAndAQuarter)
{
    TBudgetQuery bq;
    // Months: 15 January to 10 March count whole January to March.
    TReportSet set;
    set.SetBeginDate(date(2024, 1, 15));
    set.SetEndDate(date(2024, 3, 10));
    set.GroupDateSect = 0;
    set.ListChild = true;
    TBudgetActualList list;
    EXPECT_EQ(bq.GetSectionItems(budgetID, set, list), 1);
    // After the query the section table holds one row for each month from January to March.
    EXPECT_EQ(count(QStringLiteral("from TBSectIndex")), 3);
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE(m);
        // Integer division turns the month into its quarter: months 1 to 3 give 1, month 4 would
        // give 2.
        const auto *salary = find(list, 2024, (m - 1) / 3 + 1, m, Salary);
        ASSERT_NE(salary, nullptr);
        EXPECT_NEAR(salary->ActualAMT, actual(Salary, m, m), 1e-6);
        EXPECT_NEAR(salary->BudgetSum, 1000.0 * m, 1e-6);
        const auto *food = find(list, 2024, 1, m, Food);
        ASSERT_NE(food, nullptr);
        EXPECT_NEAR(food->ActualAMT, actual(Food, m, m), 1e-6); // with the child's lines
        EXPECT_NEAR(food->BudgetSum, -(100.0 + m), 1e-6);
        // With ListChild set, Lunch has a row of its own while its amount also stays in the Food
        // row, so adding up all rows would count it twice. Its name is indented by two spaces and
        // ends with the child mark.
        const auto *lunch = find(list, 2024, 1, m, Lunch);
        ASSERT_NE(lunch, nullptr);
        EXPECT_EQ(lunch->CName, QStringLiteral("  午餐测") + BudgetChildMark);
        EXPECT_NEAR(lunch->ActualAMT, actual(Lunch, m, m), 1e-6);
        // The nameless category has no budget row; the one after it keeps its actual amounts.
        EXPECT_EQ(find(list, 2024, 1, m, Nameless), nullptr);
        const auto *travel = find(list, 2024, 1, m, Travel);
        ASSERT_NE(travel, nullptr);
        EXPECT_NEAR(travel->ActualAMT, actual(Travel, m, m), 1e-6);
        EXPECT_EQ(travel->BudgetSum, 0);
    }
    // The end date is widened to the end of March and no further, so April has no row.
    EXPECT_EQ(find(list, 2024, 2, 4, Salary), nullptr);

    // Quarters: 15 February to 10 May give the first two quarters, January to June.
    set.SetBeginDate(date(2024, 2, 15));
    set.SetEndDate(date(2024, 5, 10));
    set.GroupDateSect = 1;
    set.ListChild = false;
    bq.GetSectionItems(budgetID, set, list);
    for (int q = 1; q <= 2; ++q) {
        SCOPED_TRACE(q);
        // The first month of the quarter, 1 or 4. The Food budget is then -(300 + 1 + 2 + 3) =
        // -306 for the first quarter and -(300 + 4 + 5 + 6) = -315 for the second.
        const int first = (q - 1) * 3 + 1;
        const auto *food = find(list, 2024, q, 0, Food);
        ASSERT_NE(food, nullptr);
        EXPECT_NEAR(food->ActualAMT, actual(Food, first, first + 2), 1e-6);
        EXPECT_NEAR(food->BudgetSum, -(300.0 + first + first + 1 + first + 2), 1e-6);
        const auto *travel = find(list, 2024, q, 0, Travel);
        ASSERT_NE(travel, nullptr);
        EXPECT_NEAR(travel->ActualAMT, actual(Travel, first, first + 2), 1e-6);
        EXPECT_EQ(find(list, 2024, q, 0, Lunch), nullptr); // top-level categories only
    }

    // The lines: parents net of their children, months as two digits.
    set.SetBeginDate(date(2024, 2, 1));
    set.SetEndDate(date(2024, 2, 29));
    set.GroupDateSect = 0;
    set.ListChild = true;
    QStringList text;
    EXPECT_EQ(bq.GetBudgetLines(budgetID, set, &text), 1);
    // The amount is Food without Lunch, -30.5 - 14 = -44.5. The 'g' format writes it without
    // trailing zeros, as the line does; two fixed decimals would give -44.50 and not match.
    EXPECT_TRUE(text.contains(QStringLiteral("2024年02月,0002,餐饮测,0000009002,%1,-102")
                                  .arg(QString::number(actual(Food, 2, 2, false), 'g', 15))))
        << text.join(QLatin1Char('\n')).toStdString();
    // Without a list to fill, the call returns 0 instead of the 1 it gave above.
    EXPECT_EQ(bq.GetBudgetLines(budgetID, set, nullptr), 0);
}

TEST_F(BudgetQueryTest, PeriodCountsEachMonthsBudgetAsOftenAsItOccurs)
{
    TBudgetQuery bq;
    TReportSet set;
    set.SetBeginDate(date(2023, 12, 20));
    set.SetEndDate(date(2024, 2, 3));
    TBudgetActualList list;
    // The period covers December, January and February as whole months: the December line of the
    // 5th counts although the range starts on the 20th.
    bq.GetPeriodItems(budgetID, set, list);
    const auto *salary = find(list, 0, 0, 0, Salary);
    ASSERT_NE(salary, nullptr);
    EXPECT_NEAR(salary->BudgetSum, 12000 + 1000 + 2000, 1e-6);
    // The helper gives 5013 + 5014 for January and February; 5012 is the December 2023 line it
    // leaves out.
    EXPECT_NEAR(salary->ActualAMT, actual(Salary, 1, 2) + 5012, 1e-6);
    // The list must be known to have a row before front() is used, which is undefined on an empty
    // list.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().CType, 2); // expenses first

    // The query for a single month also leaves the section fields at 0. Food in March is -45.5 of
    // its own plus -20 from Lunch, -65.5 in all.
    bq.GetMonthItems(budgetID, 2024, 3, list);
    const auto *food = find(list, 0, 0, 0, Food);
    ASSERT_NE(food, nullptr);
    EXPECT_NEAR(food->BudgetSum, -103, 1e-6);
    EXPECT_NEAR(food->ActualAMT, actual(Food, 3, 3), 1e-6);
}

} // namespace
} // namespace budget_query_test
