/*
 * Stores purchases and sales of goods and adjustments of a goods quantity, each in one unit with
 * the recount of the stock-takes it touches. The setters put signed values into the fields; saving
 * turns them into statement lines and header columns, and loading copies the header back into the
 * fields. Saves and deletes pass through a shared helper that recounts before and after the base
 * operation. A delete first loads an object that is not loaded, because the helper needs its
 * account and object.
 */
#include "PracTrans.h"

#include "AcctObjBalance.h"
#include "BalanceList.h"
#include "KindUnit.h"
#include "StockTrans.h"
#include "TransLine.h"

#include <functional>

namespace {

constexpr int CatGoodsBought = 30;
constexpr int CatGoodsSold = 31;

// Runs Step (the base save or delete of T) as one unit with the recount of the stock-takes of the
// goods holding Holding and of the one T's stored header names: first over the book as it was (an
// older stock-take keeps the count its line leaves), then over the book as Step left it. False
// when any part fails: the book is then as it was, T keeps its ID and Loaded, and the balance cache
// is reloaded.
bool RunWithStockTakes(TStdTransaction &T, const std::function<bool()> &Step, THolding Holding)
{
    const int oldID = T.ID;
    const bool oldLoaded = T.Loaded;
    bool partStored = false;
    try {
        TSaveUnit unit(T.Query);
        if (!unit.Started())
            return false;
        std::vector<THolding> holdings{Holding};
        // An edit may move the transaction to another account or object, so the holding it is
        // stored under counts too. With {5, 8} stored and {5, 9} now in the object, both are
        // recounted; an unchanged holding is listed once.
        if (T.ID > 0) {
            if (!T.Query->OpenSQL(SqlFormat("select AcctNo1,AssetID1 from %s where ID=%d", qUtf8Printable(T.TransTable),
                                            T.ID)))
                return false;
            if (!T.Query->Eof()) {
                const THolding stored{T.Query->FieldByName("AcctNo1")->AsInteger(),
                                      T.Query->FieldByName("AssetID1")->AsInteger()};
                if (stored.AcctID > 0 && stored.ObjectID > 0 && !(stored == Holding))
                    holdings.push_back(stored);
            }
            T.Query->Close();
        }
        bool counted = true;
        // A holding without an account or object counts as done. After the first failure the
        // remaining recounts are skipped, and so is Step.
        for (const THolding &h : holdings)
            counted = counted && (h.AcctID <= 0 || h.ObjectID <= 0 || TBalanceList::RecountStockTakes(h.AcctID, h.ObjectID));
        // Set before Step runs, so that a Step that throws halfway still leads to the cache reload
        // below.
        partStored = true;
        if (counted && Step()) {
            for (const THolding &h : holdings)
                counted = counted && (h.AcctID <= 0 || h.ObjectID <= 0 ||
                                      TBalanceList::RecountStockTakes(h.AcctID, h.ObjectID));
            if (counted && unit.Commit())
                return true;
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("RunWithStockTakes"));
    }
    T.ID = oldID;
    T.Loaded = oldLoaded;
    if (partStored)
        ReloadAcctObjBalance();
    return false;
}

// Loads T when it is not loaded, then removes it with the recount of its holding's stock-takes. A
// transaction whose row is gone: the base delete alone.
bool DeleteWithStockTakes(TStdTransaction &T, const std::function<THolding()> &Holding)
{
    const int id = T.ID;
    // The load may change T.ID even when it finds no row, so the ID is put back for the base
    // delete. The qualified call matters: the kind's own Delete would lead back into this
    // function.
    if (!T.Loaded && (!T.Load(id) || T.ID == 0)) {
        T.ID = id;
        return T.TStdTransaction::Delete();
    }
    return RunWithStockTakes(T, [&T] { return T.TStdTransaction::Delete(); }, Holding());
}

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

// Money paid is held negative: a purchase of 3 pieces for 120 has Quantity 3 and Amount -120, and
// GetAmount turns the sign back.
void TPracAssetBuy::SetAmount(Currency Value) { Amount = -Value; }

Currency TPracAssetBuy::GetAmount() const { return -Amount; }

bool TPracAssetBuy::Save()
{
    if (GoodsAcct == 0 || GoodsObj == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户,物品信息不足。"));
        return false;
    }
    try {
        // Sales are saved here too; the transaction type alone chooses the category, as the signs
        // are already in the fields.
        const int c = Category.TransType == TTT_PracAssetBuy ? CatGoodsBought : CatGoodsSold;
        const int cashCurr = KindAcctCurr(CashAcct);
        // The lines need a currency even when the cash account has none, so they fall back to 1,
        // while AssetID2 below keeps the 0.
        const int cur = cashCurr != 0 ? cashCurr : 1;
        Statements.Clear();
        Statements.Add(StatementLine(GoodsAcct, c, GoodsObj, Quantity));
        Statements.Add(StatementLine(CashAcct, c, cur, Amount));
        // Offsets the cash line, so the two money lines add up to zero: -120 and +120 for a
        // purchase of 120.
        Statements.Add(StatementLine(-1, c, cur, -Amount));
        AcctNo1 = GoodsAcct;
        AcctNo2 = CashAcct;
        AssetID1 = GoodsObj;
        AssetID2 = cashCurr;
        Sum1 = Quantity;
        Sum2 = Amount;
        Category.CategoryID = c;
        return RunWithStockTakes(*this, [this] { return TStdTransaction::Save(); }, {GoodsAcct, GoodsObj});
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPracAssetBuy.Save"));
        return false;
    }
}

bool TPracAssetBuy::Delete()
{
    try {
        return DeleteWithStockTakes(*this, [this] { return THolding{GoodsAcct, GoodsObj}; });
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPracAssetBuy.Delete"));
        return false;
    }
}

// Reverses the header assignments of Save. The signed sums are copied as they are, since the
// getters do the sign change.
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

// Loads the transaction as seen from one account, which takes the cash side with the sum of its
// own lines. For goods account 5 and cash account 8, asking for 5 gives cash account 5, goods
// account 0 and quantity 0, and Save refuses such an object. Asking for 8 keeps both accounts.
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

// The base constructor has already set the purchase type; this Clear replaces it with the sale
// type.
TPracAssetSell::TPracAssetSell(TTransTableKind TableKind) : TPracAssetBuy(TableKind) { TPracAssetSell::Clear(); }

void TPracAssetSell::Clear()
{
    TPracAssetBuy::Clear();
    Category.TransType = TTT_PracAssetSell;
}

// Mirrors the purchase: 3 pieces sold for 120 are held as -3 and +120, so the inherited Save needs
// no sign handling.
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

// Depends on the account, object, date and ID, so these must be set before SetQuantity is called.
Currency TPracInOut::QuantityBefore() const
{
    return Currency::fromDouble(TBalanceList::GetQuantityBefore(AcctID, ID, TDate, ObjectID));
}

// Takes the counted quantity and derives the change from it. With 10 before and 7 counted,
// TransFee is 10, TackFee 7 and Quantity -3.
void TPracInOut::SetQuantity(Currency Value)
{
    TransFee = QuantityBefore();
    TackFee = Value;
    ChargeMode = CountKept;
    Quantity = Value - TransFee;
}

// A kept count is returned as entered; otherwise the result is worked out afresh from the quantity
// before, such as 10 + -3 = 7.
Currency TPracInOut::GetQuantity() const { return ChargeMode == CountKept ? TackFee : QuantityBefore() + Quantity; }

// Keeps only the change and no count, so the resulting quantity follows whatever the earlier rows
// add up to.
void TPracInOut::SetQuantityChange(Currency Value)
{
    Quantity = Value;
    TransFee = TackFee = Currency();
    ChargeMode = 0;
}

bool TPracInOut::Save()
{
    if (AcctID == 0 || ObjectID == 0)
        return TAcctBalaAdjust::Save(); // its refusal
    if (!RunWithStockTakes(*this, [this] { return TAcctBalaAdjust::Save(); }, {AcctID, ObjectID}))
        return false;
    // The recount may have moved the line: the object says what is stored (the settled tables keep
    // no count).
    if (TransTable == QLatin1String("TBTransaction") && Query->OpenSQL(SqlFormat("select Sum1,TransFee,TackFee,ChargeMode from %s where ID=%d",
                                 qUtf8Printable(TransTable), ID))) {
        if (!Query->Eof()) {
            Quantity = Query->FieldByName("Sum1")->AsCurrency();
            TransFee = Query->FieldByName("TransFee")->AsCurrency();
            TackFee = Query->FieldByName("TackFee")->AsCurrency();
            ChargeMode = Query->FieldByName("ChargeMode")->AsInteger();
            // The header amount can stand for the line only when there is a single one. The line
            // is edited as a copy and must be set back.
            if (Statements.Count() == 1) {
                TStatement line = Statements[0];
                line.Amount = Quantity;
                Statements.SetItem(0, line);
            }
        }
        Query->Close();
    }
    // The unit is already committed at this point, so a reread that finds no row does not make the
    // save a failure.
    return true;
}

bool TPracInOut::Delete()
{
    try {
        // The lambda is called after any load, when AcctID and ObjectID hold the stored values.
        return DeleteWithStockTakes(*this, [this] { return THolding{AcctID, ObjectID}; });
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPracInOut.Delete"));
        return false;
    }
}
