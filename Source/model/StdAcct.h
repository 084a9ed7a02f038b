#pragma once
// The account base: one row of TBStdAcct with its bank details (TBAcctDetail), online state
// (TBAcctState), group memberships (TBAcctRelation) and, for some kinds, a row of the kind's own
// table. Each of the fifteen kinds is a subclass (AcctKinds.h and the kind headers); CreateByID
// makes the right one from the kind stored in the book.
//
// Save, Delete and WriteOff are all-or-nothing: their statements run as one unit (TSaveUnit), a
// statement the book refuses undoes the whole change and the operation returns false. Only after
// the unit is stored do the account dictionary, the balance cache, the data-change counter and the
// main window's navigation (UM_REFRESHNAVBAR through RefreshNavBar, not while ExchangeBusy) hear of
// it.
#include "AcctType.h"
#include "BusinessUT.h"

#include "Currency.h"
#include "JetDate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The in-memory account dictionary that lists and drop-downs read. The account classes keep it in
// step with every change they store; the dictionary (or whoever owns it) installs itself here when
// it is made. None installed: the changes only go to the book.
class TAcctDicLink
{
public:
    virtual ~TAcctDicLink();
    // Replaces the entry of ID (a new last entry). Hidden: hidden or written off.
    virtual void AddAcct(const QString &Name, int ID, bool CAcctIsZero, bool Finished, const QString &CurrType,
                         const QString &AcctType, bool Hidden, int GroupID) = 0;
    virtual void RemoveItem(int ID) = 0;
};
void SetAcctDicLink(TAcctDicLink *Link); // not owned; nullptr: none
TAcctDicLink *GetAcctDicLink();

class TStdAcct : public TBaseObject
{
public:
    // A cleared account: ID 0, empty name, kind 0; Detail, State and GroupIDs made and empty. Each
    // kind's constructor then applies its own Clear (default name, kind, currency).
    TStdAcct();
    ~TStdAcct() override;

    // Reads the account row, its group IDs, bank details, online state and the kind's own row.
    // False when there is no such account (the base fields are then empty and ID 0) or a row could
    // not be read.
    bool Load(int AID) override;
    // Stores the account, its details, state, memberships and the kind's own row as one unit. An
    // account is never its own capital account (CAcct = ID becomes 0); Name is trimmed and both Name
    // and Description are cut to their byte limits (GBK, never half a character). False, storing
    // nothing, for a name that another account has (the refusal is logged) and when any statement
    // fails; a new account keeps ID 0 then. A new account learns its ID.
    bool Save() override;
    void Clear() override;
    // Removes the account with everything recorded on it: every transaction whose first or second
    // account it is (with all their lines), its details, state, kind row, memberships, plans,
    // archived transactions, trading fees and reminder settings. Needs a loaded account. One unit.
    bool Delete() override;
    // Puts the account's own figures into the balance cache; nothing here. Called after a stored save.
    virtual void UpdateBalanceCache();

    // A loaded account of the class of the kind stored for ID; nullptr when there is no such row or
    // the stored kind is not 1 to 15.
    static std::unique_ptr<TStdAcct> CreateByID(int AID);

    // Closes a loaded account without touching its transactions: written off, its plans ended, its
    // archived (settled) transactions and own trading fees deleted; hidden in the dictionary. One
    // unit; false (nothing changed) when it is not loaded or a statement fails.
    bool WriteOff();
    // Open again and saved (Save's result). The ended plans and the deleted rows stay as they are.
    bool CancelWriteOff();
    bool GetWriteOff() const { return FWriteOff == 1; }
    void SetWriteOff(bool Value) { FWriteOff = Value ? 1 : 0; } // the object only; Save stores it
    // The book's value for a stored account (false when it has no row); the field otherwise.
    bool GetFinished();
    // Sets the field and, for a stored account, the book's row at once (false when that failed).
    bool SetFinished(bool Value);
    // The kind stored in the book, kept in AcctType; 0 when the account has no row (AcctType then
    // keeps its value).
    TAcctType GetAcctType();
    // True when an account other than this one is named Name.
    bool NameExists(const QString &Name);

    // The latest date of the account's statement lines; 0 when none.
    TDateTime GetLastTransDate();
    // The cash in the account's currency held before Date by the account or, when it has a capital
    // account (CAcct), by that account.
    Currency GetCapitalBalance(TDateTime Date);
    // Opens AQuery on one row per transaction between the two dates (both included) with the net
    // change of ObjectID: Transdate, TransID, IterBala, inc (its positive part), Exp (the absolute
    // value of its negative part). An account with a capital account (loans and insurance aside)
    // counts the capital account's lines too. False when the query did not open.
    // NewestFirst: the same rows in the reverse order.
    bool OpenBalanceFlow(TBaseQuery *AQuery, int ObjectID, TDateTime BeginDate, TDateTime EndDate,
                         bool NewestFirst = false);
    // The select of that flow without its order.
    QString BalanceFlowSQL(int ObjectID, TDateTime BeginDate, TDateTime EndDate) const;
    // The totals of that flow in one aggregate, without reading its rows: InSum of the changes that
    // are 0 or more, OutSum of the others as a positive number. False when it did not open.
    bool GetBalanceFlowTotals(TBaseQuery *AQuery, int ObjectID, TDateTime BeginDate, TDateTime EndDate,
                              Currency &InSum, Currency &OutSum);
    // The account's balance over all dates in its currency, from the balance cache.
    double GetBalance();

    // Work on an account ID without an object.
    static QString GetAcctName(int AcctID);  // empty when there is no such account
    static int GetAcctCurrType(int AcctID);  // 0 when there is no such account

    int DescMaxLen = 100; // GBK bytes of Description as saved
    int NameMaxLen = 100; // GBK bytes of Name as saved
    int FWriteOff = 0;    // 1 written off, 0 open (GetWriteOff/SetWriteOff)
    std::unique_ptr<TAcctState> State;
    std::unique_ptr<TAcctDetail> Detail;
    TAcctType AcctType = 0;
    bool Finished = false; // only through GetFinished/SetFinished; Load and Save leave it alone
    int CAcct = 0;         // linked capital (money) account; 0 when none
    QString Name;
    QString Description;
    int CurrType = 0; // the currency, also the ID of the account's own cash object
    bool HideFlag = false;
    int Owner = 0; // family member (TBPerson); 0 when none
    QStringList GroupIDs; // IDs of the account groups it belongs to, as decimal text

protected:
    // The kind's own row. LoadKindRow runs after the base rows were read (ID is the account's, or 0
    // when it has none) and sets the kind's fields, to empty values when there is no row; false
    // when the row could not be read. SaveKindRow runs inside Save's unit after the base rows, with
    // ID already the account's; false undoes the whole save. DeleteKindRows runs first inside
    // Delete's unit; false undoes the whole delete. The base has no kind row.
    virtual bool LoadKindRow();
    virtual bool SaveKindRow();
    virtual bool DeleteKindRows();

    // A kind's row: whether it exists, for the update-or-insert of SaveKindRow. Throws nothing;
    // false when the select itself failed.
    bool KindRowExists(const char *Table, bool &Exists);
    // Money of the kind rows: ten-thousandths in the book, currency units in memory.
    static QString MoneySql(double Units); // rounded to four places, as decimal text

private:
    bool SaveRows(int &NewID);
    bool DeleteRows();
    bool WriteOffRows();
    void TellDictionary(bool Hidden);
    void TellNavBar();
};

// True when an account row with that ID exists.
bool AcctExists(int AcctID);

// The balance cache as the accounts see it: reloaded whole after a delete or write-off, asked for an
// account's balance. The cache installs itself here when it is made (tests install their own).
// Unset: a reload does nothing and a balance is 0.
struct TAcctBalanceCacheLink
{
    std::function<void()> Refresh;
    std::function<double(int AcctID, bool AllDates)> GetAcctBalance;
};
void SetAcctBalanceCacheLink(TAcctBalanceCacheLink Link);
