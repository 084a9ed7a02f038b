/*
 * Keeps one account in step with its rows in the book: the account row, group memberships,
 * details, state and a row of its kind, which hook methods supply. Saving, deleting and writing
 * off each run as one save unit, and the dictionary, balance cache and navigation bar hear of a
 * change only after the commit, so a failure there is logged and does not turn the result into a
 * failure. Online passwords lie outside the unit and are backed up and restored separately. The
 * later part answers questions by SQL, chiefly the balance flow of a period and its totals, which
 * share one remembered result for the whole program.
 */
#include "StdAcct.h"

#include "ExchangeBusy.h"
#include "GlobalVar.h"
#include "SecretStore.h"
#include "tvUtils.h"

#include "JetConnection.h"
#include "JetDate.h"
#include "ReadParts.h"

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Returns a reference to the pointer so that the setter can assign through it. The pointer is null
// until SetAcctDicLink is called, which is why callers test it, and the link is not owned here.
TAcctDicLink *&dicLink()
{
    static TAcctDicLink *link = nullptr;
    return link;
}

// The callbacks are empty until SetAcctBalanceCacheLink fills them, so each one is tested before
// it is called.
TAcctBalanceCacheLink &balanceLink()
{
    static TAcctBalanceCacheLink link;
    return link;
}

void refreshBalanceCache()
{
    if (balanceLink().Refresh)
        balanceLink().Refresh();
}

// The online-banking password of an account as the secret store holds it before a change, put back
// when the change is undone: the detail row saves or forgets the password as it goes, but the
// book's rows only stay when the whole unit is stored.
class TPasswordBackup
{
public:
    // Reads the secret at once, so the object has to be built before the detail row is saved or
    // deleted. Without a connection or a database name the key stays empty and Restore does
    // nothing.
    TPasswordBackup(TBaseQuery *Query, int AcctID)
    {
        const TDBConnect *connection = Query->GetConnection();
        const QString book = connection ? connection->GetDatabase() : QString();
        if (book.isEmpty())
            return;
        m_key = AcctPasswordKey(book, AcctID, false);
        // Remembers whether there was a secret at all: when there was none, Restore has to delete
        // what the save may have stored, not write an empty text.
        m_had = GetSecretStore()->ReadSecret(m_key, m_secret);
    }

    void Restore()
    {
        if (m_key.isEmpty())
            return;
        if (m_had)
            GetSecretStore()->WriteSecret(m_key, m_secret);
        else
            GetSecretStore()->DeleteSecret(m_key);
    }

private:
    QString m_key;
    QString m_secret;
    bool m_had = false;
};

} // namespace

TAcctDicLink::~TAcctDicLink() = default;

void SetAcctDicLink(TAcctDicLink *Link) { dicLink() = Link; }

TAcctDicLink *GetAcctDicLink() { return dicLink(); }

void SetAcctBalanceCacheLink(TAcctBalanceCacheLink Link) { balanceLink() = std::move(Link); }

// ------------------------------------------------------------------------------------------------
// Construction

TStdAcct::TStdAcct()
    : State(std::make_unique<TAcctState>()), Detail(std::make_unique<TAcctDetail>())
{
    // Clear writes through Detail and State, so it can run only after the initialisers have
    // created both.
    TStdAcct::Clear();
}

TStdAcct::~TStdAcct() = default;

void TStdAcct::Clear()
{
    TBaseObject::Clear();
    Name.clear();
    Description.clear();
    CAcct = 0;
    CurrType = 0;
    Owner = 0;
    FWriteOff = 0;
    HideFlag = false;
    Finished = false;
    // BankID, Password and Note of the details stay, as do the kind and the group IDs.
    Detail->InstitutionID = 0;
    Detail->SetAcctNo(QString());
    Detail->SetCardNo(QString());
    Detail->SetClientNo(QString());
    Detail->SetContact(QString());
    Detail->SetTele(QString());
    Detail->Rate = 0;
    Detail->SetIsOnline(false);
    State->LastDownloadDate = 0;
    State->OnlineBalance = Currency();
}

// ------------------------------------------------------------------------------------------------
// Load

bool TStdAcct::Load(int AID)
{
    bool result = true;
    try {
        if (!Query->OpenSQL(SqlFormat("select * from TBStdAcct where ID=%d", AID))) {
            Loaded = false;
            return false;
        }
        // A missing row does not end the load: the reads below empty the fields and set ID to 0,
        // so the groups are cleared, the details and state are skipped, and the method returns
        // false with Loaded false.
        result = Query->RecordCount() > 0;
        // Without a row every read gives empty text or 0, ID included.
        Name = Query->FieldByName("Name")->AsString();
        CurrType = Query->FieldByName("CurrType")->AsInteger();
        Description = Query->FieldByName("Description")->AsString();
        CAcct = Query->FieldByName("cacct")->AsInteger();
        ID = Query->FieldByName("ID")->AsInteger();
        Owner = Query->FieldByName("Owner")->AsInteger();
        HideFlag = Query->FieldByName("HideFlag")->AsInteger() > 0;
        FWriteOff = Query->FieldByName("WriteOff")->AsInteger();
        Query->Close();

        // Cleared before the ID is tested, so an object used again does not keep the groups of the
        // account it held before.
        GroupIDs.clear();
        if (ID != 0) {
            if (!Query->OpenSQL(SqlFormat("select GroupID from TBAcctRelation where AcctId=%d", ID))) {
                Loaded = false;
                return false;
            }
            for (; !Query->Eof(); Query->Next())
                GroupIDs << QString::number(Query->FieldByName("GroupID")->AsInteger());
            Query->Close();
        }

        Loaded = result;
        if (Loaded && ID != 0) {
            Detail->LoadRow(ID); // no row: the details stay as they are
            State->LoadRow(ID);
        }
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdAcct.Load"));
        Loaded = false;
        return false;
    }

    // The kind's row is read even when no account row was found. If it fails or throws, Loaded
    // goes back to false although the account row may have been read, and Delete and WriteOff then
    // refuse to run.
    bool kindRead = false;
    try {
        kindRead = LoadKindRow();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdAcct.Load"));
    }
    if (!kindRead) {
        Loaded = false;
        return false;
    }
    return result;
}

// An account without a row of its own kind has nothing to read, and true lets Load succeed.
bool TStdAcct::LoadKindRow() { return true; }

// ------------------------------------------------------------------------------------------------
// Save

bool TStdAcct::Save()
{
    // A CAcct of 0 stands for no capital account in GetCapitalBalance and BalanceFlowSQL. An
    // account 12 naming itself would otherwise take the joined form of the flow meant for two
    // accounts.
    if (CAcct == ID)
        CAcct = 0; // never its own capital account
    // Trimmed and cut before NameExists, so the check compares the very text that will be stored.
    Name = SafeCopy(Name.trimmed(), 1, NameMaxLen);
    Description = SafeCopy(Description, 1, DescMaxLen);

    try {
        if (NameExists(Name)) {
            TErrProcess::WriteLog(QStringLiteral("账户") + Name + QStringLiteral("已存在！"));
            return false;
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdAcct.Save"));
        return false;
    }

    // ID takes its new value before the commit, because the dependent rows need it. If the unit
    // fails it must return to the old value: a new account goes back to 0, and the next Save
    // inserts again where it would otherwise update a row that is not there.
    const int oldID = ID;
    bool stored = false;
    std::optional<TPasswordBackup> password;
    try {
        // The unit is local to this block, so it has ended before the branch for a failed save
        // runs. That branch then only has to put back what the unit does not cover: the secret and
        // the ID in memory.
        TSaveUnit unit(Query);
        int newID = ID;
        if (unit.Started() && SaveRows(newID)) {
            // The kind's row and the details are keyed by the account's ID, known from here on.
            ID = newID;
            // Taken after the ID is known, since the key is built from it, and before
            // Detail->SaveRow can change the secret. If SaveRows fails the optional stays empty
            // and there is nothing to restore.
            password.emplace(Query, ID);
            // The chain stops at the first failure, so Commit is reached only when the details,
            // the state and the kind's row have all been stored.
            stored = Detail->SaveRow(ID) && State->SaveRow(ID) && SaveKindRow() && unit.Commit();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdAcct.Save"));
        stored = false;
    }
    if (!stored) { // the unit has been undone
        if (password)
            password->Restore();
        ID = oldID;
        return false;
    }
    Loaded = true;

    // Stored: what follows only mirrors it.
    try {
        TellDictionary(HideFlag || FWriteOff == 1);
        MarkBookChanged();
        UpdateBalanceCache();
    } catch (const std::exception &e) {
        // Only logged: the rows are committed, so Save still tells the navigation bar and returns
        // true.
        LogEntityError(e, QStringLiteral("TStdAcct.Save"));
    }
    TellNavBar();
    return true;
}

// The account row and its memberships; NewID receives the ID of a new row.
bool TStdAcct::SaveRows(int &NewID)
{
    // Quotes are escaped because the SQL puts both texts between double quotes. The named arrays
    // keep the UTF-8 bytes alive while SqlFormat reads them through constData.
    const QByteArray name = EscapeQuotes(Name).toUtf8();
    const QByteArray desc = EscapeQuotes(Description).toUtf8();
    // The update leaves Finished out, because SetFinished writes that column itself for a stored
    // account. The insert includes it, since until then the value exists only in memory.
    if (ID != 0) {
        if (!Query->ExecSQL(SqlFormat("update TBStdAcct set Name=\"%s\",AcctType=%d,cacct=%d,CurrType=%d,"
                                      "Description=\"%s\",Owner=%d,HideFlag=%d,writeoff=%d where Id=%d",
                                      name.constData(), int(AcctType), CAcct, CurrType, desc.constData(), Owner,
                                      IfThenInt(HideFlag, 1, 0), FWriteOff, ID)))
            return false;
        // Memberships are replaced as a whole: all are removed here and the current GroupIDs
        // inserted below, so a group taken off the list disappears from the book.
        if (!Query->ExecSQL(SqlFormat("delete from TbAcctRelation where AcctID=%d ", ID)))
            return false;
        NewID = ID;
    } else {
        if (!Query->ExecSQL(SqlFormat("insert into TBStdAcct(Name,AcctType,cacct,CurrType,Description,Owner,HideFlag,"
                                      "Finished,writeoff) values(\"%s\",%d,%d,%d,\"%s\",%d,%d,%s,%d)",
                                      name.constData(), int(AcctType), CAcct, CurrType, desc.constData(), Owner,
                                      IfThenInt(HideFlag, 1, 0), qUtf8Printable(BoolSql(Finished)), FWriteOff)))
            return false;
        // The new ID is taken as the highest in the table, so no other account may be inserted
        // between the insert and this read. Text that is not a number, or a value of 0 or less,
        // fails the save.
        QString maxID;
        Query->GetSQLValue(QStringLiteral("select Max(ID) as MID from TBStdAcct"), QStringLiteral("MID"), maxID);
        if (!TextToInt(maxID, NewID) || NewID <= 0) {
            TErrProcess::WriteLog(QStringLiteral("TStdAcct.Save: no ID for the new account ") + Name);
            return false;
        }
    }
    for (const QString &group : std::as_const(GroupIDs)) {
        // Only numbers reach the SQL text.
        int groupID = 0;
        // One bad entry fails the whole save rather than being skipped. With the groups 3 and x,
        // the row for 3 has already been inserted, but the unit is not committed and that row goes
        // too.
        if (!TextToInt(group, groupID)) {
            TErrProcess::WriteLog(QStringLiteral("TStdAcct.Save: the group ID \"") + group
                                  + QStringLiteral("\" of account ") + Name + QStringLiteral(" is not a number"));
            return false;
        }
        if (!Query->ExecSQL(SqlFormat("Insert into TbAcctRelation (AcctID,GroupID) values (%d,%d)", NewID, groupID)))
            return false;
    }
    return true;
}

// Save calls this after ID has been set, so a row keyed by the account's ID can be written for a
// new account as well.
bool TStdAcct::SaveKindRow() { return true; }

// The return value tells only whether the query could be opened; the answer is in Exists. The
// member ID is used, so for a new account this gives a useful answer only once Save has assigned
// it.
bool TStdAcct::KindRowExists(const char *Table, bool &Exists)
{
    Exists = false;
    if (!Query->OpenSQL(SqlFormat("select * from %s where AcctID=%d", Table, ID)))
        return false;
    Exists = Query->RecordCount() > 0;
    Query->Close();
    return true;
}

QString TStdAcct::MoneySql(double Units) { return Currency::fromDouble(RoundCurrency(Units)).toString(4); }

// Does nothing here. Save calls it after the commit, whereas Delete and WriteOff call
// refreshBalanceCache directly.
void TStdAcct::UpdateBalanceCache() {}

// GetFinished reads the flag from the book when ID is above 0, so ID must already be that of the
// stored row. Without a link nothing happens.
void TStdAcct::TellDictionary(bool Hidden)
{
    if (TAcctDicLink *link = GetAcctDicLink())
        link->AddAcct(Name, ID, CAcct == 0, GetFinished(), QString::number(CurrType), QString::number(int(AcctType)),
                      Hidden, 0);
}

void TStdAcct::TellNavBar()
{
    // While ExchangeBusy is set the refresh is dropped, and nothing here sends it later.
    if (ExchangeBusy || !RefreshNavBar)
        return;
    win::WindowMessage message;
    message.msg = UM_REFRESHNAVBAR;
    RefreshNavBar->Dispatch(message);
}

// ------------------------------------------------------------------------------------------------
// Delete

bool TStdAcct::Delete()
{
    if (!Loaded || ID == 0)
        return false;
    bool deleted = false;
    // Taken before any row is touched, while the secret is still as the user left it. The ID is
    // known from the start, so unlike in Save the backup can be made outside the try block.
    TPasswordBackup password(Query, ID);
    try {
        TSaveUnit unit(Query);
        // DeleteKindRows goes first, while the account's general rows are still there to be read.
        // A false from any step skips the commit.
        deleted = unit.Started() && DeleteKindRows() && DeleteRows() && unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdAcct.Delete"));
        deleted = false;
    }
    if (!deleted) { // the unit has been undone
        password.Restore();
        return false;
    }

    try {
        MarkBookChanged();
        refreshBalanceCache();
        if (TAcctDicLink *link = GetAcctDicLink())
            link->RemoveItem(ID);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdAcct.Delete"));
    }
    TellNavBar();
    return true;
}

// Rows that are found through another table must go before that table's rows: the lines before
// TBTransaction here, and the schedules and planned transactions before TBPlanstatement below. It
// stops at the first failure and leaves the undoing to the unit opened in Delete.
bool TStdAcct::DeleteRows()
{
    const int id = ID;
    const auto run = [this](const QString &sql) { return Query->ExecSQL(sql); };
    // Every transaction whose first or second account this is goes with all its lines, the other
    // account's lines included.
    if (!run(SqlFormat("delete From TBstatement where TransId in (select id From TBTransaction where AcctNo1=%d or "
                       "AcctNo2=%d)",
                       id, id))
        || !run(SqlFormat("delete From TBTransaction where AcctNo1=%d or AcctNo2=%d", id, id))
        || !run(SqlFormat("delete from TBStdAcct where ID=%d", id)))
        return false;
    if (!State->DeleteRow(id) || !Detail->DeleteRow(id))
        return false;
    // Stays null for the kinds not listed below, and their delete is then skipped. The choice
    // rests on the AcctType held in memory.
    const char *kindTable = nullptr;
    switch (AcctType) {
    case atCreditCard: kindTable = "TBCreditCardAcct"; break;
    case atFixedDeposit: kindTable = "TBDepositAcct"; break;
    case atDebt: kindTable = "TBDebtAcct"; break;
    case atSecurity: kindTable = "TBSecurityAcct"; break;
    case atInsure: kindTable = "TBInsure"; break;
    default: break;
    }
    if (kindTable && !run(SqlFormat("delete from %s where AcctID=%d", kindTable, id)))
        return false;
    // The plans hang on a chain: a plan line of account 7 with TransID 30 leads to planned
    // transaction 30, and that to the schedules whose PlanTransId is 30. The deletes run from the
    // far end, because removing the plan line first would leave the other two impossible to find.
    // The archived transactions and their lines follow the same order.
    return run(SqlFormat("delete from TBAcctRelation where AcctID=%d", id))
           && run(SqlFormat("delete from TBSchedule where AcctId =%d", id))
           && run(SqlFormat("delete from TBSchedule where PlanTransId In(select id from TBPlanTransaction where id In "
                            "(select TransID from TBPlanstatement where AcctID=%d))",
                            id))
           && run(SqlFormat("delete from TBPlanTransaction where id In (select TransID from TBPlanstatement where "
                            "AcctID=%d)",
                            id))
           && run(SqlFormat("delete From TBPlanstatement where  AcctID=%d", id))
           && run(SqlFormat("delete from TBOldTransaction where id In (select TransId from TBOldstatement where "
                            "AcctID=%d)",
                            id))
           && run(SqlFormat("delete From TBOldStatement where  AcctID=%d", id))
           && run(SqlFormat("delete from TBAcctTransFee where AcctID=%d", id))
           && run(SqlFormat("delete from TBRemindSetting where ObjectID =%d ", id));
}

bool TStdAcct::DeleteKindRows() { return true; }

// ------------------------------------------------------------------------------------------------
// Write-off

bool TStdAcct::WriteOff()
{
    if (!Loaded || ID == 0)
        return false;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started() || !WriteOffRows() || !unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdAcct.WriteOff"));
        return false;
    }
    // Set only after the commit, so a failed write-off leaves the object agreeing with the book.
    FWriteOff = 1;

    try {
        MarkBookChanged();
        refreshBalanceCache();
        TellDictionary(true);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdAcct.WriteOff"));
    }
    TellNavBar();
    return true;
}

// Unlike DeleteRows this keeps the account row, its current transactions and its plans, and only
// marks the schedules as ended. The archived transactions are deleted before TBOldStatement, since
// their IDs are looked up in it.
bool TStdAcct::WriteOffRows()
{
    const int id = ID;
    return Query->ExecSQL(SqlFormat("update TBStdAcct set WriteOff=1 where ID=%d", id))
           // The account's own plans and reminders end, and every plan whose planned transaction
           // touches it.
           && Query->ExecSQL(SqlFormat("update TBSchedule set Endflag=true where AcctID=%d", id))
           && Query->ExecSQL(SqlFormat("update TBSchedule set EndFlag=true where PlanTransId In(select id from "
                                       "TBPlanTransaction where id In (select TransID from TBPlanstatement where "
                                       "AcctID=%d))",
                                       id))
           // Archived transactions of settled periods and the account's own trading fees go.
           && Query->ExecSQL(SqlFormat("delete from TBOldTransaction where id In (select TransId from TBOldstatement "
                                       "where AcctID=%d)",
                                       id))
           && Query->ExecSQL(SqlFormat("delete From TBOldStatement where  AcctID=%d", id))
           && Query->ExecSQL(SqlFormat("delete from TBAcctTransFee where AcctID=%d", id));
}

bool TStdAcct::CancelWriteOff()
{
    // The flag has to change in memory first, because Save writes the row from the members. The
    // old value is kept for the case that Save fails.
    const int was = FWriteOff;
    SetWriteOff(false);
    if (Save())
        return true;
    FWriteOff = was; // the book still has it written off
    return false;
}

// ------------------------------------------------------------------------------------------------
// Flags

bool TStdAcct::GetFinished()
{
    // For a stored account the book decides and the member is refreshed at each call; a missing
    // row gives false. If the query cannot be opened or throws, the last known value is returned,
    // as it is for an account not yet saved.
    if (ID > 0) {
        try {
            if (Query->OpenSQL(SqlFormat("select Finished from TBStdAcct where ID=%d", ID))) {
                Finished = Query->RecordCount() > 0 && Query->FieldByName("Finished")->AsBoolean();
                Query->Close();
            }
        } catch (const std::exception &e) {
            Query->Close();
            LogEntityError(e, QStringLiteral("TStdAcct.GetFinished"));
        }
    }
    return Finished;
}

bool TStdAcct::SetFinished(bool Value)
{
    Finished = Value;
    // An account without a row keeps the value in memory until SaveRows inserts it. For a stored
    // one the column is written at once, without a Save.
    if (ID <= 0)
        return true;
    return Query->ExecSQL(
        SqlFormat("update TBStdAcct set Finished=%s where ID=%d", qUtf8Printable(BoolSql(Value)), ID));
}

TAcctType TStdAcct::GetAcctType()
{
    try {
        if (!Query->OpenSQL(SqlFormat("select AcctType from TBStdAcct where ID=%d", ID)))
            return 0;
        if (Query->RecordCount() <= 0) {
            Query->Close();
            return 0;
        }
        // The member changes only when a row was found. The returns of 0 for a failed query or a
        // missing row leave the former kind in place.
        AcctType = TAcctType(Query->FieldByName("AcctType")->AsInteger());
        Query->Close();
        return AcctType;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdAcct.GetAcctType"));
        return 0;
    }
}

// ------------------------------------------------------------------------------------------------
// Questions answered by SQL

bool TStdAcct::NameExists(const QString &AName)
{
    // Leaving out the account's own ID lets it be saved again under its present name. A new
    // account has ID 0 and is compared with the other accounts, hidden ones included.
    return Query->HasRecords(
        SqlFormat("select * from TBStdAcct where Name=\"%s\" and id<>%d", qUtf8Printable(EscapeQuotes(AName)), ID));
}

TDateTime TStdAcct::GetLastTransDate()
{
    QString text;
    Query->GetSQLValue(SqlFormat("SELECT max(TransDate) as lastdate from TBStatement where acctid = %d ", ID),
                       QStringLiteral("lastdate"), text);
    if (text.isEmpty())
        return 0;
    TDateTime date = 0;
    // The text is tried as a date first and as a plain number second. Text that is neither gives
    // 0, the same answer as for an account without lines.
    if (jetdate::parseDate(text, date))
        return date;
    bool ok = false;
    const double serial = text.toDouble(&ok); // a day count when the column's kind was not kept
    return ok ? serial : 0;
}

Currency TStdAcct::GetCapitalBalance(TDateTime Date)
{
    // The capital account if there is one, otherwise the account itself; in both cases only lines
    // in this account's own CurrType are summed.
    const int acct = CAcct != 0 ? CAcct : ID;
    Currency balance;
    try {
        // The time of day is cut off and the comparison is strict, so the balance is that before
        // the day begins: for 45000.75 the bound is day 45000, and lines of that day are left out.
        if (Query->OpenSQL(SqlFormat("Select Sum(Amount) as Bala from TBStatement where Transdate<#%s# and AcctID=%d "
                                     "and TransObjectID=%d",
                                     qUtf8Printable(jetdate::formatDate(std::floor(Date))), acct, CurrType))) {
            if (Query->RecordCount() > 0)
                balance = Query->FieldByName("Bala")->AsCurrency();
            Query->Close();
        }
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdAcct.GetCapitalBalance"));
        return Currency();
    }
    return balance;
}

QString TStdAcct::BalanceFlowSQL(int ObjectID, TDateTime BeginDate, TDateTime EndDate) const
{
    const QByteArray from = jetdate::formatDateTime(BeginDate).toUtf8();
    const QByteArray to = jetdate::formatDateTime(EndDate).toUtf8();
    // With a capital account the lines of both accounts are netted per transaction. Moving 500
    // from one to the other gives -500 and +500, so IterBala is 0 and neither inc nor Exp shows
    // anything. Lines of other objects count as 0 instead of being filtered out, so their
    // transaction still has a row.
    if (CAcct != 0 && AcctType != atDebt && AcctType != atInsure) {
        return SqlFormat(
            "select b.Transdate,b.TransID,Sum(iif(b.TransObjectID<>%d or (a.TransType=65 and b.CategoryID=23), "
            "0,b.Amount)) as IterBala ,iif(IterBala>0,IterBala,0) as inc,iif(IterBala<0,abs(IterBala),0) as Exp from "
            "TBTransaction a, TBStatement b where a.id=b.transid and (b.AcctID=%d or b.AcctID=%d)  and "
            "b.TransDate>=#%s# and b.TransDate<=#%s# group by b.Transdate,b.TransID ",
            ObjectID, CAcct, ID, from.constData(), to.constData());
    }
    // The kind of the transaction is looked up only for the lines that need it (categories 22 and 23):
    // the lines come from the account-and-date index alone, not one header read per line, already in
    // the order of the grouping; read as the running balance asks, a large account's first screen
    // costs its first rows.
    return SqlFormat(
        "select Transdate,TransID,Sum(iif(TransObjectID=%d,Amount,0)) as IterBala ,iif(IterBala>0,IterBala,0) as "
        "inc,iif(IterBala<0,abs(IterBala),0) as Exp  from TBStatement a where "
        "AcctID=%d   and TransDate>=#%s# and TransDate<=#%s# and a.CategoryID not in (71,76) and (a.CategoryID not "
        "in (22, 23) or (select b.TransType from TBTransaction b where b.ID=a.TransID)<>65) group by Transdate,TransID ",
        ObjectID, ID, from.constData(), to.constData());
}

bool TStdAcct::OpenBalanceFlow(TBaseQuery *AQuery, int ObjectID, TDateTime BeginDate, TDateTime EndDate,
                               bool NewestFirst)
{
    const QString flow = BalanceFlowSQL(ObjectID, BeginDate, EndDate);
    // Must be the same condition as in BalanceFlowSQL, because the prefix b exists only in the
    // joined form. sumBalanceFlow tests it too, so a change belongs in all three places.
    const bool joined = CAcct != 0 && AcctType != atDebt && AcctType != atInsure;
    QString order = joined ? QStringLiteral("order By b.Transdate,b.TransID ") : QStringLiteral("order By Transdate,TransID ");
    if (NewestFirst)
        order = joined ? QStringLiteral("order By b.Transdate DESC,b.TransID DESC ")
                       : QStringLiteral("order By Transdate DESC,TransID DESC ");
    // Rows are fetched as the caller asks for them, and the query is left open for that.
    return AQuery->OpenSQL(flow + order, jet::FetchMode::OnDemand);
}

namespace {

// The flow's totals last summed and the state of the book they were summed from: the same flow of
// an unchanged book (a register page opened again, a new page of the same account) is not summed
// again. Any change of the book, on its connection or another, makes the next request sum anew, and
// the totals are forgotten when the connection they were summed on closes.
struct TFlowTotals
{
    // The comparison covers every field, so whatever comes to influence the sums has to be added
    // here. The sort direction is absent because it does not change them.
    struct Key
    {
        sqlite3 *Db = nullptr;
        sqlite3_int64 Changes = 0; // the rows the connection has changed
        int DataVersion = -1;     // what it has seen of other connections' commits
        int ChangeCount = 0;      // the program's own change counter
        int Acct = 0, Object = 0, Kind = 0, CAcct = 0;
        TDateTime Begin = 0, End = 0;
        bool operator==(const Key &) const = default;
    };
    Key Of;
    Currency In, Out;
    // Of, In and Out mean something only while this is true.
    bool Known = false;
    // A later connection may be given the address of a closed one, so comparing Db alone could
    // match totals of another book. Forgetting them at the close prevents that.
    sqlite3 *Watched = nullptr; // the connection whose close forgets the totals
};

TFlowTotals &lastFlowTotals()
{
    // SQLite keeps the address of this object for the destructor callback, so it must live as long
    // as the program; a local or movable object would not do.
    static TFlowTotals totals;
    return totals;
}

// A function of no use registered on Db only for its destructor, which SQLite runs when Db closes.
bool forgetWhenClosed(sqlite3 *Db)
{
    TFlowTotals &last = lastFlowTotals();
    if (last.Watched == Db)
        return true;
    // SQLite also runs the destructor when the same name is registered again on a connection, and
    // when the registration fails. Either way the totals are merely forgotten and summed anew.
    const int rc = sqlite3_create_function_v2(
        Db, "ls_flow_totals_watch", 0, SQLITE_UTF8, &last, [](sqlite3_context *Context, int, sqlite3_value **) { sqlite3_result_null(Context); },
        nullptr, nullptr, [](void *Totals) {
            auto *t = static_cast<TFlowTotals *>(Totals);
            t->Known = false;
            t->Watched = nullptr;
        });
    if (rc != SQLITE_OK)
        return false;
    // Set after the registration, because replacing an earlier one runs the destructor, which
    // clears Watched. For the same reason the caller sets Known only after this function has
    // returned.
    last.Watched = Db;
    return true;
}

// The totals of Acct's flow summed from the book (see TStdAcct::GetBalanceFlowTotals).
bool sumBalanceFlow(TStdAcct &Acct, TBaseQuery *AQuery, int ObjectID, TDateTime BeginDate, TDateTime EndDate,
                    Currency &InSum, Currency &OutSum);

} // namespace

bool TStdAcct::GetBalanceFlowTotals(TBaseQuery *AQuery, int ObjectID, TDateTime BeginDate, TDateTime EndDate,
                                    Currency &InSum, Currency &OutSum)
{
    TDBConnect *book = AQuery->GetConnection() ? AQuery->GetConnection() : CurrentConnection;
    // Stays empty without an open connection or a data version. The totals are then summed at each
    // request and not remembered.
    std::optional<TFlowTotals::Key> key;
    if (book && book->IsConnected()) {
        sqlite3 *db = book->GetConnection()->handle();
        const int version = readparts::DataVersion(db);
        if (version >= 0)
            key = TFlowTotals::Key{db, sqlite3_total_changes64(db), version, DataChangeCount, ID, ObjectID, AcctType, CAcct,
                                   BeginDate, EndDate};
    }
    TFlowTotals &last = lastFlowTotals();
    if (key && last.Known && last.Of == *key) {
        InSum = last.In;
        OutSum = last.Out;
        return true;
    }
    // There is room for one result only. It is given up before the sum, and stays empty if the sum
    // fails or the connection's close cannot be watched.
    last.Known = false;
    if (!sumBalanceFlow(*this, AQuery, ObjectID, BeginDate, EndDate, InSum, OutSum))
        return false;
    if (key && forgetWhenClosed(key->Db)) {
        // The key was taken before the sum. A commit arriving in between therefore leaves a key
        // that the next request no longer matches, and not old totals filed under the new state.
        last.Of = *key;
        last.In = InSum;
        last.Out = OutSum;
        last.Known = true;
    }
    return true;
}

namespace {

bool sumBalanceFlow(TStdAcct &Acct, TBaseQuery *AQuery, int ObjectID, TDateTime BeginDate, TDateTime EndDate,
                    Currency &InSum, Currency &OutSum)
{
    if (Acct.CAcct != 0 && Acct.AcctType != atDebt && Acct.AcctType != atInsure) {
        // One aggregate over the same rows as the flow: the footer needs the totals before the rows.
        const QString sql = QStringLiteral("select Sum(iif(f.IterBala>=0,f.IterBala,0)) as InSum,"
                                           "Sum(iif(f.IterBala<0,-f.IterBala,0)) as OutSum from (")
                            + Acct.BalanceFlowSQL(ObjectID, BeginDate, EndDate) + QStringLiteral(") as f");
        if (!AQuery->OpenSQL(sql, jet::FetchMode::ForwardOnly))
            return false;
        const bool got = !AQuery->Eof();
        if (got) {
            InSum = AQuery->FieldByName(QStringLiteral("InSum"))->AsCurrency();
            OutSum = AQuery->FieldByName(QStringLiteral("OutSum"))->AsCurrency();
        }
        AQuery->Close();
        return got;
    }
    // The flow's lines of the object, in its order, walked once and summed per transaction here: the
    // book's own grouping of tens of thousands of one-line transactions costs twice the walk of the
    // account-and-date index. "+" keeps the index by account, object and date out (it would read
    // every line's row and sort them). The days are those the flow's date texts stand for.
    TDBConnect *connection = AQuery->GetConnection() ? AQuery->GetConnection() : CurrentConnection;
    // Formatting and parsing the bounds gives them the same precision as the date texts in
    // BalanceFlowSQL, so the totals cover the same lines as the rows shown.
    TDateTime from = 0, to = 0;
    if (!connection || !connection->IsConnected() || !jetdate::parseDate(jetdate::formatDateTime(BeginDate), from)
        || !jetdate::parseDate(jetdate::formatDateTime(EndDate), to))
        return false;
    // Summed as whole ten-thousandths, so no rounding error builds up over many lines: 12.34 is
    // held as 123400.
    qint64 in = 0, out = 0, net = 0;
    try {
        // These conditions have to stay in step with the second form in BalanceFlowSQL. Lines of
        // other objects can be filtered out here because there they add only 0. A line of category
        // 22 or 23 whose transaction is missing drops out in this query, since comparing NULL with
        // 65 does not yield true.
        jet::Statement lines = connection->GetConnection()->prepare(QStringLiteral(
            "SELECT TransDate, TransID, Amount FROM TBStatement AS a WHERE AcctID=?1 AND +TransObjectID=?2 AND "
            "TransDate>=?3 AND TransDate<=?4 AND a.CategoryID NOT IN (71,76) AND (a.CategoryID NOT IN (22,23) OR "
            "(SELECT b.TransType FROM TBTransaction AS b WHERE b.ID=a.TransID)<>65) ORDER BY TransDate, TransID"));
        lines.bindInt(1, Acct.ID);
        lines.bindInt(2, ObjectID);
        lines.bindDouble(3, from);
        lines.bindDouble(4, to);
        // A transaction's net of the day counts as income or as expense.
        const auto closeTransaction = [&] {
            // Lines of +100 and -30 in one transaction add 70 to the income, not 100 to one side
            // and 30 to the other. A net of -40 adds 40 to the expense, so both sums stay at 0 or
            // above.
            if (net >= 0)
                in += net;
            else
                out -= net;
            net = 0;
        };
        double lastDate = 0;
        qint64 lastTrans = 0;
        bool any = false;
        while (lines.step()) {
            const double day = lines.columnDouble(0);
            const qint64 id = lines.columnInt(1);
            // A change of day or ID marks the end of a transaction only because the lines come
            // sorted by both. The flag keeps the first line from closing a transaction that never
            // began.
            if (any && (day != lastDate || id != lastTrans))
                closeTransaction();
            net += Currency::fromDouble(lines.columnDouble(2)).raw;
            lastDate = day;
            lastTrans = id;
            any = true;
        }
        // The last transaction has no following line to close it.
        if (any)
            closeTransaction();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdAcct.GetBalanceFlowTotals"));
        return false;
    }
    // The results are assigned only here, so a walk that fails leaves the caller's values
    // untouched.
    InSum = Currency::fromRaw(in);
    OutSum = Currency::fromRaw(out);
    return true;
}

} // namespace

double TStdAcct::GetBalance()
{
    // Without a linked balance cache the answer is 0; the balance is not summed from the book
    // here.
    if (!balanceLink().GetAcctBalance)
        return 0;
    return balanceLink().GetAcctBalance(ID, true);
}

QString TStdAcct::GetAcctName(int AcctID)
{
    // A query of its own leaves the result set of an account object undisturbed.
    TLsQuery query;
    QString name;
    query.GetSQLValue(SqlFormat("select  name from TBStdAcct where ID=%d", AcctID), QStringLiteral("name"), name);
    return name;
}

int TStdAcct::GetAcctCurrType(int AcctID)
{
    TLsQuery query;
    QString text;
    query.GetSQLValue(SqlFormat("select CurrType from TBStdAcct where ID=%d", AcctID), QStringLiteral("CurrType"),
                      text);
    int currType = 0;
    // Text that is not a number gives 0.
    return TextToInt(text, currType) ? currType : 0;
}

// Hidden and written-off accounts count as existing, since the query filters on the ID alone.
bool AcctExists(int AcctID)
{
    TLsQuery query;
    return query.HasRecords(SqlFormat("select name from TBStdAcct where ID=%d", AcctID));
}
