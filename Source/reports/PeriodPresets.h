#pragma once
// The period kinds of the reports (DateSectNames, 0 "所有" … 11 "自定义日期", 12 "本日") and the two
// routines that turn a kind into dates relative to today: GetPeriodDates into two variables,
// SetPeriodPickers into two date pickers without running their change handlers.
#include "JetDate.h"

#include <QString>

#include <functional>

class TLsDatetimePicker;
class TReportSet;

namespace reports {

inline constexpr int PeriodAll = 0;
inline constexpr int PeriodThisMonth = 1;
inline constexpr int PeriodCustom = 11;
inline constexpr int PeriodToday = 12;
inline constexpr int PeriodKinds = 13;

// A range whose begin lies after its end (whole days compared): the pages and dialogs refuse it with
// ReversedRangeText, "开始月份不能晚于结束月份！" for a range of months, else "开始日期不能晚于结束日期！".
bool RangeReversed(TDateTime Begin, TDateTime End);
QString ReversedRangeText(bool Months);

// Where "today" comes from: the system date unless a test sets a source (empty: the system's again).
std::function<TDateTime()> &ReportTodaySource();
TDateTime ReportToday();

} // namespace reports

// The dates of Kind (whole days). Kind 11 and kinds outside 0..12 give the dates of "本月"; callers
// that keep custom dates do not call it for 11. Kind 0 runs from the book's first to its last
// transaction (1900-01-01 to today on an empty book).
void GetPeriodDates(int Kind, TDateTime &BeginDate, TDateTime &EndDate);

// Sets the set's dates to those of its period kind when the kind is a preset (not 11, within
// 0..12) and says whether it did: a preset means the period as of today and the book as it is now
// (a later entry widens "所有"), so its dates are worked out again whenever a page is built.
bool WorkOutPresetDates(TReportSet &Set);

// Sets both pickers to the dates of Kind; kind 11 and kinds outside 0..12 leave them as they are.
// The pickers' OnChange handlers are detached meanwhile (and restored however it ends), so a handler
// that marks a manual change does not run.
void SetPeriodPickers(int Kind, TLsDatetimePicker *BeginPicker, TLsDatetimePicker *EndPicker);
