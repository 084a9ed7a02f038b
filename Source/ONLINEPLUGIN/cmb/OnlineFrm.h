#pragma once
// "中国招商银行网银": the one window of a China Merchants Bank call. On "网银直联" the user logs in
// on the bank's own login page shown cropped inside the window, then the window walks the account
// pages and, for one account, its history or statements; on "文件导入" it reads a statement file.
#include "CmbSession.h"
#include "PluginFrame.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TBalloonHintWindow;
class TBankBrowser;
class TFlagAnimation;
class TFrmLogin;
class TMultiPageParseHelper;
class TPageDeadline;

namespace cmb {

// The route of an exception a step of the window raised and nobody caught: "application exception: %s"
// in the error log; the window goes on (the step is tried again where it repeats).
void ApplicationException(const QString &Message);

} // namespace cmb

class TFrmOnline : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmOnline(TOnlineCall &Call);
    ~TFrmOnline() override;

    void GotoStage(quint8 Stage);
    void ShowStatus(const QString &Text);
    void ShowFileStatus(const QString &Text);
    // The server did not give a page: the bank's word, with where the run was when known; the window ends.
    void ReportServerTimeout(const QString &Where = QString());
    void ExportAccounts();
    // The file tab's start: false when the file was refused (the window stays open).
    bool ImportFile();
    // One try of stage 1; true when the login page is ready.
    bool PollLoginPage();
    // Answers a box of the bank's page: true for OK.
    bool PageMessage(const QString &Text, bool Confirm);
    // A navigation of the browser to Url (any frame).
    void Navigated(const QString &Url);
    // Restarts the login after the current event (the window's restart message).
    void PostRestart();
    QString CurrentLoginTypeCode() const;

    quint8 Stage = 0;
    quint8 OperationCode = 0;
    QString ClientNo, AcctNo, AcctName;
    QString LoginTypeCode;
    QString StatementMonth;
    std::function<void()> OnSystemBusy;

    QTabWidget *pcDataSource;
    QWidget *tsNet, *tsFile;
    QLabel *lblInfo, *lblInfo2, *lblLoginInfo, *lblCardTypeSupported;
    QLabel *lblHolderPage; // the plug-in's own page in the login holder
    QPushButton *btnGO, *btnCancel, *btnHelp, *btnBrowseFile, *RzBitBtn1;
    QLineEdit *edtFileName;
    QWidget *pnlHolderBorder, *pnlHolder;
    QTabWidget *pcLoginTypes;
    TFlagAnimation *amFlag;
    TBankBrowser *WebBrowser = nullptr;
    TFrmLogin *LoginHolder;
    TBalloonHintWindow *HintWindow;
    TMultiPageParseHelper *AccountPages;
    TMultiPageParseHelper *HistoryPages;
    // Every page the run asks the bank for, from the login page to the statement: one not read within
    // the pacing's request deadline (or asked for too often) ends the run with the server's time-out.
    TPageDeadline *Deadline;
    TCmbSession &Session() { return *m_session; }

private:
    void start();
    void ensureBrowser();
    void browseFile();
    void runScript(THtmlNode Doc, const QString &Script);
    void loginTypeChanged();
    void submitLogin();
    // Remembers the number in the login page's number field.
    void readTypedNumber();
    void takeLoginNumber();
    void accountPagesDone();
    bool pollHistoryQuery();
    void reportAccountNotFound();
    void siteUnreachable();
    // The account the request is about, as the user knows it.
    QString accountShown() const;
    // The bank's page answered the login (refused it): no bound for it until the login starts again.
    void loginAnswered();
    bool pollStatementList();
    void transactionsDone();
    void finish(int Result);
    // Runs a handler of the window; an exception it raises takes the application's exception route.
    void guarded(const std::function<void()> &Step);

    TOnlineCall &m_call;
    std::unique_ptr<TCmbSession> m_session;
    QTimer *m_hintTimer;
    QTimer *m_numberPoll;
    QString m_typedNumber;
    bool m_restartPending = false;
    bool m_loginAnswered = false;
    // The history page's lists did not hold the requested account at the last look.
    bool m_accountNotListed = false;
    // The requested account was read from the account pages and its statement is being fetched.
    bool m_readingStatement = false;
    // The card's period not yet billed was asked for: its balance is the last statement's and that
    // period's rows.
    bool m_unbilledAsked = false;
    static constexpr int MaxLoginRestarts = 3;
    int m_loginRestarts = 0;
    QString m_loginUrl;
};
