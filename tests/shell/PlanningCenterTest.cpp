// The planning center on a book made from the template: its forced quick functions, this month's
// budget against the actual amounts, and the goals' progress over the book's lines and prices.
#include "CenterBook.h"

#include "LsBmpButton.h"
#include "LsChart.h"
#include "PlanningCenter.h"
#include "PlanningEntries.h"

#include <QTreeWidget>

namespace planning_center_test {

using namespace centertest;
using remindtest::dayText;

namespace {

// The budget test inserts these as explicit category IDs, then uses the same numbers in its budget
// and its account lines, which is what ties the three together.
constexpr int Salary = 9001;
constexpr int Food = 9002;
constexpr int Moved = 9003;

class PlanningCenterTest : public CenterBook
{
protected:
    // Reads the four cells of one top-level row as displayed text. The row must exist, because
    // topLevelItem gives null past the end and the result is used at once.
    static QStringList row(QTreeWidget *Tree, int Row)
    {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << Tree->topLevelItem(Row)->text(c);
        return cells;
    }
    // Writes a goal straight into the book and links it to each account in Accts; {0} makes a goal
    // over all accounts. A page that is already open shows it only after RefreshData.
    int goal(const QString &Name, int Type, double Value, TDateTime Begin, TDateTime End, const QList<int> &Accts)
    {
        // The four-string arg fills %1 to %4 in one pass, leaving %5 for the type. Name lands
        // inside double quotes, so it must not contain one itself.
        exec(QStringLiteral("insert into TBGoalSetting (Name,BeginDate,EndDate,GoalValue,GoalType) values(\"%1\",#%2#,#%3#,%4,%5)")
                 .arg(Name, dayText(Begin), dayText(End), QString::number(Value, 'f', 4))
                 .arg(Type));
        // The new ID is taken as the largest in the table, so nothing may insert another goal
        // between the two statements.
        const int id = maxID(QStringLiteral("TBGoalSetting"));
        for (int acct : Accts)
            exec(QStringLiteral("insert into TBGoalAcctRelation (GoalID,AcctID) values(%1,%2)").arg(id).arg(acct));
        return id;
    }
    // Gives the first goal with that name, or null. The page's Goals list keeps ownership, so the
    // pointer must not be used once the page is destroyed.
    static const TGoalItem *find(TPlanningCenterFm *C, const QString &Name)
    {
        for (const auto &g : C->Goals)
            if (g->Name == Name)
                return g.get();
        return nullptr;
    }
};

TEST_F(PlanningCenterTest, QuickFunctionsAreForcedAndNoButtonAppears)
{
    // The setting has to be in place before the page is made, to show that a stored 0 does not
    // survive.
    ini()->WriteInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TPlanningCenterFm"), 0);
    auto c = makeCenter<TPlanningCenterFm>();
    EXPECT_TRUE(c->PnlDesc->findChildren<TLsBmpButton *>().isEmpty());
    EXPECT_EQ(c->GetTitle(), QStringLiteral("理财筹划"));
    EXPECT_FALSE(c->mpDesc->isHidden());
    EXPECT_TRUE(c->mpAccounts->isHidden());
    c.reset();
    // Read after the page is destroyed, so it sees what the page leaves behind. The default of -1
    // tells a missing key from a stored value.
    EXPECT_EQ(ini()->ReadInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TPlanningCenterFm"), -1), 6150);
    // Another value is forced the same way.
    ini()->WriteInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TPlanningCenterFm"), 7);
    c = makeCenter<TPlanningCenterFm>();
    EXPECT_TRUE(c->PnlDesc->findChildren<TLsBmpButton *>().isEmpty());
    c.reset();
    EXPECT_EQ(ini()->ReadInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TPlanningCenterFm"), -1), 6150);
}

// Functions 11 and 12 open the planning dialogs; every other index still reaches the hook that was
// there before, with the page that asked.
TEST_F(PlanningCenterTest, QuickFunctionsElevenAndTwelveAreTakenByThePlanningDialogs)
{
    // The hook is shared by the whole program, so it is saved here and put back at the end. The
    // replacement below captures locals by reference and must not outlive this test.
    const auto saved = QuickFuncHook();
    QList<int> reached;
    QWidget *pageSeen = nullptr;
    QuickFuncHook() = [&](int Index, QWidget *Page) {
        reached << Index;
        pageSeen = Page;
    };
    // Installing wraps whatever hook is set at that moment, so the recorder has to be assigned
    // first. Otherwise 8, 9 and 10 would never reach it.
    InstallPlanningQuickFuncs();
    auto c = makeCenter<TPlanningCenterFm>();
    for (int index : {8, 9, 10, 11, 12})
        QuickFuncHook()(index, c.get());
    EXPECT_EQ(reached, (QList<int>{8, 9, 10}));
    EXPECT_EQ(pageSeen, c.get());
    // Without an earlier hook the other indexes do nothing.
    QuickFuncHook() = nullptr;
    // Installs again over an empty hook. Index 8 then has nowhere to go and must simply return,
    // since calling an empty std::function throws.
    InstallPlanningQuickFuncs();
    QuickFuncHook()(8, c.get());
    QuickFuncHook()(12, c.get());
    QuickFuncHook() = saved;
}

// Category type 1 feeds the income row and type 2 the expense row. Type 3 feeds neither, so the
// 777 budgeted and the 300 booked under it must not show up in any figure.
TEST_F(PlanningCenterTest, TheBudgetTableSumsIncomeAndExpenseOfThisMonth)
{
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"工资\",1)").arg(Salary));
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"餐饮\",2)").arg(Food));
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"转存\",3)").arg(Moved));
    const int cash = addAccount(QStringLiteral("现金"), 1);
    // Budget amounts carry a sign like account lines do: income is positive, expense negative.
    const int budget = addBudget({{Salary, 5000}, {Food, -1000}, {Moved, 777}});
    TheBusiSetting->SetCurrBudgetID(budget);
    addLine(cash, 1, 5200.5, today(), Salary);
    addLine(cash, 1, -1100, today(), Food);
    addLine(cash, 1, 300, today(), Moved);
    // The rows above were written directly to the database, so the caches are reloaded before the
    // page computes its figures.
    reloadCaches();
    auto c = makeCenter<TPlanningCenterFm>();
    // Stops the test here if a row is absent, because row() would otherwise dereference null.
    ASSERT_EQ(c->BudgetTreeList->topLevelItemCount(), 2);
    // The columns are name, budget, actual and actual minus budget: 5200.50 - 5000 = 200.50 for
    // income, and -1100 - (-1000) = -100 for expense, where a negative difference means
    // overspending.
    EXPECT_EQ(row(c->BudgetTreeList, 0), (QStringList{QStringLiteral("收入"), QStringLiteral("5,000.00"), QStringLiteral("5,200.50"),
                                                      QStringLiteral("200.50")}));
    EXPECT_EQ(row(c->BudgetTreeList, 1), (QStringList{QStringLiteral("支出"), QStringLiteral("-1,000.00"), QStringLiteral("-1,100.00"),
                                                      QStringLiteral("-100.00")}));
    // The cell texts say nothing about colour, so the rendered pixels are searched for red.
    EXPECT_TRUE(hasRed(c->BudgetTreeList->grab().toImage()));
    EXPECT_TRUE(c->pnlBudget->Title().startsWith(QStringLiteral("本月收支预算(")));
    // The bars in currency units: budget then actual, income then expense.
    EXPECT_EQ(c->Chart1->SeriesNames(), (QStringList{QStringLiteral("预算收支"), QStringLiteral("实际收支")}));
    // The expected texts come from the chart's own FormatValue, so this checks values and order
    // only; the literal strings below pin the format.
    EXPECT_EQ(c->Chart1->MarkTexts(), (QStringList{c->Chart1->FormatValue(5000), c->Chart1->FormatValue(-1000),
                                                   c->Chart1->FormatValue(5200.5), c->Chart1->FormatValue(-1100)}));
    // The marks read as money: grouped, a negative in brackets.
    EXPECT_EQ(c->Chart1->MarkTexts().value(2), QStringLiteral("5,200.50"));
    EXPECT_EQ(c->Chart1->MarkTexts().value(3), QStringLiteral("(1,100.00)"));
}

// Of a loan instalment (principal 8,106.65, interest 500.00) the budget's actual side counts the
// interest only: the principal's category is neither income nor expense.
TEST_F(PlanningCenterTest, OfALoanInstalmentTheBudgetCountsTheInterest)
{
    const int cash = addAccount(QStringLiteral("现金"), 1);
    const int loan = addAccount(QStringLiteral("房贷"), 6);
    const int budget = addBudget({{53, -400}});
    TheBusiSetting->SetCurrBudgetID(budget);
    // Both sides of the principal use category 50. Counted by sign alone, they would put 8,106.65
    // into income and bring expense to -8,606.65 instead of -500.00.
    addLine(loan, 1, 8106.65, today(), 50);
    addLine(cash, 1, -8106.65, today(), 50);
    addLine(cash, 1, -500, today(), 53);
    reloadCaches();
    auto c = makeCenter<TPlanningCenterFm>();
    ASSERT_EQ(c->BudgetTreeList->topLevelItemCount(), 2);
    // mid(1) drops the name cell and leaves the three amounts.
    EXPECT_EQ(row(c->BudgetTreeList, 0).mid(1), (QStringList{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
    EXPECT_EQ(row(c->BudgetTreeList, 1), (QStringList{QStringLiteral("支出"), QStringLiteral("-400.00"), QStringLiteral("-500.00"),
                                                      QStringLiteral("-100.00")}));
}

// With budget ID 0 both rows are still present, filled with zeros, and the title is the plain one
// instead of the form with a bracket.
TEST_F(PlanningCenterTest, WithoutACurrentBudgetTheTitleStaysAndTheFiguresAreZero)
{
    TheBusiSetting->SetCurrBudgetID(0);
    auto c = makeCenter<TPlanningCenterFm>();
    EXPECT_EQ(c->pnlBudget->Title(), QStringLiteral("本月日常收支预算"));
    EXPECT_EQ(row(c->BudgetTreeList, 0), (QStringList{QStringLiteral("收入"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                                                      QStringLiteral("0.00")}));
    EXPECT_EQ(row(c->BudgetTreeList, 1).mid(1), (QStringList{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
}

TEST_F(PlanningCenterTest, HidingBothBudgetPartsHidesTheSectionAndShowingItBringsBothBack)
{
    auto c = makeCenter<TPlanningCenterFm>();
    // Part 0 is the grid and part 1 the chart. With the grid gone the section shrinks to the
    // height of the chart.
    c->ToggleBudgetPart(0);
    EXPECT_FALSE(c->pnlBudget->isHidden());
    EXPECT_TRUE(c->pnlBudgetGrid->isHidden());
    const int chartOnly = c->pnlBudget->ClientHeight();
    EXPECT_EQ(chartOnly, c->Chart1->height());
    c->ToggleBudgetPart(1);
    EXPECT_TRUE(c->pnlBudget->isHidden());
    // A hidden section takes up no space: the goals move up to 8 pixels below the reminders.
    EXPECT_EQ(c->PnlGoal->y(), c->pnlReminds->y() + c->pnlReminds->height() + 8);
    // The section was hidden by losing both its parts, so showing it must restore them too, or it
    // would come back empty.
    c->ToggleSection(3);
    EXPECT_FALSE(c->pnlBudget->isHidden());
    EXPECT_FALSE(c->pnlBudgetGrid->isHidden());
    EXPECT_FALSE(c->Chart1->isHidden());
    EXPECT_EQ(c->PnlGoal->y(), c->pnlBudget->y() + c->pnlBudget->height() + 8);
}

struct ProgressCase
{
    double Today, Begin, End;
    int Expected;
};

TEST_F(PlanningCenterTest, TimeProgressIsBoundedAndRoundsHalvesToEven)
{
    // Progress is the elapsed share of the period in percent, held between 0 and 100. The 12.5 and
    // 37.5 cases together rule out rounding halves up, which gives 13, and cutting off, which
    // gives 37.
    const ProgressCase cases[] = {
        {100, 100, 200, 0},   {150, 100, 200, 50},  {112.5, 100, 200, 12}, // 12.5 -> 12
        {137.5, 100, 200, 38},                                            // 37.5 -> 38
        {90, 100, 200, 0},    {250, 100, 200, 100}, {200, 100, 200, 100},
        // An empty or reversed period: done from its end on, not begun before.
        {100, 100, 100, 100}, {99, 100, 100, 0},    {150, 200, 100, 100}, {50, 200, 100, 0}};
    for (const ProgressCase &c : cases)
        EXPECT_EQ(TPlanningCenterFm::TimeProgressOf(c.Today, c.Begin, c.End), c.Expected) << c.Today << " " << c.Begin << " " << c.End;
}

TEST_F(PlanningCenterTest, ValueProgressIsBoundedWhateverTheGoalValue)
{
    struct Case
    {
        double Actual, Goal;
        int Expected;
    };
    // 300 of 200 is 150 percent and is cut to 100; -50 of 200 is raised to 0. A goal of 0 must
    // give 0 even for an actual of 5, where a plain division would yield infinity and end up at
    // 100.
    const Case cases[] = {{50, 200, 25}, {200, 200, 100}, {300, 200, 100}, {-50, 200, 0},  {1, 8, 12}, // 12.5 -> 12
                          {3, 8, 38},    {-5, 0, 0},      {5, 0, 0},       {5, -10, 0},    {0, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TPlanningCenterFm::ValueProgressOf(c.Actual, c.Goal), c.Expected) << c.Actual << " / " << c.Goal;
}

TEST_F(PlanningCenterTest, GoalsCountTheirRowsAtTodaysPrices)
{
    const TDateTime t = today();
    const int cash = addAccount(QStringLiteral("现金"), 1);
    const int stock = addAccount(QStringLiteral("证券"), 8);
    const int funds = addAccount(QStringLiteral("基金"), 10);
    const int bonds = addAccount(QStringLiteral("国债"), 9);
    const int hidden = addAccount(QStringLiteral("隐藏"), 1);
    const int insured = addAccount(QStringLiteral("保险"), 13);
    const int owed = addAccount(QStringLiteral("欠款"), 1);
    exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=%1").arg(hidden));
    exec(QStringLiteral("insert into TBInsure (AcctID,AsSave) values(%1,0)").arg(insured));
    // The share and the bond are both of kind 3. They differ in the account that holds them, and
    // that is what keeps the bond out of the goal over all stocks and funds.
    const int share = addInvestment(3, QStringLiteral("甲股份"));
    const int fund = addInvestment(4, QStringLiteral("乙基金"));
    const int bond = addInvestment(3, QStringLiteral("丙国债"));
    addPrice(share, 10);
    addPrice(fund, 2);
    addPrice(bond, 4);
    // Investment 1 marks a money row, whose number is an amount. On the other investments the
    // number is a quantity, which the goals multiply by the price.
    addLine(cash, 1, 1000, t - 10);
    addLine(cash, 1, 500, t + 5); // after today: never counts
    addLine(stock, 1, 300, t - 3);
    addLine(stock, share, 100, t - 3);
    addLine(funds, fund, 200, t - 2);
    addLine(bonds, bond, 50, t - 1);
    addLine(hidden, 1, 90, t - 1);
    addLine(insured, 1, 700, t - 1); // an insurance that is no saving
    addLine(owed, 1, -250, t - 6);
    reloadCaches();
    // Type 0 sums money rows, type 1 the rows of the linked accounts, type 2 the market value of
    // holdings. Here 1050 of 2625 is 40 percent, and today lies halfway through the period.
    goal(QStringLiteral("储蓄"), 0, 2625, t - 10, t + 10, {0});
    // A value of 1400 against 1000 would be 140 percent and is capped at 100; the period ended
    // yesterday, so its time is 100 as well.
    goal(QStringLiteral("证券市值"), 2, 1000, t - 30, t - 1, {0});
    goal(QStringLiteral("国债市值"), 2, 400, t + 5, t + 20, {bonds});
    // 1000 of 4000 is 25 percent. Had the line dated five days ahead counted, 1500 would give
    // 37.5, shown as 38.
    goal(QStringLiteral("现金"), 1, 4000, t - 10, t + 10, {cash});
    goal(QStringLiteral("隐藏账户"), 1, 100, t - 10, t + 10, {hidden});
    goal(QStringLiteral("空目标"), 0, 0, t - 5, t - 5, {owed});
    auto c = makeCenter<TPlanningCenterFm>();

    struct Expect
    {
        const char *Name;
        double Actual;
        int Value, Time;
    };
    const Expect expected[] = {
        {"储蓄", 1050, 40, 50},        // money rows of every shown account but the insurance: 1000 + 300 - 250
        {"证券市值", 1400, 100, 100},  // 100 x 10 + 200 x 2; the bond account's holding is no stock or fund
        {"国债市值", 200, 50, 0},      // its own account's holdings, whatever the kind; not begun
        {"现金", 1000, 25, 50},        // every row of its account up to today
        {"空目标", -250, 0, 100},       // GoalValue 0 and an empty period
        {"隐藏账户", 0, 0, 50},        // the relation query keeps shown accounts only
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.Name);
        const TGoalItem *g = find(c.get(), QString::fromUtf8(e.Name));
        // Must be an ASSERT, since the checks after it dereference the goal.
        ASSERT_NE(g, nullptr);
        EXPECT_DOUBLE_EQ(g->Actual, e.Actual);
        EXPECT_EQ(g->ValueProgress, e.Value);
        EXPECT_EQ(g->TimeProgress, e.Time);
    }
    // Goals linked to accounts come first, then those over all accounts.
    ASSERT_EQ(c->Goals.size(), 6u);
    // Two goals cover all accounts, one of type 0 and one of type 2, and the latter closes the
    // list.
    EXPECT_EQ(c->Goals.back()->GoalType, 2);
    // Each goal takes 70 pixels, so six take 420, plus the bottom panel and a margin of 8.
    EXPECT_EQ(c->PnlGoal->ClientHeight(), 70 * 6 + c->PnlGoalBottom->height() + 8);
}

// The percentages of the goal bars read: white on the filled part, dark beside it, never the light
// blue that vanished on the bar's colour; and the bar is as high as its text.
TEST_F(PlanningCenterTest, GoalBarPercentagesAreReadable)
{
    const TDateTime t = today();
    const int cash = addAccount(QStringLiteral("现金"), 1);
    addLine(cash, 1, 1800, t - 10);
    reloadCaches();
    // 1800 of 2000 fills 90 percent of the value bar, while the time bar stands at 50.
    goal(QStringLiteral("储蓄"), 1, 2000, t - 10, t + 10, {cash});
    auto c = makeCenter<TPlanningCenterFm>();
    ASSERT_EQ(c->Goals.size(), 1u);
    c->PnlGoalChart->resize(600, 100);
    // A fixed pixel format lets the colours be compared exactly below.
    const QImage chart = c->PnlGoalChart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int lightBlue = 0, white = 0, teal = 0;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) {
            const QColor p = chart.pixelColor(x, y);
            if (p.red() < 60 && p.green() > 150 && p.blue() > 200)
                ++lightBlue;
            if (p == QColor(0x00, 0x72, 0x69))
                ++teal;
        }
    // Light text pixels stand inside the teal bar: between the first and the last teal pixel of a row.
    for (int y = 0; y < chart.height(); ++y) {
        // Text inside the bar interrupts the teal, so the span runs from the first teal pixel of
        // the row to the last. A row without teal keeps first at -1 and is skipped.
        int first = -1, last = -1;
        for (int x = 0; x < chart.width(); ++x)
            if (chart.pixelColor(x, y) == QColor(0x00, 0x72, 0x69)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // Teal itself has a lightness of 57, half of 0x72, so only light text pixels pass the
        // threshold of 200.
        for (int x = first + 1; first >= 0 && x < last; ++x)
            if (chart.pixelColor(x, y).lightness() > 200)
                ++white;
    }
    // Without this check, an image with no bars at all would also satisfy the one for light blue.
    EXPECT_GT(teal, 0);
    EXPECT_EQ(lightBlue, 0);
    EXPECT_GT(white, 0);
}

// An empty list still reserves 50 pixels. The first goal replaces that space instead of adding to
// it: the height becomes 70, not 120, before the bottom panel and margin.
TEST_F(PlanningCenterTest, WithoutGoalsTheSectionKeepsFiftyPixels)
{
    auto c = makeCenter<TPlanningCenterFm>();
    EXPECT_TRUE(c->Goals.empty());
    EXPECT_EQ(c->PnlGoal->ClientHeight(), 50 + c->PnlGoalBottom->height() + 8);
    goal(QStringLiteral("储蓄"), 0, 100, today() - 1, today() + 1, {0});
    // The goal was added behind the open page's back, and RefreshData alone must pick it up,
    // without reloading the caches.
    c->RefreshData();
    EXPECT_EQ(c->Goals.size(), 1u);
    EXPECT_EQ(c->PnlGoal->ClientHeight(), 70 + c->PnlGoalBottom->height() + 8);
}

} // namespace
} // namespace planning_center_test
