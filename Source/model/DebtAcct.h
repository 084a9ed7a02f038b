#pragma once
// Loans and claims (kind 6): the loan's terms (TBDebtAcct), its rate history (TBDebtRate), its
// repayment plan (one TBSchedule row named "借款[" + name + "]还款计划") and the computations of
// instalments and schedules.
//
// Signs: CorpusSum and RemainSum are negative for money borrowed and positive for money lent.
// PaySum and every computed instalment are positive; callers apply the sign. Rates are annual
// fractions (5.85 % is 0.0585); the book keeps them as integers times 1,000,000.
//
// A loan not yet stored (ID 0) is set up through the setters, which then change only the object.
// The first Save stores every term, the opening rate and the plan. From then on each setter writes
// at once: its statements (with the recomputed instalment and the refreshed plan) run as one unit,
// and a setter returns false, leaving the book and the object's terms as they were, when the book
// refuses any of them. Later saves rewrite only Creditor, Cautionern and AssetAcctID.
#include "FinCalc.h"
#include "StdAcct.h"

#include "Currency.h"
#include "JetDate.h"

#include <span>
#include <vector>

// One entry of the rate history: the annual rate (a fraction) from TDate (a whole day) on.
struct TDebtRateData
{
    int AcctID = 0;
    TDateTime TDate = 0;
    double Rate = 0;
};
using TDebtRateList = std::vector<TDebtRateData>; // in date order

// Repayment modes (PayMode).
enum : int {
    dpmNone = 0,             // "不定": no repayment plan
    dpmEqualPayment = 1,     // "等额本息": equal instalments of principal and interest
    dpmEqualPrincipal = 2,   // "等额本金": equal principal parts, interest on the outstanding principal
};

class TDebtAcct : public TStdAcct
{
public:
    TDebtAcct();
    ~TDebtAcct() override;

    // "我的借贷款账户"; no terms, monthly, equal instalments, starting and ending today. The rate
    // list is marked stale.
    void Clear() override;

    // ---- Terms. Every setter does nothing (true) when the value does not change.
    double GetAnnualRate() const { return AnnualRate / 1000000.0; }
    // The opening rate; on a stored loan the history's opening entry (dated BeginDate) follows.
    bool SetAnnualRate(double Rate);
    // The principal. On a stored loan the principal already repaid stays repaid (RemainSum moves by
    // the same amount) and the difference is booked as a balance adjustment of the loan account
    // ("借贷款账户初始本金调整").
    bool SetCorpusSum(double Value);
    // True when NewCorpus (sign ignored) is not below the principal already repaid.
    bool CheckCorpusSum(double NewCorpus) const;
    int GetTimes() const { return Times; }
    // On a stored loan the remaining count moves by the same difference.
    bool SetTimes(int Value);
    // Both counts; nothing (true) when Times < RemainTimes.
    bool SetTimesAndRemain(int ATimes, int RemainTimes);
    double GetPaySum() const { return PaySum; }
    bool SetPaySum(double Value);
    double GetRemainSum() const { return RemainSum; }
    bool SetRemainSum(double Value);
    bool SetRemainTimes(int Value); // PaidTimes: the instalments that remain
    bool SetPayFreq(int Months);
    bool SetPayMode(int Value);
    bool SetBeginDate(TDateTime Date); // the rate history and PaySum stay as they are
    bool SetAheadDays(int Days);       // kept in the plan only
    // The terms after a prepayment (stored loans only; the dialog has saved its transaction): the
    // book gets RemainSum, Times = RemainTimes + GetPaidCount, PaidTimes = RemainTimes and PaySum;
    // the object takes RemainSum and PaidTimes only (reload it before using Times or PaySum).
    bool ApplyPrepayment(int RemainTimes, double APaySum, double ARemainSum);
    // One instalment fewer remains (a new instalment transaction was stored).
    bool DecRemainTimes();

    // ---- Rate history.
    // Loaded from the book on first use; a loan without rows has one entry: BeginDate with the
    // opening rate.
    const TDebtRateList &GetRates();
    // Stores Rate from Date on (a rate already given for that day is replaced). When that entry is
    // the one in force at the next pay date, PaySum is recomputed. False, nothing changed, when the
    // book refuses.
    bool SaveRate(double Rate, TDateTime Date);
    // Removes the change of that day; PaySum is recomputed when it was the one in force at the next
    // pay date. False, nothing changed, when the book refuses.
    bool DeleteRate(TDateTime Date);
    // The rate in force on Date: that of the last change strictly before Date, or the first entry
    // when Date is on or before it. EntryDate is that entry's date.
    void GetRateEntryAt(TDateTime Date, TDateTime &EntryDate, double &Rate);
    double GetRateAt(TDateTime Date);
    // The last change with FromDate <= date < ToDate; false (Date and Rate 0) when none or when the
    // history has fewer than two entries.
    bool FindRateChange(TDateTime &Date, double &Rate, TDateTime FromDate, TDateTime ToDate);

    // ---- Pay dates and schedules.
    static int DaysOfMonth(int Year, int Month); // 0 for a month outside 1..12
    // Date moved to the loan's pay day (BeginDate's day, or the month's last day) in its month.
    TDateTime AlignToPayDay(TDateTime Date) const;
    // The latest recorded instalment (kinds 37, 38), else the due date of the last instalment
    // counted as paid.
    TDateTime GetLastPayDate();
    TDateTime GetNextPayDate(); // today for PayMode 0
    // The split of the next instalment (not rounded); both 0 for a loan without ID or plan.
    void GetCurrentPayment(double &Principal, double &Interest);
    // Every remaining instalment from the next one, the rate changes applied (an instalment due on
    // the day of a change still uses the old rate).
    void GetRepaySchedule(TPayList &List);
    // The instalments held by the current PaySum at Rate, PaidTimes of them, appended to List; the
    // last settles the rest of the principal.
    void ScheduleFromPaySum(TPayList &List, double Rate) const;
    // The principal and interest due in each month of Year (ten-thousandths; negative for a debt).
    // Untouched unless both spans have 12 entries; zeros for an ID that is no loan with a plan.
    static void GetMonthPayments(int AcctID, int Year, std::span<Currency> Principal, std::span<Currency> Interest);
    int GetPaidCount();       // recorded instalment transactions (kinds 37, 38)
    double GetInterestSum();  // loan interest (categories 52, 53) recorded on the loan's transactions

    // ---- Computations without the account's fields.
    // List := the Periods instalments of a new loan (PayMode 1 or 2, Periods > 0); else untouched.
    static void CalcSchedule(int APayMode, int Periods, TPayList &List, int APayFreq, double Rate, double Principal);
    // The principal outstanding after PaidCount instalments; Payment := the instalment.
    static double CalcRemainSum(int APayMode, int PaidCount, int APayFreq, int Periods, double Rate, double Corpus,
                                double &Payment);
    // The number of instalments (rounded half to even) that repay Principal with PaySum; 0 for
    // PaySum <= 0 or another mode. An equal instalment that does not exceed a month's interest never
    // repays the loan: the user is told ("每期还款额不足以支付利息，无法还清贷款！") and 0 comes back.
    static int CalcRemainTimes(int APayMode, int APayFreq, double Principal, double Rate, double APaySum);

    // ---- Keeping the instalment and the plan current (stored loans; the setters call them).
    // PaySum from the terms when Force, or when a rate change falls in the current period.
    bool RecalcPaySum(bool Force);
    bool RefreshRepayPlan();

    int AheadDays = 3;         // reminder lead of the plan (kept in TBSchedule)
    bool RatesLoaded = false;  // the rate list holds the book's rows
    int AnnualRate = 0;        // opening annual rate x 1,000,000
    double CorpusSum = 0;      // principal at the start (signed)
    int Times = 0;             // instalments of the whole loan
    double PaySum = 0;         // PayMode 1: the whole instalment; 2: its principal part
    double RemainSum = 0;      // outstanding principal (signed)
    int PayFreq = 1;           // months between instalments
    int PaidTimes = 0;         // instalments that REMAIN ("剩余期次")
    TDateTime BeginDate = 0;
    int PayMode = dpmEqualPayment;
    int Creditor = 0;          // TBPerson
    int Cautionern = 0;        // guarantor (TBPerson), 0 when none
    TDateTime EndDate = 0;     // due date of the last instalment
    int AssetAcctID = 0;       // major-asset account financed, 0 when none

protected:
    bool LoadKindRow() override;
    bool SaveKindRow() override;
    bool DeleteKindRows() override; // the terms, the plan and the rate history

private:
    struct TTerms;
    TTerms GetTerms() const;
    void SetTerms(const TTerms &Terms);
    // Runs Steps as one unit on a stored loan; on failure the object's terms are put back.
    template <typename F> bool RunStored(const char *What, F Steps);

    bool Stored() const { return ID > 0; }
    TDateTime StoredEndDate(); // the due date of the last remaining instalment
    void LoadRates();
    bool WriteRate(double Rate, TDateTime Date);
    bool WritePlan(bool NewPlan, int PlanID, bool EndFlag);
    QString PlanName() const;

    TDebtRateList Rates;
};
