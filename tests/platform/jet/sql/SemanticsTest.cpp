// Jet's meaning kept on SQLite: statements written in Jet SQL, translated, run on an in-memory
// database with the book's storage conventions, and their rows checked.
#include "FixedSchema.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets a new object of this class, and with it an empty in-memory database, so rows of T
// are numbered from 1 in the order a test inserts them. Several tests rely on that, with
// conditions such as ID=1 or ID<>3. A statement goes through jet(), which translates and runs it;
// value() and column() reduce its rows to one cell or one column.
class Semantics : public ::testing::Test
{
protected:
    // exec returns an empty string on success. A fatal failure here keeps the test body from
    // running on missing tables.
    void SetUp() override { ASSERT_EQ(m_db.exec(QString::fromLatin1(testTablesSql())), QString()); }

    // Runs Jet SQL; fails the test on any error.
    QList<QVariantList> jet(const QString &sql, const jet::SchemaInfo *schema = nullptr)
    {
        // Both texts are kept so that a failure shows the Jet statement next to the SQL it became.
        // The check is an EXPECT because the fatal ASSERT macros need a function returning void.
        // After a failure the test goes on, so tests that index several rows assert the row count
        // first.
        QString error, translated;
        // A null schema means the test's own m_schema here, not a translation without a schema.
        const auto rows = m_db.jet(sql, schema ? schema : &m_schema, &error, &translated);
        EXPECT_EQ(error, QString()) << sql.toStdString() << "\n -> " << translated.toStdString();
        return rows;
    }
    // The first cell of the first row. A result without rows gives an invalid QVariant, which
    // toInt() reads as 0 and toString() as an empty text.
    QVariant value(const QString &sql, const jet::SchemaInfo *schema = nullptr)
    {
        const auto rows = jet(sql, schema);
        return rows.isEmpty() ? QVariant() : rows[0].value(0);
    }
    // The first column of every row as text, in row order. NULL comes out as an empty string and a
    // number as its digits, so a stored -1 is compared as "-1".
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const QVariantList &r : jet(sql))
            out << r.value(0).toString();
        return out;
    }

    TestDb m_db;
    // Tells the translator which columns are dates, texts or numbers. It has to agree with the
    // tables that SetUp creates.
    FixedSchema m_schema{testColumns()};
};

TEST_F(Semantics, QuotedTextRoundTrips)
{
    // The program doubles inner double quotes (EscapeQuotes); the stored text has one.
    jet(QString::fromUtf8(R"(insert into T (Name, Note) values ("他说""好""", 'it''s'))"));
    const auto rows = jet(QStringLiteral("select Name, Note from T"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QString::fromUtf8(R"(他说"好")"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("it's"));
    // The search text is doubled in the same way as the inserted one, so both are undone to the
    // same value and the row is found.
    EXPECT_EQ(value(QString::fromUtf8(R"(select count(*) from T where Name="他说""好""")")).toInt(), 1);
}

TEST_F(Semantics, EscapedTextStaysText)
{
    // These two rows take ID 1 and 2, which leaves ID 3 for the text with the quote.
    jet(QStringLiteral(R"(insert into T (Name) values ("other"))"));
    jet(QStringLiteral(R"(insert into T (Name) values ("Note"))"));
    // A value that would end the literal and add a condition if it were pasted unescaped.
    const QString evil = QStringLiteral(R"(a" or 1=1 --)");
    QString escaped = evil;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    jet(QStringLiteral(R"(insert into T (Name) values ("%1"))").arg(escaped));
    // Only the row holding exactly that text may come back. If the quote ended the literal, 1=1
    // would let the other two rows through as well.
    EXPECT_EQ(column(QStringLiteral(R"(select Name from T where Name="%1")").arg(escaped)), QStringList{evil});
    // The one row with this text has ID 3, so the part after the literal excludes it and the count
    // is 0. This shows that the condition behind the "--" is still in force.
    EXPECT_EQ(value(QStringLiteral(R"(select count(*) from T where Name="%1" and ID<>3)").arg(escaped)).toInt(), 0);
    // a text equal to a column's name is a text
    EXPECT_EQ(column(QStringLiteral(R"(select Name from T where Name="Note")")), QStringList{QStringLiteral("Note")});
    // a misspelt name is an error, as in Jet, not a text
    QString error;
    // Called on m_db directly because jet() would fail the test on the expected error. The
    // translator passes the unknown name on in brackets, and SQLite refuses it. In double quotes
    // SQLite could have taken it for a text.
    m_db.jet(QStringLiteral("select Nmae from T"), &m_schema, &error);
    EXPECT_TRUE(error.contains(QLatin1String("no such column"))) << error.toStdString();
    // and so is one in single quotes holding double ones
    EXPECT_EQ(column(QStringLiteral(R"(select Name from T where Name='a" or 1=1 --')")), QStringList{evil});
}

TEST_F(Semantics, QuotedDatesMeetDateLiterals)
{
    // Three ways of writing a date: quoted in an INSERT, as a # literal, and quoted with a time in
    // an UPDATE. All have to end up as the same kind of number, or the comparisons below would set
    // text against numbers.
    jet(QStringLiteral(R"(insert into T (Name, TDate) values ("a", "2024-01-15"))"));
    jet(QStringLiteral(R"(insert into T (Name, TDate) values ("b", #2024-01-16#))"));
    jet(QStringLiteral(R"(update T set TDate="2024-01-17 12:00:00" where Name="b")"));
    EXPECT_EQ(column(QStringLiteral("select Name from T where TDate=#2024-01-15#")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(column(QStringLiteral(R"(select Name from T where TDate="2024-01-15")")), QStringList{QStringLiteral("a")});
    // Row b holds noon of the 17th, 45308.5, which is greater than 45308, the start of that day.
    // Row a, at 45306, stays out.
    EXPECT_EQ(column(QStringLiteral(R"(select Name from T where TDate>"2024-01-17")")), QStringList{QStringLiteral("b")});
    // stored as the day count: 2024-01-15 is day 45306
    EXPECT_EQ(m_db.rows(QStringLiteral("SELECT TDate FROM T WHERE Name='a'"))[0][0].toDouble(), 45306.0);
    // Read with plain SQLite SQL, past the translator, to see what is stored: 45306 plus two days
    // is 45308, and noon adds a half.
    EXPECT_EQ(m_db.rows(QStringLiteral("SELECT TDate FROM T WHERE Name='b'"))[0][0].toDouble(), 45308.5);
    EXPECT_EQ(value(QStringLiteral(R"(select format(TDate,"yyyy-mm-dd") from T where Name="a")")).toString(),
              QStringLiteral("2024-01-15"));
    // In this format mm is the month and nn the minutes.
    EXPECT_EQ(value(QStringLiteral(R"(select format(TDate,"yyyy-mm-dd hh:nn") from T where Name="b")")).toString(),
              QStringLiteral("2024-01-17 12:00"));
}

TEST_F(Semantics, ReusedAliasWithIif)
{
    jet(QStringLiteral("insert into T (Name, Qty, Amount) values (\"a\", 3, 10)"));
    jet(QStringLiteral("insert into T (Name, Qty, Amount) values (\"b\", -2, 10)"));
    // Net is built from Inc and Decr, which are built from V. Row a has V = 3*10 = 30, so Inc is
    // 30, Decr 0 and Net 30. Row b has V = -2*10 = -20, so Inc is 0, Decr 20 and Net -20.
    const auto rows = jet(QStringLiteral(
        "select Name, Qty*Amount as V, iif(V>0,V,0) as Inc, iif(V<0,abs(V),0) as Decr, Inc-Decr as Net from T order by Name"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][2].toInt(), 30);
    EXPECT_EQ(rows[0][3].toInt(), 0);
    EXPECT_EQ(rows[0][4].toInt(), 30);
    EXPECT_EQ(rows[1][2].toInt(), 0);
    EXPECT_EQ(rows[1][3].toInt(), 20);
    EXPECT_EQ(rows[1][4].toInt(), -20);
    // over a group: the alias of an aggregate
    EXPECT_EQ(value(QStringLiteral("select sum(Qty) as S, iif(S>0,\"up\",\"down\") as D from T")).toInt(), 1);
    // The sum is 3-2 = 1, which is above 0 and gives "up". The condition has to see the whole
    // group's sum, not the Qty of one row.
    EXPECT_EQ(jet(QStringLiteral("select sum(Qty) as S, iif(S>0,\"up\",\"down\") as D from T"))[0][1].toString(),
              QStringLiteral("up"));
}

TEST_F(Semantics, DatePartQuarter)
{
    jet(QStringLiteral("insert into T (Name, TDate) values (\"jan\", #2024-01-15#)"));
    jet(QStringLiteral("insert into T (Name, TDate) values (\"may\", #2024-05-01#)"));
    // The last second of the year is a day count just below the next whole day. Rounding it up
    // would move it to 2025 and report quarter 1 instead of 4.
    jet(QStringLiteral("insert into T (Name, TDate) values (\"dec\", #2024-12-31 23:59:59#)"));
    EXPECT_EQ(column(QStringLiteral("select datepart(\"q\",TDate) from T order by TDate")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(column(QStringLiteral("select Name from T where datepart(\"yyyy\",[TDate])=2024 and datepart(\"m\",TDate)=5")),
              QStringList{QStringLiteral("may")});
}

TEST_F(Semantics, CurrencySumRoundsToFourPlaces)
{
    for (int k = 0; k < 10; ++k)
        jet(QStringLiteral("insert into T (Name, Amount) values (\"x\", 0.1)"));
    // Adding 0.1 ten times in doubles one by one gives 0.9999999999999999. Times 10000 and
    // rounded, that is exactly 10000, so the division gives exactly 1.0 and a plain equality check
    // is enough.
    const double sum = value(QStringLiteral("select sum(Amount) as S from T")).toDouble();
    EXPECT_NE(sum, 1.0); // the REAL sum carries the binary error...
    EXPECT_EQ(std::round(sum * 10000.0) / 10000.0, 1.0); // ...which reading to four places removes
    // The same rounding done inside the SQL, by either function, must also give exactly 1.0.
    EXPECT_EQ(value(QStringLiteral("select ccur(sum(Amount)) from T")).toDouble(), 1.0);
    EXPECT_EQ(value(QStringLiteral("select round(sum(Amount), 4) from T")).toDouble(), 1.0);
}

TEST_F(Semantics, YesNoReadsMinusOneAndZero)
{
    // The four rows cover true, false, a quoted "-1" and no value at all. The last one has to read
    // 0, not NULL, or "not Flag" would leave it out.
    jet(QStringLiteral("insert into T (Name, Flag) values (\"yes\", true)"));
    jet(QStringLiteral("insert into T (Name, Flag) values (\"no\", false)"));
    jet(QStringLiteral("insert into T (Name, Flag) values (\"text\", \"-1\")"));
    jet(QStringLiteral("insert into T (Name) values (\"unset\")"));
    EXPECT_EQ(column(QStringLiteral("select Flag from T order by ID")),
              (QStringList{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("0")}));
    // The row written with the quoted "-1" has to match true just as the first one does.
    EXPECT_EQ(column(QStringLiteral("select Name from T where Flag=true order by ID")),
              (QStringList{QStringLiteral("yes"), QStringLiteral("text")}));
    EXPECT_EQ(column(QStringLiteral("select Name from T where not Flag order by ID")),
              (QStringList{QStringLiteral("no"), QStringLiteral("unset")}));
    // conditions used as values are Jet's -1/0 too
    EXPECT_EQ(column(QStringLiteral("select Flag<>0, not Flag, isnull(Note), 2>1 from T where Name=\"no\"")).value(0),
              QStringLiteral("0"));
    // For this row Flag is 0 and Note was never set, so the first item is 0 and the other three
    // are true. SQLite itself would give 1 for true; Jet gives -1.
    const auto row = jet(QStringLiteral("select Flag<>0, not Flag, isnull(Note), Name like \"n*\" from T where Name=\"no\""));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][1].toInt(), -1);
    EXPECT_EQ(row[0][2].toInt(), -1);
    EXPECT_EQ(row[0][3].toInt(), -1);
    // The result of NOT is stored here, so a 1 in place of -1 would stay in the table and no
    // longer equal true. The values -1, 0, -1, 0 turn into 0, -1, 0, -1.
    jet(QStringLiteral("update T set Flag=not Flag"));
    EXPECT_EQ(column(QStringLiteral("select Flag from T order by ID")),
              (QStringList{QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("-1")}));
}

TEST_F(Semantics, LikeAndComparisonsIgnoreCase)
{
    // The insertion order fixes the IDs, and with them the order of the names expected below.
    for (const char *name : {"aXb", "axb", "ab", "xa", "50%off", "500ff"})
        jet(QStringLiteral("insert into T (Name) values (\"%1\")").arg(QLatin1String(name)));
    const QStringList withX{QStringLiteral("aXb"), QStringLiteral("axb"), QStringLiteral("xa")};
    // Both wildcard styles, % and *, are accepted, and the case of the x in the pattern does not
    // matter.
    EXPECT_EQ(column(QStringLiteral("select Name from T where Name like \"%x%\" order by ID")), withX);
    EXPECT_EQ(column(QStringLiteral("select Name from T where Name like \"*X*\" order by ID")), withX);
    // The question mark stands for exactly one character, so "ab" does not match.
    EXPECT_EQ(column(QStringLiteral("select Name from T where Name like \"a?b\" order by ID")),
              (QStringList{QStringLiteral("aXb"), QStringLiteral("axb")}));
    // In brackets the percent sign is an ordinary character. As a wildcard it would let "500ff"
    // match too.
    EXPECT_EQ(column(QStringLiteral("select Name from T where Name like \"50[%]*\"")), QStringList{QStringLiteral("50%off")});
    // The # takes one digit, here the 0, and the next character must be a real percent sign. In
    // "500ff" that place holds another 0.
    EXPECT_EQ(column(QStringLiteral("select Name from T where Name like \"5#[%]*\"")), QStringList{QStringLiteral("50%off")});
    EXPECT_EQ(column(QStringLiteral("select Name from T where Name=\"AXB\" order by ID")),
              (QStringList{QStringLiteral("aXb"), QStringLiteral("axb")}));
    // an expression, not a column: the comparison still ignores case
    EXPECT_EQ(column(QStringLiteral("select Name from T where iif(ID>0,Name,\"\")=\"AXB\" order by ID")),
              (QStringList{QStringLiteral("aXb"), QStringLiteral("axb")}));
    // The members of an IN list are compared without regard to case too.
    EXPECT_EQ(column(QStringLiteral("select Name from T where Name in (\"AB\", \"XA\") order by ID")),
              (QStringList{QStringLiteral("ab"), QStringLiteral("xa")}));
}

TEST_F(Semantics, PlusJoinsTextsAndAddsNumbers)
{
    jet(QStringLiteral("insert into T (Name, Note, Qty, Amount) values (\"ab\", \"cd\", 2, 1.5)"));
    // The items are text with text, number with number, a chain of three texts, and a number with
    // a quoted number. The last is an addition: 2 and "3" give 5, not "23".
    const QString sql = QStringLiteral("select Name + Note, Qty + Amount, Name + \"-\" + cstr(Qty), Qty + \"3\" from T");
    // with a schema that knows the columns' kinds, and with one that knows only the dates
    const FixedSchema datesOnly(testColumns(), true);
    // The casts give both list elements one pointer type, which the loop needs to deduce its list.
    // With the second schema the text joins are decided by the values at run time, and the results
    // must not differ.
    for (const jet::SchemaInfo *s : {static_cast<const jet::SchemaInfo *>(&m_schema), static_cast<const jet::SchemaInfo *>(&datesOnly)}) {
        const auto rows = jet(sql, s);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toString(), QStringLiteral("abcd"));
        EXPECT_EQ(rows[0][1].toDouble(), 3.5);
        EXPECT_EQ(rows[0][2].toString(), QStringLiteral("ab-2"));
        EXPECT_EQ(rows[0][3].toInt(), 5);
    }
    // The & operator skips a null and still gives "ab2", whereas + with a null gives null.
    EXPECT_EQ(value(QStringLiteral("select Name & Qty & null from T")).toString(), QStringLiteral("ab2"));
    // 2/4 is 0.5 with the slash and 0 with the backslash. SQLite's own slash would divide two
    // integers to 0.
    EXPECT_EQ(value(QStringLiteral("select Qty / 4 from T")).toDouble(), 0.5);
    EXPECT_EQ(value(QStringLiteral("select Qty \\ 4 from T")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select 7 mod Qty from T")).toInt(), 1);
}

TEST_F(Semantics, TopWithOrderBy)
{
    // Qty becomes (k*3)%5, so n1 to n5 get 3, 1, 4, 2 and 0. No value repeats, which leaves no
    // ties to blur the expected order.
    for (int k = 1; k <= 5; ++k)
        jet(QStringLiteral("insert into T (Name, Qty) values (\"n%1\", %2)").arg(k).arg((k * 3) % 5));
    EXPECT_EQ(column(QStringLiteral("select top 2 Name from T order by Qty desc")),
              (QStringList{QStringLiteral("n3"), QStringLiteral("n1")}));
    EXPECT_EQ(column(QStringLiteral("select top 3 Name from T order by Qty, Name")),
              (QStringList{QStringLiteral("n5"), QStringLiteral("n2"), QStringLiteral("n4")}));
    // The limit belongs to the inner select and must apply after its ordering: n5 has the lowest
    // Qty, 0.
    EXPECT_EQ(value(QStringLiteral("select (select top 1 Name from T order by Qty) as first from T where ID=1")).toString(),
              QStringLiteral("n5"));
}

TEST_F(Semantics, JoinedUpdateAndDelete)
{
    // T gets the rows 1 and 2, but the row in U points only to the first, so each joined statement
    // has one matched and one unmatched row.
    jet(QStringLiteral("insert into T (Name) values (\"t1\")"));
    jet(QStringLiteral("insert into T (Name) values (\"t2\")"));
    jet(QStringLiteral("insert into U (TID, Label, UDate) values (1, \"from u\", #2024-03-01#)"));
    // The second row has no partner and keeps its NULL Note, which column() shows as an empty
    // string.
    jet(QStringLiteral("update T a, U b set a.Note=b.Label, a.TDate=b.UDate where a.ID=b.TID"));
    EXPECT_EQ(column(QStringLiteral("select Note from T order by ID")), (QStringList{QStringLiteral("from u"), QString()}));
    // Qty was not given on insert and starts at 0, so the matched row becomes 5 and the other
    // stays 0.
    jet(QStringLiteral("update T inner join U on T.ID=U.TID set T.Qty=T.Qty+5"));
    EXPECT_EQ(column(QStringLiteral("select Qty from T order by ID")), (QStringList{QStringLiteral("5"), QStringLiteral("0")}));
    // A left join keeps the unmatched row, with a null Label, so this statement updates both rows.
    jet(QStringLiteral("update T left join U on T.ID=U.TID set T.Note=iif(isnull(U.Label),\"none\",U.Label)"));
    EXPECT_EQ(column(QStringLiteral("select Note from T order by ID")), (QStringList{QStringLiteral("from u"), QStringLiteral("none")}));
    // Only rows of T are deleted; the joined row of U stays and is needed by the next statement.
    jet(QStringLiteral("delete a.* from T a inner join U b on a.ID=b.TID"));
    EXPECT_EQ(column(QStringLiteral("select Name from T")), QStringList{QStringLiteral("t2")});
    // T now holds only ID 2, so the U row with TID 1 has no partner and goes.
    jet(QStringLiteral("delete from U u where not exists (select ID from T where ID=u.TID)"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from U")).toInt(), 0);
}

TEST_F(Semantics, UnionsDerivedTablesAndDdl)
{
    jet(QStringLiteral("insert into T (Name, Qty) values (\"b\", 2)"));
    jet(QStringLiteral("insert into T (Name, Qty) values (\"a\", 1)"));
    // UNION removes duplicates, so the two "<all>" rows become one. It sorts first because "<"
    // comes before the letters.
    EXPECT_EQ(column(QStringLiteral("select Name from T union select \"<all>\" from T order by Name")),
              (QStringList{QStringLiteral("<all>"), QStringLiteral("a"), QStringLiteral("b")}));
    // A derived table in Jet's bracket form, closed by "]." instead of a parenthesis. The sum is
    // 2+1 = 3.
    EXPECT_EQ(value(QStringLiteral("select sum(q) from [select Qty as q from T where Qty>0]. as x")).toInt(), 3);
    jet(QStringLiteral("create table TbTmp(AcctId long, Quant currency, Done bit, CONSTRAINT pk PRIMARY KEY(AcctId))"));
    jet(QStringLiteral("create index idx on TbTmp(Quant)"));
    jet(QStringLiteral("create table TbTmp2(ID counter, N text(10))"));
    jet(QStringLiteral("create index idx on TbTmp2(N)")); // the same index name on another table
    jet(QStringLiteral("insert into TbTmp (AcctId) values (7)"));
    // The columns left out on insert read 0 rather than NULL.
    EXPECT_EQ(jet(QStringLiteral("select AcctId, Quant, Done from TbTmp"))[0], (QVariantList{7, 0, 0}));
    jet(QStringLiteral("insert into TbTmp2 (N) values (\"x\")"));
    jet(QStringLiteral("insert into TbTmp2 (N) values (\"y\")"));
    jet(QStringLiteral("delete from TbTmp2 where N=\"y\""));
    jet(QStringLiteral("insert into TbTmp2 (N) values (\"z\")"));
    // The deleted row had the highest ID, 2, and the next insert still gets 3. A counter does not
    // hand out a number again.
    EXPECT_EQ(column(QStringLiteral("select ID from TbTmp2 order by ID")), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    jet(QStringLiteral("select Name, Qty into TbCopy from T where Qty>1"));
    EXPECT_EQ(column(QStringLiteral("select Name from TbCopy")), QStringList{QStringLiteral("b")});
    jet(QStringLiteral("alter table TbTmp add column Extra text(5)"));
    jet(QStringLiteral("alter table TbTmp alter column Extra text(50)"));
    // Both tables have an index called idx, so the table name decides which one is dropped.
    jet(QStringLiteral("drop index idx on TbTmp"));
    jet(QStringLiteral("drop table TbCopy"));
    QString error;
    // Run on m_db directly because the error is expected here.
    m_db.jet(QStringLiteral("alter table TbTmp alter column Missing text(5)"), &m_schema, &error);
    EXPECT_FALSE(error.isEmpty()); // Jet too refuses a column that does not exist
}

} // namespace
