#pragma once
// A fund's units split (69): the holding grows by the units after the split less the units
// before, at no cost, and keeps its whole cost. The caller sets the account (AcctNo1), the fund
// (AssetID1), the units before (TransFee) and after (TackFee) and the ratio.
//
// The redemptions after a split take their cost from the units the split leaves, so every save and
// delete of a split recomputes the holding from the split's point on, in the same unit as the save
// or delete (as every dealing kind does): a figure stored never depends on the order the deals were
// typed in.
#include "StdTransaction.h"

class TFundSplit : public TStdTransaction
{
public:
    TFundSplit();
    explicit TFundSplit(TTransTableKind TableKind);

    bool Load(int ID) override; // Ratio from FiscalFee / 1,000,000
    // One line (AcctNo1, 20, AssetID1, TackFee - TransFee); FiscalFee := Ratio x 1,000,000. No field
    // is required. The base save and the cost recomputation of the holding as one unit; false leaves
    // the book as it was.
    bool Save() override;
    // Loads when not loaded, then removes the split and recomputes the holding it was on, as one unit.
    bool Delete() override;
    void Clear() override; // Ratio 0, kind 69

    double Ratio = 0; // new units per old unit
};
