#pragma once
// "零存整取计算器": the deposit calculator for a sum deposited every month (layout and rules in
// SavingCalc.h).
#include "SavingCalc.h"

class TMonthSavingFm : public TDepositCalcFm
{
    Q_OBJECT
public:
    explicit TMonthSavingFm(QWidget *parent = nullptr);
    static void Execute(QWidget *Owner = nullptr);
};
