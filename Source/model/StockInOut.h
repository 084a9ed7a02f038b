#pragma once
// Holdings moved into or out of an account at a cost, without money: securities (11, 12), treasury
// bonds outside the exchanges (20, 21), open-end funds (27, 28) and gold (53, 54). One line
// (account, 0, object, Quantity, Cost); a move out takes its cost from the holding's moving average,
// so every save and delete recomputes the holding from the transaction's point on, in the same unit
// as the save or delete.
#include "BalaAdjust.h"

// A move in at the cost given (SetCost).
class TStockIn : public TAcctBalaAdjust
{
public:
    TStockIn();
    explicit TStockIn(TTransTableKind TableKind);

    // TAcctBalaAdjust's save (its refusal without an account or object) and the cost recomputation
    // of the holding as one unit; false leaves the book as it was.
    bool Save() override;
    // Loads when not loaded, then removes the transaction and recomputes the holding, as one unit.
    bool Delete() override;
    void Clear() override; // kind 11, sign +1
};

// A move out; its cost comes from the holding, never from the caller.
class TStockOut : public TAcctBalaAdjust
{
public:
    TStockOut();
    explicit TStockOut(TTransTableKind TableKind);

    bool Save() override; // Cost := 0, then as TStockIn
    bool Delete() override;
    void Clear() override; // kind 12, sign -1
};

LS_TRANS_KIND(TNMarketBondIn, TStockIn)   // 20
LS_TRANS_KIND(TNMarketBondOut, TStockOut) // 21
LS_TRANS_KIND(TFundIn, TStockIn)          // 27
LS_TRANS_KIND(TFundOut, TStockOut)        // 28
LS_TRANS_KIND(TGoldIn, TStockIn)          // 53, the standard gold object
LS_TRANS_KIND(TGoldOut, TStockOut)        // 54, the standard gold object

