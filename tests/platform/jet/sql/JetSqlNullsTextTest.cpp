// What the program's statements use most, run through the translator: Null through iif/switch/isnull/nz,
// + and & on texts and Null, True/False as -1/0, text comparisons and LIKE without case, \ and Mod,
// date literals. Each value is what Jet gives for the same expression.
#include "FixedSchema.h"
#include "TestDb.h"

#include <gtest/gtest.h>

namespace jet_sql_nulls_text_test {

namespace {

// Runs Jet selects against two known rows. GoogleTest builds a new fixture for each test, so each
// starts with a fresh database.
class JetSqlValues : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running on missing tables. TDate isn't listed
    // in the inserts and has no default, so it is Null in both rows. Amount is given as NULL in
    // row 2 because leaving it out would store its default of 0.
    void SetUp() override
    {
        ASSERT_EQ(m_db.exec(QString::fromLatin1(testTablesSql())), QString());
        // ID 1: texts differing in case only, Note and TDate Null; ID 2: all Null but Qty
        ASSERT_EQ(m_db.exec(QStringLiteral("insert into T (ID, Name, Note, Amount, Flag, Qty) values "
                                           "(1, 'Abc', NULL, 2.5, -1, 7);"
                                           "insert into T (ID, Name, Note, Amount, Flag, Qty) values "
                                           "(2, NULL, 'aBC', NULL, 0, -7);")),
                  QString());
    }

    // The first value of the first row of a Jet select; schema: all kinds known, or dates only.
    QVariant value(const QString &sql, bool datesOnly = false)
    {
        // The dates-only schema lives just for this call, which is enough because the statement is
        // translated and run within it.
        QString error, translated;
        const FixedSchema dates(testColumns(), true);
        const auto rows = m_db.jet(sql, datesOnly ? &dates : &m_schema, &error, &translated);
        // An EXPECT, because ASSERT needs a function that returns void.
        EXPECT_EQ(error, QString()) << sql.toStdString() << "\n -> " << translated.toStdString();
        // The marker keeps a select without rows apart from one that returns Null; both would
        // otherwise look like an invalid variant.
        return rows.isEmpty() ? QVariant(QStringLiteral("<no row>")) : rows[0].value(0);
    }
    // Used only in failure messages. GoogleTest evaluates the streamed part just when a check
    // fails, so the second run of the statement costs nothing otherwise.
    QString translated(const QString &sql)
    {
        QString error, t;
        m_db.jet(sql, &m_schema, &error, &t);
        return t;
    }

    TestDb m_db;
    // A member, so that it outlives each call that gets its address.
    FixedSchema m_schema{testColumns()};
};

// Results are compared as text, so a whole number passes whether it is stored as an integer or a
// double.
struct Case
{
    const char *jet;
    // An empty string means an empty text, which differs from "NULL": Note & '' gives the first,
    // Note & Note the second.
    const char *expected; // "NULL" for Null; else the value's text
};


TEST_F(JetSqlValues, NullPropagatesOrNotAsJetDoes)
{
    // Row 1 has a Null Note, so Note = 'x' is Null there, and so is its negation; both iif forms
    // therefore give n. In a where clause Null doesn't count as true, which is why Note <> 'x' and
    // not (Note = 'x') each count only row 2.
    const Case cases[] = {
        // iif/switch with a Null condition take the false part / skip the pair
        {"select iif(Note = 'x', 'y', 'n') from T where ID=1", "n"},
        {"select iif(null, 1, 2) from T where ID=1", "2"},
        {"select iif(not (Note = 'x'), 'y', 'n') from T where ID=1", "n"},
        {"select switch(Note = 'x', 'a', True, 'b') from T where ID=1", "b"},
        {"select switch(Qty = 1, 'a', Qty = 2, 'b') from T where ID=1", "NULL"},
        {"select iif(isnull(Note), 0, 1) from T where ID=1", "0"},
        {"select isnull(Note) from T where ID=1", "-1"},
        {"select isnull(Name) from T where ID=1", "0"},
        // + with a Null is Null, for texts as for numbers; & takes Null as ""
        {"select Name + Note from T where ID=1", "NULL"},
        {"select Note + Name from T where ID=1", "NULL"},
        {"select Name + null from T where ID=1", "NULL"},
        {"select Amount + Qty from T where ID=2", "NULL"},
        {"select Name & Note from T where ID=1", "Abc"},
        {"select Note & Note from T where ID=1", "NULL"},
        {"select Note & '' from T where ID=1", ""},
        {"select Name + cstr(Qty) from T where ID=1", "Abc7"},
        // a date joined with & is its text, a Null date nothing
        {"select #2024-01-02# & '' from T where ID=1", "2024-01-02"},
        {"select TDate & 'x' from T where ID=1", "x"},
        // comparisons with Null are Null, as values too
        {"select Note = 'x' from T where ID=1", "NULL"},
        {"select Note = null from T where ID=2", "NULL"},
        {"select Note in ('a', 'b') from T where ID=1", "NULL"},
        {"select count(*) from T where Note <> 'x'", "1"},
        {"select count(*) from T where not (Note = 'x')", "1"},
        // nz: the default, or "" in a query
        {"select nz(Note, 'd') from T where ID=1", "d"},
        {"select nz(Amount, 0) + 1 from T where ID=2", "1"},
        {"select nz(Note) from T where ID=1", ""},
        {"select nz(Name, 'd') from T where ID=1", "Abc"},
        // aggregates skip Nulls
        {"select sum(iif(Note is null, 1, 0)) from T", "1"},
    };
    // The values have to be the same when the schema can tell only date columns, and the
    // translator can't rely on knowing which columns are texts or numbers.
    for (const bool datesOnly : {false, true}) {
        for (const Case &c : cases) {
            const QVariant v = value(QString::fromUtf8(c.jet), datesOnly);
            // Null is tested first because toString would turn it into an empty string, the
            // expected result of other cases.
            const QString got = v.isNull() ? QStringLiteral("NULL") : v.toString();
            EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.jet << (datesOnly ? " (dates only)" : "") << "\n -> "
                                                          << translated(QString::fromUtf8(c.jet)).toStdString();
        }
    }
}

TEST_F(JetSqlValues, TrueIsMinusOne)
{
    // SQLite's own comparisons give 1, so these check that the sign is right wherever a truth
    // value is used as a number: (Qty > 0) + 0 has to be -1. not Flag has to swap -1 and 0. In the
    // like case abs gives 1.
    const Case cases[] = {
        {"select True from T where ID=1", "-1"},
        {"select False from T where ID=1", "0"},
        {"select 1 = 1 from T where ID=1", "-1"},
        {"select iif(Flag, 'y', 'n') from T where ID=1", "y"},
        {"select iif(Flag = True, 'y', 'n') from T where ID=1", "y"},
        {"select iif(Flag = False, 'y', 'n') from T where ID=2", "y"},
        {"select not Flag from T where ID=1", "0"},
        {"select not Flag from T where ID=2", "-1"},
        {"select (Qty > 0) and Flag from T where ID=1", "-1"},
        {"select (Qty > 0) + 0 from T where ID=1", "-1"},
        {"select iif(Qty > 0, True, False) from T where ID=1", "-1"},
        {"select count(*) from T where Flag", "1"},
        {"select count(*) from T where Flag = -1", "1"},
        {"select isnull(Note) = True from T where ID=1", "-1"},
        {"select abs(Name like 'a*') from T where ID=1", "1"},
    };
    for (const Case &c : cases) {
        const QVariant v = value(QString::fromUtf8(c.jet));
        const QString got = v.isNull() ? QStringLiteral("NULL") : v.toString();
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.jet << "\n -> " << translated(QString::fromUtf8(c.jet)).toStdString();
    }
}

TEST_F(JetSqlValues, TextsCompareWithoutCase)
{
    // Only Abc in row 1 and aBC in row 2 can match across a self join, which gives 1. With & ''
    // the Null Name of row 2 also equals the Null Note of row 1, as two empty texts, which gives
    // 2; the iif form keeps the Nulls and stays at 1. NOCASE on a column doesn't carry over to an
    // expression such as Name & '', so those need their own handling. The between case shows it:
    // by byte order Abc would come after ABD.
    const Case cases[] = {
        {"select count(*) from T where Name = 'ABC'", "1"},
        {"select count(*) from T where 'abc' = Name", "1"},
        {"select count(*) from T where Name = Note", "0"},
        {"select count(*) from T a, T b where a.Name = b.Note", "1"},
        {"select count(*) from T a, T b where left(a.Name, 2) = left(b.Note, 2)", "1"},
        // Abc = aBC, and Null & "" = Null & ""
        {"select count(*) from T a, T b where a.Name & '' = b.Note & ''", "2"},
        {"select count(*) from T a, T b where iif(a.ID > 0, a.Name, '') = iif(b.ID > 0, b.Note, '')", "1"},
        {"select count(*) from T where ucase(Name) = lcase(Name)", "1"},
        {"select count(*) from T where Name & '' in ('ABC')", "1"},
        {"select count(*) from T where 'ABC' = 'abc'", "2"},
        {"select count(*) from T where Name < 'B'", "1"},
        {"select count(*) from T where Name > 'ABB'", "1"},
        {"select count(*) from T where Name & '' between 'ABB' and 'ABD'", "1"},
        {"select count(*) from T where Name like 'a*'", "1"},
        {"select count(*) from T where Name like 'A?C'", "1"},
        {"select count(*) from T where Note like '%BC'", "1"},
        {"select count(*) from T where Name like '[a]bc'", "1"},
        {"select count(*) from T where Name like '[!x]bc'", "1"},
        {"select count(*) from T where Name like '[a-b]*'", "1"},
        {"select count(*) from T where Name like 'ab' & '*'", "1"},
        {"select count(*) from T where Name not like 'ab*'", "0"},
        {"select count(*) from T where Note not like 'ab*'", "0"},
        {"select count(*) from T where Qty like '#'", "1"},
        {"select count(*) from T where Note like null", "0"},
    };
    for (const Case &c : cases) {
        const QVariant v = value(QString::fromUtf8(c.jet));
        const QString got = v.isNull() ? QStringLiteral("NULL") : v.toString();
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.jet << "\n -> " << translated(QString::fromUtf8(c.jet)).toStdString();
    }
}

TEST_F(JetSqlValues, IntegerDivisionModAndDates)
{
    const Case cases[] = {
        {"select 7 \\ 2 from T where ID=1", "3"},
        {"select -7 \\ 2 from T where ID=1", "-3"},
        {"select 7.5 \\ 2 from T where ID=1", "4"},
        {"select 6.5 \\ 2 from T where ID=1", "3"},
        {"select Qty \\ 2 from T where ID=2", "-3"},
        {"select 8 \\ 2 * 2 from T where ID=1", "2"},
        {"select -7 mod 3 from T where ID=1", "-1"},
        {"select 7 mod -3 from T where ID=1", "1"},
        {"select 7.5 mod 2 from T where ID=1", "0"},
        {"select 1 + 7 mod 3 from T where ID=1", "2"},
        {"select 7 mod 3 * 2 from T where ID=1", "1"},
        {"select Amount mod 2 from T where ID=2", "NULL"},
        {"select Amount \\ 2 from T where ID=2", "NULL"},
        {"select 7 / 2 from T where ID=1", "3.5"},
        {"select 2 ^ 3 ^ 2 from T where ID=1", "64"},
        {"select -2 ^ 2 from T where ID=1", "-4"},
        {"select #1/2/2024# from T where ID=1", "45293"},
        {"select #2024-01-02# from T where ID=1", "45293"},
        {"select #13/1/2024# from T where ID=1", "45304"},
        {"select #2024-01-02 12:00:00# from T where ID=1", "45293.5"},
        {"select #1/2/2024 6:00 PM# from T where ID=1", "45293.75"},
        {"select #2024-01-02# + 1 from T where ID=1", "45294"},
        {"select #2024-01-03# - #2024-01-01# from T where ID=1", "2"},
    };
    for (const Case &c : cases) {
        // Dates come back as plain day numbers here, with the time as the fraction: 6:00 PM on day
        // 45293 is 45293.75.
        const QVariant v = value(QString::fromUtf8(c.jet));
        const QString got = v.isNull() ? QStringLiteral("NULL") : v.toString();
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.jet << "\n -> " << translated(QString::fromUtf8(c.jet)).toStdString();
    }
}

} // namespace
} // namespace jet_sql_nulls_text_test
