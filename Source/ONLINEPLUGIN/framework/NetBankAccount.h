/*
 * Separates what the shared code sees of an account or transaction from how it is stored. The
 * interfaces declare the access, the two base classes keep the values in plain public fields, and
 * a collection template owns the items and hands them out either as the stored type or as the
 * interface. A bank passes the collection a factory, so Add creates the bank's own derived item
 * while the code that fills or lists it needs only the base type.
 */
#pragma once
// The online accounts and transactions of one download in a shape every bank shares. A bank derives its
// items and supplies the account's key (GetAcctNo) and how an item fills a result record; the shared
// dialogs and list writers reach them through the interfaces. The lists own their items; an interface
// pointer never does.
#include "Currency.h"
#include "JetDate.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TSysInfoParse;
struct TSysAccountInfo;
class TResultAcctInfo;
class TResultTransInfo;

// The destructor is protected and not virtual, so deleting an account through this interface does
// not compile; the same holds for the other interfaces here. The owner deletes through the stored
// class, whose destructor is virtual.
class INetBankAccount
{
public:
    virtual QString GetAcctName() const = 0;
    virtual QString GetAcctTypeName() const = 0;
    virtual Currency GetBalance() const = 0;
    virtual QString GetCardNo() const = 0;
    virtual QString GetCurrName() const = 0;
    virtual void SetAcctName(const QString &Value) = 0;
    virtual void SetAcctTypeName(const QString &Value) = 0;
    virtual void SetBalance(Currency Value) = 0;
    virtual void SetCardNo(const QString &Value) = 0;
    virtual void SetCurrName(const QString &Value) = 0;
    virtual QString GetAcctNo() const = 0;
    virtual QString GetSubAcctSerial() const = 0;
    virtual void SetSubAcctSerial(const QString &Value) = 0;
    virtual Currency GetCanUse() const = 0;
    virtual void SetCanUse(Currency Value) = 0;
    // Has a default body that looks up GetAcctNo under InstID and gives null when Parse is null. A
    // bank whose accounts are matched differently can override it.
    virtual const TSysAccountInfo *FindSysAccount(const TSysInfoParse *Parse, int InstID) const;
    virtual bool FillResultAcct(TResultAcctInfo &Record) const = 0;
    // The book kind the account's statement is written as (2 current, 3 credit card, 5 fixed
    // deposit); 0 when the bank does not tell.
    virtual int GetAcctKind() const { return 0; }

protected:
    ~INetBankAccount() = default;
};

class INetBankAccountList
{
public:
    virtual int Count() const = 0;
    virtual INetBankAccount *Item(int I) const = 0;

protected:
    ~INetBankAccountList() = default;
};

class INetBankTransaction
{
public:
    virtual QString GetAcctName() const = 0;
    virtual Currency GetBalance() const = 0;
    virtual QString GetCurrName() const = 0;
    virtual Currency GetCredit() const = 0;
    virtual Currency GetDebit() const = 0;
    virtual TDateTime GetTransDate() const = 0;
    virtual QString GetMemo() const = 0;
    virtual void SetAcctName(const QString &Value) = 0;
    virtual void SetBalance(Currency Value) = 0;
    virtual void SetCurrName(const QString &Value) = 0;
    virtual void SetCredit(Currency Value) = 0;
    virtual void SetDebit(Currency Value) = 0;
    virtual void SetTransDate(TDateTime Value) = 0;
    virtual void SetMemo(const QString &Value) = 0;
    virtual bool GetFlag() const = 0;
    virtual void SetFlag(bool Value) = 0;
    virtual bool FillResultTrans(TResultTransInfo &Record) const = 0;

protected:
    ~INetBankTransaction() = default;
};

class INetBankTransactionList
{
public:
    virtual int Count() const = 0;
    virtual INetBankTransaction *Item(int I) const = 0;

protected:
    ~INetBankTransactionList() = default;
};

// Still abstract: GetAcctNo and FillResultAcct are left to the bank's class, so a factory has to
// return a derived type. The virtual destructor is required because the collection deletes that
// derived item through a pointer to this base.
class TNetBankAccount : public INetBankAccount
{
public:
    virtual ~TNetBankAccount() = default;
    QString GetAcctName() const override { return AcctName; }
    QString GetAcctTypeName() const override { return AcctTypeName; }
    Currency GetBalance() const override { return Balance; }
    QString GetCardNo() const override { return CardNo; }
    QString GetCurrName() const override { return CurrName; }
    void SetAcctName(const QString &Value) override { AcctName = Value; }
    void SetAcctTypeName(const QString &Value) override { AcctTypeName = Value; }
    void SetBalance(Currency Value) override { Balance = Value; }
    void SetCardNo(const QString &Value) override { CardNo = Value; }
    // Stores the normalised name (CurrencyName).
    void SetCurrName(const QString &Value) override;
    QString GetSubAcctSerial() const override { return SubAcctSerial; }
    void SetSubAcctSerial(const QString &Value) override { SubAcctSerial = Value; }
    Currency GetCanUse() const override { return CanUse; }
    void SetCanUse(Currency Value) override { CanUse = Value; }

    QString AcctName;
    QString AcctTypeName;
    Currency Balance;
    Currency CanUse;
    QString CardNo;
    // An account whose currency is never set counts as renminbi. Writing to this field directly
    // bypasses the normalising done by SetCurrName.
    QString CurrName = QStringLiteral("人民币");
    QString SubAcctSerial;
};

// Abstract as well, since FillResultTrans is left to the bank's class. Amounts are held in
// separate credit and debit fields, and setting one does not touch the other or the balance.
class TNetBankTransaction : public INetBankTransaction
{
public:
    virtual ~TNetBankTransaction() = default;
    QString GetAcctName() const override { return AcctName; }
    Currency GetBalance() const override { return Balance; }
    QString GetCurrName() const override { return CurrName; }
    Currency GetCredit() const override { return Credit; }
    Currency GetDebit() const override { return Debit; }
    TDateTime GetTransDate() const override { return TransDate; }
    QString GetMemo() const override { return Memo; }
    void SetAcctName(const QString &Value) override { AcctName = Value; }
    void SetBalance(Currency Value) override { Balance = Value; }
    // Stores the name exactly as given, unlike the account's setter, and there is no default
    // currency: the field is empty until set.
    void SetCurrName(const QString &Value) override { CurrName = Value; }
    void SetCredit(Currency Value) override { Credit = Value; }
    void SetDebit(Currency Value) override { Debit = Value; }
    void SetTransDate(TDateTime Value) override { TransDate = Value; }
    void SetMemo(const QString &Value) override { Memo = Value; }
    bool GetFlag() const override { return Flag; }
    void SetFlag(bool Value) override { Flag = Value; }

    QString AcctName;
    Currency Balance;
    Currency Credit;
    Currency Debit;
    TDateTime TransDate = 0;
    QString Memo;
    QString CurrName;
    bool Flag = false;
};

// An owning list of items made by the bank's item factory.
template <typename TItem, typename TInterface, typename TListInterface>
class TNetBankCollection : public TListInterface
{
public:
    using Factory = std::function<std::unique_ptr<TItem>()>;
    // Make is kept and called once for each Add; an empty function would throw
    // std::bad_function_call there, not here.
    explicit TNetBankCollection(Factory Make) : m_make(std::move(Make)) {}
    virtual ~TNetBankCollection() = default;

    // The list keeps ownership. The returned pointer stays valid while further items are added,
    // because growing the vector moves only the unique_ptrs and not the items; it ends with Clear
    // or with the list.
    TItem *Add()
    {
        m_items.push_back(m_make());
        return m_items.back().get();
    }
    // Throws std::out_of_range for a bad index. A negative one is caught too, as the cast turns it
    // into a huge unsigned value.
    TItem *Items(int I) const { return m_items.at(size_t(I)).get(); }
    int Count() const override { return int(m_items.size()); }
    TInterface *Item(int I) const override { return ItemIntf(I); }
    // The tolerant counterpart of Items: with two items, indexes 0 and 1 give an item, while -1
    // and 2 give null.
    TInterface *ItemIntf(int I) const { return I >= 0 && I < Count() ? m_items[size_t(I)].get() : nullptr; }
    void Clear() { m_items.clear(); }

private:
    Factory m_make;
    std::vector<std::unique_ptr<TItem>> m_items;
};

using TNetBankAccountList = TNetBankCollection<TNetBankAccount, INetBankAccount, INetBankAccountList>;
using TNetBankTransactionList = TNetBankCollection<TNetBankTransaction, INetBankTransaction, INetBankTransactionList>;
