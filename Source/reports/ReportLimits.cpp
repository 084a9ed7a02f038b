/*
 * Turns the amount limits of a report set into numeric ranges: one function builds the range for
 * transactions and one for account balances, and both send each limit through the same parser,
 * which falls back on the open end the range already holds.
 */
#include "ReportLimits.h"

#include "ErrProcess.h"
#include "ReportSet.h"

#include <cmath>

namespace reports {

double ReadAmountLimit(const QString &Text, double Default, const QString &Name)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return Default;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    TErrProcess::WriteLog(QStringLiteral("报表金额范围%1的值“%2”不是数字，已不限制").arg(Name, text));
    return Default;
}

TAmountRange TransAmountRange(const TReportSet &Set)
{
    TAmountRange range;
    range.Enabled = Set.EnabledTransSum;
    if (range.Enabled) {
        range.Min = ReadAmountLimit(Set.TransMinSum, range.Min, QStringLiteral("TransMinSum"));
        range.Max = ReadAmountLimit(Set.TransMaxSum, range.Max, QStringLiteral("TransMaxSum"));
    }
    return range;
}

TAmountRange AcctAmountRange(const TReportSet &Set)
{
    TAmountRange range;
    range.Enabled = Set.EnabledAcctSum;
    if (range.Enabled) {
        range.Min = ReadAmountLimit(Set.AcctMinSum, range.Min, QStringLiteral("AcctMinSum"));
        range.Max = ReadAmountLimit(Set.AcctMaxSum, range.Max, QStringLiteral("AcctMaxSum"));
    }
    return range;
}

} // namespace reports
