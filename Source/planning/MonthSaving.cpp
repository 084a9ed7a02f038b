/*
 * Feeds the shared deposit calculator with the captions, terms of 12, 36 and 60 months and layout
 * values for saving a fixed sum each month, and runs it as a modal dialog.
 */
#include "MonthSaving.h"

#include <QApplication>

TMonthSavingFm::TMonthSavingFm(QWidget *parent)
    : TDepositCalcFm(TLayout{QStringLiteral("零存整取计算器"),
                             QStringLiteral("每月零存金额："),
                             QStringLiteral("计算每月零存金额"),
                             QStringLiteral("请在每月零存金额输入一个正数。"),
                             {{QStringLiteral("一年"), 12}, {QStringLiteral("三年"), 36}, {QStringLiteral("五年"), 60}},
                             20,
                             13,
                             13,
                             14,
                             true},
                     parent)
{
    setObjectName(QStringLiteral("TMonthSavingFm"));
}

void TMonthSavingFm::Execute(QWidget *Owner)
{
    // Without an owner the active window becomes the parent.
    TMonthSavingFm dialog(Owner ? Owner : QApplication::activeWindow());
    dialog.exec();
}
