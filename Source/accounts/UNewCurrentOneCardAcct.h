#pragma once
// The wizard of a current passbook 活期一本通 (kind 17): a base current sub-account and up to two more.
#include "UNewCardGroupAcct.h"

class TNewCurrentOneCardAcct : public TNewCardGroupAcct
{
    Q_OBJECT
public:
    explicit TNewCurrentOneCardAcct(QWidget *parent = nullptr);
};
