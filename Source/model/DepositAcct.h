#pragma once
// Fixed deposits (kind 5) and bank wealth products (kind 15, which share the deposit's table
// TBDepositAcct and its code). Here: the kinds with their defaults. The deposit's terms, their row
// and the plans kept in step with them come with the deposit computations.
#include "StdAcct.h"

class TFixedDepositAcct : public TStdAcct
{
public:
    TFixedDepositAcct();
    void Clear() override; // "我的定期存款"
};

class TMoneyAcct : public TFixedDepositAcct
{
public:
    TMoneyAcct();
    void Clear() override; // as a fixed deposit, then "我的银行理财产品"
};
