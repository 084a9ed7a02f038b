// The credit-card pages read from static pages.
#include "CCBParserUnt.h"
#include "CcbCardPages.h"
#include "HaspelFixture.h"
#include "StandInBank.h"
#include "StaticDom.h"

namespace ccbcards_test {
namespace {

using namespace haspeltest;

// Google Test builds a new fixture for each test, so accounts and categories added in one never
// show up in another.
class CcbCardPagesTest : public HaspelTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first, before the user and the bank are filled in.
        HaspelTest::SetUp();
        // The user only borrows the parser. info is declared before user and so is destroyed after
        // it, which keeps the pointer valid; keep that order.
        user.Parse = info.parse.get();
        user.UserNo = UserNo;
        bank = user.AddBank();
    }
    // With no element of that name, value(0) gives a default node instead of failing on an empty
    // list, so a wrong name shows up only in the checks that follow.
    THtmlNode table(TStaticDom &Dom, const QString &Name) { return Dom.ElementsByName(Dom.Document(), Name).value(0); }

    SysInfo info;
    TUserInfo user;
    TBankInfo *bank = nullptr;
};

TEST_F(CcbCardPagesTest, CardRowsOnlyUnderACardHeading)
{
    TStaticDom dom(gbk::decode(ccbsite::siteFile(QStringLiteral("cards.html"))));
    ParseCardList(dom, table(dom, QStringLiteral("result")), bank, &user);
    QStringList numbers;
    for (const auto &a : bank->Accounts)
        numbers.append(a->AcctNo);
    // Comparing the whole list checks order and count as well. The card ending in 4444 is held in
    // two currencies and becomes two accounts, told apart by a suffix; the other cards keep the
    // bare number.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("5240000011112222"), QStringLiteral("5240000033334444_人民币"),
                                    QStringLiteral("5240000033334444_美元"), QStringLiteral("5240000055556666")}));
    const TAcctInfo &first = *bank->Accounts[0];
    EXPECT_EQ(first.BranchCode, QStringLiteral("110123456"));
    EXPECT_EQ(first.BranchName, QStringLiteral("北京市"));
    EXPECT_EQ(first.TypeCode, QStringLiteral("11"));
    EXPECT_EQ(first.Sign, first.AcctNo);
    EXPECT_EQ(bank->Accounts[2]->CurrName, QStringLiteral("美元"));
    // Only the yuan account gets a code that differs from its name; the dollar account carries its
    // currency name in both fields.
    EXPECT_EQ(bank->Accounts[2]->CurrCode, QStringLiteral("美元"));
    EXPECT_EQ(bank->Accounts[1]->CurrCode, QStringLiteral("RMB"));

    // Read again: cards already known (also by their "_美元" number alone) are not added twice.
    bank->Accounts.erase(bank->Accounts.begin() + 1);
    // The first erase took the yuan account and moved the rest down, so index 2 is now the card
    // ending in 6666. The first card and the dollar account remain.
    bank->Accounts.erase(bank->Accounts.begin() + 2);
    ASSERT_EQ(bank->Accounts.size(), 2u);
    ParseCardList(dom, table(dom, QStringLiteral("result")), bank, &user);
    // Only the card ending in 6666 comes back. The yuan account does not, because its card counts
    // as known through the dollar account.
    EXPECT_EQ(bank->Accounts.size(), 3u);
    EXPECT_EQ(bank->Accounts[2]->AcctNo, QStringLiteral("5240000055556666"));
}

TEST_F(CcbCardPagesTest, BalanceRowOfTheAccountsCurrency)
{
    TStaticDom dom(gbk::decode(ccbsite::siteFile(QStringLiteral("cardbalance.html"))));
    TAcctInfo *a = bank->AddAccount();
    // The currency name decides which row is read, so it has to be set before the call.
    a->CurrName = QStringLiteral("人民币");
    ParseCardBalance(dom, table(dom, QStringLiteral("t1")), a);
    // Money owed on a card is held as a negative balance, while the usable credit is positive.
    EXPECT_DOUBLE_EQ(a->Balance, -1500);
    EXPECT_DOUBLE_EQ(a->Usable, 8500);
}

TEST_F(CcbCardPagesTest, QuotedAmountsAndNumberCharacters)
{
    const struct
    {
        // Single or double quotes are accepted and blanks inside them are trimmed; with no quotes,
        // or with one that is never closed, the result is empty.
        const char *in, *out;
    } quoted[] = {{" show('12.5') ", "12.5"}, {"x(\" 7 \")", "7"}, {"none", ""}, {"'open", ""}};
    for (const auto &c : quoted)
        EXPECT_EQ(ExtractQuotedAmount(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
    // The thousands comma goes as well as the letters and the currency sign; the minus and the
    // decimal point stay.
    EXPECT_EQ(KeepNumberChars(QStringLiteral("RMB -1,234.50元")), QStringLiteral("-1234.50"));
}

TEST_F(CcbCardPagesTest, StatementRunsTheDebtAndAppendsTheLastInterestAtTheEnd)
{
    TStaticDom dom(gbk::decode(ccbsite::siteFile(QStringLiteral("statement.html"))));
    TAcctInfo *a = bank->AddAccount();
    a->TypeCode = QStringLiteral("11");
    ParseCardStatement(dom, dom.Document(), a, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31));
    // An ASSERT rather than an EXPECT, because the lines below index the list and must not run
    // when it is shorter.
    ASSERT_EQ(a->Trans.size(), 3u);
    const TTransInfo &buy = *a->Trans[0], &repay = *a->Trans[1], &interest = *a->Trans[2];
    // Debts are negative and run from row to row: 130 owed after the purchase, then 130 - 50 = 80
    // after the repayment.
    EXPECT_EQ(buy.BalanceAfter, Currency::fromUnits(-130));
    EXPECT_EQ(buy.Direction, 0);
    EXPECT_EQ(buy.Category, QStringLiteral("其他支出"));
    EXPECT_EQ(buy.Place, QStringLiteral("超市"));
    EXPECT_EQ(repay.BalanceAfter, Currency::fromUnits(-80));
    EXPECT_EQ(repay.Direction, 1);
    EXPECT_EQ(repay.Category, QStringLiteral("其他收入"));
    // The later interest row only; the row before the period still moved the debt (80 + 5).
    EXPECT_EQ(interest.Amount, Currency::fromUnits(2));
    // 80 + 5 + 2 = 87: the skipped row's 5 counts although the row itself is not booked.
    EXPECT_EQ(interest.BalanceAfter, Currency::fromUnits(-87));
    EXPECT_EQ(interest.Date, jetdate::encodeDate(2006, 3, 7));
    // Three rows leave two categories, so one that exists already is reused and not added again.
    ASSERT_EQ(user.Categories.Count(), 2);
}

// A credit printed with a minus sign (a repayment, a refund) reduces the debt by its size: it is never
// booked as money out, nor as an income of a negative amount.
TEST_F(CcbCardPagesTest, CreditsPrintedWithAMinusReduceTheDebt)
{
    TStaticDom dom(gbk::decode(ccbsite::siteFile(QStringLiteral("statement-signed.html"))));
    TAcctInfo *a = bank->AddAccount();
    a->TypeCode = QStringLiteral("11");
    ParseCardStatement(dom, dom.Document(), a, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31));
    const struct
    {
        // Direction 0 is money out and 1 is money in. The amounts are sizes without a sign, so a
        // credit printed with a minus is still expected as a positive number.
        int direction;
        double amount, after;
        // The debt starts at 100: 100 + 30 = 130, then less 50 is 80, then less 10 is 70.
        const char16_t *category;
    } expected[] = {{0, 30, -130, u"其他支出"}, {1, 50, -80, u"其他收入"}, {1, 10, -70, u"其他收入"}};
    ASSERT_EQ(a->Trans.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Adds the row's number to each failure message from the loop.
        SCOPED_TRACE(i);
        const TTransInfo &t = *a->Trans[i];
        EXPECT_EQ(t.Direction, expected[i].direction);
        EXPECT_EQ(t.Amount, Currency::fromDouble(expected[i].amount));
        EXPECT_EQ(t.BalanceAfter, Currency::fromDouble(expected[i].after));
        EXPECT_EQ(t.Category, QString::fromUtf16(expected[i].category));
    }
}

// A card statement's unreadable figures never become figures: a row whose amount cannot be read and
// a row dated on no real day are left out and named; after an unreadable amount no running balance
// is known, nor any at all when the previous balance cannot be read.
TEST_F(CcbCardPagesTest, UnreadableCardFiguresAreLeftOutAndNamed)
{
    // %1 takes the previous balance, which differs between the two runs. Of the five rows, the
    // 30.00 and the 50.00 can be booked; the other three each have an unreadable amount or an
    // impossible date.
    const QString page = QStringLiteral(
        "<html><body><div id=\"result\"><table><tr><td>上期帐单余额</td><td>本期最低还款额</td></tr><tr><td>%1</td><td>10.00</td></tr></table>"
        "<table><tr><td>交易日</td><td>交易类型</td><td>结算币种</td><td>结算金额</td><td>交易描述</td></tr>"
        "<tr><td>2006/03/02</td><td>消费</td><td>人民币</td><td>30.00</td><td>超市</td></tr>"
        "<tr><td>2006/03/03</td><td>消费</td><td>人民币</td><td>--</td><td>书店</td></tr>"
        "<tr><td>2024-02-30</td><td>消费</td><td>人民币</td><td>5.00</td><td>饭店</td></tr>"
        "<tr><td>2006/03/05</td><td>还款</td><td>人民币</td><td>50.00</td><td>网银还款</td></tr>"
        "<tr><td>2006/03/06</td><td>利息</td><td>人民币</td><td>利息</td><td>利息</td></tr>"
        "</table></div></body></html>");
    for (const QString &previous : {QStringLiteral("1,000.00"), QStringLiteral("--")}) {
        SCOPED_TRACE(previous.toStdString());
        TStaticDom dom(page.arg(previous));
        // Each run gets an account of its own, so rows of the first do not count in the second.
        TAcctInfo *a = bank->AddAccount();
        a->TypeCode = QStringLiteral("11");
        ParseCardStatement(dom, dom.Document(), a, &user, jetdate::encodeDate(2006, 3, 1), jetdate::encodeDate(2006, 3, 31));
        ASSERT_EQ(a->Trans.size(), 2u);
        EXPECT_EQ(a->Trans[0]->Amount, Currency::fromDouble(30));
        // The first row has a known balance only if the previous one could be read.
        EXPECT_EQ(a->Trans[0]->BalanceRead, previous != QStringLiteral("--"));
        if (a->Trans[0]->BalanceRead) {
            // 1000 owed before and 30 spent make 1030, held as a negative balance.
            EXPECT_EQ(a->Trans[0]->BalanceAfter, Currency::fromDouble(-1030));
        }
        EXPECT_EQ(a->Trans[1]->Amount, Currency::fromDouble(50));
        // The size of the row before is unknown, so the debt is too, even though this row's own
        // amount is read and kept.
        EXPECT_FALSE(a->Trans[1]->BalanceRead) << "after the unreadable amount";
        ASSERT_EQ(a->LeftOut.size(), 3u);
        // The line repeats date, kind and amount as the page printed them, followed by the reason,
        // so the user can find the row in the statement.
        EXPECT_EQ(a->LeftOut[0].second.Line(), QStringLiteral("2006/03/03 消费 --：金额无法识别"));
        EXPECT_EQ(a->LeftOut[1].second.Line(), QStringLiteral("2024-02-30 消费 5.00：日期不正确"));
        EXPECT_EQ(a->LeftOut[2].second.Line(), QStringLiteral("2006/03/06 利息 利息：金额无法识别"));
        // The number paired with each left-out row tells how many rows had been taken before it.
        EXPECT_EQ(a->LeftOut[0].first, 1) << "after the first taken row";
    }
}

TEST_F(CcbCardPagesTest, AStatementWithoutItsTablesFailsClearly)
{
    TStaticDom dom(QStringLiteral("<html><body><table><tr><td>x</td></tr></table></body></html>"));
    TAcctInfo *a = bank->AddAccount();
    EXPECT_THROW(ParseCardStatement(dom, dom.Document(), a, &user, 1, 2), std::exception);
    // The failure must come before anything is booked, so the account is left without half a
    // statement.
    EXPECT_TRUE(a->Trans.empty());
}

} // namespace
} // namespace ccbcards_test
