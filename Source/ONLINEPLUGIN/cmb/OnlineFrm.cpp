#include "OnlineFrm.h"

#include "BalloonHint.h"
#include "CMBAccountUnt.h"
#include "BankBrowser.h"
#include "BrowserHelpers.h"
#include "CMBParseUnt.h"
#include "CardTypeSupportedDlg.h"
#include "GalvickSettings.h"
#include "LogUtils.h"
#include "LoginFrm.h"
#include "NewAcctDlgUnt.h"
#include "OnlinePictures.h"
#include "PageDeadline.h"
#include "PlugTypePublicUnt.h"
#include "Pacing.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "SelDataRangeDlg.h"
#include "SelMonthDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace {

const QString Caption = QStringLiteral("中国招商银行联网操作");
const QString ExpiredLogin = QStringLiteral("登录失败：无效登录请求，可能是您超时未操作！请重新打开登录页面");
const QString LoginStep = QStringLiteral("登录");
const QString NoResizeScript = QStringLiteral(
    "window.resizeTo = new Function(\"return false\");window.moveTo = new Function(\"return false\");");

QLabel *label(QWidget *Parent, const QString &Text, const QRect &Box, const char *Style = nullptr)
{
    auto *l = new QLabel(Text, Parent);
    l->setGeometry(Box);
    l->setWordWrap(true);
    if (Style)
        l->setStyleSheet(QLatin1String(Style));
    return l;
}

QPushButton *button(QWidget *Parent, const char *Name, const QString &Text, const QRect &Box)
{
    auto *b = new QPushButton(Text, Parent);
    b->setObjectName(QLatin1String(Name));
    b->setGeometry(Box);
    return b;
}

// A text for a script literal.
QString jsString(const QString &Text)
{
    const QByteArray json = QJsonDocument(QJsonArray{Text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

void cmb::ApplicationException(const QString &Message)
{
    pluglog::LogErr(QStringLiteral("application exception: %1").arg(Message));
}

TFrmOnline::TFrmOnline(TOnlineCall &Call) : QDialog(Call.Host), m_call(Call)
{
    setObjectName(QStringLiteral("FrmOnline"));
    setWindowTitle(QStringLiteral("中国招商银行网银"));
    setFixedSize(513, 313);
    OperationCode = quint8(Call.Operation);
    ClientNo = Call.ClientNo.left(64);
    AcctNo = Call.AcctNo.left(256);
    AcctName = Call.AcctName.left(256);
    // The accounts of this call belong to the request's client until a card page says otherwise.
    cmb::SetCurrentCardText(ClientNo);
    cmb::SetLoginNumber(QString());
    pluglog::Log(QStringLiteral("Opt = %1").arg(OperationCode));
    pluglog::Log(QStringLiteral("DownClientNo = %1").arg(pluglog::MaskNumber(ClientNo)));
    pluglog::Log(QStringLiteral("DownAcctNo = %1").arg(pluglog::MaskSecrets(AcctNo)));
    pluglog::Log(QStringLiteral("DownAcctNames given = %1").arg(AcctName.isEmpty() ? 0 : 1));

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setGeometry(0, 0, 513, 38);
    banner->setPixmap(cmb::BannerPicture(banner->size()));
    label(this, QStringLiteral("注：信用卡美元汇率统一按系统设置中的汇率计算。"), QRect(10, 42, 330, 18), "color:blue;");
    lblCardTypeSupported = label(this, QStringLiteral("<a href=\"#\">目前支持的卡类型</a>"), QRect(345, 42, 110, 18));
    lblCardTypeSupported->setObjectName(QStringLiteral("lblCardTypeSupported"));

    pcDataSource = new QTabWidget(this);
    pcDataSource->setObjectName(QStringLiteral("pcDataSource"));
    pcDataSource->setGeometry(10, 62, 395, 150);
    tsNet = new QWidget;
    tsNet->setObjectName(QStringLiteral("tsNet"));
    tsFile = new QWidget;
    tsFile->setObjectName(QStringLiteral("tsFile"));
    pcDataSource->addTab(tsNet, QStringLiteral("网银直联"));
    pcDataSource->addTab(tsFile, QStringLiteral("文件导入"));
    lblInfo = label(tsNet, QStringLiteral("如果系统长时间没有响应，请关闭此对话框重试。"), QRect(10, 10, 280, 36));
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText); // statuses may quote the bank's pages
    amFlag = new TFlagAnimation(tsNet);
    amFlag->setGeometry(295, 6, 88, 40);
    label(tsNet, QStringLiteral("如果状态栏长时间没有更新，请关闭此对话框重试。"), QRect(10, 60, 370, 36), "color:gray;");
    label(tsFile, QStringLiteral("请选择数据文件"), QRect(10, 6, 200, 18));
    edtFileName = new QLineEdit(tsFile);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setGeometry(10, 26, 300, 24);
    edtFileName->setMaxLength(1024);
    btnBrowseFile = button(tsFile, "btnBrowseFile", QStringLiteral("浏览"), QRect(315, 26, 65, 24));
    label(tsFile, QStringLiteral("数据文件为招商银行个人银行(专业版)5.0版导出文件"), QRect(10, 54, 370, 18), "color:gray;");
    lblInfo2 = label(tsFile, QString(), QRect(10, 76, 370, 36));
    lblInfo2->setObjectName(QStringLiteral("lblInfo2"));
    lblInfo2->setTextFormat(Qt::PlainText);

    btnGO = button(this, "btnGO", QStringLiteral("开 始"), QRect(420, 85, 85, 28));
    btnGO->setDefault(true);
    btnCancel = button(this, "btnCancel", QStringLiteral("退 出"), QRect(420, 120, 85, 28));
    btnHelp = button(this, "btnHelp", QStringLiteral("帮 助"), QRect(420, 155, 85, 28));

    label(this, QStringLiteral("Tovrin提示："), QRect(10, 216, 100, 16), "color:red;font-weight:bold;");
    label(this, QStringLiteral("* 请尽量不要在网吧等公共场所使用网银功能。"), QRect(20, 232, 480, 16));
    label(this, QStringLiteral("Tovrin申明："), QRect(10, 250, 100, 16), "color:blue;font-weight:bold;");
    label(this, QStringLiteral("* 网银功能与银行网银系统使用相同的安全机制和数据加密方式。"), QRect(20, 266, 480, 16));
    label(this, QStringLiteral("* 在使用过程中，只有获取网银数据的申请信息仅会发送给您所在的银行。敬请放心使用！"),
          QRect(20, 282, 485, 30));

    pnlHolderBorder = new QWidget(this);
    pnlHolderBorder->setObjectName(QStringLiteral("pnlHolderBorder"));
    pnlHolderBorder->setGeometry(10, 40, 277, 216 + 50);
    pnlHolderBorder->setAttribute(Qt::WA_StyledBackground);
    pnlHolderBorder->setStyleSheet(QStringLiteral("#pnlHolderBorder{border:1px solid #a0a0a0;background:palette(window);}"));
    pcLoginTypes = new QTabWidget(pnlHolderBorder);
    pcLoginTypes->setObjectName(QStringLiteral("pcLoginTypes"));
    pcLoginTypes->setGeometry(3, 3, 271, 24);
    for (const auto &[name, text] : {std::pair{"tsDebitCard", QStringLiteral("一卡通")}, std::pair{"tsCreditCard", QStringLiteral("信用卡")},
                                     std::pair{"tsBook", QStringLiteral("存折")}, std::pair{"tsUser", QStringLiteral("一网通用户")}}) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QLatin1String(name));
        pcLoginTypes->addTab(sheet, text);
    }
    pnlHolder = new QWidget(pnlHolderBorder);
    pnlHolder->setObjectName(QStringLiteral("pnlHolder"));
    pnlHolder->setGeometry(3, 30, 270, 143);
    // The plug-in's own page in the holder while the bank's site cannot be reached: the engine's error
    // page is never shown behind the question.
    lblHolderPage = new QLabel(QStringLiteral("无法连接银行网站。"), pnlHolder);
    lblHolderPage->setObjectName(QStringLiteral("lblHolderPage"));
    lblHolderPage->setGeometry(0, 0, 270, 143);
    lblHolderPage->setAlignment(Qt::AlignCenter);
    lblHolderPage->setWordWrap(true);
    lblHolderPage->setAttribute(Qt::WA_StyledBackground);
    // Read like a page even while the holder is disabled.
    lblHolderPage->setStyleSheet(QStringLiteral("#lblHolderPage{background:white;color:#404040;}"));
    lblHolderPage->hide();
    lblLoginInfo = label(pnlHolderBorder, QString(), QRect(6, 178, 265, 18));
    lblLoginInfo->setObjectName(QStringLiteral("lblLoginInfo"));
    lblLoginInfo->setTextFormat(Qt::PlainText);
    label(pnlHolderBorder, QStringLiteral("提示：如果页面长时间不可用，请退出后重新启动"), QRect(6, 198, 265, 32), "color:gray;");
    RzBitBtn1 = button(pnlHolderBorder, "RzBitBtn1", QStringLiteral("确　定"), QRect(95, 234, 85, 26));
    pnlHolderBorder->hide();
    pcLoginTypes->setEnabled(false);
    pnlHolder->setEnabled(false);

    LoginHolder = new TFrmLogin(this);
    LoginHolder->hide();
    HintWindow = new TBalloonHintWindow(this, 1);
    AccountPages = new TMultiPageParseHelper(this);
    // The pages change inside the work frame; the session tells an old page from the next one.
    AccountPages->SkipSamePage = false;
    AccountPages->OnGetPageOK = [this] { return m_session->IsAccountPageReady(); };
    AccountPages->OnParsePage = [this](int) {
        ShowStatus(QStringLiteral("正在获取账号..."));
        m_session->ParseAccountPage();
    };
    AccountPages->OnGetIsLastPage = [this] { return m_session->IsLastAccountPage(); };
    AccountPages->OnNextPage = [this] {
        Deadline->Ask(QString(), QStringLiteral("账户页面（第%1页）").arg(AccountPages->PageNo + 1));
        m_session->NextAccountPage();
    };
    AccountPages->OnDone = [this] { QTimer::singleShot(0, this, [this] { guarded([this] { accountPagesDone(); }); }); };
    HistoryPages = new TMultiPageParseHelper(this);
    HistoryPages->OnGetPageOK = [this] { return !WebBrowser->IsLoading() && m_session->IsHistoryPageReady(); };
    HistoryPages->OnParsePage = [this](int) { m_session->ParseHistoryPage(); };
    HistoryPages->OnGetIsLastPage = [] { return true; };
    HistoryPages->OnNextPage = [] {};
    HistoryPages->OnDone = [this] { QTimer::singleShot(0, this, [this] { guarded([this] { transactionsDone(); }); }); };
    // A walker's step that fails goes to the application's exception route and is tried again; a page
    // that never comes ends the window with the server's time-out.
    for (TMultiPageParseHelper *walker : {AccountPages, HistoryPages}) {
        walker->OnException = [](const QString &Message) { cmb::ApplicationException(Message); };
        walker->OnTimeout = [this] { QTimer::singleShot(0, this, [this] { ReportServerTimeout(Deadline->Where()); }); };
        walker->OnError = [this](const QString &Message) {
            cmb::ApplicationException(Message);
            QTimer::singleShot(0, this, [this] { ReportServerTimeout(Deadline->Where()); });
        };
    }

    connect(btnGO, &QPushButton::clicked, this, [this] { guarded([this] { start(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(btnHelp, &QPushButton::clicked, this, [] { cmb::OpenHelp(); });
    connect(btnBrowseFile, &QPushButton::clicked, this, &TFrmOnline::browseFile);
    connect(lblCardTypeSupported, &QLabel::linkActivated, this, [this] {
        ShowCardTypes(this,
                      {QStringLiteral("招行一卡通"), QStringLiteral("招行信用卡"), QStringLiteral("招行存折"), QStringLiteral("招行一网通"),
                       QStringLiteral("不支持专业版账户")},
                      QString(), QString());
    });
    connect(pcLoginTypes, &QTabWidget::currentChanged, this, [this] { loginTypeChanged(); });
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { submitLogin(); }); });

    // While the user logs on, the number in the page's field is the number of the login.
    m_numberPoll = new QTimer(this);
    m_numberPoll->setInterval(500);
    connect(m_numberPoll, &QTimer::timeout, this, [this] { readTypedNumber(); });
    Deadline = new TPageDeadline(this);
    // While a window of the run is up (the period, the month, a question) the user is at work; a box of
    // the bank's page is no such window: the time-out runs on and closes it with the window.
    Deadline->UserAtWork = [this] {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && modal != this && !(WebBrowser && WebBrowser->PageBoxOpen());
    };
    Deadline->OnExpired = [this](const QString &Where) {
        if (isVisible() && result() == 0)
            guarded([this, Where] { ReportServerTimeout(Where); });
    };
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(10000);
    connect(m_hintTimer, &QTimer::timeout, this, [this] {
        if (!btnGO->isEnabled())
            return;
        HintWindow->SetTip(btnGO, btnGO->rect(), windowTitle(), QStringLiteral("请点击这个按钮开始。"));
        HintWindow->ShowFor(5000);
    });
    m_hintTimer->start();
}

TFrmOnline::~TFrmOnline() { FreePendingCalls(this); }

// The browser is made only for the online source: a file import never starts the web engine.
void TFrmOnline::ensureBrowser()
{
    if (WebBrowser)
        return;
    WebBrowser = new TBankBrowser(pnlHolder);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setGeometry(-83, -95, 889, 600);
    WebBrowser->show();
    // One address for the whole call: a restart goes back to the page the browser may visit.
    m_loginUrl = cmb::LoginUrl();
    WebBrowser->AllowedHosts = {QUrl(m_loginUrl).host()};
    WebBrowser->AskUser = [this](const QString &Text, bool Confirm) { return PageMessage(Text, Confirm); };
    WebBrowser->OnScriptError = [this](const QString &Message) {
        pluglog::Log(QStringLiteral("Script Error: url=%1 message=%2")
                         .arg(WebBrowser->url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString().left(200),
                              pluglog::MaskFigures(Message.left(200))));
    };
    const auto allow = WebBrowser->OnBeforeNavigate;
    WebBrowser->OnBeforeNavigate = [this, allow](const QUrl &Page, const QUrl &Target, TWebBrowserEx::NavigationType Type,
                                                 bool Main, bool &Cancel) {
        if (allow)
            allow(Page, Target, Type, Main, Cancel);
        if (!Cancel)
            QTimer::singleShot(0, this, [this, url = Target.toString()] { Navigated(url); });
    };
    connect(WebBrowser, &TWebBrowserEx::loadFinished, this, [this](bool Ok) {
        if (!Ok && Stage == 1) {
            // The login page could not be loaded: said within moments, not after the poller's time.
            // A load only replaced by the next one is no failure: looked at once things settle.
            QTimer::singleShot(500, this, [this] {
                if (Stage == 1 && WebBrowser->ShowsLoadError())
                    guarded([this] { siteUnreachable(); });
            });
            return;
        }
        runScript(0, NoResizeScript);
        Navigated(WebBrowser->url().toString());
    });

    m_session = std::make_unique<TCmbSession>(WebBrowser->Dom(), [this](THtmlNode Doc, const QString &S) { runScript(Doc, S); });
    m_session->AcctNo = AcctNo;
    m_session->AcctName = AcctName;
    m_session->SysInfo = m_call.SysInfo;
    m_session->Result = m_call.Result;

}


void TFrmOnline::guarded(const std::function<void()> &Step)
{
    try {
        Step();
    } catch (const std::exception &e) {
        cmb::ApplicationException(QString::fromUtf8(e.what()));
    }
}

void TFrmOnline::finish(int Result)
{
    m_numberPoll->stop();
    Deadline->Read();
    FreePendingCalls(this);
    m_hintTimer->stop();
    amFlag->Stop();
    done(Result);
}

QString TFrmOnline::CurrentLoginTypeCode() const { return cmb::LoginTypeLetter(pcLoginTypes->currentIndex()); }

void TFrmOnline::ShowStatus(const QString &Text) { lblInfo->setText(Text); }
void TFrmOnline::ShowFileStatus(const QString &Text) { lblInfo2->setText(Text); }

void TFrmOnline::ReportServerTimeout(const QString &Where)
{
    Deadline->Read();
    FreePendingCalls(this);
    // The window ends: a box the page left open would hold its run, under the answer to this one.
    if (WebBrowser) {
        WebBrowser->stop();
        WebBrowser->EndPageBoxes();
    }
    plugmsg::Show(this, TPageDeadline::Say(QStringLiteral("服务器超时没有返回．请检查网络连接或稍后重试．"), Where), Caption,
                  QMessageBox::Information);
    // A statement asked for after the account's balance was read ends without its page: the balance
    // is written with what was not read.
    if (m_readingStatement && result() == 0) {
        m_readingStatement = false;
        m_session->StatementNotRead(stmtcheck::PageNotAnswered(1), !m_unbilledAsked);
        transactionsDone();
        return;
    }
    finish(QDialog::Rejected);
}

QString TFrmOnline::accountShown() const { return AcctName.trimmed().isEmpty() ? AcctNo.trimmed() : AcctName.trimmed(); }

void TFrmOnline::siteUnreachable()
{
    FreePendingCalls(this);
    Stage = 0;
    ShowStatus(QStringLiteral("无法连接银行网站。"));
    lblLoginInfo->setText(QStringLiteral("无法连接银行网站。"));
    WebBrowser->hide();
    lblHolderPage->show();
    lblHolderPage->raise();
    if (plugmsg::Show(this, QStringLiteral("无法连接招商银行网站，请检查网络连接。\r\n是否重试？"), Caption, QMessageBox::Question,
                      QMessageBox::Retry | QMessageBox::Abort)
        == QMessageBox::Retry)
        GotoStage(1);
    else
        finish(QDialog::Rejected);
}

void TFrmOnline::loginAnswered()
{
    m_loginAnswered = true;
    Deadline->Read();
}

void TFrmOnline::reportAccountNotFound()
{
    plugmsg::Show(this, QStringLiteral("网银中没有找到要更新的账户：%1").arg(pluglog::MaskSecrets(AcctNo)), Caption,
                  QMessageBox::Information);
    finish(QDialog::Rejected);
}

void TFrmOnline::ExportAccounts()
{
    WriteNewOnlineAccts(m_call.Result, &m_session->Accounts, m_call.SysInfo, LoginHolder->GetCardNumber(),
                        QStringLiteral("招行"));
    // An account whose balance the page did not give readably was written without one: say so.
    TLeftOut unread;
    for (int i = 0; i < m_session->Accounts.Count(); ++i) {
        const TCMBAccount *a = m_session->Accounts.Items(i);
        if (!a->BalanceRead)
            unread.AddBalance(a->GetAcctName().isEmpty() ? a->GetAcctNo() : a->GetAcctName(), stmtcheck::BadOnlineBalance);
    }
    unread.Show(this, Caption);
}

void TFrmOnline::start()
{
    if (pcDataSource->currentWidget() == tsFile) {
        ImportFile();
        return;
    }
    btnGO->setEnabled(false);
    amFlag->Play();
    ensureBrowser();
    GotoStage(1);
}

void TFrmOnline::browseFile()
{
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("选择网银文件"), QString(),
                                                      QStringLiteral("网银文件(*.txt)"));
    if (!name.isEmpty())
        edtFileName->setText(name);
}

bool TFrmOnline::ImportFile()
{
    const QString name = edtFileName->text().trimmed();
    if (name.isEmpty()) {
        plugmsg::Show(nullptr, QStringLiteral("请选择数据文件！"), Caption, QMessageBox::Warning);
        return false;
    }
    if (!QFile::exists(name)) {
        plugmsg::Show(nullptr, QStringLiteral("数据文件不存在，请重新选择！"), Caption, QMessageBox::Warning);
        return false;
    }
    btnGO->setEnabled(false);
    ShowFileStatus(QStringLiteral("打开网银文件"));
    Tcmb file(name, ClientNo, AcctNo, AcctName, m_call.SysInfo, m_call.Result);
    if (!file.IsStatement()) {
        pluglog::Log(QStringLiteral("statement file refused: kind %1").arg(file.FileKind));
        ShowFileStatus(QString());
        plugmsg::Show(this, QStringLiteral("不是招商银行对账单文件"), Caption, QMessageBox::Warning);
        btnGO->setEnabled(true);
        return false;
    }
    if (OperationCode == 1 || OperationCode == 5) {
        ShowFileStatus(QStringLiteral("取得联网账户信息..."));
        if (!file.WriteAccounts(OperationCode == 1, this)) {
            finish(QDialog::Rejected);
            return true;
        }
    }
    if (OperationCode == 5) {
        ShowFileStatus(QStringLiteral("取得联网账户交易记录..."));
        TDateTime begin = file.EarliestDate(), end = file.LatestDate();
        SelectDateRange(this, QStringLiteral("招商银行数据导入"), begin, end);
        file.WriteTransactions(begin, end);
    }
    // The file did not come in whole: the user hears which rows and balances were left out.
    file.LeftOut.Show(this, Caption);
    finish(QDialog::Accepted);
    return true;
}

void TFrmOnline::runScript(THtmlNode Doc, const QString &Script)
{
    if (!WebBrowser->EngineAvailable())
        return;
    if (!Doc || Doc == WebBrowser->Dom().Document()) {
        WebBrowser->RunJavaScript(Script);
        return;
    }
    // The work frame's own document runs the script, as a script element of its own: then that document
    // is the script's entry, so the addresses its pages hand to `location` or a form resolve against the
    // frame's folder (the bank serves the frame from another folder than the top page). An eval of the
    // frame's window called from here would keep the top document as the entry and its folder as the base.
    WebBrowser->RunJavaScript(QStringLiteral("(function(){function f(w){for(var i=0;i<w.frames.length;i++){var x=w.frames[i];"
                                       "try{var e=x.frameElement;if((x.name||'').toLowerCase()==%1||(e&&(e.id||'').toLowerCase()==%1))return x;"
                                       "var y=f(x);if(y)return y;}catch(e){}}"
                                       "return null;}var w=f(window);if(!w)return;var d=w.document;"
                                       "var s=d.createElement('script');s.text=%2;"
                                       "var p=d.body||d.documentElement;if(!p)return;p.appendChild(s);p.removeChild(s);})();")
                            .arg(jsString(cmb::WorkFrame.toLower()), jsString(Script)));
}

void TFrmOnline::GotoStage(quint8 AStage)
{
    Stage = AStage;
    // Any new stage is reached by an answer of the bank (or a restart that asks again).
    Deadline->Read();
    m_loginAnswered = false;
    switch (Stage) {
    case 1:
        ShowStatus(QStringLiteral("正在获取附加码..."));
        lblHolderPage->hide();
        WebBrowser->show();
        WebBrowser->Navigate(m_loginUrl);
        pnlHolderBorder->show();
        pnlHolderBorder->raise();
        pnlHolder->show();
        lblLoginInfo->setText(QStringLiteral("正在连接网银，请稍候..."));
        Deadline->Ask(QString(), QStringLiteral("登录页面"));
        CallUntilDone(this, [this] { return PollLoginPage(); }, [this] { ReportServerTimeout(Deadline->Where()); });
        break;
    case 2: {
        ShowStatus(QStringLiteral("用户登录..."));
        pcLoginTypes->setEnabled(true);
        pnlHolder->setEnabled(true);
        lblLoginInfo->setText(QStringLiteral("连接成功。"));
        loginTypeChanged();
        IHtmlDom &dom = WebBrowser->Dom();
        const QString field = cmb::LoginNumberField(CurrentLoginTypeCode());
        const QString number = cmb::NumberPart(ClientNo);
        // No login while the number is still being typed into the page.
        RzBitBtn1->setEnabled(false);
        for (THtmlNode e : dom.ElementsByName(dom.Document(), field)) {
            dom.SetValue(e, QString());
            if (number.isEmpty())
                break;
            // Keys go to the page's own field only while this window is the active one.
            if (isActiveWindow())
                TypeIntoElement(WebBrowser->InputWidget(), dom, e, number);
            else
                dom.SetValue(e, number);
            break;
        }
        RzBitBtn1->setEnabled(true);
        m_numberPoll->start();
        break;
    }
    case 3:
        ShowStatus(QStringLiteral("获取账号..."));
        Deadline->Ask(QString(), QStringLiteral("账户页面（第1页）"));
        CallUntilDone(
            this,
            [this] {
                if (!m_session->OpenAccountPage())
                    return false;
                AccountPages->Start(&WebBrowser->Dom());
                return true;
            },
            [this] { ReportServerTimeout(Deadline->Where()); });
        break;
    default:
        break;
    }
}

bool TFrmOnline::PollLoginPage()
{
    try {
        IHtmlDom &dom = WebBrowser->Dom();
        const THtmlNode doc = dom.Document();
        if (!doc || WebBrowser->IsLoading())
            return false;
        QStringList texts, values;
        QString selected;
        if (!GetSelectOptions(dom, doc, QStringLiteral("BranchNo"), texts, values) || texts.isEmpty())
            return false;
        LoginHolder->SetBranches(texts);
        if (GetSelectText(dom, doc, QStringLiteral("BranchNo"), selected))
            LoginHolder->SelectBranch(selected);
        if (!GetSelectOptions(dom, doc, QStringLiteral("CreditCardType"), texts, values) || texts.isEmpty())
            return false;
        LoginHolder->SetCreditCardTypes(texts);
        if (GetSelectText(dom, doc, QStringLiteral("CreditCardType"), selected))
            LoginHolder->SelectCreditCardType(selected);
        if (!GetSelectOptions(dom, doc, QStringLiteral("IdType"), texts, values) || texts.isEmpty())
            return false;
        LoginHolder->SetIdTypes(texts);
        if (GetSelectText(dom, doc, QStringLiteral("IdType"), selected))
            LoginHolder->SelectIdType(selected);
        // Only the number of the stored client number: the bank takes no card-kind text in its field.
        LoginHolder->SetCardNumber(cmb::NumberPart(ClientNo));
        if (!LoginHolder->CaptureVerifyImage(dom, doc))
            return false;
        if (!AcctNo.trimmed().isEmpty()) {
            QString number, code, currency;
            ParseAcctTitle(AcctNo, number, code, currency);
            if (code.compare(QStringLiteral("信用卡"), Qt::CaseInsensitive) == 0) {
                LoginHolder->pcLoginTypes->setCurrentIndex(1);
                const QSignalBlocker quiet(pcLoginTypes);
                pcLoginTypes->setCurrentIndex(1);
            }
        }
        GotoStage(2);
        return true;
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("login page: ") + QString::fromLocal8Bit(e.what()));
        PostRestart();
        return false;
    }
}

void TFrmOnline::PostRestart()
{
    if (m_restartPending)
        return;
    m_restartPending = true;
    QTimer::singleShot(0, this, [this] {
        m_restartPending = false;
        FreePendingCalls(this);
        GotoStage(0);
        GotoStage(1);
    });
}

void TFrmOnline::loginTypeChanged()
{
    const QString letter = CurrentLoginTypeCode();
    LoginHolder->pcLoginTypes->setCurrentIndex(pcLoginTypes->currentIndex());
    if (WebBrowser && WebBrowser->HasDocument())
        runScript(0, QStringLiteral("try{changeLoginType(\"%1\");}catch(e){}").arg(letter));
}

void TFrmOnline::readTypedNumber()
{
    if (!WebBrowser || WebBrowser->IsLoading() || Stage != 2)
        return;
    IHtmlDom &dom = WebBrowser->Dom();
    const QList<THtmlNode> fields = dom.ElementsByName(dom.Document(), cmb::LoginNumberField(CurrentLoginTypeCode()));
    const QString typed = fields.isEmpty() ? QString() : dom.Value(fields.first()).trimmed();
    if (!typed.isEmpty())
        m_typedNumber = typed.left(64);
}

void TFrmOnline::submitLogin()
{
    readTypedNumber();
    runScript(0, QStringLiteral("(function(){var f=document.forms['LoginForm']||window.LoginForm;if(!f)return;"
                                "if(f.fireEvent){f.fireEvent('onsubmit');}else if(f.requestSubmit){f.requestSubmit();}"
                                "else{f.submit();}})();"));
    pluglog::Log(QStringLiteral("doLogin called"));
}

void TFrmOnline::takeLoginNumber()
{
    // The holder keeps the number the user logged on with: a creation run's holder starts empty, and
    // both runs build a card's key from that number.
    if (!m_typedNumber.isEmpty())
        LoginHolder->SetCardNumber(m_typedNumber);
    cmb::SetLoginNumber(LoginHolder->GetCardNumber());
    LoginTypeCode = CurrentLoginTypeCode();
    m_session->LoginTypeCode = LoginTypeCode;
    m_session->CardNumber = LoginHolder->GetCardNumber();
}

void TFrmOnline::Navigated(const QString &Url)
{
    if (Url.contains(QStringLiteral("GenIndex.aspx")) && Stage == 2) {
        m_numberPoll->stop();
        takeLoginNumber();
        ShowStatus(QStringLiteral("等待登录结果..."));
        pnlHolderBorder->hide();
        // A page of the run like any other; later navigations of the same login do not extend it, nor
        // does the page of a login the bank has refused.
        if (!m_loginAnswered && !(Deadline->Waiting() && Deadline->Where() == LoginStep))
            Deadline->Ask(QString(), LoginStep);
    } else if (Url.contains(QStringLiteral("/HomePage.aspx")) && Stage == 2) {
        if (LoginTypeCode.isEmpty())
            takeLoginNumber();
        pnlHolderBorder->hide();
        GotoStage(3);
    }
}

bool TFrmOnline::PageMessage(const QString &Text, bool Confirm)
{
    pluglog::LogErr(QStringLiteral("BrowserShowMessage:%1").arg(pluglog::MaskFigures(Text.left(200))));
    if (Text.contains(QStringLiteral("登录失败：密码过于简单")))
        return true;
    if (Text.contains(ExpiredLogin)) {
        loginAnswered();
        QTimer::singleShot(0, this, [this] {
            plugmsg::Show(this, QStringLiteral("操作超时．请重试．"), Caption, QMessageBox::Information);
            finish(QDialog::Rejected);
        });
        return true;
    }
    if (Text.contains(QStringLiteral("登录失败："))) {
        if (Stage == 2) {
            loginAnswered();
            const QString shown = Text.left(500);
            // The login starts again a few times; a page that fails every time ends the run.
            const bool again = ++m_loginRestarts <= MaxLoginRestarts;
            QTimer::singleShot(0, this, [this, shown, again] {
                plugmsg::Show(this, shown, Caption, QMessageBox::Information);
                if (again)
                    PostRestart();
                else {
                    plugmsg::Show(this, QStringLiteral("网银登录多次未成功，本次联网已结束。请稍后重试。"), Caption,
                                  QMessageBox::Information);
                    finish(QDialog::Rejected);
                }
            });
        }
        return true;
    }
    if (Text.contains(QStringLiteral("系统忙，请"))) {
        // The page is asked for again: a bank that stays busy ends the run after a few asks.
        if (!Deadline->AskAgain())
            return true;
        if (OnSystemBusy)
            QTimer::singleShot(0, this, OnSystemBusy);
        else
            WebBrowser->reload();
        return true;
    }
    // A resubmission or any other question of the page is the user's to answer.
    if (Confirm || Text.contains(QStringLiteral("请单击“重试”再次发送信息")))
        return plugmsg::Show(this, Text.left(500), Caption, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel)
               == QMessageBox::Ok;
    return true;
}

void TFrmOnline::accountPagesDone()
{
    Deadline->Read();
    // A card list longer than the walk goes: the cards not read are said, before anything else.
    if (m_session->CardsCut && (OperationCode == 1 || OperationCode == 2 || !m_session->HasRequestedAccount()))
        plugmsg::Show(this, TCmbSession::CardsCutText(), Caption, QMessageBox::Information);
    switch (OperationCode) {
    case 1:
    case 2:
        if (RunNewAcctDialog(this, &m_session->Accounts, m_call.SysInfo, LoginHolder->GetCardNumber(), false) == 1) {
            ShowStatus(QStringLiteral("导出账号..."));
            ExportAccounts();
            finish(QDialog::Accepted);
        } else
            finish(QDialog::Rejected);
        break;
    case 5: {
        if (!m_session->WorkFrameDoc()) {
            pluglog::LogErr(QStringLiteral("插件异常：找不到帧。错误代码：1000。"));
            ReportServerTimeout(QStringLiteral("账户页面"));
            return;
        }
        if (!m_session->HasRequestedAccount()) {
            pluglog::LogErr(QStringLiteral("account %1 not found").arg(pluglog::MaskSecrets(AcctNo)));
            reportAccountNotFound();
            return;
        }
        const THtmlNode frame = m_session->WorkFrameDoc();
        m_readingStatement = true;
        if (LoginTypeCode != QLatin1String("C")) {
            Deadline->Ask(accountShown(), QStringLiteral("交易查询页面"));
            runScript(frame, cmb::HistoryQueryScript());
            m_accountNotListed = false;
            CallUntilDone(this, [this] { return pollHistoryQuery(); }, [this] {
                // A page that never listed the account says so; one that never came is the server's.
                if (m_accountNotListed)
                    reportAccountNotFound();
                else
                    ReportServerTimeout(Deadline->Where());
            });
        } else {
            Deadline->Ask(accountShown(), QStringLiteral("账单列表"));
            runScript(frame, cmb::StatementSurveyScript());
            OnSystemBusy = [this] {
                if (WebBrowser->HasDocument())
                    runScript(m_session->WorkFrameDoc(), cmb::StatementSurveyScript());
            };
            CallUntilDone(this, [this] { return pollStatementList(); }, [this] { ReportServerTimeout(Deadline->Where()); });
        }
        break;
    }
    default:
        break;
    }
}

bool TFrmOnline::pollHistoryQuery()
{
    if (WebBrowser->IsLoading() || !m_session->IsHistoryQueryReady())
        return false;
    // A page that does not list the account may still be the old one of a slow reload: the poller goes
    // on until its time-out, which then reports the account missing.
    if (!m_session->SelectCardAndSubAccount(m_accountNotListed))
        return false;
    m_accountNotListed = false;
    Deadline->Read();
    QTimer::singleShot(0, this, [this] {
        const QDate today = QDate::currentDate();
        TDateTime begin = jetdate::fromDate(QDate(today.year(), today.month(), 1)), end = jetdate::now();
        SelectDateRange(this, Caption, begin, end);
        m_session->PeriodBegin = begin;
        m_session->PeriodEnd = end;
        Deadline->Ask(accountShown(), QStringLiteral("交易记录"));
        m_session->SubmitHistoryQuery();
        HistoryPages->Start(&WebBrowser->Dom());
        ShowStatus(QStringLiteral("正在查询交易记录..."));
    });
    return true;
}

bool TFrmOnline::pollStatementList()
{
    if (WebBrowser->IsLoading() || !m_session->StatementListShown())
        return false;
    OnSystemBusy = {};
    Deadline->Read();
    QTimer::singleShot(0, this, [this] {
        TSelMonthForm picker(this);
        picker.cbMonth->addItem(QStringLiteral("[未出账单查询]"));
        picker.cbMonth->addItems(m_session->StatementMonths());
        picker.cbMonth->setCurrentIndex(0);
        if (picker.exec() != QDialog::Accepted) {
            finish(QDialog::Rejected);
            return;
        }
        StatementMonth = picker.cbMonth->currentIndex() > 0 ? picker.cbMonth->currentText() : QString();
        Deadline->Ask(accountShown(), StatementMonth.isEmpty() ? QStringLiteral("未出账单") : StatementMonth + QStringLiteral("账单"));
        m_unbilledAsked = StatementMonth.isEmpty();
        m_session->OpenStatement(StatementMonth);
        CallUntilDone(
            this,
            [this] {
                if (WebBrowser->IsLoading() || !m_session->ParseStatementPage())
                    return false;
                QTimer::singleShot(0, this, [this] { transactionsDone(); });
                return true;
            },
            [this] { ReportServerTimeout(Deadline->Where()); });
    });
    return true;
}

void TFrmOnline::transactionsDone()
{
    Deadline->Read();
    m_readingStatement = false;
    // What did not come goes with the account to the import, which says it with the adjustment to the
    // bank's balance that stands for it; said here when the account was not written.
    if (!m_session->TransactionsDone() || !m_session->HasRequestedAccount())
        m_session->Accounts.Transactions.LeftOut.Show(this, Caption);
    finish(QDialog::Accepted);
}
