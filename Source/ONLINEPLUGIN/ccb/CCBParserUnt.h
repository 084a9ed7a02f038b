#pragma once
// What the plug-in learns from the bank in one call: the online user (TUserInfo), one bank entry per
// login (TBankInfo), its accounts with their sub-accounts (TAcctInfo) and their transactions
// (TTransInfo). The user drives the order of the requests and decides which accounts take part.
#include "CcbRowCheck.h"
#include "Currency.h"
#include "JetDate.h"
#include "NetBankAccount.h"
#include "ResultXmlUnt.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ICCBGetData;
class TSysInfoParse;
class TUserInfo;
class TAcctInfo;

// The bank's account type codes: short name and the book's account kind.
QString AcctTypeShortName(const QString &Code);
int BookKindOfType(const QString &Code);
QString TypeCodeOfSaveType(const QString &SaveType);

class TTransInfo
{
public:
    TDateTime Date = 0;
    QString Place;
    int Direction = 1; // 1 money in, 0 money out
    Currency Amount;
    Currency BalanceAfter;
    // The bank's running balance after the row could be read (an unreadable one is never taken for 0).
    bool BalanceRead = true;
    QString Memo;
    QString Category;
    quint8 Kind = 0; // 0 account opened or closed, 1 income, 2 expense
    TAcctInfo *Owner = nullptr;

    static quint8 TransKind(const QString &Text, int Direction);
    Currency BalanceBefore() const;
};

class TAcctInfo : public INetBankAccount
{
public:
    explicit TAcctInfo(TUserInfo *Owner);
    virtual ~TAcctInfo() = default;

    QString BranchCode;
    QString BranchName;
    QString AcctNo;
    QString TypeCode;
    QString CurrCode;
    QString CurrName;
    QString CashFlag = QStringLiteral("0");
    double Rate = 1;
    TDateTime OpenDate = 0;
    double Balance = 0;
    double Usable = 0;
    // The bank's balance of the account was read (an unreadable one is never taken for 0).
    bool BalanceRead = false;
    QString Sign;
    QString LinkedAcct;
    bool IsSubAccount = false;
    std::vector<std::unique_ptr<TAcctInfo>> SubAccounts;
    std::vector<std::unique_ptr<TTransInfo>> Trans;
    TUserInfo *Owner;
    // The statement of the download: asked for, and come in whole (every page, no row left out).
    bool StatementWanted = false;
    bool StatementWhole = false;
    // Why the walk through the statement stopped early; empty when it did not.
    QString StatementCut;
    // The period the statement was asked for.
    TDateTime StatementBegin = 0, StatementEnd = 0;
    // Rows of the statement that were not taken, each with the number of taken rows before it.
    std::vector<std::pair<int, TLeftOutRow>> LeftOut;

    // The statement was asked for and did not come in whole.
    bool StatementIncomplete() const { return StatementWanted && (!StatementWhole || !LeftOut.empty()); }
    void LeaveOut(const TLeftOutRow &Row) { LeftOut.emplace_back(int(Trans.size()), Row); }
    // The name the user knows the account by.
    QString ShownName() const { return LinkedAcct.isEmpty() ? AcctNo : LinkedAcct; }

    bool UpdateAccount(bool Recurse);
    bool UpdateBalance();
    bool NeedGetBala() const;
    bool NeedGetTrans() const;
    // The account number as the bank is asked for it: up to the first "_" (and "-" when Dash).
    QString BankNumber(bool Dash = false) const;
    TTransInfo *AddTrans();

    // INetBankAccount
    QString GetAcctName() const override { return LinkedAcct; }
    QString GetAcctTypeName() const override { return AcctTypeShortName(TypeCode); }
    Currency GetBalance() const override { return Currency::fromDouble(Balance); }
    QString GetCardNo() const override { return BranchCode + BranchName; }
    QString GetCurrName() const override { return CurrName; }
    void SetAcctName(const QString &Value) override { LinkedAcct = Value; }
    void SetAcctTypeName(const QString &Value) override { TypeCode = Value; }
    void SetBalance(Currency Value) override { Balance = Value.toDouble(); }
    void SetCardNo(const QString &) override {}
    void SetCurrName(const QString &Value) override { CurrName = Value; }
    QString GetAcctNo() const override { return AcctNo; }
    QString GetSubAcctSerial() const override { return CurrCode; }
    void SetSubAcctSerial(const QString &Value) override { CurrCode = Value; }
    Currency GetCanUse() const override { return Currency::fromDouble(Usable); }
    void SetCanUse(Currency Value) override { Usable = Value.toDouble(); }
    const TSysAccountInfo *FindSysAccount(const TSysInfoParse *Parse, int InstID) const override;
    bool FillResultAcct(TResultAcctInfo &Record) const override;
    int GetAcctKind() const override { return BookKindOfType(TypeCode); }
};

class TBankInfo
{
public:
    explicit TBankInfo(TUserInfo *Owner) : Owner(Owner) {}
    TUserInfo *Owner;
    std::vector<std::unique_ptr<TAcctInfo>> Accounts;

    TAcctInfo *AddAccount();
    bool RefreshBank(bool Recurse);
    bool FetchCards(bool Recurse);
};

// All accounts of all bank entries but those of type "91", depth first.
class TBankList : public INetBankAccountList
{
public:
    std::vector<std::unique_ptr<TBankInfo>> Items;
    int Count() const override;
    INetBankAccount *Item(int I) const override;
    std::vector<TAcctInfo *> Flat() const;
};

// The accounts a download covers: the book's online accounts of the request (ClientNo, AcctNo) and
// the login's own account text.
struct TDownloadScope
{
    bool HasForm = false;
    QList<QPair<QString, QString>> Entries;
    QString LoginAcctNo;
};

class TUserInfo
{
public:
    TUserInfo() = default;
    TUserInfo(const TUserInfo &) = delete;
    TUserInfo &operator=(const TUserInfo &) = delete;

    QString UserNo;
    QString Password;
    QString SessionKey;
    const TSysInfoParse *Parse = nullptr;
    TBankList Banks;
    TCategoryList Categories;
    bool Cancelled = false;
    // The bank ended the login's session: no further request can succeed.
    bool SessionEnded = false;
    // What the bank said, as text, at most MaxSessionMessage characters of it.
    QString SessionMessage;
    static constexpr int MaxSessionMessage = 200;
    int Operation = 0;
    ICCBGetData *Bank = nullptr;
    TDownloadScope Scope;
    // Waits the given time (the pauses of the plug-ins' pacing); false when the user cancelled
    // meanwhile. None: no wait.
    std::function<bool(int Ms)> Wait;
    // Shows a progress text on the form.
    std::function<void(const QString &Text)> OnProgress;

    bool Logon(const QString &UserNo, const QString &Password, const QString &VerifyCode);
    bool FetchAccounts();
    TBankInfo *AddBank();
    void Progress(const QString &Text) const;
    bool Pause(int Ms) const;
    // The run's requests ended at a page the bank did not give: one of the account walk it left
    // unanswered past the request deadline, or refused. Where (the account and the step) and the bank's words,
    // said after the run.
    QString EndedAt, EndedWhy;
    bool Ended() const { return !EndedAt.isEmpty(); }
    void NoteEnd(const QString &Where, const QString &Why);
    // Where the run is asking the bank now (the account and the step).
    QString Asking;
    // The statements are being downloaded: a page the bank does not give cuts its statement only.
    bool InHistory = false;
    // The user cancelled, the bank ended the session or the run's requests ended: every loop stops.
    bool Stopped() const { return Cancelled || SessionEnded || Ended(); }
    // Notes the bank's message when it says that the session ended; true then.
    bool NoteSessionEnd(const QString &Message);
    // The book account linked to an online account of this user, online or not.
    QString LinkedAcctName(const QString &AcctNo) const;
};
