// Plans, planned transactions and the diary on a fresh template book.
#include "Diary.h"
#include "IncExp.h"
#include "ModelBook.h"
#include "PlanRows.h"
#include "Schedule.h"

#include <QDate>

#include <gtest/gtest.h>

namespace schedule_test {

namespace {

using modeltest::ModelBook;

TDateTime day(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }
QString text(TDateTime d) { return jetdate::formatDate(d); }

class PlanBook : public ModelBook
{
protected:
    void SetUp() override
    {
        // The book is set up before the link is hooked, so changes made while building it leave no
        // entry in stamps.
        ModelBook::SetUp();
        PlansChangedLink = [this](int Count) { stamps << Count; };
    }
    void TearDown() override
    {
        // The lambda captures this fixture. It is dropped before the base class tears the book
        // down, so no later change can append to the list of a finished test.
        PlansChangedLink = nullptr;
        ModelBook::TearDown();
    }
    // A stored monthly expense plan of its own (no account) with its planned transaction.
    int storeExpensePlan(TDateTime Begin, int Repeat, int Frequency = 1, bool Auto = true)
    {
        // Name, monthly cycle and sum are fixed, and tests vary only when and how often the plan
        // runs. The result is the plan's ID, which the tests pass to Load. The name matters too,
        // because the planned transaction's description is built from it.
        return plantest::storeExpensePlan(QStringLiteral("房租"), TSchedule::CycMonth, Frequency, Begin, Repeat, 1500, Auto);
    }

    // One entry for each notification, holding the count that came with it, so a test can check
    // both how often plans were reported and with which number.
    QList<int> stamps;
};

// ---- The date arithmetic ---------------------------------------------------------------------

struct DateCase
{
    // Number of periods after the first date, so 0 is the first date itself.
    int n;
    int cyc;
    int frequency;
    QDate begin;
    QDate expected;
};

// Each date is reckoned from the first one and not from its predecessor. From 31 January 2023, one
// month gives 28 February but two months give 31 March. Stepping on from February would lose the
// 31st for good.
TEST(ScheduleCalcDate, OccurrencesCountFromTheFirstDate)
{
    // The step is n times the frequency: 4 x 3 months after 30 November 2023 is 30 November 2024,
    // and 3 x 10 days after 25 December is 24 January. A day the target month lacks becomes that
    // month's last day. A one-time plan and the unknown unit 9 stay on the first date whatever n
    // is.
    const DateCase cases[] = {
        {0, TSchedule::CycMonth, 1, {2024, 1, 31}, {2024, 1, 31}},
        {1, TSchedule::CycMonth, 1, {2024, 1, 31}, {2024, 2, 29}},
        {1, TSchedule::CycMonth, 1, {2023, 1, 31}, {2023, 2, 28}},
        {2, TSchedule::CycMonth, 1, {2023, 1, 31}, {2023, 3, 31}},
        {3, TSchedule::CycMonth, 1, {2023, 1, 31}, {2023, 4, 30}},
        {4, TSchedule::CycMonth, 3, {2023, 11, 30}, {2024, 11, 30}},
        {1, TSchedule::CycYear, 1, {2024, 2, 29}, {2025, 2, 28}},
        {4, TSchedule::CycYear, 1, {2024, 2, 29}, {2028, 2, 29}},
        {3, TSchedule::CycDay, 10, {2024, 12, 25}, {2025, 1, 24}},
        {2, TSchedule::CycWeek, 1, {2024, 2, 22}, {2024, 3, 7}},
        {5, TSchedule::CycOnce, 1, {2024, 5, 1}, {2024, 5, 1}},
        {5, 9, 1, {2024, 5, 1}, {2024, 5, 1}},
    };
    for (const DateCase &c : cases) {
        EXPECT_EQ(jetdate::toDate(TSchedule::CalcDate(c.n, c.cyc, c.frequency, jetdate::fromDate(c.begin))), c.expected)
            << c.n << " x " << c.frequency << " of unit " << c.cyc << " after " << qPrintable(c.begin.toString());
    }
}

TEST(ScheduleCalcDate, BeyondTheYear9999Throws)
{
    // Endless is so large a count that even daily steps leave the calendar, so CalcDate throws and
    // returns no date. Callers must not ask for the last date of an endless plan this way. The
    // yearly case also multiplies by 1000: with the 9999999 that an endless plan stores, the
    // product is 9999999000, more than a 32-bit integer holds.
    EXPECT_THROW(TSchedule::CalcDate(TSchedule::Endless, TSchedule::CycMonth, 1, day(2024, 1, 1)), ELsError);
    EXPECT_THROW(TSchedule::CalcDate(TSchedule::Endless, TSchedule::CycYear, 1000, day(2024, 1, 1)), ELsError);
    EXPECT_THROW(TSchedule::CalcDate(TSchedule::Endless, TSchedule::CycDay, 1, day(2024, 1, 1)), ELsError);
}

// ---- Next and last dates of a table of plans ----------------------------------------------------

struct PlanCase
{
    const char *name;
    int cyc;
    int frequency;
    QDate begin;
    int repeat;
    // Occurrences already entered. As they are numbered from 0, this is also the number of the
    // next one.
    int executed;
    bool ended;
    const char *next;
    const char *lastText;
};

TEST_F(PlanBook, NextAndLastDatesOfPlans)
{
    // The next date is occurrence number executed, and the last is number repeat - 1. With two
    // done of twelve from 31 January 2023, these are numbers 2 and 11: 31 March and 31 December.
    // An ended plan takes its last date from what was done: 3 done every 2 months from 15 January
    // gives number 2, 15 May. Its next date is still worked out, as number 3, 15 July.
    const PlanCase cases[] = {
        {"monthly on the 31st", TSchedule::CycMonth, 1, {2023, 1, 31}, 12, 1, false, "2023-02-28", "2023-12-31"},
        {"monthly on the 31st, two done", TSchedule::CycMonth, 1, {2023, 1, 31}, 12, 2, false, "2023-03-31", "2023-12-31"},
        {"yearly on 29 February", TSchedule::CycYear, 1, {2024, 2, 29}, 3, 1, false, "2025-02-28", "2026-02-28"},
        {"weekly", TSchedule::CycWeek, 1, {2024, 1, 1}, 10, 0, false, "2024-01-01", "2024-03-04"},
        {"every 10 days", TSchedule::CycDay, 10, {2024, 1, 1}, 4, 3, false, "2024-01-31", "2024-01-31"},
        {"ended after 3", TSchedule::CycMonth, 2, {2024, 1, 15}, 10, 3, true, "2024-07-15", "2024-05-15"},
        {"without end", TSchedule::CycMonth, 1, {2024, 1, 15}, 0, 0, false, "2024-01-15", "-"},
        {"daily without end", TSchedule::CycDay, 1, {2024, 1, 15}, 0, 0, false, "2024-01-15", "-"},
        {"once", TSchedule::CycOnce, 0, {2024, 6, 1}, 1, 0, false, "2024-06-01", "2024-06-01"},
    };
    for (const PlanCase &c : cases) {
        TSchedule plan;
        plan.Describe = QString::fromUtf8(c.name);
        plan.SetCyc(quint8(c.cyc));
        plan.Frequency = c.frequency;
        // SetCyc has already given a one-time plan its single occurrence, so the count is set only
        // for repeating plans, and after SetCyc.
        if (c.cyc != TSchedule::CycOnce)
            plan.RepeatTimes = c.repeat;
        plan.BeginDate = jetdate::fromDate(c.begin);
        plan.ExcutedTimes = c.executed;
        plan.EndFlag = c.ended;
        ASSERT_TRUE(plan.Save()) << c.name;
        // The dates are asked of a freshly loaded plan, so they rest on the stored columns and not
        // on what the first object still holds.
        TSchedule loaded;
        ASSERT_TRUE(loaded.Load(plan.ID)) << c.name;
        EXPECT_EQ(text(loaded.GetNextDate()), QString::fromLatin1(c.next)) << c.name;
        QString last;
        loaded.GetLastDateText(last);
        EXPECT_EQ(last, QString::fromLatin1(c.lastText)) << c.name;
    }
    // A count of 0 is stored as 9999999, so a query on the table sees a very large number of
    // occurrences and not none.
    EXPECT_EQ(value(QStringLiteral("select RepeatTimes from TBSchedule where [Describe]=\"without end\""),
                    QStringLiteral("RepeatTimes")),
              QStringLiteral("9999999"));
}

TEST_F(PlanBook, LoanAccountPlansCountFromTheSecondPeriod)
{
    // Apart from ID and name the two accounts differ only in AcctType, so type 6 is what makes
    // IsLoanAcctPlan true for account 40.
    native(QStringLiteral("insert into TBStdAcct(ID, Name, AcctType, CurrType) values (40, 'loan', 6, 1), "
                          "(41, 'cash', 1, 1)"));
    struct Case
    {
        int acct;
        const char *next;
        // On the loan account everything moves one period on. With nothing executed the next date
        // is 10 February and not 10 January. After three executions the last date is 10 April,
        // where the cash account has 10 March.
        const char *last;
    } cases[] = {{40, "2024-02-10", "2024-04-10"}, {41, "2024-01-10", "2024-03-10"}};
    for (const Case &c : cases) {
        TSchedule plan;
        plan.AcctId = c.acct;
        plan.SetCyc(TSchedule::CycMonth);
        plan.Frequency = 1;
        plan.RepeatTimes = 12;
        plan.BeginDate = day(2024, 1, 10);
        EXPECT_EQ(plan.IsLoanAcctPlan(), c.acct == 40);
        EXPECT_EQ(text(plan.GetNextDate()), QString::fromLatin1(c.next));
        plan.ExcutedTimes = 3;
        // The plan still has a RepeatTimes of 12. The flag makes the last date follow the three
        // executions instead.
        plan.EndFlag = true;
        EXPECT_EQ(text(plan.GetLastDate()), QString::fromLatin1(c.last));
    }
}

// ---- Storing plans ----------------------------------------------------------------------------

TEST_F(PlanBook, SaveLoadRoundTripAndNotifies)
{
    TSchedule plan;
    // Quotation marks in the name check that it is stored and searched for unchanged.
    plan.Describe = QStringLiteral("交 \"物业\" 费");
    plan.SetCyc(TSchedule::CycWeek);
    plan.Frequency = 2;
    plan.RepeatTimes = 5;
    plan.BeginDate = day(2024, 3, 4);
    plan.AheadDays = 3;
    plan.AutoExecute = true;
    ASSERT_TRUE(plan.Save());
    EXPECT_GT(plan.ID, 0);
    // One save gives exactly one notification, and it carries the change count as it stands after
    // the save.
    EXPECT_EQ(stamps, QList<int>({DataChangeCount}));

    TSchedule loaded;
    ASSERT_TRUE(loaded.Load(plan.ID));
    EXPECT_EQ(loaded.Describe, plan.Describe);
    // The type was not set above: a plain schedule is stored as type 2, while a plan with a
    // transaction has type 3.
    EXPECT_EQ(loaded.Type, 2);
    EXPECT_EQ(loaded.Cyc, TSchedule::CycWeek);
    EXPECT_EQ(loaded.Frequency, 2);
    EXPECT_EQ(loaded.RepeatTimes, 5);
    EXPECT_EQ(loaded.AheadDays, 3);
    EXPECT_TRUE(loaded.AutoExecute);
    EXPECT_FALSE(loaded.EndFlag);
    EXPECT_EQ(loaded.BeginDate, day(2024, 3, 4));

    loaded.EndFlag = true;
    ASSERT_TRUE(loaded.Save());
    // The loaded plan has an ID, so saving it updates its row and does not add a second one.
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 1);
    EXPECT_EQ(value(QStringLiteral("select Endflag from TBSchedule"), QStringLiteral("Endflag")), QStringLiteral("True"));

    EXPECT_TRUE(loaded.DescribeExists(plan.Describe, 0));
    // The second argument leaves out one plan, so a plan being edited does not collide with its
    // own name. With 0 no plan is left out.
    EXPECT_FALSE(loaded.DescribeExists(plan.Describe, plan.ID));
    EXPECT_FALSE(loaded.Load(plan.ID + 1));

    ASSERT_TRUE(loaded.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 0);
    TSchedule unsaved;
    // Deleting a plan that was never stored counts as success, as there is no row to remove.
    EXPECT_TRUE(unsaved.Delete());
}

TEST_F(PlanBook, SetCycOnceIsOneOccurrence)
{
    TSchedule plan;
    plan.RepeatTimes = 7;
    // The 7 set before is overwritten, so the order of the two settings matters for a one-time
    // plan.
    plan.SetCyc(TSchedule::CycOnce);
    EXPECT_EQ(plan.RepeatTimes, 1);
}

TEST_F(PlanBook, MarkExecutedCountsOnlyOccurrencesLeft)
{
    TSchedule plan;
    plan.SetCyc(TSchedule::CycMonth);
    plan.Frequency = 1;
    plan.RepeatTimes = 2;
    ASSERT_TRUE(plan.Save());
    ASSERT_TRUE(plan.MarkExecuted());
    ASSERT_TRUE(plan.MarkExecuted());
    EXPECT_EQ(plan.ExcutedTimes, 2);
    EXPECT_EQ(plan.LastDate, jetdate::today());
    EXPECT_TRUE(plan.IsFinished());
    // The counter and a dump of the table are kept from before the extra call, so both a needless
    // notification and a silent write would show up.
    const int changes = DataChangeCount;
    const QString before = modeltest::dumpTable(conn, QStringLiteral("TBSchedule"));
    ASSERT_TRUE(plan.MarkExecuted()); // finished: nothing changes, nothing is written
    EXPECT_EQ(plan.ExcutedTimes, 2);
    EXPECT_EQ(DataChangeCount, changes);
    EXPECT_EQ(modeltest::dumpTable(conn, QStringLiteral("TBSchedule")), before);
    TSchedule loaded;
    ASSERT_TRUE(loaded.Load(plan.ID));
    EXPECT_EQ(loaded.ExcutedTimes, 2);
    EXPECT_EQ(loaded.LastDate, jetdate::today());
}

// ---- Planned transactions -------------------------------------------------------------------

TEST_F(PlanBook, PlanTransSavesItsTransactionInThePlannedTables)
{
    const int id = storeExpensePlan(day(2024, 1, 31), 12);
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);

    TPlanTrans plan;
    ASSERT_TRUE(plan.Load(id));
    EXPECT_EQ(plan.Type, 3);
    ASSERT_NE(plan.Transaction(), nullptr);
    // PlanTransId is the link from the plan's row to its transaction in the planned tables.
    EXPECT_EQ(plan.Transaction()->ID, plan.PlanTransId);
    EXPECT_EQ(plan.Transaction()->TDate, day(2024, 1, 31));
    EXPECT_EQ(plan.Transaction()->Description, QStringLiteral("房租计划自动入账"));

    TPlanTrans none;
    // Not every transaction kind can be planned. For this one the result is null, so callers have
    // to check it before use.
    EXPECT_EQ(none.NewTransaction(TTT_DebtStagePay), nullptr);

    TPlanTrans other;
    other.ID = id; // not loaded: Delete loads it first
    ASSERT_TRUE(other.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 0);
    // The planned transaction is reached through PlanTransId, which a plan with nothing but its ID
    // set does not have. Without the load inside Delete these rows would stay behind.
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement")), 0);
}

TEST_F(PlanBook, PlanTransSaveIsOneUnit)
{
    // The trigger refuses only the plan's own row, while the planned transaction goes into other
    // tables. If those come out empty, the save was undone as a whole.
    native(QStringLiteral("create trigger refuse before insert on TBSchedule begin select raise(abort, 'no'); end"));
    TPlanTrans plan;
    plan.SetCyc(TSchedule::CycMonth);
    plan.Frequency = 1;
    // The plan keeps the transaction it returns here and stores it in its own Save, so the pointer
    // is used but not deleted.
    auto *t = dynamic_cast<TIncExp *>(plan.NewTransaction(TTT_Exp));
    ASSERT_NE(t, nullptr);
    t->Category.CategoryID = 105;
    t->AcctID = 1;
    t->CurrType = 1;
    t->SetSum(Currency::fromUnits(10));
    EXPECT_FALSE(plan.Save());
    // The IDs go back to 0 in memory as well. With an ID left over, a second attempt would take
    // the rows for existing ones and update what is not there.
    EXPECT_EQ(plan.ID, 0);
    EXPECT_EQ(plan.PlanTransId, 0);
    EXPECT_EQ(t->ID, 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement")), 0);
}

TEST_F(PlanBook, AutoExecuteEntersEveryDueOccurrenceOnce)
{
    const QDate today = QDate::currentDate();
    const int id = storeExpensePlan(jetdate::fromDate(today.addMonths(-5)), 12);
    TPlanTrans plan;
    ASSERT_TRUE(plan.Load(id));
    ASSERT_TRUE(plan.AutoExecutePlan());
    // The first occurrence falls five months back, and one more fell due in each month since:
    // numbers 0 to 5 make six. One call catches up on all of them.
    EXPECT_EQ(plan.ExcutedTimes, 6);
    EXPECT_EQ(plan.LastDate, jetdate::today());
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 6);
    EXPECT_EQ(value(QStringLiteral("select max(TDate) as D from TBTransaction"), QStringLiteral("D")),
              today.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TDate=#%1#").arg(
                  today.addMonths(-5).toString(QStringLiteral("yyyy-MM-dd")))), 1);
    // The planned transaction stays as the pattern for later occurrences. What the plan enters are
    // copies in the real tables.
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 1);

    // The next pass finds nothing due.
    TPlanTrans again;
    ASSERT_TRUE(again.Load(id));
    ASSERT_TRUE(again.AutoExecutePlan());
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 6);
}

TEST_F(PlanBook, AutoExecuteEndsOnPlansThatCannotAdvance)
{
    const TDateTime past = jetdate::fromDate(QDate::currentDate().addMonths(-3));
    // Beyond its count: must not be entered again on every pass.
    const int beyond = storeExpensePlan(past, 2);
    // Five executions out of two cannot be reached through MarkExecuted, which stops at the count,
    // so the row is changed directly.
    native(QStringLiteral("update TBSchedule set ExcutedTimes=5 where ID=%1").arg(beyond));
    // A frequency of 0: its dates stand still, so only its first occurrence exists.
    const int still = storeExpensePlan(past, 0, 0);
    // Two passes with newly loaded plans show that nothing is entered again. The single
    // transaction counted below comes from the plan with frequency 0. AutoExecutePlan returns true
    // even when it has nothing to enter.
    for (int pass = 0; pass < 2; ++pass) {
        for (int id : {beyond, still}) {
            TPlanTrans plan;
            ASSERT_TRUE(plan.Load(id));
            EXPECT_TRUE(plan.AutoExecutePlan());
        }
    }
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 1);
    EXPECT_EQ(value(QStringLiteral("select ExcutedTimes from TBSchedule where ID=%1").arg(beyond),
                    QStringLiteral("ExcutedTimes")),
              QStringLiteral("5"));
}

TEST_F(PlanBook, AutoExecuteRefusedLeavesTheCountAlone)
{
    const int id = storeExpensePlan(jetdate::fromDate(QDate::currentDate().addMonths(-1)), 12);
    // The trigger is on the real statement table and not on TBPlanStatement, so the plan keeps its
    // pattern and only entering it fails.
    native(QStringLiteral("create trigger refuse before insert on TBStatement begin select raise(abort, 'no'); end"));
    TPlanTrans plan;
    ASSERT_TRUE(plan.Load(id));
    EXPECT_FALSE(plan.AutoExecutePlan());
    // An occurrence counts as executed only once its transaction is stored. With the count still
    // 0, the next pass starts again from the same date.
    EXPECT_EQ(plan.ExcutedTimes, 0);
    EXPECT_EQ(value(QStringLiteral("select ExcutedTimes from TBSchedule"), QStringLiteral("ExcutedTimes")),
              QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);

    TPlanTrans off;
    ASSERT_TRUE(off.Load(id));
    off.AutoExecute = false;
    EXPECT_FALSE(off.AutoExecutePlan());
}

// ---- The calendar ------------------------------------------------------------------------------

TEST_F(PlanBook, PlanDaysWalkFromThePreviousDate)
{
    TSchedule monthly;
    monthly.Describe = QStringLiteral("月");
    monthly.SetCyc(TSchedule::CycMonth);
    monthly.Frequency = 1;
    monthly.RepeatTimes = 4;
    monthly.BeginDate = day(2023, 1, 31);
    ASSERT_TRUE(monthly.Save());
    TSchedule once;
    once.Describe = QStringLiteral("一次");
    once.SetCyc(TSchedule::CycOnce);
    once.BeginDate = day(2023, 6, 1);
    ASSERT_TRUE(once.Save());
    TSchedule still; // a frequency of 0 must not hang the walk
    still.Describe = QStringLiteral("停");
    still.SetCyc(TSchedule::CycDay);
    still.Frequency = 0;
    still.BeginDate = day(2023, 2, 1);
    ASSERT_TRUE(still.Save());
    // This fourth plan has an AcctId and falls due within the range, yet the list below holds only
    // the other three.
    TSchedule account;
    account.AcctId = 5;
    account.SetCyc(TSchedule::CycDay);
    account.Frequency = 1;
    account.BeginDate = day(2023, 1, 1);
    ASSERT_TRUE(account.Save());

    QStringList list;
    QString ids;
    TDayList::GetPlanDays(&list, ids, day(2023, 1, 1), day(2023, 12, 31));
    ASSERT_EQ(list.size(), 3);
    // The dates come first, separated by commas and followed by the ID. The other fields end in
    // \r, with the 4 here and the 1 below following RepeatTimes. After 28 February the walk goes
    // on to 28 March, since each step starts from the previous date, where CalcDate would give 31
    // March.
    EXPECT_EQ(list[0], QStringLiteral("2023-01-31,2023-02-28,2023-03-28,2023-04-28,%1\r2\r4\r2023-01-31\r0\r月\r0\r")
                           .arg(monthly.ID));
    EXPECT_EQ(list[1], QStringLiteral("2023-06-01,%1\r2\r1\r2023-06-01\r0\r一次\r0\r").arg(once.ID));
    EXPECT_TRUE(list[2].startsWith(QStringLiteral("2023-02-01,%1\r").arg(still.ID)));
    EXPECT_EQ(ids, QStringLiteral("%1,%2,%3").arg(monthly.ID).arg(once.ID).arg(still.ID));

    // The list and the IDs still hold the previous answer, so this also shows that each call
    // replaces them and does not append.
    TDayList::GetPlanDays(&list, ids, day(2023, 7, 1), day(2023, 12, 31));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(ids.isEmpty());
    // The list may be null when only the IDs are wanted.
    TDayList::GetPlanDays(nullptr, ids, day(2023, 1, 1), day(2023, 12, 31));
}

// The dates as dates give the same days as the text lines, and a plan whose name holds a date is
// found on its own days only.
TEST_F(PlanBook, PlanDaysAsDatesMatchTheTextLines)
{
    // Every two weeks from 20 February gives 6 March, 20 March, 3 April and 17 April. The range
    // from 26 February to 8 April keeps the middle three. The 5 March in the name lies in the
    // range but is no occurrence.
    TSchedule weekly;
    weekly.Describe = QStringLiteral("2023-03-05 还款");
    weekly.SetCyc(TSchedule::CycWeek);
    weekly.Frequency = 2;
    weekly.RepeatTimes = 5;
    weekly.BeginDate = day(2023, 2, 20);
    ASSERT_TRUE(weekly.Save());
    TSchedule once;
    once.Describe = QStringLiteral("一次");
    once.SetCyc(TSchedule::CycOnce);
    once.BeginDate = day(2023, 3, 10);
    ASSERT_TRUE(once.Save());

    const TDateTime from = day(2023, 2, 26), to = day(2023, 4, 8);
    QStringList lines;
    QString ids;
    TDayList::GetPlanDays(&lines, ids, from, to);
    const QList<RPlanDays> plans = TDayList::GetPlanDays(from, to);
    // The loop indexes both lists with one counter, so differing sizes have to stop the test here.
    ASSERT_EQ(plans.size(), lines.size());
    for (int i = 0; i < plans.size(); ++i) {
        QStringList dates;
        for (const TDateTime d : plans[i].Dates)
            dates << jetdate::formatDate(d);
        EXPECT_TRUE(lines[i].startsWith(dates.join(QLatin1Char(',')) + QLatin1Char(','))) << qPrintable(lines[i]);
        // Split at \r, field 0 holds the dates and the ID, field 3 the next date and field 5 the
        // name.
        const QStringList fields = lines[i].split(QLatin1Char('\r'));
        EXPECT_EQ(fields.value(5), plans[i].Describe);
        EXPECT_EQ(fields.value(3), jetdate::formatDate(plans[i].NextDate));
    }
    EXPECT_EQ(plans[0].Dates, (QList<TDateTime>{day(2023, 3, 6), day(2023, 3, 20), day(2023, 4, 3)}));
    EXPECT_FALSE(plans[0].Dates.contains(day(2023, 3, 5)));
    EXPECT_EQ(plans[1].Dates, QList<TDateTime>{day(2023, 3, 10)});
}

// ---- The diary ----------------------------------------------------------------------------------

TEST_F(PlanBook, DiaryKeepsItsTextAndDate)
{
    TDiary note;
    // Unlike a plan, a diary entry that was never stored reports false when deleted.
    EXPECT_FALSE(note.Delete());
    note.TheDate = day(2024, 5, 1);
    // A quotation mark inside the text could end a quoted SQL literal early. The unchanged content
    // and the count of two entries below show that all of it was stored as text.
    note.Content = QStringLiteral("今天 \"付\" 房租\"); delete from TBDiary; --");
    ASSERT_TRUE(note.Save());
    ASSERT_GT(note.ID, 0);

    TDiary other;
    other.TheDate = day(2024, 5, 2);
    other.Content = QStringLiteral("第二篇");
    ASSERT_TRUE(other.Save());
    EXPECT_EQ(count(QStringLiteral("from TBDiary")), 2);

    TDiary found;
    ASSERT_TRUE(found.LoadByDate(day(2024, 5, 1)));
    EXPECT_EQ(found.ID, note.ID);
    EXPECT_EQ(found.Content, note.Content);
    // The title was not set above. It is taken from the start of the content, here its first six
    // characters, quotation marks included.
    EXPECT_EQ(found.Title, QStringLiteral("今天 \"付\""));
    EXPECT_FALSE(found.LoadByDate(day(2024, 5, 3)));

    // Saving again changes the text, never the date.
    TDiary edit;
    ASSERT_TRUE(edit.Load(note.ID));
    edit.Content = QStringLiteral("改 \"过\"");
    edit.TheDate = day(2030, 1, 1);
    ASSERT_TRUE(edit.Save());
    TDiary reread;
    ASSERT_TRUE(reread.LoadByDate(day(2024, 5, 1)));
    EXPECT_EQ(reread.Content, QStringLiteral("改 \"过\""));

    TDayList days;
    // The range includes its first day, as the entry of 1 May is one of the two counted.
    EXPECT_EQ(days.QueryDiaries(day(2024, 5, 1), day(2024, 5, 31)), 2);

    ASSERT_TRUE(edit.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBDiary")), 1);
    TDiary missing;
    // Loading an ID that is gone still returns true and leaves an empty entry, whereas a plan's
    // Load returns false. Callers have to look at the ID: 0 means nothing was found.
    EXPECT_TRUE(missing.Load(note.ID));
    EXPECT_EQ(missing.ID, 0);
    EXPECT_TRUE(missing.Content.isEmpty());
}

} // namespace
} // namespace schedule_test
