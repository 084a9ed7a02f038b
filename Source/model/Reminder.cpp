#include "Reminder.h"

#include "Budget.h"
#include "AcctKinds.h"
#include "Book.h"
#include "BudgetQuery.h"
#include "FillDropDown.h"
#include "IniUnt.h"
#include "PriceMemory.h"
#include "Schedule.h"
#include "SettingUT.h"
#include "StdAcct.h"
#include "tvUtils.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

TReminder *BookReminder = nullptr;

namespace {

const QString RemindSection = QStringLiteral("RemindSet");
const QString NoRemindKey = QStringLiteral("NoRemindDate");

QString reminderDateText(TDateTime D) { return jetdate::toDate(D).toString(QStringLiteral("yyyy-MM-dd")); }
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

// An amount with thousands separators and Decimals places: "1,234.50".
QString amountText(Currency Value, int Decimals)
{
    QString text = Value.toString(Decimals);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        dot = int(text.size());
    for (int at = dot - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return negative ? QLatin1Char('-') + text : text;
}

// "(" + the currency's name + ")", or nothing when it has no name.
QString currencySuffix(int CurrType)
{
    const QString name = GetCurrencyName(CurrType);
    return name.trimmed().isEmpty() ? QString() : QStringLiteral("(%1)").arg(name);
}

int textCount(const TRemindList &List)
{
    return int(std::count_if(List.begin(), List.end(), [](const RRemind &R) { return !R.RemindText.isEmpty(); }));
}

int reminderBaseCurrency()
{
    if (TheBusiSetting)
        return TheBusiSetting->GetBaseCurrency();
    TBusiSetting setting;
    setting.Load();
    return setting.GetBaseCurrency();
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
    if (!Stale())
        return DuePlans;
    // One read of the running plans; only those that fall due become plan objects (reading each
    // plan by itself made the list slow in a book of thousands of plans).
    DuePlans.clear();
    QSet<int> loanAccts;
    if (Query->OpenSQL(QStringLiteral("select ID from TBStdAcct where AcctType=6")))
        for (; !Query->Eof(); Query->Next())
            loanAccts.insert(Query->FieldByName("ID")->AsInteger());
    Query->Close();
    if (!Query->OpenSQL(QStringLiteral("select * from TBSchedule where Type>1 and (RepeatTimes>ExcutedTimes and EndFlag=false)")))
        return DuePlans;
    const QDate today = jetdate::toDate(jetdate::today());
    for (; !Query->Eof(); Query->Next()) {
        auto plan = std::make_unique<TSchedule>();
        plan->ID = Query->FieldByName("ID")->AsInteger();
        plan->Describe = Query->FieldByName("Describe")->AsString();
        plan->Type = Query->FieldByName("Type")->AsInteger();
        plan->Cyc = quint8(Query->FieldByName("Cyc")->AsInteger());
        plan->AcctId = Query->FieldByName("AcctId")->AsInteger();
        plan->BeginDate = Query->FieldByName("Begindate")->AsDateTime();
        plan->Frequency = Query->FieldByName("Frequency")->AsInteger();
        plan->RepeatTimes = Query->FieldByName("repeattimes")->AsInteger();
        plan->EndFlag = Query->FieldByName("endflag")->AsBoolean();
        plan->AutoExecute = Query->FieldByName("AutoExecute")->AsBoolean();
        plan->AheadDays = Query->FieldByName("AheadDays")->AsInteger();
        plan->PlanTransId = Query->FieldByName("PlanTransId")->AsInteger();
        plan->ExcutedTimes = Query->FieldByName("ExcutedTimes")->AsInteger();
        plan->LastDate = std::floor(Query->FieldByName("LastDate")->AsDateTime());
        plan->Loaded = true;
        TDateTime next = 0;
        try {
            const bool loan = plan->AcctId > 0 && loanAccts.contains(plan->AcctId);
            next = TSchedule::CalcDate(loan ? plan->ExcutedTimes + 1 : plan->ExcutedTimes, plan->Cyc, plan->Frequency,
                                       plan->BeginDate);
        } catch (const std::exception &e) {
            // A next date beyond the year 9999 never falls due.
            LogEntityError(e, QStringLiteral("TReminder.GetDuePlans"));
            continue;
        }
        // By date only: due when the next date is not after today plus the advance days.
        if (jetdate::toDate(next) > today.addDays(plan->AheadDays))
            continue;
        DuePlans.push_back({QStringLiteral("2"), std::move(plan)});
    }
    Query->Close();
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
    if (IsKindOn(1))
        AddBalanceReminds(List);
    if (IsKindOn(2))
        AddCreditCardReminds(List);
    CheckSecurities(List);
    CheckFunds(List);
    CheckBirthdays(List);
    CheckMaturities(List);
}

void TReminder::CheckSecurities(TRemindList &List)
{
    if (IsKindOn(3))
        AddPriceReminds(List, 3);
}

void TReminder::CheckFunds(TRemindList &List)
{
    if (IsKindOn(4))
        AddPriceReminds(List, 4);
}

void TReminder::AddBalanceReminds(TRemindList &List)
{
    TLsQuery settings;
    if (!OpenSettings(&settings, 1))
        return;
    for (; !settings.Eof(); settings.Next()) {
        TStdAcct acct;
        if (!acct.Load(settings.FieldByName("ObjectID")->AsInteger()))
            continue;
        RRemind r;
        r.ID = settings.FieldByName("ID")->AsInteger();
        r.RemindType = 1;
        r.ObjectID = acct.ID;
        r.MinValue = settings.FieldByName("MinValue")->AsCurrency();
        r.MaxValue = settings.FieldByName("MaxValue")->AsCurrency();
        r.CurrentValue = Currency::fromDouble(acct.GetBalance());
        r.ObjName = acct.Name;
        r.ListText = QStringLiteral("账户余额提醒");
        const QString suffix = currencySuffix(acct.CurrType);
        if (r.MinValue > r.CurrentValue)
            r.RemindText = QStringLiteral("账户\"%1\"余额比账户最小限额低%2元%3")
                               .arg(r.ObjName, amountText(r.MinValue - r.CurrentValue, 2), suffix);
        else if (!r.MaxValue.isZero() && r.CurrentValue > r.MaxValue) // a maximum of 0 is no maximum
            r.RemindText = QStringLiteral("账户\"%1\"余额比账户最大限额高%2元%3")
                               .arg(r.ObjName, amountText(r.CurrentValue - r.MaxValue, 2), suffix);
        else
            continue;
        List.push_back(r);
    }
}

void TReminder::AddCreditCardReminds(TRemindList &List)
{
    TLsQuery settings;
    if (!OpenSettings(&settings, 2))
        return;
    for (; !settings.Eof(); settings.Next()) {
        TCreditCardAcct card;
        if (!card.Load(settings.FieldByName("ObjectID")->AsInteger()))
            continue;
        const Currency balance = Currency::fromDouble(card.GetBalance());
        if (balance > Currency())
            continue;
        RRemind r;
        r.ID = settings.FieldByName("ID")->AsInteger();
        r.RemindType = 2;
        r.ObjectID = card.ID;
        r.MinValue = settings.FieldByName("MinValue")->AsCurrency();
        r.MaxValue = settings.FieldByName("MaxValue")->AsCurrency(); // the reminder point
        r.CurrentValue = -balance;                                    // the overdraft
        r.ObjName = card.Name;
        r.ListText = QStringLiteral("账户余额提醒");
        const QString suffix = currencySuffix(card.CurrType);
        if (r.MaxValue < r.CurrentValue) {
            RRemind point = r;
            point.RemindText = QStringLiteral("信用卡账户\"%1\"透支超过提醒点%2元%3")
                                   .arg(r.ObjName, amountText(r.CurrentValue - r.MaxValue, 2), suffix);
            List.push_back(point);
        }
        const Currency limit = Currency::fromDouble(card.Limited);
        if (r.CurrentValue > limit) {
            r.RemindText = QStringLiteral("信用卡账户\"%1\"透支超过限额%2元%3")
                               .arg(r.ObjName, amountText(r.CurrentValue - limit, 2), suffix);
            List.push_back(r);
        }
    }
}

void TReminder::AddPriceReminds(TRemindList &List, int Kind)
{
    // The latest price of each object with a setting: one row of its latest price date.
    const char *sql =
        Kind == 3
            ? "SELECT a.ID,a.ObjectID,a.MinValue,a.MaxValue ,(select SecuName from TBsecurities where "
              "TransObjID=a.ObjectID) as ObjName,(select top 1 MessureQuant from TBStdPrice where ObjectID=a.ObjectID "
              "and PriceDate =(select max(PriceDate) from TBstdPrice where ObjectID=a.ObjectID)) as CurrentValue From "
              "TBRemindSetting as a where remindtype=%d;"
            : "SELECT a.ID,a.ObjectID,a.MinValue,a.MaxValue ,(select ShortName from TBOpenFund where "
              "TransObjID=a.ObjectID) as ObjName,(select top 1 MessureQuant from TBStdPrice where ObjectID=a.ObjectID "
              "and PriceDate =(select max(PriceDate) from TBstdPrice where ObjectID=a.ObjectID)) as CurrentValue From "
              "TBRemindSetting as a where remindtype=%d;";
    const QString what = Kind == 3 ? QStringLiteral("证券") : QStringLiteral("基金");
    TLsQuery rows;
    if (!rows.OpenSQL(SqlFormat(sql, Kind)))
        return;
    for (; !rows.Eof(); rows.Next()) {
        // An object without any price has no price to compare.
        if (rows.FieldByName("CurrentValue")->IsNull())
            continue;
        RRemind r;
        r.ID = rows.FieldByName("ID")->AsInteger();
        r.RemindType = quint8(Kind);
        r.ObjectID = rows.FieldByName("ObjectID")->AsInteger();
        r.MinValue = rows.FieldByName("MinValue")->AsCurrency();
        r.MaxValue = rows.FieldByName("MaxValue")->AsCurrency();
        r.CurrentValue = rows.FieldByName("CurrentValue")->AsCurrency();
        r.ObjName = rows.FieldByName("ObjName")->AsString();
        r.ListText = Kind == 3 ? QStringLiteral("证券行情提醒") : QStringLiteral("基金行情提醒");
        if (r.MinValue > r.CurrentValue)
            r.RemindText = QStringLiteral("%1\"%2\"行情低于提醒设置%3元")
                               .arg(what, r.ObjName, amountText(r.MinValue - r.CurrentValue, 4));
        else if (!r.MaxValue.isZero() && r.CurrentValue > r.MaxValue) // a high price of 0 is no upper limit
            r.RemindText = QStringLiteral("%1\"%2\"行情超出提醒设置%3元")
                               .arg(what, r.ObjName, amountText(r.CurrentValue - r.MaxValue, 4));
        else
            continue;
        List.push_back(r);
    }
}

void TReminder::CheckBirthdays(TRemindList &List)
{
    const TDateTime today = Today();
    // Birthdays of household members.
    if (Query->OpenSQL(SqlFormat("select * from TBPerson where [type]=%d and Birth is not null", 0))) {
        for (; !Query->Eof(); Query->Next()) {
            // A member saved without a birthday keeps the empty date (day 0): nothing to remind.
            const TDateTime birth = dayOf(Query->FieldByName("Birth")->AsDateTime());
            if (birth == 0)
                continue;
            const TDateTime d = yearlyDayWithin(birth, today);
            if (d == 0)
                continue;
            RRemind r;
            r.ID = Query->FieldByName("ID")->AsInteger();
            r.RemindType = 10;
            r.ObjName = Query->FieldByName("Name")->AsString();
            const int days = static_cast<int>(d - today);
            r.ListText = QStringLiteral("生日提醒");
            r.RemindText = days == 0 ? QStringLiteral("今天是\"%1\"的生日[%2]").arg(r.ObjName, reminderDateText(d))
                                     : QStringLiteral("今天离\"%1\"的生日[%2]还有%3天")
                                           .arg(r.ObjName, reminderDateText(d), QString::number(days));
            List.push_back(r);
        }
    }
    Query->Close();
}

void TReminder::CheckMaturities(TRemindList &List)
{
    const TDateTime today = Today();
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
            r.ListText = QStringLiteral("账户到期提醒");
            r.RemindText = QStringLiteral("账户\"%1\"%2到期").arg(r.ObjName, reminderDateText(end));
            List.push_back(r);
        }
    }
    Query->Close();
}

TRemindList &TReminder::GetBudgetReminds()
{
    if (!Stale())
        return BudgetReminds;
    BudgetReminds.clear();
    if (IsKindOn(5))
        BuildBudgetReminds(BudgetReminds);
    return BudgetReminds;
}

void TReminder::BuildBudgetReminds(TRemindList &List)
{
    // The budget the pages chose; the book's current budget when none was handed over.
    const int budgetID = BudgetID > 0 ? BudgetID : CurrentBudgetOrNone();
    if (budgetID <= 0)
        return;
    const QDate today = jetdate::toDate(Today());
    TBudgetQuery query;
    TBudgetActualList lines;
    // The amounts come in the budget's currency, which also names the texts' currency.
    const QString suffix = currencySuffix(query.GetMonthItems(budgetID, today.year(), today.month(), lines));
    const double tolerance = GetBudgetTolerance();
    for (const BudgetActualRecord &line : lines) {
        RRemind r;
        r.RemindType = line.CType == 1 ? 13 : line.CType == 2 ? 14 : 5;
        r.ObjectID = line.CType;
        r.MaxValue = Currency::fromDouble(line.BudgetSum);
        r.CurrentValue = Currency::fromDouble(line.ActualAMT);
        r.ObjName = line.CName;
        r.ListText = QStringLiteral("预算提醒");
        const Currency d = r.CurrentValue - r.MaxValue;
        const double deviation = r.MaxValue.isZero() ? tolerance + 1
                                                     : std::fabs(d.toDouble()) / std::fabs(r.MaxValue.toDouble());
        if ((line.CType == 1 || line.CType == 2) && deviation >= tolerance) {
            QString name = line.CName;
            name.remove(BudgetChildMark);
            const QString amount = amountText(d < Currency() ? -d : d, 2);
            const bool income = line.CType == 1;
            const QString head = income ? QStringLiteral("本月实际收入\"%1\"").arg(name)
                                        : QStringLiteral("本月实际支出\"%1\"").arg(name);
            if (d.isZero())
                r.RemindText = head + (income ? QStringLiteral("与该项预算收入持平") : QStringLiteral("与该项预算支出持平"));
            else if (income)
                r.RemindText = head
                               + (d < Currency() ? QStringLiteral("低于该项预算收入") : QStringLiteral("超过该项预算收入"))
                               + amount + QStringLiteral("元") + suffix;
            else // expense amounts are negative: below the budget is spending more
                r.RemindText = head
                               + (d < Currency() ? QStringLiteral("超过该项预算支出") : QStringLiteral("低于该项预算支出"))
                               + amount + QStringLiteral("元") + suffix;
        }
        List.push_back(r);
    }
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
                r.ListText = QStringLiteral("国债提醒");
                r.RemindText = QStringLiteral("国债\"%1\"%2%3").arg(base.ObjName, reminderDateText(D), What);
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
                                 qUtf8Printable(reminderDateText(Today())))))
        for (; !Query->Eof(); Query->Next())
            ids << Query->FieldByName("id")->AsInteger();
    Query->Close();
    loadPlans(TodayExecutedPlans, ids);
    return TodayExecutedPlans;
}

TRemindList &TReminder::GetGoalReminds()
{
    if (!Stale())
        return GoalReminds;
    GoalReminds.clear();
    AddGoalReminds(false);
    AddGoalReminds(true);
    return GoalReminds;
}

void TReminder::AddGoalReminds(bool AllAccounts)
{
    const TDateTime today = Today();
    std::vector<TGoalResultItem> goals;
    TLsQuery q;
    if (q.OpenSQL(AllAccounts ? QStringLiteral("select a.* from TBGoalSetting a where  a.id in (select goalid from "
                                               "TBGoalAcctRelation b where b.acctid=0)")
                              : QStringLiteral("select a.* from TBGoalSetting a where  a.id in (select goalid from "
                                               "TBGoalAcctRelation b where b.acctid>0)")))
        for (; !q.Eof(); q.Next()) {
            TGoalResultItem goal;
            goal.EndDate = dayOf(q.FieldByName("EndDate")->AsDateTime());
            if (goal.EndDate != today)
                continue;
            goal.ID = q.FieldByName("ID")->AsInteger();
            goal.GoalType = q.FieldByName("GoalType")->AsInteger();
            goal.Name = q.FieldByName("Name")->AsString();
            goal.BeginDate = dayOf(q.FieldByName("BeginDate")->AsDateTime());
            goal.GoalValue = q.FieldByName("GoalValue")->AsCurrency().toDouble();
            goals.push_back(goal);
        }
    q.Close();
    if (goals.empty())
        return;

    const int base = reminderBaseCurrency();
    for (TGoalResultItem &goal : goals) {
        const QString sql =
            AllAccounts ? QStringLiteral("SELECT c.TransObjectID,c.Amount,c.TransDate,d.ObjectTypeID,e.AcctType FROM "
                                         "TBStatement AS c ,TBStdTransObject AS d ,TbStdAcct As e WHERE "
                                         "c.transObjectid=d.Transobjid and c.Acctid=e.id and c.acctid>0")
                        : SqlFormat("SELECT c.TransObjectID,c.Amount,c.TransDate,d.ObjectTypeID FROM TBGoalAcctRelation "
                                    "AS b, TBStatement AS c ,TBStdTransObject AS d WHERE b.GoalID=%d AND b.AcctID>0 AND "
                                    "b.AcctID=c.acctid And c.transObjectid=d.Transobjid",
                                    goal.ID);
        Currency value;
        if (q.OpenSQL(sql))
            for (; !q.Eof(); q.Next()) {
                const bool money = q.FieldByName("ObjectTypeID")->AsInteger() == 1;
                if ((goal.GoalType == 0 && !money) || (goal.GoalType == 2 && money))
                    continue;
                // A securities goal over all accounts counts the stock accounts only.
                if (AllAccounts && goal.GoalType == 2 && q.FieldByName("AcctType")->AsInteger() != atSecurity)
                    continue;
                if (dayOf(q.FieldByName("TransDate")->AsDateTime()) > today)
                    continue;
                const int object = q.FieldByName("TransObjectID")->AsInteger();
                const double rate = PriceMemory ? PriceMemory->GetRate(object, base) : 1.0;
                value += Currency::fromDouble(q.FieldByName("Amount")->AsCurrency().toDouble() * rate);
            }
        q.Close();
        goal.CurrentValue = value.toDouble();

        RRemind r;
        r.ID = goal.ID;
        r.RemindType = 16;
        r.ObjName = goal.Name;
        r.ListText = QStringLiteral("理财目标到期");
        r.RemindText = QStringLiteral("理财目标\"%1\"%2")
                           .arg(goal.Name, Currency::fromDouble(goal.GoalValue) > value ? QStringLiteral("未达到")
                                                                                         : QStringLiteral("达到"));
        GoalReminds.push_back(r);
    }
}

QString TReminder::Counts() const
{
    // Budget lines within the tolerance are listed without a text: nothing to tell.
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(DuePlans.size())
        .arg(Reminds.size())
        .arg(textCount(BudgetReminds))
        .arg(BondReminds.size())
        .arg(GoalReminds.size());
}

bool TReminder::HasReminds()
{
    const QString before = Counts();
    GetBondReminds();
    GetDuePlans();
    GetReminds();
    GetBudgetReminds();
    GetTodayExecutedPlans();
    const QString after = Counts();
    if (Seen && before == after)
        return false;
    return !DuePlans.empty() || !Reminds.empty() || textCount(BudgetReminds) > 0 || !BondReminds.empty()
           || !GoalReminds.empty();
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

bool TReminder::OpenCreditCardAccts(TLsQuery *AQuery)
{
    return AQuery->OpenSQL(QStringLiteral("select * from TBCreditCardAcct"));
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

QString TReminder::RMaturity::Text() const { return QStringLiteral("账户“%1”到期").arg(Name); }

QList<TReminder::RMaturity> TReminder::GetMaturityDays(TDateTime FromDate, TDateTime ToDate)
{
    QList<RMaturity> result;
    const QString sql = SqlFormat(
        "(select a.id,a.name,b.EndDate from TBStdAcct a,TBDepositAcct b where a.writeOff=0 and b.acctid=a.id and "
        "b.RemindFlag=0 and a.accttype=%d and a.finished=false) union(select a.id,a.name,b.EndDate from TBStdAcct "
        "a,TBDebtAcct b where a.writeoff=0 and b.acctid=a.id and a.accttype=%d and a.finished=false)",
        5, 6);
    if (Query->OpenSQL(sql))
        for (; !Query->Eof(); Query->Next()) {
            const TDateTime end = dayOf(Query->FieldByName("EndDate")->AsDateTime());
            if (end >= dayOf(FromDate) && end <= ToDate)
                result << RMaturity{end, Query->FieldByName("id")->AsInteger(), Query->FieldByName("Name")->AsString()};
        }
    Query->Close();
    return result;
}

void TReminder::GetMaturityDays(QStringList *List, TDateTime FromDate, TDateTime ToDate)
{
    if (!List)
        return;
    for (const RMaturity &m : GetMaturityDays(FromDate, ToDate))
        *List << QStringLiteral("%1|账户\"%2\"到期").arg(jetdate::formatDate(m.Date), m.Name);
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
        ini->WriteString(RemindSection, NoRemindKey, reminderDateText(Today()));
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
    // The due-plan list of the store asks the model for each plan's next date and notice.
    TDicListModelLink lists = GetDicListModelLink();
    if (!lists.LoadSchedule) {
        lists.LoadSchedule = [](int ScheduleID, TDateTime &NextDate, int &AheadDays) -> std::unique_ptr<TtvObject> {
            auto plan = std::make_unique<TSchedule>();
            if (!plan->Load(ScheduleID))
                return nullptr;
            try {
                NextDate = plan->GetNextDate();
            } catch (const std::exception &e) {
                // A next date beyond the year 9999 never falls due.
                LogEntityError(e, QStringLiteral("TReminder.GetDuePlans"));
                return nullptr;
            }
            AheadDays = plan->AheadDays;
            return plan;
        };
        SetDicListModelLink(std::move(lists));
    }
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
    if (!TBook::Hooks().RunAutoPlans)
        TBook::Hooks().RunAutoPlans = [] {
        RunAutoPlans();
        // The plans just entered stamp the engine; what an open brings is still to be looked at.
        if (BookReminder)
            BookReminder->RefreshStamp = -1;
    };
}

void FreeBookReminder()
{
    delete BookReminder;
    BookReminder = nullptr;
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
    return AQuery->HasRecords(SqlFormat("select * from TBGoalSetting where Name=\"%s\" and ID <>%d",
                                        qUtf8Printable(EscapeQuotes(AName)), ExceptID));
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
