#include "WebMainFm.h"

#include "BalloonHint.h"
#include "BankSession.h"
#include "CardTypeSupportedDlg.h"
#include "CcbGetData.h"
#include "CcbResult.h"
#include "CcbSettings.h"
#include "HtmlParseUtils.h"
#include "LogUtils.h"
#include "LoginDlgUnt.h"
#include "NewAcctDlgUnt.h"
#include "Pacing.h"
#include "PluginMsg.h"
#include "SelDataRangeDlg.h"
#include "SysInfoUnt.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int WebMainBankId = 1;
const QString ProductTitle = QStringLiteral("Tovrin Larkspend Brellan版");

QLabel *label(QWidget *Parent, const char *Name, const QString &Text, const char *Color = nullptr)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(QLatin1String(Name));
    l->setWordWrap(true);
    if (Color)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(Color)));
    return l;
}

// An owner-only folder for the verify picture.
QString privateTempFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Larkspend/PluginTemp");
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace

TWebMainFm::TWebMainFm(QWidget *Parent, const TSysInfoParse *Parse, TResultXml *Result, int Operation, const QString &ClientNo)
    : QDialog(Parent), m_parse(Parse), m_result(Result)
{
    setObjectName(QStringLiteral("WebMainFm"));
    setWindowTitle(QStringLiteral("中国建设银行网银"));
    setFixedSize(486, 298);
    QFont f(QStringLiteral("SimSun"));
    f.setPointSize(9);
    setFont(f);

    auto *banner = label(this, "Image1", QStringLiteral("中国建设银行 个人网上银行"));
    banner->setFixedHeight(61);
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("background:#0b4a8b; color:white; font-size:18px; font-weight:bold;"));
    lbInfo = label(this, "lbInfo", QStringLiteral("请点击\"开始\"按钮开始联网"));
    lbInfo->setTextFormat(Qt::PlainText); // progress texts carry the bank's account numbers
    amFlag = label(this, "amFlag", QStringLiteral("通信中"));
    amFlag->setVisible(false);
    btnGO = new QPushButton(QStringLiteral("开 始"), this);
    btnGO->setObjectName(QStringLiteral("btnGO"));
    btnGO->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("退 出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("帮 助"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    lblCardTypeSupported = label(this, "lblCardTypeSupported", QStringLiteral("<u>目前支持的卡类型</u>"));
    lblCardTypeSupported->setCursor(Qt::PointingHandCursor);
    lblCardTypeSupported->installEventFilter(this);
    Label1 = label(this, "Label1", QStringLiteral("Tovrin提示："), "red");
    Label3 = label(this, "Label3", QStringLiteral("* 请尽量不要在网吧等公共场所使用网银功能。"));
    Label2 = label(this, "Label2", QStringLiteral("Tovrin申明："), "blue");
    Label4 = label(this, "Label4", QStringLiteral("* 网银功能与银行网银系统使用相同的安全机制和数据加密方式。"));
    Label5 = label(this, "Label5", QStringLiteral("* 在使用过程中，只有获取网银数据的申请信息仅会发送给您所在的银行。敬请放心使用！"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    auto *status = new QHBoxLayout;
    status->addWidget(lbInfo, 1);
    status->addWidget(amFlag);
    layout->addLayout(status);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblCardTypeSupported);
    buttons->addStretch();
    buttons->addWidget(btnGO);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);
    layout->addWidget(Label1);
    layout->addWidget(Label3);
    layout->addWidget(Label2);
    layout->addWidget(Label4);
    layout->addWidget(Label5);
    layout->addStretch();

    connect(btnGO, &QPushButton::clicked, this, &TWebMainFm::btnGOClick);
    connect(btnCancel, &QPushButton::clicked, this, &TWebMainFm::btnCancelClick);
    connect(btnHelp, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.tovrin.com.cn/larkspend/onlinehelp/plugin/haspel.htm")));
    });
    connect(lblCardTypeSupported, &QLabel::linkActivated, this, [] {});
    connect(this, &TWebMainFm::ProgressText, this, &TWebMainFm::showProgress);

    m_balloon = new TBalloonHintWindow(this, 1);
    m_balloon->setParent(this);
    tmStart.setSingleShot(true);
    tmStart.setInterval(10000);
    connect(&tmStart, &QTimer::timeout, this, [this] {
        tmStart.stop();
        if (btnGO->isEnabled()) {
            m_balloon->SetTip(btnGO, btnGO->rect(), windowTitle(), QStringLiteral("请点击这个按钮开始。"));
            m_balloon->ShowFor(5000);
        }
    });
    tmStart.start();

    m_user.Parse = Parse;
    m_user.Operation = Operation;
    m_user.UserNo = ClientNo;
    m_session = std::make_unique<TBankSession>(ccbset::BankBase());
    // A session the bank ended stops every further request as a cancel does.
    m_session->IsCancelled = [this] { return m_user.Stopped(); };
    m_bank = std::make_unique<TGetData>(m_session.get());
    m_bank->OnNotice = [this](const QString &Text) { plugmsg::Show(this, Text, windowTitle(), QMessageBox::Warning); };
    m_user.Bank = m_bank.get();
    m_bank->User = &m_user;
    m_user.Wait = [this](int Ms) { return m_session->Pause(Ms); };
    m_user.OnProgress = [this](const QString &Text) { emit ProgressText(Text); };
}

TWebMainFm::~TWebMainFm() = default;

bool TWebMainFm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == lblCardTypeSupported && Event->type() == QEvent::MouseButtonRelease) {
        ShowCardTypes(this, {QStringLiteral("建行活期账户"), QStringLiteral("建行信用卡")}, QString(), QString());
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

QStringList TWebMainFm::CommaList(const QString &Text)
{
    QStringList out;
    if (Text.trimmed().isEmpty())
        return out;
    for (const QString &item : TCSVGridParser::SplitCommaText(Text))
        out.append(TCSVGridParser::Unquote(item.trimmed()));
    return out;
}

void TWebMainFm::BuildDownloadList(const QString &AcctNo, const QString &AcctName)
{
    ClearDownloadList();
    m_loginAcctNo = AcctNo;
    const QStringList numbers = CommaList(AcctNo), names = CommaList(AcctName);
    const TXmlNode *section = m_parse ? m_parse->FindSection(QStringLiteral("AcctList")) : nullptr;
    if (section)
        for (const auto &child : section->Children()) {
            const TXmlNode *n = child.get();
            if (n->Name() != QLatin1String("AcctInfo"))
                continue;
            const QString no = TSysInfoParse::ReadStrAttr(n, QStringLiteral("AcctNo"), QString());
            const QString name = TSysInfoParse::ReadStrAttr(n, QStringLiteral("Name"), QString());
            if (!TSysInfoParse::ReadBoolAttr(n, QStringLiteral("IsOnline"), false)
                || TSysInfoParse::ReadStrAttr(n, QStringLiteral("ClientNo"), QString()) != m_user.UserNo
                || TSysInfoParse::ReadIntAttr(n, QStringLiteral("InstID"), -1) != WebMainBankId || no.isEmpty())
                continue;
            if (!AcctNo.isEmpty() || !AcctName.isEmpty()) {
                bool hit = false;
                for (const QString &x : numbers)
                    hit = hit || x.compare(no, Qt::CaseInsensitive) == 0;
                for (const QString &x : names)
                    hit = hit || x.compare(name, Qt::CaseInsensitive) == 0;
                if (!hit)
                    continue;
            }
            RDownAcctInfo info;
            info.Name = name;
            info.AcctNo = no;
            info.LastDown = TSysInfoParse::ReadDateAttr(n, QStringLiteral("LastDown"), 0);
            info.ClientNo = TSysInfoParse::ReadStrAttr(n, QStringLiteral("ClientNo"), QString());
            m_download.append(info);
        }
    m_user.Scope.HasForm = true;
    m_user.Scope.LoginAcctNo = m_loginAcctNo;
    m_user.Scope.Entries.clear();
    for (const RDownAcctInfo &d : m_download)
        m_user.Scope.Entries.append({d.ClientNo, d.AcctNo});
}

void TWebMainFm::showProgress(const QString &Text)
{
    lbInfo->setText(QStringLiteral("正在") + Text + QStringLiteral(",请稍等..."));
}

bool TWebMainFm::ask(const QString &Text)
{
    return plugmsg::Show(this, Text, ProductTitle, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TWebMainFm::btnGOClick()
{
    btnGO->setEnabled(false);
    lbInfo->setText(QStringLiteral("正在通信，可能要花几分钟时间，请等候..."));
    lbInfo->repaint();
    amFlag->setVisible(true);
    Run();
}

void TWebMainFm::btnCancelClick()
{
    m_user.Cancelled = true;
    if (!m_working)
        QDialog::reject();
}

void TWebMainFm::reject()
{
    // Escape or the close box: the same as "退 出".
    btnCancelClick();
}

bool TWebMainFm::Login()
{
    const QString folder = privateTempFolder();
    QTemporaryFile image(folder + QStringLiteral("/ls4Temp-XXXXXX.gif"));
    if (folder.isEmpty() || !image.open())
        return false;
    image.close();
    QString userNo = m_user.UserNo, password = m_user.Password, code;
    bool retryImage = true;
    while (retryImage && !m_user.Cancelled) {
        if (!m_bank->FetchVerifyImage(image.fileName())) {
            if (m_user.Cancelled)
                return false;
            // A server that did not answer, or refused the page, is said as such.
            const QString why = m_bank->LastFailure;
            if (ask(why.isEmpty() ? QStringLiteral("附加码获取失败！是否重试？")
                                  : QStringLiteral("附加码获取失败！") + why + QStringLiteral("\r\n是否重试？")))
                continue;
            return false;
        }
        retryImage = false;
        for (;;) {
            if (m_user.Cancelled)
                return false;
            const bool ok = ShowLoginDialog(userNo, password, code, image.fileName(), this);
            if (!ok || m_user.Cancelled)
                return false;
            QString question;
            try {
                if (m_user.Logon(userNo, password, code))
                    return !m_user.Cancelled;
                if (m_user.Cancelled)
                    return false;
                question = QStringLiteral("登录失败！\r\n是否重新登录？");
            } catch (const ECcbError &e) {
                if (m_user.Cancelled)
                    return false;
                question = QStringLiteral("登录失败！") + e.Message() + QStringLiteral("\r\n是否重新登录？");
            }
            if (!ask(question))
                return false;
        }
    }
    return false;
}

void TWebMainFm::Run()
{
    m_working = true;
    m_user.Cancelled = false;
    bool loggedIn = false;
    try {
        loggedIn = Login();
        if (loggedIn) {
            m_user.FetchAccounts();
            // After the bank ended the session, or the walk ended at a page the bank did not give, the
            // accounts listed so far are all there is: no mapping of a partial list, no history; what
            // was read is written and the user told the rest.
            if ((m_user.SessionEnded || m_user.Ended()) && !m_user.Cancelled)
                BuildResult();
            else if (MapAccounts()) {
                DownloadHistory();
                // "退 出" ends the run where it is: nothing read before it (balances, the rows of a
                // statement read in part) goes into the result, and the book stays as it was.
                if (!m_user.Cancelled)
                    BuildResult();
            }
        }
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("run: ") + QString::fromStdString(e.what()));
    }
    m_working = false;
    amFlag->setVisible(false);
    done(loggedIn ? QDialog::Accepted : QDialog::Rejected);
}

bool TWebMainFm::MapAccounts()
{
    if (m_user.Cancelled)
        return false;
    // One named account: no mapping, the download goes on with the accounts the book links.
    if (m_user.Operation == 2)
        return true;
    if (m_user.Operation != 1 && m_user.Operation != 4)
        return false;
    return RunNewAcctDialog(this, &m_user.Banks, m_parse, m_user.UserNo, m_user.Operation == 4) == 1;
}

void TWebMainFm::DownloadHistory()
{
    if ((m_user.Operation != 2 && m_user.Operation != 4) || m_user.Cancelled)
        return;
    const QDate today = QDate::currentDate();
    TDateTime begin = jetdate::fromDate(QDate(today.year(), today.month(), 1));
    TDateTime end = jetdate::fromDate(today);
    if (SelectDateRange(this, windowTitle(), begin, end, 3) != 1)
        return;
    // A page of a statement that does not come cuts that statement, said with it after the run.
    m_user.InHistory = true;
    struct TLeave
    {
        bool &Flag;
        ~TLeave() { Flag = false; }
    } leave{m_user.InHistory};
    std::function<void(TAcctInfo &)> walk = [&](TAcctInfo &a) {
        if (m_user.Stopped() || !m_user.Pause(plugpace::Pacing().RequestPause))
            return;
        try {
            if (a.NeedGetTrans()) {
                if (a.TypeCode == QLatin1String("11"))
                    m_bank->QueryCardHistory(&a, &m_user, begin, end);
                else
                    m_bank->QueryHistory(&a, &m_user, begin, end);
            }
            for (const auto &sub : a.SubAccounts)
                walk(*sub);
        } catch (const std::exception &e) {
            pluglog::LogErr(QStringLiteral("history: ") + QString::fromStdString(e.what()));
        }
    };
    for (const auto &bank : m_user.Banks.Items)
        for (const auto &acct : bank->Accounts) {
            if (m_user.Stopped())
                return;
            walk(*acct);
        }
}

void TWebMainFm::BuildResult()
{
    ::BuildResult(m_user, m_result);
    const QString text = RunReport();
    if (!text.isEmpty() && !m_user.Cancelled)
        plugmsg::Show(this, text, windowTitle(), QMessageBox::Information);
}

QString TWebMainFm::RunReport() const
{
    std::vector<const TAcctInfo *> all;
    std::function<void(const TAcctInfo &)> collect = [&](const TAcctInfo &A) {
        all.push_back(&A);
        for (const auto &sub : A.SubAccounts)
            collect(*sub);
    };
    for (const auto &bank : m_user.Banks.Items)
        for (const auto &acct : bank->Accounts)
            collect(*acct);
    const QString nl = QStringLiteral("\r\n");
    QStringList parts;
    // The book's accounts whose balance the bank did not give keep theirs.
    QStringList unread;
    for (const TAcctInfo *a : all)
        if (!a->LinkedAcct.isEmpty() && a->TypeCode != QLatin1String("91") && a->NeedGetBala() && !a->BalanceRead)
            unread << a->LinkedAcct;
    if (!unread.isEmpty())
        parts << QStringLiteral("网银没有返回以下账户的余额，这些账户的余额没有更新：") + nl + unread.join(nl);
    // What of a statement was not read goes with its account to the import, which says it with the
    // adjustment to the bank's balance; said here for an account the result does not carry.
    for (const TAcctInfo *a : all)
        if (a->StatementIncomplete() && (a->LinkedAcct.isEmpty() || !a->NeedGetBala()))
            parts << StatementLeftOut(*a).Lines(a->ShownName()).join(nl);
    // Running balances the statement did not give: no opening adjustment is made up.
    QStringList noOpening;
    for (const TAcctInfo *a : all) {
        bool anyUnread = false;
        for (const auto &t : a->Trans)
            anyUnread = anyUnread || !t->BalanceRead;
        if (anyUnread && !a->LinkedAcct.isEmpty() && !a->StatementIncomplete() && !StatementEnds(*a).HasOpening)
            noOpening << a->ShownName();
    }
    if (!noOpening.isEmpty())
        parts << QStringLiteral("以下账户对账单上的余额无法读取，没有做期初余额调整：") + nl + noOpening.join(nl);
    if (m_user.Ended() && !m_user.SessionEnded)
        parts << m_user.EndedWhy + QStringLiteral("（") + m_user.EndedAt + QStringLiteral("），本次联网已结束，请稍后重试。");
    if (m_user.SessionEnded) {
        QString part = QStringLiteral("银行结束了本次网银会话");
        if (!m_user.SessionMessage.isEmpty())
            part += QStringLiteral("（") + QString(m_user.SessionMessage).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified()
                    + QStringLiteral("）");
        part += QStringLiteral("，请稍后重新下载。");
        if (m_user.Operation == 2 || m_user.Operation == 4) {
            // The accounts of the request whose statement did not come.
            QStringList missing;
            for (const RDownAcctInfo &d : m_download) {
                bool done = false;
                for (const TAcctInfo *a : all)
                    done = done || (a->AcctNo == d.AcctNo && a->StatementWanted && a->StatementWhole);
                if (!done)
                    missing << d.Name;
            }
            if (!missing.isEmpty())
                part += nl + QStringLiteral("以下账户的交易没有下载：") + nl + missing.join(nl);
        } else
            part += nl + QStringLiteral("账户列表没有下载完整。");
        parts << part;
    }
    return parts.join(nl + nl);
}
