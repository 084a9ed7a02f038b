// The timed page work on stand-in pages parsed from text: menu cells and links, the expansion of the
// overview's rows, the one-account balance query, and the statement queries with their pages.
#include "ICBCAccountUnt.h"
#include "ICBCGlobals.h"
#include "ICBCPageWork.h"
#include "FerrowStandIn.h"
#include "LogUtils.h"
#include "Pacing.h"
#include "PageDeadline.h"
#include "StaticDom.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pagework_test {
namespace {

// The bank's frame set with the frame "main" showing Main; every tick looks at the page as it is now.
class FakeBankPage : public IBankPage
{
public:
    void Show(const QString &Main)
    {
        m_main = Main;
        m_dom = std::make_unique<TStaticDom>(
            QStringLiteral("<html><frameset><frame name=\"topFrame\" src=\"top\"><frame name=\"main\" src=\"main\"></frameset></html>"),
            [this](const QString &Src) { return Src == QLatin1String("main") ? m_main : QStringLiteral("<html><body></body></html>"); });
    }
    TStaticDom &Static() { return *m_dom; }
    IHtmlDom &Dom() override { return *m_dom; }
    bool Busy() override { return false; }
    QString Location() override { return Url; }
    bool NavigateFrame(const QString &Frame, const QString &Target) override
    {
        Scripts.append(QStringLiteral("navigate %1 %2").arg(Frame, Target));
        return true;
    }
    void RunScript(const QString &Frame, const QString &Script) override
    {
        if (!Script.contains(QStringLiteral("function SelectAccount")))
            Scripts.append(Frame + QLatin1Char(':') + Script);
    }
    bool CallFunction(const QString &, const QString &Name, const QVariantList &Args, QVariant &Result) override
    {
        Calls.append(Name);
        if (Name == QLatin1String("SelectAccount")) {
            Result = Args.value(0).toString() == SelectableCard && Args.value(1).toString() == SelectableCode;
            return true;
        }
        Result = true;
        return true;
    }
    QString Url = QStringLiteral("https://bank.test/icbc/perbank/main.jsp");
    QString SelectableCard = QStringLiteral("0000111122223333");
    QString SelectableCode = QStringLiteral("00001");
    QStringList Scripts;
    QStringList Calls;

private:
    QString m_main;
    std::unique_ptr<TStaticDom> m_dom;
};

QString page(const QString &Body)
{
    return QStringLiteral("<html><body>") + Body + QStringLiteral("<p>中国工商银行版权所有</p></body></html>");
}

const QString Menu = QStringLiteral("<table><tr><td class=\"vItem\" id=\"m1\"><table><tr><td>账户余额查询</td></tr></table></td>"
                                    "<td class=\"vItem\" id=\"m2\">账户历史明细查询</td><td class=\"vItem\" id=\"m3\">账户当日明细查询</td></tr></table>");
const QString Lists = QStringLiteral("<select name=\"acctSelList\"><option selected>0000111122223333</option></select>"
                                     "<select name=\"acctSelList2\"><option selected>00001 0000111122223333</option></select>"
                                     "<select name=\"CurrType\"><option>人民币</option><option>港币</option></select>");
const QString HistForm = QStringLiteral("<form name=\"histForm\"><input name=\"begDate\"><input name=\"endDate\">") + Lists
                         + QStringLiteral("</form>");
const QString CurrForm = QStringLiteral("<form name=\"currForm\">") + Lists + QStringLiteral("</form>");
const QString Head = QStringLiteral("<tr><td>序号</td><td>交易日期</td><td>业务摘要</td><td>币种</td><td>钞/汇</td>"
                                    "<td>收入金额</td><td>支出金额</td><td>余额</td></tr>");
const QString NextLink = QStringLiteral("<a href=\"javascript:onNextPage(2)\">【下一页】</a>");

QString resultPage(const QString &Row, bool Next)
{
    // The bank shows the query form again above its result.
    return page(Menu + QStringLiteral("<form name=\"histForm\"></form><table>") + Head + Row + QStringLiteral("</table>")
                + (Next ? NextLink : QString()));
}

QString row(int No, const char *Date, double Credit, double Debit, double Balance)
{
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td>摘要</td><td>港币</td><td>钞</td><td>%3</td><td>%4</td><td>%5</td></tr>")
        .arg(No)
        .arg(QLatin1String(Date))
        .arg(Credit)
        .arg(Debit)
        .arg(Balance);
}

class PageWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.path());
        pluglog::InitLog(QStringLiteral("Ferrow"));
        address = std::make_unique<ferrowsite::BankAddress>(QStringLiteral("https://bank.test"));
        icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QStringLiteral("工行0000111122223333-00001(港币)"),
                             QStringLiteral("活期(港币)"));
        G_BeginDate = jetdate::encodeDate(2006, 3, 1);
        G_EndDate = jetdate::encodeDate(2006, 3, 31);
    }
    void TearDown() override
    {
        address.reset();
        icbc::ResetGlobals();
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    // The history menu clicked and the query form filled in and submitted.
    void submitHistory(TICBCQueryRunner &Runner)
    {
        bank.Show(page(Menu));
        Runner.HistoryTick();
        bank.Show(page(Menu + HistForm));
        Runner.HistoryTick();
    }
    // For a period ending today: the history of one row read, then today's menu clicked and its query
    // submitted; the statement has not ended (Done counts its ends).
    void submitToday(TICBCQueryRunner &Runner, const int &Done)
    {
        Runner.Today = [] { return jetdate::encodeDate(2006, 3, 31); };
        submitHistory(Runner);
        bank.Show(resultPage(row(1, "2006-03-02", 100, 0, 1100), false));
        Runner.HistoryTick();
        EXPECT_TRUE(Runner.HistoryPartDone);
        EXPECT_EQ(Done, 0);
        Runner.HistoryTick();
        EXPECT_TRUE(Runner.TodayQueryStarted);
        EXPECT_TRUE(bank.Static().Invocations.contains(QStringLiteral("click:m3")));
        bank.Show(page(Menu + CurrForm));
        Runner.HistoryTick();
        EXPECT_TRUE(bank.Static().Invocations.contains(QStringLiteral("submit:currForm")));
        EXPECT_TRUE(Runner.QuerySubmitted);
    }
    QTemporaryDir dir;
    std::unique_ptr<ferrowsite::BankAddress> address;
    FakeBankPage bank;
};

TEST_F(PageWorkTest, MenuCellsAndInnerLinks)
{
    bank.Show(page(Menu + QStringLiteral("<div id=\"a1\"><a href=\"x.jsp\">我的账户</a></div>")));
    IHtmlDom &dom = bank.Dom();
    const THtmlNode main = bank.Static().Frames(dom.Document()).value(1).Document;
    ASSERT_NE(main, 0);
    EXPECT_TRUE(icbc::ClickMenuItem(dom, main, QStringLiteral("账户余额查询")));
    EXPECT_TRUE(icbc::ClickMenuItem(dom, main, QStringLiteral("账户当日明细查询")));
    EXPECT_FALSE(icbc::ClickMenuItem(dom, main, QStringLiteral("理财")));
    EXPECT_TRUE(icbc::ClickInnerLink(dom, main, QStringLiteral("a1")));
    EXPECT_FALSE(icbc::ClickInnerLink(dom, main, QStringLiteral("a9")));
    EXPECT_EQ(bank.Static().Invocations, (QStringList{QStringLiteral("click:m1"), QStringLiteral("click:m3"), QStringLiteral("click:")}));
}

QString overview(const QString &Links)
{
    return page(QStringLiteral("<form name=\"form1\"><input type=\"hidden\" name=\"dse_sessionId\" value=\"s\"></form>") + Links);
}

TEST_F(PageWorkTest, ExpansionClicksEachCollapsedRowThenReportsAllExpanded)
{
    TExpandSignsOperator op(&bank);
    int fired = 0;
    op.OnAllExpanded = [&] { ++fired; };
    bank.Show(overview(QStringLiteral("<a href=\"javascript:setSign('0','1')\">+</a><a href=\"javascript:setSign('1','0')\">-</a>"
                                      "<a href=\"javascript:setSign(3,1)\">+</a><a href=\"javascript:setSign('2','1')\">+</a>")));
    op.Pass();
    EXPECT_EQ(op.Rows.size(), 3); // the unquoted link is no row
    EXPECT_EQ(bank.Scripts, QStringList{QStringLiteral("main:setSign(\"0\",\"1\")")});
    op.Pass(); // row 0 still shows collapsed but waits for its page: row 2 next
    EXPECT_EQ(bank.Scripts.last(), QStringLiteral("main:setSign(\"2\",\"1\")"));
    bank.Show(overview(QStringLiteral("<a href=\"javascript:setSign('0','0')\">-</a><a href=\"javascript:setSign('1','0')\">-</a>"
                                      "<a href=\"javascript:setSign('2','0')\">-</a>")));
    op.Pass();
    EXPECT_EQ(fired, 1);
    op.Pass();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(bank.Scripts.size(), 2);
}

TEST_F(PageWorkTest, OverviewWithoutSignsIsExpandedAtOnceButTimeoutPageStopsTheClicks)
{
    TExpandSignsOperator op(&bank);
    QStringList status;
    op.OnStatus = [&](const QString &S) { status.append(S); };
    int fired = 0;
    op.OnAllExpanded = [&] { ++fired; };
    bank.Show(overview(QStringLiteral("<a href=\"javascript:setSign('0','1')\">+</a>")));
    bank.Url = QStringLiteral("https://bank.test/icbc/perbank/icbcerror.jsp");
    op.TimerTick();
    op.TimerTick();
    EXPECT_TRUE(bank.Scripts.isEmpty());
    EXPECT_EQ(status, QStringList(2, QStringLiteral("对不起，您的操作已经超时！")));
    // Another host's page of the same path is not the bank's time-out page.
    bank.Url = QStringLiteral("https://other.test/icbc/perbank/icbcerror.jsp");
    bank.Show(overview(QString()));
    op.TimerTick();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(op.Rows.isEmpty());
}

TEST_F(PageWorkTest, BalanceQueryReadsTheRequestedAccountsBalance)
{
    TICBCAccountGroupList list;
    TICBCQueryRunner runner(&list, &bank);
    int done = 0;
    runner.OnBalanceDone = [&] { ++done; };
    bank.Show(page(Menu));
    ASSERT_TRUE(runner.StartBalanceQuery());
    bank.Show(page(QStringLiteral("<form name=\"balanceForm\">") + Lists + QStringLiteral("</form>")));
    runner.BalanceQueryTick();
    EXPECT_TRUE(runner.QuerySubmitted);
    EXPECT_TRUE(bank.Calls.contains(QStringLiteral("on_balance")));
    EXPECT_TRUE(bank.Static().Invocations.contains(QStringLiteral("submit:balanceForm")));
    bank.Show(page(QStringLiteral("<table><tr><td>账户代码</td><td>币种</td><td>当前余额</td><td>可用余额</td></tr>"
                                  "<tr><td>00001</td><td>港币</td><td>2,000.00</td><td>1,900.00</td></tr></table>")));
    runner.BalanceQueryTick();
    ASSERT_EQ(done, 1);
    ASSERT_NE(list.BalanceRec, nullptr);
    EXPECT_EQ(list.BalanceRec->FBalance, Currency::fromUnits(2000));
    EXPECT_EQ(list.BalanceRec->BeginDateText, QStringLiteral("2006-03-01"));
    EXPECT_EQ(list.BalanceRec->EndDateText, QStringLiteral("2006-03-31"));
}

TEST_F(PageWorkTest, BalanceQueryForAnAccountTheBankDoesNotListEndsTheRun)
{
    TICBCAccountGroupList list;
    TICBCQueryRunner runner(&list, &bank);
    int missing = 0;
    runner.OnAccountNotFound = [&] { ++missing; };
    bank.SelectableCard = QStringLiteral("0000999900000000");
    bank.Show(page(Menu));
    ASSERT_TRUE(runner.StartBalanceQuery());
    // Ticks while the menu page is still shown wait for the query page.
    runner.BalanceQueryTick();
    runner.BalanceQueryTick();
    EXPECT_EQ(missing, 0);
    EXPECT_FALSE(bank.Calls.contains(QStringLiteral("SelectAccount")));
    EXPECT_FALSE(runner.QuerySubmitted);
    bank.Show(page(QStringLiteral("<form name=\"balanceForm\">") + Lists + QStringLiteral("</form>")));
    runner.BalanceQueryTick();
    EXPECT_EQ(missing, 1);
    EXPECT_FALSE(runner.BalanceQueryTimer.isActive());
}

// The balance of the account's own currency, as its key names it: a table listing another currency
// first gives the row of the account's currency; a table without its row gives the account without a
// balance (its statement still comes); a page that offers no such currency ends the run and says so.
TEST_F(PageWorkTest, BalanceQueryTakesTheRowOfTheAccountsCurrency)
{
    const QString answer = QStringLiteral("<table><tr><td>账户代码</td><td>币种</td><td>当前余额</td><td>可用余额</td></tr>"
                                          "<tr><td>00001</td><td>人民币</td><td>9,999.00</td><td>9,999.00</td></tr>"
                                          "<tr><td>00001</td><td>港币</td><td>1,300.00</td><td>1,250.00</td></tr></table>");
    const QString noCurrency = QStringLiteral("<select name=\"acctSelList\"><option selected>0000111122223333</option></select>"
                                              "<select name=\"acctSelList2\"><option selected>00001 0000111122223333</option></select>"
                                              "<select name=\"CurrType\"><option>人民币</option></select>");
    const struct
    {
        QString lists, answer;
        double balance; // -1: the run ends, -2: the account without a balance
    } cases[] = {
        {Lists, answer, 1300},
        {Lists, QString(answer).replace(QStringLiteral("港币</td><td>1,300"), QStringLiteral("美元</td><td>1,300")), -2},
        {noCurrency, answer, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.balance);
        TICBCAccountGroupList list;
        TICBCQueryRunner runner(&list, &bank);
        int done = 0;
        QStringList missing;
        runner.OnBalanceDone = [&] { ++done; };
        runner.OnNoBalance = [&](const QString &Currency) { missing.append(Currency); };
        bank.Show(page(Menu));
        ASSERT_TRUE(runner.StartBalanceQuery());
        bank.Show(page(QStringLiteral("<form name=\"balanceForm\">") + c.lists + QStringLiteral("</form>")));
        runner.BalanceQueryTick();
        if (runner.QuerySubmitted) {
            bank.Show(page(c.answer));
            runner.BalanceQueryTick();
        }
        if (c.balance == -2) {
            EXPECT_EQ(done, 1);
            EXPECT_TRUE(missing.isEmpty());
            ASSERT_NE(list.BalanceRec, nullptr);
            EXPECT_FALSE(list.BalanceRec->BalanceKnown);
            EXPECT_EQ(list.BalanceRec->CurrencyType, QStringLiteral("港元"));
            continue;
        }
        if (c.balance < 0) {
            EXPECT_EQ(done, 0);
            EXPECT_EQ(missing, QStringList{QStringLiteral("港元")});
            EXPECT_EQ(list.BalanceRec, nullptr);
            EXPECT_FALSE(runner.BalanceQueryTimer.isActive());
            continue;
        }
        ASSERT_EQ(done, 1);
        ASSERT_NE(list.BalanceRec, nullptr);
        EXPECT_EQ(list.BalanceRec->FBalance, Currency::fromDouble(c.balance));
        EXPECT_EQ(list.BalanceRec->CanUse, Currency::fromUnits(1250));
        EXPECT_EQ(list.BalanceRec->CurrencyType, QStringLiteral("港元"));
    }
}

// A result page's rows: an amount in the paid-out column is money out whatever sign the bank printed, a
// date with a two-digit year is no date (the row is left out and named, as any row whose date cannot be
// read), and the status line says how far the reading is.
TEST_F(PageWorkTest, ResultRowsKeepTheirColumnsDirectionAndReadOnlyWholeYears)
{
    TICBCAccountGroupList list;
    QStringList status;
    list.OnStatus = [&](const QString &Text) { status.append(Text); };
    list.TodayMode = false;
    const QString rows = QStringLiteral("<tr><td>1</td><td>2006-03-02</td><td>消费</td><td>港币</td><td>钞</td><td></td><td>-100.00</td>"
                                        "<td>900.00</td></tr>"
                                        "<tr><td>2</td><td>06-03-03</td><td>工资</td><td>港币</td><td>钞</td><td>-50.00</td><td></td>"
                                        "<td>950.00</td></tr>");
    bank.Show(page(QStringLiteral("<table>") + Head + rows + QStringLiteral("</table>")));
    const THtmlNode main = bank.Static().Frames(bank.Dom().Document()).value(1).Document;
    EXPECT_EQ(list.ParseHistoryResult(bank.Dom(), main), TICBCAccountGroupList::HistoryComplete);
    ASSERT_EQ(list.History.Count(), 1) << "a two-digit year is not the year 6";
    const TICBCTransactionRec *spent = list.History.Recs(0);
    EXPECT_EQ(spent->Debit, Currency::fromUnits(100));
    EXPECT_TRUE(spent->Credit.isZero());
    EXPECT_EQ(spent->TransKind(), 2);
    EXPECT_TRUE(list.LeftOut.Text().contains(QStringLiteral("06-03-03 工资：日期不正确"))) << list.LeftOut.Text().toStdString();
    EXPECT_EQ(status, QStringList{QStringLiteral("正在处理记录（已完成0条）...")});

    bank.Show(page(QStringLiteral("<table><tr><td>交易日期</td><td>别的</td></tr><tr><td>1</td><td>2</td></tr></table>")));
    const THtmlNode other = bank.Static().Frames(bank.Dom().Document()).value(1).Document;
    EXPECT_EQ(list.ParseHistoryResult(bank.Dom(), other), TICBCAccountGroupList::HistoryComplete);
    EXPECT_EQ(status.last(), QStringLiteral("无记录..."));
}

TEST_F(PageWorkTest, HistoryOfThreePagesEndingYesterday)
{
    TICBCAccountGroupList list;
    TICBCQueryRunner runner(&list, &bank);
    runner.Today = [] { return jetdate::encodeDate(2006, 4, 1); };
    int done = 0;
    runner.OnHistoryDone = [&] { ++done; };
    bank.Show(page(Menu));
    runner.HistoryTick();
    EXPECT_TRUE(bank.Static().Invocations.contains(QStringLiteral("click:m2")));
    bank.Show(page(Menu + HistForm));
    runner.HistoryTick();
    ASSERT_TRUE(runner.QuerySubmitted);
    IHtmlDom &dom = bank.Dom();
    const THtmlNode main = bank.Static().Frames(dom.Document()).value(1).Document;
    EXPECT_EQ(dom.Value(dom.ElementsByName(main, QStringLiteral("begDate")).value(0)), QStringLiteral("2006-03-01"));
    EXPECT_EQ(dom.Value(dom.ElementsByName(main, QStringLiteral("endDate")).value(0)), QStringLiteral("2006-03-31"));
    EXPECT_TRUE(bank.Static().Invocations.contains(QStringLiteral("submit:histForm")));

    bank.Show(resultPage(row(1, "2006-03-02", 100, 0, 1100), true));
    runner.HistoryTick();
    bank.Show(resultPage(row(2, "2006-03-03", 0, 50, 1050), true));
    runner.HistoryTick();
    runner.HistoryTick(); // the fourth page is the third again: not read twice
    bank.Show(resultPage(row(3, "2006-03-04", 0, 20, 1030), false));
    runner.HistoryTick();
    EXPECT_EQ(done, 1);
    ASSERT_EQ(list.History.Count(), 3);
    EXPECT_EQ(list.History.Recs(2)->Balance, Currency::fromUnits(1030));
    EXPECT_FALSE(runner.TodayQueryStarted);
}

// The bank's answer may show its result table without the query form above it: the page is read, page
// after page, instead of being waited for without end.
TEST_F(PageWorkTest, AResultPageWithoutTheQueryFormIsRead)
{
    TICBCAccountGroupList list;
    TICBCQueryRunner runner(&list, &bank);
    runner.Today = [] { return jetdate::encodeDate(2006, 4, 1); };
    int done = 0;
    runner.OnHistoryDone = [&] { ++done; };
    submitHistory(runner);
    ASSERT_TRUE(runner.QuerySubmitted);
    const auto bare = [](const QString &Rows, bool Next) {
        return page(QStringLiteral("<table>") + Head + Rows + QStringLiteral("</table>") + (Next ? NextLink : QString()));
    };
    QString eight;
    for (int i = 1; i <= 8; ++i)
        eight += row(i, "2006-03-02", i, 0, 1000 + i);
    bank.Show(bare(eight, true));
    runner.HistoryTick();
    bank.Show(bare(row(9, "2006-03-03", 0, 50, 959), false));
    runner.HistoryTick();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(list.History.Count(), 9);
}

TEST_F(PageWorkTest, PeriodEndingTodayAddsTodaysQuery)
{
    TICBCAccountGroupList list;
    TICBCQueryRunner runner(&list, &bank);
    int done = 0;
    runner.OnHistoryDone = [&] { ++done; };
    submitToday(runner, done);
    bank.Show(page(Menu + CurrForm + QStringLiteral("<table><tr><td>序号</td><td>收入金额</td><td>支出金额</td><td>手续费</td><td>摘要</td></tr>"
                                         "<tr><td>1</td><td>8</td><td>0</td><td>0</td><td>x</td></tr></table>")));
    runner.HistoryTick();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(list.History.Count(), 1); // 人民币 row of today's layout 5 for a 港币 account is skipped
}

// The bank's word that there are no rows today is its answer, on a page with the query form again or
// on one without: the statement ends whole at once, nothing said to be missing.
TEST_F(PageWorkTest, NoRowsTodayIsTheAnswerWithOrWithoutTheQueryForm)
{
    for (const bool form : {true, false}) {
        SCOPED_TRACE(form ? "with the query form" : "without the query form");
        TICBCAccountGroupList list;
        TICBCQueryRunner runner(&list, &bank);
        int done = 0;
        runner.OnHistoryDone = [&] { ++done; };
        submitToday(runner, done);
        bank.Show(page(Menu + (form ? QStringLiteral("<form name=\"currForm\"></form>") : QString()) + QStringLiteral("<p>没有当日明细</p>")));
        runner.HistoryTick();
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(runner.HistoryDone);
        EXPECT_EQ(list.History.Count(), 1);
        EXPECT_TRUE(list.LeftOut.Text().isEmpty()) << list.LeftOut.Text().toStdString();
    }
}

// A next page that does not take its click is asked for again, each time as one of the page's asks:
// however long the page read last stays, its next link is clicked no more often than a page is asked
// for, and the page's deadline then ends the walk there, naming the account and the page.
TEST_F(PageWorkTest, ANextPageThatDoesNotComeIsAskedForNoMoreThanAnyPage)
{
    plugpace::TPacing pacing = plugpace::Pacing();
    pacing.NextPageTries = 1;
    plugpace::SetPacing(pacing);
    TPageDeadline deadline;
    QStringList expired;
    deadline.OnExpired = [&](const QString &Where) { expired << Where; };
    TICBCAccountGroupList list;
    TICBCQueryRunner runner(&list, &bank);
    runner.Deadline = &deadline;
    runner.Today = [] { return jetdate::encodeDate(2006, 4, 1); };
    submitHistory(runner);
    bank.Show(resultPage(row(1, "2006-03-02", 100, 0, 1100), true));
    const auto nextClicks = [&] { return int(bank.Static().Invocations.filter(QRegularExpression(QStringLiteral("^click:$"))).size()); };
    runner.HistoryTick();
    ASSERT_EQ(nextClicks(), 1);
    for (int look = 0; look < 15; ++look) {
        runner.HistoryTick();
        QCoreApplication::processEvents();
    }
    plugpace::SetPacing(plugpace::TPacing());
    EXPECT_EQ(nextClicks(), TPageDeadline::MaxAsks);
    EXPECT_EQ(expired, QStringList{QStringLiteral("账户“活期(港币)”：历史明细第2页")});
    EXPECT_EQ(list.History.Count(), 1);
}

TEST_F(PageWorkTest, NoticePageGoesBackAndErrorLayoutAsks)
{
    TICBCAccountGroupList list;
    TICBCQueryRunner runner(&list, &bank);
    runner.Today = [] { return jetdate::encodeDate(2006, 4, 1); };
    QStringList asked;
    bool retry = true;
    runner.AskRetry = [&](const QString &Text) {
        asked.append(Text);
        return retry;
    };
    int cancelled = 0;
    runner.OnCancel = [&] { ++cancelled; };
    bank.Show(page(Menu));
    runner.HistoryTick();
    bank.Show(page(Menu + HistForm));
    runner.HistoryTick();
    bank.Show(page(QStringLiteral("<B>提示信息: </B>请稍后再试")));
    runner.HistoryTick();
    EXPECT_EQ(bank.Scripts.last(), QStringLiteral("main:history.go(-1)"));
    EXPECT_FALSE(runner.QuerySubmitted);
    bank.Show(page(Menu + HistForm));
    runner.HistoryTick();
    bank.Show(page(QStringLiteral("<table><tr><td>支出金额</td><td>说明</td></tr></table><form name=\"histForm\"></form>")));
    runner.HistoryTick();
    EXPECT_EQ(asked, QStringList{QStringLiteral("支出金额")});
    EXPECT_TRUE(runner.HistoryTimer.isActive());
    bank.Show(page(Menu + HistForm));
    runner.HistoryTick();
    retry = false;
    bank.Show(page(QStringLiteral("<table><tr><td>支出金额</td></tr></table><form name=\"histForm\"></form>")));
    runner.HistoryTick();
    EXPECT_EQ(cancelled, 1);
}

QString balancePage(const QString &Selected, const QString &Result)
{
    QString currencies;
    for (const char *c : {"全部", "人民币", "美元"})
        currencies += QStringLiteral("<option%1>%2</option>")
                          .arg(QString::fromUtf8(c) == Selected ? QStringLiteral(" selected") : QString(), QString::fromUtf8(c));
    return page(QStringLiteral("<form name=\"balanceForm\"><select name=\"acctSelList\"><option selected>0000111122223333</option></select>"
                               "<select name=\"acctSelList2\"><option selected>00001 0000111122223333</option></select>"
                               "<select name=\"currType\">")
                + currencies + QStringLiteral("</select></form>") + Result);
}

TEST_F(PageWorkTest, BalanceWalkQueriesEachCurrencyAndPassesOverEmptyGroups)
{
    TICBCAccountGroupList list;
    TICBCAccountGroup *card = list.AddGroup();
    card->CardNum = QStringLiteral("0000111122223333");
    TICBCAccount *multi = card->Add();
    multi->CardNum = card->CardNum;
    multi->CardType = QStringLiteral("活期");
    multi->AccountCode = QStringLiteral("00001");
    multi->MultiCurrency = true;
    multi->QueryBalanceUrl = QStringLiteral("b1.jsp");
    list.AddGroup(); // every row of this card was of an unsupported kind
    TICBCAccountGroup *other = list.AddGroup();
    other->CardNum = QStringLiteral("0000555566667777");
    other->Add()->CardNum = other->CardNum; // no balance link
    TICBCAccount *last = other->Add();
    last->CardNum = other->CardNum;
    last->QueryBalanceUrl = QStringLiteral("b3.jsp");

    TICBCBalanceWalker walker(&list, &bank);
    int walked = 0;
    walker.OnAccountsWalked = [&] { ++walked; };
    walker.StartBalanceWalk();
    EXPECT_EQ(bank.Scripts, QStringList{QStringLiteral("navigate main b1.jsp")});

    bank.Show(balancePage(QStringLiteral("全部"), QString()));
    walker.CheckCurrentAccount();
    ASSERT_EQ(multi->Balances.Count(), 2);
    EXPECT_TRUE(multi->Busy);
    const QString table = QStringLiteral("<table><tr><td>卡号</td><td>存款种类</td><td>账户代码</td><td>账号</td><td>币种</td>"
                                         "<td>当前余额</td><td>可用余额</td></tr><tr><td>0000111122223333</td><td>活期</td>"
                                         "<td>00001</td><td>0000111122223333</td><td>人民币</td><td>321.00</td><td>300.00</td></tr></table>");
    bank.Show(balancePage(QStringLiteral("人民币"), table));
    walker.CheckCurrentAccount();
    EXPECT_EQ(multi->Balances.Recs(0)->FBalance, Currency::fromUnits(321));
    EXPECT_FALSE(multi->Busy);
    walker.CheckCurrentAccount(); // the second currency is asked for
    EXPECT_TRUE(multi->Busy);
    bank.Show(balancePage(QStringLiteral("美元"), QStringLiteral("选择的币种错误")));
    walker.CheckCurrentAccount();
    EXPECT_FALSE(multi->Balances.Recs(1)->Selected);
    EXPECT_TRUE(bank.Scripts.contains(QStringLiteral("main:history.go(-1)")));
    EXPECT_EQ(bank.Scripts.last(), QStringLiteral("navigate main b3.jsp"));
    EXPECT_EQ(walker.FCurrentGroupIndex, 2);
    EXPECT_EQ(walked, 0);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(PageWorkTest, DepositDetailsForEachFixedDepositThenDone)
{
    TICBCAccountGroupList list;
    TICBCAccountGroup *card = list.AddGroup();
    card->CardNum = QStringLiteral("0000111122223333");
    TICBCAccount *fixed = card->Add();
    fixed->CardNum = card->CardNum;
    fixed->CardType = QStringLiteral("定期");
    fixed->AccountCode = QStringLiteral("00001");
    fixed->Balances.Add()->CurrencyType = QStringLiteral("人民币");
    fixed->Balances.Add()->CurrencyType = QStringLiteral("欧元");
    TICBCAccount *current = card->Add();
    current->CardType = QStringLiteral("活期");
    current->Balances.Add()->CurrencyType = QStringLiteral("人民币");

    TICBCDepositInfoRunner runner(&list, &bank);
    int done = 0;
    runner.OnAccountInfoDone = [&] { ++done; };
    bank.Show(page(QStringLiteral("<table><tr><td class=\"vItem\" id=\"info\">账户基本信息查询</td></tr></table>")));
    ASSERT_TRUE(runner.StartAccountInfo());
    EXPECT_EQ(runner.InfoQueue.size(), 2);
    const QString form = QStringLiteral("<form name=\"InfoForm\">") + Lists.left(Lists.indexOf(QStringLiteral("<select name=\"CurrType\"")))
                         + QStringLiteral("<select name=\"CurrType\"><option>人民币</option><option>美元</option></select></form>");
    bank.Show(page(form));
    runner.AccountInfoTick();
    EXPECT_TRUE(runner.QuerySubmitted);
    EXPECT_TRUE(bank.Static().Invocations.contains(QStringLiteral("submit:InfoForm")));
    bank.Show(page(QStringLiteral("<table><tr><td>账户状态</td><td>开户日期</td><td>钞汇</td><td>存期(年)</td><td>约转存期</td></tr>"
                                  "<tr><td>正常</td><td>2005-06-01</td><td>钞</td><td>3</td><td>3年</td></tr></table>")));
    runner.AccountInfoTick();
    EXPECT_EQ(fixed->Balances.Recs(0)->Info.Term, QStringLiteral("3"));
    EXPECT_EQ(bank.Scripts.last(), QStringLiteral(":history.go(-2)"));
    bank.Show(page(form));
    runner.AccountInfoTick(); // 欧元 is not offered: the record keeps no details
    EXPECT_EQ(runner.InfoQueue.size(), 0);
    EXPECT_FALSE(runner.QuerySubmitted);
    runner.AccountInfoTick();
    EXPECT_EQ(done, 1);
}

} // namespace
} // namespace pagework_test
