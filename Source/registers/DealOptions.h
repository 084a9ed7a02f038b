#pragma once
// The small rules of a register page that need no window: the title cut to a width, the date ranges
// of the date filter and its settings in "DealOption.ini".
#include "JetDate.h"

#include <QString>

namespace registers {

// Whole characters of Text while its GBK byte length stays within 2 x MaxChars (a double-byte
// character is never split); "..." follows when the text was cut and what is left is not blank.
QString CutToChars(const QString &Text, int MaxChars);

// The shown range of a register's list.
struct TDealDateRange
{
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    TDateTime CustomBegin = 0; // 1900-01-01 when no custom first day is set
    TDateTime CustomEnd = 0;   // 2500-01-01 when no custom last day is set
    QString DateSect = QStringLiteral("ALL");
};

TDateTime DealNoBegin(); // 1900-01-01
TDateTime DealNoEnd();   // 2500-01-01

// The presets: "ALL", "MONTH" (first of this month to Today), "WEEK" (the Sunday of this week to
// Today); any other name is "ALL". The custom days are cleared.
TDealDateRange DealPresetRange(const QString &Sect, TDateTime Today);

// The range kept for a register class in the ini file (see the page): no file or no value gives
// the ALL preset; "CUSTOM" reads BeginDate (an unreadable text gives day 0) and EndDate (an
// unreadable text gives 2050-01-01).
TDealDateRange LoadDealDateRange(const QString &IniFile, const QString &Section, TDateTime Today);

} // namespace registers
