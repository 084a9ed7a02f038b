// Plans: the calendar's walk of weekly, every-n-days, yearly and ended plans, and the automatic
// entry of weekly and every-n-days plans up to their count.
#include "IncExp.h"
#include "ModelBook.h"
#include "PlanRows.h"
#include "Schedule.h"

#include <QDate>

#include <gtest/gtest.h>

namespace schedule_walk_test {

namespace {

using modeltest::ModelBook;


// Fixture for both tests: it stores plans in the open test book and reads back what they entered
// as plain date text.
class PlanWalk : public ModelBook
{
protected:
    void TearDown() override
    {
        // The link goes before the base class takes the book down, so no handler of this test is
        // left behind for the teardown or the next test.
        PlansChangedLink = nullptr;
        ModelBook::TearDown();
    }
    // Gives the new plan's ID, which TPlanTrans::Load takes. Name and last argument are fixed, so
    // cases differ just in cycle, step, begin and count.
    int storePlan(quint8 Cyc, int Frequency, TDateTime Begin, int Repeat)
    {
        return plantest::storeExpensePlan(QStringLiteral("计划"), Cyc, Frequency, Begin, Repeat, 10);
    }
    // One entry per transaction, oldest first, so a plan entered twice shows as a repeated date.
    QStringList bookDates()
    {
        QStringList dates;
        TLsQuery q;
        if (q.OpenSQL(QStringLiteral("select TDate from TBTransaction order by TDate")))
            for (; !q.Eof(); q.Next())
                dates << jetdate::formatDate(q.FieldByName("TDate")->AsDateTime());
        return dates;
    }
};

// Line has five parts split at '|': the dates, each with a trailing comma, then N, next date,
// executed and finished. ID, type and name are checked in the loop itself. An empty Line means the
// plan must not be listed.
struct WalkCase
{
    const char *Label;
    quint8 Cyc;
    int Frequency;
    QDate Begin;
    int Repeat;
    int Executed;
    bool Ended;
    QDate From, To;
    const char *Line; // the dates, then ID, Type, N, next date, executed, name, finished
};

TEST_F(PlanWalk, CalendarWalksEachUnitUpToItsCount)
{
    // The count runs from the begin date, not from From: 25 January plus two steps of 10 days
    // gives 4 and 14 February, the first of the three lying before the range. Repeat 0 is shown as
    // 9999999. The yearly plan stays on the 28th even in leap year 2028. An ended plan shows its
    // executed times as N, so 2 and not 10, while its next date is already 1 April.
    const WalkCase cases[] = {
        {"weekly, three", TSchedule::CycWeek, 1, {2024, 1, 1}, 3, 0, false, {2024, 1, 1}, {2024, 12, 31},
         "2024-01-01,2024-01-08,2024-01-15,|3|2024-01-01|0|0"},
        {"every 10 days from January", TSchedule::CycDay, 10, {2024, 1, 25}, 3, 1, false, {2024, 2, 1}, {2024, 2, 29},
         "2024-02-04,2024-02-14,|3|2024-02-04|1|0"},
        {"yearly from 29 February stays on the 28th", TSchedule::CycYear, 1, {2024, 2, 29}, 0, 0, false,
         {2024, 1, 1}, {2028, 12, 31}, "2024-02-29,2025-02-28,2026-02-28,2027-02-28,2028-02-28,|9999999|2024-02-29|0|0"},
        {"every second month from the 31st", TSchedule::CycMonth, 2, {2024, 1, 31}, 0, 0, false, {2024, 1, 1},
         {2024, 6, 30}, "2024-01-31,2024-03-31,2024-05-31,|9999999|2024-01-31|0|0"},
        {"ended after two", TSchedule::CycWeek, 2, {2024, 3, 4}, 10, 2, true, {2024, 1, 1}, {2024, 12, 31},
         "2024-03-04,2024-03-18,|2|2024-04-01|2|1"},
        {"to date before the first", TSchedule::CycDay, 1, {2024, 3, 4}, 10, 0, false, {2024, 1, 1}, {2024, 3, 3}, ""},
    };
    for (const WalkCase &c : cases) {
        SCOPED_TRACE(c.Label);
        // Clears the previous case's plan, since the list must hold exactly one entry below.
        exec(QStringLiteral("delete from TBSchedule"));
        TSchedule plan;
        plan.Describe = QStringLiteral("走");
        plan.SetCyc(c.Cyc);
        plan.Frequency = c.Frequency;
        plan.RepeatTimes = c.Repeat;
        plan.BeginDate = jetdate::fromDate(c.Begin);
        plan.ExcutedTimes = c.Executed;
        plan.EndFlag = c.Ended;
        ASSERT_TRUE(plan.Save());
        QStringList list;
        QString ids;
        TDayList::GetPlanDays(&list, ids, jetdate::fromDate(c.From), jetdate::fromDate(c.To));
        // A plan without a day in the range adds no entry at all, so there is no front() to take
        // apart.
        if (!*c.Line) {
            EXPECT_TRUE(list.isEmpty()) << qPrintable(list.join(u'\n'));
            continue;
        }
        ASSERT_EQ(list.size(), 1);
        // Dates, then ID, Type, N, next date, executed, name, finished.
        const QStringList parts = list.front().split(QLatin1Char('\r'));
        ASSERT_EQ(parts.size(), 8);
        const QStringList want = QString::fromUtf8(c.Line).split(QLatin1Char('|'));
        // The ID follows the last comma of the dates without a separator, so both are compared as
        // one part.
        EXPECT_EQ(parts[0], want[0] + QString::number(plan.ID));
        EXPECT_EQ(parts[1], QStringLiteral("2"));
        EXPECT_EQ(parts[2], want[1]);
        EXPECT_EQ(parts[3], want[2]);
        EXPECT_EQ(parts[4], want[3]);
        EXPECT_EQ(parts[5], QStringLiteral("走"));
        EXPECT_EQ(parts[6], want[4]);
        EXPECT_EQ(ids, QString::number(plan.ID));
    }
}

TEST_F(PlanWalk, AutoExecuteEntersWeeklyAndEveryNDaysPlansUpToTheirCount)
{
    // AutoExecutePlan is given no date, so the cases are laid out in days before today.
    const QDate today = QDate::currentDate();
    struct Case
    {
        const char *Label;
        quint8 Cyc;
        int Frequency;
        int DaysAgo;
        int Repeat;
        // Oldest first, as bookDates() returns them. Begun 25 days ago with a step of 10 gives 25,
        // 15 and 5; the next would be 5 days ahead. A daily plan from 30 days ago with count 4
        // stops at 27, and -1 begins tomorrow and enters nothing.
        QList<int> EnteredDaysAgo;
    } cases[] = {
        {"weekly, due today", TSchedule::CycWeek, 1, 14, 12, {14, 7, 0}},
        {"every 10 days", TSchedule::CycDay, 10, 25, 12, {25, 15, 5}},
        {"count reached first", TSchedule::CycDay, 1, 30, 4, {30, 29, 28, 27}},
        {"not yet begun", TSchedule::CycWeek, 1, -1, 12, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        // The plans of earlier cases may stay: each case loads its own by ID, and just the entered
        // rows would disturb the next comparison.
        exec(QStringLiteral("delete from TBTransaction"));
        exec(QStringLiteral("delete from TBStatement"));
        const int id = storePlan(c.Cyc, c.Frequency, jetdate::fromDate(today.addDays(-c.DaysAgo)), c.Repeat);
        // Each pass loads the plan anew, so the second one depends on the executed count the first
        // left in the book. It must still return true with nothing to enter.
        for (int pass = 0; pass < 2; ++pass) { // the second pass finds nothing more
            TPlanTrans plan;
            ASSERT_TRUE(plan.Load(id));
            EXPECT_TRUE(plan.AutoExecutePlan());
            EXPECT_EQ(plan.ExcutedTimes, c.EnteredDaysAgo.size());
        }
        QStringList expected;
        for (int ago : c.EnteredDaysAgo)
            expected << today.addDays(-ago).toString(QStringLiteral("yyyy-MM-dd"));
        // Read after both passes, so an entry made again by the second would lengthen the list.
        EXPECT_EQ(bookDates(), expected);
    }
}

} // namespace
} // namespace schedule_walk_test
