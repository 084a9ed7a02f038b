#include "DepositAcct.h"

TFixedDepositAcct::TFixedDepositAcct() { TFixedDepositAcct::Clear(); }

void TFixedDepositAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的定期存款");
    AcctType = atFixedDeposit;
}

TMoneyAcct::TMoneyAcct() { TMoneyAcct::Clear(); }

void TMoneyAcct::Clear()
{
    TFixedDepositAcct::Clear();
    Name = QStringLiteral("我的银行理财产品");
    AcctType = atMoneyProduct;
}
