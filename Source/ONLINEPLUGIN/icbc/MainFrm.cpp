#include "MainFrm.h"

#include "BalloonHint.h"
#include "BankBrowser.h"
#include "CardTypeSupportedDlg.h"
#include "FerrowSettings.h"
#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "NewAcctDlgUnt.h"
#include "PlugTypePublicUnt.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "StatementWriter.h"
#include "SysInfoUnt.h"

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

#include <exception>

namespace {

const QString FileCaption = QStringLiteral("工行网银联网操作");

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
        amFlag = new QLabel(tsNet);
        amFlag->setObjectName(QStringLiteral("amFlag"));
        amFlag->setFixedSize(16, 16);
        status->addWidget(amFlag);
        lblStatus = new QLabel(tsNet);
        lblStatus->setObjectName(QStringLiteral("lblStatus"));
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
    tmGetAccountInfo.setInterval(1000);
    tmHint.setInterval(10000);
    tmHint.setSingleShot(true);
    tmHint.start();
    Hint = new TBalloonHintWindow(this, 1);

    connect(btnGO, &QPushButton::clicked, this, [this] { guarded("btnGOClick", [this] { btnGOClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] {
        icbc::OpenLink(QStringLiteral("https://") + icbc::Hosts().HelpHost
                       + QStringLiteral("/larkspend/onlinehelp/plugin/ferrow.htm"));
    });
    connect(LabHttp, &QLabel::linkActivated, this, [] {
        icbc::OpenLink(QStringLiteral("https://") + icbc::Hosts().PublicHost + QStringLiteral("/wangyin_xitong/alert_1.jsp"));
    });
    connect(lblLoginNetBank, &QLabel::linkActivated, this,
            [] { icbc::OpenLink(QStringLiteral("https://") + icbc::Hosts().SecureHost + QStringLiteral("/icbc/perbank/index2.jsp")); });
    connect(lblCardTypeSupported, &QLabel::linkActivated, this, [this] {
        ShowCardTypes(this,
                      {QStringLiteral("工行灵通卡"), QStringLiteral("工行e时代卡"), QStringLiteral("工行外汇金卡"),
                       QStringLiteral("工行信用卡(贷记卡)"), QStringLiteral("工行国际卡")},
                      QStringLiteral("电话：400-000-0000"), QStringLiteral("support@tovrin.com"));
    });
    connect(btnBrowse, &QToolButton::clicked, this, [this] { edtFileNameButtonClick(); });
    connect(&tmTimeout, &QTimer::timeout, this, [this] { guarded("tmTimeout", [this] { tmTimeoutTimer(); }); });
    connect(&tmHint, &QTimer::timeout, this, [this] { tmHintTimer(); });
}

TFrmMain::~TFrmMain() { pluglog::Log(QStringLiteral("TFrmMain.FormDestroy")); }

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

void TFrmMain::failBox(const QString &Text) { plugmsg::Show(this, Text, FileCaption, QMessageBox::Information); }

void TFrmMain::btnGOClick()
{
    QString file;
    if (pcDataSource->currentWidget() == tsFile) {
        file = edtFileName->text().trimmed();
        if (!QFileInfo(file).isFile()) {
            plugmsg::Show(this, QStringLiteral("文件不存在，请重新选择！"), QStringLiteral("Larkspend"), QMessageBox::Critical);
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
            HistoryGetDone();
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
            AccountInfoGetDone();
        else {
            Accounts.Clear();
            failBox(QStringLiteral("文件解析不成功。请确保您选择的是从工行网银上下载的数据文件。"));
        }
        return;
    }
    StartLogon();
    amFlag->setText(QStringLiteral("◌"));
    SetStatus(QStringLiteral("正在获取验证码..."));
    btnGO->setEnabled(false);
}

void TFrmMain::makeBrowser()
{
    if (WebBrowser)
        return;
    WebBrowser = new TBankBrowser(pnlHolder);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->AllowedHosts = {icbc::Hosts().SecureHost};
    WebBrowser->AllowLoopbackHttp = icbc::Hosts().LoopbackHttp;
    WebBrowser->resize(1096, 1176);
}

void TFrmMain::StartLogon()
{
    makeBrowser();
    LogonState = 2;
    // A new logon is judged afresh.
    LogonAnswered = false;
    WebBrowser->Navigate(icbc::LogonPageUrl());
    tmTimeout.start();
}

void TFrmMain::tmTimeoutTimer()
{
    tmTimeout.stop();
    if (WebBrowser)
        WebBrowser->stop();
    plugmsg::Show(this, QStringLiteral("服务器长时间没有返回．请稍后重试．"), QStringLiteral("Larkspend"), QMessageBox::Critical);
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

void TFrmMain::AccountInfoGetDone()
{
    pluglog::Log(QStringLiteral("AccountInfoGetDone"));
    if (Operation == 1) {
        if (RunNewAcctDialog(this, &Accounts, m_parse, G_ClientNo, false) == 1) {
            Accounts.History.FixPassbookChange();
            WriteNewOnlineAccts(m_result, &Accounts, m_parse, G_ClientNo, icbc::BankPrefix);
        }
    } else
        WriteKnownOnlineAccts(m_result, &Accounts, m_parse, G_ClientNo, icbc::BankPrefix);
    accept();
}

void TFrmMain::HistoryGetDone()
{
    pluglog::Log(QStringLiteral("HistoryGetDone"));
    if (TICBCBalanceRec *rec = Accounts.BalanceRec) {
        if (!G_AccountName.trimmed().isEmpty()) {
            rec->Name = G_AccountName.trimmed();
            QString number, code, currency;
            ParseAcctTitle(rec->Name, number, code, currency);
            rec->CurrencyType = currency;
        } else
            rec->Name = rec->GetAcctNo();
    }
    Accounts.History.FixPassbookChange();
    icbc::WriteStatement(m_result, Accounts.History, m_parse, Accounts.BalanceRec);
    accept();
}
