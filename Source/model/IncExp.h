#pragma once
// Income and expense: one account against the world outside the book (TIncExp and its members for
// investment fees or interest and for the rental income of household goods), and one payment split
// over several categories (TSplit).
//
// Amounts are entered positive; the setters store them with the sign of the movement on the
// account and the getters give the entered value back.
#include "StdTransaction.h"

#include <vector>

// One income or expense of one account (kinds 1 and 2; the kind follows the category's type).
// Lines: (account, category, currency, Sum) and its counter-line (-1, or -RelatedAcctID, category,
// currency, -Sum).
class TIncExp : public TStdTransaction
{
public:
    TIncExp();
    explicit TIncExp(TTransTableKind TableKind);

    // Refuses ("收支项目、账户、币种信息不足" in the error log, false, nothing written) without a
    // category, an account or a currency.
    bool Save() override;
    bool Load(int AID) override;
    // The transaction as one account sees it: that account's amount and currency, and kind 1 when
    // the amount is positive, else 2 (members included). Account 0: the header's first account.
    bool LoadForAcct(int AID, int AcctID) override;
    void Clear() override;

    // Takes the category and, as the transaction's kind, the category's type (1 income, 2
    // expense...). Nothing changes for a category that is not in the book.
    virtual void SetCategory(int CategoryID);
    virtual int GetCategoryID() const;
    // Value is positive; stored positive for an income (kinds 1 and 57), negative otherwise.
    virtual void SetSum(Currency Value);
    virtual Currency GetSum() const;
    // The account and its currency; nothing changes for an account that is not in the book.
    void SetAcctID(int AAcctID);

    Currency Sum;          // positive income, negative expense
    int AcctID = 0;
    int CurrType = 0;      // the currency object, normally the account's currency
    int RelatedAcctID = 0; // the account the income or expense belongs to (goods rental); 0 none
};

// Other fee (category 25, stored negative) or interest income (category 3, stored positive) of an
// investment account (kind 52). The sign follows the category, not the kind.
class TInvestFee : public TIncExp
{
public:
    TInvestFee();
    explicit TInvestFee(TTransTableKind TableKind);

    bool Load(int AID) override;
    void Clear() override;
    void SetCategory(int CategoryID) override; // the category only; the kind stays 52
    void SetSum(Currency Value) override;
    Currency GetSum() const override;

    void SetIsFee(bool AIsFee); // category 25 when true, else 3

    bool IsFee = true;
};

// Rental income of household goods (kind 57), always under category 42; the goods account goes in
// RelatedAcctID, so the counter-line carries it negated and AcctNo2 names it.
class TPracInc : public TIncExp
{
public:
    TPracInc();
    explicit TPracInc(TTransTableKind TableKind);

    void Clear() override;
    void SetCategory(int CategoryID) override; // the category's type as the kind, category 42
};

// One item of a split.
struct TIncExpItem
{
    int CategoryID = 0;
    Currency Amount; // positive income, negative expense
    QString Description;
};

// One payment split over several categories (kind 3): two lines per item, header category -1.
class TSplit : public TStdTransaction
{
public:
    TSplit();
    explicit TSplit(TTransTableKind TableKind);

    // Refuses ("账户信息不足" in the error log, false, nothing written) without an account or a
    // currency.
    bool Save() override;
    bool Load(int AID) override;
    // The items of one account's lines (account 0: of every account's lines), each with its note.
    bool LoadForAcct(int AID, int AAcctID) override;
    void Clear() override;

    void SetAcctID(int AAcctID); // as TIncExp::SetAcctID

    int AcctID = 0;
    int CurrType = 0;
    std::vector<TIncExpItem> Items;
};
