#pragma once
// Money taken out of a fixed deposit or a bank wealth product with its interest: withdrawals, the
// maturity of a deposit (possibly renewed into itself) and the redemption and maturity of a wealth
// product.
#include "StdTransaction.h"

// Four lines: the principal out of FromAcct and into ToAcct, the interest into ToAcct under
// category 3 and its counter-line outside the book (kind 9).
class TCashwithdraw : public TStdTransaction
{
public:
    TCashwithdraw();
    explicit TCashwithdraw(TTransTableKind TableKind);

    // Refuses ("账户、币种信息不足" in the error log, false, nothing written) without both accounts
    // or without a currency.
    bool Save() override;
    bool Load(int AID) override;
    // Account 0: as Load. Otherwise that account's side: the paying side when its lines sum below 0,
    // the receiving side when above, with the sum as the principal; the other side and the interest
    // are not read.
    bool LoadForAcct(int AID, int AAcctID) override;
    void Clear() override;

    int FromAcct = 0;   // the deposit or product account
    Currency Principal; // positive
    Currency Interest;
    int ToAcct = 0; // the money account that receives
    int CurrType = 0;
};

// The maturity of a fixed deposit (kind 10). Saved on the recorded or settled tables it also
// updates the deposit account in the same unit: with RollOver the deposit is renewed into itself
// (a new transaction moves its period on by one term; its principal and maturity amount follow),
// otherwise the account is finished. Deleting it undoes that.
class TFixedDepositMature : public TCashwithdraw
{
public:
    TFixedDepositMature();
    explicit TFixedDepositMature(TTransTableKind TableKind);

    // False, with nothing written, when the deposit account does not exist or any part of the unit
    // fails.
    bool Save() override;
    bool Load(int AID) override;
    bool LoadForAcct(int AID, int AAcctID) override;
    // Restores the deposit account (open again; a renewal goes back one period) and deletes the
    // transaction, as one unit.
    bool Delete() override;
    void Clear() override;

    bool RollOver = false; // the deposit is renewed into itself
};

// Money redeemed from a bank wealth product before it matures (kind 58).
class TMoneywithdraw : public TCashwithdraw
{
public:
    TMoneywithdraw();
    explicit TMoneywithdraw(TTransTableKind TableKind);
    void Clear() override;
};

// The maturity of a bank wealth product (kind 59): the product account is finished in the same
// unit; deleting it opens the account again.
class TMoneyMature : public TCashwithdraw
{
public:
    TMoneyMature();
    explicit TMoneyMature(TTransTableKind TableKind);

    bool Save() override;
    bool Delete() override;
    void Clear() override;
};
