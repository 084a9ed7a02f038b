#pragma once
// Insurance policies (kind 13). Here: the kind with its defaults. The policy (TBInsure), its
// social-insurance details (TBInsureAcctInfo) and its line in the balance cache come with the
// insurance computations.
#include "StdAcct.h"

class TInsureAcct : public TStdAcct
{
public:
    TInsureAcct();
    void Clear() override; // "我的保险"
};
