#pragma once
// "中国建设银行网银": the bank form of one plug-in call. "开 始" logs the user in, lists the accounts,
// lets the user map them to book accounts, downloads balances and transactions of the accounts the
// request covers, and leaves the result document; "退 出" stops the work at the next step.
#include "CCBParserUnt.h"
#include "JetDate.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>

#include <memory>

class QLabel;
class QPushButton;
class TBalloonHintWindow;
class TBankSession;
class TGetData;
class TResultXml;
class TSysInfoParse;
struct TOnlineCall;

struct RDownAcctInfo
{
    QString Name;
    QString AcctNo;
    TDateTime LastDown = 0;
    QString ClientNo;
};

class TWebMainFm : public QDialog
{
    Q_OBJECT
public:
    TWebMainFm(QWidget *Parent, const TSysInfoParse *Parse, TResultXml *Result, int Operation, const QString &ClientNo);
    ~TWebMainFm() override;

    QLabel *lbInfo, *lblCardTypeSupported, *Label1, *Label2, *Label3, *Label4, *Label5, *amFlag;
    QPushButton *btnGO, *btnCancel, *btnHelp;
    QTimer tmStart;

    // The download list: the book's online accounts of this user that the request covers.
    void BuildDownloadList(const QString &AcctNo, const QString &AcctName);
    void ClearDownloadList() { m_download.clear(); }
    const QList<RDownAcctInfo> &DownloadList() const { return m_download; }

    bool Login();
    void Run();
    bool MapAccounts();
    void DownloadHistory();
    void BuildResult();
    // What the user is told after the run: balances not given, rows left out, statements not whole,
    // a session the bank ended. Empty when everything came.
    QString RunReport() const;

    void btnGOClick();
    void btnCancelClick();
    TUserInfo &User() { return m_user; }
    bool Working() const { return m_working; }

    // Splits a comma list with optional double quotes around items.
    static QStringList CommaList(const QString &Text);

signals:
    void ProgressText(const QString &Text);

protected:
    void reject() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void showProgress(const QString &Text);
    bool ask(const QString &Text);

    const TSysInfoParse *m_parse;
    TResultXml *m_result;
    QString m_loginAcctNo;
    QList<RDownAcctInfo> m_download;
    TUserInfo m_user;
    std::unique_ptr<TBankSession> m_session;
    std::unique_ptr<TGetData> m_bank;
    TBalloonHintWindow *m_balloon;
    bool m_working = false;
};
