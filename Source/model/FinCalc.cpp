/*
 * Computes savings maturity amounts, loan payments, income tax, exchange sums, and rates or prices
 * found by search. Lump-sum deposits split their term by tax period through TaxPeriods and
 * Years360, while monthly kinds use the closed formulas of MonthlyFactor. Savings end amounts take
 * the rate in percent; demand interest and loans take a fraction. The searches share
 * TPowerApproach::Solve, which narrows a bracket around the zero of the Func a subclass supplies,
 * so the inputs must be set before Solve is called.
 */
#include "FinCalc.h"

#include "BondCalc.h"
#include "TransObject.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The tax periods of savings interest.
TDateTime TaxFrom20() { return jetdate::encodeDate(1999, 11, 1); }    // first day taxed at 20 %
// The day before TaxFrom20. Each pair of dates must stay adjacent, because Years360 counts both
// end days and a gap or overlap would lose or double interest.
TDateTime LastUntaxed() { return jetdate::encodeDate(1999, 10, 31); }
TDateTime TaxFrom5() { return jetdate::encodeDate(2007, 8, 15); }     // first day taxed at 5 %
TDateTime LastTaxed20() { return jetdate::encodeDate(2007, 8, 14); }

TDateTime FinCalcAddMonths(TDateTime Date, int Months)
{
    return jetdate::fromDate(jetdate::toDate(Date).addMonths(Months));
}

// Calendar months from X to Y, whatever the days.
int MonthsBetween(TDateTime X, TDateTime Y)
{
    // From 20 December 2006 to 5 March 2007 this gives 12 x 1 + (3 - 12) = 3.
    const QDate x = jetdate::toDate(X);
    const QDate y = jetdate::toDate(Y);
    return 12 * (y.year() - x.year()) + (y.month() - x.month());
}

// The lengths in years of the untaxed, 20 % and 5 % parts of a deposit from Start to End (the day
// before maturity).
struct TTaxYears
{
    double Untaxed = 0;
    double At20 = 0;
    double At5 = 0;
};

// Cuts the term at the two tax changes so that no day falls in two parts. From 1 August 2007 to 31
// January 2008, 14 days go to At20 and 5 months and 16 days to At5, together half a year.
TTaxYears TaxPeriods(TDateTime Start, TDateTime End)
{
    const TDateTime d1 = TaxFrom20();
    const TDateTime last20 = LastTaxed20();
    TTaxYears y;
    if (Start < d1)
        y.Untaxed = End < d1 ? TSavingCalc::Years360(Start, End) : TSavingCalc::Years360(Start, LastUntaxed());
    if (Start <= last20 && End > d1) {
        if (Start < d1 && End <= last20)
            y.At20 = TSavingCalc::Years360(d1, End);
        else if (Start >= d1 && End <= last20)
            y.At20 = TSavingCalc::Years360(Start, End);
        else if (Start >= d1 && End > last20)
            y.At20 = TSavingCalc::Years360(Start, last20);
        else
            y.At20 = TSavingCalc::Years360(d1, last20);
    }
    if (End > last20)
        y.At5 = Start > last20 ? TSavingCalc::Years360(Start, End) : TSavingCalc::Years360(TaxFrom5(), End);
    return y;
}

// The interest per unit of principal over the tax periods of a lump-sum deposit: r x (Y0 + 0.8 Y20
// + 0.95 Y5), each part only when its length is above 0.
double TaxedLumpSumFactor(double r, double TermMonths, TDateTime BeginDate)
{
    TDateTime b = std::trunc(BeginDate);
    // Months count as 30 days, so a deposit begun on the 31st is treated as begun on the 30th.
    if (jetdate::toDate(b).day() == 31)
        b -= 1;
    // The maturity day earns nothing, hence the day before it. Three months from 1 March end on 31
    // May, which Years360 counts as exactly 0.25. A fraction of a month is cut off here.
    const TDateTime end = FinCalcAddMonths(b, int(std::trunc(TermMonths))) - 1;
    const TTaxYears y = TaxPeriods(b, end);
    double f = 0;
    if (y.Untaxed > 0)
        f += r * y.Untaxed;
    if (y.At20 > 0)
        f += r * y.At20 * 0.8;
    if (y.At5 > 0)
        f += r * y.At5 * 0.95;
    return f;
}

// The interest factor of k monthly deposits.
double S(double r, double k) { return r * k * (k + 1) / 2 / 12; }

// The interest factor of a monthly saving (per unit of monthly deposit), or, with Withdrawal, of a
// lump sum paid out by month (per unit of monthly part).
double MonthlyFactor(bool TaxDeduct, double Rate, double TermMonths, TDateTime BeginDate, bool Withdrawal)
{
    const double r = Rate / 100;
    const int n = int(std::trunc(TermMonths));
    const TDateTime b = std::trunc(BeginDate);
    const TDateTime m = FinCalcAddMonths(b, n);
    const TDateTime d1 = TaxFrom20();
    const TDateTime d2 = TaxFrom5();
    // The day of the month in 30-day months; it decides how a month that contains a tax change is
    // divided.
    const double dd = std::min(jetdate::toDate(b).day(), 30);
    // Interest while the balance falls from a monthly parts to c: T(12, 9) covers months with 12,
    // 11 and 10 parts, r x 33 / 12.
    auto T = [r](double a, double c) { return r * (a * (a + 1) / 2 - c * (c + 1) / 2) / 12; };

    // The first deposit earns n months and the last one 1. Twelve months at 2.25 % make 78
    // deposit-months, so the factor is 0.0225 x 78 / 12 = 0.14625. A lump sum paid out monthly
    // gives the same sum in reverse order.
    if (!TaxDeduct)
        return S(r, n);
    // The whole term lies inside one tax period, so a single tax rate applies to all the interest.
    if (m < d1 || b >= d2 || (d1 <= b && m < d2)) {
        const double t = b < d1 ? 0 : (b < d2 ? 0.2 : 0.05);
        return S(r, n) * (1 - t);
    }
    // From here the term spans a change of the tax.
    const double e = (dd < 15 ? 15 : 45) - dd;
    // The interest month that contains 15 August 2007 has e days at 20 % and g days at 5 %,
    // together 30. For day 10 the split is 5 and 25; for day 20, whose interest month began in
    // July, it is 25 and 5.
    const double g = dd < 15 ? dd + 15 : dd - 15;
    // Whole months after that split month. For day 10 and maturity in February 2008, 6 calendar
    // months less the split one leave 5.
    const double h = MonthsBetween(d2, m) - (dd < 15 ? 1 : 0);
    if (b < d1 && m < d2) {
        // Whole months before the one that contains 1 November 1999. A start on 10 August 1999
        // gives k = 2; the month from 10 October then has 31 - 10 = 21 untaxed days and 10 - 1 = 9
        // taxed ones.
        const double k = MonthsBetween(b, d1) - 1;
        const double mm = MonthsBetween(d1, m);
        // During the split month k + 1 deposits are standing. They go on earning for mm more
        // months, while S(r, mm) adds the deposits made after it.
        if (!Withdrawal)
            return S(r, k) + r * (k + 1) * (31 - dd) / 360 + 0.8 * r * (k + 1) * (dd - 1) / 360 +
                   0.8 * (r * (k + 1) * mm / 12 + S(r, mm));
        // A withdrawal plan runs the other way: n - k parts are left in the split month, and the
        // remaining mm months run down to one part.
        return T(n, n - k) + r * (n - k) * (31 - dd) / 360 + 0.8 * r * (n - k) * (dd - 1) / 360 + 0.8 * S(r, mm);
    }
    if (b < d1) {
        const double k = MonthsBetween(b, d1) - 1;
        // Whole months between the two split months, all taxed at 20 %. From day 15 on, the second
        // split month already begins in July, so there is one fewer.
        const double w = MonthsBetween(d1, d2) - (dd >= 15 ? 1 : 0);
        if (!Withdrawal) {
            // The deposits standing in the second split month: k + 1 up to the first one, w in
            // between and one more. With k = 2 and w = 93 that is 97.
            const double K = k + 1 + w + 1;
            return S(r, k) + r * (k + 1) * (31 - dd) / 360 +
                   0.8 * (r * (k + 1) * (dd - 1) / 360 + r * (k + 1) * w / 12 + S(r, w) + r * K * e / 360) +
                   0.95 * (r * K * g / 360 + r * K * h / 12 + S(r, h));
        }
        // L is the number of parts left in the first split month. Over the next w months the
        // balance is L - 1 down to L - w, which sums to L x w - w x (w + 1) / 2; then L - 1 - w
        // parts remain for the second split month.
        const double L = n - k;
        return T(n, L) + r * L * (31 - dd) / 360 +
               0.8 * (r * L * (dd - 1) / 360 + r * (L * w - w * (w + 1) / 2) / 12 + r * (L - 1 - w) * e / 360) +
               0.95 * (r * (L - 1 - w) * g / 360 + S(r, h));
    }
    // Begun in the 20 % period, maturing in the 5 % period.
    const double w = MonthsBetween(b, d2) - (dd >= 15 ? 1 : 0);
    // A start on 10 May 2007 gives w = 3, and the deposits of May, June, July and August, w + 1 =
    // 4, stand during the split month.
    if (!Withdrawal)
        return 0.8 * (S(r, w) + r * (w + 1) * e / 360) +
               0.95 * (r * (w + 1) * g / 360 + r * (w + 1) * h / 12 + S(r, h));
    // After w payments L parts remain for the split month; S(r, h) covers the last h months down
    // to one part.
    const double L = n - w;
    return 0.8 * (T(n, L) + r * L * e / 360) + 0.95 * (r * L * g / 360 + S(r, h));
}

// Lets a running application paint while a long search runs; user input waits, so nothing can
// start another operation in the middle of this one.
void LetApplicationBreathe()
{
    // Without an application object, as in a plain tool, there are no events to process.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

struct TTaxRow
{
    double UpTo; // the row holds up to this taxable amount; the last row holds everything above
    double RatePercent;
    double QuickDeduction;
};

template <size_t N>
double TaxByTable(const TTaxRow (&Table)[N], double Taxable)
{
    // Starts with the last row, which holds amounts above every limit; its own UpTo is never
    // compared. The rows must be in ascending order, and a limit belongs to its lower row.
    const TTaxRow *row = &Table[N - 1];
    for (size_t i = 0; i + 1 < N; ++i)
        if (Table[i].UpTo >= Taxable) {
            row = &Table[i];
            break;
        }
    // The deduction makes the tax continuous across rows: in the wage table, 2000 gives 200 - 25 =
    // 175 at 10 % and 300 - 125 = 175 at 15 %. A negative amount lands in the first row and gives
    // a negative tax, which CalcIncomeTax raises to 0.
    return Taxable * row->RatePercent / 100 - row->QuickDeduction;
}

const TTaxRow WageTable[] = {{500, 5, 0},          {2000, 10, 25},       {5000, 15, 125},
                             {20000, 20, 375},     {40000, 25, 1375},    {60000, 30, 3375},
                             {80000, 35, 6375},    {100000, 40, 10375},  {0, 45, 15375}};
const TTaxRow BusinessTable[] = {{5000, 5, 0}, {10000, 10, 250}, {30000, 20, 1250}, {50000, 30, 4250}, {0, 35, 6750}};
const TTaxRow LabourTable[] = {{20000, 20, 0}, {50000, 30, 2000}, {0, 40, 7000}};

} // namespace

// ------------------------------------------------------------------------------------------------
// TSavingCalc

double TSavingCalc::RoundTo2(double Value)
{
    // Rounds by formatting, so the binary value decides: 1.005 is stored slightly below that and
    // becomes 1.00.
    const double rounded = QString::asprintf("%0.2f", Value).toDouble();
    return rounded == 0 ? 0 : rounded; // no "-0"
}

// Length in 30/360 years with both end days counted. From 15 August 2007 to 31 January 2008, the
// 31st becomes 30, leaving 5 months and 30 - 15 + 1 = 16 days: 5/12 + 16/360.
double TSavingCalc::Years360(TDateTime Start, TDateTime End)
{
    const QDate s = jetdate::toDate(Start);
    const QDate e = jetdate::toDate(End);
    const int d1 = std::min(s.day(), 30);
    const int d2 = std::min(e.day(), 30);
    int y = e.year() - s.year();
    int m = e.month() - s.month();
    if (m < 0) {
        m += 12;
        --y;
    }
    int d = d2 - d1 + 1;
    // Borrows a month of 30 days: 20 January to 10 March is 1 month and 10 + 30 - 20 + 1 = 21
    // days. Taking that month may in turn need 12 months from the year.
    if (d2 < d1) {
        d = d2 + 30 - d1 + 1;
        if (--m < 0) {
            m += 12;
            --y;
        }
    }
    return y + m / 12.0 + d / 360.0;
}

double TSavingCalc::CalcLumpSumEndAmount(bool TaxDeduct, double Rate, double TermMonths, double Principal,
                                         TDateTime BeginDate)
{
    const double r = Rate / 100;
    // Untaxed, 10000 at 2.25 % for 12 months gives 10225. Begun on 1 January 2008 with tax, the
    // factor is 0.0225 x 0.95 and the result 10213.75.
    if (!TaxDeduct)
        return RoundTo2(Principal + Principal * TermMonths * r / 12);
    return RoundTo2(Principal + Principal * TaxedLumpSumFactor(r, TermMonths, BeginDate));
}

double TSavingCalc::CalcLumpSumPrincipal(bool TaxDeduct, double Rate, double TermMonths, double EndAmount,
                                         TDateTime BeginDate)
{
    // The interest factor depends on rate, term and date but not on the principal, so the end
    // amount can simply be divided by it. Rounding means the way back may differ by a cent.
    const double r = Rate / 100;
    if (!TaxDeduct)
        return RoundTo2(EndAmount / (1 + TermMonths * r / 12));
    return RoundTo2(EndAmount / (1 + TaxedLumpSumFactor(r, TermMonths, BeginDate)));
}

double TSavingCalc::CalcMonthlyEndAmount(bool TaxDeduct, double Rate, double TermMonths, double MonthlyDeposit,
                                         TDateTime BeginDate)
{
    // The factor covers interest only; the deposits themselves are added below. 200 a month for 12
    // months at 2.25 % untaxed gives 2400 + 200 x 0.14625 = 2429.25.
    const double f = MonthlyFactor(TaxDeduct, Rate, TermMonths, BeginDate, false);
    return RoundTo2(MonthlyDeposit * f + TermMonths * MonthlyDeposit);
}

double TSavingCalc::CalcMonthlyDeposit(bool TaxDeduct, double Rate, double TermMonths, double EndAmount,
                                       TDateTime BeginDate)
{
    const double f = MonthlyFactor(TaxDeduct, Rate, TermMonths, BeginDate, false);
    const double divisor = TermMonths + f;
    // A zero term makes the divisor 0; the answer is then 0 instead of a division by zero.
    return divisor == 0 ? 0 : RoundTo2(EndAmount / divisor);
}

double TSavingCalc::CalcWithdrawalEndAmount(bool TaxDeduct, double Rate, double TermMonths, double MonthlyAmount,
                                            TDateTime BeginDate)
{
    // The result is the total paid out over the term, all monthly parts plus interest, not a
    // balance left at the end.
    const double f = MonthlyFactor(TaxDeduct, Rate, TermMonths, BeginDate, true);
    return RoundTo2(MonthlyAmount * f + TermMonths * MonthlyAmount);
}

double TSavingCalc::CalcDemandInterest(bool TaxDeduct, TDateTime EndDate, TDateTime BeginDate, double Rate,
                                       double Principal)
{
    const QDate e = jetdate::toDate(EndDate);
    const QDate b = jetdate::toDate(BeginDate);
    // 30-day months without the end day, unlike Years360: 10 January to 10 March is 60 days. At a
    // Rate of 0.0036, here a fraction, 10000 earns 6, or 4.80 with tax deducted.
    const double days = (e.year() - b.year()) * 360 + (e.month() - b.month()) * 30 + e.day() - b.day();
    const double interest = days * Rate * Principal / 360;
    return TaxDeduct ? interest * 0.8 : interest;
}

// ------------------------------------------------------------------------------------------------
// TLoanCalc

void TLoanCalc::ClearPayList(TPayList *List)
{
    if (List)
        List->clear();
}

namespace {

double EqualPayment(int Periods, double r, double Principal)
{
    // The annuity formula would divide 0 by 0 at a zero rate. Periods must be at least 1, which
    // the callers check first.
    if (r == 0)
        return Principal / Periods;
    const double grow = std::pow(1 + r, Periods);
    return Principal * r * grow / (grow - 1);
}

} // namespace

void TLoanCalc::CalcEqualPayment(int Periods, int PayFreq, TPayList &List, double Rate, double Principal)
{
    ClearPayList(&List);
    if (Periods < 1)
        return;
    // Turns the yearly fraction into a rate per payment: 0.06 with a payment every 3 months gives
    // 0.015.
    const double r = Rate * PayFreq / 12;
    const double payment = EqualPayment(Periods, r, Principal);
    double outstanding = Principal;
    List.reserve(size_t(Periods));
    for (int i = 0; i < Periods; ++i) {
        TPayItem item;
        // Interest is due on what is still owed and the rest of the fixed payment repays
        // principal. For 1000 over 2 periods at 10 % the payment is 576.19: first 100 and 476.19,
        // then 52.38 and 523.81. Nothing is rounded.
        item.Interest = r * outstanding;
        item.Principal = payment - item.Interest;
        List.push_back(item);
        outstanding -= item.Principal;
    }
}

void TLoanCalc::CalcEqualPrincipal(int Periods, int PayFreq, TPayList &List, double Rate, double Principal)
{
    ClearPayList(&List);
    if (Periods < 1)
        return;
    const double r = Rate * PayFreq / 12;
    double outstanding = Principal;
    List.reserve(size_t(Periods));
    for (int i = 0; i < Periods; ++i) {
        TPayItem item;
        // The principal part is constant, so the payments shrink with the interest: 1200 over 12
        // periods at 1 % starts with interest of 12, then 11.
        item.Principal = Principal / Periods;
        item.Interest = r * outstanding;
        List.push_back(item);
        outstanding -= item.Principal;
    }
}

void TLoanCalc::CalcPresentValue(int Periods, int PayFreq, double &Value, double Rate, double Payment)
{
    const double r = Rate / 12 * PayFreq;
    if (r == 0) {
        Value = Payment * Periods;
        return;
    }
    // The inverse of EqualPayment: the loan that a fixed payment can repay. Two payments of 576.19
    // at 10 % are worth about 1000.
    const double grow = std::pow(1 + r, Periods);
    Value = Payment * (grow - 1) / (r * grow);
}

void TLoanCalc::CalcFirstPayment(int Periods, int PayFreq, TPayItem &Item, double Rate, double Principal)
{
    Item = TPayItem();
    if (Periods < 1)
        return;
    // Must match the first step of CalcEqualPayment; it only saves building the list.
    const double r = Rate * PayFreq / 12;
    const double payment = EqualPayment(Periods, r, Principal);
    Item.Interest = Principal * r;
    Item.Principal = payment - Item.Interest;
}

double TLoanCalc::CalcRate(int Periods, double Principal, double Payment, bool *Converged, double UpperBound)
{
    TCalcRate calc;
    calc.UpperBound = UpperBound;
    calc.Periods = Periods;
    calc.Principal = Principal;
    calc.Payment = Payment;
    // The result is the rate per payment period, not per year. Solve returns its last midpoint
    // even when the search fails, so Converged is the only sign of that.
    const double rate = calc.Solve();
    if (Converged)
        *Converged = calc.Converged;
    return rate;
}

// ------------------------------------------------------------------------------------------------
// TTaxCalc

double TTaxCalc::CalcIncomeTax(int IncomeKind, double Income, double Deduction)
{
    double tax = 0;
    switch (IncomeKind) {
    case 0:
        // With an Income of 5000 and a Deduction of 2000, 3000 is taxable: 450 - 125 = 325.
        tax = TaxByTable(WageTable, Income - Deduction);
        break;
    case 1:
        // This kind subtracts a fixed 4000 and ignores Deduction.
        tax = TaxByTable(WageTable, Income - 4000);
        break;
    case 2:
    case 3:
        tax = TaxByTable(BusinessTable, Income);
        break;
    case 4:
        // Above 4000 a flat 20 % of the income is left out and Deduction is not used: 30000 leaves
        // 24000, taxed at 7200 - 2000 = 5200.
        if (Income > 4000) {
            const double c = Income * 0.8;
            tax = c > 20000 ? TaxByTable(LabourTable, c) : c * 0.2;
        } else {
            tax = (Income - Deduction) * 0.2;
        }
        break;
    case 5:
        // The tax itself is cut by 30 %: 10000 gives 8000 x 0.2 x 0.7 = 1120.
        tax = Income > 4000 ? Income * 0.8 * 0.2 * 0.7 : (Income - Deduction) * 0.2 * 0.7;
        break;
    case 6:
    case 8:
        tax = Income > 4000 ? Income * 0.8 * 0.2 : (Income - Deduction) * 0.2;
        break;
    case 7:
    case 9:
    case 10:
        tax = Income * 0.2;
        break;
    default:
        tax = 0;
        break;
    }
    return tax < 0 ? 0 : tax;
}

// ------------------------------------------------------------------------------------------------
// Exchange

QString TCurrExchangeCalc::GetPairName(int CurrID1, int CurrID2)
{
    auto abbr = [](int ID) {
        TCurrencyObj currency;
        // A currency that cannot be loaded becomes an empty side, such as "USD/".
        return currency.Load(ID) ? currency.EnglishAbbr : QString();
    };
    return JoinPairName(abbr(CurrID1), abbr(CurrID2));
}

QString TCurrExchangeCalc::JoinPairName(const QString &Name1, const QString &Name2)
{
    return Name1 + QLatin1Char('/') + Name2;
}

void CompleteExchangeSums(double Rate, double &OutSum, double &InSum)
{
    // A sum of 0 means not known yet. Without a rate both sums stay untouched; otherwise the
    // missing one is filled in, so at a rate of 7, 100 out gives 700 in. Two sums already given
    // are left alone.
    if (Rate == 0)
        return;
    if (InSum == 0)
        InSum = OutSum * Rate;
    if (OutSum == 0)
        OutSum = InSum / Rate;
}

double CalcExchangeOutSum(double Rate, double InSum) { return Rate == 0 ? 0 : InSum / Rate; }

double CalcExchangeInSum(double Rate, double OutSum) { return Rate == 0 ? 0 : OutSum * Rate; }

// ------------------------------------------------------------------------------------------------
// The root search

double TPowerApproach::Solve()
{
    if (LowerBound == UpperBound)
        return LowerBound;
    if (LowerBound > UpperBound)
        std::swap(LowerBound, UpperBound);
    Converged = false;
    // Squaring turns the zero of Func into a minimum, so the search compares sizes and not signs.
    // It therefore needs a bracket with one root and Func moving steadily through it.
    auto g = [this](double X) {
        const double v = Func(X);
        return v * v;
    };
    double mid = (LowerBound + UpperBound) / 2;
    for (int round = 0; round < SearchRounds; ++round) {
        if (round % 8 == 0)
            LetApplicationBreathe();
        // Each round keeps 61.8 % of the bracket: from 0 to 1 the probes are 0.382 and 0.618, and
        // the end beyond the worse probe is cut off. The members themselves shrink, so the bounds
        // must be set again before another search.
        const double d = (UpperBound - LowerBound) * 0.618;
        const double x1 = UpperBound - d;
        const double x2 = LowerBound + d;
        if (g(x2) >= g(x1))
            UpperBound = x2;
        else
            LowerBound = x1;
        mid = (LowerBound + UpperBound) / 2;
        // Tolerance applies to the square: 0.0001 would accept a Func within 0.01 of zero.
        if (g(mid) <= Tolerance) {
            Converged = true;
            break;
        }
    }
    return mid;
}

TCalcRate::TCalcRate()
{
    LowerBound = 0;
    UpperBound = 1.0 / 12;
}

double TCalcRate::Func(double X)
{
    // Discounts the payments one by one. A higher rate lowers their present value, so the result
    // rises with X and is zero at the wanted rate.
    double present = 0;
    double discount = 1;
    for (int a = 1; a <= Periods; ++a) {
        discount /= 1 + X;
        present += Payment * discount;
    }
    return Principal - present;
}

TCalcSecuPrice::TCalcSecuPrice()
{
    LowerBound = 0;
    UpperBound = 100;
}

// Deletes only the calculator made here; one set by the caller in FeeCalc stays the caller's.
TCalcSecuPrice::~TCalcSecuPrice() { delete m_ownFeeCalc; }

double TCalcSecuPrice::Func(double X)
{
    if (!FeeCalc) {
        if (!m_ownFeeCalc)
            m_ownFeeCalc = new TBondCalc;
        FeeCalc = m_ownFeeCalc;
    }
    // X is the price of one unit, while the fee calculation gets the quoted price, which for
    // Per100 securities is for 100 units.
    const double price = Per100 ? X * 100 : X;
    double total = 0;
    double commission = 0;
    FeeCalc->CalcTradeFee(ObjectID, Quantity, price, total, commission, AcctID, SecuCode, SecuType);
    // Compares the cost with the proceeds after fees, scaled back by the wanted profit. Without
    // fees, a cost of 1000 for 100 units at 0.1 profit is met at X = 11: 1100 / 1.1 = 1000.
    const double value = (Quantity * X - total) / (1 + ProfitRate);
    return TotalCost - value;
}

double TCalcSecuPrice::Solve()
{
    Per100 = false;
    if (Quantity <= 0)
        return 0;
    // The bracket starts around the price without fees: in that example 11 gives bounds of 10 and
    // 22.
    LowerBound = (1 + ProfitRate) * TotalCost / Quantity - 1;
    if (LowerBound < 0)
        LowerBound = 0;
    UpperBound = (1 + ProfitRate) * TotalCost * 2 / Quantity;
    if (TotalCost < 2000 && UpperBound < 10)
        UpperBound += 5;
    TSecuritiesObj security;
    if (security.Load(ObjectID)) {
        SecuCode = security.SecuCode;
        SecuType = security.SecuType;
    }
    // Set before the first call of Func, which uses it. If the security cannot be loaded, the
    // caller's SecuType decides.
    Per100 = SecuType == 3 || SecuType == 4;
    // The search only finds a root that the bounds enclose: fees (a minimum commission on a small
    // holding, say) can push the price above the upper bound, and the search would then return the
    // bound as if it were the answer. Widen the bracket until the sign changes, or give up.
    Bracketed = true;
    // Func falls as the price rises, so the lower end must give 0 or more and the upper end 0 or
    // less.
    if (Func(LowerBound) < 0)
        LowerBound = 0;
    if (UpperBound <= LowerBound)
        UpperBound = LowerBound + 1;
    // Doubles the upper end until the proceeds cover the cost. The limit of 64 rounds and the
    // finite check end the loop when fees grow as fast as the price.
    for (int widen = 0; Func(UpperBound) > 0; ++widen) {
        if (widen >= 64 || !std::isfinite(UpperBound)) {
            Bracketed = false;
            Converged = false;
            return 0;
        }
        UpperBound *= 2;
    }
    if (Func(LowerBound) < 0) {
        Bracketed = false;
        Converged = false;
        return 0;
    }
    const double result = TPowerApproach::Solve();
    // Converts the unit price back to the quotation for 100 units.
    return Per100 ? result * 100 : result;
}
