// Statement rows: what kind of book transaction a row becomes, and the passbook change correction.
#include "ICBCTransaction.h"
#include "LogUtils.h"
#include "ResultXmlUnt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace statementrows_test {
namespace {

Currency money(double Units) { return Currency::fromDouble(Units); }

// One statement row as input, with the record it must turn into. The category fields are compared
// only for kinds 1 and 2, so the 0 and empty text in the other rows are never checked.
struct KindCase
{
    const char16_t *summary;
    double credit, debit;
    bool card;
    int kind;
    int categoryType;
    const char16_t *category;
    double amount;
    int incDec;
};

TEST(StatementRowTest, SummaryDecidesTheKindAndTheResultRecord)
{
    // The amount is a magnitude and the direction sits in incDec: a debit of 100 is expected as
    // 100 with -1. The last row moves no money at all and still gets -1, so only a real credit
    // counts as incoming here. The two deposit rows of kind 1 differ in category: 其他收入 off the
    // card, 资金存入 on it.
    const KindCase cases[] = {
        {u"存款利息", 12.30, 0, false, 0, 0, u"", 12.30, 1},
        {u"消费", 0, 100, false, 2, 2, u"其他支出", 100, -1},
        {u"工资", 800, 0, false, 1, 1, u"其他收入", 800, 1},
        {u"ATM取款", 0, 500, false, 0, 0, u"", 500, -1},
        {u"还款存入", 300, 0, true, 1, 1, u"资金存入", 300, 1},
        {u"消费", 0, 45.5, true, 2, 2, u"其他支出", 45.5, -1},
        {u"跨行转账", 500, 0, false, 4, 0, u"", 500, 1},
        {u"转账汇款", 0, 200, false, 4, 0, u"", 200, -1},
        {u"换折", 0, 0, false, 0, 0, u"", 0, -1},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.summary).toStdString());
        TICBCTransactionRec rec;
        rec.Summary = QString::fromUtf16(c.summary);
        rec.Credit = money(c.credit);
        rec.Debit = money(c.debit);
        rec.CardStatement = c.card;
        rec.AcctName = QStringLiteral("活期");
        // The bank's 港币 has to come out as 港元, so FillResultTrans translates the currency name
        // instead of copying it.
        rec.CurrName = QStringLiteral("港币");
        EXPECT_EQ(rec.TransKind(), c.kind);
        TResultTransInfo out;
        ASSERT_TRUE(rec.FillResultTrans(out));
        EXPECT_EQ(out.TransType, c.kind);
        EXPECT_EQ(out.Amount, money(c.amount));
        EXPECT_EQ(out.IncDec, c.incDec);
        EXPECT_EQ(out.CurrName, QStringLiteral("港元"));
        EXPECT_EQ(out.Description, rec.Summary);
        if (c.kind == 1 || c.kind == 2) {
            EXPECT_EQ(out.CategoryType, c.categoryType);
            EXPECT_EQ(out.Category, QString::fromUtf16(c.category));
        }
    }
}

// The row's own account goes on the side the money moves to or from: a credit of 500 puts 活期 in
// InAcct and leaves AcctName empty, a debit of 80 does the reverse. The other side stays empty
// because the row does not name it.
TEST(StatementRowTest, TransferDirectionFollowsTheMoney)
{
    TICBCTransactionRec in;
    in.Summary = QStringLiteral("转入");
    in.Credit = money(500);
    in.AcctName = QStringLiteral("活期");
    TResultTransInfo out;
    in.FillResultTrans(out);
    EXPECT_EQ(out.AcctName, QString());
    EXPECT_EQ(out.InAcct, QStringLiteral("活期"));

    TICBCTransactionRec away;
    away.Summary = QStringLiteral("转出");
    away.Debit = money(80);
    away.AcctName = QStringLiteral("活期");
    TResultTransInfo out2;
    away.FillResultTrans(out2);
    EXPECT_EQ(out2.AcctName, QStringLiteral("活期"));
    EXPECT_EQ(out2.InAcct, QString());
    EXPECT_EQ(out2.Amount, money(80));
}

// Gives each correction case a log of its own in a temporary folder.
class PassbookChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.path());
        pluglog::InitLog(QStringLiteral("Ferrow"));
    }
    void TearDown() override
    {
        // The log is closed before the folder goes: dir is a member, so it is removed only when
        // the fixture is destroyed, after TearDown.
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    QTemporaryDir dir;
};

// Rows keep the order of the calls, so Recs(1) is the second one added. The correction depends on
// that order because it reads the neighbours.
TICBCTransactionRec *addRow(TICBCTransactionHistory &H, const QString &Summary, double Balance, double Credit,
                            double Debit)
{
    TICBCTransactionRec *r = H.Add();
    r->Summary = Summary;
    r->Balance = money(Balance);
    r->Credit = money(Credit);
    r->Debit = money(Debit);
    return r;
}

// The balance after the change is the next balance with that row's own movement undone: 180 - 30 =
// 150. The change itself is the difference from the row before: 150 - 100 = 50, booked as a
// credit.
TEST_F(PassbookChangeTest, MiddleRowCloseTheGapBetweenItsNeighbours)
{
    TICBCTransactionHistory h;
    addRow(h, QStringLiteral("存款"), 100, 100, 0);
    addRow(h, QStringLiteral("换折"), 0, 0, 0);
    addRow(h, QStringLiteral("存款"), 180, 30, 0);
    h.FixPassbookChange();
    EXPECT_EQ(h.Recs(1)->Balance, money(150));
    EXPECT_EQ(h.Recs(1)->Credit, money(50));
    EXPECT_EQ(h.Recs(1)->Debit, money(0));
    TResultTransInfo out;
    h.Recs(1)->FillResultTrans(out);
    EXPECT_EQ(out.TransType, 0);
    EXPECT_EQ(out.Amount, money(50));
    EXPECT_EQ(out.IncDec, 1);
}

// Undoing the debit of the second row gives 70 + 30 = 100. With no row before it, the first row
// takes all 100 as its credit. The last row has no following balance to work back from, so it
// keeps its zeros.
TEST_F(PassbookChangeTest, FirstRowTakesItsWholeBalanceAndLastRowStays)
{
    TICBCTransactionHistory h;
    addRow(h, QStringLiteral("换折"), 0, 0, 0);
    addRow(h, QStringLiteral("支取"), 70, 0, 30);
    addRow(h, QStringLiteral("换折"), 0, 0, 0);
    h.FixPassbookChange();
    EXPECT_EQ(h.Recs(0)->Balance, money(100));
    EXPECT_EQ(h.Recs(0)->Credit, money(100));
    EXPECT_EQ(h.Recs(2)->Balance, money(0));
    EXPECT_EQ(h.Recs(2)->Credit, money(0));
}

// Here 100 + 50 = 150 and 150 - 200 = -50. The shortfall stays in Credit as a negative number
// instead of moving to Debit, and FillResultTrans turns it into the amount 50 with direction -1.
TEST_F(PassbookChangeTest, NegativeGapIsAWithdrawalAdjustment)
{
    TICBCTransactionHistory h;
    addRow(h, QStringLiteral("存款"), 200, 200, 0);
    addRow(h, QStringLiteral("换折"), 0, 0, 0);
    addRow(h, QStringLiteral("消费"), 100, 0, 50);
    h.FixPassbookChange();
    EXPECT_EQ(h.Recs(1)->Balance, money(150));
    EXPECT_EQ(h.Recs(1)->Credit, money(-50));
    TResultTransInfo out;
    h.Recs(1)->FillResultTrans(out);
    EXPECT_EQ(out.TransType, 0);
    EXPECT_EQ(out.Amount, money(50));
    EXPECT_EQ(out.IncDec, -1);
}

// The summary contains 换折, but the row carries its own credit of 20 and already fits its
// neighbours: 100 + 20 = 120 and 180 - 60 = 120.
TEST_F(PassbookChangeTest, RowWithAnAmountIsLeftAlone)
{
    TICBCTransactionHistory h;
    addRow(h, QStringLiteral("存款"), 100, 100, 0);
    addRow(h, QStringLiteral("换折存入"), 120, 20, 0);
    addRow(h, QStringLiteral("存款"), 180, 60, 0);
    h.FixPassbookChange();
    EXPECT_EQ(h.Recs(1)->Balance, money(120));
    EXPECT_EQ(h.Recs(1)->Credit, money(20));
}

} // namespace
} // namespace statementrows_test
