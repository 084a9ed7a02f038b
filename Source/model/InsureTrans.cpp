/*
 * Turns premiums, benefits, surrenders and balance corrections of a policy into transactions with
 * statement lines. TInsurePayFee writes and reads the lines; TInsureGetFee reuses it with the sign
 * of the amount reversed, and TInsureOver adds closing the policy on Save and reopening it on
 * Delete. The balance classes only set a kind and a sign over TAcctBalaAdjust. Each constructor
 * runs its own Clear after the base's, so the most derived kind is the one that stays.
 */
#include "InsureTrans.h"

#include "KindUnit.h"
#include "StdAcct.h"
#include "TransLine.h"
#include "tvUtils.h"

namespace {

// Category of the lines of a premium payment; the other kinds saved through TInsurePayFee::Save
// use the next one.
constexpr int CatPremium = 60;
constexpr int CatBenefit = 61;

} // namespace

// ------------------------------------------------------------------------------------------------
// TInsurePayFee, TInsureGetFee, TInsureOver

TInsurePayFee::TInsurePayFee() : TInsurePayFee(TransTableRecorded) {}

TInsurePayFee::TInsurePayFee(TTransTableKind TableKind) : TStdTransaction(TableKind) { TInsurePayFee::Clear(); }

void TInsurePayFee::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = TTT_InsurePayFee;
}

void TInsurePayFee::SetAmount(Currency Value) { Amount = Value; }

Currency TInsurePayFee::GetAmount() const { return Amount; }

bool TInsurePayFee::Save()
{
    if (InsureAcct == 0 && CashAcct == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户信息不足"));
        return false;
    }
    try {
        if (CashAcct <= 0)
            CashAcct = 0;
        // One currency serves all lines: the policy's, or the cash account's when there is no
        // policy.
        const int cur = KindAcctCurr(InsureAcct != 0 ? InsureAcct : CashAcct);
        const int c = Category.TransType == TTT_InsurePayFee ? CatPremium : CatBenefit;
        Statements.Clear();
        Statements.Add(StatementLine(InsureAcct, c, cur, NoValueChange ? Currency() : Amount));
        Statements.Add(StatementLine(CashAcct, c, cur, -Amount));
        Statements.Add(StatementLine(-1, c, cur, Amount));
        AcctNo1 = InsureAcct;
        AcctNo2 = CashAcct;
        AssetID1 = AssetID2 = cur;
        Sum1 = Amount;
        Sum2 = -Amount;
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TInsurePayFee.Save"));
        return false;
    }
}

void TInsurePayFee::FieldsFromHeader()
{
    InsureAcct = AcctNo1;
    Amount = Sum1;
    CashAcct = AcctNo2;
}

bool TInsurePayFee::Load(int AID)
{
    try {
        const bool result = TStdTransaction::Load(AID);
        FieldsFromHeader();
        NoValueChange = Statements.Count() > 0 && Statements[0].Amount.isZero();
        return result;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TInsurePayFee.Load"));
        return false;
    }
}

bool TInsurePayFee::LoadForAcct(int AID, int AAcctID)
{
    // The base Load is called directly, so NoValueChange is not worked out here.
    const bool result = TStdTransaction::Load(AID);
    if (!result)
        return result;
    if (AAcctID != 0) {
        // The viewing account always ends up as CashAcct. Seen from the policy, a premium of 500
        // has AcctNo1 set to 0, Sum2 500 and Sum1 -500, so Amount becomes -500.
        if (AcctNo2 != AAcctID) {
            AcctNo2 = AAcctID;
            if (AcctNo1 == AAcctID)
                AcctNo1 = 0;
        }
        const Currency s = LinesSumOfAcct(Statements, AAcctID);
        Sum2 = s;
        Sum1 = -s;
    }
    FieldsFromHeader();
    return result;
}

TInsureGetFee::TInsureGetFee() : TInsureGetFee(TransTableRecorded) {}

TInsureGetFee::TInsureGetFee(TTransTableKind TableKind) : TInsurePayFee(TableKind) { TInsureGetFee::Clear(); }

void TInsureGetFee::Clear()
{
    TInsurePayFee::Clear();
    Category.TransType = TTT_InsureGetFee;
}

// A benefit of 500 is held as -500, so the inherited Save takes 500 from the policy and adds 500
// to the cash account.
void TInsureGetFee::SetAmount(Currency Value) { Amount = -Value; }

Currency TInsureGetFee::GetAmount() const { return -Amount; }

TInsureOver::TInsureOver() : TInsureOver(TransTableRecorded) {}

TInsureOver::TInsureOver(TTransTableKind TableKind) : TInsureGetFee(TableKind) { TInsureOver::Clear(); }

void TInsureOver::Clear()
{
    TInsureGetFee::Clear();
    Category.TransType = TTT_InsureOver;
}

bool TInsureOver::Save()
{
    // A planned surrender has not happened: the policy stays open.
    if (IsOnPlannedTables())
        return TInsureGetFee::Save();
    if (InsureAcct == 0 && CashAcct == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户信息不足"));
        return false;
    }
    // The inherited Save turns a negative CashAcct into 0; the entered value is put back if the
    // unit fails.
    const int oldCashAcct = CashAcct;
    const bool ok = RunKindUnit(
        *this,
        [this] {
            if (!TInsureGetFee::Save())
                return false;
            // Without a policy account there is nothing to close, and the transaction alone is
            // enough.
            std::unique_ptr<TStdAcct> policy = TStdAcct::CreateByID(InsureAcct);
            return !policy || (policy->SetFinished(true) && policy->Save());
        },
        QStringLiteral("TInsureOver.Save"));
    if (!ok)
        CashAcct = oldCashAcct;
    return ok;
}

bool TInsureOver::Delete()
{
    if (ID == 0)
        return false;
    // The stored policy: an object loaded as the policy account sees it has no InsureAcct.
    if (!Load(ID))
        return false;
    if (IsOnPlannedTables())
        return TStdTransaction::Delete();
    // Reopening the policy and deleting the transaction form one unit, so the policy is not left
    // open with its surrender still recorded.
    return RunKindUnit(
        *this,
        [this] {
            std::unique_ptr<TStdAcct> policy = TStdAcct::CreateByID(InsureAcct);
            if (policy && !(policy->SetFinished(false) && policy->Save()))
                return false;
            return TStdTransaction::Delete();
        },
        QStringLiteral("TInsureOver.Delete"));
}

// ------------------------------------------------------------------------------------------------
// TInsureBalaIn, TInsureBalaOut

TInsureBalaIn::TInsureBalaIn() : TInsureBalaIn(TransTableRecorded) {}

TInsureBalaIn::TInsureBalaIn(TTransTableKind TableKind) : TAcctBalaAdjust(TableKind) { TInsureBalaIn::Clear(); }

void TInsureBalaIn::Clear()
{
    TAcctBalaAdjust::Clear();
    Category.TransType = TTT_InsureBalaIn;
    Sign = 1;
}

void TInsureBalaIn::SetAcct(int AAcctID)
{
    AcctID = AAcctID;
    // When no currency is found, ObjectID keeps its former value although AcctID has already
    // changed.
    if (const int cur = KindAcctCurr(AAcctID))
        ObjectID = cur;
}

TInsureBalaOut::TInsureBalaOut() : TInsureBalaOut(TransTableRecorded) {}

TInsureBalaOut::TInsureBalaOut(TTransTableKind TableKind) : TInsureBalaIn(TableKind) { TInsureBalaOut::Clear(); }

void TInsureBalaOut::Clear()
{
    // The inherited Clear sets the incoming kind and Sign 1, so both are replaced after it.
    TInsureBalaIn::Clear();
    Category.TransType = TTT_InsureBalaOut;
    Sign = -1;
}
