#pragma once
// Jet's date values: days since 1899-12-30 with the time of day as fraction. Before that day the
// integer part counts back and the fraction still counts forward (-1.25 is 1899-12-29 06:00).
#include <QString>
#include <QStringView>

#include <cstdint>

namespace jet::detail {

// Days between 1899-12-30 and the civil date (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d);
void civilFromDays(int64_t days, int &y, int &m, int &d);
int daysInMonth(int y, int m);

// The date value of a calendar day (days) and a time of day (0 <= fraction < 1).
double makeDateValue(int64_t days, double timeFraction);

struct DateParts
{
    int64_t days = 0; // calendar day relative to 1899-12-30
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int seconds() const { return hour * 3600 + minute * 60 + second; }
};

// Splits a date value into its calendar day and time (rounded to the second). False when the
// value is outside Jet's range (years 100 to 9999) or not finite.
bool splitDateValue(double value, DateParts &out);

// Reads a date written as text: "yyyy-mm-dd", "yyyy/m/d", "m/d/yyyy" (month first when the year
// does not come first), month names ("15-Jan-2024"), an optional time "h:nn[:ss] [AM|PM]", or a time
// alone. False when the text is no date.
bool parseDateText(QStringView text, double &value);

// Formats a date value by a Jet/VBA format text ("yyyy-mm-dd", "yyyy", "mm", "q", "ww", "hh:nn:ss",
// "Short Date", "General Date" ...). Day 0 with a time formats as the time alone in General Date.
QString formatDate(double value, QStringView format);

// VBA's week-based parts, firstDayOfWeek 1 = Sunday ... 7 = Saturday.
int weekdayOf(int64_t days, int firstDayOfWeek);

} // namespace jet::detail
