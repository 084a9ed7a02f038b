// The bank's pages after the login, as fixture pages on the static document: the menu, the debit and
// credit-card account pages, the history query, the statement list and the billed and unbilled
// statements, and what the session writes into the result.
#include "CmbSession.h"
#include "ExchangeXml.h"
#include "Gbk.h"
#include "LogUtils.h"
#include "ResultXmlUnt.h"
#include "StaticDom.h"
#include "SysInfoUnt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cmbpages_test {
namespace {

// Returns a fixture page as text read as UTF-8. A file that cannot be opened gives a null string
// and no test failure of its own, so a misnamed fixture shows up only later, as a page on which
// nothing is found.
QString page(const QString &Name)
{
    QFile f(QStringLiteral(LARKSPEND_TEST_DATA "/site/") + Name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The site's frame page with Work shown in the work frame.
struct TSite
{
    // Work is captured by value because the loader lives on in Dom after the constructor has
    // returned. The loader ignores the address it is asked for, so whichever frame the static
    // document fetches gets the same Work page. Both the session's callback and its reference to
    // Dom are bound to this very object, so a TSite is built in place and not copied.
    explicit TSite(const QString &Work)
        : Dom(page(QStringLiteral("GenIndex.html")), [Work](const QString &) { return page(Work); }),
          Session(Dom, [this](THtmlNode Doc, const QString &Script) {
              // Scripts are recorded and not run, so a test sees what the session would have asked
              // of the page while the page itself stays as it was. The prefix tells the frame page
              // from any other document, which matters because a relative address in a script
              // depends on the document that runs it.
              Scripts.append((Doc == Dom.Document() ? QStringLiteral("top:") : QStringLiteral("frame:")) + Script);
          })
    {
    }
    // The order of these three members matters: Session is built from Dom and its callback appends
    // to Scripts, so both must be constructed before Session and destroyed after it.
    TStaticDom Dom;
    QStringList Scripts;
    TCmbSession Session;
};

// Gives each test a log folder of its own and clears the state kept outside the sessions: the log
// and the current card.
class CmbPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.filePath(QStringLiteral("logs")));
        pluglog::InitLog(QStringLiteral("GalvickTest"));
    }
    void TearDown() override
    {
        // The log is closed before its folder is reset and before dir deletes the temporary
        // directory, so no open file is left in it. The current card is held outside any session,
        // and without the reset it would carry over into the next test.
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
        cmb::SetCurrentCardText(QString());
    }
    QTemporaryDir dir;
};

TEST_F(CmbPagesTest, TheMenuEntryOpensTheAccountPage)
{
    TSite site(QStringLiteral("debit1.html"));
    ASSERT_TRUE(site.Session.OpenAccountPage());
    // The call goes to the top document and not to the work frame. One exact entry also proves
    // that the menu's function is called just once.
    EXPECT_EQ(site.Scripts, QStringList{QStringLiteral("top:CallFunc('../AccountManager/am_HomePage.aspx','HomeAccountManager');")});
    // Anything but a plain call of the menu's function stays off the page.
    EXPECT_EQ(cmb::MenuCallScript(QStringLiteral("x();CallFunc('a');")), QStringLiteral("CallFunc('a');"));
    // An argument that is an expression with a call inside gives an empty script, so nothing of it
    // is run. In the case before, the leading x(); is dropped and the plain call after it is kept.
    EXPECT_EQ(cmb::MenuCallScript(QStringLiteral("CallFunc(a+(function(){steal()})());")), QString());
    EXPECT_EQ(cmb::MenuCallScript(QStringLiteral("go()")), QString());
}

// Two separate sites stand for the page before and after the bank's reload, since the static
// document does not reload by itself. Their accounts are gathered in one list outside the
// sessions.
TEST_F(CmbPagesTest, DebitLoginWithTwoCardsReadsEveryCard)
{
    TCMBAccountList accounts;
    for (const char *work : {"debit1.html", "debit2.html"}) {
        TSite site{QString::fromLatin1(work)};
        site.Session.LoginTypeCode = QStringLiteral("A");
        ASSERT_TRUE(site.Session.IsAccountPageReady()) << work;
        site.Session.ParseAccountPage();
        for (int i = 0; i < site.Session.Accounts.Count(); ++i) {
            const TCMBAccount *a = site.Session.Accounts.Items(i);
            // Card text and sub-account serial together are the key: a known pair is overwritten
            // in place, a new one is appended. Reading the same card twice therefore leaves the
            // count unchanged.
            TCMBAccount *b = accounts.FindByCardAndSerial(a->CardText, a->SubAcctSerial);
            *(b ? b : accounts.Add()) = *a;
        }
        EXPECT_EQ(site.Session.IsLastAccountPage(), QLatin1String(work) == QLatin1String("debit2.html")) << work;
    }
    ASSERT_EQ(accounts.Count(), 4);
    EXPECT_EQ(accounts.Items(0)->GetAcctNo(), QStringLiteral("招行一卡通 6225880000001111-00001(人民币)"));
    EXPECT_EQ(accounts.Items(1)->ResultAcctType(), 5);
    EXPECT_EQ(accounts.Items(2)->CurrName, QStringLiteral("美元"));
    EXPECT_EQ(accounts.Items(3)->GetAcctNo(), QStringLiteral("招行一卡通 6225880000002222-00001(人民币)"));
    EXPECT_EQ(accounts.Items(3)->Balance, Currency::fromUnits(50));
    // The card read last is the current card.
    EXPECT_EQ(cmb::CurrentCardText(), QStringLiteral("一卡通 6225880000002222"));
}

// Covers the gap between choosing a card and the arrival of its page, when the old page is still
// shown and must not be taken for the new one.
TEST_F(CmbPagesTest, NextAccountPagePicksTheNextCard)
{
    TSite site(QStringLiteral("debit1.html"));
    site.Session.NextAccountPage();
    const THtmlNode frame = site.Session.WorkFrameDoc();
    const THtmlNode list = site.Dom.ElementsByName(frame, QStringLiteral("ddlDebitCardList")).value(0);
    // The index counts from zero, so 1 is the second card.
    EXPECT_EQ(site.Dom.SelectedIndex(list), 1);
    // A browser fires no change event when a script sets the selection, so the session has to
    // invoke the handler itself or the bank would never send the other card's page.
    EXPECT_TRUE(site.Dom.Invocations.contains(QStringLiteral("onchange:ddlDebitCardList")));
    // Until the bank's reload brings the second card's page, the page shown is the first card's: it is
    // neither the last page nor a page to read again.
    EXPECT_FALSE(site.Session.IsLastAccountPage());
    site.Session.LoginTypeCode = QStringLiteral("A");
    site.Session.ParseAccountPage();
    // Once the first card's page has been read, it no longer counts as ready although its content
    // is unchanged. This keeps a poller waiting for the second card.
    EXPECT_FALSE(site.Session.IsAccountPageReady());
    EXPECT_EQ(cmb::CurrentCardText(), QStringLiteral("一卡通 6225880000001111"));
}

TEST_F(CmbPagesTest, TheAccountPageIsNotReadyWithoutItsFrameOrClientNumber)
{
    TSite none(QStringLiteral("statements.html"));
    EXPECT_FALSE(none.Session.IsAccountPageReady());
    TStaticDom bare(QStringLiteral("<html><body><p>维护中</p></body></html>"));
    TCmbSession session(bare, {});
    EXPECT_FALSE(session.IsAccountPageReady());
    // Readiness answers false quietly so that it can be polled, while parsing the same page
    // throws.
    EXPECT_THROW(session.ParseAccountPage(), EPluginException);
    // The exception is caught by hand because its code is checked as well as its type. FAIL covers
    // the case where nothing is thrown.
    try {
        session.IsLastAccountPage();
        FAIL();
    } catch (const EPluginException &e) {
        EXPECT_EQ(e.Code, 1002);
    }
}

TEST_F(CmbPagesTest, CreditCardLoginStartsTheQueryOnceAndReadsLimitsAndBalances)
{
    TSite front(QStringLiteral("creditfront.html"));
    front.Session.LoginTypeCode = QStringLiteral("C");
    // On the front page the readiness check also acts: it starts the account query in the frame,
    // notes this in AccountQueryStarted and still answers false, as the balances are not there
    // yet.
    EXPECT_FALSE(front.Session.IsAccountPageReady());
    EXPECT_TRUE(front.Session.AccountQueryStarted);
    EXPECT_EQ(front.Scripts, QStringList{QStringLiteral("frame:QueryAccount();")});

    // The text is encoded as GBK to match the GB2312 named in its XML declaration; the Chinese
    // currency name would not survive as UTF-8 bytes.
    TXmlDocument sysDoc;
    ASSERT_TRUE(sysDoc.FromBytes(gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><SysInfo><CurrList>"
        "<Currency CNNAME=\"美元\" ENABBR=\"USD\" RMBPRICE=\"8\" CASHORBILL=\"0\"/></CurrList></SysInfo>"))));
    TSysInfoParse parse(&sysDoc);
    parse.ParseAll();
    TSite site(QStringLiteral("credit.html"));
    site.Session.LoginTypeCode = QStringLiteral("C");
    // This is a new session, so the flag that the front page's session set is set by hand. The
    // empty script list further down shows that a query already started is not started again.
    site.Session.AccountQueryStarted = true;
    site.Session.CardNumber = QStringLiteral("1234");
    // The session keeps only a pointer, so parse is declared before site and outlives it. The rate
    // turns the limit of 20000 into dollars: 20000 / 8 = 2500.
    site.Session.SysInfo = &parse;
    ASSERT_TRUE(site.Session.IsAccountPageReady());
    EXPECT_TRUE(site.Scripts.isEmpty());
    site.Session.ParseAccountPage();
    ASSERT_EQ(site.Session.Accounts.Count(), 2);
    const TCMBAccount *rmb = site.Session.Accounts.Items(0);
    const TCMBAccount *usd = site.Session.Accounts.Items(1);
    EXPECT_EQ(rmb->GetAcctNo(), QStringLiteral("招行1234-信用卡(人民币)"));
    // Money owed on a card is a negative balance, here and in the statement tests.
    EXPECT_EQ(rmb->Balance, Currency::fromUnits(-1000));
    EXPECT_EQ(rmb->CreditLimit, Currency::fromUnits(20000));
    EXPECT_EQ(usd->GetAcctNo(), QStringLiteral("招行1234-信用卡(美元)"));
    EXPECT_EQ(usd->Balance, Currency::fromUnits(-25));
    // The dollar limit at the book's rate of the dollar.
    EXPECT_EQ(usd->CreditLimit, Currency::fromUnits(2500));
    EXPECT_TRUE(site.Session.IsLastAccountPage());
    // Without a dollar rate in the book the limit is taken as it is.
    EXPECT_EQ(cmb::UsdRate(nullptr), 1.0);
}

// Follows the order a download needs: choose the sub-account, set the period, submit, then read.
// The fixture holds both the query form and the rows, so the result page is ready without a
// reload.
TEST_F(CmbPagesTest, HistoryQuerySelectsTheRequestedSubAccountAndReadsItsRows)
{
    TSite site(QStringLiteral("history.html"));
    site.Session.AcctNo = QStringLiteral("招行一卡通 6225880000001111-00002(人民币)");
    site.Session.AcctName = QStringLiteral("招行定期");
    ASSERT_TRUE(site.Session.IsHistoryQueryReady());
    // Starts as true so that the check below proves the call cleared it.
    bool notListed = true;
    ASSERT_TRUE(site.Session.SelectCardAndSubAccount(notListed));
    EXPECT_FALSE(notListed);
    const THtmlNode frame = site.Session.WorkFrameDoc();
    EXPECT_EQ(site.Dom.SelectedIndex(site.Dom.ElementsByName(frame, QStringLiteral("ddlSubAccountList")).value(0)), 1);
    site.Session.PeriodBegin = jetdate::encodeDate(2006, 3, 1);
    site.Session.PeriodEnd = jetdate::encodeDate(2006, 3, 31);
    // Writes the period into the page's fields as year, month and day without separators, so 1
    // March 2006 becomes 20060301, and then clicks the button. PeriodBegin and PeriodEnd must be
    // set before this call.
    site.Session.SubmitHistoryQuery();
    EXPECT_EQ(site.Dom.Value(site.Dom.ElementsByName(frame, QStringLiteral("BeginDate")).value(0)), QStringLiteral("20060301"));
    EXPECT_EQ(site.Dom.Value(site.Dom.ElementsByName(frame, QStringLiteral("EndDate")).value(0)), QStringLiteral("20060331"));
    EXPECT_TRUE(site.Dom.Invocations.contains(QStringLiteral("click:BtnOK")));
    ASSERT_TRUE(site.Session.IsHistoryPageReady());
    site.Session.ParseHistoryPage();
    const TCMBTransactionList &list = site.Session.Accounts.Transactions;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->Credit, Currency::fromUnits(1000));
    EXPECT_EQ(list.Items(0)->TransKind(), 4);
    EXPECT_EQ(list.Items(1)->Debit, Currency::fromRaw(345000));
    EXPECT_EQ(list.Items(2)->TransKind(), 0);
    // The name comes from the session's AcctName, set before the rows were read.
    EXPECT_EQ(list.Items(2)->AcctName, QStringLiteral("招行定期"));
}

TEST_F(CmbPagesTest, AnAccountMissingFromTheListsIsReportedAtOnce)
{
    // The cases are a card that is not listed, a listed card without the wanted sub-account, and a
    // listed card that is not the one shown. The call returns false for all three, so notListed
    // alone tells a final failure from a page that is about to reload.
    const struct
    {
        const char *acctNo;
        bool reload;
    } cases[] = {{"招行一卡通 6225880000009999-00001(人民币)", false},
                 {"招行一卡通 6225880000001111-00077(人民币)", false},
                 {"招行一卡通 6225880000002222-00001(人民币)", true}};
    for (const auto &c : cases) {
        TSite site(QStringLiteral("history.html"));
        site.Session.AcctNo = QString::fromUtf8(c.acctNo);
        bool notListed = false;
        EXPECT_FALSE(site.Session.SelectCardAndSubAccount(notListed));
        EXPECT_EQ(notListed, !c.reload) << c.acctNo;
        // Another card is chosen on the page, which reloads; the poller tries again.
        EXPECT_EQ(site.Dom.Invocations.contains(QStringLiteral("onchange:ddlDebitCardList")), c.reload) << c.acctNo;
    }
}

TEST_F(CmbPagesTest, StatementScriptsCarryTheSystemAndTheMonth)
{
    EXPECT_EQ(cmb::SystemCode(QStringLiteral("美元")), QStringLiteral("USD"));
    EXPECT_EQ(cmb::SystemCode(QStringLiteral("人民币")), QStringLiteral("RMB"));
    // The dash is dropped from the month, so 2006-03 is sent as 200603. A system code that is not
    // recognised falls back to RMB, as the altered texts further down show.
    EXPECT_EQ(cmb::BilledStatementScript(QStringLiteral("USD"), QStringLiteral("2006-03")),
              QStringLiteral("triggerFunc('../CreditCard/am_QueryReckoningPreUSD.aspx','FORM','_self','IN_YYYYMM=200603',"
                             "'SIDType=','MainPanel=none','IN_STMT_SYSTEM=USD');"));
    EXPECT_EQ(cmb::UnbilledStatementScript(QStringLiteral("RMB")),
              QStringLiteral("triggerFunc('am_QueryReckoningNotRMB.aspx','FORM','_self','IN_STMT_SYSTEM=RMB','MainPanel=inline',"
                             "'SIDType=','LoanPWD=')"));
    // A month text from the page cannot reach the script as anything but digits.
    EXPECT_EQ(cmb::BilledStatementScript(QStringLiteral("X');alert(1);//"), QStringLiteral("2006-03');steal('")),
              QStringLiteral("triggerFunc('../CreditCard/am_QueryReckoningPreRMB.aspx','FORM','_self','IN_YYYYMM=200603',"
                             "'SIDType=','MainPanel=none','IN_STMT_SYSTEM=RMB');"));

    TSite site(QStringLiteral("statements.html"));
    // The currency in brackets at the end of the account number decides which system the statement
    // is asked from.
    site.Session.AcctNo = QStringLiteral("招行1234-信用卡(美元)");
    ASSERT_TRUE(site.Session.StatementListShown());
    EXPECT_EQ(site.Session.StatementMonths(), (QStringList{QStringLiteral("2006-03"), QStringLiteral("2006-02")}));
    site.Session.OpenStatement(QStringLiteral("2006-03"));
    // Stops the test here if no script was recorded, as the lines below index into the list.
    ASSERT_EQ(site.Scripts.size(), 1);
    EXPECT_TRUE(site.Scripts[0].startsWith(QStringLiteral("frame:triggerFunc('../CreditCard/am_QueryReckoningPreUSD.aspx'")));
    EXPECT_TRUE(site.Scripts[0].contains(QStringLiteral("IN_YYYYMM=200603")));
    site.Session.AcctNo = QStringLiteral("招行1234-信用卡(人民币)");
    // An empty month asks for the unbilled rows instead of a statement.
    site.Session.OpenStatement(QString());
    EXPECT_TRUE(site.Scripts[1].contains(QStringLiteral("am_QueryReckoningNotRMB.aspx")));
    EXPECT_TRUE(site.Scripts[1].contains(QStringLiteral("IN_STMT_SYSTEM=RMB")));
}

TEST_F(CmbPagesTest, BilledStatementRunsFromThePreviousAmountOwed)
{
    TSite site(QStringLiteral("billed.html"));
    site.Session.AcctNo = QStringLiteral("招行1234-信用卡(人民币)");
    ASSERT_TRUE(site.Session.ParseStatementPage());
    const TCMBTransactionList &list = site.Session.Accounts.Transactions;
    ASSERT_EQ(list.Count(), 3);
    // Each row's balance follows from the one before: -1300 + 1000 = -300, then -300 - 900 =
    // -1200.
    EXPECT_EQ(list.Items(0)->Balance, Currency::fromUnits(-1300));
    EXPECT_EQ(list.Items(1)->Balance, Currency::fromUnits(-300));
    EXPECT_EQ(list.Items(1)->TransDate, jetdate::encodeDate(2006, 2, 20));
    EXPECT_EQ(list.Items(2)->TransDate, jetdate::encodeDate(2006, 2, 25));
    EXPECT_EQ(list.Items(2)->Balance, Currency::fromUnits(-1200));
    // The test sets no period, so both dates come from reading the statement; the end is the date
    // of the last row.
    EXPECT_EQ(site.Session.PeriodBegin, jetdate::encodeDate(2006, 2, 10));
    EXPECT_EQ(site.Session.PeriodEnd, jetdate::encodeDate(2006, 2, 25));
}

TEST_F(CmbPagesTest, UnbilledRowsMoveTheAccountsBalanceAndAreWrittenWithIt)
{
    // The document, the result and the site are declared in the order in which each is pointed to
    // by the next, so none is destroyed while still in use.
    TXmlDocument out;
    TResultXml result(&out);
    TSite site(QStringLiteral("unbilled.html"));
    site.Session.AcctNo = QStringLiteral("招行1234-信用卡(人民币)");
    site.Session.AcctName = QStringLiteral("招行信用卡");
    site.Session.Result = &result;
    // Stands for the account as the account page would have left it. Its card, type and currency
    // must match the parts of AcctNo, or the rows find no account whose balance they can move.
    TCMBAccount *acct = site.Session.Accounts.Add();
    acct->CardText = QStringLiteral("1234");
    acct->SubAcctSerial = acct->AcctTypeName = QStringLiteral("信用卡");
    acct->CurrName = QStringLiteral("人民币");
    acct->Balance = Currency::fromUnits(-1000);
    ASSERT_TRUE(site.Session.ParseStatementPage());
    // The rows carry the balance on from -1000: the first brings it to -1030 and the last to
    // -1050, which is also what the account holds afterwards.
    EXPECT_EQ(acct->Balance, Currency::fromUnits(-1050));
    const TCMBTransactionList &list = site.Session.Accounts.Transactions;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->Balance, Currency::fromUnits(-1030));
    EXPECT_EQ(list.Items(2)->Balance, Currency::fromUnits(-1050));
    ASSERT_TRUE(site.Session.TransactionsDone());
    TXmlNode *written = result.FindAcctNode(QStringLiteral("招行信用卡"), false);
    ASSERT_TRUE(written);
    TXmlNode *trans = result.FindSection(QStringLiteral("TRANSLIST"), false);
    ASSERT_TRUE(trans);
    EXPECT_EQ(trans->ChildCount(), 3);
    // The balance was worked out from the rows, so the result says not to keep the online one.
    // Lower-casing leaves the letter case of the written value open.
    EXPECT_EQ(out.Root()->AttrText(QStringLiteral("KEEPACCTONLINEBALA")).toLower(), QStringLiteral("false"));
}

// The counterpart of the test before: the same page, but no account was added to the session, so
// there is no starting balance to move.
TEST_F(CmbPagesTest, UnbilledRowsOfAnAccountNotReadKeepTheOnlineBalance)
{
    TXmlDocument out;
    TResultXml result(&out);
    TSite site(QStringLiteral("unbilled.html"));
    site.Session.AcctNo = QStringLiteral("招行1234-信用卡(人民币)");
    site.Session.Result = &result;
    ASSERT_TRUE(site.Session.ParseStatementPage());
    // The mark is already in the result after parsing, before TransactionsDone is called.
    EXPECT_EQ(out.Root()->AttrText(QStringLiteral("KEEPACCTONLINEBALA")).toLower(), QStringLiteral("true"));
    // Without the account the session reports failure and writes no transaction section, so the
    // rows do not end up in the result without an owner.
    EXPECT_FALSE(site.Session.TransactionsDone());
    EXPECT_FALSE(result.FindSection(QStringLiteral("TRANSLIST"), false));
}

} // namespace
} // namespace cmbpages_test
