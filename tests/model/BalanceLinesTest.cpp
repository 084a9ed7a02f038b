// A read of the lines started early on worker threads: it is taken only by the read it was made
// for, and only while the book is still what it read; whole or in parts it sums what a read of the
// book's own connection sums.
#include "BalanceLines.h"
#include "ReadParts.h"
#include "Statistic.h"

#include "BalanceQueryBook.h"

#include "JetConnection.h"

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

namespace balance_lines_test {

namespace {

using namespace balquery;
using balancelines::TLineSums;

// Amount and cost per account and object up to ?1; the other columns as ReadBalances reads them.
balancelines::TRead plainRead(double End)
{
    return {QByteArrayLiteral("SELECT AcctID, 0, TransObjectID, Amount, Cost, 1, 1, 1, 0 FROM TBStatement "
                              "WHERE TransDate<=?1 AND ?2=?2 AND ID>=?3 AND ID<?4"),
            End, 0};
}

std::string text(const TLineSums &Sums)
{
    std::string out;
    for (const auto &[key, sum] : Sums.Sums)
        out += std::to_string(std::get<0>(key)) + "/" + std::to_string(std::get<2>(key)) + ": " + std::to_string(sum.UpTo) + " "
             + std::to_string(sum.UpToCost) + "\n";
    return out;
}

class BalancePrefetch : public BalanceQueryBook
{
protected:
    void TearDown() override
    {
        balancelines::DropBalancePrefetch();
        BalanceQueryBook::TearDown();
    }
    sqlite3 *db() { return conn.GetConnection()->handle(); }
    TLineSums ownRead(const balancelines::TRead &Read)
    {
        TLineSums sums;
        QString error;
        EXPECT_TRUE(balancelines::SumLines(db(), Read, sums, error)) << error.toStdString();
        return sums;
    }
    void addLine(int Acct, double Amount)
    {
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) VALUES (1, %1, 1, %2, %3)")
                   .arg(Acct)
                   .arg(Amount)
                   .arg(day(2024, 1, 10)));
    }
};

TEST_F(BalancePrefetch, IsTakenByItsReadAndSumsWhatTheBooksConnectionSums)
{
    const balancelines::TRead read = plainRead(day(2024, 3, 31));
    std::string own;
    {
        const readparts::TPartsForTests whole(1);
        own = text(ownRead(read));
    }
    ASSERT_FALSE(own.empty());
    for (int parts : {1, 3}) {
        SCOPED_TRACE(parts);
        const readparts::TPartsForTests split(parts);
        balancelines::StartBalancePrefetch(read, db());
        ASSERT_TRUE(balancelines::HasBalancePrefetch());
        // Another read does not take it, and leaves it for its own.
        TLineSums sums;
        EXPECT_FALSE(balancelines::TakeBalancePrefetch(plainRead(day(2024, 1, 31)), db(), sums));
        EXPECT_TRUE(balancelines::HasBalancePrefetch());
        ASSERT_TRUE(balancelines::TakeBalancePrefetch(read, db(), sums));
        EXPECT_FALSE(balancelines::HasBalancePrefetch()) << "taken once";
        EXPECT_EQ(text(sums), own);
        EXPECT_FALSE(balancelines::TakeBalancePrefetch(read, db(), sums));
    }
}

TEST_F(BalancePrefetch, IsDroppedWhenTheBookChangedSinceItStarted)
{
    const balancelines::TRead read = plainRead(day(2024, 3, 31));
    TLineSums sums;
    // A change made on the book's own connection.
    balancelines::StartBalancePrefetch(read, db());
    addLine(Cash, 1000);
    EXPECT_FALSE(balancelines::TakeBalancePrefetch(read, db(), sums));
    EXPECT_FALSE(balancelines::HasBalancePrefetch());

    // A change another connection commits.
    balancelines::StartBalancePrefetch(read, db());
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(sqlite3_db_filename(db(), "main"), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const QByteArray insert = QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) VALUES (1, %1, 1, 5, %2)")
                                  .arg(Cash)
                                  .arg(day(2024, 1, 10))
                                  .toUtf8();
    EXPECT_EQ(sqlite3_exec(other, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(other);
    EXPECT_FALSE(balancelines::TakeBalancePrefetch(read, db(), sums));

    // Nothing starts inside a transaction: its changes are not what another connection reads.
    conn.GetConnection()->beginTransaction();
    balancelines::StartBalancePrefetch(read, db());
    EXPECT_FALSE(balancelines::HasBalancePrefetch());
    conn.GetConnection()->rollback();
}

TEST_F(BalancePrefetch, PartsThatFailOnTheirOwnConnectionsAreReadWholeOnTheBooks)
{
    // A table only the book's connection has: the parts' connections cannot read the select.
    native(QStringLiteral("CREATE TEMP TABLE OnlyHere (X)"));
    balancelines::TRead read = plainRead(day(2024, 3, 31));
    read.Sql.replace("WHERE ", "WHERE (SELECT count(*) FROM temp.OnlyHere)=0 AND ");
    std::string whole;
    {
        const readparts::TPartsForTests one(1);
        whole = text(ownRead(read));
    }
    ASSERT_FALSE(whole.empty());
    const readparts::TPartsForTests split(3);
    EXPECT_EQ(text(ownRead(read)), whole);
    // A prefetch cannot read it either: it is not taken, and the caller reads itself.
    balancelines::StartBalancePrefetch(read, db());
    TLineSums sums;
    EXPECT_FALSE(balancelines::TakeBalancePrefetch(read, db(), sums));
}

TEST_F(BalancePrefetch, ABalanceReadTakesItsPrefetchAndSeesLaterChanges)
{
    const unsigned all = TBalanceRows::UpTo | TBalanceRows::Period | TBalanceRows::Asset | TBalanceRows::SecuCash;
    TReportSet set;
    set.SetBeginDate(day(2024, 2, 1));
    set.SetEndDate(day(2024, 3, 31));
    const auto rowsText = [](const TBalanceRows &Rows) {
        std::string out;
        for (const QList<TBalanceRow> *list : {&Rows.UpToRows, &Rows.PeriodRows, &Rows.AssetRows, &Rows.SecuCashRows}) {
            for (const TBalanceRow &r : *list)
                out += std::to_string(r.AcctId) + "/" + std::to_string(r.PersonID) + "/" + std::to_string(r.TransObjectID) + " "
                     + std::to_string(r.Bala) + " " + std::to_string(r.HoldCost) + "\n";
            out += "--\n";
        }
        return out;
    };
    TStatistic stat;
    TBalanceRows own, taken, later;
    ASSERT_TRUE(stat.ReadBalances(set, all, own));
    stat.PrefetchBalances(set, all);
    ASSERT_TRUE(balancelines::HasBalancePrefetch());
    ASSERT_TRUE(stat.ReadBalances(set, all, taken));
    EXPECT_FALSE(balancelines::HasBalancePrefetch()) << "the read took the prefetch made for it";
    EXPECT_EQ(rowsText(taken), rowsText(own));

    stat.PrefetchBalances(set, all);
    addLine(Cash, 1000);
    ASSERT_TRUE(stat.ReadBalances(set, all, later));
    EXPECT_NE(rowsText(later), rowsText(own)) << "the line written after the prefetch is counted";
    TBalanceRows again;
    ASSERT_TRUE(stat.ReadBalances(set, all, again));
    EXPECT_EQ(rowsText(later), rowsText(again));
}

} // namespace
} // namespace balance_lines_test
