// A data set that reads its rows as they are needed (OnDemand) or keeps only the current row
// (ForwardOnly) answers as the set that reads every row at Open does.
#include "JetTestDb.h"

#include "JetDataSet.h"

#include <functional>
#include <string>
#include <vector>

namespace data_set_fetch_test {

using jettest::JetDbTest;

namespace {

constexpr int Rows = 1000; // several fetch batches

class DataSetFetchTest : public JetDbTest
{
protected:
    void SetUp() override
    {
        JetDbTest::SetUp();
        jet::Transaction unit(db);
        jet::Statement add = db.prepare(QStringLiteral("INSERT INTO Items (Name, Amount, Qty, Ratio) VALUES (?1, ?2, ?3, ?4)"));
        for (int i = 1; i <= Rows; ++i) {
            add.bindText(1, QStringLiteral("item %1").arg(i % 97, 3, 10, QLatin1Char('0')));
            add.bindDouble(2, double(i * 37 % 1000) / 4);
            add.bindInt(3, i % 13);
            if (i % 5)
                add.bindDouble(4, i / 8.0);
            else
                add.bindNull(4);
            add.run();
            add.reset();
        }
        unit.commit();
        all.Open(Select);
    }

    static std::vector<std::string> rows(jet::DataSet &s, int limit = -1)
    {
        std::vector<std::string> out;
        for (; !s.Eof() && limit != 0; s.Next(), --limit)
            out.push_back(QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(s.RecNo())
                       .arg(s.FieldByName("ID")->AsInteger())
                       .arg(s.FieldByName("Name")->AsString())
                       .arg(s.FieldByName("Amount")->AsCurrency().raw)
                       .arg(s.FieldByName("Half")->AsString())
                           .toStdString());
        return out;
    }

    void openLazy(jet::FetchMode mode = jet::FetchMode::OnDemand)
    {
        lazy.SetFetchMode(mode);
        lazy.Open(Select);
    }

    // An untyped expression (Half) that is NULL in the first rows and a number later.
    const QString Select = QStringLiteral("SELECT ID, Name, Amount, Qty, iif(ID > 300, Qty / 2, Null) AS Half FROM Items ORDER BY ID DESC");
    jet::DataSet all{&db};
    jet::DataSet lazy{&db};
};

TEST_F(DataSetFetchTest, FirstScreenReadsOnlyItsRows)
{
    openLazy();
    EXPECT_FALSE(lazy.AllFetched());
    EXPECT_LT(lazy.FetchedCount(), Rows);
    EXPECT_EQ(rows(lazy, 40), rows(all, 40));
    EXPECT_FALSE(lazy.AllFetched());
    EXPECT_EQ(lazy.FieldByName("Half")->DataType(), all.FieldByName("Half")->DataType());
}

TEST_F(DataSetFetchTest, WalkToTheEndAndJumpsGiveTheSameRows)
{
    openLazy();
    EXPECT_EQ(rows(lazy), rows(all));
    EXPECT_TRUE(lazy.AllFetched());

    openLazy();
    lazy.SetRecNo(700); // past the first screen
    all.SetRecNo(700);
    EXPECT_EQ(rows(lazy, 3), rows(all, 3));

    openLazy();
    lazy.Last();
    all.Last();
    EXPECT_TRUE(lazy.Eof());
    EXPECT_EQ(lazy.RecNo(), Rows);
    EXPECT_EQ(lazy.FieldByName("ID")->AsInteger(), all.FieldByName("ID")->AsInteger());
    lazy.Prior();
    all.Prior();
    EXPECT_EQ(lazy.FieldByName("ID")->AsInteger(), all.FieldByName("ID")->AsInteger());

    openLazy();
    EXPECT_EQ(lazy.RecordCount(), Rows);
    EXPECT_EQ(lazy.RecNo(), 1); // counting does not move the cursor
}

TEST_F(DataSetFetchTest, LocateSortAndFilterReadTheRest)
{
    openLazy();
    ASSERT_TRUE(lazy.Locate(QStringLiteral("ID"), 3));
    ASSERT_TRUE(all.Locate(QStringLiteral("ID"), 3));
    EXPECT_EQ(lazy.RecNo(), all.RecNo());
    EXPECT_EQ(rows(lazy), rows(all));

    openLazy();
    lazy.SetSort(QStringLiteral("Name, Amount DESC"));
    all.SetSort(QStringLiteral("Name, Amount DESC"));
    EXPECT_EQ(rows(lazy), rows(all));

    openLazy();
    all.Open(Select);
    lazy.SetFilter(QStringLiteral("Qty = 3 AND Amount > 100"));
    lazy.SetFiltered(true);
    all.SetFilter(QStringLiteral("Qty = 3 AND Amount > 100"));
    all.SetFiltered(true);
    EXPECT_EQ(lazy.RecordCount(), all.RecordCount());
    EXPECT_EQ(rows(lazy), rows(all));
}

TEST_F(DataSetFetchTest, ForwardOnlyKeepsOneRowAndRefusesToGoBack)
{
    openLazy(jet::FetchMode::ForwardOnly);
    EXPECT_EQ(lazy.RecordCount(), -1);
    EXPECT_EQ(rows(lazy), rows(all));
    EXPECT_LE(lazy.FetchedCount(), 1);
    EXPECT_TRUE(lazy.Eof());
    // The rows were read in the statement itself: past the last one nothing is left to read.
    EXPECT_TRUE(lazy.FieldByName("ID")->IsNull());
    EXPECT_THROW(lazy.First(), jet::EDatabaseError);
    EXPECT_THROW(lazy.Locate(QStringLiteral("ID"), 3), jet::EDatabaseError);
    EXPECT_THROW(lazy.SetSort(QStringLiteral("Name")), jet::EDatabaseError);
}

// Every read of every kind of stored value (integers, reals, whole reals that the column keeps as
// integers, numeric and other text, empty text, binary, NULL) answers in a forward-only walk, where
// the fields read the statement's row, as on the rows read at Open, errors included.
TEST_F(DataSetFetchTest, AForwardOnlyWalkReadsEveryKindOfValueAsTheStoredRows)
{
    db.execute(QStringLiteral("DELETE FROM Items"));
    const char *values[] = {"3", "2.5", "7.0", "-1.25", "'12.5'", "'abc'", "''", "X'4142'", "NULL",
                            "9007199254740993", "39448.75", "'2008-01-02 06:00:00'"};
    for (const char *v : values)
        db.executeNative(QStringLiteral("INSERT INTO Items (Name, Amount, Qty, Ratio, TDate, Flag, Note) VALUES (%1, %1, %1, %1, %1, %1, %1)")
                             .arg(QLatin1String(v)));
    const QString select = QStringLiteral("SELECT Name, Amount, Qty, Ratio, TDate, Flag, Note FROM Items ORDER BY ID");
    const auto reads = [](jet::DataSet &s) {
        std::vector<std::string> out;
        const auto read = [&out](const auto &what) {
            try {
                out.push_back(what().toStdString());
            } catch (const jet::EDatabaseError &) {
                out.push_back("error");
            }
        };
        for (; !s.Eof(); s.Next())
            for (int i = 0; i < s.FieldCount(); ++i) {
                const jet::Field *f = s.Fields(i);
                read([f] { return QString::number(f->AsLargeInt()); });
                read([f] { return QString::number(f->AsInteger()); });
                read([f] { return QString::number(f->AsFloat(), 'g', 17); });
                read([f] { return QString::number(f->AsCurrency().raw); });
                read([f] { return QString::number(f->AsDateTime(), 'g', 17); });
                read([f] { return f->AsString(); });
                read([f] { return QString::number(f->AsBoolean()); });
                read([f] { return QString::number(f->IsNull()); });
                read([f] { return QString::fromLatin1(f->AsBytes().toHex()); });
                read([f] { return QString::fromLatin1(f->Value().typeName()) + f->Value().toString(); });
            }
        return out;
    };
    jet::DataSet stored(&db);
    stored.Open(select);
    lazy.SetFetchMode(jet::FetchMode::ForwardOnly);
    lazy.Open(select);
    const std::vector<std::string> expected = reads(stored);
    ASSERT_EQ(expected.size(), std::size(values) * 7 * 10);
    EXPECT_EQ(reads(lazy), expected);
}

// A write, a unit and its rollback on the connection wait for none of the rows not read yet, and
// the rows read after them are still those of the book before them, every one of them.
TEST_F(DataSetFetchTest, AWriteOnTheConnectionLeavesTheRestUnreadAndUnchanged)
{
    const std::vector<std::string> before = rows(all);
    openLazy();
    lazy.Next();
    const int held = lazy.FetchedCount();
    ASSERT_LT(held, Rows);
    db.execute(QStringLiteral("UPDATE Items SET Amount = Amount + 1000, Name = 'changed'"));
    {
        jet::Transaction unit(db);
        db.execute(QStringLiteral("DELETE FROM Items WHERE ID < 500"));
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('new')"));
        unit.commit();
    }
    {
        jet::Transaction unit(db);
        db.execute(QStringLiteral("DELETE FROM Items"));
        unit.rollback();
    }
    EXPECT_EQ(lazy.FetchedCount(), held);
    EXPECT_FALSE(lazy.AllFetched());
    lazy.First();
    EXPECT_EQ(rows(lazy), before);
    // A set opened now reads the book as the writes left it.
    openLazy();
    EXPECT_EQ(lazy.FieldByName("Name")->AsString(), QStringLiteral("new"));
    all.Open(Select);
    EXPECT_EQ(rows(lazy), rows(all));
}

// A set opened inside a unit reads the unit's own changes: it reads its rows on the connection, and
// reads the rest before the unit ends, so that neither the commit nor a rollback changes them.
TEST_F(DataSetFetchTest, ASetOpenedInsideAUnitReadsItsRowsBeforeTheUnitEnds)
{
    for (const bool commit : {false, true}) {
        all.Open(Select);
        jet::Transaction unit(db);
        db.execute(QStringLiteral("UPDATE Items SET Name = 'inside' WHERE ID > 990"));
        jet::DataSet inside(&db);
        inside.SetFetchMode(jet::FetchMode::OnDemand);
        inside.Open(Select);
        EXPECT_EQ(inside.FieldByName("Name")->AsString(), QStringLiteral("inside")) << commit;
        EXPECT_FALSE(inside.AllFetched());
        if (commit)
            unit.commit();
        else
            unit.rollback();
        EXPECT_TRUE(inside.AllFetched()) << commit;
        EXPECT_EQ(inside.RecordCount(), Rows) << commit;
    }
}

// Attaching a database, SQLite SQL of the connection's own and its close read the rest of the rows
// first: those rows stay the book's as it was at Open.
TEST_F(DataSetFetchTest, ScriptsAttachmentsAndTheCloseReadTheRestFirst)
{
    const QString other = folder.file(QStringLiteral("other.db"));
    {
        jet::Connection made;
        jet::OpenOptions create;
        create.create = true;
        made.open(other, create);
        made.executeNative(QStringLiteral("CREATE TABLE Other (A INTEGER)"));
    }
    const std::vector<std::function<void()>> steps = {
        [&] { db.executeNative(QStringLiteral("UPDATE Items SET Name = 'script'")); },
        [&] { db.attach(other, QStringLiteral("other")); },
        [&] { db.detach(QStringLiteral("other")); },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        all.Open(Select);
        const std::vector<std::string> now = rows(all);
        openLazy();
        steps[i]();
        EXPECT_TRUE(lazy.AllFetched()) << i;
        EXPECT_EQ(rows(lazy), now) << i;
    }
    openLazy();
    db.close();
    EXPECT_TRUE(lazy.AllFetched());
    all.First();
    EXPECT_EQ(rows(lazy), rows(all));
}

TEST_F(DataSetFetchTest, ForwardOnlyKeepsItsRowsWhenTheConnectionWrites)
{
    openLazy(jet::FetchMode::ForwardOnly);
    std::vector<std::string> seen = rows(lazy, 10);
    {
        jet::Transaction unit(db);
        db.execute(QStringLiteral("DELETE FROM Items WHERE ID < 500"));
        unit.rollback();
    }
    for (const std::string &row : rows(lazy))
        seen.push_back(row);
    EXPECT_EQ(seen, rows(all));
}

TEST_F(DataSetFetchTest, RowsStayReadableAfterTheConnectionCloses)
{
    openLazy();
    db.close();
    EXPECT_EQ(rows(lazy), rows(all));
}

TEST_F(DataSetFetchTest, EditAndAppendOnAPartlyReadSet)
{
    lazy.SetFetchMode(jet::FetchMode::OnDemand);
    lazy.Open(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    lazy.Edit();
    lazy.FieldByName("Name")->SetAsString(QStringLiteral("first"));
    lazy.Post();
    lazy.Append();
    lazy.FieldByName("Name")->SetAsString(QStringLiteral("last"));
    lazy.Post();
    EXPECT_EQ(lazy.RecNo(), Rows + 1);
    EXPECT_EQ(lazy.RecordCount(), Rows + 1);
    lazy.First();
    EXPECT_EQ(lazy.FieldByName("Name")->AsString(), QStringLiteral("first"));
    jet::DataSet check(&db);
    check.Open(QStringLiteral("SELECT count(*) AS N FROM Items"));
    EXPECT_EQ(check.FieldByName("N")->AsInteger(), Rows + 1);
}

} // namespace

namespace {

// What a view reads by row is what the cursor reads on that row, and reading never moves it.
TEST_F(DataSetFetchTest, ReadingByRowLeavesTheCursorAndFollowsTheView)
{
    openLazy();
    const int held = lazy.RowsHeld();
    ASSERT_GT(held, 0);
    ASSERT_LT(held, Rows);
    lazy.SetRecNo(3);
    jet::Field *name = lazy.FieldByName("Name");
    jet::Field *half = lazy.FieldByName("Half");
    for (int r : {0, held - 1}) {
        all.SetRecNo(r + 1);
        EXPECT_EQ(name->AsStringAt(r), all.FieldByName("Name")->AsString()) << r;
        EXPECT_EQ(half->ValueAt(r), all.FieldByName("Half")->Value()) << r;
    }
    EXPECT_EQ(lazy.RecNo(), 3);
    EXPECT_EQ(lazy.CurrentRow(), 2);
    EXPECT_TRUE(name->IsNullAt(held)) << "a row not read yet reads as NULL";
    EXPECT_TRUE(name->IsNullAt(-1));

    EXPECT_TRUE(lazy.FetchMore(10));
    EXPECT_EQ(lazy.RowsHeld(), held + 10);
    EXPECT_EQ(lazy.RecNo(), 3);
    while (lazy.FetchMore(400)) {
    }
    EXPECT_EQ(lazy.RowsHeld(), Rows);
    EXPECT_TRUE(lazy.AllFetched());

    // A sorted view is read in its order.
    lazy.SetSort(QStringLiteral("ID ASC"));
    EXPECT_EQ(lazy.FieldByName("ID")->AsStringAt(0), QStringLiteral("1"));
    EXPECT_EQ(lazy.FieldByName("ID")->AsStringAt(Rows - 1), QString::number(Rows));
}

TEST_F(DataSetFetchTest, TheRowBeingChangedReadsItsEdits)
{
    all.SetRecNo(2);
    all.Edit();
    all.FieldByName("Name")->SetAsString(QStringLiteral("changed"));
    EXPECT_EQ(all.FieldByName("Name")->AsStringAt(1), QStringLiteral("changed"));
    EXPECT_NE(all.FieldByName("Name")->AsStringAt(0), QStringLiteral("changed"));
    all.Cancel();
    EXPECT_NE(all.FieldByName("Name")->AsStringAt(1), QStringLiteral("changed"));

    all.Append();
    all.FieldByName("Name")->SetAsString(QStringLiteral("new"));
    EXPECT_EQ(all.CurrentRow(), -1);
    EXPECT_EQ(all.FieldByName("Name")->AsStringAt(all.RowsHeld()), QStringLiteral("new"));
    all.Cancel();
    EXPECT_TRUE(all.FieldByName("Name")->IsNullAt(all.RowsHeld()));

    all.Close();
    EXPECT_EQ(all.RowsHeld(), 0);
    EXPECT_EQ(all.CurrentRow(), -1);
}

} // namespace
} // namespace data_set_fetch_test
