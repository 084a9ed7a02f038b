#pragma once
// The charts of the center pages are drawn by the reports, which the shell does not link: the
// reports install their fillers here at start. An empty hook leaves the chart with "无数据".
#include <QtGlobal>

#include <functional>

class TLsChart;

struct TCenterChartHooks
{
    // The composition of assets (Kind 0), creditor rights (1) or debts (2) of every account up to
    // today; Detail: one slice per account kind (assets only).
    std::function<void(TLsChart *Chart, int Kind, bool Detail)> FillAssetChart;
    // This month's income and expense: Kind 0 bars, 1 income pie, 2 expense pie. Income and
    // Expense receive the month's totals in ten-thousandths of the base currency, both >= 0.
    std::function<void(TLsChart *Chart, int Kind, qint64 &Income, qint64 &Expense)> FillMonthIncExpChart;
    // The portfolio composition (held securities and funds at market value in the base currency)
    // in the chart's pie; the caller counts the points.
    std::function<void(TLsChart *Chart)> FillInvestPieChart;
};

TCenterChartHooks &CenterChartHooks();
