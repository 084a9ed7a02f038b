/*
 * Stores, loads and computes the terms of fixed deposits and wealth products. Saving derives the
 * maturity date first; SaveKindRow then writes the terms row, the monthly plan and the maturity
 * reminder in that order and reports false at the first step that fails. Loading runs the other
 * way: the row first, then the schedules, which carry the plan date and the renewal flag. The
 * instance methods share the inherited Query, so a result must be closed before a helper that
 * opens another one is called. The amounts at maturity come from TSavingCalc.
 */
#include "DepositAcct.h"

#include "Deposit.h"
#include "FinCalc.h"

#include <cmath>

namespace {

// Adds calendar months, not days. A day the target month lacks becomes its last day, so 31 January
// plus 1 month is 28 or 29 February. The time of day is dropped.
TDateTime depositAcctIncMonth(TDateTime Date, int Months) { return jetdate::fromDate(jetdate::toDate(Date).addMonths(Months)); }

// Returns the bytes by value: the temporary lives until the end of the full expression, so
// constData() stays valid for the SqlFormat call it is passed to.
QByteArray depositAcctDateSql(TDateTime Date) { return jetdate::formatDate(std::trunc(Date)).toUtf8(); }

const char *boolText(bool Value) { return Value ? "True" : "False"; }

// The kinds that own a monthly schedule. SaveMonthlyPlan deletes the schedule once a deposit's
// kind leaves this set, for example when 1 is changed to 0.
bool monthlyKind(int Kind) { return Kind == 1 || Kind == 4 || Kind == 5; }

} // namespace

// ------------------------------------------------------------------------------------------------
// Defaults and rates

TFixedDepositAcct::TFixedDepositAcct() { TFixedDepositAcct::Clear(); }

void TFixedDepositAcct::Clear()
{
    // The base goes first so that the rate lookup below sees the reset currency.
    TStdAcct::Clear();
    Name = QStringLiteral("我的定期存款");
    BeginDate = jetdate::today();
    PlanDate = BeginDate;
    Term = 1;
    EndDate = depositAcctIncMonth(jetdate::today(), 1);
    // The table gives a fraction, the account keeps percent. The currency is the base's reset one
    // (0), normally without rates: the wizard sets the rate once it knows the currency.
    SetRate(GetDefaultRate(1, type, CurrType) * 100.0);
    InitSum = 0;
    EndAmount = 0;
    TaxDeduct = true;
    InformDate = 3;
    AcctType = atFixedDeposit;
    RemindFlag = 1;
    AutoRenew = false;
}

double TFixedDepositAcct::GetDefaultRate(int Term, int DepositKind, int CurrType)
{
    // Indexed by the deposit kind: kind 0 reads the rows with DepoType 40, kind 3 those with 50. A
    // kind outside 0 to 5 uses code 2.
    static const int depoTypes[] = {40, 20, 10, 50, 30, 25};
    const int depoType = DepositKind >= 0 && DepositKind <= 5 ? depoTypes[DepositKind] : 2;
    // A book opened without the shared public database (its tools, the tests) has no rate table:
    // no rate, rather than an error logged by every new deposit object.
    if (!CurrentConnection || !CurrentConnection->IsConnected()
        || CurrentConnection->GetConnection()->columnNames(QStringLiteral("HBRate")).isEmpty())
        return 0;
    // Descending order puts the longest term that still fits in the first row: with rows for 3, 6
    // and 12 months, a Term of 7 takes the 6-month rate.
    TLsQuery query;
    if (!query.OpenSQL(SqlFormat("select ARate from HBRate where CurrType=%d and DepoType=%d and DepoTime<=%d "
                                 "order by DepoTime Desc",
                                 CurrType, depoType, Term)))
        return 0;
    // The table holds the fraction times 1,000,000, so 22500 gives 0.0225. Clear turns that into
    // 2.25 percent, which SetRate keeps as 2250000 in Yrate.
    const double rate = query.Eof() ? 0 : query.FieldByName("ARate")->AsInteger() / 1000000.0;
    query.Close();
    return rate;
}

// ------------------------------------------------------------------------------------------------
// Maturity amount

double TFixedDepositAcct::CalcEndAmount(quint8 Kind, bool TaxDeduct, double Rate, int TermMonths, double Principal,
                                        TDateTime BeginDate)
{
    // An exception from a formula is logged and answered with the principal, so callers get a
    // usable number and no error sign.
    try {
        switch (Kind) {
        case 0:
        case 3:
            return TSavingCalc::CalcLumpSumEndAmount(TaxDeduct, Rate, TermMonths, Principal, BeginDate);
        case 1:
        case 5:
            return TSavingCalc::CalcMonthlyEndAmount(TaxDeduct, Rate, TermMonths, Principal, BeginDate);
        case 2: { // 60 % of the lump-sum interest for the same term
            const double lumpSum =
                TSavingCalc::CalcLumpSumEndAmount(TaxDeduct, Rate, TermMonths, Principal, BeginDate);
            // With 10000 growing to 10225, 60 % of the 225 interest gives 10135. The lump sum is
            // already rounded to cents, but this product is not rounded again.
            return Principal + (lumpSum - Principal) * 0.6;
        }
        case 4:
            return TSavingCalc::CalcWithdrawalEndAmount(TaxDeduct, Rate, TermMonths, Principal, BeginDate);
        default:
            return Principal;
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFixedDepositAcct.CalcEndAmount"));
        return Principal;
    }
}

void TFixedDepositAcct::CalcMaturityParts(double &Principal, double &Interest) const
{
    // Works from the current terms, not from the stored EndAmount. Interest is the remainder, so
    // both parts add up to CalcEndAmount's result: 12 deposits of 100 that mature at 1210 give
    // 1200 and 10. For kind 4 the whole amount counts as interest.
    Principal = InitSum;
    const double endAmount = CalcEndAmount(type, TaxDeduct, GetRate(), Term, InitSum, BeginDate);
    if (type == 1 || type == 5)
        Principal = Term * InitSum; // every monthly deposit
    else if (type == 4)
        Principal = 0;
    Interest = endAmount - Principal;
}

// ------------------------------------------------------------------------------------------------
// Load

bool TFixedDepositAcct::LoadKindRow()
{
    if (!Query->OpenSQL(SqlFormat("select * from TBDepositAcct where AcctID=%d", ID)))
        return false;
    BeginDate = Query->FieldByName("BeginDate")->AsDateTime();
    EndDate = Query->FieldByName("EndDate")->AsDateTime();
    InitSum = Query->FieldByName("InitSum")->AsCurrency().toDouble();
    type = quint8(Query->FieldByName("type")->AsInteger());
    Term = Query->FieldByName("Term")->AsInteger();
    EndAmount = Query->FieldByName("EndAmount")->AsCurrency().toDouble();
    TaxDeduct = Query->FieldByName("TaxDeduct")->AsBoolean();
    InformDate = Query->FieldByName("InformDate")->AsInteger();
    Yrate = Query->FieldByName("Yrate")->AsFloat();
    RemindFlag = Query->FieldByName("RemindFlag")->AsInteger();
    // Must be closed here, because the schedule lookups below open the same Query.
    Query->Close();

    int remindID = 0;
    GetRemindSchedule(remindID, AutoRenew);
    // Neither PlanDate nor AutoRenew is read from the terms row. A deposit without a monthly plan
    // falls back to its begin date.
    PlanDate = BeginDate;
    const int planID = GetPlanScheduleID();
    if (planID >= 1) {
        if (!Query->OpenSQL(SqlFormat("select * from TBSchedule where ID=%d", planID)))
            return false;
        if (!Query->Eof())
            PlanDate = Query->FieldByName("Begindate")->AsDateTime();
        Query->Close();
    }
    return true;
}

int TFixedDepositAcct::GetPlanScheduleID()
{
    // The doubled percent signs reach the database as single wildcards, so only the fixed tail of
    // the description has to match. A renamed account therefore still finds the plan stored under
    // its old name.
    if (!Query->OpenSQL(
            SqlFormat("select * from TBSchedule where AcctID=%d and [Describe] like \"%%存取款计划%%\"", ID)))
        return -1;
    const int id = Query->Eof() ? -1 : Query->FieldByName("id")->AsInteger();
    Query->Close();
    return id;
}

void TFixedDepositAcct::GetRemindSchedule(int &AID, bool &Renews)
{
    // Both results are set before the query runs, so a failed read looks the same as no reminder.
    AID = 0;
    Renews = false;
    if (!Query->OpenSQL(
            SqlFormat("select * from TBSchedule where AcctID=%d and [Describe] like \"%%到期提醒%%\"", ID)))
        return;
    if (!Query->Eof()) {
        AID = Query->FieldByName("id")->AsInteger();
        // A reminder counts as a renewal only when it executes itself and also points to a planned
        // transaction.
        Renews = Query->FieldByName("AutoExecute")->AsBoolean() && Query->FieldByName("PlanTransId")->AsInteger() > 0;
    }
    Query->Close();
}

// ------------------------------------------------------------------------------------------------
// Save and its schedules

bool TFixedDepositAcct::Save()
{
    // Overwrites any EndDate the caller has set: 15 January with a Term of 3 gives 15 April.
    // EndAmount is not recalculated here and is stored as the caller left it.
    EndDate = depositAcctIncMonth(BeginDate, Term);
    return TStdAcct::Save();
}

int TFixedDepositAcct::MonthsLeft() const
{
    const QDate begin = jetdate::toDate(BeginDate);
    const QDate plan = jetdate::toDate(PlanDate);
    // Counts whole calendar months and ignores the days. A 12-month deposit begun in March 2020
    // whose plan starts in May 2020 has 12 + 24243 - 24245 = 10 left. A plan date past the term
    // gives 0.
    const int left = Term + (begin.year() * 12 + begin.month()) - (plan.year() * 12 + plan.month());
    return left < 0 ? 0 : left;
}

bool TFixedDepositAcct::SaveKindRow()
{
    bool exists = false;
    if (!KindRowExists("TBDepositAcct", exists))
        return false;
    // The schedules of a finished or written-off account are marked as ended by this value.
    const bool ended = GetFinished() || FWriteOff == 1;
    const QByteArray initSum = MoneySql(InitSum).toUtf8();
    const QByteArray endAmount = MoneySql(EndAmount).toUtf8();
    // QByteArray::number writes a decimal point in every locale, which the SQL text needs.
    const QByteArray yrate = QByteArray::number(Yrate, 'g', 15);
    bool ok = false;
    if (exists) {
        ok = Query->ExecSQL(SqlFormat("update TBDepositAcct set Type=%d,term=%d,InitSum=%s,taxDeduct=%s,EndAmount=%s,"
                                      "BeginDate=#%s#,EndDate=#%s#,Yrate=%s,InformDate=%d,RemindFlag=%d where AcctID=%d",
                                      int(type), Term, initSum.constData(), boolText(TaxDeduct), endAmount.constData(),
                                      depositAcctDateSql(BeginDate).constData(), depositAcctDateSql(EndDate).constData(), yrate.constData(),
                                      InformDate, RemindFlag, ID));
        ok = ok && SaveMonthlyPlan(true, ended);
    } else {
        ok = Query->ExecSQL(SqlFormat("insert into TBDepositAcct (AcctID,type,term,InitSum,TaxDeduct,EndAmount,"
                                      "BeginDate,EndDate,Yrate,InformDate,RemindFlag) values(%d,%d,%d,%s,%s,%s,#%s#,"
                                      "#%s#,%s,%d,%d)",
                                      ID, int(type), Term, initSum.constData(), boolText(TaxDeduct),
                                      endAmount.constData(), depositAcctDateSql(BeginDate).constData(),
                                      depositAcctDateSql(EndDate).constData(), yrate.constData(), InformDate, RemindFlag));
        ok = ok && SaveMonthlyPlan(false, ended || !GetRemindFlag());
    }
    return ok && SaveMaturityReminder(ended || !GetRemindFlag());
}

// The monthly deposit or withdrawal plan follows the kind: made, moved or removed.
bool TFixedDepositAcct::SaveMonthlyPlan(bool Existed, bool Ended)
{
    const bool monthly = monthlyKind(type);
    // A deposit whose row has just been inserted has no plan yet, so the lookup is skipped.
    const int planID = Existed ? GetPlanScheduleID() : -1;
    // Corrects the member itself, since a plan cannot start before the deposit. It also keeps
    // MonthsLeft from returning more than Term.
    if (PlanDate < BeginDate)
        PlanDate = BeginDate;
    if (planID >= 1 && monthly)
        return Query->ExecSQL(SqlFormat("update TBSchedule set Endflag=%s,Begindate=#%s#,RepeatTimes=%d where ID=%d",
                                        qUtf8Printable(BoolSql(Ended)), depositAcctDateSql(PlanDate).constData(), MonthsLeft(),
                                        planID));
    // The kind is no longer a monthly one, so its old plan must go.
    if (planID >= 1)
        return Query->ExecSQL(SqlFormat("delete from TBSchedule where ID=%d", planID));
    if (!monthly)
        return true;
    // The tail must stay identical to the text GetPlanScheduleID searches for, or the next save
    // would not find this row and would add a second plan. The name is escaped because it goes
    // into a quoted literal.
    const QByteArray describe = EscapeQuotes(QStringLiteral("定期[") + Name + QStringLiteral("]存取款计划")).toUtf8();
    return Query->ExecSQL(SqlFormat("insert into TBSchedule (AcctID,Describe,Begindate,Cyc,Frequency,Type,RepeatTimes,"
                                    "PlanTransId,AutoExecute,ExcutedTimes,Endflag) values(%d,\"%s\",#%s#,1,1,2,%d,0,0,0,"
                                    "%s)",
                                    ID, describe.constData(), depositAcctDateSql(PlanDate).constData(), MonthsLeft(),
                                    qUtf8Printable(BoolSql(Ended))));
}

// The maturity reminder is made anew every time; it keeps the count of occurrences already run.
bool TFixedDepositAcct::SaveMaturityReminder(bool Ended)
{
    int oldID = 0;
    bool oldRenews = false;
    GetRemindSchedule(oldID, oldRenews);
    int done = 0;
    if (oldID >= 1) {
        if (!Query->OpenSQL(SqlFormat("select * from TBSchedule where ID=%d", oldID)))
            return false;
        // Read before the old row is deleted below, as the count is carried into the new one.
        done = Query->FieldByName("ExcutedTimes")->AsInteger();
        const int oldPlanTrans = Query->FieldByName("PlanTransId")->AsInteger();
        Query->Close();
        // The old reminder owns its planned renewal; deleting only the schedule would leave that
        // transaction behind. A transaction that can no longer be loaded does not stop the save.
        if (oldRenews && oldPlanTrans > 0) {
            if (std::unique_ptr<TStdTransaction> plan = TStdTransaction::LoadByID(oldPlanTrans, TransTablePlanned))
                if (!plan->Delete())
                    return false;
        }
        if (!Query->ExecSQL(SqlFormat("delete from TBSchedule where ID=%d", oldID)))
            return false;
    }
    // Tested only after the old reminder is gone, so switching reminders off or changing to a kind
    // without one also removes it. An automatic renewal is therefore kept only while RemindFlag is
    // 1.
    if (RemindFlag != 1 || type == 2 || type > 5)
        return true;

    int planTransID = 0;
    if (AutoRenew) {
        // The renewal that runs at every maturity: the deposit pays its principal and interest
        // into itself.
        TFixedDepositMature renewal(TransTablePlanned);
        double principal = 0;
        double interest = 0;
        CalcMaturityParts(principal, interest);
        renewal.RollOver = true;
        renewal.FromAcct = ID;
        renewal.ToAcct = ID;
        // The amounts are rounded to currency precision because kind 2 can yield fractions of a
        // cent and the transaction stores Currency values.
        renewal.Principal = Currency::fromDouble(RoundCurrency(principal));
        renewal.Interest = Currency::fromDouble(RoundCurrency(interest));
        renewal.CurrType = CurrType;
        renewal.SetTransDate(EndDate);
        if (!renewal.Save())
            return false;
        // The saved transaction's ID links the schedule to it, so the renewal has to be saved
        // before the schedule row is written.
        planTransID = renewal.ID;
    }
    // GetRemindSchedule finds the row by this tail; both texts must change together.
    const QByteArray describe = EscapeQuotes(QStringLiteral("定期[") + Name + QStringLiteral("]到期提醒")).toUtf8();
    // Frequency carries the term, so a 12-month deposit comes up every 12 months from EndDate. A
    // renewal gets type 3 and 9999 repeats, a plain reminder type 2 and a single one.
    return Query->ExecSQL(SqlFormat("insert into TBSchedule (AcctID,Describe,Begindate,Cyc,Frequency,Type,RepeatTimes,"
                                    "PlanTransId,AutoExecute,ExcutedTimes,Endflag) values(%d,\"%s\",#%s#,1,%d,%d,%d,%d,"
                                    "%s,%d,%s)",
                                    ID, describe.constData(), depositAcctDateSql(EndDate).constData(), Term, AutoRenew ? 3 : 2,
                                    AutoRenew ? 9999 : 1, planTransID, qUtf8Printable(BoolSql(AutoRenew)), done,
                                    qUtf8Printable(BoolSql(Ended))));
}

bool TFixedDepositAcct::DeleteKindRows()
{
    // The schedules go with the base's delete; a renewal's planned transaction is among the
    // account's planned transactions.
    return Query->ExecSQL(SqlFormat("delete from TBDepositAcct where AcctID=%d", ID));
}

// ------------------------------------------------------------------------------------------------
// Wealth product

TMoneyAcct::TMoneyAcct() { TMoneyAcct::Clear(); }

void TMoneyAcct::Clear()
{
    // The deposit's defaults come first because the name, tax flag and account type they set are
    // replaced below.
    TFixedDepositAcct::Clear();
    Name = QStringLiteral("我的银行理财产品");
    TaxDeduct = false;
    AcctType = atMoneyProduct;
    // Uses the setter because AutoRenew is private to the base class.
    SetAutoRenew(false);
}
