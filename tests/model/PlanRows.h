/*
 * Builds and saves one plan through the model and returns its ID, or 0 when no expense transaction
 * comes back; a failed save marks the running test as failed, yet plan.ID is still returned.
 */
#pragma once
// A stored expense plan of its own (account 1, category 105, RMB) with its planned transaction.
#include "IncExp.h"
#include "Schedule.h"

#include <gtest/gtest.h>

namespace plantest {

inline int storeExpensePlan(const QString &Describe, quint8 Cyc, int Frequency, TDateTime Begin, int Repeat,
                            double Sum, bool Auto = true)
{
    TPlanTrans plan;
    plan.Describe = Describe;
    plan.SetCyc(Cyc);
    plan.Frequency = Frequency;
    plan.RepeatTimes = Repeat;
    plan.BeginDate = Begin;
    plan.AutoExecute = Auto;
    auto *t = dynamic_cast<TIncExp *>(plan.NewTransaction(TTT_Exp));
    EXPECT_NE(t, nullptr);
    // EXPECT_NE does not leave the function, so null needs its own return.
    if (!t)
        return 0;
    t->Category.CategoryID = 105;
    t->Category.TransType = TTT_Exp;
    t->AcctID = 1;
    t->CurrType = 1;
    t->SetSum(Currency::fromDouble(Sum));
    t->SetTransDate(Begin);
    EXPECT_TRUE(plan.Save());
    return plan.ID;
}

} // namespace plantest
