// The reminder engine in the book the program opens: plans that fall due reach the engine's list,
// household members without a birthday are never reminded, and the budget lines of a budget kept
// in another currency are compared and worded in that currency.
#include "RemindBook.h"

#include "Schedule.h"

namespace reminder_due_test {

using namespace remindtest;

namespace {

class RemindDue : public RemindBook
{
protected:
    // A reminder plan (no transaction) of its own, monthly from Begin.
    int storePlan(const QString &Name, TDateTime Begin, int AheadDays, int AcctID = 0)
    {
        TSchedule plan;
        plan.Describe = Name;
        plan.SetCyc(TSchedule::CycMonth);
        plan.Frequency = 1;
        plan.RepeatTimes = 12;
        plan.BeginDate = Begin;
        plan.AheadDays = AheadDays;
        plan.AcctId = AcctID;
        EXPECT_TRUE(plan.Save());
        return plan.ID;
    }
    static QStringList names(const TOwnedItemList &List)
    {
        QStringList n;
        for (const TOwnedItem &item : List) {
            const auto *plan = dynamic_cast<const TSchedule *>(item.Object.get());
            n << (plan ? plan->Describe : QStringLiteral("?"));
        }
        n.sort();
        return n;
    }
};

TEST_F(RemindDue, DuePlansOfTheOpenBookReachTheList)
{
    const TDateTime today = jetdate::today();
    storePlan(QStringLiteral("今天"), today, 0);
    storePlan(QStringLiteral("过期"), today - 20, 0);          // overdue: still listed
    storePlan(QStringLiteral("五天后提前五天"), today + 5, 5);  // within its notice
    storePlan(QStringLiteral("六天后提前五天"), today + 6, 5);  // not yet
    const int done = storePlan(QStringLiteral("已结束"), today - 3, 0);
    exec(QStringLiteral("update TBSchedule set EndFlag=true where ID=%1").arg(done));
    // An account plan counts too; a loan plan's next date lies one period after its first date.
    exec(QStringLiteral("insert into TBStdAcct (Name,AcctType,cacct,CurrType,HideFlag,Finished,WriteOff) "
                        "values(\"房贷\",6,0,1,0,0,0)"));
    const int loan = maxID(QStringLiteral("TBStdAcct"));
    storePlan(QStringLiteral("借款计划下月"), today, 0, loan);
    storePlan(QStringLiteral("借款计划上月"), jetdate::fromDate(jetdate::toDate(today).addMonths(-1)), 0, loan);

    TReminder r;
    r.SetForceRefresh(true);
    EXPECT_EQ(names(r.GetDuePlans()), (QStringList{QStringLiteral("五天后提前五天"), QStringLiteral("今天"),
                                                   QStringLiteral("借款计划上月"), QStringLiteral("过期")}));
    for (const TOwnedItem &item : r.DuePlans)
        EXPECT_EQ(item.Text, QStringLiteral("2"));
}

TEST_F(RemindDue, AMemberWithoutABirthdayIsNeverReminded)
{
    // A member saved without a birthday keeps the empty date (day 0, 1899-12-30).
    exec(QStringLiteral("insert into TBPerson (Name,Type,Birth) values('无生日',0,#1899-12-30#)"));
    exec(QStringLiteral("insert into TBPerson (Name,Type,Birth) values('有生日',0,#1990-12-30#)"));
    TReminder r;
    r.SetForceRefresh(true);
    for (TDateTime today : {day(2026, 12, 27), day(2026, 12, 30)}) {
        r.FixedToday = today;
        const TRemindList list = ofKind(r.GetReminds(), 10);
        ASSERT_EQ(list.size(), 1u) << qPrintable(texts(list).join(u'|'));
        EXPECT_EQ(list.front().ObjName, QStringLiteral("有生日"));
    }
}

TEST_F(RemindDue, BudgetInAnotherCurrencyComparesInThatCurrency)
{
    constexpr int Food = 9002;
    exec(QStringLiteral("insert into TBCategory (ID,ID1,CName,CType) values(%1,0,\"餐饮\",2)").arg(Food));
    const int cash = addAccount(QStringLiteral("现金"), 1);
    const int dollars = addAccount(QStringLiteral("美元户"), 1, 2);
    const int budget = addBudget({{Food, -100}});
    exec(QStringLiteral("update TBBudget set CurrTypeID=2 where ID=%1").arg(budget)); // US dollars
    TheBusiSetting->SetCurrBudgetID(budget);
    addLine(cash, 1, -710, day(2026, 6, 3), Food);   // 100 dollars at 7.1
    addLine(dollars, 2, -50, day(2026, 6, 4), Food); // 50 dollars
    reloadCaches();
    TReminder r;
    r.FixedToday = day(2026, 6, 15);
    const TRemindList list = r.SetForceRefresh(true)->GetBudgetReminds();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().CurrentValue, Currency::fromUnits(-150));
    EXPECT_EQ(list.front().RemindText, QStringLiteral("本月实际支出\"餐饮\"超过该项预算支出50.00元(美元)"));
}

} // namespace
} // namespace reminder_due_test
