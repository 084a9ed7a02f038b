#pragma once
// How the ICBC driver works the bank's pages: what it needs of the browser beyond the document (a
// frame's address, running the page's own scripts), the page helpers (menu cells, inner links, the
// injected account selection), the expansion of the overview's collapsed rows, and the timed steps of
// the one-account balance and statement queries. Every walk ticks at the framework's page interval
// (plugpace::Pacing().PageInterval), read when the walk starts.
#include "HtmlDom.h"
#include "JetDate.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>

class TICBCAccount;
class TICBCAccountGroupList;
class TPageDeadline;

class IBankPage
{
public:
    virtual ~IBankPage() = default;
    virtual IHtmlDom &Dom() = 0;
    virtual bool Busy() = 0;
    // The address of the top document.
    virtual QString Location() = 0;
    // Loads Url into the frame Frame ("" for the top document).
    virtual bool NavigateFrame(const QString &Frame, const QString &Url) = 0;
    // Runs Script in the page's own script world of the frame's window.
    virtual void RunScript(const QString &Frame, const QString &Script) = 0;
    // Calls the page's function Name of the frame's window; false when there is none.
    virtual bool CallFunction(const QString &Frame, const QString &Name, const QVariantList &Args, QVariant &Result) = 0;
};

namespace icbc {

// The first menu cell whose text is Text: the innermost element of class "vItem" holding it is clicked.
bool ClickMenuItem(IHtmlDom &Dom, THtmlNode Doc, const QString &Text);
// The first link inside the element Id.
bool ClickInnerLink(IHtmlDom &Dom, THtmlNode Doc, const QString &Id);
// Selects the account of Card and sub-account Code in the page's two account lists by a function the
// driver adds to the page; true when the lists show it.
bool SelectAccountByScript(IBankPage &Page, const QString &Frame, const QString &Code, const QString &Card);
// SelectAccountByScript, then SelectCurrency (when given; false: the page does not offer it); when the
// currency's choice moved the account lists, the account and the currency are chosen once more.
bool SelectAccountAndCurrency(IBankPage &Page, const QString &Frame, const QString &Code, const QString &Card,
                              const std::function<bool()> &SelectCurrency);
// The bank's time-out page is shown.
bool IsTimeoutPage(IBankPage &Page);

} // namespace icbc

// Opens every collapsed row of the account overview, one click per tick, then fires OnAllExpanded.
class TExpandSignsOperator : public QObject
{
    Q_OBJECT
public:
    struct TExpandStateRec
    {
        QString Id;
        quint8 State = 0; // 0 still to expand, 2 expanded
        qint64 Tick = 0;
    };

    explicit TExpandSignsOperator(IBankPage *Page, QObject *Parent = nullptr);
    void Start();
    void TimerTick();
    void Pass();
    void ReadRows(const QList<THtmlNode> &Elements);
    int IndexOfRow(const QString &Id) const;
    bool AllRowsExpanded() const;

    QList<TExpandStateRec> Rows;
    bool Listed = false;
    bool Finished = false;
    QTimer Timer;
    std::function<void()> OnAllExpanded;
    std::function<void(const QString &)> OnStatus;
    // A clicked row whose page has not changed is clicked again only after this time.
    int ReclickWait = 30000;
    // Each page the walks ask the bank for (none: no bound).
    TPageDeadline *Deadline = nullptr;

private:
    IBankPage *m_page;
};

// The balances of every account of the overview: each account's balance page, each of its currencies.
class TICBCBalanceWalker : public QObject
{
    Q_OBJECT
public:
    TICBCBalanceWalker(TICBCAccountGroupList *List, IBankPage *Page, QObject *Parent = nullptr);
    void StartBalanceWalk();
    void NextAccount();
    void CheckCurrentAccount();
    // One look at the account's balance page; true when the account's balances are all read.
    bool CheckDocument(TICBCAccount *Account, THtmlNode Doc);

    QTimer BalanceWalkTimer;
    int FCurrentGroupIndex = -1, FCurrentAccountIndex = -1;
    bool AccountsWalked = false;
    // How long a submitted query may go unanswered before it is asked again.
    int RequeryWait = 40000;
    TPageDeadline *Deadline = nullptr;
    std::function<void()> OnAccountsWalked;
    std::function<void(const QString &)> OnStatus;

private:
    TICBCAccount *current() const;
    TICBCAccountGroupList *m_list;
    IBankPage *m_page;
};

// The fixed-deposit details of every fixed-deposit balance record, one account information query each.
class TICBCDepositInfoRunner : public QObject
{
    Q_OBJECT
public:
    TICBCDepositInfoRunner(TICBCAccountGroupList *List, IBankPage *Page, QObject *Parent = nullptr);
    bool StartAccountInfo();
    void AccountInfoTick();

    QTimer AccountInfoTimer;
    QStringList InfoQueue;
    bool QuerySubmitted = false;
    bool AccountInfoDone = false;
    TPageDeadline *Deadline = nullptr;
    std::function<void()> OnAccountInfoDone;
    std::function<void(const QString &)> OnStatus;

private:
    TICBCAccountGroupList *m_list;
    IBankPage *m_page;
};

// The one-account balance query and the statement queries (history, then today's) of the group list.
class TICBCQueryRunner : public QObject
{
    Q_OBJECT
public:
    TICBCQueryRunner(TICBCAccountGroupList *List, IBankPage *Page, QObject *Parent = nullptr);

    bool StartBalanceQuery();
    void BalanceQueryTick();
    void StartHistory();
    void HistoryTick();
    bool IsQueryPageReady(THtmlNode Doc);
    void FillHistoryQuery(THtmlNode Doc, const QString &Currency);
    // Ends the statement with the rows read, said to be cut (Why); the run writes what it read.
    void CutStatement(const QString &Why);
    // The statement is being read: its query was started and it has not ended.
    bool ReadingStatement() const { return HistoryQueryStarted && !HistoryDone; }

    QTimer BalanceQueryTimer, HistoryTimer;
    bool QuerySubmitted = false;
    bool HistoryQueryStarted = false, HistoryPartDone = false, TodayQueryStarted = false;
    bool BalanceDone = false, HistoryDone = false;
    // The day counted as today (tests fix it).
    std::function<TDateTime()> Today;
    TPageDeadline *Deadline = nullptr;

    std::function<void()> OnBalanceDone, OnHistoryDone;
    std::function<void(const QString &)> OnStatus;
    // The account cannot be selected on the balance page (the run ends).
    std::function<void()> OnAccountNotFound;
    // The balance page does not offer the account's currency (the run ends, nothing of it is written).
    std::function<void(const QString &Currency)> OnNoBalance;
    // The bank's error layout: true to try again.
    std::function<bool(const QString &Text)> AskRetry;
    std::function<void()> OnCancel;

private:
    void status(const QString &Text);
    // The page of Step of the account is asked for; false when it has been asked for too often.
    bool ask(const QString &Step);
    // The step of a page of the query's result.
    QString resultStep(int Page) const;
    void historyDone();
    void noBalance();
    TICBCAccountGroupList *m_list;
    IBankPage *m_page;
};
