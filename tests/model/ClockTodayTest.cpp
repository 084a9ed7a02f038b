// Today as the saves and the balance cache read it: never behind the clock's date.
#include "ClockToday.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace clock_today_test {
namespace {

using std::chrono::system_clock;

// A wall clock the test moves.
class MovedClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClockTodaySource([this] { return now; });
    }
    void TearDown() override { SetClockTodaySource({}); }

    void at(const QDate &date, const QTime &time)
    {
        now = system_clock::time_point(std::chrono::milliseconds(QDateTime(date, time).toMSecsSinceEpoch()));
    }

    system_clock::time_point now;
};

TEST_F(MovedClock, TheDateFollowsTheClockAcrossMidnightAndBack)
{
    const QDate day(2024, 3, 1);
    struct Step
    {
        const char *what;
        QDate date;
        QTime time;
        QDate expected;
    } const steps[] = {
        {"the last moment of a day", day, QTime(23, 59, 59, 900), day},
        {"a tenth of a second after midnight", day.addDays(1), QTime(0, 0, 0, 100), day.addDays(1)},
        {"midnight itself", day.addDays(2), QTime(0, 0), day.addDays(2)},
        {"the clock set back a day", day.addDays(1), QTime(23, 59, 59, 999), day.addDays(1)},
        {"a year on, within the same second of the day", day.addYears(1), QTime(23, 59, 59, 999), day.addYears(1)},
    };
    for (const Step &s : steps) {
        at(s.date, s.time);
        EXPECT_EQ(ClockToday(), jetdate::fromDate(s.expected)) << s.what;
        EXPECT_EQ(ClockToday(), jetdate::fromDate(s.expected)) << s.what << ", asked again";
    }
}

TEST(ClockTodayTest, WithoutAClockOfItsOwnItIsTheSystemsDate)
{
    const TDateTime before = jetdate::today();
    const TDateTime today = ClockToday();
    EXPECT_TRUE(today == before || today == jetdate::today());
}

} // namespace
} // namespace clock_today_test
