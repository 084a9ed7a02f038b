#include "BusinessUT.h"

#include "EntityBook.h"

#include <gtest/gtest.h>

namespace business_ut_test {

using entitytest::EntityBook;

namespace {

// An entity class that overrides nothing: the base behaviour itself.
class BaseOnly : public TBaseObject
{
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Queries and the entity base

TEST_F(EntityBook, QueriesBindToTheConnectionDesignatedWhenTheyAreMade)
{
    TLsQuery bound;
    EXPECT_EQ(bound.GetConnection(), &conn);
    EXPECT_TRUE(bound.HasRecords(QStringLiteral("select * from TBSystem")));

    CurrentConnection = nullptr;
    TLsQuery unbound;
    EXPECT_EQ(unbound.GetConnection(), nullptr);
    CurrentConnection = &conn;
    EXPECT_EQ(unbound.GetConnection(), nullptr); // bound once, at construction
}

TEST_F(EntityBook, TheBaseStoresNothingRefusesDeleteAndHasNoLoad)
{
    const int before = count(QStringLiteral("from TBMemoTemp"));
    BaseOnly entity;
    EXPECT_TRUE(entity.OwnsQuery);
    EXPECT_FALSE(entity.Loaded);
    EXPECT_EQ(entity.Query->GetConnection(), &conn);
    entity.ID = 5;
    entity.Clear();
    EXPECT_EQ(entity.ID, 0);
    EXPECT_TRUE(entity.Save());
    EXPECT_FALSE(entity.Delete());
    EXPECT_THROW(entity.Load(1), EAbstractError);
    EXPECT_EQ(DataChangeCount, 0);
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp")), before);
}

TEST_F(EntityBook, AListBorrowsAGivenQueryAndRebindsIt)
{
    TDBConnect other;
    TLsQuery given;
    given.SetConnection(&other);
    {
        TBaseListQ list(&given);
        EXPECT_FALSE(list.OwnsQuery);
        EXPECT_EQ(list.Query, &given);
        EXPECT_EQ(given.GetConnection(), &conn);
        ASSERT_TRUE(list.Query->OpenSQL(QStringLiteral("select * from TBSystem")));
    }
    // The list is gone; the borrowed query is the caller's, still open for its grid.
    EXPECT_TRUE(given.GetActive());
    EXPECT_GT(given.RecordCount(), 0);

    TBaseListQ own;
    EXPECT_TRUE(own.OwnsQuery);
    ASSERT_NE(own.Query, nullptr);
    EXPECT_EQ(own.Query->GetConnection(), &conn);
}

TEST_F(EntityBook, MarkBookChangedAdvancesTheCounter)
{
    DataChangeCount = 1; // a book was opened
    MarkBookChanged();
    MarkBookChanged();
    EXPECT_EQ(DataChangeCount, 3);
}

// ------------------------------------------------------------------------------------------------
// All-or-nothing units

TEST_F(EntityBook, AUnitLeftWithoutCommitUndoesItsStatements)
{
    const int before = count(QStringLiteral("from TBMemoTemp"));
    {
        TSaveUnit unit(q.get());
        ASSERT_TRUE(unit.Started());
        exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"a\")"));
        exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"b\")"));
    }
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp")), before);
    EXPECT_EQ(conn.TransLevel(), 0);

    {
        TSaveUnit unit(q.get());
        exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"a\")"));
        EXPECT_TRUE(unit.Commit());
        EXPECT_FALSE(unit.Commit()); // once
    }
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp")), before + 1);
}

TEST_F(EntityBook, AnInnerUnitRollsBackOnlyItsOwnStatements)
{
    const int before = count(QStringLiteral("from TBMemoTemp"));
    {
        TSaveUnit outer(q.get());
        exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"outer\")"));
        {
            TSaveUnit inner(q.get());
            exec(QStringLiteral("insert into TBMemoTemp(Name) values(\"inner\")"));
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp")), before + 1);
    EXPECT_EQ(value(QStringLiteral("select Name from TBMemoTemp where ID=(select max(ID) from TBMemoTemp)"),
                    QStringLiteral("Name")),
              QStringLiteral("outer"));
}

TEST_F(EntityBook, AUnitWithoutAConnectionDoesNotStart)
{
    TBaseQuery loose;
    TSaveUnit unit(&loose);
    EXPECT_FALSE(unit.Started());
    EXPECT_FALSE(unit.Commit());
}

// ------------------------------------------------------------------------------------------------
// Helpers

TEST(BusinessHelpers, SqlFormatLeavesPercentSignsOfArgumentsAlone)
{
    EXPECT_EQ(SqlFormat("a=\"%s\" and b=%d", qUtf8Printable(QStringLiteral("50%d 省%s")), 7),
              QStringLiteral("a=\"50%d 省%s\" and b=7"));
    EXPECT_EQ(SqlFormat("r=%.2f", 3.14159), QStringLiteral("r=3.14"));
}

TEST(BusinessHelpers, TextToIntReadsDecimalAndHexOnly)
{
    struct Case
    {
        const char *text;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12}, {" -5 ", true, -5}, {"$1F", true, 31}, {"", false, 0}, {"1.5", false, 0}, {"x", false, 0}};
    for (const Case &c : cases) {
        int v = 0;
        EXPECT_EQ(TextToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
} // namespace business_ut_test
