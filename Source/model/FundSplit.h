#pragma once
// A fund's units split (69): the holding grows by the units after the split less the units
// before, at no cost, and keeps its whole cost. The caller sets the account (AcctNo1), the fund
// (AssetID1), the units before (TransFee) and after (TackFee) and the ratio.
//
// The redemptions after a split take their cost from the units the split leaves, so every save and
// delete of a split recomputes the holding from the split's point on, in the same unit as the save
// or delete (as every dealing kind does): a figure stored never depends on the order the deals were
// typed in. For the same reason the units a split adds are not the typed ones: the recomputation
// sets them to the ratio of the units held just before the split (TBalanceList), rounded to the
// cent as fund units are everywhere in the book, when a deal dated before the split is typed,
// changed or deleted later. While the units held before it are those it stores, its figures stand:
// a deal re-saved unchanged, or the book exported and imported again, changes no split. The units
// typed give the ratio only when no ratio is set.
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
    // After the save the units before and after (TransFee, TackFee), Sum1 and the line are those the
    // recomputation stored.
    bool Save() override;
    // Loads when not loaded, then removes the split and recomputes the holding it was on, as one unit.
    bool Delete() override;
    void Clear() override; // Ratio 0, kind 69

    // The units the account holds of the fund just before a split dated Date: the deals dated before
    // it and those of its day that come first (a stored split SplitID comes after the smaller IDs of
    // its day, a new one, SplitID 0, after all of them), the split's own line left out. 0 when the
    // book cannot be read.
    static Currency UnitsBefore(int AcctID, int ObjectID, TDateTime Date, int SplitID);
    // The ratio as the header keeps it: FiscalFee's ten-thousandths, the ratio x 10^10.
    static qint64 StoredRatio(double Ratio);
    // The units after a split of Before units at a ratio kept as StoredRatio gives it: rounded to
    // the cent, to the nearest and ties to even, as fund units are. A holding of nothing or less
    // has nothing to split: Before itself; no ratio makes nothing of it. False when the units after
    // are more than a money column stores.
    static bool UnitsAfter(Currency Before, qint64 RatioRaw, Currency &After);

    double Ratio = 0; // new units per old unit

private:
    void ReadBackUnits(); // the figures the save stored
};
