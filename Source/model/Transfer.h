#pragma once
// Money leaving one account and arriving in another (or the same) account: transfers, deposits into
// a fixed deposit, foreign-exchange trades in one account and currency conversion between accounts.
#include "StdTransaction.h"

// Two lines: (FromAcct, 0, FromObject, OutAmount) and (ToAcct, 0, ToObject, InAmount).
class TXfer : public TStdTransaction
{
public:
    TXfer();
    explicit TXfer(TTransTableKind TableKind);

    // Refuses ("账户、币种信息不足" in the error log, false, nothing written) without either
    // account, or without the currency of a side.
    bool Save() override;
    // The sides from the header; planned transactions from their two lines.
    bool Load(int AID) override;
    // The sides as one account sees them (see the rules in the source).
    bool LoadForAcct(int AID, int AAcctID) override;
    void Clear() override;

    virtual void SetToAcct(int AcctID);
    virtual void SetFromAcct(int AcctID);
    int GetFromAcct() const { return FromAcct; }
    int GetToAcct() const { return ToAcct; }
    void SetObject(int ObjectID); // both sides
    int GetToObject() const { return ToObject; }
    // Value is positive: out -Value, in +Value.
    void SetAmount(Currency Value);
    void SetOutAmount(Currency Value);
    Currency GetOutAmount() const; // the absolute value
    Currency GetAmount() const;    // InAmount when above 0, else -OutAmount

    int FromAcct = 0;
    int ToAcct = 0;
    int FromObject = 0; // the paid currency
    Currency OutAmount; // stored negative
    int ToObject = 0;   // the received currency
    Currency InAmount;  // positive

private:
    void SidesFromHeader();
    void SidesFromLines();
};

// A transfer between two accounts (kind 4).
class TCashXfer : public TXfer
{
public:
    TCashXfer();
    explicit TCashXfer(TTransTableKind TableKind);
    void Clear() override;
};

// Money deposited into a fixed deposit (kind 8).
class TFixedLZDeposit : public TCashXfer
{
public:
    TFixedLZDeposit();
    explicit TFixedLZDeposit(TTransTableKind TableKind);
    void Clear() override;
};

// A foreign-exchange trade inside one account: one currency out, another in (kind 5).
class TCurrExchange : public TXfer
{
public:
    TCurrExchange();
    explicit TCurrExchange(TTransTableKind TableKind);
    void Clear() override;

    void SetAcct(int AcctID); // both sides
};

// A transfer between accounts of different currencies (kind 6): each side's currency is its
// account's.
class TCurrChgXfer : public TXfer
{
public:
    TCurrChgXfer();
    explicit TCurrChgXfer(TTransTableKind TableKind);
    void Clear() override;

    // The side's account and its currency; nothing changes for an account that is not in the book.
    void SetFromAcct(int AcctID) override;
    void SetToAcct(int AcctID) override;
};
