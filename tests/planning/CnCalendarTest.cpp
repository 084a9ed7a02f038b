// The lunar calendar: conversions checked against a reference table of dates spread over the whole
// range, the packed tables' telling rows, the out-of-range answers and the names.
#include "CnCalendar.h"
#include "CnCalendarTables.h"

#include <QDate>

#include <limits>

#include <gtest/gtest.h>

namespace cncalendar_test {
namespace {

using namespace cncalendar;

struct Known
{
    int Year, Month, Day;                // Gregorian
    int LunarYear, LunarMonth, LunarDay; // a leap month reports the number it follows
    int Term;                            // 1 小寒 .. 24 冬至, 0 none
    const char *Source;
};

// Sources: "edge" = the conversions every table of this calendar agrees on at its start and end;
// "new year", "year end", "leap" and named festivals = the days printed in the published
// Gregorian-lunar calendars of those years (new year's days, first days of leap months, 除夕);
// "midnight" = a new moon or solar term within 15 minutes of midnight China standard time, its
// instant computed with the VSOP87/ELP theories (PyEphem) and given in the comment; "Beijing" = a
// month of 1912 to 1928, when the calendar was reckoned at Beijing's local time (UTC+7:45:40), whose
// new moon came just after midnight at UTC+8 and just before it at Beijing: the month starts the day
// before the one UTC+8 gives.
const Known Table[] = {
    {1901, 1, 1, 1900, 11, 11, 0, "edge"},
    {1901, 1, 20, 1900, 12, 1, 0, "edge"},
    {1901, 1, 6, 1900, 11, 16, 1, "edge: 小寒 of 1901"},
    {1901, 2, 18, 1900, 12, 30, 0, "edge: last day before the tables"},
    {1901, 2, 19, 1901, 1, 1, 4, "edge: new year of 1901, also 雨水"},
    {1903, 6, 25, 1903, 5, 1, 0, "leap: 闰五月 of 1903"},
    {1912, 2, 18, 1912, 1, 1, 0, "new year"},
    {1914, 11, 16, 1914, 9, 29, 0, "Beijing: last day of 九月 of 1914 (no 三十)"},
    {1914, 11, 17, 1914, 10, 1, 0, "Beijing: new moon 23:47 starts 十月"},
    {1914, 12, 16, 1914, 10, 30, 0, "Beijing: 十月 of 1914 has 30 days"},
    {1916, 2, 2, 1915, 12, 29, 0, "Beijing: 除夕 of lunar 1915 (no 三十)"},
    {1916, 2, 3, 1916, 1, 1, 0, "Beijing + new year: new moon 23:50 starts 正月"},
    {1916, 2, 4, 1916, 1, 2, 0, "Beijing: second day of 正月"},
    {1920, 11, 10, 1920, 10, 1, 0, "Beijing: new moon 23:50 starts 十月"},
    {1920, 12, 9, 1920, 10, 30, 0, "Beijing: 十月 of 1920 has 30 days"},
    {1920, 2, 20, 1920, 1, 1, 4, "new year, also 雨水"},
    {1933, 1, 26, 1933, 1, 1, 0, "new year"},
    {1933, 6, 23, 1933, 5, 1, 0, "leap: 闰五月 of 1933"},
    {1933, 7, 22, 1933, 5, 30, 0, "midnight: last day of the leap month"},
    {1933, 7, 23, 1933, 6, 1, 14, "midnight: new moon at 00:03 starts 六月; also 大暑"},
    {1940, 2, 8, 1940, 1, 1, 0, "new year"},
    {1949, 1, 29, 1949, 1, 1, 0, "new year"},
    {1951, 12, 22, 1951, 11, 24, 24, "midnight: 冬至 at 23:59"},
    {1954, 2, 3, 1954, 1, 1, 0, "new year + midnight: new moon 23:55"},
    {1956, 2, 12, 1956, 1, 1, 0, "new year"},
    {1956, 2, 20, 1956, 1, 9, 4, "midnight: 雨水 at 00:04"},
    {1960, 1, 28, 1960, 1, 1, 0, "new year"},
    {1970, 2, 6, 1970, 1, 1, 0, "new year"},
    {1978, 2, 7, 1978, 1, 1, 0, "new year"},
    {1978, 9, 3, 1978, 8, 1, 0, "midnight: new moon 00:08"},
    {1978, 11, 23, 1978, 10, 23, 22, "midnight: 小雪 at 00:04"},
    {1979, 1, 20, 1978, 12, 22, 2, "midnight: 大寒 at 23:59"},
    {1985, 2, 20, 1985, 1, 1, 0, "new year"},
    {1990, 1, 27, 1990, 1, 1, 0, "new year"},
    {2000, 2, 5, 2000, 1, 1, 0, "new year"},
    {2001, 1, 24, 2001, 1, 1, 0, "new year"},
    {2006, 8, 24, 2006, 7, 1, 0, "leap: 闰七月 of 2006"},
    {2008, 2, 7, 2008, 1, 1, 0, "new year"},
    {2008, 5, 21, 2008, 4, 17, 10, "midnight: 小满 at 00:01"},
    {2010, 2, 14, 2010, 1, 1, 0, "new year"},
    {2012, 5, 21, 2012, 4, 1, 0, "leap: 闰四月 of 2012"},
    {2013, 7, 22, 2013, 6, 15, 14, "midnight: 大暑 at 23:56"},
    {2017, 7, 23, 2017, 6, 1, 0, "leap: 闰六月 of 2017"},
    {2019, 6, 21, 2019, 5, 19, 12, "midnight: 夏至 at 23:54"},
    {2020, 4, 23, 2020, 4, 1, 0, "edge: fourth month of 2020"},
    {2020, 5, 23, 2020, 4, 1, 0, "edge + leap: 闰四月 of 2020"},
    {2021, 12, 21, 2021, 11, 18, 24, "midnight: 冬至 at 23:59"},
    {2023, 3, 22, 2023, 2, 1, 0, "leap: 闰二月 of 2023"},
    {2024, 2, 4, 2023, 12, 25, 3, "立春 of 2024"},
    {2024, 2, 9, 2023, 12, 30, 0, "year end: 除夕 of lunar 2023"},
    {2024, 2, 10, 2024, 1, 1, 0, "new year"},
    {2024, 9, 17, 2024, 8, 15, 0, "mid-autumn festival"},
    {2025, 1, 28, 2024, 12, 29, 0, "year end: 除夕 of lunar 2024 (no 三十)"},
    {2025, 1, 29, 2025, 1, 1, 0, "new year"},
    {2025, 7, 25, 2025, 6, 1, 0, "leap: 闰六月 of 2025"},
    {2026, 2, 18, 2026, 1, 2, 4, "midnight: 雨水 at 23:51"},
    {2033, 1, 31, 2033, 1, 1, 0, "new year"},
    {2033, 12, 22, 2033, 11, 1, 0, "leap: 闰十一月 of 2033"},
    {2040, 2, 12, 2040, 1, 1, 0, "new year"},
    {2050, 1, 23, 2050, 1, 1, 0, "new year"},
    {2050, 4, 21, 2050, 3, 1, 0, "leap: 闰三月 of 2050"},
    {2050, 12, 31, 2050, 11, 18, 0, "edge: last day of the tables"},
};

TEST(CnCalendarTest, EveryReferenceDateConverts)
{
    for (const Known &k : Table) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3 (%4)").arg(k.Year).arg(k.Month).arg(k.Day).arg(QString::fromUtf8(k.Source)).toStdString());
        quint16 y = 0, m = 0, d = 0;
        const quint16 term = SolarToLunar(k.Year, k.Month, k.Day, y, m, d);
        EXPECT_EQ(y, k.LunarYear);
        EXPECT_EQ(m, k.LunarMonth);
        EXPECT_EQ(d, k.LunarDay);
        EXPECT_EQ(term, k.Term);
        quint16 y2 = 0, m2 = 0, d2 = 0;
        DateToLunar(jetdate::encodeDate(k.Year, k.Month, k.Day) + 0.75, y2, m2, d2);
        EXPECT_EQ(y2, y);
        EXPECT_EQ(m2, m);
        EXPECT_EQ(d2, d);
    }
}

// Every new moon and solar term of the range within 15 minutes of midnight China standard time,
// as the table generator lists them (instant in UTC+8 from the VSOP87/ELP theories): the day it
// falls on is where the tables must put the term, or the first day of a lunar month.
struct NearMidnight
{
    int Year, Month, Day;
    int Term; // 0 for a new moon
    const char *Time;
};
const NearMidnight Terms[] = {
    {1906, 6, 6, 11, "23:49"},
    {1909, 1, 21, 2, "00:10"},
    {1911, 5, 7, 9, "00:00"},
    {1912, 1, 7, 1, "00:07"},
    {1912, 10, 9, 19, "00:06"},
    {1912, 11, 22, 22, "23:48"},
    {1913, 9, 23, 18, "23:52"},
    {1915, 3, 6, 5, "23:48"},
    {1915, 8, 8, 15, "23:47"},
    {1917, 5, 21, 10, "23:58"},
    {1917, 12, 8, 23, "00:00"},
    {1923, 2, 19, 4, "23:59"},
    {1927, 9, 9, 17, "00:05"},
    {1928, 6, 22, 12, "00:06"},
    {1928, 10, 23, 20, "23:54"},
    {1928, 11, 7, 21, "23:49"},
    {1943, 4, 6, 7, "00:11"},
    {1945, 10, 8, 19, "23:49"},
    {1945, 11, 22, 22, "23:55"},
    {1947, 2, 4, 3, "23:50"},
    {1948, 3, 5, 5, "23:57"},
    {1950, 4, 20, 8, "23:59"},
    {1951, 12, 22, 24, "23:59"},
    {1952, 3, 21, 6, "00:13"},
    {1956, 2, 20, 4, "00:04"},
    {1958, 8, 23, 16, "23:46"},
    {1960, 9, 7, 17, "23:45"},
    {1961, 10, 23, 20, "23:47"},
    {1961, 11, 7, 21, "23:46"},
    {1964, 6, 6, 11, "00:11"},
    {1973, 5, 5, 9, "23:46"},
    {1973, 8, 8, 15, "00:12"},
    {1974, 10, 9, 19, "00:14"},
    {1975, 9, 23, 18, "23:55"},
    {1976, 4, 4, 7, "23:46"},
    {1978, 11, 23, 22, "00:04"},
    {1979, 1, 20, 2, "23:59"},
    {1979, 5, 21, 10, "23:53"},
    {1980, 2, 5, 3, "00:09"},
    {1981, 3, 6, 5, "00:05"},
    {1982, 1, 6, 1, "00:02"},
    {1983, 4, 20, 8, "23:50"},
    {1984, 7, 22, 14, "23:58"},
    {1985, 3, 21, 6, "00:13"},
    {1987, 8, 24, 16, "00:09"},
    {1987, 12, 7, 23, "23:52"},
    {1989, 9, 7, 17, "23:53"},
    {1990, 10, 24, 20, "00:13"},
    {2007, 10, 9, 19, "00:11"},
    {2008, 5, 21, 10, "00:01"},
    {2011, 11, 23, 22, "00:07"},
    {2012, 1, 21, 2, "00:09"},
    {2012, 4, 20, 8, "00:12"},
    {2013, 2, 4, 3, "00:13"},
    {2013, 7, 22, 14, "23:56"},
    {2014, 3, 6, 5, "00:02"},
    {2016, 7, 7, 13, "00:03"},
    {2019, 6, 21, 12, "23:54"},
    {2020, 12, 7, 23, "00:09"},
    {2021, 12, 21, 24, "23:59"},
    {2026, 2, 18, 4, "23:51"},
    {2026, 6, 5, 11, "23:48"},
    {2035, 5, 5, 9, "23:54"},
    {2035, 8, 7, 15, "23:54"},
    {2037, 9, 23, 18, "00:12"},
    {2040, 10, 8, 19, "00:05"},
    {2041, 5, 20, 10, "23:48"},
    {2042, 7, 23, 14, "00:06"},
    {2044, 11, 22, 22, "00:14"},
    {2045, 4, 19, 8, "23:52"},
    {2045, 7, 7, 13, "00:07"},
    {2047, 3, 6, 5, "00:04"},
    {2048, 6, 20, 12, "23:53"},
    {2049, 8, 22, 16, "23:46"},
};
const NearMidnight NewMoons[] = {
    {1904, 1, 17, 0, "23:46"},
    {1905, 5, 4, 0, "23:49"},
    {1906, 4, 24, 0, "00:06"},
    // Before 1929 the calendar was reckoned at Beijing's local time, 14 min 20 s behind UTC+8: these
    // three new moons, 00:01, 00:05 and 00:04 at UTC+8, fell before midnight there and start their
    // months a day earlier than UTC+8 would.
    {1914, 11, 17, 0, "23:47 Beijing"},
    {1916, 2, 3, 0, "23:50 Beijing"},
    {1920, 11, 10, 0, "23:50 Beijing"},
    {1924, 3, 5, 0, "23:57"},
    {1925, 5, 22, 0, "23:48"},
    {1928, 10, 13, 0, "23:56"},
    {1933, 7, 23, 0, "00:03"},
    {1942, 9, 10, 0, "23:52"},
    {1950, 6, 15, 0, "23:52"},
    {1953, 8, 10, 0, "00:09"},
    {1954, 2, 3, 0, "23:55"},
    {1955, 2, 22, 0, "23:54"},
    {1957, 3, 2, 0, "00:12"},
    {1966, 1, 21, 0, "23:46"},
    {1967, 12, 2, 0, "00:09"},
    {1978, 9, 3, 0, "00:08"},
    {1988, 2, 17, 0, "23:54"},
    {1989, 8, 2, 0, "00:05"},
    {1996, 7, 16, 0, "00:14"},
    {1999, 1, 17, 0, "23:46"},
    {2006, 6, 26, 0, "00:05"},
    {2007, 2, 18, 0, "00:14"},
    {2009, 3, 27, 0, "00:05"},
    {2012, 8, 17, 0, "23:54"},
    {2013, 6, 8, 0, "23:56"},
    {2018, 11, 8, 0, "00:02"},
    {2019, 3, 7, 0, "00:03"},
    {2023, 5, 19, 0, "23:53"},
    {2026, 10, 10, 0, "23:50"},
    {2027, 2, 6, 0, "23:56"},
    {2029, 7, 11, 0, "23:50"},
    {2030, 2, 3, 0, "00:07"},
    {2031, 2, 21, 0, "23:48"},
    {2034, 9, 13, 0, "00:13"},
    {2037, 4, 16, 0, "00:07"},
    {2049, 10, 27, 0, "00:14"},
};

TEST(CnCalendarTest, EventsCloseToMidnightFallOnTheirDay)
{
    for (const NearMidnight &t : Terms) {
        EXPECT_EQ(SolarTermIndex(t.Year, t.Month, t.Day), t.Term) << t.Year << "-" << t.Month << "-" << t.Day << " " << t.Time;
    }
    for (const NearMidnight &m : NewMoons) {
        quint16 y = 0, mo = 0, d = 0;
        SolarToLunar(m.Year, m.Month, m.Day, y, mo, d);
        EXPECT_EQ(d, 1) << m.Year << "-" << m.Month << "-" << m.Day << " " << m.Time;
    }
}

// Walking every day of the range: the lunar day steps by one or starts a month at 1 after day 29
// or 30, the year only at a first month, and a leap month repeats its number once.
TEST(CnCalendarTest, EveryDayOfTheRangeFollowsTheDayBefore)
{
    quint16 py = 0, pm = 0, pd = 0;
    DayNumberToLunar(0, py, pm, pd);
    const int last = DaysSince1901(2050, 12, 31);
    for (int n = 1; n <= last; ++n) {
        quint16 y = 0, m = 0, d = 0;
        DayNumberToLunar(n, y, m, d);
        ASSERT_NE(y, 0) << n;
        if (d == pd + 1) {
            ASSERT_EQ(y, py) << n;
            ASSERT_EQ(m, pm) << n;
        } else {
            ASSERT_EQ(d, 1) << n;
            ASSERT_TRUE(pd == 29 || pd == 30) << n;
            const bool nextMonth = (m == pm + 1 && y == py) || (m == 1 && pm == 12 && y == py + 1);
            const bool leap = m == pm && y == py && LunarLeapMonth(y) == m;
            ASSERT_TRUE(nextMonth || leap) << n;
        }
        py = y, pm = m, pd = d;
    }
}

// The rows the tables are known by; two solar-term bytes of the published rows put a term a day
// late (2033 大暑 falls on 07-22, 2050 白露 on 09-07) and the tables carry the astronomical days.
TEST(CnCalendarTest, TellingRowsOfThePackedTables)
{
    struct Row
    {
        int Year;
        quint16 Word;
        int Leap;
        quint8 Terms[12];
    };
    const Row rows[] = {
        {1901, 0x4AE0, 0, {0x96, 0xB4, 0x96, 0xA6, 0x97, 0x97, 0x78, 0x79, 0x79, 0x69, 0x78, 0x77}},
        {1903, 0x5268, 5, {0x96, 0xA5, 0x87, 0x96, 0x87, 0x87, 0x79, 0x69, 0x69, 0x69, 0x78, 0x78}},
        {2000, 0xC960, 0, {0x96, 0xB4, 0xA5, 0xB5, 0xA6, 0xA6, 0x87, 0x88, 0x88, 0x78, 0x87, 0x86}},
        {2020, 0x74A8, 4, {0x95, 0xB4, 0xA5, 0xB4, 0xA5, 0xA6, 0x97, 0x87, 0x87, 0x78, 0x87, 0x86}},
        {2033, 0x4AE8, 11, {0xA5, 0xC3, 0xA5, 0xB5, 0xA6, 0xA6, 0x87 /* published 0x88 */, 0x88, 0x88, 0x78, 0x87, 0x86}},
        {2050, 0x55B0, 3, {0xA5, 0xC3, 0xA5, 0xB5, 0xA6, 0xA6, 0x87, 0x88, 0x88 /* published 0x78 */, 0x78, 0x87, 0x87}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Year);
        EXPECT_EQ(MonthLengths[r.Year - 1901], r.Word);
        EXPECT_EQ(LunarLeapMonth(r.Year), r.Leap);
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ(SolarTerms[(r.Year - 1901) * 12 + m], r.Terms[m]) << "month " << m + 1;
    }
    EXPECT_EQ(SolarTermName(2033, 7, 22), QStringLiteral("大暑"));
    EXPECT_EQ(SolarTermName(2050, 9, 7), QStringLiteral("白露"));
}

TEST(CnCalendarTest, EveryYearsTermsFallInThePackedRanges)
{
    for (int i = 0; i < 1800; ++i) {
        const int h = SolarTerms[i] >> 4, l = SolarTerms[i] & 0x0F;
        EXPECT_TRUE(h >= 6 && h <= 12) << 1901 + i / 12 << "-" << i % 12 + 1;
        EXPECT_TRUE(l >= 3 && l <= 9) << 1901 + i / 12 << "-" << i % 12 + 1;
    }
    for (int y = 1901; y <= 2050; ++y) {
        const int leap = LunarLeapMonth(y);
        EXPECT_LE(leap, 12);
        EXPECT_EQ(MonthLengths[y - 1901] & (leap ? 0x7 : 0xF), 0) << y;
        const int days = LunarYearDays(y);
        EXPECT_TRUE(leap ? (days >= 383 && days <= 385) : (days >= 353 && days <= 355)) << y << " " << days;
    }
}

TEST(CnCalendarTest, OutsideTheTablesNothingIsReadOrSet)
{
    EXPECT_EQ(LunarMonthDays(1900, 1), 30u); // low word 30, high word 0
    EXPECT_EQ(LunarYearDays(2051), 0);
    EXPECT_EQ(LunarYearDays(1900), 0);
    EXPECT_EQ(LunarLeapMonth(1900), 0);
    EXPECT_EQ(LunarLeapMonth(2051), 0);
    EXPECT_TRUE(GanZhiYearName(1900).isEmpty());
    EXPECT_TRUE(GanZhiYearName(2051).isEmpty());
    EXPECT_EQ(SolarTermIndex(1900, 1, 6), 0);
    EXPECT_EQ(SolarTermIndex(2051, 1, 5), 0);
    EXPECT_EQ(SolarTermIndex(2000, 13, 5), 0);
    EXPECT_EQ(SolarTermIndex(2000, 0, 5), 0);
    EXPECT_TRUE(SolarTermName(jetdate::encodeDate(1900, 12, 22)).isEmpty());

    const struct { int y, m, d; } outside[] = {{1900, 12, 31}, {2051, 1, 1}, {2050, 2, 30}, {0, 0, 0}, {65535, 12, 31}};
    for (const auto &o : outside) {
        quint16 y = 7, m = 7, d = 7;
        EXPECT_EQ(SolarToLunar(o.y, o.m, o.d, y, m, d), 0);
        EXPECT_EQ(y, 7);
        EXPECT_EQ(m, 7);
        EXPECT_EQ(d, 7);
    }
    for (const double date : {jetdate::encodeDate(1900, 12, 31), jetdate::encodeDate(2051, 1, 1), -1.0e300, 1.0e300,
                              std::numeric_limits<double>::quiet_NaN()}) {
        quint16 y = 7, m = 7, d = 7;
        DateToLunar(date, y, m, d);
        EXPECT_EQ(y, 7);
        EXPECT_EQ(d, 7);
    }
    for (const int n : {-1, DaysSince1901(2051, 1, 1), 1 << 30}) {
        quint16 y = 7, m = 7, d = 7;
        DayNumberToLunar(n, y, m, d);
        EXPECT_EQ(y, 7);
    }
    EXPECT_TRUE(WeekdayName(-1.0e300).isEmpty());
}

TEST(CnCalendarTest, MonthDaysAndTermsByTheBits)
{
    // 2020: leap after the fourth month; the word 74A8 gives the fourth month 30 days (bit 12 set)
    // and its leap month 29 (bit 11 clear): 2020-04-23 to 05-22 and 05-23 to 06-20.
    EXPECT_EQ(LunarMonthDays(2020, 4), 30u | (29u << 16));
    EXPECT_EQ(LunarMonthDays(2020, 5) >> 16, 0u);
    EXPECT_EQ(SolarTermIndex(2000, 1, 6), 1);
    EXPECT_EQ(SolarTermIndex(2000, 1, 21), 2);
    EXPECT_EQ(SolarTermName(2000, 12, 21), QStringLiteral("冬至"));
    EXPECT_EQ(SolarTermName(2000, 12, 7), QStringLiteral("大雪"));
    // Day 15 is compared only with the second term: a high nibble of 0 would name day 15 otherwise.
    for (int y = 1901; y <= 2050; ++y)
        for (int m = 1; m <= 12; ++m)
            EXPECT_NE(SolarTermIndex(y, m, 15) % 2, 1) << y << "-" << m;
    EXPECT_EQ(DaysSince1901(1901, 1, 1), 0);
    EXPECT_EQ(DaysSince1901(1901, 2, 19), 49);
}

TEST(CnCalendarTest, Names)
{
    EXPECT_EQ(GanZhiYearName(1901), QStringLiteral("辛丑年(牛)"));
    EXPECT_EQ(GanZhiYearName(2020), QStringLiteral("庚子年(鼠)"));
    EXPECT_EQ(GanZhiYearName(1903), QStringLiteral("癸卯年(兔)"));
    EXPECT_EQ(GanZhiYearName(2050), QStringLiteral("庚午年(马)"));

    const char *days[] = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
                          "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
                          "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
    for (int d = 1; d <= 30; ++d)
        EXPECT_EQ(LunarDayName(d), QString::fromUtf8(days[d - 1])) << d;
    EXPECT_TRUE(LunarDayName(0).isEmpty());
    EXPECT_TRUE(LunarDayName(31).isEmpty());

    const char *traditional[] = {"正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "冬月", "腊月"};
    const char *plain[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(LunarMonthName(m, true), QString::fromUtf8(traditional[m - 1])) << m;
        EXPECT_EQ(LunarMonthName(m, false), QString::fromUtf8(plain[m - 1])) << m;
    }
    EXPECT_TRUE(LunarMonthName(13, true).isEmpty());

    // 2024-03-03 was a Sunday.
    const char *weekdays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(WeekdayName(jetdate::encodeDate(2024, 3, 3 + i) + 0.5), QString::fromUtf8(weekdays[i]));
}

} // namespace
} // namespace cncalendar_test
