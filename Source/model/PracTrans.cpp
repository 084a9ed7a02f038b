#include "PracTrans.h"

#include "BalanceList.h"
#include "KindUnit.h"
#include "TransLine.h"

namespace {

constexpr int CatGoodsBought = 30;
constexpr int CatGoodsSold = 31;

} // namespace

// ------------------------------------------------------------------------------------------------
// TPracAssetBuy, TPracAssetSell

TPracAssetBuy::TPracAssetBuy() : TPracAssetBuy(TransTableRecorded) {}

TPracAssetBuy::TPracAssetBuy(TTransTableKind TableKind) : TStdTransaction(TableKind) { TPracAssetBuy::Clear(); }

void TPracAssetBuy::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = TTT_PracAssetBuy;
}

void TPracAssetBuy::SetQuantity(Currency Value) { Quantity = Value; }

Currency TPracAssetBuy::GetQuantity() const { return Quantity; }

void TPracAssetBuy::SetAmount(Currency Value) { Amount = -Value; }

Currency TPracAssetBuy::GetAmount() const { return -Amount; }

bool TPracAssetBuy::Save()
{
    if (GoodsAcct == 0 || GoodsObj == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户,物品信息不足。"));
        return false;
    }
    try {
        const int c = Category.TransType == TTT_PracAssetBuy ? CatGoodsBought : CatGoodsSold;
        const int cashCurr = KindAcctCurr(CashAcct);
        const int cur = cashCurr != 0 ? cashCurr : 1;
        Statements.Clear();
        Statements.Add(StatementLine(GoodsAcct, c, GoodsObj, Quantity));
        Statements.Add(StatementLine(CashAcct, c, cur, Amount));
        Statements.Add(StatementLine(-1, c, cur, -Amount));
        AcctNo1 = GoodsAcct;
        AcctNo2 = CashAcct;
        AssetID1 = GoodsObj;
        AssetID2 = cashCurr;
        Sum1 = Quantity;
        Sum2 = Amount;
        Category.CategoryID = c;
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPracAssetBuy.Save"));
        return false;
    }
}

void TPracAssetBuy::FieldsFromHeader()
{
    GoodsAcct = AcctNo1;
    GoodsObj = AssetID1;
    Quantity = Sum1;
    Amount = Sum2;
    CashAcct = AcctNo2;
}

bool TPracAssetBuy::Load(int AID)
{
    try {
        const bool result = TStdTransaction::Load(AID);
        FieldsFromHeader();
        return result;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPracAssetBuy.Load"));
        return false;
    }
}

bool TPracAssetBuy::LoadForAcct(int AID, int AAcctID)
{
    const bool result = TStdTransaction::Load(AID);
    if (!result)
        return result;
    if (AAcctID != 0) {
        if (AAcctID != AcctNo2) {
            AcctNo2 = AAcctID;
            if (AcctNo1 == AAcctID) {
                AcctNo1 = 0;
                Sum1 = Currency();
            }
        }
        Sum2 = LinesSumOfAcct(Statements, AAcctID);
    }
    FieldsFromHeader();
    return result;
}

TPracAssetSell::TPracAssetSell() : TPracAssetSell(TransTableRecorded) {}

TPracAssetSell::TPracAssetSell(TTransTableKind TableKind) : TPracAssetBuy(TableKind) { TPracAssetSell::Clear(); }

void TPracAssetSell::Clear()
{
    TPracAssetBuy::Clear();
    Category.TransType = TTT_PracAssetSell;
}

void TPracAssetSell::SetQuantity(Currency Value) { Quantity = -Value; }

Currency TPracAssetSell::GetQuantity() const { return -Quantity; }

void TPracAssetSell::SetAmount(Currency Value) { Amount = Value; }

Currency TPracAssetSell::GetAmount() const { return Amount; }

// ------------------------------------------------------------------------------------------------
// TPracInOut

TPracInOut::TPracInOut() : TPracInOut(TransTableRecorded) {}

TPracInOut::TPracInOut(TTransTableKind TableKind) : TAcctBalaAdjust(TableKind) { TPracInOut::Clear(); }

void TPracInOut::Clear()
{
    TAcctBalaAdjust::Clear();
    Category.TransType = TTT_PracInOut;
    Sign = 1;
}

Currency TPracInOut::QuantityBefore() const
{
    return Currency::fromDouble(TBalanceList::GetQuantityBefore(AcctID, ID, TDate, ObjectID));
}

void TPracInOut::SetQuantity(Currency Value) { Quantity = Value - QuantityBefore(); }

Currency TPracInOut::GetQuantity() const { return QuantityBefore() + Quantity; }

void TPracInOut::SetQuantityChange(Currency Value) { Quantity = Value; }
