#pragma once
// The wizard of a treasury-bond account (kind 9).
#include "UNewInvestAcct.h"

class TNewNMarketDebtAcct : public TNewInvestAcct
{
    Q_OBJECT
public:
    explicit TNewNMarketDebtAcct(QWidget *parent = nullptr);
};
