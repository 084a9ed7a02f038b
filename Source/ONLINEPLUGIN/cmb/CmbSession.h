#pragma once
// What the online window does on the bank's pages after the login, over one document interface: the
// account pages (debit cards page by page, a credit card's limits and balances), the history query,
// the statement list and the billed and unbilled statements, and writing what was read into the
// result. Scripts for the page go through RunScript (the page's own window of the given document).
#include "CMBAccountUnt.h"
#include "HtmlDom.h"

#include <QString>
#include <QStringList>

#include <functional>

class TResultXml;
class TSysInfoParse;

namespace cmb {

// The frame every page of interest lives in.
inline const QString WorkFrame = QStringLiteral("mainWorkArea");

// The scripts of the bank's pages. Month is reduced to its digits (at most six), System to "USD" or
// "RMB": no page text reaches a script unchecked.
QString HistoryQueryScript();
QString StatementSurveyScript();
QString BilledStatementScript(const QString &System, const QString &Month);
QString UnbilledStatementScript(const QString &System);
// "USD" for the dollar, else "RMB".
QString SystemCode(const QString &CurrencyName);
// The "CallFunc(...);" part of a menu entry's click handler; empty when it has none.
QString MenuCallScript(const QString &Handler);

} // namespace cmb

class TCmbSession
{
public:
    using ScriptRunner = std::function<void(THtmlNode Doc, const QString &Script)>;

    TCmbSession(IHtmlDom &Dom, ScriptRunner Run) : m_dom(Dom), m_run(std::move(Run)) {}

    // Login and request.
    QString LoginTypeCode = QStringLiteral("A");
    QString AcctNo;
    QString AcctName;
    QString CardNumber; // the login holder's card number (credit-card login)
    const TSysInfoParse *SysInfo = nullptr;
    TResultXml *Result = nullptr;
    bool AccountQueryStarted = false;
    TDateTime PeriodBegin = 0;
    TDateTime PeriodEnd = 0;
    // The days a card's statement can hold: one billing cycle, never longer than a month, so every row
    // of it lies within a month of each row read (0: no card statement was read).
    TDateTime CycleBegin = 0;
    TDateTime CycleEnd = 0;
    TCMBAccountList Accounts;
    // The cards of a login's card list read so far; the walk ends after MaxCards of them (CardsCut).
    static constexpr int MaxCards = 100;
    int CardsRead = 0;
    bool CardsCut = false;
    // What the user is told when the card list was longer than the walk goes.
    static QString CardsCutText();
    // The card of the debit page read last: the same card again is the old page, not the next one.
    QString LastParsedCard;
    bool HasParsedCard = false;

    THtmlNode WorkFrameDoc();
    // The account management entry of the site's menu, run in the top document; false when missing.
    bool OpenAccountPage();
    bool IsAccountPageReady();
    // Reads the account page in the work frame; raises EPluginException when the frame or a table is missing.
    void ParseAccountPage();
    bool IsLastAccountPage();
    void NextAccountPage();

    // The requested account among Cards and SubAccounts of the history page: selects it. False when
    // the page reloads (another card selected) or when the account is not listed (NotListed set).
    bool SelectCardAndSubAccount(bool &NotListed);
    bool IsHistoryQueryReady();
    // Fills the period and presses the query button.
    void SubmitHistoryQuery();
    bool IsHistoryPageReady();
    void ParseHistoryPage();

    // The statement months of the list table; empty when the list is not shown.
    bool StatementListShown();
    QStringList StatementMonths();
    // Opens the statement of Month (empty: the period not yet billed).
    void OpenStatement(const QString &Month);
    // Reads the shown statement; false when neither table is there yet.
    bool ParseStatementPage();
    void ParseBilledStatement(THtmlNode Summary, THtmlNode Details);
    void ParseUnbilledStatement(THtmlNode Table);

    // Writes the requested account, its period and its transactions; false when the account is not
    // among those read.
    bool TransactionsDone();
    // The statement's page did not come (Why): the statement is cut before any row of it. Without
    // BalanceKnown (a card's period not yet billed, whose balance needs its rows) the account's balance
    // is not the bank's of today.
    void StatementNotRead(const QString &Why, bool BalanceKnown);
    // The dollar rate for card limits (the book's, 1 when none).
    double Rate() const;
    // Whether the requested account was read.
    bool HasRequestedAccount() const;

    IHtmlDom &Dom() { return m_dom; }

private:
    void runIn(THtmlNode Doc, const QString &Script);
    void setPeriodFromTransactions();
    IHtmlDom &m_dom;
    ScriptRunner m_run;
    // The unbilled rows left some out: the card's balance of today is not known.
    bool m_balanceUnknown = false;
    // The card statement's month asked for (empty: the period not yet billed).
    QString m_month;
};

// The page walkers' failure ("找不到帧", "找不到表格") with its code.
class EPluginException : public std::runtime_error
{
public:
    EPluginException(const QString &Text, int Code);
    int Code;
};
// Writes the failure to the error log and raises EPluginException.
[[noreturn]] void RaisePluginError(const QString &Text, int Code);
