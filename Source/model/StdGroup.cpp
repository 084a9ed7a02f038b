/*
 * Keeps an account group's row in TBAcctGroup in step with the detail and state rows stored under
 * the same ID. Load fills the object from all three, Save writes the group and detail rows, and
 * Delete removes all three along with the memberships. Writes run inside a TSaveUnit as a chain
 * that stops at the first false, and a thrown exception is logged and treated like a refusal. The
 * password store lies outside that unit, so its old content is captured beforehand and put back on
 * failure. SaveWithMembers wraps Save and the members' own saves in one outer unit.
 */
#include "StdGroup.h"

#include "AcctObjBalance.h"
#include "ExchangeBusy.h"
#include "GlobalVar.h"
#include "StdAcct.h"
#include "tvUtils.h"

#include <optional>

namespace {

// The online-banking password of an account or group as the secret store holds it before a change,
// put back when the change is undone: the detail row keeps the password as it goes, the book's rows
// only when the whole unit is stored.
class TPasswordKeep
{
public:
    TPasswordKeep(int OwnerID, bool IsGroup) : m_owner(OwnerID), m_group(IsGroup)
    {
        // Must run before the change. The scratch detail row holds the recalled password, and
        // m_had tells an existing password from none, which decides what Restore does.
        m_had = m_detail.RecallPassword(OwnerID, IsGroup);
    }
    void Restore()
    {
        // With no earlier password the entry is forgotten, otherwise one written by the undone
        // change would stay behind.
        if (m_had)
            m_detail.StorePassword(m_owner, m_group);
        else
            m_detail.ForgetPassword(m_owner, m_group);
    }

private:
    TAcctDetail m_detail;
    int m_owner;
    bool m_group;
    bool m_had = false;
};

} // namespace

TStdGroup::TStdGroup()
    : Detail(std::make_unique<TAcctGroupDetail>()), State(std::make_unique<TAcctState>())
{
    NameMaxLen = 50;
    // Clear dereferences Detail and State, so both have to be made in the initializer list first.
    TStdGroup::Clear();
}

TStdGroup::~TStdGroup() = default;

void TStdGroup::Clear()
{
    TBaseObject::Clear();
    // The detail and state objects are emptied in place rather than replaced, so pointers to them
    // stay valid.
    Detail->InstitutionID = 0;
    Detail->BankID = 0;
    Detail->AcctNo.clear();
    Detail->CardNo.clear();
    Detail->ClientNo.clear();
    Detail->Contact.clear();
    Detail->Tele.clear();
    Detail->Password.clear();
    Detail->Note.clear();
    Detail->Rate = 0;
    Detail->IsOnline = false;
    Detail->Loaded = false;
    State->ID = 0;
    State->LastDownloadDate = 0;
    State->OnlineBalance = Currency();
}

// ------------------------------------------------------------------------------------------------
// Reading

bool TStdGroup::Load(int AID)
{
    if (AID <= 0)
        return false;
    try {
        // A query that does not open returns before any field is touched, so the object keeps its
        // former contents.
        if (!Query->OpenSQL(SqlFormat("select * from TBAcctGroup where ID=%d", AID)))
            return false;
        Name = Query->Eof() ? QString() : Query->FieldByName("Name")->AsString();
        Query->Close();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdGroup.Load"));
        return false;
    }
    // Clear leaves Name alone, so the name just read survives. ID is set only after the clearing,
    // which would otherwise reset it.
    Clear();
    // No detail or state row: the group has none yet, and the cleared values stand.
    if (!Detail->LoadRow(AID, true))
        Detail->Loaded = false;
    if (!State->LoadRow(AID, true)) {
        State->ID = 0;
        State->LastDownloadDate = 0;
        State->OnlineBalance = Currency();
    }
    ID = AID;
    Loaded = true;
    return true;
}

// For a group not yet stored, ID is 0 or -1 and the ID condition excludes no stored row. A failed
// query also answers false. Save does not run this check, so callers that need unique names ask
// first.
bool TStdGroup::NameExists(const QString &AName)
{
    try {
        return Query->HasRecords(SqlFormat("select * from TBAcctGroup where Name=\"%s\" and ID<>%d",
                                           qUtf8Printable(EscapeQuotes(AName)), ID));
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdGroup.NameExists"));
        return false;
    }
}

bool TStdGroup::LoadByName(const QString &AName)
{
    QString idText;
    try {
        // The name is a value, never SQL: its quotes are doubled.
        Query->GetSQLValue(SqlFormat("select * from TBAcctGroup where Name=\"%s\"", qUtf8Printable(EscapeQuotes(AName))),
                           QStringLiteral("ID"), idText);
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdGroup.LoadByName"));
        return false;
    }
    int groupID = 0;
    // Load runs only when the text converts to a positive ID; otherwise the group is left
    // unchanged.
    return TextToInt(idText, groupID) && groupID > 0 && Load(groupID);
}

int TStdGroup::GetBankInstitution(int BankID)
{
    // Indexed by BankID - 1: bank 3 reads icons[2], which is 5, and the person with Icon 5 is
    // looked up. The range check below keeps the index inside the table.
    static const int icons[] = {1, 2, 5, 4, 9, 8}; // the institution icon of online banks 1 to 6
    if (BankID < 1 || BankID > 6)
        return 0;
    QString idText;
    try {
        Query->GetSQLValue(SqlFormat("select * from TbPerson where Icon=%d", icons[BankID - 1]), QStringLiteral("id"),
                           idText);
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdGroup.GetBankInstitution"));
        return 0;
    }
    int personID = 0;
    return TextToInt(idText, personID) ? personID : 0;
}

// ------------------------------------------------------------------------------------------------
// Writing

bool TStdGroup::SaveRows(int &NewID)
{
    // Held in a local so that the pointer from constData stays valid while either statement is
    // built.
    const QByteArray name = EscapeQuotes(Name).toUtf8();
    // Covers 0 and also the -1 left by Delete, so saving a deleted group inserts a new row.
    if (ID <= 0) {
        if (!Query->ExecSQL(SqlFormat("insert into TBAcctGroup (Name) values (\"%s\")", name.constData())))
            return false;
        QString maxID;
        // Takes the highest ID as that of the row just inserted, so this read has to follow the
        // insert within the same unit.
        Query->GetSQLValue(QStringLiteral("select Max(ID) as xID from TBAcctGroup"), QStringLiteral("xID"), maxID);
        if (!TextToInt(maxID, NewID) || NewID <= 0) {
            TErrProcess::WriteLog(QStringLiteral("TStdGroup.Save: no ID for the new group ") + Name);
            return false;
        }
    } else {
        if (!Query->ExecSQL(SqlFormat("update TBAcctGroup set Name=\"%s\" where ID=%d", name.constData(), ID)))
            return false;
        NewID = ID;
    }
    return Detail->SaveRow(NewID, true);
}

bool TStdGroup::Save()
{
    // The trimmed and cut name stays in the object even when the save fails.
    Name = SafeCopy(Name.trimmed(), 1, NameMaxLen);
    const int oldID = ID;
    std::optional<TPasswordKeep> password;
    int newID = ID;
    bool stored = false;
    try {
        if (Detail->IsOnline)
            Detail->InstitutionID = GetBankInstitution(Detail->BankID);
        // Captured before SaveRows can overwrite the password. A new group has none to keep, so
        // the optional stays empty and the failure branch below can tell the two cases apart.
        if (ID > 0)
            password.emplace(ID, true);
        TSaveUnit unit(Query);
        // Commit is reached only when every row was stored. The unit ends with the try block, so
        // the book is settled before the password is put back.
        stored = unit.Started() && SaveRows(newID) && unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdGroup.Save"));
        stored = false;
    }
    if (!stored) {
        // Example: a new group with ID 0 is inserted as 12 and its detail row fails. The password
        // filed under 12 is forgotten and ID stays 0. If the insert itself failed, newID still
        // equals oldID and there is nothing to forget.
        if (password)
            password->Restore();
        else if (newID > 0 && newID != oldID)
            Detail->ForgetPassword(newID, true); // a row that was never kept
        ID = oldID;
        return false;
    }
    ID = newID;
    Loaded = true;
    MarkBookChanged();
    TellNavBar();
    return true;
}

bool TStdGroup::Delete()
{
    if (ID <= 0)
        return true;
    bool stored = false;
    std::optional<TPasswordKeep> password;
    try {
        password.emplace(ID, true);
        TSaveUnit unit(Query);
        stored = unit.Started() &&
                 Query->ExecSQL(SqlFormat("delete from TBAcctRelation where GroupID=%d", ID)) &&
                 State->DeleteRow(ID, true) && Detail->DeleteRow(ID, true) &&
                 Query->ExecSQL(SqlFormat("delete from TBAcctGroup where ID=%d", ID)) && unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdGroup.Delete"));
        stored = false;
    }
    if (!stored) {
        if (password)
            password->Restore();
        return false;
    }
    // Marks the group as not stored: a second Delete returns true at once.
    ID = -1;
    MarkBookChanged();
    TellNavBar();
    return true;
}

bool TStdGroup::SaveWithMembers(const std::vector<TStdAcct *> &Members)
{
    struct TMemberState
    {
        int ID;
        QStringList GroupIDs;
        bool Loaded;
    };
    // Runs parallel to Members by index. The passwords list does not, since it skips new members,
    // so it is restored by its own loop.
    std::vector<TMemberState> before;
    std::vector<std::unique_ptr<TPasswordKeep>> passwords; // of the stored members
    for (TStdAcct *member : Members) {
        before.push_back({member->ID, member->GroupIDs, member->Loaded});
        if (member->ID > 0)
            passwords.push_back(std::make_unique<TPasswordKeep>(member->ID, false));
    }
    const int oldID = ID;
    std::optional<TPasswordKeep> groupPassword;
    if (ID > 0)
        groupPassword.emplace(ID, true);
    bool stored = false;
    bool memberStored = false;
    try {
        // The parts' own notices wait for the whole unit.
        TExchangeBusyScope quiet;
        // Declared after quiet and therefore destroyed before it, so notices stay muted until the
        // unit has ended.
        TSaveUnit unit(Query);
        // The group goes first because members need its ID: a new group stored as 7 adds "7" to
        // each list, once, thanks to the contains check.
        stored = unit.Started() && Save();
        for (size_t i = 0; stored && i < Members.size(); ++i) {
            TStdAcct *member = Members[i];
            const QString groupID = QString::number(ID);
            if (!member->GroupIDs.contains(groupID))
                member->GroupIDs << groupID;
            stored = member->Save();
            memberStored = memberStored || stored;
        }
        stored = stored && unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdGroup.SaveWithMembers"));
        stored = false;
    }
    if (!stored) {
        // The unit is undone: the objects, the password store, the dictionary and the balance cache
        // go back to the book as it is.
        for (size_t i = 0; i < Members.size(); ++i) {
            TStdAcct *member = Members[i];
            // A member that gained an ID in the undone unit is cleaned up under that ID, so this
            // must precede putting the old ID back.
            if (before[i].ID <= 0 && member->ID > 0) {
                member->Detail->ForgetPassword(member->ID, false);
                if (TAcctDicLink *link = GetAcctDicLink())
                    link->RemoveItem(member->ID);
            }
            member->ID = before[i].ID;
            member->GroupIDs = before[i].GroupIDs;
            member->Loaded = before[i].Loaded;
        }
        for (const std::unique_ptr<TPasswordKeep> &keep : passwords)
            keep->Restore();
        // Reached with a new ID when the group's own Save succeeded but a later step failed; the
        // password is forgotten before ID is reset.
        if (groupPassword)
            groupPassword->Restore();
        else if (ID > 0 && ID != oldID)
            Detail->ForgetPassword(ID, true);
        ID = oldID;
        if (memberStored)
            ReloadAcctObjBalance(); // the members' figures went in as their parts were stored
        return false;
    }
    TellNavBar();
    return true;
}

void TStdGroup::TellNavBar()
{
    // The notice is dropped, not queued, while ExchangeBusy is set. SaveWithMembers therefore
    // sends its own after its quiet scope has closed.
    if (ExchangeBusy || !RefreshNavBar)
        return;
    win::WindowMessage message;
    message.msg = UM_REFRESHNAVBAR;
    RefreshNavBar->Dispatch(message);
}
