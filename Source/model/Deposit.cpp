#include "Deposit.h"

#include "DepositAcct.h"
#include "KindUnit.h"
#include "StdAcct.h"
#include "TransLine.h"
#include "tvUtils.h"

#include <functional>

namespace {

TDateTime AddMonths(TDateTime Date, int Months)
{
    return jetdate::fromDate(jetdate::toDate(Date).addMonths(Months));
}

// The renewal's new principal and maturity amount: a lump sum is renewed with its interest; the
// maturity amount follows the principal (a monthly withdrawal keeps its own).
void RenewAmounts(TFixedDepositAcct &Deposit, double LumpSumPrincipal)
{
    if (Deposit.type == 0)
        Deposit.InitSum = LumpSumPrincipal;
    if (Deposit.type != 4)
        Deposit.EndAmount = TFixedDepositAcct::CalcEndAmount(Deposit.type, Deposit.TaxDeduct, Deposit.GetRate(),
                                                             Deposit.Term, Deposit.InitSum, Deposit.BeginDate);
}

// The delete of a maturity on the recorded or settled tables, as one unit: the account's step
// (when the account exists), the accounts of the transaction's lines open again, then the
// transaction itself.
bool DeleteMaturity(TCashwithdraw &T, const std::function<bool(TStdAcct &)> &AccountStep, const QString &Where)
{
    if (T.ID == 0)
        return false;
    return RunKindUnit(
        T,
        [&] {
            bool ok = true;
            if (std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(T.FromAcct))
                ok = AccountStep(*acct);
            // The transaction's own lines, of the table kind it is stored in.
            return ok
                   && T.Query->ExecSQL(SqlFormat("update TBStdAcct Set Finished=false where ID in (select acctID "
                                                 "from %s where TransID=%d)",
                                                 qUtf8Printable(T.StatementTable), T.ID))
                   && T.TStdTransaction::Delete();
        },
        Where);
}

// The save of a maturity on the recorded or settled tables, as one unit: the account's step, the
// transaction, the account's save and the step after it. On failure the book, the cache and the
// object's ID and receiving account stay as they were.
bool SaveMaturity(TCashwithdraw &T, const std::function<bool(TStdAcct &)> &BeforeSave,
                  const std::function<bool(TStdAcct &)> &AfterSave, const QString &Where)
{
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(T.FromAcct);
    if (!acct) {
        TErrProcess::WriteLog(Where + QStringLiteral(": 账户不存在"));
        return false;
    }
    const int oldToAcct = T.ToAcct;
    const bool ok = RunKindUnit(
        T, [&] { return BeforeSave(*acct) && T.TCashwithdraw::Save() && acct->Save() && AfterSave(*acct); }, Where);
    if (!ok)
        T.ToAcct = oldToAcct;
    return ok;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TCashwithdraw

TCashwithdraw::TCashwithdraw() : TCashwithdraw(TransTableRecorded) {}

TCashwithdraw::TCashwithdraw(TTransTableKind TableKind) : TStdTransaction(TableKind) { TCashwithdraw::Clear(); }

void TCashwithdraw::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = TTT_Cashwithdraw;
    FromAcct = ToAcct = 0;
    Principal = Interest = Currency();
    CurrType = 0;
}

bool TCashwithdraw::Save()
{
    if ((FromAcct == 0 && ToAcct == 0) || CurrType == 0) {
        TErrProcess::WriteLog(QStringLiteral("账户、币种信息不足"));
        return false;
    }
    try {
        Statements.Clear();
        Statements.Add(StatementLine(FromAcct, 0, CurrType, -Principal));
        Statements.Add(StatementLine(ToAcct, 0, CurrType, Principal));
        Statements.Add(StatementLine(ToAcct, 3, CurrType, Interest));
        Statements.Add(StatementLine(-1, 3, CurrType, -Interest));
        AcctNo1 = FromAcct;
        AcctNo2 = ToAcct;
        AssetID1 = AssetID2 = CurrType;
        Sum1 = -Principal;
        Sum2 = Principal + Interest;
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCashwithdraw.Save"));
        return false;
    }
}

bool TCashwithdraw::Load(int AID)
{
    const bool result = TStdTransaction::Load(AID);
    if (!result)
        return result;
    FromAcct = AcctNo1;
    Principal = -Sum1;
    Interest = Sum2 + Sum1;
    ToAcct = AcctNo2;
    CurrType = AssetID1;
    Loaded = true;
    return result;
}

bool TCashwithdraw::LoadForAcct(int AID, int AAcctID)
{
    if (AAcctID == 0)
        return Load(AID);
    const bool result = TStdTransaction::Load(AID);
    if (!result)
        return result;
    const Currency s = LinesSumOfAcct(Statements, AAcctID);
    if (s < Currency()) {
        FromAcct = AAcctID;
        Principal = -s;
    } else if (s > Currency()) {
        ToAcct = AAcctID;
        Principal = s;
    }
    CurrType = AAcctID == AcctNo1 ? AssetID1 : AssetID2;
    Loaded = true;
    return result;
}

// ------------------------------------------------------------------------------------------------
// TFixedDepositMature

TFixedDepositMature::TFixedDepositMature() : TFixedDepositMature(TransTableRecorded) {}

TFixedDepositMature::TFixedDepositMature(TTransTableKind TableKind) : TCashwithdraw(TableKind)
{
    TFixedDepositMature::Clear();
}

void TFixedDepositMature::Clear()
{
    TCashwithdraw::Clear();
    Category.TransType = TTT_FixedDepositMature;
    RollOver = false;
}

bool TFixedDepositMature::Load(int AID)
{
    const bool result = TCashwithdraw::Load(AID);
    RollOver = FromAcct == ToAcct;
    return result;
}

bool TFixedDepositMature::LoadForAcct(int AID, int AAcctID)
{
    const bool result = TCashwithdraw::LoadForAcct(AID, AAcctID);
    RollOver = FromAcct == ToAcct;
    return result;
}

bool TFixedDepositMature::Save()
{
    if (IsOnPlannedTables())
        return TCashwithdraw::Save();
    const bool isNew = ID == 0;
    // The deposit's terms move on in the account object; its own save (in the same unit) stores them.
    auto before = [&](TStdAcct &Acct) {
        if (RollOver) {
            ToAcct = Acct.ID;
            if (auto *deposit = dynamic_cast<TFixedDepositAcct *>(&Acct)) {
                if (isNew)
                    deposit->BeginDate = deposit->EndDate;
                deposit->EndDate = AddMonths(deposit->BeginDate, deposit->Term);
                RenewAmounts(*deposit, (Principal + Interest).toDouble());
            }
        } else if (ToAcct == Acct.ID) {
            ToAcct = 0;
        }
        return Acct.SetFinished(!RollOver);
    };
    auto after = [](TStdAcct &) { return true; };
    return SaveMaturity(*this, before, after, QStringLiteral("TFixedDepositMature.Save"));
}

bool TFixedDepositMature::Delete()
{
    // The undo follows the stored maturity: one loaded from an account's side (a register) lacks
    // the deposit side and the renewal.
    if (ID != 0)
        Load(ID);
    if (IsOnPlannedTables())
        return TStdTransaction::Delete();
    auto step = [this](TStdAcct &Acct) {
        if (!Acct.SetFinished(false))
            return false;
        if (auto *deposit = dynamic_cast<TFixedDepositAcct *>(&Acct); deposit && RollOver) {
            deposit->EndDate = deposit->BeginDate;
            deposit->BeginDate = AddMonths(deposit->BeginDate, -deposit->Term);
            // Only a lump sum was renewed with its interest; the other kinds keep their amount.
            RenewAmounts(*deposit, Principal.toDouble());
        }
        return Acct.Save();
    };
    return DeleteMaturity(*this, step, QStringLiteral("TFixedDepositMature.Delete"));
}

// ------------------------------------------------------------------------------------------------
// TMoneywithdraw, TMoneyMature

TMoneywithdraw::TMoneywithdraw() : TMoneywithdraw(TransTableRecorded) {}

TMoneywithdraw::TMoneywithdraw(TTransTableKind TableKind) : TCashwithdraw(TableKind) { TMoneywithdraw::Clear(); }

void TMoneywithdraw::Clear()
{
    TCashwithdraw::Clear();
    Category.TransType = TTT_Moneywithdraw;
}

TMoneyMature::TMoneyMature() : TMoneyMature(TransTableRecorded) {}

TMoneyMature::TMoneyMature(TTransTableKind TableKind) : TCashwithdraw(TableKind) { TMoneyMature::Clear(); }

void TMoneyMature::Clear()
{
    TCashwithdraw::Clear();
    Category.TransType = TTT_MoneyMature;
}

bool TMoneyMature::Save()
{
    if (IsOnPlannedTables())
        return TCashwithdraw::Save();
    auto before = [this](TStdAcct &Acct) {
        if (ToAcct == Acct.ID)
            ToAcct = 0;
        return Acct.SetFinished(true);
    };
    auto after = [](TStdAcct &) { return true; };
    return SaveMaturity(*this, before, after, QStringLiteral("TMoneyMature.Save"));
}

bool TMoneyMature::Delete()
{
    // As for a deposit's maturity: the product account is the stored one, whichever side was loaded.
    if (ID != 0)
        Load(ID);
    if (IsOnPlannedTables())
        return TStdTransaction::Delete();
    auto step = [](TStdAcct &Acct) { return Acct.SetFinished(false) && Acct.Save(); };
    return DeleteMaturity(*this, step, QStringLiteral("TMoneyMature.Delete"));
}
