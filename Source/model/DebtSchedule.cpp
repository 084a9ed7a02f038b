// The loan's schedules: the instalments still to come with the rate changes applied, the next
// instalment's split, the instalments of a calendar year, and the computations that need no account.
#include "DebtAcct.h"

#include "BussAccountUT.h"
#include "tvUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Moves the date by whole months and puts the time of day back on. QDate shortens the day where
// the month is too short: 31 January plus one month is 28 or 29 February.
TDateTime debtScheduleIncMonth(TDateTime Date, int Months)
{
    const double time = Date - std::floor(Date);
    return jetdate::fromDate(jetdate::toDate(Date).addMonths(Months)) + time;
}

int yearOf(TDateTime Date) { return jetdate::toDate(Date).year(); }

} // namespace

// A month outside 1 to 12 gives 0 days.
int TDebtAcct::DaysOfMonth(int Year, int Month)
{
    switch (Month) {
    case 2: return QDate::isLeapYear(Year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    default: return 0;
    }
}

// Appends PaidTimes instalments built on the stored PaySum, without clearing List. With 1000
// outstanding, Rate 0.12, PayFreq 1 and an equal payment of 340, the principals are 330, 333.3 and
// 336.7, the interest 10, 6.7 and 3.367.
void TDebtAcct::ScheduleFromPaySum(TPayList &List, double Rate) const
{
    if (PayMode == dpmNone)
        return;
    double outstanding = std::fabs(RemainSum);
    const double pay = std::fabs(PaySum);
    // Rate is a yearly fraction and PayFreq the months between instalments: 0.12 paid quarterly
    // gives 0.03 a period.
    const double r = Rate * PayFreq / 12.0;
    for (int i = 0; i < PaidTimes; ++i) {
        const double interest = outstanding * r;
        double principal = PayMode == dpmEqualPayment ? pay - interest : pay;
        outstanding -= principal;
        // The rest can also be negative, when PaySum was rounded up; the last principal then
        // shrinks.
        if (i == PaidTimes - 1 && outstanding != 0)
            principal += outstanding; // the last instalment settles the rest
        List.push_back({principal, interest});
    }
}

// Walks the rate changes by date and, for each, emits the instalments due before the next one
// takes over. Three values carry over between rounds: d, the due date of the next instalment to
// emit, n, the instalments left, and outstanding, the principal left.
void TDebtAcct::GetRepaySchedule(TPayList &List)
{
    List.clear();
    const TDebtRateList rates = GetRates(); // a copy: the questions below may reload the list
    if (rates.empty() || PayMode == dpmNone)
        return;
    // With no change of rate the stored PaySum holds to the end, so nothing is recomputed.
    if (rates.size() == 1) {
        ScheduleFromPaySum(List, rates.front().Rate);
        return;
    }

    TDateTime d = GetNextPayDate();
    const TDateTime d0 = d;
    double rate = GetRateAt(d);
    double outstanding = std::fabs(RemainSum);
    int n = PaidTimes;
    TPayList part;
    for (size_t i = 0; i < rates.size() && n > 0; ++i) {
        const bool lastEntry = i + 1 == rates.size();
        const TDateTime di = rates[i].TDate;
        const TDateTime dNext = lastEntry ? di : rates[i + 1].TDate;
        if (di < d) {
            rate = rates[i].Rate;
            if (!lastEntry && dNext < d)
                continue; // a later change is already in force
        }
        part.clear();
        // While d has not moved, no instalment has been emitted and the stored PaySum still
        // applies.
        if (d == d0)
            ScheduleFromPaySum(part, rate); // the period in which the current instalment holds
        else if (PayMode == dpmEqualPayment)
            TLoanCalc::CalcEqualPayment(n, PayFreq, part, rate, outstanding); // recomputed from the change on
        else if (PayMode == dpmEqualPrincipal)
            TLoanCalc::CalcEqualPrincipal(n, PayFreq, part, rate, outstanding);
        // The part covers the whole remaining term, but only its items up to the next change are
        // taken; the next round recomputes the tail from n and outstanding. With a change on 15
        // March and instalments on the 10th, 10 March is taken and 10 April stops the loop. The
        // last entry has no successor and runs to the end.
        for (const TPayItem &item : part) {
            if (d > dNext && !lastEntry)
                break; // an instalment due on the day of a change still uses the old rate
            List.push_back(item);
            d = AlignToPayDay(debtScheduleIncMonth(d, PayFreq));
            --n;
            outstanding -= item.Principal;
        }
        rate = rates[i].Rate;
    }
}

// Splits the next instalment. For RemainSum -1000, rate 0.12, PayFreq 1 and PaySum 340 in equal
// payments, Interest is 10 and Principal 330. An account with ID 0 or without a pay mode gives
// zeros.
void TDebtAcct::GetCurrentPayment(double &Principal, double &Interest)
{
    Principal = 0;
    Interest = 0;
    if (ID == 0 || PayMode == dpmNone)
        return;
    Interest = GetRateAt(GetNextPayDate()) * std::fabs(RemainSum) * PayFreq / 12.0;
    if (PayMode == dpmEqualPayment)
        Principal = PaySum - Interest;
    else if (PayMode == dpmEqualPrincipal)
        Principal = PaySum;
}

// Fills one slot per month, January at index 0, from a freshly loaded loan. Spans of another
// length than 12 are left untouched.
void TDebtAcct::GetMonthPayments(int AcctID, int Year, std::span<Currency> Principal, std::span<Currency> Interest)
{
    if (Principal.size() != 12 || Interest.size() != 12)
        return;
    const auto zero = [&] {
        std::fill(Principal.begin(), Principal.end(), Currency());
        std::fill(Interest.begin(), Interest.end(), Currency());
    };
    zero();
    try {
        std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(AcctID);
        auto *loan = dynamic_cast<TDebtAcct *>(acct.get());
        if (!loan || loan->GetAcctType() != atDebt || loan->PayMode == dpmNone || loan->PaidTimes <= 0)
            return;
        TDateTime d = loan->GetNextPayDate();
        // Instalments only move forward from here, so a later first year leaves the zeros without
        // computing a schedule.
        if (yearOf(d) > Year)
            return;
        TPayList list;
        loan->GetRepaySchedule(list);
        // The items carry no dates, so d is stepped alongside them, also through the years before
        // Year. A quarterly loan next due in May fills indexes 4, 7 and 10.
        for (const TPayItem &item : list) {
            const QDate day = jetdate::toDate(d);
            if (day.year() > Year)
                break;
            if (day.year() == Year) {
                Principal[size_t(day.month() - 1)] = Currency::fromDouble(item.Principal);
                Interest[size_t(day.month() - 1)] = Currency::fromDouble(item.Interest);
            }
            d = debtScheduleIncMonth(d, loan->PayFreq);
        }
        if (loan->RemainSum < 0) { // a debt: money paid out
            for (size_t i = 0; i < 12; ++i) {
                Principal[i] = -Principal[i];
                Interest[i] = -Interest[i];
            }
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TDebtAcct.GetMonthPayments"));
        // The exception may have come after some months were filled.
        zero();
    }
}

// ------------------------------------------------------------------------------------------------
// Computations without an account

void TDebtAcct::CalcSchedule(int APayMode, int Periods, TPayList &List, int APayFreq, double Rate, double Principal)
{
    if (Periods <= 0)
        return;
    if (APayMode == dpmEqualPayment)
        TLoanCalc::CalcEqualPayment(Periods, APayFreq, List, Rate, Principal);
    else if (APayMode == dpmEqualPrincipal)
        TLoanCalc::CalcEqualPrincipal(Periods, APayFreq, List, Rate, Principal);
}

// Returns the principal left after PaidCount instalments and sets Payment. For equal principal,
// Payment is the principal share alone: 1200 over 12 periods with 5 paid gives Payment 100 and
// returns 700.
double TDebtAcct::CalcRemainSum(int APayMode, int PaidCount, int APayFreq, int Periods, double Rate, double Corpus,
                                double &Payment)
{
    Payment = 0;
    if (APayMode == dpmEqualPayment) {
        if (Periods == 0)
            return Corpus;
        TPayList list;
        TLoanCalc::CalcEqualPayment(Periods, APayFreq, list, Rate, Corpus);
        if (list.empty())
            return Corpus;
        Payment = list.front().Principal + list.front().Interest;
        // Also keeps the index in the loop below inside the list.
        if (PaidCount >= Periods || PaidCount >= int(list.size()))
            return 0;
        double repaid = 0;
        for (int i = 0; i < PaidCount; ++i)
            repaid += list[size_t(i)].Principal;
        return Corpus - repaid;
    }
    if (APayMode == dpmEqualPrincipal) {
        if (Periods <= 0)
            return Corpus;
        Payment = Corpus / Periods;
        return PaidCount < Periods ? Corpus - Corpus / Periods * PaidCount : 0;
    }
    return Corpus;
}

// Solves the annuity formula for the number of instalments: 1000 at 0.12 with 340 paid leaves 330
// after interest, and log(340/330) / log(1.01) is about 3.0002, so 3. Without interest, or for
// equal principal, it is a plain division.
int TDebtAcct::CalcRemainTimes(int APayMode, int /*APayFreq*/, double Principal, double Rate, double APaySum)
{
    if (APaySum <= 0 || (APayMode != dpmEqualPayment && APayMode != dpmEqualPrincipal))
        return 0;
    double n = Principal / APaySum;
    if (APayMode == dpmEqualPayment && Rate > 0) {
        const double left = APaySum - Rate * Principal / 12.0; // what the instalment repays of the principal
        // NaN stands for a loan that is never repaid and leads to the message below.
        n = left > 0 ? std::log(APaySum / left) / std::log(1 + Rate / 12.0)
                     : std::numeric_limits<double>::quiet_NaN();
    }
    const double rounded = std::nearbyint(n); // half to even
    // Must come before the cast, as converting NaN or a value beyond int is undefined.
    if (!std::isfinite(rounded) || std::fabs(rounded) > double(std::numeric_limits<int>::max())) {
        // An instalment that does not exceed the interest never repays the loan.
        ShowMsgBox(QStringLiteral("每期还款额不足以支付利息，无法还清贷款！"));
        return 0;
    }
    return int(rounded);
}
