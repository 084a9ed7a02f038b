/*
 * Checks that making an account is all or nothing. RunNewAcctUnit takes the account, a step to run
 * as part of the same unit, and a text; the step here is BookOpeningBalance or a stub that refuses
 * or throws. Success must leave an ID, the stored password and one notice, while failure must
 * leave the row counts, the secrets and the account object as they were. OpeningAmount, the
 * rounding of the opening sum, is tested apart, without a book.
 */
#include "NewAcctUnit.h"

#include "AcctBook.h"
#include "AcctKinds.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace new_acct_unit_test {

using namespace accttest;

namespace {

class NewAcctUnit : public AcctBook
{
protected:
    int rows(const QString &Table) { return count(QStringLiteral("from ") + Table); }
    // Holds row counts, not contents, so equal texts mean that no table grew or shrank.
    QString state()
    {
        QString text;
        for (const char *table : {"TBStdAcct", "TBAcctDetail", "TBAcctState", "TBAcctRelation", "TBTransaction",
                                  "TBStatement"})
            text += QStringLiteral("%1 %2\n").arg(QString::fromLatin1(table)).arg(rows(QString::fromLatin1(table)));
        return text;
    }
};

} // namespace

TEST(OpeningAmount, RoundsToTenThousandthsHalfToEvenWithoutBinaryNoise)
{
    struct Case
    {
        double units;
        qint64 raw;
    };
    // Ties go to the even neighbour: 1.00005 is 10000.5 ten-thousandths and gives 10000, while
    // 1.00015 is 10001.5 and gives 10002. The sum 0.1 + 0.2, slightly above 0.3 in binary, must
    // still give 3000.
    for (const Case &c : {Case{1.00005, 10000}, Case{1.00015, 10002}, Case{-2.00005, -20000}, Case{0.1 + 0.2, 3000},
                          Case{123.45, 1234500}, Case{-0.00004, 0}}) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(OpeningAmount(c.units).raw, c.raw);
    }
}

TEST_F(NewAcctUnit, StoresTheAccountAndItsOpeningBalanceWithOneNotice)
{
    TCashAcct acct;
    acct.Name = QStringLiteral(" 钱包 ");
    acct.CurrType = 1;
    acct.Detail->Password = QStringLiteral("pw");
    // The lambda captures by reference, so the step sees the account as RunNewAcctUnit has left it
    // by then.
    ASSERT_TRUE(RunNewAcctUnit(acct, [&acct] { return BookOpeningBalance(acct, 99.5, 45000, 0, 0); },
                               QStringLiteral("test")));
    EXPECT_GT(acct.ID, 0);
    EXPECT_EQ(navNotices(), 1);
    // The blanks around the name given above are gone from the description.
    EXPECT_EQ(value(QStringLiteral("select Description from TBTransaction where AcctNo1=%1").arg(acct.ID),
                    QStringLiteral("Description")),
              QStringLiteral("新开户[钱包]"));
    EXPECT_EQ(secrets.secrets.value(passwordKey(acct.ID)), QStringLiteral("pw"));
    EXPECT_EQ(logRecords(), 0);
}

TEST_F(NewAcctUnit, AZeroAmountBooksNothing)
{
    TCashAcct acct;
    acct.CurrType = 1;
    // 0.00004 is 0.4 of a ten-thousandth and rounds to 0, yet the unit still succeeds.
    ASSERT_TRUE(RunNewAcctUnit(acct, [&acct] { return BookOpeningBalance(acct, 0.00004, 45000, 0, 0); },
                               QStringLiteral("test")));
    EXPECT_EQ(rows(QStringLiteral("TBTransaction")), 0);
}

TEST_F(NewAcctUnit, AFailedOrThrowingPartUndoesEverything)
{
    struct Case
    {
        const char *what;
        std::function<bool()> then;
        int logged;
    };
    const Case cases[] = {{"refused", [] { return false; }, 0},
                          {"throws", []() -> bool { throw std::runtime_error("broken"); }, 1}};
    // Both cases share one fixture, so the recorded calls are cleared and the baselines taken anew
    // each time.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dic.calls.clear();
        received.clear();
        const QString before = state();
        const int logs = logRecords();
        TCashAcct acct;
        acct.CurrType = 1;
        acct.Detail->Password = QStringLiteral("pw");
        EXPECT_FALSE(RunNewAcctUnit(acct, c.then, QStringLiteral("test")));
        EXPECT_EQ(acct.ID, 0);
        EXPECT_FALSE(acct.Loaded);
        EXPECT_EQ(state(), before);
        // The Add must be answered by a Remove, since these calls are recorded outside the tables
        // that state() counts.
        ASSERT_EQ(dic.calls.size(), 2);
        EXPECT_TRUE(dic.calls[0].startsWith(QStringLiteral("Add|")));
        EXPECT_TRUE(dic.calls[1].startsWith(QStringLiteral("Remove|")));
        EXPECT_TRUE(secrets.secrets.isEmpty());
        EXPECT_EQ(navNotices(), 0);
        EXPECT_EQ(logRecords() - logs, c.logged);
    }
}

TEST_F(NewAcctUnit, ARefusedOpeningTransferLeavesNoAccount)
{
    // Inserted before the baseline is taken, so this account counts as part of the state to be
    // kept.
    native(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType) values (1, '工资卡', 2, 1)"));
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStatement"));
    const QString before = state();
    TCurrentAcct acct;
    acct.CurrType = 1;
    EXPECT_FALSE(RunNewAcctUnit(acct, [&acct] { return BookOpeningBalance(acct, 500, 45000, 0, 1); },
                                QStringLiteral("test")));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(acct.ID, 0);
}
} // namespace new_acct_unit_test
