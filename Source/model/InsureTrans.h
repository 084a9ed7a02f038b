#pragma once
// Insurance: premiums paid, benefits received, a policy surrendered, and changes of a policy's
// cash value.
#include "BalaAdjust.h"

// A premium paid (kind 46): an expense of category 60 that also raises the policy's cash value.
class TInsurePayFee : public TStdTransaction
{
public:
    TInsurePayFee();
    explicit TInsurePayFee(TTransTableKind TableKind);

    // Refuses ("账户信息不足" in the error log, false, nothing written) without both accounts. A
    // money account that is not positive becomes 0. The lines are in the policy's currency (the
    // money account's without a policy).
    bool Save() override;
    bool Load(int AID) override;
    // Seen from a money account: that account as CashAcct and the money its lines move.
    bool LoadForAcct(int AID, int AAcctID) override;
    void Clear() override;

    // Value is positive.
    virtual void SetAmount(Currency Value);
    virtual Currency GetAmount() const;

    Currency Amount;           // premium positive, benefit negative
    bool NoValueChange = false; // "不影响保险账户的现金价值": the policy line carries 0
    int InsureAcct = 0;
    int CashAcct = 0;

private:
    void FieldsFromHeader();
};

// A benefit received (kind 48): an income of category 61 that lowers the policy's cash value.
class TInsureGetFee : public TInsurePayFee
{
public:
    TInsureGetFee();
    explicit TInsureGetFee(TTransTableKind TableKind);
    void Clear() override;

    void SetAmount(Currency Value) override;
    Currency GetAmount() const override;
};

// A policy surrendered (kind 47): as a benefit, and the policy account is finished. On the recorded
// and settled tables the mark and the transaction are one unit.
class TInsureOver : public TInsureGetFee
{
public:
    TInsureOver();
    explicit TInsureOver(TTransTableKind TableKind);
    void Clear() override;

    bool Save() override;
    // Reloads the stored transaction; its policy account is open again. One unit.
    bool Delete() override;
};

// A policy's cash value up (kind 49): one line on the account in its currency.
class TInsureBalaIn : public TAcctBalaAdjust
{
public:
    TInsureBalaIn();
    explicit TInsureBalaIn(TTransTableKind TableKind);
    void Clear() override;

    // The account and its currency as the object (the object stays when the account is not in the
    // book).
    void SetAcct(int AAcctID) override;
};

// A policy's cash value down (kind 50).
class TInsureBalaOut : public TInsureBalaIn
{
public:
    TInsureBalaOut();
    explicit TInsureBalaOut(TTransTableKind TableKind);
    void Clear() override;
};
