#pragma once
// The wizard of a fixed-deposit passbook 定期一本通 (kind 18): a base fixed-deposit sub-account and up to one more.
#include "UNewCardGroupAcct.h"

class TNewDepositOneCardAcct : public TNewCardGroupAcct
{
    Q_OBJECT
public:
    explicit TNewDepositOneCardAcct(QWidget *parent = nullptr);
};
