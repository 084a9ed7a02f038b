// The online window on the stand-in bank served over https from 127.0.0.1: the page made ready and
// switched to the login type of the request, the page's message boxes, closing the window while the page
// loads, a server whose certificate the engine was not told to accept, and the window's picture.
#include "BankBrowser.h"
#include "BrowserHelpers.h"
#include "CMBAccountUnt.h"
#include "GalvickSettings.h"
#include "Gbk.h"
#include "OnlinePictures.h"
#include "ExchangeXml.h"
#include "EventWait.h"
#include "CmbStandInBank.h"
#include "LogUtils.h"
#include "LoginFrm.h"
#include "OnlineFrm.h"
#include "Pacing.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "UrlCatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cmblogin_test {
namespace {

using testwait::waitFor;

class CmbLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(bank);
        bank->clear();
        // The plug-in's setting file belongs to this test alone.
        m_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        cmbsite::writeSettings(bank->address());
        cmbsite::serveLogin(bank->pages);
        pluglog::SetLogFolder(dir.path());
        pluglog::InitLog(QStringLiteral("GalvickLogin"));
        plugpace::TPacing fast;
        fast.CheckInterval = 50;
        fast.PageInterval = 20;
        fast.KeyPause = 1;
        fast.LockPoll = 1;
        plugpace::SetPacing(fast);
        plugmsg::SetHook([this](QWidget *, const QString &Text, const QString &Caption, QMessageBox::Icon,
                                QMessageBox::StandardButtons) {
            boxes << Text;
            captions << Caption;
            return QMessageBox::Ok;
        });
        call.Result = &result;
    }
    void TearDown() override
    {
        plugmsg::SetHook({});
        plugpace::SetPacing(plugpace::TPacing());
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
        cmb::SetCurrentCardText(QString());
        if (bank)
            bank->clear();
        qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString pageValue(TFrmOnline &Form, const QString &Name)
    {
        IHtmlDom &dom = Form.WebBrowser->Dom();
        const QList<THtmlNode> found = dom.ElementsByName(dom.Document(), Name);
        return found.isEmpty() ? QStringLiteral("<none>") : dom.Value(found.first());
    }
    int loginRequests() const { return bank->requestsFor("Login.aspx"); }
    // Shows Form, presses "开 始" and waits until the bank's login page is ready for the user.
    static bool loginPageReady(TFrmOnline &Form)
    {
        Form.show();
        Form.btnGO->click();
        return waitFor([&] { return Form.Stage == 2; });
    }
    // How long one request to the bank may take.
    static void setRequestDeadline(int Ms)
    {
        plugpace::TPacing pacing = plugpace::Pacing();
        pacing.RequestDeadline = Ms;
        plugpace::SetPacing(pacing);
    }

    cmbsite::StandInBank *bank = cmbsite::StandInBank::instance();
    QTemporaryDir dir;
    TResultXml result;
    TOnlineCall call;
    QStringList boxes, captions;

private:
    QByteArray m_config;
};

TEST_F(CmbLoginTest, ACreditCardAccountOpensTheCreditCardLogin)
{
    call.ClientNo = QStringLiteral("4392250000001234");
    call.AcctNo = QStringLiteral("招行4392250000001234-信用卡(人民币)");
    call.AcctName = QStringLiteral("招行信用卡");
    call.Operation = 5;
    TFrmOnline form(call);
    form.show();
    form.btnGO->click();
    EXPECT_FALSE(form.btnGO->isEnabled());
    ASSERT_TRUE(waitFor([&] { return form.Stage == 2; })) << form.lblInfo->text().toStdString();
    EXPECT_EQ(form.pcLoginTypes->currentIndex(), 1);
    EXPECT_EQ(form.CurrentLoginTypeCode(), QStringLiteral("C"));
    EXPECT_EQ(form.LoginHolder->cmbBranch_A->currentText(), QStringLiteral("北京"));
    EXPECT_EQ(form.LoginHolder->cmbIDType_B->count(), 2);
    EXPECT_TRUE(form.pnlHolderBorder->isVisible());
    EXPECT_EQ(form.lblLoginInfo->text(), QStringLiteral("连接成功。"));
    EXPECT_TRUE(waitFor([&] { return pageValue(form, QStringLiteral("LoginType")) == QStringLiteral("C"); }));
    EXPECT_TRUE(waitFor([&] { return pageValue(form, QStringLiteral("IdNo_Ctrl")) == call.ClientNo; }))
        << pageValue(form, QStringLiteral("IdNo_Ctrl")).toStdString();
    EXPECT_EQ(pageValue(form, QStringLiteral("DebitCardNo_Ctrl")), QString());

    // The window's picture while the user logs in.
    const QString shots = qEnvironmentVariable("LARKSPEND_GALVICK_SHOTS");
    if (!shots.isEmpty())
        form.grab().save(shots + QStringLiteral("/login.png"));

    // A wrong password reported by the page: the text is shown and a fresh page is loaded.
    const int before = loginRequests();
    EXPECT_TRUE(form.PageMessage(QStringLiteral("登录失败：密码错误！"), false));
    ASSERT_TRUE(waitFor([&] { return boxes.contains(QStringLiteral("登录失败：密码错误！")); }));
    EXPECT_EQ(captions.last(), QStringLiteral("中国招商银行联网操作"));
    ASSERT_TRUE(waitFor([&] { return loginRequests() > before && form.Stage == 2; }));

    // While the page is being fetched a failure text is not the user's.
    form.Stage = 1;
    boxes.clear();
    form.PageMessage(QStringLiteral("登录失败：密码错误！"), false);
    testwait::pump(200);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(form.Stage, 1);
    form.Stage = 2;

    // A question of the page is asked, never answered unseen.
    EXPECT_TRUE(form.PageMessage(QStringLiteral("请单击“重试”再次发送信息"), true));
    EXPECT_EQ(boxes.size(), 1);

    // The bank's time-out ends the window.
    form.PageMessage(QStringLiteral("登录失败：无效登录请求，可能是您超时未操作！请重新打开登录页面"), false);
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(boxes.last(), QStringLiteral("操作超时．请重试．"));
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(PendingCallCount(), 0);
}

// A box of the bank's page reaches the error log without a figure of it; a step of a page walker that
// fails takes the application's exception route.
TEST_F(CmbLoginTest, PageBoxesAndFailedStepsReachTheErrorLogWithoutFigures)
{
    TFrmOnline form(call);
    EXPECT_TRUE(form.PageMessage(QStringLiteral("尊敬的客户：您的账户 6225 8800 0000 1111 本月支出 1,234.56 元"), false));
    form.AccountPages->OnException(QStringLiteral("插件错误：找不到表格"));
    QFile log(pluglog::ErrorPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = gbk::decode(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("application exception: 插件错误：找不到表格"))) << text.toStdString();
    const qsizetype at = text.indexOf(QStringLiteral("BrowserShowMessage:"));
    ASSERT_GE(at, 0) << text.toStdString();
    const QString line = text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at);
    EXPECT_TRUE(line.contains(QStringLiteral("本月支出")));
    for (const QChar c : line)
        EXPECT_FALSE(c.isDigit()) << line.toStdString();
}

// The login that fails again and again starts anew a few times only; then the run ends and says so.
TEST_F(CmbLoginTest, ALoginFailingAgainAndAgainEndsTheRun)
{
    TFrmOnline form(call);
    form.show();
    form.btnGO->click();
    ASSERT_TRUE(waitFor([&] { return form.Stage == 2; }));
    for (int i = 0; i < 4 && form.isVisible(); ++i) {
        ASSERT_TRUE(waitFor([&] { return form.Stage == 2 || !form.isVisible(); }));
        form.PageMessage(QStringLiteral("登录失败：密码错误！"), false);
        testwait::pump(50);
    }
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(boxes.count(QStringLiteral("登录失败：密码错误！")), 4);
    EXPECT_EQ(boxes.last(), QStringLiteral("网银登录多次未成功，本次联网已结束。请稍后重试。"));
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// A bank site that cannot be reached is said at once; "重试" tries again, "退出" ends the run.
TEST_F(CmbLoginTest, AnUnreachableSiteIsSaidAndRetryAndExitWork)
{
    cmbsite::writeSettings(QStringLiteral("https://127.0.0.1:1"));
    QList<QMessageBox::StandardButton> answers{QMessageBox::Retry, QMessageBox::Abort};
    TFrmOnline form(call);
    // Behind each question the login holder shows the plug-in's own page, never the engine's error page.
    QStringList behind;
    plugmsg::SetHook([&](QWidget *, const QString &Text, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
        boxes << Text;
        const auto *own = form.findChild<QLabel *>(QStringLiteral("lblHolderPage"));
        const auto *engine = form.findChild<QWidget *>(QStringLiteral("WebBrowser"));
        behind << QStringLiteral("%1|%2").arg(own && own->isVisible() ? own->text() : QStringLiteral("-"),
                                              engine && engine->isVisible() ? QStringLiteral("engine") : QStringLiteral("-"));
        const QString shots = qEnvironmentVariable("LARKSPEND_GALVICK_SHOTS");
        if (!shots.isEmpty() && behind.size() == 1)
            form.grab().save(shots + QStringLiteral("/unreachable.png"));
        return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
    });
    form.show();
    form.btnGO->click();
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }, 30000)) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes, QStringList(2, QStringLiteral("无法连接招商银行网站，请检查网络连接。\r\n是否重试？")));
    EXPECT_EQ(behind, QStringList(2, QStringLiteral("无法连接银行网站。|-")));
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(PendingCallCount(), 0);
}

// A login the bank never answers (the request stays open) ends once a request may take no longer: the
// run says so and the window closes, with nothing left waiting.
TEST_F(CmbLoginTest, ALoginTheBankNeverAnswersEndsWithAMessage)
{
    bank->hanging << cmbsite::LoginFolder + "GenIndex.aspx";
    call.ClientNo = QStringLiteral("6225880000001111");
    call.Operation = 1;
    TFrmOnline form(call);
    ASSERT_TRUE(loginPageReady(form));
    setRequestDeadline(1500); // the login page itself loads at the usual pace on a busy machine
    form.RzBitBtn1->click();
    ASSERT_TRUE(waitFor([&] { return bank->requestsFor("GenIndex.aspx") > 0; }));
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }, 20000)) << form.lblInfo->text().toStdString();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("服务器超时没有返回．请检查网络连接或稍后重试．\r\n（登录）")});
    EXPECT_EQ(captions, QStringList{QStringLiteral("中国招商银行联网操作")});
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(PendingCallCount(), 0);
    EXPECT_EQ(result.Doc()->Root()->ChildCount(), 0);
}

// A login the bank refused is an answer: while the user reads the bank's text for longer than a request
// may take, the run neither says the server kept silent nor ends; the login starts again.
TEST_F(CmbLoginTest, ALoginTheBankRefusedIsNotTakenForASilentServer)
{
    bank->pages[cmbsite::LoginFolder + "GenIndex.aspx"] = "<html><body><script>alert('登录失败：密码错误！');</script></body></html>";
    plugmsg::SetHook([this](QWidget *, const QString &Text, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
        boxes << Text;
        testwait::pump(1500); // the user reads the box
        return QMessageBox::Ok;
    });
    call.ClientNo = QStringLiteral("6225880000001111");
    call.Operation = 1;
    TFrmOnline form(call);
    ASSERT_TRUE(loginPageReady(form));
    setRequestDeadline(500); // the login page itself loads at the usual pace on a busy machine
    const int before = loginRequests();
    form.RzBitBtn1->click();
    ASSERT_TRUE(waitFor([&] { return loginRequests() > before && form.Stage == 2; }, 20000)) << boxes.join(QLatin1Char('|')).toStdString();
    testwait::pump(1000);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("登录失败：密码错误！")});
    EXPECT_TRUE(form.isVisible());
    form.btnCancel->click();
}

TEST_F(CmbLoginTest, ADebitLoginWithTwoCardsCreatesEveryAccount)
{
    cmbsite::serveDebitSite(bank->pages);
    call.ClientNo = QStringLiteral("6225880000001111");
    call.Operation = 1;
    TFrmOnline form(call);
    form.show();
    // The account-mapping dialog is answered with its own button once it shows.
    QStringList dialogs;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == &form || dialogs.contains(w->objectName()))
            return;
        dialogs << w->objectName();
        for (const char *name : {"btnNext", "btnOK"})
            if (auto *b = w->findChild<QPushButton *>(QLatin1String(name)))
                QTimer::singleShot(0, b, &QPushButton::click);
    });
    answer.start();
    form.btnGO->click();
    ASSERT_TRUE(waitFor([&] { return form.Stage == 2; }));
    EXPECT_EQ(form.CurrentLoginTypeCode(), QStringLiteral("A"));
    form.RzBitBtn1->click();
    ASSERT_TRUE(waitFor([&] { return form.Stage == 3; })) << form.lblInfo->text().toStdString();
    EXPECT_EQ(form.LoginTypeCode, QStringLiteral("A"));
    EXPECT_FALSE(form.pnlHolderBorder->isVisible());
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }, 20000)) << form.lblInfo->text().toStdString();
    answer.stop();
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("TNewAcctDlg"), QStringLiteral("TNewAcctConfirmDlg")}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(form.Session().Accounts.Count(), 4);
    EXPECT_EQ(cmb::CurrentCardText(), QStringLiteral("一卡通 6225880000002222"));
    TXmlNode *list = result.FindSection(QStringLiteral("ACCTLIST"), false);
    ASSERT_TRUE(list);
    QStringList numbers;
    for (const auto &c : list->Children())
        if (c->Name() == QLatin1String("ACCOUNT"))
            numbers << c->AttrText(QStringLiteral("NAME"));
    EXPECT_EQ(numbers.size(), 4) << numbers.join(QLatin1Char('|')).toStdString();
    cmb::SetCurrentCardText(QString());
}

TEST_F(CmbLoginTest, OneSubAccountsHistoryIsDownloaded)
{
    cmbsite::serveDebitSite(bank->pages);
    call.ClientNo = QStringLiteral("6225880000001111");
    call.AcctNo = QStringLiteral("招行一卡通 6225880000001111-00002(人民币)");
    call.AcctName = QStringLiteral("招行定期");
    call.Operation = 5;
    TFrmOnline form(call);
    form.show();
    QStringList dialogs;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == &form || dialogs.contains(w->objectName()))
            return;
        dialogs << w->objectName();
        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btnOk")))
            QTimer::singleShot(0, b, &QPushButton::click);
    });
    answer.start();
    form.btnGO->click();
    ASSERT_TRUE(waitFor([&] { return form.Stage == 2; }));
    form.RzBitBtn1->click();
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }, 30000)) << form.lblInfo->text().toStdString();
    answer.stop();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("TDlgSelDataRange")});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // The frame's script asked the frame's own folder for the query page.
    EXPECT_EQ(bank->requestsFor(cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx"), 1);
    EXPECT_EQ(bank->requestsFor(cmbsite::LoginFolder + "am_QueryHistoryTrans.aspx"), 0);
    TXmlNode *acct = result.FindAcctNode(QStringLiteral("招行定期"), false);
    ASSERT_TRUE(acct);
    TXmlNode *list = result.FindSection(QStringLiteral("TRANSLIST"), false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ChildCount(), 3);
    cmb::SetCurrentCardText(QString());
}

TEST_F(CmbLoginTest, ARequestedCardTheBankDoesNotListIsReportedAtOnce)
{
    cmbsite::serveDebitSite(bank->pages);
    call.ClientNo = QStringLiteral("6225880000001111");
    call.AcctNo = QStringLiteral("招行一卡通 6225880000009999-00001(人民币)");
    call.AcctName = QStringLiteral("旧卡");
    call.Operation = 5;
    TFrmOnline form(call);
    form.show();
    form.btnGO->click();
    ASSERT_TRUE(waitFor([&] { return form.Stage == 2; }));
    form.RzBitBtn1->click();
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }, 30000)) << form.lblInfo->text().toStdString();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("网银中没有找到要更新的账户："))) << boxes[0].toStdString();
    // The card number is shown masked.
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("6225880000009999")));
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(result.FindSection(QStringLiteral("TRANSLIST"), false));
    cmb::SetCurrentCardText(QString());
}

TEST_F(CmbLoginTest, ACreditCardStatementMonthIsDownloadedForTheDollarAccount)
{
    cmbsite::serveCreditSite(bank->pages);
    call.ClientNo = QStringLiteral("4392250000001234");
    call.AcctNo = QStringLiteral("招行4392250000001234-信用卡(美元)");
    call.AcctName = QStringLiteral("招行美元卡");
    call.Operation = 5;
    TFrmOnline form(call);
    form.show();
    QStringList dialogs;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == &form || dialogs.contains(w->objectName()))
            return;
        dialogs << w->objectName();
        if (auto *months = w->findChild<QComboBox *>(QStringLiteral("cbMonth"))) {
            EXPECT_EQ(months->itemText(0), QStringLiteral("[未出账单查询]"));
            months->setCurrentIndex(months->findText(QStringLiteral("2006-03")));
        }
        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btnOk")))
            QTimer::singleShot(0, b, &QPushButton::click);
    });
    answer.start();
    form.btnGO->click();
    ASSERT_TRUE(waitFor([&] { return form.Stage == 2; }));
    EXPECT_EQ(form.CurrentLoginTypeCode(), QStringLiteral("C"));
    form.RzBitBtn1->click();
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }, 30000)) << form.lblInfo->text().toStdString();
    answer.stop();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("SelMonthForm")}) << boxes.join(QLatin1Char('|')).toStdString() << form.Session().Accounts.Count();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.StatementMonth, QStringLiteral("2006-03"));
    bool sent = false;
    for (const testenv::TlsRequest &r : bank->requests())
        sent = sent || (r.Path == cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx" && r.Query.contains("IN_YYYYMM%3D200603")
                        && r.Query.contains("IN_STMT_SYSTEM%3DUSD"));
    EXPECT_TRUE(sent);
    ASSERT_TRUE(result.FindAcctNode(QStringLiteral("招行美元卡"), false));
    TXmlNode *list = result.FindSection(QStringLiteral("TRANSLIST"), false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ChildCount(), 3);
    cmb::SetCurrentCardText(QString());
}

TEST_F(CmbLoginTest, ClosingTheWindowWhileThePageLoadsEndsEveryPoller)
{
    call.ClientNo = QStringLiteral("6225880000001111");
    call.Operation = 1;
    TFrmOnline form(call);
    form.show();
    form.btnGO->click();
    EXPECT_EQ(form.Stage, 1);
    EXPECT_GT(PendingCallCount(), 0);
    form.btnCancel->click();
    EXPECT_EQ(PendingCallCount(), 0);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    // Nothing was written: the result is the document as the builder made it.
    EXPECT_EQ(result.Doc()->Root()->ChildCount(), 0);
}

TEST_F(CmbLoginTest, TheWindowShowsItsTwoSources)
{
    TFrmOnline form(call);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("中国招商银行网银"));
    EXPECT_EQ(form.size(), QSize(513, 313));
    EXPECT_EQ(form.pcDataSource->tabText(0), QStringLiteral("网银直联"));
    EXPECT_EQ(form.pcDataSource->tabText(1), QStringLiteral("文件导入"));
    EXPECT_FALSE(form.pnlHolderBorder->isVisible());
    // A shipped plug-in's window calls itself no test version.
    for (const QLabel *l : form.findChildren<QLabel *>())
        EXPECT_FALSE(l->text().contains(QStringLiteral("测试版"))) << l->text().toStdString();
    // No file named: the window says so and stays open.
    form.pcDataSource->setCurrentIndex(1);
    EXPECT_FALSE(form.ImportFile());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择数据文件！")});
    form.edtFileName->setText(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(form.ImportFile());
    EXPECT_EQ(boxes.last(), QStringLiteral("数据文件不存在，请重新选择！"));
    EXPECT_TRUE(form.btnGO->isEnabled());
    EXPECT_TRUE(form.isVisible());
    const QString shots = qEnvironmentVariable("LARKSPEND_GALVICK_SHOTS");
    if (!shots.isEmpty()) {
        form.grab().save(shots + QStringLiteral("/file.png"));
        form.pcDataSource->setCurrentIndex(0);
        form.grab().save(shots + QStringLiteral("/net.png"));
    }
}

TEST_F(CmbLoginTest, AServerWithACertificateTheEngineWasNotToldToAcceptIsRefused)
{
    // A second server with a key of its own: the same page, but nothing makes its certificate trusted.
    QByteArray page = cmbsite::sitePage("Login.aspx");
    testenv::LocalTlsServer other([&page](const testenv::TlsRequest &) { return testenv::TlsReply{200, page, "text/html; charset=utf-8"}; });
    cmbsite::writeSettings(other.url());
    call.ClientNo = QStringLiteral("6225880000001111");
    call.Operation = 1;
    TFrmOnline form(call);
    form.show();
    form.btnGO->click();
    ASSERT_TRUE(form.WebBrowser);
    ASSERT_TRUE(waitFor([&] { return form.WebBrowser->HasDocument() && !form.WebBrowser->IsLoading(); }));
    EXPECT_FALSE(form.WebBrowser->LastLoadOk());
    testwait::pump(300);
    // The handshake failed: no request reached the server and the login page never became ready.
    EXPECT_TRUE(other.requests.isEmpty());
    EXPECT_EQ(form.Stage, 1);
    EXPECT_EQ(form.lblLoginInfo->text(), QStringLiteral("正在连接网银，请稍候..."));
    EXPECT_EQ(loginRequests(), 0);
    form.btnCancel->click();
    EXPECT_EQ(PendingCallCount(), 0);
}

TEST_F(CmbLoginTest, TheHelpButtonOpensTheHelpPageOfTheSettingsOnlyOverHttps)
{
    cmbtest::UrlCatcher browser;
    TFrmOnline form(call);
    form.show();
    form.btnHelp->click();
    EXPECT_EQ(browser.Opened, QStringList{QStringLiteral("https://www.tovrin.com.cn/larkspend/onlinehelp/plugin/galvick.htm")});
    cmbsite::writeSettings(bank->address(), QStringLiteral("https://help.example/cmb/galvick.htm"));
    form.btnHelp->click();
    EXPECT_EQ(browser.Opened.last(), QStringLiteral("https://help.example/cmb/galvick.htm"));
    // A plain http page is never opened: the built-in https page is.
    cmbsite::writeSettings(bank->address(), QStringLiteral("http://help.example/cmb/galvick.htm"));
    form.btnHelp->click();
    EXPECT_EQ(browser.Opened.size(), 3);
    EXPECT_EQ(browser.Opened.last(), QStringLiteral("https://www.tovrin.com.cn/larkspend/onlinehelp/plugin/galvick.htm"));
}

TEST_F(CmbLoginTest, TheAnimationRunsFromTheStartUntilTheWindowEnds)
{
    call.ClientNo = QStringLiteral("6225880000001111");
    call.Operation = 1;
    TFrmOnline form(call);
    form.show();
    EXPECT_EQ(form.amFlag->objectName(), QStringLiteral("amFlag"));
    EXPECT_FALSE(form.amFlag->Playing());
    form.btnGO->click();
    EXPECT_TRUE(form.amFlag->Playing());
    const int first = form.amFlag->Frame();
    ASSERT_TRUE(waitFor([&] { return form.amFlag->Frame() != first; }));
    // Frames differ from each other (the packet travels).
    EXPECT_NE(cmb::FlagFrame(0, QSize(88, 40)).toImage(), cmb::FlagFrame(12, QSize(88, 40)).toImage());
    form.btnCancel->click();
    EXPECT_FALSE(form.amFlag->Playing());
    EXPECT_EQ(form.amFlag->Frame(), 0);
}

} // namespace
} // namespace cmblogin_test
