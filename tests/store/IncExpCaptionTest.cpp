#include "IncExpCaption.h"

#include "EntityBook.h"

#include <gtest/gtest.h>

namespace {

class IncExpCaptionTest : public entitytest::EntityBook
{
protected:
    int rows() { return count(QStringLiteral("from TBMemoTemp")); }
};

} // namespace

TEST_F(IncExpCaptionTest, ADescriptionIsStoredLoadedAndDeleted)
{
    TIncExpCaption c;
    EXPECT_EQ(c.ID, -1);
    const QString name = QStringLiteral("  午饭 \"食堂\" 打 8% 折%s ");
    c.Name = name;
    c.IsSys = true;
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(QString::number(c.ID), value(QStringLiteral("select max(ID) as M from TBMemoTemp"), QStringLiteral("M")));
    EXPECT_TRUE(c.Loaded);
    EXPECT_EQ(DataChangeCount, 1);

    TIncExpCaption back;
    ASSERT_TRUE(back.Load(c.ID));
    EXPECT_EQ(back.ID, c.ID);
    EXPECT_EQ(back.Name, name); // stored as given, blanks and all
    EXPECT_TRUE(back.IsSys);
    EXPECT_FALSE(back.IsHiden);

    back.IsHiden = true;
    back.Name = QStringLiteral("晚饭");
    const int before = rows();
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(rows(), before);
    TIncExpCaption again;
    ASSERT_TRUE(again.Load(c.ID));
    EXPECT_EQ(again.Name, QStringLiteral("晚饭"));
    EXPECT_TRUE(again.IsHiden);
    EXPECT_EQ(DataChangeCount, 2);

    EXPECT_FALSE(c.NameExists(QStringLiteral("晚饭"))); // its own row
    TIncExpCaption other;
    EXPECT_TRUE(other.NameExists(QStringLiteral("晚饭")));
    EXPECT_FALSE(other.NameExists(QStringLiteral("晚饭\" or \"1\"=\"1")));

    ASSERT_TRUE(again.Delete());
    EXPECT_EQ(rows(), before - 1);
    EXPECT_EQ(DataChangeCount, 3);
}

TEST_F(IncExpCaptionTest, ABlankNameIsRefused)
{
    const int before = rows();
    for (const QString &name : {QString(), QStringLiteral("   ")}) {
        TIncExpCaption c;
        c.Name = name;
        EXPECT_FALSE(c.Save());
        EXPECT_EQ(c.ID, -1);
    }
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(DataChangeCount, 0);
}

TEST_F(IncExpCaptionTest, ALoadOfAMissingRowFailsAndLeavesTheFields)
{
    TIncExpCaption c;
    c.Name = QStringLiteral("草稿");
    EXPECT_FALSE(c.Load(99999));
    EXPECT_FALSE(c.Loaded);
    EXPECT_EQ(c.Name, QStringLiteral("草稿"));
    EXPECT_EQ(c.ID, -1);

    // A negative ID only clears.
    EXPECT_TRUE(c.Load(-1));
    EXPECT_TRUE(c.Loaded);
    EXPECT_EQ(c.Name, QString());
    EXPECT_EQ(c.ID, -1);
}

TEST_F(IncExpCaptionTest, ARefusedStatementIsNoSuccess)
{
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBMemoTemp"));
    TIncExpCaption c;
    c.Name = QStringLiteral("存不进");
    EXPECT_FALSE(c.Save());
    EXPECT_EQ(c.ID, -1);
    EXPECT_FALSE(c.Loaded);
    EXPECT_EQ(DataChangeCount, 0);

    TIncExpCaption never; // never loaded: no delete
    never.ID = 1;
    EXPECT_FALSE(never.Delete());
}
