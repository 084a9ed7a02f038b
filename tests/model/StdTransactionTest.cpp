/*
 * Checks how a transaction is written as one header row and its statement lines, read back,
 * updated and deleted in any of three pairs of tables. The usual path fills an object, saves it,
 * then asks the tables by SQL or loads a second object and compares the two field by field. Saves
 * and deletes on the recorded pair must also move the balance cache by the same amounts, while the
 * other pairs leave it alone. Many checks count whole tables or compare DataChangeCount with a
 * fixed number, so each test has to start from an empty book.
 */
#include "ModelBook.h"
#include "TransTestData.h"

#include "tvUtils.h"

#include <gtest/gtest.h>

namespace std_transaction_test {

using namespace modeltest;

namespace {

// The two sums differ by date: LastSum runs over all dates, CurrenctSum only up to today. A line
// of -100 dated tomorrow gives -100 in the first and 0 in the second.
class StdTransactionTest : public ModelBook
{
protected:
    // An absent item reads as 0 here, the same as an item whose sum is 0. Tests that care about
    // the difference ask FindItem themselves.
    double lastSum(int acct, int object)
    {
        const TAcctObjBalanceItem *item = cache.FindItem(acct, object);
        return item ? item->LastSum : 0;
    }
    double currentSum(int acct, int object)
    {
        const TAcctObjBalanceItem *item = cache.FindItem(acct, object);
        return item ? item->CurrenctSum : 0;
    }
    // Returns the column as text, so a test sees the decimals and the date as stored. The
    // two-string arg fills %1 and %2 in one pass and leaves %3 for the ID.
    QString headerValue(const QString &table, int id, const QString &column)
    {
        return value(QStringLiteral("select %1 from %2 where ID=%3").arg(column, table).arg(id), column);
    }
};

TEST_F(StdTransactionTest, ANewTransactionStartsEmptyOnTheRecordedTables)
{
    TStdTransaction t;
    EXPECT_EQ(t.ID, 0);
    EXPECT_FALSE(t.Loaded);
    EXPECT_EQ(t.TransTable, QStringLiteral("TBTransaction"));
    EXPECT_EQ(t.StatementTable, QStringLiteral("TBStatement"));
    EXPECT_EQ(t.TDate, jetdate::today());
    EXPECT_EQ(t.DescLimit, 100);
    EXPECT_FALSE(t.KeepUpdateTime);
    EXPECT_EQ(t.Statements.Count(), 0);

    // The constructor accepts an unknown kind such as 3 or -1 but leaves the table name empty.
    const std::pair<int, const char *> tables[] = {
        {TransTableSettled, "TBOldTransaction"}, {TransTablePlanned, "TBPlanTransaction"}, {3, ""}, {-1, ""}};
    for (const auto &[kind, header] : tables) {
        TStdTransaction other(kind);
        EXPECT_EQ(other.TransTable, QString::fromLatin1(header)) << kind;
    }
    TStdTransaction moved(TransTablePlanned);
    // Unlike the constructor, SetTableKind keeps the pair it had when the kind is unknown.
    moved.SetTableKind(7); // ignored
    EXPECT_EQ(moved.StatementTable, QStringLiteral("TBPlanStatement"));
    moved.SetTableKind(TransTableSettled);
    EXPECT_EQ(moved.StatementTable, QStringLiteral("TBOldStatement"));
}

TEST_F(StdTransactionTest, SavesThreeLinesAndReloadsEqualFieldByField)
{
    // With a row already there, Save has to find the ID of its own row; a fixed 1 would not pass.
    exec(QStringLiteral("insert into TBTransaction (TransType) values (1)")); // an older transaction
    TStdTransaction t;
    fillSample(t);
    ASSERT_TRUE(t.Save());
    EXPECT_GT(t.ID, 1);
    EXPECT_EQ(QString::number(t.ID), value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")));
    EXPECT_TRUE(t.Loaded);
    // One change for the whole transaction, not one for the header and one for each line.
    EXPECT_EQ(DataChangeCount, 1);
    EXPECT_EQ(headerValue(QStringLiteral("TBTransaction"), t.ID, QStringLiteral("TransType")), QStringLiteral("2"));

    // The lines carry the header's ID and date.
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 3);
    // The join finds a line only if both its ID and its date match the header, so 3 means that
    // none of the lines differs.
    EXPECT_EQ(count(QStringLiteral("from TBStatement s, TBTransaction h where s.TransID=h.ID and s.TransDate=h.TDate "
                                   "and h.ID=%1 and h.TDate=#2024-03-05#")
                        .arg(t.ID)),
              3);

    TStdTransaction r;
    ASSERT_TRUE(r.Load(t.ID));
    EXPECT_TRUE(r.Loaded);
    EXPECT_EQ(fields(r), fields(t));
    EXPECT_EQ(logRecords(), 0);
}

TEST_F(StdTransactionTest, AnUpdateReplacesTheLines)
{
    TStdTransaction t;
    fillSample(t);
    ASSERT_TRUE(t.Save());
    const int id = t.ID;
    // The smallest line ID stands for the old lines. It must be gone after the update, because the
    // lines are deleted and inserted anew, not edited in place. Nothing may hold on to a line ID
    // across a save.
    const QString oldLineIDs = value(QStringLiteral("select min(ID) as M from TBStatement"), QStringLiteral("M"));

    t.Statements.Clear();
    t.Statements.Add(makeLine(1, 106, 1, -80, 0, 0, QStringLiteral("改")));
    t.Statements.Add(makeLine(-1, 106, 1, 80, 0, 0, QStringLiteral("改对方")));
    t.Category.CategoryID = 106;
    t.Description = QStringLiteral("晚餐");
    t.Sum1 = units(-80);
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(t.ID, id);
    EXPECT_EQ(DataChangeCount, 2);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 2);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where ID=%1").arg(oldLineIDs)), 0);

    TStdTransaction r;
    ASSERT_TRUE(r.Load(id));
    EXPECT_EQ(fields(r), fields(t));
}

TEST_F(StdTransactionTest, DeleteRemovesHeaderAndLines)
{
    // A neighbour whose three lines must outlive the delete of the other transaction.
    TStdTransaction keep;
    fillSample(keep);
    ASSERT_TRUE(keep.Save());
    TStdTransaction t;
    fillSample(t);
    ASSERT_TRUE(t.Save());
    const int changes = DataChangeCount;

    // Deleting through a freshly loaded object shows that the stored ID is enough and the object
    // that saved it is not needed.
    TStdTransaction d;
    ASSERT_TRUE(d.Load(t.ID));
    ASSERT_TRUE(d.Delete());
    EXPECT_EQ(DataChangeCount, changes + 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(t.ID)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=%1").arg(t.ID)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=%1").arg(keep.ID)), 3);

    TStdTransaction fresh;
    // An object that was never stored is refused, and the refusal does not count as a change.
    EXPECT_FALSE(fresh.Delete()); // ID 0
    EXPECT_EQ(DataChangeCount, changes + 1);
}

TEST_F(StdTransactionTest, ValuesAreStoredTheWayTheBookKeepsThem)
{
    TStdTransaction t;
    fillSample(t);
    // The object has no ID yet, so the time is accepted here; Save drops it from the row and from
    // the object.
    t.SetTransDate(day(2024, 3, 5) + 0.75); // a time of day
    // Same number, two outcomes: the fee is rounded to cents, 1.23, while the commission keeps all
    // four decimals, 1.2345. The price is rounded to four, 12.34567 becoming 12.3457.
    t.TotalFee = units(1.2345);
    t.Commission = units(1.2345);
    t.Price = 12.34567;
    // 51 characters of two GBK bytes: cut to 50, never inside a character.
    t.Description = QString(51, QChar(0x4E2D));
    t.Statements.Clear();
    // This line has no text of its own, and Load is expected to give it the header's, already cut
    // to 50 characters.
    t.Statements.Add(makeLine(1, 105, 1, -1));
    t.Statements.Add(makeLine(-1, 105, 1, 1, 0, 0, QStringLiteral("own \"text\"")));
    ASSERT_TRUE(t.Save());

    const QString table = QStringLiteral("TBTransaction");
    EXPECT_EQ(headerValue(table, t.ID, QStringLiteral("TotalFee")), QStringLiteral("1.23"));
    EXPECT_EQ(headerValue(table, t.ID, QStringLiteral("Commission")), QStringLiteral("1.2345"));
    EXPECT_EQ(headerValue(table, t.ID, QStringLiteral("Price")), QStringLiteral("12.3457"));
    EXPECT_EQ(headerValue(table, t.ID, QStringLiteral("TDate")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(headerValue(table, t.ID, QStringLiteral("Description")), QString(50, QChar(0x4E2D)));
    // Save writes the cut text, the rounded fee and the plain date back into the object, so that
    // it equals its row without a reload.
    EXPECT_EQ(t.Description, QString(50, QChar(0x4E2D)));
    EXPECT_EQ(t.TotalFee.toString(), QStringLiteral("1.2300"));
    EXPECT_EQ(t.TDate, day(2024, 3, 5));

    TStdTransaction r;
    ASSERT_TRUE(r.Load(t.ID));
    ASSERT_EQ(r.Statements.Count(), 2);
    EXPECT_EQ(r.Statements[0].Description, QString(50, QChar(0x4E2D))); // the header's
    EXPECT_EQ(r.Statements[1].Description, QStringLiteral("own \"text\""));

    // Half a cent rounds to the even cent, either sign.
    const std::pair<double, const char *> fees[] = {
        {1.2350, "1.24"}, {1.2250, "1.22"}, {-1.2350, "-1.24"}, {-1.2251, "-1.23"}, {0.0049, "0"}};
    for (const auto &[fee, stored] : fees) {
        // 1.2350 is 123.5 cents and goes up to 124; 1.2250 is 122.5 and stays at 122. -1.2251 lies
        // past the half, so it goes to -1.23, and 0.0049 is stored as a bare 0.
        t.TotalFee = units(fee);
        ASSERT_TRUE(t.Save());
        EXPECT_EQ(headerValue(table, t.ID, QStringLiteral("TotalFee")), QString::fromLatin1(stored)) << fee;
    }

    // A quote in the description survives; a transaction on a later day moves with its lines.
    t.Description = QStringLiteral("他说\"好\"");
    // Four whole days after the stored 5 March, so the new date is taken although the transaction
    // is already stored.
    t.SetTransDate(day(2024, 3, 9));
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(headerValue(table, t.ID, QStringLiteral("Description")), QStringLiteral("他说\"好\""));
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransDate=#2024-03-09#")), 2);
}

TEST_F(StdTransactionTest, LoadOfNoIDOrAMissingRow)
{
    TStdTransaction t;
    fillSample(t);
    // ID 0 is refused before anything is cleared, so the three sample lines are still there.
    EXPECT_FALSE(t.Load(0));
    EXPECT_EQ(t.Statements.Count(), 3);

    // A header ID without a row: empty fields, ID 0, no lines, and true.
    t.ID = 5;
    // As with groups, true only says that the read worked. The caller has to look at the ID, which
    // goes from the 5 set above to 0.
    EXPECT_TRUE(t.Load(4711));
    EXPECT_EQ(t.ID, 0);
    EXPECT_EQ(t.Description, QString());
    EXPECT_EQ(t.FIID, QString());
    EXPECT_EQ(t.Sum1, Currency());
    EXPECT_EQ(t.AcctNo1, 0);
    EXPECT_EQ(t.TDate, 0);
    EXPECT_EQ(t.Statements.Count(), 0);
    EXPECT_EQ(t.Category.CategoryID, 105); // not positive in the row: kept
    EXPECT_FALSE(t.KeepUpdateTime);
}

TEST_F(StdTransactionTest, LoadTakesTheStoredDateWhateverTheObjectHeld)
{
    TStdTransaction t;
    fillSample(t);
    t.SetTransDate(day(2024, 3, 6));
    ASSERT_TRUE(t.Save());

    TStdTransaction r;
    // The object holds 5 March 14:24, only 0.4 days before the stored date. SetTransDate ignores
    // such a small step on a stored transaction, so a Load that went through it could keep the
    // wrong day.
    r.SetTransDate(day(2024, 3, 5) + 0.6); // less than a day before the stored date
    ASSERT_TRUE(r.Load(t.ID));
    EXPECT_EQ(r.TDate, day(2024, 3, 6));
}

TEST_F(StdTransactionTest, LoadStatementsReadsTheLinesInOrder)
{
    TStdTransaction t;
    fillSample(t);
    ASSERT_TRUE(t.Save());

    TTransStatementList list;
    // This odd line shows two things: a refused call leaves the list alone, and a successful one
    // replaces its content instead of adding to it.
    list.Add(makeLine(9, 9, 9, 9));
    EXPECT_FALSE(t.LoadStatements(0, list));
    EXPECT_EQ(list.Count(), 1);
    ASSERT_TRUE(t.LoadStatements(t.ID, list));
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[i], t.Statements[i]) << i;
    // An ID without lines is no failure: the list comes back empty.
    ASSERT_TRUE(t.LoadStatements(t.ID + 1, list));
    EXPECT_EQ(list.Count(), 0);
}

// ------------------------------------------------------------------------------------------------
// Table kinds

class TransTableKindTest : public StdTransactionTest, public ::testing::WithParamInterface<int>
{
};

// Runs the same save, load, update and delete once for each pair of tables, and after the save and
// the delete looks at all three pairs, so a row written to the wrong pair is noticed.
TEST_P(TransTableKindTest, SavesAndDeletesInItsOwnTablesAndOnlyRecordedMovesTheCache)
{
    const int kind = GetParam();
    // The kind is the index into both arrays, so their order must follow the kinds 0, 1 and 2.
    const QString headers[] = {QStringLiteral("TBTransaction"), QStringLiteral("TBOldTransaction"),
                               QStringLiteral("TBPlanTransaction")};
    const QString lines[] = {QStringLiteral("TBStatement"), QStringLiteral("TBOldStatement"),
                             QStringLiteral("TBPlanStatement")};

    TStdTransaction t(kind);
    fillSample(t);
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(DataChangeCount, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(count(QStringLiteral("from ") + headers[k]), k == kind ? 1 : 0) << headers[k].toStdString();
        EXPECT_EQ(count(QStringLiteral("from ") + lines[k]), k == kind ? 3 : 0) << lines[k].toStdString();
    }
    if (kind == TransTableRecorded) {
        // The sample has three lines but gives two items, since the line on account -1 is left out
        // of the cache.
        EXPECT_EQ(cache.Count(), 2);
        EXPECT_DOUBLE_EQ(lastSum(1, 1), -100);
        EXPECT_DOUBLE_EQ(lastSum(2, 1), 60);
        EXPECT_EQ(cache.FindItem(-1, 1), nullptr); // the world outside holds nothing
    } else {
        EXPECT_EQ(cache.Count(), 0);
    }

    // The planned tables keep no update time worth reading.
    TStdTransaction r(kind);
    // A marker: for the planned pair Load must leave it alone, for the others it must overwrite
    // it.
    r.UpdateTime = 1.5;
    ASSERT_TRUE(r.Load(t.ID));
    if (kind == TransTablePlanned) {
        EXPECT_EQ(r.UpdateTime, 1.5);
        // Copied over so that the comparison below still covers all the other fields for the
        // planned pair.
        r.UpdateTime = t.UpdateTime;
    }
    EXPECT_EQ(fields(r), fields(t));

    // An update moves the cache by the difference only on the recorded tables.
    r.Statements.SetItem(0, makeLine(1, 105, 1, -70));
    r.Statements.SetItem(2, makeLine(-1, 105, 1, 10));
    ASSERT_TRUE(r.Save());
    if (kind == TransTableRecorded) {
        // The old line is taken out before the new one counts: -100 becomes -70. Adding without
        // taking out would give -170.
        EXPECT_DOUBLE_EQ(lastSum(1, 1), -70);
        EXPECT_EQ(cache.FindItem(-1, 1), nullptr);
    } else {
        EXPECT_EQ(cache.Count(), 0);
    }

    ASSERT_TRUE(r.Delete());
    // Save, update and delete count as one change each, for every kind, even where the cache does
    // not move.
    EXPECT_EQ(DataChangeCount, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(count(QStringLiteral("from ") + headers[k]), 0);
        EXPECT_EQ(count(QStringLiteral("from ") + lines[k]), 0);
    }
    // On the recorded pair the items disappear with their last lines and are not kept at zero.
    EXPECT_EQ(cache.Count(), 0);
}

// A further kind needs an entry here and in both table arrays of the test, and a higher loop
// bound.
INSTANTIATE_TEST_SUITE_P(Kinds, TransTableKindTest, ::testing::Values(0, 1, 2));

// ------------------------------------------------------------------------------------------------
// Balance cache

TEST_F(StdTransactionTest, TheCacheFollowsTheLinesToTheirNewDate)
{
    // The dates hang on today because the current sum ends there; fixed dates would drift to one
    // side of it.
    const TDateTime yesterday = jetdate::today() - 1;
    const TDateTime tomorrow = jetdate::today() + 1;
    TStdTransaction t;
    t.SetTransDate(yesterday);
    t.Statements.Add(makeLine(1, 105, 1, -100));
    t.Statements.Add(makeLine(-1, 105, 1, 100));
    ASSERT_TRUE(t.Save());
    EXPECT_DOUBLE_EQ(lastSum(1, 1), -100);
    EXPECT_DOUBLE_EQ(currentSum(1, 1), -100);

    // Moved to tomorrow: gone from today's sums, still in the sums over all dates.
    t.SetTransDate(tomorrow);
    ASSERT_TRUE(t.Save());
    ASSERT_NE(cache.FindItem(1, 1), nullptr);
    EXPECT_DOUBLE_EQ(lastSum(1, 1), -100);
    // The update has to take -100 out at yesterday and put it in at tomorrow: the current sum goes
    // from -100 to 0 while the sum over all dates ends where it was.
    EXPECT_DOUBLE_EQ(currentSum(1, 1), 0);

    // Deleted at the date it was stored with, whatever the object holds meanwhile.
    t.SetTransDate(yesterday);
    // The object says yesterday, but the rows carry tomorrow. Taking the lines out at the object's
    // date would remove -100 from a current sum that no longer holds it and leave 100 behind.
    ASSERT_TRUE(t.Delete());
    EXPECT_EQ(cache.FindItem(1, 1), nullptr);
    EXPECT_EQ(cache.FindItem(-1, 1), nullptr);
}

TEST_F(StdTransactionTest, TheCacheEqualsTheSumsOfTheRecordedLines)
{
    std::vector<std::unique_ptr<TStdTransaction>> saved;
    for (int i = 0; i < 6; ++i) {
        auto t = std::make_unique<TStdTransaction>();
        // The dates run through yesterday, today and tomorrow. The six rounds use each pairing of
        // accounts 1 and 2 with objects 1 to 3 once, and account 3 gets every object twice, so
        // both single and added amounts are covered.
        t->SetTransDate(jetdate::today() + (i % 3) - 1);
        t->Statements.Add(makeLine(1 + i % 2, 105, 1 + i % 3, -(10.5 + i)));
        t->Statements.Add(makeLine(3, 105, 1 + i % 3, 10.5 + i));
        ASSERT_TRUE(t->Save());
        saved.push_back(std::move(t));
    }
    // This transaction was dated today with -11.5 on account 2. The update changes the amount and
    // the date in one save, so both sums of that item have to move.
    saved[1]->Statements.SetItem(0, makeLine(2, 105, 2, -3.25));
    saved[1]->SetTransDate(jetdate::today() + 4);
    ASSERT_TRUE(saved[1]->Save());
    // This was the only transaction of account 1 in object 2, so that pairing now has no line at
    // all.
    ASSERT_TRUE(saved[4]->Delete());

    for (int acct = 1; acct <= 3; ++acct)
        for (int object = 1; object <= 3; ++object) {
            const QString where = QStringLiteral("from TBStatement where AcctID=%1 and TransObjectID=%2").arg(acct).arg(object);
            // Where no line is left the SQL sum is null and reads as 0, just as lastSum gives 0
            // for an absent item.
            const double all = value(QStringLiteral("select sum(Amount) as S ") + where, QStringLiteral("S")).toDouble();
            // Lines dated today belong to the current sum, hence <= and not <.
            const double upToToday =
                value(QStringLiteral("select sum(Amount) as S ") + where + QStringLiteral(" and TransDate<=date()"),
                      QStringLiteral("S"))
                    .toDouble();
            // The cache reaches its sums by adding and subtracting doubles, so the last digits may
            // differ from the database's.
            EXPECT_NEAR(lastSum(acct, object), all, 1e-9) << acct << "/" << object;
            EXPECT_NEAR(currentSum(acct, object), upToToday, 1e-9) << acct << "/" << object;
        }
}

TEST_F(StdTransactionTest, WithoutAnOpenCacheTheBookIsStillWritten)
{
    // A null pointer stands for a closed cache: save and delete must skip the cache and still
    // write the tables.
    AcctObjBalance = nullptr;
    TStdTransaction t;
    fillSample(t);
    ASSERT_TRUE(t.Save());
    ASSERT_TRUE(t.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 0);
}

// ------------------------------------------------------------------------------------------------
// Planned transactions carried out

TEST_F(StdTransactionTest, SaveAsRecordedInsertsANewRecordedTransactionEachTime)
{
    TStdTransaction plan(TransTablePlanned);
    fillSample(plan);
    ASSERT_TRUE(plan.Save());
    // Carrying out the plan gives the object a new ID, so the plan's own has to be kept to load it
    // again.
    const int planID = plan.ID;
    EXPECT_EQ(cache.Count(), 0);
    // The rows of the plan as text, to show at the end that carrying it out twice did not change
    // them.
    const QString planRows = dumpTable(conn, QStringLiteral("TBPlanTransaction")) + dumpTable(conn, QStringLiteral("TBPlanStatement"));

    ASSERT_TRUE(plan.SaveAsRecorded());
    const int first = plan.ID;
    // The same object has turned into the recorded transaction; a later Save or Delete on it would
    // no longer reach the plan.
    EXPECT_EQ(plan.TransTable, QStringLiteral("TBTransaction"));
    EXPECT_EQ(plan.StatementTable, QStringLiteral("TBStatement"));
    EXPECT_DOUBLE_EQ(lastSum(1, 1), -100);

    // A second run has to start from the plan again, since the first object now points to the
    // recorded tables.
    TStdTransaction again(TransTablePlanned);
    ASSERT_TRUE(again.Load(planID));
    ASSERT_TRUE(again.SaveAsRecorded());
    EXPECT_NE(again.ID, first);

    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 2);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=%1").arg(first)), 3);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransID=%1").arg(again.ID)), 3);
    // Both runs count: two times -100.
    EXPECT_DOUBLE_EQ(lastSum(1, 1), -200);
    EXPECT_EQ(dumpTable(conn, QStringLiteral("TBPlanTransaction")) + dumpTable(conn, QStringLiteral("TBPlanStatement")),
              planRows);

    TStdTransaction recorded;
    ASSERT_TRUE(recorded.Load(first));
    auto expected = fields(plan, false);
    EXPECT_EQ(fields(recorded, false), expected);

    TStdTransaction unsaved(TransTablePlanned);
    // A plan without an ID is refused, and the object keeps its planned tables instead of being
    // left half switched.
    EXPECT_FALSE(unsaved.SaveAsRecorded());
    EXPECT_EQ(unsaved.TransTable, QStringLiteral("TBPlanTransaction"));
}

// ------------------------------------------------------------------------------------------------
// Date and update time

TEST_F(StdTransactionTest, SetTransDateMovesAStoredTransactionOnlyByWholeDays)
{
    const TDateTime stored = day(2024, 3, 5);
    struct Case
    {
        // Only a positive ID marks a stored transaction; 0 and -1 both count as new.
        int id;
        double given; // days after the stored date
        double expected;
    };
    const Case cases[] = {
        {0, 0.4, 0.4},   // a new transaction takes any date
        {-1, -0.5, -0.5},
        {7, 0.999, 0},   // same day, later: kept
        {7, -0.5, 0},    // within a day before: kept
        {7, 1, 1},       // one day: taken
        {7, -1, -1},
        {7, 3.25, 3.25}, // the time goes with it until the save
    };
    for (const Case &c : cases) {
        TStdTransaction t;
        // Date and ID are set directly, so that SetTransDate is called just once, with a known
        // starting point. No row 7 is needed, as the rule looks only at the object.
        t.TDate = stored;
        t.ID = c.id;
        // The distance decides, not the calendar day: 0.5 days back falls on 4 March and is still
        // ignored, while exactly one day either way is taken.
        t.SetTransDate(stored + c.given);
        EXPECT_DOUBLE_EQ(t.TDate, stored + c.expected) << c.id << " " << c.given;
    }

    // Through the book: a stored transaction given a time on its day keeps the day.
    TStdTransaction t;
    fillSample(t);
    ASSERT_TRUE(t.Save());
    // The sample is dated 5 March, the same day as stored, so 0.9 days later is under the limit
    // and the object's date does not move.
    t.SetTransDate(stored + 0.9);
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(headerValue(QStringLiteral("TBTransaction"), t.ID, QStringLiteral("TDate")), QStringLiteral("2024-03-05"));
}

TEST_F(StdTransactionTest, KeepUpdateTimeWritesTheStoredTimeElseNow)
{
    const QString table = QStringLiteral("TBTransaction");
    // Reads the time back from the row itself, since the object's own UpdateTime need not be what
    // was written.
    auto storedTime = [&](int id) {
        TDateTime v = 0;
        jetdate::parseDate(headerValue(table, id, QStringLiteral("UpdateTime")), v);
        return v;
    };
    const TDateTime kept = day(2023, 12, 31) + 0.5;

    TStdTransaction t;
    fillSample(t);
    // Set outright, so the case does not depend on what fillSample chose.
    t.KeepUpdateTime = false;
    // An old time that the first save must ignore, because the switch is off.
    t.UpdateTime = kept;
    const TDateTime before = jetdate::now();
    ASSERT_TRUE(t.Save());
    const TDateTime after = jetdate::now();
    // Dates count in days, so a second is 1/86400. The stored time may lack fractions of a second
    // and thus lie slightly before the moment taken above.
    const double second = 1.0 / 86400;
    EXPECT_GE(storedTime(t.ID), before - second);
    EXPECT_LE(storedTime(t.ID), after + second);

    t.KeepUpdateTime = true;
    ASSERT_TRUE(t.Save());
    // The first save wrote the current time to the row but left the object's value alone, so with
    // the switch on the second save can still write the old time.
    EXPECT_DOUBLE_EQ(storedTime(t.ID), kept);

    // Load and Clear forget the switch.
    ASSERT_TRUE(t.Load(t.ID));
    EXPECT_FALSE(t.KeepUpdateTime);
    // Load forgets the switch but brings back the stored time; Clear sets both back.
    EXPECT_DOUBLE_EQ(t.UpdateTime, kept);
    t.KeepUpdateTime = true;
    t.Clear();
    EXPECT_FALSE(t.KeepUpdateTime);
    EXPECT_EQ(t.UpdateTime, 0);
}

// ------------------------------------------------------------------------------------------------
// The companion's writer

// Records an expense the way the quick-entry companion writes it; returns the new ID.
int writeLikeTheCompanion(TLsQuery &q, int acct, int category, int currency, const QString &amount, int person,
                          const QString &description, const QString &date, const QString &now)
{
    // The text goes between double quotes in the statements, so its own quotes must be escaped
    // first. The byte arrays stay in variables because SqlFormat gets bare pointers into them.
    const QByteArray desc = EscapeQuotes(description).toUtf8();
    const QByteArray minus = ("-" + amount).toUtf8();
    // The header goes in first, without category, account and sums, because the lines need its ID.
    // If this fails, 0 is returned before any line is written.
    if (!q.ExecSQL(SqlFormat("Insert into %s (TransType,Price,PersonID,Description,FIID,Commission,TotalFee,TDate,"
                             "UpdateTime) values (%d,%s,%d,\"%s\",\"%s\",%s,%s,\"%s\",\"%s\")",
                             "TBTransaction", 2, "0", person, desc.constData(), "", "0", "0", qUtf8Printable(date),
                             qUtf8Printable(now))))
        return 0;
    QString maxID;
    // The highest ID is taken as the new one, which holds as long as nothing else inserts in
    // between.
    q.GetSQLValue(SqlFormat("select Max(ID) as MaxID from %s", "TBTransaction"), QStringLiteral("MaxID"), maxID);
    const int id = maxID.toInt();
    // Clears lines that may already carry this ID. From here each step runs only if the one before
    // it worked, and any failure makes the result 0.
    bool ok = q.ExecSQL(SqlFormat("delete * from %s where TransId=%d", "TBStatement", id));
    const char *line = "Insert into %s (TransID,AcctID,CategoryID,TransObjectID,Amount,Cost,ESum,TransDate,Description) "
                       "values(%d,%d,%d,%d,%s,%s,%s,\"%s\",\"%s\")";
    ok = ok && q.ExecSQL(SqlFormat(line, "TBStatement", id, acct, category, currency, minus.constData(), "0", "0",
                                   qUtf8Printable(date), desc.constData()));
    // The other side of the entry: account -1 gets the amount with the opposite sign, so the two
    // lines add up to 0.
    ok = ok && q.ExecSQL(SqlFormat(line, "TBStatement", id, -1, category, currency, qUtf8Printable(amount), "0", "0",
                                   qUtf8Printable(date), desc.constData()));
    // Fills in what the header insert left out. Sum1 carries the minus sign, like the line on the
    // account.
    ok = ok && q.ExecSQL(SqlFormat("Update %s set CategoryID=%d,AcctNo1=%d,AcctNo2=%d,Sum1=%s,Sum2=%s,AssetID1=%d,"
                                   "AssetID2=%d where ID=%d",
                                   "TBTransaction", category, acct, 0, minus.constData(), "0", currency, 0, id));
    return ok ? id : 0;
}

TEST_F(StdTransactionTest, RowsOfTheCompanionReadBackLikeOurOwn)
{
    const QString description = QStringLiteral("快记 \"午饭\"");
    const int companionID = writeLikeTheCompanion(*q, 4, 120, 1, QStringLiteral("25.5"), 2, description,
                                                  QStringLiteral("2024-05-06"), QStringLiteral("2024-05-06 12:01:02"));
    ASSERT_GT(companionID, 0);

    TStdTransaction own;
    own.Category.TransType = TTT_Exp;
    own.Category.CategoryID = 120;
    own.PersonID = 2;
    own.Description = description;
    own.SetTransDate(day(2024, 5, 6));
    own.KeepUpdateTime = true;
    // 12:01:02 as a part of the day: 43200 + 60 + 2 = 43262 seconds out of 86400.
    own.UpdateTime = day(2024, 5, 6) + (12 * 3600 + 60 + 2) / 86400.0;
    own.AcctNo1 = 4;
    own.AssetID1 = 1;
    own.Sum1 = units(-25.5);
    // These lines have no text, whereas the companion writes the description into each line. Both
    // must read back the same, because Load gives an empty line the header's text.
    own.Statements.Add(makeLine(4, 120, 1, -25.5));
    own.Statements.Add(makeLine(-1, 120, 1, 25.5));
    ASSERT_TRUE(own.Save());

    TStdTransaction a, b;
    ASSERT_TRUE(a.Load(companionID));
    ASSERT_TRUE(b.Load(own.ID));
    // Both sides come from Load, so this compares what the rows mean to a reader. The two rows
    // have different IDs, hence the second argument false.
    EXPECT_EQ(fields(a, false), fields(b, false));
    EXPECT_EQ(headerValue(QStringLiteral("TBTransaction"), companionID, QStringLiteral("TransType")), QStringLiteral("2"));

    // The companion's update of an existing header.
    ASSERT_TRUE(q->ExecSQL(SqlFormat("Update %s set TransType=%d,Price=%s,PersonID=%d ,Description=\"%s\" ,FIID=\"%s\","
                                     "Commission=%s,TotalFee=%s ,TDate=\"%s\" ,UpdateTime=\"%s\"  where ID=%d",
                                     "TBTransaction", 2, "0", 3, "改了", "", "0", "0", "2024-05-07",
                                     "2024-05-07 08:00:00", companionID)));
    ASSERT_TRUE(a.Load(companionID));
    EXPECT_EQ(a.Description, QStringLiteral("改了"));
    EXPECT_EQ(a.PersonID, 3);
    // Only the header was updated and the lines still carry 6 May, so this date has to come from
    // the header.
    EXPECT_EQ(a.TDate, day(2024, 5, 7));
    EXPECT_EQ(jetdate::formatDateTime(a.UpdateTime), QStringLiteral("2024-05-07 08:00:00"));
    EXPECT_EQ(logRecords(), 0);
}

// ------------------------------------------------------------------------------------------------
// Making the kind's class

TEST_F(StdTransactionTest, CodesWithoutAKindMakeNothing)
{
    // A code without a kind gives null quietly; the caller has to check for it, since the log
    // stays empty.
    for (int code : {-1, 70, 71, 255, 1000})
        EXPECT_EQ(TStdTransaction::CreateByTransType(code, TransTableRecorded), nullptr) << code;
    EXPECT_EQ(TStdTransaction::LoadByType(1, TransTableRecorded, 70, 1), nullptr);
    EXPECT_EQ(logRecords(), 0);
}

TEST_F(StdTransactionTest, LoadByIDOfAMissingRowIsLogged)
{
    EXPECT_EQ(TStdTransaction::LoadByID(12345, TransTableRecorded), nullptr);
    // The test looks for this exact wording, so changing the message means changing it here as
    // well.
    EXPECT_TRUE(logText().contains(QStringLiteral("该交易ID不存在")));

    // A row whose kind has no class: nothing, and no message.
    exec(QStringLiteral("insert into TBPlanTransaction (TransType) values (200)"));
    const int id = value(QStringLiteral("select max(ID) as M from TBPlanTransaction"), QStringLiteral("M")).toInt();
    // The missing row above has already left a record, so the second half compares with this count
    // and not with 0.
    const int records = logRecords();
    EXPECT_EQ(TStdTransaction::LoadByID(id, TransTablePlanned), nullptr);
    EXPECT_EQ(logRecords(), records);
}

} // namespace
} // namespace std_transaction_test
