#include "DebtAcct.h"

TDebtAcct::TDebtAcct() { TDebtAcct::Clear(); }

void TDebtAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的借贷款账户");
    AcctType = atDebt;
}
