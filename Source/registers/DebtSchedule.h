#pragma once
// The loan's repayment schedule table ("按揭还款表"): the posted loan transactions of a period with
// the principal outstanding after each, the rate changes, and the instalments still planned, in one
// sorted list, with the interest still to come.
#include "JetDate.h"

#include <QString>

#include <vector>

class TDebtAcct;

namespace registers {

// One row of the table.
struct TPayScheduleData
{
    int SortType = 0;    // 0 a posted transaction; 1 a rate change or a planned instalment
    int TransType = 0;   // the posted kind; -2 a rate change; -1 a planned instalment
    int TransID = 0;     // the posted transaction, 0 otherwise
    QString Description; // always empty
    TDateTime PayDate = 0;
    double Corpus = 0;    // principal of the row (units)
    double Interest = 0;  // interest of the row (units); a rate change: the annual rate (fraction)
    double RemainSum = 0; // principal outstanding after the row (units, not negative)
};

struct TPaySchedule
{
    std::vector<TPayScheduleData> Rows; // sorted
    double RemainInterest = 0;          // the planned instalments' interest
};

// The loan account's principal movements before BeginDate (signed, units).
double DebtOpeningBalance(int AcctID, TDateTime BeginDate);

// Money rounded up to cents, taken after rounding to millionths so that floating noise never adds
// a cent.
double CeilCents(double Value);
// Money rounded to cents, halves to the even cent.
double RoundCents2(double Value);

// The table of a stored loan with a plan; the posted rows are those of BeginDate .. EndDate.
TPaySchedule BuildPaySchedule(TDebtAcct &Loan, TDateTime BeginDate, TDateTime EndDate);

// The line texts of a row: "期次" (Number, 0 for none), "日期", "本期还款", "本金", "利息", "剩余本金".
QStringList PayScheduleTexts(const TPayScheduleData &Row, int Number);

} // namespace registers
