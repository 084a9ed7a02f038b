// Whole calls of the plug-in: the exported library loaded the way the host loads it, and the call's
// frame with the bank form driven through its widgets against the stand-in bank.
#include "ExchangeXml.h"
#include "Gbk.h"
#include "HaspelDescriptor.h"
#include "HaspelFixture.h"
#include "LoginDlgUnt.h"
#include "NewAcctDlgUnt.h"
#include "OffLoop.h"
#include "Pacing.h"
#include "SelDataRangeDlg.h"
#include "StandInBank.h"
#include "TestEnv.h"
#include "WebMainFm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace haspelrun_test {
namespace {

using namespace haspeltest;

TEST(HaspelLibraryTest, ExportsNameTheBankAndItsVersion)
{
    QLibrary lib(QStringLiteral(LARKSPEND_HASPEL_PLUGIN));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto name = reinterpret_cast<TGetPluginNameFn>(lib.resolve("GetPluginName"));
    auto id = reinterpret_cast<TGetPluginIDFn>(lib.resolve("GetPluginID"));
    auto type = reinterpret_cast<TGetPluginTypeFn>(lib.resolve("GetPluginType"));
    auto ver = reinterpret_cast<TGetPluginVerFn>(lib.resolve("GetPluginVer"));
    auto info = reinterpret_cast<TGetPlugInfoFn>(lib.resolve("GetPlugInfo"));
    auto instId = reinterpret_cast<TGetInstitutionIDFn>(lib.resolve("GetInstitutionID"));
    auto instName = reinterpret_cast<TGetInstitutionNameFn>(lib.resolve("GetInstitutionName"));
    auto branches = reinterpret_cast<TGetBranchListStrFn>(lib.resolve("GetBranchListStr"));
    auto online = reinterpret_cast<TDoOnlineFn>(lib.resolve("DoOnline"));
    ASSERT_TRUE(name && id && type && ver && info && instId && instName && branches && online);
    EXPECT_EQ(QByteArray(name()), gbk::encode(QStringLiteral("中国建设银行")));
    EXPECT_EQ(id(), 1);
    EXPECT_EQ(type(), 1);
    EXPECT_DOUBLE_EQ(ver(), 4.62);
    EXPECT_EQ(instId(), 1);
    EXPECT_EQ(QByteArray(instName()), QByteArray(name()));
    EXPECT_TRUE(gbk::decode(branches()).contains(QStringLiteral("苏州分行|322000000")));
    TPlugInfoRec rec{};
    info(&rec);
    EXPECT_EQ(rec.ID, 1);
    EXPECT_EQ(rec.PlugType, 1);
    EXPECT_DOUBLE_EQ(rec.Version, 4.62);
    // Only the plug-in's exports are visible.
    EXPECT_EQ(lib.resolve("_Z16HaspelDescriptorv"), nullptr);
}

// Answers the modal windows of a call as they come up.
class Driver : public QObject
{
public:
    Driver()
    {
        connect(&timer, &QTimer::timeout, this, [this] { step(); });
        timer.start(20);
    }
    QStringList seen;
    QPointer<TWebMainFm> form;
    TDateTime begin = jetdate::encodeDate(2006, 3, 1), end = jetdate::encodeDate(2006, 3, 31);
    QString password = QStringLiteral("pa ss/@~");

private:
    void step()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        // A window left standing (the test went wrong) is closed, so that the call ends.
        if (w->property("driven").toBool()) {
            if (++stuck > 500)
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            return;
        }
        stuck = 0;
        w->setProperty("driven", true);
        seen.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        if (auto *main = qobject_cast<TWebMainFm *>(w)) {
            form = main;
            QMetaObject::invokeMethod(main->btnGO, "click", Qt::QueuedConnection);
        } else if (auto *login = qobject_cast<TLoginDlg *>(w)) {
            login->edtPass->setText(password);
            login->edtAddPass->setText(QStringLiteral("ab12"));
            QMetaObject::invokeMethod(login->btnOk, "click", Qt::QueuedConnection);
        } else if (auto *range = qobject_cast<TDlgSelDataRange *>(w)) {
            range->SetDates(begin, end);
            QTimer::singleShot(0, range, [range] { range->CheckAndAccept(); });
        } else if (auto *map = qobject_cast<TNewAcctDlg *>(w)) {
            QTimer::singleShot(0, map, [map] { map->accept(); });
        } else if (auto *dlg = qobject_cast<QDialog *>(w))
            QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
    }
    QTimer timer;
    int stuck = 0;
};

class HaspelRunTest : public HaspelTest
{
protected:
    void SetUp() override
    {
        HaspelTest::SetUp();
        settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Larkspend/Haspel.ini");
        QDir().mkpath(QFileInfo(settings).path());
        QSettings s(settings, QSettings::IniFormat);
        s.setValue(QStringLiteral("Bank/Address"), bank.base());
        s.sync();
        plugpace::TPacing fast;
        fast.RequestPause = fast.AccountPause = fast.StatementPause = 1;
        plugpace::SetPacing(fast);
        QFile version(dir.filePath(QStringLiteral("Version.ini")));
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("[Upgrade]\r\nDATECODE=20070101\r\n");
        version.close();
        plugframe::SetHostFolder(dir.path());
    }
    void TearDown() override
    {
        plugframe::SetHostFolder(QString());
        plugpace::SetPacing(plugpace::TPacing());
        QFile::remove(settings);
        HaspelTest::TearDown();
    }
    QString call(int Opt, const QString &AcctNo = QString(), const QString &Sys = sysInfoText())
    {
        const QByteArray client = gbk::encode(UserNo), acct = gbk::encode(AcctNo), sys = gbk::encode(Sys);
        const TLoginInfo login{client.constData(), acct.constData(), ""};
        return gbk::decode(plugframe::DoOnline(HaspelDescriptor(), nullptr, &login, sys.constData(), Opt));
    }
    static QList<const TXmlNode *> items(const QString &Text, const QString &Section, const QString &Name)
    {
        static TXmlDocument doc;
        QList<const TXmlNode *> out;
        if (!doc.FromText(Text) || !doc.Root())
            return out;
        if (const TXmlNode *s = doc.Root()->FirstChild(Section))
            for (const auto &c : s->Children())
                if (c->Name() == Name)
                    out.append(c.get());
        return out;
    }

    ccbsite::StandInBank bank;
    QString settings;
};

TEST_F(HaspelRunTest, CreatingThenUpdatingTwoAccountsDownloadsBothHistories)
{
    Driver driver;
    const QString created = call(1);
    EXPECT_TRUE(driver.seen.contains(QStringLiteral("WebMainFm")));
    EXPECT_TRUE(driver.seen.contains(QStringLiteral("LoginDlg")));
    EXPECT_EQ(items(created, QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT")).size(), 2) << created.toStdString();
    EXPECT_TRUE(bank.ofCode("310200").isEmpty());
    EXPECT_FALSE(gbk::encode(created).contains("pa ss"));

    const QString updated = call(4, QStringLiteral("4367420011112222,\"4367420033334444\""));
    const auto accts = items(updated, QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT"));
    ASSERT_EQ(accts.size(), 2) << updated.toStdString();
    QStringList asked;
    for (const auto &r : bank.ofCode("310200"))
        asked.append(QString::fromLatin1(r.Param("ACC_NO")));
    asked.removeDuplicates();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("4367420011112222"), QStringLiteral("4367420033334444")}));
    EXPECT_EQ(items(updated, QStringLiteral("TRANSLIST"), QStringLiteral("TRANS")).size(), 5);
}

TEST_F(HaspelRunTest, AFailingHistoryStillLetsTheOtherAccountDownload)
{
    bank.Overrides["310200"] = "<ROOT><ERROR><ERRORLIST><L>x</L></ERRORLIST></ERROR></ROOT>";
    Driver driver;
    QString updated = call(4, QStringLiteral("4367420011112222,4367420033334444"));
    // Both were asked for although the first failed.
    EXPECT_EQ(bank.ofCode("310200").size(), 2);
    EXPECT_EQ(items(updated, QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT")).size(), 2);
}

TEST_F(HaspelRunTest, CancelDuringTheVerifyImageAsksNothingAndGivesNothing)
{
    Driver driver;
    // "退 出" while the login page with the picture is on its way.
    bank.Seen = [&driver](const testenv::TlsRequest &R) {
        if (R.Param("TXCODE") == "CLOGIN" && driver.form)
            driver.form->btnCancel->click();
    };
    const QString result = call(1);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(driver.seen.contains(QStringLiteral("LoginDlg")));
    EXPECT_TRUE(bank.ofCode("100101").isEmpty());
}

TEST_F(HaspelRunTest, ExitDuringAPauseEndsItAtOnceAndAsksTheBankNothingMore)
{
    // A pause far longer than the test: only "退 出" can end it.
    plugpace::TPacing slow = plugpace::Pacing();
    slow.RequestPause = 600000;
    plugpace::SetPacing(slow);
    Driver driver;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (driver.form && driver.form->lbInfo->text() == QStringLiteral("正在取得账户列表,请稍等...")) {
            watch.stop();
            driver.form->btnCancel->click();
        }
    });
    watch.start(10);
    QElapsedTimer clock;
    clock.start();
    const QString result = call(1);
    EXPECT_LT(clock.elapsed(), slow.RequestPause);
    EXPECT_FALSE(bank.ofCode("100101").isEmpty());
    EXPECT_TRUE(bank.ofCode("310102").isEmpty());
    EXPECT_TRUE(items(result, QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT")).isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(HaspelRunTest, OneNamedAccountTheBookLacksGivesAnEmptyResultWithoutTheForm)
{
    Driver driver;
    const QString result = call(2, QStringLiteral("9999"));
    EXPECT_TRUE(driver.seen.isEmpty());
    EXPECT_TRUE(items(result, QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT")).isEmpty());
    EXPECT_TRUE(bank.server.requests.isEmpty());
}

TEST_F(HaspelRunTest, ARefusedLoginAsksToTryAgain)
{
    Driver driver;
    driver.password = QStringLiteral("wrong");
    answer = QMessageBox::No;
    EXPECT_TRUE(call(1).isEmpty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("登录失败！信息提示\r\r密码错误\r请重新输入\r\n是否重新登录？"));
}

TEST_F(HaspelRunTest, ALogonWithoutAnswerAsksAgainWithTheSamePicture)
{
    bank.LogonDown = true;
    Driver driver;
    int asked = 0;
    plugmsg::SetHook([&](QWidget *, const QString &Text, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
        boxes.append(Text);
        bank.LogonDown = ++asked < 1;
        return asked == 1 ? QMessageBox::Yes : QMessageBox::No;
    });
    const QString result = call(1);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("登录失败！\r\n是否重新登录？")});
    // The second try logged in with the picture fetched once.
    EXPECT_EQ(bank.ofCode("100101").size(), 2);
    EXPECT_EQ(bank.ofCode("CLOGIN").size(), 1);
    EXPECT_FALSE(result.isEmpty());
}

TEST_F(HaspelRunTest, AnOlderMainProgramIsToldToUpgrade)
{
    testenv::writeAll(dir.filePath(QStringLiteral("Version.ini")), "[Upgrade]\r\nDATECODE=20050101\r\n");
    Driver driver;
    EXPECT_TRUE(call(1).isEmpty());
    EXPECT_TRUE(driver.seen.isEmpty());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("使用此网银插件需升级主程序至Larkspend5.0以上版本！")});
}

TEST_F(HaspelRunTest, ProgressTextsReachTheForm)
{
    Driver driver;
    QStringList texts;
    bank.Seen = [&](const testenv::TlsRequest &) {
        if (driver.form)
            texts.append(driver.form->lbInfo->text());
    };
    call(1);
    EXPECT_TRUE(texts.contains(QStringLiteral("正在下载附加码,请稍等..."))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("正在获取账户列表,请稍等...")));
    EXPECT_TRUE(texts.contains(QStringLiteral("正在获取信用卡账户列表,请稍等...")));
}

TEST_F(HaspelRunTest, AMissingVerifyImageAsksToTryAgain)
{
    bank.ImageBroken = true;
    Driver driver;
    answer = QMessageBox::No;
    EXPECT_TRUE(call(1).isEmpty());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("附加码获取失败！是否重试？")});
}

// A card statement the reader accepts though it is large and its text and formatting stand inside its
// table between the rows (the parser moves them before the table): the page of each month is read off
// the event loop. While each is read the window answers: an event posted as the read begins is served
// before the read ends, and 退 出 pressed then ends the run at that page, with nothing in the result.
class HaspelLargePageTest : public HaspelRunTest
{
protected:
    void SetUp() override
    {
        HaspelRunTest::SetUp();
        QByteArray page = ccbsite::siteFile(QStringLiteral("statement.html"));
        const QByteArray row = "<tr><td>2006/03/02</td>";
        ASSERT_TRUE(page.contains(row));
        page.replace(row, gbk::encode(QStringLiteral("说明文字<b>注</b>")).repeated(35000) + row);
        ASSERT_GT(page.size(), 500 * 1024);
        bank.Overrides["E30104"] = page;
    }
    void TearDown() override
    {
        plugread::SetObserver({});
        HaspelRunTest::TearDown();
    }
    // The online card in the book the request is about.
    static QString sysInfo()
    {
        return sysInfoText(QStringLiteral("<AcctInfo Name=\"建行信用卡\" AcctNo=\"%1\" ClientNo=\"%2\" IsOnline=\"True\" InstID=\"1\"/>")
                               .arg(Card, UserNo));
    }
    inline static const QString Card = QStringLiteral("5240000011112222");
};

TEST_F(HaspelLargePageTest, TheWindowAnswersWhileEachMonthIsRead)
{
    int reads = 0, answered = 0, beats = 0, before = 0;
    plugread::SetObserver([&](bool Running) {
        if (Running) {
            before = beats;
            QMetaObject::invokeMethod(qApp, [&beats] { ++beats; }, Qt::QueuedConnection);
            return;
        }
        ++reads;
        answered += beats > before ? 1 : 0;
    });
    Driver driver;
    const QString result = call(4, Card, sysInfo());
    EXPECT_EQ(bank.ofCode("E30104").size(), 6);
    EXPECT_GE(reads, 6);
    EXPECT_EQ(answered, reads);
    // Each month's page was accepted: its rows of the period are in the result.
    EXPECT_FALSE(items(result, QStringLiteral("TRANSLIST"), QStringLiteral("TRANS")).isEmpty()) << result.left(400).toStdString();
}

TEST_F(HaspelLargePageTest, ExitWhileAPageIsReadEndsTheRunThere)
{
    Driver driver;
    bool pressed = false;
    plugread::SetObserver([&](bool Running) {
        if (!Running || pressed || bank.ofCode("E30104").isEmpty() || !driver.form)
            return;
        pressed = true;
        QMetaObject::invokeMethod(driver.form->btnCancel, "click", Qt::QueuedConnection);
    });
    const QString result = call(4, Card, sysInfo());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(bank.ofCode("E30104").size(), 1);
    EXPECT_TRUE(items(result, QStringLiteral("TRANSLIST"), QStringLiteral("TRANS")).isEmpty()) << result.left(400).toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace haspelrun_test
