/*
 * Builds, stores, loads and removes the deals that change a holding, and keeps later costs in step
 * with them. A caller sets the fields, with SetQuantity and SetAmount giving them the sign of the
 * kind. A kind's Save turns the fields into statement lines and hands over to TStockTrans::Save,
 * which fills the header and calls RunWithCostRecalc. That function puts the base save or delete
 * and the recomputation of the holding into one unit. Loading runs the other way: the virtual
 * ReadFields rebuilds the fields from the stored header and lines.
 */
#include "StockTrans.h"

#include "AcctObjBalance.h"
#include "BalanceList.h"
#include "BondCalc.h"
#include "Book.h"
#include "StdAcct.h"
#include "TransLine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int StockTransDealingCategory = 20;
constexpr int HoldingIncomeCategory = 24;

const QString HoldingMissing = QStringLiteral("账户、证券信息不足");

Currency StockTransAbs(Currency Value) { return Value.raw < 0 ? -Value : Value; }

// The holdings a stored transaction is on and its date, from its header as stored.
struct TStoredPoint
{
    bool Stored = false;
    TDateTime Date = 0;
    std::vector<THolding> Holdings;
};

// Returns false when the query cannot be opened. An unsaved transaction (ID 0 or less) or a row
// that is gone gives true with Stored false, so the caller can tell a failed read from nothing
// stored.
bool ReadStoredPoint(TStdTransaction &T, TStoredPoint &Point)
{
    Point = TStoredPoint();
    if (T.ID <= 0)
        return true;
    // Has to be read before the step runs: after an edit or a delete the row no longer tells the
    // old account, object and date.
    if (!T.Query->OpenSQL(SqlFormat("select TransType,TDate,AcctNo1,AssetID1,ChargeMode from %s where ID=%d",
                                    qUtf8Printable(T.TransTable), T.ID)))
        return false;
    if (!T.Query->Eof()) {
        Point.Stored = true;
        Point.Date = T.Query->FieldByName("TDate")->AsDateTime();
        const int acct = T.Query->FieldByName("AcctNo1")->AsInteger();
        Point.Holdings.push_back({acct, T.Query->FieldByName("AssetID1")->AsInteger()});
        // An exercise keeps its underlying as the first object and its warrant in ChargeMode.
        if (T.Query->FieldByName("TransType")->AsInteger() == TTT_ExertionRight)
            Point.Holdings.push_back({acct, T.Query->FieldByName("ChargeMode")->AsInteger()});
    }
    T.Query->Close();
    return true;
}

bool Holds(const std::vector<THolding> &Holdings, const THolding &Holding)
{
    return std::find(Holdings.begin(), Holdings.end(), Holding) != Holdings.end();
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The unit of a save or delete with its cost recomputation

bool RunWithCostRecalc(TStdTransaction &T, const std::function<bool()> &Step, const std::vector<THolding> &Holdings)
{
    // Kept outside the unit because Step may change both. A first save gives T an ID that names no
    // row once the unit is undone.
    const int oldID = T.ID;
    const bool oldLoaded = T.Loaded;
    bool partStored = false; // a part has moved the balance cache
    try {
        TSaveUnit unit(T.Query);
        if (!unit.Started())
            return false;
        // An edit may move the transaction to another date, account or object: the outflows after
        // its old place depend on it as well as those after its new one.
        TStoredPoint old;
        if (!ReadStoredPoint(T, old))
            return false;
        // A step that fails has undone its own part; nothing else has happened yet.
        if (!Step())
            return false;
        partStored = true;
        bool recomputed = true;
        for (const THolding &h : Holdings) {
            // Example: a deal moved from day 10 to day 20 is recomputed from day 10, because the
            // outflows between were costed with it; one moved from day 20 to day 10 also starts at
            // day 10. A holding that the old header does not name starts at the new date.
            const TDateTime from = old.Stored && Holds(old.Holdings, h) ? std::min(old.Date, T.TDate) : T.TDate;
            // After one failure the remaining holdings are skipped, since the whole unit is going
            // to be undone.
            recomputed = recomputed && TBalanceList::RecalcCost(h.AcctID, T.ID, from, h.ObjectID);
        }
        // Holdings that the old header names and the new one does not, such as the former account
        // of an edited deal, have lost the deal and are recomputed from the old date. A zero
        // account or object names no holding.
        for (const THolding &h : old.Holdings)
            if (h.AcctID != 0 && h.ObjectID != 0 && !Holds(Holdings, h))
                recomputed = recomputed && TBalanceList::RecalcCost(h.AcctID, T.ID, old.Date, h.ObjectID);
        if (recomputed && unit.Commit())
            return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("RunWithCostRecalc"));
    }
    // The unit is undone: the object and the cache go back to the book as it is.
    T.ID = oldID;
    T.Loaded = oldLoaded;
    // The unit went out of scope with the try block, so the reload reads the book after the undo
    // and not the half-finished state.
    if (partStored)
        ReloadAcctObjBalance();
    return false;
}

bool DeleteWithCostRecalc(TStdTransaction &T, const std::function<std::vector<THolding>()> &Holdings)
{
    try {
        const int id = T.ID;
        if (!T.Loaded && (!T.Load(id) || T.ID == 0)) {
            // Load can leave ID at 0 when there is no row, so the ID asked for is put back before
            // the base delete uses it.
            T.ID = id;
            return T.TStdTransaction::Delete();
        }
        // The qualified call bypasses virtual dispatch; a plain Delete() would enter T's override,
        // which may lead back here. Holdings() is evaluated at this point, after the load, so it
        // can read the loaded fields.
        return RunWithCostRecalc(T, [&T] { return T.TStdTransaction::Delete(); }, Holdings());
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("DeleteWithCostRecalc"));
        return false;
    }
}

// Uses the shared setting when there is one, else a temporary one on the open connection. With
// neither, or with a result of 0 or less, it gives 0, which CheckHolding refuses.
int StandardGoldObjectID()
{
    int id = -1;
    if (TheBusiSetting) {
        id = TheBusiSetting->GetGoldObjectID();
    } else if (CurrentConnection) {
        TBusiSetting setting;
        id = setting.GetGoldObjectID();
    }
    return id > 0 ? id : 0;
}

// ------------------------------------------------------------------------------------------------
// TStockTrans

TStockTrans::TStockTrans() : TStockTrans(TransTableRecorded) {}

// A virtual call in a constructor does not reach a derived override, so this resets the fields of
// this class alone. Derived classes with fields of their own call their Clear again from their
// constructors.
TStockTrans::TStockTrans(TTransTableKind TableKind) : TStdTransaction(TableKind) { TStockTrans::Clear(); }

void TStockTrans::Clear()
{
    TStdTransaction::Clear();
    Cost = Currency();
    CurrType = 0;
    Quantity = Currency();
    ObjectID = 0;
    Amount = Currency();
    SecuAcct = 0;
    CashAcct = 0;
}

// The currency is looked up here; assigning SecuAcct directly leaves CurrType as it was.
void TStockTrans::SetSecuAcct(int AcctID)
{
    SecuAcct = AcctID;
    CurrType = TStdAcct::GetAcctCurrType(AcctID);
}

// The sign follows Category.TransType, so the kind must be set first. SetQuantity(100) stores 100
// for a buy and -100 for a sale, and GetQuantity gives 100 for both. Interest kinds store 0
// whatever is passed, because they move money and no units.
void TStockTrans::SetQuantity(Currency Value)
{
    switch (Category.TransType) {
    case TTT_StockIn:
    case TTT_StockBuy:
    case TTT_StockDivid:
    case TTT_StockQuota:
    case TTT_StockBuyNew:
    case TTT_NMarketBondIn:
    case TTT_NMarketBondBuy:
    case TTT_FundIn:
    case TTT_FundBuy:
    case TTT_FundReInvest:
    case TTT_GoldIn:
    case TTT_GoldBuy:
        Quantity = Value;
        break;
    case TTT_StockOut:
    case TTT_StockSell:
    case TTT_StockBondMature:
    case TTT_NMarketBondOut:
    case TTT_NMarketBondSell:
    case TTT_NMarketBondMature:
    case TTT_NMarketBondCashAhead:
    case TTT_FundOut:
    case TTT_FundSell:
    case TTT_GoldOut:
    case TTT_GoldSell:
        Quantity = -Value;
        break;
    case TTT_StockInterest:
    case TTT_NMarketInterest:
    case TTT_FundInterest:
        Quantity = Currency();
        break;
    default:
        break;
    }
}

Currency TStockTrans::GetQuantity() const { return StockTransAbs(Quantity); }

// In a deal, money has the opposite sign to units: a buy of 100 units for 1000 holds Quantity 100
// and Amount -1000, a sale Quantity -100 and Amount 1000. A negative argument would turn the sign
// round, so callers pass the positive value.
void TStockTrans::SetAmount(Currency Value)
{
    switch (Category.TransType) {
    case TTT_StockBuy:
    case TTT_StockQuota:
    case TTT_StockBuyNew:
    case TTT_NMarketBondBuy:
    case TTT_FundBuy:
    case TTT_FundReInvest:
    case TTT_GoldBuy:
        Amount = -Value; // money paid
        break;
    case TTT_StockSell:
    case TTT_StockInterest:
    case TTT_StockBondMature:
    case TTT_NMarketBondSell:
    case TTT_NMarketBondMature:
    case TTT_NMarketBondCashAhead:
    case TTT_NMarketInterest:
    case TTT_FundSell:
    case TTT_FundInterest:
    case TTT_GoldSell:
        Amount = Value; // money received
        break;
    case TTT_StockIn:
    case TTT_StockOut:
    case TTT_StockDivid:
    case TTT_NMarketBondIn:
    case TTT_NMarketBondOut:
    case TTT_FundIn:
    case TTT_FundOut:
        Amount = Currency();
        break;
    default:
        break;
    }
}

Currency TStockTrans::GetAmount() const { return StockTransAbs(Amount); }

void TStockTrans::CalcTradeAmount(int TransType, double &Quantity, double Price, int ObjectID, TBondCalc *BondCalc,
                                  double &Amount, double &TotalFee, double &Commission, int AcctID)
{
    // Fund purchases may come without units, because CalcFundTrade can work them out from the
    // money. On this early return the output arguments keep what the caller put in them.
    if (ObjectID == 0 || (TransType != TTT_FundBuy && Quantity == 0))
        return;
    // The calculator is made on first use, so the cases that need none do not create it; own keeps
    // it alive until the function returns.
    std::unique_ptr<TBondCalc> own;
    auto calc = [&]() -> TBondCalc & {
        if (!BondCalc) {
            own = std::make_unique<TBondCalc>();
            BondCalc = own.get();
        }
        return *BondCalc;
    };
    switch (TransType) {
    case TTT_StockBuy:
    case TTT_StockSell: {
        // The sign is dropped so that the quantity of a sale can be passed as it is stored, which
        // is negative.
        const double quantity = std::fabs(Quantity);
        const int unit = calc().CalcTradeFee(ObjectID, quantity, Price, TotalFee, Commission, AcctID);
        // Example: 1000 shares at 12.5 with unit 1 and fees of 5 cost 12505 to buy and bring in
        // 12495 when sold. A bond quantity of 1000 at 98.5 with unit 100 gives 985 before fees.
        const double money = quantity * Price / unit;
        Amount = TransType == TTT_StockBuy ? money + TotalFee : money - TotalFee;
        break;
    }
    case TTT_StockDivid:
        Amount = 0;
        break;
    case TTT_StockQuota:
        Amount = Price * Quantity;
        break;
    case TTT_FundBuy:
    case TTT_FundSell:
    case TTT_FundReInvest:
        calc().CalcFundTrade(ObjectID, TransType, TotalFee, Commission, Quantity, Amount, Price);
        break;
    default:
        break;
    }
}

void TStockTrans::ReadFields()
{
    SecuAcct = AcctNo1;
    ObjectID = AssetID1;
    Quantity = Sum1;
    Cost = Currency();
    if (Statements.Count() > 0 && Statements[0].AcctID == AcctNo1 && Statements[0].TransObjectID == AssetID1)
        Cost = Statements[0].Cost;
}

void TStockTrans::ReadMoneySide()
{
    CashAcct = AcctNo2;
    Amount = Sum2;
    if (Statements.Count() >= 2 && Statements[1].AcctID == CashAcct)
        CurrType = Statements[1].TransObjectID;
}

bool TStockTrans::Load(int AID)
{
    if (!TStdTransaction::Load(AID))
        return false;
    ReadFields();
    return true;
}

bool TStockTrans::LoadForAcct(int AID, int AcctID)
{
    if (!TStdTransaction::Load(AID))
        return false;
    const Currency s = LinesSumOfAcct(Statements, AcctID);
    if (AcctID != 0) {
        if (AcctID != AcctNo2) {
            AcctNo2 = AcctID;
            // Seen from the holdings account, the second side takes the holding as its object and
            // Sum1 is cleared, so the units appear in Sum2 and are not shown twice.
            if (AcctID == AcctNo1) {
                AssetID2 = AssetID1;
                Sum1 = Currency();
            }
        }
        Sum2 = s;
    }
    // The header was turned in memory, so the fields read from it describe a view of the deal:
    // from the holdings account's side, Quantity becomes 0 here.
    ReadFields();
    // Replaces what ReadFields took from the lines. CurrType is then the second object of the
    // turned header, which is the holding's object when the view is that of the holdings account.
    if (ShowsMoneySide()) {
        CashAcct = AcctNo2;
        CurrType = AssetID2;
        Amount = Sum2;
    }
    return true;
}

int TStockTrans::MoneyAcct()
{
    if (CashAcct >= 1)
        return CashAcct;
    QString text;
    Query->GetSQLValue(SqlFormat("select CAcct,CurrType from TBStdAcct Where ID=%d", SecuAcct), QStringLiteral("CAcct"),
                       text);
    int capital = 0;
    // A missing account row or an empty CAcct gives text that does not convert to a positive
    // number, and the holdings account then pays and receives.
    if (TextToInt(text, capital) && capital > 0)
        return capital;
    return SecuAcct;
}

bool TStockTrans::CheckHolding()
{
    if (SecuAcct != 0 && ObjectID != 0)
        return true;
    TErrProcess::WriteLog(HoldingMissing);
    return false;
}

bool TStockTrans::Save()
{
    try {
        if (Statements.Count() > 0 && Category.TransType != TTT_FundReInvest) {
            TStatement first = Statements[0];
            first.ESum = Amount;
            Statements.SetItem(0, first);
        }
        AcctNo1 = SecuAcct;
        AcctNo2 = MoneyAcct();
        AssetID1 = ObjectID;
        if (Statements.Count() >= 2)
            AssetID2 = Statements[1].TransObjectID;
        Sum1 = Quantity;
        Sum2 = Amount;
        // The base Save is called by its qualified name; a virtual call would start the kind's
        // Save again without end.
        return RunWithCostRecalc(*this, [this] { return TStdTransaction::Save(); }, SecuAcct, ObjectID);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStockTrans.Save"));
        return false;
    }
}

bool TStockTrans::Delete()
{
    try {
        if (!Loaded && !Load(ID))
            return false;
        // SecuAcct and ObjectID may have been changed since the load. RunWithCostRecalc reads the
        // stored header before the row goes, so the holding the deal was stored on is recomputed
        // too.
        return RunWithCostRecalc(*this, [this] { return TStdTransaction::Delete(); }, SecuAcct, ObjectID);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStockTrans.Delete"));
        return false;
    }
}

// ------------------------------------------------------------------------------------------------
// Purchases and sales

TBuy::TBuy() : TBuy(TransTableRecorded) {}
TBuy::TBuy(TTransTableKind TableKind) : TStockTrans(TableKind) {}

void TBuy::ReadFields()
{
    TStockTrans::ReadFields();
    ReadMoneySide();
}

bool TBuy::Save()
{
    if (!CheckHolding())
        return false;
    try {
        const int money = MoneyAcct();
        Statements.Clear();
        Statements.Add(StatementLine(SecuAcct, StockTransDealingCategory, ObjectID, Quantity, -Amount));
        Statements.Add(StatementLine(money, StockTransDealingCategory, CurrType, Amount));
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TBuy.Save"));
        return false;
    }
    return TStockTrans::Save();
}

TSell::TSell() : TSell(TransTableRecorded) {}
TSell::TSell(TTransTableKind TableKind) : TStockTrans(TableKind) {}

void TSell::ReadFields()
{
    TStockTrans::ReadFields();
    ReadMoneySide();
}

bool TSell::Save()
{
    if (!CheckHolding())
        return false;
    try {
        const int money = MoneyAcct();
        Statements.Clear();
        // The proceeds line, the result line and its counter-line get their values from the cost
        // recomputation.
        Statements.Add(StatementLine(SecuAcct, StockTransDealingCategory, ObjectID, Quantity));
        Statements.Add(StatementLine(money, StockTransDealingCategory, CurrType, StockTransAbs(Amount)));
        Statements.Add(StatementLine(money, 0, CurrType, Currency()));
        Statements.Add(StatementLine(-1, 0, CurrType, Currency()));
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TSell.Save"));
        return false;
    }
    return TStockTrans::Save();
}

// ------------------------------------------------------------------------------------------------
// Bonus shares, interest, reinvestment

TStockDivid::TStockDivid() : TStockDivid(TransTableRecorded) {}
TStockDivid::TStockDivid(TTransTableKind TableKind) : TStockTrans(TableKind) { TStockDivid::Clear(); }

void TStockDivid::Clear()
{
    TStockTrans::Clear();
    Category.TransType = TTT_StockDivid;
}

// Example: 30 bonus shares add 30 units without cost and put -30 on account -1. Units grow while
// the total cost stays, so 100 units that cost 1000 become 130 units at about 7.69 each.
bool TStockDivid::Save()
{
    if (!CheckHolding())
        return false;
    Statements.Clear();
    Statements.Add(StatementLine(SecuAcct, 0, ObjectID, Quantity));
    Statements.Add(StatementLine(-1, 0, ObjectID, -Quantity));
    AcctNo1 = SecuAcct;
    AcctNo2 = 0;
    AssetID1 = ObjectID;
    AssetID2 = 0;
    Sum1 = Quantity;
    Sum2 = Currency();
    return TStockTrans::Save();
}

TStockInterest::TStockInterest() : TStockInterest(TransTableRecorded) {}
TStockInterest::TStockInterest(TTransTableKind TableKind) : TStockTrans(TableKind) { TStockInterest::Clear(); }

void TStockInterest::Clear()
{
    TStockTrans::Clear();
    ReduceCost = false;
    Category.TransType = TTT_StockInterest;
}

void TStockInterest::ReadFields()
{
    TStockTrans::ReadFields();
    ReadMoneySide();
    ReduceCost = Statements.Count() > 0 && Statements[0].TransObjectID == ObjectID && !Statements[0].Cost.isZero();
}

bool TStockInterest::Save()
{
    if (!CheckHolding())
        return false;
    try {
        const int money = MoneyAcct();
        Statements.Clear();
        // Example with 50 received: with ReduceCost the holding's cost falls by 50 and the money
        // account gets 50 without an income category, in two lines. Without it the cost stays, the
        // 50 is income, and a third line puts -50 on account -1.
        Statements.Add(StatementLine(SecuAcct, HoldingIncomeCategory, ObjectID, Currency(), ReduceCost ? -Amount : Currency()));
        Statements.Add(StatementLine(money, ReduceCost ? 0 : HoldingIncomeCategory, CurrType, Amount));
        if (!ReduceCost)
            Statements.Add(StatementLine(-1, HoldingIncomeCategory, CurrType, -Amount));
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStockInterest.Save"));
        return false;
    }
    AcctNo1 = SecuAcct;
    AcctNo2 = CashAcct;
    AssetID1 = ObjectID;
    AssetID2 = 0;
    Sum1 = Currency();
    Sum2 = Amount;
    return TStockTrans::Save();
}

TFundReInvest::TFundReInvest() : TFundReInvest(TransTableRecorded) {}
TFundReInvest::TFundReInvest(TTransTableKind TableKind) : TStockTrans(TableKind) { TFundReInvest::Clear(); }

void TFundReInvest::Clear()
{
    TStockTrans::Clear();
    ReduceCost = false;
    Category.TransType = TTT_FundReInvest;
}

void TFundReInvest::ReadFields()
{
    TStockTrans::ReadFields();
    CashAcct = AcctNo2;
    // Here a zero cost means ReduceCost, the reverse of TStockInterest, because an ordinary
    // reinvestment books its units at the value of the dividend.
    ReduceCost = Statements.Count() > 0 && Statements[0].Cost.isZero();
    if (ReduceCost)
        CurrType = AssetID2;
    else if (Statements.Count() >= 2 && Statements[1].AcctID == CashAcct)
        CurrType = Statements[1].TransObjectID;
    Amount = Sum2;
}

bool TFundReInvest::Save()
{
    if (!CheckHolding())
        return false;
    try {
        Statements.Clear();
        if (ReduceCost) {
            Statements.Add(StatementLine(SecuAcct, 0, ObjectID, Quantity));
            Statements.Add(StatementLine(-1, 0, ObjectID, -Quantity));
        } else {
            // Example: a dividend of 30 buys 20 units. The holding gets 20 units at a cost of 30,
            // and the money account gets -30 for the purchase and 30 as income, so its balance
            // does not change. Account -1 takes the counter-line of the income.
            const int money = MoneyAcct();
            const Currency dividend = StockTransAbs(Amount);
            Statements.Add(StatementLine(SecuAcct, StockTransDealingCategory, ObjectID, Quantity, dividend, Amount));
            Statements.Add(StatementLine(money, StockTransDealingCategory, CurrType, -dividend));
            Statements.Add(StatementLine(money, HoldingIncomeCategory, CurrType, dividend));
            Statements.Add(StatementLine(-1, HoldingIncomeCategory, CurrType, -dividend));
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFundReInvest.Save"));
        return false;
    }
    AcctNo1 = SecuAcct;
    AssetID1 = ObjectID;
    AssetID2 = CurrType;
    return TStockTrans::Save();
}

// ------------------------------------------------------------------------------------------------
// The kinds

LS_TRANS_KIND_IMPL(TStockBuy, TBuy, TTT_StockBuy, )
LS_TRANS_KIND_IMPL(TStockSell, TSell, TTT_StockSell, )
LS_TRANS_KIND_IMPL(TStockQuota, TBuy, TTT_StockQuota, )
LS_TRANS_KIND_IMPL(TStockBuyNew, TBuy, TTT_StockBuyNew, )
LS_TRANS_KIND_IMPL(TStockBondMature, TSell, TTT_StockBondMature, )
LS_TRANS_KIND_IMPL(TNMarketBondBuy, TBuy, TTT_NMarketBondBuy, )
LS_TRANS_KIND_IMPL(TNMarketBondSell, TSell, TTT_NMarketBondSell, )
LS_TRANS_KIND_IMPL(TNMarketBondMature, TSell, TTT_NMarketBondMature, )
LS_TRANS_KIND_IMPL(TNMarketBondCashAhead, TSell, TTT_NMarketBondCashAhead, )
LS_TRANS_KIND_IMPL(TNMarketBondInterest, TStockInterest, TTT_NMarketInterest, )
LS_TRANS_KIND_IMPL(TFundBuy, TBuy, TTT_FundBuy, )
LS_TRANS_KIND_IMPL(TFundSell, TSell, TTT_FundSell, )
LS_TRANS_KIND_IMPL(TFundInterest, TStockInterest, TTT_FundInterest, )
LS_TRANS_KIND_IMPL(TGoldBuy, TBuy, TTT_GoldBuy, ObjectID = StandardGoldObjectID();)
LS_TRANS_KIND_IMPL(TGoldSell, TSell, TTT_GoldSell, ObjectID = StandardGoldObjectID();)

