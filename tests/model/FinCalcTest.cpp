// The calculators: savings across the interest-tax periods, loan schedules against the annuity
// formula, income tax against a progressive computation of its own, exchange sums, the root search.
#include "PriceBook.h"

#include "BondCalc.h"
#include "FinCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fin_calc_test {

namespace {

TDateTime d(int y, int m, int dd) { return jetdate::encodeDate(y, m, dd); }

// ------------------------------------------------------------------------------------------------
// Savings

struct LumpCase
{
    const char *what;
    bool tax;
    double rate;
    double months;
    double principal;
    TDateTime begin;
    double endAmount;
};

// Worked by hand: 30/360 years of each tax period, interest taxed 0, 20 or 5 per cent.
const LumpCase LumpCases[] = {
    {"untaxed formula", false, 2.25, 12, 10000, d(2008, 1, 1), 10225.00},
    {"5 % period, one 30/360 year", true, 2.25, 12, 10000, d(2008, 1, 1), 10213.75},
    // 1999-01-01..1999-10-31 untaxed (10/12 less a day = 0.8333 y), then 1999-11-01..12-31 at 20 %.
    {"untaxed then 20 %", true, 3, 12, 10000, d(1999, 1, 1), 10290.00},
    // 2007-02-15..08-14 at 20 % (0.5 y), 2007-08-15..2008-02-14 at 5 % (0.5 y).
    {"20 % then 5 %", true, 3, 12, 10000, d(2007, 2, 15), 10262.50},
    {"wholly at 20 %", true, 2.25, 12, 10000, d(2003, 6, 1), 10180.00},
    {"no term gives the principal", false, 2.25, 0, 10000, d(2008, 1, 1), 10000.00},
    {"rate 0", true, 0, 24, 5000, d(2008, 1, 1), 5000.00},
};

TEST(SavingCalc, LumpSumMaturityAmountsAcrossTheTaxPeriods)
{
    for (const LumpCase &c : LumpCases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(TSavingCalc::CalcLumpSumEndAmount(c.tax, c.rate, c.months, c.principal, c.begin), c.endAmount);
        if (c.months > 0) {
            EXPECT_DOUBLE_EQ(TSavingCalc::CalcLumpSumPrincipal(c.tax, c.rate, c.months, c.endAmount, c.begin),
                             c.principal);
        }
    }
}

TEST(SavingCalc, ADepositMadeOnThe31stCountsFromThe30th)
{
    for (bool tax : {false, true})
        EXPECT_DOUBLE_EQ(TSavingCalc::CalcLumpSumEndAmount(tax, 2.25, 12, 10000, d(2008, 1, 31)),
                         TSavingCalc::CalcLumpSumEndAmount(tax, 2.25, 12, 10000, d(2008, 1, 30)));
    EXPECT_DOUBLE_EQ(TSavingCalc::CalcLumpSumEndAmount(true, 2.25, 12, 10000, d(2008, 1, 31)), 10213.75);
}

TEST(SavingCalc, YearsCountedThirtyThreeSixty)
{
    EXPECT_NEAR(TSavingCalc::Years360(d(2008, 1, 1), d(2008, 12, 31)), 1.0, 1e-12);
    EXPECT_NEAR(TSavingCalc::Years360(d(2007, 2, 15), d(2007, 8, 14)), 0.5, 1e-12);
    EXPECT_NEAR(TSavingCalc::Years360(d(2007, 12, 20), d(2008, 1, 5)), 16 / 360.0, 1e-12);
}

TEST(SavingCalc, MonthlySavingWithAndWithoutTax)
{
    // F = 0.0171 x 78 / 12 = 0.11115 per unit of deposit.
    EXPECT_DOUBLE_EQ(TSavingCalc::CalcMonthlyEndAmount(false, 1.71, 12, 200, d(2008, 1, 1)), 2422.23);
    EXPECT_DOUBLE_EQ(TSavingCalc::CalcMonthlyDeposit(false, 1.71, 12, 2422.23, d(2008, 1, 1)), 200.00);
    // Wholly in one tax period: the interest less 5 % or 20 %.
    EXPECT_DOUBLE_EQ(TSavingCalc::CalcMonthlyEndAmount(true, 1.71, 12, 200, d(2008, 1, 1)), 2421.12);
    EXPECT_DOUBLE_EQ(TSavingCalc::CalcMonthlyEndAmount(true, 1.71, 12, 200, d(2001, 1, 1)), 2417.78);
    EXPECT_DOUBLE_EQ(TSavingCalc::CalcMonthlyEndAmount(true, 1.71, 12, 200, d(1997, 1, 1)), 2422.23);
    // Without tax a withdrawal plan earns what the monthly saving earns.
    EXPECT_DOUBLE_EQ(TSavingCalc::CalcWithdrawalEndAmount(false, 1.71, 12, 200, d(2008, 1, 1)), 2422.23);
}

// A term that spans a change of the tax earns less than untaxed and no less than if the whole term
// had the higher of its rates; more than wholly at the lower only when it ends under it.
TEST(SavingCalc, MonthlyTermsAcrossTaxChangesLieBetweenTheirPeriodsRates)
{
    struct Case
    {
        const char *what;
        TDateTime begin;
        int months;
        double highTax; // the highest rate the term meets
        double lowTax;  // the lowest
    } cases[] = {
        {"untaxed into 20 %", d(1999, 5, 10), 12, 0.2, 0},
        {"untaxed into 20 %, late day", d(1999, 5, 20), 12, 0.2, 0},
        {"untaxed through 20 % into 5 %", d(1999, 5, 10), 120, 0.2, 0},
        {"untaxed through 20 % into 5 %, late day", d(1999, 5, 20), 120, 0.2, 0},
        {"20 % into 5 %", d(2007, 3, 10), 12, 0.2, 0.05},
        {"20 % into 5 %, late day", d(2007, 3, 20), 12, 0.2, 0.05},
    };
    const double rate = 1.71;
    const double deposit = 200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double untaxed = TSavingCalc::CalcMonthlyEndAmount(false, rate, c.months, deposit, c.begin);
        const double interest = untaxed - c.months * deposit;
        for (bool withdrawal : {false, true}) {
            const double amount = withdrawal
                                      ? TSavingCalc::CalcWithdrawalEndAmount(true, rate, c.months, deposit, c.begin)
                                      : TSavingCalc::CalcMonthlyEndAmount(true, rate, c.months, deposit, c.begin);
            const double taxedInterest = amount - c.months * deposit;
            EXPECT_GT(taxedInterest, interest * (1 - c.highTax) - 0.01) << "withdrawal " << withdrawal;
            EXPECT_LT(taxedInterest, interest * (1 - c.lowTax) + 0.01) << "withdrawal " << withdrawal;
            EXPECT_LT(taxedInterest, interest) << "withdrawal " << withdrawal;
        }
    }
}

// Worked deposit by deposit: each monthly deposit (or each monthly part of a lump sum paid out by
// month) earns simple interest for the days it is held, 30 days to every month, and the days before
// 1999-11-01, up to 2007-08-14 and from 2007-08-15 on keep 100 %, 80 % and 95 % of their interest.
double days360(const QDate &x, const QDate &y)
{
    return (y.year() - x.year()) * 360.0 + (y.month() - x.month()) * 30.0 + (std::min(y.day(), 30) - std::min(x.day(), 30));
}

// The interest kept on one unit held from From to To.
double keptInterest(double r, const QDate &From, const QDate &To)
{
    const QDate d1(1999, 11, 1);
    const QDate d2(2007, 8, 15);
    double kept = 0;
    auto part = [&](const QDate &a, const QDate &b, double keep) {
        const QDate s = std::max(From, a);
        const QDate e = std::min(To, b);
        if (s < e)
            kept += keep * r * days360(s, e) / 360;
    };
    part(QDate(1900, 1, 1), d1, 1.0);
    part(d1, d2, 0.8);
    part(d2, QDate(2100, 1, 1), 0.95);
    return kept;
}

TEST(SavingCalc, MonthlyTermsAcrossTaxChangesMatchInterestWorkedDepositByDeposit)
{
    struct Case
    {
        const char *what;
        QDate begin;
        int months;
    } cases[] = {
        {"untaxed into 20 %", QDate(1999, 5, 10), 12},
        {"untaxed into 20 %, late day", QDate(1999, 5, 20), 12},
        {"untaxed through 20 % into 5 %", QDate(1999, 5, 10), 120},
        {"untaxed through 20 % into 5 %, late day", QDate(1999, 5, 20), 120},
        {"20 % into 5 %", QDate(2007, 3, 10), 12},
        {"20 % into 5 %, late day", QDate(2007, 3, 20), 24},
        {"20 % into 5 %, on the 15th", QDate(2007, 3, 15), 12},
        {"untaxed through 20 % into 5 %, on the 15th", QDate(1998, 12, 15), 108},
        {"wholly at 5 %", QDate(2009, 2, 3), 36},
    };
    const double r = 0.0171;
    const double unit = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QDate maturity = c.begin.addMonths(c.months);
        double saved = 0; // a deposit on each monthly date, all held to maturity
        double paidOut = 0; // the part paid out after j months was held j months
        for (int j = 0; j < c.months; ++j) {
            saved += keptInterest(r, c.begin.addMonths(j), maturity);
            paidOut += keptInterest(r, c.begin, c.begin.addMonths(j + 1));
        }
        const TDateTime begin = jetdate::fromDate(c.begin);
        EXPECT_NEAR(TSavingCalc::CalcMonthlyEndAmount(true, r * 100, c.months, unit, begin),
                    unit * (c.months + saved), 0.0051);
        EXPECT_NEAR(TSavingCalc::CalcWithdrawalEndAmount(true, r * 100, c.months, unit, begin),
                    unit * (c.months + paidOut), 0.0051);
    }
}

TEST(SavingCalc, DemandInterestCountsThirtyDaysAMonth)
{
    // 2008-01-01 to 2008-07-01: 180 days.
    EXPECT_NEAR(TSavingCalc::CalcDemandInterest(false, d(2008, 7, 1), d(2008, 1, 1), 0.0072, 10000), 36.0, 1e-9);
    EXPECT_NEAR(TSavingCalc::CalcDemandInterest(true, d(2008, 7, 1), d(2008, 1, 1), 0.0072, 10000), 28.8, 1e-9);
    // 31 January to 1 March: 30 days, the 31st not capped.
    EXPECT_NEAR(TSavingCalc::CalcDemandInterest(false, d(2008, 3, 1), d(2008, 1, 31), 0.036, 10000), 30.0, 1e-9);
}

// ------------------------------------------------------------------------------------------------
// Loans

struct LoanCase
{
    double principal;
    double annualRate;
    int periods;
    int payFreq;
};

const LoanCase LoanCases[] = {
    {100000, 0.06, 12, 1}, {300000, 0.0594, 240, 1}, {50000, 0.0531, 36, 3}, {200000, 0.0705, 10, 12},
    {1234.56, 0.12, 7, 1},
};

double cents(double v) { return std::round(v * 100) / 100; }

// Checked well inside a cent, so that no instalment can round to another cent than the formula.
TEST(LoanCalc, EqualPaymentsFollowTheAnnuityFormulaToTheCent)
{
    for (const LoanCase &c : LoanCases) {
        SCOPED_TRACE(c.periods);
        const double r = c.annualRate * c.payFreq / 12;
        const double payment = c.principal * r / (1 - std::pow(1 + r, -c.periods));
        TPayList list;
        TLoanCalc::CalcEqualPayment(c.periods, c.payFreq, list, c.annualRate, c.principal);
        ASSERT_EQ(int(list.size()), c.periods);
        double principalSum = 0;
        for (int k = 0; k < c.periods; ++k) {
            // Outstanding after k payments, in closed form.
            const double outstanding =
                c.principal * std::pow(1 + r, k) - payment * (std::pow(1 + r, k) - 1) / r;
            EXPECT_NEAR(list[size_t(k)].Interest, r * outstanding, 1e-6) << "instalment " << k;
            EXPECT_NEAR(list[size_t(k)].Principal + list[size_t(k)].Interest, payment, 1e-6) << "instalment " << k;
            principalSum += list[size_t(k)].Principal;
        }
        EXPECT_NEAR(principalSum, c.principal, 0.005);

        TPayItem first;
        TLoanCalc::CalcFirstPayment(c.periods, c.payFreq, first, c.annualRate, c.principal);
        EXPECT_NEAR(first.Principal, list[0].Principal, 1e-9);
        EXPECT_NEAR(first.Interest, list[0].Interest, 1e-9);

        double value = 0;
        TLoanCalc::CalcPresentValue(c.periods, c.payFreq, value, c.annualRate, payment);
        EXPECT_NEAR(value, c.principal, 1e-6);
    }
}

TEST(LoanCalc, EqualPrincipalPartsWithInterestOnWhatIsOwed)
{
    for (const LoanCase &c : LoanCases) {
        SCOPED_TRACE(c.periods);
        const double r = c.annualRate * c.payFreq / 12;
        TPayList list;
        TLoanCalc::CalcEqualPrincipal(c.periods, c.payFreq, list, c.annualRate, c.principal);
        ASSERT_EQ(int(list.size()), c.periods);
        for (int k = 0; k < c.periods; ++k) {
            EXPECT_NEAR(list[size_t(k)].Principal, c.principal / c.periods, 1e-6);
            EXPECT_NEAR(list[size_t(k)].Interest, r * c.principal * (c.periods - k) / c.periods, 1e-6);
        }
    }
}

TEST(LoanCalc, WorkedExampleAndZeroRate)
{
    TPayList list;
    TLoanCalc::CalcEqualPayment(12, 1, list, 0.06, 100000);
    EXPECT_DOUBLE_EQ(cents(list[0].Principal + list[0].Interest), 8606.64);
    EXPECT_DOUBLE_EQ(cents(list[0].Interest), 500.00);

    for (bool equalPayment : {true, false}) {
        if (equalPayment)
            TLoanCalc::CalcEqualPayment(4, 1, list, 0, 1000);
        else
            TLoanCalc::CalcEqualPrincipal(4, 1, list, 0, 1000);
        ASSERT_EQ(list.size(), 4u);
        for (const TPayItem &item : list) {
            EXPECT_DOUBLE_EQ(item.Principal, 250);
            EXPECT_DOUBLE_EQ(item.Interest, 0);
        }
    }
    double value = 0;
    TLoanCalc::CalcPresentValue(4, 1, value, 0, 250);
    EXPECT_DOUBLE_EQ(value, 1000);
}

TEST(LoanCalc, ListsAreEmptiedFirstAndNoPeriodsGiveNothing)
{
    TPayList list(3, TPayItem{1, 1});
    TLoanCalc::CalcEqualPayment(0, 1, list, 0.05, 1000);
    EXPECT_TRUE(list.empty());
    list.assign(3, TPayItem{1, 1});
    TLoanCalc::CalcEqualPrincipal(2, 1, list, 0.05, 1000);
    EXPECT_EQ(list.size(), 2u);
    TLoanCalc::ClearPayList(&list);
    EXPECT_TRUE(list.empty());
    TLoanCalc::ClearPayList(nullptr);
}

TEST(LoanCalc, ImpliedRateOfAnEqualPaymentLoan)
{
    for (const LoanCase &c : LoanCases) {
        const double r = c.annualRate * c.payFreq / 12;
        if (r > 1.0 / 12)
            continue;
        const double payment = c.principal * r / (1 - std::pow(1 + r, -c.periods));
        bool converged = false;
        const double found = TLoanCalc::CalcRate(c.periods, c.principal, payment, &converged);
        EXPECT_TRUE(converged) << c.periods;
        EXPECT_NEAR(found, r, 1e-5) << c.periods;
    }
}

TEST(LoanCalc, AWiderBoundFindsTheRateOfALoanPaidYearly)
{
    // Ten yearly payments at 10 %: a periodic rate above 1/12, out of reach of the default bound.
    const double payment = 100000 * 0.1 / (1 - std::pow(1.1, -10));
    bool converged = true;
    TLoanCalc::CalcRate(10, 100000, payment, &converged);
    EXPECT_FALSE(converged);
    const double found = TLoanCalc::CalcRate(10, 100000, payment, &converged, 1.0);
    EXPECT_TRUE(converged);
    EXPECT_NEAR(found, 0.1, 1e-6);
    // A monthly loan gives the same rate under either bound.
    const double monthly = 100000 * 0.005 / (1 - std::pow(1.005, -120));
    EXPECT_NEAR(TLoanCalc::CalcRate(120, 100000, monthly, &converged, 1.0), TLoanCalc::CalcRate(120, 100000, monthly), 1e-6);
}

TEST(LoanCalc, ARateOutsideTheSearchRangeIsReportedAsNotConverged)
{
    // Twelve payments of 1000 never repay 100000: no rate in [0, 1/12] does it.
    bool converged = true;
    const double found = TLoanCalc::CalcRate(12, 100000, 1000, &converged);
    EXPECT_FALSE(converged);
    EXPECT_GE(found, 0);
    EXPECT_LE(found, 1.0 / 12);
}

// ------------------------------------------------------------------------------------------------
// The root search

class CountingSearch : public TPowerApproach
{
public:
    explicit CountingSearch(double (*f)(double)) : m_f(f) {}
    double Func(double X) override
    {
        ++calls;
        return m_f(X);
    }
    int calls = 0;

private:
    double (*m_f)(double);
};

TEST(PowerApproach, FindsARootAndStopsWhenThereIsNone)
{
    CountingSearch root([](double x) { return x - 0.3; });
    root.LowerBound = 1; // the bounds are put in order
    root.UpperBound = 0;
    EXPECT_NEAR(root.Solve(), 0.3, 1e-3);
    EXPECT_TRUE(root.Converged);

    CountingSearch none([](double) { return 1.0; });
    none.UpperBound = 1;
    const double result = none.Solve();
    EXPECT_FALSE(none.Converged);
    EXPECT_GE(result, 0);
    EXPECT_LE(result, 1);
    EXPECT_LE(none.calls, 3 * TPowerApproach::SearchRounds);

    CountingSearch nan([](double) { return std::nan(""); });
    nan.UpperBound = 1;
    nan.Solve();
    EXPECT_FALSE(nan.Converged);
    EXPECT_LE(nan.calls, 3 * TPowerApproach::SearchRounds);
}

TEST(PowerApproach, EqualBoundsGiveTheLowerBoundAtOnce)
{
    CountingSearch s([](double x) { return x; });
    s.LowerBound = s.UpperBound = 2.5;
    EXPECT_DOUBLE_EQ(s.Solve(), 2.5);
    EXPECT_EQ(s.calls, 0);
}

// ------------------------------------------------------------------------------------------------
// Income tax

struct Band
{
    double upTo; // 0: no upper limit
    double rate;
};

// Tax as the sum over the bands of each band's part of the amount at its rate: the same tax the
// quick-deduction tables give, computed the long way.
double progressive(const std::vector<Band> &bands, double taxable)
{
    double tax = 0;
    double lower = 0;
    for (const Band &b : bands) {
        const double upper = b.upTo > 0 ? b.upTo : 1e18;
        if (taxable > lower)
            tax += (std::min(taxable, upper) - lower) * b.rate;
        lower = upper;
    }
    return tax;
}

const std::vector<Band> WageBands = {{500, 0.05},    {2000, 0.10},   {5000, 0.15},   {20000, 0.20}, {40000, 0.25},
                                     {60000, 0.30},  {80000, 0.35},  {100000, 0.40}, {0, 0.45}};
const std::vector<Band> BusinessBands = {{5000, 0.05}, {10000, 0.10}, {30000, 0.20}, {50000, 0.30}, {0, 0.35}};
const std::vector<Band> LabourBands = {{20000, 0.20}, {50000, 0.30}, {0, 0.40}};

TEST(TaxCalc, WagesAndBusinessIncomeAcrossEveryBracket)
{
    const double deduction = 2000;
    for (double taxable : {1.0, 300.0, 500.0, 501.0, 1500.0, 2000.0, 3456.7, 5000.0, 12000.0, 20000.0, 33000.0,
                           40000.0, 55000.0, 60000.0, 79999.0, 80000.0, 95000.0, 100000.0, 100001.0, 250000.0}) {
        SCOPED_TRACE(taxable);
        EXPECT_NEAR(TTaxCalc::CalcIncomeTax(0, taxable + deduction, deduction), progressive(WageBands, taxable), 1e-6);
        EXPECT_NEAR(TTaxCalc::CalcIncomeTax(1, taxable + 4000, 999), progressive(WageBands, taxable), 1e-6);
        for (int kind : {2, 3})
            EXPECT_NEAR(TTaxCalc::CalcIncomeTax(kind, taxable, 0), progressive(BusinessBands, taxable), 1e-6);
    }
}

TEST(TaxCalc, OtherIncomeKinds)
{
    struct Case
    {
        int kind;
        double income;
        double deduction;
        double tax;
    } cases[] = {
        {0, 3500, 2000, 125},   // 1500 x 10 % - 25
        {0, 1500, 2000, 0},     // below the deduction
        {1, 3000, 0, 0},        // below the fixed 4000
        {4, 30000, 800, 5200},  // c = 24000: 24000 x 30 % - 2000
        {4, 20000, 800, 3200},  // c = 16000 x 20 %
        {4, 3000, 800, 440},    // (3000 - 800) x 20 %
        {4, 500, 800, 0},       // negative becomes 0
        {5, 5000, 800, 560},    // 5000 x 0.8 x 0.2 x 0.7
        {5, 3000, 800, 308},    // 2200 x 0.14
        {6, 5000, 800, 800},    // 5000 x 0.8 x 0.2
        {8, 3000, 800, 440},
        {7, 1000, 800, 200},
        {9, 1000, 0, 200},
        {10, 1000, 0, 200},
        {11, 1000, 0, 0},
        {-1, 1000, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(TTaxCalc::CalcIncomeTax(c.kind, c.income, c.deduction), c.tax, 1e-9)
            << c.kind << " " << c.income;
    // Labour pay above 4000 whose 80 % exceeds 20000 goes by the labour bands.
    for (double income : {25001.0, 40000.0, 62500.0, 100000.0})
        EXPECT_NEAR(TTaxCalc::CalcIncomeTax(4, income, 0), progressive(LabourBands, income * 0.8), 1e-6) << income;
}

// ------------------------------------------------------------------------------------------------
// Exchange

TEST(ExchangeCalc, TheMissingSideIsFilledIn)
{
    struct Case
    {
        double rate, out, in, outAfter, inAfter;
    } cases[] = {
        {7, 100, 0, 100, 700}, {7, 0, 700, 100, 700}, {0, 100, 0, 100, 0}, {7, 100, 650, 100, 650}, {7, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        double out = c.out;
        double in = c.in;
        CompleteExchangeSums(c.rate, out, in);
        EXPECT_DOUBLE_EQ(out, c.outAfter);
        EXPECT_DOUBLE_EQ(in, c.inAfter);
    }
    EXPECT_DOUBLE_EQ(CalcExchangeInSum(7, 100), 700);
    EXPECT_DOUBLE_EQ(CalcExchangeOutSum(7, 700), 100);
    EXPECT_DOUBLE_EQ(CalcExchangeInSum(0, 100), 0);
    EXPECT_DOUBLE_EQ(CalcExchangeOutSum(0, 700), 0);
    EXPECT_EQ(TCurrExchangeCalc::JoinPairName(QStringLiteral("USD"), QStringLiteral("RMB")), QStringLiteral("USD/RMB"));
}

// ------------------------------------------------------------------------------------------------
// With a book: currency names and the selling-price search with real trading fees

class FinCalcBook : public pricetest::PriceBook
{
protected:
    void SetUp() override
    {
        PriceBook::SetUp();
        // Shenzhen A shares: 0.3 % commission (at least 5), 0.1 % stamp duty; Shenzhen bonds 0.02 %.
        native(QStringLiteral("UPDATE lslink.TbTransFee SET YJFL=0.003,YHSL=0.001,JSFL=0,JYGF=0,ZDYJ=5,GHF=0,FJF=0,"
                              "JSFSX=0 WHERE Type=5"));
        native(QStringLiteral("UPDATE lslink.TbTransFee SET YJFL=0.0002,YHSL=0,JSFL=0,JYGF=0,ZDYJ=1,GHF=0,FJF=0,"
                              "JSFSX=0 WHERE Type=8"));
    }
};

TEST_F(FinCalcBook, PairNamesAreTheCurrencyAbbreviations)
{
    EXPECT_EQ(TCurrExchangeCalc::GetPairName(2, 1), QStringLiteral("USD/RMB"));
    EXPECT_EQ(TCurrExchangeCalc::GetPairName(3, 2), QStringLiteral("HKD/USD"));
}

TEST_F(FinCalcBook, SellingPriceRecoversCostFeesAndTheWantedReturn)
{
    const int share = addSecurity(QStringLiteral("000001"), 1);
    TBondCalc fees;
    TCalcSecuPrice calc;
    calc.FeeCalc = &fees;
    calc.ObjectID = share;
    calc.TotalCost = 10000;
    calc.Quantity = 1000;
    calc.ProfitRate = 0.1;
    const double price = calc.Solve();
    EXPECT_TRUE(calc.Converged);
    EXPECT_FALSE(calc.Per100);
    double total = 0;
    double commission = 0;
    fees.CalcTradeFee(share, 1000, price, total, commission, 0);
    EXPECT_GT(total, 0);
    EXPECT_NEAR((1000 * price - total) / 1.1, 10000, 2e-3);
    EXPECT_GT(price, 11.0); // more than the fee-free price

    // A bond is searched per unit of face value and priced per 100.
    const int bond = addSecurity(QStringLiteral("101213"), 3);
    TCalcSecuPrice bondCalc;
    bondCalc.FeeCalc = &fees;
    bondCalc.ObjectID = bond;
    bondCalc.TotalCost = 10000;
    bondCalc.Quantity = 100;
    bondCalc.ProfitRate = 0.05;
    const double per100 = bondCalc.Solve();
    EXPECT_TRUE(bondCalc.Per100);
    EXPECT_TRUE(bondCalc.Converged);
    fees.CalcTradeFee(bond, 100, per100, total, commission, 0);
    EXPECT_NEAR((100 * per100 / 100 - total) / 1.05, 10000, 2e-3);
}

TEST_F(FinCalcBook, SellingPriceAboveTheFirstBracketIsFoundNotClipped)
{
    // The minimum commission on a holding that lost almost everything puts the answer above the
    // first upper bound (2 x 0.001 x cost / quantity).
    const int share = addSecurity(QStringLiteral("600000"), 2);
    TBondCalc fees;
    TCalcSecuPrice calc;
    calc.FeeCalc = &fees;
    calc.ObjectID = share;
    calc.TotalCost = 3000;
    calc.Quantity = 1000;
    calc.ProfitRate = -0.999;
    const double price = calc.Solve();
    EXPECT_TRUE(calc.Bracketed);
    EXPECT_TRUE(calc.Converged);
    EXPECT_GT(price, 0.006);
    double total = 0;
    double commission = 0;
    fees.CalcTradeFee(share, 1000, price, total, commission, 0);
    EXPECT_NEAR((1000 * price - total) / 0.001, 3000, 2e-3 / 0.001);
}

TEST_F(FinCalcBook, SellingPriceWithoutFeesOrQuantity)
{
    const int index = addSecurity(QStringLiteral("399001"), 0);
    TCalcSecuPrice calc; // its own fee calculator
    calc.ObjectID = index;
    calc.TotalCost = 10000;
    calc.Quantity = 1000;
    calc.ProfitRate = 0.1;
    EXPECT_NEAR(calc.Solve(), 11.0, 1e-3);

    TCalcSecuPrice none;
    none.ObjectID = index;
    none.TotalCost = 10000;
    none.Quantity = 0;
    EXPECT_DOUBLE_EQ(none.Solve(), 0);
}

} // namespace
} // namespace fin_calc_test
