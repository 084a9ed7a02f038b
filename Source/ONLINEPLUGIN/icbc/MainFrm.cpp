#include "MainFrm.h"

#include "BalloonHint.h"
#include "BankBrowser.h"
#include "BusySpinner.h"
#include "BrowserHelpers.h"
#include "ICBCPageWork.h"
#include "SelDataRangeDlg.h"
#include "WebBankPage.h"
#include "CardTypeSupportedDlg.h"
#include "FerrowSettings.h"
#include "Gbk.h"
#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "NewAcctDlgUnt.h"
#include "PageDeadline.h"
#include "Pacing.h"
#include "PlugTypePublicUnt.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "StatementWriter.h"
#include "SysInfoUnt.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QUrl>

#include <exception>

namespace {

const QString FileCaption = QStringLiteral("工行网银联网操作");
// The boxes of the bank's online run.
const QString OnlineCaption = QStringLiteral("工行联网操作");
// The caption of the error boxes and questions that name no caption of their own.
const QString ProductTitle = QStringLiteral("Tovrin Larkspend Brellan版");
// The pages of the logon's answer and of the account overview the bank leads to.
const QString LogonStep = QStringLiteral("登录");
const QString OverviewStep = QStringLiteral("账户总览");

QLabel *label(QWidget *Parent, const QString &Text, const QString &Style = QString())
{
    auto *l = new QLabel(Text, Parent);
    l->setWordWrap(true);
    if (!Style.isEmpty())
        l->setStyleSheet(Style);
    return l;
}

// A line of text whose middle part is a link.
QLabel *link(QWidget *Parent, const char *Name, const QString &Before, const QString &Text, const QString &After)
{
    auto *l = new QLabel(Before.toHtmlEscaped() + QStringLiteral("<a href=\"#\">%1</a>").arg(Text.toHtmlEscaped())
                             + After.toHtmlEscaped(),
                         Parent);
    l->setWordWrap(true);
    l->setObjectName(QString::fromLatin1(Name));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

} // namespace

TFrmMain::TFrmMain(QWidget *Parent, const TSysInfoParse *Parse, TResultXml *Result, quint8 AOperation)
    : QDialog(Parent), Operation(AOperation), m_parse(Parse), m_result(Result)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("中国工商银行网银"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(523, 333);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 6);
    root->setSpacing(4);
    auto *header = label(this, QStringLiteral("中国工商银行 个人网上银行"),
                         QStringLiteral("background:#b5121b;color:white;font-weight:bold;padding:6px 10px;"));
    header->setObjectName(QStringLiteral("imgHeader"));
    root->addWidget(header);

    pcDataSource = new QTabWidget(this);
    pcDataSource->setObjectName(QStringLiteral("pcDataSource"));
    tsNet = new QWidget;
    tsNet->setObjectName(QStringLiteral("tsNet"));
    tsFile = new QWidget;
    tsFile->setObjectName(QStringLiteral("tsFile"));
    pcDataSource->addTab(tsNet, QStringLiteral("网银直联"));
    pcDataSource->addTab(tsFile, QStringLiteral("文件导入"));
    pcDataSource->setCurrentIndex(0);

    {
        auto *v = new QVBoxLayout(tsNet);
        v->setSpacing(2);
        v->addWidget(label(tsNet, QStringLiteral("重要提示："), QStringLiteral("font-weight:bold;")));
        LabHttp = link(tsNet, "LabHttp", QStringLiteral("如果您是第一次在本计算机上使用网上银行，请按照"),
                       QStringLiteral("系统设置指南"), QStringLiteral("进行必要的设置。"));
        v->addWidget(LabHttp);
        v->addWidget(label(tsNet, QStringLiteral("如果系统长时间没有响应，请关闭此对话框重试。")));
        auto *status = new QHBoxLayout;
        amFlag = new TBusySpinner(tsNet);
        amFlag->setObjectName(QStringLiteral("amFlag"));
        amFlag->setFixedSize(18, 18);
        status->addWidget(amFlag);
        lblStatus = new QLabel(tsNet);
        lblStatus->setObjectName(QStringLiteral("lblStatus"));
        lblStatus->setTextFormat(Qt::PlainText); // statuses may quote the bank's pages
        status->addWidget(lblStatus, 1);
        v->addLayout(status);
        v->addStretch();
    }
    {
        auto *v = new QVBoxLayout(tsFile);
        v->setSpacing(2);
        lblLoginNetBank = link(tsFile, "lblLoginNetBank", QStringLiteral("如果您还未下载工行网银的数据文件，请登录"),
                               QStringLiteral("工行个人网银"), QString());
        v->addWidget(lblLoginNetBank);
        v->addWidget(label(tsFile, QStringLiteral("在<span style=\"color:blue\">“账务查询”</span>菜单中选择"
                                                  "<span style=\"color:blue\">“账户历史明细查询”</span>，"
                                                  "选择子账户和查询时间段后，点击网银页面上的下载按钮保存数据文件。")));
        lblHint = label(tsFile, QStringLiteral("请选择从中国工商银行网银下载的交易记录文件："));
        lblHint->setObjectName(QStringLiteral("lblHint"));
        v->addWidget(lblHint);
        auto *fileRow = new QHBoxLayout;
        edtFileName = new QLineEdit(tsFile);
        edtFileName->setObjectName(QStringLiteral("edtFileName"));
        edtFileName->setMaxLength(1024);
        btnBrowse = new QToolButton(tsFile);
        btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
        btnBrowse->setText(QStringLiteral("..."));
        fileRow->addWidget(edtFileName, 1);
        fileRow->addWidget(btnBrowse);
        v->addLayout(fileRow);
        v->addStretch();
    }
    root->addWidget(pcDataSource, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    auto *notes = new QVBoxLayout;
    notes->setSpacing(0);
    notes->addWidget(label(this, QStringLiteral("<span style=\"color:red\">Tovrin提示：</span>"
                                                "* 请尽量不要在网吧等公共场所使用网银功能。")));
    notes->addWidget(label(this, QStringLiteral("<span style=\"color:blue\">Tovrin申明：</span>"
                                                "* 网银功能与银行网银系统使用相同的安全机制和数据加密方式。")));
    notes->addWidget(label(this, QStringLiteral("* 在使用过程中，您的信息不会发送给除该银行外的任何第三方机构（包括Tovrin公司）。")));
    for (int i = 0; i < notes->count(); ++i)
        notes->itemAt(i)->widget()->setStyleSheet(QStringLiteral("font-size:11px;"));
    bottom->addLayout(notes, 1);
    root->addLayout(bottom);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    lblCardTypeSupported = link(this, "lblCardTypeSupported", QString(), QStringLiteral("目前支持的卡类型"), QString());
    buttons->addWidget(lblCardTypeSupported);
    buttons->addStretch();
    btnGO = new QPushButton(QStringLiteral("开 始"), this);
    btnGO->setObjectName(QStringLiteral("btnGO"));
    btnGO->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("退 出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("帮 助"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->addWidget(btnGO);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    root->addLayout(buttons);

    // The window onto the bank's logon table, shown once the logon page is up.
    pnlHolderBorder = new QFrame(this);
    pnlHolderBorder->setObjectName(QStringLiteral("pnlHolderBorder"));
    pnlHolderBorder->setFrameShape(QFrame::Box);
    pnlHolderBorder->hide();
    pnlHolder = new QFrame(pnlHolderBorder);
    pnlHolder->setObjectName(QStringLiteral("pnlHolder"));
    pnlHolder->move(2, 2);

    tmTimeout.setInterval(300000);
    tmTimeout.setSingleShot(false);
    tmHint.setInterval(10000);
    tmHint.setSingleShot(true);
    tmHint.start();
    Hint = new TBalloonHintWindow(this, 1);
    Accounts.OnStatus = [this](const QString &Text) { SetStatus(Text); };

    connect(btnGO, &QPushButton::clicked, this, [this] { guarded("btnGOClick", [this] { btnGOClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, amFlag, &TBusySpinner::Stop);
    connect(btnHelp, &QPushButton::clicked, this, [] {
        icbc::OpenLink(icbc::HelpBase + QStringLiteral("/larkspend/onlinehelp/plugin/ferrow.htm"));
    });
    connect(LabHttp, &QLabel::linkActivated, this, [] {
        icbc::OpenLink(icbc::PublicBase + QStringLiteral("/wangyin_xitong/alert_1.jsp"));
    });
    connect(lblLoginNetBank, &QLabel::linkActivated, this,
            [] { icbc::OpenLink(icbc::LogonPageUrl()); });
    connect(lblCardTypeSupported, &QLabel::linkActivated, this, [this] {
        ShowCardTypes(this,
                      {QStringLiteral("工行灵通卡"), QStringLiteral("工行e时代卡"), QStringLiteral("工行外汇金卡"),
                       QStringLiteral("工行信用卡(贷记卡)"), QStringLiteral("工行国际卡")},
                      QString(), QString());
    });
    connect(btnBrowse, &QToolButton::clicked, this, [this] { edtFileNameButtonClick(); });
    connect(&tmTimeout, &QTimer::timeout, this, [this] { guarded("tmTimeout", [this] { tmTimeoutTimer(); }); });
    connect(&tmHint, &QTimer::timeout, this, [this] { tmHintTimer(); });
    Deadline = new TPageDeadline(this);
    Deadline->UserAtWork = [this] { return userAtWork(); };
    Deadline->OnExpired = [this](const QString &Where) {
        guarded("deadline", [this, Where] {
            if (isVisible() && result() == 0)
                tmTimeoutTimer(Where);
        });
    };
    connect(this, &QDialog::finished, Deadline, &TPageDeadline::Read);
}

TFrmMain::~TFrmMain()
{
    FreePendingCalls(this);
    pluglog::Log(QStringLiteral("TFrmMain.FormDestroy"));
}

void TFrmMain::guarded(const char *Where, const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("Ferrow exception:%1 (%2)").arg(QString::fromLocal8Bit(e.what()), QLatin1String(Where)));
    } catch (...) {
        pluglog::LogErr(QStringLiteral("Ferrow exception:unknown (%1)").arg(QLatin1String(Where)));
    }
}

void TFrmMain::SetStatus(const QString &Text) { lblStatus->setText(Text); }

void TFrmMain::changeEvent(QEvent *Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    pluglog::Log(QStringLiteral("FormDeactivate"));
    // The title of the window that became active, as far as 63 GBK bytes hold it.
    QString title = QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QString();
    while (gbk::byteLength(title) > 63)
        title.chop(1);
    pluglog::Log(QStringLiteral("activewindow=") + pluglog::MaskFigures(title));
}

void TFrmMain::failBox(const QString &Text) { plugmsg::Show(this, Text, FileCaption, QMessageBox::Information); }

void TFrmMain::btnGOClick()
{
    QString file;
    if (pcDataSource->currentWidget() == tsFile) {
        file = edtFileName->text().trimmed();
        if (!QFileInfo(file).isFile()) {
            plugmsg::Show(this, QStringLiteral("文件不存在，请重新选择！"), ProductTitle, QMessageBox::Critical);
            return;
        }
    }
    if (!file.isEmpty() && Operation == 5) {
        const TSysAccountInfo *sys = m_parse ? m_parse->FindAccount(G_AccountNo, icbc::BankId, true) : nullptr;
        G_SysClientNo = sys ? sys->ClientNo : QString();
        G_ClientNo = G_SysClientNo;
        Accounts.History.Clear();
        Accounts.Clear();
        if (Accounts.ImportStatementFile(file, m_parse)) {
            if (m_result)
                m_result->SetKeepAcctOnlineBala(true);
            HistoryGetDone(true);
        } else {
            QString text = QStringLiteral("文件解析不成功。请确保您选择的是从工行网银上下载的数据文件，并且账号为本联网账号。");
            if (!Accounts.LastError.isEmpty())
                text += QStringLiteral("\r\n") + Accounts.LastError;
            Accounts.History.Clear();
            Accounts.Clear();
            failBox(text);
        }
        return;
    }
    if (!file.isEmpty() && (Operation == 1 || Operation == 2)) {
        Accounts.Clear();
        if (Accounts.ImportAccountFile(file))
            AccountInfoGetDone(true);
        else {
            Accounts.Clear();
            failBox(QStringLiteral("文件解析不成功。请确保您选择的是从工行网银上下载的数据文件。"));
        }
        return;
    }
    StartLogon();
    amFlag->Play();
    SetStatus(QStringLiteral("正在获取验证码..."));
    btnGO->setEnabled(false);
}

void TFrmMain::makeBrowser()
{
    if (WebBrowser)
        return;
    WebBrowser = new TBankBrowser(pnlHolder);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->AllowedHosts = {icbc::BankHost()};
    // A certificate the engine does not trust ends the page: nothing is asked, nothing is accepted.
    connect(WebBrowser, &TWebBrowserEx::CertificateNotTrusted, this, [this](const QUrl &Url, const QString &Description) {
        pluglog::LogErr(QStringLiteral("certificate refused: %1 (%2)").arg(Url.host(), Description.left(200)));
        m_certificateRefused = true;
        SetStatus(QStringLiteral("银行网站的安全证书未通过验证，连接已中止。"));
    });
    WebBrowser->resize(1096, 1176);
    // The engine runs a page's scripts only in a view that has been shown: the window onto the logon
    // table stays shown, empty, until it has something to show.
    pnlHolderBorder->setGeometry(0, 0, 1, 1);
    pnlHolderBorder->show();
    m_bankPage = std::make_unique<TWebBankPage>(WebBrowser);
    const auto allowed = WebBrowser->OnBeforeNavigate;
    WebBrowser->OnBeforeNavigate = [this, allowed](const QUrl &Page, const QUrl &Target, TWebBrowserEx::NavigationType Type,
                                                   bool Main, bool &Cancel) {
        if (allowed)
            allowed(Page, Target, Type, Main, Cancel);
        if (Cancel)
            return;
        pluglog::Log(QStringLiteral("before navigate:") + Target.adjusted(QUrl::RemoveQuery).toString().left(200));
        // The logon window goes as soon as the page submits; the bank's answer to the logon is a page
        // of the run like any other.
        if (LogonState == 2) {
            pnlHolderBorder->setGeometry(0, 0, 1, 1);
            if (Main && !LogonAnswered && !m_loadingLogon && !(Deadline->Waiting() && Deadline->Where() == LogonStep))
                Deadline->Ask(QString(), LogonStep);
        }
    };
    WebBrowser->AskUser = [this](const QString &Text, bool Confirm) { return PageMessage(Text, Confirm); };
    WebBrowser->OnScriptError = [](const QString &Message) {
        pluglog::Log(QStringLiteral("Script Error=%1").arg(pluglog::MaskFigures(Message.left(200))));
    };
    connect(WebBrowser, &TWebBrowserEx::DocumentComplete, this, [this](bool Ok) {
        // The engine's error page of a refused certificate is no page of the bank: the run waits for
        // its time-out with the refusal on the status line.
        if (!Ok && m_certificateRefused) {
            pluglog::Log(QStringLiteral("page not loaded"));
            return;
        }
        // The logon page could not be loaded at all: the user learns it at once and decides.
        if (!Ok && m_loadingLogon) {
            // A load that was only replaced by the next one is no failure: looked at once things settle.
            QTimer::singleShot(500, this, [this] {
                if (!m_loadingLogon || !WebBrowser || !WebBrowser->ShowsLoadError())
                    return;
                m_loadingLogon = false;
                pluglog::Log(QStringLiteral("logon page not loaded"));
                siteUnreachable();
            });
            return;
        }
        guarded("DocumentComplete", [this] { PageComplete(); });
    });
    // The number typed on the bank's logon page is the logon number of the run.
    m_cardPoll.setInterval(500);
    connect(&m_cardPoll, &QTimer::timeout, this, [this] {
        if (!WebBrowser || WebBrowser->IsLoading()) {
            m_logonIdlePolls = 0;
            return;
        }
        if (pnlHolderBorder->width() <= 1) {
            // A completion of the former answer page can overtake the logon page's own when the logon
            // starts again from a box of that page: the logon page stands loaded and its table is never
            // shown. Once it has stood so for a second, it is looked at again.
            const bool stranded = LogonState == 2 && icbc::SamePage(WebBrowser->url(), icbc::LogonPageUrl());
            m_logonIdlePolls = stranded ? m_logonIdlePolls + 1 : 0;
            if (m_logonIdlePolls == 2)
                guarded("LogonPageAgain", [this] { PageComplete(); });
            return;
        }
        m_logonIdlePolls = 0;
        IHtmlDom &dom = WebBrowser->Dom();
        const QList<THtmlNode> inputs = dom.ElementsByName(dom.Document(), QStringLiteral("logonCardNum"));
        const QString typed = inputs.isEmpty() ? QString() : dom.Value(inputs.first()).trimmed();
        if (!typed.isEmpty())
            G_ClientNo = typed.left(icbc::MaxFieldLength);
    });
    m_cardPoll.start();

    ExpandSigns = new TExpandSignsOperator(m_bankPage.get(), this);
    ExpandSigns->OnStatus = [this](const QString &T) { SetStatus(T); };
    ExpandSigns->Deadline = Deadline;
    ExpandSigns->OnAllExpanded = [this] { guarded("AllExpanded", [this] { AllExpanded(); }); };
    Queries = new TICBCQueryRunner(&Accounts, m_bankPage.get(), this);
    Queries->OnStatus = [this](const QString &T) { SetStatus(T); };
    Queries->Deadline = Deadline;
    Queries->OnBalanceDone = [this] {
        if (Operation == 5)
            Queries->StartHistory();
    };
    Queries->OnHistoryDone = [this] { HistoryGetDone(); };
    Queries->OnAccountNotFound = [this] {
        plugmsg::Show(this, QStringLiteral("找不到要查询的账号。请确认您输入的卡号与本账户对应。"), OnlineCaption,
                      QMessageBox::Information);
        reject();
    };
    Queries->OnNoBalance = [this](const QString &Currency) {
        plugmsg::Show(this, QStringLiteral("网银中没有该账户的%1余额，本次没有更新该账户。").arg(Currency),
                      OnlineCaption, QMessageBox::Information);
        reject();
    };
    Queries->AskRetry = [this](const QString &Text) {
        ShowPageAlerts = true;
        const bool retry = plugmsg::Show(this, QStringLiteral("网银出现错误。是否重试？\r\n") + Text, OnlineCaption,
                                         QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
                           == QMessageBox::Yes;
        ShowPageAlerts = false;
        return retry;
    };
    Queries->OnCancel = [this] { reject(); };
    Walker = new TICBCBalanceWalker(&Accounts, m_bankPage.get(), this);
    Walker->OnStatus = [this](const QString &T) { SetStatus(T); };
    Walker->Deadline = Deadline;
    Deposits = new TICBCDepositInfoRunner(&Accounts, m_bankPage.get(), this);
    Deposits->OnStatus = [this](const QString &T) { SetStatus(T); };
    Deposits->Deadline = Deadline;
    Deposits->OnAccountInfoDone = [this] { AccountInfoGetDone(); };
    Walker->OnAccountsWalked = [this] {
        if (Operation != 1 && Operation != 2)
            return;
        pluglog::Log(QStringLiteral("StartGetAccountInfo"));
        Deadline->Ask(QString(), QStringLiteral("账户基本信息查询页面"));
        if (!Deposits->StartAccountInfo())
            tmGetAccountInfo.start(plugpace::Pacing().PageInterval);
    };
    connect(&tmGetAccountInfo, &QTimer::timeout, this, [this] {
        guarded("tmGetAccountInfo", [this] {
            if (Deposits->StartAccountInfo())
                tmGetAccountInfo.stop();
        });
    });
}

void TFrmMain::siteUnreachable()
{
    // The failed load is noticed on more than one way (its completion, the page watcher): the user is
    // asked once.
    if (m_askingUnreachable || result() != 0 || !isVisible() || !WebBrowser || !WebBrowser->ShowsLoadError())
        return;
    m_askingUnreachable = true;
    // The user decides now: a retry is asked for afresh.
    Deadline->Read();
    SetStatus(QStringLiteral("无法连接银行网站。"));
    const auto answer = plugmsg::Show(this, QStringLiteral("无法连接工商银行网站，请检查网络连接。\r\n是否重试？"), windowTitle(),
                                      QMessageBox::Question, QMessageBox::Retry | QMessageBox::Abort);
    m_askingUnreachable = false;
    if (answer == QMessageBox::Retry)
        StartLogon();
    else
        reject();
}

void TFrmMain::StartLogon()
{
    makeBrowser();
    m_certificateRefused = false;
    m_loadingLogon = true;
    LogonState = 2;
    Deadline->Ask(QString(), QStringLiteral("登录页面"));
    WebBrowser->Navigate(icbc::LogonPageUrl());
}

void TFrmMain::PageComplete()
{
    if (!WebBrowser || LogonState == 0)
        return;
    const QUrl url = WebBrowser->url();
    IHtmlDom &dom = WebBrowser->Dom();
    const THtmlNode doc = dom.Document();
    const THtmlNode body = doc ? dom.Body(doc) : 0;
    if (!body)
        return;
    const QString html = dom.InnerHtml(body);
    if (icbc::SamePage(url, icbc::LogonPageUrl())) {
        m_loadingLogon = false;
        // A new logon is judged afresh once its page is up (not before: the former answer page may
        // still complete).
        LogonAnswered = false;
        SetStatus(QStringLiteral("网银登录..."));
        const QList<THtmlNode> forms = dom.ElementsByName(doc, QStringLiteral("logonform"));
        if (forms.isEmpty()) {
            // What loaded is no logon page of the bank (the engine's page of a failed load, or nothing
            // usable): the user learns it now rather than after the time-out.
            pluglog::Log(QStringLiteral("logonform not found"));
            if (WebBrowser->ShowsLoadError())
                QTimer::singleShot(0, this, [this] { guarded("siteUnreachable", [this] { siteUnreachable(); }); });
            return;
        }
        THtmlNode table = 0;
        for (THtmlNode t : dom.ElementsByTag(doc, QStringLiteral("table")))
            if (dom.ElementsByTag(t, QStringLiteral("*")).contains(forms.first()))
                table = t;
        if (!table) {
            pluglog::Log(QStringLiteral("table not found"));
            return;
        }
        LogonRect = dom.Bounds(table);
        m_bankPage->RunScript(QString(), QStringLiteral("document.body.onselectstart = new Function("
                                                       "\"return event.srcElement.tagName.toLowerCase() == 'input';\");"));
        m_bankPage->RunScript(QString(), QStringLiteral("document.body.scroll = 'no'; document.body.style.overflow = 'hidden';"));
        QTimer::singleShot(0, this, [this] { ResizeWnd(); });
        pluglog::Log(QStringLiteral("WM_RESIZE_WND posted"));
        return;
    }
    const auto failedText = [&html]() {
        const qsizetype at = html.indexOf(QStringLiteral("登录失败"));
        const qsizetype end = html.indexOf(QLatin1Char('<'), at);
        return html.mid(at, end < 0 ? 200 : qMin<qsizetype>(end - at, 200));
    };
    if (icbc::SamePage(url, icbc::LogonServletUrl()) || url.toString().contains(QStringLiteral("dse_sessionId"))) {
        if (LogonAnswered)
            return;
        LogonAnswered = true;
        Deadline->Read();
        if (html.contains(QStringLiteral("dse_sessionId="))) {
            m_alertRelogons = 0;
            Deadline->Ask(QString(), OverviewStep);
            CallUntilDone(this, [this] {
                bool done = false;
                AfterLogon(done);
                return done;
            }, {});
        } else if (html.contains(QStringLiteral("登录失败"))) {
            plugmsg::Show(this, failedText(), windowTitle(), QMessageBox::Information);
            StartLogon();
        } else if (plugmsg::Show(this, QStringLiteral("登录失败，是否重新登录？"), ProductTitle, QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes)
            StartLogon();
        else
            done(3);
        return;
    }
    pluglog::Log(QStringLiteral("unprocessed doc complete 2 url=") + url.adjusted(QUrl::RemoveQuery).toString().left(200));
    if (html.contains(QStringLiteral("登录失败"))) {
        plugmsg::Show(this, failedText(), windowTitle(), QMessageBox::Information);
        StartLogon();
    } else
        pluglog::Log(QStringLiteral("error info not found"));
}

void TFrmMain::ResizeWnd()
{
    if (!WebBrowser)
        return;
    // The window shows the logon table alone, within the form.
    // The number goes into the page before the window shows it (and before the page is read back).
    const QString clientNo = G_ClientNo;
    IHtmlDom &dom = WebBrowser->Dom();
    FillInput(dom, dom.Document(), QStringLiteral("logonCardNum"), clientNo);
    pluglog::Log(QStringLiteral("loginno=") + pluglog::MaskNumber(clientNo));
    const QRect r = LogonRect.isValid() ? LogonRect : QRect(0, 0, 400, 200);
    const int w = qBound(50, r.width(), width() - 8), h = qBound(30, r.height(), height() - 8);
    WebBrowser->move(-r.left() - 7, -r.top());
    pluglog::Log(QStringLiteral("w=%1, h=%2").arg(w).arg(h));
    pnlHolderBorder->setGeometry((width() - (w + 4)) / 2, (height() - (h + 4)) / 2, w + 4, h + 4);
    pnlHolder->setGeometry(2, 2, w, h);
    pnlHolderBorder->show();
    pnlHolderBorder->raise();
    pnlHolder->show();
    // The logon page is up: the user logs on, the bank is not waited for.
    if (Deadline->Where() == QStringLiteral("登录页面"))
        Deadline->Read();
}

bool TFrmMain::PageMessage(const QString &Text, bool Confirm)
{
    for (const char16_t *word : {u"卡号", u"密码", u"验证码", u"超时"})
        if (Text.contains(QString::fromUtf16(word))) {
            // A page that says so every time it is loaded would start the logon again for ever: after
            // a few times the run ends.
            if (++m_alertRelogons > MaxAlertRelogons) {
                pluglog::Log(QStringLiteral("logon restarted too often"));
                QTimer::singleShot(0, this, [this] {
                    plugmsg::Show(this, QStringLiteral("网银登录多次未成功，本次联网已结束。请稍后重试。"), windowTitle(),
                                  QMessageBox::Information);
                    done(3);
                });
                return true;
            }
            plugmsg::Show(this, Text, windowTitle(), QMessageBox::Information);
            // The page that raised it is dealt with: the logon starts again.
            if (LogonState == 2)
                LogonAnswered = true;
            // The logon starts again (its own bound counts these): its page is asked for afresh.
            QTimer::singleShot(0, this, [this] {
                guarded("WM_RELOGON", [this] {
                    Deadline->Read();
                    StartLogon();
                });
            });
            return true;
        }
    if (Text.contains(QStringLiteral("您尚未接受我行电子银行章程与服务协议，无法登录"))) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return true;
    }
    // Every other box of the page is shown: the user decides.
    pluglog::Log(QStringLiteral("showmessage=") + pluglog::MaskFigures(Text.left(200)));
    return plugmsg::Show(this, Text, windowTitle(), QMessageBox::Information,
                         Confirm ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok)
           == QMessageBox::Ok;
}

void TFrmMain::AfterLogon(bool &Done)
{
    Done = false;
    if (!WebBrowser || WebBrowser->IsLoading())
        return;
    IHtmlDom &dom = WebBrowser->Dom();
    const THtmlNode main = FindFrameByName(dom, dom.Document(), QStringLiteral("main"));
    if (main) {
        for (THtmlNode form : dom.ElementsByName(main, QStringLiteral("form1")))
            if (dom.TagName(form) == QLatin1String("form")
                && QUrl(dom.Attribute(form, QStringLiteral("action"))).path().compare(
                       QStringLiteral("/icbc/perbank/account/account_query_myacct.jsp"), Qt::CaseInsensitive)
                       == 0)
                Done = true;
    }
    if (Done) {
        Deadline->Read();
        if (Operation == 5) {
            const QDate today = QDate::currentDate();
            G_BeginDate = jetdate::fromDate(QDate(today.year(), today.month(), 1));
            G_EndDate = jetdate::now();
            if (SelectDateRange(this, QStringLiteral("请选择要下载交易的起始日期"), G_BeginDate, G_EndDate) != 1) {
                done(3);
                return;
            }
        }
        Deadline->Ask(QString(), OverviewStep);
        ExpandSigns->Start();
        return;
    }
    if (AccountPageClicked)
        return;
    AccountPageClicked = true;
    const THtmlNode top = FindFrameByName(dom, dom.Document(), QStringLiteral("topFrame"));
    if (!top) {
        pluglog::Log(QStringLiteral("topFrame not found"));
        return;
    }
    pluglog::Log(QStringLiteral("topFrame <> nil"));
    pluglog::Log(icbc::ClickInnerLink(dom, top, QStringLiteral("a1")) ? QStringLiteral("clickvitem ok") : QStringLiteral("clickvitem failed"));
}

void TFrmMain::AllExpanded()
{
    pluglog::Log(QStringLiteral("AllExpanded"));
    IHtmlDom &dom = WebBrowser->Dom();
    const THtmlNode main = FindFrameByName(dom, dom.Document(), QStringLiteral("main"));
    if (!main)
        return;
    if (Operation == 5) {
        Accounts.ParseDocument(dom, main);
        Queries->StartBalanceQuery();
        return;
    }
    if (Accounts.ParseDocument(dom, main))
        Walker->StartBalanceWalk();
}

bool TFrmMain::userAtWork() const
{
    // While a window of the run is up (the period, the mapping, a question) the user is at work; a box
    // of the bank's page is no such window: the time-out runs on and closes it with the window.
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != this && !(WebBrowser && WebBrowser->PageBoxOpen());
}

void TFrmMain::tmTimeoutTimer(const QString &Where)
{
    tmTimeout.stop();
    Deadline->Read();
    // The window ends: a box the page left open would hold its run, under the answer to this one.
    if (WebBrowser) {
        WebBrowser->stop();
        WebBrowser->EndPageBoxes();
    }
    plugmsg::Show(this, TPageDeadline::Say(QStringLiteral("服务器长时间没有返回．请稍后重试．"), Where), ProductTitle,
                  QMessageBox::Critical);
    // A statement being read after the account's balance keeps what it read: it ends there, and the
    // run writes it with the bank's balance.
    if (Operation == 5 && Queries && Queries->BalanceDone && Queries->ReadingStatement()) {
        Queries->CutStatement(stmtcheck::PageNotAnswered(Accounts.PagesRead + 1));
        if (result() != 0)
            return;
    }
    done(3);
}

void TFrmMain::tmHintTimer()
{
    tmHint.stop();
    if (!btnGO->isEnabled())
        return;
    Hint->SetTip(btnGO, btnGO->rect(), windowTitle(), QStringLiteral("请选择数据来源，然后点击这个按钮开始。"));
    Hint->ShowFor(5000);
}

void TFrmMain::edtFileNameButtonClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择网银数据文件"), QString(),
                                                      QStringLiteral("网银数据文件(*.txt *.csv)"));
    if (!file.isEmpty())
        edtFileName->setText(file);
}

void TFrmMain::AccountInfoGetDone(bool FromFile)
{
    pluglog::Log(QStringLiteral("AccountInfoGetDone"));
    bool written = true;
    if (Operation == 1) {
        written = RunNewAcctDialog(this, &Accounts, m_parse, G_ClientNo, false) == 1;
        if (written) {
            Accounts.History.FixPassbookChange();
            WriteNewOnlineAccts(m_result, &Accounts, m_parse, G_ClientNo, icbc::BankPrefix);
        }
    } else
        WriteKnownOnlineAccts(m_result, &Accounts, m_parse, G_ClientNo, icbc::BankPrefix);
    // A balance the bank did not give readably was written as none: the user learns which. A file
    // gives none at all, and says nothing of it.
    for (int i = 0; written && !FromFile && i < Accounts.Count(); ++i)
        if (auto *rec = static_cast<TICBCBalanceRec *>(Accounts.Item(i)); rec && !rec->BalanceKnown)
            Accounts.LeftOut.AddBalance(rec->Name.isEmpty() ? rec->GetAcctNo() : rec->Name, stmtcheck::BadOnlineBalance);
    Accounts.LeftOut.Show(this, OnlineCaption);
    accept();
}

void TFrmMain::HistoryGetDone(bool FromFile)
{
    pluglog::Log(QStringLiteral("HistoryGetDone"));
    if (TICBCBalanceRec *rec = Accounts.BalanceRec) {
        // The currency is the account's own, as its key names it: a book name such as "美元现金"
        // names none, and the key stays the one the book keeps.
        if (!G_AccountNo.trimmed().isEmpty())
            rec->CurrencyType = G_CurrencyType;
        const QString name = icbc::StatementAcctName();
        rec->Name = name.isEmpty() ? rec->GetAcctNo() : name;
    }
    Accounts.History.FixPassbookChange();
    // What the bank's pages did not give goes with the account to the import, which says it with the
    // adjustment to the bank's balance that stands for it; it is said here when the account is not
    // written, and for a file, which brings no balance of the bank.
    if (!icbc::WriteStatement(m_result, Accounts.History, m_parse, Accounts.BalanceRec, Accounts.LeftOut, !FromFile) || FromFile)
        Accounts.LeftOut.Show(this, OnlineCaption);
    accept();
}
