#pragma once
// The cost of a holding (one object in one account) at a point of time, and the moving-average
// recomputation of its outflows.
//
// A point of time is (Date, TransID): a line lies before it when it is dated before Date, or dated
// Date with a smaller transaction ID. Inflow lines carry the cost their transaction gave them; an
// outflow line takes the share of the holding's total cost that its quantity is of the quantity
// held just before it. Each outflow's transaction records the result in the three lines that follow
// the outflow line: the cost basis, the realised result (category 22 gain, 23 loss, 0 none) and its
// counter-line. A split's line is no outflow even when it lowers the units: the holding keeps its
// whole cost. A split's units follow its ratio from the units held just before it, kept to the cent,
// so the walk rewrites the split's line and the units before and after in its header when the units
// held before it are no longer those it stores. A warrant deal records the cost it took in lines of its own shape: the loss of
// warrants given up, the cost basis and result of an exercise that delivers the underlying, the
// cost of the underlying an exercise pays for (whose holding is then walked again from the deal on).
//
// Quantities and costs are in units (the book's ten-thousandths / 10000).
#include "JetDate.h"
#include "tvObject.h"

class TBalanceList : public TtvObject
{
public:
    TBalanceList() = delete;

    // Recomputes, from (Date, TransID) on, the cost of every outflow line of the holding and the
    // result lines of those transactions, as one unit; then the holding's LastCost in the balance
    // cache (the item is made when missing), and every changed line amount moves the cache. False
    // when the book refuses: nothing is changed then. Run inside a caller's unit, the cache moves
    // when this part is stored: a caller that then rolls its unit back must reload the cache.
    static bool RecalcCost(int AcctID, int TransID, TDateTime Date, int ObjectID);
    // The quantity held before (Date, TransID); with TransID 0, up to and including Date; with
    // TransID 0 and Date 0, over all dates. 0 when the book cannot be read.
    static double GetQuantityBefore(int AcctID, int TransID, TDateTime Date, int ObjectID);
    // The quantity and total cost held before (Date, TransID); the result is the average cost per
    // unit, or 0 when the quantity is 0 or below.
    static double GetCostBefore(int AcctID, int TransID, double &Quantity, double &Cost, TDateTime Date,
                                int ObjectID);
    // Household goods: every stock-take of the holding keeps the quantity counted (its header's
    // TackFee), and its line is the count less the quantity held just before it, whatever was typed
    // before it and when. Walks the holding's lines in order and rewrites each stock-take whose
    // line or units held before (TransFee) differ; a stock-take an older writer stored without its
    // count is given the count its line leaves, its line unchanged. As one unit; the changed line
    // amounts move the balance cache once it is stored (a caller that then rolls its own unit back
    // must reload the cache). False when the book refuses: nothing is changed then.
    static bool RecountStockTakes(int AcctID, int ObjectID);
};
