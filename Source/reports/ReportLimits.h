#pragma once
// The amount ranges of a report set ("金额范围"): the limits are texts of the settings file and of the
// options dialog, so they are read here as numbers only. A limit that is blank has no effect; one
// that is no number is left out as well and written to the error log. Pages test their amounts with
// the range; a limit never becomes part of a query's text.
#include <QString>

#include <limits>

class TReportSet;

namespace reports {

struct TAmountRange
{
    bool Enabled = false;
    double Min = -std::numeric_limits<double>::infinity(); // amounts must lie above it
    double Max = std::numeric_limits<double>::infinity();  // and below it

    // True when the range is off or Value lies strictly between the limits.
    bool Contains(double Value) const { return !Enabled || (Value > Min && Value < Max); }
};

// Text as a finite number; Default when it is blank, and when it is no number (then logged with
// Name, the field's key).
double ReadAmountLimit(const QString &Text, double Default, const QString &Name);

// "进入收支统计的金额范围": TransMinSum .. TransMaxSum when EnabledTransSum.
TAmountRange TransAmountRange(const TReportSet &Set);
// "进入资产统计的账户余额范围": AcctMinSum .. AcctMaxSum when EnabledAcctSum.
TAmountRange AcctAmountRange(const TReportSet &Set);

} // namespace reports
