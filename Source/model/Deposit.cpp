#include "Deposit.h"

#include "AcctObjBalance.h"
#include "FinCalc.h"
#include "StdAcct.h"
#include "TransLine.h"
#include "tvUtils.h"

#include <cmath>
#include <functional>

namespace {

bool OnPlannedTables(const TStdTransaction &T) { return TextEquals(T.TransTable, QStringLiteral("TBPlanTransaction")); }

// The terms of a deposit or wealth product as its row in TBDepositAcct keeps them.
struct TDepositTerms
{
    int Kind = 0; // 0 lump sum, 1 monthly in, 2 fixed or demand, 3 interest out, 4 monthly out, 5 education
    int Term = 0; // months
    double InitSum = 0;
    bool TaxDeduct = false;
    double EndAmount = 0;
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    double Yrate = 0; // the annual rate in per cent x 1,000,000
};

// False when the row could not be read; Found tells whether the account has one.
bool ReadDepositTerms(TBaseQuery &Query, int AcctID, TDepositTerms &Terms, bool &Found)
{
    Found = false;
    if (!Query.OpenSQL(SqlFormat("select * from TBDepositAcct where AcctID=%d", AcctID)))
        return false;
    if (!Query.Eof()) {
        Found = true;
        Terms.Kind = Query.FieldByName("type")->AsInteger();
        Terms.Term = Query.FieldByName("term")->AsInteger();
        Terms.InitSum = Query.FieldByName("InitSum")->AsCurrency().toDouble();
        Terms.TaxDeduct = Query.FieldByName("TaxDeduct")->AsBoolean();
        Terms.EndAmount = Query.FieldByName("EndAmount")->AsCurrency().toDouble();
        Terms.BeginDate = Query.FieldByName("BeginDate")->AsDateTime();
        Terms.EndDate = Query.FieldByName("EndDate")->AsDateTime();
        Terms.Yrate = Query.FieldByName("Yrate")->AsFloat();
    }
    Query.Close();
    return true;
}

// Only what a maturity changes: the period, the principal and the maturity amount.
bool WriteDepositTerms(TBaseQuery &Query, int AcctID, const TDepositTerms &Terms)
{
    return Query.ExecSQL(SqlFormat(
        "update TBDepositAcct set BeginDate=#%s#,EndDate=#%s#,InitSum=%s,EndAmount=%s where AcctID=%d",
        qUtf8Printable(jetdate::formatDate(std::trunc(Terms.BeginDate))),
        qUtf8Printable(jetdate::formatDate(std::trunc(Terms.EndDate))),
        qUtf8Printable(Currency::fromDouble(Terms.InitSum).toString(4)),
        qUtf8Printable(Currency::fromDouble(Terms.EndAmount).toString(4)), AcctID));
}

TDateTime AddMonths(TDateTime Date, int Months)
{
    return jetdate::fromDate(jetdate::toDate(Date).addMonths(Months));
}

// The amount at maturity of a deposit of Kind (Rate in per cent).
double DepositEndAmount(int Kind, bool TaxDeduct, double Rate, int TermMonths, double Principal, TDateTime BeginDate)
{
    switch (Kind) {
    case 0:
    case 3:
        return TSavingCalc::CalcLumpSumEndAmount(TaxDeduct, Rate, TermMonths, Principal, BeginDate);
    case 1:
    case 5:
        return TSavingCalc::CalcMonthlyEndAmount(TaxDeduct, Rate, TermMonths, Principal, BeginDate);
    case 2: // 60 % of the lump-sum interest for the same term
        return Principal +
               (TSavingCalc::CalcLumpSumEndAmount(TaxDeduct, Rate, TermMonths, Principal, BeginDate) - Principal) *
                   0.6;
    case 4:
        return TSavingCalc::CalcWithdrawalEndAmount(TaxDeduct, Rate, TermMonths, Principal, BeginDate);
    default:
        return Principal;
    }
}

// The renewal's new principal and maturity amount: a lump sum is renewed with its interest; the
// maturity amount follows the principal (a monthly withdrawal keeps its own).
void RenewAmounts(TDepositTerms &Terms, double LumpSumPrincipal)
{
    if (Terms.Kind == 0)
        Terms.InitSum = LumpSumPrincipal;
    if (Terms.Kind != 4)
        Terms.EndAmount = DepositEndAmount(Terms.Kind, Terms.TaxDeduct, Terms.Yrate / 1000000.0, Terms.Term,
                                           Terms.InitSum, Terms.BeginDate);
}

// After a unit was undone whose transaction part had already moved the balance cache.
void ReloadBalanceCache()
{
    if (!AcctObjBalance)
        return;
    AcctObjBalance->SQLText = AcctObjBalanceLoadSQL(jetdate::today());
    AcctObjBalance->Refresh(nullptr);
}

// The delete of a maturity on the recorded or settled tables, as one unit: the account's step
// (when the account exists), the accounts of the transaction's lines open again, then the
// transaction itself.
bool DeleteMaturity(TCashwithdraw &T, const std::function<bool(TStdAcct &)> &AccountStep, const QString &Where)
{
    if (T.ID == 0)
        return false;
    bool deleted = false;
    bool ok = false;
    try {
        TSaveUnit unit(T.Query);
        if (unit.Started()) {
            ok = true;
            if (std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(T.FromAcct))
                ok = AccountStep(*acct);
            // The transaction's own lines, of the table kind it is stored in.
            ok = ok && T.Query->ExecSQL(SqlFormat("update TBStdAcct Set Finished=false where ID in (select acctID "
                                                  "from %s where TransID=%d)",
                                                  qUtf8Printable(T.StatementTable), T.ID));
            ok = ok && (deleted = T.TStdTransaction::Delete());
            ok = ok && unit.Commit();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, Where);
        ok = false;
    }
    if (!ok && deleted)
        ReloadBalanceCache();
    return ok;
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
    const int oldID = T.ID;
    const bool oldLoaded = T.Loaded;
    const int oldToAcct = T.ToAcct;
    bool saved = false;
    bool ok = false;
    try {
        TSaveUnit unit(T.Query);
        if (unit.Started()) {
            ok = BeforeSave(*acct);
            ok = ok && (saved = T.TCashwithdraw::Save());
            ok = ok && acct->Save();
            ok = ok && AfterSave(*acct);
            ok = ok && unit.Commit();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, Where);
        ok = false;
    }
    if (!ok) {
        T.ID = oldID;
        T.Loaded = oldLoaded;
        T.ToAcct = oldToAcct;
        if (saved)
            ReloadBalanceCache();
    }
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
    if (OnPlannedTables(*this))
        return TCashwithdraw::Save();
    const bool isNew = ID == 0;
    TDepositTerms terms;
    bool hasTerms = false;
    auto before = [&](TStdAcct &Acct) {
        if (RollOver) {
            ToAcct = Acct.ID;
            if (!ReadDepositTerms(*Query, Acct.ID, terms, hasTerms))
                return false;
            if (hasTerms) {
                if (isNew) {
                    terms.BeginDate = terms.EndDate;
                    terms.EndDate = AddMonths(terms.BeginDate, terms.Term);
                }
                RenewAmounts(terms, (Principal + Interest).toDouble());
            }
        } else if (ToAcct == Acct.ID) {
            ToAcct = 0;
        }
        return Acct.SetFinished(!RollOver);
    };
    // The terms are written after the account's own save, which must not write its older ones back.
    auto after = [&](TStdAcct &Acct) { return !hasTerms || WriteDepositTerms(*Query, Acct.ID, terms); };
    return SaveMaturity(*this, before, after, QStringLiteral("TFixedDepositMature.Save"));
}

bool TFixedDepositMature::Delete()
{
    if (!Loaded)
        Load(ID);
    if (OnPlannedTables(*this))
        return TStdTransaction::Delete();
    auto step = [this](TStdAcct &Acct) {
        if (!Acct.SetFinished(false))
            return false;
        TDepositTerms terms;
        bool hasTerms = false;
        if (RollOver) {
            if (!ReadDepositTerms(*Query, Acct.ID, terms, hasTerms))
                return false;
            if (hasTerms) {
                terms.EndDate = terms.BeginDate;
                terms.BeginDate = AddMonths(terms.BeginDate, -terms.Term);
                // Only a lump sum was renewed with its interest; the other kinds keep their amount.
                RenewAmounts(terms, Principal.toDouble());
            }
        }
        return Acct.Save() && (!hasTerms || WriteDepositTerms(*Query, Acct.ID, terms));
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
    if (OnPlannedTables(*this))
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
    if (!Loaded)
        Load(ID);
    if (OnPlannedTables(*this))
        return TStdTransaction::Delete();
    auto step = [](TStdAcct &Acct) { return Acct.SetFinished(false) && Acct.Save(); };
    return DeleteMaturity(*this, step, QStringLiteral("TMoneyMature.Delete"));
}
