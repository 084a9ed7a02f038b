#pragma once
// The Chinese lunar calendar of 1901 to 2050: conversion of Gregorian dates, the names of lunar
// years, months and days, the 24 solar terms and weekday names. No state besides constant tables.
#include "JetDate.h"

#include <QString>
#include <QtGlobal>

namespace cncalendar {

constexpr int FirstYear = 1901;
constexpr int LastYear = 2050;

quint16 LunarLeapMonth(quint16 Year);                 // 0 outside the table
quint32 LunarMonthDays(quint16 Year, quint16 Month);  // low word the month, high word its leap month
quint16 LunarYearDays(quint16 Year);                  // 0 outside the table
QString GanZhiYearName(quint16 Year);                 // e.g. 辛丑年(牛); empty outside the table
QString LunarMonthName(quint16 Month, bool Traditional);
QString LunarDayName(quint16 Day);
int DaysSince1901(quint16 Year, quint16 Month, quint16 Day);
// The conversions leave their outputs untouched for a day outside the table.
void DayNumberToLunar(int Days, quint16 &LunarYear, quint16 &LunarMonth, quint16 &LunarDay);
void DateToLunar(TDateTime Date, quint16 &LunarYear, quint16 &LunarMonth, quint16 &LunarDay);
// Returns the solar term of the day (1..24, 0 for none).
quint16 SolarToLunar(quint16 Year, quint16 Month, quint16 Day, quint16 &LunarYear, quint16 &LunarMonth,
                     quint16 &LunarDay);
quint16 SolarTermIndex(quint16 Year, quint16 Month, quint16 Day);
QString SolarTermName(TDateTime Date);
QString SolarTermName(quint16 Year, quint16 Month, quint16 Day);
QString WeekdayName(TDateTime Date);

} // namespace cncalendar
