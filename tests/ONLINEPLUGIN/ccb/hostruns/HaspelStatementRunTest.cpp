// The China Construction Bank plug-in run by the host into the fixture book when the bank's statement
// does not come in whole: what the page did not say never becomes a figure or an adjustment in the
// book, and the user is told what did not come.
#include "ccb/HaspelRunFixture.h"

#include "Currency.h"
#include "Gbk.h"

#include <QDate>
#include <QSettings>
#include <QTimer>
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
    // What the import said after the run.
    QString imported() const
    {
        QStringList texts;
        for (const exchangetest::Box &b : boxes)
            texts << b.text;
        return texts.join(QStringLiteral("\n--\n"));
    }
};

// A row whose amount cannot be read is not imported and is named; an unreadable running balance is
// never read as 0. The statement not read whole proves no opening balance: the account is brought to
// the bank's balance by the one online adjustment, and the import says what it carries.
TEST_F(HaspelStatementRunTest, UnreadableAmountsAndBalancesNeverBecomeFigures)
{
    bank.HistoryFiles = {QStringLiteral("history-bad-amounts.xml")};
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
    EXPECT_EQ(downloaded(payroll), 3);
    EXPECT_EQ(downloaded(payroll, QStringLiteral("2006-03-03")), 0) << "the row without a readable amount";
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where FIID='建行网银交易数据' and AcctNo1=%1 and Sum1=0").arg(payroll)), 0);
    EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust")), 0);
    EXPECT_EQ(adjustments(payroll, QStringLiteral("OnlineBalaAdjust")), 1);
    EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5);
    EXPECT_TRUE(windows.messages.isEmpty()) << said().toStdString();
    EXPECT_TRUE(imported().contains(QStringLiteral("账户“建行工资卡”有1条交易没有导入：\n    2006/03/03 存款 一百：金额无法识别\n"
                                                   "账户“建行工资卡”的余额已按网银余额1,234.50元调整：")))
        << imported().toStdString();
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
    // No adjustment at the statement's start; the one online adjustment brings the bank's balance.
    EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust")), 0);
    EXPECT_EQ(adjustments(payroll, QStringLiteral("OnlineBalaAdjust")), 1);
    EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5);
    EXPECT_TRUE(imported().contains(QStringLiteral("账户“建行工资卡”有6条交易没有导入："))) << imported().toStdString();
    // A real day after tomorrow lies outside any period asked of the bank, and is said so.
    for (const QString &d : bad)
        EXPECT_TRUE(imported().contains(d + (d == later ? QStringLiteral(" 存款 100：日期不在下载时间段内") : QStringLiteral(" 存款 100：日期不正确"))))
            << d.toStdString();
}

// A history walk cut short, at a request the bank refuses or at a page it sends again: the rows read
// come in, no adjustment is made at the statement's edges, the one online adjustment brings the bank's
// balance, and the user learns which statement is incomplete from which day on.
// (Each run replaces the book's rows of the days it read: the second reads more days than the first.)
TEST_F(HaspelStatementRunTest, ACutWalkIsSaidAndNotFilledIn)
{
    struct Case
    {
        const char *name;
        std::function<void(ccbsite::StandInBank &)> mode;
        int rows;
        QString why, from; // the first day that may lack rows
    };
    const Case cases[] = {
        {"page 2 refused",
         [](ccbsite::StandInBank &B) {
             B.RefuseWhen = [](const testenv::TlsRequest &R) { return R.Param("TXCODE") == "310200" && R.Param("PAGE") == "2"; };
         },
         1, QStringLiteral("两次提交时间间隔太短，请稍后提交！"), QStringLiteral("2006-03-01")},
        {"page 3 repeats page 2",
         [](ccbsite::StandInBank &B) {
             B.HistoryFiles = {QStringLiteral("history-1.xml"), QStringLiteral("history-2.xml"), QStringLiteral("history-2.xml")};
         },
         2, QStringLiteral("银行重复返回了第2页"), QStringLiteral("2006-03-02")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bank.HistoryFiles.clear();
        bank.RefuseWhen = {};
        c.mode(bank);
        windows.messages.clear();
        boxes.clear();
        ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll));
        EXPECT_EQ(downloaded(payroll), c.rows);
        EXPECT_EQ(adjustments(payroll, QStringLiteral("OnlineBalaAdjust")), 1);
        EXPECT_EQ(adjustments(payroll, QStringLiteral("BalaAdjust")), 0);
        EXPECT_DOUBLE_EQ(bookBalance(payroll), 1234.5);
        EXPECT_TRUE(windows.messages.isEmpty()) << said().toStdString();
        EXPECT_TRUE(imported().contains(QStringLiteral("账户“建行工资卡”：交易明细没有下载完整（%1），%2至2006-03-31的交易没有下载完整。")
                                            .arg(c.why, c.from)))
            << imported().toStdString();
    }
}

// Every kind of account the bank lists (the current account, a one-card's current and fixed-deposit
// sub-accounts, the credit card), its statement read but for one row the bank printed on no real day (at
// the start, in the middle, at the end) or but for the page after the first, which the bank does not
// answer in time: the rows read come, no adjustment is made at the statement's edges, and the account's
// balance today is the bank's, through the one online adjustment, the creation's replaced; the import's
// box says what was not read and what that adjustment carries. The next whole download leaves the
// account as a whole download alone does. "退 出" while the page is held changes no byte of the book.
TEST_F(HaspelStatementRunTest, AStatementNotReadWholeLeavesTheBanksBalanceAndNoAdjustmentAtItsEdges)
{
    struct Row
    {
        const char *day, *memo, *amount, *balance; // the card's rows carry no balance
        int direction;
    };
    struct Kind
    {
        const char *what;
        QString acctNo, name;
        double bank; // the bank's balance of today
        bool card;
        std::vector<Row> rows; // in the bank's order; the first two on page 1, the rest on page 2
    };
    const std::vector<Kind> kinds = {
        {"the current account", Payroll, QStringLiteral("建行工资卡"), 1234.5, false,
         {{"2006/03/01", "存款", "100", "1100", 1}, {"2006/03/02", "取款", "30", "1070", 0}, {"2006/03/03", "存款", "200", "1270", 1}}},
        {"a one-card's current sub-account", QStringLiteral("6227000055556666-0001"), QStringLiteral("6227000055556666-0001"), 300,
         false, {{"2006/03/04", "存款", "50", "250", 1}, {"2006/03/05", "存款", "25", "275", 1}, {"2006/03/06", "消费", "5", "270", 0}}},
        {"a one-card's fixed-deposit sub-account", QStringLiteral("6227000055556666-0002"), QStringLiteral("6227000055556666-0002"), 50.25,
         false, {{"2006/03/01", "存入", "10", "30", 1}, {"2006/03/15", "存入", "10", "40", 1}, {"2006/03/31", "存入", "10", "50", 1}}},
        {"the credit card", QStringLiteral("5240000011112222"), QStringLiteral("5240000011112222"), -1500, true,
         {{"2006/03/02", "消费", "30.00", "", 0}, {"2006/03/03", "消费", "20.00", "", 0}, {"2006/03/05", "还款", "50.00", "", 1}}},
    };
    const QString bad = QStringLiteral("2024-13-45");
    // The pages of a kind's statement: a history page of rows, or the card's statement of the month.
    const auto historyPage = [](const std::vector<Row> &Rows, int Pages) {
        QString details;
        for (const Row &r : Rows)
            details += QStringLiteral("<DETAIL><CHANGEPLACE>柜台</CHANGEPLACE><BALANCE>%1</BALANCE><MEMO>%2</MEMO><INOUT>%3</INOUT>"
                                      "<CHANGEAMOUNT>%4</CHANGEAMOUNT><CHANGEDATE>%5</CHANGEDATE></DETAIL>")
                           .arg(QString::fromUtf8(r.balance), QString::fromUtf8(r.memo))
                           .arg(r.direction)
                           .arg(QString::fromUtf8(r.amount), QString::fromUtf8(r.day));
        return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><ROOT><A_STR>C</A_STR><PAGECOUNT>%1</PAGECOUNT>"
                                          "<DETAILLIST>%2</DETAILLIST></ROOT>")
                               .arg(Pages)
                               .arg(details));
    };
    const auto cardPage = [](const std::vector<Row> &Rows) {
        QString rows;
        for (const Row &r : Rows)
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>人民币</td><td>%3</td><td>商户</td></tr>")
                        .arg(QString::fromUtf8(r.day), QString::fromUtf8(r.memo), QString::fromUtf8(r.amount));
        return gbk::encode(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>"
                                          "<body><div id=\"result\"><table><tr><td>上期帐单余额</td><td>本期最低还款额</td></tr>"
                                          "<tr><td>100.00</td><td>10.00</td></tr></table><table><tr><td>交易日</td><td>交易类型</td>"
                                          "<td>结算币种</td><td>结算金额</td><td>交易描述</td></tr>%1</table></div></body></html>")
                               .arg(rows));
    };
    // The page a statement's walk asks for after its first.
    const auto secondPage = [](const Kind &K, const testenv::TlsRequest &R) {
        return K.card ? R.Param("TXCODE") == "E30104" && R.Param("QUERY_DATE") == "5"
                      : R.Param("TXCODE") == "310200" && R.Param("PAGE") == "2";
    };
    const auto serve = [&](const Kind &K, const std::vector<Row> &Rows) {
        bank.Answer = [&K, Rows, historyPage, cardPage](const testenv::TlsRequest &R) -> std::optional<testenv::TlsReply> {
            if (K.card && R.Param("TXCODE") == "E30104" && R.Param("QUERY_DATE") == "1")
                return testenv::TlsReply(200, cardPage(Rows), "text/html; charset=gb2312");
            if (!K.card && R.Param("TXCODE") == "310200") {
                const int page = R.Param("PAGE").toInt();
                const std::vector<Row> on(Rows.begin() + (page == 1 ? 0 : 2), page == 1 ? Rows.begin() + 2 : Rows.end());
                return testenv::TlsReply(200, historyPage(on, 2), "text/xml; charset=gb2312");
            }
            return std::nullopt;
        };
    };
    const auto acct = [this](const Kind &K) { return acctId(K.name); };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    bankrun::setPacing("RequestDeadline", 2000);
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.what);
        const int id = acct(k);
        ASSERT_GT(id, 0);
        // What a whole download alone leaves.
        QString clean;
        thenUndone([&] {
            serve(k, k.rows);
            ASSERT_TRUE(run(TPluginList::OptUpdateAccount, k.acctNo));
            ASSERT_TRUE(windows.messages.isEmpty()) << said().toStdString();
            ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            ASSERT_DOUBLE_EQ(bookBalance(id), k.bank);
            clean = accountState(id);
        });
        ASSERT_FALSE(clean.isEmpty());
        for (const bankrun::TNotWhole &c : bankrun::NotWholeCases())
            thenUndone([&] {
                SCOPED_TRACE(c.what);
                std::vector<Row> rows = k.rows;
                if (c.badRow >= 0)
                    rows[size_t(c.badRow)].day = "2024-13-45";
                serve(k, rows);
                bool held = false;
                bank.server.HoldWhen = [&](const testenv::TlsRequest &R) {
                    if (!c.held || held || !secondPage(k, R))
                        return false;
                    held = true;
                    if (c.cancel)
                        QTimer::singleShot(0, [] { pressExit(QStringLiteral("WebMainFm")); });
                    return true;
                };
                const TBookNow before = bookNow();
                windows.messages.clear();
                boxes.clear();
                run(TPluginList::OptUpdateAccount, k.acctNo);
                bank.server.HoldWhen = {};
                bank.server.Release();
                EXPECT_EQ(held, c.held);
                EXPECT_TRUE(windows.messages.isEmpty()) << said().toStdString();
                if (c.cancel) {
                    expectUntouched(before);
                    return;
                }
                // The rows read: all but the bad one, or those of the first page (a card's month came whole).
                Currency read;
                int readRows = 0;
                for (size_t i = 0; i < rows.size(); ++i) {
                    if (int(i) == c.badRow || (c.held && !k.card && i >= 2))
                        continue;
                    ++readRows;
                    read += rows[i].direction == 1 ? figure(rows[i].amount) : -figure(rows[i].amount);
                }
                EXPECT_EQ(downloaded(id), readRows);
                EXPECT_EQ(adjustments(id, QStringLiteral("BalaAdjust")), 0) << accountState(id).toStdString();
                EXPECT_EQ(adjustments(id, QStringLiteral("OnlineBalaAdjust")), 1) << accountState(id).toStdString();
                EXPECT_DOUBLE_EQ(bookBalance(id), k.bank) << accountState(id).toStdString();
                const Currency carried = Currency::fromDouble(k.bank) - read;
                EXPECT_EQ(adjustments(id, QStringLiteral("OnlineBalaAdjust"), today, carried.toDouble()), 1) << accountState(id).toStdString();
                QString unread;
                if (c.badRow >= 0)
                    unread = QStringLiteral("账户“%1”有1条交易没有导入：\n    %2 %3 %4：日期不正确\n")
                                 .arg(k.name, bad, QString::fromUtf8(rows[size_t(c.badRow)].memo), QString::fromUtf8(rows[size_t(c.badRow)].amount));
                else if (k.card)
                    unread = QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第5期账单）。\n").arg(k.name);
                else
                    unread = QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第2页），%2至2006-03-31的交易没有下载完整。\n")
                                 .arg(k.name, QDate::fromString(QString::fromUtf8(rows[1].day), QStringLiteral("yyyy/MM/dd"))
                                                  .toString(QStringLiteral("yyyy-MM-dd")));
                // The account had no balance before the statement's first row read, which the adjustment
                // carries too.
                QString first;
                for (size_t i = 0; i < rows.size(); ++i)
                    if (int(i) != c.badRow && !(c.held && !k.card && i >= 2) && first.isEmpty())
                        first = QDate::fromString(QString::fromUtf8(rows[i].day), QStringLiteral("yyyy/MM/dd")).toString(QStringLiteral("yyyy-MM-dd"));
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes.front().text, unread + adjustedText(k.name, k.bank, carried, first));
                // The next whole download.
                serve(k, k.rows);
                boxes.clear();
                ASSERT_TRUE(run(TPluginList::OptUpdateAccount, k.acctNo));
                EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
                EXPECT_EQ(accountState(id), clean);
            });
        // After a whole download, one whose page after the first does not come: the rows of the days
        // it did not reach and the whole one's opening adjustment stay, the balance is the bank's as the
        // whole one left it; the next whole download leaves the account as a whole one alone.
        thenUndone([&] {
            serve(k, k.rows);
            ASSERT_TRUE(run(TPluginList::OptUpdateAccount, k.acctNo));
            const QString whole = accountState(id);
            const QString balanceSaid = onlineSaid(id, k.name, k.bank);
            serve(k, k.rows);
            bool held = false;
            bank.server.HoldWhen = [&](const testenv::TlsRequest &R) {
                if (held || !secondPage(k, R))
                    return false;
                return held = true;
            };
            windows.messages.clear();
            boxes.clear();
            run(TPluginList::OptUpdateAccount, k.acctNo);
            bank.server.HoldWhen = {};
            bank.server.Release();
            EXPECT_TRUE(held);
            EXPECT_EQ(accountState(id), whole);
            EXPECT_DOUBLE_EQ(bookBalance(id), k.bank);
            const QString unread =
                k.card ? QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第5期账单）。\n").arg(k.name)
                       : QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第2页），%2至2006-03-31的交易没有下载完整。\n")
                             .arg(k.name, QDate::fromString(QString::fromUtf8(k.rows[1].day), QStringLiteral("yyyy/MM/dd"))
                                              .toString(QStringLiteral("yyyy-MM-dd")));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes.front().text, unread + balanceSaid);
            serve(k, k.rows);
            boxes.clear();
            ASSERT_TRUE(run(TPluginList::OptUpdateAccount, k.acctNo));
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            EXPECT_EQ(accountState(id), clean);
        });
        // After a whole download the bank moves a row to another day (the third to the first's day, or
        // the first to the second's) and the page after the first does not come (a card's rows come
        // whole, its fifth month not, which leaves no day read whole). Where the run did not read the
        // moved row's old day whole, that proves nothing: both rows stay, named, and the adjustment is
        // not said to carry rows not read only; where it did, the row is in the book once, on its new
        // day, and the balance is the bank's without an adjustment. The fixed deposit's rows are all
        // alike: the row read is named with every kept one alike it.
        for (const bool earlier : {true, false})
            thenUndone([&] {
                SCOPED_TRACE(earlier ? "a row moved earlier" : "a row moved later");
                serve(k, k.rows);
                ASSERT_TRUE(run(TPluginList::OptUpdateAccount, k.acctNo));
                const int opening = adjustments(id, QStringLiteral("BalaAdjust"));
                const int online = adjustments(id, QStringLiteral("OnlineBalaAdjust"));
                const QString balanceSaid = onlineSaid(id, k.name, k.bank);
                std::vector<Row> rows = k.rows;
                const Row old = rows[earlier ? 2 : 0];
                const char *newDay = k.rows[earlier ? 0 : 1].day;
                rows[earlier ? 2 : 0].day = newDay;
                std::stable_sort(rows.begin(), rows.end(), [](const Row &A, const Row &B) { return qstrcmp(A.day, B.day) < 0; });
                serve(k, rows);
                bank.server.HoldWhen = [&](const testenv::TlsRequest &R) { return secondPage(k, R); };
                windows.messages.clear();
                boxes.clear();
                run(TPluginList::OptUpdateAccount, k.acctNo);
                bank.server.HoldWhen = {};
                bank.server.Release();
                const QString state = accountState(id);
                const auto dash = [](const char *Day) {
                    return QDate::fromString(QString::fromUtf8(Day), QStringLiteral("yyyy/MM/dd")).toString(QStringLiteral("yyyy-MM-dd"));
                };
                const double amount = (old.direction == 1 ? figure(old.amount) : -figure(old.amount)).toDouble();
                const QString onDay = QStringLiteral("from TBStatement where AcctID=%1 and Amount=%2 and TransID in (select ID from "
                                                     "TBTransaction where TDate='%3' and FIID='建行网银交易数据')")
                                          .arg(id)
                                          .arg(amount);
                const bool alike = k.acctNo.endsWith(QLatin1String("-0002"));
                // The old day not read whole (a row moved earlier lies beyond the first page; a card's run
                // reads no day whole): the row stays there. A row read anew alike a kept one is named.
                const bool kept = k.card || earlier;
                const bool twice = kept || alike;
                EXPECT_EQ(downloaded(id), kept ? 4 : 3) << state.toStdString();
                EXPECT_EQ(TemplateBookTest::count(onDay.arg(dash(newDay))), alike ? 2 : 1) << state.toStdString();
                EXPECT_EQ(TemplateBookTest::count(onDay.arg(dash(old.day))), kept ? 1 : 0) << state.toStdString();
                EXPECT_EQ(adjustments(id, QStringLiteral("BalaAdjust")), opening) << state.toStdString();
                EXPECT_EQ(adjustments(id, QStringLiteral("OnlineBalaAdjust")), twice ? 1 : online) << state.toStdString();
                EXPECT_DOUBLE_EQ(bookBalance(id), k.bank) << state.toStdString();
                const QLocale grouped(QLocale::English);
                const QString place = k.card ? QStringLiteral("商户|") : QStringLiteral("柜台|");
                const QString row = QStringLiteral("的“%1%2”%3%4元")
                                        .arg(place, QString::fromUtf8(old.memo), amount > 0 ? QStringLiteral("+") : QString(),
                                             grouped.toString(amount, 'f', 2));
                QString said = k.card ? QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第5期账单）。\n").arg(k.name)
                                      : QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第2页），%2至2006-03-31的交易没有下载完整。\n")
                                            .arg(k.name, dash(rows[1].day));
                if (twice) {
                    // The rows kept alike the one read on days not read whole: the moved row's old day; for
                    // the fixed deposit the days the run did not read whole.
                    QStringList days = {dash(old.day)};
                    if (alike)
                        days = earlier ? QStringList{dash(k.rows[1].day), dash(old.day)} : QStringList{dash(k.rows[2].day)};
                    // The adjustment carries what the whole run's did, less the row the book holds twice.
                    const double carried =
                        testenv::rowsText(*conn.GetConnection(), QStringLiteral("select round(sum(s.Amount), 2) from TBStatement s join "
                                                                                "TBTransaction t on t.ID = s.TransID where s.AcctID = %1 and "
                                                                                "t.FIID = 'OnlineBalaAdjust'")
                                                                     .arg(id))
                            .trimmed()
                            .toDouble();
                    said += QStringLiteral("账户“%1”：本次读到的%2%3与账簿中%4的一笔金额、收支方向和摘要都相同，"
                                           "无法确定是不是银行改了日期的同一笔交易，都留在了账簿中，请核对。\n")
                                .arg(k.name, dash(newDay), row, days.join(QStringLiteral("或")))
                            + QStringLiteral("账户“%1”的余额已按网银余额%2元调整：%3的一笔“联网余额调整”补足差额，金额为%4%5元；"
                                             "差额可能是没有导入的交易，也可能是上面所列相同的交易重复记下了，请核对。")
                                  .arg(k.name, grouped.toString(k.bank, 'f', 2), today, carried > 0 ? QStringLiteral("+") : QString(),
                                       grouped.toString(carried, 'f', 2));
                } else {
                    said += balanceSaid;
                }
                const std::vector<exchangetest::Box> seen = std::exchange(boxes, {});
                ASSERT_EQ(seen.size(), 1u);
                EXPECT_EQ(seen.front().text, said);
            });
    }
    bank.Answer = {};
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

// A payment the user entered three days after today stays the user's: the run brings the account to
// the bank's balance on the bank's day (today), with its online adjustment dated that day, and the later
// row follows that balance.
TEST_F(HaspelStatementRunTest, ALaterRowOfTheBookStaysTheUsersAfterTheBanksDay)
{
    payLater(payroll);
    ASSERT_TRUE(run(TPluginList::OptUpdateAccount, Payroll)) << said().toStdString();
    EXPECT_EQ(balancesTodayAndAfter(payroll), std::make_pair(1234.5, 1134.5)) << accountState(payroll).toStdString();
    EXPECT_EQ(onlineAdjustmentDays(payroll), QStringLiteral("%1\n").arg(qint64(jetdate::today()))) << accountState(payroll).toStdString();
    EXPECT_EQ(closingAdjustments(payroll), 0) << accountState(payroll).toStdString();
}

// A card's month the bank answers with its busy page or with bytes that are no page: the box the plug-in
// shows at once names the card and the month, as every other word of the bank on a page does.
TEST_F(HaspelStatementRunTest, ACardMonthAnsweredWithNoStatementIsSaidWithTheCardAndTheMonth)
{
    const QString card = QStringLiteral("5240000011112222");
    for (const QByteArray &answer : {gbk::encode(QStringLiteral("<html><body>系统繁忙，请稍后再试。</body></html>")),
                                     QByteArray("\x01\x7f<<garbage", 13)}) {
        SCOPED_TRACE(answer.toStdString());
        windows.messages.clear();
        bank.Answer = [answer](const testenv::TlsRequest &R) -> std::optional<testenv::TlsReply> {
            if (R.Param("TXCODE") == "E30104" && R.Param("QUERY_DATE") == "3")
                return testenv::TlsReply(200, answer, "text/html; charset=gb2312");
            return std::nullopt;
        };
        run(TPluginList::OptUpdateAccount, card);
        EXPECT_TRUE(windows.messages.contains(QStringLiteral("下载出现异常\r\n（账户“%1”：第3期信用卡账单）").arg(card)))
            << said().toStdString();
        EXPECT_FALSE(windows.messages.contains(QStringLiteral("下载出现异常"))) << said().toStdString();
    }
    bank.Answer = {};
}

} // namespace
} // namespace haspel_statement_run_test
