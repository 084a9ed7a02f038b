/*
 * Checks dates kept as a double: whole days counted from 1899-12-30, with the time of day as the
 * fraction. Three ranges are kept apart: toDate converts the years 100 to 9999, isValidDate
 * accepts only serials 1 to 401768, and parseDate also insists on a four-digit year. A serial can
 * therefore convert and print well and still not be valid.
 */
#include "JetDate.h"

#include <gtest/gtest.h>

#include <limits>

TEST(JetDate, SerialsMatchTheBookCalendar)
{
    struct Case { int y, m, d; double serial; };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {2003, 1, 1, 37622},
        {2024, 1, 15, 45306}, {2999, 12, 31, 401768}, {3000, 1, 1, 401769},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jetdate::encodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(jetdate::toDate(c.serial), QDate(c.y, c.m, c.d));
    }
}

TEST(JetDate, ValidityIsStrictlyBetweenZeroAndTheYear3000)
{
    // Serial 0 still converts to 1899-12-30, but it does not count as a valid date.
    EXPECT_FALSE(jetdate::isValidDate(0));
    EXPECT_TRUE(jetdate::isValidDate(1));
    EXPECT_TRUE(jetdate::isValidDate(401768));
    EXPECT_FALSE(jetdate::isValidDate(401769));
    EXPECT_FALSE(jetdate::isValidDate(-1));
}

TEST(JetDate, TextRoundTrips)
{
    // A date without a time must print without one, and 13:45:30, stored as a binary fraction of a
    // day, must come back to the exact second.
    for (const char *text : {"1899-12-31", "2000-02-29", "2024-01-15", "2999-12-31", "2024-01-15 13:45:30"}) {
        TDateTime d = 0;
        ASSERT_TRUE(jetdate::parseDate(QString::fromLatin1(text), d)) << text;
        EXPECT_EQ(jetdate::formatDateTime(d), QString::fromLatin1(text));
    }
    TDateTime d = 0;
    ASSERT_TRUE(jetdate::parseDate(QStringLiteral("2024-1-5"), d));
    EXPECT_EQ(jetdate::formatDate(d), QStringLiteral("2024-01-05"));
    // 0.75 is 18:00 on the same day: formatDate drops the time and does not round up to the 6th.
    EXPECT_EQ(jetdate::formatDate(d + 0.75), QStringLiteral("2024-01-05"));
    // A year without its four digits is no date: never the year 6 or 206.
    for (const char *bad : {"", "2024-13-01", "2023-02-29", "2024/01", "abc", "2024-01-15x", "06-03-05", "6/3/5",
                            "206-03-05", "06-03-05 10:30"})
        EXPECT_FALSE(jetdate::parseDate(QString::fromLatin1(bad), d)) << bad;
}

// Every number reaches a date only inside the calendar's range (0100-01-01 to 9999-12-31); anything
// else, a huge number or NaN included, is an invalid date and an empty text, never a wrapped one.
TEST(JetDate, NumbersOutsideTheCalendarAreInvalidDates)
{
    struct Case
    {
        double serial;
        QDate date; // invalid: no date
        const char *text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The edges are tested from both sides: 2958465.5 is noon on the last day and 2958466 is one
    // day too far, while -657434 is the first day and -657435 lies before it. 9.3e18 is just above
    // the largest 64-bit integer, about 9.22e18, so the range has to be checked before any
    // conversion to an integer.
    const Case cases[] = {
        {1e300, QDate(), ""},
        {-1e300, QDate(), ""},
        {nan, QDate(), ""},
        {inf, QDate(), ""},
        {-inf, QDate(), ""},
        {9.3e18, QDate(), ""},
        {2958466, QDate(), ""},
        {-657435, QDate(), ""},
        {401769, QDate(3000, 1, 1), "3000-01-01"},
        {0, QDate(1899, 12, 30), "1899-12-30"},
        {2958465.5, QDate(9999, 12, 31), "9999-12-31 12:00:00"},
        {-657434, QDate(100, 1, 1), "0100-01-01"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(jetdate::toDate(c.serial), c.date) << c.serial;
        EXPECT_EQ(jetdate::toDateTime(c.serial).isValid(), c.date.isValid()) << c.serial;
        EXPECT_EQ(jetdate::formatDateTime(c.serial), QString::fromLatin1(c.text)) << c.serial;
    }
}
