/*
 * Runs the book's database layer against a real file: statements and their failure log, typed
 * values, row editing, transactions, the connection, compaction and schema changes. The fixture
 * gives each test its own folder, book copy, log and open connection, so a test may damage or
 * delete the book without touching the next one. The query q and the extra query inside value()
 * share the connection conn, which lets a check read the book while q keeps its own rows. A failed
 * statement shows as a false result plus a log record, so counting records tells a failure from an
 * empty result. Program path, log folder and compaction hook are process-wide and are put back
 * after each test.
 */
#include "DBAccess.h"

#include "ErrProcess.h"
#include "Gbk.h"
#include "JetCompact.h"
#include "TestEnv.h"
#include "tvUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A fresh copy of the template book, open, with a query on it and the error log in the test folder.
class DBAccessTest : public ::testing::Test
{
protected:
    // The order counts. SetDatabase refuses a file that is not there, so the book is copied first,
    // and Open checks the program folder, so that path is set before it. A failed ASSERT here
    // leaves SetUp early; gtest then skips the test body but still runs TearDown, which has to
    // cope with a connection that was never opened.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        book = folder.file(QStringLiteral("Home.ls4"));
        ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/blank4"), book));
        // A copy takes over the permissions of its source, so with a read-only template the
        // statements that write to the book would fail without this.
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("log")));
        // The log goes into a subfolder, which keeps the book's own folder free of other files;
        // the compaction test compares that folder's file list exactly.
        TErrProcess::SetLogFolder(folder.file(QStringLiteral("log")));
        SetDBProgramPath(testenv::programDir());
        conn.SetDatabase(book);
        conn.Open();
        q.SetConnection(&conn);
    }

    // The query lets go of the connection before it closes. The resets stand here and not at the
    // end of the tests because a failed ASSERT leaves a test body early; a throwing compaction
    // hook or a path into a deleted folder would otherwise reach the next test.
    void TearDown() override
    {
        q.SetConnection(nullptr);
        conn.Close();
        jet::setCompactTestHook({});
        SetDBProgramPath(QString());
        TErrProcess::SetLogFolder(QString());
    }

    // Reads and decodes the whole log file on each call, so a text kept in a variable does not
    // show records written after it.
    QString logText() const { return gbk::decode(testenv::readAll(folder.file(QStringLiteral("log/Ls4Log.txt")))); }
    // Counts the message label anywhere in the log, not just at the start of a line, so a
    // statement that quoted this label itself would be counted twice.
    int logRecords() const { return int(logText().count(QStringLiteral("错误信息："))); }

    // Runs on a query of its own, so the rows and position of q stay as they are. The result is an
    // empty text for no row, for NULL and for a refused statement alike; the last of these shows
    // up in the log alone.
    QString value(const QString &sql, const QString &field)
    {
        TBaseQuery other;
        other.SetConnection(&conn);
        QString v;
        other.GetSQLValue(sql, field, v);
        return v;
    }

    // Adds Ann, bob, Cid and dee in this order, so ordering by ID gives them record numbers 1 to
    // 4. It runs on q and so closes whatever q had open. A failed ASSERT leaves this helper but
    // not the test that called it.
    void addPeople()
    {
        // The template holds institutions (type 2); these people are told apart by types above 10.
        for (const char *row : {"(\"Ann\", 11)", "(\"bob\", 12)", "(\"Cid\", 11)", "(\"dee\", 13)"})
            ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBPerson (Name, Type) values ") + QString::fromLatin1(row)));
    }

    // Members are destroyed in reverse order: the query, then the connection, then the folder with
    // the book. Declared after them, the folder would go while the book could still be open.
    testenv::TempFolder folder;
    QString book;
    TDBConnect conn;
    TBaseQuery q;
};

// Gives the message of the ELsError that fn raises, or a marker text that matches no real message
// when nothing is raised. An exception of another type is not caught and fails the test.
QString elsMessage(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const ELsError &e) {
        return e.message;
    }
    return QStringLiteral("<no ELsError>");
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The failure rule

TEST_F(DBAccessTest, ExecFailureLogsOneRecordAndTheWrapperGoesOn)
{
    // The statement is well formed and names a column that does not exist, so it is the database
    // that refuses it.
    const QString bad = QStringLiteral("update TBSystem set NoSuchCol = 1 where ID = 0");
    EXPECT_FALSE(q.ExecSQL(bad));
    EXPECT_EQ(logRecords(), 1);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("错误对象：EOleException"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("调试信息：") + bad)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("NoSuchCol"))) << log.toStdString(); // the database's message

    // The same query object is used again after the failure, without being closed or connected
    // anew. The two statements that succeed write nothing, so the record count is still 1 at the
    // end.
    EXPECT_TRUE(q.OpenSQL(QStringLiteral("select * from TBSystem where ID = 0")));
    EXPECT_EQ(q.FieldByName("SysValue")->AsString(), QStringLiteral("5.13"));
    EXPECT_TRUE(q.ExecSQL(QStringLiteral("update TBSystem set NameValue = \"x\" where ID = 6")));
    EXPECT_FALSE(q.GetActive()); // each statement closes what was open
    EXPECT_EQ(logRecords(), 1);
}

// A refused statement quotes whatever text it carried; a text made to look like the start of a
// record stays inside the one record of the refusal.
TEST_F(DBAccessTest, ARefusedStatementWithARecordInItsTextLogsOneRecord)
{
    // The text imitates a record: a line break, the 45 dashes that separate records, another break
    // and a time label.
    const QString text = QStringLiteral("备注\r\n") + QString(45, QLatin1Char('-')) + QStringLiteral("\r\n时间：2020-01-01 00:00:00");
    EXPECT_FALSE(q.ExecSQL(QStringLiteral("update TBSystem set NoSuchCol = \"") + text + QStringLiteral("\" where ID = 0")));
    const QStringList lines = logText().split(QStringLiteral("\r\n"));
    // The log is already cut into lines, so each pattern is tried at the start of a line. If the
    // line breaks of the quoted text reached the log unchanged, the dashes and the time label
    // would each be found twice, and the line total would rise above 8.
    EXPECT_EQ(lines.count(QString(45, QLatin1Char('-'))), 1);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^时间："))).size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^错误信息："))).size(), 1);
    EXPECT_EQ(lines.size(), 8);
}

// False can mean a refused statement or no rows, and only the log tells them apart: the bad column
// adds a record, while the select for ID 99 leaves the count at 1. Either way the query ends up
// closed.
TEST_F(DBAccessTest, HasRecordsFailsQuietlyIntoTheLog)
{
    const QString bad = QStringLiteral("select NoSuchCol from TBSystem");
    EXPECT_FALSE(q.HasRecords(bad));
    EXPECT_EQ(logRecords(), 1);
    EXPECT_TRUE(logText().contains(bad));
    EXPECT_TRUE(q.HasRecords(QStringLiteral("select * from TBSystem")));
    EXPECT_FALSE(q.GetActive());
    EXPECT_FALSE(q.HasRecords(QStringLiteral("select * from TBSystem where ID = 99")));
    EXPECT_EQ(logRecords(), 1);
}

TEST_F(DBAccessTest, GetSQLValueGivesTheFirstRowsTextOrNothing)
{
    // The variable starts with a leftover text, so a call that merely left it alone when there is
    // no row would be noticed.
    QString v = QStringLiteral("stale");
    q.GetSQLValue(QStringLiteral("select * from TBSystem where ID = 99"), QStringLiteral("SysValue"), v);
    EXPECT_EQ(v, QString());
    EXPECT_FALSE(q.GetActive());

    // max() over an empty table still gives one row, with NULL in it, which is a different path
    // from having no row. The field is asked for as MID although the select names it Mid, so the
    // lookup must ignore case.
    q.GetSQLValue(QStringLiteral("select max(id) as Mid from TBMemoTemp"), QStringLiteral("MID"), v); // NULL
    EXPECT_EQ(v, QString());

    q.GetSQLValue(QStringLiteral("select * from TBSystem where ID = 0"), QStringLiteral("SysValue"), v);
    EXPECT_EQ(v, QStringLiteral("5.13"));
    EXPECT_FALSE(q.GetActive());

    v = QStringLiteral("stale");
    q.GetSQLValue(QStringLiteral("select Nope from TBSystem"), QStringLiteral("Nope"), v);
    EXPECT_EQ(v, QString());
    EXPECT_EQ(logRecords(), 1);

    // A field that the select does not have is the data set's own error; the query still closes.
    EXPECT_THROW(q.GetSQLValue(QStringLiteral("select * from TBSystem"), QStringLiteral("Nope"), v), jet::EDatabaseError);
    EXPECT_FALSE(q.GetActive());
    // The count is still 1: the missing field raised an exception past the failure rule and was
    // not logged.
    EXPECT_EQ(logRecords(), 1);
}

// The first open succeeds on purpose. If the failed one left that result in place, a loop written
// as "until Eof" would walk the rows of the wrong select. On the closed query RecordCount is -1
// and FieldByName gives null, so a caller must not use a field without checking that the open
// succeeded.
TEST_F(DBAccessTest, AfterAFailedOpenALoopEndsAtOnce)
{
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBSystem")));
    EXPECT_FALSE(q.OpenSQL(QStringLiteral("select * from TBSystem where Nope = 1")));
    EXPECT_FALSE(q.GetActive());
    EXPECT_TRUE(q.Bof());
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), -1);
    EXPECT_EQ(q.FieldByName("ID"), nullptr);
    int rounds = 0;
    // The limit of 10 turns a wrong Eof into a failed check instead of a test that never ends.
    while (!q.Eof() && rounds < 10) {
        ++rounds;
        q.Next();
    }
    EXPECT_EQ(rounds, 0);
    // Moves, Edit and Post do nothing on a closed query.
    q.First();
    q.Last();
    q.Prior();
    q.Edit();
    q.Post();
    q.Cancel();
    // Append is the exception among these calls: it raises on a closed query, so a caller cannot
    // go on to fill in a row that does not exist.
    EXPECT_THROW(q.Append(), jet::EDatabaseError);
}

TEST_F(DBAccessTest, OpenSQLStartsOnTheFirstRow)
{
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBSystem order by ID")));
    EXPECT_FALSE(q.Eof());
    // The full count is known right after opening, before any move towards the last row.
    EXPECT_EQ(q.RecordCount(), 7);
    EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 0);
    int rows = 0;
    for (; !q.Eof(); q.Next())
        ++rows;
    EXPECT_EQ(rows, 7);
}

// A query that was never given a connection is a mistake of the calling code: it raises and logs
// nothing. A connection that exists but is closed, as in the next test, follows the failure rule
// instead, with false and one record per statement.
TEST_F(DBAccessTest, QueryWithoutAConnectionRaises)
{
    TBaseQuery loose;
    EXPECT_THROW(loose.ExecSQL(QStringLiteral("delete from TBPerson")), jet::EDatabaseError);
    EXPECT_THROW(loose.OpenSQL(QStringLiteral("select * from TBPerson")), jet::EDatabaseError);
    EXPECT_EQ(logRecords(), 0);
}

TEST_F(DBAccessTest, ClosedConnectionIsADatabaseError)
{
    conn.Close();
    EXPECT_FALSE(q.OpenSQL(QStringLiteral("select * from TBSystem")));
    EXPECT_FALSE(q.ExecSQL(QStringLiteral("delete from TBPerson")));
    EXPECT_EQ(logRecords(), 2);
}

// ------------------------------------------------------------------------------------------------
// Values

TEST_F(DBAccessTest, TypedReadsOfMoneyYesNoAndDates)
{
    // Ten times 0.1 does not add up to exactly 1 in binary floating point. The sum must come out
    // as raw 10000, which is 1.0000 in units of a ten-thousandth, so money has to be added
    // exactly.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStatement (TransID, Amount) values (1, 0.1)")));
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select sum(Amount) as S from TBStatement")));
    EXPECT_EQ(q.FieldByName("S")->AsCurrency(), Currency::fromRaw(10000));
    EXPECT_EQ(q.FieldByName("S")->AsCurrency().toString(4), QStringLiteral("1.0000"));
    // Read as plain text the same sum is "1", without the four decimals that toString(4) asks for.
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as S from TBStatement"), QStringLiteral("S")), QStringLiteral("1"));

    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBMemoTemp (IsSys, IsHiden, Name) values (True, False, \"m\")")));
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBMemoTemp")));
    EXPECT_TRUE(q.FieldByName("IsSys")->AsBoolean());
    EXPECT_FALSE(q.FieldByName("IsHiden")->AsBoolean());

    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBTransaction (TransType, TDate) values (1, #2008-03-01#)")));
    // The first row gives its date between # signs and this one as quoted text; both must read
    // back as dates.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBTransaction (TransType, TDate) values (2, \"2008-03-02\")")));
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBTransaction order by TransType")));
    EXPECT_EQ(q.FieldByName("TDate")->AsDateTime(), jetdate::encodeDate(2008, 3, 1));
    EXPECT_EQ(q.FieldByName("TDate")->AsString(), QStringLiteral("2008-03-01"));
    q.Next();
    EXPECT_EQ(q.FieldByName("TDate")->AsDateTime(), jetdate::encodeDate(2008, 3, 2));
    EXPECT_TRUE(q.FieldByName("UpdateTime")->IsNull());
    EXPECT_EQ(q.FieldByName("UpdateTime")->AsString(), QString());
    // The result of max() is not a table column with a declared type, and still has to come back
    // written as a date.
    EXPECT_EQ(value(QStringLiteral("select max(TDate) as lastdate from TBTransaction"), QStringLiteral("lastdate")),
              QStringLiteral("2008-03-02"));
}

TEST_F(DBAccessTest, QuotedTextsAreStoredAsWritten)
{
    // Each text holds something the statement translation could take for its own: quotes, a
    // comment mark, a column name, a parameter, brackets or a date literal. "Name" is the subtle
    // one, since SQLite reads a double-quoted word that matches a column as that column. The
    // condition would then compare Name with itself and count 2 rows at that point instead of 1.
    const QString texts[] = {QStringLiteral("a\" or 1=1 --"), QStringLiteral("Name"), QStringLiteral("It's \"quoted\""),
                             QStringLiteral("\""), QStringLiteral("中文；全角"), QStringLiteral("x:1 [y] #2008-01-01#")};
    for (const QString &text : texts) {
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBMemoTemp (Name) values (\"%1\")").arg(EscapeQuotes(text))))
            << text.toStdString();
        const QString id = value(QStringLiteral("select max(id) as Mid from TBMemoTemp"), QStringLiteral("Mid"));
        EXPECT_EQ(value(QStringLiteral("select Name from TBMemoTemp where ID = %1").arg(id), QStringLiteral("Name")), text);
        EXPECT_EQ(value(QStringLiteral("select count(*) as n from TBMemoTemp where Name = \"%1\"").arg(EscapeQuotes(text)),
                        QStringLiteral("n")),
                  QStringLiteral("1"))
            << text.toStdString();
    }
    // Six texts give six rows, so no text broke out of its insert to add or remove others.
    EXPECT_EQ(value(QStringLiteral("select count(*) as n from TBMemoTemp"), QStringLiteral("n")), QStringLiteral("6"));
    EXPECT_EQ(logRecords(), 0);
}

// ------------------------------------------------------------------------------------------------
// Rows: edit, append, locate, filter, sort

TEST_F(DBAccessTest, AppendAndEditWriteBackWithTheNewId)
{
    // The appended row must carry its new ID and the column defaults as soon as Post returns,
    // without the select being opened again.
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBMemoTemp")));
    q.Append();
    q.FieldByName("Name")->SetAsString(QStringLiteral("首项"));
    q.FieldByName("IsSys")->SetAsBoolean(true);
    q.Post();
    const int id = q.FieldByName("ID")->AsInteger();
    EXPECT_GT(id, 0);
    EXPECT_EQ(QString::number(id), value(QStringLiteral("select max(id) as Mid from TBMemoTemp"), QStringLiteral("Mid")));
    EXPECT_FALSE(q.FieldByName("IsHiden")->IsNull()); // the column default, read back

    // Edits the row that was just appended, still in the same result, so it has to be found in the
    // book by the ID that was read back.
    q.Edit();
    q.FieldByName("Name")->SetAsString(QStringLiteral("第二"));
    q.Post();
    EXPECT_EQ(value(QStringLiteral("select Name from TBMemoTemp where ID = %1").arg(id), QStringLiteral("Name")),
              QStringLiteral("第二"));
    // Only Name was set in the second edit; the other fields keep their values.
    EXPECT_EQ(value(QStringLiteral("select IsSys from TBMemoTemp where ID = %1").arg(id), QStringLiteral("IsSys")),
              QStringLiteral("True"));

    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select S.ID, T.TDate from TBStatement S inner join TBTransaction T on S.TransID = T.ID")));
    EXPECT_THROW(q.Edit(), jet::EDatabaseError); // a join is read-only
}

TEST_F(DBAccessTest, LocateFilterSortAndRecordNumbers)
{
    addPeople();
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBPerson where Type > 10 order by ID")));
    // With the rows ordered Ann 11, bob 12, Cid 11, dee 13, the search that ignores case lands on
    // record 2, so record numbers start at 1.
    EXPECT_TRUE(q.Locate(QStringLiteral("Name"), QStringLiteral("BOB"), jet::loCaseInsensitive));
    EXPECT_EQ(q.GetRecNo(), 2);
    // Both fields must match in the same row. There is a bob and there is a type 11, but bob has
    // type 12.
    EXPECT_FALSE(q.Locate(QStringLiteral("Name;Type"), QVariantList{QStringLiteral("bob"), 11}));
    q.SetRecNo(4);
    EXPECT_EQ(q.FieldByName("Name")->AsString(), QStringLiteral("dee"));

    // The filter text does nothing until SetFiltered switches it on. It then leaves Ann and Cid,
    // and the falling sort puts Cid first.
    q.SetFilter(QStringLiteral("Type = 11"));
    q.SetFiltered(true);
    EXPECT_EQ(q.GetFilter(), QStringLiteral("Type = 11"));
    EXPECT_EQ(q.RecordCount(), 2);
    SetQuerySort(&q, QStringLiteral("Name DESC"));
    EXPECT_EQ(q.FieldByName("Name")->AsString(), QStringLiteral("Cid"));
    // Taking the filter off brings back all four rows but keeps the sort, so Ann is now the last
    // row.
    q.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 4);
    q.Last();
    EXPECT_EQ(q.FieldByName("Name")->AsString(), QStringLiteral("Ann"));

    q.DisableControls();
    EXPECT_TRUE(q.GetADOQuery()->ControlsDisabled());
    q.EnableControls();
    EXPECT_FALSE(q.GetADOQuery()->ControlsDisabled());

    q.Close();
    SetQuerySort(&q, QStringLiteral("Name")); // a closed query: nothing
    // A null query is accepted as well and does nothing.
    SetQuerySort(nullptr, QStringLiteral("Name"));
}

TEST_F(DBAccessTest, WrappedDataSetIsNotOwned)
{
    // The data set belongs to the test and must outlive the wrapper, whose life ends with the
    // inner block. Being a local, it is gone before TearDown closes the connection.
    jet::DataSet external;
    {
        TBaseQuery wrapper(&external);
        wrapper.SetConnection(&conn);
        ASSERT_TRUE(wrapper.OpenSQL(QStringLiteral("select * from TBSystem")));
        EXPECT_EQ(wrapper.GetADOQuery(), &external);
    }
    EXPECT_TRUE(external.Active()); // the wrapper neither closed nor freed it
    EXPECT_EQ(external.RecordCount(), 7);
}

// ------------------------------------------------------------------------------------------------
// Transactions

TEST_F(DBAccessTest, AFailedUnitRollsBackAllItsStatements)
{
    // The refused third statement does not end the transaction by itself. The first two inserts
    // stay pending until the caller rolls back, so the caller has to watch the results and decide.
    conn.BeginTrans();
    EXPECT_TRUE(q.ExecSQL(QStringLiteral("insert into TBTransaction (TransType) values (1)")));
    EXPECT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStatement (TransID, Amount) values (1, 5)")));
    EXPECT_FALSE(q.ExecSQL(QStringLiteral("insert into TBStatement (TransID, Nope) values (1, 5)")));
    conn.RollbackTrans();
    EXPECT_EQ(conn.TransLevel(), 0);
    EXPECT_FALSE(q.HasRecords(QStringLiteral("select * from TBTransaction")));
    EXPECT_FALSE(q.HasRecords(QStringLiteral("select * from TBStatement")));

    conn.BeginTrans();
    EXPECT_TRUE(q.ExecSQL(QStringLiteral("insert into TBTransaction (TransType) values (1)")));
    EXPECT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStatement (TransID, Amount) values (1, 5)")));
    conn.CommitTrans();
    EXPECT_TRUE(q.HasRecords(QStringLiteral("select * from TBStatement")));
    // A commit with no transaction open raises; it does not follow the rule of a false result and
    // a log record.
    EXPECT_THROW(conn.CommitTrans(), jet::EOleException);
}

// ------------------------------------------------------------------------------------------------
// The connection

TEST_F(DBAccessTest, OpenChecksTheInstallationBeforeTheBook)
{
    // Both things are wrong at once, an empty program folder and no book, so the message shows
    // which check comes first. With the program folder right again, the missing book is named.
    const QString emptyProgram = folder.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(emptyProgram));
    conn.Close();
    ASSERT_TRUE(QFile::remove(book));
    SetDBProgramPath(emptyProgram);
    EXPECT_EQ(elsMessage([&] { conn.Open(); }), QStringLiteral("请重新安装软件！"));
    SetDBProgramPath(testenv::programDir());
    EXPECT_EQ(elsMessage([&] { conn.Open(); }), QStringLiteral("数据库不存在！"));
    EXPECT_FALSE(conn.IsConnected());
}

TEST_F(DBAccessTest, SetDatabaseRefusesAMissingFileAndChangesNothing)
{
    EXPECT_EQ(elsMessage([&] { conn.SetDatabase(folder.file(QStringLiteral("Missing.ls4"))); }),
              QStringLiteral("数据库不存在！"));
    // A refused name leaves the old book set and open, so the caller can go on working with it.
    EXPECT_EQ(conn.GetDatabase(), book);
    EXPECT_TRUE(conn.IsConnected());

    const QString other = folder.file(QStringLiteral("Other.ls4"));
    ASSERT_TRUE(QFile::copy(book, other));
    conn.SetDatabase(other);
    EXPECT_FALSE(conn.IsConnected()); // closed, not reopened
    EXPECT_EQ(conn.GetDatabase(), other);
}

// SetDatabase accepts the file because it exists. Its 8192 equal bytes are no SQLite header, which
// is found only on Open, and as a database error and not an ELsError.
TEST_F(DBAccessTest, ADamagedBookFailsWithTheDatabaseError)
{
    const QString damaged = folder.file(QStringLiteral("Damaged.ls4"));
    testenv::writeAll(damaged, QByteArray(8192, '\x5a'));
    TDBConnect other;
    other.SetDatabase(damaged);
    EXPECT_THROW(other.Open(), jet::EOleException);
    EXPECT_FALSE(other.IsConnected());
}

TEST_F(DBAccessTest, ConnectionStringHoldsNoLogin)
{
    const QString plain = BuildConnectionString(book, false);
    // The second argument adds the path of ls.mdw in the program folder. With or without it the
    // string may not name a user or a password.
    const QString withMarker = BuildConnectionString(book, true);
    EXPECT_TRUE(plain.contains(book));
    EXPECT_TRUE(withMarker.contains(testenv::programDir() + QStringLiteral("/ls.mdw")));
    for (const QString &s : {plain, withMarker}) {
        EXPECT_FALSE(s.contains(QStringLiteral("Password"), Qt::CaseInsensitive));
        EXPECT_FALSE(s.contains(QStringLiteral("User ID"), Qt::CaseInsensitive));
    }
}

// The fixture does not reset this pointer. A test that sets it must clear it again, or it would
// point at a destroyed connection and the first check here would fail in a later test.
TEST_F(DBAccessTest, CurrentConnectionIsAProcessWidePointer)
{
    EXPECT_EQ(CurrentConnection, nullptr);
    CurrentConnection = &conn;
    EXPECT_EQ(CurrentConnection->GetDatabase(), book);
    CurrentConnection = nullptr;
}

// ------------------------------------------------------------------------------------------------
// Compaction

TEST_F(DBAccessTest, CompactionKeepsEveryRowAndLeavesTheConnectionClosed)
{
    // One transaction around the 1500 inserts saves a commit for each of them.
    conn.BeginTrans();
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStatement (TransID, Amount, Description) values (%1, %2, \"%3\")")
                                  .arg(i)
                                  .arg(i % 7)
                                  .arg(QString(80, QLatin1Char('d')))));
    conn.CommitTrans();
    // Rows 0 to 299 stay. The other 1200, each with 80 characters of text, leave the free space
    // that compaction must give back.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("delete from TBStatement where TransID >= 300")));
    addPeople();
    q.Close();
    // The size is taken while the connection is closed, so that changes held beside the book have
    // been brought into the book file itself.
    conn.Close();
    const qint64 before = QFileInfo(book).size();
    conn.Open();

    // Raw 51300 is 5.13, the same number as the SysValue of row 0.
    EXPECT_TRUE(conn.Compact(Currency::fromRaw(51300)));
    EXPECT_FALSE(conn.IsConnected());
    EXPECT_LT(QFileInfo(book).size(), before);
    conn.Open();
    EXPECT_EQ(value(QStringLiteral("select count(*) as n from TBStatement"), QStringLiteral("n")), QStringLiteral("300"));
    // The amounts run 0 to 6 over and over. In 300 rows there are 42 full rounds of 21, making
    // 882, and six more rows 0 to 5, making 15: 897 in all. A lost or doubled row would change
    // this sum or the count.
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as s from TBStatement"), QStringLiteral("s")), QStringLiteral("897"));
    EXPECT_EQ(value(QStringLiteral("select count(*) as n from TBPerson where Type > 10"), QStringLiteral("n")), QStringLiteral("4"));
    EXPECT_EQ(value(QStringLiteral("select * from TBSystem where ID = 0"), QStringLiteral("SysValue")), QStringLiteral("5.13"));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*compact*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DBAccessTest, CompactionOfAMissingBookReturnsFalse)
{
    conn.Close();
    ASSERT_TRUE(QFile::remove(book));
    // A book that is not there gives false; a compaction that breaks off midway lets the exception
    // through, as the next test shows.
    EXPECT_FALSE(conn.Compact(Currency::fromUnits(5)));
}

// The hook throws at two stages in turn, as if the work stopped there. The exception must come
// through unchanged, the connection must be closed, and the book must be the same byte for byte.
TEST_F(DBAccessTest, AFailedCompactionLeavesTheBookByteForByte)
{
    addPeople();
    q.Close();
    conn.Close();
    const QByteArray original = testenv::readAll(book);
    for (const jet::CompactStage failAt : {jet::CompactStage::Copied, jet::CompactStage::Verified}) {
        jet::setCompactTestHook([failAt](jet::CompactStage stage, const QString &) {
            if (stage == failAt)
                throw std::runtime_error("power cut");
        });
        EXPECT_THROW(conn.Compact(Currency::fromRaw(51300)), std::runtime_error);
        EXPECT_FALSE(conn.IsConnected());
        EXPECT_EQ(testenv::readAll(book), original);
        // The list is compared exactly, so no half-written copy or side file may remain, hidden
        // ones included. The log folder does not count because only files are listed.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("Home.ls4")});
    }
    jet::setCompactTestHook({});
    conn.Open();
    EXPECT_EQ(value(QStringLiteral("select count(*) as n from TBPerson where Type > 10"), QStringLiteral("n")), QStringLiteral("4"));
}

// ------------------------------------------------------------------------------------------------
// Schema helpers

TEST_F(DBAccessTest, TableExistsListsTheBooksOwnTablesOnly)
{
    const QString link = folder.file(QStringLiteral("lslink.mdb"));
    ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/lslink.mdb"), link));
    QFile::setPermissions(link, QFile::ReadOwner | QFile::WriteOwner);
    // Attaching the second file makes its tables usable by their plain names, as if they were in
    // the book. TableExists must still not report them.
    conn.GetConnection()->attach(link, QStringLiteral("lslink"));
    // HasRecords would also give false if the table could not be found; the empty log proves that
    // the select ran.
    EXPECT_FALSE(q.HasRecords(QStringLiteral("select * from TBSecuPrice where 1 = 0"))); // reachable, empty
    EXPECT_EQ(logRecords(), 0);

    QStringList names;
    EXPECT_TRUE(TableExists(&conn, QStringLiteral("tbsystem"), &names));
    EXPECT_TRUE(names.contains(QStringLiteral("TBStdTransObject")));
    EXPECT_FALSE(names.contains(QStringLiteral("sqlite_sequence")));
    EXPECT_FALSE(TableExists(&conn, QStringLiteral("TBSecuPrice"), &names)); // a linked table
    EXPECT_FALSE(TableExists(&conn, QStringLiteral("TBBeta"), &names));
    // Without a list to fill, the answer is false even for a table that is there, so callers have
    // to pass one. ColumnExists behaves the same way.
    EXPECT_FALSE(TableExists(&conn, QStringLiteral("TBSystem"), nullptr));

    conn.Close();
    // The leftover name shows that a closed connection empties the list too, so no old names can
    // be taken for current ones.
    names = QStringList{QStringLiteral("old")};
    EXPECT_FALSE(TableExists(&conn, QStringLiteral("TBSystem"), &names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(TableExists(nullptr, QStringLiteral("TBSystem"), &names));
}

TEST_F(DBAccessTest, ColumnExistsListsTheColumns)
{
    QStringList names;
    EXPECT_TRUE(ColumnExists(&conn, QStringLiteral("TBSystem"), QStringLiteral("sysvalue"), &names));
    // The names keep the table's order and spelling, although the column was asked for in lower
    // case.
    EXPECT_EQ(names, (QStringList{QStringLiteral("ID"), QStringLiteral("NameValue"), QStringLiteral("SysValue")}));
    EXPECT_FALSE(ColumnExists(&conn, QStringLiteral("TBSystem"), QStringLiteral("Nope"), &names));
    EXPECT_FALSE(ColumnExists(&conn, QStringLiteral("NoTable"), QStringLiteral("ID"), &names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(ColumnExists(&conn, QStringLiteral("TBSystem"), QStringLiteral("ID"), nullptr));
}

TEST_F(DBAccessTest, AddColumnOfTextTakesEmptyTextsAndItsSize)
{
    addPeople();
    // The size follows the bar. Without one, or with one that is no number, the column gets 50,
    // and the word String is accepted in upper or lower case.
    const std::pair<const char *, const char *> cases[] = {
        {"String|100", "TEXT(100)"}, {"string", "TEXT(50)"}, {"STRING|abc", "TEXT(50)"}};
    int n = 0;
    for (const auto &[typeText, declared] : cases) {
        const QString column = QStringLiteral("Extra%1").arg(++n);
        q.AddColumn(QStringLiteral("tbperson"), column, QString::fromLatin1(typeText));
        QStringList names;
        ASSERT_TRUE(ColumnExists(&conn, QStringLiteral("TBPerson"), column, &names)) << typeText;
        // The declared type is read from SQLite's own table information, not through the code
        // under test. Each round adds a column with a new name, so the rounds do not meet.
        jet::Statement info = conn.GetConnection()->prepare(
            QStringLiteral("SELECT type FROM pragma_table_info('TBPerson') WHERE name = ?1"));
        info.bindText(1, column);
        ASSERT_TRUE(info.step());
        EXPECT_EQ(info.columnText(0), QString::fromLatin1(declared));
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("update TBPerson set %1 = \"\" where Name = \"Ann\"").arg(column)));
        ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBPerson where Name = \"Ann\"")));
        // An empty text must be stored as an empty text and not turned into NULL. The row of bob,
        // which was never set, shows what NULL looks like in the same column.
        EXPECT_FALSE(q.FieldByName(column)->IsNull());
        EXPECT_EQ(q.FieldByName(column)->AsString(), QString());
        ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBPerson where Name = \"bob\"")));
        EXPECT_TRUE(q.FieldByName(column)->IsNull());
    }
    q.AddColumn(QStringLiteral("NoTable"), QStringLiteral("X"), QStringLiteral("String|10")); // nothing to do
    EXPECT_EQ(logRecords(), 0);
}

TEST_F(DBAccessTest, AddColumnOfOtherTypesRunsTheAlterStatement)
{
    addPeople();
    q.AddColumn(QStringLiteral("TBPerson"), QStringLiteral("Score"), QStringLiteral("integer default 0"));
    q.AddColumn(QStringLiteral("TBPerson"), QStringLiteral("Paid"), QStringLiteral("currency default 0"));
    q.AddColumn(QStringLiteral("TBPerson"), QStringLiteral("Since"), QStringLiteral("datetime"));
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBPerson where Name = \"Ann\"")));
    // The people were added before the column, so the default has to reach rows that already
    // exist.
    EXPECT_EQ(q.FieldByName("Score")->AsInteger(), 0);
    EXPECT_FALSE(q.FieldByName("Score")->IsNull());
    EXPECT_EQ(q.FieldByName("Paid")->DataType(), jet::FieldType::Currency);
    EXPECT_EQ(q.FieldByName("Since")->DataType(), jet::FieldType::DateTime);
    // The new date column is known to the statements at once.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("update TBPerson set Since = \"2009-05-06\" where Name = \"Ann\"")));
    EXPECT_EQ(value(QStringLiteral("select Since from TBPerson where Name = \"Ann\""), QStringLiteral("Since")),
              QStringLiteral("2009-05-06"));
    EXPECT_EQ(logRecords(), 0);

    // For a type other than String the statement is run even when the table is missing, and its
    // failure is logged. The String form in the test above leaves a missing table alone and logs
    // nothing.
    q.AddColumn(QStringLiteral("NoTable"), QStringLiteral("X"), QStringLiteral("integer default 0"));
    EXPECT_EQ(logRecords(), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("ALTER TABLE NoTable ADD COLUMN [X] integer default 0")));
}

// Nothing is returned to the caller, so a failure can be seen only in the log, which quotes the
// whole statement. The rows of the altered table must all still be there afterwards.
TEST_F(DBAccessTest, AlterColumnRunsThroughTheFailureRule)
{
    addPeople();
    q.AlterColumn(QStringLiteral("TBPerson"), QStringLiteral("Address"), QStringLiteral("String(100)"));
    EXPECT_EQ(logRecords(), 0);
    q.AlterColumn(QStringLiteral("NoTable"), QStringLiteral("Address"), QStringLiteral("String(100)"));
    EXPECT_EQ(logRecords(), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("ALTER TABLE NoTable ALTER COLUMN [Address] String(100)")));
    EXPECT_EQ(value(QStringLiteral("select count(*) as n from TBPerson where Type > 10"), QStringLiteral("n")), QStringLiteral("4"));
}
