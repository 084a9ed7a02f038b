#pragma once
// The reminder engine: what the user should be told about today (birthdays, bonds, accounts that
// reach their end date, plans that fall due or ran today), the reminder switches and limits of the
// book, and the financial goals (TGoal, TGoalAcctRelation).
#include "BusinessUT.h"
#include "Currency.h"
#include "DicList.h"
#include "JetDate.h"

#include <QString>
#include <QStringList>

#include <vector>

class TLsIniFile;

// One reminder line.
struct RRemind
{
    int ID = 0;
    quint8 RemindType = 0;
    int ObjectID = 0;
    Currency MinValue;
    Currency MaxValue;
    QString RemindText;
    Currency CurrentValue;
    QString ObjName;
};
using TRemindList = std::vector<RRemind>;

class TReminder : public TBaseObject
{
public:
    // Ini: where the "no reminders today" date lives; nullptr takes the settings' ini file.
    explicit TReminder(TLsIniFile *Ini = nullptr);

    bool Load(int) override { return true; }
    bool Save() override { return true; }

    TOwnedItemList &GetDuePlans();
    TRemindList &GetReminds();
    TRemindList &GetBondReminds();
    TOwnedItemList &GetTodayExecutedPlans();

    // Birthdays (kind 10) and account end dates (12, 15) into List.
    void BuildReminds(TRemindList &List);
    bool HasReminds();

    bool IsKindOn(int Kind);
    bool SetKindOn(int Kind, bool On);
    bool OpenSettings(TLsQuery *AQuery, int Kind);
    bool SettingExists(int Kind, int ObjectID, int ExceptID);
    bool DeleteRemind(int Kind, int SettingID);
    bool SetCreditLimitRemind(int AcctID, Currency Point);
    double GetBudgetTolerance();
    bool SetBudgetTolerance(double Value);
    // Lines "date|账户"name"到期" of deposit and loan accounts ending within the range.
    void GetMaturityDays(QStringList *List, TDateTime FromDate, TDateTime ToDate);
    static void ClearReminds(TRemindList &List) { List.clear(); }
    void SetSeen(bool Value) { Seen = Value; }
    TReminder *SetForceRefresh(bool Value)
    {
        ForceRefresh = Value;
        return this;
    }
    bool IsNoRemindToday();
    void SetNoRemindToday(bool On);
    // The automatic plans with runs left: text the description, object the plan ID (as TtvObject-less
    // pairs).
    void GetAutoPlans(QList<QPair<QString, int>> &List);

    // The day the engine takes as today; 0 (the default) is the clock's today.
    TDateTime FixedToday = 0;

    TOwnedItemList DuePlans;
    TRemindList Reminds;
    TRemindList BondReminds;
    TOwnedItemList TodayExecutedPlans;
    bool Seen = false;
    bool FirstShow = true;
    bool ForceRefresh = false;
    int BudgetID = 0;
    int RefreshStamp = -1;

private:
    TDateTime Today() const;
    bool Stale() const { return ForceRefresh || RefreshStamp != DataChangeCount; }
    QString Counts() const;
    TLsIniFile *Ini() const;
    TLsIniFile *FIni;
};

// The book's engine (nullptr until a book opens) and the links that keep it informed: the plan
// link stamps it, the book's open resets it, the book's end frees it.
extern TReminder *BookReminder;
void InstallReminderLinks();

// Enters every due automatic plan; called once when a book has been opened.
void RunAutoPlans();
// The name of a reminder kind; Name stays as it is for an unknown kind.
void GetRemindKindName(int Kind, QString &Name);

class TGoal : public TBaseObject
{
public:
    bool Load(int AID) override;
    static bool OpenGoals(TLsQuery *AQuery, int GoalType);
    static int GetMaxID(TLsQuery *AQuery);
    static bool NameExists(TLsQuery *AQuery, const QString &AName, int ExceptID);
    static bool DeleteAcctRelations(TLsQuery *AQuery, int GoalID);

    QString Name;
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    Currency GoalValue;
    int GoalType = 0;
};

class TGoalAcctRelation : public TBaseObject
{
public:
    bool Save() override;
    int GoalID = 0;
    int AcctID = 0;
};
