#pragma once
// Household goods: bought (an expense of category 30 with a quantity of goods), sold (an income of
// category 31) and counted.
//
// A stock-take keeps the quantity counted: its line is the count less the quantity held just
// before it, so every save and delete of a goods deal recounts the stock-takes of its holding
// (TBalanceList::RecountStockTakes), in the same unit as the save or delete: a purchase dated before
// a stock-take and typed after it leaves the count as it was counted.
#include "BalaAdjust.h"

// Goods bought (kind 39): goods +Quantity, money Amount (negative) with its counter-line.
class TPracAssetBuy : public TStdTransaction
{
public:
    TPracAssetBuy();
    explicit TPracAssetBuy(TTransTableKind TableKind);

    // Refuses ("账户,物品信息不足。" in the error log, false, nothing written) without a goods
    // account or a goods object. The money lines are in the money account's currency (1 when there
    // is no such account). The save and the recount of the holding's stock-takes as one unit.
    bool Save() override;
    // Removes the deal and recounts the holding's stock-takes, as one unit.
    bool Delete() override;
    bool Load(int AID) override;
    // Seen from a money account: that account as CashAcct, with the money its lines move.
    bool LoadForAcct(int AID, int AAcctID) override;
    void Clear() override;

    // Values are positive.
    virtual void SetQuantity(Currency Value);
    virtual Currency GetQuantity() const;
    virtual void SetAmount(Currency Value);
    virtual Currency GetAmount() const;

    Currency Quantity; // change of the goods quantity
    Currency Amount;   // change of the money account
    int GoodsObj = 0;
    int CashAcct = 0;
    int GoodsAcct = 0;

private:
    void FieldsFromHeader();
};

// Goods sold (kind 40): goods -Quantity, money +Amount.
class TPracAssetSell : public TPracAssetBuy
{
public:
    TPracAssetSell();
    explicit TPracAssetSell(TTransTableKind TableKind);
    void Clear() override;

    void SetQuantity(Currency Value) override;
    Currency GetQuantity() const override;
    void SetAmount(Currency Value) override;
    Currency GetAmount() const override;
};

// Stock-take of household goods (kind 41): one line with the counted quantity minus the quantity
// held before this transaction. The header keeps the count in TackFee and the quantity held before
// in TransFee, and ChargeMode CountKept says that it does (a stock-take an older writer stored has
// neither, until a recount gives it the count its line leaves).
class TPracInOut : public TAcctBalaAdjust
{
public:
    static constexpr int CountKept = 1;

    TPracInOut();
    explicit TPracInOut(TTransTableKind TableKind);
    void Clear() override;
    // The line is the count kept less the quantity held before; the save and the recount of the
    // holding's stock-takes as one unit. Afterwards the object holds the figures stored.
    bool Save() override;
    // Removes the stock-take and recounts the later ones of its holding, as one unit.
    bool Delete() override;

    // The counted quantity; set after the account, the object and the date.
    void SetQuantity(Currency Value) override;
    // The counted quantity: the count kept, or for an older stock-take the quantity held before
    // plus the change.
    Currency GetQuantity() const override;
    // The change itself (a stock-take without its count).
    void SetQuantityChange(Currency Value);

private:
    Currency QuantityBefore() const;
};
