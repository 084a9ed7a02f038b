#pragma once
// A fund's units split (69): the holding grows by the units after the split less the units
// before, at no cost. The caller sets the account (AcctNo1), the fund (AssetID1), the units before
// (TransFee) and after (TackFee) and the ratio.
#include "StdTransaction.h"

class TFundSplit : public TStdTransaction
{
public:
    TFundSplit();
    explicit TFundSplit(TTransTableKind TableKind);

    bool Load(int ID) override; // Ratio from FiscalFee / 1,000,000
    // One line (AcctNo1, 20, AssetID1, TackFee - TransFee); FiscalFee := Ratio x 1,000,000. No field
    // is required and the holding's cost is not recomputed. The base save's result.
    bool Save() override;
    void Clear() override; // Ratio 0, kind 69

    double Ratio = 0; // new units per old unit
};
