#pragma once
// The wizard of a combined bank card 一卡通 (kind 16): a base current sub-account, up to two more current and up to two fixed-deposit sub-accounts.
#include "UNewCardGroupAcct.h"

class TNewOneCardAcct : public TNewCardGroupAcct
{
    Q_OBJECT
public:
    explicit TNewOneCardAcct(QWidget *parent = nullptr);
};
