// The insurance account's premium plan: its schedule row, the planned premium payment it carries,
// and reading both back.
#include "AcctKinds.h"
#include "InsureAcct.h"

#include "AcctBook.h"

namespace premium_plan_test {

namespace {

TDateTime on(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

class PremiumPlans : public accttest::AcctBook
{
protected:
    void SetUp() override
    {
        AcctBook::SetUp();
        TCashAcct cash;
        cash.Name = QStringLiteral("钱包");
        cash.CurrType = 1;
        ASSERT_TRUE(cash.Save());
        payAcct = cash.ID;
    }

    // A stored policy paid over 20 years from 2024-03-01.
    std::unique_ptr<TInsureAcct> policy(const QString &name = QStringLiteral("寿险"))
    {
        auto p = std::make_unique<TInsureAcct>();
        p->Name = name;
        p->CurrType = 1;
        p->BeginDate = on(2024, 3, 1);
        p->EndDate = on(2064, 3, 1);
        p->Years = 20;
        EXPECT_TRUE(p->Save());
        return p;
    }
    // "Type|Cyc|Frequency|RepeatTimes|Begindate|ExcutedTimes|Endflag|has planned payment" of the
    // account's only schedule; "-" when none, "many" when more than one.
    QString plan(int acct)
    {
        const int n = count(QStringLiteral("from TBSchedule where AcctID=%1").arg(acct));
        if (n != 1)
            return n == 0 ? QStringLiteral("-") : QStringLiteral("many");
        EXPECT_TRUE(q->OpenSQL(QStringLiteral("select * from TBSchedule where AcctID=%1").arg(acct)));
        const QString text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                 .arg(q->FieldByName("Type")->AsInteger())
                                 .arg(q->FieldByName("Cyc")->AsInteger())
                                 .arg(q->FieldByName("Frequency")->AsInteger())
                                 .arg(q->FieldByName("RepeatTimes")->AsInteger())
                                 .arg(jetdate::formatDate(q->FieldByName("Begindate")->AsDateTime()))
                                 .arg(q->FieldByName("ExcutedTimes")->AsInteger())
                                 .arg(int(q->FieldByName("Endflag")->AsBoolean()))
                                 .arg(int(q->FieldByName("PlanTransId")->AsInteger() > 0));
        q->Close();
        return text;
    }
    // "kind|period|premium|paying account" as GetPremiumPlan reads it.
    QString readBack(TInsureAcct &p)
    {
        int kind = -1, period = -1, payer = -1;
        double premium = -1;
        EXPECT_TRUE(p.GetPremiumPlan(kind, period, premium, payer));
        return QStringLiteral("%1|%2|%3|%4").arg(kind).arg(period).arg(premium, 0, 'g', 12).arg(payer);
    }
    int plannedTransactions() { return count(QStringLiteral("from TBPlanTransaction")); }
    int plannedLines() { return count(QStringLiteral("from TBPlanStatement")); }

    int payAcct = 0;
};

// ------------------------------------------------------------------------------------------------
// Making and reading the plan

TEST_F(PremiumPlans, ThePeriodSetsFrequencyAndCountOverThePaymentYears)
{
    struct Case
    {
        int period;
        const char *row;
    } cases[] = {
        {1, "3|1|1|240|2024-03-01|0|0|1"}, // monthly: 240 payments
        {2, "3|1|3|80|2024-03-01|0|0|1"},  // quarterly: 80
        {0, "3|1|12|20|2024-03-01|0|0|1"}, // yearly: 20
        {3, "3|0|0|1|2024-03-01|0|0|1"},   // once
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.period);
        auto p = policy(QStringLiteral("保单%1").arg(++n));
        const int changes = DataChangeCount;
        ASSERT_TRUE(p->SavePremiumPlan(0, c.period, false, 1234.56789, payAcct));
        EXPECT_GT(DataChangeCount, changes);
        EXPECT_EQ(plan(p->ID), QLatin1String(c.row));
        EXPECT_EQ(value(QStringLiteral("select Describe from TBSchedule where AcctID=%1").arg(p->ID),
                        QStringLiteral("Describe")),
                  QStringLiteral("保险账户[保单%1]缴费计划").arg(n));
        // The premium is kept to ten-thousandths and comes from the paying account.
        EXPECT_EQ(readBack(*p), QStringLiteral("0|%1|1234.5679|%2").arg(c.period).arg(payAcct));
        const int planned =
            value(QStringLiteral("select PlanTransId from TBSchedule where AcctID=%1").arg(p->ID),
                  QStringLiteral("PlanTransId"))
                .toInt();
        EXPECT_EQ(value(QStringLiteral("select TransType from TBPlanTransaction where ID=%1").arg(planned),
                        QStringLiteral("TransType")),
                  QStringLiteral("46"));
    }
    EXPECT_EQ(plannedTransactions(), 4);
}

TEST_F(PremiumPlans, AReminderCarriesNoPaymentAndNoPlanReadsAsKindTwo)
{
    auto p = policy();
    EXPECT_EQ(readBack(*p), QStringLiteral("2|0|0|0"));
    ASSERT_TRUE(p->SavePremiumPlan(1, 2, false, 500, payAcct));
    EXPECT_EQ(plan(p->ID), QStringLiteral("2|1|3|80|2024-03-01|0|0|0"));
    EXPECT_EQ(readBack(*p), QStringLiteral("1|2|0|0"));
    EXPECT_EQ(plannedTransactions(), 0);
}

TEST_F(PremiumPlans, ChangingThePlanKeepsItsRowAndPaymentsMade)
{
    auto p = policy();
    ASSERT_TRUE(p->SavePremiumPlan(0, 1, false, 300, payAcct));
    const QString id = value(QStringLiteral("select ID from TBSchedule where AcctID=%1").arg(p->ID), QStringLiteral("ID"));
    native(QStringLiteral("update TBSchedule set ExcutedTimes=5 where ID=%1").arg(id));

    // Another premium and period: the same planned payment, changed.
    ASSERT_TRUE(p->SavePremiumPlan(0, 0, false, 3600, payAcct));
    EXPECT_EQ(plan(p->ID), QStringLiteral("3|1|12|20|2024-03-01|5|0|1"));
    EXPECT_EQ(readBack(*p), QStringLiteral("0|0|3600|%1").arg(payAcct));
    EXPECT_EQ(plannedTransactions(), 1);
    EXPECT_EQ(plannedLines(), 3);

    // A reminder: the payment goes, the count stays.
    ASSERT_TRUE(p->SavePremiumPlan(1, 0, false, 0, 0));
    EXPECT_EQ(plan(p->ID), QStringLiteral("2|1|12|20|2024-03-01|5|0|0"));
    EXPECT_EQ(plannedTransactions(), 0);
    EXPECT_EQ(plannedLines(), 0);

    // Debited again: a new payment on the same row.
    ASSERT_TRUE(p->SavePremiumPlan(0, 1, false, 250, payAcct));
    EXPECT_EQ(plan(p->ID), QStringLiteral("3|1|1|240|2024-03-01|5|0|1"));
    EXPECT_EQ(readBack(*p), QStringLiteral("0|1|250|%1").arg(payAcct));
    EXPECT_EQ(value(QStringLiteral("select ID from TBSchedule where AcctID=%1").arg(p->ID), QStringLiteral("ID")), id);
}

TEST_F(PremiumPlans, ANameWithQuotesIsStoredAsTyped)
{
    auto p = policy(QStringLiteral("甲\"乙'丙"));
    ASSERT_TRUE(p->SavePremiumPlan(1, 0, false, 0, 0));
    EXPECT_EQ(value(QStringLiteral("select Describe from TBSchedule where AcctID=%1").arg(p->ID),
                    QStringLiteral("Describe")),
              QStringLiteral("保险账户[甲\"乙'丙]缴费计划"));
}

TEST_F(PremiumPlans, ThePlanEndsWhileThePolicyIsFinished)
{
    auto p = policy();
    ASSERT_TRUE(p->SetFinished(true));
    ASSERT_TRUE(p->SavePremiumPlan(1, 1, false, 0, 0));
    EXPECT_EQ(plan(p->ID), QStringLiteral("2|1|1|240|2024-03-01|0|1|0"));
    ASSERT_TRUE(p->SetFinished(false));
    ASSERT_TRUE(p->SavePremiumPlan(0, 1, true, 0, 0));
    EXPECT_EQ(plan(p->ID), QStringLiteral("2|1|1|240|2024-03-01|0|0|0"));
}

// ------------------------------------------------------------------------------------------------
// Refreshing and removing

TEST_F(PremiumPlans, RefreshingFollowsThePolicyAndKeepsKindPeriodAndPremium)
{
    auto p = policy();
    const std::string before = snapshot();
    EXPECT_FALSE(p->SavePremiumPlan(0, 1, true, 100, payAcct)); // no plan yet
    EXPECT_EQ(snapshot(), before);

    ASSERT_TRUE(p->SavePremiumPlan(0, 2, false, 900, payAcct));
    p->BeginDate = on(2025, 7, 15);
    p->Years = 10;
    ASSERT_TRUE(p->Save());
    ASSERT_TRUE(p->SavePremiumPlan(1, 3, true, 1, 0)); // kind, period and premium are ignored
    EXPECT_EQ(plan(p->ID), QStringLiteral("3|1|3|40|2025-07-15|0|0|1"));
    EXPECT_EQ(readBack(*p), QStringLiteral("0|2|900|%1").arg(payAcct));

    // A single payment stays single.
    auto once = policy(QStringLiteral("一次缴清"));
    ASSERT_TRUE(once->SavePremiumPlan(1, 3, false, 0, 0));
    once->BeginDate = on(2024, 9, 1);
    ASSERT_TRUE(once->SavePremiumPlan(1, 3, true, 0, 0));
    EXPECT_EQ(plan(once->ID), QStringLiteral("2|0|0|1|2024-09-01|0|0|0"));
}

TEST_F(PremiumPlans, NoPlanRemovesThePlanAndItsPayment)
{
    auto p = policy();
    auto other = policy(QStringLiteral("另一份"));
    ASSERT_TRUE(other->SavePremiumPlan(0, 1, false, 50, payAcct));
    ASSERT_TRUE(p->SavePremiumPlan(0, 1, false, 300, payAcct));
    ASSERT_EQ(plannedTransactions(), 2);

    ASSERT_TRUE(p->SavePremiumPlan(2, 0, false, 0, 0));
    EXPECT_EQ(plan(p->ID), QStringLiteral("-"));
    EXPECT_EQ(plannedTransactions(), 1);
    EXPECT_EQ(plannedLines(), 3);
    EXPECT_EQ(readBack(*p), QStringLiteral("2|0|0|0"));
    EXPECT_EQ(readBack(*other), QStringLiteral("0|1|50|%1").arg(payAcct));

    // Nothing left to remove.
    const std::string before = snapshot();
    EXPECT_FALSE(p->SavePremiumPlan(2, 0, false, 0, 0));
    EXPECT_EQ(snapshot(), before);
}

// ------------------------------------------------------------------------------------------------
// Failures

TEST_F(PremiumPlans, ARefusedStatementLeavesTheBookUnchanged)
{
    auto p = policy();
    ASSERT_TRUE(p->SavePremiumPlan(0, 1, false, 300, payAcct));
    const std::string before = snapshot();

    // The payment is removed before the row is refused.
    const QString trigger = refuse(QStringLiteral("UPDATE"), QStringLiteral("TBSchedule"));
    EXPECT_FALSE(p->SavePremiumPlan(1, 0, false, 0, 0));
    EXPECT_EQ(snapshot(), before);
    native(QStringLiteral("DROP TRIGGER %1").arg(trigger));

    // The plan row is refused after the payment was changed.
    refuse(QStringLiteral("DELETE"), QStringLiteral("TBSchedule"));
    EXPECT_FALSE(p->SavePremiumPlan(2, 0, false, 0, 0));
    EXPECT_EQ(snapshot(), before);

    // A new plan whose payment lines are refused.
    auto fresh = policy(QStringLiteral("新保单"));
    const std::string withFresh = snapshot();
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBPlanStatement"));
    EXPECT_FALSE(fresh->SavePremiumPlan(0, 1, false, 100, payAcct));
    EXPECT_EQ(snapshot(), withFresh);
}

TEST_F(PremiumPlans, AnUnsavedPolicyOrAnUnknownKindStoresNothing)
{
    auto p = policy();
    const std::string before = snapshot();
    TInsureAcct unsaved;
    EXPECT_FALSE(unsaved.SavePremiumPlan(0, 1, false, 100, payAcct));
    EXPECT_FALSE(p->SavePremiumPlan(3, 1, false, 100, payAcct));
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace premium_plan_test
