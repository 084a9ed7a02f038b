#pragma once
// The portfolio composition pie, drawn for the investing center and the portfolio page.

class TLsChart;

// The investments of the visible accounts valued today in the base currency, in whole units: one
// slice per group above 0 of "其它投资", "上市基金", "股票", "上市股票", "基金", "国债", "外汇投资" and
// "证券资金" (the cash of securities, bond and fund accounts), in this order. The chart's title is
// cleared; a "no data" text is left to the caller, who counts the points.
void FillInvestPieChart(TLsChart *Chart);
