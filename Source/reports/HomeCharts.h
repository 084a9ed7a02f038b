#pragma once
// The charts that the home page borrows from the reports: the composition pies of assets, creditor
// rights and debts, and this month's income and expense.
#include "JetDate.h"

#include <QtGlobal>

class TLsChart;

// Kind 0 assets (accounts other than loans above 0), 1 creditor rights (loan accounts above 0),
// 2 debts (accounts below 0, as absolute values); ByType makes the asset slices account kinds. All
// accounts of every kind, over all their lines, valued in the base currency through the balance
// cache. Title "资产构成图 (…)", "债权构成图 (…)" or "债务构成图 (…)" with the base currency's name.
void FillAssetChart(TLsChart *Chart, int Kind, bool ByType);

// This month's income and expense per top category in the base currency: Kind 0 the two bars "收入"
// and "支出", 1 the income pie, 2 the expense pie (the largest eight, the rest as "其它"). Income and
// Expense (ten-thousandths, >= 0) get the month's totals for every kind; any other Kind draws
// nothing and gives 0.
void FillMonthIncExpChart(TLsChart *Chart, int Kind, qint64 &Income, qint64 &Expense);

// The first and last day of the month of Today.
void MonthBounds(TDateTime Today, TDateTime &First, TDateTime &Last);

// Installs both fillers into the shell's center hooks.
void InstallCenterChartHooks();
