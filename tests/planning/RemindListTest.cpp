// The reminder panel of the centers and the recent reminders page: their rows by kind, what each
// row offers, and how the panel sizes itself.
#include "PlanningFixture.h"
#include "../common/PlainTextCheck.h"

#include "RecentReminds.h"
#include "RemindListFmUnt.h"
#include "RemindRows.h"

#include "HeaderPanel.h"

#include "BusiSetting.h"

#include <QAction>
#include <QCheckBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace remind_list_test {

using namespace plantest;

namespace {

// Puts people, budgets, spending and plans into the book, loads the reminder panel or the recent
// reminders page with RefreshData, and reads the tree rows back by kind, id and column text.
// Budgets go in as plain SQL and spending through TIncExp, so both must be stored before the load
// that is to show them. Commands are then triggered on the row made current, and the tests look at
// the list, the enabled actions or the shared BookReminder for the effect. A known dollar rate is
// held from the end of SetUp to the start of TearDown.
constexpr int ClothesTop = 128;

class RemindListTest : public PlanningTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function, so it is asked for
        // here before anything more is built.
        PlanningTest::SetUp();
        if (HasFatalFailure())
            return;
        m_rate = std::make_unique<TKnownDollarRate>();
    }
    void TearDown() override
    {
        // The rate goes first, in reverse order of SetUp, while the fixture still stands; after an
        // early return from SetUp the pointer is null and the reset does nothing.
        m_rate.reset();
        PlanningTest::TearDown();
    }
    static QList<int> kinds(QTreeWidget *List)
    {
        // Kinds are kept in row order, so one comparison with an expected list checks the number
        // of rows, their kinds and their sequence.
        QList<int> out;
        for (int i = 0; i < List->topLevelItemCount(); ++i)
            out << remindrows::KindOf(List->topLevelItem(i));
        return out;
    }
    // Gives the first top-level row of the kind, or nullptr when there is none, so callers assert
    // on it before reading its texts.
    static QTreeWidgetItem *rowOf(QTreeWidget *List, int Kind)
    {
        for (int i = 0; i < List->topLevelItemCount(); ++i)
            if (remindrows::KindOf(List->topLevelItem(i)) == Kind)
                return List->topLevelItem(i);
        return nullptr;
    }
    // A budget of this year with a monthly expense budget per category (negative amounts), made the
    // book's current budget, with budget reminders on.
    void budget(const QList<QPair<int, double>> &Lines)
    {
        // The budget spans the whole current year, so today falls inside it whenever the test
        // runs.
        const int year = QDate::currentDate().year();
        exec(QStringLiteral("insert into TBBudget (Name,Description,CurrTypeID,BeginDate,EndDate,BudgetWay) values(\"家用\",\"\",1,#%1-01-01#,#%1-12-31#,1)")
                 .arg(year));
        // The new table's ID is read back as the highest one, which must happen before another
        // budget is inserted.
        const int id = value(QStringLiteral("select max(ID) as M from TBBudget"), QStringLiteral("M")).toInt();
        for (const auto &[category, amount] : Lines) {
            QStringList sums;
            // The same amount fills all twelve months: -100 becomes "-100.00" twelve times for
            // Sum1 to Sum12, so the result does not depend on the month of the run.
            for (int m = 1; m <= 12; ++m)
                sums << QString::number(amount, 'f', 2);
            exec(QStringLiteral("insert into TBBudgetItem (BudgetID,categoryID,Sum1,Sum2,Sum3,Sum4,Sum5,Sum6,Sum7,Sum8,Sum9,Sum10,Sum11,Sum12) values(%1,%2,%3)")
                     .arg(id)
                     .arg(category)
                     .arg(sums.join(QLatin1Char(','))));
        }
        TBusiSetting setting;
        setting.SetCurrBudgetID(id);
        BookReminder->SetKindOn(5, true);
    }
    // Amount is positive although the budget lines are negative. A failed save ends only this
    // helper, not the test that called it.
    void spend(int Category, double Amount)
    {
        TIncExp t;
        t.SetCategory(Category);
        t.SetAcctID(CashAcct);
        t.SetSum(Currency::fromDouble(Amount));
        t.SetTransDate(today());
        ASSERT_TRUE(t.Save());
    }

private:
    std::unique_ptr<TKnownDollarRate> m_rate;
};

TEST_F(RemindListTest, ABirthdayRowOffersOnlyTheSettings)
{
    const QDate next = QDate::currentDate().addDays(1);
    // The birthday is tomorrow's month and day in 1990. As 1990 has no 29 February, that day is
    // lowered to 28; an invalid QDate would give an empty string and break the SQL.
    exec(QStringLiteral("insert into TBPerson (Name,[Type],Birth) values (\"小明\",0,#%1#)").arg(QDate(1990, next.month(), next.day() > 28 && next.month() == 2 ? 28 : next.day()).toString(QStringLiteral("yyyy-MM-dd"))));
    TRemindListFm panel;
    panel.RefreshData();
    QTreeWidgetItem *row = rowOf(panel.RemindTreeList, 10);
    ASSERT_NE(row, nullptr) << kinds(panel.RemindTreeList).size();
    EXPECT_TRUE(row->text(remindrows::colBeginDate).isEmpty());
    EXPECT_TRUE(row->text(remindrows::colAmount).isEmpty());
    EXPECT_EQ(row->text(remindrows::colTypeName), QStringLiteral("生日提醒"));
    panel.RemindTreeList->setCurrentItem(row);
    // The actions follow the current row, and no menu is opened here, so their state is brought up
    // to date by hand.
    panel.UpdateMenu();
    EXPECT_FALSE(panel.NNRemind->isEnabled());
    EXPECT_FALSE(panel.NExecute->isEnabled());
    EXPECT_FALSE(panel.NJump->isEnabled());
    EXPECT_FALSE(panel.NDetail->isEnabled());
    EXPECT_TRUE(panel.NRemindSetting->isEnabled());
}

TEST_F(RemindListTest, ABudgetLineWithinItsToleranceShowsNoRow)
{
    // Budgets are kept for top categories; an expense of a child counts for its parent.
    budget({{MealsTop, -100}, {ClothesTop, -100}});
    spend(Meals, 95); // 5 % below the budget: within the tolerance of 10 %
    TRemindListFm panel;
    panel.RefreshData();
    // Meals stand at 95 of 100 and give no row, while nothing was spent on clothes, so their line
    // gives the single row of kind 14.
    EXPECT_EQ(kinds(panel.RemindTreeList), (QList<int>{14})) << panel.RemindTreeList->topLevelItemCount();
    ASSERT_NE(rowOf(panel.RemindTreeList, 14), nullptr);
    // The category's name comes from the book, so the check does not depend on how the category is
    // called.
    const QString clothes = value(QStringLiteral("select CName from TBCategory where ID=%1").arg(ClothesTop), QStringLiteral("CName"));
    EXPECT_TRUE(rowOf(panel.RemindTreeList, 14)->text(remindrows::colDesc).contains(clothes));
}

TEST_F(RemindListTest, StoppingOneBudgetReminderStopsThemAll)
{
    budget({{MealsTop, -100}, {ClothesTop, -100}});
    TRecentRemindsFm page;
    page.RefreshData();
    // With nothing spent both lines are outside the tolerance, hence two rows of kind 14.
    ASSERT_EQ(kinds(page.RemindTreeList), (QList<int>{14, 14}));
    page.RemindTreeList->setCurrentItem(page.RemindTreeList->topLevelItem(0));
    ASSERT_TRUE(page.actDelRemind->isEnabled());
    // Only the first row is current, but both hang on switch 5. The page drops them by itself, as
    // no RefreshData follows.
    page.actDelRemind->trigger();
    EXPECT_FALSE(BookReminder->IsKindOn(5));
    EXPECT_EQ(page.RemindTreeList->topLevelItemCount(), 0);
}

TEST_F(RemindListTest, SkippingADuePlanMovesItOutOfTheList)
{
    const int monthly = addPlan(QStringLiteral("交房租"), 2, TSchedule::CycMonth, 1, today(), 12);
    const int daily = addPlan(QStringLiteral("记账"), 2, TSchedule::CycDay, 1, today(), 12);
    TRemindListFm panel;
    panel.RefreshData();
    ASSERT_EQ(kinds(panel.RemindTreeList), (QList<int>{8, 8}));
    // A skip changes the rows, so each plan is looked up again by its ID instead of keeping row
    // pointers from the first load.
    for (int id : {monthly, daily}) {
        for (int i = 0; i < panel.RemindTreeList->topLevelItemCount(); ++i)
            if (remindrows::IDOf(panel.RemindTreeList->topLevelItem(i)) == id)
                panel.RemindTreeList->setCurrentItem(panel.RemindTreeList->topLevelItem(i));
        panel.UpdateMenu();
        ASSERT_TRUE(panel.NJump->isEnabled());
        EXPECT_TRUE(panel.NDetail->isEnabled());
        panel.NJump->trigger();
    }
    // The daily plan is due again tomorrow, within its three days; the monthly one is not; both
    // were counted today.
    QStringList texts;
    // Kind and description are joined, so kind 8 with 记账 reads "8记账" and one comparison covers
    // kind, name and order.
    for (int i = 0; i < panel.RemindTreeList->topLevelItemCount(); ++i)
        texts << QString::number(remindrows::KindOf(panel.RemindTreeList->topLevelItem(i))) + panel.RemindTreeList->topLevelItem(i)->text(remindrows::colDesc);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("8记账"), QStringLiteral("11交房租"), QStringLiteral("11记账")}));
}

TEST_F(RemindListTest, APlansNameShowsAsTypedInItsTip)
{
    TSchedule plan;
    // Qt shows a tip that looks like HTML as rich text, so unescaped tags would vanish from it and
    // turn the name bold.
    plan.Describe = QStringLiteral("<b>交房租</b>");
    plan.BeginDate = today();
    plan.SetCyc(TSchedule::CycMonth);
    plan.Frequency = 1;
    plan.RepeatTimes = 12;
    plan.AheadDays = 3;
    ASSERT_TRUE(plan.Save());
    TRemindListFm panel;
    panel.RefreshData();
    ASSERT_EQ(panel.RemindTreeList->topLevelItemCount(), 1);
    QTreeWidgetItem *row = panel.RemindTreeList->topLevelItem(0);
    EXPECT_EQ(row->text(remindrows::colDesc), plan.Describe);
    // The tip may hold the name in escaped form, so it goes through the helper, while the cell's
    // plain text can be compared directly.
    EXPECT_TRUE(plaintext::TipShowsAsTyped(row->toolTip(remindrows::colDesc), plan.Describe));
}

TEST_F(RemindListTest, APlanOfAnAccountOffersNoDetails)
{
    // The last argument ties the plan to the cash account, whose name then fills the object
    // column. With 3 as second argument the row is of kind 6, where the plans made with 2 above
    // gave kind 8.
    addPlan(QStringLiteral("还贷"), 3, TSchedule::CycMonth, 1, today(), 12, 0, false, CashAcct);
    TRecentRemindsFm page;
    page.RefreshData();
    ASSERT_EQ(page.RemindTreeList->topLevelItemCount(), 1);
    page.RemindTreeList->setCurrentItem(page.RemindTreeList->topLevelItem(0));
    EXPECT_EQ(remindrows::KindOf(page.RemindTreeList->topLevelItem(0)), 6);
    EXPECT_EQ(page.RemindTreeList->topLevelItem(0)->text(remindrows::colObjName), QStringLiteral("现金"));
    EXPECT_TRUE(page.actExecute->isEnabled());
    EXPECT_TRUE(page.actJump->isEnabled());
    EXPECT_FALSE(page.actDetail->isEnabled());
    page.resize(900, 400);
    page.show();
    pump();
    shot(&page, QStringLiteral("RecentReminds"));
    page.hide();
    // Stopping is offered on the budget rows but not on this plan's row.
    EXPECT_FALSE(page.actDelRemind->isEnabled());
}

TEST_F(RemindListTest, WithoutRemindersThePanelFoldsToItsHeader)
{
    TRemindListFm panel;
    panel.resize(500, 300);
    panel.RefreshData();
    EXPECT_EQ(panel.RemindTreeList->topLevelItemCount(), 0);
    // The panel has not been shown yet, so isVisible would be false for every child; isHidden
    // tells which ones were hidden on purpose.
    EXPECT_TRUE(panel.RemindTreeList->isHidden());
    EXPECT_TRUE(panel.RzPanelHeader2->isHidden());
    const int empty = panel.SectionHeight();
    shot(&panel, QStringLiteral("RemindListEmpty"));
    addPlan(QStringLiteral("交房租"), 2, TSchedule::CycMonth, 1, today(), 12);
    addPlan(QStringLiteral("交水费"), 2, TSchedule::CycMonth, 1, today(), 12);
    int resized = 0;
    // The callback is set after the empty load, so it counts the second load alone: two new rows
    // must cause one resize, not one each.
    panel.OnSectionResize = [&resized] { ++resized; };
    panel.RefreshData();
    EXPECT_FALSE(panel.RemindTreeList->isHidden());
    EXPECT_GT(panel.SectionHeight(), empty);
    EXPECT_EQ(resized, 1);
    // Both rows have to fit into the tree's height at once.
    EXPECT_GE(panel.RemindTreeList->height(), 2 * panel.RemindTreeList->sizeHintForRow(0));
    shot(&panel, QStringLiteral("RemindList"));
}

TEST_F(RemindListTest, NoRemindersTodayIsKept)
{
    TRecentRemindsFm page;
    page.RefreshData();
    EXPECT_FALSE(page.ckbNoRemindToday->isChecked());
    page.ckbNoRemindToday->click();
    EXPECT_TRUE(BookReminder->IsNoRemindToday());
    // A second page has a check box of its own, so finding it checked shows that the choice was
    // read back from the stored state.
    TRecentRemindsFm again;
    again.RefreshData();
    EXPECT_TRUE(again.ckbNoRemindToday->isChecked());
    again.ckbNoRemindToday->click();
    EXPECT_FALSE(BookReminder->IsNoRemindToday());
}

} // namespace
} // namespace remind_list_test
