// Budgets and their lines on a copy of the template book; the default budget of an open.
#include "Budget.h"

#include "BookFixture.h"
#include "ModelBook.h"

#include <gtest/gtest.h>

namespace budget_test {

namespace {

using modeltest::ModelBook;

// The tests share three helpers: storeBudget supplies a parent row for budget lines, and the two
// counters look at the tables directly, so a test can show that a refused or undone write left no
// row behind.
class BudgetTest : public ModelBook
{
protected:
    // A stored budget in currency 1.
    int storeBudget(const QString &name)
    {
        // Clear has to come before the assignments, because it writes its own defaults into the
        // fields.
        TBudget b;
        b.Clear();
        b.Name = name;
        b.CurrTypeID = 1;
        // EXPECT and not ASSERT, since a fatal gtest assertion can only stand in a function that
        // returns void. After a failed save the caller gets whatever ID the object holds.
        EXPECT_TRUE(b.Save());
        return b.ID;
    }
    int budgets() { return count(QStringLiteral("from TBBudget")); }
    int lines() { return count(QStringLiteral("from TBBudgetItem")); }
};

TEST_F(BudgetTest, SaveInsertsThenUpdatesAndLoadReadsBack)
{
    TBudget b;
    b.Clear();
    b.Name = QStringLiteral("  家庭预算  ");
    b.Description = QStringLiteral("全年");
    b.CurrTypeID = 2;
    b.SetBudgetWay(3);
    b.BeginDate = jetdate::encodeDate(2024, 1, 1) + 0.75; // the time is not stored
    b.EndDate = jetdate::encodeDate(2024, 12, 31);
    ASSERT_TRUE(b.Save());
    EXPECT_GT(b.ID, 0);
    // Save puts the trimmed name back into the object as well, so the object and its row agree
    // without a reload.
    EXPECT_EQ(b.Name, QStringLiteral("家庭预算"));
    EXPECT_EQ(DataChangeCount, 1);

    TBudget r;
    ASSERT_TRUE(r.Load(b.ID));
    EXPECT_TRUE(r.Loaded);
    EXPECT_EQ(r.ID, b.ID);
    EXPECT_EQ(r.Name, QStringLiteral("家庭预算"));
    EXPECT_EQ(r.Description, QStringLiteral("全年"));
    EXPECT_EQ(r.CurrTypeID, 2);
    EXPECT_EQ(r.GetBudgetWay(), 3);
    // 0.75 of a day is 18:00. Equality with the whole date shows that the fraction is cut off and
    // not rounded up to 2 January.
    EXPECT_EQ(r.BeginDate, jetdate::encodeDate(2024, 1, 1));
    EXPECT_EQ(r.EndDate, jetdate::encodeDate(2024, 12, 31));

    // r got its ID from Load, so this Save must change the existing row. A second insert would
    // make the count 2.
    r.Name = QStringLiteral("改名");
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(r.ID, b.ID);
    EXPECT_EQ(budgets(), 1);
    EXPECT_EQ(value(SqlFormat("select Name from TBBudget where ID=%d", b.ID), QStringLiteral("Name")), QStringLiteral("改名"));
}

// Names and descriptions are the user's text: quotes and SQL in them are stored as typed.
TEST_F(BudgetTest, QuotesInNameAndDescriptionAreStoredAsTyped)
{
    const QString name = QStringLiteral("他说\"好\"");
    // With plain quoting this text would end the string literal early and supply the remaining
    // values itself. It is 39 characters long, so left(40) keeps it whole and the 50-byte limit
    // does not touch it.
    const QString description = QStringLiteral("x\",\"y\",1,#2000-01-01#,#2000-01-01#,1)--");
    TBudget b;
    b.Clear();
    b.Name = name;
    b.Description = description.left(40);
    b.CurrTypeID = 1;
    ASSERT_TRUE(b.Save());
    ASSERT_TRUE(b.Save()); // the update path too
    TBudget r;
    ASSERT_TRUE(r.Load(b.ID));
    EXPECT_EQ(r.Name, name);
    EXPECT_EQ(r.Description, description.left(40));
    EXPECT_EQ(budgets(), 1);
}

TEST_F(BudgetTest, NameAndDescriptionAreCutToFiftyBytesWithoutSplittingACharacter)
{
    // At two bytes a character, the limit of 50 bytes leaves 25 of the 30 characters.
    const QString thirty = QString(30, QChar(0x4E2D)); // 60 GBK bytes
    TBudget b;
    b.Clear();
    b.Name = thirty;
    b.Description = QStringLiteral("a") + thirty; // 61 bytes: the 50th byte is half a character
    b.CurrTypeID = 1;
    ASSERT_TRUE(b.Save());
    TBudget r;
    ASSERT_TRUE(r.Load(b.ID));
    EXPECT_EQ(r.Name, QString(25, QChar(0x4E2D)));
    // The letter takes 1 byte and 24 characters take 48, which makes 49. The next character would
    // need bytes 50 and 51, so it is dropped whole and the stored text stays one byte under the
    // limit.
    EXPECT_EQ(r.Description, QStringLiteral("a") + QString(24, QChar(0x4E2D)));
}

TEST_F(BudgetTest, BudgetWithoutCurrencyIsNeverStored)
{
    for (int currency : {0, -1}) {
        TBudget b;
        b.Clear();
        b.Name = QStringLiteral("无币种");
        b.CurrTypeID = currency;
        EXPECT_FALSE(b.Save());
        EXPECT_EQ(b.ID, 0);
    }
    EXPECT_EQ(budgets(), 0);
    EXPECT_EQ(DataChangeCount, 0);
}

TEST_F(BudgetTest, FailedInsertReportsFailureAndKeepsNoID)
{
    // The currency is valid here, so Save gets past the check of the test above and fails at the
    // insert itself.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBBudget"));
    TBudget b;
    b.Clear();
    b.CurrTypeID = 1;
    EXPECT_FALSE(b.Save());
    // An ID left over from a failed insert would make the next Save try to update a row that does
    // not exist.
    EXPECT_EQ(b.ID, 0);
    EXPECT_FALSE(b.Loaded);
    EXPECT_EQ(DataChangeCount, 0);
}

TEST_F(BudgetTest, ClearLoadOfMissingRowAndBudgetWayBits)
{
    // A new object and a cleared one differ: construction leaves the budget way and the begin date
    // at 0, while Clear sets way 1 and a period of one year from today.
    TBudget fresh;
    EXPECT_EQ(fresh.GetBudgetWay(), 0);
    EXPECT_EQ(fresh.BeginDate, 0);
    EXPECT_EQ(fresh.NameLimit, 50);
    EXPECT_EQ(fresh.DescriptionLimit, 50);

    fresh.Clear();
    EXPECT_EQ(fresh.GetBudgetWay(), 1);
    EXPECT_EQ(fresh.BeginDate, jetdate::today());
    // addYears falls back to the last valid day of the month, so a budget cleared on 29 February
    // 2024 is expected to end on 28 February 2025.
    EXPECT_EQ(jetdate::toDate(fresh.EndDate), jetdate::toDate(jetdate::today()).addYears(1));

    // The sum is 140, and 12 comes back: the bit worth 128 is dropped, while those worth 8 and 4
    // are kept.
    fresh.SetBudgetWay(128 + 12);
    EXPECT_EQ(fresh.GetBudgetWay(), 12);

    fresh.Name = QStringLiteral("x");
    // Load returns true even when no row has the ID. A caller recognises the missing row by the ID
    // of 0, as the fields are reset and the old name is gone.
    EXPECT_TRUE(fresh.Load(999));
    EXPECT_EQ(fresh.ID, 0);
    EXPECT_TRUE(fresh.Name.isEmpty());
    EXPECT_EQ(fresh.CurrTypeID, 0);
}

TEST_F(BudgetTest, OneLinePerBudgetAndCategoryWithAmountsInWholeFen)
{
    const int budget = storeBudget(QStringLiteral("预算"));
    TBudgetItem first;
    first.Clear();
    first.BudgetID = budget;
    first.categoryID = 101;
    first.Sum(1) = Currency::fromRaw(1001260); // 100.1260
    first.Sum(12) = Currency::fromRaw(-500050); // -50.0050
    ASSERT_TRUE(first.Save());

    // This object has no ID of its own. Save has to find the line that already exists for budget
    // and category, and take over its ID instead of inserting a second one.
    TBudgetItem second;
    second.Clear();
    second.BudgetID = budget;
    second.categoryID = 101;
    second.Sum(2) = Currency::fromUnits(7);
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(second.ID, first.ID);
    EXPECT_EQ(lines(), 1);

    // first still carries its ID and its amounts for months 1 and 12. Month 2 must end at 8,
    // neither the 7 that second stored nor a sum of 15.
    first.Sum(2) = Currency::fromUnits(8);
    ASSERT_TRUE(first.Save());
    TBudgetItem r;
    ASSERT_TRUE(r.Load(first.ID));
    EXPECT_EQ(r.BudgetID, budget);
    EXPECT_EQ(r.categoryID, 101);
    // The test sets neither field, and Clear leaves Ctype at 2, so the name and the 1 belong to
    // category 101.
    EXPECT_EQ(r.CName, QStringLiteral("工资收入"));
    EXPECT_EQ(r.Ctype, 1);
    // Raw amounts count ten-thousandths, so 1001260 is 100.1260 and rounds to 100.13.
    EXPECT_EQ(r.Sum(1), Currency::fromRaw(1001300));
    EXPECT_EQ(r.Sum(2), Currency::fromUnits(8));
    // A half fen rounds away from zero: -50.0050 becomes -50.01, not -50.00.
    EXPECT_EQ(r.Sum(12), Currency::fromRaw(-500100));
    for (int month = 3; month <= 11; ++month)
        EXPECT_TRUE(r.Sum(month).isZero()) << month;
}

TEST_F(BudgetTest, ItemWithoutCategoryAndLoadOfMissingItem)
{
    TBudgetItem item;
    item.Clear();
    EXPECT_EQ(item.Ctype, 2);
    item.BudgetID = storeBudget(QStringLiteral("预算"));
    // The budget exists, so the missing category alone makes Save fail.
    EXPECT_FALSE(item.Save());
    EXPECT_EQ(lines(), 0);
    // Unlike TBudget::Load, which returns true for a missing row, the item's Load reports it as a
    // failure.
    EXPECT_FALSE(item.Load(12345));
    EXPECT_FALSE(item.Loaded);
}

TEST_F(BudgetTest, DeletesBudgetWithItsLinesAllOrNothing)
{
    const int budget = storeBudget(QStringLiteral("预算"));
    const int other = storeBudget(QStringLiteral("其他"));
    QList<int> ids;
    for (int category : {101, 102}) {
        TBudgetItem item;
        item.Clear();
        item.BudgetID = budget;
        item.categoryID = category;
        ASSERT_TRUE(item.Save());
        ids << item.ID;
    }
    // The other budget uses category 101 too, so a delete that does not filter by budget would
    // also take this line.
    TBudgetItem kept;
    kept.Clear();
    kept.BudgetID = other;
    kept.categoryID = 101;
    ASSERT_TRUE(kept.Save());

    TBudget b;
    ASSERT_TRUE(b.Load(budget));
    TIDList got;
    b.GetItemIDs(got);
    // GetItemIDs fills both the list passed in and the ItemIDs member, here in the order in which
    // the lines were saved.
    EXPECT_EQ(got, ids);
    EXPECT_EQ(b.ItemIDs, ids);

    // The budget row cannot go: its lines stay too.
    refuse(QStringLiteral("DELETE"), QStringLiteral("TBBudget"));
    EXPECT_FALSE(b.Delete());
    EXPECT_EQ(b.ID, budget);
    // Two lines of this budget and one of the other. If the lines went although the budget row
    // stayed, only 1 would be left.
    EXPECT_EQ(lines(), 3);
    allowAll();

    const int before = DataChangeCount;
    ASSERT_TRUE(b.Delete());
    EXPECT_EQ(b.ID, 0);
    EXPECT_TRUE(b.ItemIDs.isEmpty());
    EXPECT_EQ(budgets(), 1);
    EXPECT_EQ(lines(), 1);
    // A delete leaves the change counter alone, whereas the first save of a budget raises it.
    EXPECT_EQ(DataChangeCount, before);
    EXPECT_FALSE(b.Delete()); // no ID
}

TEST_F(BudgetTest, DeletingAnItem)
{
    TBudgetItem never;
    never.Clear();
    // Deleting an item that was never stored succeeds, while TBudget::Delete returns false without
    // an ID.
    EXPECT_TRUE(never.Delete());
    EXPECT_EQ(never.ID, 0);

    TBudgetItem item;
    item.Clear();
    item.BudgetID = storeBudget(QStringLiteral("预算"));
    item.categoryID = 101;
    ASSERT_TRUE(item.Save());
    ASSERT_TRUE(item.Delete());
    EXPECT_EQ(item.ID, 0);
    EXPECT_EQ(lines(), 0);
}

TEST_F(BudgetTest, SaveWithItemsIsAllOrNothing)
{
    TBudget b;
    b.Clear();
    b.Name = QStringLiteral("新预算");
    b.CurrTypeID = 1;
    TBudgetItem a, c;
    a.Clear();
    a.categoryID = 101;
    c.Clear();
    c.categoryID = 102;

    // The condition lets the line of category 101 through and stops only 102, so the failure comes
    // after earlier writes of the same save have succeeded.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBBudgetItem"), QStringLiteral("NEW.categoryID=102"));
    EXPECT_FALSE(b.SaveWithItems({&a, &c}));
    // The objects must be put back along with the tables. With IDs of 0 the same three can be
    // saved again below as new rows.
    EXPECT_EQ(b.ID, 0);
    EXPECT_EQ(a.ID, 0);
    EXPECT_EQ(a.BudgetID, 0);
    EXPECT_EQ(budgets(), 0);
    EXPECT_EQ(lines(), 0);
    allowAll();

    ASSERT_TRUE(b.SaveWithItems({&a, &c}));
    EXPECT_GT(b.ID, 0);
    EXPECT_EQ(a.BudgetID, b.ID);
    EXPECT_EQ(c.BudgetID, b.ID);
    EXPECT_EQ(count(SqlFormat("from TBBudgetItem where BudgetID=%d", b.ID)), 2);
}

TEST_F(BudgetTest, DefaultBudgetIsMadeOnlyWhenTheBookHasNone)
{
    TBusiSetting setting;
    setting.Load();
    TBusiSetting *saved = TheBusiSetting;
    TheBusiSetting = &setting;
    exec(QStringLiteral("update TBSystem set NameValue=\"2\" where ID=1")); // base currency 2
    // The first Load ran before the update, so the setting must be read again to see base currency
    // 2.
    setting.Load();

    EnsureDefaultBudget();
    EnsureDefaultBudget();
    // The pointer is put back before the first ASSERT, which would leave the function on failure
    // and keep the global pointing at a destroyed local.
    TheBusiSetting = saved;

    ASSERT_EQ(budgets(), 1);
    const int id = value(QStringLiteral("select ID from TBBudget"), QStringLiteral("ID")).toInt();
    // The new budget also becomes the current one in the settings.
    EXPECT_EQ(setting.GetCurrBudgetID(), id);
    TBudget b;
    ASSERT_TRUE(b.Load(id));
    EXPECT_EQ(b.Name, QStringLiteral("我的预算"));
    EXPECT_EQ(b.Description, QStringLiteral("收支预算"));
    EXPECT_EQ(b.CurrTypeID, 2);
    EXPECT_EQ(b.GetBudgetWay(), 1);
    // The default budget is stored without a period, unlike one that starts from the dates Clear
    // sets.
    EXPECT_EQ(b.BeginDate, 0);
    EXPECT_EQ(b.EndDate, 0);
}

// Opening a book with the default-budget hook of the book object in place.
class BudgetOpenTest : public booktest::BookFixture
{
protected:
    // The hook must be in place before a test opens the book, because the open is what calls it.
    void SetUp() override
    {
        booktest::BookFixture::SetUp();
        TBook::Hooks().EnsureDefaultBudget = EnsureDefaultBudget;
    }
};

TEST_F(BudgetOpenTest, OpeningABookWithoutBudgetsMakesExactlyOne)
{
    // Counts through a separate read-only connection once the book is closed, so it sees what
    // reached the file. The -1 keeps a query without a row apart from a count of 0.
    auto budgetCount = [&]() {
        jet::Connection c;
        jet::OpenOptions ro;
        ro.readOnly = true;
        c.open(home, ro);
        jet::Statement st = c.prepare(QStringLiteral("SELECT count(*) FROM TBBudget"));
        return st.step() ? st.columnText(0).toInt() : -1;
    };
    ASSERT_EQ(checkAndOpen(home), 0);
    const int current = book->BusiSetting->GetCurrBudgetID();
    EXPECT_GT(current, 0);
    book->CloseBook();
    EXPECT_EQ(budgetCount(), 1);

    // Without a current budget but with a budget, nothing is added.
    booktest::editBook(home, QStringLiteral("UPDATE TBSystem SET SysValue='' WHERE ID=3"));
    // The second open finds no current budget but one stored budget, so the count below must stay
    // at 1.
    ASSERT_EQ(checkAndOpen(home), 0);
    book->CloseBook();
    EXPECT_EQ(budgetCount(), 1);
}

} // namespace
} // namespace budget_test
