// The logon on a stand-in of the bank's site served over https from 127.0.0.1: the window onto the
// logon table, the answers of the logon servlet, the page's alerts, the runs after the logon, and a
// server whose certificate the engine does not trust.
#include "BankBrowser.h"
#include "EventWait.h"
#include "ExchangeXml.h"
#include "ICBCGlobals.h"
#include "FerrowStandIn.h"
#include "Gbk.h"
#include "BusySpinner.h"
#include "LogUtils.h"
#include "MainFrm.h"
#include "PageDeadline.h"
#include "Pacing.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "SelDataRangeDlg.h"
#include "SysInfoUnt.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace logon_test {
namespace {

using ferrowsite::LogonPath;
using ferrowsite::ServletPath;
using testwait::waitFor;

// The engine learns the site's key before it starts.
::testing::Environment *const engineTrust = ::testing::AddGlobalTestEnvironment(new ferrowsite::EngineTrustEnvironment);

class LogonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.path());
        pluglog::InitLog(QStringLiteral("Ferrow"));
        plugpace::TPacing fast;
        fast.CheckInterval = 1;
        fast.PageInterval = 1;
        plugpace::SetPacing(fast);
        address = std::make_unique<ferrowsite::BankAddress>(site.Base());
        site.Add(LogonPath, "logon.html");
        plugmsg::SetHook([this](QWidget *, const QString &Text, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
            boxes.append(Text);
            return answer;
        });
        icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QString(), QString());
        form = std::make_unique<TFrmMain>(nullptr, &parse, &result, 2);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        plugmsg::SetHook({});
        address.reset();
        icbc::ResetGlobals();
        plugpace::SetPacing(plugpace::TPacing());
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    void answerWith(const char *Page) { site.Add(ServletPath, Page); }
    int logonRequests() const { return site.Requests(LogonPath); }
    bool logonShown()
    {
        const bool shown = waitFor([this] { return form->pnlHolderBorder->width() > 1; });
        if (!shown) {
            QFile log(pluglog::TracePath());
            log.open(QIODevice::ReadOnly);
            ADD_FAILURE() << "requests " << site.server.requests.size() << "\n" << log.readAll().right(1500).toStdString();
        }
        return shown;
    }
    void submit() { form->WebBrowser->RunJavaScript(QStringLiteral("document.getElementsByName('logonform')[0].submit();")); }

    QTemporaryDir dir;
    ferrowsite::StandInSite site{QStringLiteral(LARKSPEND_TEST_DATA "/site")};
    std::unique_ptr<ferrowsite::BankAddress> address;
    TXmlDocument sysDoc;
    TSysInfoParse parse{&sysDoc};
    TResultXml result;
    std::unique_ptr<TFrmMain> form;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

TEST_F(LogonTest, LogonTableIsShownWithTheClientNumberAndAnUnclearAnswerAsks)
{
    answerWith("logon_unclear.html");
    EXPECT_FALSE(form->amFlag->Playing());
    form->btnGO->click();
    EXPECT_FALSE(form->btnGO->isEnabled());
    EXPECT_EQ(form->LogonState, 2);
    // The spinner turns while the bank is worked.
    EXPECT_TRUE(form->amFlag->Playing());
    const int frame = form->amFlag->Frame();
    EXPECT_TRUE(waitFor([this, frame] { return form->amFlag->Frame() != frame; }));
    const QString png = qEnvironmentVariable("LARKSPEND_FERROW_PNG");
    if (!png.isEmpty())
        form->grab().save(png + QStringLiteral("-busy.png"));
    ASSERT_TRUE(logonShown());
    EXPECT_TRUE(form->Deadline->Waiting() || form->LogonRect.isValid());
    EXPECT_GT(form->pnlHolder->width(), 100);
    EXPECT_LE(form->pnlHolderBorder->width(), form->width());
    IHtmlDom &dom = form->WebBrowser->Dom();
    const QList<THtmlNode> inputs = dom.ElementsByName(dom.Document(), QStringLiteral("logonCardNum"));
    ASSERT_FALSE(inputs.isEmpty());
    EXPECT_EQ(dom.Value(inputs.first()), QStringLiteral("0000111122223333"));
    if (!png.isEmpty())
        form->grab().save(png + QStringLiteral("-logon.png"));

    answer = QMessageBox::No;
    submit();
    ASSERT_TRUE(waitFor([this] { return form->result() == 3; }));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("登录失败，是否重新登录？")});
    EXPECT_FALSE(form->amFlag->Playing());
    EXPECT_LE(form->pnlHolderBorder->width(), 1);
}

TEST_F(LogonTest, FailedLogonIsShownAndACorrectOneAfterItIsRecognised)
{
    answerWith("logon_failed.html");
    form->btnGO->click();
    ASSERT_TRUE(logonShown());
    submit();
    ASSERT_TRUE(waitFor([this] { return !boxes.isEmpty() && logonRequests() >= 2 && form->pnlHolderBorder->width() > 1; }));
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("登录失败：您输入的卡号或密码有误")));
    EXPECT_FALSE(boxes.first().contains(QLatin1Char('<')));
    EXPECT_FALSE(form->LogonAnswered);

    answerWith("logon_ok.html");
    submit();
    // The answer is judged: the driver looks for the bank's start page and clicks its way to the overview.
    ASSERT_TRUE(waitFor([this] { return form->AccountPageClicked; }));
    EXPECT_TRUE(form->LogonAnswered);
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(LogonTest, AlertAboutTheVerificationCodeLoadsTheLogonPageAgain)
{
    answerWith("logon_code.html");
    form->btnGO->click();
    ASSERT_TRUE(logonShown());
    submit();
    ASSERT_TRUE(waitFor([this] {
        return !boxes.isEmpty() && form->pnlHolderBorder->width() > 1 && !form->WebBrowser->IsLoading()
               && form->WebBrowser->url().path() == QLatin1String(LogonPath);
    })) << boxes.join(QLatin1Char('|')).toStdString() << " width " << form->pnlHolderBorder->width() << " loading "
        << form->WebBrowser->IsLoading() << " url " << form->WebBrowser->url().path().toStdString() << " result "
        << form->result();
    EXPECT_EQ(boxes.first(), QStringLiteral("验证码错误，请重新输入"));
}

// A box of the bank's page is shown and logged without a figure of it; a script error of the page is
// logged and the page goes on.
TEST_F(LogonTest, ThePagesAlertsAndScriptErrorsReachTheLogWithoutFigures)
{
    answerWith("logon_notice.html");
    form->btnGO->click();
    ASSERT_TRUE(logonShown());
    submit();
    const QString alert = QStringLiteral("尊敬的客户：您本月已转出 12,345.67 元，尾号 5678 的账户余额 8 888.00 元。");
    ASSERT_TRUE(waitFor([&] { return boxes.contains(alert); })) << boxes.join(QLatin1Char('|')).toStdString();
    const auto log = [] {
        QFile f(pluglog::TracePath());
        return f.open(QIODevice::ReadOnly) ? gbk::decode(f.readAll()) : QString();
    };
    ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("Script Error=")); })) << log().right(800).toStdString();
    const QStringList lines = log().split(QLatin1Char('\n'));
    int logged = 0;
    for (const QString &line : lines) {
        const qsizetype at = std::max(line.indexOf(QStringLiteral("showmessage=")), line.indexOf(QStringLiteral("Script Error=")));
        if (at < 0)
            continue;
        ++logged;
        // No digit of the page's text: the time stamp before it is the log's own.
        for (const QChar c : line.mid(at))
            EXPECT_FALSE(c.isDigit()) << line.toStdString();
    }
    EXPECT_EQ(logged, 2) << log().right(800).toStdString();
}

// A logon page that raises its password alert every time it loads starts the logon again a few times
// only, then the run ends and says so.
TEST_F(LogonTest, ALogonPageAlertingOnEveryLoadEndsTheRunAfterAFewTries)
{
    QByteArray alerting = site.Page("logon.html");
    alerting.replace("</body>", "<script>alert(\"请输入密码\");</script></body>");
    site.server.pages.insert(LogonPath, {200, "OK", alerting, "Cache-Control: no-store\r\n", "text/html; charset=utf-8"});
    form->btnGO->click();
    ASSERT_TRUE(waitFor([this] { return !form->isVisible(); }, 30000)) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->result(), 3);
    EXPECT_EQ(boxes.last(), QStringLiteral("网银登录多次未成功，本次联网已结束。请稍后重试。"));
    EXPECT_LE(logonRequests(), 5);
}

// After the logon, a run in which nothing moves (the bank's start page never leads to the overview)
// ends with the server's time-out message instead of staying open without a word.
TEST_F(LogonTest, ARunThatStallsAfterTheLogonEndsWithAMessage)
{
    answerWith("logon_ok.html");
    form->btnGO->click();
    ASSERT_TRUE(logonShown());
    submit();
    // The short deadline starts once the logon is answered, so that a busy machine's slow logon page is
    // not taken for the stall.
    ASSERT_TRUE(waitFor([this] { return form->Deadline->Where() == QStringLiteral("账户总览"); }, 30000));
    plugpace::TPacing pacing = plugpace::Pacing();
    pacing.RequestDeadline = 400;
    plugpace::SetPacing(pacing);
    ASSERT_TRUE(waitFor([this] { return !form->isVisible(); }, 30000));
    EXPECT_EQ(form->result(), 3);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("服务器长时间没有返回．请稍后重试．\r\n（账户总览）")});
}

// A bank site that cannot be reached is said at once; "重试" tries again, "退出" ends the run.
TEST_F(LogonTest, AnUnreachableSiteIsSaidAndRetryAndExitWork)
{
    address.reset(); // its file goes with it: the new one is written after
    address = std::make_unique<ferrowsite::BankAddress>(QStringLiteral("https://127.0.0.1:1"));
    answer = QMessageBox::Retry;
    form->btnGO->click();
    const QString said = QStringLiteral("无法连接工商银行网站，请检查网络连接。\r\n是否重试？");
    ASSERT_TRUE(waitFor([&] { return boxes.contains(said); }, 20000)) << boxes.join(QLatin1Char('|')).toStdString();
    answer = QMessageBox::Abort;
    ASSERT_TRUE(waitFor([&] { return boxes.count(said) == 2; }, 20000))
        << boxes.join(QLatin1Char('|')).toStdString() << [] {
               QFile log(pluglog::TracePath());
               log.open(QIODevice::ReadOnly);
               return log.readAll().right(1500).toStdString();
           }();
    ASSERT_TRUE(waitFor([this] { return !form->isVisible(); }));
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

// While the question about an unreachable site is up (the user reads it), no second one opens; after
// "退出" none follows.
TEST_F(LogonTest, AnUnreachableSiteAsksOneQuestionAtATime)
{
    address.reset();
    address = std::make_unique<ferrowsite::BankAddress>(QStringLiteral("https://127.0.0.1:1"));
    int open = 0, most = 0;
    plugmsg::SetHook([&](QWidget *, const QString &Text, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
        boxes.append(Text);
        most = std::max(most, ++open);
        testwait::pump(2500);
        --open;
        return QMessageBox::Abort;
    });
    form->btnGO->click();
    ASSERT_TRUE(waitFor([this] { return !form->isVisible(); }, 30000));
    testwait::pump(1500);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(LogonTest, OperationZeroIgnoresTheFileAndLogsOn)
{
    QFile file(dir.filePath(QStringLiteral("s.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    TFrmMain zero(nullptr, &parse, &result, 0);
    zero.show();
    zero.pcDataSource->setCurrentWidget(zero.tsFile);
    zero.edtFileName->setText(file.fileName());
    zero.btnGO->click();
    EXPECT_EQ(zero.LogonState, 2);
    EXPECT_FALSE(zero.btnGO->isEnabled());
    ASSERT_TRUE(waitFor([&zero] { return zero.pnlHolderBorder->width() > 1; }));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LogonTest, UpdateRunWalksTheOverviewAndWritesTheKnownAccount)
{
    ASSERT_TRUE(sysDoc.FromText(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><SysInfo><AcctList>"
        "<AcctInfo Name=\"工资卡\" AcctNo=\"工行0000111122223333-00001(人民币)\" IsOnline=\"True\" InstID=\"4\"/>"
        "</AcctList></SysInfo>")));
    parse.ParseAll();
    answerWith("frames.html");
    site.Add("/icbc/perbank/top.jsp", "top.html");
    site.Add("/icbc/perbank/account/overview.jsp", "overview_one.html");
    site.Add("/icbc/perbank/account/balance.jsp", "balance.html");
    site.Add("/icbc/perbank/account/balance_result.jsp", "balance_result.html");
    form->btnGO->click();
    ASSERT_TRUE(logonShown());
    submit();
    ASSERT_TRUE(waitFor([this] { return form->result() == QDialog::Accepted; }, 40000)) << form->lblStatus->text().toStdString();
    const TXmlNode *acct = result.FindAcctNode(QStringLiteral("工资卡"), false);
    ASSERT_NE(acct, nullptr);
    EXPECT_EQ(acct->FirstChild(QStringLiteral("ACCTSTAT"))->AttrText(QStringLiteral("ONLINEBALA")), QStringLiteral("6543.21"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LogonTest, OneAccountRunReadsItsBalanceAndAStatementOfThreePages)
{
    icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QStringLiteral("工行0000111122223333-00001(港币)"),
                         QStringLiteral("活期(港币)"));
    TFrmMain one(nullptr, &parse, &result, 5);
    one.show();
    ferrowsite::AddOneAccountRun(site);
    // The period question: accepted as offered (this month to today).
    QTimer dates;
    QObject::connect(&dates, &QTimer::timeout, [] {
        if (auto *dlg = qobject_cast<TDlgSelDataRange *>(QApplication::activeModalWidget()))
            dlg->CheckAndAccept();
    });
    dates.start(20);
    one.btnGO->click();
    ASSERT_TRUE(waitFor([&one] { return one.pnlHolderBorder->width() > 1; }));
    one.WebBrowser->RunJavaScript(QStringLiteral("document.getElementsByName('logonform')[0].submit();"));
    ASSERT_TRUE(waitFor([&one] { return one.result() == QDialog::Accepted; }, 60000)) << one.lblStatus->text().toStdString();
    const TXmlNode *acct = result.FindAcctNode(QStringLiteral("活期(港币)"), false);
    ASSERT_NE(acct, nullptr);
    EXPECT_EQ(acct->AttrText(QStringLiteral("CURRNAME")), QStringLiteral("港元"));
    EXPECT_EQ(acct->FirstChild(QStringLiteral("ACCTSTAT"))->AttrText(QStringLiteral("ONLINEBALA")), QStringLiteral("1300"));
    EXPECT_EQ(acct->FirstChild(QStringLiteral("TRANS"))->AttrText(QStringLiteral("ENDBALA")), QStringLiteral("1300"));
    const TXmlNode *list = result.FindSection(QStringLiteral("TRANSLIST"), false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Children().size(), 3u);
    EXPECT_EQ(site.Requests("/icbc/perbank/account/hist_result3.jsp"), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LogonTest, ServerWithAnUntrustedCertificateIsRefused)
{
    // Another key than the one the engine was told of, signed by an authority nobody trusts.
    testenv::LocalTlsServer untrusted([this](const testenv::TlsRequest &) { return testenv::TlsReply(200, site.Page("logon.html")); });
    ferrowsite::BankAddress elsewhere(untrusted.url());
    form->btnGO->click();
    ASSERT_TRUE(waitFor([] {
        QFile log(pluglog::ErrorPath());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("certificate refused: 127.0.0.1");
    }));
    testwait::pump(300);
    EXPECT_TRUE(untrusted.requests.isEmpty());
    EXPECT_LE(form->pnlHolderBorder->width(), 1);
    EXPECT_EQ(logonRequests(), 0);
    EXPECT_EQ(form->lblStatus->text(), QStringLiteral("银行网站的安全证书未通过验证，连接已中止。"));
    // The run waits for its time-out.
    EXPECT_TRUE(form->Deadline->Waiting());
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace logon_test
