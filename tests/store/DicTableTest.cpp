/*
 * Exercises the in-memory dictionaries (categories, accounts, persons, trade objects) and the
 * drop-down and string lists filled from them. Fixture tests write rows with plain SQL, build or
 * load a dictionary, and compare it as text lines with fixed lines or with a second dictionary
 * freshly built from the same book. Tests without the fixture work on tables and lists filled by
 * hand. The dictionary holder, the settings pointer and the balance cache link are global, so
 * tests that set them must reset them before the next test runs. Rows must be in the book before a
 * dictionary loads, as later SQL is not seen until a reload or rebuild.
 */
#include "DicTable.h"
#include "EntityBook.h"
#include "LsDropDownList.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace dic_table_test {

using entitytest::EntityBook;

namespace {

// Raw entry text is name, comma, kind, backtick, colour. These suffixes are appended to a bare
// name to get the text a category entry stores; the kind is written with two blanks inside, and
// searches for it must keep them.
const QString Exp = QStringLiteral(",支  出`$00426CC4");
const QString Inc = QStringLiteral(",收  入`$003E7749");

// Every entry of a dictionary in its order: "ID|Name|Flag1|Flag2|Code1|Code2|Hidden|Group" and, for
// categories, "|PFreq|Freq|FatherID".
QStringList dump(const TDicTable &Dic, bool WithGroup = true)
{
    // Fields are joined without escaping, so two dumps are equal only if order, texts and
    // attributes all agree.
    QStringList lines;
    for (int i = 0; i < Dic.GetCount(); ++i) {
        const ADicRec &r = Dic.GetItem(i);
        // The name is put in before the later values, so a test name holding a percent sign and a
        // digit would be taken for a place marker by the arg calls that follow.
        QString line = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                           .arg(r.ID)
                           .arg(r.Name)
                           .arg(r.Attr.Flag1)
                           .arg(r.Attr.Flag2)
                           .arg(r.Attr.Code1, r.Attr.Code2)
                           .arg(int(r.Attr.Hidden));
        if (WithGroup)
            line += QStringLiteral("|%1").arg(r.Attr.GroupID);
        // Extra is present on category entries only, so it must be tested before it is read.
        if (r.Extra)
            line += QStringLiteral("|%1|%2|%3").arg(r.Extra->PFreq).arg(r.Extra->Freq).arg(r.Extra->FatherID);
        lines << line;
    }
    return lines;
}

// Lists compared as text, so that a failure shows readable lines.
std::string S(const QStringList &Lines) { return Lines.join(QLatin1Char('\n')).toStdString(); }

// Shows the order of the entries without their content; GetItem takes a position, not an ID.
QList<int> ids(const TDicTable &Dic)
{
    QList<int> list;
    for (int i = 0; i < Dic.GetCount(); ++i)
        list << Dic.GetItem(i).ID;
    return list;
}

// Accept takes a position too and applies the filter state the table has at this moment, so set
// Filter and FilterOn first.
QList<int> accepted(const TDicTable &Dic)
{
    QList<int> list;
    for (int i = 0; i < Dic.GetCount(); ++i)
        if (Dic.Accept(i))
            list << Dic.GetItem(i).ID;
    return list;
}

// Objects(i) holds the item's integer key, written before its text: "1|a2" is key 1 with text a2.
QStringList lines(const TLsStrings &Items)
{
    QStringList list;
    for (int i = 0; i < Items.Count(); ++i)
        list << QStringLiteral("%1|%2").arg(Items.Objects(i)).arg(Items.Strings(i));
    return list;
}

// The dictionaries of the fixture's book, freed with the test.
class DicBook : public EntityBook
{
protected:
    // Runs even when a failed ASSERT has left the test body early. Without it the settings pointer
    // could go on pointing at a test's dead local, and the test that expects DicTables to be null
    // would fail after a fixture test.
    void TearDown() override
    {
        FreeDicTables();
        SetDicBusiSetting(nullptr);
        SetDicBalanceCacheLink({});
        EntityBook::TearDown();
    }

    // Leaves few categories: expense 110 {111, 112, 113} and 147 {148}, income 100 {101, 102}, and
    // the system's 3, 7 and 52; 113 and 147 with 148 hidden.
    void smallCategoryTree()
    {
        // Twelve rows stay. Call this before building a dictionary, since TCategoryDicTable reads
        // the table in its constructor.
        native(QStringLiteral("delete from TBCategory where ID not in (3,7,52,100,101,102,110,111,112,113,147,148)"));
        native(QStringLiteral("update TBCategory set HideFlag=1 where ID in (113,147,148)"));
    }
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Texts

TEST(DicTexts, BareNameAndDisplayForm)
{
    // Character 4 separates a name from its short code, as in a currency's name and "USD".
    const QChar four(4);
    struct Case
    {
        QString text;
        bool noBlanks;
        QString bare;
        QString display;
    } cases[] = {
        {QStringLiteral("  早午晚餐") + Exp, false, QStringLiteral("早午晚餐"), QStringLiteral("  早午晚餐 | 支  出")},
        {QStringLiteral("职业收入") + Inc, true, QStringLiteral("职业收入"), QStringLiteral("职业收入 | 收  入")},
        {QStringLiteral("人民币") + four + QStringLiteral("RMB"), false, QStringLiteral("人民币"),
         QStringLiteral("人民币") + four + QStringLiteral("RMB")},
        {QStringLiteral("港 元") + four + QStringLiteral(" HKD "), true, QStringLiteral("港元HKD"),
         QStringLiteral("港 元") + four + QStringLiteral(" HKD ")},
        {QStringLiteral("招商银行`$00426CC4"), false, QStringLiteral("招商银行"), QStringLiteral("招商银行")},
        {QStringLiteral("a,b,c`x,y"), false, QStringLiteral("a"), QStringLiteral("a | b,c")},
        {QString(), false, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The bare name ends at the first comma, backtick or character 4 and loses its outer
        // blanks. With noBlanks set, character 4 does not end it: that character and all blanks
        // are dropped, so the name and the code after it are joined, as in 港元HKD.
        EXPECT_EQ(DicBareName(c.text, c.noBlanks), c.bare);
        // The display form turns only the first comma into " | " and drops everything from the
        // backtick on: "a,b,c`x,y" becomes "a | b,c". Leading blanks stay, as they indent child
        // categories.
        EXPECT_EQ(DicDisplayText(c.text), c.display);
    }
}

// ------------------------------------------------------------------------------------------------
// The filter

TEST(DicFilter, EveryRuleOfTheTest)
{
    // The four entries differ so that each rule picks its own subset: Code1 is 1, 2, 1, 12 and
    // Code2 is 1, 2, 5 and empty. New entries start with Flag1 1 and Flag2 0; only b and c are
    // changed below.
    TDicTable dic;
    dic.AddTypedItem(QStringLiteral("a"), 1, QStringLiteral("1"), QStringLiteral("1"));
    dic.AddTypedItem(QStringLiteral("b"), 2, QStringLiteral("2"), QStringLiteral("2"));
    dic.AddTypedItem(QStringLiteral("c"), 3, QStringLiteral("1"), QStringLiteral("5"));
    dic.AddTypedItem(QStringLiteral("d"), 4, QStringLiteral("12"), QStringLiteral(""));
    dic.GetItem(1).Attr.Flag1 = 0;
    dic.GetItem(2).Attr.Flag2 = 1;

    // A default filter has both flags at 3, which tests nothing, so a case sets just the field it
    // is about. Code lists are wrapped in commas, which lets 2 match entry b without also matching
    // the 12 of entry d.
    struct Case
    {
        const char *what;
        std::function<void(TIndex &)> set;
        bool on;
        QList<int> expect;
    } cases[] = {
        {"off passes all",
         [](TIndex &f) {
             f.Flag1 = 0;
             f.Code1 = QStringLiteral(",9,");
         },
         false,
         {1, 2, 3, 4}},
        {"3/3, no codes, no kinds", [](TIndex &) {}, true, {1, 2, 3, 4}},
        {"Flag1 1", [](TIndex &f) { f.Flag1 = 1; }, true, {1, 3, 4}},
        {"Flag1 0", [](TIndex &f) { f.Flag1 = 0; }, true, {2}},
        {"Flag2 0", [](TIndex &f) { f.Flag2 = 0; }, true, {1, 2, 4}},
        {"Flag2 7 tests nothing", [](TIndex &f) { f.Flag2 = 7; }, true, {1, 2, 3, 4}},
        {"Code1 list", [](TIndex &f) { f.Code1 = QStringLiteral(",1,12,"); }, true, {1, 3, 4}},
        {"Code1 is whole numbers", [](TIndex &f) { f.Code1 = QStringLiteral(",2,"); }, true, {2}},
        {"Code2 list", [](TIndex &f) { f.Code2 = QStringLiteral(",5,"); }, true, {3}},
        {"Kinds replace Code2",
         [](TIndex &f) {
             // Entry 3 has Code2 5 and would pass this list, yet it is not expected: once Kinds is
             // set, the list is ignored instead of being combined with it.
             f.Code2 = QStringLiteral(",5,");
             f.Kinds = KindSet({1, 2});
         },
         true,
         {1, 2}},
        {"Kind 0 is never listed", [](TIndex &f) { f.Kinds = KindSet({0}); }, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new filter for each case, so that no field set by the previous one is carried over.
        dic.Filter = TIndex();
        c.set(dic.Filter);
        // Copied before Accept runs, to show that testing entries has no effect on the filter the
        // caller set.
        const TIndex before = dic.Filter;
        dic.FilterOn = c.on;
        EXPECT_EQ(accepted(dic), c.expect);
        EXPECT_EQ(dic.Filter, before) << "the test changes no field of the filter";
    }
}

TEST(DicFilter, AccountsHiddenAndCategoryMinusOneNeverPass)
{
    TAcctDicTable accts;
    accts.AddAcct(QStringLiteral("open"), 1, true, false, QStringLiteral("1"), QStringLiteral("2"), false, 0);
    accts.AddAcct(QStringLiteral("hidden"), 2, true, false, QStringLiteral("1"), QStringLiteral("2"), true, 0);
    // Switching the filter off lifts the flag and code rules but not the hidden mark of an
    // account, so only ID 1 is accepted.
    accts.FilterOn = false;
    EXPECT_EQ(accepted(accts), QList<int>{1});

    // In a plain table -1 is an ID like any other and is accepted.
    TDicTable plain;
    plain.AddItem(QStringLiteral("x"), -1, QString());
    EXPECT_EQ(accepted(plain), QList<int>{-1});
}

// ------------------------------------------------------------------------------------------------
// Entries

TEST(DicEntries, AddReplacesRemoveDropsAndIndexChecks)
{
    TDicTable dic;
    dic.AddItem(QStringLiteral("a"), 1, QStringLiteral("7"));
    dic.AddItem(QStringLiteral("b"), 2, QStringLiteral("8"));
    // ID 1 exists already, so its old entry is taken out and the new one appended: 1, 2 becomes 2,
    // 1. Positions held from before such a call are no longer valid.
    dic.AddItem(QStringLiteral("a2"), 1, QStringLiteral("9"));
    EXPECT_EQ(ids(dic), (QList<int>{2, 1})) << "a replaced entry becomes the last";
    EXPECT_EQ(dic.GetItem(1).Attr.Code1, QStringLiteral("9"));
    EXPECT_EQ(dic.GetItem(1).Attr.Flag1, 1);
    EXPECT_EQ(dic.GetItem(1).Attr.Flag2, 0);
    // Look-up here is by ID. An unknown ID gives an empty name or position -1 and does not throw,
    // unlike a bad position given to GetItem.
    EXPECT_EQ(dic.GetItemName(1), QStringLiteral("a2"));
    EXPECT_EQ(dic.GetItemName(5), QString());
    EXPECT_EQ(dic.IndexOfID(5), -1);

    // While Loading is set, RemoveItem returns without effect; the same call works once the flag
    // is cleared.
    dic.Loading = true;
    dic.RemoveItem(2);
    EXPECT_EQ(dic.GetCount(), 2) << "no removal during a bulk load";
    dic.Loading = false;
    dic.RemoveItem(2);
    // Removing an unknown ID is allowed and changes nothing.
    dic.RemoveItem(42);
    EXPECT_EQ(ids(dic), QList<int>{1});

    // One entry is left, so position 0 is the only valid one; 1 is a valid ID here but not a valid
    // position.
    EXPECT_THROW(dic.GetItem(1), ELsError);
    EXPECT_THROW(dic.GetItem(-1), ELsError);
    EXPECT_THROW(dic.DeleteAt(3), ELsError);
}

TEST_F(DicBook, TheBookSwitchStopsEveryEdit)
{
    TDicTable dic;
    TAcctDicTable accts;
    TPersonDicTable persons;
    // With no settings registered edits are allowed, which gives the tables something to lose or
    // keep below.
    dic.AddItem(QStringLiteral("a"), 1, QString());
    persons.AddPerson(QStringLiteral("p"), 1, QStringLiteral("0"));

    TBusiSetting busi;
    busi.UseBalanceCache = false;
    // The tables keep the address, not a copy. With UseBalanceCache false, adding and removing are
    // silently ignored in each of the three tables.
    SetDicBusiSetting(&busi);
    dic.AddItem(QStringLiteral("b"), 2, QString());
    dic.RemoveItem(1);
    accts.AddAcct(QStringLiteral("x"), 1, true, false, QString(), QString(), false, 0);
    persons.AddPerson(QStringLiteral("q"), 2, QStringLiteral("0"));
    EXPECT_EQ(ids(dic), QList<int>{1});
    EXPECT_EQ(accts.GetCount(), 0);
    EXPECT_EQ(ids(persons), QList<int>{1});

    // Changing the registered object is enough: the switch is read when an edit is made, so no
    // second SetDicBusiSetting is needed.
    busi.UseBalanceCache = true;
    dic.AddItem(QStringLiteral("b"), 2, QString());
    EXPECT_EQ(ids(dic), (QList<int>{1, 2}));
    // Must come before the end of the test, as busi is destroyed before the tables declared above
    // it and long before TearDown.
    SetDicBusiSetting(nullptr);
}

TEST(DicEntries, ObjectListsRenameCachedHoldingsGoodsTypesDoNot)
{
    QStringList renamed;
    TDicBalanceCacheLink link;
    // Collects each rename in call order. The lambda refers to the local list, so the link has to
    // be cleared before the test ends.
    link.SetObjectName = [&](int ID, const QString &Name) { renamed << QStringLiteral("%1|%2").arg(ID).arg(Name); };
    SetDicBalanceCacheLink(link);
    {
        // The inner scope destroys the tables while the link is still set, so a notice sent on
        // destruction would show up in the list as well.
        TTransObjectDicTable objects;
        objects.Currencies->AddItem(QStringLiteral("美元") + QChar(4) + QStringLiteral("USD"), 2, QStringLiteral("2"));
        objects.Securities->AddTypedItem(QStringLiteral("甲,乙`$1"), 20, QStringLiteral("1"), QStringLiteral("1"));
        objects.PracTypes->AddItem(QStringLiteral("家电"), 1, QStringLiteral("1"));
        objects.PracObjs->AddItem(QStringLiteral("电视"), 50, QStringLiteral("1"));
    }
    SetDicBalanceCacheLink({});
    // The link gets the display form, not the raw text: "甲,乙`$1" arrives as "甲 | 乙". Nothing
    // arrives for ID 1, the goods type, while the goods object 50 is reported.
    EXPECT_EQ(renamed, (QStringList{QStringLiteral("2|美元") + QChar(4) + QStringLiteral("USD"),
                                    QStringLiteral("20|甲 | 乙"), QStringLiteral("50|电视")}));
}

// ------------------------------------------------------------------------------------------------
// Categories

TEST_F(DicBook, CategoriesLoadExpenseFirstEachParentBeforeItsChildren)
{
    smallCategoryTree();
    TCategoryDicTable dic;
    // No Load call is made; the constructor of the category table has already filled and sorted
    // it.
    EXPECT_TRUE(dic.Loaded);
    EXPECT_TRUE(dic.Sorted);
    EXPECT_EQ(ids(dic), (QList<int>{110, 111, 112, 113, 147, 148, 7, 100, 101, 102, 3, 52}));
    // After the name come flags 1 and 0, Code1 0, an empty Code2, Hidden 0 and group 0, then
    // PFreq, Freq and FatherID. The child 111 carries its parent's count 100 as PFreq next to its
    // own count 3, which lets it sort along with its parent. Its name is indented by two blanks.
    EXPECT_EQ(S(dump(dic).mid(0, 2)),
              S((QStringList{QStringLiteral("110|食品酒水") + Exp + QStringLiteral("|1|0|0||0|0|100|100|0"),
                             QStringLiteral("111|  早午晚餐") + Exp + QStringLiteral("|1|0|0||0|0|100|3|110")})));
    // A category's hide flag is kept in Code1, "1" for hidden and "0" for shown, so filters can
    // choose by it. The Hidden attribute, which accounts use, is not involved.
    EXPECT_EQ(dic.GetItem(dic.IndexOfID(113)).Attr.Code1, QStringLiteral("1"));
    EXPECT_EQ(dic.GetItem(dic.IndexOfID(3)).Name, QStringLiteral("利息") + Inc);
    EXPECT_EQ(dic.GetItemName(111), QStringLiteral("早午晚餐"));
}

TEST_F(DicBook, TheWholeTemplateTreeKeepsChildrenUnderTheirParent)
{
    TCategoryDicTable dic;
    // Investment and other categories are not in it; every child follows its parent or a sibling.
    int lastTop = 0;
    // Set by the first income entry and not cleared again, so an expense entry anywhere after it
    // fails.
    bool income = false;
    for (int i = 0; i < dic.GetCount(); ++i) {
        const ADicRec &r = dic.GetItem(i);
        // Stops the test, because Extra is dereferenced below.
        ASSERT_TRUE(r.Extra);
        if (r.Name.contains(QStringLiteral("收  入"))) {
            income = true;
        } else {
            EXPECT_FALSE(income) << "expense categories come first";
        }
        if (r.Extra->FatherID > 0) {
            // The tree has two levels, so the last entry without a father must be the father of
            // each child that follows it.
            EXPECT_EQ(r.Extra->FatherID, lastTop) << r.Name.toStdString();
        } else {
            lastTop = r.ID;
        }
    }
    // Kinds 1 and 2 are income and expense. Equal numbers show that no such row was lost and none
    // was entered twice.
    EXPECT_EQ(count(QStringLiteral("from TBCategory where CType in (1,2)")), dic.GetCount());
}

TEST_F(DicBook, AddWhileSortedAndUseCountsMoveEntriesTheirWay)
{
    smallCategoryTree();
    TCategoryDicTable dic;
    // A new child with its siblings' highest count + 1 lands right under its parent.
    dic.AddCategory(QStringLiteral("  夜宵") + Exp, 500, 4, 100, 110, QStringLiteral("0"));
    EXPECT_EQ(ids(dic).mid(0, 5), (QList<int>{110, 500, 111, 112, 113}));
    // A child's count moves it among its siblings only.
    dic.SetFreq(113, 10);
    EXPECT_EQ(ids(dic).mid(0, 6), (QList<int>{110, 113, 500, 111, 112, 147}));
    // A top category moves with its children.
    dic.SetFreq(147, 200);
    EXPECT_EQ(ids(dic).mid(0, 7), (QList<int>{147, 148, 110, 113, 500, 111, 112}));
    EXPECT_EQ(dic.GetItem(1).Extra->PFreq, 200);
    // Equal counts: top categories by rising ID, children by falling name.
    dic.SetFreq(110, 200);
    EXPECT_EQ(ids(dic).mid(0, 2), (QList<int>{110, 113}));
    dic.AddCategory(QStringLiteral("  乙") + Exp, 601, 1, 200, 147, QStringLiteral("0"));
    dic.AddCategory(QStringLiteral("  甲") + Exp, 602, 1, 200, 147, QStringLiteral("0"));
    const QList<int> order = ids(dic);
    EXPECT_LT(order.indexOf(601), order.indexOf(602)) << "乙 sorts after 甲 in GBK, so comes first";
    dic.SetFreq(4242, 1); // unknown: nothing
    EXPECT_EQ(ids(dic), order);
    // The sign is the reverse of the usual comparison: 1 means that the first argument belongs
    // earlier in the list, here the parent 110 before its child 113.
    EXPECT_EQ(CompareCategoryEntries(dic.GetItem(0), dic.GetItem(1)), 1);
    EXPECT_EQ(CompareCategoryEntries(dic.GetItem(1), dic.GetItem(0)), -1);
    ADicRec bare;
    // Without Extra there is nothing to sort by, and the entries count as equal.
    EXPECT_EQ(CompareCategoryEntries(bare, dic.GetItem(0)), 0);
}

TEST_F(DicBook, HidingFollowsParentsAndChildren)
{
    smallCategoryTree();
    TCategoryDicTable dic;
    // Searches by ID on each call. An unknown ID would give position -1 and make GetItem throw.
    auto code = [&](int id) { return dic.GetItem(dic.IndexOfID(id)).Attr.Code1; };
    // Children are set to the parent's new state, not flipped one by one: 113 was hidden already
    // and remains "1".
    dic.ToggleHidden(110); // hides all its children
    EXPECT_EQ(code(110), QStringLiteral("1"));
    EXPECT_EQ(code(111), QStringLiteral("1"));
    EXPECT_EQ(code(113), QStringLiteral("1"));
    // A shown child needs a shown parent, so 110 goes back to "0" while 112 keeps the "1" it got
    // from the parent.
    dic.ToggleHidden(111); // shows the child and its parent, not its siblings
    EXPECT_EQ(code(111), QStringLiteral("0"));
    EXPECT_EQ(code(110), QStringLiteral("0"));
    EXPECT_EQ(code(112), QStringLiteral("1"));
    // 112 is still hidden here, so this first call shows it; the second call hides it and must
    // leave 110 shown.
    dic.ToggleHidden(112); // hiding a child leaves its parent
    EXPECT_EQ(code(112), QStringLiteral("0"));
    dic.ToggleHidden(112);
    EXPECT_EQ(code(112), QStringLiteral("1"));
    EXPECT_EQ(code(110), QStringLiteral("0"));
    // An unknown ID is ignored and does not throw.
    dic.ToggleHidden(4242);
}

// The category entity keeps the dictionary equal to a fresh build, step by step.
TEST_F(DicBook, CategoryEditsLeaveWhatAFreshBuildShows)
{
    smallCategoryTree();
    // Builds the global holder with its loaded category table and registers that table as the one
    // the category entity reports to. It has to follow the SQL above, which the entity does not
    // see.
    RebuildDicTables();
    ASSERT_TRUE(DicTables);
    // Here dic is not a local table as in other tests, but the object that DicBook gets from
    // outside itself.
    EXPECT_NE(GetCategoryDicLink(), &dic) << "the dictionaries took over the category link";
    // Filled in by the first two steps and captured by reference in the others, so the steps
    // depend on their order.
    int top = 0;
    int child = 0;
    struct Step
    {
        const char *what;
        std::function<bool()> run;
    } steps[] = {
        {"new top category",
         [&] {
             TCategory c;
             c.CName = QStringLiteral("宠物");
             c.CType = 2;
             c.Freq = 55;
             bool ok = c.Save();
             top = c.ID;
             return ok;
         }},
        {"new child",
         [&] {
             TCategory c;
             c.CName = QStringLiteral("猫粮");
             // The parent is an expense category, kind 2. The entry is correct only if the
             // dictionary gets the kind that was really saved, not the 1 given here.
             c.CType = 1; // takes its top category's kind
             c.ID1 = top;
             bool ok = c.Save();
             child = c.ID;
             return ok;
         }},
        {"rename the child",
         [&] {
             TCategory c;
             // The comma expression first assigns, then yields the result of Save; a failed Load
             // skips both and fails the step.
             return c.Load(child) && (c.CName = QStringLiteral("狗粮"), c.Save());
         }},
        {"count the child with its parent", [&] { return TCategory().IncFreq(child, true); }},
        {"count a top category", [&] { return TCategory().SetFreq(110, 3); }},
        {"a top category's count through save",
         [&] {
             TCategory c;
             // The count 1000 must move the category together with its child, and the child's
             // PFreq has to follow.
             return c.Load(top) && (c.Freq = 1000, c.Save());
         }},
        {"the top category becomes income",
         [&] {
             TCategory c;
             // A change of kind moves the category out of the expense block and alters the kind
             // text in its name and its child's.
             return c.Load(top) && (c.CType = 1, c.Save());
         }},
        {"hide the top category", [&] { return TCategory().ToggleHidden(top); }},
        {"show the child", [&] { return TCategory().ToggleHidden(child); }},
        {"hide an old child", [&] { return TCategory().ToggleHidden(112); }},
        {"move an old child",
         [&] {
             TCategory c;
             // The child leaves 100 for the new category, so its FatherID, PFreq and place all
             // change.
             return c.Load(102) && (c.ID1 = top, c.Save());
         }},
        {"delete the child",
         [&] {
             TCategory c;
             return c.Load(child) && c.Delete();
         }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // Stops at the first failing step, since later ones use the rows and IDs it leaves.
        ASSERT_TRUE(s.run());
        // Built from the book after each step. Comparing the whole dump also checks the order, so
        // an edit that put an entry in the wrong place is found at the step that did it.
        TCategoryDicTable fresh;
        EXPECT_EQ(S(dump(*DicTables->GetCategoryTable())), S(dump(fresh)));
    }
    FreeDicTables();
    // Freeing also unregisters the table; otherwise the category entity would go on reporting to a
    // destroyed object.
    EXPECT_EQ(GetCategoryDicLink(), nullptr);
}

// ------------------------------------------------------------------------------------------------
// Accounts

TEST_F(DicBook, AccountsLoadInKindCurrencyNameOrderWithTheirState)
{
    // The IDs do not follow the expected order, so a table that merely kept row order would fail.
    // Account 4 alone has cacct 1 and Finished -1.
    native(QStringLiteral(
        "insert into TBStdAcct(ID, Name, AcctType, cacct, CurrType, HideFlag, Finished, WriteOff) values "
        "(1, 'B活期', 2, 0, 1, 0, 0, 0), (2, 'A现金', 1, 0, 1, 0, 0, 0), (3, 'C注销', 2, 0, 1, 0, 0, 1),"
        "(4, 'D信用卡', 3, 1, 2, 0, -1, 0), (5, 'A隐藏', 2, 0, 1, 1, 0, 0)"));
    native(QStringLiteral("insert into TBAcctRelation(AcctID, GroupID) values (1, 7)"));
    TAcctDicTable dic;
    dic.Load();
    EXPECT_TRUE(dic.Loaded);
    // Code1 is the currency and Code2 the account kind: account 4 with currency 2 and kind 3 gives
    // "2|3". Hidden is 1 for HideFlag (5) as well as for WriteOff (3). The group is 0 where no
    // relation row exists.
    EXPECT_EQ(S(dump(dic)), S((QStringList{
                                QStringLiteral("2|A现金|1|0|1|1|0|0"),
                                QStringLiteral("5|A隐藏|1|0|1|2|1|0"),
                                QStringLiteral("1|B活期|1|0|1|2|0|7"),
                                QStringLiteral("3|C注销|1|0|1|2|1|0"),
                                QStringLiteral("4|D信用卡|0|1|2|3|0|0"),
                            })));
    // Even unfiltered, 5 and 3 are left out. Account 4 is still offered, so Finished alone does
    // not keep an account back.
    dic.FilterOn = false;
    EXPECT_EQ(accepted(dic), (QList<int>{2, 1, 4})) << "written-off and hidden accounts are never offered";
}

TEST_F(DicBook, AnAccountInTwoGroupsTakesItsLastRow)
{
    native(QStringLiteral("insert into TBStdAcct(ID, Name, AcctType, CurrType) values (1, 'A', 1, 1), (2, 'B', 1, 1)"));
    // Two relation rows for one account can make a joined query return it twice; the count of 2
    // below shows that it still becomes a single entry.
    native(QStringLiteral("insert into TBAcctRelation(AcctID, GroupID) values (1, 3), (1, 4)"));
    TAcctDicTable dic;
    dic.Load();
    ASSERT_EQ(dic.GetCount(), 2);
    const ADicRec &one = dic.GetItem(dic.IndexOfID(1));
    // Either group is accepted, because the test does not rely on the order in which the two rows
    // are read.
    EXPECT_TRUE(one.Attr.GroupID == 3 || one.Attr.GroupID == 4);
}

// ------------------------------------------------------------------------------------------------
// Persons

TEST_F(DicBook, PersonsCarryTheColourOfTheirKind)
{
    // A new book already holds persons, which would otherwise appear in the exact comparison
    // below.
    native(QStringLiteral("delete from TBPerson"));
    native(QStringLiteral(
        "insert into TBPerson(ID, Name, Type) values (1, 'C银行', 2), (2, 'B同事', 1), (3, 'A爸爸', 0)"));
    TPersonDicTable dic;
    dic.Load();
    // The kind is in Code2, and Code1 stays empty. Kind 0 gets no colour; kinds 1 and 2 get the
    // same colours as income and expense categories. The group is left out of this dump.
    EXPECT_EQ(S(dump(dic, false)),
              S((QStringList{QStringLiteral("3|A爸爸|1|0||0|0"), QStringLiteral("2|B同事`$003E7749|1|0||1|0"),
                             QStringLiteral("1|C银行`$00426CC4|1|0||2|0")})));
}

// What the person entity will do: reload after a save, drop the entry after a delete.
TEST_F(DicBook, PersonEditsLeaveWhatAFreshBuildShows)
{
    native(QStringLiteral("delete from TBPerson"));
    native(QStringLiteral("insert into TBPerson(ID, Name, Type) values (1, 'M妈妈', 0), (2, 'K银行', 2)"));
    RebuildDicTables();
    // Loads the table before the edits. If it were first loaded in the comparison below, it would
    // itself be a fresh build and the helpers would not be tested.
    DicTables->GetPersonTable();
    struct Step
    {
        const char *what;
        QString sql;
        // 0 means that the step adds or changes a row and needs a reload; otherwise it is the ID
        // of the deleted person.
        int removed;
    } steps[] = {
        {"a new contact", QStringLiteral("insert into TBPerson(ID, Name, Type) values (3, 'A同事', 1)"), 0},
        {"renamed", QStringLiteral("update TBPerson set Name='Z妈妈' where ID=1"), 0},
        {"another kind", QStringLiteral("update TBPerson set Type=2 where ID=3"), 0},
        {"deleted", QStringLiteral("delete from TBPerson where ID=2"), 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        native(s.sql);
        // A reload does not drop entries whose row is gone, so a deletion has to name the ID.
        if (s.removed)
            RemovePersonFromDictionary(s.removed);
        else
            ReloadPersonDictionary();
        TPersonDicTable fresh;
        fresh.Load();
        EXPECT_EQ(S(dump(*DicTables->GetPersonTable())), S(dump(fresh)));
    }
}

TEST_F(DicBook, ReloadKeepsEntriesThatLostTheirRowAtTheFront)
{
    native(QStringLiteral("delete from TBPerson"));
    native(QStringLiteral("insert into TBPerson(ID, Name, Type) values (1, 'A', 0), (2, 'B', 0)"));
    TPersonDicTable dic;
    dic.Load();
    native(QStringLiteral("delete from TBPerson where ID=2"));
    native(QStringLiteral("update TBPerson set Name='C' where ID=1"));
    // Each row read replaces its entry, which puts it at the end. Starting from 1, 2 with only row
    // 1 left, entry 1 is appended again and the stale entry 2 stays in front.
    dic.Reload();
    EXPECT_EQ(ids(dic), (QList<int>{2, 1}));
    EXPECT_EQ(dic.GetItemName(1), QStringLiteral("C"));
}

TEST(DicOutsideABook, PersonHelpersDoNothingWithoutDictionaries)
{
    // Holds only if earlier tests in the same process have freed the dictionaries. The helpers
    // must then return without creating or touching any.
    ASSERT_EQ(DicTables, nullptr);
    ReloadPersonDictionary();
    RemovePersonFromDictionary(1);
}

// ------------------------------------------------------------------------------------------------
// Objects

TEST_F(DicBook, ObjectListsLoadWithCurrencyAndClass)
{
    // Type 3 rows are securities, 4 funds, 5 bonds and 2 goods. Object 31 has type 3 but its
    // detail row is in the fund table, so it must appear in neither list.
    native(QStringLiteral(
        "insert into TBStdTransObject(TransObjID, ObjectTypeID, ObjName) values "
        "(20, 3, 'S1'), (21, 3, 'S7'), (22, 3, 'S8'), (23, 3, 'S9'), (24, 3, 'S10'), (25, 3, 'S11'), (26, 3, 'S0'),"
        "(27, 3, 'S4'), (30, 4, 'F1'), (31, 3, 'F-wrong-type'), (40, 5, 'B1'), (50, 2, 'P1')"));
    native(QStringLiteral("insert into TBSecurities(TransObjID, SecuType, CurrType) values "
                          "(20, 1, 0), (21, 7, 0), (22, 8, 0), (23, 9, 0), (24, 10, 0), (25, 11, 4), (26, 0, 0), "
                          "(27, 4, 9)"));
    native(QStringLiteral("insert into TBOpenFund(TransObjID, CurrType) values (30, 2), (31, 1)"));
    native(QStringLiteral("insert into TBDebtObject(TransObjID, CurrType) values (40, 1)"));
    native(QStringLiteral("insert into TBPracObj(TransObjID, Type) values (50, 3)"));
    TTransObjectDicTable objects;
    objects.Load();
    EXPECT_TRUE(objects.Loaded);
    // Collected and sorted as text, as the order of the securities is not checked here. "S10:"
    // comes before "S1:" because the digit 0 sorts below the colon.
    QStringList secu;
    for (int i = 0; i < objects.Securities->GetCount(); ++i) {
        const ADicRec &r = objects.Securities->GetItem(i);
        secu << QStringLiteral("%1:%2/%3").arg(r.Name, r.Attr.Code1, r.Attr.Code2);
    }
    secu.sort();
    // Each line is name, currency and class. The currency can follow from the type instead of the
    // row: type 7 gives 3 although the row says 0, and type 4 gives 1 although it says 9. Type 11
    // takes the row's 4. Several types can share a class: 1 and 4 both give class 1.
    EXPECT_EQ(S(secu), S((QStringList{QStringLiteral("S0:1/0"), QStringLiteral("S10:2/5"), QStringLiteral("S11:4/6"),
                                      QStringLiteral("S1:1/1"), QStringLiteral("S4:1/1"), QStringLiteral("S7:3/3"),
                                      QStringLiteral("S8:2/2"), QStringLiteral("S9:3/4")})));
    // For funds and bonds Code1 is the currency; for goods it is the goods type.
    EXPECT_EQ(S(dump(*objects.Funds)), S(QStringList{QStringLiteral("30|F1|1|0|2||0|0")}));
    EXPECT_EQ(S(dump(*objects.Bonds)), S(QStringList{QStringLiteral("40|B1|1|0|1||0|0")}));
    EXPECT_EQ(S(dump(*objects.PracObjs)), S(QStringList{QStringLiteral("50|P1|1|0|3||0|0")}));
    EXPECT_EQ(ids(*objects.Currencies), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(objects.Currencies->GetItem(0).Attr.Code1, QStringLiteral("1"));
    // The second argument is the one that removes blanks: false stops at character 4, true joins
    // name and code.
    EXPECT_EQ(objects.Currencies->GetItemName(2, false), QStringLiteral("美元"));
    EXPECT_EQ(objects.Currencies->GetItemName(2, true), QStringLiteral("美元USD"));
    // An entry with ID 0 for all goods is put before the real types 1 to 6.
    EXPECT_EQ(dump(*objects.PracTypes).first().toStdString(), "0|<所有物品>|1|0|0||0|0");
    EXPECT_EQ(ids(*objects.PracTypes), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(DicBook, NoGoodsTypeNoAllGoodsEntry)
{
    native(QStringLiteral("delete from TBPracType"));
    TTransObjectDicTable objects;
    // The entry for all goods is added only if there is at least one type, so the list stays
    // completely empty.
    objects.Load();
    EXPECT_EQ(objects.PracTypes->GetCount(), 0);
}

// ------------------------------------------------------------------------------------------------
// The holder and the fills

TEST_F(DicBook, OnlyCategoriesLoadAtOnceTheRestOnFirstUse)
{
    RebuildDicTables();
    // These checks read the members directly, because the getters load a table on first use and
    // would change what is being tested.
    EXPECT_TRUE(DicTables->CategoryTable->Loaded);
    EXPECT_FALSE(DicTables->AcctTable->Loaded);
    EXPECT_FALSE(DicTables->PersonTable->Loaded);
    EXPECT_FALSE(DicTables->TransObjectTable->Loaded);
    EXPECT_EQ(DicTables->GetPersonTable()->GetCount(), 6);
    EXPECT_TRUE(DicTables->PersonTable->Loaded);
    EXPECT_EQ(DicTables->GetTransObjectTable()->Currencies->GetCount(), 9);
    // Replaces the whole holder, so the person table filled above has to be fetched, and loaded,
    // again.
    RebuildDicTables();
    ASSERT_NE(DicTables, nullptr);
    EXPECT_FALSE(DicTables->PersonTable->Loaded) << "new dictionaries";
}

TEST_F(DicBook, AFailingQueryLeavesAnEmptyDictionaryMarkedLoaded)
{
    native(QStringLiteral("drop table TBPerson"));
    TPersonDicTable dic;
    // The failed query does not throw; it leaves a log record. Loaded therefore means that loading
    // was tried, not that entries exist.
    dic.Load();
    EXPECT_TRUE(dic.Loaded);
    EXPECT_EQ(dic.GetCount(), 0);
    EXPECT_GE(logRecords(), 1);
}

TEST_F(DicBook, DropDownsRememberTheirFilterAndListsTakeTheDisplayForm)
{
    smallCategoryTree();
    TCategoryDicTable dic;
    dic.Filter.Code1 = QStringLiteral(",0,");
    dic.FilterOn = true;

    TLsDropDownList drop;
    drop.SetText(QStringLiteral("typed"));
    drop.AddItem(QStringLiteral("old"), 999);
    // Old items and typed text are both dropped. Items come in dictionary order, here those with
    // Code1 "0".
    FillDropDownFromDic(&dic, &drop);
    EXPECT_EQ(drop.GetText(), QString());
    EXPECT_EQ(drop.Items()->Keys(), (QList<int>{110, 111, 112, 100, 101, 102, 52}));
    EXPECT_EQ(drop.Items()->Strings(1), QStringLiteral("  早午晚餐") + Exp) << "raw text";

    // A remembered filter wins over the dictionary's current one.
    drop.DicFilter = std::make_unique<TIndex>();
    drop.DicFilter->Code1 = QStringLiteral(",1,");
    drop.Tag = 1;
    FillDropDownFromDic(&dic, &drop);
    // Child 113 is listed without its parent 110, since the filter judges each entry by itself. 7
    // and 3 appear because they are hidden too, though the set-up did not hide them.
    EXPECT_EQ(drop.Items()->Keys(), (QList<int>{113, 147, 148, 7, 3}));
    // This is a lasting side effect on a dictionary that others may share, so whoever fills next
    // has to set its own filter, as is done for the tree below.
    EXPECT_EQ(dic.Filter.Code1, QStringLiteral(",1,")) << "the dictionary takes the remembered filter";
    // With a remembered filter present, Tag 0 turns filtering off altogether, and all twelve
    // categories are listed.
    drop.Tag = 0;
    FillDropDownFromDic(&dic, &drop);
    EXPECT_EQ(drop.Items()->Count(), 12) << "Tag 0: the remembered filter is off";

    TLsTreeCloumDropDownList tree;
    dic.Filter.Code1 = QStringLiteral(",0,");
    dic.FilterOn = true;
    FillTreeDropDownFromDic(&dic, &tree);
    EXPECT_EQ(tree.Items()->Count(), 7);

    TLsStrings strings;
    strings.Add(QStringLiteral("gone"), 1);
    // The earlier item "gone" is removed. Unlike the drop-down, which keeps raw text, a plain list
    // gets the display form with its indent.
    FillStringsFromDic(&dic, &strings);
    EXPECT_EQ(S(lines(strings).mid(0, 2)),
              S((QStringList{QStringLiteral("110|食品酒水 | 支  出"), QStringLiteral("111|  早午晚餐 | 支  出")})));
}

TEST_F(DicBook, MemoTemplatesAreAppended)
{
    native(QStringLiteral("insert into TBMemoTemp(ID, Name) values (1, '午饭'), (2, '打车')"));
    TLsStrings strings;
    strings.Add(QStringLiteral("keep"), 0);
    // Unlike the other fills, this one keeps the items already in the list; with no templates
    // left, the second call adds nothing.
    FillMemoTemplates(&strings);
    EXPECT_EQ(S(lines(strings)),
              S((QStringList{QStringLiteral("0|keep"), QStringLiteral("1|午饭"), QStringLiteral("2|打车")})));
    native(QStringLiteral("delete from TBMemoTemp"));
    FillMemoTemplates(&strings);
    EXPECT_EQ(strings.Count(), 3);
}

// ------------------------------------------------------------------------------------------------
// The lists themselves

// A long list answers a key's look-up with its first item after every kind of change, as a walk of
// the keys would (a list of thousands of securities is filled item by item, each key looked up).
TEST(LsStrings, AKeysFirstItemFollowsEveryChangeOfALongList)
{
    TLsStrings list;
    // A plain copy of the keys that undergoes the same changes as the list and serves as the
    // expected result.
    std::vector<int> keys;
    const auto expectFirsts = [&](const char *Step) {
        // The range goes past both ends of the keys in use, so absent and negative keys are
        // checked to give -1.
        for (int key = -2; key <= 120; ++key) {
            const auto at = std::find(keys.begin(), keys.end(), key);
            EXPECT_EQ(list.IndexOfObject(key), at == keys.end() ? -1 : int(at - keys.begin())) << Step << " key " << key;
        }
    };
    const auto add = [&](int Key) {
        list.Add(QString::number(Key), Key);
        keys.push_back(Key);
    };
    for (int key = 0; key < 100; ++key)
        add(key % 70); // keys 0..29 twice
    expectFirsts("filled");
    // Key 7 is already at position 7, so the new item at 100 must not become its answer. Key 110
    // is new and must be found at 101.
    add(7);
    add(110);
    expectFirsts("appended after a look-up");
    // Position 0 becomes the first item of key 50, and every other item moves down by one.
    list.Insert(0, QStringLiteral("front"), 50);
    keys.insert(keys.begin(), 50);
    expectFirsts("inserted at the front");
    // Removes the first item of key 0, whose answer must jump to its second item, at 69 after both
    // deletions. Deleting the front item then sends key 50 back to its older item, at 49.
    list.Delete(1);
    keys.erase(keys.begin() + 1);
    list.Delete(0);
    keys.erase(keys.begin());
    expectFirsts("deleted");
    // Only the text changes, so no key may get another position.
    list.SetString(3, QStringLiteral("renamed"));
    expectFirsts("renamed");
    list.Clear();
    keys.clear();
    expectFirsts("cleared");
    // Refills in falling order, so key k belongs at 100 - k; positions remembered from before
    // Clear would give wrong answers.
    for (int key = 100; key > 0; --key)
        add(key);
    expectFirsts("filled again");
}

TEST(LsDropDownList, AddItemReplacesByKeyAndClearKeepsTheFilter)
{
    TLsDropDownList drop;
    int changes = 0;
    drop.Items()->OnChange = [&] { ++changes; };
    drop.AddItem(QStringLiteral("a"), 1);
    drop.AddItem(QStringLiteral("b"), 2);
    // The item is replaced in its place, whereas a dictionary would move it to the end. The
    // replacement sends one notice, which makes three in all.
    drop.AddItem(QStringLiteral("a2"), 1);
    EXPECT_EQ(S(lines(*drop.Items())), S((QStringList{QStringLiteral("1|a2"), QStringLiteral("2|b")})));
    EXPECT_EQ(changes, 3);
    drop.DicFilter = std::make_unique<TIndex>();
    drop.Tag = 1;
    drop.SetText(QStringLiteral("x"));
    // Empties items and text, but the remembered filter and its switch survive, so that a later
    // refill can use them.
    drop.Clear();
    EXPECT_EQ(drop.Items()->Count(), 0);
    EXPECT_EQ(drop.GetText(), QString());
    EXPECT_TRUE(drop.DicFilter);
    EXPECT_EQ(drop.Tag, 1);

    drop.Items()->BeginUpdate();
    drop.AddItem(QStringLiteral("c"), 3);
    drop.AddItem(QStringLiteral("d"), 4);
    // Reset just before EndUpdate, so only the notice sent by closing the batch is counted.
    changes = 0;
    drop.Items()->EndUpdate();
    EXPECT_EQ(changes, 1) << "one notice for a batch";
    // Two items are in the list, so position 5 is out of range and throws.
    EXPECT_THROW(drop.Items()->Strings(5), ELsError);

    TLsTreeCloumDropDownList tree;
    tree.AddItem(QStringLiteral("a"), 1);
    // The tree variant also replaces by key, so one item with the newer text is left.
    tree.AddItem(QStringLiteral("b"), 1);
    EXPECT_EQ(S(lines(*tree.Items())), S(QStringList{QStringLiteral("1|b")}));
    tree.ClearItems();
    EXPECT_EQ(tree.Items()->Count(), 0);
}

TEST(LsDropDownList, WhatTheEditAndTheColumnsShow)
{
    const QChar four(4);
    struct Case
    {
        QString text;
        QString edit, left, right;
        bool hasColour;
        TColor colour;
    } cases[] = {
        {QStringLiteral("  早午晚餐") + Exp, QStringLiteral("  早午晚餐 | 支  出"), QStringLiteral("  早午晚餐"),
         QStringLiteral("支  出"), true, 0x00426CC4},
        {QStringLiteral("同事`$003E7749"), QStringLiteral("同事"), QStringLiteral("同事"), QString(), true, 0x003E7749},
        {QStringLiteral("美元") + four + QStringLiteral("USD"), QStringLiteral("美元") + four + QStringLiteral("USD"),
         QStringLiteral("美元"), QStringLiteral("USD"), false, 0},
        {QStringLiteral("a,b") + four + QStringLiteral("c`255"), QStringLiteral("a | b") + four + QStringLiteral("c"),
         QStringLiteral("a"), QStringLiteral("b") + four + QStringLiteral("c"), true, 255},
        {QStringLiteral("x`nonsense"), QStringLiteral("x"), QStringLiteral("x"), QString(), false, 0},
        {QStringLiteral("招商|6225`$00426CC4"), QStringLiteral("招商|6225"), QStringLiteral("招商"),
         QStringLiteral("6225"), true, 0x00426CC4},
        {QStringLiteral("a|b") + four + QStringLiteral("c"), QStringLiteral("a|b") + four + QStringLiteral("c"),
         QStringLiteral("a|b"), QStringLiteral("c"), false, 0},
        {QStringLiteral("  家人 \t"), QStringLiteral("  家人 \t"), QStringLiteral("家人"), QString(), false, 0},
        {QStringLiteral(" 甲 , 乙 "), QStringLiteral(" 甲  |  乙 "), QStringLiteral(" 甲 "), QStringLiteral(" 乙 "), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Only a comma is rewritten as " | "; character 4 and a bar already in the text are left
        // as they are.
        EXPECT_EQ(TLsDropDownList::EditText(c.text), c.edit);
        QString left, right;
        // Separators are tried in the order comma, character 4, bar: "a,b" with a character 4
        // after it splits at the comma, and "a|b" followed by character 4 splits there and keeps
        // its bar. Text without a separator is trimmed on the left side, while parts split at a
        // comma keep their blanks, and so the indent of a child category.
        TLsDropDownList::ListColumns(c.text, left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        TColor colour = 0;
        // The part after the backtick is read as a number, hexadecimal after a dollar sign and
        // decimal otherwise ("255"). Text that is no number gives false, as does a missing colour.
        EXPECT_EQ(TLsDropDownList::ItemColor(c.text, colour), c.hasColour);
        // The colour is compared only when one was found, so nothing is required of the output
        // value otherwise.
        if (c.hasColour) {
            EXPECT_EQ(colour, c.colour);
        }
    }
}
} // namespace dic_table_test
