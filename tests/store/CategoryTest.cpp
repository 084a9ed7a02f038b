/*
 * Drives TCategory through saving, loading, deleting, counting use and hiding, on the book that
 * the EntityBook fixture sets up. The cases change rows through the object and then read them back
 * with separate queries, so object and table are checked independently. Side effects are watched
 * in two places: DataChangeCount for book changes and dic.calls for what the dictionary was told,
 * both of which must stay untouched when an operation fails. Failures are provoked with refuse(),
 * which makes a chosen kind of statement on TBCategory fail, optionally for one row only. The last
 * case needs no book and tests the sort mode source alone.
 */
#include "Category.h"

#include "EntityBook.h"

#include <gtest/gtest.h>

namespace {

// The template's tree: 110 食品酒水 (expense, Freq 100) with children 111 (3), 112 (2), 113 (1);
// 100 职业收入 (income, Freq 20) with children 101 to 104; system categories below 100.
class CategoryTest : public entitytest::EntityBook
{
protected:
    // Reads the stored value with its own query, bypassing TCategory, so a wrong value held in the
    // object cannot hide a wrong row.
    QString column(int id, const char *name)
    {
        return value(QStringLiteral("select * from TBCategory where ID=%1").arg(id), QString::fromLatin1(name));
    }
    // toInt() gives 0 for empty or non-numeric text too, so a 0 from these helpers can also mean
    // that no number was read.
    int freqOf(int id) { return column(id, "Freq").toInt(); }
    int typeOf(int id) { return column(id, "CType").toInt(); }
    int hiddenOf(int id) { return column(id, "HideFlag").toInt(); }
    int rows() { return count(QStringLiteral("from TBCategory")); }
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Save, load, delete

TEST_F(CategoryTest, ANewCategoryIsStoredLearnsItsIDAndLoadsBackWhole)
{
    // Double quotes would end a quoted SQL text early, and %d or a closing % would be altered if
    // the name were ever used as a format. The name must come back exactly as typed.
    const QString name = QStringLiteral("\"外\"卖%d 50%");
    TCategory c;
    EXPECT_EQ(c.CType, 1);
    c.ID = -1; // what the editor gives a new category
    c.CName = QStringLiteral("  ") + name + QStringLiteral(" ");
    c.ID1 = 0;
    c.CType = 2;
    c.mandatory = true;
    c.Description = QStringLiteral("说明 \"引号\" %s");
    c.HideFlag = true;
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(c.CName, name); // trimmed
    // The object must learn the ID of the row just inserted, which is the highest in the table.
    EXPECT_EQ(QString::number(c.ID), value(QStringLiteral("select max(ID) as M from TBCategory"), QStringLiteral("M")));
    EXPECT_GE(c.ID, 100);
    EXPECT_TRUE(c.Loaded);
    EXPECT_EQ(c.Freq, 101); // the highest top category (食品酒水, 100) + 1
    EXPECT_EQ(DataChangeCount, 1);

    TCategory back;
    ASSERT_TRUE(back.Load(c.ID));
    EXPECT_TRUE(back.Loaded);
    EXPECT_EQ(back.ID, c.ID);
    EXPECT_EQ(back.CName, name);
    EXPECT_EQ(back.Description, c.Description);
    EXPECT_EQ(back.ID1, 0);
    EXPECT_EQ(back.CType, 2);
    EXPECT_EQ(back.Freq, 101);
    EXPECT_TRUE(back.mandatory);
    EXPECT_TRUE(back.HideFlag);
    EXPECT_EQ(column(c.ID, "HideFlag"), QStringLiteral("1"));

    // Saved again: an update of the same row.
    back.Description = QStringLiteral("新");
    const int before = rows();
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(column(c.ID, "Description"), QStringLiteral("新"));
    EXPECT_EQ(DataChangeCount, 2);

    // Delete() is accepted because back was filled by Load(); an ID alone is not enough, as
    // DeleteNeedsALoadedCategory shows.
    ASSERT_TRUE(back.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBCategory where ID=%1").arg(c.ID)), 0);
    EXPECT_EQ(DataChangeCount, 3);
    EXPECT_EQ(dic.calls.last(), QStringLiteral("Remove|%1").arg(c.ID));
}

TEST_F(CategoryTest, TextsAreCutToTheirColumnsWithoutSplittingACharacter)
{
    TCategory c;
    c.CName = QStringLiteral("一二三四五六七八九十十一"); // 24 bytes: cut to 20
    // The one-byte 'a' shifts the two-byte characters to odd positions: 24 of them end at byte 49
    // and a 25th would end at 51, so a cut at 50 bytes would fall inside it. It has to be dropped
    // whole.
    c.Description = QStringLiteral("a") + QString(30, QChar(0x7684)); // 61 bytes: 'a' + 24 characters = 49
    c.CType = 2;
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(c.CName, QStringLiteral("一二三四五六七八九十"));
    // size() counts characters, not bytes: 'a' plus 24 makes 25.
    EXPECT_EQ(c.Description.size(), 25);
    EXPECT_EQ(column(c.ID, "CName"), c.CName);
}

TEST_F(CategoryTest, ANewCategoryCountsAboveItsSiblings)
{
    struct Case
    {
        int parent;
        // One more than the highest Freq among the categories with the same parent: under 110 the
        // children have 3, 2 and 1, so the new one gets 4. The parents differ, so one case does
        // not shift the next.
        int expected;
    } cases[] = {{0, 101}, {110, 4}, {114, 6}};
    int n = 0;
    for (const Case &k : cases) {
        TCategory c;
        // The number keeps the names distinct, since a repeated name would be refused.
        c.CName = QStringLiteral("新类目%1").arg(++n);
        c.ID1 = k.parent;
        c.CType = 2;
        ASSERT_TRUE(c.Save());
        EXPECT_EQ(c.Freq, k.expected) << k.parent;
        EXPECT_EQ(freqOf(c.ID), k.expected) << k.parent;
    }

    // A parent without children offers no highest count to build on, so its first child starts at
    // 1.
    TCategory parent;
    parent.CName = QStringLiteral("空的父类");
    parent.CType = 1;
    ASSERT_TRUE(parent.Save());
    TCategory first;
    first.CName = QStringLiteral("第一个子类");
    first.ID1 = parent.ID;
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(first.Freq, 1);

    TCategory given; // a count set by the caller is kept
    given.CName = QStringLiteral("给定次数");
    // Left unset, Freq would become 103 here, as the top categories saved above took 101 and 102.
    given.Freq = 42;
    ASSERT_TRUE(given.Save());
    EXPECT_EQ(freqOf(given.ID), 42);
}

TEST_F(CategoryTest, ADuplicateNameIsRefusedWithItsMessage)
{
    const int before = rows();
    // The new category is a top one, yet the name of child 111 is refused as well, so the check
    // spans the whole tree and not just siblings. It also compares the trimmed name.
    for (const QString &name : {QStringLiteral("食品酒水"), QStringLiteral(" 早午晚餐  "), QStringLiteral("利息")}) {
        TCategory c;
        c.CName = name;
        c.CType = 2;
        EXPECT_FALSE(c.Save()) << name.toStdString();
        EXPECT_LT(c.ID, 1);
        EXPECT_FALSE(c.Loaded);
    }
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(DataChangeCount, 0);
    EXPECT_TRUE(dic.calls.isEmpty());
    EXPECT_TRUE(logText().contains(CategoryNameExistsText() + QStringLiteral("（食品酒水）"))) << logText().toStdString();

    // Its own name is no duplicate; another category's is.
    TCategory own;
    ASSERT_TRUE(own.Load(111));
    EXPECT_FALSE(own.NameExists(QStringLiteral("早午晚餐")));
    EXPECT_TRUE(own.NameExists(QStringLiteral("水果零食")));
    EXPECT_TRUE(own.Save());
    own.CName = QStringLiteral("水果零食");
    EXPECT_FALSE(own.Save());
    // The object still holds the refused name; only the row is unchanged.
    EXPECT_EQ(column(111, "CName"), QStringLiteral("早午晚餐"));
}

TEST_F(CategoryTest, ARefusedStatementMakesSaveFail)
{
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBCategory"));
    // The condition limits the refusal to row 112, the one loaded below.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBCategory"), QStringLiteral("OLD.ID = 112"));
    TCategory fresh;
    fresh.CName = QStringLiteral("不会存");
    EXPECT_FALSE(fresh.Save());
    EXPECT_LT(fresh.ID, 1);

    TCategory existing;
    ASSERT_TRUE(existing.Load(112));
    existing.Description = QStringLiteral("改不了");
    EXPECT_FALSE(existing.Save());
    EXPECT_EQ(column(112, "Description"), QString());

    EXPECT_EQ(DataChangeCount, 0);
    EXPECT_TRUE(dic.calls.isEmpty());
    // One record for each of the two refused saves.
    EXPECT_EQ(logRecords(), 2);
}

TEST_F(CategoryTest, AFailingTypeStepLeavesNoHalfSavedCategory)
{
    // The insert works; the second statement (the children taking the top category's type) fails.
    refuse(QStringLiteral("UPDATE OF CType"), QStringLiteral("TBCategory"));
    const int before = rows();
    TCategory c;
    c.CName = QStringLiteral("半途");
    c.ID1 = 110;
    EXPECT_FALSE(c.Save());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CName=\"半途\"")), 0);
    // The insert had already produced a row, so the object must drop that ID along with the
    // rollback, or it would pass for a stored category.
    EXPECT_LT(c.ID, 1);
    EXPECT_FALSE(c.Loaded);
    EXPECT_EQ(DataChangeCount, 0);
    EXPECT_EQ(conn.TransLevel(), 0);
}

TEST_F(CategoryTest, ALoadOfAMissingRowFails)
{
    TCategory c;
    EXPECT_FALSE(c.Load(99999));
    EXPECT_FALSE(c.Loaded);
    EXPECT_EQ(c.ID, 0);
}

TEST_F(CategoryTest, DeleteNeedsALoadedCategory)
{
    TCategory c;
    // The ID belongs to an existing row, so only the missing Load() can be what makes Delete()
    // refuse.
    c.ID = 113;
    EXPECT_FALSE(c.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBCategory where ID=113")), 1);
    EXPECT_EQ(DataChangeCount, 0);

    refuse(QStringLiteral("DELETE"), QStringLiteral("TBCategory"));
    ASSERT_TRUE(c.Load(113));
    EXPECT_FALSE(c.Delete());
    EXPECT_EQ(DataChangeCount, 0);
    EXPECT_TRUE(dic.calls.isEmpty());
}

// ------------------------------------------------------------------------------------------------
// Types, the dictionary

TEST_F(CategoryTest, AChildTakesItsTopCategorysType)
{
    TCategory child;
    child.CName = QStringLiteral("夜宵");
    child.ID1 = 110; // expense
    // Deliberately at odds with the parent: the save must replace it with 2, in the object and in
    // the row.
    child.CType = 1;
    ASSERT_TRUE(child.Save());
    EXPECT_EQ(child.CType, 2);
    EXPECT_EQ(typeOf(child.ID), 2);

    // A top category turned to expense takes its children along.
    TCategory top;
    ASSERT_TRUE(top.Load(100));
    top.CType = 2;
    ASSERT_TRUE(top.Save());
    for (int id = 100; id <= 104; ++id)
        EXPECT_EQ(typeOf(id), 2) << id;
    EXPECT_EQ(typeOf(105), 1); // another top category is left alone
}

TEST_F(CategoryTest, TheDictionaryEntryFollowsASave)
{
    TCategory child;
    child.CName = QStringLiteral("夜宵");
    child.ID1 = 110;
    ASSERT_TRUE(child.Save());
    ASSERT_EQ(dic.calls.size(), 1);
    // After the ID come the category's own Freq (3 + 1 = 4), the Freq of its top category (100),
    // the parent's ID and the hide flag. A child's name is indented by two blanks.
    EXPECT_EQ(dic.calls[0], QStringLiteral("Add|  夜宵,支  出`$00426CC4|%1|4|100|110|0").arg(child.ID));

    TCategory top;
    top.CName = QStringLiteral("理财收入");
    top.CType = 1;
    top.HideFlag = true;
    ASSERT_TRUE(top.Save());
    // A top category is its own top, so 101 appears twice. It is one above the 100 of 食品酒水,
    // although that is an expense category and this one is income.
    EXPECT_EQ(dic.calls.last(), QStringLiteral("Add|理财收入,收  入`$003E7749|%1|101|101|0|1").arg(top.ID));

    TCategory other; // neither income nor expense: not in the dictionary
    other.CName = QStringLiteral("其它类");
    other.CType = 4;
    ASSERT_TRUE(other.Save());
    EXPECT_EQ(dic.calls.size(), 2);
}

TEST_F(CategoryTest, SmallQuestions)
{
    TCategory c;
    EXPECT_TRUE(c.IsSysCategory(99));
    EXPECT_FALSE(c.IsSysCategory(100));
    EXPECT_TRUE(c.HasSubCategories(110));
    EXPECT_FALSE(c.HasSubCategories(111));
    ASSERT_TRUE(c.Load(110));
    EXPECT_TRUE(c.HasSubCategories());
    EXPECT_FALSE(c.IsSysCategory());

    EXPECT_FALSE(c.IsUsed(111));
    // A single statement row naming the category is enough to make it used. The use of child 111
    // does not count for its parent 110.
    exec(QStringLiteral("insert into TBStatement(TransID, AcctID, CategoryID) values(1, 1, 111)"));
    EXPECT_TRUE(c.IsUsed(111));
    EXPECT_FALSE(c.IsUsed()); // 110 itself
}

// ------------------------------------------------------------------------------------------------
// Use counts

TEST_F(CategoryTest, IncFreqWithParentRaisesBoth)
{
    TCategory c;
    ASSERT_TRUE(c.IncFreq(111, true));
    EXPECT_EQ(freqOf(111), 4);
    EXPECT_EQ(freqOf(110), 101);
    EXPECT_EQ(c.ID, 110); // left with the last category it raised
    EXPECT_EQ(c.Freq, 101);
    // The child is reported before its parent, each with its new count.
    EXPECT_EQ(dic.calls, QStringList({QStringLiteral("Freq|111|4"), QStringLiteral("Freq|110|101")}));

    ASSERT_TRUE(c.IncFreq(111, false));
    EXPECT_EQ(freqOf(111), 5);
    EXPECT_EQ(freqOf(110), 101);

    ASSERT_TRUE(c.IncFreq(110, true)); // a top category has no parent to raise
    EXPECT_EQ(freqOf(110), 102);
}

TEST_F(CategoryTest, IncFreqCountsNothingWhenCategoriesAreOrderedByHand)
{
    sortMode = 1;
    TCategory c;
    // The result is false although nothing went wrong: it tells that no count was raised.
    EXPECT_FALSE(c.IncFreq(111, true));
    EXPECT_EQ(freqOf(111), 3);
    EXPECT_EQ(freqOf(110), 100);
    EXPECT_TRUE(dic.calls.isEmpty());
    EXPECT_FALSE(c.IncFreq(99999, true));
}

TEST_F(CategoryTest, IncFreqRaisesBothOrNeither)
{
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBCategory"), QStringLiteral("OLD.ID = 110"));
    TCategory c;
    EXPECT_FALSE(c.IncFreq(111, true));
    // 111 is raised first and had reached 4 when the update of 110 was refused, so the rollback
    // must bring it back to 3. The dictionary may hear of new counts only once both are stored,
    // hence no calls.
    EXPECT_EQ(freqOf(111), 3);
    EXPECT_EQ(freqOf(110), 100);
    EXPECT_TRUE(dic.calls.isEmpty());
    EXPECT_EQ(conn.TransLevel(), 0);
}

TEST_F(CategoryTest, SetFreqStoresAndTellsTheDictionary)
{
    TCategory c;
    ASSERT_TRUE(c.SetFreq(112, 9));
    EXPECT_EQ(freqOf(112), 9);
    EXPECT_EQ(dic.calls, QStringList{QStringLiteral("Freq|112|9")});
    // A use count does not mark the book as changed, unlike Save() and Delete().
    EXPECT_EQ(DataChangeCount, 0);
}

// ------------------------------------------------------------------------------------------------
// Hiding

TEST_F(CategoryTest, HidingATopCategoryHidesItsChildren)
{
    TCategory c;
    ASSERT_TRUE(c.ToggleHidden(110));
    for (int id = 110; id <= 113; ++id)
        EXPECT_EQ(hiddenOf(id), 1) << id;
    EXPECT_EQ(hiddenOf(114), 0);
    // Four rows change, but the dictionary gets one call, for the category that was toggled.
    EXPECT_EQ(dic.calls, QStringList{QStringLiteral("Toggle|110")});

    // Showing one child shows its parent too, not its siblings.
    ASSERT_TRUE(c.ToggleHidden(112));
    EXPECT_EQ(hiddenOf(112), 0);
    EXPECT_EQ(hiddenOf(110), 0);
    EXPECT_EQ(hiddenOf(111), 1);
    EXPECT_EQ(hiddenOf(113), 1);
    EXPECT_FALSE(c.HideFlag);

    // Hiding a child leaves the parent shown.
    ASSERT_TRUE(c.ToggleHidden(112));
    EXPECT_EQ(hiddenOf(112), 1);
    EXPECT_EQ(hiddenOf(110), 0);
}

TEST_F(CategoryTest, AFailedHideChangesNothingAnywhere)
{
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBCategory"), QStringLiteral("OLD.ID = 113"));
    TCategory c;
    EXPECT_FALSE(c.ToggleHidden(110)); // 110 itself is hidden, then child 113 refuses
    for (int id = 110; id <= 113; ++id)
        EXPECT_EQ(hiddenOf(id), 0) << id;
    // The object's flag must not keep the value that was rolled back in the table.
    EXPECT_FALSE(c.HideFlag);
    EXPECT_TRUE(dic.calls.isEmpty());
    EXPECT_FALSE(c.ToggleHidden(99999));
}

TEST(CategorySortMode, WithoutSettingsOrSourceCategoriesAreOrderedByUse)
{
    SetCategorySortModeSource({});
    EXPECT_EQ(CategorySortMode(), 0);
    SetCategorySortModeSource([] { return 1; });
    EXPECT_EQ(CategorySortMode(), 1);
    // The source stays set until replaced, so it is cleared to keep mode 1 from reaching tests
    // that run later in the same process.
    SetCategorySortModeSource({});
}
