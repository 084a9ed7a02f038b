#pragma once
// The reminder engine: what the user should be told about today (account balances, credit-card
// overdrafts, security and fund prices outside their limits, budget lines of this month that depart
// from the budget, birthdays, bonds, accounts that reach their end date, plans that fall due or ran
// today, goals that end today), the reminder switches and limits of the book, and the financial
// goals (TGoal, TGoalAcctRelation).
//
// Money is compared in ten-thousandths. Amounts in the texts have thousands separators ("1,234.50").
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
    QString ListText; // the heading of its group in the reminder lists ("账户余额提醒", ...)
};
using TRemindList = std::vector<RRemind>;

// One goal under evaluation (values in the book's base currency).
struct TGoalResultItem
{
    int ID = 0;
    int GoalType = 0; // 0 savings, 1 asset value, 2 securities market value
    QString Name;
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    double GoalValue = 0;
    double CurrentValue = 0;
};

class TReminder : public TBaseObject
{
public:
    // Ini: where the "no reminders today" date lives; nullptr takes the settings' ini file.
    explicit TReminder(TLsIniFile *Ini = nullptr);

    bool Load(int) override { return true; }
    bool Save() override { return true; }

    // The getters rebuild their list only when the book changed since RefreshStamp or ForceRefresh
    // is set; the lists stay the engine's.
    TOwnedItemList &GetDuePlans();
    TRemindList &GetReminds();
    // Empty while kind 5 is off.
    TRemindList &GetBudgetReminds();
    TRemindList &GetBondReminds();
    TRemindList &GetGoalReminds();
    TOwnedItemList &GetTodayExecutedPlans();

    // List := balances (kind 1), credit cards (2), security and fund prices (3, 4), each while its
    // kind is on, then birthdays (10) and account end dates (12, 15).
    void BuildReminds(TRemindList &List);
    // The kinds of BuildReminds one at a time, each appending its entries to List (which keeps what
    // it holds): security prices (3) and fund prices (4) while their kind is on; birthdays within
    // the next three days (10) and fixed deposits and instalment loans that end within three days or
    // have ended (12, 15), whatever the switches say.
    void CheckSecurities(TRemindList &List);
    void CheckFunds(TRemindList &List);
    void CheckBirthdays(TRemindList &List);
    void CheckMaturities(TRemindList &List);
    // Appends one record per line of this month of the budget (BudgetID, else the book's current
    // budget): kind 13 income, 14 expense, 5 other. Only lines that depart from the budget by the
    // tolerance or more carry a text. Nothing without a budget.
    void BuildBudgetReminds(TRemindList &List);
    // Whether there is something to show: with Seen set, only when a list's count changed.
    bool HasReminds();

    bool IsKindOn(int Kind);
    bool SetKindOn(int Kind, bool On);
    bool OpenSettings(TLsQuery *AQuery, int Kind);
    // Every credit card's row (TBCreditCardAcct: the account and its credit limit) on AQuery.
    bool OpenCreditCardAccts(TLsQuery *AQuery);
    bool SettingExists(int Kind, int ObjectID, int ExceptID);
    bool DeleteRemind(int Kind, int SettingID);
    bool SetCreditLimitRemind(int AcctID, Currency Point);
    double GetBudgetTolerance();
    bool SetBudgetTolerance(double Value);
    // Lines "date|账户"name"到期" of deposit and loan accounts ending within the range.
    void GetMaturityDays(QStringList *List, TDateTime FromDate, TDateTime ToDate);
    // The same accounts with the day as a date.
    struct RMaturity
    {
        TDateTime Date = 0; // whole day
        int AcctID = 0;
        QString Name;
        QString Text() const; // 账户“name”到期, as the calendar shows it
    };
    QList<RMaturity> GetMaturityDays(TDateTime FromDate, TDateTime ToDate);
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
    TRemindList BudgetReminds;
    TRemindList BondReminds;
    TRemindList GoalReminds;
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
    void AddBalanceReminds(TRemindList &List);
    void AddCreditCardReminds(TRemindList &List);
    void AddPriceReminds(TRemindList &List, int Kind);
    // The goals that end today, valued over the statement lines of their chosen accounts (or, with
    // AllAccounts, of the goals over every account), appended to GoalReminds.
    void AddGoalReminds(bool AllAccounts);
    TLsIniFile *Ini() const;
    TLsIniFile *FIni;
};

// The book's engine (nullptr until a book opens) and the links that keep it informed: the plan
// link stamps it, the book's open resets it (making it when missing) and, once the book is open,
// enters the due automatic plans; the store's due-plan list loads its plans through them.
extern TReminder *BookReminder;
void InstallReminderLinks();
// Frees the book's engine (when the book object goes).
void FreeBookReminder();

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
