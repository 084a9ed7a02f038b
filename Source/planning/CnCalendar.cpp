/*
 * Converts Gregorian dates to the lunar calendar by counting days from 1901-01-01 and subtracting
 * lunar years, then months, until the remainder falls inside one. Month lengths, leap months and
 * solar terms come from packed constant tables, which are unpacked only after the year is checked.
 * Both date conversions end in DayNumberToLunar; callers should preset the outputs, because a
 * rejected day leaves them as they were. Solar terms are looked up by Gregorian month and day,
 * independently of the lunar count.
 */
#include "CnCalendar.h"

#include "CnCalendarTables.h"

#include <QStringList>
#include <cmath>

namespace cncalendar {

namespace {

const QString Stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString Branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
const QString Animals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");
const QString MonthNumerals = QStringLiteral("正二三四五六七八九十");
const QString DayTens = QStringLiteral("初十廿三");
const QString DayUnits = QStringLiteral("一二三四五六七八九十");
// Two terms per Gregorian month from January on, so month m owns entries 2m-2 and 2m-1;
// SolarTermIndex counts from 1, hence the -1 on lookup.
const QStringList TermNames = {
    QStringLiteral("小寒"), QStringLiteral("大寒"), QStringLiteral("立春"), QStringLiteral("雨水"),
    QStringLiteral("惊蛰"), QStringLiteral("春分"), QStringLiteral("清明"), QStringLiteral("谷雨"),
    QStringLiteral("立夏"), QStringLiteral("小满"), QStringLiteral("芒种"), QStringLiteral("夏至"),
    QStringLiteral("小暑"), QStringLiteral("大暑"), QStringLiteral("立秋"), QStringLiteral("处暑"),
    QStringLiteral("白露"), QStringLiteral("秋分"), QStringLiteral("寒露"), QStringLiteral("霜降"),
    QStringLiteral("立冬"), QStringLiteral("小雪"), QStringLiteral("大雪"), QStringLiteral("冬至")};
const QStringList WeekdayNames = {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                                  QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                                  QStringLiteral("星期六")};

bool inTable(int Year) { return Year >= FirstYear && Year <= LastYear; }

// Day number of the last day the table converts (2050-12-31).
int lastDayNumber() { return static_cast<int>(QDate(1901, 1, 1).daysTo(QDate(2050, 12, 31))); }

} // namespace

quint16 LunarLeapMonth(quint16 Year)
{
    if (!inTable(Year))
        return 0;
    const int i = Year - FirstYear;
    // One byte holds two years, the earlier in the high nibble: 1901 (i = 0) is the high half of
    // byte 0, 1904 (i = 3) the low half of byte 1.
    const quint8 b = LeapMonths[i / 2];
    return (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
}

quint32 LunarMonthDays(quint16 Year, quint16 Month)
{
    if (!inTable(Year))
        return 30;
    if (Month < 1 || Month > 12)
        return 0;
    const quint16 word = MonthLengths[Year - FirstYear];
    const int leap = LunarLeapMonth(Year);
    // Bits run from the top in calendar order, a leap month taking the bit after its regular
    // month; a set bit means 30 days. With leap month 4, month 4 reads bit 12, its leap month bit
    // 11 and month 5 bit 15 - 5 = 10.
    int bit = 16 - Month;
    if (leap > 0 && Month > leap)
        bit = 15 - Month;
    quint32 result = (word >> bit) & 1 ? 30 : 29;
    if (Month == leap)
        result |= static_cast<quint32>((word >> (bit - 1)) & 1 ? 30 : 29) << 16;
    return result;
}

quint16 LunarYearDays(quint16 Year)
{
    if (!inTable(Year))
        return 0;
    quint16 days = 0;
    for (quint16 m = 1; m <= 12; ++m) {
        const quint32 pair = LunarMonthDays(Year, m);
        days += static_cast<quint16>((pair & 0xFFFF) + (pair >> 16));
    }
    return days;
}

QString GanZhiYearName(quint16 Year)
{
    if (!inTable(Year))
        return {};
    // The offset 4 aligns both cycles: 1901 gives 1897 % 10 = 7 (辛) and 1897 % 12 = 1 (丑, 牛).
    const int stem = (Year - 4) % 10;
    const int branch = (Year - 4) % 12;
    return Stems.mid(stem, 1) + Branches.mid(branch, 1) + QStringLiteral("年(") + Animals.mid(branch, 1) +
           QStringLiteral(")");
}

QString LunarMonthName(quint16 Month, bool Traditional)
{
    if (Month < 1 || Month > 12)
        return {};
    if (Month == 1)
        return Traditional ? QStringLiteral("正月") : QStringLiteral("一月");
    if (Month == 11)
        return Traditional ? QStringLiteral("冬月") : QStringLiteral("十一月");
    if (Month == 12)
        return Traditional ? QStringLiteral("腊月") : QStringLiteral("十二月");
    return MonthNumerals.mid(Month - 1, 1) + QStringLiteral("月");
}

QString LunarDayName(quint16 Day)
{
    if (Day < 1 || Day > 30)
        return {};
    // The general rule below would give "十十" for 20 and "廿十" for 30.
    if (Day == 20)
        return QStringLiteral("二十");
    if (Day == 30)
        return QStringLiteral("三十");
    return DayTens.mid((Day - 1) / 10, 1) + DayUnits.mid((Day - 1) % 10, 1);
}

int DaysSince1901(quint16 Year, quint16 Month, quint16 Day)
{
    const QDate date(Year, Month, Day);
    if (!date.isValid())
        return -1;
    return static_cast<int>(QDate(1901, 1, 1).daysTo(date));
}

void DayNumberToLunar(int Days, quint16 &LunarYear, quint16 &LunarMonth, quint16 &LunarDay)
{
    if (Days < 0 || Days > lastDayNumber())
        return;
    // Day 0 is the 11th of lunar month 11: day 18 is that month's 29th, day 19 opens month 12 and
    // day 48 is its 30th.
    if (Days <= 48) { // before the new year of 1901 (1901-02-19)
        LunarYear = 1900;
        if (Days > 18) {
            LunarMonth = 12;
            LunarDay = static_cast<quint16>(Days - 18);
        } else {
            LunarMonth = 11;
            LunarDay = static_cast<quint16>(Days + 11);
        }
        return;
    }
    int n = Days - 49;
    quint16 year = FirstYear;
    // The year bound is tested first, as LunarYearDays returns 0 past the table and the
    // subtraction would make no progress.
    while (year <= LastYear && n >= LunarYearDays(year)) {
        n -= LunarYearDays(year);
        ++year;
    }
    if (year > LastYear)
        return;
    const int leap = LunarLeapMonth(year);
    quint16 month = 1;
    for (; month <= 12; ++month) {
        const quint32 pair = LunarMonthDays(year, month);
        const int days = static_cast<int>(pair & 0xFFFF);
        if (n < days)
            break;
        n -= days;
        // A leap month follows its regular month and reports the same LunarMonth, so the outputs
        // alone do not tell the two apart.
        if (month == leap) {
            const int leapDays = static_cast<int>(pair >> 16);
            if (n < leapDays)
                break;
            n -= leapDays;
        }
    }
    if (month > 12)
        return;
    LunarYear = year;
    LunarMonth = month;
    LunarDay = static_cast<quint16>(n + 1);
}

void DateToLunar(TDateTime Date, quint16 &LunarYear, quint16 &LunarMonth, quint16 &LunarDay)
{
    if (!std::isfinite(Date))
        return;
    // trunc drops the time of day. The range is checked while the value is still a double, because
    // casting one beyond int is undefined.
    const double days = std::trunc(Date - jetdate::encodeDate(1901, 1, 1));
    if (days < 0 || days > lastDayNumber())
        return;
    DayNumberToLunar(static_cast<int>(days), LunarYear, LunarMonth, LunarDay);
}

quint16 SolarToLunar(quint16 Year, quint16 Month, quint16 Day, quint16 &LunarYear, quint16 &LunarMonth,
                     quint16 &LunarDay)
{
    if (!inTable(Year) || !QDate(Year, Month, Day).isValid())
        return 0;
    DayNumberToLunar(DaysSince1901(Year, Month, Day), LunarYear, LunarMonth, LunarDay);
    return SolarTermIndex(Year, Month, Day);
}

quint16 SolarTermIndex(quint16 Year, quint16 Month, quint16 Day)
{
    if (!inTable(Year) || Month < 1 || Month > 12)
        return 0;
    const quint8 b = SolarTerms[(Year - FirstYear) * 12 + (Month - 1)];
    // The high nibble counts back from the 15th to the month's first term, the low nibble forward
    // to the second. In January a high nibble of 9 makes day 6 term 1, and a low nibble of 5 makes
    // day 20 term 2.
    if (Day < 15)
        return Day == 15 - (b >> 4) ? static_cast<quint16>(2 * Month - 1) : 0;
    return Day == 15 + (b & 0x0F) ? static_cast<quint16>(2 * Month) : 0;
}

QString SolarTermName(quint16 Year, quint16 Month, quint16 Day)
{
    const quint16 index = SolarTermIndex(Year, Month, Day);
    return index == 0 ? QString() : TermNames.at(index - 1);
}

QString SolarTermName(TDateTime Date)
{
    const QDate d = jetdate::toDate(Date);
    // Checked before the narrowing casts, which could wrap a far-off year into the table's range.
    if (!d.isValid() || d.year() < FirstYear || d.year() > LastYear)
        return {};
    return SolarTermName(static_cast<quint16>(d.year()), static_cast<quint16>(d.month()),
                         static_cast<quint16>(d.day()));
}

QString WeekdayName(TDateTime Date)
{
    const QDate d = jetdate::toDate(Date);
    if (!d.isValid())
        return {};
    return WeekdayNames.at(d.dayOfWeek() % 7); // Qt: Monday 1 .. Sunday 7
}

} // namespace cncalendar
