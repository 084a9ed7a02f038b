/*
 * Saves and deletes moves of a holding into or out of an account. Both directions hand their base
 * save or delete as a callback to a shared helper, which passes it to RunWithCostRecalc with the
 * account and object concerned. They differ in Sign, in kind code and in a move out clearing its
 * Cost first.
 */
#include "StockInOut.h"

#include "StockTrans.h"

namespace {

// The move's header, its line and the recomputation of the holding, as one unit.
bool SaveMove(TAcctBalaAdjust &T, const std::function<bool()> &BaseSave)
{
    try {
        // Set before the callback runs, because the base Save writes these header fields from the
        // object; a move has one side, so the second slots are zeroed.
        T.AcctNo1 = T.AcctID;
        T.AcctNo2 = 0;
        T.AssetID1 = T.ObjectID;
        T.AssetID2 = 0;
        T.Sum1 = T.Quantity;
        T.Sum2 = Currency();
        return RunWithCostRecalc(T, BaseSave, T.AcctID, T.ObjectID);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStockIn.Save"));
        return false;
    }
}

// Loads when not loaded, then the delete and the recomputation of the holding, as one unit.
bool DeleteMove(TAcctBalaAdjust &T, const std::function<bool()> &BaseDelete)
{
    try {
        // An object holding only an ID must be loaded first: its AcctID and ObjectID choose the
        // holding to recompute.
        if (!T.Loaded && !T.Load(T.ID))
            return false;
        return RunWithCostRecalc(T, BaseDelete, T.AcctID, T.ObjectID);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStockIn.Delete"));
        return false;
    }
}

} // namespace

TStockIn::TStockIn() : TStockIn(TransTableRecorded) {}
TStockIn::TStockIn(TTransTableKind TableKind) : TAcctBalaAdjust(TableKind) { TStockIn::Clear(); }

void TStockIn::Clear()
{
    TAcctBalaAdjust::Clear();
    Sign = 1;
    Category.TransType = TTT_StockIn;
}

bool TStockIn::Save()
{
    // The qualified call bypasses virtual dispatch; a plain Save() would re-enter this override
    // endlessly.
    return SaveMove(*this, [this] { return TAcctBalaAdjust::Save(); });
}

bool TStockIn::Delete()
{
    return DeleteMove(*this, [this] { return TStdTransaction::Delete(); });
}

TStockOut::TStockOut() : TStockOut(TransTableRecorded) {}
TStockOut::TStockOut(TTransTableKind TableKind) : TAcctBalaAdjust(TableKind) { TStockOut::Clear(); }

void TStockOut::Clear()
{
    TAcctBalaAdjust::Clear();
    Sign = -1;
    Category.TransType = TTT_StockOut;
}

bool TStockOut::Save()
{
    // The cost of a move out is the holding's, never the caller's.
    Cost = Currency();
    return SaveMove(*this, [this] { return TAcctBalaAdjust::Save(); });
}

bool TStockOut::Delete()
{
    return DeleteMove(*this, [this] { return TStdTransaction::Delete(); });
}

// The last argument runs after the base Clear, so the gold kinds get their object back on every
// Clear.
LS_TRANS_KIND_IMPL(TNMarketBondIn, TStockIn, TTT_NMarketBondIn, )
LS_TRANS_KIND_IMPL(TNMarketBondOut, TStockOut, TTT_NMarketBondOut, )
LS_TRANS_KIND_IMPL(TFundIn, TStockIn, TTT_FundIn, )
LS_TRANS_KIND_IMPL(TFundOut, TStockOut, TTT_FundOut, )
LS_TRANS_KIND_IMPL(TGoldIn, TStockIn, TTT_GoldIn, ObjectID = StandardGoldObjectID();)
LS_TRANS_KIND_IMPL(TGoldOut, TStockOut, TTT_GoldOut, ObjectID = StandardGoldObjectID();)

