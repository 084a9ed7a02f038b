/*
 * Hands the shared investment wizard a treasury-bond account, kind 9 and its own title.
 */
#include "UNewNMarketDebtAcct.h"

#include "AcctKinds.h"

TNewNMarketDebtAcct::TNewNMarketDebtAcct(QWidget *parent) : TNewInvestAcct(std::make_unique<TNMarketDebtAcct>(), 9, parent)
{
    setObjectName(QStringLiteral("NewNMarketDebtAcct"));
    setWindowTitle(QStringLiteral("新建国债账户"));
}
