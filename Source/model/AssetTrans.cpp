/*
 * Records money moving into or out of a major asset, and changes of an asset's value without
 * money. Amounts enter through setters as positive numbers and are kept signed, the sign telling
 * which side grows. Save lets the virtual BuildLines turn them into statement lines, copies them
 * to the header and leaves the writing to TStdTransaction; loading takes the fields back from that
 * header. The revaluation classes choose a kind, a sign and a currency and leave the rest to
 * TAcctBalaAdjust.
 */
#include "AssetTrans.h"

#include "KindUnit.h"
#include "TransLine.h"

namespace {

constexpr int CatAssetMoney = 40;
constexpr int CatAssetGain = 42;
constexpr int CatAssetLoss = 43;

} // namespace

// ------------------------------------------------------------------------------------------------
// TAssetInvest, TAssetEncash

TAssetInvest::TAssetInvest() : TAssetInvest(TransTableRecorded) {}

TAssetInvest::TAssetInvest(TTransTableKind TableKind) : TStdTransaction(TableKind) { TAssetInvest::Clear(); }

void TAssetInvest::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = TTT_AssetInvest;
}

void TAssetInvest::SetAssetSum(Currency Value) { AssetSum = Value; }

Currency TAssetInvest::GetAssetSum() const { return AssetSum; }

void TAssetInvest::SetCashSum(Currency Value) { CashSum = -Value; }

Currency TAssetInvest::GetCashSum() const { return -CashSum; }

// A value of 1000 for 800 paid means AssetSum 1000 and CashSum -800. The asset gets +800 and the
// money account -800; g = 200 then adds +200 to the asset under category 42, against -200 on
// account -1. The asset's lines so add up to AssetSum.
void TAssetInvest::BuildLines(int AssetCurr, int CashCurr)
{
    Statements.Add(StatementLine(AssetAcct, CatAssetMoney, AssetCurr, -CashSum));
    Statements.Add(StatementLine(CashAcct, CatAssetMoney, CashCurr, CashSum));
    const Currency g = AssetSum + CashSum;
    if (!g.isZero()) {
        const int c = g > Currency() ? CatAssetGain : CatAssetLoss;
        Statements.Add(StatementLine(AssetAcct, c, AssetCurr, g));
        Statements.Add(StatementLine(-1, c, AssetCurr, -g));
    }
}

bool TAssetInvest::Save()
{
    const int a = KindAcctCurr(AssetAcct);
    if (AssetAcct == 0 || a == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户信息不足。"));
        return false;
    }
    try {
        const int cashCurr = KindAcctCurr(CashAcct);
        Statements.Clear();
        BuildLines(a, cashCurr != 0 ? cashCurr : a);
        AcctNo1 = AssetAcct;
        AcctNo2 = CashAcct;
        AssetID1 = AssetID2 = a;
        Sum1 = AssetSum;
        Sum2 = CashSum;
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAssetInvest.Save"));
        return false;
    }
}

// Copies the stored signs as they are; the setters would negate one of the two sums a second time.
void TAssetInvest::FieldsFromHeader()
{
    AssetAcct = AcctNo1;
    AssetSum = Sum1;
    CashAcct = AcctNo2;
    CashSum = Sum2;
}

bool TAssetInvest::Load(int AID)
{
    const bool result = TStdTransaction::Load(AID);
    FieldsFromHeader();
    return result;
}

bool TAssetInvest::LoadForAcct(int AID, int AAcctID)
{
    const bool result = TStdTransaction::Load(AID);
    if (!result)
        return result;
    if (AAcctID != 0) {
        // When the asset's own account is asked for, it moves to the money side and AcctNo1
        // becomes 0, so a later Save of this view is refused.
        if (AcctNo2 != AAcctID) {
            AcctNo2 = AAcctID;
            if (AcctNo1 == AAcctID)
                AcctNo1 = 0;
        }
        // For 800 paid, s is -800: CashSum becomes -800 and AssetSum 800, whatever gain was
        // recorded.
        const Currency s = LinesSumOfAcct(Statements, AAcctID);
        Sum1 = -s;
        Sum2 = s;
    }
    FieldsFromHeader();
    return result;
}

TAssetEncash::TAssetEncash() : TAssetEncash(TransTableRecorded) {}

TAssetEncash::TAssetEncash(TTransTableKind TableKind) : TAssetInvest(TableKind) { TAssetEncash::Clear(); }

void TAssetEncash::Clear()
{
    TAssetInvest::Clear();
    Category.TransType = TTT_AssetEncash;
}

void TAssetEncash::SetAssetSum(Currency Value) { AssetSum = -Value; }

Currency TAssetEncash::GetAssetSum() const { return -AssetSum; }

void TAssetEncash::SetCashSum(Currency Value) { CashSum = Value; }

Currency TAssetEncash::GetCashSum() const { return CashSum; }

// A value of 1000 turned into 1200 means AssetSum -1000 and CashSum 1200. The asset gets -1000 and
// the money account +1000; g = 200 goes to the money account, not the asset, which brings it to
// 1200.
void TAssetEncash::BuildLines(int /*AssetCurr*/, int CashCurr)
{
    // Everything in the money account's currency (the asset's when there is no money account).
    const int cur = CashCurr;
    Statements.Add(StatementLine(AssetAcct, CatAssetMoney, cur, AssetSum));
    Statements.Add(StatementLine(CashAcct, CatAssetMoney, cur, -AssetSum));
    const Currency g = AssetSum + CashSum;
    if (!g.isZero()) {
        const int c = g > Currency() ? CatAssetGain : CatAssetLoss;
        Statements.Add(StatementLine(CashAcct, c, cur, g));
        Statements.Add(StatementLine(-1, c, cur, -g));
    }
}

// ------------------------------------------------------------------------------------------------
// TAssetIncrement, TAssetDevaluate

TAssetIncrement::TAssetIncrement() : TAssetIncrement(TransTableRecorded) {}

TAssetIncrement::TAssetIncrement(TTransTableKind TableKind) : TAcctBalaAdjust(TableKind)
{
    TAssetIncrement::Clear();
}

void TAssetIncrement::Clear()
{
    TAcctBalaAdjust::Clear();
    Category.TransType = TTT_AssetIncrement;
    Sign = 1;
}

void TAssetIncrement::SetAcct(int AAcctID)
{
    AcctID = AAcctID;
    if (const int cur = KindAcctCurr(AAcctID))
        ObjectID = cur;
}

TAssetDevaluate::TAssetDevaluate() : TAssetDevaluate(TransTableRecorded) {}

TAssetDevaluate::TAssetDevaluate(TTransTableKind TableKind) : TAssetIncrement(TableKind)
{
    TAssetDevaluate::Clear();
}

void TAssetDevaluate::Clear()
{
    // The base sets its own kind and Sign +1, so both are overwritten after it; SetQuantity(500)
    // then stores -500.
    TAssetIncrement::Clear();
    Category.TransType = TTT_AssetDevaluate;
    Sign = -1;
}
