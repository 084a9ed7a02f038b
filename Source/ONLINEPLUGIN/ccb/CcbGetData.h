#pragma once
// TGetData: the conversation with the bank's online-banking server. The XML endpoint "/app/ccbMain"
// answers requests with a ROOT document; the page platform "/app/B2CMainPlatV5" gives the login page
// with its verify image and the credit-card pages. Credentials travel only in POST bodies; every value
// of a query is percent-encoded in full (as GBK bytes).
#include "BankSession.h"
#include "CcbGetDataIntf.h"
#include "CcbReply.h"
#include "StatementCheck.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class TGetData : public ICCBGetData
{
public:
    explicit TGetData(TBankSession *Session);

    static const QString XmlPath;
    static const QString PagePath;
    static constexpr int MaxPages = stmtcheck::MaxStatementPages;

    // A query "?k=v&..." with every value percent-encoded as GBK.
    static QString Query(const QList<QPair<QString, QString>> &Pairs);
    static QByteArray FormBody(const QList<QPair<QString, QString>> &Pairs);
    static QString AcctListQuery(const QString &SessionKey, const QString &UserNo);
    static QString BalanceQuery(const TAcctInfo &Acct, const QString &SessionKey, const QString &UserNo);
    static QString HistoryQuery(const TAcctInfo &Acct, const QString &SessionKey, const QString &UserNo, TDateTime Start,
                                TDateTime End, int Page, const QString &Continuation);
    static QString RefreshQuery(const TAcctInfo &Acct, const QString &SessionKey, const QString &UserNo);
    static QString CardStatementQuery(const TAcctInfo &Acct, const QString &SessionKey, const QString &UserNo, int Index);
    static QString CurTypeOf(const QString &CurrName);

    // Raises the bank's error of the current reply; false when it reports none.
    bool CheckReplyError() const;
    const TCcbReply &Reply() const { return m_reply; }

    bool Logon(const QString &UserNo, const QString &Password, const QString &VerifyCode, TUserInfo *User) override;
    bool QuerySubAccounts(TAcctInfo *Acct, TUserInfo *User) override;
    bool QueryBalance(TAcctInfo *Acct, TUserInfo *User) override;
    bool QueryHistory(TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End) override;
    bool QueryCardBalance(TAcctInfo *Acct, TUserInfo *User) override;
    bool QueryCardHistory(TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End) override;
    bool QueryCardList(TBankInfo *Bank, TUserInfo *User) override;
    bool QueryAcctList(TBankInfo *Bank, TUserInfo *User) override;
    bool FetchVerifyImage(const QString &FileName) override;

    void RefreshAccount(TAcctInfo *Acct, TUserInfo *User);
    // The user of the call: told the progress of the steps that have no user argument.
    TUserInfo *User = nullptr;
    // Shows a message of the card statements; tests replace it.
    std::function<void(const QString &Text)> OnNotice;
    // Answers the login hint question; empty for a cancel. By default the question form.
    std::function<QString(const QString &Question)> AskHint;
    // Why the last request did not complete (empty when it did): said by the login's questions.
    QString LastFailure;

private:
    // The run asks the bank for the page of Step (of the account Acct): said when the page does not come.
    void asking(TUserInfo *User, const TAcctInfo *Acct, const QString &Step);
    // A request that did not complete: one the server left unanswered past the deadline ends the run's
    // requests in the account walk, cuts the statement of the history walk, and before the logon is
    // said by the login's question.
    void failed();
    bool loadReply(const QString &Query, const QByteArray *Form = nullptr);
    bool loadPage(const QString &Query, QString &Text);
    bool historyPage(TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End, int Page, QString &Continuation,
                     int &PageCount, QString &LastRows);

    TBankSession *m_session;
    TCcbReply m_reply;
    // The card balance pages of this run by their query.
    QHash<QString, QString> m_cardBalancePages;
};
