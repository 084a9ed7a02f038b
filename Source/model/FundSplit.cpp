#include "FundSplit.h"

namespace {
constexpr double RatioScale = 1000000.0; // FiscalFee keeps the ratio x 1,000,000
constexpr int DealingCategory = 20;
} // namespace

TFundSplit::TFundSplit() : TFundSplit(TransTableRecorded) {}

TFundSplit::TFundSplit(TTransTableKind TableKind) : TStdTransaction(TableKind) { TFundSplit::Clear(); }

void TFundSplit::Clear()
{
    TStdTransaction::Clear();
    Ratio = 0;
    Category.TransType = TTT_FundSplit;
}

bool TFundSplit::Load(int AID)
{
    if (!TStdTransaction::Load(AID))
        return false;
    Ratio = FiscalFee.toDouble() / RatioScale;
    return true;
}

bool TFundSplit::Save()
{
    Sum1 = TackFee - TransFee; // units after less units before
    FiscalFee = Currency::fromDouble(Ratio * RatioScale);
    TStatement line;
    line.AcctID = AcctNo1;
    line.CategoryID = DealingCategory;
    line.TransObjectID = AssetID1;
    line.Amount = Sum1;
    Statements.Clear();
    Statements.Add(line);
    return TStdTransaction::Save();
}
