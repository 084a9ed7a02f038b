// The bank requests and their XML replies against the stand-in bank over https.
#include "BankSession.h"
#include "CCBParserUnt.h"
#include "CcbGetData.h"
#include "CcbValues.h"
#include "HaspelFixture.h"
#include "Pacing.h"
#include "StandInBank.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSslServer>
#include <QTimer>

namespace ccbgetdata_test {
namespace {

using namespace haspeltest;

class CcbGetDataTest : public HaspelTest
{
protected:
    void SetUp() override
    {
        HaspelTest::SetUp();
        session = std::make_unique<TBankSession>(bank.base());
        session->IsCancelled = [this] { return user.Cancelled; };
        data = std::make_unique<TGetData>(session.get());
        user.Bank = data.get();
        user.Parse = info.parse.get();
        user.UserNo = UserNo;
    }
    void logon()
    {
        ASSERT_TRUE(data->Logon(UserNo, QStringLiteral("pa ss/@~"), QStringLiteral("ab12"), &user));
    }

    ccbsite::StandInBank bank;
    SysInfo info;
    TUserInfo user;
    std::unique_ptr<TBankSession> session;
    std::unique_ptr<TGetData> data;
};

TEST_F(CcbGetDataTest, LogonSendsCredentialsOnlyInThePostBodyAndKeepsTheSession)
{
    logon();
    EXPECT_EQ(user.SessionKey, QStringLiteral("SK7788"));
    EXPECT_EQ(user.UserNo, UserNo);
    ASSERT_EQ(user.Banks.Items.size(), 1u);
    const auto logons = bank.ofCode("100101");
    ASSERT_EQ(logons.size(), 1);
    EXPECT_EQ(logons[0].Method, "POST");
    EXPECT_TRUE(logons[0].Query.isEmpty());
    // Every byte outside the unreserved set is encoded.
    EXPECT_EQ(logons[0].RawParam("LOGPASS"), "pa%20ss%2F%40~");
    // The session cookie carries the login to the next request.
    TBankInfo *b = user.Banks.Items[0].get();
    ASSERT_TRUE(data->QueryAcctList(b, &user));
    EXPECT_TRUE(bank.ofCode("310102").value(0).Header("Cookie").contains("CCBSESSION=live"));
    EXPECT_FALSE(bank.ofCode("310102").value(0).Query.contains("LOGPASS"));
}

TEST_F(CcbGetDataTest, AHintQuestionIsAnsweredOrAbandoned)
{
    bank.AskQuestion = true;
    QString asked;
    data->AskHint = [&](const QString &Q) {
        asked = Q;
        return QStringLiteral("  ");
    };
    logon();
    EXPECT_EQ(asked, QStringLiteral("您母亲的姓名？"));
    EXPECT_EQ(user.SessionKey, QStringLiteral("SK9911"));
    // Blanks are an answer, sent as typed.
    EXPECT_EQ(bank.ofCode("100107").value(0).Param("ANSWER"), "  ");

    data->AskHint = [](const QString &) { return QString(); };
    EXPECT_FALSE(data->Logon(UserNo, QStringLiteral("pa ss/@~"), QStringLiteral("x"), &user));
    EXPECT_EQ(bank.ofCode("100107").size(), 1);
}

TEST_F(CcbGetDataTest, RefusedAndDamagedRepliesRaiseTheirMessages)
{
    try {
        data->Logon(UserNo, QStringLiteral("wrong"), QStringLiteral("x"), &user);
        FAIL() << "no error";
    } catch (const ECcbError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("信息提示\r\r密码错误\r请重新输入"));
    }
    const struct
    {
        QByteArray body;
        const char16_t *message;
    } cases[] = {
        {"<NOTROOT/>", u"网银数据返回错误，请梢后再试！"},
        {"<ROOT><ACC", u"网银数据返回错误，请梢后再试！"},
        {"", u"网银数据返回错误，请梢后再试！"},
        {gbk::encode(QStringLiteral("<html>两次提交时间间隔太短</html>")), u"两次提交时间间隔太短，请稍后提交！"},
        {QByteArray(40, '<').prepend("<ROOT>"), u"网银数据返回错误，请梢后再试！"},
        // A declared entity is never resolved into a value: the reply is refused.
        {"<!DOCTYPE ROOT [<!ENTITY k \"SK66\">]><ROOT><USERID>110101198001011234</USERID><SKEY>&k;</SKEY></ROOT>",
         u"网银数据返回错误，请梢后再试！"},
    };
    for (const auto &c : cases) {
        bank.Overrides["100101"] = c.body;
        try {
            data->Logon(UserNo, QStringLiteral("pa ss/@~"), QStringLiteral("x"), &user);
            ADD_FAILURE() << c.body.constData();
        } catch (const ECcbError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(c.message)) << c.body.constData();
        }
    }
}

TEST_F(CcbGetDataTest, AccountListFillsAccountsWithDefaultsAndBranchRegions)
{
    logon();
    TBankInfo *b = user.Banks.Items[0].get();
    ASSERT_TRUE(data->QueryAcctList(b, &user));
    ASSERT_EQ(b->Accounts.size(), 3u);
    const TAcctInfo &first = *b->Accounts[0];
    EXPECT_EQ(first.BranchName, QStringLiteral("苏州市"));
    EXPECT_EQ(first.TypeCode, QStringLiteral("12"));
    EXPECT_EQ(first.LinkedAcct, QStringLiteral("建行工资卡"));
    EXPECT_EQ(first.CurrCode, QStringLiteral("RMB"));
    EXPECT_DOUBLE_EQ(first.Balance, 1200.5);
    const TAcctInfo &bare = *b->Accounts[1];
    EXPECT_EQ(bare.TypeCode, QStringLiteral("13"));
    EXPECT_EQ(bare.CurrName, QStringLiteral("人民币"));
    EXPECT_EQ(bare.CashFlag, QStringLiteral("0"));
    EXPECT_EQ(bare.BranchName, QString());
    EXPECT_DOUBLE_EQ(bare.Usable, 80);
    const TAcctInfo &child = *b->Accounts[2];
    EXPECT_EQ(child.TypeCode, QStringLiteral("91"));
    EXPECT_EQ(child.AcctNo, QStringLiteral("6227000055556666"));
    EXPECT_TRUE(child.Sign.isEmpty());
    // Each listed account is refreshed on the page platform.
    EXPECT_EQ(bank.ofCode("310700").size(), 2);
}

TEST_F(CcbGetDataTest, BranchRegionsByTheirFirstThreeDigits)
{
    const struct
    {
        const char *code;
        const char16_t *name;
    } cases[] = {{"322123456", u"苏州市"}, {"110000000", u"北京市"}, {"442999999", u"深圳市"},
                 {"990000000", u"特殊分行号"}, {"777000000", u""}, {"32", u""}, {"", u""}};
    for (const auto &c : cases)
        EXPECT_EQ(BranchRegionName(QLatin1String(c.code)), QString::fromUtf16(c.name)) << c.code;
}

TEST_F(CcbGetDataTest, SubAccountsAreNamedAfterTheirSignAndRequestedWithIt)
{
    logon();
    TBankInfo *b = user.Banks.Items[0].get();
    ASSERT_TRUE(data->QueryAcctList(b, &user));
    TAcctInfo *card = b->Accounts[2].get();
    ASSERT_TRUE(data->QuerySubAccounts(card, &user));
    ASSERT_EQ(card->SubAccounts.size(), 2u);
    TAcctInfo *sub = card->SubAccounts[1].get();
    EXPECT_EQ(sub->AcctNo, QStringLiteral("6227000055556666-0002"));
    EXPECT_EQ(sub->TypeCode, QStringLiteral("31"));
    EXPECT_EQ(sub->CashFlag, QStringLiteral("1"));
    EXPECT_EQ(sub->OpenDate, jetdate::encodeDate(2006, 1, 15));
    EXPECT_EQ(card->SubAccounts[0]->OpenDate, jetdate::encodeDate(2005, 6, 1));
    EXPECT_EQ(sub->CurrCode, QStringLiteral("美元"));
    EXPECT_TRUE(sub->IsSubAccount);
    // Not a "91" account: no sub-accounts asked for.
    EXPECT_FALSE(data->QuerySubAccounts(b->Accounts[0].get(), &user));

    user.Operation = 4;
    user.Scope.HasForm = true;
    user.Scope.LoginAcctNo = sub->AcctNo;
    ASSERT_TRUE(data->QueryHistory(sub, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31)));
    const auto history = bank.ofCode("310200");
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].Param("ACC_NO"), "6227000055556666");
    EXPECT_EQ(history[0].Param("ACC_SIGN"), "0002");
    EXPECT_EQ(history[0].Param("START_DATE"), "20060301");
    EXPECT_EQ(history[0].Param("END_DATE"), "20060331");
}

TEST_F(CcbGetDataTest, BalanceAddsUpEveryEntry)
{
    logon();
    TBankInfo *b = user.Banks.Items[0].get();
    ASSERT_TRUE(data->QueryAcctList(b, &user));
    ASSERT_TRUE(data->QueryBalance(b->Accounts[0].get(), &user));
    EXPECT_DOUBLE_EQ(b->Accounts[0]->Balance, 1234.5);
    EXPECT_DOUBLE_EQ(b->Accounts[0]->Usable, 1100);
    EXPECT_FALSE(data->QueryBalance(b->Accounts[2].get(), &user));
}

TEST_F(CcbGetDataTest, HistoryWalksEveryPageWithTheContinuationOfThePageBefore)
{
    logon();
    TBankInfo *b = user.Banks.Items[0].get();
    ASSERT_TRUE(data->QueryAcctList(b, &user));
    TAcctInfo *acct = b->Accounts[0].get();
    ASSERT_TRUE(data->QueryHistory(acct, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31)));
    const auto pages = bank.ofCode("310200");
    ASSERT_EQ(pages.size(), 3);
    const struct
    {
        const char *page, *current, *astr;
    } expected[] = {{"1", "1", ""}, {"2", "1", "CONT1"}, {"3", "2", "CONT2"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i].Param("PAGE"), expected[i].page);
        EXPECT_EQ(pages[i].Param("CURRENT_PAGE"), expected[i].current);
        EXPECT_EQ(pages[i].Param("A_STR"), expected[i].astr);
        EXPECT_EQ(pages[i].Param("ACC_SIGN"), "4367420011112222");
    }
    ASSERT_EQ(acct->Trans.size(), 3u);
    EXPECT_EQ(acct->Trans[2]->BalanceAfter, Currency::fromUnits(1300));
    EXPECT_EQ(acct->Trans[0]->Category, QStringLiteral("其他收入"));
    EXPECT_EQ(acct->Trans[0]->Date, jetdate::encodeDate(2006, 3, 1));

    // Without PAGECOUNT: one page; a closing line is kind 0 and keeps its text.
    TAcctInfo *other = b->Accounts[1].get();
    ASSERT_TRUE(data->QueryHistory(other, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31)));
    EXPECT_EQ(bank.ofCode("310200").size(), 4);
    ASSERT_EQ(other->Trans.size(), 2u);
    EXPECT_EQ(other->Trans[0]->Kind, 2);
    EXPECT_EQ(other->Trans[1]->Kind, 0);
    EXPECT_EQ(other->Trans[1]->Category, QStringLiteral("销户"));
    // A "91" account has no history.
    EXPECT_FALSE(data->QueryHistory(b->Accounts[2].get(), &user, 1, 2));
}

// A server that answers one byte at a time, never reaching the end of what it announced.
class DrippingServer
{
public:
    DrippingServer() : m_identity(testenv::makeTestTlsIdentity()), m_trust(m_identity.Ca)
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(m_identity.Certificate);
        c.setPrivateKey(m_identity.Key);
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(c);
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n<");
                    auto *drip = new QTimer(socket);
                    QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("R"); });
                    drip->start(20);
                });
            }
        });
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    testenv::TestTlsIdentity m_identity;
    testenv::TrustTestCa m_trust;
    QSslServer m_server;
};

// A request has a deadline for the whole of it: a server dripping its answer ends the request with a
// failure instead of holding the run.
TEST_F(CcbGetDataTest, ADrippingServerEndsTheRequestAtItsDeadline)
{
    DrippingServer slow;
    plugpace::TPacing pace;
    pace.RequestDeadline = 400;
    plugpace::SetPacing(pace);
    TBankSession dripping(slow.url());
    TGetData get(&dripping);
    QElapsedTimer clock;
    clock.start();
    const bool logged = get.Logon(UserNo, QStringLiteral("pa ss/@~"), QStringLiteral("x"), &user);
    const qint64 took = clock.elapsed();
    plugpace::SetPacing(plugpace::TPacing());
    EXPECT_FALSE(logged);
    EXPECT_LT(took, 30000) << "no per-read time-out ends a drip";
}

// A later page that repeats the page before ends the walk: no row is read twice.
TEST_F(CcbGetDataTest, APageTheBankSendsAgainEndsTheHistory)
{
    logon();
    TAcctInfo a(&user);
    a.AcctNo = QStringLiteral("4367420011112222");
    a.TypeCode = QStringLiteral("12");
    bank.Overrides["310200"] = ccbsite::siteFile(QStringLiteral("history-1.xml"));
    EXPECT_TRUE(data->QueryHistory(&a, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31)));
    EXPECT_EQ(bank.ofCode("310200").size(), 2);
    EXPECT_EQ(a.Trans.size(), 1u);
}

// The history asked for right after the account's refresh waits the request pause first, so that a bank
// refusing requests that follow each other too closely answers it.
TEST_F(CcbGetDataTest, TheHistoryWaitsThePauseAfterTheRefresh)
{
    logon();
    plugpace::TPacing pace;
    pace.RequestPause = 300;
    plugpace::SetPacing(pace);
    user.Wait = [this](int Ms) { return session->Pause(Ms); };
    QElapsedTimer clock;
    clock.start();
    QMap<QByteArray, qint64> seen;
    bank.Seen = [&](const testenv::TlsRequest &R) {
        if (!seen.contains(R.Param("TXCODE")))
            seen.insert(R.Param("TXCODE"), clock.elapsed());
    };
    TAcctInfo a(&user);
    a.AcctNo = QStringLiteral("4367420033334444");
    a.TypeCode = QStringLiteral("12");
    const bool ok = data->QueryHistory(&a, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31));
    plugpace::SetPacing(plugpace::TPacing());
    EXPECT_TRUE(ok);
    ASSERT_TRUE(seen.contains("310700") && seen.contains("310200"));
    EXPECT_GE(seen.value("310200") - seen.value("310700"), 250); // a coarse timer may end a little early
}

TEST_F(CcbGetDataTest, ADamagedPageCountIsBounded)
{
    logon();
    TBankInfo *b = user.Banks.Items[0].get();
    ASSERT_TRUE(data->QueryAcctList(b, &user));
    bank.Overrides["310200"] = "<ROOT><PAGECOUNT>99999999</PAGECOUNT><DETAILLIST/></ROOT>";
    ASSERT_TRUE(data->QueryHistory(b->Accounts[1].get(), &user, 1, 2));
    EXPECT_EQ(bank.ofCode("310200").size(), TGetData::MaxPages);
    // The pages past the cap were not read: the statement is not whole, and says why.
    EXPECT_TRUE(b->Accounts[1]->StatementIncomplete());
    EXPECT_EQ(b->Accounts[1]->StatementCut, QStringLiteral("对账单超过500页"));
}

TEST_F(CcbGetDataTest, AFailedRequestSaysWhyWithoutTheAddressQuery)
{
    QByteArray reply;
    QString error;
    EXPECT_FALSE(session->Get(session->Address(QStringLiteral("/missing?SKEY=SECRETKEY&USERID=110101198001011234")), reply, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("SECRETKEY")));
    EXPECT_FALSE(error.contains(QStringLiteral("110101")));
    // Only the bank's own origin is asked.
    EXPECT_FALSE(session->Get(QUrl(QStringLiteral("https://example.invalid/app/ccbMain")), reply, &error));
    EXPECT_FALSE(session->Get(QUrl(bank.base().replace(QStringLiteral("https"), QStringLiteral("http"))), reply, &error));
}

TEST_F(CcbGetDataTest, ACancelEndsARequestWithoutAnAnswer)
{
    user.Cancelled = true;
    EXPECT_FALSE(data->Logon(UserNo, QStringLiteral("pa ss/@~"), QStringLiteral("x"), &user));
    EXPECT_TRUE(bank.ofCode("100101").isEmpty());
    EXPECT_FALSE(session->Pause(10));
}

TEST_F(CcbGetDataTest, VerifyImageIsFetchedFromTheBankOnlyAndAFailureLeavesNoOldPicture)
{
    const QString file = dir.filePath(QStringLiteral("v.gif"));
    ASSERT_TRUE(data->FetchVerifyImage(file));
    EXPECT_GT(QFileInfo(file).size(), 0);
    bank.ImageBroken = true;
    EXPECT_FALSE(data->FetchVerifyImage(file));
    EXPECT_EQ(QFileInfo(file).size(), 0);
    bank.ImageBroken = false;
    // A picture on another host is never fetched.
    bank.Overrides["CLOGIN"] = gbk::encode(QStringLiteral("<html>附加码<img name=fujiama src=\"https://example.invalid/x.gif\"></html>"));
    EXPECT_FALSE(data->FetchVerifyImage(file));
    bank.Overrides["CLOGIN"] = "<html>nothing</html>";
    EXPECT_FALSE(data->FetchVerifyImage(file));
}

TEST_F(CcbGetDataTest, CardsComeFromTheCardPages)
{
    logon();
    TBankInfo *b = user.Banks.Items[0].get();
    ASSERT_TRUE(data->QueryCardList(b, &user));
    ASSERT_EQ(b->Accounts.size(), 4u);
    TAcctInfo *usd = b->Accounts[2].get();
    EXPECT_EQ(usd->AcctNo, QStringLiteral("5240000033334444_美元"));
    ASSERT_TRUE(data->QueryCardBalance(usd, &user));
    EXPECT_DOUBLE_EQ(usd->Balance, -100.5);
    EXPECT_DOUBLE_EQ(usd->Usable, 900);
    EXPECT_EQ(bank.ofCode("E30601").value(0).Param("ACC_NO"), "5240000033334444");
    // The yuan half of the same card reads the same page, asked for once.
    ASSERT_TRUE(data->QueryCardBalance(b->Accounts[1].get(), &user));
    EXPECT_DOUBLE_EQ(b->Accounts[1]->Balance, -1500);
    EXPECT_EQ(bank.ofCode("E30601").size(), 1);
    ASSERT_TRUE(data->QueryCardHistory(b->Accounts[1].get(), &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31)));
    ASSERT_TRUE(data->QueryCardHistory(usd, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31)));
    const auto statements = bank.ofCode("E30104");
    ASSERT_EQ(statements.size(), 12);
    EXPECT_EQ(statements[0].Param("QUERY_DATE"), "6");
    EXPECT_EQ(statements[5].Param("QUERY_DATE"), "1");
    EXPECT_EQ(statements[0].Param("CUR_TYPE"), "01");
    EXPECT_EQ(statements[6].Param("CUR_TYPE"), "14");
    EXPECT_EQ(statements[6].Param("CARD_NO"), "5240000033334444");
    EXPECT_EQ(b->Accounts[1]->Trans.size(), 3u);
}

// A page that would cost far more to read than any page of the bank is refused without being built: one
// nested deep (behind a stray quote, too), one whose formatting the parser opens again in every paragraph.
// The steps that read pages end as the bank's damaged answer, the statement with it as the reason the
// end names (no box of its own before that), and the program lives on.
TEST_F(CcbGetDataTest, APageTooCostlyToReadIsRefusedAsADamagedAnswer)
{
    logon();
    TBankInfo *b = user.Banks.Items[0].get();
    ASSERT_TRUE(data->QueryCardList(b, &user));
    ASSERT_FALSE(b->Accounts.empty());
    QByteArray fonts;
    for (int k = 1; k <= 190; ++k)
        fonts += "<font id=f" + QByteArray::number(k) + ">";
    QByteArray statement = ccbsite::siteFile(QStringLiteral("statement.html"));
    const qsizetype body = statement.indexOf("<body>");
    ASSERT_GE(body, 0);
    const QByteArray heading = gbk::encode(QStringLiteral("<html><body>信用卡 上期帐单余额"));
    const struct
    {
        const char *what;
        QByteArray page;
    } pages[] = {
        {"nested deep", heading + QByteArray("<div>").repeated(100000)},
        {"nested deep behind a stray quote", heading + "<p x\">" + QByteArray("<div>").repeated(100000)},
        {"formatting opened again in every paragraph",
         QByteArray(statement).insert(body + 6, "<p>" + fonts + QByteArray("<p>x</p>").repeated(200 * 1024 / 8))},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.what);
        TAcctInfo *card = b->Accounts[0].get();
        card->Trans.clear();
        bank.Overrides["E30104"] = p.page;
        QStringList notices;
        data->OnNotice = [&](const QString &Text) { notices.append(Text); };
        EXPECT_FALSE(data->QueryCardHistory(card, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31)));
        EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(card->StatementWhole);
        EXPECT_EQ(card->StatementCut, QStringLiteral("网银数据返回错误，请梢后再试！"));
        EXPECT_TRUE(card->Trans.empty());
    }
    // The page itself, as the bank sends it, is read.
    bank.Overrides["E30104"] = statement;
    EXPECT_TRUE(data->QueryCardHistory(b->Accounts[0].get(), &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31)));
    bank.Overrides["310102"] = pages[0].page;
    b->Accounts.clear();
    EXPECT_FALSE(data->QueryCardList(b, &user));
    EXPECT_TRUE(b->Accounts.empty());
}

} // namespace
} // namespace ccbgetdata_test

namespace ccbgetdata_test {
namespace {

// The bank says that it ended the session, in an error reply or in a page where a reply belongs: the
// user object knows it, and no further request leaves.
TEST_F(CcbGetDataTest, AnEndedSessionIsNotedAndStopsTheRequests)
{
    const QByteArray answers[] = {
        gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><ROOT><ERROR><ERRORLIST><LINE>会话已超时，请重新登录</LINE>"
                                   "</ERRORLIST></ERROR></ROOT>")),
        gbk::encode(QStringLiteral("<html><body>会话已超时，请重新登录</body></html>")),
        gbk::encode(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html><head><title>中国建设银行</title>"
                                   "<script>function go(){top.location='/';}</script></head>\r\n<body onload=\"go()\">"
                                   "<table><tr><td>会话已超时，请重新登录</td></tr></table></body></html>")),
    };
    data->User = &user; // as the bank form tells it
    for (const QByteArray &answer : answers) {
        user.SessionEnded = false;
        logon();
        TBankInfo *b = user.Banks.Items[0].get();
        bank.Overrides["310102"] = answer;
        EXPECT_THROW(data->QueryAcctList(b, &user), ECcbError);
        EXPECT_TRUE(user.SessionEnded);
        EXPECT_TRUE(user.SessionMessage.contains(QStringLiteral("会话已超时")));
        // The bank's words, never its markup.
        EXPECT_FALSE(user.SessionMessage.contains(QLatin1Char('<'))) << user.SessionMessage.toStdString();
        EXPECT_FALSE(user.SessionMessage.contains(QStringLiteral("中国建设银行"))) << user.SessionMessage.toStdString();
        EXPECT_TRUE(user.Stopped());
        EXPECT_FALSE(user.Pause(1));
    }
}

} // namespace
} // namespace ccbgetdata_test
