#pragma once
// Loans and claims (kind 6). Here: the kind with its defaults. The loan's terms (TBDebtAcct,
// TBDebtRate), its repayment plan and its computations come with the loan code.
#include "StdAcct.h"

class TDebtAcct : public TStdAcct
{
public:
    TDebtAcct();
    void Clear() override; // "我的借贷款账户"
};
