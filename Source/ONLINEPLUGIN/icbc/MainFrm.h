#pragma once
// "中国工商银行网银": the ICBC driver's window. The user picks the data source (the bank's online
// banking in the embedded browser, or a statement file downloaded from it) and presses "开 始"; the
// window then runs the chain of work its operation asks for and writes the result document.
#include "ICBCAccountUnt.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QRect>
#include <QTimer>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TBalloonHintWindow;
class TBusySpinner;
class TExpandSignsOperator;
class TICBCQueryRunner;
class TICBCBalanceWalker;
class TICBCDepositInfoRunner;
class TWebBankPage;
class TBankBrowser;
class TPageDeadline;
class TResultXml;
class TSysInfoParse;

class TFrmMain : public QDialog
{
    Q_OBJECT
public:
    TFrmMain(QWidget *Parent, const TSysInfoParse *Parse, TResultXml *Result, quint8 Operation);
    ~TFrmMain() override;

    quint8 Operation = 0;
    int LogonState = 0;
    bool LogonAnswered = false;
    bool AccountPageClicked = false;
    bool ShowPageAlerts = false;
    QRect LogonRect;
    TICBCAccountGroupList Accounts;

    void SetStatus(const QString &Text);
    // "开 始".
    void btnGOClick();
    void StartLogon();
    // The chains' ends: the accounts of the client, or the statement of one account, into the result.
    void AccountInfoGetDone(bool FromFile = false);
    void HistoryGetDone(bool FromFile = false);

    QTabWidget *pcDataSource;
    QWidget *tsNet, *tsFile;
    QLabel *LabHttp, *lblStatus, *lblLoginNetBank, *lblHint, *lblCardTypeSupported;
    TBusySpinner *amFlag;
    QLineEdit *edtFileName;
    QToolButton *btnBrowse;
    QPushButton *btnGO, *btnCancel, *btnHelp;
    QFrame *pnlHolderBorder, *pnlHolder;
    TBankBrowser *WebBrowser = nullptr; // made on the first logon
    QTimer tmTimeout, tmGetAccountInfo, tmHint;
    TBalloonHintWindow *Hint;
    TExpandSignsOperator *ExpandSigns = nullptr;
    TICBCQueryRunner *Queries = nullptr;
    TICBCBalanceWalker *Walker = nullptr;
    TICBCDepositInfoRunner *Deposits = nullptr;
    // Every page the run asks the bank for, from the logon page to the last statement page: one not
    // read within the pacing's request deadline (or asked for too often) ends the run with
    // tmTimeoutTimer, which says where the run was.
    TPageDeadline *Deadline;

    // The browser's events and the steps after the logon.
    void PageComplete();
    void ResizeWnd();
    bool PageMessage(const QString &Text, bool Confirm);
    void AfterLogon(bool &Done);
    void AllExpanded();

protected:
    void changeEvent(QEvent *Event) override;

private:
    // The server did not give a page: the run ends with the server's word and, when known, where the
    // run was.
    void tmTimeoutTimer(const QString &Where = QString());
    void tmHintTimer();
    void edtFileNameButtonClick();
    void makeBrowser();
    // The logon page could not be loaded: retry or end.
    void siteUnreachable();
    // A window of the run is up (the period, the mapping, a question): the user is at work, not the bank.
    bool userAtWork() const;
    // Runs a handler; an exception it raises is logged and goes no further.
    void guarded(const char *Where, const std::function<void()> &Handler);
    void failBox(const QString &Text);

    std::unique_ptr<TWebBankPage> m_bankPage;
    bool m_certificateRefused = false;
    bool m_loadingLogon = false;
    bool m_askingUnreachable = false;
    static constexpr int MaxAlertRelogons = 3;
    int m_alertRelogons = 0;
    QTimer m_cardPoll;
    // Polls in a row that found the logon page loaded and its table not shown.
    int m_logonIdlePolls = 0;
    const TSysInfoParse *m_parse;
    TResultXml *m_result;
};
