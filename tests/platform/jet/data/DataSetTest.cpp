/*
 * Checks how a jet::DataSet reads, walks, changes, filters and sorts the rows of a query, against
 * a real database. Almost all tests start from the same five Items rows, open a SELECT on the
 * shared set, act on it and compare what its fields, flags and record numbers say. Changes are
 * checked twice: through the set, which answers from the rows it holds, and through a separate
 * statement or second set, which reads what was stored. Two kinds of error are kept apart:
 * EDatabaseError for misuse of the set, such as an unknown field or a write outside edit mode, and
 * EOleException where the database work itself fails. The order of calls matters, since a walk
 * leaves the cursor at the end.
 */
#include "JetTestDb.h"

#include "JetDataSet.h"

#include <cstring>

namespace data_set_test {

using jettest::JetDbTest;

namespace {

// GoogleTest builds a new fixture object for each test, so the set begins closed, with no filter
// or sort left over from another test.
class DataSetTest : public JetDbTest
{
protected:
    // The base set-up alone leaves Items empty: the large-set test at the end uses the base
    // fixture directly and counts just its own inserts. The five rows come from addItems, so
    // record counts and IDs in these tests depend on this call.
    void SetUp() override
    {
        JetDbTest::SetUp();
        addItems();
    }

    // Gives the names in the order the set shows them, so filter and sort both take effect. It
    // moves the cursor and leaves it at Eof on the last visible row; a test that cares about the
    // position afterwards has to move it again.
    QStringList names(jet::DataSet &s)
    {
        QStringList out;
        for (s.First(); !s.Eof(); s.Next())
            out << s.FieldByName("Name")->AsString();
        return out;
    }

    // Reads the table with a statement of its own instead of through a set, so the result shows
    // what was stored and not what an edit buffer holds. A missing row gives a marker text, which
    // keeps a deleted row distinct from an empty name.
    QString storedName(qint64 id)
    {
        jet::Statement s = db.prepare(QStringLiteral("SELECT Name FROM Items WHERE ID = ?1"));
        s.bindInt(1, id);
        return s.step() ? s.columnText(0) : QStringLiteral("<no row>");
    }

    // The inherited db is built before this member and destroyed after it, so the pointer stays
    // valid for the whole life of the set.
    jet::DataSet set{&db};
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Cursor

TEST_F(DataSetTest, OpenHoldsEveryRowAndStartsOnTheFirst)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    EXPECT_TRUE(set.Active());
    EXPECT_EQ(set.RecordCount(), 5);
    EXPECT_EQ(set.RecNo(), 1);
    EXPECT_TRUE(set.Bof());
    EXPECT_FALSE(set.Eof());
    EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("apple"));
    // The walk comes last because it moves the cursor; the checks above need the position that
    // Open left.
    EXPECT_EQ(names(set), (QStringList{"apple", "Banana", "cherry", "apricot", "blueberry"}));
}

TEST_F(DataSetTest, CursorFlagsFollowTheDataSetRules)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    set.Next();
    EXPECT_FALSE(set.Bof());
    // Last raises Eof at once although the cursor is on a real row, number 5. Prior then clears
    // the flag and goes to row 4.
    set.Last();
    EXPECT_TRUE(set.Eof());
    EXPECT_EQ(set.RecNo(), 5);
    set.Prior();
    EXPECT_FALSE(set.Eof());
    EXPECT_EQ(set.RecNo(), 4);
    set.Next();
    set.Next(); // past the last row: Eof, still on the last row
    EXPECT_TRUE(set.Eof());
    EXPECT_EQ(set.RecNo(), 5);
    EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("blueberry"));
    set.First();
    // A step back from the first row does not move; it only leaves Bof raised, the mirror of Next
    // on the last row.
    set.Prior();
    EXPECT_TRUE(set.Bof());
    EXPECT_EQ(set.RecNo(), 1);

    // Record numbers count from 1. A direct jump to a middle row clears both flags, here the Bof
    // left by the Prior above.
    set.SetRecNo(3);
    EXPECT_EQ(set.FieldByName("ID")->AsInteger(), 3);
    EXPECT_FALSE(set.Bof());
    EXPECT_FALSE(set.Eof());
    set.SetRecNo(9); // out of range: no move
    EXPECT_EQ(set.RecNo(), 3);
}

TEST_F(DataSetTest, EmptyAndClosedSetsHaveBothFlags)
{
    // An open set without rows and a closed set both raise Bof and Eof, so the numbers tell them
    // apart: count and record number are 0 when open and empty, -1 when closed.
    set.Open(QStringLiteral("SELECT * FROM Items WHERE ID < 0"));
    EXPECT_TRUE(set.Active());
    EXPECT_TRUE(set.Bof());
    EXPECT_TRUE(set.Eof());
    EXPECT_EQ(set.RecordCount(), 0);
    EXPECT_EQ(set.RecNo(), 0);
    // The columns exist even without a row, so the lookup works and the field reads as NULL.
    EXPECT_TRUE(set.FieldByName("Name")->IsNull());
    set.Next();
    EXPECT_TRUE(set.Eof());

    set.Close();
    EXPECT_TRUE(set.Bof());
    EXPECT_TRUE(set.Eof());
    EXPECT_EQ(set.RecordCount(), -1);
    EXPECT_EQ(set.RecNo(), -1);
    EXPECT_EQ(set.FieldCount(), 0);
    // Next does nothing harmful on an empty open set, as shown above, but on a closed one it is an
    // error.
    EXPECT_THROW(set.Next(), jet::EDatabaseError);
}

TEST_F(DataSetTest, FailedOpenLeavesTheSetClosed)
{
    set.Open(QStringLiteral("SELECT * FROM Items"));
    // The misspelt column makes the database refuse the query. The set was open before, so this
    // also shows that a failed reopen does not leave the earlier rows in place.
    EXPECT_THROW(set.Open(QStringLiteral("SELECT Nmae FROM Items")), jet::EOleException);
    EXPECT_FALSE(set.Active());
    EXPECT_TRUE(set.Bof());
    EXPECT_TRUE(set.Eof());
}

TEST_F(DataSetTest, RowsStayReadableAfterTheConnectionCloses)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    // The set holds its rows itself once Open returns, so moving and reading need no connection.
    // Rows fetched on demand would fail at the Last below.
    db.close();
    set.Last();
    EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("blueberry"));
}

// ------------------------------------------------------------------------------------------------
// Fields

TEST_F(DataSetTest, FieldsAreFoundWithoutCaseAndTheRowIdIsHidden)
{
    set.Open(QStringLiteral("SELECT * FROM Items"));
    EXPECT_EQ(set.FieldCount(), 8);
    // Compares pointers: both spellings must lead to the same Field object, not just to equal
    // ones.
    EXPECT_EQ(set.FieldByName("NAME"), set.FieldByName(QStringLiteral("name")));
    EXPECT_EQ(set.FieldByName(u"Name")->Index(), 1);
    // FindField answers nullptr for a name it does not have, while FieldByName throws. Callers
    // that may ask for a missing column need the first.
    EXPECT_EQ(set.FindField("__rowid"), nullptr);
    EXPECT_EQ(set.FindField("Nope"), nullptr);
    EXPECT_THROW(set.FieldByName("Nope"), jet::EDatabaseError);

    // A plain char literal is taken as UTF-8 and a QStringLiteral as UTF-16, so the two lookups
    // below must meet at the same column.
    set.Open(QStringLiteral("SELECT Name AS 名称, Qty AS q FROM Items"));
    EXPECT_EQ(set.FieldByName("名称")->FieldName(), QStringLiteral("名称"));
    EXPECT_EQ(set.FieldByName(QStringLiteral("名称"))->Index(), 0);
    EXPECT_EQ(set.FieldByName("Q")->Index(), 1);
}

// A loop asks for its fields by the same names every row; the answers must follow the set that is
// asked, its latest open and the name's text, not where the name is kept.
TEST_F(DataSetTest, FieldsByNameFollowTheSetItsOpenAndTheText)
{
    // Both sets have the same three names, but ID is column 0 in one and column 2 in the other,
    // and the opposite sort puts them on rows 1 and 5. An answer remembered for one set and given
    // to the other would show at once.
    jet::DataSet other{&db};
    set.Open(QStringLiteral("SELECT ID, Name, Qty FROM Items ORDER BY ID"));
    other.Open(QStringLiteral("SELECT Qty, Name, ID FROM Items ORDER BY ID DESC"));
    // Repeating the lookups matters: from the second round on, anything remembered from an earlier
    // lookup comes into play.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(set.FieldByName("Name")->Index(), 1);
        EXPECT_EQ(other.FieldByName("Name")->Index(), 1);
        EXPECT_EQ(set.FieldByName("ID")->Index(), 0);
        EXPECT_EQ(other.FieldByName("ID")->Index(), 2);
        EXPECT_EQ(set.FieldByName("ID")->AsInteger(), 1);
        EXPECT_EQ(other.FieldByName("ID")->AsInteger(), 5);
    }
    // The same set opened again with its columns in another order.
    set.Open(QStringLiteral("SELECT Qty, ID, Name FROM Items ORDER BY ID"));
    EXPECT_EQ(set.FieldByName("ID")->Index(), 1);
    EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("apple"));
    // One buffer holding one name after another.
    char name[8] = "Qty";
    EXPECT_EQ(set.FieldByName(name)->Index(), 0);
    // The address stays the same while the text changes, so a lookup that recognised a name by its
    // pointer would still answer column 0 here.
    std::strcpy(name, "ID");
    EXPECT_EQ(set.FieldByName(name)->Index(), 1);
    // This is the start of the field name Name. A comparison that stopped at the shorter length
    // would wrongly find it.
    std::strcpy(name, "Nam");
    EXPECT_EQ(set.FindField(name), nullptr);
    std::strcpy(name, "Name");
    EXPECT_EQ(set.FieldByName(name)->Index(), 2);
    // The same text in each encoding, and in another case.
    EXPECT_EQ(set.FieldByName(u"name")->Index(), 2);
    EXPECT_EQ(set.FieldByName(QLatin1String("NAME"))->Index(), 2);
    // The buffer still holds Name, which was found a moment ago. Closing must make that answer
    // void, since the fields of the closed set are gone.
    set.Close();
    EXPECT_EQ(set.FindField(name), nullptr);
}

// A walk that asks the same names in the same order every row, mixing long names, names outside
// ASCII, every encoding, other cases and names that are not there (some the start of a field's
// name, some longer than one): each answer is the field of that text, every row.
TEST_F(DataSetTest, FieldsByNameInAFixedOrderEveryRowAnswerEachText)
{
    set.Open(QStringLiteral("SELECT ID, Name AS TheNameOfTheFruitAsTheShopWritesIt, Qty AS 数量, Note, Amount AS Amount1 "
                            "FROM Items ORDER BY ID"));
    const struct
    {
        // The view does not own its text. That holds here because string literals and the data
        // behind QStringLiteral are static and outlive the temporary QString.
        QAnyStringView name;
        int index; // -1: no such field
    } asks[] = {
        {"ID", 0},
        {QStringLiteral("TheNameOfTheFruitAsTheShopWritesIt"), 1},
        {"thenameofthefruitastheshopwritesit", 1},
        {"TheNameOfTheFruitAsTheShopWrites", -1},
        {"数量", 2},
        {u"数量", 2},
        {u"NOTE", 3},
        {"Amount", -1},
        {"Amount1", 4},
        {QLatin1String("amount1"), 4},
        {u"Amount1", 4},
        {"Amount12", -1},
        {u"I", -1},
        {"id", 0},
        {"", -1},
    };
    int rows = 0;
    // No First is needed, since Open leaves the cursor on the first row.
    for (; !set.Eof(); set.Next()) {
        ++rows;
        for (const auto &ask : asks) {
            jet::Field *field = set.FindField(ask.name);
            const QString text = ask.name.toString();
            if (ask.index < 0) {
                EXPECT_EQ(field, nullptr) << text.toStdString();
                // The throwing lookup is asked right after the quiet one, so a miss in one must
                // not disturb the next lookup in either.
                EXPECT_THROW(set.FieldByName(ask.name), jet::EDatabaseError) << text.toStdString();
            } else {
                ASSERT_NE(field, nullptr) << text.toStdString();
                EXPECT_EQ(field->Index(), ask.index) << text.toStdString();
            }
        }
        // IDs run from 1 to 5 in sorted order, so the row counter is the expected ID. This proves
        // that the fields follow the cursor while the lookups repeat.
        EXPECT_EQ(set.FieldByName("ID")->AsInteger(), rows);
        EXPECT_EQ(set.FieldByName(u"数量")->AsInteger(), set.Fields(2)->AsInteger());
    }
    EXPECT_EQ(rows, 5);
}

TEST_F(DataSetTest, FieldsAreTypedFromTheDeclaredColumns)
{
    set.Open(QStringLiteral("SELECT * FROM Items"));
    const std::pair<const char *, jet::FieldType> expected[] = {
        {"ID", jet::FieldType::Integer},      {"Name", jet::FieldType::String}, {"Amount", jet::FieldType::Currency},
        {"Qty", jet::FieldType::Integer},     {"Ratio", jet::FieldType::Float}, {"TDate", jet::FieldType::DateTime},
        {"Flag", jet::FieldType::Boolean},    {"Note", jet::FieldType::String},
    };
    for (const auto &[name, type] : expected)
        EXPECT_EQ(set.FieldByName(name)->DataType(), type) << name;
    EXPECT_EQ(set.FieldByName("Name")->Size(), 50);
    EXPECT_EQ(set.FieldByName("Note")->Size(), 0);
}

TEST_F(DataSetTest, ValuesReadInEveryKind)
{
    // Currency counts ten-thousandths, so the 1.5 of the first row is the raw number 15000.
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    // apple: 1.5, 3, 0.25, 2008-01-01, -1, NULL
    EXPECT_EQ(set.FieldByName("Amount")->AsCurrency(), Currency::fromRaw(15000));
    EXPECT_EQ(set.FieldByName("Amount")->AsString(), QStringLiteral("1.5"));
    EXPECT_EQ(set.FieldByName("Qty")->AsInteger(), 3);
    EXPECT_EQ(set.FieldByName("Qty")->AsString(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(set.FieldByName("Ratio")->AsFloat(), 0.25);
    // Dates are day numbers counted from 30 December 1899: 39448 is 1 January 2008, and a fraction
    // is the time of day. The text leaves out the time when it is midnight; the second row, at
    // 39449.5, prints 12:00:00.
    EXPECT_DOUBLE_EQ(set.FieldByName("TDate")->AsDateTime(), 39448.0);
    EXPECT_EQ(set.FieldByName("TDate")->AsString(), QStringLiteral("2008-01-01"));
    EXPECT_TRUE(set.FieldByName("Flag")->AsBoolean());
    EXPECT_EQ(set.FieldByName("Flag")->AsString(), QStringLiteral("True"));
    EXPECT_EQ(set.FieldByName("Flag")->Value(), QVariant(true));

    set.Next(); // Banana: a NULL ratio and a date with a time
    // A NULL reads as an empty text, zero or false depending on the kind asked for. IsNull, or the
    // invalid QVariant from Value, is what tells it from a stored zero.
    const jet::Field *ratio = set.FieldByName("Ratio");
    EXPECT_TRUE(ratio->IsNull());
    EXPECT_EQ(ratio->AsString(), QString());
    EXPECT_EQ(ratio->AsInteger(), 0);
    EXPECT_EQ(ratio->AsFloat(), 0.0);
    EXPECT_FALSE(ratio->AsBoolean());
    EXPECT_FALSE(ratio->Value().isValid());
    EXPECT_EQ(set.FieldByName("TDate")->AsString(), QStringLiteral("2008-01-02 12:00:00"));
    EXPECT_FALSE(set.FieldByName("Flag")->AsBoolean());
    EXPECT_EQ(set.FieldByName("Flag")->AsString(), QStringLiteral("False"));

    set.Next(); // cherry: Yes/No stored as 1 still reads true
    EXPECT_TRUE(set.FieldByName("Flag")->AsBoolean());
    EXPECT_EQ(set.FieldByName("Amount")->AsString(), QStringLiteral("0.1"));
    // Cutting off the fraction would give 1; of the two neighbours of 1.5, the even one is 2.
    EXPECT_EQ(set.FieldByName("Ratio")->AsInteger(), 2); // 1.5 rounds half to even
    // Text that is no number throws, unlike NULL, which quietly gives 0.
    EXPECT_THROW(set.FieldByName("Name")->AsInteger(), jet::EDatabaseError);

    set.Last(); // blueberry: an empty text is not NULL
    EXPECT_FALSE(set.FieldByName("Note")->IsNull());
    EXPECT_EQ(set.FieldByName("Note")->AsString(), QString());
}

// A date cell holding a number no date can have (a damaged or foreign book) reads as no date.
TEST_F(DataSetTest, ADateCellOutsideTheCalendarReadsAsNoDate)
{
    // The last two values sit on both sides of the limit: day 2958465 is 31 December 9999, the
    // last date with a four-digit year, and one day more must read as no date. The huge values
    // would not even fit an integer day number.
    db.executeNative(QStringLiteral("INSERT INTO Items (Name, TDate) VALUES ('huge', 1e300), ('tiny', -1e300),"
                                    " ('last', 2958465), ('next', 2958466)"));
    set.Open(QStringLiteral("SELECT Name, TDate FROM Items WHERE Name IN ('huge', 'tiny', 'last', 'next') ORDER BY ID"));
    QStringList texts;
    for (; !set.Eof(); set.Next())
        texts << set.FieldByName("Name")->AsString() + QLatin1Char('=') + set.FieldByName("TDate")->AsString();
    EXPECT_EQ(texts, QStringList({QStringLiteral("huge="), QStringLiteral("tiny="), QStringLiteral("last=9999-12-31"),
                                  QStringLiteral("next=")}));
}

TEST_F(DataSetTest, CurrencyReadsRoundedToFourPlaces)
{
    db.executeNative(QStringLiteral("DELETE FROM Items"));
    // Adding 0.1 ten times in plain double arithmetic gives 0.9999999999999999. The field has to
    // read exactly 1, as currency, as float and as text.
    for (int i = 0; i < 10; ++i)
        db.execute(QStringLiteral("INSERT INTO Items (Amount) VALUES (0.1)"));
    db.execute(QStringLiteral("INSERT INTO Items (Name, Amount) VALUES ('odd', 1.23456)"));

    // The ten rows have no name, so this condition leaves the odd row out of the sum. Both
    // aggregates must keep the money type of the column they are taken from.
    set.Open(QStringLiteral("SELECT sum(Amount) AS S, max(Amount) FROM Items WHERE Name IS NULL"));
    const jet::Field *sum = set.FieldByName("S");
    EXPECT_EQ(sum->DataType(), jet::FieldType::Currency);
    EXPECT_EQ(sum->AsCurrency(), Currency::fromUnits(1));
    EXPECT_EQ(sum->AsFloat(), 1.0);
    EXPECT_EQ(sum->AsString(), QStringLiteral("1"));
    EXPECT_EQ(set.Fields(1)->DataType(), jet::FieldType::Currency);

    set.Open(QStringLiteral("SELECT Amount FROM Items WHERE Name = 'odd'"));
    // 1.23456 is 12345.6 ten-thousandths, rounded to 12346. The float read goes through the same
    // rounding and gives 1.2346, not the stored number.
    EXPECT_EQ(set.FieldByName("Amount")->AsCurrency(), Currency::fromRaw(12346));
    EXPECT_EQ(set.FieldByName("Amount")->AsFloat(), 1.2346);
}

// The database holds money as binary fractions: 0.1 + 0.2 is stored as 0.30000000000000004 and
// 0.1 + 0.2 - 0.3 as 5.5e-17. Filters and sorts must see what the fields read.
TEST_F(DataSetTest, FiltersAndSortsSeeMoneyOnTheTenThousandthsGrid)
{
    db.executeNative(QStringLiteral("DELETE FROM Items;"
                                    "INSERT INTO Items (ID, Name, Amount) VALUES (1, 'a', 0.1 + 0.2), (2, 'b', 0.3),"
                                    " (3, 'c', 0.1 + 0.2 - 0.3), (4, 'd', 0), (5, 'e', 0.30000001)"));
    set.Open(QStringLiteral("SELECT ID, Name, Amount FROM Items ORDER BY ID"));
    // Hides the fixture's helper of the same name inside this test and walks the shared set in the
    // same way.
    auto names = [&] {
        QStringList out;
        for (set.First(); !set.Eof(); set.Next())
            out << set.FieldByName("Name")->AsString();
        return out;
    };
    // Compared as stored, Amount > 0.3 would let in a and e, and Amount <= 0 would lose c with its
    // 5.5e-17. Rounded to four places, a, b and e are all 0.3 and c is 0.
    const std::pair<const char *, QStringList> cases[] = {
        {"Amount = 0.3", {"a", "b", "e"}},
        {"Amount <> 0", {"a", "b", "e"}},
        {"Amount = 0", {"c", "d"}},
        {"Amount > 0.3", {}},
        {"Amount <= 0", {"c", "d"}},
        {"Amount LIKE '0.3'", {"a", "b", "e"}},
    };
    set.SetFiltered(true);
    for (const auto &[filter, expected] : cases) {
        set.SetFilter(QString::fromLatin1(filter));
        EXPECT_EQ(names(), expected) << filter;
    }
    set.SetFiltered(false);
    // Equal amounts keep their natural order in both directions.
    set.SetSort(QStringLiteral("Amount DESC"));
    // The stored numbers would give e, a, b, c, d. On the rounded ones a, b and e tie, as do c and
    // d, so ties fall back to the order of the query.
    EXPECT_EQ(names(), (QStringList{"a", "b", "e", "c", "d"}));
    set.SetSort(QStringLiteral("Amount"));
    // Stored values would give d, c, b, a, e here. The groups change places, but inside each group
    // the order is the same as above, so descending is not simply the ascending result reversed.
    EXPECT_EQ(names(), (QStringList{"c", "d", "a", "b", "e"}));
}

TEST_F(DataSetTest, ExpressionsAreTypedByColumnOrByValue)
{
    // max and min take their type from the column inside them, also when it is written with a
    // table alias. The count and the literal have no column, so their type comes from the value.
    set.Open(QStringLiteral("SELECT max(TDate) AS lastdate, min(I.TDate) AS firstdate, count(*) AS n, "
                            "avg(Ratio) AS r, 'x' AS shout FROM Items I"));
    EXPECT_EQ(set.FieldByName("lastdate")->DataType(), jet::FieldType::DateTime);
    EXPECT_EQ(set.FieldByName("lastdate")->AsString(), QStringLiteral("2008-01-04"));
    EXPECT_EQ(set.FieldByName("firstdate")->AsString(), QStringLiteral("2008-01-01"));
    EXPECT_EQ(set.FieldByName("n")->DataType(), jet::FieldType::Integer);
    EXPECT_EQ(set.FieldByName("r")->DataType(), jet::FieldType::Float);
    EXPECT_EQ(set.FieldByName("shout")->DataType(), jet::FieldType::String);

    // An aggregate over no rows still returns one row, so the set is not empty; its single field
    // is NULL.
    set.Open(QStringLiteral("SELECT max(TDate) FROM Items WHERE ID < 0"));
    EXPECT_TRUE(set.Fields(0)->IsNull());
    EXPECT_EQ(set.Fields(0)->AsString(), QString());
}

// ------------------------------------------------------------------------------------------------
// Changes

TEST_F(DataSetTest, EditPostUpdatesOnlyTheChangedColumns)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    set.SetRecNo(2);
    EXPECT_TRUE(set.CanModify());
    set.Edit();
    EXPECT_EQ(set.State(), jet::DataSetState::Edit);
    set.FieldByName("Name")->SetAsString(QStringLiteral("Plantain"));
    EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("Plantain")); // the edit buffer shows
    // Raw 123456 is 12.3456, a value that uses all four decimal places.
    set.FieldByName("Amount")->SetAsCurrency(Currency::fromRaw(123456));
    set.Post();
    EXPECT_EQ(set.State(), jet::DataSetState::Browse);
    EXPECT_EQ(storedName(2), QStringLiteral("Plantain"));

    // A second set reads the row from the database again. Note and the date were not touched by
    // the edit, so finding them unchanged shows that Post did not overwrite them.
    jet::DataSet check(&db);
    check.Open(QStringLiteral("SELECT * FROM Items WHERE ID = 2"));
    EXPECT_EQ(check.FieldByName("Amount")->AsCurrency(), Currency::fromRaw(123456));
    EXPECT_EQ(check.FieldByName("Note")->AsString(), QStringLiteral("yellow"));
    EXPECT_DOUBLE_EQ(check.FieldByName("TDate")->AsDateTime(), 39449.5);

    set.Edit();
    set.FieldByName("Name")->SetAsString(QStringLiteral("never"));
    // Cancel throws the edit buffer away: the set shows the posted name again, and the table never
    // saw the new one.
    set.Cancel();
    EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("Plantain"));
    EXPECT_EQ(storedName(2), QStringLiteral("Plantain"));
}

TEST_F(DataSetTest, AppendPostReadsBackTheNewIdAndDefaults)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    set.Append();
    EXPECT_EQ(set.State(), jet::DataSetState::Insert);
    set.FieldByName("Name")->SetAsString(QStringLiteral("date"));
    set.FieldByName("TDate")->SetAsDateTime(39500.25);
    set.FieldByName("Flag")->SetAsBoolean(true);
    // Post must do more than store the row: the set then stands on it as row 6 and shows the ID
    // and the default Qty, neither of which was given here.
    set.Post();
    EXPECT_EQ(set.RecordCount(), 6);
    EXPECT_EQ(set.RecNo(), 6);
    EXPECT_EQ(set.FieldByName("ID")->AsInteger(), 6);
    EXPECT_EQ(set.FieldByName("Qty")->AsInteger(), 0); // the column's default
    EXPECT_FALSE(set.FieldByName("Qty")->IsNull());
    EXPECT_EQ(storedName(6), QStringLiteral("date"));

    jet::DataSet check(&db);
    check.Open(QStringLiteral("SELECT Flag, TDate FROM Items WHERE ID = 6"));
    // True is stored as -1, although the reading side also takes 1 as true.
    EXPECT_EQ(check.FieldByName("Flag")->AsInteger(), -1);
    EXPECT_DOUBLE_EQ(check.FieldByName("TDate")->AsDateTime(), 39500.25);
}

TEST_F(DataSetTest, TextIsWrittenAsDataNeverAsSql)
{
    // Quotes, a comment mark, a column's name and a whole statement would each change the SQL if
    // the text were pasted into it. They must come back letter for letter, as must the line break
    // and tab.
    const QString tricky[] = {QStringLiteral("a\" or 1=1 --"), QStringLiteral("it's"), QStringLiteral("Name"),
                              QStringLiteral("'); DROP TABLE Items; --"), QStringLiteral("中文\n\t")};
    set.Open(QStringLiteral("SELECT ID, Name FROM Items"));
    for (const QString &text : tricky) {
        set.Append();
        set.FieldByName("Name")->SetAsString(text);
        set.Post();
        // The lookup uses the ID that Post read back, so this also fails if the set stands on a
        // wrong row after the insert.
        EXPECT_EQ(storedName(set.FieldByName("ID")->AsLargeInt()), text);
    }
    EXPECT_EQ(set.RecordCount(), 10);
}

TEST_F(DataSetTest, MovingTheCursorPostsAPendingEdit)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    set.Edit();
    set.FieldByName("Name")->SetAsString(QStringLiteral("moved"));
    // Nothing calls Post here; leaving the row does it, so a caller who wants to drop an edit must
    // call Cancel before moving.
    set.Next();
    EXPECT_EQ(set.State(), jet::DataSetState::Browse);
    EXPECT_EQ(storedName(1), QStringLiteral("moved"));
}

TEST_F(DataSetTest, WritingNeedsEditModeAndAWritableField)
{
    // A computed column does not make the whole set read-only. Edit still works, but Twice has no
    // table column to be written to and refuses even in edit mode.
    set.Open(QStringLiteral("SELECT ID, Name, Qty * 2 AS Twice FROM Items"));
    EXPECT_THROW(set.FieldByName("Name")->SetAsString(QStringLiteral("x")), jet::EDatabaseError);
    set.Edit();
    EXPECT_THROW(set.FieldByName("Twice")->SetAsInteger(1), jet::EDatabaseError);
    set.Cancel();
}

TEST_F(DataSetTest, JoinsAndViewsAreReadOnly)
{
    set.Open(QStringLiteral("SELECT Items.Name, Owners.Owner FROM Items INNER JOIN Owners ON Owners.ItemID = Items.ID"));
    EXPECT_EQ(set.RecordCount(), 2);
    EXPECT_FALSE(set.CanModify());
    // CanModify reports the state without an error; the attempt itself throws, before any field
    // can be changed.
    EXPECT_THROW(set.Edit(), jet::EDatabaseError);
    EXPECT_THROW(set.Append(), jet::EDatabaseError);

    set.Open(QStringLiteral("SELECT * FROM BigItems"));
    EXPECT_EQ(set.RecordCount(), 4);
    EXPECT_FALSE(set.CanModify());
    EXPECT_THROW(set.Edit(), jet::EDatabaseError);
}

TEST_F(DataSetTest, DeleteRemovesTheCurrentRow)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    set.SetRecNo(2);
    set.Delete();
    EXPECT_EQ(set.RecordCount(), 4);
    // The following row moves up into the gap, so the cursor is now on ID 3 without a Next. A loop
    // that deletes and then calls Next would skip a row.
    EXPECT_EQ(set.FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(storedName(2), QStringLiteral("<no row>"));
}

TEST_F(DataSetTest, EditOfARowDeletedMeanwhileFails)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    // Goes around the set, which still holds the row in memory. Edit therefore succeeds, and the
    // loss is noticed only when Post finds no row to update.
    db.execute(QStringLiteral("DELETE FROM Items WHERE ID = 1"));
    set.Edit();
    set.FieldByName("Name")->SetAsString(QStringLiteral("ghost"));
    EXPECT_THROW(set.Post(), jet::EOleException);
    // A failed Post keeps the edit open, so the caller can still correct it or has to call Cancel.
    EXPECT_EQ(set.State(), jet::DataSetState::Edit);
    set.Cancel();
}

// ------------------------------------------------------------------------------------------------
// Locate, filter, sort

TEST_F(DataSetTest, LocateFindsByOneOrSeveralKeys)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    EXPECT_FALSE(set.Locate(QStringLiteral("Name"), QStringLiteral("BANANA")));
    EXPECT_EQ(set.RecNo(), 1); // no move when not found
    EXPECT_TRUE(set.Locate(QStringLiteral("Name"), QStringLiteral("BANANA"), jet::loCaseInsensitive));
    EXPECT_EQ(set.RecNo(), 2);
    EXPECT_TRUE(set.Locate(QStringLiteral("Name"), QStringLiteral("apr"), jet::loPartialKey));
    EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("apricot"));
    // Field names are separated by semicolons and paired with the list's values in order. One
    // value for two names is an error, as the last check shows.
    EXPECT_TRUE(set.Locate(QStringLiteral("Qty;Name"), QVariantList{5, QStringLiteral("blueberry")}));
    EXPECT_EQ(set.RecNo(), 5);
    EXPECT_TRUE(set.Locate(QStringLiteral("Amount"), 0.1));
    EXPECT_EQ(set.RecNo(), 3);
    // An invalid QVariant looks for NULL, which row 2 has in this column.
    EXPECT_TRUE(set.Locate(QStringLiteral("Ratio"), QVariant()));
    EXPECT_EQ(set.RecNo(), 2);
    EXPECT_TRUE(set.Locate(QStringLiteral("TDate"), QStringLiteral("2008-01-03")));
    EXPECT_EQ(set.RecNo(), 3);
    // The search begins at the first row, not at the cursor: row 3 is current and also has the
    // flag set, yet row 1 is found.
    EXPECT_TRUE(set.Locate(QStringLiteral("Flag"), true));
    EXPECT_EQ(set.RecNo(), 1);
    EXPECT_THROW(set.Locate(QStringLiteral("Nope"), 1), jet::EDatabaseError);
    EXPECT_THROW(set.Locate(QStringLiteral("Qty;Name"), 5), jet::EDatabaseError);
}

TEST_F(DataSetTest, FilterKeepsMatchingRows)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    // Filters have their own rules: text compares without case, unlike a plain Locate; both * and
    // % are wildcards; a slashed date is month first, so 1/3/2008 is 3 January; and = NULL matches
    // NULL rows, which it never does in SQL.
    const std::pair<const char *, QStringList> cases[] = {
        {"Name = 'BANANA'", {"Banana"}},
        {"Qty = 3 AND Name LIKE 'ap*'", {"apple", "apricot"}},
        {"Name LIKE '%rr%'", {"cherry", "blueberry"}},
        {"Qty > 4 OR Name = 'apple'", {"apple", "cherry", "blueberry"}},
        {"NOT (Qty = 3)", {"Banana", "cherry", "blueberry"}},
        {"(Qty >= 3 AND Qty <= 5) AND Name <> 'apple'", {"apricot", "blueberry"}},
        {"TDate >= #2008-01-02# AND TDate < '2008-01-04'", {"Banana", "cherry"}},
        {"TDate = #1/3/2008#", {"cherry"}},
        {"Note IS NULL", {"apple", "cherry"}},
        {"Note IS NOT NULL AND Note <> ''", {"Banana", "apricot"}},
        {"Ratio = NULL", {"Banana"}},
        {"Flag = True", {"apple", "cherry"}},
        {"Amount > 1.5", {"Banana", "apricot"}},
        {"[Name] Not Like 'b*'", {"apple", "cherry", "apricot"}},
    };
    set.SetFiltered(true);
    for (const auto &[filter, expected] : cases) {
        set.SetFilter(QString::fromUtf8(filter));
        EXPECT_EQ(names(set), expected) << filter;
        // With a filter on, the record count is that of the visible rows, not of the rows held.
        EXPECT_EQ(set.RecordCount(), expected.size()) << filter;
    }
    set.SetFiltered(false);
    EXPECT_EQ(set.RecordCount(), 5);
}

TEST_F(DataSetTest, FilterErrorsAndPersistence)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    set.SetFiltered(true);
    set.SetFilter(QStringLiteral("Qty = 3"));
    // Three ways to fail: a missing operand, an unknown field and a value that does not fit the
    // column's type. They are found when the filter is set, not later while walking.
    EXPECT_THROW(set.SetFilter(QStringLiteral("Qty = ")), jet::EDatabaseError);
    EXPECT_THROW(set.SetFilter(QStringLiteral("Nope = 1")), jet::EDatabaseError);
    EXPECT_THROW(set.SetFilter(QStringLiteral("Qty = 'abc'")), jet::EDatabaseError);
    EXPECT_EQ(set.Filter(), QStringLiteral("Qty = 3")); // a bad filter changes nothing
    EXPECT_EQ(set.RecordCount(), 2);

    set.Open(QStringLiteral("SELECT * FROM Items")); // the filter stays across a reopen
    EXPECT_EQ(set.RecordCount(), 2);
    EXPECT_TRUE(set.Bof());
}

TEST_F(DataSetTest, SortOrdersRowsStablyInMemory)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    // Moves off the first row so that the next check means something: Banana ends up fifth in the
    // new order, so RecNo 1 shows that sorting goes to the top instead of following the row or
    // keeping position 2.
    set.Next();
    set.SetSort(QStringLiteral("Qty DESC, Name ASC"));
    EXPECT_EQ(set.RecNo(), 1);
    EXPECT_EQ(names(set), (QStringList{"cherry", "blueberry", "apple", "apricot", "Banana"}));
    set.SetSort(QStringLiteral("Name"));
    // The sort ignores case. By character code Banana would come before apple.
    EXPECT_EQ(names(set), (QStringList{"apple", "apricot", "Banana", "blueberry", "cherry"}));
    set.SetSort(QStringLiteral("Qty")); // stable: equal keys keep their natural order
    EXPECT_EQ(names(set), (QStringList{"Banana", "apple", "apricot", "blueberry", "cherry"}));
    set.SetSort(QStringLiteral("[TDate] desc"));
    EXPECT_EQ(names(set).last(), QStringLiteral("apricot")); // NULL sorts first, so last descending
    set.SetSort(QString());
    EXPECT_EQ(names(set), (QStringList{"apple", "Banana", "cherry", "apricot", "blueberry"}));
    EXPECT_THROW(set.SetSort(QStringLiteral("Nope")), jet::EDatabaseError);

    set.SetSort(QStringLiteral("Name DESC"));
    set.SetFiltered(true);
    set.SetFilter(QStringLiteral("Name LIKE 'b*'"));
    EXPECT_EQ(names(set), (QStringList{"blueberry", "Banana"}));
    // Closing drops the sort, whereas a filter survives a reopen.
    set.Close();
    EXPECT_EQ(set.Sort(), QString());
}

TEST_F(DataSetTest, ControlsCounter)
{
    EXPECT_FALSE(set.ControlsDisabled());
    set.DisableControls();
    // Calls nest: two disables need two enables, so one enable in between leaves the controls off.
    // The surplus enable at the end leaves them on.
    set.DisableControls();
    set.EnableControls();
    EXPECT_TRUE(set.ControlsDisabled());
    set.EnableControls();
    set.EnableControls();
    EXPECT_FALSE(set.ControlsDisabled());
}

TEST_F(DataSetTest, DeletesAndAppendsKeepTheViewsInStep)
{
    set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    set.SetRecNo(2);
    set.Delete(); // Banana
    set.Append();
    set.FieldByName("Name")->SetAsString(QStringLiteral("elder"));
    set.FieldByName("Qty")->SetAsInteger(3);
    set.Post();
    EXPECT_EQ(names(set), (QStringList{"apple", "cherry", "apricot", "blueberry", "elder"}));
    set.SetFiltered(true);
    set.SetFilter(QStringLiteral("Qty = 3"));
    EXPECT_EQ(names(set), (QStringList{"apple", "apricot", "elder"}));
    // The walk just above left the cursor on the last row, so without this the delete would remove
    // elder instead of apple.
    set.First();
    set.Delete(); // apple, the first visible row
    EXPECT_EQ(names(set), (QStringList{"apricot", "elder"}));
    // Lifting the filter must bring back the hidden rows but not the two deleted ones, which shows
    // that the delete reached the full list and not just the filtered view.
    set.SetFiltered(false);
    EXPECT_EQ(names(set), (QStringList{"cherry", "apricot", "blueberry", "elder"}));
    EXPECT_FALSE(set.Locate(QStringLiteral("Name"), QStringLiteral("Banana"), jet::loCaseInsensitive));
    set.SetSort(QStringLiteral("Name DESC"));
    EXPECT_EQ(names(set), (QStringList{"elder", "cherry", "blueberry", "apricot"}));

    jet::DataSet check(&db);
    check.Open(QStringLiteral("SELECT Name FROM Items ORDER BY ID"));
    // Five rows, less Banana, plus elder, less apple, leaves four in the table too.
    EXPECT_EQ(check.RecordCount(), 4);
}

// Uses the base fixture, without the five sample rows, so record number and inserted number stay
// in step.
TEST_F(JetDbTest, LargeSetsSpanManyBlocksAndReopenCleanly)
{
    // Enough rows and text for several blocks of rows and of bytes, and one text larger than a block.
    db.beginTransaction();
    jet::Statement insert = db.prepare(QStringLiteral("INSERT INTO Items (Name, Qty, Note) VALUES (?1, ?2, ?3)"));
    for (int i = 0; i < 12000; ++i) {
        insert.bindText(1, QStringLiteral("row %1").arg(i));
        insert.bindInt(2, i);
        // Every third row gets no note; the others repeat one letter chosen by the row number, so
        // a note read from a wrong place would show a wrong letter or NULL.
        if (i % 3)
            insert.bindText(3, QString(300, QLatin1Char('a' + i % 26)));
        else
            insert.bindNull(3);
        insert.run();
        insert.reset();
    }
    const QString huge = QString(1500000, QChar(0x4e2d)); // 4.5 MB of UTF-8
    insert.bindText(1, QStringLiteral("huge"));
    // Below all other quantities, which start at 0, so the later sort by Qty must bring this last
    // row to the front.
    insert.bindInt(2, -1);
    insert.bindText(3, huge);
    insert.run();
    db.commit();

    for (int round = 0; round < 3; ++round) { // later rounds reuse the blocks of the earlier ones
        jet::DataSet set(&db);
        set.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
        ASSERT_EQ(set.RecordCount(), 12001);
        // The picks lie at both ends and next to multiples of 4096. Row 4097, for example, holds i
        // = 4096: 4096 % 3 is 1, so it has a note, and 4096 % 26 is 14, the letter o.
        for (int recNo : {1, 2, 4096, 4097, 8193, 12000}) {
            set.SetRecNo(recNo);
            const int i = recNo - 1;
            EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("row %1").arg(i));
            EXPECT_EQ(set.FieldByName("Qty")->AsInteger(), i);
            EXPECT_EQ(set.FieldByName("Note")->IsNull(), i % 3 == 0);
            if (i % 3) {
                EXPECT_EQ(set.FieldByName("Note")->AsString(), QString(300, QLatin1Char('a' + i % 26)));
            }
        }
        set.Last();
        EXPECT_EQ(set.FieldByName("Note")->AsString(), huge);
        set.SetSort(QStringLiteral("Qty"));
        EXPECT_EQ(set.FieldByName("Name")->AsString(), QStringLiteral("huge"));
        set.SetFiltered(true);
        // Below 100 the letter z falls on 25, 51 and 77, but 51 divides by 3 and has no note. The
        // huge row passes the Qty test with -1 and fails on its text.
        set.SetFilter(QStringLiteral("Note LIKE 'z*' AND Qty < 100"));
        EXPECT_EQ(set.RecordCount(), 2); // 25 and 77: 'z' rows below 100 that have a note
        set.SetFiltered(false);
    }
}
} // namespace data_set_test
