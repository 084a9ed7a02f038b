#pragma once
// The portfolio composition pie of the investing center.

class TLsChart;

// One slice per held security or fund (quantity still held over all visible accounts, valued at its
// latest price in the base currency, above 0); the slices are named after the objects. The chart's
// title is left to the caller, who counts the points.
void FillInvestPieChart(TLsChart *Chart);
