#pragma once
// Household goods: bought (an expense of category 30 with a quantity of goods), sold (an income of
// category 31) and counted.
#include "BalaAdjust.h"

// Goods bought (kind 39): goods +Quantity, money Amount (negative) with its counter-line.
class TPracAssetBuy : public TStdTransaction
{
public:
    TPracAssetBuy();
    explicit TPracAssetBuy(TTransTableKind TableKind);

    // Refuses ("账户,物品信息不足。" in the error log, false, nothing written) without a goods
    // account or a goods object. The money lines are in the money account's currency (1 when there
    // is no such account).
    bool Save() override;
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
// held before this transaction.
class TPracInOut : public TAcctBalaAdjust
{
public:
    TPracInOut();
    explicit TPracInOut(TTransTableKind TableKind);
    void Clear() override;

    // The counted quantity; set after the account, the object and the date.
    void SetQuantity(Currency Value) override;
    // The counted quantity: the quantity held before plus the change.
    Currency GetQuantity() const override;
    // The change itself (the importer).
    void SetQuantityChange(Currency Value);

private:
    Currency QuantityBefore() const;
};
