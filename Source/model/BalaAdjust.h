#pragma once
// One account's holding of one object changed with no counter-side (TAcctBalaAdjust and its
// members: balance adjustments and opening balances, bad debts written off), and reconciliation of
// an account to a stated balance (TReconcile).
#include "StdTransaction.h"

// One line (account, 0, object, Quantity, Cost). The base of the adjustment kinds here and of the
// holdings moved in or out at cost (securities, bonds, funds, gold, goods, assets, insurance).
// The factory makes this class itself for kind 0; it then takes its sign from the loaded line.
class TAcctBalaAdjust : public TStdTransaction
{
public:
    TAcctBalaAdjust();
    explicit TAcctBalaAdjust(TTransTableKind TableKind);

    // Refuses ("账户、交易对象信息不足，或调整额为0均不可保存成功！" in the error log, false,
    // nothing written) without an account or an object. A zero quantity is saved.
    bool Save() override;
    bool Load(int AID) override;
    // Account 0: as Load. Otherwise the sum of that account's lines as the quantity, with the object
    // of the last of them and no cost.
    bool LoadForAcct(int AID, int AAcctID) override;
    void Clear() override; // Sign +1 until a member or a loaded line says otherwise

    // Value is positive; stored as Sign x Value.
    virtual void SetQuantity(Currency Value);
    virtual Currency GetQuantity() const; // the absolute value
    virtual void SetCost(Currency Value);
    virtual Currency GetCost() const; // the absolute value
    virtual void SetAcct(int AAcctID);

    int AcctID = 0;
    Currency Quantity; // signed
    Currency Cost;     // signed
    qint8 Sign = 1;    // +1 increase, -1 decrease
    int ObjectID = 0;
};

// Opening balance or balance adjustment of a money account (kind 0).
class TCashAdjust : public TAcctBalaAdjust
{
public:
    TCashAdjust();
    explicit TCashAdjust(TTransTableKind TableKind);

    void Clear() override;
    // 1 increase, anything else decrease: the sign, and the quantity's sign with it.
    void SetDirection(qint8 Direction);
};

// Bad debt written off a loan account (kind 51).
class TDebtAdjust : public TCashAdjust
{
public:
    TDebtAdjust();
    explicit TDebtAdjust(TTransTableKind TableKind);

    void Clear() override;
};

// Reconciliation of one account and currency to a stated balance (kind 7): the difference as a
// plain adjustment, or, with AsIncExp, as an income (category 6) or expense (category 7) stored as
// kind 1 or 2.
class TReconcile : public TStdTransaction
{
public:
    TReconcile();
    explicit TReconcile(TTransTableKind TableKind);

    // Refuses ("账户、交易对象信息不足,或调整额为0均不可保存成功。" in the error log, false,
    // nothing written) without an account, an object or a difference.
    bool Save() override;
    bool Load(int AID) override;
    void Clear() override;

    // The recorded balance of the account and object before this transaction: for a new one every
    // line up to and including its date, for a stored one the lines before its date and, on its
    // date, those of lower transaction IDs. Subscription reserves (categories 71, 76) never count.
    // A date of 0 becomes today.
    Currency GetOldBalance();
    Currency GetNewBalance(); // GetOldBalance + Adjustment
    // Set after the date, the account and the object.
    void SetNewBalance(Currency NewBalance);

    Currency Adjustment; // new balance minus book balance
    bool AsIncExp = false;
    int AcctID = 0;
    int ObjectID = 0;
};
