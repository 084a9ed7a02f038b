/*
 * Changes one account's holding of one object without a counter-account, and reconciles an account
 * to a stated balance. TAcctBalaAdjust keeps Quantity and Cost signed: the setters apply Sign, the
 * getters take it off, Save writes a single statement line and Load reads the first line back.
 * TCashAdjust and TDebtAdjust add a kind and a direction that can be switched. TReconcile keeps
 * just a difference, measured against a balance queried from the recorded lines, so its date,
 * account and object come before the new balance.
 */
#include "BalaAdjust.h"

#include "TransLine.h"

#include <cmath>

namespace {

Currency Abs(Currency Value) { return Value < Currency() ? -Value : Value; }

} // namespace

// ------------------------------------------------------------------------------------------------
// TAcctBalaAdjust

TAcctBalaAdjust::TAcctBalaAdjust() : TAcctBalaAdjust(TransTableRecorded) {}

TAcctBalaAdjust::TAcctBalaAdjust(TTransTableKind TableKind) : TStdTransaction(TableKind)
{
    TAcctBalaAdjust::Clear();
}

void TAcctBalaAdjust::Clear()
{
    TStdTransaction::Clear();
    AcctID = 0;
    ObjectID = 0;
    Quantity = Currency();
    Cost = Currency();
    // Members set their own sign; without one a quantity entered before a load would be lost.
    Sign = 1;
}

// A sign other than +1 counts as a decrease, as SetDirection treats it.
void TAcctBalaAdjust::SetQuantity(Currency Value) { Quantity = Sign > 0 ? Value : -Value; }

Currency TAcctBalaAdjust::GetQuantity() const { return Abs(Quantity); }

void TAcctBalaAdjust::SetCost(Currency Value) { Cost = Sign > 0 ? Value : -Value; }

Currency TAcctBalaAdjust::GetCost() const { return Abs(Cost); }

void TAcctBalaAdjust::SetAcct(int AAcctID) { AcctID = AAcctID; }

bool TAcctBalaAdjust::Save()
{
    if (AcctID == 0 || ObjectID == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户、交易对象信息不足，或调整额为0均不可保存成功！"));
        return false;
    }
    try {
        // Drops the lines of an earlier load or save, so that saving again still leaves one line.
        Statements.Clear();
        Statements.Add(StatementLine(AcctID, 0, ObjectID, Quantity, Cost));
        AcctNo1 = AcctID;
        AcctNo2 = 0;
        AssetID1 = ObjectID;
        AssetID2 = 0;
        Sum1 = Quantity;
        Sum2 = Currency();
        Category.CategoryID = 0;
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctBalaAdjust.Save"));
        return false;
    }
}

bool TAcctBalaAdjust::Load(int AID)
{
    const bool result = TStdTransaction::Load(AID);
    if (!result || Statements.Count() == 0)
        return result;
    const TStatement &first = Statements[0];
    // Load has no separate field for the direction and derives it from the amount; 0 counts as a
    // decrease.
    Sign = first.Amount > Currency() ? 1 : -1;
    AcctID = first.AcctID;
    ObjectID = first.TransObjectID;
    Quantity = first.Amount;
    Cost = first.Cost;
    return result;
}

bool TAcctBalaAdjust::LoadForAcct(int AID, int AAcctID)
{
    if (AAcctID == 0)
        return Load(AID);
    try {
        const bool result = TStdTransaction::Load(AID);
        Currency quantity;
        // Lines of 100 and -30 on the account give 70. Without a matching line the quantity is 0
        // and this loop leaves ObjectID alone.
        for (int i = 0; i < Statements.Count(); ++i)
            if (Statements[i].AcctID == AAcctID) {
                quantity += Statements[i].Amount;
                ObjectID = Statements[i].TransObjectID;
            }
        Quantity = quantity;
        AcctID = AAcctID;
        Cost = Currency();
        Category.CategoryID = 0;
        Sign = Quantity > Currency() ? 1 : -1;
        return result;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctBalaAdjust.LoadForAcct"));
        return false;
    }
}

// ------------------------------------------------------------------------------------------------
// TCashAdjust, TDebtAdjust

TCashAdjust::TCashAdjust() : TCashAdjust(TransTableRecorded) {}

TCashAdjust::TCashAdjust(TTransTableKind TableKind) : TAcctBalaAdjust(TableKind) { TCashAdjust::Clear(); }

void TCashAdjust::Clear()
{
    TAcctBalaAdjust::Clear();
    Category.TransType = TTT_CashAdjust;
    SetDirection(1);
}

// Gives a quantity already entered its new sign, so the order of the calls does not matter:
// SetQuantity(50) before or after SetDirection(-1) leaves -50.
void TCashAdjust::SetDirection(qint8 Direction)
{
    Sign = Direction;
    Quantity = Direction == 1 ? Abs(Quantity) : -Abs(Quantity);
}

TDebtAdjust::TDebtAdjust() : TDebtAdjust(TransTableRecorded) {}

TDebtAdjust::TDebtAdjust(TTransTableKind TableKind) : TCashAdjust(TableKind) { TDebtAdjust::Clear(); }

void TDebtAdjust::Clear()
{
    // Has to run first, because it sets the kind to TTT_CashAdjust, which the next line replaces.
    TCashAdjust::Clear();
    Category.TransType = TTT_DebtAdjust;
    SetDirection(1);
}

// ------------------------------------------------------------------------------------------------
// TReconcile

TReconcile::TReconcile() : TReconcile(TransTableRecorded) {}

TReconcile::TReconcile(TTransTableKind TableKind) : TStdTransaction(TableKind) { TReconcile::Clear(); }

void TReconcile::Clear()
{
    TStdTransaction::Clear();
    AcctID = 0;
    ObjectID = 0;
    Adjustment = Currency();
    AsIncExp = false;
    Category.TransType = TTT_Reconcile;
}

Currency TReconcile::GetOldBalance()
{
    if (TDate == 0)
        TDate = jetdate::today();
    const QByteArray date = jetdate::formatDate(std::trunc(TDate)).toUtf8();
    // Always the recorded lines: the balance the user compares with is the book's.
    const char *head = "Select Sum(Amount) as Bala  from TBStatement where CategoryID<>71 and CategoryID<>76 and "
                       "AcctID=%d and TransObjectID=%d and (Transdate<%s#%s# ";
    QString sql;
    // A transaction without an ID counts as the last of its day, hence "<=". One stored as ID 12
    // counts the same day's lines of ID 11 but not those of 12 or 15; its own lines would
    // otherwise enter the balance it is meant to correct. Both branches close the parenthesis that
    // head opens.
    if (ID <= 0)
        sql = SqlFormat(head, AcctID, ObjectID, "=", date.constData()) + QStringLiteral(")");
    else
        sql = SqlFormat(head, AcctID, ObjectID, "", date.constData()) +
              SqlFormat(" or(Transdate=#%s# and TransId<%d))", date.constData(), ID);
    // Stays 0 when the query cannot be opened or throws, so a caller sees a failed read as a zero
    // balance.
    Currency balance;
    try {
        if (Query->OpenSQL(sql)) {
            if (!Query->Eof())
                balance = Query->FieldByName("Bala")->AsCurrency();
            Query->Close();
        }
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TReconcile.GetOldBalance"));
    }
    return balance;
}

Currency TReconcile::GetNewBalance() { return GetOldBalance() + Adjustment; }

// A book balance of 950 and a stated 1000 give 50. Only this difference is kept, so a date or
// account changed later shifts GetNewBalance and not Adjustment.
void TReconcile::SetNewBalance(Currency NewBalance) { Adjustment = NewBalance - GetOldBalance(); }

bool TReconcile::Save()
{
    if (Adjustment.isZero() || AcctID == 0 || ObjectID == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户、交易对象信息不足,或调整额为0均不可保存成功。"));
        return false;
    }
    try {
        Statements.Clear();
        if (AsIncExp) {
            // An adjustment of 50 becomes an income: +50 on the account and -50 on account -1,
            // both in category 6. With -50 it is an expense in category 7 with the signs reversed.
            const bool income = Adjustment > Currency();
            Category.CategoryID = income ? 6 : 7;
            Category.TransType = income ? TTT_Inc : TTT_Exp;
            Statements.Add(StatementLine(AcctID, Category.CategoryID, ObjectID, Adjustment));
            Statements.Add(StatementLine(-1, Category.CategoryID, ObjectID, -Adjustment));
        } else {
            // Both are set again because an earlier save with AsIncExp leaves the income or
            // expense values in Category.
            Category.CategoryID = 0;
            Category.TransType = TTT_Reconcile;
            Statements.Add(StatementLine(AcctID, 0, ObjectID, Adjustment));
        }
        AcctNo1 = AcctID;
        AcctNo2 = 0;
        AssetID1 = ObjectID;
        AssetID2 = 0;
        Sum1 = Adjustment;
        Sum2 = Currency();
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TReconcile.Save"));
        return false;
    }
}

bool TReconcile::Load(int AID)
{
    const bool result = TStdTransaction::Load(AID);
    AsIncExp = false;
    if (!result || Statements.Count() == 0)
        return result;
    AcctID = Statements[0].AcctID;
    ObjectID = Statements[0].TransObjectID;
    Adjustment = Statements[0].Amount;
    return result;
}
