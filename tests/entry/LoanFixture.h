#pragma once
// Loans on the fixture book: at 6 % from 2024-01-31, monthly, borrowed (a debt) or lent out (a
// claim).
#include "EntryFixture.h"

#include "DebtAcct.h"
#include "DebtTrans.h"

namespace entrytest {

inline TDateTime loanDay(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

// A stored loan from 2024-01-31 at 6 %, monthly, with these terms (nothing posted); its ID, 0 and a
// test failure when it could not be stored.
struct TLoanTerms
{
    QString Name;
    double Corpus = -12000;
    double Remain = -12000;
    int Times = 12;
    int RemainTimes = 12;
    int PayMode = dpmEqualPrincipal;
};
inline int storeLoan(const TLoanTerms &Terms)
{
    TDebtAcct loan;
    loan.Name = Terms.Name;
    loan.CurrType = RMB;
    EXPECT_TRUE(loan.SetCorpusSum(Terms.Corpus));
    EXPECT_TRUE(loan.SetRemainSum(Terms.Remain));
    EXPECT_TRUE(loan.SetAnnualRate(0.06));
    EXPECT_TRUE(loan.SetPayFreq(1));
    EXPECT_TRUE(loan.SetTimes(Terms.Times));
    EXPECT_TRUE(loan.SetRemainTimes(Terms.RemainTimes));
    EXPECT_TRUE(loan.SetBeginDate(loanDay(2024, 1, 31)));
    EXPECT_TRUE(loan.SetPayMode(Terms.PayMode));
    if (!loan.Save()) {
        ADD_FAILURE() << "loan not stored";
        return 0;
    }
    RebuildDicTables();
    return loan.ID;
}

// 12,000.00 in 12 instalments, borrowed or lent out, the borrowing or lending posted from the bank
// account (its ID into Posted).
inline int makeLoan(bool Claim, int PayMode, const QString &Name, int *Posted = nullptr)
{
    const double sign = Claim ? 1 : -1;
    const int id = storeLoan({Name, sign * 12000, sign * 12000, 12, 12, PayMode});
    if (id <= 0)
        return 0;
    std::unique_ptr<TDebtLend> t;
    if (Claim)
        t = std::make_unique<TDebtLend>();
    else
        t = std::make_unique<TDebtBorrow>();
    t->DebtAcct = id;
    t->CashAcct = BankAcct;
    t->SetAmount(Currency::fromUnits(12000));
    t->SetTransDate(loanDay(2024, 1, 31));
    EXPECT_TRUE(t->Save());
    if (Posted)
        *Posted = t->ID;
    RebuildDicTables();
    return id;
}

} // namespace entrytest
