/*
 * Hands the shared investment wizard a stock account, kind 8 and its title.
 */
#include "UNewSecurityAcct.h"

#include "AcctKinds.h"

TNewSecurityAcct::TNewSecurityAcct(QWidget *parent) : TNewInvestAcct(std::make_unique<TSecurityAcct>(), 8, parent)
{
    setObjectName(QStringLiteral("NewSecurityAcct"));
    setWindowTitle(QStringLiteral("新建股票账户"));
}
