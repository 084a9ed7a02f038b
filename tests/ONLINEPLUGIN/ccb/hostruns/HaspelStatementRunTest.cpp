// The China Construction Bank plug-in run by the host into the fixture book when the bank's statement
// does not come in whole: what the page did not say never becomes a figure or an adjustment in the
// book, and the user is told what did not come.
#include "ccb/HaspelRunFixture.h"

#include <QDate>
#include <QSettings>
#include <QStandardPaths>

namespace haspel_statement_run_test {
namespace {

using haspelrun::Payroll;

class HaspelStatementRunTest : public haspelrun::HaspelCreatedRunTest
{
protected:
    // The downloaded rows of an account, or those of one day.
    int downloaded(int Acct, const QString &Day = QString())
    {
        QString where = QStringLiteral("from TBTransaction where FIID='建行网银交易数据' and AcctNo1=%1").arg(Acct);
        if (!Day.isEmpty())
            where += QStringLiteral(" and TDate='%1'").arg(Day);
        return TemplateBookTest::count(where);
    }
    // Balance adjustments of the account of one kind ("BalaAdjust" at a statement's ends, "OnlineBalaAdjust"
    // to the bank's balance), all of them or those of an amount on a day.
    int adjustments(int Acct, const QString &Kind, const QString &Day = QString(), double Amount = 0)
    {
        QString inner = QStringLiteral("select ID from TBTransaction where FIID='%1'").arg(Kind);
        if (!Day.isEmpty())
            inner += QStringLiteral(" and TDate='%1'").arg(Day);
        QString where = QStringLiteral("from TBStatement where AcctID=%1 and TransID in (%2)").arg(Acct).arg(inner);
        if (!Day.isEmpty())
            where += QStringLiteral(" and Amount=%1").arg(Amount);
        return TemplateBookTest::count(where);
    }
    void setPacing(int Ms)
    {
        QSettings pacing(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/Larkspend/PluginPacing.ini"),
                         QSettings::IniFormat);
        for (const char *key : {"RequestPause", "AccountPause", "StatementPause"})
            pacing.setValue(QStringLiteral("Pacing/") + QLatin1String(key), Ms);
    }
    QString said() const { return windows.messages.join(QStringLiteral("\n--\n")); }
};

// A row whose amount cannot be read is not imported and is named; an unreadable running balance is
// never read as 0: the opening balance comes from the next balance the bank printed, and the bank's
// online balance does not fill in the row that was left out.
TEST_F(HaspelStatementRunTest, UnreadableAmountsAndBalancesNeverBecomeFigures)
{
    bank.HistoryFiles = {QStringLiteral("history-bad-amounts.xml")};
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
    EXPECT_EQ(downloaded(payroll), 3);
    EXPECT_EQ(downloaded(payroll, QStringLiteral("2006-03-03")), 0) << "the row without a readable amount";
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='建行网银交易数据' and AcctNo1=%1 and Sum1=0").arg(payroll)), 0);
    // The balance before the first row: 1200 printed after the second row, less the two rows. The
    // statement did not come whole, so no new online adjustment is written and the creation's stays;
    // nor is one written at the statement's end: the book moves by the opening balance and the rows read.
    EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust"), QStringLiteral("2006-03-01"), 1000), 1);
    EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust")), 1);
    EXPECT_EQ(adjustments(payroll, QStringLiteral("OnlineBalaAdjust")), 1);
    EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5 + 1000 + 300);
    EXPECT_TRUE(said().contains(QStringLiteral("账户建行工资卡有1笔交易无法读取，没有导入，余额也没有按网银余额调整：\r\n2006/03/03 存款 一百（金额无法读取）"))) << said().toStdString();
}

// A statement whose running balances cannot be read at all gets no opening adjustment, and the user
// is told; the rows and the bank's own balance still come.
TEST_F(HaspelStatementRunTest, AStatementWithoutReadableBalancesWritesNoOpeningAdjustment)
{
    bank.HistoryFiles = {QStringLiteral("history-no-balances.xml")};
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
    EXPECT_EQ(downloaded(payroll), 2);
    EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust")), 0);
    EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5) << "the bank's balance";
    EXPECT_TRUE(said().contains(QStringLiteral("以下账户对账单上的余额无法读取，没有做期初余额调整：\r\n建行工资卡"))) << said().toStdString();
}

// Rows with impossible dates are left out and named, never booked on the day of the run.
TEST_F(HaspelStatementRunTest, RowsWithImpossibleDatesAreLeftOutAndNamed)
{
    const QString later = QDate::currentDate().addDays(2).toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList bad = {QStringLiteral("2024-13-45"), QStringLiteral("0000-00-00"), QStringLiteral("9999-12-31"),
                             QStringLiteral("2024-02-30"), QStringLiteral("昨天"), later};
    auto row = [](const QString &Date, const QString &Balance) {
        return QStringLiteral("<DETAIL><CHANGEPLACE>苏州营业部</CHANGEPLACE><BALANCE>%1</BALANCE><MEMO>存款</MEMO><INOUT>1</INOUT>"
                              "<CHANGEAMOUNT>100</CHANGEAMOUNT><CHANGEDATE>%2</CHANGEDATE></DETAIL>")
            .arg(Balance, Date);
    };
    QString rows = row(QStringLiteral("2006/03/01"), QStringLiteral("1100"));
    for (const QString &d : bad)
        rows += row(d, QStringLiteral("1100"));
    rows += row(QStringLiteral("2006/03/02"), QStringLiteral("1200"));
    bank.Overrides["310200"] = gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><ROOT><PAGECOUNT>1</PAGECOUNT>"
                                                          "<DETAILLIST>%1</DETAILLIST></ROOT>")
                                               .arg(rows));
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
    EXPECT_EQ(downloaded(payroll), 2);
    EXPECT_EQ(downloaded(payroll, QStringLiteral("2006-03-01")), 1);
    EXPECT_EQ(downloaded(payroll, QStringLiteral("2006-03-02")), 1);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where AcctNo1=%1 and TDate>'2006-12-31' "
                                                     "and FIID not like '%%BalaAdjust'")
                                          .arg(payroll)),
              0)
        << "nothing on the day of the run";
    EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust"), QStringLiteral("2006-03-01"), 1000), 1);
    // The creation's online adjustment stays: no new one is written for a statement with rows left out.
    EXPECT_EQ(adjustments(payroll, QStringLiteral("OnlineBalaAdjust")), 1);
    EXPECT_TRUE(said().contains(QStringLiteral("账户建行工资卡有6笔交易无法读取，没有导入，余额也没有按网银余额调整："))) << said().toStdString();
    for (const QString &d : bad)
        EXPECT_TRUE(said().contains(d + QStringLiteral(" 存款 100（日期无效）"))) << d.toStdString();
}

// A history walk cut short, at a request the bank refuses or at a page it sends again: the rows read
// come in, no adjustment fills the part not read, and the user learns which statement is incomplete.
// (Each run replaces the book's rows of the days it read: the second reads more days than the first.)
TEST_F(HaspelStatementRunTest, ACutWalkIsSaidAndNotFilledIn)
{
    struct Case
    {
        const char *name;
        std::function<void(ccbsite::StandInBank &)> mode;
        int rows;
        double read; // the opening balance and the rows read
        QString why;
    };
    const Case cases[] = {
        {"page 2 refused",
         [](ccbsite::StandInBank &B) {
             B.RefuseWhen = [](const testenv::TlsRequest &R) { return R.Param("TXCODE") == "310200" && R.Param("PAGE") == "2"; };
         },
         1, 1100, QStringLiteral("两次提交时间间隔太短，请稍后提交！")},
        {"page 3 repeats page 2",
         [](ccbsite::StandInBank &B) {
             B.HistoryFiles = {QStringLiteral("history-1.xml"), QStringLiteral("history-2.xml"), QStringLiteral("history-2.xml")};
         },
         2, 1200, QStringLiteral("银行重复返回了第2页")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bank.HistoryFiles.clear();
        bank.RefuseWhen = {};
        c.mode(bank);
        windows.messages.clear();
        ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
        EXPECT_EQ(downloaded(payroll), c.rows);
        // The creation's online adjustment stays, and no adjustment at the statement's end stands for the
        // part not read: the book moves by the opening balance and the rows read.
        EXPECT_EQ(adjustments(payroll, QStringLiteral("OnlineBalaAdjust")), 1);
        EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust"), QStringLiteral("2006-03-01"), 1000), 1);
        EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust")), 1);
        EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5 + c.read);
        EXPECT_TRUE(said().contains(QStringLiteral("以下账户的交易明细没有下载完整，没有下载到的时段没有做余额调整：\r\n建行工资卡（") + c.why
                                    + QStringLiteral("）")))
            << said().toStdString();
    }
}

// A bank that refuses a request following the last one too closely: every request of a run keeps the
// pacing's interval from the one before, none is refused and none is sent twice in a row.
TEST_F(HaspelStatementRunTest, EveryRequestKeepsThePacingFromTheOneBefore)
{
    setPacing(200);
    bank.RefuseWithinMs = 150;
    bank.ForgetLastRequest();
    const qsizetype before = bank.server.requests.size();
    const bool ran = run(TPluginList::OptUpdateAccount, Payroll);
    EXPECT_EQ(bank.Refused, 0);
    ASSERT_TRUE(ran);
    const auto &requests = bank.server.requests;
    for (qsizetype i = before + 1; i < requests.size(); ++i) {
        const auto &a = requests[i - 1], &b = requests[i];
        EXPECT_FALSE(a.Method == b.Method && a.Path == b.Path && a.Query == b.Query && a.Body == b.Body)
            << "sent twice: " << a.Path.toStdString() << " " << a.Param("TXCODE").toStdString();
    }
    EXPECT_EQ(bank.ofCode("310200").size(), 3);
    EXPECT_EQ(downloaded(payroll), 3);
    EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5);
    EXPECT_TRUE(windows.messages.isEmpty()) << said().toStdString();
}

// The bank ends the session in the middle of the history walk, or before it: the run stops asking,
// says that the bank ended the session and which accounts were not downloaded, and fills nothing in.
TEST_F(HaspelStatementRunTest, ASessionTheBankEndsIsSaid)
{
    struct Case
    {
        const char *name;
        std::function<bool(const testenv::TlsRequest &)> endsAt;
        int rows;
    };
    const Case cases[] = {
        {"at page 2 of the history",
         [](const testenv::TlsRequest &R) { return R.Param("TXCODE") == "310200" && R.Param("PAGE") == "2"; }, 1},
        {"at the account's balance",
         [](const testenv::TlsRequest &R) { return R.Param("TXCODE") == "310600" && R.Param("ACC_NO") == Payroll.toLatin1(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bank.SessionEnded = false;
        bank.SessionEndsAt = c.endsAt;
        windows.messages.clear();
        windows.seen.clear();
        ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
        // Nothing more is asked of the bank once it said so.
        const auto &requests = bank.server.requests;
        qsizetype ended = -1;
        for (qsizetype i = 0; i < requests.size(); ++i)
            if (ended < 0 && requests[i].Header("Cookie").contains("CCBSESSION=live") && c.endsAt(requests[i]))
                ended = i;
        ASSERT_GE(ended, 0);
        EXPECT_EQ(requests.size() - 1, ended) << "requests after the session ended";
        EXPECT_FALSE(windows.seen.contains(QStringLiteral("TNewAcctDlg")));
        EXPECT_TRUE(said().contains(QStringLiteral("银行结束了本次网银会话（会话已超时，请重新登录），请稍后重新下载。\r\n"
                                                   "以下账户的交易没有下载：\r\n建行工资卡")))
            << said().toStdString();
        if (c.rows > 0) {
            EXPECT_EQ(downloaded(payroll), c.rows);
            // The creation's online adjustment stays; no new one is written.
            EXPECT_EQ(adjustments(payroll, QStringLiteral("OnlineBalaAdjust")), 1);
        }
        bank.server.requests.clear();
    }
    // A creation run the bank ends while it lists the accounts offers no partial list to map.
    bank.SessionEnded = false;
    bank.SessionEndsAt = [](const testenv::TlsRequest &R) { return R.Param("TXCODE") == "310600"; };
    windows.messages.clear();
    windows.seen.clear();
    run(TPluginList::OptCreateAccounts);
    EXPECT_FALSE(windows.seen.contains(QStringLiteral("TNewAcctDlg")));
    EXPECT_TRUE(said().contains(QStringLiteral("银行结束了本次网银会话（会话已超时，请重新登录），请稍后重新下载。\r\n账户列表没有下载完整。")))
        << said().toStdString();
}

// Card rows follow the statement's own words: a fee and a reversal that mention a refund add to the
// debt, a repayment lowers it, and interest is taken with its sign.
TEST_F(HaspelStatementRunTest, CardRowsFollowTheStatementsWords)
{
    const QString card = QStringLiteral("5240000011112222");
    const int id = acctId(card);
    ASSERT_GT(id, 0);
    bank.StatementPage = QStringLiteral("statement-words.html");
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, card));
    EXPECT_EQ(downloaded(id), 3);
    const QString line = QStringLiteral("from TBStatement where AcctID=%1 and TransID in (select ID from TBTransaction where "
                                        "FIID='建行网银交易数据' and TDate='%2') and Amount=%3")
                             .arg(id);
    EXPECT_EQ(TemplateBookTest::count(line.arg(QStringLiteral("2006-03-02")).arg(-20)), 1) << "退货手续费: a fee";
    EXPECT_EQ(TemplateBookTest::count(line.arg(QStringLiteral("2006-03-03")).arg(-20)), 1) << "退款撤销: a reversal";
    EXPECT_EQ(TemplateBookTest::count(line.arg(QStringLiteral("2006-03-04")).arg(20)), 1) << "利息调整 -20.00 lowers the debt";
    EXPECT_EQ(adjustments(id, QStringLiteral("BalaAdjust"), QStringLiteral("2006-03-02"), -100), 1);
}

} // namespace
} // namespace haspel_statement_run_test
