#pragma once
// The wizard of a stock account (kind 8).
#include "UNewInvestAcct.h"

class TNewSecurityAcct : public TNewInvestAcct
{
    Q_OBJECT
public:
    explicit TNewSecurityAcct(QWidget *parent = nullptr);
};
