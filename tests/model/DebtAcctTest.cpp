// Loan accounts: terms stored and loaded, the instalment and its rounding, the schedule through rate
// changes and prepayments against closed-form annuities, pay dates at month ends, the repayment
// plan kept in step, and all-or-nothing setters.
#include "AcctBook.h"

#include "BussAccountUT.h"
#include "DebtAcct.h"
#include "tvUtils.h"

#include <array>
#include <cmath>
#include <vector>

namespace debt_acct_test {

namespace {

TDateTime day(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

// The instalments of an annuity or of equal principal parts, from the textbook formulas.
TPayList annuity(double principal, double annualRate, int n)
{
    const double r = annualRate / 12;
    const double f = std::pow(1 + r, n);
    const double pay = principal * r * f / (f - 1);
    TPayList list;
    double out = principal;
    for (int k = 0; k < n; ++k) {
        const double interest = out * r;
        list.push_back({pay - interest, interest});
        out -= pay - interest;
    }
    return list;
}

double ceil2(double v) { return std::ceil(v * 100) / 100; }

double sumOf(const TPayList &list, double TPayItem::*part, size_t from = 0)
{
    double s = 0;
    for (size_t i = from; i < list.size(); ++i)
        s += list[i].*part;
    return s;
}

} // namespace

class DebtBook : public accttest::AcctBook
{
protected:
    void TearDown() override
    {
        SetMessageBoxHook({});
        accttest::AcctBook::TearDown();
    }

    // A loan set up as the wizard does: terms on the unsaved object, then one Save.
    void setUp(TDebtAcct &loan, const QString &name, double principal, double rate, int times, TDateTime begin,
               int mode = dpmEqualPayment, int payFreq = 1)
    {
        loan.Name = name;
        loan.CurrType = 1;
        ASSERT_TRUE(loan.SetCorpusSum(principal));
        ASSERT_TRUE(loan.SetRemainSum(principal));
        ASSERT_TRUE(loan.SetAnnualRate(rate));
        ASSERT_TRUE(loan.SetPayFreq(payFreq));
        ASSERT_TRUE(loan.SetTimes(times));
        ASSERT_TRUE(loan.SetRemainTimes(times));
        ASSERT_TRUE(loan.SetBeginDate(begin));
        ASSERT_TRUE(loan.SetPayMode(mode));
        ASSERT_TRUE(loan.Save());
        ASSERT_GT(loan.ID, 0);
    }

    // An instalment transaction (kind 37) of the loan on Date, with its interest line.
    void recordInstalment(int acctID, TDateTime date, double interest)
    {
        ASSERT_TRUE(q->ExecSQL(QStringLiteral("insert into TBTransaction(TransType,TDate,AcctNo1) values(37,#%1#,%2)")
                                   .arg(jetdate::formatDate(date))
                                   .arg(acctID)));
        const QString id = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M"));
        ASSERT_TRUE(q->ExecSQL(QStringLiteral("insert into TBStatement(TransID,AcctID,CategoryID,TransObjectID,Amount,"
                                              "TransDate) values(%1,-1,52,1,%2,#%3#)")
                                   .arg(id, Currency::fromDouble(interest).toString(4), jetdate::formatDate(date))));
    }

    QString debtRow(int acctID, const char *column)
    {
        return value(QStringLiteral("select %1 as V from TBDebtAcct where AcctID=%2").arg(QLatin1String(column)).arg(acctID),
                     QStringLiteral("V"));
    }
    QString planRow(int acctID, const char *column)
    {
        return value(QStringLiteral("select %1 as V from TBSchedule where AcctID=%2").arg(QLatin1String(column)).arg(acctID),
                     QStringLiteral("V"));
    }
};

// ------------------------------------------------------------------------------------------------
// The mortgage: both modes, a rate change, an early repayment

TEST_F(DebtBook, MortgageScheduleThroughRateChangeAndPrepayment)
{
    const double rate = 0.049;
    TDebtAcct loan;
    setUp(loan, QStringLiteral("房贷"), -1000000, rate, 360, day(2020, 1, 15));

    // Stored as set up: terms, the opening rate, the plan.
    EXPECT_EQ(debtRow(loan.ID, "AnnualRate"), QStringLiteral("49000"));
    EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1 and Rate=49000 and TDate=#2020-01-15#").arg(loan.ID)), 1);
    EXPECT_EQ(planRow(loan.ID, "Describe"), QStringLiteral("借款[房贷]还款计划"));
    EXPECT_EQ(planRow(loan.ID, "RepeatTimes"), QStringLiteral("360"));
    EXPECT_EQ(planRow(loan.ID, "ExcutedTimes"), QStringLiteral("0"));
    EXPECT_EQ(planRow(loan.ID, "Cyc"), QStringLiteral("1"));
    EXPECT_EQ(planRow(loan.ID, "AheadDays"), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(loan.EndDate, day(2050, 1, 15));

    // Equal instalments: the annuity rounded up to the cent.
    const TPayList exact = annuity(1000000, rate, 360);
    const double pay = ceil2(exact[0].Principal + exact[0].Interest);
    EXPECT_DOUBLE_EQ(loan.PaySum, pay);
    EXPECT_EQ(debtRow(loan.ID, "PaySum"), QString::number(pay, 'f', 2));
    EXPECT_DOUBLE_EQ(loan.GetNextPayDate(), day(2020, 2, 15));
    TPayList list;
    loan.GetRepaySchedule(list);
    ASSERT_EQ(list.size(), 360u);
    EXPECT_NEAR(list[0].Interest, 1000000 * rate / 12, 1e-9);
    EXPECT_NEAR(list[0].Principal, pay - 1000000 * rate / 12, 1e-9);
    EXPECT_NEAR(sumOf(list, &TPayItem::Principal), 1000000, 1e-6) << "the last instalment settles the rest";
    EXPECT_LT(list.back().Principal + list.back().Interest, pay) << "rounding up overpays a little each month";

    // Equal principal: PaySum is the principal part; the interest is on the outstanding principal.
    ASSERT_TRUE(loan.SetPayMode(dpmEqualPrincipal));
    EXPECT_DOUBLE_EQ(loan.PaySum, 2777.78);
    double principal = 0, interest = 0;
    loan.GetCurrentPayment(principal, interest);
    EXPECT_DOUBLE_EQ(principal, 2777.78);
    EXPECT_NEAR(interest, 1000000 * rate / 12, 1e-9);
    loan.GetRepaySchedule(list);
    ASSERT_EQ(list.size(), 360u);
    EXPECT_NEAR(list[10].Interest, (1000000 - 10 * 2777.78) * rate / 12, 1e-6);
    EXPECT_NEAR(list.back().Principal, 1000000 - 359 * 2777.78, 1e-6);
    ASSERT_TRUE(loan.SetPayMode(dpmEqualPayment));
    EXPECT_DOUBLE_EQ(loan.PaySum, pay);

    // Twelve instalments recorded.
    double out = 1000000, paidInterest = 0;
    for (int k = 1; k <= 12; ++k) {
        const double i = out * rate / 12;
        recordInstalment(loan.ID, day(2020 + k / 12, k % 12 + 1, 15), i);
        paidInterest += Currency::fromDouble(i).toDouble();
        out -= pay - i;
        ASSERT_TRUE(loan.DecRemainTimes());
    }
    ASSERT_TRUE(loan.SetRemainSum(-out));
    EXPECT_EQ(loan.PaidTimes, 348);
    EXPECT_EQ(loan.GetPaidCount(), 12);
    EXPECT_NEAR(loan.GetInterestSum(), paidInterest, 1e-4);
    EXPECT_DOUBLE_EQ(loan.GetLastPayDate(), day(2021, 1, 15));
    EXPECT_DOUBLE_EQ(loan.GetNextPayDate(), day(2021, 2, 15));
    EXPECT_EQ(planRow(loan.ID, "ExcutedTimes"), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(loan.PaySum, pay) << "nothing moved the instalment";

    // The rate falls to 4.41 % from 2021-03-01: the instalment of 2021-02-15 keeps the old terms,
    // from 2021-03-15 on the annuity is recomputed at the new rate.
    const double newRate = 0.0441;
    ASSERT_TRUE(loan.SaveRate(newRate, day(2021, 3, 1)));
    EXPECT_DOUBLE_EQ(loan.PaySum, pay) << "the change is not in force at the next pay date";
    EXPECT_DOUBLE_EQ(loan.GetRateAt(day(2021, 3, 1)), rate) << "on the day of a change the old rate holds";
    EXPECT_DOUBLE_EQ(loan.GetRateAt(day(2021, 3, 2)), newRate);
    loan.GetRepaySchedule(list);
    ASSERT_EQ(list.size(), 348u);
    const double firstPrincipal = pay - out * rate / 12;
    EXPECT_NEAR(list[0].Interest, out * rate / 12, 1e-6);
    EXPECT_NEAR(list[0].Principal, firstPrincipal, 1e-6);
    const TPayList after = annuity(out - firstPrincipal, newRate, 347);
    for (size_t k : {size_t(0), size_t(100), size_t(346)}) {
        EXPECT_NEAR(list[k + 1].Principal, after[k].Principal, 1e-6) << k;
        EXPECT_NEAR(list[k + 1].Interest, after[k].Interest, 1e-6) << k;
    }
    EXPECT_NEAR(sumOf(list, &TPayItem::Principal), out, 1e-5);

    // The financial calendar's year: January already paid, the rest negative (a debt).
    std::array<Currency, 12> p{}, i{};
    TDebtAcct::GetMonthPayments(loan.ID, 2021, p, i);
    EXPECT_TRUE(p[0].isZero() && i[0].isZero());
    EXPECT_EQ(p[1], Currency::fromDouble(-list[0].Principal));
    EXPECT_EQ(i[2], Currency::fromDouble(-list[1].Interest));
    EXPECT_EQ(p[11], Currency::fromDouble(-list[10].Principal));

    // An early repayment of 200,000 that keeps the instalment and shortens the term.
    const double left = out - 200000;
    const double r = rate / 12;
    const int remainTimes = TDebtAcct::CalcRemainTimes(dpmEqualPayment, 1, left, rate, pay);
    EXPECT_EQ(remainTimes, int(std::nearbyint(std::log(pay / (pay - r * left)) / std::log(1 + r))));
    ASSERT_TRUE(loan.ApplyPrepayment(remainTimes, pay, -left));
    EXPECT_EQ(debtRow(loan.ID, "Times"), QString::number(remainTimes + 12));
    EXPECT_EQ(debtRow(loan.ID, "PaidTimes"), QString::number(remainTimes));
    EXPECT_EQ(loan.Times, remainTimes + 12) << "the object follows the book";
    EXPECT_EQ(planRow(loan.ID, "RepeatTimes"), QString::number(remainTimes + 12));
    EXPECT_EQ(planRow(loan.ID, "ExcutedTimes"), QStringLiteral("12"));

    loan.GetRepaySchedule(list);
    ASSERT_EQ(list.size(), size_t(remainTimes));
    const double prepaidFirst = pay - left * rate / 12;
    EXPECT_NEAR(list[0].Principal, prepaidFirst, 1e-6);
    const TPayList rest = annuity(left - prepaidFirst, newRate, remainTimes - 1);
    EXPECT_NEAR(sumOf(list, &TPayItem::Interest), left * rate / 12 + sumOf(rest, &TPayItem::Interest), 1e-5);
    EXPECT_NEAR(sumOf(list, &TPayItem::Principal), left, 1e-5);

    // Reloaded, the account reads what the book holds.
    TDebtAcct again;
    ASSERT_TRUE(again.Load(loan.ID));
    EXPECT_EQ(again.Times, remainTimes + 12);
    EXPECT_EQ(again.PaidTimes, remainTimes);
    EXPECT_DOUBLE_EQ(again.RemainSum, Currency::fromDouble(-left).toDouble());
    EXPECT_DOUBLE_EQ(again.PaySum, pay);
    EXPECT_EQ(again.GetRates().size(), 2u);
}

// ------------------------------------------------------------------------------------------------
// Rate history

TEST_F(DebtBook, RateChangeInTheCurrentPeriodMovesTheInstalmentAndDeletingItMovesItBack)
{
    TDebtAcct loan;
    setUp(loan, QStringLiteral("车贷"), -120000, 0.06, 12, day(2024, 1, 10));
    const double pay = loan.PaySum;
    EXPECT_DOUBLE_EQ(pay, ceil2(annuity(120000, 0.06, 12)[0].Principal + 600));

    // Dated before the next pay date (2024-02-10): the coming instalment already uses it.
    ASSERT_TRUE(loan.SaveRate(0.072, day(2024, 1, 20)));
    const TPayList changed = annuity(120000, 0.072, 12);
    EXPECT_DOUBLE_EQ(loan.PaySum, ceil2(changed[0].Principal + changed[0].Interest));
    double principal = 0, interest = 0;
    loan.GetCurrentPayment(principal, interest);
    EXPECT_NEAR(interest, 120000 * 0.072 / 12, 1e-9);
    EXPECT_NEAR(principal + interest, loan.PaySum, 1e-9);
    TPayList list;
    loan.GetRepaySchedule(list);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_NEAR(list[5].Interest, changed[5].Interest, 0.01);

    // Replacing the rate of that day keeps one row.
    ASSERT_TRUE(loan.SaveRate(0.08, day(2024, 1, 20)));
    EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1").arg(loan.ID)), 2);

    ASSERT_TRUE(loan.DeleteRate(day(2024, 1, 20)));
    EXPECT_DOUBLE_EQ(loan.PaySum, pay);
    EXPECT_EQ(loan.GetRates().size(), 1u);
}

TEST_F(DebtBook, RateChangeOnAPayDateAppliesFromTheNextInstalment)
{
    TDebtAcct loan;
    setUp(loan, QStringLiteral("借款甲"), -120000, 0.06, 12, day(2024, 1, 10));
    const double pay = loan.PaySum;
    ASSERT_TRUE(loan.SaveRate(0.03, day(2024, 2, 10)));
    EXPECT_DOUBLE_EQ(loan.PaySum, pay);
    TPayList list;
    loan.GetRepaySchedule(list);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_NEAR(list[0].Interest, 600, 1e-9);
    EXPECT_NEAR(list[1].Interest, (120000 - list[0].Principal) * 0.03 / 12, 1e-9);
}

TEST_F(DebtBook, RateHistoryQuestions)
{
    TDebtAcct fresh; // no rows: the opening terms are the only entry
    ASSERT_TRUE(fresh.SetBeginDate(day(2023, 5, 1)));
    ASSERT_TRUE(fresh.SetAnnualRate(0.0585));
    EXPECT_EQ(fresh.AnnualRate, 58500);
    ASSERT_EQ(fresh.GetRates().size(), 1u);
    EXPECT_DOUBLE_EQ(fresh.GetRates()[0].TDate, day(2023, 5, 1));
    EXPECT_DOUBLE_EQ(fresh.GetRateAt(day(2000, 1, 1)), 0.0585);
    EXPECT_FALSE(fresh.SaveRate(0.05, day(2023, 6, 1))) << "a loan not stored has no history to write";
    EXPECT_FALSE(fresh.SetAnnualRate(5000)) << "beyond the 32-bit column";

    TDebtAcct loan;
    setUp(loan, QStringLiteral("借款乙"), 50000, 0.05, 24, day(2023, 1, 1));
    ASSERT_TRUE(loan.SaveRate(0.04, day(2023, 6, 1)));
    ASSERT_TRUE(loan.SaveRate(0.03, day(2023, 9, 1)));
    TDateTime at = 0;
    double rate = 0;
    EXPECT_TRUE(loan.FindRateChange(at, rate, day(2023, 5, 1), day(2023, 10, 1)));
    EXPECT_DOUBLE_EQ(at, day(2023, 9, 1)) << "the last one in the period wins";
    EXPECT_DOUBLE_EQ(rate, 0.03);
    EXPECT_FALSE(loan.FindRateChange(at, rate, day(2023, 10, 1), day(2024, 1, 1)));
    EXPECT_DOUBLE_EQ(at, 0);
    EXPECT_DOUBLE_EQ(loan.GetRateAt(day(2023, 7, 1)), 0.04);
    EXPECT_DOUBLE_EQ(loan.GetRateAt(day(2022, 7, 1)), 0.05);

    // The opening rate follows SetAnnualRate on a stored loan.
    ASSERT_TRUE(loan.SetAnnualRate(0.045));
    EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1 and TDate=#2023-01-01# and Rate=45000").arg(loan.ID)), 1);
}

// ------------------------------------------------------------------------------------------------
// Instalment rounding

TEST_F(DebtBook, InstalmentRounding)
{
    // With one instalment left the principal part is the whole outstanding principal and only the
    // interest is rounded up.
    TDebtAcct last;
    setUp(last, QStringLiteral("末期"), -1000.0051, 0.05, 1, day(2024, 3, 5));
    EXPECT_NEAR(last.PaySum, 1000.0051 + ceil2(1000.0051 * 0.05 / 12), 1e-9);

    // Instalments beyond 21,474,836.47 (the end of a 32-bit count of cents) keep their cents.
    TDebtAcct large;
    setUp(large, QStringLiteral("大额"), -3000000000.0, 0.06, 12, day(2024, 3, 5));
    const TPayList exact = annuity(3000000000.0, 0.06, 12);
    const double pay = ceil2(exact[0].Principal + exact[0].Interest);
    EXPECT_GT(pay, 21474836.47);
    EXPECT_DOUBLE_EQ(large.PaySum, pay);

    TDebtAcct byPrincipal; // equal principal: the principal part rounded half to even
    setUp(byPrincipal, QStringLiteral("等额本金"), 1000.25, 0.05, 2, day(2024, 3, 5), dpmEqualPrincipal);
    EXPECT_DOUBLE_EQ(byPrincipal.PaySum, 500.12);

    TDebtAcct free; // interest-free: the plain quotient, not rounded up
    setUp(free, QStringLiteral("免息"), -1200, 0, 12, day(2024, 3, 5));
    EXPECT_DOUBLE_EQ(free.PaySum, 100);
}

// Instalments that come to whole or half cents keep them: the binary arithmetic behind them may not
// push a cent up that is not owed, nor a half cent to the odd cent.
TEST_F(DebtBook, InstalmentsThatComeToWholeCentsKeepThem)
{
    struct Case
    {
        const char *what;
        double principal, rate;
        int times, payFreq, mode;
        double pay;
    };
    const Case cases[] = {
        {"the last instalment: a quarter at 4.35 % on 4,000", -4000, 0.0435, 1, 3, dpmEqualPayment, 4043.50},
        {"two quarters at 12 % on 2,030", -2030, 0.12, 2, 3, dpmEqualPayment, 1060.90},
        {"a half cent to the even cent: 1,202.45 in two parts", 1202.45, 0.05, 2, 1, dpmEqualPrincipal, 601.22},
        {"a half cent to the even cent: 2.45 in two parts", -2.45, 0.05, 2, 1, dpmEqualPrincipal, 1.22},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDebtAcct loan;
        setUp(loan, QStringLiteral("整分%1").arg(++n), c.principal, c.rate, c.times, day(2024, 1, 10), c.mode, c.payFreq);
        EXPECT_DOUBLE_EQ(loan.PaySum, c.pay);
        EXPECT_EQ(Currency::fromDouble(debtRow(loan.ID, "PaySum").toDouble()), Currency::fromDouble(c.pay));
        TPayList list;
        loan.GetRepaySchedule(list);
        ASSERT_EQ(list.size(), size_t(c.times));
        EXPECT_NEAR(sumOf(list, &TPayItem::Principal), std::fabs(c.principal), 1e-9) << "the last settles the rest";
    }
}

// ------------------------------------------------------------------------------------------------
// Pay dates, counts and the plan

TEST_F(DebtBook, PayDatesKeepTheDayOfTheMonthOrTheMonthsLastDay)
{
    TDebtAcct loan;
    setUp(loan, QStringLiteral("月末"), -6000, 0.05, 6, day(2024, 1, 31));
    const TDateTime expected[] = {day(2024, 2, 29), day(2024, 3, 31), day(2024, 4, 30), day(2024, 5, 31)};
    for (TDateTime next : expected) {
        EXPECT_DOUBLE_EQ(loan.GetNextPayDate(), next) << jetdate::formatDate(next).toStdString();
        ASSERT_TRUE(loan.DecRemainTimes());
    }
    EXPECT_EQ(TDebtAcct::DaysOfMonth(2023, 2), 28);
    EXPECT_EQ(TDebtAcct::DaysOfMonth(2000, 2), 29);
    EXPECT_EQ(TDebtAcct::DaysOfMonth(2024, 13), 0);
    EXPECT_EQ(TDebtAcct::DaysOfMonth(2024, 0), 0);
}

TEST_F(DebtBook, CountsMoveTogetherAndThePlanFollows)
{
    TDebtAcct loan;
    setUp(loan, QStringLiteral("期数"), -24000, 0.05, 24, day(2024, 1, 10));
    ASSERT_TRUE(loan.SetRemainTimes(20));
    ASSERT_TRUE(loan.SetTimes(26));
    EXPECT_EQ(loan.PaidTimes, 22) << "two more instalments, two more remain";
    EXPECT_EQ(debtRow(loan.ID, "PaidTimes"), QStringLiteral("22"));
    EXPECT_EQ(planRow(loan.ID, "RepeatTimes"), QStringLiteral("26"));
    EXPECT_EQ(planRow(loan.ID, "ExcutedTimes"), QStringLiteral("4"));
    // The last remaining instalment: 4 counted as paid, so the next is 2024-06-10 and 21 follow.
    EXPECT_DOUBLE_EQ(loan.EndDate, day(2026, 3, 10));
    EXPECT_TRUE(debtRow(loan.ID, "EndDate").startsWith(QStringLiteral("2026-03-10")));

    const std::string before = snapshot();
    EXPECT_FALSE(loan.SetTimesAndRemain(10, 12)) << "fewer instalments than remain";
    EXPECT_EQ(loan.Times, 26);
    EXPECT_EQ(snapshot(), before);

    ASSERT_TRUE(loan.SetTimesAndRemain(30, 0));
    EXPECT_EQ(planRow(loan.ID, "Endflag"), QStringLiteral("True")) << "nothing remains";
    ASSERT_TRUE(loan.SetAheadDays(7));
    EXPECT_EQ(planRow(loan.ID, "AheadDays"), QStringLiteral("7"));

    ASSERT_TRUE(loan.SetPayMode(dpmNone));
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where AcctID=%1").arg(loan.ID)), 0) << "no plan without a mode";
    EXPECT_DOUBLE_EQ(loan.PaySum, 0);
    ASSERT_TRUE(loan.SetPayMode(dpmEqualPrincipal));
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where AcctID=%1").arg(loan.ID)), 1);

    TDebtAcct again;
    ASSERT_TRUE(again.Load(loan.ID));
    EXPECT_EQ(again.AheadDays, 7);
    EXPECT_EQ(again.PayMode, dpmEqualPrincipal);
}

TEST_F(DebtBook, PrincipalChangeBooksTheDifferenceAndKeepsWhatWasRepaid)
{
    TDebtAcct loan;
    setUp(loan, QStringLiteral("本金"), -10000, 0.05, 10, day(2024, 1, 10));
    ASSERT_TRUE(loan.SetRemainSum(-8000)); // 2,000 repaid
    EXPECT_TRUE(loan.CheckCorpusSum(2000));
    EXPECT_FALSE(loan.CheckCorpusSum(1999.99));

    ASSERT_TRUE(loan.SetCorpusSum(-12000));
    EXPECT_DOUBLE_EQ(loan.RemainSum, -10000);
    EXPECT_EQ(debtRow(loan.ID, "RemainSum"), QStringLiteral("-10000"));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where AcctNo1=%1 and TransType=0 and "
                                   "Description=\"借贷款账户初始本金调整\"")
                        .arg(loan.ID)),
              1);
    EXPECT_EQ(value(QStringLiteral("select Sum(Amount) as S from TBStatement where AcctID=%1").arg(loan.ID),
                    QStringLiteral("S")),
              QStringLiteral("-2000"));

    // A refused adjustment undoes the whole change.
    const QString trigger = refuse(QStringLiteral("INSERT"), QStringLiteral("TBTransaction"));
    const std::string before = snapshot();
    EXPECT_FALSE(loan.SetCorpusSum(-15000));
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(loan.CorpusSum, -12000);
    EXPECT_DOUBLE_EQ(loan.RemainSum, -10000);
}

TEST_F(DebtBook, ARefusedStatementLeavesBookAndTermsAsTheyWere)
{
    TDebtAcct loan;
    setUp(loan, QStringLiteral("失败"), -24000, 0.05, 24, day(2024, 1, 10));
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBSchedule"));
    const std::string before = snapshot();
    const double pay = loan.PaySum;
    const int changes = DataChangeCount;

    EXPECT_FALSE(loan.SetTimes(30));
    EXPECT_FALSE(loan.DecRemainTimes());
    EXPECT_FALSE(loan.SetPayFreq(3));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(loan.Times, 24);
    EXPECT_EQ(loan.PaidTimes, 24);
    EXPECT_EQ(loan.PayFreq, 1);
    EXPECT_DOUBLE_EQ(loan.PaySum, pay);
    EXPECT_EQ(DataChangeCount, changes);
}

TEST_F(DebtBook, DeleteTakesTheRateHistoryAndIDsAreNotReused)
{
    TDebtAcct loan;
    setUp(loan, QStringLiteral("删除"), -24000, 0.05, 24, day(2024, 1, 10));
    ASSERT_TRUE(loan.SaveRate(0.04, day(2024, 6, 1)));
    const int oldID = loan.ID;
    ASSERT_TRUE(loan.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1").arg(oldID)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBDebtAcct where AcctID=%1").arg(oldID)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where AcctID=%1").arg(oldID)), 0);

    TDebtAcct next;
    setUp(next, QStringLiteral("新借款"), -1000, 0.06, 10, day(2024, 2, 1));
    EXPECT_GT(next.ID, oldID);
    EXPECT_EQ(next.GetRates().size(), 1u);
}

// ------------------------------------------------------------------------------------------------
// The calendar and the computations without an account

TEST_F(DebtBook, MonthPaymentsOfTheYear)
{
    TDebtAcct loan;
    setUp(loan, QStringLiteral("日历"), -120000, 0.06, 12, day(2023, 12, 10));
    std::array<Currency, 12> p{}, i{};
    TDebtAcct::GetMonthPayments(loan.ID, 2024, p, i);
    const TPayList exact = annuity(120000, 0.06, 12);
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_LT(p[size_t(m)].raw, 0);
        EXPECT_LT(i[size_t(m)].raw, 0);
        EXPECT_NEAR(i[size_t(m)].toDouble(), -exact[size_t(m)].Interest, 0.05);
    }

    std::unique_ptr<TStdAcct> cash = NewAcctOfType(1);
    cash->Name = QStringLiteral("现金");
    ASSERT_TRUE(cash->Save());
    for (int id : {cash->ID, 99999}) {
        p.fill(Currency::fromUnits(1));
        i.fill(Currency::fromUnits(1));
        TDebtAcct::GetMonthPayments(id, 2024, p, i);
        for (int m = 0; m < 12; ++m)
            EXPECT_TRUE(p[size_t(m)].isZero() && i[size_t(m)].isZero()) << id;
    }
    std::array<Currency, 11> shortArray{};
    shortArray.fill(Currency::fromUnits(5));
    TDebtAcct::GetMonthPayments(loan.ID, 2024, shortArray, i);
    EXPECT_EQ(shortArray[0], Currency::fromUnits(5)) << "untouched";
}

TEST_F(DebtBook, RemainTimes)
{
    QStringList messages;
    SetMessageBoxHook([&](const QString &text, const QString &, int) {
        messages << text;
        return IDOK;
    });
    struct Case
    {
        const char *what;
        int mode;
        double principal, rate, pay;
        int times;
    };
    const TPayList mortgage = annuity(100000, 0.06, 120);
    const Case cases[] = {
        {"equal principal, 3.33 rounded", dpmEqualPrincipal, 10000, 0.05, 3000, 3},
        {"equal principal, half to even", dpmEqualPrincipal, 10000, 0.05, 4000, 2},
        {"annuity", dpmEqualPayment, 100000, 0.06, mortgage[0].Principal + mortgage[0].Interest, 120},
        {"annuity without interest", dpmEqualPayment, 1200, 0, 100, 12},
        {"no instalment", dpmEqualPayment, 1200, 0.05, 0, 0},
        {"no mode", dpmNone, 1200, 0.05, 100, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDebtAcct::CalcRemainTimes(c.mode, 1, c.principal, c.rate, c.pay), c.times) << c.what;
    EXPECT_TRUE(messages.isEmpty());

    // An instalment that does not exceed the month's interest (500) never repays the loan.
    for (double pay : {500.0, 400.0}) {
        messages.clear();
        EXPECT_EQ(TDebtAcct::CalcRemainTimes(dpmEqualPayment, 1, 100000, 0.06, pay), 0) << pay;
        EXPECT_EQ(messages, QStringList{QStringLiteral("每期还款额不足以支付利息，无法还清贷款！")});
    }
}

TEST_F(DebtBook, RemainSumAndScheduleOfANewLoan)
{
    double payment = -1;
    const TPayList exact = annuity(60000, 0.05, 24);
    EXPECT_NEAR(TDebtAcct::CalcRemainSum(dpmEqualPayment, 6, 1, 24, 0.05, 60000, payment),
                60000 - sumOf(TPayList(exact.begin(), exact.begin() + 6), &TPayItem::Principal), 1e-6);
    EXPECT_NEAR(payment, exact[0].Principal + exact[0].Interest, 1e-9);
    EXPECT_EQ(TDebtAcct::CalcRemainSum(dpmEqualPayment, 24, 1, 24, 0.05, 60000, payment), 0);
    EXPECT_EQ(TDebtAcct::CalcRemainSum(dpmEqualPayment, 3, 1, 0, 0.05, 60000, payment), 60000);
    EXPECT_EQ(payment, 0);
    EXPECT_DOUBLE_EQ(TDebtAcct::CalcRemainSum(dpmEqualPrincipal, 6, 1, 24, 0.05, 60000, payment), 45000);
    EXPECT_DOUBLE_EQ(payment, 2500);
    EXPECT_EQ(TDebtAcct::CalcRemainSum(dpmNone, 6, 1, 24, 0.05, 60000, payment), 60000);

    TPayList list{{1, 2}};
    TDebtAcct::CalcSchedule(dpmNone, 12, list, 1, 0.05, 1000);
    EXPECT_EQ(list.size(), 1u) << "untouched";
    TDebtAcct::CalcSchedule(dpmEqualPrincipal, 0, list, 1, 0.05, 1000);
    EXPECT_EQ(list.size(), 1u) << "untouched";
    TDebtAcct::CalcSchedule(dpmEqualPrincipal, 4, list, 3, 0.08, 1000);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_DOUBLE_EQ(list[1].Principal, 250);
    EXPECT_NEAR(list[1].Interest, 750 * 0.08 * 3 / 12, 1e-9) << "quarterly";
}
} // namespace debt_acct_test
