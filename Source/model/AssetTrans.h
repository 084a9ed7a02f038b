#pragma once
// Major assets: money put into an asset, an asset turned into money, and revaluations.
#include "BalaAdjust.h"

// Money put into a major asset (kind 42): the asset's value rises by AssetSum, of which the part
// not paid in money is a gain (category 42) or a loss (43).
class TAssetInvest : public TStdTransaction
{
public:
    TAssetInvest();
    explicit TAssetInvest(TTransTableKind TableKind);

    // Refuses ("账户信息不足。" in the error log, false, nothing written) without an asset account
    // or when it is not in the book.
    bool Save() override;
    bool Load(int AID) override;
    // Seen from a money account: that account as CashAcct and the money its lines move.
    bool LoadForAcct(int AID, int AAcctID) override;
    void Clear() override;

    // Values are positive.
    virtual void SetAssetSum(Currency Value);
    virtual Currency GetAssetSum() const;
    virtual void SetCashSum(Currency Value);
    virtual Currency GetCashSum() const;

    Currency CashSum;  // change of the money account
    Currency AssetSum; // change of the asset's value
    int CashAcct = 0;
    int AssetAcct = 0;

protected:
    void FieldsFromHeader();
    // The lines of the kind; a and m are the asset's and the money account's currencies.
    virtual void BuildLines(int AssetCurr, int CashCurr);
};

// An asset turned into money (kind 43): the money account receives CashSum, of which the part
// above the value taken out of the asset is a gain (or a loss), all in the money account's currency.
class TAssetEncash : public TAssetInvest
{
public:
    TAssetEncash();
    explicit TAssetEncash(TTransTableKind TableKind);
    void Clear() override;

    void SetAssetSum(Currency Value) override;
    Currency GetAssetSum() const override;
    void SetCashSum(Currency Value) override;
    Currency GetCashSum() const override;

protected:
    void BuildLines(int AssetCurr, int CashCurr) override;
};

// An asset revalued up (kind 44): one line on the account in its currency.
class TAssetIncrement : public TAcctBalaAdjust
{
public:
    TAssetIncrement();
    explicit TAssetIncrement(TTransTableKind TableKind);
    void Clear() override;

    // The account and its currency as the object (the object stays when the account is not in the
    // book).
    void SetAcct(int AAcctID) override;
};

// An asset revalued down (kind 45).
class TAssetDevaluate : public TAssetIncrement
{
public:
    TAssetDevaluate();
    explicit TAssetDevaluate(TTransTableKind TableKind);
    void Clear() override;
};
