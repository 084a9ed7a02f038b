#pragma once
// The dealing kinds of holdings: listed securities, treasury bonds outside the exchanges, open-end
// funds and gold bought and sold against money, bonus shares, interest and dividends, and fund
// dividends reinvested.
//
// A holdings line carries the quantity change (Amount), the change of the holding's cost (Cost) and
// the money that went into the holding (ESum negative) or came out of it (positive). Outflows take
// their cost from the holding at its moving average (TBalanceList::RecalcCost), so every save and
// delete of these kinds recomputes the holding from the transaction's point on, in the same unit as
// the save or delete: either both are stored or neither is.
//
// System categories written here: 20 dealing, 22 realised gain, 23 realised loss, 24 income of a
// holding.
#include "StdTransaction.h"

#include <functional>
#include <vector>

class TBondCalc;

// A holding: one object in one account.
struct THolding
{
    int AcctID = 0;
    int ObjectID = 0;
    bool operator==(const THolding &) const = default;
};

// Runs Step (the base save or delete of T) and then the cost recomputation of each of T's holdings
// from T's point (T.TDate, T.ID as Step leaves them) as one unit. A transaction that was stored
// before is recomputed from the earlier of its stored and its new date, and the holdings its stored
// header names (an exercise of warrants names two) are recomputed too where they are others. False
// when any part fails: the book is then as it was, T keeps the ID and Loaded it had, and the
// balance cache is reloaded (the parts move it as they are stored).
bool RunWithCostRecalc(TStdTransaction &T, const std::function<bool()> &Step, const std::vector<THolding> &Holdings);
inline bool RunWithCostRecalc(TStdTransaction &T, const std::function<bool()> &Step, int AcctID, int ObjectID)
{
    return RunWithCostRecalc(T, Step, std::vector<THolding>{{AcctID, ObjectID}});
}
// Loads T when it is not loaded, then removes it and recomputes the holdings that Holdings names
// (asked after the load) as one unit (RunWithCostRecalc). A transaction whose row is gone has no
// holding to recompute: the base delete alone runs.
bool DeleteWithCostRecalc(TStdTransaction &T, const std::function<std::vector<THolding>()> &Holdings);

// The base of the dealing kinds: the deal's fields, their signs by kind, and the common header.
class TStockTrans : public TStdTransaction
{
public:
    TStockTrans();
    explicit TStockTrans(TTransTableKind TableKind);

    // The base load, then the fields from the header and line 0 (and, for the kinds with a money
    // side, from line 1).
    bool Load(int ID) override;
    // The common tail run after a kind has built its lines: line 0's ESum (but for kind 32), the
    // header's accounts, objects and sums, the base save and the cost recomputation of the holding,
    // as one unit. The result is the unit's: false leaves the book as it was.
    bool Save() override;
    void Clear() override;
    // Loads when not loaded, then removes the transaction and recomputes the holding it was on, as
    // one unit.
    bool Delete() override;
    // Presents the transaction from AcctID's side: that account becomes the second account with the
    // sum of its lines as the second sum (AcctID 0: as stored).
    bool LoadForAcct(int ID, int AcctID) override;

    // SecuAcct := AcctID and CurrType := that account's currency (0 when there is no such account).
    void SetSecuAcct(int AcctID);
    // Stores the entered (positive) value with the kind's sign: + for kinds 11, 13, 15, 16, 17, 20, 22,
    // 27, 29, 32, 53, 55; - for 12, 14, 19, 21, 23, 24, 25, 28, 30, 54, 56; 0 for 18, 26, 31; other kinds
    // leave Quantity unchanged.
    void SetQuantity(Currency Value);
    Currency GetQuantity() const; // the absolute value
    // Money paid (-) for kinds 13, 16, 17, 22, 29, 32, 55; received (+) for 14, 18, 19, 23, 24, 25, 26, 30,
    // 31, 56; 0 for 11, 12, 15, 20, 21, 27, 28; other kinds leave Amount unchanged.
    void SetAmount(Currency Value);
    Currency GetAmount() const; // the absolute value

    // The money amount of a deal of Quantity units at Price, for the dialogs and registers. Nothing
    // when ObjectID is 0, or Quantity is 0 for a kind other than 29.
    // 13 (buy): Amount := |Quantity| x Price / unit + TotalFee; 14 (sell): ... - TotalFee, where the
    //   fees (TotalFee, Commission) and the price unit (100 for bonds, else 1) come from
    //   TBondCalc::CalcTradeFee with the fee schedule of AcctID.
    // 15: Amount := 0. 16: Amount := Price x Quantity.
    // 29, 30, 32 (funds): TBondCalc::CalcFundTrade with Price as the net value, TotalFee as the fee,
    //   Commission as the fee rate in per cent, Quantity as the units and Amount as the money (29 may
    //   fill Quantity from Amount, 30 the net Amount from Quantity).
    // BondCalc nullptr: a calculator of its own on the open book.
    static void CalcTradeAmount(int TransType, double &Quantity, double Price, int ObjectID, TBondCalc *BondCalc,
                                double &Amount, double &TotalFee, double &Commission, int AcctID);

    Currency Cost;     // the holding line's cost as loaded
    int CurrType = 0;  // the currency of the money side
    Currency Quantity; // signed by kind
    int ObjectID = 0;  // the security, fund, bond or gold object
    Currency Amount;   // signed by kind: the deal's money
    int SecuAcct = 0;  // the holdings account
    // The money account that pays or receives; 0 or less: the holdings account's capital account,
    // or the holdings account itself when it has none.
    int CashAcct = 0;

protected:
    // The fields from the loaded header and lines (Load, and LoadForAcct after it has turned the
    // header to the account's side).
    virtual void ReadFields();
    // Whether LoadForAcct presents the money side: CashAcct, CurrType and Amount from the header.
    virtual bool ShowsMoneySide() const { return false; }
    // CashAcct, Amount and CurrType (line 1's object when line 1 is CashAcct's) from the header.
    void ReadMoneySide();
    // The account of the money lines: CashAcct when it is 1 or more, else the holdings account's
    // capital account, else the holdings account itself.
    int MoneyAcct();
    // False, with the refusal in the error log, when the holdings account or the object is missing.
    bool CheckHolding();
};

// Purchases (13, 16, 17, 22, 29, 55): (SecuAcct, 20, object, Quantity, -Amount, Amount) and (money
// account, 20, currency, Amount).
class TBuy : public TStockTrans
{
public:
    TBuy();
    explicit TBuy(TTransTableKind TableKind);
    bool Save() override;

protected:
    void ReadFields() override;
    bool ShowsMoneySide() const override { return true; }
};

// Sales, redemptions and repayments (14, 19, 23, 24, 25, 30, 56): the holdings line with the proceeds
// as ESum, the proceeds on the money account, and a result line and its counter-line that the cost
// recomputation fills: the proceeds line becomes the cost basis sold and the result line the gain
// (22) or loss (23).
class TSell : public TStockTrans
{
public:
    TSell();
    explicit TSell(TTransTableKind TableKind);
    bool Save() override;

protected:
    void ReadFields() override;
    bool ShowsMoneySide() const override { return true; }
};

// Bonus shares (15): units in at no cost, with the counter-line outside the book.
class TStockDivid : public TStockTrans
{
public:
    TStockDivid();
    explicit TStockDivid(TTransTableKind TableKind);
    void Clear() override;
    bool Save() override;
};

// Interest and cash dividends of a holding (18; 26 bonds, 31 funds): income of category 24, or, with
// ReduceCost, money that only lowers the holding's cost.
class TStockInterest : public TStockTrans
{
public:
    TStockInterest();
    explicit TStockInterest(TTransTableKind TableKind);
    void Clear() override;
    bool Save() override;

    bool ReduceCost = false; // "本次收入用于摊薄成本" instead of "本次收入计提为利润"

protected:
    void ReadFields() override;
    bool ShowsMoneySide() const override { return true; }
};

// Fund dividends reinvested (32): the dividend is income that buys units, or, with ReduceCost, the
// units arrive without cost.
class TFundReInvest : public TStockTrans
{
public:
    TFundReInvest();
    explicit TFundReInvest(TTransTableKind TableKind);
    void Clear() override;
    bool Save() override;

    bool ReduceCost = false; // "利息仅用于摊薄成本"

protected:
    void ReadFields() override;
    bool ShowsMoneySide() const override { return true; }
};

// The kinds. Each constructor gives a cleared transaction of its kind; the gold kinds also name the
// book's standard gold object.

LS_TRANS_KIND(TStockBuy, TBuy)                // 13
LS_TRANS_KIND(TStockSell, TSell)              // 14
LS_TRANS_KIND(TStockQuota, TBuy)              // 16 rights issue
LS_TRANS_KIND(TStockBuyNew, TBuy)             // 17 new issue
LS_TRANS_KIND(TStockBondMature, TSell)        // 19 listed bond repaid
LS_TRANS_KIND(TNMarketBondBuy, TBuy)          // 22
LS_TRANS_KIND(TNMarketBondSell, TSell)        // 23
LS_TRANS_KIND(TNMarketBondMature, TSell)      // 24
LS_TRANS_KIND(TNMarketBondCashAhead, TSell)   // 25 early encashment
LS_TRANS_KIND(TNMarketBondInterest, TStockInterest) // 26
LS_TRANS_KIND(TFundBuy, TBuy)                 // 29
LS_TRANS_KIND(TFundSell, TSell)               // 30 redemption
LS_TRANS_KIND(TFundInterest, TStockInterest)  // 31 cash dividend
LS_TRANS_KIND(TGoldBuy, TBuy)                 // 55
LS_TRANS_KIND(TGoldSell, TSell)               // 56

// The book's standard gold object (made when the book has none); 0 when it cannot be had, so that a
// gold transaction without it is refused instead of naming no object.
int StandardGoldObjectID();
