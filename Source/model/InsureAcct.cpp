#include "InsureAcct.h"

TInsureAcct::TInsureAcct() { TInsureAcct::Clear(); }

void TInsureAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的保险");
    AcctType = atInsure;
}
