/*
 * Builds two-sided money movements and turns stored ones back into a from side and a to side.
 * Callers set accounts, currencies and amounts, then Save writes each side twice: as a statement
 * line and as a header half. Loading reverses this, from the header for recorded transactions and
 * from the lines for planned ones. The subclasses differ in the transaction kind their Clear sets
 * and in how their accounts are chosen.
 */
#include "Transfer.h"

#include "StdAcct.h"
#include "TransLine.h"
#include "tvUtils.h"

// ------------------------------------------------------------------------------------------------
// TXfer

TXfer::TXfer() : TXfer(TransTableRecorded) {}

TXfer::TXfer(TTransTableKind TableKind) : TStdTransaction(TableKind) { TXfer::Clear(); }

void TXfer::Clear()
{
    TStdTransaction::Clear();
    FromAcct = ToAcct = 0;
    FromObject = ToObject = 0;
    OutAmount = InAmount = Currency();
}


void TXfer::SetToAcct(int AcctID) { ToAcct = AcctID; }

void TXfer::SetFromAcct(int AcctID) { FromAcct = AcctID; }

// Gives both sides one currency; sides with different currencies are set through the public fields
// or by TCurrChgXfer's account setters.
void TXfer::SetObject(int ObjectID) { FromObject = ToObject = ObjectID; }

void TXfer::SetAmount(Currency Value)
{
    OutAmount = -Value;
    InAmount = Value;
}

// Changes the out side only. Call it after SetAmount, which overwrites both: SetAmount(100) then
// SetOutAmount(700) leaves -700 out and 100 in.
void TXfer::SetOutAmount(Currency Value) { OutAmount = -Value; }

Currency TXfer::GetOutAmount() const { return OutAmount < Currency() ? -OutAmount : OutAmount; }

// With InAmount 0 and OutAmount -50 this gives 50.
Currency TXfer::GetAmount() const { return InAmount > Currency() ? InAmount : -OutAmount; }

bool TXfer::Save()
{
    // A side without its currency would move an object 0 that nobody holds.
    if ((FromAcct == 0 && ToAcct == 0) || FromObject == 0 || ToObject == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户、币种信息不足"));
        return false;
    }
    try {
        // Emptied first so that saving the same object again does not append a second pair of
        // lines.
        Statements.Clear();
        Statements.Add(StatementLine(FromAcct, 0, FromObject, OutAmount));
        Statements.Add(StatementLine(ToAcct, 0, ToObject, InAmount));
        AcctNo1 = FromAcct;
        AcctNo2 = ToAcct;
        AssetID1 = FromObject;
        AssetID2 = ToObject;
        Sum1 = OutAmount;
        Sum2 = InAmount;
        // Any category set beforehand is dropped here.
        Category.CategoryID = 0;
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TXfer.Save"));
        return false;
    }
}

void TXfer::SidesFromHeader()
{
    FromAcct = AcctNo1;
    ToAcct = AcctNo2;
    FromObject = AssetID1;
    ToObject = AssetID2;
    OutAmount = Sum1;
    InAmount = Sum2;
}

// Planned transactions: the from side is line 0, the to side line 1.
void TXfer::SidesFromLines()
{
    if (Statements.Count() > 0) {
        FromAcct = Statements[0].AcctID;
        FromObject = Statements[0].TransObjectID;
        OutAmount = Statements[0].Amount;
    }
    if (Statements.Count() > 1) {
        ToAcct = Statements[1].AcctID;
        ToObject = Statements[1].TransObjectID;
        InAmount = Statements[1].Amount;
    }
}

bool TXfer::Load(int AID)
{
    const bool result = TStdTransaction::Load(AID);
    if (!result)
        return result;
    if (IsOnPlannedTables())
        SidesFromLines();
    else
        SidesFromHeader();
    return result;
}

// Orients the sides by the sign of the account's own lines. If the header holds account 1 with
// +100 and account 2 with -100, asking for account 1 gives a sum of +100, so the halves are
// swapped: from 2 with -100, to 1 with +100. A header already in paying order is taken as it
// stands.
bool TXfer::LoadForAcct(int AID, int AAcctID)
{
    const bool result = TStdTransaction::Load(AID);
    if (!result)
        return result;
    const Currency s = LinesSumOfAcct(Statements, AAcctID);
    // With both sides on one account (an exchange) that sum adds two currencies and says nothing
    // about the direction: the stored order stands.
    const bool oneAccount = AcctNo1 == AcctNo2;
    if (oneAccount) {
        SidesFromHeader();
    } else if (AAcctID == AcctNo1 && s > Currency()) {
        FromAcct = AcctNo2;
        ToAcct = AcctNo1;
        FromObject = AssetID2;
        ToObject = AssetID1;
        OutAmount = Sum2;
        InAmount = s;
    } else if (AAcctID != AcctNo1 && s < Currency()) {
        FromAcct = AAcctID;
        ToAcct = AcctNo1;
        FromObject = AssetID2;
        ToObject = AssetID1;
        OutAmount = s;
        InAmount = Sum1;
    } else {
        SidesFromHeader();
    }
    // Runs last because for planned transactions the line order overrides the orientation chosen
    // above; a side whose line is absent keeps the value from above.
    if (IsOnPlannedTables())
        SidesFromLines();
    return result;
}

// ------------------------------------------------------------------------------------------------
// Members

TCashXfer::TCashXfer() : TCashXfer(TransTableRecorded) {}

TCashXfer::TCashXfer(TTransTableKind TableKind) : TXfer(TableKind) { TCashXfer::Clear(); }

void TCashXfer::Clear()
{
    TXfer::Clear();
    Category.TransType = TTT_CashXfer;
}

TFixedLZDeposit::TFixedLZDeposit() : TFixedLZDeposit(TransTableRecorded) {}

TFixedLZDeposit::TFixedLZDeposit(TTransTableKind TableKind) : TCashXfer(TableKind) { TFixedLZDeposit::Clear(); }

void TFixedLZDeposit::Clear()
{
    TCashXfer::Clear();
    // Must follow the base Clear, which has just set the cash transfer kind.
    Category.TransType = TTT_LZCashDeposit;
}

TCurrExchange::TCurrExchange() : TCurrExchange(TransTableRecorded) {}

TCurrExchange::TCurrExchange(TTransTableKind TableKind) : TXfer(TableKind) { TCurrExchange::Clear(); }

void TCurrExchange::Clear()
{
    TXfer::Clear();
    Category.TransType = TTT_CurrExchange;
}

// Equal accounts are what LoadForAcct tests to keep the stored order.
void TCurrExchange::SetAcct(int AcctID) { FromAcct = ToAcct = AcctID; }

TCurrChgXfer::TCurrChgXfer() : TCurrChgXfer(TransTableRecorded) {}

TCurrChgXfer::TCurrChgXfer(TTransTableKind TableKind) : TXfer(TableKind) { TCurrChgXfer::Clear(); }

void TCurrChgXfer::Clear()
{
    TXfer::Clear();
    Category.TransType = TTT_CurrChgXfer;
}

void TCurrChgXfer::SetFromAcct(int AcctID)
{
    // Loaded before either field is assigned, so account and currency change together or not at
    // all.
    TStdAcct acct;
    if (!acct.Load(AcctID))
        return;
    FromAcct = AcctID;
    FromObject = acct.CurrType;
}

void TCurrChgXfer::SetToAcct(int AcctID)
{
    TStdAcct acct;
    if (!acct.Load(AcctID))
        return;
    ToAcct = AcctID;
    ToObject = acct.CurrType;
}
