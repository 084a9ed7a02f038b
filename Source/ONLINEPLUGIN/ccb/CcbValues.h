#pragma once
// How the bank's texts are read: money with four decimals (0 when no number), dates year-month-day
// with "/" or "-" (today when no date), integers with a default; and the branch region names.
#include "Currency.h"
#include "JetDate.h"

#include <QString>

class TAcctInfo;
class TSysInfoParse;

namespace ccbval {

Currency Money(const QString &Text);
// The money of Text into Value; false (Value 0) when Text is no number.
bool MoneyOf(const QString &Text, Currency &Value);
TDateTime Date(const QString &Text);
int Int(const QString &Text, int Default);
// Empty currency name: "人民币" with flag "0"; then code and rate from the book's currency of that name
// (cash), else the name itself and rate 1.
void FillCurrency(TAcctInfo &Acct, const TSysInfoParse *Parse);

} // namespace ccbval

// The region of a branch code by its first three characters; empty for an unknown one.
QString BranchRegionName(const QString &BranchCode);
