#pragma once
// A loan on the fixture book: 12,000.00 at 6 % from 2024-01-31, 12 monthly instalments, borrowed
// (a debt) or lent out (a claim), with the borrowing or lending itself posted from the bank account.
#include "EntryFixture.h"

#include "DebtAcct.h"
#include "DebtTrans.h"

namespace entrytest {

inline TDateTime loanDay(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

// The loan's ID (0 and a test failure when it could not be stored); Posted: the ID of the posted
// borrowing or lending.
inline int makeLoan(bool Claim, int PayMode, const QString &Name, int *Posted = nullptr)
{
    TDebtAcct loan;
    loan.Name = Name;
    loan.CurrType = RMB;
    const double sign = Claim ? 1 : -1;
    EXPECT_TRUE(loan.SetCorpusSum(sign * 12000));
    EXPECT_TRUE(loan.SetRemainSum(sign * 12000));
    EXPECT_TRUE(loan.SetAnnualRate(0.06));
    EXPECT_TRUE(loan.SetPayFreq(1));
    EXPECT_TRUE(loan.SetTimes(12));
    EXPECT_TRUE(loan.SetRemainTimes(12));
    EXPECT_TRUE(loan.SetBeginDate(loanDay(2024, 1, 31)));
    EXPECT_TRUE(loan.SetPayMode(PayMode));
    if (!loan.Save()) {
        ADD_FAILURE() << "loan not stored";
        return 0;
    }
    std::unique_ptr<TDebtLend> t;
    if (Claim)
        t = std::make_unique<TDebtLend>();
    else
        t = std::make_unique<TDebtBorrow>();
    t->DebtAcct = loan.ID;
    t->CashAcct = BankAcct;
    t->SetAmount(Currency::fromUnits(12000));
    t->SetTransDate(loanDay(2024, 1, 31));
    EXPECT_TRUE(t->Save());
    if (Posted)
        *Posted = t->ID;
    RebuildDicTables();
    return loan.ID;
}

} // namespace entrytest
