// Budget against actual by year and by quarter, the texts of the section lines and of the
// whole-period lines, and a budget kept in another currency than the lines.
#include "BudgetQuery.h"

#include "Budget.h"
#include "ModelBook.h"
#include "PriceMemory.h"

#include <gtest/gtest.h>

namespace budget_query_section_test {

namespace {

using modeltest::ModelBook;

constexpr int Rent = 9101; // expense, budgeted 100 a month (in the budget's currency)

TDateTime date(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

// Each test starts from a fresh book with a yuan cash account 1, a dollar account 2, the category
// Rent and the object 700, and with its own price table behind the global PriceMemory pointer.
class BudgetSections : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before anything is inserted.
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (1, \"现金\", 1, 1, 0, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (2, \"美元\", 1, 2, 0, 0)"));
        exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType) values (%1, 0, \"房租测\", 2)").arg(Rent));
        exec(QStringLiteral("insert into TBStdTransObject (TransObjID, ObjectTypeID, ObjName) values (700, 3, \"股票测\")"));
        savedPrices = PriceMemory;
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
    }
    void TearDown() override
    {
        // The global pointer is put back before the object it points to is destroyed, so it never
        // dangles.
        PriceMemory = savedPrices;
        prices.reset();
        ModelBook::TearDown();
    }
    // Saves a budget of -100 for Rent in each of the twelve months and returns its ID, which is
    // read only after the save. A failed save is reported with EXPECT because ASSERT macros work
    // only in functions returning void.
    int storeBudget(int Currency)
    {
        TBudget b;
        b.Clear();
        b.Name = QStringLiteral("复核预算");
        b.CurrTypeID = Currency;
        TBudgetItem rent;
        rent.Clear();
        rent.categoryID = Rent;
        // The int parameter Currency does not hide the type here: a name before :: is looked up
        // among types and namespaces only.
        for (int m = 1; m <= 12; ++m)
            rent.Sum(m) = Currency::fromUnits(-100);
        EXPECT_TRUE(b.SaveWithItems({&rent}));
        return b.ID;
    }
    // Stores one line on Rent. The last arg call fills %4 and %5 together, with the amount in
    // plain two-decimal form.
    void add(int Acct, int Object, double Amount, const QDate &Day)
    {
        exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                            "values (1, %1, %2, %3, %4, #%5#)")
                 .arg(Acct)
                 .arg(Rent)
                 .arg(Object)
                 .arg(QString::number(Amount, 'f', 2), Day.toString(QStringLiteral("yyyy-MM-dd"))));
    }

    TPriceMemory *savedPrices = nullptr;
    std::unique_ptr<TPriceMemory> prices;
};

TEST_F(BudgetSections, YearsAndQuartersCountTheirOwnLinesAndBudget)
{
    const int budget = storeBudget(1);
    add(1, 1, -10, QDate(2023, 11, 30)); // before the first month: not counted
    add(1, 1, -20, QDate(2023, 12, 1));
    add(1, 1, -40, QDate(2024, 3, 31));
    add(1, 1, -80, QDate(2024, 4, 1));
    add(1, 1, -160, QDate(2024, 12, 31));
    TBudgetQuery bq;
    TReportSet set;
    set.SetBeginDate(date(2023, 12, 20));
    set.SetEndDate(date(2024, 2, 3));
    // Grouped by year, the range still counts whole months at its start and the whole last year:
    // the line of 1 December is in although the range begins on the 20th, and 2024 sums to -40 -
    // 80 - 160 = -280 although it ends on 3 February. Both years show the full budget, 12 * -100 =
    // -1200.
    set.GroupDateSect = 2;
    QStringList lines;
    EXPECT_EQ(bq.GetBudgetLines(budget, set, &lines), 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2023年,0002,房租测,0000009101,-20,-1200"),
                                  QStringLiteral("2024年,0002,房租测,0000009101,-280,-1200")}));

    set.SetBeginDate(date(2024, 2, 15));
    set.SetEndDate(date(2024, 5, 10));
    // The lines of 31 March and 1 April lie on either side of the quarter boundary, so a shift by
    // one day would move -40 or -80 into the wrong quarter. Each quarter's budget is 3 * -100 =
    // -300.
    set.GroupDateSect = 1;
    EXPECT_EQ(bq.GetBudgetLines(budget, set, &lines), 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2024年第1季度,0002,房租测,0000009101,-40,-300"),
                                  QStringLiteral("2024年第2季度,0002,房租测,0000009101,-80,-300")}));

    set.SetBeginDate(date(2024, 3, 1));
    set.SetEndDate(date(2024, 4, 30));
    // The whole period gives a single line with zero for year and month: -40 - 80 = -120 spent.
    // The budget of two months appears as 200, without the minus sign that the section lines keep.
    set.GroupDateSect = 0;
    EXPECT_EQ(bq.GetBudgetDetailLines(budget, set, &lines), 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("0年00月,0002,房租测0000009101,房租测,-120,200")}));
}

TEST_F(BudgetSections, ABudgetInDollarsConvertsEveryCurrencyAndLeavesHoldingsOut)
{
    const int budget = storeBudget(2); // US dollars, 7.1 yuan each in the template book
    add(1, 1, -71, QDate(2024, 6, 3));  // 10 dollars
    add(2, 2, -5, QDate(2024, 6, 4));   // 5 dollars
    add(1, 700, -1000, QDate(2024, 6, 5)); // shares: no money spent
    TBudgetQuery bq;
    TBudgetActualList list;
    // The yuan line converts to -71 / 7.1 = -10 and the dollar line adds -5, giving -15. Counting
    // the line on object 700 would add about -140.85 more.
    EXPECT_EQ(bq.GetMonthItems(budget, 2024, 6, list), 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list.front().ActualAMT, -15, 1e-9);
    EXPECT_NEAR(list.front().BudgetSum, -100, 1e-9);

    TReportSet set;
    set.SetBeginDate(date(2024, 6, 1));
    set.SetEndDate(date(2024, 6, 30));
    set.GroupDateSect = 0;
    // The same month through the section query must give the same sums, now with month 6 and
    // quarter 2 filled in. The list still holds one row, so the call replaces the earlier content
    // instead of appending to it.
    EXPECT_EQ(bq.GetSectionItems(budget, set, list), 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list.front().ActualAMT, -15, 1e-9);
    EXPECT_EQ(list.front().SectM, 6);
    EXPECT_EQ(list.front().SectQ, 2);
}

} // namespace
} // namespace budget_query_section_test
