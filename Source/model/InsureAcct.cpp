/*
 * Reads, writes and deletes the rows particular to an insurance account and keeps its premium
 * plan. LoadKindRow and SaveKindRow handle TBInsure first and go on to TBInsureAcctInfo only when
 * InsureType marks social insurance. The plan is a TBSchedule row that may point to a planned
 * TInsurePayFee; GetPremiumPlan turns the pair into kind and period codes, and SavePremiumPlan
 * changes both inside one save unit, leaving the making and changing to WritePremiumPlan. The
 * methods share the account's Query, so a result is closed before the next statement, and their
 * statements find rows by the account's ID.
 */
#include "InsureAcct.h"

#include "AcctObjBalance.h"
#include "DicTable.h"
#include "InsureTrans.h"
#include "tvUtils.h"

#include <cmath>

namespace {

// The time of day is dropped, so 45000.75 is written as day 45000. Callers put the # marks around
// the text themselves.
QByteArray insureAcctDateSql(TDateTime Date) { return jetdate::formatDate(std::trunc(Date)).toUtf8(); }

const char *insureAcctBoolText(bool Value) { return Value ? "True" : "False"; }

// Social-insurance money goes into SQL with two decimals.
QByteArray money2(Currency Value) { return QByteArray::number(Value.toDouble(), 'f', 2); }

// A social-insurance text as SQL: cut to its column and its double quotes doubled, so that no text
// the user types can end the literal.
QByteArray textSql(const QString &Text) { return EscapeQuotes(SafeCopy(Text, 1, 255)).toUtf8(); }

// The premium plan's row: the account's first schedule. ID -1 when there is none.
struct PlanRow
{
    // Stays -1 when the account has no schedule; callers test ID < 0 for that.
    int ID = -1;
    // 3 is a plan with a planned payment and 2 a reminder, as WritePremiumPlan stores them.
    int Type = -1;
    // 0 for a single payment, 1 for a repeating one.
    int Cyc = 0;
    // Months between two payments; 0 in a one-time plan.
    int Frequency = 0;
    // ID of the planned premium payment; 0 for a reminder.
    int PlanTransId = 0;
};

bool readPlanRow(TBaseQuery *Query, int AcctID, PlanRow &Row)
{
    // Reset first, so a reused Row cannot keep an earlier plan. True with ID -1 means no plan,
    // while false means the query was refused; callers must tell the two apart.
    Row = PlanRow();
    if (!Query->OpenSQL(SqlFormat("select * from TBSchedule where AcctID=%d order by ID", AcctID)))
        return false;
    if (!Query->Eof()) {
        Row.ID = Query->FieldByName("id")->AsInteger();
        Row.Type = Query->FieldByName("type")->AsInteger();
        Row.Cyc = Query->FieldByName("cyc")->AsInteger();
        Row.Frequency = Query->FieldByName("Frequency")->AsInteger();
        Row.PlanTransId = Query->FieldByName("PlanTransId")->AsInteger();
    }
    Query->Close();
    return true;
}

// Removes a plan's planned transaction with its lines; a row already gone is no failure.
bool deletePlannedTrans(int TransID)
{
    // Reminders store 0 here, so having no payment to remove counts as success.
    if (TransID <= 0)
        return true;
    TInsurePayFee planned(TransTablePlanned);
    if (!planned.Load(TransID))
        return false;
    // Load can succeed without finding the transaction, which shows as an ID that is not positive;
    // Delete is then skipped.
    return planned.ID <= 0 || planned.Delete();
}

// Months between two payments of a period code: 1 monthly, 3 quarterly, 12 yearly (any other).
int periodFrequency(int Period) { return Period == 1 ? 1 : Period == 2 ? 3 : 12; }

} // namespace

TInsureAcct::TInsureAcct() { TInsureAcct::Clear(); }

void TInsureAcct::Clear()
{
    // The base reset comes first, so the policy's own name and account type set below are the ones
    // that stand.
    TStdAcct::Clear();
    Name = QStringLiteral("我的保险");
    Amount = 0;
    Years = 0;
    AcctType = atInsure;
    IsForLife = false;
    BeginDate = jetdate::today();
    EndDate = jetdate::today();
    Owner = 0;
    Beneficiary = 0;
    Insurer = 0;
    Institution = 0;
    InsureType = 0;
    AsSave = false;
    ClearSocialInfo();
}

void TInsureAcct::ClearSocialInfo()
{
    City.clear();
    NetFlag = 0;
    InsuranceCardNo.clear();
    Balance = Currency();
    PersonID.clear();
    IdentityCardNo.clear();
    JobDate = 0;
    Employment.clear();
    FirstInsuranceDate = 0;
    DeclareSalary = Currency();
    PaySalary = Currency();
    OverDate = 0;
    OverCausation.clear();
    LocateFlag = 0;
    Accrual = Currency();
}

// InsureType has to be read from TBInsure before IsSocialInsure can decide whether the second
// table is needed. The first result is closed by then, because the same Query object is opened
// again.
bool TInsureAcct::LoadKindRow()
{
    if (!Query->OpenSQL(SqlFormat("select * from TBInsure where AcctID=%d", ID)))
        return false;
    Owner = Query->FieldByName("Owner")->AsInteger();
    Beneficiary = Query->FieldByName("Beneficiary")->AsInteger();
    Insurer = Query->FieldByName("Insurer")->AsInteger();
    BeginDate = Query->FieldByName("BeginDate")->AsDateTime();
    EndDate = Query->FieldByName("EndDate")->AsDateTime();
    Years = Query->FieldByName("Years")->AsInteger();
    Amount = Query->FieldByName("Amount")->AsCurrency().toDouble();
    Institution = Query->FieldByName("Institution")->AsInteger();
    IsForLife = Query->FieldByName("IsForLife")->AsBoolean();
    InsureType = Query->FieldByName("InsureType")->AsInteger();
    AsSave = Query->FieldByName("AsSave")->AsBoolean();
    Query->Close();
    // Other policies finish here, and their social-insurance fields keep whatever they held before
    // the call.
    if (!IsSocialInsure())
        return true;

    if (!Query->OpenSQL(SqlFormat("select * from TBInsureAcctInfo where AcctID=%d", ID)))
        return false;
    City = Query->FieldByName("City")->AsString();
    NetFlag = Query->FieldByName("NetFlag")->AsInteger();
    InsuranceCardNo = Query->FieldByName("InsuranceCardNo")->AsString();
    Balance = Query->FieldByName("Balance")->AsCurrency();
    PersonID = Query->FieldByName("PersonID")->AsString();
    IdentityCardNo = Query->FieldByName("IdentityCardNo")->AsString();
    JobDate = Query->FieldByName("JobDate")->AsDateTime();
    Employment = Query->FieldByName("Employment")->AsString();
    FirstInsuranceDate = Query->FieldByName("FirstInsuranceDate")->AsDateTime();
    DeclareSalary = Query->FieldByName("DeclareSalary")->AsCurrency();
    PaySalary = Query->FieldByName("PaySalary")->AsCurrency();
    OverDate = Query->FieldByName("OverDate")->AsDateTime();
    OverCausation = Query->FieldByName("OverCausation")->AsString();
    LocateFlag = Query->FieldByName("LocateFlag")->AsInteger();
    Accrual = Query->FieldByName("Accrual")->AsCurrency();
    Query->Close();
    return true;
}

// Updates the row when it is there and inserts it otherwise, first for TBInsure and then, for
// social insurance, for TBInsureAcctInfo. A refused statement stops the sequence with false. In
// both tables the update takes ID as its last argument and the insert as its first, so a new
// column must be added to each format and each argument list at the matching place.
bool TInsureAcct::SaveKindRow()
{
    bool exists = false;
    if (!KindRowExists("TBInsure", exists))
        return false;
    const QByteArray amount = MoneySql(Amount).toUtf8();
    const bool ok = Query->ExecSQL(
        exists ? SqlFormat("update TBInsure set Owner=%d,Beneficiary=%d,Insurer=%d,Amount=%s,BeginDate=#%s#,"
                           "EndDate=#%s#,Years=%d,Institution=%d,IsForLife=%s,InsureType=%d,AsSave=%s  where AcctID=%d",
                           Owner, Beneficiary, Insurer, amount.constData(), insureAcctDateSql(BeginDate).constData(),
                           insureAcctDateSql(EndDate).constData(), Years, Institution, insureAcctBoolText(IsForLife), InsureType,
                           insureAcctBoolText(AsSave), ID)
               : SqlFormat("insert into TBInsure (AcctID,Owner,Beneficiary,Insurer,Amount,BeginDate,EndDate,Years,"
                           "Institution,IsForLife,InsureType,AsSave) values(%d,%d,%d,%d,%s,#%s#,#%s#,%d,%d,%s,%d,%s)",
                           ID, Owner, Beneficiary, Insurer, amount.constData(), insureAcctDateSql(BeginDate).constData(),
                           insureAcctDateSql(EndDate).constData(), Years, Institution, insureAcctBoolText(IsForLife), InsureType,
                           insureAcctBoolText(AsSave)));
    if (!ok)
        return false;
    // The account's plans end exactly when the policy is finished.
    if (!Query->ExecSQL(SqlFormat("update TBSchedule a, TBStdAcct b  set a.EndFlag=b.Finished where a.AcctID=b.ID "
                                  "and b.ID=%d",
                                  ID)))
        return false;
    // A policy moved out of types 10 to 14 keeps its old TBInsureAcctInfo row; LoadKindRow no
    // longer reads it and DeleteKindRows still removes it.
    if (!IsSocialInsure())
        return true;

    // exists is filled anew, since a policy that has just become social insurance has a TBInsure
    // row but no details row yet.
    if (!KindRowExists("TBInsureAcctInfo", exists))
        return false;
    // The byte arrays are kept in named variables because the format receives bare pointers into
    // them, which must stay valid until the statement text is built.
    const QByteArray city = textSql(City), card = textSql(InsuranceCardNo), person = textSql(PersonID),
                     identity = textSql(IdentityCardNo), employment = textSql(Employment),
                     cause = textSql(OverCausation);
    const QByteArray balance = money2(Balance), declare = money2(DeclareSalary), pay = money2(PaySalary),
                     accrual = money2(Accrual);
    return Query->ExecSQL(
        exists ? SqlFormat("update TBInsureAcctInfo set City=\"%s\", NetFlag=%d, InsuranceCardNo=\"%s\", Balance=%s ,"
                           "PersonID=\"%s\", IdentityCardNo=\"%s\", JobDate=#%s#, Employment=\"%s\", "
                           "FirstInsuranceDate=#%s#,DeclareSalary=%s, PaySalary=%s, OverDate=#%s#, "
                           "OverCausation=\"%s\", LocateFlag=%d, Accrual=%s  where AcctID=%d",
                           city.constData(), NetFlag, card.constData(), balance.constData(), person.constData(),
                           identity.constData(), insureAcctDateSql(JobDate).constData(), employment.constData(),
                           insureAcctDateSql(FirstInsuranceDate).constData(), declare.constData(), pay.constData(),
                           insureAcctDateSql(OverDate).constData(), cause.constData(), LocateFlag, accrual.constData(), ID)
               : SqlFormat("insert into TBInsureAcctInfo (AcctID,City,NetFlag,InsuranceCardNo,Balance,PersonID,"
                           "IdentityCardNo,JobDate,Employment,FirstInsuranceDate,DeclareSalary,PaySalary,OverDate,"
                           "OverCausation,LocateFlag,Accrual) values(%d, \"%s\", %d, \"%s\", %s, \"%s\", \"%s\", "
                           "#%s#, \"%s\", #%s#, %s, %s, #%s#, \"%s\",%d,%s)",
                           ID, city.constData(), NetFlag, card.constData(), balance.constData(), person.constData(),
                           identity.constData(), insureAcctDateSql(JobDate).constData(), employment.constData(),
                           insureAcctDateSql(FirstInsuranceDate).constData(), declare.constData(), pay.constData(),
                           insureAcctDateSql(OverDate).constData(), cause.constData(), LocateFlag, accrual.constData()));
}

// Both tables are cleared whatever InsureType says now, so details left from an earlier type go
// too. The policy row is deleted only if the first statement succeeded.
bool TInsureAcct::DeleteKindRows()
{
    return Query->ExecSQL(SqlFormat("delete from TBInsureAcctInfo where AcctID=%d", ID))
           && Query->ExecSQL(SqlFormat("delete from TBInsure where AcctID=%d", ID));
}

void TInsureAcct::UpdateBalanceCache()
{
    if (!AcctObjBalance)
        return;
    // A change of 0 moves no money; the call is made for the cache item it returns.
    TAcctObjBalanceItem *item = AcctObjBalance->ChangeBalance(ID, CurrType, jetdate::now(), 0);
    if (!item)
        return;
    item->AcctID = ID;
    item->Name = Name;
    item->CurrType = CurrType;
    if (DicTables)
        if (TTransObjectDicTable *objects = DicTables->GetTransObjectTable(); objects && objects->Currencies)
            item->CurrName = objects->Currencies->GetItemName(CurrType);
    item->SetObjName(item->CurrName);
    item->Counts = AsSave;
    // A policy that is not a saving one keeps its line but shows 0, and the statement table is not
    // queried.
    if (!AsSave) {
        item->LastSum = 0;
        return;
    }
    // Every line of the account, any object, any date.
    item->LastSum = 0;
    // LastSum is already 0 at this point, so a refused query leaves 0 and not the previous
    // balance.
    if (Query->OpenSQL(SqlFormat("select Sum(Amount) as ASUM from TBstatement where AcctID=%d ", ID))) {
        if (!Query->Eof())
            item->LastSum = Query->FieldByName("ASUM")->AsCurrency().toDouble();
        Query->Close();
    }
}

// A refused query gives 0 as well, so the caller cannot tell it from a balance of 0.
Currency TInsureAcct::GetOnlineBalance()
{
    if (ID == 0)
        return Currency();
    if (!Query->OpenSQL(SqlFormat("select * from TbAcctState where AcctID=%d", ID)))
        return Currency();
    const Currency balance = Query->Eof() ? Currency() : Query->FieldByName("OnlineBalance")->AsCurrency();
    Query->Close();
    return balance;
}

// ------------------------------------------------------------------------------------------------
// Premium plan

bool TInsureAcct::GetPremiumPlan(int &PlanKind, int &Period, double &Premium, int &PayAcctID)
{
    // The outputs start as "no plan", which is what the caller gets when no schedule exists. When
    // the planned payment cannot be loaded, false comes back with kind and period already filled
    // in, so the result must be checked before the outputs are used.
    PlanKind = 2;
    Period = 0;
    Premium = 0;
    PayAcctID = 0;
    try {
        PlanRow plan;
        if (!readPlanRow(Query, ID, plan))
            return false;
        if (plan.ID < 0)
            return true;
        // The reverse of what WritePremiumPlan stores: Cyc 0 gives 3 (once), Frequency 1 gives 1
        // (monthly), 3 gives 2 (quarterly), and any other, such as 12, gives 0 (yearly). Cyc is
        // tested first because a one-time plan has Frequency 0, which would otherwise read as
        // yearly.
        Period = plan.Cyc == 0 ? 3 : plan.Frequency == 1 ? 1 : plan.Frequency == 3 ? 2 : 0;
        if (plan.Type == 2) {
            PlanKind = 1;
            return true;
        }
        PlanKind = 0;
        // A plan whose payment is absent is still reported as kind 0, with premium and paying
        // account left at 0.
        if (plan.PlanTransId > 0) {
            TInsurePayFee planned(TransTablePlanned);
            if (!planned.Load(plan.PlanTransId))
                return false;
            if (planned.ID > 0) {
                Premium = planned.GetAmount().toDouble();
                PayAcctID = planned.CashAcct;
            }
        }
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TInsureAcct.GetPremiumPlan"));
        return false;
    }
}

bool TInsureAcct::SavePremiumPlan(int PlanKind, int Period, bool UpdateOnly, double Premium, int PayAcctID)
{
    if (ID == 0)
        return false;
    // PlanKind is checked only when it is used; with UpdateOnly it may hold anything.
    if (!UpdateOnly && (PlanKind < 0 || PlanKind > 2))
        return false;
    try {
        // The payment and the schedule must change together. Each return before Commit leaves the
        // unit uncommitted, so a half-written plan is not kept.
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        PlanRow plan;
        if (!readPlanRow(Query, ID, plan))
            return false;
        bool ok = false;
        if (UpdateOnly) {
            // Only the start and the count follow the policy. A one-time plan stays one payment.
            if (plan.ID < 0)
                return false;
            // A quarterly plan (Frequency 3) over 5 years gives 12 / 3 * 5 = 20 payments. The test
            // for Frequency <= 0 also keeps the division from meeting a zero.
            const int repeat = plan.Cyc == 0 || plan.Frequency <= 0 ? 1 : (12 / plan.Frequency) * Years;
            ok = Query->ExecSQL(SqlFormat("update TBSchedule set Begindate=#%s#,RepeatTimes=%d where ID=%d",
                                          insureAcctDateSql(BeginDate).constData(), repeat, plan.ID));
        } else if (PlanKind == 2) {
            if (plan.ID < 0)
                return false;
            // The planned payment goes with its plan, whatever the plan's type says.
            ok = deletePlannedTrans(plan.PlanTransId)
                 && Query->ExecSQL(SqlFormat("delete from TBSchedule where ID=%d", plan.ID));
        } else {
            // A plan.ID of -1 makes a new schedule; an existing ID is changed in place.
            ok = WritePremiumPlan(plan.ID, plan.PlanTransId, PlanKind, Period, Premium, PayAcctID);
        }
        // The plan ends exactly when the policy is finished.
        ok = ok
             && Query->ExecSQL(SqlFormat("update TBSchedule a, TBStdAcct b  set a.EndFlag=b.Finished where "
                                         "a.AcctID=b.ID and b.ID=%d",
                                         ID))
             && unit.Commit();
        // Only after the commit, so a failed save does not mark the book as changed.
        if (ok)
            MarkBookChanged();
        return ok;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TInsureAcct.SavePremiumPlan"));
        return false;
    }
}

// The plan row of kind 0 (with its planned premium payment) or 1 (a reminder), made or changed in
// place so that its count of payments already made stays.
bool TInsureAcct::WritePremiumPlan(int PlanID, int PlanTransID, int PlanKind, int Period, double Premium,
                                   int PayAcctID)
{
    // The stored type differs from PlanKind: 0 becomes 3 and 1 becomes 2.
    const int type = PlanKind == 0 ? 3 : 2;
    const bool once = Period == 3;
    // The one-time period is caught here because periodFrequency would turn 3 into 12, a yearly
    // plan.
    const int frequency = once ? 0 : periodFrequency(Period);
    // Monthly over 10 years gives 12 / 1 * 10 = 120 payments. A one-time plan takes 1 without
    // dividing, as its frequency is 0.
    const int repeat = once ? 1 : (12 / frequency) * Years;

    // The payment is saved before the schedule, because the schedule row stores the payment's ID,
    // which a new payment has only after Save.
    if (PlanKind == 0) {
        TInsurePayFee fee(TransTablePlanned);
        // Loading the existing payment keeps its ID, so the Save below changes that transaction
        // and does not add a second one.
        if (PlanTransID > 0 && !fee.Load(PlanTransID))
            return false;
        if (fee.ID > 0 && fee.Category.TransType != TTT_InsurePayFee) {
            // Not a premium payment: replaced by one.
            if (!fee.Delete())
                return false;
            fee.Clear();
        }
        // Reached with no stored payment, with one that is gone, or after the replacement above;
        // Clear gives a fresh premium payment to fill in.
        if (fee.ID <= 0)
            fee.Clear();
        fee.InsureAcct = ID;
        fee.CashAcct = PayAcctID;
        fee.SetAmount(Currency::fromDouble(RoundCurrency(Premium)));
        fee.SetTransDate(BeginDate);
        if (!fee.Save())
            return false;
        PlanTransID = fee.ID;
    } else {
        // A reminder carries no payment.
        if (!deletePlannedTrans(PlanTransID))
            return false;
        // Clears the link in the schedule row too, which would otherwise name a deleted
        // transaction.
        PlanTransID = 0;
    }

    // ExcutedTimes, AheadDays, AutoExecute and the description are not in this update, so they
    // keep their values; a renamed account keeps the plan text it was given at the insert.
    if (PlanID >= 1)
        return Query->ExecSQL(SqlFormat("update TBSchedule set AcctID=%d,Begindate=#%s#,Cyc=%d,Frequency=%d,Type=%d,"
                                        "RepeatTimes=%d,PlanTransId=%d where ID=%d",
                                        ID, insureAcctDateSql(BeginDate).constData(), once ? 0 : 1, frequency, type, repeat,
                                        PlanTransID, PlanID));
    // The account name is the user's text and goes between double quotes, so its own quotes are
    // doubled.
    const QByteArray describe =
        EscapeQuotes(QStringLiteral("保险账户[") + Name + QStringLiteral("]缴费计划")).toUtf8();
    // Endflag starts at 0; SavePremiumPlan then sets it from the account's Finished flag in the
    // same unit.
    return Query->ExecSQL(SqlFormat("insert into TBSchedule (AcctID,[Describe],Begindate,Cyc,Frequency,Type,"
                                    "RepeatTimes,AheadDays,PlanTransId,AutoExecute,ExcutedTimes,Endflag) values "
                                    "(%d,\"%s\",#%s#,%d,%d,%d,%d,0,%d,0,0,0)",
                                    ID, describe.constData(), insureAcctDateSql(BeginDate).constData(), once ? 0 : 1, frequency,
                                    type, repeat, PlanTransID));
}
