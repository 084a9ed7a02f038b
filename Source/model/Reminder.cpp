#include "Reminder.h"

#include "Book.h"
#include "IniUnt.h"
#include "Schedule.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QDate>

#include <cmath>
#include <memory>

TReminder *BookReminder = nullptr;

namespace {

const QString RemindSection = QStringLiteral("RemindSet");
const QString NoRemindKey = QStringLiteral("NoRemindDate");

QString dateText(TDateTime D) { return jetdate::toDate(D).toString(QStringLiteral("yyyy-MM-dd")); }
TDateTime dayOf(TDateTime D) { return std::floor(D); }

// This year's occurrence of a yearly day, else next year's, when it lies within Today..Today+3.
TDateTime yearlyDayWithin(TDateTime Day, TDateTime Today)
{
    const int year = jetdate::toDate(Today).year();
    for (int y : {year, year + 1}) {
        const TDateTime d = ChangeYear(y, Day);
        if (d != 0 && Today <= d && d <= Today + 3)
            return d;
    }
    return 0;
}

void loadPlans(TOwnedItemList &List, const QList<int> &IDs)
{
    List.clear();
    for (int id : IDs) {
        auto plan = std::make_unique<TSchedule>();
        if (plan->Load(id))
            List.push_back({QStringLiteral("2"), std::move(plan)});
    }
}

} // namespace

TReminder::TReminder(TLsIniFile *Ini) : FIni(Ini) {}

TDateTime TReminder::Today() const { return FixedToday != 0 ? dayOf(FixedToday) : dayOf(jetdate::today()); }

TLsIniFile *TReminder::Ini() const { return FIni ? FIni : (Settings ? Settings->IniFile() : nullptr); }

TOwnedItemList &TReminder::GetDuePlans()
{
    if (Stale()) {
        TDicList list;
        list.LoadDueSchedules(DuePlans);
    }
    return DuePlans;
}

TRemindList &TReminder::GetReminds()
{
    if (Stale())
        BuildReminds(Reminds);
    return Reminds;
}

void TReminder::BuildReminds(TRemindList &List)
{
    List.clear();
    const TDateTime today = Today();
    // Birthdays of household members.
    if (Query->OpenSQL(SqlFormat("select * from TBPerson where [type]=%d and Birth is not null", 0))) {
        for (; !Query->Eof(); Query->Next()) {
            const TDateTime d = yearlyDayWithin(Query->FieldByName("Birth")->AsDateTime(), today);
            if (d == 0)
                continue;
            RRemind r;
            r.ID = Query->FieldByName("ID")->AsInteger();
            r.RemindType = 10;
            r.ObjName = Query->FieldByName("Name")->AsString();
            const int days = static_cast<int>(d - today);
            r.RemindText = days == 0
                               ? QStringLiteral("今天是\"%1\"的生日[%2]").arg(r.ObjName, dateText(d))
                               : QStringLiteral("今天离\"%1\"的生日[%2]还有%3天").arg(r.ObjName, dateText(d)).arg(days);
            List.push_back(r);
        }
    }
    Query->Close();
    // Fixed deposits (kind 5) and loans paid by instalments (kind 6) that are open and end soon or
    // have ended.
    const QString sql = SqlFormat(
        "select a.id,a.name,b.EndDate,a.accttype from TBStdAcct a,TBDepositAcct b where a.writeOff=0 and "
        "b.acctid=a.id and b.RemindFlag=0 and a.accttype=%d and a.finished=false union select "
        "a.id,a.name,b.EndDate,a.accttype from TBStdAcct a,TBDebtAcct b where a.writeoff=0 and b.acctid=a.id and "
        "a.accttype=%d and a.finished=false and b.PayMode<>0",
        5, 6);
    if (Query->OpenSQL(sql)) {
        for (; !Query->Eof(); Query->Next()) {
            const TDateTime end = dayOf(Query->FieldByName("EndDate")->AsDateTime());
            if (end == 0 || end > today + 3)
                continue;
            RRemind r;
            r.ID = Query->FieldByName("id")->AsInteger();
            r.RemindType = Query->FieldByName("accttype")->AsInteger() == 5 ? 12 : 15;
            r.ObjName = Query->FieldByName("name")->AsString();
            r.RemindText = QStringLiteral("账户\"%1\"%2到期").arg(r.ObjName, dateText(end));
            List.push_back(r);
        }
    }
    Query->Close();
}

TRemindList &TReminder::GetBondReminds()
{
    if (!Stale())
        return BondReminds;
    BondReminds.clear();
    const TDateTime today = Today();
    if (Query->OpenSQL(QStringLiteral("select ID,TransObjID,DebtName,EndDate,PayDate1,PayDate2 from TBDebtObject "
                                      "where EndDate<>0 and (PayDate1<>0 or PayDate2<>0)"))) {
        for (; !Query->Eof(); Query->Next()) {
            RRemind base;
            base.ID = Query->FieldByName("ID")->AsInteger();
            base.RemindType = 9;
            base.ObjectID = Query->FieldByName("TransObjID")->AsInteger();
            base.ObjName = Query->FieldByName("DebtName")->AsString();
            auto add = [&](TDateTime D, const QString &What) {
                RRemind r = base;
                r.RemindText = QStringLiteral("国债\"%1\"%2%3").arg(base.ObjName, dateText(D), What);
                BondReminds.push_back(r);
            };
            const TDateTime end = dayOf(Query->FieldByName("EndDate")->AsDateTime());
            if (today <= end && end <= today + 3)
                add(end, QStringLiteral("到期"));
            const TDateTime pay1 = dayOf(Query->FieldByName("PayDate1")->AsDateTime());
            const TDateTime pay2 = dayOf(Query->FieldByName("PayDate2")->AsDateTime());
            for (TDateTime pay : {pay1, pay2 != pay1 ? pay2 : 0.0}) {
                if (pay == 0)
                    continue;
                if (const TDateTime d = yearlyDayWithin(pay, today); d != 0)
                    add(d, QStringLiteral("即将付息"));
            }
        }
    }
    Query->Close();
    return BondReminds;
}

TOwnedItemList &TReminder::GetTodayExecutedPlans()
{
    QList<int> ids;
    if (Query->OpenSQL(SqlFormat("select id from TBSchedule where type>1 and LastDate=#%s#",
                                 qUtf8Printable(dateText(Today())))))
        for (; !Query->Eof(); Query->Next())
            ids << Query->FieldByName("id")->AsInteger();
    Query->Close();
    loadPlans(TodayExecutedPlans, ids);
    return TodayExecutedPlans;
}

QString TReminder::Counts() const
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(DuePlans.size())
        .arg(Reminds.size())
        .arg(BondReminds.size())
        .arg(TodayExecutedPlans.size());
}

bool TReminder::HasReminds()
{
    const QString before = Counts();
    GetBondReminds();
    GetDuePlans();
    GetReminds();
    GetTodayExecutedPlans();
    const QString after = Counts();
    if (Seen && before == after)
        return false;
    return !DuePlans.empty() || !Reminds.empty() || !BondReminds.empty() || !TodayExecutedPlans.empty();
}

bool TReminder::IsKindOn(int Kind)
{
    bool on = false;
    if (Query->OpenSQL(SqlFormat("select * from TBRemindTypeSet where id=%d", Kind)) && !Query->Eof())
        on = Query->FieldByName("IsRemind")->AsBoolean();
    Query->Close();
    return on;
}

bool TReminder::SetKindOn(int Kind, bool On)
{
    const bool ok = Query->ExecSQL(
        SqlFormat("update TBRemindTypeSet set IsRemind=%s where id=%d", qUtf8Printable(BoolSql(On)), Kind));
    MarkBookChanged();
    return ok;
}

bool TReminder::OpenSettings(TLsQuery *AQuery, int Kind)
{
    return AQuery->OpenSQL(SqlFormat("select * from TBRemindSetting where RemindType=%d", Kind));
}

bool TReminder::SettingExists(int Kind, int ObjectID, int ExceptID)
{
    return Query->HasRecords(SqlFormat("select * from tbremindsetting where RemindType=%d and ObjectID=%d and id<>%d",
                                       Kind, ObjectID, ExceptID));
}

bool TReminder::DeleteRemind(int Kind, int SettingID)
{
    const bool ok = (Kind == 5 || Kind == 13 || Kind == 14)
                        ? Query->ExecSQL(SqlFormat("update TBRemindTypeSet set isremind=false where id=%d", 5))
                        : Query->ExecSQL(SqlFormat("delete from tbremindsetting where id=%d", SettingID));
    MarkBookChanged();
    return ok;
}

bool TReminder::SetCreditLimitRemind(int AcctID, Currency Point)
{
    const QString amount = Point.toString(4);
    bool ok;
    if (!Query->HasRecords(SqlFormat("select * from TBRemindSetting where RemindType=2 and ObjectID=%d", AcctID)))
        ok = Query->ExecSQL(SqlFormat("insert into TBRemindSetting(RemindType,ObjectID,MaxValue) values(2,%d,%s)",
                                      AcctID, qUtf8Printable(amount)));
    else
        ok = Query->ExecSQL(SqlFormat("update TBRemindSetting set MaxValue=%s where RemindType=2 and ObjectID=%d",
                                      qUtf8Printable(amount), AcctID));
    MarkBookChanged();
    return ok;
}

double TReminder::GetBudgetTolerance()
{
    QString value;
    Query->GetSQLValue(SqlFormat("select * from TBRemindSetting where RemindType=%d and ObjectID=0", 5),
                       QStringLiteral("MinValue"), value);
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    return ok ? v : 0.1;
}

bool TReminder::SetBudgetTolerance(double Value)
{
    // Both statements or neither: a failed insert must not lose the old tolerance.
    TSaveUnit unit(Query);
    if (!unit.Started())
        return false;
    if (!Query->ExecSQL(SqlFormat("delete * from TBRemindSetting where RemindType=%d and ObjectID=0", 5)))
        return false;
    if (!Query->ExecSQL(SqlFormat("insert into TBRemindSetting(RemindType,ObjectID,MinValue) values(%d,0,%s)", 5,
                                  qUtf8Printable(QString::number(Value, 'f', 4)))))
        return false;
    return unit.Commit();
}

void TReminder::GetMaturityDays(QStringList *List, TDateTime FromDate, TDateTime ToDate)
{
    if (!List)
        return;
    const QString sql = SqlFormat(
        "(select a.id,a.name,b.EndDate from TBStdAcct a,TBDepositAcct b where a.writeOff=0 and b.acctid=a.id and "
        "b.RemindFlag=0 and a.accttype=%d and a.finished=false) union(select a.id,a.name,b.EndDate from TBStdAcct "
        "a,TBDebtAcct b where a.writeoff=0 and b.acctid=a.id and a.accttype=%d and a.finished=false)",
        5, 6);
    if (Query->OpenSQL(sql))
        for (; !Query->Eof(); Query->Next()) {
            const TDateTime end = dayOf(Query->FieldByName("EndDate")->AsDateTime());
            if (end >= dayOf(FromDate) && end <= ToDate)
                *List << QStringLiteral("%1|账户\"%2\"到期")
                             .arg(jetdate::formatDate(end), Query->FieldByName("Name")->AsString());
        }
    Query->Close();
}

bool TReminder::IsNoRemindToday()
{
    TLsIniFile *ini = Ini();
    if (!ini)
        return false;
    const TDateTime d = dayOf(ini->ReadDate(RemindSection, NoRemindKey, 0));
    return d != 0 && d == Today();
}

void TReminder::SetNoRemindToday(bool On)
{
    TLsIniFile *ini = Ini();
    if (!ini)
        return;
    if (On)
        ini->WriteString(RemindSection, NoRemindKey, dateText(Today()));
    else
        ini->DeleteKey(RemindSection, NoRemindKey);
}

void TReminder::GetAutoPlans(QList<QPair<QString, int>> &List)
{
    List.clear();
    if (Query->OpenSQL(QStringLiteral("select id,[Describe] from TBSchedule where [type]=3 and AutoExecute=true and "
                                      "ExcutedTimes<RepeatTimes")))
        for (; !Query->Eof(); Query->Next())
            List.append({Query->FieldByName("Describe")->AsString(), Query->FieldByName("id")->AsInteger()});
    Query->Close();
}

void RunAutoPlans()
{
    TReminder reminder;
    QList<QPair<QString, int>> plans;
    reminder.GetAutoPlans(plans);
    for (const auto &p : plans) {
        TPlanTrans plan;
        if (plan.Load(p.second) && plan.AutoExecute && plan.Transaction())
            plan.AutoExecutePlan();
    }
}

void GetRemindKindName(int Kind, QString &Name)
{
    static const QHash<int, QString> names = {
        {1, QStringLiteral("账户余额")},     {2, QStringLiteral("信用卡透支限额")}, {3, QStringLiteral("证券市价")},
        {4, QStringLiteral("基金价格")},     {5, QStringLiteral("收支预算")},       {6, QStringLiteral("计划执行")},
        {8, QStringLiteral("计划执行")},     {7, QStringLiteral("已自动执行")},     {9, QStringLiteral("国债到期")},
        {10, QStringLiteral("生日提醒")},    {11, QStringLiteral("今日已执行计划")}, {12, QStringLiteral("账户到期")},
        {15, QStringLiteral("账户到期")},    {13, QStringLiteral("预算收入")},      {14, QStringLiteral("预算支出")},
        {16, QStringLiteral("理财目标到期")}};
    const auto it = names.constFind(Kind);
    if (it != names.constEnd())
        Name = *it;
}

void InstallReminderLinks()
{
    if (!PlansChangedLink)
        PlansChangedLink = [](int Count) {
        if (BookReminder)
            BookReminder->RefreshStamp = Count;
    };
    if (!TBook::Hooks().ResetReminders)
        TBook::Hooks().ResetReminders = [] {
        if (!BookReminder)
            BookReminder = new TReminder();
        BookReminder->RefreshStamp = -1;
    };
}

// ---- Goals ---------------------------------------------------------------------------------------

bool TGoal::Load(int AID)
{
    bool found = false;
    if (Query->OpenSQL(SqlFormat("select * from TBGoalSetting where ID=%d", AID)) && !Query->Eof()) {
        ID = AID;
        Name = Query->FieldByName("Name")->AsString();
        BeginDate = dayOf(Query->FieldByName("BeginDate")->AsDateTime());
        EndDate = dayOf(Query->FieldByName("EndDate")->AsDateTime());
        GoalValue = Query->FieldByName("GoalValue")->AsCurrency();
        GoalType = Query->FieldByName("GoalType")->AsInteger();
        found = true;
        Loaded = true;
    }
    Query->Close();
    return found;
}

bool TGoal::OpenGoals(TLsQuery *AQuery, int GoalType)
{
    return AQuery->OpenSQL(GoalType == -1 ? QStringLiteral("select * from TBGoalSetting ")
                                          : SqlFormat("select * from TBGoalSetting where GoalType=%d", GoalType));
}

int TGoal::GetMaxID(TLsQuery *AQuery)
{
    QString value;
    AQuery->GetSQLValue(QStringLiteral("select Max(ID) as Mid from TBGoalSetting"), QStringLiteral("Mid"), value);
    return value.toInt();
}

bool TGoal::NameExists(TLsQuery *AQuery, const QString &AName, int ExceptID)
{
    QString name = AName;
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return AQuery->HasRecords(
        SqlFormat("select * from TBGoalSetting where Name=\"%s\" and ID <>%d", qUtf8Printable(name), ExceptID));
}

bool TGoal::DeleteAcctRelations(TLsQuery *AQuery, int GoalID)
{
    try {
        return AQuery->ExecSQL(SqlFormat("Delete From TBGoalAcctRelation where GoalID=%d", GoalID));
    } catch (const std::exception &) {
        return false;
    }
}

bool TGoalAcctRelation::Save()
{
    return Query->ExecSQL(
        SqlFormat("Insert into TBGoalAcctRelation (GoalID, AcctID) values(%d, %d)", GoalID, AcctID));
}
