// Deposit, wealth-product, insurance, stock and gold accounts: their own rows, the deposit's
// maturity computations and the schedules a deposit keeps in step with its terms.
#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "DepositAcct.h"
#include "DepositRate.h"
#include "FinCalc.h"
#include "InsureAcct.h"

#include "AcctBook.h"

namespace deposit_acct_test {

namespace {

TDateTime on(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

// Every test works on its own copy of the shared rate database, attached to the book's connection,
// so a rate found in a test is one that the test stored itself.
class DepositAccts : public accttest::AcctBook
{
protected:
    void SetUp() override
    {
        // The base comes first: the folder that takes the copy and the connection it is attached
        // to are used right below.
        AcctBook::SetUp();
        shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        // QFile::copy carries the permissions over, so a read-only source would give a read-only
        // copy and the DELETE below would fail.
        QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner);
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        native(QStringLiteral("DELETE FROM lslink.HbRate"));
    }

    // A stored deposit of the kind, 12 months from 2024-01-01.
    std::unique_ptr<TFixedDepositAcct> deposit(int kind, double initSum, const QString &name = QStringLiteral("定期"))
    {
        // The object is only filled in here; a test that needs its rows in the book calls Save
        // itself.
        auto d = std::make_unique<TFixedDepositAcct>();
        d->Name = name;
        d->CurrType = 1;
        d->type = quint8(kind);
        d->Term = 12;
        d->BeginDate = on(2024, 1, 1);
        // With the plan starting on the first day, a monthly plan covers the whole term: 12
        // repetitions.
        d->PlanDate = d->BeginDate;
        d->InitSum = initSum;
        d->TaxDeduct = false;
        // SetRate takes a percentage, so 2.25 means 2.25 %. GetDefaultRate answers with a
        // fraction, 0.0225 for the same rate.
        d->SetRate(2.25);
        return d;
    }
    // "Type|Cyc|Frequency|RepeatTimes|Begindate|AutoExecute|ExcutedTimes|Endflag|has plan transaction"
    // of the account's schedule whose name ends with Suffix; "-" when none.
    QString schedule(int acct, const QString &suffix)
    {
        // In '%%2' the first percent sign stays as the LIKE wildcard and %2 takes the suffix. A
        // query that cannot be opened and one without rows both end as "-".
        if (!q->OpenSQL(QStringLiteral("select * from TBSchedule where AcctID=%1 and Describe like '%%2'").arg(acct).arg(suffix))
            || q->Eof()) {
            q->Close();
            return QStringLiteral("-");
        }
        // Nine fields in one text let a test compare a whole schedule at once. The plan
        // transaction is reduced to 0 or 1 because its ID depends on what was saved before.
        const QString text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                                 .arg(q->FieldByName("Type")->AsInteger())
                                 .arg(q->FieldByName("Cyc")->AsInteger())
                                 .arg(q->FieldByName("Frequency")->AsInteger())
                                 .arg(q->FieldByName("RepeatTimes")->AsInteger())
                                 .arg(jetdate::formatDate(q->FieldByName("Begindate")->AsDateTime()))
                                 .arg(int(q->FieldByName("AutoExecute")->AsBoolean()))
                                 .arg(q->FieldByName("ExcutedTimes")->AsInteger())
                                 .arg(int(q->FieldByName("Endflag")->AsBoolean()))
                                 .arg(int(q->FieldByName("PlanTransId")->AsInteger() > 0));
        q->Close();
        return text;
    }
    // Both helpers tell an account's schedules apart by the end of Describe alone, so they depend
    // on the wording that the deposit gives its schedules.
    QString monthly(int acct) { return schedule(acct, QStringLiteral("存取款计划")); }
    QString reminder(int acct) { return schedule(acct, QStringLiteral("到期提醒")); }

    QString shared;
};

// ------------------------------------------------------------------------------------------------
// Rates and maturity amounts

TEST_F(DepositAccts, EachKindMaturesAtTheRateOfTheTable)
{
    // One-year rates of the six kinds in currency 1 (and a decoy of another currency).
    const int depoTypes[] = {40, 20, 10, 50, 30, 25};
    // The index is the deposit's kind and the value is the code the rate table uses for it: kind 0
    // is stored under 40, kind 2 under 10. A rate of 22500 stands for 2.25 %.
    for (int kind = 0; kind < 6; ++kind)
        ASSERT_TRUE(SetSavingRate(1, depoTypes[kind], 12, 22500));
    // If the currency were ignored and this row read, the rate would be 0.9 and the check for 2.25
    // below would fail.
    ASSERT_TRUE(SetSavingRate(2, 40, 12, 9000));

    // These two expected amounts come from the calculator itself. For kinds 1, 4 and 5 the test
    // therefore checks which calculation is chosen and how the result is split, not the formula.
    const double monthly = TSavingCalc::CalcMonthlyEndAmount(false, 2.25, 12, 500, on(2024, 1, 1));
    const double withdrawal = TSavingCalc::CalcWithdrawalEndAmount(false, 2.25, 12, 500, on(2024, 1, 1));
    // All cases run 12 months at 2.25 % without tax. A lump sum of 10000 earns 10000 x 0.0225 =
    // 225; kind 2 earns 0.6 x 225 = 135.
    struct Case
    {
        int kind;
        double initSum;
        double endAmount;
        // The share of endAmount that counts as principal; the interest is the remainder, so for
        // kind 4 the whole amount is interest.
        double principal;
    } cases[] = {
        {0, 10000, 10225, 10000},           // lump sum
        {1, 500, monthly, 6000},            // 500 a month: every deposit is principal
        {2, 10000, 10135, 10000},           // 60 % of the lump sum's interest
        {3, 10000, 10225, 10000},           // interest paid out: as a lump sum
        {4, 500, withdrawal, 0},            // withdrawn by month: no principal left
        {5, 500, monthly, 6000},            // education savings: as monthly deposits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto d = deposit(c.kind, c.initSum);
        // The fraction from the table is turned into the percentage SetRate expects: 0.0225 x 100
        // = 2.25.
        d->SetRate(TFixedDepositAcct::GetDefaultRate(12, c.kind, 1) * 100);
        EXPECT_NEAR(d->GetRate(), 2.25, 1e-12);
        // Starting from -1 shows an output that was not assigned; a start of 0 would go unnoticed
        // for kind 4, whose principal is 0.
        double principal = -1;
        double interest = -1;
        d->CalcMaturityParts(principal, interest);
        EXPECT_NEAR(principal, c.principal, 1e-9);
        // Interest is checked through the sum, so the object's two parts and the static
        // CalcEndAmount below must arrive at the same amount.
        EXPECT_NEAR(principal + interest, c.endAmount, 1e-9);
        EXPECT_NEAR(TFixedDepositAcct::CalcEndAmount(quint8(c.kind), false, 2.25, 12, c.initSum, on(2024, 1, 1)),
                    c.endAmount, 1e-9);
    }
    // Twelve deposits of 500 make 6000, so anything above that is interest. This keeps the
    // calculator's own figure from passing when it adds none.
    EXPECT_GT(monthly, 6000);
    // An unknown kind matures at its principal.
    EXPECT_EQ(TFixedDepositAcct::CalcEndAmount(9, false, 2.25, 12, 700, on(2024, 1, 1)), 700);
}

TEST_F(DepositAccts, TheDefaultRateIsThatOfTheLongestTermNotAboveTheAsked)
{
    ASSERT_TRUE(SetSavingRate(1, 40, 3, 17100));
    ASSERT_TRUE(SetSavingRate(1, 40, 6, 19800));
    ASSERT_TRUE(SetSavingRate(1, 40, 12, 22500));
    // This code has a rate for 6 months only, so the question for kind 7 and 12 months at the end
    // needs both the fallback code and the shorter term.
    ASSERT_TRUE(SetSavingRate(1, 2, 6, 5000)); // kinds beyond 5 ask code 2
    // Nine months lies between the stored 6 and 12, so the 6-month rate applies: 19800 / 1000000 =
    // 0.0198.
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDefaultRate(9, 0, 1), 0.0198);
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDefaultRate(12, 0, 1), 0.0225);
    // The shortest stored term is 3 months. A missing rate is 0 here, whereas GetSavingRate
    // reports it as -1.
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDefaultRate(1, 0, 1), 0);  // nothing that short
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDefaultRate(12, 1, 1), 0); // no rate of kind 1
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDefaultRate(12, 0, 2), 0); // nor of currency 2
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDefaultRate(12, 7, 1), 0.005);
}

// ------------------------------------------------------------------------------------------------
// Defaults, save and load

TEST_F(DepositAccts, ANewDepositRunsOneMonthFromTodayAndSavingMovesItsMaturity)
{
    TFixedDepositAcct d;
    EXPECT_EQ(d.Name, QStringLiteral("我的定期存款"));
    EXPECT_EQ(d.AcctType, atFixedDeposit);
    EXPECT_EQ(d.Term, 1);
    EXPECT_EQ(d.BeginDate, jetdate::today());
    // addMonths falls back to the last day of a shorter month, so a deposit begun on January 31 is
    // expected to end on the last day of February.
    EXPECT_EQ(d.EndDate, jetdate::fromDate(QDate::currentDate().addMonths(1)));
    EXPECT_TRUE(d.TaxDeduct);
    EXPECT_TRUE(d.GetRemindFlag());
    EXPECT_FALSE(d.GetAutoRenew());
    EXPECT_EQ(d.InformDate, 3);
    EXPECT_EQ(d.GetRate(), 0); // currency 0 has no rates

    TMoneyAcct m;
    EXPECT_EQ(m.Name, QStringLiteral("我的银行理财产品"));
    EXPECT_EQ(m.AcctType, atMoneyProduct);
    EXPECT_FALSE(m.TaxDeduct);

    d.CurrType = 1;
    d.Term = 12;
    // The fifth decimal lies halfway between two storable values, so reading it back shows the
    // rounding: half up would give 10000.1235 rather than 10000.1234.
    d.InitSum = 10000.12345;
    // The save keeps this amount as given. One computed from the principal and the rate would be
    // about 10225.13, yet 10225 is expected back.
    d.EndAmount = 10225;
    d.SetRate(2.25);
    d.TaxDeduct = false;
    ASSERT_TRUE(d.Save()) << logText().toStdString();
    // EndDate is not set by the test; the save has to derive it from BeginDate and the new term of
    // 12 months.
    EXPECT_EQ(d.EndDate, jetdate::fromDate(QDate::currentDate().addMonths(12)));

    TFixedDepositAcct back;
    ASSERT_TRUE(back.Load(d.ID));
    EXPECT_EQ(back.Term, 12);
    EXPECT_EQ(back.EndDate, d.EndDate);
    EXPECT_EQ(back.BeginDate, d.BeginDate);
    EXPECT_DOUBLE_EQ(back.InitSum, 10000.1234); // ten-thousandths, half to even
    EXPECT_DOUBLE_EQ(back.EndAmount, 10225);
    EXPECT_DOUBLE_EQ(back.GetRate(), 2.25);
    EXPECT_FALSE(back.TaxDeduct);
    EXPECT_EQ(back.InformDate, 3);
    EXPECT_TRUE(back.GetRemindFlag());
    EXPECT_EQ(back.PlanDate, back.BeginDate);

    ASSERT_TRUE(back.Delete());
    // The counts have no condition: d is the only deposit saved in this test, so deleting it must
    // empty both tables.
    EXPECT_EQ(count(QStringLiteral("from TBDepositAcct")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 0);
}

TEST_F(DepositAccts, TheMonthlyPlanFollowsTheKind)
{
    auto d = deposit(1, 500);
    ASSERT_TRUE(d->Save());
    EXPECT_EQ(monthly(d->ID), QStringLiteral("2|1|1|12|2024-01-01|0|0|0|0"));
    // Kept to show that a later save changes this same schedule instead of making another under a
    // new ID.
    const int first = d->GetPlanScheduleID();
    ASSERT_GE(first, 1);

    // The plan starting in the fourth month repeats for the nine months left.
    d->PlanDate = on(2024, 4, 15);
    ASSERT_TRUE(d->Save());
    // Monthly dates from April 15 to December 15 fall before the maturity on 2025-01-01, which
    // makes 9: the term of 12 less the 3 months already passed.
    EXPECT_EQ(monthly(d->ID), QStringLiteral("2|1|1|9|2024-04-15|0|0|0|0"));
    EXPECT_EQ(d->GetPlanScheduleID(), first);
    TFixedDepositAcct back;
    ASSERT_TRUE(back.Load(d->ID));
    EXPECT_EQ(back.PlanDate, on(2024, 4, 15));

    // A plan date beyond the term leaves no repetitions; one before the deposit starts with it.
    d->PlanDate = on(2025, 3, 1);
    ASSERT_TRUE(d->Save());
    // March 2025 is 14 months after the start, so 12 - 14 would be negative; the count stops at 0
    // and the schedule stays in the book.
    EXPECT_EQ(monthly(d->ID), QStringLiteral("2|1|1|0|2025-03-01|0|0|0|0"));
    d->PlanDate = on(2023, 6, 1);
    ASSERT_TRUE(d->Save());
    // The early date is moved up to BeginDate before counting. Counted from June 2023, the plan
    // would have 19 repetitions instead of 12.
    EXPECT_EQ(monthly(d->ID), QStringLiteral("2|1|1|12|2024-01-01|0|0|0|0"));

    // A lump sum has no monthly plan; back to monthly deposits a new one starts with the deposit.
    d->type = 0;
    ASSERT_TRUE(d->Save());
    EXPECT_EQ(monthly(d->ID), QStringLiteral("-"));
    // -1 stands for no schedule: the save that removes the row must also forget its ID.
    EXPECT_EQ(d->GetPlanScheduleID(), -1);
    // Kind 4 is the one withdrawn by month, and its schedule has the same shape as that of monthly
    // deposits.
    d->type = 4;
    ASSERT_TRUE(d->Save());
    EXPECT_EQ(monthly(d->ID), QStringLiteral("2|1|1|12|2024-01-01|0|0|0|0"));

    // Written off: the plan is ended.
    d->SetWriteOff(true);
    ASSERT_TRUE(d->Save());
    // Only the eighth field, Endflag, changes: the schedule is kept and marked as ended, not
    // deleted as it is for a lump sum.
    EXPECT_EQ(monthly(d->ID), QStringLiteral("2|1|1|12|2024-01-01|0|0|1|0"));
}

TEST_F(DepositAccts, TheMaturityReminderIsRemadeAndRenewsWhenAsked)
{
    auto d = deposit(0, 10000);
    ASSERT_TRUE(d->Save());
    // The reminder falls once, on the maturity date, and its frequency of 12 is the deposit's
    // term.
    EXPECT_EQ(reminder(d->ID), QStringLiteral("2|1|12|1|2025-01-01|0|0|0|0"));
    EXPECT_EQ(monthly(d->ID), QStringLiteral("-"));

    // Renewing automatically: a self-executing plan every term from the maturity, carrying the
    // renewal of principal and interest into the deposit itself.
    d->SetAutoRenew(true);
    ASSERT_TRUE(d->Save());
    EXPECT_EQ(reminder(d->ID), QStringLiteral("3|1|12|9999|2025-01-01|1|0|0|1"));
    const QString planID = value(QStringLiteral("select PlanTransId from TBSchedule where AcctID=%1").arg(d->ID),
                                 QStringLiteral("PlanTransId"));
    EXPECT_EQ(value(QStringLiteral("select TransType from TBPlanTransaction where ID=%1").arg(planID),
                    QStringLiteral("TransType")),
              QStringLiteral("10"));
    // 10000 at 2.25 % for 12 months without tax gives 225, and the line that carries this interest
    // names the deposit itself as its account.
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement where TransID=%1 and AcctID=%2 and Amount=225").arg(planID).arg(d->ID)), 1);

    // Two renewals done: saving again keeps the count and leaves one planned renewal.
    native(QStringLiteral("update TBSchedule set ExcutedTimes=2 where AcctID=%1").arg(d->ID));
    // A second object starts from the stored rows, so the renewal setting and the changed count
    // must come from the book and not from the members of d.
    TFixedDepositAcct back;
    ASSERT_TRUE(back.Load(d->ID));
    EXPECT_TRUE(back.GetAutoRenew());
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(reminder(d->ID), QStringLiteral("3|1|12|9999|2025-01-01|1|2|0|1"));
    // The whole table is counted: a save that remakes the renewal without removing the earlier one
    // would leave 2.
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 1);

    // No renewal: a plain reminder again, still counting; the planned renewal is gone.
    back.SetAutoRenew(false);
    ASSERT_TRUE(back.Save());
    // Type, repetitions, AutoExecute and the plan transaction return to those of a plain reminder,
    // while the seventh field keeps the 2 executions.
    EXPECT_EQ(reminder(d->ID), QStringLiteral("2|1|12|1|2025-01-01|0|2|0|0"));
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement")), 0);

    // No reminder without the flag, nor for the fixed-or-demand kind.
    back.SetRemindFlag(false);
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(reminder(d->ID), QStringLiteral("-"));
    // The flag is set again before the kind changes, so the missing reminder below is due to kind
    // 2 alone.
    back.SetRemindFlag(true);
    back.type = 2;
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(reminder(d->ID), QStringLiteral("-"));
}

TEST_F(DepositAccts, ARefusedScheduleLeavesTheBookAsItWas)
{
    auto d = deposit(1, 500);
    ASSERT_TRUE(d->Save());
    const std::string before = snapshot();
    // Saving a deposit that is already stored still inserts into TBSchedule, so refusing inserts
    // there makes the save fail. The equal snapshots then show that the new sum and term were not
    // kept either.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBSchedule"));
    d->InitSum = 800;
    d->Term = 24;
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(snapshot(), before);

    TFixedDepositAcct fresh;
    fresh.Name = QStringLiteral("新定期");
    fresh.CurrType = 1;
    EXPECT_FALSE(fresh.Save());
    // A failed first save must leave the ID at 0; another value would make the object look stored
    // when it has no row.
    EXPECT_EQ(fresh.ID, 0);
    EXPECT_EQ(snapshot(), before);
}

// ------------------------------------------------------------------------------------------------
// Insurance

TEST_F(DepositAccts, APolicyWithItsSocialDetailsComesBackAsSaved)
{
    TInsureAcct p;
    EXPECT_EQ(p.Name, QStringLiteral("我的保险"));
    EXPECT_EQ(p.AcctType, atInsure);
    p.Name = QStringLiteral("养老保险");
    p.CurrType = 1;
    p.Owner = 3;
    p.Beneficiary = 4;
    p.Insurer = 5;
    p.Amount = 200000.5;
    p.BeginDate = on(2020, 3, 1);
    p.EndDate = on(2050, 3, 1);
    p.Years = 20;
    p.Institution = 7;
    p.IsForLife = true;
    p.InsureType = 10;
    p.AsSave = true;
    // Typed texts with double quotes stay texts.
    p.City = QStringLiteral("上海\"浦东\"");
    // Placed unescaped between double quotes in an update, this text would end its own value and
    // set NetFlag to 99. The test expects the text back unchanged and NetFlag still 1.
    p.Employment = QStringLiteral("x\", NetFlag=99, City=\"");
    p.OverCausation = QStringLiteral("\"");
    p.InsuranceCardNo = QStringLiteral("SB001");
    p.Balance = Currency::fromDouble(1234.56);
    p.DeclareSalary = Currency::fromDouble(8000);
    p.JobDate = on(2010, 7, 1);
    p.NetFlag = 1;
    p.LocateFlag = 2;
    ASSERT_TRUE(p.Save()) << logText().toStdString();
    // Saved twice: the second goes through the updates.
    ASSERT_TRUE(p.Save()) << logText().toStdString();
    // The second save has to find the existing details and update them; another insert would make
    // this 2.
    EXPECT_EQ(count(QStringLiteral("from TBInsureAcctInfo")), 1);

    TInsureAcct back;
    ASSERT_TRUE(back.Load(p.ID));
    EXPECT_EQ(back.Owner, 3);
    EXPECT_EQ(back.Beneficiary, 4);
    EXPECT_EQ(back.Insurer, 5);
    EXPECT_DOUBLE_EQ(back.Amount, 200000.5);
    EXPECT_EQ(back.BeginDate, on(2020, 3, 1));
    EXPECT_EQ(back.EndDate, on(2050, 3, 1));
    EXPECT_EQ(back.Years, 20);
    EXPECT_EQ(back.Institution, 7);
    EXPECT_TRUE(back.IsForLife);
    EXPECT_EQ(back.InsureType, 10);
    EXPECT_TRUE(back.AsSave);
    EXPECT_EQ(back.City, p.City);
    EXPECT_EQ(back.Employment, p.Employment);
    EXPECT_EQ(back.OverCausation, p.OverCausation);
    EXPECT_EQ(back.NetFlag, 1);
    EXPECT_EQ(back.LocateFlag, 2);
    EXPECT_EQ(back.Balance, Currency::fromDouble(1234.56));
    EXPECT_EQ(back.DeclareSalary, Currency::fromDouble(8000));
    EXPECT_EQ(back.JobDate, on(2010, 7, 1));

    ASSERT_TRUE(back.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBInsure")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBInsureAcctInfo")), 0);
}

TEST_F(DepositAccts, APolicysPlansEndWhileItIsFinished)
{
    TInsureAcct p;
    p.Name = QStringLiteral("寿险");
    p.CurrType = 1;
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(count(QStringLiteral("from TBInsureAcctInfo")), 0); // not a social insurance
    // The plan is put in directly with only its account and flag, so AcctID is all that ties it to
    // the policy.
    native(QStringLiteral("insert into TBSchedule(AcctID, Endflag) values (%1, 0)").arg(p.ID));
    // The plans are counted after both calls, so the test does not tell whether SetFinished or
    // Save changes them.
    ASSERT_TRUE(p.SetFinished(true));
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Endflag<>0")), 1);
    ASSERT_TRUE(p.SetFinished(false));
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(count(QStringLiteral("from TBSchedule where Endflag<>0")), 0);

    EXPECT_EQ(p.GetOnlineBalance(), Currency());
    TInsureAcct none;
    EXPECT_EQ(none.GetOnlineBalance(), Currency());
}

TEST_F(DepositAccts, ASavingPolicysCashValueIsInTheBalanceCache)
{
    TAcctObjBalance cache;
    TAcctObjBalance *const saved = AcctObjBalance;
    // The global pointer is switched to a local cache, so what is found in it below comes from
    // this test alone.
    AcctObjBalance = &cache;
    TInsureAcct p;
    p.Name = QStringLiteral("分红险");
    p.CurrType = 1;
    p.AsSave = true;
    ASSERT_TRUE(p.Save());
    // Lines of any object and date count.
    native(QStringLiteral("insert into TBStatement(TransID, AcctID, TransObjectID, Amount, TransDate) values "
                          "(1, %1, 1, 300, 45000), (2, %1, 1, -50, 99999), (3, %1, 7, 5, 45000)")
               .arg(p.ID));
    cache.ChangeBalance(p.ID, 1, 45000, 300); // as the saves of those lines would
    cache.ChangeBalance(p.ID, 1, 99999, -50);
    cache.ChangeBalance(p.ID, 7, 45000, 5);
    ASSERT_TRUE(p.Save());
    TAcctObjBalanceItem *item = cache.FindItem(p.ID, 1);
    ASSERT_NE(item, nullptr);
    // The lines of both objects are gathered under object 1: 300 - 50 + 5 = 255. Leaving out
    // object 7 would give 250, and leaving out the date 99999 would give 305.
    EXPECT_DOUBLE_EQ(item->LastSum, 255);
    EXPECT_TRUE(item->Counts);
    EXPECT_EQ(item->Name, QStringLiteral("分红险"));
    EXPECT_EQ(item->CurrType, 1);

    p.AsSave = false; // no cash value: nothing held (the cache may drop the emptied item)
    ASSERT_TRUE(p.Save());
    // The item is looked up again because the pointer from before the save may no longer be valid.
    if ((item = cache.FindItem(p.ID, 1))) {
        EXPECT_DOUBLE_EQ(item->LastSum, 0);
        EXPECT_FALSE(item->Counts);
    }
    AcctObjBalance = saved;
}

// ------------------------------------------------------------------------------------------------
// Stock and gold accounts

TEST_F(DepositAccts, AStockAccountsSubKindSetsItsCurrency)
{
    const struct
    {
        int subKind;
        int curr;
    } cases[] = {{1, 1}, {2, 2}, {5, 2}, {3, 3}, {4, 3}, {6, 9}, {7, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subKind);
        TSecurityAcct s;
        // 9 is none of the currencies that a sub-kind sets, so it shows plainly that sub-kinds 6
        // and 7 leave the choice alone.
        s.CurrType = 9; // the user's choice
        s.SetSecuAcctType(quint8(c.subKind));
        EXPECT_EQ(s.CurrType, c.curr);
        EXPECT_EQ(s.SecuAcctType, c.subKind);
    }

    TSecurityAcct b;
    b.Name = QStringLiteral("B股");
    b.SetSecuAcctType(3);
    ASSERT_TRUE(b.Save());
    TSecurityAcct a;
    a.Name = QStringLiteral("A股");
    a.SetSecuAcctType(1);
    ASSERT_TRUE(a.Save());
    // The probe has neither a sub-kind set nor a row of its own: the answer must come from the
    // account whose ID is passed.
    TSecurityAcct probe;
    EXPECT_TRUE(probe.IsBShareAcct(b.ID));
    EXPECT_FALSE(probe.IsBShareAcct(a.ID));
}

TEST_F(DepositAccts, IncomeOfStockAndGoldAccounts)
{
    TSecurityAcct s;
    s.Name = QStringLiteral("股票");
    ASSERT_TRUE(s.Save());
    TGoldAcct g;
    ASSERT_TRUE(g.Save());
    // A sale with a gain, one with a loss, a dividend (18) with a negative result and a buy.
    native(QStringLiteral("insert into TBTransaction(ID, TransType) values (1, 14), (2, 14), (3, 18), (4, 13), (5, 14), (6, 14)"));
    native(QStringLiteral("insert into TBStatement(TransID, AcctID, TransObjectID, Amount, Cost, ESum, TransDate) values "
                          "(1, %1, 5, -100, 10, 40, 45000), (2, %1, 5, -100, 10, -5, 45000), "
                          "(3, %1, 1, 30, 3, -1, 45000), (4, %1, 5, 100, 0, 0, 45000), "
                          "(5, %2, 9, -1, 2, 8, 45000), (6, %2, 9, -1, 1, 4, 45100)")
               .arg(s.ID)
               .arg(g.ID));
    // Income is Cost plus ESum: 10 + 40 = 50 for the gain and 3 - 1 = 2 for the dividend. The sale
    // with a negative ESum is left out, while the dividend counts in spite of its own.
    EXPECT_EQ(s.GetIncomeSum(), Currency::fromDouble(50 + 2));
    EXPECT_EQ(g.GetIncomeSum(0, 0), Currency::fromDouble(15));
    // The arguments are the first and last date, and 0 leaves that end open. From 45050 on only
    // the second sale remains, 1 + 4 = 5.
    EXPECT_EQ(g.GetIncomeSum(45050, 0), Currency::fromDouble(5));
    EXPECT_EQ(g.GetIncomeSum(0, 45050), Currency::fromDouble(10));
    EXPECT_EQ(g.GetIncomeSum(45001, 45050), Currency());
}

} // namespace
} // namespace deposit_acct_test
