#pragma once
// The wizard of an open-fund account (kind 10).
#include "UNewInvestAcct.h"

class TNewOpenFundAcct : public TNewInvestAcct
{
    Q_OBJECT
public:
    explicit TNewOpenFundAcct(QWidget *parent = nullptr);
};
