/*
 * Stores plans that fall due once or repeat by day, week, month or year, works out their dates and
 * enters the due ones as recorded transactions. TSchedule keeps the plan's row and the date
 * arithmetic; TPlanTrans adds the transaction that the plan enters, which Load prepares and
 * AutoExecutePlan needs. ExcutedTimes drives the process: it selects the next date, and advancing
 * it moves the plan on. Database changes that belong together run inside a TSaveUnit, which undoes
 * them unless Commit is reached. TDayList uses the same date arithmetic to list the plan days of a
 * period.
 */
#include "Schedule.h"

#include "DebtAcct.h"
#include "DebtTrans.h"
#include "StdAcct.h"
#include "tvUtils.h"

#include <cmath>

// Empty until someone assigns it. NotifyChanged tests it first, because calling an empty
// std::function throws.
std::function<void(int ChangeCount)> PlansChangedLink;

namespace {

QString scheduleDateSql(TDateTime d) { return jetdate::formatDate(d); }
// These words go into the SQL without quotes, as Boolean literals.
QString trueFalse(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// Compared in two places that must agree: IsLoanAcctPlan shifts the dates of such a plan, and
// PrepareTransaction builds its payment from the account.
constexpr TAcctType LoanAcctKind = 6;

} // namespace

// ------------------------------------------------------------------------------------------------
// TSchedule

TSchedule::TSchedule()
{
    Type = 2;
    DescLimit = 255;
    // The derived part does not exist yet at this point, so TPlanTrans sets its own Type in its
    // constructor.
    TSchedule::Clear();
}

// The book is marked first, so the listener receives the count as it stands afterwards.
void TSchedule::NotifyChanged()
{
    MarkBookChanged();
    if (PlansChangedLink)
        PlansChangedLink(DataChangeCount);
}

void TSchedule::Clear()
{
    TBaseObject::Clear();
    Cyc = CycOnce;
    ID = 0;
    AcctId = 0;
    Describe.clear();
    BeginDate = jetdate::today();
    Frequency = 0;
    // Zero means not filled in: HasOccurrence then refuses every index, and Save replaces it with
    // Endless for a repeating plan.
    RepeatTimes = 0;
    EndFlag = false;
    ExcutedTimes = 0;
    AutoExecute = false;
    LastDate = 0;
    PlanTransId = 0;
}

// Loaded drops to false first and returns to true after the last field, so a failure at any point
// leaves it false. When no row is found the fields keep their former values.
bool TSchedule::Load(int AID)
{
    Loaded = false;
    try {
        if (!Query->OpenSQL(SqlFormat("select * from TBschedule where ID=%d", AID)))
            return false;
        if (Query->Eof()) {
            Query->Close();
            return false;
        }
        ID = Query->FieldByName("ID")->AsInteger();
        Describe = Query->FieldByName("Describe")->AsString();
        Type = Query->FieldByName("Type")->AsInteger();
        Cyc = quint8(Query->FieldByName("Cyc")->AsInteger());
        AcctId = Query->FieldByName("AcctId")->AsInteger();
        BeginDate = Query->FieldByName("Begindate")->AsDateTime();
        Frequency = Query->FieldByName("Frequency")->AsInteger();
        RepeatTimes = Query->FieldByName("repeattimes")->AsInteger();
        EndFlag = Query->FieldByName("endflag")->AsBoolean();
        AutoExecute = Query->FieldByName("AutoExecute")->AsBoolean();
        AheadDays = Query->FieldByName("AheadDays")->AsInteger();
        PlanTransId = Query->FieldByName("PlanTransId")->AsInteger();
        ExcutedTimes = Query->FieldByName("ExcutedTimes")->AsInteger();
        LastDate = std::floor(Query->FieldByName("LastDate")->AsDateTime());
        Query->Close();
        Loaded = true;
        return true;
    } catch (const std::exception &e) {
        // Query is shared with the other methods, so the result is closed on the failure path too.
        Query->Close();
        LogEntityError(e, QStringLiteral("TSchedule.Load"));
        return false;
    }
}

bool TSchedule::Save()
{
    try {
        const QString endText = trueFalse(EndFlag);
        // The text is cut before its quotes are escaped, further down. In the other order the cut
        // could split an escaped quote and break the SQL string.
        Describe = SafeCopy(Describe, 1, DescLimit);
        // A plan that happens once is left alone here; SetCyc gives it a count of 1.
        if (RepeatTimes < 1 && Cyc != CycOnce)
            RepeatTimes = Endless;
        const QString autoText = trueFalse(AutoExecute);
        const QString name = EscapeQuotes(Describe);

        // Called from TPlanTrans::Save, this unit runs inside the one already opened there on the
        // same Query.
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        int newID = ID;
        // An ID whose row is gone leads to the insert and so gets a new number. LastDate is in
        // neither statement; WriteExecuted stores it.
        if (ID > 0 && Query->HasRecords(SqlFormat("select * from TBschedule where ID=%d", ID))) {
            if (!Query->ExecSQL(SqlFormat(
                    "update TBschedule set AcctID=%d,[Describe]=\"%s\",Begindate=#%s#,Cyc=%d,Frequency=%d,Type=%d,"
                    "RepeatTimes=%d ,AheadDays=%d ,PlanTransId=%d, AutoExecute=%s ,ExcutedTimes=%d,Endflag=%s where ID=%d",
                    AcctId, qUtf8Printable(name), qUtf8Printable(scheduleDateSql(BeginDate)), int(Cyc), Frequency, Type,
                    RepeatTimes, AheadDays, PlanTransId, qUtf8Printable(autoText), ExcutedTimes,
                    qUtf8Printable(endText), ID)))
                return false;
        } else {
            if (!Query->ExecSQL(SqlFormat(
                    "insert into TBschedule (AcctID,[Describe],Begindate,Cyc,Frequency,Type,RepeatTimes,AheadDays,"
                    "PlanTransId,AutoExecute,ExcutedTimes,Endflag) values (%d,\"%s\",#%s#,%d,%d,%d,%d,%d,%d,%s,%d,%s)",
                    AcctId, qUtf8Printable(name), qUtf8Printable(scheduleDateSql(BeginDate)), int(Cyc), Frequency, Type,
                    RepeatTimes, AheadDays, PlanTransId, qUtf8Printable(autoText), ExcutedTimes,
                    qUtf8Printable(endText))))
                return false;
            // The new row's number is read back as the highest ID while the unit is still open, so
            // a failed read undoes the insert as well.
            QString text;
            Query->GetSQLValue(QStringLiteral("select max(id) as NewID from TBSchedule"), QStringLiteral("NewID"), text);
            if (!TextToInt(text, newID) || newID < 1)
                return false;
        }
        if (!unit.Commit())
            return false;
        // Assigned after the commit, so a plan whose insert was undone keeps its old ID and can be
        // saved again.
        ID = newID;
        NotifyChanged();
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TSchedule.Save"));
        return false;
    }
}

bool TSchedule::Delete()
{
    // A plan that was never stored has no row to remove, which counts as success and notifies
    // nobody.
    if (ID < 1)
        return true;
    try {
        if (!Query->ExecSQL(SqlFormat("delete * from TBSchedule where ID=%d", ID)))
            return false;
        NotifyChanged();
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TSchedule.Delete"));
        return false;
    }
}

// Switching to a repeating cycle leaves the count as it is, so a plan that was set to once keeps 1
// until RepeatTimes is changed.
void TSchedule::SetCyc(quint8 ACyc)
{
    Cyc = ACyc;
    if (ACyc == CycOnce)
        RepeatTimes = 1;
}

// Asks the database on each call. No account, or a kind that is not a number, gives false.
bool TSchedule::IsLoanAcctPlan()
{
    if (AcctId <= 0)
        return false;
    QString text;
    Query->GetSQLValue(SqlFormat("select AcctType from TBStdAcct where ID=%d", AcctId), QStringLiteral("AcctType"), text);
    int kind = 0;
    return TextToInt(text, kind) && kind == LoanAcctKind;
}

// Gives the date N steps after ABeginDate, with 0 for the date itself. Months are added to the
// start in one go, and QDate shortens to the month's end: from 31 January 2023, N=1 gives 28
// February and N=2 gives 31 March.
TDateTime TSchedule::CalcDate(int N, int ACyc, int AFrequency, TDateTime ABeginDate)
{
    const QDate begin = jetdate::toDate(ABeginDate);
    // Multiplied in 64 bits, since two large ints could overflow before the limits below are
    // tested.
    const qint64 steps = qint64(N) * AFrequency;
    QDate result;
    switch (ACyc) {
    case CycMonth:
    case CycYear: {
        const qint64 months = ACyc == CycYear ? steps * 12 : steps;
        // Checked before QDate sees it: addMonths takes an int.
        if (std::llabs(months) > qint64(12) * 20000)
            throw ELsError(QStringLiteral("日期超出范围"));
        result = begin.addMonths(int(months));
        break;
    }
    case CycDay:
    // A week is seven days: N=3 with a frequency of 2 adds 42 days. The limit of 7,320,000 days
    // keeps the sum far from overflow, and the year test below then narrows it.
    case CycWeek: {
        const qint64 days = ACyc == CycWeek ? steps * 7 : steps;
        if (std::llabs(days) > qint64(366) * 20000)
            throw ELsError(QStringLiteral("日期超出范围"));
        result = begin.addDays(days);
        break;
    }
    // A cycle that does not repeat returns its start unchanged, without the year test.
    default:
        return ABeginDate;
    }
    // Years 100 to 9999 are the ones a Jet date can hold, so a date outside them could not go into
    // a query.
    if (!result.isValid() || result.year() > 9999 || result.year() < 100)
        throw ELsError(QStringLiteral("日期超出范围"));
    return jetdate::fromDate(result);
}

// An ordinary plan first falls due on BeginDate, a loan plan one period later. Monthly from 15
// January with two done, the next date is 15 March, or 15 April for a loan.
TDateTime TSchedule::GetNextDate()
{
    const int n = IsLoanAcctPlan() ? ExcutedTimes + 1 : ExcutedTimes;
    return CalcDate(n, Cyc, Frequency, BeginDate);
}

TDateTime TSchedule::GetLastDate()
{
    // Relies on the four repeating cycles being consecutive numbers from CycMonth to CycWeek.
    if (Cyc < CycMonth || Cyc > CycWeek)
        return BeginDate;
    // A plan ended early counts what was done, not what was planned. Twelve months from 15 January
    // 2024 end on 15 December 2024, as the first falls on the start itself; for a loan they end on
    // 15 January 2025.
    const int n = EndFlag ? ExcutedTimes : RepeatTimes;
    try {
        return CalcDate(IsLoanAcctPlan() ? n : n - 1, Cyc, Frequency, BeginDate);
    } catch (const std::exception &) {
        // A last date beyond the range of CalcDate becomes this far date, which GetLastDateText
        // recognises.
        return jetdate::encodeDate(3000, 12, 31);
    }
}

void TSchedule::GetLastDateText(QString &Text)
{
    const TDateTime last = GetLastDate();
    const QDate d = jetdate::toDate(last);
    // Any last date from December 2999 on is shown as having no end, which takes in the 3000-12-31
    // that GetLastDate falls back on.
    if (d >= QDate(2999, 12, 1))
        Text = QStringLiteral("-");
    else
        Text = jetdate::formatDate(last);
}

// Index counts from 0, so three repeats have 0, 1 and 2. Where the cycle or frequency cannot move
// the date on, index 0 is the one occurrence.
bool TSchedule::HasOccurrence(int Index) const
{
    if (Index < 0 || Index >= RepeatTimes)
        return false;
    const bool advances = Cyc >= CycMonth && Cyc <= CycWeek && Frequency >= 1;
    return advances || Index == 0;
}

// Leaves the unit and the notification to the caller. The fields change once the update has
// succeeded, but a caller that later undoes its unit must put both back itself, as AutoExecutePlan
// does.
bool TSchedule::WriteExecuted(TDateTime Today)
{
    const int count = ExcutedTimes + 1;
    if (!Query->ExecSQL(SqlFormat("update TBschedule set ExcutedTimes=%d,LastDate=\"%s\" where ID=%d", count,
                                  qUtf8Printable(scheduleDateSql(Today)), ID)))
        return false;
    ExcutedTimes = count;
    LastDate = Today;
    return true;
}

// Counts one execution dated today and enters no transaction. A plan already at its count, say 5
// of 5, is left unchanged and still reports success.
bool TSchedule::MarkExecuted()
{
    if (RepeatTimes < 1 || ExcutedTimes >= RepeatTimes)
        return true;
    try {
        if (!WriteExecuted(jetdate::today()))
            return false;
        NotifyChanged();
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TSchedule.MarkExecuted"));
        return false;
    }
}

// ExceptID leaves out the plan being edited, so its own unchanged description is not reported as a
// duplicate.
bool TSchedule::DescribeExists(const QString &ADescribe, int ExceptID)
{
    QString text;
    Query->GetSQLValue(SqlFormat("select [id] from TBSchedule where [describe]=\"%s\" and [id]<>%d",
                                 qUtf8Printable(EscapeQuotes(ADescribe)), ExceptID),
                       QStringLiteral("id"), text);
    return !text.isEmpty();
}

// ------------------------------------------------------------------------------------------------
// TPlanTrans

TPlanTrans::TPlanTrans()
{
    Type = 3;
}

TPlanTrans::~TPlanTrans() = default;

void TPlanTrans::Clear()
{
    TSchedule::Clear();
    Type = 3;
    FTransaction.reset();
}

bool TPlanTrans::Load(int AID)
{
    Loaded = false;
    try {
        if (!TSchedule::Load(AID))
            return false;
        // The base Load has just set Loaded to true; it is taken back until the transaction has
        // been prepared as well.
        Loaded = false;
        FTransaction.reset();
        // The result is not tested: a plan without a transaction still loads, and FTransaction
        // stays null. The methods that use it allow for that.
        PrepareTransaction();
        Loaded = true;
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPlanTrans.Load"));
        return false;
    }
}

// Other kinds leave the present transaction in place and return it, or null if there is none. The
// plan keeps ownership, and a pointer obtained earlier becomes invalid when a new transaction
// replaces the old.
TStdTransaction *TPlanTrans::NewTransaction(int TransType)
{
    switch (TransType) {
    case TTT_Inc:
    case TTT_Exp:
    case TTT_CashXfer:
    case 10: // a fixed deposit that matures
    case 29: // a fund bought
    case 46: // an insurance premium paid
        FTransaction = TStdTransaction::CreateByTransType(TransType, TransTablePlanned);
        break;
    default:
        break;
    }
    return FTransaction.get();
}

// Needs the plan's fields filled in, so Load calls it after the base Load. A plan tied to a loan
// account gets a payment computed from the account; the others load the stored transaction
// PlanTransId names. Null means there is none or it failed.
TStdTransaction *TPlanTrans::PrepareTransaction()
{
    try {
        FTransaction.reset();
        if (AcctId <= 0) {
            FTransaction = TStdTransaction::LoadByID(PlanTransId, TransTablePlanned);
        } else {
            std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(AcctId);
            if (!acct)
                return nullptr;
            if (acct->AcctType == LoanAcctKind) {
                auto *debt = dynamic_cast<TDebtAcct *>(acct.get());
                if (!debt)
                    return nullptr;
                double principal = 0;
                double interest = 0;
                debt->GetCurrentPayment(principal, interest);
                const double remain = debt->GetRemainSum();
                std::unique_ptr<TDebtwithdrawal> pay;
                // The sign of the remaining sum picks the kind of payment. At exactly 0 nothing is
                // left to settle, so no transaction is made and the method returns null.
                if (remain < 0)
                    pay = std::make_unique<TDebtStagePay>(TransTableRecorded);
                else if (remain > 0)
                    pay = std::make_unique<TDebtStageWithdrawal>(TransTableRecorded);
                if (pay) {
                    pay->SetPrincipal(Currency::fromDouble(principal));
                    pay->SetInterest(Currency::fromDouble(interest));
                    pay->DebtAcct = AcctId;
                    pay->CashAcct = debt->CAcct;
                    FTransaction = std::move(pay);
                }
            } else {
                FTransaction = TStdTransaction::LoadByID(PlanTransId, TransTablePlanned);
            }
        }
        if (FTransaction) {
            // GetNextDate can throw for a date out of range; the handler below then discards the
            // transaction and returns null.
            FTransaction->SetTransDate(GetNextDate());
            FTransaction->Description = SafeCopy(Describe + QStringLiteral("计划自动入账"), 1, 255);
        }
        return FTransaction.get();
    } catch (const std::exception &e) {
        FTransaction.reset();
        LogEntityError(e, QStringLiteral("TPlanTrans.PrepareTransaction"));
        return nullptr;
    }
}

// A plan without a transaction has nothing to store and counts as success. The table kind must be
// set before the save, so that the entry is stored as planned and not as recorded.
bool TPlanTrans::SaveTransaction()
{
    if (!FTransaction)
        return true;
    FTransaction->SetTableKind(TransTablePlanned);
    return FTransaction->Save();
}

bool TPlanTrans::Save()
{
    // Both numbers are noted before anything is written, because the saves below can change them
    // and the unit restores the database, not these objects.
    const int oldTransID = FTransaction ? FTransaction->ID : 0;
    const int oldPlanTransId = PlanTransId;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        // The transaction goes first because the plan's row stores its ID in PlanTransId. The
        // outer unit covers both, so neither is kept without the other.
        bool ok = SaveTransaction();
        if (ok && FTransaction)
            PlanTransId = FTransaction->ID;
        ok = ok && TSchedule::Save() && unit.Commit();
        if (!ok) {
            // The unit left the book as it was: so must the objects be.
            if (FTransaction)
                FTransaction->ID = oldTransID;
            PlanTransId = oldPlanTransId;
        }
        return ok;
    } catch (const std::exception &e) {
        if (FTransaction)
            FTransaction->ID = oldTransID;
        PlanTransId = oldPlanTransId;
        LogEntityError(e, QStringLiteral("TPlanTrans.Save"));
        return false;
    }
}

bool TPlanTrans::Delete()
{
    try {
        // The plan has to be loaded while its row still exists, since the row tells which planned
        // transaction belongs to it.
        if (!Loaded && ID > 0 && !Load(ID))
            return false;
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        if (ID >= 1 && !Query->ExecSQL(SqlFormat("delete * from TBSchedule where ID=%d", ID)))
            return false;
        // Works from the fields in memory, so it still finds the planned transaction after the row
        // has been deleted.
        if (!FTransaction)
            PrepareTransaction();
        // Only a stored planned transaction goes with the plan (a loan plan's is never stored).
        const bool planned = FTransaction && FTransaction->ID > 0 && FTransaction->IsOnPlannedTables();
        if (planned && !FTransaction->Delete())
            return false;
        if (!unit.Commit())
            return false;
        if (ID >= 1)
            NotifyChanged();
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPlanTrans.Delete"));
        return false;
    }
}

// Catches up on all missed dates in one call. Monthly from 15 January with none done and today 20
// March, it enters 15 January, 15 February and 15 March, then stops at 15 April. True also means
// that nothing was due; false covers a plan without AutoExecute or a transaction.
bool TPlanTrans::AutoExecutePlan()
{
    if (!FTransaction || !AutoExecute)
        return false;
    try {
        const TDateTime today = jetdate::today();
        for (;;) {
            // A plan beyond its count, or one whose dates cannot advance, has no further occurrence:
            // entering it again would only repeat the last transaction.
            if (IsFinished() || !HasOccurrence(ExcutedTimes))
                return true;
            // Follows from ExcutedTimes, which WriteExecuted raises on each round; that is what
            // moves the loop forward.
            const TDateTime next = GetNextDate();
            // An occurrence dated today is already due.
            if (next > today)
                return true;
            FTransaction->SetTransDate(next);
            // Kept because undoing the unit restores the row but not the two fields in memory.
            const int countBefore = ExcutedTimes;
            const TDateTime lastBefore = LastDate;
            {
                // The count first, the transaction last: a refused transaction undoes the count and
                // the balance cache only moves once the transaction's own part is stored.
                TSaveUnit unit(Query);
                // Each occurrence has a unit of its own, so those already entered stay when a
                // later one is refused.
                if (!unit.Started())
                    return false;
                if (!WriteExecuted(today) || !FTransaction->SaveAsRecorded() || !unit.Commit()) {
                    ExcutedTimes = countBefore;
                    LastDate = lastBefore;
                    return false;
                }
            }
            NotifyChanged();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPlanTrans.AutoExecute"));
        return false;
    }
}

// ------------------------------------------------------------------------------------------------
// TDayList

int TDayList::QueryDiaries(TDateTime FromDate, TDateTime ToDate)
{
    // Leaves Query open on the diary rows, for the caller to read. Both bounds count and carry a
    // time of day. The result is the number of rows, with -1 for a failure, so 0 really means no
    // entries.
    try {
        if (!Query->OpenSQL(SqlFormat("select ID,content, TheDate as BeginDate from TBDiary   where TheDate>=#%s#  and "
                                      "TheDate<=#%s# order by TheDate",
                                      qUtf8Printable(jetdate::formatDateTime(FromDate)),
                                      qUtf8Printable(jetdate::formatDateTime(ToDate)))))
            return -1;
        return Query->RecordCount();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TDayList.QueryDiaries"));
        return -1;
    }
}

QList<RPlanDays> TDayList::GetPlanDays(TDateTime FromDate, TDateTime ToDate)
{
    QList<RPlanDays> result;
    // A query of its own leaves a diary result open in Query undisturbed.
    TLsQuery q;
    // Plans tied to an account are left out, so the one-period shift of loan plans does not arise
    // here. A failed query gives an empty list.
    if (!q.OpenSQL(SqlFormat("select ID,Cyc,Frequency,RepeatTimes,BeginDate,[Describe],[Type],ExcutedTimes,EndFlag "
                             "from TBSchedule where Type>1 and BeginDate<=#%s# and AcctId<=0",
                             qUtf8Printable(jetdate::formatDate(ToDate)))))
        return result;
    for (; !q.Eof(); q.Next()) {
        RPlanDays plan;
        const int cyc = q.FieldByName("Cyc")->AsInteger();
        const int frequency = q.FieldByName("Frequency")->AsInteger();
        plan.ExcutedTimes = q.FieldByName("ExcutedTimes")->AsInteger();
        const bool ended = q.FieldByName("EndFlag")->AsBoolean();
        // An ended plan shows no more dates than were carried out, and its count then equals
        // ExcutedTimes, which also marks it as finished below.
        plan.RepeatTimes = ended ? plan.ExcutedTimes : q.FieldByName("RepeatTimes")->AsInteger();
        const TDateTime begin = std::floor(q.FieldByName("BeginDate")->AsDateTime());
        if (cyc == TSchedule::CycOnce) {
            if (FromDate <= begin && begin <= ToDate)
                plan.Dates << begin;
        } else if (cyc >= TSchedule::CycMonth && cyc <= TSchedule::CycWeek) {
            // Each step starts from the previous date. A frequency below 1 cannot advance: such a
            // plan shows its first date only.
            const int steps = frequency >= 1 ? plan.RepeatTimes : qMin(plan.RepeatTimes, 1);
            TDateTime d = begin;
            // Dates before FromDate use up a repeat without being listed. Weekly from 1 March,
            // seen from 10 to 20 March, it passes 1 and 8, lists 15 and stops at 22.
            for (int i = 0; d <= ToDate && i < steps; ++i) {
                if (d >= FromDate)
                    plan.Dates << d;
                // No date is worked out after the last repeat, so CalcDate cannot throw for one
                // that is not needed.
                if (i + 1 < steps)
                    d = TSchedule::CalcDate(1, cyc, frequency, d);
            }
        }
        // A plan with no date in the period is dropped before its remaining fields are read.
        if (plan.Dates.isEmpty())
            continue;
        plan.ID = q.FieldByName("ID")->AsInteger();
        plan.Type = q.FieldByName("Type")->AsInteger();
        plan.NextDate = TSchedule::CalcDate(plan.ExcutedTimes, cyc, frequency, begin);
        plan.Describe = q.FieldByName("Describe")->AsString();
        plan.Finished = plan.ExcutedTimes == plan.RepeatTimes;
        result << plan;
    }
    q.Close();
    return result;
}

// Packs each plan into one string: its dates, each followed by a comma, then the ID and the other
// fields, each ended by a carriage return. Up to the first return, the last comma item is
// therefore the ID and those before it are dates. A null List leaves IDs untouched.
void TDayList::GetPlanDays(QStringList *List, QString &IDs, TDateTime FromDate, TDateTime ToDate)
{
    if (!List)
        return;
    List->clear();
    IDs.clear();
    const QString cr = QStringLiteral("\r");
    for (const RPlanDays &plan : GetPlanDays(FromDate, ToDate)) {
        QString dates;
        for (const TDateTime d : plan.Dates)
            dates += jetdate::formatDate(d) + QLatin1Char(',');
        *List << dates + QString::number(plan.ID) + cr + QString::number(plan.Type) + cr
                     + QString::number(plan.RepeatTimes) + cr + jetdate::formatDate(plan.NextDate) + cr
                     + QString::number(plan.ExcutedTimes) + cr + plan.Describe + cr
                     + (plan.Finished ? QStringLiteral("1") : QStringLiteral("0")) + cr;
        // The IDs follow the order of List, so the second number belongs to the second string;
        // plans 7 and 9 give "7,9".
        if (!IDs.isEmpty())
            IDs += QLatin1Char(',');
        IDs += QString::number(plan.ID);
    }
}
