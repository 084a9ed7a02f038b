#pragma once
// Loans and claims: money lent and borrowed, repayments received and paid, single or as instalments
// of a repayment plan. On the recorded tables each save and delete keeps the loan account's
// outstanding principal (and, for instalments, the instalments left) in step, in the same unit as
// the transaction: either both are stored or neither.
#include "StdTransaction.h"

// Money lent (kind 33): loan +Amount, money -Amount, both in the loan's currency (category 50).
class TDebtLend : public TStdTransaction
{
public:
    TDebtLend();
    explicit TDebtLend(TTransTableKind TableKind);

    // Refuses ("账户信息不足。" in the error log, false, nothing written) without a loan account or
    // when that account is not in the book. On the recorded tables the loan's outstanding principal
    // becomes the balance of its other transactions plus Amount. The object's ItemID goes into its
    // own header table. One unit: false leaves the book, the cache and the object's ID as they were.
    bool Save() override;
    bool Load(int AID) override;
    // Seen from a money account: that account as CashAcct and the amount its lines move, negated.
    bool LoadForAcct(int AID, int AAcctID) override;
    // On the recorded tables the outstanding principal loses the stored Amount again (the object is
    // reloaded first: one loaded as an account sees it holds other figures). One unit.
    bool Delete() override;
    void Clear() override;

    virtual Currency GetAmount() const;
    virtual void SetAmount(Currency Value);

    int DebtAcct = 0;
    int CashAcct = 0;
    Currency Amount; // the change of the loan account: positive for a claim, negative for a debt

protected:
    void FieldsFromHeader();
};

// Money borrowed (kind 34): loan -A, money +A.
class TDebtBorrow : public TDebtLend
{
public:
    TDebtBorrow();
    explicit TDebtBorrow(TTransTableKind TableKind);
    void Clear() override;

    Currency GetAmount() const override; // the absolute value
    void SetAmount(Currency Value) override;
};

// A repayment received on money lent (kind 36): loan -Principal, money +Principal (category 50),
// the interest on the money account with its counter-line (category 52).
class TDebtwithdrawal : public TStdTransaction
{
public:
    TDebtwithdrawal();
    explicit TDebtwithdrawal(TTransTableKind TableKind);

    // Refuses ("账户信息不足。" in the error log, false, nothing written) without a loan account or
    // when that account is not in the book. On the recorded tables a new instalment (kinds 37, 38)
    // leaves one instalment fewer, and the outstanding principal becomes the balance of the loan's
    // other transactions plus Principal. One unit: false when anything was refused, and then the
    // book, the cache and the object's ID stay as they were.
    bool Save() override;
    bool Load(int AID) override;
    // Seen from a money account: that account's movement as the principal, no interest.
    bool LoadForAcct(int AID, int AAcctID) override;
    // On the recorded tables an instalment gives its instalment back and the outstanding principal
    // loses the stored Principal again (reloaded first, as for TDebtLend). One unit.
    bool Delete() override;
    void Clear() override;

    // Value is the entered amount, positive.
    virtual Currency GetPrincipal() const;
    virtual Currency GetInterest() const;
    virtual void SetPrincipal(Currency Value);
    virtual void SetInterest(Currency Value);

    Currency Principal; // the change of the loan account
    Currency Interest;  // on the money account, signed
    int DebtAcct = 0;
    int CashAcct = 0;

protected:
    bool IsInstalment() const;
    int InterestCategory() const; // 52 for a single repayment received, 53 otherwise
};

// A repayment paid on money borrowed (kind 35): loan +A, money -A, interest -I (category 53).
class TDebtPay : public TDebtwithdrawal
{
public:
    TDebtPay();
    explicit TDebtPay(TTransTableKind TableKind);
    void Clear() override;

    Currency GetPrincipal() const override;
    Currency GetInterest() const override;
    void SetPrincipal(Currency Value) override;
    void SetInterest(Currency Value) override;
};

// An instalment received (kind 38): as kind 36 with interest category 53.
class TDebtStageWithdrawal : public TDebtwithdrawal
{
public:
    TDebtStageWithdrawal();
    explicit TDebtStageWithdrawal(TTransTableKind TableKind);
    void Clear() override;
};

// An instalment paid (kind 37): as kind 35.
class TDebtStagePay : public TDebtPay
{
public:
    TDebtStagePay();
    explicit TDebtStagePay(TTransTableKind TableKind);
    void Clear() override;
};
