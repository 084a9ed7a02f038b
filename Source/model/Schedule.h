#pragma once
// Plans (TBSchedule rows): dated events that repeat, either a reminder (Type 2) or a transaction to
// be entered on each occurrence (Type 3, TPlanTrans, whose transaction lives in the planned tables).
//
// Occurrence k of a plan lies k x Frequency units after BeginDate, always counted from BeginDate
// itself: months keep the day of the month clamped to a shorter month, a year is 12 months, days
// and weeks are plain additions. A loan-account plan counts from occurrence 1.
#include "BusinessUT.h"
#include "JetDate.h"
#include "StdTransaction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Called with the new data-change counter after every change of a plan, so the reminder engine
// knows its list is stale. Unset: nothing is called.
extern std::function<void(int ChangeCount)> PlansChangedLink;

class TSchedule : public TBaseObject
{
public:
    // Repeat units.
    static constexpr quint8 CycOnce = 0;
    static constexpr quint8 CycMonth = 1;
    static constexpr quint8 CycDay = 2;
    static constexpr quint8 CycYear = 3;
    static constexpr quint8 CycWeek = 4;
    // RepeatTimes of a plan without end.
    static constexpr int Endless = 9999999;

    TSchedule();

    // False when there is no such row or it cannot be read; sets Loaded on success.
    bool Load(int AID) override;
    // Updates the row of ID or inserts one and takes its ID; RepeatTimes below 1 of a repeating plan
    // is stored as Endless. LastDate is not written here. False (nothing stored, ID unchanged) when
    // the book refuses.
    bool Save() override;
    // Everything but Type, AheadDays and DescLimit back to a new plan dated today.
    void Clear() override;
    // True without doing anything for an unsaved plan (ID < 1).
    bool Delete() override;

    quint8 GetCyc() const { return Cyc; }
    void SetCyc(quint8 ACyc); // 0 (once) also sets RepeatTimes to 1
    void ResetExecuted() { ExcutedTimes = 0; }
    // True when AcctId names an account of kind 6 (loan or claim).
    bool IsLoanAcctPlan();

    // N x Frequency units of ACyc after ABeginDate; ABeginDate for a unit outside 1..4. Throws
    // ELsError when the result lies beyond the year 9999.
    static TDateTime CalcDate(int N, int ACyc, int AFrequency, TDateTime ABeginDate);
    // The date of the next occurrence to enter (throws as CalcDate).
    TDateTime GetNextDate();
    // The date of the last occurrence; "3000-12-31" when it lies beyond the year 9999.
    TDateTime GetLastDate();
    // GetLastDate as "yyyy-MM-dd", or "-" for a plan without end.
    void GetLastDateText(QString &Text);
    bool IsFinished() const { return ExcutedTimes == RepeatTimes || EndFlag; }
    // True when occurrence Index exists at all: a plan whose dates cannot advance (a unit outside
    // 1..4 or a Frequency below 1) has only occurrence 0; others have RepeatTimes of them.
    bool HasOccurrence(int Index) const;
    // Counts one entered occurrence (ExcutedTimes + 1, LastDate today) when the plan has one left;
    // otherwise nothing happens and true is returned. False when the book refused (memory unchanged).
    bool MarkExecuted();
    // True when a plan other than ExceptID is named ADescribe.
    bool DescribeExists(const QString &ADescribe, int ExceptID);

    quint8 Cyc = 0;
    int DescLimit = 255; // GBK bytes of Describe as saved
    TDateTime LastDate = 0;
    int PlanTransId = 0;
    int ExcutedTimes = 0;
    bool AutoExecute = false;
    int Type = 2;
    int AcctId = 0;
    QString Describe;
    TDateTime BeginDate = 0;
    int Frequency = 0;
    int RepeatTimes = 0;
    bool EndFlag = false;
    int AheadDays = 0;

protected:
    // The statements of MarkExecuted without the notification; false when refused.
    bool WriteExecuted(TDateTime Today);
    static void NotifyChanged();
};

// A plan that carries a transaction (Type 3). The transaction is held by the plan: the stored
// planned one, the one prepared for the next occurrence, or after AutoExecute the last one entered.
class TPlanTrans : public TSchedule
{
public:
    TPlanTrans();
    ~TPlanTrans() override;

    // Loads the plan and prepares the transaction of its next occurrence.
    bool Load(int AID) override;
    // Stores the held transaction in the planned tables and the plan, as one unit.
    bool Save() override;
    void Clear() override;
    // Removes the plan and its planned transaction as one unit.
    bool Delete() override;

    // A new transaction of TransType on the planned tables, held by the plan; for a kind a plan may
    // not carry nothing is made. Returns the held transaction (nullptr when none).
    TStdTransaction *NewTransaction(int TransType);
    // Builds the transaction of the next occurrence and holds it; nullptr when none.
    TStdTransaction *PrepareTransaction();
    // Saves the held transaction in the planned tables (true when none is held).
    bool SaveTransaction();
    // Enters every occurrence that has fallen due (up to today) as its own book transaction. False
    // when nothing is held, AutoExecute is off, or the book refused an occurrence (the occurrences
    // entered before it stay).
    bool AutoExecutePlan(); // the plan's AutoExecute operation

    TStdTransaction *Transaction() const { return FTransaction.get(); }

private:
    std::unique_ptr<TStdTransaction> FTransaction;
};

// One plan's occurrences within a range (TDayList::GetPlanDays).
struct RPlanDays
{
    int ID = 0;
    int Type = 0;
    int RepeatTimes = 0;    // the occurrences the plan has (executed ones when it was ended)
    TDateTime NextDate = 0; // the occurrence due next
    int ExcutedTimes = 0;
    QString Describe;
    bool Finished = false;
    QList<TDateTime> Dates; // whole days, ascending
};

// The calendar's queries: the diary notes of a range and the days of the plans.
class TDayList : public TBaseListQ
{
public:
    explicit TDayList(TLsQuery *AQuery = nullptr) : TBaseListQ(AQuery) {}

    // Opens the notes between the two moments (ID, content, BeginDate) on the list's query; the
    // row count, -1 when the book cannot be read.
    int QueryDiaries(TDateTime FromDate, TDateTime ToDate);
    // One line per plan of its own (Type > 1, no account) with occurrences in the range: the dates
    // "yyyy-MM-dd," each, then ID, Type, N, next date, ExcutedTimes, Describe and "1"/"0" (finished),
    // each followed by a carriage return. IDs gets the plans' IDs, comma-separated. Throws ELsError
    // on a date beyond the year 9999.
    static void GetPlanDays(QStringList *List, QString &IDs, TDateTime FromDate, TDateTime ToDate);
    // The same plans with their dates as dates.
    static QList<RPlanDays> GetPlanDays(TDateTime FromDate, TDateTime ToDate);
};
