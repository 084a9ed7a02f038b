// The bank's accounts and transactions: terms in Chinese numerals, sub-account rows, credit-card rows,
// transaction kinds, keys and the result records they fill.
#include "CMBAccountUnt.h"
#include "JetDate.h"
#include "ResultXmlUnt.h"
#include "StaticDom.h"

#include <QDate>

#include <gtest/gtest.h>

namespace cmbaccount_test {
namespace {

// A row of named cells for the row readers.
class TRow : public IFieldReader
{
public:
    // The cells are taken by value and moved in, so a test can build the row from a braced list
    // and the row keeps its own copy.
    explicit TRow(QHash<QString, QString> Cells) : m_cells(std::move(Cells)) {}
    // A name the row does not have reads as an empty string here and raises nothing, so a test may
    // leave out cells its case does not need.
    QString GetField(const QString &Name) override { return m_cells.value(Name); }
    // The default stands in only for a cell that is absent; a cell present with empty text comes
    // back empty.
    QString GetFieldDef(const QString &Name, const QString &Default) override { return m_cells.value(Name, Default); }
    QString GetFieldHtmlDef(const QString &Name, const QString &Default) override { return m_cells.value(Name, Default); }

private:
    QHash<QString, QString> m_cells;
};

TEST(CmbTermTest, TermsInChineseNumeralsGiveMonths)
{
    // Years and months add up: 一年六个月 is 1 × 12 + 6 = 18. 两 and the formal 壹 count as digits, and a
    // text with no number in it, or no text, gives 0 months.
    const struct
    {
        const char *text;
        int months;
    } cases[] = {{"三个月", 3}, {"一年", 12}, {"两年", 24}, {"五年", 60}, {"十二个月", 12}, {"壹年", 12},
                 {"存款", 0}, {"", 0}, {"一年六个月", 18}, {"六个月", 6}};
    for (const auto &c : cases)
        EXPECT_EQ(cmb::TermMonths(QString::fromUtf8(c.text)), c.months) << c.text;
}

TEST(CmbTermTest, ChineseNumbersAddUpTheirLevels)
{
    // Each digit is multiplied by the level after it and the products are added: 三千零二十 is 3 × 1000
    // + 2 × 10 = 3020. A leading 十 has no digit and counts as one ten, so 十二 is 12. 零 only fills a
    // gap, and a measure word alone gives 0.
    const struct
    {
        const char *text;
        int value;
    } cases[] = {{"十二", 12}, {"二十", 20}, {"一百零五", 105}, {"三千零二十", 3020}, {"两万", 20000}, {"一亿零一", 100000001},
                 {"九", 9}, {"零", 0}, {"个", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(cmb::ChineseNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(CmbAccountListTest, SubAccountRowsAddCashAndYuanButNotRemittance)
{
    TCMBAccountList list;
    // Builds one sub-account row. The serial has no column of its own: it sits inside the onclick
    // text of the 操作 cell, and the list has to pick it out from there.
    const auto row = [](const char *Currency, const char *Serial, const char *Balance) {
        return TRow({{QStringLiteral("币种"), QString::fromUtf8(Currency)},
                     {QStringLiteral("操作"), QStringLiteral("<a onclick=\"Q('SubAccountNo=%1')\">明细</a>").arg(QLatin1String(Serial))},
                     {QStringLiteral("类型"), QStringLiteral("活期")},
                     {QStringLiteral("余额"), QString::fromUtf8(Balance)}});
    };
    TRow a = row("人民币", "00001", "1,234.56"), b = row("美元现汇", "00003", "300.00"), c = row("美元现钞", "00004", "200.00");
    // The return value tells whether the row was taken. Yuan and 现钞 rows are, the 现汇 row is not,
    // so three rows leave two accounts and the cash row moves up to index 1.
    EXPECT_TRUE(list.AddDebitRow(QStringLiteral("一卡通 6225880000001111"), a));
    EXPECT_FALSE(list.AddDebitRow(QStringLiteral("一卡通 6225880000001111"), b));
    EXPECT_TRUE(list.AddDebitRow(QStringLiteral("一卡通 6225880000001111"), c));
    ASSERT_EQ(list.Count(), 2);
    // Raw currency values count ten-thousandths, so 1,234.56 is 12345600; the thousands comma must
    // be dropped before the amount is read.
    EXPECT_EQ(list.Items(0)->Balance, Currency::fromRaw(12345600));
    // The 现钞 ending is cut from the currency name, leaving plain 美元.
    EXPECT_EQ(list.Items(1)->CurrName, QStringLiteral("美元"));
    EXPECT_EQ(list.Items(1)->SubAcctSerial, QStringLiteral("00004"));

    // The same card and sub-account on a later page updates the account.
    TRow again = row("人民币", "00001", "50.00");
    // Card text and serial 00001 match the first account, so its balance is replaced, not added
    // to: 50 and not 1,284.56, with the count still 2.
    list.AddDebitRow(QStringLiteral("一卡通 6225880000001111"), again);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Balance, Currency::fromUnits(50));
    // A row without a serial link still gives one account.
    TRow bare({{QStringLiteral("币种"), QStringLiteral("人民币")}, {QStringLiteral("操作"), QStringLiteral("SubAccountNo=12")}});
    // The 操作 cell holds SubAccountNo=12 without the link around it. The serial stays empty instead
    // of becoming 12, and the account is still appended, at index 2.
    list.AddDebitRow(QStringLiteral("卡"), bare);
    EXPECT_EQ(list.Items(2)->SubAcctSerial, QString());
}

// A card's bill covers its whole cycle: from the day after the last bill to its billing day (the last
// day of a shorter month), the period not yet billed to tomorrow.
TEST(CmbBillCycleTest, ABillCoversItsWholeCycle)
{
    const auto day = [](int Y, int M, int D) { return jetdate::fromDate(QDate(Y, M, D)); };
    // Today is passed in as a fixed day, so the open-period cases do not depend on the clock.
    const TDateTime today = day(2006, 3, 20);
    // The start is the day after the previous bill, with that bill's day cut to its own month: for
    // 2006-03 and day 31 the February bill falls on the 28th, so the cycle starts on March 1. An
    // empty month means the open period: with day 5 it runs from March 6 to tomorrow, March 21.
    // With day 20, which is today, it still starts on February 21. Billing day 0, month 13 or a
    // text without a month gives no cycle.
    const struct
    {
        const char *month;
        int billDay;
        bool known;
        TDateTime begin, end;
    } cases[] = {
        {"2006-03", 5, true, day(2006, 2, 6), day(2006, 3, 5)},
        {"200603", 5, true, day(2006, 2, 6), day(2006, 3, 5)},
        {"2006年03月", 5, true, day(2006, 2, 6), day(2006, 3, 5)},
        {"2006-01", 5, true, day(2005, 12, 6), day(2006, 1, 5)},
        {"2006-03", 31, true, day(2006, 3, 1), day(2006, 3, 31)},
        {"2006-02", 30, true, day(2006, 1, 31), day(2006, 2, 28)},
        {"", 5, true, day(2006, 3, 6), day(2006, 3, 21)},
        {"", 25, true, day(2006, 2, 26), day(2006, 3, 21)},
        {"", 20, true, day(2006, 2, 21), day(2006, 3, 21)},
        {"2006-03", 0, false, 0, 0},
        {"2006-13", 5, false, 0, 0},
        {"账单", 5, false, 0, 0},
    };
    for (const auto &c : cases) {
        // Names the case in each failure below, since the date checks do not print their inputs.
        SCOPED_TRACE(std::string(c.month) + " day " + std::to_string(c.billDay));
        TDateTime begin = 0, end = 0;
        EXPECT_EQ(cmb::BillCycle(QString::fromUtf8(c.month), c.billDay, today, begin, end), c.known);
        // The two dates are compared only for a known cycle; for the others the return value alone
        // is checked.
        if (c.known) {
            EXPECT_EQ(begin, c.begin);
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST(CmbTransactionTest, CreditRowsTakeThePostingDateWhenLateOrAlone)
{
    TCMBTransactionList list;
    // The running balance is passed to every call and changed by it, so the rows must go in one
    // after another in table order.
    Currency running = Currency::fromUnits(-1000);
    const struct
    {
        const char *trans;
        const char *posted;
        const char *amount;
        bool added;
        int year, month, day;
    } cases[] = {{"2006-03-01", "2006-03-31", "10.00", true, 2006, 3, 31},  // 30 days later
                 {"2006-03-01", "2006-03-29", "10.00", true, 2006, 3, 1},   // 28 days: kept
                 {"", "2006-03-05", "-20.00", true, 2006, 3, 5},           // posting date only
                 {"", "", "5.00", false, 0, 0, 0},                         // neither
                 {"bad", "20060306", "1.00", true, 2006, 3, 6}};
    for (const auto &c : cases) {
        TRow row({{QStringLiteral("交易日期"), QString::fromUtf8(c.trans)},
                  {QStringLiteral("记账日期"), QString::fromUtf8(c.posted)},
                  {QStringLiteral("人民币金额"), QString::fromUtf8(c.amount)},
                  {QStringLiteral("交易摘要"), QStringLiteral("消费")}});
        // A new transaction goes to the end of the list, so the count before the call is its
        // index.
        const int before = list.Count();
        EXPECT_EQ(list.AddCreditRow(QStringLiteral("招行1234-信用卡(人民币)"), QStringLiteral("人民币"), running, 1.0, row), c.added);
        if (c.added) {
            EXPECT_EQ(list.Items(before)->TransDate, jetdate::encodeDate(c.year, c.month, c.day)) << c.trans << c.posted;
        }
    }
    ASSERT_EQ(list.Count(), 4);
    // A positive amount is spending and lands in Debit; a negative one is money paid in and lands
    // in Credit without its sign, so -20.00 becomes a credit of 20.
    EXPECT_EQ(list.Items(0)->Debit, Currency::fromUnits(10));
    EXPECT_EQ(list.Items(2)->Credit, Currency::fromUnits(20));
    EXPECT_TRUE(list.Items(2)->IsCreditCard);
    // Debits lower the balance and credits raise it: -1000 - 10 - 10 + 20 - 1 = -1001. The row
    // without dates had an amount of 5.00 but does not count.
    EXPECT_EQ(running, Currency::fromUnits(-1000 - 10 - 10 + 20 - 1));
    // A transaction stores the running balance as it stands after its own amount, so the last one
    // equals the final value.
    EXPECT_EQ(list.Items(3)->Balance, running);
}

// A credit-card row without a possible day or a readable amount is no transaction: it is left out, named
// under the account, and the running balance does not move; a row without any date is no row at all.
TEST(CmbTransactionTest, CreditRowsWithoutAPossibleDayOrAmountAreLeftOutAndNamed)
{
    TCMBTransactionList list;
    Currency running = Currency::fromUnits(-100);
    // The amount 1O.00 has a letter O in place of a zero, and 9999-12-31 is refused although the
    // calendar has such a day. The last row has neither date, so it is ignored without being
    // named.
    const struct
    {
        const char *trans, *posted, *amount;
    } cases[] = {{"2024-13-45", "", "10.00"}, {"昨天", "9999-12-31", "10.00"}, {"2006-03-01", "2006-03-02", "1O.00"},
                 {"2006-03-01", "2006-03-02", ""}, {"", "", "5.00"}};
    for (const auto &c : cases) {
        TRow row({{QStringLiteral("交易日期"), QString::fromUtf8(c.trans)},
                  {QStringLiteral("记账日期"), QString::fromUtf8(c.posted)},
                  {QStringLiteral("人民币金额"), QString::fromUtf8(c.amount)},
                  {QStringLiteral("交易摘要"), QStringLiteral("消费")}});
        EXPECT_FALSE(list.AddCreditRow(QStringLiteral("信用卡"), QStringLiteral("人民币"), running, 1.0, row)) << c.trans;
    }
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(running, Currency::fromUnits(-100));
    // Five rows went in and four are counted, because the row without any date is not reported.
    EXPECT_EQ(list.LeftOut.RowCount(QStringLiteral("信用卡")), 4);
    const QString said = list.LeftOut.Text();
    // Each entry gives the transaction date as the bank wrote it, the summary and the reason. The
    // two bad amounts share one text, so only the count above tells that both were recorded.
    for (const char *part : {"2024-13-45 消费：日期不正确", "昨天 消费：日期不正确", "2006-03-01 消费：金额无法识别"})
        EXPECT_TRUE(said.contains(QString::fromUtf8(part))) << part << "\n" << said.toStdString();
}

TEST(CmbTransactionTest, KindsFollowTheBanksWords)
{
    // 转账 decides before the direction does, so both 转账存入 and 转账取款 are transfers, kind 4. Interest,
    // cash withdrawals and card cash advances are kind 0. Of the rest, 消费 with a debit is
    // spending, kind 2, and 退货 with a credit is income, kind 1.
    const struct
    {
        const char *memo;
        qint64 debit, credit;
        int kind;
    } cases[] = {{"转账存入", 0, 100, 4}, {"利息存入", 0, 1, 0}, {"消费", 30, 0, 2}, {"退货", 0, 30, 1},
                 {"ATM取款", 100, 0, 0}, {"信用卡现金支出", 100, 0, 0}, {"转账取款", 100, 0, 4}};
    for (const auto &c : cases) {
        TCMBTransaction t;
        t.Memo = QString::fromUtf8(c.memo);
        t.Debit = Currency::fromUnits(c.debit);
        t.Credit = Currency::fromUnits(c.credit);
        EXPECT_EQ(t.TransKind(), c.kind) << c.memo;
    }
}

TEST(CmbTransactionTest, ResultRecordsCarryKindCategoryAndSign)
{
    TCMBTransaction spent;
    spent.Memo = QStringLiteral("消费");
    spent.Debit = Currency::fromUnits(30);
    spent.Remark = QStringLiteral("超市");
    spent.TransDate = jetdate::encodeDate(2006, 3, 5);
    TResultTransInfo r;
    spent.FillResultTrans(r);
    EXPECT_EQ(r.TransType, 2);
    EXPECT_EQ(r.Category, QStringLiteral("其他支出"));
    // The amount is written without a sign; the direction is in IncDec, -1 for money out and 1 for
    // money in.
    EXPECT_EQ(r.Amount, Currency::fromUnits(30));
    EXPECT_EQ(r.IncDec, -1);
    EXPECT_EQ(r.Description, QStringLiteral("超市"));

    // A repayment seen from the card's side is money coming in, so it is recorded as income under
    // 资金存入 and not as a transfer.
    TCMBTransaction paidIn;
    paidIn.Memo = QStringLiteral("还款");
    paidIn.Credit = Currency::fromUnits(20);
    paidIn.IsCreditCard = true;
    TResultTransInfo p;
    paidIn.FillResultTrans(p);
    EXPECT_EQ(p.TransType, 1);
    EXPECT_EQ(p.Category, QStringLiteral("资金存入"));
    EXPECT_EQ(p.IncDec, 1);

    TCMBTransaction transfer;
    transfer.Memo = QStringLiteral("转账支出");
    transfer.Debit = Currency::fromUnits(70);
    TResultTransInfo t;
    transfer.FillResultTrans(t);
    EXPECT_EQ(t.TransType, 4);
    EXPECT_EQ(t.Amount, Currency::fromUnits(70));
}

// The current card text is state shared by the whole process, and FillResultAcct reads it for the
// client number and group. It has to be set before a record is filled.
class CmbAccountRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { cmb::SetCurrentCardText(QStringLiteral("一卡通 6225880000002222")); }
    // Cleared again so that tests running later do not see this card.
    void TearDown() override { cmb::SetCurrentCardText(QString()); }
};

TEST_F(CmbAccountRecordTest, KeysTypesAndFixedDepositTerms)
{
    TCMBAccount usd;
    usd.CardText = QStringLiteral("1234");
    usd.SubAcctSerial = QStringLiteral("信用卡");
    usd.CurrName = QStringLiteral("美元");
    usd.AcctTypeName = QStringLiteral("信用卡");
    usd.CreditLimit = Currency::fromUnits(2500);
    // The key is 招行, the card text, a dash, the serial and the currency in brackets, so the yuan
    // and dollar sides of one card get different keys.
    EXPECT_EQ(usd.GetAcctNo(), QStringLiteral("招行1234-信用卡(美元)"));
    TResultAcctInfo r;
    usd.FillResultAcct(r);
    EXPECT_EQ(r.AcctType, 3);
    EXPECT_EQ(r.Limited, Currency::fromUnits(2500));
    EXPECT_FALSE(r.TaxDeduct);
    EXPECT_EQ(r.Bank, 2);
    // Group and client number come from the current card text set by the fixture, while CardNo
    // comes from the account's own CardText. The two differ here on purpose to keep them apart.
    EXPECT_EQ(r.GroupNames, QStringList{QStringLiteral("招行-一卡通 6225880000002222")});
    EXPECT_EQ(r.ClientNo, QStringLiteral("一卡通 6225880000002222"));
    EXPECT_EQ(r.CardNo, QStringLiteral("1234"));

    TCMBAccount deposit;
    deposit.CardText = QStringLiteral("一卡通 6225880000001111");
    deposit.SubAcctSerial = QStringLiteral("00002");
    deposit.AcctTypeName = QStringLiteral("整存整取");
    // The term text is turned into months, so 三个月 is stored as 3, and the value date becomes the
    // deposit's first day.
    deposit.Term = QStringLiteral("三个月");
    deposit.ValueDate = QStringLiteral("2006-01-05");
    TResultAcctInfo d;
    deposit.FillResultAcct(d);
    EXPECT_EQ(d.AcctType, 5);
    EXPECT_EQ(d.DepTerm, 3);
    EXPECT_EQ(d.DepBeginDate, jetdate::encodeDate(2006, 1, 5));
    EXPECT_TRUE(d.TaxDeduct);
    // No currency name was set on this account, and the key still ends in 人民币, the default.
    EXPECT_EQ(d.AcctNo, QStringLiteral("招行一卡通 6225880000001111-00002(人民币)"));

    // A notice deposit has no fixed term and is typed 2, like an ordinary account, not 5 like
    // 整存整取.
    TCMBAccount other;
    other.AcctTypeName = QStringLiteral("通知存款");
    EXPECT_EQ(other.ResultAcctType(), 2);
}

} // namespace
} // namespace cmbaccount_test
