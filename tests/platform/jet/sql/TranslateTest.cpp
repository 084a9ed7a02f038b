// Jet SQL in, SQLite SQL out: the text of the translation for each construct, and the refusals.
#include "FixedSchema.h"
#include "JetSql.h"

#include <gtest/gtest.h>

namespace translate_test {

namespace {

// One line of the tables below: a Jet statement and the exact text expected for it. That text is
// SQLite SQL or, for a refused statement, "ERROR: " followed by the message. Whole texts are
// compared, so a change in spacing, brackets or parentheses fails a case even when the SQL means
// the same.
struct Case
{
    const char *jet;
    const char *sqlite;
};

// GoogleTest finds this function through the namespace of Case, so it has to stay beside it. With
// it a failed case is named by its Jet statement instead of by the bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.jet; }

// Built on the first call and then shared by the tests, so it does not depend on the order in
// which global objects are initialized.
const FixedSchema &schema()
{
    static const FixedSchema s(testColumns());
    return s;
}

// Folds the two outcomes of a translation into one string, so that a table can hold SQL and
// refusals alike. Leaving out the schema uses the shared one, while passing nullptr translates
// with no schema at all. The input is read as UTF-8 because some cases hold text beyond ASCII.
QString tr(const char *jet, const jet::SchemaInfo *s = &schema(), jet::TranslateOptions o = {})
{
    const jet::Translation t = jet::translate(QString::fromUtf8(jet), s, o);
    return t.error.isEmpty() ? t.sql : QStringLiteral("ERROR: ") + t.error;
}

// Carries the parameter for the one test body below. Each table instantiates it again under its
// own prefix, and a new case needs only a new line in a table.
class Translate : public ::testing::TestWithParam<Case>
{
};

TEST_P(Translate, Text)
{
    // Compared as std::string so that GoogleTest prints both texts readably when they differ.
    EXPECT_EQ(tr(GetParam().jet).toStdString(), std::string(GetParam().sqlite));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Literals, Translate, ::testing::Values(
    // Either quote makes a text literal, whatever it holds; inner doubled quotes are undone.
    Case{R"(select * from T where Name="a""b")", R"(SELECT * FROM [T] WHERE [Name]='a"b' COLLATE NOCASE)"},
    Case{R"(select * from T where Name='it''s')", R"(SELECT * FROM [T] WHERE [Name]='it''s' COLLATE NOCASE)"},
    Case{R"(select * from T where Name="a"" or 1=1 --")", R"(SELECT * FROM [T] WHERE [Name]='a" or 1=1 --' COLLATE NOCASE)"},
    Case{R"(select * from T where Name="x' or 'a'='a")", R"(SELECT * FROM [T] WHERE [Name]='x'' or ''a''=''a' COLLATE NOCASE)"},
    Case{R"(select * from T where Name="Note")", R"(SELECT * FROM [T] WHERE [Name]='Note' COLLATE NOCASE)"},
    Case{R"(select "a;b" as x, 'c#d#' as y)", R"(SELECT 'a;b' AS [x],'c#d#' AS [y])"},
    Case{"select 1.5, .5, 1E3, &H1F, &HFFFF, &H10000", "SELECT 1.5,.5,1E3,31,-1,65536"},
    Case{"select true, false, null", "SELECT (-1),0,NULL"},
    Case{"select -Qty, - -Qty, Qty - -1 from T", R"(SELECT -[Qty],-(-[Qty]),[Qty]-(-1) FROM [T])"}
));

// A date becomes its day count with the time as a fraction: 2024-01-15 is 45306, noon adds 0.5 and
// 10:30 adds 10.5/24 = 0.4375. Before day 0, 1899-12-30, the time counts away from zero, so 06:00
// on the day before is -1.25, not -0.75. Negative values are put in parentheses, since "--" would
// start a comment in SQLite. A quoted date is converted on either side of a comparison, in BETWEEN
// and IN, in SET, and in the VALUES position that belongs to a date column. A text there that is
// no date is an error.
INSTANTIATE_TEST_SUITE_P(Dates, Translate, ::testing::Values(
    Case{"select * from T where TDate=#2024-01-15#", R"(SELECT * FROM [T] WHERE [TDate]=45306)"},
    Case{"select * from T where TDate=#1/15/2024#", R"(SELECT * FROM [T] WHERE [TDate]=45306)"},
    Case{"select * from T where TDate<#2024-01-15 12:00#", R"(SELECT * FROM [T] WHERE [TDate]<45306.5)"},
    Case{"select #1899-12-29 06:00#, Qty-#1899-12-29# from T", R"(SELECT (-1.25),[Qty]-(-1) FROM [T])"},
    // Quoted dates become day counts where a date column takes them...
    Case{R"(select * from T where TDate>="2024-01-15")", R"(SELECT * FROM [T] WHERE [TDate]>=45306)"},
    Case{R"(select * from T where "2024-01-15"<TDate)", R"(SELECT * FROM [T] WHERE 45306<[TDate])"},
    Case{R"(select * from T a, U b where b.UDate="2024/1/15 10:30:00" and a.ID=b.TID)",
         R"(SELECT * FROM [T] AS [a],[U] AS [b] WHERE ([b].[UDate]=45306.4375) AND ([a].[ID]=[b].[TID]))"},
    Case{R"(select * from T where TDate between "2024-01-01" and "2024-01-31")",
         R"(SELECT * FROM [T] WHERE [TDate] BETWEEN 45292 AND 45322)"},
    Case{R"(select * from T where TDate in ("2024-01-01", "2024-01-02"))", R"(SELECT * FROM [T] WHERE [TDate] IN(45292,45293))"},
    Case{R"(update T set TDate="2024-01-15 12:00:00", Name="2024-01-15" where ID=1)",
         R"(UPDATE [T] SET [TDate]=45306.5,[Name]='2024-01-15' WHERE [ID]=1)"},
    Case{R"(insert into T (Name, TDate, Note) values ("2024-01-15", "2024-01-15", "x"))",
         R"(INSERT INTO [T]([Name],[TDate],[Note]) VALUES('2024-01-15',45306,'x'))"},
    Case{R"(select * from T where Max(TDate)="2024-01-15")", R"(SELECT * FROM [T] WHERE max([TDate])=45306)"},
    // ...and nowhere else.
    Case{R"(select * from T where Name="2024-01-15")", R"(SELECT * FROM [T] WHERE [Name]='2024-01-15' COLLATE NOCASE)"},
    Case{R"(select * from T where TDate="")", "ERROR: Data type mismatch in criteria expression: '' is not a date."},
    Case{"select * from T where TDate=#13/45/2024#", "ERROR: Syntax error in date in query expression '#13/45/2024#'."}
));

INSTANTIATE_TEST_SUITE_P(Names, Translate, ::testing::Values(
    Case{"select [Name], [a.Name], [a].[Note] from [T] as a", R"(SELECT [Name],[a].[Name],[a].[Note] FROM [T] AS [a])"},
    Case{"select [my col] from [my table] m order by [m.my col]", R"(SELECT [my col] FROM [my table] AS [m] ORDER BY [m].[my col])"},
    Case{"SELECT name FROM t WHERE id=1", R"(SELECT [name] FROM [t] WHERE [id]=1)"},
    Case{"select Type, Value, Key, Left(Name,1) from T", R"(SELECT [Type],[Value],[Key],jet_left([Name],1) FROM [T])"},
    Case{"select * from lslink.TBSecuPrice", R"(SELECT * FROM [lslink].[TBSecuPrice])"}
));

// Joined changes are rebuilt around rowid. A joined DELETE selects the rowids of its target table
// in a subquery and deletes those rows. A joined UPDATE computes the new values in the subquery
// __j, as __v1, __v2 and so on, next to the target's rowid as __rid, and the outer statement
// matches rows on it. An update that sets columns of two tables does not fit this form and is
// refused. TOP n becomes a LIMIT at the end of its own select, so one in a subquery stays inside
// it. One value for two named columns is an error.
INSTANTIATE_TEST_SUITE_P(Statements, Translate, ::testing::Values(
    Case{"delete * from T where ID=1", R"(DELETE FROM [T] WHERE [ID]=1)"},
    Case{"delete from T", R"(DELETE FROM [T])"},
    Case{"delete a.* from T as a where not exists (select ID from U where TID=a.ID)",
         R"(DELETE FROM [T] AS [a] WHERE NOT EXISTS(SELECT [ID] FROM [U] WHERE [TID]=[a].[ID]))"},
    Case{R"(delete a.* from T a inner join U b on a.ID=b.TID where b.Label="x")",
         R"(DELETE FROM [T] WHERE rowid IN(SELECT [a].rowid FROM [T] AS [a] INNER JOIN [U] AS [b] ON [a].[ID]=[b].[TID] WHERE [b].[Label]='x' COLLATE NOCASE))"},
    Case{"select top 5 * from T order by TDate desc, 2", R"(SELECT * FROM [T] ORDER BY [TDate] DESC,2 LIMIT 5)"},
    Case{"select distinct top 1 Name from T", R"(SELECT DISTINCT [Name] FROM [T] LIMIT 1)"},
    Case{"select distinctrow Name from T", R"(SELECT [Name] FROM [T])"},
    Case{"select (select top 1 Label from U where TID=T.ID order by UDate) as L from T",
         R"(SELECT (SELECT [Label] FROM [U] WHERE [TID]=[T].[ID] ORDER BY [UDate] LIMIT 1) AS [L] FROM [T])"},
    Case{"update T set Qty=Qty+1, Flag=true", R"(UPDATE [T] SET [Qty]=[Qty]+1,[Flag]=(-1))"},
    Case{"update T a, U b set a.Note=b.Label where a.ID=b.TID",
         R"(UPDATE [T] AS [__upd] SET [Note]=[__j].[__v1] FROM(SELECT [a].rowid AS [__rid],[b].[Label] AS [__v1] FROM [T] AS [a],[U] AS [b] WHERE [a].[ID]=[b].[TID]) AS [__j] WHERE [__upd].rowid=[__j].[__rid])"},
    Case{"update T left join U on T.ID=U.TID set T.Note=U.Label, T.TDate=\"2024-01-15\" where U.ID>1",
         R"(UPDATE [T] AS [__upd] SET [Note]=[__j].[__v1],[TDate]=[__j].[__v2] FROM(SELECT [T].rowid AS [__rid],[U].[Label] AS [__v1],45306 AS [__v2] FROM [T] LEFT JOIN [U] ON [T].[ID]=[U].[TID] WHERE [U].[ID]>1) AS [__j] WHERE [__upd].rowid=[__j].[__rid])"},
    Case{"update T a, U b set a.Note=b.Label, b.Label=a.Note", "ERROR: Updating several tables in one statement is not supported."},
    Case{"select Name into X from T where ID>1", R"(CREATE TABLE [X] AS SELECT [Name] FROM [T] WHERE [ID]>1)"},
    Case{"insert into U (TID, Label) select ID, Name from T where Flag", R"(INSERT INTO [U]([TID],[Label]) SELECT [ID],[Name] FROM [T] WHERE [Flag])"},
    Case{"insert into U values (1, 2, \"x\", #2024-01-15#);", R"(INSERT INTO [U] VALUES(1,2,'x',45306))"},
    Case{"insert into U (TID, Label) values (1)", "ERROR: Number of query values and destination fields are not the same."}
));

// The operands of AND, OR and NOT are put in parentheses where they are compound, so the grouping
// does not depend on SQLite's precedence. ORDER BY on a union is turned into a column position:
// Name is the second column of the first select, hence ORDER BY 2. SQLite takes no parentheses
// around the members of a union, so they are dropped. It takes no LIMIT inside a member either, so
// a member with TOP is wrapped as SELECT * FROM(...). The bracket form of a derived table becomes
// an ordinary subquery.
INSTANTIATE_TEST_SUITE_P(Queries, Translate, ::testing::Values(
    Case{"select a.*, b.Label from T a, U b where a.ID=b.TID", R"(SELECT [a].*,[b].[Label] FROM [T] AS [a],[U] AS [b] WHERE [a].[ID]=[b].[TID])"},
    Case{"select * from (T a inner join U b on a.ID=b.TID) left join T c on c.ID=b.ID",
         R"(SELECT * FROM ([T] AS [a] INNER JOIN [U] AS [b] ON [a].[ID]=[b].[TID]) LEFT JOIN [T] AS [c] ON [c].[ID]=[b].[ID])"},
    Case{"select * from ((select ID from T) x left join U on x.ID=U.TID) right outer join T on T.ID=U.ID",
         R"(SELECT * FROM ((SELECT [ID] FROM [T]) AS [x] LEFT JOIN [U] ON [x].[ID]=[U].[TID]) RIGHT JOIN [T] ON [T].[ID]=[U].[ID])"},
    Case{"select x.* from [select ID, Name from T where Qty>0]. as x", R"(SELECT [x].* FROM (SELECT [ID],[Name] FROM [T] WHERE [Qty]>0) AS [x])"},
    Case{"select ID from (select ID, count(*) as C from U group by ID) where C > 1",
         R"(SELECT [ID] FROM (SELECT [ID],count(*) AS [C] FROM [U] GROUP BY [ID]) WHERE [C]>1)"},
    Case{"(select ID, Name from T) union (select ID, Label from U) order by Name desc",
         R"(SELECT [ID],[Name] FROM [T] UNION SELECT [ID],[Label] FROM [U] ORDER BY 2 DESC)"},
    Case{"select ID as K from T union all select -1 from T order by K",
         R"(SELECT [ID] AS [K] FROM [T] UNION ALL SELECT -1 FROM [T] ORDER BY 1)"},
    Case{"select top 1 ID from T union select ID from U", R"(SELECT * FROM(SELECT [ID] FROM [T] LIMIT 1) UNION SELECT [ID] FROM [U])"},
    Case{"select Name, sum(Qty) from T where ID in (1,2) and Qty not between 1 and 5 group by Name having sum(Qty)>1 order by 2",
         R"(SELECT [Name],sum([Qty]) FROM [T] WHERE ([ID] IN(1,2)) AND ([Qty] NOT BETWEEN 1 AND 5) GROUP BY [Name] HAVING sum([Qty])>1 ORDER BY 2)"},
    Case{"select * from T where ID not in (select TID from U) and exists (select * from U where TID=T.ID)",
         R"(SELECT * FROM [T] WHERE ([ID] NOT IN(SELECT [TID] FROM [U])) AND EXISTS(SELECT * FROM [U] WHERE [TID]=[T].[ID]))"},
    Case{"select * from T where Qty<>1 and not Flag or Name is null and not Note is null",
         R"(SELECT * FROM [T] WHERE (([Qty]<>1) AND (NOT [Flag])) OR (([Name] IS NULL) AND (NOT ([Note] IS NULL))))"},
    Case{"select count(*) as n, count(ID), max(TDate), first(Name) from T", R"(SELECT count(*) AS [n],count([ID]),max([TDate]),jet_first([Name]) FROM [T])"}
));

// SQLite does not let an item use another item's alias, so the expression is copied in, with
// parentheses to keep its value. With Qty = 3, x is 6, y is 7 and z = y*x is 42; without the
// parentheses z would read 3*2+1*3*2 = 12. Copies are nested, since y already contains x. An item
// that used its own alias would put max inside max, so max(Qty) AS Qty keeps the column. In a
// subquery the name may belong to the inner table and is left alone.
INSTANTIATE_TEST_SUITE_P(Aliases, Translate, ::testing::Values(
    // A later item may use an earlier item's alias; SQLite gets the expression itself.
    Case{"select Qty*2 as x, x+1 as y, y*x as z from T", R"(SELECT [Qty]*2 AS [x],([Qty]*2)+1 AS [y],(([Qty]*2)+1)*([Qty]*2) AS [z] FROM [T])"},
    Case{"select iif(Qty>0,1,0) as p, iif(p=1,\"yes\",\"no\") as q from T",
         R"(SELECT CASE WHEN [Qty]>0 THEN 1 ELSE 0 END AS [p],CASE WHEN (CASE WHEN [Qty]>0 THEN 1 ELSE 0 END)=1 THEN 'yes' ELSE 'no' END AS [q] FROM [T])"},
    Case{"select sum(Amount) as S, iif(S>0,S,0) as P from T",
         R"(SELECT sum([Amount]) AS [S],CASE WHEN (sum([Amount]))>0 THEN (sum([Amount])) ELSE 0 END AS [P] FROM [T])"},
    // an alias is not used by its own item, by a qualified name, nor in a subquery
    Case{"select max(Qty) as Qty, T.Qty+1 as Q2 from T", R"(SELECT max([Qty]) AS [Qty],[T].[Qty]+1 AS [Q2] FROM [T])"},
    Case{"select 5 as ID, (select Label from U where TID=ID) as L from T",
         R"(SELECT 5 AS [ID],(SELECT [Label] FROM [U] WHERE [TID]=[ID]) AS [L] FROM [T])"}
));

// Functions that SQLite has with the same meaning are called directly, the others through jet_
// functions, which must be registered on the connection. iif, switch and choose become CASE.
// isnull gives a plain IS NULL as a condition, but is negated as a value, so that true is -1. cstr
// of a date column has its own function, because the stored value is just a number. The divisor of
// "/" is cast to REAL, so 5/2 is 2.5 and not 2. A function the translator does not know is refused
// by name and never reaches SQLite, which would otherwise run its own functions such as
// load_extension.
INSTANTIATE_TEST_SUITE_P(Functions, Translate, ::testing::Values(
    Case{"select iif(Qty>0,\"p\",iif(Qty<0,\"n\",\"z\")) from T",
         R"(SELECT CASE WHEN [Qty]>0 THEN 'p' ELSE CASE WHEN [Qty]<0 THEN 'n' ELSE 'z' END END FROM [T])"},
    Case{"select switch(Qty=1,\"a\",Qty=2,\"b\"), choose(Qty,\"x\",\"y\") from T",
         R"(SELECT CASE WHEN [Qty]=1 THEN 'a' WHEN [Qty]=2 THEN 'b' END,CASE [Qty] WHEN 1 THEN 'x' WHEN 2 THEN 'y' END FROM [T])"},
    Case{"select isnull(Name), nz(Name,\"-\"), nz(Qty) from T where isnull(Note)",
         R"(SELECT -([Name] IS NULL),ifnull([Name],'-'),ifnull([Qty],'') FROM [T] WHERE [Note] IS NULL)"},
    Case{"select cstr(Qty), cstr(TDate), cint(Amount), clng(Amount), cdbl(Name), ccur(Amount), cdate(Name), cbool(Qty) from T",
         R"(SELECT jet_cstr([Qty]),jet_cstrdate([TDate]),jet_cint([Amount]),jet_clng([Amount]),jet_cdbl([Name]),jet_ccur([Amount]),jet_cdate([Name]),jet_cbool([Qty]) FROM [T])"},
    Case{"select chr(4), asc(Name), len(Name), lenb(Name), mid(Name,2), mid$(Name,2,1), right(Name,2), instr(Name,\"a\") from T",
         R"(SELECT char(4),unicode([Name]),jet_len([Name]),(jet_len([Name])*2),jet_mid([Name],2),jet_mid([Name],2,1),jet_right([Name],2),jet_instr([Name],'a') FROM [T])"},
    Case{"select trim(Name), ltrim(Name), rtrim(Name), ucase(Name), lcase(Name), space(2), string(2,\"x\") from T",
         R"(SELECT trim([Name]),ltrim([Name]),rtrim([Name]),jet_ucase([Name]),jet_lcase([Name]),jet_space(2),jet_string(2,'x') FROM [T])"},
    Case{"select datepart(\"q\",TDate), dateadd(\"m\",1,TDate), datediff(\"d\",TDate,#2024-02-01#), dateserial(2024,1,15), date(), now(), time() from T",
         R"(SELECT jet_datepart('q',[TDate]),jet_dateadd('m',1,[TDate]),jet_datediff('d',[TDate],45323),jet_dateserial(2024,1,15),jet_date(),jet_now(),jet_time() FROM [T])"},
    Case{"select year(TDate), month(TDate), day(TDate), weekday(TDate), hour(TDate) from T",
         R"(SELECT jet_year([TDate]),jet_month([TDate]),jet_day([TDate]),jet_weekday([TDate]),jet_hour([TDate]) FROM [T])"},
    Case{"select format(TDate,\"yyyy-mm-dd\"), format(Amount,\"0.00\"), abs(Qty), round(Amount,2), int(Amount), fix(Amount), sgn(Qty), val(Name), str(Qty) from T",
         R"(SELECT jet_format([TDate],'yyyy-mm-dd'),jet_format([Amount],'0.00'),abs([Qty]),jet_round([Amount],2),jet_int([Amount]),jet_fix([Amount]),jet_sgn([Qty]),jet_val([Name]),jet_str([Qty]) FROM [T])"},
    Case{"select Qty mod 3, Qty \\ 2, Qty / 2, Qty ^ 2, Name & Note, Name & 1 from T",
         R"(SELECT jet_mod([Qty],3),jet_idiv([Qty],2),[Qty]/CAST(2 AS REAL),jet_pow([Qty],2),jet_concat([Name],[Note]),jet_concat([Name],1) FROM [T])"},
    Case{"select foo(1)", "ERROR: Undefined function 'foo' in expression."},
    Case{"select iif(1,2)", "ERROR: Wrong number of arguments used with function in query expression 'iif'."},
    Case{"select load_extension('x')", "ERROR: Undefined function 'load_extension' in expression."}
));

// SQLite's own + only adds, and two words added that way give 0. Two operands known to be text are
// therefore joined with ||. A text with a number, or an unknown column with a text or another
// unknown one, goes to jet_add. An unknown column with a number literal, and a text with NULL,
// keep the plain +. The kind of a column is followed through a derived table, so x.A counts as
// text because it comes from Name, and the result of cstr counts as text too.
INSTANTIATE_TEST_SUITE_P(PlusOperator, Translate, ::testing::Values(
    // + joins texts, adds numbers; when the kinds are not known the values decide (jet_add).
    Case{"select Name + Note, \"x\" + Name, Qty + Amount, TDate + 1, Qty + 1 from T",
         R"(SELECT [Name]||[Note],'x'||[Name],[Qty]+[Amount],[TDate]+1,[Qty]+1 FROM [T])"},
    Case{"select Name + Qty, Name + 1, cstr(Qty) + \"月\" from T", R"(SELECT jet_add([Name],[Qty]),jet_add([Name],1),jet_cstr([Qty])||'月' FROM [T])"},
    Case{"select x.A + x.B from (select Name as A, Note as B from T) as x", R"(SELECT [x].[A]||[x].[B] FROM (SELECT [Name] AS [A],[Note] AS [B] FROM [T]) AS [x])"},
    Case{"select Name + null, Mystery + Other, Mystery + \"x\", Mystery + 1 from T",
         R"(SELECT [Name]+NULL,jet_add([Mystery],[Other]),jet_add([Mystery],'x'),[Mystery]+1 FROM [T])"}
));

// The signed column is put in parentheses when it is part of a larger expression. In the join only
// the index on T.ID is held back, while the one on U.TID can still be used. As an item of its own
// the column needs the added AS, because SQLite would otherwise name the result after the
// expression text and a lookup by Qty would not find it.
INSTANTIATE_TEST_SUITE_P(UnaryPlus, Translate, ::testing::Values(
    // A plus before a column reaches SQLite: it keeps that column's index out of the plan. An item
    // "+col" keeps the column's name; a plus before anything else is dropped.
    Case{"select * from T where +Qty=5", R"(SELECT * FROM [T] WHERE (+[Qty])=5)"},
    Case{"select * from T as a where a.Name=\"x\" and +a.Qty=5",
         R"(SELECT * FROM [T] AS [a] WHERE ([a].[Name]='x' COLLATE NOCASE) AND ((+[a].[Qty])=5))"},
    Case{"select * from T inner join U on U.TID=+T.ID", R"(SELECT * FROM [T] INNER JOIN [U] ON [U].[TID]=(+[T].[ID]))"},
    Case{"select +Qty, +1, - +Qty, Qty - +Amount from T", R"(SELECT +[Qty] AS [Qty],1,-(+[Qty]),[Qty]-(+[Amount]) FROM [T])"}
));

// A fixed pattern is rewritten for SQLite's LIKE when LIKE can express it: * becomes %, ? becomes
// _, and % and _ stay wildcards. A bracketed single character is literal, so "50[%]*" becomes
// '50\%%', where the first % is text and the second the wildcard. ESCAPE is added only when the
// pattern contains an escaped character; [?] and [#] need none. A digit mark, a range or a negated
// set has no LIKE form and goes to jet_like, as does a pattern taken from a column, whose text is
// known only at run time.
INSTANTIATE_TEST_SUITE_P(Like, Translate, ::testing::Values(
    Case{"select * from T where Name like \"*ab?\"", R"(SELECT * FROM [T] WHERE [Name] LIKE '%ab_')"},
    Case{"select * from T where Name like \"%ab_\"", R"(SELECT * FROM [T] WHERE [Name] LIKE '%ab_')"},
    Case{"select * from T where Name not like \"50[%]*\"", R"(SELECT * FROM [T] WHERE [Name] NOT LIKE '50\%%' ESCAPE '\')"},
    Case{"select * from T where Name like \"[[]x[?]y[#]\"", R"(SELECT * FROM [T] WHERE [Name] LIKE '[x?y#')"},
    Case{"select * from T where Name like \"a\\b_c'd\"", R"(SELECT * FROM [T] WHERE [Name] LIKE 'a\\b_c''d' ESCAPE '\')"},
    Case{"select * from T where Name like \"a#\" or Name like \"[a-c]*\" or Name not like \"[!x]\"",
         R"(SELECT * FROM [T] WHERE ((jet_like([Name],'a#')) OR (jet_like([Name],'[a-c]*'))) OR (NOT jet_like([Name],'[!x]')))"},
    Case{"select Name like \"a*\" as m from T where Name like Note", R"(SELECT -([Name] LIKE 'a%') AS [m] FROM [T] WHERE jet_like([Name],[Note]))"}
));

// A counter becomes INTEGER PRIMARY KEY AUTOINCREMENT, which makes it the key. A constraint naming
// the same column is therefore dropped, and one naming another column, or a second counter, is
// refused. Number and yes/no columns without a default get 0, so rows inserted without them do not
// read NULL; ObjID, with its key written inline, gets none. Text columns are NOCASE, which makes
// comparisons and indexes on them ignore case. Index names are prefixed with the table, ix on T
// becoming T_ix, and dropping one builds the name in the same way.
INSTANTIATE_TEST_SUITE_P(Ddl, Translate, ::testing::Values(
    Case{"create table TBDebtRate(ID AUTOINCREMENT, AcctID LONG, TDate DATETIME, Rate LONG, CONSTRAINT TBDebtRateCSTR PRIMARY KEY(ID))",
         R"(CREATE TABLE [TBDebtRate]([ID] INTEGER PRIMARY KEY AUTOINCREMENT,[AcctID] INTEGER DEFAULT 0,[TDate] DATETIME,[Rate] INTEGER DEFAULT 0))"},
    Case{"create table X(ID counter, N text(20), S string, M memo, C currency, Y yesno default yes, B bit default no, D date, By byte, F float)",
         R"(CREATE TABLE [X]([ID] INTEGER PRIMARY KEY AUTOINCREMENT,[N] TEXT(20) COLLATE NOCASE,[S] TEXT(255) COLLATE NOCASE,[M] TEXT COLLATE NOCASE,[C] CURRENCY DEFAULT 0,[Y] YESNO DEFAULT ((-1)),[B] YESNO DEFAULT (0),[D] DATETIME,[By] INTEGER DEFAULT 0,[F] DOUBLE DEFAULT 0))"},
    Case{"Create Table _S(ObjID integer Constraint IDPK Primary Key, ObjName text(50) not null, P money)",
         R"(CREATE TABLE [_S]([ObjID] INTEGER CONSTRAINT [IDPK] PRIMARY KEY,[ObjName] TEXT(50) COLLATE NOCASE NOT NULL,[P] CURRENCY DEFAULT 0))"},
    Case{"create table K(A long, B long, N text(5) default \"x\", CONSTRAINT pk PRIMARY KEY(A, B), CONSTRAINT u UNIQUE (N))",
         R"(CREATE TABLE [K]([A] INTEGER DEFAULT 0,[B] INTEGER DEFAULT 0,[N] TEXT(5) COLLATE NOCASE DEFAULT ('x'),CONSTRAINT [pk] PRIMARY KEY([A],[B]),CONSTRAINT [u] UNIQUE([N])))"},
    Case{"create table X(A long, ID counter, CONSTRAINT pk PRIMARY KEY(A))", "ERROR: A counter field must be the table's only primary key."},
    Case{"create table X(ID counter, N counter)", "ERROR: A counter field must be the table's only primary key."},
    Case{"ALTER TABLE TBCategory ADD COLUMN [HideFlag] Byte", R"(ALTER TABLE [TBCategory] ADD COLUMN [HideFlag] INTEGER DEFAULT 0)"},
    Case{"ALTER TABLE T ADD Rate Double default 0.5", R"(ALTER TABLE [T] ADD COLUMN [Rate] DOUBLE DEFAULT (0.5))"},
    Case{"ALTER TABLE T ADD COLUMN [When] datetime", R"(ALTER TABLE [T] ADD COLUMN [When] DATETIME)"},
    Case{"ALTER TABLE T ADD COLUMN N counter", "ERROR: Adding a counter, key or unique column to an existing table is not supported."},
    // SQLite has no ALTER COLUMN; a text size, or a type of the kind the column has, changes nothing
    // stored. The statement still checks that the table and column exist.
    Case{"ALTER TABLE T ALTER COLUMN [Name] String(100)", R"(SELECT [Name] FROM [T] WHERE 0)"},
    Case{"ALTER TABLE T ALTER COLUMN Qty Double", R"(SELECT [Qty] FROM [T] WHERE 0)"},
    Case{"ALTER TABLE T ALTER COLUMN Name Double", "ERROR: ALTER COLUMN to another kind of type is not supported."},
    Case{"ALTER TABLE T DROP COLUMN Note", R"(ALTER TABLE [T] DROP COLUMN [Note])"},
    Case{"drop table [TbTmp]", R"(DROP TABLE [TbTmp])"},
    // Jet names indexes per table, SQLite per database.
    Case{"create index idx_Acctid on TbTmpAcctQuant(Acctid)", R"(CREATE INDEX [TbTmpAcctQuant_idx_Acctid] ON [TbTmpAcctQuant]([Acctid]))"},
    Case{"create unique index ix on T (Name desc, Qty) with disallow null", R"(CREATE UNIQUE INDEX [T_ix] ON [T]([Name] DESC,[Qty]))"},
    Case{"drop index ix on T", R"(DROP INDEX [T_ix])"}
));

// An unclosed text, date or bracket has its own message. One call takes one statement: a closing
// semicolon is accepted, as in the INSERT case above, but anything after it is refused. In "1 --
// comment" the second minus is put in parentheses with its operand, since "--" in the output would
// make SQLite ignore the rest of the line. A star as the only argument is accepted for count and
// refused for iif. The question mark is refused, so values have to be written into the statement
// as literals.
INSTANTIATE_TEST_SUITE_P(Errors, Translate, ::testing::Values(
    Case{"", "ERROR: Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'."},
    Case{"select", "ERROR: Syntax error in query expression near end of statement."},
    Case{"select \"abc from T", "ERROR: Syntax error in string in query expression."},
    Case{"select #2024-01-01 from T", "ERROR: Syntax error in date in query expression."},
    Case{"select 1; select 2", "ERROR: Characters found after end of SQL statement."},
    // Jet has no comments: "--" is two minus signs, and stays so.
    Case{"select 1 -- comment", R"(SELECT 1-(-[comment]))"},
    Case{"select * from T in 'c:\\x.mdb'", "ERROR: Characters found after end of SQL statement."},
    Case{"select * into X in 'c:\\x.mdb' from T", "ERROR: Syntax error in SELECT INTO statement near 'in'."},
    Case{"transform sum(Qty) select Name from T group by Name pivot ID", "ERROR: This kind of Jet statement is not supported."},
    Case{"select top 5 percent * from T", "ERROR: TOP n PERCENT is not supported."},
    Case{"select * from T where ID=?", "ERROR: Invalid character in query expression."},
    Case{"select * from T where Name=\"x\" @ 1", "ERROR: Invalid character in query expression."},
    Case{"select [unclosed from T", "ERROR: Missing ] in bracketed name."},
    Case{"select count(*) from T where count(*)>1 or iif(*,1,2)", "ERROR: Syntax error in query expression 'iif(*)'."}
));
// clang-format on

TEST(TranslateFlags, KindsOfStatement)
{
    // isSelect marks a statement that gives rows to the caller and isDdl one that changes tables
    // or indexes. An UPDATE is neither.
    const jet::Translation sel = jet::translate(QStringLiteral("select * from T"), &schema());
    EXPECT_TRUE(sel.isSelect);
    EXPECT_FALSE(sel.isDdl);
    const jet::Translation upd = jet::translate(QStringLiteral("update T set Qty=1"), &schema());
    EXPECT_FALSE(upd.isSelect);
    EXPECT_FALSE(upd.isDdl);
    // The flags follow the Jet statement, not the SQL made from it. SELECT INTO is DDL because it
    // creates a table, and so is ALTER COLUMN, although its translation is a SELECT that returns
    // no rows.
    for (const char *ddl : {"create table X(A long)", "alter table T add column Z long", "drop table X",
                            "create index i on T(Qty)", "select * into X from T", "alter table T alter column Name text(9)"}) {
        const jet::Translation t = jet::translate(QString::fromLatin1(ddl), &schema());
        EXPECT_TRUE(t.error.isEmpty()) << ddl;
        EXPECT_TRUE(t.isDdl) << ddl;
        EXPECT_FALSE(t.isSelect) << ddl;
    }
    // A refused statement leaves sql empty, so a caller that overlooks the error finds no
    // half-translated text to run.
    const jet::Translation bad = jet::translate(QStringLiteral("select from"), &schema());
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_TRUE(bad.sql.isEmpty());
}

TEST(TranslateFlags, RowIdOfPlainSingleTableSelects)
{
    jet::TranslateOptions o;
    // Off unless asked for, which is why the tables above show no such column.
    o.addRowId = true;
    // The row's rowid comes first, under a name of its own, ahead of the columns the statement
    // asked for. It is qualified with the table, or with its alias as in the next case.
    EXPECT_EQ(tr("select * from T where ID=1", &schema(), o), QStringLiteral(R"(SELECT [T].rowid AS [__rowid],* FROM [T] WHERE [ID]=1)"));
    EXPECT_EQ(tr("select a.Name from [T] as a order by Name", &schema(), o),
              QStringLiteral(R"(SELECT [a].rowid AS [__rowid],[a].[Name] FROM [T] AS [a] ORDER BY [Name])"));
    // The table's name comes back without brackets, ready to be used in another statement.
    EXPECT_EQ(jet::translate(QStringLiteral("select * from [T] where ID=1"), &schema(), o).baseTable, QStringLiteral("T"));
    // The base table is reported even when no rowid was requested, and TOP does not stand in the
    // way.
    EXPECT_EQ(jet::translate(QStringLiteral("select top 2 * from TbHistory"), &schema()).baseTable, QStringLiteral("TbHistory"));
    // not for joins, grouping, distinct, unions, aggregates, derived tables
    for (const char *sql : {"select * from T, U", "select * from T inner join U on T.ID=U.TID",
                            "select Name from T group by Name", "select distinct Name from T",
                            "select ID from T union select ID from U", "select max(ID) as M from T",
                            "select * from (select * from T)", "select count(*) from T"}) {
        // In these forms a result row does not stand for one row of one table, so there is no
        // rowid to give. The statement is still translated without error, and the empty base table
        // tells the caller that its rows cannot be traced back.
        const jet::Translation t = jet::translate(QString::fromLatin1(sql), &schema(), o);
        EXPECT_TRUE(t.error.isEmpty()) << sql;
        EXPECT_FALSE(t.sql.contains(QLatin1String("__rowid"))) << sql;
        EXPECT_TRUE(t.baseTable.isEmpty()) << sql;
    }
    // a subquery's table is not the statement's
    EXPECT_FALSE(tr("select (select max(ID) from U) as m from T", &schema(), o).contains(QLatin1String("[U].rowid")));
}

TEST(TranslateFlags, SchemaThatKnowsOnlyDates)
{
    // With only dates known, + of two columns decides per row; dates are still converted.
    const FixedSchema datesOnly(testColumns(), true);
    // The two columns might be text or numbers as far as this schema tells, so jet_add decides. In
    // Qty + 1 the literal is a number, which is enough to keep the plain +.
    EXPECT_EQ(tr("select Name + Note, Qty + 1 from T where TDate=\"2024-01-15\"", &datesOnly),
              QStringLiteral(R"(SELECT jet_add([Name],[Note]),[Qty]+1 FROM [T] WHERE [TDate]=45306)"));
    // without any schema nothing is a date column
    EXPECT_EQ(tr("select * from T where TDate=\"2024-01-15\"", nullptr),
              QStringLiteral(R"(SELECT * FROM [T] WHERE [TDate]='2024-01-15' COLLATE NOCASE)"));
}

// A schema that translates SQL of its own while it is asked (as a data layer might).
class TranslatingSchema : public jet::SchemaInfo
{
public:
    // Called by the translator in the middle of a translation, whenever it needs to know whether a
    // column holds dates.
    bool isDateColumn(const QString &table, const QString &column) const override
    {
        // The inner statement has names, an alias, a text and two conditions of its own, so it
        // goes through much of the translator before the outer one continues. It is given no
        // schema and therefore cannot call back into this method and recurse.
        const jet::Translation inner = jet::translate(QStringLiteral("select [x].[y], \"z\" from [q] as x where a=1 and b=2"), nullptr);
        EXPECT_EQ(inner.sql, QStringLiteral("SELECT [x].[y],'z' FROM [q] AS [x] WHERE ([a]=1) AND ([b]=2)"));
        // An empty table name is accepted because a column written without its table, like TDate
        // in the test below, may be asked for that way.
        return column.compare(QLatin1String("TDate"), Qt::CaseInsensitive) == 0 && (table.isEmpty() || table == QLatin1String("T"));
    }
};

// A translation has to keep its state to itself. If any of it were shared between calls, the inner
// statement would overwrite the outer one's position or output while the outer one is waiting for
// an answer.
TEST(TranslateFlags, SchemaMayTranslateWhileAsked)
{
    const TranslatingSchema s;
    // The condition on Note comes after the date column has been asked about, so it shows that the
    // outer statement carries on where it stopped, with none of the inner text mixed in.
    EXPECT_EQ(tr("select Name from T where TDate=\"2024-01-15\" and Note=\"x\"", &s),
              QStringLiteral("SELECT [Name] FROM [T] WHERE ([TDate]=45306) AND ([Note]='x' COLLATE NOCASE)"));
}

} // namespace
} // namespace translate_test
