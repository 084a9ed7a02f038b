// Every Jet statement the program writes (corpus/statements.sql) must translate and run on a copy of
// the template book with the shared public database attached, over a few rows of every kind.
#include "BookSchema.h"
#include "Corpus.h"
#include "TestDb.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cstdio>

namespace {

// How the test treats an entry whose placeholders the default filling cannot serve.
struct Override
{
    // Fill, Replace, Append and WrongJet are applied by statementOf. Fragment has no branch there,
    // because the main test skips such entries before asking for their statement. An entry with no
    // override at all is run with the default fills of fillPlaceholders.
    enum Kind {
        Fill,     // %s values in order
        Replace,  // the whole statement (the entry describes a text built by concatenation)
        Append,   // the entry is the head of a text; this completes it
        Fragment, // not a statement: a piece of a WHERE clause or of a select list
        WrongJet, // a statement that Jet itself refuses; reason says why, values[0] is it mended
    };
    // Matches CorpusEntry::number. The number is the sole link between an override and its entry,
    // so renumbering the fixture means renumbering this table, the splices and the numbers used in
    // the results test.
    int number;
    Kind kind;
    QStringList values = {}; // Fill: the %s values; Replace/Append/WrongJet: one text
    const char *reason = "";
};

// clang-format off
const QList<Override> &overrides()
{
    // Built on the first call and constant afterwards, so the pointers that findOverride hands out
    // stay valid for the whole run. Keep one row per number: the search stops at the first match
    // and a second row would be ignored. Replace and Append texts pass through fillPlaceholders as
    // well, so a percent sign in them is subject to its rules.
    static const QList<Override> list = {
        // Templates of the schema helpers and generic loaders: table and column names, type texts.
        {1, Override::Fill, {"TBSystem", "NameValue", "String(50)"}},
        {2, Override::Fill, {"TBPerson", "Nickname", "integer default 0"}},
        {39, Override::Fill, {"TBPerson", "Nickname", "Double default 0"}},
        {40, Override::Fill, {"TBPerson", "Connect", "String(100)"}},
        {43, Override::Fill, {"CName", "TBCategory", "CName", "CName"}},
        {223, Override::Fill, {"TBAcctDetail", "InstitutionID"}},
        {297, Override::Fill, {"TBAcctState"}},
        {533, Override::Fill, {"TBBudgetItem"}},
        {693, Override::Fill, {"TBBudget"}},
        {738, Override::Fill, {"TbTmpAcctQuant"}},
        {756, Override::Fill, {"TbTmpEPersonQuant"}},
        // The name as the program writes it with QuotedStr.
        {571, Override::Fill, {"\"交房租\""}},
        {729, Override::Fill, {"\"交房租\""}},
        // Budget comparison: SelectPart, CatCol, the filters, dates, GroupPart and Order of the monthly
        // sections with ListChild (the entry after these shows the same text assembled).
        {490, Override::Fill, {"a.ID", "not", "-1", " ", "iif(ID1=0,a.ID,ID1),a.ID1,a.ID"}},
        {491, Override::Fill, {"datepart(\"yyyy\",[TransDate]) as YY,datepart(\"Q\",[TransDate]) as QQ,datepart(\"M\",[TransDate]) as MM,",
                               "IIf([a.ID1]=0,a.ID,[a.ID1])", "not", "-1", "not", "-1", "not", "-1",
                               "2024-01-01", "2024-12-31",
                               "datepart(\"yyyy\",[TransDate]) ,datepart(\"Q\",[TransDate]), ", "IIf([a.ID1]=0,a.ID,[a.ID1])",
                               "datepart(\"yyyy\",[TransDate]) ,datepart(\"Q\",[TransDate]), ", "IIf([a.ID1]=0,a.ID,[a.ID1]),a.ID1"}},
        {494, Override::Fill, {"IIf([a.ID1]=0,a.ID,[a.ID1])", "Sum1+Sum2+Sum3", "not", "-1", "and a.ID1=0 ",
                               "IIf([a.ID1]=0,a.ID,[a.ID1]),a.ID1"}},
        {495, Override::Fill, {"a.ID", "not", "-1", "not", "-1", "not", "-1", "2024-01-01", "2024-03-31",
                               "iif(ID1=0,a.ID,ID1),a.ID1,a.ID", "iif(ID1=0,a.ID,ID1),a.ID1,a.ID"}},
        // The category clause of the capital detail: income and expense of some categories.
        {516, Override::Fill, {"not", "-1", "2024-01-01", "2024-12-31", "not", "-1", "not", "-1",
                               "and e.TransType in (1,2) and a.categoryID  in (111,101)"}},
        // The account window clauses of the importer.
        {806, Override::Fill, {"and FIID='OnlineBalaAdjust'", ""}},
        {807, Override::Fill, {"and TDate>=#2024-01-01#", " and TDate<=#2024-12-31#"}},
        // Texts completed by the program (the ID or name appended).
        {600, Override::Append, {"101"}},
        {618, Override::Append, {"7"}},
        {619, Override::Append, {" TBDebtAcct where Creditor=1"}},
        {620, Override::Append, {"1"}},
        {636, Override::Append, {"\"人民币\""}},
        {637, Override::Append, {"\"年度\""}},
        {642, Override::Append, {"select * from TBCategory where ID1=0) order by CName DESC"}},
        {666, Override::Append, {"\"110011\""}},
        {697, Override::Append, {"1"}},
        {704, Override::Append, {"1"}},
        {725, Override::Append, {"1"}},
        {728, Override::Append, {"1"}},
        // Texts built by concatenation, as the program builds them.
        {681, Override::Replace, {"(select id,Acctid,[type],[describe],begindate from tbschedule where [type]>1 and [Describe] like \"%房[%]租#%\" and RepeatTimes>ExcutedTimes and EndFlag=false and AcctId<=0) union (select id,0 as Acctid,1 as [type],cstr(content) as [Describe],TheDate as BeginDate from TBDiary where Content like \"%记[[]账%\") order by begindate"}},
        {800, Override::Replace, {"select Id,TransType,AcctNo1,AcctNo2 from TbTransaction where TDate between #2024-01-01# and #2024-12-31# order by [id]"}},
        {801, Override::Replace, {"select Id,TransType,AcctNo1,AcctNo2 from TbTransaction where TransBID = 2 and ID <> 10 and TDate between #2024-01-01# and #2024-12-31# order by [id]"}},
        {805, Override::Replace, {"select id from TBTransaction where (AcctNo1=2 or AcctNo2=2) and TDate>#2024-01-01#"}},
        {811, Override::Replace, {"select max(TDate) as lastdate from TBTransaction where (AcctNo1=2 or AcctNo2=2)"}},
        // Pieces of statements, not statements.
        {605, Override::Fragment}, {607, Override::Fragment}, {608, Override::Fragment},
        {675, Override::Fragment}, {676, Override::Fragment}, {677, Override::Fragment},
        {680, Override::Fragment}, {683, Override::Fragment}, {684, Override::Fragment},
        {731, Override::Fragment}, {732, Override::Fragment}, {733, Override::Fragment},
        {734, Override::Fragment}, {735, Override::Fragment}, {736, Override::Fragment},
        {770, Override::Fragment}, {774, Override::Fragment},
        {808, Override::Fragment}, {809, Override::Fragment}, {810, Override::Fragment},
        // Statements that Jet refuses as well. Each runs mended; the text as given must fail.
        {508, Override::WrongJet,
         {"SELECT a.AcctID,a.TransObjectID,c.ObjectTypeID as ObjType,b.AcctType as AType,b.Owner as PersonID,Sum(iif((a.TransType=65 and a.CategoryID=23) or (a.CategoryID=71 or a.CategoryID=76), 0, a.Amount)) AS ASum,iif(IsNull(d.AsSave),false,not(d.AsSave)) as Zero,iif((not zero) or isnull(zero),ASum,0) as Quant,b.CurrType as LocalCurr FROM (((SELECT aaa.TransType, bbb.* FROM TBTransaction aaa, TBStatement bbb where aaa.id=bbb.transid) AS a left join TBStdAcct as b on a.AcctID=b.ID) left join TBStdTransObject as c on a.TransObjectID=c.TransObjID) left join TBInsure as d on d.AcctID=a.AcctID WHERE a.TransDate<=#%s# and b.Id %s in (%s)  and b.hideflag=0  and b.AcctType %s in (%s) and a.TransObjectID %s in (%s) Group by b.AcctType,iif(IsNull(d.AsSave),false,not(d.AsSave)),b.Owner,a.AcctID,c.ObjectTypeID,b.CurrType,a.TransObjectID"},
         "the select list names aaa.transtype and bbb.categoryid, aliases that exist only inside the "
         "derived table a: Jet asks for them as parameters (\"No value given for one or more required "
         "parameters\"). Mended: a.TransType and a.CategoryID, the columns the derived table passes out."},
        {514, Override::WrongJet,
         {"select  k.AcctId,  AcctName,  AcctType,  LocalCurr,  PersonID,  TransObjectID,  sum(k.Amount) as Bala,  g.ObjectTypeID, TransMonth  from  ((  SELECT f.Id AS AcctId,   f.Name AS AcctName,  f.AcctType,      f.CurrType AS LocalCurr,  iif(f.AcctType = 6, a.PersonID, 0) AS PersonID,  b.TransObjectID,  iif(a.transtype=65 and b.categoryid=23, 0, b.Amount) as Amount,   (Year(b.transdate) * 100 + month(b.transdate)) AS TransMonth  FROM (  (  SELECT id, AcctType, CurrType, Name  FROM TBStdAcct  WHERE Id %s IN (%s)  AND hideflag=0  AND AcctType %s IN (%s)  ) AS f LEFT JOIN TBStatement AS b ON f.id = b.acctid ) LEFT JOIN   TBTransaction AS a ON a.id = b.TransID   WHERE b.TransObjectID %s IN (%s)  AND b.transdate >= #%s#  AND b.transdate <= #%s#  AND a.PersonID %s IN (%s)  ) as k left join TBStdTransObject as g on g.TransObjID=k.TransObjectID)  left join TbInsure as e on k.acctid=e.acctid where IsNull(e.AsSave) or e.AsSave=true  GROUP BY AcctType, k.AcctId, AcctName, LocalCurr, PersonId,ObjectTypeID, TransObjectID, TransMonth     order by TransMonth, AcctType, k.AcctId, AcctName, LocalCurr, PersonId, TransObjectID "},
         "the outer select, GROUP BY and ORDER BY name AcctId unqualified, and both k and TbInsure e "
         "have that column: Jet refuses it (\"The specified field 'AcctId' could refer to more than one "
         "table listed in the FROM clause\"). Mended: k.AcctId."},
    };
    return list;
}

// Entries whose text embeds another entry's statement ({Name} in the text).
const QList<QPair<QString, int>> &splices()
{
    // The key is matched literally, braces and case included, against the filled text. The number
    // is the entry whose own statement takes its place; for {GetHoldingSQL} that is 508, which has
    // a WrongJet override, so the statements embedding it get the mended text.
    static const QList<QPair<QString, int>> list = {
        {QStringLiteral("{GetAssetAcctSQL}"), 509},       {QStringLiteral("{GetAssetBalanceSQL}"), 512},
        {QStringLiteral("{GetDebtTransSQL}"), 515},       {QStringLiteral("{GetAcctCapitalDetailSQL}"), 516},
        {QStringLiteral("{movement query}"), 762},        {QStringLiteral("{GetHoldingSQL}"), 508},
    };
    return list;
}
// clang-format on

const Override *findOverride(int number)
{
    // A linear search is enough for a table of this size. The address of the list element is
    // returned, not a copy, which works because overrides() returns a reference to a static list.
    for (const Override &o : overrides())
        if (o.number == number)
            return &o;
    // Null is the ordinary case: the entry's text is used as it stands with default fills. Callers
    // test the pointer before reading kind.
    return nullptr;
}

// A few rows of every kind, so that the functions of the translated statements run on values.
const char *const kSeed = R"SQL(
INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType, Description, Owner, HideFlag, Finished, WriteOff) VALUES
  (1, '现金', 1, 0, 1, '', 1, 0, 0, 0), (2, '工资卡', 2, 0, 1, '', 1, 0, 0, 0),
  (3, '证券', 8, 4, 1, '', 1, 0, 0, 0), (4, '资金账户', 2, 0, 1, '', 1, 0, 0, 0),
  (5, '定期', 5, 0, 1, '', 1, 0, 0, 0), (6, '借款', 6, 0, 1, '', 1, 0, 0, 0),
  (7, '保险', 13, 0, 1, '', 1, 0, 0, 0), (8, '基金', 10, 0, 1, '', 1, 0, 0, 0),
  (9, '物品', 11, 0, 1, '', 1, 0, 0, 0), (10, '外汇', 12, 0, 2, '', 1, 0, 0, 0),
  (11, '国债', 9, 0, 1, '', 1, 0, 0, 0), (12, '理财', 15, 0, 1, '', 1, 0, 0, 0),
  (13, '黄金', 14, 0, 1, '', 1, 0, 0, 0);
INSERT INTO TBAcctGroup (ID, Name) VALUES (1, '日常');
INSERT INTO TBAcctRelation (AcctID, GroupID) VALUES (1, 1), (2, 1);
INSERT INTO TBAcctDetail (AcctID, InstitutionID, AcctNo, CardNo, ClientNo, Rate, Contact, Tele, BankID, IsOnline, Password, Note)
  VALUES (2, 1, '6222', '6222', 'c1', 0.35, '', '', 1, -1, '', '');
INSERT INTO TBAcctDetail (GroupID, InstitutionID, BankID, IsOnline) VALUES (1, 2, 2, 0);
INSERT INTO TBAcctState (AcctID, LastDownloadDate, OnlineBalance) VALUES (2, 45300, 1000);
INSERT INTO TBCreditCardAcct (AcctID, Limited) VALUES (2, 5000);
INSERT INTO TBDepositAcct (AcctID, type, term, InitSum, TaxDeduct, EndAmount, BeginDate, EndDate, Yrate, InformDate, RemindFlag)
  VALUES (5, 0, 12, 10000, 0, 10200, 45000, 45365, 2.25, 3, 0), (12, 0, 6, 5000, 0, 5100, 45100, 45280, 3.1, 3, 0);
INSERT INTO TBDebtAcct (AcctID, Creditor, PayFreq, PayMode, BeginDate, EndDate, CorpusSum, Times, AnnualRate, PaySum, PaidTimes, RemainSum)
  VALUES (6, 1, 1, 1, 45000, 46000, 100000, 36, 58500, 3000, 2, 94000);
INSERT INTO TBDebtRate (AcctID, TDate, Rate) VALUES (6, 45000, 58500);
INSERT INTO TBInsure (AcctID, Owner, Amount, BeginDate, EndDate, Years, IsForLife, InsureType, AsSave) VALUES (7, 1, 2000, 45000, 48000, 20, 0, 1, 0);
INSERT INTO TBInsureAcctInfo (AcctID, City, Balance, PersonID, JobDate) VALUES (7, '北京', 300, 'P1', 40000);
INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (3, 'A1', 'B1', 1);
INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES
  (100, 3, '000001' || char(4) || '平安银行'), (101, 4, '110011' || char(4) || '易方达'),
  (102, 2, '电视'), (103, 5, '国债一期');
INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) VALUES (100, '平安银行', '000001', 1, 0, 1);
INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType, IsOptional) VALUES (101, '易方达中小盘', '易方达', 0.015, 0.005, '110011', 1, 1);
INSERT INTO TBPracObj (TransObjID, PracName, Type, Description, value, InitValue, MessureObjID) VALUES (102, '电视', 1, '客厅', 3000, 3500, 1);
INSERT INTO TBDebtObject (TransObjID, DebtName, PubDate, EndDate, Rate, PayDate1, PayCost1, PayType, ParValue, CurrType) VALUES (103, '国债一期', 44000, 46000, 3.2, 44100, 3.2, 1, 100, 1);
INSERT INTO TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) VALUES (45306, 100, 1, 1, 10.5), (45306, 101, 1, 1, 1.25);
INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) VALUES
  ('000001', 45306, 10.5, 1, 1, 3), ('000001', 45000, 9.5, 1, 1, 3), ('110011', 45306, 1.25, 1, 1, 4), ('399001', 45306, 9000, 1, 1, 3);
INSERT INTO TBTransaction (ID, TransType, TDate, UpdateTime, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2, Price, PersonID, Description, FIID, Commission, TotalFee, TransBID, ChargeMode)
  VALUES (1, 2, 45306, 45306.5, 111, 1, 0, 1, 0, -35.5, 0, 0, 1, '午餐', '', 0, 0, 0, 0),
         (2, 1, 45300, 45300, 101, 2, 0, 1, 0, 8000, 0, 0, 1, '工资', 'F1', 0, 0, 0, 0),
         (3, 13, 45305, 45305, 20, 3, 4, 100, 1, 100, 0 - 1005, 10, 0, '买入', '', 5, 5, 0, 0),
         (4, 3, 45302, 45302, 0, 2, 1, 1, 1, -500, 500, 0, 0, '取现', '', 0, 0, 0, 0),
         (5, 37, 45001, 45001, 50, 6, 2, 1, 1, 100000, 100000, 0, 1, '借款', '', 0, 0, 0, 0),
         (6, 5, 45303, 45303, 0, 10, 10, 2, 1, 100, 0 - 710, 7.1, 0, '换汇', '', 0, 0, 0, 0),
         (7, 27, 45200, 45200, 20, 8, 2, 101, 1, 1000, 0 - 1250, 1.25, 0, '申购', '', 0, 0, 1, 1),
         (8, 30, 45306, 45306, 20, 9, 1, 102, 1, 1, 0 - 3000, 3000, 0, '买电视', '', 0, 0, 0, 0),
         (9, 65, 45306, 45306, 23, 3, 4, 100, 1, 0, 0, 0, 0, '放弃', '', 0, 0, 0, 0),
         (10, 60, 45306, 45306, 71, 3, 4, 100, 1, 100, 0 - 1000, 10, 0, '申购', '', 0, 0, 2, 0);
INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate, Description) VALUES
  (1, 1, 111, 1, -35.5, 0, 0, 45306, '午餐'), (1, -1, 111, 1, 35.5, 0, 0, 45306, '午餐'),
  (2, 2, 101, 1, 8000, 0, 0, 45300, '工资'), (2, -1, 101, 1, -8000, 0, 0, 45300, '工资'),
  (3, 3, 20, 100, 100, 1005, 0, 45305, '买入'), (3, 4, 20, 1, -1005, 0, 0, 45305, '买入'),
  (4, 2, 0, 1, -500, 0, 0, 45302, '取现'), (4, 1, 0, 1, 500, 0, 0, 45302, '取现'),
  (5, 6, 50, 1, -100000, 0, 0, 45001, '借款'), (5, 2, 50, 1, 100000, 0, 0, 45001, '借款'),
  (5, -1, 53, 1, 10, 0, 0, 45001, '利息'),
  (6, 10, 0, 2, 100, 0, 0, 45303, '换汇'), (6, 10, 0, 1, -710, 0, 0, 45303, '换汇'),
  (7, 8, 20, 101, 1000, 1250, 0, 45200, '申购'), (7, 2, 20, 1, -1250, 0, 0, 45200, '申购'),
  (8, 9, 30, 102, 1, 3000, 0, 45306, '买电视'), (8, 1, 30, 1, -3000, 0, 0, 45306, '买电视'),
  (9, 3, 23, 100, 0, 0, 0, 45306, '放弃'),
  (10, 3, 71, 100, 100, 1000, 0, 45306, '申购'), (10, 4, 71, 1, -1000, 0, 0, 45306, '申购'),
  (3, 7, 60, 1, 50, 0, 0, 45305, '保费');
INSERT INTO TBTransactionB (ID, SavingRate) VALUES (1, 0.02), (2, 0);
INSERT INTO TBPlanTransaction (ID, TransType, TDate, AcctNo1, Sum1, Description) VALUES (1, 2, 45400, 1, -50, '计划');
INSERT INTO TBPlanStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) VALUES (1, 1, 111, 1, -50, 45400);
INSERT INTO TBOldTransaction (ID, TransType, TDate, AcctNo1, Sum1) VALUES (1, 2, 40000, 1, -20);
INSERT INTO TBOldStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) VALUES (1, 1, 111, 1, -20, 40000);
INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BeginDate, EndDate, BudgetWay) VALUES (1, '年度', '', 1, 45292, 45657, 1);
INSERT INTO TBBudgetItem (BudgetID, categoryID, Sum1, Sum2, Sum3) VALUES (1, 111, 500, 500, 500);
INSERT INTO TBSchedule (AcctID, Describe, Begindate, Cyc, Frequency, Type, RepeatTimes, AheadDays, PlanTransId, AutoExecute, ExcutedTimes, Endflag, LastDate)
  VALUES (0, '交房租', 45300, 1, 1, 3, 12, 3, 1, -1, 1, 0, 45306), (5, '定期存取款计划', 45000, 0, 1, 2, 1, 3, 0, 0, 0, 0, NULL);
INSERT INTO TBDiary (Content, TheDate) VALUES ('今天记账', 45306);
INSERT INTO TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) VALUES (3, 100, 5, 20), (4, 101, 1, 2), (2, 2, 0, 4000), (5, 0, 10, 0);
INSERT INTO TBGoalSetting (ID, BeginDate, EndDate, GoalValue, GoalType, Name) VALUES (1, 45292, 45657, 100000, 1, '存钱');
INSERT INTO TBGoalAcctRelation (GoalID, AcctID) VALUES (1, 2), (1, 0);
INSERT INTO TBMemoTemp (IsSys, IsHiden, Name) VALUES (0, 0, '午饭');
INSERT INTO TBAcctTransFee (AcctID, Type, YJFL, YHSL, ZDYJ) VALUES (3, 1, 0.0003, 0.0005, 5);
UPDATE TBPerson SET Birth = 30000 WHERE ID = 1;
)SQL";

// Gives each test its own writable copy of a data file, so that seeding, dropping tables and
// inserting rows never touch the shared original. The path is returned whether or not the copy
// succeeded; SetUp asserts that the file exists.
QString copyData(const testenv::TempFolder &dir, const QString &name)
{
    const QString target = dir.file(name);
    QFile::copy(testenv::dataDir() + QLatin1Char('/') + name, target);
    // QFile::copy carries the permissions of the source over to the target. A read-only data file
    // would otherwise give a book that SQLite cannot write to.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The fixture shared by both tests: a seeded copy of the template book with the public database
// attached, its schema, and the loaded corpus. GoogleTest creates a new object for each test, so
// scratch tables kept by one test do not exist in the other. statementOf turns an entry into Jet
// text, and run translates that text, prepares the book and executes it.
class Corpus : public ::testing::Test
{
protected:
    // The order matters: copy the files, attach, seed, then make the schema and load the corpus.
    // ASSERT leaves SetUp at the first failure and GoogleTest then skips the test body, so the
    // tests may use m_db and m_schema without checking them for null.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString book = copyData(m_dir, QStringLiteral("blank4"));
        const QString link = copyData(m_dir, QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(QFile::exists(book)) << "the template book is built by the target larkspend_data";
        ASSERT_TRUE(QFile::exists(link));
        m_db = std::make_unique<TestDb>(book);
        // exec returns the error text, so an empty string means success. The attachment must come
        // before the seed, which inserts prices into lslink.TBSecuPrice and would fail without
        // that name.
        ASSERT_EQ(m_db->exec(QStringLiteral("ATTACH DATABASE '%1' AS lslink").arg(link)), QString());
        // Dates in the seed are day numbers counted from 1899-12-30, as Jet counts them: 45292 is
        // 2024-01-01 and 45306 is 2024-01-15, the same day as sampleDate(). Rows meant to be found
        // by a statement filled with the default date must therefore carry 45306. A fraction is
        // the time of day, so 45306.5 is noon.
        ASSERT_EQ(m_db->exec(QString::fromUtf8(kSeed)), QString());
        // One schema object serves the filling of placeholders, the translation and the checks in
        // prepareFor. Tables created later are not known to it until reload is called.
        m_schema = std::make_unique<BookSchema>(m_db->handle());
        m_entries = loadCorpus(QStringLiteral(LARKSPEND_TEST_DATA "/corpus/statements.sql"));
        // Guards against a fixture that is cut short or not read. With an empty list the main test
        // would compare 0 with 0 at its end and pass without having run anything.
        ASSERT_GT(m_entries.size(), 800);
        // The hash stores addresses of the elements in m_entries, so that list must not be
        // appended to, replaced or copied from here on: growth or a detach would move the elements
        // away from the stored pointers. If a number occurred twice, the later entry would win.
        for (const CorpusEntry &e : m_entries)
            m_byNumber.insert(e.number, &e);
    }

    // The statement of an entry as the program would run it: overrides applied, placeholders filled,
    // the statements it embeds spliced in. wrongJet: the text as given rather than mended.
    QString statementOf(const CorpusEntry &e, bool wrongJet = false, int depth = 0) const
    {
        // The override decides which text goes into the filling. With wrongJet set, a WrongJet
        // entry keeps its original text, which the main test uses to prove that it fails; the
        // other kinds are handled the same either way.
        const Override *o = findOverride(e.number);
        QString text = e.text;
        QStringList fills;
        if (o && o->kind == Override::Replace)
            text = o->values.value(0);
        else if (o && o->kind == Override::Append)
            text += o->values.value(0);
        else if (o && o->kind == Override::Fill)
            fills = o->values;
        else if (o && o->kind == Override::WrongJet && !wrongJet)
            text = o->values.value(0);
        // Filling comes before splicing. An embedded statement is filled by its own call with its
        // own values, so it neither uses up the fills of the outer text nor has its percent signs
        // read a second time.
        QString filled = fillPlaceholders(text, *m_schema, fills);
        for (const auto &splice : splices()) {
            // The replacement goes through statementOf again, so an embedded statement may embed
            // others. The outer call has depth 0 and splicing stops at depth 4, which ends the
            // recursion even if two entries named each other. The mended text is always asked for
            // here, whatever the caller passed as wrongJet.
            if (filled.contains(splice.first) && depth < 4)
                filled.replace(splice.first, statementOf(*m_byNumber.value(splice.second), false, depth + 1));
        }
        // A {Name} that is not in splices() stays in the text and shows up as a translation or
        // SQLite error in run.
        return filled;
    }

    // Puts the book in the state a statement expects: a table or column that a DDL statement creates
    // is dropped first, a lookup row that an upgrade step inserts with its ID is deleted first.
    void prepareFor(const QString &jetSql)
    {
        // Each pattern is anchored at the start, so a statement is recognised by its first words.
        // The optional bracket lets both "create table X" and "create table [X]" capture X.
        static const QRegularExpression createTable(QStringLiteral("^\\s*create\\s+table\\s+\\[?(\\w+)"),
                                                    QRegularExpression::CaseInsensitiveOption);
        // Capture 1 is the index name and capture 2 the table, the reverse of the order in which
        // the DROP INDEX below needs them.
        static const QRegularExpression createIndex(QStringLiteral("^\\s*create\\s+(?:unique\\s+)?index\\s+(\\w+)\\s+on\\s+(\\w+)"),
                                                    QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression addColumn(QStringLiteral("^\\s*alter\\s+table\\s+(\\w+)\\s+add\\s+(?:column\\s+)?\\[?(\\w+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // Matches an insert only when ID is the first column and its value begins with digits.
        // "insert into T (ID, Name) values (5, 'x')" captures T and 5. An insert that leaves the
        // ID to the database has no row to clash with and is left alone.
        static const QRegularExpression insertId(QStringLiteral("^\\s*insert\\s+into\\s+(\\w+)\\s*\\(\\s*ID\\s*,[^)]*\\)\\s*values\\s*\\(\\s*(\\d+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // One match object is reused along the chain, so inside a branch it holds the captures of
        // the pattern that led there. At most one branch runs, and a statement that fits none,
        // such as a select, changes nothing.
        QRegularExpressionMatch m;
        if ((m = createTable.match(jetSql)).hasMatch() && m_schema->hasTable(m.captured(1))) {
            m_db->exec(QStringLiteral("DROP TABLE \"%1\"").arg(m.captured(1)));
        } else if ((m = createIndex.match(jetSql)).hasMatch()) {
            // In Jet an index name need be unique only within its table, while SQLite keeps one
            // set of names for the whole database. The index is therefore looked up as
            // table_index: index IX on table T is dropped as "T_IX". This must agree with the name
            // the translation gives to a created index.
            m_db->exec(QStringLiteral("DROP INDEX IF EXISTS \"%1_%2\"").arg(m.captured(2), m.captured(1)));
        } else if ((m = addColumn.match(jetSql)).hasMatch() && m_schema->hasColumn(m.captured(1), m.captured(2))) {
            // indexes that hold the column go first
            const auto indexes = m_db->rows(QStringLiteral("SELECT il.name FROM pragma_index_list('%1') il, pragma_index_info(il.name) ii "
                                                           "WHERE ii.name = '%2' COLLATE NOCASE").arg(m.captured(1), m.captured(2)));
            // SQLite refuses to drop a column that an index still uses. The names were read into a
            // list first, so the schema is not changed while the query that lists the indexes is
            // still being read.
            for (const QVariantList &row : indexes)
                m_db->exec(QStringLiteral("DROP INDEX \"%1\"").arg(row.value(0).toString()));
            // The column is put back by the statement under test itself, which is the point:
            // adding a column that already exists would fail in SQLite.
            m_db->exec(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"").arg(m.captured(1), m.captured(2)));
        } else if ((m = insertId.match(jetSql)).hasMatch()) {
            // Removes the single row that would break the uniqueness of ID. When run works in a
            // savepoint, the row is back after the rollback.
            m_db->exec(QStringLiteral("DELETE FROM \"%1\" WHERE ID = %2").arg(m.captured(1), m.captured(2)));
        }
    }

    // Translates and runs one statement; the failure text, empty on success.
    QString run(const CorpusEntry &e, const QString &jetSql, bool keep = false)
    {
        // Translation happens before prepareFor, so it works from the schema as last loaded, not
        // from the state after the drops. Returning on a translation error at this point leaves no
        // savepoint open.
        const jet::Translation t = jet::translate(jetSql, m_schema.get());
        // The entry number goes in first, then the texts in a single arg call. That call replaces
        // its markers in one pass, so a %1 or %2 inside the SQL itself is not taken for a marker.
        if (!t.error.isEmpty())
            return QStringLiteral("#%1 %2\n  jet: %3\n  translation error: %4").arg(e.number).arg(e.label, jetSql, t.error);
        // With keep set, the effects of the statement stay in the book. The main test uses this
        // for the scratch tables and their indexes, which later statements need.
        if (!keep)
            m_db->exec(QStringLiteral("SAVEPOINT corpus"));
        // Inside the savepoint, so the drops and deletes made for this statement are undone along
        // with it and the next entry finds the seeded book again.
        prepareFor(jetSql);
        QString error;
        // The same call serves selects, updates and DDL. The rows are thrown away; what counts is
        // the error text, which is kept in a local variable before the rollback runs.
        m_db->rows(t.sql, &error);
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack, so RELEASE
        // must follow. Without it each statement would add another open savepoint inside the last
        // one.
        if (!keep)
            m_db->exec(QStringLiteral("ROLLBACK TO corpus; RELEASE corpus"));
        if (!error.isEmpty())
            return QStringLiteral("#%1 %2\n  jet: %3\n  sqlite: %4\n  error: %5").arg(e.number).arg(e.label, jetSql, t.sql, error);
        return QString();
    }

    // Members are destroyed in reverse order, so the order here is part of the design: the schema
    // goes before the database whose handle it was made from, and the database goes before the
    // folder that holds its files.
    testenv::TempFolder m_dir;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<BookSchema> m_schema;
    QList<CorpusEntry> m_entries;
    QHash<int, const CorpusEntry *> m_byNumber;
};

// Works in two phases. The first creates the scratch tables and then their indexes for good; the
// second runs the entries one by one, each undone afterwards. Failures are gathered instead of
// stopping the test, so one run shows the full list.
TEST_F(Corpus, EveryStatementTranslatesAndRuns)
{
    QStringList failures;
    // First the scratch tables that the report and register statements fill: the statements that
    // create them are kept (later statements use the tables).
    static const QRegularExpression createTable(QStringLiteral("^\\s*create\\s+table\\s+\\[?(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(QStringLiteral("^\\s*create\\s+(?:unique\\s+)?index\\s+\\w+\\s+on\\s+(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Names of the tables created in this phase. The schema is not reloaded inside the loop, so
    // hasTable cannot tell that a table was just created; this list does, and keeps a second
    // CREATE of the same name from running here.
    QStringList scratch;
    for (const CorpusEntry &e : m_entries) {
        const QRegularExpressionMatch m = createTable.match(e.text);
        // Tables that the template book already has are left to the second phase, where prepareFor
        // drops them first. The pattern looks at the raw text, so an entry whose table name is a
        // placeholder does not match: \w does not accept a percent sign.
        if (m.hasMatch() && !m_schema->hasTable(m.captured(1)) && !scratch.contains(m.captured(1), Qt::CaseInsensitive)) {
            const QString f = run(e, statementOf(e), true);
            if (!f.isEmpty())
                failures << f;
            scratch << m.captured(1);
        }
    }
    // A separate pass after the tables, so an index entry may stand before its table in the
    // fixture. Indexes on tables of the template book are not kept; they are tried in the second
    // phase like other statements.
    for (const CorpusEntry &e : m_entries) {
        const QRegularExpressionMatch m = createIndex.match(e.text);
        if (m.hasMatch() && scratch.contains(m.captured(1), Qt::CaseInsensitive)) {
            const QString f = run(e, statementOf(e), true);
            if (!f.isEmpty())
                failures << f;
        }
    }
    // From here on the translation and prepareFor must know the scratch tables. When their CREATE
    // statements come round again below, hasTable is then true and the table is dropped within the
    // savepoint before being created anew.
    m_schema->reload(m_db->handle());

    // Then every statement, each in a savepoint rolled back afterwards.
    int ran = 0, fragments = 0, empty = 0, wrong = 0;
    for (const CorpusEntry &e : m_entries) {
        const Override *o = findOverride(e.number);
        // Tested before the override, so an entry without text counts as empty even if it has one.
        // Each entry must add to exactly one of empty, fragments, ran or failures for the sum at
        // the end to hold.
        if (e.text.trimmed().isEmpty()) {
            ++empty;
            continue;
        }
        if (o && o->kind == Override::Fragment) {
            ++fragments;
            continue;
        }
        // There is no continue in this block: the entry goes on to run mended and is then counted
        // in ran as well. That is why wrong is reported but left out of the final sum.
        if (o && o->kind == Override::WrongJet) {
            ++wrong;
            // The text as given fails (Jet refuses it too), and the caller gets the error.
            const QString given = statementOf(e, true);
            // Here the meaning of run is turned round: an empty result is the failure, as it means
            // the translation accepts a text that Jet refuses.
            const QString f = run(e, given);
            if (f.isEmpty())
                failures << QStringLiteral("#%1 was expected to fail as given: %2").arg(e.number).arg(given);
        }
        // For a WrongJet entry this is the mended text, since statementOf defaults to it; for
        // other entries it is the text the program would send.
        const QString f = run(e, statementOf(e));
        if (!f.isEmpty()) {
            failures << f;
            continue;
        }
        ++ran;
    }
    std::printf("corpus: %d entries; %d statements translated and ran; %d fragments and %d entries without a "
                "text not run; %d statements wrong in Jet itself, run mended\n",
                int(m_entries.size()), ran, fragments, empty, wrong);
    // Printed in full, each with its Jet text and, where it got that far, the SQLite text, because
    // the expectation below says no more than that the list was not empty.
    for (const QString &f : failures)
        std::printf("%s\n", qPrintable(f));
    EXPECT_TRUE(failures.isEmpty());
    // Accounts for the whole corpus, so an entry cannot drop out unnoticed through a new continue
    // in the loop. A failed statement is not counted in ran, so this fails along with the check
    // above.
    EXPECT_EQ(ran + fragments + empty, int(m_entries.size()));
}

} // namespace

namespace {

// The rows of a corpus statement over the seed rows, keyed by column name.
QList<QVariantMap> recordsOf(TestDb &db, const jet::SchemaInfo *schema, const QString &jetSql)
{
    // Runs the statement directly, without prepareFor or a savepoint, so it suits selects; a
    // statement that writes would leave its changes for the checks that follow.
    const jet::Translation t = jet::translate(jetSql, schema);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a list. After a failure the caller still gets a list, possibly empty.
    EXPECT_EQ(t.error, QString()) << jetSql.toStdString();
    QString error;
    const QList<QVariantMap> rows = db.records(t.sql, &error);
    EXPECT_EQ(error, QString()) << t.sql.toStdString();
    return rows;
}

// Gives the first row whose column equals the value, or an empty map if there is none. Reading a
// column of an empty map yields an invalid value that converts to 0, so a check for 0 proves
// nothing unless another check shows that the row was found.
QVariantMap find(const QList<QVariantMap> &rows, const QString &key, const QVariant &value)
{
    for (const QVariantMap &r : rows)
        if (r.value(key) == value)
            return r;
    return {};
}

TEST_F(Corpus, RegisterBalanceAndStatisticsResults)
{
    // Holdings (the mended text): an insurance account not counted as savings holds 0; the lines
    // of a given-up right (kind 65, category 23) and of category 71 do not count.
    const auto holding = recordsOf(*m_db, m_schema.get(), statementOf(*m_byNumber.value(508)));
    // Traced for account 7: its one line is 50 in category 60, so asum is 50. AsSave is 0, so zero
    // is "not 0", which is -1 as in Jet, and quant becomes 0. The check on 50 also proves that the
    // row exists, which the 0 alone would not.
    const QVariantMap insurance = find(holding, QStringLiteral("acctid"), 7);
    EXPECT_EQ(insurance.value(QStringLiteral("asum")).toDouble(), 50.0);
    EXPECT_EQ(insurance.value(QStringLiteral("zero")).toInt(), -1);
    EXPECT_EQ(insurance.value(QStringLiteral("quant")).toDouble(), 0.0);
    // Account 3 holds three lines of object 100: a buy of 100, the given-up right with amount 0,
    // and 100 in category 71 that the statement counts as 0. Hence 100, not 200. The account has
    // no TBInsure row, so AsSave is null, zero is false and the sum passes through.
    const QVariantMap stock = find(holding, QStringLiteral("acctid"), 3);
    EXPECT_EQ(stock.value(QStringLiteral("transobjectid")).toInt(), 100);
    EXPECT_EQ(stock.value(QStringLiteral("quant")).toDouble(), 100.0);

    // The cash register of account 1 on 2024-01-15: reused aliases Inc, Exp and Iterbala.
    const auto cash = recordsOf(*m_db, m_schema.get(), statementOf(*m_byNumber.value(246)));
    // ASSERT, because the rows are indexed below. Account 1 has two lines dated 45306, the lunch
    // and the television; the 500 drawn in cash is dated 45302 and stays out.
    ASSERT_EQ(cash.size(), 2);
    EXPECT_FALSE(cash[0].value(QStringLiteral("inc")).isValid());
    // The seed stores the lunch as -35.5. The register shows it as a positive expense and leaves
    // inc null, while iterbala keeps the sign.
    EXPECT_EQ(cash[0].value(QStringLiteral("exp")).toDouble(), 35.5);
    EXPECT_EQ(cash[0].value(QStringLiteral("iterbala")).toDouble(), -35.5);
    EXPECT_EQ(cash[0].value(QStringLiteral("categoryname")).toString(), QString::fromUtf8("早午晚餐"));
    // Each line carries its own amount here: -3000, not the running total of -3035.5.
    EXPECT_EQ(cash[1].value(QStringLiteral("iterbala")).toDouble(), -3000.0);
    EXPECT_TRUE(cash[1].value(QStringLiteral("categoryname")).toString().startsWith(QString::fromUtf8("物品|")));

    // The balance cache load: the insurance account is left out, the stock holds both buys.
    const auto balances = recordsOf(*m_db, m_schema.get(), statementOf(*m_byNumber.value(469)));
    // An empty map means that no row has account 7, which is what is wanted here.
    EXPECT_TRUE(find(balances, QStringLiteral("acctid"), 7).isEmpty());
    // Account 3 gives 100 + 0 + 100 = 200. Unlike the holdings statement above, this one also
    // counts the line of category 71, so the two results differ on purpose.
    EXPECT_EQ(find(balances, QStringLiteral("acctid"), 3).value(QStringLiteral("lastsum")).toDouble(), 200.0);

    // Income and expense lines of the day with their category.
    const auto incExp = recordsOf(*m_db, m_schema.get(), statementOf(*m_byNumber.value(482)));
    // Of the seed's income and expense transactions, the lunch is the one dated 45306; the salary
    // is dated 45300. The television bought the same day is of kind 30 and must not appear.
    ASSERT_EQ(incExp.size(), 1);
    EXPECT_EQ(incExp[0].value(QStringLiteral("outquant")).toDouble(), 35.5);
    EXPECT_EQ(incExp[0].value(QStringLiteral("fatherid")).toInt(), 110);
    EXPECT_EQ(incExp[0].value(QStringLiteral("categoryid")).toInt(), 111);

    // Monthly balances (mended text): year * 100 + month.
    const auto months = recordsOf(*m_db, m_schema.get(), statementOf(*m_byNumber.value(514)));
    // Without this the loop below would pass on an empty result.
    ASSERT_FALSE(months.isEmpty());
    // Both date bounds of the mended text are filled with 2024-01-15, so lines of other months
    // drop out and the month is 2024 * 100 + 1 = 202401.
    for (const QVariantMap &r : months)
        EXPECT_EQ(r.value(QStringLiteral("transmonth")).toInt(), 202401);

    // Goods list over the holdings: value times quantity through the reused alias Quantity.
    const auto goods = recordsOf(*m_db, m_schema.get(), statementOf(*m_byNumber.value(766)));
    // The television is the seed's one object with a TBPracObj row, held once in account 9. Its
    // value is 3000 and its InitValue 3500, so the result also shows which of the two prices is
    // used.
    ASSERT_EQ(goods.size(), 1);
    EXPECT_EQ(goods[0].value(QStringLiteral("estimatequant")).toDouble(), 3000.0);

    // The category dictionary's display text: texts joined with +.
    const auto categories = recordsOf(*m_db, m_schema.get(), statementOf(*m_byNumber.value(143)));
    // Category 111 is not inserted by kSeed, so this expectation depends on the data files and
    // must change with them. The leading spaces and the separators are part of the joined text and
    // are compared exactly.
    EXPECT_EQ(find(categories, QStringLiteral("cateid"), 111).value(QStringLiteral("ccname")).toString(),
              QString::fromUtf8("  早午晚餐,支  出`$00426CC4"));
}

} // namespace
