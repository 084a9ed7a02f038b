// Settlement cases around the edges of the history: subscription reserves still open at the
// settlement date, lines dated otherwise than their transaction, and a second settlement later.
#include "CheckBook.h"
#include "SettleBook.h"

#include <cmath>

namespace settletest {
namespace check_book_lines_test {
namespace {

const TDateTime SettleDay = on(2024, 3, 10);

class CheckBookLines : public SettleBook
{
protected:
    // A header of kind Kind dated Date with the given lines "(acct, category, object, amount, cost)".
    int rawTransaction(int kind, TDateTime date, const QString &lines)
    {
        native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate) VALUES (%1, %2)").arg(kind).arg(date));
        const int id = lastTransID();
        QString values = lines;
        values.replace(QStringLiteral("(T,"), QStringLiteral("(%1,").arg(id));
        values.replace(QStringLiteral("D)"), QStringLiteral("%1)").arg(date));
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate)"
                              " VALUES ") + values);
        return id;
    }
    // Each (account, object) as the queries that leave the subscription reserves out see it.
    QString withoutReserves()
    {
        jet::Statement st = book->Connection->GetConnection()->prepare(
            QStringLiteral("SELECT AcctID, TransObjectID, round(sum(Amount),4) FROM TBStatement"
                           " WHERE AcctID > 0 AND CategoryID NOT IN (71, 76) GROUP BY AcctID, TransObjectID ORDER BY 1, 2"));
        QString text;
        while (st.step())
            text += QStringLiteral("%1|%2|%3\n").arg(st.columnInt(0)).arg(st.columnInt(1)).arg(st.columnDouble(2));
        return text;
    }
    QString today() { return holdings(std::trunc(jetdate::today())); }
};

// A fund order placed before the settlement date and allotted after it: its reserve (+300 on the
// money account) is open at the date. Folded into a plain opening entry it would be counted again by
// every query that leaves reserves out, once the allotment takes it back; the settlement refuses
// that date instead. An order completed before the date settles as usual.
TEST_F(CheckBookLines, AnOpenSubscriptionReserveIsNotFoldedIntoTheOpeningEntry)
{
    incExp(Cash, 1000, on(2024, 3, 1));
    rawTransaction(TTT_FundOrderBuy, on(2024, 3, 5), QStringLiteral("(T, 2, 76, 1, 300, 0, D), (T, 2, 75, 1, -300, 0, D)"));
    rawTransaction(TTT_FundMarkBuy, on(2024, 3, 20),
                   QStringLiteral("(T, 50, 20, 102, 300, 300, D), (T, 2, 76, 1, -300, 0, D)"));
    InitAcctObjBalance();
    const QString before = recordedTables();
    const QString view = withoutReserves();
    const QString sums = today();

    TCheckBook open;
    open.SetSettleDate(SettleDay);
    EXPECT_FALSE(open.SettleBook(*book, backup + QStringLiteral("/open.ls4k")));
    EXPECT_EQ(withoutReserves(), view);
    EXPECT_EQ(recordedTables(), before);
    EXPECT_EQ(open.GetCount(), 0);

    // After the allotment the reserve is closed: the settlement goes through and every view stays.
    TCheckBook closed;
    closed.SetSettleDate(on(2024, 3, 21));
    ASSERT_TRUE(closed.SettleBook(*book, backup + QStringLiteral("/closed.ls4k")));
    EXPECT_EQ(withoutReserves(), view);
    EXPECT_EQ(today(), sums);
    EXPECT_EQ(cacheText(AcctObjBalance), freshCache());
}

// Lines that the balances do not count as they stand: a header before the date with a line after
// it (the line must keep its header, or the balances lose it), a header after the date whose lines
// all lie before it, and the category-23 line of a warrant given up (kind 65), which no balance
// counts. Every balance, holding and cost stays; then a second settlement later, with the same
// object and the default backup name, keeps them again and leaves one opening entry per pair.
TEST_F(CheckBookLines, LinesTheBalancesDoNotCountAndASecondSettlementKeepEveryFigure)
{
    incExp(Cash, 1000, on(2024, 3, 1));
    holding(TTT_StockIn, Stocks, Share, 1000, 8000, on(2024, 3, 2));
    rawTransaction(TTT_ExertionRightNo, on(2024, 3, 3),
                   QStringLiteral("(T, 50, 23, 1, 500, 0, D), (T, 50, 20, 100, -10, -500, D)"));
    const int early = rawTransaction(TTT_CashXfer, on(2024, 3, 4), QStringLiteral("(T, 2, 0, 1, -100, 0, D)"));
    native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate)"
                          " VALUES (%1, 5, 0, 1, 100, 0, %2)")
               .arg(early)
               .arg(on(2024, 3, 12)));
    const int late = rawTransaction(TTT_CashXfer, on(2024, 3, 15), QStringLiteral("(T, 2, 0, 1, -40, 0, D), (T, 6, 0, 1, 40, 0, D)"));
    native(QStringLiteral("UPDATE TBStatement SET TransDate=%1 WHERE TransID=%2").arg(on(2024, 3, 8)).arg(late));
    InitAcctObjBalance();
    const QString cache = cacheText(AcctObjBalance);
    ASSERT_EQ(cache, freshCache());
    ASSERT_TRUE(cache.contains(QStringLiteral("5|1|100|100|0\n")));

    TCheckBook check;
    check.SetSettleDate(SettleDay);
    ASSERT_TRUE(check.SettleBook(*book, QString()));
    EXPECT_EQ(cacheText(AcctObjBalance), cache);
    EXPECT_EQ(freshCache(), cache);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransDate <= %1 and TransDate <> %2").arg(SettleDay).arg(SettleDay - 1)), 0);
    EXPECT_EQ(lines(early), QStringList{QStringLiteral("5|0|1|100|0")});
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID not in (select ID from TBTransaction)")), 0);

    // Later business, then the second settlement.
    incExp(Cash, -70, on(2024, 3, 25));
    holding(TTT_StockOut, Stocks, Share, -200, -1600, on(2024, 3, 26));
    InitAcctObjBalance();
    const QString sums2 = today();
    const QString cache2 = cacheText(AcctObjBalance);
    check.SetSettleDate(on(2024, 4, 1));
    ASSERT_TRUE(check.SettleBook(*book, QString()));
    EXPECT_EQ(today(), sums2);
    EXPECT_EQ(cacheText(AcctObjBalance), cache2);
    EXPECT_EQ(freshCache(), cache2);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where Description like '%结算记录' and TDate <> %1").arg(on(2024, 3, 31))), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStatement s where s.AcctID > 0 and s.TransDate <= %1").arg(on(2024, 4, 1))),
              check.GetCount());
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TDate <= %1 and Description not like '%结算记录'").arg(on(2024, 4, 1))), 0);
}

} // namespace
} // namespace check_book_lines_test
} // namespace settletest
