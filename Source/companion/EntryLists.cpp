/*
 * Fills the companion's pick lists from the open book and checks whether a given ID still fits
 * them. The list functions share one routine that turns rows into name and key pairs, and the two
 * checks share another that asks for a single row. Database errors are logged here and show up as
 * an empty list or as false, so callers see no exception from a failing statement.
 */
#include "EntryLists.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "LsDropDownList.h"

#include "JetConnection.h"

namespace {

// IsUsableAccount repeats this condition for one ID; change both together, or an account offered
// in the list could be refused by the check.
const QString AccountRows = QStringLiteral(
    "SELECT ID, Name FROM TBStdAcct WHERE AcctType IN (1,2,3,4) AND WriteOff=0 AND HideFlag=0 AND Finished=0 ORDER BY ID");

jet::Connection *jetOf(TDBConnect *Connection)
{
    return Connection && Connection->IsConnected() ? Connection->GetConnection() : nullptr;
}

// The rows (ID, name) of Sql into List; the number of rows. A failing select leaves List empty.
int fill(jet::Connection *c, const QString &Sql, TLsStrings *List)
{
    TLsStringsUpdate update(List);
    List->Clear();
    try {
        jet::Statement st = c->prepare(Sql);
        while (st.step())
            List->Add(st.columnText(1), int(st.columnInt(0)));
    } catch (const jet::EOleException &e) {
        // Rows read before the failure are dropped too, so a half-read list is not returned.
        List->Clear();
        TErrProcess::WriteExceptionLog(e.message(), e.className(), Sql);
    }
    return List->Count();
}

bool hasRow(TDBConnect *Connection, const QString &Sql, int ID)
{
    jet::Connection *c = jetOf(Connection);
    if (!c || ID <= 0)
        return false;
    try {
        jet::Statement st = c->prepare(Sql);
        st.bindInt(1, ID);
        return st.step();
    } catch (const jet::EOleException &e) {
        TErrProcess::WriteExceptionLog(e.message(), e.className(), Sql);
        return false;
    }
}

} // namespace

void GetAccounts(TDBConnect *Connection, TLsStrings *List)
{
    jet::Connection *c = jetOf(Connection);
    if (!c || !List)
        return;
    if (fill(c, AccountRows, List) > 0)
        return;
    try {
        jet::Statement st = c->prepare(QStringLiteral("INSERT INTO TBStdAcct (AcctType, CurrType, Name) VALUES (1, 1, ?1)"));
        st.bindText(1, QStringLiteral("我的现金账"));
        st.run();
    } catch (const jet::EOleException &e) {
        TErrProcess::WriteExceptionLog(e.message(), e.className(), QStringLiteral("GetAccounts"));
    }
    // Selected again to get the new row with its ID; it appears only if the flag columns left out
    // of the insert default to 0.
    fill(c, AccountRows, List);
}

void GetExpenseCategories(TDBConnect *Connection, TLsStrings *List)
{
    if (jet::Connection *c = jetOf(Connection); c && List)
        fill(c, QStringLiteral("SELECT ID, CName FROM TBCategory WHERE CType=2 ORDER BY ID"), List);
}

void GetPersons(TDBConnect *Connection, TLsStrings *List)
{
    // Persons whose Type is null are left out as well, since the comparison is then not true.
    if (jet::Connection *c = jetOf(Connection); c && List)
        fill(c, QStringLiteral("SELECT ID, Name FROM TBPerson WHERE Type<>2 ORDER BY ID"), List);
}

bool IsUsableAccount(TDBConnect *Connection, int ID)
{
    return hasRow(Connection,
                  QStringLiteral("SELECT ID FROM TBStdAcct WHERE ID=?1 AND AcctType IN (1,2,3,4) AND WriteOff=0 AND "
                                 "HideFlag=0 AND Finished=0"),
                  ID);
}

bool IsExpenseCategory(TDBConnect *Connection, int ID)
{
    return hasRow(Connection, QStringLiteral("SELECT ID FROM TBCategory WHERE ID=?1 AND CType=2"), ID);
}
