#pragma once
// The wizard of a dual-currency credit card (kind 19): a group of two credit-card accounts in two currencies.
#include "UNewCardGroupAcct.h"

class TNewTwoCurrCreditAcct : public TNewCardGroupAcct
{
    Q_OBJECT
public:
    explicit TNewTwoCurrCreditAcct(QWidget *parent = nullptr);
};
