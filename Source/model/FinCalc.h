#pragma once
// The financial calculators: savings with the interest tax as it changed over time, loan schedules,
// personal income tax, exchange amounts, and a bounded root search (implied loan rates, target
// selling prices). Amounts are floating-point currency units; results the user sees are rounded to
// two decimals where noted.
//
// The interest tax on savings: interest earned before 1999-11-01 is untaxed, from 1999-11-01 to
// 2007-08-14 taxed at 20 %, from 2007-08-15 on at 5 %. With tax deduction a deposit's term is split
// at those dates and each part taxed at its own rate.
#include "JetDate.h"
#include "tvObject.h"

#include <QString>

#include <vector>

class TBondCalc;

// Savings. Rate is the annual rate in per cent; of TermMonths the whole part counts for the
// calendar; dates are day counts. Results rounded to two decimals unless noted.
class TSavingCalc : public TtvObject
{
public:
    // Maturity amount of a lump-sum deposit. A deposit made on the 31st counts from the 30th.
    static double CalcLumpSumEndAmount(bool TaxDeduct, double Rate, double TermMonths, double Principal,
                                       TDateTime BeginDate);
    // The principal that reaches EndAmount.
    static double CalcLumpSumPrincipal(bool TaxDeduct, double Rate, double TermMonths, double EndAmount,
                                       TDateTime BeginDate);
    // Maturity amount of a saving of MonthlyDeposit every month.
    static double CalcMonthlyEndAmount(bool TaxDeduct, double Rate, double TermMonths, double MonthlyDeposit,
                                       TDateTime BeginDate);
    // The monthly deposit that reaches EndAmount.
    static double CalcMonthlyDeposit(bool TaxDeduct, double Rate, double TermMonths, double EndAmount,
                                     TDateTime BeginDate);
    // A lump sum paid out in monthly parts of MonthlyAmount: the amount deposited.
    static double CalcWithdrawalEndAmount(bool TaxDeduct, double Rate, double TermMonths, double MonthlyAmount,
                                          TDateTime BeginDate);
    // Interest at a demand rate (Rate a fraction) between two dates, 30 days to the month and 360 to
    // the year; 80 % of it with tax deduction. Not rounded.
    static double CalcDemandInterest(bool TaxDeduct, TDateTime EndDate, TDateTime BeginDate, double Rate,
                                     double Principal);

    // The years from Start to End counted 30/360, both days included, days capped at 30.
    static double Years360(TDateTime Start, TDateTime End);
    // The value as "%0.2f" text read back.
    static double RoundTo2(double Value);
};

// One instalment of a loan schedule.
struct TPayItem
{
    double Principal = 0;
    double Interest = 0;
};
using TPayList = std::vector<TPayItem>;

// Loans. Rate is the annual rate as a fraction; PayFreq the months between two payments; the
// periodic rate is Rate x PayFreq / 12. Nothing is rounded.
class TLoanCalc : public TtvObject
{
public:
    // Empties List (nothing for nullptr).
    static void ClearPayList(TPayList *List);
    // Periods equal instalments (principal plus interest), each split into the interest on the
    // outstanding principal and the rest as principal. No instalments for Periods below 1.
    static void CalcEqualPayment(int Periods, int PayFreq, TPayList &List, double Rate, double Principal);
    // Periods equal principal parts with the interest on the principal outstanding before each.
    static void CalcEqualPrincipal(int Periods, int PayFreq, TPayList &List, double Rate, double Principal);
    // The present value of Periods payments of Payment.
    static void CalcPresentValue(int Periods, int PayFreq, double &Value, double Rate, double Payment);
    // The first equal instalment.
    static void CalcFirstPayment(int Periods, int PayFreq, TPayItem &Item, double Rate, double Principal);
    // The periodic rate (between 0 and UpperBound) at which Periods payments of Payment are worth
    // Principal. When the search does not reach its tolerance the result is its last estimate and
    // *Converged (when given) is false. A loan paid yearly needs a bound above 1/12 per period.
    static double CalcRate(int Periods, double Principal, double Payment, bool *Converged = nullptr,
                           double UpperBound = 1.0 / 12);
};

// Personal income tax of one income. IncomeKind is the item of the tax calculator's list:
// 0 "月工资/薪金所得（普通劳动者）", 1 "月工资/薪金所得（外籍人员、驻外人员）",
// 2 "个体工商户生产、经营所得（年度）", 3 "对企事业单位的承包经营、承租经营所得", 4 "劳务报酬所得",
// 5 "稿酬所得", 6 "特许权使用费所得", 7 "利息、股息、红利所得", 8 "财产租赁所得",
// 9 "财产转让所得", 10 "偶然所得、其他所得". Any other kind: 0. Never negative; not rounded.
class TTaxCalc : public TtvObject
{
public:
    static double CalcIncomeTax(int IncomeKind, double Income, double Deduction);
};

class TCurrExchangeCalc : public TtvObject
{
public:
    // The abbreviations of the two currency objects joined by "/" (an unknown currency: empty).
    static QString GetPairName(int CurrID1, int CurrID2);
    static QString JoinPairName(const QString &Name1, const QString &Name2); // Name1 + "/" + Name2
};

// An exchange at Rate (units received per unit paid): fills in the missing side. Nothing at rate 0;
// both sides given: unchanged.
void CompleteExchangeSums(double Rate, double &OutSum, double &InSum);
// The paid amount for a received one (InSum / Rate) and the received amount for a paid one
// (OutSum x Rate); 0 at rate 0.
double CalcExchangeOutSum(double Rate, double InSum);
double CalcExchangeInSum(double Rate, double OutSum);

// A golden-section search for a root of Func between two bounds: it minimises Func squared and
// stops when that is at most Tolerance, or after 101 rounds with Converged false. Each search
// narrows the bounds, so a second Solve without new bounds starts from the narrowed interval.
class TPowerApproach : public TtvObject
{
public:
    TPowerApproach() = default;
    ~TPowerApproach() override = default;

    virtual double Func(double X) = 0;
    // The root found: the last midpoint (also when the rounds ran out). Bounds that are equal give
    // the lower bound at once. While a search runs, pending events of a running application other
    // than user input are processed now and then, so the window stays painted.
    virtual double Solve();

    static constexpr int SearchRounds = 101;

    bool Converged = true;
    int MaxRounds = 100; // kept for callers; the search itself always allows SearchRounds
    double Tolerance = 1e-6; // on the square of Func
    double LowerBound = 0;
    double UpperBound = 0;
};

// The periodic rate at which Periods payments of Payment are worth Principal; bounds 0 and 1/12.
class TCalcRate : public TPowerApproach
{
public:
    TCalcRate();
    double Func(double X) override;

    double Principal = 0;
    double Payment = 0;
    int Periods = 0;
};

// The selling price per unit at which a holding of Quantity units that cost TotalCost returns
// ProfitRate after the trading fees of the sale; bounds 0 and 100 until Solve sets its own.
class TCalcSecuPrice : public TPowerApproach
{
public:
    TCalcSecuPrice();
    ~TCalcSecuPrice() override;
    double Func(double X) override;
    // 0 when Quantity is not above 0. Reads the security's code and type; bonds (types 3 and 4) are
    // searched per unit of face value and the result given per 100. The upper bound is widened until
    // it encloses the answer; when no price does, 0 with Bracketed (and Converged) false.
    double Solve() override;

    bool Bracketed = true;

    bool Per100 = false;
    QString SecuCode;
    int SecuType = 0;
    double TotalCost = 0;
    double ProfitRate = 0; // a fraction
    int Quantity = 0;
    int AcctID = 0;
    int ObjectID = 0;
    // The fee calculator to use (the open book's); none: one of its own, made on first use.
    TBondCalc *FeeCalc = nullptr;

private:
    TBondCalc *m_ownFeeCalc = nullptr;
};
