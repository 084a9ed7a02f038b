#include "DebtAcct.h"

#include "BalaAdjust.h"
#include "DecimalRound.h"
#include "tvUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Calendar-month arithmetic: the day of the month is kept, or moved to the last day of a shorter
// month; the time of day stays.
TDateTime incMonth(TDateTime Date, int Months)
{
    const double time = Date - std::floor(Date);
    return jetdate::fromDate(jetdate::toDate(Date).addMonths(Months)) + time;
}

QByteArray dateSql(TDateTime Date) { return jetdate::formatDate(Date).toUtf8(); }

// 1,000,000 times a rate, rounded half to even; false when it does not fit a 32-bit column.
bool scaledRate(double Rate, qint64 &Scaled)
{
    const double scaled = std::nearbyint(Rate * 1000000.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) > double(std::numeric_limits<int>::max()))
        return false;
    Scaled = qint64(scaled);
    return true;
}

const QString kPlanPrefix = QStringLiteral("借款[");
const QString kPlanSuffix = QStringLiteral("]还款计划");

} // namespace

struct TDebtAcct::TTerms
{
    int AheadDays;
    int AnnualRate;
    double CorpusSum;
    int Times;
    double PaySum;
    double RemainSum;
    int PayFreq;
    int PaidTimes;
    TDateTime BeginDate;
    int PayMode;
    TDateTime EndDate;
};

TDebtAcct::TTerms TDebtAcct::GetTerms() const
{
    return {AheadDays, AnnualRate, CorpusSum, Times, PaySum, RemainSum, PayFreq, PaidTimes, BeginDate, PayMode, EndDate};
}

void TDebtAcct::SetTerms(const TTerms &T)
{
    AheadDays = T.AheadDays;
    AnnualRate = T.AnnualRate;
    CorpusSum = T.CorpusSum;
    Times = T.Times;
    PaySum = T.PaySum;
    RemainSum = T.RemainSum;
    PayFreq = T.PayFreq;
    PaidTimes = T.PaidTimes;
    BeginDate = T.BeginDate;
    PayMode = T.PayMode;
    EndDate = T.EndDate;
}

namespace {
int g_unitDepth = 0; // nesting of RunStored; the change counter moves once, at the outermost
}

template <typename F> bool TDebtAcct::RunStored(const char *What, F Steps)
{
    const TTerms before = GetTerms();
    bool ok = false;
    ++g_unitDepth;
    try {
        TSaveUnit unit(Query);
        ok = unit.Started() && Steps() && unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QString::fromLatin1(What));
        ok = false;
    }
    --g_unitDepth;
    if (!ok) { // the unit has been undone: so are the terms
        SetTerms(before);
        RatesLoaded = false;
        return false;
    }
    if (g_unitDepth == 0)
        MarkBookChanged();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Construction, load, save, delete

TDebtAcct::TDebtAcct() { TDebtAcct::Clear(); }

TDebtAcct::~TDebtAcct() = default;

void TDebtAcct::Clear()
{
    TStdAcct::Clear();
    RatesLoaded = false;
    Name = QStringLiteral("我的借贷款账户");
    CorpusSum = 0;
    AnnualRate = 0;
    Times = 0;
    PaySum = 0;
    PaidTimes = 0;
    RemainSum = 0;
    Creditor = 0;
    Cautionern = 0;
    AssetAcctID = 0;
    PayFreq = 1;
    PayMode = dpmEqualPayment;
    BeginDate = jetdate::today();
    EndDate = BeginDate;
    AcctType = atDebt;
    AheadDays = 3;
}

bool TDebtAcct::LoadKindRow()
{
    RatesLoaded = false;
    if (!Query->OpenSQL(SqlFormat("select * from TBDebtAcct where AcctID=%d", ID)))
        return false;
    // Without a row every read gives 0.
    Creditor = Query->FieldByName("Creditor")->AsInteger();
    Cautionern = Query->FieldByName("Cautionern")->AsInteger();
    Times = Query->FieldByName("Times")->AsInteger();
    AnnualRate = Query->FieldByName("AnnualRate")->AsInteger();
    PayFreq = Query->FieldByName("PayFreq")->AsInteger();
    PayMode = Query->FieldByName("PayMode")->AsInteger();
    PaySum = Query->FieldByName("PaySum")->AsCurrency().toDouble();
    CorpusSum = Query->FieldByName("CorpusSum")->AsCurrency().toDouble();
    AssetAcctID = Query->FieldByName("AssetAcctID")->AsInteger();
    PaidTimes = Query->FieldByName("paidtimes")->AsInteger();
    RemainSum = Query->FieldByName("remainsum")->AsCurrency().toDouble();
    BeginDate = Query->FieldByName("BeginDate")->AsDateTime();
    Query->Close();
    EndDate = incMonth(BeginDate, Times * PayFreq); // the stored column is not trusted

    if (!Query->OpenSQL(SqlFormat("select * from TBSchedule where AcctID=%d order by ID", ID)))
        return false;
    AheadDays = Query->RecordCount() > 0 ? Query->FieldByName("AheadDays")->AsInteger() : 3;
    Query->Close();
    return true;
}

bool TDebtAcct::SaveKindRow()
{
    bool exists = false;
    if (!KindRowExists("TBDebtAcct", exists))
        return false;
    if (exists) // a stored loan changes its terms only through the setters
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set Creditor=%d,Cautionern=%d,AssetAcctID=%d where AcctID=%d",
                                        Creditor, Cautionern, AssetAcctID, ID));

    if (!Query->ExecSQL(SqlFormat(
            "insert into TBDebtAcct (AcctID,Creditor,Cautionern,PayFreq,PayMode,BeginDate,EndDate,AssetAcctID,"
            "CorpusSum,Times,AnnualRate,PaySum,PaidTimes,Remainsum) values(%d,%d,%d,%d,%d,#%s#,#%s#,%d,%s,%d,%d,%s,%d,%s)",
            ID, Creditor, Cautionern, PayFreq, PayMode, dateSql(BeginDate).constData(), dateSql(EndDate).constData(),
            AssetAcctID, qUtf8Printable(MoneySql(CorpusSum)), Times, AnnualRate, qUtf8Printable(MoneySql(PaySum)),
            PaidTimes, qUtf8Printable(MoneySql(RemainSum)))))
        return false;
    // The opening entry of the history; being in force at the next pay date, it sets PaySum.
    if (!SaveRate(GetAnnualRate(), BeginDate))
        return false;
    if (PayMode != dpmNone)
        return WritePlan(true, 0, FWriteOff == 1 || PaidTimes <= 0);
    return true;
}

bool TDebtAcct::DeleteKindRows()
{
    RatesLoaded = false;
    return Query->ExecSQL(SqlFormat("delete from TBDebtAcct where AcctID=%d", ID))
           && Query->ExecSQL(SqlFormat("delete from TBSchedule where AcctID=%d", ID))
           // A later account never sees an old history (and IDs are never reused).
           && Query->ExecSQL(SqlFormat("delete from TBDebtRate where AcctID=%d", ID));
}

// ------------------------------------------------------------------------------------------------
// Setters

bool TDebtAcct::SetAnnualRate(double Rate)
{
    qint64 scaled = 0;
    if (!scaledRate(Rate, scaled)) {
        TErrProcess::WriteLog(QStringLiteral("TDebtAcct.SetAnnualRate: the rate %1 is out of range").arg(Rate));
        return false;
    }
    if (scaled == AnnualRate)
        return true;
    if (!Stored()) {
        AnnualRate = int(scaled);
        RatesLoaded = false;
        return true;
    }
    return RunStored("TDebtAcct.SetAnnualRate", [&] {
        AnnualRate = int(scaled);
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set AnnualRate=%d where AcctID=%d", AnnualRate, ID))
               && SaveRate(GetAnnualRate(), BeginDate) && RecalcPaySum(false);
    });
}

bool TDebtAcct::SetCorpusSum(double Value)
{
    if (Value == CorpusSum)
        return true;
    if (!Stored()) {
        CorpusSum = Value;
        return true;
    }
    return RunStored("TDebtAcct.SetCorpusSum", [&] {
        const double old = CorpusSum;
        RemainSum = Value - (CorpusSum - RemainSum); // what was repaid stays repaid
        CorpusSum = Value;
        if (!Query->ExecSQL(SqlFormat("update TBDebtAcct set CorpusSum=%s,RemainSum=%s where AcctID=%d",
                                      qUtf8Printable(MoneySql(CorpusSum)), qUtf8Printable(MoneySql(RemainSum)), ID))
            || !RecalcPaySum(false))
            return false;
        // The adjustment goes last: the balance cache hears of it as its part is stored.
        TCashAdjust adjust;
        adjust.SetAcct(ID);
        adjust.ObjectID = CurrType;
        adjust.SetDirection(Value < old ? -1 : 1);
        adjust.SetQuantity(Currency::fromDouble(std::fabs(Value - old)));
        adjust.Description = QStringLiteral("借贷款账户初始本金调整");
        return adjust.Save();
    });
}

bool TDebtAcct::CheckCorpusSum(double NewCorpus) const
{
    return std::fabs(NewCorpus) >= std::fabs(CorpusSum - RemainSum);
}

bool TDebtAcct::SetTimes(int Value)
{
    if (Value == Times)
        return true;
    if (!Stored()) {
        Times = Value;
        EndDate = incMonth(BeginDate, Value * PayFreq);
        return true;
    }
    return RunStored("TDebtAcct.SetTimes", [&] {
        if (!SetRemainTimes(Value + PaidTimes - Times)) // the remaining count moves by the same difference
            return false;
        Times = Value;
        if (!RefreshRepayPlan())
            return false;
        EndDate = StoredEndDate();
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set Times=%d,EndDate=#%s# where AcctID=%d", Times,
                                        dateSql(EndDate).constData(), ID))
               && RecalcPaySum(true);
    });
}

bool TDebtAcct::SetTimesAndRemain(int ATimes, int RemainTimes)
{
    if (ATimes < RemainTimes)
        return false;
    if (ATimes == Times && RemainTimes == PaidTimes)
        return true;
    if (!Stored()) {
        Times = ATimes;
        PaidTimes = RemainTimes;
        EndDate = incMonth(BeginDate, ATimes * PayFreq);
        return true;
    }
    return RunStored("TDebtAcct.SetTimesAndRemain", [&] {
        Times = ATimes;
        PaidTimes = RemainTimes;
        if (!RefreshRepayPlan())
            return false;
        EndDate = StoredEndDate();
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set Times=%d, PaidTimes=%d, EndDate=#%s# where AcctID=%d",
                                        Times, PaidTimes, dateSql(EndDate).constData(), ID))
               && RecalcPaySum(true);
    });
}

bool TDebtAcct::SetRemainTimes(int Value)
{
    if (Value == PaidTimes)
        return true;
    if (!Stored()) {
        PaidTimes = Value;
        return true;
    }
    return RunStored("TDebtAcct.SetRemainTimes", [&] {
        PaidTimes = Value;
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set PaidTimes=%d where AcctID=%d", PaidTimes, ID))
               && RecalcPaySum(false) && RefreshRepayPlan();
    });
}

bool TDebtAcct::SetPaySum(double Value)
{
    if (Value == PaySum)
        return true;
    if (!Stored()) {
        PaySum = Value;
        return true;
    }
    return RunStored("TDebtAcct.SetPaySum", [&] {
        PaySum = Value;
        return Query->ExecSQL(
            SqlFormat("update TBDebtAcct set PaySum=%s where AcctID=%d", qUtf8Printable(MoneySql(PaySum)), ID));
    });
}

bool TDebtAcct::SetRemainSum(double Value)
{
    if (Value == RemainSum)
        return true;
    if (!Stored()) {
        RemainSum = Value;
        return true;
    }
    return RunStored("TDebtAcct.SetRemainSum", [&] {
        RemainSum = Value;
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set RemainSum=%s where AcctID=%d",
                                        qUtf8Printable(MoneySql(RemainSum)), ID))
               && RecalcPaySum(false);
    });
}

bool TDebtAcct::SetPayFreq(int Months)
{
    if (Months == PayFreq)
        return true;
    if (!Stored()) {
        PayFreq = Months;
        EndDate = incMonth(BeginDate, Months * Times);
        return true;
    }
    return RunStored("TDebtAcct.SetPayFreq", [&] {
        PayFreq = Months;
        if (!RefreshRepayPlan())
            return false;
        EndDate = StoredEndDate();
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set PayFreq=%d,EndDate=#%s# where AcctID=%d", PayFreq,
                                        dateSql(EndDate).constData(), ID))
               && RecalcPaySum(false);
    });
}

bool TDebtAcct::SetBeginDate(TDateTime Date)
{
    if (Date == BeginDate)
        return true;
    if (!Stored()) {
        BeginDate = Date;
        EndDate = incMonth(Date, PayFreq * Times);
        RatesLoaded = false;
        return true;
    }
    return RunStored("TDebtAcct.SetBeginDate", [&] {
        BeginDate = Date;
        EndDate = StoredEndDate();
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set BeginDate=#%s#,EndDate=#%s# where AcctID=%d",
                                        dateSql(BeginDate).constData(), dateSql(EndDate).constData(), ID))
               && RefreshRepayPlan();
    });
}

bool TDebtAcct::SetPayMode(int Value)
{
    if (Value == PayMode)
        return true;
    if (!Stored()) {
        PayMode = Value;
        return true;
    }
    return RunStored("TDebtAcct.SetPayMode", [&] {
        PayMode = Value;
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set PayMode=%d where AcctID=%d", PayMode, ID))
               && RecalcPaySum(true) && RefreshRepayPlan();
    });
}

bool TDebtAcct::SetAheadDays(int Days)
{
    if (Days == AheadDays)
        return true;
    if (!Stored()) {
        AheadDays = Days;
        return true;
    }
    return RunStored("TDebtAcct.SetAheadDays", [&] {
        AheadDays = Days;
        return RefreshRepayPlan();
    });
}

bool TDebtAcct::ApplyPrepayment(int RemainTimes, double APaySum, double ARemainSum)
{
    if (!Stored())
        return false;
    return RunStored("TDebtAcct.ApplyPrepayment", [&] {
        const int allTimes = RemainTimes + GetPaidCount();
        if (!Query->ExecSQL(SqlFormat("update TBDebtAcct set RemainSum=%s,Times=%d,PaidTimes=%d,PaySum=%s where "
                                      "AcctID=%d",
                                      qUtf8Printable(MoneySql(ARemainSum)), allTimes, RemainTimes,
                                      qUtf8Printable(MoneySql(APaySum)), ID)))
            return false;
        // The object follows the book whole, so the plan below counts with the new terms.
        RemainSum = ARemainSum;
        PaidTimes = RemainTimes;
        Times = allTimes;
        PaySum = APaySum;
        return RefreshRepayPlan();
    });
}

bool TDebtAcct::DecRemainTimes()
{
    if (!Stored()) {
        --PaidTimes;
        return true;
    }
    return RunStored("TDebtAcct.DecRemainTimes", [&] {
        --PaidTimes;
        return Query->ExecSQL(SqlFormat("update TBDebtAcct set PaidTimes=%d where AcctID=%d", PaidTimes, ID))
               && RefreshRepayPlan();
    });
}

// ------------------------------------------------------------------------------------------------
// Rate history

void TDebtAcct::LoadRates()
{
    Rates.clear();
    if (Stored()) {
        try {
            if (Query->OpenSQL(SqlFormat("select * from TBDebtRate where AcctID=%d order by TDate", ID))) {
                for (; !Query->Eof(); Query->Next()) {
                    TDebtRateData entry;
                    entry.AcctID = Query->FieldByName("AcctID")->AsInteger();
                    entry.TDate = std::floor(Query->FieldByName("TDate")->AsDateTime());
                    entry.Rate = double(Query->FieldByName("Rate")->AsLargeInt()) / 1000000.0;
                    Rates.push_back(entry);
                }
                Query->Close();
            }
        } catch (const std::exception &e) {
            Query->Close();
            LogEntityError(e, QStringLiteral("TDebtAcct.GetRates"));
        }
    }
    if (Rates.empty())
        Rates.push_back({ID, std::floor(BeginDate), GetAnnualRate()});
}

const TDebtRateList &TDebtAcct::GetRates()
{
    if (!RatesLoaded) {
        LoadRates();
        RatesLoaded = true;
    }
    return Rates;
}

void TDebtAcct::GetRateEntryAt(TDateTime Date, TDateTime &EntryDate, double &Rate)
{
    const TDebtRateList &rates = GetRates();
    const TDateTime day = std::floor(Date);
    EntryDate = std::floor(BeginDate);
    Rate = GetAnnualRate();
    if (!rates.empty()) {
        EntryDate = rates.front().TDate;
        Rate = rates.front().Rate;
    }
    for (const TDebtRateData &entry : rates) {
        if (entry.TDate >= day)
            break;
        EntryDate = entry.TDate;
        Rate = entry.Rate;
    }
}

double TDebtAcct::GetRateAt(TDateTime Date)
{
    TDateTime entryDate = 0;
    double rate = 0;
    GetRateEntryAt(Date, entryDate, rate);
    return rate;
}

bool TDebtAcct::WriteRate(double Rate, TDateTime Date)
{
    qint64 scaled = 0;
    if (!scaledRate(Rate, scaled)) {
        TErrProcess::WriteLog(QStringLiteral("TDebtAcct.SaveRate: the rate %1 is out of range").arg(Rate));
        return false;
    }
    const QByteArray day = dateSql(Date);
    if (Query->HasRecords(SqlFormat("select * from TBDebtRate where AcctID=%d and TDate=#%s#", ID, day.constData())))
        return Query->ExecSQL(SqlFormat("update TBDebtRate set Rate=%lld where AcctID=%d and TDate=#%s#", scaled, ID,
                                        day.constData()));
    return Query->ExecSQL(
        SqlFormat("insert into TBDebtRate(AcctID,TDate,Rate) values(%d,#%s#,%lld)", ID, day.constData(), scaled));
}

bool TDebtAcct::SaveRate(double Rate, TDateTime Date)
{
    if (!Stored()) // the history belongs to a stored loan; the first Save writes its opening entry
        return false;
    const TDateTime day = std::floor(Date);
    return RunStored("TDebtAcct.SaveRate", [&] {
        if (!WriteRate(Rate, day))
            return false;
        RatesLoaded = false;
        TDateTime entryDate = 0;
        double rate = 0;
        GetRateEntryAt(GetNextPayDate(), entryDate, rate);
        return entryDate != day || RecalcPaySum(true);
    });
}

bool TDebtAcct::DeleteRate(TDateTime Date)
{
    if (!Stored())
        return false;
    const TDateTime day = std::floor(Date);
    TDateTime entryDate = 0;
    double rate = 0;
    GetRateEntryAt(GetNextPayDate(), entryDate, rate); // on the list before the delete
    return RunStored("TDebtAcct.DeleteRate", [&] {
        if (!Query->ExecSQL(SqlFormat("delete from TBDebtRate where AcctID=%d and TDate=#%s#", ID,
                                      dateSql(day).constData())))
            return false;
        RatesLoaded = false;
        return entryDate != day || RecalcPaySum(true);
    });
}

bool TDebtAcct::FindRateChange(TDateTime &Date, double &Rate, TDateTime FromDate, TDateTime ToDate)
{
    Date = 0;
    Rate = 0;
    const TDebtRateList &rates = GetRates();
    if (rates.size() < 2)
        return false;
    bool found = false;
    for (const TDebtRateData &entry : rates) {
        if (FromDate <= entry.TDate && entry.TDate < ToDate) {
            Date = entry.TDate;
            Rate = entry.Rate;
            found = true;
        }
    }
    return found;
}

// ------------------------------------------------------------------------------------------------
// Pay dates

TDateTime TDebtAcct::AlignToPayDay(TDateTime Date) const
{
    const QDate day = jetdate::toDate(Date);
    const int payDay = std::min(DaysOfMonth(day.year(), day.month()), jetdate::toDate(BeginDate).day());
    return jetdate::encodeDate(day.year(), day.month(), payDay);
}

TDateTime TDebtAcct::GetLastPayDate()
{
    const TDateTime computed = incMonth(BeginDate, (Times - PaidTimes) * PayFreq);
    if (PayMode == dpmNone || !Stored())
        return computed;
    TDateTime last = computed;
    try {
        if (Query->OpenSQL(SqlFormat("select [TDate] as LastDate from TBTransaction where AcctNo1=%d and TransType in "
                                     "(%s) order by [TDate] Desc",
                                     ID, "37,38"))) {
            if (!Query->Eof())
                last = std::floor(Query->FieldByName("LastDate")->AsDateTime());
            Query->Close();
        }
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TDebtAcct.GetLastPayDate"));
    }
    return last;
}

TDateTime TDebtAcct::GetNextPayDate()
{
    if (PayMode == dpmNone)
        return jetdate::today();
    return AlignToPayDay(incMonth(GetLastPayDate(), PayFreq));
}

TDateTime TDebtAcct::StoredEndDate() { return incMonth(GetNextPayDate(), (PaidTimes - 1) * PayFreq); }

// ------------------------------------------------------------------------------------------------
// The instalment and the plan

namespace {

// Whole cents as a 64-bit count: instalments of any size keep their cents.
qint64 clampCents(double cents)
{
    constexpr double limit = 9.0e18;
    if (!(cents < limit))
        return qint64(limit);
    if (!(cents > -limit))
        return -qint64(limit);
    return qint64(cents);
}
// An amount worked out in binary that stands for a whole or half cent is taken as that cent, so
// rounding up adds no cent that is not owed and a half cent goes to the even cent.
qint64 ceilCents(double Units) { return clampCents(decimalround::ceilSteps(Units, 2)); }
qint64 roundCents(double Units) { return clampCents(decimalround::halfEvenSteps(Units, 2)); }

} // namespace

bool TDebtAcct::RecalcPaySum(bool Force)
{
    if (PayMode == dpmNone)
        return SetPaySum(0);
    const TDateTime last = GetLastPayDate();
    const TDateTime next = GetNextPayDate();
    TDateTime changeDate = 0;
    double changeRate = 0;
    const bool found = FindRateChange(changeDate, changeRate, last, next);
    if (!Force && !found)
        return true;
    const double rate = found ? changeRate : GetRateAt(next);

    double principal = 0;
    double interest = 0;
    if (Stored()) {
        TPayList list;
        CalcSchedule(PayMode, PaidTimes, list, PayFreq, rate, std::fabs(RemainSum));
        if (list.size() == 1) { // the last instalment settles the outstanding principal
            principal = std::fabs(RemainSum);
            interest = double(ceilCents(list.front().Interest)) / 100.0;
        } else if (list.size() > 1) {
            const TPayItem &first = list.front();
            const qint64 principalCents = roundCents(first.Principal);
            const qint64 totalCents =
                first.Interest == 0 ? principalCents : ceilCents(first.Principal + first.Interest);
            principal = double(principalCents) / 100.0;
            interest = double(totalCents - principalCents) / 100.0;
        }
    }
    if (PayMode == dpmEqualPayment)
        return SetPaySum(principal + interest);
    if (PayMode == dpmEqualPrincipal)
        return SetPaySum(principal);
    return true;
}

QString TDebtAcct::PlanName() const { return kPlanPrefix + Name + kPlanSuffix; }

bool TDebtAcct::WritePlan(bool NewPlan, int PlanID, bool EndFlag)
{
    const QByteArray describe = EscapeQuotes(SafeCopy(PlanName(), 1, 255)).toUtf8();
    const int cyc = PayFreq != 0 ? 1 : 0;
    const int repeatTimes = Times < 1 && cyc != 0 ? 9999999 : Times; // a repeating plan without end
    const QByteArray autoExecute = BoolSql(false).toUtf8();
    const QByteArray endFlag = BoolSql(EndFlag).toUtf8();
    if (NewPlan)
        return Query->ExecSQL(SqlFormat(
            "insert into TBschedule (AcctID,[Describe],Begindate,Cyc,Frequency,Type,RepeatTimes,AheadDays,PlanTransId,"
            "AutoExecute,ExcutedTimes,Endflag) values (%d,\"%s\",#%s#,%d,%d,%d,%d,%d,%d,%s,%d,%s)",
            ID, describe.constData(), dateSql(BeginDate).constData(), cyc, PayFreq, 3, repeatTimes, AheadDays, 0,
            autoExecute.constData(), Times - PaidTimes, endFlag.constData()));
    return Query->ExecSQL(SqlFormat("update TBschedule set AcctID=%d,[Describe]=\"%s\",Begindate=#%s#,Cyc=%d,"
                                    "Frequency=%d,RepeatTimes=%d ,AheadDays=%d , AutoExecute=%s ,ExcutedTimes=%d,"
                                    "Endflag=%s where ID=%d",
                                    ID, describe.constData(), dateSql(BeginDate).constData(), cyc, PayFreq,
                                    repeatTimes, AheadDays, autoExecute.constData(), Times - PaidTimes,
                                    endFlag.constData(), PlanID));
}

bool TDebtAcct::RefreshRepayPlan()
{
    if (!Stored())
        return true;
    int planID = -1;
    if (!Query->OpenSQL(SqlFormat("select * from TBSchedule where AcctID=%d order by ID", ID)))
        return false;
    if (!Query->Eof())
        planID = Query->FieldByName("id")->AsInteger();
    Query->Close();

    if (planID <= 0)
        return PayMode == dpmNone || WritePlan(true, 0, FWriteOff == 1 || PaidTimes <= 0);
    if (PayMode != dpmNone)
        return WritePlan(false, planID, PaidTimes <= 0);
    return Query->ExecSQL(SqlFormat("delete from TBSchedule where ID=%d", planID));
}

// ------------------------------------------------------------------------------------------------
// Counts and sums from the book

int TDebtAcct::GetPaidCount()
{
    QString text;
    Query->GetSQLValue(SqlFormat("select count([ID]) as PaidTimes from TBTransaction where AcctNo1=%d and TransType "
                                 "in (%s)",
                                 ID, "37,38"),
                       QStringLiteral("PaidTimes"), text);
    int count = 0;
    return TextToInt(text, count) ? count : 0;
}

double TDebtAcct::GetInterestSum()
{
    if (ID == 0)
        return 0;
    Currency sum;
    try {
        if (Query->OpenSQL(SqlFormat("select Sum(Amount) as InterSum from TBStatement  where AcctID=-1  and CategoryID "
                                     "in(%d,%d) and TransID in (Select Id from TBTransAction where AcctNo1=%d) ",
                                     53, 52, ID))) {
            if (!Query->Eof())
                sum = Query->FieldByName("InterSum")->AsCurrency();
            Query->Close();
        }
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TDebtAcct.GetInterestSum"));
        return 0;
    }
    return sum.toDouble();
}
