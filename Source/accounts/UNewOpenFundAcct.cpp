/*
 * Hands the shared investment wizard an open-fund account, kind 10 and its title.
 */
#include "UNewOpenFundAcct.h"

#include "AcctKinds.h"

TNewOpenFundAcct::TNewOpenFundAcct(QWidget *parent) : TNewInvestAcct(std::make_unique<TOpenFundAcct>(), 10, parent)
{
    setObjectName(QStringLiteral("NewOpenFundAcct"));
    setWindowTitle(QStringLiteral("新建基金账户"));
}
