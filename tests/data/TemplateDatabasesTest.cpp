// Checks of the databases the build lays out: the template book "blank4" and the shared public
// database "lslink.mdb" (schema, storage conventions, lookup rows), and the installation marker.
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace template_databases_test {

namespace {

using Row = std::vector<QVariant>;

// A small wrapper over one SQLite connection; every failure is a test failure.
class Db
{
public:
    // Opens an existing file only: neither set of flags contains SQLITE_OPEN_CREATE, so a missing
    // file is reported and not replaced by a new empty database. Reading is the default, which
    // keeps the checks from changing the built databases.
    explicit Db(const QString &fileName, bool readOnly = true)
    {
        sqlite3 *db = nullptr;
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, flags, nullptr);
        // The handle is taken over before the result is looked at, because SQLite usually hands
        // one out even when opening fails. It must then be closed all the same, and it carries the
        // error text used below.
        m_db.reset(db);
        if (rc != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << fileName.toStdString() << ": " << sqlite3_errmsg(db);
    }

    // sqlite3_errcode() speaks of the connection's most recent call and not of the opening as
    // such, so the tests ask for it directly after construction.
    bool ok() const { return m_db && sqlite3_errcode(m_db.get()) == SQLITE_OK; }

    // Runs one statement and returns its whole result, each row in the order of the selected
    // columns. A statement that cannot be prepared gives no rows; one that fails while running
    // gives the rows read up to then. Both also fail the test, so callers need no error check of
    // their own, only a size check before they index.
    std::vector<Row> rows(const QString &sql) const
    {
        std::vector<Row> result;
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db.get());
            return result;
        }
        // From here on the statement is finalized on every way out. The early return above needs
        // no such care, since SQLite leaves the pointer null when preparing fails.
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(raw); ++i) {
                // The choice follows the type of the stored value and not the declared type of the
                // column, which SQLite does not force on values. NULL becomes an empty QVariant,
                // so tests can tell it from 0 with isNull().
                switch (sqlite3_column_type(raw, i)) {
                case SQLITE_INTEGER: row.emplace_back(qlonglong(sqlite3_column_int64(raw, i))); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(raw, i)); break;
                case SQLITE_NULL: row.emplace_back(); break;
                default:
                    // The byte count is passed along, so a text with a zero character inside is
                    // not cut short. Blobs come through this branch too and are read as UTF-8.
                    row.emplace_back(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(raw, i)), sqlite3_column_bytes(raw, i)));
                }
            }
            result.push_back(std::move(row));
        }
        // The loop ends on anything that is not a row, and only SQLITE_DONE means that the result
        // is complete.
        if (rc != SQLITE_DONE)
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db.get());
        return result;
    }

    QVariant value(const QString &sql) const
    {
        const auto r = rows(sql);
        return r.empty() || r.front().empty() ? QVariant() : r.front().front();
    }

    // Returns false without failing the test, for statements that a test expects the database to
    // refuse.
    bool tryExec(const QString &sql)
    {
        return sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // For statements that must succeed. The message is fetched right after the failed call, before
    // another call on the connection replaces it.
    void exec(const QString &sql)
    {
        if (!tryExec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db.get());
    }

    // Leaves out SQLite's own tables, such as the sqlite_sequence table that AUTOINCREMENT columns
    // bring with them, so the size of the list is the number of tables the build made.
    QStringList tables() const
    {
        QStringList names;
        for (const auto &r : rows("select name from sqlite_master where type='table' and name not like 'sqlite_%'"))
            names << r[0].toString();
        return names;
    }

    // Declared types of a table's columns, keyed by lower-case column name.
    std::map<QString, QString> columns(const QString &table) const
    {
        std::map<QString, QString> cols;
        for (const auto &r : rows(QStringLiteral("pragma table_info(\"%1\")").arg(table)))
            cols[r[1].toString().toLower()] = r[2].toString();
        return cols;
    }

    // Collation of a column ("NOCASE", "BINARY"), empty when the column does not exist.
    QString collation(const QString &table, const QString &column) const
    {
        const char *type = nullptr, *coll = nullptr;
        int notNull = 0, pk = 0, autoInc = 0;
        // SQLite fills in all five values, but only the collation is used. A name it does not know
        // makes the call fail, which gives the empty result.
        if (sqlite3_table_column_metadata(m_db.get(), nullptr, table.toUtf8().constData(),
                                          column.toUtf8().constData(), &type, &coll, &notNull, &pk,
                                          &autoInc) != SQLITE_OK)
            return {};
        // The name belongs to SQLite, so it is copied into a QString before returning.
        return QString::fromUtf8(coll).toUpper();
    }

private:
    // sqlite3_close() refuses to close a connection that still has open statements. rows()
    // finalizes its statement before it returns, so none is left when this member is destroyed.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> m_db{nullptr, &sqlite3_close};
};

QString blank4() { return testenv::dataDir() + QStringLiteral("/blank4"); }
QString lslink() { return testenv::dataDir() + QStringLiteral("/lslink.mdb"); }

// Bytes a text takes in GBK: one for ASCII, two for every other character the book stores.
int gbkBytes(const QString &text)
{
    // Eight Chinese characters such as "新股申购资金返款" give 16, and "USD" gives 3.
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

// Every table and column that the program's SQL statements read or write, table by table.
// (The three transaction table pairs are checked against each other below.)
const std::map<QString, QStringList> &usedColumns()
{
    // Built on the first call and then shared by reference. The names stand as the statements
    // spell them, odd spellings included; the tests lower-case them before comparing, so only the
    // letters matter and not their case. A column that a new statement uses belongs in this table,
    // or its absence from the template would go unnoticed here.
    static const std::map<QString, QStringList> used = {
        {"TBSystem", {"ID", "NameValue", "SysValue"}},
        {"TbHistory", {"ClassName", "InnerNumber"}},
        {"TBTransType", {"ID", "Name"}},
        {"TBAcctType", {"ID", "Name"}},
        {"TBCategory", {"ID", "ID1", "CName", "CType", "Freq", "mandatory", "Description", "HideFlag"}},
        {"TBMemoTemp", {"ID", "IsSys", "IsHiden", "Name"}},
        {"TBPerson", {"ID", "Name", "Type", "Address", "Connect", "Birth", "Sex", "Icon"}},
        {"TBStdAcct", {"ID", "Name", "AcctType", "cacct", "CurrType", "Description", "Owner", "HideFlag", "Finished", "WriteOff"}},
        {"TBAcctRelation", {"AcctID", "GroupID"}},
        {"TBAcctGroup", {"ID", "Name"}},
        {"TBAcctDetail", {"AcctID", "GroupID", "InstitutionID", "AcctNo", "CardNo", "ClientNo", "Rate", "Contact", "Tele", "BankID", "IsOnline", "Password", "Note"}},
        {"TBAcctState", {"ID", "AcctID", "GroupID", "LastDownloadDate", "OnlineBalance"}},
        {"TBCreditCardAcct", {"AcctID", "Limited"}},
        {"TBDepositAcct", {"AcctID", "type", "term", "InitSum", "TaxDeduct", "EndAmount", "BeginDate", "EndDate", "Yrate", "InformDate", "RemindFlag"}},
        {"TBDebtAcct", {"AcctID", "Creditor", "Cautionern", "PayFreq", "PayMode", "BeginDate", "EndDate", "AssetAcctID", "CorpusSum", "Times", "AnnualRate", "PaySum", "PaidTimes", "RemainSum"}},
        {"TBDebtRate", {"ID", "AcctID", "TDate", "Rate"}},
        {"TBAssetAcct", {"AcctID", "AssetName", "AssetValue", "AssetCalueCurrency", "AssetType", "DebtAcctID"}},
        {"TBSecurityAcct", {"AcctID", "code1", "code2", "SecuAcctType"}},
        {"TBInsure", {"AcctID", "Owner", "Beneficiary", "Insurer", "Amount", "BeginDate", "EndDate", "Years", "Institution", "IsForLife", "InsureType", "AsSave"}},
        {"TBInsureAcctInfo", {"ID", "AcctID", "City", "NetFlag", "InsuranceCardNo", "Balance", "PersonID", "IdentityCardNo", "JobDate", "Employment", "FirstInsuranceDate", "DeclareSalary", "PaySalary", "OverDate", "OverCausation", "LocateFlag", "Accrual"}},
        {"TBAcctTransFee", {"ID", "AcctID", "Type", "YJFL", "YHSL", "ZDYJ", "GHF", "FJF", "JSFL", "JSFSX", "JYGF"}},
        {"TBTransaction", {"ID", "TransType", "TDate", "UpdateTime", "CategoryID", "AcctNo1", "AcctNo2", "AssetID1", "AssetID2", "Sum1", "Sum2", "Price", "PersonID", "Description", "FIID", "Commission", "Commission2", "TotalFee", "FiscalFee", "TransFee", "TackFee", "TransBID", "ChargeMode", "ItemID"}},
        {"TBStatement", {"ID", "TransID", "AcctID", "CategoryID", "TransObjectID", "Amount", "Cost", "ESum", "TransDate", "Description"}},
        {"TBTransactionB", {"ID", "SavingRate"}},
        {"TBStdTransObject", {"TransObjID", "ObjectTypeID", "ObjName"}},
        {"TBCurrency", {"ID", "TransObjID", "RMBPrice", "ChineseName", "EnglishAbbr", "CashOrBill"}},
        {"TBPracObj", {"TransObjID", "PracName", "Type", "Description", "value", "InitValue", "MessureObjID"}},
        {"TBPracType", {"ID", "TypeName"}},
        {"TBSecurities", {"TransObjID", "SecuName", "SecuCode", "SecuType", "CurrType", "IsOptional"}},
        {"TBOpenFund", {"TransObjID", "FullName", "ShortName", "SGRate", "SHRate", "Code", "CurrType", "IsOptional"}},
        {"TBDebtObject", {"ID", "TransObjID", "DebtName", "PubDate", "EndDate", "Rate", "PayDate1", "PayCost1", "PayDate2", "PayCost2", "PayType", "ParValue", "TaxFlag", "CurrType"}},
        {"TBStdPrice", {"ID", "PriceDate", "ObjectID", "MessureObjectID", "ObjectQuant", "MessureQuant"}},
        {"TBSectIndex", {"SectY", "SectQ", "SectM"}},
        {"TBBudget", {"ID", "Name", "Description", "CurrTypeID", "BeginDate", "EndDate", "BudgetWay"}},
        {"TBBudgetItem", {"ID", "BudgetID", "categoryID", "Sum1", "Sum2", "Sum3", "Sum4", "Sum5", "Sum6", "Sum7", "Sum8", "Sum9", "Sum10", "Sum11", "Sum12"}},
        {"TBRemindTypeSet", {"id", "IsRemind"}},
        {"TBRemindSetting", {"ID", "RemindType", "ObjectID", "MinValue", "MaxValue"}},
        {"TBGoalSetting", {"ID", "BeginDate", "EndDate", "GoalValue", "GoalType", "Name"}},
        {"TBGoalAcctRelation", {"ID", "GoalID", "AcctID"}},
        {"TBSchedule", {"ID", "AcctID", "Describe", "Begindate", "Cyc", "Frequency", "Type", "RepeatTimes", "AheadDays", "PlanTransId", "AutoExecute", "ExcutedTimes", "Endflag", "LastDate"}},
        {"TBDiary", {"ID", "Content", "TheDate"}},
    };
    return used;
}

// Opens the built template read-only, with a new connection for each test, since GoogleTest makes
// a new fixture object every time. The tests can therefore run in any order without seeing each
// other's effects.
class Blank4 : public ::testing::Test
{
protected:
    Db db{blank4()};
};

TEST_F(Blank4, OpensAsSoundSelfContainedFile)
{
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db.value("pragma integrity_check").toString(), "ok");
    // A new book is a plain file copy of the template: no write-ahead log may be needed to read it.
    EXPECT_EQ(db.value("pragma journal_mode").toString(), "delete");
    // A copy takes the one file only, so nothing that belongs to it may be left in a second file
    // beside it.
    EXPECT_FALSE(QFile::exists(blank4() + "-wal"));
    EXPECT_FALSE(QFile::exists(blank4() + ".building"));
}

TEST_F(Blank4, HoldsEveryTableOfANewBookAndNoMarker)
{
    // SQLite ignores case in table names but QSet does not, so both sides are lower-cased here,
    // and the names that must be absent are written in lower case below.
    QSet<QString> present;
    for (const QString &t : db.tables())
        present << t.toLower();
    for (const auto &[table, cols] : usedColumns())
        EXPECT_TRUE(present.contains(table.toLower())) << table.toStdString();
    // These four are not in usedColumns(). Here they only have to exist; their columns are
    // compared with those of the main tables in TransactionTablePairsHaveTheSameColumns.
    for (const char *pair : {"TBOldTransaction", "TBOldStatement", "TBPlanTransaction", "TBPlanStatement"})
        EXPECT_TRUE(present.contains(QString(pair).toLower())) << pair;
    // TBBeta marks a book from before 4.06; the links of the public database are attached, not stored.
    for (const char *absent : {"tbbeta", "tbtransfee", "tbsecuprice", "hbrate"})
        EXPECT_FALSE(present.contains(absent)) << absent;
}

TEST_F(Blank4, HoldsEveryColumnTheStatementsUse)
{
    // For a table that is missing altogether the map is empty, so each of its columns is reported
    // by name.
    for (const auto &[table, cols] : usedColumns()) {
        const auto have = db.columns(table);
        for (const QString &c : cols)
            EXPECT_TRUE(have.count(c.toLower())) << table.toStdString() << "." << c.toStdString();
    }
}

// The maps hold lower-case names with declared types, so equality means the same columns with the
// same types in both tables. Column order, defaults and collation are not compared. A missing
// table gives an empty map and so differs from the main table.
TEST_F(Blank4, TransactionTablePairsHaveTheSameColumns)
{
    // The transaction classes write recorded, settled and planned rows with the same statements.
    EXPECT_EQ(db.columns("TBOldTransaction"), db.columns("TBTransaction"));
    EXPECT_EQ(db.columns("TBPlanTransaction"), db.columns("TBTransaction"));
    EXPECT_EQ(db.columns("TBOldStatement"), db.columns("TBStatement"));
    EXPECT_EQ(db.columns("TBPlanStatement"), db.columns("TBStatement"));
}

TEST_F(Blank4, DeclaredTypesFollowTheStorageConventions)
{
    struct Case { const char *table, *column, *type; };
    // The length is part of the expected text: "TEXT(50)" and "TEXT" are different declarations.
    // SQLite does not enforce such a length, so these limits are statements about the schema and
    // not something the database itself keeps.
    const Case cases[] = {
        {"TBTransaction", "TDate", "DATETIME"},      {"TBTransaction", "UpdateTime", "DATETIME"},
        {"TBTransaction", "Sum1", "CURRENCY"},       {"TBTransaction", "Sum2", "CURRENCY"},
        {"TBTransaction", "Price", "CURRENCY"},      {"TBTransaction", "TotalFee", "CURRENCY"},
        {"TBTransaction", "Commission2", "CURRENCY"}, {"TBTransaction", "TackFee", "CURRENCY"},
        {"TBTransaction", "TransType", "INTEGER"},   {"TBTransaction", "FIID", "TEXT(50)"},
        {"TBTransaction", "Description", "TEXT(100)"},
        {"TBStatement", "Amount", "CURRENCY"},       {"TBStatement", "Cost", "CURRENCY"},
        {"TBStatement", "ESum", "CURRENCY"},         {"TBStatement", "TransDate", "DATETIME"},
        {"TBStatement", "TransID", "INTEGER"},       {"TBStatement", "Description", "TEXT(100)"},
        {"TBSystem", "ID", "INTEGER"},               {"TBSystem", "NameValue", "TEXT(50)"},
        {"TBSystem", "SysValue", "TEXT"},
        {"TBStdAcct", "Name", "TEXT(100)"},          {"TBStdAcct", "Finished", "YESNO"},
        {"TBStdAcct", "HideFlag", "INTEGER"},        {"TBStdAcct", "WriteOff", "INTEGER"},
        {"TBStdAcct", "CurrType", "INTEGER"},
        {"TBCategory", "CName", "TEXT(20)"},         {"TBCategory", "mandatory", "YESNO"},
        {"TBMemoTemp", "IsSys", "YESNO"},            {"TBPerson", "Birth", "DATETIME"},
        {"TBAcctDetail", "Rate", "DOUBLE"},          {"TBAcctDetail", "IsOnline", "YESNO"},
        {"TBDepositAcct", "Yrate", "DOUBLE"},        {"TBDebtAcct", "AnnualRate", "INTEGER"},
        {"TBStdPrice", "PriceDate", "DATETIME"},     {"TBStdPrice", "MessureQuant", "CURRENCY"},
        {"TBPracObj", "InitValue", "CURRENCY"},      {"TBSchedule", "AutoExecute", "YESNO"},
        {"TBDiary", "Content", "TEXT"},
    };
    for (const Case &c : cases) {
        const auto cols = db.columns(c.table);
        const auto it = cols.find(QString(c.column).toLower());
        // Fatal, because the next line reads through the iterator. find() keeps a missing column
        // apart from one that has no declared type.
        ASSERT_NE(it, cols.end()) << c.table << "." << c.column;
        EXPECT_EQ(it->second.toUpper().toStdString(), c.type) << c.table << "." << c.column;
    }
}

TEST_F(Blank4, EveryColumnUsesAKnownTypeAndTextIgnoresCase)
{
    // These are compared as whole words. A text with a length, such as TEXT(20), is recognised
    // separately below, so any length passes, while a type like VARCHAR(20) does not.
    const QSet<QString> plain = {"INTEGER", "DOUBLE", "CURRENCY", "DATETIME", "YESNO", "TEXT"};
    for (const QString &table : db.tables()) {
        if (table.startsWith("sqlite_"))
            continue;
        for (const auto &[column, declared] : db.columns(table)) {
            const QString type = declared.toUpper();
            const bool text = type == "TEXT" || (type.startsWith("TEXT(") && type.endsWith(")"));
            EXPECT_TRUE(plain.contains(type) || text) << table.toStdString() << "." << column.toStdString();
            if (text) {
                // The collation has to be declared on each text column, as SQLite compares by
                // bytes otherwise. NOCASE covers the letters A to Z only, which leaves Chinese
                // text unaffected.
                EXPECT_EQ(db.collation(table, column), "NOCASE") << table.toStdString() << "." << column.toStdString();
            }
        }
    }
    // The declaration at work: the lower-case search finds the row, and the value returned keeps
    // the case in which it was stored.
    EXPECT_EQ(db.value("select EnglishAbbr from TBCurrency where EnglishAbbr='usd'").toString(), "USD");
}

TEST_F(Blank4, SettingsRowsDescribeANewBookAtTheLatestVersion)
{
    // Keyed by row ID, with NameValue as first and SysValue as second. Both are needed, because
    // the rows do not all keep their value in the same column: row 1 is read through first below,
    // row 6 through second.
    std::map<int, std::pair<QString, QString>> sys;
    for (const auto &r : db.rows("select ID, NameValue, SysValue from TBSystem"))
        sys[r[0].toInt()] = {r[1].toString(), r[2].toString()};
    // Counted before any use of sys[...], since operator[] would add an empty pair for a missing
    // row and make it look present.
    for (int id = 0; id <= 6; ++id)
        EXPECT_TRUE(sys.count(id)) << "row " << id;
    EXPECT_EQ(sys[0].second, "5.13");
    EXPECT_FALSE(sys[0].first.contains("4.")) << "a 4.x NameValue would pin the version";
    EXPECT_TRUE(sys[2].second.trimmed().isEmpty()) << "the template carries no password";
    EXPECT_TRUE(sys[3].second.trimmed().isEmpty());   // no current budget yet
    // Row 1 names the base currency by its object ID, held in NameValue. Following it to the
    // currency's name proves that the reference leads somewhere.
    EXPECT_EQ(db.value(QString("select ChineseName from TBCurrency where TransObjID=%1").arg(sys[1].first)).toString(),
              QString::fromUtf8("人民币"));
    // Row 6 holds the ID of an object of kind 6, and the next check makes sure that this object is
    // the only one of its kind.
    EXPECT_EQ(db.value(QString("select ObjectTypeID from TBStdTransObject where TransObjID=%1").arg(sys[6].second)).toInt(), 6);
    EXPECT_EQ(db.value("select count(*) from TBStdTransObject where ObjectTypeID=6").toInt(), 1);
}

TEST_F(Blank4, KindRowsAreCompleteAndNamedAsTheUpgradeStepsLeaveThem)
{
    // The two counts work together. The first says that 70 rows between 0 and 69 have a name that
    // is not blank, the second that no row lies outside that range. As an ID cannot occur twice,
    // every number from 0 to 69 is taken.
    EXPECT_EQ(db.value("select count(*) from TBTransType where ID between 0 and 69 and length(trim(Name))>0").toInt(), 70);
    EXPECT_EQ(db.value("select count(*) from TBTransType").toInt(), 70);
    const std::vector<std::pair<int, const char *>> steps = {
        {53, "黄金划入"}, {54, "黄金划出"}, {55, "黄金买入"}, {56, "黄金卖出"}, {57, "实物租赁"},
        {58, "银行理财产品赎回"}, {59, "银行理财产品到期"}, {60, "基金认购"}, {61, "新股申购"},
        {62, "认购中签"}, {63, "申购中签"}, {64, "行权"}, {65, "不行权"}, {66, "认购返款"},
        {67, "申购返款"}, {68, "认购利息"}, {69, "基金拆分"}};
    for (const auto &[id, name] : steps)
        EXPECT_EQ(db.value(QString("select Name from TBTransType where ID=%1").arg(id)).toString(), QString::fromUtf8(name)) << id;

    // The same pair of counts as for the transaction kinds, here for the IDs 1 to 15.
    EXPECT_EQ(db.value("select count(*) from TBAcctType where ID between 1 and 15 and length(trim(Name))>0").toInt(), 15);
    EXPECT_EQ(db.value("select count(*) from TBAcctType").toInt(), 15);
    EXPECT_EQ(db.value("select Name from TBAcctType where ID=11").toString(), QString::fromUtf8("家居物品"));
    EXPECT_EQ(db.value("select Name from TBAcctType where ID=14").toString(), QString::fromUtf8("黄金"));
    EXPECT_EQ(db.value("select Name from TBAcctType where ID=15").toString(), QString::fromUtf8("银行理财产品"));
    // This name differs from that of row 11 in one character only, so it is looked for under every
    // ID.
    EXPECT_EQ(db.value(QString::fromUtf8("select count(*) from TBAcctType where Name='家庭物品'")).toInt(), 0);
}

TEST_F(Blank4, SystemCategoriesAreThoseTheUpgradeStepsWrite)
{
    const QString sys = QString::fromUtf8("系统预置类目，不能修改删除");
    // The kind is 1 for income, 2 for expense and 3 for the categories that are neither, as the
    // names of 6, 7 and the rest show. ID 74 is not in the list, so this test asks nothing about
    // it.
    struct Cat { int id; const char *name; int ctype; };
    const Cat cats[] = {
        {6, "对账收入", 1}, {7, "对账支出", 2}, {70, "新股申购", 3}, {71, "新股申购准备", 3},
        {72, "新股申购成功", 3}, {73, "新股申购资金返款", 3}, {75, "基金认购", 3}, {76, "基金认购准备", 3},
        {77, "基金认购成功", 3}, {78, "基金认购资金返款", 3}, {79, "基金认购资金利息", 3}, {80, "行权", 3},
        {81, "放弃行权", 3}};
    for (const Cat &c : cats) {
        const auto r = db.rows(QString("select CName, CType, Description, HideFlag, Freq from TBCategory where ID=%1").arg(c.id));
        // Fatal, because r[0] is read next; it also shows that the ID occurs exactly once.
        ASSERT_EQ(r.size(), 1u) << c.id;
        EXPECT_EQ(r[0][0].toString(), QString::fromUtf8(c.name)) << c.id;
        EXPECT_EQ(r[0][1].toInt(), c.ctype) << c.id;
        EXPECT_EQ(r[0][2].toString(), sys) << c.id;
        EXPECT_EQ(r[0][3].toInt(), 1) << c.id;
        // Freq is fixed for these two categories only; the others may hold any value.
        if (c.id == 6 || c.id == 7) {
            EXPECT_EQ(r[0][4].toInt(), 0) << c.id;
        }
    }
    // Every category the transaction kinds write exists; the two interest categories are shown.
    for (int id : {3, 6, 7, 20, 22, 23, 24, 25, 30, 31, 40, 42, 43, 50, 52, 53, 60, 61})
        EXPECT_EQ(db.value(QString("select count(*) from TBCategory where ID=%1").arg(id)).toInt(), 1) << id;
    // Counted by name because the IDs do not matter here. Both must be there and shown, and since
    // names are unique over all categories, 2 cannot come from one name stored twice.
    EXPECT_EQ(db.value(QString::fromUtf8("select count(*) from TBCategory where CName in ('利息收入','利息支出') and HideFlag=0")).toInt(), 2);
    EXPECT_EQ(db.value("select count(*) from TBCategory where ID<100 and HideFlag not in (0,1)").toInt(), 0);
}

TEST_F(Blank4, OrdinaryCategoriesFormAValidTree)
{
    // IDs from 100 upwards are the ordinary categories, below that are the system's. Both kinds
    // must have rows, or the checks that follow would have no ordinary category to look at.
    ASSERT_GT(db.value("select count(*) from TBCategory where ID>=100 and CType=1").toInt(), 0);
    ASSERT_GT(db.value("select count(*) from TBCategory where ID>=100 and CType=2").toInt(), 0);
    // Names are unique over all categories and fit their 20 bytes.
    EXPECT_EQ(db.value("select count(*) - count(distinct CName) from TBCategory").toInt(), 0);
    // Counted in bytes, because twenty bytes hold twenty ASCII characters but only ten Chinese
    // ones. The limit matches the TEXT(20) declared for CName, which SQLite would not enforce.
    for (const auto &r : db.rows("select CName from TBCategory"))
        EXPECT_LE(gbkBytes(r[0].toString()), 20) << r[0].toString().toStdString();
    // Two levels; a child has its parent's type.
    EXPECT_EQ(db.value("select count(*) from TBCategory a where a.ID1<>0 and not exists "
                       "(select * from TBCategory p where p.ID=a.ID1 and p.ID1=0 and p.CType=a.CType)").toInt(), 0);
    // The 5.13 step's query for duplicate frequencies among siblings finds nothing to renumber.
    EXPECT_TRUE(db.rows("select a.* from tbcategory a where a.id1<>0 and (select count(Freq) from tbcategory "
                        "where id1=a.id1 and Freq=a.Freq)>1 order by a.id1,a.Freq").empty());
    // The system categories may be hidden, the ordinary ones of a new book may not.
    EXPECT_EQ(db.value("select count(*) from TBCategory where ID>=100 and HideFlag<>0").toInt(), 0);
}

TEST_F(Blank4, CurrenciesAreCompleteObjectsWithRatesIntoTheBaseCurrency)
{
    // The left join keeps an object of kind 1 that has no TBCurrency row, with NULL in the joined
    // columns. An inner join would drop it silently, and the check for such objects below could
    // not find it.
    const auto currencies = db.rows("select o.TransObjID, o.ObjName, c.ChineseName, c.EnglishAbbr, c.CashOrBill, c.ID "
                                    "from TBStdTransObject o left join TBCurrency c on c.TransObjID=o.TransObjID "
                                    "where o.ObjectTypeID=1 order by o.TransObjID");
    // Fatal, because the first three rows are read by index. Their order comes from the object
    // IDs.
    ASSERT_GE(currencies.size(), 3u);
    EXPECT_EQ(currencies[0][2].toString(), QString::fromUtf8("人民币"));
    EXPECT_EQ(currencies[1][2].toString(), QString::fromUtf8("美元"));
    EXPECT_EQ(currencies[2][2].toString(), QString::fromUtf8("港元"));
    for (const Row &c : currencies) {
        const int id = c[0].toInt();
        ASSERT_FALSE(c[2].isNull()) << "currency object without TBCurrency row: " << id;
        // The object's name joins the Chinese name and the abbreviation with the control character
        // U+0004, as in "美元", U+0004, "USD". The two tables hold the same names twice, so they
        // have to be changed together.
        EXPECT_EQ(c[1].toString(), c[2].toString() + QChar(4) + c[3].toString()) << id;
        EXPECT_EQ(c[4].toInt(), 0) << id;
        EXPECT_EQ(c[5].toInt(), id) << "TBCurrency.ID is read as the currency code";
        EXPECT_LE(gbkBytes(c[2].toString()), 20);
        EXPECT_LE(c[3].toString().size(), 6);
        // Rates are measured in object 1, so object 1 has no rate of its own to look up.
        if (id == 1)
            continue;
        const auto rate = db.rows(QString("select MessureQuant, ObjectQuant, PriceDate from TBStdPrice "
                                          "where ObjectID=%1 and MessureObjectID=1").arg(id));
        // Exactly one row for each currency, so that the rate is not a matter of which row is read
        // first.
        ASSERT_EQ(rate.size(), 1u) << id;
        EXPECT_GT(rate[0][0].toDouble(), 0.0) << id;
        // The rate is the price of one unit, so MessureQuant can be used as it stands, without a
        // division by the quantity.
        EXPECT_EQ(rate[0][1].toDouble(), 1.0) << id;
        // Dates are stored as days counted from 30 December 1899. 1 January 2000 is day 36526, and
        // the 366 + 365 + 365 days of the next three years lead to 37622.
        EXPECT_EQ(rate[0][2].toDouble(), 37622.0) << "exchange rates live under 2003-01-01";
        // The rate is held in two places, in the price row and in RMBPrice, and both must agree in
        // a new book.
        EXPECT_DOUBLE_EQ(db.value(QString("select RMBPrice from TBCurrency where TransObjID=%1").arg(id)).toDouble(),
                         rate[0][0].toDouble()) << id;
    }
}

TEST_F(Blank4, LookupRowsOfRemindersAndInstitutions)
{
    // The range fixes the IDs as well as the number, so five rows under other IDs would not do.
    EXPECT_EQ(db.value("select count(*) from TBRemindTypeSet where id between 1 and 5").toInt(), 5);
    // The online-banking plug-ins 1, 2 and 4 find their bank's institution by these icons.
    for (int icon : {1, 2, 4})
        EXPECT_EQ(db.value(QString("select count(*) from TBPerson where Type=2 and Icon=%1").arg(icon)).toInt(), 1) << icon;
    // The people table starts with institutions only; Blank4Copy relies on this when it looks for
    // the person it adds by Type=0.
    EXPECT_EQ(db.value("select count(*) from TBPerson where Type<>2").toInt(), 0);
    // The template has no account of its own. The first cash account is made later, by an insert
    // like the one in PartialInsertsLeaveRowsTheListsFind.
    EXPECT_EQ(db.value("select count(*) from TBStdAcct").toInt(), 0);
    EXPECT_EQ(db.value("select count(*) from TBTransaction").toInt(), 0);
}

// The template's rows and defaults, exercised on a copy (the built file is never written).
class Blank4Copy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each step needs the one before it, so the assertions stop the set-up before a connection
        // is opened on a file that is not there.
        ASSERT_TRUE(folder.isValid());
        file = folder.file("book.ls4");
        ASSERT_TRUE(QFile::copy(blank4(), file));
        // QFile::copy() takes over the permissions of the source, so a copy of a write-protected
        // template could not be written to. This has to come before the database is opened for
        // writing.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db = std::make_unique<Db>(file, false);
    }
    testenv::TempFolder folder;
    QString file;
    // A pointer, because the file to open exists only after SetUp() has copied it. It is declared
    // after folder and therefore destroyed first, so the connection is closed before the folder
    // object goes.
    std::unique_ptr<Db> db;
};

TEST_F(Blank4Copy, HeadersOfBothWritersReadBackAlike)
{
    // The program's own writer names every fee column; the companion's older writer leaves them out.
    db->exec("Insert into TBTransaction (TransType,Price,PersonID,Description,FIID,Commission,Commission2,TotalFee,TDate,"
             "UpdateTime,TransBID,ChargeMode,FiscalFee,TransFee,TackFee) values (2,0,0,'x','',0,0,0,39000,39000.5,0,0,0,0,0)");
    // Commission2, TransBID, ChargeMode, FiscalFee, TransFee and TackFee are not named here, so
    // their values have to come from the defaults of the columns.
    db->exec("Insert into TBTransaction (TransType,Price,PersonID,Description,FIID,Commission,TotalFee,TDate,UpdateTime) "
             "values (2,0,0,'x','',0,0,39000,39000.5)");
    // First the six fee and mode columns that only one of the writers names, then eight that
    // neither names. For those eight both rows rest on the defaults.
    const auto r = db->rows("select Commission2,TransBID,ChargeMode,FiscalFee,TransFee,TackFee,ItemID,"
                            "CategoryID,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2 from TBTransaction order by ID");
    ASSERT_EQ(r.size(), 2u);
    for (size_t i = 0; i < r[0].size(); ++i) {
        EXPECT_FALSE(r[1][i].isNull()) << "column " << i;
        EXPECT_EQ(r[0][i].toDouble(), r[1][i].toDouble()) << "column " << i;
    }
}

TEST_F(Blank4Copy, PartialInsertsLeaveRowsTheListsFind)
{
    // The companion creates a first cash account naming only kind, currency and name.
    db->exec(QString::fromUtf8("Insert into TBStdAcct (AcctType,CurrType,Name) values(1,1,\'我的现金账\')"));
    // A comparison with NULL is not true in SQL, so one flag without a default would be enough to
    // hide the new account from this query. All four flags must therefore default to 0.
    EXPECT_EQ(db->value("select count(*) from TBStdAcct where writeoff=0 and HideFlag=0 and Finished=0 and cacct=0").toInt(), 1);
    // A new object row names only its kind; a reminder limit only one of its values.
    db->exec("insert into TBStdTransObject(ObjectTypeID) values(3)");
    EXPECT_GT(db->value("select max(TransObjID) from TBStdTransObject").toInt(), 10);
    db->exec("insert into TBRemindSetting(RemindType,ObjectID,MaxValue) values(2,1,500)");
    EXPECT_EQ(db->value("select MinValue from TBRemindSetting").toInt(), 0);
    // A person without a birthday keeps a missing date.
    db->exec("insert into TBPerson (Name, Type) values ('a', 0)");
    // The template holds no person of type 0, so the row just added is the only one this can
    // count. A default date in Birth would make the result 1.
    EXPECT_EQ(db->value("select count(*) from TBPerson where Type=0 and Birth is not null").toInt(), 0);
    // A kind row inserted again is refused (the upgrade steps without existence tests rely on it).
    EXPECT_FALSE(db->tryExec(QString::fromUtf8("insert into TBTransType (ID, Name) Values (53, '黄金划入')")));
    EXPECT_FALSE(db->tryExec(QString::fromUtf8("insert into TBAcctType (ID, Name) Values (14, '黄金')")));
    // The refused insert has left the existing row as the only one.
    EXPECT_EQ(db->value("select count(*) from TBTransType where ID=53").toInt(), 1);
}

TEST_F(Blank4Copy, ANewCurrencyTakesItsObjectIdAsCode)
{
    // Other objects come first, so the currency's object ID is well past the currency count.
    db->exec("insert into TBStdTransObject(ObjectTypeID) values(3)");
    // The object for the currency itself. The one of kind 3 before it has moved the object counter
    // on, so the two kinds of number cannot agree by chance.
    db->exec("insert into TBStdTransObject(ObjectTypeID) values(1)");
    // Object IDs only grow, so the highest one is that of the row just added.
    const int id = db->value("select max(TransObjID) from TBStdTransObject").toInt();
    db->exec(QString("insert into TBCurrency (TransObjID,RMBPrice,ChineseName,EnglishAbbr,CashOrBill) "
                     "values(%1,0.9,'X','XXX',0)").arg(id));
    // The insert gave no ID, yet it must equal TransObjID. A counter of TBCurrency's own would
    // give a number close to the count of currencies instead, and look-ups by currency code would
    // miss the row.
    EXPECT_EQ(db->value("select ID from TBCurrency where EnglishAbbr='XXX'").toInt(), id);
    EXPECT_EQ(db->value(QString("select ChineseName from TBCurrency where ID=%1").arg(id)).toString(), "X");
}

TEST_F(Blank4Copy, CountersNeverReuseAnId)
{
    db->exec("insert into TBMemoTemp(Name, IsSys, IsHiden) values('a', 0, 0)");
    // The row with the highest ID is the one to delete. Without AUTOINCREMENT, SQLite gives a new
    // row the highest ID present plus one, so deleting the top row is the case in which a number
    // would come back: if 'a' had 1, 'b' would get 1 again, where 2 or more is asked for.
    const int first = db->value("select max(id) from TBMemoTemp").toInt();
    db->exec(QString("delete from TBMemoTemp where ID=%1").arg(first));
    db->exec("insert into TBMemoTemp(Name, IsSys, IsHiden) values('b', 0, 0)");
    EXPECT_GT(db->value("select max(id) from TBMemoTemp").toInt(), first);
    EXPECT_EQ(db->value("select IsSys + IsHiden from TBMemoTemp").toInt(), 0);
}

TEST(LsLink, HoldsTheThreePublicTablesWithTheirRows)
{
    Db db(lslink());
    // Fatal for the same reason as with the template: nothing below can succeed without a
    // connection.
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db.value("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(db.value("pragma journal_mode").toString(), "delete");

    const std::map<QString, QStringList> tables = {
        {"TbTransFee", {"Type", "YJFL", "YHSL", "JSFL", "JYGF", "ZDYJ", "GHF", "FJF", "JSFSX"}},
        {"TBSecuPrice", {"ID", "SecuCode", "Pricedate", "Price", "ObjectQuant", "CurrType", "ObjType"}},
        {"HbRate", {"CurrType", "DepoType", "DepoTime", "ARate"}},
    };
    // The size is compared as well, so a further table would be noticed, which the look-ups by
    // name alone would not show.
    EXPECT_EQ(db.tables().size(), tables.size());
    for (const auto &[table, cols] : tables) {
        const auto have = db.columns(table);
        for (const QString &c : cols)
            EXPECT_TRUE(have.count(c.toLower())) << table.toStdString() << "." << c.toStdString();
    }
    // The keys are lower case, hence the spelling here. For a missing column operator[] gives an
    // empty text, so the comparison fails and nothing worse happens.
    EXPECT_EQ(db.columns("TBSecuPrice")["pricedate"], "DATETIME");
    EXPECT_EQ(db.columns("TBSecuPrice")["price"], "CURRENCY");
    EXPECT_EQ(db.columns("HbRate")["arate"], "INTEGER");

    // One fee row for each of the types 1 to 10, with rates that are fractions.
    EXPECT_EQ(db.value("select count(distinct Type) from TbTransFee where Type between 1 and 10").toInt(), 10);
    // Ten different types between 1 and 10 and ten rows in all leave exactly one row for each
    // type.
    EXPECT_EQ(db.value("select count(*) from TbTransFee").toInt(), 10);
    // Counts the rows that break a rule, so 0 means that all are in order. YJFL must be above 0,
    // while YHSL, JSFL and JYGF may be 0; all four stay below 0.01, which is one per cent. A rate
    // entered as 0.3 for 0.3 % would be caught here. ZDYJ has no upper limit and must only not be
    // negative.
    EXPECT_EQ(db.value("select count(*) from TbTransFee where YJFL<=0 or YJFL>=0.01 or YHSL<0 or YHSL>=0.01 "
                       "or JSFL<0 or JSFL>=0.01 or JYGF<0 or JYGF>=0.01 or ZDYJ<0").toInt(), 0);

    // Deposit rates: one row per currency, kind and term, fraction x 1,000,000 below 10 %.
    EXPECT_EQ(db.value("select count(*) from (select CurrType,DepoType,DepoTime from HbRate "
                       "group by CurrType,DepoType,DepoTime having count(*)>1)").toInt(), 0);
    // With this scale 22500 stands for 2.25 %, and 100000 would be 10 %. The lower limit of 1
    // finds rates stored as plain fractions, such as 0.0225.
    EXPECT_EQ(db.value("select count(*) from HbRate where ARate<1 or ARate>=100000").toInt(), 0);
    // Pairs of kind and term that must be present for currency 1. A count of exactly 1 means that
    // a look-up with all three keys finds one rate and no second one.
    for (const auto &[type, time] : std::vector<std::pair<int, int>>{{2, 0}, {40, 3}, {40, 12}, {40, 60}, {20, 12},
                                                                     {50, 12}, {30, 12}, {10, 0}, {60, 0}, {61, 0}, {25, 72}})
        EXPECT_EQ(db.value(QString("select count(*) from HbRate where CurrType=1 and DepoType=%1 and DepoTime=%2")
                               .arg(type).arg(time)).toInt(), 1) << type << "/" << time;
    // The table has to exist with its columns, but it is delivered without prices.
    EXPECT_EQ(db.value("select count(*) from TBSecuPrice").toInt(), 0);
}

TEST(InstallationMarker, IsAPlainTextFileWithoutSecrets)
{
    const QByteArray text = testenv::readAll(testenv::programDir() + "/ls.mdw");
    // Fatal, so that an absent or empty file is reported as such and not by the checks of its
    // content.
    ASSERT_FALSE(text.isEmpty());
    // A zero byte would point to binary content, or to text saved as UTF-16.
    EXPECT_FALSE(text.contains('\0'));
    EXPECT_TRUE(text.startsWith("Larkspend"));
}

} // namespace
} // namespace template_databases_test
