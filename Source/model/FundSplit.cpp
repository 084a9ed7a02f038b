#include "FundSplit.h"

#include "StockTrans.h"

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
    try {
        return RunWithCostRecalc(*this, [this] { return TStdTransaction::Save(); }, AcctNo1, AssetID1);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFundSplit.Save"));
        return false;
    }
}

bool TFundSplit::Delete()
{
    return DeleteWithCostRecalc(*this, [this] { return std::vector<THolding>{{AcctNo1, AssetID1}}; });
}
