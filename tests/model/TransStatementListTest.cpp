/*
 * Checks that the statement list stores and returns copies, grows its capacity in set steps,
 * empties itself and refuses bad indexes. Each test starts with an empty list and a temporary
 * folder that receives the error log, so a test can read back what the list reported. Lines come
 * from one helper, and equal arguments give equal lines, which lets whole records be compared.
 */
#include "TransStatementList.h"

#include "ErrProcess.h"
#include "Gbk.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

TStatement line(int acct, qint64 amount, const QString &description = QString())
{
    TStatement s;
    s.AcctID = acct;
    s.CategoryID = 7;
    s.TransObjectID = 1;
    s.Amount = Currency::fromRaw(amount);
    // Integer division truncates toward zero: 100 gives -50, 5 gives -2 and 1 gives 0.
    s.Cost = Currency::fromRaw(-amount / 2);
    s.ESum = Currency::fromRaw(3);
    s.Description = description;
    return s;
}

class TransStatementListTest : public ::testing::Test
{
protected:
    void SetUp() override { TErrProcess::SetLogFolder(folder.path()); }
    // The log folder is set through a static call, so it is reset here, before the fixture's
    // folder member is destroyed.
    void TearDown() override { TErrProcess::SetLogFolder(QString()); }
    QString logText() const { return gbk::decode(testenv::readAll(folder.file(QStringLiteral("Ls4Log.txt")))); }

    testenv::TempFolder folder;
    TTransStatementList list;
};

TEST_F(TransStatementListTest, AddKeepsCopiesInOrderAndReturnsTheirIndex)
{
    TStatement s = line(1, 100, QStringLiteral("早餐"));
    EXPECT_EQ(list.Add(s), 0);
    s.Amount = Currency::fromRaw(200); // the list holds its own copy
    EXPECT_EQ(list.Add(s), 1);
    EXPECT_EQ(list.Add(line(-1, -300)), 2);
    ASSERT_EQ(list.Count(), 3);

    TStatement out;
    ASSERT_TRUE(list.GetItem(0, out));
    EXPECT_EQ(out, line(1, 100, QStringLiteral("早餐")));
    out.AcctID = 99; // and hands out copies
    EXPECT_EQ(list[0].AcctID, 1);
    EXPECT_EQ(list[1].Amount.raw, 200);
    EXPECT_EQ(list[2].AcctID, -1);

    ASSERT_TRUE(list.SetItem(1, line(5, 5)));
    EXPECT_EQ(list[1], line(5, 5));
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(TransStatementListTest, GrowsByFourThenSixteenThenAQuarter)
{
    // Capacity after each growth step, as lines are added one by one.
    const int expected[] = {4, 8, 12, 28, 44, 60, 76, 95, 118};
    // Steps add 4 up to 12, then 16 up to 76, then a truncated quarter: 76 + 19 = 95, 95 + 23 =
    // 118. The loop adds exactly 118 lines, so no tenth step occurs.
    int step = 0;
    int last = 0;
    for (int i = 0; i < 118; ++i) {
        list.Add(line(i, i));
        if (list.Capacity() != last) {
            ASSERT_LT(step, int(std::size(expected)));
            EXPECT_EQ(list.Capacity(), expected[step]) << "after " << i + 1 << " lines";
            ++step;
            last = list.Capacity();
        }
    }
    EXPECT_EQ(step, int(std::size(expected)));
    for (int i = 0; i < 118; ++i)
        ASSERT_EQ(list[i].AcctID, i);
}

TEST_F(TransStatementListTest, ClearReleasesEverything)
{
    for (int i = 0; i < 10; ++i)
        list.Add(line(i, i));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Add(line(1, 1)), 0);
    EXPECT_EQ(list.Capacity(), 4);
}

TEST_F(TransStatementListTest, AnIndexOutsideTheListIsLoggedAndChangesNothing)
{
    list.Add(line(1, 100));
    // Starts with non-default values, so the later comparison proves that a failed GetItem resets
    // its output.
    TStatement out = line(9, 9);
    EXPECT_FALSE(list.GetItem(1, out));
    EXPECT_EQ(out, TStatement());
    EXPECT_FALSE(list.SetItem(-1, line(2, 2)));
    EXPECT_FALSE(list.SetItem(5, line(2, 2)));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], line(1, 100));

    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("1超出余额列表范围")));
    EXPECT_TRUE(log.contains(QStringLiteral("-1超出余额列表范围")));
    EXPECT_TRUE(log.contains(QStringLiteral("5超出余额列表范围")));
}

} // namespace
