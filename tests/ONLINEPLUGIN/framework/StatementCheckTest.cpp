// The statement rule every bank driver shares: which days and amounts a row may bring, and what the
// user is told of the rows and balances that did not come.
#include "ResultXmlUnt.h"
#include "StatementCheck.h"

#include <QDate>

#include <gtest/gtest.h>

namespace statementcheck_test {
namespace {

// Checks how the texts of a statement row become days and amounts, and how what could not be read
// reaches the user and the import. The reading tests run tables of printed texts, the dates
// against a fixed day, so no result depends on the clock. The later tests gather faults in a
// TLeftOut with AddRow, AddBalance and AddCut, then ask it for its wording or let Guard, Carry or
// Cover work on a TResultAcctInfo. The account's name joins fault and record, and the faults have
// to be in before the record is handed over.
TEST(StatementCheckTest, OnlyRealDaysOfTheBookUpToTomorrowAreStatementDays)
{
    const TDateTime today = jetdate::encodeDate(2024, 3, 10);
    const struct
    {
        const char *text;
        // With today at 10 March, 11 March at 23:59 still passes and 12 March does not. A
        // two-digit year is refused rather than completed.
        bool possible;
    } cases[] = {{"2024-03-01", true},        {"2024/3/9", true},          {"2024-03-11 23:59:00", true},
                 {"2024-03-10", true},        {"2024-03-12", false},       {"2024-13-45", false},
                 {"0000-00-00", false},       {"9999-12-31", false},       {"2024-02-30", false},
                 {"昨天", false},             {"", false},                 {"06-03-03", false},
                 {"1899-12-30", false},       {"2999-12-31", false}};
    for (const auto &c : cases) {
        // The preset -1 shows whether a refused text left the caller's variable alone.
        TDateTime day = -1;
        EXPECT_EQ(stmtcheck::ReadDate(QString::fromUtf8(c.text), day, today), c.possible) << c.text;
        if (!c.possible)
            EXPECT_EQ(day, -1) << c.text << ": an impossible day is not given back";
    }
    // The limit is the midnight that ends tomorrow and is itself outside: today + 1.5 is noon of
    // 11 March, today + 2 is the first moment of 12 March. Day 0 is 1899-12-30, refused as text in
    // the table above.
    EXPECT_TRUE(stmtcheck::IsPossibleDate(today + 1.5, today));
    EXPECT_FALSE(stmtcheck::IsPossibleDate(today + 2, today));
    EXPECT_FALSE(stmtcheck::IsPossibleDate(0, today));
}

// A row's day is refused for why it is no statement day: a real day after tomorrow lies outside any
// period asked of a bank, anything else is no day the book can hold.
TEST(StatementCheckTest, ARefusedDaySaysWhy)
{
    const TDateTime today = jetdate::encodeDate(2024, 3, 10);
    const struct
    {
        const char *text;
        const QString &why;
    } cases[] = {{"2024-03-12", stmtcheck::LateDate},  {"2999-12-31", stmtcheck::LateDate}, {"2024-13-45", stmtcheck::BadDate},
                 {"9999-12-31", stmtcheck::BadDate},   {"1899-12-30", stmtcheck::BadDate},  {"昨天", stmtcheck::BadDate},
                 {"", stmtcheck::BadDate}};
    for (const auto &c : cases) {
        TDateTime day = -1;
        EXPECT_EQ(stmtcheck::DateFault(QString::fromUtf8(c.text), day, today), c.why) << c.text;
        EXPECT_EQ(day, -1) << c.text;
    }
    TDateTime day = -1;
    // An accepted day is told by an empty reason, and then the day is written: tomorrow, 11 March,
    // is the last one to pass.
    EXPECT_EQ(stmtcheck::DateFault(QStringLiteral("2024-03-11"), day, today), QString());
    EXPECT_EQ(day, jetdate::encodeDate(2024, 3, 11));
    EXPECT_EQ(stmtcheck::LateDate, QStringLiteral("日期不在下载时间段内"));
}

TEST(StatementCheckTest, AnAmountIsAFigureThePagePrinted)
{
    const struct
    {
        const char *text;
        bool read;
        qint64 units; // hundredths
    } cases[] = {{"1,234.50", true, 123450}, {"￥12.30", true, 1230}, {"-100.00", true, -10000}, {"0", true, 0},
                 {"", false, 0},             {"一百元", false, 0},    {"#.##", false, 0},        {"12.3x", false, 0},
                 {"***", false, 0}};
    for (const auto &c : cases) {
        Currency amount = Currency::fromUnits(7);
        EXPECT_EQ(stmtcheck::ReadAmount(QString::fromUtf8(c.text), amount), c.read) << c.text;
        // Currency counts in ten-thousandths, so hundredths are multiplied by 100: "1,234.50" is
        // 123450 hundredths and raw 12345000. After a refusal the preset 7 must still stand.
        EXPECT_EQ(amount, c.read ? Currency::fromRaw(c.units * 100) : Currency::fromUnits(7)) << c.text;
    }
}

TEST(StatementCheckTest, APaidInAndAPaidOutColumnGiveTheirSizes)
{
    const struct
    {
        const char *credit, *debit;
        bool read;
        // The sign is dropped, as the column already tells the direction: "-30" paid out gives 30.
        // One blank column counts as 0, but two blanks are no amount, and an unreadable text in
        // one column refuses the row even when the other holds 100.
        int in, out;
    } cases[] = {{"100.00", "", true, 100, 0}, {"", "-30", true, 0, 30}, {"0", "0", true, 0, 0},
                 {"", "", false, 0, 0},        {"abc", "", false, 0, 0}, {"100", "一百", false, 0, 0}};
    for (const auto &c : cases) {
        // The preset 9 proves that a blank column is really written as 0 and not just skipped.
        Currency in = Currency::fromUnits(9), out = Currency::fromUnits(9);
        EXPECT_EQ(stmtcheck::ReadAmounts(QString::fromUtf8(c.credit), QString::fromUtf8(c.debit), in, out), c.read)
            << c.credit << "|" << c.debit;
        // What a refused pair leaves in the two amounts is not laid down here, so callers should
        // not use them.
        if (c.read) {
            EXPECT_EQ(in, Currency::fromUnits(c.in));
            EXPECT_EQ(out, Currency::fromUnits(c.out));
        }
    }
}

TEST(StatementCheckTest, WhatWasLeftOutIsSaidPerAccountAndItsBalancesAreTakenOut)
{
    TLeftOut left;
    EXPECT_TRUE(left.IsEmpty());
    // The two spaces in this text come out as one in the message below.
    left.AddRow(QStringLiteral("活期"), QStringLiteral("2024-13-45  消费"), stmtcheck::BadDate);
    left.AddRow(QStringLiteral("活期"), QStringLiteral("2024-03-02 取款"), stmtcheck::BadAmount);
    left.AddBalance(QStringLiteral("信用卡"), stmtcheck::BadOnlineBalance);
    // The same balance fault is added twice on purpose; the message names it once.
    left.AddBalance(QStringLiteral("信用卡"), stmtcheck::BadOnlineBalance);
    EXPECT_EQ(left.RowCount(QStringLiteral("活期")), 2);
    // Accounts come in the order they were first named, rows before the closing sentence on the
    // balance. That sentence also follows for an account with nothing but rows left out, since its
    // balance can no longer be made from its rows.
    EXPECT_EQ(left.Text(), QStringLiteral("账户“活期”有2条交易没有导入：\r\n"
                                          "    2024-13-45 消费：日期不正确\r\n"
                                          "    2024-03-02 取款：金额无法识别\r\n"
                                          "账户“活期”的余额没有调整，请核对该账户的余额。\r\n"
                                          "账户“信用卡”：联网余额无法识别。\r\n"
                                          "账户“信用卡”的余额没有调整，请核对该账户的余额。"));

    // The records of the accounts it names lose the balances of their statement's ends and keep the
    // bank's; carried, they take the account's lines to the import. Another record keeps everything.
    TResultAcctInfo touched, carried, other;
    touched.Name = carried.Name = QStringLiteral("活期");
    other.Name = QStringLiteral("定期");
    for (TResultAcctInfo *r : {&touched, &carried, &other}) {
        r->OnlineBala = Currency::fromUnits(100);
        r->BeginBala = QStringLiteral("50");
        r->EndBala = QStringLiteral("100");
        if (r == &carried)
            left.Carry(*r);
        else
            left.Guard(*r);
    }
    EXPECT_TRUE(touched.OnlineBalaKnown);
    EXPECT_TRUE(touched.BeginBala.isEmpty());
    EXPECT_TRUE(touched.EndBala.isEmpty());
    EXPECT_TRUE(touched.Unread.isEmpty());
    // Carry hands over the account's lines without the sentence that the balance was not adjusted,
    // which Text adds for the user.
    EXPECT_EQ(carried.Unread, (QStringList{QStringLiteral("账户“活期”有2条交易没有导入："), QStringLiteral("    2024-13-45 消费：日期不正确"),
                                           QStringLiteral("    2024-03-02 取款：金额无法识别")}));
    EXPECT_TRUE(carried.BeginBala.isEmpty());
    EXPECT_TRUE(other.OnlineBalaKnown);
    EXPECT_EQ(other.BeginBala, QStringLiteral("50"));
    EXPECT_TRUE(other.Unread.isEmpty());

    // A walk cut short names what it may lack; the days are the rows' in the bank's order.
    const TDateTime march1 = jetdate::fromDate(QDate(2006, 3, 1)), march31 = jetdate::fromDate(QDate(2006, 3, 31));
    const TDateTime march5 = jetdate::fromDate(QDate(2006, 3, 5)), march9 = jetdate::fromDate(QDate(2006, 3, 9));
    TDateTime from = 0, to = 0;
    // Rows running from 1 to 5 March show a bank that lists the oldest first, so the missing part
    // is the end. The last day read belongs to the span, because the cut may have fallen in the
    // middle of it.
    stmtcheck::UnreadSpan({march1, march5}, march1, march31, from, to);
    EXPECT_EQ(from, march5);
    EXPECT_EQ(to, march31);
    // Here the days fall from 9 to 5 March, so the missing part is the beginning, up to and
    // including the 5th.
    stmtcheck::UnreadSpan({march9, march5}, march1, march31, from, to);
    EXPECT_EQ(from, march1);
    EXPECT_EQ(to, march5);
    // Without a row there is no order to go by, and the whole period counts as not read.
    stmtcheck::UnreadSpan({}, march1, march31, from, to);
    EXPECT_EQ(from, march1);
    EXPECT_EQ(to, march31);
    TLeftOut cut;
    cut.AddCut(QStringLiteral("活期"), stmtcheck::PageNotAnswered(2), march5, march31);
    // A cut without days is allowed; its line then leaves out the sentence with the period.
    cut.AddCut(QStringLiteral("信用卡"), QStringLiteral("网银没有返回第5期账单"));
    EXPECT_EQ(cut.Lines(QStringLiteral("活期")),
              QStringList{QStringLiteral("账户“活期”：交易明细没有下载完整（网银没有返回第2页），2006-03-05至2006-03-31的交易没有下载完整。")});
    EXPECT_EQ(cut.Lines(QStringLiteral("信用卡")), QStringList{QStringLiteral("账户“信用卡”：交易明细没有下载完整（网银没有返回第5期账单）。")});

    // A long list names its first rows and counts them all.
    TLeftOut many;
    // Twelve rows give the count 12 but stop at the tenth: the eleventh is looked for and must be
    // missing.
    for (int i = 0; i < 12; ++i)
        many.AddRow(QStringLiteral("活期"), QStringLiteral("第%1行").arg(i + 1), stmtcheck::BadAmount);
    EXPECT_TRUE(many.Text().contains(QStringLiteral("有12条交易没有导入")));
    EXPECT_TRUE(many.Text().contains(QStringLiteral("第10行")));
    EXPECT_FALSE(many.Text().contains(QStringLiteral("第11行")));
}

// What a statement covers, as every driver tells the import: the days asked, and the days read whole.
TEST(StatementCheckTest, AStatementCoversTheDaysItReadWhole)
{
    // Day 1 is 1 March, so 0 is 28 February, 32 is 1 April and 33 is 2 April.
    const auto day = [](int D) { return jetdate::fromDate(QDate(2006, 3, 1).addDays(D - 1)); };
    // Well after every day of the table, so that the rule for periods reaching today stays out of
    // the other cases.
    const TDateTime farLater = day(200);
    struct Case
    {
        const char *name;
        TDateTime today;
        std::vector<int> rows;          // days of March read
        std::pair<int, int> cut;        // days named as not read (0: none)
        bool rowLeftOut, cutUnknown;
        int askedBegin, askedEnd;       // 0: none asked
        int wholeBegin, wholeEnd;       // 0: none whole
    };
    // A cut takes its named days off the period: 20 to 31 leaves 1 to 19, and 1 to 10 leaves 11 to
    // 31. A later row, such as day 33, moves the end out, while an earlier one does not move the
    // start. A row left out for its date, or a cut without days, could concern any day, so nothing
    // counts as whole.
    const Case cases[] = {
        {"whole", farLater, {2, 30}, {0, 0}, false, false, 1, 31, 1, 31},
        {"asked to today reaches tomorrow", day(31), {2, 30}, {0, 0}, false, false, 1, 31, 1, 32},
        {"a row after the days asked", farLater, {2, 33}, {0, 0}, false, false, 1, 31, 1, 33},
        {"a row before the days asked", farLater, {0, 5}, {0, 0}, false, false, 1, 31, 1, 31},
        {"cut, oldest first", farLater, {2, 20}, {20, 31}, false, false, 1, 31, 1, 19},
        {"cut, newest first", farLater, {30, 10}, {1, 10}, false, false, 1, 31, 11, 31},
        {"cut before any row", farLater, {}, {1, 31}, false, false, 1, 31, 0, 0},
        {"a row left out", farLater, {2, 30}, {0, 0}, true, false, 1, 31, 0, 0},
        {"a cut that names no days", farLater, {2, 30}, {0, 0}, false, true, 1, 31, 0, 0},
        {"nothing asked", farLater, {2, 30}, {0, 0}, false, false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLeftOut left;
        if (c.cut.first > 0)
            left.AddCut(QStringLiteral("活期"), stmtcheck::PageNotAnswered(2), day(c.cut.first), day(c.cut.second));
        if (c.cutUnknown)
            left.AddCut(QStringLiteral("活期"), stmtcheck::PageNotAnswered(2));
        if (c.rowLeftOut)
            left.AddRow(QStringLiteral("活期"), QStringLiteral("2006-13-02 消费"), stmtcheck::BadDate);
        std::vector<TDateTime> days;
        for (int d : c.rows)
            days.push_back(day(d));
        TResultAcctInfo record;
        record.Name = QStringLiteral("活期");
        // Zero stands for no day, both in what is asked and in what comes back.
        left.Cover(record, c.askedBegin ? day(c.askedBegin) : 0, c.askedEnd ? day(c.askedEnd) : 0, days, c.today);
        EXPECT_EQ(record.AskedBegin, c.askedBegin ? day(c.askedBegin) : 0);
        EXPECT_EQ(record.AskedEnd, c.askedEnd ? day(c.askedEnd) : 0);
        EXPECT_EQ(record.WholeBegin, c.wholeBegin ? day(c.wholeBegin) : 0);
        EXPECT_EQ(record.WholeEnd, c.wholeEnd ? day(c.wholeEnd) : 0);
        // Written as the account's COVERAGE, the days read whole only when there are any.
        TResultXml builder;
        record.WriteTo(&builder);
        const TXmlNode *coverage = builder.FindAcctNode(QStringLiteral("活期"), false)->FirstChild(QStringLiteral("COVERAGE"));
        // A record for which nothing was asked writes no COVERAGE at all, and the last case ends
        // here.
        ASSERT_EQ(coverage != nullptr, c.askedBegin > 0);
        if (!coverage)
            continue;
        EXPECT_EQ(coverage->AttrText(QStringLiteral("ASKEDBEGIN")), QDate(2006, 3, 1).addDays(c.askedBegin - 1).toString(Qt::ISODate));
        // For the row on day 33 WHOLEEND reads 2006-04-02, past the end of the period asked.
        EXPECT_EQ(coverage->HasAttr(QStringLiteral("WHOLEEND")), c.wholeBegin > 0);
        if (c.wholeBegin > 0)
            EXPECT_EQ(coverage->AttrText(QStringLiteral("WHOLEEND")), QDate(2006, 3, 1).addDays(c.wholeEnd - 1).toString(Qt::ISODate));
    }
}

} // namespace
} // namespace statementcheck_test
