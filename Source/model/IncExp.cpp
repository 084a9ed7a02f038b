/*
 * Books income and expense as pairs of statement lines: one on the account with the signed amount,
 * and a counter-line with the opposite sign and a negative owner. TIncExp handles one such pair,
 * TInvestFee and TPracInc vary its category and sign rules, and TSplit writes a pair for each of
 * its items under one header. Sum is kept signed as the account sees it, while SetSum and GetSum
 * convert to and from the entered amount, so the category has to be set before the sum. Saving
 * needs an account whose currency is known, which SetAcctID looks up.
 */
#include "IncExp.h"

#include "StdAcct.h"
#include "TransLine.h"

#include "ErrProcess.h"
#include "JetConnection.h"

namespace {

// The account's currency when the account is in the book: its row's column, read by itself (the
// whole account is not needed for it).
bool AcctCurrency(TBaseQuery *Query, int AcctID, int &CurrType)
{
    // CurrType is written only when a row is found, so callers can keep their old account and
    // currency on false.
    if (AcctID <= 0 || !Query || !Query->GetConnection())
        return false;
    try {
        Query->Close();
        jet::Statement st =
            Query->GetConnection()->GetConnection()->prepare(QStringLiteral("SELECT CurrType FROM TBStdAcct WHERE ID=?1"));
        st.bindInt(1, AcctID);
        if (!st.step())
            return false;
        CurrType = int(st.columnInt(0));
        return true;
    } catch (const jet::EOleException &e) {
        TErrProcess::WriteExceptionLog(e.message(), e.className(), QStringLiteral("TIncExp.SetAcctID"));
        return false;
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TIncExp

TIncExp::TIncExp() : TIncExp(TransTableRecorded) {}

TIncExp::TIncExp(TTransTableKind TableKind) : TStdTransaction(TableKind) { TIncExp::Clear(); }

void TIncExp::Clear()
{
    TStdTransaction::Clear();
    // Category 0 and account 0 mean "not chosen yet"; Save refuses both.
    Category.CategoryID = 0;
    Category.TransType = TTT_Inc;
    Sum = Currency();
    AcctID = 0;
    CurrType = 0;
    RelatedAcctID = 0;
}

// Takes the category's type from its row, and that type decides the sign used by SetSum and
// GetSum. An ID not in the table leaves the previous category in place.
void TIncExp::SetCategory(int CategoryID)
{
    try {
        Query->Close();
        jet::Statement st = Query->GetConnection()->GetConnection()->prepare(QStringLiteral("SELECT CType FROM TBCategory WHERE ID=?1"));
        st.bindInt(1, CategoryID);
        if (st.step()) {
            Category.CategoryID = CategoryID;
            Category.TransType = quint8(st.columnInt(0));
        }
    } catch (const jet::EOleException &e) {
        TErrProcess::WriteExceptionLog(e.message(), e.className(), QStringLiteral("TIncExp.SetCategory"));
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TIncExp.SetCategory"));
    }
}

int TIncExp::GetCategoryID() const { return Category.CategoryID; }

void TIncExp::SetSum(Currency Value)
{
    // An expense entered as 50 is held as -50, and GetSum turns it back into 50. Changing the type
    // afterwards does not re-sign a Sum already set.
    Sum = (Category.TransType == TTT_Inc || Category.TransType == TTT_PracInc) ? Value : -Value;
}

Currency TIncExp::GetSum() const
{
    return (Category.TransType == TTT_Inc || Category.TransType == TTT_PracInc) ? Sum : -Sum;
}

void TIncExp::SetAcctID(int AAcctID)
{
    int currType = 0;
    if (!AcctCurrency(Query, AAcctID, currType))
        return;
    // Account and currency change together or not at all, so an unknown account cannot leave a
    // mismatched pair.
    AcctID = AAcctID;
    CurrType = currType;
}

bool TIncExp::Save()
{
    if (Category.CategoryID == 0 || AcctID == 0 || CurrType == 0) {
        TErrProcess::WriteLog(QStringLiteral("收支项目、账户、币种信息不足"));
        return false;
    }
    try {
        Statements.Clear();
        Statements.Add(StatementLine(AcctID, Category.CategoryID, CurrType, Sum));
        // The counter-line cancels the first line, so the two add up to zero. Its owner is the
        // related account negated, for example -7 for account 7, or -1 when there is none.
        Statements.Add(StatementLine(RelatedAcctID > 0 ? -RelatedAcctID : -1, Category.CategoryID, CurrType, -Sum));
        // The header repeats account, currency and sum from the first line; LoadForAcct relies on
        // them when it is given no account.
        AcctNo1 = AcctID;
        AcctNo2 = RelatedAcctID > 0 ? RelatedAcctID : 0;
        AssetID1 = CurrType;
        AssetID2 = 0;
        Sum1 = Sum;
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TIncExp.Save"));
        return false;
    }
}

bool TIncExp::Load(int AID)
{
    const bool result = TStdTransaction::Load(AID);
    if (!result || Statements.Count() == 0)
        return result;
    const TStatement &first = Statements[0];
    SetCategory(first.CategoryID);
    // Assigned directly rather than through SetSum, because the line's amount already carries its
    // sign.
    Sum = first.Amount;
    AcctID = first.AcctID;
    CurrType = first.TransObjectID;
    // A stale related account would be written back as the counter-line's owner.
    RelatedAcctID = (Statements.Count() > 1 && Statements[1].AcctID < -1) ? -Statements[1].AcctID : 0;
    return result;
}

// Shows the transaction from one account's side: the sum is the net of that account's lines, and
// the direction follows its sign instead of the category's own type. A net of -20 reads as an
// expense, and so does zero.
bool TIncExp::LoadForAcct(int AID, int AAcctID)
{
    const bool result = TStdTransaction::Load(AID);
    Currency s = LinesSumOfAcct(Statements, AAcctID);
    if (AAcctID != 0) {
        Sum = s;
        SetAcctID(AAcctID);
    } else {
        // No account's side: the header's first account and its sum, which also give the direction.
        Sum = Sum1;
        AcctID = AcctNo1;
        CurrType = AssetID1;
        s = Sum1;
    }
    Category.TransType = s > Currency() ? TTT_Inc : TTT_Exp;
    return result;
}

// ------------------------------------------------------------------------------------------------
// TInvestFee

TInvestFee::TInvestFee() : TInvestFee(TransTableRecorded) {}

TInvestFee::TInvestFee(TTransTableKind TableKind) : TIncExp(TableKind) { TInvestFee::Clear(); }

void TInvestFee::Clear()
{
    TIncExp::Clear();
    Category.TransType = TTT_InvestFee;
    // Has to follow the base Clear, which resets the category to 0.
    SetIsFee(true);
}

void TInvestFee::SetIsFee(bool AIsFee)
{
    // Category 25 marks a fee and 3 the other case; the sign rules below test for 25.
    Category.CategoryID = AIsFee ? 25 : 3;
    IsFee = AIsFee;
}

// No table lookup here, so the transaction type set by Clear stays as it is.
void TInvestFee::SetCategory(int CategoryID) { Category.CategoryID = CategoryID; }

// The sign depends on the category, not the type, since the base rule would negate both cases. A
// fee of 30 is held as -30; under category 3 it stays 30.
void TInvestFee::SetSum(Currency Value) { Sum = Category.CategoryID == 25 ? -Value : Value; }

Currency TInvestFee::GetSum() const { return Category.CategoryID == 25 ? -Sum : Sum; }

bool TInvestFee::Load(int AID)
{
    const bool result = TIncExp::Load(AID);
    // The flag is not read by the base load, so it is derived again from the loaded category.
    IsFee = Category.CategoryID == 25;
    return result;
}

// ------------------------------------------------------------------------------------------------
// TPracInc

TPracInc::TPracInc() : TPracInc(TransTableRecorded) {}

TPracInc::TPracInc(TTransTableKind TableKind) : TIncExp(TableKind) { TPracInc::Clear(); }

void TPracInc::Clear()
{
    TIncExp::Clear();
    Category.TransType = TTT_PracInc;
    Category.CategoryID = 42;
}

void TPracInc::SetCategory(int CategoryID)
{
    // Only the type of the given category is taken over; the ID goes back to 42 whatever was
    // passed.
    TIncExp::SetCategory(CategoryID);
    Category.CategoryID = 42;
}

// ------------------------------------------------------------------------------------------------
// TSplit

TSplit::TSplit() : TSplit(TransTableRecorded) {}

TSplit::TSplit(TTransTableKind TableKind) : TStdTransaction(TableKind) { TSplit::Clear(); }

void TSplit::Clear()
{
    TStdTransaction::Clear();
    AcctID = 0;
    CurrType = 0;
    Items.clear();
    Category.TransType = TTT_Split;
}

void TSplit::SetAcctID(int AAcctID)
{
    int currType = 0;
    if (!AcctCurrency(Query, AAcctID, currType))
        return;
    AcctID = AAcctID;
    CurrType = currType;
}

bool TSplit::Save()
{
    if (AcctID == 0 || CurrType == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户信息不足"));
        return false;
    }
    try {
        Statements.Clear();
        // The header carries -1 because each item has a category of its own on its lines.
        Category.CategoryID = -1;
        Currency total;
        // Item amounts are already signed and are written unchanged. Items of 100 and -30 make
        // four lines that add up to zero, and a header sum of 70.
        for (const TIncExpItem &item : Items) {
            Statements.Add(StatementLine(AcctID, item.CategoryID, CurrType, item.Amount, {}, {}, item.Description));
            Statements.Add(StatementLine(-1, item.CategoryID, CurrType, -item.Amount, {}, {}, item.Description));
            total += item.Amount;
        }
        AcctNo1 = AcctID;
        AcctNo2 = 0;
        AssetID1 = CurrType;
        AssetID2 = 0;
        Sum1 = total;
        Sum2 = Currency();
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TSplit.Save"));
        return false;
    }
}

bool TSplit::Load(int AID)
{
    const bool result = TStdTransaction::Load(AID);
    // Emptied before the early return, so a failed load does not leave the previous items behind.
    Items.clear();
    if (!result || Statements.Count() == 0)
        return result;
    AcctID = Statements[0].AcctID;
    CurrType = Statements[0].TransObjectID;
    for (int i = 0; i < Statements.Count(); ++i) {
        const TStatement &line = Statements[i];
        // Counter-lines have a negative owner; skipping them gives one item per saved pair.
        if (line.AcctID > 0)
            Items.push_back({line.CategoryID, line.Amount, line.Description});
    }
    return result;
}

bool TSplit::LoadForAcct(int AID, int AAcctID)
{
    const bool result = TStdTransaction::Load(AID);
    Items.clear();
    // Account and currency come from the header even when another account's lines are asked for.
    AcctID = AcctNo1;
    CurrType = AssetID1;
    for (int i = 0; i < Statements.Count(); ++i) {
        const TStatement &line = Statements[i];
        // With an account given, only its own lines become items; with 0, each line of a positive
        // owner does, which leaves out the counter-lines.
        if (AAcctID != 0 ? line.AcctID == AAcctID : line.AcctID >= 1)
            Items.push_back({line.CategoryID, line.Amount, line.Description});
    }
    return result;
}
