// Jet SQL translation, paid once per statement text (the data layer caches per text), measured
// against SQLite's own prepare of the same statement.
#include "JetSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <QString>

namespace {

// The tables the statements below use, as the book declares them.
const char *const kTables = R"SQL(
CREATE TABLE TBStdAcct (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(100) COLLATE NOCASE, AcctType INTEGER DEFAULT 0,
  cacct INTEGER DEFAULT 0, CurrType INTEGER DEFAULT 0, Description TEXT(100) COLLATE NOCASE, Owner INTEGER DEFAULT 0,
  HideFlag INTEGER DEFAULT 0, Finished YESNO DEFAULT 0, WriteOff INTEGER DEFAULT 0);
CREATE TABLE TBAcctRelation (AcctID INTEGER DEFAULT 0, GroupID INTEGER DEFAULT 0);
CREATE TABLE TBAcctType (ID INTEGER PRIMARY KEY, Name TEXT(50) COLLATE NOCASE);
CREATE TABLE TBTransType (ID INTEGER PRIMARY KEY, Name TEXT(50) COLLATE NOCASE);
CREATE TABLE TBCategory (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID1 INTEGER DEFAULT 0, CName TEXT(20) COLLATE NOCASE,
  CType INTEGER DEFAULT 0, Freq INTEGER DEFAULT 0, mandatory YESNO DEFAULT 0, Description TEXT(50) COLLATE NOCASE,
  HideFlag INTEGER DEFAULT 0);
CREATE TABLE TBCurrency (ID INTEGER, TransObjID INTEGER DEFAULT 0, RMBPrice CURRENCY DEFAULT 0,
  ChineseName TEXT(20) COLLATE NOCASE, EnglishAbbr TEXT(6) COLLATE NOCASE, CashOrBill INTEGER DEFAULT 0);
CREATE TABLE TBStdTransObject (TransObjID INTEGER PRIMARY KEY AUTOINCREMENT, ObjectTypeID INTEGER DEFAULT 0,
  ObjName TEXT(100) COLLATE NOCASE);
CREATE TABLE TBDepositAcct (AcctID INTEGER, type INTEGER DEFAULT 0, term INTEGER DEFAULT 0, InitSum CURRENCY DEFAULT 0,
  TaxDeduct YESNO DEFAULT 0, EndAmount CURRENCY DEFAULT 0, BeginDate DATETIME, EndDate DATETIME, Yrate DOUBLE DEFAULT 0,
  InformDate INTEGER DEFAULT 0, RemindFlag INTEGER DEFAULT 0);
CREATE TABLE TBTransaction (ID INTEGER PRIMARY KEY AUTOINCREMENT, TransType INTEGER DEFAULT 0, TDate DATETIME,
  UpdateTime DATETIME, CategoryID INTEGER DEFAULT 0, AcctNo1 INTEGER DEFAULT 0, AcctNo2 INTEGER DEFAULT 0,
  AssetID1 INTEGER DEFAULT 0, AssetID2 INTEGER DEFAULT 0, Sum1 CURRENCY DEFAULT 0, Sum2 CURRENCY DEFAULT 0,
  Price CURRENCY DEFAULT 0, PersonID INTEGER DEFAULT 0, Description TEXT(100) COLLATE NOCASE, FIID TEXT(50) COLLATE NOCASE,
  Commission CURRENCY DEFAULT 0, Commission2 CURRENCY DEFAULT 0, TotalFee CURRENCY DEFAULT 0, FiscalFee CURRENCY DEFAULT 0,
  TransFee CURRENCY DEFAULT 0, TackFee CURRENCY DEFAULT 0, TransBID INTEGER DEFAULT 0, ChargeMode INTEGER DEFAULT 0,
  ItemID INTEGER DEFAULT 0);
CREATE TABLE TBStatement (ID INTEGER PRIMARY KEY AUTOINCREMENT, TransID INTEGER DEFAULT 0, AcctID INTEGER DEFAULT 0,
  CategoryID INTEGER DEFAULT 0, TransObjectID INTEGER DEFAULT 0, Amount CURRENCY DEFAULT 0, Cost CURRENCY DEFAULT 0,
  ESum CURRENCY DEFAULT 0, TransDate DATETIME, Description TEXT(100) COLLATE NOCASE);
)SQL";

// A schema read once from the connection, looked up by hash as the data layer would.
class Schema : public jet::SchemaInfo
{
public:
    // Reads the whole catalogue once and keeps it in two hashes, so later lookups don't touch the
    // database. The tables must already exist on the connection, because a table created
    // afterwards is not picked up.
    explicit Schema(sqlite3 *db)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                               "WHERE m.type='table'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Table and column names are folded to lower case because the statements spell them
            // freely (tbStdacct, TBStdAcct), and columnKind folds its arguments the same way.
            const QString t = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toLower();
            const QString c = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))).toLower();
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))).toUpper();
            // Number is the fallback: INTEGER, CURRENCY and DOUBLE match none of the prefixes
            // below and stay with it.
            jet::ColumnKind k = jet::ColumnKind::Number;
            // The declared type comes back as written, length included, hence the prefix tests:
            // TEXT(100) and TEXT(6) both become Text.
            if (type.startsWith(QLatin1String("DATETIME")))
                k = jet::ColumnKind::Date;
            else if (type.startsWith(QLatin1String("TEXT")))
                k = jet::ColumnKind::Text;
            else if (type.startsWith(QLatin1String("YESNO")))
                k = jet::ColumnKind::Boolean;
            // TBTransaction's TDate, for example, is stored as "tbtransaction.tdate" with kind
            // Date.
            m_columns.insert(t + QLatin1Char('.') + c, k);
            // Date columns are also remembered by bare name, for references that carry no table.
            // One table declaring the name as DATETIME is enough.
            if (k == jet::ColumnKind::Date)
                m_anyDate.insert(c);
        }
        sqlite3_finalize(st);
    }
    bool isDateColumn(const QString &table, const QString &column) const override
    {
        return columnKind(table, column) == jet::ColumnKind::Date;
    }
    // Looked up without allocating: the key is built, lower-cased, in a reused buffer.
    jet::ColumnKind columnKind(const QString &table, const QString &column) const override
    {
        // One buffer per thread: its capacity survives between calls, and this const method
        // changes no state that threads share.
        thread_local QString key;
        // resize(0) keeps the allocated buffer, whereas clear() would release it and make the next
        // key allocate again.
        key.resize(0);
        // Appends s in lower case. For an ASCII capital, setting bit 0x20 is enough: 'T' (0x54)
        // becomes 't' (0x74). Digits and underscores are not upper case and pass unchanged;
        // characters from 128 up go through toLower.
        auto add = [](QString &k, const QString &s) {
            for (QChar c : s)
                k.append(c.unicode() < 128 ? QChar(char16_t(c.unicode() | (c.isUpper() ? 0x20 : 0))) : c.toLower());
        };
        // Without a table the answer is either Date or Unknown, since a bare name does not
        // identify one column. "TransDate" gives Date because TBStatement declares it so; "Name"
        // gives Unknown although the tables declaring it make it text.
        if (table.isEmpty()) {
            add(key, column);
            return m_anyDate.contains(key) ? jet::ColumnKind::Date : jet::ColumnKind::Unknown;
        }
        add(key, table);
        key.append(QLatin1Char('.'));
        add(key, column);
        // The key needs the real table name. An alias such as "a" in "a.tdate" matches nothing and
        // yields Unknown, as does a column that is not in the schema.
        return m_columns.value(key, jet::ColumnKind::Unknown);
    }

private:
    // Kind of each column, keyed "table.column" in lower case.
    QHash<QString, jet::ColumnKind> m_columns;
    // Lower-case names of columns that at least one table declares as DATETIME.
    QSet<QString> m_anyDate;
};

struct Fixture
{
    // The order matters: the tables are created before Schema reads them, and the functions are
    // registered before a statement is prepared, because SQLite resolves function names while
    // preparing.
    Fixture()
    {
        sqlite3_open(":memory:", &db);
        jet::registerFunctions(db);
        sqlite3_exec(db, kTables, nullptr, nullptr, nullptr);
        schema = new Schema(db);
    }
    sqlite3 *db = nullptr;
    Schema *schema = nullptr;
};

Fixture &fixture()
{
    // Built on the first call and shared by both benchmarks. They call it ahead of their timing
    // loops, so opening the database and reading the schema are not measured.
    static Fixture f;
    return f;
}

// Statements the program writes, with their placeholders filled.
const QString kShort = QStringLiteral("select * from TBCategory where ID=101");
// Exercises Jet's double-quoted literals: a doubled quote inside the text stands for one quote
// character, FIID gets an empty string, and the dates are quoted strings instead of #...#
// literals.
const QString kUpdate = QStringLiteral(
    "Update TBTransaction set TransType=2,Price=0,PersonID=1 ,Description=\"午餐 \"\"食堂\"\"\" ,FIID=\"\",Commission=0,"
    "Commission2=0,TotalFee=0 ,TDate=\"2024-01-15\" ,UpdateTime=\"2024-01-15 12:30:00\" ,TransBID=0, ChargeMode=0,"
    "FiscalFee=0,TransFee=0,TackFee=0 where ID=1234");
// Exercises Switch with six condition and value pairs, CStr, + as string concatenation, a
// comparison with true, and aliases whose case varies between declaration and use.
const QString kDeposits = QStringLiteral(
    "select a.*,b.HideFlag,b.writeoff,b.Name,b.AcctType,b.finished,b.CurrType,c.ChineseName,Switch(a.Type=0,\"整存整取\","
    "a.Type=1,\"零存整取\",a.Type=2,\"定活两便\",a.Type=3,\"存本取息\",a.Type=4,\"整存零取\",a.Type=5,\"教育储蓄\") as TypeName,"
    "CStr(Term)+\"月\" as TermStr from TBDepositAcct as A,TBStdAcct as B,TBCurrency AS C where A.AcctID=b.ID and "
    "B.AcctType=5 and b.CurrType=c.TransObjID  and B.hideFlag=0 and a.AcctID in (select AcctID from TBAcctRelation "
    "where GroupID in (1,2)) and b.finished<>true and b.WriteOff=0 ");
// Items of the inner select use aliases from the same list (AID, Inc, Exp), which SQLite does not
// resolve there by itself. XX is the other account: with account 7, AcctNo1=7 and AcctNo2=12 give
// 12, and so do AcctNo1=12 and AcctNo2=7. Iterbala is the signed amount: Inc null and Exp 30 give
// -30.
const QString kRegister = QStringLiteral(
    "SELECT e.*, IIf(e.transtype In (1,2),g.cname,iif(xx>0,f.name+\"|\"+e.transname,e.transname)) AS CategoryName FROM "
    "((select a.ID,a.ID as TransId, iif(AcctNo1<>7 and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=7,0,a.AcctNo2)) as XX,  "
    "AcctNO1,AcctNO2,  Description, TransType, PersonID,FIID,Tdate as TransDate, 7 as AID, CategoryID ,AssetID1 ,AssetID2,"
    "Sum1 ,Sum2, iif(AcctNO1=AID and AssetID1=1 and Sum1>0,Sum1, iif(AcctNO2=AID and AssetID2=1 and Sum2>0,Sum2,NULL)) as "
    "Inc,  iif(AcctNO1=AID and AssetID1=1 and Sum1<0,abs(Sum1), iif(AcctNO2=AID and AssetID2=1 and Sum2<0,abs(Sum2),NULL)) "
    "as Exp , iif(isnull(Inc) or Inc=0,-Exp,Inc)  as Iterbala ,b.Name as TransName  FROM TBTransaction AS a, TBTransType "
    "as b WHERE  (a.AcctNo1=7 or a.AcctNo2=7) and  a.TDate>=#2024-01-01# and a.TDate<=#2024-12-31# and a.TransType=b.ID "
    "and (a.TransType not in (62, 63, 68))) e  LEFT JOIN tbStdacct AS f ON e.XX = f.ID) LEFT JOIN TBCategory AS g ON "
    "e.CategoryID = g.ID ORDER BY e.transdate,e.id");
// The longest case: derived tables written as [select ...]. and nested joins, an aggregate alias
// (Quant) reused by its neighbours, an iif used as a condition, and long expressions repeated in
// GROUP BY. TransType 37 gives CType 2 and 38 gives 1; for both, the outer CategoryID is 0.
const QString kStatistics = QStringLiteral(
    "select h.*,iif(h.transType in (37,38),0,cateID) as CategoryID from ( SELECT e.transType,a.AcctID,a.TransObjectID,"
    "a.TransID,a.TransDate, Sum(a.Amount) AS Quant,iif(Quant>0,Quant,0) AS InQuant, iif(Quant<0,-Quant,0) AS OutQuant,"
    "abs(Quant) as absQuant,f.ID as cateID, e.personID,iif(e.TransType in(39,40),g.objName+ Trim(e.description), "
    "iif(Trim(e.description)<>'',Trim(e.description),'') ) as description, iif(e.TransType not in (37,38),f.Ctype,"
    "iif(e.TransType=37,2,1)) as CType, iif(e.TransType not in (37,38),f.CName,e.TransName) as CName, iif(e.TransType not "
    "in (37,38),iif(f.ID1=0,f.ID,f.ID1),0) AS FatherID FROM (((([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from "
    "TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID not in (-1) and "
    "TBStdAcct.hideflag=0  and TBStdAcct.AcctType not in (-1) and TBStdAcct.CAcct=0]. AS c LEFT JOIN TBStatement AS a ON "
    "a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN [select TBTransaction.*,"
    "TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType]. AS e "
    "ON e.Id=a.TransID) LEFT JOIN TBStdTransObject AS g ON g.TransObjID=e.AssetID1) LEFT JOIN TBCategory AS f ON "
    "f.ID=a.categoryID WHERE iif(e.transType not in (37,38),f.Ctype in (1,2),a.categoryID>0) and a.Transdate>=#2024-01-01# "
    "and a.Transdate<=#2024-12-31# and d.ObjectTypeid=1 and d.TransObjID not in (-1) and e.personId not in (-1) and "
    "a.categoryID not in (-1) GROUP BY a.AcctID,a.TransObjectID,a.TransDate,a.TransID,f.ID, e.TransType,e.personID,"
    "iif(e.TransType in(39,40),g.objName+ Trim( e.description ),  iif(Trim(e.description)<>'',Trim(e.description),'') ),"
    "e.TransName, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)), iif(e.TransType not in (37,38),f.CName,"
    "e.TransName), iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0)) as h");

// index must lie in 0 to 4, the range both registrations pass. A statement added to the array also
// needs both DenseRange calls extended.
const QString &statement(int index)
{
    static const QString *const all[] = {&kShort, &kUpdate, &kDeposits, &kRegister, &kStatistics};
    return *all[index];
}

void BM_Translate(benchmark::State &state)
{
    const QString &sql = statement(int(state.range(0)));
    const jet::SchemaInfo *schema = fixture().schema;
    for (auto _ : state) {
        jet::Translation t = jet::translate(sql, schema);
        // Keeps the compiler from dropping a translation whose result is otherwise unused.
        benchmark::DoNotOptimize(t.sql.constData());
    }
    state.SetLabel(QStringLiteral("%1 chars").arg(sql.size()).toStdString());
    // size() counts UTF-16 units, so the reported throughput is in characters of source text:
    // kShort adds 37 per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * sql.size());
}
// DenseRange includes both ends, giving five runs, one per statement.
BENCHMARK(BM_Translate)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The yardstick: SQLite preparing the translated statement.
void BM_SqlitePrepare(benchmark::State &state)
{
    // Translation and the conversion to UTF-8 happen once, outside the loop, leaving SQLite's work
    // alone in the timing.
    const jet::Translation t = jet::translate(statement(int(state.range(0))), fixture().schema);
    const QByteArray utf8 = t.sql.toUtf8();
    sqlite3 *db = fixture().db;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        // A failed prepare leaves st null, so there is nothing to finalize before the break.
        // SkipWithError does not leave the loop by itself.
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        // Finalizing inside the loop stops statements from piling up on the connection; its cost
        // is part of the measured time.
        sqlite3_finalize(st);
    }
    // This length is that of the translated text in UTF-8 bytes, where a Chinese character such as
    // 月 takes three, so it differs from BM_Translate's label for the same index.
    state.SetLabel(QStringLiteral("%1 chars").arg(utf8.size()).toStdString());
}
// The same indices as BM_Translate, so runs with equal arguments can be compared directly.
BENCHMARK(BM_SqlitePrepare)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace
