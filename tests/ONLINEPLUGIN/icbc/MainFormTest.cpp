// The main window offscreen: its controls, the file tab's runs into the result document, and the
// refusals that keep it open.
#include "EventWait.h"
#include "ExchangeXml.h"
#include "Gbk.h"
#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "MainFrm.h"
#include "NewAcctConfirmDlgUnt.h"
#include "NewAcctDlgUnt.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace mainform_test {
namespace {

const char *SysInfo = "<?xml version=\"1.0\" encoding=\"GB2312\"?><SysInfo><AcctList>"
                      "<AcctInfo Name=\"活期(港币)\" AcctNo=\"工行0000111122223333-00001(港币)\" CardNo=\"0000111122223333\" "
                      "ClientNo=\"0000111122223333\" IsOnline=\"True\" InstID=\"4\" CurrName=\"港元\"/>"
                      "</AcctList></SysInfo>";

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.filePath(QStringLiteral("logs")));
        pluglog::InitLog(QStringLiteral("Ferrow"));
        plugmsg::SetHook([this](QWidget *, const QString &Text, const QString &Caption, QMessageBox::Icon,
                                QMessageBox::StandardButtons) {
            boxes.append(Caption + QLatin1Char('|') + Text);
            return QMessageBox::Ok;
        });
        ASSERT_TRUE(sysDoc.FromText(QString::fromUtf8(SysInfo)));
        parse = std::make_unique<TSysInfoParse>(&sysDoc);
        parse->ParseAll();
    }
    void TearDown() override
    {
        plugmsg::SetHook({});
        icbc::ResetGlobals();
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    QString write(const QString &Name, const QStringList &Lines)
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbk::encode(Lines.join(QStringLiteral("\r\n"))));
        return path;
    }
    QStringList statement(const QString &Currency)
    {
        return {QStringLiteral("中国工商银行个人账户明细-0"),
                QStringLiteral("卡号: 0000111122223333"),
                QStringLiteral("户序号: 00001"),
                QStringLiteral("户类别: 活期"),
                QStringLiteral("交易日期^业务摘要^币种^钞/汇^收入金额^支出金额^余额"),
                QStringLiteral("2006-03-01^工资^%1^钞^1,000.00^0^1,500.00").arg(Currency),
                QStringLiteral("2006-03-05^消费^%1^钞^0^200^1,300.00").arg(Currency),
                QStringLiteral("#%1合计^1000^200").arg(Currency)};
    }
    void useFile(TFrmMain &Form, const QString &File)
    {
        Form.pcDataSource->setCurrentWidget(Form.tsFile);
        Form.edtFileName->setText(File);
    }

    QTemporaryDir dir;
    QStringList boxes;
    TXmlDocument sysDoc;
    std::unique_ptr<TSysInfoParse> parse;
};

TEST_F(MainFormTest, ControlsCarryTheirCaptionsAndNames)
{
    TResultXml result;
    TFrmMain form(nullptr, parse.get(), &result, 5);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("中国工商银行网银"));
    EXPECT_EQ(form.pcDataSource->tabText(0), QStringLiteral("网银直联"));
    EXPECT_EQ(form.pcDataSource->tabText(1), QStringLiteral("文件导入"));
    EXPECT_EQ(form.pcDataSource->currentIndex(), 0);
    for (const char *name : {"btnGO", "btnCancel", "btnHelp", "edtFileName", "lblStatus", "LabHttp",
                             "lblCardTypeSupported", "lblLoginNetBank", "pnlHolder", "pnlHolderBorder"})
        EXPECT_NE(form.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form.btnGO->text(), QStringLiteral("开 始"));
    EXPECT_EQ(form.btnCancel->text(), QStringLiteral("退 出"));
    EXPECT_EQ(form.btnHelp->text(), QStringLiteral("帮 助"));
    EXPECT_EQ(form.tmTimeout.interval(), 300000);
    EXPECT_EQ(form.tmHint.interval(), 10000);
    EXPECT_TRUE(form.tmHint.isActive());
    EXPECT_FALSE(form.tmTimeout.isActive());
    EXPECT_FALSE(form.pnlHolderBorder->isVisible() && form.pnlHolderBorder->width() > 0);
    form.show();
    const QString png = qEnvironmentVariable("LARKSPEND_FERROW_PNG");
    if (!png.isEmpty()) {
        form.grab().save(png + QStringLiteral("-net.png"));
        form.pcDataSource->setCurrentWidget(form.tsFile);
        form.grab().save(png + QStringLiteral("-file.png"));
    }
}

// The card-type dialog shows no support line the plug-in would have made up; the window's loss of focus
// is logged with the title of the window that took it.
TEST_F(MainFormTest, CardTypesShowNoMadeUpSupportAndDeactivationIsLogged)
{
    TResultXml result;
    TFrmMain form(nullptr, parse.get(), &result, 5);
    form.show();
    QString phone, email;
    QStringList types;
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        phone = w->findChild<QLabel *>(QStringLiteral("lblPhone"))->text();
        email = w->findChild<QLineEdit *>(QStringLiteral("edtEmail"))->text();
        auto *list = w->findChild<QListWidget *>(QStringLiteral("lbCardTypes"));
        for (int i = 0; i < list->count(); ++i)
            types << list->item(i)->text();
        static_cast<QDialog *>(w)->accept();
    });
    emit form.lblCardTypeSupported->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(types.size(), 5);
    EXPECT_TRUE(phone.isEmpty()) << phone.toStdString();
    EXPECT_TRUE(email.isEmpty()) << email.toStdString();

    QApplication::setActiveWindow(&form);
    QWidget other;
    other.setWindowTitle(QStringLiteral("记账 2006"));
    other.show();
    QApplication::setActiveWindow(&other);
    QFile log(pluglog::TracePath());
    ASSERT_TRUE(testwait::waitFor([&] {
        log.open(QIODevice::ReadOnly);
        const bool found = gbk::decode(log.readAll()).contains(QStringLiteral("activewindow=记账 ####"));
        log.close();
        return found;
    }));
    log.open(QIODevice::ReadOnly);
    EXPECT_TRUE(gbk::decode(log.readAll()).contains(QStringLiteral("FormDeactivate")));
}

TEST_F(MainFormTest, MissingFileKeepsTheFormOpen)
{
    TResultXml result;
    TFrmMain form(nullptr, parse.get(), &result, 5);
    useFile(form, dir.filePath(QStringLiteral("none.txt")));
    form.btnGO->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Tovrin Larkspend Brellan版|文件不存在，请重新选择！"));
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.btnGO->isEnabled());
}

TEST_F(MainFormTest, StatementFileOfOneAccountIsWrittenWithItsRows)
{
    icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QStringLiteral("工行0000111122223333-00001(港币)"),
                         QStringLiteral("活期(港币)"));
    TResultXml result;
    TFrmMain form(nullptr, parse.get(), &result, 5);
    useFile(form, write(QStringLiteral("hkd.txt"), statement(QStringLiteral("港币"))));
    form.btnGO->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TXmlNode *acct = result.FindAcctNode(QStringLiteral("活期(港币)"), false);
    ASSERT_NE(acct, nullptr);
    EXPECT_EQ(acct->AttrText(QStringLiteral("CURRNAME")), QStringLiteral("港元"));
    const TXmlNode *trans = acct->FirstChild(QStringLiteral("TRANS"));
    EXPECT_EQ(trans->AttrText(QStringLiteral("BEGINDATE")), QStringLiteral("2006-03-01"));
    EXPECT_EQ(trans->AttrText(QStringLiteral("ENDDATE")), QStringLiteral("2006-03-05"));
    EXPECT_EQ(trans->AttrText(QStringLiteral("BEGINBALA")), QStringLiteral("500"));
    EXPECT_EQ(trans->AttrText(QStringLiteral("ENDBALA")), QStringLiteral("1300"));
    // The file's balances are its rows': the bank's balance of today it does not give.
    EXPECT_EQ(acct->FirstChild(QStringLiteral("ACCTSTAT")), nullptr) << result.GetDocumentText().toStdString();
    EXPECT_EQ(result.Doc()->Root()->AttrText(QStringLiteral("KEEPACCTONLINEBALA")), QStringLiteral("True"));
    const TXmlNode *list = result.FindSection(QStringLiteral("TRANSLIST"), false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Children().size(), 2u);
    EXPECT_EQ(G_ClientNo, QStringLiteral("0000111122223333"));
}

TEST_F(MainFormTest, StatementInAnotherCurrencyIsRefusedAndNothingIsReturned)
{
    icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QStringLiteral("工行0000111122223333-00001(人民币)"),
                         QStringLiteral("活期"));
    TResultXml result;
    const QString empty = result.GetDocumentText();
    TFrmMain form(nullptr, parse.get(), &result, 5);
    useFile(form, write(QStringLiteral("usd.txt"), statement(QStringLiteral("美元"))));
    form.btnGO->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("工行网银联网操作|文件解析不成功。")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("活期")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("人民币")));
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(result.GetDocumentText(), empty);
}

TEST_F(MainFormTest, AccountFileUpdatesTheKnownAccount)
{
    icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QString(), QString());
    TResultXml result;
    TFrmMain form(nullptr, parse.get(), &result, 2);
    useFile(form, write(QStringLiteral("acct.txt"), statement(QStringLiteral("港币"))));
    form.btnGO->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TXmlNode *acct = result.FindAcctNode(QStringLiteral("活期(港币)"), false);
    ASSERT_NE(acct, nullptr);
    EXPECT_EQ(acct->AttrText(QStringLiteral("CURRNAME")), QStringLiteral("港元"));
    // No online balance (a file gives none, not 0.00 in the book), and no box saying it was unreadable.
    EXPECT_EQ(acct->FirstChild(QStringLiteral("ACCTSTAT")), nullptr) << result.GetDocumentText().toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

    TFrmMain other(nullptr, parse.get(), &result, 2);
    useFile(other, write(QStringLiteral("junk.txt"), {QStringLiteral("这不是网银文件")}));
    other.btnGO->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("文件解析不成功。请确保您选择的是从工行网银上下载的数据文件。")));
    EXPECT_EQ(other.result(), 0);
}

TEST_F(MainFormTest, ServerSilenceEndsTheRunWithAbort)
{
    TResultXml result;
    TFrmMain form(nullptr, parse.get(), &result, 2);
    form.tmTimeout.setInterval(1);
    form.tmTimeout.start();
    ASSERT_TRUE(testwait::waitFor([&form] { return form.result() == 3; }));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Tovrin Larkspend Brellan版|服务器长时间没有返回．请稍后重试．")});
    EXPECT_FALSE(form.tmTimeout.isActive());
}

TEST_F(MainFormTest, AccountFileForANewClientCreatesTheAccountAfterTheMapping)
{
    icbc::SetCallGlobals(QStringLiteral("0000999900000000"), QString(), QString());
    TResultXml result;
    TFrmMain form(nullptr, parse.get(), &result, 1);
    QStringList statementLines = statement(QStringLiteral("美元"));
    statementLines[1] = QStringLiteral("卡号: 0000999900000000");
    useFile(form, write(QStringLiteral("new.txt"), statementLines));
    // The mapping: the offered name is kept, then "完 成".
    QTimer driver;
    bool stepped = false;
    QObject::connect(&driver, &QTimer::timeout, [&stepped] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *confirm = qobject_cast<TNewAcctConfirmDlg *>(modal))
            confirm->accept();
        else if (auto *dlg = qobject_cast<TNewAcctDlg *>(modal); dlg && !stepped) {
            // Outside this tick: the step opens a dialog of its own.
            stepped = true;
            QTimer::singleShot(0, dlg, [dlg] { dlg->NextStep(); });
        }
    });
    driver.start(20);
    form.btnGO->click();
    driver.stop();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TXmlNode *section = result.FindSection(QStringLiteral("ACCTLIST"), false);
    ASSERT_NE(section, nullptr);
    const TXmlNode *acct = nullptr;
    for (const auto &child : section->Children())
        if (child->Name() == QLatin1String("ACCOUNT"))
            acct = child.get();
    ASSERT_NE(acct, nullptr);
    EXPECT_EQ(acct->AttrText(QStringLiteral("CURRNAME")), QStringLiteral("美元"));
    EXPECT_EQ(acct->FirstChild(QStringLiteral("ACCTDETAIL"))->AttrText(QStringLiteral("ACCTNO")),
              QStringLiteral("工行0000999900000000-00001(美元)"));
    EXPECT_NE(result.FindGroupNode(QStringLiteral("工行-0000999900000000"), false), nullptr);
}

} // namespace
} // namespace mainform_test
