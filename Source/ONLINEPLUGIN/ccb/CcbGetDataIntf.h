#pragma once
// ICCBGetData: the nine bank operations the online user calls; TGetData talks to the bank, a fake
// stands in for it in tests. A request the bank refuses raises ECcbError with the message to show.
#include "JetDate.h"

#include <QString>

#include <stdexcept>

class TAcctInfo;
class TBankInfo;
class TUserInfo;

class ECcbError : public std::runtime_error
{
public:
    explicit ECcbError(const QString &Message) : std::runtime_error(Message.toStdString()), m_message(Message) {}
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

class ICCBGetData
{
public:
    virtual bool Logon(const QString &UserNo, const QString &Password, const QString &VerifyCode, TUserInfo *User) = 0;
    virtual bool QuerySubAccounts(TAcctInfo *Acct, TUserInfo *User) = 0;
    virtual bool QueryBalance(TAcctInfo *Acct, TUserInfo *User) = 0;
    virtual bool QueryHistory(TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End) = 0;
    virtual bool QueryCardBalance(TAcctInfo *Acct, TUserInfo *User) = 0;
    virtual bool QueryCardHistory(TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End) = 0;
    virtual bool QueryCardList(TBankInfo *Bank, TUserInfo *User) = 0;
    virtual bool QueryAcctList(TBankInfo *Bank, TUserInfo *User) = 0;
    virtual bool FetchVerifyImage(const QString &FileName) = 0;

protected:
    ~ICCBGetData() = default;
};
