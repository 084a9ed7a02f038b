// The China Construction Bank plug-in as the program runs it: installed in the plug-in folder, listed
// and run by the host on the fixture book against the stand-in bank over https, its windows answered
// through their widgets (the library's own symbols are hidden), its result merged by the importer.
#include "BankRunFixture.h"

#include "ccb/HaspelRunFixture.h"
#include "ccb/StandInBank.h"

#include "Gbk.h"
#include "JetDate.h"
#include "PluginList.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>

namespace haspel_host_run_test {
namespace {

using namespace bankrun;
using exchangetest::Box;

using haspelrun::HaspelId;
using haspelrun::Payroll;
using haspelrun::PluginWindows;
using haspelrun::UserNo;

using HaspelHostRunTest = haspelrun::HaspelRunTest;

struct OnlineAcct
{
    const char16_t *name;
    const char *acctNo;
    int kind;              // book account kind
    const char16_t *currency; // name and kind (0 cash, 1 remittance) of the account's currency
    int cashOrBill;
    double balance;
};

// What the stand-in bank lists for the user: two accounts, a sub-account of a one-card account, and
// the credit cards (a two-currency card as two accounts); the first renamed in the mapping grid.
const OnlineAcct Listed[] = {
    {u"建行工资卡", "4367420011112222", 2, u"人民币", 0, 1234.5},
    {u"4367420033334444", "4367420033334444", 2, u"人民币", 0, 1234.5},
    {u"6227000055556666-0001", "6227000055556666-0001", 2, u"人民币", 0, 300},
    {u"6227000055556666-0002", "6227000055556666-0002", 5, u"美元(汇)", 1, 50.25}, // the book had 美元 as cash only
    {u"5240000011112222", "5240000011112222", 3, u"人民币", 0, -1500},
    {u"5240000033334444_人民币", "5240000033334444_人民币", 3, u"人民币", 0, -1500},
    {u"5240000033334444_美元", "5240000033334444_美元", 3, u"美元", 0, -100.5},
    {u"5240000055556666", "5240000055556666", 3, u"人民币", 0, -1500},
};

TEST_F(HaspelHostRunTest, CreatingTheAccountsThenUpdatingOneBringsItsHistoryIntoTheBook)
{
    windows.names = {{Payroll, QStringLiteral("建行工资卡")}};
    ASSERT_TRUE(run(TPluginList::OptCreateAccounts));
    EXPECT_EQ(windows.seen, (QStringList{QStringLiteral("WebMainFm"), QStringLiteral("LoginDlg"), QStringLiteral("TNewAcctDlg"),
                                         QStringLiteral("TNewAcctConfirmDlg")}));
    EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(bank.ofCode("310200").isEmpty());

    const QString group = QStringLiteral("建设银行网银") + UserNo;
    const int groupId = value(QStringLiteral("select ID from TBAcctGroup where Name='%1'").arg(group), QStringLiteral("ID")).toInt();
    EXPECT_GT(groupId, 0) << "the login's group";
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBAcctDetail where BankID=1 and IsOnline<>0 and AcctID>0")),
              int(std::size(Listed)));
    for (const OnlineAcct &a : Listed) {
        const QString name = QString::fromUtf16(a.name);
        SCOPED_TRACE(name.toStdString());
        const int id = acctId(name);
        ASSERT_GT(id, 0);
        EXPECT_EQ(value(QStringLiteral("select AcctType from TBStdAcct where ID=%1").arg(id), QStringLiteral("AcctType")).toInt(), a.kind);
        const QString currency = QStringLiteral("from TBCurrency where TransObjID=(select CurrType from TBStdAcct where ID=%1) ").arg(id);
        EXPECT_EQ(value(QStringLiteral("select ChineseName ") + currency, QStringLiteral("ChineseName")), QString::fromUtf16(a.currency));
        EXPECT_EQ(value(QStringLiteral("select CashOrBill ") + currency, QStringLiteral("CashOrBill")).toInt(), a.cashOrBill);
        const QString detail = QStringLiteral("from TBAcctDetail where AcctID=%1 ").arg(id);
        EXPECT_EQ(value(QStringLiteral("select AcctNo ") + detail, QStringLiteral("AcctNo")), QString::fromUtf8(a.acctNo));
        EXPECT_EQ(value(QStringLiteral("select ClientNo ") + detail, QStringLiteral("ClientNo")), UserNo);
        EXPECT_EQ(value(QStringLiteral("select BankID ") + detail, QStringLiteral("BankID")).toInt(), HaspelId);
        // The password typed at the login stays out of the book.
        EXPECT_TRUE(value(QStringLiteral("select Password ") + detail, QStringLiteral("Password")).isEmpty());
        EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBAcctRelation where AcctID=%1 and GroupID=%2").arg(id).arg(groupId)), 1);
        if (a.kind != 5) { // the book keeps no online state of a fixed deposit
            EXPECT_DOUBLE_EQ(onlineBalance(id), a.balance);
        }
        EXPECT_DOUBLE_EQ(bookBalance(id), a.balance) << "the book follows the bank";
    }
    // The remittance dollar came in at the rate of the cash dollar the book had.
    const auto dollarRate = [this](int Kind) {
        return value(QStringLiteral("select RMBPrice from TBCurrency where EnglishAbbr='USD' and CashOrBill=%1").arg(Kind),
                     QStringLiteral("RMBPrice"));
    };
    EXPECT_EQ(dollarRate(1), dollarRate(0));
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='建行网银交易数据'")), 0);

    // The update of the renamed account: its March history, three pages at the bank.
    const int payroll = acctId(QStringLiteral("建行工资卡"));
    const int other = acctId(QStringLiteral("4367420033334444"));
    const int otherLines = TemplateBookTest::count(QStringLiteral("from TBStatement where AcctID=%1").arg(other));
    windows.seen.clear();
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
    // Every online account is in the book now: no mapping.
    EXPECT_EQ(windows.seen, (QStringList{QStringLiteral("WebMainFm"), QStringLiteral("LoginDlg"), QStringLiteral("TDlgSelDataRange")}));
    EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(QLatin1Char('|')).toStdString();
    QStringList pages;
    for (const auto &r : bank.ofCode("310200")) {
        EXPECT_EQ(r.Param("ACC_NO"), Payroll.toLatin1());
        EXPECT_EQ(r.Param("START_DATE"), "20060301");
        EXPECT_EQ(r.Param("END_DATE"), "20060331");
        pages.append(QString::fromLatin1(r.Param("PAGE")));
    }
    EXPECT_EQ(pages, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    const QString downloaded = QStringLiteral("from TBTransaction where FIID='建行网银交易数据' and AcctNo1=%1").arg(payroll);
    EXPECT_EQ(TemplateBookTest::count(downloaded), 3);
    for (const char *day : {"2006-03-01", "2006-03-02", "2006-03-03"})
        EXPECT_EQ(TemplateBookTest::count(downloaded + QStringLiteral(" and TDate='%1' and Sum1=100 and Description='苏州营业部|存款'")
                                              .arg(QLatin1String(day))),
                  1)
            << day;
    EXPECT_DOUBLE_EQ(onlineBalance(payroll), 1234.5);
    EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBStatement where AcctID=%1").arg(other)), otherLines);
    EXPECT_TRUE(boxes.empty());
}

// A card statement that prints its credits with a minus sign: the repayment and the refund come into
// the book as money paid into the card, the purchase as money paid out, and the card's debt in the book
// is the bank's to the cent without an adjustment to make up a difference.
TEST_F(HaspelHostRunTest, ACardStatementsCreditsArePaymentsIntoTheCard)
{
    ASSERT_TRUE(run(TPluginList::OptCreateAccounts));
    const QString card = QStringLiteral("5240000011112222");
    const int id = acctId(card);
    ASSERT_GT(id, 0);
    bank.StatementPage = QStringLiteral("statement-signed.html");
    bank.CardBalancePage = QStringLiteral("cardbalance-70.html");
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, card));
    EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(QLatin1Char('|')).toStdString();
    const QString line = QStringLiteral("from TBStatement where AcctID=%1 and TransID in (select ID from TBTransaction where "
                                        "FIID='建行网银交易数据' and TDate='%2') and Amount=%3")
                             .arg(id);
    EXPECT_EQ(TemplateBookTest::count(line.arg(QStringLiteral("2006-03-02")).arg(-30)), 1) << "the purchase";
    EXPECT_EQ(TemplateBookTest::count(line.arg(QStringLiteral("2006-03-05")).arg(50)), 1) << "the repayment";
    EXPECT_EQ(TemplateBookTest::count(line.arg(QStringLiteral("2006-03-06")).arg(10)), 1) << "the refund";
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='建行网银交易数据' and AcctNo1=%1").arg(id)), 3);
    // The debt before the statement's first row is the statement's previous balance.
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBStatement where AcctID=%1 and Amount=-100 and TransID in "
                                                     "(select ID from TBTransaction where FIID='BalaAdjust' and TDate='2006-03-02')")
                                          .arg(id)),
              1);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='OnlineBalaAdjust' and AcctNo1=%1").arg(id)), 0);
    EXPECT_DOUBLE_EQ(onlineBalance(id), -70);
    EXPECT_DOUBLE_EQ(bookBalance(id), -70);
}

// The online-bank wizard makes the bank's accounts; one of them downloads its history from its own
// register's "下载交易信息", which runs the plug-in of the account's online institution.
TEST_F(HaspelHostRunTest, AnAccountTheWizardMadeDownloadsFromItsRegister)
{
    windows.names = {{Payroll, QStringLiteral("建行工资卡")}};
    ASSERT_TRUE(TNewOnlineBankAcct::Execute(HaspelId));
    EXPECT_EQ(windows.seen.value(0), QStringLiteral("NewOnlineBankAcct"));
    const int payroll = acctId(QStringLiteral("建行工资卡"));
    ASSERT_GT(payroll, 0);
    windows.seen.clear();
    EXPECT_EQ(downloadFromRegister(payroll), QStringLiteral("中国建设银行"));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(windows.seen, (QStringList{QStringLiteral("WebMainFm"), QStringLiteral("LoginDlg"), QStringLiteral("TDlgSelDataRange")}));
    EXPECT_EQ(bank.ofCode("310200").size(), 3);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='建行网银交易数据' and AcctNo1=%1").arg(payroll)), 3);
    EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5);
}

// A bank that answers a later history page with the page before: the rows come in once, the walk ends
// there and the user is told the statement is incomplete; a balance the bank does not give is left as
// it was (the creation's online adjustment stays), and the user is told.
TEST_F(HaspelHostRunTest, ARepeatedPageAndAnUnreadBalanceChangeNothingThatWasNotRead)
{
    windows.names = {{Payroll, QStringLiteral("建行工资卡")}};
    ASSERT_TRUE(run(TPluginList::OptCreateAccounts));
    const int payroll = acctId(QStringLiteral("建行工资卡"));
    ASSERT_GT(payroll, 0);
    bank.Overrides["310200"] = ccbsite::siteFile(QStringLiteral("history-1.xml"));
    bank.Overrides["310600"] = "<ROOT><ACCOUNTINFOLIST><INFO><BALANCE>--</BALANCE><USEBALANCE>--</USEBALANCE></INFO></ACCOUNTINFOLIST></ROOT>";
    windows.messages.clear();
    boxes.clear();
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
    EXPECT_EQ(bank.ofCode("310200").size(), 2) << "page 2 repeats page 1: no page 3";
    const QString downloaded = QStringLiteral("from TBTransaction where FIID='建行网银交易数据' and AcctNo1=%1").arg(payroll);
    EXPECT_EQ(TemplateBookTest::count(downloaded), 1);
    EXPECT_EQ(windows.messages, QStringList{QStringLiteral("网银没有返回以下账户的余额，这些账户的余额没有更新：\r\n建行工资卡")});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QStringLiteral("账户“建行工资卡”：交易明细没有下载完整（银行重复返回了第1页），2006-03-01至2006-03-31的交易没有下载完整。\n"
                                                 "账户“建行工资卡”的余额没有调整，请核对该账户的余额。"));
    // The online balance kept is the one read before, and so is the creation's online adjustment; no
    // adjustment is made at the statement's edges: the book moves by the row read.
    EXPECT_DOUBLE_EQ(onlineBalance(payroll), 1234.5);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='BalaAdjust' and AcctNo1=%1").arg(payroll)), 0);
    EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5 + 100);
}

// A statement that did not come whole, of a month before the day the account was made (its online
// adjustment, dated today, lies after the statement): the rows read come in, and the book's balance
// at the statement's last day is the rows read, no adjustment at the statement's start or end making
// up the rest. The account's balance today is the bank's, through one online adjustment that takes the
// creation's place, and the import's box says what was not read and what that adjustment carries.
TEST_F(HaspelHostRunTest, AnIncompleteStatementBeforeTheAccountsCreationIsBroughtToTheBanksBalance)
{
    // One row a page, paid in, the balance after it printed; the bank counts 501 pages.
    const auto endlessPage = [](int Page) {
        return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><ROOT><A_STR>C%1</A_STR>"
                                          "<PAGECOUNT>501</PAGECOUNT><DETAILLIST><DETAIL><CHANGEPLACE>苏州营业部</CHANGEPLACE>"
                                          "<BALANCE>%2</BALANCE><MEMO>存款</MEMO><INOUT>1</INOUT><CHANGEAMOUNT>1</CHANGEAMOUNT>"
                                          "<CHANGEDATE>2006/03/%3</CHANGEDATE></DETAIL></DETAILLIST></ROOT>")
                               .arg(Page)
                               .arg(1000 + Page)
                               .arg(1 + (Page - 1) / 20, 2, 10, QLatin1Char('0')));
    };
    struct Case
    {
        const char *what;
        std::function<void(ccbsite::StandInBank &)> serve;
        int rows;
        const char *lastDay;
        double atLastDay; // the rows read
        QString said;
    };
    const std::vector<Case> cases = {
        {"a row without a readable amount", [](ccbsite::StandInBank &B) { B.HistoryFiles = {QStringLiteral("history-bad-amounts.xml")}; },
         3, "2006-03-04", 300, QStringLiteral("账户“建行工资卡”有1条交易没有导入：\n    2006/03/03 存款 一百：金额无法识别\n")},
        {"a repeated page", [](ccbsite::StandInBank &B) { B.Overrides["310200"] = ccbsite::siteFile(QStringLiteral("history-1.xml")); },
         1, "2006-03-01", 100,
         QStringLiteral("账户“建行工资卡”：交易明细没有下载完整（银行重复返回了第1页），2006-03-01至2006-03-31的交易没有下载完整。\n")},
        {"more pages than a walk reads", [&](ccbsite::StandInBank &B) { B.HistoryOf = endlessPage; }, 500, "2006-03-25", 500,
         QStringLiteral("账户“建行工资卡”：交易明细没有下载完整（对账单超过500页），2006-03-25至2006-03-31的交易没有下载完整。\n")},
    };
    windows.names = {{Payroll, QStringLiteral("建行工资卡")}};
    ASSERT_TRUE(run(TPluginList::OptCreateAccounts));
    const int payroll = acctId(QStringLiteral("建行工资卡"));
    ASSERT_GT(payroll, 0);
    const QString online = QStringLiteral("from TBTransaction where FIID='OnlineBalaAdjust' and AcctNo1=%1").arg(payroll);
    ASSERT_EQ(TemplateBookTest::count(online), 1) << "the creation's adjustment, today";
    const auto balanceOn = [&](const char *Day) {
        return value(QStringLiteral("select sum(Amount) as S from TBStatement where AcctID=%1 and TransDate<='%2'").arg(payroll).arg(QLatin1String(Day)),
                     QStringLiteral("S"))
            .toDouble();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The month as it was before the download: empty.
        const double year2007 = jetdate::encodeDate(2007, 1, 1);
        native(QStringLiteral("DELETE FROM TBStatement WHERE AcctID=%1 AND TransDate<%2").arg(payroll).arg(year2007));
        native(QStringLiteral("DELETE FROM TBTransaction WHERE AcctNo1=%1 AND TDate<%2").arg(payroll).arg(year2007));
        bank.Overrides.clear();
        bank.HistoryFiles.clear();
        bank.HistoryOf = {};
        c.serve(bank);
        windows.messages.clear();
        boxes.clear();
        ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
        EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='建行网银交易数据' and AcctNo1=%1").arg(payroll)), c.rows);
        EXPECT_DOUBLE_EQ(balanceOn(c.lastDay), c.atLastDay);
        EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='BalaAdjust' and AcctNo1=%1").arg(payroll)), 0);
        EXPECT_EQ(TemplateBookTest::count(online), 1);
        EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5) << "today: the bank's balance";
        EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(QLatin1Char('|')).toStdString();
        // The book had no balance of the account before the statement's first day: the adjustment
        // carries it too.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, c.said + adjustedText(QStringLiteral("建行工资卡"), 1234.5, Currency::fromDouble(1234.5 - c.atLastDay),
                                                            QStringLiteral("2006-03-01")));
    }
}

// An account number the bank gives with markup in it becomes the account's name as it came: the mapping
// grid offers it as text, the book stores it unchanged, and its register shows it as text.
TEST_F(HaspelHostRunTest, AMarkedUpNameFromTheBankIsKeptAsText)
{
    const QString number = QStringLiteral("<img src=\"x.png\">4367");
    bank.Overrides["310102"] = gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><ROOT><ACCQUERYLIST><ACCOUNT><BBANK_NAME>322000000</BBANK_NAME>"
        "<ACCOUNTNO>&lt;img src=\"x.png\"&gt;4367</ACCOUNTNO><ACCOUNTTYPE>12</ACCOUNTTYPE><CASHTYPE>人民币</CASHTYPE>"
        "<BALANCE>10</BALANCE><USABLEBALANCE>10</USABLEBALANCE></ACCOUNT></ACCQUERYLIST></ROOT>"));
    ASSERT_TRUE(run(TPluginList::OptCreateAccounts));
    EXPECT_EQ(windows.mapped, QStringList{number});
    const int id = acctId(number);
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select AcctNo from TBAcctDetail where AcctID=%1").arg(id), QStringLiteral("AcctNo")), number);
    registers::TCashRegisterFm page;
    page.PageId = id;
    page.show();
    page.RefreshData();
    auto *title = page.findChild<QLabel *>(QStringLiteral("lblAccount"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), number);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(page.lbBankName->textFormat(), Qt::PlainText);
}

// A second creation run finds every account in the book: it says so, and adds neither an account nor
// a currency (the remittance dollar is known by the book's own name for it).
TEST_F(HaspelHostRunTest, CreatingAgainAddsNothing)
{
    ASSERT_TRUE(run(TPluginList::OptCreateAccounts));
    const QList<int> before = tableCounts();
    const int currencies = TemplateBookTest::count(QStringLiteral("from TBCurrency"));
    windows.seen.clear();
    EXPECT_TRUE(run(TPluginList::OptCreateAccounts));
    EXPECT_EQ(windows.messages, QStringList{QStringLiteral("这个联网用户的所有账号都已经建立了。\n要更新账户余额，请点击“更新”。\n"
                                                           "要下载交易记录，请点击“查看”，然后点击“下载交易记录”。")});
    EXPECT_FALSE(windows.seen.contains(QStringLiteral("TNewAcctDlg")));
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBCurrency")), currencies);
    EXPECT_EQ(tableCounts().mid(0, 5), before.mid(0, 5)) << "accounts, details, states, groups and their members";
}

// The pauses keep the bank form alive: "退 出" during a pause far longer than the test ends the run at
// once, after the login and before the account list; the empty result leaves the book as it was.
TEST_F(HaspelHostRunTest, ExitDuringAPauseEndsTheRunAndChangesNothing)
{
    {
        QSettings pacing(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/Larkspend/PluginPacing.ini"),
                         QSettings::IniFormat);
        pacing.setValue(QStringLiteral("Pacing/RequestPause"), 600000);
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("WebMainFm") && w->isVisible()) {
                auto *info = w->findChild<QLabel *>(QStringLiteral("lbInfo"));
                if (info && info->text() == QStringLiteral("正在取得账户列表,请稍等...")) {
                    watch.stop();
                    w->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                }
            }
    });
    watch.start(10);
    const QList<int> before = tableCounts();
    QElapsedTimer clock;
    clock.start();
    run(TPluginList::OptCreateAccounts);
    EXPECT_LT(clock.elapsed(), 600000);
    EXPECT_FALSE(watch.isActive()) << "the pause was reached";
    EXPECT_EQ(bank.ofCode("100101").size(), 1);
    EXPECT_TRUE(bank.ofCode("310102").isEmpty());
    EXPECT_FALSE(windows.seen.contains(QStringLiteral("TNewAcctDlg")));
    EXPECT_TRUE(windows.messages.isEmpty()) << windows.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tableCounts(), before);
}

// "退 出" at each point of a run where the user can press it, the bank holding its answer to the next
// request until then, or the user closing the window or box of that point: the run ends there and the
// book stays as it was: no account, no row of a statement read in part, no balance read before, no
// "联网余额调整". The creation's points come first, on the book without the bank's accounts; then the
// accounts are made and an update of the payroll account (three statement pages) and of a card is
// stopped at each of its points.
TEST_F(HaspelHostRunTest, ExitAtAnyPointOfARunWritesNothing)
{
    using testenv::TlsRequest;
    const auto code = [](const char *Code, const char *Path = "/app/ccbMain") {
        return [Code, Path](const TlsRequest &R) { return R.Param("TXCODE") == Code && R.Path == Path; };
    };
    const auto page = [](int Page) {
        return [Page](const TlsRequest &R) {
            return R.Param("TXCODE") == "310200" && R.Param("ACC_NO") == Payroll.toLatin1() && R.Param("PAGE").toInt() == Page;
        };
    };
    const QString card = QStringLiteral("5240000011112222");
    struct Point
    {
        const char *what;
        int opt;
        QString acct;
        std::function<bool(const TlsRequest &)> held; // the request whose answer waits for "退 出"
        QStringList closed;                            // or the window the user closes
        QString password;                              // or the logon the bank refuses, its box answered No
        QStringList said;
    };
    const std::vector<Point> creation = {
        {"the logon", TPluginList::OptCreateAccounts, {}, code("100101"), {}, {}, {}},
        {"the account list", TPluginList::OptCreateAccounts, {}, code("310102"), {}, {}, {}},
        {"an account's balance", TPluginList::OptCreateAccounts, {}, code("310600"), {}, {}, {}},
        {"the card list", TPluginList::OptCreateAccounts, {}, code("310102", "/app/B2CMainPlatV5"), {}, {}, {}},
        {"the mapping dialog", TPluginList::OptCreateAccounts, {}, {}, {QStringLiteral("TNewAcctDlg")}, {}, {}},
        {"the refused logon's box", TPluginList::OptCreateAccounts, {}, {}, {}, QStringLiteral("wrong"),
         {QStringLiteral("登录失败！信息提示\r\r密码错误\r请重新输入\r\n是否重新登录？")}},
    };
    const std::vector<Point> update = {
        {"the logon", TPluginList::OptUpdateAccount, Payroll, code("100101"), {}, {}, {}},
        {"the account list", TPluginList::OptUpdateAccount, Payroll, code("310102"), {}, {}, {}},
        {"an account's balance", TPluginList::OptUpdateAccount, Payroll, code("310600"), {}, {}, {}},
        {"statement page 1", TPluginList::OptUpdateAccount, Payroll, page(1), {}, {}, {}},
        {"statement page 2", TPluginList::OptUpdateAccount, Payroll, page(2), {}, {}, {}},
        {"statement page 3", TPluginList::OptUpdateAccount, Payroll, page(3), {}, {}, {}},
        {"the card's statement page", TPluginList::OptUpdateAccount, card, code("E30104", "/app/B2CMainPlatV5"), {}, {}, {}},
        {"the refused logon's box", TPluginList::OptUpdateAccount, Payroll, {}, {}, QStringLiteral("wrong"),
         {QStringLiteral("登录失败！信息提示\r\r密码错误\r请重新输入\r\n是否重新登录？")}},
    };
    const auto stopAt = [&](const Point &P) {
        SCOPED_TRACE(std::string(P.opt == TPluginList::OptCreateAccounts ? "creation: " : "update: ") + P.what);
        const QString before = bookText();
        bool reached = false;
        bank.server.HoldWhen = [&](const TlsRequest &R) {
            if (reached || !P.held || !P.held(R))
                return false;
            reached = true;
            QTimer::singleShot(0, [] { pressExit(QStringLiteral("WebMainFm")); });
            return true;
        };
        windows.closing = P.closed;
        windows.password = P.password.isEmpty() ? QStringLiteral("pa ss/@~") : P.password;
        windows.seen.clear();
        windows.messages.clear();
        run(P.opt, P.acct);
        bank.server.HoldWhen = {};
        bank.server.Release();
        if (P.held) {
            EXPECT_TRUE(reached) << "the run came to the held request";
        }
        for (const QString &w : P.closed) {
            EXPECT_TRUE(windows.seen.contains(w)) << w.toStdString();
        }
        EXPECT_EQ(windows.messages, P.said) << windows.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(bookText(), before);
    };
    for (const Point &p : creation)
        stopAt(p);
    EXPECT_EQ(acctId(QStringLiteral("建行工资卡")), 0);

    windows.names = {{Payroll, QStringLiteral("建行工资卡")}};
    windows.closing.clear();
    windows.password = QStringLiteral("pa ss/@~");
    ASSERT_TRUE(run(TPluginList::OptCreateAccounts));
    ASSERT_GT(acctId(QStringLiteral("建行工资卡")), 0);
    ASSERT_GT(acctId(card), 0);
    for (const Point &p : update)
        stopAt(p);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='建行网银交易数据'")), 0);
}

TEST_F(HaspelHostRunTest, ARefusedLoginSaysWhyAndLeavesTheBookAsItWas)
{
    windows.password = QStringLiteral("wrong");
    windows.answer = QMessageBox::No; // no second try
    const QList<int> before = tableCounts();
    EXPECT_FALSE(run(TPluginList::OptCreateAccounts));
    EXPECT_EQ(windows.messages, QStringList{QStringLiteral("登录失败！信息提示\r\r密码错误\r请重新输入\r\n是否重新登录？")});
    EXPECT_FALSE(windows.seen.contains(QStringLiteral("TNewAcctDlg")));
    EXPECT_EQ(bank.ofCode("100101").size(), 1);
    EXPECT_TRUE(bank.ofCode("310102").isEmpty());
    EXPECT_EQ(tableCounts(), before);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace haspel_host_run_test
