/*
 * Brings an open book's tables from an older structure to the one the program works with. TBook
 * reaches the code through two hooks: one runs the schema steps, the other recalculates the fees
 * of recorded stock deals when the steps ask for it. The version steps run in ascending order,
 * each testing m_book.Version, which the step before has just raised. RunUnit gives such a step
 * one backup per run, one transaction, and the new version stored in that same transaction. Steps
 * without a version follow and look at the data itself to see whether there is work. They share
 * m_query, so rows are buffered and the query closed before anything is written.
 */
#include "BookUpgrade.h"

#include "BalanceMark.h"
#include "Book.h"
#include "BondCalc.h"
#include "BusinessUT.h"
#include "DBAccess.h"
#include "ErrProcess.h"
#include "Profile.h"
#include "StdTransaction.h"
#include "TransObject.h"
#include "tvUtils.h"

#include "JetConnection.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// Goes into the Description of the categories that UpdateSystemCategories rewrites; the step to
// 4.1 carries the same words inside its own SQL.
const QString SystemCategoryText = QStringLiteral("系统预置类目，不能修改删除");
// %1 takes the backup's file name and the reason, or the reason alone when no name could be
// formed.
const QString MsgNoBackup = QStringLiteral("账簿升级前无法备份账簿，账簿没有升级！\r\n%1");

// A fixed ID with its name in UTF-8. The same shape serves transaction types, which are inserted,
// and categories, which are updated by ID.
struct TNamedRow
{
    int ID;
    const char *Name;
};

// The kinds of subscriptions and new issues (5.01, again in 5.12 where missing).
const TNamedRow SubscriptionKinds[] = {{60, "基金认购"}, {61, "新股申购"}, {62, "认购中签"},
                                       {63, "申购中签"}, {64, "行权"},     {65, "不行权"},
                                       {66, "认购返款"}, {67, "申购返款"}, {68, "认购利息"}};
// Their system categories.
const TNamedRow SubscriptionCategories[] = {
    {70, "新股申购"},         {71, "新股申购准备"},     {72, "新股申购成功"}, {73, "新股申购资金返款"},
    {75, "基金认购"},         {76, "基金认购准备"},     {77, "基金认购成功"}, {78, "基金认购资金返款"},
    {79, "基金认购资金利息"}, {80, "行权"},             {81, "放弃行权"}};
// The kinds of gold and bank wealth products (4.8).
const TNamedRow GoldKinds[] = {{53, "黄金划入"},        {54, "黄金划出"}, {55, "黄金买入"}, {56, "黄金卖出"},
                               {57, "实物租赁"},        {58, "银行理财产品赎回"}, {59, "银行理财产品到期"}};

// The fee columns of the transaction headers (5.01 and 5.11, again in 5.12 where missing).
const std::pair<const char *, const char *> FeeColumns[] = {
    {"Commission2", "currency default 0"}, {"TransBID", "integer default 0"}, {"ChargeMode", "integer default 0"},
    {"FiscalFee", "currency default 0"},   {"TransFee", "currency default 0"}, {"TackFee", "currency default 0"}};

// The names whose blanks at the edges become underscores (books below 4.06), in this order.
const std::pair<const char *, const char *> EdgeBlankColumns[] = {
    {"TBAcctGroup", "Name"},         {"TBAssetAcct", "AssetName"},    {"TBBudget", "Name"},
    {"TBCategory", "CName"},         {"TBCurrency", "ChineseName"},   {"TBCurrency", "EnglishAbbr"},
    {"TBOpenFund", "FullName"},      {"TBOpenFund", "ShortName"},     {"TBOpenFund", "Code"},
    {"TBPerson", "Name"},            {"TBPracObj", "PracName"},       {"TBPracType", "TypeName"},
    {"TBSecurities", "SecuName"},    {"TBSecurities", "SecuCode"},    {"TBSecurityAcct", "Code1"},
    {"TBSecurityAcct", "Code2"},     {"TBStdAcct", "Name"},           {"TBStdTransObject", "ObjName"}};

// Shared by the steps to 5.01 and 5.12; both test for the table first, because the statement
// itself would fail on an existing one.
const char *const TransBCreate = "create table TBTransactionB(ID AUTOINCREMENT, SavingRate currency,  "
                                 "CONSTRAINT TBTransactionBCSTR PRIMARY KEY(ID))";
// The name stands between double quotes, so callers pass it through EscapeQuotes before it is
// formatted in.
const char *const InsertTransTypeSql = "insert into TBTransType (ID, Name) Values (%d, \"%s\")";
// An update, not an insert: a book without a row of that ID gets none. Running it twice gives the
// same row, which lets 5.01 and 5.12 both use it.
const char *const UpdateSystemCategorySql =
    "update TBCategory set CName=\"%s\",CType=3,Description=\"%s\",HideFlag=1 where id=%d";

// The tables above hold UTF-8 bytes, so names with Chinese characters must be converted here and
// not as Latin-1.
QString text(const char *Utf8) { return QString::fromUtf8(Utf8); }

// A scope of several statements of the stock-fee recomputation as one unit on a connection.
class TUnitScope
{
public:
    // If BeginTrans throws, the object was never built and its destructor does not run, so nothing
    // is rolled back that was not begun.
    explicit TUnitScope(TDBConnect *Connection) : m_connection(Connection) { m_connection->BeginTrans(); }
    ~TUnitScope()
    {
        // Without a Commit, which is the case when an exception leaves the scope, everything since
        // the constructor is rolled back.
        if (m_done)
            return;
        // The destructor may run while another exception is on its way; one leaving it would end
        // the program, so a failed rollback is only logged.
        try {
            m_connection->RollbackTrans();
        } catch (const std::exception &e) {
            LogEntityError(e, QStringLiteral("RollbackTrans"));
        }
    }
    // A copy would end the same transaction a second time.
    TUnitScope(const TUnitScope &) = delete;
    TUnitScope &operator=(const TUnitScope &) = delete;
    void Commit()
    {
        // m_done is set only after CommitTrans has returned, so a commit that throws still leads
        // to the rollback in the destructor.
        m_connection->CommitTrans();
        m_done = true;
    }

private:
    // Not owned; the connection must outlive the scope.
    TDBConnect *m_connection;
    bool m_done = false;
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Free routines

void InstallSchemaSteps()
{
    // Only empty hooks are filled, so a hook set earlier stays in force and a second call changes
    // nothing.
    TBookHooks &hooks = TBook::Hooks();
    if (!hooks.RunSchemaSteps)
        hooks.RunSchemaSteps = [](TBook &Book, bool &RecalcTradeFees) {
            // The upgrade object lives for this one call; its destructor closes the query and
            // rolls back a unit that is still open.
            TBookUpgrade(Book).RunSchemaSteps(RecalcTradeFees);
        };
    if (!hooks.RecalcStockTradeFees)
        hooks.RecalcStockTradeFees = [](TBook &Book) { RecalcStockTradeFees(Book); };
}

// Turns a version text into a whole number that can be compared. The text is read as a decimal
// fraction, not as major and minor parts: "4.06" gives 40600 and "4.1" gives 41000, so 4.06 comes
// before 4.1, and "5.01" (50100) before "5.11" (51100). Text that is no number, including an empty
// one, raises ELsError.
int BookVersionNumber(const QString &Version)
{
    bool ok = false;
    const double number = Version.trimmed().toDouble(&ok);
    // The bound keeps the product below 1,000,000,000, which fits an int. NaN and infinity are
    // refused too, as lround has no meaningful result for them.
    if (!ok || !std::isfinite(number) || std::fabs(number) >= 100000.0)
        throw ELsError(QStringLiteral("'%1' is not a valid floating point value").arg(Version));
    // Rounding, not cutting: a product such as 4.03 * 10000 may lie a hair below 40300 in binary
    // and would otherwise fall one short of the step's limit.
    return int(std::lround(number * 10000.0));
}

// Finds a name that no file has yet, so an upgrade backup is never written over an existing one.
// The file is not created here; the name is free only at the moment of the test.
QString UpgradeBackupFileName(const TBook &Book)
{
    const QString name = Book.GetBackupFileName(Book.FileName, true);
    // A backup of the same day is the book as it was before an earlier attempt: it stays.
    if (!QFileInfo::exists(name))
        return name;
    // Cuts the suffix and its dot: "Book_2024-05-01.ls4k" gives the stem "Book_2024-05-01" and the
    // extension ".ls4k".
    const QString stem = name.left(name.size() - QFileInfo(name).suffix().size() - 1);
    const QString ext = name.mid(stem.size());
    QString numbered;
    // The empty name lets the loop run at least once. Numbers start at 2, so the second backup of
    // a day ends in "(2).ls4k", the third in "(3).ls4k".
    for (int n = 2; numbered.isEmpty() || QFileInfo::exists(numbered); ++n)
        numbered = stem + QStringLiteral("(%1)").arg(n) + ext;
    return numbered;
}

namespace {
// Reads one ID by a query. When the value read does not convert to a number the result is 1, so a
// caller cannot tell this fallback from a row that really has ID 1.
int idByName(const QString &Sql, const QString &Field)
{
    TLsQuery query;
    QString value;
    query.GetSQLValue(Sql, Field, value);
    int id = 0;
    return TextToInt(value, id) ? id : 1;
}
} // namespace

// ID of the currency with this Chinese name, or 1 by the fallback of idByName. EscapeQuotes is
// needed because the name stands between double quotes in the SQL.
int CurrencyIDByName(const QString &ChineseName)
{
    return idByName(QStringLiteral("select TransObjID from TBCurrency where ChineseName=\"") + EscapeQuotes(ChineseName)
                        + QLatin1Char('"'),
                    QStringLiteral("TransObjID"));
}

// The same lookup for a budget by its name, with the same fallback to 1.
int BudgetIDByName(const QString &Name)
{
    return idByName(QStringLiteral("select ID from TBBudget where Name=\"") + EscapeQuotes(Name) + QLatin1Char('"'),
                    QStringLiteral("ID"));
}

// ------------------------------------------------------------------------------------------------
// TBookUpgrade: the frame of the steps

TBookUpgrade::TBookUpgrade(TBook &Book)
    : m_book(Book), m_query(std::make_unique<TBaseQuery>()), m_setting(std::make_unique<TBusiSetting>())
{
    // Both queries must use the book's own connection: only then do their statements belong to the
    // transaction that BeginUnit opens on it, including the stored version.
    m_query->SetConnection(Book.Connection);
    m_setting->Query->SetConnection(Book.Connection);
}

// Ends whatever a step left open. The result set is closed first, and RollbackUnit does nothing
// when no unit is open.
TBookUpgrade::~TBookUpgrade()
{
    m_query->Close();
    RollbackUnit();
}

// The order is binding: a step that finishes raises m_book.Version, and this brings the book into
// the range of the next. A book at 4.8 passes the earlier steps untouched, then goes through 4.9,
// 5.0, 5.01, 5.11, 5.12 and 5.13. An exception stops the run, and the steps already committed
// stay, so the next run continues from there.
void TBookUpgrade::RunSchemaSteps(bool &RecalcTradeFees)
{
    m_book.CheckOpen();
    Upgrade406BookStructure();
    UpgradeTo41();
    UpgradeTo42();
    UpgradeTo43();
    UpgradeTo44();
    UpgradeTo45();
    UpgradeTo46();
    UpgradeTo47();
    UpgradeTo48();
    UpgradeTo49();
    UpgradeTo50();
    UpgradeTo501();
    UpgradeTo511();
    UpgradeTo512();
    UpgradeTo513();
    // From here on the steps have no version test. They run for a book of the newest version too,
    // so each must find out for itself that nothing is to be done.
    MergeDuplicateAcctRelations();
    AddReadingIndexes();
    AddBalanceMark();
    MoveOnlineBankToBankID();
    // Only a request to the caller: the fees are not recalculated here. When a step throws, the
    // caller's variable keeps its old value.
    RecalcTradeFees = m_recalcTradeFees;
}

bool TBookUpgrade::InRange(int Low, int High) const
{
    m_book.CheckOpen();
    const int v = BookVersionNumber(m_book.Version);
    return Low <= v && v < High;
}

// Runs the work of one step as a whole: either its changes and the new version are both in the
// book, or neither is. With an empty Version no version is stored. The exception of a failed step
// goes on to the caller after the rollback.
template <typename Body>
void TBookUpgrade::RunUnit(const QString &Version, Body &&Work)
{
    // One backup serves the whole run. It is made before the first unit begins, so it holds the
    // book as it was before any step of this run.
    if (m_backupFile.isEmpty())
        MakeUpgradeBackup();
    BeginUnit();
    try {
        Work();
        // Stored inside the transaction; written after the commit, a crash in between would leave
        // a changed book under its old version, and the step would run on it again.
        if (!Version.isEmpty())
            SetVersion(Version);
        CommitUnit();
    } catch (...) {
        RollbackUnit();
        throw;
    }
    // The version in memory follows only after the commit, so after a failure it still agrees with
    // the one in the file.
    if (!Version.isEmpty())
        m_book.Version = Version;
}

// Copies the book before it is changed. Without a backup there is no upgrade: a failure is logged,
// shown to the user and raised as EUpgradeBackupRefused, which leaves RunUnit before its
// transaction starts.
void TBookUpgrade::MakeUpgradeBackup()
{
    // Declared outside the try so that the handler can name the file; it is still empty when
    // forming the name was what failed.
    QString file;
    try {
        file = UpgradeBackupFileName(m_book);
        // A consistent copy of the book as it is now (the open connection may hold it in its log).
        m_book.Connection->GetConnection()->copyTo(file);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("UpgradeBackup ") + file);
        // The disk's reason where it gave one (full, read-only, a work file swapped by another
        // program), else the error's own text.
        QString reason = DatabaseFailureReason(e);
        if (reason.isEmpty())
            reason = ExceptionText(e);
        const QString text = MsgNoBackup.arg(file.isEmpty() ? reason : file + QStringLiteral("：") + reason);
        ShowErrorBox(text, QString(), QString(), MB_ICONERROR);
        throw EUpgradeBackupRefused(text);
    }
    // Set only after the copy succeeded, since RunUnit takes a non-empty name as proof that the
    // backup exists.
    m_backupFile = file;
}

// m_inUnit is set after BeginTrans has returned; if that throws, there is no unit to roll back.
void TBookUpgrade::BeginUnit()
{
    m_book.Connection->BeginTrans();
    m_inUnit = true;
}

// Checks first that the transaction still exists. The flag is cleared only after a successful
// commit, so a commit that throws leaves the unit to RollbackUnit.
void TBookUpgrade::CommitUnit()
{
    CheckUnitAlive();
    m_book.Connection->CommitTrans();
    m_inUnit = false;
}

// Undoes the open unit. It is called from catch blocks and from the destructor, so a rollback that
// fails is logged and not thrown.
void TBookUpgrade::RollbackUnit()
{
    if (!m_inUnit)
        return;
    // Cleared before the work: a second call, such as the one from the destructor after RunUnit's
    // handler, then returns at once.
    m_inUnit = false;
    // An open result set would still be reading tables that the rollback may take away.
    m_query->Close();
    try {
        m_book.Connection->RollbackTrans();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("RollbackTrans"));
    }
    // Tables and columns that the unit made are gone again.
    if (m_book.Connection->IsConnected())
        m_book.Connection->GetConnection()->schemaChanged();
}

// SQLite can roll back a transaction by itself after some errors, for example a full disk or an
// I/O error, and is then in autocommit mode again. Later statements of the step would each be
// committed on their own, so the step is stopped here. Outside a unit there is nothing to check.
void TBookUpgrade::CheckUnitAlive() const
{
    if (!m_inUnit)
        return;
    sqlite3 *db = m_book.Connection->GetConnection()->handle();
    if (!db || sqlite3_get_autocommit(db))
        throw ELsError(QStringLiteral("账簿升级的事务已被数据库撤销！"));
}

// Runs one statement and makes sure the unit survived it. A plain false does not stop the step; a
// caller that depends on the statement must test the result, as MergeDuplicateAcctRelations does.
bool TBookUpgrade::Exec(const QString &SQL)
{
    const bool ok = m_query->ExecSQL(SQL);
    CheckUnitAlive();
    return ok;
}

// Does not look whether the column is there. Callers test with HasColumn where a book may already
// have it, or rely on the version range to run the step once.
void TBookUpgrade::AddColumn(const QString &Table, const QString &Column, const QString &TypeText)
{
    m_query->AddColumn(Table, Column, TypeText);
    CheckUnitAlive();
}

void TBookUpgrade::AlterColumn(const QString &Table, const QString &Column, const QString &TypeText)
{
    m_query->AlterColumn(Table, Column, TypeText);
    CheckUnitAlive();
}

// Starts from an empty list of names at each call, so no names from before an earlier statement of
// the unit are carried over.
bool TBookUpgrade::HasTable(const QString &Table)
{
    QStringList names;
    return TableExists(m_book.Connection, Table, &names);
}

bool TBookUpgrade::HasColumn(const QString &Table, const QString &Column)
{
    QStringList names;
    return ColumnExists(m_book.Connection, Table, Column, &names);
}

// Writes the version within the open unit and reads it back. A difference raises an error, and
// RunUnit then undoes the whole step.
void TBookUpgrade::SetVersion(const QString &Version)
{
    m_setting->SetVersion(Version);
    CheckUnitAlive();
    // A version that is not stored would let the next open run the step again on top of itself.
    QString stored;
    m_setting->GetVersionSysValue(stored);
    if (stored.trimmed() != Version)
        throw ELsError(QStringLiteral("账簿版本 %1 无法写入！").arg(Version));
}

void TBookUpgrade::InsertTransType(int ID, const QString &Name)
{
    Exec(SqlFormat(InsertTransTypeSql, ID, qUtf8Printable(EscapeQuotes(Name))));
}

// A type counts as present only when ID and name both match. The query is closed before the insert
// because InsertTransType runs on the same m_query.
void TBookUpgrade::AddTransTypeIfMissing(int ID, const QString &Name)
{
    const QString select = SqlFormat("Select * from TBTransType where ID =%d and Name = \"%s\"", ID,
                                     qUtf8Printable(EscapeQuotes(Name)));
    if (!m_query->OpenSQL(select))
        throw ELsError(QStringLiteral("无法读取交易类型！"));
    const bool found = m_query->RecordCount() > 0;
    m_query->Close();
    if (!found)
        InsertTransType(ID, Name);
}

void TBookUpgrade::UpdateSystemCategories()
{
    for (const TNamedRow &row : SubscriptionCategories)
        Exec(SqlFormat(UpdateSystemCategorySql, qUtf8Printable(EscapeQuotes(text(row.Name))),
                       qUtf8Printable(EscapeQuotes(SystemCategoryText)), row.ID));
}

// Replaces each space at the start and end by one underscore, so the length stays the same: "  a b
// " becomes "__a b_". Inner blanks stay, and only the plain space counts, not a tab or a
// full-width blank. The result is false only for empty text; true does not mean that something
// changed.
bool TBookUpgrade::ReplaceEdgeBlanks(QString &Text)
{
    if (Text.isEmpty())
        return false;
    qsizetype i = 0;
    for (; i < Text.size() && Text[i] == QLatin1Char(' '); ++i)
        Text[i] = QLatin1Char('_');
    // Stops at i, where the first loop ended. For a text of three spaces that loop has replaced
    // them all and i is 3, so nothing is left to do here.
    for (qsizetype j = Text.size() - 1; j >= i && Text[j] == QLatin1Char(' '); --j)
        Text[j] = QLatin1Char('_');
    return true;
}

// Rewrites through the open record set the names that begin or end with a space. The query picks
// just those rows, so names without such blanks are not written.
void TBookUpgrade::FixEdgeBlanks(const QString &Table, const QString &Column)
{
    const QString select = QStringLiteral("select [%1] from [%2] where [%1] like \" %\" or [%1] like \"% \"")
                               .arg(Column, Table);
    if (!m_query->OpenSQL(select))
        throw ELsError(QStringLiteral("无法读取 %1.%2！").arg(Table, Column));
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        jet::Field *field = m_query->FieldByName(Column);
        QString value = field->AsString();
        if (!ReplaceEdgeBlanks(value))
            continue;
        m_query->Edit();
        field->SetAsString(value);
        m_query->Post();
    }
    m_query->Close();
    // Post writes without going through Exec, so the check that Exec makes has to be made here.
    CheckUnitAlive();
}

// ------------------------------------------------------------------------------------------------
// The steps

void TBookUpgrade::Upgrade406BookStructure()
{
    TProfileGuard guard;
    TFunctionTimeProfiler::StartProfile(QStringLiteral("Upgrade406BookStructure"), 0, guard);
    m_book.CheckOpen();
    // Taken once and kept: v stays the version the book came with, although the units below raise
    // m_book.Version. The tests against 40300, 40400 and 40500 depend on that.
    const int v = BookVersionNumber(m_book.Version);
    if (v >= 40600)
        return;

    if (v < 40300) {
        RunUnit(QStringLiteral("4.03"), [&] {
            if (!HasColumn(QStringLiteral("TBCategory"), QStringLiteral("HideFlag"))) {
                AddColumn(QStringLiteral("TBCategory"), QStringLiteral("HideFlag"), QStringLiteral("Byte"));
                // Fills the new column for rows whose CType is above 0: IDs below 100 are hidden,
                // the others shown. It is done only when the column is new, so flags already set
                // in a book are not overwritten.
                Exec(QStringLiteral("update TBCategory set HideFlag=1 where CType>0 and ID<100"));
                Exec(QStringLiteral("update TBCategory set HideFlag=0 where CType>0 and ID>=100"));
            }
            AlterColumn(QStringLiteral("TBSystem"), QStringLiteral("NameValue"), QStringLiteral("String(50)"));
        });
    }

    if (v < 40400) {
        RunUnit(QStringLiteral("4.04"), [&] {
            if (!HasColumn(QStringLiteral("TBStdAcct"), QStringLiteral("HideFlag"))) {
                AddColumn(QStringLiteral("TBStdAcct"), QStringLiteral("HideFlag"), QStringLiteral("Byte"));
                Exec(QStringLiteral("update TBStdAcct set HideFlag=0"));
            }
            if (!HasColumn(QStringLiteral("TBAcctDetail"), QStringLiteral("Password")))
                AddColumn(QStringLiteral("TBAcctDetail"), QStringLiteral("Password"), QStringLiteral("string|20"));
            if (!HasColumn(QStringLiteral("TBAcctDetail"), QStringLiteral("Note")))
                AddColumn(QStringLiteral("TBAcctDetail"), QStringLiteral("Note"), QStringLiteral("string|200"));
            if (!HasColumn(QStringLiteral("TBPerson"), QStringLiteral("Icon"))) {
                AddColumn(QStringLiteral("TBPerson"), QStringLiteral("Icon"), QStringLiteral("Integer"));
                // The two updates complement each other: rows of Type 2 start with Icon 0, those
                // of another Type with -1.
                Exec(SqlFormat("update TBPerson set Icon=-1 where Type<>%d", 2));
                Exec(SqlFormat("update TBPerson set Icon=0 where Type=%d", 2));
            }
        });
    }

    // 4.05 writes no version of its own, and the blanks are replaced only below 4.06: both go with
    // the step to 4.06, so that none of them is left undone behind a stored 4.06.
    RunUnit(QStringLiteral("4.06"), [&] {
        // Must test v and not the current version, which the unit before may already have raised
        // to 4.04.
        if (v < 40500)
            ReorderPresetFrequencies();

        if (!HasColumn(QStringLiteral("TBStdAcct"), QStringLiteral("WriteOff"))) {
            AddColumn(QStringLiteral("TBStdAcct"), QStringLiteral("WriteOff"), QStringLiteral("Byte"));
            Exec(QStringLiteral("update TBStdAcct set WriteOff=0"));
        }
        if (!HasColumn(QStringLiteral("TBDepositAcct"), QStringLiteral("RemindFlag"))) {
            AddColumn(QStringLiteral("TBDepositAcct"), QStringLiteral("RemindFlag"), QStringLiteral("Byte"));
            Exec(QStringLiteral("update TBDepositAcct set RemindFlag=1"));
        }
        if (!HasColumn(QStringLiteral("TBTransaction"), QStringLiteral("UpdateTime"))) {
            AddColumn(QStringLiteral("TBTransaction"), QStringLiteral("UpdateTime"), QStringLiteral("DateTime"));
            // Existing transactions take their own date as the time of the last change, so the new
            // column is not left empty for them.
            Exec(QStringLiteral("update TBTransaction set UpdateTime=[TDate]"));
        }
        // The new tables get the index a new book has on them, so that an account's rate history
        // and fee schedule are found as quickly as there.
        if (!HasTable(QStringLiteral("TBDebtRate"))) {
            Exec(QStringLiteral("create table TBDebtRate(ID AUTOINCREMENT, AcctID LONG, TDate DATETIME, Rate LONG, "
                                "CONSTRAINT TBDebtRateCSTR PRIMARY KEY(ID))"));
            Exec(QStringLiteral("create index AcctID on TBDebtRate (AcctID, TDate)"));
        }
        if (!HasTable(QStringLiteral("TBAcctTransFee"))) {
            Exec(QStringLiteral("create table TBAcctTransFee(ID AUTOINCREMENT, AcctID LONG,  Type LONG, YJFL DOUBLE, "
                                "YHSL DOUBLE, ZDYJ DOUBLE, GHF DOUBLE,  FJF DOUBLE, JSFL DOUBLE, JSFSX DOUBLE, "
                                "JYGF DOUBLE,  CONSTRAINT TBAcctTransFeeCSTR PRIMARY KEY(ID))"));
            Exec(QStringLiteral("create index AcctID on TBAcctTransFee (AcctID)"));
        }
        Exec(QStringLiteral("create table TBBeta(ID Bit)"));

        for (const auto &[table, column] : EdgeBlankColumns)
            FixEdgeBlanks(text(table), text(column));
        // Also reaches rows without a value in a column that was there before this step, which the
        // update above does not touch.
        Exec(QStringLiteral("update TBStdAcct set WriteOff=0 where IsNull(WriteOff)"));
    });
}

void TBookUpgrade::ReorderPresetFrequencies()
{
    // The preset income and expense categories in the order the lists show them (parents by
    // frequency, each followed by its children); only a book that still has the preset numbering
    // 1000, 998, 996 ... is renumbered, in steps of ten.
    const QString select = SqlFormat(
        "select * from (select iif(id1>0,(select Freq from TBCategory as b where a.id1=b.id),Freq) as pFreq,Freq,Id,"
        "id1,CName,Mandatory,Description,iif(ID1>0,\"  \"+CName,CName) as CNameStr,CType,switch(CType=1,\"收入\","
        "CType=2,\"支出\",CType=3,\"投资\",CType=4,\"其它\") as TypeName,HideFlag from TBCategory as a where "
        "CName<>\"\" and CType in (%s)) order by pFreq desc,iif(id1>0,pFreq-0.1,pFreq) desc,Freq desc,CName",
        "1,2");
    // A child row takes its parent's frequency as pFreq and sorts 0.1 below it. With parents at
    // 998 and 996, the children of the first sort at 997.9 and so stand between the two.
    if (!m_query->OpenSQL(select))
        throw ELsError(QStringLiteral("无法读取收支类目！"));
    std::vector<std::pair<int, int>> rows; // (ID, Freq)
    for (m_query->First(); !m_query->Eof(); m_query->Next())
        rows.emplace_back(m_query->FieldByName("Id")->AsInteger(), m_query->FieldByName("Freq")->AsInteger());
    // The rows are in memory now; the query must be free because Exec below uses it for the
    // updates.
    m_query->Close();

    // Looks at no more than the first three rows. A shorter list is judged by the rows it has, and
    // an empty one is left alone. A book whose user has changed these leading values keeps its
    // order.
    if (rows.empty() || rows[0].second != 1000 || (rows.size() > 1 && rows[1].second != 998)
        || (rows.size() > 2 && rows[2].second != 996))
        return;
    // Counts down to 10, so the order of the list is kept: three rows get 30, 20 and 10. The steps
    // of ten leave room to put a category between two others.
    int freq = int(rows.size()) * 10;
    for (const auto &[id, old] : rows) {
        Exec(SqlFormat("update TBCategory set Freq=%d where ID=%d", freq, id));
        freq -= 10;
    }
}

// Turns the rows with ID 6 and 7 into the two system categories for reconciliation, one income and
// one expense, both hidden. Whatever these rows held before in the columns named is replaced.
void TBookUpgrade::UpgradeTo41()
{
    if (!InRange(40600, 41000))
        return;
    RunUnit(QStringLiteral("4.1"), [&] {
        Exec(QStringLiteral("update TBCategory set CName=\"对账收入\",CType=1,Description=\"系统预置类目，不能修改删除\","
                            "HideFlag=1,Freq=0 where ID=6"));
        Exec(QStringLiteral("update TBCategory set CName=\"对账支出\",CType=2,Description=\"系统预置类目，不能修改删除\","
                            "HideFlag=1,Freq=0 where ID=7"));
        AlterColumn(QStringLiteral("TBPerson"), QStringLiteral("Connect"), QStringLiteral("String(100)"));
    });
}

// Widens account numbers and names and adds the tables for memo templates and goals. Each table is
// tested for first, and its Name column is added right after it is created.
void TBookUpgrade::UpgradeTo42()
{
    if (!InRange(41000, 42000))
        return;
    RunUnit(QStringLiteral("4.2"), [&] {
        AlterColumn(QStringLiteral("TBAcctDetail"), QStringLiteral("AcctNo"), QStringLiteral("String(50)"));
        AlterColumn(QStringLiteral("TBAcctDetail"), QStringLiteral("CardNo"), QStringLiteral("String(50)"));
        AlterColumn(QStringLiteral("TBAcctDetail"), QStringLiteral("ClientNo"), QStringLiteral("String(50)"));
        AlterColumn(QStringLiteral("TBStdAcct"), QStringLiteral("Name"), QStringLiteral("String(100)"));
        if (!HasTable(QStringLiteral("TBMemoTemp"))) {
            Exec(QStringLiteral("create table TBMemoTemp(ID AUTOINCREMENT, IsSys Bit Default no, IsHiden Bit default no, "
                                "CONSTRAINT TBMemoTempCSTR PRIMARY KEY(ID))"));
            AddColumn(QStringLiteral("TBMemoTemp"), QStringLiteral("Name"), QStringLiteral("String|100"));
        }
        if (!HasTable(QStringLiteral("TBGoalSetting"))) {
            Exec(QStringLiteral("create table TBGoalSetting(ID AUTOINCREMENT, BeginDate date, EndDate date, GoalValue "
                                "currency, GoalType LONG, CONSTRAINT TBGoalSettingCSTR PRIMARY KEY(ID))"));
            AddColumn(QStringLiteral("TBGoalSetting"), QStringLiteral("Name"), QStringLiteral("String|100"));
        }
        if (!HasTable(QStringLiteral("TBGoalAcctRelation")))
            Exec(QStringLiteral("create table TBGoalAcctRelation(ID AUTOINCREMENT, GoalID LONG, AcctID LONG, "
                                "CONSTRAINT TBGoalAcctRelationCSTR PRIMARY KEY(ID))"));
        Exec(QStringLiteral("update TBAcctType set name=\"家居物品\" where name=\"家庭物品\""));
    });
}

void TBookUpgrade::UpgradeTo43()
{
    if (!InRange(42000, 43000))
        return;
    RunUnit(QStringLiteral("4.3"), [&] {
        const std::pair<const char *, const char *> columns[] = {
            {"AcctNo1", "Integer"}, {"Sum1", "Currency"}, {"AssetID1", "Integer"}, {"AcctNo2", "Integer"},
            {"Sum2", "Currency"},   {"AssetID2", "Integer"}, {"UpdateTime", "datetime"}};
        // Added without a look at the table: the columns and version 4.3 are committed together,
        // so a book in this range has not been through the step.
        for (const auto &[column, type] : columns)
            AddColumn(QStringLiteral("TBPlanTransaction"), text(column), text(type));
        Exec(QStringLiteral("update TBCategory set HideFlag = 0 where CName=\"利息收入\" or CName=\"利息支出\""));
    });
}

// Adds a currency type to securities and a description to statement lines. The values are filled
// in only together with a new column, so a book that already has the column keeps its own.
void TBookUpgrade::UpgradeTo44()
{
    if (!InRange(43000, 44000))
        return;
    RunUnit(QStringLiteral("4.4"), [&] {
        if (!HasColumn(QStringLiteral("TBSecurities"), QStringLiteral("CurrType"))) {
            AddColumn(QStringLiteral("TBSecurities"), QStringLiteral("CurrType"), QStringLiteral("Integer"));
            Exec(QStringLiteral("update TBSecurities set CurrType=0"));
        }
        if (!HasColumn(QStringLiteral("TBStatement"), QStringLiteral("Description"))) {
            AddColumn(QStringLiteral("TBStatement"), QStringLiteral("Description"), QStringLiteral("String|100"));
            // Each line starts with the description of the transaction it belongs to, found
            // through TransID.
            Exec(QStringLiteral("update TBStatement a, TBTransaction b  set a.Description=b.Description where a.TransID=b.id"));
        }
        if (!HasColumn(QStringLiteral("TBPlanStatement"), QStringLiteral("Description"))) {
            AddColumn(QStringLiteral("TBPlanStatement"), QStringLiteral("Description"), QStringLiteral("String|100"));
            Exec(QStringLiteral("update TBPlanStatement a, TBPlanTransaction b  set a.Description=b.Description where "
                                "a.TransID=b.id"));
        }
    });
}

// The initial value starts as a copy of the current one, and only when the column is new; a later
// copy would lose the recorded starting value.
void TBookUpgrade::UpgradeTo45()
{
    if (!InRange(44000, 45000))
        return;
    RunUnit(QStringLiteral("4.5"), [&] {
        if (!HasColumn(QStringLiteral("TBPracObj"), QStringLiteral("InitValue"))) {
            // A money column like [value], which it starts from, as a new book has it.
            AddColumn(QStringLiteral("TBPracObj"), QStringLiteral("InitValue"), QStringLiteral("Currency default 0"));
            Exec(QStringLiteral("update TBPracObj set InitValue=Value"));
        }
    });
}

// Allows 100 characters in the line descriptions and fetches the long ones again from their
// transactions. Only texts of more than 50 characters are copied; a line whose transaction has one
// of 40 keeps what it has, and so do lines of transactions of type 3.
void TBookUpgrade::UpgradeTo46()
{
    if (!InRange(45000, 46000))
        return;
    RunUnit(QStringLiteral("4.6"), [&] {
        if (HasColumn(QStringLiteral("TBStatement"), QStringLiteral("Description"))) {
            AlterColumn(QStringLiteral("TBStatement"), QStringLiteral("Description"), QStringLiteral("String(100)"));
            Exec(QStringLiteral("update TBStatement a, TBTransaction b  set a.Description=b.Description where "
                                "a.TransID=b.id and b.TransType<>3 and len(b.description)>50"));
        }
        if (HasColumn(QStringLiteral("TBPlanStatement"), QStringLiteral("Description"))) {
            AlterColumn(QStringLiteral("TBPlanStatement"), QStringLiteral("Description"), QStringLiteral("String(100)"));
            Exec(QStringLiteral("update TBPlanStatement a, TBPlanTransaction b  set a.Description=b.Description where "
                                "a.TransID=b.id and b.TransType<>3 and len(b.description)>50"));
        }
    });
}

// Adds the table of insurance account details together with its index; a book that has the table
// gets neither, since both stand under the same test.
void TBookUpgrade::UpgradeTo47()
{
    if (!InRange(46000, 47000))
        return;
    RunUnit(QStringLiteral("4.7"), [&] {
        if (!HasTable(QStringLiteral("TBInsureAcctInfo"))) {
            Exec(QStringLiteral("create table TBInsureAcctInfo(ID AUTOINCREMENT, AcctID LONG,  City string, NetFlag LONG, "
                                "InsuranceCardNo string,  Balance currency, PersonID string, IdentityCardNo string,  "
                                "JobDate date, Employment string, FirstInsuranceDate date,  DeclareSalary currency, "
                                "PaySalary currency, OverDate date,  OverCausation string, LocateFlag LONG, Accrual "
                                "currency,  CONSTRAINT TBInsureAcctInfoCSTR PRIMARY KEY(ID))"));
            // As in a new book: an account's row is found by its index.
            Exec(QStringLiteral("create index AcctID on TBInsureAcctInfo (AcctID)"));
        }
    });
}

// Adds two account types and the transaction types of GoldKinds with plain inserts. It relies on
// the version range to do so only once.
void TBookUpgrade::UpgradeTo48()
{
    if (!InRange(47000, 48000))
        return;
    RunUnit(QStringLiteral("4.8"), [&] {
        const char *const acctTypeSql = "insert into TBAcctType (ID, Name) Values (%d, \"%s\")";
        Exec(SqlFormat(acctTypeSql, 14, qUtf8Printable(EscapeQuotes(QStringLiteral("黄金")))));
        Exec(SqlFormat(acctTypeSql, 15, qUtf8Printable(EscapeQuotes(QStringLiteral("银行理财产品")))));
        for (const TNamedRow &row : GoldKinds)
            InsertTransType(row.ID, text(row.Name));
    });
}

// Renames the objects of open funds to code, the character U+0004 and short name, so that both
// parts can be told apart inside one text.
void TBookUpgrade::UpgradeTo49()
{
    if (!InRange(48000, 49000))
        return;
    RunUnit(QStringLiteral("4.9"), [&] {
        if (!m_query->OpenSQL(QStringLiteral("SELECT b.* FROM TBStdTransObject as a, TBOpenFund as b where "
                                             "a.TransObjID = b.TransObjID")))
            throw ELsError(QStringLiteral("无法读取基金！"));
        struct TFund
        {
            int ID;
            QString ShortName;
            QString Code;
        };
        std::vector<TFund> funds;
        for (m_query->First(); !m_query->Eof(); m_query->Next())
            funds.push_back({m_query->FieldByName("TransObjID")->AsInteger(), m_query->FieldByName("ShortName")->AsString(),
                             m_query->FieldByName("Code")->AsString()});
        // Closed before the updates, which run on the same query; that is why the funds are
        // collected first.
        m_query->Close();
        for (const TFund &fund : funds)
            Exec(SqlFormat("update TBStdTransObject set ObjName=\"%s\" where TransObjID=%d",
                           qUtf8Printable(EscapeQuotes(fund.Code + QChar(4) + fund.ShortName)), fund.ID));
    });
}

void TBookUpgrade::UpgradeTo50()
{
    if (!InRange(49000, 50000))
        return;
    RunUnit(QStringLiteral("5.0"), [&] {
        AlterColumn(QStringLiteral("TBTransaction"), QStringLiteral("FIID"), QStringLiteral("String(50)"));
    });
}

// Adds the fee columns to recorded transactions and the types and categories for subscriptions.
// Deals recorded earlier have only the default 0 in the new columns, so the step also asks for the
// recalculation.
void TBookUpgrade::UpgradeTo501()
{
    if (!InRange(50000, 50100))
        return;
    RunUnit(QStringLiteral("5.01"), [&] {
        if (!HasTable(QStringLiteral("TBTransactionB")))
            Exec(text(TransBCreate));
        AddColumn(QStringLiteral("TBSecurities"), QStringLiteral("IsOptional"), QStringLiteral("integer default 0"));
        for (const auto &[column, type] : FeeColumns)
            AddColumn(QStringLiteral("TBTransaction"), text(column), text(type));
        for (const TNamedRow &row : SubscriptionKinds)
            InsertTransType(row.ID, text(row.Name));
        UpdateSystemCategories();
    });
    // Reached only when the unit has been committed; a failed step throws before it and requests
    // nothing.
    m_recalcTradeFees = true;
}

// Gives planned transactions the same fee columns that 5.01 gave the recorded ones. It requests no
// recalculation, as RecalcStockTradeFees works on TBTransaction alone.
void TBookUpgrade::UpgradeTo511()
{
    if (!InRange(50100, 51100))
        return;
    RunUnit(QStringLiteral("5.11"), [&] {
        for (const auto &[column, type] : FeeColumns)
            AddColumn(QStringLiteral("TBPlanTransaction"), text(column), text(type));
    });
}

// Repeats the additions of 5.01 and 5.11, but with a test before each, because books in this range
// may have all, some or none of them. It then clears out lines without a transaction and asks for
// the fees to be recalculated.
void TBookUpgrade::UpgradeTo512()
{
    if (!InRange(51100, 51200))
        return;
    RunUnit(QStringLiteral("5.12"), [&] {
        if (!HasTable(QStringLiteral("TBTransactionB")))
            Exec(text(TransBCreate));
        if (!HasColumn(QStringLiteral("TBSecurities"), QStringLiteral("IsOptional")))
            AddColumn(QStringLiteral("TBSecurities"), QStringLiteral("IsOptional"), QStringLiteral("integer default 0"));
        for (const char *table : {"TBTransaction", "TBPlanTransaction"})
            for (const auto &[column, type] : FeeColumns)
                if (!HasColumn(text(table), text(column)))
                    AddColumn(text(table), text(column), text(type));
        for (const TNamedRow &row : SubscriptionKinds)
            AddTransTypeIfMissing(row.ID, text(row.Name));
        UpdateSystemCategories();
        // A statement line whose TransID leads to no transaction is deleted; the next statement
        // does the same for planned transactions.
        Exec(QStringLiteral("delete from TBStatement a where not exists (select ID from TBTransaction where ID=a.TransID)"));
        Exec(QStringLiteral("delete from TBPlanStatement a where not exists (select ID from TBPlanTransaction where "
                            "ID=a.TransID)"));
    });
    m_recalcTradeFees = true;
}

// Adds the IsOptional column to open funds and the transaction type for a fund split, then
// separates child categories that share a frequency.
void TBookUpgrade::UpgradeTo513()
{
    if (!InRange(51200, 51300))
        return;
    RunUnit(QStringLiteral("5.13"), [&] {
        AddColumn(QStringLiteral("TBOpenFund"), QStringLiteral("IsOptional"), QStringLiteral("integer default 0"));
        InsertTransType(69, QStringLiteral("基金拆分"));
        SpreadDuplicateChildFrequencies();
    });
}

void TBookUpgrade::SpreadDuplicateChildFrequencies()
{
    // Within one parent only the first of the children that share a frequency keeps it; every other
    // one moves above the parent's highest, one after another.
    if (!m_query->OpenSQL(QStringLiteral("select a.* from tbcategory a where a.id1<>0 and (select count(Freq) from "
                                         "tbcategory where id1=a.id1 and Freq=a.Freq)>1 order by a.id1,a.Freq")))
        throw ELsError(QStringLiteral("无法读取收支类目！"));
    std::vector<std::pair<int, int>> rows; // (id, id1)
    for (m_query->First(); !m_query->Eof(); m_query->Next())
        rows.emplace_back(m_query->FieldByName("id")->AsInteger(), m_query->FieldByName("id1")->AsInteger());
    m_query->Close();

    // Zero is no parent in this result, since the query leaves out id1=0, so the first row always
    // starts a new parent.
    int parent = 0;
    for (const auto &[id, id1] : rows) {
        // The first row of a parent keeps its frequency and each further row moves. With children
        // at 5, 5, 7 and 7 the first 5 stays, the second becomes 8, and the two 7s become 9 and
        // 10.
        if (id1 != parent) {
            parent = id1;
            continue;
        }
        QString max;
        // Read again for each row because the update before it has raised the maximum; a value
        // read once would give several children the same frequency.
        if (!m_query->OpenSQL(SqlFormat("select Max(Freq) as Freq from tbcategory where id1=%d", parent)))
            throw ELsError(QStringLiteral("无法读取收支类目！"));
        max = m_query->RecordCount() > 0 ? m_query->FieldByName("Freq")->AsString() : QString();
        m_query->Close();
        int top = 0;
        // Without a usable maximum the count starts at 0, and the child gets 1.
        if (!TextToInt(max, top))
            top = 0;
        Exec(SqlFormat("update tbcategory set Freq=%d where id=%d", top + 1, id));
    }
}

// Creates the indexes that speed up reading. They change no result, so an index that cannot be
// created is logged and the others are still tried. This runs outside a unit and needs no backup.
void TBookUpgrade::AddReadingIndexes()
{
    m_book.CheckOpen();
    // IF NOT EXISTS makes the list harmless for a book that has them. Two of them are partial:
    // SQLite uses such an index only when the condition of a query implies the WHERE of the index,
    // so the two must be kept in step.
    static const char *const Indexes[] = {
        "CREATE INDEX IF NOT EXISTS TBTransaction_Acct1Date ON TBTransaction(AcctNo1, TDate, ID)",
        "CREATE INDEX IF NOT EXISTS TBTransaction_Acct2Date ON TBTransaction(AcctNo2, TDate, ID)",
        "CREATE INDEX IF NOT EXISTS TBTransaction_Acct2Other ON TBTransaction(AcctNo2, TDate, ID) WHERE AcctNo1 IS NULL "
        "OR AcctNo1<>AcctNo2",
        "CREATE INDEX IF NOT EXISTS TBTransaction_AssetDeal ON TBTransaction(AssetID1, TDate) WHERE TransType IN "
        "(13,14,16,17,29,30,32) AND Price>0",
        "CREATE INDEX IF NOT EXISTS TBStatement_TransDate ON TBStatement(TransDate)",
        "CREATE INDEX IF NOT EXISTS TBStatement_AcctDate ON TBStatement(AcctID, TransDate, TransID, TransObjectID, "
        "CategoryID, Amount)",
    };
    jet::Connection *db = m_book.Connection->GetConnection();
    auto schemaVersion = [db] {
        jet::Statement s = db->prepare(QStringLiteral("PRAGMA schema_version"));
        return s.step() ? s.columnInt(0) : 0;
    };
    // SQLite raises schema_version with each change of the schema. Comparing it before and after
    // shows whether anything was really created, and the connection is told of a change only then.
    const qint64 before = schemaVersion();
    for (const char *sql : Indexes) {
        const QString text = QString::fromLatin1(sql);
        try {
            db->executeNative(text);
        } catch (const jet::EOleException &e) {
            TErrProcess::WriteExceptionLog(e.message(), e.className(), text);
        }
    }
    if (schemaVersion() != before)
        db->schemaChanged(); // plans prepared before the indexes would not use them
}

// Lets balancemark::Ensure set up what it needs in the book. A failure goes to the log and does
// not keep the book from opening.
void TBookUpgrade::AddBalanceMark()
{
    m_book.CheckOpen();
    jet::Connection *db = m_book.Connection->GetConnection();
    auto schemaVersion = [db] {
        jet::Statement s = db->prepare(QStringLiteral("PRAGMA schema_version"));
        return s.step() ? s.columnInt(0) : 0;
    };
    const qint64 before = schemaVersion();
    QString error;
    if (!balancemark::Ensure(db->handle(), error))
        TErrProcess::WriteLog(QStringLiteral("AddBalanceMark: ") + error);
    if (schemaVersion() != before)
        db->schemaChanged(); // the tables are new to the statements prepared before
}

// Moves the online bank of an account from InstitutionID to BankID. An account with InstitutionID
// 2 and no BankID ends with BankID 2 and InstitutionID 0. A moved row no longer meets the
// condition, so a second run finds nothing. An error is logged and the book opens all the same.
void TBookUpgrade::MoveOnlineBankToBankID()
{
    m_book.CheckOpen();
    // The online banks of the plug-ins the program ships (Haspel 1, Galvick 2, Ferrow 4): the only
    // values an account's online bank can hold.
    static const QString Banks = QStringLiteral("(1, 2, 4)");
    // Shared by the count and the update, so both speak of the same rows. An account whose BankID
    // already holds one of the listed banks is left as it is.
    const QString where = QStringLiteral(" WHERE AcctID IS NOT NULL AND IsOnline<>0 AND InstitutionID IN %1 "
                                         "AND (BankID IS NULL OR BankID NOT IN %1)")
                              .arg(Banks);
    jet::Connection *db = m_book.Connection->GetConnection();
    const QString count = QStringLiteral("SELECT count(*) FROM TBAcctDetail") + where;
    // SQL computes both new values from the old row, so setting InstitutionID to 0 does not affect
    // what BankID receives.
    const QString move = QStringLiteral("UPDATE TBAcctDetail SET BankID=InstitutionID, InstitutionID=0") + where;
    try {
        // Nothing is written to a book that holds no such account (a read-only book opens unchanged).
        {
            jet::Statement st = db->prepare(count);
            // The block ends the life of the statement before the update runs, so no read is still
            // open on the table.
            if (!st.step() || st.columnInt(0) == 0)
                return;
        }
        db->executeNative(move);
    } catch (const jet::EOleException &e) {
        TErrProcess::WriteExceptionLog(e.message(), e.className(), move);
    }
}

// Leaves one group relation per account. It uses BeginUnit directly and not RunUnit: no version
// belongs to it and no backup is made. A read that fails ends it quietly and a write that fails is
// rolled back and logged, so the duplicates stay and the next run tries again.
void TBookUpgrade::MergeDuplicateAcctRelations()
{
    m_book.CheckOpen();
    int all = 0;
    int distinct = 0;
    if (!m_query->OpenSQL(QStringLiteral("select AcctID from TBAcctRelation")))
        return;
    all = m_query->RecordCount();
    if (!m_query->OpenSQL(QStringLiteral("select distinct AcctID from TBAcctRelation")))
        return;
    distinct = m_query->RecordCount();
    m_query->Close();
    // As many rows as different accounts means no account occurs twice; this is the usual way out,
    // without any write.
    if (all == distinct)
        return;

    // The -1 in front keeps the list valid SQL and lets each account be added with a leading
    // comma, as in "-1,12,40".
    QString list = QStringLiteral("-1");
    if (!m_query->OpenSQL(QStringLiteral("SELECT AcctID FROM (SELECT AcctID, Count(AcctID) AS C FROM TBAcctRelation "
                                         "GROUP BY AcctID) WHERE C > 1")))
        return;
    for (m_query->First(); !m_query->Eof(); m_query->Next())
        list += QLatin1Char(',') + QString::number(m_query->FieldByName("AcctID")->AsInteger());
    if (!m_query->OpenSQL(QStringLiteral("select * from TBAcctRelation where AcctID in (%1)").arg(list)))
        return;
    // Each account keeps the group of its first row.
    std::vector<std::pair<int, int>> kept; // (AcctID, GroupID)
    std::set<int> seen;
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        const int acct = m_query->FieldByName("AcctID")->AsInteger();
        // insert reports true only for an account not met before, so the later rows of the same
        // account are dropped.
        if (seen.insert(acct).second)
            kept.emplace_back(acct, m_query->FieldByName("GroupID")->AsInteger());
    }
    m_query->Close();

    // The rows go and come back as one unit: an account never loses its group on the way.
    try {
        BeginUnit();
        if (!Exec(QStringLiteral("delete * from TBAcctRelation where AcctID in (%1)").arg(list)))
            throw ELsError(QStringLiteral("无法删除重复的账户分组！"));
        // Only AcctID and GroupID are written back. A further column in this table would have to
        // be read and inserted here too, or its values would be lost in the merge.
        for (const auto &[acct, group] : kept)
            if (!Exec(SqlFormat("insert into TBAcctRelation (AcctID, GroupID) values (%d, %d)", acct, group)))
                throw ELsError(QStringLiteral("无法写入账户分组！"));
        CommitUnit();
    } catch (const std::exception &e) {
        RollbackUnit();
        LogEntityError(e, QStringLiteral("MergeDuplicateAcctRelations"));
    }
}

// ------------------------------------------------------------------------------------------------
// Stock trading fees

void RecalcStockTradeFees(TBook &Book)
{
    // Recalculates three fees for the recorded deals of types 13 and 14 and saves them. The list
    // of deals is read first and the query closed, then one transaction covers the changes: if a
    // single deal cannot be loaded or saved, none of them is changed.
    Book.CheckOpen();
    TBaseQuery query;
    query.SetConnection(Book.Connection);
    if (!query.OpenSQL(QStringLiteral("SELECT a.* FROM TBTransaction as a,TBTransType as b WHERE a.TransType=b.ID and "
                                      "(b.ID=13 or b.ID=14)")))
        throw ELsError(QStringLiteral("无法读取证券买卖交易！"));
    std::vector<std::pair<int, int>> deals; // (ID, TransType)
    for (query.First(); !query.Eof(); query.Next())
        deals.emplace_back(query.FieldByName("ID")->AsInteger(), query.FieldByName("TransType")->AsInteger());
    query.Close();
    if (deals.empty())
        return;

    TBondCalc calc;
    TSecuritiesObj security;
    // Opened only when there are deals. An exception from the loop passes through its destructor,
    // which rolls back the deals saved so far.
    TUnitScope unit(Book.Connection);
    for (const auto &[id, transType] : deals) {
        std::unique_ptr<TStdTransaction> deal = TStdTransaction::CreateByTransType(transType, TransTableRecorded);
        if (!deal || !deal->Load(id))
            throw ELsError(QStringLiteral("无法读取交易 %1！").arg(id));
        // As the stock kinds read them: the securities account, the security, |quantity|, the price.
        const int acct = deal->AcctNo1;
        const int object = deal->AssetID1;
        // The sign of Sum1 is dropped, so buying and selling are charged by the same formulas.
        const double quantity = std::fabs(deal->Sum1.toDouble());
        const double price = deal->Price;

        // A deal without a security that can be loaded goes on with type 0 and an empty code, and
        // still gets a fee type from these.
        int secuType = 0;
        QString code;
        if (object > 0 && security.Load(object)) {
            secuType = security.SecuType;
            code = security.SecuCode;
        }
        const int feeType = TBondCalc::GetFeeType(secuType, code);
        // A fresh record for each deal, so the rates of the deal before are not carried into this
        // one.
        TTransFeeRec rec;
        calc.GetFeeRec(feeType, acct, rec);

        // The price is rounded to four decimals before multiplying: 1000 units at 12.34567 count
        // as 12.3457 each and give 12345.7.
        double amount = quantity * (std::round(price * 10000.0) / 10000.0);
        // For fee types 4 and 8 the amount is a hundredth of quantity times price. It enters the
        // fiscal fee only; the transfer fee goes by quantity.
        if (feeType == 4 || feeType == 8)
            amount /= 100;
        // Starting from zero means that a fee without a rate is saved as 0 and replaces whatever
        // the deal held before.
        double fiscal = 0;
        double transfer = 0;
        double surcharge = 0;
        // The rate is used as a plain factor, not as a percentage: 0.001 on an amount of 12345.7
        // gives 12.3457.
        if (rec.YHSL != 0)
            fiscal = amount * rec.YHSL;
        // Charged per 1000 units, but never less than the rate itself. At a rate of 1, 300 units
        // would give 0.3 and are charged 1, while 2500 units are charged 2.5.
        if (rec.GHF != 0)
            transfer = std::max(quantity / 1000 * rec.GHF, rec.GHF);
        // A fixed sum per deal, whatever its size.
        if (rec.FJF != 0)
            surcharge = rec.FJF;

        // Only these three fields of the loaded deal are assigned; the trading commission and the
        // sums are not recalculated here.
        deal->FiscalFee = Currency::fromDouble(fiscal);
        deal->TransFee = Currency::fromDouble(transfer);
        deal->TackFee = Currency::fromDouble(surcharge);
        if (!deal->Save())
            throw ELsError(QStringLiteral("无法保存交易 %1！").arg(id));
    }
    // The changes become lasting only here, after the last deal has been saved.
    unit.Commit();
}
